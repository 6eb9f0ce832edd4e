// How long the main window takes from the program's start to its first paint, and how long
// the division grid takes to fill with 60,000 rows and to paint them, and to scroll.
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "win/main_window.h"
#include "win/win_support.h"

using namespace qv::bench;
using qv::testing::pump;

// Times startup as three running totals from one starting point, then fills, repaints and scrolls
// the division grid directly, with no roster or division behind it. The exit code is 0 only if the
// list ends with exactly kRows items.
int main() {
    const auto start = Clock::now();
    qv::testing::initCommonControls();
    qv::testing::TempDir dir;
    qv::testing::ScriptedDialogs dialogs;
    // Passed by pointer like the dialogs, so it is declared before the window and outlives it.
    qv::win::ProportionalLayout layout;
    qv::win::MainWindow::Options options;
    options.programDir = dir.path();
    options.dialogs = &dialogs;
    options.layout = &layout;
    qv::win::MainWindow window(std::move(options));
    const double created = msSince(start);
    ShowWindow(window.window(), SW_SHOWNORMAL);
    UpdateWindow(window.window());
    const double firstPaint = msSince(start);
    pump();
    const double allPainted = msSince(start);
    std::printf("start to window created:        %8.1f ms\n", created);
    std::printf("start to first paint:           %8.1f ms\n", firstPaint);
    std::printf("start to every control painted: %8.1f ms\n", allPainted);

    constexpr int kRows = 60000;
    qv::Grid& grid = window.divisionGrid().grid();
    HWND list = window.divisionGrid().window();
    std::vector<double> fills, paints, scrolls;
    for (int round = 0; round < 5; ++round) {
        auto t = Clock::now();
        {
            // The inner block ends the batch before the clock is read, so work done when the batch
            // closes counts in the fill.
            qv::GridUpdate batch(grid);
            // From the second round on this clears 60,000 rows, and that is part of the fill time.
            grid.deleteAllRows();
            for (int r = 0; r < kRows; ++r) {
                grid.insertRow(r);
                grid.setCellText(r, 0, std::to_string(100000 + r));
                grid.setCellText(r, 1, "\xD1\xA7\xC9\xFA" + std::to_string(r));  // 学生
                grid.setCellText(r, 2, r % 2 ? "\xC4\xD0" : "\xC5\xAE");         // 男 女
                // Row 25 gets 75, 0, 25 and 50. The largest product, 59,999 * 6, fits an int.
                for (int c = 3; c < 7; ++c) grid.setCellText(r, c, std::to_string((r * c) % 100));
                grid.setCellText(r, 7, std::to_string(r % 30 + 1));
            }
        }
        fills.push_back(msSince(t));
        t = Clock::now();
        RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        paints.push_back(msSince(t));
        t = Clock::now();
        // Each jump is followed by its own UpdateWindow; otherwise both could end in a single
        // paint of the top rows.
        ListView_EnsureVisible(list, kRows - 1, FALSE);
        UpdateWindow(list);
        ListView_EnsureVisible(list, 0, FALSE);
        UpdateWindow(list);
        scrolls.push_back(msSince(t));
        pump();
    }
    // Of the five sorted times the third is printed, so one slow round does not move the figure.
    std::printf("fill of %d rows (median of 5):  %8.1f ms\n", kRows, median(fills));
    std::printf("repaint of the grid after it:    %8.1f ms\n", median(paints));
    std::printf("scroll to the end and back:      %8.1f ms\n", median(scrolls));
    std::printf("rows the list shows:            %8d\n", ListView_GetItemCount(list));
    return ListView_GetItemCount(list) == kRows ? 0 : 1;
}
