/*
 * Shows the balancing window and drives one search at a time from it. created() builds the
 * controls and fills in the defaults; start() reads them into a plan and hands the search to the
 * main window's busy guard. The search runs on the window's own thread, so its progress callback
 * pumps messages, and clicks arrive while start() is still on the stack. Two flags keep that in
 * order: `running_` blocks a second start and the closing of the window, and `cancelRequested_` is
 * what the callback reports back to the search.
 */
#include "win/balance_dialog.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>

#include "session/balance_window.h"
#include "session/file_choice.h"
#include "text/texts.h"
#include "win/dialog_controls.h"
#include "win/fonts.h"
#include "win/import_dialog.h"
#include "win/wide_text.h"
#include "win/win_dialogs.h"

namespace qv::win {

namespace {

// The ids begin far above IDOK (1) and IDCANCEL (2), which command() receives in the same switch
// for Enter and Esc.
enum Id : int {
    kHint = 5001,
    kFileLabel,
    kFile,
    kBrowse,
    kSameName,
    kSameSound,
    kSecondsLabel,
    kSeconds,
    kSecondsSpin,
    kSeedLabel,
    kSeed,
    kColumnsLabel,
    kColumns,
    kBandsLabel,
    kBands,
    kBandsSpin,
    kProgress,
    kResult,
    kStart,
    kCancel,
    kClose,
    kFormat,
    kExample,
};

constexpr int kClientWidth = 560, kClientHeight = 520;  // as the Qt window

// Positions and sizes are pixels at 96 dpi, scaled when the controls are made. The order of the
// rows is the order of creation and so the Tab order, and the names are what control() looks up,
// so renaming one means changing its callers too.
const DialogControl kControls[] = {
    {kHint, "hint", DialogControlKind::Label, 10, 10, 540, 34, texts::balance::hint},
    {kFileLabel, "fileLabel", DialogControlKind::Label, 10, 56, 130, 20,
     texts::balance::constraintsFile},
    {kFile, "constraintsFile", DialogControlKind::Edit, 140, 52, 320, 24, {}},
    {kBrowse, "browse", DialogControlKind::Button, 468, 50, 82, 28, texts::balance::browse},
    // What the file must hold, and an example written for the user to fill in.
    {kFormat, "constraintsFormat", DialogControlKind::Label, 140, 80, 312, 34,
     texts::balance::constraintsFormat},
    {kExample, "example", DialogControlKind::Button, 460, 84, 90, 28,
     texts::balance::exampleButton},
    {kSameName, "sameName", DialogControlKind::Check, 10, 120, 200, 22,
     texts::balance::sameNameSwitch},
    {kSameSound, "sameSound", DialogControlKind::Check, 220, 120, 200, 22,
     texts::balance::sameSoundSwitch},
    {kSecondsLabel, "secondsLabel", DialogControlKind::Label, 10, 154, 130, 20,
     texts::balance::timeLimit},
    {kSeconds, "seconds", DialogControlKind::NumberEdit, 140, 150, 70, 24, {}},
    {kSecondsSpin, "secondsSpin", DialogControlKind::Spin, 210, 150, 18, 24, {}},
    {kSeedLabel, "seedLabel", DialogControlKind::Label, 250, 154, 60, 20,
     texts::balance::seedLabel},
    {kSeed, "seed", DialogControlKind::Edit, 310, 150, 160, 24, {}},
    {kColumnsLabel, "columnsLabel", DialogControlKind::Label, 10, 186, 130, 20,
     texts::balance::columnsLabel},
    {kColumns, "columns", DialogControlKind::List, 140, 182, 410, 84, {}},
    {kBandsLabel, "bandsLabel", DialogControlKind::Label, 10, 214, 130, 20,
     texts::balance::bandsLabel},
    {kBands, "bands", DialogControlKind::NumberEdit, 10, 236, 60, 24, {}},
    {kBandsSpin, "bandsSpin", DialogControlKind::Spin, 70, 236, 18, 24, {}},
    {kProgress, "progress", DialogControlKind::Progress, 10, 276, 540, 18, {}},
    {kResult, "result", DialogControlKind::Result, 10, 302, 540, 164, {}},
    {kStart, "start", DialogControlKind::Button, 290, 478, 82, 30, texts::balance::start},
    {kCancel, "cancel", DialogControlKind::Button, 378, 478, 82, 30, texts::balance::cancel},
    {kClose, "close", DialogControlKind::Button, 466, 478, 82, 30, texts::balance::close},
};

}  // namespace

void BalanceDialog::run(Session& session, Run run, HWND owner) {
    // The object lives on this stack frame, which is enough because runModal returns only after
    // the dialog has ended. The 360 by 340 dialog units are provisional: created() sets the real
    // size.
    BalanceDialog dialog(session, std::move(run));
    const std::vector<WORD> t = emptyDialogTemplate(wide(texts::balance::title), 360, 340);
    dialog.runModal(t, owner, proc);
}

BalanceDialog* BalanceDialog::of(HWND dialog) {
    return static_cast<BalanceDialog*>(behind(dialog, kProperty));
}

HWND BalanceDialog::control(std::string_view name) const {
    return findControl(names_, name);
}

void BalanceDialog::created(HWND dialog) {
    // The order matters from here: the font is needed to make the controls, the names must be
    // filled before control() can find anything, and placeOverOwner may replace the font with a
    // smaller one.
    dialog_ = dialog;
    font_ = createChineseFont(9, dpiOf(dialog));
    names_ = createDialogControls(dialog, kControls, font_);
    // Placed first: on a small screen the controls shrink before the list measures its column.
    placeOverOwner(dialog, kClientWidth, kClientHeight);
    HWND spin = control("secondsSpin");
    // The buddy is set first, then the range, then the position: setting the position writes the
    // number into the buddy box, and a position outside the range in force would be moved to its
    // nearest end.
    SendMessageW(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(control("seconds")), 0);
    SendMessageW(spin, UDM_SETRANGE32, kBalanceMinSeconds, kBalanceMaxSeconds);
    SendMessageW(spin, UDM_SETPOS32, 0, kBalanceDefaultSeconds);
    HWND bandsSpin = control("bandsSpin");
    SendMessageW(bandsSpin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(control("bands")), 0);
    SendMessageW(bandsSpin, UDM_SETRANGE32, balance::kMinBands, balance::kMaxBands);
    SendMessageW(bandsSpin, UDM_SETPOS32, 0, balance::kDefaultBands);
    SendMessageW(control("progress"), PBM_SETRANGE32, 0, 100);
    // A limit of 0 lifts the edit control's default text limit to the largest it supports.
    SendMessageW(control("result"), EM_SETLIMITTEXT, 0, 0);
    // The seed anybody can type again to redo the balancing (a public draw may pick it).
    SetWindowTextW(control("seed"), std::to_wstring(balance::kDefaultSeed).c_str());
    // The columns to balance, each with a check box; the four scores checked.
    HWND list = control("columns");
    ListView_SetExtendedListViewStyle(list, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    SetWindowLongPtrW(list, GWL_STYLE, GetWindowLongPtrW(list, GWL_STYLE) | LVS_NOCOLUMNHEADER);
    RECT client;
    GetClientRect(list, &client);
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH;
    // Room is kept for the vertical scroll bar, so that its appearance does not bring a horizontal
    // one with it.
    column.cx = client.right - GetSystemMetrics(SM_CXVSCROLL);
    SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    columns_ = std::make_unique<ListViewCheckList>(list);
    choices_ = balanceColumnChoices(session_);
    for (const ColumnChoice& choice : choices_) {
        columns_->addItem(choice.label(), 0);
        // Each item is added at the end and checked at once, so row i of the list stays
        // choices_[i]; start() relies on that match.
        columns_->setChecked(columns_->count() - 1, choice.chosen);
    }
    EnableWindow(control("cancel"), FALSE);
}

void BalanceDialog::browse() {
    if (const auto file =
            chooseFileToOpen(session_, FileKind::Constraints, texts::balance::constraintsFilter))
        SetWindowTextW(control("constraintsFile"), file->wstring().c_str());
}

// Cancel is the opposite of Start and Close: it can be pressed only during a search, and they only
// outside one.
void BalanceDialog::setRunning(bool running) {
    running_ = running;
    EnableWindow(control("start"), running ? FALSE : TRUE);
    EnableWindow(control("close"), running ? FALSE : TRUE);
    EnableWindow(control("cancel"), running ? TRUE : FALSE);
}

void BalanceDialog::start() {
    if (running_) return;
    // The file name without the blanks around it (the full-width space too).
    const std::wstring blanks = L" \t" + wide(texts::common::fullWidthSpace);
    std::wstring path = windowText(control("constraintsFile"));
    // A box of blanks alone gives npos, which min() turns into the full length, so the path
    // becomes empty. Otherwise both ends are cut: "  a.txt " loses two characters in front, then
    // the last kept index is 4 and erase(5) drops the rest.
    path.erase(0, std::min(path.size(), path.find_first_not_of(blanks)));
    const auto last = path.find_last_not_of(blanks);
    path.erase(last == std::wstring::npos ? 0 : last + 1);
    // The time limit as typed, held within its range; the box shows what is used.
    const std::wstring typed = windowText(control("seconds"));
    int seconds = kBalanceDefaultSeconds;
    // Four digits at most keep std::stoi from overflowing, and the digit test keeps it from
    // throwing on pasted text. A number such as "0" or "9999" is clamped to the range, while an
    // empty box, "12345" or "3a" falls back to the default.
    if (!typed.empty() && typed.size() <= 4 &&
        typed.find_first_not_of(L"0123456789") == std::wstring::npos)
        seconds = std::clamp(std::stoi(typed), kBalanceMinSeconds, kBalanceMaxSeconds);
    SendMessageW(control("secondsSpin"), UDM_SETPOS32, 0, seconds);
    // The number of bands the same way; planBalance holds it within its range.
    const std::wstring typedBands = windowText(control("bands"));
    int bands = balance::kDefaultBands;
    if (!typedBands.empty() && typedBands.size() <= 4 &&
        typedBands.find_first_not_of(L"0123456789") == std::wstring::npos)
        bands = std::clamp(std::stoi(typedBands), balance::kMinBands, balance::kMaxBands);
    SendMessageW(control("bandsSpin"), UDM_SETPOS32, 0, bands);
    std::vector<ColumnChoice> chosen;
    for (int32_t i = 0; i < columns_->count() && i < static_cast<int32_t>(choices_.size()); ++i)
        if (columns_->checked(i)) chosen.push_back(choices_[i]);
    // Everything the search needs is taken from the controls here, before it starts, so typing in
    // them during the run does not alter the plan.
    const auto plan =
        planBalance(session_.ui.dialogs, std::filesystem::path(path),
                    SendMessageW(control("sameName"), BM_GETCHECK, 0, 0) == BST_CHECKED, seconds,
                    gbk(windowText(control("seed"))), chosen,
                    SendMessageW(control("sameSound"), BM_GETCHECK, 0, 0) == BST_CHECKED, bands);
    if (!plan) return;  // the constraints file could not be read; the message said why

    // Cleared before each search, or an earlier cancel would stop the new one at its first
    // progress report. `running_` has to be set before the guard is entered, because the message
    // pump below can deliver another click on Start.
    cancelRequested_ = false;
    setRunning(true);
    HWND bar = control("progress");
    SendMessageW(bar, PBM_SETPOS, 0, 0);
    SetWindowTextW(control("result"), L"");
    std::optional<std::string> said;
    run_([&] {
        // The callback turns the used share into percent for the bar, so 0.25 shows as 25, and
        // returns false to make the search stop. It is called on this thread, which is why plain
        // bools and references to locals are enough.
        said = runBalance(session_, *plan, [this, bar](double used) {
            SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(used * 100), 0);
            pumpMessages();  // repaint, and hear 取消
            return !cancelRequested_;
        });
    });
    setRunning(false);
    // The bar ends full even when the search was cancelled early.
    SendMessageW(bar, PBM_SETPOS, 100, 0);
    if (said) SetWindowTextW(control("result"), wide(*said).c_str());  // else the command said why
}

bool BalanceDialog::command(int id, int code) {
    // Edit boxes and other controls report through WM_COMMAND too, with other codes, and those go
    // no further. Enter and Esc come from the dialog manager with the code of a click.
    if (code != BN_CLICKED) return false;
    switch (id) {
        case kExample:
            if (!running_)
                if (const auto file = writeExampleConstraints(session_))
                    SetWindowTextW(control("constraintsFile"), file->wstring().c_str());
            return true;
        case kBrowse:
            if (!running_) browse();
            return true;
        case kStart:
            start();
            return true;
        case kCancel:
            cancelRequested_ = true;
            return true;
        case kClose:
        case IDCANCEL:  // Esc and the close box: a running search is cancelled first
            // Ending the dialog here would destroy the controls that start() still writes to once
            // the search returns. The request only stops the search; the window stays open and
            // needs a second close.
            if (running_)
                cancelRequested_ = true;
            else
                EndDialog(dialog_, IDOK);
            return true;
        case IDOK:  // Enter starts, as the default button of the Qt window does
            if (!running_) start();
            return true;
        default:
            return false;
    }
}

INT_PTR CALLBACK BalanceDialog::proc(HWND dialog, UINT message, WPARAM wp, LPARAM lp) {
    auto* self = static_cast<BalanceDialog*>(objectOf(dialog));
    // The shared messages are handled first, WM_INITDIALOG among them, which ties the object to
    // the window. Messages that come before it find `self` null, hence the checks below.
    if (INT_PTR result; lifeMessage(dialog, message, wp, lp, result)) return result;
    switch (message) {
        case WM_COMMAND:
            return self && self->command(LOWORD(wp), HIWORD(wp));
        case WM_CTLCOLORSTATIC:
            // A read-only edit box asks for its colours with WM_CTLCOLORSTATIC, as labels do, so
            // the result box has to be told apart by its handle. The brush returned paints the
            // background; system colour brushes must not be deleted.
            if (self && reinterpret_cast<HWND>(lp) == self->control("result")) {
                // The read-only result reads like a page, as the statistics box does.
                SetBkColor(reinterpret_cast<HDC>(wp), GetSysColor(COLOR_WINDOW));
                SetTextColor(reinterpret_cast<HDC>(wp), GetSysColor(COLOR_WINDOWTEXT));
                return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_WINDOW));
            }
            SetBkMode(reinterpret_cast<HDC>(wp), TRANSPARENT);
            return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
        default:
            return FALSE;
    }
}

}  // namespace qv::win
