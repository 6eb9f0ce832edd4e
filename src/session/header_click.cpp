#include "grid/column_sort.h"
#include "session/commands.h"

namespace qv::commands {

void headerClicked(Session&, Grid& grid, int32_t column) {
    if (grid.rowCount() < 1) return;
    sortColumn(grid, column);  // as text, ascending, ignoring letter case
}

}  // namespace qv::commands
