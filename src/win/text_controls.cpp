#include "win/text_controls.h"

#include <commctrl.h>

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
    SetWindowSubclass(edit_, proc, 0, reinterpret_cast<DWORD_PTR>(this));
}

MultiLineText::~MultiLineText() {
    if (IsWindow(edit_)) RemoveWindowSubclass(edit_, proc, 0);
}

LRESULT CALLBACK MultiLineText::proc(HWND window, UINT message, WPARAM wp, LPARAM lp, UINT_PTR,
                                     DWORD_PTR self) {
    if (message == kFlushMessage) {
        reinterpret_cast<MultiLineText*>(self)->flush();
        return 0;
    }
    return DefSubclassProc(window, message, wp, lp);
}

std::string MultiLineText::text() const {
    flush();
    return gbk(windowText(edit_));
}

void MultiLineText::setText(std::string_view text) {
    pending_.clear();
    SetWindowTextW(edit_, wide(text).c_str());
}

void MultiLineText::append(std::string_view text) {
    // The edit box lays out its whole text again on every insertion, so a division's hundreds
    // of lines go in as one insertion when the window next handles its messages (or when
    // somebody reads the text).
    pending_ += wide(text);
    if (!flushPosted_) flushPosted_ = PostMessageW(edit_, kFlushMessage, 0, 0);
}

void MultiLineText::flush() const {
    flushPosted_ = false;
    if (pending_.empty()) return;
    const std::wstring text = std::move(pending_);
    pending_.clear();
    const LRESULT end = GetWindowTextLengthW(edit_);
    SendMessageW(edit_, EM_SETSEL, end, end);
    SendMessageW(edit_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageW(edit_, EM_SCROLLCARET, 0, 0);
}

}  // namespace qv::win
