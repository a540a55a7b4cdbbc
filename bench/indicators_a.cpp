// The averages, bands, stop levels and oscillators (issues 42 and 43) over
// the 2,201 day bars of series 9901 with their fallback periods: full
// compute (mode 0) and newest-bar refresh (mode 1), median and 99th
// percentile, beside the fixture indicator as the driver's own cost.
//
//   bench_indicators_a [rounds=300]
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "chart/FixtureIndicator.h"
#include "indicator_bench.h"
#include "indicators/ChannelBandIndicators.h"
#include "indicators/MovingAverageIndicators.h"
#include "indicators/OscillatorIndicators.h"
#include "indicators/StopLevelIndicators.h"
#include "support/chart_series.h"

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
    namespace series = testsupport::chart_series;
    const chart::BarMap bars = series::day_bars("9901", series::fixed_end, true);
    std::printf("series 9901: %zu day bars, %d rounds\n", bars.size(), rounds);
    using namespace indicators;
    using indicator_bench::bench_compute;
    bench_compute<chart::FixtureOSC>("FixtureOSC (driver)", bars, rounds);
    bench_compute<USA>("USA", bars, rounds);
    bench_compute<WMA>("WMA", bars, rounds);
    bench_compute<TypicalPrice>("TypicalPrice", bars, rounds);
    bench_compute<M3avg>("M3avg", bars, rounds);
    bench_compute<MAE>("MAE", bars, rounds);
    bench_compute<ALF>("ALF", bars, rounds);
    bench_compute<Alligator>("Alligator", bars, rounds);
    bench_compute<BOL>("BOL", bars, rounds);
    bench_compute<PriceChannel>("PriceChannel", bars, rounds);
    bench_compute<GoldenKLine>("GoldenKLine", bars, rounds);
    bench_compute<KC>("KC", bars, rounds);
    bench_compute<CDP>("CDP", bars, rounds);
    bench_compute<MikeBase>("MikeBase", bars, rounds);
    bench_compute<SAR>("SAR", bars, rounds);
    bench_compute<ThreeCheckPoint>("ThreeCheckPoint", bars, rounds);
    bench_compute<Tower>("Tower", bars, rounds);
    bench_compute<KD>("KD", bars, rounds);
    bench_compute<QuickKD>("QuickKD", bars, rounds);
    bench_compute<WMS>("WMS", bars, rounds);
    bench_compute<StochRSI>("StochRSI", bars, rounds);
    bench_compute<RSI>("RSI", bars, rounds);
    bench_compute<RMI>("RMI", bars, rounds);
    bench_compute<CMO>("CMO", bars, rounds);
    bench_compute<MACD>("MACD", bars, rounds);
    bench_compute<MTM>("MTM", bars, rounds);
    bench_compute<OSC>("OSC", bars, rounds);
    bench_compute<ROC>("ROC", bars, rounds);
    bench_compute<KST>("KST", bars, rounds);
    bench_compute<PriceOscillator>("PriceOscillator", bars, rounds);
    return 0;
}
