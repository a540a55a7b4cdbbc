#pragma once
// What the indicator tests share: a bar series as the formulas read it (from
// a bar map, oldest first), the Python references run over the same bars,
// and a test series with the stretches that trip formulas up.
#include <string>
#include <vector>

#include "chart/Bars.h"
#include "indicators/BarSeries.h"

namespace indicators_test {

// A bar map's bars as one series, oldest first, pointing into the map.
class SeriesOf {
public:
    explicit SeriesOf(const chart::BarMap& map);
    const indicators::BarSeries& series() const { return series_; }

private:
    std::vector<const chart::Data_Base*> bars_;
    std::vector<int> keys_;
    indicators::BarSeries series_;
};

struct Reference {
    std::vector<std::vector<double>> rows;  // one a bar, oldest first
    std::vector<std::string> signals;       // "B", "S" or ""
    std::string error;                      // why the reference could not run
};

// Runs tests/indicators/<script> NAME PERIODS... over the series.
Reference run_reference(const std::string& script, const std::string& name, const std::vector<int>& periods,
                        const indicators::BarSeries& series);

// 320 day bars: a random walk with two-decimal prices, a flat stretch (open,
// high, low and close equal for 15 bars), a run of limit-up days closing on
// their high, a limit-down run, and a gap day of no change.
chart::BarMap test_series();

}  // namespace indicators_test
