#pragma once
// Formulas of the direction and volatility indicators: ATR, DMI, VHF and RWI
// (MINR has its own header).
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "indicators/BarSeries.h"
#include "indicators/SlidingWindows.h"

namespace indicators {

// ATR: the plain mean of the true ranges over the period; a bar without a
// bar under the next older key (the oldest bar) has the true range 0.
struct ATR_Fields {
    int period = 0;
    float high_low = 0, prev_close_high = 0, prev_close_low = 0, true_range = 0, atr = 0;
    bool operator==(const ATR_Fields&) const = default;
};

template <class S>
void atr_true_range(S& s, std::size_t i) {
    auto& v = s.val(i);
    v.high_low = v.prev_close_high = v.prev_close_low = v.true_range = 0;
    const auto prev = key_back(s, i, 1);
    if (!prev) return;
    const float h = f32(s.bar(i).High), l = f32(s.bar(i).Low), c = f32(s.bar(*prev).Close);
    v.high_low = h - l;
    v.prev_close_high = c - h;
    v.prev_close_low = c - l;
    v.true_range = std::max({std::fabs(v.high_low), std::fabs(v.prev_close_high), std::fabs(v.prev_close_low)});
}

template <class S>
void ATR_calc(S& s, std::size_t from, int n) {
    const std::array<int, 1> w{n};
    BackColumn<float> ranges(from, s.size(), longest_of(w), [&](std::size_t j) { return s.val(j).true_range; });
    for (std::size_t i = from; i < s.size(); ++i) {
        atr_true_range(s, i);
        ranges.push(s.val(i).true_range);
    }
    const auto sums = run_back_sums<float>(s, ranges, from, s.size(), w);
    for (std::size_t i = from; i < s.size(); ++i) {
        const std::size_t count = key_window(s, i, n).count;
        s.val(i).atr = count ? sums[i - from][0] / static_cast<float>(count) : 0.0f;
        s.val(i).period = n;
    }
}

// DMI: Wilder's directional movement over n bars, ADX and ADXR over m.
struct DMI_Fields {
    int dmi_period = 0, adxr_period = 0;
    float plus_dm = 0, minus_dm = 0, true_range = 0;
    float sum_plus_dm = 0, sum_minus_dm = 0, sum_tr = 0;
    float plus_di = 0, minus_di = 0, dx = 0, adx = 0, adx_back = 0, adxr = 0;
    bool ready = false;  // ADXR computed: the first 2n + m bars have none
    // The sums of the first n movements and of the first n DX values.
    float acc_plus_dm = 0, acc_minus_dm = 0, acc_tr = 0, dx_acc = 0;
    bool operator==(const DMI_Fields&) const = default;
};

// The first bar with an ADXR: 2n + m older bars are needed.
inline std::size_t dmi_first_ready(int n, int m) { return static_cast<std::size_t>(2 * n + m); }

// Each bar continues Wilder's running totals and the ADX from the bar
// before, so a pass may start at any computed bar. The movements are taken
// against the record before in the walk (where a key is missing, the next
// older bar there is); the ADXR's look-back goes m keys back.
template <class S>
void DMI_calc(S& s, std::size_t from, int n, int m) {
    n = std::max(n, 1);
    m = std::max(m, 1);
    const std::size_t first = dmi_first_ready(n, m), un = static_cast<std::size_t>(n);
    const float w = 1.0f - 1.0f / static_cast<float>(n);
    for (std::size_t j = from; j < s.size(); ++j) {
        auto& v = s.val(j);
        static_cast<DMI_Fields&>(v) = DMI_Fields{};
        v.dmi_period = n;
        v.adxr_period = m;
        if (j == 0) continue;  // the oldest bar only supplies the previous bar
        const auto& b = s.bar(j);
        const auto& p = s.bar(j - 1);
        const DMI_Fields& prev = s.val(j - 1);
        const float up = std::max(f32(b.High - p.High), 0.0f);
        const float down = std::max(f32(p.Low - b.Low), 0.0f);
        v.plus_dm = up > down ? up : 0.0f;
        v.minus_dm = down > up ? down : 0.0f;
        // Never 0, so the directional indicators never divide by zero.
        v.true_range = std::max({f32(std::fabs(b.High - b.Low)), f32(std::fabs(b.High - p.Close)),
                                 f32(std::fabs(b.Low - p.Close)), FLT_MIN});
        if (j <= un) {
            // The first n movements are summed before the smoothing starts.
            v.acc_plus_dm = prev.acc_plus_dm + v.plus_dm;
            v.acc_minus_dm = prev.acc_minus_dm + v.minus_dm;
            v.acc_tr = prev.acc_tr + v.true_range;
            continue;
        }
        const bool first_smoothed = j == un + 1;
        v.sum_plus_dm = (first_smoothed ? prev.acc_plus_dm : prev.sum_plus_dm) * w + v.plus_dm;
        v.sum_minus_dm = (first_smoothed ? prev.acc_minus_dm : prev.sum_minus_dm) * w + v.minus_dm;
        v.sum_tr = (first_smoothed ? prev.acc_tr : prev.sum_tr) * w + v.true_range;
        v.plus_di = v.sum_plus_dm / v.sum_tr * 100.0f;
        v.minus_di = v.sum_minus_dm / v.sum_tr * 100.0f;
        const float di_sum = v.plus_di + v.minus_di;
        v.dx = di_sum != 0 ? std::fabs(v.plus_di - v.minus_di) / di_sum * 100.0f : 0.0f;
        const std::size_t i = j - un;  // the count of bars with directional indicators
        if (i <= un) {
            v.dx_acc = (i == 1 ? 0.0f : prev.dx_acc) + v.dx;
            v.adx = v.dx_acc / static_cast<float>(i);
        } else {
            v.adx = f32(double(v.dx) / n + double(prev.adx) * (1.0 - 1.0 / n));
        }
        // The ADX m keys back; without a bar there the record has no ADXR.
        if (j >= first)
            if (const auto back = key_back(s, j, m)) {
                v.adx_back = s.val(*back).adx;
                v.adxr = (v.adx + v.adx_back) * 0.5f;
                v.ready = true;
            }
    }
}
inline Texts DMI_texts(const DMI_Fields& p, const DMI_Fields& c) {
    return {cross_text(p.plus_di, c.plus_di, p.minus_di, c.minus_di), {}};
}

// VHF: the range of the closes over the sum of each close's distance from
// the window's newest close (1 when that sum is 0).
struct VHF_Fields {
    int period = 0;
    float high_close = 0, low_close = 0, close_range = 0, close_dev_sum = 0, vhf = 0;
    bool operator==(const VHF_Fields&) const = default;
};

template <class S>
void VHF_calc(S& s, std::size_t from, int n) {
    BackColumn<float> closes(from, s.size(), longest_of(std::array<int, 1>{n}),
                             [&](std::size_t j) { return f32(s.bar(j).Close); });
    for (std::size_t i = from; i < s.size(); ++i) {
        auto& v = s.val(i);
        const float r = f32(s.bar(i).Close);
        closes.push(r);
        v.high_close = v.low_close = v.close_dev_sum = 0;
        const std::size_t count = key_window(s, i, n).count;
        const float* newest = closes.ptr(i);
        for (std::size_t k = 0; k < count; ++k) {
            const float c = newest[-static_cast<std::ptrdiff_t>(k)];
            if (k == 0) v.high_close = v.low_close = c;
            v.high_close = std::max(v.high_close, c);
            v.low_close = std::min(v.low_close, c);
            v.close_dev_sum = std::fabs(v.close_dev_sum) + std::fabs(r - c);
        }
        v.close_range = std::fabs(v.high_close - v.low_close);
        v.vhf = v.close_dev_sum == 0 ? 1.0f : v.close_range / v.close_dev_sum;
        v.period = n;
    }
}

// RWI: the bar's low and high against the window's reference prices (those
// of its oldest bar, bounded by the bar's own), over the mean true range
// times the root of the period; 1 when that is 0. The reference prices keep
// their decimals.
struct RWI_Fields {
    int period = 0;
    float true_range = 0, atr = 0, ref_low = 0, ref_high = 0, rwi_low = 0, rwi_high = 0;
    bool operator==(const RWI_Fields&) const = default;
};

template <class S>
void RWI_calc(S& s, std::size_t from, int n) {
    const std::array<int, 1> w{n};
    BackColumn<float> ranges(from, s.size(), longest_of(w), [&](std::size_t j) { return s.val(j).true_range; });
    for (std::size_t i = from; i < s.size(); ++i) {
        auto& v = s.val(i);
        const auto& b = s.bar(i);
        const float l = f32(b.Low), h = f32(b.High), c = f32(b.Close);
        const auto prev = key_back(s, i, 1);
        const float pc = prev ? f32(s.bar(*prev).Close) : c;
        v.true_range = std::max({std::fabs(h - l), std::fabs(pc - h), std::fabs(pc - l)});
        ranges.push(v.true_range);
    }
    const auto sums = run_back_sums<float>(s, ranges, from, s.size(), w);
    for (std::size_t i = from; i < s.size(); ++i) {
        auto& v = s.val(i);
        const auto& b = s.bar(i);
        const float l = f32(b.Low), h = f32(b.High);
        const Window win = key_window(s, i, n);
        v.atr = win.count ? sums[i - from][0] / static_cast<float>(win.count) : 0.0f;
        v.ref_low = win.count ? std::min(f32(s.bar(win.oldest()).Low), l) : l;
        v.ref_high = win.count ? std::max(f32(s.bar(win.oldest()).High), h) : h;
        const float d = n > 0 ? f32(std::sqrt(double(n)) * v.atr) : 0.0f;
        if (d > 0) {
            v.rwi_low = (v.ref_high - l) / d;
            v.rwi_high = (h - v.ref_low) / d;
        } else {
            v.rwi_low = v.rwi_high = 1.0f;
        }
        v.period = n;
    }
}

}  // namespace indicators
