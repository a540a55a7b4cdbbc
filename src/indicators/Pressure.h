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

// AR: high and low against the open. ARCR: high against the older bar's
// low, the older bar's midpoint against the low (the bar's own for the
// oldest). BR: high and low against the older close (close less change).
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
            if (i > 0) {
                const auto& p = s.bar(i - 1);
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
    const std::size_t reach = longest_of(n);
    BackColumn<float> ups(from, s.size(), reach, [&](std::size_t j) { return s.val(j).up_term; });
    BackColumn<float> downs(from, s.size(), reach, [&](std::size_t j) { return s.val(j).down_term; });
    for (std::size_t i = from; i < s.size(); ++i) {
        pressure_terms(s, i, kind);
        ups.push(s.val(i).up_term);
        downs.push(s.val(i).down_term);
    }
    const auto up_sums = run_back_sums<float>(ups, from, s.size(), n);
    const auto down_sums = run_back_sums<float>(downs, from, s.size(), n);
    for (std::size_t i = from; i < s.size(); ++i) {
        auto& v = s.val(i);
        // The three quotients as one four-lane division.
        const auto& up = up_sums[i - from];
        const auto& down = down_sums[i - from];
        const Floats4 q = quotients_or_0(Floats4{up[0], up[1], up[2], 0.0f}, Floats4{down[0], down[1], down[2], 0.0f});
        v.value1 = q[0];
        v.value2 = q[1];
        v.value3 = q[2];
        v.period1 = n1;
        v.period2 = n2;
        v.period3 = n3;
    }
}

}  // namespace indicators
