#include "indicators/MomentumOscillators.h"

#include <vector>

#include "indicators/Scratch.h"

namespace indicators {

namespace {

// The MACD rule of one average at bar i over values get(j, false): the
// exponential step from the average of the bar before, get(p, true), once
// the bar has n older bars; the window mean before.
// `last`: the average of bar i - 1 when this pass computed it (carried in a
// register from the step before, which this step waits on), else null.
template <class Get>
float ema_step(const BarSeries& s, int n, std::size_t i, Get get, const float* last) {
    auto p = s.older(i, 1);
    if (p && s.older(i, n)) {
        const double prev = last && *p == i - 1 ? *last : get(*p, true);
        return f32(prev * (n - 1) / (n + 1) + static_cast<double>(get(i, false)) * 2 / (n + 1));
    }
    const std::size_t begin = s.window_begin(i, n);
    float sum = 0;
    int count = 0;
    for (std::size_t j = i + 1; j-- > begin;) {
        sum = f32(sum + get(j, false));
        ++count;
    }
    return count ? f32(sum / count) : 0.0f;
}

}  // namespace

float macd_demand(const chart::Data_Base& bar) {
    return f32((static_cast<double>(f32(bar.High)) + f32(bar.Low) + 2.0 * f32(bar.Close)) * 0.25);
}

void macd_formula(const BarSeries& s, int short_period, int long_period, int signal_period, std::span<MacdValues> out,
                  std::size_t from) {
    for (std::size_t i = 0; i < s.size(); ++i) out[i].demand = macd_demand(s[i]);
    // get(j, previous): the source value of bar j, or its average when it
    // seeds the step. The short and the long average step in the same loop:
    // neither waits on the other.
    const auto short_get = [&](std::size_t j, bool prev) { return prev ? out[j].ema_short : out[j].demand; };
    const auto long_get = [&](std::size_t j, bool prev) { return prev ? out[j].ema_long : out[j].demand; };
    float last_short = 0, last_long = 0, last_macd = 0;
    for (std::size_t i = from; i < s.size(); ++i) {
        const bool carried = i > from;
        last_short = ema_step(s, short_period, i, short_get, carried ? &last_short : nullptr);
        last_long = ema_step(s, long_period, i, long_get, carried ? &last_long : nullptr);
        out[i].ema_short = last_short;
        out[i].ema_long = last_long;
        out[i].dif = f32(last_short - last_long);
    }
    const auto signal_get = [&](std::size_t j, bool prev) { return prev ? out[j].macd : out[j].dif; };
    for (std::size_t i = from; i < s.size(); ++i) {
        last_macd = ema_step(s, signal_period, i, signal_get, i > from ? &last_macd : nullptr);
        out[i].macd = last_macd;
        out[i].macd_bar = f32(out[i].dif - last_macd);
    }
}

namespace {

float close_back(const BarSeries& s, std::size_t i, int n) {
    auto r = s.older(i, n);
    return r ? s.close(*r) : s.close(i);
}

}  // namespace

void mtm_formula(const BarSeries& s, std::span<const int, 3> periods, std::span<ThreeLines> out, std::size_t from,
                 std::size_t first_line) {
    for (std::size_t i = from; i < s.size(); ++i)
        for (std::size_t line = first_line; line < 3; ++line)
            out[i].at(line) = f32(s.close(i) - close_back(s, i, periods[line]));
}

void osc_formula(const BarSeries& s, std::span<const int, 3> periods, std::span<ThreeLines> out, std::size_t from) {
    for (std::size_t i = from; i < s.size(); ++i) {
        for (std::size_t line = 0; line < 3; ++line) {
            const float q = close_back(s, i, periods[line]);
            out[i].at(line) = q != 0 ? f32(static_cast<double>(s.close(i)) / q * 100) : 100.0f;
        }
    }
}

void roc_formula(const BarSeries& s, std::span<const int, 3> periods, std::span<ThreeLines> out, std::size_t from,
                 std::size_t first_line) {
    for (std::size_t i = from; i < s.size(); ++i) {
        for (std::size_t line = first_line; line < 3; ++line) {
            const float c = s.close(i), q = close_back(s, i, periods[line]);
            out[i].at(line) = q != 0 ? f32(static_cast<double>(f32(c - q)) / q * 100) : 0.0f;
        }
    }
}

void kst_formula(const BarSeries& s, std::span<const int, 4> periods, std::span<KstValues> out, std::size_t from) {
    const std::size_t size = s.size();
    if (from >= size) return;
    Scratch<float> ratios(size);
    Scratch<float> means(size);
    for (std::size_t i = from; i < size; ++i) {
        KstValues& v = out[i];
        const float c = s.close(i);
        for (std::size_t k = 0; k < 4; ++k) {
            auto r = s.older(i, periods[k]);
            v.ratio[k] = r && s.close(*r) != 0 ? f32(c / s.close(*r)) : 1.0f;
        }
    }
    for (std::size_t k = 0; k < 4; ++k) {
        for (std::size_t j = window_reach(s, from, periods[k]); j < size; ++j) ratios[j] = out[j].ratio[k];
        // A window of a period of 1 or more holds the bar itself; a period
        // below 1 has none.
        window_means(s, ratios, periods[k], from, means);
        for (std::size_t i = from; i < size; ++i) out[i].at(k) = periods[k] < 1 ? 100.0f : f32(means[i] * 100.0f);
    }
    for (std::size_t i = from; i < size; ++i) {
        KstValues& v = out[i];
        float total = 0;
        for (std::size_t k = 0; k < 4; ++k) total = f32(total + f32(static_cast<double>(k + 1) * v.at(k)));
        v.kst = f32(0.1 * total);
    }
}

void price_oscillator_formula(const BarSeries& s, int short_period, int long_period,
                              std::span<PriceOscillatorValues> out, std::size_t from) {
    const std::size_t size = s.size();
    if (from >= size) return;
    Scratch<float> closes(size);
    Scratch<float> sums(size);
    Scratch<int> counts(size);
    closes_of(s, closes);
    window_sums(s, closes, short_period, SumOrder::newest_first, from, sums, counts);
    divide_sums(sums, counts, from, sums);
    for (std::size_t i = from; i < size; ++i) out[i].ma_short = sums[i];
    window_sums(s, closes, long_period, SumOrder::newest_first, from, sums, counts);
    divide_sums(sums, counts, from, sums);
    for (std::size_t i = from; i < size; ++i) out[i].ma_long = sums[i];
    for (std::size_t i = from; i < size; ++i) {
        PriceOscillatorValues& v = out[i];
        v.oscillator = v.ma_long != 0 ? f32((static_cast<double>(v.ma_short) - v.ma_long) / v.ma_long * 100) : 0.0f;
    }
}

}  // namespace indicators
