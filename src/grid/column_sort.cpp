#include "grid/column_sort.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <utility>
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

// Whether `e` replaces the current entry `cur` in one ascending selection pass over numeric
// keys. A descending pass is the ascending pass over the negated keys: negation is exact and
// cur - e rounds to exactly minus (-cur) - (-e), infinities and their NaN differences included.
// For every `cur` the keys that replace it are those up to some bound (rounding is monotone),
// and an infinite key never replaces the same infinity.
bool replaces(double cur, double e) {
    return cur - e >= -kTolerance;
}

// The selection procedure over numeric keys, for any keys (never NaN), in O(n log n).
// A pass is a path: from the first entry to the first later entry that replaces it, from there
// to the first later entry that replaces that one, and so on; the last entry is placed.
// Removing it leaves the path before it as it was, so the next pass retraces that prefix and
// continues from the entry before the placed one. The path is kept on a stack: each entry is
// pushed once and popped once when placed. A minimum tree over the remaining keys finds the
// next entry of the path, because a subtree holds an entry that replaces `cur` exactly when its
// smallest key does.
class SelectionPath {
  public:
    // Appends to `placed` the indices 0 .. keys.size() - 1 in the order the passes place them.
    void run(const std::vector<double>& keys, std::vector<int32_t>& placed) {
        const auto n = static_cast<int32_t>(keys.size());
        leaves_ = 1;
        while (leaves_ < n) leaves_ *= 2;
        // Placed entries become +inf, which never replaces a current entry: the search skips them.
        tree_.assign(2 * static_cast<std::size_t>(leaves_), kGone);
        std::copy(keys.begin(), keys.end(), tree_.begin() + leaves_);
        for (int32_t i = leaves_ - 1; i > 0; --i)
            tree_[i] = std::min(tree_[2 * i], tree_[2 * i + 1]);
        gone_.assign(keys.size(), 0);
        path_.clear();
        int32_t first = 0;
        for (int32_t left = n; left > 0;) {
            if (path_.empty()) {
                while (gone_[first]) ++first;
                path_.push_back(first);
            }
            const int32_t top = path_.back();
            const int32_t next = firstReplacing(top + 1, keys[top]);
            if (next >= 0) {
                path_.push_back(next);
                continue;
            }
            placed.push_back(top);
            remove(top);
            path_.pop_back();
            --left;
        }
    }

  private:
    static constexpr double kGone = std::numeric_limits<double>::infinity();

    // The first remaining index at or after `from` whose key replaces `cur`, or -1.
    int32_t firstReplacing(int32_t from, double cur) const {
        if (from >= leaves_) return -1;
        int32_t i = from + leaves_;
        for (;;) {
            if (replaces(cur, tree_[i])) {
                while (i < leaves_) {
                    i *= 2;
                    if (!replaces(cur, tree_[i])) ++i;
                }
                return i - leaves_;
            }
            while (i & 1) i >>= 1;  // a right child: its next range starts above its parent
            if (i == 0) return -1;
            ++i;
        }
    }

    void remove(int32_t index) {
        gone_[index] = 1;
        int32_t i = index + leaves_;
        tree_[i] = kGone;
        for (i >>= 1; i > 0; i >>= 1) tree_[i] = std::min(tree_[2 * i], tree_[2 * i + 1]);
    }

    int32_t leaves_ = 1;
    std::vector<double> tree_;
    std::vector<char> gone_;
    std::vector<int32_t> path_;
};

// Numeric keys in the order of the selection procedure. Sorted by key, the rows fall into
// chain groups: runs in which each key equals or replaces (lies within the tolerance of) the
// one before. Every key of a lower group replaces every key of a higher one and never the other
// way round, so each pass places an entry of the lowest group left, chosen as the passes over
// that group's entries alone would choose it: groups are placed one after another, each in its
// own selection order. Within a group of one finite key that order is the old positions
// reversed, which the sort already gives; any other group is replayed.
std::vector<int32_t> numberOrder(std::vector<double> keys, bool ascending) {
    if (!ascending)
        for (double& k : keys) k = -k;
    const auto n = static_cast<int32_t>(keys.size());
    // Keys sorted beside their positions, not through them: the order is total (equal keys
    // by position reversed), so it is the same, with the keys at hand.
    std::vector<std::pair<double, int32_t>> keyed(keys.size());
    for (int32_t i = 0; i < n; ++i) keyed[i] = {keys[i], i};
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        return a.first < b.first || (a.first == b.first && a.second > b.second);
    });
    std::vector<int32_t> order(keys.size());
    for (int32_t i = 0; i < n; ++i) order[i] = keyed[i].second;
    SelectionPath path;
    std::vector<int32_t> rows;
    std::vector<double> groupKeys;
    std::vector<int32_t> placed;
    for (int32_t begin = 0; begin < n;) {
        int32_t end = begin + 1;
        while (end < n && (keys[order[end]] == keys[order[end - 1]] ||
                           replaces(keys[order[end - 1]], keys[order[end]])))
            ++end;
        const double low = keys[order[begin]], high = keys[order[end - 1]];
        if (end - begin > 1 && (low != high || !std::isfinite(low))) {
            rows.assign(order.begin() + begin, order.begin() + end);
            std::sort(rows.begin(), rows.end());
            groupKeys.clear();
            for (int32_t r : rows) groupKeys.push_back(keys[r]);
            placed.clear();
            path.run(groupKeys, placed);
            for (std::size_t k = 0; k < placed.size(); ++k) order[begin + k] = rows[placed[k]];
        }
        begin = end;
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

}  // namespace

std::vector<int32_t> numberSortOrder(std::vector<double> keys, bool ascending) {
    return numberOrder(std::move(keys), ascending);
}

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
        if (keyType == kKeyNumber) {
            order = numberOrder(std::move(keys), ascending);
        } else {
            order = preorderOrder(keys, ascending, [](double a, double b) { return a < b; });
        }
    }

    std::vector<std::string> cells(static_cast<std::size_t>(rows) * cols);
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < cols; ++c)
            cells[static_cast<std::size_t>(r) * cols + c] = grid.cellText(r, c);
    GridUpdate batch(grid);
    for (int32_t i = 0; i < rows; ++i)
        for (int32_t c = 0; c < cols; ++c)
            grid.setCellText(i, c, std::move(cells[static_cast<std::size_t>(order[i]) * cols + c]));
    return kSortDone;
}

}  // namespace qv
