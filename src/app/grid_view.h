// The report-style grid of the main window: a table model over a MemoryGrid, so the view
// draws only the rows on screen and a batched fill is one model reset.
#pragma once

#include <QAbstractTableModel>
#include <QTableView>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "grid/grid.h"

namespace qv::app {

class GridModel : public QAbstractTableModel, private GridObserver {
  public:
    // Observes `grid` until destroyed; the grid must outlive the model.
    explicit GridModel(MemoryGrid& grid, QObject* parent = nullptr);
    ~GridModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  private:
    // The grid has already changed when it tells us; nothing between the begin and end
    // calls below reads the model, so announcing afterwards is safe.
    void gridReset() override;
    void rowInserted(int32_t row) override;
    void cellChanged(int32_t row, int32_t col) override;
    void rowsChanged(int32_t first, int32_t last) override;

    MemoryGrid& grid_;
};

struct GridColumn {
    std::string title;  // GBK
    int width;          // pixels
};

class GridView : public QTableView {
    Q_OBJECT
  public:
    explicit GridView(const std::vector<GridColumn>& columns, QWidget* parent = nullptr);
    ~GridView() override;

    MemoryGrid& grid() { return grid_; }
    const MemoryGrid& grid() const { return grid_; }
    GridModel* gridModel() const { return model_.get(); }

    // Raised by a click on a column header with the zero-based column.
    std::function<void(int32_t column)> onHeaderClicked;

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void fitRowHeight();

    MemoryGrid grid_;
    std::unique_ptr<GridModel> model_;  // after grid_: goes first
};

// The titles of `columns`, in order.
std::vector<std::string> titlesOf(const std::vector<GridColumn>& columns);

}  // namespace qv::app
