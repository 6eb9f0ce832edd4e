// Text rules on GBK bytes: the conversions every command meets when it moves values
// between tables, grids and texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace qv::text {

// Full-width forms (GBK row A3: digits, signs, the point, letters; A1A1 the ideographic
// space) replaced by their ASCII forms; every other byte is kept.
std::string foldFullWidth(std::string_view gbk);

// The decimal number at the start of the text after folding and leading blanks; 0 when none.
double toNumber(std::string_view gbk);

// Optional sign and the leading decimal digits after folding and leading blanks; 0 when
// none. Saturates at the 32-bit limits.
int32_t toInteger(std::string_view gbk);

// At most 13 significant digits, no trailing zeros or point: 85.5, 82, 0.
std::string fromNumber(double value);
std::string fromInteger(int64_t value);

// Truncation toward zero, saturated to the 32-bit range (NaN gives 0).
int32_t truncateToInt(double value);

// Two numbers are equal when they differ by no more than 1e-7.
bool numbersEqual(double a, double b);

// Unsigned byte-wise comparison; a prefix is smaller. Negative, zero or positive.
int compareBytes(std::string_view a, std::string_view b);

// ASCII a-z upper-cased; a byte of 0x80 or above starts a two-byte character whose second
// byte is left alone.
std::string upperAscii(std::string_view gbk);

// Length in bytes of the GB18030 character that starts at `pos` (1, 2 or 4; never past the end).
std::size_t charLength(std::string_view gbk, std::size_t pos);

// The longest prefix of at most `maxBytes` bytes that ends on a character boundary.
std::string_view cutToBytes(std::string_view gbk, std::size_t maxBytes);

// A text of the texts unit with its places %1, %2, ... filled in with `values` (GBK), in one
// pass: a value that holds "%1" itself stays as it is; a place without a value stays as written.
std::string fillIn(std::string_view pattern, std::initializer_list<std::string_view> values);

// A text as one field of a tab-separated line: tab, line ends, NUL and the backslash that
// starts these escapes are written as \t, \n, \r, \0 and \\.
std::string escapeField(std::string_view text);
// The fields of such a line, escapes undone.
std::vector<std::string> splitEscapedFields(std::string_view line);

}  // namespace qv::text
