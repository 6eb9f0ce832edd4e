// Balancing after the dealing: a cohort scored like a real intake, with keep-together
// groups, keep-apart pairs and same names kept apart. The counters give the widest spread
// of class means (over the four scores) after the dealing alone and after balancing.
#include <benchmark/benchmark.h>

#include "balance/optimizer.h"
#include "support/cohort.h"

namespace {

using namespace qv::balance;

Request requests(const std::vector<Student>& students) {
    Request request;
    request.sameNameApart = true;
    request.seconds = 60;
    const auto n = students.size();
    for (std::size_t g = 0; g < 20; ++g) {  // groups of two and three
        const std::size_t a = (g * 7919) % n, b = (g * 104729 + 13) % n, c = (g * 15485863 + 5) % n;
        request.rules.push_back({students[a].id, students[b].id, true});
        if (g % 2) request.rules.push_back({students[b].id, students[c].id, true});
    }
    for (std::size_t p = 0; p < 50; ++p) {
        const std::size_t a = (p * 31337 + 1) % n, b = (p * 2750159 + 3) % n;
        request.rules.push_back({students[a].id, students[b].id, false});
    }
    return request;
}

double widest(const Scores& s) {
    return std::max(std::max(s[0], s[1]), std::max(s[2], s[3]));
}

void Balance(benchmark::State& state) {
    const auto size = static_cast<int32_t>(state.range(0));
    const auto classes = static_cast<int32_t>(state.range(1));
    // About one student in 300 shares a name with another of the cohort.
    const auto students = qv::testing::dealtCohort(size, classes, 2024, size * 150);
    const Request request = requests(students);
    Outcome out;
    for (auto _ : state) out = optimize(students, classes, request);
    state.counters["dealt_widest"] = widest(out.spreadBefore);
    state.counters["after_widest"] = widest(out.spreadAfter);
    for (int k = 0; k < kScoreCount; ++k)
        state.counters["after_" + std::to_string(k + 1)] = out.spreadAfter[k];
    state.counters["unmet"] = static_cast<double>(out.unmet.size());
    state.counters["contradictions"] = static_cast<double>(out.contradictions.size());
    state.counters["swaps"] = static_cast<double>(out.swaps);
    state.counters["steps"] = static_cast<double>(out.steps);
    state.counters["time_cut"] = out.timeCut;
}
BENCHMARK(Balance)
    ->Args({5000, 50})
    ->Args({60000, 500})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);

// The same with two more columns, as a school's roster holds them: another score (语文, whole
// points) and the primary school each student comes from (40 schools of unequal size); the
// third argument 0 leaves the school out.
void BalanceWithColumns(benchmark::State& state) {
    const auto size = static_cast<int32_t>(state.range(0));
    const auto classes = static_cast<int32_t>(state.range(1));
    const auto students = qv::testing::dealtCohort(size, classes, 2024, size * 150);
    Request request = requests(students);
    request.columns = scoreColumns(students);
    Column chinese{"Chinese", true, {}, {}}, school{"School", false, {}, {}};
    uint64_t x = 88172645463325252ull;
    for (std::size_t i = 0; i < students.size(); ++i) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        chinese.numbers.push_back(static_cast<double>(60 + x % 41));
        school.texts.push_back("S" + std::to_string((x >> 20) % 40 * ((x >> 30) % 3 + 1) % 40));
    }
    request.columns.push_back(chinese);
    const bool withSchool = state.range(2) != 0;
    if (withSchool) request.columns.push_back(school);
    Outcome out;
    for (auto _ : state) out = optimize(students, classes, request);
    state.counters["after_widest"] = widest(out.spreadAfter);
    state.counters["chinese_after"] = out.columns[4].after;
    if (withSchool) state.counters["school_after"] = out.columns[5].after;
    state.counters["unmet"] = static_cast<double>(out.unmet.size());
    state.counters["steps"] = static_cast<double>(out.steps);
    state.counters["time_cut"] = out.timeCut;
}
BENCHMARK(BalanceWithColumns)
    ->Args({5000, 50, 1})
    ->Args({60000, 500, 1})
    ->Args({5000, 50, 0})
    ->Args({60000, 500, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(1);

}  // namespace
