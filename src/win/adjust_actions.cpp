#include "win/adjust_actions.h"

#include <commctrl.h>

#include <cstring>
#include <iterator>

#include "session/commands.h"
#include "text/texts.h"
#include "win/balance_dialog.h"
#include "win/pins_dialog.h"
#include "win/wide_text.h"
#include "win/win_dialogs.h"

namespace qv::win {

namespace {

struct Shortcut {
    int id;
    WORD key;
    const wchar_t* name;  // as the menu shows it after the text
};

// The shortcuts of the Qt window's actions.
constexpr Shortcut kShortcuts[] = {
    {AdjustActions::kMove, 'M', L"Ctrl+M"}, {AdjustActions::kSwap, 'K', L"Ctrl+K"},
    {AdjustActions::kUndo, 'Z', L"Ctrl+Z"}, {AdjustActions::kRedo, 'Y', L"Ctrl+Y"},
    {AdjustActions::kCopy, 'C', L"Ctrl+C"},
};

std::wstring menuText(std::string_view text, int id) {
    std::wstring shown = wide(text);
    for (const Shortcut& s : kShortcuts)
        if (s.id == id) shown += std::wstring(L"\t") + s.name;
    return shown;
}

bool isEditBox(HWND w) {
    wchar_t name[16] = {};
    GetClassNameW(w, name, static_cast<int>(std::size(name)));
    return _wcsicmp(name, WC_EDITW) == 0;
}

}  // namespace

std::string rowsAsText(const Grid& grid, const std::vector<int32_t>& rows) {
    std::string text;
    for (int32_t row : rows) {
        for (int32_t c = 0; c < grid.columnCount(); ++c) {
            if (c) text += '\t';
            text += grid.cellText(row, c);
        }
        text += "\r\n";
    }
    return text;
}

bool putOnClipboard(HWND owner, const std::wstring& text) {
    // Another program may hold the clipboard for a moment.
    bool open = false;
    for (int attempt = 0; attempt < 5 && !open; ++attempt) {
        open = OpenClipboard(owner) != FALSE;
        if (!open) Sleep(20);
    }
    if (!open) return false;
    bool put = false;
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        if (void* to = GlobalLock(memory)) {
            std::memcpy(to, text.c_str(), bytes);
            GlobalUnlock(memory);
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
    std::vector<ACCEL> keys;
    for (const Shortcut& s : kShortcuts)
        keys.push_back({static_cast<BYTE>(FVIRTKEY | FCONTROL), s.key, static_cast<WORD>(s.id)});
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
        if (session_.busy()) return;
        BalanceDialog::run(session_, run_, window_);
        if (changed_) changed_();
    };
}

AdjustActions::~AdjustActions() {
    if (accelerators_) DestroyAcceleratorTable(accelerators_);
}

GridView& AdjustActions::activeGrid() const {
    return GetFocus() == classGrid_.window() ? classGrid_ : divisionGrid_;
}

bool AdjustActions::translate(MSG& message) {
    if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) return false;
    if (!accelerators_ || !message.hwnd || isEditBox(message.hwnd)) return false;
    if (message.hwnd != window_ && !IsChild(window_, message.hwnd)) return false;
    return TranslateAcceleratorW(window_, accelerators_, &message) != 0;
}

HMENU AdjustActions::buildMenu(const GridView& grid) const {
    namespace t = texts::adjust;
    HMENU menu = CreatePopupMenu();
    auto add = [menu](int id, std::string_view text, bool enabled = true) {
        AppendMenuW(menu, MF_STRING | (enabled ? MF_ENABLED : MF_GRAYED), static_cast<UINT_PTR>(id),
                    menuText(text, id).c_str());
    };
    auto separator = [menu] { AppendMenuW(menu, MF_SEPARATOR, 0, nullptr); };
    add(kMove, t::menuMove);
    add(kSwap, t::menuSwap);
    separator();
    add(kUndo, t::menuUndo, session_.history.canUndo());
    add(kRedo, t::menuRedo, session_.history.canRedo());
    separator();
    add(kCopy, t::menuCopy);
    if (&grid == &classGrid_)
        add(kExportClass, t::menuExportClass);
    else
        add(kExportAll, t::menuExportAll);
    if (showPins || showBalance) separator();
    if (showPins) add(kPins, t::menuPins);
    if (showBalance) add(kBalance, t::menuBalance);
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
        if (focused < 0 || !ListView_GetItemRect(grid->window(), focused, &r, LVIR_BOUNDS)) r = {};
        at = {r.left, r.bottom};
        ClientToScreen(grid->window(), &at);
    }
    HMENU menu = buildMenu(*grid);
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
            return false;
    }
}

void AdjustActions::adjust(const std::function<void()>& command) {
    if (run_(command) && changed_) changed_();
}

// The selected rows as tab-separated lines, the way a spreadsheet takes a paste.
void AdjustActions::copyRows() {
    const GridView& view = activeGrid();
    const std::string text = rowsAsText(view.grid(), view.selectedRows());
    if (text.empty()) return;
    if (!putOnClipboard(window_, wide(text)))
        session_.ui.dialogs.message(texts::adjust::copyFailed, texts::common::infoCaption);
}

}  // namespace qv::win
