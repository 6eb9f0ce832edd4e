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
#include "platform/files.h"
#include "platform/private_profile.h"
#include "session/commands.h"
#include "session/table_access.h"
#include "tables/table.h"
#include "text/codec.h"
#include "text/rules.h"
#include "text/texts.h"

namespace qv::commands {

namespace {

// Fields of the division table.
constexpr int kFirstTextField = 1;   // 学号, 姓名, 性别
constexpr int kFirstScoreField = 4;  // 指标分数一, 指标分数二, 指标分数三, 总分
constexpr int kClassField = 8;       // 班级
// The most rows a division can have, and so the most classes it can fill.
constexpr int32_t kMaxClasses = 65535;

// The pinned-assignment file (division/pins.h), read once per division: 学号 -> class,
// noting which pins some student used.
class PinsInUse {
  public:
    struct Pin {
        char letter;
        std::string number;  // 学号
        int32_t classNumber;
        bool used = false;  // some student has this 学号
    };

    explicit PinsInUse(const std::filesystem::path& file) {
        for (division::LetterPin& pin :
             division::letterPins(platform::PrivateProfile::load(file, &failure_))) {
            lengths_ |= pin.number.size() < 64 ? uint64_t{1} << pin.number.size() : 0;
            if (classOf_.try_emplace(pin.number, pins_.size()).second)
                pins_.push_back({pin.letter, std::move(pin.number), pin.classNumber});
        }
    }

    // The class pinned for that 学号, or nullptr; a pin found is marked as used.
    const int32_t* find(const std::string& studentNumber) {
        // Most 学号 have a length no pin has: those need no lookup.
        if (studentNumber.size() < 64 && !(lengths_ >> studentNumber.size() & 1)) return nullptr;
        const auto it = classOf_.find(studentNumber);
        if (it == classOf_.end()) return nullptr;
        Pin& pin = pins_[it->second];
        pin.used = true;
        return &pin.classNumber;
    }

    platform::ReadFailure failure() const { return failure_; }

    // Pins that named no student, and pins that put a student outside classes 1 .. classes
    // (in the grid, but in no statistics line and no class view), one line each. A letter
    // whose key is missing pins nobody unless a student has an empty 学号. A file that is not
    // there has no problems to report.
    std::string problems(int32_t classes) const {
        std::string lines;
        if (failure_ != platform::ReadFailure::None) return lines;
        for (const Pin& pin : pins_) {
            const std::string head =
                std::string(1, pin.letter) + "  " + std::string(texts::division::pinStudentNumber) +
                (pin.number.empty() ? std::string(texts::division::pinEmptyNumber) : pin.number);
            if (!pin.used) {
                if (!pin.number.empty())
                    lines += "\r\n" + head + std::string(texts::division::pinNamesNobody);
            } else if (pin.classNumber < 1 || pin.classNumber > classes) {
                lines += "\r\n" + head + std::string(texts::division::pinBeforeClass) +
                         text::fromInteger(pin.classNumber) +
                         std::string(texts::division::pinBeforeCount) + text::fromInteger(classes) +
                         std::string(texts::division::pinAfterCount);
            }
        }
        return lines;
    }

  private:
    platform::ReadFailure failure_ = platform::ReadFailure::None;
    std::vector<Pin> pins_;
    std::unordered_map<std::string, std::size_t> classOf_;
    uint64_t lengths_ = 0;  // bit n: some pinned 学号 is n bytes long
};

// Deals the working grid's rows out into the open division table, replacing its records.
// Returns how many rows took their class from a pin.
int32_t assign(tables::Table& table, const Grid& working, int32_t classes, PinsInUse& pins) {
    int32_t pinnedRows = 0;
    table.removeAllRecords();
    const int32_t rows = working.rowCount();
    table.reserveRecords(rows);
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
            return text::fromNumber(text::cutToHundredths(f.records ? f.sums[k] / f.records : 0.0));
        };
        namespace words = texts::division;
        std::string s = text::fromInteger(classNumber);
        s.append(words::lineScore1).append(average(0)).append(words::points).append("    ");
        s.append(words::lineScore2).append(average(1)).append(words::points).append("    ");
        s.append(words::lineScore3).append(average(2)).append(words::points).append("    ");
        s.append(words::lineTotal).append(average(3)).append(words::points).append("    ");
        s.append(words::boys).append(text::fromInteger(f.boys)).append("  ");
        s.append(words::girls).append(text::fromInteger(f.girls));
        // 共 counts every student of the class, also one whose 性别 is neither word exactly.
        s.append(words::all).append(text::fromInteger(f.records)).append(words::persons);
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

// Puts rows of `columns` cells each, row after row, below the grid's last row.
void appendCells(Grid& grid, std::vector<std::string> cells, int columns) {
    if (grid.columnCount() == columns) {
        grid.appendRows(std::move(cells));
        return;
    }
    for (std::size_t at = 0; at < cells.size(); at += static_cast<std::size_t>(columns)) {
        const int32_t row = grid.rowCount();
        grid.insertRow(row);
        for (int c = 0; c < columns; ++c) grid.setCellText(row, c, std::move(cells[at + c]));
    }
}

// Division grid fill from the open table, tallying the classes on the way.
void fillDivisionGrid(Session& session, tables::Table& table, ClassTally& tally,
                      bool letEventsRun = true) {
    Grid& grid = session.ui.divisionGrid;
    // The emptied grid reaches the view before the queued messages run, so it never paints
    // rows the grid no longer holds.
    grid.deleteAllRows();
    if (letEventsRun) {
        session.ui.dialogs.waitCursor();
        session.ui.dialogs.processEvents();
    }

    GridUpdate batch(grid);
    // The cells row after row, put into the grid in one piece.
    constexpr int kColumns = 8;
    std::vector<std::string> cells;
    cells.reserve(static_cast<std::size_t>(table.recordCount()) * kColumns);
    std::array<int32_t, 4> scores{};
    for (table.goFirst(); !table.pastLast(); table.goNext()) {
        for (int c = 0; c < 3; ++c) cells.push_back(table.readText(kFirstTextField + c));
        for (int k = 0; k < 4; ++k) {
            scores[k] = table.readInt(kFirstScoreField + k);
            cells.push_back(text::fromInteger(scores[k]));
        }
        const int32_t classNumber = table.readInt(kClassField);
        cells.push_back(text::fromInteger(classNumber));
        tally.add(classNumber, scores, cells[cells.size() - kColumns + 2]);
    }
    appendCells(grid, std::move(cells), kColumns);
}

// The class count of a saved division, which the table does not hold: the highest class
// that the rotation could have dealt. The rotation gives row i the class (i mod N) + 1, so
// class c is first dealt at row c - 1 and every class 1 .. N is dealt (when there are N rows
// or more); moves and the balancing keep classes within 1 .. N. Classes above N come only
// from pins, so a student whom the pins file pins is not counted, nor a class above its
// row's number + 1 (which no rotation gives at that row, so a pin put it there, also one
// since taken out of the file), nor a class outside 1 .. 65535. At least 2, as every
// division has.
int32_t savedClassCount(tables::Table& division, PinsInUse& pins) {
    int32_t classes = 2;
    int32_t row = 0;
    for (division.goFirst(); !division.pastLast(); division.goNext(), ++row) {
        const int32_t c = division.readInt(kClassField);
        if (c < 1 || c > kMaxClasses || c > row + 1 || c <= classes) continue;
        if (!pins.find(division.readText(kFirstTextField))) classes = c;
    }
    return classes;
}

}  // namespace

bool resumeLastDivision(Session& session) {
    MainControls& ui = session.ui;
    // Tables that do not open are left as they are: the command that next uses one says so.
    if (const auto ranked = tables::Table::open(session.paths.ranked());
        ranked && ranked->recordCount() > 0) {
        constexpr int kWorkingColumns = 7;
        std::vector<std::string> cells;
        cells.reserve(static_cast<std::size_t>(ranked->recordCount()) * kWorkingColumns);
        for (ranked->goFirst(); !ranked->pastLast(); ranked->goNext())
            for (int c = 1; c <= kWorkingColumns; ++c) cells.push_back(ranked->readText(c));
        ui.workingGrid.deleteAllRows();
        appendCells(ui.workingGrid, std::move(cells), kWorkingColumns);
    }
    const auto division = tables::Table::open(session.paths.division());
    if (!division || division->recordCount() == 0) return false;
    PinsInUse pins(session.paths.pins);
    const int32_t classes = savedClassCount(*division, pins);
    session.classCount = classes;
    // The students whose class is not the one that dividing into that many classes deals
    // them were adjusted before: one step of the history, so that dividing again asks first
    // and undo can bring them back. A class outside 1 .. N came from a pin (one since taken
    // out of the file), never from an adjustment, which keeps to the classes. Only for a
    // division of the ranked roster loaded: one of an earlier import is shown, not replayed.
    adjust::Step adjusted;
    bool sameStudents = division->recordCount() == ui.workingGrid.rowCount();
    int32_t row = 0;
    for (division->goFirst(); !division->pastLast() && sameStudents; division->goNext(), ++row) {
        const std::string number = division->readText(kFirstTextField);
        sameStudents = number == ui.workingGrid.cellText(row, 0);
        const int32_t* pinned = pins.find(number);
        const int32_t dealt = pinned ? *pinned : row % classes + 1;
        const int32_t now = division->readInt(kClassField);
        if (now != dealt && now >= 1 && now <= classes) adjusted.push_back({row, dealt, now});
    }
    session.history.clear();
    if (sameStudents && !adjusted.empty())
        session.history.record({std::move(adjusted), std::string(texts::adjust::beforeStart)});

    ClassTally tally(classes);
    fillDivisionGrid(session, *division, tally, false);
    ui.statistics.setText({});
    for (int64_t c = 1; c <= classes; ++c)
        ui.statistics.append(tally.line(static_cast<int32_t>(c)));
    ui.status.setText(std::string(texts::division::loadedBeforeCount) +
                      text::fromInteger(division->recordCount()) +
                      std::string(texts::division::loadedBeforeClasses) +
                      text::fromInteger(classes) +
                      std::string(texts::division::loadedAfterClasses));
    return true;
}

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
    if (ui.workingGrid.rowCount() == 0) {
        // Nothing to divide: the saved division stays as it is.
        session.refuse(texts::division::nothingToDivide);
        return;
    }
    // Hand work is given up only when the user says so; undo would still bring it back.
    if (const int32_t adjusted = session.history.adjustedStudents(); adjusted > 0) {
        const std::string question = std::string(texts::adjust::redivideBeforeCount) +
                                     text::fromInteger(adjusted) +
                                     std::string(texts::adjust::redivideAfterCount);
        if (ui.dialogs.okCancel(question, texts::common::infoCaption) != Answer::Ok) return;
    }
    int32_t requested = session.requestedClassCount;
    askInteger(ui.dialogs, texts::division::askClassCount, texts::division::askClassCount, "2",
               requested);
    divideInto(session, requested);
}

void divideInto(Session& session, int32_t requested) {
    MainControls& ui = session.ui;
    if (ui.workingGrid.rowCount() == 0) {
        session.refuse(texts::division::nothingToDivide);
        return;
    }
    if (requested > kMaxClasses) {
        // A division has at most this many rows, so more classes cannot be filled; a huge
        // count would only exhaust the memory. Nothing changes.
        session.refuse(
            std::string(texts::division::tooManyBeforeCount) + text::fromInteger(requested) +
            std::string(texts::division::tooManyBeforeLimit) + text::fromInteger(kMaxClasses) +
            std::string(texts::division::tooManyAfterLimit));
        return;
    }
    // The pins are read before anything changes: a file that is there but cannot be read
    // stops the division.
    PinsInUse pins(session.paths.pins);
    if (const std::string unreadable = division::pinsUnreadable(session.paths.pins, pins.failure());
        !unreadable.empty()) {
        session.refuse(unreadable + "\r\n" + std::string(texts::division::pinsNotDivided));
        return;
    }
    session.requestedClassCount = requested;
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
    // A table that does not open has been reported already.
    const bool opened = openCurrentTable(session, session.paths.division());
    tables::Table* table = opened ? store.current() : nullptr;
    platform::WriteError why = platform::WriteError::Other;
    int32_t pinnedRows = 0;
    session.pinnedRows = 0;
    // A division that replaces adjusted work of the same students becomes a step of the
    // history: the classes it replaced are kept for undo.
    std::vector<int32_t> replaced;
    const bool overWork =
        table && session.history.canUndo() && table->recordCount() == ui.workingGrid.rowCount();
    if (overWork) {
        replaced.reserve(static_cast<std::size_t>(table->recordCount()));
        for (table->goFirst(); !table->pastLast(); table->goNext())
            replaced.push_back(table->readInt(kClassField));
    }
    if (table) {
        pinnedRows = assign(*table, ui.workingGrid, classes, pins);
        if (!table->save(&why)) {
            store.discard();
            table = nullptr;
        }
    }
    if (!table) {
        ui.status.setText(statusBefore);
        ui.statistics.setText(statisticsBefore);
        if (opened) reportWriteFailure(session, texts::division::cannotSave, why);
        return;
    }
    if (overWork) {
        adjust::Entry entry{
            {}, std::string(texts::adjust::redivided), true, session.classCount, classes};
        int32_t record = 0;
        for (table->goFirst(); !table->pastLast(); table->goNext(), ++record) {
            const int32_t now = table->readInt(kClassField);
            if (now != replaced[static_cast<std::size_t>(record)])
                entry.step.push_back({record, replaced[static_cast<std::size_t>(record)], now});
        }
        session.history.record(std::move(entry));
    } else {
        session.history.clear();  // the adjustments belonged to other students
    }
    session.classCount = classes;
    session.pinnedRows = pinnedRows;
    // The class grid showed a class of the previous division: no class is shown now, and
    // the label and the class export's proposed name say so.
    ui.classGrid.deleteAllRows();
    ui.viewClassBox.setText({});

    ClassTally tally(classes);
    fillDivisionGrid(session, *table, tally);
    store.close();  // nothing changed since the save

    for (int64_t c = 1; c <= session.classCount; ++c)
        ui.statistics.append(tally.line(static_cast<int32_t>(c)));
    ui.status.setText(texts::division::done);
    if (const std::string problems = pins.problems(classes); !problems.empty())
        session.notice(std::string(texts::division::pinsBeforeFile) +
                       platform::pathToText(session.paths.pins) +
                       std::string(texts::division::pinsAfterFile) + problems + "\r\n" +
                       std::string(texts::division::pinsWhatToDo));
}

}  // namespace qv::commands
