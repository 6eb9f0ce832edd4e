// Collecting a sheet's cells as a reader meets them, into the ordered form Sheet keeps.
#pragma once

#include <algorithm>
#include <cstdint>
#include <new>
#include <numeric>
#include <stdexcept>
#include <vector>

#include "platform/files.h"
#include "xls/biff_reader.h"
#include "xls/workbook.h"

namespace qv::xls {

// The most cells a reader reserves room for before it has seen them.
inline constexpr size_t kReserveCells = size_t(1) << 22;

namespace detail {

// Thrown where a reader passes one of the limits; the reader's entry turns it into TooLarge.
struct LimitPassed {
    Limit limit;
};

// What all sheets of one workbook may still take.
struct Budget {
    size_t cells = kMaxCells;
    uint64_t textBytes = kMaxTextBytes;
    // Cells copy their texts: a few bytes repeating a long shared string must not demand
    // gigabytes.
    void text(size_t n) {
        if (n > textBytes) throw LimitPassed{Limit::TextBytes};
        textBytes -= n;
    }
};

// Runs a reader, `read(result)`, turning a limit passed or memory running out into a refused
// workbook: whatever it had read is let go, and nothing else has changed.
template <class Read>
ReadResult guardedRead(Read&& read) {
    ReadResult result;
    Limit limit = Limit::None;
    try {
        read(result);
        return result;
    } catch (const LimitPassed& e) {
        limit = e.limit;
    } catch (const std::bad_alloc&) {
        limit = Limit::Memory;
    } catch (const std::length_error&) {
        limit = Limit::Memory;
    }
    result.workbook.reset();
    result.error = ReadError::TooLarge;
    result.limit = limit;
    return result;
}

// Collects a sheet's cells in record order, then orders them by position.
class SheetBuilder {
  public:
    explicit SheetBuilder(Budget& budget) : budget_(budget) {}

    void touch(int32_t row, int32_t col) {
        if (row >= kMaxRows) throw LimitPassed{Limit::Rows};
        if (col >= kMaxColumns) throw LimitPassed{Limit::Columns};
        if (empty_) {
            r0_ = r1_ = row;
            c0_ = c1_ = col;
            empty_ = false;
            return;
        }
        r0_ = std::min(r0_, row);
        r1_ = std::max(r1_, row);
        c0_ = std::min(c0_, col);
        c1_ = std::max(c1_, col);
    }
    Cell& add(int32_t row, int32_t col) {
        touch(row, col);
        if (budget_.cells == 0) throw LimitPassed{Limit::Cells};
        --budget_.cells;
        const uint32_t key = uint32_t(row) << 8 | uint32_t(col);
        if (!keys_.empty() && key <= keys_.back()) ordered_ = false;
        keys_.push_back(key);
        return cells_.emplace_back();
    }
    Cell& at(size_t index) { return cells_[index]; }
    size_t size() const { return cells_.size(); }
    // Room for n cells at once, held to what the budget has left.
    void reserve(size_t n) {
        n = std::min({n, kReserveCells, budget_.cells});
        keys_.reserve(n);
        cells_.reserve(n);
        platform::adviseLargePages(keys_.data(), keys_.capacity() * sizeof(uint32_t));
        platform::adviseLargePages(cells_.data(), cells_.capacity() * sizeof(Cell));
    }

    void finish(Sheet& sheet) {
        if (!empty_) {
            sheet.firstRow_ = r0_;
            sheet.lastRow_ = r1_;
            sheet.firstCol_ = c0_;
            sheet.lastCol_ = c1_;
        }
        if (!ordered_) {
            // Out-of-order or repeated positions: sort, the last record of a position wins.
            std::vector<uint32_t> idx(keys_.size());
            std::iota(idx.begin(), idx.end(), 0u);
            std::stable_sort(idx.begin(), idx.end(),
                             [&](uint32_t a, uint32_t b) { return keys_[a] < keys_[b]; });
            std::vector<uint32_t> keys;
            std::vector<Cell> cells;
            keys.reserve(idx.size());
            cells.reserve(idx.size());
            for (size_t i = 0; i < idx.size(); ++i) {
                if (i + 1 < idx.size() && keys_[idx[i + 1]] == keys_[idx[i]]) continue;
                keys.push_back(keys_[idx[i]]);
                cells.push_back(std::move(cells_[idx[i]]));
            }
            keys_ = std::move(keys);
            cells_ = std::move(cells);
        }
        if (keys_.empty()) return;
        for (size_t i = keys_.size(); i-- > 0;) {
            const Cell& c = cells_[i];
            if (c.kind != CellKind::Empty && !(c.kind == CellKind::Text && c.text.empty())) {
                sheet.lastFilledRow_ = int32_t(keys_[i] >> 8);
                break;
            }
        }
        const int32_t base = int32_t(keys_.front() >> 8);
        const int32_t last = int32_t(keys_.back() >> 8);
        sheet.rowBase_ = base;
        sheet.rowStart_.assign(size_t(last - base) + 2, 0);
        sheet.cols_.resize(keys_.size());
        for (size_t i = 0; i < keys_.size(); ++i) {
            sheet.cols_[i] = uint8_t(keys_[i] & 0xFF);
            ++sheet.rowStart_[size_t(int32_t(keys_[i] >> 8) - base) + 1];
        }
        for (size_t r = 1; r < sheet.rowStart_.size(); ++r)
            sheet.rowStart_[r] += sheet.rowStart_[r - 1];
        sheet.cells_ = std::move(cells_);
        // Room reserved but never filled is never touched, so it takes no memory; giving it
        // back would copy every cell.
    }

  private:
    Budget& budget_;
    bool empty_ = true;
    bool ordered_ = true;
    int32_t r0_ = 0, r1_ = 0, c0_ = 0, c1_ = 0;
    std::vector<uint32_t> keys_;
    std::vector<Cell> cells_;
};

}  // namespace detail

}  // namespace qv::xls
