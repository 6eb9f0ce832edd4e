// TextControl over the window's edit boxes and labels (EDIT and STATIC windows).
#pragma once

#include <windows.h>

#include <string>

#include "session/ports.h"

namespace qv::win {

// A single-line edit box, a label or a group box's caption: the window text.
class WindowText : public TextControl {
  public:
    explicit WindowText(HWND window) : window_(window) {}
    std::string text() const override;
    void setText(std::string_view text) override;
    void append(std::string_view text) override;
    HWND window() const { return window_; }

  private:
    HWND window_;
};

// The multi-line statistics box: the commands write "\r\n" line ends, as the box keeps them.
class MultiLineText : public TextControl {
  public:
    // Lifts the box's default limit of 32,767 characters.
    explicit MultiLineText(HWND edit);
    ~MultiLineText() override;
    MultiLineText(const MultiLineText&) = delete;
    MultiLineText& operator=(const MultiLineText&) = delete;
    std::string text() const override;
    void setText(std::string_view text) override;
    // The text goes at the very end, with no line break of its own, and the caret follows
    // it into view; appends made before the window handles its messages go in together.
    void append(std::string_view text) override;
    // Puts what was appended into the box now (before scrolling it, for example).
    void flush() const;

  private:
    static constexpr UINT kFlushMessage = WM_APP + 17;
    static LRESULT CALLBACK proc(HWND window, UINT message, WPARAM wp, LPARAM lp, UINT_PTR id,
                                 DWORD_PTR self);
    HWND edit_;
    mutable std::wstring pending_;
    mutable bool flushPosted_ = false;
};

}  // namespace qv::win
