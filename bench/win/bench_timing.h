// Wall-clock timing for the window benchmarks (plain programs run under wine or on Windows).
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

namespace qv::bench {

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace qv::bench
