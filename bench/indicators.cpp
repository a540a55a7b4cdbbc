// Every indicator definition of the chart bases over the 2,200 day bars of
// series 9901 (the web peer's generator): a full compute (mode 0), a refresh
// of the newest bar after a live trade (mode 1) and the redraw of 600 bars
// of the indicator chart form. Reports the median and the 99th percentile.
// The indicator families run the same steps in their own programs
// (bench/indicator_bench.h).
//
//   bench_indicators [rounds=300]
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "chart/FixtureIndicator.h"
#include "indicator_bench.h"
#include "support/chart_series.h"

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
    namespace series = testsupport::chart_series;
    const chart::BarMap bars = series::day_bars("9901", series::fixed_end, true);
    std::printf("series 9901: %zu day bars, %d rounds\n", bars.size(), rounds);
    indicator_bench::bench_compute<chart::FixtureOSC>("FixtureOSC", bars, rounds);
    return 0;
}
