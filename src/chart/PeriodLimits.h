#pragma once
// The periods a stored layout may bring back: what the settings dialog
// itself accepts. A layout comes from the broker's web service or an old
// file; a period the dialog would never take (1,000,000, INT_MAX) made
// every look-back walk that many days for each bar and froze the chart.
#include <algorithm>
#include <cstddef>
#include <vector>

#include "chart/IndicatorDialog.h"

namespace chart {

// The period edits take at most three digits.
inline constexpr int kLongestTypedPeriod = 999;

// The period as its dialog edit accepts it (a disabled edit is checked
// too): from the edit's minimum (never above the chart's own default, which
// stands as it is) to its maximum or the longest that can be typed. Below 1
// the default.
inline int accepted_period(const PeriodEdit* edit, int period, int fallback) {
    if (period <= 0) return fallback;
    int lo = 1, hi = kLongestTypedPeriod;
    if (edit && edit->minimum > 0) lo = std::min(edit->minimum, std::max(fallback, 1));
    if (edit && edit->maximum > 0) hi = std::max(std::min(edit->maximum, hi), fallback);
    hi = std::max(hi, fallback);
    return std::clamp(period, std::min(lo, hi), hi);
}

// Every stored period as its dialog accepts it; periods[i] goes with the
// row's edit i (a period without an edit only keeps to the typed limit).
inline void clamp_stored_periods(std::vector<int>& periods, const DialogRow& row, const std::vector<int>& defaults) {
    for (std::size_t i = 0; i < periods.size(); ++i) {
        const PeriodEdit* edit = i < row.periods.size() ? &row.periods[i] : nullptr;
        periods[i] = accepted_period(edit, periods[i], i < defaults.size() ? defaults[i] : 1);
    }
}

}  // namespace chart
