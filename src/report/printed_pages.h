// The printed outputs' pages, whoever draws them (the PDF writer, the printer): which rows go
// on which page, the page titles and feet, and the columns with their shares of the width.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "report/balance.h"
#include "report/class_lists.h"

namespace qv::report {

// The page as both the PDF writer and the printer lay it out: margins and the band of the
// foot in millimetres, type sizes in points, a row and a title band as multiples of their
// font's height, the room left and right of a cell's text.
namespace page {
inline constexpr double kMarginMm = 15;
inline constexpr double kFootMm = 8;
inline constexpr double kBodyPoints = 8.5;
inline constexpr double kTitlePoints = 14;
inline constexpr double kFootPoints = 8;
inline constexpr double kRowSpacing = 1.2;
inline constexpr double kTitleSpacing = 1.8;
inline constexpr double kCellPadMm = 1.2;
}  // namespace page

struct PrintColumn {
    enum class Align { Left, Right, Centre };
    std::string title;  // GBK
    double weight = 1;  // share of the table's width
    Align align = Align::Left;
};

// "第 n 页，共 m 页", GBK.
std::string pageFoot(int page, int total);

// The class lists: one class a page; a class with more students than `rowsPerPage` (rows
// under the title and the column titles) goes on over the next pages. An empty class still
// has its page.
struct ListPage {
    std::size_t list = 0;   // index into the lists
    std::size_t first = 0;  // its first student on this page
    std::size_t count = 0;  // its students on this page (none for an empty class)
};
std::vector<ListPage> classListPages(const std::vector<ClassList>& lists, int rowsPerPage);

// The class's title on its first page, 第N班（续） on the pages that go on.
std::string listPageTitle(const ClassList& list, const ListPage& page);

// The class grid's eight columns; 学号 and 姓名 get room for long numbers and names.
std::vector<PrintColumn> classListColumns();

// The balance report: the figures (the classes, 全体, 最大差距) under two rows of column
// titles, the students outside the classes under the record titles, and the chart on a page
// of its own at the end.
struct ReportPage {
    enum class Kind { Figures, Apart, Chart };
    Kind kind = Kind::Chart;
    std::size_t first = 0;  // the sheet row (balanceSheet) of the page's first table row
    std::size_t count = 0;  // table rows on the page
    std::string title;      // GBK
};
// `rowsPerPage` as for the class lists: rows under the title and one row of column titles.
std::vector<ReportPage> balanceReportPages(const BalanceReport& report, int rowsPerPage);

// 均衡报告（N个班，共M名学生）: every student, those outside the classes too.
std::string balanceTitle(const BalanceReport& report);

// The figure pages' two rows of column titles: the score names over their four figures,
// then 班级, 人数, 男生, 女生 and the figures' names.
std::vector<PrintColumn> balanceScoreColumns();
std::vector<PrintColumn> balanceFigureColumns();
// The students outside the classes: the record's eight titles, as the sheet has them.
std::vector<PrintColumn> apartColumns();

}  // namespace qv::report
