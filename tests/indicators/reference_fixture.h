#pragma once
// Runs the Python references of the indicators over a bar series and
// compares their values and texts with the program's.
#include <string>
#include <vector>

#include "chart/Bars.h"

namespace indtest {

// One bar's values and texts, in the column order of the reference.
struct Row {
    std::vector<double> values;
    std::vector<std::string> texts;
};
using Rows = std::vector<Row>;

// A deterministic day-bar series, oldest first, with rising, falling and
// flat days, a day without volume, and a volume large enough that a 32-bit
// running sum would lose units.
std::vector<chart::Data_Base> synthetic_series(int count, unsigned seed = 7);

// The rows the reference script (under tests/indicators) gives for the
// indicator with the periods over the bars; fails the test when it cannot
// run.
Rows run_reference(const std::string& script, const std::string& name, const std::vector<int>& periods,
                   const std::vector<chart::Data_Base>& bars);

// Every value within 1e-4 (relative above 1) and every text equal; names the
// first bars and columns that differ.
void expect_rows_match(const Rows& ours, const Rows& reference, const std::string& what);

}  // namespace indtest
