#pragma once
// Formulas of the composite and sentiment oscillators: the accelerator
// oscillator, the majority oscillator, the majority rule, PSY, Qstick and the
// ultimate oscillator.
#include <algorithm>
#include <cmath>

#include "indicators/BarSeries.h"

namespace indicators {

// Accelerator oscillator: short and long mean of the median price, their
// difference, its short mean, and the oscillator (difference less its mean).
struct AcceleratorOSC_Fields {
    int period1 = 0, period2 = 0;
    float ma1 = 0, ma2 = 0, diff = 0, diff_ma = 0, osc = 0;
    int rising = 1;  // osc above the older bar's (1) or below (0); the older flag on a tie
    bool operator==(const AcceleratorOSC_Fields&) const = default;
};

template <class S>
void AcceleratorOSC_calc(S& s, std::size_t from, int n1, int n2) {
    auto median = [&](std::size_t j) { return (f32(s.bar(j).High) + f32(s.bar(j).Low)) * 0.5f; };
    for (std::size_t i = from; i < s.size(); ++i) {
        auto& v = s.val(i);
        // An empty window (period below 1) leaves a mean at 100.
        v.ma1 = mean32(Window(i, n1), median, 100.0f);
        v.ma2 = mean32(Window(i, n2), median, 100.0f);
        v.diff = v.ma1 - v.ma2;
        v.diff_ma = mean32(
                Window(i, n1), [&](std::size_t j) { return s.val(j).diff; }, 100.0f);
        v.osc = v.diff - v.diff_ma;
        v.period1 = n1;
        v.period2 = n2;
        if (i == 0) {
            v.rising = 1;
        } else {
            const auto& older = s.val(i - 1);
            v.rising = v.osc > older.osc ? 1 : v.osc < older.osc ? 0 : older.rising;
        }
    }
}
inline Texts AcceleratorOSC_texts(const AcceleratorOSC_Fields& p, const AcceleratorOSC_Fields& c) {
    return {cross_text(p.osc, c.osc, 0, 0), {}};
}

// Majority oscillator: up bars against down bars, weighted by their place in
// the window (the bar itself 1, the oldest N), over (N + 1)^2 / 2.
struct MajorityOscillator_Fields {
    int period1 = 0, period2 = 0, period3 = 0;
    float value1 = 0, value2 = 0, value3 = 0;
    bool operator==(const MajorityOscillator_Fields&) const = default;
};

template <class S>
void MajorityOscillator_calc(S& s, std::size_t from, int n1, int n2, int n3) {
    for (std::size_t i = from; i < s.size(); ++i) {
        auto& v = s.val(i);
        // The weighted sums of the shorter windows are the longer one's first
        // terms; integer sums, so one walk serves all three.
        const std::array<int, 3> n = {n1, n2, n3};
        std::array<int, 3> up{}, down{};
        int weight = 0, u = 0, d = 0;
        nested_sums<int>(
                i, n,
                [&](std::size_t j) {
                    ++weight;
                    const float ch = f32(s.bar(j).Change);
                    if (ch > 0) u += weight;
                    if (ch < 0) d += weight;
                    return 0;
                },
                [&](std::size_t k, int, std::size_t) {
                    up[k] = u;
                    down[k] = d;
                });
        float* out[3] = {&v.value1, &v.value2, &v.value3};
        for (int k = 0; k < 3; ++k) {
            const float dv = f32((n[k] + 1.0) * (n[k] + 1.0) * 0.5);
            *out[k] = static_cast<float>(up[k]) / dv * 100.0f - static_cast<float>(down[k]) / dv * 100.0f;
        }
        v.period1 = n1;
        v.period2 = n2;
        v.period3 = n3;
    }
}

// Up bars in the window, in percent of the period (not of the bars present).
template <class S>
float up_share(const S& s, std::size_t i, int n) {
    if (n < 1) return 0.0f;
    int count = 0;
    Window(i, n).each([&](std::size_t j) { count += f32(s.bar(j).Change) > 0 ? 1 : 0; });
    return static_cast<float>(count) / static_cast<float>(n) * 100.0f;
}

struct MajorityRule_Fields {
    int period = 0;
    float value = 0;
    bool operator==(const MajorityRule_Fields&) const = default;
};

template <class S>
void MajorityRule_calc(S& s, std::size_t from, int n) {
    for (std::size_t i = from; i < s.size(); ++i) {
        s.val(i).period = n;
        s.val(i).value = up_share(s, i, n);
    }
}
// A sell as the share falls through 80, a buy as it rises through 20.
inline Texts MajorityRule_texts(const MajorityRule_Fields& p, const MajorityRule_Fields& c) {
    if (falls_through(p.value, c.value, 80)) return {kSell, {}};
    if (rises_through(p.value, c.value, 20)) return {kBuy, {}};
    return {};
}

struct PSY_Fields {
    int period1 = 0, period2 = 0;
    float value1 = 0, value2 = 0;
    bool operator==(const PSY_Fields&) const = default;
};

template <class S>
void PSY_calc(S& s, std::size_t from, int n1, int n2) {
    for (std::size_t i = from; i < s.size(); ++i) {
        auto& v = s.val(i);
        v.period1 = n1;
        v.period2 = n2;
        v.value1 = up_share(s, i, n1);
        v.value2 = up_share(s, i, n2);
    }
}
// The short line rising through 30 buys, falling through 70 sells; the
// crossing of the two lines is the second text.
inline Texts PSY_texts(const PSY_Fields& p, const PSY_Fields& c) {
    Texts t;
    if (rises_through(p.value1, c.value1, 30)) t.signal = kBuy;
    if (falls_through(p.value1, c.value1, 70)) t.signal = kSell;
    t.cross = cross_text(p.value1, c.value1, p.value2, c.value2);
    return t;
}

// Qstick: 100 times the mean candle body over two periods.
struct Qstick_Fields {
    int period1 = 0, period2 = 0;
    float body = 0, qstick1 = 0, qstick2 = 0;
    bool operator==(const Qstick_Fields&) const = default;
};

template <class S>
void Qstick_calc(S& s, std::size_t from, int n1, int n2) {
    for (std::size_t i = from; i < s.size(); ++i) {
        auto& v = s.val(i);
        v.body = f32(s.bar(i).Close) - f32(s.bar(i).Open);
        auto body = [&](std::size_t j) { return s.val(j).body; };
        v.qstick1 = mean32(Window(i, n1), body) * 100.0f;
        v.qstick2 = mean32(Window(i, n2), body) * 100.0f;
        v.period1 = n1;
        v.period2 = n2;
    }
}
inline Texts Qstick_texts(const Qstick_Fields& p, const Qstick_Fields& c) {
    return {{}, cross_text(p.qstick1, c.qstick1, p.qstick2, c.qstick2)};
}

// Ultimate oscillator over N, 2N and 4N bars, weighted 4, 2 and 1.
struct UltimateOscillator_Fields {
    int period = 0;
    float true_low = 0, buying_pressure = 0, true_range = 0;
    float bp_sum_n = 0, bp_sum_2n = 0, bp_sum_4n = 0, tr_sum_n = 0, tr_sum_2n = 0, tr_sum_4n = 0;
    float uo = 0;
    bool operator==(const UltimateOscillator_Fields&) const = default;
};

// The buying pressure and true range of bar i from its bar and the older
// close (for the oldest bar, close less change).
template <class S>
void uo_terms(S& s, std::size_t i) {
    auto& v = s.val(i);
    const auto& b = s.bar(i);
    const float h = f32(b.High), l = f32(b.Low), c = f32(b.Close), d = f32(b.Change);
    const float p = i > 0 ? f32(s.bar(i - 1).Close) : c - d;
    v.true_low = p >= l ? l : p;
    v.buying_pressure = c - v.true_low;
    v.true_range = std::max({h - l, h - p, p - l});
}

template <class S>
void UltimateOscillator_calc(S& s, std::size_t from, int n) {
    for (std::size_t i = from; i < s.size(); ++i) {
        uo_terms(s, i);
        auto& v = s.val(i);
        float* bp[3] = {&v.bp_sum_n, &v.bp_sum_2n, &v.bp_sum_4n};
        float* tr[3] = {&v.tr_sum_n, &v.tr_sum_2n, &v.tr_sum_4n};
        const std::array<int, 3> lengths = {n, 2 * n, 4 * n};
        const auto bp_mean = nested_means32(i, lengths, [&](std::size_t j) { return s.val(j).buying_pressure; });
        const auto tr_mean = nested_means32(i, lengths, [&](std::size_t j) { return s.val(j).true_range; });
        float ratio[3];
        for (int w = 0; w < 3; ++w) {
            const bool any = Window(i, lengths[w]).count > 0;
            const float len = static_cast<float>(lengths[w]);
            *bp[w] = any ? len * bp_mean[w] : 0.0f;
            *tr[w] = any ? len * tr_mean[w] : 0.0f;
            ratio[w] = *tr[w] == 0 ? 100.0f : *bp[w] / *tr[w];
        }
        const float sum = 4.0f * ratio[0] + 2.0f * ratio[1] + ratio[2];
        const float value = sum * 100.0f / 7.0f;
        v.uo = std::clamp(std::trunc(value), 0.0f, 100.0f);
        v.period = n;
    }
}
// Fixed levels: rising through 20 marks a sell, falling through 80 a buy.
inline Texts UltimateOscillator_texts(const UltimateOscillator_Fields& p, const UltimateOscillator_Fields& c) {
    if (rises_through(p.uo, c.uo, 20)) return {kSell, {}};
    if (falls_through(p.uo, c.uo, 80)) return {kBuy, {}};
    return {};
}

}  // namespace indicators
