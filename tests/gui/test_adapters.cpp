// The Qt side of the ports: the grid model and view, the text controls and the dialogs.
#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "app/gbk_qstring.h"
#include "app/grid_view.h"
#include "app/qt_dialogs.h"
#include "app/text_controls.h"

using qv::app::fromGbk;
using qv::app::GridView;
using qv::app::toGbk;

namespace {

// Exercises the Qt adapters from both sides: text and rows go in through the port, and the widget
// or model behind it is read back, with GBK strings on the port side and QString on the Qt side.
// Modal dialogs block their caller, so a test first queues its answer with whenModalOpens and then
// makes the call that opens the box; the answer copies out what it sees and closes the box, and
// the checks run once the call has returned. The test class has no fields, so each slot makes what
// it needs.
std::vector<qv::app::GridColumn> threeColumns() {
    return {{toGbk(QStringLiteral("学号")), 50},
            {toGbk(QStringLiteral("姓名")), 80},
            {toGbk(QStringLiteral("性别")), 40}};
}

// Runs `act` on the modal dialog the next call opens, once it is up.
void whenModalOpens(std::function<void(QWidget*)> act) {
    // The zero timer only queues the work. The event loop that the modal dialog runs picks it up,
    // so this must be called before the call that opens the dialog. That call is still blocked
    // while `act` runs, which keeps locals captured by reference alive.
    QTimer::singleShot(0, [act = std::move(act)] {
        // The timer may fire before the dialog is the active modal widget, so the check is
        // repeated while events are processed. `act` therefore never gets a null widget.
        QTRY_VERIFY(QApplication::activeModalWidget() != nullptr);
        act(QApplication::activeModalWidget());
    });
}

}  // namespace

// QtTest runs the private slots as tests. A slot whose name ends in `_data` is not a test itself
// but supplies the rows for the slot it is named after.
class AdaptersTest : public QObject {
    Q_OBJECT

  private slots:
    void gridOperationsShowInTheView() {
        GridView view(threeColumns());
        qv::Grid& grid = view.grid();
        QAbstractItemModel* model = view.model();
        QCOMPARE(model->columnCount(), 3);
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("姓名"));

        grid.insertRow(0);
        grid.insertRow(1);
        // The two earlier rows move down to 1 and 2, so the text written to row 2 below lands in
        // the row that was inserted second.
        grid.insertRow(0);  // before the others
        grid.setCellText(0, 1, toGbk(QStringLiteral("张三")));
        grid.setCellText(2, 0, "20240001");
        QCOMPARE(model->rowCount(), 3);
        QCOMPARE(model->data(model->index(0, 1)).toString(), QStringLiteral("张三"));
        QCOMPARE(model->data(model->index(2, 0)).toString(), QStringLiteral("20240001"));
        QCOMPARE(model->data(model->index(1, 2)).toString(), QString());
        QCOMPARE(fromGbk(grid.cellText(0, 1)), QStringLiteral("张三"));
        QCOMPARE(grid.cellText(1, 1), std::string());
        // Row 9 and column 9 lie outside the 3 by 3 grid; reading there gives an empty string, the
        // same as an empty cell.
        QCOMPARE(grid.cellText(9, 9), std::string());
        QCOMPARE(model->data(model->index(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>(),
                 Qt::AlignLeft | Qt::AlignVCenter);

        grid.deleteAllRows();
        QCOMPARE(model->rowCount(), 0);
        QCOMPARE(grid.rowCount(), 0);
        QCOMPARE(model->columnCount(), 3);
    }

    // Outside a batch, each inserted row and each cell text raises a signal of its own, which
    // would make 40000 of them for this fill. A GridUpdate holds them all back and replaces them
    // with one model reset.
    void batchedFillIsOneResetAndKeepsColumnWidths() {
        GridView view(threeColumns());
        view.resize(300, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QAbstractItemModel* model = view.model();
        // The spies count from here to the end of the test, so the numbers after the batch include
        // those from inside it.
        QSignalSpy resets(model, &QAbstractItemModel::modelReset);
        QSignalSpy inserts(model, &QAbstractItemModel::rowsInserted);
        QSignalSpy changes(model, &QAbstractItemModel::dataChanged);
        {
            // The batch lasts as long as this object, so the surrounding braces decide when the
            // reset is sent.
            qv::GridUpdate update(view.grid());
            view.grid().deleteAllRows();
            for (int r = 0; r < 10000; ++r) {
                view.grid().insertRow(r);
                for (int c = 0; c < 3; ++c)
                    view.grid().setCellText(r, c, std::to_string(r * 3 + c));
            }
            QCOMPARE(resets.count(), 0);  // nothing until the batch ends
        }
        QCOMPARE(resets.count(), 1);
        QCOMPARE(inserts.count(), 0);
        QCOMPARE(changes.count(), 0);
        QCOMPARE(model->rowCount(), 10000);
        // The last cell holds 9999 * 3 + 2 = 29999, so the fill arrived complete and in order.
        QCOMPARE(model->data(model->index(9999, 2)).toString(), QStringLiteral("29999"));
        // The widths given in threeColumns. The header must keep them although the reset makes it
        // read the model anew.
        const int widths[] = {50, 80, 40};
        for (int c = 0; c < 3; ++c) QCOMPARE(view.horizontalHeader()->sectionSize(c), widths[c]);

        // Outside a batch every change is heard on its own.
        view.grid().insertRow(10000);
        view.grid().setCellText(10000, 1, "x");
        QCOMPARE(inserts.count(), 1);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(resets.count(), 1);
    }

    void headerClickRaisesTheColumnIndex() {
        GridView view(threeColumns());
        view.resize(300, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        std::vector<int> clicked;
        view.onHeaderClicked = [&](int32_t column) { clicked.push_back(column); };
        QHeaderView* header = view.horizontalHeader();
        // The order is neither rising nor falling, so a handler that merely counted the clicks
        // would not pass.
        for (int column : {2, 0, 1}) {
            // Five pixels in from the left edge of the section and halfway down, clear of the
            // border to the column before it.
            const QPoint at(header->sectionViewportPosition(column) + 5, header->height() / 2);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        }
        QCOMPARE(clicked, (std::vector<int>{2, 0, 1}));
        view.grid().insertRow(0);
        view.grid().setCellText(0, 0, "b");
        QCOMPARE(view.grid().cellText(0, 0), std::string("b"));  // the view never sorts
    }

    void textControlsRoundTripGbk() {
        QLineEdit edit;
        QLabel label;
        qv::app::LineEditText editText(&edit);
        qv::app::LabelText labelText(&label);
        // 分班 in GBK, and a character GBK lacks, kept as its four-byte GB18030 form.
        const std::string gbk = "\xB7\xD6\xB0\xE0";
        // In a QString this character is a surrogate pair, so the conversion has to take two
        // UTF-16 units as one character in both directions.
        const std::string beyond = toGbk(QStringLiteral("\U00020000"));
        for (qv::TextControl* control :
             std::initializer_list<qv::TextControl*>{&editText, &labelText}) {
            control->setText(gbk);
            QCOMPARE(control->text(), gbk);
            control->append("3");
            QCOMPARE(control->text(), gbk + "3");
            control->setText(beyond);
            QCOMPARE(control->text(), beyond);
            control->setText("");
            QCOMPARE(control->text(), std::string());
        }
        // The loop only compares a control with itself, where two wrong conversions could cancel
        // out. Here the widget's own text is read.
        editText.setText(gbk);
        QCOMPARE(edit.text(), QStringLiteral("分班"));
        labelText.setText(gbk);
        QCOMPARE(label.text(), QStringLiteral("分班"));
    }

    void statisticsBoxAppendsAtTheEndAndFollowsIt() {
        QPlainTextEdit box;
        // Without wrapping, one line of text is one line on screen, and 40 lines cannot fit in a
        // box 80 pixels high.
        box.setLineWrapMode(QPlainTextEdit::NoWrap);
        box.resize(300, 80);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        qv::app::MultiLineText text(&box);

        // The pieces join into one line: append adds no line break of its own. The box stores the
        // break as \n, while the port gives it back as \r\n.
        text.append("1");
        text.append(toGbk(QStringLiteral("班  共3人")));
        text.append("\r\n");
        QCOMPARE(box.toPlainText(), QStringLiteral("1班  共3人\n"));
        QCOMPARE(text.text(), toGbk(QStringLiteral("1班  共3人\r\n")));

        // The caret moved by the user does not decide where the text goes.
        QTextCursor start = box.textCursor();
        // textCursor() returns a copy, so moving it has no effect on the box until it is set
        // again.
        start.movePosition(QTextCursor::Start);
        box.setTextCursor(start);
        for (int i = 2; i <= 40; ++i) text.append(std::to_string(i) + "\r\n");
        QVERIFY(box.toPlainText().endsWith(QStringLiteral("39\n40\n")));
        QVERIFY(box.toPlainText().startsWith(QStringLiteral("1班")));
        // characterCount() includes the closing paragraph mark, so the last position for the caret
        // is one less.
        QCOMPARE(box.textCursor().position(), box.document()->characterCount() - 1);
        QVERIFY(box.verticalScrollBar()->value() > 0);
        QVERIFY(box.viewport()->rect().contains(box.cursorRect()));

        text.setText("");
        QCOMPARE(text.text(), std::string());
    }

    void fileFiltersInQtForm_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("qt");
        QTest::newRow("workbook") << QStringLiteral("*.xls|*.xls")
                                  << QStringLiteral("*.xls (*.xls)");
        QTest::newRow("export") << QStringLiteral("EXCEL文件|*.XLS")
                                << QStringLiteral("EXCEL文件 (*.XLS)");
        // Names and patterns alternate between the bars. The semicolons inside a pattern list
        // become spaces, and the pairs are joined with two semicolons.
        QTest::newRow("two, several patterns") << QStringLiteral("表格|*.xls;*.xlsx|全部|*.*")
                                               << QStringLiteral("表格 (*.xls *.xlsx);;全部 (*.*)");
        QTest::newRow("empty") << QString() << QString();
        // A name with no pattern after it yields no filter at all.
        QTest::newRow("no pattern") << QStringLiteral("表格") << QString();
    }

    // Runs once for each row above; the names fetched must match the column names given there.
    void fileFiltersInQtForm() {
        QFETCH(QString, filter);
        QFETCH(QString, qt);
        QCOMPARE(qv::app::qtFileFilter(qv::parseFileFilters(toGbk(filter))), qt);
    }

    void messageBoxHasOneOkAndTheInfoCaption() {
        QWidget parent;
        qv::app::QtDialogs dialogs(&parent);
        QString title, text;
        // A box can never have -1 buttons, so the later check fails if the answer did not run.
        int buttons = -1;
        whenModalOpens([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            QVERIFY(box);
            title = box->windowTitle();
            text = box->text();
            buttons = static_cast<int>(box->buttons().size());
            // The click ends the modal loop, and only then does the message call below return.
            box->button(QMessageBox::Ok)->click();
        });
        static_cast<qv::Dialogs&>(dialogs).message(toGbk(QStringLiteral("请先分班！")));
        QCOMPARE(title, QStringLiteral("信息："));
        QCOMPARE(text, QStringLiteral("请先分班！"));
        QCOMPARE(buttons, 1);

        whenModalOpens([&](QWidget* w) {
            title = w->windowTitle();
            qobject_cast<QMessageBox*>(w)->button(QMessageBox::Ok)->click();
        });
        dialogs.message("x", toGbk(QStringLiteral("错误")));
        QCOMPARE(title, QStringLiteral("错误"));
    }

    void okCancelAnswersWhatWasClicked() {
        QWidget parent;
        qv::app::QtDialogs dialogs(&parent);
        // Each round opens a new box and presses the other button, so an answer that did not
        // depend on the click would fail one of the two.
        for (auto [button, answer] : {std::pair{QMessageBox::Ok, qv::Answer::Ok},
                                      std::pair{QMessageBox::Cancel, qv::Answer::Cancel}}) {
            // A structured binding cannot be captured by name before C++20, so its value is copied
            // into a capture of the same name.
            whenModalOpens([button = button](QWidget* w) {
                auto* box = qobject_cast<QMessageBox*>(w);
                QVERIFY(box);
                QCOMPARE(box->buttons().size(), 2);
                box->button(button)->click();
            });
            QCOMPARE(dialogs.okCancel("?", "t"), answer);
        }
    }

    void integerInputTakesDigitsAndMinusOnly() {
        QWidget parent;
        qv::app::QtDialogs dialogs(&parent);
        QString title, selected;
        whenModalOpens([&](QWidget* w) {
            auto* input = qobject_cast<qv::app::IntegerInputDialog*>(w);
            QVERIFY(input);
            title = input->windowTitle();
            selected = input->lineEdit()->selectedText();
            // The initial text is selected, so typing replaces it; letters are refused.
            QTest::keyClicks(input->lineEdit(), QStringLiteral("a1-b2 x"));
            QTest::keyClick(input->lineEdit(), Qt::Key_Return);
        });
        const auto typed = dialogs.inputInteger(toGbk(QStringLiteral("分班")),
                                                toGbk(QStringLiteral("请输入班级数")), "2");
        QCOMPARE(title, QStringLiteral("分班"));
        QCOMPARE(selected, QStringLiteral("2"));
        QVERIFY(typed.has_value());
        // Of "a1-b2 x" the characters 1, -, and 2 are left. The filter works on single characters
        // and the result is text, so it need not be a valid number.
        QCOMPARE(*typed, std::string("1-2"));

        whenModalOpens([](QWidget* w) {
            QTest::keyClicks(qobject_cast<qv::app::IntegerInputDialog*>(w)->lineEdit(), "5");
            // Leaving with Escape gives no value, even though a digit was typed.
            QTest::keyClick(w, Qt::Key_Escape);
        });
        QVERIFY(!dialogs.inputInteger("t", "p", "").has_value());
    }

    void saveDialogProposesTheNameAndAddsTheExtension() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString oldCurrent = QDir::currentPath();
        // The call below passes an empty last argument, and the chosen file is expected in this
        // folder.
        QDir::setCurrent(dir.path());
        QWidget parent;
        qv::app::QtDialogs dialogs(&parent);
        QString proposed, filter;
        whenModalOpens([&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            QVERIFY(dialog);
            // This is the object name of the name field in Qt's own file dialog, so the test
            // depends on that dialog being used and not a native one.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            proposed = name->text();
            filter = dialog->selectedNameFilter();
            // Typed without an extension; the ".xls" passed to saveFile has to be added to it.
            name->setText(QStringLiteral("三班"));
            QTest::keyClick(name, Qt::Key_Return);
        });
        const auto chosen =
            dialogs.saveFile(qv::parseFileFilters(toGbk(QStringLiteral("EXCEL文件|*.XLS"))), ".xls",
                             toGbk(QStringLiteral("全部班级")), {});
        // The current folder belongs to the whole process. It is put back before the checks
        // because a failing check leaves the test at once.
        QDir::setCurrent(oldCurrent);
        QCOMPARE(proposed, QStringLiteral("全部班级"));
        QCOMPARE(filter, QStringLiteral("EXCEL文件 (*.XLS)"));
        QVERIFY(chosen.has_value());
        QCOMPARE(qv::app::fromPath(*chosen), QDir(dir.path()).filePath(QStringLiteral("三班.xls")));

        whenModalOpens([](QWidget* w) { qobject_cast<QFileDialog*>(w)->reject(); });
        QVERIFY(!dialogs.saveFile({{"a", {"*.a"}}}, ".xls", "b", {}).has_value());
    }

    void waitCursorIsSetOnceAndGivesWayToBoxes() {
        QWidget parent;
        qv::app::QtDialogs dialogs(&parent);
        dialogs.waitCursor();
        // Qt stacks override cursors. If the second call pushed another one, the single restore
        // below would leave a wait cursor behind.
        dialogs.waitCursor();
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        dialogs.restoreCursor();
        QVERIFY(!QApplication::overrideCursor());

        dialogs.waitCursor();
        // Starts as true, so the check below passes only if the answer ran and found no override
        // cursor.
        bool busyOverBox = true;
        whenModalOpens([&](QWidget* w) {
            busyOverBox = QApplication::overrideCursor() != nullptr;
            qobject_cast<QMessageBox*>(w)->button(QMessageBox::Ok)->click();
        });
        static_cast<qv::Dialogs&>(dialogs).message("x");
        QVERIFY(!busyOverBox);
        // The box takes the wait cursor away for good; it does not come back when the box closes.
        QVERIFY(!dialogs.waitCursorShown());
    }
};

// Supplies a main with a QApplication, which the widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(AdaptersTest)
#include "test_adapters.moc"
