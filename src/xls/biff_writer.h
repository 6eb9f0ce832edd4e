// Writing Excel 97-2003 (BIFF8) workbooks: text, number and SUM formula cells.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::xls {

struct OutCell {
    enum class Kind : uint8_t { Empty, Text, Number, Sum };
    Kind kind = Kind::Empty;
    // The cell's number format is "@" (text): what users type there later stays text. An
    // Empty cell with it is still written (as a blank cell) so the column keeps the format.
    bool textFormat = false;
    // A Number shown with two decimals ("0.00"); the stored value keeps every digit.
    bool twoDecimals = false;
    std::string text;   // Text, in GBK (at most 32,767 characters)
    double number = 0;  // Number; for Sum the cached result readers show before recalculating
    // Sum: SUM(first:last) over the zero-based inclusive range, relative references.
    int32_t firstRow = 0, firstCol = 0, lastRow = 0, lastCol = 0;

    static OutCell makeText(std::string gbk, bool asTextFormat = false);
    static OutCell makeNumber(double value, bool withTwoDecimals = false);
    static OutCell makeSum(int32_t firstRow, int32_t firstCol, int32_t lastRow, int32_t lastCol,
                           double cached);
};

struct OutSheet {
    std::string name;  // GBK; 1 to 31 characters, none of : \ / ? * [ ], unique ignoring ASCII case
    std::vector<std::vector<OutCell>> rows;  // rows[r][c], zero-based; rows may differ in length
};

enum class WriteError {
    None,
    NoSheets,
    BadSheetName,    // empty, too long, a forbidden character or a repeated name
    TooManyRows,     // more than 65,536
    TooManyColumns,  // more than 256
    TextTooLong,     // a text of more than 32,767 characters
    BadFormula,      // a SUM range outside the sheet's limits or reversed
};

struct WriteResult {
    std::vector<uint8_t> bytes;  // the whole .xls file; empty unless error is None
    WriteError error = WriteError::None;
    int32_t sheet = -1, row = -1, col = -1;  // where the error was found, when it has a place
};

// The same input gives the same bytes.
WriteResult writeWorkbook(const std::vector<OutSheet>& sheets);

// A sheet of text-formatted cells read where they live, so a large grid is written without
// a copy: `cell` gives the GBK text of each of rows x columns cells (empty: a blank cell
// that keeps the text format). The texts must stay in place until the writing returns.
struct TextSheet {
    std::string name;
    int32_t rows = 0, columns = 0;
    std::function<std::string_view(int32_t row, int32_t col)> cell;
};

// The same bytes as the OutSheet of the same cells: makeText(text, true) for each text and
// a blank cell with the text format for each empty one.
WriteResult writeWorkbook(const TextSheet& sheet);

// A plain sentence for users, in GBK; empty for None.
std::string_view describe(WriteError error);

}  // namespace qv::xls
