#include "xls/csv_reader.h"

#include <algorithm>
#include <string>

#include "text/byte_order_marks.h"
#include "text/codec.h"
#include "xls/sheet_builder.h"
#include "xls/xml.h"

namespace qv::xls {

namespace {

// Every byte sequence forms a GB18030 character: one byte below 0x80, two bytes (lead
// 0x81-0xFE, trail 0x40-0x7E or 0x80-0xFE), or four (lead, digit, lead, digit).
bool validGb18030(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size();
    for (size_t i = 0; i < n;) {
        const unsigned b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        if (b == 0x80 || b == 0xFF || i + 1 >= n) return false;
        const unsigned t = p[i + 1];
        if ((t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFE)) {
            i += 2;
        } else if (t >= 0x30 && t <= 0x39 && i + 3 < n && p[i + 2] >= 0x81 && p[i + 2] <= 0xFE &&
                   p[i + 3] >= 0x30 && p[i + 3] <= 0x39) {
            i += 4;
        } else {
            return false;
        }
    }
    return true;
}

// Text for people has no control characters but tab and line ends; binary files do.
bool plainText(std::string_view gb) {
    return std::none_of(gb.begin(), gb.end(), [](char c) {
        const unsigned char b = static_cast<unsigned char>(c);
        return b < 0x20 && b != '\t' && b != '\n' && b != '\r';
    });
}

// The text as GB18030 bytes (GBK where it can be), or false when the bytes are no text.
bool decodeText(std::span<const uint8_t> bytes, std::string& out) {
    const std::string_view s(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (s.size() >= 2 && (s.substr(0, 2) == text::kUtf16LittleEndianBom ||
                          s.substr(0, 2) == text::kUtf16BigEndianBom)) {
        if (s.size() % 2 != 0) return false;
        const bool little = s.substr(0, 2) == text::kUtf16LittleEndianBom;
        std::u16string wide;
        wide.reserve(s.size() / 2 - 1);
        for (size_t i = 2; i < s.size(); i += 2) {
            const auto a = static_cast<unsigned char>(s[i]),
                       b = static_cast<unsigned char>(s[i + 1]);
            wide.push_back(little ? char16_t(a | b << 8) : char16_t(a << 8 | b));
        }
        out = text::utf16ToGbk(wide);
        return plainText(out);
    }
    const bool bom = s.substr(0, 3) == text::kUtf8Bom;
    const std::string_view body = bom ? s.substr(text::kUtf8Bom.size()) : s;
    if (xml::validXmlUtf8(body)) {
        if (std::all_of(body.begin(), body.end(), [](char c) { return (unsigned char)c < 0x80; }))
            out.assign(body);
        else
            out = text::utf8ToGbk(body);
        return true;
    }
    if (bom || !validGb18030(body) || !plainText(body)) return false;
    out.assign(body);  // GB18030 already: kept byte for byte
    return true;
}

// The separator of the first record: the semicolon when it has more of them than commas and
// tabs, else a tab when it has more tabs than commas.
char separatorOf(std::string_view s) {
    size_t tabs = 0, commas = 0, semicolons = 0;
    bool quoted = false;
    for (const char c : s) {
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        if (c == '\n' || c == '\r') break;
        tabs += c == '\t';
        commas += c == ',';
        semicolons += c == ';';
    }
    if (semicolons > commas && semicolons > tabs) return ';';
    return tabs > commas ? '\t' : ',';
}

// The line (from 1) that position `at` is on; CR LF, LF and CR alone each end a line.
int32_t lineOf(std::string_view s, size_t at) {
    int32_t line = 1;
    for (size_t i = 0; i < at; ++i)
        if (s[i] == '\n' || (s[i] == '\r' && (i + 1 >= s.size() || s[i + 1] != '\n'))) ++line;
    return line;
}

void readCsvInto(std::span<const uint8_t> bytes, std::string_view gbkSheetName,
                 ReadResult& result) {
    std::string s;
    if (bytes.empty() || !decodeText(bytes, s)) {
        result.error = ReadError::NotWorkbook;
        return;
    }
    // Markup (a web page or an XML file saved under a workbook's name) is no table.
    const size_t first = s.find_first_not_of(" \t\r\n");
    if (first != s.npos && s[first] == '<') {
        result.error = ReadError::NotWorkbook;
        return;
    }
    const char sep = separatorOf(s);
    detail::Budget budget;
    detail::SheetBuilder b(budget);
    // Every cell ends at a separator or a line end: room for them all at once, held to what a
    // workbook may have (a file of separators only has no cells at all).
    b.reserve(size_t(std::count(s.begin(), s.end(), sep) + std::count(s.begin(), s.end(), '\n')) +
              1);
    int32_t row = 0, col = 0;
    std::string field;
    bool pending = false;    // the record has begun
    bool fieldStart = true;  // nothing of the current field read yet
    auto endField = [&] {
        if (col >= kMaxColumns) throw detail::LimitPassed{Limit::Columns};
        if (!field.empty() && col < kSheetColumns) {
            Cell& c = b.add(row, col);
            c.kind = CellKind::Text;
            c.text = field;
        }
        field.clear();
        fieldStart = true;
        ++col;
    };
    auto endRecord = [&] {
        endField();
        ++row;
        col = 0;
        pending = false;
    };
    const size_t n = s.size();
    for (size_t i = 0; i < n; ++i) {
        const char c = s[i];
        if (c == '"' && fieldStart) {
            // A quoted field: separators and line breaks inside are text, "" is one quote.
            pending = true;
            size_t j = i + 1;
            for (; j < n; ++j) {
                if (s[j] != '"') {
                    field += s[j];
                } else if (j + 1 < n && s[j + 1] == '"') {
                    field += '"';
                    ++j;
                } else {
                    break;
                }
            }
            if (j >= n) {
                // No closing quote: the rest of the file would be one field.
                result.error = ReadError::UnterminatedQuote;
                result.line = lineOf(s, i);
                return;
            }
            i = j;  // at the closing quote; what follows up to the separator joins the field
            fieldStart = false;
            continue;
        }
        if (c == sep) {
            pending = true;
            endField();
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < n && s[i + 1] == '\n') ++i;
            endRecord();
            if (row >= kMaxRows && i + 1 < n) throw detail::LimitPassed{Limit::Rows};
        } else {
            pending = true;
            fieldStart = false;
            field += c;
        }
    }
    if (pending) endRecord();
    Workbook book;
    book.fromText = true;
    Sheet& sheet = book.sheets.emplace_back();
    sheet.name = std::string(gbkSheetName);
    b.finish(sheet);
    result.workbook = std::move(book);
}

}  // namespace

ReadResult readCsv(std::span<const uint8_t> bytes, std::string_view gbkSheetName) {
    return detail::guardedRead(
        [&](ReadResult& result) { readCsvInto(bytes, gbkSheetName, result); });
}

}  // namespace qv::xls
