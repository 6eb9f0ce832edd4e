#include "xls/biff_writer.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>

#include "platform/files.h"
#include "text/codec.h"
#include "text/texts.h"
#include "xls/compound.h"
#include "xls/records.h"

namespace qv::xls {

OutCell OutCell::makeText(std::string gbk, bool asTextFormat) {
    OutCell c;
    c.kind = Kind::Text;
    c.text = std::move(gbk);
    c.textFormat = asTextFormat;
    return c;
}

OutCell OutCell::makeNumber(double value, bool withTwoDecimals) {
    OutCell c;
    c.kind = Kind::Number;
    c.number = value;
    c.twoDecimals = withTwoDecimals;
    return c;
}

OutCell OutCell::makeSum(int32_t firstRow, int32_t firstCol, int32_t lastRow, int32_t lastCol,
                         double cached) {
    OutCell c;
    c.kind = Kind::Sum;
    c.firstRow = firstRow;
    c.firstCol = firstCol;
    c.lastRow = lastRow;
    c.lastCol = lastCol;
    c.number = cached;
    return c;
}

std::string_view describe(WriteError error) {
    switch (error) {
        case WriteError::None:
            return "";
        case WriteError::NoSheets:
            return texts::workbook::noSheets;
        case WriteError::BadSheetName:
            return texts::workbook::badSheetName;
        case WriteError::TooManyRows:
            return texts::workbook::tooManyRows;
        case WriteError::TooManyColumns:
            return texts::workbook::tooManyColumns;
        case WriteError::TextTooLong:
            return texts::workbook::textTooLong;
        case WriteError::BadFormula:
            return texts::workbook::badFormula;
    }
    return "";
}

namespace {

constexpr int32_t kMaxRows = 65536;
constexpr int32_t kMaxCols = 256;
constexpr size_t kMaxText = 32767;
constexpr uint16_t kXfGeneral = 15;  // the first cell XF after the 15 style XFs
constexpr uint16_t kXfText = 16;     // number format 49, "@"
constexpr uint16_t kFormatText = 49;
constexpr uint16_t kXfTwoDecimals = 17;  // built-in number format 2, "0.00"
constexpr uint16_t kFormatTwoDecimals = 2;
// In the cells' string numbers of a sheet whose every cell is written: a blank cell.
constexpr uint32_t kNoString = UINT32_MAX;

class Stream {
  public:
    std::vector<uint8_t> b;
    size_t lead = 0;  // bytes before the stream's first record, left for the container

    // A position as the stream's offsets count it.
    uint32_t offset() const { return uint32_t(b.size() - lead); }

    size_t begin(uint16_t id) {
        const size_t at = b.size();
        u16(id);
        u16(0);
        return at;
    }
    void end(size_t at) {
        const size_t len = b.size() - at - 4;
        b[at + 2] = uint8_t(len);
        b[at + 3] = uint8_t(len >> 8);
    }
    size_t dataLength(size_t at) const { return b.size() - at - 4; }
    void u8(uint8_t v) { b.push_back(v); }
    void u16(uint16_t v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    }
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
    }
    void f64(double v) {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        for (int i = 0; i < 8; ++i) b.push_back(uint8_t(bits >> (8 * i)));
    }
    void zeros(size_t n) { b.insert(b.end(), n, 0); }
    void bytes(const uint8_t* p, size_t n) { b.insert(b.end(), p, p + n); }
    void patch32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
    }
    // Characters after their flag byte: one byte each when all fit, else UTF-16LE.
    void chars(std::u16string_view s, bool wide) {
        for (char16_t c : s) wide ? u16(uint16_t(c)) : u8(uint8_t(c));
    }
};

bool needsWide(std::u16string_view s) {
    return std::any_of(s.begin(), s.end(), [](char16_t c) { return c > 0xFF; });
}

void bof(Stream& s, uint16_t type) {
    const size_t at = s.begin(rec::BOF);
    s.u16(rec::BIFF8_VERSION);
    s.u16(type);
    s.u16(0x0DBB);  // build and year of the writing program, as readers expect some
    s.u16(0x07CC);
    s.u32(0);       // file history flags
    s.u32(0x0006);  // lowest BIFF version that can read all the records
    s.end(at);
}

void simple(Stream& s, uint16_t id, std::initializer_list<uint16_t> words) {
    const size_t at = s.begin(id);
    for (uint16_t w : words) s.u16(w);
    s.end(at);
}

void xf(Stream& s, uint16_t format, uint16_t typeAndParent, uint8_t usedAttributes) {
    const size_t at = s.begin(rec::XF);
    s.u16(0);  // font
    s.u16(format);
    s.u16(typeAndParent);
    s.u8(0x20);  // bottom aligned, general horizontal alignment
    s.u8(0);
    s.u8(0);
    s.u8(usedAttributes);
    s.zeros(8);     // no borders
    s.u16(0x20C0);  // pattern colours: window text on window background
    s.end(at);
}

// The distinct texts of a workbook numbered in order of first use: open addressing with the
// hashes kept, so a table of a district's cells neither allocates per text nor hashes a text
// twice when it grows. The distinct texts are copied one after another, so comparing with
// them reads a small block instead of the caller's texts spread over its memory.
class TextNumbers {
  public:
    // The text's number, and whether it was new.
    std::pair<uint32_t, bool> add(std::string_view text) {
        const uint32_t tag = hashOf(text);
        for (size_t at = tag & mask_;; at = (at + 1) & mask_) {
            Slot& slot = slots_[at];
            if (slot.number == 0) {
                texts_.push_back({pool_.size(), text.size()});
                pool_.append(text);
                slot = {tag, uint32_t(texts_.size())};
                if (texts_.size() * 2 > slots_.size()) grow();
                return {uint32_t(texts_.size() - 1), true};
            }
            if (slot.tag == tag) {
                const Place& known = texts_[slot.number - 1];
                if (std::string_view(pool_).substr(known.at, known.size) == text)
                    return {slot.number - 1, false};
            }
        }
    }

  private:
    // Most cell texts are short: those are mixed from one word, the rest hashed as the
    // library does.
    static uint32_t hashOf(std::string_view text) {
        if (text.size() > 8) return uint32_t(std::hash<std::string_view>{}(text));
        uint64_t x = uint64_t(text.size()) << 60;
        for (size_t i = 0; i < text.size(); ++i) x ^= uint64_t(uint8_t(text[i])) << (8 * i);
        x ^= x >> 33;
        x *= 0xFF51AFD7ED558CCDull;
        x ^= x >> 33;
        x *= 0xC4CEB9FE1A85EC53ull;
        x ^= x >> 33;
        return uint32_t(x);
    }

    struct Slot {
        uint32_t tag = 0;     // the text's hash (low bits), which also picks its slot
        uint32_t number = 0;  // the text's number + 1; 0 while the slot is free
    };

    void grow() {
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        mask_ = slots_.size() - 1;
        for (const Slot& slot : old) {
            if (slot.number == 0) continue;
            size_t at = slot.tag & mask_;
            while (slots_[at].number != 0) at = (at + 1) & mask_;
            slots_[at] = slot;
        }
    }

    struct Place {
        size_t at, size;  // in pool_
    };

    std::vector<Slot> slots_ = std::vector<Slot>(1024);
    size_t mask_ = 1023;
    std::vector<Place> texts_;
    std::string pool_;
};

// Text strings shared by all sheets, in order of first use.
struct SharedStrings {
    std::vector<std::u16string> unique;
    TextNumbers index;
    // Each text cell's string, in writing order; kNoString for each blank cell too when
    // every cell is written.
    std::vector<uint32_t> cellString;
    size_t textCells = 0;
    size_t chars = 0;
};

bool validName(const std::u16string& name) {
    if (name.empty() || name.size() > 31 || name.front() == u'\'' || name.back() == u'\'')
        return false;
    return std::none_of(name.begin(), name.end(), [](char16_t c) {
        return c == u':' || c == u'\\' || c == u'/' || c == u'?' || c == u'*' || c == u'[' ||
               c == u']' || c < 0x20;
    });
}

std::u16string upperAscii(std::u16string s) {
    for (auto& c : s)
        if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
    return s;
}

void writeSst(Stream& s, const SharedStrings& sst) {
    const size_t count = sst.unique.size();
    const uint32_t perBucket = uint32_t(std::max<size_t>(8, (count + 127) / 128));
    struct Bucket {
        uint32_t streamPos;
        uint16_t recordOffset;
    };
    std::vector<Bucket> buckets;

    size_t recAt = s.begin(rec::SST);
    s.u32(uint32_t(sst.textCells));
    s.u32(uint32_t(count));
    auto room = [&] { return size_t(rec::MAX_RECORD_DATA) - s.dataLength(recAt); };
    auto next = [&] {
        s.end(recAt);
        recAt = s.begin(rec::CONTINUE);
    };
    for (size_t i = 0; i < count; ++i) {
        const std::u16string& str = sst.unique[i];
        const bool wide = needsWide(str);
        const size_t unit = wide ? 2 : 1;
        // The header and the first character stay in one record.
        if (room() < 3 + (str.empty() ? 0 : unit)) next();
        if (i % perBucket == 0) buckets.push_back({s.offset(), uint16_t(s.b.size() - recAt)});
        s.u16(uint16_t(str.size()));
        s.u8(wide ? 1 : 0);
        size_t done = 0;
        while (done < str.size()) {
            size_t n = std::min(str.size() - done, room() / unit);
            if (n == 0) {
                next();
                s.u8(wide ? 1 : 0);  // a continued string repeats its flag byte
                n = std::min(str.size() - done, room() / unit);
            }
            s.chars(std::u16string_view(str).substr(done, n), wide);
            done += n;
        }
    }
    s.end(recAt);

    // Where each bucket of strings starts, for readers that look strings up directly.
    const size_t at = s.begin(rec::EXTSST);
    s.u16(uint16_t(perBucket));
    for (const auto& b : buckets) {
        s.u32(b.streamPos);
        s.u16(b.recordOffset);
        s.u16(0);
    }
    s.end(at);
}

// A sheet's cells as the writer reads them. OutSheetCells over an OutSheet; TextSheetCells
// over a TextSheet's cell function, whose cells all carry the text format.
struct OutSheetCells {
    static constexpr bool everyCellWritten = false;
    const OutSheet& sheet;
    const std::string& name() const { return sheet.name; }
    size_t rows() const { return sheet.rows.size(); }
    size_t columns(size_t r) const { return sheet.rows[r].size(); }
    const OutCell& at(size_t r, size_t c) const { return sheet.rows[r][c]; }
};

struct TextCell {
    OutCell::Kind kind;
    std::string_view text;
    static constexpr bool textFormat = true, twoDecimals = false;
    static constexpr double number = 0;
    static constexpr int32_t firstRow = 0, firstCol = 0, lastRow = 0, lastCol = 0;
};

struct TextSheetCells {
    // Every cell carries the text format, so each one is written, empty or not.
    static constexpr bool everyCellWritten = true;
    const TextSheet& sheet;
    const std::string& name() const { return sheet.name; }
    size_t rows() const { return size_t(std::max(sheet.rows, 0)); }
    size_t columns(size_t) const { return size_t(std::max(sheet.columns, 0)); }
    TextCell at(size_t r, size_t c) const {
        const std::string_view text = sheet.cell(int32_t(r), int32_t(c));
        return {text.empty() ? OutCell::Kind::Empty : OutCell::Kind::Text, text};
    }
};

// The record of nearly every cell: its place, its format and up to four bytes, put down in
// one piece.
void smallCell(Stream& s, uint16_t id, uint16_t length, size_t r, size_t c, uint16_t xf,
               uint32_t tail) {
    const uint8_t record[14] = {uint8_t(id),          uint8_t(id >> 8),   uint8_t(length),
                                uint8_t(length >> 8), uint8_t(r),         uint8_t(r >> 8),
                                uint8_t(c),           uint8_t(c >> 8),    uint8_t(xf),
                                uint8_t(xf >> 8),     uint8_t(tail),      uint8_t(tail >> 8),
                                uint8_t(tail >> 16),  uint8_t(tail >> 24)};
    s.bytes(record, 4 + size_t(length));
}

template <class Cells>
void writeSheet(Stream& s, const Cells& sheet, const uint32_t*& nextString, bool first) {
    bof(s, rec::BOF_WORKSHEET);
    int32_t r0 = -1, r1 = -1, c0 = kMaxCols, c1 = -1;
    if constexpr (Cells::everyCellWritten) {
        // The used range is the whole sheet, known without looking at a cell.
        if (sheet.rows() > 0 && sheet.columns(0) > 0) {
            r0 = 0;
            r1 = int32_t(sheet.rows()) - 1;
            c0 = 0;
            c1 = int32_t(sheet.columns(0)) - 1;
        }
    } else {
        for (size_t r = 0; r < sheet.rows(); ++r)
            for (size_t c = 0; c < sheet.columns(r); ++c) {
                const auto& cell = sheet.at(r, c);
                if (cell.kind == OutCell::Kind::Empty && !cell.textFormat) continue;
                if (r0 < 0) r0 = int32_t(r);
                r1 = int32_t(r);
                c0 = std::min(c0, int32_t(c));
                c1 = std::max(c1, int32_t(c));
            }
    }
    {
        const size_t at = s.begin(rec::DIMENSIONS);
        s.u32(r0 < 0 ? 0 : uint32_t(r0));
        s.u32(r0 < 0 ? 0 : uint32_t(r1 + 1));
        s.u16(r0 < 0 ? 0 : uint16_t(c0));
        s.u16(r0 < 0 ? 0 : uint16_t(c1 + 1));
        s.u16(0);
        s.end(at);
    }
    if constexpr (Cells::everyCellWritten) {
        // Text or blank, as the first pass found each cell: the cells are not asked again.
        for (size_t r = 0; r < sheet.rows(); ++r)
            for (size_t c = 0; c < sheet.columns(r); ++c) {
                const uint32_t string = *nextString++;
                if (string == kNoString)
                    smallCell(s, rec::BLANK, 6, r, c, kXfText, 0);
                else
                    smallCell(s, rec::LABELSST, 10, r, c, kXfText, string);
            }
    } else {
        for (size_t r = 0; r < sheet.rows(); ++r)
            for (size_t c = 0; c < sheet.columns(r); ++c) {
                const auto& cell = sheet.at(r, c);
                const bool twoDecimals = cell.kind == OutCell::Kind::Number && cell.twoDecimals;
                const uint16_t xfIndex = cell.textFormat ? kXfText
                                         : twoDecimals   ? kXfTwoDecimals
                                                         : kXfGeneral;
                auto head = [&](uint16_t id) {
                    const size_t at = s.begin(id);
                    s.u16(uint16_t(r));
                    s.u16(uint16_t(c));
                    s.u16(xfIndex);
                    return at;
                };
                auto small = [&](uint16_t id, uint16_t length, uint32_t tail) {
                    smallCell(s, id, length, r, c, xfIndex, tail);
                };
                switch (cell.kind) {
                    case OutCell::Kind::Empty:
                        if (cell.textFormat) small(rec::BLANK, 6, 0);
                        break;
                    case OutCell::Kind::Text:
                        small(rec::LABELSST, 10, *nextString++);
                        break;
                    case OutCell::Kind::Number: {
                        const size_t at = head(rec::NUMBER);
                        s.f64(cell.number);
                        s.end(at);
                        break;
                    }
                    case OutCell::Kind::Sum: {
                        const size_t at = head(rec::FORMULA);
                        s.f64(cell.number);
                        s.u16(
                            0);  // no flags: the cached result stands until the reader recalculates
                        s.u32(0);
                        s.u16(9 + 4);
                        s.u8(0x25);  // area reference, relative rows and columns
                        s.u16(uint16_t(cell.firstRow));
                        s.u16(uint16_t(cell.lastRow));
                        s.u16(uint16_t(0xC000 | cell.firstCol));
                        s.u16(uint16_t(0xC000 | cell.lastCol));
                        s.u8(0x42);  // function with a variable argument count, value class
                        s.u8(1);     // one argument
                        s.u16(4);    // SUM
                        s.end(at);
                        break;
                    }
                }
            }
    }
    // WINDOW2: grid lines, headers, zeros, outline symbols; the first sheet is the one shown.
    simple(s, rec::WINDOW2, {uint16_t(first ? 0x06B6 : 0x00B6), 0, 0, 0x0040, 0, 0, 0, 0, 0});
    simple(s, rec::EOF_, {});
}

template <class Cells>
WriteResult writeBook(const std::vector<Cells>& sheets) {
    WriteResult result;
    auto fail = [&](WriteError e, int32_t sheet, int32_t row = -1, int32_t col = -1) {
        result.error = e;
        result.sheet = sheet;
        result.row = row;
        result.col = col;
        return result;
    };
    if (sheets.empty()) return fail(WriteError::NoSheets, -1);
    if (sheets.size() > 0xFFFF) return fail(WriteError::BadSheetName, 0xFFFF);

    std::vector<std::u16string> names;
    SharedStrings sst;
    size_t cells = 0;
    for (const auto& sheet : sheets)
        for (size_t r = 0; r < sheet.rows(); ++r) cells += sheet.columns(r);
    // At most one string per cell; the index grows with the distinct texts.
    sst.cellString.reserve(cells);
    for (size_t i = 0; i < sheets.size(); ++i) {
        const Cells& sheet = sheets[i];
        const int32_t si = int32_t(i);
        names.push_back(text::gbkToUtf16(sheet.name()));
        if (!validName(names.back())) return fail(WriteError::BadSheetName, si);
        for (size_t k = 0; k < i; ++k)
            if (upperAscii(names[k]) == upperAscii(names.back()))
                return fail(WriteError::BadSheetName, si);
        if (sheet.rows() > size_t(kMaxRows)) return fail(WriteError::TooManyRows, si, kMaxRows);
        for (size_t r = 0; r < sheet.rows(); ++r) {
            const size_t columns = sheet.columns(r);
            if (columns > size_t(kMaxCols))
                return fail(WriteError::TooManyColumns, si, int32_t(r), kMaxCols);
            for (size_t c = 0; c < columns; ++c) {
                const auto& cell = sheet.at(r, c);
                if constexpr (Cells::everyCellWritten) {
                    if (cell.kind != OutCell::Kind::Text) sst.cellString.push_back(kNoString);
                }
                if (cell.kind == OutCell::Kind::Text) {
                    const auto [number, added] = sst.index.add(cell.text);
                    sst.cellString.push_back(number);
                    ++sst.textCells;
                    if (!added) continue;
                    std::u16string utf16 = text::gbkToUtf16(cell.text);
                    if (utf16.size() > kMaxText)
                        return fail(WriteError::TextTooLong, si, int32_t(r), int32_t(c));
                    sst.chars += utf16.size();
                    sst.unique.push_back(std::move(utf16));
                } else if (cell.kind == OutCell::Kind::Sum) {
                    if (cell.firstRow < 0 || cell.firstCol < 0 || cell.firstRow > cell.lastRow ||
                        cell.firstCol > cell.lastCol || cell.lastRow >= kMaxRows ||
                        cell.lastCol >= kMaxCols)
                        return fail(WriteError::BadFormula, si, int32_t(r), int32_t(c));
                }
            }
        }
    }

    // The records go straight into the buffer that becomes the file: room for the container
    // in front, and enough behind that it never moves.
    Stream s;
    s.lead = cfb::kSingleStreamLead;
    s.b.reserve(
        cfb::singleFrameCapacity(8192 + sst.chars * 2 + sst.unique.size() * 4 + cells * 18));
    platform::adviseLargePages(s.b.data(), s.b.capacity());
    s.b.resize(s.lead);
    bof(s, rec::BOF_GLOBALS);
    simple(s, rec::CODEPAGE, {1200});  // UTF-16
    simple(s, rec::WINDOW1, {0, 0, 0x3A5C, 0x23BE, 0x0038, 0, 0, 1, 0x0258});
    simple(s, rec::DATEMODE, {0});
    // Fonts 0-3 (readers skip index 4): SimSun 11 pt, GB2312 character set.
    for (int i = 0; i < 4; ++i) {
        const size_t at = s.begin(rec::FONT);
        s.u16(220);
        s.u16(0);
        s.u16(0x7FFF);
        s.u16(400);
        s.u16(0);
        s.u8(0);
        s.u8(0);
        s.u8(0x86);
        s.u8(0);
        const std::u16string font = text::gbkToUtf16(texts::workbook::fontName);
        s.u8(uint8_t(font.size()));
        s.u8(1);
        s.chars(font, true);
        s.end(at);
    }
    // Fifteen style XFs, then the cell XFs: General, "@" and "0.00".
    for (int i = 0; i < 15; ++i) xf(s, 0, 0xFFF5, i == 0 ? 0x00 : 0xF4);
    xf(s, 0, 0x0001, 0x00);
    xf(s, kFormatText, 0x0001, 0x04);  // the number format differs from the parent style's
    xf(s, kFormatTwoDecimals, 0x0001, 0x04);
    simple(s, rec::STYLE, {0x8000, 0xFF00});  // "Normal" is built-in style 0 on XF 0
    std::vector<size_t> boundAt;
    for (const auto& name : names) {
        const size_t at = s.begin(rec::BOUNDSHEET);
        boundAt.push_back(s.b.size());
        s.u32(0);  // the sheet's BOF position, set below
        s.u8(0);   // visible
        s.u8(rec::SHEET_WORKSHEET);
        const bool wide = needsWide(name);
        s.u8(uint8_t(name.size()));
        s.u8(wide ? 1 : 0);
        s.chars(name, wide);
        s.end(at);
    }
    writeSst(s, sst);
    simple(s, rec::EOF_, {});

    const uint32_t* nextString = sst.cellString.data();
    for (size_t i = 0; i < sheets.size(); ++i) {
        s.patch32(boundAt[i], s.offset());
        writeSheet(s, sheets[i], nextString, i == 0);
    }
    result.bytes = cfb::writeSingle(u"Workbook", std::move(s.b));
    return result;
}

}  // namespace

WriteResult writeWorkbook(const std::vector<OutSheet>& sheets) {
    std::vector<OutSheetCells> cells;
    cells.reserve(sheets.size());
    for (const auto& sheet : sheets) cells.push_back({sheet});
    return writeBook(cells);
}

WriteResult writeWorkbook(const TextSheet& sheet) {
    return writeBook(std::vector<TextSheetCells>{{sheet}});
}

}  // namespace qv::xls
