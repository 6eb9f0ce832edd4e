#include "app/adjust_actions.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QMenu>
#include <algorithm>

#include "app/balance_dialog.h"
#include "app/gbk_qstring.h"
#include "app/grid_view.h"
#include "app/pins_dialog.h"
#include "session/commands.h"
#include "text/texts.h"

namespace qv::app {

std::vector<int32_t> selectedRows(const GridView* grid) {
    std::vector<int32_t> rows;
    for (const QModelIndex& index : grid->selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

AdjustActions::AdjustActions(QWidget* window, Session& session, GridView* divisionGrid,
                             GridView* classGrid, Run run, std::function<void()> changed)
    : QObject(window),
      window_(window),
      session_(session),
      divisionGrid_(divisionGrid),
      classGrid_(classGrid),
      run_(std::move(run)),
      changed_(std::move(changed)) {
    auto make = [this](std::string_view text, const QKeySequence& keys = {}) {
        auto* action = new QAction(fromGbk(text), window_);
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        window_->addAction(action);
        return action;
    };
    move_ = make(texts::adjust::menuMove, QKeySequence(Qt::CTRL | Qt::Key_M));
    swap_ = make(texts::adjust::menuSwap, QKeySequence(Qt::CTRL | Qt::Key_K));
    undo_ = make(texts::adjust::menuUndo, QKeySequence::Undo);
    redo_ = make(texts::adjust::menuRedo, QKeySequence(Qt::CTRL | Qt::Key_Y));
    copy_ = make(texts::adjust::menuCopy, QKeySequence::Copy);
    exportClass_ = make(texts::adjust::menuExportClass);
    exportAll_ = make(texts::adjust::menuExportAll);
    pins_ = make(texts::adjust::menuPins);
    balance_ = make(texts::adjust::menuBalance);

    connect(move_, &QAction::triggered, this, [this] {
        GridView* grid = activeGrid();
        adjust(
            [this, grid] { commands::moveStudents(session_, grid->grid(), selectedRows(grid)); });
    });
    connect(swap_, &QAction::triggered, this, [this] {
        GridView* grid = activeGrid();
        adjust(
            [this, grid] { commands::swapStudents(session_, grid->grid(), selectedRows(grid)); });
    });
    connect(undo_, &QAction::triggered, this,
            [this] { adjust([this] { commands::undoAdjustment(session_); }); });
    connect(redo_, &QAction::triggered, this,
            [this] { adjust([this] { commands::redoAdjustment(session_); }); });
    connect(copy_, &QAction::triggered, this, &AdjustActions::copyRows);
    connect(exportClass_, &QAction::triggered, this,
            [this] { run_([this] { commands::exportClassGrid(session_); }); });
    connect(exportAll_, &QAction::triggered, this,
            [this] { run_([this] { commands::exportDivisionGrid(session_); }); });
    connect(pins_, &QAction::triggered, this, &AdjustActions::showPins);
    connect(balance_, &QAction::triggered, this, &AdjustActions::showBalance);

    for (GridView* grid : {divisionGrid_, classGrid_}) {
        grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(grid, &QWidget::customContextMenuRequested, this,
                [this, grid](const QPoint& at) { showMenu(grid, at); });
    }
}

GridView* AdjustActions::activeGrid() const {
    return classGrid_->hasFocus() ? classGrid_ : divisionGrid_;
}

void AdjustActions::showMenu(GridView* grid, const QPoint& at) {
    grid->setFocus();
    undo_->setEnabled(session_.history.canUndo());
    redo_->setEnabled(session_.history.canRedo());
    QMenu menu(grid);
    menu.addAction(move_);
    menu.addAction(swap_);
    menu.addSeparator();
    menu.addAction(undo_);
    menu.addAction(redo_);
    menu.addSeparator();
    menu.addAction(copy_);
    menu.addAction(grid == classGrid_ ? exportClass_ : exportAll_);
    menu.addSeparator();
    menu.addAction(pins_);
    menu.addAction(balance_);
    menu.exec(grid->viewport()->mapToGlobal(at));
    undo_->setEnabled(true);  // the shortcuts check for themselves
    redo_->setEnabled(true);
}

void AdjustActions::adjust(const std::function<void()>& command) {
    run_(command);
    if (changed_) changed_();
}

// The selected rows as tab-separated lines, the way a spreadsheet takes a paste.
void AdjustActions::copyRows() {
    const GridView* view = activeGrid();
    QString text;
    for (int32_t row : selectedRows(view)) {
        for (int32_t c = 0; c < view->grid().columnCount(); ++c) {
            if (c) text += QLatin1Char('\t');
            text += fromGbk(view->grid().cellText(row, c));
        }
        text += QStringLiteral("\r\n");
    }
    if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

void AdjustActions::showPins() {
    PinsDialog dialog(session_.paths.pins, session_.paths.roster(), session_.ui.dialogs, window_,
                      session_.classCount);
    dialog.exec();
}

void AdjustActions::showBalance() {
    if (session_.busy()) return;
    BalanceDialog dialog(session_, run_, window_);
    dialog.exec();
    if (changed_) changed_();
}

}  // namespace qv::app
