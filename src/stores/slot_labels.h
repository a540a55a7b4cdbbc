#pragma once
// The 96 quarter-hour labels of the trading day, "00:00" to "23:45": entry k
// is minute 15*k. Constant for the life of the program; the chart framework
// reads the same table.
#include <array>
#include <string>

extern const std::array<std::string, 96> slot_labels;

// The slot that holds the time "hh:mm": the first label not less than the
// time (text comparison), minus one unless it equals the time; fallback
// when no label qualifies.
int slot_of_time(const std::string& hhmm, int fallback);

// The first slot from `from` to 95 whose label is not less than the time;
// -1 when none.
int first_slot_at_or_after(const std::string& hhmm, int from);
