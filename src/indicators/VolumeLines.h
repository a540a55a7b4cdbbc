#pragma once
// Formulas of the volume lines: volume averages (VOL), on-balance volume
// (OBV), price-volume trend (PVT), volume balance (VB) and VR.
#include <cmath>

#include "indicators/BarSeries.h"
#include "indicators/SlidingWindows.h"

namespace indicators {

// Double means of a column over three windows of keys for the bars from
// `from` on (see run_back_sums), each mean beside its bar, in bar order.
template <class S, class Out>
void means_of(const S& s, const BackColumn<double>& col, std::size_t from, std::size_t size,
              const std::array<int, 3>& periods, Out&& out) {
    const auto sums = run_back_sums<double>(s, col, from, size, periods);
    // The divisions two at a time as two-lane divisions (each lane divides
    // as on its own). A window without bars divides by 1 and takes 0.
    typedef double Pair __attribute__((vector_size(16)));
    const auto one_bar = [&](std::size_t i) {
        const auto counts = window_counts(s, i, periods);
        const auto& sum = sums[i - from];
        const Pair num{sum[0], sum[1]};
        const Pair den{counts[0] ? static_cast<double>(counts[0]) : 1.0,
                       counts[1] ? static_cast<double>(counts[1]) : 1.0};
        const Pair q = num / den;
        out(i, std::array<double, 3>{counts[0] ? q[0] : 0.0, counts[1] ? q[1] : 0.0,
                                     counts[2] ? sum[2] / static_cast<double>(counts[2]) : 0.0});
    };
    std::size_t i = from;
    const std::size_t longest = longest_of(periods, 0);
    // Where a key is missing a window's count is its own.
    if (!gapless(s)) {
        for (; i < size; ++i) one_bar(i);
        return;
    }
    for (; i < size && i + 1 < longest; ++i) one_bar(i);
    // Every window whole from here: its bar count is its period.
    const auto whole = window_counts(std::max(i, longest - 1), periods);
    const bool has[3] = {whole[0] > 0, whole[1] > 0, whole[2] > 0};
    const Pair den01{has[0] ? static_cast<double>(whole[0]) : 1.0, has[1] ? static_cast<double>(whole[1]) : 1.0};
    const Pair den22{has[2] ? static_cast<double>(whole[2]) : 1.0, has[2] ? static_cast<double>(whole[2]) : 1.0};
    for (; i + 2 <= size; i += 2) {
        const auto& a = sums[i - from];
        const auto& b = sums[i + 1 - from];
        const Pair qa = Pair{a[0], a[1]} / den01;
        const Pair qb = Pair{b[0], b[1]} / den01;
        const Pair q2 = Pair{a[2], b[2]} / den22;
        out(i, std::array<double, 3>{has[0] ? qa[0] : 0.0, has[1] ? qa[1] : 0.0, has[2] ? q2[0] : 0.0});
        out(i + 1, std::array<double, 3>{has[0] ? qb[0] : 0.0, has[1] ? qb[1] : 0.0, has[2] ? q2[1] : 0.0});
    }
    for (; i < size; ++i) one_bar(i);
}

// VOL: the mean volume over three periods, in double precision.
struct VOL_Fields {
    int period1 = 0, period2 = 0, period3 = 0;
    double avg1 = 0, avg2 = 0, avg3 = 0;
    bool operator==(const VOL_Fields&) const = default;
};

template <class S>
void VOL_calc(S& s, std::size_t from, int n1, int n2, int n3) {
    const std::array<int, 3> n{n1, n2, n3};
    BackColumn<double> volumes(from, s.size(), longest_of(n), [&](std::size_t j) { return s.bar(j).tQ; });
    for (std::size_t i = from; i < s.size(); ++i) volumes.push(s.bar(i).tQ);
    means_of(s, volumes, from, s.size(), n, [&](std::size_t i, const std::array<double, 3>& avg) {
        auto& v = s.val(i);
        v.avg1 = avg[0];
        v.avg2 = avg[1];
        v.avg3 = avg[2];
        v.period1 = n1;
        v.period2 = n2;
        v.period3 = n3;
    });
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
    const std::array<int, 3> n{n1, n2, n3};
    BackColumn<double> obvs(from, s.size(), longest_of(n), [&](std::size_t j) { return s.val(j).obv; });
    // The running sum stays in a register from bar to bar.
    double prev = from > 0 && from < s.size() ? obvs.at(from - 1) : 0.0;
    for (std::size_t i = from; i < s.size(); ++i) {
        auto& v = s.val(i);
        const float ch = f32(s.bar(i).Change);
        const double volume = s.bar(i).tQ;
        const double up = prev + volume, down = prev - volume;
        v.obv = ch > 0 ? up : ch < 0 ? down : prev;
        obvs.push(v.obv);
        prev = v.obv;
    }
    means_of(s, obvs, from, s.size(), n, [&](std::size_t i, const std::array<double, 3>& avg) {
        auto& v = s.val(i);
        v.avg1 = f32(avg[0]);
        v.avg2 = f32(avg[1]);
        v.avg3 = f32(avg[2]);
        v.period1 = n1;
        v.period2 = n2;
        v.period3 = n3;
    });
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

// The PVT of bar i from its bar and the PVT of the bar under the next older
// key (without one, the change is measured against the bar's own close and
// the trend starts again from 0).
template <class S>
double pvt_of(const S& s, std::size_t i, double prev_pvt) {
    const float close = f32(s.bar(i).Close), change = f32(s.bar(i).Change);
    const auto older = key_back(s, i, 1);
    if (!older) prev_pvt = 0;
    const float prev_close = older ? f32(s.bar(*older).Close) : close;
    const float ratio = prev_close != 0 ? change / prev_close : 0.0f;
    return double(ratio) * s.bar(i).tQ + prev_pvt;
}

template <class S>
void PVT_calc(S& s, std::size_t from, int n1, int n2, int n3) {
    const std::array<int, 3> n{n1, n2, n3};
    BackColumn<double> pvts(from, s.size(), longest_of(n), [&](std::size_t j) { return s.val(j).pvt; });
    // The running sum stays in a register from bar to bar.
    double prev = from > 0 && from < s.size() ? pvts.at(from - 1) : 0.0;
    for (std::size_t i = from; i < s.size(); ++i) {
        auto& v = s.val(i);
        v.pvt = pvt_of(s, i, prev);
        pvts.push(v.pvt);
        prev = v.pvt;
    }
    means_of(s, pvts, from, s.size(), n, [&](std::size_t i, const std::array<double, 3>& avg) {
        auto& v = s.val(i);
        v.avg1 = f32(avg[0]);
        v.avg2 = f32(avg[1]);
        v.avg3 = f32(avg[2]);
        v.period1 = n1;
        v.period2 = n2;
        v.period3 = n3;
    });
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
    const std::array<int, 1> w{n};
    // Each bar's trade value in the column of its side, 0 in the others
    // (adding 0 leaves a sum as it is).
    auto side_value = [&](std::size_t j, int side) {
        const auto& b = s.bar(j);
        const float ch = f32(b.Change);
        const int d = ch > 0 ? 1 : ch < 0 ? -1 : 0;
        return d == side ? std::fabs(double(f32(b.Close)) * b.tQ) : 0.0;
    };
    const std::size_t reach = longest_of(w);
    BackColumn<double> ups(from, s.size(), reach, [&](std::size_t j) { return side_value(j, 1); });
    BackColumn<double> downs(from, s.size(), reach, [&](std::size_t j) { return side_value(j, -1); });
    BackColumn<double> flats(from, s.size(), reach, [&](std::size_t j) { return side_value(j, 0); });
    for (std::size_t i = from; i < s.size(); ++i) {
        ups.push(side_value(i, 1));
        downs.push(side_value(i, -1));
        flats.push(side_value(i, 0));
    }
    const auto up_sums = run_back_sums<double>(s, ups, from, s.size(), w);
    const auto down_sums = run_back_sums<double>(s, downs, from, s.size(), w);
    const auto flat_sums = run_back_sums<double>(s, flats, from, s.size(), w);
    for (std::size_t i = from; i < s.size(); ++i) {
        auto& v = s.val(i);
        const double up = up_sums[i - from][0], down = down_sums[i - from][0], flat = flat_sums[i - from][0];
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
    const std::array<int, 1> w{n};
    // Each bar's trade value in the column of its side, 0 in the other.
    auto side_amount = [&](std::size_t j, bool up) {
        const auto& b = s.bar(j);
        const float amount = std::fabs(f32(b.tQ) * f32(b.Close));
        const float ch = f32(b.Change);
        return (up ? ch > 0 : ch < 0) ? amount : 0.0f;
    };
    const std::size_t reach = longest_of(w);
    BackColumn<float> ups(from, s.size(), reach, [&](std::size_t j) { return side_amount(j, true); });
    BackColumn<float> downs(from, s.size(), reach, [&](std::size_t j) { return side_amount(j, false); });
    for (std::size_t i = from; i < s.size(); ++i) {
        ups.push(side_amount(i, true));
        downs.push(side_amount(i, false));
    }
    const auto up_sums = run_back_sums<float>(s, ups, from, s.size(), w);
    const auto down_sums = run_back_sums<float>(s, downs, from, s.size(), w);
    for (std::size_t i = from; i < s.size(); ++i) {
        const float up = up_sums[i - from][0], down = down_sums[i - from][0];
        s.val(i).value = down == 0 ? 100.0f : up / down * 100.0f;
        s.val(i).period = n;
    }
}
inline Texts VR_texts(const VR_Fields& p, const VR_Fields& c) {
    return {rises_through(p.value, c.value, 50) ? kBuy : std::string_view{}, {}};
}

}  // namespace indicators
