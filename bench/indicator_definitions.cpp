// Every indicator definition over the 2,201 day bars of series 9901 (the web
// peer's generator, today's bar included) with its fallback periods: a full
// compute (mode 0) and a refresh of the newest bar after a live trade (mode
// 1), median and 99th percentile, beside the fixture indicator as the
// driver's own cost.
//
//   bench_indicator_definitions [rounds=300] [name]   (name: only the
//   indicators whose name holds it, beside the driver line)
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "chart/FixtureIndicator.h"
#include "indicator_bench.h"
#include "indicators/AroonSwingIndicators.h"
#include "indicators/ChannelBandIndicators.h"
#include "indicators/CompositeOscillatorIndicators.h"
#include "indicators/DeviationIndicators.h"
#include "indicators/DirectionalIndicators.h"
#include "indicators/MomentumOscillatorIndicators.h"
#include "indicators/MoneyFlowIndicators.h"
#include "indicators/MovingAverageIndicators.h"
#include "indicators/PressureIndicators.h"
#include "indicators/RelativeStrengthIndicators.h"
#include "indicators/StochasticIndicators.h"
#include "indicators/StopLevelIndicators.h"
#include "indicators/VolumeLineIndicators.h"
#include "support/chart_series.h"

// Builds one day-bar series and passes it, with the round count and an optional name filter, to
// one bench_compute call per definition. Each call that passes the filter makes its own copy of
// the bars and its own compute object, times the full computes, then the newest-bar refreshes on
// that same object, and prints its line at once. So the calls share just the read-only series, and
// their order here is the order of the output lines. The figures are printed and not kept, so
// subtracting the driver's time is left to the reader.
int main(int argc, char** argv) {
    // Text that is not a number gives 0 from atoi and so runs 10 rounds. At that floor the p99 is
    // simply the slowest sample: index 10 * 99 / 100 = 9 of 0..9. Refreshes run ten times as
    // often, so 300 means 3,000 of them.
    const int rounds = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
    namespace series = testsupport::chart_series;
    // Must hold at least one bar, since the refresh step reads the newest bar's Close without a
    // check. That step also overwrites the Close, but in bench_compute's by-value copy, so every
    // definition starts from the same prices.
    const chart::BarMap bars = series::day_bars("9901", series::fixed_end, true);
    std::printf("series 9901: %zu day bars, %d rounds\n", bars.size(), rounds);
    using namespace indicators;
    using indicator_bench::bench_compute;
    // Matched with strstr against the printed label, so it is case-sensitive and finds parts of
    // names. A filter needs the round count before it on the command line.
    const char* only = argc > 2 ? argv[2] : nullptr;
    // The driver alone: a definition's own cost is its time less this one.
    bench_compute<chart::FixtureOSC>("FixtureOSC (driver)", bars, rounds, nullptr);
    // The fourth argument selects the filtering overload, which returns before copying the bars
    // when the label does not match.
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
    // The filter "KD" runs this one and QuickKD.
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
    bench_compute<BIAS>("BIAS", bars, rounds, only);
    bench_compute<CCI>("CCI", bars, rounds, only);
    bench_compute<DPO>("DPO", bars, rounds, only);
    bench_compute<ElderRayBearish>("ElderRayBearish", bars, rounds, only);
    bench_compute<ElderRayBullish>("ElderRayBullish", bars, rounds, only);
    bench_compute<AcceleratorOSC>("AcceleratorOSC", bars, rounds, only);
    // The label column is 22 characters wide; a longer label would push its figures out of line.
    bench_compute<MajorityOscillator>("MajorityOscillator", bars, rounds, only);
    bench_compute<MajorityRule>("MajorityRule", bars, rounds, only);
    bench_compute<PSY>("PSY", bars, rounds, only);
    bench_compute<Qstick>("Qstick", bars, rounds, only);
    bench_compute<UltimateOscillator>("UltimateOscillator", bars, rounds, only);
    bench_compute<ATR>("ATR", bars, rounds, only);
    bench_compute<DMI>("DMI", bars, rounds, only);
    bench_compute<MINR>("MINR", bars, rounds, only);
    bench_compute<VHF>("VHF", bars, rounds, only);
    bench_compute<RWI>("RWI", bars, rounds, only);
    bench_compute<Aroon>("Aroon", bars, rounds, only);
    bench_compute<AroonOscillator>("AroonOscillator", bars, rounds, only);
    bench_compute<AccuSwingIndex>("AccuSwingIndex", bars, rounds, only);
    bench_compute<SwingIndex>("SwingIndex", bars, rounds, only);
    bench_compute<VOL>("VOL", bars, rounds, only);
    bench_compute<OBV>("OBV", bars, rounds, only);
    bench_compute<PVT>("PVT", bars, rounds, only);
    bench_compute<VB>("VB", bars, rounds, only);
    bench_compute<VR>("VR", bars, rounds, only);
    // The filter "AR" runs SAR, AR and ARCR; no filter picks AR alone.
    bench_compute<AR>("AR", bars, rounds, only);
    bench_compute<ARCR>("ARCR", bars, rounds, only);
    bench_compute<BR>("BR", bars, rounds, only);
    bench_compute<MFR>("MFR", bars, rounds, only);
    bench_compute<EOM>("EOM", bars, rounds, only);
    bench_compute<FI>("FI", bars, rounds, only);
    bench_compute<TAPI>("TAPI", bars, rounds, only);
    // A filter that matches nothing still ends here with 0, after the driver line alone.
    return 0;
}
