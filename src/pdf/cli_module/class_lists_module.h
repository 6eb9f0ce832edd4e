// What the command line finds in its PDF module (built from the same sources and compiler, so
// the standard types pass as they are).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "report/class_lists.h"

namespace qv::pdf {

inline constexpr const char* kClassListsModule = "quorvel-cli-pdf.so";
inline constexpr const char* kClassListsSymbol = "qv_class_lists_pdf";
// The bytes of the class lists' PDF, or nothing and a reason (GBK), as pdf::classListsPdf.
using ClassListsPdf = void (*)(const std::vector<report::ClassList>& lists,
                               std::vector<uint8_t>& bytes, std::string& why);

}  // namespace qv::pdf
