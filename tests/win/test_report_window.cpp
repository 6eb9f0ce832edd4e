// The balance report window of the native front end: reached by the fifth picture button, it
// shows the figures the core computes for the last division, follows every division and
// change of it, names the students outside the classes, saves the report as a workbook and
// prints the class lists and the report.
#include <gtest/gtest.h>

#include <cstdlib>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "main_window_fixture.h"
#include "platform/files.h"
#include "printer_support.h"
#include "report/balance.h"
#include "session/commands.h"
#include "session/report_outputs.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "tables/schema.h"
#include "text/codec.h"
#include "text/rules.h"
#include "text/texts.h"
#include "win/main_window.h"
#include "win/report_chart.h"
#include "win/report_window.h"
#include "win/window_class.h"
#include "win_support.h"
#include "xls/biff_reader.h"

namespace {

using qv::win::MainWindow;
using qv::win::ReportWindow;
using qv::win::wide;
using namespace qv::testing;

class ReportWindowTest : public MainWindowFixture {
  protected:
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
        // A score's columns name their figure; the score's name stands over the four.
        for (std::size_t c = 0; c < sheet[0].size(); ++c) {
            std::string title = sheet[0][c].display();
            if (c >= 4) {
                const std::string& score = qv::report::scoreName(static_cast<int>(c - 4) / 4);
                ASSERT_EQ(title.rfind(score, 0), 0u);
                title.erase(0, score.size());
            }
            EXPECT_EQ(columnTitle(table, static_cast<int>(c)), wide(title));
        }
        for (int r = 0; r < classes + 2; ++r) {
            const auto& row = sheet[static_cast<std::size_t>(r) + 1];
            for (std::size_t c = 0; c < row.size(); ++c)
                EXPECT_EQ(shownCell(table, r, static_cast<int>(c)), wide(row[c].display()))
                    << "row " << r << " column " << c;
        }
        EXPECT_EQ(report.classRows(), classes);
    }
};

TEST_F(ReportWindowTest, BeforeAnyDivisionItSaysSo) {
    ReportWindow& report = openReport();
    EXPECT_EQ(textOf(report.window()), L"均衡报告");
    EXPECT_EQ(ListView_GetItemCount(report.table()), 0);
    EXPECT_EQ(textOf(report.note()), L"还没有分班：分班以后，这里显示各班是否均衡。");
    EXPECT_FALSE(IsWindowEnabled(report.workbookButton()));
    EXPECT_FALSE(IsWindowEnabled(report.printListsButton()));
    EXPECT_FALSE(IsWindowEnabled(report.printReportButton()));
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
              L"最大差距是各班之间最大值与最小值之差。"
              L"平均分与主窗口的统计结果一样，只保留两位小数，其后的数字舍去（不四舍五入）；"
              L"最大差距按这样的平均分计算。");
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
              L"班级不在1至2之间的学生（未计入以上各行）：1002 学生1（9班）");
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

TEST_F(ReportWindowTest, TheChartFollowsTheChosenScore) {
    rank(40);
    divide(4);
    ReportWindow& report = openReport();
    EXPECT_EQ(report.score(), 2);  // 指标分数三, which the division ranks by
    EXPECT_EQ(SendMessageW(report.scoreBox(), CB_GETCOUNT, 0, 0), 4);
    EXPECT_EQ(SendMessageW(report.scoreBox(), CB_GETCURSEL, 0, 0), 2);
    // The user picks 指标分数一 from the list.
    SendMessageW(report.scoreBox(), CB_SETCURSEL, 0, 0);
    SendMessageW(report.window(), WM_COMMAND,
                 MAKEWPARAM(GetDlgCtrlID(report.scoreBox()), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(report.scoreBox()));
    EXPECT_EQ(report.score(), 0);
    RECT chart{};
    GetClientRect(report.chart(), &chart);
    EXPECT_GT(chart.right, 400);
    EXPECT_GT(chart.bottom, 150);
    const auto& figures = *report.report();
    EXPECT_NE(qv::win::classMeansPixels(600, 300, figures, 0),
              qv::win::classMeansPixels(600, 300, figures, 2));
}

// On a 1366 x 768 screen (its taskbar leaves 728 pixels) at 100 %, 125 % and 150 % the window
// fits, every column is in sight without scrolling, the cohort and the spread rows too; the
// chart numbers every k-th of 50 classes.
TEST_F(ReportWindowTest, FitsA1366By768WorkArea) {
    rank(300);
    divide(12);
    ReportWindow& report = openReport();
    for (const UINT dpi : {96u, 120u, 144u}) {
        SCOPED_TRACE(dpi);
        // As the system tells a window that moved to a screen of that density.
        RECT suggested{0, 0, 1366, 728};
        SendMessageW(report.window(), qv::win::kDpiChanged, MAKEWPARAM(dpi, dpi),
                     reinterpret_cast<LPARAM>(&suggested));
        report.placeIn({0, 0, 1366, 728});
        RECT frame{};
        GetWindowRect(report.window(), &frame);
        EXPECT_GE(frame.left, 0);
        EXPECT_GE(frame.top, 0);
        EXPECT_LE(frame.right, 1366);
        EXPECT_LE(frame.bottom, 728);
        EXPECT_GT(frame.right - frame.left, 1000);
        // No horizontal scroll bar: the last column ends inside the list.
        RECT list{}, last{};
        GetClientRect(report.table(), &list);
        const int columns = Header_GetItemCount(ListView_GetHeader(report.table()));
        ASSERT_EQ(columns, 20);
        ListView_GetSubItemRect(report.table(), 0, columns - 1, LVIR_BOUNDS, &last);
        EXPECT_LE(last.right, list.right);
        // The spread row, the last, lies inside the list.
        const int rows = ListView_GetItemCount(report.table());
        ASSERT_EQ(rows, 14);
        RECT spread{};
        ListView_GetItemRect(report.table(), rows - 1, &spread, LVIR_BOUNDS);
        EXPECT_LE(spread.bottom, list.bottom);
    }

    divide(50);
    const auto layout = qv::win::classMeansLayout(700, 300, *report.report(), 2);
    EXPECT_GT(layout.every, 1);
    EXPECT_GT(layout.axis.low, 100);  // the means lie near 250, about 50 apart

    // A pause to look at the window on the real screen, no check.
    if (const char* pause = std::getenv("QV_GRAB_PAUSE")) {
        report.placeIn(qv::win::workAreaOf(report.window()));
        for (int i = 0; i < std::atoi(pause) * 20; ++i) {
            pump();
            Sleep(50);
        }
    }
}

// A picture's pixel as a colour reference.
COLORREF colourAt(const std::vector<uint32_t>& pixels, int width, int x, int y) {
    const uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

// Rows from the foot of the bars up to the highest bar (or line) pixel in column x: the
// bar's height; 0 when the column has no bar.
int barHeight(const std::vector<uint32_t>& pixels, int width, int x, int bottom) {
    int y = bottom - 1;
    while (y >= 0) {
        const COLORREF c = colourAt(pixels, width, x, y);
        if (c != qv::win::kBarColour && c != qv::win::kMeanLineColour) break;
        --y;
    }
    // A red line above an empty column is no bar.
    if (y == bottom - 1 || colourAt(pixels, width, x, bottom - 1) != qv::win::kBarColour) return 0;
    return bottom - 1 - y;
}

// The printer the tests choose instead of the print dialog: the test printer into `file`.
ReportWindow::PrinterChooser testPrinterInto(const std::filesystem::path& file, int& asked) {
    return [file, &asked](HWND, std::string&) {
        ++asked;
        qv::win::PrinterChoice p;
        p.device = kTestPrinter;
        p.output = file.wstring();
        return std::optional<qv::win::PrinterChoice>(p);
    };
}

TEST_F(ReportWindowTest, PrintsWhileTheWindowGoesOn) {
    ASSERT_EQ(installTestPrinter(), "") << "the test printer could not be made";
    rank(120);  // 30 a class: a page each
    divide(4);
    ReportWindow& report = openReport();
    EXPECT_EQ(textOf(report.printListsButton()), L"打印班级名单(&L)…");
    EXPECT_EQ(textOf(report.printReportButton()), L"打印报告(&P)…");
    EXPECT_TRUE(IsWindowEnabled(report.printListsButton()));
    const std::wstring note = textOf(report.note());
    const auto file = dir_.path() / "lists.ps";
    int asked = 0;
    report.setPrinterChooser(testPrinterInto(file, asked));

    // On the printing thread, after its first page: the window thread still answers, the
    // outputs are off, and a click on 立即开始分班 meanwhile starts no division. The program is
    // asked to end meanwhile: the job is finished first, then the request stands.
    struct During {
        bool answered = false;
        std::wstring note;
        bool outputsOff = false;
        int pages = 0;
    } during;
    dialogs_.inputs.push_back("3");
    HWND divideButton = window_->control("图形按钮3");
    const DWORD windowThread = GetCurrentThreadId();
    report.setAfterPrintedPage([&](int done, int) {
        ++during.pages;
        if (done != 1) return;
        wchar_t text[256] = {};
        DWORD_PTR got = 0;
        during.answered =
            SendMessageTimeoutW(report.note(), WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text),
                                SMTO_NORMAL, 60000, &got) != 0;
        during.note = text;
        during.outputsOff = !IsWindowEnabled(report.printListsButton()) &&
                            !IsWindowEnabled(report.printReportButton()) &&
                            !IsWindowEnabled(report.workbookButton());
        SendMessageTimeoutW(divideButton, BM_CLICK, 0, 0, SMTO_NORMAL, 60000, &got);
        PostThreadMessageW(windowThread, WM_QUIT, 7, 0);
    });
    click(report.printListsButton());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(during.pages, 4);
    EXPECT_TRUE(during.answered);
    EXPECT_EQ(during.note.rfind(L"正在打印，请稍候……", 0), 0u) << qv::win::gbk(during.note);
    EXPECT_TRUE(during.outputsOff);
    EXPECT_EQ(window_->session().classCount, 4);
    EXPECT_EQ(dialogs_.inputs.size(), 1u);  // the division's question was never asked

    // Afterwards: one page a class in the file, the message says so, the window as before.
    EXPECT_EQ(postScriptPages(fileText(file)), 4);
    ASSERT_EQ(dialogs_.messages().size(), 1u);
    EXPECT_EQ(wide(dialogs_.messages()[0].text), L"已送到打印机“QuorvelTestPS”，共4页。");
    EXPECT_FALSE(report.printing());
    EXPECT_FALSE(window_->session().busy());
    EXPECT_EQ(textOf(report.note()), note);
    EXPECT_TRUE(IsWindowEnabled(report.printListsButton()));
    EXPECT_TRUE(IsWindowEnabled(report.printReportButton()));
    EXPECT_TRUE(IsWindowEnabled(report.workbookButton()));
    MSG quit{};
    EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(quit.wParam, 7u);

    // The report: the figures of four classes on one page, the chart on the next.
    const auto reportFile = dir_.path() / "report.ps";
    report.setAfterPrintedPage({});
    report.setPrinterChooser(testPrinterInto(reportFile, asked));
    click(report.printReportButton());
    EXPECT_EQ(asked, 2);
    const std::string ps = fileText(reportFile);
    EXPECT_EQ(postScriptPages(ps), 2);
    EXPECT_NE(ps.find("%%Orientation: Landscape"), std::string::npos);
    ASSERT_EQ(dialogs_.messages().size(), 2u);
    EXPECT_EQ(wide(dialogs_.messages()[1].text), L"已送到打印机“QuorvelTestPS”，共2页。");
}

TEST_F(ReportWindowTest, PrintingThatDoesNotHappenSaysWhyAndLeavesTheWindowAsItWas) {
    ASSERT_EQ(installTestPrinter(), "") << "the test printer could not be made";
    rank(40);
    divide(2);
    ReportWindow& report = openReport();
    const std::wstring note = textOf(report.note());
    const auto missing = dir_.path() / "no such folder" / "lists.ps";
    struct Case {
        const char* what;
        ReportWindow::PrinterChooser chooser;
        std::wstring says;  // the message's beginning; nothing when empty
    };
    const std::vector<Case> cases = {
        {"the print dialog cancelled",
         [](HWND, std::string&) { return std::optional<qv::win::PrinterChoice>(); }, L""},
        {"no printer at all",
         [](HWND, std::string& why) {
             why = qv::texts::report::noPrinter;
             return std::optional<qv::win::PrinterChoice>();
         },
         L"这台电脑还没有安装打印机，无法打印。"},
        {"the job cannot go where it should",
         [&](HWND, std::string&) {
             qv::win::PrinterChoice p;
             p.device = kTestPrinter;
             p.output = missing.wstring();
             return std::optional<qv::win::PrinterChoice>(p);
         },
         L"打印机“QuorvelTestPS”"},
    };
    for (const Case& c : cases) {
        for (HWND button : {report.printListsButton(), report.printReportButton()}) {
            dialogs_.shown.clear();
            report.setPrinterChooser(c.chooser);
            click(button);
            const auto messages = dialogs_.messages();
            if (c.says.empty()) {
                EXPECT_TRUE(messages.empty()) << c.what;
            } else {
                ASSERT_EQ(messages.size(), 1u) << c.what;
                EXPECT_EQ(wide(messages[0].text).rfind(c.says, 0), 0u) << messages[0].text;
            }
            EXPECT_FALSE(std::filesystem::exists(missing.parent_path())) << c.what;
            EXPECT_FALSE(report.printing()) << c.what;
            EXPECT_FALSE(window_->session().busy()) << c.what;
            EXPECT_EQ(textOf(report.note()), note) << c.what;
            EXPECT_TRUE(IsWindowEnabled(report.printListsButton())) << c.what;
            EXPECT_TRUE(IsWindowEnabled(report.printReportButton())) << c.what;
        }
    }
}

TEST(ClassMeansChart, BarsStandAtTheClassMeansAndTheLineAtTheCohortMean) {
    // One student a class: class 1 scores 20, class 2 40, class 3 80 in every score; class 4
    // is empty.
    const auto& titles = qv::tables::recordFieldNames();
    qv::MemoryGrid records(std::vector<std::string>(titles.begin(), titles.end()));
    const int scores[] = {20, 40, 80};
    for (int i = 0; i < 3; ++i) {
        records.insertRow(i);
        records.setCellText(i, 0, std::to_string(1001 + i));
        records.setCellText(i, 1, "A" + std::to_string(i));
        records.setCellText(i, 2, "\xC4\xD0");  // 男
        for (int c = 3; c < 7; ++c) records.setCellText(i, c, std::to_string(scores[i]));
        records.setCellText(i, 7, std::to_string(i + 1));
    }
    const auto report = qv::report::computeBalance(records, 4);
    EXPECT_EQ(qv::text::gbkToUtf8(qv::win::chartTitle(report, 2)),
              "各班指标分数三平均分（全体平均 46.67，最大差距 60.00）");

    constexpr int kWidth = 640, kHeight = 360;
    const auto pixels = qv::win::classMeansPixels(kWidth, kHeight, report, 2);
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(kWidth) * kHeight);
    // Where the bars stand: the layout says which columns to look at, the pixels say how high.
    const auto layout = qv::win::classMeansLayout(kWidth, kHeight, report, 2);
    EXPECT_EQ(layout.axis.low, 0);  // means far apart against their height: bars from 0
    EXPECT_EQ(layout.every, 1);
    const int bottom = static_cast<int>(layout.plot.bottom);
    int heights[4];
    for (int i = 0; i < 4; ++i)
        heights[i] = barHeight(pixels, kWidth, layout.barLeft(i) + layout.barWidth() / 2, bottom);
    ASSERT_GT(heights[0], 10);
    EXPECT_NEAR(heights[1], 2 * heights[0], 2);
    EXPECT_NEAR(heights[2], 4 * heights[0], 3);
    EXPECT_EQ(heights[3], 0);  // the empty class has no bar
    // The cohort's line, 46.67 high, crosses the plot left of the first bar.
    const int x = static_cast<int>(layout.plot.left) + 3;
    int lineY = -1;
    for (int y = 0; y < bottom; ++y)
        if (colourAt(pixels, kWidth, x, y) == qv::win::kMeanLineColour) {
            lineY = y;
            break;
        }
    ASSERT_GE(lineY, 0);
    EXPECT_NEAR(bottom - lineY, heights[0] * 46.67 / 20, 3);
}

TEST(FillIn, PlacesTakeTheirValuesOnce) {
    const struct {
        std::string pattern;
        std::vector<std::string> values;
        std::string out;
    } cases[] = {
        {"%1\xB8\xF6\xB0\xE0%2",
         {"8", "400"},
         "8\xB8\xF6\xB0\xE0"
         "400"},  // 8个班400
        {"%2-%1", {"a", "b"}, "b-a"},
        {"%1", {"%2"}, "%2"},      // a value is not filled in again
        {"%1 %3", {"x"}, "x %3"},  // a place without a value stays
        {"100%", {"x"}, "100%"},
        {"%%1", {"x"}, "%x"},
    };
    for (const auto& c : cases) {
        std::vector<std::string_view> views(c.values.begin(), c.values.end());
        std::string out;
        switch (views.size()) {
            case 1:
                out = qv::win::fillIn(c.pattern, {views[0]});
                break;
            default:
                out = qv::win::fillIn(c.pattern, {views[0], views[1]});
                break;
        }
        EXPECT_EQ(out, c.out) << c.pattern;
    }
}

}  // namespace
