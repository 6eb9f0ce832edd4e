/*
 * Builds one QAction for each row of ui::kActions and ties it to a session command, a dialog or
 * the window's windowCommand callback. An adjustment picks its grid with activeGrid(), runs
 * through run_ and then calls changed_, so that the window refreshes. The focus signal keeps
 * lastGrid_ up to date for the times when neither grid has the focus. Actions follow the table's
 * enabling rules only while a menu is open; enable(true) and enable(false) must therefore come in
 * pairs around it.
 */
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
    // The selection model lists rows in no promised order; rows clicked as 7, 2, 5 must come out
    // as 2, 5, 7.
    std::sort(rows.begin(), rows.end());
    return rows;
}

namespace {

QKeySequence keysOf(const ui::Shortcut& shortcut) {
    // The letter is used directly as a Qt::Key, so it must be an upper-case ASCII code ('C' is
    // Qt::Key_C). It wins over a function key if both are set.
    if (shortcut.letter) return QKeySequence(Qt::CTRL | static_cast<Qt::Key>(shortcut.letter));
    // Function keys count from 1, with 0 for none: 5 gives Key_F1 + 4, which is F5.
    if (shortcut.function)
        return QKeySequence(static_cast<Qt::Key>(Qt::Key_F1 + shortcut.function - 1));
    return {};
}

}  // namespace

AdjustActions::AdjustActions(QWidget* window, Session& session, GridView* divisionGrid,
                             GridView* classGrid, Run run, std::function<void()> changed)
    : QObject(window),
      window_(window),
      session_(session),
      divisionGrid_(divisionGrid),
      classGrid_(classGrid),
      run_(std::move(run)),
      changed_(std::move(changed)) {
    using ui::ActionId;
    for (const ui::Action& row : ui::kActions) {
        auto* a = new QAction(fromGbk(row.text), window_);
        a->setShortcut(keysOf(row.shortcut));
        // Copy belongs to the grids: in the statistics box Ctrl+C copies the box's text.
        if (row.id == ActionId::Copy) {
            a->setShortcutContext(Qt::WidgetShortcut);
            // A widget shortcut fires only while a widget holding the action has the focus, so the
            // action is added to both grids and not to the window.
            divisionGrid_->addAction(a);
            classGrid_->addAction(a);
        } else {
            a->setShortcutContext(Qt::WindowShortcut);
            window_->addAction(a);
        }
        // The array has as many slots as the table has rows, so the ids in the table must be
        // distinct and smaller than the row count.
        actions_[static_cast<int>(row.id)] = a;
    }
    // Looks the action up in actions_, so it can be used only after the loop above has filled the
    // array.
    const auto on = [this](ActionId id, auto slot) {
        connect(action(id), &QAction::triggered, this, slot);
    };
    // The grid is chosen once, before the command runs, so that the grid and the selected rows
    // handed over belong together even if the focus moves meanwhile.
    on(ActionId::Move, [this] {
        GridView* grid = activeGrid();
        adjust(
            [this, grid] { commands::moveStudents(session_, grid->grid(), selectedRows(grid)); });
    });
    on(ActionId::Swap, [this] {
        GridView* grid = activeGrid();
        adjust(
            [this, grid] { commands::swapStudents(session_, grid->grid(), selectedRows(grid)); });
    });
    on(ActionId::Undo, [this] { adjust([this] { commands::undoAdjustment(session_); }); });
    on(ActionId::Redo, [this] { adjust([this] { commands::redoAdjustment(session_); }); });
    on(ActionId::Copy, [this] { copyRows(); });
    // The exports call run_ directly instead of adjust(), so changed_ isn't called after them.
    on(ActionId::ExportClass, [this] { run_([this] { commands::exportClassGrid(session_); }); });
    on(ActionId::ExportAll, [this] { run_([this] { commands::exportDivisionGrid(session_); }); });
    on(ActionId::Pins, [this] { showPins(); });
    on(ActionId::Balance, [this] { showBalance(); });
    // windowCommand is looked up when the action fires, not here, so the window may set it after
    // construction; until then these actions do nothing.
    for (ActionId id : {ActionId::Help, ActionId::Import, ActionId::Divide, ActionId::View,
                        ActionId::Export, ActionId::Report, ActionId::AdjustMenu})
        on(id, [this, id] {
            if (windowCommand) windowCommand(id);
        });

    // Focus going to any other widget, or to none, leaves lastGrid_ as it was. The comparison with
    // the two grids is what makes the cast valid.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now == divisionGrid_ || now == classGrid_) lastGrid_ = static_cast<GridView*>(now);
    });
    adjustMenu_ = new QMenu(window_);
    fill(adjustMenu_, ui::kAdjustMenu);
    connect(adjustMenu_, &QMenu::aboutToShow, this, [this] { enable(true); });
    connect(adjustMenu_, &QMenu::aboutToHide, this, [this] { enable(false); });

    for (GridView* grid : {divisionGrid_, classGrid_}) {
        grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(grid, &QWidget::customContextMenuRequested, this,
                [this, grid](const QPoint& at) { showMenu(grid, at); });
    }
}

// The grid with the focus goes first; lastGrid_ is null until a grid has had the focus, and then
// the division grid stands in.
GridView* AdjustActions::activeGrid() const {
    if (classGrid_->hasFocus()) return classGrid_;
    if (divisionGrid_->hasFocus() || !lastGrid_) return divisionGrid_;
    return lastGrid_;
}

void AdjustActions::fill(QMenu* menu, std::span<const ui::ActionId> ids) {
    for (ui::ActionId id : ids) {
        if (id == ui::ActionId::Separator)
            menu->addSeparator();
        else
            menu->addAction(action(id));
    }
}

// A menu shows its entries enabled by the table's rules; once it closes, every action is
// enabled again, since the shortcuts check for themselves (the commands say why they refuse).
void AdjustActions::enable(bool asThingsStand) {
    // With asThingsStand false, the condition below is true before row.enabled() is asked, so
    // every action is enabled whatever the state.
    const ui::ActionState state = ui::stateOf(session_);
    for (const ui::Action& row : ui::kActions)
        action(row.id)->setEnabled(!asThingsStand || row.enabled(state));
}

void AdjustActions::showMenu(GridView* grid, const QPoint& at) {
    // Makes the clicked grid the one activeGrid() returns, so that the chosen entry works on its
    // rows and not on the other grid's.
    grid->setFocus();
    QMenu menu(grid);
    fill(&menu, grid == classGrid_ ? std::span<const ui::ActionId>(ui::kClassGridMenu)
                                   : std::span<const ui::ActionId>(ui::kDivisionGridMenu));
    // This menu is local and has no aboutToShow connection like adjustMenu_, so the two calls
    // stand around exec(), which returns only when the menu has closed.
    enable(true);
    menu.exec(grid->viewport()->mapToGlobal(at));
    enable(false);
}

// No result comes back from the command, so changed_ runs even when it refused. The refresh shows
// the new state only if run_ has finished the command before it returns.
void AdjustActions::adjust(const std::function<void()>& command) {
    run_(command);
    if (changed_) changed_();
}

// The selected rows as tab-separated lines, the way a spreadsheet takes a paste.
void AdjustActions::copyRows() {
    const GridView* view = activeGrid();
    const QString text = fromGbk(ui::rowsAsText(view->grid(), selectedRows(view)));
    // With nothing to copy, the clipboard keeps what it held.
    if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

void AdjustActions::showPins() {
    PinsDialog dialog(session_.paths.pins, session_.paths.roster(), session_.ui.dialogs, window_,
                      session_.classCount);
    dialog.exec();
}

void AdjustActions::showBalance() {
    // A running command may process events, as the balancing does, so this action can arrive in
    // the middle of one; no second window opens then.
    if (session_.busy()) return;
    BalanceDialog dialog(session_, run_, window_);
    dialog.exec();
    // The dialog runs its balancing through run_ alone, so the views are refreshed here, after it
    // closes, whether or not a balancing took place.
    if (changed_) changed_();
}

}  // namespace qv::app
