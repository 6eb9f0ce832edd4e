#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/ranked_roster.h"
#include "support/test_session.h"

using namespace qv;
using qv::testing::TestSession;
using Rows = std::vector<std::vector<std::string>>;

namespace {

const std::string kBoy = "\xC4\xD0", kGirl = "\xC5\xAE";

// A roster record: 学号 姓名 性别 指标分数一 指标分数二 指标分数三 总分.
std::vector<std::string> student(const std::string& id, const std::string& sex,
                                 const std::string& score3) {
    return {id, "name" + id, sex, "1", "2", score3, "9"};
}

std::vector<std::string> ids(const Rows& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r[0]);
    return out;
}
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
    EXPECT_EQ(ids(grid), (Strings{"C", "D", "A", "E", "B"}));
    EXPECT_EQ(col(grid, 5), (Strings{"95", "90", "90", "88", "88"}));
    const Rows ranked = TestSession::records(t.session.paths.ranked());
    EXPECT_EQ(ids(ranked), ids(grid)) << "the grid shows what the ranked table holds";
    EXPECT_EQ(ranked[0][7], "") << "班级 is never written";
    EXPECT_EQ(ranked[0][1], "nameC");
    EXPECT_GE(t.dialogs.waitCursors, 1);
}

TEST(RankedRoster, OneSexOnlyAndEmpty) {
    TestSession t;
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
        student("boy-word", kBoy + "\xC9\xFA", "50"),   // 男生
        student("girl-word", kGirl + "\xC9\xFA", "50"),  // 女生
        student("nan", "\xC4\xCF", "40"),                // 南 reads like 男
        student("lv", "\xC2\xC0", "40"),                 // 吕 reads like 女 (n/l)
        student("M", "M", "99"),
        student("blank", " " + kBoy, "99"),
        student("empty", "", "99"),
        student("90", kBoy, "90"),
        student("90.0", kBoy, "90.0"),  // equal to 90: the later one first
        student("85.2", kBoy, "85.2"),
        student("85.7", kBoy, "85.7"),
        student("absent", kBoy, "\xC8\xB1\xBF\xBC"),  // 缺考 ranks as 0
    });
    buildRankedRoster(t.session);
    const Rows grid = TestSession::rowsOf(t.working);
    EXPECT_EQ(ids(grid), (Strings{"90.0", "90", "85.7", "85.2", "boy-word", "nan", "absent",
                                  "girl-word", "lv"}));
    EXPECT_EQ(col(grid, 5), (Strings{"90", "90", "85", "85", "50", "40", "0", "50", "40"}));
}

TEST(RankedRoster, TruncatesScoresIntoTheRankedTable) {
    TestSession t;
    t.setRoster({{"1", "n", kBoy, "89.5", "-2.5", "85.9", "\xA3\xB9\xA3\xB0"}});  // 总分 ９０
    buildRankedRoster(t.session);
    EXPECT_EQ(TestSession::rowsOf(t.working)[0],
              (Strings{"1", "n", kBoy, "89", "-2", "85", "90"}));
}

TEST(RankedRoster, ARosterThatDoesNotOpenGivesAnEmptyGrid) {
    TestSession t;
    t.setRoster({student("1", kBoy, "70")});
    buildRankedRoster(t.session);
    std::filesystem::remove(t.session.paths.roster());
    buildRankedRoster(t.session);
    EXPECT_EQ(t.working.rowCount(), 0);
    EXPECT_TRUE(TestSession::records(t.session.paths.ranked()).empty());
}

TEST(RankedRoster, ARankedTableThatCannotBeWrittenKeepsItsContent) {
    TestSession t;
    t.setRoster({student("old", kBoy, "70")});
    buildRankedRoster(t.session);
    t.setRoster({student("b", kBoy, "60"), student("g", kGirl, "65")});
    // A folder where the replacement file would go: every write-back of the table fails.
    std::filesystem::create_directories(t.dir / "banji.edb.tmp" / "x");
    buildRankedRoster(t.session);
    EXPECT_EQ(ids(TestSession::records(t.session.paths.ranked())), (Strings{"old"}));
    EXPECT_EQ(ids(TestSession::rowsOf(t.working)), (Strings{"old"}))
        << "the grid shows what the table holds";

    // A damaged ranked table opens nowhere: nothing is written and the grid ends empty.
    std::filesystem::remove_all(t.dir / "banji.edb.tmp");
    qv::platform::writeWholeFile(t.session.paths.ranked(), std::vector<uint8_t>{1, 2, 3});
    buildRankedRoster(t.session);
    EXPECT_EQ(t.working.rowCount(), 0);
}

TEST(RankedRoster, TheImportWindowsOpenRosterIsUsedAsTheCurrentTable) {
    TestSession t;
    t.setRoster({student("1", kBoy, "70"), student("2", kGirl, "80")});
    ASSERT_TRUE(t.session.store.open(t.session.paths.roster()));  // left open, as the window does
    buildRankedRoster(t.session);
    EXPECT_EQ(ids(TestSession::rowsOf(t.working)), (Strings{"1", "2"}));
    EXPECT_EQ(t.session.store.current(), nullptr);
    EXPECT_TRUE(t.session.store.open(t.session.paths.roster())) << "the build closed it";
}

}  // namespace
