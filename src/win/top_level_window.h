// What the program's top-level windows (the main window, the report window) share, as
// ModalDialog is for the dialogs: their window class, the object kept with its window, the
// messages each handles alike (the density it was made at and its changes, the cursor while a
// command runs, the focus moves the keyboard asks for), and every other message handed to the
// window's own handler.
#pragma once

#include <windows.h>

#include <string>

namespace qv::win {

class TopLevelWindow {
  public:
    TopLevelWindow(const TopLevelWindow&) = delete;
    TopLevelWindow& operator=(const TopLevelWindow&) = delete;

    HWND window() const { return window_; }
    // Dots per inch the window is laid out for.
    UINT dpi() const { return dpi_; }

  protected:
    TopLevelWindow() = default;
    virtual ~TopLevelWindow();

    // Registers `className` once (a top-level class) and creates the window, hidden, at
    // `frame` (x, y, width, height in screen pixels, or CW_USEDEFAULT); created() runs inside.
    void create(const wchar_t* className, const std::wstring& title, const RECT& frame, HWND owner);
    // Destroys the window while the derived object is whole: its destructor calls it first.
    void destroy();

    // WM_CREATE: the controls made; dpi_ holds the window's density.
    virtual void created() = 0;
    // WM_DPICHANGED: dpi_ holds the new density; the window takes the place the system
    // suggests (`suggested`, as the message's lParam) and lays itself out again.
    virtual void dpiChanged(LPARAM suggested) = 0;
    // The cursor over the window, or null for the usual one: the wait cursor while a command
    // runs.
    virtual const wchar_t* cursorShape() const;
    // Every other message; what it leaves goes to DefWindowProc.
    virtual LRESULT handle(UINT message, WPARAM wp, LPARAM lp);

    HWND window_ = nullptr;
    UINT dpi_ = 96;

  private:
    static LRESULT CALLBACK proc(HWND window, UINT message, WPARAM wp, LPARAM lp);
    LRESULT dispatch(UINT message, WPARAM wp, LPARAM lp);
};

}  // namespace qv::win
