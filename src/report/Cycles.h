#pragma once
// The query cycle rows of the account grids, by log word: "DepCD", "DepMb",
// "DepMs", "DepNoB", "DepAll", "RemainMb", "RemainMs".
#include <string>

#include "report/QueryCycle.h"

namespace report {
// The row of that log word; throws std::out_of_range for an unknown one
// (a programming error: every grid names a row of the table).
const CycleSpec& cycle_of(const std::string& unit);
}  // namespace report
