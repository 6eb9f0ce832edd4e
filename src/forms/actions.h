// The main window's commands as both window programs offer them: each command's text, its
// keyboard shortcut and when it can be chosen, once, so the menus, the buttons and the keys of
// the two programs agree. The front ends turn these rows into their own menus and keys.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "session/session.h"
#include "text/texts.h"

namespace qv::ui {

// The order is the Win32 command ids' order (kFirstCommandId + the value): keep it.
enum class ActionId : int {
    Move,
    Swap,
    Undo,
    Redo,
    Copy,
    ExportClass,
    ExportAll,
    Pins,
    Balance,
    Help,
    Import,
    Divide,
    View,
    Export,
    Report,
    AdjustMenu,  // opens the menu of the hand adjustments
    Separator,   // a line between groups of a menu; no command
};

inline constexpr int kFirstCommandId = 3001;

constexpr int commandId(ActionId id) {
    return kFirstCommandId + static_cast<int>(id);
}

// A key as both programs name it: a letter with Ctrl, or a function key alone.
struct Shortcut {
    char letter = 0;   // 'A'..'Z' with Ctrl
    int function = 0;  // 1..12: F1..F12
    bool operator==(const Shortcut&) const = default;
};

// What the enable rules look at.
struct ActionState {
    bool canUndo = false;
    bool canRedo = false;
    bool busy = false;
};

ActionState stateOf(const Session& session);

struct Action {
    ActionId id;
    std::string_view text;  // GBK, without the shortcut
    Shortcut shortcut;
    // Whether a menu offers it enabled. The commands themselves say why they refuse (no
    // division yet, nothing selected), so most are always offered.
    bool (*enabled)(const ActionState&);
};

namespace rules {
constexpr bool always(const ActionState&) {
    return true;
}
constexpr bool canUndo(const ActionState& s) {
    return s.canUndo;
}
constexpr bool canRedo(const ActionState& s) {
    return s.canRedo;
}
}  // namespace rules

// clang-format off
inline constexpr Action kActions[] = {
    {ActionId::Move, texts::adjust::menuMove, {'M', 0}, rules::always},
    {ActionId::Swap, texts::adjust::menuSwap, {'K', 0}, rules::always},
    {ActionId::Undo, texts::adjust::menuUndo, {'Z', 0}, rules::canUndo},
    {ActionId::Redo, texts::adjust::menuRedo, {'Y', 0}, rules::canRedo},
    {ActionId::Copy, texts::adjust::menuCopy, {'C', 0}, rules::always},
    {ActionId::ExportClass, texts::adjust::menuExportClass, {}, rules::always},
    {ActionId::ExportAll, texts::adjust::menuExportAll, {}, rules::always},
    {ActionId::Pins, texts::adjust::menuPins, {'P', 0}, rules::always},
    {ActionId::Balance, texts::adjust::menuBalance, {'B', 0}, rules::always},
    {ActionId::Help, texts::help::title, {0, 1}, rules::always},
    {ActionId::Import, texts::window::importPicture, {0, 2}, rules::always},
    {ActionId::Divide, texts::window::dividePicture, {0, 3}, rules::always},
    {ActionId::View, texts::window::viewPicture, {0, 4}, rules::always},
    {ActionId::Export, texts::window::exportPicture, {0, 5}, rules::always},
    {ActionId::Report, texts::window::reportPicture, {0, 6}, rules::always},
    {ActionId::AdjustMenu, texts::help::adjustMenu, {0, 7}, rules::always},
};
// clang-format on

// The rows stand in the order of their ids: a front end finds a row by its id's value.
consteval bool inIdOrder() {
    for (std::size_t i = 0; i < std::size(kActions); ++i)
        if (static_cast<std::size_t>(kActions[i].id) != i) return false;
    return std::size(kActions) == static_cast<std::size_t>(ActionId::Separator);
}
static_assert(inIdOrder());

// The row of `id`; ids beyond the table (Separator) give the first row, never asked for.
const Action& action(ActionId id);

// "Ctrl+M", "F1"; empty for none.
std::string shortcutText(const Shortcut& shortcut);

// A menu entry's text: the command's text, a tab, its shortcut (GBK).
std::string menuText(const Action& action);

// The grids' context menus.
inline constexpr ActionId kDivisionGridMenu[] = {
    ActionId::Move,      ActionId::Swap,      ActionId::Separator, ActionId::Undo,
    ActionId::Redo,      ActionId::Separator, ActionId::Copy,      ActionId::ExportAll,
    ActionId::Separator, ActionId::Pins,      ActionId::Balance};
inline constexpr ActionId kClassGridMenu[] = {
    ActionId::Move,      ActionId::Swap,      ActionId::Separator, ActionId::Undo,
    ActionId::Redo,      ActionId::Separator, ActionId::Copy,      ActionId::ExportClass,
    ActionId::Separator, ActionId::Pins,      ActionId::Balance};
// The 调整 button's menu.
inline constexpr ActionId kAdjustMenu[] = {ActionId::Move, ActionId::Swap,      ActionId::Separator,
                                           ActionId::Undo, ActionId::Redo,      ActionId::Separator,
                                           ActionId::Copy, ActionId::Separator, ActionId::Pins};

// The text of selected rows as the clipboard takes them for a spreadsheet: cells
// tab-separated, each row ended by CR LF (GBK, as the grid holds them).
std::string rowsAsText(const Grid& grid, std::span<const int32_t> rows);

}  // namespace qv::ui
