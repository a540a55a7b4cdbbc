#pragma once
// Formulas of the support, resistance and turning-point levels: CDP,
// MikeBase, the parabolic SAR, the three check points and the tower.
#include <span>

#include "indicators/BarSeries.h"

namespace indicators {

struct CdpValues {
    float Pt = 0, AH = 0, NH = 0, CDP = 0, NL = 0, AL = 0;
};
// Levels from the previous bar (the oldest bar's own).
void cdp_formula(const BarSeries& s, std::span<CdpValues> out, std::size_t from);

struct MikeBaseValues {
    float strong_resistance = 0, middle_resistance = 0, initial_resistance = 0;
    float initial_support = 0, middle_support = 0, strong_support = 0;
};
void mike_base_formula(const BarSeries& s, int n, std::span<MikeBaseValues> out, std::size_t from);

struct SarValues {
    float af = 0, ep = 0, sar = 0;
    int trend = 0;  // 1 long ("多"), -1 short ("空"), 0 not computed
    bool reversal = false;
};
// A bar continues the trend of the bar before it. A bar before `from` that
// carries no trend (a day read from the daily cache keeps only its SAR)
// cannot seed the next one: the walk goes back to the newest bar that has a
// trend, or to the oldest bar, and recomputes from there.
void sar_formula(const BarSeries& s, int n, std::span<SarValues> out, std::size_t from);
// The first bar whose predecessor cannot seed it, at or before `from`.
std::size_t sar_restart(std::span<const SarValues> out, std::size_t from);

struct ThreeCheckPointValues {
    float middle = 0, upper = 0, lower = 0;
};
void three_check_point_formula(const BarSeries& s, std::span<ThreeCheckPointValues> out, std::size_t from);

struct TowerValues {
    float ref_high = 0, ref_low = 0;
    int tower_state = 1;  // 1 up, 0 down
    float ma1 = 0, ma2 = 0, ma3 = 0;
};
// `seed_state` is the tower state the bar before `from` ended with (1 for a
// full computation).
void tower_formula(const BarSeries& s, int p1, int p2, int p3, int seed_state, std::span<TowerValues> out,
                   std::size_t from);

}  // namespace indicators
