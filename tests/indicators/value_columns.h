/*
 * Flattens an indicator's result struct into a row of doubles through overloads of one name,
 * `columns`, so the argument's type alone picks the layout. The row carries no labels: a value is
 * known only by its position, so reordering, adding or dropping an entry shifts what a reader
 * compares. Flags and states travel as numbers in the same row. The functions keep no state and
 * can be called in any order.
 */
#pragma once
// Each indicator's values as the columns its Python reference prints.
#include <vector>

#include "indicators/ChannelBands.h"
#include "indicators/MomentumOscillators.h"
#include "indicators/MovingAverages.h"
#include "indicators/RelativeStrength.h"
#include "indicators/Stochastics.h"
#include "indicators/StopLevels.h"

namespace indicators_test {

using Columns = std::vector<double>;
using namespace indicators;

template <std::size_t N>
Columns array_columns(const std::array<float, N>& a) {
    // Iterators don't convert to double, so these braces fall through to the range constructor,
    // which widens each float.
    return {a.begin(), a.end()};
}
inline Columns columns(const AverageLines& v) { return {v.ma1, v.ma2, v.ma3, v.ma4, v.ma5, v.ma6}; }
inline Columns columns(const TypicalPriceValues& v) { return {v.typical, v.at(0), v.at(1), v.at(2)}; }
inline Columns columns(const M3avgValues& v) { return {v.ma3, v.ma6, v.ma9, v.ma12, v.mean, v.diff}; }
inline Columns columns(const MaeValues& v) { return {v.middle, v.upper, v.lower}; }
// Braces make this one column holding the value; parentheses would take it as a size, so 3.0 would
// give three zeros.
inline Columns columns(const AlfValues& v) { return {v.value}; }
inline Columns columns(const AlligatorValues& v) {
    return {v.median,   v.average[0], v.average[1], v.average[2],
            v.shown[0], v.shown[1],   v.shown[2],   v.all_shown() ? 1.0 : 0.0};
}
inline Columns columns(const BolValues& v) { return {v.mean, v.last_sq_dev, v.std_dev, v.up2, v.dn2, v.up1, v.dn1}; }
inline Columns columns(const PriceChannelValues& v) { return {v.upper, v.lower}; }
inline Columns columns(const GoldenKLineValues& v) { return {v.top, v.upper, v.middle, v.lower, v.bottom}; }
inline Columns columns(const KcValues& v) { return {v.middle, v.mean_range, v.upper, v.lower}; }
inline Columns columns(const CdpValues& v) { return {v.Pt, v.AH, v.NH, v.CDP, v.NL, v.AL}; }
inline Columns columns(const MikeBaseValues& v) {
    return {v.strong_resistance, v.middle_resistance, v.initial_resistance,
            v.initial_support,   v.middle_support,    v.strong_support};
}
// Braces refuse an implicit integer-to-double conversion of a variable, so the trend is cast;
// reversal becomes 1.0 or 0.0.
inline Columns columns(const SarValues& v) {
    return {v.af, v.ep, v.sar, static_cast<double>(v.trend), v.reversal ? 1.0 : 0.0};
}
inline Columns columns(const ThreeCheckPointValues& v) { return {v.middle, v.upper, v.lower}; }
inline Columns columns(const TowerValues& v) {
    return {v.ref_high, v.ref_low, static_cast<double>(v.tower_state), v.ma1, v.ma2, v.ma3};
}
inline Columns columns(const KdValues& v) { return {v.HH, v.LL, v.CLL, v.HHLL, v.RSV, v.K, v.D, v.J}; }
inline Columns columns(const QuickKdValues& v) { return {v.K, v.D, v.J}; }
inline Columns columns(const WmsValues& v) { return {v.wms}; }
// Index 2 is stoch_rsi here, but rsi in the RsiValues row.
inline Columns columns(const StochRsiValues& v) { return {v.avg_gain, v.avg_loss, v.stoch_rsi, v.rsi}; }
inline Columns columns(const RsiValues& v) { return {v.avg_gain, v.avg_loss, v.rsi, v.signal_value}; }
inline Columns columns(const RmiValues& v) { return {v.up_move, v.down_move, v.up_sum, v.down_sum, v.rmi}; }
inline Columns columns(const CmoValues& v) { return {v.cmo}; }
inline Columns columns(const MacdValues& v) { return {v.demand, v.ema_short, v.ema_long, v.dif, v.macd, v.macd_bar}; }
inline Columns columns(const ThreeLines& v) { return Columns{v.value1, v.value2, v.value3}; }
// The row length follows the ratio array: with N ratios, the four at(k) values start at index N
// and kst lands last, at N + 4.
inline Columns columns(const KstValues& v) {
    Columns c = array_columns(v.ratio);
    for (std::size_t k = 0; k < 4; ++k) c.push_back(v.at(k));
    c.push_back(v.kst);
    return c;
}
inline Columns columns(const PriceOscillatorValues& v) { return {v.ma_short, v.ma_long, v.oscillator}; }

}  // namespace indicators_test
