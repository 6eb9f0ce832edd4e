/*
 * Checks the comparison of Chinese words by sound, from the table of readings up. readingsOf gives
 * the pinyin readings of a text's first GBK character, foldFuzzy maps a reading to a form shared
 * by readings that are easily confused, and soundsLike compares a word with a text. The tests need
 * 男 and 女 to stay apart while near sounds such as zhang and zan fall together. All characters are
 * written as GBK bytes, so the results do not depend on the encoding of the source.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "text/pronunciation.h"

using qv::text::foldFuzzy;
using qv::text::readingsOf;
using qv::text::soundsLike;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// GBK bytes of the characters the cases use.
const std::string kNan = "\xC4\xD0";     // 男 nan
const std::string kNv = "\xC5\xAE";      // 女 nv, ru
const std::string kSheng = "\xC9\xFA";   // 生
const std::string kSouth = "\xC4\xCF";   // 南 nan, na
const std::string kLv = "\xC2\xC0";      // 吕 lv
const std::string kLang = "\xC0\xC9";    // 郎 lang
const std::string kRan = "\xC8\xBB";     // 然 ran
const std::string kXing = "\xD0\xD0";    // 行 xing, hang, heng
const std::string kChang = "\xB3\xA4";   // 长 zhang, chang
const std::string kZhang = "\xD5\xC5";   // 张 zhang
const std::string kZan = "\xD4\xDE";     // 赞 zan
const std::string kHuang = "\xBB\xC6";   // 黄 huang
const std::string kFang = "\xB7\xBD";    // 方 fang
const std::string kWang = "\xCD\xF5";    // 王 wang
// Lead byte D7 is row 55 (D7 - A0), whose last character is at D7F9; FA to FE hold nothing.
const std::string kUnused = "\xD7\xFA";  // an empty position at the end of row 55
// C1 would be a valid second byte; it is the lead byte A3, below B0, that puts this outside the
// table.
const std::string kFullA = "\xA3\xC1";   // full-width A, outside the Chinese rows

// A row of the soundsLike table. The name becomes part of the test's name, so it has to be unique
// and made of letters and digits only.
struct Case {
    const char* name;
    std::string word;
    std::string text;
    bool expected;
};

// Has no members of its own; it only hands a Case to each test made from the table.
class SoundsLike : public ::testing::TestWithParam<Case> {};

TEST_P(SoundsLike, Compares) {
    const Case& c = GetParam();
    EXPECT_EQ(soundsLike(c.word, c.text), c.expected);
}

// 男 matches 郎 because n and l fold together and so do an and ang. The text may go on after the
// word but may not be shorter than it. Where there are no readings the bytes decide, so a
// full-width A matches itself, yet a lone byte, as in the "M" and "\xC4" cases, matches nothing,
// not even itself. An empty word matches nothing either, or it would match every text.
INSTANTIATE_TEST_SUITE_P(
    Table, SoundsLike,
    ::testing::Values(
        Case{"BoyIsBoy", kNan, kNan, true}, Case{"GirlIsGirl", kNv, kNv, true},
        Case{"OnlyFirstCharacterCounts", kNan, kNan + kSheng, true},
        Case{"GirlStudent", kNv, kNv + kSheng, true}, Case{"SameReading", kNan, kSouth, true},
        Case{"NlFuzzyWithUmlaut", kNv, kLv, true}, Case{"NlFuzzyToBoy", kNan, kLang, true},
        Case{"RlFuzzyToBoy", kNan, kRan, true}, Case{"GirlIsNoBoy", kNan, kNv, false},
        Case{"BoyIsNoGirl", kNv, kNan, false}, Case{"AsciiLetter", kNan, "M", false},
        Case{"LeadingBlank", kNan, " " + kNan, false}, Case{"EmptyText", kNan, "", false},
        Case{"LoneLeadByte", kNan, "\xC4", false},
        Case{"LoneLeadByteSameAsWord", "\xC4", "\xC4", false},
        Case{"SingleByteSameAsWord", "M", "M", false},
        Case{"TextShorterThanWord", kNan + kSheng, kNan, false}, Case{"EmptyWord", "", kNan, false},
        Case{"OutsideChineseRowsSameBytes", kFullA, kFullA + "x", true},
        Case{"OutsideChineseRowsDiffer", kNan, kFullA, false},
        Case{"UnusedPositionSameBytes", kUnused, kUnused, true},
        Case{"UnusedPositionHasNoReading", kUnused, "\xD7\xFB", false},
        Case{"ZhZ", kZhang, kZan, true},  // zhang ~ zang ~ zan
        Case{"SecondReadingCounts", kChang, kZan, true},
        Case{"FhAndAnAng", kHuang, kFang, false},  // fuan vs fan: the u keeps them apart
        Case{"FourByteTextAgainstBoy", kNan, std::string("\x81\x30\x81\x30", 4), false}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// ElementsAre checks the order as well as the readings, so a table with the same readings in
// another order fails here.
TEST(Readings, SpotChecksOfTheTable) {
    EXPECT_THAT(readingsOf(kNan), ElementsAre("nan"));
    EXPECT_THAT(readingsOf(kNv), ElementsAre("nv", "ru"));
    EXPECT_THAT(readingsOf(kLv), ElementsAre("lv"));
    EXPECT_THAT(readingsOf(kXing), ElementsAre("xing", "hang", "heng"));
    EXPECT_THAT(readingsOf(kChang), ElementsAre("zhang", "chang"));
    EXPECT_THAT(readingsOf(kWang), ElementsAre("wang", "yu"));
    // The first and last characters of the table, 啊 (B0A1) and 齄 (F7FE), catch an off-by-one
    // in the row or column.
    EXPECT_THAT(readingsOf("\xB0\xA1"), ElementsAre("a", "e"));
    EXPECT_THAT(readingsOf("\xF7\xFE"), ElementsAre("zha"));
    EXPECT_THAT(readingsOf("\xD7\xF9"), ElementsAre("zuo"));  // 座, last of row 55
    // Modern readings come before old dictionary ones when only three are kept.
    EXPECT_THAT(readingsOf("\xB7\xF0"), ::testing::Contains("fo"));  // 佛
    // Contains leaves the other readings and the order open; only the modern reading has to
    // survive the limit of three.
    EXPECT_THAT(readingsOf("\xC4\xC7"), ::testing::Contains("na"));  // 那
    // Only the first character is read.
    EXPECT_THAT(readingsOf(kXing + kNan), ElementsAre("xing", "hang", "heng"));
}

// Covers each way out of the table: no byte, half a character, a lead byte below B0 or above F7, a
// second byte below A1, and the empty positions of row 55. Each has to give an empty list and not
// a neighbour's readings.
TEST(Readings, NoneOutsideTheChineseCharacters) {
    EXPECT_THAT(readingsOf(""), IsEmpty());
    EXPECT_THAT(readingsOf("\xB0"), IsEmpty());
    EXPECT_THAT(readingsOf(kFullA), IsEmpty());
    EXPECT_THAT(readingsOf(kUnused), IsEmpty());
    EXPECT_THAT(readingsOf("\xB0\x40"), IsEmpty());  // GBK extension, not GB2312
    EXPECT_THAT(readingsOf("\xF8\xA1"), IsEmpty());
}

TEST(Readings, EveryChineseCharacterHasPlainReadings) {
    // Counts the characters that have readings. The loops visit 72 rows of 94 positions, 6768 in
    // all, and the 5 empty ones at the end of row 55 leave the 6763 expected below.
    int characters = 0;
    for (int lead = 0xB0; lead <= 0xF7; ++lead) {
        for (int trail = 0xA1; trail <= 0xFE; ++trail) {
            const std::string ch{static_cast<char>(lead), static_cast<char>(trail)};
            const std::vector<std::string_view> found = readingsOf(ch);
            const bool unused = lead == 0xD7 && trail >= 0xFA;
            // Works both ways: a character without a reading fails, and so does an empty position
            // that has one.
            EXPECT_EQ(found.empty(), unused) << std::hex << lead << trail;
            if (found.empty()) continue;
            ++characters;
            EXPECT_LE(found.size(), 3u);
            for (std::size_t i = 0; i < found.size(); ++i) {
                // Needed beside the next check, which an empty reading would pass, as it has no
                // wrong letter to find.
                EXPECT_FALSE(found[i].empty());
                EXPECT_EQ(found[i].find_first_not_of("abcdefghijklmnopqrstuvwxyz"),
                          std::string_view::npos)
                    << found[i];
                // Comparing with the earlier readings only is enough to see each pair once.
                for (std::size_t j = 0; j < i; ++j)
                    EXPECT_NE(found[i], found[j]) << "duplicate reading";
            }
        }
    }
    EXPECT_EQ(characters, 6763);
}

TEST(FoldFuzzy, Classes) {
    struct Pair {
        const char* a;
        const char* b;
    };
    // Each pair is one fuzzy class.
    for (const Pair& p : std::vector<Pair>{{"zhang", "zan"},
                                           {"chi", "ci"},
                                           {"shen", "seng"},
                                           {"nan", "lang"},
                                           {"lu", "ru"},
                                           {"nu", "ru"},
                                           {"fu", "hu"},
                                           {"xin", "xing"},
                                           {"jian", "jiang"},
                                           {"guan", "guang"},
                                           {"wan", "wang"},
                                           {"nv", "lv"}}) {
        // Only the equality is checked, not the folded text, so foldFuzzy is free to choose any
        // common form. n, l and r are one class: lu and nu both have to meet ru.
        EXPECT_EQ(foldFuzzy(p.a), foldFuzzy(p.b)) << p.a << " / " << p.b;
    }
    // And these stay apart.
    for (const Pair& p : std::vector<Pair>{{"nan", "nv"},
                                           {"nu", "nv"},
                                           {"zhi", "ji"},
                                           {"song", "son"},
                                           {"dan", "tan"},
                                           {"huang", "fan"},
                                           {"lian", "lan"},
                                           {"yuan", "yun"}}) {
        // Limits of the folding: ong does not lose its g as ang does, v is not u, and a vowel
        // before the main one counts, so huang stays apart from fan although h and f fold
        // together.
        EXPECT_NE(foldFuzzy(p.a), foldFuzzy(p.b)) << p.a << " / " << p.b;
    }
}

// 女 can also be read ru, and r folds together with the n of nan, so there only the rest of the
// syllable keeps the two apart. A wider folding of the endings could make 女 pass for 男, which is
// why each reading of one is compared with each of the other.
TEST(FoldFuzzy, BoyAndGirlStayApart) {
    for (std::string_view boy : readingsOf(kNan))
        for (std::string_view girl : readingsOf(kNv)) EXPECT_NE(foldFuzzy(boy), foldFuzzy(girl));
}

}  // namespace
