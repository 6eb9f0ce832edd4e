// Reorders a grid's rows by the text of one column, in place. Only cell texts move.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "grid/grid.h"
#include "text/texts.h"

namespace qv {

enum KeyType : int32_t { kKeyNumber3 = 3, kKeyNumber = 6, kKeyDateTime = 8, kKeyText = 10 };

struct SortOptions {
    std::optional<bool> ascending;      // absent: true
    std::optional<bool> caseSensitive;  // absent: false
    std::optional<int32_t> keyType;     // absent: text (10)
};

// Result texts.
inline constexpr std::string_view kSortNotReport = texts::sort::notReport;
inline constexpr std::string_view kSortBadColumn = texts::sort::badColumn;
inline constexpr std::string_view kSortBadKeyType = texts::sort::badKeyType;
inline constexpr std::string_view kSortDone = texts::sort::done;

// Ascending: smallest key first; descending: largest first. Rows whose keys count as equal
// (numbers within 1e-7) come out in the reverse of their order before the sort. The rows are
// placed as repeated selection passes place them (each pass takes the first remaining row and
// moves on to every later row whose key is not beyond the current one's); numbers equal only
// through a chain (a ~ b ~ c, a and c apart) and equal infinities (which keep their order)
// follow from those passes. Refusals return their text and leave the grid untouched.
std::string_view sortColumn(Grid& grid, int32_t column, const SortOptions& options = {});

// The order sortColumn gives rows with these keys of type kKeyNumber: for each place, first
// to last, the index of the row that goes there.
std::vector<int32_t> numberSortOrder(std::vector<double> keys, bool ascending);

}  // namespace qv
