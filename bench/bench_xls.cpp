// .xls speed: reading the 10,000-row roster made by LibreOffice, reading 60,000 x 8 cells,
// writing 10,000 x 8 text cells.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "xls/biff_reader.h"
#include "xls/biff_writer.h"

namespace {

// Times the .xls reader and writer on whole workbooks prepared before the loops. One reading
// benchmark parses bytes already in memory; the other passes a path, so its time includes getting
// the file from disk. A file that cannot be opened gives an empty vector here, and the failure
// shows only when the reader returns an error.
std::vector<uint8_t> readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

qv::xls::OutSheet textGrid(int rows, int cols) {
    qv::xls::OutSheet s{"Sheet1", {}};
    for (int r = 0; r < rows; ++r) {
        std::vector<qv::xls::OutCell> row;
        // GBK text: "\xD0\xD0" is one Chinese character, then digits; distinct in every cell.
        for (int c = 0; c < cols; ++c)
            row.push_back(qv::xls::OutCell::makeText(
                "\xD0\xD0" + std::to_string(r) + "-" + std::to_string(c), true));
        s.rows.push_back(std::move(row));
    }
    return s;
}

void BM_ReadRoster10000(benchmark::State& state) {
    const auto bytes = readFile(std::filesystem::path(QV_TEST_DATA) / "xls-lo-10000.xls");
    for (auto _ : state) {
        auto r = qv::xls::readWorkbook(bytes);
        if (r.error != qv::xls::ReadError::None) state.SkipWithError("cannot read the fixture");
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_ReadRoster10000)->Unit(benchmark::kMillisecond);

void BM_ReadFile60000x8(benchmark::State& state) {
    const auto file = std::filesystem::temp_directory_path() / "qv-bench-60000x8.xls";
    // An .xls sheet holds at most 65,536 rows, so 60,000 still fit on one sheet.
    const auto written = qv::xls::writeWorkbook({textGrid(60000, 8)});
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the first read.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(written.bytes.data()),
               std::streamsize(written.bytes.size()));
    for (auto _ : state) {
        auto r = qv::xls::readWorkbook(file);
        if (r.error != qv::xls::ReadError::None) state.SkipWithError("cannot read");
        benchmark::DoNotOptimize(r);
    }
    std::filesystem::remove(file);
}
BENCHMARK(BM_ReadFile60000x8)->Unit(benchmark::kMillisecond);

void BM_WriteText10000x8(benchmark::State& state) {
    // Built once outside the loop, so making the cell texts does not count as writing time.
    const std::vector<qv::xls::OutSheet> sheets{textGrid(10000, 8)};
    for (auto _ : state) {
        auto w = qv::xls::writeWorkbook(sheets);
        benchmark::DoNotOptimize(w);
    }
}
BENCHMARK(BM_WriteText10000x8)->Unit(benchmark::kMillisecond);

}  // namespace
