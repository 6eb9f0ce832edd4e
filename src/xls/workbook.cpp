/*
 * Looks up cells and sheets in a filled workbook and names error codes. A cell is found through
 * the row index first, then by column inside that row's slice. A miss gives a shared empty cell,
 * so a cell lookup needs no null test, while a sheet lookup does.
 */
#include "xls/workbook.h"

#include <algorithm>

#include "text/rules.h"

namespace qv::xls {

std::string_view errorName(uint8_t code) {
    switch (code) {
        case 0x00:
            return "#NULL!";
        case 0x07:
            return "#DIV/0!";
        case 0x0F:
            return "#VALUE!";
        case 0x17:
            return "#REF!";
        case 0x1D:
            return "#NAME?";
        case 0x24:
            return "#NUM!";
        case 0x2A:
            return "#N/A";
        default:
            return "#ERR!";
    }
}

const Cell& Sheet::cell(int32_t row, int32_t col) const {
    static const Cell kEmpty;
    // The column bound also protects the cast to uint8_t below: 256 would wrap to 0 and find the
    // first column.
    if (row < rowBase_ || col < 0 || col >= kSheetColumns) return kEmpty;
    const size_t r = size_t(row - rowBase_);
    if (r + 1 >= rowStart_.size()) return kEmpty;
    const uint32_t begin = rowStart_[r], end = rowStart_[r + 1];
    if (begin == end) return kEmpty;
    // In a row without gaps (nearly every row of a roster) a column is at its place.
    if (col >= cols_[begin]) {
        // With columns 0, 1 and 3 stored, column 1 is hit at begin + 1, while column 3 lands on
        // end and goes to the binary search.
        const size_t at = begin + size_t(col - cols_[begin]);
        if (at < end && cols_[at] == col) return cells_[at];
    }
    const auto first = cols_.begin() + begin;
    const auto last = cols_.begin() + end;
    const auto it = std::lower_bound(first, last, uint8_t(col));
    if (it == last || *it != col) return kEmpty;
    return cells_[size_t(it - cols_.begin())];
}

const Sheet* Workbook::sheetByName(std::string_view gbkName) const {
    const std::string wanted = text::upperAscii(gbkName);
    for (const auto& s : sheets)
        if (text::upperAscii(s.name) == wanted) return &s;
    if (fromText && sheets.size() == 1 && wanted == "SHEET1") return &sheets[0];
    return nullptr;
}

}  // namespace qv::xls
