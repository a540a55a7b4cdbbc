#pragma once
// Formulas of the deviation and bull-and-bear-power indicators: BIAS, CCI,
// DPO and the two Elder-ray powers.
#include <cmath>

#include "indicators/BarSeries.h"
#include "indicators/SlidingWindows.h"

namespace indicators {

// BIAS: mean close over two periods and the close's deviation from each, in
// percent (0 where the mean is 0).
struct BIAS_Fields {
    int period1 = 0, period2 = 0;
    float ma1 = 0, ma2 = 0, bias1 = 0, bias2 = 0, diff = 0;
    bool operator==(const BIAS_Fields&) const = default;
};

// Deviation of a close from a mean, in percent; 0 for a mean of 0.
inline float bias_of(float close, float ma) { return ma != 0 ? (close - ma) / ma * 100.0f : 0.0f; }

template <class S>
void BIAS_calc(S& s, std::size_t from, int n1, int n2) {
    const std::array<int, 2> n{n1, n2};
    BackColumn<float> closes(from, s.size(), longest_of(n), [&](std::size_t j) { return f32(s.bar(j).Close); });
    for (std::size_t i = from; i < s.size(); ++i) closes.push(f32(s.bar(i).Close));
    const auto sums = run_back_sums<float>(s, closes, from, s.size(), n);
    for (std::size_t i = from; i < s.size(); ++i) {
        auto& v = s.val(i);
        const float c = closes.at(i);
        const auto counts = window_counts(s, i, n);
        const auto& sum = sums[i - from];
        // The two means, then the two deviations (bias_of), each pair as one
        // lane-wise division.
        const Floats4 ma =
                quotients_or_0(Floats4{sum[0], sum[1], 0.0f, 0.0f},
                               Floats4{static_cast<float>(counts[0]), static_cast<float>(counts[1]), 0.0f, 0.0f});
        v.ma1 = ma[0];
        v.ma2 = ma[1];
        const Floats4 dev = quotients_or_0(Floats4{c - v.ma1, c - v.ma2, 0.0f, 0.0f}, ma) * 100.0f;
        v.bias1 = dev[0];
        v.bias2 = dev[1];
        v.diff = v.bias1 - v.bias2;
        v.period1 = n1;
        v.period2 = n2;
    }
}
// The crossing of the two BIAS lines is BIAS's second text; it has no signal.
inline Texts BIAS_texts(const BIAS_Fields& p, const BIAS_Fields& c) {
    return {{}, cross_text(p.bias1, c.bias1, p.bias2, c.bias2)};
}

// CCI over two periods. Each bar of a deviation window is measured against
// its own moving average.
struct CCI_Fields {
    int period1 = 0, period2 = 0;
    float typical = 0, ma1 = 0, ma2 = 0, mean_dev1 = 0, mean_dev2 = 0, cci1 = 0, cci2 = 0;
    bool operator==(const CCI_Fields&) const = default;
};

inline float cci_typical(const chart::Data_Base& b) {
    return f32((double(f32(b.High)) + double(f32(b.Low)) + double(f32(b.Close))) * (1.0 / 3.0));
}

template <class S>
void CCI_calc(S& s, std::size_t from, int n1, int n2) {
    const std::array<int, 2> n{n1, n2};
    const std::size_t reach = longest_of(n);
    BackColumn<float> typical(from, s.size(), reach, [&](std::size_t j) { return s.val(j).typical; });
    BackColumn<float> dev1(from, s.size(), reach,
                           [&](std::size_t j) { return std::fabs(s.val(j).ma1 - s.val(j).typical); });
    BackColumn<float> dev2(from, s.size(), reach,
                           [&](std::size_t j) { return std::fabs(s.val(j).ma2 - s.val(j).typical); });
    for (std::size_t i = from; i < s.size(); ++i) typical.push(cci_typical(s.bar(i)));
    const auto sums = run_back_sums<float>(s, typical, from, s.size(), n);
    for (std::size_t i = from; i < s.size(); ++i) {
        auto& v = s.val(i);
        v.typical = typical.at(i);
        v.period1 = n1;
        v.period2 = n2;
        const auto counts = window_counts(s, i, n);
        // An empty window (a period below 1) gives the mean 100.
        v.ma1 = counts[0] ? sums[i - from][0] / static_cast<float>(counts[0]) : 100.0f;
        v.ma2 = counts[1] ? sums[i - from][1] / static_cast<float>(counts[1]) : 100.0f;
        // Each bar of a deviation window against its own mean.
        dev1.push(std::fabs(v.ma1 - v.typical));
        dev2.push(std::fabs(v.ma2 - v.typical));
        v.mean_dev1 = counts[0] ? dev1.sum_back(i, counts[0]) / static_cast<float>(counts[0]) : 0.0f;
        v.mean_dev2 = counts[1] ? dev2.sum_back(i, counts[1]) / static_cast<float>(counts[1]) : 0.0f;
        auto cci = [&](float ma, float md) {
            if (md == 0) return 100.0f;
            return (v.typical - ma) / f32(0.015 * double(md));
        };
        v.cci1 = cci(v.ma1, v.mean_dev1);
        v.cci2 = cci(v.ma2, v.mean_dev2);
    }
}
inline Texts CCI_texts(const CCI_Fields& p, const CCI_Fields& c) {
    return {cross_text(p.cci1, c.cci1, p.cci2, c.cci2), {}};
}

// DPO: the mean close against the mean of the bar N/2 + 1 keys older (0
// without a bar there).
struct DPO_Fields {
    int period = 0;
    float ma = 0, value = 0;
    bool operator==(const DPO_Fields&) const = default;
};

// The mean close over the window: each double close added to a 32-bit sum.
template <class S>
void DPO_calc(S& s, std::size_t from, int n) {
    const int back = n / 2 + 1;
    const std::array<int, 1> w{n};
    BackColumn<double> closes(from, s.size(), longest_of(w), [&](std::size_t j) { return s.bar(j).Close; });
    for (std::size_t i = from; i < s.size(); ++i) closes.push(s.bar(i).Close);
    const auto sums = run_back_sums<float>(s, closes, from, s.size(), w);
    for (std::size_t i = from; i < s.size(); ++i) {
        auto& v = s.val(i);
        const std::size_t count = key_window(s, i, n).count;
        v.period = n;
        v.ma = count == 0 ? 0.0f : sums[i - from][0] / static_cast<float>(count);
        const auto older = key_back(s, i, back);
        v.value = older ? v.ma - s.val(*older).ma : 0.0f;
    }
}

// Elder-ray: a smoothed close, and the low (bear power) or the high (bull
// power) against it.
struct ElderRay_Fields {
    int period = 0;
    float ma = 0, value = 0;
    bool operator==(const ElderRay_Fields&) const = default;
};

template <class S>
void ElderRay_calc(S& s, std::size_t from, int n, bool bull) {
    for (std::size_t i = from; i < s.size(); ++i) {
        auto& v = s.val(i);
        const auto& b = s.bar(i);
        const float c = f32(b.Close);
        v.period = n;
        if (n < 1) {
            v.ma = 0;  // no window: nothing to smooth over
        } else if (const auto prev = key_back(s, i, n) ? key_back(s, i, 1) : std::nullopt) {
            // Bars under the keys n and 1 older: the smoothing step.
            v.ma = f32(double(c) / n + double(s.val(*prev).ma) * (1.0 - 1.0 / n));
        } else {
            // The older closes present, the bar itself left out.
            v.ma = mean32(key_window_before(s, i, n), [&](std::size_t j) { return f32(s.bar(j).Close); });
        }
        v.value = (bull ? f32(b.High) : f32(b.Low)) - v.ma;
    }
}
inline Texts ElderRay_texts(const ElderRay_Fields& p, const ElderRay_Fields& c) {
    return {cross_text(p.value, c.value, 0, 0), {}};
}

}  // namespace indicators
