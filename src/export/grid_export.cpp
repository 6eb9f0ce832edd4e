#include "export/grid_export.h"

namespace qv {

xls::WriteResult gridWorkbook(const Grid& grid) {
    // An empty text cell is written as a blank cell with the text format: a text cell holding
    // "" would count as filled (COUNTA, ISBLANK).
    xls::TextSheet sheet;
    sheet.name = "Sheet1";
    const int32_t rows = grid.rowCount();
    if (rows > 0) {
        sheet.rows = rows + 1;
        sheet.columns = grid.columnCount();
    }
    std::vector<std::string> titles;
    for (int32_t c = 0; c < sheet.columns; ++c) titles.push_back(grid.columnTitle(c));
    sheet.cell = [&](int32_t row, int32_t col) -> std::string_view {
        return row == 0 ? titles[col] : grid.cellText(row - 1, col);
    };
    return xls::writeWorkbook(sheet);
}

}  // namespace qv
