// How long the balance report window takes to fill for 60,000 students in 500 classes: the
// division table read again, the figures computed, the rows made, the list and the chart
// painted.
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "sample_students.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "win/main_window.h"
#include "win/report_window.h"
#include "win/win_support.h"

using namespace qv::bench;
using qv::testing::pump;

// Drives the real main window with scripted answers: a division first, because the report is
// opened on its result, then five rounds of refill and repaint. The exit code is 1 when the
// division did not run or the table's row count is off, so timings of a half-filled report do not
// pass.
int main() {
    qv::testing::initCommonControls();
    qv::testing::TempDir dir;
    qv::testing::ScriptedDialogs dialogs;
    qv::win::MainWindow::Options options;
    options.programDir = dir.path();
    options.dialogs = &dialogs;
    qv::win::MainWindow window(std::move(options));
    window.session().paths.pins = dir.path() / "h.ini";  // none
    ShowWindow(window.window(), SW_SHOWNORMAL);
    pump();

    constexpr int kStudents = 60000;
    constexpr int kClasses = 500;
    qv::Grid& working = window.session().ui.workingGrid;
    qv::bench::fillSampleStudents(working, kStudents);
    // Queued before the click: SendMessageW returns only once the click has been handled, so there
    // is no later chance to answer.
    dialogs.inputs.push_back(std::to_string(kClasses));
    auto t = Clock::now();
    SendMessageW(window.control("图形按钮3"), BM_CLICK, 0, 0);
    const double division = msSince(t);
    std::printf("division of %d students into %d classes: %8.1f ms\n", kStudents, kClasses,
                division);
    if (window.session().classCount != kClasses) {
        std::printf("the division did not run\n");
        return 1;
    }

    t = Clock::now();
    SendMessageW(window.control("图形按钮6"), BM_CLICK, 0, 0);
    // Paints what is pending now, so that it counts in the opening time instead of waiting for
    // pump().
    UpdateWindow(window.reportWindow().window());
    const double opened = msSince(t);
    qv::win::ReportWindow& report = window.reportWindow();
    pump();

    std::vector<double> fills, paints, charts;
    for (int round = 0; round < 5; ++round) {
        t = Clock::now();
        report.refresh();
        fills.push_back(msSince(t));
        t = Clock::now();
        // RDW_UPDATENOW paints before the call returns; without it only the invalidation would be
        // timed. RDW_ALLCHILDREN takes in the list's header, a child window.
        RedrawWindow(report.table(), nullptr, nullptr,
                     RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        paints.push_back(msSince(t));
        t = Clock::now();
        RedrawWindow(report.chart(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        charts.push_back(msSince(t));
        // Outside the timed spans, so leftover messages do not run into the next round's fill.
        pump();
    }
    std::printf("first opening of the report window:         %8.1f ms\n", opened);
    std::printf("fill of the report (median of 5):           %8.1f ms\n", median(fills));
    std::printf("repaint of its table:                       %8.1f ms\n", median(paints));
    std::printf("repaint of the chart (%d bars):            %8.1f ms\n", kClasses, median(charts));
    const int rows = ListView_GetItemCount(report.table());
    std::printf("rows the table shows:                       %8d\n", rows);
    // 500 classes must give 502 rows.
    return rows == kClasses + 2 ? 0 : 1;
}
