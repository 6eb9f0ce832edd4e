/*
 * Holds what the program's modal dialogs share: an empty template, controls made from a table,
 * placing over the owner, and following a change of dpi. runModal passes the object to
 * WM_INITDIALOG, where lifeMessage stores it in the window, calls created() to fill the dialog,
 * and posts a message that leads to shown(). The dialog procedure has to offer its messages to
 * lifeMessage first, for that is also where the font is replaced and finally deleted. The object
 * owns `font_`; the controls merely use it.
 */
#include "win/dialog_controls.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>

#include "forms/window_fit.h"
#include "win/fonts.h"
#include "win/wide_text.h"
#include "win/win_dialogs.h"
#include "win/window_class.h"

namespace qv::win {

std::vector<WORD> emptyDialogTemplate(const std::wstring& title, short cx, short cy) {
    // The header is followed by three variable parts in fixed order: menu, class, title. With no
    // DS_SETFONT in the style no font data may follow. The item count stays 0, since the controls
    // are made later in code.
    std::vector<WORD> t(sizeof(DLGTEMPLATE) / sizeof(WORD), 0);
    auto* d = reinterpret_cast<DLGTEMPLATE*>(t.data());
    d->style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    d->cx = cx;
    d->cy = cy;
    // From here `d` must not be used: push_back can move the vector's storage.
    t.push_back(0);  // no menu
    t.push_back(0);  // the standard dialog class
    for (wchar_t c : title) t.push_back(static_cast<WORD>(c));
    t.push_back(0);
    return t;
}

NamedControls createDialogControls(HWND dialog, std::span<const DialogControl> controls,
                                   HFONT font) {
    const double s = dpiOf(dialog) / 96.0;
    // Scales a 96 dpi length to the dialog's dpi: at 144 dpi the factor is 1.5 and a width of 540
    // becomes 810.
    auto px = [s](int v) { return static_cast<int>(std::lround(v * s)); };
    HINSTANCE instance = GetModuleHandleW(nullptr);
    NamedControls named;
    for (const DialogControl& c : controls) {
        // Push buttons and check boxes keep this class; the other kinds replace it.
        const wchar_t* cls = WC_BUTTONW;
        DWORD style = WS_CHILD | WS_VISIBLE;
        DWORD exStyle = 0;
        switch (c.kind) {
            case DialogControlKind::Label:
                cls = WC_STATICW;
                // SS_NOPREFIX shows an ampersand as typed instead of underlining the next letter.
                style |= SS_LEFT | SS_NOPREFIX;
                break;
            case DialogControlKind::List:
                cls = WC_LISTVIEWW;
                style |= WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS;
                exStyle = WS_EX_CLIENTEDGE;
                break;
            case DialogControlKind::Edit:
            case DialogControlKind::NumberEdit:
                cls = WC_EDITW;
                style |= WS_TABSTOP | ES_AUTOHSCROLL |
                         (c.kind == DialogControlKind::NumberEdit ? ES_NUMBER : 0);
                exStyle = WS_EX_CLIENTEDGE;
                break;
            case DialogControlKind::Button:
                style |= WS_TABSTOP | BS_PUSHBUTTON;
                break;
            case DialogControlKind::Check:
                style |= WS_TABSTOP | BS_AUTOCHECKBOX;
                break;
            case DialogControlKind::Spin:
                cls = UPDOWN_CLASSW;
                // The control writes its number into its buddy, but the dialog must name that
                // buddy with UDM_SETBUDDY. Without UDS_NOTHOUSANDS 1000 would be written as
                // "1,000", which a digits-only check would turn down.
                style |= UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_NOTHOUSANDS;
                break;
            case DialogControlKind::Progress:
                cls = PROGRESS_CLASSW;
                style |= PBS_SMOOTH;
                break;
            case DialogControlKind::Result:
                cls = WC_EDITW;
                // With no ES_AUTOHSCROLL long lines wrap at the box's width, and with no
                // WS_TABSTOP the Tab key passes it by.
                style |= WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL;
                exStyle = WS_EX_CLIENTEDGE;
                break;
        }
        HWND w = CreateWindowExW(
            exStyle, cls, wide(c.text).c_str(), style, px(c.x), px(c.y), px(c.width), px(c.height),
            dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)), instance, nullptr);
        // WM_SETFONT does not hand over the font: the caller must keep it alive as long as the
        // controls use it.
        SendMessageW(w, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        named.emplace_back(c.name, w);
    }
    return named;
}

namespace {
// Posted from WM_INITDIALOG: the dialog's loop delivers it once the queue is empty.
constexpr UINT kShownMessage = WM_APP + 1;
}  // namespace

INT_PTR ModalDialog::runModal(const std::vector<WORD>& dialogTemplate, HWND owner, DLGPROC proc) {
    return DialogBoxIndirectParamW(GetModuleHandleW(nullptr),
                                   reinterpret_cast<const DLGTEMPLATE*>(dialogTemplate.data()),
                                   owner, proc, reinterpret_cast<LPARAM>(this));
}

ModalDialog* ModalDialog::objectOf(HWND dialog) {
    // Null until WM_INITDIALOG has stored the object. The slot exists in dialogs only, so a handle
    // of unknown kind goes through behind() instead.
    return reinterpret_cast<ModalDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

ModalDialog* ModalDialog::behind(HWND dialog, const wchar_t* property) {
    return static_cast<ModalDialog*>(GetPropW(dialog, property));
}

bool ModalDialog::lifeMessage(HWND dialog, UINT message, WPARAM wp, LPARAM lp, INT_PTR& result) {
    ModalDialog* self = objectOf(dialog);
    switch (message) {
        case WM_INITDIALOG:
            // The object is known only from `lp` here, as objectOf() still gave null. It is
            // stored, and its dpi set, before created() runs, since created() may send messages
            // back to this dialog and placeOverOwner needs the dpi.
            self = reinterpret_cast<ModalDialog*>(lp);
            SetWindowLongPtrW(dialog, DWLP_USER, lp);
            SetPropW(dialog, self->property_, self);
            self->dpi_ = dpiOf(dialog);
            self->created(dialog);
            PostMessageW(dialog, kShownMessage, 0, 0);
            result = TRUE;
            return true;
        case kShownMessage:
            ShowWindow(dialog, SW_SHOWNORMAL);
            if (self) self->shown();
            if (onDialogShown) onDialogShown(dialog);
            result = TRUE;
            return true;
        case kDpiChanged:
            if (self && self->font_) {
                // followDpi needs the old dpi, so `dpi_` is updated after it, and the old font is
                // deleted only once the controls have been given the new one.
                HFONT font = createChineseFont(9, HIWORD(wp));
                followDpi(dialog, self->dpi_, HIWORD(wp), font, lp);
                DeleteObject(self->font_);
                self->font_ = font;
                self->dpi_ = HIWORD(wp);
            }
            result = TRUE;
            return true;
        case WM_DESTROY:
            if (self) {
                // A window's properties must be removed before it is gone. Clearing `font_` keeps
                // a later message from using the deleted handle.
                RemovePropW(dialog, self->property_);
                if (self->font_) DeleteObject(self->font_);
                self->font_ = nullptr;
            }
            result = FALSE;
            return true;
        default:
            return false;
    }
}

HWND findControl(const NamedControls& controls, std::string_view name) {
    for (const auto& [n, w] : controls)
        if (n == name) return w;
    return nullptr;
}

double placeOverOwner(HWND dialog, int width, int height) {
    const double s = dpiOf(dialog) / 96.0;
    const int clientWidth = static_cast<int>(std::lround(width * s));
    const int clientHeight = static_cast<int>(std::lround(height * s));
    RECT frame{0, 0, clientWidth, clientHeight};
    // Grows the client size to the whole window with caption and border. The rectangle's left and
    // top come out negative, so the outer size is taken as a difference.
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_EXSTYLE)));
    RECT owner{};
    GetWindowRect(GetParent(dialog) ? GetParent(dialog) : GetDesktopWindow(), &owner);
    const layout::Rect r = layout::centredIn(
        frame.right - frame.left, frame.bottom - frame.top,
        {owner.left, owner.top, owner.right - owner.left, owner.bottom - owner.top},
        workAreaOf(GetParent(dialog) ? GetParent(dialog) : dialog));
    SetWindowPos(dialog, nullptr, r.x, r.y, r.width, r.height, SWP_NOZORDER);
    // A screen smaller than the window: its controls keep their shares of what it got.
    const int gotWidth = r.width - (frame.right - frame.left - clientWidth);
    const int gotHeight = r.height - (frame.bottom - frame.top - clientHeight);
    // One share serves both directions, so proportions hold: a client height of 520 that got 390
    // gives 0.75, even if the width fits. It never exceeds 1, and max(1, ...) guards against
    // dividing by zero.
    const double share = std::min({1.0, static_cast<double>(gotWidth) / std::max(1, clientWidth),
                                   static_cast<double>(gotHeight) / std::max(1, clientHeight)});
    if (share < 1.0) {
        for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            RECT p{};
            GetWindowRect(c, &p);
            MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&p), 2);
            auto scaled = [share](LONG v) { return static_cast<int>(std::lround(v * share)); };
            // The edges are scaled and the size taken from them, so controls that touched still
            // touch after rounding.
            SetWindowPos(c, nullptr, scaled(p.left), scaled(p.top),
                         scaled(p.right) - scaled(p.left), scaled(p.bottom) - scaled(p.top),
                         SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    return share;
}

// Call it once the font and the controls exist; with no font set the controls shrink but keep
// their text size.
void ModalDialog::placeOverOwner(HWND dialog, int width, int height) {
    const double share = win::placeOverOwner(dialog, width, height);
    if (share >= 1.0 || !font_) return;
    // Its texts shrink with it, so that each stays inside its control.
    HFONT smaller = createChineseFont(9 * share, dpi_);
    // The controls get the smaller font before the old one is deleted; a share of 0.75 makes it
    // 6.75 points instead of 9.
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(smaller), TRUE);
    DeleteObject(font_);
    font_ = smaller;
}

void followDpi(HWND window, UINT from, UINT to, HFONT font, LPARAM lp) {
    // A dpi of 0 gives no usable ratio, so neither the controls nor the window are touched.
    if (from == 0 || to == 0) return;
    for (HWND c = GetWindow(window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        RECT r{};
        GetWindowRect(c, &r);
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
        auto scaled = [&](LONG v) {
            // MulDiv multiplies in 64 bits and rounds to the nearest: from 96 to 144 dpi, 140
            // becomes 210.
            return MulDiv(v, static_cast<int>(to), static_cast<int>(from));
        };
        SetWindowPos(c, nullptr, scaled(r.left), scaled(r.top), scaled(r.right - r.left),
                     scaled(r.bottom - r.top), SWP_NOZORDER | SWP_NOACTIVATE);
        SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
    moveToSuggested(window, lp);
}

}  // namespace qv::win
