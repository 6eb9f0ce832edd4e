// Balance figures, the report as a sheet and a workbook, and the printable class lists.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>

#include "report/balance.h"
#include "report/class_lists.h"
#include "session/report_outputs.h"
#include "support/run_command.h"
#include "support/test_session.h"
#include "text/codec.h"
#include "text/rules.h"
#include "xls/biff_reader.h"

using namespace qv;
using qv::testing::kFemale;
using qv::testing::kMale;
using qv::testing::TestSession;

namespace {

std::string g(const char* utf8) {
    return text::utf8ToGbk(utf8);
}

struct Student {
    std::string number, sex;
    std::array<double, 4> scores;
    int32_t classNumber;
};

// Four classes: class 1 of two boys and a girl, class 2 of a boy and a student whose sex has
// a trailing blank, class 3 empty, class 4 one girl; three students pinned outside 1 .. 4.
const std::vector<Student> kRoster = {
    {"1", kMale, {90, 80, 70, 240}, 1},
    {"2", kMale, {85, 75, 65, 225}, 1},
    {"3", kFemale, {81, 91, 60, 232}, 1},
    {"4", kMale, {70, 70, 70, 210}, 2},
    {"5", kMale + " ", {60, 50, 40, 150}, 2},
    {"6", kFemale, {100, 100, 100, 300}, 4},
    {"7", kMale, {1, 1, 1, 3}, 9},
    {"8", kFemale, {2, 2, 2, 6}, 0},
    {"9", kMale, {3, 3, 3, 9}, -2},
};
constexpr int32_t kClasses = 4;

MemoryGrid recordsOf(const std::vector<Student>& roster) {
    MemoryGrid grid(tables::recordTitles(8));
    for (const Student& s : roster) {
        const int32_t r = grid.rowCount();
        grid.insertRow(r);
        grid.setCellText(r, 0, s.number);
        grid.setCellText(r, 1, g("学生") + s.number);
        grid.setCellText(r, 2, s.sex);
        for (int k = 0; k < 4; ++k) grid.setCellText(r, 3 + k, text::fromNumber(s.scores[k]));
        grid.setCellText(r, 7, text::fromInteger(s.classNumber));
    }
    return grid;
}

// The figures the plain way: a list per class, the mean, then the deviation from it.
struct Expected {
    int32_t students = 0, boys = 0, girls = 0;
    std::array<double, 4> mean{}, deviation{}, lowest{}, highest{};
};

Expected expectedFor(const std::vector<Student>& roster, bool (*member)(const Student&, int32_t),
                     int32_t c) {
    std::vector<const Student*> in;
    for (const Student& s : roster)
        if (member(s, c)) in.push_back(&s);
    Expected e;
    e.students = static_cast<int32_t>(in.size());
    for (const Student* s : in) {
        e.boys += s->sex == kMale;
        e.girls += s->sex == kFemale;
    }
    for (int k = 0; k < 4 && !in.empty(); ++k) {
        double sum = 0;
        e.lowest[k] = e.highest[k] = in[0]->scores[k];
        for (const Student* s : in) {
            sum += s->scores[k];
            e.lowest[k] = std::min(e.lowest[k], s->scores[k]);
            e.highest[k] = std::max(e.highest[k], s->scores[k]);
        }
        e.mean[k] = sum / in.size();
        double squares = 0;
        for (const Student* s : in)
            squares += (s->scores[k] - e.mean[k]) * (s->scores[k] - e.mean[k]);
        e.deviation[k] = std::sqrt(squares / in.size());
    }
    return e;
}

bool inClass(const Student& s, int32_t c) {
    return s.classNumber == c;
}
bool inAnyClass(const Student& s, int32_t) {
    return s.classNumber >= 1 && s.classNumber <= kClasses;
}

void expectFigures(const report::ClassFigures& f, const Expected& e) {
    EXPECT_EQ(f.students, e.students);
    EXPECT_EQ(f.boys, e.boys);
    EXPECT_EQ(f.girls, e.girls);
    if (e.students == 0) return;
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(f.scores[k].mean, e.mean[k], 1e-9);
        EXPECT_NEAR(f.scores[k].deviation, e.deviation[k], 1e-9);
        EXPECT_EQ(f.scores[k].lowest, e.lowest[k]);
        EXPECT_EQ(f.scores[k].highest, e.highest[k]);
    }
}

TEST(Balance, FiguresOfEveryClassTheCohortAndTheSpread) {
    const report::BalanceReport r = report::computeBalance(recordsOf(kRoster), kClasses);
    ASSERT_EQ(r.classCount, kClasses);
    ASSERT_EQ(r.classes.size(), 4u);
    for (int32_t c = 1; c <= kClasses; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(r.classes[c - 1].classNumber, c);
        expectFigures(r.classes[c - 1], expectedFor(kRoster, inClass, c));
    }
    expectFigures(r.overall, expectedFor(kRoster, inAnyClass, 0));

    // The values worked out by hand for this roster.
    EXPECT_NEAR(r.classes[0].scores[0].mean, 256.0 / 3, 1e-12);
    EXPECT_EQ(r.classes[1].students, 2);  // the student "男 " counts, in neither sex
    EXPECT_EQ(r.classes[1].boys, 1);
    EXPECT_EQ(r.classes[2].students, 0);
    EXPECT_EQ(r.overall.students, 6);
    EXPECT_EQ(r.spread.students, 3);  // 3 in class 1, none in class 3
    EXPECT_EQ(r.spread.boys, 2);
    EXPECT_EQ(r.spread.girls, 1);
    // Means over classes 1, 2 and 4; the empty class has none.
    ASSERT_TRUE(r.spread.mean[0]);
    EXPECT_NEAR(*r.spread.mean[0], 100 - 65, 1e-12);
    ASSERT_TRUE(r.spread.mean[3]);
    EXPECT_NEAR(*r.spread.mean[3], 300 - 180, 1e-12);

    ASSERT_EQ(r.apart.size(), 3u);
    EXPECT_EQ(r.apart[0].cells[0], "7");
    EXPECT_EQ(r.apart[0].classNumber, 9);
    EXPECT_EQ(r.apart[1].classNumber, 0);
    EXPECT_EQ(r.apart[2].classNumber, -2);
}

TEST(Balance, EdgeCases) {
    // No student at all: every class empty, no mean spread, no size spread.
    const auto none = report::computeBalance(MemoryGrid(tables::recordTitles(8)), 3);
    ASSERT_EQ(none.classes.size(), 3u);
    EXPECT_EQ(none.overall.students, 0);
    EXPECT_FALSE(none.spread.mean[0]);
    EXPECT_EQ(none.spread.students, 0);

    // Scores near a billion that differ by one: a sum of squares would lose the deviation.
    std::vector<Student> large;
    for (int i = 1; i <= 3; ++i)
        large.push_back({std::to_string(i), kMale, {1e9 + i, 1e9 + i, 1e9 + i, 1e9 + i}, 1});
    const auto r = report::computeBalance(recordsOf(large), 2);
    EXPECT_NEAR(r.classes[0].scores[0].deviation, std::sqrt(2.0 / 3), 1e-6);
    EXPECT_DOUBLE_EQ(r.classes[0].scores[0].mean, 1e9 + 2);

    // Every student outside the classes: all listed apart, nothing counted.
    const auto apart = report::computeBalance(recordsOf({{"1", kMale, {1, 2, 3, 6}, 3}}), 2);
    EXPECT_EQ(apart.overall.students, 0);
    ASSERT_EQ(apart.apart.size(), 1u);
}

TEST(Balance, SheetAndLines) {
    const std::vector<Student> roster = {{"1", kMale, {90, 80, 70, 240}, 1},
                                         {"2", kFemale, {81, 91, 61, 233}, 1},
                                         {"3", kMale, {5, 5, 5, 15}, 7}};
    const auto r = report::computeBalance(recordsOf(roster), 2);
    const std::string expected =
        g("班级\t人数\t男生\t女生\t"
          "指标分数一平均分\t指标分数一标准差\t指标分数一最低分\t指标分数一最高分\t"
          "指标分数二平均分\t指标分数二标准差\t指标分数二最低分\t指标分数二最高分\t"
          "指标分数三平均分\t指标分数三标准差\t指标分数三最低分\t指标分数三最高分\t"
          "总分平均分\t总分标准差\t总分最低分\t总分最高分\n"
          "1\t2\t1\t1\t85.50\t4.50\t81\t90\t85.50\t5.50\t80\t91\t65.50\t4.50\t61\t70\t236.50\t3."
          "50\t233\t240\n"
          "2\t0\t0\t0\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\n"
          "全体\t2\t1\t1\t85.50\t4.50\t81\t90\t85.50\t5.50\t80\t91\t65.50\t4.50\t61\t70\t236.50\t3."
          "50\t233\t240\n"
          "最大差距\t2\t1\t1\t0.00\t\t\t\t0.00\t\t\t\t0.00\t\t\t\t0.00\t\t\t\n"
          "\n"
          "注：平均分与主窗口的统计结果一样，只保留两位小数，其后的数字舍去（不四舍五入）；"
          "最大差距按这样的平均分计算。\n"
          "\n"
          "班级不在1至2之间的学生（未计入以上各行）\n"
          "学号\t姓名\t性别\t指标分数一\t指标分数二\t指标分数三\t总分\t班级\n"
          "3\t学生3\t男\t5\t5\t5\t15\t7\n");
    EXPECT_EQ(text::gbkToUtf8(report::balanceLines(r)), text::gbkToUtf8(expected));
}

// The report's means are the statistics box's: cut, not rounded, to two decimals, and the
// spread is taken between the means as shown.
TEST(Balance, MeansAreCutAsInTheStatistics) {
    const auto r = report::computeBalance(recordsOf({{"1", kMale, {100, 90, 80, 270}, 1},
                                                     {"2", kMale, {100, 90, 80, 270}, 1},
                                                     {"3", kMale, {102, 92, 82, 276}, 1},
                                                     {"4", kMale, {100, 90, 80, 270}, 2}}),
                                          2);
    const std::string lines = text::gbkToUtf8(report::balanceLines(r));
    EXPECT_NE(lines.find("\n1\t3\t3\t0\t100.66\t"), std::string::npos) << lines;
    EXPECT_NE(lines.find("\t276\n2\t1\t1\t0\t100.00\t"), std::string::npos) << lines;
    EXPECT_NE(lines.find("\n最大差距\t2\t2\t0\t0.66\t"), std::string::npos) << lines;
    EXPECT_NE(lines.find("\n注：平均分与主窗口的统计结果一样"), std::string::npos) << lines;
    ASSERT_TRUE(r.spread.mean[0]);
    EXPECT_NEAR(*r.spread.mean[0], 0.66, 1e-9);

    // A mean of exactly 70 that a running mean misses by one bit still shows as 70.00.
    std::vector<Student> seven;
    for (const int score : {65, 77, 94, 42, 70, 55, 87})
        seven.push_back({std::to_string(score), kMale, {double(score), 1, 1, 3}, 1});
    const auto exact = report::computeBalance(recordsOf(seven), 1);
    EXPECT_NE(text::gbkToUtf8(report::balanceLines(exact)).find("\n1\t7\t7\t0\t70.00\t"),
              std::string::npos);
}

TEST(Balance, WorkbookReadBackByAnotherReader) {
    if (!qv::testing::haveXlrd()) GTEST_SKIP() << "python3-xlrd is not installed";
    const auto r = report::computeBalance(recordsOf(kRoster), kClasses);
    const xls::WriteResult book = report::balanceWorkbook(r);
    ASSERT_EQ(book.error, xls::WriteError::None);
    qv::testing::TempDir dir;
    const auto file = dir / "balance.xls";
    ASSERT_TRUE(platform::writeWholeFile(file, book.bytes));
    const auto [status, dump] = qv::testing::xlrdDump(file);
    ASSERT_EQ(status, 0);

    // Each non-empty cell of the sheet as xlrd reports it: "row col kind value format".
    std::map<std::pair<int, int>, std::vector<std::string>> cells;
    std::istringstream in(dump);
    std::string line, sheetName;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::istringstream ls(line);
        for (std::string part; std::getline(ls, part, '\t');) f.push_back(part);
        if (f[0] == "sheet") {
            EXPECT_TRUE(sheetName.empty()) << "one sheet only";
            sheetName = f[1];
            continue;
        }
        cells[{std::stoi(f[0]), std::stoi(f[1])}] = {f[2], f[3], f[4]};
    }
    const auto at = [&](int r, int c) {
        const auto it = cells.find({r, c});
        return it == cells.end() ? std::vector<std::string>{} : it->second;
    };
    EXPECT_EQ(sheetName, "均衡报告");
    EXPECT_EQ(at(0, 4)[1], "指标分数一平均分");
    // Class 1 (row 1): counts and extremes as plain numbers, the mean cut to two decimals as
    // the statistics box shows it, so that the sheet shows the same figure.
    EXPECT_EQ(at(1, 0), (std::vector<std::string>{"number", "1", "General"}));
    EXPECT_EQ(at(1, 1), (std::vector<std::string>{"number", "3", "General"}));
    EXPECT_EQ(at(1, 4)[0], "number");
    EXPECT_NEAR(std::stod(at(1, 4)[1]), 85.33, 1e-12);
    EXPECT_EQ(at(1, 4)[2], "0.00");
    EXPECT_EQ(at(1, 7), (std::vector<std::string>{"number", "90", "General"}));
    // Class 3 is empty: its score cells are left out.
    EXPECT_TRUE(at(3, 4).empty());
    EXPECT_EQ(at(5, 0)[1], "全体");
    EXPECT_EQ(at(6, 0)[1], "最大差距");
    EXPECT_NEAR(std::stod(at(6, 4)[1]), 35, 1e-12);
    // The note on the means, then the students outside the classes, each after an empty row.
    EXPECT_EQ(at(8, 0)[1].rfind("注：平均分与主窗口的统计结果一样", 0), 0u);
    EXPECT_EQ(at(10, 0)[1], "班级不在1至4之间的学生（未计入以上各行）");
    EXPECT_EQ(at(12, 0)[1], "7");
    EXPECT_EQ(at(12, 7), (std::vector<std::string>{"number", "9", "General"}));
    EXPECT_EQ(at(14, 7)[1], "-2");
}

// Ranked students with ties in 指标分数三, so the order of equal keys shows.
void rankedStudents(TestSession& s) {
    const char* scores3[] = {"90", "88", "88", "88", "75", "75", "60", "60", "60", "50", "50"};
    for (int i = 0; i < 11; ++i)
        s.addStudent({std::to_string(1001 + i), g("学生") + std::to_string(i),
                      i % 3 ? kMale : kFemale, std::to_string(50 + i), std::to_string(60 + i),
                      scores3[i], std::to_string(200 + i)});
}

TEST(ClassLists, EveryClassInTheClassViewsOrderWithItsTitle) {
    TestSession s;
    rankedStudents(s);
    s.writePins("[zd]\na=1003\na1=2\nb=1004\nb1=9\n");  // one pinned in, one pinned outside
    s.divide("5");
    const auto lists = report::lastClassLists(s.session);
    ASSERT_TRUE(lists);
    ASSERT_EQ(lists->size(), 5u);
    int listed = 0;
    for (const report::ClassList& list : *lists) {
        SCOPED_TRACE(list.classNumber);
        s.view(std::to_string(list.classNumber));
        const auto viewed = TestSession::rowsOf(s.classGrid);
        ASSERT_EQ(list.students.size(), viewed.size());
        for (std::size_t i = 0; i < viewed.size(); ++i)
            EXPECT_EQ(std::vector<std::string>(list.students[i].begin(), list.students[i].end()),
                      viewed[i]);
        int boys = 0, girls = 0;
        for (const auto& row : viewed) {
            boys += row[2] == kMale;
            girls += row[2] == kFemale;
        }
        EXPECT_EQ(text::gbkToUtf8(list.title()), "第" + std::to_string(list.classNumber) +
                                                     "班  共" + std::to_string(viewed.size()) +
                                                     "人（男生" + std::to_string(boys) +
                                                     "人，女生" + std::to_string(girls) + "人）");
        listed += static_cast<int>(viewed.size());
    }
    EXPECT_EQ(listed, 10);  // all but the one pinned to class 9
}

TEST(ClassLists, EmptyClassesKeepTheirPlace) {
    const auto lists = report::classLists(recordsOf(kRoster), kClasses);
    ASSERT_EQ(lists.size(), 4u);
    EXPECT_TRUE(lists[2].students.empty());
    EXPECT_EQ(text::gbkToUtf8(lists[2].title()), "第3班  共0人（男生0人，女生0人）");
    EXPECT_EQ(lists[1].students.size(), 2u);
}

TEST(ReportOutputs, TheLastDivisionAsTheTableHoldsIt) {
    TestSession s;
    // Before the first division there is nothing to report.
    EXPECT_FALSE(report::lastBalance(s.session));
    ASSERT_EQ(s.dialogs.messages().size(), 1u);
    EXPECT_EQ(text::gbkToUtf8(s.dialogs.messages()[0].text),
              "还没有分班，请先点击“立即开始分班”。");

    rankedStudents(s);
    s.writePins("[zd]\na=1004\na1=9\n");
    s.divide("3");
    const auto fromTable = report::lastBalance(s.session);
    ASSERT_TRUE(fromTable);
    const auto fromGrid = report::computeBalance(s.divisionGrid, 3);
    EXPECT_EQ(report::balanceLines(*fromTable), report::balanceLines(fromGrid));
    EXPECT_EQ(fromTable->apart.size(), 1u);
    EXPECT_EQ(fromTable->overall.students, 10);

    // A division table that no longer opens is said to be unreadable.
    platform::writeWholeFile(s.session.paths.division(), std::vector<uint8_t>{1, 2, 3});
    s.dialogs.shown.clear();
    EXPECT_FALSE(report::lastClassLists(s.session));
    ASSERT_EQ(s.dialogs.messages().size(), 1u);
    EXPECT_EQ(text::gbkToUtf8(s.dialogs.messages()[0].text), "分班结果无法读取，请重新分班。");
}

TEST(ReportOutputs, SavingThroughTheDialog) {
    TestSession s;
    const auto r = report::computeBalance(recordsOf(kRoster), kClasses);
    const auto file = s.dir / "report.xls";

    // Cancel writes nothing.
    EXPECT_FALSE(report::saveBalanceWorkbook(s.session, r));
    EXPECT_FALSE(std::filesystem::exists(file));
    ASSERT_EQ(s.dialogs.shown.back().kind, "save");
    EXPECT_EQ(text::gbkToUtf8(s.dialogs.shown.back().caption), "均衡报告");
    EXPECT_EQ(s.dialogs.lastDefaultExtension, ".xls");

    s.dialogs.files.push_back(file);
    EXPECT_EQ(report::saveBalanceWorkbook(s.session, r), file);
    const auto book = xls::readWorkbook(file);
    ASSERT_TRUE(book.workbook);
    EXPECT_TRUE(s.dialogs.messages().empty());

    // A folder that does not exist: the user is told, nothing is claimed.
    s.dialogs.files.push_back(s.dir / "missing" / "report.xls");
    EXPECT_FALSE(report::saveBalanceWorkbook(s.session, r));
    ASSERT_EQ(s.dialogs.messages().size(), 1u);
    EXPECT_EQ(text::gbkToUtf8(s.dialogs.messages()[0].text).rfind("保存失败：无法写入文件", 0), 0u);

    // A maker that fails leaves the file already there untouched.
    std::vector<uint8_t> before, after;
    ASSERT_TRUE(platform::readWholeFile(file, before));
    s.dialogs.files.push_back(file);
    EXPECT_FALSE(
        report::saveOutput(s.session, report::kPdfFilter, ".pdf", "x", [](std::string& why) {
            why = "\xB2\xBB\xC4\xDC";  // 不能
            return std::vector<uint8_t>{};
        }));
    EXPECT_EQ(text::gbkToUtf8(s.dialogs.messages().back().text), "保存失败：不能");
    ASSERT_TRUE(platform::readWholeFile(file, after));
    EXPECT_EQ(after, before);
}

}  // namespace
