// The class lists and the balance report on paper: what each page says, read back from a
// metafile of the page (every piece of text the page draws, in drawing order), and whole
// print jobs to a PostScript printer that prints into files.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "printer_support.h"
#include "report/balance.h"
#include "report/class_lists.h"
#include "support/temp_dir.h"
#include "tables/schema.h"
#include "text/codec.h"
#include "text/rules.h"
#include "win/report_chart.h"
#include "win/report_print.h"
#include "win/wide_text.h"

namespace {

using namespace qv;
using qv::win::wide;

std::string g(const wchar_t* text) {
    return win::gbk(text);
}

struct Text {
    std::wstring text;
    POINTL at{};
};

int CALLBACK collectText(HDC, HANDLETABLE*, const ENHMETARECORD* record, int, LPARAM out) {
    if (record->iType == EMR_EXTTEXTOUTW) {
        const auto* r = reinterpret_cast<const EMREXTTEXTOUTW*>(record);
        const auto* chars = reinterpret_cast<const wchar_t*>(reinterpret_cast<const BYTE*>(r) +
                                                             r->emrtext.offString);
        reinterpret_cast<std::vector<Text>*>(out)->push_back(
            {std::wstring(chars, r->emrtext.nChars), r->emrtext.ptlReference});
    }
    return 1;
}

// Every page drawn into a metafile of its own, and the texts it draws, in order.
std::vector<std::vector<Text>> pageTexts(const win::PrintedPages& pages) {
    std::vector<std::vector<Text>> out;
    HDC screen = GetDC(nullptr);
    for (int i = 0; i < pages.pageCount(); ++i) {
        HDC dc = CreateEnhMetaFileW(screen, nullptr, nullptr, nullptr);
        pages.drawPage(dc, i);
        HENHMETAFILE file = CloseEnhMetaFile(dc);
        EnumEnhMetaFile(nullptr, file, collectText, &out.emplace_back(), nullptr);
        DeleteEnhMetaFile(file);
    }
    ReleaseDC(nullptr, screen);
    return out;
}

std::vector<std::wstring> textsOf(const std::vector<Text>& page) {
    std::vector<std::wstring> out;
    for (const Text& t : page) out.push_back(t.text);
    return out;
}

// A roster of eight record fields with the class in the last column. Score 3 falls with the
// index, so each class lists its students in roster order whatever order they come in.
struct Student {
    int number;
    bool boy;
    int classNumber;
};

MemoryGrid recordsOf(const std::vector<Student>& roster) {
    MemoryGrid grid(tables::recordTitles(8));
    for (const Student& s : roster) {
        const int32_t r = grid.rowCount();
        grid.insertRow(r);
        const int score3 = 100000 - s.number;
        const std::vector<std::string> cells = {std::to_string(s.number),
                                                g(L"学生") + std::to_string(s.number),
                                                g(s.boy ? L"男" : L"女"),
                                                "70",
                                                "80",
                                                std::to_string(score3),
                                                std::to_string(150 + score3),
                                                std::to_string(s.classNumber)};
        for (int c = 0; c < 8; ++c) grid.setCellText(r, c, cells[static_cast<std::size_t>(c)]);
    }
    return grid;
}

// The cells of one student as a page shows them.
std::vector<std::wstring> cellsOf(const Student& s) {
    const int score3 = 100000 - s.number;
    return {std::to_wstring(s.number),
            L"学生" + std::to_wstring(s.number),
            s.boy ? L"男" : L"女",
            L"70",
            L"80",
            std::to_wstring(score3),
            std::to_wstring(150 + score3),
            std::to_wstring(s.classNumber)};
}

const std::vector<std::wstring> kListTitles = {L"学号",       L"姓名",       L"性别", L"指标分数一",
                                               L"指标分数二", L"指标分数三", L"总分", L"班级"};

// How many students a class-list page holds on A4 at 300 dpi.
int listRowsPerPage() {
    HDC screen = GetDC(nullptr);
    const int rows =
        win::ClassListPages(screen, win::PageGeometry::a4(300, false), {}).rowsPerPage();
    ReleaseDC(nullptr, screen);
    return rows;
}

// Class 1: two boys and a girl, given out of order; class 2 empty; class 3 long enough for
// two pages and five rows more.
std::vector<Student> roster(int perPage) {
    std::vector<Student> students = {{1003, false, 1}, {1001, true, 1}, {1002, true, 1}};
    for (int i = 0; i < 2 * perPage + 5; ++i) students.push_back({2000 + i, true, 3});
    return students;
}

TEST(ClassListPages, EachClassOnItsOwnPagesWithTitleStudentsAndFoot) {
    const int perPage = listRowsPerPage();
    // 8.5 pt rows under 15 mm margins: some fifty a page.
    ASSERT_GT(perPage, 30);
    ASSERT_LT(perPage, 90);
    const std::vector<Student> students = roster(perPage);
    HDC screen = GetDC(nullptr);
    const win::ClassListPages pages(screen, win::PageGeometry::a4(300, false),
                                    report::classLists(recordsOf(students), 3));
    ReleaseDC(nullptr, screen);
    ASSERT_EQ(pages.pageCount(), 5);  // class 1, class 2, class 3 on three
    const auto texts = pageTexts(pages);
    ASSERT_EQ(texts.size(), 5u);

    const auto expectPage = [&](int page, const std::wstring& title,
                                const std::vector<std::wstring>& body) {
        std::vector<std::wstring> expected = {title};
        expected.insert(expected.end(), kListTitles.begin(), kListTitles.end());
        expected.insert(expected.end(), body.begin(), body.end());
        expected.push_back(L"第 " + std::to_wstring(page) + L" 页，共 5 页");
        EXPECT_EQ(textsOf(texts[static_cast<std::size_t>(page) - 1]), expected) << "page " << page;
    };
    std::vector<std::wstring> first;
    for (const Student& s : {students[1], students[2], students[0]})
        for (const std::wstring& c : cellsOf(s)) first.push_back(c);
    expectPage(1, L"第1班  共3人（男生2人，女生1人）", first);
    expectPage(2, L"第2班  共0人（男生0人，女生0人）", {L"本班没有学生"});
    const std::wstring total = std::to_wstring(2 * perPage + 5);
    std::size_t next = 3;
    for (int page = 3; page <= 5; ++page) {
        std::vector<std::wstring> body;
        for (int r = 0; r < perPage && next < students.size(); ++r, ++next)
            for (const std::wstring& c : cellsOf(students[next])) body.push_back(c);
        expectPage(page,
                   page == 3 ? L"第3班  共" + total + L"人（男生" + total + L"人，女生0人）"
                             : L"第3班（续）",
                   body);
    }
    EXPECT_EQ(next, students.size());

    // On every page the rows go down the sheet and stay above the foot, and everything lies
    // on the paper.
    const win::PageGeometry a4 = win::PageGeometry::a4(300, false);
    for (const auto& page : texts) {
        for (std::size_t i = 1; i + 1 < page.size(); ++i)
            EXPECT_GE(page[i].at.y, page[i - 1].at.y) << wide(win::gbk(page[i].text));
        for (const Text& t : page) {
            EXPECT_GE(t.at.x, 0);
            EXPECT_LT(t.at.x, a4.width);
            EXPECT_LT(t.at.y, a4.height);
        }
        ASSERT_GE(page.size(), 2u);
        EXPECT_LT(page[page.size() - 2].at.y, page.back().at.y);
    }
}

TEST(BalanceReportPages, TheFiguresTheStudentsApartAndTheChart) {
    const std::vector<Student> students = {
        {1001, true, 1}, {1002, false, 1}, {1003, true, 2}, {1004, true, 9}};
    const report::BalanceReport figures = report::computeBalance(recordsOf(students), 3);
    HDC screen = GetDC(nullptr);
    const win::BalanceReportPages pages(screen, win::PageGeometry::a4(300, true), figures, 2);
    ReleaseDC(nullptr, screen);
    ASSERT_EQ(pages.pageCount(), 3);
    const auto texts = pageTexts(pages);

    // The figures: the title, the scores over their columns, the column titles, and every
    // cell of the classes, the cohort and the spread that has something in it.
    std::vector<std::wstring> expected = {L"均衡报告（3个班，共4名学生）",
                                          L"指标分数一",
                                          L"指标分数二",
                                          L"指标分数三",
                                          L"总分",
                                          L"班级",
                                          L"人数",
                                          L"男生",
                                          L"女生"};
    for (int k = 0; k < 4; ++k)
        for (const wchar_t* t : {L"平均分", L"标准差", L"最低分", L"最高分"}) expected.push_back(t);
    const auto sheet = report::balanceSheet(figures);
    for (std::size_t r = 1; r <= 5; ++r)
        for (const report::SheetCell& c : sheet[r])
            if (!c.display().empty()) expected.push_back(wide(c.display()));
    expected.push_back(L"第 1 页，共 3 页");
    EXPECT_EQ(textsOf(texts[0]), expected);
    // Spelled out: class 1's first figures, the cohort row.
    const auto page1 = textsOf(texts[0]);
    const auto at = std::find(page1.begin(), page1.end(), L"全体");
    ASSERT_NE(at, page1.end());
    EXPECT_EQ(*(at + 1), L"3");

    std::vector<std::wstring> apart = {L"班级不在1至3之间的学生（未计入以上各行）"};
    apart.insert(apart.end(), kListTitles.begin(), kListTitles.end());
    for (const std::wstring& c : cellsOf(students[3])) apart.push_back(c);
    apart.push_back(L"第 2 页，共 3 页");
    EXPECT_EQ(textsOf(texts[1]), apart);

    // The chart page: the report's title, the chart's own title with the cohort's mean, the
    // classes under their bars, and the foot.
    const auto chart = textsOf(texts[2]);
    ASSERT_FALSE(chart.empty());
    EXPECT_EQ(chart.front(), L"均衡报告（3个班，共4名学生）");
    EXPECT_EQ(chart.back(), L"第 3 页，共 3 页");
    for (const std::wstring& want :
         {wide(win::chartTitle(figures, 2)), std::wstring(L"1"), std::wstring(L"2"),
          std::wstring(L"3"), std::wstring(L"班级平均分")})
        EXPECT_NE(std::find(chart.begin(), chart.end(), want), chart.end()) << win::gbk(want);
}

class PrintJobTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Printing cannot be checked without a printer: a machine where it cannot be made
        // fails here, loudly.
        const std::string failure = qv::testing::installTestPrinter();
        ASSERT_EQ(failure, "") << "the test printer could not be made";
    }

    win::PrinterChoice printer(const std::filesystem::path& output) const {
        win::PrinterChoice p;
        p.device = qv::testing::kTestPrinter;
        p.output = output.wstring();
        return p;
    }

    qv::testing::TempDir dir_;
};

TEST_F(PrintJobTest, EveryPageReachesThePrinter) {
    const int perPage = listRowsPerPage();
    const std::vector<Student> students = roster(perPage);
    const auto lists = report::classLists(recordsOf(students), 3);

    const auto file = dir_.path() / "lists.ps";
    std::vector<std::pair<int, int>> heard;
    const win::PrintOutcome lists1 = win::printClassLists(
        printer(file), lists, [&](int done, int total) { heard.emplace_back(done, total); });
    ASSERT_EQ(lists1.result, win::PrintOutcome::Result::Printed) << lists1.message;
    // The printer's own page (300 dpi, 18 pt unprintable edges) fits as many rows as A4 at
    // 300 dpi: 15 mm margins lie within it.
    EXPECT_EQ(lists1.pages, 5);
    EXPECT_EQ(lists1.message, g(L"已送到打印机“QuorvelTestPS”，共5页。"));
    const std::string ps = qv::testing::fileText(file);
    EXPECT_EQ(ps.rfind("%!PS-Adobe-3.0", 0), 0u);
    EXPECT_EQ(qv::testing::postScriptPages(ps), 5);
    ASSERT_EQ(heard.size(), 5u);
    EXPECT_EQ(heard.front(), std::make_pair(1, 5));
    EXPECT_EQ(heard.back(), std::make_pair(5, 5));

    // The report: its figures, one student apart, the chart, across the page.
    const auto reportFile = dir_.path() / "report.ps";
    const std::vector<Student> few = {{1001, true, 1}, {1002, false, 2}, {1003, true, 7}};
    const win::PrintOutcome report1 =
        win::printBalanceReport(printer(reportFile), report::computeBalance(recordsOf(few), 2), 0);
    ASSERT_EQ(report1.result, win::PrintOutcome::Result::Printed) << report1.message;
    EXPECT_EQ(report1.pages, 3);
    const std::string reportPs = qv::testing::fileText(reportFile);
    EXPECT_EQ(qv::testing::postScriptPages(reportPs), 3);
    EXPECT_NE(reportPs.find("%%Orientation: Landscape"), std::string::npos);
}

TEST_F(PrintJobTest, AFailedJobSaysWhatFailedAndLeavesNothing) {
    const auto lists = report::classLists(recordsOf({{1001, true, 1}, {1002, false, 2}}), 2);
    struct Case {
        const char* what;
        win::PrinterChoice printer;
        std::wstring says;
    };
    const auto missing = dir_.path() / "no such folder" / "lists.ps";
    win::PrinterChoice unknown = printer(dir_.path() / "x.ps");
    unknown.device = L"No Such Printer";
    const std::vector<Case> cases = {
        {"output into a folder that does not exist", printer(missing), L"打印机“QuorvelTestPS”"},
        {"a printer that is not there", unknown,
         L"无法使用打印机“No Such Printer”，什么也没有打印。请检查打印机是否已安装、是否可以使用，"
         L"然后重新打印。"},
    };
    for (const Case& c : cases) {
        const win::PrintOutcome outcome = win::printClassLists(c.printer, lists);
        EXPECT_EQ(outcome.result, win::PrintOutcome::Result::Failed) << c.what;
        const std::wstring message = wide(outcome.message);
        EXPECT_EQ(message.find(c.says), 0u) << c.what << ": " << outcome.message;
        EXPECT_NE(message.find(L"重新打印"), std::wstring::npos) << c.what;
        EXPECT_FALSE(std::filesystem::exists(c.printer.output)) << c.what;
    }
    EXPECT_FALSE(std::filesystem::exists(missing.parent_path()));

    // The printer still prints the next job.
    const auto file = dir_.path() / "after.ps";
    const win::PrintOutcome next = win::printClassLists(printer(file), lists);
    EXPECT_EQ(next.result, win::PrintOutcome::Result::Printed) << next.message;
    EXPECT_EQ(qv::testing::postScriptPages(qv::testing::fileText(file)), 2);
}

// The system's print dialog answered as a user would: OK gives the printer it shows (the
// default one: the test printer here) with its settings, Cancel gives nothing and no reason.
int dialogAnswer = IDOK;
LRESULT CALLBACK answerDialog(int code, WPARAM wp, LPARAM lp) {
    if (code == HCBT_ACTIVATE)
        PostMessageW(reinterpret_cast<HWND>(wp), WM_COMMAND, MAKEWPARAM(dialogAnswer, BN_CLICKED),
                     0);
    return CallNextHookEx(nullptr, code, wp, lp);
}

TEST_F(PrintJobTest, ThePrintDialogGivesThePrinterChosen) {
    ASSERT_TRUE(SetDefaultPrinterW(qv::testing::kTestPrinter));
    for (const int answer : {IDOK, IDCANCEL}) {
        dialogAnswer = answer;
        HHOOK hook = SetWindowsHookExW(WH_CBT, answerDialog, nullptr, GetCurrentThreadId());
        ASSERT_NE(hook, nullptr);
        std::string why = "stale";
        const std::optional<win::PrinterChoice> chosen = win::askPrinter(nullptr, why);
        UnhookWindowsHookEx(hook);
        EXPECT_EQ(why, "");
        if (answer == IDCANCEL) {
            EXPECT_FALSE(chosen);
            continue;
        }
        ASSERT_TRUE(chosen);
        EXPECT_EQ(chosen->device, qv::testing::kTestPrinter);
        ASSERT_GE(chosen->devMode.size(), sizeof(DEVMODEW));
        const auto* mode = reinterpret_cast<const DEVMODEW*>(chosen->devMode.data());
        EXPECT_EQ(chosen->devMode.size(), std::size_t(mode->dmSize) + mode->dmDriverExtra);
        EXPECT_EQ(std::wstring(mode->dmDeviceName), qv::testing::kTestPrinter);

        // What it gives prints.
        win::PrinterChoice p = *chosen;
        p.output = (dir_.path() / "chosen.ps").wstring();
        const auto lists = report::classLists(recordsOf({{1001, true, 1}}), 2);
        EXPECT_EQ(win::printClassLists(p, lists).result, win::PrintOutcome::Result::Printed);
        EXPECT_EQ(qv::testing::postScriptPages(qv::testing::fileText(dir_.path() / "chosen.ps")),
                  2);
    }
}

}  // namespace
