// The native main window: controls at start, what stays hidden, the class-view label,
// provisioning, the picture buttons, and which command every click reaches.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "forms/control_table.h"
#include "platform/files.h"
#include "startup/provision.h"
#include "support/main_window_cases.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "text/codec.h"
#include "text/texts.h"
#include "win/main_window.h"
#include "win/picture_button.h"
#include "win/wide_text.h"
#include "win/win_dialogs.h"
#include "win_support.h"

namespace {

using qv::win::MainWindow;
using namespace qv::testing;
namespace cases = qv::testing::main_window_cases;

// What a click reached: the command, whether the busy guard was up, and for header clicks
// the grid and column.
struct Call {
    std::string command;
    bool busy = false;
    // These two keep their defaults for commands that concern no grid.
    qv::Grid* grid = nullptr;
    int column = -1;
};

// Stands in for the real commands and keeps what reached it, in order. The functions it hands out
// hold its address, so it must stay in place and outlive the window that received them.
struct Recorder {
    std::vector<Call> calls;
    std::function<void()> during;  // runs inside every recorded command

    void record(qv::Session& s, const std::string& name, qv::Grid* grid = nullptr,
                int column = -1) {
        // The busy state is read before `during` runs, so it is the state in which the command was
        // entered.
        calls.push_back({name, s.busy(), grid, column});
        if (during) {
            // Moved into a local before the call, so the hook can set a new `during` without
            // destroying the function that is running.
            auto inner = std::move(during);
            inner();
        }
    }

    qv::CommandSet commands() {
        qv::CommandSet set;
        // Also calls the callback it is given, which lets a test see whether the window's own
        // import hook is reached.
        set.importRoster = [this](qv::Session& s, const std::function<void()>& showImport) {
            record(s, "importRoster");
            showImport();
        };
        set.divide = [this](qv::Session& s) { record(s, "divide"); };
        set.promptedView = [this](qv::Session& s) { record(s, "promptedView"); };
        set.view = [this](qv::Session& s) { record(s, "view"); };
        set.exportDivisionGrid = [this](qv::Session& s) { record(s, "exportDivisionGrid"); };
        set.exportClassGrid = [this](qv::Session& s) { record(s, "exportClassGrid"); };
        set.headerClicked = [this](qv::Session& s, qv::Grid& grid, int32_t column) {
            // The grid's address is kept, not its contents: a test checks which grid object was
            // reported.
            record(s, "headerClicked", &grid, column);
        };
        return set;
    }
};

class MainWindowTest : public ::testing::Test {
  protected:
    // The list views and their headers need their window classes registered before a window that
    // contains them is created.
    void SetUp() override { initCommonControls(); }

    // `ownDialogs`: the window's real dialogs, wait cursor and event pump.
    void open(bool recorded = true, bool ownDialogs = false) {
        MainWindow::Options options;
        // The window works in a temporary folder, so the data files it creates stay out of the
        // real program's folder and each test starts without them.
        options.programDir = dir_.path();
        options.dialogs = ownDialogs ? nullptr : &dialogs_;
        if (recorded) options.commands = recorder_.commands();
        window_ = std::make_unique<MainWindow>(std::move(options));
        // This ends open() alone; the calling test would still go on with window_ set.
        ASSERT_NE(window_->window(), nullptr);
        ShowWindow(window_->window(), SW_SHOWNORMAL);
        UpdateWindow(window_->window());
        // Handles what creation and showing left in the queue, so a test begins with a settled
        // window.
        pump();
    }

    HWND control(const char* name) {
        HWND w = window_->control(name);
        // EXPECT rather than ASSERT, because a function that returns a value cannot use ASSERT.
        // The caller receives the null handle and goes on.
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // The order of these members matters. They are destroyed from the last to the first, so the
    // window goes before the dialogs and the recorder it points to, and before its folder.
    TempDir dir_;
    ScriptedDialogs dialogs_;
    Recorder recorder_;
    std::unique_ptr<MainWindow> window_;
};

// 关于: the last item of the window's system menu, and F1 from a control of the window.
TEST_F(MainWindowTest, AboutFromTheSystemMenuAndF1) {
    open();
    int shown = 0;
    window_->addAbout([&shown] { ++shown; });
    // FALSE returns the window's own copy of the menu; TRUE would reset it and lose the added
    // item.
    HMENU menu = GetSystemMenu(window_->window(), FALSE);
    // Positions count from zero, so the last item is the count less one.
    const int last = GetMenuItemCount(menu) - 1;
    wchar_t item[64]{};
    GetMenuStringW(menu, last, item, 64, MF_BYPOSITION);
    EXPECT_EQ(std::wstring(item), qv::win::wide(qv::texts::dataFolder::aboutCaption) + L"(&A)...");
    ASSERT_EQ(GetMenuItemID(menu, last), MainWindow::kAboutCommand);

    // Sent, not posted: the handler has finished when the call returns, and the counter can be
    // read at once.
    SendMessageW(window_->window(), WM_SYSCOMMAND, MainWindow::kAboutCommand, 0);
    EXPECT_EQ(shown, 1);
    SendMessageW(window_->window(), WM_SYSCOMMAND, SC_RESTORE, 0);  // other items as before
    EXPECT_EQ(shown, 1);

    HWND box = control("编辑框2");
    SetFocus(box);
    HELPINFO help{sizeof help, HELPINFO_WINDOW, GetDlgCtrlID(box), box, 0, {}};
    // The message goes to the box, not to the window. The counter rises only if the help request
    // finds its way from the control up to its parent.
    SendMessageW(box, WM_HELP, 0, reinterpret_cast<LPARAM>(&help));  // what F1 sends
    EXPECT_EQ(shown, 2);
}

// The keyboard as the message loop hands it over: shortcuts first, then the keys that move
// between controls.
bool key(MainWindow& window, HWND to, UINT message, WPARAM wp) {
    // The 1 is the key's repeat count; the message's time and pointer position are left at zero.
    MSG m{to, message, wp, 1, 0, {}};
    // Navigation is asked only if no shortcut took the key. The result says whether either of them
    // did; nothing is dispatched to the control itself.
    return window.translateShortcut(m) || window.translateNavigation(m);
}

// The five commands by their function keys, from any control, the statistics box too; F1 and
// the 帮助 button (Alt+H) open the help.
TEST_F(MainWindowTest, EveryCommandHasItsKey) {
    open();
    int help = 0;
    window_->addAbout([&help] { ++help; });
    // One start is a list and the other an edit box, which would otherwise keep keys for itself.
    for (const char* from : {"超级列表框2", "编辑框3"}) {
        for (const auto& c : cases::kCommandKeys) {
            SCOPED_TRACE(std::string(from) + " " + c.command);
            recorder_.calls.clear();
            // The codes of the function keys are consecutive: 5 gives VK_F1 + 4, which is VK_F5.
            const auto fKey = static_cast<WPARAM>(VK_F1 + c.functionKey - 1);
            ASSERT_TRUE(key(*window_, control(from), WM_KEYDOWN, fKey));
            ASSERT_EQ(recorder_.calls.size(), 1u);
            EXPECT_EQ(recorder_.calls[0].command, c.command);
            // A shortcut must raise the same busy guard as a click.
            EXPECT_TRUE(recorder_.calls[0].busy);
        }
    }
    // F6 is tried apart from the table because it opens a window and its effect is read from
    // there, not from the recorder.
    ASSERT_TRUE(key(*window_, control("超级列表框3"), WM_KEYDOWN, VK_F6));
    HWND report = window_->reportWindow().window();
    EXPECT_TRUE(IsWindowVisible(report));
    // Esc closes the report window, as it closes a dialog.
    ASSERT_TRUE(key(*window_, window_->reportWindow().table(), WM_KEYDOWN, VK_ESCAPE));
    EXPECT_FALSE(IsWindowVisible(report));

    ASSERT_TRUE(key(*window_, control("超级列表框2"), WM_KEYDOWN, VK_F1));
    EXPECT_EQ(help, 1);
    HWND helpButton = window_->control(qv::ui::main_window::helpButton);
    EXPECT_TRUE(IsWindowVisible(helpButton));
    EXPECT_EQ(textOf(helpButton), L"帮助(&H)");
    // Alt with a letter arrives as WM_SYSCHAR. The lower-case h has to match the H marked in the
    // caption.
    ASSERT_TRUE(key(*window_, control("超级列表框2"), WM_SYSCHAR, L'h'));
    EXPECT_EQ(help, 2);
}

// Tab goes along the row of buttons, then the grids and the statistics box, and round; Enter
// on a picture button runs it.
TEST_F(MainWindowTest, TabGoesAlongTheLayoutAndEnterRunsTheFocusedButton) {
    open();
    SetForegroundWindow(window_->window());
    const auto& order = cases::kTabOrder;
    SetFocus(control(order[0]));
    for (std::size_t i = 1; i < std::size(order); ++i) {
        // Each Tab is sent to the control that really has the focus, so the walk depends on the
        // step before it. On failure the message names the control that was being left.
        ASSERT_TRUE(key(*window_, GetFocus(), WM_KEYDOWN, VK_TAB)) << order[i - 1];
        EXPECT_EQ(GetFocus(), control(order[i])) << order[i];
    }
    SetFocus(control("图形按钮3"));
    ASSERT_TRUE(key(*window_, GetFocus(), WM_KEYDOWN, VK_RETURN));
    // Exactly one call: Enter must not run the command through both the shortcut and the button.
    ASSERT_EQ(recorder_.calls.size(), 1u);
    EXPECT_EQ(recorder_.calls[0].command, "divide");
}

TEST_F(MainWindowTest, ControlsStandAtTheirDesignPlacesWithTheirTexts) {
    open();
    EXPECT_EQ(textOf(window_->window()), L"Quorvel V1.1");
    RECT outer{};
    GetWindowRect(window_->window(), &outer);
    // The design size is that of the whole window with its frame and title bar, so it is compared
    // with the window rectangle, not the client area.
    EXPECT_EQ(outer.right - outer.left, MainWindow::kDesignOuterSize.cx);
    EXPECT_EQ(outer.bottom - outer.top, MainWindow::kDesignOuterSize.cy);
    for (const qv::ui::Control& row : qv::ui::main_window::all) {
        SCOPED_TRACE(std::string(row.name));
        // Looked up by its table row here and by its design name below; both ways must lead to the
        // same handle. The design name is stored as GBK and converted to UTF-8 first.
        HWND w = window_->control(row);
        ASSERT_NE(w, nullptr);
        // The design's name finds the same control.
        EXPECT_EQ(window_->control(qv::text::gbkToUtf8(row.objectName)), w);
        EXPECT_EQ(GetParent(w), window_->window());
        EXPECT_EQ(placeOf(w),
                  (qv::layout::Rect{row.place.x, row.place.y, row.place.width, row.place.height}));
        EXPECT_EQ(textOf(w), qv::win::wide(row.text));
        // A child counts as visible only while its parents are visible too, so this comparison
        // relies on open() having shown the window.
        EXPECT_EQ(IsWindowVisible(w) != FALSE, row.visible);
    }
    // What the design says, read from the screen: the first card and the status line.
    EXPECT_EQ(textOf(control("图形按钮1")), L"导入学生数据");
    EXPECT_EQ(textOf(control("透明标签4")), L"欢迎使用自动分班程序！");
}

TEST_F(MainWindowTest, NeverShownControlsStayHiddenWhenMaximised) {
    open();
    // Maximising moves and resizes the controls, and doing so must not show one that the table
    // marks as hidden.
    ShowWindow(window_->window(), SW_MAXIMIZE);
    pump();
    for (const qv::ui::Control& row : qv::ui::main_window::all) {
        EXPECT_EQ(IsWindowVisible(window_->control(row)) != FALSE, row.visible) << row.name;
    }
}

TEST_F(MainWindowTest, GridsStartEmptyWithTheirColumns) {
    open();
    const auto columns = static_cast<int>(std::size(cases::kRecordTitles));
    for (const char* name : cases::kShownGrids) {
        SCOPED_TRACE(name);
        HWND list = control(name);
        EXPECT_EQ(ListView_GetItemCount(list), 0);
        EXPECT_EQ(Header_GetItemCount(ListView_GetHeader(list)), columns);
        // With LVS_OWNERDATA the list stores no cell texts; it knows only a row count and asks its
        // owner for the rest.
        EXPECT_TRUE(GetWindowLongPtrW(list, GWL_STYLE) & LVS_OWNERDATA);
        for (int c = 0; c < columns; ++c) {
            EXPECT_EQ(columnTitle(list, c), wideFromUtf8(cases::kRecordTitles[c]));
            EXPECT_EQ(ListView_GetColumnWidth(list, c), cases::kRecordWidths[c]);
        }
    }
    // The working grid has its own column count and one width for all its columns, while the shown
    // grids have a width for each. Its titles are the first of the same title row.
    HWND working = control(cases::kWorkingGrid);
    EXPECT_EQ(Header_GetItemCount(ListView_GetHeader(working)), cases::kWorkingColumns);
    for (int c = 0; c < cases::kWorkingColumns; ++c) {
        EXPECT_EQ(columnTitle(working, c), wideFromUtf8(cases::kRecordTitles[c]));
        EXPECT_EQ(ListView_GetColumnWidth(working, c), cases::kWorkingWidth);
    }
}

TEST_F(MainWindowTest, TheCreatedEventProvisionsTheDataFiles) {
    open();
    // Replacing the commands does not affect this: the files must be there as soon as open()
    // returns, with no command run.
    for (const auto& file : qv::startup::dataFiles()) {
        // The names are UTF-8. A path made from a plain char string would be read in the system's
        // code page on Windows.
        EXPECT_TRUE(qv::platform::exists(dir_.path() / std::filesystem::u8path(file.name)))
            << file.name;
    }
}

TEST_F(MainWindowTest, ClassViewLabelFollowsItsBox) {
    open();
    // Digits, nothing, and a character that is not a digit: the label repeats the box's text as it
    // is, without checking it. The local name hides the namespace alias `cases` here.
    const struct {
        const wchar_t* box;
        const wchar_t* label;
    } cases[] = {{L"12", L"查看(12)班信息"}, {L"", L"查看()班信息"}, {L"三", L"查看(三)班信息"}};
    for (const auto& c : cases) {
        SetWindowTextW(control("编辑框2"), c.box);
        // No messages are pumped in between, so the label must have changed by the time
        // SetWindowTextW returns.
        EXPECT_EQ(textOf(control("透明标签5")), c.label);
    }
    // The commands' port reaches the same label.
    window_->session().ui.viewClassBox.setText("7");
    // The port speaks GBK, so these bytes are the same label text with 7 in the brackets.
    EXPECT_EQ(window_->session().ui.viewClassLabel.text(),
              "\xB2\xE9\xBF\xB4(7)\xB0\xE0\xD0\xC5\xCF\xA2");
}

// Appends are gathered and put into the box at once; the box shows them as soon as the
// window handles its messages, and a reader of the text never misses any.
TEST_F(MainWindowTest, StatisticsAppendsReachTheBoxWholeAndInOrder) {
    open();
    qv::TextControl& box = window_->session().ui.statistics;
    box.setText("");
    box.append("a\r\n");
    box.append("b\r\n");
    pump();
    EXPECT_EQ(textOf(control("编辑框3")), L"a\r\nb\r\n");
    box.append("c");
    // Nothing has been pumped since "c" was appended, so the reader must count text that is still
    // waiting.
    EXPECT_EQ(box.text(), "a\r\nb\r\nc");
    EXPECT_EQ(textOf(control("编辑框3")), L"a\r\nb\r\nc");
    // Setting the text drops an append that is still waiting. If it survived, the pump below would
    // bring it into the box after the x.
    box.append("dropped");
    box.setText("x");
    pump();
    EXPECT_EQ(textOf(control("编辑框3")), L"x");
}

TEST_F(MainWindowTest, EveryClickReachesItsCommandInsideTheBusyGuard) {
    open();
    int importWindows = 0;
    // Replaces the opening of the import window with a counter, so no window appears.
    window_->showImportWindow = [&] { ++importWindows; };
    for (const auto& c : cases::kClicks) {
        SCOPED_TRACE(c.control);
        // Cleared for each click, so a call left over from the click before cannot satisfy the
        // checks.
        recorder_.calls.clear();
        click(control(c.control));
        ASSERT_EQ(recorder_.calls.size(), 1u);
        EXPECT_EQ(recorder_.calls[0].command, c.command);
        EXPECT_TRUE(recorder_.calls[0].busy);
        // The guard was up inside the command and must be down again once the click has returned,
        // or the next click would be ignored.
        EXPECT_FALSE(window_->session().busy());
    }
    // The recorded import calls its callback each time, and over the whole table of clicks the
    // window's hook must have run twice.
    EXPECT_EQ(importWindows, 2);
}

TEST_F(MainWindowTest, HeaderClicksReportGridAndColumn) {
    open();
    // Two columns of one grid and one of the other, so neither a fixed column nor a fixed grid
    // could pass.
    const struct {
        const char* grid;
        qv::Grid* expected;
        int column;
    } cases[] = {{"超级列表框2", &window_->divisionGrid().grid(), 0},
                 {"超级列表框2", &window_->divisionGrid().grid(), 6},
                 {"超级列表框3", &window_->classGrid().grid(), 7}};
    for (const auto& c : cases) {
        recorder_.calls.clear();
        clickHeader(control(c.grid), c.column);
        ASSERT_EQ(recorder_.calls.size(), 1u) << c.grid << " " << c.column;
        EXPECT_EQ(recorder_.calls[0].command, "headerClicked");
        EXPECT_EQ(recorder_.calls[0].grid, c.expected);
        EXPECT_EQ(recorder_.calls[0].column, c.column);
    }
    // The working grid has no handler.
    recorder_.calls.clear();
    clickHeader(control("超级列表框1"), 0);
    EXPECT_TRUE(recorder_.calls.empty());
}

TEST_F(MainWindowTest, AClickWhileACommandRunsIsIgnoredAndTheWaitCursorGoesWithIt) {
    // Uses the window's own dialogs, because the test reads the real wait cursor and needs the
    // real event pump.
    open(/*recorded=*/true, /*ownDialogs=*/true);
    // Inside the division, the command sets the wait cursor and lets the queue run while
    // the user clicks the export picture and a column header.
    bool waitingInside = false;
    recorder_.during = [&] {
        window_->session().ui.dialogs.waitCursor();
        waitingInside = qv::win::waitCursorShown();
        // Posted, so the click waits in the queue until processEvents() below delivers it, while
        // the division is still running.
        PostMessageW(control("图形按钮5"), BM_CLICK, 0, 0);
        clickHeader(control("超级列表框2"), 1);
        window_->session().ui.dialogs.processEvents();
    };
    click(control("图形按钮3"));
    // One call only: the clicks made during the division were not recorded as commands.
    ASSERT_EQ(recorder_.calls.size(), 1u);
    EXPECT_EQ(recorder_.calls[0].command, "divide");
    EXPECT_TRUE(waitingInside);
    // Nothing here resets the cursor; it has to go when the command ends.
    EXPECT_FALSE(qv::win::waitCursorShown());
    // Once it has ended, the next click runs.
    click(control("图形按钮5"));
    // Two and not more: the ignored clicks were dropped, not saved up to run after the division.
    ASSERT_EQ(recorder_.calls.size(), 2u);
    EXPECT_EQ(recorder_.calls[1].command, "exportDivisionGrid");
}

TEST_F(MainWindowTest, PictureButtonsShowTheirPicturesAndTheHand) {
    open();
    for (const char* name : {"图形按钮1", "图形按钮3", "图形按钮4", "图形按钮5", "图形按钮6"}) {
        SCOPED_TRACE(name);
        const qv::win::PictureButton* button = window_->pictureButton(name);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(IsWindowEnabled(button->window()));
        // The type of a button is a number in the low bits of its style, not a flag, so it is
        // masked out and compared whole.
        EXPECT_EQ(GetWindowLongPtrW(button->window(), GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);

        // Has the form the system uses: the window under the pointer, then the hit area and the
        // mouse message that caused it.
        SendMessageW(button->window(), WM_SETCURSOR, reinterpret_cast<WPARAM>(button->window()),
                     MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_HAND));

        SendMessageW(button->window(), WM_MOUSEMOVE, 0, MAKELPARAM(20, 20));
        EXPECT_TRUE(button->hovered());
        // Sent by hand, since the real pointer need not be over the button and no leave message
        // can be counted on.
        SendMessageW(button->window(), WM_MOUSELEAVE, 0, 0);
        EXPECT_FALSE(button->hovered());
    }
}

TEST(PicturePainting, HoverAndPressedPicturesDifferAndTheCaptionIsDrawn) {
    using Glyph = qv::win::PictureButton::Glyph;
    for (Glyph g : {Glyph::Import, Glyph::Divide, Glyph::View, Glyph::Export, Glyph::Report}) {
        // The four pictures differ from a neighbour in one property each, so every inequality
        // below tests that property alone.
        const auto normal = qv::win::picturePixels(208, 75, L"导入学生数据", g, false);
        const auto hover = qv::win::picturePixels(208, 75, L"导入学生数据", g, true);
        const auto pressed = qv::win::picturePixels(208, 75, L"导入学生数据", g, true, true);
        const auto noCaption = qv::win::picturePixels(208, 75, L"", g, false);
        // One value per pixel, row after row: 208 * 75 = 15600.
        ASSERT_EQ(normal.size(), 208u * 75u);
        EXPECT_NE(normal, hover);
        EXPECT_NE(hover, pressed);
        EXPECT_NE(normal, noCaption);
        // The corners show the window's background, the middle of the icon is not it.
        const uint32_t face = normal[0];
        // Row 37, column 40, which is index 7736: half-way down the picture, near its left side.
        EXPECT_NE(normal[37 * 208 + 40], face);
    }
}

TEST(InputBox, TakesOnlyDigitsAndMinusAndStartsWithTheInitialTextSelected) {
    initCommonControls();
    // Start values that differ from the expected 0 and 2, so a selection that was never read fails
    // the test.
    DWORD selStart = 1, selEnd = 0;
    std::wstring title, prompt, ok, cancel;
    // Runs while the dialog is open. askIntegerText() returns only after the dialog has closed, so
    // the texts are copied out here and checked afterwards.
    qv::win::onDialogShown = [&](HWND dialog) {
        title = textOf(dialog);
        ok = textOf(GetDlgItem(dialog, IDOK));
        cancel = textOf(GetDlgItem(dialog, IDCANCEL));
        HWND edit = GetDlgItem(dialog, 101);
        SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&selStart),
                     reinterpret_cast<LPARAM>(&selEnd));
        // Typed one character at a time, as a keyboard does. The a, x, space and point are
        // refused, which leaves -, 1, 2 and 9.
        for (wchar_t c : std::wstring(L"a-1x2 .9")) SendMessageW(edit, WM_CHAR, c, 0);
        SendMessageW(dialog, WM_COMMAND, IDOK, 0);
    };
    const auto typed = qv::win::askIntegerText(nullptr, L"分班", L"请输入班级数", L"42");
    // The hook is global and refers to locals of this test, so it must be cleared before they go.
    qv::win::onDialogShown = nullptr;
    EXPECT_EQ(title, L"分班");
    EXPECT_EQ(ok, L"确定");
    EXPECT_EQ(cancel, L"取消");
    EXPECT_EQ(selStart, 0u);
    // The selection runs from 0 to 2, the whole of "42".
    EXPECT_EQ(selEnd, 2u);
    ASSERT_TRUE(typed.has_value());
    EXPECT_EQ(*typed, L"-129");  // typing over the selection replaced it

    qv::win::onDialogShown = [](HWND dialog) { SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0); };
    // Cancel gives no value at all, although the box still held "1".
    EXPECT_FALSE(qv::win::askIntegerText(nullptr, L"t", L"p", L"1").has_value());
    qv::win::onDialogShown = nullptr;
}

// A literal with the NULs inside it, without the one that ends it.
template <std::size_t N>
std::wstring withNuls(const wchar_t (&s)[N]) {
    // N counts the closing NUL too: L"a\0b\0\0" has N = 6 and gives five characters. Without the
    // length, the string would stop after the a.
    return std::wstring(s, N - 1);
}

TEST(FileDialogFilter, PairsBecomeNulSeparatedAndALoneDescriptionIsLeftOut) {
    // Each text ends with a NUL and one more NUL ends the list, so a pair closes with two.
    // "lonely" has no pattern and leaves only the closing NUL; in "a|b|c" the c is dropped in the
    // same way. The input is GBK, the output wide characters.
    const struct {
        std::string in;
        std::wstring out;
    } cases[] = {
        {"*.xls|*.xls", withNuls(L"*.xls\0*.xls\0\0")},
        {"Excel\xCE\xC4\xBC\xFE|*.xls;*.xlsx|all|*.*",
         withNuls(L"Excel文件\0*.xls;*.xlsx\0all\0*.*\0\0")},
        {"lonely", withNuls(L"\0")},
        {"a|b|c", withNuls(L"a\0b\0\0")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qv::win::fileDialogFilter(qv::parseFileFilters(c.in)), c.out) << c.in;
}

}  // namespace
