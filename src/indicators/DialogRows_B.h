#pragma once
// The settings dialogs of the indicators from BIAS to TAPI, each one
// row of the shared dialog's table, found by the indicator's tag.
#include <string_view>
#include <vector>

#include "chart/IndicatorDialog.h"

namespace indicators {

// Every row of this family, in the order of the subsystems.
const std::vector<chart::DialogRow>& dialog_rows_b();

// The row of the tag ("BIAS", "MFR" ...), or nullptr.
const chart::DialogRow* dialog_row_b(std::string_view tag);

}  // namespace indicators
