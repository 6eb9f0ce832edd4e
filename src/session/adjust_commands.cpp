// Hand adjustments of the last division: students moved to another class or two students
// exchanged, each written to the division table in one step, shown in the grids in place
// and kept in the session's history so that they can be taken back and done again.
#include <string>
#include <unordered_map>
#include <vector>

#include "adjust/history.h"
#include "session/commands.h"
#include "session/table_access.h"
#include "tables/table.h"
#include "text/rules.h"
#include "text/texts.h"

namespace qv::commands {

namespace {

constexpr int kFieldCount = 8;
constexpr int kFirstNumberField = 4;  // 指标分数一 .. 班级 are integers
constexpr int kClassField = 8;        // 班级
constexpr int32_t kClassColumn = 7;

// A record as the division and class grids list it: every field as the fill wrote it, so a
// grid row and its record give the same key.
std::string recordKey(const tables::Table& table, int32_t classNumber) {
    std::string key;
    for (int f = 1; f < kClassField; ++f) {
        key += f < kFirstNumberField ? table.readText(f) : text::fromInteger(table.readInt(f));
        key += '\x1f';
    }
    return key + text::fromInteger(classNumber);
}

std::string rowKey(const Grid& grid, int32_t row) {
    std::string key;
    for (int32_t c = 0; c < kClassColumn; ++c) key += grid.cellText(row, c) + '\x1f';
    return key + grid.cellText(row, kClassColumn);
}

// The division-table records of grid rows, matched by their cells; rows that list the same
// record twice are impossible, rows with equal cells take equal records in order. Empty when
// a row has no record (the grid no longer shows the saved division).
std::vector<int32_t> recordsOfRows(tables::Table& table, const Grid& grid,
                                   const std::vector<int32_t>& rows) {
    std::unordered_map<std::string, std::vector<int32_t>> byKey;
    for (table.goFirst(); !table.pastLast(); table.goNext())
        byKey[recordKey(table, table.readInt(kClassField))].push_back(table.position());
    std::unordered_map<std::string, std::size_t> used;
    std::vector<int32_t> records;
    for (int32_t row : rows) {
        const std::string key = rowKey(grid, row);
        const auto it = byKey.find(key);
        std::size_t& next = used[key];
        if (it == byKey.end() || next >= it->second.size()) return {};
        records.push_back(it->second[next++]);
    }
    return records;
}

// Sets the class cell of the rows that list the changed records, in a grid that may be
// sorted in any order or list only one class.
void showChanges(Grid& grid, tables::Table& table, const adjust::Step& step) {
    std::unordered_map<std::string, std::vector<int32_t>> rowsByKey;
    for (const auto& change : step) {
        table.goTo(change.record);
        rowsByKey.try_emplace(recordKey(table, change.before));
    }
    for (int32_t r = 0; r < grid.rowCount(); ++r) {
        const auto it = rowsByKey.find(rowKey(grid, r));
        if (it != rowsByKey.end()) it->second.push_back(r);
    }
    GridUpdate batch(grid);
    std::unordered_map<std::string, std::size_t> used;
    for (const auto& change : step) {
        table.goTo(change.record);
        const std::string key = recordKey(table, change.before);
        const auto& rows = rowsByKey[key];
        std::size_t& next = used[key];
        if (next < rows.size())
            grid.setCellText(rows[next++], kClassColumn, text::fromInteger(change.after));
    }
}

// Writes a step into the open division table in one replace, then shows it in both grids
// and the statistics. False, with a message and nothing changed, when the table does not hold
// what the step starts from or cannot be saved.
bool writeStep(Session& session, tables::Table& table, const adjust::Step& step) {
    for (const auto& change : step) {
        table.goTo(change.record);
        if (table.pastLast() || table.readInt(kClassField) != change.before) {
            session.fail(texts::adjust::divisionChanged);
            return false;
        }
    }
    // The grids are matched against the records as they were before the step.
    const auto before = tables::Table::fromBytes({table.bytes().begin(), table.bytes().end()});
    for (const auto& change : step) {
        table.goTo(change.record);
        table.writeInt(kClassField, change.after);
    }
    platform::WriteError why = platform::WriteError::Other;
    if (!table.save(&why)) {
        // The same reason line (disk full, no permission) as every other write gives.
        reportWriteFailure(session, texts::division::cannotSave, why);
        return false;
    }
    showChanges(session.ui.divisionGrid, *before, step);
    // The class grid lists the class's members again: students moved out leave it, students
    // moved in join it.
    if (!session.ui.viewClassBox.text().empty()) listClass(session, table);
    writeClassStatistics(session, table);
    return true;
}

// The division table; when it does not open the user has been told why (a damaged one is
// kept aside and an empty one takes its place, which then matches no step).
std::unique_ptr<tables::Table> openDivision(Session& session) {
    return openDataTable(session, session.paths.division());
}

// The records of selected grid rows in the open division table; a message when the grid no
// longer shows the saved division.
std::vector<int32_t> recordsOfSelection(Session& session, tables::Table& table, const Grid& grid,
                                        const std::vector<int32_t>& rows) {
    std::vector<int32_t> records = recordsOfRows(table, grid, rows);
    if (records.size() != rows.size()) {
        session.fail(texts::adjust::divisionChanged);
        return {};
    }
    return records;
}

}  // namespace

bool requireDivision(Session& session) {
    if (session.classCount >= 2 && session.ui.divisionGrid.rowCount() > 0) return true;
    session.refuse(texts::adjust::divideFirst);
    return false;
}

bool moveStudents(Session& session, const Grid& grid, const std::vector<int32_t>& rows,
                  int32_t classNumber) {
    if (!requireDivision(session)) return false;
    if (rows.empty()) {
        session.refuse(texts::adjust::selectStudents);
        return false;
    }
    if (classNumber < 1 || classNumber > session.classCount) {
        session.refuse(texts::view::outOfRange);
        return false;
    }
    const auto table = openDivision(session);
    if (!table) return false;
    const std::vector<int32_t> records = recordsOfSelection(session, *table, grid, rows);
    if (records.empty()) return false;
    adjust::Step step;
    for (int32_t record : records) {
        table->goTo(record);
        const int32_t now = table->readInt(kClassField);
        if (now != classNumber) step.push_back({record, now, classNumber});
    }
    // 把N名学生调到第C班, counting the students whose class changed.
    const std::string what = std::string(texts::adjust::moveBeforeCount) +
                             text::fromInteger(static_cast<int32_t>(step.size())) +
                             std::string(texts::adjust::moveBeforeClass) +
                             text::fromInteger(classNumber) +
                             std::string(texts::adjust::moveAfterClass);
    return applyAdjustment(session, *table, std::move(step), what,
                           std::string(texts::adjust::stepDone) + what);
}

void moveStudents(Session& session, const Grid& grid, const std::vector<int32_t>& rows) {
    if (!requireDivision(session)) return;
    if (rows.empty()) {
        session.refuse(texts::adjust::selectStudents);
        return;
    }
    const auto typed =
        session.ui.dialogs.inputInteger(texts::adjust::askClass, texts::adjust::askClass,
                                        grid.cellText(rows.front(), kClassColumn));
    if (!typed) return;
    moveStudents(session, grid, rows, text::toInteger(*typed));
}

bool swapStudents(Session& session, const Grid& grid, const std::vector<int32_t>& rows) {
    if (!requireDivision(session)) return false;
    if (rows.size() != 2 ||
        grid.cellText(rows[0], kClassColumn) == grid.cellText(rows[1], kClassColumn)) {
        session.refuse(texts::adjust::selectTwo);
        return false;
    }
    const auto table = openDivision(session);
    if (!table) return false;
    const std::vector<int32_t> records = recordsOfSelection(session, *table, grid, rows);
    if (records.empty()) return false;
    table->goTo(records[0]);
    const int32_t first = table->readInt(kClassField);
    table->goTo(records[1]);
    const int32_t second = table->readInt(kClassField);
    return applyAdjustment(
        session, *table, {{records[0], first, second}, {records[1], second, first}},
        std::string(texts::adjust::swapped),
        std::string(texts::adjust::stepDone) + std::string(texts::adjust::swapped));
}

bool applyAdjustment(Session& session, tables::Table& division, adjust::Step step, std::string what,
                     std::string_view status) {
    if (!step.empty()) {
        if (!writeStep(session, division, step)) return false;
        session.history.record({std::move(step), std::move(what)});
    }
    session.ui.status.setText(status);
    return true;
}

namespace {

// Takes back (or does again) a step of the history; a new division also brings back the
// class count it replaced (or set).
bool replay(Session& session, const adjust::Entry& entry, bool back) {
    const auto table = openDivision(session);
    if (!table) return false;
    const int32_t classes = session.classCount;
    if (entry.division) session.classCount = back ? entry.classesBefore : entry.classesAfter;
    if (!writeStep(session, *table, back ? adjust::reversed(entry.step) : entry.step)) {
        session.classCount = classes;
        return false;
    }
    session.ui.status.setText(std::string(back ? texts::adjust::undone : texts::adjust::redone) +
                              entry.what);
    return true;
}

}  // namespace

bool undoAdjustment(Session& session) {
    if (!session.history.canUndo() || !replay(session, session.history.nextUndo(), true))
        return false;
    session.history.undone();
    return true;
}

bool redoAdjustment(Session& session) {
    if (!session.history.canRedo() || !replay(session, session.history.nextRedo(), false))
        return false;
    session.history.redone();
    return true;
}

}  // namespace qv::commands
