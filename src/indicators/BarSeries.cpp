#include "indicators/BarSeries.h"

#include <algorithm>

namespace indicators {

std::optional<std::size_t> BarSeries::older(std::size_t i, int back) const {
    if (back < 0) return std::nullopt;
    if (keys.empty()) {
        if (static_cast<std::size_t>(back) > i) return std::nullopt;
        return i - static_cast<std::size_t>(back);
    }
    const long target = static_cast<long>(keys[i]) + back;
    // Consecutive keys, the usual case, need no search.
    if (static_cast<std::size_t>(back) <= i && keys[i - static_cast<std::size_t>(back)] == target)
        return i - static_cast<std::size_t>(back);
    // Keys fall with the index; look for the exact key among the older bars.
    auto first = keys.begin();
    auto last = keys.begin() + static_cast<std::ptrdiff_t>(i) + 1;
    auto it = std::lower_bound(first, last, target, [](int k, long t) { return k > t; });
    if (it == last || *it != target) return std::nullopt;
    return static_cast<std::size_t>(it - first);
}

std::size_t BarSeries::window_begin(std::size_t i, int n) const {
    if (n <= 0) return i + 1;
    if (keys.empty()) return static_cast<std::size_t>(n) > i ? 0 : i - static_cast<std::size_t>(n) + 1;
    const long limit = static_cast<long>(keys[i]) + n - 1;
    const std::size_t span = static_cast<std::size_t>(n) - 1;
    if (span <= i && keys[i - span] == limit) return i - span;
    if (span > i && keys[0] <= limit) return 0;
    auto first = keys.begin();
    auto last = keys.begin() + static_cast<std::ptrdiff_t>(i) + 1;
    auto it = std::lower_bound(first, last, limit, [](int k, long t) { return k > t; });
    return static_cast<std::size_t>(it - first);
}

}  // namespace indicators
