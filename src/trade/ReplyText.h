#pragma once
// Small text helpers of the order book's sources (not part of its surface).
#include <cstdint>
#include <string>

namespace trade {

// Local time "hh:mm:ss" and "hh:mm:ss.<ms>" (milliseconds without leading
// zeros), the prefixes of the book's log lines.
std::string hms();
std::string hms_ms();
// First n bytes (all of a shorter text).
inline std::string head(const std::string& s, std::size_t n) { return s.substr(0, n); }
// Last n bytes (all of a shorter text).
inline std::string tail(const std::string& s, std::size_t n) { return s.size() <= n ? s : s.substr(s.size() - n); }
inline bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }
// Trimmed text as a whole number; a decimal text counts by its whole part, junk is 0.
int64_t quantity_of(const std::string& text);
}  // namespace trade
