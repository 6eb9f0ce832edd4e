// Table files come from disk and may be damaged or foreign: opening any bytes must either
// refuse them or give a table whose every record and field reads without going out of bounds.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tables/table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto table = qv::tables::Table::fromBytes(std::vector<uint8_t>(data, data + size));
    if (!table) return 0;
    size_t sum = 0;
    for (table->goFirst(); !table->pastLast(); table->goNext()) {
        for (int f = 0; f <= table->fieldCount() + 1; ++f) {
            sum += table->readText(f).size();
            sum += static_cast<size_t>(table->readInt(f));
            sum += table->fieldName(f).size();
        }
    }
    table->appendBlankRecord();
    for (int f = 1; f <= table->fieldCount(); ++f) {
        table->writeText(f, "\xD5\xC5\xC8\xFD\xC0\xEE\xCB\xC4\xCD\xF5\xCE\xE5\xD5\xD4\xC1\xF9");
        table->writeNumber(f, -2.5);
    }
    table->removeAllRecords();
    return static_cast<int>(sum & 0);
}
