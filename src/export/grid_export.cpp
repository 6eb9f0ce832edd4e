#include "export/grid_export.h"

#include "platform/files.h"
#include "text/texts.h"
#include "ui/commands.h"

namespace qv {

namespace {

constexpr std::string_view kDefaultExtension = ".xls";
}  // namespace

xls::WriteResult gridWorkbook(const Grid& grid) {
    std::vector<xls::OutSheet> sheets(1);
    xls::OutSheet& sheet = sheets[0];
    sheet.name = "Sheet1";
    const int32_t rows = grid.rowCount();
    const int32_t cols = grid.columnCount();
    if (rows > 0) {
        sheet.rows.reserve(static_cast<std::size_t>(rows) + 1);
        auto& titles = sheet.rows.emplace_back();
        for (int32_t c = 0; c < cols; ++c)
            titles.push_back(xls::OutCell::makeText(grid.columnTitle(c), true));
        for (int32_t r = 0; r < rows; ++r) {
            auto& row = sheet.rows.emplace_back();
            row.reserve(cols);
            for (int32_t c = 0; c < cols; ++c) {
                const std::string& text = grid.cellText(r, c);
                if (text.empty()) {
                    // A text cell holding "" would count as filled (COUNTA, ISBLANK); a
                    // blank cell keeps only the column's text format.
                    xls::OutCell blank;
                    blank.textFormat = true;
                    row.push_back(std::move(blank));
                } else {
                    row.push_back(xls::OutCell::makeText(text, true));
                }
            }
        }
    }
    return xls::writeWorkbook(sheets);
}

namespace commands {

void exportGrid(Session& s, const Grid& grid, std::string_view initialName) {
    const auto file =
        s.ui.dialogs.saveFile(texts::exporting::filter, kDefaultExtension, initialName);
    if (!file) return;
    const std::string statusBefore = s.ui.status.text();
    s.ui.status.setText(texts::exporting::exporting);
    const xls::WriteResult book = gridWorkbook(grid);
    std::string_view why;
    if (book.error != xls::WriteError::None) {
        why = xls::describe(book.error);
    } else if (!platform::replaceFileAtomically(*file, book.bytes)) {
        // The file the user had under that name is left as it was.
        why = texts::exporting::cannotWrite;
    }
    if (!why.empty()) {
        s.ui.dialogs.message(std::string(texts::exporting::failed) + std::string(why));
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
