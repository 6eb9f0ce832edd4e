// The command line's usage text (--help).
#pragma once

namespace qv::cli {

extern const char* const kHelp;

}  // namespace qv::cli
