// The division command: asks for the number of classes, deals the ranked students out into
// the division table (with the pinned exceptions), lists the division and writes one
// statistics line per class.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "division/pins.h"
#include "tables/table.h"
#include "text/rules.h"
#include "text/texts.h"
#include "ui/commands.h"

namespace qv::commands {

namespace {

// Fields of the division table.
constexpr int kFirstTextField = 1;   // 学号, 姓名, 性别
constexpr int kFirstScoreField = 4;  // 指标分数一, 指标分数二, 指标分数三, 总分
constexpr int kClassField = 8;       // 班级

using division::Pins;

// Deals the working grid's rows out into the open division table, replacing its records.
// Returns how many rows took their class from a pin.
int32_t assign(tables::Table& table, const Grid& working, int32_t classes, const Pins& pins) {
    int32_t pinnedRows = 0;
    table.removeAllRecords();
    const int32_t rows = working.rowCount();
    for (int32_t i = 0; i < rows; ++i) {
        table.appendBlankRecord();
        for (int c = 0; c < 3; ++c) table.writeText(kFirstTextField + c, working.cellText(i, c));
        for (int c = 3; c < 7; ++c)
            table.writeNumber(kFirstScoreField + c - 3, text::toNumber(working.cellText(i, c)));
        // The rotation counts rows: a pinned student uses up its row's turn.
        const int32_t* pinned = pins.find(working.cellText(i, 0));
        table.writeInt(kClassField, pinned ? *pinned : i % classes + 1);
        if (pinned) ++pinnedRows;
    }
    return pinnedRows;
}

// An average cut (not rounded) to two decimals. A hundredfold that misses a whole number
// only by floating-point error still reaches it: 64.6 stays 64.6.
double cutToHundredths(double average) {
    double product = average * 100;
    const double whole = std::trunc(product);
    if (std::fabs(product - whole) > 0.999999999999) product = product >= 0 ? whole + 1 : whole - 1;
    // A hundredfold beyond the 32-bit range is held at the nearer limit.
    return text::truncateToInt(std::floor(product)) / 100.0;
}

// Sums and head counts of classes 1 .. classes, gathered in one pass over the table. Sums
// are added in table order, so each average is the one a pass per class would give.
class ClassTally {
  public:
    explicit ClassTally(int32_t classes)
        : classes_(classes),
          dense_(static_cast<std::size_t>(std::clamp(classes, 0, kDenseLimit)) + 1) {}

    void add(int32_t classNumber, const std::array<int32_t, 4>& scores, std::string_view sex) {
        if (classNumber < 1 || classNumber > classes_) return;  // a pin outside the classes
        Figures& f = classNumber <= kDenseLimit ? dense_[classNumber] : sparse_[classNumber];
        for (std::size_t k = 0; k < scores.size(); ++k) f.sums[k] += scores[k];
        ++f.records;
        if (sex == texts::sex::male) ++f.boys;
        if (sex == texts::sex::female) ++f.girls;
    }

    std::string line(int32_t classNumber) const {
        const Figures& f = of(classNumber);
        const auto average = [&f](int k) {
            return text::fromNumber(cutToHundredths(f.records ? f.sums[k] / f.records : 0.0));
        };
        namespace words = texts::division;
        std::string s = text::fromInteger(classNumber);
        s.append(words::lineScore1).append(average(0)).append(words::points).append("    ");
        s.append(words::lineScore2).append(average(1)).append(words::points).append("    ");
        s.append(words::lineScore3).append(average(2)).append(words::points).append("    ");
        s.append(words::lineTotal).append(average(3)).append(words::points).append("    ");
        s.append(words::boys).append(text::fromInteger(f.boys)).append("  ");
        s.append(words::girls).append(text::fromInteger(f.girls));
        s.append(words::all)
            .append(text::fromInteger(int64_t{f.boys} + f.girls))
            .append(words::persons);
        s.append("\r\n");
        return s;
    }

  private:
    struct Figures {
        std::array<double, 4> sums{};
        int32_t records = 0;
        int32_t boys = 0;
        int32_t girls = 0;
    };
    // Classes up to this number are counted in an array; the rare class beyond (a huge
    // class count typed in) in a map, so memory follows the records, not the count.
    static constexpr int32_t kDenseLimit = 1 << 16;

    const Figures& of(int32_t classNumber) const {
        static const Figures none;
        if (classNumber >= 1 && classNumber <= kDenseLimit) return dense_[classNumber];
        const auto it = sparse_.find(classNumber);
        return it == sparse_.end() ? none : it->second;
    }

    int32_t classes_;
    std::vector<Figures> dense_;
    std::unordered_map<int32_t, Figures> sparse_;
};

// Division grid fill from the open table, tallying the classes on the way.
void fillDivisionGrid(Session& session, tables::Table& table, ClassTally& tally) {
    Grid& grid = session.ui.divisionGrid;
    // The emptied grid reaches the view before the queued messages run, so it never paints
    // rows the grid no longer holds.
    grid.deleteAllRows();
    session.ui.dialogs.waitCursor();
    session.ui.dialogs.processEvents();

    GridUpdate batch(grid);
    std::array<int32_t, 4> scores{};
    for (table.goFirst(); !table.pastLast(); table.goNext()) {
        const int32_t row = grid.rowCount();
        grid.insertRow(row);
        for (int c = 0; c < 3; ++c) grid.setCellText(row, c, table.readText(kFirstTextField + c));
        for (int k = 0; k < 4; ++k) {
            scores[k] = table.readInt(kFirstScoreField + k);
            grid.setCellText(row, 3 + k, text::fromInteger(scores[k]));
        }
        const int32_t classNumber = table.readInt(kClassField);
        grid.setCellText(row, 7, text::fromInteger(classNumber));
        tally.add(classNumber, scores, grid.cellText(row, 2));
    }
}

}  // namespace

void writeClassStatistics(Session& session, tables::Table& division) {
    ClassTally tally(session.classCount);
    std::array<int32_t, 4> scores{};
    for (division.goFirst(); !division.pastLast(); division.goNext()) {
        for (int k = 0; k < 4; ++k) scores[k] = division.readInt(kFirstScoreField + k);
        tally.add(division.readInt(kClassField), scores, division.readText(kFirstTextField + 2));
    }
    session.ui.statistics.setText({});
    for (int64_t c = 1; c <= session.classCount; ++c)
        session.ui.statistics.append(tally.line(static_cast<int32_t>(c)));
}

void divide(Session& session) {
    MainControls& ui = session.ui;
    askInteger(ui.dialogs, texts::division::askClassCount, texts::division::askClassCount, "2",
               session.requestedClassCount);
    ui.classCountBox.setText(text::fromInteger(session.requestedClassCount));
    const std::string statusBefore = ui.status.text();
    const std::string statisticsBefore = ui.statistics.text();
    ui.status.setText(texts::division::dividing);
    ui.statistics.setText({});

    int32_t classes = text::truncateToInt(text::toNumber(ui.classCountBox.text()));
    if (classes <= 1) classes = 2;

    // The grid and the statistics are filled from the table only once it is on disk, and
    // from the very bytes written, so they always show what the file holds. A division that
    // cannot be saved leaves the file, the grid, the statistics and the class count as
    // they were and says so.
    tables::TableStore& store = session.store;
    tables::Table* table = store.open(session.paths.division()) ? store.current() : nullptr;
    int32_t pinnedRows = 0;
    session.pinnedRows = 0;
    if (table) {
        pinnedRows = assign(*table, ui.workingGrid, classes, Pins(session.paths.pins));
        if (!table->save()) {
            store.close();
            table = nullptr;
        }
    }
    if (!table) {
        ui.status.setText(statusBefore);
        ui.statistics.setText(statisticsBefore);
        ui.dialogs.message(texts::division::cannotSave, texts::common::infoCaption);
        return;
    }
    session.classCount = classes;
    session.pinnedRows = pinnedRows;
    session.history.clear();  // the adjustments belonged to the division just replaced

    ClassTally tally(classes);
    fillDivisionGrid(session, *table, tally);
    store.close();  // nothing changed since the save

    for (int64_t c = 1; c <= session.classCount; ++c)
        ui.statistics.append(tally.line(static_cast<int32_t>(c)));
    ui.status.setText(texts::division::done);
}

}  // namespace qv::commands
