// Entry points whose commands are not built yet; each moves to its own folder when it is.
#include "ui/commands.h"

namespace qv::commands {

void importRoster(Session&, const std::function<void()>&) {}
void divide(Session&) {}
void promptedView(Session&) {}
void view(Session&) {}
void exportGrid(Session&, const Grid&, std::string_view) {}
void exportClassGrid(Session&) {}
void exportDivisionGrid(Session&) {}
void headerClicked(Session&, Grid&, int32_t) {}

}  // namespace qv::commands
