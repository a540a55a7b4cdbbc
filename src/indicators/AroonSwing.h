#pragma once
// Formulas of the Aroon family and the swing indexes.
#include <cmath>

#include "indicators/BarSeries.h"
#include "indicators/SlidingWindows.h"

namespace indicators {

// Aroon up and down: how recent the highest high and the lowest low of the
// window are, from 100 (this bar) down to 100/N (the oldest bar of a full
// window); the oscillator is their difference.
struct Aroon_Fields {
    int period = 0;
    float up = 0, down = 0, oscillator = 0;
    bool operator==(const Aroon_Fields&) const = default;
};
using AroonOscillator_Fields = Aroon_Fields;

template <class S>
void Aroon_calc(S& s, std::size_t from, int n) {
    if (from >= s.size()) return;
    const Window reach = key_window(s, from, n);
    const std::size_t first = reach.count > 0 ? reach.oldest() : from;
    WindowExtreme highs(s.size() - first), lows(s.size() - first);
    for (std::size_t j = first; j < from; ++j) {
        highs.push(j, f32(s.bar(j).High), at_least);
        lows.push(j, f32(s.bar(j).Low), at_most);
    }
    for (std::size_t i = from; i < s.size(); ++i) {
        auto& v = s.val(i);
        v.period = n;
        const Window win = key_window(s, i, n);
        if (win.count == 0) {
            v.up = v.down = v.oscillator = 0;  // no window, no value
            continue;
        }
        highs.push(i, f32(s.bar(i).High), at_least);
        lows.push(i, f32(s.bar(i).Low), at_most);
        highs.expire(win.oldest());
        lows.expire(win.oldest());
        // How many keys back the newest bar holding each extreme is.
        const int dh = s.key(highs.at()) - s.key(i), dl = s.key(lows.at()) - s.key(i);
        v.up = f32(double(n - dh) / n * 100.0);
        v.down = f32(double(n - dl) / n * 100.0);
        v.oscillator = v.up - v.down;
    }
}

// Swing index and its accumulation. The period only labels the records.
struct SwingIndex_Fields {
    int period = 0;
    float high_to_prev_close = 0, low_to_prev_close = 0, high_to_prev_low = 0, prev_body_size = 0;
    float close_change = 0, body = 0, prev_body = 0, numerator = 0, k = 0, limit = 0, r = 0, si = 0, asi = 0;
    bool operator==(const SwingIndex_Fields&) const = default;
};
using AccuSwingIndex_Fields = SwingIndex_Fields;

template <class S>
void SwingIndex_calc(S& s, std::size_t from, int period) {
    for (std::size_t i = from; i < s.size(); ++i) {
        auto& v = s.val(i);
        v.period = period;
        const auto prev = key_back(s, i, 1);
        if (!prev) {
            const int p = v.period;
            static_cast<SwingIndex_Fields&>(v) = SwingIndex_Fields{};
            v.period = p;
            continue;  // no bar under the next older key: SI and ASI 0
        }
        const auto& b = s.bar(i);
        const auto& y = s.bar(*prev);
        const float o = f32(b.Open), h = f32(b.High), l = f32(b.Low), c = f32(b.Close);
        const float oy = f32(y.Open), ly = f32(y.Low), cy = f32(y.Close);
        // Differences of two prices taken in single precision: the exact
        // difference rounded once, as the double difference rounded to a
        // float gives for any two prices, but with nothing to widen. A
        // compiler that reads the bar's double in place of its float inside
        // a double expression (GCC 12 does so under -fsanitize=thread) would
        // otherwise break the ties between A, B and C below another way.
        const float a = std::fabs(h - cy), bb = std::fabs(l - cy);
        const float cr = std::fabs(h - ly), d = std::fabs(cy - oy);
        v.high_to_prev_close = a;
        v.low_to_prev_close = bb;
        v.high_to_prev_low = cr;
        v.prev_body_size = d;
        v.close_change = c - cy;
        v.body = c - o;
        v.prev_body = cy - oy;
        v.numerator = f32(0.5 * v.body + v.close_change + 0.25 * v.prev_body);
        v.k = a >= bb ? a : bb;
        v.limit = 3.0f;
        const float m = std::max({a, bb, cr});
        // Ties go to A, then B.
        if (m == a)
            v.r = f32(double(a) - 0.5 * bb + 0.25 * d);
        else if (m == bb)
            v.r = f32(double(bb) - 0.5 * a + 0.25 * d);
        else
            v.r = f32(double(cr) + 0.25 * d);
        v.si = v.r == 0 ? 0.0f : f32(double(v.numerator) / v.r * 50.0 * (double(v.k) / v.limit));
        v.asi = f32(double(s.val(*prev).asi) + v.si);
    }
}

}  // namespace indicators
