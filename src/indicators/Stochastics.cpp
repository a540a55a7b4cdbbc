#include "indicators/Stochastics.h"

#include <algorithm>
#include <vector>

#include "indicators/RelativeStrength.h"
#include "indicators/Scratch.h"

namespace indicators {

namespace {

void window_extremes(const BarSeries& s, std::size_t i, int n, float& hh, float& ll) {
    for (std::size_t j = s.window_begin(i, n); j <= i; ++j) {
        hh = std::max(hh, s.high(j));
        ll = std::min(ll, s.low(j));
    }
}

}  // namespace

void kd_formula(const BarSeries& s, int n, std::span<KdValues> out, std::size_t from) {
    const std::size_t size = s.size();
    if (from >= size) return;
    Scratch<float> highs(size);
    Scratch<float> lows(size);
    highs_of(s, highs, window_reach(s, from, n));
    lows_of(s, lows, window_reach(s, from, n));
    // K and D of the bar before, carried in registers from one step to the
    // next (the step waits on them) when that bar was computed here.
    float last_k = 0, last_d = 0;
    for (std::size_t i = from; i < size; ++i) {
        KdValues& v = out[i];
        double prev_k = 50, prev_d = 50;
        auto p = s.older(i, 1);
        if (p && s.older(i, n)) {
            const bool carried = i > from && *p == i - 1;
            prev_k = carried ? last_k : out[*p].K;
            prev_d = carried ? last_d : out[*p].D;
        }
        const float c = s.close(i);
        v.HH = highs[i];
        v.LL = lows[i];
        for (std::size_t j = s.window_begin(i, n); j <= i; ++j) {
            v.HH = std::max(v.HH, highs[j]);
            v.LL = std::min(v.LL, lows[j]);
        }
        v.CLL = f32(c - v.LL);
        v.HHLL = f32(v.HH - v.LL);
        v.RSV = v.HHLL > 0 ? f32(static_cast<double>(v.CLL) / v.HHLL * 100) : 0.0f;
        last_k = f32(2.0 / 3.0 * prev_k + 1.0 / 3.0 * v.RSV);
        last_d = f32(2.0 / 3.0 * prev_d + 1.0 / 3.0 * last_k);
        v.K = last_k;
        v.D = last_d;
        v.J = f32(3.0 * last_d - 2.0 * last_k);
    }
}

void quick_kd_formula(const BarSeries& s, int n, std::span<QuickKdValues> out, std::size_t from) {
    for (std::size_t i = from; i < s.size(); ++i) {
        QuickKdValues& v = out[i];
        auto p = s.older(i, 1);
        if (!p) {
            v = {50, 50, 50};
            continue;
        }
        float hh = s.high(i), ll = s.low(i);
        window_extremes(s, i, n, hh, ll);
        const float c = s.close(i);
        v.K = hh - ll > 0 ? f32(static_cast<double>(f32(c - ll)) / f32(hh - ll) * 100) : 50.0f;
        v.D = f32(2.0 / 3.0 * out[*p].D + 1.0 / 3.0 * v.K);
        v.J = f32(3.0 * v.D - 2.0 * v.K);
    }
}

void wms_formula(const BarSeries& s, int n, std::span<WmsValues> out, std::size_t from) {
    for (std::size_t i = from; i < s.size(); ++i) {
        const float c = s.close(i);
        float hh = std::max(s.high(i), c), ll = std::min(s.low(i), c);
        window_extremes(s, i, n, hh, ll);
        out[i].wms = hh - ll != 0 ? f32(static_cast<double>(f32(hh - c)) / f32(hh - ll) * 100) : 0.0f;
    }
}

// The least range of RSI values a stochastic window measures; rounding of
// the float RSI stays some hundred times below it.
constexpr float kFlatRsiRange = 1e-3f;

void stoch_rsi_formula(const BarSeries& s, int stoch_period, int rsi_period, std::span<StochRsiValues> out,
                       std::size_t from) {
    const double b = rsi_period;
    for (std::size_t i = from; i < s.size(); ++i) {
        StochRsiValues& v = out[i];
        if (!s.older(i, rsi_period - 1)) {
            // Warm-up: the mean of this bar's and every older bar's moves.
            float gains = 0, losses = 0;
            int count = 0;
            for (std::size_t j = i + 1; j-- > s.window_begin(i, rsi_period);) {
                gains = f32(gains + gain_of(s.change(j)));
                losses = f32(losses + loss_of(s.change(j)));
                ++count;
            }
            v.avg_gain = count ? f32(gains / count) : 0.0f;
            v.avg_loss = count ? f32(losses / count) : 0.0f;
        } else {
            double prev_gain = 0, prev_loss = 0;
            if (auto p = s.older(i, 1)) {
                prev_gain = out[*p].avg_gain;
                prev_loss = out[*p].avg_loss;
            }
            const float c = s.change(i);
            v.avg_gain = f32(prev_gain * (1 - 1 / b) + gain_of(c) * (1 / b));
            v.avg_loss = f32(prev_loss * (1 - 1 / b) + loss_of(c) * (1 / b));
        }
        float rsi = 100;
        if (v.avg_loss != 0) rsi = f32(100 - f32(100 / f32(1 + f32(v.avg_gain / v.avg_loss))));
        v.rsi = rsi;
        float highest = rsi, lowest = rsi;
        for (std::size_t j = s.window_begin(i, stoch_period); j < i; ++j) {
            highest = std::max(highest, out[j].rsi);
            lowest = std::min(lowest, out[j].rsi);
        }
        // A window of unchanged prices holds one RSI in exact terms, yet the
        // float RSI wobbles by a few units in the last place as its averages
        // fade: a range below kFlatRsiRange RSI points counts as none.
        v.stoch_rsi = highest - lowest < kFlatRsiRange
                              ? 100.0f
                              : f32((static_cast<double>(rsi) - lowest) / (highest - lowest) * 100);
    }
}

}  // namespace indicators
