// The blank roster workbook written beside the tables, so users see which columns to fill in.
#pragma once

#include <cstdint>
#include <vector>

namespace qv::xls {

// The same bytes on every call and every platform: an Excel 97-2003 workbook.
const std::vector<uint8_t>& rosterTemplateImage();

}  // namespace qv::xls
