/*
 * Asks the user things through modal windows (message boxes, the file pickers, a small integer
 * box) and keeps the wait cursor's state. Each question first puts the ordinary cursor back, then
 * picks as owner the window the user is working in, so the answer returns the activation there.
 * Texts arrive in GBK and are widened for the system; a typed answer goes back as GBK, while a
 * chosen file stays a wide path. Cancelling a picker or the integer box gives an empty optional.
 * The integer box has no resource: it starts from an empty template and makes its controls while
 * initialising.
 */
#include "win/win_dialogs.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "forms/window_fit.h"
#include "win/dialog_controls.h"
#include "win/fonts.h"
#include "win/wide_text.h"
#include "win/window_class.h"

namespace qv::win {

// The integer box calls this, when it is set, right after making itself visible; it runs inside
// the dialog's own message loop.
std::function<void(HWND dialog)> onDialogShown;

namespace {

// Shared by all WinDialogs objects. TopLevelWindow::cursorShape asks for it on WM_SETCURSOR;
// without it the next mouse move would put the usual cursor back during a command.
bool waiting = false;

constexpr int kPromptId = 100;
constexpr int kEditId = 101;
// Posted, not sent, by WM_INITDIALOG, so it is handled only after the initialisation has returned.
constexpr UINT kShownMessage = WM_APP + 1;

std::wstring captionOrInfo(std::string_view caption) {
    return wide(caption.empty() ? kInfoCaption : caption);
}

// Judges single characters, not the number: "1-2", "-" or an empty box still get through, so
// whoever takes the answer has to parse it.
bool integerCharacter(wchar_t c) {
    return (c >= L'0' && c <= L'9') || c == L'-';
}

// The input box's edit: what is typed or pasted passes only when it is digits and '-'.
LRESULT CALLBACK integerEditProc(HWND edit, UINT message, WPARAM wp, LPARAM lp, UINT_PTR,
                                 DWORD_PTR) {
    if (message == WM_CHAR) {
        const auto c = static_cast<wchar_t>(wp);
        // Codes below the space pass, because Backspace and Ctrl+C or Ctrl+V also arrive as
        // WM_CHAR and the edit box needs them.
        if (c >= L' ' && !integerCharacter(c)) {
            MessageBeep(MB_OK);
            return 0;
        }
    } else if (message == WM_PASTE) {
        // The text is copied while the clipboard is open, as its memory belongs to the clipboard.
        // When there is no text to read, the string stays empty and the message goes on to the
        // edit box.
        std::wstring pasted;
        if (OpenClipboard(edit)) {
            if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
                if (const auto* text = static_cast<const wchar_t*>(GlobalLock(data))) {
                    pasted = text;
                    GlobalUnlock(data);
                }
            }
            CloseClipboard();
        }
        // One wrong character refuses the whole paste: "12a" leaves the box as it was, and so does
        // "12" followed by a line break.
        for (wchar_t c : pasted) {
            if (!integerCharacter(c)) {
                MessageBeep(MB_OK);
                return 0;
            }
        }
    } else if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(edit, integerEditProc, 0);
    }
    return DefSubclassProc(edit, message, wp, lp);
}

// Lives on the stack of askIntegerText for as long as the modal call runs; the dialog keeps a
// pointer to it in DWLP_USER. `typed` is filled only on OK, and the font belongs to inputBoxProc,
// which replaces and deletes it.
struct InputBox {
    std::wstring title, prompt, initial, typed;
    HFONT font = nullptr;
    UINT dpi = 96;
};

// `r` holds edges in pixels, not a width and height. The font is only lent to the control and must
// outlive its use there.
HWND child(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, int id, const RECT& r,
           HFONT font, DWORD exStyle = 0) {
    HWND w = CreateWindowExW(exStyle, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top,
                             r.right - r.left, r.bottom - r.top, parent,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                             GetModuleHandleW(nullptr), nullptr);
    SendMessageW(w, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return w;
}

// A hidden or null owner does not count: the window is then centred in the work area found for the
// window itself.
void centreOver(HWND window, HWND owner) {
    RECT w{}, o{};
    GetWindowRect(window, &w);
    const layout::Rect work = workAreaOf(owner && IsWindowVisible(owner) ? owner : window);
    layout::Rect over = work;
    if (owner && IsWindowVisible(owner) && GetWindowRect(owner, &o))
        over = {o.left, o.top, o.right - o.left, o.bottom - o.top};
    const layout::Rect r = layout::centredIn(w.right - w.left, w.bottom - w.top, over, work);
    SetWindowPos(window, nullptr, r.x, r.y, r.width, r.height, SWP_NOZORDER);
}

// `box` is null until WM_INITDIALOG stores it, and a dialog gets messages before that one, hence
// the null tests further down.
INT_PTR CALLBACK inputBoxProc(HWND dialog, UINT message, WPARAM wp, LPARAM lp) {
    auto* box = reinterpret_cast<InputBox*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG: {
            box = reinterpret_cast<InputBox*>(lp);
            SetWindowLongPtrW(dialog, DWLP_USER, lp);
            const double s = dpiOf(dialog) / 96.0;
            // Positions are written for 96 dpi: at 144 dpi the factor is 1.5, so 12 becomes 18 and
            // 308 becomes 462.
            auto px = [s](int v) { return static_cast<int>(std::lround(v * s)); };
            box->dpi = dpiOf(dialog);
            box->font = createChineseFont(9, box->dpi);
            child(dialog, WC_STATICW, box->prompt.c_str(), SS_LEFT | SS_NOPREFIX, kPromptId,
                  {px(12), px(12), px(308), px(52)}, box->font);
            HWND edit = child(dialog, WC_EDITW, box->initial.c_str(),
                              WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, kEditId,
                              {px(12), px(58), px(308), px(82)}, box->font, WS_EX_CLIENTEDGE);
            SetWindowSubclass(edit, integerEditProc, 0, 0);
            child(dialog, WC_BUTTONW, wide(texts::dialogs::ok).c_str(),
                  WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK, {px(148), px(94), px(224), px(120)},
                  box->font);
            child(dialog, WC_BUTTONW, wide(texts::dialogs::cancel).c_str(),
                  WS_TABSTOP | BS_PUSHBUTTON, IDCANCEL, {px(232), px(94), px(308), px(120)},
                  box->font);
            // 320 by 132 is the client area. AdjustWindowRectEx moves the left and top edges below
            // zero, so the differences give the outer size. This comes before centreOver, which
            // reads the window's size.
            RECT frame{0, 0, px(320), px(132)};
            AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_STYLE)),
                               FALSE, static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_EXSTYLE)));
            SetWindowPos(dialog, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                         SWP_NOMOVE | SWP_NOZORDER);
            centreOver(dialog, GetWindow(dialog, GW_OWNER));
            SendMessageW(edit, EM_SETSEL, 0, -1);
            SetFocus(edit);
            PostMessageW(dialog, kShownMessage, 0, 0);
            return FALSE;  // the focus is set
        }
        case kShownMessage:
            // The dialog's loop shows the window once the queue is empty; whoever watches
            // for the dialog sees it shown.
            ShowWindow(dialog, SW_SHOWNORMAL);
            if (onDialogShown) onDialogShown(dialog);
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wp) == IDOK) {
                // Read while the edit box still exists; once the modal call has returned, the
                // window is gone.
                box->typed = windowText(GetDlgItem(dialog, kEditId));
                EndDialog(dialog, IDOK);
                return TRUE;
            }
            if (LOWORD(wp) == IDCANCEL) {
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
            return FALSE;
        case kDpiChanged:
            if (box && box->font) {
                // The new font is handed over before the old one is deleted, since the controls
                // may still be using that. box->dpi keeps the old density until followDpi has had
                // both.
                HFONT font = createChineseFont(9, HIWORD(wp));
                followDpi(dialog, box->dpi, HIWORD(wp), font, lp);
                box->dpi = HIWORD(wp);
                DeleteObject(box->font);
                box->font = font;
            }
            return TRUE;
        case WM_DESTROY:
            if (box && box->font) DeleteObject(box->font);
            return FALSE;
        default:
            return FALSE;
    }
}

// Holds at most 32,767 characters of the name, so the zero fill always leaves a terminator. The
// file dialog writes the chosen path back into the same buffer.
std::vector<wchar_t> nameBuffer(const std::wstring& initial) {
    std::vector<wchar_t> buffer(32768, L'\0');
    initial.copy(buffer.data(), std::min(initial.size(), buffer.size() - 1));
    return buffer;
}

}  // namespace

// Builds the list the file dialogs read: a description and its patterns, each ended by a null, and
// one more null at the end. A filter "Text" with *.txt and *.csv becomes Text, null, *.txt;*.csv,
// null, null.
std::wstring fileDialogFilter(const FileFilters& filters) {
    std::wstring out;
    for (const FileFilter& f : filters) {
        out += wide(f.description);
        out += L'\0';
        for (std::size_t i = 0; i < f.patterns.size(); ++i) {
            if (i) out += L';';
            out += wide(f.patterns[i]);
        }
        out += L'\0';
    }
    out += L'\0';
    return out;
}

std::optional<std::wstring> askIntegerText(HWND owner, const std::wstring& title,
                                           const std::wstring& prompt,
                                           const std::wstring& initial) {
    InputBox box{title, prompt, initial, {}, nullptr};
    // The template's size is provisional; WM_INITDIALOG sets the real one from the density.
    const std::vector<WORD> t = emptyDialogTemplate(title, 200, 80);
    const INT_PTR result = DialogBoxIndirectParamW(
        GetModuleHandleW(nullptr), reinterpret_cast<const DLGTEMPLATE*>(t.data()), owner,
        inputBoxProc, reinterpret_cast<LPARAM>(&box));
    // Cancel and a dialog that could not be made both end here. OK on an empty box returns an
    // empty string instead, which callers can tell apart.
    if (result != IDOK) return std::nullopt;
    return box.typed;
}

bool waitCursorShown() {
    return waiting;
}

// Empties the thread's queue without waiting. Handlers of other windows run inside this call, so a
// command using it can be re-entered unless its caller guards against that.
void pumpMessages() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(m.wParam));  // for the loop that waits for it
            // Without leaving here, the loop would take out the WM_QUIT just posted again and
            // never end.
            break;
        }
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

HWND WinDialogs::ownerNow() const {
    // The window the user works in: a modal window over ours (the import window, the pins
    // window) or our window itself. Closing the message gives it back the activation, so
    // it stays in front of the window it is modal over.
    HWND popup = owner_ ? GetLastActivePopup(owner_) : nullptr;
    // GetLastActivePopup returns the owner itself when it has no popup; a hidden or disabled popup
    // also falls back to owner_.
    return popup && IsWindowVisible(popup) && IsWindowEnabled(popup) ? popup : owner_;
}

// The flag outlives the object, so a wait cursor still on would otherwise stay over the windows.
WinDialogs::~WinDialogs() {
    restoreCursor();
}

void WinDialogs::message(std::string_view text, std::string_view caption) {
    restoreCursor();
    MessageBoxW(ownerNow(), wide(text).c_str(), captionOrInfo(caption).c_str(), MB_OK);
}

Answer WinDialogs::okCancel(std::string_view text, std::string_view caption) {
    restoreCursor();
    return MessageBoxW(ownerNow(), wide(text).c_str(), captionOrInfo(caption).c_str(),
                       MB_OKCANCEL | MB_DEFBUTTON1) == IDOK
               ? Answer::Ok
               : Answer::Cancel;
}

std::optional<std::string> WinDialogs::inputInteger(std::string_view title, std::string_view prompt,
                                                    std::string_view initial) {
    restoreCursor();
    auto typed = askIntegerText(ownerNow(), wide(title), wide(prompt), wide(initial));
    if (!typed) return std::nullopt;
    return gbk(*typed);
}

std::optional<std::filesystem::path> WinDialogs::openFile(const FileFilters& filter,
                                                          const std::filesystem::path& folder) {
    restoreCursor();
    // `ofn` keeps bare pointers to these strings and the name buffer, so they are named locals
    // that last until the dialog returns.
    const std::wstring filters = fileDialogFilter(filter);
    const std::wstring start = folder.wstring();
    std::vector<wchar_t> name = nameBuffer({});
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = ownerNow();
    ofn.lpstrFilter = filters.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = name.data();
    ofn.nMaxFile = static_cast<DWORD>(name.size());
    ofn.lpstrInitialDir = start.empty() ? nullptr : start.c_str();
    ofn.Flags =
        OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (!GetOpenFileNameW(&ofn) || name[0] == L'\0') return std::nullopt;
    return std::filesystem::path(name.data());
}

std::optional<std::filesystem::path> WinDialogs::saveFile(const FileFilters& filter,
                                                          std::string_view defaultExtension,
                                                          std::string_view initialName,
                                                          const std::filesystem::path& folder) {
    restoreCursor();
    const std::wstring filters = fileDialogFilter(filter);
    const std::wstring start = folder.wstring();
    std::wstring extension = wide(defaultExtension);
    // lpstrDefExt takes the extension without its dot: ".xlsx" becomes "xlsx". An empty one is
    // passed as null further down, and then nothing is added to the typed name.
    if (!extension.empty() && extension.front() == L'.') extension.erase(0, 1);
    std::vector<wchar_t> name = nameBuffer(wide(initialName));
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = ownerNow();
    ofn.lpstrFilter = filters.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = name.data();
    ofn.nMaxFile = static_cast<DWORD>(name.size());
    ofn.lpstrInitialDir = start.empty() ? nullptr : start.c_str();
    ofn.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
    // The dialog itself asks before an existing file is chosen, and the process's current
    // directory stays as it was.
    ofn.Flags =
        OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (!GetSaveFileNameW(&ofn) || name[0] == L'\0') return std::nullopt;
    return std::filesystem::path(name.data());
}

// SetCursor changes the pointer at once, and the flag keeps it so when the mouse next moves.
void WinDialogs::waitCursor() {
    waiting = true;
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
}

void WinDialogs::restoreCursor() {
    // Leaves the cursor alone when no wait cursor was set, so each question can call this
    // unconditionally.
    if (!waiting) return;
    waiting = false;
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
}

void WinDialogs::processEvents() {
    pumpMessages();
}

}  // namespace qv::win
