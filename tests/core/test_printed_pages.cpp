// The printed outputs' pages: which rows go on which page, the titles of the pages that go
// on, and the feet. The PDF writer and the printer both draw these pages.
#include <gtest/gtest.h>

#include <vector>

#include "report/printed_pages.h"
#include "text/codec.h"
#include "text/rules.h"

using namespace qv;

namespace {

// The report's texts are GBK while the literals here are UTF-8, so an expected text has to be
// converted before the two can be compared.
std::string g(const char* utf8) {
    return text::utf8ToGbk(utf8);
}

// Makes a list whose students can be told apart by their first cell: class 12 with 7 students gets
// 12000 to 12006. Everyone is counted as a boy, so a test that looks at the boys and girls in a
// title has to set both counts itself.
report::ClassList listOf(int32_t number, std::size_t students) {
    report::ClassList list;
    list.classNumber = number;
    for (std::size_t i = 0; i < students; ++i) {
        auto& row = list.students.emplace_back();
        row[0] = text::fromInteger(static_cast<int64_t>(number * 1000 + i));
    }
    list.boys = static_cast<int32_t>(students);
    return list;
}

TEST(PrintedPages, ClassListsTakeAPageEachAndGoOnOverAsManyAsTheyNeed) {
    struct Case {
        const char* what;
        std::vector<std::size_t> sizes;
        int perPage;
        // (list, first, count) of every page
        std::vector<std::array<std::size_t, 3>> pages;
    };
    // An empty class still gives one page, with count 0, but no classes at all give no page. 25
    // students at 10 a page split into 10, 10 and 5, with first at 0, 10 and 20. A perPage of 0
    // has to act like 1, since a page that took no student would never get to the end of the list.
    const std::vector<Case> cases = {
        {"no classes", {}, 10, {}},
        {"an empty class keeps its page", {0, 3}, 10, {{0, 0, 0}, {1, 0, 3}}},
        {"exactly a page", {10}, 10, {{0, 0, 10}}},
        {"one more than a page", {11}, 10, {{0, 0, 10}, {0, 10, 1}}},
        {"three pages", {2, 25}, 10, {{0, 0, 2}, {1, 0, 10}, {1, 10, 10}, {1, 20, 5}}},
        {"no room still moves on", {2}, 0, {{0, 0, 1}, {0, 1, 1}}},
    };
    for (const Case& c : cases) {
        std::vector<report::ClassList> lists;
        for (std::size_t i = 0; i < c.sizes.size(); ++i)
            lists.push_back(listOf(static_cast<int32_t>(i + 1), c.sizes[i]));
        const auto pages = report::classListPages(lists, c.perPage);
        // Fatal on purpose: the loop below indexes c.pages by the number of pages returned.
        ASSERT_EQ(pages.size(), c.pages.size()) << c.what;
        for (std::size_t p = 0; p < pages.size(); ++p) {
            EXPECT_EQ(pages[p].list, c.pages[p][0]) << c.what << " page " << p;
            EXPECT_EQ(pages[p].first, c.pages[p][1]) << c.what << " page " << p;
            EXPECT_EQ(pages[p].count, c.pages[p][2]) << c.what << " page " << p;
        }
    }
}

TEST(PrintedPages, PagesThatGoOnSayWhichClassTheyContinue) {
    std::vector<report::ClassList> lists = {listOf(1, 4), listOf(12, 7)};
    lists[1].boys = 3;
    lists[1].girls = 4;
    const auto pages = report::classListPages(lists, 3);
    // Class 1 fills pages 0 and 1, so class 12 starts at page 2. That page carries the full title
    // with the counts; pages 3 and 4 start at students 3 and 6 and only say that they continue.
    ASSERT_EQ(pages.size(), 5u);  // 3 + 1, 3 + 3 + 1
    EXPECT_EQ(report::listPageTitle(lists[1], pages[2]), g("第12班  共7人（男生3人，女生4人）"));
    EXPECT_EQ(report::listPageTitle(lists[1], pages[3]), g("第12班（续）"));
    EXPECT_EQ(report::listPageTitle(lists[1], pages[4]), g("第12班（续）"));
    // The foot gets the page number as it is printed, counted from 1, not the index into pages.
    EXPECT_EQ(report::pageFoot(4, 5), g("第 4 页，共 5 页"));
}

// Builds one report of 25 classes with 10 students each and varies only the students apart and the
// page size. The sheet made from the same report is the reference: first and count of a page are
// positions in its rows, where row 0 holds the column titles.
TEST(PrintedPages, BalanceReportFiguresThenStudentsApartThenTheChart) {
    report::BalanceReport r;
    r.classCount = 25;
    r.classes.resize(25);
    for (int i = 0; i < 25; ++i) {
        r.classes[static_cast<std::size_t>(i)].classNumber = i + 1;
        r.classes[static_cast<std::size_t>(i)].students = 10;
    }
    r.overall.students = 250;
    const auto sheetOf = [](const report::BalanceReport& rep) { return report::balanceSheet(rep); };

    struct Case {
        const char* what;
        int apart;
        int perPage;
        std::vector<std::size_t> figureCounts, apartCounts;
    };
    // 27 rows of figures (25 classes, 全体, 最大差距) under two title rows: perPage - 1 a page.
    const std::vector<Case> cases = {
        {"figures only", 0, 10, {9, 9, 9}, {}},
        {"one more row", 0, 9, {8, 8, 8, 3}, {}},
        {"students apart, one title row", 12, 10, {9, 9, 9}, {10, 2}},
        {"all on one page", 1, 40, {27}, {1}},
    };
    for (const Case& c : cases) {
        report::BalanceReport rep = r;
        // Class 30 lies outside 1 to 25, which is what sets these students apart. They are not
        // part of overall.students, which stays at 250, but the title counts them too: with 12
        // apart it says 262.
        for (int i = 0; i < c.apart; ++i) {
            report::ApartStudent a;
            a.cells[0] = text::fromInteger(9000 + i);
            a.classNumber = 30;
            rep.apart.push_back(a);
        }
        const auto sheet = sheetOf(rep);
        const auto pages = report::balanceReportPages(rep, c.perPage);
        // The one extra page is the chart: 12 students apart at 10 a page make 3 figure pages, 2
        // pages of students and the chart, 6 in all.
        ASSERT_EQ(pages.size(), c.figureCounts.size() + c.apartCounts.size() + 1) << c.what;
        const std::string title =
            g("均衡报告（25个班，共") + text::fromInteger(250 + c.apart) + g("名学生）");
        // The figure pages together hold sheet rows 1 .. 27 in order, each once.
        std::size_t next = 1, p = 0;
        for (std::size_t count : c.figureCounts) {
            const auto& page = pages[p];
            EXPECT_EQ(page.kind, report::ReportPage::Kind::Figures) << c.what;
            EXPECT_EQ(page.first, next) << c.what << " page " << p;
            EXPECT_EQ(page.count, count) << c.what << " page " << p;
            EXPECT_EQ(page.title, p == 0 ? title : title + g("（续）")) << c.what;
            next += count;
            ++p;
        }
        // Rows 1 to 25 are the classes, 26 is the whole year's row and 27 the largest differences,
        // so the count has to stop at 28, with that last row just before it.
        EXPECT_EQ(next, 28u) << c.what;
        EXPECT_EQ(sheet[next - 1][0].display(), g("最大差距")) << c.what;
        // Then the students apart, each sheet row of theirs once, the first number first; they
        // are the sheet's last rows, after the notes.
        const std::size_t firstApart = sheet.size() - rep.apart.size();
        next = firstApart;
        // These pages have a single title row that is not taken off perPage, so 10 a page means 10
        // students here but only 9 rows of figures. The second page of 12 students starts with
        // number 9010.
        for (std::size_t count : c.apartCounts) {
            const auto& page = pages[p];
            EXPECT_EQ(page.kind, report::ReportPage::Kind::Apart) << c.what;
            EXPECT_EQ(page.first, next) << c.what;
            EXPECT_EQ(page.count, count) << c.what;
            EXPECT_EQ(sheet[page.first][0].display(),
                      text::fromInteger(9000 + static_cast<int64_t>(next - firstApart)))
                << c.what;
            const std::string apartTitle = g("班级不在1至25之间的学生（未计入以上各行）");
            EXPECT_EQ(page.title, next == firstApart ? apartTitle : apartTitle + g("（续）"))
                << c.what;
            next += count;
            ++p;
        }
        // With nobody apart, next already equals sheet.size() and the check would say nothing.
        if (c.apart) {
            EXPECT_EQ(next, sheet.size()) << c.what;
        }
        // The chart closes the report even when there are no students apart, and its title is the
        // plain one, without the mark of a continued page.
        EXPECT_EQ(pages.back().kind, report::ReportPage::Kind::Chart) << c.what;
        EXPECT_EQ(pages.back().title, title) << c.what;
    }
}

TEST(PrintedPages, ColumnsFollowTheGridAndTheSheet) {
    const auto lists = report::classListColumns();
    const auto titles = report::classListTitles();
    ASSERT_EQ(lists.size(), titles.size());
    for (std::size_t i = 0; i < titles.size(); ++i) EXPECT_EQ(lists[i].title, titles[i]);

    // The figure columns' names under the score names make the sheet's column titles.
    report::BalanceReport r;
    r.classCount = 1;
    r.classes.resize(1);
    const auto sheet = report::balanceSheet(r);
    const auto groups = report::balanceScoreColumns();
    const auto figures = report::balanceFigureColumns();
    // One figure column for each sheet column; the loops below index both by the same number, so a
    // difference has to end the test here.
    ASSERT_EQ(figures.size(), sheet[0].size());
    double groupWeight = 0, figureWeight = 0;
    for (const auto& c : groups) groupWeight += c.weight;
    for (const auto& c : figures) figureWeight += c.weight;
    EXPECT_DOUBLE_EQ(groupWeight, figureWeight);  // the two title rows line up
    // The first four groups cover one column each and every later group covers four. Group 5 with
    // k = 2 is therefore column 4 + 4 + 2 = 10, and its score name followed by the figure's name
    // has to give the sheet's title for that column.
    std::size_t column = 4;
    for (std::size_t gi = 4; gi < groups.size(); ++gi)
        for (int k = 0; k < 4; ++k, ++column)
            EXPECT_EQ(groups[gi].title + figures[column].title, sheet[0][column].display());
    // The first four columns belong to no score, so their names stand alone.
    for (std::size_t c = 0; c < 4; ++c) EXPECT_EQ(figures[c].title, sheet[0][c].display());
}

}  // namespace
