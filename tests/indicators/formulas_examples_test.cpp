// The worked examples of the indicator formulas as hand rows, and the cases
// where a formula must not trust what an older record holds.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "indicators/ChannelBands.h"
#include "indicators/MomentumOscillators.h"
#include "indicators/MovingAverages.h"
#include "indicators/RelativeStrength.h"
#include "indicators/SlidingWindows.h"
#include "indicators/Stochastics.h"
#include "indicators/StopLevels.h"
#include "indicators/reference_fixture.h"

namespace {

using namespace indicators;

// One hand row. Leaving out the fourth number gives a change of 0, and formulas that work on the
// change take it from here, not from the closes, so a row may hold a change its prices do not
// show.
struct Px {
    double high, low, close, change = 0;
};

// Bars oldest first; the newest gets key 1.
chart::BarMap bars_of(const std::vector<Px>& px) {
    chart::BarMap map;
    const int n = static_cast<int>(px.size());
    // Row 0 is the oldest and gets the highest key: three rows become keys 3, 2 and 1. The key and
    // seq are kept alike, since windows and look-backs go by key.
    for (int i = 0; i < n; ++i) {
        chart::Data_Base& b = map[n - i];
        b.seq = n - i;
        b.High = px[i].high;
        b.Low = px[i].low;
        b.Close = px[i].close;
        // Rows carry no open, so the close stands in for it; a case that depends on the open would
        // need a field of its own.
        b.Open = px[i].close;
        b.Change = px[i].change;
    }
    return map;
}

// Builds rows with high, low and close alike, so any price mix of a bar equals its close. The
// change is the step from the close before, and the first bar has none: 10, 11, 13 gives changes
// 0, 1, 2.
std::vector<Px> closes(std::initializer_list<double> cs) {
    std::vector<Px> px;
    double prev = 0;
    bool first = true;
    for (double c : cs) {
        px.push_back({c, c, c, first ? 0 : c - prev});
        prev = c;
        first = false;
    }
    return px;
}

// Runs a formula over the whole map and returns one record per bar, oldest first, so v[0] is the
// bar with the highest key. The records start value-initialised; the lambdas in these tests pass 0
// as the start, so nothing is read from an earlier pass.
template <class V, class F>
std::vector<V> run(const chart::BarMap& map, F formula) {
    indicators_test::SeriesOf of(map);
    std::vector<V> out(of.series().size());
    formula(of.series(), std::span<V>(out));
    return out;
}

TEST(AverageExamples, WeightedAverageWeighsTheBarsPresent) {
    const int p[6] = {5, 10, 20, 40, 60, 90};
    auto v = run<AverageLines>(bars_of(closes({10, 11, 13})),
                               [&](auto& s, auto out) { wma_formula(s, std::span<const int, 6>(p), out, 0); });
    // The weights are 1 for the oldest bar present up to the newest, divided by their sum. Two
    // bars give (10 + 2 * 11) / 3 = 32/3, three give (10 + 2 * 11 + 3 * 13) / 6 = 71/6. Slot 5 is
    // period 90, so a window much longer than the series follows the same rule.
    EXPECT_FLOAT_EQ(v[0].at(0), 10);
    EXPECT_FLOAT_EQ(v[1].at(0), 32.0f / 3);
    EXPECT_FLOAT_EQ(v[2].at(5), 71.0f / 6);
}

// Two averages that are the same number are equal, however the closes
// round: equal lines give no crossing (9901's closes at key 232 and its
// nine oldest bars, where sums rounded after every addition part them).
TEST(AverageExamples, EqualAveragesGiveNoCrossing) {
    const int p[6] = {5, 10, 20, 40, 60, 90};
    struct Row {
        std::vector<double> closes;
        bool weighted;
    } rows[] = {
            {{8.62, 8.67, 8.6, 8.72, 8.61, 8.86, 9, 8.7, 8.53, 8.55, 8.68}, false},  // both 8.692
            {{29.7, 30.6, 30.2, 30.3, 29.85, 29.25, 30.05, 30.05, 30.35}, true},     // both 30.03
    };
    // In the first row the last 5 closes and the 5 before them both sum to 43.46, so the averages
    // over 5 and 10 agree. In the weighted row, 450.45 / 15 and, over the nine bars present,
    // 1351.35 / 45 are both 30.03.
    for (const Row& r : rows) {
        std::vector<Px> px;
        for (double c : r.closes) px.push_back({c, c, c});
        auto v = run<AverageLines>(bars_of(px), [&](auto& s, auto out) {
            (r.weighted ? wma_formula : usa_formula)(s, std::span<const int, 6>(p), out, 0);
        });
        const std::size_t last = v.size() - 1;
        // Compared exactly on purpose: EXPECT_FLOAT_EQ would accept a difference in the last bits,
        // and such a difference is enough to make the signal see a crossing.
        EXPECT_EQ(v[last].at(0), v[last].at(1)) << (r.weighted ? "WMA" : "USA");
        EXPECT_EQ(average_lines_signal(v[last - 1], v[last]), Signal::none) << (r.weighted ? "WMA" : "USA");
    }
}

TEST(AverageExamples, TypicalPriceAveragesOverTheBarsThatExist) {
    const int p[3] = {5, 10, 0};
    auto v = run<TypicalPriceValues>(bars_of({{10, 10, 10}, {11, 11, 11}, {12, 12, 12}}), [&](auto& s, auto out) {
        typical_price_formula(s, std::span<const int, 3>(p), out, 0);
    });
    // Slots 0, 1 and 2 are periods 5, 10 and 0. Neither real period is filled by three bars, so
    // the divisor is the number of bars so far: (10 + 11) / 2 = 10.5, then 33 / 3 = 11.
    EXPECT_FLOAT_EQ(v[0].at(0), 10);
    EXPECT_FLOAT_EQ(v[1].at(1), 10.5);
    EXPECT_FLOAT_EQ(v[2].at(0), 11);
    EXPECT_FLOAT_EQ(v[2].at(2), 0) << "a period of 0 gives 0";
}

TEST(AverageExamples, M3avgOfOneBarIsItsClose) {
    auto v = run<M3avgValues>(bars_of(closes({42.5})), [](auto& s, auto out) { m3avg_formula(s, out, 0); });
    EXPECT_FLOAT_EQ(v[0].mean, 42.5);
    EXPECT_FLOAT_EQ(v[0].diff, 0);
}

// The envelope lies spread percent of the middle line away, not of the
// oldest close of the window.
TEST(AverageExamples, MaeBandIsSpreadPercentOfTheMiddleLine) {
    // The middle is (20 + 12 + 10) / 3 = 14 and 10 percent of it is 1.4, hence 15.4 and 12.6.
    // Taking the 10 percent from the oldest close, 20, would give 16 and 12, so these closes tell
    // the two rules apart.
    auto v = run<MaeValues>(bars_of(closes({20, 12, 10})), [](auto& s, auto out) { mae_formula(s, 3, 10, out, 0); });
    EXPECT_FLOAT_EQ(v[2].middle, 14);
    EXPECT_FLOAT_EQ(v[2].upper, 15.4f);
    EXPECT_FLOAT_EQ(v[2].lower, 12.6f);
    // The oldest bar is its own middle line: 20 plus and minus 2.
    EXPECT_FLOAT_EQ(v[0].upper, 22);
    EXPECT_FLOAT_EQ(v[0].lower, 18);
    auto one = run<MaeValues>(bars_of(closes({100})), [](auto& s, auto out) { mae_formula(s, 20, 5, out, 0); });
    EXPECT_FLOAT_EQ(one[0].upper, 105);
    EXPECT_FLOAT_EQ(one[0].lower, 95);
}

TEST(AverageExamples, BandSignalsNeedAStrictCrossing) {
    // The previous close with its upper and lower band, then the current close with its own bands.
    // Each close is measured against the bands of its own bar, so in the first row 110 is above
    // 105 and 104 is below 106.
    struct Row {
        float pc, pu, pl, c, u, l;
        Signal want;
    } rows[] = {
            {110, 105, 95, 104, 106, 95, Signal::sell},
            {94, 105, 95, 96, 106, 95, Signal::buy},
            {105, 105, 95, 100, 105, 95, Signal::none},  // touched the band before
            {110, 105, 95, 105, 105, 95, Signal::none},  // ends on the band
    };
    for (const Row& r : rows) EXPECT_EQ(band_signal(r.pc, r.pu, r.pl, r.c, r.u, r.l), r.want) << r.pc << "->" << r.c;
}

TEST(ChannelExamples, AlfOfAZeroReferenceIsZero) {
    std::vector<Px> px = closes({5, 6, 7, 8, 9, 10, 11});
    px[0].change = 5;  // the close 6 bars back, close - change, is 0
    auto v = run<AlfValues>(bars_of(px), [](auto& s, auto out) { alf_formula(s, 5, out, 0); });
    // Bar 5 looks back to bar 0, whose close less its change is 5 - 5 = 0. That reference cannot
    // divide, so the value is 0 and not infinity.
    EXPECT_FLOAT_EQ(v[5].value, 0);
    // Bar 6 looks back to bar 1, with close 6 and change 1: the reference is 5 and the value 120.
    EXPECT_FLOAT_EQ(v[6].value, (11.0f / 5 - 1) * 100) << "against 6 - 1, the close before the bar 5 back";
}

TEST(ChannelExamples, AlligatorSeedsWithTheMeanOfTheOldestMedians) {
    const int p[3] = {3, 3, 3};
    auto v = run<AlligatorValues>(bars_of(closes({10, 11, 12, 13})),
                                  [&](auto& s, auto out) { alligator_formula(s, std::span<const int, 3>(p), out, 0); });
    // Two bars cannot fill a period of 3, so no average exists yet and the flag says so, unlike
    // the moving averages above, which start from the bars present. The third bar gives the first
    // one, (10 + 11 + 12) / 3 = 11.
    EXPECT_FALSE(v[1].has_average[0]);
    EXPECT_FLOAT_EQ(v[2].average[0], 11);
    EXPECT_FLOAT_EQ(v[3].average[0], 12);
    EXPECT_FALSE(v[3].has_shown[0]) << "the jaw shows the average 8 bars older";
}

// A refresh whose bar before the start carries no average (a cached day
// without this section) builds the lines again instead of an average from 0.
TEST(ChannelExamples, AlligatorWithoutASeedBuildsTheLinesAgain) {
    const chart::BarMap map = indicators_test::test_series();
    indicators_test::SeriesOf of(map);
    const int p[3] = {13, 8, 5};
    std::vector<AlligatorValues> full(of.series().size()), part(of.series().size());
    alligator_formula(of.series(), std::span<const int, 3>(p), full, 0);
    // The part pass starts two bars before the end, over records that hold nothing. The comparison
    // runs from bar 0, so it requires the formula to write bars older than the start it was given
    // once it finds no seed there.
    alligator_formula(of.series(), std::span<const int, 3>(p), part, part.size() - 2);
    for (std::size_t i = 0; i < full.size(); ++i) {
        EXPECT_EQ(part[i].average, full[i].average) << i;
        EXPECT_EQ(part[i].has_shown, full[i].has_shown) << i;
    }
}

TEST(ChannelExamples, BollingerOfFiveCloses) {
    auto v =
            run<BolValues>(bars_of(closes({10, 11, 12, 13, 14})), [](auto& s, auto out) { bol_formula(s, 5, out, 0); });
    // The squared deviations 4, 1, 0, 1, 4 sum to 10 and are divided by 5, not by 4: the root of 2
    // is 1.41421. Two deviations above 12 give 14.82843, one below gives 10.58579, and last_sq_dev
    // is that of the newest close, (14 - 12) squared.
    EXPECT_FLOAT_EQ(v[4].mean, 12);
    EXPECT_NEAR(v[4].std_dev, 1.41421, 1e-5);
    EXPECT_NEAR(v[4].up2, 14.82843, 1e-5);
    EXPECT_NEAR(v[4].dn1, 10.58579, 1e-5);
    EXPECT_FLOAT_EQ(v[4].last_sq_dev, 4);
    EXPECT_FLOAT_EQ(v[0].up2, 10) << "a flat window: the bands are the mean";
}

TEST(ChannelExamples, PriceChannelTakesTheBarsBefore) {
    auto v = run<PriceChannelValues>(bars_of({{10, 8, 9}, {12, 9, 10}, {11, 7, 9}, {9, 8, 8.5}, {13, 11, 12.5}}),
                                     [](auto& s, auto out) { price_channel_formula(s, 4, out, 0); });
    // The four bars before reach highs of 10, 12, 11, 9 and lows of 8, 9, 7, 8. The bar's own 13
    // and 11 stay out, otherwise the upper line would be 13 and a close could not break through
    // its channel.
    EXPECT_FLOAT_EQ(v[4].upper, 12);
    EXPECT_FLOAT_EQ(v[4].lower, 7);
    EXPECT_FLOAT_EQ(v[0].upper, 10) << "the oldest bar takes its own";
}

// A bar whose next older key is missing takes its own high and low, like
// the oldest bar, though older bars lie within its period.
TEST(ChannelExamples, PriceChannelWithoutTheBarBeforeTakesItsOwn) {
    chart::BarMap map = bars_of({{10, 8, 9}, {12, 9, 10}, {11, 7, 9}, {9, 8, 8.5}, {13, 11, 12.5}});
    map.erase(2);  // keys 5, 4, 3 and 1
    auto v = run<PriceChannelValues>(map, [](auto& s, auto out) { price_channel_formula(s, 4, out, 0); });
    // An ASSERT, since the indexing below would run past the end if the erased bar still had a
    // record.
    ASSERT_EQ(v.size(), 4u);
    // Index 3 is key 1. Keys 3, 4 and 5 lie within its period of 4, yet the missing neighbour
    // alone decides, so the bar falls back to its own 13 and 11.
    EXPECT_FLOAT_EQ(v[3].upper, 13) << "key 1 has no key 2 before it";
    EXPECT_FLOAT_EQ(v[3].lower, 11);
    EXPECT_FLOAT_EQ(v[2].upper, 12) << "key 3 takes keys 4 and 5";
    EXPECT_FLOAT_EQ(v[2].lower, 8);
}

TEST(ChannelExamples, GoldenKLineFromThePreviousBar) {
    auto v = run<GoldenKLineValues>(bars_of({{110, 100, 105}, {7, 7, 7}, {200, 1, 50}}),
                                    [](auto& s, auto out) { golden_k_line_formula(s, out, 0); });
    // The previous bar has high 110 and low 100, a range of 10. The outer levels lie 0.618 and
    // 0.382 of the range beyond its ends: 110 + 6.18 and 110 + 3.82 above, 100 - 3.82 and 100 -
    // 6.18 below.
    EXPECT_NEAR(v[1].top, 116.18, 1e-4);
    EXPECT_NEAR(v[1].upper, 113.82, 1e-4);
    EXPECT_FLOAT_EQ(v[1].middle, 105);
    EXPECT_NEAR(v[1].lower, 96.18, 1e-4);
    EXPECT_NEAR(v[1].bottom, 93.82, 1e-4);
    EXPECT_FLOAT_EQ(v[0].middle, 105) << "the oldest bar: its own";
    // Bar 2 takes its levels from the flat bar at 7; its own wide range of 200 to 1 must not show
    // in them.
    EXPECT_FLOAT_EQ(v[2].top, 7) << "range 0: the levels meet";
    EXPECT_FLOAT_EQ(v[2].bottom, 7);
}

TEST(ChannelExamples, KeltnerOfOneBar) {
    auto v = run<KcValues>(bars_of({{12, 9, 10.5}}), [](auto& s, auto out) { kc_formula(s, 1, out, 0); });
    // The middle is the mean of high, low and close, (12 + 9 + 10.5) / 3 = 10.5, and with one bar
    // the band lies its range, 12 - 9 = 3, away.
    EXPECT_FLOAT_EQ(v[0].middle, 31.5f / 3);
    EXPECT_FLOAT_EQ(v[0].upper - v[0].middle, 3);
}

TEST(StopLevelExamples, CdpFromThePreviousBar) {
    auto v = run<CdpValues>(bars_of({{110, 90, 100}, {1, 1, 1}}), [](auto& s, auto out) { cdp_formula(s, out, 0); });
    // From the previous bar: CDP is (110 + 90 + 2 * 100) / 4 = 100 and Pt the range, 20. AH and AL
    // are CDP plus and minus Pt; NH is 2 * 100 - 90 and NL 2 * 100 - 110. The second bar's prices
    // of 1 are there to show up if the formula read the current bar.
    EXPECT_FLOAT_EQ(v[1].CDP, 100);
    EXPECT_FLOAT_EQ(v[1].Pt, 20);
    EXPECT_FLOAT_EQ(v[1].AH, 120);
    EXPECT_FLOAT_EQ(v[1].NH, 110);
    EXPECT_FLOAT_EQ(v[1].NL, 90);
    EXPECT_FLOAT_EQ(v[1].AL, 80);
}

TEST(StopLevelExamples, MikeBaseLevels) {
    auto one =
            run<MikeBaseValues>(bars_of({{110, 100, 105}}), [](auto& s, auto out) { mike_base_formula(s, 1, out, 0); });
    // With one bar the highest high is 110, the lowest low 100 and the typical price 105: 2 * 110
    // - 100 = 120, 2 * 105 - 110 = 100 and 2 * 100 - 110 = 90.
    EXPECT_FLOAT_EQ(one[0].strong_resistance, 120);
    EXPECT_FLOAT_EQ(one[0].initial_support, 100);
    EXPECT_FLOAT_EQ(one[0].strong_support, 90);
    auto three = run<MikeBaseValues>(bars_of({{108, 98, 100}, {115, 104, 110}, {110, 100, 105}}),
                                     [](auto& s, auto out) { mike_base_formula(s, 3, out, 0); });
    const MikeBaseValues& v = three[2];
    // The extremes come from the window and the typical price from the newest bar: high 115, low
    // 98, typical 105. Resistances: 2 * 115 - 98 = 132, 105 + 17 = 122, 2 * 105 - 98 = 112.
    // Supports: 2 * 105 - 115 = 95, 105 - 17 = 88, 2 * 98 - 115 = 81.
    EXPECT_FLOAT_EQ(v.strong_resistance, 132);
    EXPECT_FLOAT_EQ(v.middle_resistance, 122);
    EXPECT_FLOAT_EQ(v.initial_resistance, 112);
    EXPECT_FLOAT_EQ(v.initial_support, 95);
    EXPECT_FLOAT_EQ(v.middle_support, 88);
    EXPECT_FLOAT_EQ(v.strong_support, 81);
}

TEST(StopLevelExamples, SarOfThreeBars) {
    auto v = run<SarValues>(bars_of({{10.5, 9.5, 10, 0.3}, {11.0, 10.0, 10.5, 0.5}, {10.2, 9.5, 10, -0.5}}),
                            [](auto& s, auto out) { sar_formula(s, 4, out, 0); });
    // The sign of the oldest bar's change picks the first trend: 0.3 is a rise, so it starts long
    // with the SAR at its low.
    EXPECT_EQ(v[0].trend, 1);
    EXPECT_FLOAT_EQ(v[0].sar, 9.5);
    // The step is the previous SAR plus the acceleration times its distance to the extreme: 9.5 +
    // 0.02 * (10.5 - 9.5) = 9.52. The new high of 11 then raises the acceleration to 0.04.
    EXPECT_FLOAT_EQ(v[1].sar, 9.52f);
    EXPECT_FLOAT_EQ(v[1].af, 0.04f);
    // 9.52 + 0.04 * (11 - 9.52) = 9.5792. The low of 9.5 is under it and flags the reversal
    // although the close of 10 is not. On this bar the SAR and the acceleration still hold the
    // values of the old trend; they do not jump to the extreme or start over.
    EXPECT_FLOAT_EQ(v[2].sar, 9.5792f);
    EXPECT_FLOAT_EQ(v[2].af, 0.04f);
    EXPECT_TRUE(v[2].reversal);
    auto flat = run<SarValues>(bars_of({{10, 9, 9.5, 0}}), [](auto& s, auto out) { sar_formula(s, 4, out, 0); });
    EXPECT_EQ(flat[0].trend, -1) << "an oldest bar without change starts short";
}

// Days read from the daily cache keep only their SAR; a refresh after them
// must not decay from a record without trend, acceleration or extreme.
TEST(StopLevelExamples, SarDoesNotSeedFromRecordsWithoutATrend) {
    const chart::BarMap map = indicators_test::test_series();
    indicators_test::SeriesOf of(map);
    std::vector<SarValues> full(of.series().size());
    sar_formula(of.series(), 4, full, 0);
    std::vector<SarValues> cached(full.size());
    for (std::size_t i = 0; i < cached.size(); ++i) cached[i].sar = full[i].sar;  // as the file gives them
    // The records before the start hold a SAR but no trend, so none of them can seed the next step
    // and the restart goes back to bar 0.
    EXPECT_EQ(sar_restart(cached, cached.size() - 2), 0u);
    sar_formula(of.series(), 4, cached, cached.size() - 2);
    for (std::size_t i = 0; i < full.size(); ++i) {
        EXPECT_FLOAT_EQ(cached[i].sar, full[i].sar) << i;
        // The cached records had no trend, so agreement on the older bars shows that they were
        // rebuilt too, not just the last two.
        EXPECT_EQ(cached[i].trend, full[i].trend) << i;
    }
}

TEST(StopLevelExamples, ThreeCheckPointOfTheOldestBar) {
    auto v = run<ThreeCheckPointValues>(bars_of({{12, 10, 11}}),
                                        [](auto& s, auto out) { three_check_point_formula(s, out, 0); });
    // With high 12, low 10 and a range of 2, the upper level is 10 + 1.382 * 2 = 12.764 and the
    // lower one 12 - 1.382 * 2 = 9.236. The oldest bar has no bar before it and uses its own
    // prices.
    EXPECT_FLOAT_EQ(v[0].upper, 12.764f);
    EXPECT_FLOAT_EQ(v[0].middle, 11);
    EXPECT_FLOAT_EQ(v[0].lower, 9.236f);
}

// The state a refresh starts from is the one the bar before it ended with.
TEST(StopLevelExamples, TowerStateCarriesFromTheBarBeforeTheStart) {
    // A fall below the 5 bars before turns the tower down; a flat bar keeps it.
    auto map = bars_of(
            {{10, 9, 9.5}, {10, 9, 9.5}, {10, 9, 9.5}, {10, 9, 9.5}, {10, 9, 9.5}, {8.5, 8, 8.2}, {9.5, 9, 9.2}});
    indicators_test::SeriesOf of(map);
    std::vector<TowerValues> v(of.series().size());
    // The state before the first bar is an argument, here 1. Bar 5 falls below the lows of 9 and
    // turns it to 0; bar 6, between the low of 8 and the highs of 10 before it, turns nothing and
    // keeps 0.
    tower_formula(of.series(), 5, 10, 20, 1, v, 0);
    EXPECT_EQ(v[5].tower_state, 0);
    EXPECT_EQ(v[6].tower_state, 0);
    // A pass that starts later needs the state bar 5 ended with, handed in by the caller. Handing
    // in 1 again would give a bar that merely keeps its state the wrong one.
    tower_formula(of.series(), 5, 10, 20, v[5].tower_state, v, 6);
    EXPECT_EQ(v[6].tower_state, 0);
}

// Six equal bars make each range, gain and loss 0, so the quotients have nothing to divide by. The
// values below are the fixed answers for that case, and they differ from one indicator to the
// next.
TEST(OscillatorExamples, FlatAndEdgeValues) {
    const chart::BarMap flat = bars_of(closes({10, 10, 10, 10, 10, 10}));
    auto kd = run<KdValues>(flat, [](auto& s, auto out) { kd_formula(s, 9, out, 0); });
    EXPECT_FLOAT_EQ(kd[0].RSV, 0);
    // RSV is 0 for an empty range, and K starts from 50: two thirds of 50 plus one third of 0 is
    // 33.33.
    EXPECT_FLOAT_EQ(kd[0].K, 100.0f / 3);
    auto quick = run<QuickKdValues>(flat, [](auto& s, auto out) { quick_kd_formula(s, 9, out, 0); });
    // The quick K stays at 50 on a flat window, where the slow one above moves toward its RSV of
    // 0.
    EXPECT_FLOAT_EQ(quick[0].K, 50);
    EXPECT_FLOAT_EQ(quick[5].K, 50);
    auto wms = run<WmsValues>(flat, [](auto& s, auto out) { wms_formula(s, 9, out, 0); });
    EXPECT_FLOAT_EQ(wms[5].wms, 0);
    const int three[3] = {5, 10, 20};
    auto osc =
            run<ThreeLines>(flat, [&](auto& s, auto out) { osc_formula(s, std::span<const int, 3>(three), out, 0); });
    // Bar 5 has a close five back, so this is a real quotient: 10 / 10 in percent.
    EXPECT_FLOAT_EQ(osc[5].at(0), 100);
    const int four[4] = {10, 15, 20, 30};
    auto kst = run<KstValues>(flat, [&](auto& s, auto out) { kst_formula(s, std::span<const int, 4>(four), out, 0); });
    // The shortest period is 10 and only five older bars exist, so 100 is also what the KST reads
    // without a reference bar.
    EXPECT_FLOAT_EQ(kst[5].kst, 100);
    auto rsi = run<RsiValues>(flat, [](auto& s, auto out) { rsi_formula(s, 6, 4, out, 0); });
    EXPECT_FLOAT_EQ(rsi[5].rsi, 100) << "no move: 100";
    auto cmo = run<CmoValues>(flat, [](auto& s, auto out) { cmo_formula(s, 6, out, 0); });
    EXPECT_FLOAT_EQ(cmo[5].cmo, 100);
    auto rmi = run<RmiValues>(flat, [](auto& s, auto out) { rmi_formula(s, 12, out, 0); });
    EXPECT_FLOAT_EQ(rmi[5].rmi, 100);
    auto st = run<StochRsiValues>(flat, [](auto& s, auto out) { stoch_rsi_formula(s, 6, 10, out, 0); });
    EXPECT_FLOAT_EQ(st[5].stoch_rsi, 100) << "RSI extremes equal";
    auto po = run<PriceOscillatorValues>(flat, [](auto& s, auto out) { price_oscillator_formula(s, 6, 13, out, 0); });
    EXPECT_FLOAT_EQ(po[5].oscillator, 0);
}

// Unchanged prices after a few moves: the RSI holds its value (both of its
// averages fade alike), so a window of flat bars has no range and the
// stochastic RSI reads 100 on each of them, the float rounding of the RSI
// notwithstanding.
TEST(OscillatorExamples, StochRsiOverFlatBarsIs100) {
    std::initializer_list<double> moves = {100, 102, 99, 101, 98, 103, 97, 100, 104, 101, 99, 102};
    std::vector<double> cs(moves);
    // The last move ends at 102, so the first appended 102 at index 12 is already a bar with
    // change 0.
    const std::size_t first_flat = cs.size();
    for (int i = 0; i < 40; ++i) cs.push_back(102);
    std::vector<Px> px;
    for (std::size_t i = 0; i < cs.size(); ++i) px.push_back({cs[i], cs[i], cs[i], i ? cs[i] - cs[i - 1] : 0});
    auto v = run<StochRsiValues>(bars_of(px), [](auto& s, auto out) { stoch_rsi_formula(s, 6, 10, out, 0); });
    // Guards the premise: at 0 or 100 one of the two averages would be 0 and the RSI would hold
    // exactly, leaving no rounding for the loop to meet.
    ASSERT_LT(v[first_flat].rsi, 100) << "the moves leave losses in the RSI";
    ASSERT_GT(v[first_flat].rsi, 0) << "and gains";
    // From the sixth flat bar on the window of six holds flat bars only.
    for (std::size_t i = first_flat + 5; i < v.size(); ++i) {
        // The RSI is allowed to drift within the tolerance while the stochastic RSI must read 100.
        // A range made of rounding alone therefore has to count as no range; dividing by it could
        // give anything from 0 to 100.
        EXPECT_NEAR(v[i].rsi, v[first_flat].rsi, 1e-3) << "bar " << i;
        EXPECT_FLOAT_EQ(v[i].stoch_rsi, 100) << "bar " << i;
    }
}

TEST(OscillatorExamples, WmsAtTheEndsOfItsWindow) {
    auto v = run<WmsValues>(bars_of({{12, 10, 11}, {12, 10, 12}, {12, 10, 10}}),
                            [](auto& s, auto out) { wms_formula(s, 9, out, 0); });
    // The scale runs downward from the high: (12 - 11) / 2 is 50 percent, a close at the high
    // gives 0 and one at the low gives 100.
    EXPECT_FLOAT_EQ(v[0].wms, 50);
    EXPECT_FLOAT_EQ(v[1].wms, 0);
    EXPECT_FLOAT_EQ(v[2].wms, 100);
}

TEST(OscillatorExamples, RsiOfOneBar) {
    // The prices stay at 10, so the change alone decides: a gain without loss gives 100, a loss
    // without gain 0, and no move counts as 100. The first pair names the element type that the
    // bare braces after it take.
    for (auto [change, want] : {std::pair{2.5, 100.0f}, {-1.0, 0.0f}, {0.0, 100.0f}}) {
        auto v = run<RsiValues>(bars_of({{10, 10, 10, change}}),
                                [](auto& s, auto out) { rsi_formula(s, 14, 9, out, 0); });
        EXPECT_FLOAT_EQ(v[0].rsi, want) << change;
        // The signal line starts at the first RSI itself, not at 0.
        EXPECT_FLOAT_EQ(v[0].signal_value, want);
    }
}

// The stochastic RSI ranges the RSI between its own lowest and highest value
// of the window, in percent.
TEST(OscillatorExamples, StochRsiRangesTheRsiNotThePrices) {
    auto v = run<StochRsiValues>(bars_of(closes({100, 101, 100, 103, 102, 104, 99})),
                                 [](auto& s, auto out) { stoch_rsi_formula(s, 3, 2, out, 0); });
    for (std::size_t i = 0; i < v.size(); ++i) {
        EXPECT_GE(v[i].stoch_rsi, 0) << i;
        EXPECT_LE(v[i].stoch_rsi, 100) << i;
    }
    float lo = v[4].rsi, hi = v[4].rsi;
    // The window of three is the bar itself and the two before it, indexes 4 to 6. The range is
    // taken over the RSI values of those bars, which is what the expected value is built from.
    for (std::size_t j = 4; j <= 6; ++j) lo = std::min(lo, v[j].rsi), hi = std::max(hi, v[j].rsi);
    EXPECT_NEAR(v[6].stoch_rsi, (v[6].rsi - lo) / (hi - lo) * 100, 1e-4);
    EXPECT_FLOAT_EQ(v[0].avg_gain, 0) << "the oldest bar keeps its own mean";
    // Until the period of 3 is filled, the mean runs over the bars present, the oldest with its
    // change of 0 included: (0 + 1) / 2 = 0.5.
    EXPECT_FLOAT_EQ(v[1].avg_gain, 0.5f) << "the mean over the bar and the one before";
}

TEST(OscillatorExamples, CmoOfThreeChanges) {
    std::vector<Px> px = {{1, 1, 1, 2}, {1, 1, 1, -1}, {1, 1, 1, 3}};
    auto v = run<CmoValues>(bars_of(px), [](auto& s, auto out) { cmo_formula(s, 3, out, 0); });
    // Gains of 2 + 3 = 5 against a loss of 1: (5 - 1) / (5 + 1) * 100 = 66.67. The prices are all
    // 1, so a formula that took differences of closes would see no move.
    EXPECT_FLOAT_EQ(v[2].cmo, 200.0f / 3);
}

TEST(OscillatorExamples, MomentumAgainstTheCloseFiveBack) {
    const int three[3] = {5, 10, 20};
    const chart::BarMap map = bars_of(closes({10, 9, 9, 9, 9, 10.5}));
    auto mtm = run<ThreeLines>(map, [&](auto& s, auto out) { mtm_formula(s, std::span<const int, 3>(three), out, 0); });
    auto osc = run<ThreeLines>(map, [&](auto& s, auto out) { osc_formula(s, std::span<const int, 3>(three), out, 0); });
    // Bar 5 against bar 0: 10.5 - 10 = 0.5 as a difference and 10.5 / 10 = 105 as a percentage.
    // The closes of 9 between them expose a look-back that is off by one.
    EXPECT_FLOAT_EQ(mtm[5].at(0), 0.5);
    EXPECT_FLOAT_EQ(osc[5].at(0), 105);
    EXPECT_FLOAT_EQ(mtm[5].at(1), 0) << "no bar 10 back";
    auto roc = run<ThreeLines>(bars_of(closes({10, 9, 9, 9, 9, 0})),
                               [&](auto& s, auto out) { roc_formula(s, std::span<const int, 3>(three), out, 0); });
    // A fall to 0 is a full loss, -100, and an ordinary result; a close of 0 is special only as
    // the reference, as the next case has it.
    EXPECT_FLOAT_EQ(roc[5].at(0), -100);
    auto roc0 = run<ThreeLines>(bars_of(closes({0, 9, 9, 9, 9, 10})),
                                [&](auto& s, auto out) { roc_formula(s, std::span<const int, 3>(three), out, 0); });
    EXPECT_FLOAT_EQ(roc0[5].at(0), 0) << "reference close 0";
}

TEST(OscillatorExamples, MacdOfOneBar) {
    auto v = run<MacdValues>(bars_of({{12, 8, 10}}), [](auto& s, auto out) { macd_formula(s, 12, 26, 9, out, 0); });
    // Both averages start at the first bar's price, not at 0, so their difference starts at 0
    // whatever their lengths.
    EXPECT_FLOAT_EQ(v[0].ema_short, 10);
    EXPECT_FLOAT_EQ(v[0].ema_long, 10);
    EXPECT_FLOAT_EQ(v[0].dif, 0);
}

TEST(OscillatorExamples, MacdZeroLineCrossingWins) {
    MacdValues prev{}, cur{};
    // Two crossings in one step: dif falls through zero, a sell, and at the same time rises from
    // below macd to above it, which alone would be a buy. The zero line decides.
    prev.dif = 0.5f, prev.macd = 1.0f, cur.dif = -0.5f, cur.macd = -1.0f;
    EXPECT_EQ(macd_signal(prev, cur), Signal::sell);
}

TEST(OscillatorExamples, PriceOscillatorCrossesItsTwoMeans) {
    // The first two numbers are the two means, the third the oscillator. The first mean goes from
    // under the second (10 against 11) to over it (12 against 11.5), which buys; swapping the
    // records sells.
    PriceOscillatorValues prev{10, 11, 0}, cur{12, 11.5, 0};
    EXPECT_EQ(price_oscillator_signal(prev, cur), Signal::buy);
    EXPECT_EQ(price_oscillator_signal(cur, prev), Signal::sell);
    // The first mean passes 30 but stays below the second at 40, so there is no crossing.
    PriceOscillatorValues low{29.5, 40, 0}, up{30.5, 40, 0};
    EXPECT_EQ(price_oscillator_signal(low, up), Signal::none) << "a price level means nothing here";
}

TEST(OscillatorExamples, LevelSignals) {
    // The records are filled by position: the RSI and the CMO are the third number, the RMI the
    // fifth. Reordering fields in those structs changes what these rows test without a compile
    // error.
    EXPECT_EQ(wms_signal({15}, {25}), Signal::sell);
    // Starting exactly on the level is not a crossing, as with 30 for the RSI and 50 for the RMI
    // below.
    EXPECT_EQ(wms_signal({20}, {25}), Signal::none);
    EXPECT_EQ(wms_signal({85}, {75}), Signal::buy);
    EXPECT_EQ(rsi_signal({0, 0, 29, 0}, {0, 0, 31, 0}), Signal::buy);
    EXPECT_EQ(rsi_signal({0, 0, 30, 0}, {0, 0, 31, 0}), Signal::none);
    EXPECT_EQ(rsi_signal({0, 0, 71, 0}, {0, 0, 69, 0}), Signal::sell);
    EXPECT_EQ(rmi_signal({0, 0, 0, 0, 55}, {0, 0, 0, 0, 45}), Signal::sell) << "a fall through 50 sells";
    EXPECT_EQ(rmi_signal({0, 0, 0, 0, 50}, {0, 0, 0, 0, 55}), Signal::none);
    // The CMO sells on the fall from -40 to -60, and the way back up gives no signal.
    EXPECT_EQ(cmo_signal({0, 0, -40}, {0, 0, -60}), Signal::sell);
    EXPECT_EQ(cmo_signal({0, 0, -60}, {0, 0, -40}), Signal::none);
}

}  // namespace

namespace {

// The sliding means against each window summed on its own: dense keys and
// keys with gaps, plain and weighted, several lengths at once (one of them
// empty, one longer than the series), from the oldest bar and from later
// bars (the values before the start as a full pass left them).
TEST(BarSeriesWindows, SlidingMeansEqualEachWindowsOwnMean) {
    std::vector<chart::Data_Base> bars(60);
    std::vector<float> v(bars.size());
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = indicators::f32(40 + 7 * std::sin(0.37 * i) + 0.05 * (i % 7));
    // The series holds pointers into bars, so that vector must keep its size from here on. The
    // bars carry no prices; the numbers averaged come from v.
    std::vector<const chart::Data_Base*> ptrs;
    for (auto& b : bars) ptrs.push_back(&b);
    std::vector<int> gaps;
    // Keys run from the oldest down: 74, 73, 72, 71, 69 and so on to 1. Any window of five or more
    // keys misses at least one bar.
    for (int k = 75; static_cast<int>(gaps.size()) < 60; --k)
        if (k % 5 != 0) gaps.push_back(k);  // every fifth key missing
    const std::array<int, 4> length_sets[] = {{1, 3, 7, 20}, {5, 0, 2, 9}, {4, 90, 6, 8}};
    for (const bool dense : {true, false}) {
        // An empty key list means the keys have no gaps.
        const indicators::BarSeries s{ptrs, dense ? std::span<const int>() : std::span<const int>(gaps)};
        for (const auto& lengths : length_sets) {
            for (const bool weighted : {false, true}) {
                // want[k][i]: a whole window's sum times the reciprocal of its
                // divisor, a shorter one's divided.
                std::vector<std::vector<float>> want(4, std::vector<float>(v.size()));
                for (std::size_t k = 0; k < 4; ++k) {
                    const int n = lengths[k];
                    for (std::size_t i = 0; i < v.size(); ++i) {
                        const std::size_t b = s.window_begin(i, n);
                        double sum = 0, divisor = 0, whole = 0;
                        for (std::size_t j = b; j <= i && b <= i; ++j) {
                            // The weights count the bars present, not the keys: the oldest bar in
                            // the window weighs 1 even where a gap has shortened it.
                            const double w = weighted ? static_cast<double>(j - b + 1) : 1.0;
                            sum += w * v[j];
                            divisor += w;
                        }
                        // The divisor of a window with all n bars: n, or n * (n + 1) / 2 when
                        // weighted. Comparing it with the divisor summed above tells whether a bar
                        // is absent.
                        for (int r = 1; r <= n; ++r) whole += weighted ? r : 1;
                        // Multiplying by the reciprocal and dividing can round differently, and
                        // the check below is exact, so the expected value follows the same choice
                        // as the code under test. A length of 0 has divisor 0 and gives 0.
                        want[k][i] = divisor == 0       ? 0.0f
                                     : divisor == whole ? indicators::f32(sum * (1.0 / whole))
                                                        : indicators::f32(sum / divisor);
                    }
                }
                for (const std::size_t from : {std::size_t{0}, std::size_t{1}, std::size_t{25}, std::size_t{59}}) {
                    auto got = want;
                    // Bars before the start keep their finished values and must come through
                    // unchanged. From the start on, -1 marks a bar nobody wrote; the inputs are
                    // positive, so no mean can be -1.
                    for (auto& line : got)
                        for (std::size_t i = from; i < line.size(); ++i) line[i] = -1;
                    const auto set = [&](std::size_t k, std::size_t i, float m) { got[k][i] = m; };
                    if (weighted)
                        indicators::sliding_means<true>(s, v, lengths, from, set);
                    else
                        indicators::sliding_means<false>(s, v, lengths, from, set);
                    for (std::size_t k = 0; k < 4; ++k)
                        for (std::size_t i = 0; i < v.size(); ++i)
                            ASSERT_EQ(got[k][i], want[k][i])
                                    << (dense ? "dense" : "gaps") << " n " << lengths[k]
                                    << (weighted ? " weighted" : "") << " from " << from << " bar " << i;
                }
            }
        }
    }
}

// Several windows summed in one run give each window's own sum, bit for bit:
// dense keys and keys with gaps, lengths in any order (one longer than the
// series, two alike, one empty), from the oldest bar and from later ones,
// over more bars than one run of 32 side by side.
TEST(BarSeriesWindows, NestedWindowSumsEqualEachWindowsOwnSum) {
    std::vector<chart::Data_Base> bars(150);
    std::vector<float> v(bars.size());
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = indicators::f32(40 + 7 * std::sin(0.37 * i) + 0.01 * (i % 13));
    std::vector<const chart::Data_Base*> ptrs;
    for (auto& b : bars) ptrs.push_back(&b);
    std::vector<int> gaps;
    // As above, multiples of five are skipped, so a window of five or more keys is always short of
    // a bar.
    for (int k = 190; gaps.size() < bars.size(); --k)
        if (k % 5 != 0) gaps.push_back(k);
    const std::vector<int> length_sets[] = {{5, 10, 20}, {20, 3, 12, 9}, {7, 200, 7}, {4, 0, 6}, {1}};
    for (const bool dense : {true, false}) {
        const indicators::BarSeries s{ptrs, dense ? std::span<const int>() : std::span<const int>(gaps)};
        for (const auto& lengths : length_sets) {
            for (const std::size_t from : {std::size_t{0}, std::size_t{2}, std::size_t{47}, std::size_t{149}}) {
                const std::size_t k_count = lengths.size();
                // Both sides start at -1 and are compared from bar 0, so a write before the start,
                // or a bar left out after it, shows as a difference.
                std::vector<std::vector<float>> sums(k_count, std::vector<float>(v.size(), -1)), want_sums = sums;
                std::vector<std::vector<int>> counts(k_count, std::vector<int>(v.size(), -1)), want_counts = counts;
                std::vector<std::span<float>> sum_spans;
                std::vector<std::span<int>> count_spans;
                for (std::size_t k = 0; k < k_count; ++k) {
                    // The reference sums one window at a time, from the newest bar back. Float
                    // addition depends on its order, so the order has to match for the bits to
                    // agree.
                    indicators::window_sums(s, v, lengths[k], indicators::SumOrder::newest_first, from, want_sums[k],
                                            want_counts[k]);
                    // The spans point into the vectors above, whose sizes are fixed by now;
                    // resizing one would leave its span dangling.
                    sum_spans.emplace_back(sums[k]);
                    count_spans.emplace_back(counts[k]);
                }
                indicators::nested_window_sums(s, v, lengths, from, sum_spans, count_spans);
                for (std::size_t k = 0; k < k_count; ++k)
                    for (std::size_t i = 0; i < v.size(); ++i) {
                        // Compares bits because == calls 0.0 and -0.0 equal.
                        ASSERT_EQ(std::bit_cast<std::uint32_t>(sums[k][i]),
                                  std::bit_cast<std::uint32_t>(want_sums[k][i]))
                                << (dense ? "dense" : "gaps") << " n " << lengths[k] << " from " << from << " bar "
                                << i;
                        ASSERT_EQ(counts[k][i], want_counts[k][i]);
                    }
            }
        }
    }
}

// The sums of several windows over a run of positions equal each window's
// own newest-first sum, bit for bit: whole numbers (volumes, signed, whole
// prices as floats), whose sums slide, and columns whose sums must not
// (prices, one fraction late in the run, sums past the exact range).
template <class T>
void expect_back_sums_equal_own_sums(const char* name, T (*value)(std::size_t)) {
    // Every combination of periods and start is checked against a sum taken window by window. The
    // periods include an empty window, three alike and one of 400 over 300 values; start 19 is the
    // first at which a window of 20 is full.
    const std::size_t size = 300;
    const std::array<int, 3> period_sets[] = {{5, 10, 20}, {20, 0, 3}, {1, 1, 1}, {400, 7, 2}};
    for (const auto& periods : period_sets)
        for (const std::size_t from : {std::size_t{0}, std::size_t{1}, std::size_t{19}, std::size_t{150}, size - 1}) {
            // Pushing begins at the start, so values older than it, which the windows still reach,
            // have to come through the function handed to the constructor.
            BackColumn<T> col(from, size, longest_of(periods), value);
            for (std::size_t i = from; i < size; ++i) col.push(value(i));
            const auto sums = run_back_sums<T>(col, from, size, periods);
            for (std::size_t i = from; i < size; ++i) {
                const auto want = back_sums<T>(col, i, window_counts(i, periods));
                // Widening a float to double is exact, so one 64-bit comparison serves both
                // element types. The run's result is indexed from its start, hence i - from.
                for (std::size_t k = 0; k < 3; ++k)
                    ASSERT_EQ(std::bit_cast<std::uint64_t>(static_cast<double>(sums[i - from][k])),
                              std::bit_cast<std::uint64_t>(static_cast<double>(want[k])))
                            << name << " n " << periods[k] << " from " << from << " bar " << i;
            }
        }
}

TEST(BarSeriesWindows, BackSumsEqualEachWindowsOwnSum) {
    expect_back_sums_equal_own_sums<double>("volumes", [](std::size_t i) { return double((i * 7919) % 100000); });
    // The cast to int comes before the subtraction: on the unsigned index, values below 100 would
    // wrap round instead of going negative.
    expect_back_sums_equal_own_sums<double>("signed", [](std::size_t i) { return double(int(i * 31 % 201) - 100); });
    expect_back_sums_equal_own_sums<double>("prices", [](std::size_t i) { return 40 + 7 * std::sin(0.37 * i); });
    // Whole numbers except at index 250, so a column that begins as one whose sums may slide stops
    // being one late in the run.
    expect_back_sums_equal_own_sums<double>("one fraction", [](std::size_t i) { return i == 250 ? 0.5 : i % 9 * 1.0; });
    // A double holds whole numbers exactly up to 2^53, about 9.0e15. Two values in three are near
    // 1e15, so a window of 20 sums to over 1.3e16 though each value is itself whole.
    expect_back_sums_equal_own_sums<double>("past the exact range",
                                            [](std::size_t i) { return i % 3 ? 1e15 + double(i) : 3.0; });
    expect_back_sums_equal_own_sums<float>("whole prices", [](std::size_t i) { return float(500 + i * 13 % 40); });
    expect_back_sums_equal_own_sums<float>("float prices",
                                           [](std::size_t i) { return f32(40 + 7 * std::sin(0.37 * i)); });
    // The same for float, whose exact range ends at 2^24: four values of 2^22 already reach it, so
    // a window of 5 goes past.
    expect_back_sums_equal_own_sums<float>("float past the exact range",
                                           [](std::size_t i) { return float(1 << 22) + float(i % 5); });
}

// Windows and look-backs go by key: a key the map lacks shortens the window.
TEST(BarSeriesWindows, AMissingKeyShortensTheWindowAndFindsNoBar) {
    std::vector<chart::Data_Base> bars(5);
    std::vector<const chart::Data_Base*> ptrs;
    for (auto& b : bars) ptrs.push_back(&b);
    const std::vector<int> keys = {6, 5, 3, 2, 1};  // key 4 missing
    const indicators::BarSeries s{ptrs, keys};
    // Index 3 is key 2, so a length of 3 asks for keys 2, 3 and 4. The window ends at the gap with
    // two bars; it does not reach on to key 5 for a third.
    EXPECT_EQ(s.window_begin(3, 3), 2u) << "keys 2 and 3 only";
    EXPECT_EQ(s.window_begin(4, 3), 2u) << "keys 1 to 3";
    EXPECT_EQ(s.window_begin(4, 10), 0u);
    // An empty window begins one past its own bar, so a loop from the begin to the bar runs zero
    // times.
    EXPECT_EQ(s.window_begin(1, 0), 2u) << "n <= 0: empty";
    // A look-back names one exact key: two back from key 2 is key 4, and the result is empty
    // instead of the nearest bar, while three back finds key 5 at index 1.
    EXPECT_FALSE(s.older(3, 2)) << "key 4 is missing";
    EXPECT_EQ(s.older(3, 3), 1u) << "key 5";
    EXPECT_EQ(s.older(4, 1), 3u);
    EXPECT_FALSE(s.older(0, 1)) << "nothing older than the oldest";
}

}  // namespace
