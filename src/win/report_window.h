// The balance report window (均衡报告): every class's figures with the cohort and the spread
// at the bottom, the students outside the classes, and the report as a workbook. It stays
// open beside the main window and follows every division.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "forms/layout_ratios.h"
#include "report/balance.h"
#include "session/session.h"
#include "win/report_print.h"
#include "win/top_level_window.h"

namespace qv::win {

class ReportWindow : public TopLevelWindow {
  public:
    // Runs an output through the main window's busy guard.
    using Runner = std::function<void(const std::function<void()>&)>;

    // Creates the window, hidden, owned by `owner` (it stays above it and closes with it).
    ReportWindow(HWND owner, Session& session, Runner run);
    ~ReportWindow() override;

    HWND table() const { return table_; }      // the figures, a list in virtual mode
    HWND note() const { return note_; }        // what the table shows, or why nothing
    HWND apartNote() const { return apart_; }  // the students outside the classes
    HWND workbookButton() const { return workbookButton_; }
    HWND printListsButton() const { return printListsButton_; }
    HWND printReportButton() const { return printReportButton_; }
    HWND scoreBox() const { return scoreBox_; }  // which score the chart shows
    HWND chart() const { return chart_; }
    HWND smallChartsBox() const { return smallChartsBox_; }  // the four scores at once
    HWND scoreBand() const { return band_; }                 // the scores' names over their columns

    // Sizes and places the window inside `workArea` (in screen pixels): the size its table
    // and chart want at the window's density, at most the work area, in its middle.
    void placeIn(const layout::Rect& workArea);

    // The score whose class means the chart shows: 0 .. 3 (指标分数一 .. 总分).
    int score() const { return score_; }
    void setScore(int score);

    // Reads the last division again and shows it. The main window calls it after every
    // division; whoever changes a division calls it afterwards.
    void refresh();
    // Shows the window in front, its figures read afresh.
    void show();

    const std::optional<report::BalanceReport>& report() const { return report_; }
    // The number of class rows; the cohort and the spread rows follow them.
    int classRows() const { return classRows_; }

    // The report as a workbook, through the save dialog.
    void saveWorkbook();

    // The class lists, or the report with the chart of the chosen score, through the print
    // dialog. The pages are sent by a thread of their own while the window goes on; the
    // command ends when the job has ended, with a message saying what happened.
    void printClassLists();
    void printReport();
    bool printing() const { return printing_; }

    // Instead of the system's print dialog (the tests choose their printer).
    using PrinterChooser =
        std::function<std::optional<PrinterChoice>(HWND owner, std::string& why)>;
    void setPrinterChooser(PrinterChooser chooser) { chooser_ = std::move(chooser); }
    // Runs on the printing thread after each page has gone to the printer.
    void setAfterPrintedPage(PrintProgress afterPage) { afterPage_ = std::move(afterPage); }

  private:
    static LRESULT CALLBACK chartProc(HWND window, UINT message, WPARAM wp, LPARAM lp);
    void paintChart();
    void paintBand();
    void fitColumns();
    // What every column takes at the least, measured in the window's fonts.
    void measureColumns();
    void dpiChanged(LPARAM suggested) override;
    const wchar_t* cursorShape() const override;
    void makeFonts();
    // After the workbook was written: the note says where.
    void saved(const std::wstring& file);
    LRESULT handle(UINT message, WPARAM wp, LPARAM lp) override;
    void created() override;
    void arrange();
    void setColumns(const report::SheetRow& titles);
    LRESULT customDraw(NMLVCUSTOMDRAW& draw);
    void enableOutputs();
    // The print dialog (or the tests' chooser); nothing when cancelled, and then a reason
    // the user is told when there is one (no printer at all).
    std::optional<PrinterChoice> choosePrinter();
    void runPrintJob(const std::function<PrintOutcome(const PrintProgress&)>& job);

    Session& session_;
    Runner run_;
    HWND owner_ = nullptr;
    HWND table_ = nullptr;
    HWND note_ = nullptr;
    HWND apart_ = nullptr;
    HWND workbookButton_ = nullptr;
    HWND printListsButton_ = nullptr;
    HWND printReportButton_ = nullptr;
    HWND scoreCaption_ = nullptr;
    HWND scoreBox_ = nullptr;
    HWND chart_ = nullptr;
    HWND smallChartsBox_ = nullptr;
    HWND band_ = nullptr;
    std::vector<int> naturalWidths_;  // each column's width for its title and figures
    std::vector<int> titleWidths_;    // each column's title as drawn
    std::vector<int> tightWidths_;    // the least each column takes: its title and figures
    std::wstring baseNote_;           // what the table shows
    int score_ = 2;                   // 指标分数三, the score the division ranks by
    HFONT font_ = nullptr;
    HFONT boldFont_ = nullptr;
    HFONT titleFont_ = nullptr;
    HBRUSH background_ = nullptr;

    std::optional<report::BalanceReport> report_;
    std::vector<std::vector<std::wstring>> cells_;  // the rows the table shows, as shown
    int classRows_ = 0;
    int columns_ = 0;

    PrinterChooser chooser_;
    PrintProgress afterPage_;
    bool printing_ = false;
};

}  // namespace qv::win
