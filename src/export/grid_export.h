// A grid's titles and cells as the first sheet of a new workbook, every cell as text.
#pragma once

#include "grid/grid.h"
#include "xls/biff_writer.h"

namespace qv {

// Row 1 the column titles, then one row per grid row in the grid's current order; every cell
// text-formatted ("@") so 007 stays 007. A grid without rows gives an empty first sheet.
xls::WriteResult gridWorkbook(const Grid& grid);

}  // namespace qv
