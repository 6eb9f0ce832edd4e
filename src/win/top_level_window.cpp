#include "win/top_level_window.h"

#include "win/fonts.h"
#include "win/win_dialogs.h"
#include "win/window_class.h"

namespace qv::win {

TopLevelWindow::~TopLevelWindow() {
    // The derived parts are gone: the window's last messages reach no handler of theirs.
    if (window_ && IsWindow(window_)) {
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
    window_ = nullptr;
}

void TopLevelWindow::create(const wchar_t* className, const std::wstring& title, const RECT& frame,
                            HWND owner) {
    registerWindowClass(className, &TopLevelWindow::proc, true);
    CreateWindowExW(0, className, title.c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, frame.left,
                    frame.top, frame.right, frame.bottom, owner, nullptr, GetModuleHandleW(nullptr),
                    this);
}

void TopLevelWindow::destroy() {
    if (window_ && IsWindow(window_)) DestroyWindow(window_);
}

const wchar_t* TopLevelWindow::cursorShape() const {
    return waitCursorShown() ? IDC_WAIT : nullptr;
}

LRESULT TopLevelWindow::handle(UINT message, WPARAM wp, LPARAM lp) {
    return DefWindowProcW(window_, message, wp, lp);
}

LRESULT CALLBACK TopLevelWindow::proc(HWND window, UINT message, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<TopLevelWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_NCCREATE) {
        self = static_cast<TopLevelWindow*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->window_ = window;
    }
    if (!self) return DefWindowProcW(window, message, wp, lp);
    const LRESULT result = self->dispatch(message, wp, lp);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        self->window_ = nullptr;
    }
    return result;
}

LRESULT TopLevelWindow::dispatch(UINT message, WPARAM wp, LPARAM lp) {
    switch (message) {
        case WM_CREATE:
            dpi_ = dpiOf(window_);
            created();
            return 0;
        case kDpiChanged:  // moved to a monitor of another density
            dpi_ = HIWORD(wp);
            dpiChanged(lp);
            return 0;
        case WM_SETCURSOR:
            if (const wchar_t* shape = cursorShape()) {
                SetCursor(LoadCursorW(nullptr, shape));
                return TRUE;
            }
            break;
        case WM_NEXTDLGCTL: {
            // What the keyboard handling of IsDialogMessage asks of a window that is no
            // dialog, as for an Alt key on a label: the focus to that control, or the next or
            // the previous one along the Tab order.
            HWND to = LOWORD(lp) ? reinterpret_cast<HWND>(wp)
                                 : GetNextDlgTabItem(window_, GetFocus(), wp != 0);
            if (to) SetFocus(to);
            return 0;
        }
        default:
            break;
    }
    return handle(message, wp, lp);
}

}  // namespace qv::win
