// libFuzzer entry over the whole .xls reading path. Inputs that start like a compound file go
// in as they are; any other input is also taken as a bare workbook stream and wrapped in a
// container first, so that mutations reach the record parser without breaking the container.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "xls/biff_reader.h"
#include "xls/compound.h"

namespace {

void check(const qv::xls::ReadResult& result) {
    if (!result.workbook) return;
    // Every value the model counts must be found at a position inside the used range.
    for (const auto& sheet : result.workbook->sheets) {
        if (sheet.empty()) {
            if (sheet.valueCount() != 0) __builtin_trap();
            continue;
        }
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
    check(qv::xls::readWorkbook(bytes));
    static const uint8_t kSignature[4] = {0xD0, 0xCF, 0x11, 0xE0};
    if (size < 4 || std::memcmp(data, kSignature, 4) != 0) {
        const auto file =
            qv::xls::cfb::write({{u"Workbook", std::vector<uint8_t>(bytes.begin(), bytes.end())}});
        check(qv::xls::readWorkbook(file));
    }
    return 0;
}
