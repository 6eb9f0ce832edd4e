#include "win/text_controls.h"

#include "win/wide_text.h"

namespace qv::win {

namespace {

// A label over its parent's background shows its old text through, unless the parent
// paints the place again.
void repaintBehind(HWND window) {
    HWND parent = GetParent(window);
    if (!parent || !IsWindowVisible(window)) return;
    RECT r;
    GetWindowRect(window, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    InvalidateRect(parent, &r, TRUE);
}

}  // namespace

std::string WindowText::text() const {
    return gbk(windowText(window_));
}

void WindowText::setText(std::string_view text) {
    SetWindowTextW(window_, wide(text).c_str());
    repaintBehind(window_);
}

void WindowText::append(std::string_view text) {
    setText(this->text() + std::string(text));
}

MultiLineText::MultiLineText(HWND edit) : edit_(edit) {
    SendMessageW(edit_, EM_SETLIMITTEXT, 0, 0);  // 0: as much as memory allows
}

std::string MultiLineText::text() const {
    return gbk(windowText(edit_));
}

void MultiLineText::setText(std::string_view text) {
    SetWindowTextW(edit_, wide(text).c_str());
}

void MultiLineText::append(std::string_view text) {
    const LRESULT end = GetWindowTextLengthW(edit_);
    SendMessageW(edit_, EM_SETSEL, end, end);
    SendMessageW(edit_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(wide(text).c_str()));
    SendMessageW(edit_, EM_SCROLLCARET, 0, 0);
}

}  // namespace qv::win
