/*
 * Converts between calendar dates with times, serial day numbers whose fraction is the time of
 * day, and text. Parsing tries a numeric layout and then one with unit words; both check only the
 * shape, and valid() checks the ranges before serialFromDateTime() does the arithmetic. Calendar
 * conversion goes through a count of days from 1970-01-01, which kEpoch shifts to the serial's own
 * day 0.
 */
#include "text/datetime.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "text/texts.h"

namespace qv::text {

namespace {

// Days from 1970-01-01 of a proleptic Gregorian date.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    // January and February count as months of the year before, which puts the leap day at the very
    // end of the shifted year.
    y -= m <= 2;
    // Rounds down for negative years too, so the year within the 400-year era stays in 0 to 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Days before the month, counted from March: April gives (153 * 1 + 2) / 5 = 31 and May (153 *
    // 2 + 2) / 5 = 61.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Inverse of daysFromCivil. Day 0 becomes 719468, which is era 4, day 135080 of it, year 369 of
// the era and day 306 from March 1; that gives mp 10 and day 1, so January, and the year 1969
// moves on to 1970.
void civilFromDays(int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(y + (month <= 2));
}

// Serial 0 is 1899-12-30, so 1900-01-01 is 2 and 1970-01-01 is 25569.
const int64_t kEpoch = daysFromCivil(1899, 12, 30);

bool leap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}
int daysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leap(y) ? 29 : days[m - 1];
}

// The month is tested before daysInMonth() uses it as an array index, so the order of these tests
// matters. 2000-02-29 passes, 1900-02-29 and an hour of 24 do not.
bool valid(const DateTime& dt) {
    return dt.year >= 1 && dt.year <= 9999 && dt.month >= 1 && dt.month <= 12 && dt.day >= 1 &&
           dt.day <= daysInMonth(dt.year, dt.month) && dt.hour >= 0 && dt.hour <= 23 &&
           dt.minute >= 0 && dt.minute <= 59 && dt.second >= 0 && dt.second <= 59;
}

// Reads 1 to `maxDigits` decimal digits at `pos`.
bool number(std::string_view s, std::size_t& pos, int maxDigits, int& out) {
    int n = 0;
    out = 0;
    // Digits beyond the limit stay unread, so the separator expected next fails on them. The small
    // limits also keep `out` from overflowing.
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9' && n < maxDigits) {
        out = out * 10 + (s[pos++] - '0');
        ++n;
    }
    return n > 0;
}

// Near the end substr() returns a shorter piece, which simply compares unequal; `pos` moves only
// on a match.
bool literal(std::string_view s, std::size_t& pos, std::string_view word) {
    if (s.substr(pos, word.size()) != word) return false;
    pos += word.size();
    return true;
}

constexpr std::string_view kYear = texts::dates::year, kMonth = texts::dates::month,
                           kDay = texts::dates::day, kHour = texts::dates::hour,
                           kMinute = texts::dates::minute, kSecond = texts::dates::second;

std::optional<DateTime> parseNumeric(std::string_view s) {
    DateTime dt;
    std::size_t p = 0;
    // Exactly four year digits are required here, unlike in parseChinese, which takes one to four.
    if (!number(s, p, 4, dt.year) || p != 4) return std::nullopt;
    if (p >= s.size() || (s[p] != '-' && s[p] != '/')) return std::nullopt;
    const char sep = s[p++];
    // The second separator must equal the first: "2024-1-5" is accepted, "2024-1/5" is not.
    if (!number(s, p, 2, dt.month) || !literal(s, p, std::string_view(&sep, 1)) ||
        !number(s, p, 2, dt.day))
        return std::nullopt;
    if (p < s.size()) {
        // A time needs at least hour and minute; only the seconds may be left out.
        if (!literal(s, p, " ") || !number(s, p, 2, dt.hour) || !literal(s, p, ":") ||
            !number(s, p, 2, dt.minute))
            return std::nullopt;
        if (p < s.size() && (!literal(s, p, ":") || !number(s, p, 2, dt.second)))
            return std::nullopt;
    }
    if (p != s.size()) return std::nullopt;
    return dt;
}

std::optional<DateTime> parseChinese(std::string_view s) {
    DateTime dt;
    std::size_t p = 0;
    if (!number(s, p, 4, dt.year) || !literal(s, p, kYear) || !number(s, p, 2, dt.month) ||
        !literal(s, p, kMonth) || !number(s, p, 2, dt.day) || !literal(s, p, kDay))
        return std::nullopt;
    // Each smaller unit is optional but needs the larger ones before it, so the time may stop
    // after the hour. This accepts the layout formatDateTime() writes.
    if (p < s.size()) {
        if (!number(s, p, 2, dt.hour) || !literal(s, p, kHour)) return std::nullopt;
        if (p < s.size()) {
            if (!number(s, p, 2, dt.minute) || !literal(s, p, kMinute)) return std::nullopt;
            if (p < s.size() && (!number(s, p, 2, dt.second) || !literal(s, p, kSecond)))
                return std::nullopt;
        }
    }
    if (p != s.size()) return std::nullopt;
    return dt;
}

}  // namespace

double serialFromDateTime(const DateTime& dt) {
    const double days = static_cast<double>(
        daysFromCivil(dt.year, static_cast<unsigned>(dt.month), static_cast<unsigned>(dt.day)) -
        kEpoch);
    const double time = (dt.hour * 3600.0 + dt.minute * 60.0 + dt.second) / 86400.0;
    // The fraction always points away from zero: 06:00 on 1899-12-29 is day -1 and 0.25, stored as
    // -1.25 and not -0.75.
    return days < 0 ? days - time : days + time;
}

DateTime dateTimeFromSerial(double serial) {
    if (!std::isfinite(serial)) serial = 0;
    serial = std::clamp(serial, -0x1p40, 0x1p40);  // keeps the day number in range of int64_t
    // Truncation and the absolute fraction undo that sign rule: -1.25 splits into day -1 and 21600
    // seconds, which is 06:00.
    double day = std::trunc(serial);
    int64_t seconds = std::llround(std::fabs(serial - day) * 86400.0);
    if (seconds >= 86400) {  // rounding reached the next day
        seconds -= 86400;
        day += serial < 0 ? -1 : 1;
    }
    DateTime dt;
    civilFromDays(static_cast<int64_t>(day) + kEpoch, dt.year, dt.month, dt.day);
    dt.hour = static_cast<int>(seconds / 3600);
    dt.minute = static_cast<int>(seconds / 60 % 60);
    dt.second = static_cast<int>(seconds % 60);
    return dt;
}

std::optional<double> parseDateTime(std::string_view s) {
    std::optional<DateTime> dt = parseNumeric(s);
    if (!dt) dt = parseChinese(s);
    // Catches well-formed text that names no real date, such as "2023-02-30".
    if (!dt || !valid(*dt)) return std::nullopt;
    return serialFromDateTime(*dt);
}

std::string formatDateTime(const DateTime& dt) {
    std::string out;
    const auto put = [&out](int value, std::string_view unit) {
        out += std::to_string(value);
        out += unit;
    };
    put(dt.year, kYear);
    put(dt.month, kMonth);
    put(dt.day, kDay);
    // A unit is written when it or a smaller one is nonzero, so 10:00:05 keeps its zero minutes,
    // 10:00:00 ends after the hour and midnight leaves the date alone.
    if (dt.second != 0 || dt.minute != 0 || dt.hour != 0) put(dt.hour, kHour);
    if (dt.second != 0 || dt.minute != 0) put(dt.minute, kMinute);
    if (dt.second != 0) put(dt.second, kSecond);
    return out;
}

}  // namespace qv::text
