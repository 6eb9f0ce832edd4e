// Every click of the main window at school to district sizes, through the real window and
// its real commands: the click's handler, the events it leaves queued and one full repaint
// of the window. The import click shows the real import window, picks the workbook and
// starts the import; its one-second progress animation sleeps, so it shows in the wall
// time and not in the CPU time. The import's run (roster and ranked table) goes on on a thread
// of its own while the animation plays, so for the import click the CPU column is the window
// thread's alone; `after_animation_ms` is the click's wall time beyond the animation's
// 1,000 ms (the window thread's own work plus any wait for the run, which the click does not
// end before) and `all_threads_cpu_ms` the CPU time of every thread of the process.
#include <benchmark/benchmark.h>
#include <time.h>

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <chrono>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "app/gbk_qstring.h"
#include "app/import_dialog.h"
#include "app/main_window.h"
#include "platform/files.h"
#include "support/scripted_dialogs.h"
#include "tables/schema.h"
#include "text/rules.h"
#include "xls/biff_writer.h"

namespace {

using qv::app::MainWindow;

// A roster as the office types it: 学号 and 姓名 as text, 性别, three scores and the total
// as numbers.
std::vector<uint8_t> rosterWorkbook(int students) {
    std::mt19937 rng(static_cast<uint32_t>(students));
    qv::xls::OutSheet sheet{"Sheet1", {}};
    auto& titles = sheet.rows.emplace_back();
    for (int c = 0; c < 7; ++c)
        titles.push_back(qv::xls::OutCell::makeText(qv::tables::recordFieldNames()[c]));
    for (int i = 0; i < students; ++i) {
        auto& row = sheet.rows.emplace_back();
        std::string name = "\xD5\xC5";  // 张 and one or two more characters
        for (int k = 0; k < 1 + i % 2; ++k) {
            name += static_cast<char>(0xB0 + rng() % 40);
            name += static_cast<char>(0xA1 + rng() % 90);
        }
        row.push_back(qv::xls::OutCell::makeText(std::to_string(20240000 + i)));
        row.push_back(qv::xls::OutCell::makeText(name));
        row.push_back(qv::xls::OutCell::makeText(rng() % 100 < 52 ? "\xC4\xD0" : "\xC5\xAE"));
        double total = 0;
        for (int k = 0; k < 3; ++k) {
            const double score = 10 + rng() % 89;
            total += score;
            row.push_back(qv::xls::OutCell::makeNumber(score));
        }
        row.push_back(qv::xls::OutCell::makeNumber(total));
    }
    return qv::xls::writeWorkbook({sheet}).bytes;
}

QAbstractButton* button(MainWindow& window, const char* name) {
    return window.findChild<QAbstractButton*>(QString::fromUtf8(name));
}

// One window over its own program folder and roster, imported once before any click is
// measured.
struct World {
    QTemporaryDir dir;
    std::filesystem::path roster;
    qv::testing::ScriptedDialogs dialogs;
    std::unique_ptr<MainWindow> window;

    explicit World(int students) {
        roster = qv::app::toPath(dir.filePath(QStringLiteral("roster.xls")));
        qv::platform::writeWholeFile(roster, rosterWorkbook(students));
        MainWindow::Options options;
        options.programDir = qv::app::toPath(dir.path());
        options.dialogs = &dialogs;
        window = std::make_unique<MainWindow>(std::move(options));
        // No pins file: one left at the machine's default place would change the division.
        window->session().paths.pins = qv::app::toPath(dir.filePath(QStringLiteral("no-pins.ini")));
        window->showImportWindow = [this] {
            qv::app::ImportDialog dialog(window->session(), window.get());
            dialog.show();
            QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("选择1")),
                              Qt::LeftButton);
            QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("开始")),
                              Qt::LeftButton);
        };
        window->show();
        (void)QTest::qWaitForWindowExposed(window.get());
        importClick();
        divideClick();
    }

    // Each click as the user makes it, then the queued events and one full repaint.
    void settle() {
        QApplication::processEvents();
        window->repaint();
    }
    void importClick() {
        dialogs.files.push_back(roster);
        dialogs.okCancelAnswers.push_back(qv::Answer::Ok);
        QTest::mouseClick(button(*window, "图形按钮1"), Qt::LeftButton);
        settle();
    }
    void divideClick() {
        dialogs.inputs.push_back("50");
        QTest::mouseClick(button(*window, "图形按钮3"), Qt::LeftButton);
        settle();
    }
    void viewClick() {
        dialogs.inputs.push_back("7");
        QTest::mouseClick(button(*window, "图形按钮4"), Qt::LeftButton);
        settle();
    }
    void exportClick() {
        dialogs.files.push_back(qv::app::toPath(dir.filePath(QStringLiteral("全部班级.xls"))));
        QTest::mouseClick(button(*window, "图形按钮5"), Qt::LeftButton);
        settle();
    }
    void headerClick(int column) {
        QHeaderView* header = window->divisionGrid()->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        settle();
    }
};

std::map<int, std::unique_ptr<World>> worlds;

World& world(int students) {
    auto& w = worlds[students];
    if (!w) w = std::make_unique<World>(students);
    return *w;
}

// Success is said with an OK/Cancel box or the status line; a plain message is a failure.
int failures(const World& w) {
    int n = 0;
    for (const auto& m : w.dialogs.messages()) n += m.kind == "message";
    return n;
}

void check(benchmark::State& state, World& w, int expectedRows) {
    if (w.window->divisionGrid()->grid().rowCount() != expectedRows)
        state.SkipWithError("the division grid does not hold every student");
    if (failures(w) > 0) state.SkipWithError("a command reported a failure");
}

double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

void BM_ImportClick(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    World& w = world(n);
    constexpr double kAnimationMs = 1000;  // ten steps of 100 ms
    double afterAnimation = 0, allThreads = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpu = processCpuMs();
        w.importClick();
        allThreads += processCpuMs() - cpu;
        afterAnimation +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count() -
            kAnimationMs;
    }
    state.counters["after_animation_ms"] =
        benchmark::Counter(afterAnimation, benchmark::Counter::kAvgIterations);
    state.counters["all_threads_cpu_ms"] =
        benchmark::Counter(allThreads, benchmark::Counter::kAvgIterations);
    w.divideClick();
    check(state, w, n);
}

void BM_DivideClick(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    World& w = world(n);
    for (auto _ : state) w.divideClick();
    check(state, w, n);
}

void BM_ViewClick(benchmark::State& state) {
    World& w = world(static_cast<int>(state.range(0)));
    for (auto _ : state) w.viewClick();
    if (w.window->classGrid()->grid().rowCount() == 0) state.SkipWithError("class 7 is empty");
}

// Alternating columns, so every click reorders: 姓名 as text, then 指标分数三.
void BM_DivisionHeaderClick(benchmark::State& state) {
    World& w = world(static_cast<int>(state.range(0)));
    int column = 1;
    for (auto _ : state) {
        w.headerClick(column);
        column = column == 1 ? 5 : 1;
    }
}

void BM_ExportClick(benchmark::State& state) {
    World& w = world(static_cast<int>(state.range(0)));
    for (auto _ : state) w.exportClick();
    if (failures(w) > 0) state.SkipWithError("the export reported a failure");
}

void sizes(benchmark::internal::Benchmark* b) {
    b->Arg(1000)->Arg(10000)->Arg(60000)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_ImportClick)->Apply(sizes)->Iterations(3);
BENCHMARK(BM_DivideClick)->Apply(sizes);
BENCHMARK(BM_ViewClick)->Apply(sizes);
BENCHMARK(BM_DivisionHeaderClick)->Apply(sizes);
BENCHMARK(BM_ExportClick)->Apply(sizes);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    worlds.clear();
    return 0;
}
