// What the balancing window does, whichever window system shows it: the request made from
// the window's choices (the constraints file read, its skipped rows noted), the search run as
// one undoable step, and the text the window shows afterwards.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "balance/optimizer.h"
#include "session/session.h"

namespace qv {

inline constexpr int kBalanceMinSeconds = 1, kBalanceMaxSeconds = 600, kBalanceDefaultSeconds = 10;

struct BalancePlan {
    balance::Request request;
    std::string notes;  // GBK: a line for each row of the constraints file that was skipped
};

// A column the windows offer to balance.
struct ColumnChoice {
    std::string title;    // GBK
    bool chosen = false;  // checked when the window opens: the four scores
    int32_t bands = 0;    // the column's score bands instead of its means (their number is
                          // the window's own choice, see planBalance)
    // What the window lists: the title, or for bands "指标分数三分数段".
    std::string label() const;
};

// The four scores, the roster's other columns kept at the import, then the score bands of
// the four scores and of every other column that holds numbers (unchecked).
std::vector<ColumnChoice> balanceColumnChoices(const Session& session);

// The request from the window's choices: `constraintsFile` empty for none, the time limit
// held within 1..600 s, the seed as typed (empty for the usual one), the columns checked
// (nothing: the four scores), names that sound alike apart or not, and the number of bands
// for every banded column checked (held within 2..100). Nothing, after a message saying why,
// when the file cannot be read, the seed is no whole number, or no column is checked.
std::optional<BalancePlan> planBalance(
    Dialogs& dialogs, const std::filesystem::path& constraintsFile, bool sameNameApart, int seconds,
    std::string_view seedText = {}, const std::optional<std::vector<ColumnChoice>>& columns = {},
    bool sameSoundApart = false, int bands = balance::kDefaultBands);

// Runs the balancing; the text for the window's result box (GBK, lines ended by CR LF), or
// nothing when the command did not run (it said why).
std::optional<std::string> runBalance(Session& session, const BalancePlan& plan,
                                      const balance::Progress& progress);

}  // namespace qv
