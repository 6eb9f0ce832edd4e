/*
 * Looks up rows of the command table and builds their menu labels, snapshots the session for the
 * enable rules, and flattens grid rows into text.
 */
#include "forms/actions.h"

namespace qv::ui {

ActionState stateOf(const Session& session) {
    return {session.history.canUndo(), session.history.canRedo(), session.busy()};
}

const Action& action(ActionId id) {
    for (const Action& a : kActions)
        if (a.id == id) return a;
    return kActions[0];
}

std::string shortcutText(const Shortcut& shortcut) {
    if (shortcut.letter) return std::string("Ctrl+") + shortcut.letter;
    if (shortcut.function) return "F" + std::to_string(shortcut.function);
    return {};
}

std::string menuText(const Action& action) {
    std::string text(action.text);
    // Without a shortcut no tab is added, so ExportClass keeps its bare text.
    if (const std::string keys = shortcutText(action.shortcut); !keys.empty()) text += "\t" + keys;
    return text;
}

std::string rowsAsText(const Grid& grid, std::span<const int32_t> rows) {
    std::string text;
    // Rows follow the span's order, repeats included; an empty span gives empty text.
    for (int32_t row : rows) {
        for (int32_t c = 0; c < grid.columnCount(); ++c) {
            if (c) text += '\t';
            text += grid.cellText(row, c);
        }
        text += "\r\n";
    }
    return text;
}

}  // namespace qv::ui
