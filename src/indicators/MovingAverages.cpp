/*
 * Fills the per-bar results of the moving-average price charts for the bars from `from` to the
 * last. Each formula returns at once when `from` is past the end; otherwise it puts its input
 * series in scratch storage, runs a shared window routine over it and writes the matching fields
 * of `out`. `out` is indexed by bar number, like the series, so it has to reach the last bar, and
 * its elements before `from` are left as they are.
 */
#include "indicators/MovingAverages.h"

#include <algorithm>
#include <array>
#include <vector>

#include "indicators/Scratch.h"

namespace indicators {

namespace {

// Six averages of the close, each from a sliding sum.
template <bool Weighted>
void average_lines(const BarSeries& s, std::span<const int, 6> periods, std::span<AverageLines> out, std::size_t from) {
    const std::size_t size = s.size();
    if (from >= size) return;
    std::size_t first = from;
    // The six windows share one array of closes, so it has to start at the earliest bar that any
    // of them reaches. Starting the search at `from` keeps `first` from ending up later than the
    // first bar to fill.
    for (int n : periods) first = std::min(first, window_reach(s, from, n));
    Scratch<float> closes(size);
    closes_of(s, closes, first);
    static constexpr float AverageLines::*fields[6] = {&AverageLines::ma1, &AverageLines::ma2, &AverageLines::ma3,
                                                       &AverageLines::ma4, &AverageLines::ma5, &AverageLines::ma6};
    std::array<int, 6> lengths{};
    std::copy(periods.begin(), periods.end(), lengths.begin());
    sliding_means<Weighted>(s, closes, lengths, from,
                            [&](std::size_t line, std::size_t i, float mean) { out[i].*fields[line] = mean; });
}

}  // namespace

void usa_formula(const BarSeries& s, std::span<const int, 6> periods, std::span<AverageLines> out, std::size_t from) {
    average_lines<false>(s, periods, out, from);
}

void wma_formula(const BarSeries& s, std::span<const int, 6> periods, std::span<AverageLines> out, std::size_t from) {
    average_lines<true>(s, periods, out, from);
}

void typical_price_formula(const BarSeries& s, std::span<const int, 3> periods, std::span<TypicalPriceValues> out,
                           std::size_t from) {
    const std::size_t size = s.size();
    if (from >= size) return;
    // Older bars' typical prices come from their bars too: a record taken
    // from the daily cache carries none.
    Scratch<float> typical(size);
    Scratch<float> sum1(size), sum2(size), sum3(size);
    Scratch<int> count1(size), count2(size), count3(size);
    for (std::size_t i = 0; i < size; ++i) typical[i] = typical_price(s[i]);
    for (std::size_t i = from; i < size; ++i) out[i].typical = typical[i];
    const std::span<float> sums[3] = {sum1, sum2, sum3};
    const std::span<int> counts[3] = {count1, count2, count3};
    nested_window_sums(s, typical, periods, from, sums, counts);
    for (std::size_t a = 0; a < 3; ++a) {
        // The quotients replace the sums in the same array, so from here on sums[a] holds
        // averages.
        divide_sums(sums[a], counts[a], from, sums[a]);
        float TypicalPriceValues::*const field = a == 0   ? &TypicalPriceValues::avg1
                                                 : a == 1 ? &TypicalPriceValues::avg2
                                                          : &TypicalPriceValues::avg3;
        for (std::size_t i = from; i < size; ++i) out[i].*field = sums[a][i];
    }
}

void m3avg_formula(const BarSeries& s, std::span<M3avgValues> out, std::size_t from) {
    const std::size_t size = s.size();
    if (from >= size) return;
    Scratch<float> closes(size);
    Scratch<float> sum1(size), sum2(size), sum3(size), sum4(size);
    Scratch<int> count1(size), count2(size), count3(size), count4(size);
    closes_of(s, closes);
    const int windows[4] = {3, 6, 9, 12};
    const std::span<float> sums[4] = {sum1, sum2, sum3, sum4};
    const std::span<int> counts[4] = {count1, count2, count3, count4};
    nested_window_sums(s, closes, windows, from, sums, counts);
    float M3avgValues::*fields[4] = {&M3avgValues::ma3, &M3avgValues::ma6, &M3avgValues::ma9, &M3avgValues::ma12};
    for (std::size_t w = 0; w < 4; ++w) {
        divide_sums(sums[w], counts[w], from, sums[w]);
        for (std::size_t i = from; i < size; ++i) out[i].*fields[w] = sums[w][i];
    }
    // Needs its own pass after the loop above, because the mean reads all four averages back from
    // the record. Averages of 10, 11, 12 and 13 add up to 46 and give a mean of 11.5; a close of
    // 12 then gives a diff of 0.5.
    for (std::size_t i = from; i < size; ++i) {
        M3avgValues& v = out[i];
        const float sum = f32(f32(f32(v.ma3 + v.ma6) + v.ma9) + v.ma12);
        v.mean = f32(sum * 0.25f);
        v.diff = f32(closes[i] - v.mean);
    }
}

void mae_formula(const BarSeries& s, int days, int spread, std::span<MaeValues> out, std::size_t from) {
    const std::size_t size = s.size();
    if (from >= size) return;
    Scratch<float> closes(size);
    Scratch<float> middle(size);
    closes_of(s, closes, window_reach(s, from, days));
    window_means(s, closes, days, from, middle);
    for (std::size_t i = from; i < size; ++i) {
        MaeValues& v = out[i];
        v.middle = middle[i];
        // The spread is a whole percentage: 3 at a middle of 200 gives 6, so the bands lie at 206
        // and 194. A spread of 0 puts both bands on the middle line, and a negative one would swap
        // them.
        const float amount = f32(spread * static_cast<double>(v.middle) * 0.01);
        v.upper = f32(v.middle + amount);
        v.lower = f32(v.middle - amount);
    }
}

}  // namespace indicators
