#include "win/report_print.h"

#include <cderr.h>
#include <commdlg.h>
#include <winspool.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "text/rules.h"
#include "text/texts.h"
#include "win/fonts.h"
#include "win/report_chart.h"
#include "win/wide_text.h"

namespace qv::win {

namespace {

namespace t = texts::report;

// The pages of the PDFs.
using namespace report::page;
// The chart is drawn as on screen, on a picture this many pixels wide scaled onto the page.
constexpr int kChartLogicalWidth = 1100;

int mm(double millimetres, int dpi) {
    return static_cast<int>(std::lround(millimetres * dpi / 25.4));
}

struct Metrics {
    int height = 0, ascent = 0;
};

Metrics measure(HDC dc, HFONT font) {
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    return {tm.tmHeight, tm.tmAscent};
}

void textOut(HDC dc, int x, int y, const RECT& clip, const std::wstring& text) {
    ExtTextOutW(dc, x, y, ETO_CLIPPED, &clip, text.c_str(), static_cast<UINT>(text.size()),
                nullptr);
}

PrintOutcome failed(std::string message, int pages) {
    return {PrintOutcome::Result::Failed, pages, std::move(message)};
}

// A device context of the chosen printer; for the report turned across the page.
HDC printerContext(const PrinterChoice& printer, bool landscape) {
    std::vector<BYTE> devMode = printer.devMode;
    if (landscape && devMode.size() < sizeof(DEVMODEW)) {
        // No settings from the dialog: the printer's own, to turn them.
        HANDLE handle = nullptr;
        if (OpenPrinterW(const_cast<wchar_t*>(printer.device.c_str()), &handle, nullptr)) {
            wchar_t* name = const_cast<wchar_t*>(printer.device.c_str());
            const LONG size = DocumentPropertiesW(nullptr, handle, name, nullptr, nullptr, 0);
            if (size >= static_cast<LONG>(sizeof(DEVMODEW))) {
                devMode.assign(static_cast<std::size_t>(size), 0);
                if (DocumentPropertiesW(nullptr, handle, name,
                                        reinterpret_cast<DEVMODEW*>(devMode.data()), nullptr,
                                        DM_OUT_BUFFER) != IDOK)
                    devMode.clear();
            }
            ClosePrinter(handle);
        }
    }
    DEVMODEW* mode =
        devMode.size() >= sizeof(DEVMODEW) ? reinterpret_cast<DEVMODEW*>(devMode.data()) : nullptr;
    if (mode && landscape) {
        mode->dmFields |= DM_ORIENTATION;
        mode->dmOrientation = DMORIENT_LANDSCAPE;
    }
    // GDI finds a printer by its name; the driver's name is not needed.
    return CreateDCW(nullptr, printer.device.c_str(), nullptr, mode);
}

}  // namespace

PageGeometry PageGeometry::of(HDC printer) {
    PageGeometry g;
    g.width = GetDeviceCaps(printer, HORZRES);
    g.height = GetDeviceCaps(printer, VERTRES);
    g.dpiX = std::max(1, GetDeviceCaps(printer, LOGPIXELSX));
    g.dpiY = std::max(1, GetDeviceCaps(printer, LOGPIXELSY));
    g.offsetX = GetDeviceCaps(printer, PHYSICALOFFSETX);
    g.offsetY = GetDeviceCaps(printer, PHYSICALOFFSETY);
    g.paperWidth = GetDeviceCaps(printer, PHYSICALWIDTH);
    g.paperHeight = GetDeviceCaps(printer, PHYSICALHEIGHT);
    // A device without a sheet (a display) prints where it can.
    if (g.paperWidth <= 0 || g.paperHeight <= 0) {
        g.paperWidth = g.width;
        g.paperHeight = g.height;
        g.offsetX = g.offsetY = 0;
    }
    return g;
}

PageGeometry PageGeometry::a4(int dpi, bool landscape) {
    PageGeometry g;
    g.dpiX = g.dpiY = dpi;
    g.paperWidth = g.width = mm(landscape ? 297 : 210, dpi);
    g.paperHeight = g.height = mm(landscape ? 210 : 297, dpi);
    return g;
}

PrintedPages::PrintedPages(HDC reference, const PageGeometry& page) : page_(page) {
    body_ = createPrintFont(kBodyPoints, page.dpiY);
    bold_ = createPrintFont(kBodyPoints, page.dpiY, true);
    title_ = createPrintFont(kTitlePoints, page.dpiY, true);
    foot_ = createPrintFont(kFootPoints, page.dpiY);

    // The margins are measured from the paper's edge; a printer that cannot print that far
    // out keeps them within what it can print.
    const int mx = mm(kMarginMm, page.dpiX), my = mm(kMarginMm, page.dpiY);
    const int foot = mm(kFootMm, page.dpiY);
    area_.left = std::max(0, mx - page.offsetX);
    area_.top = std::max(0, my - page.offsetY);
    area_.right = std::min(page.width, page.paperWidth - mx - page.offsetX);
    area_.bottom = std::min(page.height - foot, page.paperHeight - my - foot - page.offsetY);
    if (area_.right <= area_.left || area_.bottom <= area_.top)
        area_ = {0, 0, page.width, page.height};

    const Metrics body = measure(reference, body_);
    bodyHeight_ = body.height;
    bodyAscent_ = body.ascent;
    rowHeight_ = std::max(1, static_cast<int>(std::lround(body.height * kRowSpacing)));
    const Metrics title = measure(reference, title_);
    titleTextHeight_ = title.height;
    titleAscent_ = title.ascent;
    titleHeight_ = std::max(1, static_cast<int>(std::lround(title.height * kTitleSpacing)));
}

PrintedPages::~PrintedPages() {
    for (HFONT f : {body_, bold_, title_, foot_})
        if (f) DeleteObject(f);
}

int PrintedPages::rowsPerPage() const {
    const int room = area_.bottom - area_.top - titleHeight_ - rowHeight_;
    return std::max(1, room / rowHeight_);
}

int PrintedPages::drawTitle(HDC dc, int y, const std::string& gbkTitle) const {
    HGDIOBJ old = SelectObject(dc, title_);
    SetTextAlign(dc, TA_LEFT | TA_BASELINE | TA_NOUPDATECP);
    const RECT clip{area_.left, y, area_.right, y + titleHeight_};
    textOut(dc, area_.left, y + (titleHeight_ - titleTextHeight_) / 2 + titleAscent_, clip,
            wide(gbkTitle));
    SelectObject(dc, old);
    return y + titleHeight_;
}

int PrintedPages::drawRow(HDC dc, int y, const std::vector<report::PrintColumn>& columns,
                          const std::vector<std::string>& cells, bool titles) const {
    double weights = 0;
    for (const report::PrintColumn& c : columns) weights += c.weight;
    if (weights <= 0) return y + rowHeight_;
    const int width = area_.right - area_.left;
    const int pad = mm(kCellPadMm, page_.dpiX);
    if (titles) {
        const RECT band{area_.left, y, area_.right, y + rowHeight_};
        HBRUSH grey = CreateSolidBrush(RGB(0xE6, 0xE6, 0xE6));
        FillRect(dc, &band, grey);
        DeleteObject(grey);
    }
    HGDIOBJ oldFont = SelectObject(dc, titles ? bold_ : body_);
    const int baseline = y + (rowHeight_ - bodyHeight_) / 2 + bodyAscent_;
    double before = 0;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const int left = area_.left + static_cast<int>(std::lround(width * before / weights));
        before += columns[i].weight;
        const int right = area_.left + static_cast<int>(std::lround(width * before / weights));
        if (!titles && i >= cells.size()) continue;
        const std::string& text = titles ? columns[i].title : cells[i];
        if (text.empty()) continue;
        // Each cell keeps to its column: a long name is cut at the column's edge.
        const RECT clip{left, y, right, y + rowHeight_};
        int x = left + pad;
        UINT align = TA_LEFT;
        if (columns[i].align == report::PrintColumn::Align::Right) {
            x = right - pad;
            align = TA_RIGHT;
        } else if (columns[i].align == report::PrintColumn::Align::Centre) {
            x = (left + right) / 2;
            align = TA_CENTER;
        }
        SetTextAlign(dc, align | TA_BASELINE | TA_NOUPDATECP);
        textOut(dc, x, baseline, clip, wide(text));
    }
    SelectObject(dc, oldFont);
    HPEN line = CreatePen(PS_SOLID, std::max(1, mm(0.2, page_.dpiY)), RGB(0xA0, 0xA0, 0xA0));
    HGDIOBJ oldPen = SelectObject(dc, line);
    MoveToEx(dc, area_.left, y + rowHeight_, nullptr);
    LineTo(dc, area_.right, y + rowHeight_);
    SelectObject(dc, oldPen);
    DeleteObject(line);
    return y + rowHeight_;
}

void PrintedPages::drawFoot(HDC dc, int page, int total) const {
    HGDIOBJ old = SelectObject(dc, foot_);
    const int foot = mm(kFootMm, page_.dpiY);
    RECT r{area_.left, area_.bottom + foot / 4, area_.right, area_.bottom + foot};
    const std::wstring text = wide(report::pageFoot(page, total));
    SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
}

ClassListPages::ClassListPages(HDC reference, const PageGeometry& page,
                               std::vector<report::ClassList> lists)
    : PrintedPages(reference, page),
      lists_(std::move(lists)),
      pages_(report::classListPages(lists_, rowsPerPage())),
      columns_(report::classListColumns()) {}

void ClassListPages::drawPage(HDC dc, int index) const {
    if (index < 0 || index >= pageCount()) return;
    const report::ListPage& page = pages_[static_cast<std::size_t>(index)];
    const report::ClassList& list = lists_[page.list];
    const int saved = SaveDC(dc);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    int y = drawTitle(dc, area().top, report::listPageTitle(list, page));
    y = drawRow(dc, y, columns_, {}, true);
    if (list.students.empty())
        drawRow(dc, y, {{std::string(), 1}}, {std::string(t::emptyClass)}, false);
    std::vector<std::string> cells(columns_.size());
    for (std::size_t r = page.first; r < page.first + page.count; ++r) {
        std::copy(list.students[r].begin(), list.students[r].end(), cells.begin());
        y = drawRow(dc, y, columns_, cells, false);
    }
    drawFoot(dc, index + 1, pageCount());
    RestoreDC(dc, saved);
}

BalanceReportPages::BalanceReportPages(HDC reference, const PageGeometry& page,
                                       report::BalanceReport report, int score)
    : PrintedPages(reference, page),
      report_(std::move(report)),
      score_(std::clamp(score, 0, report::kScoreCount - 1)),
      sheet_(report::balanceSheet(report_)),
      pages_(report::balanceReportPages(report_, rowsPerPage())) {}

void BalanceReportPages::drawPage(HDC dc, int index) const {
    if (index < 0 || index >= pageCount()) return;
    using Kind = report::ReportPage::Kind;
    const report::ReportPage& page = pages_[static_cast<std::size_t>(index)];
    const int saved = SaveDC(dc);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    int y = drawTitle(dc, area().top, page.title);
    if (page.kind == Kind::Chart) {
        drawChart(dc, {area().left, y, area().right, area().bottom});
    } else {
        static const std::vector<report::PrintColumn> scores = report::balanceScoreColumns();
        static const std::vector<report::PrintColumn> figures = report::balanceFigureColumns();
        static const std::vector<report::PrintColumn> records = report::apartColumns();
        const bool figurePage = page.kind == Kind::Figures;
        if (figurePage) y = drawRow(dc, y, scores, {}, true);
        const std::vector<report::PrintColumn>& columns = figurePage ? figures : records;
        y = drawRow(dc, y, columns, {}, true);
        std::vector<std::string> cells;
        for (std::size_t r = page.first; r < page.first + page.count && r < sheet_.size(); ++r) {
            cells.clear();
            for (const report::SheetCell& cell : sheet_[r]) cells.push_back(cell.display());
            y = drawRow(dc, y, columns, cells, false);
        }
    }
    drawFoot(dc, index + 1, pageCount());
    RestoreDC(dc, saved);
}

void BalanceReportPages::drawChart(HDC dc, RECT target) const {
    const int width = target.right - target.left, height = target.bottom - target.top;
    if (width <= 0 || height <= 0) return;
    // The screen's chart in its own pixels, stretched onto the page.
    const int logicalHeight =
        std::max(1, static_cast<int>(std::lround(kChartLogicalWidth * double(height) / width)));
    const int saved = SaveDC(dc);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, kChartLogicalWidth, logicalHeight, nullptr);
    SetViewportExtEx(dc, width, height, nullptr);
    SetViewportOrgEx(dc, target.left, target.top, nullptr);
    SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
    HFONT font = createPrintFont(9, 96);
    HFONT titleFont = createPrintFont(10, 96, true);
    paintClassMeans(dc, kChartLogicalWidth, logicalHeight, &report_, score_, font, titleFont);
    RestoreDC(dc, saved);
    for (HFONT f : {font, titleFont})
        if (f) DeleteObject(f);
}

std::optional<PrinterChoice> askPrinter(HWND owner, std::string& why) {
    why.clear();
    PRINTDLGW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = owner;
    // The whole output is printed: no page ranges, no selection, no file of the printer's
    // language (a PDF printer asks for its own file).
    dialog.Flags =
        PD_NOPAGENUMS | PD_NOSELECTION | PD_HIDEPRINTTOFILE | PD_USEDEVMODECOPIESANDCOLLATE;
    if (!PrintDlgW(&dialog)) {
        const DWORD error = CommDlgExtendedError();
        if (error == PDERR_NODEFAULTPRN || error == PDERR_NODEVICES)
            why = t::noPrinter;
        else if (error != 0)
            why = t::printDialogFailed;
        if (dialog.hDevMode) GlobalFree(dialog.hDevMode);
        if (dialog.hDevNames) GlobalFree(dialog.hDevNames);
        return std::nullopt;
    }
    PrinterChoice choice;
    if (dialog.hDevNames) {
        if (const auto* names = static_cast<const DEVNAMES*>(GlobalLock(dialog.hDevNames))) {
            const auto* base = reinterpret_cast<const wchar_t*>(names);
            choice.device = base + names->wDeviceOffset;
            GlobalUnlock(dialog.hDevNames);
        }
        GlobalFree(dialog.hDevNames);
    }
    if (dialog.hDevMode) {
        if (const auto* mode = static_cast<const DEVMODEW*>(GlobalLock(dialog.hDevMode))) {
            const auto* bytes = reinterpret_cast<const BYTE*>(mode);
            choice.devMode.assign(bytes, bytes + mode->dmSize + mode->dmDriverExtra);
            GlobalUnlock(dialog.hDevMode);
        }
        GlobalFree(dialog.hDevMode);
    }
    if (choice.device.empty()) {
        why = t::printDialogFailed;
        return std::nullopt;
    }
    return choice;
}

PrintOutcome printPages(HDC printer, const std::wstring& printerName, const std::wstring& document,
                        const PrintedPages& pages, const std::wstring& output,
                        const PrintProgress& progress) {
    const std::string name = gbk(printerName);
    const int total = pages.pageCount();
    DOCINFOW info{};
    info.cbSize = sizeof(info);
    info.lpszDocName = document.c_str();
    info.lpszOutput = output.empty() ? nullptr : output.c_str();
    SetLastError(ERROR_SUCCESS);
    if (StartDocW(printer, &info) <= 0) {
        const DWORD error = GetLastError();
        // A PDF printer asks where to save; the user said no.
        if (error == ERROR_CANCELLED || error == ERROR_PRINT_CANCELLED)
            return {PrintOutcome::Result::Cancelled, total, {}};
        return failed(fillIn(t::printStartFailed, {name}), total);
    }
    for (int i = 0; i < total; ++i) {
        if (StartPage(printer) <= 0) {
            AbortDoc(printer);
            return failed(fillIn(t::printPageFailed,
                                 {name, text::fromInteger(i + 1), text::fromInteger(total)}),
                          total);
        }
        pages.drawPage(printer, i);
        if (EndPage(printer) <= 0) {
            AbortDoc(printer);
            return failed(fillIn(t::printPageFailed,
                                 {name, text::fromInteger(i + 1), text::fromInteger(total)}),
                          total);
        }
        if (progress) progress(i + 1, total);
    }
    if (EndDoc(printer) <= 0) {
        AbortDoc(printer);
        return failed(fillIn(t::printEndFailed, {name}), total);
    }
    return {PrintOutcome::Result::Printed, total,
            fillIn(t::printed, {name, text::fromInteger(total)})};
}

PrintOutcome printClassLists(const PrinterChoice& printer, std::vector<report::ClassList> lists,
                             const PrintProgress& progress) {
    HDC dc = printerContext(printer, false);
    if (!dc) return failed(fillIn(t::printerUnavailable, {gbk(printer.device)}), 0);
    PrintOutcome outcome;
    {
        const ClassListPages pages(dc, PageGeometry::of(dc), std::move(lists));
        outcome = printPages(dc, printer.device, wide(t::classListsName), pages, printer.output,
                             progress);
    }
    DeleteDC(dc);
    return outcome;
}

PrintOutcome printBalanceReport(const PrinterChoice& printer, report::BalanceReport report,
                                int score, const PrintProgress& progress) {
    HDC dc = printerContext(printer, true);
    if (!dc) return failed(fillIn(t::printerUnavailable, {gbk(printer.device)}), 0);
    PrintOutcome outcome;
    {
        const BalanceReportPages pages(dc, PageGeometry::of(dc), std::move(report), score);
        outcome =
            printPages(dc, printer.device, wide(t::balanceName), pages, printer.output, progress);
    }
    DeleteDC(dc);
    return outcome;
}

}  // namespace qv::win
