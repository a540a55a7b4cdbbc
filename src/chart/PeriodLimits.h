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

// A stored period as far as its dialog edit bounds it: at most the edit's
// maximum or the longest that can be typed (never below the chart's own
// default, which stands as it is). A period below the edit's minimum loads
// and draws as it is, so it stands too. Below 1 the default.
inline int accepted_period(const PeriodEdit* edit, int period, int fallback) {
    if (period <= 0) return fallback;
    int hi = kLongestTypedPeriod;
    if (edit && edit->maximum > 0) hi = std::min(edit->maximum, hi);
    return std::min(period, std::max(hi, fallback));
}

// Every stored period as far as its dialog bounds it; periods[i] goes with the
// row's edit i (a period without an edit only keeps to the typed limit).
inline void clamp_stored_periods(std::vector<int>& periods, const DialogRow& row, const std::vector<int>& defaults) {
    for (std::size_t i = 0; i < periods.size(); ++i) {
        const PeriodEdit* edit = i < row.periods.size() ? &row.periods[i] : nullptr;
        periods[i] = accepted_period(edit, periods[i], i < defaults.size() ? defaults[i] : 1);
    }
}

}  // namespace chart
