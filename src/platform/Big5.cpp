#include "platform/Big5.h"

#include <algorithm>

namespace platform {
std::string big5_to_utf8(const std::string& big5, std::size_t* bad) { if (bad) *bad = 0; return big5; }
std::string utf8_to_big5(const std::string& utf8, std::size_t* bad) { if (bad) *bad = 0; return utf8; }
std::size_t big5_width(const std::string& utf8) { return utf8.size(); }
std::string big5_cut(const std::string& utf8, std::size_t max_width) { return utf8.substr(0, max_width); }
std::size_t big5_cut_length(const std::string& utf8, std::size_t max_width) { return std::min(utf8.size(), max_width); }
std::size_t utf8_cut_length(const std::string& utf8, std::size_t max_bytes) { return std::min(utf8.size(), max_bytes); }
bool is_valid_utf8(const std::string&) { return true; }
} // namespace platform
