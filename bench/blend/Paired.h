#pragma once
// Two operations timed in one loop, so that load from the other processes on a shared machine
// falls on both alike. Each iteration runs both on the same level, the one that goes first
// alternating, and `prepare` (the cache state, untimed) runs before each of them. Counters:
// `ratio` = the median over the iterations of time(subject) / time(base), `base_us` and
// `subject_us` the median time of one call of each. Medians, because a process switch that
// lands inside one call of a pair spoils that pair only. The iteration time reported is the
// subject's (use UseManualTime).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

#include "bench/blend/Frames.h"

namespace blend_bench {

inline double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    const auto middle = v.begin() + std::ptrdiff_t(v.size() / 2);
    std::nth_element(v.begin(), middle, v.end());
    return *middle;
}

template <class Prepare, class Base, class Subject>
void RunPaired(benchmark::State& state, int levels, Prepare&& prepare, Base&& base, Subject&& subject) {
    using Clock = std::chrono::steady_clock;
    std::vector<double> baseTimes, subjectTimes, ratios;
    int level = 0;
    bool baseFirst = true;
    auto timed = [&](auto& op) {
        prepare();
        const auto t0 = Clock::now();
        op(level);
        benchmark::ClobberMemory();
        return std::chrono::duration<double>(Clock::now() - t0).count();
    };
    for (auto _ : state) {
        level = level % levels + 1;
        double b, s;
        if (baseFirst) {
            b = timed(base);
            s = timed(subject);
        } else {
            s = timed(subject);
            b = timed(base);
        }
        baseFirst = !baseFirst;
        baseTimes.push_back(b);
        subjectTimes.push_back(s);
        ratios.push_back(b > 0 ? s / b : 0);
        state.SetIterationTime(s);
    }
    state.counters["ratio"] = Median(ratios);
    state.counters["base_us"] = Median(baseTimes) * 1e6;
    state.counters["subject_us"] = Median(subjectTimes) * 1e6;
}

// The cache state in a benchmark argument: 0 hot, 1 cold (the frames flushed before each call).
inline auto CacheState(const benchmark::State& state, const Frames& f, int argument) {
    const bool cold = state.range(argument) != 0;
    return [cold, &f] {
        if (cold) EvictFrames(f);
    };
}

inline const char* CacheName(const benchmark::State& state, int argument) {
    return state.range(argument) != 0 ? "cold" : "hot";
}

// Min and max over the repetitions beside Google Benchmark's mean, median and spread.
inline void MinMax(benchmark::internal::Benchmark* b) {
    b->ComputeStatistics("min", [](const std::vector<double>& v) {
        double m = v.empty() ? 0 : v[0];
        for (double x : v) m = x < m ? x : m;
        return m;
    });
    b->ComputeStatistics("max", [](const std::vector<double>& v) {
        double m = v.empty() ? 0 : v[0];
        for (double x : v) m = x > m ? x : m;
        return m;
    });
}

}  // namespace blend_bench
