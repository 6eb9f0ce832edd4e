// The balancing command: improves the last division by exchanging students, under the
// requests of a constraints file, as one step of the adjustment history.
#include <string>

#include "balance/optimizer.h"
#include "balance/rules_file.h"
#include "division/pins.h"
#include "tables/table.h"
#include "text/rules.h"
#include "text/texts.h"
#include "ui/commands.h"
#include "ui/table_access.h"

namespace qv::commands {

namespace {

constexpr int kFirstScoreField = 4;  // 指标分数一, 指标分数二, 指标分数三, 总分
// Sits directly behind the scores, which are read as consecutive fields from 4 on, so a further
// score would run into it.
constexpr int kClassField = 8;

// Lists at most ten ids so that a message stays short: twelve ids give the first ten and the
// closing andMore text. An empty list gives an empty string.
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

}  // namespace

std::string describeProblem(const balance::Problem& problem) {
    using balance::ProblemKind;
    // The ids come after the wording for an unknown id and before it for the other kinds below, so
    // the texts are written as sentence ends, not as whole sentences.
    const std::string ids = joinedIds(problem.ids);
    switch (problem.kind) {
        case ProblemKind::UnknownId:
            return std::string(texts::balance::unknownId) + ids;
        case ProblemKind::TogetherAndApart:
            return ids + std::string(texts::balance::togetherAndApart);
        case ProblemKind::GroupPinnedApart:
            return ids + std::string(texts::balance::groupPinnedApart);
        case ProblemKind::SameNameTooMany:
            return ids + std::string(texts::balance::sameNameTooMany);
        case ProblemKind::ApartCannotMove:
            return ids + std::string(texts::balance::apartCannotMove);
        case ProblemKind::GroupCannotGather:
            return ids + std::string(texts::balance::groupCannotGather);
        case ProblemKind::ApartNotSeparated:
            return ids + std::string(texts::balance::apartNotSeparated);
    }
    return ids;
}

// Builds the report shown after a balancing: one line per score with its spread before and after,
// then the requests that were not met, if there are any. Lines are parted by \r\n with none at the
// end.
std::string describeBalance(const balance::Outcome& outcome) {
    // Indexed by the same k as spreadBefore and spreadAfter, so the order here must follow the
    // order in which balanceDivision reads the scores.
    static constexpr std::string_view kScores[] = {texts::fields::score1, texts::fields::score2,
                                                   texts::fields::score3, texts::fields::total};
    std::string s(texts::balance::spreadsHeading);
    for (int k = 0; k < balance::kScoreCount; ++k) {
        s += "\r\n";
        s += kScores[k];
        s += texts::balance::colon;
        s += twoPlaces(outcome.spreadBefore[k]) + " -> " + twoPlaces(outcome.spreadAfter[k]);
    }
    if (!outcome.contradictions.empty() || !outcome.unmet.empty()) {
        s += "\r\n";
        s += texts::balance::notMetHeading;
        // Both counters run across the two lists together. Contradictions therefore take the
        // places first, and with three problems more than kListedProblems the last three are only
        // counted, in the closing line.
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

// Reads the whole division into memory, searches there, and touches the table only through
// applyAdjustment at the end. Nothing is returned when a precondition fails or the adjustment is
// not applied; a cancelled search does return its outcome, so callers must look at the cancelled
// flag before reporting a result.
std::optional<balance::Outcome> balanceDivision(Session& session, const balance::Request& request,
                                                const balance::Progress& progress) {
    if (!requireDivision(session)) return std::nullopt;
    const auto table = openDataTable(session, session.paths.division());
    if (!table) return std::nullopt;  // the user has been told why
    const division::Pins pins(session.paths.pins);
    if (const std::string unreadable = division::pinsUnreadable(session.paths.pins, pins.failure());
        !unreadable.empty()) {
        // Without the pins no student is known to be pinned, and any might be moved.
        session.ui.dialogs.message(unreadable + "\r\n" +
                                   std::string(texts::division::pinsNotBalanced));
        return std::nullopt;
    }
    // The position in this vector is the row's position in the table, counted from 0. The step
    // built below relies on it, so no row may be skipped or reordered while reading.
    std::vector<balance::Student> students;
    students.reserve(static_cast<std::size_t>(table->recordCount()));
    for (table->goFirst(); !table->pastLast(); table->goNext()) {
        balance::Student s;
        s.id = table->readText(1);
        s.name = table->readText(2);
        s.sex = table->readText(3);
        for (int k = 0; k < balance::kScoreCount; ++k)
            s.scores[k] = table->readInt(kFirstScoreField + k);
        s.classNumber = table->readInt(kClassField);
        // A pinned student counts in the figures of the class but is never exchanged by the
        // search.
        s.pinned = pins.find(s.id) != nullptr;
        students.push_back(std::move(s));
    }
    // A keep-together group no class can hold would only drive the search astray.
    if (const auto groups = balance::groupsLargerThanAClass(request.rules, students, session.classCount);
        !groups.empty()) {
        std::string text;
        for (const std::string& line : groups) text += line + "\r\n";
        session.ui.dialogs.message(text + std::string(texts::balance::groupsNotBalanced));
        return std::nullopt;
    }
    balance::Outcome outcome = balance::optimize(students, session.classCount, request, progress);
    // Leaves before a step is built, so a cancelled search changes neither the table nor the
    // history.
    if (outcome.cancelled) return outcome;
    // Holds only the students whose class changed, as row, old class and new class: the student at
    // index 5 going from class 2 to class 3 becomes {5, 2, 3}. The old class comes from the values
    // read above, so the table must not change between the reading and this point.
    adjust::Step step;
    for (std::size_t i = 0; i < students.size(); ++i)
        if (outcome.classes[i] != students[i].classNumber)
            step.push_back({static_cast<int32_t>(i), students[i].classNumber, outcome.classes[i]});
    if (!applyAdjustment(session, *table, std::move(step))) return std::nullopt;
    return outcome;
}

}  // namespace qv::commands
