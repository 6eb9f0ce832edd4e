// .xlsx and .csv speed: reading rosters of 10,000 and 60,000 students (shared strings for
// the texts, numbers for the scores, as spreadsheet programs save them).
//   bench_xlsx                  Google Benchmark runs
//   bench_xlsx --read FILE      one read of FILE: prints the processor milliseconds and the
//                               cells read
//                               (bench/xlsx_vs_python.py runs it beside Python's readers)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "support/zip_writer.h"
#include "xls/csv_reader.h"
#include "xls/workbook_file.h"
#include "xls/xlsx_reader.h"

namespace {

// Generates one roster in two forms, an .xlsx package and CSV text, and times the readers on them
// from memory. Every value is computed from the row number, without random draws, so both forms
// hold the same students. With --read, main instead times a single read of a given file and
// returns before Google Benchmark starts.
const char* const kTitles[] = {"学号",       "姓名",       "性别", "指标分数一",
                               "指标分数二", "指标分数三", "总分", "班级"};

std::string name(int i) {
    static const char* const surnames[] = {"王", "李", "张", "刘", "陈",
                                           "杨", "黄", "赵", "吴", "周"};
    static const char* const given[] = {"伟", "芳", "娜", "敏", "静", "丽",
                                        "强", "磊", "军", "洋", "勇", "艳"};
    // The three indexes use different digits of i: 137 takes surname 7, then given names 13 % 12 =
    // 1 and 137 / 120 = 1, which is 赵芳芳. There are 10 x 12 x 12 = 1,440 names, so i = 1440 repeats
    // the name of i = 0.
    return std::string(surnames[i % 10]) + given[(i / 10) % 12] + given[(i / 120) % 12];
}

std::string rosterXlsx(int rows) {
    std::string strings = "<sst>", sheet = "<worksheet><sheetData>";
    int next = 0;
    // Appends a string to the shared table and returns its index, which the cells store instead of
    // the text. Index and string are made in one call, so they match in whatever order the calls
    // of one expression run. Repeated texts are not merged, and nothing is escaped, so a text must
    // not contain & or <.
    auto str = [&](const std::string& s) {
        strings += "<si><t>" + s + "</t></si>";
        return std::to_string(next++);
    };
    sheet += "<row r=\"1\">";
    for (const char* t : kTitles) sheet += "<c t=\"s\"><v>" + str(t) + "</v></c>";
    sheet += "</row>";
    // Added once and reused by every row. The eight titles hold indexes 0 to 7, so these are 8 and
    // 9.
    const std::string boy = str("男"), girl = str("女");
    for (int r = 0; r < rows; ++r) {
        // Each score lies between 10 and 98. Row 13 gets 10 + 91 % 89 = 12, 10 + 169 % 89 = 90 and
        // 10 + 377 % 89 = 31, a total of 133.
        const int a = 10 + (r * 7) % 89, b = 10 + (r * 13) % 89, c = 10 + (r * 29) % 89;
        char id[16];
        std::snprintf(id, sizeof id, "%06d", r + 1);
        // Sheet rows count from 1 and the titles take the first, so r = 0 becomes row 2.
        sheet += "<row r=\"" + std::to_string(r + 2) + "\"><c t=\"s\"><v>" + str(id) +
                 "</v></c><c t=\"s\"><v>" + str(name(r)) + "</v></c><c t=\"s\"><v>" +
                 (r % 5 < 3 ? boy : girl) + "</v></c><c><v>" + std::to_string(a) +
                 "</v></c><c><v>" + std::to_string(b) + "</v></c><c><v>" + std::to_string(c) +
                 "</v></c><c><v>" + std::to_string(a + b + c) + "</v></c><c><v>" +
                 std::to_string(r % 50 + 1) + "</v></c></row>";
    }
    strings += "</sst>";
    sheet += "</sheetData></worksheet>";
    return qv::testing::makeZip(qv::testing::xlsxParts({{"Sheet1", sheet}}, strings));
}

std::string rosterCsv(int rows) {
    // The UTF-8 byte order mark, which marks the Chinese text that follows as UTF-8.
    std::string out = "\xEF\xBB\xBF";
    // Compares pointers, not texts: t is a copy of the array's element, so only the last title
    // matches and ends the line.
    for (const char* t : kTitles) out += std::string(t) + (t == kTitles[7] ? "\r\n" : ",");
    for (int r = 0; r < rows; ++r) {
        const int a = 10 + (r * 7) % 89, b = 10 + (r * 13) % 89, c = 10 + (r * 29) % 89;
        char id[16];
        std::snprintf(id, sizeof id, "%06d", r + 1);
        out += std::string(id) + "," + name(r) + "," + (r % 5 < 3 ? "男" : "女") + "," +
               std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c) + "," +
               std::to_string(a + b + c) + "," + std::to_string(r % 50 + 1) + "\r\n";
    }
    return out;
}

// A view without a copy: the string must outlive it, as the file variable does in both benchmarks.
std::span<const uint8_t> bytes(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

void BM_ReadXlsxRoster(benchmark::State& state) {
    const std::string file = rosterXlsx(int(state.range(0)));
    for (auto _ : state) {
        auto r = qv::xls::readXlsx(bytes(file));
        if (!r.workbook) state.SkipWithError("cannot read");
        benchmark::DoNotOptimize(r);
    }
    state.counters["bytes"] = double(file.size());
}
BENCHMARK(BM_ReadXlsxRoster)->Arg(1000)->Arg(10000)->Arg(60000)->Unit(benchmark::kMillisecond);

void BM_ReadCsvRoster(benchmark::State& state) {
    const std::string file = rosterCsv(int(state.range(0)));
    for (auto _ : state) {
        auto r = qv::xls::readCsv(bytes(file), "roster");
        if (!r.workbook) state.SkipWithError("cannot read");
        benchmark::DoNotOptimize(r);
    }
    state.counters["bytes"] = double(file.size());
}
BENCHMARK(BM_ReadCsvRoster)->Arg(1000)->Arg(10000)->Arg(60000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--read") == 0) {
        // Processor time, so that other work on the machine does not count.
        const std::clock_t start = std::clock();
        const auto result = qv::xls::readWorkbookFile(argv[2]);
        // Taken before the result is checked and the cells are counted, so neither is in the
        // figure. With 1,000,000 clocks per second, 250,000 of them are 250 ms.
        const double ms = double(std::clock() - start) * 1000.0 / CLOCKS_PER_SEC;
        if (!result.workbook) {
            std::fprintf(stderr, "%s: %s\n", argv[2], "cannot read");
            return 1;
        }
        size_t cells = 0;
        for (const auto& s : result.workbook->sheets) cells += s.valueCount();
        // Milliseconds, a space, the cell count: the calling script depends on this form.
        std::printf("%.3f %zu\n", ms, cells);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
