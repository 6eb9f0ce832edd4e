#include "session/ranked_roster.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "grid/column_sort.h"
#include "session/table_access.h"
#include "tables/schema.h"
#include "text/codec.h"
#include "text/pronunciation.h"
#include "text/rules.h"
#include "text/texts.h"

namespace qv {

namespace {

constexpr int kSexField = 3;
constexpr int kScoreField = 6;  // 指标分数三
constexpr int32_t kNamedLeftOut = 10;

// Appends the roster records at `records` (positions) to the ranked table ordered by
// 指标分数三, highest first, as sorting the working grid's score column gives them: texts as
// they are, scores as numbers (stored truncated in the integer fields). The scores are read
// once, in roster order; only the texts are read in ranked order.
void appendRanked(tables::Table& roster, const std::vector<int32_t>& records,
                  tables::Table& ranked) {
    std::vector<double> keys;
    keys.reserve(records.size());
    std::vector<std::array<int32_t, 4>> scores(records.size());
    std::string scratch;
    for (std::size_t k = 0; k < records.size(); ++k) {
        roster.goTo(records[k]);
        for (int c = 3; c < 7; ++c) {
            const double value = text::toNumber(roster.readText(c + 1, scratch));
            if (c + 1 == kScoreField) keys.push_back(value);
            scores[k][c - 3] = text::truncateToInt(value);
        }
    }
    const std::vector<int32_t> order = numberSortOrder(std::move(keys), false);
    const auto& names = tables::recordFieldNames();
    int field[7];
    for (int c = 0; c < 7; ++c) field[c] = ranked.fieldPosition(names[c]);
    constexpr std::size_t kAhead = 8;  // records asked for before they are read
    for (std::size_t k = 0; k < order.size(); ++k) {
        if (k + kAhead < order.size()) roster.prefetch(records[order[k + kAhead]]);
        roster.goTo(records[order[k]]);
        ranked.appendBlankRecord();
        // The roster's first seven fields, as the working grid's seven columns held them.
        for (int c = 0; c < 3; ++c) ranked.writeText(field[c], roster.readText(c + 1, scratch));
        // As writeNumber would store the numbers.
        for (int c = 3; c < 7; ++c) ranked.writeInt(field[c], scores[order[k]][c - 3]);
        ranked.goNext();
    }
}

// Roster records that are neither boy nor girl by the sex test take part in no pass; the
// user learns how many and who (the first ten).
void reportLeftOut(Session& s, tables::Table& roster, const std::vector<int32_t>& leftOut) {
    if (leftOut.empty()) return;
    std::string names;
    for (std::size_t k = 0; k < leftOut.size() && k < kNamedLeftOut; ++k) {
        roster.goTo(leftOut[k]);
        bool blank = true;
        for (int f = 1; f <= roster.fieldCount() && blank; ++f) blank = roster.readText(f).empty();
        // A blank workbook row has no 学号 or name to show: its row number (titles in row 1,
        // record k from row k + 2) tells the user where it is.
        names += "\r\n" + (blank ? std::string(texts::import::blankRowBefore) +
                                       text::fromInteger(leftOut[k] + 2) +
                                       std::string(texts::import::blankRowAfter)
                                 : roster.readText(1) + "  " + roster.readText(2));
    }
    std::string message = std::string(texts::import::leftOutBeforeCount) +
                          text::fromInteger(static_cast<int32_t>(leftOut.size())) +
                          std::string(texts::import::leftOutAfterCount);
    message += names;
    if (leftOut.size() > kNamedLeftOut)
        message += "\r\n" + std::string(texts::import::moreNotNamed);
    message += "\r\n" + std::string(texts::import::leftOutWhatToDo);
    s.notice(message);
}

// Boys, then girls, each ranked by score, gathered in `ranked` (when there is one) in
// memory; the roster positions of students who are neither go to `leftOut`. Without a
// roster the ranked table is only emptied.
void rankInto(tables::Table* roster, tables::Table* ranked, std::vector<int32_t>& leftOut) {
    if (ranked) ranked->removeAllRecords();
    if (!roster) return;
    std::vector<int32_t> boys, girls;
    std::string scratch;
    for (int32_t k = 0; k < roster->recordCount(); ++k) {
        roster->goTo(k);
        const std::string_view sex = roster->readText(kSexField, scratch);
        const bool boy = text::soundsLike(texts::sex::male, sex);
        const bool girl = text::soundsLike(texts::sex::female, sex);
        if (boy) boys.push_back(k);
        if (girl) girls.push_back(k);
        if (!boy && !girl) leftOut.push_back(k);
    }
    if (ranked) {
        ranked->reserveRecords(static_cast<int32_t>(boys.size() + girls.size()));
        appendRanked(*roster, boys, *ranked);
        appendRanked(*roster, girls, *ranked);
    }
}

// The working grid's seven columns: the ranked table's first seven fields, scores as the
// whole numbers it holds.
constexpr int kGridColumns = 7;

std::vector<std::string> gridCellsOf(tables::Table& t) {
    std::vector<std::string> cells;
    cells.reserve(static_cast<std::size_t>(t.recordCount()) * kGridColumns);
    for (t.goFirst(); !t.pastLast(); t.goNext())
        for (int c = 0; c < kGridColumns; ++c) cells.push_back(t.readText(c + 1));
    return cells;
}

}  // namespace

std::optional<Session::RankedTable> rankRoster(const DataPaths& paths, tables::Table& roster) {
    std::unique_ptr<tables::Table> ranked = tables::Table::open(paths.ranked());
    if (!ranked) return std::nullopt;
    Session::RankedTable r;
    rankInto(&roster, ranked.get(), r.leftOut);
    r.saved = ranked->save(&r.why);
    if (r.saved) r.gridCells = gridCellsOf(*ranked);
    r.table = std::move(ranked);
    return r;
}

void buildRankedRoster(Session& s) {
    Grid& grid = s.ui.workingGrid;
    // The roster the import run just wrote is used as it is in memory; its bytes are the file's.
    std::unique_ptr<tables::Table> roster = std::move(s.savedRoster);
    std::optional<Session::RankedTable> done = std::move(s.rankedRoster);
    s.rankedRoster.reset();
    if (!done) {
        if (!roster) roster = openDataTable(s, s.paths.roster());
        // The ranked table is written once, whole.
        done.emplace();
        done->table = openDataTable(s, s.paths.ranked());
        rankInto(roster.get(), done->table.get(), done->leftOut);
        done->saved = done->table && done->table->save(&done->why);
        if (done->saved) done->gridCells = gridCellsOf(*done->table);
    }
    const std::unique_ptr<tables::Table>& ranked = done->table;
    const bool saved = done->saved;
    const platform::WriteError why = done->why;
    const std::vector<int32_t>& leftOut = done->leftOut;

    // The working grid shows what the ranked table holds on disk: scores as whole numbers.
    // When it could not be saved the grid stays empty, so no division works on students
    // that are not there.
    grid.deleteAllRows();
    s.ui.dialogs.waitCursor();
    s.ui.dialogs.processEvents();
    if (saved) {
        GridUpdate batch(grid);
        if (grid.columnCount() == kGridColumns) {
            grid.appendRows(std::move(done->gridCells));
        } else {
            tables::Table& t = *ranked;
            grid.reserveRows(t.recordCount());
            for (t.goFirst(); !t.pastLast(); t.goNext()) {
                const int32_t row = grid.rowCount();
                grid.insertRow(row);
                for (int c = 0; c < kGridColumns; ++c) grid.setCellText(row, c, t.readText(c + 1));
            }
        }
    } else if (ranked) {
        reportWriteFailure(s, std::string(texts::import::rankedNotSaved), why);
    }
    if (roster) reportLeftOut(s, *roster, leftOut);
}

}  // namespace qv
