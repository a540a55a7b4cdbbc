#include "indicators/ChannelBands.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "indicators/Scratch.h"

namespace indicators {

void alf_formula(const BarSeries& s, int n, std::span<AlfValues> out, std::size_t from) {
    for (std::size_t i = from; i < s.size(); ++i) {
        const float c = s.close(i);
        float d = c;
        if (auto r = s.older(i, n)) d = f32(s.close(*r) - s.change(*r));
        float value = 0;
        if (d != 0) {
            const float q = f32(c / d);
            value = f32((static_cast<double>(q) - 1) * 100);
        }
        out[i].value = value;
    }
}

void alligator_formula(const BarSeries& s, std::span<const int, 3> periods, std::span<AlligatorValues> out,
                       std::size_t from) {
    const std::size_t size = s.size();
    std::array<int, 3> n{};
    std::array<std::size_t, 3> seed{}, start{};  // seed: the bar of a line's first average
    std::array<float, 3> sum{};
    for (std::size_t line = 0; line < 3; ++line) {
        n[line] = std::max(periods[line], 1);
        seed[line] = static_cast<std::size_t>(n[line]) - 1;
        start[line] = from;
        // The exponential step needs the average of the bar before; without
        // one (a fresh record, a day the cache file lacks) build the line anew.
        if (start[line] > seed[line] && !out[start[line] - 1].has_average[line]) start[line] = 0;
        if (start[line] <= seed[line]) start[line] = 0;
    }
    const std::size_t first = std::min({start[0], start[1], start[2]});
    // The three lines step side by side: each step waits on the line's own
    // step before, so the lines overlap instead of running one after another.
    for (std::size_t i = first; i < size; ++i) {
        AlligatorValues& v = out[i];
        v.median = f32((static_cast<double>(s.high(i)) + s.low(i)) * 0.5);
        for (std::size_t line = 0; line < 3; ++line) {
            if (i < start[line]) continue;
            if (i < seed[line]) {
                sum[line] = f32(sum[line] + v.median);
                v.average[line] = 0;
                v.has_average[line] = false;
            } else if (i == seed[line]) {
                sum[line] = f32(sum[line] + v.median);
                v.average[line] = f32(sum[line] / static_cast<float>(n[line]));
                v.has_average[line] = true;
            } else {
                const double prev = out[i - 1].average[line];
                const int m = n[line];
                v.average[line] = f32(prev * (m - 1) / (m + 1) + static_cast<double>(v.median) * 2 / (m + 1));
                v.has_average[line] = true;
            }
        }
    }
    // Each bar shows the average of the bar `shift` older, so a new bar
    // gets its lines as soon as it exists.
    for (std::size_t line = 0; line < 3; ++line) {
        for (std::size_t i = std::min(start[line], from); i < size; ++i) {
            AlligatorValues& v = out[i];
            auto r = s.older(i, alligator_shifts[line]);
            v.has_shown[line] = r && out[*r].has_average[line];
            v.shown[line] = v.has_shown[line] ? out[*r].average[line] : 0.0f;
        }
    }
}

namespace {

// The squared deviations from the bar's mean over its window, summed newest
// first in single precision, and the oldest bar's square.
void bol_squares(std::span<const float> closes, std::size_t b, std::size_t i, float mean, float& squares, float& last) {
    squares = 0;
    last = 0;
    for (std::size_t j = i + 1; j-- > b;) {
        const float d = f32(closes[j] - mean);
        last = f32(d * d);
        squares = f32(squares + last);
    }
}

}  // namespace

void bol_formula(const BarSeries& s, int n, std::span<BolValues> out, std::size_t from) {
    const std::size_t size = s.size();
    if (from >= size) return;
    Scratch<float> closes(size);
    Scratch<float> means(size);
    Scratch<float> squares(size);
    Scratch<float> last(size);
    closes_of(s, closes, window_reach(s, from, n));
    window_means(s, closes, n, from, means);
    std::size_t i = from;
    if (n > 0 && s.consecutive()) {
        // Whole windows eight bars side by side, each summed in its own
        // order: the sums of the one-by-one loop.
        const std::size_t full = static_cast<std::size_t>(n) - 1;
        for (; i < size && i < full; ++i) bol_squares(closes, s.window_begin(i, n), i, means[i], squares[i], last[i]);
        constexpr std::size_t lanes = 8;
        for (; i + lanes <= size; i += lanes) {
            Floats4 acc_lo{}, acc_hi{}, sq_lo{}, sq_hi{};
            const Floats4 mean_lo = load4(means.data() + i), mean_hi = load4(means.data() + i + 4);
            for (int t = 0; t < n; ++t) {
                const float* x = closes.data() + i - t;
                const Floats4 d_lo = load4(x) - mean_lo, d_hi = load4(x + 4) - mean_hi;
                sq_lo = d_lo * d_lo;
                sq_hi = d_hi * d_hi;
                acc_lo += sq_lo;
                acc_hi += sq_hi;
            }
            store4(squares.data() + i, acc_lo);
            store4(squares.data() + i + 4, acc_hi);
            store4(last.data() + i, sq_lo);
            store4(last.data() + i + 4, sq_hi);
        }
    }
    for (; i < size; ++i) bol_squares(closes, s.window_begin(i, n), i, means[i], squares[i], last[i]);
    for (i = from; i < size; ++i) {
        const std::size_t b = s.window_begin(i, n);
        BolValues& v = out[i];
        v = BolValues{};
        if (b > i) continue;
        const int count = static_cast<int>(i - b + 1);
        v.mean = means[i];
        v.last_sq_dev = last[i];
        v.std_dev = f32(std::sqrt(static_cast<double>(f32(squares[i] / count))));
        v.up2 = f32(v.mean + 2.0 * v.std_dev);
        v.dn2 = f32(v.mean - 2.0 * v.std_dev);
        v.up1 = f32(v.mean + 1.0 * v.std_dev);
        v.dn1 = f32(v.mean - 1.0 * v.std_dev);
    }
}

void price_channel_formula(const BarSeries& s, int n, std::span<PriceChannelValues> out, std::size_t from) {
    // The bars of keys 1 .. n older than bar i: from bar i - 1 back to the
    // oldest bar of the window of n + 1 keys ending at bar i, so a long
    // period costs no more than the bars there are.
    const int reach = n < std::numeric_limits<int>::max() ? n + 1 : n;
    for (std::size_t i = from; i < s.size(); ++i) {
        float upper = s.high(i), lower = s.low(i);
        // Without the bar just before it (the oldest bar, or a key missing
        // there) a bar takes its own high and low.
        if (!s.older(i, 1)) {
            out[i] = {upper, lower};
            continue;
        }
        bool first = true;
        const std::size_t oldest = n < 1 ? i : s.window_begin(i, reach);
        for (std::size_t j = i; j-- > oldest;) {
            const float h = s.high(j), l = s.low(j);
            if (first) {
                upper = h;
                lower = l;
                first = false;
            }
            upper = std::max(upper, h);
            lower = std::min(lower, l);
        }
        out[i] = {upper, lower};
    }
}

void golden_k_line_formula(const BarSeries& s, std::span<GoldenKLineValues> out, std::size_t from) {
    for (std::size_t i = from; i < s.size(); ++i) {
        const std::size_t r = s.older(i, 1).value_or(i);
        const double h = s.high(r), l = s.low(r);
        const double range = f32(h - l);
        out[i] = {f32(h + 0.618 * range), f32(h + 0.382 * range), f32((h + l) * 0.5), f32(l - 0.382 * range),
                  f32(l - 0.618 * range)};
    }
}

void kc_formula(const BarSeries& s, int n, std::span<KcValues> out, std::size_t from) {
    const std::size_t size = s.size();
    if (from >= size) return;
    Scratch<float> typical(size);
    Scratch<float> range(size);
    Scratch<float> middle(size);
    Scratch<float> mean_range(size);
    for (std::size_t j = window_reach(s, from, n); j < size; ++j) {
        const double h = s.high(j), l = s.low(j), c = s.close(j);
        typical[j] = f32((h + l + c) * (1.0 / 3.0));
        range[j] = f32(h - l);
    }
    window_means(s, typical, n, from, middle);
    window_means(s, range, n, from, mean_range);
    for (std::size_t i = from; i < size; ++i) {
        KcValues& v = out[i];
        v.middle = middle[i];
        v.mean_range = mean_range[i];
        v.upper = f32(v.middle + v.mean_range);
        v.lower = f32(v.middle - v.mean_range);
    }
}

}  // namespace indicators
