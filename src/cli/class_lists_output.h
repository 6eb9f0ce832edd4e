// The class lists as a PDF for the command line: the bytes, or nothing and a reason (GBK).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "report/class_lists.h"

namespace qv::cli {

std::vector<uint8_t> classListsPdf(const std::vector<report::ClassList>& lists, std::string& why);

}  // namespace qv::cli
