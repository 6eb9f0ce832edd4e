// The hand adjustments in the window: the actions reach the commands with the selected rows,
// the grids change in place, undo takes a step back, copy gives tab-separated rows, and the
// pins window writes what the division reads.
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/adjust_actions.h"
#include "app/gbk_qstring.h"
#include "app/main_window.h"
#include "app/pins_dialog.h"
#include "division/pins.h"
#include "open_main_window.h"
#include "support/scripted_dialogs.h"
#include "text/texts.h"

using qv::app::MainWindow;

// Drives the real main window over a temporary folder, with scripted answers in place of dialogs.
// Most tests start with openDivided, which leaves students 101 to 106 in rows 0 to 5 and deals
// them to classes 1, 2, 3, 1, 2, 3; column 7 of the division grid holds the class. A test then
// selects rows, queues in dialogs_.inputs the answer the command will ask for, triggers the action
// or key, and reads the grids. The answer has to be queued first, because the command asks for it
// while it runs.
class AdjustActionsTest : public QObject {
    Q_OBJECT

  private:
    // Owns the folder the window works in and removes it when replaced or destroyed.
    std::unique_ptr<QTemporaryDir> dir_;
    // The window keeps a pointer to this object. It is declared before window_ so that it is
    // destroyed after it, and it is reset by assignment so that its address stays the same.
    qv::testing::ScriptedDialogs dialogs_;
    std::unique_ptr<MainWindow> window_;

    // Six students (three boys, three girls) divided into three classes.
    void openDivided() {
        // The previous window is already gone here, closed by cleanup, so its folder and its
        // dialogs can be replaced.
        dir_ = std::make_unique<QTemporaryDir>();
        dialogs_ = qv::testing::ScriptedDialogs{};
        window_ = qv::testing::openMainWindow(dir_->path(), &dialogs_);
        QVERIFY(window_);
        // The pins file of this test only, never the machine's.
        window_->session().paths.pins = qv::app::toPath(dir_->filePath(QStringLiteral("h.ini")));
        qv::MemoryGrid& working = window_->workingGrid()->grid();
        for (int i = 0; i < 6; ++i) {
            working.insertRow(i);
            // Row 5, for example, becomes 106, n5, female, 80, 70, 85, 240. The copy tests expect
            // exactly this line, followed by the class.
            const std::string cells[] = {
                std::to_string(101 + i),
                "n" + std::to_string(i),
                std::string(i < 3 ? qv::texts::sex::male : qv::texts::sex::female),
                "80",
                "70",
                std::to_string(90 - i),
                "240"};
            for (int c = 0; c < 7; ++c) working.setCellText(i, c, cells[c]);
        }
        // Answers the question for the number of classes that divide asks.
        dialogs_.inputs.push_back("3");
        qv::commands::divide(window_->session());
        QCOMPARE(window_->divisionGrid()->grid().rowCount(), 6);
    }

    QString cell(int row, int col) const {
        return qv::app::fromGbk(window_->divisionGrid()->grid().cellText(row, col));
    }

    // Replaces the selection with these whole rows. The focus is set first because the adjustments
    // work on the grid that has it.
    void select(const std::vector<int>& rows) {
        auto* view = window_->divisionGrid();
        view->setFocus();
        view->clearSelection();
        for (int r : rows)
            view->selectionModel()->select(view->model()->index(r, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

  private slots:
    // QtTest calls this after each test, also after a failed one. The window must go before the
    // next openDivided replaces the folder and the dialogs it uses.
    void cleanup() { window_.reset(); }

    void moveSwapUndoRedoAndCopyFromTheActions() {
        openDivided();
        auto* actions = window_->adjustActions();
        // Both rows go to class 3 in a single command, and row 1 between them has to keep class 2.
        select({0, 4});  // classes 1 and 2
        dialogs_.inputs.push_back("3");
        actions->moveAction()->trigger();
        QCOMPARE(cell(0, 7), QStringLiteral("3"));
        QCOMPARE(cell(4, 7), QStringLiteral("3"));
        QCOMPARE(cell(1, 7), QStringLiteral("2"));
        // The selection stays on the rows that changed.
        QCOMPARE(qv::app::selectedRows(window_->divisionGrid()), (std::vector<int32_t>{0, 4}));

        // Rows 1 and 2 are in classes 2 and 3 at this point, so the swap turns them into 3 and 2.
        select({1, 2});
        actions->swapAction()->trigger();
        QCOMPARE(cell(1, 7), QStringLiteral("3"));
        QCOMPARE(cell(2, 7), QStringLiteral("2"));

        // The first undo takes back the swap only.
        QTest::keyClick(window_.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(cell(1, 7), QStringLiteral("2"));
        QCOMPARE(cell(2, 7), QStringLiteral("3"));
        // The second undo takes back the move as one step: both rows return to their own former
        // classes, 1 and 2.
        actions->undoAction()->trigger();
        QCOMPARE(cell(0, 7), QStringLiteral("1"));
        QCOMPARE(cell(4, 7), QStringLiteral("2"));
        // Redo repeats the step undone last, which is the move, so row 0 is in class 3 again.
        QTest::keyClick(window_.get(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(cell(0, 7), QStringLiteral("3"));

        select({5});
        // The copied line has the seven cells filled in by openDivided, then the class, and ends
        // in \r\n. Row 5 was dealt to class 3 and has not been moved.
        actions->copyAction()->trigger();
        QCOMPARE(QApplication::clipboard()->text(),
                 QStringLiteral("106\tn5\t女\t80\t70\t85\t240\t3\r\n"));
    }

    // The class grid lists exactly the members of the class shown after every change of
    // classes, also of students moved into it from the division grid.
    void theClassGridFollowsMovesSwapsUndoAndRedo() {
        openDivided();  // class 1: 101, 104; class 2: 102, 105; class 3: 103, 106
        dialogs_.inputs.push_back("1");
        // Asks which class to show; the "1" queued above answers it.
        qv::commands::promptedView(window_->session());
        auto* actions = window_->adjustActions();
        // Collects the student numbers in the class grid, sorted so that the row order does not
        // matter. A row whose class cell is not 1 adds an extra entry, which makes the comparison
        // fail even if the numbers are right.
        const auto shown = [&] {
            QStringList ids;
            const QAbstractItemModel* model = window_->classGrid()->model();
            for (int r = 0; r < model->rowCount(); ++r) {
                ids << model->index(r, 0).data().toString();
                if (model->index(r, 7).data().toString() != QStringLiteral("1")) ids << "not in 1";
            }
            ids.sort();
            return ids;
        };
        QCOMPARE(shown(), QStringList({"101", "104"}));
        // Row 1 is student 102 of class 2, who was not in the class grid before, so the move has
        // to add a row there.
        select({1});
        dialogs_.inputs.push_back("1");
        actions->moveAction()->trigger();
        QCOMPARE(shown(), QStringList({"101", "102", "104"}));
        // Students 101 of class 1 and 103 of class 3 trade places: 101 leaves the class shown and
        // 103 enters it.
        select({0, 2});
        actions->swapAction()->trigger();
        QCOMPARE(shown(), QStringList({"102", "103", "104"}));
        // The undos run backwards through the steps, first the swap and then the move, and the
        // class grid has to follow each of them.
        actions->undoAction()->trigger();
        QCOMPARE(shown(), QStringList({"101", "102", "104"}));
        actions->undoAction()->trigger();
        QCOMPARE(shown(), QStringList({"101", "104"}));
        QTest::keyClick(window_.get(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(shown(), QStringList({"101", "102", "104"}));
    }

    // A window started over a saved division shows it with its adjustments and goes on
    // from it: view, move and undo work without dividing again.
    void aNewStartShowsTheLastDivisionAndGoesOnFromIt() {
        openDivided();
        select({0});
        // Moves 101 from class 1 to class 2, so the saved state differs from what the division
        // alone had made.
        dialogs_.inputs.push_back("2");
        window_->adjustActions()->moveAction()->trigger();
        // Copies every cell out of the grid, since the grid itself is destroyed with the first
        // window before the comparison.
        const auto rowsOf = [](const qv::Grid& grid) {
            std::vector<std::vector<std::string>> rows;
            for (int r = 0; r < grid.rowCount(); ++r) {
                rows.emplace_back();
                for (int c = 0; c < grid.columnCount(); ++c)
                    rows.back().push_back(grid.cellText(r, c));
            }
            return rows;
        };
        const auto division = rowsOf(window_->divisionGrid()->grid());
        const std::string statistics = window_->session().ui.statistics.text();

        // The first window is closed before the second one is built over the same folder.
        window_.reset();
        MainWindow::Options options;
        options.programDir = qv::app::toPath(dir_->path());
        options.dialogs = &dialogs_;
        // Built directly and not shown. The checks follow with no event loop in between, so the
        // saved division must be loaded by the time the constructor returns.
        window_ = std::make_unique<MainWindow>(std::move(options));
        // The new window has a session of its own, so the path of the pins file has to be set
        // again.
        window_->session().paths.pins = qv::app::toPath(dir_->filePath(QStringLiteral("h.ini")));
        QCOMPARE(rowsOf(window_->divisionGrid()->grid()), division);
        QCOMPARE(window_->session().ui.statistics.text(), statistics);
        QCOMPARE(window_->session().classCount, 3);
        QVERIFY(qv::app::fromGbk(window_->session().ui.status.text())
                    .startsWith(QStringLiteral("已载入上次的分班结果")));

        dialogs_.inputs.push_back("2");
        qv::commands::promptedView(window_->session());
        // Class 2 was dealt 102 and 105, and with 101 it has three members.
        QCOMPARE(window_->classGrid()->model()->rowCount(), 3);  // 101 moved in
        select({0});
        dialogs_.inputs.push_back("1");
        // Sends 101 back to class 1, which takes it out of the class shown. The undo below brings
        // it in again.
        window_->adjustActions()->moveAction()->trigger();
        QCOMPARE(cell(0, 7), QStringLiteral("1"));
        QCOMPARE(window_->classGrid()->model()->rowCount(), 2);
        window_->adjustActions()->undoAction()->trigger();
        QCOMPARE(cell(0, 7), QStringLiteral("2"));
        QCOMPARE(window_->classGrid()->model()->rowCount(), 3);
    }

    // The 调整 button's menu lists the hand adjustments with their keys; each entry and each
    // key reaches its command, on the grid that had the focus before the button took it.
    void theAdjustButtonsMenuAndTheKeys() {
        openDivided();
        // The button is found by its object name, so the name set in the window must stay the
        // same.
        auto* button = window_->findChild<QPushButton*>(QStringLiteral("调整按钮"));
        QVERIFY(button && button->isVisible() && button->menu());
        QStringList entries;
        // Writes each entry as its text and its key, with a dash for a separator, so that one
        // comparison covers texts, keys and order.
        for (QAction* a : button->menu()->actions())
            entries << (a->isSeparator() ? QStringLiteral("-")
                                         : a->text() + QLatin1Char(' ') + a->shortcut().toString());
        QCOMPARE(entries,
                 QStringList({"调到…班 Ctrl+M", "交换班级 Ctrl+K", "-", "撤销 Ctrl+Z",
                              "重做 Ctrl+Y", "-", "复制 Ctrl+C", "-", "指定班级… Ctrl+P"}));
        // Separators count as entries here: 0 is the move, 1 the swap, 3 undo, 4 redo, 6 copy and
        // 8 the pins.
        const auto entry = [button](int i) { return button->menu()->actions().at(i); };

        select({0});  // class 1
        // Takes the focus away from the grid, as a user's click on the button would. The move must
        // still find the row selected there.
        button->setFocus();
        dialogs_.inputs.push_back("2");
        entry(0)->trigger();
        QCOMPARE(cell(0, 7), QStringLiteral("2"));
        entry(3)->trigger();  // 撤销
        QCOMPARE(cell(0, 7), QStringLiteral("1"));
        entry(4)->trigger();  // 重做
        QCOMPARE(cell(0, 7), QStringLiteral("2"));

        select({1, 2});  // classes 2 and 3
        QTest::keyClick(window_->divisionGrid(), Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(cell(1, 7), QStringLiteral("3"));
        QCOMPARE(cell(2, 7), QStringLiteral("2"));
        select({5});
        dialogs_.inputs.push_back("1");
        QTest::keyClick(window_->divisionGrid(), Qt::Key_M, Qt::ControlModifier);
        QCOMPARE(cell(5, 7), QStringLiteral("1"));
        // The clipboard outlives a single test. Clearing it makes sure that the text compared
        // below comes from this key press.
        QApplication::clipboard()->clear();
        // Row 5 was moved from class 3 to class 1 just above, so the copied line now ends in 1.
        QTest::keyClick(window_->divisionGrid(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(),
                 QStringLiteral("106\tn5\t女\t80\t70\t85\t240\t1\r\n"));
    }

    // 指定班级 (Ctrl+P) and 均衡优化 (its button, Ctrl+B) open their windows.
    void pinsAndBalancingWindowsByButtonAndKey() {
        openDivided();
        QStringList opened;
        // Has to be called just before the window is opened: the timer fires inside the modal
        // loop, notes the title and closes the window so that the call can return. If no window is
        // open, nothing is noted and the final list comes out too short.
        const auto closeWhenShown = [&opened] {
            QTimer::singleShot(0, [&opened] {
                if (QWidget* modal = QApplication::activeModalWidget()) {
                    opened << modal->windowTitle();
                    modal->close();
                }
            });
        };
        // A key reaches the window's shortcuts while the window is the active one.
        const auto activeAgain = [this] {
            window_->activateWindow();
            return QTest::qWaitForWindowActive(window_.get());
        };
        closeWhenShown();
        QTest::keyClick(window_->divisionGrid(), Qt::Key_P, Qt::ControlModifier);
        QVERIFY(activeAgain());
        closeWhenShown();
        // Sent to the class grid this time, while Ctrl+P went to the division grid: the shortcuts
        // belong to the window and not to one grid.
        QTest::keyClick(window_->classGrid(), Qt::Key_B, Qt::ControlModifier);
        QVERIFY(activeAgain());
        closeWhenShown();
        window_->findChild<QPushButton*>(QStringLiteral("均衡优化按钮"))->click();
        QCOMPARE(opened, QStringList({qv::app::fromGbk(qv::texts::adjust::pinsTitle),
                                      qv::app::fromGbk(qv::texts::balance::title),
                                      qv::app::fromGbk(qv::texts::balance::title)}));
    }

    void pinsWindowWritesWhatTheDivisionReads() {
        openDivided();
        // The file written here pins student 101 to class 2: a holds the student number and a1 the
        // class. The stream is a temporary, so the file is closed before the dialog reads it.
        const auto pins = window_->session().paths.pins;
        { std::ofstream(pins) << "; kept\r\n[zd]\r\na=101\r\na1=2\r\n"; }
        // The dialog is built on its own, without a parent, and gets the class count 3, against
        // which it checks the classes typed in.
        qv::app::PinsDialog dialog(pins, window_->session().paths.roster(), dialogs_, nullptr,
                                   window_->session().classCount);
        QTableWidget* table = dialog.table();
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(table->item(0, 0)->text(), QStringLiteral("101"));
        // The file's full path is shown.
        const auto* file = dialog.findChild<QLabel*>(QStringLiteral("pinsFile"));
        QVERIFY(file);
        QVERIFY(file->text().contains(qv::app::fromPath(std::filesystem::absolute(pins))));
        // 添加: the new row's 学号 cell is open for typing.
        QVERIFY(dialog.addRow());
        QCOMPARE(table->currentRow(), 1);
        QCOMPARE(table->currentColumn(), 0);
        // While a cell is being edited, its editor is a child of the table's viewport, so finding
        // a line edit there shows that typing can start.
        QVERIFY(table->viewport()->findChild<QLineEdit*>() != nullptr);
        // The table takes ownership of the new item, and replacing an item counts as a change, so
        // the dialog's marks are updated without any typing.
        table->setItem(1, 0, new QTableWidgetItem(QStringLiteral("999")));
        // A class outside the division's classes is marked at once, a fitting one is not.
        table->setItem(1, 2, new QTableWidgetItem(QStringLiteral("0")));
        // The classes run from 1 to 3, so 0 gets a tooltip and the 1 set next clears it.
        QVERIFY(!table->item(1, 2)->toolTip().isEmpty());
        table->setItem(1, 2, new QTableWidgetItem(QStringLiteral("1")));
        QVERIFY(table->item(1, 2)->toolTip().isEmpty());
        // A 学号 that no roster record has is marked.
        QCOMPARE(table->item(1, 1)->text(), qv::app::fromGbk(qv::texts::adjust::pinsNotInRoster));
        table->setItem(1, 2, new QTableWidgetItem(QStringLiteral("x")));
        // One bad class is enough for save to return false, and the user is told in a message.
        QVERIFY(!dialog.save());  // not a class number: nothing written
        QCOMPARE(dialogs_.shown.back().kind, std::string("message"));
        table->setItem(1, 2, new QTableWidgetItem(QStringLiteral("3")));
        QVERIFY(dialog.save());
        // Reads the file afresh with the class the division uses, so the dialog's writing is
        // checked against the real reader. The pin of 101 that was there before has to survive
        // next to the new one.
        const qv::division::Pins read(pins);
        QVERIFY(read.find("999") != nullptr);
        QCOMPARE(*read.find("999"), 3);
        QCOMPARE(*read.find("101"), 2);
        // Two rows are there already, so twenty more reach the limit of 22 and the next one is
        // refused.
        for (int i = 0; i < 20; ++i) QVERIFY(dialog.addRow());
        QVERIFY(!dialog.addRow());  // 22 at most
    }
};

QTEST_MAIN(AdjustActionsTest)
#include "test_adjust_actions.moc"
