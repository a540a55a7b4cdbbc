#pragma once
// Number conventions of the account records. Amounts, sums and costs are
// 64-bit whole currency units; fields are plain decimal texts without
// thousands separators. Floating results go through their 15-significant-
// digit decimal form before any rounding or cutting, so that a rate such as
// 0.001425 (not exact in binary) cuts 200000 x 0.001425 to 285, not 284.
#include <cstdint>
#include <string>

class NameValue;

namespace account {

// The text of a record's field read in place, empty when absent; valid
// until the record is next set. Readers that only parse or compare a field
// use it instead of a copy.
const std::string& field_text(const NameValue& row, const std::string& name);

// Trimmed text read as a decimal whole number ("+12", "-3"); 0 for an
// empty text, a text with decimals, junk or a value beyond 64 bits.
int64_t whole(const std::string& text);

// Trimmed text read as a decimal number; 0 for an empty text or junk.
double decimal(const std::string& text);

// x in fixed notation with `decimals` places: 15 significant digits, then
// halves away from zero ("35.5" -> "36", "-0.005" with 2 -> "-0.01").
std::string fixed_text(double x, int decimals);

// round(x): the whole number of fixed_text(x, 0).
int64_t round_whole(double x);
// trunc(x): toward zero. floor(x): toward minus infinity.
int64_t trunc_whole(double x);
int64_t floor_whole(double x);

// out = a * b + c when that fits in 64 bits; false (out unchanged) when it
// would not. Sums of outside figures go through it so that they never wrap.
bool checked_mul_add(int64_t a, int64_t b, int64_t c, int64_t& out);

// Plain decimal text of a whole number.
std::string num(int64_t v);
// Two-decimal text of a price or an average.
std::string price_text(double x);

// The text without any "," (thousands separators of a display row).
std::string without_commas(const std::string& text);

// Account key of an acc_mix ("9A01-123456-7name"): characters 1-4, 6-11
// and 13; characters beyond the end of a short text give nothing.
std::string acc_key(const std::string& acc_mix);

}  // namespace account
