/*
 * Prepares and runs a balancing search without drawing anything itself. The offered columns come
 * back from the caller as checked choices, which are validated together with the seed and the
 * rules file into a plan. The plan carries both the request for the search and the notes on
 * skipped rows, so those notes survive until the result text is put together. Only the last stage
 * gets a session it can change.
 */
#include "session/balance_window.h"

#include <algorithm>
#include <charconv>

#include "balance/roster_columns.h"
#include "balance/rules_file.h"
#include "session/commands.h"
#include "text/rules.h"
#include "text/texts.h"

namespace qv {

std::string ColumnChoice::label() const {
    return bands <= 0 ? title : title + std::string(texts::balance::bandSuffix);
}

std::vector<ColumnChoice> balanceColumnChoices(const Session& session) {
    static constexpr std::string_view kScores[] = {texts::fields::score1, texts::fields::score2,
                                                   texts::fields::score3, texts::fields::total};
    std::vector<ColumnChoice> choices;
    for (std::string_view score : kScores) choices.push_back({std::string(score), true, 0});
    // Without a readable column list, the choices are just the scores, plain and then banded.
    const auto others = balance::readRosterColumns(balance::rosterColumnsPath(session.paths.dir));
    if (others)
        for (const auto& title : others->titles) choices.push_back({title, false, 0});
    for (std::string_view score : kScores)
        choices.push_back({std::string(score), false, balance::kDefaultBands});
    if (others)
        for (std::size_t k = 0; k < others->titles.size(); ++k)
            if (balance::numericColumn(*others, k))
                choices.push_back({others->titles[k], false, balance::kDefaultBands});
    return choices;
}

// Checks run in the order seed, columns, rules file, and the first failure returns, so the user
// sees one message at a time.
std::optional<BalancePlan> planBalance(Dialogs& dialogs,
                                       const std::filesystem::path& constraintsFile,
                                       bool sameNameApart, int seconds, std::string_view seedText,
                                       const std::optional<std::vector<ColumnChoice>>& columns,
                                       bool sameSoundApart, int bands) {
    BalancePlan plan;
    plan.request.sameNameApart = sameNameApart;
    plan.request.sameSoundApart = sameSoundApart;
    plan.request.seconds = std::clamp(seconds, kBalanceMinSeconds, kBalanceMaxSeconds);
    // The seed: digits only (full-width ones too), blanks around them allowed.
    std::string seed = text::foldFullWidth(seedText);
    // For a seed of blanks only, the search gives npos; min turns that into the full size, and the
    // seed ends up empty instead of being refused.
    seed.erase(0, std::min(seed.size(), seed.find_first_not_of(' ')));
    // When nothing is left, npos + 1 wraps to 0 and the erase is harmless. For "42 " the last
    // digit is at 1, so erasing starts at 2.
    seed.erase(seed.find_last_not_of(' ') + 1);
    if (!seed.empty()) {
        uint64_t value = 0;
        const auto [end, error] = std::from_chars(seed.data(), seed.data() + seed.size(), value);
        // Stopping before the end refuses "12a"; the error code refuses a number too large for 64
        // bits.
        if (error != std::errc() || end != seed.data() + seed.size() || seed[0] == '-' ||
            seed[0] == '+') {
            dialogs.message(texts::balance::badSeed, texts::common::infoCaption);
            return std::nullopt;
        }
        plan.request.seed = value;
    }
    // No list at all leaves the request's columns untouched, while an empty list means the user
    // unchecked everything.
    if (columns) {
        if (columns->empty()) {
            dialogs.message(texts::balance::noColumn, texts::common::infoCaption);
            return std::nullopt;
        }
        for (const auto& choice : *columns) {
            balance::Column column;
            column.title = choice.title;
            // The choice's own band count serves only as a flag; the number comes from the
            // window's single setting.
            if (choice.bands > 0)
                column.bands = std::clamp(bands, balance::kMinBands, balance::kMaxBands);
            plan.request.columns.push_back(std::move(column));
        }
    }
    if (!constraintsFile.empty()) {
        std::string why;
        const auto rules = balance::readRulesFile(constraintsFile, why);
        if (!rules) {
            dialogs.message(why, texts::common::infoCaption);
            return std::nullopt;
        }
        plan.request.rules = rules->rules;
        for (const std::string& line : balance::describeSkippedRows(*rules))
            plan.notes += line + "\r\n";
    }
    return plan;
}

std::optional<std::string> runBalance(Session& session, const BalancePlan& plan,
                                      const balance::Progress& progress) {
    const auto outcome = commands::balanceDivision(session, plan.request, progress);
    if (!outcome) return std::nullopt;
    // The notes come first even when the search was cancelled.
    return plan.notes + (outcome->cancelled ? std::string(texts::balance::cancelled)
                                            : commands::describeBalance(*outcome));
}

}  // namespace qv
