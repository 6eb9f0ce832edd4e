/*
 * Turns keys, context-menu choices and ids passed to trigger() into calls of the session's
 * commands. Both input paths meet in trigger(): translate() reaches it through the WM_COMMAND that
 * the accelerator table sends to the window, contextMenu() calls it directly with the chosen id.
 * Commands that change the division go through adjust(), which adds the refresh callback to the
 * busy guard. What they work on comes from activeGrid(), which relies on the last used grid that
 * translate() notes, so the message loop has to pass its messages through translate() before
 * dispatching them.
 */
#include "win/adjust_actions.h"

#include <commctrl.h>

#include <cstring>
#include <iterator>
#include <vector>

#include "session/commands.h"
#include "text/texts.h"
#include "win/balance_dialog.h"
#include "win/pins_dialog.h"
#include "win/wide_text.h"
#include "win/win_dialogs.h"

namespace qv::win {

namespace {

std::wstring menuText(ui::ActionId id) {
    return wide(ui::menuText(ui::action(id)));
}

// Windows class names compare without regard to case. A name longer than the buffer is cut short
// and still cannot match "Edit".
bool isEditBox(HWND w) {
    wchar_t name[16] = {};
    GetClassNameW(w, name, static_cast<int>(std::size(name)));
    return _wcsicmp(name, WC_EDITW) == 0;
}

}  // namespace

bool putOnClipboard(HWND owner, const std::wstring& text) {
    // Another program may hold the clipboard for a moment.
    bool open = false;
    // Five tries with 20 ms after each failure, so a clipboard that stays taken holds up the
    // window for about 100 ms before the call gives up.
    for (int attempt = 0; attempt < 5 && !open; ++attempt) {
        open = OpenClipboard(owner) != FALSE;
        if (!open) Sleep(20);
    }
    if (!open) return false;
    bool put = false;
    // The terminating null is part of the data, since readers of CF_UNICODETEXT stop there: "ab"
    // takes (2 + 1) * 2 = 6 bytes.
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        if (void* to = GlobalLock(memory)) {
            std::memcpy(to, text.c_str(), bytes);
            GlobalUnlock(memory);
            // The block must be unlocked before it is handed over, and EmptyClipboard comes first
            // because it makes `owner` the clipboard's owner.
            put = EmptyClipboard() && SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
        }
        if (!put) GlobalFree(memory);  // the clipboard owns it only once it took it
    }
    CloseClipboard();
    return put;
}

AdjustActions::AdjustActions(HWND window, Session& session, GridView& divisionGrid,
                             GridView& classGrid, Run run, std::function<void()> changed)
    : window_(window),
      session_(session),
      divisionGrid_(divisionGrid),
      classGrid_(classGrid),
      run_(std::move(run)),
      changed_(std::move(changed)) {
    // The keys come from the action table, so menu and shortcut share one id. A letter means Ctrl
    // plus that letter; a function number counts from 1, so 5 gives VK_F1 + 5 - 1 = VK_F5. An
    // action with neither gets no key.
    std::vector<ACCEL> keys;
    for (const ui::Action& a : ui::kActions) {
        const auto id = static_cast<WORD>(ui::commandId(a.id));
        if (a.shortcut.letter)
            keys.push_back(
                {static_cast<BYTE>(FVIRTKEY | FCONTROL), static_cast<WORD>(a.shortcut.letter), id});
        else if (a.shortcut.function)
            keys.push_back({FVIRTKEY, static_cast<WORD>(VK_F1 + a.shortcut.function - 1), id});
    }
    accelerators_ = CreateAcceleratorTableW(keys.data(), static_cast<int>(keys.size()));

    showPins = [this] {
        run_([this] {
            // The window's own message boxes belong to it; other dialogs (scripted) are used
            // as they are.
            Dialogs* dialogs = &session_.ui.dialogs;
            if (dynamic_cast<WinDialogs*>(dialogs)) dialogs = nullptr;
            PinsDialog::run(session_.paths.pins, session_.paths.roster(), dialogs, window_,
                            session_.classCount);
        });
    };
    // The window runs the search through the busy guard itself, so it is not opened in it.
    showBalance = [this] {
        // Opening the window while a command runs would let the user start a search that the guard
        // then turns away. After the window closes `changed_` is called whether or not a search
        // took place.
        if (session_.busy()) return;
        BalanceDialog::run(session_, run_, window_);
        if (changed_) changed_();
    };
}

AdjustActions::~AdjustActions() {
    if (accelerators_) DestroyAcceleratorTable(accelerators_);
}

GridView& AdjustActions::activeGrid() const {
    const HWND focus = GetFocus();
    // Real focus wins over memory; `lastGrid_` counts only when neither grid has the focus, as
    // after a click on a button.
    if (focus == classGrid_.window()) return classGrid_;
    if (focus == divisionGrid_.window() || !lastGrid_) return divisionGrid_;
    return *lastGrid_;
}

bool AdjustActions::translate(MSG& message) {
    // Noted before any of the early returns below, because clicks are never shortcuts and would
    // otherwise leave no trace of the grid they hit.
    if (message.message == WM_LBUTTONDOWN || message.message == WM_RBUTTONDOWN ||
        message.message == WM_KEYDOWN) {
        if (message.hwnd == classGrid_.window()) lastGrid_ = &classGrid_;
        if (message.hwnd == divisionGrid_.window()) lastGrid_ = &divisionGrid_;
    }
    // Windows reports F10 and Alt combinations as WM_SYSKEYDOWN, so both messages are let through.
    if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) return false;
    if (!accelerators_ || !message.hwnd) return false;
    // An edit box keeps its own Ctrl keys (Ctrl+C copies its text); the function keys work
    // everywhere.
    if (isEditBox(message.hwnd) && GetKeyState(VK_CONTROL) < 0) return false;
    // Keys typed in another top-level window, such as a dialog, are not shortcuts of this one.
    if (message.hwnd != window_ && !IsChild(window_, message.hwnd)) return false;
    // Sends WM_COMMAND to the window before it returns. On true the caller must not translate or
    // dispatch the message again, or the key would act twice.
    return TranslateAcceleratorW(window_, accelerators_, &message) != 0;
}

HMENU AdjustActions::buildMenu(const GridView& grid) const {
    return buildMenu(&grid == &classGrid_ ? std::span<const ui::ActionId>(ui::kClassGridMenu)
                                          : std::span<const ui::ActionId>(ui::kDivisionGridMenu));
}

HMENU AdjustActions::buildMenu(std::span<const ui::ActionId> ids) const {
    using ui::ActionId;
    const ui::ActionState state = ui::stateOf(session_);
    HMENU menu = CreatePopupMenu();
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const ActionId id = ids[i];
        // The pins and balancing entries appear only when their windows are set.
        if ((id == ActionId::Pins && !showPins) || (id == ActionId::Balance && !showBalance))
            continue;
        if (id == ActionId::Separator) {
            // A separator is dropped at the end of the list, and also before the pins or balancing
            // entry when neither window is set, so the menu does not end in a bare line.
            const bool more = i + 1 < ids.size() &&
                              ((ids[i + 1] != ActionId::Pins && ids[i + 1] != ActionId::Balance) ||
                               showPins || showBalance);
            if (more) AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        const bool enabled = ui::action(id).enabled(state);
        AppendMenuW(menu, MF_STRING | (enabled ? MF_ENABLED : MF_GRAYED),
                    static_cast<UINT_PTR>(ui::commandId(id)), menuText(id).c_str());
    }
    return menu;
}

bool AdjustActions::contextMenu(HWND from, POINT at) {
    GridView* grid = from == divisionGrid_.window() ? &divisionGrid_
                     : from == classGrid_.window()  ? &classGrid_
                                                    : nullptr;
    if (!grid) return false;
    SetFocus(grid->window());
    if (at.x == -1 && at.y == -1) {
        // From the keyboard: under the focused row, or at the list's corner.
        RECT r{};
        const int focused = ListView_GetNextItem(grid->window(), -1, LVNI_FOCUSED);
        // No focused row, or a failed query, resets the rectangle to zeros, which puts the menu at
        // the list's top left corner. ListView_GetItemRect writes its code into `r`, so a failure
        // could leave a stray value there.
        if (focused < 0 || !ListView_GetItemRect(grid->window(), focused, &r, LVIR_BOUNDS)) r = {};
        at = {r.left, r.bottom};
        ClientToScreen(grid->window(), &at);
    }
    HMENU menu = buildMenu(*grid);
    // With TPM_RETURNCMD the choice comes back as the return value instead of a WM_COMMAND; 0
    // means the menu was dismissed. The menu is destroyed before the action runs, since the action
    // may open dialogs of its own.
    const int chosen = static_cast<int>(
        TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN, at.x,
                         at.y, window_, nullptr));
    DestroyMenu(menu);
    if (chosen) trigger(chosen);
    return true;
}

bool AdjustActions::trigger(int id) {
    switch (id) {
        case kMove: {
            // The grid is settled before the command starts, because a dialog opened by the
            // command would take the focus that activeGrid() looks at. The selected rows are read
            // inside the lambda, once the guard has let the command in.
            GridView& grid = activeGrid();
            adjust([this, &grid] {
                commands::moveStudents(session_, grid.grid(), grid.selectedRows());
            });
            return true;
        }
        case kSwap: {
            GridView& grid = activeGrid();
            adjust([this, &grid] {
                commands::swapStudents(session_, grid.grid(), grid.selectedRows());
            });
            return true;
        }
        case kUndo:
            adjust([this] { commands::undoAdjustment(session_); });
            return true;
        case kRedo:
            adjust([this] { commands::redoAdjustment(session_); });
            return true;
        case kCopy:
            copyRows();
            return true;
        case kExportClass:
            run_([this] { commands::exportClassGrid(session_); });
            return true;
        case kExportAll:
            run_([this] { commands::exportDivisionGrid(session_); });
            return true;
        case kPins:
            if (showPins) showPins();
            return true;
        case kBalance:
            if (showBalance) showBalance();
            return true;
        default:
            // The ids from the first command up to the separator's that have no case above belong
            // to the window. Such an id counts as handled even with no `windowCommand` set, and
            // subtracting the base turns it back into its ActionId.
            if (id >= ui::kFirstCommandId && id < ui::commandId(ui::ActionId::Separator)) {
                if (windowCommand)
                    windowCommand(static_cast<ui::ActionId>(id - ui::kFirstCommandId));
                return true;
            }
            return false;
    }
}

void AdjustActions::adjust(const std::function<void()>& command) {
    // The refresh follows whenever the command was let in, even if it changed nothing; a command
    // turned away by the guard brings none.
    if (run_(command) && changed_) changed_();
}

// The selected rows as tab-separated lines, the way a spreadsheet takes a paste.
void AdjustActions::copyRows() {
    // Copying reads the grid without taking the busy guard. With nothing to copy it leaves the
    // clipboard's present contents alone.
    const GridView& view = activeGrid();
    const std::string text = ui::rowsAsText(view.grid(), view.selectedRows());
    if (text.empty()) return;
    if (!putOnClipboard(window_, wide(text)))
        session_.ui.dialogs.message(texts::adjust::copyFailed, texts::common::infoCaption);
}

}  // namespace qv::win
