// The native window with the real commands: a 200-student import through the real import
// window, a division, a view, a header click and an export read back.
#include <gtest/gtest.h>
#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "forms/control_table.h"
#include "main_window_fixture.h"
#include "platform/files.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "tables/table.h"
#include "text/codec.h"
#include "win/import_dialog.h"
#include "win/main_window.h"
#include "win/win_dialogs.h"
#include "win_support.h"
#include "xls/biff_reader.h"
#include "xls/biff_writer.h"

namespace {

using qv::win::ImportDialog;
using qv::win::MainWindow;
using namespace qv::testing;

const std::string kDivided = "\xB7\xD6\xB0\xE0\xCD\xEA\xB1\xCF\xA3\xA1";   // 分班完毕！
const std::string kExported = "\xB5\xBC\xB3\xF6\xCD\xEA\xB1\xCF\xA3\xA1";  // 导出完毕！

std::vector<std::vector<std::string>> rowsOf(const qv::Grid& grid) {
    std::vector<std::vector<std::string>> rows;
    for (int32_t r = 0; r < grid.rowCount(); ++r) {
        std::vector<std::string> row;
        for (int32_t c = 0; c < grid.columnCount(); ++c) row.push_back(grid.cellText(r, c));
        rows.push_back(std::move(row));
    }
    return rows;
}

class CommandsTest : public MainWindowFixture {
  protected:
    CommandsTest() : MainWindowFixture(/*followsItsSize=*/true) {}

    void SetUp() override {
        MainWindowFixture::SetUp();
        window_->showImportWindow = [this] {
            ImportDialog::run(window_->session(), window_->window());
        };
    }

    // The roster template the program wrote beside itself, filled in with `count` students.
    std::filesystem::path filledTemplate(int count) {
        const auto read =
            qv::xls::readWorkbook(dir_.path() / std::filesystem::u8path("学生名册模板.xls"));
        EXPECT_TRUE(read.workbook.has_value());
        if (!read.workbook) return {};
        const qv::xls::Sheet& blank = read.workbook->sheets.at(0);
        std::vector<std::vector<qv::xls::OutCell>> rows(1);
        for (int32_t c = blank.firstCol(); c <= blank.lastCol(); ++c)
            rows[0].push_back(qv::xls::OutCell::makeText(blank.cell(0, c).text));
        EXPECT_EQ(rows[0].size(), 7u);
        for (int i = 0; i < count; ++i) {
            const double a = 60 + (i * 37) % 41, b = 55 + (i * 53) % 45, c = 50 + (i * 17) % 50;
            rows.push_back(
                {qv::xls::OutCell::makeText(std::to_string(10001 + i)),
                 qv::xls::OutCell::makeText("\xD1\xA7\xC9\xFA" + std::to_string(i)),  // 学生
                 qv::xls::OutCell::makeText(i % 3 ? "\xC4\xD0" : "\xC5\xAE"),         // 男 女
                 qv::xls::OutCell::makeNumber(a), qv::xls::OutCell::makeNumber(b),
                 qv::xls::OutCell::makeNumber(c), qv::xls::OutCell::makeNumber(a + b + c)});
        }
        const auto written = qv::xls::writeWorkbook({{blank.name, rows}});
        EXPECT_EQ(written.error, qv::xls::WriteError::None);
        const auto path = dir_.path() / "roster.xls";
        EXPECT_TRUE(qv::platform::writeWholeFile(path, written.bytes));
        return path;
    }

    // The import through the real import window: the workbook is chosen, its columns
    // listed, and the import started, each by a click on the window's buttons.
    void importThroughTheWindow(const std::filesystem::path& workbook) {
        dialogs_.files.push_back(workbook);
        qv::win::onDialogShown = [this](HWND dialog) {
            ImportDialog* d = ImportDialog::of(dialog);
            ASSERT_NE(d, nullptr);
            fieldsShown_ = static_cast<int>(ListView_GetItemCount(d->control("选择列表框2")));
            PostMessageW(d->control("选择1"), BM_CLICK, 0, 0);
            PostMessageW(d->control("开始"), BM_CLICK, 0, 0);
        };
        click(window_->control("图形按钮1"));
        qv::win::onDialogShown = nullptr;
    }

    int fieldsShown_ = -1;
};

TEST_F(CommandsTest, ImportDivideViewSortAndExport) {
    importThroughTheWindow(filledTemplate(200));
    EXPECT_EQ(fieldsShown_, 8);
    auto roster = qv::tables::Table::open(window_->session().paths.roster());
    ASSERT_TRUE(roster);
    EXPECT_EQ(roster->recordCount(), 200);
    ASSERT_FALSE(dialogs_.messages().empty());
    EXPECT_EQ(dialogs_.messages().back().kind, "okCancel");  // 导入成功
    EXPECT_EQ(window_->workingGrid().grid().rowCount(), 200);

    // The division into twelve classes fills the division grid and the statistics box, which
    // shows its first line (class 1) although more lines than it shows were appended.
    dialogs_.inputs.push_back("12");
    click(window_->control("图形按钮3"));
    qv::Grid& division = window_->divisionGrid().grid();
    ASSERT_EQ(division.rowCount(), 200);
    EXPECT_EQ(ListView_GetItemCount(window_->control("超级列表框2")), 200);
    EXPECT_EQ(window_->session().ui.status.text(), kDivided);
    EXPECT_FALSE(window_->session().ui.statistics.text().empty());
    EXPECT_EQ(window_->session().classCount, 12);
    EXPECT_EQ(SendMessageW(window_->control("编辑框3"), EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    EXPECT_GE(SendMessageW(window_->control("编辑框3"), EM_GETLINECOUNT, 0, 0), 12);
    // The list shows the grid's cells.
    EXPECT_EQ(shownCell(window_->control("超级列表框2"), 17, 1),
              qv::win::wide(division.cellText(17, 1)));

    // Viewing class 2 lists exactly the division's rows of class 2.
    dialogs_.inputs.push_back("2");
    click(window_->control("图形按钮4"));
    EXPECT_EQ(textOf(window_->control("透明标签5")), L"查看(2)班信息");
    const auto classRows = rowsOf(window_->classGrid().grid());
    ASSERT_FALSE(classRows.empty());
    std::vector<std::string> listed, expected;
    for (const auto& row : classRows) {
        EXPECT_EQ(row[7], "2");
        listed.push_back(row[0]);
    }
    for (const auto& row : rowsOf(division))
        if (row[7] == "2") expected.push_back(row[0]);
    std::sort(listed.begin(), listed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);

    // A click on the 学号 header sorts the division grid by it; the selection stays on its
    // row position.
    window_->divisionGrid().selectRow(3);
    clickHeader(window_->control("超级列表框2"), 0);
    const auto sorted = rowsOf(division);
    ASSERT_EQ(sorted.size(), 200u);
    for (std::size_t i = 1; i < sorted.size(); ++i) EXPECT_LE(sorted[i - 1][0], sorted[i][0]);
    EXPECT_EQ(window_->divisionGrid().selectedRow(), 3);

    // The export of the division grid, read back.
    const auto exported = dir_.path() / "all.xls";
    dialogs_.files.push_back(exported);
    click(window_->control("图形按钮5"));
    EXPECT_EQ(dialogs_.shown.back().kind, "save");
    EXPECT_EQ(dialogs_.lastDefaultExtension, ".xls");
    EXPECT_EQ(window_->session().ui.status.text(), kExported);
    const auto back = qv::xls::readWorkbook(exported);
    ASSERT_TRUE(back.workbook.has_value());
    const qv::xls::Sheet& sheet = back.workbook->sheets.at(0);
    ASSERT_EQ(sheet.lastRow(), 200);
    for (int32_t c = 0; c < 8; ++c) EXPECT_EQ(sheet.cell(0, c).text, division.columnTitle(c));
    for (int32_t r = 0; r < 200; r += 37)
        for (int32_t c = 0; c < 8; ++c)
            EXPECT_EQ(sheet.cell(r + 1, c).text, sorted[r][c]) << r << "," << c;
}

TEST_F(CommandsTest, QuittingTheImportWindowImportsNothing) {
    qv::win::onDialogShown = [](HWND dialog) {
        ImportDialog* d = ImportDialog::of(dialog);
        ASSERT_NE(d, nullptr);
        // The progress bar waits hidden; the field list shows the roster's fields.
        EXPECT_TRUE(IsWindowVisible(dialog));
        EXPECT_EQ(textOf(dialog), L"导入学生名册");
        EXPECT_FALSE(IsWindowVisible(d->control("进度条1")));
        EXPECT_FALSE(IsWindowVisible(d->control("编辑框2")));
        EXPECT_EQ(ListView_GetItemCount(d->control("选择列表框2")), 8);
        PostMessageW(d->control("退出"), BM_CLICK, 0, 0);
    };
    click(window_->control("图形按钮1"));
    auto roster = qv::tables::Table::open(window_->session().paths.roster());
    ASSERT_TRUE(roster);
    EXPECT_EQ(roster->recordCount(), 0);
    EXPECT_FALSE(window_->session().busy());
}

// A drop as the shell delivers it: WM_DROPFILES with the files in a DROPFILES block.
void dropFiles(HWND target, const std::vector<std::filesystem::path>& files) {
    std::wstring names;
    for (const auto& f : files) names += f.wstring() + L'\0';
    names += L'\0';
    const SIZE_T size = sizeof(DROPFILES) + names.size() * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GHND, size);
    auto* block = static_cast<DROPFILES*>(GlobalLock(memory));
    block->pFiles = sizeof(DROPFILES);
    block->fWide = TRUE;
    std::copy(names.begin(), names.end(), reinterpret_cast<wchar_t*>(block + 1));
    GlobalUnlock(memory);
    SendMessageW(target, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
}

// A workbook dropped on the main window runs the import with it chosen; one dropped on the
// import window is chosen there; other files and several at once are refused.
TEST_F(CommandsTest, ADroppedWorkbookIsImported) {
    const auto book = filledTemplate(30);
    const auto copy = dir_.path() / "copy.XLS";
    std::filesystem::copy_file(book, copy);
    std::wstring chosen, chosenAfterDrops;
    int columns = -1;
    qv::win::onDialogShown = [&](HWND dialog) {
        ImportDialog* d = ImportDialog::of(dialog);
        ASSERT_NE(d, nullptr);
        chosen = textOf(d->control("编辑框1"));
        columns = static_cast<int>(ListView_GetItemCount(d->control("选择列表框1")));
        dropFiles(dialog, {dir_.path() / "notes.pdf"});
        dropFiles(dialog, {copy, book});
        EXPECT_EQ(textOf(d->control("编辑框1")), chosen);
        dropFiles(dialog, {copy});
        chosenAfterDrops = textOf(d->control("编辑框1"));
        PostMessageW(d->control("开始"), BM_CLICK, 0, 0);
    };
    dropFiles(window_->window(), {dir_.path() / "xinxi.edb"});
    EXPECT_TRUE(chosen.empty()) << "not a workbook: no import";
    dropFiles(window_->window(), {book});
    EXPECT_EQ(chosen, book.wstring());
    EXPECT_EQ(columns, 7);
    EXPECT_EQ(chosenAfterDrops, copy.wstring());
    EXPECT_TRUE(dialogs_.shown.empty() || dialogs_.shown.front().kind != "open");
    EXPECT_EQ(window_->workingGrid().grid().rowCount(), 30);
    EXPECT_FALSE(window_->session().droppedWorkbook.has_value());
}

TEST_F(CommandsTest, ImportWindowControlsStandAtTheirDesignPlaces) {
    namespace rows = qv::ui::import_window;
    int checked = 0;
    qv::win::onDialogShown = [&](HWND dialog) {
        ImportDialog* d = ImportDialog::of(dialog);
        ASSERT_NE(d, nullptr);
        RECT client{};
        GetClientRect(dialog, &client);
        EXPECT_EQ(client.right, rows::kClientWidth);
        EXPECT_EQ(client.bottom, rows::kClientHeight);
        for (const qv::ui::Control& row : rows::all) {
            SCOPED_TRACE(std::string(row.name));
            HWND w = d->control(row);
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(d->control(qv::text::gbkToUtf8(row.objectName)), w);
            // Inside a group box the row's place is relative to the box.
            qv::layout::Rect expected{row.place.x, row.place.y, row.place.width, row.place.height};
            for (const qv::ui::Control* g = qv::ui::findControl(rows::all, row.parent); g;
                 g = qv::ui::findControl(rows::all, g->parent)) {
                expected.x += g->place.x;
                expected.y += g->place.y;
            }
            EXPECT_EQ(placeOf(w), expected);
            // The hidden box holds the roster table's path, which the window's logic puts
            // there when it opens.
            if (row.name != rows::hiddenTablePath.name) {
                EXPECT_EQ(textOf(w), qv::win::wide(row.text));
            }
            // The progress bar is shown by an import only.
            if (row.name != rows::progressBar.name) {
                EXPECT_EQ(IsWindowVisible(w) != FALSE, row.visible);
            }
            ++checked;
        }
        PostMessageW(d->control(rows::quitButton), BM_CLICK, 0, 0);
    };
    click(window_->control("图形按钮1"));
    EXPECT_EQ(checked, static_cast<int>(std::size(rows::all)));
}

TEST_F(CommandsTest, ImportWindowChecksAndChoosesLikeItsLogic) {
    const auto book = filledTemplate(3);
    dialogs_.files.push_back(book);
    std::vector<bool> afterInvert;
    std::wstring tablePathAfterChoice;
    int fieldsAfterChoice = -1;
    qv::win::onDialogShown = [&](HWND dialog) {
        ImportDialog* d = ImportDialog::of(dialog);
        ASSERT_NE(d, nullptr);
        HWND columns = d->control("选择列表框1");
        SendMessageW(d->control("选择1"), BM_CLICK, 0, 0);
        EXPECT_EQ(ListView_GetItemCount(columns), 7);
        ListView_SetCheckState(columns, 1, FALSE);
        SendMessageW(d->control("反选"), BM_CLICK, 0, 0);
        for (int i = 0; i < 7; ++i) afterInvert.push_back(ListView_GetCheckState(columns, i) != 0);
        // Choosing a field name puts it into the table path box; the list stays the same.
        HWND fields = d->control("选择列表框2");
        ListView_SetItemState(fields, 2, LVIS_SELECTED, LVIS_SELECTED);
        pump();
        tablePathAfterChoice = textOf(d->control("编辑框2"));
        fieldsAfterChoice = ListView_GetItemCount(fields);
        PostMessageW(d->control("退出"), BM_CLICK, 0, 0);
    };
    click(window_->control("图形按钮1"));
    EXPECT_EQ(afterInvert, (std::vector<bool>{false, true, false, false, false, false, false}));
    EXPECT_EQ(tablePathAfterChoice, L"性别");
    EXPECT_EQ(fieldsAfterChoice, 8);
}

}  // namespace
