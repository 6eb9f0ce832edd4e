// The code pages whose texts old workbooks (Excel 5.0/95 and earlier) may hold: single-byte
// ones as data written by tools/gen_codepages.py into codepages.cpp, and the double-byte ones
// of Japanese, Korean and Traditional Chinese systems written by
// tools/gen_double_byte_pages.py into double_byte_table.cpp.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace qv::xls {

// What each of the 256 bytes of the code page stands for (UTF-16, no surrogates); nullptr
// for a number that names no single-byte code page known here.
const char16_t* singleByteCodePage(uint16_t codePage);

// A double-byte code page: each byte is a character of its own or the lead byte of a pair.
inline constexpr unsigned kFirstTrail = 0x40, kLastTrail = 0xFE;
struct DoubleBytePage {
    const char16_t* single;   // 256: what a byte alone stands for; 0 for a lead byte
    const uint16_t* leadRow;  // 256: 0, or the lead byte's row of `pairs`, counted from 1
    const char16_t (*pairs)[kLastTrail - kFirstTrail + 1];  // [row][trail - kFirstTrail]; 0: none
};

// 932 (Shift JIS), 949 (Korean) and 950 (Big5); nullptr for any other number.
const DoubleBytePage* doubleByteCodePage(uint16_t codePage);

// Bytes of that code page as UTF-16. A lead byte that no trail byte completes stands for
// U+FFFD, and the byte after it is read on its own.
inline std::u16string decodeDoubleByte(const DoubleBytePage& page, std::span<const uint8_t> bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        const uint8_t b = bytes[i];
        if (const uint16_t row = page.leadRow[b]) {
            const unsigned trail = i + 1 < bytes.size() ? bytes[i + 1] : 0;
            const char16_t unit = trail >= kFirstTrail && trail <= kLastTrail
                                      ? page.pairs[row - 1][trail - kFirstTrail]
                                      : char16_t(0);
            if (unit) ++i;
            out.push_back(unit ? unit : char16_t(0xFFFD));
        } else {
            out.push_back(page.single[b]);
        }
    }
    return out;
}

}  // namespace qv::xls
