#pragma once
// A real path and its bare baseline timed in the same iterations, each first every other time, so drift
// in the machine's load falls on both alike.
#include <benchmark/benchmark.h>

#include <chrono>

namespace korvanebench {

struct AlternatingTimes {
    double pathSeconds = 0, baselineSeconds = 0;
    double ratio() const { return pathSeconds / baselineSeconds; }
};

template <class Path, class Baseline>
AlternatingTimes alternating(benchmark::State& state, Path&& path, Baseline&& baseline) {
    using clock = std::chrono::steady_clock;
    clock::duration pathTime{0}, baseTime{0};
    bool pathFirst = true;
    for (auto _ : state) {
        const auto t0 = clock::now();
        if (pathFirst) path();
        else baseline();
        const auto t1 = clock::now();
        if (pathFirst) baseline();
        else path();
        const auto t2 = clock::now();
        pathTime += pathFirst ? t1 - t0 : t2 - t1;
        baseTime += pathFirst ? t2 - t1 : t1 - t0;
        pathFirst = !pathFirst;
    }
    return {std::chrono::duration<double>(pathTime).count(), std::chrono::duration<double>(baseTime).count()};
}

}  // namespace korvanebench
