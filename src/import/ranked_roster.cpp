#include "import/ranked_roster.h"

#include <string_view>

#include "grid/column_sort.h"
#include "tables/schema.h"
#include "text/pronunciation.h"
#include "text/rules.h"
#include "text/texts.h"

namespace qv {

namespace {

constexpr int32_t kScoreColumn = 5;  // 指标分数三
constexpr int kSexField = 3;

// Copies the roster records of one sex into the working grid and sorts them by score.
void sexPass(Session& s, std::string_view sex) {
    Grid& grid = s.ui.workingGrid;
    {
        GridUpdate batch(grid);
        grid.deleteAllRows();
        // A roster table left open by the import window is used as the current table.
        s.store.open(s.paths.roster());
        if (tables::Table* t = s.store.current()) {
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
        s.store.close();
    }
    if (grid.rowCount() >= 1) {
        SortOptions numericDescending;
        numericDescending.ascending = false;
        numericDescending.keyType = kKeyNumber3;
        sortColumn(grid, kScoreColumn, numericDescending);
    }
}

// Appends the working grid's rows to the current table: texts as they are, scores as
// numbers (stored truncated in the integer fields).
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

}  // namespace

void buildRankedRoster(Session& s) {
    sexPass(s, texts::sex::male);
    s.store.open(s.paths.ranked());
    if (tables::Table* t = s.store.current(); t && t->removeAllRecords()) writeRows(s.ui.workingGrid, *t);
    s.store.close();

    sexPass(s, texts::sex::female);
    s.store.open(s.paths.ranked());
    if (tables::Table* t = s.store.current()) writeRows(s.ui.workingGrid, *t);
    s.store.close();

    // The working grid shows what the ranked table holds: scores as whole numbers.
    Grid& grid = s.ui.workingGrid;
    s.store.open(s.paths.ranked());
    grid.deleteAllRows();
    tables::Table* t = s.store.current();
    if (t) t->goFirst();
    s.ui.dialogs.waitCursor();
    s.ui.dialogs.processEvents();
    {
        GridUpdate batch(grid);
        for (; t && !t->pastLast(); t->goNext()) {
            const int32_t row = grid.rowCount();
            grid.insertRow(row);
            for (int c = 0; c < 7; ++c) grid.setCellText(row, c, t->readText(c + 1));
        }
    }
    s.store.close();
}

}  // namespace qv
