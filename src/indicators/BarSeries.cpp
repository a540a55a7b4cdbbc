/*
 * Turns the bars of a BarSeries into float arrays and computes the sum or mean of a value over the
 * window ending at each bar. One scalar routine sums a single window and sets the result that the
 * vector loops reproduce lane by lane. Those loops run only where keys have no gap and windows are
 * whole; the other bars go through the scalar routine. The means are made in two steps, sums with
 * their bar counts first and then a division. Output is indexed like the series, and entries
 * before the starting bar are left untouched.
 */
#include "indicators/BarSeries.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "indicators/Scratch.h"

namespace indicators {

// Each value is written at its bar's own index, so out must span the whole series even when first
// is above 0.
void closes_of(const BarSeries& s, std::span<float> out, std::size_t first) {
    for (std::size_t i = first; i < s.size(); ++i) out[i] = s.close(i);
}

void highs_of(const BarSeries& s, std::span<float> out, std::size_t first) {
    for (std::size_t i = first; i < s.size(); ++i) out[i] = s.high(i);
}

void lows_of(const BarSeries& s, std::span<float> out, std::size_t first) {
    for (std::size_t i = first; i < s.size(); ++i) out[i] = s.low(i);
}

namespace {

// Sums one window by key, so gaps and the short windows at the old end are handled here.
// Single-precision addition depends on order, which is why the order is a parameter.
void window_sum_at(const BarSeries& s, std::span<const float> v, int n, SumOrder order, std::size_t i, float& sum,
                   int& count, bool weighted) {
    const std::size_t b = s.window_begin(i, n);
    sum = 0;
    count = 0;
    // window_begin returns i + 1 for a period of 0 or less, which leaves sum and count at 0.
    if (b > i) return;
    const std::size_t m = i - b + 1;
    for (std::size_t t = 0; t < m; ++t) {
        const float x = v[order == SumOrder::oldest_first ? b + t : i - t];
        // The weight follows the order of addition: oldest first over three bars gives 1, 2, 3
        // with the newest bar weighing 3, while newest first gives that bar 1.
        sum += weighted ? static_cast<float>(t + 1) * x : x;
    }
    count = static_cast<int>(m);
}

}  // namespace

// sums must not overlap v, because later windows still read the older values of v.
void window_sums(const BarSeries& s, std::span<const float> v, int n, SumOrder order, std::size_t from,
                 std::span<float> sums, std::span<int> counts, bool weighted) {
    const std::size_t size = s.size();
    std::size_t i = from;
    // Without gaps a window is a plain run of n positions, which the pointer arithmetic below
    // relies on.
    if (n > 0 && s.consecutive()) {
        const std::size_t full = static_cast<std::size_t>(n) - 1;  // first bar with a whole window
        for (; i < size && i < full; ++i) window_sum_at(s, v, n, order, i, sums[i], counts[i], weighted);
        // Windows side by side in vectors of four single-precision lanes
        // (each lane's additions are those of the one-by-one loop), kept in
        // registers across the window: 32 at a time, so that the eight
        // vectors' additions do not wait on each other, then 8.
        constexpr std::size_t wide = 32;
        for (; i + wide <= size; i += wide) {
            Floats4 acc[wide / 4] = {};
            // The oldest value of bar i's window; each further lane starts one bar later. With n =
            // 3 and i = 10, step 0 loads from v[8] for bar 10, v[9] for bar 11 and so on.
            const float* base = v.data() + (i - full);
            for (int t = 0; t < n; ++t) {
                const float* x = order == SumOrder::oldest_first ? base + t : v.data() + i - t;
                const float w = static_cast<float>(t + 1);
#pragma GCC unroll 8
                for (std::size_t q = 0; q < wide / 4; ++q) acc[q] += weighted ? w * load4(x + 4 * q) : load4(x + 4 * q);
            }
#pragma GCC unroll 8
            for (std::size_t q = 0; q < wide / 4; ++q) store4(sums.data() + i + 4 * q, acc[q]);
            for (std::size_t l = 0; l < wide; ++l) counts[i + l] = n;
        }
        constexpr std::size_t lanes = 8;
        // Takes what the wide loop left: 45 whole windows go as 32, then 8, then 5 one by one.
        for (; i + lanes <= size; i += lanes) {
            Floats4 lo{}, hi{};
            const float* base = v.data() + (i - full);
            for (int t = 0; t < n; ++t) {
                const float* x = order == SumOrder::oldest_first ? base + t : v.data() + i - t;
                if (weighted) {
                    const float w = static_cast<float>(t + 1);
                    lo += w * load4(x);
                    hi += w * load4(x + 4);
                } else {
                    lo += load4(x);
                    hi += load4(x + 4);
                }
            }
            store4(sums.data() + i, lo);
            store4(sums.data() + i + 4, hi);
            for (std::size_t l = 0; l < lanes; ++l) counts[i + l] = n;
        }
    }
    // Also does the entire job when keys are missing or n is below 1.
    for (; i < size; ++i) window_sum_at(s, v, n, order, i, sums[i], counts[i], weighted);
}

void nested_window_sums(const BarSeries& s, std::span<const float> v, std::span<const int> n, std::size_t from,
                        std::span<const std::span<float>> sums, std::span<const std::span<int>> counts) {
    const std::size_t windows = n.size();
    constexpr std::size_t kMost = 8;
    // The order array below has room for kMost windows, and a length below 1 has no whole window
    // to vectorise.
    const bool usable = windows <= kMost && std::all_of(n.begin(), n.end(), [](int w) { return w > 0; });
    if (!usable || !s.consecutive()) {
        for (std::size_t k = 0; k < windows; ++k)
            window_sums(s, v, n[k], SumOrder::newest_first, from, sums[k], counts[k]);
        return;
    }
    // Shortest first, so one run of additions reaches each length in turn.
    std::array<std::size_t, kMost> order{};
    for (std::size_t k = 0; k < windows; ++k) order[k] = k;
    // Sorts indices rather than lengths, so results stay in the caller's slots: lengths 20, 5, 10
    // give the order 1, 2, 0.
    std::sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(windows),
              [&](std::size_t a, std::size_t b) { return n[a] < n[b]; });
    const std::size_t longest = static_cast<std::size_t>(n[order[windows - 1]]);
    const std::size_t size = s.size();
    std::size_t i = from;
    // Until the longest window is whole, each window on its own.
    for (; i < size && i + 1 < longest; ++i)
        for (std::size_t k = 0; k < windows; ++k)
            window_sum_at(s, v, n[k], SumOrder::newest_first, i, sums[k][i], counts[k][i], false);
    // Then 32 bars side by side in eight vectors, as window_sums adds them.
    constexpr std::size_t wide = 32;
    for (; i + wide <= size; i += wide) {
        Floats4 acc[wide / 4] = {};
        std::size_t t = 0;
        for (std::size_t w = 0; w < windows; ++w) {
            const std::size_t k = order[w];
            // t carries on from the previous window: lengths 5, 10 and 20 take 20 additions
            // instead of 35, and a repeated length adds nothing and stores the same sums.
            for (; t < static_cast<std::size_t>(n[k]); ++t) {
                const float* x = v.data() + i - t;
#pragma GCC unroll 8
                for (std::size_t q = 0; q < wide / 4; ++q) acc[q] += load4(x + 4 * q);
            }
#pragma GCC unroll 8
            for (std::size_t q = 0; q < wide / 4; ++q) store4(sums[k].data() + i + 4 * q, acc[q]);
            std::fill_n(counts[k].data() + i, wide, n[k]);
        }
    }
    for (; i < size; ++i)
        for (std::size_t k = 0; k < windows; ++k)
            window_sum_at(s, v, n[k], SumOrder::newest_first, i, sums[k][i], counts[k][i], false);
}

void divide_sums(std::span<const float> sums, std::span<const int> counts, std::size_t from, std::span<float> means,
                 float empty) {
    // Written as vectors: the compiler keeps a division that may divide by
    // zero out of its own vector loops.
    using Ints4 = int __attribute__((vector_size(16)));
    const std::size_t size = sums.size();
    std::size_t i = from;
    const Floats4 none = {empty, empty, empty, empty};
    // Each group is loaded before it is stored, so means may be the same array as sums; from needs
    // no alignment, as the loads and stores copy bytes.
    for (; i + 4 <= size; i += 4) {
        Ints4 c;
        std::memcpy(&c, counts.data() + i, sizeof c);
        store4(means.data() + i, quotients_or(load4(sums.data() + i), __builtin_convertvector(c, Floats4), none));
    }
    for (; i < size; ++i) means[i] = counts[i] ? sums[i] / static_cast<float>(counts[i]) : empty;
}

void window_means(const BarSeries& s, std::span<const float> v, int n, std::size_t from, std::span<float> means,
                  float empty) {
    const std::size_t size = s.size();
    if (from >= size) return;
    Scratch<int> counts(size);
    // means holds the raw sums until the next call divides them in place, so it must not overlap
    // v. Counts below from are neither written nor read.
    window_sums(s, v, n, SumOrder::newest_first, from, means, counts);
    divide_sums(std::span<const float>(means.data(), size), counts, from, means.first(size), empty);
}

}  // namespace indicators
