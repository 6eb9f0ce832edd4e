#include "session/import_window.h"

#include <algorithm>
#include <future>
#include <new>
#include <optional>
#include <vector>

#include "balance/roster_columns.h"
#include "import/value_text.h"
#include "platform/files.h"
#include "session/file_choice.h"
#include "session/ranked_roster.h"
#include "session/table_access.h"
#include "tables/table.h"
#include "text/rules.h"
#include "text/texts.h"
#include "xls/workbook_file.h"

namespace qv {

namespace {

constexpr std::string_view kFirstSheetForRows = "sheet1";

// False when the size or the modification time cannot be had.
bool fileStamp(const std::filesystem::path& path, std::uintmax_t& size,
               std::filesystem::file_time_type& modified) {
    std::error_code ec;
    size = std::filesystem::file_size(path, ec);
    if (ec) return false;
    modified = std::filesystem::last_write_time(path, ec);
    return !ec;
}

struct ImportColumn {
    int field;            // in the roster
    int32_t sheetColumn;  // zero-based
};

// The roster emptied, then one record per sheet row 1 .. lastRow (0 without a sheet).
void fillRoster(tables::Table& roster, const xls::Sheet* sheet,
                const std::vector<ImportColumn>& columns, int32_t lastRow) {
    roster.removeAllRecords();
    roster.reserveRecords(lastRow);
    for (int32_t row = 1; row <= lastRow; ++row) {
        roster.appendBlankRecord();
        for (const ImportColumn& column : columns) {
            const xls::Cell& cell = sheet->cell(row, column.sheetColumn);
            // A text cell's text is its own: no copy needed.
            if (cell.kind == xls::CellKind::Text)
                roster.writeText(column.field, cell.text);
            else
                roster.writeText(column.field, cellText(cell));
        }
    }
}

// The checked columns that are no field, one line per roster record with its 学号 and 姓名.
balance::RosterColumns otherColumns(tables::Table& roster, const xls::Sheet* sheet,
                                    const std::vector<std::pair<std::string, int32_t>>& others,
                                    int32_t lastRow) {
    balance::RosterColumns kept;
    for (const auto& [title, column] : others) kept.titles.push_back(title);
    const int idField = roster.fieldPosition(texts::fields::studentNumber);
    const int nameField = roster.fieldPosition(texts::fields::name);
    for (int32_t row = 1; row <= lastRow && sheet; ++row) {
        roster.goTo(row - 1);
        kept.ids.push_back(idField ? roster.readText(idField) : std::string());
        kept.names.push_back(nameField ? roster.readText(nameField) : std::string());
        auto& values = kept.values.emplace_back();
        for (const auto& [title, column] : others)
            values.push_back(cellText(sheet->cell(row, column)));
    }
    return kept;
}

}  // namespace

const xls::ReadResult& ImportWindow::workbookAt(const std::filesystem::path& path) {
    // Only a workbook that was read is used again. The stamp is taken before the read, so a
    // change during the read shows as a new stamp.
    std::uintmax_t size = 0;
    std::filesystem::file_time_type modified;
    const bool stamped = fileStamp(path, size, modified);
    if (stamped && read_ && read_->result.workbook && read_->stamped && read_->path == path &&
        read_->size == size && read_->modified == modified)
        return read_->result;
    read_.reset();  // the old workbook goes before the new one is read
    read_.emplace(ReadWorkbook{path, stamped, size, modified, xls::readWorkbookFile(path)});
    return read_->result;
}

bool isWorkbookFile(const std::filesystem::path& file) {
    const std::string extension = text::upperAscii(platform::pathToText(file.extension()));
    if (extension.size() < 2) return false;
    for (const FileFilter& f : parseFileFilters(texts::import::workbookFilter))
        for (const std::string& pattern : f.patterns)
            if (pattern != "*.*" && text::upperAscii(pattern) == "*" + extension) return true;
    return false;
}

void ImportWindow::created() {
    c_.window.setProgressVisible(false);
    // The change runs the field listing through the front end's wiring.
    c_.tablePath.setText(platform::pathToText(s_.paths.roster()));
    if (s_.droppedWorkbook) {
        const std::filesystem::path file = std::move(*s_.droppedWorkbook);
        s_.droppedWorkbook.reset();
        workbookDropped(file);
    }
}

void ImportWindow::workbookDropped(const std::filesystem::path& file) {
    c_.workbookPath.setText(platform::pathToText(file));
    rememberFolder(s_, FileKind::Roster, file);
    listColumns();
}

void ImportWindow::tablePathChanged() {
    // On failure (no such file, or open already) the store keeps its current table, and the
    // list shows that table's fields. Only the roster table is ever opened here: a field
    // name put into the box by the field choice comes from a table file's bytes and must
    // not redirect the import into some other file.
    const auto path = platform::textToPath(c_.tablePath.text());
    if (path == s_.paths.roster()) openCurrentTable(s_, path);
    c_.fields.clear();
    if (tables::Table* t = s_.store.current())
        for (int i = 1; i <= t->fieldCount(); ++i) c_.fields.addItem(t->fieldName(i), i);
}

void ImportWindow::fieldChosen() {
    const int32_t item = c_.fields.selected();
    if (item >= 0) c_.tablePath.setText(c_.fields.itemText(item));
}

void ImportWindow::chooseWorkbook() {
    if (auto file = chooseFileToOpen(s_, FileKind::Roster, texts::import::workbookFilter))
        c_.workbookPath.setText(platform::pathToText(*file));
    listColumns();
}

void ImportWindow::listColumns() {
    const xls::ReadResult& result = workbookAt(platform::textToPath(c_.workbookPath.text()));
    // A workbook that cannot be read lists the single empty column of a blank sheet.
    const xls::Sheet* sheet =
        result.workbook && !result.workbook->sheets.empty() ? &result.workbook->sheets[0] : nullptr;
    c_.columns.clear();
    // The used range's columns, from its first to its last; a roster that starts in column B
    // lists B's title first. Each item's value is its column number (1 for column A).
    const bool used = sheet && !sheet->empty();
    const int32_t first = used ? sheet->firstCol() + 1 : 1;
    const int32_t last = used ? sheet->lastCol() + 1 : 1;
    for (int32_t column = first; column <= last; ++column) {
        // Past the 60th column the cell reference is empty and names no cell.
        const bool addressable = !columnLetters(column).empty();
        c_.columns.addItem(
            sheet && addressable ? cellText(sheet->cell(0, column - 1)) : std::string(), column);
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
    for (int32_t i = 0; i < c_.columns.count(); ++i)
        c_.columns.setChecked(i, !c_.columns.checked(i));
}

void ImportWindow::startImport() {
    c_.window.setStartEnabled(false);
    c_.window.setProgressVisible(true);

    const auto workbook = platform::textToPath(c_.workbookPath.text());
    const xls::ReadResult& result = workbookAt(workbook);
    const bool connected = result.workbook.has_value();
    if (connected) {
        s_.importedWorkbooks.push_back(workbook);
        rememberFolder(s_, FileKind::Roster, workbook);  // however it was named: typed, dropped
    }
    // The target is the table the field listing left current: the roster, still as it was
    // on disk. It is emptied and refilled in memory and written once, whole, at the end, so
    // the roster on disk is either the old one or the new one.
    std::unique_ptr<tables::Table> target;
    std::vector<ImportColumn> columns;
    std::vector<std::pair<std::string, int32_t>> others;  // title, sheet column
    balance::RosterColumns kept;
    bool keptSaved = true;
    const xls::Sheet* sheet = nullptr;
    int32_t n = 0;
    bool saved = false;
    platform::WriteError why = platform::WriteError::None;
    std::optional<Session::RankedTable> ranked;
    std::optional<ReadWorkbook> rows;  // the workbook whose rows the run reads
    if (!connected) {
        // 连接失败, and on a second line why the workbook could not be read. Nothing was
        // imported, so no progress plays as though something were.
        s_.fail(std::string(texts::import::connectFailed) + "\r\n" + xls::describe(result));
        c_.window.setStartEnabled(true);
        c_.window.setProgressVisible(false);
        s_.rosterReplaced = false;
        imported_ = 0;
        c_.window.closeWindow();
        return;
    }
    if (s_.store.current()) {
        // Rows of the sheet named sheet1, or else of the first sheet, whose titles were listed.
        sheet = result.workbook->sheetByName(kFirstSheetForRows);
        if (!sheet && !result.workbook->sheets.empty()) sheet = &result.workbook->sheets[0];
        // The field each checked column goes into; 0 when no field has its title, and then
        // nothing is written for it and nothing is said. Such columns are kept beside the
        // roster for the balancing.
        for (int32_t j = 0; j < c_.columns.count(); ++j)
            if (c_.columns.checked(j)) {
                if (const int field = s_.store.current()->fieldPosition(c_.columns.itemText(j)))
                    columns.push_back({field, c_.columns.itemValue(j) - 1});
                else if (!c_.columns.itemText(j).empty())
                    others.push_back({c_.columns.itemText(j), c_.columns.itemValue(j) - 1});
            }
        // Rows after the last one that shows anything are no students, however far down a
        // formatted blank cell stands.
        n = !sheet ? 0 : std::max(sheet->lastFilledRow(), 0);
        target = s_.store.release();
        rows = std::move(read_);  // the rows are going into the roster
        read_.reset();
    }
    // The rows go into the roster, which is written, and the ranked table is worked out from
    // it and written, on a thread of their own while the progress animation plays; what
    // they did is said after it, as before. Nothing else touches these meanwhile.
    bool outOfMemory = false;
    const auto work = [&] {
        try {
            fillRoster(*target, sheet, columns, n);
            kept = otherColumns(*target, sheet, others, n);
            rows.reset();  // its memory serves what follows
            saved = target->save(&why);
            if (saved)
                keptSaved =
                    balance::writeRosterColumns(balance::rosterColumnsPath(s_.paths.dir), kept);
            if (saved) ranked = rankRoster(s_.paths, *target);
        } catch (const std::bad_alloc&) {
            // The roster on disk is the old one unless it was saved, and then it is whole.
            outOfMemory = true;
            rows.reset();
            if (saved) ranked.reset();
        }
    };
    std::future<void> run;
    if (target) {
        if (c_.window.pausesTakeTime())
            run = std::async(std::launch::async, work);
        else
            work();
    }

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
    if (run.valid()) run.get();
    if (saved) {
        s_.savedRoster = std::move(target);
        s_.rankedRoster = std::move(ranked);
    }
    target.reset();  // a roster that could not be written is let go
    read_.reset();   // the rows are in the roster now
    imported_ = saved ? n : 0;
    s_.rosterReplaced = saved;

    if (saved && !keptSaved) s_.notice(texts::import::otherColumnsNotSaved);
    if (outOfMemory && !saved) {
        xls::ReadResult refused;
        refused.error = xls::ReadError::TooLarge;
        refused.limit = xls::Limit::Memory;
        s_.fail(std::string(texts::import::connectFailed) + "\r\n" + xls::describe(refused));
    } else if (connected && !saved) {
        // The roster could not be written: say so and why, instead of reporting a count.
        reportWriteFailure(s_, texts::import::rosterNotSaved, why);
    } else if (saved) {
        std::string text(texts::import::doneBeforeCount);
        text += text::fromInteger(n);
        text += texts::import::doneAfterCount;
        s_.ui.dialogs.okCancel(text, texts::import::doneCaption);
    }
    c_.window.closeWindow();
}

}  // namespace qv
