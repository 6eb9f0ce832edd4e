#include "win/main_window.h"

#include <commctrl.h>

#include <cmath>
#include <utility>

#include "startup/provision.h"
#include "tables/schema.h"
#include "win/fonts.h"
#include "win/wide_text.h"

namespace qv::win {

namespace {

const wchar_t kClassName[] = L"QuorvelMainWindow";

enum class Kind { Picture, Label, Grid, MultiLineEdit, Edit, Button };

// Control ids, in the order the controls are made.
enum Id : int {
    kImportPicture = 1001,
    kDividePicture,
    kViewPicture,
    kExportPicture,
    kDivisionTitle,
    kViewClassLabel,
    kDivisionGrid,
    kClassGrid,
    kStatistics,
    kStatus,
    kWorkingGrid,
    kClassCountBox,
    kClassCountLabel,
    kViewClassBox,
    kViewClassCaption,
    kExportAllButton,
    kExportClassButton,
    kImportButton,
    kDivideButton,
    kViewButton,
    kTotalsLabel,
};

struct ControlSpec {
    int id;
    const char* name;  // UTF-8
    Kind kind;
    int x, y, width, height;
    const wchar_t* text;
    bool visible;
};

// The controls at their design places, in pixels of the client area at 96 dots per inch.
constexpr ControlSpec kControls[] = {
    {kImportPicture, "图形按钮1", Kind::Picture, 2, 1, 208, 75, L"导入学生数据", true},
    {kDividePicture, "图形按钮3", Kind::Picture, 207, 1, 208, 75, L"立即开始分班", true},
    {kViewPicture, "图形按钮4", Kind::Picture, 412, 1, 208, 75, L"查看分班", true},
    {kExportPicture, "图形按钮5", Kind::Picture, 617, 1, 208, 75, L"导出分班结果", true},
    {kDivisionTitle, "透明标签3", Kind::Label, 8, 73, 176, 24, L"总体分班详细信息表", true},
    {kViewClassLabel, "透明标签5", Kind::Label, 526, 78, 80, 16, L"查看( )班信息", true},
    {kDivisionGrid, "超级列表框2", Kind::Grid, -2, 92, 520, 400, L"", true},
    {kClassGrid, "超级列表框3", Kind::Grid, 516, 92, 520, 400, L"", true},
    {kStatistics, "编辑框3", Kind::MultiLineEdit, 0, 494, 1032, 118, L"", true},
    {kStatus, "透明标签4", Kind::Label, 8, 612, 1088, 16, L"欢迎使用自动分班程序！", true},
    // Never shown: they carry values between commands and hold the commands' entry points.
    {kWorkingGrid, "超级列表框1", Kind::Grid, -1, 93, 368, 328, L"", false},
    {kClassCountBox, "编辑框1", Kind::Edit, 590, 16, 32, 24, L"2", false},
    {kClassCountLabel, "透明标签1", Kind::Label, 559, 16, 105, 24, L"分成      个班", false},
    {kViewClassBox, "编辑框2", Kind::Edit, 379, 50, 33, 24, L"", false},
    {kViewClassCaption, "透明标签2", Kind::Label, 348, 51, 88, 24, L"查看       班", false},
    {kExportAllButton, "按钮2", Kind::Button, 1048, 18, 122, 30, L"全部班级到EXCEL", false},
    {kExportClassButton, "按钮1", Kind::Button, 1046, 58, 122, 30, L"查看班级到EXCEL", false},
    {kImportButton, "导入", Kind::Button, 1078, 95, 72, 30, L"导入数据", false},
    {kDivideButton, "分班", Kind::Button, 1083, 135, 65, 30, L"分班", false},
    {kViewButton, "查看", Kind::Button, 1083, 173, 65, 30, L"查看", false},
    {kTotalsLabel, "透明标签6", Kind::Label, 1058, 222, 105, 16, L"各班总信息", false},
};

// The columns of the division and class grids: every field of the student record.
std::vector<GridColumn> recordColumns() {
    static constexpr int kWidths[] = {50, 80, 40, 80, 80, 80, 40, 40};
    const auto& names = tables::recordFieldNames();
    std::vector<GridColumn> columns;
    for (std::size_t i = 0; i < names.size(); ++i) columns.push_back({names[i], kWidths[i]});
    return columns;
}

// The working grid holds the record without its class, in narrow columns; it is never shown.
std::vector<GridColumn> workingColumns() {
    const auto& names = tables::recordFieldNames();
    std::vector<GridColumn> columns;
    for (std::size_t i = 0; i + 1 < names.size(); ++i) columns.push_back({names[i], 50});
    return columns;
}

PictureButton::Glyph glyphOf(int id) {
    switch (id) {
        case kImportPicture:
            return PictureButton::Glyph::Import;
        case kDividePicture:
            return PictureButton::Glyph::Divide;
        case kViewPicture:
            return PictureButton::Glyph::View;
        default:
            return PictureButton::Glyph::Export;
    }
}

void registerClass(WNDPROC proc) {
    static const bool registered = [proc] {
        WNDCLASSEXW c{};
        c.cbSize = sizeof(c);
        c.style = CS_HREDRAW | CS_VREDRAW;
        c.lpfnWndProc = proc;
        c.hInstance = GetModuleHandleW(nullptr);
        c.hIcon = LoadIconW(c.hInstance, MAKEINTRESOURCEW(1));
        c.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        c.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        c.lpszClassName = kClassName;
        c.hIconSm = c.hIcon;
        return RegisterClassExW(&c) != 0;
    }();
    (void)registered;
}

}  // namespace

MainWindow::MainWindow(Options options) : options_(std::move(options)) {
    registerClass(&MainWindow::proc);
    const double s = dpiOf(nullptr) / 96.0;
    auto px = [s](long v) { return static_cast<int>(std::lround(v * s)); };
    CreateWindowExW(0, kClassName, L"Quorvel V1.1", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                    px(kDesignPlace.x), px(kDesignPlace.y), px(kDesignOuterSize.cx),
                    px(kDesignOuterSize.cy), nullptr, nullptr, GetModuleHandleW(nullptr), this);
}

MainWindow::~MainWindow() {
    if (window_ && IsWindow(window_)) DestroyWindow(window_);
    for (HFONT f : {font_, titleFont_, fixedFont_})
        if (f) DeleteObject(f);
}

HWND MainWindow::control(std::string_view name) const {
    for (const auto& [n, w] : names_)
        if (n == name) return w;
    return nullptr;
}

const PictureButton* MainWindow::pictureButton(std::string_view name) const {
    const HWND w = control(name);
    for (const auto& p : pictures_)
        if (p->window() == w) return p.get();
    return nullptr;
}

LRESULT CALLBACK MainWindow::proc(HWND window, UINT message, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_NCCREATE) {
        self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->window_ = window;
    }
    if (!self) return DefWindowProcW(window, message, wp, lp);
    const LRESULT result = self->handle(message, wp, lp);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        self->window_ = nullptr;
    }
    return result;
}

void MainWindow::created(HWND window) {
    dpi_ = dpiOf(window);
    const double s = dpi_ / 96.0;
    auto px = [s](int v) { return static_cast<int>(std::lround(v * s)); };
    HINSTANCE instance = GetModuleHandleW(nullptr);

    for (const ControlSpec& c : kControls) {
        HWND w = nullptr;
        const auto id = reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id));
        switch (c.kind) {
            case Kind::Picture:
                pictures_.push_back(
                    std::make_unique<PictureButton>(window, c.id, c.text, glyphOf(c.id)));
                w = pictures_.back()->window();
                break;
            case Kind::Label:
                w = CreateWindowExW(0, WC_STATICW, c.text,
                                    WS_CHILD | WS_CLIPSIBLINGS | SS_LEFT | SS_NOPREFIX, 0, 0, 0, 0,
                                    window, id, instance, nullptr);
                break;
            case Kind::Grid: {
                auto grid = std::make_unique<GridView>(
                    window, c.id, c.id == kWorkingGrid ? workingColumns() : recordColumns(), s);
                w = grid->window();
                (c.id == kWorkingGrid    ? workingGrid_
                 : c.id == kDivisionGrid ? divisionGrid_
                                         : classGrid_) = std::move(grid);
                break;
            }
            case Kind::MultiLineEdit:
                w = CreateWindowExW(WS_EX_CLIENTEDGE, WC_EDITW, c.text,
                                    WS_CHILD | WS_CLIPSIBLINGS | WS_VSCROLL | WS_HSCROLL |
                                        ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL |
                                        ES_AUTOHSCROLL,
                                    0, 0, 0, 0, window, id, instance, nullptr);
                break;
            case Kind::Edit:
                w = CreateWindowExW(WS_EX_CLIENTEDGE, WC_EDITW, c.text,
                                    WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP | ES_AUTOHSCROLL, 0, 0,
                                    0, 0, window, id, instance, nullptr);
                break;
            case Kind::Button:
                w = CreateWindowExW(0, WC_BUTTONW, c.text,
                                    WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP | BS_PUSHBUTTON, 0, 0,
                                    0, 0, window, id, instance, nullptr);
                break;
        }
        SetWindowPos(w, nullptr, px(c.x), px(c.y), px(c.width), px(c.height),
                     SWP_NOZORDER | SWP_NOACTIVATE);
        // Never-shown controls stay hidden: showing the window does not show them.
        if (c.visible) ShowWindow(w, SW_SHOWNA);
        names_.emplace_back(c.name, w);
    }
    applyFonts();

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

    for (GridView* view : {divisionGrid_.get(), classGrid_.get()}) {
        view->onHeaderClicked = [this, view](int32_t column) {
            runCommand([this, view, column] {
                options_.commands.headerClicked(*session_, view->grid(), column);
            });
        };
    }

    // The created event: the data files exist before the user can click anything.
    startup::provision(options_.programDir);
}

void MainWindow::applyFonts() {
    for (HFONT f : {font_, titleFont_, fixedFont_})
        if (f) DeleteObject(f);
    font_ = createChineseFont(9, dpi_);
    titleFont_ = createChineseFont(10, dpi_, true);
    fixedFont_ = createFixedPitchChineseFont(9, dpi_);
    for (const auto& [name, w] : names_) {
        const int id = GetDlgCtrlID(w);
        HFONT f = id == kDivisionTitle ? titleFont_ : id == kStatistics ? fixedFont_ : font_;
        SendMessageW(w, WM_SETFONT, reinterpret_cast<WPARAM>(f), TRUE);
    }
}

LRESULT MainWindow::handle(UINT message, WPARAM wp, LPARAM lp) {
    switch (message) {
        case WM_CREATE:
            created(window_);
            return 0;
        case WM_SIZE:
            // The size-changed event: the layout sees the controls (after it has moved them).
            if (options_.layout) options_.layout->capture(window_);
            return 0;
        case WM_COMMAND:
            command(LOWORD(wp), HIWORD(wp), reinterpret_cast<HWND>(lp));
            return 0;
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lp);
            LRESULT result = 0;
            for (GridView* view : {divisionGrid_.get(), classGrid_.get(), workingGrid_.get()})
                if (view && view->notify(*header, result)) return result;
            break;
        }
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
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
            if (GetDlgCtrlID(reinterpret_cast<HWND>(lp)) == kStatistics) {
                // The read-only statistics box reads like a page, not like a label.
                SetBkColor(dc, GetSysColor(COLOR_WINDOW));
                SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
                return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
            }
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
        }
        case WM_SETCURSOR:
            if (waitCursorShown()) {
                SetCursor(LoadCursorW(nullptr, IDC_WAIT));
                return TRUE;
            }
            break;
        case 0x02E0: {  // WM_DPICHANGED: the window moved to a monitor of another density
            dpi_ = HIWORD(wp);
            applyFonts();
            const auto* suggested = reinterpret_cast<const RECT*>(lp);
            SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                         suggested->right - suggested->left, suggested->bottom - suggested->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_DESTROY:
            if (options_.quitOnClose) PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window_, message, wp, lp);
}

void MainWindow::command(int id, int code, HWND) {
    const bool click = code == BN_CLICKED || code == BN_DOUBLECLICKED;
    switch (id) {
        case kViewClassBox:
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
            if (click) runCommand([this] { options_.commands.promptedView(*session_); });
            return;
        default:
            return;
    }
}

void MainWindow::importClicked() {
    runCommand([this] {
        options_.commands.importRoster(*session_, [this] {
            if (showImportWindow) showImportWindow();
        });
    });
}

void MainWindow::divideClicked() {
    if (runCommand([this] { options_.commands.divide(*session_); })) {
        // The statistics box shows class 1 first, not the end of what was appended.
        HWND statistics = GetDlgItem(window_, kStatistics);
        SendMessageW(statistics, EM_SETSEL, 0, 0);
        SendMessageW(statistics, WM_VSCROLL, SB_TOP, 0);
        SendMessageW(statistics, WM_HSCROLL, SB_LEFT, 0);
    }
}

void MainWindow::viewClicked() {
    runCommand([this] { options_.commands.view(*session_); });
}

void MainWindow::exportAllClicked() {
    runCommand([this] { options_.commands.exportDivisionGrid(*session_); });
}

void MainWindow::exportClassClicked() {
    runCommand([this] { options_.commands.exportClassGrid(*session_); });
}

bool MainWindow::runCommand(const std::function<void()>& command) {
    const bool ran = session_->run(command);
    if (ran && ownDialogs_) ownDialogs_->restoreCursor();
    return ran;
}

}  // namespace qv::win
