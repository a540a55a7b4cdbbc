/*
 * Turns price bars, oldest first, into stop and turning levels, writing one result per bar from
 * `from` up to the newest, so `out` needs an entry for each bar. CDP, MikeBase and the three check
 * points depend on prices alone and can start at any bar. SAR and tower carry state: SAR reads it
 * back from earlier entries of `out`, while the tower gets it through `seed_state`.
 */
#include "indicators/StopLevels.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "indicators/Scratch.h"

namespace indicators {

void cdp_formula(const BarSeries& s, std::span<CdpValues> out, std::size_t from) {
    for (std::size_t i = from; i < s.size(); ++i) {
        const std::size_t r = s.older(i, 1).value_or(i);
        const double h = s.high(r), l = s.low(r), c = s.close(r);
        // Intermediates pass through f32 before reuse, so merging these steps can change the last
        // digits. High 110, low 100, close 105 give cdp 105 and pt 10, hence AH 115, NH 110, NL
        // 100, AL 95.
        const double sum = f32((h + l) + 2.0 * c);
        const double cdp = f32(sum * 0.25);
        const double pt = f32(h - l);
        out[i] = {f32(pt), f32(cdp + pt), f32(2.0 * cdp - l), f32(cdp), f32(2.0 * cdp - h), f32(cdp - pt)};
    }
}

void mike_base_formula(const BarSeries& s, int n, std::span<MikeBaseValues> out, std::size_t from) {
    for (std::size_t i = from; i < s.size(); ++i) {
        const double h = s.high(i), l = s.low(i), c = s.close(i);
        const double t = f32(((h + l) + 2 * c) * 0.25);
        // Starting from the bar itself leaves its own range if the window is empty.
        float hh = s.high(i), ll = s.low(i);
        for (std::size_t j = s.window_begin(i, n); j <= i; ++j) {
            hh = std::max(hh, s.high(j));
            ll = std::min(ll, s.low(j));
        }
        const double H = hh, L = ll;
        out[i] = {f32(2 * H - L),   f32((H - L) + t), f32((t - L) + t),
                  f32(t - (H - t)), f32(t - (H - L)), f32(2 * L - H)};
    }
}

namespace {

float extreme_point(const BarSeries& s, std::size_t i, int n, int trend) {
    const std::size_t b = s.window_begin(i, n);
    // Tested before any price is read, since an empty window has no valid first bar.
    if (b > i || trend == 0) return 0;
    float highest = s.high(b), lowest = s.low(b);
    for (std::size_t j = b; j <= i; ++j) {
        highest = std::max(highest, s.high(j));
        lowest = std::min(lowest, s.low(j));
    }
    return trend > 0 ? highest : lowest;
}

float clamp_af(float x) {
    // NaN fails both comparisons, so it needs its own test to end at the lower bound.
    if (std::isnan(x) || x < 0.02f) return 0.02f;
    return x > 0.2f ? 0.2f : x;
}

}  // namespace

std::size_t sar_restart(std::span<const SarValues> out, std::size_t from) {
    // With trends 1, 1, 0, 0 and `from` 4 this returns 2, so entries 2 and 3 are rewritten too.
    std::size_t start = std::min(from, out.size());
    while (start > 0 && out[start - 1].trend == 0) --start;
    return start;
}

void sar_formula(const BarSeries& s, int n, std::span<SarValues> out, std::size_t from) {
    for (std::size_t i = sar_restart(out, from); i < s.size(); ++i) {
        SarValues& v = out[i];
        const float h = s.high(i), l = s.low(i);
        auto p = s.older(i, 1);
        if (!p || out[*p].trend == 0) {
            // The first bar of a chain: the trend follows its change.
            const bool up = s.change(i) > 0;
            // An unchanged close counts as short.
            v = {0.02f, up ? h : l, up ? l : h, up ? 1 : -1, false};
            continue;
        }
        const SarValues prev = out[*p];
        const float ph = s.high(*p), pl = s.low(*p);
        // A break flagged on one bar flips the trend on the next, whose SAR jumps to the old
        // trend's extreme.
        if (prev.reversal) {
            v.trend = -prev.trend;
            v.af = 0.02f;
            v.ep = extreme_point(s, i, n, v.trend);
            v.sar = prev.ep;
            v.reversal = false;
            continue;
        }
        float af = prev.af;
        if ((prev.trend > 0 && h > ph) || (prev.trend < 0 && l < pl)) af = f32(af + 0.02f);
        v.ep = extreme_point(s, i, n, prev.trend);
        v.af = clamp_af(af);
        // The step uses the previous bar's values, not the ep and af just set: sar 100, ep 110, af
        // 0.02 give 100.2.
        const float diff = f32(prev.ep - prev.sar);
        const float product = f32(prev.af * diff);
        v.sar = f32(prev.sar + product);
        // The break is tested against the previous SAR, and a touch is not a break.
        v.reversal = (prev.trend > 0 && l < prev.sar) || (prev.trend < 0 && h > prev.sar);
        v.trend = prev.trend;
    }
}

void three_check_point_formula(const BarSeries& s, std::span<ThreeCheckPointValues> out, std::size_t from) {
    for (std::size_t i = from; i < s.size(); ++i) {
        const std::size_t r = s.older(i, 1).value_or(i);
        const double h = s.high(r), l = s.low(r);
        const double d = f32(h - l), sum = f32(h + l);
        // High 110 and low 100 give 105, 113.82 and 96.18.
        out[i] = {f32(sum * 0.5), f32(l + d * 1.382), f32(h - d * 1.382)};
    }
}

void tower_formula(const BarSeries& s, int p1, int p2, int p3, int seed_state, std::span<TowerValues> out,
                   std::size_t from) {
    const std::size_t size = s.size();
    if (from >= size) return;
    Scratch<float> closes(size);
    Scratch<float> highs(size);
    Scratch<float> lows(size);
    Scratch<float> ma1(size);
    Scratch<float> ma2(size);
    Scratch<float> ma3(size);
    // The reference range reaches p1 bars behind the current one, one further than a p1-bar mean;
    // INT_MAX is left as is to avoid overflow.
    std::size_t first = window_reach(s, from, p1 >= 1 && p1 < INT_MAX ? p1 + 1 : p1);
    for (int p : {p1, p2, p3}) first = std::min(first, window_reach(s, from, p));
    closes_of(s, closes, first);
    highs_of(s, highs, first);
    lows_of(s, lows, first);
    window_means(s, closes, p1, from, ma1);
    window_means(s, closes, p2, from, ma2);
    window_means(s, closes, p3, from, ma3);
    int state = seed_state;
    for (std::size_t i = from; i < size; ++i) {
        TowerValues& v = out[i];
        const float c = closes[i];
        v.ma1 = ma1[i];
        v.ma2 = ma2[i];
        v.ma3 = ma3[i];
        // The reference range: the p1 bars before this one (keys key + 1 ..
        // key + p1 that exist), newest first; without any, the bar's own.
        float rh = highs[i], rl = lows[i];
        const std::size_t oldest = p1 >= 1 ? s.window_begin(i, p1 < INT_MAX ? p1 + 1 : p1) : i;
        if (oldest < i) {
            rh = highs[i - 1];
            rl = lows[i - 1];
            // The decrement inside the test stops the unsigned index from wrapping when `oldest`
            // is 0.
            for (std::size_t j = i; j-- > oldest;) {
                rh = std::max(rh, highs[j]);
                rl = std::min(rl, lows[j]);
            }
        }
        // A close inside the range or on its edge keeps the state: with 100 to 110, closes 111,
        // 105, 99 give 1, 1, 0.
        if (c > rh)
            state = 1;
        else if (c < rl)
            state = 0;
        v.ref_high = rh;
        v.ref_low = rl;
        v.tower_state = state;
    }
}

}  // namespace indicators
