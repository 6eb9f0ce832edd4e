#include "xls/csv_reader.h"

#include <algorithm>
#include <cstring>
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
    // The bytes that end an unquoted field. GBK's trail bytes are 0x40 and above, so none of
    // these is ever half of a character.
    bool ends[256] = {};
    ends[uint8_t(sep)] = ends[uint8_t('\r')] = ends[uint8_t('\n')] = true;
    int32_t row = 0, col = 0;
    std::string quoted;  // a quoted field with doubled quotes or text after it, put together
    auto endField = [&](std::string_view field) {
        if (col >= kMaxColumns) throw detail::LimitPassed{Limit::Columns};
        if (!field.empty() && col < kSheetColumns) {
            Cell& c = b.add(row, col);
            c.kind = CellKind::Text;
            c.text.assign(field);
        }
        ++col;
    };
    const char* const data = s.data();
    const size_t n = s.size();
    size_t i = 0;
    // Each turn reads one field and what ends it: a separator, a line end or the file's end.
    while (i < n) {
        std::string_view field;
        if (data[i] == '"') {
            // A quoted field: separators and line breaks inside are text, "" is one quote.
            const size_t open = i;
            size_t j = i + 1;
            const char* close = static_cast<const char*>(std::memchr(data + j, '"', n - j));
            bool built = false;  // in `quoted`
            if (close && (close + 1 == data + n || close[1] != '"')) {
                field = std::string_view(data + j, size_t(close - (data + j)));
                j = size_t(close - data);
            } else {
                built = true;
                quoted.clear();
                while (close && close + 1 < data + n && close[1] == '"') {
                    quoted.append(data + j, size_t(close - (data + j)) + 1);
                    j = size_t(close - data) + 2;
                    close = static_cast<const char*>(std::memchr(data + j, '"', n - j));
                }
                if (!close) {
                    // No closing quote: the rest of the file would be one field.
                    result.error = ReadError::UnterminatedQuote;
                    result.line = lineOf(s, open);
                    return;
                }
                quoted.append(data + j, size_t(close - (data + j)));
                j = size_t(close - data);
                field = quoted;
            }
            // After the closing quote, what follows up to the separator joins the field.
            i = j + 1;
            if (i < n && !ends[uint8_t(data[i])]) {
                const size_t from = i;
                while (i < n && !ends[uint8_t(data[i])]) ++i;
                if (!built) quoted.assign(field);
                quoted.append(data + from, i - from);
                field = quoted;
            }
        } else {
            // Unquoted: a quote inside is text.
            const size_t from = i;
            while (i < n && !ends[uint8_t(data[i])]) ++i;
            field = std::string_view(data + from, i - from);
        }
        endField(field);
        if (i >= n) break;  // the last line without its line end
        const char c = data[i++];
        if (c == sep) {
            if (i >= n) endField({});  // a separator last of all ends one more, empty, field
            continue;
        }
        if (c == '\r' && i < n && data[i] == '\n') ++i;
        ++row;
        col = 0;
        if (row >= kMaxRows && i < n) throw detail::LimitPassed{Limit::Rows};
    }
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
