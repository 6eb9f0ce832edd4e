// The import window itself: every control visible inside it, and a whole import driven
// through its own buttons from the main window's import button.
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "app/gbk_qstring.h"
#include "app/import_dialog.h"
#include "app/main_window.h"
#include "support/scripted_dialogs.h"

using qv::app::fromGbk;
using qv::app::ImportDialog;
using qv::app::MainWindow;

namespace {

// Controls that must be visible as soon as the window opens. 编辑框2 and 进度条1 are left out because
// they start hidden, which the first test checks separately.
const QStringList kShownControls = {
    QStringLiteral("分组框1"),   QStringLiteral("编辑框1"),    QStringLiteral("选择1"),
    QStringLiteral("分组框3"),   QStringLiteral("开始"),       QStringLiteral("退出"),
    QStringLiteral("透明标签1"), QStringLiteral("分组框2"),    QStringLiteral("选择列表框1"),
    QStringLiteral("全选"),      QStringLiteral("取消"),       QStringLiteral("分组框4"),
    QStringLiteral("反选"),      QStringLiteral("选择列表框2")};

// A missing control gives null after a warning with its name. Most callers use the pointer at
// once, so that warning is what identifies the control if the test then crashes.
template <class W>
W* child(QWidget* parent, const QString& name) {
    W* w = parent->findChild<W*>(name);
    if (!w) qWarning() << "no control" << name;
    return w;
}

// Keeps the list's order, so comparing the result checks the number, the text and the sequence of
// the entries together.
QStringList items(QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

}  // namespace

// Each test builds its own window in its own temporary directory, so none depends on what another
// imported.
class TestImportDialog : public QObject {
    Q_OBJECT
  private slots:
    void controlsAtCreation();
    void wholeImportThroughTheWindow();
    void windowsRepaintDuringTheProgressAnimation();
    void aDroppedWorkbookIsImported();
};

void TestImportDialog::controlsAtCreation() {
    // Declared first and so destroyed last: the window must have let go of its files before the
    // directory is deleted.
    QTemporaryDir dir;
    qv::testing::ScriptedDialogs dialogs;
    MainWindow window(MainWindow::Options{qv::app::toPath(dir.path()), &dialogs, {}, nullptr});
    // Puts the main window well away from (50, 50), so a dialog placed relative to it would miss
    // the position expected below.
    window.move(window.screen()->geometry().topLeft() + QPoint(120, 90));
    ImportDialog dialog(window.session(), &window);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("导入学生名册"));
    // At its design place on the screen, wherever the main window stands.
    QCOMPARE(dialog.frameGeometry().topLeft(),
             window.screen()->geometry().topLeft() + QPoint(50, 50));
    QVERIFY(dialog.isModal());
    const QRect inside = dialog.rect();
    for (const QString& name : kShownControls) {
        QWidget* w = child<QWidget>(&dialog, name);
        QVERIFY2(w, qPrintable(name));
        QVERIFY2(w->isVisible(), qPrintable(name + " is hidden"));
        // Many controls may sit inside group boxes, where their own coordinates count from the
        // box. Mapping to the dialog makes them comparable with its rectangle.
        const QRect r(w->mapTo(&dialog, QPoint(0, 0)), w->size());
        QVERIFY2(inside.contains(r), qPrintable(name + " lies outside the window"));
    }
    QVERIFY(!child<QLineEdit>(&dialog, QStringLiteral("编辑框2"))->isVisible());
    QVERIFY(!child<QProgressBar>(&dialog, QStringLiteral("进度条1"))->isVisible());
    QCOMPARE(child<QGroupBox>(&dialog, QStringLiteral("分组框1"))->title(),
             QStringLiteral("选择Excel数据：(请按模板项目填写)"));
    QCOMPARE(child<QGroupBox>(&dialog, QStringLiteral("分组框2"))->title(),
             QStringLiteral("选择要导入的列(注意要与右边的字段名相同) "));
    QCOMPARE(child<QPushButton>(&dialog, QStringLiteral("开始"))->text(),
             QStringLiteral("开始导入"));
    // The field listing ran at creation: the roster table's eight fields.
    QCOMPARE(items(child<QListWidget>(&dialog, QStringLiteral("选择列表框2"))),
             QStringList({QStringLiteral("学号"), QStringLiteral("姓名"), QStringLiteral("性别"),
                          QStringLiteral("指标分数一"), QStringLiteral("指标分数二"),
                          QStringLiteral("指标分数三"), QStringLiteral("总分"),
                          QStringLiteral("班级")}));
    QVERIFY(child<QLineEdit>(&dialog, QStringLiteral("编辑框2"))
                ->text()
                .endsWith(QStringLiteral("xinxi.edb")));
    window.session().store.close();  // the listing left the roster table open
}

void TestImportDialog::wholeImportThroughTheWindow() {
    QTemporaryDir dir;
    qv::testing::ScriptedDialogs dialogs;
    MainWindow window(MainWindow::Options{qv::app::toPath(dir.path()), &dialogs, {}, nullptr});
    window.show();
    // The roster template written at start holds 200 students.
    dialogs.files.push_back(qv::app::toPath(dir.filePath(QStringLiteral("学生名册模板.xls"))));
    bool ran = false;
    // Neither Accepted (1) nor Rejected (0), so a result that was not set cannot be mistaken for
    // either.
    int dialogResult = -1;
    // The main window calls this function to show the import window. Replacing it gives the test a
    // dialog it can click through itself. A failed QCOMPARE inside leaves only the lambda; `ran`
    // then stays false and stops the test outside.
    window.showImportWindow = [&] {
        ImportDialog dialog(window.session(), &window);
        dialog.show();
        auto* columns = child<QListWidget>(&dialog, QStringLiteral("选择列表框1"));
        QTest::mouseClick(child<QPushButton>(&dialog, QStringLiteral("选择1")), Qt::LeftButton);
        // The template has seven columns against the roster table's eight fields.
        QCOMPARE(columns->count(), 7);
        QCOMPARE(columns->item(0)->text(), QStringLiteral("学号"));
        for (int i = 0; i < columns->count(); ++i)
            QCOMPARE(columns->item(i)->checkState(), Qt::Checked);
        // With every column checked, inverting unchecks them all. 全选 then has to bring them back
        // before the import starts.
        QTest::mouseClick(child<QPushButton>(&dialog, QStringLiteral("反选")), Qt::LeftButton);
        QCOMPARE(columns->item(3)->checkState(), Qt::Unchecked);
        QTest::mouseClick(child<QPushButton>(&dialog, QStringLiteral("全选")), Qt::LeftButton);
        QCOMPARE(columns->item(3)->checkState(), Qt::Checked);
        QTest::mouseClick(child<QPushButton>(&dialog, QStringLiteral("开始")), Qt::LeftButton);
        // The click returns after the import has ended, so title and progress bar are read in
        // their final state.
        QCOMPARE(child<QGroupBox>(&dialog, QStringLiteral("分组框3"))->title(),
                 QStringLiteral("正在导入数据，请稍等……"));
        QCOMPARE(child<QProgressBar>(&dialog, QStringLiteral("进度条1"))->value(), 100);
        // The dialog is a local object and dies with the lambda, so its result is copied out for
        // the check after the click.
        dialogResult = dialog.result();
        ran = true;
    };
    QTest::mouseClick(window.findChild<QWidget*>(QStringLiteral("图形按钮1")), Qt::LeftButton);
    QVERIFY(ran);
    QCOMPARE(dialogResult, int(QDialog::Accepted));
    const auto messages = dialogs.messages();
    QCOMPARE(int(messages.size()), 1);
    QCOMPARE(fromGbk(messages[0].text),
             QStringLiteral("导入成功！共导入记录：200条，可以点击立即分班按钮进行分班了。"));
    // The working grid holds the ranked students: boys first.
    qv::Grid& working = window.workingGrid()->grid();
    QCOMPARE(working.rowCount(), 200);
    QCOMPARE(fromGbk(working.cellText(0, 2)), QStringLiteral("男"));
    QCOMPARE(fromGbk(working.cellText(199, 2)), QStringLiteral("女"));
}

namespace {

// Notes the progress bar's position at every paint of the watched widget.
class PaintWatch : public QObject {
  public:
    // Becomes null by itself when the dialog is destroyed. The filter stays on the main window
    // longer than that, and later paints are then skipped instead of reading a dead progress bar.
    QPointer<QProgressBar> progress;
    QList<int> positions;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && progress) positions << progress->value();
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void TestImportDialog::windowsRepaintDuringTheProgressAnimation() {
    QTemporaryDir dir;
    qv::testing::ScriptedDialogs dialogs;
    MainWindow window(MainWindow::Options{qv::app::toPath(dir.path()), &dialogs, {}, nullptr});
    window.show();
    // The window has to be on screen before the import starts, since an update request for a
    // window not yet exposed would lead to no paint.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    dialogs.files.push_back(qv::app::toPath(dir.filePath(QStringLiteral("学生名册模板.xls"))));
    PaintWatch watch;
    window.installEventFilter(&watch);
    window.showImportWindow = [&] {
        ImportDialog dialog(window.session(), &window);
        dialog.show();
        QTest::mouseClick(child<QPushButton>(&dialog, QStringLiteral("选择1")), Qt::LeftButton);
        // Recording begins here, because the filter ignores paints while no progress bar is set.
        watch.progress = child<QProgressBar>(&dialog, QStringLiteral("进度条1"));
        watch.positions.clear();
        // The main window asks to be repainted as soon as anything runs the event loop: the
        // import itself does not, so only the animation's waits can paint it.
        QTimer::singleShot(0, &window, [&window] { window.update(); });
        QTest::mouseClick(child<QPushButton>(&dialog, QStringLiteral("开始")), Qt::LeftButton);
        QCOMPARE(watch.progress->value(), 100);
    };
    QTest::mouseClick(window.findChild<QWidget*>(QStringLiteral("图形按钮1")), Qt::LeftButton);
    QVERIFY2(!watch.positions.isEmpty(), "the main window was not repainted during the animation");
    // A position strictly between 0 and 100 shows that the paint came in the middle of the
    // animation. A paint held back until the end would have noted 100.
    QVERIFY(watch.positions.first() > 0 && watch.positions.first() < 100);
    QCOMPARE(window.workingGrid()->grid().rowCount(), 200);
}

namespace {

// Drags `file` over `target` and drops it there, as the window system delivers it; whether
// the target took it.
bool dropFile(QWidget* target, const QString& file) {
    // The events only point to this object. It may live on the stack because sendEvent() delivers
    // at once and returns after the target has handled the event.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    // A target that does not accept the drag on entry gets no drop, so a refusal at either stage
    // counts as not taken.
    if (!enter.isAccepted()) return false;
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

}  // namespace

// A workbook dropped on the main window runs the import with it chosen; one dropped on the
// import window is chosen there. Other files are refused.
void TestImportDialog::aDroppedWorkbookIsImported() {
    QTemporaryDir dir;
    qv::testing::ScriptedDialogs dialogs;
    MainWindow window(MainWindow::Options{qv::app::toPath(dir.path()), &dialogs, {}, nullptr});
    window.show();
    const QString book = dir.filePath(QStringLiteral("学生名册模板.xls"));
    // The capital suffix checks that a workbook is recognised whatever the case of its extension.
    const QString copy = dir.filePath(QStringLiteral("名册.XLS"));
    QVERIFY(QFile::copy(book, copy));
    QString chosen, chosenAfterDrop;
    int columns = -1;
    bool refused = false;
    window.showImportWindow = [&] {
        ImportDialog dialog(window.session(), &window);
        dialog.show();
        auto* path = child<QLineEdit>(&dialog, QStringLiteral("编辑框1"));
        // Read before anything is clicked or dropped here, so the path must have been filled in
        // from the drop on the main window. The column count next to it shows that the workbook
        // was read as well.
        chosen = path->text();
        columns = child<QListWidget>(&dialog, QStringLiteral("选择列表框1"))->count();
        refused = !dropFile(&dialog, dir.filePath(QStringLiteral("notes.pdf")));
        // Replaces the workbook already chosen, and the import below then runs from the copy.
        QVERIFY(dropFile(&dialog, copy));
        chosenAfterDrop = path->text();
        QTest::mouseClick(child<QPushButton>(&dialog, QStringLiteral("开始")), Qt::LeftButton);
    };
    QVERIFY(!dropFile(&window, dir.filePath(QStringLiteral("xinxi.edb"))));
    QVERIFY(dropFile(&window, book));
    // The condition is tested between turns of the event loop, so once it holds the whole function
    // above has returned and the import is complete.
    QTRY_VERIFY(!chosen.isEmpty());  // the import runs once the drop has ended
    QCOMPARE(chosen, QDir::toNativeSeparators(book));
    QCOMPARE(columns, 7);
    QVERIFY(refused);
    QCOMPARE(chosenAfterDrop, QDir::toNativeSeparators(copy));
    // Looks at the first dialog recorded, which would have been the open dialog if the user had
    // been asked for a file.
    QVERIFY(dialogs.shown.front().kind != "open");  // no open dialog was needed
    QCOMPARE(window.workingGrid()->grid().rowCount(), 200);
    // The workbook handed over by the drop must be used up, or the next import window would start
    // with it again.
    QVERIFY(!window.session().droppedWorkbook.has_value());
}

// Supplies main() and runs the slots in order. The moc output is included here because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestImportDialog)
#include "test_import_dialog.moc"
