/*
 * Divides small rosters through a scripted window and checks what a division leaves behind: the
 * stored table, the grid, the statistics box, the status line and the messages. A test builds a
 * fresh TestSession, adds students in row order, may write a pins file, then calls divide with the
 * text typed into the input box. The later checks read both the stored table and the controls, so
 * a result that is shown but not saved, or saved but not shown, fails. Window texts are GBK bytes,
 * hence the escaped literals and the conversions around messages. The last tests open a second
 * session on the same data paths and compare it with the first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "session/ranked_roster.h"
#include "support/test_session.h"
#include "text/codec.h"

namespace fs = std::filesystem;
using namespace qv;
using qv::testing::kDivided;
using qv::testing::kFemale;
using qv::testing::kInfo;
using qv::testing::kMale;
using qv::testing::kWelcome;
using qv::testing::TestSession;
using Row = TestSession::Row;

namespace {

// 请输入要分的班级数量（整数）
const std::string kAskClasses =
    "\xC7\xEB\xCA\xE4\xC8\xEB\xD2\xAA\xB7\xD6\xB5\xC4\xB0\xE0\xBC\xB6\xCA\xFD\xC1\xBF\xA3\xA8"
    "\xD5\xFB\xCA\xFD\xA3\xA9";
// 分班结果无法保存，请检查程序所在文件夹是否可以写入。
const std::string kCannotSave =
    "\xB7\xD6\xB0\xE0\xBD\xE1\xB9\xFB\xCE\xDE\xB7\xA8\xB1\xA3\xB4\xE6\xA3\xAC\xC7\xEB\xBC\xEC"
    "\xB2\xE9\xB3\xCC\xD0\xF2\xCB\xF9\xD4\xDA\xCE\xC4\xBC\xFE\xBC\xD0\xCA\xC7\xB7\xF1\xBF\xC9"
    "\xD2\xD4\xD0\xB4\xC8\xEB\xA1\xA3";

// 1班    指标分数一平均成绩为85.33分    指标分数二平均成绩为82分    指标分数三平均成绩为65分
//      总平均成绩为232.33分    男生人数2  女生人数1       共3人
const std::string kExampleLine =
    "1\xB0\xE0    \xD6\xB8\xB1\xEA\xB7\xD6\xCA\xFD\xD2\xBB\xC6\xBD\xBE\xF9\xB3\xC9\xBC\xA8\xCE\xAA"
    "85.33\xB7\xD6    "
    "\xD6\xB8\xB1\xEA\xB7\xD6\xCA\xFD\xB6\xFE\xC6\xBD\xBE\xF9\xB3\xC9\xBC\xA8\xCE\xAA"
    "82\xB7\xD6    \xD6\xB8\xB1\xEA\xB7\xD6\xCA\xFD\xC8\xFD\xC6\xBD\xBE\xF9\xB3\xC9\xBC\xA8\xCE\xAA"
    "65\xB7\xD6     \xD7\xDC\xC6\xBD\xBE\xF9\xB3\xC9\xBC\xA8\xCE\xAA"
    "232.33\xB7\xD6    \xC4\xD0\xC9\xFA\xC8\xCB\xCA\xFD"
    "2  \xC5\xAE\xC9\xFA\xC8\xCB\xCA\xFD"
    "1       \xB9\xB2"
    "3\xC8\xCB\r\n";

// The line of a class without students, for class c.
std::string zeroLine(int c) {
    // The literals are split before each figure because a hex escape takes in every hex digit that
    // follows it: \xAA directly followed by 0 would be read as one oversized escape. Keep the
    // breaks when changing the text.
    return std::to_string(c) +
           "\xB0\xE0    "
           "\xD6\xB8\xB1\xEA\xB7\xD6\xCA\xFD\xD2\xBB\xC6\xBD\xBE\xF9\xB3\xC9\xBC\xA8\xCE\xAA"
           "0\xB7\xD6    "
           "\xD6\xB8\xB1\xEA\xB7\xD6\xCA\xFD\xB6\xFE\xC6\xBD\xBE\xF9\xB3\xC9\xBC\xA8\xCE\xAA"
           "0\xB7\xD6    "
           "\xD6\xB8\xB1\xEA\xB7\xD6\xCA\xFD\xC8\xFD\xC6\xBD\xBE\xF9\xB3\xC9\xBC\xA8\xCE\xAA"
           "0\xB7\xD6     \xD7\xDC\xC6\xBD\xBE\xF9\xB3\xC9\xBC\xA8\xCE\xAA"
           "0\xB7\xD6    \xC4\xD0\xC9\xFA\xC8\xCB\xCA\xFD"
           "0  \xC5\xAE\xC9\xFA\xC8\xCB\xCA\xFD"
           "0       \xB9\xB2"
           "0\xC8\xCB\r\n";
}

// A pins file putting each 学号 into class 1, by letters a, b, c, ...
std::string pinAllToClass1(const std::vector<std::string>& numbers) {
    // For {"1", "2"} this gives [zd], a=1, a1=1, b=2, b1=1, one entry to a line. Letters run on
    // from a without a check, and a to v are the ones a division reads, so a list may hold at most
    // 22 numbers.
    std::string ini = "[zd]\n";
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const char letter = static_cast<char>('a' + i);
        ini += std::string(1, letter) + "=" + numbers[i] + "\n" + letter + "1=1\n";
    }
    return ini;
}

// Counts how the division grid tells its view about changes.
struct CountingObserver : GridObserver {
    // Row and cell arguments are ignored; the counts alone tell a batch fill from a fill that
    // reports its changes one by one.
    int resets = 0, inserts = 0, cellChanges = 0, rowChanges = 0;
    void gridReset() override { ++resets; }
    void rowInserted(int32_t) override { ++inserts; }
    void cellChanged(int32_t, int32_t) override { ++cellChanges; }
    void rowsChanged(int32_t, int32_t) override { ++rowChanges; }
};

// ---------------------------------------------------------------------------------------
// Rotation, table contents and the controls the command sets

struct RotationCase {
    const char* what;
    // With nullopt no file is written, which is a different case from an empty file.
    std::optional<std::string> pins;
    std::vector<int32_t> expected;
};

// A row's class comes from its position, row % count + 1, so seven rows in three classes give 1 2
// 3 1 2 3 1. A pin replaces the class of its own row and shifts nobody: with row 1 pinned to 3,
// row 2 still gets 3 and class 2 has lost that turn.
TEST(Division, DealsClassesDownTheRankedRowsAndPinsTakeTheirRowsTurn) {
    const RotationCase cases[] = {
        {"no pins file", std::nullopt, {1, 2, 3, 1, 2, 3, 1}},
        {"row 1 pinned to 3", "[zd]\na=1002\na1=3\n", {1, 3, 3, 1, 2, 3, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestSession s;
        for (const char* n : {"1001", "1002", "1003", "1004"}) s.addStudent(n, kMale);
        for (const char* n : {"2001", "2002", "2003"}) s.addStudent(n, kFemale);
        if (c.pins) s.writePins(*c.pins);
        CountingObserver observer;
        s.divisionGrid.setObserver(&observer);
        std::vector<std::string> statusSeen;
        s.status.onChanged = [&] { statusSeen.push_back(s.status.text()); };
        // Starts the box with some text, so that an empty first entry in statisticsSeen shows the
        // division cleared it before adding class lines.
        s.statistics.setText("old");
        std::vector<std::string> statisticsSeen;  // the box's text at each change, in order
        s.statistics.onChanged = [&] { statisticsSeen.push_back(s.statistics.text()); };

        s.divide("3");

        EXPECT_EQ(s.tableClasses(), c.expected);
        // The grid is compared with the stored table and not with a second list of expected rows,
        // so the two cannot drift apart unnoticed.
        EXPECT_EQ(TestSession::rowsOf(s.divisionGrid), s.tableRows());
        EXPECT_EQ(s.session.classCount, 3);
        EXPECT_EQ(s.session.requestedClassCount, 3);
        EXPECT_EQ(s.classCountBox.text(), "3");
        EXPECT_EQ(statusSeen, (std::vector<std::string>{qv::testing::kDividing, kDivided}));
        ASSERT_EQ(statisticsSeen.size(), 4u) << "emptied, then one append per class";
        EXPECT_EQ(statisticsSeen[0], "");
        ASSERT_EQ(s.dialogs.shown.size(), 1u) << "no message on success";
        EXPECT_EQ(s.dialogs.shown[0].kind, "input");
        EXPECT_EQ(s.dialogs.shown[0].text, kAskClasses);
        EXPECT_EQ(s.dialogs.shown[0].caption, kAskClasses);
        EXPECT_EQ(s.dialogs.lastInitial, "2");
        EXPECT_EQ(s.dialogs.waitCursors, 1);
        EXPECT_EQ(s.dialogs.eventRuns, 1);
        // The fill is one batch: the view hears resets, never a row or a cell at a time.
        EXPECT_EQ(observer.inserts, 0);
        // Neither of these may rise even once. A fill that set cells singly would leave the same
        // rows on screen, and these counters are what would tell the difference.
        EXPECT_EQ(observer.cellChanges, 0);
        EXPECT_EQ(observer.rowChanges, 0);
        EXPECT_GE(observer.resets, 1);
        // The observer is declared after the session and so is destroyed before it; detaching it
        // here keeps the grid from holding a pointer to a dead object.
        s.divisionGrid.setObserver(nullptr);
    }
}

TEST(Division, WritesTheWorkingGridIntoTheTableAsTheTableStoresIt) {
    TestSession s;
    const std::string longNumber(25, '7');  // cut to the 20-byte field
    // Scores become whole numbers, cut toward zero: 85.9 gives 85 and -0.5 gives 0. Full-width
    // digits count as digits, leading spaces are skipped, and reading stops at the first character
    // that does not fit, so " 240abc" gives 240.
    s.addStudent({"1001", "\xD5\xC5\xC8\xFD", kMale, "85.9", "-0.5", "\xA3\xB9\xA3\xB0" /* ９０ */,
                  " 240abc"});
    // Empty text and text without a number are stored as 0, an exponent is honoured (3e2 gives
    // 300), and -7.9 becomes -7, not -8.
    s.addStudent({longNumber, "", kFemale, "", "x", "3e2", "-7.9"});
    s.divide("2");

    const std::vector<Row> expected = {
        {"1001", "\xD5\xC5\xC8\xFD", kMale, "85", "0", "90", "240", "1"},
        {std::string(20, '7'), "", kFemale, "0", "0", "300", "-7", "2"},
    };
    EXPECT_EQ(s.tableRows(), expected);
    // The grid shows the values as stored, 85 and not 85.9, so it cannot be filled from the
    // working grid's texts.
    EXPECT_EQ(TestSession::rowsOf(s.divisionGrid), expected);
}

TEST(Division, ReplacesThePreviousDivisionAndItsListing) {
    TestSession s;
    for (const char* n : {"1", "2", "3", "4", "5"}) s.addStudent(n);
    s.divide("5");
    // Emptying the working grid leaves the stored division alone; the next divide has to replace
    // five old rows with a single new one.
    s.working.deleteAllRows();
    s.addStudent("9");
    s.divide("3");
    EXPECT_EQ(s.tableClasses(), (std::vector<int32_t>{1}));
    EXPECT_EQ(TestSession::rowsOf(s.divisionGrid), s.tableRows());
    // The box was emptied first: three lines, none left from the five classes before.
    const std::string& box = s.statistics.text();
    EXPECT_EQ(box.rfind("1\xB0\xE0", 0), 0u);
    int lines = 0;
    // Counts line ends. The search goes on two bytes after each hit, past the whole pair, so a
    // line end is not counted twice.
    for (std::size_t at = box.find("\r\n"); at != std::string::npos; at = box.find("\r\n", at + 2))
        ++lines;
    EXPECT_EQ(lines, 3);
}

// ---------------------------------------------------------------------------------------
// The number of classes

struct InputCase {
    // The number asked for and the number used are kept apart: requested and box hold what was
    // typed, classes what the rotation ran with.
    const char* what;
    std::vector<std::optional<std::string>> answers;  // one per division; nullopt = Cancel
    int32_t requested;
    std::string box;
    int32_t classes;
};

// The typed number is remembered as it is, and anything below 2 still divides into two classes.
// Cancel does not stop the division: it reuses the remembered number, which is 0 at first. So
// Cancel after 1 keeps 1 in the box and gives two classes again.
TEST(Division, ClassCountFromTheInputBox) {
    const InputCase cases[] = {
        {"4", {"4"}, 4, "4", 4},
        {"0 gives two classes", {"0"}, 0, "0", 2},
        {"1 gives two classes", {"1"}, 1, "1", 2},
        {"negative", {"-3"}, -3, "-3", 2},
        {"empty text", {""}, 0, "0", 2},
        {"leading digits only", {"5-"}, 5, "5", 5},
        {"Cancel at the first division", {std::nullopt}, 0, "0", 2},
        {"Cancel later repeats the last number", {"4", std::nullopt}, 4, "4", 4},
        {"Cancel after 1", {"1", std::nullopt}, 1, "1", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestSession s;
        for (int i = 0; i < 6; ++i) s.addStudent(std::to_string(100 + i));
        for (const auto& answer : c.answers) s.divide(answer);

        EXPECT_EQ(s.session.requestedClassCount, c.requested);
        EXPECT_EQ(s.classCountBox.text(), c.box);
        EXPECT_EQ(s.session.classCount, c.classes);
        // The expected classes are worked out from the effective count: for 4 and six students
        // they are 1 2 3 4 1 2.
        std::vector<int32_t> rotation;
        for (int i = 0; i < 6; ++i) rotation.push_back(i % c.classes + 1);
        EXPECT_EQ(s.tableClasses(), rotation);
        // Together the two searches fix where the class lines end: for 4 classes, the label of
        // class 4 is in the box and that of class 5 is not.
        EXPECT_EQ(s.statistics.text().find(std::to_string(c.classes + 1) + "\xB0\xE0"),
                  std::string::npos);
        EXPECT_NE(s.statistics.text().find(std::to_string(c.classes) + "\xB0\xE0"),
                  std::string::npos);
    }
}

// ---------------------------------------------------------------------------------------
// Pinned classes

struct PinCase {
    // The position of a number in the list is its row, so the expected class of an unpinned
    // student is that row's turn.
    const char* what;
    std::optional<std::string> pins;  // nullopt: no file
    std::vector<std::string> numbers;
    std::string classes;  // typed into the input box
    std::vector<int32_t> expected;
};

// Letters are tried in alphabetical order, not in file order, so b beats c although c stands
// first. Student numbers are compared with case, and one pin applies to each row with that number.
// The class is taken as written, even outside 1 to N: 5 and -2 stay as they are, and text that is
// no number gives 0. Rows without a pin keep their turn.
TEST(Division, PinnedClasses) {
    // In the last case section and key names match without case, and spaces and quotes around
    // values are dropped. The first of two equal keys counts, and so does the first of two equal
    // sections: 1003 keeps its turn, 3, although A=1003 and the second [zd] would both put it into
    // class 1.
    const PinCase cases[] = {
        // Every key reads as empty: only an empty 学号 matches (letter a; a1 empty gives 0).
        {"no file", std::nullopt, {"", "1001", "1002", ""}, "2", {0, 2, 1, 0}},
        {"file without the section", "[other]\na=1001\na1=2\n", {"1001", "1002"}, "3", {1, 2}},
        {"earlier letter wins", "[zd]\nc=1001\nc1=3\nb=1001\nb1=2\n", {"1001", "x"}, "3", {2, 2}},
        {"same 学号 twice", "[zd]\na=1001\na1=3\n", {"1001", "x", "1001"}, "3", {3, 2, 3}},
        {"case differs", "[zd]\na=abc\na1=3\n", {"ABC", "abc"}, "3", {1, 3}},
        {"class beyond N", "[zd]\na=1001\na1=5\n", {"1001", "1002"}, "3", {5, 2}},
        {"not a number", "[zd]\na=1001\na1=x\n", {"1001", "1002"}, "3", {0, 2}},
        {"negative class", "[zd]\na=1001\na1=-2\n", {"1001", "1002"}, "3", {-2, 2}},
        {"full-width digits", "[zd]\na=1001\na1=\xA3\xB3\n", {"1001", "1002"}, "3", {3, 2}},
        {"letter v is read", "[zd]\nv=1001\nv1=3\n", {"1001", "1002"}, "3", {3, 2}},
        {"letter w is not", "[zd]\nw=1001\nw1=3\n", {"1001", "1002"}, "3", {1, 2}},
        {"GBK 学号",
         "[zd]\na=\xD5\xC5\xC8\xFD\na1=2\n",
         {"x", "y", "\xD5\xC5\xC8\xFD"},
         "3",
         {1, 2, 2}},
        {"Windows file rules",
         "; pins for the new year\r\n[ZD]\r\n  A = \"1002\" \r\n a1 = 2\r\nA=1003\r\na1=1\r\n"
         "[zd]\r\nb=1003\r\nb1=1\r\n",
         {"1001", "1002", "1003"},
         "3",
         {1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestSession s;
        for (const auto& n : c.numbers) s.addStudent(n);
        if (c.pins) s.writePins(*c.pins);
        s.divide(c.classes);
        EXPECT_EQ(s.tableClasses(), c.expected);
    }
}

// The pins file is read anew for each division, with nothing kept from the last one. In the second
// round 1001 is back on its turn, 1, while 1003 moves from its turn, 3, to its pin, 1.
TEST(Division, AChangedPinsFileCountsAtTheNextDivision) {
    TestSession s;
    for (const char* n : {"1001", "1002", "1003"}) s.addStudent(n);
    s.writePins("[zd]\na=1001\na1=3\n");
    s.divide("3");
    EXPECT_EQ(s.tableClasses(), (std::vector<int32_t>{3, 2, 3}));

    s.writePins("[zd]\na=1003\na1=1\n");
    s.divide("3");
    EXPECT_EQ(s.tableClasses(), (std::vector<int32_t>{1, 2, 1}));

    // With the file gone the rows fall back to the plain rotation, without any trace of the
    // earlier pins.
    fs::remove(s.session.paths.pins);
    s.divide("3");
    EXPECT_EQ(s.tableClasses(), (std::vector<int32_t>{1, 2, 3}));
}

TEST(Division, AStudentPinnedOutsideTheClassesIsListedButNeitherCountedNorViewed) {
    TestSession s;
    for (const char* n : {"1001", "1002", "1003", "1004"}) s.addStudent(n);
    s.writePins("[zd]\na=1002\na1=5\n");
    s.divide("3");

    // Row 1 would have been dealt class 2. Its pin uses up that turn, so class 2 stays empty while
    // class 1 gets rows 0 and 3.
    EXPECT_EQ(s.tableClasses(), (std::vector<int32_t>{1, 5, 3, 1}));
    // Column 7 is the class, after number, name, sex, three scores and the total.
    EXPECT_EQ(s.divisionGrid.cellText(1, 7), "5");
    // 男生人数 over the three lines: 2 + 0 + 1; class 5 has no line.
    const std::string& box = s.statistics.text();
    const std::string boys = "\xC4\xD0\xC9\xFA\xC8\xCB\xCA\xFD";  // 男生人数
    EXPECT_NE(box.find(boys + "2  "), std::string::npos);
    EXPECT_NE(box.find(boys + "1  "), std::string::npos);
    // The box has lines for classes 1 to 3 alone; a pin to 5 adds neither its own line nor one for
    // the class between.
    EXPECT_EQ(box.find("5\xB0\xE0"), std::string::npos);
    EXPECT_EQ(box.find("4\xB0\xE0"), std::string::npos);

    for (const char* n : {"1", "2", "3"}) {
        s.view(n);
        for (const Row& row : TestSession::rowsOf(s.classGrid)) EXPECT_NE(row[0], "1002");
    }
    s.view("5");
    EXPECT_EQ(s.classGrid.rowCount(), 0) << "5 is beyond the class count";
    // One message after the division says so (the pins are checked apart), one for the view.
    ASSERT_EQ(s.dialogs.messages().size(), 2u);
    // Messages stand in the order they appeared, so index 0 is the one from the division and index
    // 1 the one from viewing class 5.
    const std::string said = text::gbkToUtf8(s.dialogs.messages()[0].text);
    EXPECT_NE(said.find("学号 1002"), std::string::npos) << said;
    EXPECT_NE(said.find("班级 5 不在 1 到 3 之间"), std::string::npos) << said;
}

// ---------------------------------------------------------------------------------------
// Class statistics

TEST(DivisionStatistics, TheExampleLinesByteForByte) {
    // Class 1 by hand: 256 / 3 is 85.33, 246 / 3 is 82, 195 / 3 is 65, and the totals give 697 /
    // 3, or 232.33, with two boys and one girl. The pins keep all three students together, which
    // leaves class 2 empty and so adds a line of zeros.
    TestSession s;
    s.addStudent({"1", "a", kMale, "90", "80", "70", "240"});
    s.addStudent({"2", "b", kMale, "85", "75", "65", "225"});
    s.addStudent({"3", "c", kFemale, "81", "91", "60", "232"});
    s.writePins(pinAllToClass1({"1", "2", "3"}));
    s.divide("2");
    EXPECT_EQ(s.statistics.text(), kExampleLine + zeroLine(2));
}

TEST(Division, NothingImportedIsRefusedAndTheSavedDivisionStays) {
    TestSession s;
    for (const char* n : {"1001", "1002", "1003"}) s.addStudent(n);
    s.divide("2");
    const auto saved = s.tableRows();
    const auto shown = TestSession::rowsOf(s.divisionGrid);
    const std::string statistics = s.statistics.text();
    s.working.deleteAllRows();  // a new start: nothing imported yet
    // Drops the dialogs of the first division, so that the count below covers the refused one
    // alone.
    s.dialogs.shown.clear();

    s.divide("3");

    ASSERT_EQ(s.dialogs.messages().size(), 1u);
    EXPECT_NE(text::gbkToUtf8(s.dialogs.messages()[0].text).find("请先点击“导入学生数据”"),
              std::string::npos);
    EXPECT_EQ(s.tableRows(), saved);
    EXPECT_EQ(TestSession::rowsOf(s.divisionGrid), shown);
    EXPECT_EQ(s.statistics.text(), statistics);
    // The refusal comes before the number is taken over: the 3 given here does not replace the
    // remembered 2.
    EXPECT_EQ(s.session.requestedClassCount, 2);
}

TEST(Division, AClassCountAboveTheMostRowsIsRefusedAndNothingChanges) {
    struct Case {
        const char* typed;
        bool refused;
    };
    // The first two cases stand on either side of the limit. The accepted one has three students
    // in 65535 classes, so a large number of empty classes is no reason to refuse.
    for (const Case c : {Case{"65535", false}, Case{"65536", true}, Case{"2000000000", true}}) {
        SCOPED_TRACE(c.typed);
        TestSession s;
        for (const char* n : {"1001", "1002", "1003"}) s.addStudent(n);
        s.divide("2");
        const auto saved = s.tableRows();
        s.dialogs.shown.clear();
        s.divide(c.typed);
        if (!c.refused) {
            EXPECT_TRUE(s.dialogs.messages().empty());
            EXPECT_EQ(s.session.classCount, 65535);
            continue;
        }
        ASSERT_EQ(s.dialogs.messages().size(), 1u);
        EXPECT_NE(
            text::gbkToUtf8(s.dialogs.messages()[0].text).find("请输入 2 到 65535 之间的整数"),
            std::string::npos);
        EXPECT_EQ(s.tableRows(), saved);
        EXPECT_EQ(s.session.classCount, 2);
        // A refused number is not remembered and does not stay in the box, unlike a number whose
        // division fails later, at saving, where the box keeps it.
        EXPECT_EQ(s.session.requestedClassCount, 2);
        EXPECT_EQ(s.classCountBox.text(), "2");
    }
}

// The class grid, its label and the class export's proposed name no longer show a class of
// the division replaced.
TEST(Division, ANewDivisionClearsTheClassGrid) {
    // Four students in two classes put rows 0 and 2 into class 1, so the class grid has two rows
    // to lose when the next division runs.
    TestSession s;
    for (const char* n : {"1001", "1002", "1003", "1004"}) s.addStudent(n);
    s.divide("2");
    s.view("1");
    ASSERT_EQ(s.classGrid.rowCount(), 2);
    s.divide("3");
    EXPECT_EQ(s.classGrid.rowCount(), 0);
    EXPECT_EQ(s.viewClassLabel.text(), text::utf8ToGbk("查看()班信息"));
    s.dialogs.shown.clear();
    commands::exportClassGrid(s.session);  // cancelled in the save dialog
    ASSERT_EQ(s.dialogs.shown.size(), 1u);
    EXPECT_EQ(s.dialogs.shown[0].caption, text::utf8ToGbk("班")) << "no class number proposed";
}

TEST(Division, PinsThatNameNobodyAreListedOnce) {
    TestSession s;
    for (const char* n : {"1001", "1002"}) s.addStudent(n);
    s.writePins("[zd]\na=1001\na1=2\nb=9999\nb1=1\n");
    s.divide("2");
    ASSERT_EQ(s.dialogs.messages().size(), 1u);
    const std::string said = text::gbkToUtf8(s.dialogs.messages()[0].text);
    EXPECT_NE(said.find("b  学号 9999：名册中没有这个学号"), std::string::npos) << said;
    EXPECT_EQ(said.find("1001"), std::string::npos) << "a working pin is not listed";
    // 1001 is pinned to 2, and 1002 on row 1 gets 2 by its turn. The pin for 9999 takes no turn
    // from anybody.
    EXPECT_EQ(s.tableClasses(), (std::vector<int32_t>{2, 2}));

    TestSession quiet;  // no pins file at all: nothing to say
    quiet.addStudent("1001");
    quiet.divide("2");
    EXPECT_TRUE(quiet.dialogs.messages().empty());
}

// A pins file that is there but cannot be read is no empty file: its pins are promises, so
// nothing is divided, and the message says which file and why. A missing file pins nobody,
// and a student with an empty 学号 (pinned to class 0 by the missing key a1) draws no report
// about a file that is not there.
TEST(Division, APinsFileThatCannotBeReadStopsTheDivision) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        // The path handed in is where the session looks for its pins file. The function puts
        // something unreadable there and returns whether that worked, so a case that cannot be set
        // up is skipped and does not fail.
        std::function<bool(const fs::path&)> make;  // false: cannot be made here
        const char* why;
    };
    const Case cases[] = {
        {"a folder", [](const fs::path& p) { return fs::create_directories(p / "x"); },
         "这是一个文件夹，不是文件。"},
        {"no permission to read it",
         [](const fs::path& p) {
             std::ofstream(p) << "[zd]\na=1001\na1=2\n";
             fs::permissions(p, fs::perms::none);
             std::vector<uint8_t> bytes;
             // Tries the read itself, since clearing the permissions does not stop every account
             // or system from reading the file.
             return !platform::readWholeFile(p, bytes);  // an administrator reads anything
         },
         "没有读取它的权限。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestSession s;
        for (const char* n : {"1001", "1002", "1003"}) s.addStudent(n);
        s.divide("2");
        const auto saved = s.tableRows();
        const auto shown = TestSession::rowsOf(s.divisionGrid);
        const std::string statistics = s.statistics.text();
        // The obstacle is made after the first division on purpose: that one needs to succeed, so
        // that there is a saved result, a filled grid and a statistics text for the failed one to
        // leave alone.
        if (!c.make(s.session.paths.pins)) continue;
        s.dialogs.shown.clear();
        s.divide("3");
        ASSERT_EQ(s.dialogs.messages().size(), 1u);
        EXPECT_EQ(text::gbkToUtf8(s.dialogs.messages()[0].text),
                  "指定班级文件 " + text::gbkToUtf8(platform::pathToText(s.session.paths.pins)) +
                      " 存在，但无法读取：" + c.why +
                      "\r\n指定的班级是对学生和家长的承诺，所以这次没有分班，原来的分班结果不变。"
                      "请检查该文件（或把它移走）后重新分班。");
        EXPECT_EQ(s.tableRows(), saved);
        EXPECT_EQ(TestSession::rowsOf(s.divisionGrid), shown);
        EXPECT_EQ(s.statistics.text(), statistics);
        EXPECT_EQ(s.session.classCount, 2);
        fs::permissions(s.session.paths.pins, fs::perms::owner_all);
    }

    TestSession missing;
    missing.addStudent("");
    missing.addStudent("1001");
    missing.divide("2");
    EXPECT_TRUE(missing.dialogs.messages().empty()) << "no report about a file that is not there";
    // The student without a number matches the empty key and gets class 0; 1001 on row 1 keeps its
    // turn, 2.
    EXPECT_EQ(missing.tableClasses(), (std::vector<int32_t>{0, 2}));
}

TEST(DivisionStatistics, MoreClassesThanStudentsGiveZeroLinesInClassOrder) {
    TestSession s;
    s.addStudent({"1", "a", kMale, "90", "80", "70", "240"});
    s.addStudent({"2", "b", kFemale, "81", "91", "60", "232"});
    // Two students in four classes: classes 1 and 2 get one each, and classes 3 and 4 still have
    // their lines.
    s.divide("4");
    const std::string& box = s.statistics.text();
    const std::string tail = zeroLine(3) + zeroLine(4);
    // Has to stop the test when it fails: the sizes are unsigned, so the subtraction below would
    // wrap round for a shorter box.
    ASSERT_GE(box.size(), tail.size());
    EXPECT_EQ(box.substr(box.size() - tail.size()), tail);
    EXPECT_EQ(box.rfind("1\xB0\xE0", 0), 0u);
    // The second line starts after the first line end. Three bytes are compared there, the digit
    // and the two bytes of the character for class.
    const std::size_t second = box.find("\r\n") + 2;
    EXPECT_EQ(box.compare(second, 3, "2\xB0\xE0"), 0);
}

// The text between a label and the next 分 in the first line.
std::string figureAfter(const std::string& box, const std::string& label) {
    // Finds the first occurrence of the label, which is the line of class 1. A missing label gives
    // a text that no expected figure equals, so the comparison fails and shows the cause.
    const std::size_t start = box.find(label);
    if (start == std::string::npos) return "<no label>";
    const std::size_t from = start + label.size();
    return box.substr(from, box.find("\xB7\xD6", from) - from);
}

const std::string kAverage1 =  // 指标分数一平均成绩为
    "\xD6\xB8\xB1\xEA\xB7\xD6\xCA\xFD\xD2\xBB\xC6\xBD\xBE\xF9\xB3\xC9\xBC\xA8\xCE\xAA";
const std::string kAverageTotal =
    " \xD7\xDC\xC6\xBD\xBE\xF9\xB3\xC9\xBC\xA8\xCE\xAA";  // 总平均成绩为

struct AverageCase {
    const char* what;
    std::vector<std::string> scores;  // 指标分数一 of the students of class 1
    std::string expected;
};

// Averages are cut downward at two decimals and trailing zeros are dropped. 257 / 3 is 85.666 and
// gives 85.66; -17 / 3 is -5.666 and goes down to -5.67. A plain cut has to allow for binary
// error, or 64.6 could come out as 64.59. The hundredfold value is held at 2147483647, which reads
// 21474836.47.
TEST(DivisionStatistics, AveragesAreCutToTwoDecimals) {
    const AverageCase cases[] = {
        {"257 / 3 is cut, not rounded", {"85", "86", "86"}, "85.66"},
        {"323 / 5 reaches 64.6 despite the binary error", {"64", "64", "65", "65", "65"}, "64.6"},
        {"whole", {"80", "84"}, "82"},
        {"one decimal", {"80", "81"}, "80.5"},
        {"negative halves", {"-5", "-6"}, "-5.5"},
        {"negative thirds go down", {"-5", "-6", "-6"}, "-5.67"},
        {"negative near a whole number", {"-64", "-64", "-65", "-65", "-65"}, "-64.6"},
        {"hundredfold beyond 32 bits is held at the limit",
         {"3000000000", "3000000000"},
         "21474836.47"},
        {"the score is stored truncated first", {"85.9", "85.9"}, "85"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestSession s;
        std::vector<std::string> numbers;
        for (std::size_t i = 0; i < c.scores.size(); ++i) {
            numbers.push_back("s" + std::to_string(i));
            // The same score goes into the first score and the total, so one expected figure
            // serves for both averages.
            s.addStudent({numbers.back(), "n", kMale, c.scores[i], "0", "0", c.scores[i]});
        }
        // Without the pins the rotation would spread the students over two classes, and the
        // average of class 1 would cover only some of them.
        s.writePins(pinAllToClass1(numbers));
        s.divide("2");
        EXPECT_EQ(figureAfter(s.statistics.text(), kAverage1), c.expected);
        EXPECT_EQ(figureAfter(s.statistics.text(), kAverageTotal), c.expected);
    }
}

// The sex text with a space after it and the empty one count as neither boy nor girl. Their scores
// still enter the average: 90 + 80 + 70 + 60 is 300, and 300 / 4 is 75.
TEST(DivisionStatistics, OnlyExactSexTextsAreCountedAsBoysOrGirlsButTheTotalHasEveryStudent) {
    TestSession s;
    s.addStudent({"1", "a", kMale + " ", "90", "0", "0", "90"});
    s.addStudent({"2", "b", kMale, "80", "0", "0", "80"});
    s.addStudent({"3", "c", "", "70", "0", "0", "70"});
    s.addStudent({"4", "d", kFemale, "60", "0", "0", "60"});
    s.writePins(pinAllToClass1({"1", "2", "3", "4"}));
    s.divide("2");
    const std::string& box = s.statistics.text();
    EXPECT_EQ(figureAfter(box, kAverage1), "75");
    // 男生人数1  女生人数1       共4人: 共 always equals the class's rows in the grid.
    EXPECT_NE(box.find("\xC4\xD0\xC9\xFA\xC8\xCB\xCA\xFD"
                       "1  \xC5\xAE\xC9\xFA\xC8\xCB\xCA\xFD"
                       "1       \xB9\xB2"
                       "4\xC8\xCB\r\n"),
              std::string::npos);
}

TEST(DivisionStatistics, TotalAverageIsTheAverageOfTheTotalField) {
    TestSession s;
    // The three scores add up to 60 while the total field says 100, so a total worked out from the
    // scores would fail here.
    s.addStudent({"1", "a", kMale, "10", "20", "30", "100"});
    s.writePins(pinAllToClass1({"1"}));
    s.divide("2");
    EXPECT_EQ(figureAfter(s.statistics.text(), kAverageTotal), "100");
}

// ---------------------------------------------------------------------------------------
// A division that cannot be saved

struct FailureCase {
    const char* what;
    // Gets the path of the table file and spoils it, or its temporary file, in a way that stops
    // either the writing or the reading of the table.
    void (*breakTable)(const fs::path& table);
    std::string message;  // how the message starts
};

TEST(Division, ADivisionThatCannotBeSavedIsReportedAndChangesNothing) {
    const FailureCase cases[] = {
        {"the temporary file is a non-empty folder",
         [](const fs::path& table) {
             // The inner folder matters: an empty folder could be removed like a file, whereas one
             // with contents stays in the way of the temporary file.
             fs::create_directories(platform::temporaryPathFor(table) / "inside");
         },
         kCannotSave + "\r\n"},
        {"the table is a folder",
         [](const fs::path& table) {
             // The file has to go first, because no folder can be created where a file of that
             // name stands.
             fs::remove(table);
             fs::create_directories(table / "inside");
         },
         text::utf8ToGbk("无法读取数据文件 ")},
    };
    for (const auto& c : cases) {
        // Each failure is tried on a new session and on one that already shows a division, as
        // nothing changed means the welcome status in one and the earlier result in the other.
        for (bool afterADivision : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (afterADivision ? ", after a division" : ""));
            TestSession s;
            for (const char* n : {"1001", "1002", "1003"}) s.addStudent(n);
            if (afterADivision) s.divide("2");
            const std::string statusBefore = s.status.text();
            const std::string statisticsBefore = s.statistics.text();
            const auto gridBefore = TestSession::rowsOf(s.divisionGrid);
            const int32_t classCountBefore = s.session.classCount;
            std::vector<uint8_t> bytesBefore;
            platform::readWholeFile(s.session.paths.division(), bytesBefore);
            // The table is spoiled after the state has been recorded; the records above have to
            // come from the intact table.
            c.breakTable(s.session.paths.division());
            s.dialogs.shown.clear();
            s.dialogs.eventRuns = 0;

            s.divide("3");

            const auto messages = s.dialogs.messages();
            ASSERT_EQ(messages.size(), 1u);
            // Compares the beginning alone, since further text follows it in the message.
            EXPECT_EQ(messages[0].text.rfind(c.message, 0), 0u)
                << text::gbkToUtf8(messages[0].text);
            EXPECT_EQ(messages[0].caption, kInfo);
            EXPECT_EQ(s.status.text(), statusBefore);
            EXPECT_EQ(s.status.text(), afterADivision ? kDivided : kWelcome);
            EXPECT_EQ(s.statistics.text(), statisticsBefore);
            EXPECT_EQ(TestSession::rowsOf(s.divisionGrid), gridBefore);
            EXPECT_EQ(s.session.classCount, classCountBefore);
            EXPECT_EQ(s.dialogs.eventRuns, 0);
            // What the user typed is still the number the next division starts from.
            EXPECT_EQ(s.classCountBox.text(), "3");
            // Where the table was turned into a folder there are no bytes to compare, so this
            // check applies to the blocked temporary file.
            if (fs::is_regular_file(s.session.paths.division())) {
                std::vector<uint8_t> bytesAfter;
                platform::readWholeFile(s.session.paths.division(), bytesAfter);
                EXPECT_EQ(bytesAfter, bytesBefore) << "the table file is unchanged";
            }
            EXPECT_EQ(s.session.store.current(), nullptr) << "the table was closed";
        }
    }
}

TEST(Division, WorksAgainOnceTheTableCanBeWritten) {
    TestSession s;
    for (const char* n : {"1001", "1002", "1003"}) s.addStudent(n);
    const fs::path temp = platform::temporaryPathFor(s.session.paths.division());
    fs::create_directories(temp / "inside");
    s.divide("3");
    ASSERT_EQ(s.dialogs.messages().size(), 1u);

    // Clears the obstacle within the same session: the failed division must not leave anything
    // open or remembered that hinders the next one.
    fs::remove_all(temp);
    s.divide("3");
    // The dialogs were not cleared, so a count still at one means the second division added no
    // message.
    EXPECT_EQ(s.dialogs.messages().size(), 1u);
    EXPECT_EQ(s.tableClasses(), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(s.status.text(), kDivided);
}

}  // namespace

namespace {

// A second start over the data folder of `before`: what the window shows once the last
// division was loaded.
struct Restart : MemoryWindow {
    // Takes over the paths of the earlier session and nothing else, so whatever appears in this
    // window was read back from the data folder.
    explicit Restart(const TestSession& before) : session(controls(dialogs), before.session.paths) {
        loaded = commands::resumeLastDivision(session);
    }
    // Stays declared before session: members are built in this order, and the session is
    // constructed from controls that refer to these dialogs.
    qv::testing::ScriptedDialogs dialogs;
    Session session;
    bool loaded = false;
};

}  // namespace

TEST(Resume, AStartShowsTheLastDivisionAndTheRankedRoster) {
    TestSession t;
    {
        // Lives in its own block, so this second session has ended before the first one starts to
        // write its division.
        const Restart empty(t);
        EXPECT_FALSE(empty.loaded) << "nothing divided yet";
        EXPECT_EQ(empty.session.classCount, 0);
        EXPECT_EQ(empty.divisionGrid.rowCount(), 0);
        EXPECT_EQ(empty.working.rowCount(), 0);
    }
    std::vector<Row> roster;
    for (int i = 0; i < 9; ++i)
        roster.push_back({std::to_string(100 + i), "n", i % 3 ? kMale : kFemale, "1", "2",
                          std::to_string(50 + i), "9"});
    t.setRoster(roster);
    buildRankedRoster(t.session);
    t.divide("4");
    // Row 0 was dealt class 1, so moving it to class 3 is a real change and leaves one step in the
    // saved history.
    ASSERT_TRUE(commands::moveStudents(t.session, t.divisionGrid, {0}, 3));

    const Restart r(t);
    ASSERT_TRUE(r.loaded);
    EXPECT_EQ(r.session.classCount, 4);
    EXPECT_EQ(TestSession::rowsOf(r.working), TestSession::rowsOf(t.working));
    EXPECT_EQ(TestSession::rowsOf(r.divisionGrid), TestSession::rowsOf(t.divisionGrid));
    EXPECT_EQ(r.statistics.text(), t.statistics.text());
    EXPECT_EQ(r.status.text(), text::utf8ToGbk("已载入上次的分班结果：9名学生，4个班。"));
    EXPECT_TRUE(r.dialogs.shown.empty()) << "a start asks nothing";
    // The move it was saved with is one step to undo.
    EXPECT_TRUE(r.session.history.canUndo());
    EXPECT_EQ(r.session.history.adjustedStudents(), 1);

    // A new import, not yet divided: the division of the earlier roster is shown, but its
    // adjustments belong to other students and are not offered for undo.
    roster.pop_back();
    t.setRoster(roster);
    buildRankedRoster(t.session);
    const Restart imported(t);
    ASSERT_TRUE(imported.loaded);
    // The roster and the division are saved apart: the new import has 8 students while the
    // division shown still has its 9 rows.
    EXPECT_EQ(imported.working.rowCount(), 8);
    EXPECT_EQ(imported.divisionGrid.rowCount(), 9);
    EXPECT_FALSE(imported.session.history.canUndo());
}

// The class count of a saved division is the highest class the rotation could have dealt:
// a pin above it does not raise it, while the pins file names the student or the pin put
// the class where no rotation reaches (a row before the class's first turn).
TEST(Resume, TheClassCountOfASavedDivision) {
    struct Case {
        const char* what;
        const char* pins;  // the pins file at the division
        bool pinsKept;     // still there at the start
        const char* typed;
        int32_t classes;
    };
    // Class c has its first turn on row c - 1. Class 9 therefore cannot come from the rotation on
    // row 1, and that pin is recognised even with the file gone. On row 6 the kept file names the
    // student. Typing 12 for ten students deals 1 to 10, and 10 is what can be read back.
    const Case cases[] = {
        {"plain", "", true, "4", 4},
        {"a pin above the count, file kept", "[zd]\na=106\na1=9\n", true, "3", 3},
        {"a pin above the count on row 1, file gone", "[zd]\na=101\na1=9\n", false, "3", 3},
        {"pins to 0 and -2", "[zd]\na=101\na1=0\nb=105\nb1=-2\n", false, "3", 3},
        {"a pin into the classes", "[zd]\na=107\na1=2\n", true, "5", 5},
        {"1 typed", "", true, "1", 2},
        // Classes beyond the last student hold nobody; the table cannot tell of them.
        {"more classes than students", "", true, "12", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestSession t;
        std::vector<Row> roster;  // ranked in this order: 100 on row 0 .. 109 on row 9
        // The third score falls from 90 to 81 and the other fields that could rank them are equal,
        // which fixes the order and lets the cases name a row by its number.
        for (int i = 0; i < 10; ++i)
            roster.push_back(
                {std::to_string(100 + i), "n", kMale, "0", "0", std::to_string(90 - i), "0"});
        t.setRoster(roster);
        buildRankedRoster(t.session);
        ASSERT_EQ(t.working.cellText(1, 0), "101");
        t.writePins(c.pins);
        t.divide(c.typed);
        // Removing the file after the division leaves the pinned classes in the table, so the
        // start has to judge them by their rows alone.
        if (!c.pinsKept) fs::remove(t.session.paths.pins);
        const Restart r(t);
        EXPECT_EQ(r.session.classCount, c.classes);
        // Classes set by a pin belong to the division itself and do not count as adjustments.
        EXPECT_FALSE(r.session.history.canUndo()) << "nothing adjusted";
    }
}
