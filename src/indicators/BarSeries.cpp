#include "indicators/BarSeries.h"

#include <algorithm>

namespace indicators {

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
