#pragma once
// Formulas of the stochastic oscillators: KD, quick KD, Williams %R and the
// stochastic RSI.
#include <span>

#include "indicators/BarSeries.h"
#include "indicators/RelativeStrength.h"

namespace indicators {

struct KdValues {
    float HH = 0, LL = 0, CLL = 0, HHLL = 0, RSV = 0, K = 0, D = 0, J = 0;
};
// K and D smooth the RSV from the bar before; a bar without n older bars
// starts from 50. A flat window gives RSV 0. J = 3D - 2K.
void kd_formula(const BarSeries& s, int n, std::span<KdValues> out, std::size_t from);
// K crossing D.
inline Signal kd_signal(const KdValues& prev, const KdValues& cur) {
    return from_crossing(crossing(prev.K, cur.K, prev.D, cur.D));
}

struct QuickKdValues {
    float K = 0, D = 0, J = 0;
};
// K is the raw stochastic (50 on a flat window), D smooths it; the oldest
// bar is 50 throughout.
void quick_kd_formula(const BarSeries& s, int n, std::span<QuickKdValues> out, std::size_t from);
inline Signal quick_kd_signal(const QuickKdValues& prev, const QuickKdValues& cur) {
    return from_crossing(crossing(prev.K, cur.K, prev.D, cur.D));
}

struct WmsValues {
    float wms = 0;
};
// (highest - close) / (highest - lowest) x 100 over the window; 0 when flat.
void wms_formula(const BarSeries& s, int n, std::span<WmsValues> out, std::size_t from);
// Rising through 20 sells, falling through 80 buys (the chart draws 100 - wms).
inline Signal wms_signal(const WmsValues& prev, const WmsValues& cur) {
    Signal sig = Signal::none;
    if (crossing(prev.wms, cur.wms, 20, 20) > 0) sig = Signal::sell;
    if (crossing(prev.wms, cur.wms, 80, 80) < 0) sig = Signal::buy;
    return sig;
}

struct StochRsiValues {
    float avg_gain = 0, avg_loss = 0, stoch_rsi = 0, rsi = 0;
};
// The RSI of `rsi_period` (a bar among the period - 1 oldest averages its own
// and all older changes), then its position between the lowest and the
// highest RSI of the `stoch_period` window, in percent (100 when they meet).
void stoch_rsi_formula(const BarSeries& s, int stoch_period, int rsi_period, std::span<StochRsiValues> out,
                       std::size_t from);
// The RSI rising through 30 buys, falling through 70 sells.
inline Signal stoch_rsi_signal(const StochRsiValues& prev, const StochRsiValues& cur) {
    return rsi_zone_signal(prev.rsi, cur.rsi);
}
// The RSI crossing the stochastic RSI: the record's second text.
inline Signal stoch_rsi_line_signal(const StochRsiValues& prev, const StochRsiValues& cur) {
    return from_crossing(crossing(prev.rsi, cur.rsi, prev.stoch_rsi, cur.stoch_rsi));
}

}  // namespace indicators
