/*
 * Runs the save commands on hand-filled grids and checks what lands on disk, in the status line
 * and in the dialogs. A test first queues a path in ts.dialogs.files, then calls the command,
 * which takes that path as the user's answer; the order matters, since an empty queue counts as
 * Cancel. Written workbooks are read back through the program's own reader, and one test also
 * compares them with an xlrd dump. The later tests turn to refused and failing writes, where the
 * old bytes must survive and the message must open with the right reason.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "export/grid_export.h"
#include "grid/column_sort.h"
#include "platform/files.h"
#include "session/commands.h"
#include "session/report_outputs.h"
#include "support/failing_writes.h"
#include "support/run_command.h"
#include "support/test_session.h"
#include "text/codec.h"
#include "xls/biff_reader.h"

using namespace qv;
using qv::testing::TestSession;
using Strings = std::vector<std::string>;
using Table = std::vector<Strings>;

namespace {

const std::string kExported = "\xB5\xBC\xB3\xF6\xCD\xEA\xB1\xCF\xA3\xA1";

// Appends below the last row, so calls in sequence build the grid top to bottom. The cells may be
// fewer than the columns; the rest keep what insertRow gave them.
void addRow(Grid& g, const Strings& cells) {
    // Taken before the insert: the old count is the new row's index.
    const int32_t r = g.rowCount();
    g.insertRow(r);
    for (std::size_t c = 0; c < cells.size(); ++c)
        g.setCellText(r, static_cast<int32_t>(c), cells[c]);
}

// The first sheet as our reader sees it; every cell must be a text cell, or a blank one
// where the grid's cell was empty.
Table readBack(const std::filesystem::path& file) {
    // EXPECT rather than ASSERT here, because ASSERT returns without a value and this function
    // returns a Table. The code therefore runs on after a failure and must guard the workbook
    // itself.
    const auto result = xls::readWorkbook(file);
    EXPECT_EQ(result.error, xls::ReadError::None);
    Table out;
    if (!result.workbook) return out;
    const xls::Sheet& s = result.workbook->sheets.at(0);
    // A sheet without cells gives a table without rows, which the empty-grid test relies on.
    if (s.empty()) return out;
    for (int32_t r = 0; r <= s.lastRow(); ++r) {
        Strings row;
        for (int32_t c = 0; c <= s.lastCol(); ++c) {
            const xls::Cell& cell = s.cell(r, c);
            // The kind is derived from the text: "" must be stored as Empty and anything else,
            // "90" included, as Text, so a number cell fails here even if its text looks right.
            EXPECT_EQ(cell.kind, cell.text.empty() ? xls::CellKind::Empty : xls::CellKind::Text)
                << r << "," << c;
            row.push_back(cell.text);
        }
        out.push_back(row);
    }
    return out;
}

TEST(Export, TheDivisionGridAsTextCellsInItsCurrentOrder) {
    TestSession ts;
    addRow(ts.divisionGrid, {"007", "\xD5\xC5\xC8\xFD", "\xC4\xD0", "90", "80", "70", "240", "2"});
    addRow(ts.divisionGrid, {"010", "\xC0\xEE\xCB\xC4", "\xC5\xAE", "85", "", "65", "225", "1"});
    // Column 7 holds "2" and then "1", so the sort swaps the two rows. The expected table below
    // lists 010 before 007 for that reason, which shows that the export follows the grid's current
    // order and not the order of insertion.
    commands::headerClicked(ts.session, ts.divisionGrid, 7);  // sorted by 班级 as text
    const auto file = ts.dir / "all.xls";
    ts.dialogs.files.push_back(file);
    commands::exportDivisionGrid(ts.session);

    ASSERT_EQ(ts.dialogs.shown.size(), 1u);
    EXPECT_EQ(ts.dialogs.shown[0].kind, "save");
    EXPECT_EQ(ts.dialogs.shown[0].text, "EXCEL\xCE\xC4\xBC\xFE|*.XLS");
    EXPECT_EQ(ts.dialogs.shown[0].caption, "\xC8\xAB\xB2\xBF\xB0\xE0\xBC\xB6");  // 全部班级
    EXPECT_EQ(ts.dialogs.lastDefaultExtension, ".xls");
    EXPECT_EQ(ts.status.text(), kExported);
    const Table expected = {qv::tables::recordTitles(8),
                            {"010", "\xC0\xEE\xCB\xC4", "\xC5\xAE", "85", "", "65", "225", "1"},
                            {"007", "\xD5\xC5\xC8\xFD", "\xC4\xD0", "90", "80", "70", "240", "2"}};
    EXPECT_EQ(readBack(file), expected);

    // Placed after the checks with our own reader, so those still run on a machine without xlrd.
    if (!qv::testing::haveXlrd()) GTEST_SKIP() << qv::testing::kNoXlrd;
    // A real reader sees text cells in the "@" format with the same texts, 007 included, and
    // the empty grid cell as a blank cell (no text, not even an empty one) in that format.
    std::string want = "sheet\tSheet1\n";
    // Builds one dump line per cell: row, column, kind, text and format, split by tabs. The empty
    // cell of student 010 gives "1, 4, blank, nothing, @", and that student's number gives "1, 0,
    // text, 010, @". Texts are converted because the dump is compared as UTF-8 while the grid
    // holds GBK.
    for (std::size_t r = 0; r < expected.size(); ++r)
        for (std::size_t c = 0; c < expected[r].size(); ++c)
            want += std::to_string(r) + "\t" + std::to_string(c) +
                    (expected[r][c].empty() ? "\tblank\t" : "\ttext\t") +
                    text::gbkToUtf8(expected[r][c]) + "\t@\n";
    const auto [status, dump] = qv::testing::xlrdDump(file);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(dump, want);
}

TEST(Export, EmptyAndOneRowGrids) {
    TestSession ts;
    ts.dialogs.files.push_back(ts.dir / "empty.xls");
    commands::exportDivisionGrid(ts.session);
    EXPECT_EQ(ts.status.text(), kExported);
    EXPECT_TRUE(readBack(ts.dir / "empty.xls").empty()) << "no title row without rows";

    addRow(ts.classGrid, {"1", "a", "b", "1", "2", "3", "4", "5"});
    ts.viewClassBox.setText("12");
    ts.dialogs.files.push_back(ts.dir / "one.xls");
    commands::exportClassGrid(ts.session);
    EXPECT_EQ(ts.dialogs.shown.back().caption, "12\xB0\xE0");  // 12班
    const Table one = readBack(ts.dir / "one.xls");
    ASSERT_EQ(one.size(), 2u);
    EXPECT_EQ(one[0], qv::tables::recordTitles(8));
    EXPECT_EQ(one[1], (Strings{"1", "a", "b", "1", "2", "3", "4", "5"}));
}

TEST(Export, CancelChangesNothing) {
    TestSession ts;
    ts.status.setText("before");
    // The proposed name is the box's text followed by a fixed suffix, so an empty box leaves the
    // suffix alone.
    ts.viewClassBox.setText("");
    commands::exportClassGrid(ts.session);  // no answer scripted: Cancel
    EXPECT_EQ(ts.dialogs.shown.back().caption, "\xB0\xE0") << "an empty class number proposes 班";
    EXPECT_EQ(ts.status.text(), "before");
    EXPECT_TRUE(ts.dialogs.messages().empty());
}

TEST(Export, AFileThatCannotBeWrittenIsReportedAndNothingIsDamaged) {
    TestSession ts;
    addRow(ts.divisionGrid, {"1", "a", "b", "1", "2", "3", "4", "5"});
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    platform::writeWholeFile(ts.dir / "keep.xls", old);
    // The folder has something in it on purpose: a plain remove or rename cannot clear a folder
    // that isn't empty, so the temporary name stays blocked.
    std::filesystem::create_directories(ts.dir / "keep.xls.quorvel-tmp" /
                                        "busy");  // the write fails
    // Two different failures: the first target has no parent folder, the second already exists and
    // has old contents to lose.
    const std::filesystem::path targets[] = {ts.dir / "missing-folder" / "x.xls",
                                             ts.dir / "keep.xls"};
    for (const auto& target : targets) {
        ts.status.setText("before");
        ts.dialogs.files.push_back(target);
        commands::exportDivisionGrid(ts.session);
        ASSERT_FALSE(ts.dialogs.messages().empty()) << target;
        // rfind with position 0 can match only at the very start, so this is a "starts with" test;
        // the reason after the prefix is left open.
        EXPECT_EQ(ts.dialogs.messages().back().text.rfind("\xB5\xBC\xB3\xF6\xCA\xA7\xB0\xDC", 0),
                  0u)
            << "the message says the export failed";
        EXPECT_EQ(ts.status.text(), "before") << "no 导出完毕！ after a failure";
    }
    std::vector<uint8_t> bytes;
    platform::readWholeFile(ts.dir / "keep.xls", bytes);
    EXPECT_EQ(bytes, old);
}

// Every output (the export, the balance workbook, a PDF) refuses the workbook this session
// imported and the program's own files, however the path is spelled, and leaves them whole.
TEST(Outputs, NeverWriteOverTheImportedWorkbookOrTheProgramsFiles) {
    namespace fs = std::filesystem;
    TestSession ts;
    addRow(ts.divisionGrid, {"1", "a", "b", "1", "2", "3", "4", "1"});
    ts.session.classCount = 2;
    const fs::path mine = ts.dir / "mine.xlsx";
    platform::writeWholeFile(mine, std::vector<uint8_t>{'m', 'i', 'n', 'e'});
    // No import runs here, so the path is registered by hand. This entry is what makes mine.xlsx
    // protected.
    ts.session.importedWorkbooks.push_back(mine);
    // Must exist before the paths with "sub/.." are used, since some systems resolve ".." only
    // through a real folder.
    fs::create_directories(ts.dir / "sub");
    // Links where the system lets us make them.
    std::error_code symlinked, hardLinked;
    // The error_code overloads don't throw; where a link can't be made, its case is simply not
    // added below.
    fs::create_symlink(mine, ts.dir / "link.xlsx", symlinked);
    fs::create_hard_link(mine, ts.dir / "hard.xlsx", hardLinked);
    ts.writePins("[zd]\r\n");
    const std::string imported = "这是本次导入学生名册所用的工作簿";
    const std::string own = "这是分班程序自己的数据文件";
    const fs::path templateFile = ts.dir / fs::u8path("学生名册模板.xls");
    struct Case {
        const char* what;
        fs::path target;
        std::string reason;
    };
    std::vector<Case> cases = {
        {"the imported workbook", mine, imported},
        {"through .. and a relative path",
         // (on another drive than the current folder no relative path leads there)
         (fs::relative(ts.dir.path()).empty() ? ts.dir.path() : fs::relative(ts.dir.path())) /
             "sub" / ".." / "mine.xlsx",
         imported},
        {"the division table", ts.session.paths.division(), own},
        {"the roster table, spelled with ./", ts.dir / "." / "xinxi.edb", own},
        {"the ranked table", ts.dir / "sub" / ".." / "banji.edb", own},
        {"the roster template", templateFile, own},
        {"the pins file", ts.session.paths.pins, own},
    };
    if (!symlinked) cases.push_back({"through a link", ts.dir / "link.xlsx", imported});
    if (!hardLinked) cases.push_back({"a hard link to it", ts.dir / "hard.xlsx", imported});
    std::vector<std::pair<fs::path, std::vector<uint8_t>>> before;
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes;
        // A target that can't be read stops the test here, because the later comparison needs real
        // contents for each one.
        ASSERT_TRUE(platform::readWholeFile(c.target, bytes)) << c.what;
        before.emplace_back(c.target, bytes);
    }
    const auto report = report::computeBalance(ts.divisionGrid, 2);
    const std::function<void()> outputs[] = {
        [&] { commands::exportDivisionGrid(ts.session); },
        [&] { report::saveBalanceWorkbook(ts.session, report); },
        [&] {
            // The builder returns four bytes and can't fail, so the refusal has to come from
            // saveOutput and not from making a PDF.
            report::saveOutput(ts.session, report::kPdfFilter, ".pdf", "x", [](std::string&) {
                return std::vector<uint8_t>{'%', 'P', 'D', 'F'};
            });
        },
    };
    // Matched to outputs by index: the export has its own opening words, the two reports share
    // theirs.
    const char* const failed[] = {"导出失败：", "保存失败：", "保存失败："};
    for (const auto& c : cases) {
        for (size_t k = 0; k < std::size(outputs); ++k) {
            SCOPED_TRACE(std::string(c.what) + ", output " + std::to_string(k));
            ts.dialogs.files.push_back(c.target);
            outputs[k]();
            ASSERT_FALSE(ts.dialogs.messages().empty());
            // Prefix and reason are checked together. For the division table and output 1 the
            // message must start with "保存失败：这是分班程序自己的数据文件".
            EXPECT_EQ(text::gbkToUtf8(ts.dialogs.messages().back().text)
                          .rfind(std::string(failed[k]) + c.reason, 0),
                      0u)
                << text::gbkToUtf8(ts.dialogs.messages().back().text);
        }
    }
    // Compared only after each output has been tried on each target, so damage by any one of them
    // shows up.
    for (const auto& [file, bytes] : before) {
        std::vector<uint8_t> now;
        ASSERT_TRUE(platform::readWholeFile(file, now));
        EXPECT_EQ(now, bytes) << file;
    }
    // A file beside them is written as usual.
    ts.dialogs.shown.clear();
    // Same file name as the imported workbook but another folder: the refusal must go by the file,
    // not by its name.
    ts.dialogs.files.push_back(ts.dir / "sub" / "mine.xlsx");
    commands::exportDivisionGrid(ts.session);
    EXPECT_TRUE(ts.dialogs.messages().empty());
    EXPECT_TRUE(fs::exists(ts.dir / "sub" / "mine.xlsx"));
}

// A report that cannot be written gives the reason every other write gives.
TEST(Outputs, AReportOnAFullOrProtectedDiskSaysWhy) {
    TestSession ts;
    addRow(ts.divisionGrid, {"1", "a", "b", "1", "2", "3", "4", "1"});
    const auto report = report::computeBalance(ts.divisionGrid, 2);
    const struct {
        platform::WriteError error;
        const char* said;
    } cases[] = {
        {platform::WriteError::DiskFull, "保存失败：磁盘空间已满，请腾出空间后重新操作。"},
        {platform::WriteError::NoPermission, "保存失败：文件或文件夹不允许写入"},
    };
    for (const auto& c : cases) {
        // Lives for one round of the loop, so each case sets up its own error before its save.
        qv::testing::FailingWrites failing(c.error);
        ts.dialogs.files.push_back(ts.dir / "report.xls");
        EXPECT_FALSE(report::saveBalanceWorkbook(ts.session, report));
        ASSERT_FALSE(ts.dialogs.messages().empty());
        EXPECT_EQ(text::gbkToUtf8(ts.dialogs.messages().back().text).rfind(c.said, 0), 0u)
            << text::gbkToUtf8(ts.dialogs.messages().back().text);
        // A failed save must leave nothing at the target, not even a partial file.
        EXPECT_FALSE(std::filesystem::exists(ts.dir / "report.xls"));
    }
}

TEST(Export, MoreRowsThanTheFormatHoldsIsAClearError) {
    MemoryGrid g(qv::tables::recordTitles(2));
    {
        // The inner braces end the batch before the grid is exported; batching also spares
        // observers a notice for each of the 65,536 inserts.
        GridUpdate batch(g);
        for (int i = 0; i < 65536; ++i) g.insertRow(i);
    }
    // 65,536 rows would just fit a sheet of this format; the title row makes 65,537, one too many.
    EXPECT_EQ(gridWorkbook(g).error, xls::WriteError::TooManyRows);  // 65,536 rows + titles
}

}  // namespace
