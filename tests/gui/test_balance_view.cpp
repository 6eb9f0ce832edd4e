// The balance report window after a division, its outputs, and the statistics box's font and
// scrolling.
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSemaphore>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <QtTest>
#include <cmath>
#include <memory>

#include "app/balance_dialog.h"
#include "app/balance_view.h"
#include "app/gbk_qstring.h"
#include "app/main_window.h"
#include "open_main_window.h"
#include "pdf/class_lists_pdf.h"
#include "support/run_command.h"
#include "support/scripted_dialogs.h"
#include "text/rules.h"
#include "xls/biff_reader.h"

using qv::app::BalanceView;
using qv::app::fromGbk;
using qv::app::MainWindow;
using qv::app::toGbk;

// Runs a function when its posted event arrives. Posted at low priority it comes after the
// update requests a window has pending, which Qt posts at that priority too.
class Step : public QObject {
  public:
    explicit Step(std::function<void()> f) : f_(std::move(f)) {}
    void post() {
        // The event queue owns the posted event and deletes it after delivery. The Step itself
        // stays with its creator and can be posted again, which a polling step does from inside
        // its own function.
        QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::LowEventPriority);
    }

  protected:
    bool event(QEvent* e) override {
        // Only the event type that post() sends runs the function. Everything else a QObject may
        // receive goes to the base class as usual.
        if (e->type() != QEvent::User) return QObject::event(e);
        f_();
        return true;
    }

  private:
    std::function<void()> f_;
};

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
  public:
    int paints = 0;

  protected:
    // Returning false lets the event go on to the widget, so counting does not keep it from
    // painting.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// Each test gets a main window of its own on a temporary directory of its own. The tests act as a
// user would: they queue answers for the dialogs, click the picture buttons, and read the report
// window or the statistics box afterwards.
class BalanceViewTest : public QObject {
    Q_OBJECT

  private:
    // Members are destroyed in reverse order, so the window goes before the scripted dialogs it
    // was given a pointer to, and before the directory it works in.
    std::unique_ptr<QTemporaryDir> dir_;
    // Answers wait in `inputs` and `files` until a dialog takes them. `shown` gathers what was put
    // up, and tests clear it when only later messages should count.
    qv::testing::ScriptedDialogs dialogs_;
    std::unique_ptr<MainWindow> window_;

    // `count` ranked students: boys and girls alternating, 指标分数三 falling, so the rotation
    // gives every class known members.
    void rank(int count) {
        // Rows are written from index 0 and the grid is not cleared first, so a test that ranks a
        // second time has to delete the old rows itself. Student i gets the number 1001 + i and
        // 400 - i as 指标分数三: student 0 has 400, student 9 has 391.
        qv::Grid& working = window_->session().ui.workingGrid;
        for (int i = 0; i < count; ++i) {
            working.insertRow(i);
            const std::vector<std::string> cells = {
                std::to_string(1001 + i),
                toGbk(QStringLiteral("学生%1").arg(i)),
                toGbk(i % 2 ? QStringLiteral("女") : QStringLiteral("男")),
                std::to_string(60 + i % 7),
                std::to_string(70 + i % 5),
                std::to_string(400 - i),
                std::to_string(530 - i + i % 7)};
            for (int c = 0; c < 7; ++c) working.setCellText(i, c, cells[c]);
        }
    }

    void divide(int classes) {
        // The class count has to be queued before the click, because the question is asked while
        // the click is still being handled.
        dialogs_.inputs.push_back(std::to_string(classes));
        QTest::mouseClick(window_->findChild<QWidget*>(QStringLiteral("图形按钮3")),
                          Qt::LeftButton);
    }

    // Gives null when there is no report window or it is not visible. The check is left to the
    // callers, since QVERIFY can only end the void function it stands in.
    BalanceView* openReport() {
        QTest::mouseClick(window_->findChild<QWidget*>(QStringLiteral("图形按钮6")),
                          Qt::LeftButton);
        BalanceView* view = window_->balanceView();
        return view && view->isVisible() ? view : nullptr;
    }

    // Reads the display text rather than the stored value, so a comparison covers the formatting
    // too, such as the two decimals in "396.00".
    static QString cell(const BalanceView* view, int row, int column) {
        return view->model()->data(view->model()->index(row, column), Qt::DisplayRole).toString();
    }

  private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        // Answers and messages left by the previous test are dropped before the new window exists.
        // The assignment keeps the object at its address, which is what the window receives next.
        dialogs_ = qv::testing::ScriptedDialogs{};
        window_ = qv::testing::openMainWindow(dir_->path(), &dialogs_);
        QVERIFY(window_);
    }

    // QtTest calls this after each test, failed ones included. The window must be gone before
    // init() replaces the directory, because replacing it deletes the old one from disk.
    void cleanup() { window_.reset(); }

    void theFifthPictureButtonStandsBesideTheFour() {
        auto* button = window_->findChild<QWidget*>(QStringLiteral("图形按钮6"));
        QVERIFY(button && button->isVisible());
        QCOMPARE(button->geometry(), QRect(822, 1, 208, 75));
        // QRect::right() is x + width - 1, here 822 + 208 - 1 = 1029, so the window must be wider
        // than that for the button to lie wholly inside.
        QVERIFY(button->geometry().right() < window_->width());
    }

    // The balancing window's seed and columns reach the search, and the report then names
    // the seed and the columns balanced.
    void theBalancingWindowsSeedAndColumnsReachTheReport() {
        rank(40);
        divide(4);
        // The second argument runs whatever it is handed at once and on this thread. That is why
        // the result text can be read as soon as start() returns.
        qv::app::BalanceDialog dialog(
            window_->session(), [](const auto& f) { f(); }, window_.get());
        QCOMPARE(dialog.seed()->text(), QStringLiteral("20240901"));
        QCOMPARE(dialog.columns()->count(), 8);  // the four scores, then their bands
        // With the scores at 0 to 3 and their bands at 4 to 7, item 6 is the band of the third
        // score (4 + 2). It starts unchecked, while the loop below finds the scores checked.
        QVERIFY(dialog.columns()->item(6)->checkState() == Qt::Unchecked);
        QCOMPARE(dialog.columns()->item(6)->text(), QStringLiteral("指标分数三分数段"));
        QCOMPARE(dialog.bands()->value(), 10);
        QCOMPARE(dialog.bands()->minimum(), 2);
        dialog.bands()->setValue(3);
        dialog.columns()->item(6)->setCheckState(Qt::Checked);
        for (int i = 0; i < 4; ++i) {
            QVERIFY(dialog.columns()->item(i)->checkState() == Qt::Checked);
            // Of the scores only 指标分数三 stays checked, so a line for 指标分数一 in the result would show
            // that the choice was ignored.
            if (dialog.columns()->item(i)->text() != QStringLiteral("指标分数三"))
                dialog.columns()->item(i)->setCheckState(Qt::Unchecked);
        }
        dialog.seed()->setText(QStringLiteral("77"));
        dialog.start();
        const QString said = dialog.result()->toPlainText();
        QVERIFY2(said.contains(QStringLiteral("种子：77")), qPrintable(said));
        // The newline and the colon pin this to a line of its own. The band's line starts with the
        // same five characters but goes on with 分数段, so it cannot satisfy this check.
        QVERIFY2(said.contains(QStringLiteral("\n指标分数三：")), qPrintable(said));
        QVERIFY2(!said.contains(QStringLiteral("指标分数一：")), qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("\n指标分数三分数段（各班同一值人数的最大差）：")),
                 qPrintable(said));

        BalanceView* view = openReport();
        QVERIFY(view);
        const QString note = view->note()->text();
        QVERIFY2(note.contains(QStringLiteral("\n种子：77  名册指纹：")), qPrintable(note));
        QVERIFY2(note.contains(QStringLiteral("均衡后最大差距：指标分数三 ")), qPrintable(note));

        // A seed that is no number is refused with a message, and nothing runs.
        dialog.seed()->setText(QStringLiteral("七"));
        // Clearing first makes the count below cover the refusal alone.
        dialogs_.shown.clear();
        dialog.start();
        QCOMPARE(dialogs_.messages().size(), std::size_t(1));
    }

    void beforeAnyDivisionTheReportSaysSo() {
        BalanceView* view = openReport();
        QVERIFY(view);
        QVERIFY(!view->report());
        QCOMPARE(view->model()->rowCount(), 0);
        QVERIFY(view->note()->text().contains(QStringLiteral("还没有分班")));
        // With no division there is nothing to write, so the output button is off, and the note
        // rather than a message box says why.
        QVERIFY(!view->findChild<QPushButton*>(QStringLiteral("balanceToWorkbook"))->isEnabled());
        QVERIFY(dialogs_.messages().empty());
    }

    void showsEveryClassThenFollowsTheNextDivision() {
        rank(10);
        divide(4);
        BalanceView* view = openReport();
        QVERIFY(view);
        // Four classes, the cohort, the spread; 10 students dealt 3, 3, 2, 2.
        QCOMPARE(view->model()->rowCount(), 6);
        // Column 4 is the mean of the first score and column 12 that of the third, which fits four
        // leading columns and four for each of four scores: 4 + 4 x 4 = 20.
        QCOMPARE(view->model()->columnCount(), 20);
        QCOMPARE(view->model()->headerData(4, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("指标分数一\n平均分"));
        const QString sizes[] = {QStringLiteral("3"), QStringLiteral("3"), QStringLiteral("2"),
                                 QStringLiteral("2")};
        for (int c = 0; c < 4; ++c) {
            QCOMPARE(cell(view, c, 0), QString::number(c + 1));
            QCOMPARE(cell(view, c, 1), sizes[c]);
        }
        QCOMPARE(cell(view, 4, 0), QStringLiteral("全体"));
        QCOMPARE(cell(view, 4, 1), QStringLiteral("10"));
        QCOMPARE(cell(view, 5, 0), QStringLiteral("最大差距"));
        // The spread row holds the largest value less the smallest, for the sizes 3 - 2 = 1.
        QCOMPARE(cell(view, 5, 1), QStringLiteral("1"));
        // Class 1 holds rows 0, 4, 8: 指标分数三 400, 396, 392.
        QCOMPARE(cell(view, 0, 12), QStringLiteral("396.00"));
        QCOMPARE(cell(view, 0, 14), QStringLiteral("392"));
        QCOMPARE(cell(view, 0, 15), QStringLiteral("400"));

        // The chart shows 指标分数三: one bar per class at its mean, the cohort's mean as a
        // level line over all bars.
        QCOMPARE(view->score(), 2);
        const auto series = view->chart()->series();
        QCOMPARE(series.size(), 2);
        auto* bars = qobject_cast<QBarSeries*>(series[0]);
        QVERIFY(bars);
        QCOMPARE(bars->barSets().size(), 1);
        const QBarSet* means = bars->barSets()[0];
        QCOMPARE(means->count(), 4);
        // Row i went to class i mod 4 and scores 400 - i. Class 2 therefore holds rows 1, 5 and 9
        // with 399, 395 and 391, a mean of 395. The four means are 396, 395, 396 and 395.
        const double expected[] = {(400 + 396 + 392) / 3.0, (399 + 395 + 391) / 3.0,
                                   (398 + 394) / 2.0, (397 + 393) / 2.0};
        // For doubles QCOMPARE allows a small relative error, so the means need not match to the
        // last bit.
        for (int c = 0; c < 4; ++c) QCOMPARE(means->at(c), expected[c]);
        auto* line = qobject_cast<QLineSeries*>(series[1]);
        QVERIFY(line);
        QCOMPARE(line->count(), 2);
        // The cohort's scores run from 400 down to 391 without a gap, so their mean is (400 + 391)
        // / 2 = 395.5. The same height at both points makes the line level.
        QCOMPARE(line->at(0).y(), 395.5);
        QCOMPARE(line->at(1).y(), 395.5);
        QVERIFY(view->chart()->title().contains(QStringLiteral("指标分数三")));

        view->setScore(0);
        // 指标分数一 is 60 + i % 7. Class 1 holds rows 0, 4 and 8, which gives 60, 64 and 61, as 8 % 7
        // is 1.
        QCOMPARE(qobject_cast<QBarSeries*>(view->chart()->series()[0])->barSets()[0]->at(0),
                 (60 + 64 + 61) / 3.0);

        // The next division reaches the open report without another click.
        divide(2);
        // Two classes plus the cohort and the spread make four rows. The chart is asked for its
        // series again below, so the test does not rely on the earlier pointers outliving the new
        // division.
        QCOMPARE(view->model()->rowCount(), 4);
        QCOMPARE(cell(view, 0, 1), QStringLiteral("5"));
        QCOMPARE(qobject_cast<QBarSeries*>(view->chart()->series()[0])->barSets()[0]->count(), 2);

        if (qEnvironmentVariableIsSet("QV_GRAB_DIR")) {  // pictures to look at, no check
            // The ten students must go first, because rank() does not clear the grid.
            window_->session().ui.workingGrid.deleteAllRows();
            rank(520);
            divide(12);
            view->setScore(2);
            view->resize(1000, 720);
            QTest::qWait(100);
            view->grab().save(qEnvironmentVariable("QV_GRAB_DIR") +
                              QStringLiteral("/balance_view.png"));
            window_->grab().save(qEnvironmentVariable("QV_GRAB_DIR") +
                                 QStringLiteral("/main_window.png"));
        }
    }

    void studentsOutsideTheClassesAreNamedApart() {
        QFile pins(dir_->filePath(QStringLiteral("h.ini")));
        rank(6);
        // The pins file lives where the platform keeps it; the session's path is replaced here.
        window_->session().paths.pins = qv::app::toPath(pins.fileName());
        QVERIFY(pins.open(QIODevice::WriteOnly));
        // Number 1002 is row 1, 学生1, pinned to class 9. A division into two classes has no class
        // 9, so this student is listed apart and the cohort falls from 6 to 5.
        pins.write("[zd]\na=1002\na1=9\n");
        // Closing flushes the text to disk, which has to happen before the division reads the
        // pins.
        pins.close();
        divide(2);
        BalanceView* view = openReport();
        QVERIFY(view);
        // Classes 1 and 2 take rows 0 and 1 of the table, so the cohort stands in row 2.
        QCOMPARE(cell(view, 2, 1), QStringLiteral("5"));  // the cohort without the pinned one
        QVERIFY(view->apartNote()->isVisible());
        QVERIFY(view->apartNote()->text().contains(QStringLiteral("1002 学生1（9班）")));
    }

    // On a 1366 x 768 screen (its taskbar leaves 728 pixels) the window fits, every column is
    // in sight without scrolling, the cohort and spread rows too; at 50 classes the chart
    // numbers every k-th class and scales its axis to the means.
    void fitsA1366By768WorkArea() {
        rank(300);
        divide(12);
        BalanceView* view = openReport();
        QVERIFY(view);
        const QRect work(0, 0, 1366, 728);
        // The work area is passed in, so the outcome for this size does not hang on the screen the
        // test runs on.
        view->placeIn(work);
        QTest::qWait(50);
        // frameGeometry() counts the title bar and borders as well, which take up room on the
        // screen just as the contents do.
        QVERIFY2(work.contains(view->frameGeometry()),
                 qPrintable(QStringLiteral("%1x%2")
                                .arg(view->frameGeometry().width())
                                .arg(view->frameGeometry().height())));
        QVERIFY(view->width() > 1000);
        auto* table = view->findChild<QTableView*>(QStringLiteral("balanceTable"));
        QVERIFY(table);
        QVERIFY(!table->horizontalScrollBar()->isVisible());
        // A cell in the last row stands for the whole height of the table: if the rows needed
        // scrolling, its rectangle would fall outside the viewport. The hidden horizontal scroll
        // bar covers the width.
        const QModelIndex spread = view->model()->index(view->model()->rowCount() - 1, 15);
        QCOMPARE(cell(view, view->model()->rowCount() - 1, 0), QStringLiteral("最大差距"));
        QVERIFY(table->viewport()->rect().contains(table->visualRect(spread)));

        divide(50);
        QTest::qWait(50);
        // At this width every class has room for its number; in a narrow window every k-th.
        auto labels = [view] {
            auto* x = qobject_cast<QCategoryAxis*>(view->chart()->axes(Qt::Horizontal).value(0));
            return x ? x->categoriesLabels() : QStringList();
        };
        QCOMPARE(labels().size(), 50);
        const QSize wide = view->size();
        view->resize(640, wide.height());
        QTest::qWait(50);
        // With labels at multiples of k, k = 2 leaves 25 of the 50 and k = 10 leaves five, the
        // lowest count allowed. The label "10" appears for k = 2, 5 or 10.
        QVERIFY2(labels().size() >= 5 && labels().size() < 50, qPrintable(labels().join(u' ')));
        QVERIFY(labels().contains(QStringLiteral("10")));
        view->resize(wide);
        auto* y = qobject_cast<QValueAxis*>(view->chart()->axes(Qt::Vertical).value(0));
        QVERIFY(y);
        // 指标分数三 runs from 400 down to 101: the means lie about 50 apart near 250.
        QVERIFY2(y->min() > 150 && y->max() < 350, qPrintable(QString::number(y->min())));
        if (qEnvironmentVariableIsSet("QV_GRAB_DIR")) {  // pictures to look at, no check
            view->placeIn(view->screen()->availableGeometry());
            QTest::qWait(300);
            view->grab().save(qEnvironmentVariable("QV_GRAB_DIR") +
                              QStringLiteral("/balance_view_50.png"));
            if (qEnvironmentVariableIsSet("QV_GRAB_PAUSE")) QTest::qWait(4000);
        }
        view->setSmallCharts(true);
        // Each of the four small charts carries the same two series as the large one, the class
        // bars and the cohort's line.
        for (int k = 0; k < 4; ++k) QCOMPARE(view->smallChart(k)->series().size(), 2);
        if (qEnvironmentVariableIsSet("QV_GRAB_DIR")) {
            QTest::qWait(300);
            view->grab().save(qEnvironmentVariable("QV_GRAB_DIR") +
                              QStringLiteral("/balance_view_small.png"));
        }
    }

    void outputsThroughTheSaveDialog() {
        rank(30);
        divide(3);
        BalanceView* view = openReport();
        QVERIFY(view);
        const QString xls = dir_->filePath(QStringLiteral("report.xls"));
        const QString reportPdf = dir_->filePath(QStringLiteral("report.pdf"));
        const QString listsPdf = dir_->filePath(QStringLiteral("lists.pdf"));
        dialogs_.shown.clear();  // only what the outputs say counts here
        for (const auto& [button, file] :
             {std::pair{QStringLiteral("balanceToWorkbook"), xls},
              std::pair{QStringLiteral("balanceToPdf"), reportPdf},
              std::pair{QStringLiteral("classListsToPdf"), listsPdf}}) {
            // One file name is queued per click and used up by that click's save dialog, so the
            // three outputs cannot take each other's names.
            dialogs_.files.push_back(qv::app::toPath(file));
            QTest::mouseClick(view->findChild<QPushButton*>(button), Qt::LeftButton);
            // The file can be checked right away because the click returns only when the output is
            // finished, even for the class lists, which another thread writes.
            QVERIFY2(QFile::exists(file), qPrintable(button));
            // The window says what was written, and stays in front.
            const QString note = view->note()->text();
            QVERIFY2(note.contains(QFileInfo(file).fileName()), qPrintable(note));
            // Three classes make three pages, one for each class.
            if (file == listsPdf)
                QVERIFY2(note.contains(QStringLiteral("（3页）")), qPrintable(note));
        }
        // Success is told in the window's note, so a message box here would mean that something
        // failed.
        QVERIFY(dialogs_.messages().empty());
        if (qEnvironmentVariableIsSet("QV_GRAB_DIR"))
            for (const QString& file : {reportPdf, listsPdf})
                QFile::copy(file, qEnvironmentVariable("QV_GRAB_DIR") + QLatin1Char('/') +
                                      QFileInfo(file).fileName());

        const auto book = qv::xls::readWorkbook(qv::app::toPath(xls));
        QVERIFY(book.workbook);
        // Row 1 lies below the headings and belongs to class 1. Column 1 is its size, as in the
        // window's table: 30 students in 3 classes give 10. It is compared as a number, so the
        // sheet must not hold it as text.
        QCOMPARE(book.workbook->sheets[0].cell(1, 1).number, 10.0);

        // pdftotext has to be installed for this test. The final "-" sends the text to standard
        // output, and -layout keeps the table's cells in their places on the line.
        const auto [status, reportText] =
            qv::testing::runCommand("pdftotext -layout '" + reportPdf.toStdString() + "' -");
        QCOMPARE(status, 0);
        const QString report = QString::fromStdString(reportText);
        QVERIFY(report.contains(QStringLiteral("均衡报告（3个班，共30名学生）")));
        QVERIFY(report.contains(QStringLiteral("最大差距")));
        QVERIFY(report.contains(QStringLiteral("各班指标分数三平均分")));  // the chart's title

        const auto [listStatus, listText] =
            qv::testing::runCommand("pdftotext '" + listsPdf.toStdString() + "' -");
        QCOMPARE(listStatus, 0);
        const QString lists = QString::fromStdString(listText);
        int at = 0;
        for (int c = 1; c <= 3; ++c) {
            // Each search starts where the previous heading was found, so the classes must also
            // come in ascending order in the file.
            at = lists.indexOf(QStringLiteral("第%1班").arg(c), at);
            QVERIFY2(at >= 0, qPrintable(QStringLiteral("class %1").arg(c)));
            // Takes the text from the heading to the end of its line and reduces runs of spaces to
            // one, since the gap pdftotext leaves can vary. Class 1 holds rows 0, 3, 6 up to 27,
            // of which five are even and so boys.
            QCOMPARE(lists.mid(at).section(QLatin1Char('\n'), 0, 0).simplified(),
                     QStringLiteral("第%1班 共10人（男生5人，女生5人）").arg(c));
        }
        QVERIFY(lists.contains(QStringLiteral("第 3 页，共 3 页")));
    }

    void classListsAreWrittenWhileTheWindowGoesOn_data() {
        // init() and cleanup() run around each data row, so a row that closes the windows does not
        // affect the next one.
        QTest::addColumn<bool>("closeWindows");
        QTest::addColumn<bool>("writerFails");
        QTest::newRow("written") << false << false;
        QTest::newRow("both windows closed meanwhile") << true << false;
        QTest::newRow("the writer fails") << false << true;
    }

    // The class lists are written on a thread of their own. The writer is held until the
    // window has shown, inside the writing, that it repaints, shows the progress and refuses
    // another command; then it runs to its end.
    void classListsAreWrittenWhileTheWindowGoesOn() {
        QFETCH(bool, closeWindows);
        QFETCH(bool, writerFails);
        rank(30);
        divide(3);
        BalanceView* view = openReport();
        QVERIFY(view);
        const QString file = dir_->filePath(QStringLiteral("lists.pdf"));

        // Starts with no permit, so the writer blocks at its first acquire until a step on the
        // window thread releases one.
        QSemaphore held;
        bool writerThreadIsAnother = false, heldInVain = false;
        QThread* const windowThread = QThread::currentThread();
        // The writer uses this function's locals by reference from another thread. That holds
        // because the click further down does not return before the writing has ended, and the
        // flags are read only after it.
        view->setClassListsWriter([&](const std::vector<qv::report::ClassList>& lists,
                                      std::string& why, const qv::pdf::PageProgress& progress) {
            writerThreadIsAnother = QThread::currentThread() != windowThread;
            // Released by the window thread's checks; a window thread that waits for the
            // writer instead would never release it (the bound only ends such a failure).
            heldInVain = !held.tryAcquire(1, 60000);
            // An empty result together with a reason is how the writer reports failure. The reason
            // turns up again at the end of the message checked below.
            if (writerFails) {
                why = "PDF";
                return std::vector<uint8_t>{};
            }
            return qv::pdf::classListsPdf(lists, why, progress);
        });

        PaintCounter counter;
        window_->installEventFilter(&counter);
        bool sawWriting = false, busy = false, progressShown = false, buttonsOff = false;
        bool divisionRefused = false, repainted = false;
        int paintsBefore = 0;
        // Last link of the chain. The windows are closed before the release, so they close while
        // the writer is certainly still at work. Without the release the writer would sit out its
        // whole time limit.
        Step afterRepaint([&] {
            repainted = counter.paints > paintsBefore;
            if (closeWindows) {
                view->close();
                window_->close();
            }
            held.release();
        });
        // Findings are stored in flags and checked after the click. A failing QVERIFY in here
        // would leave only the lambda, and the step that releases the writer might then not be
        // posted.
        Step whileWriting([&] {
            sawWriting = true;
            busy = window_->session().busy();
            progressShown = view->progressBar()->isVisible();
            buttonsOff =
                !view->findChild<QPushButton*>(QStringLiteral("classListsToPdf"))->isEnabled();
            if (qEnvironmentVariableIsSet("QV_GRAB_DIR") && !closeWindows && !writerFails)
                view->grab().save(qEnvironmentVariable("QV_GRAB_DIR") +
                                  QStringLiteral("/balance_view_writing.png"));
            // The queued answer serves as a probe: a division that went ahead would take it and
            // leave the queue empty. It is cleared afterwards so that no later question picks it
            // up.
            dialogs_.inputs.push_back("2");
            QTest::mouseClick(window_->findChild<QWidget*>(QStringLiteral("图形按钮3")),
                              Qt::LeftButton);
            divisionRefused = dialogs_.inputs.size() == 1;  // its class count was not asked for
            dialogs_.inputs.clear();
            // The count is taken just before the update is requested, so paints from earlier do
            // not pass for the new one.
            paintsBefore = counter.paints;
            window_->update();
            afterRepaint.post();
        });
        std::function<void()> untilWriting;
        // This step and untilWriting refer to each other, so the function is declared first and
        // filled in afterwards. The step posts itself again until the writing has begun, then
        // hands over to whileWriting.
        Step waitForWriting([&] { view->writing() ? whileWriting.post() : untilWriting(); });
        untilWriting = [&] { waitForWriting.post(); };
        // Polling has to start before the click, because the click returns only after the writing.
        // The steps run in the event loop that turns in the meantime.
        untilWriting();

        dialogs_.shown.clear();
        dialogs_.files.push_back(qv::app::toPath(file));
        QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("classListsToPdf")),
                          Qt::LeftButton);
        // In the row that closes them, both windows are only closed and not destroyed, so `view`
        // and `window_` can still be used for the checks below.
        window_->removeEventFilter(&counter);

        // Comes first because after a timeout the writer went on unheld, and the flags below would
        // say little.
        QVERIFY(!heldInVain);
        QVERIFY(sawWriting);
        QVERIFY(writerThreadIsAnother);
        QVERIFY(busy);
        QVERIFY(progressShown);
        QVERIFY(buttonsOff);
        QVERIFY(divisionRefused);
        QVERIFY(repainted);
        // However the writing ended, the window must be back in its idle state: session free,
        // progress hidden, button usable again.
        QVERIFY(!view->writing());
        QVERIFY(!window_->session().busy());
        QVERIFY(!view->progressBar()->isVisible());
        QVERIFY(view->findChild<QPushButton*>(QStringLiteral("classListsToPdf"))->isEnabled());

        if (writerFails) {
            // A failed writing must not leave a file behind, not even an empty one.
            QVERIFY(!QFile::exists(file));
            QCOMPARE(dialogs_.messages().size(), std::size_t(1));
            QCOMPARE(fromGbk(dialogs_.messages()[0].text), QStringLiteral("保存失败：PDF"));
            return;
        }
        QVERIFY(dialogs_.messages().empty());
        const auto [status, text] =
            qv::testing::runCommand("pdftotext '" + file.toStdString() + "' -");
        QCOMPARE(status, 0);
        const QString lists = QString::fromStdString(text);
        // Without -layout the gap in the heading may come out as one space or two, so both forms
        // are accepted.
        for (int c = 1; c <= 3; ++c)
            QVERIFY2(lists.contains(QStringLiteral("第%1班 共10人").arg(c)) ||
                         lists.contains(QStringLiteral("第%1班  共10人").arg(c)),
                     qPrintable(QStringLiteral("class %1").arg(c)));
        QVERIFY(lists.contains(QStringLiteral("第 3 页，共 3 页")));
    }

    void statisticsBoxFontMakesAChineseCharacterTwoLatinOnes() {
        const QString wanted = QStringLiteral("Noto Sans Mono CJK SC");
        if (!QFontDatabase::hasFamily(wanted))
            QSKIP(
                "Noto Sans Mono CJK SC is not installed (Debian package fonts-noto-cjk, "
                "which setup.sh installs): the statistics box falls back to a font whose "
                "Chinese characters are not two Latin ones wide");
        auto* box = window_->findChild<QPlainTextEdit*>(QStringLiteral("编辑框3"));
        QVERIFY(box);
        const QFont font = box->font();
        // fixedPitch() only tells what was asked for. QFontInfo below reports the font really in
        // use, so a silent substitute is caught there.
        QVERIFY(font.fixedPitch());
        QCOMPARE(QFontInfo(font).family(), wanted);
        // In whole pixels, as the box lays its text out, and in fractions.
        const QFontMetrics m(font);
        const QFontMetricsF f(font);
        qInfo("statistics box: %s %.1f pt, 中 %d px, a %d px (%.3f / %.3f)",
              qPrintable(QFontInfo(font).family()), font.pointSizeF(),
              m.horizontalAdvance(QStringLiteral("中")), m.horizontalAdvance(QStringLiteral("a")),
              f.horizontalAdvance(QStringLiteral("中")), f.horizontalAdvance(QStringLiteral("a")));
        // Without this a font that measures nothing would pass the next comparison as 0 = 2 x 0.
        QVERIFY(m.horizontalAdvance(QStringLiteral("a")) > 0);
        QCOMPARE(m.horizontalAdvance(QStringLiteral("中")),
                 2 * m.horizontalAdvance(QStringLiteral("a")));
        QCOMPARE(f.horizontalAdvance(QStringLiteral("中")),
                 2 * f.horizontalAdvance(QStringLiteral("a")));

        // Every line the box shows after a division is as wide as its characters counted in
        // columns (Chinese two, everything else one): no character comes from another font
        // of other widths, so the spaces line the columns up as they intend.
        rank(40);
        divide(4);
        const int column = m.horizontalAdvance(QStringLiteral("0"));
        int lines = 0;
        for (QTextBlock b = box->document()->begin(); b.isValid(); b = b.next()) {
            const QString line = b.text();
            if (line.isEmpty()) continue;
            int columns = 0;
            // A line starting with "1班" counts 1 + 2 = 3 columns for those two characters.
            for (const QChar c : line) columns += c.unicode() >= 0x2E80 ? 2 : 1;
            QCOMPARE(m.horizontalAdvance(line), columns * column);
            ++lines;
        }
        // One line with text for each of the four classes. It also keeps the loop from passing on
        // an empty box.
        QCOMPARE(lines, 4);
    }

    void statisticsBoxShowsClassOneAfterADivision() {
        auto* box = window_->findChild<QPlainTextEdit*>(QStringLiteral("编辑框3"));
        QVERIFY(box);
        rank(40);
        divide(30);  // far more lines than the box shows
        QVERIFY(box->blockCount() > 20);
        // Filling the box must leave it scrolled to the top, not at the last line added.
        QCOMPARE(box->verticalScrollBar()->value(), 0);
        // Asks which text lies at the top left corner of the visible area, so the check concerns
        // what the user sees and not just the scroll bar's number.
        const QTextCursor top = box->cursorForPosition(QPoint(2, 2));
        QVERIFY2(top.block().text().startsWith(QStringLiteral("1班")),
                 qPrintable(top.block().text()));
    }
};

// Supplies main() with a QApplication and runs the private slots as tests. The moc include after
// it is needed because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(BalanceViewTest)
#include "test_balance_view.moc"
