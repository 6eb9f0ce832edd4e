// Writing .xls workbooks: what we write reads back through our reader and through an
// independent one (python3-xlrd), limits give errors instead of broken files.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "support/run_command.h"
#include "text/codec.h"
#include "xls/biff_reader.h"
#include "xls/biff_writer.h"

using namespace qv::xls;
using qv::text::gbkToUtf8;
using qv::text::utf8ToGbk;
namespace fs = std::filesystem;

namespace {

std::string num(double v) {
    char buf[40];
    // Seventeen significant digits identify a double uniquely, so comparing the texts also
    // compares the exact values.
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// What tools/xls_xlrd_dump.py should print for sheets written from `sheets`.
std::string expectedDump(const std::vector<OutSheet>& sheets) {
    std::string out;
    for (const auto& s : sheets) {
        out += "sheet\t" + gbkToUtf8(s.name) + "\n";
        for (size_t r = 0; r < s.rows.size(); ++r)
            for (size_t c = 0; c < s.rows[r].size(); ++c) {
                const OutCell& cell = s.rows[r][c];
                std::string line = std::to_string(r) + "\t" + std::to_string(c) + "\t";
                switch (cell.kind) {
                    case OutCell::Kind::Empty:
                        // This continue belongs to the inner loop and drops the whole line: an
                        // empty cell in General format is not listed. One with the text format
                        // gives a "blank" line whose value field is empty.
                        if (!cell.textFormat) continue;
                        line += "blank\t";
                        break;
                    case OutCell::Kind::Text:
                        line += "text\t" + gbkToUtf8(cell.text);
                        break;
                    case OutCell::Kind::Number:
                    // A formula is listed like a number, by its cached result, so the sum in
                    // mixedSheets appears as 170.5.
                    case OutCell::Kind::Sum:
                        line += "number\t" + num(cell.number);
                        break;
                }
                out += line + "\t" + (cell.textFormat ? "@" : "General") + "\n";
            }
    }
    return out;
}

fs::path scratchDir() {
    const fs::path dir = fs::path(QV_BINARY_DIR) / "xls-writer-test";
    fs::create_directories(dir);
    return dir;
}

// An existing file of the same name is overwritten, so tests should keep to names of their own.
// The temporary stream closes the file before the path is returned.
fs::path save(const std::vector<uint8_t>& bytes, const char* name) {
    const fs::path p = scratchDir() / name;
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return p;
}

std::string xlrdDump(const fs::path& file) {
    const auto [status, out] = qv::testing::xlrdDump(file);
    // A failed status is recorded without stopping, since gtest's ASSERT macros cannot be used in
    // a function that returns a value. The caller still compares whatever was printed.
    EXPECT_EQ(status, 0) << "xlrd could not read " << file;
    return out;
}

// Literals here are UTF-8 while the workbook model holds GBK, so each text is converted on its way
// in.
OutCell text(const char* utf8, bool asText = false) {
    return OutCell::makeText(utf8ToGbk(utf8), asText);
}

// The workbook gathers the awkward shapes in one place: rows of unequal length, a row without
// cells, an empty text beside an empty cell, extreme numbers and a sheet without rows. Each call
// builds it anew, which lets the determinism test compare two separate inputs.
std::vector<OutSheet> mixedSheets() {
    OutSheet a{utf8ToGbk("名单"), {}};
    // The makeSum arguments are first row, first column, last row, last column and cached result.
    // Here (1, 2, 2, 2, 170.5) covers C2:C3, and 85 + 85.5 = 170.5.
    a.rows = {
        {text("学号", true), text("姓名"), text("分数"), text("总分")},
        {text("007", true), text("张三"), OutCell::makeNumber(85),
         OutCell::makeSum(1, 2, 2, 2, 170.5)},
        {text("008", true), text("Ann"), OutCell::makeNumber(85.5)},
        {},
        {OutCell{}, text(""), OutCell::makeNumber(-1e300), OutCell::makeNumber(0.1)},
    };
    // Only the format is set and the kind stays Empty, which is the case expectedDump lists as
    // "blank".
    OutCell blankText;
    blankText.textFormat = true;
    a.rows[4][0] = blankText;
    OutSheet b{"Sheet2",
               {{}, {OutCell{}, OutCell{}, text("张三")}}};  // a text shared with the first sheet
    OutSheet c{"Empty", {}};
    return {a, b, c};
}

}  // namespace

TEST(XlsWriter, ReadsBackThroughOurReader) {
    const auto w = writeWorkbook(mixedSheets());
    ASSERT_EQ(w.error, WriteError::None);
    const auto r = readWorkbook(w.bytes);
    ASSERT_EQ(r.error, ReadError::None);
    const Workbook& book = *r.workbook;
    ASSERT_EQ(book.sheets.size(), 3u);
    EXPECT_EQ(gbkToUtf8(book.sheets[0].name), "名单");
    const Sheet& s = book.sheets[0];
    EXPECT_EQ(s.firstRow(), 0);
    // The row without cells at index 3 does not end the sheet: the last row is 4. The last column
    // comes from the widest rows, which have four cells.
    EXPECT_EQ(s.lastRow(), 4);
    EXPECT_EQ(s.lastCol(), 3);
    EXPECT_EQ(gbkToUtf8(s.cell(1, 0).text), "007");
    EXPECT_EQ(gbkToUtf8(s.cell(1, 1).text), "张三");
    EXPECT_EQ(s.cell(1, 2).kind, CellKind::Number);
    EXPECT_EQ(s.cell(1, 2).number, 85);
    EXPECT_EQ(s.cell(1, 3).kind, CellKind::Number);  // the formula's cached result
    EXPECT_EQ(s.cell(1, 3).number, 170.5);
    EXPECT_EQ(s.cell(2, 2).number, 85.5);
    EXPECT_EQ(s.cell(3, 0).kind, CellKind::Empty);
    EXPECT_EQ(s.cell(4, 0).kind, CellKind::Empty);  // blank with the text format
    // A text of no characters must stay a text cell and not turn into an empty one.
    EXPECT_EQ(s.cell(4, 1).kind, CellKind::Text);
    EXPECT_EQ(s.cell(4, 1).text, "");
    // Exact comparison is meant here: neither value may be rounded or pass through a shorter
    // decimal form on its way through the file.
    EXPECT_EQ(s.cell(4, 2).number, -1e300);
    EXPECT_EQ(s.cell(4, 3).number, 0.1);
    EXPECT_EQ(gbkToUtf8(book.sheets[1].cell(1, 2).text), "张三");
    EXPECT_TRUE(book.sheets[2].empty());
}

TEST(XlsWriter, SameInputSameBytes) {
    // Output that depended on the clock, on addresses or on the order of an unordered container
    // would differ between the two calls.
    EXPECT_EQ(writeWorkbook(mixedSheets()).bytes, writeWorkbook(mixedSheets()).bytes);
}

TEST(XlsWriter, ReadsBackThroughXlrd) {
    if (!qv::testing::haveXlrd()) GTEST_SKIP() << qv::testing::kNoXlrd;
    const auto sheets = mixedSheets();
    const auto w = writeWorkbook(sheets);
    ASSERT_EQ(w.error, WriteError::None);
    EXPECT_EQ(xlrdDump(save(w.bytes, "mixed.xls")), expectedDump(sheets));
}

TEST(XlsWriter, SharedStringsOverflowIntoContinueRecords) {
    // Thousands of distinct strings, one compressed and one UTF-16 string longer than a
    // record, and strings whose characters cross a record end.
    OutSheet s{"Sheet1", {}};
    // Every string holds its own i, so none can be shared. One in three is plain ASCII ("student
    // number 3") and the rest hold Chinese ("学生1"), which mixes both storage widths in the string
    // table.
    for (int i = 0; i < 3000; ++i) {
        const std::string t =
            i % 3 ? "学生" + std::to_string(i) : "student number " + std::to_string(i);
        s.rows.push_back({text(t.c_str()), OutCell::makeNumber(i)});
    }
    std::string longWide, longAscii(20000, 'x');
    // That is 9,000 characters alternating between "a" and "长". One wide character forces two
    // bytes for each, so the string takes 18,000 bytes, well past the 8,224 bytes a BIFF8 record
    // can hold.
    for (int i = 0; i < 9000; ++i) longWide += i % 2 ? "长" : "a";
    s.rows.push_back({text(longWide.c_str()), text(longAscii.c_str())});
    // A short string after the two long ones shows that the reader comes out of them at the right
    // place.
    s.rows.push_back({text("end")});
    const std::vector<OutSheet> sheets{s};
    const auto w = writeWorkbook(sheets);
    ASSERT_EQ(w.error, WriteError::None);
    const auto r = readWorkbook(w.bytes);
    ASSERT_EQ(r.error, ReadError::None);
    const Sheet& got = r.workbook->sheets[0];
    // ASSERT stops at the first mismatch. A shifted string table would otherwise report thousands
    // of rows.
    for (size_t i = 0; i < s.rows.size(); ++i)
        ASSERT_EQ(got.cell(int32_t(i), 0).text, s.rows[i][0].text) << i;
    EXPECT_EQ(got.cell(3000, 1).text, longAscii);
    // The skip stands after the checks with our own reader, so those still run where xlrd is not
    // installed.
    if (!qv::testing::haveXlrd()) GTEST_SKIP() << qv::testing::kNoXlrd;
    EXPECT_EQ(xlrdDump(save(w.bytes, "continue.xls")), expectedDump(sheets));
}

TEST(XlsWriter, TenThousandRowsOfTextReadBackByBothReaders) {
    OutSheet s{"Sheet1", {}};
    for (int r = 0; r < 10000; ++r) {
        std::vector<OutCell> row;
        // Row and column are both part of the text, so the 80,000 texts are all different and a
        // misplaced cell shows up.
        for (int c = 0; c < 8; ++c)
            row.push_back(
                text(("行" + std::to_string(r) + "列" + std::to_string(c)).c_str(), true));
        s.rows.push_back(std::move(row));
    }
    const std::vector<OutSheet> sheets{s};
    const auto w = writeWorkbook(sheets);
    ASSERT_EQ(w.error, WriteError::None);
    const auto r = readWorkbook(w.bytes);
    ASSERT_EQ(r.error, ReadError::None);
    const Sheet& got = r.workbook->sheets[0];
    EXPECT_EQ(got.lastRow(), 9999);
    EXPECT_EQ(got.lastCol(), 7);
    EXPECT_EQ(got.valueCount(), 80000u);
    EXPECT_EQ(gbkToUtf8(got.cell(9999, 7).text), "行9999列7");
    if (!qv::testing::haveXlrd()) GTEST_SKIP() << qv::testing::kNoXlrd;
    EXPECT_EQ(xlrdDump(save(w.bytes, "ten-thousand.xls")), expectedDump(sheets));
}

TEST(XlsWriter, ATextSheetReadInPlaceGivesTheBytesOfItsCopy) {
    // Each grid: rows of GBK texts, "" for an empty cell.
    using Grid = std::vector<std::vector<std::string>>;
    // Cells whose r + c is a multiple of 7 stay empty, beginning with the first. Odd columns
    // repeat every 50 rows ("学生1" in rows 1 and 51), while even columns hold r * 8 + c, which does
    // not repeat in grids of up to eight columns.
    auto numbered = [](int rows, int columns) {
        Grid g(static_cast<size_t>(rows), std::vector<std::string>(static_cast<size_t>(columns)));
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                if ((r + c) % 7)
                    g[r][c] = utf8ToGbk(c % 2 ? "学生" + std::to_string(r % 50)
                                              : std::to_string(r * 8 + c));
        return g;
    };
    Grid longTexts = numbered(20, 3);
    longTexts[4][1] = std::string(20000, 'x');
    // The loop appends to the "74" already in this cell, giving 4,502 characters, or 9,004 bytes
    // in UTF-16, again more than one record holds.
    for (int i = 0; i < 4500; ++i) longTexts[9][2] += i % 2 ? utf8ToGbk("长") : "a";
    const struct {
        const char* what;
        Grid grid;
        // The width is given separately because a grid without rows cannot tell it.
        int32_t columns;
    } cases[] = {
        {"no rows", {}, 0},
        {"only empty cells", Grid(2, std::vector<std::string>(3)), 3},
        {"repeated and distinct texts over several records", numbered(3000, 8), 8},
        {"texts longer than a record", longTexts, 3},
        {"one row past the format", numbered(65537, 1), 1},
        {"one column past the format", numbered(2, 257), 257},
    };
    for (const auto& k : cases) {
        OutSheet copy{"Sheet1", {}};
        for (const auto& row : k.grid) {
            auto& out = copy.rows.emplace_back();
            for (const auto& t : row) {
                OutCell cell = t.empty() ? OutCell{} : OutCell::makeText(t, true);
                // Empty cells get the text format too: that is how the in-place sheet has to write
                // an empty string for the bytes to agree.
                cell.textFormat = true;
                out.push_back(std::move(cell));
            }
        }
        // The callback returns views into k.grid, so the grid must outlive the writing. It does,
        // as the cases array lives until the end of the test.
        TextSheet inPlace{"Sheet1", int32_t(k.grid.size()), k.columns,
                          [&](int32_t r, int32_t c) -> std::string_view { return k.grid[r][c]; }};
        const auto want = writeWorkbook({copy});
        const auto got = writeWorkbook(inPlace);
        // In the two cases past the format both forms must refuse with the same error and the same
        // position.
        EXPECT_EQ(got.error, want.error) << k.what;
        EXPECT_EQ(got.row, want.row) << k.what;
        EXPECT_EQ(got.col, want.col) << k.what;
        // EXPECT_TRUE keeps a failure short, where EXPECT_EQ would try to print both byte vectors.
        EXPECT_TRUE(got.bytes == want.bytes) << k.what;
    }
}

TEST(XlsWriter, TheFormatsLimitsHoldExactly) {
    // Filling row 65535 and column 255 uses the last index in each direction. The sum reaches the
    // same corner, and its cached 258 is the 256 ones of the first row plus the 2 in the last.
    OutSheet s{"Sheet1", std::vector<std::vector<OutCell>>(65536)};
    s.rows[0].assign(256, OutCell::makeNumber(1));
    s.rows[65535] = {OutCell::makeNumber(2)};
    s.rows[65534] = {OutCell::makeSum(0, 0, 65535, 255, 258)};
    const auto w = writeWorkbook({s});
    ASSERT_EQ(w.error, WriteError::None);
    const auto r = readWorkbook(w.bytes);
    ASSERT_EQ(r.error, ReadError::None);
    const Sheet& got = r.workbook->sheets[0];
    EXPECT_EQ(got.lastRow(), 65535);
    EXPECT_EQ(got.lastCol(), 255);
    EXPECT_EQ(got.cell(65535, 0).number, 2);
    EXPECT_EQ(got.cell(0, 255).number, 1);
}

TEST(XlsWriter, PastTheLimitsAnErrorInsteadOfAFile) {
    auto one = [](OutSheet s) { return std::vector<OutSheet>{std::move(s)}; };
    OutSheet ok{"Sheet1", {{OutCell::makeNumber(1)}}};
    const struct {
        const char* what;
        std::vector<OutSheet> sheets;
        WriteError error;
        // Positions count from 0 and -1 marks a level that does not apply. A bad name gives only
        // the sheet. The row of 257 cells follows an empty row, so its error is at row 1, column
        // 256, the first column that does not fit.
        int32_t sheet, row, col;
    } cases[] = {
        {"no sheet", {}, WriteError::NoSheets, -1, -1, -1},
        {"empty name", one({"", {}}), WriteError::BadSheetName, 0, -1, -1},
        {"32 characters", one({std::string(32, 'a'), {}}), WriteError::BadSheetName, 0, -1, -1},
        {"slash", one({"a/b", {}}), WriteError::BadSheetName, 0, -1, -1},
        {"bracket", one({"[x]", {}}), WriteError::BadSheetName, 0, -1, -1},
        {"leading apostrophe", one({"'x", {}}), WriteError::BadSheetName, 0, -1, -1},
        {"same name, other case", {ok, {"SHEET1", {}}}, WriteError::BadSheetName, 1, -1, -1},
        {"65,537 rows",
         {ok, {"B", std::vector<std::vector<OutCell>>(65537)}},
         WriteError::TooManyRows,
         1,
         65536,
         -1},
        {"257 columns", one({"A", {{}, std::vector<OutCell>(257)}}), WriteError::TooManyColumns, 0,
         1, 256},
        {"32,768 characters", one({"A", {{OutCell{}, OutCell::makeText(std::string(32768, 'x'))}}}),
         WriteError::TextTooLong, 0, 0, 1},
        {"sum reversed", one({"A", {{OutCell::makeSum(0, 3, 0, 1, 0)}}}), WriteError::BadFormula, 0,
         0, 0},
        {"sum past the rows", one({"A", {{OutCell::makeSum(0, 0, 65536, 0, 0)}}}),
         WriteError::BadFormula, 0, 0, 0},
        {"sum negative", one({"A", {{OutCell::makeSum(-1, 0, 0, 0, 0)}}}), WriteError::BadFormula,
         0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto w = writeWorkbook(c.sheets);
        EXPECT_EQ(w.error, c.error);
        // A refusal leaves no bytes behind, so a caller cannot save half a workbook.
        EXPECT_TRUE(w.bytes.empty());
        EXPECT_EQ(w.sheet, c.sheet);
        EXPECT_EQ(w.row, c.row);
        EXPECT_EQ(w.col, c.col);
        EXPECT_FALSE(describe(w.error).empty());
    }
    // 31 characters, Chinese names and 32,767 characters are still fine.
    EXPECT_EQ(
        writeWorkbook(one({std::string(31, 'a'), {{OutCell::makeText(std::string(32767, 'x'))}}}))
            .error,
        WriteError::None);
    // Messages are GBK like the cell texts and have to be converted before they are compared with
    // a literal.
    EXPECT_EQ(gbkToUtf8(describe(WriteError::TooManyRows)), "行数超过65536");
}
