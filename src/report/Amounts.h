#pragma once
// Cell helpers of the profit grids: amounts read from display texts, the
// whole-number form with separators, and the profit colours.
#include <string>

#include "account/Money.h"
#include "core/Helpers.h"
#include "platform/Graphics.h"

namespace report::amounts {

// A display text read as a number (separators ignored); 0 for junk.
inline double cell_number(const std::string& text) { return account::decimal(account::without_commas(text)); }
// A display text read as a whole number (separators ignored); 0 for junk.
inline int64_t cell_whole(const std::string& text) { return account::whole(account::without_commas(text)); }
// Rounded to a whole number (halves away from zero), with separators.
inline std::string whole_sep(double v) { return thousands_sep(account::num(account::round_whole(v))); }
// Red above 0, green below, white at 0.
inline TColor profit_colour(double v) { return v > 0 ? RGB(255, 0, 0) : v < 0 ? RGB(0, 255, 0) : clWhite; }
// "NULL" for the empty text, else "=" + value.
inline std::string equal_filter(const std::string& v) { return v.empty() ? "NULL" : "=" + v; }

}  // namespace report::amounts
