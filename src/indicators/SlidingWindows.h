#pragma once
// Window helpers the series formulas slide along the bars of a pass, so a
// bar costs the same whatever the period.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

#include "indicators/BarSeries.h"
#include "indicators/Scratch.h"

namespace indicators {

// The longest of the periods, at least 1, plus extra positions.
template <std::size_t K>
std::size_t longest_of(const std::array<int, K>& periods, std::size_t extra = 1) {
    int longest = 1;
    for (int p : periods) longest = std::max(longest, p);
    return static_cast<std::size_t>(longest) + extra;
}

// One quantity by position, for the bars a pass computes and the older
// ones its windows reach: sums over a window are then taken from one
// array, newest first, in the order (and so with the rounding) of a sum
// over the bars.
template <class T>
class BackColumn {
public:
    // Positions from - reach .. from - 1 take get(j); the pass pushes the rest.
    template <class Get>
    BackColumn(std::size_t from, std::size_t size, std::size_t reach, Get&& get)
            : base_(from > reach ? from - reach : 0), values_(size > base_ ? size - base_ : 0) {
        for (std::size_t j = base_; j < from; ++j) values_[count_++] = get(j);
    }
    BackColumn(const BackColumn&) = delete;
    BackColumn& operator=(const BackColumn&) = delete;
    // The value of the next position (the bar being computed).
    void push(T v) { values_[count_++] = v; }
    T at(std::size_t i) const { return values_[i - base_]; }
    // The value at position i in place (positions base .. newest pushed).
    const T* ptr(std::size_t i) const { return values_.data() + (i - base_); }
    // The newest-first sum of the count values ending at position i.
    template <class Sum = T>
    Sum sum_back(std::size_t i, std::size_t count, Sum start = Sum{}) const {
        const T* p = values_.data() + (i - base_);
        Sum s = start;
        for (std::size_t k = 0; k < count; ++k) s += p[-static_cast<std::ptrdiff_t>(k)];
        return s;
    }
    // Continues a newest-first sum of `done` values ending at i to `count`.
    template <class Sum = T>
    Sum sum_on(std::size_t i, std::size_t done, std::size_t count, Sum s) const {
        const T* p = values_.data() + (i - base_);
        for (std::size_t k = done; k < count; ++k) s += p[-static_cast<std::ptrdiff_t>(k)];
        return s;
    }

private:
    std::size_t base_ = 0, count_ = 0;
    // Positions base_ .. size - 1, count_ of them filled; lent from the
    // thread's scratch pool, so a pass neither allocates nor clears it.
    Scratch<T> values_;
};

// Window lengths of bar i for up to K periods (Window's count).
template <std::size_t K>
std::array<std::size_t, K> window_counts(std::size_t i, const std::array<int, K>& periods) {
    std::array<std::size_t, K> c{};
    for (std::size_t k = 0; k < K; ++k) c[k] = Window(i, periods[k]).count;
    return c;
}

// Window lengths of bar i of the series for up to K periods of keys: fewer
// bars than the period where the series lacks a key (key_window).
template <class S, std::size_t K>
std::array<std::size_t, K> window_counts(const S& s, std::size_t i, const std::array<int, K>& periods) {
    if (gapless(s)) return window_counts(i, periods);
    std::array<std::size_t, K> c{};
    for (std::size_t k = 0; k < K; ++k) c[k] = key_window(s, i, periods[k]).count;
    return c;
}

// Newest-first sums of the column over several windows ending at position
// i (counts in any order), as one sum read off at each count: each is the
// very sum its own window gives.
template <class Sum, class T, std::size_t K>
std::array<Sum, K> back_sums(const BackColumn<T>& col, std::size_t i, const std::array<std::size_t, K>& counts) {
    std::array<std::size_t, K> order{};
    for (std::size_t k = 0; k < K; ++k) order[k] = k;
    for (std::size_t a = 1; a < K; ++a)
        for (std::size_t b = a; b > 0 && counts[order[b]] < counts[order[b - 1]]; --b)
            std::swap(order[b], order[b - 1]);
    std::array<Sum, K> sums{};
    Sum s{};
    std::size_t done = 0;
    for (std::size_t k : order) {
        s = col.template sum_on<Sum>(i, done, counts[k], s);
        done = counts[k];
        sums[k] = s;
    }
    return sums;
}

// The sums of back_sums for every position from `from` to end - 1 of a
// column already filled that far, by position: sums[i - from][k]. The
// array is lent from the thread's scratch pool (Scratch.h) for the life of
// the object.
template <class Sum, std::size_t K>
class BackSums {
public:
    template <class T>
    BackSums(const BackColumn<T>& col, std::size_t from, std::size_t end, const std::array<int, K>& periods);
    // Windows of the lengths counts(i) gives each position (keys with gaps).
    struct ByCounts {};
    template <class T, class Counts>
    BackSums(ByCounts, const BackColumn<T>& col, std::size_t from, std::size_t end, Counts&& counts)
            : out_(end > from ? end - from : 0) {
        for (std::size_t i = from; i < end; ++i) out_[i - from] = back_sums<Sum>(col, i, counts(i));
    }
    BackSums(const BackSums&) = delete;
    BackSums& operator=(const BackSums&) = delete;
    const std::array<Sum, K>& operator[](std::size_t i) const { return out_[i]; }
    std::size_t size() const { return out_.size(); }

private:
    template <class T>
    bool exact_slide(const BackColumn<T>& col, std::size_t from, std::size_t end,
                     const std::array<std::size_t, K>& length, std::size_t longest);
    Scratch<std::array<Sum, K>> out_;
};

// The sums of back_sums for every position from `from` to end - 1 of a
// column already filled that far, in order: neighbouring positions are
// summed side by side, each lane in its own newest-first order, so every
// sum is the one its own window gives.
template <class Sum, class T, std::size_t K>
BackSums<Sum, K> run_back_sums(const BackColumn<T>& col, std::size_t from, std::size_t end,
                               const std::array<int, K>& periods) {
    return BackSums<Sum, K>(col, from, end, periods);
}

// The same over windows of keys of the series (key_window): where a key is
// missing a window holds fewer bars, each summed on its own; with every key
// present, the sums above.
template <class Sum, class S, class T, std::size_t K>
BackSums<Sum, K> run_back_sums(const S& s, const BackColumn<T>& col, std::size_t from, std::size_t end,
                               const std::array<int, K>& periods) {
    if (gapless(s)) return BackSums<Sum, K>(col, from, end, periods);
    return BackSums<Sum, K>(typename BackSums<Sum, K>::ByCounts{}, col, from, end,
                            [&](std::size_t i) { return window_counts(s, i, periods); });
}

template <class Sum, std::size_t K>
template <class T>
BackSums<Sum, K>::BackSums(const BackColumn<T>& col, std::size_t from, std::size_t end,
                           const std::array<int, K>& periods)
        : out_(end > from ? end - from : 0) {
    std::array<std::size_t, K> order{}, length{};
    std::size_t longest = 1;
    for (std::size_t k = 0; k < K; ++k) {
        order[k] = k;
        length[k] = periods[k] < 1 ? 0 : static_cast<std::size_t>(periods[k]);
        longest = std::max(longest, length[k]);
    }
    for (std::size_t a = 1; a < K; ++a)
        for (std::size_t b = a; b > 0 && length[order[b]] < length[order[b - 1]]; --b)
            std::swap(order[b], order[b - 1]);
    if (exact_slide(col, from, end, length, longest)) return;
    std::size_t i = from;
    // The first bars' windows are cut at the oldest bar: one by one.
    for (; i < end && i + 1 < longest; ++i) out_[i - from] = back_sums<Sum>(col, i, window_counts(i, periods));
    if constexpr (std::is_same_v<Sum, T> && 16 % sizeof(T) == 0 && sizeof(T) <= 8) {
        // The lanes in 16-byte vectors held in registers: each lane still
        // adds its own values one by one. Eight vectors side by side keep
        // the adder busy (one vector's sum waits on its previous add).
        typedef T Vec __attribute__((vector_size(16)));
        constexpr std::size_t per = 16 / sizeof(T);
        const auto run = [&]<std::size_t Parts>(std::integral_constant<std::size_t, Parts>) {
            constexpr std::size_t lanes = Parts * per;
            for (; i + lanes <= end; i += lanes) {
                Vec acc[Parts] = {};
                std::size_t step = 0;
                for (std::size_t k : order) {
                    for (; step < length[k]; ++step) {
                        const T* x = col.ptr(i) - step;
#pragma GCC unroll 8
                        for (std::size_t q = 0; q < Parts; ++q) {
                            Vec v;
                            std::memcpy(&v, x + q * per, sizeof v);
                            acc[q] += v;
                        }
                    }
                    for (std::size_t q = 0; q < Parts; ++q)
                        for (std::size_t l = 0; l < per; ++l) out_[i - from + q * per + l][k] = acc[q][l];
                }
            }
        };
        run(std::integral_constant<std::size_t, 8>{});
        run(std::integral_constant<std::size_t, 2>{});
    } else {
        constexpr std::size_t lanes = 8;
        for (; i + lanes <= end; i += lanes) {
            Sum acc[lanes] = {};
            std::size_t step = 0;
            for (std::size_t k : order) {
                for (; step < length[k]; ++step) {
                    const T* x = col.ptr(i) - step;
                    for (std::size_t l = 0; l < lanes; ++l) acc[l] += x[l];
                }
                for (std::size_t l = 0; l < lanes; ++l) out_[i - from + l][k] = acc[l];
            }
        }
    }
    for (; i < end; ++i) out_[i - from] = back_sums<Sum>(col, i, window_counts(i, periods));
}

// When every value the sums read is a whole number and no sum can pass the
// largest whole number Sum holds exactly (volumes, counts, running
// volumes), every partial sum is exact in any order: each window's sum then
// slides by one addition and one subtraction a bar and is still, bit for
// bit, the newest-first sum. False (nothing written) otherwise.
template <class Sum, std::size_t K>
template <class T>
bool BackSums<Sum, K>::exact_slide(const BackColumn<T>& col, std::size_t from, std::size_t end,
                                   const std::array<std::size_t, K>& length, std::size_t longest) {
    if (end <= from) return true;
    const std::size_t first = from + 1 >= longest ? from + 1 - longest : 0;  // the oldest position read
    if constexpr (std::is_floating_point_v<Sum> && std::is_same_v<Sum, T>) {
        // a + 2^(digits - 1) - 2^(digits - 1) is a itself only for a whole a
        // below 2^(digits - 1); NaN fails the test, infinity the bound.
        constexpr Sum shift = Sum(std::uint64_t{1} << (std::numeric_limits<Sum>::digits - 1));
        Sum top = 0;
        for (std::size_t j = first; j < end; ++j) {
            const Sum a = std::fabs(col.at(j));
            if (!((a + shift) - shift == a)) return false;  // a fraction (prices nearly always): at once
            top = std::max(top, a);
        }
        if (!(top * static_cast<Sum>(longest + 1) <= shift)) return false;
    } else if constexpr (!(std::is_integral_v<Sum> && std::is_integral_v<T>)) {
        return false;  // a sum of another type than its values: each value converted, as it is added
    }
    // Each sum takes the difference of the entering and the leaving value,
    // worked out apart from the sum, so a bar costs the sum one addition
    // (an empty window's difference is the entering value less itself, 0).
    std::array<Sum, K> s{};
    for (std::size_t k = 0; k < K; ++k)
        s[k] = col.template sum_back<Sum>(from, Window(from, static_cast<int>(length[k])).count);
    out_[0] = s;
    const T* v = col.ptr(from);
    std::size_t i = from + 1;
    // Until the longest window is whole, a window not yet whole loses nothing.
    for (; i < end && i < longest; ++i) {
        ++v;
#pragma GCC unroll 8
        for (std::size_t k = 0; k < K; ++k) {
            const Sum in = static_cast<Sum>(*v);
            s[k] += i >= length[k] ? in - static_cast<Sum>(v[-static_cast<std::ptrdiff_t>(length[k])]) : in;
            out_[i - from][k] = s[k];
        }
    }
    for (; i < end; ++i) {
        ++v;
#pragma GCC unroll 8
        for (std::size_t k = 0; k < K; ++k) {
            s[k] += static_cast<Sum>(*v) - static_cast<Sum>(v[-static_cast<std::ptrdiff_t>(length[k])]);
            out_[i - from][k] = s[k];
        }
    }
    return true;
}

// The extremes of a sliding window: positions whose value no newer one in
// the window reaches (for the highs: strictly falling from the oldest kept
// to the newest), so the first kept is the window's extreme at its newest
// bar (ties go to the newer bar).
class WindowExtreme {
public:
    // capacity: how many bars the pass pushes.
    explicit WindowExtreme(std::size_t capacity) { kept_.resize(capacity); }
    // Bar j enters with value v; `beats(a, b)`: a is at least as extreme as b.
    template <class Beats>
    void push(std::size_t j, float v, Beats beats) {
        while (tail_ > head_ && beats(v, kept_[tail_ - 1].value)) --tail_;
        kept_[tail_++] = {j, v};
    }
    // Drops the bars older than position oldest.
    void expire(std::size_t oldest) {
        while (head_ < tail_ && kept_[head_].at < oldest) ++head_;
    }
    // The window's extreme and the newest bar holding it (a window with a bar).
    std::size_t at() const { return kept_[head_].at; }
    float value() const { return kept_[head_].value; }

private:
    struct Kept {
        std::size_t at;
        float value;
    };
    std::vector<Kept> kept_;
    std::size_t head_ = 0, tail_ = 0;
};

// The comparisons WindowExtreme keeps highs and lows by.
inline bool at_least(float a, float b) { return a >= b; }
inline bool at_most(float a, float b) { return a <= b; }

}  // namespace indicators
