/*
 * Checks how buildRankedRoster turns a roster into the ranked table and the working grid: boys
 * first, then girls, by falling third score. A test loads records with setRoster, runs the build
 * on the TestSession, then compares the grid in t.working with the records read back from the
 * ranked table's file. Notices are read from t.dialogs and converted from GBK to UTF-8 before
 * their wording is compared. Several tests build repeatedly in one session, because a later build
 * must replace what an earlier one left.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid/column_sort.h"
#include "session/ranked_roster.h"
#include "support/failing_writes.h"
#include "support/test_session.h"
#include "tables/schema.h"
#include "text/codec.h"

using namespace qv;
using qv::testing::TestSession;
using Rows = std::vector<std::vector<std::string>>;

namespace {

// The GBK bytes of 男 and 女. Roster fields are GBK, so these constants can be joined with other
// byte escapes to form longer words.
const std::string kBoy = "\xC4\xD0", kGirl = "\xC5\xAE";

// A roster record: 学号 姓名 性别 指标分数一 指标分数二 指标分数三 总分.
std::vector<std::string> student(const std::string& id, const std::string& sex,
                                 const std::string& score3) {
    // The other scores and the total are the same for everyone, so only sex, third score and
    // roster position can affect the order.
    return {id, "name" + id, sex, "1", "2", score3, "9"};
}

std::vector<std::string> ids(const Rows& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r[0]);
    return out;
}
// Rows must have more than c fields; the index isn't checked.
std::vector<std::string> col(const Rows& rows, std::size_t c) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r[c]);
    return out;
}
using Strings = std::vector<std::string>;

TEST(RankedRoster, BoysThenGirlsByTheThirdScore) {
    TestSession t;
    t.setRoster({student("A", kBoy, "90"), student("B", kGirl, "88"), student("C", kBoy, "95"),
                 student("D", kBoy, "90"), student("E", kGirl, "88.5")});
    buildRankedRoster(t.session);
    const Rows grid = TestSession::rowsOf(t.working);
    // Boys: C has 95, then D and A tie at 90 and the later roster entry D comes first. Girls: E
    // with 88.5 goes ahead of B with 88.
    EXPECT_EQ(ids(grid), (Strings{"C", "D", "A", "E", "B"}));
    // E and B both show 88 here, yet E ranks higher: the order comes from the score before it is
    // cut to an integer.
    EXPECT_EQ(col(grid, 5), (Strings{"95", "90", "90", "88", "88"}));
    const Rows ranked = TestSession::records(t.session.paths.ranked());
    EXPECT_EQ(ids(ranked), ids(grid)) << "the grid shows what the ranked table holds";
    EXPECT_EQ(ranked[0][7], "") << "班级 is never written";
    EXPECT_EQ(ranked[0][1], "nameC");
    EXPECT_GE(t.dialogs.waitCursors, 1);
}

TEST(RankedRoster, OneSexOnlyAndEmpty) {
    TestSession t;
    // The same session is built three times, with boys only, girls only and nobody, so leftovers
    // of the previous build would show up in the next check.
    t.setRoster({student("1", kBoy, "70"), student("2", kBoy, "80")});
    buildRankedRoster(t.session);
    EXPECT_EQ(ids(TestSession::rowsOf(t.working)), (Strings{"2", "1"}));

    t.setRoster({student("3", kGirl, "60"), student("4", kGirl, "65")});
    buildRankedRoster(t.session);
    EXPECT_EQ(ids(TestSession::records(t.session.paths.ranked())), (Strings{"4", "3"}))
        << "the ranked table starts with the first girl; no student of the earlier build stays";
    EXPECT_EQ(ids(TestSession::rowsOf(t.working)), (Strings{"4", "3"}));

    t.setRoster({});
    buildRankedRoster(t.session);
    EXPECT_EQ(t.working.rowCount(), 0);
    EXPECT_TRUE(TestSession::records(t.session.paths.ranked()).empty());
}

TEST(RankedRoster, SexWordsAndScores) {
    TestSession t;
    t.setRoster({
        student("boy-word", kBoy + "\xC9\xFA", "50"),    // 男生
        student("girl-word", kGirl + "\xC9\xFA", "50"),  // 女生
        student("nan", "\xC4\xCF", "40"),                // 南 reads like 男
        student("lv", "\xC2\xC0", "40"),                 // 吕 reads like 女 (n/l)
        student("M", "M", "99"), student("blank", " " + kBoy, "99"), student("empty", "", "99"),
        student("90", kBoy, "90"),
        student("90.0", kBoy, "90.0"),  // equal to 90: the later one first
        student("85.2", kBoy, "85.2"), student("85.7", kBoy, "85.7"),
        student("absent", kBoy, "\xC8\xB1\xBF\xBC"),  // 缺考 ranks as 0
    });
    buildRankedRoster(t.session);
    const Rows grid = TestSession::rowsOf(t.working);
    // M, blank and empty are missing although they have the top score of 99: a sex that reads as
    // neither 男 nor 女 keeps a student out of the ranking.
    EXPECT_EQ(ids(grid), (Strings{"90.0", "90", "85.7", "85.2", "boy-word", "nan", "absent",
                                  "girl-word", "lv"}));
    // 85.7 and 85.2 both become 85 but keep their order by the full value.
    EXPECT_EQ(col(grid, 5), (Strings{"90", "90", "85", "85", "50", "40", "0", "50", "40"}));
}

// Each sex comes out in the order sorting the working grid's 指标分数三 column gives, also for
// scores equal only within the sort's tolerance, and for chains of such scores.
TEST(RankedRoster, EachSexInTheOrderOfTheWorkingGridsSort) {
    // The values around 85.5 climb in steps of 0.00000005, so neighbours lie much closer together
    // than the two ends of the chain. The rest adds the same pattern around 70 and 0, plus a text
    // that is no number.
    const std::vector<std::string> scores = {
        "85.5", "85.50000005", "85.5000001",  "85.49999995", "85.5", "85.50000015",
        "70",   "85.50000025", "70.00000009", "69.99999995", "70",   "85.5000002",
        "abc",  "0",           "1e-8",        "-1e-8",       "85.5", "70.0000001"};
    TestSession t;
    std::vector<TestSession::Row> roster;
    // These grids stand in for the working grid, one per sex, filled in roster order because the
    // order of ties depends on where rows start.
    MemoryGrid boys(tables::recordTitles(7)), girls(tables::recordTitles(7));
    for (std::size_t i = 0; i < scores.size() * 2; ++i) {
        // Two thirds are boys. The 18 scores are used twice and 18 is divisible by 3, so students
        // i and i + 18 share both score and sex: 4 and 22 are girls with 85.5. Exact ties
        // therefore occur within each sex as well.
        const bool boy = i % 3 != 1;
        roster.push_back(student(std::to_string(i), boy ? kBoy : kGirl, scores[i % scores.size()]));
        MemoryGrid& grid = boy ? boys : girls;
        grid.insertRow(grid.rowCount());
        for (int c = 0; c < 7; ++c) grid.setCellText(grid.rowCount() - 1, c, roster.back()[c]);
    }
    t.setRoster(roster);
    buildRankedRoster(t.session);
    SortOptions descending;
    descending.ascending = false;
    descending.keyType = kKeyNumber3;
    // The expected order comes from sortColumn itself rather than a written list, so the test
    // fails as soon as the build and the grid's sort disagree on a tie.
    sortColumn(boys, 5, descending);
    sortColumn(girls, 5, descending);
    Strings expected = ids(TestSession::rowsOf(boys));
    for (const std::string& id : ids(TestSession::rowsOf(girls))) expected.push_back(id);
    EXPECT_EQ(ids(TestSession::records(t.session.paths.ranked())), expected);
    EXPECT_EQ(ids(TestSession::rowsOf(t.working)), expected);
}

TEST(RankedRoster, TruncatesScoresIntoTheRankedTable) {
    TestSession t;
    t.setRoster({{"1", "n", kBoy, "89.5", "-2.5", "85.9", "\xA3\xB9\xA3\xB0"}});  // 总分 ９０
    buildRankedRoster(t.session);
    // Fractions are cut towards zero: 89.5 gives 89 and -2.5 gives -2, where rounding down would
    // give -3. The full-width digits of the total are read as 90.
    EXPECT_EQ(TestSession::rowsOf(t.working)[0], (Strings{"1", "n", kBoy, "89", "-2", "85", "90"}));
}

TEST(RankedRoster, ARosterThatDoesNotOpenGivesAnEmptyGrid) {
    TestSession t;
    t.setRoster({student("1", kBoy, "70")});
    buildRankedRoster(t.session);
    // The first build left student 1 in both the grid and the ranked table; the second must clear
    // both even though it has no roster to read.
    std::filesystem::remove(t.session.paths.roster());
    buildRankedRoster(t.session);
    EXPECT_EQ(t.working.rowCount(), 0);
    EXPECT_TRUE(TestSession::records(t.session.paths.ranked()).empty());
}

TEST(RankedRoster, ARankedTableThatCannotBeSavedIsReportedAndNothingIsDivided) {
    TestSession t;
    t.setRoster({student("old", kBoy, "70")});
    buildRankedRoster(t.session);
    // The new roster is set before the failing scope begins, so only the build runs into the full
    // disk.
    t.setRoster({student("b", kBoy, "60"), student("g", kGirl, "65")});
    std::vector<uint8_t> before;
    ASSERT_TRUE(qv::platform::readWholeFile(t.session.paths.ranked(), before));
    {
        qv::testing::FailingWrites fullDisk(qv::platform::WriteError::DiskFull);
        buildRankedRoster(t.session);
        // With one write for both sexes, a failure can't leave the new boys on disk without the
        // girls.
        EXPECT_EQ(fullDisk.writesTo("banji.edb"), 1) << "boys and girls go to disk in one write";
    }
    std::vector<uint8_t> after;
    ASSERT_TRUE(qv::platform::readWholeFile(t.session.paths.ranked(), after));
    EXPECT_EQ(after, before) << "the ranked table is whole: the old one";
    EXPECT_EQ(t.working.rowCount(), 0) << "no student of the old table is taken for the new roster";
    ASSERT_EQ(t.dialogs.messages().size(), 1u);
    const std::string said = qv::text::gbkToUtf8(t.dialogs.messages()[0].text);
    EXPECT_NE(said.find("无法保存"), std::string::npos) << said;
    EXPECT_NE(said.find("磁盘空间已满"), std::string::npos) << said;

    // So the next division is refused instead of dealing out last year's students.
    t.dialogs.shown.clear();
    // The messages were cleared just before, so the single one counted next comes from this
    // division.
    t.divide("2");
    EXPECT_EQ(t.dialogs.messages().size(), 1u);
    EXPECT_TRUE(t.tableRows().empty());

    // Once the disk has room again the build saves both sexes.
    buildRankedRoster(t.session);
    // b comes first with 60 although g has 65: sex is decided before score.
    EXPECT_EQ(ids(TestSession::records(t.session.paths.ranked())), (Strings{"b", "g"}));
    EXPECT_EQ(ids(TestSession::rowsOf(t.working)), (Strings{"b", "g"}));
}

TEST(RankedRoster, StudentsOfNeitherSexAreNamedOnce) {
    TestSession t;
    std::vector<TestSession::Row> roster = {student("1", kBoy, "70"), student("2", "", "80"),
                                            student("3", "M", "60"), student("4", kGirl, "90")};
    // The leading blank makes these 11 count as neither sex. With students 2 and 3 that makes 13,
    // of whom ten are named: 2, 3 and x0 to x7.
    for (int i = 0; i < 11; ++i)
        roster.push_back(student("x" + std::to_string(i), " " + kBoy, "1"));
    t.setRoster(roster);
    buildRankedRoster(t.session);
    EXPECT_EQ(ids(TestSession::rowsOf(t.working)), (Strings{"1", "4"}))
        << "the ranking is unchanged";
    ASSERT_EQ(t.dialogs.messages().size(), 1u);
    const std::string said = qv::text::gbkToUtf8(t.dialogs.messages()[0].text);
    EXPECT_NE(said.find("有 13 名学生"), std::string::npos) << said;
    // The line break before and the two blanks after tie the match to a whole id at the start of a
    // line, so digits inside a name or another id can't satisfy it.
    for (const char* named : {"\r\n2  ", "\r\n3  ", "\r\nx7  "})
        EXPECT_NE(said.find(named), std::string::npos) << named;
    EXPECT_EQ(said.find("x8"), std::string::npos) << "ten are named";
    EXPECT_EQ(said.find("\r\n1  "), std::string::npos);

    // A blank workbook row is named by its row number (titles in row 1).
    TestSession blank;
    // The empty record is the second student, which puts it in workbook row 3 below the titles.
    blank.setRoster({student("1", kBoy, "70"), {}, student("3", "?", "60")});
    buildRankedRoster(blank.session);
    ASSERT_EQ(blank.dialogs.messages().size(), 1u);
    const std::string blankSaid = qv::text::gbkToUtf8(blank.dialogs.messages()[0].text);
    EXPECT_NE(blankSaid.find("有 2 名学生"), std::string::npos) << blankSaid;
    EXPECT_NE(blankSaid.find("：\r\n第3行（空行）\r\n3  name3\r\n"), std::string::npos)
        << blankSaid;

    // With both students ranked there is nothing to report, so no notice may appear.
    TestSession plain;
    plain.setRoster({student("1", kBoy, "70"), student("2", kGirl, "80")});
    buildRankedRoster(plain.session);
    EXPECT_TRUE(plain.dialogs.messages().empty());
}

// Scores that rank as 0 and sexes the statistics count as neither are named after the
// ranking, each kind in one notice; the ranking stays as it was.
TEST(RankedRoster, ScoresOfNoNumberAndSexesWithBlanksAreNamed) {
    TestSession t;
    std::vector<TestSession::Row> roster = {
        student("1", kBoy, "70"),
        student("absent", kBoy, "\xC8\xB1\xBF\xBC"),  // 缺考
        student("empty", kGirl, ""),
        student("blank", kGirl, "  "),
        student("wide", kBoy, "\xA3\xB8\xA3\xB5"),  // full-width 85: a number
        student("point", kBoy, ".5"),               // a number
        student("spaced", kBoy + " ", "60"),        // 男 with a blank: ranked as a boy
        student("word", kGirl + "\xC9\xFA", "50"),  // 女生
    };
    // With absent, empty and blank these nine make 12 students without a usable score. The ten
    // named are those three and n0 to n6; n7 and n8 appear only in the count and behind the
    // ellipsis.
    for (int i = 0; i < 9; ++i) roster.push_back(student("n" + std::to_string(i), kGirl, "-"));
    t.setRoster(roster);
    buildRankedRoster(t.session);
    // Girls without a number all rank as 0, so the later-first rule for ties lists them backwards,
    // from n8 to empty. The notice below names them in roster order instead.
    EXPECT_EQ(ids(TestSession::rowsOf(t.working)),
              (Strings{"wide", "1", "spaced", "point", "absent", "word", "n8", "n7", "n6", "n5",
                       "n4", "n3", "n2", "n1", "n0", "blank", "empty"}))
        << "the ranking is unchanged";
    const auto said = t.dialogs.messages();
    ASSERT_EQ(said.size(), 2u);
    const std::string scores = qv::text::gbkToUtf8(said[0].text);
    // rfind with position 0 can match only at the start, so this checks that the notice begins
    // with exactly this text.
    EXPECT_EQ(scores.rfind("有 12 名学生的指标分数三是空的或不是数字，排序时按0分排在最后：\r\n"
                           "absent  nameabsent（“缺考”）\r\nempty  nameempty（“”）\r\n",
                           0),
              0u)
        << scores;
    EXPECT_NE(scores.find("n6  namen6（“-”）\r\n……\r\n"), std::string::npos) << scores;
    EXPECT_EQ(scores.find("n7"), std::string::npos) << "ten are named";
    for (const char* number : {"wide", "point", "spaced"})
        EXPECT_EQ(scores.find(number), std::string::npos) << number;
    // Both students are ranked, spaced as a boy and word as a girl, yet they are named because
    // their sex field isn't exactly the single character.
    const std::string sexes = qv::text::gbkToUtf8(said[1].text);
    EXPECT_EQ(sexes.rfind("有 2 名学生的性别不是正好“男”或“女”", 0), 0u) << sexes;
    EXPECT_NE(sexes.find("\r\nspaced  namespaced（“男 ”）\r\nword  nameword（“女生”）\r\n"),
              std::string::npos)
        << sexes;
    for (const auto& m : said) EXPECT_EQ(m.kind, "message");
}

}  // namespace
