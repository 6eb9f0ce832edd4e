// Exporting a grid: the save dialog, then the workbook written in one atomic replace.
#include "export/grid_export.h"
#include "platform/files.h"
#include "session/commands.h"
#include "session/file_choice.h"
#include "session/table_access.h"
#include "text/codec.h"
#include "text/texts.h"

namespace qv {

namespace {

constexpr std::string_view kDefaultExtension = ".xls";
}  // namespace

namespace commands {

void exportGrid(Session& s, const Grid& grid, std::string_view initialName) {
    const auto file = chooseFileToSave(s, FileKind::Output, texts::exporting::filter,
                                       kDefaultExtension, initialName);
    // Without a chosen file nothing runs, so the status line and the disk stay as they were.
    if (file) exportGridTo(s, grid, *file);
}

bool exportGridTo(Session& s, const Grid& grid, const std::filesystem::path& file) {
    // Kept because the next line overwrites it; a failed export puts this text back, while a
    // successful one leaves the done message.
    const std::string statusBefore = s.ui.status.text();
    s.ui.status.setText(texts::exporting::exporting);
    // From here `why` doubles as the outcome: as long as it is empty the export goes on, and any
    // text in it ends in the failure branch below. A refusal therefore skips both building the
    // workbook and writing it.
    std::string why = s.outputRefusal(file);
    if (why.empty()) {
        const xls::WriteResult book = gridWorkbook(grid);
        platform::WriteError error = platform::WriteError::None;
        // Tested before the write, so a workbook that could not be built never replaces an
        // existing file.
        if (book.error != xls::WriteError::None) {
            why = xls::describe(book.error);
        } else if (!platform::replaceFileAtomically(file, book.bytes, &error, s.paths.dir)) {
            // The file the user had under that name is left as it was.
            why = error == platform::WriteError::Other ? std::string(texts::exporting::cannotWrite)
                                                       : writeErrorText(error);
        }
    }
    if (!why.empty()) {
        s.fail(std::string(texts::exporting::failed) + std::string(why));
        s.ui.status.setText(statusBefore);
        return false;
    }
    s.ui.status.setText(texts::exporting::done);
    return true;
}

void exportDivisionGrid(Session& s) {
    exportGrid(s, s.ui.divisionGrid, texts::exporting::allClassesName);
}

// The suggested name is the class box's text plus the suffix; with an empty box it is the suffix
// alone.
void exportClassGrid(Session& s) {
    exportGrid(s, s.ui.classGrid,
               s.ui.viewClassBox.text() + std::string(texts::exporting::classSuffix));
}

}  // namespace commands
}  // namespace qv
