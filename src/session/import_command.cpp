#include "session/commands.h"
#include "session/ranked_roster.h"

namespace qv::commands {

void importRoster(Session& s, const std::function<void()>& showImportWindow) {
    // The roster is replaced only by an import run that read its workbook: leaving the
    // window with 退出, or a workbook that cannot be read, changes nothing at all.
    s.rosterReplaced = false;
    s.savedRoster.reset();
    s.rankedRoster.reset();
    showImportWindow();
    // A roster the window opened and the run did not write is let go unchanged.
    if (s.store.current()) s.store.discard();
    if (!s.rosterReplaced) return;
    s.ui.divisionGrid.deleteAllRows();
    s.ui.classGrid.deleteAllRows();
    s.ui.viewClassBox.setText({});  // no class is shown
    s.history.clear();              // nothing listed is left to adjust
    s.ui.statistics.setText("");
    buildRankedRoster(s);
}

}  // namespace qv::commands
