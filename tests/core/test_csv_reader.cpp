// Reading comma- and tab-separated rosters: encodings, separators, quotes and line breaks as
// a table of cases, and random files read the same as Python's csv module reads them.
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "support/run_command.h"
#include "support/temp_dir.h"
#include "text/codec.h"
#include "xls/csv_reader.h"
#include "xls/workbook_file.h"

using namespace qv::xls;
using qv::text::gbkToUtf8;

namespace {

// The size is passed explicitly, so zero bytes, as in UTF-16 and the binary case, reach the
// reader. The second argument becomes the name of the sheet.
ReadResult readCsvText(const std::string& bytes) {
    return readCsv(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                   "roster");
}

// The backslash itself is doubled, so a field holding a backslash and an "n" cannot look like one
// holding a line break. The "|" that rows puts between fields is not escaped, so test inputs
// should not contain it.
std::string escape(const std::string& s) {
    std::string out;
    for (const char c : s) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out;
}

// Rows as "field|field", UTF-8, escaped; empty fields at a row's end and empty rows at the
// end left out, as they hold nothing.
std::string rows(const Sheet& sheet) {
    std::string out;
    if (sheet.empty()) return out;
    for (int32_t r = 0; r <= sheet.lastRow(); ++r) {
        std::string line;
        // Stays -1 when the row holds nothing; the loop below then adds no field and the row
        // becomes an empty line. For ",,c" it ends at 2, and the two empty cells before it are
        // still written, giving "||c".
        int32_t last = -1;
        for (int32_t c = 0; c <= sheet.lastCol(); ++c)
            if (sheet.cell(r, c).kind != CellKind::Empty) last = c;
        for (int32_t c = 0; c <= last; ++c) {
            if (c > 0) line += '|';
            line += escape(gbkToUtf8(sheet.cell(r, c).text));
        }
        out += line + "\n";
    }
    return out;
}

// A refusal comes back as text with the error number, so a comparison with expected rows fails
// with a readable reason instead of reading a workbook that is not there.
std::string rowsOf(const std::string& bytes) {
    const auto result = readCsvText(bytes);
    if (!result.workbook) return "error " + std::to_string(int(result.error));
    return rows(result.workbook->sheets.at(0));
}

// Starts with the byte-order mark and then splits each unit by shifting, so the result does not
// depend on the byte order of the machine. A comma becomes 2C 00 in little-endian; the zero byte
// is kept because the pair is built from two chars and not from a C string.
std::string utf16(const std::u16string& s, bool little) {
    std::string out = little ? "\xFF\xFE" : "\xFE\xFF";
    for (const char16_t c : s) {
        const char lo = char(c & 0xFF), hi = char(c >> 8);
        out += little ? std::string{lo, hi} : std::string{hi, lo};
    }
    return out;
}

}  // namespace

TEST(CsvReader, EncodingsSeparatorsQuotesAndLineBreaks) {
    // Shared by the cases that hold the same table in different encodings, which must all read to
    // the same rows.
    const std::string roster = "学号|姓名\n007|张三\n";
    struct Case {
        const char* what;
        std::string bytes, expected;
    };
    // The tie cases together fix the preference between separators as comma, tab, semicolon. In
    // "a;b\tc;d\te" both tabs and semicolons occur twice, so the tab wins and "a;b" stays a single
    // field.
    const Case cases[] = {
        {"UTF-8", "学号,姓名\r\n007,张三\r\n", roster},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF学号,姓名\n007,张三", roster},
        {"GB18030, a four-byte character too",
         "\xD1\xA7\xBA\xC5,\xD0\xD5\xC3\xFB\n007,\xD5\xC5\xC8\xFD\x95\x32\x82\x36\n",
         "学号|姓名\n007|张三𠀀\n"},
        {"UTF-16 little-endian with tabs", utf16(u"学号\t姓名\r\n007\t张三\r\n", true), roster},
        {"UTF-16 big-endian", utf16(u"学号,姓名\n007,张三", false), roster},
        {"tabs win over fewer commas", "a\tb,c\td\n1\t2,3\t4\n", "a|b,c|d\n1|2,3|4\n"},
        {"commas win a tie", "a\tb,c\n", "a\tb|c\n"},
        {"semicolons win over fewer commas and tabs", "学号;姓名;总分\n007;张三;85,5\n",
         "学号|姓名|总分\n007|张三|85,5\n"},
        {"semicolons inside quotes do not count", "\"a;b;c\",d\n", "a;b;c|d\n"},
        {"commas win a tie with semicolons", "a;b,c\n", "a;b|c\n"},
        {"tabs win a tie with semicolons", "a;b\tc;d\te\n", "a;b|c;d|e\n"},
        {"quoted separators, doubled quotes, line breaks kept as written",
         "\"a,b\",\"c\"\"d\",\"e\r\nf\"\n", "a,b|c\"d|e\\r\\nf\n"},
        {"a quote inside a field is text; after a closing quote the rest joins the field",
         "a\"b,\"ab\"cd,\"x\"\"\"\n", "a\"b|abcd|x\"\n"},
        {"empty lines stay rows, CR alone ends a line", "a\r\rb\n\nc", "a\n\nb\n\nc\n"},
        {"empty fields are empty cells", ",,c\n,b", "||c\n|b\n"},
        {"blanks are kept", " 007 , 85.50 ", " 007 | 85.50 \n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(rowsOf(c.bytes), c.expected);
    }
}

// A quoted field without its closing quote would take the rest of the file with it: refused,
// naming the line where the field began.
TEST(CsvReader, AnUnclosedQuoteIsRefusedWithItsLine) {
    const struct {
        const char* what;
        std::string bytes;
        int32_t line;
    } cases[] = {
        {"on the first line", "x,\"abc\ndef", 1},
        {"after CR LF line ends", "a\r\nb\r\n\"c", 3},
        {"after a CR alone, ending in a doubled quote", "a\rb\n\"x\"\"", 3},
        {"after a quoted field over two lines", "\"a\nb\",c\nd,\"e\nf", 3},
        {"in UTF-16", utf16(u"学号\t姓名\r\n007\t\"张三\r\n", true), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto result = readCsvText(c.bytes);
        EXPECT_FALSE(result.workbook);
        EXPECT_EQ(int(result.error), int(ReadError::UnterminatedQuote));
        EXPECT_EQ(result.line, c.line);
    }
    // Built by hand so that the message is checked apart from the reader. The message is in GBK
    // and is converted because the expected literal is UTF-8.
    ReadResult fifth;
    fifth.error = ReadError::UnterminatedQuote;
    fifth.line = 5;
    EXPECT_EQ(gbkToUtf8(describe(fifth)),
              "CSV文件第5行开始的带引号的内容没有结束引号，其后的内容无法读取，请补上引号后再试");
}

TEST(CsvReader, EveryFieldIsTextAndTheSheetAnswersToSheet1) {
    const auto result = readCsvText("学号,总分\n007,85.50\n");
    ASSERT_TRUE(result.workbook);
    const Workbook& book = *result.workbook;
    ASSERT_EQ(book.sheets.size(), 1u);
    EXPECT_EQ(book.sheets[0].name, "roster");
    // Comparing addresses shows that "Sheet1" leads to the very same sheet as its real name, while
    // another default-looking name finds nothing.
    EXPECT_EQ(book.sheetByName("Sheet1"), &book.sheets[0]);
    EXPECT_EQ(book.sheetByName("roster"), &book.sheets[0]);
    EXPECT_EQ(book.sheetByName("sheet2"), nullptr);
    // Staying text is what keeps the leading zeros of "007" and the last zero of "85.50"; as
    // numbers they would become 7 and 85.5.
    for (const int c : {0, 1}) EXPECT_EQ(book.sheets[0].cell(1, c).kind, CellKind::Text);
    EXPECT_EQ(book.sheets[0].cell(1, 0).text, "007");
    EXPECT_EQ(book.sheets[0].cell(1, 1).text, "85.50");
}

TEST(CsvReader, RefusesWhatIsNoText) {
    // The binary case needs its length of 8, four characters and four bytes, because a string
    // built from the bare literal would stop at the first zero. The bytes C0 AF would form a valid
    // GB18030 pair, so that case shows that a UTF-8 mark rules out falling back to the other
    // encoding.
    const std::string cases[] = {
        "",                                 // nothing at all
        std::string("a,b\n\0\0\0\x01", 8),  // binary
        "\x01\x02\x03 data",                // control characters
        "\xEF\xBB\xBF"
        "a,\xC0\xAF",  // a byte-order mark, then broken UTF-8
        "a,\x80\x80",  // neither UTF-8 nor GB18030
        "\xFF\xFE"
        "a",                                                  // UTF-16 cut inside a character
        "  <html><table><tr><td>1</td></tr></table></html>",  // a web page under a workbook's name
    };
    for (const auto& bytes : cases) {
        SCOPED_TRACE(escape(bytes));
        const auto result = readCsvText(bytes);
        EXPECT_FALSE(result.workbook);
        EXPECT_EQ(int(result.error), int(ReadError::NotWorkbook));
    }
}

TEST(CsvReader, ReadsRandomFilesAsPythonsCsvModuleDoes) {
    // Python is an optional tool here: if it cannot be started or lacks the module, the status is
    // not 0 and the test is skipped instead of failing.
    if (qv::testing::runCommand("/usr/bin/python3 -c 'import csv' 2>/dev/null").first != 0)
        GTEST_SKIP() << "python3 is not installed";
    qv::testing::TempDir dir;
    std::mt19937 rng(20240901);
    // Commas and quotes are listed twice to make them twice as likely, which yields more quoted,
    // doubled and unclosed fields. CR and LF also stand alone, so a mix of line ends occurs within
    // one file.
    const std::vector<std::string> alphabet = {"a",  "b",  "中", ",",    ",", "\"",
                                               "\"", "\r", "\n", "\r\n", " "};
    const int kFiles = 300;
    std::string ours;
    for (int i = 0; i < kFiles; ++i) {
        std::string text =
            "h,";  // a first line with a comma and no tab keeps the separator a comma
        const int length = int(rng() % 40);
        for (int k = 0; k < length; ++k) text += alphabet[rng() % alphabet.size()];
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before Python opens it. Binary mode keeps the line breaks exactly as generated.
        std::ofstream(dir / (std::to_string(i) + ".csv"), std::ios::binary) << text;
        const auto result = readCsvText(text);
        // Both sides write the same marker for an unclosed quote, so they must also agree on which
        // files have one.
        if (result.error == ReadError::UnterminatedQuote) {
            ours += "file " + std::to_string(i) + "\nunclosed\n";
            continue;
        }
        std::string got = rowsOf(text);
        while (got.size() >= 2 && got.substr(got.size() - 2) == "\n\n") got.pop_back();
        ours += "file " + std::to_string(i) + "\n" + got;
    }
    // The backslashes pass through two languages: four in this source are two in the script, which
    // Python reads as one. The script opens files with newline='' so that Python does not convert
    // line ends, removes empty fields and rows at the end as is done here, and writes UTF-8 bytes
    // whatever the locale.
    const std::string script =
        "import csv, io, sys\n"
        "def esc(s): return s.replace('\\\\', '\\\\\\\\').replace('\\r', '\\\\r').replace('\\n', "
        "'\\\\n')\n"
        "out = []\n"
        "for i in range(" +
        std::to_string(kFiles) +
        "):\n"
        "    rows = []\n"
        "    with open(sys.argv[1] + '/%d.csv' % i, newline='', encoding='utf-8') as f:\n"
        "        text = f.read()\n"
        // A line added after an unclosed quoted field joins that field instead of being a row.
        "    if list(csv.reader(io.StringIO(text + '\\nZ', newline='')))[-1] != ['Z']:\n"
        "        out.append('file %d\\nunclosed\\n' % i)\n"
        "        continue\n"
        "    if True:\n"
        "        for row in csv.reader(io.StringIO(text, newline='')):\n"
        "            while row and row[-1] == '': row.pop()\n"
        "            rows.append('|'.join(esc(x) for x in row))\n"
        "    while rows and rows[-1] == '': rows.pop()\n"
        "    out.append('file %d\\n' % i + ''.join(r + '\\n' for r in rows))\n"
        "sys.stdout.buffer.write(''.join(out).encode('utf-8'))\n";
    std::ofstream(dir / "read.py") << script;
    const auto [status, python] = qv::testing::runCommand(
        "/usr/bin/python3 '" + (dir / "read.py").string() + "' '" + dir.path().string() + "'");
    ASSERT_EQ(status, 0);
    // The results are compared as one text; the "file N" headings show which input caused a
    // difference.
    EXPECT_EQ(ours, python);
}
