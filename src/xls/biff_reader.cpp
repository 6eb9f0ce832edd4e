#include "xls/biff_reader.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <numeric>
#include <unordered_map>

#include "platform/files.h"
#include "text/codec.h"
#include "text/rules.h"
#include "text/texts.h"
#include "xls/codepages.h"
#include "xls/compound.h"
#include "xls/number_format.h"
#include "xls/records.h"
#include "xls/sheet_builder.h"

namespace qv::xls {

namespace {

constexpr int32_t kMaxCols = 256;

uint16_t u16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}
uint32_t u32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
double f64(const uint8_t* p) {
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = bits << 8 | p[i];
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

double decodeRk(uint32_t rk) {
    double v;
    if (rk & 2) {
        v = double(int32_t(rk) >> 2);
    } else {
        const uint64_t bits = uint64_t(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return (rk & 1) ? v / 100 : v;
}

struct Record {
    uint16_t id = 0;
    std::span<const uint8_t> data;
};

// Walks the records of a stream. A header or a length that runs past the end stops it and
// marks the stream damaged.
class Records {
  public:
    Records(std::span<const uint8_t> stream, size_t pos) : s_(stream), pos_(pos) {}
    bool next(Record& r) {
        if (pos_ >= s_.size()) return false;
        if (s_.size() - pos_ < 4) return fail();
        const uint16_t len = u16(s_.data() + pos_ + 2);
        if (s_.size() - pos_ - 4 < len) return fail();
        r.id = u16(s_.data() + pos_);
        r.data = s_.subspan(pos_ + 4, len);
        pos_ += 4 + size_t(len);
        return true;
    }
    // The id of the next record, 0xFFFF when none can follow.
    uint16_t peek() const { return s_.size() - pos_ >= 4 ? u16(s_.data() + pos_) : 0xFFFF; }
    size_t pos() const { return pos_; }
    bool damaged() const { return damaged_; }

  private:
    bool fail() {
        damaged_ = true;
        pos_ = s_.size();
        return false;
    }
    std::span<const uint8_t> s_;
    size_t pos_;
    bool damaged_ = false;
};

// A record's data together with its CONTINUE records: bytes read across the seams, except
// string characters, which start each continuation with a fresh compression flag byte.
class Pieces {
  public:
    void add(std::span<const uint8_t> p) {
        parts_.push_back(p);
        left_ += p.size();
    }
    bool byte(uint8_t& b) {
        if (!settle()) return false;
        b = parts_[part_][pos_++];
        --left_;
        return true;
    }
    bool u16v(uint16_t& v) {
        uint8_t a, b;
        if (!byte(a) || !byte(b)) return false;
        v = uint16_t(a | b << 8);
        return true;
    }
    bool u32v(uint32_t& v) {
        uint16_t a, b;
        if (!u16v(a) || !u16v(b)) return false;
        v = uint32_t(a) | uint32_t(b) << 16;
        return true;
    }
    bool skip(uint64_t n) {
        while (n > 0) {
            if (!settle()) return false;
            const size_t take = size_t(std::min<uint64_t>(n, parts_[part_].size() - pos_));
            pos_ += take;
            left_ -= take;
            n -= take;
        }
        return true;
    }
    // `count` characters, one byte each when compressed, else UTF-16LE.
    bool chars(size_t count, bool wide, std::u16string& out) {
        out.clear();
        out.reserve(std::min<size_t>(count, remaining()));
        while (out.size() < count) {
            if (pos_ == parts_[part_].size()) {
                // Characters go on in the next CONTINUE after a new flag byte.
                if (part_ + 1 >= parts_.size()) return false;
                ++part_;
                pos_ = 0;
                uint8_t flags;
                if (!byte(flags)) return false;
                wide = flags & 1;
            }
            const auto& p = parts_[part_];
            const size_t avail = (p.size() - pos_) / (wide ? 2 : 1);
            const size_t take = std::min(avail, count - out.size());
            if (take == 0) return false;  // half a UTF-16 unit before a seam
            const uint8_t* d = p.data() + pos_;
            if (wide)
                for (size_t i = 0; i < take; ++i) out.push_back(char16_t(u16(d + 2 * i)));
            else
                for (size_t i = 0; i < take; ++i) out.push_back(char16_t(d[i]));
            pos_ += take * (wide ? 2 : 1);
            left_ -= take * (wide ? 2 : 1);
        }
        return true;
    }
    size_t remaining() const { return left_; }

  private:
    // Moves past exhausted parts; false at the very end.
    bool settle() {
        while (part_ < parts_.size() && pos_ == parts_[part_].size()) {
            if (part_ + 1 == parts_.size()) return false;
            ++part_;
            pos_ = 0;
        }
        return part_ < parts_.size();
    }
    std::vector<std::span<const uint8_t>> parts_;
    size_t part_ = 0, pos_ = 0;
    size_t left_ = 0;  // bytes not yet read in all parts
};

// An XLUnicodeRichExtendedString (SST entries; also fits the plain 16-bit-length strings).
bool readRichString(Pieces& in, std::u16string& out) {
    uint16_t cch;
    uint8_t flags;
    if (!in.u16v(cch) || !in.byte(flags)) return false;
    uint16_t runs = 0;
    uint32_t ext = 0;
    if ((flags & 0x08) && !in.u16v(runs)) return false;
    if ((flags & 0x04) && !in.u32v(ext)) return false;
    if (!in.chars(cch, flags & 1, out)) return false;
    return in.skip(uint64_t(runs) * 4) && in.skip(ext);
}

// A string inside one record: `lenBytes` (1 or 2) of length, a flag byte, the characters.
bool readString(std::span<const uint8_t> d, size_t& pos, int lenBytes, std::u16string& out) {
    if (d.size() < pos + size_t(lenBytes) + 1) return false;
    const size_t cch = lenBytes == 1 ? d[pos] : u16(d.data() + pos);
    const uint8_t flags = d[pos + lenBytes];
    pos += size_t(lenBytes) + 1;
    if (flags & 0x08) pos += 2;  // rich text run count (RSTRING keeps its runs after the text)
    if (flags & 0x04) pos += 4;
    const size_t bytes = cch * ((flags & 1) ? 2 : 1);
    if (d.size() < pos || d.size() - pos < bytes) return false;
    out.clear();
    out.reserve(cch);
    for (size_t i = 0; i < cch; ++i)
        out.push_back((flags & 1) ? char16_t(u16(d.data() + pos + 2 * i)) : char16_t(d[pos + i]));
    pos += bytes;
    return true;
}

}  // namespace

std::string_view describe(ReadError error) {
    switch (error) {
        case ReadError::None:
            return "";
        case ReadError::CannotOpen:
            return texts::workbook::cannotOpen;
        case ReadError::NotCompoundFile:
            return texts::workbook::notCompoundFile;
        case ReadError::NotBiff8:
            return texts::workbook::tooOld;
        case ReadError::UnknownCodePage:
            return texts::workbook::unknownCodePage;
        case ReadError::Encrypted:
            return texts::workbook::encrypted;
        case ReadError::Damaged:
            return texts::workbook::damaged;
        case ReadError::NotWorkbook:
            return texts::workbook::notWorkbook;
        case ReadError::BinaryWorkbook:
            return texts::workbook::binaryWorkbook;
        case ReadError::TooLarge:
            return texts::workbook::tooLarge;
        case ReadError::UnterminatedQuote:
            return texts::workbook::unterminatedQuote;
    }
    return "";
}

namespace {

struct BoundSheet {
    uint32_t pos;
    std::string name;
};

bool isOldBof(uint16_t id) {
    return id == rec::BOF_BIFF2 || id == rec::BOF_BIFF3 || id == rec::BOF_BIFF4;
}

// What the three cell attribute bytes of a BIFF2 cell record name.
struct CellAttributes {
    uint8_t xf;      // low six bits of the first byte; 63 refers to the last IXFE record
    uint8_t format;  // low six bits of the second byte, for files without XF records
};

class BiffReader {
  public:
    explicit BiffReader(std::span<const uint8_t> stream) : s_(stream) {}

    // A workbook stream (globals, then the sheets), or the stream of a BIFF2-4 worksheet.
    ReadError run(Workbook& book) {
        Records in(s_, 0);
        Record r;
        if (!in.next(r)) return ReadError::Damaged;
        if (isOldBof(r.id)) return oldWorksheet(r.id, book);
        if (r.id != rec::BOF || r.data.size() < 4) return ReadError::Damaged;
        const uint16_t version = u16(r.data.data());
        if (version >= rec::BIFF8_VERSION) {
            biff_ = 8;
        } else if (version == rec::BIFF5_VERSION) {
            biff_ = 5;
        } else {
            return ReadError::NotBiff8;
        }
        if (u16(r.data.data() + 2) != rec::BOF_GLOBALS)
            return ReadError::NotBiff8;  // Excel 4.0 workbook
        if (const ReadError e = globals(in); e != ReadError::None) return e;
        // Sheet substreams never overlap in real files, so together they span at most the
        // stream; holding them to that keeps crafted offsets from rereading it many times.
        sheetBytesLeft_ = s_.size();
        std::vector<uint32_t> starts;
        for (const auto& b : bound_) starts.push_back(b.pos);
        std::sort(starts.begin(), starts.end());
        if (std::adjacent_find(starts.begin(), starts.end()) != starts.end())
            return ReadError::Damaged;
        for (const auto& b : bound_) {
            Sheet sheet;
            sheet.name = b.name;
            bool isWorksheet = true;
            if (!worksheet(b.pos, sheet, isWorksheet)) return sheetError();
            if (isWorksheet) book.sheets.push_back(std::move(sheet));
        }
        return ReadError::None;
    }

  private:
    // A BIFF2-4 worksheet: one stream, its formats and cell formats inside it. The one sheet is
    // named Sheet1, the name the import looks for.
    ReadError oldWorksheet(uint16_t bofId, Workbook& book) {
        biff_ = bofId == rec::BOF_BIFF2 ? 2 : bofId == rec::BOF_BIFF3 ? 3 : 4;
        sheetBytesLeft_ = s_.size();
        Sheet sheet;
        sheet.name = "Sheet1";
        bool isWorksheet = true;
        if (!worksheet(0, sheet, isWorksheet)) return sheetError();
        if (!isWorksheet) return ReadError::NotBiff8;  // a chart or macro sheet file
        book.sheets.push_back(std::move(sheet));
        return ReadError::None;
    }

    ReadError sheetError() const {
        return encrypted_         ? ReadError::Encrypted
               : unknownCodePage_ ? ReadError::UnknownCodePage
                                  : ReadError::Damaged;
    }

    // Takes the code page of the byte strings of BIFF2-5; false for one that is not known.
    bool codePage(std::span<const uint8_t> d) {
        if (biff_ >= 8 || d.size() < 2) return true;
        const uint16_t page = u16(d.data());
        singleByte_ = nullptr;
        doubleByte_ = nullptr;
        if (page == kGbk) return true;
        singleByte_ = singleByteCodePage(page);
        doubleByte_ = singleByte_ ? nullptr : doubleByteCodePage(page);
        return singleByte_ || doubleByte_;
    }

    // A byte string of BIFF2-5 in GBK. Without a CODEPAGE record the bytes count as GBK, the
    // code page of the systems this program serves.
    std::string bytesText(std::span<const uint8_t> bytes) const {
        if (doubleByte_) return text::utf16ToGbk(decodeDoubleByte(*doubleByte_, bytes));
        if (!singleByte_) return std::string(bytes.begin(), bytes.end());
        std::u16string units;
        units.reserve(bytes.size());
        for (const uint8_t b : bytes) units.push_back(singleByte_[b]);
        return text::utf16ToGbk(units);
    }

    // A byte string inside one record: `lenBytes` (1 or 2) of length, then the bytes.
    bool readBytes(std::span<const uint8_t> d, size_t pos, int lenBytes, std::string& out,
                   size_t* end = nullptr) const {
        if (d.size() < pos + size_t(lenBytes)) return false;
        const size_t n = lenBytes == 1 ? d[pos] : u16(d.data() + pos);
        pos += size_t(lenBytes);
        if (d.size() - pos < n) return false;
        out = bytesText(d.subspan(pos, n));
        if (end) *end = pos + n;
        return true;
    }

    // A format code's text as the date test reads it.
    void format(uint16_t key, std::u16string_view code) {
        formatIsDate_[key] = dateFormatCode(code);
    }
    void byteFormat(uint16_t key, std::span<const uint8_t> d, size_t pos) {
        std::string code;
        if (readBytes(d, pos, 1, code)) format(key, text::gbkToUtf16(code));
    }

    ReadError globals(Records& in) {
        Record r;
        // Names and format codes of BIFF5 are decoded once the code page is known, wherever
        // its record stands.
        std::vector<std::pair<uint16_t, std::vector<uint8_t>>> byteFormats;
        std::vector<std::pair<uint32_t, std::vector<uint8_t>>> byteNames;
        while (in.next(r)) {
            const auto d = r.data;
            switch (r.id) {
                case rec::FILEPASS:
                    return ReadError::Encrypted;
                case rec::EOF_:
                    for (const auto& [key, code] : byteFormats) byteFormat(key, code, 0);
                    for (const auto& [pos, name] : byteNames)
                        bound_.push_back({pos, bytesText(name)});
                    return ReadError::None;
                case rec::DATEMODE:
                    if (d.size() >= 2) date1904_ = u16(d.data()) == 1;
                    break;
                case rec::CODEPAGE:
                    if (!codePage(d)) return ReadError::UnknownCodePage;
                    break;
                case rec::XF:
                    xfFormat_.push_back(d.size() >= 4 ? u16(d.data() + 2) : 0);
                    break;
                case rec::FORMAT: {
                    if (d.size() < 2) break;
                    if (biff_ == 5) {
                        byteFormats.emplace_back(u16(d.data()),
                                                 std::vector<uint8_t>(d.begin() + 2, d.end()));
                        break;
                    }
                    size_t pos = 2;
                    std::u16string code;
                    if (readString(d, pos, 2, code)) format(u16(d.data()), code);
                    break;
                }
                case rec::BOUNDSHEET: {
                    if (d.size() < 8) return ReadError::Damaged;
                    if (d[5] != rec::SHEET_WORKSHEET) break;  // chart, macro and module sheets
                    if (biff_ == 5) {
                        if (size_t(d[6]) > d.size() - 7) return ReadError::Damaged;
                        byteNames.emplace_back(
                            u32(d.data()),
                            std::vector<uint8_t>(d.begin() + 7, d.begin() + 7 + d[6]));
                        break;
                    }
                    size_t pos = 6;
                    std::u16string name;
                    if (!readString(d, pos, 1, name)) return ReadError::Damaged;
                    bound_.push_back({u32(d.data()), text::utf16ToGbk(name)});
                    break;
                }
                case rec::SST:
                    if (biff_ == 8 && !sst(in, d)) return ReadError::Damaged;
                    break;
                default:
                    break;
            }
        }
        return ReadError::Damaged;  // no EOF: cut off
    }

    bool sst(Records& in, std::span<const uint8_t> d) {
        if (d.size() < 8) return false;
        const uint32_t unique = u32(d.data() + 4);
        Pieces p;
        p.add(d.subspan(8));
        Record r;
        while (in.peek() == rec::CONTINUE && in.next(r)) p.add(r.data);
        // Each string takes at least 3 bytes: the count cannot ask for more room than that.
        strings_.reserve(std::min<size_t>({unique, p.remaining() / 3, kMaxStrings}));
        platform::adviseLargePages(strings_.data(), strings_.capacity() * sizeof(std::string));
        std::u16string s;
        while (strings_.size() < unique && p.remaining() > 0) {
            // Each costs its string's room even when empty.
            if (strings_.size() >= kMaxStrings) throw detail::LimitPassed{Limit::Strings};
            if (!readRichString(p, s)) return false;
            strings_.push_back(text::utf16ToGbk(s));
        }
        return true;
    }

    // Formats of BIFF5 and later that no FORMAT record names are the built-in ones; before
    // BIFF5 every format a file uses has its record.
    bool formatIsDate(uint16_t fmt) const {
        const auto it = formatIsDate_.find(fmt);
        return it != formatIsDate_.end() ? it->second : biff_ >= 5 && builtinDateFormat(fmt);
    }

    bool isDate(uint16_t xf) const { return xf < xfFormat_.size() && formatIsDate(xfFormat_[xf]); }

    // The date test for a BIFF2 cell: by its XF where the file has XF records, else by the
    // format its attributes name.
    bool isDate(CellAttributes a) const {
        if (xfFormat_.empty()) return formatIsDate(a.format);
        return isDate(a.xf == 63 ? ixfe_ : uint16_t(a.xf));
    }

    void number(Cell& c, bool date, double v) {
        if (date) {
            c.kind = CellKind::Date;
            c.number = date1904_ ? v + 1462 : v;
        } else {
            c.kind = CellKind::Number;
            c.number = v;
        }
    }

    Cell& textCell(detail::SheetBuilder& b, int32_t row, int32_t col, std::string text) {
        Cell& c = b.add(row, col);
        c.kind = CellKind::Text;
        c.text = std::move(text);
        budget_.text(c.text.size());
        return c;
    }

    // Records of a BIFF2-4 worksheet that BIFF5 and later keep in the workbook globals.
    // False when the sheet cannot be read on.
    bool oldSheetSettings(const Record& r) {
        const auto d = r.data;
        switch (r.id) {
            case rec::FILEPASS:
                encrypted_ = true;
                return false;
            case rec::CODEPAGE:
                unknownCodePage_ = !codePage(d);
                return !unknownCodePage_;
            case rec::DATEMODE:
                if (d.size() >= 2) date1904_ = u16(d.data()) == 1;
                return true;
            case rec::FORMAT_BIFF2:
            case rec::FORMAT:
                // Numbered in order; BIFF4's FORMAT has two bytes before its text.
                byteFormat(oldFormats_++, d, r.id == rec::FORMAT ? 2 : 0);
                return true;
            case rec::XF_BIFF2:
                xfFormat_.push_back(d.size() >= 3 ? d[2] & 0x3F : 0);
                return true;
            case rec::XF_BIFF3:
            case rec::XF_BIFF4:
                xfFormat_.push_back(d.size() >= 2 ? d[1] : 0);
                return true;
            case rec::IXFE:
                if (d.size() >= 2) ixfe_ = u16(d.data());
                return true;
            default:
                return true;
        }
    }

    static bool isCellRecord(uint16_t id) {
        switch (id) {
            case rec::BLANK:
            case rec::MULBLANK:
            case rec::NUMBER:
            case rec::RK:
            case rec::MULRK:
            case rec::LABELSST:
            case rec::LABEL:
            case rec::RSTRING:
            case rec::BOOLERR:
            case rec::FORMULA:
            case rec::FORMULA_BIFF3:
            case rec::FORMULA_BIFF4:
                return true;
            default:
                return false;
        }
    }

    static bool isBiff2CellRecord(uint16_t id) {
        switch (id) {
            case rec::BLANK_BIFF2:
            case rec::INTEGER_BIFF2:
            case rec::NUMBER_BIFF2:
            case rec::LABEL_BIFF2:
            case rec::BOOLERR_BIFF2:
                return true;
            default:
                return false;
        }
    }

    // A formula's stored result: 8 bytes, a number unless the last two are 0xFFFF. Sets
    // `pendingText` when the text follows in a STRING record; false for an unknown kind.
    bool formulaResult(Cell& c, const uint8_t* result, bool date, bool& pendingText) {
        if (u16(result + 6) != 0xFFFF) {
            number(c, date, f64(result));
            return true;
        }
        switch (result[0]) {
            case 0:  // text, in the STRING record that follows
                c.kind = CellKind::Text;
                pendingText = true;
                return true;
            case 1:
                c.kind = CellKind::Bool;
                c.boolean = result[2] != 0;
                return true;
            case 2:
                c.kind = CellKind::Error;
                c.error = result[2];
                return true;
            case 3:
                c.kind = CellKind::Text;  // the empty text
                return true;
            default:
                return false;
        }
    }

    // Reads the substream of one worksheet. `isWorksheet` turns false when the BOF there
    // says it is something else after all.
    bool worksheet(uint32_t pos, Sheet& sheet, bool& isWorksheet) {
        if (pos >= s_.size()) return false;
        Records in(s_, pos);
        Record r;
        const bool old = biff_ <= 4;
        if (!in.next(r) || r.data.size() < 4 || (old ? !isOldBof(r.id) : r.id != rec::BOF))
            return false;
        if (u16(r.data.data() + 2) != rec::BOF_WORKSHEET) {
            isWorksheet = false;
            return true;
        }
        detail::SheetBuilder b(budget_);
        int depth = 0;                    // embedded substreams (charts on the sheet) are skipped
        size_t pendingString = SIZE_MAX;  // formula cell waiting for its STRING record
        while (in.next(r)) {
            if (in.pos() - pos > sheetBytesLeft_) return false;
            const auto d = r.data;
            const uint8_t* p = d.data();
            if (r.id == rec::BOF || (old && isOldBof(r.id))) {
                ++depth;
                continue;
            }
            if (r.id == rec::EOF_) {
                if (depth == 0) {
                    const size_t used = in.pos() - pos;
                    if (used > sheetBytesLeft_) return false;
                    sheetBytesLeft_ -= used;
                    b.finish(sheet);
                    return true;
                }
                --depth;
                continue;
            }
            if (depth > 0) continue;
            if (r.id == rec::STRING || (biff_ < 8 && r.id == rec::STRING_BIFF2)) {
                if (pendingString != SIZE_MAX) {
                    std::string text;
                    if (biff_ == 8) {
                        Pieces pieces;
                        pieces.add(d);
                        Record c;
                        while (in.peek() == rec::CONTINUE && in.next(c)) pieces.add(c.data);
                        std::u16string s;
                        if (!readRichString(pieces, s)) return false;
                        text = text::utf16ToGbk(s);
                    } else {
                        // Counted in characters by some writers and in bytes by others where
                        // a character takes two: the record holds the string alone, so all
                        // of it is the text.
                        const size_t lenBytes = r.id == rec::STRING ? 2 : 1;
                        if (d.size() < lenBytes) return false;
                        const size_t count = lenBytes == 2 ? u16(p) : p[0];
                        if (d.size() - lenBytes < count) return false;
                        text = bytesText(d.subspan(lenBytes));
                    }
                    b.at(pendingString).text = std::move(text);
                    pendingString = SIZE_MAX;
                }
                continue;
            }
            if (r.id == rec::SHRFMLA || r.id == rec::ARRAY || r.id == rec::CONTINUE) continue;
            if (r.id == rec::DIMENSIONS) {
                // A hint only; the cells found decide the used range. Every cell record
                // takes at least 10 bytes, which bounds what the hint may reserve.
                if (biff_ == 8 && d.size() >= 12) {
                    const uint64_t rows = u32(p + 4) > u32(p) ? u32(p + 4) - u32(p) : 0;
                    const uint64_t cols = u16(p + 10) > u16(p + 8) ? u16(p + 10) - u16(p + 8) : 0;
                    b.reserve(size_t(std::min<uint64_t>(rows * cols, (s_.size() - in.pos()) / 10)));
                }
                continue;
            }
            if (old && !oldSheetSettings(r)) return false;
            const bool biff2Cell = old && isBiff2CellRecord(r.id);
            const bool biff2Formula = biff_ == 2 && r.id == rec::FORMULA;
            if (!biff2Cell && !isCellRecord(r.id)) continue;
            if (d.size() < (biff2Cell || biff2Formula ? 7 : 6)) return false;
            const int32_t row = u16(p);
            const int32_t col = u16(p + 2);
            const uint16_t xf = u16(p + 4);
            const CellAttributes attributes{uint8_t(p[4] & 0x3F), uint8_t(p[5] & 0x3F)};
            pendingString = SIZE_MAX;
            if (biff2Cell) {
                if (!biff2CellRecord(r.id, d, b, row, col, attributes)) return false;
                continue;
            }
            switch (r.id) {
                case rec::BLANK:
                    if (col < kMaxCols) b.touch(row, col);
                    break;
                case rec::MULBLANK: {
                    const int32_t count = int32_t(d.size() - 6) / 2;
                    for (int32_t i = 0; i < count && col + i < kMaxCols; ++i) b.touch(row, col + i);
                    break;
                }
                case rec::NUMBER:
                    if (d.size() < 14) return false;
                    if (col < kMaxCols) number(b.add(row, col), isDate(xf), f64(p + 6));
                    break;
                case rec::RK:
                    if (d.size() < 10) return false;
                    if (col < kMaxCols) number(b.add(row, col), isDate(xf), decodeRk(u32(p + 6)));
                    break;
                case rec::MULRK: {
                    const int32_t count = int32_t(d.size() - 6) / 6;
                    for (int32_t i = 0; i < count && col + i < kMaxCols; ++i)
                        number(b.add(row, col + i), isDate(u16(p + 4 + 6 * i)),
                               decodeRk(u32(p + 6 + 6 * i)));
                    break;
                }
                case rec::LABELSST: {
                    if (d.size() < 10) return false;
                    const uint32_t isst = u32(p + 6);
                    if (isst >= strings_.size()) return false;
                    if (col < kMaxCols) textCell(b, row, col, strings_[isst]);
                    break;
                }
                case rec::LABEL:
                case rec::RSTRING: {
                    std::string text;
                    if (biff_ < 8) {
                        if (!readBytes(d, 6, 2, text)) return false;
                    } else {
                        size_t pos = 6;
                        std::u16string s;
                        if (!readString(d, pos, 2, s)) return false;
                        text = text::utf16ToGbk(s);
                    }
                    if (col < kMaxCols) textCell(b, row, col, std::move(text));
                    break;
                }
                case rec::BOOLERR: {
                    if (d.size() < 8) return false;
                    if (col < kMaxCols) boolOrError(b.add(row, col), p[6], p[7]);
                    break;
                }
                case rec::FORMULA:
                case rec::FORMULA_BIFF3:
                case rec::FORMULA_BIFF4: {
                    // BIFF2 has three attribute bytes where later versions have the XF index.
                    const size_t resultAt = biff2Formula ? 7 : 6;
                    if (d.size() < (biff_ >= 5 ? 20 : resultAt + 8)) return false;
                    if (col >= kMaxCols) break;
                    const size_t index = b.size();
                    bool pendingText = false;
                    const bool date = biff2Formula ? isDate(attributes) : isDate(xf);
                    if (!formulaResult(b.add(row, col), p + resultAt, date, pendingText))
                        return false;
                    if (pendingText) pendingString = index;
                    break;
                }
                default:
                    break;
            }
        }
        return false;  // cut off before its EOF
    }

    static void boolOrError(Cell& c, uint8_t value, uint8_t isError) {
        if (isError) {
            c.kind = CellKind::Error;
            c.error = value;
        } else {
            c.kind = CellKind::Bool;
            c.boolean = value != 0;
        }
    }

    // The BIFF2 forms of the cell records: attributes instead of an XF index.
    bool biff2CellRecord(uint16_t id, std::span<const uint8_t> d, detail::SheetBuilder& b,
                         int32_t row, int32_t col, CellAttributes attributes) {
        const uint8_t* p = d.data();
        const bool inSheet = col < kMaxCols;
        switch (id) {
            case rec::BLANK_BIFF2:
                if (inSheet) b.touch(row, col);
                return true;
            case rec::INTEGER_BIFF2:
                if (d.size() < 9) return false;
                if (inSheet) number(b.add(row, col), isDate(attributes), u16(p + 7));
                return true;
            case rec::NUMBER_BIFF2:
                if (d.size() < 15) return false;
                if (inSheet) number(b.add(row, col), isDate(attributes), f64(p + 7));
                return true;
            case rec::LABEL_BIFF2: {
                std::string text;
                if (!readBytes(d, 7, 1, text)) return false;
                if (inSheet) textCell(b, row, col, std::move(text));
                return true;
            }
            case rec::BOOLERR_BIFF2:
                if (d.size() < 9) return false;
                if (inSheet) boolOrError(b.add(row, col), p[7], p[8]);
                return true;
            default:
                return true;
        }
    }

    static constexpr uint16_t kGbk = 936;

    std::span<const uint8_t> s_;
    int biff_ = 8;
    // The code page of byte strings; neither: GBK.
    const char16_t* singleByte_ = nullptr;
    const DoubleBytePage* doubleByte_ = nullptr;
    bool date1904_ = false;
    std::vector<uint16_t> xfFormat_;
    std::unordered_map<uint16_t, bool> formatIsDate_;
    uint16_t oldFormats_ = 0;  // FORMAT records of a BIFF2-4 worksheet so far
    uint16_t ixfe_ = 0;
    std::vector<BoundSheet> bound_;
    std::vector<std::string> strings_;
    size_t sheetBytesLeft_ = 0;
    detail::Budget budget_;
    bool encrypted_ = false;
    bool unknownCodePage_ = false;
};

}  // namespace

namespace {

void readWorkbookInto(std::span<const uint8_t> bytes, ReadResult& result) {
    Workbook book;
    // A bare BIFF2-4 worksheet file is no container but starts with its BOF record.
    if (bytes.size() >= 4 && bytes[0] == 0x09 &&
        (bytes[1] == 0x00 || bytes[1] == 0x02 || bytes[1] == 0x04)) {
        result.error = BiffReader(bytes).run(book);
        if (result.error == ReadError::None) result.workbook = std::move(book);
        return;
    }
    auto cfb = cfb::Reader::open(bytes);
    if (cfb.error() != cfb::Error::None) {
        result.error =
            cfb.error() == cfb::Error::Damaged ? ReadError::Damaged : ReadError::NotCompoundFile;
        return;
    }
    // Excel 97 and later name the stream Workbook, Excel 5.0/95 Book.
    // Read in place: the stream is usually one piece of the file, and a copy of megabytes
    // would only cost time and fresh memory.
    std::vector<uint8_t> storage;
    auto stream = cfb.rootStreamBytes(u"Workbook", storage);
    if (!stream && cfb.error() == cfb::Error::None) stream = cfb.rootStreamBytes(u"Book", storage);
    if (!stream) {
        result.error =
            cfb.error() == cfb::Error::Damaged ? ReadError::Damaged : ReadError::NotCompoundFile;
        return;
    }
    BiffReader reader(*stream);
    result.error = reader.run(book);
    if (result.error == ReadError::None) result.workbook = std::move(book);
}

}  // namespace

ReadResult readWorkbook(std::span<const uint8_t> bytes) {
    return detail::guardedRead([&](ReadResult& result) { readWorkbookInto(bytes, result); });
}

ReadResult readWorkbook(const std::filesystem::path& file) {
    ReadResult result;
    std::ifstream in(file, std::ios::binary);
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (!in || ec) {
        result.error = ReadError::CannotOpen;
        return result;
    }
    std::vector<uint8_t> bytes;
    try {
        bytes.resize(size_t(size));
    } catch (const std::bad_alloc&) {
        result.error = ReadError::CannotOpen;
        return result;
    }
    if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()))) {
        result.error = ReadError::CannotOpen;
        return result;
    }
    return readWorkbook(std::span<const uint8_t>(bytes));
}

}  // namespace qv::xls
