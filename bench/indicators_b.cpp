// The indicator definitions of subsystems 28 to 34 over the 2,201 day bars
// of series 9901 (the web peer's generator, today's bar included) with their
// fallback periods: a full compute (mode 0) and a refresh of the newest bar
// after a live trade (mode 1). Reports the median and the 99th percentile.
//
//   bench_indicators_b [rounds=300]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "indicators/AroonSwing_Compute.h"
#include "indicators/Deviation_Compute.h"
#include "indicators/Directional_Compute.h"
#include "indicators/MoneyFlow_Compute.h"
#include "indicators/Oscillators_Compute.h"
#include "indicators/Pressure_Compute.h"
#include "indicators/VolumeLines_Compute.h"
#include "support/chart_series.h"

namespace {

using Clock = std::chrono::steady_clock;

// The timing helpers of bench/indicators.cpp (to be shared through a header).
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
    compute.SetCacheEnabled(false);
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
    using namespace indicators;
    const int rounds = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
    namespace series = testsupport::chart_series;
    const chart::BarMap bars = series::day_bars("9901", series::fixed_end, true);
    std::printf("series 9901: %zu day bars, %d rounds\n", bars.size(), rounds);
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
