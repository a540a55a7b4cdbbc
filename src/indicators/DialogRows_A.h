#pragma once
// The settings dialogs of the averages, bands, stop levels and oscillators:
// one table row each on the shared dialog base, found by the indicator's tag.
#include <string_view>

#include "chart/IndicatorDialog.h"

namespace indicators {

// The row of the tag ("MAE", "KD" ...); an empty row for a tag without one.
const chart::DialogRow& dialog_row_a(std::string_view tag);

}  // namespace indicators
