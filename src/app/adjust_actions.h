// The window's actions, made from the action table (forms/actions.h): the hand adjustments
// on the division and class grids (a context menu and the 调整 button's menu for moving and
// exchanging students, undo and redo, copying rows, the two exports, the pins and the
// balancing windows) and the keys of the five main commands and the help. They only ask and
// show; the commands hold the rules.
#pragma once

#include <QObject>
#include <functional>

#include "forms/actions.h"
#include "session/session.h"

class QAction;
class QMenu;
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

    QAction* action(ui::ActionId id) const { return actions_[static_cast<int>(id)]; }
    QAction* moveAction() const { return action(ui::ActionId::Move); }
    QAction* swapAction() const { return action(ui::ActionId::Swap); }
    QAction* undoAction() const { return action(ui::ActionId::Undo); }
    QAction* redoAction() const { return action(ui::ActionId::Redo); }
    QAction* copyAction() const { return action(ui::ActionId::Copy); }
    // The 调整 button's menu, enabled as things stand whenever it opens.
    QMenu* adjustMenu() const { return adjustMenu_; }
    // The commands the window itself carries out (the five, the help, the 调整 menu); their
    // actions call it with their id.
    std::function<void(ui::ActionId)> windowCommand;

    // The grid whose rows the actions work on: the one with focus, else the one that had it
    // last (the 调整 button takes the focus), at first the division grid.
    GridView* activeGrid() const;

  private:
    void showMenu(GridView* grid, const QPoint& at);
    void fill(QMenu* menu, std::span<const ui::ActionId> ids);
    void enable(bool asThingsStand);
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
    QAction* actions_[std::size(ui::kActions)] = {};
    QMenu* adjustMenu_ = nullptr;
    GridView* lastGrid_ = nullptr;
};

// The selected rows of a grid, top to bottom.
std::vector<int32_t> selectedRows(const GridView* grid);

}  // namespace qv::app
