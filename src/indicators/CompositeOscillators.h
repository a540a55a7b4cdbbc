#pragma once
// Formulas of the composite and sentiment oscillators: the accelerator
// oscillator, the majority oscillator, the majority rule, PSY, Qstick and the
// ultimate oscillator.
#include <algorithm>
#include <cmath>

#include "indicators/BarSeries.h"
#include "indicators/SlidingWindows.h"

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
    const std::array<int, 2> n{n1, n2};
    const std::size_t reach = longest_of(n);
    BackColumn<float> medians(from, s.size(), reach, median);
    BackColumn<float> diffs(from, s.size(), reach, [&](std::size_t j) { return s.val(j).diff; });
    for (std::size_t i = from; i < s.size(); ++i) medians.push(median(i));
    const auto sums = run_back_sums<float>(s, medians, from, s.size(), n);
    for (std::size_t i = from; i < s.size(); ++i) {
        auto& v = s.val(i);
        const auto counts = window_counts(s, i, n);
        // An empty window (period below 1) leaves a mean at 100.
        v.ma1 = counts[0] ? sums[i - from][0] / static_cast<float>(counts[0]) : 100.0f;
        v.ma2 = counts[1] ? sums[i - from][1] / static_cast<float>(counts[1]) : 100.0f;
        v.diff = v.ma1 - v.ma2;
        diffs.push(v.diff);
        v.diff_ma = counts[0] ? diffs.sum_back(i, counts[0]) / static_cast<float>(counts[0]) : 100.0f;
        v.osc = v.diff - v.diff_ma;
        v.period1 = n1;
        v.period2 = n2;
        if (const auto prev = key_back(s, i, 1)) {
            const auto& older = s.val(*prev);
            v.rising = v.osc > older.osc ? 1 : v.osc < older.osc ? 0 : older.rising;
        } else {
            v.rising = 1;  // no bar under the next older key
        }
    }
}
inline Texts AcceleratorOSC_texts(const AcceleratorOSC_Fields& p, const AcceleratorOSC_Fields& c) {
    return {cross_text(p.osc, c.osc, 0, 0), {}};
}

// Majority oscillator: up bars against down bars, weighted by their place
// among the window's bars (the bar itself 1, the next bar present 2, ...),
// over (N + 1)^2 / 2.
struct MajorityOscillator_Fields {
    int period1 = 0, period2 = 0, period3 = 0;
    float value1 = 0, value2 = 0, value3 = 0;
    bool operator==(const MajorityOscillator_Fields&) const = default;
};

// The direction of a bar's change: 1 up, -1 down, 0 unchanged.
inline int change_direction(const chart::Data_Base& b) {
    const float ch = f32(b.Change);
    return ch > 0 ? 1 : ch < 0 ? -1 : 0;
}

template <class S>
void MajorityOscillator_calc(S& s, std::size_t from, int n1, int n2, int n3) {
    const std::array<int, 3> n = {n1, n2, n3};
    BackColumn<int> dir(from, s.size(), longest_of(n), [&](std::size_t j) { return change_direction(s.bar(j)); });
    for (std::size_t i = from; i < s.size(); ++i) dir.push(change_direction(s.bar(i)));
    // Integer sums: a window's weighted counts slide exactly. With weights
    // 1 (the bar) to N (the oldest), moving one bar on adds every count of
    // the window once and the new bar at weight 1, and drops the bar that
    // leaves at weight N. Where a key is missing, each window is counted
    // afresh.
    const bool slides = gapless(s);
    std::array<long long, 3> up_w{}, down_w{}, up_n{}, down_n{};
    for (std::size_t i = from; i < s.size(); ++i) {
        auto& v = s.val(i);
        const auto counts = window_counts(s, i, n);
        for (std::size_t k = 0; k < 3; ++k) {
            const auto c = static_cast<long long>(counts[k]);
            if (!slides || i == from || counts[k] == 0) {
                up_w[k] = down_w[k] = up_n[k] = down_n[k] = 0;
                for (long long t = 0; t < c; ++t) {
                    const int d = dir.at(i - static_cast<std::size_t>(t));
                    up_w[k] += d > 0 ? t + 1 : 0;
                    down_w[k] += d < 0 ? t + 1 : 0;
                    up_n[k] += d > 0;
                    down_n[k] += d < 0;
                }
                continue;
            }
            // The window of the bar before held c or c - 1 bars (cut at the oldest).
            const bool full = counts[k] == static_cast<std::size_t>(n[k]) && i >= static_cast<std::size_t>(n[k]);
            if (full) {
                const int out = dir.at(i - static_cast<std::size_t>(n[k]));
                up_w[k] -= out > 0 ? c : 0;
                down_w[k] -= out < 0 ? c : 0;
                up_n[k] -= out > 0;
                down_n[k] -= out < 0;
            }
            const int in = dir.at(i);
            up_w[k] += up_n[k] + (in > 0);
            down_w[k] += down_n[k] + (in < 0);
            up_n[k] += in > 0;
            down_n[k] += in < 0;
        }
        float* out[3] = {&v.value1, &v.value2, &v.value3};
        for (std::size_t k = 0; k < 3; ++k) {
            const float dv = f32((n[k] + 1.0) * (n[k] + 1.0) * 0.5);
            *out[k] = static_cast<float>(up_w[k]) / dv * 100.0f - static_cast<float>(down_w[k]) / dv * 100.0f;
        }
        v.period1 = n1;
        v.period2 = n2;
        v.period3 = n3;
    }
}

// Up bars in the window of keys, in percent of the period (not of the bars
// present): the count slides along the bars, one in and one out (counted
// afresh where a key is missing).
class UpShare {
public:
    template <class S>
    float at(const S& s, const BackColumn<int>& up, std::size_t i, int n) {
        if (n < 1) return 0.0f;
        return static_cast<float>(count_at(s, up, i, n)) / static_cast<float>(n) * 100.0f;
    }
    // The up bars in the window ending at i; 0 for n < 1.
    template <class S>
    int count_at(const S& s, const BackColumn<int>& up, std::size_t i, int n) {
        if (n < 1) return 0;
        const std::size_t count = key_window(s, i, n).count;
        if (gapless(s) && i == last_ + 1 && last_ != kNone) {
            count_ += up.at(i);
            if (i >= static_cast<std::size_t>(n)) count_ -= up.at(i - static_cast<std::size_t>(n));
        } else {
            count_ = 0;
            for (std::size_t k = 0; k < count; ++k) count_ += up.at(i - k);
        }
        last_ = i;
        return count_;
    }

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t last_ = kNone;
    int count_ = 0;
};

// The up bars of a pass and of the older bars its windows reach.
struct UpBars : BackColumn<int> {
    template <class S>
    UpBars(const S& s, std::size_t from, std::size_t reach) : BackColumn<int>(from, s.size(), reach, up_of(s)) {
        const auto up = up_of(s);
        for (std::size_t i = from; i < s.size(); ++i) push(up(i));
    }

private:
    template <class S>
    static auto up_of(const S& s) {
        return [&s](std::size_t j) { return f32(s.bar(j).Change) > 0 ? 1 : 0; };
    }
};

struct MajorityRule_Fields {
    int period = 0;
    float value = 0;
    bool operator==(const MajorityRule_Fields&) const = default;
};

template <class S>
void MajorityRule_calc(S& s, std::size_t from, int n) {
    const UpBars up(s, from, longest_of(std::array<int, 1>{n}));
    UpShare share;
    for (std::size_t i = from; i < s.size(); ++i) {
        s.val(i).period = n;
        s.val(i).value = share.at(s, up, i, n);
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
    const UpBars up(s, from, longest_of(std::array<int, 2>{n1, n2}));
    UpShare share1, share2;
    for (std::size_t i = from; i < s.size(); ++i) {
        auto& v = s.val(i);
        v.period1 = n1;
        v.period2 = n2;
        // The two shares (UpShare::at) as one lane-wise division.
        const Floats4 share = quotients_or_0(Floats4{static_cast<float>(share1.count_at(s, up, i, n1)),
                                                     static_cast<float>(share2.count_at(s, up, i, n2)), 0.0f, 0.0f},
                                             Floats4{n1 < 1 ? 0.0f : static_cast<float>(n1),
                                                     n2 < 1 ? 0.0f : static_cast<float>(n2), 0.0f, 0.0f}) *
                              100.0f;
        v.value1 = share[0];
        v.value2 = share[1];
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
    const std::array<int, 2> n{n1, n2};
    BackColumn<float> bodies(from, s.size(), longest_of(n), [&](std::size_t j) { return s.val(j).body; });
    for (std::size_t i = from; i < s.size(); ++i) {
        s.val(i).body = f32(s.bar(i).Close) - f32(s.bar(i).Open);
        bodies.push(s.val(i).body);
    }
    const auto sums = run_back_sums<float>(s, bodies, from, s.size(), n);
    for (std::size_t i = from; i < s.size(); ++i) {
        auto& v = s.val(i);
        const auto counts = window_counts(s, i, n);
        // The two means as one lane-wise division.
        const Floats4 mean =
                quotients_or_0(Floats4{sums[i - from][0], sums[i - from][1], 0.0f, 0.0f},
                               Floats4{static_cast<float>(counts[0]), static_cast<float>(counts[1]), 0.0f, 0.0f});
        v.qstick1 = mean[0] * 100.0f;
        v.qstick2 = mean[1] * 100.0f;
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

// The buying pressure and true range of bar i from its bar and the close
// of the next older key (without a bar there, close less change).
template <class S>
void uo_terms(S& s, std::size_t i) {
    auto& v = s.val(i);
    const auto& b = s.bar(i);
    const float h = f32(b.High), l = f32(b.Low), c = f32(b.Close), d = f32(b.Change);
    const auto prev = key_back(s, i, 1);
    const float p = prev ? f32(s.bar(*prev).Close) : c - d;
    v.true_low = p >= l ? l : p;
    v.buying_pressure = c - v.true_low;
    v.true_range = std::max({h - l, h - p, p - l});
}

template <class S>
void UltimateOscillator_calc(S& s, std::size_t from, int n) {
    const std::array<int, 3> lengths = {n, 2 * n, 4 * n};
    const std::size_t reach = longest_of(lengths);
    BackColumn<float> bps(from, s.size(), reach, [&](std::size_t j) { return s.val(j).buying_pressure; });
    BackColumn<float> trs(from, s.size(), reach, [&](std::size_t j) { return s.val(j).true_range; });
    for (std::size_t i = from; i < s.size(); ++i) {
        uo_terms(s, i);
        bps.push(s.val(i).buying_pressure);
        trs.push(s.val(i).true_range);
    }
    const auto bp_sums = run_back_sums<float>(s, bps, from, s.size(), lengths);
    const auto tr_sums = run_back_sums<float>(s, trs, from, s.size(), lengths);
    for (std::size_t i = from; i < s.size(); ++i) {
        auto& v = s.val(i);
        float* bp[3] = {&v.bp_sum_n, &v.bp_sum_2n, &v.bp_sum_4n};
        float* tr[3] = {&v.tr_sum_n, &v.tr_sum_2n, &v.tr_sum_4n};
        const auto counts = window_counts(s, i, lengths);
        float ratio[3];
        for (std::size_t w = 0; w < 3; ++w) {
            const bool any = counts[w] > 0;
            const float len = static_cast<float>(lengths[w]);
            const float count = static_cast<float>(counts[w]);
            *bp[w] = any ? len * (bp_sums[i - from][w] / count) : 0.0f;
            *tr[w] = any ? len * (tr_sums[i - from][w] / count) : 0.0f;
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
