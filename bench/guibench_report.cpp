// The balance report of a district-sized division: the figures, the chart of the class means
// drawn into an image, the report PDF with its chart, and the class lists PDF (alone, and from
// the report window, where it is written on a thread of its own while the window goes on).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtTest>
#include <random>
#include <string>

#include "app/balance_chart.h"
#include "app/balance_pdf.h"
#include "app/balance_view.h"
#include "app/gbk_qstring.h"
#include "app/main_window.h"
#include "pdf/class_lists_pdf.h"
#include "report/balance.h"
#include "report/class_lists.h"
#include "support/scripted_dialogs.h"
#include "tables/schema.h"

namespace {

// `students` records dealt into `classes` classes as the division deals them: boys, then
// girls, each by 指标分数三 falling.
qv::MemoryGrid division(int students, int classes) {
    qv::MemoryGrid grid(qv::tables::recordTitles(8));
    // The fixed seed gives the same records for the same arguments, so benchmarks of equal size
    // work on equal data.
    std::mt19937 random(11);
    std::uniform_int_distribution<int> score(40, 100);
    qv::GridUpdate batch(grid);
    for (int i = 0; i < students; ++i) {
        grid.insertRow(i);
        const int s1 = score(random), s2 = score(random);
        // With 60,000 students each half has 30,000: record 0 gets 100, record 15,000 gets 70,
        // record 29,999 gets 41, and record 30,000 starts again at 100. At least two students are
        // needed, or the division is by zero.
        const int s3 = 100 - (i % (students / 2)) * 60 / (students / 2);
        // The classes are dealt in turn, so their sizes differ by at most one: with 50 classes,
        // record 49 goes to class 50 and record 50 to class 1 again.
        const std::string cells[] = {std::to_string(2024000000 + i),
                                     "\xD5\xC5\xC8\xFD",
                                     i < students / 2 ? "\xC4\xD0" : "\xC5\xAE",
                                     std::to_string(s1),
                                     std::to_string(s2),
                                     std::to_string(s3),
                                     std::to_string(s1 + s2 + s3),
                                     std::to_string(i % classes + 1)};
        for (int c = 0; c < 8; ++c) grid.setCellText(i, c, cells[c]);
    }
    return grid;
}

void BM_BalanceFigures(benchmark::State& state) {
    const int students = static_cast<int>(state.range(0)),
              classes = static_cast<int>(state.range(1));
    const qv::MemoryGrid grid = division(students, classes);
    for (auto _ : state) benchmark::DoNotOptimize(qv::report::computeBalance(grid, classes));
    state.SetItemsProcessed(state.iterations() * students);
}
BENCHMARK(BM_BalanceFigures)
    ->Args({1000, 20})
    ->Args({10000, 50})
    ->Args({60000, 500})
    ->Args({100000, 500})
    ->Unit(benchmark::kMillisecond);

void BM_ClassLists(benchmark::State& state) {
    const int students = static_cast<int>(state.range(0)),
              classes = static_cast<int>(state.range(1));
    const qv::MemoryGrid grid = division(students, classes);
    for (auto _ : state) benchmark::DoNotOptimize(qv::report::classLists(grid, classes));
}
BENCHMARK(BM_ClassLists)->Args({60000, 500})->Unit(benchmark::kMillisecond);

// The chart as the report window builds it, drawn into a 1000 x 600 image.
void BM_ChartDrawn(benchmark::State& state) {
    const int students = static_cast<int>(state.range(0)),
              classes = static_cast<int>(state.range(1));
    // The grid is a temporary that is gone after this statement, so the report must hold its own
    // figures. The work also stays outside the timed loop.
    const auto report = qv::report::computeBalance(division(students, classes), classes);
    // The view takes ownership of the chart, which therefore needs no delete.
    QChartView view(new QChart);
    // The view is never shown, so its size is set by hand to match the image.
    view.resize(1000, 600);
    QImage image(1000, 600, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        qv::app::drawClassMeans(*view.chart(), report, 2);
        // An image allows one active painter at a time; this one ends with the iteration, before
        // the next is made.
        QPainter painter(&image);
        view.render(&painter);
    }
}
BENCHMARK(BM_ChartDrawn)->Args({10000, 50})->Args({60000, 500})->Unit(benchmark::kMillisecond);

void BM_BalancePdf(benchmark::State& state) {
    const int students = static_cast<int>(state.range(0)),
              classes = static_cast<int>(state.range(1));
    const auto report = qv::report::computeBalance(division(students, classes), classes);
    std::string why;
    for (auto _ : state) {
        const auto bytes = qv::app::balancePdf(report, 2, why);
        // Overwritten in each iteration, so the counter shows the size of the last PDF.
        state.counters["bytes"] = static_cast<double>(bytes.size());
    }
}
BENCHMARK(BM_BalancePdf)->Args({60000, 500})->Unit(benchmark::kMillisecond);

void BM_ClassListsPdf(benchmark::State& state) {
    const int students = static_cast<int>(state.range(0)),
              classes = static_cast<int>(state.range(1));
    const auto lists = qv::report::classLists(division(students, classes), classes);
    std::string why;
    for (auto _ : state) {
        const auto bytes = qv::pdf::classListsPdf(lists, why);
        state.counters["bytes"] = static_cast<double>(bytes.size());
    }
}
BENCHMARK(BM_ClassListsPdf)
    ->Args({10000, 50})
    ->Args({60000, 500})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The class lists PDF saved from the report window after a division of `students` into
// `classes`: the time until the file is in place, and the longest stretch in which the window
// thread handled no event (a 10 ms timer ticks on it meanwhile).
void BM_ClassListsPdfFromTheWindow(benchmark::State& state) {
    const int students = static_cast<int>(state.range(0)),
              classes = static_cast<int>(state.range(1));
    // The directory and the dialogs are declared before the window, so they are destroyed after
    // it; the window holds a pointer to the dialogs.
    QTemporaryDir dir;
    qv::testing::ScriptedDialogs dialogs;
    qv::app::MainWindow::Options options;
    options.programDir = qv::app::toPath(dir.path());
    options.dialogs = &dialogs;
    qv::app::MainWindow window(std::move(options));
    window.show();
    {
        // The inner block ends the batch before the division is started below, so the command
        // meets a finished grid.
        const qv::MemoryGrid ranked = division(students, classes);
        qv::Grid& working = window.session().ui.workingGrid;
        qv::GridUpdate batch(working);
        for (int i = 0; i < students; ++i) {
            working.insertRow(i);
            // Column 7, the class, is left out, because the division command is what assigns it.
            for (int c = 0; c < 7; ++c) working.setCellText(i, c, ranked.cellText(i, c));
        }
    }
    // Queued before the click, since mouseClick delivers the event directly and the command asks
    // for the number of classes during it.
    dialogs.inputs.push_back(std::to_string(classes));
    QTest::mouseClick(window.findChild<QWidget*>(QStringLiteral("图形按钮3")), Qt::LeftButton);
    // Fetched only after the division, whose report this view shows.
    qv::app::BalanceView* view = window.balanceView();
    auto* save = view->findChild<QPushButton*>(QStringLiteral("classListsToPdf"));
    const QString file = dir.filePath(QStringLiteral("lists.pdf"));
    dialogs.shown.clear();  // the division's own messages

    QElapsedTimer sinceTick;
    qint64 longest = 0;
    QTimer tick;
    tick.setInterval(10);
    // restart returns the milliseconds since the last tick and starts again from zero. Ticks at
    // 10, 20 and 95 ms give 10, 10 and 75, so the longest pause is 75; a window that is never held
    // up stays near 10.
    QObject::connect(&tick, &QTimer::timeout,
                     [&] { longest = std::max(longest, sinceTick.restart()); });
    for (auto _ : state) {
        dialogs.files.push_back(qv::app::toPath(file));
        // Reset for each save, so the counter reports the last iteration only.
        longest = 0;
        sinceTick.start();
        tick.start();
        // The timer can tick only while the click's handler lets events through, so a save that
        // blocked the window thread would give no ticks at all.
        QTest::mouseClick(save, Qt::LeftButton);
        tick.stop();
        // Adds the stretch after the last tick, which no tick has measured. Without any tick this
        // is the whole save.
        longest = std::max(longest, sinceTick.elapsed());
    }
    state.counters["longest_pause_ms"] = static_cast<double>(longest);
    state.counters["bytes"] = static_cast<double>(QFileInfo(file).size());
    // The division's messages were cleared above, so a message found here came with the saving and
    // marks the run as failed.
    if (!dialogs.messages().empty()) state.SkipWithError("the window showed a message");
}
// Wall time is used because the PDF is written on another thread, whose work the processor time of
// this one does not contain.
BENCHMARK(BM_ClassListsPdfFromTheWindow)
    ->Args({60000, 500})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // Qt chooses its platform plugin while QApplication is constructed, so the variable must be
    // set before that. A value already given is kept, which lets the benchmarks run on a real
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Takes argc by reference and removes the options Qt knows, so Google Benchmark sees only the
    // rest. Whatever neither of them knows ends the program with 1 below.
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
