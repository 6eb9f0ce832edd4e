// The pins window's behaviour, shared by the Qt and the Win32 windows: rows from the file,
// names from the roster, the limit, the checks before saving, and a save that keeps the
// rest of the file.
#include "session/pins_editor.h"

#include <gtest/gtest.h>

#include "division/pins.h"
#include "support/test_session.h"

namespace {

using qv::PinRow;
using qv::PinsEditor;

class PinsEditorTest : public qv::testing::TestSession, public ::testing::Test {
  protected:
    void SetUp() override {
        setRoster({{"1001", "\xD5\xC5\xC8\xFD"}, {"1002", "\xC0\xEE\xCB\xC4"}});  // 张三 李四
    }
    std::string fileBytes() const {
        std::vector<uint8_t> raw;
        if (!qv::platform::readWholeFile(session.paths.pins, raw)) return "<unreadable>";
        return {raw.begin(), raw.end()};
    }
};

TEST_F(PinsEditorTest, RowsNamesAndASaveThatKeepsTheRestOfTheFile) {
    writePins("; kept\r\n[zd]\r\na=1001\r\na1=2\r\nnote=x\r\nb=3003\r\nb1=4\r\n[other]\r\nq=1\r\n");
    PinsEditor editor(session.paths.pins, session.paths.roster(), dialogs);
    EXPECT_TRUE(editor.opened());
    const auto rows = editor.rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].studentNumber, "1001");
    EXPECT_EQ(rows[0].classText, "2");
    EXPECT_EQ(rows[1].studentNumber, "3003");

    struct NameCase {
        std::string typed;
        std::string shown;
        bool unknown;
    };
    const NameCase names[] = {
        {"1001", "\xD5\xC5\xC8\xFD", false},
        {" 1002\xA1\xA1", "\xC0\xEE\xCB\xC4", false},  // blanks around, full-width one too
        {"3003", std::string(qv::texts::adjust::pinsNotInRoster), true},
        {"", "", false},
        {" ", "", false},
    };
    for (const auto& c : names) {
        const PinsEditor::Name name = editor.nameOf(c.typed);
        EXPECT_EQ(name.text, c.shown) << c.typed;
        EXPECT_EQ(name.unknown, c.unknown) << c.typed;
    }

    // A class that is not a whole number names its row; nothing is written.
    const std::string before = fileBytes();
    for (const char* bad : {"x", "", "2.5", "1234567890", "-", "3 4"}) {
        dialogs.shown.clear();
        EXPECT_FALSE(editor.save({{"1001", "2"}, {"", "junk"}, {"1002", bad}})) << bad;
        ASSERT_EQ(dialogs.messages().size(), 1u) << bad;
        EXPECT_EQ(dialogs.messages()[0].text,
                  std::string(qv::texts::adjust::pinsBadClass) + "3" +
                      std::string(qv::texts::adjust::pinsBadClassAfter));
        EXPECT_EQ(fileBytes(), before);
    }

    // Rows without a 学号 are left out; typed blanks do not reach the file.
    dialogs.shown.clear();
    ASSERT_TRUE(editor.save({{" 1002 ",
                              "\xA1\xA1"
                              "3"},
                             {"", ""},
                             {"1001", "-1"}}));
    EXPECT_TRUE(dialogs.messages().empty());
    EXPECT_EQ(
        fileBytes(),
        "; kept\r\n[zd]\r\na=1002\r\na1=3\r\nb=1001\r\nb1=-1\r\nnote=x\r\n[other]\r\nq=1\r\n");
    const qv::division::Pins read(session.paths.pins);
    ASSERT_NE(read.find("1002"), nullptr);
    EXPECT_EQ(*read.find("1002"), 3);
}

TEST_F(PinsEditorTest, TwentyTwoAtMost) {
    PinsEditor editor(session.paths.pins, session.paths.roster(), dialogs);
    EXPECT_TRUE(editor.mayAdd(0));
    EXPECT_TRUE(editor.mayAdd(21));
    EXPECT_TRUE(dialogs.messages().empty());
    EXPECT_FALSE(editor.mayAdd(22));
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].text, std::string(qv::texts::adjust::pinsFull));
}

TEST_F(PinsEditorTest, AFileThatCannotBeReadIsNotWrittenOver) {
    std::filesystem::create_directories(session.paths.pins);  // exists, but no file to read
    PinsEditor editor(session.paths.pins, session.paths.roster(), dialogs);
    EXPECT_FALSE(editor.opened());
    EXPECT_FALSE(editor.canSave());
    EXPECT_FALSE(editor.save({{"1001", "2"}}));
    ASSERT_EQ(dialogs.messages().size(), 2u);
    EXPECT_EQ(dialogs.messages()[0].text, std::string(qv::texts::adjust::pinsCannotRead));
    EXPECT_TRUE(std::filesystem::is_directory(session.paths.pins));
}

// Comments stay beside the pins they were written next to, whatever is removed or added.
TEST_F(PinsEditorTest, CommentsKeepTheirPlaces) {
    writePins(
        "[zd]\r\n; the first\r\na=1001\r\na1=2\r\n; moved in late\r\nb=1002\r\nb1=3\r\n"
        "; transfer\r\nc=3003\r\nc1=1\r\n; end\r\n");
    PinsEditor editor(session.paths.pins, session.paths.roster(), dialogs);
    ASSERT_TRUE(editor.save({{"1001", "2"}, {"3003", "4"}, {"4004", "5"}}));
    EXPECT_EQ(fileBytes(),
              "[zd]\r\n; the first\r\na=1001\r\na1=2\r\n; moved in late\r\n; transfer\r\nb=3003\r\n"
              "b1=4\r\nc=4004\r\nc1=5\r\n; end\r\n");
}

// The window shows the file's full path, asks before making a file that is not there yet,
// and marks a class outside the current division's classes as it is typed.
TEST_F(PinsEditorTest, PathNewFileAndClassesOutsideTheDivision) {
    namespace fs = std::filesystem;
    ASSERT_FALSE(fs::exists(session.paths.pins));
    PinsEditor editor(session.paths.pins, session.paths.roster(), dialogs, 4);
    EXPECT_EQ(editor.fileText(), std::string(qv::texts::adjust::pinsFileLabel) +
                                     qv::platform::pathToText(fs::absolute(session.paths.pins)));

    dialogs.okCancelAnswers = {qv::Answer::Cancel, qv::Answer::Ok};
    EXPECT_FALSE(editor.save({{"1001", "2"}}));
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].kind, "okCancel");
    EXPECT_NE(
        dialogs.messages()[0].text.find(qv::platform::pathToText(fs::absolute(session.paths.pins))),
        std::string::npos);
    EXPECT_FALSE(fs::exists(session.paths.pins)) << "nothing made when the user said no";
    EXPECT_TRUE(editor.save({{"1001", "2"}}));
    EXPECT_TRUE(fs::exists(session.paths.pins));
    EXPECT_TRUE(editor.save({{"1001", "3"}}));
    EXPECT_EQ(dialogs.messages().size(), 2u) << "an existing file is saved without asking";

    const std::pair<const char*, bool> classes[] = {{"1", false}, {" 4 ", false}, {"", false},
                                                    {"0", true},  {"5", true},    {"-1", true},
                                                    {"x", true},  {"2.5", true}};
    for (const auto& [typed, marked] : classes)
        EXPECT_EQ(!editor.classProblem(typed).empty(), marked) << typed;
    // Before the first division only a class that is no whole number is marked.
    const PinsEditor undivided(session.paths.pins, session.paths.roster(), dialogs);
    EXPECT_TRUE(undivided.classProblem("50").empty());
    EXPECT_FALSE(undivided.classProblem("x").empty());
}

}  // namespace
