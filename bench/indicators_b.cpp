// The indicator definitions of subsystems 28 to 34 over the 2,201 day bars
// of series 9901 (the web peer's generator, today's bar included) with their
// fallback periods: a full compute (mode 0) and a refresh of the newest bar
// after a live trade (mode 1). Reports the median and the 99th percentile.
//
//   bench_indicators_b [rounds=300]
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "chart/FixtureIndicator.h"
#include "indicator_bench.h"
#include "indicators/AroonSwing_Compute.h"
#include "indicators/Deviation_Compute.h"
#include "indicators/Directional_Compute.h"
#include "indicators/MoneyFlow_Compute.h"
#include "indicators/Oscillators_Compute.h"
#include "indicators/Pressure_Compute.h"
#include "indicators/VolumeLines_Compute.h"
#include "support/chart_series.h"

int main(int argc, char** argv) {
    using namespace indicators;
    using indicator_bench::bench_compute;
    const int rounds = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
    namespace series = testsupport::chart_series;
    const chart::BarMap bars = series::day_bars("9901", series::fixed_end, true);
    std::printf("series 9901: %zu day bars, %d rounds\n", bars.size(), rounds);
    // The driver alone: a definition's own cost is its time less this one.
    bench_compute<chart::FixtureOSC>("FixtureOSC (driver)", bars, rounds);
    bench_compute<BIAS>("BIAS", bars, rounds);
    bench_compute<CCI>("CCI", bars, rounds);
    bench_compute<DPO>("DPO", bars, rounds);
    bench_compute<ElderRayBearish>("ElderRayBearish", bars, rounds);
    bench_compute<ElderRayBullish>("ElderRayBullish", bars, rounds);
    bench_compute<AcceleratorOSC>("AcceleratorOSC", bars, rounds);
    bench_compute<MajorityOscillator>("MajorityOscillator", bars, rounds);
    bench_compute<MajorityRule>("MajorityRule", bars, rounds);
    bench_compute<PSY>("PSY", bars, rounds);
    bench_compute<Qstick>("Qstick", bars, rounds);
    bench_compute<UltimateOscillator>("UltimateOscillator", bars, rounds);
    bench_compute<ATR>("ATR", bars, rounds);
    bench_compute<DMI>("DMI", bars, rounds);
    bench_compute<MINR>("MINR", bars, rounds);
    bench_compute<VHF>("VHF", bars, rounds);
    bench_compute<RWI>("RWI", bars, rounds);
    bench_compute<Aroon>("Aroon", bars, rounds);
    bench_compute<AroonOscillator>("AroonOscillator", bars, rounds);
    bench_compute<AccuSwingIndex>("AccuSwingIndex", bars, rounds);
    bench_compute<SwingIndex>("SwingIndex", bars, rounds);
    bench_compute<VOL>("VOL", bars, rounds);
    bench_compute<OBV>("OBV", bars, rounds);
    bench_compute<PVT>("PVT", bars, rounds);
    bench_compute<VB>("VB", bars, rounds);
    bench_compute<VR>("VR", bars, rounds);
    bench_compute<AR>("AR", bars, rounds);
    bench_compute<ARCR>("ARCR", bars, rounds);
    bench_compute<BR>("BR", bars, rounds);
    bench_compute<MFR>("MFR", bars, rounds);
    bench_compute<EOM>("EOM", bars, rounds);
    bench_compute<FI>("FI", bars, rounds);
    bench_compute<TAPI>("TAPI", bars, rounds);
    return 0;
}
