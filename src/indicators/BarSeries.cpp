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

void closes_of(const BarSeries& s, std::span<float> out) {
    for (std::size_t i = 0; i < s.size(); ++i) out[i] = s.close(i);
}

namespace {

void window_sum_at(const BarSeries& s, std::span<const float> v, int n, SumOrder order, std::size_t i, float& sum,
                   int& count, bool weighted) {
    const std::size_t b = s.window_begin(i, n);
    sum = 0;
    count = 0;
    if (b > i) return;
    const std::size_t m = i - b + 1;
    for (std::size_t t = 0; t < m; ++t) {
        const float x = v[order == SumOrder::oldest_first ? b + t : i - t];
        sum += weighted ? static_cast<float>(t + 1) * x : x;
    }
    count = static_cast<int>(m);
}

}  // namespace

void window_sums(const BarSeries& s, std::span<const float> v, int n, SumOrder order, std::size_t from,
                 std::span<float> sums, std::span<int> counts, bool weighted) {
    const std::size_t size = s.size();
    std::size_t i = from;
    if (n > 0 && s.consecutive()) {
        const std::size_t full = static_cast<std::size_t>(n) - 1;  // first bar with a whole window
        for (; i < size && i < full; ++i) window_sum_at(s, v, n, order, i, sums[i], counts[i], weighted);
        constexpr std::size_t lanes = 8;
        for (; i + lanes <= size; i += lanes) {
            float acc[lanes] = {};
            const float* base = v.data() + (i - full);
            for (int t = 0; t < n; ++t) {
                const float* x = order == SumOrder::oldest_first ? base + t : v.data() + i - t;
                const float w = static_cast<float>(t + 1);
                if (weighted)
                    for (std::size_t l = 0; l < lanes; ++l) acc[l] += w * x[l];
                else
                    for (std::size_t l = 0; l < lanes; ++l) acc[l] += x[l];
            }
            for (std::size_t l = 0; l < lanes; ++l) {
                sums[i + l] = acc[l];
                counts[i + l] = n;
            }
        }
    }
    for (; i < size; ++i) window_sum_at(s, v, n, order, i, sums[i], counts[i], weighted);
}

}  // namespace indicators
