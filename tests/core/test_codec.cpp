// The GB18030 codec against the C library's converter (glibc iconv), which is the mapping the
// tables were generated from: every scalar value, every two-byte and every four-byte code.
#include "text/codec.h"

#include <gtest/gtest.h>
#ifdef __GLIBC__
#include <iconv.h>
#endif

#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using qv::text::decodeGb18030;
using qv::text::encodeGb18030;
using qv::text::gbkToUtf16;
using qv::text::gbkToUtf8;
using qv::text::utf16ToGbk;
using qv::text::utf8ToGbk;

#ifdef __GLIBC__
class Iconv {
  public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Iconv() {
        if (ok()) iconv_close(cd_);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // std::nullopt when iconv rejects any part of the input.
    std::optional<std::string> operator()(std::string_view in) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        std::string out(in.size() * 4 + 16, '\0');
        char* inPtr = const_cast<char*>(in.data());
        std::size_t inLeft = in.size();
        char* outPtr = out.data();
        std::size_t outLeft = out.size();
        if (iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1))
            return std::nullopt;
        out.resize(out.size() - outLeft);
        return out;
    }

  private:
    iconv_t cd_;
};
#define QV_SKIP_WITHOUT_ICONV()
#else
// The reference is glibc's converter; other C libraries map GB18030 differently or not at all.
class Iconv {
  public:
    Iconv(const char*, const char*) {}
    bool ok() const { return false; }
    std::optional<std::string> operator()(std::string_view) { return std::nullopt; }
};
#define QV_SKIP_WITHOUT_ICONV() \
    GTEST_SKIP() << "the reference converter is glibc's iconv (Linux only)"
#endif

std::string utf32le(char32_t c) {
    std::string s(4, '\0');
    for (int k = 0; k < 4; ++k) s[k] = static_cast<char>(c >> (8 * k) & 0xFF);
    return s;
}

std::u32string fromUtf32le(std::string_view bytes) {
    std::u32string out;
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        char32_t c = 0;
        for (int k = 3; k >= 0; --k) c = c << 8 | static_cast<unsigned char>(bytes[i + k]);
        out.push_back(c);
    }
    return out;
}

std::u16string fromUtf16le(std::string_view bytes) {
    std::u16string out;
    for (std::size_t i = 0; i + 2 <= bytes.size(); i += 2)
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                            static_cast<unsigned char>(bytes[i + 1]) << 8));
    return out;
}

// Plain UTF-8 of scalar values, to hold the codec's UTF-8 against.
std::string toUtf8(std::u32string_view text) {
    std::string out;
    for (const char32_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        const int more = c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
        static const unsigned lead[] = {0, 0xC0, 0xE0, 0xF0};
        out += static_cast<char>(lead[more] | c >> (6 * more));
        for (int k = more - 1; k >= 0; --k) out += static_cast<char>(0x80 | (c >> (6 * k) & 0x3F));
    }
    return out;
}

std::string hex(std::string_view bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

std::string hex(std::u32string_view text) {
    std::string out;
    char buf[16];
    for (const char32_t c : text) {
        std::snprintf(buf, sizeof buf, "%sU+%04X", out.empty() ? "" : " ", unsigned(c));
        out += buf;
    }
    return out;
}

// Reports the first few differences of a long sweep and counts the rest.
class Mismatches {
  public:
    explicit Mismatches(const char* what) : what_(what) {}
    ~Mismatches() { EXPECT_EQ(count_, 0) << what_ << " differing from iconv"; }
    void add(const std::string& detail) {
        if (++count_ <= 10) ADD_FAILURE() << detail;
    }

  private:
    const char* what_;
    int count_ = 0;
};

const std::u32string kFffd(1, 0xFFFD);

TEST(Gb18030VsIconv, EncodesEveryScalarValueAsIconvDoes) {
    Iconv ref("GB18030", "UTF-32LE");
    QV_SKIP_WITHOUT_ICONV();
    ASSERT_TRUE(ref.ok());
    Mismatches bad("scalar values");
    int withoutCode = 0;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        const std::string ours = encodeGb18030(std::u32string_view(&c, 1));
        const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
        const auto want = surrogate ? std::optional<std::string>() : ref(utf32le(c));
        if (!want) ++withoutCode;
        if (ours != want.value_or("?"))
            bad.add(hex(std::u32string(1, c)) + ": " + hex(ours) + ", iconv " +
                    (want ? hex(*want) : "none"));
    }
    // Surrogates plus the private-use points whose codes went to standard characters.
    EXPECT_EQ(withoutCode, 0x800 + 24);
}

TEST(Gb18030VsIconv, DecodesEveryTwoByteCodeAsIconvDoes) {
    Iconv ref("UTF-32LE", "GB18030");
    QV_SKIP_WITHOUT_ICONV();
    ASSERT_TRUE(ref.ok());
    Mismatches bad("two-byte codes");
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F) continue;
            const std::string code{static_cast<char>(lead), static_cast<char>(trail)};
            const std::u32string ours = decodeGb18030(code);
            const auto want = ref(code);
            const std::u32string expected = want ? fromUtf32le(*want) : kFffd + kFffd;
            if (ours != expected) bad.add(hex(code) + ": " + hex(ours) + ", want " + hex(expected));
        }
    }
}

// All 1,587,600 four-byte codes: the BMP ranges, the holes among them, the unassigned space,
// the supplementary planes and what lies past U+10FFFF.
TEST(Gb18030VsIconv, DecodesEveryFourByteCodeAsIconvDoes) {
    Iconv ref("UTF-32LE", "GB18030");
    QV_SKIP_WITHOUT_ICONV();
    ASSERT_TRUE(ref.ok());
    Mismatches bad("four-byte codes");
    int mapped = 0;
    std::string code(4, '\0');
    for (unsigned b1 = 0x81; b1 <= 0xFE; ++b1)
        for (unsigned b2 = 0x30; b2 <= 0x39; ++b2)
            for (unsigned b3 = 0x81; b3 <= 0xFE; ++b3)
                for (unsigned b4 = 0x30; b4 <= 0x39; ++b4) {
                    code = {static_cast<char>(b1), static_cast<char>(b2), static_cast<char>(b3),
                            static_cast<char>(b4)};
                    const std::u32string ours = decodeGb18030(code);
                    const auto want = ref(code);
                    mapped += want.has_value();
                    const std::u32string expected =
                        want ? fromUtf32le(*want) : std::u32string(4, 0xFFFD);
                    if (ours != expected)
                        bad.add(hex(code) + ": " + hex(ours) + ", want " + hex(expected));
                }
    // 39420 BMP codes but two holes of 8 and 10, and one code per supplementary value.
    EXPECT_EQ(mapped, 39420 - 18 + 0x100000);
}

std::string allTwoByteCodes() {
    std::string s;
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        s += static_cast<char>('A' + lead % 26);  // ASCII between rows keeps the sync honest
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F) continue;
            s += static_cast<char>(lead);
            s += static_cast<char>(trail);
        }
    }
    return s;
}

TEST(Gb18030RoundTrip, EveryTwoByteCodeThroughUtf8AndUtf16) {
    const std::string gbk = allTwoByteCodes();
    Iconv toUtf8("UTF-8", "GB18030");
    Iconv toUtf16("UTF-16LE", "GB18030");
    QV_SKIP_WITHOUT_ICONV();
    ASSERT_TRUE(toUtf8.ok() && toUtf16.ok());

    const std::string utf8 = gbkToUtf8(gbk);
    const auto refUtf8 = toUtf8(gbk);
    ASSERT_TRUE(refUtf8.has_value());
    EXPECT_TRUE(utf8 == *refUtf8);  // not EXPECT_EQ: a failure would print 100 KB
    EXPECT_TRUE(utf8ToGbk(utf8) == gbk);

    const std::u16string utf16 = gbkToUtf16(gbk);
    const auto refUtf16 = toUtf16(gbk);
    ASSERT_TRUE(refUtf16.has_value());
    EXPECT_TRUE(utf16 == fromUtf16le(*refUtf16));
    EXPECT_TRUE(utf16ToGbk(utf16) == gbk);
}

// Characters outside GBK keep their four-byte code rather than turning into '?'; characters
// with a two-byte code use it even when they also have a four-byte one.
TEST(Gb18030RoundTrip, CharactersOutsideGbkSurvive) {
    struct Case {
        const char* utf8;
        std::string_view gb;
    };
    const Case cases[] = {
        {"\u00C0", "\x81\x30\x86\x38"},
        {"\u00A5", "\x81\x30\x84\x36"},
        {"\u0080", "\x81\x30\x81\x30"},
        {"\uFFFF", "\x84\x31\xA4\x39"},
        {"\U00020000", "\x95\x32\x82\x36"},
        {"\U0001F600", "\x94\x39\xFC\x36"},
        {"\U0010FFFF", "\xE3\x32\x9A\x35"},
        {"\U00020087", "\xFE\x51"},  // also 95329031, which decodes to it too
        {"\u00B7", "\xA1\xA4"},
        {"\u00E9", "\xA8\xA6"},
        {"\u4E00", "\xD2\xBB"},
    };
    for (const auto& c : cases) {
        const std::string gb = utf8ToGbk(c.utf8);
        EXPECT_EQ(hex(gb), hex(c.gb)) << c.utf8;
        EXPECT_EQ(gbkToUtf8(gb), c.utf8);
        const std::u16string utf16 = gbkToUtf16(gb);
        EXPECT_EQ(utf16ToGbk(utf16), gb) << c.utf8;
    }
    const std::string mixed = "a\U00020000b\u00C0\u4E00";
    EXPECT_EQ(gbkToUtf8(utf8ToGbk(mixed)), mixed);
    EXPECT_EQ(decodeGb18030("\x95\x32\x90\x31"), std::u32string(1, 0x20087));
}

TEST(Gb18030Decode, BadBytesBecomeReplacementCharacters) {
    const char32_t R = 0xFFFD;
    struct Case {
        std::string_view bytes;
        std::u32string want;
    };
    const Case cases[] = {
        {"", U""},
        {"\x80", {R}},
        {"\xFF", {R}},
        {"a\x81", {U'a', R}},         // cut-off lead
        {"\x81\x30", {R, R}},         // cut-off four-byte code
        {"\x81\x30\x81", {R, R, R}},  // the third byte alone is a lead
        {"\x81\x7F", {R, 0x7F}},      // not a trail: kept
        {"\x81 b", {R, U' ', U'b'}},
        {"\x81\xFF\xA1\xA1", {R, R, 0x3000}},  // resynchronises on A1A1
        {"\x81\x30\x81\x40", {R, R, 0x4E02}},  // no digit: 8140 stands alone
        {"\x81\x30\x41", {R, R, U'A'}},
        {"\x84\x31\xA5\x30", {R, R, R, R}},  // past the BMP codes
        {"\x82\x35\x90\x37", {R, R, R, R}},  // hole inside the BMP codes
        {"\xE3\x32\x9A\x36", {R, R, R, R}},  // past U+10FFFF
        {"\xFE\x39\xFE\x39x", {R, R, R, R, U'x'}},
        {"\x81\x30\x81\x30\x81", {0x80, R}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hex(decodeGb18030(c.bytes)), hex(c.want)) << hex(c.bytes);
        EXPECT_EQ(gbkToUtf8(c.bytes), toUtf8(c.want)) << hex(c.bytes);
    }
}

// Garbage weighted toward lead, digit and trail bytes: every edge decodes it the same way.
TEST(Gb18030Decode, RandomBytesDecodeAlikeThroughEveryEdge) {
    std::mt19937 rng(20240601);
    const std::string_view pool = "\x81\x84\x90\xA1\xD2\xE3\xFE\xFF\x80\x30\x31\x39\x40\x7F\x7E";
    for (int n = 0; n < 3000; ++n) {
        std::string s(rng() % 24, '\0');
        for (char& b : s)
            b = rng() % 4 ? pool[rng() % pool.size()] : static_cast<char>(rng() & 0xFF);
        const std::u32string text = decodeGb18030(s);
        EXPECT_EQ(gbkToUtf8(s), toUtf8(text)) << hex(s);
        EXPECT_EQ(utf16ToGbk(gbkToUtf16(s)), encodeGb18030(text)) << hex(s);
        EXPECT_EQ(utf8ToGbk(gbkToUtf8(s)), encodeGb18030(text)) << hex(s);
    }
}

TEST(Utf8ToGbk, MalformedSequencesBecomeReplacementCharacters) {
    const std::string R = "\x84\x31\xA4\x37";  // U+FFFD
    struct Case {
        std::string_view utf8;
        std::string want;
    };
    const Case cases[] = {
        {"\x80", R},
        {"a\xBF"
         "b",
         "a" + R + "b"},
        {"\xC0\xAF", R + R},  // overlong '/'
        {"\xC1\xBF", R + R},
        {"\xE0\x80\xAF", R + R + R},          // overlong, three bytes
        {"\xED\xA0\x80", R + R + R},          // encoded surrogate
        {"\xF4\x90\x80\x80", R + R + R + R},  // above U+10FFFF
        {"\xF5\x80", R + R},
        {"\xE4\xB8", R},  // cut off at the end: one
        {"\xE4\xB8"
         "A",
         R + "A"},
        {"\xF0\x9F\x98", R},
        {"\xF0\x9F\x98\xE4\xB8\x80", R + "\xD2\xBB"},  // cut off before a good character
        {"\xFE\xFF", R + R},
        {"\xEF\xBF\xBD", R},  // a real U+FFFD
        {"\xF0\x9F\x98\x80", "\x94\x39\xFC\x36"},
    };
    for (const auto& c : cases) EXPECT_EQ(hex(utf8ToGbk(c.utf8)), hex(c.want)) << hex(c.utf8);
}

TEST(Gb18030Encode, ValuesWithoutCodeBecomeQuestionMarks) {
    struct Case {
        std::u32string text;
        std::string want;
    };
    const Case cases[] = {
        {{U'a', 0xD800, U'b'}, "a?b"}, {{0xDFFF}, "?"},          {{0x110000}, "?"},
        {{0xFFFFFFFF}, "?"},           {{0xE78D, 0xE864}, "??"},
    };
    for (const auto& c : cases) EXPECT_EQ(encodeGb18030(c.text), c.want) << hex(c.text);

    struct Utf16Case {
        std::u16string text;
        std::string want;
    };
    const Utf16Case utf16Cases[] = {
        {{u'a', 0xD800}, "a?"},                           // high surrogate at the end
        {{0xDC00, u'b'}, "?b"},                           // low surrogate first
        {{0xD800, 0xD800, 0xDC00}, "?\x90\x30\x81\x30"},  // the second high one pairs
        {{0xD83D, 0xDE00}, "\x94\x39\xFC\x36"},
    };
    for (const auto& c : utf16Cases) EXPECT_EQ(hex(utf16ToGbk(c.text)), hex(c.want));
}

}  // namespace
