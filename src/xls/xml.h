// A small pull reader for the XML parts of workbooks: UTF-8 only, no document type
// declarations (so no entity tricks), the five predefined entities and character
// references, and a bounded nesting depth and attribute count. Anything outside that is an
// error.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::xls::xml {

enum class Token { Start, End, Text, Done, Error };

inline constexpr int kMaxDepth = 64;
inline constexpr int kMaxAttributes = 256;  // on one element

class Reader {
  public:
    // `doc` must outlive the reader. The whole document is checked for broken UTF-8 and
    // characters XML forbids before the first token.
    explicit Reader(std::string_view doc);

    // A self-closing element gives Start and then End. Text comes with entities and
    // character references replaced and line ends as LF; it may come in several pieces
    // (around comments and CDATA sections). Done only after the root element has closed.
    Token next();

    // Start and End: the element's name without its namespace prefix. Namespaces are not
    // resolved: the parts we read use distinct local names in every namespace version.
    std::string_view name() const { return local_; }
    // Start: the value of the attribute whose name without prefix is `local`; it stays
    // valid until the next call of next().
    std::optional<std::string_view> attribute(std::string_view local);
    // Text: the characters.
    std::string_view text() const { return text_; }
    // The number of open elements (a Start counts itself, an End no longer counts).
    int depth() const { return int(open_.size()); }
    // How far into the document the reader is: past the token next() gave last.
    size_t offset() const { return pos_; }
    // Where the earliest name of an open element at or after `from` lies in the document (the
    // reader reads it again at the element's end), or offset() when there is none.
    size_t openNamesFrom(size_t from) const;

  private:
    Token fail() {
        failed_ = true;
        return Token::Error;
    }
    bool skipPast(std::string_view end);
    bool markup(Token& t);  // at '<'
    bool startTag(Token& t);
    bool decode(std::string_view raw, bool attribute, std::string& out);

    std::string_view doc_;
    size_t pos_ = 0;
    bool failed_ = false;
    bool rootDone_ = false;
    bool pendingEnd_ = false;             // a self-closing element still owes its End
    std::vector<std::string_view> open_;  // qualified names of the open elements
    std::string_view local_;
    std::string_view text_;
    std::string scratch_;
    struct Attr {
        std::string_view qname, local, raw;
    };
    std::vector<Attr> attrs_;
    std::vector<std::string> values_;  // decoded values, beside attrs_
};

// Well-formed UTF-8 of XML characters: no overlong forms, surrogates or values past
// U+10FFFF, and no control characters other than tab, line feed and carriage return.
bool validXmlUtf8(std::string_view bytes);

}  // namespace qv::xls::xml
