#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "text/rules.h"

using namespace qv::text;

namespace {

struct NumberCase {
    std::string in;
    double number;
    int32_t integer;
};

TEST(TextRules, TextToNumberAndInteger) {
    const NumberCase cases[] = {
        {"85", 85, 85},
        {"85.5", 85.5, 85},
        {"-3.7", -3.7, -3},
        {"+4", 4, 4},
        {"abc", 0, 0},
        {"", 0, 0},
        {"  12abc", 12, 12},
        {"\t7", 7, 7},
        {".5", 0.5, 0},
        {"5.", 5, 5},
        {"-", 0, 0},
        {"1e3", 1000, 1},
        {"1e", 1, 1},
        {"1e+", 1, 1},
        {"2E-1x", 0.2, 2},
        {"0x1A", 0, 0},
        {"inf", 0, 0},
        {"12 34", 12, 12},
        // Full-width digits, point, sign and the ideographic space fold to ASCII first.
        {"\xA3\xB8\xA3\xB5\xA3\xAE\xA3\xB5", 85.5, 85},    // ８５．５
        {"\xA1\xA1\xA3\xAD\xA3\xB3", -3, -3},              // 　－３
        {"\xA3\xB1\xA3\xB2\xA3\xB3\xA3\xB4", 1234, 1234},  // １２３４
        {"\xC8\xB1\xBF\xBC", 0, 0},                        // 缺考
        {"99999999999", 99999999999.0, 2147483647},
        {"-99999999999", -99999999999.0, -2147483647 - 1},
        {"000123", 123, 123},
        {"999999999999999", 999999999999999.0, 2147483647},      // 15 digits
        {"9007199254740993", 9007199254740992.0, 2147483647},    // 2^53 + 1: rounded
        {"12345678901234567", 12345678901234568.0, 2147483647},  // 17 digits: rounded
        {"-0", 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(toNumber(c.in), c.number) << "'" << c.in << "'";
        EXPECT_EQ(toInteger(c.in), c.integer) << "'" << c.in << "'";
    }
    // Whole numbers of up to 15 digits are exact, and a negative zero stays negative.
    EXPECT_EQ(toNumber(" +000123"), 123.0);
    EXPECT_EQ(toNumber("999999999999999"), 999999999999999.0);
    EXPECT_EQ(toNumber("-123456789012345"), -123456789012345.0);
    EXPECT_TRUE(std::signbit(toNumber("-0")));
    EXPECT_TRUE(std::signbit(toNumber("-000")));
}

// Beyond the range of a double the result is infinity or zero by the number's magnitude
// (where its first non-zero digit stands, and its exponent), not by how its digits look.
TEST(TextRules, TextToNumberOutOfRange) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    const std::string zeros330(330, '0'), ones500 = "1" + std::string(500, '0');
    const struct {
        std::string in;
        double number;
    } cases[] = {
        {"1e400", inf},
        {"-1e400", -inf},
        {"1e-400", 0},
        {"-1e-400", -0.0},
        {"1.8e308", inf},
        {"1.7976931348623157e308", 1.7976931348623157e308},
        {"1e-310", 1e-310},  // below the normal range, still a number
        {"0." + zeros330 + "1", 0},
        {ones500 + "e-10", inf},
        {ones500 + "e-600", 1e-100},  // many digits, in range after the exponent
        {ones500 + "e-900", 0},
        {ones500, inf},
        {"0." + zeros330 + "1e400", 1e69},
        {"0." + zeros330 + "1e700", inf},
        {"0.0" + zeros330 + "5e-20x", 0},
        {"1e99999999999999999999", inf},
        {"1e-99999999999999999999", 0},
        {"0e99999", 0},
        {"\xA3\xB1\xA3\xE5\xA3\xB4\xA3\xB0\xA3\xB0", inf},  // １ｅ４００
    };
    for (const auto& c : cases) {
        const double got = toNumber(c.in);
        EXPECT_EQ(got, c.number) << "'" << c.in.substr(0, 40) << "'";
        EXPECT_EQ(std::signbit(got), std::signbit(c.number)) << "'" << c.in.substr(0, 40) << "'";
    }
}

TEST(TextRules, NumbersToText) {
    EXPECT_EQ(fromNumber(89.5), "89.5");
    EXPECT_EQ(fromNumber(82.0), "82");
    EXPECT_EQ(fromNumber(0.0), "0");
    EXPECT_EQ(fromNumber(-0.0), "0");
    EXPECT_EQ(fromNumber(85.33), "85.33");
    EXPECT_EQ(fromNumber(1.0 / 3), "0.3333333333333");
    EXPECT_EQ(fromNumber(1e15), "1e+15");
    EXPECT_EQ(fromNumber(-2.5), "-2.5");
    // Whole numbers print as digits up to 13 of them, then in exponent form.
    EXPECT_EQ(fromNumber(-123.0), "-123");
    EXPECT_EQ(fromNumber(9999999999999.0), "9999999999999");
    EXPECT_EQ(fromNumber(1e13), "1e+13");
    EXPECT_EQ(fromNumber(-12345678901234.0), "-1.234567890123e+13");
    EXPECT_EQ(fromInteger(-2), "-2");
    EXPECT_EQ(fromInteger(4201), "4201");
    // Below 1,000 the digits are written directly: the same text as the general way.
    const int64_t values[] = {0,    7,   9,    10,         42,
                              99,   100, 101,  110,        999,
                              1000, -1,  -999, 2147483647, -2147483647 - int64_t{1}};
    for (const int64_t v : values) EXPECT_EQ(fromInteger(v), std::to_string(v));
}

TEST(TextRules, TruncationTowardZero) {
    EXPECT_EQ(truncateToInt(89.5), 89);
    EXPECT_EQ(truncateToInt(89.99), 89);
    EXPECT_EQ(truncateToInt(-0.5), 0);
    EXPECT_EQ(truncateToInt(-2.5), -2);
    EXPECT_EQ(truncateToInt(3e10), 2147483647);
    EXPECT_EQ(truncateToInt(-3e10), -2147483647 - 1);
    EXPECT_EQ(truncateToInt(std::nan("")), 0);
}

TEST(TextRules, NumericEqualityWithinOneTenMillionth) {
    EXPECT_TRUE(numbersEqual(90, 90.00000001));
    EXPECT_TRUE(numbersEqual(0.5, 0.5 + 0.9e-7));
    EXPECT_TRUE(numbersEqual(0, 1e-7));  // exactly 1e-7 still counts as equal
    EXPECT_FALSE(numbersEqual(0, 1.01e-7));
    EXPECT_FALSE(numbersEqual(2, 2.5));
}

TEST(TextRules, ByteCompareAndUpperCase) {
    EXPECT_LT(compareBytes("10", "9"), 0);
    EXPECT_LT(compareBytes("", "a"), 0);
    EXPECT_LT(compareBytes("ab", "abc"), 0);
    EXPECT_EQ(compareBytes("abc", "abc"), 0);
    EXPECT_GT(compareBytes("\xB0\xA1", "z"), 0);  // bytes compare unsigned
    EXPECT_EQ(upperAscii("abcXyz09"), "ABCXYZ09");
    // The second byte of a double-byte character is never converted, even when it is a-z.
    EXPECT_EQ(upperAscii("\x81\x61q"), "\x81\x61Q");
}

TEST(TextRules, CutNeverSplitsACharacter) {
    const std::string eleven(22, '\0');
    std::string name;
    for (int i = 0; i < 11; ++i) name += "\xC0\xEE";  // 李 eleven times, 22 bytes
    EXPECT_EQ(cutToBytes(name, 20), name.substr(0, 20));
    const std::string ascii21 = "123456789012345678901";
    EXPECT_EQ(cutToBytes(ascii21, 20), ascii21.substr(0, 20));
    // One ASCII byte first: the 20th byte would be the first half of a character.
    const std::string odd = "A" + name;
    EXPECT_EQ(cutToBytes(odd, 20), odd.substr(0, 19));
    // A four-byte GB18030 character that does not fit whole is dropped whole.
    const std::string four = std::string(18, 'x') + "\x81\x30\x81\x30";
    EXPECT_EQ(cutToBytes(four, 20), std::string(18, 'x'));
    EXPECT_EQ(cutToBytes("short", 20), "short");
}

}  // namespace

// A field written with escapes reads back as it was, whatever it holds, and never adds a tab
// or a line end of its own.
TEST(TextRules, EscapedFieldsRoundTrip) {
    const std::vector<std::string> cells = {"",         "a\\tb", std::string("x\0y", 3),
                                            "\t\r\n\\", "\\",    "张三"};
    std::string line;
    for (size_t i = 0; i < cells.size(); ++i) {
        const std::string field = qv::text::escapeField(cells[i]);
        EXPECT_EQ(field.find_first_of(std::string("\t\r\n\0", 4)), std::string::npos) << i;
        line += (i ? "\t" : "") + field;
    }
    EXPECT_EQ(qv::text::escapeField("a\\tb"), "a\\\\tb");
    EXPECT_EQ(qv::text::splitEscapedFields(line), cells);
}
