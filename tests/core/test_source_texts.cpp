// Every text a user sees is written once, in the texts unit (src/text/texts.h). Elsewhere in
// src/ no string or character literal holds Chinese (or any character beyond ASCII), a byte
// escape above 0x7F ("\xB7\xD6", "\267") or a universal character name above U+007F
// ("\u5206"): such a literal is a text written in a second place, or in bytes nobody can read.
// Comments may hold Chinese.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Finding {
    int line = 0;
    std::string what;
};

bool isIdentifierChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A small C++ lexer: enough to tell comments, string and character literals (with their
// prefixes, raw strings, escapes) and numbers with digit separators apart.
class Scanner {
  public:
    explicit Scanner(std::string_view source) : s_(source) {}

    std::vector<Finding> run() {
        while (i_ < s_.size()) {
            const char c = s_[i_];
            if (c == '/' && peek(1) == '/') {
                while (i_ < s_.size() && s_[i_] != '\n') ++i_;
            } else if (c == '/' && peek(1) == '*') {
                i_ += 2;
                while (i_ < s_.size() && !(s_[i_] == '*' && peek(1) == '/')) step();
                i_ += 2;
            } else if (c >= '0' && c <= '9') {
                number();
            } else if (isIdentifierChar(c)) {
                const std::size_t start = i_;
                while (i_ < s_.size() && isIdentifierChar(s_[i_])) ++i_;
                const std::string_view word = s_.substr(start, i_ - start);
                if (i_ < s_.size() && s_[i_] == '"' && isStringPrefix(word)) {
                    if (word.back() == 'R')
                        rawString();
                    else
                        quoted('"');
                } else if (i_ < s_.size() && s_[i_] == '\'' &&
                           (word == "u8" || word == "u" || word == "U" || word == "L")) {
                    quoted('\'');
                }
            } else if (c == '"' || c == '\'') {
                quoted(c);
            } else {
                step();
            }
        }
        return findings_;
    }

  private:
    static bool isStringPrefix(std::string_view w) {
        for (std::string_view p : {"u8", "u", "U", "L", "R", "u8R", "uR", "UR", "LR"})
            if (w == p) return true;
        return false;
    }

    char peek(std::size_t ahead) const { return i_ + ahead < s_.size() ? s_[i_ + ahead] : '\0'; }

    void step() {
        if (s_[i_] == '\n') ++line_;
        ++i_;
    }

    void note(std::string what) {
        if (findings_.empty() || findings_.back().line != literalLine_ ||
            findings_.back().what != what)
            findings_.push_back({literalLine_, std::move(what)});
    }

    // 1'000, 0x1'FF, 1e+5: a quote inside a number is a digit separator.
    void number() {
        while (i_ < s_.size()) {
            const char c = s_[i_];
            if (isIdentifierChar(c) || c == '.' || (c == '\'' && isIdentifierChar(peek(1)))) {
                ++i_;
            } else if ((c == '+' || c == '-') && i_ > 0 &&
                       std::string_view("eEpP").find(s_[i_ - 1]) != std::string_view::npos) {
                ++i_;
            } else {
                break;
            }
        }
    }

    // "..." or '...' starting at the opening quote.
    void quoted(char quote) {
        literalLine_ = line_;
        const bool isChar = quote == '\'';
        ++i_;
        while (i_ < s_.size() && s_[i_] != quote && s_[i_] != '\n') {
            const auto c = static_cast<unsigned char>(s_[i_]);
            if (c >= 0x80) {
                note("a character beyond ASCII");
                ++i_;
            } else if (c == '\\') {
                escape(isChar);
            } else {
                ++i_;
            }
        }
        if (i_ < s_.size() && s_[i_] == quote) ++i_;
    }

    void escape(bool isChar) {
        ++i_;  // the backslash
        if (i_ >= s_.size()) return;
        const char kind = s_[i_];
        if (kind == 'x') {
            ++i_;
            unsigned long value = 0;
            while (i_ < s_.size() && hexValue(s_[i_]) >= 0)
                value = value * 16 + static_cast<unsigned long>(hexValue(s_[i_++]));
            // A single byte in a character literal is no text (a byte compared or written).
            if (value >= 0x80 && !isChar) note("a byte escape above 0x7F");
        } else if (kind >= '0' && kind <= '7') {
            unsigned value = 0;
            for (int n = 0; n < 3 && i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '7'; ++n)
                value = value * 8 + static_cast<unsigned>(s_[i_++] - '0');
            if (value >= 0x80 && !isChar) note("a byte escape above 0x7F");
        } else if (kind == 'u' || kind == 'U') {
            ++i_;
            unsigned long value = 0;
            for (int n = 0; n < (kind == 'u' ? 4 : 8) && i_ < s_.size() && hexValue(s_[i_]) >= 0;
                 ++n)
                value = value * 16 + static_cast<unsigned long>(hexValue(s_[i_++]));
            if (value >= 0x80) note("a universal character name above U+007F");
        } else {
            if (kind == '\n') ++line_;
            ++i_;
        }
    }

    // R"delimiter( ... )delimiter" starting at the opening quote.
    void rawString() {
        literalLine_ = line_;
        const std::size_t open = s_.find('(', i_);
        if (open == std::string_view::npos) {
            i_ = s_.size();
            return;
        }
        const std::string close = ")" + std::string(s_.substr(i_ + 1, open - i_ - 1)) + "\"";
        i_ = open + 1;
        const std::size_t end = std::min(s_.find(close, i_), s_.size());
        while (i_ < end) {
            if (static_cast<unsigned char>(s_[i_]) >= 0x80) note("a character beyond ASCII");
            step();
        }
        i_ = std::min(end + close.size(), s_.size());
    }

    std::string_view s_;
    std::size_t i_ = 0;
    int line_ = 1;
    int literalLine_ = 1;
    std::vector<Finding> findings_;
};

std::vector<Finding> scan(std::string_view source) {
    return Scanner(source).run();
}

// The scanner against small sources whose answer is known: what it must find, and what it
// must leave alone (comments, ASCII escapes, single bytes, digit separators).
struct Case {
    const char* name;
    const char* source;
    std::vector<int> lines;  // the lines with a finding
};

const Case kCases[] = {
    {"GbkEscapes", R"src(auto s = "\xB7\xD6\xB0\xE0";)src", {1}},
    {"ChineseLiteral", "auto s = \"分班完毕！\";", {1}},
    {"QtLiteral", "label->setText(QStringLiteral(\"图表显示：\"));", {1}},
    {"Utf8Prefix", "auto s = u8\"分班\";", {1}},
    {"Utf16Prefix", "auto s = u\"欧阳\";", {1}},
    {"WidePrefix", "auto s = L\"导入学生数据\";", {1}},
    {"GbkTemplateOutsideTheTexts", "auto s = gbk<\"分班\">;", {1}},
    {"UniversalCharacterNames", R"src(const wchar_t k[] = L"\u786E\u5B9A";)src", {1}},
    {"LongUniversalCharacterName", R"src(auto s = U"\U00005206";)src", {1}},
    {"OctalBytes", R"src(auto s = "\267\326";)src", {1}},
    {"RawString", "auto s = R\"(用法 / usage)\";", {1}},
    {"RawStringWithDelimiter", "auto s = R\"x(a \")\" 分)x\";", {1}},
    {"ChineseCharacterLiteral", "auto c = u'中';", {1}},
    {"LineOfTheLiteral", "int a;\n// 注释\n\nauto s = \"分\";\n", {4}},
    {"LiteralAfterARawStringOverLines", "auto h = R\"(a\nb\nc)\";\nauto s = \"分\";", {4}},
    {"SeveralLiterals", "auto a = \"分\";\nauto b = \"ok\";\nauto c = \"\\xA1\\xAD\";", {1, 3}},
    {"CommentsMayHoldChinese", "int x;  // 分班完毕 \"\\xB7\\xD6\"\n/* \"分班\" */ int y;", {}},
    {"AsciiEscapes", R"src(auto s = "\x1f\t\r\n\\\"\0\177";)src", {}},
    {"EscapedBackslashBeforeLetters", R"src(auto s = "a\\xB7\\u5206";)src", {}},
    {"SingleByteCharacters", R"src(bool b = s[0] == '\xFF' || s[1] == '\376';)src", {}},
    {"DigitSeparatorIsNoQuote", "int n = 1'000'000; auto s = \"分\";", {1}},
    {"HexDigitSeparator", "auto n = 0xFF'FF; auto s = \"ok\"; auto t = \"分\";", {1}},
    {"ApostropheInsideAString", "auto s = \"it's\"; auto t = \"分\";", {1}},
    {"QuoteInsideACharacter", "char q = '\"'; auto t = \"分\";", {1}},
    {"AsciiOnly", "#include \"text/texts.h\"\nauto s = \"EXCEL|*.XLS\";", {}},
};

class ScannerCases : public testing::TestWithParam<Case> {};

TEST_P(ScannerCases, FindsTheLiteralsThatHoldText) {
    const Case& c = GetParam();
    std::vector<int> lines;
    for (const Finding& f : scan(c.source))
        if (lines.empty() || lines.back() != f.line) lines.push_back(f.line);
    EXPECT_EQ(lines, c.lines) << c.source;
}

INSTANTIATE_TEST_SUITE_P(Sources, ScannerCases, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

// Files that may hold such literals, each with its reason. Exact paths only.
const std::map<std::string, std::string> kExempt = {
    {"text/texts.h", "the texts unit: every text, readable, encoded while compiling"},
    {"text/byte_order_marks.h", "byte-order marks: byte signatures, not texts"},
    {"text/gbk_literal.h", "the encoder's check that the compiler reads literals as UTF-8"},
    {"forms/control_table.h",
     "the one table of the controls' object names (the design's names, never shown)"},
    {"cli/help.cpp", "the command line's usage text, bilingual and printed as UTF-8 as written"},
};

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(SourceTexts, OnlyTheTextsUnitWritesChinese) {
    const fs::path src = fs::path(QV_SOURCE_DIR) / "src";
    std::set<std::string> seen;
    int scanned = 0;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        if (!entry.is_regular_file()) continue;
        const auto ext = entry.path().extension();
        if (ext != ".cpp" && ext != ".h" && ext != ".hpp" && ext != ".cc" && ext != ".rc") continue;
        const std::string rel = fs::relative(entry.path(), src).generic_string();
        seen.insert(rel);
        if (kExempt.count(rel)) continue;
        ++scanned;
        const std::vector<Finding> findings = scan(readFile(entry.path()));
        for (const Finding& f : findings)
            ADD_FAILURE() << "src/" << rel << ":" << f.line << ": " << f.what
                          << " in a literal; name the text in src/text/texts.h and use the name";
    }
    EXPECT_GT(scanned, 50) << "the sources were not found under " << src;
    for (const auto& [rel, why] : kExempt)
        EXPECT_TRUE(seen.count(rel)) << "src/" << rel << " (" << why << ") no longer exists";
}

// The exempt files are exempt for a reason that still holds: the texts unit and the other
// listed files do hold such literals (a list entry that excuses nothing would only hide a
// file's future texts).
TEST(SourceTexts, EveryExemptFileNeedsIt) {
    const fs::path src = fs::path(QV_SOURCE_DIR) / "src";
    for (const auto& [rel, why] : kExempt)
        EXPECT_FALSE(scan(readFile(src / rel)).empty()) << "src/" << rel << " (" << why << ")";
}

}  // namespace
