/*
 * Shows a MemoryGrid of GBK texts as a read-only Qt table. GridView owns both the grid and a
 * GridModel over it. The model registers as the grid's observer and turns its notices into Qt
 * model signals, so whoever fills the grid does not deal with the view. Cells are converted to
 * QString only when the view asks for them.
 */
#include "app/grid_view.h"

#include <QEvent>
#include <QHeaderView>

#include "app/gbk_qstring.h"

namespace qv::app {

namespace {
constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
}

// Keeps a reference, so the grid must outlive the model; the destructor takes the observer away
// again.
GridModel::GridModel(MemoryGrid& grid, QObject* parent) : QAbstractTableModel(parent), grid_(grid) {
    grid_.setObserver(this);
}

GridModel::~GridModel() {
    grid_.setObserver(nullptr);
}

int GridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : grid_.rowCount();
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : grid_.columnCount();
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    switch (role) {
        case Qt::DisplayRole:
            return fromGbk(grid_.cellText(index.row(), index.column()));
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(kLeft);
        default:
            return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (role) {
        case Qt::DisplayRole:
            return fromGbk(grid_.columnTitle(section));
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(kLeft);
        default:
            return {};
    }
}

// Nothing is copied from the grid, so the pair only tells views to forget what they know and ask
// again.
void GridModel::gridReset() {
    beginResetModel();
    endResetModel();
}

// Both bounds are inclusive: the same number twice means one row.
void GridModel::rowInserted(int32_t row) {
    beginInsertRows({}, row, row);
    endInsertRows();
}

void GridModel::cellChanged(int32_t row, int32_t col) {
    const QModelIndex i = index(row, col);
    emit dataChanged(i, i, {Qt::DisplayRole});
}

// From the first column of the first row to the last column of the last, both inclusive, in one
// signal.
void GridModel::rowsChanged(int32_t first, int32_t last) {
    emit dataChanged(index(first, 0), index(last, columnCount() - 1), {Qt::DisplayRole});
}

std::vector<std::string> titlesOf(const std::vector<GridColumn>& columns) {
    std::vector<std::string> titles;
    titles.reserve(columns.size());
    for (const auto& c : columns) titles.push_back(c.title);
    return titles;
}

// The grid must be constructed before the model, whose constructor already registers with it.
GridView::GridView(const std::vector<GridColumn>& columns, QWidget* parent)
    : QTableView(parent), grid_(titlesOf(columns)), model_(std::make_unique<GridModel>(grid_)) {
    setModel(model_.get());

    // A report list: whole rows, one line each, in the grid's own order.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setAlternatingRowColors(true);
    setShowGrid(true);
    setGridStyle(Qt::DotLine);
    setCornerButtonEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    QHeaderView* rows = verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    fitRowHeight();

    QHeaderView* header = horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(false);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->setDefaultAlignment(kLeft);
    header->setSectionResizeMode(QHeaderView::Interactive);
    for (int i = 0; i < static_cast<int>(columns.size()); ++i)
        header->resizeSection(i, columns[i].width);

    // The handler is looked up at each click, so it can be set after construction; while it is
    // empty, clicks do nothing.
    connect(header, &QHeaderView::sectionClicked, this, [this](int section) {
        if (onHeaderClicked) onHeaderClicked(section);
    });
}

GridView::~GridView() = default;

// The row height is fixed in pixels, so a new font needs it worked out again.
void GridView::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange) fitRowHeight();
}

// A font 15 pixels high gives rows of 19.
void GridView::fitRowHeight() {
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
}

}  // namespace qv::app
