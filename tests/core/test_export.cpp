#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/grid_export.h"
#include "grid/column_sort.h"
#include "platform/files.h"
#include "support/run_command.h"
#include "support/test_session.h"
#include "text/codec.h"
#include "ui/commands.h"
#include "xls/biff_reader.h"

using namespace qv;
using qv::testing::TestSession;
using Strings = std::vector<std::string>;
using Table = std::vector<Strings>;

namespace {

const std::string kExported = "\xB5\xBC\xB3\xF6\xCD\xEA\xB1\xCF\xA3\xA1";

void addRow(Grid& g, const Strings& cells) {
    const int32_t r = g.rowCount();
    g.insertRow(r);
    for (std::size_t c = 0; c < cells.size(); ++c)
        g.setCellText(r, static_cast<int32_t>(c), cells[c]);
}

// The first sheet as our reader sees it; every cell must be a text cell, or a blank one
// where the grid's cell was empty.
Table readBack(const std::filesystem::path& file) {
    const auto result = xls::readWorkbook(file);
    EXPECT_EQ(result.error, xls::ReadError::None);
    Table out;
    if (!result.workbook) return out;
    const xls::Sheet& s = result.workbook->sheets.at(0);
    if (s.empty()) return out;
    for (int32_t r = 0; r <= s.lastRow(); ++r) {
        Strings row;
        for (int32_t c = 0; c <= s.lastCol(); ++c) {
            const xls::Cell& cell = s.cell(r, c);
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

    if (!qv::testing::haveXlrd()) GTEST_SKIP() << qv::testing::kNoXlrd;
    // A real reader sees text cells in the "@" format with the same texts, 007 included, and
    // the empty grid cell as a blank cell (no text, not even an empty one) in that format.
    std::string want = "sheet\tSheet1\n";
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
    std::filesystem::create_directories(ts.dir / "keep.xls.quorvel-tmp" /
                                        "busy");  // the write fails
    const std::filesystem::path targets[] = {ts.dir / "missing-folder" / "x.xls",
                                             ts.dir / "keep.xls"};
    for (const auto& target : targets) {
        ts.status.setText("before");
        ts.dialogs.files.push_back(target);
        commands::exportDivisionGrid(ts.session);
        ASSERT_FALSE(ts.dialogs.messages().empty()) << target;
        EXPECT_EQ(ts.dialogs.messages().back().text.rfind("\xB5\xBC\xB3\xF6\xCA\xA7\xB0\xDC", 0),
                  0u)
            << "the message says the export failed";
        EXPECT_EQ(ts.status.text(), "before") << "no 导出完毕！ after a failure";
    }
    std::vector<uint8_t> bytes;
    platform::readWholeFile(ts.dir / "keep.xls", bytes);
    EXPECT_EQ(bytes, old);
}

TEST(Export, MoreRowsThanTheFormatHoldsIsAClearError) {
    MemoryGrid g(qv::tables::recordTitles(2));
    {
        GridUpdate batch(g);
        for (int i = 0; i < 65536; ++i) g.insertRow(i);
    }
    EXPECT_EQ(gridWorkbook(g).error, xls::WriteError::TooManyRows);  // 65,536 rows + titles
}

}  // namespace
