// Reading .xlsx workbooks: files written by LibreOffice, python3-openpyxl and by hand as
// simple exporters write them (tools/make_xlsx_fixtures.py) read cell by cell as
// python3-openpyxl reads them; packages built here cover the cell forms, container forms and
// damaged or hostile files those writers never produce.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "support/run_command.h"
#include "support/zip_writer.h"
#include "text/codec.h"
#include "xls/xlsx_reader.h"
#include "xls/xml.h"
#include "xls/zip.h"

using namespace qv::xls;
using qv::testing::makeZip;
using qv::testing::xlsxParts;
using qv::testing::ZipEntry;
using qv::text::gbkToUtf8;
namespace fs = std::filesystem;

namespace {

fs::path data(const std::string& name) {
    return fs::path(QV_TEST_DATA) / name;
}

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string,
// which then shows up as a read error in the test that uses it.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The span only points into the string and copies nothing, so the bytes must stay alive during the
// call.
ReadResult read(const std::string& bytes) {
    return readXlsx(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

// The dump has one line per cell and tabs between fields, so these characters may not appear raw
// inside a text. The backslash is escaped as well, to keep a typed "\n" apart from a real line
// end.
std::string escape(const std::string& s) {
    std::string out;
    for (const char c : s) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string ref(int32_t row, int32_t col) {
    std::string letters;
    for (int32_t c = col + 1; c > 0; c = (c - 1) / 26)
        letters.insert(letters.begin(), char('A' + (c - 1) % 26));
    return letters + std::to_string(row + 1);
}

// The model in the form tools/xlsx_openpyxl_dump.py prints.
std::string dump(const Workbook& book) {
    std::string out;
    char buf[64];
    for (const Sheet& sheet : book.sheets) {
        out += "sheet\t" + escape(gbkToUtf8(sheet.name)) + "\n";
        // An empty sheet contributes its name line only, and its row and column range is not used.
        if (sheet.empty()) continue;
        for (int32_t r = sheet.firstRow(); r <= sheet.lastRow(); ++r) {
            for (int32_t c = sheet.firstCol(); c <= sheet.lastCol(); ++c) {
                const Cell& cell = sheet.cell(r, c);
                std::string line = ref(r, c) + "\t";
                switch (cell.kind) {
                    case CellKind::Empty:
                        // This continue goes on to the next column, past the append below the
                        // switch, so empty cells leave no line.
                        continue;
                    case CellKind::Text:
                        line += "text\t" + escape(gbkToUtf8(cell.text));
                        break;
                    case CellKind::Number:
                        std::snprintf(buf, sizeof buf, "%.17g", cell.number);
                        line += "number\t" + std::string(buf);
                        break;
                    case CellKind::Date:
                        // Dates are day counts with a fraction for the time. Six decimals resolve
                        // about a tenth of a second and absorb rounding differences between two
                        // readers, while plain numbers are compared in full.
                        std::snprintf(buf, sizeof buf, "%.6f", cell.number);
                        line += "date\t" + std::string(buf);
                        break;
                    case CellKind::Bool:
                        line += cell.boolean ? "bool\tTRUE" : "bool\tFALSE";
                        break;
                    case CellKind::Error:
                        line += "error\t" + std::string(errorName(cell.error));
                        break;
                }
                out += line + "\n";
            }
        }
    }
    return out;
}

std::string dumpFixture(const std::string& name) {
    const auto result = read(readFile(data(name)));
    // A refusal becomes text as well, so a failed comparison shows the error code in place of the
    // cells.
    if (!result.workbook) return "error " + std::to_string(int(result.error));
    return dump(*result.workbook);
}

// A package of one sheet named S whose <sheetData> holds `rows`.
std::string sheetBook(const std::string& rows, const std::string& strings = {},
                      const std::string& styles = {}, const std::string& workbookPr = {}) {
    // The rows go in unchanged, which lets a test pass malformed cells as easily as good ones.
    const std::string sheet =
        "<worksheet "
        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
        rows + "</sheetData></worksheet>";
    return makeZip(xlsxParts({{"S", sheet}}, strings, styles, workbookPr));
}

std::string dumpBytes(const std::string& bytes) {
    const auto result = read(bytes);
    if (!result.workbook) return "error " + std::to_string(int(result.error));
    return dump(*result.workbook);
}

// The strict-namespace fixture is not in this list. Its own test compares it with the transitional
// file.
const char* const kFixtures[] = {"xlsx-lo-cells.xlsx", "xlsx-lo-date1904.xlsx",
                                 "xlsx-openpyxl-cells.xlsx", "xlsx-openpyxl-1904.xlsx",
                                 "xlsx-hand-inline.xlsx"};

}  // namespace

TEST(XlsxReader, ReadsEveryFixtureAsOpenpyxlDoes) {
    if (qv::testing::runCommand("/usr/bin/python3 -c 'import openpyxl' 2>/dev/null").first != 0)
        GTEST_SKIP() << "python3-openpyxl is not installed (apt-get install python3-openpyxl)";
    const fs::path script = fs::path(QV_SOURCE_DIR) / "tools" / "xlsx_openpyxl_dump.py";
    for (const char* name : kFixtures) {
        SCOPED_TRACE(name);
        // The single quotes hold each path together when a directory name contains a space.
        const auto [status, expected] = qv::testing::runCommand(
            "/usr/bin/python3 '" + script.string() + "' '" + data(name).string() + "'");
        ASSERT_EQ(status, 0);
        // A dump of more than five lines shows that the script really listed cells, so that two
        // nearly empty outputs cannot agree by accident.
        ASSERT_GT(std::count(expected.begin(), expected.end(), '\n'), 5);
        EXPECT_EQ(dumpFixture(name), expected);
    }
}

TEST(XlsxReader, FixturesHoldWhatTheirWritersWereGiven) {
    // The same facts without python: the tab order, sheet1 found though not first, kinds,
    // both date systems on one day, characters beyond GBK kept through GB18030.
    const auto lo = read(readFile(data("xlsx-lo-cells.xlsx")));
    ASSERT_TRUE(lo.workbook);
    const Workbook& book = *lo.workbook;
    ASSERT_EQ(book.sheets.size(), 3u);
    EXPECT_EQ(gbkToUtf8(book.sheets[0].name), "说明");
    EXPECT_EQ(gbkToUtf8(book.sheets[2].name), "各种单元格");
    // The lookup must return a pointer to the sheet inside the workbook, hence the comparison with
    // its address.
    ASSERT_EQ(book.sheetByName("sheet1"), &book.sheets[1]);
    const Sheet& roster = book.sheets[1];
    EXPECT_EQ(roster.cell(1, 0).text, "007");
    EXPECT_EQ(gbkToUtf8(roster.cell(3, 1).text), "欧阳明月");
    EXPECT_EQ(roster.cell(1, 6).number, 260.5);  // a formula's cached result
    const Sheet& kinds = book.sheets[2];
    EXPECT_EQ(kinds.cell(0, 1).kind, CellKind::Date);
    // 45536 is 1 September 2024 as a day count in the 1900 date system.
    EXPECT_EQ(kinds.cell(0, 1).number, 45536);
    EXPECT_EQ(kinds.cell(2, 1).kind, CellKind::Date);  // 2024年9月1日
    EXPECT_EQ(kinds.cell(4, 1).kind, CellKind::Error);
    EXPECT_EQ(errorName(kinds.cell(4, 1).error), "#DIV/0!");
    EXPECT_EQ(kinds.cell(9, 1).kind, CellKind::Number);  // a percentage is no date
    EXPECT_EQ(gbkToUtf8(kinds.cell(12, 1).text), "  两头有空格  ");
    EXPECT_EQ(gbkToUtf8(kinds.cell(14, 1).text), "𠀀 and 𪚥 (outside GBK)");

    const auto mac = read(readFile(data("xlsx-lo-date1904.xlsx")));
    ASSERT_TRUE(mac.workbook);
    EXPECT_EQ(mac.workbook->sheets[0].cell(0, 1).kind, CellKind::Date);
    // A 1904 workbook stores the same day 1,462 lower. The reader adds the difference, so callers
    // see one date system whatever the file uses.
    EXPECT_EQ(mac.workbook->sheets[0].cell(0, 1).number, 45536);
    EXPECT_EQ(mac.workbook->sheets[0].cell(2, 1).kind, CellKind::Number);
    EXPECT_EQ(mac.workbook->sheets[0].cell(2, 1).number, 3.5);  // numbers are not shifted

    const auto hand = read(readFile(data("xlsx-hand-inline.xlsx")));
    ASSERT_TRUE(hand.workbook);
    const Sheet& exported = hand.workbook->sheets[0];
    EXPECT_EQ(gbkToUtf8(exported.cell(1, 1).text), "东方明");  // runs joined, reading left out
    EXPECT_EQ(gbkToUtf8(exported.cell(1, 2).text), "  两个空格 & 中文  ");
    EXPECT_EQ(exported.cell(4, 4).kind, CellKind::Date);
    // Index 5 is the sixth row. A row element without a number takes the place after the row
    // before it.
    EXPECT_EQ(exported.cell(5, 0).number, -0.25);  // the row after row 5, without a number
}

TEST(XlsxReader, StrictNamespacesReadLikeTransitional) {
    const std::string transitional = dumpFixture("xlsx-lo-cells.xlsx");
    // Two files that both failed would give equal "error" texts, so this first makes sure that
    // real cells were read.
    ASSERT_NE(transitional.find("A2\ttext\t007"), std::string::npos);
    EXPECT_EQ(dumpFixture("xlsx-strict-cells.xlsx"), transitional);
}

TEST(XlsxReader, CellForms) {
    // A cell's s attribute counts the entries of cellXfs from 0: 1 is the custom date, 2 the
    // format with a quoted d, 3 the redefined id 14, 4 and 5 are built-in dates, 6 is the
    // duration. The xf inside cellStyleXfs must not be counted. If it were, each index would move
    // by one, and s="1" would reach the General entry and read as a number.
    const std::string styles =
        "<styleSheet><numFmts count=\"3\"><numFmt numFmtId=\"164\" formatCode=\"yyyy/mm/dd\"/>"
        "<numFmt numFmtId=\"165\" formatCode=\"0.00&quot;d&quot;\"/>"
        "<numFmt numFmtId=\"14\" formatCode=\"0.0\"/><numFmt numFmtId=\"166\" "
        "formatCode=\"[h]:mm\"/></numFmts>"
        "<cellStyleXfs><xf numFmtId=\"164\"/></cellStyleXfs>"
        "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/><xf "
        "numFmtId=\"14\"/>"
        "<xf numFmtId=\"31\"/><xf numFmtId=\"22\"/><xf numFmtId=\"166\"/></cellXfs></styleSheet>";
    // In the first string _x000D_ stands for a carriage return, and _x005F_ for an underscore,
    // which keeps the following "x0041_" from being decoded. The second joins its runs into "x y"
    // and drops the phonetic reading in rPh. The third is empty but still takes index 2 and still
    // makes a text cell.
    const std::string strings =
        "<sst><si><t>a_x000D_b _x005F_x0041_</t></si><si><r><t>x</t></r><r><t "
        "xml:space=\"preserve\"> y</t></r>"
        "<rPh><t>reading</t></rPh></si><si><t/></si></sst>";
    struct Case {
        const char* what;
        std::string rows, workbookPr, expected;
    };
    // Some expectations need tracing. Style 99 is beyond the seven entries, so its cell stays a
    // number. Under the 1904 system 44074 becomes 44074 + 1462 = 45536 only where a date format
    // applies, and the duration 1.5 is of the date kind but is not shifted. A formula without a
    // value and a string with an empty one leave no cell. The escapes D840 and DC00 together form
    // one character, 𠀀, while either half alone is dropped.
    const Case cases[] = {
        {"shared strings: escapes, runs, the empty one",
         "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\" "
         "t=\"s\"><v>2</v></c></row>",
         "", "A1\ttext\ta\\rb _x0041_\nB1\ttext\tx y\nC1\ttext\t\n"},
        {"styles: custom date, quoted d, built-in id redefined, CJK built-in date, date-time",
         "<row><c s=\"1\"><v>45536</v></c><c s=\"2\"><v>2</v></c><c s=\"3\"><v>3</v></c><c "
         "s=\"4\"><v>4</v></c>"
         "<c s=\"5\"><v>45536.5</v></c><c s=\"99\"><v>6</v></c></row>",
         "",
         "A1\tdate\t45536.000000\nB1\tnumber\t2\nC1\tnumber\t3\nD1\tdate\t4."
         "000000\nE1\tdate\t45536.500000\n"
         "F1\tnumber\t6\n"},
        {"the 1904 date system shifts dates, not numbers or durations",
         "<row><c s=\"1\"><v>44074</v></c><c><v>44074</v></c><c s=\"6\"><v>1.5</v></c></row>",
         "<workbookPr date1904=\"true\"/>",
         "A1\tdate\t45536.000000\nB1\tnumber\t44074\nC1\tdate\t1.500000\n"},
        {"rows and cells without references follow the last ones",
         "<row r=\"3\"><c r=\"C3\"><v>1</v></c><c><v>2</v></c></row><row><c><v>3</v></c></row>", "",
         "C3\tnumber\t1\nD3\tnumber\t2\nA4\tnumber\t3\n"},
        {"columns past IV are left out",
         "<row r=\"1\"><c r=\"IV1\"><v>1</v></c><c r=\"IW1\"><v>2</v></c><c "
         "r=\"XFD1\"><v>3</v></c></row>",
         "", "IV1\tnumber\t1\n"},
        {"number forms, an overflow, an unknown error, empty values",
         "<row r=\"1\"><c r=\"A1\"><v> +5 </v></c><c r=\"B1\"><v>1e999</v></c><c r=\"C1\" "
         "t=\"e\"><v>#GETTING_DATA</v></c>"
         "<c r=\"D1\" t=\"str\"><f>\"\"</f><v></v></c><c r=\"E1\"><f>1+1</f></c><c r=\"F1\" "
         "t=\"b\"><v>true</v></c></row>",
         "", "A1\tnumber\t5\nB1\terror\t#NUM!\nC1\terror\t#ERR!\nF1\tbool\tTRUE\n"},
        {"escapes decoded; what no text can hold left out, the rest kept",
         "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>前_x0000_后</t></is></c>"
         "<c r=\"B1\" t=\"inlineStr\"><is><t>a_x0001_b_x0009_c_x000a_d</t></is></c>"
         "<c r=\"C1\" t=\"inlineStr\"><is><t>_xD840__xDC00_|_xD800_z|_xDC00_|_xFFFF_</t></is></c>"
         "<c r=\"D1\" t=\"str\"><v>_x4E2D_x_x0041</v></c></row>",
         "", "A1\ttext\t前后\nB1\ttext\tab\\tc\\nd\nC1\ttext\t𠀀|z||\nD1\ttext\t中x_x0041\n"},
        {"the last row a sheet can have",
         "<row r=\"1048576\"><c r=\"B1048576\" t=\"d\"><v>2024-09-01</v></c></row>", "",
         "B1048576\tdate\t45536.000000\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share the same strings and styles, so a change to either can alter several
        // expectations at once.
        EXPECT_EQ(dumpBytes(sheetBook(c.rows, strings, styles, c.workbookPr)),
                  "sheet\tS\n" + c.expected);
    }
}

TEST(XlsxReader, ContainerForms) {
    // Stored or deflated entries, ZIP64 sizes and end records: the same cells.
    const std::string rows =
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>学号</t></is></c><c "
        "r=\"B1\"><v>7</v></c></row>";
    // The worksheet element has no namespace here, and the reader is expected to accept it all the
    // same.
    const std::string sheet = "<worksheet><sheetData>" + rows + "</sheetData></worksheet>";
    const std::string expected = "sheet\t名单\nA1\ttext\t学号\nB1\tnumber\t7\n";
    // The same parts are packed three times and the settings add up: as xlsxParts made them, then
    // stored, then stored with ZIP64 sizes. The second argument of the last makeZip call adds the
    // ZIP64 end records.
    auto parts = xlsxParts({{"名单", sheet}});
    EXPECT_EQ(dumpBytes(makeZip(parts)), expected);
    for (auto& p : parts) p.deflate = false;
    EXPECT_EQ(dumpBytes(makeZip(parts)), expected);
    for (auto& p : parts) p.zip64 = true;
    EXPECT_EQ(dumpBytes(makeZip(parts, true)), expected);
}

TEST(XlsxReader, SheetsOfMegabytesReadWhole) {
    // The text of rows already read is given back while a sheet is read: a sheet of
    // megabytes still reads to its last cell, and so does one whose later rows sit in an
    // element opened far behind its first row (its end tag is checked against its name).
    const std::string pad(150, 'x');
    // Column A holds the row number and column B the padding followed by that number, so a text
    // given back too early or mixed up with another row is noticed.
    auto rows = [&](int from, int to) {
        std::string out;
        for (int r = from; r <= to; ++r) {
            const std::string n = std::to_string(r);
            out += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c><c r=\"B" + n +
                   "\" t=\"inlineStr\"><is><t>" + pad + n + "</t></is></c></row>";
        }
        return out;
    };
    const std::string head = "<worksheet><sheetData>";
    const std::string oneBlock = head + rows(1, 60000) + "</sheetData></worksheet>";
    // The second sheetData opens after 20,000 rows. Its name therefore lies deep in the text and
    // is still needed when the end tag arrives 40,000 rows later.
    const std::string split = head + rows(1, 20000) + "</sheetData><sheetData>" +
                              rows(20001, 60000) + "</sheetData></worksheet>";
    // Pointers are listed because an initializer list of strings would copy both documents.
    for (const std::string* sheet : {&oneBlock, &split}) {
        // The guard keeps the test meaningful: with shorter padding or fewer rows the sheet might
        // no longer be large enough to have its earlier text given back.
        ASSERT_GT(sheet->size(), size_t(12) << 20);
        const auto result = read(makeZip(xlsxParts({{"S", *sheet}})));
        ASSERT_TRUE(result.workbook) << int(result.error);
        const Sheet& s = result.workbook->sheets.at(0);
        EXPECT_EQ(s.valueCount(), 120000u);
        // The picks include both sides of the split, 20000 and 20001, and the two ends. They are
        // sheet row numbers, so the cell index is one less.
        for (const int r : {1, 20000, 20001, 35000, 60000}) {
            SCOPED_TRACE(r);
            EXPECT_EQ(s.cell(r - 1, 0).number, r);
            EXPECT_EQ(s.cell(r - 1, 1).text, pad + std::to_string(r));
        }
    }
}

TEST(XlsxReader, RefusesDamagedAndHostileFiles) {
    const std::string ok = "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>";
    // A ZIP keeps its directory at the end of the file, so the first half of this one has lost the
    // list of its entries.
    const std::string whole = readFile(data("xlsx-lo-cells.xlsx"));
    auto withSheet = [](const std::string& sheetXml) {
        return makeZip(xlsxParts({{"S", sheetXml}}));
    };
    // Each call starts from a fresh valid package and breaks one thing in it. The changes find
    // their target by position: p[2] is the sheet, the last part holds the workbook's
    // relationships and the one before it the workbook itself. A different order in xlsxParts
    // would make them damage the wrong part.
    auto edited = [&](auto change) {
        auto parts = xlsxParts({{"S", "<worksheet><sheetData>" + ok + "</sheetData></worksheet>"}});
        change(parts);
        return makeZip(parts);
    };
    // Seventy open elements go past the 64 levels that the XML reader accepts, as the last test in
    // this file shows.
    std::string deep;
    for (int i = 0; i < 70; ++i) deep += "<d>";
    struct Case {
        const char* what;
        std::string bytes;
        ReadError error;
    };
    // The expected error separates two kinds of refusal. TooLarge is for input that may be well
    // formed but exceeds a limit, such as row 1048577, one past the last. Damaged is for input
    // that contradicts itself or its format. That is why one claimed size is TooLarge and the
    // other Damaged: 100,000,000 bytes are within the limit, but deflate, which expands about
    // 1,032 times at best, cannot produce them from so small a sheet.
    const Case cases[] = {
        {"cut in half", whole.substr(0, whole.size() / 2), ReadError::Damaged},
        {"a document type with an entity",
         withSheet("<!DOCTYPE w [<!ENTITY e \"x\">]><worksheet><sheetData/></worksheet>"),
         ReadError::Damaged},
        {"an entity XML does not define", withSheet("<worksheet>&nbsp;</worksheet>"),
         ReadError::Damaged},
        {"an overlong UTF-8 form", withSheet("<worksheet>\xC0\xAF</worksheet>"),
         ReadError::Damaged},
        {"a UTF-8 surrogate", withSheet("<worksheet>\xED\xA0\x80</worksheet>"), ReadError::Damaged},
        {"UTF-8 cut inside a character", withSheet("<worksheet>\xE4\xB8</worksheet>"),
         ReadError::Damaged},
        {"nesting too deep", withSheet("<worksheet>" + deep), ReadError::Damaged},
        {"a shared string that is not there", sheetBook("<row><c t=\"s\"><v>0</v></c></row>"),
         ReadError::Damaged},
        {"a cell reference of row 0", sheetBook("<row><c r=\"A0\"><v>1</v></c></row>"),
         ReadError::Damaged},
        {"a row past the last", sheetBook("<row r=\"1048577\"/>"), ReadError::TooLarge},
        {"a number that is none", sheetBook("<row><c><v>12abc</v></c></row>"), ReadError::Damaged},
        {"an unknown cell type", sheetBook("<row><c t=\"q\"><v>1</v></c></row>"),
         ReadError::Damaged},
        {"a wrong checksum", edited([](auto& p) { p.back().claimedCrc = 1; }), ReadError::Damaged},
        {"names differing in case only", edited([](auto& p) {
             p.push_back({"XL/WORKBOOK.XML", "<workbook/>"});
         }),
         ReadError::Damaged},
        {"a size past the limit",
         edited([](auto& p) { p[2].claimedSize = int64_t(zip::kMaxEntryBytes) + 1; }),
         ReadError::TooLarge},
        {"a size deflate cannot reach from its data",
         edited([](auto& p) { p[2].claimedSize = 100'000'000; }), ReadError::Damaged},
        {"more data than the size says", edited([](auto& p) {
             p[2].data = "<worksheet>" + std::string(200000, ' ') + "</worksheet>";
             // The part unpacks to 200,023 bytes against a claimed 1,000, so unpacking has to stop
             // at the claim and may not trust it as a mere hint.
             p[2].claimedSize = 1000;
         }),
         ReadError::Damaged},
        {"two sheets over one part", edited([](auto& p) {
             // Both relationship ids lead to the same sheet part, and the workbook below names one
             // sheet for each id.
             p.back().data =
                 "<Relationships><Relationship Id=\"a\" Type=\"x/worksheet\" "
                 "Target=\"worksheets/sheet1.xml\"/>"
                 "<Relationship Id=\"b\" Type=\"x/worksheet\" "
                 "Target=\"worksheets/sheet1.xml\"/></Relationships>";
             p[p.size() - 2].data =
                 "<workbook><sheets><sheet name=\"A\" r:id=\"a\"/><sheet name=\"B\" r:id=\"b\"/>"
                 "</sheets></workbook>";
         }),
         ReadError::Damaged},
        {"a sheet whose relationship is missing",
         edited([](auto& p) { p.back().data = "<Relationships/>"; }), ReadError::Damaged},
        {"a ZIP of something else",
         makeZip({{"_rels/.rels",
                   "<Relationships><Relationship Id=\"r\" Type=\"x/officeDocument\" "
                   "Target=\"word/document.xml\"/></Relationships>"},
                  {"word/document.xml", "<w:document xmlns:w=\"w\"/>"}}),
         ReadError::NotWorkbook},
        {"a ZIP without a package", makeZip({{"readme.txt", "hello"}}), ReadError::NotWorkbook},
        {"a binary workbook", readFile(data("xlsx-hand-binary.xlsb")), ReadError::BinaryWorkbook},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto result = read(c.bytes);
        // An error never comes with a partly read workbook.
        EXPECT_FALSE(result.workbook);
        // The codes are compared as int so that a mismatch prints them as numbers.
        EXPECT_EQ(int(result.error), int(c.error));
    }

    // More entries than any workbook has: refused before any of them is read.
    std::vector<ZipEntry> many(zip::kMaxEntries + 1);
    for (size_t i = 0; i < many.size(); ++i) {
        many[i].name = std::to_string(i);
        many[i].deflate = false;
    }
    EXPECT_EQ(int(read(makeZip(many, true)).error), int(ReadError::TooLarge));
}

TEST(XlsxReader, RefusalsAreSaidPlainly) {
    const struct {
        ReadError error;
        const char* text;
    } cases[] = {
        {ReadError::NotWorkbook, "不是Excel工作簿，也不是CSV文件"},
        {ReadError::BinaryWorkbook,
         "工作簿是Excel二进制格式（.xlsb），请另存为Excel工作簿（.xlsx）后再试"},
        {ReadError::TooLarge, "工作簿太大，无法读取"},
        {ReadError::Encrypted, "工作簿有密码保护，请先取消密码"},
        {ReadError::Damaged, "工作簿已损坏，无法读取"},
    };
    // The full wording is compared after conversion from GBK, so a changed message has to be
    // changed here too.
    for (const auto& c : cases) EXPECT_EQ(gbkToUtf8(describe(c.error)), c.text);
}

TEST(XmlReader, TokensAndRefusals) {
    using qv::xls::xml::Reader;
    using qv::xls::xml::Token;
    // The tokens as "S:name a=v", "T:text", "E:name"; "ERROR" where the reader refuses.
    auto trace = [](const std::string& doc, const std::vector<std::string>& attrs = {}) {
        Reader in(doc);
        std::string out;
        // The loop ends only at Done or Error. Tokens delivered before a refusal stay in the
        // result, so a case also fixes how far the reader gets.
        for (;;) {
            const Token t = in.next();
            if (t == Token::Done) return out;
            if (t == Token::Error) return out + "ERROR";
            if (t == Token::Start) {
                // Names arrive without their prefix: x:a is reported as a, and the attribute x:k
                // is found under k.
                out += "S:" + std::string(in.name());
                // Only the attributes a case asks for are printed, in the order it lists them, and
                // absent ones are passed over.
                for (const auto& a : attrs)
                    if (const auto v = in.attribute(a)) out += " " + a + "=" + std::string(*v);
                out += "|";
            } else if (t == Token::End) {
                out += "E:" + std::string(in.name()) + "|";
            } else {
                out += "T:" + std::string(in.text()) + "|";
            }
        }
    };
    std::string depth64, depth65, attrs257 = "<a";
    // Each turn wraps the text in one more element, so the result is 64 levels deep and the line
    // after the loop adds the 65th.
    for (int i = 0; i < 64; ++i) depth64 = "<d>" + depth64 + "</d>";
    depth65 = "<d>" + depth64 + "</d>";
    // All 257 attributes have different names, so the refusal is for their number and not for a
    // duplicate.
    for (int i = 0; i < 257; ++i) attrs257 += " a" + std::to_string(i) + "=\"\"";
    struct Case {
        std::string doc;
        std::vector<std::string> attrs;
        std::string expected;
    };
    // An element closed in its own tag still gives both a start and an end. CDATA comes as a token
    // of its own with &amp; left undecoded. Line ends become \n in text, while in an attribute
    // line ends and tabs become spaces. Wrong bytes such as \x01 or \x80 are refused before even
    // the first tag is reported, whereas a bad entity or end tag is met only after S:a. The last
    // document contains zero bytes, so its length of 10 is given explicitly.
    const Case cases[] = {
        {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<x:a "
         "x:k=\"1\" j='2'>t&lt;&#x4E2D;&#25991;&amp;</x:a>\n",
         {"k", "j"},
         "S:a k=1 j=2|T:t<中文&|E:a|"},
        {"<a><!-- <b> --><![CDATA[<b>&amp;]]>x<?pi y?></a>", {}, "S:a|T:<b>&amp;|T:x|E:a|"},
        {"<a k=\"x\r\ny\tz\">1\r\n2\r3</a>", {"k"}, "S:a k=x y z|T:1\n2\n3|E:a|"},
        {"<a><b/></a>", {}, "S:a|S:b|E:b|E:a|"},
        {attrs257 + "/>", {}, "ERROR"},
        {"<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>", {}, "ERROR"},
        {"<!DOCTYPE a><a/>", {}, "ERROR"},
        {"<a>&e;</a>", {}, "S:a|ERROR"},
        {"<a>&#0;</a>", {}, "S:a|ERROR"},
        {"<a>&#xD800;</a>", {}, "S:a|ERROR"},
        {"<a>&#x110000;</a>", {}, "S:a|ERROR"},
        {"<a></b>", {}, "S:a|ERROR"},
        {"<a/><b/>", {}, "S:a|E:a|ERROR"},
        {"x<a/>", {}, "ERROR"},
        {"<a>", {}, "S:a|ERROR"},
        {"<a k=\"<\"/>", {}, "ERROR"},
        {"<a k=\"1\" k=\"2\"/>", {}, "ERROR"},
        {"<a>\x01</a>", {}, "ERROR"},
        {"<a>\xF5\x80\x80\x80</a>", {}, "ERROR"},
        {"<a>\x80</a>", {}, "ERROR"},
        {std::string("\xFF\xFE<\0a\0/\0>\0", 10), {}, "ERROR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.doc);
        EXPECT_EQ(trace(c.doc, c.attrs), c.expected);
    }
    // Nesting: the 64th level is read, the 65th refused.
    const std::string deep = trace(depth64);
    EXPECT_EQ(deep.find("ERROR"), std::string::npos);
    // Counting the letter S counts the start tokens: the elements are all named d, and "ERROR"
    // contains no S.
    EXPECT_EQ(std::count(deep.begin(), deep.end(), 'S'), 64);
    const std::string deeper = trace(depth65);
    // The 64 outer levels are still reported before the refusal, which must be the last thing in
    // the trace.
    EXPECT_EQ(std::count(deeper.begin(), deeper.end(), 'S'), 64);
    EXPECT_EQ(deeper.substr(deeper.size() - 5), "ERROR");
}
