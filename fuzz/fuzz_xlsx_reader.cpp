// libFuzzer entry over the .xlsx reading path. Inputs that start like a ZIP go in as they
// are; any other input is also taken as the XML of a sheet, of the shared strings and of the
// styles of a small package (stored, with right checksums), so that mutations reach the XML
// and cell parsers without breaking the container.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "support/zip_writer.h"
#include "xls/xlsx_reader.h"

namespace {

void check(const qv::xls::ReadResult& result) {
    if (result.workbook.has_value() != (result.error == qv::xls::ReadError::None)) __builtin_trap();
    // A refusal for size names the limit that was passed.
    if ((result.error == qv::xls::ReadError::TooLarge) != (result.limit != qv::xls::Limit::None))
        __builtin_trap();
    if (!result.workbook) return;
    // Every value the model counts must be found at a position inside the used range.
    for (const auto& sheet : result.workbook->sheets) {
        if (sheet.empty()) {
            if (sheet.valueCount() != 0) __builtin_trap();
            continue;
        }
        size_t visited = 0;
        sheet.forEachValue([&](int32_t, int32_t, const qv::xls::Cell&) { ++visited; });
        if (visited != sheet.valueCount()) __builtin_trap();
        if (sheet.lastFilledRow() > sheet.lastRow() ||
            (sheet.lastFilledRow() >= 0 && sheet.lastFilledRow() < sheet.firstRow()))
            __builtin_trap();
        const int64_t area = int64_t(sheet.lastRow() - sheet.firstRow() + 1) *
                             (sheet.lastCol() - sheet.firstCol() + 1);
        if (area > (int64_t(1) << 20)) continue;  // keeps executions fast
        size_t seen = 0;
        for (int32_t r = sheet.firstRow(); r <= sheet.lastRow(); ++r)
            for (int32_t c = sheet.firstCol(); c <= sheet.lastCol(); ++c)
                seen += sheet.cell(r, c).kind != qv::xls::CellKind::Empty;
        if (seen != sheet.valueCount()) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    check(qv::xls::readXlsx(bytes));
    if (size >= 2 && data[0] == 'P' && data[1] == 'K') return 0;
    const std::string xml(reinterpret_cast<const char*>(data), size);
    auto parts =
        qv::testing::xlsxParts({{"Sheet1", xml}}, xml, xml, "<workbookPr date1904=\"1\"/>");
    for (auto& p : parts) p.deflate = false;
    const std::string file = qv::testing::makeZip(parts);
    check(qv::xls::readXlsx(std::span(reinterpret_cast<const uint8_t*>(file.data()), file.size())));
    return 0;
}
