// Reading .xls workbooks: files made by real writers (tools/make_xls_fixtures.py) give the
// expected cells and kinds, broken files their error, and hand-built record streams cover
// what those writers do not produce.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "support/run_command.h"
#include "text/codec.h"
#include "xls/biff_reader.h"
#include "xls/compound.h"

using namespace qv::xls;
using qv::text::gbkToUtf8;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

fs::path data(const char* name) {
    return fs::path(QV_TEST_DATA) / name;
}

Bytes readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    // Reads to the end of the file. A file that cannot be opened gives an empty vector, which is
    // why callers assert that it is not empty.
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Kinds are compared by name so that a failed check prints a word and not a number. The switch has
// no default, which lets a compiler warn when a new kind is not listed.
const char* kindName(CellKind k) {
    switch (k) {
        case CellKind::Empty:
            return "Empty";
        case CellKind::Text:
            return "Text";
        case CellKind::Number:
            return "Number";
        case CellKind::Date:
            return "Date";
        case CellKind::Bool:
            return "Bool";
        case CellKind::Error:
            return "Error";
    }
    return "?";
}

std::vector<std::string> sheetNames(const Workbook& book) {
    std::vector<std::string> names;
    for (const auto& s : book.sheets) names.push_back(gbkToUtf8(s.name));
    return names;
}

// One expected cell. `text` (UTF-8) for Text; `number` for Number and Date; Bool uses
// number 1 or 0; Error uses number as the error code.
struct Expect {
    int row, col;
    CellKind kind;
    const char* text;
    double number;
};

void expectCells(const Sheet& sheet, const std::vector<Expect>& cells) {
    for (const auto& e : cells) {
        // The trace counts rows and columns from 1, as a spreadsheet shows them, while the table
        // entries count from 0.
        SCOPED_TRACE(testing::Message()
                     << gbkToUtf8(sheet.name) << " R" << e.row + 1 << "C" << e.col + 1);
        // cell() may be asked for a position outside the used range and then gives an Empty cell;
        // several tests below rely on that.
        const Cell& c = sheet.cell(e.row, e.col);
        EXPECT_STREQ(kindName(c.kind), kindName(e.kind));
        // The expected kind selects the value to compare. A wrong kind does not end the check, so
        // a failure shows both the kind and the value.
        switch (e.kind) {
            case CellKind::Text:
                EXPECT_EQ(gbkToUtf8(c.text), e.text);
                break;
            case CellKind::Number:
            case CellKind::Date:
                EXPECT_DOUBLE_EQ(c.number, e.number);
                break;
            case CellKind::Bool:
                EXPECT_EQ(c.boolean, e.number != 0);
                break;
            case CellKind::Error:
                EXPECT_EQ(c.error, uint8_t(e.number));
                break;
            case CellKind::Empty:
                break;
        }
    }
}

// First and last row and column, counted from 0 and both included.
struct Range {
    int r0, c0, r1, c1;
};
void expectRange(const Sheet& s, Range r) {
    // An empty sheet has no range, so a sheet with one is expected first.
    EXPECT_FALSE(s.empty());
    EXPECT_EQ(s.firstRow(), r.r0);
    EXPECT_EQ(s.firstCol(), r.c0);
    EXPECT_EQ(s.lastRow(), r.r1);
    EXPECT_EQ(s.lastCol(), r.c1);
}

constexpr auto T = CellKind::Text;
constexpr auto N = CellKind::Number;
constexpr auto D = CellKind::Date;
constexpr auto L = CellKind::Bool;  // logical
constexpr auto E = CellKind::Error;
constexpr auto X = CellKind::Empty;
constexpr double kSept1 = 45536;  // 2024-09-01 in the 1900 system
// Half past one in the afternoon is 13.5 / 24 = 0.5625 of a day.
constexpr double kSept1At1330 = 45536.5625;

const std::vector<Expect> kRosterTitles{{0, 0, T, "学号", 0},       {0, 1, T, "姓名", 0},
                                        {0, 2, T, "性别", 0},       {0, 3, T, "指标分数一", 0},
                                        {0, 4, T, "指标分数二", 0}, {0, 5, T, "指标分数三", 0},
                                        {0, 6, T, "总分", 0}};
// The blank score of the second student must stay Empty: read as 0 it would look like a real mark.
const std::vector<Expect> kRosterStudents{
    {1, 0, T, "007", 0}, {1, 1, T, "张三", 0}, {1, 2, T, "男", 0},       {1, 3, N, "", 85},
    {1, 4, N, "", 85.5}, {1, 5, N, "", 90},    {2, 0, T, "008", 0},      {2, 3, N, "", 70},
    {2, 4, X, "", 0},    {2, 5, N, "", 80},    {3, 1, T, "欧阳明月", 0}, {3, 2, T, "女", 0}};

}  // namespace

TEST(XlsReader, LibreOfficeRoster) {
    const auto r = readWorkbook(data("xls-lo-roster.xls"));
    ASSERT_EQ(r.error, ReadError::None);
    const Workbook& book = *r.workbook;
    EXPECT_EQ(sheetNames(book), (std::vector<std::string>{"说明", "Sheet1", "Kinds"}));
    // The workbook spells the name Sheet1 and has it second, so neither an exact comparison nor
    // simply taking the first sheet would pass.
    const Sheet* sheet1 = book.sheetByName("sheet1");
    ASSERT_EQ(sheet1, &book.sheets[1]) << "found ignoring case, though not the first sheet";
    expectRange(*sheet1, {0, 0, 3, 6});
    expectCells(*sheet1, kRosterTitles);
    expectCells(*sheet1, kRosterStudents);
    expectCells(
        *sheet1,
        {{1, 6, N, "", 260.5}, {2, 6, N, "", 150}, {3, 6, N, "", 183}});  // SUM results, a number

    const Sheet& kinds = book.sheets[2];
    expectRange(kinds, {0, 0, 10, 1});
    // Dates and plain numbers are stored alike in .xls; the number format of the cell alone makes
    // the first three cells dates. Formula results come through with the type of the result, be it
    // an error, a text or a logical value.
    expectCells(kinds, {
                           {0, 1, D, "", kSept1},        // yyyy-mm-dd
                           {1, 1, D, "", kSept1At1330},  // yyyy-mm-dd hh:mm
                           {2, 1, D, "", kSept1},        // yyyy"年"m"月"d"日"
                           {3, 1, N, "", 1},             // LibreOffice stores TRUE as the number 1
                           {4, 1, E, "", 0x07},          // =1/0
                           {5, 1, T, "abc", 0},          // text result in a STRING record
                           {6, 1, T, "", 0},             // =""
                           {7, 1, L, "", 1},             // =1<2
                           {8, 1, N, "", 0.25},          // 0.00%
                           {9, 1, N, "", -12.75},
                           {10, 1, N, "", 123456789012},
                       });
}

TEST(XlsReader, XlwtRosterAndItsLibreOfficeResave) {
    for (const char* file : {"xls-xlwt-roster.xls", "xls-xlwt-resaved.xls"}) {
        SCOPED_TRACE(file);
        // strstr() gives a pointer into the name or null, which becomes true for the resaved file
        // alone.
        const bool resaved = std::strstr(file, "resaved");
        const auto r = readWorkbook(data(file));
        ASSERT_EQ(r.error, ReadError::None);
        const Workbook& book = *r.workbook;
        EXPECT_EQ(sheetNames(book), (std::vector<std::string>{"封面", "Sheet1", "Kinds"}));
        const Sheet* sheet1 = book.sheetByName("SHEET1");
        ASSERT_NE(sheet1, nullptr);
        expectRange(*sheet1, {0, 0, 3, 6});
        expectCells(*sheet1, kRosterTitles);
        expectCells(*sheet1, kRosterStudents);
        // xlwt stores formulas without a result (an empty text); LibreOffice computes them.
        if (resaved)
            expectCells(*sheet1, {{1, 6, N, "", 260.5}, {2, 6, N, "", 150}, {3, 6, N, "", 183}});
        else
            expectCells(*sheet1, {{1, 6, T, "", 0}, {2, 6, T, "", 0}, {3, 6, T, "", 0}});

        const Sheet* kinds = book.sheetByName("kinds");
        ASSERT_NE(kinds, nullptr);
        // The range reaches column 2 through a cell that has formatting and no value, so used
        // range and values must be kept apart.
        expectRange(*kinds, {0, 0, 9, 2});  // the styled blank at C5 widens the range
        expectCells(*kinds, {
                                {0, 1, D, "", kSept1},        // YYYY-MM-DD
                                {1, 1, D, "", kSept1At1330},  // YYYY-MM-DD HH:MM:SS
                                {2, 1, L, "", 1},
                                {3, 1, E, "", 0x2A},  // #N/A
                                {4, 2, X, "", 0},
                                {5, 1, T, "plain bold 中文", 0},  // rich text runs skipped
                                {6, 1, N, "", 42},
                                {7, 1, N, "", 12.34},  // an RK value in hundredths
                                {8, 1, D, "", 1.5},    // [h]:mm, an elapsed time
                                {9, 1, N, "", 7},      // 0 "days": the d is quoted
                            });
    }
}

TEST(XlsReader, RunsOfNumbersAndBlanksAndTheLastColumn) {
    const auto r = readWorkbook(data("xls-xlwt-wide-rows.xls"));
    ASSERT_EQ(r.error, ReadError::None);
    const Sheet& s = r.workbook->sheets.at(0);
    expectRange(s, {0, 0, 2, 255});
    std::vector<Expect> cells;
    // Row 0 holds the numbers 0, 10 and so on up to 70, and row 1 eight blanks, the kinds of cells
    // a writer can put into one record for a whole run.
    for (int c = 0; c < 8; ++c) {
        cells.push_back({0, c, N, "", c * 10.0});
        cells.push_back({1, c, X, "", 0});
    }
    cells.push_back({2, 255, T, "last column", 0});
    expectCells(s, cells);
    // Eight numbers and one text. The blanks in row 1 widen the range but are no values.
    EXPECT_EQ(s.valueCount(), 9u);
}

TEST(XlsReader, Dates1904AreShiftedToThe1900System) {
    const auto r = readWorkbook(data("xls-lo-date1904.xls"));
    ASSERT_EQ(r.error, ReadError::None);
    // The two date systems lie 1462 days apart: 2024-09-01 is stored as 44074 in a 1904 workbook
    // and must come out as 45536.
    expectCells(r.workbook->sheets.at(0), {{0, 1, D, "", kSept1}, {1, 1, D, "", kSept1At1330}});
}

TEST(XlsReader, SharedStringsAcrossContinueRecords) {
    const auto r = readWorkbook(data("xls-lo-sst-continue.xls"));
    ASSERT_EQ(r.error, ReadError::None);
    const Sheet& s = r.workbook->sheets.at(0);
    expectRange(s, {0, 0, 601, 0});
    // Texts of Latin letters and of Chinese characters take turns, so the reader has to switch
    // between one and two bytes a character from string to string.
    for (int i = 0; i < 600; ++i) {
        const std::string want = i % 2 ? "第" + std::to_string(i) + "名学生的备注"
                                       : "note number " + std::to_string(i) + " for the roster";
        // ASSERT stops at the first wrong string. Once the reader is out of step the ones after it
        // would fail as well.
        ASSERT_EQ(gbkToUtf8(s.cell(i, 0).text), want) << i;
    }
    // 9000 characters are more than the 8224 bytes a BIFF8 record can hold, even at one byte each,
    // so this string must be put together from several records.
    std::string longText = std::string(3000, 'A');
    for (int i = 0; i < 3000; ++i) longText += "长";
    longText += std::string(3000, 'B');
    EXPECT_EQ(gbkToUtf8(s.cell(600, 0).text), longText);
    // The string after the long one shows that the reader left it at the right byte.
    EXPECT_EQ(gbkToUtf8(s.cell(601, 0).text), "last");
}

TEST(XlsReader, TenThousandRowRoster) {
    const auto r = readWorkbook(data("xls-lo-10000.xls"));
    ASSERT_EQ(r.error, ReadError::None);
    const Sheet* s = r.workbook->sheetByName("Sheet1");
    ASSERT_NE(s, nullptr);
    expectRange(*s, {0, 0, 10000, 6});
    // 10,000 students and the heading row, each with seven filled columns.
    EXPECT_EQ(s->valueCount(), 7u * 10001);
    // The first two students, one in the middle and the last; student i stands in row i + 1, below
    // the heading.
    for (int i : {0, 1, 4999, 9999}) {
        // The values tools/make_xls_fixtures.py gives student i.
        const double a = 10 + (i * 7) % 89, b = 10 + (i * 13) % 89, c = 10 + (i * 29) % 89;
        char number[16];
        // The student number is text of five digits, such as 00002, so its zeros must survive.
        std::snprintf(number, sizeof number, "%05d", i + 1);
        expectCells(*s, {{i + 1, 0, T, number, 0},
                         {i + 1, 2, T, i % 5 < 3 ? "男" : "女", 0},
                         {i + 1, 3, N, "", a},
                         {i + 1, 5, N, "", c},
                         {i + 1, 6, N, "", a + b + c}});
    }
}

// Excel 5.0/95 workbooks and Excel 2.x-4.0 worksheet files (tools/make_old_xls_fixtures.py;
// xls-biff5.xls comes from tools/make_xls_fixtures.py): every cell as python3-xlrd reads it,
// and the cells that show each rule.
namespace {

// The cells with values, one line each, in the form of tools/xls_xlrd_dump.py --values.
std::string valuesDump(const Workbook& book, bool sheetNames) {
    std::string out;
    for (const Sheet& s : book.sheets) {
        // With sheetNames false a question mark stands in for the name, for files whose format
        // gives the sheet none.
        out += "sheet\t" + (sheetNames ? gbkToUtf8(s.name) : std::string("?")) + "\n";
        // An empty sheet still has its heading line, so a sheet missing on one side shows up.
        if (s.empty()) continue;
        for (int32_t r = 0; r <= s.lastRow(); ++r)
            for (int32_t c = 0; c <= s.lastCol(); ++c) {
                const Cell& cell = s.cell(r, c);
                // Empty cells are left out: they carry no value, and formatted blanks would make
                // the list long.
                if (cell.kind == CellKind::Empty) continue;
                char number[40];
                // 17 significant digits are enough to tell any two doubles apart, so equal text
                // means an equal number.
                std::snprintf(number, sizeof number, "%.17g", cell.number);
                const std::string kind = cell.kind == CellKind::Text     ? "text"
                                         : cell.kind == CellKind::Number ? "number"
                                         : cell.kind == CellKind::Date   ? "date"
                                         : cell.kind == CellKind::Bool   ? "bool"
                                                                         : "error";
                const std::string value =
                    cell.kind == CellKind::Text    ? gbkToUtf8(cell.text)
                    : cell.kind == CellKind::Bool  ? std::string(cell.boolean ? "1" : "0")
                    : cell.kind == CellKind::Error ? std::to_string(cell.error)
                                                   : std::string(number);
                out += std::to_string(r) + "\t" + std::to_string(c) + "\t" + kind + "\t" + value +
                       "\n";
            }
    }
    return out;
}

std::string xlrdValues(const fs::path& file) {
    const auto script = fs::path(QV_SOURCE_DIR) / "tools" / "xls_xlrd_dump.py";
    const auto [status, out] = qv::testing::runCommand("/usr/bin/python3 '" + script.string() +
                                                       "' --values '" + file.string() + "'");
    // EXPECT and not ASSERT, because a fatal check can stand only in a function that returns
    // nothing. On a failure the output is returned all the same and the comparison fails too.
    EXPECT_EQ(status, 0) << file;
    return out;
}

}  // namespace

TEST(XlsReader, OldFormatsCellByCellAsXlrdReadsThem) {
    // The chosen cells show one rule each and are checked on every machine. They include dates
    // moved from the 1904 system by 1462 days, next to the plain number 44074, which must not be
    // moved, and the value 0.5625, a time of day without a date.
    const struct {
        const char* file;
        std::vector<std::string> sheets;  // UTF-8
        std::vector<Expect> cells;        // of the first sheet
    } cases[] = {
        {"xls-biff5.xls", {"Sheet1"}, {{0, 0, T, "学号", 0}, {1, 0, N, "", 85.5}}},
        {"xls-biff5-gbk.xls",
         {"名单", "Sheet2"},  // the chart sheet between them is left out
         {{0, 3, T, "指标分数一", 0},
          {1, 0, T, "007", 0},
          {1, 1, T, "张三", 0},   // RSTRING
          {1, 4, N, "", 85.5},    // RK in hundredths
          {1, 6, N, "", 260.5},   // formula result
          {2, 4, N, "", -12.75},  // MULRK
          {2, 6, X, "", 0},
          {4, 0, L, "", 1},
          {4, 1, E, "", 0x07},
          {4, 2, T, "abc", 0},  // text result in a STRING record
          {4, 4, E, "", 0x2A},
          {4, 5, T, "", 0},
          {5, 0, D, "", kSept1},  // built-in m/d/yy
          {5, 1, D, "", kSept1At1330},
          {5, 2, D, "", kSept1},  // yyyy"年"m"月"d"日" in GBK
          {5, 3, N, "", 0.25},
          {5, 4, N, "", 42},  // text format, still a number
          {5, 6, D, "", kSept1 + 1},
          {6, 0, T, "", 0},
          {6, 255, N, "", 123456789012}}},
        {"xls-biff5-cp1252-1904.xls",
         {"Übersicht"},
         {{0, 0, T, "Müller", 0},
          {0, 1, T, "café 5€", 0},
          {0, 2, T, "Ærø", 0},
          {1, 0, D, "", kSept1},
          {1, 1, D, "", kSept1At1330},
          {1, 2, N, "", 44074}}},
        {"xls-biff4.xls",
         {"Sheet1"},
         {{0, 6, T, "总分", 0},
          {1, 0, T, "007", 0},
          {1, 3, N, "", 85.5},
          {1, 5, N, "", -12.75},
          {1, 6, N, "", 260.5},
          {2, 1, E, "", 0x17},
          {2, 3, T, "total", 0},
          {2, 4, L, "", 0},
          {3, 0, D, "", kSept1},
          {3, 1, D, "", kSept1 + 0.5},
          {3, 2, D, "", kSept1}}},
        {"xls-biff3-1904.xls",
         {"Sheet1"},
         {{1, 1, T, "张三", 0}, {3, 0, D, "", kSept1}, {3, 2, D, "", kSept1}}},
        {"xls-biff2.xls",
         {"Sheet1"},
         {{0, 0, T, "学号", 0},
          {1, 3, N, "", 85},
          {1, 5, N, "", 65535},  // INTEGER is unsigned
          {1, 6, N, "", 260.5},
          {2, 0, L, "", 1},
          {2, 1, E, "", 0x24},
          {2, 3, T, "xyz", 0},
          {3, 0, D, "", kSept1},
          {3, 1, D, "", 0.5625},
          {3, 2, D, "", kSept1 + 1},
          {3, 3, D, "", kSept1 + 2},
          {4, 0, D, "", kSept1 + 3}}},  // XF 63: the format of the IXFE record
        {"xls-biff2-no-xf.xls",
         {"Sheet1"},
         {{1, 4, N, "", 85.5}, {3, 0, D, "", kSept1}, {3, 2, D, "", kSept1 + 1}}},
    };
    const bool xlrd = qv::testing::haveXlrd();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto r = readWorkbook(data(c.file));
        ASSERT_EQ(r.error, ReadError::None);
        EXPECT_EQ(sheetNames(*r.workbook), c.sheets);
        expectCells(r.workbook->sheets.at(0), c.cells);
        // The cells listed above have been checked by now; without xlrd just the full comparison
        // is left out.
        if (!xlrd) continue;
        // xlrd names the one sheet of a worksheet file "Sheet 1"; the import looks for Sheet1.
        const bool workbook = std::string(c.file).rfind("xls-biff5", 0) == 0;
        std::string theirs = xlrdValues(data(c.file));
        // Replaces the first line up to its line break, so both sides carry a question mark where
        // the worksheet file has no name of its own.
        if (!workbook) theirs.replace(0, theirs.find('\n'), "sheet\t?");
        EXPECT_EQ(valuesDump(*r.workbook, workbook), theirs);
    }
    // The skip comes last, after the loop, so that the checks that need no xlrd have already run
    // in full.
    if (!xlrd) GTEST_SKIP() << "python3-xlrd is not installed: only our reader was checked";
}

TEST(XlsReader, FilesThatAreNoReadableWorkbook) {
    const struct {
        const char* file;
        ReadError error;
    } cases[] = {
        {"xls-lo-encrypted.xls", ReadError::Encrypted},
        {"xls-not-compound.xls", ReadError::NotCompoundFile},
        {"xls-truncated.xls", ReadError::Damaged},
        {"xls-no-such-file.xls", ReadError::CannotOpen},
        {".", ReadError::CannotOpen},  // a folder
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto r = readWorkbook(data(c.file));
        EXPECT_EQ(r.error, c.error);
        EXPECT_FALSE(r.workbook);
    }
    // No bytes at all must give an error and not a read past the end.
    EXPECT_EQ(readWorkbook(std::span<const uint8_t>()).error, ReadError::NotCompoundFile);
    // A bare BIFF2-4 file (no container) starts with its own BOF record: a worksheet cut
    // before its EOF is damaged; a chart or an Excel 4.0 workbook of several sheets is a
    // format not read.
    const Bytes cutWorksheet{0x09, 0x04, 0x06, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00};
    EXPECT_EQ(readWorkbook(cutWorksheet).error, ReadError::Damaged);
    for (uint8_t type : {0x20, 0x00}) {  // chart; workbook globals (0x0100)
        // The kind takes two bytes, low byte first: 20 00 is a chart, 00 01 the globals of a
        // workbook. The EOF record at the end completes the stream, so the refusal comes from the
        // kind and not from a cut.
        const Bytes other{0x09, 0x04, 0x06, 0x00, 0x00, 0x00, type, uint8_t(type ? 0x00 : 0x01),
                          0x00, 0x00, 0x0A, 0x00, 0x00, 0x00};
        EXPECT_EQ(readWorkbook(other).error, ReadError::NotBiff8) << int(type);
    }
}

TEST(XlsReader, EveryCutOfARealFileIsDamagedOrComplete) {
    const Bytes whole = readFile(data("xls-lo-roster.xls"));
    ASSERT_FALSE(whole.empty());
    const auto full = readWorkbook(whole);
    ASSERT_EQ(full.error, ReadError::None);
    // The cuts start behind the 512-byte header. 61 shares no factor with 512, so they fall at
    // ever different places within a sector and not just at its borders.
    for (size_t len = 512; len < whole.size(); len += 61) {
        const auto r = readWorkbook(std::span<const uint8_t>(whole.data(), len));
        // A cut file may read without error as long as nothing is lost, so the sheets and the
        // number of values must be those of the full file.
        if (r.error == ReadError::None) {
            // Only trailing sectors the workbook does not use were cut.
            ASSERT_EQ(r.workbook->sheets.size(), 3u) << len;
            EXPECT_EQ(r.workbook->sheets[1].valueCount(), full.workbook->sheets[1].valueCount())
                << len;
        } else {
            // A cut must be reported as damage; another error would tell the user the wrong thing
            // about the file.
            EXPECT_EQ(r.error, ReadError::Damaged) << len;
        }
    }
}

TEST(XlsReader, EveryCutOfAnOldWorksheetFileIsDamaged) {
    for (const char* file : {"xls-biff2.xls", "xls-biff3-1904.xls", "xls-biff4.xls"}) {
        const Bytes whole = readFile(data(file));
        ASSERT_FALSE(whole.empty()) << file;
        // Starts at four bytes, the id and length of the BOF record, by which such a file is
        // known. These files are small enough to try each length, so cuts inside a record header,
        // inside its data and between records are all covered.
        for (size_t len = 4; len < whole.size(); ++len)
            ASSERT_EQ(readWorkbook(std::span<const uint8_t>(whole.data(), len)).error,
                      ReadError::Damaged)
                << file << " cut to " << len;
    }
}

TEST(XlsReader, DescriptionsAreGbkSentences) {
    // The texts are handed out in GBK, like the cell texts, and turned into UTF-8 here for
    // comparison with this source file.
    EXPECT_EQ(gbkToUtf8(describe(ReadError::NotCompoundFile)), "不是Excel 97-2003工作簿");
    EXPECT_EQ(gbkToUtf8(describe(ReadError::Encrypted)), "工作簿有密码保护，请先取消密码");
    EXPECT_EQ(gbkToUtf8(describe(ReadError::CannotOpen)), "无法打开文件");
    EXPECT_EQ(gbkToUtf8(describe(ReadError::NotBiff8)),
              "工作簿的格式太旧（Excel 4.0的多工作表工作簿或图表文件），请另存为Excel "
              "97-2003工作簿后再试");
    EXPECT_EQ(gbkToUtf8(describe(ReadError::UnknownCodePage)),
              "工作簿的文字编码无法识别，请另存为Excel 97-2003工作簿后再试");
    EXPECT_EQ(gbkToUtf8(describe(ReadError::Damaged)), "工作簿已损坏，无法读取");
    // Success has no message, so a caller can show the result without asking first.
    EXPECT_EQ(describe(ReadError::None), "");
}

// ---- Hand-built record streams -------------------------------------------------------------

namespace {

// Builds the bytes of records. The methods return the builder itself, so fields are written one
// after another in the order the file has them, low byte first. Lengths are not checked: rec()
// keeps the low 16 bits of the size, so the data of a record has to stay below 65,536 bytes.
struct B {
    Bytes b;
    B& u8(uint8_t v) {
        b.push_back(v);
        return *this;
    }
    B& u16(uint16_t v) { return u8(uint8_t(v)).u8(uint8_t(v >> 8)); }
    B& u32(uint32_t v) { return u16(uint16_t(v)).u16(uint16_t(v >> 16)); }
    B& f64(double v) {
        uint64_t bits;
        // Copies the bits of the double without converting the value; u32() then writes the low
        // half first, whatever the host's byte order.
        std::memcpy(&bits, &v, 8);
        return u32(uint32_t(bits)).u32(uint32_t(bits >> 32));
    }
    B& raw(const Bytes& v) {
        b.insert(b.end(), v.begin(), v.end());
        return *this;
    }
    B& ascii(std::string_view s) {
        for (char c : s) u8(uint8_t(c));
        return *this;
    }
    // Writes the characters alone. The count and the flag byte that say they are two bytes wide
    // are up to the caller, which lets the tests put a seam between them.
    B& wide(std::u16string_view s) {
        for (char16_t c : s) u16(c);
        return *this;
    }
    // A record: id, length, data.
    B& rec(uint16_t id, const B& data) { return u16(id).u16(uint16_t(data.b.size())).raw(data.b); }
};

B bofData(uint16_t type) {
    // The 16 data bytes of a BIFF8 BOF: version 0x0600, then the kind, 5 for the globals, 0x10 for
    // a worksheet, 0x20 for a chart.
    return B().u16(0x0600).u16(type).u16(0).u16(0).u32(0).u32(6);
}
// Row, column and format index begin each single-cell record. The default 15 is the last of the 16
// standard formats that xfs() writes, which is General, so numbers stay numbers unless a test asks
// for 16 or more.
B cellHead(int row, int col, int xf = 15) {
    return B().u16(uint16_t(row)).u16(uint16_t(col)).u16(uint16_t(xf));
}

// The kind of a sheet is stated twice in a workbook, in the sheet list and in the sheet's own BOF.
// They are separate fields here so that a test can let them disagree.
struct SheetSpec {
    std::string name;
    uint8_t type = 0;         // BOUNDSHEET sheet type
    uint16_t bofType = 0x10;  // the type the substream's BOF states
    Bytes body;               // records between BOF and EOF
};

// A workbook stream: BOF, `globals`, one BOUNDSHEET per sheet, EOF, then the sheets.
Bytes workbookStream(const Bytes& globals, const std::vector<SheetSpec>& sheets) {
    // Writes the whole stream with the given sheet offsets and also returns the offsets at which
    // the sheets really ended up.
    auto build = [&](const std::vector<uint32_t>& pos) {
        B s;
        s.rec(0x0809, bofData(0x0005)).raw(globals);
        for (size_t i = 0; i < sheets.size(); ++i)
            s.rec(0x0085, B().u32(pos[i])
                              .u8(0)
                              .u8(sheets[i].type)
                              .u8(uint8_t(sheets[i].name.size()))
                              .u8(0)
                              .ascii(sheets[i].name));
        s.rec(0x000A, B());
        std::vector<uint32_t> at;
        for (const auto& sh : sheets) {
            // Taken before the BOF is written, because the sheet list points at that record.
            at.push_back(uint32_t(s.b.size()));
            s.rec(0x0809, bofData(sh.bofType)).raw(sh.body).rec(0x000A, B());
        }
        return std::make_pair(s.b, at);
    };
    // The sheet list stands before the sheets and must know where they begin. The first pass
    // writes zeros and measures; an offset takes four bytes whatever its value, so nothing moves
    // in the second pass, which writes the real ones.
    const auto first = build(std::vector<uint32_t>(sheets.size(), 0));
    return build(first.second).first;
}

Bytes container(const Bytes& stream) {
    // The record stream is wrapped because a BIFF8 workbook is read from a compound file, under
    // this stream name.
    return cfb::write({{u"Workbook", stream}});
}

ReadResult readStream(const Bytes& globals, const std::vector<SheetSpec>& sheets) {
    return readWorkbook(container(workbookStream(globals, sheets)));
}

// Standard XF list: 16 XFs with the General format, then those given.
Bytes xfs(std::initializer_list<uint16_t> formats) {
    B g;
    // The first 15 are style formats, marked 0xFFF5, and number 15 is the default cell format. The
    // formats given to the function therefore start at index 16.
    for (int i = 0; i < 16; ++i)
        g.rec(0x00E0, B().u16(0).u16(0).u16(i < 15 ? 0xFFF5 : 0x0001).raw(Bytes(14, 0)));
    for (uint16_t f : formats) g.rec(0x00E0, B().u16(0).u16(f).u16(0x0001).raw(Bytes(14, 0)));
    return g.b;
}

}  // namespace

TEST(XlsReader, SharedStringPiecesAcrossContinueRecords) {
    // 0: "abc" compressed, going on as UTF-16 "中文字" after the seam.
    // 1: rich text (UTF-16 "名单") whose run list is cut by a seam.
    // 2: phonetic data cut by a seam.
    // 3: a header at the very end of a record, its characters in the next.
    B sst = B().u32(4).u32(4).u16(6).u8(0x00).ascii("abc");
    // A record that goes on inside the characters of a string begins with a new flag byte, here 1
    // for two bytes a character, so the last three of the six characters are wide. Then string 1
    // starts with flags 0x09, wide and rich text, and one run of four bytes, two of which still
    // fit.
    B c1 = B().u8(0x01).wide(u"中文字").u16(2).u8(0x09).u16(1).wide(u"名单").u16(0);
    // The other half of the run comes first and has no flag byte before it: that byte is repeated
    // for characters alone. String 2 follows with flag 0x04 and six bytes of phonetic data, three
    // of them in this record.
    B c2 = B().u16(5).u16(3).u8(0x04).u32(6).ascii("xyz").u8(1).u8(2).u8(3);
    // The remaining three phonetic bytes, then a header that promises two characters of one byte
    // each and ends the record.
    B c3 = B().u8(4).u8(5).u8(6).u16(2).u8(0x00);
    // The flag byte at the seam overrides the one in the header, so the two characters are wide
    // after all.
    B c4 = B().u8(0x01).wide(u"KL");
    B globals = B().raw(xfs({}))
                    .rec(0x00FC, sst)
                    .rec(0x003C, c1)
                    .rec(0x003C, c2)
                    .rec(0x003C, c3)
                    .rec(0x003C, c4);
    B body;
    // Each cell refers to its string by index, so a wrong step within one string would also spoil
    // the cells after it.
    for (int i = 0; i < 4; ++i) body.rec(0x00FD, cellHead(i, 0).u32(uint32_t(i)));
    const auto r = readStream(globals.b, {{"S", 0, 0x10, body.b}});
    ASSERT_EQ(r.error, ReadError::None);
    expectCells(
        r.workbook->sheets.at(0),
        {{0, 0, T, "abc中文字", 0}, {1, 0, T, "名单", 0}, {2, 0, T, "xyz", 0}, {3, 0, T, "KL", 0}});
}

TEST(XlsReader, DateFormatsAreToldFromNumberFormats) {
    // Letters that also occur in date codes must not count when they are quoted, escaped with a
    // backslash, used as the fill character after an asterisk, or part of a colour in brackets.
    // Elapsed times such as [h] are in brackets too and do count.
    const struct {
        const char* code;  // a custom FORMAT record's code; nullptr: the built-in `id`
        uint16_t id;
        bool date;
    } cases[] = {
        {nullptr, 14, true},
        {nullptr, 22, true},
        {nullptr, 31, true},
        {nullptr, 46, true},
        {nullptr, 57, true},
        {nullptr, 0, false},
        {nullptr, 2, false},
        {nullptr, 49, false},
        {nullptr, 10, false},
        {"yyyy-mm-dd", 164, true},
        {"h:mm AM/PM", 165, true},
        {"[h]:mm:ss", 166, true},
        {"mm:ss.0", 167, true},
        {"[$-804]yyyy\"年\"m\"月\"d\"日\"", 168, true},
        {"General", 169, false},
        {"0.00", 170, false},
        {"0 \"days\"", 171, false},
        {"[Red]0.00;[Blue]-0.00", 172, false},
        {"\\d0", 173, false},
        {"#,##0_);(#,##0)", 174, false},
        {"@", 175, false},
        {"[DBNum1]General", 176, false},
        {"0.0*d", 177, false},
        {"0.00E+00", 178, false},
        {"\"TRUE\";\"TRUE\";\"FALSE\"", 179, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code ? c.code : std::to_string(c.id));
        B globals;
        // A built-in format has no FORMAT record of its own and has to be known by its number.
        if (c.code)
            globals.rec(0x041E,
                        B().u16(c.id).u16(uint16_t(std::strlen(c.code))).u8(0).ascii(c.code));
        // The format under test becomes index 16, which the cell below refers to.
        globals.raw(xfs({c.id}));
        const auto r = readStream(
            globals.b, {{"S", 0, 0x10, B().rec(0x0203, cellHead(0, 0, 16).f64(45000.25)).b}});
        ASSERT_EQ(r.error, ReadError::None);
        // The stored number stays as it is; the format decides the kind and nothing else.
        expectCells(r.workbook->sheets[0], {{0, 0, c.date ? D : N, "", 45000.25}});
    }
}

TEST(XlsReader, OtherSheetKindsAndEmbeddedSubstreamsAreSkipped) {
    B chartInside;  // a chart object on a worksheet: its own BOF..EOF, with values of its own
    chartInside.rec(0x0809, bofData(0x20)).rec(0x0203, cellHead(50, 50).f64(9)).rec(0x000A, B());
    // One value stands before the embedded chart and one after it. The second shows that the
    // chart's EOF record ends the chart and not the worksheet.
    B sheetBody = B().rec(0x0203, cellHead(0, 0).f64(1))
                      .raw(chartInside.b)
                      .rec(0x0203, cellHead(1, 1).f64(2));
    // Just the sheet that both the list and its own BOF call a worksheet is kept. The others hold
    // a value each, so a sheet let through by mistake would appear in the result.
    const std::vector<SheetSpec> sheets{
        {"Chart1", 2, 0x20, B().rec(0x0203, cellHead(0, 0).f64(7)).b},
        {"Data", 0, 0x10, sheetBody.b},
        {"Macro1", 1, 0x40, B().rec(0x0203, cellHead(0, 0).f64(8)).b},
        {"Lying", 0, 0x20,
         B().rec(0x0203, cellHead(0, 0).f64(8)).b},  // listed as worksheet, BOF says chart
    };
    const auto r = readStream(xfs({}), sheets);
    ASSERT_EQ(r.error, ReadError::None);
    EXPECT_EQ(sheetNames(*r.workbook), std::vector<std::string>{"Data"});
    const Sheet& s = r.workbook->sheets[0];
    // The chart's cell at row 50, column 50 has not widened the range either.
    expectRange(s, {0, 0, 1, 1});
    expectCells(s, {{0, 0, N, "", 1}, {1, 1, N, "", 2}, {50, 50, X, "", 0}});
}

TEST(XlsReader, CellsInAnyOrderAndRepeatedPositions) {
    B body;
    // Rows go down and up and columns change order, so the reader may not rely on sorted records.
    // In the RK value 0xFFFFFFFE the lowest two bits, binary 10, mean a whole number that is not
    // in hundredths; the 30 bits above them are all ones, which is -1.
    body.rec(0x0203, cellHead(5, 3).f64(1))
        .rec(0x0203, cellHead(2, 7).f64(2))
        .rec(0x0203, cellHead(5, 1).f64(3))
        .rec(0x0203, cellHead(5, 3).f64(4))           // the later record of a position wins
        .rec(0x027E, cellHead(0, 0).u32(0xFFFFFFFE))  // RK integer -1
        .rec(0x0201, cellHead(9, 0))                  // a blank widens the range only
        .rec(0x0203, cellHead(1, 300).f64(5))         // past the 256 columns: left out
        .rec(0x0205, cellHead(3, 2).u8(1).u8(0))
        .rec(0x0204, cellHead(4, 4).u16(2).u8(1).wide(u"标签"));
    const auto r = readStream(xfs({}), {{"S", 0, 0x10, body.b}});
    ASSERT_EQ(r.error, ReadError::None);
    const Sheet& s = r.workbook->sheets[0];
    // Row 9 comes from the blank and column 7 from the number in row 2. Column 300 was left out
    // before it could widen the range.
    expectRange(s, {0, 0, 9, 7});
    // The last three positions lie outside the sheet, two of them negative, and must read as
    // Empty.
    expectCells(s, {{5, 3, N, "", 4},
                    {2, 7, N, "", 2},
                    {5, 1, N, "", 3},
                    {0, 0, N, "", -1},
                    {9, 0, X, "", 0},
                    {3, 2, L, "", 1},
                    {4, 4, T, "标签", 0},
                    {5, 2, X, "", 0},
                    {-1, 0, X, "", 0},
                    {0, -1, X, "", 0},
                    {70000, 0, X, "", 0}});
    // The position written twice counts once, and the blank and the cell in column 300 do not
    // count.
    EXPECT_EQ(s.valueCount(), 6u);
}

TEST(XlsReader, FormulaTextResultsAfterSharedFormulaAndAcrossContinue) {
    // The eight bytes after the cell head are the result. 0xFFFF at their end says that it is no
    // number, and the 0 at their start that it is a text, which follows in a STRING record.
    B formulaHead =
        cellHead(0, 0).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0).u16(0xFFFF).u16(0).u32(0).u16(0);
    B body;
    // A shared formula record stands between the formula and its text, so the reader must keep the
    // cell waiting past it. The text has five characters, two in the STRING record and three wide
    // ones behind the flag byte of the CONTINUE record.
    body.rec(0x0006, formulaHead)
        .rec(0x04BC, B().raw(Bytes(10, 0)))
        .rec(0x0207, B().u16(5).u8(0).ascii("ab"))
        .rec(0x003C, B().u8(1).wide(u"中文字"));
    const auto r = readStream(xfs({}), {{"S", 0, 0x10, body.b}});
    ASSERT_EQ(r.error, ReadError::None);
    expectCells(r.workbook->sheets[0], {{0, 0, T, "ab中文字", 0}});
}

TEST(XlsReader, EmptySheetAndAbsurdDimensions) {
    // The DIMENSIONS record claims rows up to 0xFFFFFFFF and columns up to 0xFFFF. The range has
    // to come from the cells that are there, so no memory may be set aside on the word of this
    // record.
    const B dims = B().rec(0x0200, B().u32(0).u32(0xFFFFFFFF).u16(0).u16(0xFFFF).u16(0));
    const auto r = readStream(xfs({}), {{"Empty", 0, 0x10, dims.b}, {"Other", 0, 0x10, {}}});
    ASSERT_EQ(r.error, ReadError::None);
    // The second sheet has no records between BOF and EOF, not even its dimensions; both must look
    // the same from outside.
    for (const auto& s : r.workbook->sheets) {
        EXPECT_TRUE(s.empty());
        EXPECT_EQ(s.valueCount(), 0u);
        EXPECT_EQ(s.cell(0, 0).kind, CellKind::Empty);
    }
}

namespace {

// An Excel 5.0/95 workbook stream of one sheet named `name` holding `text` in A1, both as
// bytes; `codePage` 0 leaves the CODEPAGE record out, and `codePageLast` puts it after the
// sheet list.
Bytes biff5Stream(uint16_t codePage, bool codePageLast, std::string_view name,
                  std::string_view text) {
    // The older BOF has eight data bytes and version 0x0500, by which the reader knows the strings
    // to be bytes in a code page.
    const B bof = B().u16(0x0500).u16(5).u16(0).u16(0);
    const B sheetBof = B().u16(0x0500).u16(0x10).u16(0).u16(0);
    B cp;
    if (codePage) cp.rec(0x0042, B().u16(codePage));
    B g;
    g.rec(0x0809, bof);
    if (!codePageLast) g.raw(cp.b);
    for (int i = 0; i < 16; ++i)
        g.rec(0x00E0, B().u16(0).u16(0).u16(i < 15 ? 0xFFF5 : 1).raw(Bytes(10, 0)));
    // Where the sheet's BOF will stand: behind the sheet list record, which takes 4 bytes of
    // header, 7 fixed bytes and the name, the code page record if it comes later, and the EOF
    // record of 4 bytes. For the name "S" with the code page first that is 4 + 7 + 1 + 4 = 16
    // bytes further on.
    const uint32_t sheetAt =
        uint32_t(g.b.size() + 4 + 7 + name.size() + (codePageLast ? cp.b.size() : 0) + 4);
    // In contrast to BIFF8, no flag byte stands between the length and the name, and the length
    // counts bytes.
    g.rec(0x0085, B().u32(sheetAt).u8(0).u8(0).u8(uint8_t(name.size())).ascii(name));
    if (codePageLast) g.raw(cp.b);
    g.rec(0x000A, B());
    g.rec(0x0809, sheetBof)
        .rec(0x0204, cellHead(0, 0).u16(uint16_t(text.size())).ascii(text))
        .rec(0x000A, B());
    return g.b;
}

}  // namespace

TEST(XlsReader, ByteStringsOfOldWorkbooksInTheirCodePage) {
    // The code page after the sheet list requires that names are decoded once all the globals are
    // read. In the last case the expected text is written as two literals, because a 0 directly
    // after \xBD would be read as one more hex digit.
    const struct {
        uint16_t codePage;
        bool codePageLast;
        std::string bytes;  // the sheet name and the text of A1
        std::string utf8;
    } cases[] = {
        {936, false, "\xD5\xC5\xC8\xFD", "张三"},  // GBK: the bytes as they are
        {0, false, "\xD5\xC5\xC8\xFD", "张三"},    // no CODEPAGE record: GBK
        {1252, false, "caf\xE9 \x80", "café €"},
        {1252, true, "caf\xE9", "café"},  // the record after the sheet list still counts
        {1251, false, "\xCF\xF0\xE8", "При"},
        {1250, false, "\x8A\xE8", "Šč"},
        {10000, false, "\x8A", "ä"},  // Mac Roman
        {32769, false, "\xFC", "ü"},  // Windows Latin 1 as old writers number it
        {367, false, "abc", "abc"},
        // Double-byte pages: pairs and single bytes; what GBK lacks kept as GB18030 has it.
        {932, false, "\x93\xFA\x96\x7B\xB1", "日本ｱ"},  // Shift JIS, a half-width kana
        {949, false, "\xC7\xD1\xB1\xB9", "한국"},
        {950, false, "\xA4\xA4\xB0\xEA", "中國"},
        {950, true, "a\xA4\xA4\xA4", "a中\xEF\xBF\xBD"},  // a lead byte at the end stands alone
        {950, false, "\xA4\x30",
         "\xEF\xBF\xBD"
         "0"},  // no pair: the next byte is its own
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.codePage << " " << c.utf8);
        const auto r =
            readWorkbook(container(biff5Stream(c.codePage, c.codePageLast, c.bytes, c.bytes)));
        ASSERT_EQ(r.error, ReadError::None);
        // The same bytes serve as sheet name and as cell text, so both ways of reading a string
        // are checked against one expected text.
        EXPECT_EQ(sheetNames(*r.workbook), std::vector<std::string>{c.utf8});
        expectCells(r.workbook->sheets[0], {{0, 0, T, c.utf8.c_str(), 0}});
    }
    // These are numbers of real code pages that are not supported. The workbook is refused as a
    // whole, since guessing would put wrong names into the roster.
    for (uint16_t unknown : {1361, 1200, 65001}) {
        EXPECT_EQ(readWorkbook(container(biff5Stream(unknown, false, "S", "x"))).error,
                  ReadError::UnknownCodePage)
            << unknown;
    }
}

TEST(XlsReader, BrokenRecordStreams) {
    const Bytes globals = xfs({});
    // The globals with a string table of the given number of strings, each of them "x", so valid
    // indexes run from 0 to strings - 1.
    auto withSst = [&](int strings) {
        B g = B().raw(globals);
        B sst = B().u32(uint32_t(strings)).u32(uint32_t(strings));
        for (int i = 0; i < strings; ++i) sst.u16(1).u8(0).ascii("x");
        return g.rec(0x00FC, sst).b;
    };
    // One cell that refers to string 0. It is good only together with a table of at least one
    // string, and the second case uses it without one.
    const Bytes goodSheet = B().rec(0x00FD, cellHead(0, 0).u32(0)).b;
    const struct {
        const char* what;
        Bytes stream;
        ReadError error;
    } cases[] = {
        {"string index past the table",
         workbookStream(withSst(1), {{"S", 0, 0x10, B().rec(0x00FD, cellHead(0, 0).u32(1)).b}}),
         ReadError::Damaged},
        {"string index into no table", workbookStream(globals, {{"S", 0, 0x10, goodSheet}}),
         ReadError::Damaged},
        {"sheet offset past the stream",
         [&] {
             auto s = workbookStream(withSst(1), {{"S", 0, 0x10, goodSheet}});
             const Bytes boundsheet{0x85, 0x00};
             const auto at =
                 std::search(s.begin(), s.end(), boundsheet.begin(), boundsheet.end()) - s.begin();
             // The search gives the start of the sheet list record. Its four header bytes are
             // followed by the offset, low byte first, so byte 7 is the highest one, and 0x7F
             // there puts the sheet about two gigabytes into the stream.
             s[size_t(at) + 7] = 0x7F;
             return s;
         }(),
         ReadError::Damaged},
        {"record length past the end",
         workbookStream(withSst(1), {{"S", 0, 0x10, B().raw(goodSheet).u16(0x0203).u16(0xFFFF).b}}),
         ReadError::Damaged},
        {"sheet without EOF",
         [&] {
             auto s = workbookStream(withSst(1), {{"S", 0, 0x10, goodSheet}});
             // An EOF record has no data, so its id and length are the last four bytes of the
             // stream.
             s.erase(s.end() - 4, s.end());  // the sheet's EOF record
             return s;
         }(),
         ReadError::Damaged},
        {"globals without EOF", B().rec(0x0809, bofData(5)).raw(globals).b, ReadError::Damaged},
        {"first record no BOF", B().rec(0x000A, B()).b, ReadError::Damaged},
        {"BIFF5 globals cut off", B().rec(0x0809, B().u16(0x0500).u16(5).u16(0).u16(0)).b,
         ReadError::Damaged},
        {"BIFF4 BOF of the workbook kind", B().rec(0x0809, B().u16(0x0400).u16(5).u16(0).u16(0)).b,
         ReadError::NotBiff8},
        {"BIFF5 in a code page not known here (Korean Johab)",
         B().rec(0x0809, B().u16(0x0500).u16(5).u16(0).u16(0))
             .rec(0x0042, B().u16(1361))
             .rec(0x000A, B())
             .b,
         ReadError::UnknownCodePage},
        {"BIFF4 worksheet in a container, cut off", B().rec(0x0409, B().u16(0).u16(0x10).u16(0)).b,
         ReadError::Damaged},
        {"password",
         B().rec(0x0809, bofData(5)).rec(0x002F, B().u16(1).raw(Bytes(52, 0))).rec(0x000A, B()).b,
         ReadError::Encrypted},
        {"short number record",
         workbookStream(globals, {{"S", 0, 0x10, B().rec(0x0203, cellHead(0, 0)).b}}),
         ReadError::Damaged},
        {"two sheets at one offset",
         [&] {
             B g = B().rec(0x0809, bofData(5)).raw(globals);
             // Both sheet list records take 4 + 8 + 1 = 13 bytes, and 4 more for the EOF record
             // lead to the one sheet that follows. Both records name this offset.
             const uint32_t sheetAt = uint32_t(g.b.size() + 2 * (4 + 8 + 1) + 4);
             for (int i = 0; i < 2; ++i)
                 g.rec(0x0085, B().u32(sheetAt).u8(0).u8(0).u8(1).u8(0).ascii("S"));
             // The sheet itself is sound, so the error comes from its being listed twice.
             g.rec(0x000A, B())
                 .rec(0x0809, bofData(0x10))
                 .rec(0x0203, cellHead(0, 0).f64(1))
                 .rec(0x000A, B());
             return g.b;
         }(),
         ReadError::Damaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each stream goes into an intact container, so the error must come from the records and
        // not from the sectors around them.
        const auto r = readWorkbook(container(c.stream));
        EXPECT_EQ(r.error, c.error);
    }
    // The container holds no workbook stream at all.
    EXPECT_EQ(readWorkbook(cfb::write({{u"Other", Bytes(100, 1)}})).error,
              ReadError::NotCompoundFile);
    // The older stream name still finds a BIFF8 workbook.
    const auto book =
        cfb::write({{u"Book", workbookStream(withSst(1), {{"S", 0, 0x10, goodSheet}})}});
    EXPECT_EQ(readWorkbook(book).error, ReadError::None);
}
