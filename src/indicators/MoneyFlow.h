#pragma once
// Formulas of the money-flow indicators: MFR (money-flow index), EOM (ease
// of movement), FI (force index) and TAPI.
#include <cmath>

#include "indicators/BarSeries.h"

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
    for (std::size_t i = from; i < s.size(); ++i) {
        auto& v = s.val(i);
        const auto& b = s.bar(i);
        v.typical_price = (f32(b.High) + f32(b.Low) + f32(b.Close)) * third;
        v.money_flow = v.typical_price * f32(b.tQ);
        const float prev = i > 0 ? s.val(i - 1).money_flow : 0.0f;
        v.pos_flow = v.money_flow > prev ? v.money_flow : 0.0f;
        v.neg_flow = v.money_flow < prev ? v.money_flow : 0.0f;
        float pos = 0, neg = 0;
        Window(i, n).each([&](std::size_t j) {
            pos += s.val(j).pos_flow;
            neg += s.val(j).neg_flow;
        });
        const float total = pos + neg;
        v.mfi = total == 0 ? 100.0f : pos / total * 100.0f;
        v.signal_line = mean32(Window(i, m), [&](std::size_t j) { return s.val(j).mfi; });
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
    v.mid_move = i > 0 ? mid - (f32(s.bar(i - 1).High) + f32(s.bar(i - 1).Low)) * 0.5f : 0.0f;
    v.eom = volume == 0 ? 0.0f : v.mid_move * (h - l) / volume * 100000.0f;
}

template <class S>
void EOM_calc(S& s, std::size_t from, int n, int m) {
    for (std::size_t i = from; i < s.size(); ++i) {
        eom_value(s, i);
        auto& v = s.val(i);
        auto eom = [&](std::size_t j) { return s.val(j).eom; };
        v.avg1 = mean32(Window(i, n), eom);
        v.avg2 = mean32(Window(i, m), eom);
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
    for (std::size_t i = from; i < s.size(); ++i) {
        auto& v = s.val(i);
        const auto& b = s.bar(i);
        const float close = f32(b.Close);
        v.force = close == 0 ? 0.0f : f32(b.tQ) * f32(b.Change) / close;
        v.force_avg = mean32(Window(i, n), [&](std::size_t j) { return s.val(j).force; });
        v.period = n;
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
    for (std::size_t i = from; i < s.size(); ++i) {
        auto& v = s.val(i);
        v.tapi = tapi_of(s, i);
        auto mean = [&](int n) {
            float sum = 0;
            int count = 0;
            Window(i, n).each([&](std::size_t j) {
                if (f32(s.bar(j).tQ) == 0) return;
                sum += s.val(j).tapi;
                ++count;
            });
            return count == 0 ? 0.0f : sum / static_cast<float>(count);
        };
        v.short_avg = mean(n1);
        v.long_avg = mean(n2);
        v.short_period = n1;
        v.long_period = n2;
    }
}
inline Texts TAPI_texts(const TAPI_Fields& p, const TAPI_Fields& c) {
    return {cross_text(p.short_avg, c.short_avg, p.long_avg, c.long_avg), {}};
}

}  // namespace indicators
