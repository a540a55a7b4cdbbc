#pragma once
// The bars an indicator formula reads, as one array in time order ([0] the
// oldest bar), with the bar keys beside them. Windows and look-backs go by
// key, as the result maps do: a window of n bars ending at the bar with key
// k is the bars with keys k .. k + n - 1 that exist, so a missing key
// shortens the window instead of reaching one bar further back.
//
// Every formula fills its values for the bars [from, size()) and reads the
// values of older bars as they stand, so one function serves a full
// computation (from 0) and the refresh of the newest bars.
#include <cstddef>
#include <optional>
#include <span>

#include "chart/Bars.h"

namespace indicators {

// The single-precision rounding the indicators store their values with.
inline float f32(double x) { return static_cast<float>(x); }

enum class Signal { none, buy, sell };

// +1 when line a rises through line b between the previous and the current
// bar (a1 < b1 and a2 > b2), -1 when it falls through it, 0 otherwise:
// touching a line is no crossing.
inline int crossing(double a1, double a2, double b1, double b2) {
    if (a1 < b1 && a2 > b2) return 1;
    if (a1 > b1 && a2 < b2) return -1;
    return 0;
}

struct BarSeries {
    std::span<const chart::Data_Base* const> bars;  // oldest first
    std::span<const int> keys;                      // same length; empty: consecutive keys

    std::size_t size() const { return bars.size(); }
    const chart::Data_Base& operator[](std::size_t i) const { return *bars[i]; }
    int key(std::size_t i) const { return keys.empty() ? static_cast<int>(bars.size() - i) : keys[i]; }

    float high(std::size_t i) const { return f32(bars[i]->High); }
    float low(std::size_t i) const { return f32(bars[i]->Low); }
    float close(std::size_t i) const { return f32(bars[i]->Close); }
    float change(std::size_t i) const { return f32(bars[i]->Change); }

    // The bar `back` keys older than bar i; nothing when the series has none.
    std::optional<std::size_t> older(std::size_t i, int back) const;

    // The oldest bar of the window of n bars ending at bar i: the window is
    // [window_begin, i]; empty (i + 1) when n <= 0.
    std::size_t window_begin(std::size_t i, int n) const;

    // No key is missing between the oldest and the newest bar.
    bool consecutive() const { return keys.empty() || keys.front() - keys.back() == static_cast<long>(size()) - 1; }
};

enum class SumOrder { oldest_first, newest_first };

// For every bar i in [from, size()): the sum of v over the window of n bars
// ending at i, added value by value in single precision in the given order,
// and the number of values. Weighted, the k-th value added counts k times
// (weights 1 .. m, oldest first). Eight windows are summed side by side, each
// in its own order, so the sums are those of the one-by-one loop.
void window_sums(const BarSeries& s, std::span<const float> v, int n, SumOrder order, std::size_t from,
                 std::span<float> sums, std::span<int> counts, bool weighted = false);

// The closes of the series as single-precision values.
void closes_of(const BarSeries& s, std::span<float> out);

}  // namespace indicators
