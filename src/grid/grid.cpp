/*
 * Keeps the cells in one row-major block and tells the observer of changes. Outside a bulk update
 * a change is announced at once; inside one it is only recorded, and the outermost endUpdate turns
 * the record into a single notice. The base appendRows goes through insertRow and setCellText row
 * by row, while MemoryGrid appends the whole block in one step.
 */
#include "grid/grid.h"

#include <iterator>
#include <utility>

namespace qv {

namespace {
// cellText returns a reference, so a read outside the grid needs an object that outlives the call.
const std::string kEmpty;
}

void Grid::appendRows(std::vector<std::string> cells) {
    const int32_t columns = columnCount();
    if (columns <= 0) return;
    for (std::size_t at = 0; at < cells.size(); at += static_cast<std::size_t>(columns)) {
        const int32_t row = rowCount();
        insertRow(row);
        for (int32_t c = 0; c < columns && at + c < cells.size(); ++c)
            setCellText(row, c, std::move(cells[at + c]));
    }
}

MemoryGrid::MemoryGrid(std::vector<std::string> titles, int32_t viewType)
    : titles_(std::move(titles)), viewType_(viewType) {}

void MemoryGrid::deleteAllRows() {
    cells_.clear();
    rows_ = 0;
    if (updateDepth_ > 0) {
        rowsAddedOrRemoved_ = true;
    } else if (observer_) {
        observer_->gridReset();
    }
}

void MemoryGrid::insertRow(int32_t pos) {
    if (pos < 0 || pos > rowCount()) pos = rowCount();
    const std::size_t columns = titles_.size();
    cells_.insert(cells_.begin() + static_cast<std::ptrdiff_t>(pos * columns), columns,
                  std::string());
    // Counted apart from cells_, which stays empty when there are no columns and so cannot give
    // the row count.
    ++rows_;
    if (updateDepth_ > 0) {
        rowsAddedOrRemoved_ = true;
    } else if (observer_) {
        observer_->rowInserted(pos);
    }
}

void MemoryGrid::setCellText(int32_t row, int32_t col, std::string text) {
    if (row < 0 || row >= rowCount() || col < 0 || col >= columnCount()) return;
    cells_[static_cast<std::size_t>(row) * titles_.size() + col] = std::move(text);
    if (updateDepth_ > 0) {
        // -1 stands for no row yet. Writes to rows 7, 2 and 5 leave the range 2 to 7, untouched
        // rows between included.
        if (firstChangedRow_ < 0 || row < firstChangedRow_) firstChangedRow_ = row;
        if (row > lastChangedRow_) lastChangedRow_ = row;
    } else if (observer_) {
        observer_->cellChanged(row, col);
    }
}

const std::string& MemoryGrid::cellText(int32_t row, int32_t col) const {
    if (row < 0 || row >= rowCount() || col < 0 || col >= columnCount()) return kEmpty;
    return cells_[static_cast<std::size_t>(row) * titles_.size() + col];
}

void MemoryGrid::appendRows(std::vector<std::string> cells) {
    const std::size_t columns = titles_.size();
    if (columns == 0 || cells.empty()) return;
    // Rounds up to whole rows: 7 cells under 3 columns become (7 + 2) / 3 * 3 = 9, the last two
    // empty.
    cells.resize((cells.size() + columns - 1) / columns * columns);
    const auto added = static_cast<int32_t>(cells.size() / columns);
    if (cells_.empty())
        cells_ = std::move(cells);
    else
        cells_.insert(cells_.end(), std::make_move_iterator(cells.begin()),
                      std::make_move_iterator(cells.end()));
    rows_ += added;
    if (updateDepth_ > 0) {
        rowsAddedOrRemoved_ = true;
    } else if (observer_) {
        observer_->gridReset();
    }
}

void MemoryGrid::reserveRows(int32_t rows) {
    if (rows > 0) cells_.reserve(static_cast<std::size_t>(rows) * titles_.size());
}

std::string MemoryGrid::columnTitle(int32_t col) const {
    if (col < 0 || col >= columnCount()) return {};
    return titles_[col];
}

void MemoryGrid::endUpdate() {
    // An unmatched call does nothing, and the end of a nested update only lowers the depth.
    if (updateDepth_ == 0 || --updateDepth_ > 0) return;
    // Copied and cleared before the observer runs, so an update it starts from within the notice
    // begins with a clean record.
    const bool reset = rowsAddedOrRemoved_;
    const int32_t first = firstChangedRow_, last = lastChangedRow_;
    rowsAddedOrRemoved_ = false;
    firstChangedRow_ = lastChangedRow_ = -1;
    if (!observer_) return;
    if (reset) {
        observer_->gridReset();
    } else if (first >= 0) {
        observer_->rowsChanged(first, last);
    }
}

}  // namespace qv
