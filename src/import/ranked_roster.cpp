#include "import/ranked_roster.h"

#include <memory>
#include <string>
#include <string_view>

#include "grid/column_sort.h"
#include "tables/schema.h"
#include "text/codec.h"
#include "text/pronunciation.h"
#include "text/rules.h"
#include "text/texts.h"
#include "ui/table_access.h"

namespace qv {

namespace {

constexpr int32_t kScoreColumn = 5;  // 指标分数三
constexpr int kSexField = 3;
constexpr int32_t kNamedLeftOut = 10;

// Copies the roster records of one sex into the working grid and sorts them by score.
void sexPass(Grid& grid, tables::Table* roster, std::string_view sex) {
    {
        GridUpdate batch(grid);
        grid.deleteAllRows();
        if (tables::Table* t = roster) {
            auto isSex = [sex](const tables::Table& r) {
                return text::soundsLike(sex, r.readText(kSexField));
            };
            t->goFirst();
            const int32_t n = t->recordCount();
            for (int32_t k = 0; k < n; ++k) {
                if (!t->find(isSex)) break;
                const int32_t row = grid.rowCount();
                grid.insertRow(row);
                for (int c = 0; c < 7; ++c) grid.setCellText(row, c, t->readText(c + 1));
                t->goNext();
            }
        }
    }
    if (grid.rowCount() >= 1) {
        SortOptions numericDescending;
        numericDescending.ascending = false;
        numericDescending.keyType = kKeyNumber3;
        sortColumn(grid, kScoreColumn, numericDescending);
    }
}

// Appends the working grid's rows to the table: texts as they are, scores as numbers
// (stored truncated in the integer fields).
void writeRows(const Grid& grid, tables::Table& t) {
    const auto& names = tables::recordFieldNames();
    int field[7];
    for (int c = 0; c < 7; ++c) field[c] = t.fieldPosition(names[c]);
    const int32_t rows = grid.rowCount();
    for (int32_t i = 0; i < rows; ++i) {
        t.appendBlankRecord();
        for (int c = 0; c < 3; ++c) t.writeText(field[c], grid.cellText(i, c));
        for (int c = 3; c < 7; ++c) t.writeNumber(field[c], text::toNumber(grid.cellText(i, c)));
        t.goNext();
    }
}

// Roster records that are neither boy nor girl by the sex test take part in no pass; the
// user learns how many and who (the first ten).
void reportLeftOut(Session& s, tables::Table& roster) {
    int32_t count = 0;
    std::string names;
    for (roster.goFirst(); !roster.pastLast(); roster.goNext()) {
        const std::string sex = roster.readText(kSexField);
        if (text::soundsLike(texts::sex::male, sex) || text::soundsLike(texts::sex::female, sex))
            continue;
        if (++count <= kNamedLeftOut)
            names += "\r\n" + roster.readText(1) + "  " + roster.readText(2);
    }
    if (count == 0) return;
    std::string message = std::string(texts::import::leftOutBeforeCount) +
                          text::fromInteger(count) + std::string(texts::import::leftOutAfterCount);
    message += names;
    if (count > kNamedLeftOut) message += "\r\n" + std::string(texts::import::moreNotNamed);
    message += "\r\n" + std::string(texts::import::leftOutWhatToDo);
    s.ui.dialogs.message(message);
}

}  // namespace

void buildRankedRoster(Session& s) {
    Grid& grid = s.ui.workingGrid;
    // Boys and girls are gathered in the ranked table in memory and written once, whole.
    std::unique_ptr<tables::Table> roster = openDataTable(s, s.paths.roster());
    std::unique_ptr<tables::Table> ranked = openDataTable(s, s.paths.ranked());
    if (ranked) ranked->removeAllRecords();
    sexPass(grid, roster.get(), texts::sex::male);
    if (ranked) writeRows(grid, *ranked);
    sexPass(grid, roster.get(), texts::sex::female);
    if (ranked) writeRows(grid, *ranked);
    platform::WriteError why = platform::WriteError::Other;
    const bool saved = ranked && ranked->save(&why);

    // The working grid shows what the ranked table holds on disk: scores as whole numbers.
    // When it could not be saved the grid stays empty, so no division works on students
    // that are not there.
    grid.deleteAllRows();
    s.ui.dialogs.waitCursor();
    s.ui.dialogs.processEvents();
    if (saved) {
        tables::Table& t = *ranked;
        GridUpdate batch(grid);
        for (t.goFirst(); !t.pastLast(); t.goNext()) {
            const int32_t row = grid.rowCount();
            grid.insertRow(row);
            for (int c = 0; c < 7; ++c) grid.setCellText(row, c, t.readText(c + 1));
        }
    } else if (ranked) {
        reportWriteFailure(s, std::string(texts::import::rankedNotSaved), why);
    }
    if (roster) reportLeftOut(s, *roster);
}

}  // namespace qv
