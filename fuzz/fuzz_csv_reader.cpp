// libFuzzer entry over text rosters: the content check that tells workbooks apart, then the
// CSV reader (encodings, separators, quotes, line breaks).
#include <cstddef>
#include <cstdint>
#include <span>

#include "xls/csv_reader.h"
#include "xls/workbook_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    if (qv::xls::detectKind(bytes) != qv::xls::FileKind::Text) return 0;
    const auto result = qv::xls::readWorkbookBytes(bytes, "roster");
    if (result.workbook.has_value() != (result.error == qv::xls::ReadError::None)) __builtin_trap();
    if (!result.workbook) return 0;
    const auto& book = *result.workbook;
    // One sheet, found as sheet1; every cell a non-empty text inside the used range.
    if (book.sheets.size() != 1 || book.sheetByName("sheet1") != &book.sheets[0]) __builtin_trap();
    const auto& sheet = book.sheets[0];
    if (sheet.empty()) {
        if (sheet.valueCount() != 0) __builtin_trap();
        return 0;
    }
    size_t seen = 0;
    for (int32_t r = sheet.firstRow(); r <= sheet.lastRow(); ++r)
        for (int32_t c = sheet.firstCol(); c <= sheet.lastCol(); ++c) {
            const auto& cell = sheet.cell(r, c);
            if (cell.kind == qv::xls::CellKind::Empty) continue;
            if (cell.kind != qv::xls::CellKind::Text || cell.text.empty()) __builtin_trap();
            ++seen;
        }
    if (seen != sheet.valueCount()) __builtin_trap();
    return 0;
}
