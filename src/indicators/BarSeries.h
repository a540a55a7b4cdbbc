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
//
// Beside it, the plain arrays the other formulas run on: a series of bars
// oldest first with the values beside each bar (ArraySeries, or the view
// over a driver's result records in RecordSweep.h), read through
// size() / bar(i) / val(i).
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "chart/Bars.h"
#include "chart/IndicatorCompute.h"
#include "chart/Subroutines.h"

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
// The same for single-precision lines (and whole-number levels), compared as
// they are: a float compares with a float as its double would.
inline int crossing(float a1, float a2, float b1, float b2) {
    if (a1 < b1 && a2 > b2) return 1;
    if (a1 > b1 && a2 < b2) return -1;
    return 0;
}
// A crossing turned into its signal: upward buys, downward sells.
inline Signal from_crossing(int c) { return c > 0 ? Signal::buy : c < 0 ? Signal::sell : Signal::none; }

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
    std::optional<std::size_t> older(std::size_t i, int back) const {
        if (back < 0) return std::nullopt;
        if (keys.empty()) {
            if (static_cast<std::size_t>(back) > i) return std::nullopt;
            return i - static_cast<std::size_t>(back);
        }
        const long target = static_cast<long>(keys[i]) + back;
        // Consecutive keys, the usual case, need no search.
        if (static_cast<std::size_t>(back) <= i && keys[i - static_cast<std::size_t>(back)] == target)
            return i - static_cast<std::size_t>(back);
        // Keys fall with the index; look for the exact key among the older bars.
        auto first = keys.begin();
        auto last = keys.begin() + static_cast<std::ptrdiff_t>(i) + 1;
        auto it = std::lower_bound(first, last, target, [](int k, long t) { return k > t; });
        if (it == last || *it != target) return std::nullopt;
        return static_cast<std::size_t>(it - first);
    }

    // The oldest bar of the window of n bars ending at bar i: the window is
    // [window_begin, i]; empty (i + 1) when n <= 0.
    std::size_t window_begin(std::size_t i, int n) const {
        if (n <= 0) return i + 1;
        if (keys.empty()) return static_cast<std::size_t>(n) > i ? 0 : i - static_cast<std::size_t>(n) + 1;
        const long limit = static_cast<long>(keys[i]) + n - 1;
        const std::size_t span = static_cast<std::size_t>(n) - 1;
        if (span <= i && keys[i - span] == limit) return i - span;
        if (span > i && keys[0] <= limit) return 0;
        auto first = keys.begin();
        auto last = keys.begin() + static_cast<std::ptrdiff_t>(i) + 1;
        auto it = std::lower_bound(first, last, limit, [](int k, long t) { return k > t; });
        return static_cast<std::size_t>(it - first);
    }

    // No key is missing between the oldest and the newest bar.
    bool consecutive() const { return keys.empty() || keys.front() - keys.back() == static_cast<long>(size()) - 1; }
};

enum class SumOrder { oldest_first, newest_first };

// Four single-precision lanes (each lane's arithmetic is the scalar one),
// for loops that work on neighbouring bars side by side.
using Floats4 = float __attribute__((vector_size(16)));
inline Floats4 load4(const float* p) {
    Floats4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void store4(float* p, Floats4 v) { std::memcpy(p, &v, sizeof v); }

// Lane by lane num / den, and the lane of `none` where den is 0 (those
// divide by 1 instead, so nothing divides by 0): each lane's quotient is the
// one a division of its own gives.
inline Floats4 quotients_or(Floats4 num, Floats4 den, Floats4 none) {
    const auto zero = den == Floats4{};
    const Floats4 q = num / (zero ? Floats4{1.0f, 1.0f, 1.0f, 1.0f} : den);
    return zero ? none : q;
}
inline Floats4 quotients_or_0(Floats4 num, Floats4 den) { return quotients_or(num, den, Floats4{}); }

// For every bar i in [from, size()): the sum of v over the window of n bars
// ending at i, added value by value in single precision in the given order,
// and the number of values. Weighted, the k-th value added counts k times
// (weights 1 .. m, oldest first). Eight windows are summed side by side, each
// in its own order, so the sums are those of the one-by-one loop.
void window_sums(const BarSeries& s, std::span<const float> v, int n, SumOrder order, std::size_t from,
                 std::span<float> sums, std::span<int> counts, bool weighted = false);

// window_sums newest first for several window lengths at once: sums[k] and
// counts[k] get window_sums(s, v, n[k], SumOrder::newest_first, ...). The
// newest-first sum of the longest window passes through each shorter
// window's own sum on the way, so one run of additions gives every sum.
void nested_window_sums(const BarSeries& s, std::span<const float> v, std::span<const int> n, std::size_t from,
                        std::span<const std::span<float>> sums, std::span<const std::span<int>> counts);

// For every bar i in [from, size()) and every window length periods[k]:
// set(k, i, mean) with the mean of v over the window of that many bars
// ending at i (the bars present; 0 for an empty window), from sums that
// slide one bar at a time instead of summing each window afresh. Weighted,
// the k-th oldest bar present counts k times (weights 1 .. m over m bars).
// The sums are kept in double precision: the values are single-precision
// numbers, so while a window's values lie within a few decades of each
// other every sum is exact, and a pass from any bar gives what a pass from
// the oldest bar gives. A whole window's sum is scaled by the reciprocal of
// its divisor (a division a bar would cost more than the rest of the step),
// a shorter one's divided by it; the result is rounded to single
// precision. The bars before `from` are read as they stand.
template <bool Weighted = false, std::size_t K, class Set>
void sliding_means(const BarSeries& s, std::span<const float> v, const std::array<int, K>& periods, std::size_t from,
                   Set&& set) {
    const std::size_t size = s.size();
    if (from >= size) return;
    struct Line {
        std::size_t n = 0;  // the window length; 0 for an empty window
        std::size_t b = 0;  // the oldest bar in the sums
        std::size_t m = 0;  // the bars in the sums
        double sum = 0, weighted = 0, scale = 0;
    };
    const auto divisor = [](std::size_t m) { return static_cast<double>(Weighted ? m * (m + 1) / 2 : m); };
    const bool dense = s.consecutive();
    const auto begin_of = [&](const Line& ln, std::size_t i) {
        return dense ? (i + 1 >= ln.n ? i + 1 - ln.n : 0) : s.window_begin(i, static_cast<int>(ln.n));
    };
    std::array<Line, K> lines{};
    bool slides_whole = dense;  // every line reaches whole windows that slide by one bar
    for (std::size_t k = 0; k < K; ++k) {
        Line& ln = lines[k];
        if (periods[k] < 1) {
            slides_whole = false;
            continue;
        }
        ln.n = static_cast<std::size_t>(periods[k]);
        ln.b = begin_of(ln, from);
        for (std::size_t j = ln.b; j < from; ++j) {
            ln.sum += v[j];
            if constexpr (Weighted) ln.weighted += static_cast<double>(j - ln.b + 1) * v[j];
        }
        ln.m = from - ln.b;
        ln.scale = 1.0 / divisor(ln.n);
    }
    // One bar of one line: the bar enters, the bars beyond the window leave
    // (with weights every rank left drops by one, a leaving bar's to 0).
    const auto step = [&](std::size_t k, std::size_t i) {
        Line& ln = lines[k];
        if (ln.n == 0) {
            set(k, i, 0.0f);
            return;
        }
        const double x = v[i];
        ln.sum += x;
        ++ln.m;
        if constexpr (Weighted) ln.weighted += static_cast<double>(ln.m) * x;
        for (const std::size_t nb = begin_of(ln, i); ln.b < nb; ++ln.b, --ln.m) {
            if constexpr (Weighted) ln.weighted -= ln.sum;
            ln.sum -= v[ln.b];
        }
        const double total = Weighted ? ln.weighted : ln.sum;
        set(k, i, f32(ln.m == ln.n ? total * ln.scale : total / divisor(ln.m)));
    };
    const auto all_whole = [&] {
        for (const Line& ln : lines)
            if (ln.m < ln.n) return false;
        return true;
    };
    std::size_t i = from;
    for (; i < size && !(slides_whole && all_whole()); ++i)
        for (std::size_t k = 0; k < K; ++k) step(k, i);
    // Every window whole: one bar in and one out a step, the lines side by
    // side so that their sums do not wait on each other, each quantity of
    // the lines in an array of its own, which the compiler steps as vectors.
    if (i >= size) return;
    std::array<double, K> sum{}, weighted{}, scale{}, weight{};
    std::array<std::size_t, K> length{};
    for (std::size_t k = 0; k < K; ++k) {
        sum[k] = lines[k].sum;
        weighted[k] = lines[k].weighted;
        scale[k] = lines[k].scale;
        weight[k] = static_cast<double>(lines[k].n);
        length[k] = lines[k].n;
    }
    for (; i < size; ++i) {
        const double x = v[i];
        std::array<double, K> mean;
#pragma GCC unroll 8
        for (std::size_t k = 0; k < K; ++k) {
            if constexpr (Weighted) weighted[k] += weight[k] * x - sum[k];
            sum[k] += x - static_cast<double>(v[i - length[k]]);
            mean[k] = (Weighted ? weighted[k] : sum[k]) * scale[k];
        }
#pragma GCC unroll 8
        for (std::size_t k = 0; k < K; ++k) set(k, i, f32(mean[k]));
    }
}

// means[i] = sums[i] / counts[i] for every i in [from, sums.size()), four
// at a time (each quotient is the single-precision division's); `empty`
// where a window held no bar. means may be sums.
void divide_sums(std::span<const float> sums, std::span<const int> counts, std::size_t from, std::span<float> means,
                 float empty = 0.0f);

// For every bar i in [from, size()): the sum of v over the window of n
// bars ending at i taken newest first in single precision (window_sums),
// divided by the number of bars; `empty` for an empty window.
void window_means(const BarSeries& s, std::span<const float> v, int n, std::size_t from, std::span<float> means,
                  float empty = 0);

// The oldest bar that the windows of n bars ending at `from` or later
// reach (`from` itself for an empty window): a pass reads no older bar.
inline std::size_t window_reach(const BarSeries& s, std::size_t from, int n) {
    return from < s.size() ? std::min(from, s.window_begin(from, n)) : from;
}

// The closes, highs and lows of the series as single-precision values, of
// the bars from `first` on (a refresh reads only its windows' bars).
void closes_of(const BarSeries& s, std::span<float> out, std::size_t first = 0);
void highs_of(const BarSeries& s, std::span<float> out, std::size_t first = 0);
void lows_of(const BarSeries& s, std::span<float> out, std::size_t first = 0);

// ---------------------------------------------------------------- plain series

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

// The driver's own signal constants: a record keeps them by their address.
inline constexpr std::string_view kBuy = chart::kBuySignal;
inline constexpr std::string_view kSell = chart::kSellSignal;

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

    // The bars' keys, oldest first; empty: consecutive keys.
    std::vector<int> keys;

    explicit ArraySeries(std::vector<chart::Data_Base> b) : bars(std::move(b)), vals(bars.size()) {}
    ArraySeries(std::vector<chart::Data_Base> b, std::vector<int> k)
            : bars(std::move(b)), vals(bars.size()), keys(std::move(k)) {}
    std::size_t size() const { return bars.size(); }
    int key(std::size_t i) const { return keys.empty() ? static_cast<int>(bars.size() - i) : keys[i]; }
    bool gapless() const {
        return keys.empty() || static_cast<long>(keys.front()) - keys.back() + 1 == static_cast<long>(keys.size());
    }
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

// A plain series may carry its bars' keys: `key(i)`, and `gapless()` when no
// key is missing between its oldest and its newest bar (the driver's views
// know it when they are made). A series without keys has consecutive ones.
template <class S>
constexpr bool gapless(const S& s) {
    if constexpr (requires { s.gapless(); })
        return s.gapless();
    else
        return true;
}
// A series type whose keys never have a gap (a driver's view over records
// with every key): its windows and look-backs are positions, with no test.
template <class S>
concept AlwaysGapless = requires {
    requires S::gapless();
};

// The oldest position in [lo, hi) whose key is at most `limit`, hi when
// none is: keys fall as positions rise.
template <class S>
std::size_t oldest_within(const S& s, std::size_t lo, std::size_t hi, long limit) {
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (s.key(mid) <= limit)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

// The window of n keys ending at bar i: the bars with keys key(i) ..
// key(i) + n - 1 that the series holds. They lie side by side at i, i - 1,
// ..., so it is a Window of at most n bars; a missing key shortens it
// instead of reaching one bar further back.
template <class S>
[[gnu::always_inline]] inline Window key_window(const S& s, std::size_t i, int n) {
    Window w(i, n);
    if constexpr (AlwaysGapless<S>) return w;
    if (gapless(s) || w.count == 0) return w;
    w.count = i - oldest_within(s, w.oldest(), i, static_cast<long>(s.key(i)) + n - 1) + 1;
    return w;
}

// The window of the n keys older than bar i (key(i) + 1 .. key(i) + n), the
// bar itself left out: the older bars present, at most n.
template <class S>
Window key_window_before(const S& s, std::size_t i, int n) {
    Window w(i, 0);
    if (i == 0 || n < 1) return w;
    w = Window(i - 1, n);
    if constexpr (AlwaysGapless<S>) return w;
    if (gapless(s)) return w;
    w.count = i - oldest_within(s, w.oldest(), i, static_cast<long>(s.key(i)) + n);
    return w;
}

// The bar `back` keys older than bar i (back 0: bar i itself); nothing when
// the series holds no bar under that key.
template <class S>
[[gnu::always_inline]] inline std::optional<std::size_t> key_back(const S& s, std::size_t i, int back) {
    if (back < 0) return std::nullopt;
    const auto b = static_cast<std::size_t>(back);
    if constexpr (AlwaysGapless<S>) return b <= i ? std::optional<std::size_t>(i - b) : std::nullopt;
    if (gapless(s)) return b <= i ? std::optional<std::size_t>(i - b) : std::nullopt;
    const long target = static_cast<long>(s.key(i)) + back;
    const std::size_t j = oldest_within(s, b <= i ? i - b : 0, i, target);
    return s.key(j) == target ? std::optional<std::size_t>(j) : std::nullopt;
}

// Bar prices enter the formulas as 32-bit floats (f32 above).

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

// The signal rule of a definition from the formula's texts: the signal, and
// the second text where the record has one (a chart::SignalText keeps the
// shared texts by their address, so a record's texts cost a pointer each).
template <class Record, class Rule>
void mark_texts(const Record& prev, Record& cur, Rule&& rule) {
    const Texts t = rule(prev, cur);
    cur.signal = t.signal;
    if constexpr (requires { cur.cross_signal; }) cur.cross_signal = t.cross;
}

}  // namespace indicators
