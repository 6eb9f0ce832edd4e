// How workbook cells read as text when they are imported or listed as column titles.
#pragma once

#include <cstdint>
#include <string>

#include "xls/workbook.h"

namespace qv {

// Text unchanged; a number in at most 13 significant digits (85, 85.5); a date as
// "Y年M月D日" with its time when there is one; 真 or 假; an empty or error cell as empty text.
std::string cellText(const xls::Cell& cell);

// The lower-case spreadsheet letters of a column number from 1 to 60 ("a" .. "z", "aa" ..
// "az", "ba" .. "bh"); empty text for any other number.
std::string columnLetters(int32_t column);

}  // namespace qv
