// From the roster table to a class on screen, through the ports, as a user would go: the
// ranked roster, a division with a pinned student, the statistics and one class.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/ranked_roster.h"
#include "support/test_session.h"

using namespace qv;
using qv::testing::kFemale;
using qv::testing::kMale;
using qv::testing::TestSession;
using Strings = std::vector<std::string>;

namespace {

Strings column(const std::vector<TestSession::Row>& rows, std::size_t c) {
    Strings out;
    for (const auto& r : rows) out.push_back(r[c]);
    return out;
}

TEST(EndToEnd, RosterToRankedToDivisionToClassView) {
    TestSession ts;
    // 学号 姓名 性别 指标分数一 指标分数二 指标分数三 总分
    auto student = [](const char* id, const std::string& sex, const char* score3) {
        return TestSession::Row{id, "n", sex, "60", "70", score3, "200"};
    };
    ts.setRoster({student("A", kMale, "90"), student("B", kFemale, "88"), student("C", kMale, "95"),
                  student("D", kMale, "90"), student("E", kFemale, "88.5"),
                  student("F", kMale, "70"), student("G", kFemale, "60")});
    buildRankedRoster(ts.session);
    EXPECT_EQ(column(TestSession::rowsOf(ts.working), 0),
              (Strings{"C", "D", "A", "F", "E", "B", "G"}));

    // Three classes; A is pinned to class 2 and uses up its own turn only.
    ts.writePins("[zd]\r\na=A\r\na1=2\r\n");
    ts.divide("3");
    EXPECT_EQ(ts.status.text(), qv::testing::kDivided);
    const auto division = TestSession::rowsOf(ts.divisionGrid);
    EXPECT_EQ(column(division, 0), (Strings{"C", "D", "A", "F", "E", "B", "G"}));
    EXPECT_EQ(column(division, 7), (Strings{"1", "2", "2", "1", "2", "3", "1"}));
    EXPECT_EQ(column(division, 5), (Strings{"95", "90", "90", "70", "88", "88", "60"}));

    // 1班 / 2班 / 3班 lines, built from their pieces.
    auto line = [](int c, const std::string& a3, int boys, int girls) {
        return std::to_string(c) +
               "\xB0\xE0    "
               "\xD6\xB8\xB1\xEA\xB7\xD6\xCA\xFD\xD2\xBB\xC6\xBD\xBE\xF9\xB3\xC9\xBC\xA8\xCE\xAA"
               "60\xB7\xD6    "
               "\xD6\xB8\xB1\xEA\xB7\xD6\xCA\xFD\xB6\xFE\xC6\xBD\xBE\xF9\xB3\xC9\xBC\xA8\xCE\xAA"
               "70\xB7\xD6    "
               "\xD6\xB8\xB1\xEA\xB7\xD6\xCA\xFD\xC8\xFD\xC6\xBD\xBE\xF9\xB3\xC9\xBC\xA8\xCE\xAA" +
               a3 +
               "\xB7\xD6     \xD7\xDC\xC6\xBD\xBE\xF9\xB3\xC9\xBC\xA8\xCE\xAA"
               "200\xB7\xD6    "
               "\xC4\xD0\xC9\xFA\xC8\xCB\xCA\xFD" +
               std::to_string(boys) + "  \xC5\xAE\xC9\xFA\xC8\xCB\xCA\xFD" + std::to_string(girls) +
               "       \xB9\xB2" + std::to_string(boys + girls) + "\xC8\xCB\r\n";
    };
    EXPECT_EQ(ts.statistics.text(),
              line(1, "75", 2, 1) + line(2, "89.33", 2, 1) + line(3, "88", 0, 1));

    // Class 2, highest third score first; the equal 90s in reverse table order.
    ts.view("2");
    EXPECT_EQ(column(TestSession::rowsOf(ts.classGrid), 0), (Strings{"A", "D", "E"}));
    EXPECT_EQ(ts.viewClassLabel.text(),
              "\xB2\xE9\xBF\xB4(2)\xB0\xE0\xD0\xC5\xCF\xA2");  // 查看(2)班信息
    EXPECT_TRUE(ts.dialogs.messages().empty());
}

}  // namespace
