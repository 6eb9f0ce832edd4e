#include "export/grid_export.h"

#include "platform/files.h"
#include "text/codec.h"
#include "text/texts.h"
#include "ui/commands.h"
#include "ui/table_access.h"

namespace qv {

namespace {

constexpr std::string_view kDefaultExtension = ".xls";
}  // namespace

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

namespace commands {

void exportGrid(Session& s, const Grid& grid, std::string_view initialName) {
    const auto file =
        s.ui.dialogs.saveFile(texts::exporting::filter, kDefaultExtension, initialName);
    if (!file) return;
    const std::string statusBefore = s.ui.status.text();
    s.ui.status.setText(texts::exporting::exporting);
    std::string why = s.outputRefusal(*file);
    if (why.empty()) {
        const xls::WriteResult book = gridWorkbook(grid);
        platform::WriteError error = platform::WriteError::None;
        if (book.error != xls::WriteError::None) {
            why = xls::describe(book.error);
        } else if (!platform::replaceFileAtomically(*file, book.bytes, &error, s.paths.dir)) {
            // The file the user had under that name is left as it was.
            why = error == platform::WriteError::Other ? std::string(texts::exporting::cannotWrite)
                                                       : writeErrorText(error);
        }
    }
    if (!why.empty()) {
        s.fail(std::string(texts::exporting::failed) + std::string(why));
        s.ui.status.setText(statusBefore);
        return;
    }
    s.ui.status.setText(texts::exporting::done);
}

void exportDivisionGrid(Session& s) {
    exportGrid(s, s.ui.divisionGrid, texts::exporting::allClassesName);
}

void exportClassGrid(Session& s) {
    exportGrid(s, s.ui.classGrid,
               s.ui.viewClassBox.text() + std::string(texts::exporting::classSuffix));
}

}  // namespace commands
}  // namespace qv
