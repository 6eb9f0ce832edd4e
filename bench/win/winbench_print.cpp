// How long printing 60,000 students in 500 classes takes, to a PostScript printer that prints
// into a file (made inside the Windows layer's prefix, as the tests make it): the class lists
// and the balance report as print jobs of their own, then the class lists from the report
// window's button after a real division, with the longest pause of the window thread while
// the pages go out.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "report/balance.h"
#include "report/class_lists.h"
#include "sample_students.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "tables/schema.h"
#include "win/main_window.h"
#include "win/printer_support.h"
#include "win/report_print.h"
#include "win/report_window.h"
#include "win/win_support.h"

using namespace qv::bench;
using qv::testing::pump;

namespace {

constexpr int kStudents = 60000;
constexpr int kClasses = 500;

// The window thread's longest pause: a 10 ms timer that notes the gaps between its ticks.
Clock::time_point lastTick;
double longestGap = 0;
void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
    const auto now = Clock::now();
    longestGap =
        std::max(longestGap, std::chrono::duration<double, std::milli>(now - lastTick).count());
    lastTick = now;
}

}  // namespace

int main() {
    const std::string failure = qv::testing::installTestPrinter();
    if (!failure.empty()) {
        std::printf("the test printer could not be made: %s\n", failure.c_str());
        return 1;
    }
    qv::testing::TempDir dir;
    qv::win::PrinterChoice printer;
    printer.device = qv::testing::kTestPrinter;

    // The print jobs alone, from the division's records.
    qv::MemoryGrid records(qv::tables::recordTitles(8));
    qv::bench::fillSampleStudents(records, kStudents, kClasses);
    auto t = Clock::now();
    std::vector<qv::report::ClassList> lists = qv::report::classLists(records, kClasses);
    std::printf("class lists of %d students in %d classes:  %8.1f ms\n", kStudents, kClasses,
                msSince(t));
    printer.output = (dir.path() / "lists.ps").wstring();
    t = Clock::now();
    const qv::win::PrintOutcome listsJob = qv::win::printClassLists(printer, lists);
    const double listsMs = msSince(t);
    const auto listsSize = std::filesystem::file_size(dir.path() / "lists.ps");
    std::printf("print job of the class lists:               %8.1f ms (%d pages, %.1f MB)\n",
                listsMs, listsJob.pages, listsSize / 1e6);

    t = Clock::now();
    const qv::report::BalanceReport figures = qv::report::computeBalance(records, kClasses);
    printer.output = (dir.path() / "report.ps").wstring();
    const qv::win::PrintOutcome reportJob = qv::win::printBalanceReport(printer, figures, 2);
    std::printf("figures and print job of the report:        %8.1f ms (%d pages)\n", msSince(t),
                reportJob.pages);
    if (listsJob.result != qv::win::PrintOutcome::Result::Printed ||
        reportJob.result != qv::win::PrintOutcome::Result::Printed) {
        std::printf("a job failed\n");
        return 1;
    }

    // From the report window's button after a real division.
    qv::testing::initCommonControls();
    qv::testing::ScriptedDialogs dialogs;
    qv::win::MainWindow::Options options;
    options.programDir = dir.path();
    options.dialogs = &dialogs;
    qv::win::MainWindow window(std::move(options));
    window.session().paths.pins = dir.path() / "h.ini";  // none
    ShowWindow(window.window(), SW_SHOWNORMAL);
    pump();
    qv::bench::fillSampleStudents(window.session().ui.workingGrid, kStudents);
    dialogs.inputs.push_back(std::to_string(kClasses));
    SendMessageW(window.control("图形按钮3"), BM_CLICK, 0, 0);
    if (window.session().classCount != kClasses) {
        std::printf("the division did not run\n");
        return 1;
    }
    SendMessageW(window.control("图形按钮6"), BM_CLICK, 0, 0);
    qv::win::ReportWindow& report = window.reportWindow();
    pump();
    const auto file = dir.path() / "window.ps";
    report.setPrinterChooser([&](HWND, std::string&) {
        qv::win::PrinterChoice p;
        p.device = qv::testing::kTestPrinter;
        p.output = file.wstring();
        return std::optional<qv::win::PrinterChoice>(p);
    });
    const UINT_PTR timer = SetTimer(nullptr, 0, 10, tick);
    lastTick = Clock::now();
    longestGap = 0;
    t = Clock::now();
    SendMessageW(report.printListsButton(), BM_CLICK, 0, 0);
    const double clicked = msSince(t);
    KillTimer(nullptr, timer);
    const auto messages = dialogs.messages();
    std::printf("class lists from the window's button:       %8.1f ms (%d pages in the file)\n",
                clicked, qv::testing::postScriptPages(qv::testing::fileText(file)));
    std::printf("the window thread's longest pause meanwhile: %7.1f ms\n", longestGap);
    return messages.size() == 1 ? 0 : 1;
}
