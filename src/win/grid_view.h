// The report-style grids of the main window: list views in virtual mode over a MemoryGrid,
// so the list asks only for the rows on screen and a fill of any size is one count change.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "grid/grid.h"

namespace qv::win {

struct GridColumn {
    std::string title;  // GBK
    int width;          // pixels at 96 dots per inch
};

class GridView : private GridObserver {
  public:
    // A list view child of `parent` with control id `id`; `scale` multiplies the widths.
    GridView(HWND parent, int id, const std::vector<GridColumn>& columns, double scale = 1.0);
    ~GridView() override;
    GridView(const GridView&) = delete;
    GridView& operator=(const GridView&) = delete;

    HWND window() const { return list_; }
    MemoryGrid& grid() { return grid_; }
    const MemoryGrid& grid() const { return grid_; }

    // The parent passes on the list's notifications; true when handled, with the result.
    bool notify(const NMHDR& header, LRESULT& result);

    // The selected row, -1 when none; with several selected, the first.
    int32_t selectedRow() const;
    void selectRow(int32_t row);
    // Every selected row, top to bottom (the lists take several, as the Qt grids do).
    std::vector<int32_t> selectedRows() const;
    void selectRows(const std::vector<int32_t>& rows);

    // Raised by a click on a column header with the zero-based column; the list never
    // sorts by itself.
    std::function<void(int32_t column)> onHeaderClicked;

  private:
    void gridReset() override;
    void rowInserted(int32_t row) override;
    void cellChanged(int32_t row, int32_t col) override;
    void rowsChanged(int32_t first, int32_t last) override;

    MemoryGrid grid_;
    HWND list_ = nullptr;
    std::wstring cell_;  // the text last handed to the list; it reads it before asking again
};

}  // namespace qv::win
