/*
 * Runs the modal window that edits the list of pinned students. run keeps the dialog object on its
 * stack while runModal blocks; created builds the controls, the PinsEditor and rows_, after which
 * proc passes commands and notifications to command and notify. A row number means the same in
 * rows_ and in the list control, so adding or removing has to change both. The boxes edit the row
 * chosen_: typed text goes into rows_ and from there back to the list. Saving hands rows_ to the
 * editor, and the window closes with IDOK only if that succeeds.
 */
#include "win/pins_dialog.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>

#include "text/texts.h"
#include "win/dialog_controls.h"
#include "win/fonts.h"
#include "win/wide_text.h"

namespace qv::win {

namespace {

// Starting at 4001 keeps these clear of IDOK and IDCANCEL, which the dialog manager sends itself
// for Enter and Esc.
enum Id : int {
    kHint = 4001,
    kFile,
    kList,
    kNumberLabel,
    kNumberBox,
    kClassLabel,
    kClassBox,
    kAdd,
    kRemove,
    kSave,
    kCancel,
};

constexpr int kClientWidth = 460, kClientHeight = 420;  // as the Qt window
// These must follow the order of the columns array in created, which numbers the columns by
// position.
constexpr int kNumberColumn = 0, kNameColumn = 1, kClassColumn = 2;

// The names are the keys control() looks up, so renaming one means changing its callers. Places
// are left, top, width and height within the client size above: the cancel button ends at 370 + 80
// = 450, ten short of the right edge.
const DialogControl kControls[] = {
    {kHint, "hint", DialogControlKind::Label, 10, 10, 440, 34, texts::adjust::pinsHint},
    {kFile, "file", DialogControlKind::Label, 10, 46, 440, 34, {}},
    {kList, "list", DialogControlKind::List, 10, 82, 440, 228, {}},
    {kNumberLabel, "numberLabel", DialogControlKind::Label, 10, 325, 60, 20,
     texts::fields::studentNumber},
    {kNumberBox, "number", DialogControlKind::Edit, 72, 321, 130, 24, {}},
    {kClassLabel, "classLabel", DialogControlKind::Label, 224, 325, 70, 20,
     texts::adjust::pinsClass},
    {kClassBox, "class", DialogControlKind::Edit, 296, 321, 80, 24, {}},
    {kAdd, "add", DialogControlKind::Button, 10, 378, 80, 30, texts::adjust::pinsAdd},
    {kRemove, "remove", DialogControlKind::Button, 98, 378, 80, 30, texts::adjust::pinsRemove},
    {kSave, "save", DialogControlKind::Button, 282, 378, 80, 30, texts::adjust::pinsSave},
    {kCancel, "cancel", DialogControlKind::Button, 370, 378, 80, 30, texts::adjust::pinsCancel},
};

// The list takes the text during the call, so the local string may go afterwards. Row and column
// must exist already.
void setCell(HWND list, int row, int column, const std::string& gbkText) {
    std::wstring text = wide(gbkText);
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text.data();
    SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

}  // namespace

// classCount_ has to be set before runModal, because created passes it to the editor. The 300 by
// 280 of the template is provisional: placeOverOwner sets the real size.
bool PinsDialog::run(const std::filesystem::path& pinsFile,
                     const std::filesystem::path& rosterTable, Dialogs* dialogs, HWND owner,
                     int32_t classCount) {
    PinsDialog dialog(pinsFile, rosterTable, dialogs);
    dialog.classCount_ = classCount;
    const std::vector<WORD> t = emptyDialogTemplate(wide(texts::adjust::pinsTitle), 300, 280);
    return dialog.runModal(t, owner, proc) == IDOK;
}

PinsDialog* PinsDialog::of(HWND dialog) {
    return static_cast<PinsDialog*>(behind(dialog, kProperty));
}

HWND PinsDialog::control(std::string_view name) const {
    return findControl(names_, name);
}

// The order matters: the controls come first because the later steps find them by name, and the
// editor comes before the rows because showRow asks it for each student's name.
void PinsDialog::created(HWND dialog) {
    dialog_ = dialog;
    const UINT dpi = dpiOf(dialog);
    const double s = dpi / 96.0;
    // Widths are given for 96 dpi: at 144 dpi s is 1.5 and the 110 column becomes 165 pixels.
    auto px = [s](int v) { return static_cast<int>(std::lround(v * s)); };
    font_ = createChineseFont(9, dpi);
    names_ = createDialogControls(dialog, kControls, font_);

    HWND list = control("list");
    ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    const std::pair<std::string_view, int> columns[] = {{texts::fields::studentNumber, 110},
                                                        {texts::fields::name, 200},
                                                        {texts::adjust::pinsClass, 100}};
    for (int i = 0; i < 3; ++i) {
        std::wstring title = wide(columns[i].first);
        LVCOLUMNW c{};
        c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        c.cx = px(columns[i].second);
        c.pszText = title.data();
        c.iSubItem = i;
        SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&c));
    }

    placeOverOwner(dialog, kClientWidth, kClientHeight);

    // Made here and not in the constructor, since the window's own message boxes need its handle.
    // The editor below takes a reference, so dialogs_ must point to something by then.
    if (!dialogs_) {
        ownDialogs_ = std::make_unique<WinDialogs>(dialog);
        dialogs_ = ownDialogs_.get();
    }
    editor_ = std::make_unique<PinsEditor>(pinsFile_, rosterTable_, *dialogs_, classCount_);
    SetWindowTextW(control("file"), wide(editor_->fileText()).c_str());
    rows_ = editor_->rows();
    for (int row = 0; row < static_cast<int>(rows_.size()); ++row) insertRow(row);
    // Nothing is selected yet, so this empties and disables both boxes.
    rowChosen();
}

void PinsDialog::shown() {
    // Writing over a file that could not be read would lose it: no save then.
    EnableWindow(control("save"), editor_->opened() ? TRUE : FALSE);
}

// rows_ must already hold this row: the item goes in empty and showRow fills its cells from there.
void PinsDialog::insertRow(int row) {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.pszText = const_cast<wchar_t*>(L"");
    SendMessageW(control("list"), LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    showRow(row);
}

// The name is no part of a PinRow; it is looked up from the number each time, so a changed number
// brings its new name along.
void PinsDialog::showRow(int row) {
    HWND list = control("list");
    const PinRow& pin = rows_[static_cast<std::size_t>(row)];
    setCell(list, row, kNumberColumn, pin.studentNumber);
    setCell(list, row, kNameColumn, editor_->nameOf(pin.studentNumber).text);
    setCell(list, row, kClassColumn, pin.classText);
}

void PinsDialog::rowChosen() {
    const int row = ListView_GetNextItem(control("list"), -1, LVNI_SELECTED);
    // Of several selected rows the topmost is edited. The check against rows_ keeps chosen_ usable
    // as an index even while removeChosen has shortened rows_ but not yet the list.
    chosen_ = row >= 0 && row < static_cast<int>(rows_.size()) ? row : -1;
    // Setting an edit box's text sends EN_CHANGE before the call returns; the flag makes typed
    // ignore it, so showing a row does not count as editing it.
    filling_ = true;
    for (const char* box : {"number", "class"}) {
        HWND w = control(box);
        std::string text;
        if (chosen_ >= 0) {
            const PinRow& pin = rows_[static_cast<std::size_t>(chosen_)];
            text = box == std::string_view("number") ? pin.studentNumber : pin.classText;
        }
        SetWindowTextW(w, wide(text).c_str());
        EnableWindow(w, chosen_ >= 0 ? TRUE : FALSE);
    }
    filling_ = false;
}

// Runs at each change of a box, so rows_ is up to date without a separate step to accept the
// input.
void PinsDialog::typed(int box) {
    if (filling_ || chosen_ < 0) return;
    PinRow& pin = rows_[static_cast<std::size_t>(chosen_)];
    const std::string text = gbk(windowText(GetDlgItem(dialog_, box)));
    (box == kNumberBox ? pin.studentNumber : pin.classText) = text;
    showRow(chosen_);
}

void PinsDialog::add() {
    // The editor decides from the present number of rows whether one more may come.
    if (!editor_->mayAdd(rows_.size())) return;
    rows_.push_back({});
    const int row = static_cast<int>(rows_.size()) - 1;
    insertRow(row);
    HWND list = control("list");
    // Index -1 means all items. If an earlier selection stayed, rowChosen would take that higher
    // row instead of the new last one.
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_EnsureVisible(list, row, FALSE);
    // Enables the boxes for the new row; a disabled box could not take the focus on the next line.
    rowChosen();
    SetFocus(control("number"));
}

void PinsDialog::removeChosen() {
    HWND list = control("list");
    std::vector<int> rows;
    for (int i = ListView_GetNextItem(list, -1, LVNI_SELECTED); i >= 0;
         i = ListView_GetNextItem(list, i, LVNI_SELECTED))
        rows.push_back(i);
    // From the last to the first, so that the numbers still to come stay right: with rows 1 and 3
    // selected, 3 goes first and 1 is still 1. The other way round, old row 3 would have become 2.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        rows_.erase(rows_.begin() + *it);
        ListView_DeleteItem(list, *it);
    }
    rowChosen();
}

void PinsDialog::save() {
    // After a failed save the window stays open with its rows as they were.
    if (editor_->save(rows_)) EndDialog(dialog_, IDOK);
}

bool PinsDialog::command(int id, int code) {
    // Controls can send notifications while they are being created, before there is an editor to
    // serve them.
    if (!editor_) return false;
    if (id == kNumberBox || id == kClassBox) {
        if (code == EN_CHANGE) typed(id);
        return true;
    }
    if (code != BN_CLICKED) return false;
    switch (id) {
        case kAdd:
            add();
            return true;
        case kRemove:
            removeChosen();
            return true;
        case kSave:
            save();
            return true;
        case IDOK:  // Enter goes on to the next box; only 保存 saves
            SendMessageW(dialog_, WM_NEXTDLGCTL, 0, FALSE);
            return true;
        case kCancel:
        case IDCANCEL:  // Esc and the close box
            EndDialog(dialog_, IDCANCEL);
            return true;
        default:
            return false;
    }
}

bool PinsDialog::notify(const NMHDR& header, LRESULT& result) {
    if (header.hwndFrom != control("list")) return false;
    if (header.code == LVN_ITEMCHANGED) {
        const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
        // showRow's text changes raise this notification too. Answering them would refill the box
        // being typed in and move its caret, so only state changes, the selection among them,
        // count.
        if (change.uChanged & LVIF_STATE) rowChosen();
        return false;
    }
    if (header.code == NM_CUSTOMDRAW) {
        // A 学号 that no roster record has: its mark in red; so is a class outside 1 .. N.
        auto& draw = const_cast<NMLVCUSTOMDRAW&>(reinterpret_cast<const NMLVCUSTOMDRAW&>(header));
        // The list asks in steps, and each answer requests the next finer one: the whole list,
        // then a row, then a cell. Without the first two answers the cell case would not be
        // reached.
        switch (draw.nmcd.dwDrawStage) {
            case CDDS_PREPAINT:
                result = CDRF_NOTIFYITEMDRAW;
                return true;
            case CDDS_ITEMPREPAINT:
                result = CDRF_NOTIFYSUBITEMDRAW;
                return true;
            case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
                const auto row = static_cast<std::size_t>(draw.nmcd.dwItemSpec);
                // A row that rows_ does not hold is drawn in the normal colours.
                const bool known = row < rows_.size();
                const bool unknown = known && draw.iSubItem == kNameColumn &&
                                     editor_->nameOf(rows_[row].studentNumber).unknown;
                const bool badClass = known && draw.iSubItem == kClassColumn &&
                                      !editor_->classProblem(rows_[row].classText).empty();
                // Both colours are set for each cell, because those left from one cell would carry
                // over to the next in its row.
                draw.clrText = unknown || badClass ? RGB(220, 0, 0) : GetSysColor(COLOR_WINDOWTEXT);
                draw.clrTextBk = badClass ? RGB(255, 228, 228) : GetSysColor(COLOR_WINDOW);
                result = CDRF_DODEFAULT;
                return true;
            }
            default:
                return false;
        }
    }
    return false;
}

INT_PTR CALLBACK PinsDialog::proc(HWND dialog, UINT message, WPARAM wp, LPARAM lp) {
    auto* self = static_cast<PinsDialog*>(objectOf(dialog));
    // The shared dialog handling goes first, and what it answers does not reach the switch.
    if (INT_PTR result; lifeMessage(dialog, message, wp, lp, result)) return result;
    switch (message) {
        case WM_COMMAND:
            return self && self->command(LOWORD(wp), HIWORD(wp));
        case WM_NOTIFY: {
            LRESULT result = 0;
            if (self && self->notify(*reinterpret_cast<const NMHDR*>(lp), result)) {
                // A dialog procedure's return value only says that the message was handled; the
                // list reads its answer from DWLP_MSGRESULT.
                SetWindowLongPtrW(dialog, DWLP_MSGRESULT, result);
                return TRUE;
            }
            return FALSE;
        }
        case WM_CTLCOLORSTATIC:
            // Disabled edit boxes send this message as well as labels, so both boxes take the
            // dialog's face colour while no row is chosen. The system owns the brush, so nobody
            // deletes it.
            SetBkMode(reinterpret_cast<HDC>(wp), TRANSPARENT);
            return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
        default:
            return FALSE;
    }
}

}  // namespace qv::win
