// The report-style grid the commands fill and read: rows of text cells under fixed titled
// columns, addressed by zero-based row and column. Cells hold GBK text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

class Grid {
  public:
    static constexpr int32_t kReportView = 3;

    virtual ~Grid() = default;
    virtual void deleteAllRows() = 0;
    // A new row of empty cells at `pos` (0 .. rowCount()).
    virtual void insertRow(int32_t pos) = 0;
    virtual void setCellText(int32_t row, int32_t col, std::string text) = 0;
    // The whole text; a cell never set, or outside the grid, reads as empty text.
    virtual const std::string& cellText(int32_t row, int32_t col) const = 0;
    virtual int32_t rowCount() const = 0;
    virtual int32_t columnCount() const = 0;
    virtual std::string columnTitle(int32_t col) const = 0;
    virtual int32_t viewType() const = 0;
    // Room for `rows` rows in all, so that inserting up to that many moves no cells.
    virtual void reserveRows(int32_t rows) { (void)rows; }
    // Rows of columnCount() cells each, row after row, appended below the last row, as
    // inserting each row and setting its cells would; a last row left short is filled up
    // with empty cells.
    virtual void appendRows(std::vector<std::string> cells);

    // Bulk changes: between begin and end, observers hear one notice instead of every change:
    // the rows whose cells changed when no row was added or removed, else a reset.
    virtual void beginUpdate() {}
    virtual void endUpdate() {}
};

// Scope of a bulk change.
class GridUpdate {
  public:
    explicit GridUpdate(Grid& grid) : grid_(grid) { grid_.beginUpdate(); }
    ~GridUpdate() { grid_.endUpdate(); }
    GridUpdate(const GridUpdate&) = delete;
    GridUpdate& operator=(const GridUpdate&) = delete;

  private:
    Grid& grid_;
};

// What a view over a MemoryGrid needs to hear.
class GridObserver {
  public:
    virtual ~GridObserver() = default;
    virtual void gridReset() = 0;  // anything may have changed
    virtual void rowInserted(int32_t row) = 0;
    virtual void cellChanged(int32_t row, int32_t col) = 0;
    // Cells of rows first .. last may have changed; no row was added or removed, so what a
    // view keeps per row position (selection, current row) stays.
    virtual void rowsChanged(int32_t first, int32_t last) = 0;
};

// The grid's storage, used by the core, the command line and the window's view alike.
class MemoryGrid : public Grid {
  public:
    explicit MemoryGrid(std::vector<std::string> titles, int32_t viewType = kReportView);

    void deleteAllRows() override;
    void insertRow(int32_t pos) override;
    void setCellText(int32_t row, int32_t col, std::string text) override;
    const std::string& cellText(int32_t row, int32_t col) const override;
    int32_t rowCount() const override { return rows_; }
    int32_t columnCount() const override { return static_cast<int32_t>(titles_.size()); }
    std::string columnTitle(int32_t col) const override;
    int32_t viewType() const override { return viewType_; }
    void reserveRows(int32_t rows) override;
    // Outside a bulk change, observers hear of the new rows as a reset.
    void appendRows(std::vector<std::string> cells) override;
    void beginUpdate() override { ++updateDepth_; }
    void endUpdate() override;

    void setObserver(GridObserver* observer) { observer_ = observer; }

  private:
    std::vector<std::string> titles_;
    // The cells row after row, columnCount() to a row: one block, not one per row.
    std::vector<std::string> cells_;
    int32_t rows_ = 0;
    int32_t viewType_;
    int updateDepth_ = 0;
    bool rowsAddedOrRemoved_ = false;                     // in the running update
    int32_t firstChangedRow_ = -1, lastChangedRow_ = -1;  // in the running update
    GridObserver* observer_ = nullptr;
};

}  // namespace qv
