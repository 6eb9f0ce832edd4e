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

// 学号 and 姓名 of the roster record at `position`, or where its row stands in the workbook
// when it is blank (titles in row 1, record k from row k + 2).
std::string whoIs(tables::Table& roster, int32_t position) {
    roster.goTo(position);
    bool blank = true;
    for (int f = 1; f <= roster.fieldCount() && blank; ++f) blank = roster.readText(f).empty();
    return blank ? std::string(texts::import::blankRowBefore) + text::fromInteger(position + 2) +
                       std::string(texts::import::blankRowAfter)
                 : roster.readText(1) + "  " + roster.readText(2);
}

// One notice: how many students, the first ten of them (with `valueField`'s text quoted when
// given), then what to do.
void reportStudents(Session& s, tables::Table& roster, const std::vector<int32_t>& positions,
                    std::string_view before, std::string_view after, std::string_view whatToDo,
                    int valueField = 0) {
    if (positions.empty()) return;
    std::string message = std::string(before) +
                          text::fromInteger(static_cast<int32_t>(positions.size())) +
                          std::string(after);
    for (std::size_t k = 0; k < positions.size() && k < kNamedLeftOut; ++k) {
        message += "\r\n" + whoIs(roster, positions[k]);
        if (valueField)
            message += std::string(texts::import::quotedBefore) + roster.readText(valueField) +
                       std::string(texts::import::quotedAfter);
    }
    if (positions.size() > kNamedLeftOut)
        message += "\r\n" + std::string(texts::import::moreNotNamed);
    message += "\r\n" + std::string(whatToDo);
    s.notice(message);
}

// What the ranking could not take as the user meant it: students in no pass (neither boy
// nor girl by the sex test), ranked students whose score reads as no number (ranked as 0),
// and ranked students whose 性别 the statistics will count as neither.
void reportRanking(Session& s, tables::Table& roster, const Session::RankedTable& r) {
    namespace t = texts::import;
    reportStudents(s, roster, r.leftOut, t::leftOutBeforeCount, t::leftOutAfterCount,
                   t::leftOutWhatToDo);
    reportStudents(s, roster, r.noScore, t::noScoreBeforeCount, t::noScoreAfterCount,
                   t::noScoreWhatToDo, kScoreField);
    reportStudents(s, roster, r.oddSex, t::oddSexBeforeCount, t::oddSexAfterCount,
                   t::oddSexWhatToDo, kSexField);
}

// Whether the score's text starts with a number (after blanks, full-width forms folded); an
// empty text or one like 缺考 is ranked as 0.
bool readsAsNumber(std::string_view gbk) {
    const std::string folded = text::foldFullWidth(gbk);
    std::size_t i = 0;
    while (i < folded.size() && (folded[i] == ' ' || folded[i] == '\t')) ++i;
    if (i < folded.size() && (folded[i] == '+' || folded[i] == '-')) ++i;
    if (i < folded.size() && folded[i] == '.') ++i;
    return i < folded.size() && folded[i] >= '0' && folded[i] <= '9';
}

// Boys, then girls, each ranked by score, gathered in `ranked` (when there is one) in
// memory; the roster positions of students who are neither go to `r.leftOut`, those of
// scores and sexes to report to `r.noScore` and `r.oddSex`. Without a roster the ranked table
// is only emptied.
void rankInto(tables::Table* roster, tables::Table* ranked, Session::RankedTable& r) {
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
        if (!boy && !girl) {
            r.leftOut.push_back(k);
            continue;
        }
        if (sex != texts::sex::male && sex != texts::sex::female) r.oddSex.push_back(k);
        if (!readsAsNumber(roster->readText(kScoreField, scratch))) r.noScore.push_back(k);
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
    rankInto(&roster, ranked.get(), r);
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
        rankInto(roster.get(), done->table.get(), *done);
        done->saved = done->table && done->table->save(&done->why);
        if (done->saved) done->gridCells = gridCellsOf(*done->table);
    }
    const std::unique_ptr<tables::Table>& ranked = done->table;
    const bool saved = done->saved;
    const platform::WriteError why = done->why;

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
    if (roster) reportRanking(s, *roster, *done);
}

}  // namespace qv
