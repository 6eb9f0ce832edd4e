// The balance report window after a division, its outputs, and the statistics box's font and
// scrolling.
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtTest>
#include <cmath>
#include <memory>

#include "app/balance_view.h"
#include "app/gbk_qstring.h"
#include "app/main_window.h"
#include "support/run_command.h"
#include "support/scripted_dialogs.h"
#include "text/rules.h"
#include "xls/biff_reader.h"

using qv::app::BalanceView;
using qv::app::fromGbk;
using qv::app::MainWindow;
using qv::app::toGbk;

class BalanceViewTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<QTemporaryDir> dir_;
    qv::testing::ScriptedDialogs dialogs_;
    std::unique_ptr<MainWindow> window_;

    // `count` ranked students: boys and girls alternating, 指标分数三 falling, so the rotation
    // gives every class known members.
    void rank(int count) {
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
        dialogs_.inputs.push_back(std::to_string(classes));
        QTest::mouseClick(window_->findChild<QWidget*>(QStringLiteral("图形按钮3")),
                          Qt::LeftButton);
    }

    BalanceView* openReport() {
        QTest::mouseClick(window_->findChild<QWidget*>(QStringLiteral("图形按钮6")),
                          Qt::LeftButton);
        BalanceView* view = window_->balanceView();
        return view && view->isVisible() ? view : nullptr;
    }

    static QString cell(const BalanceView* view, int row, int column) {
        return view->model()->data(view->model()->index(row, column), Qt::DisplayRole).toString();
    }

  private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        dialogs_ = qv::testing::ScriptedDialogs{};
        MainWindow::Options options;
        options.programDir = qv::app::toPath(dir_->path());
        options.dialogs = &dialogs_;
        window_ = std::make_unique<MainWindow>(std::move(options));
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }

    void cleanup() { window_.reset(); }

    void theFifthPictureButtonStandsBesideTheFour() {
        auto* button = window_->findChild<QWidget*>(QStringLiteral("图形按钮6"));
        QVERIFY(button && button->isVisible());
        QCOMPARE(button->geometry(), QRect(822, 1, 208, 75));
        QVERIFY(button->geometry().right() < window_->width());
    }

    void beforeAnyDivisionTheReportSaysSo() {
        BalanceView* view = openReport();
        QVERIFY(view);
        QVERIFY(!view->report());
        QCOMPARE(view->model()->rowCount(), 0);
        QVERIFY(view->note()->text().contains(QStringLiteral("还没有分班")));
        QVERIFY(!view->findChild<QPushButton*>(QStringLiteral("均衡报告到EXCEL"))->isEnabled());
        QVERIFY(dialogs_.messages().empty());
    }

    void showsEveryClassThenFollowsTheNextDivision() {
        rank(10);
        divide(4);
        BalanceView* view = openReport();
        QVERIFY(view);
        // Four classes, the cohort, the spread; 10 students dealt 3, 3, 2, 2.
        QCOMPARE(view->model()->rowCount(), 6);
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
        const double expected[] = {(400 + 396 + 392) / 3.0, (399 + 395 + 391) / 3.0,
                                   (398 + 394) / 2.0, (397 + 393) / 2.0};
        for (int c = 0; c < 4; ++c) QCOMPARE(means->at(c), expected[c]);
        auto* line = qobject_cast<QLineSeries*>(series[1]);
        QVERIFY(line);
        QCOMPARE(line->count(), 2);
        QCOMPARE(line->at(0).y(), 395.5);
        QCOMPARE(line->at(1).y(), 395.5);
        QVERIFY(view->chart()->title().contains(QStringLiteral("指标分数三")));

        view->setScore(0);
        QCOMPARE(qobject_cast<QBarSeries*>(view->chart()->series()[0])->barSets()[0]->at(0),
                 (60 + 64 + 61) / 3.0);

        // The next division reaches the open report without another click.
        divide(2);
        QCOMPARE(view->model()->rowCount(), 4);
        QCOMPARE(cell(view, 0, 1), QStringLiteral("5"));
        QCOMPARE(qobject_cast<QBarSeries*>(view->chart()->series()[0])->barSets()[0]->count(), 2);

        if (qEnvironmentVariableIsSet("QV_GRAB_DIR")) {  // pictures to look at, no check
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
        pins.write("[zd]\na=1002\na1=9\n");
        pins.close();
        divide(2);
        BalanceView* view = openReport();
        QVERIFY(view);
        QCOMPARE(cell(view, 2, 1), QStringLiteral("5"));  // the cohort without the pinned one
        QVERIFY(view->apartNote()->isVisible());
        QVERIFY(view->apartNote()->text().contains(QStringLiteral("1002 学生1（9班）")));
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
        for (const auto& [button, file] : {std::pair{QStringLiteral("均衡报告到EXCEL"), xls},
                                           std::pair{QStringLiteral("均衡报告到PDF"), reportPdf},
                                           std::pair{QStringLiteral("班级名单到PDF"), listsPdf}}) {
            dialogs_.files.push_back(qv::app::toPath(file));
            QTest::mouseClick(view->findChild<QPushButton*>(button), Qt::LeftButton);
            QVERIFY2(QFile::exists(file), qPrintable(button));
        }
        QVERIFY(dialogs_.messages().empty());
        if (qEnvironmentVariableIsSet("QV_GRAB_DIR"))
            for (const QString& file : {reportPdf, listsPdf})
                QFile::copy(file, qEnvironmentVariable("QV_GRAB_DIR") + QLatin1Char('/') +
                                      QFileInfo(file).fileName());

        const auto book = qv::xls::readWorkbook(qv::app::toPath(xls));
        QVERIFY(book.workbook);
        QCOMPARE(book.workbook->sheets[0].cell(1, 1).number, 10.0);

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
            at = lists.indexOf(QStringLiteral("第%1班").arg(c), at);
            QVERIFY2(at >= 0, qPrintable(QStringLiteral("class %1").arg(c)));
            QCOMPARE(lists.mid(at).section(QLatin1Char('\n'), 0, 0).simplified(),
                     QStringLiteral("第%1班 共10人（男生5人，女生5人）").arg(c));
        }
        QVERIFY(lists.contains(QStringLiteral("第 3 页，共 3 页")));
    }

    void statisticsBoxLinesUpAndShowsClassOneAfterADivision() {
        auto* box = window_->findChild<QPlainTextEdit*>(QStringLiteral("编辑框3"));
        QVERIFY(box);
        const QFont font = box->font();
        QVERIFY(font.fixedPitch());
        // Every Latin character one width, every Chinese character another: lines that differ
        // only in their numbers line up.
        const QFontMetricsF m(font);
        for (const QString& latin : {QStringLiteral("1"), QStringLiteral(" "), QStringLiteral("."),
                                     QStringLiteral("-"), QStringLiteral("W")})
            QCOMPARE(m.horizontalAdvance(latin), m.horizontalAdvance(QStringLiteral("0")));
        for (const QString& chinese :
             {QStringLiteral("指"), QStringLiteral("一"), QStringLiteral("共")})
            QCOMPARE(m.horizontalAdvance(chinese), m.horizontalAdvance(QStringLiteral("班")));
        const QString family = QFontInfo(font).family();
        if (family == QStringLiteral("Noto Sans Mono CJK SC") || family == QStringLiteral("SimSun"))
            QCOMPARE(m.horizontalAdvance(QStringLiteral("班")),
                     2 * m.horizontalAdvance(QStringLiteral("0")));
        else
            QCOMPARE(family, QStringLiteral("WenQuanYi Micro Hei Mono"));

        rank(40);
        divide(30);  // far more lines than the box shows
        QVERIFY(box->blockCount() > 20);
        QCOMPARE(box->verticalScrollBar()->value(), 0);
        const QTextCursor top = box->cursorForPosition(QPoint(2, 2));
        QVERIFY2(top.block().text().startsWith(QStringLiteral("1班")),
                 qPrintable(top.block().text()));
    }
};

QTEST_MAIN(BalanceViewTest)
#include "test_balance_view.moc"
