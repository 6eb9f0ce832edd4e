#include "win/report_window.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <thread>
#include <utility>

#include "forms/window_fit.h"
#include "session/report_outputs.h"
#include "text/rules.h"
#include "text/texts.h"
#include "win/fonts.h"
#include "win/report_chart.h"
#include "win/wide_text.h"
#include "win/win_dialogs.h"
#include "win/window_class.h"

namespace qv::win {

namespace {

const wchar_t kClassName[] = L"QuorvelReportWindow";
const wchar_t kChartClassName[] = L"QuorvelReportChart";

enum Id : int {
    kTable = 3001,
    kNote,
    kApart,
    kWorkbookButton,
    kScoreCaption,
    kScoreBox,
    kChart,
    kPrintListsButton,
    kPrintReportButton,
    kSmallCharts,
    kBand
};

// Posted by the printing thread: pages sent (wParam) of all (lParam).
constexpr UINT kPrintProgress = WM_APP + 1;

// Sizes at 96 dots per inch.
constexpr int kMargin = 8;
constexpr int kBandHeight = 20;  // the scores' names over their four columns
constexpr int kSmallChartsWidth = 170;
constexpr int kChartHeight = 250;
constexpr int kChartLeast = 100;    // when then the table's rows are all in sight
constexpr int kBarHeight = 30;      // the note and the button above the table
constexpr int kApartHeight = 52;    // the students outside, below it, when there are any
constexpr int kButtonWidth = 120;   // each of the three output buttons
constexpr int kChooserHeight = 24;  // 图表显示： and the score's list above the chart
constexpr int kCaptionWidth = 100;
constexpr int kScoreBoxWidth = 130;

// The cohort and the spread rows stand out as in the Qt window.
constexpr COLORREF kCohortColour = RGB(0xEE, 0xF3, 0xFA);
constexpr COLORREF kSpreadColour = RGB(0xFF, 0xF4, 0xD6);

// A control's text with its Alt key, "(&K)" as the main window's buttons have it: before a
// closing "…" or "：", else at the end.
std::wstring withAccessKey(std::string_view gbkText, wchar_t key) {
    std::string_view tail;
    for (std::string_view end : {texts::common::ellipsis, texts::common::colon}) {
        if (gbkText.ends_with(end)) {
            tail = end;
            gbkText.remove_suffix(end.size());
            break;
        }
    }
    return wide(gbkText) + L"(&" + key + L")" + wide(tail);
}

}  // namespace

ReportWindow::ReportWindow(HWND owner, Session& session, Runner run)
    : session_(session), run_(std::move(run)), owner_(owner) {
    registerWindowClass(kChartClassName, &ReportWindow::chartProc, false);
    create(kClassName, wide(texts::report::balanceName),
           {CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT}, owner);
    if (window_) placeIn(workAreaOf(owner ? owner : window_));
    refresh();
}

void ReportWindow::placeIn(const layout::Rect& workArea) {
    const layout::Rect r = layout::reportWindowPlace(workArea, dpi_ / 96.0);
    SetWindowPos(window_, nullptr, r.x, r.y, r.width, r.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

ReportWindow::~ReportWindow() {
    destroy();
    for (HFONT f : {font_, boldFont_, titleFont_})
        if (f) DeleteObject(f);
    if (background_) DeleteObject(background_);
}

void ReportWindow::makeFonts() {
    for (HFONT f : {font_, boldFont_, titleFont_})
        if (f) DeleteObject(f);
    font_ = createChineseFont(9, dpi_);
    boldFont_ = createChineseFont(9, dpi_, true);
    titleFont_ = createChineseFont(10, dpi_, true);
}

void ReportWindow::created() {
    makeFonts();
    HINSTANCE instance = GetModuleHandleW(nullptr);
    auto id = [](int i) { return reinterpret_cast<HMENU>(static_cast<INT_PTR>(i)); };

    // It wraps: arrange() makes the bar as high as its lines.
    note_ = CreateWindowExW(0, WC_STATICW, L"", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 0,
                            0, 0, window_, id(kNote), instance, nullptr);
    const std::wstring button = withAccessKey(texts::report::toWorkbook, L'E');
    workbookButton_ = CreateWindowExW(0, WC_BUTTONW, button.c_str(),
                                      WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 0,
                                      0, window_, id(kWorkbookButton), instance, nullptr);
    const std::wstring printLists = withAccessKey(texts::report::printLists, L'L');
    printListsButton_ = CreateWindowExW(0, WC_BUTTONW, printLists.c_str(),
                                        WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 0,
                                        0, window_, id(kPrintListsButton), instance, nullptr);
    const std::wstring printReport = withAccessKey(texts::report::printReport, L'P');
    printReportButton_ = CreateWindowExW(0, WC_BUTTONW, printReport.c_str(),
                                         WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0,
                                         0, 0, window_, id(kPrintReportButton), instance, nullptr);
    // A list in virtual mode: it asks for the cells on screen only, so 500 classes fill at
    // once like the division grid.
    table_ = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                             WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA |
                                 LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                             0, 0, 0, 0, window_, id(kTable), instance, nullptr);
    ListView_SetExtendedListViewStyle(
        table_, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_DOUBLEBUFFER | LVS_EX_LABELTIP);
    apart_ = CreateWindowExW(WS_EX_CLIENTEDGE, WC_EDITW, L"",
                             WS_CHILD | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 0,
                             0, 0, 0, window_, id(kApart), instance, nullptr);
    // Its Alt key goes to the list after it.
    const std::wstring chooser = withAccessKey(texts::report::chartScore, L'S');
    scoreCaption_ = CreateWindowExW(0, WC_STATICW, chooser.c_str(),
                                    WS_CHILD | WS_VISIBLE | SS_LEFT | SS_CENTERIMAGE, 0, 0, 0, 0,
                                    window_, id(kScoreCaption), instance, nullptr);
    scoreBox_ = CreateWindowExW(0, WC_COMBOBOXW, L"",
                                WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
                                0, 0, 0, 0, window_, id(kScoreBox), instance, nullptr);
    for (int k = 0; k < report::kScoreCount; ++k)
        SendMessageW(scoreBox_, CB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>(wide(report::scoreName(k)).c_str()));
    SendMessageW(scoreBox_, CB_SETCURSEL, static_cast<WPARAM>(score_), 0);
    chart_ = CreateWindowExW(WS_EX_CLIENTEDGE, kChartClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0,
                             0, window_, id(kChart), instance, this);
    const std::wstring small = withAccessKey(texts::report::smallCharts, L'A');
    smallChartsBox_ = CreateWindowExW(0, WC_BUTTONW, small.c_str(),
                                      WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 0, 0,
                                      0, window_, id(kSmallCharts), instance, nullptr);
    band_ = CreateWindowExW(0, kChartClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, window_,
                            id(kBand), instance, this);
    for (HWND w : {note_, workbookButton_, printListsButton_, printReportButton_, table_, apart_,
                   scoreCaption_, scoreBox_, smallChartsBox_})
        SendMessageW(w, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    background_ = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
}

void ReportWindow::arrange() {
    RECT client{};
    GetClientRect(window_, &client);
    const double s = dpi_ / 96.0;
    auto px = [s](int v) { return static_cast<int>(std::lround(v * s)); };
    const int m = px(kMargin), button = px(kButtonWidth);
    const int width = std::max<int>(0, client.right - 2 * m);
    // The note beside the buttons takes as many lines as its words need at this width.
    const int noteWidth = std::max(0, width - 3 * (button + m));
    int noteHeight = 0;
    if (HDC dc = GetDC(note_)) {
        const std::wstring text = windowText(note_);
        HGDIOBJ old = SelectObject(dc, font_);
        RECT r{0, 0, noteWidth, 0};
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
                  DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
        SelectObject(dc, old);
        ReleaseDC(note_, dc);
        noteHeight = r.bottom;
    }
    const int bar = std::max(px(kBarHeight), noteHeight + px(4));
    const bool apartShown = IsWindowVisible(apart_) != FALSE;
    const int apart = apartShown ? px(kApartHeight) + m : 0;
    const int chooser = px(kChooserHeight);
    const int band = px(kBandHeight);
    const int tableTop = m + bar + m + band;
    // The table gets the height of all its rows when the chart keeps at least kChartLeast
    // (the cohort and spread rows in sight), at least a third; when its rows cannot all be in
    // sight, the chart keeps kChartHeight. The chart gets the rest.
    const int left = std::max<int>(0, client.bottom - tableTop - apart - chooser - 3 * m);
    RECT row{}, header{};
    ListView_GetItemRect(table_, 0, &row, LVIR_BOUNDS);
    GetWindowRect(ListView_GetHeader(table_), &header);
    // Room for a horizontal scroll bar only when the columns cannot all be in sight.
    int tight = 0;
    for (int w : tightWidths_) tight += w;
    const bool scrolls = tight > width - px(4);
    const int wanted = static_cast<int>(header.bottom - header.top) +
                       ListView_GetItemCount(table_) * static_cast<int>(row.bottom - row.top) +
                       px(6) + (scrolls ? GetSystemMetrics(SM_CYHSCROLL) : 0);
    const int most = wanted <= left - px(kChartLeast) ? wanted : left - px(kChartHeight);
    const int tableHeight = std::clamp(wanted, left / 3, std::max(left / 3, most));
    const int chooserTop = tableTop + tableHeight + apart + m;
    const int chartTop = chooserTop + chooser + m;
    HDWP places = BeginDeferWindowPos(11);
    auto place = [&](HWND w, int x, int y, int cx, int cy) {
        if (places)
            places = DeferWindowPos(places, w, nullptr, x, y, std::max(0, cx), std::max(0, cy),
                                    SWP_NOZORDER | SWP_NOACTIVATE);
    };
    // The three outputs at the right, the note takes the rest.
    const int buttonTop = m + (bar - px(26)) / 2;
    place(note_, m, m + (bar - noteHeight) / 2, noteWidth, noteHeight);
    place(workbookButton_, client.right - 3 * (m + button), buttonTop, button, px(26));
    place(printListsButton_, client.right - 2 * (m + button), buttonTop, button, px(26));
    place(printReportButton_, client.right - (m + button), buttonTop, button, px(26));
    place(band_, m, tableTop - band, width, band);
    place(table_, m, tableTop, width, tableHeight);
    place(apart_, m, tableTop + tableHeight + m, width, apartShown ? px(kApartHeight) : 0);
    place(scoreCaption_, m, chooserTop, px(kCaptionWidth), chooser);
    // A drop-down list's height includes its open list.
    place(scoreBox_, m + px(kCaptionWidth), chooserTop, px(kScoreBoxWidth), px(160));
    place(smallChartsBox_, m + px(kCaptionWidth + kScoreBoxWidth) + m, chooserTop,
          px(kSmallChartsWidth), chooser);
    place(chart_, m, chartTop, width, std::max<int>(0, client.bottom - chartTop - m));
    if (places) EndDeferWindowPos(places);
    fitColumns();
}

void ReportWindow::fitColumns() {
    // The score columns share what the table's width leaves beyond their titles, so every
    // score is in sight at once. A narrower table takes from each column part of its room
    // beyond its title and figures, in proportion; narrower still, it scrolls.
    RECT client{};
    GetClientRect(table_, &client);
    int natural = 0, room = 0;
    for (std::size_t i = 0; i < naturalWidths_.size(); ++i) {
        natural += naturalWidths_[i];
        if (i < tightWidths_.size()) room += std::max(0, naturalWidths_[i] - tightWidths_[i]);
    }
    const int scoreColumns = std::max(0, static_cast<int>(naturalWidths_.size()) - 4);
    const int extra = client.right - natural - 2;
    const int shortBy = std::min(room, -extra);
    for (int i = 0; i < static_cast<int>(naturalWidths_.size()); ++i) {
        const auto k = static_cast<std::size_t>(i);
        int w = naturalWidths_[k];
        if (extra > 0 && scoreColumns > 0 && i >= 4) w += extra / scoreColumns;
        if (extra < 0 && room > 0 && k < tightWidths_.size()) {
            const int own = std::max(0, w - tightWidths_[k]);
            w -= std::min(own, (shortBy * own + room - 1) / room);
        }
        ListView_SetColumnWidth(table_, i, w);
    }
    InvalidateRect(band_, nullptr, FALSE);
}

void ReportWindow::measureColumns() {
    tightWidths_.assign(titleWidths_.begin(), titleWidths_.end());
    HDC dc = GetDC(table_);
    if (!dc) return;
    const int pad = MulDiv(8, static_cast<int>(dpi_), 96);  // the cell's margins
    HGDIOBJ old = SelectObject(dc, font_);
    for (std::size_t r = 0; r < cells_.size(); ++r) {
        // The cohort and the spread rows are drawn bold.
        SelectObject(dc, static_cast<int>(r) < classRows_ ? font_ : boldFont_);
        for (std::size_t c = 0; c < cells_[r].size() && c < tightWidths_.size(); ++c) {
            SIZE size{};
            const std::wstring& cell = cells_[r][c];
            GetTextExtentPoint32W(dc, cell.c_str(), static_cast<int>(cell.size()), &size);
            tightWidths_[c] = std::max(tightWidths_[c], static_cast<int>(size.cx));
        }
    }
    SelectObject(dc, old);
    ReleaseDC(table_, dc);
    for (int& w : tightWidths_) w += pad;
}

void ReportWindow::paintBand() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(band_, &ps);
    RECT r{};
    GetClientRect(band_, &r);
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    HGDIOBJ old = SelectObject(dc, boldFont_);
    // Over each score's four columns (平均分 … 最高分) its name, as the list scrolls.
    int x = -GetScrollPos(table_, SB_HORZ) + 2;
    for (int i = 0; i < columns_; ++i) {
        const int w = ListView_GetColumnWidth(table_, i);
        if (i >= 4 && (i - 4) % 4 == 0) {
            int group = 0;
            for (int j = i; j < i + 4 && j < columns_; ++j)
                group += ListView_GetColumnWidth(table_, j);
            const std::wstring name = wide(report::scoreName((i - 4) / 4));
            RECT cell{x, 0, x + group, r.bottom};
            DrawTextW(dc, name.c_str(), static_cast<int>(name.size()), &cell,
                      DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
            HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
            HGDIOBJ oldPen = SelectObject(dc, pen);
            MoveToEx(dc, x, 2, nullptr);
            LineTo(dc, x, r.bottom);
            SelectObject(dc, oldPen);
            DeleteObject(pen);
        }
        x += w;
    }
    SelectObject(dc, old);
    EndPaint(band_, &ps);
}

void ReportWindow::dpiChanged(LPARAM suggested) {
    makeFonts();
    for (HWND w : {note_, workbookButton_, printListsButton_, printReportButton_, table_, apart_,
                   scoreCaption_, scoreBox_, smallChartsBox_})
        SendMessageW(w, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
    // The columns measured again in the new font.
    while (columns_ > 0) ListView_DeleteColumn(table_, --columns_);
    refresh();
    moveToSuggested(window_, suggested);
    arrange();
}

const wchar_t* ReportWindow::cursorShape() const {
    // The window works while the pages go out: the arrow with the busy sign.
    if (printing_) return IDC_APPSTARTING;
    return TopLevelWindow::cursorShape();
}

void ReportWindow::saved(const std::wstring& file) {
    // What was written comes first, the note on what the table shows after it.
    std::wstring line = wide(texts::report::savedTo);
    line.replace(line.find(L"%1"), 2, std::filesystem::path(file).filename().wstring());
    SetWindowTextW(note_, (line + L"  " + baseNote_).c_str());
    arrange();
    SetForegroundWindow(window_);
}

void ReportWindow::setColumns(const report::SheetRow& titles) {
    const int wanted = static_cast<int>(titles.size());
    if (wanted == columns_) return;
    while (columns_ > 0) ListView_DeleteColumn(table_, --columns_);
    naturalWidths_.clear();
    titleWidths_.clear();
    for (int i = 0; i < wanted; ++i) {
        std::string gbkTitle = titles[static_cast<std::size_t>(i)].display();
        // The score's name stands over its four columns (the band above the table); each
        // column says which figure it holds.
        if (i >= 4) gbkTitle.erase(0, report::scoreName((i - 4) / 4).size());
        std::wstring title = wide(gbkTitle);
        // Wide enough for its title; the figures are shorter.
        const int titleWidth = static_cast<int>(
            SendMessageW(table_, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(title.c_str())));
        LVCOLUMNW c{};
        c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
        // Figures to the right, as numbers are read; the class column to the left.
        c.fmt = i == 0 ? LVCFMT_LEFT : LVCFMT_RIGHT;
        c.cx = std::max(titleWidth + MulDiv(18, static_cast<int>(dpi_), 96),
                        MulDiv(i == 0 ? 76 : 48, static_cast<int>(dpi_), 96));
        c.pszText = title.data();
        c.iSubItem = i;
        SendMessageW(table_, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&c));
        naturalWidths_.push_back(c.cx);
        titleWidths_.push_back(titleWidth);
        ++columns_;
    }
    fitColumns();
}

void ReportWindow::refresh() {
    report_.reset();
    std::optional<MemoryGrid> records;
    if (session_.classCount >= 1) records = report::loadDivision(session_.paths.division());
    if (records) {
        report_ = report::computeBalance(*records, session_.classCount);
        report::noteBalancing(*report_, *records, session_.paths.dir);
    }

    cells_.clear();
    classRows_ = 0;
    if (report_) {
        std::vector<report::SheetRow> sheet = report::balanceSheet(*report_);
        setColumns(sheet[0]);
        classRows_ = static_cast<int>(report_->classes.size());
        // The classes, the cohort and the spread; the students outside are shown apart.
        const std::size_t shown = report_->classes.size() + 2;
        cells_.reserve(shown);
        for (std::size_t r = 1; r <= shown && r < sheet.size(); ++r) {
            std::vector<std::wstring>& row = cells_.emplace_back();
            row.reserve(sheet[r].size());
            for (const report::SheetCell& cell : sheet[r]) row.push_back(wide(cell.display()));
        }
    }
    measureColumns();
    ListView_SetItemCountEx(table_, static_cast<int>(cells_.size()), 0);
    InvalidateRect(table_, nullptr, TRUE);
    enableOutputs();

    namespace t = texts::report;
    std::string note;
    std::string apart;
    if (!report_) {
        note = session_.classCount < 1 ? t::windowNotDivided : t::unreadable;
    } else {
        note = fillIn(t::windowNote, {text::fromInteger(report_->classCount),
                                      text::fromInteger(report_->overall.students)}) +
               std::string(t::meansNote.substr(4));  // without its "注："
        if (report_->balancing) note += "\r\n" + report::balancingLine(*report_);
        if (!report_->apart.empty()) {
            apart = std::string(t::apartBefore) + text::fromInteger(report_->classCount) +
                    std::string(t::apartAfter) + std::string(texts::balance::colon);
            for (std::size_t i = 0; i < report_->apart.size(); ++i) {
                const report::ApartStudent& a = report_->apart[i];
                if (i) apart += texts::balance::listSeparator;
                apart += fillIn(t::apartStudent,
                                {a.cells[0], a.cells[1], text::fromInteger(a.classNumber)});
            }
        }
    }
    InvalidateRect(chart_, nullptr, FALSE);
    baseNote_ = wide(note);
    SetWindowTextW(note_, baseNote_.c_str());
    SetWindowTextW(apart_, wide(apart).c_str());
    ShowWindow(apart_, apart.empty() ? SW_HIDE : SW_SHOWNA);
    arrange();
}

void ReportWindow::enableOutputs() {
    const BOOL on = report_ && !printing_ ? TRUE : FALSE;
    for (HWND b : {workbookButton_, printListsButton_, printReportButton_}) EnableWindow(b, on);
}

void ReportWindow::show() {
    refresh();
    ShowWindow(window_, IsIconic(window_) ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(window_);
}

void ReportWindow::setScore(int score) {
    score_ = std::clamp(score, 0, report::kScoreCount - 1);
    SendMessageW(scoreBox_, CB_SETCURSEL, static_cast<WPARAM>(score_), 0);
    InvalidateRect(chart_, nullptr, FALSE);
}

LRESULT CALLBACK ReportWindow::chartProc(HWND window, UINT message, WPARAM wp, LPARAM lp) {
    if (message == WM_NCCREATE)
        SetWindowLongPtrW(
            window, GWLP_USERDATA,
            reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams));
    auto* self = reinterpret_cast<ReportWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
        case WM_ERASEBKGND:
            return 1;  // the paint covers every pixel
        case WM_PAINT:
            if (self) {
                if (window == self->band_)
                    self->paintBand();
                else
                    self->paintChart();
                return 0;
            }
            break;
        default:
            break;
    }
    return DefWindowProcW(window, message, wp, lp);
}

void ReportWindow::paintChart() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(chart_, &ps);
    RECT r{};
    GetClientRect(chart_, &r);
    // Drawn off screen first, so a repaint does not flicker.
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap =
        CreateCompatibleBitmap(dc, std::max<LONG>(1, r.right), std::max<LONG>(1, r.bottom));
    HGDIOBJ old = SelectObject(memory, bitmap);
    if (SendMessageW(smallChartsBox_, BM_GETCHECK, 0, 0) == BST_CHECKED)
        paintSmallCharts(memory, r.right, r.bottom, report_ ? &*report_ : nullptr, font_,
                         titleFont_);
    else
        paintClassMeans(memory, r.right, r.bottom, report_ ? &*report_ : nullptr, score_, font_,
                        titleFont_);
    BitBlt(dc, 0, 0, r.right, r.bottom, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    EndPaint(chart_, &ps);
}

void ReportWindow::saveWorkbook() {
    if (!report_) return;
    if (const auto file = report::saveBalanceWorkbook(session_, *report_)) saved(file->wstring());
}

void ReportWindow::printClassLists() {
    if (!report_ || printing_) return;
    // The lists as the division table holds them now; a message says why when it cannot.
    std::optional<std::vector<report::ClassList>> lists = report::lastClassLists(session_);
    if (!lists) return;
    std::optional<PrinterChoice> printer = choosePrinter();
    if (!printer) return;
    runPrintJob([&](const PrintProgress& progress) {
        return win::printClassLists(*printer, std::move(*lists), progress);
    });
}

void ReportWindow::printReport() {
    if (!report_ || printing_) return;
    std::optional<PrinterChoice> printer = choosePrinter();
    if (!printer) return;
    runPrintJob([&, report = *report_, score = score_](const PrintProgress& progress) {
        return printBalanceReport(*printer, report, score, progress);
    });
}

std::optional<PrinterChoice> ReportWindow::choosePrinter() {
    std::string why;
    std::optional<PrinterChoice> printer =
        chooser_ ? chooser_(window_, why) : askPrinter(window_, why);
    if (!printer && !why.empty()) session_.ui.dialogs.message(why);
    return printer;
}

void ReportWindow::runPrintJob(const std::function<PrintOutcome(const PrintProgress&)>& job) {
    printing_ = true;
    enableOutputs();
    const std::wstring note = windowText(note_);
    SetWindowTextW(note_, wide(texts::report::printing).c_str());

    // The pages go out on a thread of their own (a job of 500 classes takes a while); this
    // thread goes on handling the windows until the job has ended.
    PrintOutcome outcome;
    bool quit = false;
    WPARAM quitCode = 0;
    HANDLE ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!ended) {
        // Without an event to wait on, the job runs here: the window waits, but it prints.
        outcome = job(afterPage_);
    } else {
        const HWND window = window_;
        const PrintProgress afterPage = afterPage_;
        std::thread printer([&] {
            outcome = job([&](int done, int total) {
                PostMessageW(window, kPrintProgress, static_cast<WPARAM>(done), total);
                if (afterPage) afterPage(done, total);
            });
            SetEvent(ended);
        });
        // Messages wake it (WAIT_OBJECT_0 + 1); the job's end, or a wait that fails, ends it
        // (then the join below waits for the job).
        while (MsgWaitForMultipleObjectsEx(1, &ended, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE) ==
               WAIT_OBJECT_0 + 1) {
            MSG m;
            while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
                // The program was asked to end: the job is finished first, then it ends.
                if (m.message == WM_QUIT) {
                    quit = true;
                    quitCode = m.wParam;
                    continue;
                }
                TranslateMessage(&m);
                DispatchMessageW(&m);
            }
        }
        printer.join();
        CloseHandle(ended);
    }

    printing_ = false;
    if (window_) {
        SetWindowTextW(note_, note.c_str());
        enableOutputs();
    }
    if (outcome.result != PrintOutcome::Result::Cancelled)
        session_.ui.dialogs.message(outcome.message);
    if (quit) PostQuitMessage(static_cast<int>(quitCode));
}

LRESULT ReportWindow::customDraw(NMLVCUSTOMDRAW& draw) {
    switch (draw.nmcd.dwDrawStage) {
        case CDDS_PREPAINT:
            return CDRF_NOTIFYITEMDRAW;
        case CDDS_ITEMPREPAINT: {
            const int row = static_cast<int>(draw.nmcd.dwItemSpec);
            if (row < classRows_) return CDRF_DODEFAULT;
            draw.clrTextBk = row == classRows_ ? kCohortColour : kSpreadColour;
            draw.clrText = GetSysColor(COLOR_WINDOWTEXT);
            SelectObject(draw.nmcd.hdc, boldFont_);
            return CDRF_NEWFONT;
        }
        default:
            return CDRF_DODEFAULT;
    }
}

LRESULT ReportWindow::handle(UINT message, WPARAM wp, LPARAM lp) {
    switch (message) {
        case WM_SIZE:
            arrange();
            return 0;
        case WM_COMMAND:
            if (LOWORD(wp) == IDCANCEL) {  // Esc closes it, as it closes a dialog
                ShowWindow(window_, SW_HIDE);
                return 0;
            }
            if (LOWORD(wp) == kWorkbookButton && HIWORD(wp) == BN_CLICKED)
                run_([this] { saveWorkbook(); });
            if (LOWORD(wp) == kPrintListsButton && HIWORD(wp) == BN_CLICKED)
                run_([this] { printClassLists(); });
            if (LOWORD(wp) == kPrintReportButton && HIWORD(wp) == BN_CLICKED)
                run_([this] { printReport(); });
            if (LOWORD(wp) == kSmallCharts && HIWORD(wp) == BN_CLICKED) {
                EnableWindow(scoreBox_,
                             SendMessageW(smallChartsBox_, BM_GETCHECK, 0, 0) != BST_CHECKED);
                InvalidateRect(chart_, nullptr, FALSE);
            }
            if (LOWORD(wp) == kScoreBox && HIWORD(wp) == CBN_SELCHANGE)
                setScore(static_cast<int>(SendMessageW(scoreBox_, CB_GETCURSEL, 0, 0)));
            return 0;
        case WM_NOTIFY: {
            auto* header = reinterpret_cast<NMHDR*>(lp);
            if (header->code == HDN_ENDTRACKW || header->code == HDN_ITEMCHANGEDW ||
                header->code == LVN_ENDSCROLL)
                InvalidateRect(band_, nullptr, FALSE);
            if (header->hwndFrom != table_) break;
            if (header->code == LVN_GETDISPINFOW) {
                LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(lp)->item;
                if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0) {
                    const std::wstring* cell = nullptr;
                    if (item.iItem >= 0 && static_cast<std::size_t>(item.iItem) < cells_.size()) {
                        const auto& row = cells_[static_cast<std::size_t>(item.iItem)];
                        if (item.iSubItem >= 0 &&
                            static_cast<std::size_t>(item.iSubItem) < row.size())
                            cell = &row[static_cast<std::size_t>(item.iSubItem)];
                    }
                    // The list copies the text before it asks again, so it may point into ours.
                    const std::size_t n =
                        cell ? std::min<std::size_t>(cell->size(),
                                                     static_cast<std::size_t>(item.cchTextMax - 1))
                             : 0;
                    if (cell) std::copy_n(cell->c_str(), n, item.pszText);
                    item.pszText[n] = L'\0';
                }
                return 0;
            }
            if (header->code == NM_CUSTOMDRAW)
                return customDraw(*reinterpret_cast<NMLVCUSTOMDRAW*>(lp));
            break;
        }
        case kPrintProgress:
            // A page may be reported after its job has ended; then the note says what it said.
            if (printing_)
                SetWindowTextW(note_, (wide(texts::report::printing) + L" " + std::to_wstring(wp) +
                                       L"/" + std::to_wstring(lp))
                                          .c_str());
            return 0;
        case WM_CTLCOLORSTATIC:
            if (reinterpret_cast<HWND>(lp) == apart_) {
                // The read-only list of students reads like a page, not like a label.
                HDC dc = reinterpret_cast<HDC>(wp);
                SetBkColor(dc, GetSysColor(COLOR_WINDOW));
                SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
                return reinterpret_cast<LRESULT>(background_);
            }
            break;
        case WM_CLOSE:
            // Closing only hides it: the main window opens it again as it was left.
            ShowWindow(window_, SW_HIDE);
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window_, message, wp, lp);
}

}  // namespace qv::win
