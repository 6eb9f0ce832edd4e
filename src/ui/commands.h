// The commands the main window's buttons and header clicks run. Every front end (the window,
// the command line) calls these and nothing else, inside Session::run.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "ui/session.h"

namespace qv::commands {

// Import: empties the roster, shows the import window (modal) through `showImportWindow`,
// clears the division results and ranks the roster.
void importRoster(Session& session, const std::function<void()>& showImportWindow);

// Division: asks for the number of classes, deals them out, fills the division grid and
// writes the class statistics.
void divide(Session& session);

// View: asks for a class number, checks it against the last division and lists that class.
void promptedView(Session& session);
// Lists the class whose number stands in the class number box.
void view(Session& session);

// Export of a grid to a new workbook; the save dialog proposes `initialName`.
void exportGrid(Session& session, const Grid& grid, std::string_view initialName);
// Export of the class grid, proposing the class number box's text + "班".
void exportClassGrid(Session& session);
// Export of the division grid, proposing "全部班级".
void exportDivisionGrid(Session& session);

// A click on a column header of the division or class grid: sorts it by that column as text.
void headerClicked(Session& session, Grid& grid, int32_t column);

}  // namespace qv::commands

namespace qv {

// The command entry points a window calls; the real commands unless a test replaces them.
struct CommandSet {
    std::function<void(Session&, const std::function<void()>&)> importRoster =
        &commands::importRoster;
    std::function<void(Session&)> divide = &commands::divide;
    std::function<void(Session&)> promptedView = &commands::promptedView;
    std::function<void(Session&)> view = &commands::view;
    std::function<void(Session&)> exportDivisionGrid = &commands::exportDivisionGrid;
    std::function<void(Session&)> exportClassGrid = &commands::exportClassGrid;
    std::function<void(Session&, Grid&, int32_t)> headerClicked = &commands::headerClicked;
};

}  // namespace qv
