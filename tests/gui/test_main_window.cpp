// The main window: controls at start, what stays hidden, the class-view label, provisioning,
// and which command every click reaches.
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>
#include <memory>

#include "app/gbk_qstring.h"
#include "app/main_window.h"
#include "open_main_window.h"
#include "support/main_window_cases.h"
#include "support/scripted_dialogs.h"

using qv::app::fromGbk;
using qv::app::GridView;
using qv::app::MainWindow;
using qv::app::PictureButton;
using qv::app::toGbk;
namespace cases = qv::testing::main_window_cases;

namespace {

// Controls that exist as children of the window but must stay invisible; together with kShown this
// covers the names in the design-place table.
const QStringList kNeverShown = {
    QStringLiteral("超级列表框1"), QStringLiteral("编辑框1"),   QStringLiteral("透明标签1"),
    QStringLiteral("编辑框2"),     QStringLiteral("透明标签2"), QStringLiteral("按钮2"),
    QStringLiteral("按钮1"),       QStringLiteral("导入"),      QStringLiteral("分班"),
    QStringLiteral("查看"),        QStringLiteral("透明标签6")};

const QStringList kShown = {QStringLiteral("图形按钮1"),   QStringLiteral("图形按钮3"),
                            QStringLiteral("图形按钮4"),   QStringLiteral("图形按钮5"),
                            QStringLiteral("透明标签3"),   QStringLiteral("透明标签5"),
                            QStringLiteral("超级列表框2"), QStringLiteral("超级列表框3"),
                            QStringLiteral("编辑框3"),     QStringLiteral("透明标签4")};

// What a click reached: the command, whether the busy guard was up, and for header clicks
// the grid and column.
struct Call {
    QString command;
    // The session's busy state as read inside the command, not after it.
    bool busy = false;
    // Stays null, with column -1, for commands that do not come from a header click.
    qv::Grid* grid = nullptr;
    int column = -1;
};

// Stands in for the real commands: commands() gives the window callbacks that only note the call.
// They capture this, so a recorder must stay at its address and outlive the window that received
// them.
struct Recorder {
    std::vector<Call> calls;
    std::function<void(qv::Session&)> during;  // runs inside every recorded command

    void record(qv::Session& s, const QString& name, qv::Grid* grid = nullptr, int column = -1) {
        // Noted before the hook runs, so if the hook sets off a further command, the outer call
        // still comes first in the list.
        calls.push_back({name, s.busy(), grid, column});
        if (during) during(s);
    }

    qv::app::CommandSet commands() {
        qv::app::CommandSet set;
        set.importRoster = [this](qv::Session& s, const std::function<void()>& showImport) {
            record(s, QStringLiteral("importRoster"));
            showImport();
        };
        set.divide = [this](qv::Session& s) { record(s, QStringLiteral("divide")); };
        set.promptedView = [this](qv::Session& s) { record(s, QStringLiteral("promptedView")); };
        set.view = [this](qv::Session& s) { record(s, QStringLiteral("view")); };
        set.exportDivisionGrid = [this](qv::Session& s) {
            record(s, QStringLiteral("exportDivisionGrid"));
        };
        set.exportClassGrid = [this](qv::Session& s) {
            record(s, QStringLiteral("exportClassGrid"));
        };
        set.headerClicked = [this](qv::Session& s, qv::Grid& grid, int32_t column) {
            // The grid's address is kept, which lets a test tell the two shown grids apart by
            // identity.
            record(s, QStringLiteral("headerClicked"), &grid, column);
        };
        return set;
    }
};

// Clicks the middle of a column's header. The position is relative to the viewport, which is the
// widget that receives a header's mouse events: a section starting at 100 with width 60 is hit at
// x 130.
void clickHeader(GridView* view, int column) {
    QHeaderView* header = view->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

}  // namespace

// Tests choose how the window is opened: open() puts the recorder behind it to see which command a
// click reaches, while openWithRealCommands() lets the commands act on the grids and files. init()
// opens nothing, so a test can prepare the dialogs or the hook first.
class MainWindowTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<QTemporaryDir> dir_;
    qv::testing::ScriptedDialogs dialogs_;
    Recorder recorder_;
    // Declared last so that it is destroyed first; it refers to the dialogs and to the recorder
    // above.
    std::unique_ptr<MainWindow> window_;

    // Searches by object name and type together, so a control of another class also gives null.
    // The warning names the control before a caller that uses the pointer directly goes wrong.
    template <class W = QWidget>
    W* control(const QString& name) {
        W* w = window_->findChild<W*>(name);
        if (!w) qWarning() << "no control" << name;
        return w;
    }

    void open(bool ownDialogs = false) {
        MainWindow::Options options;
        options.programDir = qv::app::toPath(dir_->path());
        // With null the window is left to its own dialogs, which the wait cursor test needs;
        // otherwise the scripted ones answer and keep a log.
        options.dialogs = ownDialogs ? nullptr : &dialogs_;
        options.commands = recorder_.commands();
        window_ = std::make_unique<MainWindow>(std::move(options));
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }

    // The window with its real commands behind it.
    void openWithRealCommands() {
        // Works on the same folder as long as the test runs, so a second call after closing the
        // window finds what the first one stored.
        window_ = qv::testing::openMainWindow(dir_->path(), &dialogs_);
        QVERIFY(window_);
    }

    // Gives an empty name when nothing was recorded, so a comparison fails with a readable message
    // and does not read the back of an empty vector.
    QString lastCommand() const {
        return recorder_.calls.empty() ? QString() : recorder_.calls.back().command;
    }

  private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        // Assigned in place, which keeps the recorder's address; cleanup() has already destroyed
        // the window whose callbacks pointed to it.
        recorder_ = Recorder{};
        dialogs_ = qv::testing::ScriptedDialogs{};
    }

    // The window must be gone before the next init() replaces the folder, the recorder and the
    // dialogs it was using.
    void cleanup() { window_.reset(); }

    void startsWithGreetingEmptyGridsAndDesignLabel() {
        open();
        QCOMPARE(window_->windowTitle(), QStringLiteral("Quorvel V1.1"));
        QCOMPARE(control<QLabel>(QStringLiteral("透明标签4"))->text(),
                 QStringLiteral("欢迎使用自动分班程序！"));
        QCOMPARE(control<QLabel>(QStringLiteral("透明标签5"))->text(),
                 QStringLiteral("查看( )班信息"));
        QVERIFY(control<QPlainTextEdit>(QStringLiteral("编辑框3"))->toPlainText().isEmpty());
        // The hidden class count box starts at 2, while the class view box next to it starts
        // empty.
        QCOMPARE(control<QLineEdit>(QStringLiteral("编辑框1"))->text(), QStringLiteral("2"));
        QVERIFY(control<QLineEdit>(QStringLiteral("编辑框2"))->text().isEmpty());

        for (const char* name : cases::kShownGrids) {
            auto* view = control<GridView>(QString::fromUtf8(name));
            QVERIFY(view->isVisible());
            QCOMPARE(view->model()->rowCount(), 0);
            // The model and the grid behind it are both asked, because the view shows the one and
            // the commands fill the other.
            QCOMPARE(view->grid().rowCount(), 0);
            QCOMPARE(view->model()->columnCount(), int(std::size(cases::kRecordTitles)));
            for (int c = 0; c < int(std::size(cases::kRecordTitles)); ++c) {
                QCOMPARE(view->model()->headerData(c, Qt::Horizontal).toString(),
                         QString::fromUtf8(cases::kRecordTitles[c]));
                QCOMPARE(view->horizontalHeader()->sectionSize(c), cases::kRecordWidths[c]);
            }
            // Qt's own sorting must stay off, since a header click is meant to run the
            // headerClicked command.
            QVERIFY(!view->isSortingEnabled());
        }
        // The hidden working grid takes the leading titles of the same list but has one common
        // width for its columns. Its titles are read from the grid itself, which holds GBK, hence
        // the conversion.
        auto* working = control<GridView>(QString::fromUtf8(cases::kWorkingGrid));
        QCOMPARE(working->grid().columnCount(), cases::kWorkingColumns);
        for (int c = 0; c < cases::kWorkingColumns; ++c) {
            QCOMPARE(fromGbk(working->grid().columnTitle(c)),
                     QString::fromUtf8(cases::kRecordTitles[c]));
            QCOMPARE(working->horizontalHeader()->sectionSize(c), cases::kWorkingWidth);
        }
    }

    // One row per control with its rectangle in window coordinates and its starting text. The
    // first ten are the visible ones, and the grids have an empty text because they have no
    // caption to compare.
    void controlsStandAtTheirDesignPlaces_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        auto row = [](const char* name, QRect r, const char* text) {
            QTest::newRow(name) << QString::fromUtf8(name) << r << QString::fromUtf8(text);
        };
        row("图形按钮1", {2, 1, 208, 75}, "导入学生数据");
        // The picture buttons overlap on purpose of the layout table: each begins 205 pixels after
        // the one before and is 208 wide, so neighbours share 3 pixels.
        row("图形按钮3", {207, 1, 208, 75}, "立即开始分班");
        row("图形按钮4", {412, 1, 208, 75}, "查看分班");
        row("图形按钮5", {617, 1, 208, 75}, "导出分班结果");
        row("透明标签3", {8, 73, 176, 24}, "总体分班详细信息表");
        row("透明标签5", {526, 78, 80, 16}, "查看( )班信息");
        row("超级列表框2", {-2, 92, 520, 400}, "");
        row("超级列表框3", {516, 92, 520, 400}, "");
        row("编辑框3", {0, 494, 1032, 118}, "");
        row("透明标签4", {8, 612, 1088, 16}, "欢迎使用自动分班程序！");
        row("超级列表框1", {-1, 93, 368, 328}, "");
        row("编辑框1", {590, 16, 32, 24}, "2");
        row("透明标签1", {559, 16, 105, 24}, "分成      个班");
        row("编辑框2", {379, 50, 33, 24}, "");
        row("透明标签2", {348, 51, 88, 24}, "查看       班");
        // From here on the controls lie to the right of the class grid, which ends at 516 + 520 =
        // 1036.
        row("按钮2", {1048, 18, 122, 30}, "全部班级到EXCEL");
        row("按钮1", {1046, 58, 122, 30}, "查看班级到EXCEL");
        row("导入", {1078, 95, 72, 30}, "导入数据");
        row("分班", {1083, 135, 65, 30}, "分班");
        row("查看", {1083, 173, 65, 30}, "查看");
        row("透明标签6", {1058, 222, 105, 16}, "各班总信息");
    }

    void controlsStandAtTheirDesignPlaces() {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        open();
        QWidget* w = control(name);
        QVERIFY(w);
        QCOMPARE(w->parentWidget(), window_.get());
        // Holds only while the window opens at its design size, because a size change moves the
        // controls in proportion.
        QCOMPARE(w->geometry(), geometry);
        // The types tested below exclude one another, so at most one cast fills this; for a grid
        // it stays empty, as the table expects.
        QString shown;
        if (auto* label = qobject_cast<QLabel*>(w)) shown = label->text();
        if (auto* edit = qobject_cast<QLineEdit*>(w)) shown = edit->text();
        if (auto* button = qobject_cast<QAbstractButton*>(w)) shown = button->text();
        if (auto* box = qobject_cast<QPlainTextEdit*>(w)) shown = box->toPlainText();
        QCOMPARE(shown, text);
        // Checks both directions: a listed control must be visible and one that is not listed must
        // be hidden.
        QCOMPARE(w->isVisible(), kShown.contains(name));
    }

    void neverShownControlsStayHiddenWhenMaximised() {
        open();
        window_->showMaximized();
        QTest::qWait(50);
        for (const QString& name : kNeverShown) {
            // The name is looked up first, so a missing control fails with its name and is not
            // taken for a hidden one.
            QVERIFY2(control(name) && !control(name)->isVisible(), qPrintable(name));
        }
        for (const QString& name : kShown) {
            QVERIFY2(control(name) && control(name)->isVisible(), qPrintable(name));
        }
    }

    void pictureButtonsShowTheirPicturesAndTheHand() {
        open();
        for (const char* name : {"图形按钮1", "图形按钮3", "图形按钮4", "图形按钮5"}) {
            auto* button = control<PictureButton>(QString::fromUtf8(name));
            QVERIFY(button);
            QVERIFY(button->isEnabled());
            QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
            // Converted to images because those can be compared pixel by pixel.
            const QImage normal = button->picture(false).toImage();
            const QImage hover = button->picture(true).toImage();
            // The size is measured independently of the screen's scale factor, so the check also
            // holds on a high-resolution display.
            QCOMPARE(button->picture(false).deviceIndependentSize(), QSizeF(208, 75));
            QVERIFY(normal != hover);

            const QImage before = button->grab().toImage();
            // The enter and leave events are made by hand and sent directly, so the result does
            // not depend on where the real pointer is.
            QEnterEvent enter(QPointF(20, 20), QPointF(20, 20), QPointF(20, 20));
            QApplication::sendEvent(button, &enter);
            QVERIFY(button->hovered());
            const QImage over = button->grab().toImage();
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(button, &leave);
            QVERIFY(!button->hovered());
            QVERIFY(before != over);
            // After leaving, the button must be drawn exactly as it was before, with nothing of
            // the hover picture left.
            QCOMPARE(button->grab().toImage(), before);
        }
    }

    void classViewLabelFollowsItsBox_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("label");
        // The label simply puts the box's text between its brackets. Nothing is checked for being
        // a number, and an empty box gives brackets without the space that the starting label has.
        QTest::newRow("number") << QStringLiteral("12") << QStringLiteral("查看(12)班信息");
        QTest::newRow("empty") << QString() << QStringLiteral("查看()班信息");
        QTest::newRow("any text") << QStringLiteral("三") << QStringLiteral("查看(三)班信息");
    }

    void classViewLabelFollowsItsBox() {
        QFETCH(QString, box);
        QFETCH(QString, label);
        open();
        auto* edit = control<QLineEdit>(QStringLiteral("编辑框2"));
        auto* shown = control<QLabel>(QStringLiteral("透明标签5"));
        edit->setText(QStringLiteral("x"));  // so that the empty row is a change too
        edit->setText(box);
        QCOMPARE(shown->text(), label);

        // Through the port the commands use, in GBK.
        window_->session().ui.viewClassBox.setText(toGbk(QStringLiteral("7")));
        QCOMPARE(shown->text(), QStringLiteral("查看(7)班信息"));
        // Reading the label back through its port covers the conversion in the other direction,
        // from the widget's text to GBK.
        QCOMPARE(fromGbk(window_->session().ui.viewClassLabel.text()),
                 QStringLiteral("查看(7)班信息"));
    }

    void provisionsTheInjectedFolderBeforeShowing() {
        MainWindow::Options options;
        options.programDir = qv::app::toPath(dir_->path());
        options.dialogs = &dialogs_;
        window_ = std::make_unique<MainWindow>(std::move(options));
        // The window has only been constructed here, so the files found below were made by the
        // constructor and not by showing it.
        QVERIFY(!window_->isVisible());
        for (const char* name : {"fenban.edb", "xinxi.edb", "banji.edb"}) {
            const QFileInfo file(QDir(dir_->path()).filePath(QString::fromLatin1(name)));
            QVERIFY2(file.isFile(), name);
            // A newly made database file has exactly this size; for the template it is enough that
            // it is not empty.
            QCOMPARE(file.size(), 692);
        }
        QVERIFY(QFileInfo(QDir(dir_->path()).filePath(QStringLiteral("学生名册模板.xls"))).size() >
                0);
        QCOMPARE(window_->session().paths.dir, qv::app::toPath(dir_->path()));
    }

    // Each picture button and each never-shown button holding a command reaches it, inside
    // the busy guard.
    void everyClickReachesItsCommand_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("command");
        for (const auto& c : cases::kClicks)
            QTest::newRow(c.control)
                << QString::fromUtf8(c.control) << QString::fromUtf8(c.command);
    }

    void everyClickReachesItsCommand() {
        QFETCH(QString, button);
        QFETCH(QString, command);
        open();
        auto* b = control<QAbstractButton>(button);
        QVERIFY(b);
        // A mouse click needs a visible target, so the never-shown buttons are triggered by
        // click(), which emits the same signal.
        if (b->isVisible())
            QTest::mouseClick(b, Qt::LeftButton);
        else
            b->click();
        QCOMPARE(recorder_.calls.size(), 1u);
        QCOMPARE(lastCommand(), command);
        QVERIFY(recorder_.calls.back().busy);
        // The guard must be down again once the command has returned, or later clicks would be
        // ignored.
        QVERIFY(!window_->session().busy());
    }

    // The five commands by their F keys (each button's tip names its key), the help by F1
    // and by its button.
    void everyCommandHasAKeyNamedInItsTip_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("tip");
        // Qt numbers the function keys in sequence, so function key 3 gives Key_F1 + 3 - 1, which
        // is Key_F3.
        for (const auto& c : cases::kCommandKeys)
            QTest::newRow(c.command)
                << QString::fromUtf8(c.picture) << int(Qt::Key_F1) + c.functionKey - 1
                << QString::fromUtf8(c.command) << QString::fromUtf8(c.tip);
    }
    void everyCommandHasAKeyNamedInItsTip() {
        QFETCH(QString, button);
        QFETCH(int, key);
        QFETCH(QString, command);
        QFETCH(QString, tip);
        open();
        QCOMPARE(control(button)->toolTip(), tip);
        control<QPlainTextEdit>(QStringLiteral("编辑框3"))->setFocus();  // from any control
        // Sent to the window while the text box has the focus, so the key has to work as a
        // shortcut of the window and not of one button.
        QTest::keyClick(window_.get(), static_cast<Qt::Key>(key));
        QCOMPARE(recorder_.calls.size(), std::size_t(1));
        QCOMPARE(lastCommand(), command);
        QVERIFY(recorder_.calls.back().busy);
    }

    void reportAndHelpByTheirKeysAndButtons() {
        open();
        QTest::keyClick(window_.get(), Qt::Key_F6);
        QVERIFY(window_->balanceView()->isVisible());
        // The report is a window of its own; it is closed and the main window made active again
        // because shortcuts answer in the active window.
        window_->balanceView()->close();
        window_->activateWindow();

        int helpShown = 0;
        // Replaces the hook that shows the help, so the test counts the requests and no help
        // window opens.
        window_->showHelp = [&helpShown] { ++helpShown; };
        QTest::keyClick(control(QStringLiteral("超级列表框2")), Qt::Key_F1);
        QCOMPARE(helpShown, 1);
        auto* help = control<QPushButton>(QStringLiteral("帮助按钮"));
        QVERIFY(help->isVisible());
        QCOMPARE(help->text(), QStringLiteral("帮助(&H)"));
        QCOMPARE(help->toolTip(), QStringLiteral("帮助（F1）"));
        help->click();
        QCOMPARE(helpShown, 2);
    }

    // Tab goes along the row of buttons, then the grids and the statistics box, and round.
    void tabGoesAlongTheLayout() {
        open();
        window_->activateWindow();
        QStringList order;
        for (const char* name : cases::kTabOrder) order << QString::fromUtf8(name);
        control(order[0])->setFocus();
        // The walk is recorded from the widget that really has the focus, starting with the first
        // button, so a refused focus shows up as a wrong name.
        QStringList seen = {QApplication::focusWidget()->objectName()};
        for (int i = 1; i < order.size(); ++i) {
            // The key goes to whichever control the previous Tab reached; one wrong step therefore
            // shifts the rest of the list.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            seen << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(seen, order);
    }

    // A picture button with the focus is pressed by Space, Enter and the keypad's Enter;
    // other keys do not press it.
    void focusedPictureButtonTakesSpaceAndEnter_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("presses");
        QTest::newRow("space") << int(Qt::Key_Space) << int(Qt::NoModifier) << true;
        QTest::newRow("enter") << int(Qt::Key_Return) << int(Qt::NoModifier) << true;
        // The keypad's Enter is a key code of its own and comes with the keypad modifier, which
        // must not count as a modifier like Ctrl.
        QTest::newRow("keypad enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true;
        QTest::newRow("ctrl+enter") << int(Qt::Key_Return) << int(Qt::ControlModifier) << false;
        QTest::newRow("letter") << int(Qt::Key_A) << int(Qt::NoModifier) << false;
    }
    void focusedPictureButtonTakesSpaceAndEnter() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, presses);
        open();
        window_->activateWindow();
        for (const auto& c : cases::kCommandKeys) {
            // Cleared for each button, so the count below is 1 or 0 for that button alone.
            recorder_.calls.clear();
            QWidget* button = control(QString::fromUtf8(c.picture));
            button->setFocus();
            // Makes sure that the button accepts the focus; otherwise the negative rows would pass
            // for the wrong reason.
            QCOMPARE(QApplication::focusWidget(), button);
            QTest::keyClick(button, static_cast<Qt::Key>(key),
                            static_cast<Qt::KeyboardModifiers>(modifiers));
            QCOMPARE(recorder_.calls.size(), presses ? 1u : 0u);
            if (presses) QCOMPARE(lastCommand(), QString::fromUtf8(c.command));
        }
    }

    // Ctrl+C in the statistics box copies the text selected there, not rows of a grid.
    void ctrlCInTheStatisticsBoxCopiesItsSelection() {
        open();
        window_->activateWindow();
        auto* box = control<QPlainTextEdit>(QStringLiteral("编辑框3"));
        box->setPlainText(QStringLiteral("1班  平均分 80.50\n2班  平均分 79.25"));
        QTextCursor cursor = box->textCursor();
        // Positions count characters from 0: the digit, the class sign and two spaces take 0 to 3,
        // so 4 is the start of the selected text and 13 lies just after its last digit, before the
        // line break.
        cursor.setPosition(4);
        cursor.setPosition(13, QTextCursor::KeepAnchor);
        box->setTextCursor(cursor);
        box->setFocus();
        // A known text goes on the clipboard first, so a copy that does nothing is noticed.
        QApplication::clipboard()->setText(QStringLiteral("before"));
        QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("平均分 80.50"));
    }

    void headerClickSortsThatGridByTheClickedColumn() {
        open();
        auto* division = control<GridView>(QStringLiteral("超级列表框2"));
        auto* cls = control<GridView>(QStringLiteral("超级列表框3"));
        clickHeader(division, 5);
        clickHeader(cls, 0);
        clickHeader(cls, 7);
        QCOMPARE(recorder_.calls.size(), 3u);
        // Two different columns of the class grid are clicked, so a mix-up of grid or of column
        // would show.
        const std::pair<qv::Grid*, int> expected[] = {
            {&division->grid(), 5}, {&cls->grid(), 0}, {&cls->grid(), 7}};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(recorder_.calls[i].command, QStringLiteral("headerClicked"));
            QCOMPARE(recorder_.calls[i].grid, expected[i].first);
            QCOMPARE(recorder_.calls[i].column, expected[i].second);
        }
        // The session's ports must refer to the very grids inside the views, since the commands
        // work through the ports and the user sees the views.
        QCOMPARE(&window_->session().ui.divisionGrid, &division->grid());
        QCOMPARE(&window_->session().ui.classGrid, &cls->grid());
    }

    void clicksWhileACommandRunsAreIgnored() {
        open();
        int nested = 0;
        recorder_.during = [&](qv::Session&) {
            // Lets only the first command click again. If the guard failed to hold the clicks
            // back, the commands would otherwise call each other without end.
            if (nested++ > 0) return;
            // The user clicks again while the command lets the event queue run.
            QTest::mouseClick(control(QStringLiteral("图形按钮3")), Qt::LeftButton);
            clickHeader(control<GridView>(QStringLiteral("超级列表框2")), 1);
        };
        QTest::mouseClick(control(QStringLiteral("图形按钮1")), Qt::LeftButton);
        QCOMPARE(recorder_.calls.size(), 1u);
        QCOMPARE(recorder_.calls[0].command, QStringLiteral("importRoster"));
        QVERIFY(recorder_.calls[0].busy);
        QVERIFY(!window_->session().busy());

        // The button ignored a moment ago works once the command has ended. The hook runs here too
        // but returns at once, as the counter is already 1.
        QTest::mouseClick(control(QStringLiteral("图形按钮3")), Qt::LeftButton);
        QCOMPARE(recorder_.calls.size(), 2u);
        QCOMPARE(recorder_.calls[1].command, QStringLiteral("divide"));
    }

    void importCommandShowsTheImportWindowThroughTheHook() {
        open();
        int shown = 0;
        window_->showImportWindow = [&] { ++shown; };
        QTest::mouseClick(control(QStringLiteral("图形按钮1")), Qt::LeftButton);
        QCOMPARE(shown, 1);
        // An empty hook must not stop the command; the hidden import button also shows that both
        // buttons lead to the same command.
        window_->showImportWindow = nullptr;  // not set yet: the command still runs
        control<QPushButton>(QStringLiteral("导入"))->click();
        QCOMPARE(recorder_.calls.size(), 2u);
    }

    // The real commands behind the window: the prompted view refuses a class before any
    // division, and a header click sorts the grid it came from.
    void realCommandsAnswerTheClicks() {
        openWithRealCommands();

        // Scripted answer to the class prompt. No division has been made, so 5 is out of range and
        // a message must follow the input.
        dialogs_.inputs.push_back(std::string("5"));
        QTest::mouseClick(control(QStringLiteral("图形按钮4")), Qt::LeftButton);
        QCOMPARE(dialogs_.shown.size(), 2u);
        QCOMPARE(dialogs_.shown[0].kind, std::string("input"));
        QCOMPARE(dialogs_.shown[1].kind, std::string("message"));
        QCOMPARE(fromGbk(dialogs_.shown[1].text),
                 QStringLiteral("您输入的班级数字超出了分班范围！"));
        // The refused number does not stay in the label: the brackets are empty, without the 5 and
        // without the space they start with.
        QCOMPARE(control<QLabel>(QStringLiteral("透明标签5"))->text(),
                 QStringLiteral("查看()班信息"));

        auto* division = control<GridView>(QStringLiteral("超级列表框2"));
        auto* cls = control<GridView>(QStringLiteral("超级列表框3"));
        // Both grids get the same unsorted numbers, so sorting the wrong one or both would be
        // seen.
        for (GridView* view : {division, cls}) {
            for (const char* number : {"3", "1", "2"}) {
                const int row = view->grid().rowCount();
                // Inserting at the row count appends, which leaves the rows in the order 3, 1, 2.
                view->grid().insertRow(row);
                view->grid().setCellText(row, 0, number);
            }
        }
        // The selection and the current row stay with the row position through the sort.
        division->selectRow(1);
        // A model reset would make the view drop its selection and current row, so the sort must
        // reach the view in another way.
        QSignalSpy resets(division->model(), &QAbstractItemModel::modelReset);
        clickHeader(division, 0);
        QCOMPARE(resets.count(), 0);
        QCOMPARE(division->currentIndex().row(), 1);
        const QModelIndexList selected = division->selectionModel()->selectedRows();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected[0].row(), 1);
        // Row 1 held 1 when it was selected and holds 2 after the sort: the selection keeps its
        // position and does not follow the value.
        QCOMPARE(division->model()->data(division->model()->index(1, 0)).toString(),
                 QStringLiteral("2"));
        QCOMPARE(division->model()->data(division->model()->index(0, 0)).toString(),
                 QStringLiteral("1"));
        QCOMPARE(division->model()->data(division->model()->index(2, 0)).toString(),
                 QStringLiteral("3"));
        QCOMPARE(cls->grid().cellText(0, 0), std::string("3"));  // the other grid is left alone
    }

    // The window remembers the folder of each kind of file, also in its next run over the same
    // data folder: the second window's export starts where the first one saved.
    void theSaveDialogStartsWhereTheLastRunSaved() {
        const auto out = qv::app::toPath(dir_->path()) / "out";
        std::filesystem::create_directories(out);
        openWithRealCommands();
        // The answer given to the save dialog; the export writes its file there, and that folder
        // is the one to be remembered.
        dialogs_.files.push_back(out / "all.xls");
        QTest::mouseClick(control(QStringLiteral("图形按钮5")), Qt::LeftButton);
        QVERIFY(std::filesystem::exists(out / "all.xls"));
        QCOMPARE(dialogs_.folders.size(), 1u);
        // The first run has nothing to remember yet, so the dialog must start somewhere else;
        // otherwise the last check would prove nothing.
        QVERIFY(dialogs_.folders[0] != out);

        window_.reset();
        // Fresh dialogs start with an empty log, so the single folder seen below belongs to the
        // second window.
        dialogs_ = qv::testing::ScriptedDialogs{};
        openWithRealCommands();
        // Cancelling is enough, since the starting folder is noted when the dialog is asked for.
        dialogs_.files.push_back(std::nullopt);  // cancelled
        QTest::mouseClick(control(QStringLiteral("图形按钮5")), Qt::LeftButton);
        QCOMPARE(dialogs_.folders.size(), 1u);
        QCOMPARE(dialogs_.folders[0], out);
    }

    void waitCursorLastsUntilTheCommandEnds() {
        // The hook runs inside the command, the one moment when the wait cursor should be up; the
        // checks around the click show that it is absent before and after.
        recorder_.during = [](qv::Session& s) {
            s.ui.dialogs.waitCursor();
            QVERIFY(QApplication::overrideCursor());
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        };
        open(/*ownDialogs=*/true);
        QVERIFY(!QApplication::overrideCursor());
        QTest::mouseClick(control(QStringLiteral("图形按钮3")), Qt::LeftButton);
        QCOMPARE(recorder_.calls.size(), 1u);
        QVERIFY(!QApplication::overrideCursor());
    }
};

// Supplies main(); the slots are found through the meta-object, which is why the generated moc
// file has to be included after the class.
QTEST_MAIN(MainWindowTest)
#include "test_main_window.moc"
