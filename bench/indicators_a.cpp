// The averages, bands, stop levels and oscillators (issues 42 and 43) over
// the 2,201 day bars of series 9901 with their fallback periods: full
// compute (mode 0) and newest-bar refresh (mode 1), median and 99th
// percentile, beside the fixture indicator as the driver's own cost.
//
//   bench_indicators_a [rounds=300] [name]   (name: only the indicators whose
//   name holds it, beside the driver line)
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
    const char* only = argc > 2 ? argv[2] : nullptr;
    bench_compute<chart::FixtureOSC>("FixtureOSC (driver)", bars, rounds, nullptr);
    bench_compute<USA>("USA", bars, rounds, only);
    bench_compute<WMA>("WMA", bars, rounds, only);
    bench_compute<TypicalPrice>("TypicalPrice", bars, rounds, only);
    bench_compute<M3avg>("M3avg", bars, rounds, only);
    bench_compute<MAE>("MAE", bars, rounds, only);
    bench_compute<ALF>("ALF", bars, rounds, only);
    bench_compute<Alligator>("Alligator", bars, rounds, only);
    bench_compute<BOL>("BOL", bars, rounds, only);
    bench_compute<PriceChannel>("PriceChannel", bars, rounds, only);
    bench_compute<GoldenKLine>("GoldenKLine", bars, rounds, only);
    bench_compute<KC>("KC", bars, rounds, only);
    bench_compute<CDP>("CDP", bars, rounds, only);
    bench_compute<MikeBase>("MikeBase", bars, rounds, only);
    bench_compute<SAR>("SAR", bars, rounds, only);
    bench_compute<ThreeCheckPoint>("ThreeCheckPoint", bars, rounds, only);
    bench_compute<Tower>("Tower", bars, rounds, only);
    bench_compute<KD>("KD", bars, rounds, only);
    bench_compute<QuickKD>("QuickKD", bars, rounds, only);
    bench_compute<WMS>("WMS", bars, rounds, only);
    bench_compute<StochRSI>("StochRSI", bars, rounds, only);
    bench_compute<RSI>("RSI", bars, rounds, only);
    bench_compute<RMI>("RMI", bars, rounds, only);
    bench_compute<CMO>("CMO", bars, rounds, only);
    bench_compute<MACD>("MACD", bars, rounds, only);
    bench_compute<MTM>("MTM", bars, rounds, only);
    bench_compute<OSC>("OSC", bars, rounds, only);
    bench_compute<ROC>("ROC", bars, rounds, only);
    bench_compute<KST>("KST", bars, rounds, only);
    bench_compute<PriceOscillator>("PriceOscillator", bars, rounds, only);
    return 0;
}
