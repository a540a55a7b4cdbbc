#pragma once
// Formulas of the volume lines: volume averages (VOL), on-balance volume
// (OBV), price-volume trend (PVT), volume balance (VB) and VR.
#include <cmath>

#include "indicators/BarSeries.h"

namespace indicators {

// Double means of one quantity over three nested windows (see nested_sums).
template <class Get>
std::array<double, 3> nested_means64(std::size_t i, const std::array<int, 3>& periods, Get&& get) {
    std::array<double, 3> means{};
    nested_sums<double>(i, periods, get, [&](std::size_t k, double sum, std::size_t count) {
        means[k] = count == 0 ? 0.0 : sum / static_cast<double>(count);
    });
    return means;
}

// VOL: the mean volume over three periods, in double precision.
struct VOL_Fields {
    int period1 = 0, period2 = 0, period3 = 0;
    double avg1 = 0, avg2 = 0, avg3 = 0;
    bool operator==(const VOL_Fields&) const = default;
};

template <class S>
void VOL_calc(S& s, std::size_t from, int n1, int n2, int n3) {
    for (std::size_t i = from; i < s.size(); ++i) {
        auto& v = s.val(i);
        const auto avg = nested_means64(i, {n1, n2, n3}, [&](std::size_t j) { return s.bar(j).tQ; });
        v.avg1 = avg[0];
        v.avg2 = avg[1];
        v.avg3 = avg[2];
        v.period1 = n1;
        v.period2 = n2;
        v.period3 = n3;
    }
}
inline Texts VOL_texts(const VOL_Fields& p, const VOL_Fields& c) {
    if (p.avg1 < p.avg2 && c.avg1 > c.avg2) return {kBuy, {}};
    if (p.avg1 > p.avg2 && c.avg1 < c.avg2) return {kSell, {}};
    return {};
}

// OBV and PVT run a sum over the whole history: it is a double, so a large
// running volume still takes a volume of 1 (a 32-bit sum stops at 2^24).
struct OBV_Fields {
    int period1 = 0, period2 = 0, period3 = 0;
    float avg1 = 0, avg2 = 0, avg3 = 0;
    double obv = 0;
    bool operator==(const OBV_Fields&) const = default;
};

template <class S>
void OBV_calc(S& s, std::size_t from, int n1, int n2, int n3) {
    for (std::size_t i = from; i < s.size(); ++i) {
        auto& v = s.val(i);
        const double prev = i > 0 ? s.val(i - 1).obv : 0.0;
        const float ch = f32(s.bar(i).Change);
        const double volume = s.bar(i).tQ;
        v.obv = ch > 0 ? prev + volume : ch < 0 ? prev - volume : prev;
        const auto avg = nested_means64(i, {n1, n2, n3}, [&](std::size_t j) { return s.val(j).obv; });
        v.avg1 = f32(avg[0]);
        v.avg2 = f32(avg[1]);
        v.avg3 = f32(avg[2]);
        v.period1 = n1;
        v.period2 = n2;
        v.period3 = n3;
    }
}
inline Texts OBV_texts(const OBV_Fields& p, const OBV_Fields& c) {
    return {cross_text(p.avg1, c.avg1, p.avg2, c.avg2), {}};
}

struct PVT_Fields {
    int period1 = 0, period2 = 0, period3 = 0;
    float avg1 = 0, avg2 = 0, avg3 = 0;
    double pvt = 0;
    bool operator==(const PVT_Fields&) const = default;
};

// The PVT of bar i from its bar and the older bar's PVT (the oldest bar's
// change is measured against its own close).
template <class S>
double pvt_of(const S& s, std::size_t i, double prev_pvt) {
    const float close = f32(s.bar(i).Close), change = f32(s.bar(i).Change);
    const float prev_close = i > 0 ? f32(s.bar(i - 1).Close) : close;
    const float ratio = prev_close != 0 ? change / prev_close : 0.0f;
    return double(ratio) * s.bar(i).tQ + prev_pvt;
}

template <class S>
void PVT_calc(S& s, std::size_t from, int n1, int n2, int n3) {
    for (std::size_t i = from; i < s.size(); ++i) {
        auto& v = s.val(i);
        v.pvt = pvt_of(s, i, i > 0 ? s.val(i - 1).pvt : 0.0);
        const auto avg = nested_means64(i, {n1, n2, n3}, [&](std::size_t j) { return s.val(j).pvt; });
        v.avg1 = f32(avg[0]);
        v.avg2 = f32(avg[1]);
        v.avg3 = f32(avg[2]);
        v.period1 = n1;
        v.period2 = n2;
        v.period3 = n3;
    }
}

// VB: the trade value of up bars against down bars, unchanged bars counting
// half to each side; 100 without down or unchanged bars.
struct VB_Fields {
    int period = 0;
    double up_sum = 0, down_sum = 0, flat_sum = 0;
    float vb = 0;
    bool operator==(const VB_Fields&) const = default;
};

template <class S>
void VB_calc(S& s, std::size_t from, int n) {
    for (std::size_t i = from; i < s.size(); ++i) {
        auto& v = s.val(i);
        double up = 0, down = 0, flat = 0;
        Window(i, n).each([&](std::size_t j) {
            const auto& b = s.bar(j);
            const double a = std::fabs(double(f32(b.Close)) * b.tQ);
            const float ch = f32(b.Change);
            (ch > 0 ? up : ch < 0 ? down : flat) += a;
        });
        const double num = flat * 0.5 + up, den = flat * 0.5 + down;
        v.up_sum = up;
        v.down_sum = down;
        v.flat_sum = flat;
        v.vb = den == 0 ? 100.0f : f32(num / den * 100.0);
        v.period = n;
    }
}
// A buy as VB rises through 50; VB has no sell mark.
inline Texts VB_texts(const VB_Fields& p, const VB_Fields& c) {
    return {rises_through(p.vb, c.vb, 50) ? kBuy : std::string_view{}, {}};
}

// VR: the trade value of up bars over that of down bars, in percent; 100
// without down bars.
struct VR_Fields {
    int period = 0;
    float value = 0;
    bool operator==(const VR_Fields&) const = default;
};

template <class S>
void VR_calc(S& s, std::size_t from, int n) {
    for (std::size_t i = from; i < s.size(); ++i) {
        float up = 0, down = 0;
        Window(i, n).each([&](std::size_t j) {
            const auto& b = s.bar(j);
            const float amount = std::fabs(f32(b.tQ) * f32(b.Close));
            const float ch = f32(b.Change);
            if (ch > 0) up += amount;
            if (ch < 0) down += amount;
        });
        s.val(i).value = down == 0 ? 100.0f : up / down * 100.0f;
        s.val(i).period = n;
    }
}
inline Texts VR_texts(const VR_Fields& p, const VR_Fields& c) {
    return {rises_through(p.value, c.value, 50) ? kBuy : std::string_view{}, {}};
}

}  // namespace indicators
