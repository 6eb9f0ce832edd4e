#include "import/import_window.h"

#include <vector>

#include "import/value_text.h"
#include "platform/files.h"
#include "tables/table.h"
#include "text/rules.h"
#include "text/texts.h"
#include "xls/workbook_file.h"

namespace qv {

namespace {

constexpr std::string_view kFirstSheetForRows = "sheet1";
}  // namespace

void ImportWindow::created() {
    c_.window.setProgressVisible(false);
    // The change runs the field listing through the front end's wiring.
    c_.tablePath.setText(platform::pathToText(s_.paths.roster()));
}

void ImportWindow::tablePathChanged() {
    // On failure (no such file, or open already) the store keeps its current table, and the
    // list shows that table's fields. Only the roster table is ever opened here: a field
    // name put into the box by the field choice comes from a table file's bytes and must
    // not redirect the import into some other file.
    const auto path = platform::textToPath(c_.tablePath.text());
    if (path == s_.paths.roster()) s_.store.open(path);
    c_.fields.clear();
    if (tables::Table* t = s_.store.current())
        for (int i = 1; i <= t->fieldCount(); ++i) c_.fields.addItem(t->fieldName(i), i);
}

void ImportWindow::fieldChosen() {
    const int32_t item = c_.fields.selected();
    if (item >= 0) c_.tablePath.setText(c_.fields.itemText(item));
}

void ImportWindow::chooseWorkbook() {
    if (auto file = s_.ui.dialogs.openFile(texts::import::workbookFilter))
        c_.workbookPath.setText(platform::pathToText(*file));
    listColumns();
}

void ImportWindow::listColumns() {
    const auto result = xls::readWorkbookFile(platform::textToPath(c_.workbookPath.text()));
    // A workbook that cannot be read lists the single empty column of a blank sheet.
    const xls::Sheet* sheet =
        result.workbook && !result.workbook->sheets.empty() ? &result.workbook->sheets[0] : nullptr;
    c_.columns.clear();
    const int32_t n = sheet && !sheet->empty() ? sheet->lastCol() - sheet->firstCol() + 1 : 1;
    for (int32_t i = 1; i <= n; ++i) {
        // Past the 60th column the cell reference is empty and names no cell.
        const bool addressable = !columnLetters(i).empty();
        c_.columns.addItem(sheet && addressable ? cellText(sheet->cell(0, i - 1)) : std::string(), i);
    }
    checkAll();
}

void ImportWindow::checkAll() {
    for (int32_t i = 0; i < c_.columns.count(); ++i)
        if (!c_.columns.checked(i)) c_.columns.setChecked(i, true);
}

void ImportWindow::uncheckAll() {
    for (int32_t i = 0; i < c_.columns.count(); ++i)
        if (c_.columns.checked(i)) c_.columns.setChecked(i, false);
}

void ImportWindow::invertChecks() {
    for (int32_t i = 0; i < c_.columns.count(); ++i) c_.columns.setChecked(i, !c_.columns.checked(i));
}

void ImportWindow::startImport() {
    c_.window.setStartEnabled(false);
    c_.window.setProgressVisible(true);

    const auto result = xls::readWorkbookFile(platform::textToPath(c_.workbookPath.text()));
    const bool connected = result.workbook.has_value();
    int32_t n = 0;
    if (!connected) {
        s_.ui.dialogs.message(texts::import::connectFailed);
    } else if (const xls::Sheet* sheet = result.workbook->sheetByName(kFirstSheetForRows)) {
        // Rows from row 2 on; the target is the table the field listing left current.
        tables::Table* target = s_.store.current();
        // The field each checked column goes into; 0 when no field has its title, and then
        // nothing is written for it and nothing is said. Nothing changes the list meanwhile.
        std::vector<int> fieldOf(static_cast<std::size_t>(c_.columns.count()), 0);
        for (int32_t j = 0; target && j < c_.columns.count(); ++j)
            if (c_.columns.checked(j)) fieldOf[j] = target->fieldPosition(c_.columns.itemText(j));
        const int32_t lastRow = sheet->empty() ? 0 : sheet->lastRow();
        for (int32_t row = 1; row <= lastRow && target; ++row) {
            target->appendBlankRecord();
            for (std::size_t j = 0; j < fieldOf.size(); ++j)
                if (fieldOf[j] != 0)
                    target->writeText(fieldOf[j], cellText(sheet->cell(row, static_cast<int32_t>(j))));
            ++n;
        }
    }
    const bool hadTarget = s_.store.current() != nullptr;
    const bool saved = s_.store.close() || !hadTarget;
    imported_ = saved ? n : 0;

    c_.window.setStartEnabled(true);
    c_.progressCaption.setText(texts::import::importing);
    c_.window.setProgressBlocks();
    int32_t position = 10;
    c_.window.setProgress(position);
    for (int i = 0; i < 10; ++i) {
        position += 10;
        c_.window.setProgress(position > 100 ? 100 : position);
        c_.window.pause(100);
    }
    if (!saved) {
        // The roster could not be written: say so instead of reporting a count.
        s_.ui.dialogs.message(texts::import::rosterNotSaved);
    } else if (connected) {
        std::string text(texts::import::doneBeforeCount);
        text += text::fromInteger(n);
        text += texts::import::doneAfterCount;
        s_.ui.dialogs.okCancel(text, texts::import::doneCaption);
    }
    c_.window.closeWindow();
}

}  // namespace qv
