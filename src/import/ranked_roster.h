// Puts the imported students into the order the division deals classes in: every boy, then
// every girl, each group by 指标分数三 from highest to lowest.
#pragma once

#include "ui/session.h"

namespace qv {

// Rewrites the ranked table from the roster table and reloads the working grid from it.
void buildRankedRoster(Session& session);

}  // namespace qv
