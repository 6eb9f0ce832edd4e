// The small modal windows (input box, pins, balancing): an empty dialog template, their
// controls made from a list of places at 96 dpi, and their place over the owner.
#pragma once

#include <windows.h>

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv::win {

// A modal dialog template with no controls (the dialogs create theirs in pixels); cx and cy
// in dialog units, until the dialog sizes itself.
std::vector<WORD> emptyDialogTemplate(const std::wstring& title, short cx, short cy);

enum class DialogControlKind {
    Label,
    List,
    Edit,
    NumberEdit,
    Button,
    Check,
    Spin,
    Progress,
    Result
};

struct DialogControl {
    int id;
    const char* name;  // UTF-8, for finding it again
    DialogControlKind kind;
    int x, y, width, height;  // client pixels at 96 dpi
    std::string_view text;    // GBK
};

using NamedControls = std::vector<std::pair<std::string, HWND>>;

// What every modal window of ours shares. The object is its dialog procedure's: it is kept in
// DWLP_USER and in a window property (where `behind` finds it again, as the tests do); it
// hears created() from WM_INITDIALOG and shown() once the dialog's loop first runs, when the
// window is shown and whoever watches for dialogs (onDialogShown) hears of it; its font goes
// with the window.
class ModalDialog {
  public:
    virtual ~ModalDialog() = default;

  protected:
    explicit ModalDialog(const wchar_t* property) : property_(property) {}
    // Shows the dialog made from `dialogTemplate` over `owner`, modal, with `proc` as its
    // procedure; what EndDialog gave.
    INT_PTR runModal(const std::vector<WORD>& dialogTemplate, HWND owner, DLGPROC proc);
    // The object of the dialog procedure's window (null before WM_INITDIALOG).
    static ModalDialog* objectOf(HWND dialog);
    // The object behind a dialog window with that property; null for any other window.
    static ModalDialog* behind(HWND dialog, const wchar_t* property);
    // The part of the dialog procedure every dialog shares: true, with the procedure's answer
    // in `result`, when the message was one of those.
    // WM_DPICHANGED among them: the controls and the font follow the new density.
    static bool lifeMessage(HWND dialog, UINT message, WPARAM wp, LPARAM lp, INT_PTR& result);

    // placeOverOwner, and the dialog's font made smaller by the share it did not get.
    void placeOverOwner(HWND dialog, int width, int height);

    virtual void created(HWND dialog) = 0;
    virtual void shown() {}

    HFONT font_ = nullptr;
    UINT dpi_ = 96;

  private:
    const wchar_t* property_;
};

// Makes the controls at their places times the dialog's dpi, in `font`.
NamedControls createDialogControls(HWND dialog, std::span<const DialogControl> controls,
                                   HFONT font);

// The control of that name, or null.
HWND findControl(const NamedControls& controls, std::string_view name);

// Gives the dialog a client area of width x height (96-dpi pixels times its dpi) and puts it
// over the middle of its owner (or of the screen), inside the work area. When the work area
// is the smaller, the controls are moved to their shares of what the dialog got: the share
// (1 when it got all).
double placeOverOwner(HWND dialog, int width, int height);

// WM_DPICHANGED in a window laid out in pixels: its child windows' places scaled from one
// density to the other, `font` given to each, the window at the suggested place (`lp`).
void followDpi(HWND window, UINT from, UINT to, HFONT font, LPARAM lp);

}  // namespace qv::win
