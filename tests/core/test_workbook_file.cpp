// Any roster file the office has: told apart by content, not by name; the import of the same
// 10,000 students from .xls, .xlsx and .csv gives the same roster table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "import/value_text.h"
#include "platform/files.h"
#include "session/commands.h"
#include "session/import_window.h"
#include "support/run_command.h"
#include "support/test_session.h"
#include "support/zip_writer.h"
#include "text/codec.h"
#include "xls/compound.h"
#include "xls/workbook_file.h"

using namespace qv;
using xls::ReadError;
namespace fs = std::filesystem;

namespace {

fs::path data(const std::string& name) {
    return fs::path(QV_TEST_DATA) / name;
}

std::vector<uint8_t> bytesOf(const std::string& s) {
    return {s.begin(), s.end()};
}

std::vector<uint8_t> readBytes(const fs::path& p) {
    std::vector<uint8_t> out;
    platform::readWholeFile(p, out);
    return out;
}

// The roster table after importing `workbook` with every column checked.
std::vector<uint8_t> importedRoster(const fs::path& workbook, int32_t& count) {
    // A fresh session for each call keeps the tables apart, so what is read at the end comes from
    // this import alone and several calls can be compared.
    qv::testing::TestSession ts;
    MemoryText workbookPath, tablePath, caption;
    MemoryCheckList columns, fields;
    NoImportWindow window;
    ImportWindow w(ts.session,
                   ImportControls{workbookPath, tablePath, caption, columns, fields, window});
    // The window learns of a new table path through this callback. The lambda holds w by
    // reference, so it is set after w is built, and w stays alive until the function returns.
    tablePath.onChanged = [&] { w.tablePathChanged(); };
    // The path has to be queued before the session runs: chooseWorkbook() below takes no argument,
    // and this list of the test dialogs is how the file reaches it.
    ts.dialogs.files.push_back(workbook);
    ts.session.run([&] {
        // The callback plays the user's part in the order the window needs: the controls are set
        // up first, then a workbook is chosen, then the import starts.
        commands::importRoster(ts.session, [&] {
            w.created();
            w.chooseWorkbook();
            w.startImport();
        });
    });
    // Count and table are read once run() has returned, when the import is over.
    count = w.imported();
    return readBytes(ts.session.paths.roster());
}

// The same sheet as CSV text: each cell as the import would write it, quoted.
std::string asCsv(const xls::Sheet& sheet) {
    std::string out;
    // Both loops begin at 0, not at the first used row and column, so empty leading rows and
    // columns become empty fields and each value keeps its position. The last row and column are
    // included.
    for (int32_t r = 0; r <= sheet.lastRow(); ++r) {
        for (int32_t c = 0; c <= sheet.lastCol(); ++c) {
            if (c > 0) out += ',';
            // cellText() gives GBK, as the sheet's own texts do; the CSV is built in UTF-8.
            std::string field = text::gbkToUtf8(cellText(sheet.cell(r, c)));
            // Quoting each field keeps commas, quotes and line breaks inside a text from splitting
            // it. An inner quote is doubled: a"b becomes "a""b".
            std::string quoted = "\"";
            for (const char ch : field)
                quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
            out += quoted + "\"";
        }
        out += "\r\n";
    }
    return out;
}

}  // namespace

TEST(WorkbookFile, KindsByTheirFirstBytes) {
    struct Case {
        std::string bytes;
        xls::FileKind kind;
    };
    // Each signature needs all its bytes: "PK" alone and the first three bytes of the compound
    // file mark count as text. PK 05 06 is how a zip with no entries begins. The old worksheet
    // header ends in a zero byte, so its string is given a length; without it the string would end
    // after three bytes.
    const Case cases[] = {
        {"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 rest", xls::FileKind::CompoundFile},
        {"PK\x03\x04 rest", xls::FileKind::Zip},
        {"PK\x05\x06", xls::FileKind::Zip},
        {std::string("\x09\x04\x06\x00", 4), xls::FileKind::OldBiff},
        {"PK", xls::FileKind::Text},
        {"\xD0\xCF\x11", xls::FileKind::Text},
        {"a,b", xls::FileKind::Text},
    };
    for (const auto& c : cases)
        EXPECT_EQ(int(xls::detectKind(bytesOf(c.bytes))), int(c.kind)) << c.bytes;
}

TEST(WorkbookFile, ContentDecidesNotTheName) {
    // Both copies keep their content and swap extensions. A reader that went by the name would
    // send each of them to the wrong parser.
    qv::testing::TempDir dir;
    // An .xlsx and an .xls saved under each other's names, a CSV named .xls.
    fs::copy_file(data("xlsx-lo-cells.xlsx"), dir / "a.xls");
    fs::copy_file(data("xls-lo-roster.xls"), dir / "b.xlsx");
    const std::string csv = "学号,姓名\n007,张三\n";
    // u8path() states that the name is UTF-8. A plain char string would be taken in the platform's
    // own encoding, which on Windows need not hold these characters.
    const fs::path named = dir.path() / fs::u8path("二班名单.xls");
    platform::writeWholeFile(named, bytesOf(csv));

    const auto a = xls::readWorkbookFile(dir / "a.xls");
    ASSERT_TRUE(a.workbook);
    EXPECT_EQ(a.workbook->sheets.size(), 3u);
    // The leading zeros show that the student number came through as text; as a number it would be
    // 7.
    EXPECT_EQ(a.workbook->sheetByName("Sheet1")->cell(1, 0).text, "007");
    EXPECT_FALSE(a.workbook->fromText);

    const auto b = xls::readWorkbookFile(dir / "b.xlsx");
    ASSERT_TRUE(b.workbook);
    ASSERT_NE(b.workbook->sheetByName("Sheet1"), nullptr);
    EXPECT_EQ(b.workbook->sheetByName("Sheet1")->cell(1, 0).text, "007");

    const auto c = xls::readWorkbookFile(named);
    ASSERT_TRUE(c.workbook);
    ASSERT_EQ(c.workbook->sheets.size(), 1u);
    // A text file has no sheet name of its own, so its one sheet takes the file's name without the
    // extension, here in GBK.
    EXPECT_EQ(text::gbkToUtf8(c.workbook->sheets[0].name), "二班名单");
    // The import looks for Sheet1, so that name must find the sheet of a text file too, though it
    // is called 二班名单. Comparing addresses shows it is the same sheet and no copy.
    EXPECT_EQ(c.workbook->sheetByName("sheet1"), &c.workbook->sheets[0]);
    EXPECT_EQ(text::gbkToUtf8(c.workbook->sheets[0].cell(1, 1).text), "张三");
}

TEST(WorkbookFile, RefusalsByKind) {
    qv::testing::TempDir dir;
    // A password-protected .xlsx: its package encrypted inside a compound file.
    const auto encrypted = xls::cfb::write({{u"EncryptionInfo", std::vector<uint8_t>(200, 4)},
                                            {u"EncryptedPackage", std::vector<uint8_t>(5000, 7)}});
    // This container is well formed but holds neither a workbook stream nor an encrypted package,
    // so the refusal must come from the stream names.
    const auto word = xls::cfb::write({{u"WordDocument", std::vector<uint8_t>(5000, 1)}});
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        ReadError error;
    };
    // The picture's bytes contain zeros, so the string is built with its full length of 16. The
    // empty file checks that looking at the first bytes copes with there being none.
    const Case cases[] = {
        {"a password-protected .xlsx", encrypted, ReadError::Encrypted},
        {"a password-protected .xls", readBytes(data("xls-lo-encrypted.xls")),
         ReadError::Encrypted},
        {"another program's compound file", word, ReadError::NotWorkbook},
        {"a binary workbook", readBytes(data("xlsx-hand-binary.xlsb")), ReadError::BinaryWorkbook},
        {"a picture", bytesOf(std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16)),
         ReadError::NotWorkbook},
        {"an empty file", {}, ReadError::NotWorkbook},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The same name is written over in each round, so the different errors can come from the
        // content alone.
        const fs::path file = dir / "roster.xls";
        platform::writeWholeFile(file, c.bytes);
        const auto result = xls::readWorkbookFile(file);
        EXPECT_FALSE(result.workbook);
        EXPECT_EQ(int(result.error), int(c.error));
    }
    // A file of more than a gigabyte (sparse here) is refused without being read.
    const fs::path huge = dir / "huge.csv";
    std::ofstream(huge) << "a,b\n";
    // resize_file() fills up with zeros, and one byte past the limit is the smallest size that
    // must be refused.
    fs::resize_file(huge, xls::kMaxFileBytes + 1);
    EXPECT_EQ(int(xls::readWorkbookFile(huge).error), int(ReadError::TooLarge));
    EXPECT_EQ(int(xls::readWorkbookFile(dir / "missing.xlsx").error), int(ReadError::CannotOpen));
    EXPECT_EQ(int(xls::readWorkbookFile(dir.path()).error), int(ReadError::CannotOpen));
}

TEST(WorkbookFile, TenThousandStudentsImportAlikeFromXlsXlsxAndCsv) {
    // The shell's own lookup tells whether LibreOffice is installed. Without it there is no .xlsx
    // to compare, so the test is skipped and not failed.
    if (qv::testing::runCommand("command -v soffice >/dev/null").first != 0)
        GTEST_SKIP() << "soffice is missing (apt-get install libreoffice-calc-nogui)";
    qv::testing::TempDir dir;
    const fs::path xlsFile = data("xls-lo-10000.xls");
    // The same workbook saved as .xlsx by LibreOffice, and as CSV from what the .xls holds.
    const auto [status, out] = qv::testing::runCommand(
        "cd '" + dir.path().string() + "' && soffice -env:UserInstallation=file://" +
        (dir / "profile").string() + " --headless --norestore --convert-to xlsx --outdir '" +
        dir.path().string() + "' '" + xlsFile.string() + "' >/dev/null 2>&1");
    ASSERT_EQ(status, 0) << out;
    // soffice names its output after the input with the new extension. The file is looked for as
    // well, since the exit status alone does not show that it was written.
    const fs::path xlsxFile = dir / "xls-lo-10000.xlsx";
    ASSERT_TRUE(fs::exists(xlsxFile));
    const auto xls = xls::readWorkbookFile(xlsFile);
    ASSERT_TRUE(xls.workbook);
    const fs::path csvFile = dir / "roster.csv";
    // The leading three bytes are the UTF-8 byte order mark, which tells the text apart from GBK.
    const std::string csv = "\xEF\xBB\xBF" + asCsv(xls.workbook->sheets.at(0));
    platform::writeWholeFile(csvFile, bytesOf(csv));

    int32_t fromXls = 0, fromXlsx = 0, fromCsv = 0;
    const auto expected = importedRoster(xlsFile, fromXls);
    EXPECT_EQ(fromXls, 10000);
    // More than seven bytes for each of the 10,000 students. This keeps the comparisons below from
    // passing because all the tables are empty.
    EXPECT_GT(expected.size(), 10000u * 7);
    const auto viaXlsx = importedRoster(xlsxFile, fromXlsx);
    EXPECT_EQ(fromXlsx, 10000);
    // The tables are compared inside EXPECT_TRUE because EXPECT_EQ would print tens of thousands
    // of bytes on a mismatch.
    EXPECT_TRUE(viaXlsx == expected) << "the .xlsx import gives another roster table";
    const auto viaCsv = importedRoster(csvFile, fromCsv);
    EXPECT_EQ(fromCsv, 10000);
    EXPECT_TRUE(viaCsv == expected) << "the CSV import gives another roster table";
}

// Files small on disk that claim a great deal: each is refused with the limit it passed, at a
// cost bounded by the limits, whatever the file goes on to claim. (Running
// `quorvel-cli cells` on them shows the time and memory that takes.)
TEST(WorkbookFile, HostileFilesAreRefusedNamingTheLimit) {
    using qv::testing::makeZip;
    using qv::testing::xlsxParts;
    // The reserve matters here: some of the results run to many megabytes, and growing piece by
    // piece would copy them again and again.
    auto repeat = [](std::string_view piece, size_t times) {
        std::string s;
        s.reserve(piece.size() * times);
        for (size_t i = 0; i < times; ++i) s += piece;
        return s;
    };
    auto sheet = [](const std::string& rows) {
        return "<worksheet><sheetData>" + rows + "</sheetData></worksheet>";
    };
    // Packs the rows as the only sheet of a real .xlsx, with an optional shared-string part, so
    // each case passes through the zip and XML layers too.
    auto book = [&](const std::string& rows, const std::string& strings = {}) {
        return bytesOf(makeZip(xlsxParts({{"Sheet1", sheet(rows)}}, strings)));
    };
    // Rows of 256 number cells, enough of them to pass the cell limit.
    const std::string fullRow = "<row>" + repeat("<c><v>1</v></c>", 256) + "</row>";
    // One mebibyte of text, stored once in the string table. Two rows of 200 cells refer to it,
    // which makes 400 MiB of cell text against the 256 MB allowed.
    const std::string longText(1 << 20, 'x');
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        xls::Limit limit;
        const char* said;
    };
    // Each case goes just past its limit. With 4,000,000 cells allowed, 4,000,000 / 256 + 1 =
    // 15,626 rows of 256 give 4,000,256 cells. XFE is column 24 * 676 + 6 * 26 + 5 = 16,385, one
    // past XFD. A CSV line of 16,384 separators has 16,385 fields, and 1,048,576 line breaks put
    // the x in row 1,048,577.
    const Case cases[] = {
        {"a shared-string table of millions of empty items",
         book("", "<sst>" + repeat("<si/>", xls::kMaxStrings + 1) + "</sst>"), xls::Limit::Strings,
         "（共享文字表的条目超过4000000条）"},
        {"a sheet of millions of cells", book(repeat(fullRow, xls::kMaxCells / 256 + 1)),
         xls::Limit::Cells, "（有内容的单元格超过4000000个）"},
        {"a row past the last", book("<row r=\"1048577\"/>"), xls::Limit::Rows,
         "（行数超过1048576）"},
        {"a cell in a row past the last", book("<row><c r=\"A1048577\"><v>1</v></c></row>"),
         xls::Limit::Rows, "（行数超过1048576）"},
        {"a cell past the last column", book("<row><c r=\"XFE1\"><v>1</v></c></row>"),
         xls::Limit::Columns, "（列数超过16384）"},
        {"a megabyte of text repeated in every cell",
         book(repeat("<row>" + repeat("<c t=\"s\"><v>0</v></c>", 200) + "</row>", 2),
              "<sst><si><t>" + longText + "</t></si></sst>"),
         xls::Limit::TextBytes, "（单元格中的文字共超过256MB）"},
        {"a CSV line of separators", bytesOf(repeat(",", xls::kMaxColumns) + "x\n"),
         xls::Limit::Columns, "（列数超过16384）"},
        {"a CSV ending in separators, the empty field after the last one past the last column",
         bytesOf("a\n" + repeat(",", xls::kMaxColumns)), xls::Limit::Columns, "（列数超过16384）"},
        {"a CSV of empty lines", bytesOf(repeat("\n", xls::kMaxRows) + "x\n"), xls::Limit::Rows,
         "（行数超过1048576）"},
        {"a CSV of millions of cells",
         bytesOf(repeat(repeat("1,", 255) + "1\n", xls::kMaxCells / 256 + 1)), xls::Limit::Cells,
         "（有内容的单元格超过4000000个）"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto result = xls::readWorkbookBytes(c.bytes, "roster");
        EXPECT_FALSE(result.workbook);
        EXPECT_EQ(int(result.error), int(ReadError::TooLarge));
        // The error alone would be TooLarge in all the cases; the limit shows that the file was
        // stopped for the reason the case was made for.
        EXPECT_EQ(int(result.limit), int(c.limit));
        EXPECT_EQ(text::gbkToUtf8(xls::describe(result)),
                  std::string("工作簿太大，无法读取") + c.said);
    }
    // The packages above are small on disk.
    EXPECT_LT(cases[0].bytes.size(), 200'000u);
    // These indexes follow the order of the table above: 1 is the sheet of millions of cells, 5
    // the repeated megabyte of text. A case put in before them moves them.
    EXPECT_LT(cases[1].bytes.size(), 200'000u);
    EXPECT_LT(cases[5].bytes.size(), 20'000u);
}

// A formatted blank cell far below the roster widens the used range, but rows after the last
// one that shows anything are no students.
TEST(WorkbookFile, RowsAfterTheLastFilledRowAreNoRecords) {
    qv::testing::TempDir dir;
    // Row 3 is missing, row 9 holds an empty text, and the last row holds a formatted cell without
    // a value.
    const std::string rows =
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>学号</t></is></c></row>"
        "<row r=\"2\"><c r=\"A2\"><v>1</v></c></row>"
        "<row r=\"4\"><c r=\"A4\"><v>2</v></c><c r=\"B4\" "
        "t=\"inlineStr\"><is><t></t></is></c></row>"
        "<row r=\"9\"><c r=\"A9\" t=\"inlineStr\"><is><t></t></is></c></row>"
        "<row r=\"1048576\"><c r=\"A1048576\" s=\"1\"/></row>";
    const fs::path file = dir / "roster.xlsx";
    platform::writeWholeFile(
        file, bytesOf(qv::testing::makeZip(qv::testing::xlsxParts(
                  {{"Sheet1", "<worksheet><sheetData>" + rows + "</sheetData></worksheet>"}}))));
    EXPECT_LT(fs::file_size(file), 3000u);
    const auto result = xls::readWorkbookFile(file);
    ASSERT_TRUE(result.workbook);
    // Rows count from 0, so the blank cell in row 1048576 makes 1048575 the last row, while the
    // last filled one is row 4, index 3. The empty text in row 9 does not count as filled.
    EXPECT_EQ(result.workbook->sheets[0].lastRow(), 1048575);
    EXPECT_EQ(result.workbook->sheets[0].lastFilledRow(), 3);
    // The blank row 3 between students stays a record, as every row of the roster does.
    int32_t count = 0;
    importedRoster(file, count);
    // Rows 2, 3 and 4 are the records; row 1 holds the heading.
    EXPECT_EQ(count, 3);
}
