#include "grid/grid.h"

#include <utility>

namespace qv {

namespace {
const std::string kEmpty;
}

MemoryGrid::MemoryGrid(std::vector<std::string> titles, int32_t viewType)
    : titles_(std::move(titles)), viewType_(viewType) {}

void MemoryGrid::deleteAllRows() {
    rows_.clear();
    if (updateDepth_ > 0) {
        rowsAddedOrRemoved_ = true;
    } else if (observer_) {
        observer_->gridReset();
    }
}

void MemoryGrid::insertRow(int32_t pos) {
    if (pos < 0 || pos > rowCount()) pos = rowCount();
    rows_.insert(rows_.begin() + pos, std::vector<std::string>(titles_.size()));
    if (updateDepth_ > 0) {
        rowsAddedOrRemoved_ = true;
    } else if (observer_) {
        observer_->rowInserted(pos);
    }
}

void MemoryGrid::setCellText(int32_t row, int32_t col, std::string text) {
    if (row < 0 || row >= rowCount() || col < 0 || col >= columnCount()) return;
    rows_[row][col] = std::move(text);
    if (updateDepth_ > 0) {
        if (firstChangedRow_ < 0 || row < firstChangedRow_) firstChangedRow_ = row;
        if (row > lastChangedRow_) lastChangedRow_ = row;
    } else if (observer_) {
        observer_->cellChanged(row, col);
    }
}

const std::string& MemoryGrid::cellText(int32_t row, int32_t col) const {
    if (row < 0 || row >= rowCount() || col < 0 || col >= columnCount()) return kEmpty;
    return rows_[row][col];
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
