// The two files a balancing reads from the data folder (the roster's other columns, the last
// balancing's record) are whatever is there: any bytes must parse or be refused, and what
// parses must write back to the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "balance/balance_record.h"
#include "balance/roster_columns.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (const auto columns = qv::balance::parseRosterColumns(bytes)) {
        const auto again =
            qv::balance::parseRosterColumns(qv::balance::formatRosterColumns(*columns));
        if (!again || again->values != columns->values || again->titles != columns->titles)
            std::abort();
        std::vector<qv::balance::Student> students(columns->ids.size());
        for (std::size_t i = 0; i < students.size(); ++i) {
            students[i].id = columns->ids[i];
            students[i].name = columns->names[i];
        }
        for (const auto& title : columns->titles) {
            const auto column = qv::balance::rosterColumn(*columns, title, students);
            if (!column) std::abort();
        }
    }
    if (const auto record = qv::balance::parseRecord(bytes)) {
        const auto again = qv::balance::parseRecord(qv::balance::formatRecord(*record));
        if (!again || again->seed != record->seed ||
            again->columns.size() != record->columns.size())
            std::abort();
    }
    return 0;
}
