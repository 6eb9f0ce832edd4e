#include "grid/grid.h"

#include <utility>

namespace qv {

namespace {
const std::string kEmpty;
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

void MemoryGrid::reserveRows(int32_t rows) {
    if (rows > 0) cells_.reserve(static_cast<std::size_t>(rows) * titles_.size());
}

std::string MemoryGrid::columnTitle(int32_t col) const {
    if (col < 0 || col >= columnCount()) return {};
    return titles_[col];
}

void MemoryGrid::endUpdate() {
    if (updateDepth_ == 0 || --updateDepth_ > 0) return;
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
