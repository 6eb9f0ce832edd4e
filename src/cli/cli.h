// quorvel-cli: one session of the program's commands without a window.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace qv::cli {

// Runs the commands in `args` (the program name left out) in order; texts are UTF-8.
// 0 when every command succeeded; 1 after the first command that failed; 2 for bad usage.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace qv::cli
