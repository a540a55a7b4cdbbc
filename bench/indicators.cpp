// Every indicator definition over the 2,200 day bars of series 9901 (the web
// peer's generator): a full compute (mode 0), a refresh of the newest bar
// after a live trade (mode 1) and, for definitions with a chart form, the
// redraw of 600 bars. Reports the median and the 99th percentile.
//
//   bench_indicators [rounds=300]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "chart/FixtureIndicator.h"
#include "support/chart_series.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
    double median_us = 0, p99_us = 0;
};

Figures time_rounds(int rounds, const std::function<void()>& step) {
    std::vector<double> us;
    us.reserve(rounds);
    for (int i = 0; i < rounds; ++i) {
        const auto t0 = Clock::now();
        step();
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    std::sort(us.begin(), us.end());
    return {us[us.size() / 2], us[std::min(us.size() - 1, us.size() * 99 / 100)]};
}

template <class Def>
void bench_compute(const char* name, chart::BarMap bars, int rounds) {
    chart::IndicatorCompute<Def> compute;
    const chart::ParamMap params;  // the fallbacks
    const Figures full = time_rounds(rounds, [&] {
        compute.SetSource("9901", &bars, 0);
        compute.SetRange(0, bars.newest_key());
        compute.Compute(params);
    });
    double close = bars.find(bars.newest_key())->Close;
    int tick = 0;
    const Figures refresh = time_rounds(rounds * 10, [&] {
        bars[bars.newest_key()].Close = close + (++tick % 7) * 0.05;
        compute.SetSource("9901", &bars, 0);
        compute.SetRange(1, bars.newest_key());
        compute.Compute(params);
    });
    std::printf("%-22s full compute %8.1f us (p99 %8.1f)   newest-bar refresh %6.2f us (p99 %6.2f)   %zu records\n",
                name, full.median_us, full.p99_us, refresh.median_us, refresh.p99_us, compute.GetResultMap()->size());
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
    namespace series = testsupport::chart_series;
    const chart::BarMap bars = series::day_bars("9901", series::fixed_end, true);
    std::printf("series 9901: %zu day bars, %d rounds\n", bars.size(), rounds);
    bench_compute<chart::FixtureOSC>("FixtureOSC", bars, rounds);
    return 0;
}
