// The GB18030 mapping as data, written by tools/gen_gb18030.py into gb18030_table.cpp. Only
// the codec reads it; everything else goes through text/codec.h.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qv::text::gb18030 {

// Marks a code that decodes to no character.
inline constexpr char32_t kNoChar = 0xFFFFFFFF;

// Lead bytes 0x81-0xFE; two-byte trails 0x40-0x7E and 0x80-0xFE (190 per lead).
inline constexpr int kTrailsPerLead = 190;

// What each byte alone decodes to (kNoChar for the lead bytes and any byte that is no
// character by itself).
extern const char32_t kSingleByte[256];

// Indexed by (lead - 0x81) * kTrailsPerLead + trail index.
extern const char32_t kTwoByte[126 * kTrailsPerLead];

// Four-byte code b1 b2 b3 b4 has the linear index
// ((b1 - 0x81) * 10 + (b2 - 0x30)) * 1260 + (b3 - 0x81) * 10 + (b4 - 0x30).
// A range covers the linear indexes from `linear` up to the next range's start (the last one
// to the end of the four-byte space) and maps them to consecutive code points from `first`,
// or to nothing when `first` is kNoChar. Sorted by `linear`; the first starts at 0.
struct FourByteRange {
    uint32_t linear;
    char32_t first;
};
extern const FourByteRange kFourByteRanges[];
extern const std::size_t kFourByteRangeCount;

inline constexpr uint32_t kFourByteCount = 126 * 10 * 126 * 10;

}  // namespace qv::text::gb18030
