// The balance report window of the native front end: reached by the fifth picture button, it
// shows the figures the core computes for the last division, follows every division and
// change of it, names the students outside the classes, and saves the report as a workbook.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"
#include "report/balance.h"
#include "report/report_outputs.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "text/rules.h"
#include "text/texts.h"
#include "ui/commands.h"
#include "win/main_window.h"
#include "win/report_window.h"
#include "win_support.h"
#include "xls/biff_reader.h"

namespace {

using qv::win::MainWindow;
using qv::win::ReportWindow;
using qv::win::wide;
using namespace qv::testing;

class ReportWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        initCommonControls();
        MainWindow::Options options;
        options.programDir = dir_.path();
        options.dialogs = &dialogs_;
        window_ = std::make_unique<MainWindow>(std::move(options));
        // No pins unless a test writes them: never the machine's own pins file.
        window_->session().paths.pins = dir_.path() / "h.ini";
        ShowWindow(window_->window(), SW_SHOWNORMAL);
        pump();
    }

    // `count` ranked students as the import leaves them: boys and girls mixed, scores
    // spread so that classes differ.
    void rank(int count) {
        qv::Grid& working = window_->session().ui.workingGrid;
        working.deleteAllRows();
        for (int i = 0; i < count; ++i) {
            working.insertRow(i);
            const int a = 60 + (i * 37) % 41, b = 55 + (i * 53) % 45, c = 400 - i;
            const std::vector<std::string> cells = {
                std::to_string(1001 + i),
                "\xD1\xA7\xC9\xFA" + std::to_string(i),  // 学生i
                i % 3 ? "\xC4\xD0" : "\xC5\xAE",         // 男 女
                std::to_string(a),
                std::to_string(b),
                std::to_string(c),
                std::to_string(a + b + c)};
            for (int k = 0; k < 7; ++k) working.setCellText(i, k, cells[k]);
        }
    }

    void divide(int classes) {
        dialogs_.inputs.push_back(std::to_string(classes));
        click(window_->control("图形按钮3"));
        ASSERT_EQ(window_->session().classCount, classes);
    }

    ReportWindow& openReport() {
        click(window_->control("图形按钮6"));
        pump();
        ReportWindow& report = window_->reportWindow();
        EXPECT_TRUE(IsWindowVisible(report.window()));
        return report;
    }

    // What the report should show, computed by the core from the grid the user sees (the
    // window reads the division table instead).
    std::vector<qv::report::SheetRow> expectedSheet() {
        return qv::report::balanceSheet(qv::report::computeBalance(window_->divisionGrid().grid(),
                                                                   window_->session().classCount));
    }

    // Every column title and every cell the list shows against the sheet's rows: the
    // classes, the cohort and the spread.
    void expectShows(const ReportWindow& report, const std::vector<qv::report::SheetRow>& sheet,
                     int classes) {
        HWND table = report.table();
        ASSERT_EQ(ListView_GetItemCount(table), classes + 2);
        ASSERT_EQ(Header_GetItemCount(ListView_GetHeader(table)),
                  static_cast<int>(sheet[0].size()));
        for (std::size_t c = 0; c < sheet[0].size(); ++c)
            EXPECT_EQ(columnTitle(table, static_cast<int>(c)), wide(sheet[0][c].display()));
        for (int r = 0; r < classes + 2; ++r) {
            const auto& row = sheet[static_cast<std::size_t>(r) + 1];
            for (std::size_t c = 0; c < row.size(); ++c)
                EXPECT_EQ(shownCell(table, r, static_cast<int>(c)), wide(row[c].display()))
                    << "row " << r << " column " << c;
        }
        EXPECT_EQ(report.classRows(), classes);
    }

    TempDir dir_;
    ScriptedDialogs dialogs_;
    std::unique_ptr<MainWindow> window_;
};

TEST_F(ReportWindowTest, BeforeAnyDivisionItSaysSo) {
    ReportWindow& report = openReport();
    EXPECT_EQ(textOf(report.window()), L"均衡报告");
    EXPECT_EQ(ListView_GetItemCount(report.table()), 0);
    EXPECT_EQ(textOf(report.note()), L"还没有分班：分班以后，这里显示各班是否均衡。");
    EXPECT_FALSE(IsWindowEnabled(report.workbookButton()));
    EXPECT_FALSE(IsWindowVisible(report.apartNote()));
    EXPECT_TRUE(dialogs_.messages().empty());
    EXPECT_FALSE(window_->session().busy());
}

TEST_F(ReportWindowTest, ShowsTheCoreFiguresAndFollowsEveryDivisionAndMove) {
    rank(200);
    divide(7);
    ReportWindow& report = openReport();
    ASSERT_TRUE(report.report().has_value());
    const auto sheet = expectedSheet();
    expectShows(report, sheet, 7);
    // The rows the user reads first and last, spelled out.
    EXPECT_EQ(shownCell(report.table(), 7, 0), L"全体");
    EXPECT_EQ(shownCell(report.table(), 7, 1), L"200");
    EXPECT_EQ(shownCell(report.table(), 8, 0), L"最大差距");
    EXPECT_EQ(textOf(report.note()),
              L"7个班，200名学生。平均分和标准差按本班全部学生计算；"
              L"最大差距是各班之间最大值与最小值之差。");
    EXPECT_TRUE(IsWindowEnabled(report.workbookButton()));
    EXPECT_FALSE(IsWindowVisible(report.apartNote()));

    // The next division reaches the open window without another click.
    divide(3);
    const auto threeClasses = expectedSheet();
    expectShows(report, threeClasses, 3);

    // So does a change of the division made by hand: three students of other classes into
    // class 1.
    const qv::Grid& division = window_->divisionGrid().grid();
    std::vector<int32_t> moved;
    for (int32_t r = 0; r < division.rowCount() && moved.size() < 3; ++r)
        if (division.cellText(r, qv::report::kClassColumn) != "1") moved.push_back(r);
    ASSERT_EQ(moved.size(), 3u);
    ASSERT_TRUE(qv::commands::moveStudents(window_->session(), division, moved, 1));
    window_->afterDivision();
    const auto afterMove = expectedSheet();
    expectShows(report, afterMove, 3);
    EXPECT_EQ(afterMove[1][1].value, threeClasses[1][1].value + 3);

    // Closed, it hides; the next click shows it again with the same figures.
    SendMessageW(report.window(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindowVisible(report.window()));
    expectShows(openReport(), afterMove, 3);
    EXPECT_TRUE(dialogs_.messages().empty());
}

TEST_F(ReportWindowTest, StudentsOutsideTheClassesAreNamedApart) {
    const std::string pins = "[zd]\na=1002\na1=9\n";
    ASSERT_TRUE(
        qv::platform::writeWholeFile(window_->session().paths.pins,
                                     {reinterpret_cast<const uint8_t*>(pins.data()), pins.size()}));
    rank(6);
    divide(2);
    ReportWindow& report = openReport();
    expectShows(report, expectedSheet(), 2);
    EXPECT_EQ(shownCell(report.table(), 2, 1), L"5");  // the cohort without the pinned one
    EXPECT_TRUE(IsWindowVisible(report.apartNote()));
    EXPECT_EQ(textOf(report.apartNote()),
              L"班级不在1至2之间、未计入上表的学生（1名）：1002 学生1（9班）");
}

TEST_F(ReportWindowTest, TheWorkbookIsTheReportReadBack) {
    rank(30);
    divide(3);
    ReportWindow& report = openReport();
    const auto sheet = expectedSheet();

    // Cancelling the save dialog writes nothing and says nothing.
    dialogs_.shown.clear();
    click(report.workbookButton());
    ASSERT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_EQ(dialogs_.shown[0].kind, "save");
    EXPECT_EQ(dialogs_.shown[0].text, qv::report::kExcelFilter);
    EXPECT_EQ(dialogs_.shown[0].caption, qv::report::kBalanceName);
    EXPECT_EQ(dialogs_.lastDefaultExtension, ".xls");

    const auto file = dir_.path() / "report.xls";
    dialogs_.files.push_back(file);
    click(report.workbookButton());
    EXPECT_TRUE(dialogs_.messages().empty());
    EXPECT_FALSE(window_->session().busy());
    const auto back = qv::xls::readWorkbook(file);
    ASSERT_TRUE(back.workbook.has_value());
    ASSERT_EQ(back.workbook->sheets.size(), 1u);
    const qv::xls::Sheet& book = back.workbook->sheets[0];
    EXPECT_EQ(book.name, qv::report::kBalanceName);
    EXPECT_EQ(book.lastRow(), static_cast<int32_t>(sheet.size()) - 1);
    using Kind = qv::report::SheetCell::Kind;
    for (std::size_t r = 0; r < sheet.size(); ++r) {
        for (std::size_t c = 0; c < sheet[r].size(); ++c) {
            const auto& want = sheet[r][c];
            const qv::xls::Cell& got = book.cell(static_cast<int32_t>(r), static_cast<int32_t>(c));
            SCOPED_TRACE(std::to_string(r) + "," + std::to_string(c));
            switch (want.kind) {
                case Kind::Empty:
                    EXPECT_EQ(got.kind, qv::xls::CellKind::Empty);
                    break;
                case Kind::Text:
                    EXPECT_EQ(got.kind, qv::xls::CellKind::Text);
                    EXPECT_EQ(got.text, want.text);
                    break;
                case Kind::Whole:
                case Kind::Decimal:
                    EXPECT_EQ(got.kind, qv::xls::CellKind::Number);
                    EXPECT_DOUBLE_EQ(got.number, want.value);
                    break;
            }
        }
    }
}

}  // namespace
