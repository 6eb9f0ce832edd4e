#include "text/codec.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "text/gb18030_table.h"

namespace qv::text {

namespace {

using gb18030::kNoChar;

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kMaxCodePoint = 0x10FFFF;

bool isLead(unsigned b) {
    return b >= 0x81 && b <= 0xFE;
}
bool isTrail(unsigned b) {
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFE);
}
bool isDigit(unsigned b) {
    return b >= 0x30 && b <= 0x39;
}

uint32_t fourByteEnd(std::size_t range) {
    return range + 1 < gb18030::kFourByteRangeCount ? gb18030::kFourByteRanges[range + 1].linear
                                                    : gb18030::kFourByteCount;
}

char32_t decodeFourByte(uint32_t linear) {
    const auto* begin = gb18030::kFourByteRanges;
    const auto* end = begin + gb18030::kFourByteRangeCount;
    const auto* it = std::upper_bound(begin, end, linear,
                                      [](uint32_t l, const auto& r) { return l < r.linear; }) -
                     1;  // the first range starts at 0
    return it->first == kNoChar ? kNoChar : it->first + (linear - it->linear);
}

// Calls put(code point) for each character of `bytes`. A byte that forms no character gives
// U+FFFD. A lead byte followed by a digit can only start a four-byte code, so when that code
// is broken or cut off both the lead and the digit are bad; scanning resumes after them,
// since the third byte may start a character of its own. A complete code that maps to
// nothing is bad in all its bytes.
template <class Put>
void decodeGb(std::string_view bytes, Put&& put) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    auto bad = [&](int count) {
        for (int k = 0; k < count; ++k) put(kReplacement);
    };
    while (i < n) {
        const unsigned b0 = p[i];
        if (!isLead(b0)) {
            const char32_t c = gb18030::kSingleByte[b0];
            put(c == kNoChar ? kReplacement : c);
            ++i;
            continue;
        }
        const unsigned b1 = i + 1 < n ? p[i + 1] : 0x100;  // past the end: no valid byte
        if (isTrail(b1)) {
            const unsigned trail = b1 < 0x7F ? b1 - 0x40 : b1 - 0x41;
            const char32_t c = gb18030::kTwoByte[(b0 - 0x81) * gb18030::kTrailsPerLead + trail];
            if (c == kNoChar) {
                bad(2);
            } else {
                put(c);
            }
            i += 2;
        } else if (isDigit(b1)) {
            if (i + 3 < n && isLead(p[i + 2]) && isDigit(p[i + 3])) {
                const uint32_t linear = ((b0 - 0x81) * 10 + (b1 - 0x30)) * 1260 +
                                        (p[i + 2] - 0x81) * 10 + (p[i + 3] - 0x30);
                const char32_t c = decodeFourByte(linear);
                if (c == kNoChar) {
                    bad(4);
                } else {
                    put(c);
                }
                i += 4;
            } else {
                bad(2);
                i += 2;
            }
        } else {
            bad(1);
            ++i;
        }
    }
}

// Code bytes packed big-endian: below 0x100 one byte, below 0x10000 two (every two-byte
// code has a lead of 0x81 or more), otherwise four.
constexpr uint32_t kNoCode = 0xFFFFFFFF;

uint32_t fourByteCode(uint32_t linear) {
    const uint32_t b4 = linear % 10;
    linear /= 10;
    const uint32_t b3 = linear % 126;
    linear /= 126;
    const uint32_t b2 = linear % 10;
    const uint32_t b1 = linear / 10;
    return (0x81 + b1) << 24 | (0x30 + b2) << 16 | (0x81 + b3) << 8 | (0x30 + b4);
}

// The inverse of the tables: each character gets its shortest code.
struct Encoder {
    struct Range {
        char32_t first;
        uint32_t count;
        uint32_t linear;
    };
    std::vector<uint32_t> bmp = std::vector<uint32_t>(0x10000, kNoCode);
    std::vector<std::pair<char32_t, uint32_t>> supplementaryTwoByte;  // sorted by code point
    std::vector<Range> supplementaryRanges;                           // sorted by first
    bool asciiSame = true;  // every ASCII character is its own code

    Encoder() {
        for (std::size_t r = 0; r < gb18030::kFourByteRangeCount; ++r) {
            const auto& range = gb18030::kFourByteRanges[r];
            if (range.first == kNoChar) continue;
            const uint32_t count = fourByteEnd(r) - range.linear;
            uint32_t k = 0;
            for (; k < count && range.first + k < 0x10000; ++k)
                bmp[range.first + k] = fourByteCode(range.linear + k);
            if (k < count)
                supplementaryRanges.push_back({range.first + k, count - k, range.linear + k});
        }
        // Shorter codes are written last so that they win.
        for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
            for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
                if (!isTrail(trail)) continue;
                const unsigned index = trail < 0x7F ? trail - 0x40 : trail - 0x41;
                const char32_t c =
                    gb18030::kTwoByte[(lead - 0x81) * gb18030::kTrailsPerLead + index];
                const uint32_t code = lead << 8 | trail;
                if (c == kNoChar) continue;
                if (c < 0x10000) {
                    bmp[c] = code;
                } else {
                    supplementaryTwoByte.emplace_back(c, code);
                }
            }
        }
        for (unsigned b = 0; b < 256; ++b) {
            const char32_t c = gb18030::kSingleByte[b];
            if (c != kNoChar && c < 0x10000) bmp[c] = b;
        }
        for (char32_t c = 0; c < 0x80; ++c) asciiSame = asciiSame && bmp[c] == c;
        std::sort(supplementaryTwoByte.begin(), supplementaryTwoByte.end());
        std::sort(supplementaryRanges.begin(), supplementaryRanges.end(),
                  [](const Range& a, const Range& b) { return a.first < b.first; });
    }

    uint32_t code(char32_t c) const {
        if (c < 0x10000) return bmp[c];
        if (c > kMaxCodePoint) return kNoCode;
        const auto two = std::lower_bound(supplementaryTwoByte.begin(), supplementaryTwoByte.end(),
                                          std::make_pair(c, uint32_t{0}));
        if (two != supplementaryTwoByte.end() && two->first == c) return two->second;
        const auto range =
            std::upper_bound(supplementaryRanges.begin(), supplementaryRanges.end(), c,
                             [](char32_t v, const Range& r) { return v < r.first; });
        if (range == supplementaryRanges.begin()) return kNoCode;
        const Range& r = *(range - 1);
        return c - r.first < r.count ? fourByteCode(r.linear + (c - r.first)) : kNoCode;
    }
};

const Encoder& encoder() {
    static const Encoder instance;
    return instance;
}

// As appendGb, into memory with room for four bytes; returns the end of what it wrote.
char* putGb(char* out, const Encoder& enc, char32_t c) {
    const uint32_t code = enc.code(c);
    if (code == kNoCode) {
        *out++ = '?';
    } else if (code < 0x100) {
        *out++ = static_cast<char>(code);
    } else if (code < 0x10000) {
        *out++ = static_cast<char>(code >> 8);
        *out++ = static_cast<char>(code & 0xFF);
    } else {
        *out++ = static_cast<char>(code >> 24);
        *out++ = static_cast<char>(code >> 16 & 0xFF);
        *out++ = static_cast<char>(code >> 8 & 0xFF);
        *out++ = static_cast<char>(code & 0xFF);
    }
    return out;
}

void appendGb(std::string& out, const Encoder& enc, char32_t c) {
    char code[4];
    out.append(code, putGb(code, enc, c));
}

// Calls put(code point) for each character of `bytes`; each maximal part of an ill-formed
// sequence (one that is no prefix of a well-formed character, or a cut-off prefix) gives a
// single U+FFFD. Overlong forms, surrogates and values above U+10FFFF are ill-formed. Runs
// of ASCII found eight bytes at a time go to putAscii(bytes, count) instead, whole.
template <class Put, class PutAscii>
void decodeUtf8(std::string_view bytes, Put&& put, PutAscii&& putAscii) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        std::size_t run = i;
        for (uint64_t w; n - run >= 8; run += 8) {
            std::memcpy(&w, p + run, 8);
            if (w & 0x8080808080808080ull) break;
        }
        if (run > i) {
            putAscii(p + i, run - i);
            i = run;
            if (i >= n) break;
        }
        const unsigned b0 = p[i];
        if (b0 < 0x80) {
            put(b0);
            ++i;
            continue;
        }
        int more;
        char32_t c;
        unsigned lo = 0x80, hi = 0xBF;  // allowed range of the second byte
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            more = 1;
            c = b0 & 0x1F;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            more = 2;
            c = b0 & 0x0F;
            if (b0 == 0xE0) lo = 0xA0;
            if (b0 == 0xED) hi = 0x9F;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            more = 3;
            c = b0 & 0x07;
            if (b0 == 0xF0) lo = 0x90;
            if (b0 == 0xF4) hi = 0x8F;
        } else {
            put(kReplacement);
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        for (int k = 0; k < more; ++k, ++j) {
            if (j >= n || p[j] < lo || p[j] > hi) break;
            c = c << 6 | (p[j] & 0x3F);
            lo = 0x80;
            hi = 0xBF;
        }
        put(j - i == static_cast<std::size_t>(more) + 1 ? c : kReplacement);
        i = j;
    }
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | c >> 6));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | c >> 12));
        out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | c >> 18));
        out.push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

void appendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out.push_back(static_cast<char16_t>(c));
    } else {
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 | c >> 10));
        out.push_back(static_cast<char16_t>(0xDC00 | (c & 0x3FF)));
    }
}

}  // namespace

std::u32string decodeGb18030(std::string_view bytes) {
    std::u32string out;
    out.reserve(bytes.size());
    decodeGb(bytes, [&](char32_t c) { out.push_back(c); });
    return out;
}

std::string encodeGb18030(std::u32string_view text) {
    const Encoder& enc = encoder();
    std::string out;
    out.reserve(text.size() * 2);
    for (const char32_t c : text) appendGb(out, enc, c);
    return out;
}

std::string gbkToUtf8(std::string_view gbk) {
    std::string out;
    out.reserve(gbk.size() + gbk.size() / 2);
    decodeGb(gbk, [&](char32_t c) { appendUtf8(out, c); });
    return out;
}

std::string utf8ToGbk(std::string_view utf8) {
    const Encoder& enc = encoder();
    // Written in place, never more than four bytes a byte read: a short text (nearly every
    // cell) on the stack, copied once into a string of its size; a longer one (a file of
    // megabytes) into a string that grows when the room left could run short.
    char small[64];
    std::string large;
    const bool isSmall = utf8.size() * 4 <= sizeof small;
    if (!isSmall) large.resize(utf8.size() + 8);
    char* out = isSmall ? small : large.data();
    std::size_t size = isSmall ? sizeof small : large.size();
    std::size_t at = 0;
    auto room = [&](std::size_t k) {
        if (size - at >= k) return;
        large.resize(std::max(size * 2, at + k));
        out = large.data();
        size = large.size();
    };
    decodeUtf8(
        utf8,
        [&](char32_t c) {
            room(4);
            at = std::size_t(putGb(out + at, enc, c) - out);
        },
        [&](const unsigned char* ascii, std::size_t count) {
            room(enc.asciiSame ? count : count * 4);
            if (enc.asciiSame) {
                std::memcpy(out + at, ascii, count);
                at += count;
            } else {
                for (std::size_t k = 0; k < count; ++k)
                    at = std::size_t(putGb(out + at, enc, ascii[k]) - out);
            }
        });
    if (isSmall) return std::string(small, at);
    large.resize(at);
    return large;
}

std::u16string gbkToUtf16(std::string_view gbk) {
    std::u16string out;
    out.reserve(gbk.size());
    decodeGb(gbk, [&](char32_t c) { appendUtf16(out, c); });
    return out;
}

std::string utf16ToGbk(std::u16string_view utf16) {
    const Encoder& enc = encoder();
    // At most four bytes a code unit. A short text (nearly every cell) is put together on the
    // stack and copied once into a string of its size; a longer one is written in place.
    char small[64];
    std::string large;
    char* const out =
        utf16.size() * 4 <= sizeof small ? small : (large.resize(utf16.size() * 4), large.data());
    char* p = out;
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t c = utf16[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        }
        // As appendGb: a lone surrogate has no code and becomes '?'.
        const uint32_t code = enc.code(c);
        if (code == kNoCode) {
            *p++ = '?';
        } else if (code < 0x100) {
            *p++ = static_cast<char>(code);
        } else if (code < 0x10000) {
            *p++ = static_cast<char>(code >> 8);
            *p++ = static_cast<char>(code & 0xFF);
        } else {
            *p++ = static_cast<char>(code >> 24);
            *p++ = static_cast<char>(code >> 16 & 0xFF);
            *p++ = static_cast<char>(code >> 8 & 0xFF);
            *p++ = static_cast<char>(code & 0xFF);
        }
    }
    if (out == small) return std::string(small, static_cast<std::size_t>(p - small));
    large.resize(static_cast<std::size_t>(p - out));
    return large;
}

}  // namespace qv::text
