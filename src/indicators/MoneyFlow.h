#pragma once
// Formulas of the money-flow indicators: MFR (money-flow index), EOM (ease
// of movement), FI (force index) and TAPI.
#include <cmath>

#include "indicators/BarSeries.h"
#include "indicators/SlidingWindows.h"

namespace indicators {

// MFR: positive money flow over all money flow in percent (100 without any
// flow), and its mean as the signal line.
struct MFR_Fields {
    int mfi_days = 0, signal_days = 0;
    float typical_price = 0, money_flow = 0, pos_flow = 0, neg_flow = 0, mfi = 0;
    float signal_line = 0;  // the mean of mfi over signal_days
    bool operator==(const MFR_Fields&) const = default;
};

template <class S>
void MFR_calc(S& s, std::size_t from, int n, int m) {
    const float third = 1.0f / 3.0f;
    const std::size_t reach = longest_of(std::array<int, 2>{n, m});
    BackColumn<float> pos(from, s.size(), reach, [&](std::size_t j) { return s.val(j).pos_flow; });
    BackColumn<float> neg(from, s.size(), reach, [&](std::size_t j) { return s.val(j).neg_flow; });
    BackColumn<float> mfis(from, s.size(), reach, [&](std::size_t j) { return s.val(j).mfi; });
    for (std::size_t i = from; i < s.size(); ++i) {
        auto& v = s.val(i);
        const auto& b = s.bar(i);
        v.typical_price = (f32(b.High) + f32(b.Low) + f32(b.Close)) * third;
        v.money_flow = v.typical_price * f32(b.tQ);
        const auto older = key_back(s, i, 1);
        const float prev = older ? s.val(*older).money_flow : 0.0f;
        v.pos_flow = v.money_flow > prev ? v.money_flow : 0.0f;
        v.neg_flow = v.money_flow < prev ? v.money_flow : 0.0f;
        pos.push(v.pos_flow);
        neg.push(v.neg_flow);
    }
    const std::array<int, 1> flow_days{n}, signal_days{m};
    const auto pos_sums = run_back_sums<float>(s, pos, from, s.size(), flow_days);
    const auto neg_sums = run_back_sums<float>(s, neg, from, s.size(), flow_days);
    for (std::size_t i = from; i < s.size(); ++i) {
        auto& v = s.val(i);
        const float total = pos_sums[i - from][0] + neg_sums[i - from][0];
        v.mfi = total == 0 ? 100.0f : pos_sums[i - from][0] / total * 100.0f;
        mfis.push(v.mfi);
    }
    const auto mfi_sums = run_back_sums<float>(s, mfis, from, s.size(), signal_days);
    for (std::size_t i = from; i < s.size(); ++i) {
        auto& v = s.val(i);
        const std::size_t count = key_window(s, i, m).count;
        v.signal_line = count ? mfi_sums[i - from][0] / static_cast<float>(count) : 0.0f;
        v.mfi_days = n;
        v.signal_days = m;
    }
}
// The level signal (rising through 30 buys, falling through 70 sells) is the
// signal; the crossing of the index with its signal line the second text.
inline Texts MFR_texts(const MFR_Fields& p, const MFR_Fields& c) {
    Texts t;
    if (rises_through(p.mfi, c.mfi, 30)) t.signal = kBuy;
    if (falls_through(p.mfi, c.mfi, 70)) t.signal = kSell;
    t.cross = cross_text(p.mfi, c.mfi, p.signal_line, c.signal_line);
    return t;
}

// EOM: the midpoint's move times the range per unit of volume (0 without
// volume), with a short and a long mean.
struct EOM_Fields {
    int period1 = 0, period2 = 0;
    float mid_move = 0, eom = 0, avg1 = 0, avg2 = 0;
    bool operator==(const EOM_Fields&) const = default;
};

template <class S>
void eom_value(S& s, std::size_t i) {
    auto& v = s.val(i);
    const auto& b = s.bar(i);
    const float h = f32(b.High), l = f32(b.Low), volume = f32(b.tQ);
    const float mid = (h + l) * 0.5f;
    const auto prev = key_back(s, i, 1);
    v.mid_move = prev ? mid - (f32(s.bar(*prev).High) + f32(s.bar(*prev).Low)) * 0.5f : 0.0f;
    v.eom = volume == 0 ? 0.0f : v.mid_move * (h - l) / volume * 100000.0f;
}

template <class S>
void EOM_calc(S& s, std::size_t from, int n, int m) {
    const std::array<int, 2> w{n, m};
    BackColumn<float> eoms(from, s.size(), longest_of(w), [&](std::size_t j) { return s.val(j).eom; });
    for (std::size_t i = from; i < s.size(); ++i) {
        eom_value(s, i);
        eoms.push(s.val(i).eom);
    }
    const auto sums = run_back_sums<float>(s, eoms, from, s.size(), w);
    for (std::size_t i = from; i < s.size(); ++i) {
        auto& v = s.val(i);
        const auto counts = window_counts(s, i, w);
        v.avg1 = counts[0] ? sums[i - from][0] / static_cast<float>(counts[0]) : 0.0f;
        v.avg2 = counts[1] ? sums[i - from][1] / static_cast<float>(counts[1]) : 0.0f;
        v.period1 = n;
        v.period2 = m;
    }
}
inline Texts EOM_texts(const EOM_Fields& p, const EOM_Fields& c) {
    return {cross_text(p.avg1, c.avg1, p.avg2, c.avg2), {}};
}

// FI: volume times change over close (0 at a close of 0), and its mean.
struct FI_Fields {
    int period = 0;
    float force = 0, force_avg = 0;
    bool operator==(const FI_Fields&) const = default;
};

template <class S>
void FI_calc(S& s, std::size_t from, int n) {
    const std::array<int, 1> w{n};
    BackColumn<float> forces(from, s.size(), longest_of(w), [&](std::size_t j) { return s.val(j).force; });
    for (std::size_t i = from; i < s.size(); ++i) {
        auto& v = s.val(i);
        const auto& b = s.bar(i);
        const float close = f32(b.Close);
        v.force = close == 0 ? 0.0f : f32(b.tQ) * f32(b.Change) / close;
        forces.push(v.force);
    }
    const auto sums = run_back_sums<float>(s, forces, from, s.size(), w);
    for (std::size_t i = from; i < s.size(); ++i) {
        const std::size_t count = key_window(s, i, n).count;
        s.val(i).force_avg = count ? sums[i - from][0] / static_cast<float>(count) : 0.0f;
        s.val(i).period = n;
    }
}
inline Texts FI_texts(const FI_Fields& p, const FI_Fields& c) {
    return {cross_text(p.force_avg, c.force_avg, 0, 0), {}};
}

// TAPI: volume over close, with a short and a long mean over the bars that
// traded (0 when none did).
struct TAPI_Fields {
    int short_period = 0, long_period = 0;
    float tapi = 0, short_avg = 0, long_avg = 0;
    bool operator==(const TAPI_Fields&) const = default;
};

template <class S>
float tapi_of(const S& s, std::size_t i) {
    const float volume = f32(s.bar(i).tQ), close = f32(s.bar(i).Close);
    return close != 0 ? volume / close : 0.0f;
}

template <class S>
void TAPI_calc(S& s, std::size_t from, int n1, int n2) {
    const std::array<int, 2> w{n1, n2};
    // The means take the bars that traded only: a bar without volume adds
    // 0 to the sum (which leaves it as it is) and nothing to the count.
    auto traded = [&](std::size_t j) { return f32(s.bar(j).tQ) != 0; };
    const std::size_t reach = longest_of(w);
    BackColumn<float> tapis(from, s.size(), reach, [&](std::size_t j) { return traded(j) ? s.val(j).tapi : 0.0f; });
    BackColumn<int> counted(from, s.size(), reach, [&](std::size_t j) { return traded(j) ? 1 : 0; });
    for (std::size_t i = from; i < s.size(); ++i) {
        s.val(i).tapi = tapi_of(s, i);
        tapis.push(traded(i) ? s.val(i).tapi : 0.0f);
        counted.push(traded(i) ? 1 : 0);
    }
    const auto sums = run_back_sums<float>(s, tapis, from, s.size(), w);
    const auto counts = run_back_sums<int>(s, counted, from, s.size(), w);
    for (std::size_t i = from; i < s.size(); ++i) {
        auto& v = s.val(i);
        auto mean = [&](std::size_t k) {
            const int c = counts[i - from][k];
            return c == 0 ? 0.0f : sums[i - from][k] / static_cast<float>(c);
        };
        v.short_avg = mean(0);
        v.long_avg = mean(1);
        v.short_period = n1;
        v.long_period = n2;
    }
}
inline Texts TAPI_texts(const TAPI_Fields& p, const TAPI_Fields& c) {
    return {cross_text(p.short_avg, c.short_avg, p.long_avg, c.long_avg), {}};
}

}  // namespace indicators
