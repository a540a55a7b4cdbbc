#pragma once
// The list of holding keys of an inventory summary: every key followed by
// ",". Membership is by whole entry, so key "A1" is not listed in "A12,".
#include <string>

namespace account {

bool det_listed(const std::string& det_str, const std::string& r_key);
// Cuts the first whole entry r_key + "," out; false when it is not listed.
bool det_remove(std::string& det_str, const std::string& r_key);

}  // namespace account
