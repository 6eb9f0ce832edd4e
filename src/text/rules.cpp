#include "text/rules.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace qv::text {

namespace {
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
// Folding leaves plain ASCII as it is, and nearly every number read is plain ASCII.
bool plainAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}
}  // namespace

std::string foldFullWidth(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto b0 = static_cast<unsigned char>(s[i]);
        const std::size_t n = charLength(s, i);
        if (n == 2) {
            const auto b1 = static_cast<unsigned char>(s[i + 1]);
            if (b0 == 0xA3 && b1 >= 0xA1 && b1 <= 0xFE) {
                out.push_back(static_cast<char>(b1 - 0x80));
                i += 2;
                continue;
            }
            if (b0 == 0xA1 && b1 == 0xA1) {
                out.push_back(' ');
                i += 2;
                continue;
            }
        }
        out.append(s.substr(i, n));
        i += n;
    }
    return out;
}

namespace {

// The power of ten of the first non-zero digit of a decimal number "ddd.ddde±ddd" (its
// digits, point and exponent already checked); a number without one counts as very small.
// The exponent saturates, so no digit string can overflow the count.
int64_t decimalMagnitude(std::string_view number) {
    constexpr int64_t kLimit = 1'000'000'000;
    const std::size_t e = number.find_first_of("eE");
    int64_t exponent = 0;
    if (e != std::string_view::npos) {
        std::size_t j = e + 1;
        const bool minus = number[j] == '-';
        if (number[j] == '+' || number[j] == '-') ++j;
        for (; j < number.size(); ++j)
            exponent = std::min(kLimit, exponent * 10 + (number[j] - '0'));
        if (minus) exponent = -exponent;
        number = number.substr(0, e);
    }
    const std::size_t point = std::min(number.find('.'), number.size());
    const std::size_t first = number.find_first_of("123456789");
    if (first == std::string_view::npos) return -kLimit;
    // A digit before the point at index k stands for 10^(point - 1 - k), one after it for
    // 10^(point - k).
    const auto place =
        static_cast<int64_t>(point) - static_cast<int64_t>(first) - (first < point ? 1 : 0);
    return place + exponent;
}

}  // namespace

double toNumber(std::string_view gbk) {
    // Nearly every number read is a plain whole number, its digits alone: the value the
    // general reading below gives it.
    if (!gbk.empty() && gbk.size() <= 15) {
        uint64_t whole = 0;
        std::size_t k = 0;
        while (k < gbk.size() && isDigit(gbk[k]))
            whole = whole * 10 + static_cast<uint64_t>(gbk[k++] - '0');
        if (k == gbk.size()) return static_cast<double>(whole);
    }
    std::string folded;
    const std::string_view s =
        plainAscii(gbk) ? gbk : std::string_view(folded = foldFullWidth(gbk));
    std::size_t i = 0;
    while (i < s.size() && isBlank(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    const std::size_t start = i;
    std::size_t digits = 0;
    uint64_t whole = 0;  // the digits before any point; used only when there are at most 15
    while (i < s.size() && isDigit(s[i])) {
        whole = whole * 10 + static_cast<uint64_t>(s[i] - '0');
        ++i, ++digits;
    }
    bool wholeDigitsOnly = true;
    if (i < s.size() && s[i] == '.') {
        wholeDigitsOnly = false;
        ++i;
        while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    }
    if (digits == 0) return 0.0;
    // An exponent counts only when at least one digit follows it.
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        if (j < s.size() && isDigit(s[j])) {
            while (j < s.size() && isDigit(s[j])) ++j;
            i = j;
            wholeDigitsOnly = false;
        }
    }
    if (wholeDigitsOnly && digits <= 15) {
        // A whole number of up to 15 digits is exact in a double: the value the general
        // conversion gives, without its cost (nearly every score is one).
        const auto value = static_cast<double>(whole);
        return negative ? -value : value;
    }
    double value = 0.0;
    const auto res = std::from_chars(s.data() + start, s.data() + i, value);
    if (res.ec == std::errc::result_out_of_range) {
        // from_chars leaves the value alone on range errors. As strtod does, the magnitude
        // decides: the power of ten of the first non-zero digit, from its place and the
        // exponent, is far above zero on overflow and far below it on underflow.
        value = decimalMagnitude(std::string_view(s).substr(start, i - start)) > 0
                    ? std::numeric_limits<double>::infinity()
                    : 0.0;
    }
    return negative ? -value : value;
}

int32_t toInteger(std::string_view gbk) {
    std::string folded;
    const std::string_view s =
        plainAscii(gbk) ? gbk : std::string_view(folded = foldFullWidth(gbk));
    std::size_t i = 0;
    while (i < s.size() && isBlank(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    int64_t value = 0;
    constexpr int64_t limit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    while (i < s.size() && isDigit(s[i])) {
        value = value * 10 + (s[i++] - '0');
        if (value > limit) value = limit;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<int32_t>::max()) value = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

std::string fromNumber(double value) {
    if (value == 0.0) return "0";  // also folds -0
    // Whole numbers below 1e13 print as their digits under "%.13g"; the common case is fast.
    if (value > -1e13 && value < 1e13 && value == std::trunc(value))
        return std::to_string(static_cast<int64_t>(value));
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.13g", value);
    return buf;
}

std::string fromInteger(int64_t value) {
    // Scores and class numbers have a few digits: those are written at once.
    if (value >= 0 && value < 1000) {
        char digits[3];
        int n = 0;
        if (value >= 100) digits[n++] = static_cast<char>('0' + value / 100);
        if (value >= 10) digits[n++] = static_cast<char>('0' + value / 10 % 10);
        digits[n++] = static_cast<char>('0' + value % 10);
        return std::string(digits, static_cast<std::size_t>(n));
    }
    return std::to_string(value);
}

int32_t truncateToInt(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

bool numbersEqual(double a, double b) {
    return std::fabs(a - b) <= 1e-7;
}

int compareBytes(std::string_view a, std::string_view b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

std::string upperAscii(std::string_view s) {
    std::string out(s);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto b = static_cast<unsigned char>(out[i]);
        if (b >= 0x80) {
            ++i;  // the second byte of a double-byte character is never converted
        } else if (b >= 'a' && b <= 'z') {
            out[i] = static_cast<char>(b - 'a' + 'A');
        }
    }
    return out;
}

std::size_t charLength(std::string_view s, std::size_t pos) {
    const std::size_t left = s.size() - pos;
    const auto b0 = static_cast<unsigned char>(s[pos]);
    if (b0 < 0x81 || b0 == 0xFF || left < 2) return 1;
    const auto b1 = static_cast<unsigned char>(s[pos + 1]);
    if (b1 >= 0x30 && b1 <= 0x39) return left >= 4 ? 4 : left;
    return 2;
}

std::string_view cutToBytes(std::string_view s, std::size_t maxBytes) {
    if (s.size() <= maxBytes) return s;
    std::size_t end = 0;
    while (end < s.size()) {
        const std::size_t next = end + charLength(s, end);
        if (next > maxBytes) break;
        end = next;
    }
    return s.substr(0, end);
}

std::string fillIn(std::string_view pattern, std::initializer_list<std::string_view> values) {
    // GBK's second bytes lie at 0x40 and above, so '%' and digits are never part of a
    // Chinese character.
    std::string out;
    out.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            const auto n = static_cast<std::size_t>(pattern[i + 1] - '1');
            if (n < values.size()) {
                out += values.begin()[n];
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

std::string escapeField(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\0':
                out += "\\0";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::vector<std::string> splitEscapedFields(std::string_view line) {
    std::vector<std::string> out(1);
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\t') {
            out.emplace_back();
        } else if (c == '\\' && i + 1 < line.size()) {
            const char n = line[++i];
            out.back() += n == 't' ? '\t' : n == 'n' ? '\n' : n == 'r' ? '\r' : n == '0' ? '\0' : n;
        } else {
            out.back() += c;
        }
    }
    return out;
}

}  // namespace qv::text
