// Opening a division table, reading every field of every record, appending 10,000 records
// and closing (which writes the table back).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "platform/files.h"
#include "tables/schema.h"
#include "tables/store.h"

using namespace qv::tables;
namespace fs = std::filesystem;

namespace {

// Times full cycles of opening, using and closing a division table on disk. This function builds
// the records in memory and writes them out as a file for the benchmarks. The reading benchmark
// goes over the same file in every iteration, while the appending one puts an empty table back
// first. Fields are numbered from 1.
fs::path makeTable(int records) {
    const fs::path path =
        fs::temp_directory_path() / ("quorvel-bench-" + std::to_string(records) + ".edb");
    auto table = Table::fromBytes(emptyTableImage(TableKind::Division));
    for (int i = 0; i < records; ++i) {
        table->appendBlankRecord();
        table->writeText(1, std::to_string(100000 + i));
        table->writeText(2, "\xD5\xC5\xC8\xFD");
        table->writeText(3, i % 2 ? "\xC4\xD0" : "\xC5\xAE");
        // Values stay within 0 to 99: record 20 gets 44 in field 4, from 144 % 100.
        for (int f = 4; f <= 8; ++f) table->writeInt(f, (i * 7 + f) % 100);
    }
    qv::platform::writeWholeFile(path, table->bytes());
    return path;
}

void BM_OpenReadAll(benchmark::State& state) {
    const fs::path path = makeTable(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TableStore store;
        store.open(path);
        // The table belongs to the store, so this reference is used only between open and close.
        Table& t = *store.current();
        std::size_t sum = 0;
        for (t.goFirst(); !t.pastLast(); t.goNext()) {
            for (int f = 1; f <= 3; ++f) sum += t.readText(f).size();
            for (int f = 4; f <= 8; ++f) sum += static_cast<std::size_t>(t.readInt(f));
        }
        // Makes the sum count as used, so the compiler cannot drop the reads.
        benchmark::DoNotOptimize(sum);
        store.close();
    }
    fs::remove(path);
}
BENCHMARK(BM_OpenReadAll)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_Append10000AndClose(benchmark::State& state) {
    const fs::path path = makeTable(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        // Closing writes the 10,000 new records into the file. Without this untimed reset the
        // second iteration would start from 10,000 records and the third from 20,000.
        qv::platform::writeWholeFile(path, emptyTableImage(TableKind::Division));
        state.ResumeTiming();
        TableStore store;
        store.open(path);
        Table& t = *store.current();
        for (int i = 0; i < 10000; ++i) {
            // The writes below go to the record just appended, so this call must come first.
            t.appendBlankRecord();
            t.writeText(1, std::to_string(i));
            t.writeNumber(6, 85.5);
            t.writeInt(8, i % 50 + 1);
        }
        store.close();
    }
    fs::remove(path);
}
BENCHMARK(BM_Append10000AndClose)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
