#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "grid/column_sort.h"
#include "support/failing_writes.h"
#include "support/test_session.h"
#include "text/codec.h"
#include "text/rules.h"
#include "text/texts.h"

using namespace qv;
using qv::testing::kFemale;
using qv::testing::kMale;
using qv::testing::TestSession;
using Row = TestSession::Row;

namespace {

// Eight students, four of each sex, divided into three classes.
class Adjust : public TestSession, public ::testing::Test {
  protected:
    void SetUp() override {
        const char* scores[] = {"90", "85", "80", "75", "95", "70", "65", "60"};
        for (int i = 0; i < 8; ++i)
            addStudent({std::to_string(1001 + i), "S" + std::to_string(i), i < 4 ? kMale : kFemale,
                        scores[i], scores[i], scores[i], std::to_string(3 * std::stoi(scores[i]))});
        divide("3");
        ASSERT_EQ(tableClasses(), (std::vector<int32_t>{1, 2, 3, 1, 2, 3, 1, 2}));
        dialogs.shown.clear();
    }

    // The grid (in table order, unless it was sorted) and the statistics lines as a fresh
    // listing of the division table would show them, computed here from the table's records.
    void expectShowsTable(bool gridInTableOrder = true) {
        const auto rows = tableRows();
        if (gridInTableOrder) {
            EXPECT_EQ(rowsOf(divisionGrid), rows);
        }
        EXPECT_EQ(statistics.text(), qv::testing::expectedStatistics(rows, session.classCount));
    }
};

TEST_F(Adjust, MoveWritesTheTableChangesTheRowsInPlaceAndTheStatistics) {
    dialogs.inputs.push_back("3");
    commands::moveStudents(session, divisionGrid, {0, 4});  // a boy of class 1, a girl of class 2
    EXPECT_EQ(dialogs.shown.at(0).kind, "input");
    EXPECT_EQ(tableClasses(), (std::vector<int32_t>{3, 2, 3, 1, 3, 3, 1, 2}));
    expectShowsTable();
    EXPECT_TRUE(session.history.canUndo());
}

TEST_F(Adjust, SwapInASortedGridAndInTheClassGrid) {
    // A header click reorders the division grid; the swap still finds its students.
    commands::headerClicked(session, divisionGrid, 5);
    const auto sorted = rowsOf(divisionGrid);
    std::vector<int32_t> rows;
    for (int32_t r = 0; r < divisionGrid.rowCount(); ++r)
        if (divisionGrid.cellText(r, 0) == "1001" || divisionGrid.cellText(r, 0) == "1002")
            rows.push_back(r);
    ASSERT_TRUE(commands::swapStudents(session, divisionGrid, rows));
    EXPECT_EQ(tableClasses(), (std::vector<int32_t>{2, 1, 3, 1, 2, 3, 1, 2}));
    for (int32_t r : rows)
        EXPECT_EQ(divisionGrid.cellText(r, 7), divisionGrid.cellText(r, 0) == "1001" ? "2" : "1");
    for (int32_t r = 0; r < divisionGrid.rowCount(); ++r)
        EXPECT_EQ(divisionGrid.cellText(r, 0), sorted[r][0]);

    // The class grid lists class 1; a student moved out of it leaves it.
    view("1");
    ASSERT_EQ(classGrid.rowCount(), 3);
    const std::string leaving = classGrid.cellText(0, 0);
    ASSERT_TRUE(commands::moveStudents(session, classGrid, {0}, 2));
    ASSERT_EQ(classGrid.rowCount(), 2);
    for (int32_t r = 0; r < 2; ++r) EXPECT_NE(classGrid.cellText(r, 0), leaving);
    EXPECT_TRUE(classGridIsFresh());
    expectShowsTable(false);
}

// After every change of classes the class grid lists exactly the members of the class shown,
// highest 指标分数三 first, whichever grid the change was made on.
TEST_F(Adjust, TheClassGridFollowsEveryChange) {
    view("1");  // 1001, 1004, 1007
    const auto members = [&] {
        std::vector<std::string> ids;
        for (int32_t r = 0; r < classGrid.rowCount(); ++r) {
            EXPECT_EQ(classGrid.cellText(r, 7), "1");
            ids.push_back(classGrid.cellText(r, 0));
        }
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    using Ids = std::vector<std::string>;
    struct Case {
        const char* what;
        std::function<bool()> act;
        Ids after;
    };
    const std::vector<Case> cases = {
        {"1002 moved in",
         [&] { return commands::moveStudents(session, divisionGrid, {1}, 1); },
         {"1001", "1002", "1004", "1007"}},
        {"1001 moved out from the class grid",
         [&] {
             for (int32_t r = 0; r < classGrid.rowCount(); ++r)
                 if (classGrid.cellText(r, 0) == "1001")
                     return commands::moveStudents(session, classGrid, {r}, 3);
             return false;
         },
         {"1002", "1004", "1007"}},
        {"1004 swapped with 1003",
         [&] {
             return commands::swapStudents(session, divisionGrid, {2, 3});
         },
         {"1002", "1003", "1007"}},
        {"undo", [&] { return commands::undoAdjustment(session); }, {"1002", "1004", "1007"}},
        {"undo again",
         [&] { return commands::undoAdjustment(session); },
         {"1001", "1002", "1004", "1007"}},
        {"redo", [&] { return commands::redoAdjustment(session); }, {"1002", "1004", "1007"}},
        {"redo again", [&] { return commands::redoAdjustment(session); }, {"1002", "1003", "1007"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.act());
        EXPECT_EQ(members(), c.after);
        EXPECT_TRUE(classGridIsFresh());
    }
}

TEST_F(Adjust, UndoAndRedoReturnToTheExactEarlierStates) {
    const auto dealt = tableRows();
    const auto dealtGrid = rowsOf(divisionGrid);
    const auto dealtStatistics = statistics.text();
    ASSERT_TRUE(commands::moveStudents(session, divisionGrid, {0, 1}, 3));
    const auto moved = tableRows();
    const auto movedStatistics = statistics.text();
    ASSERT_TRUE(commands::swapStudents(session, divisionGrid, {2, 3}));
    const auto swapped = tableRows();

    ASSERT_TRUE(commands::undoAdjustment(session));
    EXPECT_EQ(tableRows(), moved);
    EXPECT_EQ(statistics.text(), movedStatistics);
    ASSERT_TRUE(commands::undoAdjustment(session));
    EXPECT_EQ(tableRows(), dealt);
    EXPECT_EQ(rowsOf(divisionGrid), dealtGrid);
    EXPECT_EQ(statistics.text(), dealtStatistics);
    EXPECT_FALSE(commands::undoAdjustment(session));
    ASSERT_TRUE(commands::redoAdjustment(session));
    ASSERT_TRUE(commands::redoAdjustment(session));
    EXPECT_EQ(tableRows(), swapped);
    EXPECT_FALSE(commands::redoAdjustment(session));
}

// Dividing again over hand work asks first; Cancel keeps everything, OK divides, and undo
// brings the adjusted division back with its class count. The status line says each step.
TEST_F(Adjust, ANewDivisionOverHandWorkAsksFirstAndCanBeTakenBack) {
    const auto dealt = tableRows();
    ASSERT_TRUE(commands::moveStudents(session, divisionGrid, {0, 1}, 3));
    EXPECT_EQ(status.text(), text::utf8ToGbk("已把2名学生调到第3班"));
    const auto adjusted = tableRows();
    const auto adjustedStatistics = statistics.text();
    const std::string question = text::utf8ToGbk(
        "当前分班结果中有2名学生经过调整或均衡优化，重新分班将放弃这些调整。确定重新分班吗？");

    dialogs.shown.clear();
    dialogs.okCancelAnswers.push_back(Answer::Cancel);
    commands::divide(session);
    ASSERT_EQ(dialogs.shown.size(), 1u) << "no class count is asked after Cancel";
    EXPECT_EQ(dialogs.shown[0].kind, "okCancel");
    EXPECT_EQ(dialogs.shown[0].text, question);
    EXPECT_EQ(tableRows(), adjusted);
    EXPECT_EQ(session.classCount, 3);

    dialogs.shown.clear();
    divide("4");
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[0].text, question);
    EXPECT_EQ(dialogs.shown[1].kind, "input");
    EXPECT_EQ(tableClasses(), (std::vector<int32_t>{1, 2, 3, 4, 1, 2, 3, 4}));
    EXPECT_EQ(session.classCount, 4);
    expectShowsTable();

    ASSERT_TRUE(commands::undoAdjustment(session));
    EXPECT_EQ(status.text(), text::utf8ToGbk("已撤销：重新分班"));
    EXPECT_EQ(tableRows(), adjusted);
    EXPECT_EQ(session.classCount, 3);
    EXPECT_EQ(statistics.text(), adjustedStatistics);
    expectShowsTable();
    ASSERT_TRUE(commands::undoAdjustment(session));
    EXPECT_EQ(status.text(), text::utf8ToGbk("已撤销：把2名学生调到第3班"));
    EXPECT_EQ(tableRows(), dealt);
    ASSERT_TRUE(commands::redoAdjustment(session));
    ASSERT_TRUE(commands::redoAdjustment(session));
    EXPECT_EQ(status.text(), text::utf8ToGbk("已重做：重新分班"));
    EXPECT_EQ(session.classCount, 4);
    expectShowsTable();

    // Nothing adjusted since that division: dividing again asks nothing, and a division
    // over no hand work starts a new history.
    dialogs.shown.clear();
    ASSERT_TRUE(commands::undoAdjustment(session));  // back to the adjusted division
    ASSERT_TRUE(commands::undoAdjustment(session));  // and to the dealt one: nothing adjusted
    divide("3");
    ASSERT_EQ(dialogs.messages().size(), 0u);
    EXPECT_EQ(tableRows(), dealt);
    EXPECT_FALSE(session.history.canRedo());
}

TEST_F(Adjust, RefusalsChangeNothing) {
    const auto before = tableRows();
    const auto statisticsBefore = statistics.text();
    struct Case {
        const char* what;
        std::function<bool()> act;
        std::string_view message;
    };
    const std::vector<Case> cases = {
        {"class 0", [&] { return commands::moveStudents(session, divisionGrid, {0}, 0); },
         texts::view::outOfRange},
        {"class 4 of 3", [&] { return commands::moveStudents(session, divisionGrid, {0}, 4); },
         texts::view::outOfRange},
        {"nobody selected", [&] { return commands::moveStudents(session, divisionGrid, {}, 2); },
         texts::adjust::selectStudents},
        {"swap of one", [&] { return commands::swapStudents(session, divisionGrid, {0}); },
         texts::adjust::selectTwo},
        {"swap in one class",
         [&] {
             return commands::swapStudents(session, divisionGrid, {0, 3});
         },
         texts::adjust::selectTwo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.shown.clear();
        EXPECT_FALSE(c.act());
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].text, c.message);
    }
    // Cancel in the input box.
    dialogs.shown.clear();
    commands::moveStudents(session, divisionGrid, {0});
    EXPECT_EQ(tableRows(), before);
    EXPECT_EQ(statistics.text(), statisticsBefore);
    EXPECT_FALSE(session.history.canUndo());
}

TEST_F(Adjust, AFailedWriteLeavesEverythingAsItWasAndSaysSo) {
    const auto before = tableRows();
    const auto grid = rowsOf(divisionGrid);
    const auto statisticsBefore = statistics.text();
    // A folder stands where the temporary file of the replace would go.
    const std::filesystem::path temp = platform::temporaryPathFor(session.paths.division());
    std::filesystem::create_directories(temp / "inside");
    const bool moved = commands::moveStudents(session, divisionGrid, {0}, 2);
    EXPECT_FALSE(moved);
    EXPECT_EQ(tableRows(), before);
    EXPECT_EQ(rowsOf(divisionGrid), grid);
    EXPECT_EQ(statistics.text(), statisticsBefore);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    // What failed, then why, as the division says it (a folder in the way reads as a write
    // error here, as no permission on Windows).
    const std::string head = std::string(texts::division::cannotSave) + "\r\n";
    const std::string said = dialogs.shown[0].text;
    EXPECT_TRUE(said == head + std::string(texts::tableFiles::writeFailed) ||
                said == head + std::string(texts::tableFiles::noPermission))
        << said;
    std::filesystem::remove_all(temp);

    // A full disk is named as such, for a move and for a swap alike.
    qv::testing::FailingWrites full(platform::WriteError::DiskFull);
    dialogs.shown.clear();
    EXPECT_FALSE(commands::moveStudents(session, divisionGrid, {0}, 2));
    EXPECT_FALSE(commands::swapStudents(session, divisionGrid, {0, 1}));
    ASSERT_EQ(dialogs.shown.size(), 2u);
    for (const auto& shown : dialogs.shown)
        EXPECT_EQ(shown.text, std::string(texts::division::cannotSave) + "\r\n" +
                                  std::string(texts::tableFiles::diskFull));
    EXPECT_EQ(tableRows(), before);
}

TEST_F(Adjust, NothingToAdjustBeforeADivision) {
    TestSession fresh;
    EXPECT_FALSE(commands::moveStudents(fresh.session, fresh.divisionGrid, {0}, 1));
    ASSERT_EQ(fresh.dialogs.shown.size(), 1u);
    EXPECT_EQ(fresh.dialogs.shown[0].text, texts::adjust::divideFirst);
}

}  // namespace
