#pragma once
// Formulas of the moving-average price charts: USA (six simple averages of
// the close), WMA (six linearly weighted averages), typical price, M3avg and
// the MAE envelope. Values are single precision, as the records keep them.
#include <array>
#include <span>

#include "indicators/BarSeries.h"

namespace indicators {

// USA and WMA: six averages of the close.
struct AverageLines {
    float ma1 = 0, ma2 = 0, ma3 = 0, ma4 = 0, ma5 = 0, ma6 = 0;
    // Line k + 1 (0-based k).
    float& at(std::size_t k) { return k == 0 ? ma1 : k == 1 ? ma2 : k == 2 ? ma3 : k == 3 ? ma4 : k == 4 ? ma5 : ma6; }
    float at(std::size_t k) const {
        return k == 0 ? ma1 : k == 1 ? ma2 : k == 2 ? ma3 : k == 3 ? ma4 : k == 4 ? ma5 : ma6;
    }
};
// Simple averages of the bars present in each window.
void usa_formula(const BarSeries& s, std::span<const int, 6> periods, std::span<AverageLines> out, std::size_t from);
// Weighted averages: weights 1 (oldest bar present in the window) to m (the bar).
void wma_formula(const BarSeries& s, std::span<const int, 6> periods, std::span<AverageLines> out, std::size_t from);
// Average 1 crossing average 2.
inline Signal average_lines_signal(const AverageLines& prev, const AverageLines& cur) {
    return from_crossing(crossing(prev.at(0), cur.at(0), prev.at(1), cur.at(1)));
}

struct TypicalPriceValues {
    float typical = 0;
    float avg1 = 0, avg2 = 0, avg3 = 0;
    // Line k + 1 (0-based k).
    float& at(std::size_t k) { return k == 0 ? avg1 : k == 1 ? avg2 : avg3; }
    float at(std::size_t k) const { return k == 0 ? avg1 : k == 1 ? avg2 : avg3; }
};
inline float typical_price(const chart::Data_Base& bar) {
    return f32((static_cast<double>(f32(bar.High)) + f32(bar.Low) + f32(bar.Close)) * (1.0 / 3.0));
}
// Every bar's typical price, then the three averages of it over the window.
void typical_price_formula(const BarSeries& s, std::span<const int, 3> periods, std::span<TypicalPriceValues> out,
                           std::size_t from);
inline Signal typical_price_signal(const TypicalPriceValues& prev, const TypicalPriceValues& cur) {
    return from_crossing(crossing(prev.at(0), cur.at(0), prev.at(1), cur.at(1)));
}

struct M3avgValues {
    float ma3 = 0, ma6 = 0, ma9 = 0, ma12 = 0, mean = 0, diff = 0;
};
void m3avg_formula(const BarSeries& s, std::span<M3avgValues> out, std::size_t from);
// The close crossing the mean of the four averages.
inline Signal m3avg_signal(const M3avgValues& prev, const M3avgValues& cur) {
    return from_crossing(crossing(prev.diff, cur.diff, 0, 0));
}

// Shared by the band indicators: sell when the close falls through `upper`,
// buy when it rises through `lower` (tested last, so it wins).
inline Signal band_signal(float prev_close, float prev_upper, float prev_lower, float close, float upper, float lower) {
    Signal sig = Signal::none;
    if (crossing(prev_close, close, prev_upper, upper) < 0) sig = Signal::sell;
    if (crossing(prev_close, close, prev_lower, lower) > 0) sig = Signal::buy;
    return sig;
}

struct MaeValues {
    float middle = 0, upper = 0, lower = 0;
};
// The bands lie spread percent of the middle line above and below it.
void mae_formula(const BarSeries& s, int days, int spread, std::span<MaeValues> out, std::size_t from);
// The close falling back through the upper band sells, rising back through
// the lower band buys.
inline Signal mae_signal(float prev_close, const MaeValues& prev, float close, const MaeValues& cur) {
    return band_signal(prev_close, prev.upper, prev.lower, close, cur.upper, cur.lower);
}

}  // namespace indicators
