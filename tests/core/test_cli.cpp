// quorvel-cli as a process: a whole division from the roster template, read back, and every
// failure path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_command.h"
#include "support/temp_dir.h"
#include "support/zip_writer.h"
#include "tables/schema.h"
#include "text/codec.h"
#include "xls/biff_reader.h"
#include "xls/biff_writer.h"

namespace fs = std::filesystem;

namespace {

struct Result {
    int code;
    std::string out, err;
};

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs quorvel-cli in `dir` with `args` (UTF-8; words split at spaces, "..." keeps spaces),
// its output going to files.
Result cli(const fs::path& dir, const std::string& args, const fs::path& program = QV_CLI) {
#ifdef _WIN32
    // The program's path is made whole before the child starts in another folder.
    std::wstring commandLine = fs::absolute(program).wstring();
    commandLine.insert(commandLine.begin(), L'"');
    commandLine += L"\" " + qv::testing::widen(args);
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    auto create = [&](const char* name) {
        return CreateFileW((dir / name).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    HANDLE out = create("out.txt"), err = create("err.txt");
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = out;
    si.hStdError = err;
    PROCESS_INFORMATION pi{};
    DWORD code = DWORD(-1);
    if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, dir.c_str(),
                       &si, &pi)) {
        WaitForSingleObject(pi.hProcess, INFINITE);
        GetExitCodeProcess(pi.hProcess, &code);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    CloseHandle(out);
    CloseHandle(err);
    return {static_cast<int>(code), slurp(dir / "out.txt"), slurp(dir / "err.txt")};
#else
    const std::string cmd = "cd " + qv::testing::shellQuote(dir) + " && " +
                            qv::testing::shellQuote(fs::absolute(program)) + " " + args +
                            " >out.txt 2>err.txt";
    const int status = std::system(cmd.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(dir / "out.txt"),
            slurp(dir / "err.txt")};
#endif
}

std::vector<std::string> lines(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The statistics of the template divided into `classes` classes, worked out here from the
// template's cells: boys then girls, each by the third score descending (equal scores: the
// later row first), classes dealt in rotation, averages cut to two decimals.
std::vector<std::string> expectedStatistics(const fs::path& templateFile, int classes) {
    const auto book = qv::xls::readWorkbook(templateFile);
    const auto& sheet = book.workbook->sheets.at(0);
    struct Student {
        int row;
        std::string sex;
        double s[4];
    };
    std::vector<Student> boys, girls;
    for (int r = 1; r <= sheet.lastRow(); ++r) {
        Student st{r, qv::text::gbkToUtf8(sheet.cell(r, 2).text), {}};
        for (int k = 0; k < 4; ++k) st.s[k] = sheet.cell(r, 3 + k).number;
        (st.sex == "男" ? boys : girls).push_back(st);
    }
    for (auto* group : {&boys, &girls})
        std::stable_sort(group->begin(), group->end(), [](const Student& a, const Student& b) {
            return a.s[2] != b.s[2] ? a.s[2] > b.s[2] : a.row > b.row;
        });
    std::vector<Student> ranked = boys;
    ranked.insert(ranked.end(), girls.begin(), girls.end());
    std::vector<std::string> out;
    auto cut = [](double v) {
        double p = v * 100;
        double whole = std::trunc(p);
        if (std::fabs(p - whole) > 0.999999999999) p = whole + (p >= 0 ? 1 : -1);
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.13g", std::floor(p) / 100);
        return std::string(buf);
    };
    for (int c = 1; c <= classes; ++c) {
        double sum[4] = {0, 0, 0, 0};
        int n = 0, b = 0, g = 0;
        for (std::size_t i = 0; i < ranked.size(); ++i) {
            if (static_cast<int>(i % classes) + 1 != c) continue;
            ++n;
            for (int k = 0; k < 4; ++k) sum[k] += std::trunc(ranked[i].s[k]);  // stored truncated
            (ranked[i].sex == "男" ? b : g)++;
        }
        auto avg = [&](int k) { return cut(n ? sum[k] / n : 0); };
        out.push_back(std::to_string(c) + "班    指标分数一平均成绩为" + avg(0) +
                      "分    指标分数二平均成绩为" + avg(1) + "分    指标分数三平均成绩为" +
                      avg(2) + "分     总平均成绩为" + avg(3) + "分    男生人数" +
                      std::to_string(b) + "  女生人数" + std::to_string(g) + "       共" +
                      std::to_string(b + g) + "人");
    }
    return out;
}

TEST(Cli, TheTemplateDividedIntoFourClasses) {
    qv::testing::TempDir dir;
    // A data folder that does not exist yet is made and provisioned.
    const Result r =
        cli(dir.path(),
            "--dir data --pins none.ini import data/学生名册模板.xls divide 4 print stats "
            "view 3 print class export all.xls export class3.xls --class");
    ASSERT_EQ(r.code, 0) << r.err;
    // No pin was applied, so no line names the pins file.
    EXPECT_EQ(r.err, "导入成功: 导入成功！共导入记录：200条，可以点击立即分班按钮进行分班了。\n");
    EXPECT_EQ(r.out.find('\r'), std::string::npos) << "lines end in \\n alone";
    const auto out = lines(r.out);
    const auto stats = expectedStatistics(dir / "data" / u8"学生名册模板.xls", 4);
    ASSERT_GE(out.size(), 4u + 1u);
    EXPECT_EQ(std::vector<std::string>(out.begin(), out.begin() + 4), stats);
    // The class view: titles, then the 50 students of class 3, highest third score first.
    ASSERT_EQ(out.size(), 4u + 1u + 50u);
    EXPECT_EQ(out[4], "学号\t姓名\t性别\t指标分数一\t指标分数二\t指标分数三\t总分\t班级");
    int previous = 1000;
    for (std::size_t i = 5; i < out.size(); ++i) {
        std::vector<std::string> cells;
        std::istringstream row(out[i]);
        for (std::string cell; std::getline(row, cell, '\t');) cells.push_back(cell);
        ASSERT_EQ(cells.size(), 8u);
        EXPECT_EQ(cells[7], "3");
        EXPECT_LE(std::stoi(cells[5]), previous);
        previous = std::stoi(cells[5]);
    }
    // Both exports read back: titles plus 200 and 50 students, all text.
    const auto all = qv::xls::readWorkbook(dir / "all.xls");
    ASSERT_TRUE(all.workbook);
    EXPECT_EQ(all.workbook->sheets[0].lastRow(), 200);
    EXPECT_EQ(all.workbook->sheets[0].cell(1, 0).kind, qv::xls::CellKind::Text);
    const auto one = qv::xls::readWorkbook(dir / "class3.xls");
    ASSERT_TRUE(one.workbook);
    EXPECT_EQ(one.workbook->sheets[0].lastRow(), 50);
    EXPECT_EQ(one.workbook->sheets[0].cell(1, 7).text, "3");
}

TEST(Cli, FailuresStopTheRunWithTheirMessage) {
    qv::testing::TempDir dir;
    std::ofstream(dir / "notes.xls") << std::string("\0\1not a workbook", 16);  // no text either
    struct Case {
        std::string args, message;
        int code;
    };
    const Case cases[] = {
        {"import notes.xls print stats", "信息：连接失败\n不是", 1},
        {"view 1 print class", "信息：您输入的班级数字超出了分班范围！\n", 1},
        {"divide 2 print stats", "请先点击“导入学生名册”", 1},
        {"import 学生名册模板.xls divide 2 view 3", "信息：您输入的班级数字超出了分班范围！\n", 1},
        {"import 学生名册模板.xls divide 2 export missing/x.xls print stats", "信息：导出失败：",
         1},
        {"divide abc", "needs a whole number", 2},
        {"sort division 学号x", "no column", 2},
        {"frobnicate", "unknown command", 2},
        {"cells notes.xls", "不是", 1},
        {"cells missing.xls", "quorvel-cli: missing.xls:", 1},
        // Every number is checked, however long: a usage error naming the range.
        {"divide 99999999999", "divide needs a whole number of classes from 2 to 65535", 2},
        // (The division of an earlier case in this folder is loaded at start: 1 to 2.)
        {"view -99999999999", "view needs a class number from 1 to 2", 2},
        {"import 学生名册模板.xls divide 4 view 99999999999",
         "view needs a class number from 1 to 4", 2},
        {"import 学生名册模板.xls divide 4 move 20250001 99999999999",
         "move needs a class number from 1 to 4", 2},
        {"import 学生名册模板.xls divide 4 optimize --seconds " + std::string(400, '9'),
         "optimize --seconds needs a number from 0.1 to 600", 2},
        {"import 学生名册模板.xls divide 4 optimize --seconds 0." + std::string(400, '0') + "1",
         "optimize --seconds needs a number from 0.1 to 600", 2},
        {"optimize --seconds", "optimize --seconds needs a number from 0.1 to 600", 2},
        {"sort division 99999999999999999999", "a column title, or a number from 1 to 8", 2},
    };
    for (const auto& c : cases) {
        const Result r = cli(dir.path(), "--dir . --pins none.ini " + c.args);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
        EXPECT_EQ(r.out, "") << "the commands after a failure do not run: " << c.args;
    }
}

// Texts holding a backslash, tab, CR or LF stay one field of one line, as escapes; a pin
// that placed students is named on standard error.
TEST(Cli, EscapedCellsAndThePinsLine) {
    qv::testing::TempDir dir;
    const std::string odd = "KA\nBA\t\\x\r";
    std::vector<std::vector<qv::xls::OutCell>> rows(3);
    for (const auto& title : qv::tables::recordTitles(7))
        rows[0].push_back(qv::xls::OutCell::makeText(title));
    for (const char* cell : {"1001", "odd", "\xC4\xD0", "90", "80", "70", "240"})
        rows[1].push_back(qv::xls::OutCell::makeText(cell));
    rows[1][1] = qv::xls::OutCell::makeText(odd);
    for (const char* cell : {"1002", "b", "\xC5\xAE", "60", "50", "40", "150"})
        rows[2].push_back(qv::xls::OutCell::makeText(cell));
    const auto book = qv::xls::writeWorkbook({{"Sheet1", rows}});
    ASSERT_EQ(book.error, qv::xls::WriteError::None);
    std::ofstream(dir / "odd.xls", std::ios::binary)
        .write(reinterpret_cast<const char*>(book.bytes.data()),
               static_cast<std::streamsize>(book.bytes.size()));
    std::ofstream(dir / "pins.ini") << "[zd]\na=1002\na1=1\n";

    const Result cells = cli(dir.path(), "--dir . cells odd.xls");
    ASSERT_EQ(cells.code, 0) << cells.err;
    const auto cellLines = lines(cells.out);
    ASSERT_EQ(cellLines.size(), 21u);
    EXPECT_EQ(cellLines[8], "Sheet1\tB2\ttext\tKA\\nBA\\t\\\\x\\r");

    const Result r =
        cli(dir.path(), "--dir . --pins pins.ini import odd.xls divide 2 print division");
    ASSERT_EQ(r.code, 0) << r.err;
    const auto out = lines(r.out);
    ASSERT_EQ(out.size(), 3u) << r.out << r.err;
    EXPECT_EQ(out[1], "1001\tKA\\nBA\\t\\\\x\\r\t男\t90\t80\t70\t240\t1");
    EXPECT_EQ(out[2], "1002\tb\t女\t60\t50\t40\t150\t1");
    EXPECT_NE(r.err.find("1 students placed by the pins file pins.ini\n"), std::string::npos)
        << r.err;
}

std::vector<std::string> cellsOf(const std::string& line) {
    std::vector<std::string> cells;
    std::istringstream row(line);
    for (std::string cell; std::getline(row, cell, '\t');) cells.push_back(cell);
    return cells;
}

// Each run goes on where the last one left off: the saved division with its adjustments is
// listed, viewed, exported, reported, adjusted and taken back without dividing again, and
// the last import's ranked roster can be divided again. A pin to a class above the class
// count does not raise it.
TEST(Cli, ARunGoesOnFromTheLastDivision) {
    qv::testing::TempDir dir;
    for (const char* args : {"divide 5", "view 1"}) {
        const Result r = cli(dir.path(), std::string("--dir . --pins none.ini ") + args);
        EXPECT_EQ(r.code, 1) << args << ": nothing was ever imported or divided here";
    }
    const Result fresh = cli(dir.path(), "--dir . --pins none.ini print stats print working");
    ASSERT_EQ(fresh.code, 0) << fresh.err;
    EXPECT_EQ(lines(fresh.out).size(), 1u) << "no statistics, and the working grid's titles alone";

    const auto ranked =
        lines(cli(dir.path(), "--dir . --pins none.ini import 学生名册模板.xls print working").out);
    ASSERT_EQ(ranked.size(), 201u);
    const std::string early = cellsOf(ranked[3]).at(0), late = cellsOf(ranked[60]).at(0);
    std::ofstream(dir / "pins.ini") << "[zd]\na=" << early << "\na1=9\nb=" << late << "\nb1=7\n";
    const std::string pins = "--dir . --pins pins.ini ";
    const Result first = cli(dir.path(), pins + "divide 4 move " + cellsOf(ranked[1]).at(0) +
                                             " 3 print stats print division");
    ASSERT_EQ(first.code, 0) << first.err;
    const auto firstOut = lines(first.out);
    ASSERT_EQ(firstOut.size(), 4u + 201u);

    const Result again = cli(dir.path(), pins +
                                             "print stats print division view 3 print class "
                                             "export all.xls report balance balance.xls");
    ASSERT_EQ(again.code, 0) << again.err;
    const auto againOut = lines(again.out);
    ASSERT_GE(againOut.size(), 4u + 201u + 1u);
    EXPECT_EQ(std::vector<std::string>(againOut.begin(), againOut.begin() + 205), firstOut)
        << "the same four classes, the moved student in class 3";
    bool movedListed = false;
    for (std::size_t i = 206; i < againOut.size(); ++i)
        movedListed |= cellsOf(againOut[i]).at(0) == cellsOf(ranked[1]).at(0);
    EXPECT_TRUE(movedListed);
    EXPECT_EQ(qv::xls::readWorkbook(dir / "all.xls").workbook->sheets[0].lastRow(), 200);
    EXPECT_TRUE(fs::exists(dir / "balance.xls"));

    // Dividing again over the adjusted division, then taking it back, in one run.
    const Result redivided = cli(dir.path(), pins + "divide 5 print stats undo print stats");
    ASSERT_EQ(redivided.code, 0) << redivided.err;
    const auto redividedOut = lines(redivided.out);
    ASSERT_EQ(redividedOut.size(), 5u + 4u);
    EXPECT_EQ(std::vector<std::string>(redividedOut.begin() + 5, redividedOut.end()),
              std::vector<std::string>(firstOut.begin(), firstOut.begin() + 4));
    // The move itself is taken back by the next run's undo.
    const Result undone = cli(dir.path(), pins + "undo print division");
    ASSERT_EQ(undone.code, 0) << undone.err;
    EXPECT_EQ(cellsOf(lines(undone.out).at(1)).at(7), "1") << "dealt into class 1";
    // Nothing more to take back: said in the user's language, and the run stops.
    const Result nothing = cli(dir.path(), "undo print stats");
    EXPECT_EQ(nothing.code, 1);
    EXPECT_NE(nothing.err.find("没有可以撤销的调整。"), std::string::npos) << nothing.err;
    EXPECT_TRUE(nothing.out.empty());
}

// A notice is no failure: students left out of the ranking (性别 "M" or blank), a pin outside
// the classes and a damaged division table set aside are printed, and the run goes on to
// the end with exit status 0.
TEST(Cli, NoticesArePrintedAndTheRunGoesOn) {
    qv::testing::TempDir dir;
    std::vector<std::vector<qv::xls::OutCell>> rows;
    rows.emplace_back();
    for (const auto& title : qv::tables::recordTitles(7))
        rows.back().push_back(qv::xls::OutCell::makeText(title));
    // 男 and 女 in GBK; a blank row and a missing score among them.
    const std::vector<std::vector<std::string>> students = {
        {"1001", "a", "\xC4\xD0", "90", "80", "70", "240"},
        {"1002", "b", "\xC5\xAE", "60", "50", "40", "150"},
        {"1003", "c", "M", "70", "70", "70", "210"},
        {"1004", "d", "", "70", "70", "70", "210"},
        {"", "", "", "", "", "", ""},
        {"1005", "e", "\xC4\xD0", "88", "", "66", "154"},
        {"1006", "f", "\xC5\xAE", "77", "66", "55", "198"}};
    for (const auto& student : students) {
        rows.emplace_back();
        for (const auto& cell : student)
            rows.back().push_back(cell.empty() ? qv::xls::OutCell{}
                                               : qv::xls::OutCell::makeText(cell));
    }
    const auto book = qv::xls::writeWorkbook({{"Sheet1", rows}});
    ASSERT_EQ(book.error, qv::xls::WriteError::None);
    std::ofstream(dir / "messy.xls", std::ios::binary)
        .write(reinterpret_cast<const char*>(book.bytes.data()),
               static_cast<std::streamsize>(book.bytes.size()));
    std::ofstream(dir / "pins.ini") << "[zd]\na=1001\na1=9\n";
    std::ofstream(dir / "rules.csv") << "学号,学号,要求\n99999999,1002,分班\n";
    ASSERT_EQ(cli(dir.path(), "--dir . print stats").code, 0);  // the data files are written
    std::ofstream(dir / "fenban.edb", std::ios::trunc) << "damaged";

    const Result r = cli(dir.path(),
                         "--dir . --pins pins.ini import messy.xls divide 2 print stats "
                         "view 1 print class export all.xls "
                         "optimize --seconds 0.1 --constraints rules.csv");
    ASSERT_EQ(r.code, 0) << r.err;
    for (const char* notice :
         {"名学生的性别既不是“男”也不是“女”", "1003  c", "1004  d", "指定的班级 9 不在 1 到 2 之间",
          "fenban.edb 已损坏", "以下要求未能满足：\n名单中没有学号 99999999"})
        EXPECT_NE(r.err.find(notice), std::string::npos) << notice << "\n" << r.err;
    EXPECT_EQ(r.err.find("did not run"), std::string::npos) << r.err;
    EXPECT_EQ(slurp(dir / "fenban.edb.damaged1"), "damaged") << "the damaged table is kept";
    EXPECT_TRUE(fs::exists(dir / "all.xls"));
    auto out = lines(r.out);
    // Two statistics lines, then class 1: titles and its students (1001 is pinned to class 9),
    // then what the balancing did.
    while (!out.empty() && out.back().find('\t') == std::string::npos) out.pop_back();
    ASSERT_GE(out.size(), 3u) << r.out;
    EXPECT_EQ(out[0].rfind("1班", 0), 0u) << out[0];
    EXPECT_EQ(out[1].rfind("2班", 0), 0u) << out[1];
    EXPECT_EQ(out[2].rfind("学号\t", 0), 0u) << out[2];
    for (std::size_t i = 3; i < out.size(); ++i) EXPECT_EQ(cellsOf(out[i]).at(7), "1") << out[i];
    EXPECT_NE(r.out.find("均衡优化完成"), std::string::npos) << r.out;

    // A refusal still stops the run, with exit status 1.
    const Result refused =
        cli(dir.path(), "--dir . --pins pins.ini import messy.xls divide 2 view 5 print stats");
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.err.find("view was refused; the commands after it did not run"),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(refused.out, "");
}

TEST(Cli, BalanceReportAndClassLists) {
    qv::testing::TempDir dir;
    std::string args =
        "--dir . --pins none.ini import 学生名册模板.xls divide 4 print balance "
        "report balance balance.xls report classes classes.pdf";
    for (int c = 1; c <= 4; ++c) args += " view " + std::to_string(c) + " print class";
    const Result r = cli(dir.path(), args);
#if !QV_CLI_PDF
    // Built without the PDF pages: the command says so and fails.
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("不能生成PDF文件"), std::string::npos) << r.err;
    GTEST_SKIP() << "quorvel-cli is built without PDF output";
#endif
    ASSERT_EQ(r.code, 0) << r.err;
    const auto out = lines(r.out);

    // The printed report: titles, four classes, the cohort and the spread row.
    ASSERT_GE(out.size(), 6u);
    EXPECT_EQ(cellsOf(out[0]).size(), 20u);
    EXPECT_EQ(out[0].rfind("班级\t人数\t男生\t女生\t指标分数一平均分\t", 0), 0u);
    int students = 0;
    for (int c = 1; c <= 4; ++c) {
        const auto cells = cellsOf(out[c]);
        ASSERT_EQ(cells.size(), 20u);
        EXPECT_EQ(cells[0], std::to_string(c));
        students += std::stoi(cells[1]);
    }
    EXPECT_EQ(students, 200);
    EXPECT_EQ(cellsOf(out[5])[0], "全体");
    EXPECT_EQ(cellsOf(out[5])[1], "200");
    EXPECT_EQ(cellsOf(out[6])[0], "最大差距");

    // The workbook holds the same figures as numbers.
    const auto book = qv::xls::readWorkbook(dir / "balance.xls");
    ASSERT_TRUE(book.workbook);
    const auto& sheet = book.workbook->sheets.at(0);
    EXPECT_EQ(sheet.cell(5, 1).kind, qv::xls::CellKind::Number);
    EXPECT_EQ(sheet.cell(5, 1).number, 200);
    EXPECT_NEAR(sheet.cell(1, 4).number, std::stod(cellsOf(out[1])[4]), 0.005);

    // The class lists as pdftotext reads them: every class's title, then its students in the
    // order the class view lists them.
    std::vector<std::string> expected;  // a title, or "学号 姓名" of a student
    std::size_t i = 7;
    for (int c = 1; c <= 4; ++c) {
        ASSERT_LT(i, out.size());
        ASSERT_EQ(out[i++].rfind("学号\t", 0), 0u);
        int boys = 0, girls = 0;
        std::vector<std::string> rows;
        for (; i < out.size() && out[i].rfind("学号\t", 0) != 0; ++i) {
            const auto cells = cellsOf(out[i]);
            boys += cells[2] == "男";
            girls += cells[2] == "女";
            rows.push_back(cells[0] + " " + cells[1]);
        }
        expected.push_back("第" + std::to_string(c) + "班 共" + std::to_string(rows.size()) +
                           "人（男生" + std::to_string(boys) + "人，女生" + std::to_string(girls) +
                           "人）");
        expected.insert(expected.end(), rows.begin(), rows.end());
    }
    const auto [status, pdfText] =
        qv::testing::runCommand("pdftotext -layout '" + (dir / "classes.pdf").string() + "' -");
    ASSERT_EQ(status, 0) << "pdftotext (poppler-utils) is needed";
    std::vector<std::string> seen;  // the PDF's lines with runs of blanks made one
    for (const std::string& line : lines(pdfText)) {
        std::istringstream words(line);
        std::string joined;
        for (std::string w; words >> w;) joined += (joined.empty() ? "" : " ") + w;
        if (!joined.empty()) seen.push_back(joined);
    }
    std::size_t next = 0;
    for (const std::string& line : seen)
        if (next < expected.size() && line.rfind(expected[next], 0) == 0) ++next;
    EXPECT_EQ(next, expected.size())
        << "missing or out of order: " << expected[std::min(next, expected.size() - 1)];
    EXPECT_NE(pdfText.find("第 1 页，共 4 页"), std::string::npos);
    EXPECT_NE(pdfText.find("第 4 页，共 4 页"), std::string::npos);
}

#if QV_CLI_PDF_MODULE
// The PDF pages come from a module beside the program; a program without it says so, names the
// file and writes no PDF, and every other command still works.
TEST(Cli, WithoutItsPdfModuleTheClassListsFailWithAMessage) {
    qv::testing::TempDir dir;
    fs::create_directory(dir / "bin");
    const fs::path alone = dir / "bin" / fs::path(QV_CLI).filename();
    fs::copy_file(QV_CLI, alone);
    const Result r = cli(dir.path(),
                         "--dir . --pins none.ini import 学生名册模板.xls divide 4 "
                         "report balance balance.xls report classes classes.pdf",
                         alone);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("找不到命令行程序旁边的 quorvel-cli-pdf.so"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "classes.pdf"));
    EXPECT_TRUE(fs::exists(dir / "balance.xls"));
}
#endif

// An import that fails never hands its workbook to a later export, and no export writes over
// the workbook the session imported from, also after an import that replaced a damaged
// roster table (a notice: the import itself is done).
TEST(Cli, AnExportNeverWritesOverTheImportedWorkbook) {
    qv::testing::TempDir dir;
    ASSERT_EQ(cli(dir.path(), "--dir . print stats").code, 0);
    fs::copy_file(dir.path() / u8"学生名册模板.xls", dir / "roster.xls");
    const std::string roster = slurp(dir / "roster.xls");
    struct Case {
        const char* what;
        bool damageRoster;
        std::string args, message;
    };
    const Case cases[] = {
        {"a damaged roster table", true, "import roster.xls export roster.xls export out.xls",
         "xinxi.edb 已损坏"},
        {"the imported workbook as the export", false,
         "import roster.xls divide 3 export roster.xls", "这是本次导入学生名册所用的工作簿"},
        {"the imported workbook as the balance report", false,
         "import roster.xls divide 4 report balance ./roster.xls",
         "这是本次导入学生名册所用的工作簿"},
#if QV_CLI_PDF
        {"the imported workbook as the class lists", false,
         "import roster.xls divide 4 report classes roster.xls",
         "这是本次导入学生名册所用的工作簿"},
#endif
        {"the division table as the export", false,
         "import roster.xls divide 3 export ./fenban.edb", "这是分班程序自己的数据文件"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.damageRoster) std::ofstream(dir / "xinxi.edb", std::ios::trunc) << "damaged";
        const Result r = cli(dir.path(), "--dir . --pins none.ini " + c.args);
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(slurp(dir / "roster.xls"), roster) << "the workbook is untouched";
        EXPECT_FALSE(fs::exists(dir / "out.xls"));
        EXPECT_NE(slurp(dir / "fenban.edb").substr(0, 4), "\xD0\xCF\x11\xE0")
            << "the division table is no workbook";
    }
}

#ifndef _WIN32
// A workbook within the limits that needs more memory than there is (an address-space limit
// stands in for a small machine) is refused like any other, and the roster stays as it was.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QV_ADDRESS_SANITIZER 1
#endif

TEST(Cli, AWorkbookTheMemoryCannotHoldIsRefusedAndChangesNothing) {
#if defined(QV_ADDRESS_SANITIZER)
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
#else
    qv::testing::TempDir dir;
    ASSERT_EQ(cli(dir.path(), "--dir . --pins none.ini import 学生名册模板.xls").code, 0);
    const std::string roster = slurp(dir / "xinxi.edb");
    {
        std::string line;
        for (int i = 0; i < 255; ++i) line += "1,";
        line += "1\n";
        std::ofstream big(dir / "big.csv", std::ios::binary);
        for (int i = 0; i < 15000; ++i) big << line;  // 3.84 million cells
    }
    const std::string cmd = "cd " + qv::testing::shellQuote(dir.path()) +
                            " && ulimit -v 200000 && " +
                            qv::testing::shellQuote(fs::absolute(QV_CLI)) +
                            " --dir . --pins none.ini import big.csv >out.txt 2>err.txt";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(slurp(dir / "err.txt").find("连接失败\n工作簿太大，无法读取（内存不足）"),
              std::string::npos)
        << slurp(dir / "err.txt");
    EXPECT_EQ(slurp(dir / "xinxi.edb"), roster);
#endif
}
#endif

// A whole session in a data folder whose path has Chinese characters and spaces, with the
// pins file where the program looks by default on Windows (d:\se\h.ini, on a scratch drive)
// and a file named on the command line elsewhere: the same expectations on both.
TEST(Cli, ASessionInAChineseFolderWithSpacesAndAPinsFile) {
    qv::testing::TempDir dir;
#ifdef _WIN32
    const char* scratch = std::getenv("QV_TEST_SCRATCH_D");
    if (!scratch || std::string(scratch) != "1")
        GTEST_SKIP() << "d: is not a scratch drive (QV_TEST_SCRATCH_D=1 lets the test write "
                        "d:\\se\\h.ini; bash setup.sh windows maps d: to a temporary folder)";
    const fs::path pins = "d:\\se\\h.ini";
    const std::string pinsOption;
#else
    const fs::path pins = dir / "se" / "h.ini";
    const std::string pinsOption = "--pins " + qv::testing::shellQuote(pins) + " ";
#endif
    fs::create_directories(pins.parent_path());
    std::ofstream(pins, std::ios::binary) << "[zd]\r\na=001\r\na1=3\r\nb=150\r\nb1=1\r\n";
    struct RemovePins {
        fs::path file;
        ~RemovePins() {
            std::error_code ec;
            fs::remove_all(file.parent_path(), ec);
        }
    } removePins{pins};

    const fs::path data = dir / u8"学年 2026 新生 数据";
    const fs::path exported = data / u8"全部 班级.xls";
    const Result r = cli(
        dir.path(),
        "--dir \"学年 2026 新生 数据\" " + pinsOption + "import " +
            qv::testing::shellQuote(data / u8"学生名册模板.xls") +
            " divide 4 print stats print division export \"学年 2026 新生 数据/全部 班级.xls\"");
    ASSERT_EQ(r.code, 0) << r.err;
    std::string pinsLine = "2 students placed by the pins file ";
    pinsLine += qv::testing::utf8(pins) + "\n";
    EXPECT_NE(r.err.find(pinsLine), std::string::npos) << r.err;
    for (const char* table : {"xinxi.edb", "banji.edb", "fenban.edb"})
        EXPECT_TRUE(fs::is_regular_file(data / table)) << table;

    // Four statistics lines adding up to the 200 students, then the division.
    const auto out = lines(r.out);
    ASSERT_EQ(out.size(), 4u + 1u + 200u) << r.out;
    int students = 0;
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(out[c].rfind(std::to_string(c + 1) + "班", 0), 0u) << out[c];
        const auto total = out[c].rfind("共");
        ASSERT_NE(total, std::string::npos) << out[c];
        students += std::stoi(out[c].substr(total + std::string("共").size()));
    }
    EXPECT_EQ(students, 200);
    std::map<std::string, std::string> classOf;
    for (std::size_t i = 5; i < out.size(); ++i) {
        std::vector<std::string> cells;
        std::istringstream row(out[i]);
        for (std::string cell; std::getline(row, cell, '\t');) cells.push_back(cell);
        ASSERT_EQ(cells.size(), 8u) << out[i];
        classOf[cells[0]] = cells[7];
    }
    EXPECT_EQ(classOf.size(), 200u);
    EXPECT_EQ(classOf["001"], "3");
    EXPECT_EQ(classOf["150"], "1");

    const auto book = qv::xls::readWorkbook(exported);
    ASSERT_TRUE(book.workbook);
    EXPECT_EQ(book.workbook->sheets[0].lastRow(), 200);
}

TEST(Cli, CellsAndHelp) {
    qv::testing::TempDir dir;
    ASSERT_EQ(cli(dir.path(), "--dir data print stats").code, 0);
    // cells only reads the workbook: no table and no template appear where it runs.
    fs::create_directory(dir / "work");
    const Result r = cli(dir / "work", "cells ../data/学生名册模板.xls");
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(dir / "work"))
        files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"err.txt", "out.txt"}));
    const auto out = lines(r.out);
    ASSERT_GT(out.size(), 8u);
    EXPECT_EQ(out[0], "Sheet1\tA1\ttext\t学号");
    EXPECT_EQ(out[7], "Sheet1\tA2\ttext\t001");
    EXPECT_EQ(out[10], "Sheet1\tD2\tnumber\t89.5");
    EXPECT_EQ(out[13], "Sheet1\tG2\tnumber\t214.5");
    const Result help = cli(dir.path(), "--help");
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("usage"), std::string::npos);
    EXPECT_NE(help.out.find("用法"), std::string::npos);
    EXPECT_NE(help.out.find("one program session"), std::string::npos);
    for (const char* option : {"--seed N", "--balance TITLE", "--same-sound", "--bands TITLE[:K]"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    EXPECT_NE(help.out.find("written as \\\\, \\t, \\r, \\n and \\0"), std::string::npos);
    EXPECT_NE(help.out.find("an error cell as the spreadsheet shows it"), std::string::npos);

    // A NUL inside a text is escaped; error cells read as the spreadsheet shows them.
    const auto book = qv::xls::writeWorkbook(std::vector<qv::xls::OutSheet>{
        {"S", {{qv::xls::OutCell::makeText(std::string("a\0b", 3))}}}});
    ASSERT_EQ(book.error, qv::xls::WriteError::None);
    std::ofstream(dir / "zero.xls", std::ios::binary)
        .write(reinterpret_cast<const char*>(book.bytes.data()),
               std::streamsize(book.bytes.size()));
    const std::string errors =
        "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"e\"><v>#DIV/0!</v></c>"
        "<c r=\"B1\" t=\"e\"><v>#N/A</v></c></row></sheetData></worksheet>";
    std::ofstream(dir / "errors.xlsx", std::ios::binary)
        << qv::testing::makeZip(qv::testing::xlsxParts({{"S", errors}}));
    const Result cells = cli(dir.path(), "cells zero.xls cells errors.xlsx");
    ASSERT_EQ(cells.code, 0) << cells.err;
    EXPECT_EQ(cells.out, "S\tA1\ttext\ta\\0b\nS\tA1\terror\t#DIV/0!\nS\tB1\terror\t#N/A\n");
}

}  // namespace

// Hand adjustments and the balancing on the division of the same run, as a script would use
// them; refusals stop the run.
TEST(Cli, MoveSwapUndoAndOptimize) {
    qv::testing::TempDir dir;
    auto classesOf = [](const std::string& printed) {
        std::map<std::string, std::string> classOf;  // 学号 -> class
        for (const auto& line : lines(printed)) {
            const auto first = line.find('\t'), last = line.rfind('\t');
            if (first != std::string::npos) classOf[line.substr(0, first)] = line.substr(last + 1);
        }
        return classOf;
    };
    const std::string base = "--dir . --pins none.ini import 学生名册模板.xls divide 4 ";
    const auto dealt = classesOf(cli(dir.path(), base + "print division").out);
    ASSERT_EQ(dealt.size(), 201u);  // the titles and 200 students
    const std::string a = std::next(dealt.begin(), 1)->first,
                      b = std::next(dealt.begin(), 2)->first;
    ASSERT_NE(dealt.at(a), dealt.at(b));

    const Result moved =
        cli(dir.path(), base + "move " + a + " " + dealt.at(b) + " print division");
    ASSERT_EQ(moved.code, 0) << moved.err;
    auto now = classesOf(moved.out);
    EXPECT_EQ(now.at(a), dealt.at(b));
    now[a] = dealt.at(a);
    EXPECT_EQ(now, dealt) << "only the moved student changed class";

    const Result swapped =
        cli(dir.path(), base + "swap " + a + " " + b + " undo redo print division");
    ASSERT_EQ(swapped.code, 0) << swapped.err;
    now = classesOf(swapped.out);
    EXPECT_EQ(now.at(a), dealt.at(b));
    EXPECT_EQ(now.at(b), dealt.at(a));

    // Same-sex exchanges only: the statistics' head counts per class stay as dealt.
    const Result balanced = cli(dir.path(), base + "optimize --seconds 20 print stats");
    ASSERT_EQ(balanced.code, 0) << balanced.err;
    EXPECT_NE(balanced.out.find("均衡优化完成"), std::string::npos) << balanced.out;
    const auto dealtStats = lines(cli(dir.path(), base + "print stats").out);
    auto heads = [](const std::vector<std::string>& statsLines) {
        std::vector<std::string> counts;
        for (const auto& line : statsLines)
            if (line.find("男生人数") != std::string::npos)
                counts.push_back(line.substr(line.find("男生人数")));
        return counts;
    };
    EXPECT_EQ(heads(lines(balanced.out)), heads(dealtStats));

    // The seed and the roster's fingerprint come first; the same seed gives the same division
    // under another time limit; the columns named are the ones balanced.
    const Result seeded = cli(dir.path(), base + "optimize --seed 42 --seconds 30 print division");
    ASSERT_EQ(seeded.code, 0) << seeded.err;
    const auto seededLines = lines(seeded.out);
    ASSERT_GE(seededLines.size(), 2u);
    EXPECT_EQ(seededLines[1].rfind("种子：42  名册指纹：", 0), 0u) << seeded.out;
    const Result again = cli(dir.path(), base + "optimize --seed 42 --seconds 300 print division");
    EXPECT_EQ(classesOf(again.out), classesOf(seeded.out));
    EXPECT_NE(classesOf(seeded.out), dealt);
    const Result chosen = cli(dir.path(), base + "optimize --balance 指标分数三 --balance 性别");
    ASSERT_EQ(chosen.code, 0) << chosen.err;
    EXPECT_NE(chosen.out.find("\n指标分数三："), std::string::npos) << chosen.out;
    EXPECT_NE(chosen.out.find("\n性别（各班同一值人数的最大差）："), std::string::npos)
        << chosen.out;
    EXPECT_EQ(chosen.out.find("指标分数一："), std::string::npos) << chosen.out;
    const Result unknown = cli(dir.path(), base + "optimize --balance 语文");
    EXPECT_NE(unknown.err.find("名册中没有“语文”这一列"), std::string::npos) << unknown.err;

    struct Case {
        std::string args, message;
    };
    const Case refusals[] = {
        {"move " + a + " 5", "您输入的班级数字超出了分班范围！"},
        {"swap " + a + " " + a, "请选择两名不同班级的学生再交换。"},
        {"move nobody 2", "no student numbered nobody"},
    };
    for (const auto& c : refusals) {
        const Result r = cli(dir.path(), base + c.args + " print stats");
        EXPECT_EQ(r.code, 1) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
        EXPECT_EQ(r.out, "") << c.args;
    }
    // A folder with no division to go on from.
    fs::create_directory(dir / "empty");
    const Result early = cli(dir / "empty", "--dir . move " + a + " 2");
    EXPECT_EQ(early.code, 1);
    EXPECT_NE(early.err.find("请先导入名册并分班"), std::string::npos) << early.err;

    // Two students with one 学号: neither is moved, and both rows are named.
    std::ofstream(dir / "same.csv") << "学号,姓名,性别,指标分数一,指标分数二,指标分数三,总分\n"
                                       "1001,甲,男,1,1,90,1\n1002,乙,女,1,1,70,1\n"
                                       "1001,丙,男,1,1,80,1\n";
    for (const std::string args : {"move 1001 2", "swap 1002 1001"}) {
        const Result r = cli(dir.path(), "--dir . --pins none.ini import same.csv divide 2 " +
                                             args + " print division");
        EXPECT_EQ(r.code, 1) << args;
        EXPECT_NE(
            r.err.find("分班表中学号为 1001 的学生不止一名（第1、2行），无法确定要调动哪一名"),
            std::string::npos)
            << args << "\n"
            << r.err;
        EXPECT_EQ(r.out, "") << args;
    }
}

// Columns of the roster beyond the record's fields are kept beside it at the import (the
// roster table's bytes are those of an import without them) and can be balanced: a score
// column's class means come together, a school's students spread evenly over the classes.
TEST(Cli, BalancesTheRostersOtherColumns) {
    qv::testing::TempDir dir;
    std::string plain = "学号,姓名,性别,指标分数一,指标分数二,指标分数三,总分\n";
    std::string full = "学号,姓名,性别,指标分数一,指标分数二,指标分数三,总分,语文,毕业学校\n";
    for (int i = 0; i < 80; ++i) {
        const std::string row = std::to_string(1000 + i) + ",S" + std::to_string(i) + "," +
                                (i % 2 ? "女" : "男") + "," + std::to_string(60 + i % 37) + "," +
                                std::to_string(70 + i % 23) + "," + std::to_string(50 + i % 41) +
                                ",0";
        plain += row + "\n";
        // The school follows the dealing order closely, so the dealt classes are uneven in it.
        full +=
            row + "," + std::to_string(80 + (i * 7) % 19) + "," + (i < 40 ? "一小" : "二小") + "\n";
    }
    std::ofstream(dir.path() / "full.csv", std::ios::binary) << full;
    auto bytesOf = [](const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    qv::testing::TempDir other;
    std::ofstream(other.path() / "plain.csv", std::ios::binary) << plain;
    ASSERT_EQ(cli(other.path(), "--dir . import plain.csv").code, 0);
    const std::string plainRoster = bytesOf(other.path() / "xinxi.edb");
    const Result r = cli(dir.path(),
                         "--dir . --pins none.ini import full.csv divide 4 optimize --balance 语文 "
                         "--balance 毕业学校 --balance 指标分数一");
    ASSERT_EQ(r.code, 0) << r.err;
    // Compared without printing: the bytes of a table are no reading.
    EXPECT_TRUE(bytesOf(dir.path() / "xinxi.edb") == plainRoster);
    const auto out = lines(r.out);
    ASSERT_GE(out.size(), 5u) << r.out;
    EXPECT_EQ(out[2].rfind("语文：", 0), 0u) << r.out;
    const std::string school = "毕业学校（各班同一值人数的最大差）：";
    ASSERT_EQ(out[3].rfind(school, 0), 0u) << r.out;
    const std::string counts = out[3].substr(school.size());  // "B -> A"
    EXPECT_LE(std::stoi(counts.substr(counts.find("->") + 2)), 1) << r.out;
    EXPECT_EQ(out[4].rfind("指标分数一：", 0), 0u) << r.out;

    // Score bands beside the four scores, and the names that sound alike kept apart.
    const Result banded = cli(
        dir.path(),
        "--dir . --pins none.ini import full.csv divide 4 optimize --same-sound --bands 语文:5");
    ASSERT_EQ(banded.code, 0) << banded.err;
    const auto bandLines = lines(banded.out);
    ASSERT_EQ(bandLines.size(), 7u) << banded.out;
    EXPECT_EQ(bandLines[2].rfind("指标分数一：", 0), 0u) << banded.out;
    EXPECT_EQ(bandLines[6].rfind("语文分数段（各班同一值人数的最大差）：", 0), 0u) << banded.out;
    const Result notNumbers = cli(
        dir.path(), "--dir . --pins none.ini import full.csv divide 4 optimize --bands 毕业学校");
    EXPECT_NE(notNumbers.err.find("“毕业学校”这一列不全是数字"), std::string::npos)
        << notNumbers.err;
}
