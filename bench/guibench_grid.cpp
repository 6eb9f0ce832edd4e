// Filling the main window's division grid (storage, model and view, up to the repaint) with
// rows of eight cells, as the division grid fill does: in one batch, and row by row.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/main_window.h"

namespace {

using Row = std::array<std::string, 8>;

std::vector<Row> makeRows(int count) {
    std::vector<Row> rows(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Row& r = rows[static_cast<std::size_t>(i)];
        r[0] = std::to_string(20240000 + i);
        r[1] = i % 3 ? "\xD5\xC5\xC8\xFD" : "\xC5\xB7\xD1\xF4\xCF\xFE\xD1\xE0";  // 张三, 欧阳晓燕
        r[2] = i % 2 ? "\xC4\xD0" : "\xC5\xAE";                                  // 男, 女
        for (int f = 3; f < 7; ++f) r[f] = std::to_string((i * 7 + f * 13) % 100);
        r[7] = std::to_string(i % 12 + 1);
    }
    return rows;
}

// One window for every benchmark, gone before the application: building it is not measured.
std::unique_ptr<QTemporaryDir> programDir;
std::unique_ptr<qv::app::MainWindow> mainWindow;

qv::app::MainWindow& window() {
    if (!mainWindow) {
        programDir = std::make_unique<QTemporaryDir>();
        qv::app::MainWindow::Options options;
        options.programDir = programDir->path().toStdString();
        mainWindow = std::make_unique<qv::app::MainWindow>(std::move(options));
        mainWindow->show();
        QApplication::processEvents();
    }
    return *mainWindow;
}

void fill(qv::Grid& grid, const std::vector<Row>& rows) {
    grid.deleteAllRows();
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        grid.insertRow(i);
        for (int c = 0; c < 8; ++c) grid.setCellText(i, c, rows[static_cast<std::size_t>(i)][c]);
    }
}

void BM_FillDivisionGridBatched(benchmark::State& state) {
    const auto rows = makeRows(static_cast<int>(state.range(0)));
    qv::app::GridView* view = window().divisionGrid();
    for (auto _ : state) {
        {
            qv::GridUpdate update(view->grid());
            fill(view->grid(), rows);
        }
        view->viewport()->repaint();
        QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FillDivisionGridBatched)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

// Without a batch every row and cell is its own model signal.
void BM_FillDivisionGridRowByRow(benchmark::State& state) {
    const auto rows = makeRows(static_cast<int>(state.range(0)));
    qv::app::GridView* view = window().divisionGrid();
    for (auto _ : state) {
        fill(view->grid(), rows);
        view->viewport()->repaint();
        QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FillDivisionGridRowByRow)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    mainWindow.reset();
    programDir.reset();
    return 0;
}
