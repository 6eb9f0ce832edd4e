/*
 * Builds the program's main window from a table of controls, gives the commands adapters to those
 * controls, and turns window messages into commands. The creation step makes the controls first,
 * then the text adapters, the session and the adjust actions, since each later one is built from
 * the earlier ones. Clicks arrive in the message handler, go by control id to a click handler, and
 * run through one guard on the session, so that a click during a running command is ignored. A
 * finished division then scrolls the statistics box to its top and refreshes the report window if
 * there is one.
 */
#include "win/main_window.h"

#include <commctrl.h>
#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "forms/actions.h"
#include "forms/control_table.h"
#include "startup/provision.h"
#include "tables/schema.h"
#include "text/codec.h"
#include "text/texts.h"
#include "win/fonts.h"
#include "win/import_dialog.h"
#include "win/wide_text.h"
#include "win/window_class.h"

namespace qv::win {

namespace {

// The program's start looks up a running first instance with FindWindowW under this same literal,
// so the two must change together.
const wchar_t kClassName[] = L"QuorvelMainWindow";

namespace rows = ui::main_window;

// A control's id: 1001 and up, in the order of its row in the control table.
constexpr int idOf(const ui::Control& row) {
    // Rows are matched by name, not by address, so a copy of a row gives the same id. The first
    // row gives 1001, the third 1003; inserting a row shifts the ids of those after it.
    for (std::size_t i = 0; i < std::size(rows::all); ++i)
        if (rows::all[i].name == row.name) return 1001 + static_cast<int>(i);
    // 0 means the row is not in the table. Controls created from the table never get it, because
    // their ids count from 1001.
    return 0;
}

// The ids the window handles messages of.
enum Id : int {
    // These are worked out at compile time, which lets the message handlers use them as case
    // labels. They follow the table by themselves when its rows are reordered.
    kImportPicture = idOf(rows::importPicture),
    kDividePicture = idOf(rows::dividePicture),
    kViewPicture = idOf(rows::viewPicture),
    kExportPicture = idOf(rows::exportPicture),
    kReportPicture = idOf(rows::reportPicture),
    kDivisionTitle = idOf(rows::divisionTitle),
    kViewClassLabel = idOf(rows::classViewLabel),
    kDivisionGrid = idOf(rows::divisionGrid),
    kClassGrid = idOf(rows::classGrid),
    kStatistics = idOf(rows::statistics),
    kStatus = idOf(rows::statusLine),
    kWorkingGrid = idOf(rows::hiddenWorkingGrid),
    kClassCountBox = idOf(rows::hiddenClassCountBox),
    kViewClassBox = idOf(rows::hiddenViewClassBox),
    kExportAllButton = idOf(rows::hiddenExportAllButton),
    kExportClassButton = idOf(rows::hiddenExportClassButton),
    kImportButton = idOf(rows::hiddenImportButton),
    kDivideButton = idOf(rows::hiddenDivideButton),
    kViewButton = idOf(rows::hiddenViewButton),
    kAdjustButton = idOf(rows::adjustButton),
    kBalanceButton = idOf(rows::balanceButton),
    kHelpButton = idOf(rows::helpButton),
};

// The columns of the division and class grids: every field of the student record.
std::vector<GridColumn> recordColumns() {
    const auto& names = tables::recordFieldNames();
    std::vector<GridColumn> columns;
    // Widths are taken by the field's position, so the width table needs an entry for each field,
    // in the same order as the names.
    for (std::size_t i = 0; i < names.size(); ++i)
        columns.push_back({names[i], rows::recordColumnWidths[i]});
    return columns;
}

// The working grid holds the record without its class, in narrow columns; it is never shown.
std::vector<GridColumn> workingColumns() {
    const auto& names = tables::recordFieldNames();
    std::vector<GridColumn> columns;
    // The bound leaves out the last field, which is the class. Writing it as i + 1 < size keeps it
    // right for an empty list too, where an unsigned size() - 1 would wrap around.
    for (std::size_t i = 0; i + 1 < names.size(); ++i)
        columns.push_back({names[i], rows::workingColumnWidth});
    return columns;
}

}  // namespace

// No window exists yet, so the scaling comes from dpiOf(nullptr). At 120 dpi s is 1.25, and the
// design size 1045 by 666 becomes 1306 by 833 after rounding.
MainWindow::MainWindow(Options options) : options_(std::move(options)) {
    const double s = dpiOf(nullptr) / 96.0;
    auto px = [s](long v) { return static_cast<LONG>(std::lround(v * s)); };
    create(
        kClassName, L"Quorvel V1.1",
        {px(kDesignPlace.x), px(kDesignPlace.y), px(kDesignOuterSize.cx), px(kDesignOuterSize.cy)},
        nullptr);
    if (!window_) return;
    // The layout takes the controls' shares of the window at its design size, before the
    // window is made to fit a smaller work area: they shrink with it.
    if (options_.layout) options_.layout->capture(window_);
    keepInWorkArea(window_);
}

// destroy() runs here and not only in the base class: messages sent while the window goes must
// still find this class's handle() and its members. The fonts are deleted after it, when the
// controls no longer need them.
MainWindow::~MainWindow() {
    destroy();
    for (HFONT f : {font_, titleFont_, fixedFont_})
        if (f) DeleteObject(f);
}

// The table holds the design names in GBK, so each is converted before it is compared with the
// UTF-8 name asked for. The first match in creation order wins.
HWND MainWindow::control(std::string_view name) const {
    for (const auto& [row, w] : controls_)
        if (text::gbkToUtf8(row->objectName) == name) return w;
    return nullptr;
}

HWND MainWindow::control(const ui::Control& row) const {
    for (const auto& [r, w] : controls_)
        if (r->name == row.name) return w;
    return nullptr;
}

// The name is resolved to a window handle first, and the picture buttons are searched for that
// handle. The name of an existing control of another kind therefore gives null.
const PictureButton* MainWindow::pictureButton(std::string_view name) const {
    const HWND w = control(name);
    for (const auto& p : pictures_)
        if (p->window() == w) return p.get();
    return nullptr;
}

// The order of the steps matters: fonts are set on the finished list of controls, the text
// adapters need their windows, the session needs the adapters and grids, and the adjust actions
// need the session. Resuming the last division comes after all of them because it ends in
// afterDivision(), which uses the statistics adapter.
void MainWindow::created() {
    HWND window = window_;
    const double s = dpi_ / 96.0;
    auto px = [s](int v) { return static_cast<int>(std::lround(v * s)); };
    HINSTANCE instance = GetModuleHandleW(nullptr);
    // The system makes a window no larger than the screen: a window smaller than asked for
    // (a high scaling on a small screen) has its controls at their shares of the design's
    // client area, which the layout keeps from then on.
    RECT outer{}, client{};
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    // The client area starts at 0,0, so its right and bottom are its size, and the rest of the
    // outer size is frame. With a frame of 16 by 39 at 96 dpi, the design's client area is 1029 by
    // 627.
    const int frameWidth = (outer.right - outer.left) - client.right;
    const int frameHeight = (outer.bottom - outer.top) - client.bottom;
    // At least 1, because the width and height are divisors below.
    const int designWidth = std::max(1, px(kDesignOuterSize.cx) - frameWidth);
    const int designHeight = std::max(1, px(kDesignOuterSize.cy) - frameHeight);
    const bool asked = client.right == designWidth && client.bottom == designHeight;
    // Its texts shrink with it, so that each stays inside its control.
    if (!asked)
        fontScale_ = std::min({1.0, static_cast<double>(client.right) / designWidth,
                               static_cast<double>(client.bottom) / designHeight});
    // When shrinking, both edges are scaled and the width is their difference, so neighbours still
    // meet after rounding. With a client width of 800 for a designed 1000, a control at 11 with
    // width 22 gets left 9 and right 26, so width 17. Scaling the width alone would give 18 and
    // overlap the neighbour that starts at 33, which lands on 26.
    auto placeOf = [&](const ui::ControlRect& r) {
        if (asked) return layout::Rect{px(r.x), px(r.y), px(r.width), px(r.height)};
        const int left = MulDiv(px(r.x), client.right, designWidth);
        const int top = MulDiv(px(r.y), client.bottom, designHeight);
        return layout::Rect{left, top, MulDiv(px(r.x + r.width), client.right, designWidth) - left,
                            MulDiv(px(r.y + r.height), client.bottom, designHeight) - top};
    };

    for (const ui::Control& c : rows::all) {
        HWND w = nullptr;
        const int controlId = idOf(c);
        // For a child window the menu argument of CreateWindowExW carries the control id, hence
        // the cast.
        const auto id = reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId));
        const std::wstring text = wide(c.text);
        // Controls are created without their final place; the common code after the switch sizes,
        // shows and records whatever window a case leaves in w.
        switch (c.kind) {
            case ui::ControlKind::PictureButton:
                pictures_.push_back(
                    std::make_unique<PictureButton>(window, controlId, text, rows::glyphOf(c)));
                w = pictures_.back()->window();
                break;
            case ui::ControlKind::Label:
                w = CreateWindowExW(0, WC_STATICW, text.c_str(),
                                    WS_CHILD | WS_CLIPSIBLINGS | SS_LEFT | SS_NOPREFIX, 0, 0, 0, 0,
                                    window, id, instance, nullptr);
                break;
            case ui::ControlKind::Grid: {
                auto grid = std::make_unique<GridView>(
                    window, controlId,
                    controlId == kWorkingGrid ? workingColumns() : recordColumns(), s);
                // The handle is read before the move empties `grid`. The expression below picks
                // the member that takes ownership; a grid row that is neither the working nor the
                // division grid goes to classGrid_.
                w = grid->window();
                (controlId == kWorkingGrid    ? workingGrid_
                 : controlId == kDivisionGrid ? divisionGrid_
                                              : classGrid_) = std::move(grid);
                break;
            }
            case ui::ControlKind::MultiLineText:
                w = CreateWindowExW(WS_EX_CLIENTEDGE, WC_EDITW, text.c_str(),
                                    WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP | WS_VSCROLL |
                                        WS_HSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL |
                                        ES_AUTOHSCROLL,
                                    0, 0, 0, 0, window, id, instance, nullptr);
                break;
            case ui::ControlKind::LineEdit:
                w = CreateWindowExW(WS_EX_CLIENTEDGE, WC_EDITW, text.c_str(),
                                    WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP | ES_AUTOHSCROLL, 0, 0,
                                    0, 0, window, id, instance, nullptr);
                break;
            case ui::ControlKind::Button:
                w = CreateWindowExW(0, WC_BUTTONW, text.c_str(),
                                    WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP | BS_PUSHBUTTON, 0, 0,
                                    0, 0, window, id, instance, nullptr);
                break;
            case ui::ControlKind::GroupBox:
            case ui::ControlKind::CheckList:
            case ui::ControlKind::ProgressBar:
                break;  // the main window has none
        }
        // A row without a window is not recorded, so looking it up with control() gives null.
        if (!w) continue;
        const layout::Rect place = placeOf(c.place);
        SetWindowPos(w, nullptr, place.x, place.y, place.width, place.height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        // Never-shown controls stay hidden: showing the window does not show them.
        if (c.visible) ShowWindow(w, SW_SHOWNA);
        // Only a pointer to the row is kept; the table is a compile-time constant that outlives
        // the window.
        controls_.push_back({&c, w});
    }
    applyFonts();
    // Tab goes along the row of buttons before it reaches the grids: the added buttons follow
    // the report picture.
    HWND after = GetDlgItem(window, kReportPicture);
    // Tab follows the z-order of the child windows. Each button is put right behind the one before
    // it, which gives report, adjust, balance, help; size and place stay as they are.
    for (int id : {kAdjustButton, kBalanceButton, kHelpButton}) {
        HWND w = GetDlgItem(window, id);
        SetWindowPos(w, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        after = w;
    }

    // ownDialogs_ stays null when the caller supplies dialogs, and runCommand() then leaves the
    // cursor alone.
    if (options_.dialogs == nullptr) ownDialogs_ = std::make_unique<WinDialogs>(window);
    Dialogs& dialogs = options_.dialogs ? *options_.dialogs : *ownDialogs_;
    classCountText_ = std::make_unique<WindowText>(GetDlgItem(window, kClassCountBox));
    viewClassText_ = std::make_unique<WindowText>(GetDlgItem(window, kViewClassBox));
    viewClassLabelText_ = std::make_unique<WindowText>(GetDlgItem(window, kViewClassLabel));
    statusText_ = std::make_unique<WindowText>(GetDlgItem(window, kStatus));
    statisticsText_ = std::make_unique<MultiLineText>(GetDlgItem(window, kStatistics));
    session_ = std::make_unique<Session>(
        MainControls{workingGrid_->grid(), divisionGrid_->grid(), classGrid_->grid(),
                     *statisticsText_, *statusText_, *classCountText_, *viewClassText_,
                     *viewClassLabelText_, dialogs},
        DataPaths{options_.programDir, defaultPinsPath()});

    // The working grid is left out, as it is never shown. The raw pointer stays valid because the
    // window owns the grid, and the column click passes the same busy guard as a button.
    for (GridView* view : {divisionGrid_.get(), classGrid_.get()}) {
        view->onHeaderClicked = [this, view](int32_t column) {
            runCommand([this, view, column] {
                options_.commands.headerClicked(*session_, view->grid(), column);
            });
        };
    }

    // The adjust actions get the guard and the refresh as callbacks, so their commands obey the
    // same rules as the buttons. The guard's result is passed on to them, telling whether the
    // command ran.
    adjustActions_ = std::make_unique<AdjustActions>(
        window, *session_, *divisionGrid_, *classGrid_,
        [this](const std::function<void()>& command) { return runCommand(command); },
        [this] { afterDivision(); });
    adjustActions_->windowCommand = [this](ui::ActionId id) { windowCommand(id); };

    // The created event: the data files exist before the user can click anything, and the
    // window shows the last division, to go on where the user left off.
    startup::provision(options_.programDir);
    if (commands::resumeLastDivision(*session_)) afterDivision();
    session_->rememberFolders = true;
    // The drop handler uses session_ without checking it, so drops are accepted only now that it
    // exists.
    DragAcceptFiles(window, TRUE);
}

// The fonts are made from dpi_, which is not set here and must already hold the new value.
void MainWindow::dpiChanged(LPARAM suggested) {
    applyFonts();
    moveToSuggested(window_, suggested);
}

// GetSystemMenu with FALSE gives this window's own copy of the menu, which may be changed. A
// second call would replace the handler but append another item, so one call per window is enough.
void MainWindow::addAbout(std::function<void()> show) {
    showAbout_ = std::move(show);
    if (HMENU menu = GetSystemMenu(window_, FALSE)) {
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        const std::wstring item = wide(texts::dataFolder::aboutCaption) + L"(&A)...";
        AppendMenuW(menu, MF_STRING, kAboutCommand, item.c_str());
    }
}

bool MainWindow::translateShortcut(MSG& message) {
    return adjustActions_ && adjustActions_->translate(message);
}

// IsDialogMessageW carries out the keys it takes and dispatches the message itself, so after true
// the loop must not dispatch it again. Messages of top-level windows other than this one and the
// report window are left to the loop.
bool MainWindow::translateNavigation(MSG& message) {
    // Messages posted to the thread have no window and cannot be navigation keys here.
    if (!message.hwnd) return false;
    HWND root = GetAncestor(message.hwnd, GA_ROOT);
    if (root != window_ && !(reportWindow_ && root == reportWindow_->window())) return false;
    // A multi-line box takes every key; Tab leaves it as it leaves any other control.
    if (message.message == WM_KEYDOWN && message.wParam == VK_TAB &&
        (GetWindowLongW(message.hwnd, GWL_STYLE) & ES_MULTILINE) && GetKeyState(VK_CONTROL) >= 0) {
        // The style bit alone proves nothing, since other control classes use the same bit for
        // styles of their own; the class name settles that this is an edit box. A longer class
        // name is cut to 15 characters and still cannot equal the short one.
        wchar_t name[16] = {};
        GetClassNameW(message.hwnd, name, 16);
        if (_wcsicmp(name, WC_EDITW) == 0) {
            // A negative key state means the key is down, so Shift+Tab goes to the previous
            // control. Ctrl+Tab does not get here.
            SetFocus(GetNextDlgTabItem(root, message.hwnd, GetKeyState(VK_SHIFT) < 0));
            return true;
        }
    }
    return IsDialogMessageW(root, &message) != FALSE;
}

// Serves both the first setup, when the three handles are still null, and later scaling changes.
// The sizes follow fontScale_: at 0.8 the normal text is 7.2 points and the title 8.
void MainWindow::applyFonts() {
    for (HFONT f : {font_, titleFont_, fixedFont_})
        if (f) DeleteObject(f);
    const double points = 9 * fontScale_;
    font_ = createChineseFont(points, dpi_);
    titleFont_ = createChineseFont(10 * fontScale_, dpi_, true);
    fixedFont_ = createFixedPitchChineseFont(points, dpi_);
    for (const auto& [row, w] : controls_) {
        const int id = GetDlgCtrlID(w);
        HFONT f = id == kDivisionTitle ? titleFont_ : id == kStatistics ? fixedFont_ : font_;
        SendMessageW(w, WM_SETFONT, reinterpret_cast<WPARAM>(f), TRUE);
    }
}

// A case that returns has dealt with the message; one that breaks out of the switch leaves it to
// DefWindowProcW.
LRESULT MainWindow::handle(UINT message, WPARAM wp, LPARAM lp) {
    switch (message) {
        case WM_SIZE:
            // The size-changed event: the layout sees the controls (after it has moved them).
            if (options_.layout) options_.layout->capture(window_);
            return 0;
        case WM_COMMAND:
            command(LOWORD(wp), HIWORD(wp), reinterpret_cast<HWND>(lp));
            return 0;
        case WM_DROPFILES:  // a roster workbook: the import command, the workbook chosen
            // The drop is read before the busy test, so its memory is released even when the
            // import is refused. importClicked() returns only when the command has ended, so the
            // path can be cleared right after it.
            if (const auto file = droppedWorkbook(wp); file && !session_->busy()) {
                session_->droppedWorkbook = *file;
                importClicked();
                session_->droppedWorkbook.reset();  // not left for a later import
            }
            return 0;
        case WM_SYSCOMMAND:
            // Windows uses the low four bits of a system command for itself, so they are masked
            // off before the comparison; this is why the id must have them zero.
            if ((wp & 0xFFF0) == kAboutCommand && showAbout_) {
                showAbout_();
                return 0;
            }
            break;
        case WM_HELP:  // F1 in the window or any of its controls
            if (showAbout_) {
                showAbout_();
                return TRUE;
            }
            break;
        case WM_CONTEXTMENU:
            // The macros keep the sign, which matters on a monitor left of or above the primary
            // one. A menu asked for from the keyboard arrives as -1, -1.
            if (adjustActions_ && adjustActions_->contextMenu(reinterpret_cast<HWND>(wp),
                                                              {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}))
                return 0;
            break;
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lp);
            LRESULT result = 0;
            // The grids can send notifications while created() is still making them, so a view may
            // be null here. The first one that claims the message supplies the result.
            for (GridView* view : {divisionGrid_.get(), classGrid_.get(), workingGrid_.get()})
                if (view && view->notify(*header, result)) return result;
            break;
        }
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
            // An owner-drawn button is painted by its parent, so the message is passed to the
            // picture button with the same window handle.
            for (const auto& p : pictures_) {
                if (p->window() == item->hwndItem) {
                    p->draw(*item);
                    return TRUE;
                }
            }
            break;
        }
        case WM_CTLCOLORSTATIC: {
            HDC dc = reinterpret_cast<HDC>(wp);
            // A read-only edit box asks for its colours through this message as labels do, so the
            // statistics box has to be told apart by its id.
            if (GetDlgCtrlID(reinterpret_cast<HWND>(lp)) == kStatistics) {
                // The read-only statistics box reads like a page, not like a label.
                SetBkColor(dc, GetSysColor(COLOR_WINDOW));
                SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
                // The system owns the brushes from GetSysColorBrush; they must not be deleted.
                return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
            }
            // The text is drawn without a background of its own, over the button-face brush
            // returned below.
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
        }
        case WM_DESTROY:
            // This ends the message loop in the program's start; a window made without the option
            // leaves the loop of its host running.
            if (options_.quitOnClose) PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window_, message, wp, lp);
}

void MainWindow::command(int id, int code, HWND) {
    // An owner-drawn button reports a quick second press as a double click, so both codes count as
    // a click.
    const bool click = code == BN_CLICKED || code == BN_DOUBLECLICKED;
    switch (id) {
        case kViewClassBox:
            // An edit box of one line sends EN_CHANGE also when code sets its text, so the label
            // follows the commands as well as typing.
            if (code == EN_CHANGE) updateClassViewLabel(*viewClassText_, *viewClassLabelText_);
            return;
        // The picture buttons run the very handlers of the never-shown buttons.
        case kImportPicture:
        case kImportButton:
            if (click) importClicked();
            return;
        case kDividePicture:
        case kDivideButton:
            if (click) divideClicked();
            return;
        case kExportPicture:
        case kExportAllButton:
            if (click) exportAllClicked();
            return;
        case kExportClassButton:
            if (click) exportClassClicked();
            return;
        case kViewButton:
            if (click) viewClicked();
            return;
        case kViewPicture:
            // The picture runs promptedView, while the never-shown view button runs view through
            // viewClicked().
            if (click) runCommand([this] { options_.commands.promptedView(*session_); });
            return;
        case kReportPicture:
            if (click) runCommand([this] { reportWindow().show(); });
            return;
        case kAdjustButton:
            if (click) windowCommand(ui::ActionId::AdjustMenu);
            return;
        case kBalanceButton:
            if (click && adjustActions_) adjustActions_->trigger(AdjustActions::kBalance);
            return;
        case kHelpButton:
            if (click && showAbout_) showAbout_();
            return;
        case IDOK:  // Enter: the focused button, as a dialog has it
            // IsDialogMessageW turns Enter into IDOK. Only a direct child that says it is a button
            // gets the click; Enter in an edit box or a grid does nothing here.
            if (HWND focus = GetFocus(); focus && GetParent(focus) == window_ &&
                                         (SendMessageW(focus, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON))
                SendMessageW(focus, BM_CLICK, 0, 0);
            return;
        default:
            if (adjustActions_) adjustActions_->trigger(id);  // a keyboard shortcut
            return;
    }
}

void MainWindow::windowCommand(ui::ActionId id) {
    using ui::ActionId;
    switch (id) {
        case ActionId::Import:
            return importClicked();
        case ActionId::Divide:
            return divideClicked();
        case ActionId::View:
            // Sent through command() as if the picture had been clicked, so menu, shortcut and
            // picture share one path.
            return command(kViewPicture, BN_CLICKED, nullptr);
        case ActionId::Export:
            return exportAllClicked();
        case ActionId::Report:
            return command(kReportPicture, BN_CLICKED, nullptr);
        case ActionId::Help:
            if (showAbout_) showAbout_();
            return;
        case ActionId::AdjustMenu: {
            // Below the 调整 button, as a drop-down button opens its menu.
            HWND button = GetDlgItem(window_, kAdjustButton);
            RECT r{};
            GetWindowRect(button, &r);
            HMENU menu = adjustActions_->buildMenu(ui::kAdjustMenu);
            // TPM_RETURNCMD makes the call return the chosen id instead of sending WM_COMMAND, and
            // 0 when the menu is dismissed. The menu is destroyed before the action runs, which
            // may take long or open windows.
            const int chosen = static_cast<int>(
                TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN, r.left,
                                 r.bottom, window_, nullptr));
            DestroyMenu(menu);
            if (chosen) adjustActions_->trigger(chosen);
            return;
        }
        default:
            return;
    }
}

// The import window is opened from inside the guarded command, so the session stays busy until it
// closes. The callback is looked up when it is needed, so it may be set after the window is made.
void MainWindow::importClicked() {
    runCommand([this] {
        options_.commands.importRoster(*session_, [this] {
            if (showImportWindow) showImportWindow();
        });
    });
}

// The refresh depends on the command having been let in by the guard; a click ignored because
// another command runs refreshes nothing.
void MainWindow::divideClicked() {
    if (runCommand([this] { options_.commands.divide(*session_); })) afterDivision();
}

// The text is flushed first, so that the caret and scroll position are set on the finished
// contents and not moved again by pending text.
void MainWindow::afterDivision() {
    // The statistics box shows class 1 first, not the end of what was appended.
    statisticsText_->flush();
    HWND statistics = GetDlgItem(window_, kStatistics);
    SendMessageW(statistics, EM_SETSEL, 0, 0);
    SendMessageW(statistics, WM_VSCROLL, SB_TOP, 0);
    SendMessageW(statistics, WM_HSCROLL, SB_LEFT, 0);
    // The member is tested directly, because reportWindow() would create the window for a user who
    // never opened it.
    if (reportWindow_) reportWindow_->refresh();
}

// The report window's output also goes through runCommand(), so it cannot start while another
// command runs. Later calls return the same window.
ReportWindow& MainWindow::reportWindow() {
    if (!reportWindow_)
        reportWindow_ = std::make_unique<ReportWindow>(
            window_, *session_,
            [this](const std::function<void()>& output) { runCommand(output); });
    return *reportWindow_;
}

void MainWindow::viewClicked() {
    runCommand([this] { options_.commands.view(*session_); });
}

// This one writes the division grid with every class; exportClassClicked() writes the class grid.
void MainWindow::exportAllClicked() {
    runCommand([this] { options_.commands.exportDivisionGrid(*session_); });
}

void MainWindow::exportClassClicked() {
    runCommand([this] { options_.commands.exportClassGrid(*session_); });
}

// The cursor is restored only when this call's command ran. A refused click must leave the wait
// cursor of the command still running.
bool MainWindow::runCommand(const std::function<void()>& command) {
    const bool ran = session_->run(command);
    if (ran && ownDialogs_) ownDialogs_->restoreCursor();
    return ran;
}

}  // namespace qv::win
