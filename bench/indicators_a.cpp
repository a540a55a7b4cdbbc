#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>
#include "chart/FixtureIndicator.h"
#include "indicators/ChannelBandIndicators.h"
#include "indicators/MovingAverageIndicators.h"
#include "indicators/OscillatorIndicators.h"
#include "indicators/StopLevelIndicators.h"
#include "support/chart_series.h"
using Clock = std::chrono::steady_clock;
double med(int rounds, const std::function<void()>& f) {
    std::vector<double> us;
    for (int i = 0; i < rounds; ++i) {
        auto t0 = Clock::now();
        f();
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    std::sort(us.begin(), us.end());
    return us[us.size() / 2];
}
template <class Def>
void b(const char* name, chart::BarMap bars) {
    chart::IndicatorCompute<Def> c;
    chart::ParamMap p;
    double full = med(200, [&] {
        c.SetSource("9901", &bars, 0);
        c.SetRange(0, bars.newest_key());
        c.Compute(p);
    });
    double close = bars.find(bars.newest_key())->Close;
    int tick = 0;
    double ref = med(2000, [&] {
        bars[bars.newest_key()].Close = close + (++tick % 7) * 0.05;
        c.SetSource("9901", &bars, 0);
        c.SetRange(1, bars.newest_key());
        c.Compute(p);
    });
    std::printf("%-16s full %8.1f us  refresh %7.2f us\n", name, full, ref);
}
int main() {
    namespace series = testsupport::chart_series;
    const chart::BarMap bars = series::day_bars("9901", series::fixed_end, true);
    using namespace indicators;
    b<chart::FixtureOSC>("Fixture", bars);
    b<USA>("USA", bars);
    b<WMA>("WMA", bars);
    b<TypicalPrice>("TypicalPrice", bars);
    b<M3avg>("M3avg", bars);
    b<ALF>("ALF", bars);
    b<CDP>("CDP", bars);
    b<GoldenKLine>("GoldenKLine", bars);
    b<ThreeCheckPoint>("TCP", bars);
    b<RSI>("RSI", bars);
    b<MTM>("MTM", bars);
    b<OSC>("OSC", bars);
    b<ROC>("ROC", bars);
    b<PriceOscillator>("PO", bars);
    b<KD>("KD", bars);
    b<SAR>("SAR", bars);
}
