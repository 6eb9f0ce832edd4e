// What the balancing window does, whichever window system shows it: the request made from
// the window's choices (the constraints file read, its skipped rows noted), the search run as
// one undoable step, and the text the window shows afterwards.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "balance/optimizer.h"
#include "ui/session.h"

namespace qv {

inline constexpr int kBalanceMinSeconds = 1, kBalanceMaxSeconds = 600, kBalanceDefaultSeconds = 10;

struct BalancePlan {
    balance::Request request;
    std::string notes;  // GBK: a line for each row of the constraints file that was skipped
};

// The request from the window's choices: `constraintsFile` empty for none, the time limit
// held within 1..600 s. Nothing, after a message saying why, when the file cannot be read.
std::optional<BalancePlan> planBalance(Dialogs& dialogs,
                                       const std::filesystem::path& constraintsFile,
                                       bool sameNameApart, int seconds);

// Runs the balancing; the text for the window's result box (GBK, lines ended by CR LF), or
// nothing when the command did not run (it said why).
std::optional<std::string> runBalance(Session& session, const BalancePlan& plan,
                                      const balance::Progress& progress);

}  // namespace qv
