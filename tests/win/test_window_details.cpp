// What a user meets in the native windows beyond their commands: the report window's Alt
// keys, the windows following a change of density (WM_DPICHANGED, sent here as the system
// sends it when a window moves to a monitor of another scaling), and the pins window's mark on
// a class outside the division and its question before it makes a new pins file.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "forms/control_table.h"
#include "platform/files.h"
#include "session/commands.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "text/texts.h"
#include "win/main_window.h"
#include "win/pins_dialog.h"
#include "win/proportional_layout.h"
#include "win/report_window.h"
#include "win/window_class.h"
#include "win_support.h"

namespace {

using qv::win::MainWindow;
using qv::win::PinsDialog;
using qv::win::ReportWindow;
using qv::win::wide;
using namespace qv::testing;

// The height of the font a control draws with.
LONG fontHeightOf(HWND control) {
    LOGFONTW font{};
    const auto handle = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    if (!handle || !GetObjectW(handle, sizeof(font), &font)) return 0;
    return font.lfHeight;
}

// The program's 9-point font at `dpi`, as its height.
LONG ninePointHeight(UINT dpi) {
    return -static_cast<LONG>(std::lround(9.0 * dpi / 72.0));
}

// Sends what the system sends when the window moves to a monitor of `dpi`.
void changeDpi(HWND window, UINT dpi, RECT suggested) {
    SendMessageW(window, qv::win::kDpiChanged, MAKEWPARAM(dpi, dpi),
                 reinterpret_cast<LPARAM>(&suggested));
    pump();
}

RECT frameOf(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

// The main window over 12 students divided into 3 classes, its report window open.
class WindowDetailsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        initCommonControls();
        MainWindow::Options options;
        options.programDir = dir_.path();
        options.dialogs = &dialogs_;
        options.layout = &layout_;
        window_ = std::make_unique<MainWindow>(std::move(options));
        window_->session().paths.pins = dir_.path() / "h.ini";  // never the machine's own
        ShowWindow(window_->window(), SW_SHOWNORMAL);
        pump();
        qv::Grid& working = window_->session().ui.workingGrid;
        for (int i = 0; i < 12; ++i) {
            working.insertRow(i);
            const std::string score = std::to_string(60 + 3 * i);
            const std::string cells[] = {std::to_string(1001 + i),
                                         "S" + std::to_string(i),
                                         i % 2 ? "\xC4\xD0" : "\xC5\xAE",  // 男 女
                                         score,
                                         score,
                                         score,
                                         std::to_string(3 * (60 + 3 * i))};
            for (int k = 0; k < 7; ++k) working.setCellText(i, k, cells[k]);
        }
        dialogs_.inputs.push_back("3");
        qv::commands::divide(window_->session());
        ASSERT_EQ(window_->session().classCount, 3);
        window_->afterDivision();
        dialogs_.shown.clear();
    }
    void TearDown() override {
        qv::win::onDialogShown = nullptr;
        window_.reset();
        pump();
    }

    // A key as the message loop hands it over.
    bool key(HWND to, UINT message, WPARAM wp) {
        MSG m{to, message, wp, 1, 0, {}};
        return window_->translateShortcut(m) || window_->translateNavigation(m);
    }

    TempDir dir_;
    ScriptedDialogs dialogs_;
    qv::win::ProportionalLayout layout_;
    std::unique_ptr<MainWindow> window_;
};

// Each button and the chart's controls by Alt and its letter, from the table; the letter is
// underlined in the text, which keeps its words.
TEST_F(WindowDetailsTest, TheReportWindowsControlsHaveAltKeys) {
    ReportWindow& report = window_->reportWindow();
    report.show();
    pump();
    int asked = 0;
    report.setPrinterChooser([&asked](HWND, std::string&) {
        ++asked;
        return std::optional<qv::win::PrinterChoice>();  // cancelled
    });
    EXPECT_EQ(textOf(report.workbookButton()), L"导出到EXCEL(&E)");
    EXPECT_EQ(textOf(report.printListsButton()), L"打印班级名单(&L)…");
    EXPECT_EQ(textOf(report.printReportButton()), L"打印报告(&P)…");
    EXPECT_EQ(textOf(report.smallChartsBox()), L"四项分数各一小图(&A)");

    SetFocus(report.table());
    ASSERT_TRUE(key(report.table(), WM_SYSCHAR, L'e'));
    ASSERT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_EQ(dialogs_.shown[0].kind, "save");  // cancelled: nothing written
    ASSERT_TRUE(key(report.table(), WM_SYSCHAR, L'l'));
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(key(report.table(), WM_SYSCHAR, L'p'));
    EXPECT_EQ(asked, 2);
    ASSERT_TRUE(key(report.table(), WM_SYSCHAR, L's'));
    EXPECT_EQ(GetFocus(), report.scoreBox());  // 图表显示(S)： names the list after it
    ASSERT_TRUE(key(GetFocus(), WM_SYSCHAR, L'a'));
    EXPECT_EQ(SendMessageW(report.smallChartsBox(), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_FALSE(IsWindowEnabled(report.scoreBox()));  // the four charts need no choice
    EXPECT_EQ(dialogs_.messages().size(), 0u);
}

// The report window takes the suggested place and lays itself out again in fonts of the new
// density; back at 96 dpi it is as it was.
TEST_F(WindowDetailsTest, TheReportWindowFollowsANewDensity) {
    ReportWindow& report = window_->reportWindow();
    report.show();
    pump();
    HWND window = report.window();
    const RECT before = frameOf(window);
    const qv::layout::Rect buttonBefore = placeOf(report.workbookButton());
    const int classColumnBefore = ListView_GetColumnWidth(report.table(), 0);
    ASSERT_EQ(report.dpi(), 96u) << "the tests run at 96 dpi";
    EXPECT_EQ(fontHeightOf(report.workbookButton()), ninePointHeight(96));

    const RECT suggested{40, 30, 40 + 1500, 30 + 1000};
    changeDpi(window, 144, suggested);
    const RECT now = frameOf(window);
    EXPECT_EQ(now.left, suggested.left);
    EXPECT_EQ(now.top, suggested.top);
    EXPECT_EQ(now.right, suggested.right);
    EXPECT_EQ(now.bottom, suggested.bottom);
    EXPECT_EQ(report.dpi(), 144u);
    for (HWND w : {report.workbookButton(), report.table(), report.note(), report.scoreBox()})
        EXPECT_EQ(fontHeightOf(w), ninePointHeight(144));
    const qv::layout::Rect button = placeOf(report.workbookButton());
    EXPECT_EQ(button.width, buttonBefore.width * 3 / 2);
    EXPECT_EQ(button.height, buttonBefore.height * 3 / 2);
    // The buttons stay at the right edge of the wider window.
    RECT client{};
    GetClientRect(window, &client);
    const qv::layout::Rect last = placeOf(report.printReportButton());
    EXPECT_EQ(last.x + last.width, client.right - MulDiv(8, 144, 96));
    // Every row still in sight, the columns measured again in the larger font.
    RECT list{}, spread{};
    GetClientRect(report.table(), &list);
    ListView_GetItemRect(report.table(), ListView_GetItemCount(report.table()) - 1, &spread,
                         LVIR_BOUNDS);
    EXPECT_LE(spread.bottom, list.bottom);
    EXPECT_GT(ListView_GetColumnWidth(report.table(), 0), classColumnBefore);

    changeDpi(window, 96, before);
    EXPECT_EQ(fontHeightOf(report.workbookButton()), ninePointHeight(96));
    EXPECT_EQ(placeOf(report.workbookButton()), buttonBefore);
}

// The main window takes the suggested place; its controls keep their share of the window and
// take the fonts of the new density.
TEST_F(WindowDetailsTest, TheMainWindowFollowsANewDensity) {
    HWND window = window_->window();
    HWND grid = window_->divisionGrid().window();
    RECT client{};
    GetClientRect(window, &client);
    const qv::layout::Rect gridBefore = placeOf(grid);
    EXPECT_EQ(fontHeightOf(grid), ninePointHeight(96));

    RECT outer = frameOf(window);
    const int width = outer.right - outer.left, height = outer.bottom - outer.top;
    const RECT suggested{20, 20, 20 + width * 3 / 2, 20 + height * 3 / 2};
    changeDpi(window, 144, suggested);
    const RECT now = frameOf(window);
    EXPECT_EQ(now.left, suggested.left);
    EXPECT_EQ(now.right, suggested.right);
    EXPECT_EQ(now.bottom, suggested.bottom);
    EXPECT_EQ(window_->dpi(), 144u);
    EXPECT_EQ(fontHeightOf(grid), ninePointHeight(144));
    EXPECT_EQ(fontHeightOf(window_->control(qv::ui::main_window::helpButton)),
              ninePointHeight(144));
    RECT after{};
    GetClientRect(window, &after);
    const qv::layout::Rect gridNow = placeOf(grid);
    EXPECT_NEAR(gridNow.x, MulDiv(gridBefore.x, after.right, client.right), 1);
    EXPECT_NEAR(gridNow.width, MulDiv(gridBefore.width, after.right, client.right), 1);
    EXPECT_NEAR(gridNow.y, MulDiv(gridBefore.y, after.bottom, client.bottom), 1);
    EXPECT_NEAR(gridNow.height, MulDiv(gridBefore.height, after.bottom, client.bottom), 1);
}

// On a screen smaller than the window (high scaling on a laptop's screen) the window is made
// to fit before it is first shown: every control it shows stays inside it.
TEST(MainWindowPlace, AWindowMadeSmallerBeforeItIsShownKeepsEveryControlInside) {
    initCommonControls();
    TempDir dir;
    ScriptedDialogs dialogs;
    qv::win::ProportionalLayout layout;
    MainWindow::Options options;
    options.programDir = dir.path();
    options.dialogs = &dialogs;
    options.layout = &layout;
    MainWindow window(std::move(options));
    HWND w = window.window();
    RECT designClient{};
    GetClientRect(w, &designClient);
    std::vector<std::pair<HWND, qv::layout::Rect>> design;
    for (const qv::ui::Control& row : qv::ui::main_window::all)
        if (HWND c = window.control(row); c && row.visible) design.push_back({c, placeOf(c)});
    RECT frame = frameOf(w);
    SetWindowPos(w, nullptr, 0, 0, (frame.right - frame.left) * 3 / 4,
                 (frame.bottom - frame.top) * 3 / 4, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    ShowWindow(w, SW_SHOWNORMAL);
    pump();
    RECT client{};
    GetClientRect(w, &client);
    int shown = 0;
    // What lay inside the window at its design size lies inside it now (the status line is
    // wider than the window by design).
    for (const auto& [c, before] : design) {
        ASSERT_TRUE(IsWindowVisible(c));
        ++shown;
        const qv::layout::Rect place = placeOf(c);
        if (before.x + before.width <= designClient.right) {
            EXPECT_LE(place.x + place.width, client.right + 1) << GetDlgCtrlID(c);
        }
        if (before.y + before.height <= designClient.bottom) {
            EXPECT_LE(place.y + place.height, client.bottom + 1) << GetDlgCtrlID(c);
        }
    }
    EXPECT_GT(shown, 10);
}

// Pixels of the list as it draws itself, its owner's colours included.
std::vector<uint32_t> listPixels(HWND list, RECT& client) {
    GetClientRect(list, &client);
    return qv::win::paintedPixels(client.right, client.bottom, [list](HDC dc) {
        SendMessageW(list, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc),
                     PRF_CLIENT | PRF_ERASEBKGND);
    });
}

// How many pixels of a list cell have that colour.
int pixelsOf(HWND list, int row, int column, COLORREF colour) {
    RECT client{}, cell{};
    const std::vector<uint32_t> pixels = listPixels(list, client);
    ListView_GetSubItemRect(list, row, column, LVIR_LABEL, &cell);
    const uint32_t want = (static_cast<uint32_t>(GetRValue(colour)) << 16) |
                          (static_cast<uint32_t>(GetGValue(colour)) << 8) | GetBValue(colour);
    int n = 0;
    for (LONG y = std::max<LONG>(0, cell.top); y < std::min(cell.bottom, client.bottom); ++y)
        for (LONG x = std::max<LONG>(0, cell.left); x < std::min(cell.right, client.right); ++x)
            if ((pixels[static_cast<std::size_t>(y) * client.right + x] & 0xFFFFFF) == want) ++n;
    return n;
}

// In a division of 3 classes, a class of 5 or 0 is marked as soon as it is typed and the mark
// goes when the class is one of 1 .. 3; saving a pins file that does not exist yet asks first:
// 取消 writes nothing and keeps the window, 确定 writes the file. The window follows a new
// density too.
TEST_F(WindowDetailsTest, PinsWindowMarksAClassOutsideTheDivisionAndAsksBeforeANewFile) {
    const auto pins = window_->session().paths.pins;
    ASSERT_FALSE(std::filesystem::exists(pins));
    const COLORREF mark = RGB(255, 228, 228);
    bool shown = false;
    qv::win::onDialogShown = [&](HWND dialog) {
        PinsDialog* d = PinsDialog::of(dialog);
        ASSERT_NE(d, nullptr);
        shown = true;
        HWND list = d->control("list");
        click(d->control("add"));
        ASSERT_EQ(ListView_GetItemCount(list), 1);
        SetWindowTextW(d->control("number"), L"1001");
        const struct {
            const wchar_t* typed;
            bool marked;
        } cases[] = {{L"5", true}, {L"0", true}, {L"3", false}, {L"4", true}, {L"1", false}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.typed);
            ListView_SetItemState(list, 0, LVIS_SELECTED, LVIS_SELECTED);
            SetWindowTextW(d->control("class"), c.typed);
            EXPECT_EQ(shownCell(list, 0, 2), c.typed);
            // Not chosen, so the row shows its own colours.
            ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
            const int marked = pixelsOf(list, 0, 2, mark);
            if (c.marked)
                EXPECT_GT(marked, 20);
            else
                EXPECT_EQ(marked, 0);
        }
        // The 学号 of no roster student is not the class's mark.
        EXPECT_EQ(pixelsOf(list, 0, 0, mark), 0);

        // A new density: the controls grow with it, in its font.
        HWND save = d->control("save");
        const qv::layout::Rect saveBefore = placeOf(save);
        RECT frame = frameOf(dialog);
        frame.right = frame.left + (frame.right - frame.left) * 3 / 2;
        frame.bottom = frame.top + (frame.bottom - frame.top) * 3 / 2;
        changeDpi(dialog, 144, frame);
        EXPECT_EQ(frameOf(dialog).right, frame.right);
        EXPECT_EQ(placeOf(save).width, saveBefore.width * 3 / 2);
        EXPECT_EQ(placeOf(save).x, saveBefore.x * 3 / 2);
        EXPECT_EQ(fontHeightOf(save), ninePointHeight(144));

        dialogs_.okCancelAnswers.push_back(qv::Answer::Cancel);
        click(save);
        ASSERT_EQ(dialogs_.messages().size(), 1u);
        EXPECT_EQ(dialogs_.messages()[0].kind, "okCancel");
        EXPECT_EQ(dialogs_.messages()[0].text,
                  std::string(qv::texts::adjust::pinsCreateBefore) +
                      qv::platform::pathToText(std::filesystem::absolute(pins)) +
                      std::string(qv::texts::adjust::pinsCreateAfter));
        EXPECT_FALSE(std::filesystem::exists(pins));
        EXPECT_TRUE(IsWindow(dialog));
        dialogs_.okCancelAnswers.push_back(qv::Answer::Ok);
        click(save);
    };
    SendMessageW(window_->window(), WM_COMMAND, MAKEWPARAM(qv::win::AdjustActions::kPins, 0), 0);
    ASSERT_TRUE(shown);
    EXPECT_EQ(dialogs_.messages().size(), 2u);
    ASSERT_TRUE(std::filesystem::exists(pins));
    std::vector<uint8_t> raw;
    ASSERT_TRUE(qv::platform::readWholeFile(pins, raw));
    const std::string file(raw.begin(), raw.end());
    EXPECT_NE(file.find("a=1001"), std::string::npos) << file;
    EXPECT_NE(file.find("a1=1"), std::string::npos) << file;
}

}  // namespace
