#pragma once
// The formulas of the indicators work on plain arrays: a series holds the
// bars oldest first (index 0 the oldest bar) and, beside each bar, the
// indicator's values. A formula computes the values of the bars from a given
// index to the newest and may read the values of older bars, which are
// already computed (in this pass or an earlier one), so a pass from any valid
// index gives what a pass from the oldest bar gives.
//
// A series is any type with
//     std::size_t size() const;
//     const chart::Data_Base& bar(std::size_t i) const;
//     Fields& val(std::size_t i);
// ArraySeries is the plain one; the compute driver offers a view over its
// result records.
#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "chart/Bars.h"
#include "indicators/BarSeries.h"

namespace indicators {

inline constexpr std::string_view kBuy = "買進";
inline constexpr std::string_view kSell = "賣出";

// The texts a signal rule gives one bar: the signal that the signal map
// collects and, where the indicator has one, its second (crossing) text.
struct Texts {
    std::string_view signal;
    std::string_view cross;
};

template <class Fields>
struct ArraySeries {
    std::vector<chart::Data_Base> bars;
    std::vector<Fields> vals;

    explicit ArraySeries(std::vector<chart::Data_Base> b) : bars(std::move(b)), vals(bars.size()) {}
    std::size_t size() const { return bars.size(); }
    const chart::Data_Base& bar(std::size_t i) const { return bars[i]; }
    Fields& val(std::size_t i) { return vals[i]; }
    const Fields& val(std::size_t i) const { return vals[i]; }
};

// The window of n bars ending at bar i: i, i-1, ... down to i-n+1, clipped at
// the oldest bar; newest first, the order the sums are taken in. Empty for
// n < 1.
struct Window {
    std::size_t newest;
    std::size_t count;

    Window(std::size_t i, int n)
            : newest(i), count(n < 1 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(n), i + 1)) {}
    template <class F>
    void each(F&& f) const {
        for (std::size_t k = 0; k < count; ++k) f(newest - k);
    }
    // The oldest bar of the window (only when count > 0).
    std::size_t oldest() const { return newest + 1 - count; }
};

// Bar prices enter the formulas as 32-bit floats (f32, BarSeries.h).

// Mean of the 32-bit values picked by get over the window, summed newest
// first in 32 bits; `empty` when the window holds no bar.
template <class Get>
float mean32(const Window& w, Get&& get, float empty = 0.0f) {
    float sum = 0.0f;
    w.each([&](std::size_t j) { sum += get(j); });
    return w.count == 0 ? empty : sum / static_cast<float>(w.count);
}

// Sums of one quantity over several windows ending at bar i (periods in any
// order), taken as one newest-first sum cut at each window's length: each
// is the very sum its own window gives, for the work of the longest window.
// It pays for three windows; two short ones are faster as two independent
// sums.
// Sum is float or double; `done(k, sum, count)` gets window k's sum and bar
// count (count 0 for an empty window).
template <class Sum, std::size_t K, class Get, class Done>
void nested_sums(std::size_t i, const std::array<int, K>& periods, Get&& get, Done&& done) {
    std::array<std::size_t, K> counts{}, order{};
    for (std::size_t k = 0; k < K; ++k) {
        counts[k] = Window(i, periods[k]).count;
        order[k] = k;
    }
    // Shortest window first (K is 2 or 3: an insertion sort).
    for (std::size_t a = 1; a < K; ++a)
        for (std::size_t b = a; b > 0 && counts[order[b]] < counts[order[b - 1]]; --b)
            std::swap(order[b], order[b - 1]);
    Sum sum{};
    std::size_t step = 0;
    for (std::size_t k : order) {
        for (; step < counts[k]; ++step) sum += get(i - step);
        done(k, sum, counts[k]);
    }
}

// The 32-bit means of one quantity over several windows (see nested_sums);
// `empty` for a window without bars.
template <std::size_t K, class Get>
std::array<float, K> nested_means32(std::size_t i, const std::array<int, K>& periods, Get&& get, float empty = 0) {
    std::array<float, K> means{};
    nested_sums<float>(i, periods, get, [&](std::size_t k, float sum, std::size_t count) {
        means[k] = count == 0 ? empty : sum / static_cast<float>(count);
    });
    return means;
}

// The crossing of line A over line B between two bars: strict on both bars.
inline std::string_view cross_text(float prev_a, float cur_a, float prev_b, float cur_b) {
    if (prev_a < prev_b && cur_a > cur_b) return kBuy;
    if (prev_a > prev_b && cur_a < cur_b) return kSell;
    return {};
}
inline bool rises_through(float prev, float cur, float level) { return prev < level && cur > level; }
inline bool falls_through(float prev, float cur, float level) { return prev > level && cur < level; }

}  // namespace indicators
