// The roster template: its content through our reader, and the same file through two real
// readers (python3-xlrd and LibreOffice).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "support/run_command.h"
#include "text/codec.h"
#include "xls/biff_reader.h"
#include "xls/roster_template.h"

using namespace qv::xls;
using qv::text::gbkToUtf8;
namespace fs = std::filesystem;

namespace {

// Both tests that call outside readers go through this file. It sits at a fixed path below the
// build directory, and each call overwrites the copy left there before.
fs::path saveTemplate() {
    const fs::path dir = fs::path(QV_BINARY_DIR) / "xls-template-test";
    fs::create_directories(dir);
    const fs::path p = dir / "roster.xls";
    const auto& bytes = rosterTemplateImage();
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // another program opens the file.
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return p;
}

// The image is parsed once, on the first call. The result is static, so the returned reference
// stays valid for the rest of the run.
const Sheet& sheet1() {
    static const ReadResult r = readWorkbook(rosterTemplateImage());
    EXPECT_EQ(r.error, ReadError::None);
    return r.workbook->sheets.at(0);
}

// A number the way a spreadsheet shows it in General format: 89.5, 145.
std::string shown(double v) {
    // Fifteen significant digits hide the binary rounding of a decimal: 0.1 prints as 0.1, where
    // %.17g would give 0.10000000000000001.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

}  // namespace

TEST(XlsTemplate, LayoutAndTitles) {
    const auto r = readWorkbook(rosterTemplateImage());
    ASSERT_EQ(r.error, ReadError::None);
    const auto& sheets = r.workbook->sheets;
    ASSERT_EQ(sheets.size(), 3u);
    EXPECT_EQ(sheets[0].name, "Sheet1");
    EXPECT_EQ(sheets[1].name, "Sheet2");
    EXPECT_EQ(sheets[2].name, "Sheet3");
    EXPECT_TRUE(sheets[1].empty());
    EXPECT_TRUE(sheets[2].empty());
    const Sheet& s = sheets[0];
    // Indexes count from 0 and the last ones are inclusive: row 0 holds the titles, rows 1 to 200
    // the students, and column 6 the total.
    EXPECT_EQ(s.firstRow(), 0);
    EXPECT_EQ(s.lastRow(), 200);
    EXPECT_EQ(s.firstCol(), 0);
    EXPECT_EQ(s.lastCol(), 6);
    const char* titles[] = {"学号",       "姓名",       "性别", "指标分数一",
                            "指标分数二", "指标分数三", "总分"};
    for (int c = 0; c < 7; ++c) {
        EXPECT_EQ(s.cell(0, c).kind, CellKind::Text);
        EXPECT_EQ(gbkToUtf8(s.cell(0, c).text), titles[c]);
    }
    // This compares addresses, not contents: repeated calls must hand out the same object instead
    // of building the image again.
    EXPECT_EQ(&rosterTemplateImage(), &rosterTemplateImage());
}

TEST(XlsTemplate, TwoHundredPlausibleStudents) {
    const Sheet& s = sheet1();
    std::set<std::string> names;
    int boys = 0, girls = 0;
    for (int r = 1; r <= 200; ++r) {
        // A failure is reported with the row number a spreadsheet shows, so r = 1 appears as 2.
        SCOPED_TRACE(r + 1);
        char number[8];
        // Student numbers run from "001" to "200" and must be text, because a numeric cell would
        // lose the leading zeros.
        std::snprintf(number, sizeof number, "%03d", r);
        EXPECT_EQ(s.cell(r, 0).kind, CellKind::Text);
        EXPECT_EQ(s.cell(r, 0).text, number);

        const std::string& name = s.cell(r, 1).text;  // GBK: two bytes a character
        EXPECT_TRUE(name.size() % 2 == 0 && name.size() >= 4 && name.size() <= 10)
            << gbkToUtf8(name);
        // Both bytes of each character must be 0xA1 or above, so ASCII fails here. The loop
        // variable is unsigned because a plain char may be signed and would make these bytes
        // negative.
        for (unsigned char b : name) EXPECT_GE(b, 0xA1) << gbkToUtf8(name);
        names.insert(name);

        const std::string sex = gbkToUtf8(s.cell(r, 2).text);
        // Each comparison adds 0 or 1. Any other value counts for neither, and the totals 119 + 81
        // = 200 would no longer be reached.
        boys += sex == "男";
        girls += sex == "女";

        double sum = 0;
        for (int c = 3; c <= 5; ++c) {
            const Cell& score = s.cell(r, c);
            ASSERT_EQ(score.kind, CellKind::Number);
            // The first student has half points (89.5, 90.5, 34.5), so the rule of whole scores
            // from 10 to 98 starts with the second.
            if (r > 1) {
                EXPECT_EQ(score.number, std::floor(score.number));
                EXPECT_GE(score.number, 10);
                EXPECT_LE(score.number, 98);
            }
            sum += score.number;
        }
        EXPECT_EQ(s.cell(r, 6).kind, CellKind::Number);
        // Exact equality works because halves and small whole numbers have no rounding in binary:
        // 89.5 + 90.5 + 34.5 is exactly 214.5.
        EXPECT_EQ(s.cell(r, 6).number, sum);
    }
    EXPECT_EQ(names.size(), 200u) << "names repeat";
    EXPECT_EQ(boys, 119);
    EXPECT_EQ(girls, 81);
    EXPECT_EQ(s.cell(1, 3).number, 89.5);
    EXPECT_EQ(s.cell(1, 4).number, 90.5);
    EXPECT_EQ(s.cell(1, 5).number, 34.5);
    EXPECT_EQ(s.cell(1, 6).number, 214.5);
}

TEST(XlsTemplate, XlrdReadsTheSameCellsAndFormats) {
    if (!qv::testing::haveXlrd()) GTEST_SKIP() << qv::testing::kNoXlrd;
    const auto [status, dump] = qv::testing::xlrdDump(saveTemplate());
    ASSERT_EQ(status, 0);
    const Sheet& s = sheet1();
    std::string want = "sheet\tSheet1\n";
    for (int r = 0; r <= 200; ++r)
        for (int c = 0; c <= 6; ++c) {
            const Cell& cell = s.cell(r, c);
            char number[40];
            std::snprintf(number, sizeof number, "%.17g", cell.number);
            // Only the student numbers below the title in column 0 are expected to carry the text
            // format "@".
            want += std::to_string(r) + "\t" + std::to_string(c) + "\t" +
                    (cell.kind == CellKind::Text ? "text\t" + gbkToUtf8(cell.text)
                                                 : std::string("number\t") + number) +
                    "\t" + (c == 0 && r > 0 ? "@" : "General") + "\n";
        }
    want += "sheet\tSheet2\nsheet\tSheet3\n";
    EXPECT_EQ(dump, want);
}

TEST(XlsTemplate, LibreOfficeSeesTheValuesAndTheSumFormula) {
#ifdef _WIN32
    GTEST_SKIP() << "the LibreOffice comparison runs on Linux only (soffice through the shell)";
#endif
    if (qv::testing::runCommand("command -v soffice >/dev/null 2>&1").first != 0)
        GTEST_SKIP() << "LibreOffice is not installed (apt-get install libreoffice-calc-nogui)";
    const fs::path file = saveTemplate();
    const fs::path dir = file.parent_path();
    // Without this, a conversion that wrote nothing could pass on the CSV of an earlier run.
    fs::remove(dir / "roster.csv");
    // CSV in UTF-8 with formulas exported as formulas (token 10), values as stored.
    const std::string command =
        "cd '" + dir.string() + "' && timeout 300 soffice -env:UserInstallation=file://" +
        (dir / "lo-profile").string() +
        " --headless --norestore --convert-to "
        "'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,true' "
        "--outdir . roster.xls >/dev/null 2>&1";
    ASSERT_EQ(qv::testing::runCommand(command).first, 0);
    std::ifstream in(dir / "roster.csv", std::ios::binary);
    const std::string csv{std::istreambuf_iterator<char>(in), {}};
    ASSERT_FALSE(csv.empty());

    const Sheet& s = sheet1();
    std::string want;
    for (int r = 0; r <= 200; ++r) {
        for (int c = 0; c <= 6; ++c) {
            const Cell& cell = s.cell(r, c);
            if (c) want += ",";
            // G2 is the one total expected as a formula, over columns 3 to 5 of its own row. The
            // other totals must come out as plain values.
            if (r == 1 && c == 6)
                want += "=SUM(D2:F2)";
            else
                want += cell.kind == CellKind::Text ? gbkToUtf8(cell.text) : shown(cell.number);
        }
        want += "\n";
    }
    EXPECT_EQ(csv, want);
}
