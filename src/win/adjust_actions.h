// The window's actions, made from the action table (forms/actions.h): the hand adjustments
// on the division and class grids (a context menu and the 调整 button's menu for moving and
// exchanging students, undo and redo, copying rows, the two exports, the pins and the
// balancing windows) and the keys of the five main commands and the help. They only ask and
// show; the commands hold the rules.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "forms/actions.h"
#include "session/session.h"
#include "win/grid_view.h"

namespace qv::win {

class AdjustActions {
  public:
    // Runs a command through the window's busy guard; false when another one is running.
    using Run = std::function<bool(const std::function<void()>&)>;

    // The actions' command ids, for the menus and the keyboard shortcuts.
    enum Id : int {
        kMove = ui::commandId(ui::ActionId::Move),
        kSwap = ui::commandId(ui::ActionId::Swap),
        kUndo = ui::commandId(ui::ActionId::Undo),
        kRedo = ui::commandId(ui::ActionId::Redo),
        kCopy = ui::commandId(ui::ActionId::Copy),
        kExportClass = ui::commandId(ui::ActionId::ExportClass),
        kExportAll = ui::commandId(ui::ActionId::ExportAll),
        kPins = ui::commandId(ui::ActionId::Pins),
        kBalance = ui::commandId(ui::ActionId::Balance),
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
    // A menu of the action table's entries `ids`, enabled as things stand.
    HMENU buildMenu(std::span<const ui::ActionId> ids) const;
    // Runs an action by its id (a menu choice, a shortcut); false for any other id.
    bool trigger(int id);

    // The grid whose rows the actions work on: the grid with the focus, else the one last
    // clicked or typed in (the 调整 button takes the focus), at first the division grid.
    GridView& activeGrid() const;

    // The pins and balancing windows (set here); a menu entry appears for each that is set.
    std::function<void()> showPins;
    std::function<void()> showBalance;
    // The commands the window itself carries out (the five, the help, the 调整 menu): their
    // keys reach it with their id.
    std::function<void(ui::ActionId)> windowCommand;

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
    GridView* lastGrid_ = nullptr;
};

// Puts `text` on the clipboard as Unicode text; false when the clipboard could not be had.
bool putOnClipboard(HWND owner, const std::wstring& text);

}  // namespace qv::win
