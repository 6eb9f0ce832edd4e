/*
 * Turns class lists and a balance report into page descriptions for whoever draws them. A page
 * holds only a range, a first row and a count, so the drawing code must pair it with the same
 * lists, or the same balanceSheet() rows, that the pages were made from. Page sizes below one row
 * are raised to one, which keeps the paging loops advancing. The column functions give relative
 * widths, and the two title rows over the figures depend on each other's weights.
 */
#include "report/printed_pages.h"

#include <algorithm>

#include "tables/schema.h"
#include "text/rules.h"
#include "text/texts.h"

namespace qv::report {

namespace {

namespace t = texts::report;

constexpr int kFigureColumns = 4;     // 班级, 人数, 男生, 女生 before the scores
constexpr double kClassWeight = 1.6;  // room for 最大差距
constexpr double kFigureWeight = 1.15;

}  // namespace

std::string pageFoot(int page, int total) {
    return text::fillIn(t::pageFoot, {text::fromInteger(page), text::fromInteger(total)});
}

std::vector<ListPage> classListPages(const std::vector<ClassList>& lists, int rowsPerPage) {
    const auto perPage = static_cast<std::size_t>(std::max(rowsPerPage, 1));
    std::vector<ListPage> pages;
    for (std::size_t i = 0; i < lists.size(); ++i) {
        const std::size_t students = lists[i].students.size();
        std::size_t first = 0;
        // The body runs once even for an empty class, which gives it a page with count 0. With 45
        // students and 20 rows a page the ranges are (0, 20), (20, 20) and (40, 5).
        do {
            const std::size_t count = std::min(perPage, students - first);
            pages.push_back({i, first, count});
            first += count;
        } while (first < students);
    }
    return pages;
}

std::string listPageTitle(const ClassList& list, const ListPage& page) {
    // An empty class's page also starts at 0, so it gets the full title with its counts.
    if (page.first == 0) return list.title();
    return text::fillIn(t::classContinued, {text::fromInteger(list.classNumber)});
}

std::vector<PrintColumn> classListColumns() {
    // The loop below runs over the titles, so this table needs a weight for each title of
    // classListTitles(), in the same order.
    static const double kWeights[] = {1.6, 1.5, 0.7, 1.1, 1.1, 1.1, 0.9, 0.7};
    std::vector<PrintColumn> columns;
    const std::vector<std::string> titles = classListTitles();
    for (std::size_t i = 0; i < titles.size(); ++i)
        columns.push_back({titles[i], kWeights[i], PrintColumn::Align::Left});
    return columns;
}

std::string balanceTitle(const BalanceReport& report) {
    return text::fillIn(
        t::pdfTitle,
        {text::fromInteger(report.classCount),
         text::fromInteger(report.overall.students + static_cast<int64_t>(report.apart.size()))});
}

std::vector<ReportPage> balanceReportPages(const BalanceReport& report, int rowsPerPage) {
    using Kind = ReportPage::Kind;
    const std::string title = balanceTitle(report);
    std::vector<ReportPage> pages;
    // The sheet's rows: titles, the classes, the cohort, the spread; then notes, and, when
    // students lie outside the classes, their title, the record titles and their rows last.
    const std::size_t figureRows = report.classes.size() + 2;
    // Two rows of column titles over the figures.
    const auto figuresPerPage = static_cast<std::size_t>(std::max(rowsPerPage - 1, 1));
    // Sheet row 0 holds the titles, so figures start at 1. With 10 classes there are 12 figure
    // rows; at rowsPerPage 6 each page takes 5, giving (1, 5), (6, 5) and (11, 2).
    for (std::size_t first = 1; first <= figureRows; first += figuresPerPage)
        pages.push_back({Kind::Figures, first, std::min(figuresPerPage, figureRows + 1 - first),
                         first == 1 ? title : title + std::string(t::continued)});
    if (!report.apart.empty()) {
        const std::string apartTitle = std::string(t::apartBefore) +
                                       text::fromInteger(report.classCount) +
                                       std::string(t::apartAfter);
        // The apart rows close the sheet, so their start is counted back from its end: 20 sheet
        // rows with 3 apart students start at row 17. This holds only while balanceSheet() puts
        // nothing after them.
        const std::size_t from = balanceSheet(report).size() - report.apart.size();
        const auto perPage = static_cast<std::size_t>(std::max(rowsPerPage, 1));
        const std::size_t rows = report.apart.size();
        for (std::size_t done = 0; done < rows; done += perPage)
            pages.push_back({Kind::Apart, from + done, std::min(perPage, rows - done),
                             done == 0 ? apartTitle : apartTitle + std::string(t::continued)});
    }
    pages.push_back({Kind::Chart, 0, 0, title});
    return pages;
}

std::vector<PrintColumn> balanceScoreColumns() {
    std::vector<PrintColumn> columns(kFigureColumns);
    columns[0].weight = kClassWeight;
    // Each score spans its four figure columns, 4 * 1.15 = 4.6, and the columns before it weigh
    // the same in both title rows. Changing a weight in one function alone would shift the score
    // names off their figures.
    for (int k = 0; k < kScoreCount; ++k)
        columns.push_back({scoreName(k), 4 * kFigureWeight, PrintColumn::Align::Centre});
    return columns;
}

std::vector<PrintColumn> balanceFigureColumns() {
    using Align = PrintColumn::Align;
    std::vector<PrintColumn> columns = {
        {tables::recordFieldNames()[kClassColumn], kClassWeight, Align::Left},
        {std::string(t::students), 1, Align::Right},
        {std::string(t::boys), 1, Align::Right},
        {std::string(t::girls), 1, Align::Right}};
    for (int k = 0; k < kScoreCount; ++k)
        for (std::string_view name : {t::mean, t::deviation, t::lowest, t::highest})
            columns.push_back({std::string(name), kFigureWeight, Align::Right});
    return columns;
}

std::vector<PrintColumn> apartColumns() {
    std::vector<PrintColumn> columns;
    for (const std::string& title : tables::recordFieldNames()) columns.push_back({title, 1});
    return columns;
}

}  // namespace qv::report
