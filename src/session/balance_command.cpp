// The balancing command: improves the last division by exchanging students, under the
// requests of a constraints file, as one step of the adjustment history.
#include <algorithm>
#include <string>

#include "balance/balance_record.h"
#include "balance/optimizer.h"
#include "balance/roster_columns.h"
#include "balance/rules_file.h"
#include "division/pins.h"
#include "session/commands.h"
#include "session/table_access.h"
#include "tables/schema.h"
#include "tables/table.h"
#include "text/rules.h"
#include "text/texts.h"

namespace qv::commands {

namespace {

// The score loop in balanceDivision() adds k to this number, so the score fields must be
// consecutive. It also divides text fields from number fields: any field from here on is read as
// an integer.
constexpr int kFirstScoreField = 4;  // 指标分数一, 指标分数二, 指标分数三, 总分
constexpr int kClassField = 8;

// Lists at most ten ids: twelve ids give the first ten and then the "more" text, exactly ten give
// no such text, and none give an empty string.
std::string joinedIds(const std::vector<std::string>& ids) {
    std::string s;
    for (std::size_t i = 0; i < ids.size() && i < 10; ++i) {
        if (i) s += texts::balance::listSeparator;
        s += ids[i];
    }
    if (ids.size() > 10) s += texts::balance::andMore;
    return s;
}

std::string twoPlaces(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    return buffer;
}

// The column asked for, or its score bands when bands were asked; false, after a message,
// for bands of a column that is not numbers.
bool bandInto(Session& session, balance::Column& asked, balance::Column found) {
    // Without bands the found column replaces the request entirely. With bands, asked.title and
    // asked.bands are still needed below, so `asked` must not be overwritten before bandColumn()
    // has its result.
    if (asked.bands <= 0) {
        asked = std::move(found);
        return true;
    }
    if (!found.numeric) {
        session.ui.dialogs.message(std::string(texts::balance::bandsNeedNumbers) + asked.title +
                                       std::string(texts::balance::bandsNeedNumbersEnd),
                                   texts::common::infoCaption);
        return false;
    }
    asked = balance::bandColumn(found, asked.bands);
    return true;
}

}  // namespace

std::string describeProblem(const balance::Problem& problem) {
    using balance::ProblemKind;
    namespace t = texts::balance;
    const std::string ids = joinedIds(problem.ids);
    // The switch has no default label, so a compiler that checks enum switches can point out a
    // kind added without a text. A value outside the cases falls through to the bare ids at the
    // end.
    switch (problem.kind) {
        case ProblemKind::UnknownId:
            return std::string(t::unknownId) + ids;
        case ProblemKind::TogetherAndApart:
            return ids + std::string(t::togetherAndApart);
        case ProblemKind::GroupPinnedApart:
            return ids + std::string(t::groupPinnedApart);
        case ProblemKind::SameNameTooMany:
            return ids + std::string(t::sameNameTooMany);
        case ProblemKind::ApartCannotMove:
            return ids + std::string(t::apartCannotMove);
        case ProblemKind::GroupCannotGather:
            return ids + std::string(t::groupCannotGather);
        case ProblemKind::ApartNotSeparated:
            return ids + std::string(t::apartNotSeparated);
        case ProblemKind::GroupTooLarge:
            return ids + std::string(t::groupTooLarge) + std::to_string(problem.count) +
                   std::string(t::groupTooLargeMiddle) + std::to_string(problem.limit) +
                   std::string(t::groupTooLargeEnd);
        case ProblemKind::GroupNoRoom:
            return ids + std::string(t::groupNoRoom);
        case ProblemKind::ApartFromAll:
            return ids + std::string(t::apartFromAll);
        case ProblemKind::SameSoundTooMany:
            return ids + std::string(t::sameSoundTooMany);
        case ProblemKind::SameNameNotSeparated:
            return ids + std::string(t::sameNameNotSeparated);
        case ProblemKind::SameSoundNotSeparated:
            return ids + std::string(t::sameSoundNotSeparated);
    }
    return ids;
}

std::string describeBalance(const balance::Outcome& outcome) {
    namespace t = texts::balance;
    std::string s(t::spreadsHeading);
    s += "\r\n";
    s += t::seed;
    s += std::to_string(outcome.seed);
    s += "  ";
    s += t::fingerprint;
    s += outcome.fingerprint;
    for (const auto& column : outcome.columns) {
        s += "\r\n";
        s += column.title;
        if (!column.numeric) s += t::countSpread;
        s += t::colon;
        // Numeric columns show their spread with two decimals, such as "3.46 -> 1.20". For the
        // others the spread is a count held in a double, and the cast prints it as "5 -> 2".
        if (column.numeric)
            s += twoPlaces(column.before) + " -> " + twoPlaces(column.after);
        else
            s += std::to_string(static_cast<int64_t>(column.before)) + " -> " +
                 std::to_string(static_cast<int64_t>(column.after));
    }
    if (outcome.timeCut) {
        s += "\r\n";
        s += t::timeCut;
    }
    if (!outcome.contradictions.empty() || !outcome.unmet.empty()) {
        s += "\r\n";
        s += t::notMetHeading;
        // One limit covers both lists, contradictions first. With a limit of 3, two contradictions
        // and four unmet requests, the text shows both contradictions and one unmet request, and
        // then says that 3 more are left.
        size_t listed = 0, left = 0;
        for (const auto* list : {&outcome.contradictions, &outcome.unmet})
            for (const auto& p : *list) {
                if (listed == balance::kListedProblems) {
                    ++left;
                    continue;
                }
                s += "\r\n" + describeProblem(p);
                ++listed;
            }
        if (left > 0)
            s += "\r\n" + std::string(texts::balance::moreBefore) +
                 text::fromInteger(int64_t(left)) + std::string(texts::balance::moreAfter);
    }
    return s;
}

// Returns nothing when the command stopped or could not save. A cancelled run does return its
// outcome, with `cancelled` set, so the caller must test that flag before describing a result.
std::optional<balance::Outcome> balanceDivision(Session& session, const balance::Request& request,
                                                const balance::Progress& progress) {
    if (!requireDivision(session)) return std::nullopt;
    const auto table = openDataTable(session, session.paths.division());
    if (!table) return std::nullopt;  // the user has been told why
    const division::Pins pins(session.paths.pins);
    if (const std::string unreadable = division::pinsUnreadable(session.paths.pins, pins.failure());
        !unreadable.empty()) {
        // Without the pins no student is known to be pinned, and any might be moved.
        session.refuse(unreadable + "\r\n" + std::string(texts::division::pinsNotBalanced));
        return std::nullopt;
    }
    std::vector<balance::Student> students;
    students.reserve(static_cast<std::size_t>(table->recordCount()));
    // Students are collected in table order with no record skipped. The step, the column values
    // and the ids further down all rely on index i meaning the same student, so filtering here
    // would break them.
    for (table->goFirst(); !table->pastLast(); table->goNext()) {
        balance::Student s;
        s.id = table->readText(1);
        s.name = table->readText(2);
        s.sex = table->readText(3);
        for (int k = 0; k < balance::kScoreCount; ++k)
            s.scores[k] = table->readInt(kFirstScoreField + k);
        s.classNumber = table->readInt(kClassField);
        s.pinned = pins.find(s.id) != nullptr;
        students.push_back(std::move(s));
    }
    // Columns named by title only are read from the division's records, or else from the
    // roster's other columns kept at the import.
    balance::Request asked = request;
    const auto& names = tables::recordFieldNames();
    // Score bands are asked for beside the columns: alone, they come with the four scores.
    if (!asked.columns.empty() &&
        std::all_of(asked.columns.begin(), asked.columns.end(),
                    [](const balance::Column& c) { return c.bands > 0; })) {
        // These columns carry titles only and are filled by the loop below like any other. They
        // must be inserted before that loop starts, because inserting into the vector would
        // invalidate its iterators and the `column` reference.
        std::vector<balance::Column> scores;
        for (std::string_view score : {texts::fields::score1, texts::fields::score2,
                                       texts::fields::score3, texts::fields::total})
            scores.push_back({std::string(score), true, {}, {}, 0});
        asked.columns.insert(asked.columns.begin(), scores.begin(), scores.end());
    }
    // The roster file is read at the first title the division does not have, and at most once.
    // othersRead is kept apart from `others` so that a failed read is not repeated for each
    // further column.
    std::optional<balance::RosterColumns> others;
    bool othersRead = false;
    for (balance::Column& column : asked.columns) {
        // A column that already brings its values goes to the optimizer as it is, without passing
        // through bandInto().
        if (!column.numbers.empty() || !column.texts.empty()) continue;
        // The search stops before the last field name, the class, since that is what the optimizer
        // assigns. A title equal to it is treated like an unknown one and looked up in the roster
        // columns.
        const auto at = std::find(names.begin(), names.end() - 1, column.title);
        if (at == names.end() - 1) {
            if (!othersRead) {
                others = balance::readRosterColumns(balance::rosterColumnsPath(session.paths.dir));
                othersRead = true;
            }
            if (others) {
                if (auto found = balance::rosterColumn(*others, column.title, students)) {
                    if (!bandInto(session, column, std::move(*found))) return std::nullopt;
                    continue;
                }
            }
            session.refuse(std::string(texts::balance::noSuchColumn) + column.title +
                           std::string(texts::balance::noSuchColumnEnd));
            return std::nullopt;
        }
        // Field numbers start at 1: a match at index 3 is field 4, the first score, and is read as
        // numbers, while index 2 is field 3 and is read as text.
        const int field = static_cast<int>(at - names.begin()) + 1;
        balance::Column found;
        found.title = column.title;
        found.numeric = field >= kFirstScoreField;
        for (table->goFirst(); !table->pastLast(); table->goNext()) {
            if (found.numeric)
                found.numbers.push_back(table->readInt(field));
            else
                found.texts.push_back(table->readText(field));
        }
        if (!bandInto(session, column, std::move(found))) return std::nullopt;
    }
    balance::Outcome outcome = balance::optimize(students, session.classCount, asked, progress);
    // Leaves before anything is written, so a cancelled run changes neither the division nor the
    // history.
    if (outcome.cancelled) return outcome;
    adjust::Step step;
    // Only students whose class changed enter the step. The index serves as the record position,
    // and writeStep() compares the class stored there with the one given here before it writes.
    for (std::size_t i = 0; i < students.size(); ++i)
        if (outcome.classes[i] != students[i].classNumber)
            step.push_back({static_cast<int32_t>(i), students[i].classNumber, outcome.classes[i]});
    // The count must be taken now, because the step is moved away in the call below. When nobody
    // changes class the step is empty: applyAdjustment() then writes and records nothing but still
    // shows the status, with a count of 0.
    const std::string moved = text::fromInteger(static_cast<int32_t>(step.size()));
    if (!applyAdjustment(session, *table, std::move(step),
                         std::string(texts::adjust::balanceStepBeforeCount) + moved +
                             std::string(texts::adjust::balanceStepAfterCount),
                         std::string(texts::adjust::balancedBeforeCount) + moved +
                             std::string(texts::adjust::balancedAfterCount)))
        return std::nullopt;
    // The record is made only after the division has been saved, so it does not describe a result
    // that was refused.
    balance::Record record;
    record.seed = outcome.seed;
    record.fingerprint = outcome.fingerprint;
    record.timeCut = outcome.timeCut;
    record.columns = outcome.columns;
    std::vector<std::string> ids;
    for (const auto& s : students) ids.push_back(s.id);
    // The ids and outcome.classes run in the same order, so the check ties each id to its new
    // class.
    record.division = balance::divisionCheck(ids, outcome.classes);
    // A failure here gives a notice only. The division is already saved and in the history, so the
    // outcome is still returned.
    if (!balance::writeRecord(balance::recordPath(session.paths.dir), record))
        session.notice(texts::balance::recordNotSaved);
    return outcome;
}

}  // namespace qv::commands
