// The actions that adjust a division by hand, on the division and class grids: a context
// menu and keyboard shortcuts for moving and exchanging students, undo and redo, copying
// rows, the two exports, the pins and the balancing windows. They only ask and show; the
// commands hold the rules.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "session/session.h"
#include "win/grid_view.h"

namespace qv::win {

class AdjustActions {
  public:
    // Runs a command through the window's busy guard; false when another one is running.
    using Run = std::function<bool(const std::function<void()>&)>;

    // The actions' command ids, for the menu and the keyboard shortcuts.
    enum Id : int {
        kMove = 3001,
        kSwap,
        kUndo,
        kRedo,
        kCopy,
        kExportClass,
        kExportAll,
        kPins,
        kBalance,
    };

    // `changed` runs after every command here that may have changed the division (the
    // window refreshes what it shows).
    AdjustActions(HWND window, Session& session, GridView& divisionGrid, GridView& classGrid,
                  Run run, std::function<void()> changed);
    ~AdjustActions();
    AdjustActions(const AdjustActions&) = delete;
    AdjustActions& operator=(const AdjustActions&) = delete;

    // The keyboard shortcuts: true when `message` was one of them (its action has run). An
    // edit box keeps its own keys (Ctrl+C in the statistics box copies its text).
    bool translate(MSG& message);
    // WM_CONTEXTMENU: the menu of the grid `from`, at `at` on the screen ((-1, -1) from the
    // keyboard: under the focused row). False when `from` is not one of the grids.
    bool contextMenu(HWND from, POINT at);
    // The menu the grid shows, enabled as things stand; the caller destroys it.
    HMENU buildMenu(const GridView& grid) const;
    // Runs an action by its id (a menu choice, a shortcut); false for any other id.
    bool trigger(int id);

    // The grid whose rows the actions work on: the class grid when it has the focus, else
    // the division grid.
    GridView& activeGrid() const;

    // The pins and balancing windows (set here); a menu entry appears for each that is set.
    std::function<void()> showPins;
    std::function<void()> showBalance;

  private:
    void adjust(const std::function<void()>& command);
    void copyRows();

    HWND window_;
    Session& session_;
    GridView& divisionGrid_;
    GridView& classGrid_;
    Run run_;
    std::function<void()> changed_;
    HACCEL accelerators_ = nullptr;
};

// The rows as the clipboard takes them for a spreadsheet: cells tab-separated, each row
// ended by CR LF. GBK.
std::string rowsAsText(const Grid& grid, const std::vector<int32_t>& rows);

// Puts `text` on the clipboard as Unicode text; false when the clipboard could not be had.
bool putOnClipboard(HWND owner, const std::wstring& text);

}  // namespace qv::win
