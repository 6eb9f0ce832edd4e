#include "grid/column_sort.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "text/datetime.h"
#include "text/rules.h"

namespace qv {

namespace {

constexpr double kTolerance = 1e-7;
constexpr double kMinDate = -657434;  // 0100-01-01
constexpr double kMaxDate = 2958465;  // 9999-12-31

double dateKey(const std::string& s) {
    double v = text::parseDateTime(s).value_or(kMinDate);
    v = std::clamp(v, kMinDate, kMaxDate);
    // Negative serials count their time of day away from zero; fold them onto one scale.
    if (v < 0) v = 2 * std::trunc(v) - v;
    return v;
}

// Whether `e` replaces the current entry `cur` in one selection pass over numeric keys.
bool numberReplaces(double cur, double e, bool ascending) {
    return ascending ? cur - e >= -kTolerance : cur - e <= kTolerance;
}

// The selection procedure itself, for numeric keys where near-equal values make the
// tolerance intransitive: each pass takes the first entry and lets every later entry that
// the rule allows replace it.
std::vector<int32_t> selectionOrder(const std::vector<double>& keys, bool ascending) {
    std::vector<int32_t> list(keys.size());
    std::iota(list.begin(), list.end(), 0);
    std::vector<int32_t> order;
    order.reserve(keys.size());
    while (!list.empty()) {
        std::size_t cur = 0;
        for (std::size_t i = 1; i < list.size(); ++i)
            if (numberReplaces(keys[list[cur]], keys[list[i]], ascending)) cur = i;
        order.push_back(list[cur]);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(cur));
    }
    return order;
}

// With a total preorder the selection picks, each pass, the last entry among those with the
// smallest (largest) key: the order is by key, equal keys by old position reversed.
template <class Key, class Less>
std::vector<int32_t> preorderOrder(const std::vector<Key>& keys, bool ascending, Less less) {
    std::vector<int32_t> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
        if (ascending ? less(keys[a], keys[b]) : less(keys[b], keys[a])) return true;
        if (ascending ? less(keys[b], keys[a]) : less(keys[a], keys[b])) return false;
        return a > b;
    });
    return order;
}

// True when exact comparison gives what the tolerance rule gives: every key finite and no
// two distinct keys within the tolerance of each other.
bool toleranceIsExact(std::vector<double> keys) {
    std::sort(keys.begin(), keys.end());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (!std::isfinite(keys[i])) return false;
        if (i > 0 && keys[i] != keys[i - 1] && keys[i - 1] - keys[i] >= -kTolerance) return false;
    }
    return true;
}

}  // namespace

std::string_view sortColumn(Grid& grid, int32_t column, const SortOptions& options) {
    if (grid.viewType() != Grid::kReportView) return kSortNotReport;
    const int32_t rows = grid.rowCount();
    const int32_t cols = grid.columnCount();
    if (column < 0 || column > cols - 1) return kSortBadColumn;
    const bool ascending = options.ascending.value_or(true);
    const bool caseSensitive = options.caseSensitive.value_or(false);
    int32_t keyType = options.keyType.value_or(kKeyText);
    if (keyType != kKeyNumber3 && keyType != kKeyNumber && keyType != kKeyDateTime &&
        keyType != kKeyText)
        return kSortBadKeyType;
    if (keyType == kKeyNumber3) keyType = kKeyNumber;
    if (rows == 0) return kSortDone;

    std::vector<int32_t> order;
    if (keyType == kKeyText) {
        std::vector<std::string> keys(rows);
        for (int32_t r = 0; r < rows; ++r) {
            const std::string& cell = grid.cellText(r, column);
            keys[r] = caseSensitive ? cell : text::upperAscii(cell);
        }
        order = preorderOrder(keys, ascending, [](const std::string& a, const std::string& b) {
            return text::compareBytes(a, b) < 0;
        });
    } else {
        std::vector<double> keys(rows);
        for (int32_t r = 0; r < rows; ++r) {
            const std::string& cell = grid.cellText(r, column);
            keys[r] = keyType == kKeyNumber ? text::toNumber(cell) : dateKey(cell);
        }
        if (keyType == kKeyNumber && !toleranceIsExact(keys)) {
            order = selectionOrder(keys, ascending);
        } else {
            order = preorderOrder(keys, ascending, [](double a, double b) { return a < b; });
        }
    }

    std::vector<std::string> cells(static_cast<std::size_t>(rows) * cols);
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < cols; ++c) cells[static_cast<std::size_t>(r) * cols + c] = grid.cellText(r, c);
    GridUpdate batch(grid);
    for (int32_t i = 0; i < rows; ++i)
        for (int32_t c = 0; c < cols; ++c)
            grid.setCellText(i, c, std::move(cells[static_cast<std::size_t>(order[i]) * cols + c]));
    return kSortDone;
}

}  // namespace qv
