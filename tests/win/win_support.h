// Helpers for the tests that open the native windows: common controls, control places and
// texts, clicks, and the message queue.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <ostream>
#include <string>

#include "forms/layout_ratios.h"
#include "win/wide_text.h"

namespace qv::layout {
inline void PrintTo(const Rect& r, std::ostream* out) {
    *out << "{" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << "}";
}
}  // namespace qv::layout

namespace qv::testing {

inline void initCommonControls() {
    static const bool done = [] {
        INITCOMMONCONTROLSEX c{sizeof(c),
                               ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
        return InitCommonControlsEx(&c) != FALSE;
    }();
    (void)done;
}

// A control's place in its parent's client area.
inline layout::Rect placeOf(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    MapWindowPoints(nullptr, GetParent(w), reinterpret_cast<POINT*>(&r), 2);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// A UTF-8 text (as the shared test cases hold them) as the window system shows it.
inline std::wstring wideFromUtf8(const char* utf8) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    std::wstring out(n > 0 ? static_cast<std::size_t>(n) : 1, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, out.data(), n);
    out.resize(out.size() - 1);  // the terminating nul
    return out;
}

inline std::wstring textOf(HWND w) {
    return win::windowText(w);
}

// Runs what waits in the queue (paints, posted messages), then returns.
inline void pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

// A click as the mouse gives it: down and up over the button's centre.
inline void click(HWND button) {
    SendMessageW(button, BM_CLICK, 0, 0);
}

// A click on a column of a list view's header, as the mouse gives it.
inline void clickHeader(HWND list, int column) {
    HWND header = ListView_GetHeader(list);
    RECT r{};
    Header_GetItemRect(header, column, &r);
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    SendMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(header, WM_LBUTTONUP, 0, at);
}

inline std::wstring columnTitle(HWND list, int column) {
    wchar_t buffer[128] = {};
    LVCOLUMNW c{};
    c.mask = LVCF_TEXT;
    c.pszText = buffer;
    c.cchTextMax = 128;
    SendMessageW(list, LVM_GETCOLUMNW, column, reinterpret_cast<LPARAM>(&c));
    return buffer;
}

// The text a list view shows in a cell, as it asks its owner for it.
inline std::wstring shownCell(HWND list, int row, int column) {
    wchar_t buffer[512] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = buffer;
    item.cchTextMax = 512;
    SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
    return buffer;
}

}  // namespace qv::testing
