#pragma once
// Small steps every indicator computation and chart form shares: the
// crossing test behind the buy and sell marks, one step of the two running
// averages, the colour of a change and the docking of a form into a panel.
// Free functions without state, called on the GUI thread.
#include <string>

#include "platform/Graphics.h"

class TWinControl;
class TCustomForm;

namespace chart {

// The signal texts of the indicator records.
inline constexpr const char* kBuySignal = "買進";
inline constexpr const char* kSellSignal = "賣出";

// Line 1 against line 2 from the previous bar to the current one: "over"
// when it crosses upward (prev1 < prev2 and cur1 > cur2), "down" when it
// crosses downward, else "" (touching at either bar is no crossing). A
// zero line is tested with 0, 0 as line 2.
std::string cross_state(double prev1, double cur1, double prev2, double cur2);

// cross_state turned into the record's signal text: "買進", "賣出" or ""
// (one shared text each, so marking a record builds no string). Inline, as
// the two steps below: every record of a compute pass calls them.
namespace detail {
inline const std::string buy_signal_text = kBuySignal, sell_signal_text = kSellSignal, no_signal_text;
}  // namespace detail
inline const std::string& cross_signal(double prev1, double cur1, double prev2, double cur2) {
    if (prev1 < prev2 && cur1 > cur2) return detail::buy_signal_text;
    if (prev1 > prev2 && cur1 < cur2) return detail::sell_signal_text;
    return detail::no_signal_text;
}

// One step of an exponential average over n:
// ((n - 1) / (n + 1)) * prev + (2 / (n + 1)) * cur.
inline double ema_next(int n, double prev, double cur) {
    const double keep = (n - 1.0) / (n + 1.0);
    const double take = 2.0 / (n + 1.0);
    return keep * prev + take * cur;
}

// ema_next with its two weights worked out once per period rather than on
// every step (the same products and sum, so the same values): a pass keeps
// one in its State and calls next() for each record.
struct EmaWeights {
    int n = 0;
    double keep = 0, take = 0;
    double next(int period, double prev, double cur) {
        if (period != n) {
            n = period;
            keep = (n - 1.0) / (n + 1.0);
            take = 2.0 / (n + 1.0);
        }
        return keep * prev + take * cur;
    }
};

// One step of a smoothed average over n: (1 / n) * cur + (1 - 1 / n) * prev.
inline double smooth_next(int n, double prev, double cur) {
    const double take = 1.0 / n;
    return take * cur + (1.0 - take) * prev;
}

// Red (255) above zero, white at zero, green (0x00FF00) below.
TColor updown_color(double change);

// The parent's class name ("" for none); when it is exactly "TPanel" the
// form becomes its child, filling its client area, without a border.
std::string dock_in_panel(TWinControl* parent, TCustomForm* form);

}  // namespace chart
