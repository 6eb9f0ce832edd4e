// A made-up cohort for balancing tests and benchmarks: scores drawn like a real intake
// (three indicator scores around 75, the total their sum), names from a small pool so that
// some students share a name, dealt into classes as the division command deals them (boys
// first, then girls, each by 指标分数三 from highest to lowest, classes 1..N in rotation).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "balance/optimizer.h"

namespace qv::testing {

inline std::vector<balance::Student> dealtCohort(int32_t size, int32_t classes, uint32_t seed,
                                                 int32_t namePool = 4000) {
    static const char* const kMale = "\xC4\xD0";    // the GBK bytes of the boy's sex text
    static const char* const kFemale = "\xC5\xAE";  // and of the girl's
    std::mt19937 random(seed);
    std::normal_distribution<double> score(75, 12);
    auto draw = [&] { return std::clamp(std::round(score(random)), 0.0, 100.0); };
    std::vector<balance::Student> students(static_cast<std::size_t>(size));
    for (int32_t i = 0; i < size; ++i) {
        auto& s = students[i];
        s.id = std::to_string(100000 + i);
        s.name = "N" + std::to_string(random() % static_cast<uint32_t>(namePool));
        s.sex = random() % 100 < 52 ? kMale : kFemale;
        s.scores = {draw(), draw(), draw(), 0};
        s.scores[3] = s.scores[0] + s.scores[1] + s.scores[2];
    }
    std::stable_sort(students.begin(), students.end(), [&](const auto& a, const auto& b) {
        if (a.sex != b.sex) return a.sex == kMale;
        return a.scores[2] > b.scores[2];
    });
    for (int32_t i = 0; i < size; ++i) students[i].classNumber = i % classes + 1;
    return students;
}

}  // namespace qv::testing
