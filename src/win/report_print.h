// The class lists and the balance report on paper: pages measured and drawn in the printer's
// own device units, and the print job that sends them. The pages are the ones the PDFs have
// (report/printed_pages.h decides what goes on which page). The system's print dialog lets
// the user choose a PDF printer too, which gives the PDF file.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "report/balance.h"
#include "report/class_lists.h"
#include "report/printed_pages.h"

namespace qv::win {

// A sheet of paper as the printer's device context sees it, in device units.
struct PageGeometry {
    int width = 0, height = 0;            // the printable area, where (0, 0) lies
    int offsetX = 0, offsetY = 0;         // the printable area's corner on the paper
    int paperWidth = 0, paperHeight = 0;  // the whole sheet
    int dpiX = 96, dpiY = 96;

    static PageGeometry of(HDC printer);
    // A4 at `dpi`, all of it printable: for drawing the pages elsewhere than on a printer.
    static PageGeometry a4(int dpi, bool landscape);
};

// The pages of one printed output, drawn one at a time into any device context that uses
// the geometry's units (the printer's, or a metafile's).
class PrintedPages {
  public:
    // Fonts are measured on `reference`, a context of the device the pages are for.
    PrintedPages(HDC reference, const PageGeometry& page);
    virtual ~PrintedPages();
    PrintedPages(const PrintedPages&) = delete;
    PrintedPages& operator=(const PrintedPages&) = delete;

    virtual int pageCount() const = 0;
    // Page `index` (0-based), foot included.
    virtual void drawPage(HDC dc, int index) const = 0;

    // Where a page's content goes (the foot below it), in device units.
    RECT area() const { return area_; }
    int rowHeight() const { return rowHeight_; }
    // Table rows that fit under a title and one row of column titles.
    int rowsPerPage() const;

  protected:
    int drawTitle(HDC dc, int y, const std::string& gbkTitle) const;
    // A row of cells across the area; the column titles' row is bold on a grey band. Empty
    // cells draw nothing.
    int drawRow(HDC dc, int y, const std::vector<report::PrintColumn>& columns,
                const std::vector<std::string>& cells, bool titles) const;
    void drawFoot(HDC dc, int page, int total) const;

    PageGeometry page_;

  private:
    HFONT body_ = nullptr, bold_ = nullptr, title_ = nullptr, foot_ = nullptr;
    RECT area_{};
    int rowHeight_ = 1, titleHeight_ = 1;
    int bodyAscent_ = 0, bodyHeight_ = 0, titleAscent_ = 0, titleTextHeight_ = 0;
};

// One class a page, as report::classListPages lays them out.
class ClassListPages : public PrintedPages {
  public:
    ClassListPages(HDC reference, const PageGeometry& page, std::vector<report::ClassList> lists);
    int pageCount() const override { return static_cast<int>(pages_.size()); }
    void drawPage(HDC dc, int index) const override;

  private:
    std::vector<report::ClassList> lists_;
    std::vector<report::ListPage> pages_;
    std::vector<report::PrintColumn> columns_;
};

// The figures, the students outside the classes and the chart of `score`, as
// report::balanceReportPages lays them out.
class BalanceReportPages : public PrintedPages {
  public:
    BalanceReportPages(HDC reference, const PageGeometry& page, report::BalanceReport report,
                       int score);
    int pageCount() const override { return static_cast<int>(pages_.size()); }
    void drawPage(HDC dc, int index) const override;

  private:
    void drawChart(HDC dc, RECT target) const;

    report::BalanceReport report_;
    int score_ = 2;
    std::vector<report::SheetRow> sheet_;
    std::vector<report::ReportPage> pages_;
};

// The printer the user chose in the print dialog.
struct PrinterChoice {
    std::wstring driver;        // as the dialog names it; may be empty
    std::wstring device;        // the printer's name
    std::vector<BYTE> devMode;  // its settings (DEVMODEW and the driver's part); may be empty
    std::wstring output;        // a file to print into instead of the printer's port; usually empty
};

// The system's print dialog (page ranges and selection off). Nothing when the user cancels;
// nothing and a reason (GBK) when it cannot be shown, e.g. without any printer.
std::optional<PrinterChoice> askPrinter(HWND owner, std::string& why);

struct PrintOutcome {
    enum class Result { Printed, Cancelled, Failed };
    Result result = Result::Failed;
    int pages = 0;        // pages the job has
    std::string message;  // GBK: what happened and what to do; empty when cancelled
};

// Hears (pages sent, pages in all) after each page, on the thread that prints.
using PrintProgress = std::function<void(int done, int total)>;

// Sends every page as one job: StartDoc, StartPage / drawing / EndPage a page, EndDoc. When a
// step fails the job is aborted (AbortDoc) and the message names the step and the printer.
// A user who cancels where the job asks for a file name (a PDF printer) gets Cancelled.
PrintOutcome printPages(HDC printer, const std::wstring& printerName, const std::wstring& document,
                        const PrintedPages& pages, const std::wstring& output,
                        const PrintProgress& progress = {});

// The whole job on the calling thread, with a device context of its own for the chosen
// printer: the class lists in the printer's orientation, the report across the page
// (landscape).
PrintOutcome printClassLists(const PrinterChoice& printer, std::vector<report::ClassList> lists,
                             const PrintProgress& progress = {});
PrintOutcome printBalanceReport(const PrinterChoice& printer, report::BalanceReport report,
                                int score, const PrintProgress& progress = {});

}  // namespace qv::win
