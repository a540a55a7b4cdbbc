/*
 * Computes three momentum oscillators over a series of bars, position 0 being the oldest, and
 * writes one result per bar from a given start to the newest. The output span is also input:
 * rsi_formula carries on from the averages and RSI values of earlier bars, and rmi_formula sums
 * the moves stored there, so entries before the start must already hold results for the same
 * periods. cmo_formula works from price changes alone. Sums are kept in single precision, so the
 * order of the additions can change the last digits.
 */
#include "indicators/RelativeStrength.h"

#include <optional>
#include <vector>

#include "indicators/Scratch.h"

namespace indicators {

void rsi_formula(const BarSeries& s, int a, int b, std::span<RsiValues> out, std::size_t from) {
    const std::size_t size = s.size();
    if (from >= size) return;
    // With a = 14 the weights are 13/14 and 1/14, about 0.929 and 0.071. A period of 0 gets two
    // zero weights instead of a division by zero.
    const float w_old = a ? f32(static_cast<double>(a - 1) / a) : 0.0f;
    const float w_new = a ? f32(1.0 / a) : 0.0f;
    // The averages of the bar before, carried in registers from one step to
    // the next (the step waits on them) when that bar was computed here.
    float last_gain = 0, last_loss = 0;
    // Consecutive keys (the usual case): a bar's older neighbours by position.
    const bool dense = s.consecutive() && a >= 0;
    // A negative a wraps to a huge value here, but dense is false then, so it is not read.
    const auto a_back = static_cast<std::size_t>(a);
    for (std::size_t i = from; i < size; ++i) {
        RsiValues& v = out[i];
        // In a dense series with a = 14, positions 0 to 13 take the simple mean and 14 is the
        // first smoothed one.
        const bool smoothed = dense ? a_back <= i : s.older(i, a).has_value();
        const std::optional<std::size_t> older =
                dense ? (i >= 1 ? std::optional<std::size_t>(i - 1) : std::nullopt) : s.older(i, 1);
        if (smoothed && older) {
            const bool carried = i > from && *older == i - 1;
            const double prev_gain = carried ? last_gain : out[*older].avg_gain;
            const double prev_loss = carried ? last_loss : out[*older].avg_loss;
            const float c = s.change(i);
            const float gain = f32(prev_gain * w_old + static_cast<double>(gain_of(c)) * w_new);
            const float loss = f32(prev_loss * w_old + static_cast<double>(loss_of(c)) * w_new);
            v.avg_gain = gain;
            v.avg_loss = loss;
            last_gain = gain;
            last_loss = loss;
        } else {
            if (!smoothed) {
                float gains = 0, losses = 0;
                int count = 0;
                const std::size_t begin = s.window_begin(i, a);
                // The test sees j before the decrement, so the loop also ends when begin is 0,
                // where an unsigned j >= begin would stay true for ever.
                for (std::size_t j = i + 1; j-- > begin;) {
                    gains = f32(gains + gain_of(s.change(j)));
                    losses = f32(losses + loss_of(s.change(j)));
                    ++count;
                }
                v.avg_gain = count ? f32(gains / count) : 0.0f;
                v.avg_loss = count ? f32(losses / count) : 0.0f;
            }
            last_gain = v.avg_gain;
            last_loss = v.avg_loss;
        }
        const float total = f32(last_gain + last_loss);
        // Averages of 0.6 and 0.2 give 0.6 / 0.8 * 100 = 75.
        v.rsi = total <= 0 ? 100.0f : f32(static_cast<double>(last_gain) / total * 100);
    }
    // The signal line: the mean RSI of the b-bar window, each window summed
    // newest first in single precision (eight windows side by side).
    Scratch<float> rsi(size);
    Scratch<float> sums(size);
    Scratch<int> counts(size);
    // Scratch contents start unspecified, so the RSI of the older bars that the first windows
    // reach must be copied in as well.
    for (std::size_t i = window_reach(s, from, b); i < size; ++i) rsi[i] = out[i].rsi;
    window_sums(s, rsi, b, SumOrder::newest_first, from, sums, counts);
    divide_sums(sums, counts, from, sums);
    for (std::size_t i = from; i < size; ++i) out[i].signal_value = sums[i];
}

void rmi_formula(const BarSeries& s, int n, std::span<RmiValues> out, std::size_t from) {
    for (std::size_t i = from; i < s.size(); ++i) {
        RmiValues& v = out[i];
        const float c = s.close(i);
        auto r = s.older(i, n);
        // Without a bar n back the close is compared with itself, so both moves are 0.
        const float d = f32(c - (r ? s.close(*r) : c));
        // The moves are stored before the summing loop because its first step reads this bar's own
        // entry.
        v.up_move = d > 0 ? d : 0.0f;
        v.down_move = d < 0 ? -d : 0.0f;
        float up = 0, down = 0;
        int count = 0;
        const std::size_t begin = s.window_begin(i, n);
        for (std::size_t j = i + 1; j-- > begin;) {
            up = f32(up + out[j].up_move);
            down = f32(down + out[j].down_move);
            ++count;
        }
        v.up_sum = up;
        v.down_sum = down;
        const float avg_up = count ? f32(up / count) : 0.0f;
        const float avg_down = count ? f32(down / count) : 0.0f;
        const float total = f32(avg_up + avg_down);
        v.rmi = total != 0 ? f32(static_cast<double>(avg_up) / total * 100) : 100.0f;
    }
}

void cmo_formula(const BarSeries& s, int n, std::span<CmoValues> out, std::size_t from) {
    for (std::size_t i = from; i < s.size(); ++i) {
        float up = 0, down = 0;
        const std::size_t begin = s.window_begin(i, n);
        for (std::size_t j = i + 1; j-- > begin;) {
            const float c = s.change(j);
            if (c > 0)
                up = f32(up + c);
            else if (c < 0)
                down = f32(down + -c);
        }
        const float total = f32(up + down), difference = f32(up - down);
        // Rises of 6 and falls of 2 give 4 / 8 * 100 = 50, falls alone give -100, and a window
        // without movement gives 100.
        out[i].cmo = total != 0 ? f32(static_cast<double>(difference) / total * 100) : 100.0f;
    }
}

}  // namespace indicators
