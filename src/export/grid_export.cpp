// Not built yet: an empty entry point so the window can be wired.
#include "ui/commands.h"

namespace qv::commands {

void exportGrid(Session&, const Grid&, std::string_view) {}
void exportClassGrid(Session&) {}
void exportDivisionGrid(Session&) {}

}  // namespace qv::commands
