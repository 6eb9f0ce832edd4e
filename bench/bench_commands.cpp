// The commands' hot paths at school and district sizes: the column sort (beside the literal
// selection procedure), the ranked roster, the import of a workbook, and the export.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "export/grid_export.h"
#include "grid/column_sort.h"
#include "platform/files.h"
#include "session/commands.h"
#include "session/import_window.h"
#include "session/ranked_roster.h"
#include "support/literal_sort.h"
#include "support/test_session.h"
#include "xls/biff_writer.h"

using namespace qv;

namespace {

// Times the commands on synthetic rosters held in grids, sessions and a workbook file. One row
// generator feeds them, and each caller seeds it with a fixed number, so repeated runs work on the
// same data. The sort benchmarks rebuild their grid with the clock stopped before every sort,
// since the previous sort leaves it ordered. The import and export benchmarks queue the dialog
// answers first and then call the command, which takes them in place of a user.
const std::string kBoy = "\xC4\xD0", kGirl = "\xC5\xAE";

// Students with scores in half points and names of two or three characters.
std::vector<std::string> student(std::mt19937& rng, int i) {
    // rng() % 180 is 0 to 179, so scores run from 10 to 99.5 in steps of a half: a remainder of 75
    // gives 47.5.
    auto score = [&] { return text::fromNumber((rng() % 180) / 2.0 + 10); };
    std::string name = "\xD5\xC5";
    // Even i adds one character to the surname and odd i two. Lead bytes run from B0 to D7 and
    // trail bytes from A1 to FA, which keeps each pair in the two-byte range of GBK.
    for (int k = 0; k < 1 + i % 2; ++k) {
        name += static_cast<char>(0xB0 + rng() % 40);
        name += static_cast<char>(0xA1 + rng() % 90);
    }
    // A braced list is evaluated from left to right, so the four scores take their random draws in
    // column order. The last one is a draw like the others, not their sum.
    return {
        std::to_string(100000 + i), name, i % 2 ? kGirl : kBoy, score(), score(), score(), score()};
}

void fill(Grid& g, int rows) {
    std::mt19937 rng(42);
    // The batch stays open until the function returns, so the deletion and all the inserts fall
    // into one update.
    GridUpdate batch(g);
    g.deleteAllRows();
    for (int r = 0; r < rows; ++r) {
        g.insertRow(r);
        const auto s = student(rng, r);
        for (int c = 0; c < 7; ++c) g.setCellText(r, c, s[c]);
    }
}

// Every tenth student's score is off by one to three times 4e-8, as a formula column's
// rounding leaves it: within each score, chains of values next to each other within 1e-7
// whose ends are not.
void fillChained(Grid& g, int rows) {
    // This fill closes its own batch on return; the changes below then go into a second one.
    fill(g, rows);
    std::mt19937 rng(9);
    GridUpdate batch(g);
    for (int r = 0; r < rows; r += 10)
        g.setCellText(r, 5,
                      text::fromNumber(text::toNumber(g.cellText(r, 5)) + (1 + rng() % 3) * 4e-8));
}

// The worst case: the whole column one chain (3,000 values 5e-8 apart).
void fillOneChain(Grid& g, int rows) {
    fill(g, rows);
    // The remainders 0 to 2999 give values from 50 to 50.00014995 before the conversion to text.
    // Above 3,000 rows some of them must be equal.
    std::mt19937 rng(11);
    GridUpdate batch(g);
    for (int r = 0; r < rows; ++r)
        g.setCellText(r, 5, text::fromNumber(50 + (rng() % 3000) * 5e-8));
}

// The fill is a template argument, so one timing loop serves three shapes of data; the
// registrations below give each its own name.
template <void (*Fill)(Grid&, int)>
void BM_SortScoresDescending(benchmark::State& state) {
    MemoryGrid g(qv::tables::recordTitles(7));
    SortOptions o;
    o.ascending = false;
    o.keyType = 3;
    for (auto _ : state) {
        // Without the untimed refill, every iteration after the first would sort rows that are
        // already in order.
        state.PauseTiming();
        Fill(g, static_cast<int>(state.range(0)));
        state.ResumeTiming();
        sortColumn(g, 5, o);
    }
}
BENCHMARK(BM_SortScoresDescending<fill>)
    ->Name("BM_SortScoresDescending")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(60000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortScoresDescending<fillChained>)
    ->Name("BM_SortScoresDescendingChained")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(60000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortScoresDescending<fillOneChain>)
    ->Name("BM_SortScoresDescendingOneChain")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(60000)
    ->Unit(benchmark::kMillisecond);

void BM_SortNamesAscending(benchmark::State& state) {
    MemoryGrid g(qv::tables::recordTitles(7));
    for (auto _ : state) {
        state.PauseTiming();
        fill(g, static_cast<int>(state.range(0)));
        state.ResumeTiming();
        sortColumn(g, 1);
    }
}
BENCHMARK(BM_SortNamesAscending)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_LiteralSelectionScores(benchmark::State& state) {
    MemoryGrid g(qv::tables::recordTitles(7));
    for (auto _ : state) {
        state.PauseTiming();
        fill(g, static_cast<int>(state.range(0)));
        state.ResumeTiming();
        qv::testing::literalSort(g, 5, false, false, 6);
    }
}
// The comparisons of a selection sort grow with the square of the rows, about a hundredfold from
// 1,000 to 10,000, so each size runs only once.
BENCHMARK(BM_LiteralSelectionScores)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void setRoster(qv::testing::TestSession& ts, int students) {
    std::mt19937 rng(7);
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < students; ++i) rows.push_back(student(rng, i));
    ts.setRoster(rows);
}

void BM_RankedRoster(benchmark::State& state) {
    qv::testing::TestSession ts;
    setRoster(ts, static_cast<int>(state.range(0)));
    // The session is not reset between iterations: each later build starts from the state the one
    // before left.
    for (auto _ : state) buildRankedRoster(ts.session);
}
BENCHMARK(BM_RankedRoster)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ImportWorkbookAndRank(benchmark::State& state) {
    qv::testing::TestSession ts;
    std::mt19937 rng(3);
    xls::OutSheet sheet{"Sheet1", {}};
    // This reference is used only until the next emplace_back, which may move the rows.
    auto& titles = sheet.rows.emplace_back();
    for (int c = 0; c < 7; ++c)
        titles.push_back(xls::OutCell::makeText(tables::recordFieldNames()[c]));
    for (int i = 0; i < state.range(0); ++i) {
        const auto s = student(rng, i);
        auto& row = sheet.rows.emplace_back();
        for (int c = 0; c < 3; ++c) row.push_back(xls::OutCell::makeText(s[c]));
        for (int c = 3; c < 7; ++c) row.push_back(xls::OutCell::makeNumber(text::toNumber(s[c])));
        // Second argument 1: one score a formula left 5e-8 off its neighbours.
        if (i == 0 && state.range(1))
            row[5] = xls::OutCell::makeNumber(text::toNumber(s[5]) + 5e-8);
    }
    const auto book = ts.dir / "roster.xls";
    platform::writeWholeFile(book, xls::writeWorkbook({sheet}).bytes);
    for (auto _ : state) {
        MemoryText path, table, caption;
        MemoryCheckList columns, fields;
        NoImportWindow window;
        ImportWindow w(ts.session, ImportControls{path, table, caption, columns, fields, window});
        // Connected before the command runs, so that a change of the table box during the import
        // reaches the window object.
        table.onChanged = [&] { w.tablePathChanged(); };
        // The file and the answer are queued again for every iteration, because each import asks
        // afresh.
        ts.dialogs.files.push_back(book);
        ts.dialogs.okCancelAnswers.push_back(Answer::Ok);
        // The callback stands in for the user's work in the import window: it opens, a workbook is
        // chosen, the import starts. The steps depend on this order.
        commands::importRoster(ts.session, [&] {
            w.created();
            w.chooseWorkbook();
            w.startImport();
        });
    }
}
BENCHMARK(BM_ImportWorkbookAndRank)
    ->Args({10000, 0})
    ->Args({60000, 0})
    ->Args({60000, 1})
    ->Unit(benchmark::kMillisecond);

void BM_ExportGrid(benchmark::State& state) {
    qv::testing::TestSession ts;
    // The fill writes columns 0 to 6 only, so no class numbers are put in.
    fill(ts.divisionGrid, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ts.dialogs.files.push_back(ts.dir / "export.xls");
        commands::exportDivisionGrid(ts.session);
    }
}
BENCHMARK(BM_ExportGrid)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
