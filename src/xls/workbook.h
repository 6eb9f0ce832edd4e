// The workbook model every reader fills (.xls, .xlsx, .csv): sheets of typed cells, texts in GBK.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv::xls {

// Columns a sheet holds (A..IV); readers leave out cells further right.
inline constexpr int32_t kSheetColumns = 256;

enum class CellKind : uint8_t { Empty, Text, Number, Date, Bool, Error };

struct Cell {
    CellKind kind = CellKind::Empty;
    bool boolean = false;  // Bool
    uint8_t error = 0;     // Error: the file's error code, see errorName()
    // Number; for Date the serial day number of the 1900 system (days since 1899-12-30,
    // time of day as the fraction), whatever date system the file used.
    double number = 0;
    std::string text;  // Text, in GBK
};

// "#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A"; "#ERR!" for other codes.
std::string_view errorName(uint8_t code);

namespace detail {
class SheetBuilder;
}

class Sheet {
public:
    std::string name;  // GBK

    // The used range: the bounding box of every cell record present, blank cells included,
    // zero-based and inclusive. A sheet without cell records is empty().
    bool empty() const { return lastRow_ < firstRow_; }
    int32_t firstRow() const { return firstRow_; }
    int32_t lastRow() const { return lastRow_; }
    int32_t firstCol() const { return firstCol_; }
    int32_t lastCol() const { return lastCol_; }

    // An Empty cell for any position without a value, negative or out of range included.
    const Cell& cell(int32_t row, int32_t col) const;

    // The number of cells that hold a value (blank cells not counted).
    size_t valueCount() const { return cells_.size(); }

private:
    friend class detail::SheetBuilder;
    int32_t firstRow_ = 0, lastRow_ = -1, firstCol_ = 0, lastCol_ = -1;
    // Cells with values, ordered by row then column. Row r's cells are
    // [rowStart_[r - rowBase_], rowStart_[r - rowBase_ + 1]) of cols_ and cells_.
    int32_t rowBase_ = 0;
    std::vector<uint32_t> rowStart_;
    std::vector<uint8_t> cols_;
    std::vector<Cell> cells_;
};

struct Workbook {
    std::vector<Sheet> sheets;  // worksheets in tab order; chart and macro sheets left out
    // Read from a text file: its one sheet is named after the file and also answers to
    // "sheet1", the name rosters are imported from.
    bool fromText = false;

    // ASCII case-insensitive: "sheet1" finds "Sheet1". The first match; nullptr when none.
    // The one sheet of a text file is found by its own name and by "sheet1".
    const Sheet* sheetByName(std::string_view gbkName) const;
};

}  // namespace qv::xls
