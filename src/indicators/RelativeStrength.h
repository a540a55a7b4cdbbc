#pragma once
// Formulas of the relative-strength oscillators: RSI with its signal line,
// RMI and CMO.
#include <bit>
#include <cstdint>
#include <span>

#include "indicators/BarSeries.h"

namespace indicators {

// The rise and the fall of a bar's move: the move when it goes that way,
// else 0 (NaN and -0 give 0). Taken with a mask, not a branch: the way of
// a move changes from bar to bar as no predictor foresees.
inline float gain_of(float change) {
    return std::bit_cast<float>(std::bit_cast<std::uint32_t>(change) & -std::uint32_t(change > 0));
}
inline float loss_of(float change) {
    return std::bit_cast<float>(std::bit_cast<std::uint32_t>(-change) & -std::uint32_t(change < 0));
}

struct RsiValues {
    float avg_gain = 0, avg_loss = 0, rsi = 0, signal_value = 0;
};
// The a oldest bars take the simple mean of the moves of their window, later
// bars smooth the bar before by (a - 1) / a; RSI 100 when nothing moved. The
// signal line is the mean RSI of the b-bar window.
void rsi_formula(const BarSeries& s, int a, int b, std::span<RsiValues> out, std::size_t from);
// An RSI rising through 30 buys, falling through 70 sells (the RSI and the
// stochastic RSI's own RSI).
inline Signal rsi_zone_signal(float prev_rsi, float cur_rsi) {
    Signal sig = Signal::none;
    if (crossing(prev_rsi, cur_rsi, 30, 30) > 0) sig = Signal::buy;
    if (crossing(prev_rsi, cur_rsi, 70, 70) < 0) sig = Signal::sell;
    return sig;
}
inline Signal rsi_signal(const RsiValues& prev, const RsiValues& cur) { return rsi_zone_signal(prev.rsi, cur.rsi); }
// The RSI crossing its signal line: the record's second text.
inline Signal rsi_line_signal(const RsiValues& prev, const RsiValues& cur) {
    return from_crossing(crossing(prev.rsi, cur.rsi, prev.signal_value, cur.signal_value));
}

struct RmiValues {
    float up_move = 0, down_move = 0, up_sum = 0, down_sum = 0, rmi = 0;
};
// Moves of the close against the close n bars back, summed over the window.
void rmi_formula(const BarSeries& s, int n, std::span<RmiValues> out, std::size_t from);
// Rising through 50 buys, falling through it sells.
inline Signal rmi_signal(const RmiValues& prev, const RmiValues& cur) {
    Signal sig = Signal::none;
    if (crossing(prev.rmi, cur.rmi, 50, 50) > 0) sig = Signal::buy;
    if (crossing(prev.rmi, cur.rmi, 50, 50) < 0) sig = Signal::sell;
    return sig;
}

struct CmoValues {
    float value1 = 0, value2 = 0, cmo = 0;  // the first two only travel in the daily cache
};
void cmo_formula(const BarSeries& s, int n, std::span<CmoValues> out, std::size_t from);
// Rising through 50 buys, falling through -50 sells.
inline Signal cmo_signal(const CmoValues& prev, const CmoValues& cur) {
    Signal sig = Signal::none;
    if (crossing(prev.cmo, cur.cmo, 50, 50) > 0) sig = Signal::buy;
    if (crossing(prev.cmo, cur.cmo, -50, -50) < 0) sig = Signal::sell;
    return sig;
}

}  // namespace indicators
