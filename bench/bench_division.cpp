// The whole division command (input, assignment with a pins file of 22 pins, the table
// written to disk, the division grid fill and the class statistics), and the class view.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "../tests/support/scripted_dialogs.h"
#include "grid/grid.h"
#include "platform/files.h"
#include "session/commands.h"
#include "session/session.h"
#include "startup/provision.h"

namespace fs = std::filesystem;
using namespace qv;

namespace {

// Times the division command and the class view from end to end, with in-memory controls and a
// real temporary directory. Window sets up the directory, the session, a ranked roster and the
// pins file, and removes the directory when it goes. Each command reads one queued dialog input,
// so the loops push one before every call. Checks after the loops turn a command that did nothing
// into an error instead of a very fast time.
std::vector<std::string> titles(int n) {
    return std::vector<std::string>(n, "t");
}

struct Window {
    explicit Window(int students) {
        dir = fs::temp_directory_path() / ("quorvel-bench-division-" + std::to_string(students));
        // Clears what an interrupted run may have left. The name depends only on the number of
        // students, so two windows of the same size must not exist at once.
        fs::remove_all(dir);
        fs::create_directories(dir);
        startup::provision(dir);
        session = std::make_unique<Session>(
            MainControls{working, divisionGrid, classGrid, statistics, status, classCountBox,
                         viewClassBox, viewClassLabel, dialogs},
            DataPaths{dir, dir / "h.ini"});

        // Ranked students: boys then girls, 指标分数三 descending within each.
        std::mt19937 random(7);
        std::uniform_int_distribution<int> score(40, 100);
        for (int i = 0; i < students; ++i) {
            working.insertRow(i);
            working.setCellText(i, 0, std::to_string(2024000000 + i));
            working.setCellText(i, 1, "\xD5\xC5\xC8\xFD");
            working.setCellText(i, 2, i < students / 2 ? "\xC4\xD0" : "\xC5\xAE");
            const int s1 = score(random), s2 = score(random);
            // With 1,000 students each half has 500: row 0 gets 100, row 250 gets 70, row 499 gets
            // 41, and row 500 starts again at 100. Fewer than two students would divide by zero.
            const int s3 = 100 - (i % (students / 2)) * 60 / (students / 2);
            working.setCellText(i, 3, std::to_string(s1));
            working.setCellText(i, 4, std::to_string(s2) + ".5");
            working.setCellText(i, 5, std::to_string(s3));
            working.setCellText(i, 6, std::to_string(s1 + s2 + s3));
        }
        // 22 pins spread over the roster.
        std::string ini = "; pinned students\r\n[zd]\r\n";
        // Each pin is two entries, a letter for the student number and the letter with 1 for the
        // class. For k = 21 and 1,000 students the step is 45, giving v=2024000945 and v1=1. The
        // classes are 1 to 3, so a division needs at least three.
        for (int k = 0; k < 22; ++k) {
            const char letter = static_cast<char>('a' + k);
            ini += std::string(1, letter) + "=" + std::to_string(2024000000 + k * (students / 22)) +
                   "\r\n" + letter + "1=" + std::to_string(k % 3 + 1) + "\r\n";
        }
        platform::writeWholeFile(session->paths.pins,
                                 {reinterpret_cast<const uint8_t*>(ini.data()), ini.size()});
    }
    ~Window() {
        // The session goes first, so that it no longer uses the directory when that is deleted.
        // The error code overload keeps a failed removal from throwing out of the destructor.
        session.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    fs::path dir;
    MemoryGrid working{titles(7)}, divisionGrid{titles(8)}, classGrid{titles(8)};
    MemoryText statistics, status, classCountBox, viewClassBox, viewClassLabel;
    testing::ScriptedDialogs dialogs;
    // Declared last because it works on the controls and dialogs above, which must exist before it
    // and outlive it.
    std::unique_ptr<Session> session;
};

void BM_Divide(benchmark::State& state) {
    Window w(static_cast<int>(state.range(0)));
    const std::string classes = std::to_string(state.range(1));
    for (auto _ : state) {
        w.dialogs.inputs.push_back(classes);
        commands::divide(*w.session);
    }
    if (w.session->classCount != state.range(1) || w.divisionGrid.rowCount() != state.range(0))
        state.SkipWithError("the division did not complete");
    w.dialogs.shown.clear();
}
BENCHMARK(BM_Divide)
    ->Args({1000, 10})
    ->Args({10000, 50})
    ->Args({100000, 500})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_ViewClass(benchmark::State& state) {
    Window w(static_cast<int>(state.range(0)));
    w.dialogs.inputs.push_back(std::to_string(state.range(1)));
    // The view needs a finished division, which runs here outside the timed loop.
    commands::divide(*w.session);
    for (auto _ : state) {
        w.dialogs.inputs.push_back("1");
        commands::promptedView(*w.session);
    }
    if (w.classGrid.rowCount() == 0) state.SkipWithError("nothing listed");
}
BENCHMARK(BM_ViewClass)
    ->Args({10000, 50})
    ->Args({100000, 500})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
