#pragma once
// Formulas of the momentum oscillators: MACD, MTM, OSC, ROC, KST and the
// price oscillator.
#include <array>
#include <span>

#include "indicators/BarSeries.h"

namespace indicators {

struct MacdValues {
    float demand = 0, ema_short = 0, ema_long = 0, dif = 0, macd = 0, macd_bar = 0;  // macd_bar: DIF - MACD
};
// The demand price (H + L + 2C) / 4 of a bar.
float macd_demand(const chart::Data_Base& bar);
// Each average is the mean of its window until the bar has n older bars,
// then the exponential step from the bar before. The demand price always
// comes from the bar itself, also for a bar refreshed in place.
void macd_formula(const BarSeries& s, int short_period, int long_period, int signal_period, std::span<MacdValues> out,
                  std::size_t from);
// DIF crossing MACD, then DIF crossing zero (which wins).
inline Signal macd_signal(const MacdValues& prev, const MacdValues& cur) {
    Signal sig = from_crossing(crossing(prev.dif, cur.dif, prev.macd, cur.macd));
    if (int zero = crossing(prev.dif, cur.dif, 0, 0)) sig = from_crossing(zero);
    return sig;
}

// MTM, OSC and ROC: one value per period against the close n bars back.
struct ThreeLines {
    float value1 = 0, value2 = 0, value3 = 0;
    // Line k + 1 (0-based k).
    float& at(std::size_t k) { return k == 0 ? value1 : k == 1 ? value2 : value3; }
    float at(std::size_t k) const { return k == 0 ? value1 : k == 1 ? value2 : value3; }
};
// Close minus the close n back; 0 without n older bars.
void mtm_formula(const BarSeries& s, std::span<const int, 3> periods, std::span<ThreeLines> out, std::size_t from,
                 std::size_t first_line = 0);
// Close over the close n back, in percent; 100 without n older bars or when
// that close is 0.
void osc_formula(const BarSeries& s, std::span<const int, 3> periods, std::span<ThreeLines> out, std::size_t from);
// Rate of change in percent; 0 without n older bars or when that close is 0.
void roc_formula(const BarSeries& s, std::span<const int, 3> periods, std::span<ThreeLines> out, std::size_t from,
                 std::size_t first_line = 0);

struct KstValues {
    std::array<float, 4> ratio{};
    float avg1 = 0, avg2 = 0, avg3 = 0, avg4 = 0;
    // Line k + 1 (0-based k).
    float& at(std::size_t k) { return k == 0 ? avg1 : k == 1 ? avg2 : k == 2 ? avg3 : avg4; }
    float at(std::size_t k) const { return k == 0 ? avg1 : k == 1 ? avg2 : k == 2 ? avg3 : avg4; }
    float kst = 0;
};
// Ratio of the close to the close n back (1 without one or when it is 0),
// its window mean in percent, and the weighted sum / 10.
void kst_formula(const BarSeries& s, std::span<const int, 4> periods, std::span<KstValues> out, std::size_t from);

struct PriceOscillatorValues {
    float ma_short = 0, ma_long = 0, oscillator = 0;
};
// (short mean - long mean) / long mean x 100; 0 when the long mean is 0.
void price_oscillator_formula(const BarSeries& s, int short_period, int long_period,
                              std::span<PriceOscillatorValues> out, std::size_t from);
// The short mean crossing the long mean.
inline Signal price_oscillator_signal(const PriceOscillatorValues& prev, const PriceOscillatorValues& cur) {
    return from_crossing(crossing(prev.ma_short, cur.ma_short, prev.ma_long, cur.ma_long));
}

}  // namespace indicators
