/*
 * Reads an Office Open XML workbook from memory into a Workbook of typed cells with GBK texts.
 * XlsxReader::run follows relationships from the package root to the workbook part and from there
 * to the styles, the shared strings and the worksheets. Styles and strings must come before the
 * worksheets, because a cell refers to both by index. Each finished cell element goes through
 * cell() into a SheetBuilder, which fills the Sheet at the end of the part. Damage is returned as
 * a ReadError step by step, while a passed limit is thrown as LimitPassed from any depth, and
 * readXlsx runs the whole inside guardedRead.
 */
#include "xls/xlsx_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/files.h"
#include "text/codec.h"
#include "text/datetime.h"
#include "xls/number_format.h"
#include "xls/sheet_builder.h"
#include "xls/xml.h"
#include "xls/zip.h"

namespace qv::xls {

namespace {

// Relationship types are compared by their tail, since the strict and transitional forms of the
// standard put different URI prefixes before the same last segment.
bool endsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// Only s is folded to lower case, so tail must be given in lower case: "BOOK.BIN" ends with
// ".bin", but nothing would match ".BIN".
bool endsWithNoCase(std::string_view s, std::string_view tail) {
    if (s.size() < tail.size()) return false;
    s = s.substr(s.size() - tail.size());
    return std::equal(s.begin(), s.end(), tail.begin(), [](char a, char b) {
        return (a >= 'A' && a <= 'Z' ? char(a + 32) : a) == b;
    });
}

// Checked UTF-8 (the XML reader has checked it) to GBK, through GB18030 for what GBK lacks.
std::string toGbk(std::string_view utf8) {
    // ASCII is the same in both encodings and needs no conversion. The cast matters where char is
    // signed: a byte such as 0xE4 would be negative there and pass for ASCII.
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return (unsigned char)c < 0x80; }))
        return std::string(utf8);
    return text::utf8ToGbk(utf8);
}

// One code point as one to four bytes: 0x4E2D gives E4 B8 AD. Surrogate halves are not checked
// here; unescapeXstring joins or drops them before it calls.
void appendUtf8(std::string& out, uint32_t v) {
    if (v < 0x80) {
        out += char(v);
    } else if (v < 0x800) {
        out += char(0xC0 | v >> 6);
        out += char(0x80 | (v & 0x3F));
    } else if (v < 0x10000) {
        out += char(0xE0 | v >> 12);
        out += char(0x80 | (v >> 6 & 0x3F));
        out += char(0x80 | (v & 0x3F));
    } else {
        out += char(0xF0 | v >> 18);
        out += char(0x80 | (v >> 12 & 0x3F));
        out += char(0x80 | (v >> 6 & 0x3F));
        out += char(0x80 | (v & 0x3F));
    }
}

// A character a text can hold: what XML allows, which leaves out NUL and the other control
// characters but tab and the line ends.
bool textCharacter(uint32_t v) {
    // Surrogate halves pass this test, so the caller has to sort them out first.
    return v == 0x09 || v == 0x0A || v == 0x0D || (v >= 0x20 && v != 0xFFFE && v != 0xFFFF);
}

// Cell texts escape characters XML cannot carry as _xHHHH_, a UTF-16 unit each (and a literal
// "_x" as _x005F_x). Two escaped halves of a pair make one character; what no text can hold
// (NUL, other control characters, a half pair alone) is left out, and the text goes on.
void unescapeXstring(std::string& s) {
    // Without "_x" there is nothing to decode, and the string stays as it is without a copy.
    if (s.find("_x") == s.npos) return;
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(s.size());
    uint32_t high = 0;  // the first half of a pair, waiting for the second
    for (size_t i = 0; i < s.size(); ++i) {
        // All seven characters of _xHHHH_ must lie within the text, hence i + 6 < size. The x must
        // be small, while the digits may be of either case.
        if (s[i] == '_' && i + 6 < s.size() && s[i + 1] == 'x' && s[i + 6] == '_') {
            uint32_t v = 0;
            bool ok = true;
            for (size_t k = 2; k < 6 && ok; ++k) {
                // A character that is no hex digit ends the attempt. The underscore is then copied
                // as it stands and the scan goes on behind it, so "_x00G1_" stays unchanged.
                const int h = hex(s[i + k]);
                ok = h >= 0;
                v = v << 4 | uint32_t(h < 0 ? 0 : h);
            }
            if (ok) {
                // Six here and one from the loop step over the whole escape. What was decoded is
                // never scanned again: "_x005F_x0041_" gives "_" and then the plain "x0041_", that
                // is the literal text "_x0041_" and not "A".
                i += 6;
                if (v >= 0xD800 && v <= 0xDBFF) {
                    // A second first half in a row replaces the one waiting, which is thereby left
                    // out. One still waiting at the end of the text is left out too.
                    high = v;
                    continue;
                }
                if (v >= 0xDC00 && v <= 0xDFFF) {
                    // D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                    // Without a waiting first half nothing is written.
                    if (high) appendUtf8(out, 0x10000 + ((high - 0xD800) << 10) + (v - 0xDC00));
                } else if (textCharacter(v)) {
                    appendUtf8(out, v);
                }
                high = 0;
                continue;
            }
        }
        // An ordinary character between two halves parts them, so neither can join with a later
        // one.
        high = 0;
        out += s[i];
    }
    s = std::move(out);
}

template <class T>
bool parseUnsigned(std::string_view s, T& v) {
    // The number must fill s to its last character. An empty text, blanks, a leading plus and a
    // value too large for T all fail; v may have been changed even then, as by "12x".
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && end == s.data() + s.size();
}

// "AB12" as zero-based row and column; one beyond the limits of a sheet passes them.
bool parseRef(std::string_view ref, int32_t& row, int32_t& col) {
    size_t i = 0;
    int32_t c = 0;
    // Three letters at most keep c small (ZZZ is 18278); a fourth is left to parseUnsigned, which
    // refuses it. "AB12" gives c = 1, then 1 * 26 + 2 = 28, and r = 12, so row 11 and column 27.
    while (i < ref.size() && i < 3) {
        char ch = ref[i];
        if (ch >= 'a' && ch <= 'z') ch = char(ch - 32);
        if (ch < 'A' || ch > 'Z') break;
        c = c * 26 + (ch - 'A' + 1);
        ++i;
    }
    uint32_t r = 0;
    if (i == 0 || !parseUnsigned(ref.substr(i), r) || r == 0) return false;
    // c and r still count from one here, so a value equal to the limit is the last one allowed. A
    // malformed reference returns false instead, and row and col are set only on success.
    if (c > kMaxColumns) throw detail::LimitPassed{Limit::Columns};
    if (r > uint32_t(kMaxRows)) throw detail::LimitPassed{Limit::Rows};
    row = int32_t(r) - 1;
    col = c - 1;
    return true;
}

// A name that is not in the table, or is in other letter case, still gives an error cell; it does
// not make the workbook damaged.
uint8_t errorCode(std::string_view name) {
    static constexpr std::pair<std::string_view, uint8_t> kCodes[] = {
        {"#NULL!", 0x00}, {"#DIV/0!", 0x07}, {"#VALUE!", 0x0F}, {"#REF!", 0x17},
        {"#NAME?", 0x1D}, {"#NUM!", 0x24},   {"#N/A", 0x2A}};
    for (const auto& [n, code] : kCodes)
        if (n == name) return code;
    return 0xFF;  // shown as "#ERR!"
}

// An ISO 8601 date cell ("2024-09-01", "2024-09-01T08:30:00.5Z") as a serial day number.
bool parseIsoDate(std::string_view s, double& serial) {
    // Checks its own bounds, so it may be called with a position past the end of the text.
    auto num = [&](size_t at, size_t len, int& v) {
        return at + len <= s.size() && parseUnsigned(s.substr(at, len), v);
    };
    text::DateTime dt;
    // The length test has to stand before s[4] and s[7] are read. It also makes the day's two
    // digits certain to be there.
    if (!num(0, 4, dt.year) || s.size() < 10 || s[4] != '-' || !num(5, 2, dt.month) ||
        s[7] != '-' || !num(8, 2, dt.day))
        return false;
    size_t i = 10;
    double fraction = 0;
    // The time is optional, but after a T the hour and minute are required; seconds, and a
    // fraction after them, may be missing. In "2024-09-01T08:30:00.5Z" i goes from 10 to 16, 19
    // and 21, and the Z brings it to 22, the length.
    if (i < s.size() && s[i] == 'T') {
        if (!num(i + 1, 2, dt.hour) || i + 3 >= s.size() || s[i + 3] != ':' ||
            !num(i + 4, 2, dt.minute))
            return false;
        i += 6;
        if (i < s.size() && s[i] == ':') {
            if (!num(i + 1, 2, dt.second)) return false;
            i += 3;
            if (i < s.size() && s[i] == '.') {
                size_t k = i + 1;
                double scale = 0.1;
                while (k < s.size() && s[k] >= '0' && s[k] <= '9') {
                    fraction += (s[k] - '0') * scale;
                    scale /= 10;
                    ++k;
                }
                i = k;
            }
        }
    }
    if (i < s.size() && s[i] == 'Z') ++i;
    // Anything left over makes the date unreadable, a zone offset such as "+08:00" among it;
    // cell() then keeps the value as text.
    if (i != s.size()) return false;
    if (dt.month < 1 || dt.month > 12 || dt.day < 1 || dt.day > 31 || dt.hour > 23 ||
        dt.minute > 59 || dt.second > 59)
        return false;
    // The calendar fields hold whole seconds, so the fraction is added afterwards as a part of a
    // day of 86400 seconds.
    serial = text::serialFromDateTime(dt) + fraction / 86400;
    return true;
}

// A package part name from a relationship's target: relative to `base` (the folder of the
// part that owns the relationship) or absolute from the root; "." and ".." resolved.
bool resolvePart(std::string_view base, std::string_view target, std::string& out) {
    // With base "xl/", both "worksheets/sheet1.xml" and "/xl/worksheets/sheet1.xml" give
    // "xl/worksheets/sheet1.xml". The segments below are views into this string, which must stay
    // unchanged until out is built.
    std::string joined = target.substr(0, 1) == "/" ? std::string(target.substr(1))
                                                    : std::string(base) + std::string(target);
    std::vector<std::string_view> parts;
    std::string_view rest = joined;
    while (!rest.empty()) {
        const size_t slash = rest.find('/');
        const std::string_view seg = rest.substr(0, slash);
        rest = slash == rest.npos ? std::string_view() : rest.substr(slash + 1);
        if (seg.empty() || seg == ".") continue;
        if (seg == "..") {
            // A target that climbs above the package root names no part.
            if (parts.empty()) return false;
            parts.pop_back();
            continue;
        }
        parts.push_back(seg);
    }
    if (parts.empty()) return false;
    out.clear();
    for (const auto& p : parts) {
        if (!out.empty()) out += '/';
        out += p;
    }
    return true;
}

// Keeps the slash, so that a name can be appended directly: "xl/workbook.xml" gives "xl/", and a
// part in the root gives an empty folder.
std::string folderOf(std::string_view part) {
    const size_t slash = part.rfind('/');
    return slash == part.npos ? std::string() : std::string(part.substr(0, slash + 1));
}

struct Relationship {
    std::string id, type, target;  // target resolved to a part name
};

// Serves one workbook and one run(): tables and totals gather in the members and are not reset
// between calls.
class XlsxReader {
  public:
    explicit XlsxReader(std::span<const uint8_t> bytes) : zip_(zip::Archive::open(bytes)) {}

    ReadError run(Workbook& book) {
        if (zip_.error() == zip::Error::NotZip) return ReadError::NotWorkbook;
        if (zip_.error() != zip::Error::None) return zipError(Limit::Entries);

        std::vector<Relationship> rels;
        if (const ReadError e = relationships("", "_rels/.rels", rels); e != ReadError::None)
            return e;
        std::string workbookPart;
        // If several relationships carry this type, the last one counts.
        for (const auto& r : rels)
            if (endsWith(r.type, "/officeDocument")) workbookPart = r.target;
        if (workbookPart.empty()) {
            // No package of ours; a binary workbook still says so by its part names.
            return zip_.contains("xl/workbook.bin") ? ReadError::BinaryWorkbook
                                                    : ReadError::NotWorkbook;
        }
        // A binary workbook may be properly linked from the root, so its name is tested before the
        // part is read as XML.
        if (endsWithNoCase(workbookPart, ".bin")) return ReadError::BinaryWorkbook;

        std::vector<Relationship> bookRels;
        const std::string base = folderOf(workbookPart);
        // The relationships of "xl/workbook.xml" lie in "xl/_rels/workbook.xml.rels".
        const std::string relsPart = base + "_rels/" + workbookPart.substr(base.size()) + ".rels";
        if (const ReadError e = relationships(base, relsPart, bookRels); e != ReadError::None)
            return e;

        // emplace keeps the first entry, so of two relationships with the same id the earlier one
        // is used.
        std::unordered_map<std::string, size_t> relById;
        for (size_t i = 0; i < bookRels.size(); ++i) relById.emplace(bookRels[i].id, i);

        struct SheetRef {
            std::string name, part;
        };
        // Kept in the order of the workbook part, which becomes the order of book.sheets.
        std::vector<SheetRef> sheets;
        {
            std::string doc;
            if (const ReadError e = part(workbookPart, doc); e != ReadError::None) return e;
            xml::Reader in(doc);
            // Only the first element is checked for its name; if the flag is still set after the
            // loop, the part had no element at all.
            bool root = true;
            for (xml::Token t; (t = in.next()) != xml::Token::Done;) {
                if (t == xml::Token::Error) return ReadError::Damaged;
                if (t != xml::Token::Start) continue;
                if (root && in.name() != "workbook") return ReadError::NotWorkbook;
                root = false;
                if (in.name() == "workbookPr") {
                    const auto v = in.attribute("date1904");
                    // Without the attribute the workbook counts its days in the 1900 system.
                    // cell() needs this flag, so it must be known before a worksheet is read.
                    date1904_ = v && (*v == "1" || *v == "true");
                } else if (in.name() == "sheet") {
                    const auto name = in.attribute("name");
                    const auto id = in.attribute("id");
                    if (!name || !id) return ReadError::Damaged;
                    const auto found = relById.find(std::string(*id));
                    if (found == relById.end()) return ReadError::Damaged;
                    const Relationship* rel = &bookRels[found->second];
                    // Chart, dialog and macro sheets hold no rows.
                    if (endsWith(rel->type, "/worksheet"))
                        sheets.push_back({toGbk(*name), rel->target});
                }
            }
            if (root) return ReadError::Damaged;
        }

        // One of each; a second would be no part of a real file.
        const auto firstOfType = [&](std::string_view type) -> const Relationship* {
            for (const auto& r : bookRels)
                if (endsWith(r.type, type)) return &r;
            return nullptr;
        };
        // Both parts may be missing. Without styles each cell has the number kind; without shared
        // strings the table is empty, and a cell that refers to it is damage.
        if (const Relationship* r = firstOfType("/styles"))
            if (const ReadError e = styles(r->target); e != ReadError::None) return e;
        if (const Relationship* r = firstOfType("/sharedStrings"))
            if (const ReadError e = sharedStrings(r->target); e != ReadError::None) return e;

        // Two sheets never share a part in a real file; a crafted one could make a small
        // part count many times over.
        {
            // Only these views are sorted, to bring equal names together; the sheets keep their
            // own order.
            std::vector<std::string_view> parts;
            for (const auto& ref : sheets) parts.push_back(ref.part);
            std::sort(parts.begin(), parts.end());
            if (std::adjacent_find(parts.begin(), parts.end()) != parts.end())
                return ReadError::Damaged;
        }
        for (const auto& ref : sheets) {
            Sheet sheet;
            sheet.name = ref.name;
            if (const ReadError e = worksheet(ref.part, sheet); e != ReadError::None) return e;
            book.sheets.push_back(std::move(sheet));
        }
        return ReadError::None;
    }

  private:
    // To be called only after the archive has reported an error. limit names what the caller was
    // counting and is used only when the archive says TooLarge; other errors are damage.
    ReadError zipError(Limit limit) const {
        if (zip_.error() == zip::Error::TooLarge) throw detail::LimitPassed{limit};
        return ReadError::Damaged;
    }

    // The inflated part, counted against the workbook's limit; a missing part is damage.
    ReadError part(const std::string& name, std::string& out) {
        if (!zip_.read(name, out))
            return zip_.error() == zip::Error::None ? ReadError::Damaged
                                                    : zipError(Limit::PartSize);
        // The sum runs over all parts read from the workbook, so many parts that each keep within
        // their own limit can still be stopped here.
        inflated_ += out.size();
        if (inflated_ > kMaxXlsxInflated) throw detail::LimitPassed{Limit::Inflated};
        return ReadError::None;
    }

    // The same for a sheet's part, which is read once, in memory of its own.
    ReadError largePart(const std::string& name, std::unique_ptr<platform::LargeBuffer>& out) {
        out = zip_.readLarge(name);
        if (!out)
            return zip_.error() == zip::Error::None ? ReadError::Damaged
                                                    : zipError(Limit::PartSize);
        // The buffer's last byte is not part of the text; worksheet() cuts it off in the same way.
        inflated_ += out->size() - 1;
        if (inflated_ > kMaxXlsxInflated) throw detail::LimitPassed{Limit::Inflated};
        return ReadError::None;
    }

    // base is the folder of the owning part, empty for the package root. Entries are added to out
    // in file order, and a missing relationship part leaves it as it was.
    ReadError relationships(const std::string& base, const std::string& name,
                            std::vector<Relationship>& out) {
        if (!zip_.contains(name)) return ReadError::None;  // a part without relationships
        std::string doc;
        if (const ReadError e = part(name, doc); e != ReadError::None) return e;
        xml::Reader in(doc);
        for (xml::Token t; (t = in.next()) != xml::Token::Done;) {
            if (t == xml::Token::Error) return ReadError::Damaged;
            if (t != xml::Token::Start || in.name() != "Relationship") continue;
            const auto mode = in.attribute("TargetMode");
            // An external target is an address outside the package and not a part name, so it is
            // passed over before resolvePart could reject it.
            if (mode && *mode == "External") continue;
            const auto id = in.attribute("Id");
            const auto type = in.attribute("Type");
            const auto target = in.attribute("Target");
            if (!id || !type || !target) return ReadError::Damaged;
            Relationship r{std::string(*id), std::string(*type), {}};
            if (!resolvePart(base, *target, r.target)) return ReadError::Damaged;
            out.push_back(std::move(r));
        }
        return ReadError::None;
    }

    // Fills two tables that meet only in formatKind(): the format id of each cell style, and the
    // kind of each format the file defines. The order of the two sections in the part therefore
    // does not matter.
    ReadError styles(const std::string& name) {
        std::string doc;
        if (const ReadError e = part(name, doc); e != ReadError::None) return e;
        xml::Reader in(doc);
        int cellXfs = -1;  // depth of <cellXfs> while inside it
        for (xml::Token t; (t = in.next()) != xml::Token::Done;) {
            if (t == xml::Token::Error) return ReadError::Damaged;
            // At an end tag the depth has already gone down, so it is below the stored one just
            // when cellXfs itself closes.
            if (t == xml::Token::End && in.depth() < cellXfs) cellXfs = -1;
            if (t != xml::Token::Start) continue;
            const std::string_view el = in.name();
            if (el == "cellXfs") {
                cellXfs = in.depth();
            } else if (el == "xf" && cellXfs >= 0 && in.depth() == cellXfs + 1) {
                // Only direct children of cellXfs are counted. The xf elements of cellStyleXfs
                // bear the same name and would shift the index that cells use. One without
                // numFmtId still takes its place, with format 0.
                uint32_t id = 0;
                const auto v = in.attribute("numFmtId");
                if (v && !parseUnsigned(*v, id)) return ReadError::Damaged;
                xfFormat_.push_back(id);
            } else if (el == "numFmt") {
                uint32_t id = 0;
                const auto v = in.attribute("numFmtId");
                const auto code = in.attribute("formatCode");
                if (!v || !code || !parseUnsigned(*v, id)) return ReadError::Damaged;
                // The rule looks at ASCII only; other characters never match it.
                const std::u16string wide(code->begin(), code->end());
                // Elapsed time is asked for first because it must not become a date: cell() shifts
                // dates in 1904 workbooks, but not durations.
                formatKind_[id] = elapsedFormatCode(wide) ? kElapsed
                                  : dateFormatCode(wide)  ? kDate
                                                          : kNumber;
            }
        }
        return ReadError::None;
    }

    // An item's position in strings_ is the index cells refer to, so each si must add exactly one
    // string, even an empty one. Unescaping and conversion happen here once, however many cells
    // share the string.
    ReadError sharedStrings(const std::string& name) {
        std::string doc;
        if (const ReadError e = part(name, doc); e != ReadError::None) return e;
        xml::Reader in(doc);
        int si = -1;  // depth of the open <si>
        // Names of the open elements by their depth below si. Old names may remain at deeper
        // levels, so a level is compared only after the current depth has shown that it is open.
        std::string_view path[4];
        std::string s;
        for (xml::Token t; (t = in.next()) != xml::Token::Done;) {
            switch (t) {
                case xml::Token::Error:
                    return ReadError::Damaged;
                case xml::Token::Start:
                    if (si < 0) {
                        if (in.name() == "si") {
                            si = in.depth();
                            s.clear();
                        }
                    } else if (in.depth() - si < 4) {
                        path[in.depth() - si] = in.name();
                    }
                    break;
                case xml::Token::End:
                    if (si >= 0 && in.depth() < si) {
                        // Each item costs its string's room even when empty: a part of
                        // millions of <si/> is small on disk.
                        if (strings_.size() >= kMaxStrings)
                            throw detail::LimitPassed{Limit::Strings};
                        // Done when the item is complete, so that an escape whose characters came
                        // in several text tokens is still recognised.
                        unescapeXstring(s);
                        strings_.push_back(toGbk(s));
                        si = -1;
                    }
                    break;
                case xml::Token::Text:
                    // <si><t>, or the runs of rich text <si><r><t>; the phonetic runs <rPh> are
                    // reading aids, not part of the text.
                    if (si >= 0 && ((in.depth() - si == 1 && path[1] == "t") ||
                                    (in.depth() - si == 2 && path[1] == "r" && path[2] == "t")))
                        s += in.text();
                    break;
                default:
                    break;
            }
        }
        return ReadError::None;
    }

    enum FormatKind : uint8_t { kNumber, kDate, kElapsed };

    // A format defined in the file takes precedence over the built-in meaning of its id. A style
    // beyond the table counts as a plain number instead of damage.
    FormatKind formatKind(uint32_t style) const {
        if (style >= xfFormat_.size()) return kNumber;
        const uint32_t fmt = xfFormat_[style];
        const auto it = formatKind_.find(fmt);
        if (it != formatKind_.end()) return it->second;
        if (fmt == 46) return kElapsed;  // [h]:mm:ss
        // The range test must come before the cast: 65550 would otherwise shrink to 14, a built-in
        // date format.
        return fmt <= 0xFFFF && builtinDateFormat(uint16_t(fmt)) ? kDate : kNumber;
    }

    // The scan starts at 1 and stops before the last character because both neighbours are read.
    // "<c " and "<x:c>" count; "</c>" fails on the slash before it and "<col " on the letter after
    // it. The count only sizes a reservation, so it need not be exact.
    static size_t cellTags(std::string_view doc) {
        size_t n = 0;
        for (size_t at = doc.find('c', 1); at != doc.npos && at + 1 < doc.size();
             at = doc.find('c', at + 1)) {
            const char before = doc[at - 1], after = doc[at + 1];
            n += (before == '<' || before == ':') &&
                 (after == ' ' || after == '>' || after == '/' || after == '\t' || after == '\n' ||
                  after == '\r');
        }
        return n;
    }

    // Gathers the attributes and texts of one cell at a time and hands them to cell() at its end
    // tag. Cells may lack references, so the position is carried along in row and col.
    ReadError worksheet(const std::string& name, Sheet& sheet) {
        std::unique_ptr<platform::LargeBuffer> text;
        if (const ReadError e = largePart(name, text); e != ReadError::None) return e;
        const std::string_view doc = text->view().substr(0, text->size() - 1);
        xml::Reader in(doc);
        // The budget belongs to the reader and not to the sheet, so what one sheet uses is gone
        // for the next.
        detail::SheetBuilder b(budget_);
        // Room for the cells at once instead of growing, held to the cells the workbook may
        // still have: one for each tag named c, with or without a prefix (a few more where a
        // text holds such a name). Room beyond them would be memory the next work touches.
        b.reserve(cellTags(doc));
        int32_t row = -1, col = -1;  // the last row and cell met, for those without a reference
        int cellDepth = -1;          // depth of the open <c>
        std::string_view path[4];
        int32_t cellRow = 0, cellCol = 0;
        uint32_t style = 0;
        std::string type, value, inlineText;
        bool hasValue = false, hasInline = false;
        // The text of the rows read is not read again: its memory goes back while the cells
        // take theirs, so that the two are not held at once. Only what follows the first row
        // goes, and never the name of an element still open (its end tag is checked by it).
        constexpr size_t kReleaseStep = size_t(2) << 20;
        size_t rowsFrom = std::string::npos, releasedAt = 0;
        for (xml::Token t; (t = in.next()) != xml::Token::Done;) {
            switch (t) {
                case xml::Token::Error:
                    return ReadError::Damaged;
                case xml::Token::Start: {
                    const std::string_view el = in.name();
                    if (cellDepth >= 0) {
                        const int rel = in.depth() - cellDepth;
                        // Kept for the text tokens: a formula puts "f" into path[1], and its text
                        // is then not taken for the value. Four levels are enough for the deepest
                        // text used, c, is, r, t.
                        if (rel < 4) path[rel] = el;
                        if (rel == 1 && el == "v") hasValue = true;
                        if (rel == 1 && el == "is") hasInline = true;
                    } else if (el == "row") {
                        const auto r = in.attribute("r");
                        uint32_t n = 0;
                        if (r) {
                            // The file counts rows from one; 0 would become row -1.
                            if (!parseUnsigned(*r, n) || n == 0) return ReadError::Damaged;
                            if (n > uint32_t(kMaxRows)) throw detail::LimitPassed{Limit::Rows};
                            row = int32_t(n) - 1;
                        } else {
                            // Follows the last row met, whether a row or a cell reference set it.
                            ++row;
                            if (row >= kMaxRows) throw detail::LimitPassed{Limit::Rows};
                        }
                        col = -1;
                        if (rowsFrom == std::string::npos) {
                            rowsFrom = releasedAt = in.offset();
                        } else if (in.offset() - releasedAt >= kReleaseStep) {
                            // Pages go back once per step and not at each row. The range begins at
                            // the first row each time, and its end is held back by names that are
                            // still open.
                            releasedAt = in.offset();
                            platform::releaseLargePages(doc.data() + rowsFrom,
                                                        in.openNamesFrom(rowsFrom) - rowsFrom);
                        }
                    } else if (el == "c") {
                        cellDepth = in.depth();
                        if (const auto r = in.attribute("r")) {
                            if (!parseRef(*r, cellRow, cellCol)) return ReadError::Damaged;
                        } else {
                            // A cell met before any row finds row at -1 and is put into row 0.
                            cellRow = std::max(row, 0);
                            cellCol = col + 1;
                            if (cellCol >= kMaxColumns) throw detail::LimitPassed{Limit::Columns};
                        }
                        // The next cell without a reference goes on from here: after "C5" it is
                        // D5, even if the row element gave another number.
                        row = cellRow;
                        col = cellCol;
                        style = 0;
                        if (const auto s = in.attribute("s"); s && !parseUnsigned(*s, style))
                            return ReadError::Damaged;
                        const auto ty = in.attribute("t");
                        // A cell without a type holds a number.
                        type.assign(ty ? *ty : "n");
                        value.clear();
                        inlineText.clear();
                        hasValue = hasInline = false;
                    }
                    break;
                }
                case xml::Token::Text:
                    if (cellDepth >= 0) {
                        const int rel = in.depth() - cellDepth;
                        if (rel == 1 && path[1] == "v") {
                            // Appended, not assigned, since one value may come in several text
                            // tokens.
                            value += in.text();
                        } else if (path[1] == "is" &&
                                   ((rel == 2 && path[2] == "t") ||
                                    (rel == 3 && path[2] == "r" && path[3] == "t"))) {
                            inlineText += in.text();
                        }
                    }
                    break;
                case xml::Token::End:
                    // The end tag of a child such as v leaves the depth at cellDepth; only that of
                    // the cell itself goes below it.
                    if (cellDepth >= 0 && in.depth() < cellDepth) {
                        cellDepth = -1;
                        if (const ReadError e = cell(b, cellRow, cellCol, style, type, hasValue,
                                                     value, hasInline, inlineText);
                            e != ReadError::None)
                            return e;
                    }
                    break;
                default:
                    break;
            }
        }
        // doc and the reader look into this text, so neither may be used after this point.
        text.reset();  // the part's text is not needed while the cells are ordered
        b.finish(sheet);
        return ReadError::None;
    }

    // For texts straight from the sheet; unescapes utf8 in place. Shared strings must not come
    // through here, as they are unescaped already.
    ReadError text(Cell& c, std::string& utf8) {
        unescapeXstring(utf8);
        c.kind = CellKind::Text;
        c.text = toGbk(utf8);
        return addText(c.text.size());
    }

    // The result is None whenever this returns, so that callers can end with the call itself.
    // Sizes are those of the GBK text.
    ReadError addText(size_t n) {
        budget_.text(n);
        return ReadError::None;
    }

    // In each case the value is checked before add() is called, so a cell is not added and then
    // found damaged.
    ReadError cell(detail::SheetBuilder& b, int32_t row, int32_t col, uint32_t style,
                   const std::string& type, bool hasValue, std::string& value, bool hasInline,
                   std::string& inlineText) {
        if (col >= kSheetColumns) return ReadError::None;  // beyond what a sheet holds
        // Has to precede the test for an empty value: an inline text stands in is and not in v,
        // and would be taken for a blank cell. An empty is element still makes a text cell.
        if (type == "inlineStr") {
            if (!hasInline) {
                b.touch(row, col);
                return ReadError::None;
            }
            return text(b.add(row, col), inlineText);
        }
        if (!hasValue || value.empty()) {
            b.touch(row, col);  // a formatted blank cell, or a formula without its result
            return ReadError::None;
        }
        if (type == "s") {
            uint32_t index = 0;
            if (!parseUnsigned(value, index) || index >= strings_.size()) return ReadError::Damaged;
            Cell& c = b.add(row, col);
            c.kind = CellKind::Text;
            // Taken as it is: a second unescaping would turn the literal text "_x0041_" into "A".
            // Its length is counted again for each cell that uses it.
            c.text = strings_[index];
            return addText(c.text.size());
        }
        if (type == "str") return text(b.add(row, col), value);
        if (type == "b") {
            if (value != "0" && value != "1" && value != "true" && value != "false")
                return ReadError::Damaged;
            Cell& c = b.add(row, col);
            c.kind = CellKind::Bool;
            c.boolean = value == "1" || value == "true";
            return ReadError::None;
        }
        if (type == "e") {
            Cell& c = b.add(row, col);
            c.kind = CellKind::Error;
            c.error = errorCode(value);
            return ReadError::None;
        }
        if (type == "d") {
            double serial;
            // A date in a form the parser does not read is kept as text instead of failing the
            // workbook.
            if (!parseIsoDate(value, serial)) return text(b.add(row, col), value);
            Cell& c = b.add(row, col);
            c.kind = CellKind::Date;
            // No 1904 shift here, since the serial was worked out from a calendar date and not
            // from the workbook's own day count.
            c.number = serial;
            return ReadError::None;
        }
        // Types other than those handled above are damage, not text.
        if (type != "n") return ReadError::Damaged;
        // std::from_chars accepts neither leading blanks nor a plus sign, so both are removed
        // first. Nothing but blanks counts as a blank cell.
        std::string_view v = value;
        while (!v.empty() && (v.front() == ' ' || v.front() == '\n' || v.front() == '\t'))
            v.remove_prefix(1);
        while (!v.empty() && (v.back() == ' ' || v.back() == '\n' || v.back() == '\t'))
            v.remove_suffix(1);
        if (v.empty()) {
            b.touch(row, col);
            return ReadError::None;
        }
        if (v.front() == '+') v.remove_prefix(1);
        double number = 0;
        const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), number);
        // For a number out of range, end still points behind its digits, so one test serves both
        // cases: "12abc" is damage, while "1e999" goes on and becomes an error cell.
        if (end != v.data() + v.size() ||
            (ec != std::errc() && ec != std::errc::result_out_of_range))
            return ReadError::Damaged;
        Cell& c = b.add(row, col);
        // isfinite is needed as well because std::from_chars reads "inf" and "nan" as numbers.
        if (ec == std::errc::result_out_of_range || !std::isfinite(number)) {
            c.kind = CellKind::Error;
            c.error = 0x24;  // #NUM!
        } else if (const FormatKind kind = formatKind(style); kind != kNumber) {
            c.kind = CellKind::Date;
            // Day 0 of the 1904 system, 1 January 1904, is day 1462 in the 1900 system. A duration
            // is no date: 1.5 days shown as 36 hours must stay 1.5.
            c.number = date1904_ && kind == kDate ? number + 1462 : number;
        } else {
            c.kind = CellKind::Number;
            c.number = number;
        }
        return ReadError::None;
    }

    zip::Archive zip_;
    // Bytes inflated so far, over all parts that were read.
    uint64_t inflated_ = 0;
    bool date1904_ = false;
    // Number format id of each xf in cellXfs, indexed by a cell's s attribute.
    std::vector<uint32_t> xfFormat_;
    // Holds only formats the file itself defines, by id; formatKind() judges the built-in ones.
    std::unordered_map<uint32_t, FormatKind> formatKind_;
    std::vector<std::string> strings_;
    detail::Budget budget_;
};

}  // namespace

// The reader is built inside the guarded call too, so that exceptions from opening the archive are
// covered. The workbook is moved into the result only on success; a failed read hands over none of
// the sheets already finished.
ReadResult readXlsx(std::span<const uint8_t> bytes) {
    return detail::guardedRead([&](ReadResult& result) {
        Workbook book;
        XlsxReader reader(bytes);
        result.error = reader.run(book);
        if (result.error == ReadError::None) result.workbook = std::move(book);
    });
}

}  // namespace qv::xls
