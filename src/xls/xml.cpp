/*
 * Turns a UTF-8 XML document into start, end and text tokens without building a tree. The
 * constructor validates the bytes once, so the scanning code can look for ASCII delimiters without
 * decoding characters. next() drives the rest: it cuts out the text between tags and hands
 * whatever begins with '<' to markup(), which passes element starts on to startTag(). Names and
 * plain text are views into the document; decoded copies are made where a reference or line end
 * has to be replaced. The stack of open names checks nesting, bounds the depth and shows when the
 * root has closed. A failure is final, as next() then gives Error on each later call.
 */
#include "xls/xml.h"
#include "text/byte_order_marks.h"

#include <algorithm>
#include <cstring>

namespace qv::xls::xml {

namespace {

bool space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// '=' ends an attribute name, and '<' stops the scan in a tag that was never closed, so startTag()
// refuses it there instead of drawing later markup into the name.
bool nameEnd(char c) {
    return space(c) || c == '/' || c == '>' || c == '=' || c == '<';
}

std::string_view localPart(std::string_view qname) {
    const size_t colon = qname.find(':');
    return colon == qname.npos ? qname : qname.substr(colon + 1);
}

// Leaves out the surrogates, U+FFFE, U+FFFF and the control characters other than tab, LF and CR.
// Raw bytes and numeric references are both held to it, so &#0; fails just as a literal zero byte
// does.
bool xmlChar(uint32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Expects a value that xmlChar() has accepted; nothing is checked here. U+4E2D takes the
// three-byte branch and gives E4 B8 AD.
void putUtf8(uint32_t c, std::string& out) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | c >> 6);
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | c >> 12);
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | c >> 18);
        out += char(0x80 | (c >> 12 & 0x3F));
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto l = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
               return l(x) == l(y);
           });
}

}  // namespace

// Each open name is a view into doc_, so its offset is the distance between the two data pointers.
// With open names at 1, 50 and 120 and pos_ at 300, `from` 40 gives 50 and `from` 200 gives 300.
size_t Reader::openNamesFrom(size_t from) const {
    size_t first = pos_;
    for (const std::string_view name : open_) {
        const size_t at = size_t(name.data() - doc_.data());
        if (at >= from) first = std::min(first, at);
    }
    return first;
}

bool validXmlUtf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    size_t i = 0;
    while (i < n) {
        // Eight plain ASCII characters at a time: no high bit, no byte below 0x20.
        if (n - i >= 8) {
            uint64_t w;
            std::memcpy(&w, p + i, 8);
            constexpr uint64_t kHigh = 0x8080808080808080ull, kSpace = 0x2020202020202020ull;
            // With no high bit set, subtracting 0x20 from a byte below 0x20 borrows and sets its
            // high bit. Tab, LF and CR trip this too, so a block that fails is not refused: it
            // goes on to the byte-wise code below, which allows those three.
            if ((w & kHigh) == 0 && ((w - kSpace) & ~w & kHigh) == 0) {
                i += 8;
                continue;
            }
        }
        const unsigned b = p[i];
        if (b < 0x80) {
            if (b < 0x20 && b != 0x9 && b != 0xA && b != 0xD) return false;
            ++i;
            continue;
        }
        int len;
        uint32_t c;
        if (b >= 0xC2 && b <= 0xDF) {
            len = 2;
            c = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
            c = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
            c = b & 0x07;
        } else {
            return false;  // a continuation byte, an overlong lead or a lead past U+10FFFF
        }
        if (n - i < size_t(len)) return false;
        for (int k = 1; k < len; ++k) {
            const unsigned t = p[i + k];
            if ((t & 0xC0) != 0x80) return false;
            c = c << 6 | (t & 0x3F);
        }
        // The lead byte alone does not show these cases: E0 80 80 is an overlong zero, ED A0 80
        // gives the surrogate U+D800 and F4 90 80 80 gives 0x110000. xmlChar() stops the last two.
        if ((len == 3 && c < 0x800) || (len == 4 && c < 0x10000) || !xmlChar(c)) return false;
        i += size_t(len);
    }
    return true;
}

Reader::Reader(std::string_view doc) : doc_(doc) {
    if (doc_.substr(0, 3) == text::kUtf8Bom) pos_ = text::kUtf8Bom.size();
    // A UTF-16 part (allowed by the container, written by nobody) fails the check below.
    if (!validXmlUtf8(doc_.substr(pos_))) failed_ = true;
}

bool Reader::skipPast(std::string_view end) {
    const size_t at = doc_.find(end, pos_);
    if (at == doc_.npos) return false;
    pos_ = at + end.size();
    return true;
}

bool Reader::decode(std::string_view raw, bool attribute, std::string& out) {
    out.clear();
    out.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '&') {
            const size_t semi = raw.find(';', i + 1);
            if (semi == raw.npos || semi - i > 12) return false;
            const std::string_view ref = raw.substr(i + 1, semi - i - 1);
            if (ref == "lt") {
                out += '<';
            } else if (ref == "gt") {
                out += '>';
            } else if (ref == "amp") {
                out += '&';
            } else if (ref == "apos") {
                out += '\'';
            } else if (ref == "quot") {
                out += '"';
            } else if (ref.size() >= 2 && ref[0] == '#') {
                const bool hex = ref[1] == 'x';
                const std::string_view digits = ref.substr(hex ? 2 : 1);
                if (digits.empty() || digits.size() > 8) return false;
                uint32_t v = 0;
                for (const char d : digits) {
                    uint32_t k;
                    if (d >= '0' && d <= '9') {
                        k = uint32_t(d - '0');
                    } else if (hex && d >= 'a' && d <= 'f') {
                        k = uint32_t(d - 'a' + 10);
                    } else if (hex && d >= 'A' && d <= 'F') {
                        k = uint32_t(d - 'A' + 10);
                    } else {
                        return false;
                    }
                    v = v * (hex ? 16 : 10) + k;
                    // Checked after each digit, so v is at most 0x10FFFF before the next
                    // multiplication and cannot overflow 32 bits.
                    if (v > 0x10FFFF) return false;
                }
                if (!xmlChar(v)) return false;
                putUtf8(v, out);
            } else {
                return false;  // no other entity exists without a document type
            }
            // The loop's ++i then steps past the ';'. What a reference gave is not looked at
            // again, so &amp;lt; yields the four characters &lt; and &#10; in an attribute stays a
            // line feed.
            i = semi;
        } else if (c == '\r') {
            // CR LF is one line end, so the pair gives a single space in an attribute and a single
            // LF in text.
            if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
            out += attribute ? ' ' : '\n';
        } else if (attribute && (c == '\n' || c == '\t')) {
            out += ' ';
        } else if (c == '<') {
            return false;
        } else {
            out += c;
        }
    }
    return true;
}

std::optional<std::string_view> Reader::attribute(std::string_view local) {
    for (size_t i = 0; i < attrs_.size(); ++i) {
        if (attrs_[i].local != local) continue;
        const std::string_view raw = attrs_[i].raw;
        // A value with nothing to replace comes straight from the document; others are decoded
        // into the slot of values_ that has the attribute's own index.
        if (raw.find_first_of("&\r\n\t") == raw.npos) return raw;
        if (values_.size() <= i) values_.resize(i + 1);
        if (!decode(raw, true, values_[i])) {
            failed_ = true;  // the next token reports it
            return std::nullopt;
        }
        return values_[i];
    }
    return std::nullopt;
}

bool Reader::startTag(Token& t) {
    if (rootDone_ || open_.size() >= size_t(kMaxDepth)) return false;
    const size_t nameStart = ++pos_;
    while (pos_ < doc_.size() && !nameEnd(doc_[pos_])) ++pos_;
    if (pos_ == nameStart || pos_ >= doc_.size()) return false;
    const std::string_view qname = doc_.substr(nameStart, pos_ - nameStart);
    attrs_.clear();
    for (;;) {
        const size_t before = pos_;
        while (pos_ < doc_.size() && space(doc_[pos_])) ++pos_;
        if (pos_ >= doc_.size()) return false;
        const char c = doc_[pos_];
        if (c == '>') {
            ++pos_;
            break;
        }
        if (c == '/') {
            if (pos_ + 1 >= doc_.size() || doc_[pos_ + 1] != '>') return false;
            pos_ += 2;
            // The element is still pushed on open_ below, and next() pops it when it delivers the
            // owed End, so both ways of writing an empty element look alike to the caller.
            pendingEnd_ = true;
            break;
        }
        if (pos_ == before) return false;  // attributes are set apart by white space
        const size_t an = pos_;
        while (pos_ < doc_.size() && !nameEnd(doc_[pos_])) ++pos_;
        if (pos_ == an) return false;
        const std::string_view aname = doc_.substr(an, pos_ - an);
        while (pos_ < doc_.size() && space(doc_[pos_])) ++pos_;
        if (pos_ >= doc_.size() || doc_[pos_] != '=') return false;
        ++pos_;
        while (pos_ < doc_.size() && space(doc_[pos_])) ++pos_;
        if (pos_ >= doc_.size() || (doc_[pos_] != '"' && doc_[pos_] != '\'')) return false;
        const char quote = doc_[pos_++];
        const size_t close = doc_.find(quote, pos_);
        if (close == doc_.npos) return false;
        const std::string_view raw = doc_.substr(pos_, close - pos_);
        if (raw.find('<') != raw.npos) return false;
        if (attrs_.size() >= size_t(kMaxAttributes)) return false;
        // Duplicates are judged by the full name, so `id` and `r:id` may stand together.
        // kMaxAttributes bounds this quadratic search.
        for (const Attr& a : attrs_)
            if (a.qname == aname) return false;
        attrs_.push_back({aname, localPart(aname), raw});
        pos_ = close + 1;
    }
    // The prefix is kept here, because the end tag has to repeat it.
    open_.push_back(qname);
    local_ = localPart(qname);
    t = Token::Start;
    return true;
}

// Token::Done stands for markup that yields no token, upon which next() goes on with its loop;
// false means an error. The order of the tests matters: `<!` is refused only after comments and
// CDATA sections have been picked out.
bool Reader::markup(Token& t) {
    const std::string_view rest = doc_.substr(pos_);
    if (rest.substr(0, 2) == "<?") {
        const size_t start = pos_;
        if (!skipPast("?>")) return false;
        const std::string_view pi = doc_.substr(start + 2, pos_ - start - 4);
        // Looking at the character after `xml` keeps targets such as `xml-stylesheet` from being
        // taken for the declaration. A declaration that names no encoding passes.
        if (pi.substr(0, 3) == "xml" && (pi.size() == 3 || space(pi[3]))) {
            const size_t enc = pi.find("encoding");
            if (enc != pi.npos) {
                const size_t q = pi.find_first_of("\"'", enc);
                if (q == pi.npos) return false;
                const size_t qe = pi.find(pi[q], q + 1);
                if (qe == pi.npos) return false;
                const std::string_view name = pi.substr(q + 1, qe - q - 1);
                if (!equalsNoCase(name, "utf-8") && !equalsNoCase(name, "utf8")) return false;
            }
        }
        t = Token::Done;  // nothing to report
        return true;
    }
    if (rest.substr(0, 4) == "<!--") {
        // Steps past the opener first, so that `<!-->` cannot be closed by its own dashes.
        pos_ += 4;
        t = Token::Done;
        return skipPast("-->");
    }
    if (rest.substr(0, 9) == "<![CDATA[") {
        if (open_.empty()) return false;
        pos_ += 9;
        const size_t end = doc_.find("]]>", pos_);
        if (end == doc_.npos) return false;
        const std::string_view raw = doc_.substr(pos_, end - pos_);
        pos_ = end + 3;
        if (raw.find('\r') == raw.npos) {
            text_ = raw;
        } else {
            scratch_.clear();
            // Line ends become LF as in decode(), but '&' is copied as it stands, since references
            // have no meaning inside CDATA.
            for (size_t i = 0; i < raw.size(); ++i) {
                if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
                scratch_ += raw[i] == '\r' ? '\n' : raw[i];
            }
            text_ = scratch_;
        }
        t = Token::Text;
        return true;
    }
    if (rest.substr(0, 2) == "<!") return false;  // a document type, or worse
    if (rest.substr(0, 2) == "</") {
        pos_ += 2;
        const size_t close = doc_.find('>', pos_);
        if (close == doc_.npos || open_.empty()) return false;
        // White space may stand before '>' but not after `</`: `</row >` matches `row`, `</ row>`
        // does not.
        std::string_view name = doc_.substr(pos_, close - pos_);
        while (!name.empty() && space(name.back())) name.remove_suffix(1);
        if (name != open_.back()) return false;
        open_.pop_back();
        local_ = localPart(name);
        if (open_.empty()) rootDone_ = true;
        pos_ = close + 1;
        t = Token::End;
        return true;
    }
    return startTag(t);
}

Token Reader::next() {
    if (failed_) return Token::Error;
    if (pendingEnd_) {
        // local_ still holds the name set at the Start, so name() is right for this End as well.
        pendingEnd_ = false;
        open_.pop_back();
        if (open_.empty()) rootDone_ = true;
        return Token::End;
    }
    for (;;) {
        if (pos_ >= doc_.size()) return rootDone_ ? Token::Done : fail();
        if (doc_[pos_] == '<') {
            Token t = Token::Done;
            if (!markup(t)) return fail();
            if (t != Token::Done) return t;
            continue;
        }
        size_t end = doc_.find('<', pos_);
        // Text that runs to the end of the document inside an open element is still delivered; the
        // call after it then fails because the root never closed.
        if (end == doc_.npos) end = doc_.size();
        const std::string_view raw = doc_.substr(pos_, end - pos_);
        pos_ = end;
        if (open_.empty()) {
            // Outside the root only white space may stand.
            if (!std::all_of(raw.begin(), raw.end(), space)) return fail();
            continue;
        }
        if (raw.find_first_of("&\r") == raw.npos) {
            text_ = raw;
        } else {
            if (!decode(raw, false, scratch_)) return fail();
            text_ = scratch_;
        }
        return Token::Text;
    }
}

}  // namespace qv::xls::xml
