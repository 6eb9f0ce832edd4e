/*
 * Empties the roster and shows the import window, then clears the old results and rebuilds the
 * ranking, even when the window was skipped.
 */
#include "import/ranked_roster.h"
#include "ui/commands.h"

namespace qv::commands {

void importRoster(Session& s, const std::function<void()>& showImportWindow) {
    s.store.open(s.paths.roster());
    tables::Table* roster = s.store.current();
    if (roster && roster->removeAllRecords()) {
        // The window opens the roster itself, which fails while it is still open here.
        s.store.close();
        showImportWindow();
    }
    s.ui.divisionGrid.deleteAllRows();
    s.ui.classGrid.deleteAllRows();
    s.history.clear();  // nothing listed is left to adjust
    s.ui.statistics.setText("");
    buildRankedRoster(s);
}

}  // namespace qv::commands
