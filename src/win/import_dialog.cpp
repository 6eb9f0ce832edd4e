/*
 * Builds the import dialog from a control table and connects it to ImportWindow, which decides
 * what happens. run keeps the object on its stack while the dialog is open; created makes a window
 * for each table row, wraps some of them in text and check-list adapters, and only then builds
 * logic_ on those. User actions go from proc, partly through command, to logic_, which acts back
 * on the window through the adapters and the set..., pause and closeWindow methods. controls_
 * pairs each table row with its window and serves both lookups.
 */
#include "win/import_dialog.h"

#include <commctrl.h>
#include <shellapi.h>

#include <cmath>

#include "forms/control_table.h"
#include "text/codec.h"
#include "text/texts.h"
#include "win/fonts.h"
#include "win/wide_text.h"
#include "win/win_dialogs.h"
#include "win/window_class.h"

namespace qv::win {

namespace {

namespace rows = ui::import_window;

// A control's id: 2001 and up, in the order of its row in the control table.
constexpr int idOf(const ui::Control& row) {
    // The first row gets 2001, the third 2003, well clear of IDCANCEL (2), which command also
    // handles. A name not in the table gives 0.
    for (std::size_t i = 0; i < std::size(rows::all); ++i)
        if (rows::all[i].name == row.name) return 2001 + static_cast<int>(i);
    return 0;
}

// The ids the window handles messages of.
enum Id : int {
    // Worked out at compile time, so they can be case labels in command and follow the table when
    // its rows are reordered.
    kChoose = idOf(rows::chooseButton),
    kTablePath = idOf(rows::hiddenTablePath),
    kStart = idOf(rows::startButton),
    kQuit = idOf(rows::quitButton),
    kCheckAll = idOf(rows::checkAllButton),
    kUncheckAll = idOf(rows::uncheckAllButton),
    kInvert = idOf(rows::invertButton),
};

// Posted by proc to itself when a row of the field list gets selected.
constexpr UINT kFieldChosenMessage = WM_APP + 2;

}  // namespace

void ListViewCheckList::clear() {
    ListView_DeleteAllItems(list_);
}

void ListViewCheckList::addItem(std::string text, int32_t value) {
    std::wstring w = wide(text);
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    // The current count is the index just past the last row, so items stay in the order they were
    // added.
    item.iItem = count();
    item.pszText = w.data();
    // The value travels with the row as its lParam; itemValue reads it back.
    item.lParam = value;
    const int at =
        static_cast<int>(SendMessageW(list_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    // A failed insertion gives -1, and that index would mean every item: the whole list would lose
    // its checks.
    if (at >= 0) ListView_SetCheckState(list_, at, FALSE);
}

int32_t ListViewCheckList::count() const {
    return ListView_GetItemCount(list_);
}

std::string ListViewCheckList::itemText(int32_t i) const {
    if (i < 0 || i >= count()) return {};
    // Room for 1023 characters and a terminator; a longer text comes back cut. The message returns
    // the length without the terminator, and resizing to it drops the unused rest.
    std::wstring buffer(1024, L'\0');
    LVITEMW item{};
    item.iSubItem = 0;
    item.pszText = buffer.data();
    item.cchTextMax = static_cast<int>(buffer.size());
    const auto n = SendMessageW(list_, LVM_GETITEMTEXTW, i, reinterpret_cast<LPARAM>(&item));
    buffer.resize(static_cast<std::size_t>(n));
    return gbk(buffer);
}

int32_t ListViewCheckList::itemValue(int32_t i) const {
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = i;
    // A row the list does not have gives 0, the same as a stored value of 0.
    if (!SendMessageW(list_, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) return 0;
    return static_cast<int32_t>(item.lParam);
}

bool ListViewCheckList::checked(int32_t i) const {
    // The range test has to come first: the macro subtracts 1 from the state image number, so a
    // missing item with state 0 would come out as non-zero, that is, checked.
    return i >= 0 && i < count() && ListView_GetCheckState(list_, i) != 0;
}

void ListViewCheckList::setChecked(int32_t i, bool checked) {
    // Without the range test, -1 would set the check of every item at once.
    if (i >= 0 && i < count()) ListView_SetCheckState(list_, i, checked ? TRUE : FALSE);
}

int32_t ListViewCheckList::selected() const {
    // -1 when no row is selected; the list is single-selection, so the first hit is the only one.
    return ListView_GetNextItem(list_, -1, LVNI_SELECTED);
}

std::optional<std::filesystem::path> droppedWorkbook(WPARAM drop) {
    const auto handle = reinterpret_cast<HDROP>(drop);
    std::optional<std::filesystem::path> file;
    // This index asks for the number of files. A drop of several files is refused as a whole, with
    // an empty result.
    if (DragQueryFileW(handle, 0xFFFFFFFF, nullptr, 0) == 1) {
        // The length comes without the terminator, hence the + 1: for "a.xls" a buffer of 6 is
        // filled, then cut to the 5 characters copied.
        std::wstring name(DragQueryFileW(handle, 0, nullptr, 0) + 1, L'\0');
        name.resize(DragQueryFileW(handle, 0, name.data(), static_cast<UINT>(name.size())));
        if (!name.empty() && isWorkbookFile(name)) file = std::filesystem::path(name);
    }
    // Frees the drop's memory, so it must run for refused drops too, and only after the name has
    // been copied. The handle is of no use to the caller afterwards.
    DragFinish(handle);
    return file;
}

void ImportDialog::run(Session& session, HWND owner) {
    ImportDialog dialog(session);
    // Returns only when the dialog has ended, so the local object outlives its window. The
    // dialog's answer is not passed on.
    dialog.runModal(emptyDialogTemplate(wide(texts::importWindow::title), 300, 200), owner, proc);
}

ImportDialog* ImportDialog::of(HWND dialog) {
    // The cast holds because a window is found only by this class's own property; for others the
    // result is null.
    return static_cast<ImportDialog*>(behind(dialog, kProperty));
}

HWND ImportDialog::control(std::string_view name) const {
    // The table keeps object names in GBK while the name asked for is UTF-8, so each is converted
    // before comparing.
    for (const auto& [row, w] : controls_)
        if (text::gbkToUtf8(row->objectName) == name) return w;
    return nullptr;
}

HWND ImportDialog::control(const ui::Control& row) const {
    // Compared by name, not by address, so a copy of a table row finds its window as well.
    for (const auto& [r, w] : controls_)
        if (r->name == row.name) return w;
    return nullptr;
}

void ImportDialog::created(HWND dialog) {
    dialog_ = dialog;
    const UINT dpi = dpiOf(dialog);
    const double s = dpi / 96.0;
    // At 144 dpi s is 1.5: a place of 50 becomes 75, one of 75 becomes 112.5 and rounds to 113.
    auto px = [s](int v) { return static_cast<int>(std::lround(v * s)); };
    font_ = createChineseFont(9, dpi);
    HINSTANCE instance = GetModuleHandleW(nullptr);

    for (const ui::Control& c : rows::all) {
        // Inside a group box the place is relative to it.
        int x = c.place.x, y = c.place.y;
        // Adds up the places of all enclosing boxes: a control at 10, 20 in a box at 30, 40 lands
        // at 40, 60. The sum is needed because every window is made a child of the dialog itself,
        // which is also what brings their WM_COMMAND messages to proc and not to a group box.
        for (const ui::Control* g = ui::findControl(rows::all, c.parent); g;
             g = ui::findControl(rows::all, g->parent)) {
            x += g->place.x;
            y += g->place.y;
        }
        const wchar_t* cls = WC_BUTTONW;
        DWORD style = WS_CHILD | (c.visible ? WS_VISIBLE : 0);
        DWORD exStyle = 0;
        switch (c.kind) {
            case ui::ControlKind::GroupBox:
                // Under everything it frames, and never painting over it.
                style |= BS_GROUPBOX | WS_CLIPSIBLINGS;
                break;
            case ui::ControlKind::Button:
                style |= WS_TABSTOP | BS_PUSHBUTTON;
                break;
            case ui::ControlKind::LineEdit:
                cls = WC_EDITW;
                style |= WS_TABSTOP | ES_AUTOHSCROLL;
                exStyle = WS_EX_CLIENTEDGE;
                break;
            case ui::ControlKind::ProgressBar:
                cls = PROGRESS_CLASSW;
                style |= PBS_SMOOTH;
                break;
            case ui::ControlKind::Label:
                cls = WC_STATICW;
                style |= SS_LEFT | SS_NOPREFIX;
                break;
            case ui::ControlKind::CheckList:
                cls = WC_LISTVIEWW;
                style |= WS_TABSTOP | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL |
                         LVS_SHOWSELALWAYS;
                exStyle = WS_EX_CLIENTEDGE;
                break;
            case ui::ControlKind::PictureButton:
            case ui::ControlKind::Grid:
            case ui::ControlKind::MultiLineText:
                continue;  // the import window has none
        }
        HWND w = CreateWindowExW(exStyle, cls, wide(c.text).c_str(), style, px(x), px(y),
                                 px(c.place.width), px(c.place.height), dialog,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(idOf(c))), instance,
                                 nullptr);
        SendMessageW(w, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        if (c.kind == ui::ControlKind::CheckList) {
            // Check boxes are an extended list view style, which has its own message and cannot be
            // given to CreateWindowExW.
            ListView_SetExtendedListViewStyle(w, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
            RECT client;
            GetClientRect(w, &client);
            // A report list shows no rows without a column, so one is added even though there is
            // no header. It leaves room for the vertical scroll bar, so that a long list does not
            // bring up a horizontal one as well: a client width of 200 with a bar of 17 gives 183.
            LVCOLUMNW column{};
            column.mask = LVCF_WIDTH;
            column.cx = client.right - GetSystemMetrics(SM_CXVSCROLL);
            SendMessageW(w, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
        }
        // Makes the positions given to setProgress percentages.
        if (c.kind == ui::ControlKind::ProgressBar) SendMessageW(w, PBM_SETRANGE32, 0, 100);
        // Keeps a pointer into the table, not a copy; the table outlives the dialog.
        controls_.push_back({&c, w});
    }
    // The group boxes lie under the controls they frame.
    for (const auto& [row, w] : controls_)
        if (row->kind == ui::ControlKind::GroupBox)
            SetWindowPos(w, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

    // Starts as the client area and is grown by the borders and caption. Its left and top turn
    // negative, which is why the window size below is taken as differences.
    RECT frame{0, 0, px(rows::kClientWidth), px(rows::kClientHeight)};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_EXSTYLE)));
    // At its design place, 50, 50 on the screen.
    SetWindowPos(dialog, nullptr, px(50), px(50), frame.right - frame.left,
                 frame.bottom - frame.top, SWP_NOZORDER);
    keepInWorkArea(dialog);

    // The adapters need the finished windows, and logic_ is built on the adapters, so this order
    // must stay: controls, adapters, logic_.
    workbookText_ = std::make_unique<WindowText>(control(rows::workbookPath));
    tableText_ = std::make_unique<WindowText>(control(rows::hiddenTablePath));
    captionText_ = std::make_unique<WindowText>(control(rows::progressGroup));
    columnList_ = std::make_unique<ListViewCheckList>(control(rows::columnList));
    fieldList_ = std::make_unique<ListViewCheckList>(control(rows::fieldList));
    // The dialog passes itself as the last member, for the progress bar, the start button, the
    // pause and closing.
    logic_ = std::make_unique<ImportWindow>(
        session_, ImportControls{*workbookText_, *tableText_, *captionText_, *columnList_,
                                 *fieldList_, *static_cast<ImportWindowControls*>(this)});
    DragAcceptFiles(dialog, TRUE);
    // Comes last, when everything the logic may call back into is in place.
    logic_->created();
}

bool ImportDialog::command(int id, int code) {
    // Commands can arrive before created has finished; they count as not handled.
    if (!logic_) return false;
    // Tested before the click filter below, which would drop EN_CHANGE. The edit's other
    // notifications are taken as handled without doing anything.
    if (id == kTablePath) {
        if (code == EN_CHANGE) logic_->tablePathChanged();
        return true;
    }
    // BN_CLICKED is 0, the code that the IDCANCEL command of the Esc key carries too, so that one
    // gets through to the switch.
    if (code != BN_CLICKED) return false;
    switch (id) {
        case kChoose:
            logic_->chooseWorkbook();
            return true;
        case kCheckAll:
            logic_->checkAll();
            return true;
        case kUncheckAll:
            logic_->uncheckAll();
            return true;
        case kInvert:
            logic_->invertChecks();
            return true;
        case kStart:
            logic_->startImport();
            return true;
        case kQuit:
        case IDCANCEL:  // Esc and the close box quit as 退出 does
            EndDialog(dialog_, IDCANCEL);
            return true;
        default:
            return false;
    }
}

INT_PTR CALLBACK ImportDialog::proc(HWND dialog, UINT message, WPARAM wp, LPARAM lp) {
    // Null until WM_INITDIALOG has been handled, hence the tests of `self` in the cases below.
    auto* self = static_cast<ImportDialog*>(objectOf(dialog));
    if (INT_PTR result; lifeMessage(dialog, message, wp, lp, result)) return result;
    switch (message) {
        case kFieldChosenMessage:
            if (self && self->logic_) self->logic_->fieldChosen();
            return TRUE;
        case WM_COMMAND:
            // True tells the dialog manager that the command was dealt with.
            return self && self->command(LOWORD(wp), HIWORD(wp));
        case WM_DROPFILES:  // a workbook dropped on the window is chosen, its columns listed
            // droppedWorkbook is called whatever the state of the window, since it also frees the
            // drop. The file is then used only while the start button is enabled, so switching
            // that button off holds back drops as well.
            if (const auto file = droppedWorkbook(wp);
                file && self && self->logic_ && IsWindowEnabled(self->control(rows::startButton)))
                self->logic_->workbookDropped(*file);
            return TRUE;
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lp);
            if (self && header->code == LVN_ITEMCHANGED &&
                header->hwndFrom == self->control(rows::fieldList)) {
                // The same notification comes for check marks and for rows losing the selection.
                // Only a row going from not selected to selected counts, so ticking a box alone
                // does not list the fields again.
                const auto* change = reinterpret_cast<const NMLISTVIEW*>(lp);
                // Posted: the field listing empties the very list whose selection changed.
                if ((change->uChanged & LVIF_STATE) && (change->uNewState & LVIS_SELECTED) &&
                    !(change->uOldState & LVIS_SELECTED))
                    PostMessageW(dialog, kFieldChosenMessage, 0, 0);
            }
            return FALSE;
        }
        case WM_CTLCOLORSTATIC:
            if (self && reinterpret_cast<HWND>(lp) == self->control(rows::fieldsCaption)) {
                // The caption's text is drawn without its own background, over the dialog's face
                // colour. For this message a dialog procedure returns the brush itself as its
                // answer; it is a system brush and must not be deleted.
                SetBkMode(reinterpret_cast<HDC>(wp), TRANSPARENT);
                return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
            }
            return FALSE;
        default:
            return FALSE;
    }
}

void ImportDialog::setProgressVisible(bool visible) {
    // Shown without being activated, so the focus stays where it was.
    ShowWindow(control(rows::progressBar), visible ? SW_SHOWNA : SW_HIDE);
}

void ImportDialog::setProgressBlocks() {
    HWND bar = control(rows::progressBar);
    // created makes the bar smooth; without that style it is drawn in blocks. A changed style does
    // not repaint by itself, so the bar is invalidated next.
    SetWindowLongPtrW(bar, GWL_STYLE, GetWindowLongPtrW(bar, GWL_STYLE) & ~LONG_PTR(PBS_SMOOTH));
    InvalidateRect(bar, nullptr, TRUE);
}

void ImportDialog::setProgress(int32_t position) {
    HWND bar = control(rows::progressBar);
    SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(position), 0);
    // Paints at once, not when the message loop next runs: the caller may keep this thread busy
    // until its work is done.
    UpdateWindow(bar);
}

void ImportDialog::setStartEnabled(bool enabled) {
    // Also decides whether proc accepts a dropped workbook.
    EnableWindow(control(rows::startButton), enabled ? TRUE : FALSE);
}

void ImportDialog::pause(int milliseconds) {
    // The animation holds the window, as the import before it did: no click starts anything.
    // Paint messages still run, so the bar and caption show their progress.
    const ULONGLONG until = GetTickCount64() + static_cast<ULONGLONG>(milliseconds);
    for (;;) {
        // Only paint messages are taken. Removing a WM_PAINT does not clear the window's need to
        // paint; dispatching it does, and that is what lets the inner loop end.
        MSG m;
        while (PeekMessageW(&m, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageW(&m);
        const ULONGLONG now = GetTickCount64();
        // Must come before the wait: the times are unsigned, so past the deadline `until - now`
        // would wrap to a huge number.
        if (now >= until) break;
        // Sleeps until something needs painting or the time is up: with 200 ms asked for and 150
        // gone, at most 50 more.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(until - now), QS_PAINT);
    }
}

void ImportDialog::closeWindow() {
    // Only marks the dialog as ended; the window goes once the current message has been handled,
    // so the logic that called this can still return through its own code.
    EndDialog(dialog_, IDOK);
}

}  // namespace qv::win
