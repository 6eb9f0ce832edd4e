// Not built yet: an empty entry point so the window can be wired.
#include "ui/commands.h"

namespace qv::commands {

void divide(Session&) {}

}  // namespace qv::commands
