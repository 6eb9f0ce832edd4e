// The commands the main window's buttons and header clicks run. Every front end (the window,
// the command line) calls these and nothing else, inside Session::run.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "adjust/history.h"
#include "balance/optimizer.h"
#include "session/session.h"
#include "tables/table.h"

namespace qv::commands {

// Import: shows the import window (modal) through `showImportWindow`; when its run replaced
// the roster, clears the division results and ranks the roster. Otherwise nothing changes.
void importRoster(Session& session, const std::function<void()>& showImportWindow);

// At start: the working grid gets the ranked roster of the last import, and a division that
// the division table holds is shown as the last division (division grid, statistics, class
// count, status line), with its adjustments as one step of the history. True when a division
// was loaded. Tables that do not open are left for the next command that uses them to report.
bool resumeLastDivision(Session& session);

// Division: over a division with hand adjustments first asks whether to give them up; then
// asks for the number of classes and divides (divideInto).
void divide(Session& session);
// Deals the ranked roster out into `requested` classes (2 when fewer), fills the division
// grid and writes the class statistics. A division made over adjusted work goes into the
// history, so that undo brings the adjusted division back.
void divideInto(Session& session, int32_t requested);

// View: asks for a class number, checks it against the last division and lists that class.
void promptedView(Session& session);
// Puts `classNumber` into the class number box and lists that class; refused when it is not
// a class of the last division.
void viewClass(Session& session, int32_t classNumber);
// Lists the class whose number stands in the class number box.
void view(Session& session);
// The same from the open division table: the class grid lists exactly the class's members
// as the table holds them, highest 指标分数三 first.
void listClass(Session& session, tables::Table& division);

// Export of a grid to a new workbook; the save dialog proposes `initialName`.
void exportGrid(Session& session, const Grid& grid, std::string_view initialName);
// The same without the dialog: writes `file` in one replace. False (after a message) when
// it could not be written; a file already there is then left as it was.
bool exportGridTo(Session& session, const Grid& grid, const std::filesystem::path& file);
// Export of the class grid, proposing the class number box's text + "班".
void exportClassGrid(Session& session);
// Export of the division grid, proposing "全部班级".
void exportDivisionGrid(Session& session);

// A click on a column header of the division or class grid: sorts it by that column as text.
void headerClicked(Session& session, Grid& grid, int32_t column);

// Rewrites the statistics box from the division table: one line per class 1 .. class count.
void writeClassStatistics(Session& session, tables::Table& division);

// Hand adjustments of the last division, on rows of the division or class grid. Each writes
// the division table once, changes the class cells of both grids in place, rewrites the
// statistics and goes into the session's history; false (after a message) when nothing
// changed.
// Moves the students of `rows` into a class asked for with the input box.
void moveStudents(Session& session, const Grid& grid, const std::vector<int32_t>& rows);
bool moveStudents(Session& session, const Grid& grid, const std::vector<int32_t>& rows,
                  int32_t classNumber);
// Exchanges the classes of two students of different classes.
bool swapStudents(Session& session, const Grid& grid, const std::vector<int32_t>& rows);
// Any change of classes worked out on the open division table (the balancing), as one step
// of the history named `what` (GBK, as undo and redo name it); the status line then says
// `status`.
bool applyAdjustment(Session& session, tables::Table& division, adjust::Step step, std::string what,
                     std::string_view status);
// True when there is a division of this session to adjust; else a message says to divide.
bool requireDivision(Session& session);
bool undoAdjustment(Session& session);
bool redoAdjustment(Session& session);

// Balancing of the last division (see balance/optimizer.h), written and shown as one step of
// the adjustment history. Nothing when there is no division or it could not be written (a
// message said why); a cancelled search changes nothing.
std::optional<balance::Outcome> balanceDivision(Session& session, const balance::Request& request,
                                                const balance::Progress& progress = {});
// For users, in GBK: one request that is not met, and the spreads before and after with
// every request not met.
std::string describeProblem(const balance::Problem& problem);
std::string describeBalance(const balance::Outcome& outcome);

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
