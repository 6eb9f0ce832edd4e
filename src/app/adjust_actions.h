// The actions that adjust a division by hand, on the division and class grids: a context
// menu and keyboard shortcuts for moving and exchanging students, undo and redo, copying
// rows, the two exports, the pins and the balancing windows. They only ask and show; the
// commands hold the rules.
#pragma once

#include <QObject>
#include <functional>

#include "session/session.h"

class QAction;
class QWidget;

namespace qv::app {

class GridView;

class AdjustActions : public QObject {
    Q_OBJECT
  public:
    using Run = std::function<void(const std::function<void()>&)>;

    // `run` runs a command through the window's busy guard; `changed` runs after every
    // command here that may have changed the division (the window refreshes its views).
    AdjustActions(QWidget* window, Session& session, GridView* divisionGrid, GridView* classGrid,
                  Run run, std::function<void()> changed);

    QAction* moveAction() const { return move_; }
    QAction* swapAction() const { return swap_; }
    QAction* undoAction() const { return undo_; }
    QAction* redoAction() const { return redo_; }
    QAction* copyAction() const { return copy_; }

    // The grid whose rows the actions work on: the one with focus, else the division grid.
    GridView* activeGrid() const;

  private:
    void showMenu(GridView* grid, const QPoint& at);
    void adjust(const std::function<void()>& command);
    void copyRows();
    void showPins();
    void showBalance();

    QWidget* window_;
    Session& session_;
    GridView* divisionGrid_;
    GridView* classGrid_;
    Run run_;
    std::function<void()> changed_;
    QAction* move_;
    QAction* swap_;
    QAction* undo_;
    QAction* redo_;
    QAction* copy_;
    QAction* exportClass_;
    QAction* exportAll_;
    QAction* pins_;
    QAction* balance_;
};

// The selected rows of a grid, top to bottom.
std::vector<int32_t> selectedRows(const GridView* grid);

}  // namespace qv::app
