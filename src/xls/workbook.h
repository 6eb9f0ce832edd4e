// The workbook model every reader fills (.xls, .xlsx, .csv): sheets of typed cells, texts in GBK.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv::xls {

// Columns a sheet holds (A..IV); readers leave out cells further right.
inline constexpr int32_t kSheetColumns = 256;

// Limits no real roster comes near; a workbook beyond one is refused as TooLarge, naming it.
// They hold the memory a read takes to a few hundred megabytes whatever the file claims.
inline constexpr int32_t kMaxRows = 1048576;    // rows of a sheet
inline constexpr int32_t kMaxColumns = 16384;   // columns of a sheet (A..XFD)
inline constexpr size_t kMaxCells = 4000000;    // cells holding a value, all sheets together
inline constexpr size_t kMaxStrings = 4000000;  // items of a shared-string table
inline constexpr uint64_t kMaxTextBytes = uint64_t(256) << 20;  // text of all cells together

// Which limit a refused workbook passed.
enum class Limit : uint8_t {
    None,
    FileSize,  // of the file itself
    Entries,   // files in a ZIP package
    PartSize,  // one part of a package, inflated
    Inflated,  // all parts of a package together, inflated
    Rows,
    Columns,
    Cells,
    Strings,
    TextBytes,
    Memory,  // the machine's memory ran out first
};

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

    // Calls f(row, col, cell) for each cell that holds a value, by row then column: the cost
    // of the cells there are, not of the used range's area.
    template <class F>
    void forEachValue(F&& f) const {
        for (size_t r = 0; r + 1 < rowStart_.size(); ++r)
            for (uint32_t i = rowStart_[r]; i < rowStart_[r + 1]; ++i)
                f(rowBase_ + int32_t(r), int32_t(cols_[i]), cells_[i]);
    }

    // The last row with a cell that shows something (not blank, not the empty text); -1
    // when there is none. Formatted blank cells further down are no rows of data.
    int32_t lastFilledRow() const { return lastFilledRow_; }

  private:
    friend class detail::SheetBuilder;
    int32_t firstRow_ = 0, lastRow_ = -1, firstCol_ = 0, lastCol_ = -1;
    int32_t lastFilledRow_ = -1;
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
