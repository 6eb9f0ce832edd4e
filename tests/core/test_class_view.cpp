/*
 * Checks how one class of a division is picked by number and listed in the class grid. Each test
 * builds a fresh session, usually fills it with students and divides them, then asks for a class
 * through the prompt or straight from the number box. It then compares the grid, the box, the
 * label and the dialogs shown. A division has to come before a view, since it sets the range of
 * numbers accepted.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/test_session.h"

using namespace qv;
using qv::testing::kFemale;
using qv::testing::kInfo;
using qv::testing::kMale;
using qv::testing::TestSession;
using Row = TestSession::Row;

namespace {

// 请输入要查看的班级（整数）
const std::string kAskClass =
    "\xC7\xEB\xCA\xE4\xC8\xEB\xD2\xAA\xB2\xE9\xBF\xB4\xB5\xC4\xB0\xE0\xBC\xB6\xA3\xA8\xD5\xFB"
    "\xCA\xFD\xA3\xA9";
// 您输入的班级数字超出了分班范围！
const std::string kOutOfRange =
    "\xC4\xFA\xCA\xE4\xC8\xEB\xB5\xC4\xB0\xE0\xBC\xB6\xCA\xFD\xD7\xD6\xB3\xAC\xB3\xF6\xC1\xCB"
    "\xB7\xD6\xB0\xE0\xB7\xB6\xCE\xA7\xA3\xA1";

// Takes the box's text as it stands, so an emptied box gives a label with nothing between the
// brackets.
std::string label(const std::string& box) {  // 查看(box)班信息
    return "\xB2\xE9\xBF\xB4(" + box + ")\xB0\xE0\xD0\xC5\xCF\xA2";
}

// Keeps the grid's row order, so comparing the result checks the sorting as well as who is listed.
std::vector<std::string> numbersOf(const Grid& grid) {
    std::vector<std::string> out;
    for (int32_t r = 0; r < grid.rowCount(); ++r) out.push_back(grid.cellText(r, 0));
    return out;
}

// Five students in a rotation of two: class 1 holds rows 0, 2, 4, class 2 rows 1, 3.
void fiveStudents(TestSession& s) {
    // The sixth cell is the third score, which orders a listing: class 1 comes out as 1003 (88),
    // 1005 (79), 1001 (70) and class 2 as 1002 (65), 1004 (62).
    s.addStudent({"1001", "a", kMale, "90", "80", "70", "240"});
    s.addStudent({"1002", "b", kMale, "85", "75", "65", "225"});
    s.addStudent({"1003", "c", kFemale, "81", "91", "88", "260"});
    s.addStudent({"1004", "d", kFemale, "60", "61", "62", "183"});
    s.addStudent({"1005", "e", kFemale, "50", "51", "79", "180"});
}

TEST(ClassView, BeforeAnyDivisionEveryNumberIsRefused) {
    for (const std::optional<std::string>& typed :
         std::vector<std::optional<std::string>>{"1", "2", "0", "-1", "", std::nullopt}) {
        SCOPED_TRACE(typed.value_or("<Cancel>"));
        TestSession s;
        s.classGrid.insertRow(0);  // left from an earlier view
        s.view(typed);
        const auto messages = s.dialogs.messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, kOutOfRange);
        EXPECT_EQ(messages[0].caption, kInfo);
        EXPECT_EQ(s.viewClassBox.text(), "");
        EXPECT_EQ(s.viewClassLabel.text(), label(""));
        EXPECT_EQ(s.classGrid.rowCount(), 0);
        // The prompt is the first dialog shown and the refusal comes after it. The prompt uses one
        // text for both its body and its caption, and offers 2 even when no class exists.
        EXPECT_EQ(s.dialogs.shown[0].text, kAskClass);
        EXPECT_EQ(s.dialogs.shown[0].caption, kAskClass);
        EXPECT_EQ(s.dialogs.lastInitial, "2");
    }
}

TEST(ClassView, AfterADivisionIntoOneTheTwoClassesFormedAreAccepted) {
    struct Case {
        std::string typed;
        bool accepted;
        std::vector<std::string> listed;
    };
    const Case cases[] = {
        {"1", true, {"1003", "1005", "1001"}},
        {"2", true, {"1002", "1004"}},
        {"3", false, {}},
        {"0", false, {}},
        {"-2", false, {}},
    };
    TestSession s;
    fiveStudents(s);
    // Asking for one class still forms two, so 2 is accepted and 3 is the first number refused.
    s.divide("1");
    ASSERT_EQ(s.session.classCount, 2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The session is shared by all the cases, so earlier dialogs are dropped to let messages()
        // count this view's alone.
        s.dialogs.shown.clear();
        s.classGrid.insertRow(0);  // something to replace or clear
        s.view(c.typed);
        EXPECT_EQ(s.dialogs.messages().size(), c.accepted ? 0u : 1u);
        EXPECT_EQ(s.viewClassBox.text(), c.accepted ? c.typed : "");
        EXPECT_EQ(s.viewClassLabel.text(), label(c.accepted ? c.typed : ""));
        EXPECT_EQ(numbersOf(s.classGrid), c.listed);
    }
}

TEST(ClassView, CancelShowsClassZeroUntilTheMessageIsClosed) {
    TestSession s;
    fiveStudents(s);
    s.divide("2");
    s.view("1");
    ASSERT_GT(s.classGrid.rowCount(), 0);

    // Every label text together with the number of dialogs shown when it was set.
    std::vector<std::pair<std::string, std::size_t>> labels;
    // The handler refreshes the label itself before recording it; otherwise the pair would hold
    // the text from the previous change.
    s.viewClassBox.onChanged = [&] {
        updateClassViewLabel(s.viewClassBox, s.viewClassLabel);
        labels.emplace_back(s.viewClassLabel.text(), s.dialogs.shown.size());
    };
    const std::size_t before = s.dialogs.shown.size();
    s.view(std::nullopt);

    using Seen = std::vector<std::pair<std::string, std::size_t>>;
    // The prompt is dialog before + 1, so "0" is set after it and ahead of the message. The box is
    // emptied only once the message, before + 2, has been shown.
    EXPECT_EQ(labels, (Seen{{label("0"), before + 1}, {label(""), before + 2}}));
    EXPECT_EQ(s.dialogs.shown.back().kind, "message");
    EXPECT_EQ(s.classGrid.rowCount(), 0);
}

TEST(ClassView, ListsEveryFieldOfTheClassHighestThirdScoreFirst) {
    TestSession s;
    fiveStudents(s);
    s.divide("2");
    s.view("1");
    // The eighth cell is the class number, which the division adds to the seven given to
    // addStudent.
    const std::vector<Row> expected = {
        {"1003", "c", kFemale, "81", "91", "88", "260", "1"},
        {"1005", "e", kFemale, "50", "51", "79", "180", "1"},
        {"1001", "a", kMale, "90", "80", "70", "240", "1"},
    };
    EXPECT_EQ(TestSession::rowsOf(s.classGrid), expected);
}

TEST(ClassView, EqualThirdScoresComeOutInReverseTableOrder) {
    TestSession s;
    for (const char* n : {"1", "2", "3", "4"})
        s.addStudent({n, "x", kMale, "0", "0", std::string(n) == "3" ? "90" : "80", "0"});
    // Pins put all four in class 1, where a rotation of two would split them. Student 3 leads with
    // 90, and the three tied at 80 follow from the last row up: 4, 2, 1.
    s.writePins("[zd]\na=1\na1=1\nb=2\nb1=1\nc=3\nc1=1\nd=4\nd1=1\n");
    s.divide("2");
    s.view("1");
    EXPECT_EQ(numbersOf(s.classGrid), (std::vector<std::string>{"3", "4", "2", "1"}));
}

TEST(ClassView, AOneStudentClassAndAnEmptyClass) {
    TestSession s;
    s.addStudent({"1001", "a", kMale, "90", "80", "70", "240"});
    // One student dealt over three classes leaves classes 2 and 3 empty but still in range.
    s.divide("3");
    s.view("1");
    EXPECT_EQ(TestSession::rowsOf(s.classGrid),
              (std::vector<Row>{{"1001", "a", kMale, "90", "80", "70", "240", "1"}}));
    s.view("3");
    EXPECT_EQ(s.classGrid.rowCount(), 0);
    EXPECT_TRUE(s.dialogs.messages().empty()) << "an empty class in range is no error";
    EXPECT_EQ(s.viewClassLabel.text(), label("3"));
}

TEST(ClassView, ReadsTheTableNotTheDivisionGrid) {
    TestSession s;
    fiveStudents(s);
    s.divide("2");
    s.divisionGrid.deleteAllRows();  // as an import leaves it
    s.view("2");
    EXPECT_EQ(numbersOf(s.classGrid), (std::vector<std::string>{"1002", "1004"}));
}

TEST(ClassView, TheViewCommandListsTheClassInTheBox) {
    TestSession s;
    fiveStudents(s);
    s.divide("2");
    // 查看 lists whatever number stands in 编辑框2, read as a number: full-width 2, 2.00000001.
    for (const std::string box : {"\xA3\xB2", "2.00000001", " 2"}) {
        // These runs skip the prompt, so the box's text reaches the command as typed. A difference
        // of 0.00000001 still counts as class 2.
        SCOPED_TRACE(box);
        s.viewClassBox.setText(box);
        commands::view(s.session);
        EXPECT_EQ(numbersOf(s.classGrid), (std::vector<std::string>{"1002", "1004"}));
    }
    // Half a class away from 2 and 3 matches no student, so the list is empty; the table must be
    // closed after such a view too.
    s.viewClassBox.setText("2.5");
    commands::view(s.session);
    EXPECT_EQ(s.classGrid.rowCount(), 0);
    EXPECT_EQ(s.session.store.current(), nullptr) << "the table was closed";
}

}  // namespace
