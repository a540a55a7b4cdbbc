#pragma once
// Formulas of the channels and bands: ALF, the Alligator lines, Bollinger
// bands, the price channel, the golden K-line levels and the Keltner channel.
#include <array>
#include <span>

#include "indicators/BarSeries.h"

namespace indicators {

struct AlfValues {
    float value = 0;
};
// Percent change of the close against the close n + 1 bars back (the close
// minus the change of the bar n back); 0 when that reference is 0.
void alf_formula(const BarSeries& s, int n, std::span<AlfValues> out, std::size_t from);

// The three Alligator lines: jaw, teeth, lips.
struct AlligatorValues {
    float median = 0;
    std::array<float, 3> average{};  // computed at this bar
    std::array<bool, 3> has_average{};
    std::array<float, 3> shown{};  // the average of the bar `alligator_shifts` older
    std::array<bool, 3> has_shown{};
    bool all_shown() const { return has_shown[0] && has_shown[1] && has_shown[2]; }
};
inline constexpr std::array<int, 3> alligator_shifts{8, 5, 3};
// Each line: no average on its n - 1 oldest bars, the mean of the n oldest
// medians on the n-th, then the exponential step. A line whose bar before
// `from` holds no average is built again from the oldest bar.
void alligator_formula(const BarSeries& s, std::span<const int, 3> periods, std::span<AlligatorValues> out,
                       std::size_t from);
// The jaw average crossing the teeth average.
inline Signal alligator_signal(const AlligatorValues& prev, const AlligatorValues& cur) {
    const int c = crossing(prev.average[0], cur.average[0], prev.average[1], cur.average[1]);
    return c > 0 ? Signal::buy : c < 0 ? Signal::sell : Signal::none;
}

struct BolValues {
    float mean = 0, last_sq_dev = 0, std_dev = 0, up2 = 0, dn2 = 0, up1 = 0, dn1 = 0;
};
void bol_formula(const BarSeries& s, int n, std::span<BolValues> out, std::size_t from);

struct PriceChannelValues {
    float upper = 0, lower = 0;
};
// Highest high and lowest low of the n bars before the bar; the oldest bar
// (or n <= 0) takes its own.
void price_channel_formula(const BarSeries& s, int n, std::span<PriceChannelValues> out, std::size_t from);

struct GoldenKLineValues {
    float top = 0, upper = 0, middle = 0, lower = 0, bottom = 0;
};
// Levels from the previous bar's high and low (the oldest bar's own).
void golden_k_line_formula(const BarSeries& s, std::span<GoldenKLineValues> out, std::size_t from);

struct KcValues {
    float middle = 0, mean_range = 0, upper = 0, lower = 0;
};
void kc_formula(const BarSeries& s, int n, std::span<KcValues> out, std::size_t from);

}  // namespace indicators
