/*
 * Finds and cuts whole entries in a comma-terminated key list, with one search behind both the
 * test and the removal.
 */
#include "account/DetStr.h"

namespace account {

namespace {
size_t find_entry(const std::string& det_str, const std::string& r_key) {
    if (r_key.empty()) return std::string::npos;
    std::string entry = r_key + ",";
    size_t pos = 0;
    while ((pos = det_str.find(entry, pos)) != std::string::npos) {
        // With key "A1" in "BA1,A1," the hit at 1 follows "B" and is passed over; the one at 4
        // counts.
        if (pos == 0 || det_str[pos - 1] == ',') return pos;
        ++pos;
    }
    return std::string::npos;
}
}  // namespace

bool det_listed(const std::string& det_str, const std::string& r_key) {
    return find_entry(det_str, r_key) != std::string::npos;
}

bool det_remove(std::string& det_str, const std::string& r_key) {
    size_t pos = find_entry(det_str, r_key);
    if (pos == std::string::npos) return false;
    det_str.erase(pos, r_key.size() + 1);
    return true;
}

}  // namespace account
