#include "xls/biff_reader.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <numeric>
#include <unordered_map>

#include "text/codec.h"
#include "text/rules.h"
#include "xls/compound.h"
#include "xls/number_format.h"
#include "xls/records.h"
#include "xls/sheet_builder.h"

namespace qv::xls {

namespace {

constexpr int32_t kMaxCols = 256;

uint16_t u16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t u32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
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
    case ReadError::None: return "";
    // 无法打开文件
    case ReadError::CannotOpen: return "\xCE\xDE\xB7\xA8\xB4\xF2\xBF\xAA\xCE\xC4\xBC\xFE";
    // 不是Excel 97-2003工作簿
    case ReadError::NotCompoundFile: return "\xB2\xBB\xCA\xC7" "Excel 97-2003\xB9\xA4\xD7\xF7\xB2\xBE";
    // 工作簿版本太旧（Excel 95或更早），请另存为Excel 97-2003工作簿后再试
    case ReadError::NotBiff8:
        return "\xB9\xA4\xD7\xF7\xB2\xBE\xB0\xE6\xB1\xBE\xCC\xAB\xBE\xC9\xA3\xA8" "Excel 95\xBB\xF2\xB8\xFC"
               "\xD4\xE7\xA3\xA9\xA3\xAC\xC7\xEB\xC1\xED\xB4\xE6\xCE\xAA" "Excel 97-2003\xB9\xA4\xD7\xF7\xB2\xBE"
               "\xBA\xF3\xD4\xD9\xCA\xD4";
    // 工作簿有密码保护，请先取消密码
    case ReadError::Encrypted:
        return "\xB9\xA4\xD7\xF7\xB2\xBE\xD3\xD0\xC3\xDC\xC2\xEB\xB1\xA3\xBB\xA4\xA3\xAC\xC7\xEB\xCF\xC8\xC8\xA1"
               "\xCF\xFB\xC3\xDC\xC2\xEB";
    // 工作簿已损坏，无法读取
    case ReadError::Damaged: return "\xB9\xA4\xD7\xF7\xB2\xBE\xD2\xD1\xCB\xF0\xBB\xB5\xA3\xAC\xCE\xDE\xB7\xA8\xB6\xC1\xC8\xA1";
    // 不是Excel工作簿，也不是CSV文件
    case ReadError::NotWorkbook:
        return "\xB2\xBB\xCA\xC7" "Excel\xB9\xA4\xD7\xF7\xB2\xBE\xA3\xAC\xD2\xB2\xB2\xBB\xCA\xC7" "CSV\xCE\xC4\xBC\xFE";
    // 工作簿是Excel二进制格式（.xlsb），请另存为Excel工作簿（.xlsx）后再试
    case ReadError::BinaryWorkbook:
        return "\xB9\xA4\xD7\xF7\xB2\xBE\xCA\xC7" "Excel\xB6\xFE\xBD\xF8\xD6\xC6\xB8\xF1\xCA\xBD\xA3\xA8.xlsb\xA3\xA9\xA3\xAC\xC7\xEB\xC1\xED\xB4\xE6\xCE\xAA" "Excel\xB9\xA4\xD7\xF7\xB2\xBE\xA3\xA8.xlsx\xA3\xA9\xBA\xF3\xD4\xD9\xCA\xD4";
    // 工作簿太大，无法读取
    case ReadError::TooLarge:
        return "\xB9\xA4\xD7\xF7\xB2\xBE\xCC\xAB\xB4\xF3\xA3\xAC\xCE\xDE\xB7\xA8\xB6\xC1\xC8\xA1";
    }
    return "";
}

namespace {

bool isCellRecord(uint16_t id) {
    switch (id) {
    case rec::BLANK: case rec::MULBLANK: case rec::NUMBER: case rec::RK: case rec::MULRK:
    case rec::LABELSST: case rec::LABEL: case rec::RSTRING: case rec::BOOLERR: case rec::FORMULA:
        return true;
    default:
        return false;
    }
}

struct BoundSheet {
    uint32_t pos;
    std::string name;
};

class BiffReader {
public:
    explicit BiffReader(std::span<const uint8_t> stream)
        : s_(stream), textBudget_(std::max<uint64_t>(uint64_t(64) << 20, uint64_t(stream.size()) * 16)) {}

    ReadError run(Workbook& book) {
        Records in(s_, 0);
        Record r;
        if (!in.next(r)) return ReadError::Damaged;
        if (r.id == rec::BOF_BIFF2 || r.id == rec::BOF_BIFF3 || r.id == rec::BOF_BIFF4) return ReadError::NotBiff8;
        if (r.id != rec::BOF || r.data.size() < 4) return ReadError::Damaged;
        if (u16(r.data.data()) < rec::BIFF8_VERSION) return ReadError::NotBiff8;
        if (u16(r.data.data() + 2) != rec::BOF_GLOBALS) return ReadError::Damaged;
        if (const ReadError e = globals(in); e != ReadError::None) return e;
        // Sheet substreams never overlap in real files, so together they span at most the
        // stream; holding them to that keeps crafted offsets from rereading it many times.
        sheetBytesLeft_ = s_.size();
        std::vector<uint32_t> starts;
        for (const auto& b : bound_) starts.push_back(b.pos);
        std::sort(starts.begin(), starts.end());
        if (std::adjacent_find(starts.begin(), starts.end()) != starts.end()) return ReadError::Damaged;
        for (const auto& b : bound_) {
            Sheet sheet;
            sheet.name = b.name;
            bool isWorksheet = true;
            if (!worksheet(b.pos, sheet, isWorksheet)) return ReadError::Damaged;
            if (isWorksheet) book.sheets.push_back(std::move(sheet));
        }
        return ReadError::None;
    }

private:
    ReadError globals(Records& in) {
        Record r;
        while (in.next(r)) {
            const auto d = r.data;
            switch (r.id) {
            case rec::FILEPASS: return ReadError::Encrypted;
            case rec::EOF_: return ReadError::None;
            case rec::DATEMODE:
                if (d.size() >= 2) date1904_ = u16(d.data()) == 1;
                break;
            case rec::CODEPAGE:
                break;  // BIFF8 keeps every string in Unicode; the code page does not matter
            case rec::XF:
                xfFormat_.push_back(d.size() >= 4 ? u16(d.data() + 2) : 0);
                break;
            case rec::FORMAT: {
                if (d.size() < 2) break;
                size_t pos = 2;
                std::u16string code;
                if (readString(d, pos, 2, code)) formatIsDate_[u16(d.data())] = dateFormatCode(code);
                break;
            }
            case rec::BOUNDSHEET: {
                if (d.size() < 8) return ReadError::Damaged;
                if (d[5] != rec::SHEET_WORKSHEET) break;  // chart, macro and module sheets
                size_t pos = 6;
                std::u16string name;
                if (!readString(d, pos, 1, name)) return ReadError::Damaged;
                bound_.push_back({u32(d.data()), text::utf16ToGbk(name)});
                break;
            }
            case rec::SST:
                if (!sst(in, d)) return ReadError::Damaged;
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
        strings_.reserve(std::min<size_t>(unique, p.remaining() / 3));
        std::u16string s;
        while (strings_.size() < unique && p.remaining() > 0) {
            if (!readRichString(p, s)) return false;
            strings_.push_back(text::utf16ToGbk(s));
        }
        return true;
    }

    bool isDate(uint16_t xf) const {
        if (xf >= xfFormat_.size()) return false;
        const uint16_t fmt = xfFormat_[xf];
        const auto it = formatIsDate_.find(fmt);
        return it != formatIsDate_.end() ? it->second : builtinDateFormat(fmt);
    }

    void number(Cell& c, uint16_t xf, double v) {
        if (isDate(xf)) {
            c.kind = CellKind::Date;
            c.number = date1904_ ? v + 1462 : v;
        } else {
            c.kind = CellKind::Number;
            c.number = v;
        }
    }

    // Reads the substream of one worksheet. `isWorksheet` turns false when the BOF there
    // says it is something else after all.
    bool worksheet(uint32_t pos, Sheet& sheet, bool& isWorksheet) {
        if (pos >= s_.size()) return false;
        Records in(s_, pos);
        Record r;
        if (!in.next(r) || r.id != rec::BOF || r.data.size() < 4) return false;
        if (u16(r.data.data() + 2) != rec::BOF_WORKSHEET) {
            isWorksheet = false;
            return true;
        }
        detail::SheetBuilder b;
        int depth = 0;               // embedded substreams (charts on the sheet) are skipped
        size_t pendingString = SIZE_MAX;  // formula cell waiting for its STRING record
        while (in.next(r)) {
            if (in.pos() - pos > sheetBytesLeft_) return false;
            const auto d = r.data;
            const uint8_t* p = d.data();
            if (r.id == rec::BOF) {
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
            if (r.id == rec::STRING) {
                if (pendingString != SIZE_MAX) {
                    Pieces pieces;
                    pieces.add(d);
                    Record c;
                    while (in.peek() == rec::CONTINUE && in.next(c)) pieces.add(c.data);
                    std::u16string s;
                    if (!readRichString(pieces, s)) return false;
                    b.at(pendingString).text = text::utf16ToGbk(s);
                    pendingString = SIZE_MAX;
                }
                continue;
            }
            if (r.id == rec::SHRFMLA || r.id == rec::ARRAY || r.id == rec::CONTINUE) continue;
            if (r.id == rec::DIMENSIONS) {
                // A hint only; the cells found decide the used range. Every cell record
                // takes at least 10 bytes, which bounds what the hint may reserve.
                if (d.size() >= 12) {
                    const uint64_t rows = u32(p + 4) > u32(p) ? u32(p + 4) - u32(p) : 0;
                    const uint64_t cols = u16(p + 10) > u16(p + 8) ? u16(p + 10) - u16(p + 8) : 0;
                    b.reserve(size_t(std::min<uint64_t>(rows * cols, (s_.size() - in.pos()) / 10)));
                }
                continue;
            }
            if (!isCellRecord(r.id)) continue;
            if (d.size() < 6) return false;
            const int32_t row = u16(p);
            const int32_t col = u16(p + 2);
            const uint16_t xf = u16(p + 4);
            pendingString = SIZE_MAX;
            if (r.id == rec::LABELSST || r.id == rec::LABEL || r.id == rec::RSTRING) {
                // Cells copy their text: bound the total so that a few bytes repeating a
                // long shared string cannot demand gigabytes.
                if (textBytes_ > textBudget_) return false;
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
                if (col < kMaxCols) number(b.add(row, col), xf, f64(p + 6));
                break;
            case rec::RK:
                if (d.size() < 10) return false;
                if (col < kMaxCols) number(b.add(row, col), xf, decodeRk(u32(p + 6)));
                break;
            case rec::MULRK: {
                const int32_t count = int32_t(d.size() - 6) / 6;
                for (int32_t i = 0; i < count && col + i < kMaxCols; ++i)
                    number(b.add(row, col + i), u16(p + 4 + 6 * i), decodeRk(u32(p + 6 + 6 * i)));
                break;
            }
            case rec::LABELSST: {
                if (d.size() < 10) return false;
                const uint32_t isst = u32(p + 6);
                if (isst >= strings_.size()) return false;
                if (col >= kMaxCols) break;
                Cell& c = b.add(row, col);
                c.kind = CellKind::Text;
                c.text = strings_[isst];
                textBytes_ += c.text.size();
                break;
            }
            case rec::LABEL:
            case rec::RSTRING: {
                size_t pos = 6;
                std::u16string s;
                if (!readString(d, pos, 2, s)) return false;
                if (col >= kMaxCols) break;
                Cell& c = b.add(row, col);
                c.kind = CellKind::Text;
                c.text = text::utf16ToGbk(s);
                textBytes_ += c.text.size();
                break;
            }
            case rec::BOOLERR: {
                if (d.size() < 8) return false;
                if (col >= kMaxCols) break;
                Cell& c = b.add(row, col);
                if (p[7]) {
                    c.kind = CellKind::Error;
                    c.error = p[6];
                } else {
                    c.kind = CellKind::Bool;
                    c.boolean = p[6] != 0;
                }
                break;
            }
            case rec::FORMULA: {
                if (d.size() < 20) return false;
                if (col >= kMaxCols) break;
                const size_t index = b.size();
                Cell& c = b.add(row, col);
                if (u16(p + 12) != 0xFFFF) {
                    number(c, xf, f64(p + 6));
                    break;
                }
                switch (p[6]) {
                case 0:  // text, in the STRING record that follows
                    c.kind = CellKind::Text;
                    pendingString = index;
                    break;
                case 1:
                    c.kind = CellKind::Bool;
                    c.boolean = p[8] != 0;
                    break;
                case 2:
                    c.kind = CellKind::Error;
                    c.error = p[8];
                    break;
                case 3:
                    c.kind = CellKind::Text;  // the empty text
                    break;
                default:
                    return false;
                }
                break;
            }
            default:
                break;
            }
        }
        return false;  // cut off before its EOF
    }

    std::span<const uint8_t> s_;
    bool date1904_ = false;
    std::vector<uint16_t> xfFormat_;
    std::unordered_map<uint16_t, bool> formatIsDate_;
    std::vector<BoundSheet> bound_;
    std::vector<std::string> strings_;
    size_t sheetBytesLeft_ = 0;
    uint64_t textBytes_ = 0;
    const uint64_t textBudget_;
};

}  // namespace

ReadResult readWorkbook(std::span<const uint8_t> bytes) {
    ReadResult result;
    auto cfb = cfb::Reader::open(bytes);
    if (cfb.error() != cfb::Error::None) {
        // A bare BIFF2-4 worksheet file is no container but starts with its BOF record.
        const bool oldBiff = bytes.size() >= 4 && bytes[0] == 0x09 &&
                             (bytes[1] == 0x00 || bytes[1] == 0x02 || bytes[1] == 0x04);
        result.error = cfb.error() == cfb::Error::Damaged ? ReadError::Damaged
                       : oldBiff                          ? ReadError::NotBiff8
                                                          : ReadError::NotCompoundFile;
        return result;
    }
    auto stream = cfb.readRootStream(u"Workbook");
    if (!stream && cfb.error() == cfb::Error::None) stream = cfb.readRootStream(u"Book");
    if (!stream) {
        result.error = cfb.error() == cfb::Error::Damaged ? ReadError::Damaged : ReadError::NotCompoundFile;
        return result;
    }
    Workbook book;
    BiffReader reader(*stream);
    result.error = reader.run(book);
    if (result.error == ReadError::None) result.workbook = std::move(book);
    return result;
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
