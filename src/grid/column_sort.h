// Reorders a grid's rows by the text of one column, in place. Only cell texts move.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "grid/grid.h"
#include "ui/ports.h"

namespace qv {

enum KeyType : int32_t { kKeyNumber3 = 3, kKeyNumber = 6, kKeyDateTime = 8, kKeyText = 10 };

struct SortOptions {
    std::optional<bool> ascending;      // absent: true
    std::optional<bool> caseSensitive;  // absent: false
    std::optional<int32_t> keyType;     // absent: text (10)
};

// Result texts (GBK).
inline constexpr std::string_view kSortNotReport =
    "\xB8\xC3\xB3\xAC\xBC\xB6\xC1\xD0\xB1\xED\xBF\xF2\xB2\xBB\xCA\xC7\xB1\xA8\xB1\xED\xC0\xE0\xD0\xCD";  // 该超级列表框不是报表类型
inline constexpr std::string_view kSortBadColumn = "\xB4\xED\xCE\xF3\xB5\xC4\xC1\xD0\xCB\xF7\xD2\xFD";  // 错误的列索引
inline constexpr std::string_view kSortBadKeyType = "\xC5\xC5\xD0\xF2\xC0\xE0\xD0\xCD\xB2\xBB\xB6\xD4";  // 排序类型不对
inline constexpr std::string_view kSortDone = "\xC5\xC5\xD0\xF2\xCD\xEA\xB3\xC9";  // 排序完成

// Ascending: smallest key first; descending: largest first. Rows whose keys count as equal
// (numbers within 1e-7) come out in the reverse of their order before the sort. The rows are
// placed as repeated selection passes place them (each pass takes the first remaining row and
// moves on to every later row whose key is not beyond the current one's); numbers equal only
// through a chain (a ~ b ~ c, a and c apart) and equal infinities (which keep their order)
// follow from those passes. Refusals return their text and leave the grid untouched.
std::string_view sortColumn(Grid& grid, int32_t column, const SortOptions& options = {});

}  // namespace qv
