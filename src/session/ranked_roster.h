// Puts the imported students into the order the division deals classes in: every boy, then
// every girl, each group by 指标分数三 from highest to lowest.
#pragma once

#include <optional>

#include "session/session.h"

namespace qv {

// Rewrites the ranked table from the roster table and reloads the working grid from it. A
// ranked table the import run already worked out (Session::rankedRoster) is only shown.
void buildRankedRoster(Session& session);

// The ranked table worked out from `roster` and saved, touching no control and saying
// nothing, so it may run on a thread of its own while the import's progress animation
// plays. Empty when the ranked table's file does not open as it is: buildRankedRoster then
// opens it the usual way, repairing and reporting.
std::optional<Session::RankedTable> rankRoster(const DataPaths& paths, tables::Table& roster);

}  // namespace qv
