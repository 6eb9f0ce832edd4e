// Dates as serial day numbers counted from 1899-12-30 (the serial dates workbooks store):
// the integer part is the day, the fraction the time of day.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qv::text {

struct DateTime {
    int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0;
};

// The serial of a civil date and time; before 1899-12-30 the time of day counts away from
// zero (-1.25 is 1899-12-29 06:00), as serial dates do.
double serialFromDateTime(const DateTime& dt);
// The serial of 9999-12-31, the last day spreadsheets count.
inline constexpr double kLastSerialDay = 2958465;
// The civil date and time of a serial, to the nearest second; serials beyond +-2^40 days are
// held there (no calendar reaches them).
DateTime dateTimeFromSerial(double serial);

// Accepts "YYYY-MM-DD" and "YYYY/MM/DD", each optionally followed by " HH:MM" or
// " HH:MM:SS", and "Y年M月D日" optionally followed by "H时", "H时M分" or "H时M分S秒".
// Anything else, or an impossible date or time, is not a date.
std::optional<double> parseDateTime(std::string_view gbk);

// "Y年M月D日" followed by "H时M分S秒" when the seconds are not zero, else "H时M分" when
// the minutes are not zero, else "H时" when the hour is not zero, else nothing.
std::string formatDateTime(const DateTime& dt);

}  // namespace qv::text
