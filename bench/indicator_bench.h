#pragma once
// Timing of one indicator definition over a bar map: a full compute with
// the fallback periods (mode 0) and a refresh of the newest bar after a
// live trade (mode 1), each as a median and a 99th percentile. Used by
// bench/indicators.cpp and by the indicator families' own bench programs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "chart/IndicatorCompute.h"

namespace indicator_bench {

struct Figures {
    double median_us = 0, p99_us = 0;
};

inline Figures time_rounds(int rounds, const std::function<void()>& step) {
    std::vector<double> us;
    us.reserve(static_cast<std::size_t>(rounds));
    for (int i = 0; i < rounds; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        step();
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(us.begin(), us.end());
    return {us[us.size() / 2], us[std::min(us.size() - 1, us.size() * 99 / 100)]};
}

struct ComputeFigures {
    Figures full, refresh;
};

// Prints one line: name, full compute, newest-bar refresh, record count.
template <class Def>
ComputeFigures bench_compute(const char* name, chart::BarMap bars, int rounds) {
    chart::IndicatorCompute<Def> compute;
    const chart::ParamMap params;  // the fallbacks
    ComputeFigures f;
    f.full = time_rounds(rounds, [&] {
        compute.SetSource("9901", &bars, 0);
        compute.SetRange(0, bars.newest_key());
        compute.Compute(params);
    });
    const double close = bars.find(bars.newest_key())->Close;
    int tick = 0;
    f.refresh = time_rounds(rounds * 10, [&] {
        bars[bars.newest_key()].Close = close + (++tick % 7) * 0.05;
        compute.SetSource("9901", &bars, 0);
        compute.SetRange(1, bars.newest_key());
        compute.Compute(params);
    });
    std::printf("%-22s full compute %8.1f us (p99 %8.1f)   newest-bar refresh %6.2f us (p99 %6.2f)   %zu records\n",
                name, f.full.median_us, f.full.p99_us, f.refresh.median_us, f.refresh.p99_us,
                compute.GetResultMap()->size());
    return f;
}

// The same, unless a name filter is given that the name lacks (the
// programs' second argument; nullptr: every indicator).
template <class Def>
void bench_compute(const char* name, const chart::BarMap& bars, int rounds, const char* only) {
    if (!only || std::strstr(name, only)) bench_compute<Def>(name, bars, rounds);
}

}  // namespace indicator_bench
