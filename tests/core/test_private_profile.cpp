/*
 * Checks the ini reader against a table of small files, each given as raw bytes with one section
 * and key to look up. PrivateProfile is built straight from the bytes for the table, so those
 * cases need no disk; a last test goes through load() with a real file, a missing one and a
 * folder. A lookup that finds nothing gives an empty text, the same as a key with an empty value.
 * Names and values are compared as GBK bytes, also when the file is UTF-16.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/private_profile.h"
#include "support/temp_dir.h"

using qv::platform::PrivateProfile;

namespace {

// The bytes of a UTF-16 file with its byte-order mark.
std::string utf16File(std::u16string_view text, bool littleEndian) {
    // The mark is written in the same byte order as the units after it, since it is what tells the
    // reader which order to use.
    std::string bytes = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
    for (const char16_t unit : text) {
        // Splits the unit by value, not by its place in memory, so the files come out the same on
        // any machine: U+5206 becomes 06 52 in little-endian order and 52 06 in big-endian.
        const char lo = static_cast<char>(unit & 0xFF), hi = static_cast<char>(unit >> 8);
        bytes += littleEndian ? std::string{lo, hi} : std::string{hi, lo};
    }
    return bytes;
}

// One lookup. The file may hold NUL bytes, which is why it is a std::string and not a C string;
// what only names the case when it fails.
struct Case {
    const char* what;
    std::string file;
    std::string section;
    std::string key;
    std::string expected;
};

// Where a name or key appears twice, the values differ so that a wrong choice shows. For "first
// section counts", merging both sections would give 3 for b, but the second one is ignored and the
// result is empty. In the last case the length 11 is needed, because the literal would otherwise
// end at its NUL byte; it has to be counted again if the text changes.
const Case kCases[] = {
    {"plain", "[zd]\na=1024\n", "zd", "a", "1024"},
    {"last line without line end", "[zd]\na=1024", "zd", "a", "1024"},
    {"CRLF lines", "[zd]\r\na=1024\r\na1=3\r\n", "zd", "a1", "3"},
    {"section name case", "[ZD]\na=1024\n", "zd", "a", "1024"},
    {"key name case", "[zd]\nA1=3\n", "zd", "a1", "3"},
    {"value case is kept", "[zd]\na=AbC\n", "zd", "a", "AbC"},
    {"blanks around key and value", "[zd]\n \t a1 \t=  \t3 4 \t\r\n", "zd", "a1", "3 4"},
    {"blanks around the section line", "  [zd]  \na=1\n", "zd", "a", "1"},
    {"double quotes", "[zd]\na=\" 10 24 \"\n", "zd", "a", " 10 24 "},
    {"single quotes", "[zd]\na='x'\n", "zd", "a", "x"},
    {"empty quotes", "[zd]\na=\"\"\n", "zd", "a", ""},
    {"unmatched quotes stay", "[zd]\na=\"x'\n", "zd", "a", "\"x'"},
    {"a lone quote stays", "[zd]\na=\"\n", "zd", "a", "\""},
    {"value keeps '=' and ';'", "[zd]\na=x=y;z\n", "zd", "a", "x=y;z"},
    {"empty value", "[zd]\na=\nb=2\n", "zd", "a", ""},
    {"comment line", "[zd]\n;a=5\na=6\n", "zd", "a", "6"},
    {"indented comment line", "[zd]\n  ;a=5\na=6\n", "zd", "a", "6"},
    {"first key counts", "[zd]\na=1\nA=2\n", "zd", "a", "1"},
    {"a bare key counts as an empty first value", "[zd]\na\na=5\n", "zd", "a", ""},
    {"first section counts", "[zd]\na=1\n[x]\n[Zd]\na=2\nb=3\n", "zd", "b", ""},
    {"first section's key", "[zd]\na=1\n[x]\n[Zd]\na=2\n", "zd", "a", "1"},
    {"keys of other sections", "[x]\na=1\n[zd]\nb=2\n", "zd", "a", ""},
    {"keys before any section", "a=1\n[zd]\n", "zd", "a", ""},
    {"missing section", "[x]\na=1\n", "zd", "a", ""},
    {"text after the closing bracket", "[zd] old\na=1\n", "zd", "a", "1"},
    {"the name ends at the first ']'", "[zd] ; pins [a-v]\na=1\n", "zd", "a", "1"},
    {"blanks inside the brackets", "[ zd ]\na=1\n", "zd", "a", "1"},
    {"a tab inside the brackets", "[\tzd]\na=1\n", "zd", "a", "1"},
    {"no closing bracket: still a section", "[zd\na=1\n", "zd", "a", "1"},
    {"no closing bracket: a section that ends the one before", "[zd]\n[x\na=1\n", "zd", "a", ""},
    {"lone CR line ends", "[zd]\ra=1024\ra1=3", "zd", "a1", "3"},
    {"mixed line ends", "[x]\r\nb=1\r[zd]\na=2\r\n", "zd", "a", "2"},
    // Windows loses the first section behind this mark; skipping it keeps the pins working.
    {"UTF-8 byte-order mark", "\xEF\xBB\xBF[zd]\na=1\n", "zd", "a", "1"},
    {"UTF-16LE file", utf16File(u"[zd]\r\na=1024\r\na1=3\r\n", true), "zd", "a1", "3"},
    {"UTF-16BE file", utf16File(u"[zd]\r\na=1024\r\n", false), "zd", "a", "1024"},
    {"UTF-16 text looked up as GBK", utf16File(u"[\u5206\u73ED]\na=\u5F20\u4E09\n", true),
     "\xB7\xD6\xB0\xE0", "a", "\xD5\xC5\xC8\xFD"},
    {"UTF-16: an odd last byte is dropped", utf16File(u"[zd]\na=7", true) + "\x0A", "zd", "a", "7"},
    {"UTF-16 without a byte-order mark is not guessed", utf16File(u"[zd]\na=7", true).substr(2),
     "zd", "a", ""},
    {"GBK value", "[zd]\na=\xD5\xC5\xC8\xFD\n", "zd", "a", "\xD5\xC5\xC8\xFD"},
    // A lead byte followed by ']' is one GBK character, not a closing bracket, so the name
    // goes on to the ']' after it.
    {"GBK: no bracket inside a character", "[zd\x81]x]\na=1\n", "zd\x81]x", "a", "1"},
    {"GBK section name", "[\xB7\xD6\xB0\xE0]\na=1\n", "\xB7\xD6\xB0\xE0", "a", "1"},
    // 0x81 0x61 and 0x81 0x41 are two different characters: case folding stays ASCII.
    {"GBK: no case folding inside a character", "[zd]\n\x81\x41=1\n", "zd", "\x81\x61", ""},
    {"empty file", "", "zd", "a", ""},
    {"NUL bytes are ordinary bytes", std::string("[zd]\na=1\0x\n", 11), "zd", "a",
     std::string("1\0x", 3)},
};

TEST(PrivateProfile, ReadsByTheWindowsRules) {
    for (const Case& c : kCases) {
        // A failed case does not stop the loop, so one run shows every case that breaks.
        EXPECT_EQ(PrivateProfile(c.file).value(c.section, c.key), c.expected) << c.what;
    }
}

TEST(PrivateProfile, LoadsAFileAndTreatsAMissingOneAsEmpty) {
    qv::testing::TempDir dir;
    const std::string bytes = "[zd]\r\na=1024\r\na1=3\r\n";
    ASSERT_TRUE(qv::platform::writeWholeFile(
        dir / "h.ini", {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}));
    const PrivateProfile profile = PrivateProfile::load(dir / "h.ini");
    EXPECT_EQ(profile.value("zd", "a"), "1024");
    EXPECT_EQ(profile.value("zd", "a1"), "3");

    // Neither a missing file nor a folder may throw or fail here: both act like a file without
    // sections.
    EXPECT_EQ(PrivateProfile::load(dir / "missing.ini").value("zd", "a"), "");
    EXPECT_EQ(PrivateProfile::load(dir.path()).value("zd", "a"), "") << "a folder reads as empty";
}

}  // namespace
