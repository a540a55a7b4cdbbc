#pragma once
// Formulas of the pressure indicators AR, ARCR and BR: over each period, the
// sum of the bars' up terms over the sum of their down terms (0 when the down
// terms sum to 0). The terms follow the bar, so a refreshed bar gets fresh
// terms.
#include "indicators/BarSeries.h"
#include "indicators/SlidingWindows.h"

namespace indicators {

struct Pressure_Fields {
    int period1 = 0, period2 = 0, period3 = 0;
    float up_term = 0, down_term = 0, value1 = 0, value2 = 0, value3 = 0;
    bool operator==(const Pressure_Fields&) const = default;
};
using AR_Fields = Pressure_Fields;
using ARCR_Fields = Pressure_Fields;
using BR_Fields = Pressure_Fields;

enum class PressureKind { AR, ARCR, BR };

// The up and the down sums of a window, each its own 32-bit sum.
struct TermSums {
    float up = 0, down = 0;
    TermSums& operator+=(const TermSums& t) {
        up += t.up;
        down += t.down;
        return *this;
    }
};

// AR: high and low against the open. ARCR: high against the low of the bar
// under the next older key, its midpoint against the low (the bar's own
// without one). BR: high and low against the older close (close less
// change).
template <class S>
[[gnu::always_inline]] inline void pressure_terms(S& s, std::size_t i, PressureKind kind) {
    auto& v = s.val(i);
    const auto& b = s.bar(i);
    const float h = f32(b.High), l = f32(b.Low);
    switch (kind) {
        case PressureKind::AR:
            v.up_term = h - f32(b.Open);
            v.down_term = f32(b.Open) - l;
            break;
        case PressureKind::ARCR: {
            float prev_low = l, prev_mid = (h + l) * 0.5f;
            if (const auto older = key_back(s, i, 1)) {
                const auto& p = s.bar(*older);
                prev_low = f32(p.Low);
                prev_mid = (f32(p.High) + prev_low) * 0.5f;
            }
            v.up_term = h - prev_low;
            v.down_term = prev_mid - l;
            break;
        }
        case PressureKind::BR: {
            const float ref = f32(b.Close) - f32(b.Change);
            v.up_term = h - ref;
            v.down_term = ref - l;
            break;
        }
    }
}

template <class S>
void Pressure_calc(S& s, std::size_t from, PressureKind kind, int n1, int n2, int n3) {
    const std::array<int, 3> n = {n1, n2, n3};
    // The up and the down term of a bar side by side, in double precision.
    typedef double Pair __attribute__((vector_size(16)));
    BackColumn<Pair> terms(from, s.size(), longest_of(n), [&](std::size_t j) {
        return Pair{s.val(j).up_term, s.val(j).down_term};
    });
    for (std::size_t i = from; i < s.size(); ++i) {
        pressure_terms(s, i, kind);
        terms.push(Pair{s.val(i).up_term, s.val(i).down_term});
    }
    // The window sums slide bar by bar in double precision, the up and the
    // down terms side by side. A term is the difference of two single-
    // precision prices, so for any real price history every sum is exact:
    // each is the window's own sum, whichever bar a pass starts at, and is
    // rounded to single precision once.
    std::array<std::size_t, 3> length{};
    std::array<Pair, 3> sum{};
    std::size_t longest = 0;
    bool every_window = true;
    for (std::size_t k = 0; k < 3; ++k) {
        length[k] = n[k] < 1 ? 0 : static_cast<std::size_t>(n[k]);
        longest = std::max(longest, length[k]);
        every_window = every_window && length[k] > 0;
        // The window of the bar before `from`.
        if (length[k] > 0)
            for (std::size_t j = from > length[k] ? from - length[k] : 0; j < from; ++j) sum[k] += terms.at(j);
    }
    const auto store = [&](std::size_t i) {
        auto& v = s.val(i);
        // The three quotients as one four-lane division.
        const Floats4 up = {f32(sum[0][0]), f32(sum[1][0]), f32(sum[2][0]), 0.0f};
        const Floats4 down = {f32(sum[0][1]), f32(sum[1][1]), f32(sum[2][1]), 0.0f};
        const Floats4 q = quotients_or_0(up, down);
        v.value1 = q[0];
        v.value2 = q[1];
        v.value3 = q[2];
        v.period1 = n1;
        v.period2 = n2;
        v.period3 = n3;
    };
    std::size_t i = from;
    if (!gapless(s)) {
        // A key missing: each window of keys summed on its own, oldest first
        // (the sums are exact, so in the order of the slide).
        for (; i < s.size(); ++i) {
            for (std::size_t k = 0; k < 3; ++k) {
                const Window win = key_window(s, i, n[k]);
                sum[k] = Pair{};
                for (std::size_t j = win.count; j-- > 0;) sum[k] += terms.at(i - j);
            }
            store(i);
        }
        return;
    }
    // Until every window is whole (or for good, with an empty window):
    // a window not yet whole loses nothing, an empty one takes nothing.
    for (const std::size_t whole = every_window ? longest : s.size(); i < s.size() && i < whole; ++i) {
        const Pair x = terms.at(i);
#pragma GCC unroll 3
        for (std::size_t k = 0; k < 3; ++k) {
            if (length[k] == 0) continue;
            sum[k] += i >= length[k] ? x - terms.at(i - length[k]) : x;
        }
        store(i);
    }
    // Each sum then takes the difference of the entering and the leaving
    // terms, worked out apart from it: one addition a bar on the sum.
    for (; i < s.size(); ++i) {
        const Pair x = terms.at(i);
#pragma GCC unroll 3
        for (std::size_t k = 0; k < 3; ++k) sum[k] += x - terms.at(i - length[k]);
        store(i);
    }
}

}  // namespace indicators
