/*
 * Balancing goes in two steps: planning turns the choices into a request and collects notes, then
 * running passes that request to the command and puts the notes ahead of its result text.
 */
#include "ui/balance_window.h"

#include <algorithm>

#include "balance/rules_file.h"
#include "text/texts.h"
#include "ui/commands.h"

namespace qv {

std::optional<BalancePlan> planBalance(Dialogs& dialogs,
                                       const std::filesystem::path& constraintsFile,
                                       bool sameNameApart, int seconds) {
    BalancePlan plan;
    plan.request.sameNameApart = sameNameApart;
    // Out-of-range times move to the nearest limit without a message: 0 becomes 1, 900 becomes
    // 600.
    plan.request.seconds = std::clamp(seconds, kBalanceMinSeconds, kBalanceMaxSeconds);
    if (!constraintsFile.empty()) {
        std::string why;
        const auto rules = balance::readRulesFile(constraintsFile, why);
        // Returning no plan keeps a search from starting without the constraints the user chose.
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
    // A cancelled search still yields text, notes included; only a missing outcome returns
    // nothing.
    return plan.notes + (outcome->cancelled ? std::string(texts::balance::cancelled)
                                            : commands::describeBalance(*outcome));
}

}  // namespace qv
