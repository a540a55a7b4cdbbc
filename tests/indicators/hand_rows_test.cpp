// The worked examples of the indicators as hand rows: small bar series,
// oldest first, and the values they must give.
#include <gtest/gtest.h>

#include "indicators/AroonSwing.h"
#include "indicators/CompositeOscillators.h"
#include "indicators/Deviation.h"
#include "indicators/Directional.h"
#include "indicators/MINR.h"
#include "indicators/MoneyFlow.h"
#include "indicators/Pressure.h"
#include "indicators/VolumeLines.h"

using namespace indicators;
using Bars = std::vector<chart::Data_Base>;

namespace {

// Arguments run open, high, low, close. Change is stored as given and not worked out from
// neighbouring closes, so a test whose indicator reads it must pass a change that fits its closes.
// Change defaults to 0 and volume to 1, so a bar written with prices alone is unchanged but still
// traded.
chart::Data_Base bar(double o, double h, double l, double c, double change = 0, double volume = 1,
                     std::string date = {}) {
    chart::Data_Base b;
    b.Open = o;
    b.High = h;
    b.Low = l;
    b.Close = c;
    b.Change = change;
    b.tQ = volume;
    b.Date = std::move(date);
    return b;
}

// A bar whose only meaning is its change (up, down or unchanged).
chart::Data_Base moved(double change) { return bar(10, 10, 10, 10, change); }

// Takes the bars by value, so the caller's vector survives and can be changed and run again, as
// the accelerator, Aroon and DMI tests do. F names the row type and must be spelled out by the
// caller; Calc is deduced from the lambda. The calculation fills the series in place and gets 0 as
// its second argument.
template <class F, class Calc>
ArraySeries<F> run(Bars bars, Calc calc) {
    ArraySeries<F> s(std::move(bars));
    calc(s, 0);
    return s;
}

// Absolute tolerance for expected values written out to about four decimals. Tests with exactly
// representable results use EXPECT_EQ instead.
constexpr float kTol = 1e-4f;

// Open is 0 throughout, and in each bar the close equals the middle of high and low: 10, 14, 12,
// 9. The rows therefore hold whichever of these two prices the means are taken from.
TEST(HandRows, AcceleratorOscillatorFourAndFiveBars) {
    Bars bars = {bar(0, 10.5, 9.5, 10), bar(0, 14.5, 13.5, 14), bar(0, 12.5, 11.5, 12), bar(0, 9.5, 8.5, 9)};
    auto s = run<AcceleratorOSC_Fields>(bars, [](auto& s, auto f) { AcceleratorOSC_calc(s, f, 2, 3); });
    struct Want {
        float ma1, ma2, diff, diff_ma, osc;
        int rising;
    };
    // Third row: the 2-bar mean is (14 + 12) / 2 = 13 and the 3-bar mean is (10 + 14 + 12) / 3 =
    // 12, so the difference is 1. Its own 2-bar mean is (0 + 1) / 2 = 0.5, which leaves 1 - 0.5 =
    // 0.5. Early rows average the bars present, as in (10 + 14) / 2 = 12 for both means of the
    // second row. An oscillator that stays at 0 still counts as rising.
    const Want want[] = {{10, 10, 0, 0, 0, 1},
                         {12, 12, 0, 0, 0, 1},
                         {13, 12, 1, 0.5f, 0.5f, 1},
                         {10.5f, 11.6667f, -1.1667f, -0.0833f, -1.0833f, 0}};
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& v = s.vals[i];
        EXPECT_NEAR(v.ma1, want[i].ma1, kTol) << i;
        EXPECT_NEAR(v.ma2, want[i].ma2, kTol) << i;
        EXPECT_NEAR(v.diff, want[i].diff, kTol) << i;
        EXPECT_NEAR(v.diff_ma, want[i].diff_ma, kTol) << i;
        EXPECT_NEAR(v.osc, want[i].osc, kTol) << i;
        EXPECT_EQ(v.rising, want[i].rising) << i;
    }
    EXPECT_TRUE(AcceleratorOSC_texts(s.vals[1], s.vals[2]).signal.empty());  // from 0: no crossing
    // The oscillator goes from 0.5 to -1.0833, from one side of 0 to the other.
    EXPECT_EQ(AcceleratorOSC_texts(s.vals[2], s.vals[3]).signal, kSell);

    // The fifth bar brings the way back up: means of 11 and 11.3333 differ by -0.3333, the mean
    // difference is (-1.1667 - 0.3333) / 2 = -0.75, and -0.3333 + 0.75 = 0.4167. Coming from
    // -1.0833 this crosses 0 upward and gives the buy.
    bars.push_back(bar(0, 13.5, 12.5, 13));
    s = run<AcceleratorOSC_Fields>(bars, [](auto& s, auto f) { AcceleratorOSC_calc(s, f, 2, 3); });
    const auto& n = s.vals[4];
    EXPECT_NEAR(n.ma1, 11, kTol);
    EXPECT_NEAR(n.ma2, 11.3333f, kTol);
    EXPECT_NEAR(n.diff, -0.3333f, kTol);
    EXPECT_NEAR(n.diff_ma, -0.75f, kTol);
    EXPECT_NEAR(n.osc, 0.4167f, kTol);
    EXPECT_EQ(n.rising, 1);
    EXPECT_EQ(AcceleratorOSC_texts(s.vals[3], n).signal, kBuy);
    // A period of 0 leaves its mean at 100.
    s = run<AcceleratorOSC_Fields>(bars, [](auto& s, auto f) { AcceleratorOSC_calc(s, f, 0, 3); });
    EXPECT_EQ(s.vals[2].ma1, 100);
    // The mean of the difference shares the first period with the fast mean, so a 0 there leaves
    // both at 100.
    EXPECT_EQ(s.vals[2].diff_ma, 100);
}

// The expected values are whole numbers because the result is cut, not rounded, so they can be
// compared exactly.
TEST(HandRows, UltimateOscillatorTruncatesTowardZero) {
    const Bars bars = {bar(0, 10, 8, 9, 1), bar(0, 11, 9, 10.5, 1.5), bar(0, 12, 10.5, 11, 0.5),
                       bar(0, 11.5, 9.5, 10, -1)};
    // Second value for period 1: the windows of 1, 2 and 4 bars give 1.5 / 2 = 0.75, 2.5 / 4 =
    // 0.625 and again 0.625, since just two bars exist. Weighted 4, 2, 1 that is 4.875 / 7 =
    // 0.6964, cut to 69 where rounding would give 70. With period 2 the windows all see the same
    // two bars: 62.5 becomes 62.
    const float want1[] = {50, 69, 43, 29}, want2[] = {50, 62, 56, 36};
    auto s1 = run<UltimateOscillator_Fields>(bars, [](auto& s, auto f) { UltimateOscillator_calc(s, f, 1); });
    auto s2 = run<UltimateOscillator_Fields>(bars, [](auto& s, auto f) { UltimateOscillator_calc(s, f, 2); });
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(s1.vals[i].uo, want1[i]) << i;
        EXPECT_EQ(s2.vals[i].uo, want2[i]) << i;
    }
    // A short window is scaled up to its full length: the buying pressures 1, 1.5 and 0.5 average
    // 1, times 4 is 4. The true ranges 2, 2 and 1.5 give 5.5 / 3 * 4 = 7.3333.
    EXPECT_NEAR(s1.vals[2].bp_sum_4n, 4, kTol);  // mean over the 3 bars present times 4
    EXPECT_NEAR(s1.vals[2].tr_sum_4n, 7.333333f, kTol);
    // A flat series has no range anywhere: 100.
    auto flat = run<UltimateOscillator_Fields>(Bars(5, bar(10, 10, 10, 10)),
                                               [](auto& s, auto f) { UltimateOscillator_calc(s, f, 7); });
    EXPECT_EQ(flat.vals[4].uo, 100);
}

TEST(HandRows, AtrAndItsGapDay) {
    const Bars bars = {bar(0, 10, 8, 9), bar(0, 11, 9, 10.5), bar(0, 12, 10.5, 11), bar(0, 11.5, 9.5, 10)};
    auto s = run<ATR_Fields>(bars, [](auto& s, auto f) { ATR_calc(s, f, 3); });
    // The oldest bar has no previous close and gets a true range of 0, yet it still counts in the
    // mean: (0 + 2) / 2 = 1, then (0 + 2 + 1.5) / 3 = 1.1667. It has left the 3-bar window by the
    // last bar: (2 + 1.5 + 2) / 3 = 1.8333.
    const float tr[] = {0, 2, 1.5f, 2}, atr[] = {0, 1, 1.1666666f, 1.8333334f};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(s.vals[i].true_range, tr[i]) << i;
        EXPECT_FLOAT_EQ(s.vals[i].atr, atr[i]) << i;
    }
    auto gap =
            run<ATR_Fields>(Bars{bar(0, 10, 9, 10), bar(0, 12, 11, 11.5)}, [](auto& s, auto f) { ATR_calc(s, f, 5); });
    // The bar's own range is 1, but its high of 12 lies 2 above the previous close of 10, and the
    // wider distance counts.
    EXPECT_EQ(gap.vals[1].true_range, 2);
}

TEST(HandRows, VhfMeasuresAgainstTheNewestClose) {
    const Bars bars = {bar(0, 13, 13, 13), bar(0, 12, 12, 12), bar(0, 14, 14, 14), bar(0, 10, 10, 10)};
    auto s = run<VHF_Fields>(bars, [](auto& s, auto f) { VHF_calc(s, f, 4); });
    // The closes 13, 12, 14, 10 span 14 - 10 = 4.
    EXPECT_FLOAT_EQ(s.vals[3].close_range, 4);
    // Distances are taken from the window's newest close, 10, and not from bar to bar: 3 + 2 + 4 +
    // 0 = 9, so the ratio is 4 / 9. One bar earlier the newest close is 14: a span of 2 over 1 + 2
    // + 0 gives 0.6667.
    EXPECT_FLOAT_EQ(s.vals[3].close_dev_sum, 9);
    EXPECT_NEAR(s.vals[3].vhf, 0.44444f, kTol);
    EXPECT_NEAR(s.vals[2].vhf, 0.66667f, kTol);
    EXPECT_EQ(s.vals[1].vhf, 1);
    // A single bar has neither span nor distance; 0 over 0 is reported as 1.
    EXPECT_EQ(s.vals[0].vhf, 1);
}

// The reference prices keep their decimals (whole numbers made the low's RWI
// negative whenever the low lay above the truncated high).
TEST(HandRows, RwiReferencePricesKeepTheirDecimals) {
    const Bars bars = {bar(0, 10.6, 10.1, 10.4), bar(0, 11.2, 10.3, 11.0), bar(0, 11.8, 10.9, 11.5)};
    auto s = run<RWI_Fields>(bars, [](auto& s, auto f) { RWI_calc(s, f, 2); });
    struct Want {
        float tr, atr, ref_low, ref_high, rwi_low, rwi_high;
    };
    // Second row: the references are the lowest low, 10.1, and the highest high, 11.2, of two
    // bars. The low's value is (11.2 - 10.3) / (0.7 * sqrt 2) = 0.90914 and the high's is (11.2 -
    // 10.1) / (0.7 * sqrt 2) = 1.11117. The oldest bar uses its own range of 0.5 as true range.
    const Want want[] = {{0.5f, 0.5f, 10.1f, 10.6f, 0.70711f, 0.70711f},
                         {0.9f, 0.7f, 10.1f, 11.2f, 0.90914f, 1.11117f},
                         {0.9f, 0.9f, 10.3f, 11.8f, 0.70711f, 1.17851f}};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& v = s.vals[i];
        EXPECT_NEAR(v.true_range, want[i].tr, kTol) << i;
        EXPECT_NEAR(v.atr, want[i].atr, kTol) << i;
        EXPECT_NEAR(v.ref_low, want[i].ref_low, kTol) << i;
        EXPECT_NEAR(v.ref_high, want[i].ref_high, kTol) << i;
        EXPECT_NEAR(v.rwi_low, want[i].rwi_low, kTol) << i;
        EXPECT_NEAR(v.rwi_high, want[i].rwi_high, kTol) << i;
        // This check guards the decimals: with the first bar's high cut from 10.6 to 10, the
        // distance to its low of 10.1 would be -0.1.
        EXPECT_GT(v.rwi_low, 0) << i;
    }
    auto flat = run<RWI_Fields>(Bars(3, bar(10, 10, 10, 10)), [](auto& s, auto f) { RWI_calc(s, f, 2); });
    // Without range the divisor would be 0, and both values are set to 1 instead.
    EXPECT_EQ(flat.vals[2].rwi_low, 1);
    EXPECT_EQ(flat.vals[2].rwi_high, 1);
}

TEST(HandRows, SwingIndexCases) {
    struct Case {
        const char* what;
        chart::Data_Base older, bar;
        float r, si;
    };
    // First case: the distances are 1.5 from the new high to the older close, 0.5 from the new low
    // to that close and 3 from the new high to the older low. The last is largest, so the divisor
    // is 3 plus a quarter of the older body of 0.5, or 3.125. The price terms add up to 1 + 0.5 +
    // 0.125 = 1.625, and 50 * 1.625 / 3.125 * 1.5 / 3 = 13. In the tie both distances are 0.75;
    // the other branch would give a divisor of 1 instead of 0.875.
    const Case cases[] = {
            {"the high against the older low", bar(10, 11, 9, 10.5), bar(10.5, 12, 10, 11.5), 3.125f, 13.0f},
            {"gap down: the B case", bar(10.5, 11, 10, 11), bar(9.5, 9.75, 9, 9.25), 1.5f, -38.8889f},
            {"A and Cr tie: A wins", bar(11, 11.5, 10, 10), bar(10.25, 10.75, 9.75, 10.5), 0.875f, 5.3571f},
            {"two bars of one price", bar(10, 10, 10, 10), bar(10, 10, 10, 10), 0, 0},
            {"older 10/12/9/11, newer 11/13/10/12", bar(10, 12, 9, 11), bar(11, 13, 10, 12), 4.25f, 13.7255f},
    };
    for (const auto& c : cases) {
        auto s = run<SwingIndex_Fields>(Bars{c.older, c.bar}, [](auto& s, auto f) { SwingIndex_calc(s, f, 1); });
        // The oldest bar has nothing to be compared with and stays at 0, so the running sum on the
        // next bar equals that bar's own value.
        EXPECT_EQ(s.vals[0].si, 0) << c.what;
        EXPECT_NEAR(s.vals[1].r, c.r, kTol) << c.what;
        EXPECT_NEAR(s.vals[1].si, c.si, kTol) << c.what;
        EXPECT_EQ(s.vals[1].asi, s.vals[1].si) << c.what;
    }
    auto three =
            run<SwingIndex_Fields>(Bars{bar(10, 11, 9, 10.5), bar(10.5, 12, 10, 11.5), bar(11.5, 11.75, 10.75, 11)},
                                   [](auto& s, auto f) { SwingIndex_calc(s, f, 14); });
    EXPECT_NEAR(three.vals[2].si, -3.125f, kTol);
    // The sum covers the bars present when the period of 14 is not yet filled: 0 + 13 - 3.125 =
    // 9.875.
    EXPECT_NEAR(three.vals[2].asi, 9.875f, kTol);
    EXPECT_EQ(three.vals[2].period, 14);
}

// The running on-balance volume is a double: past 2^24 a volume of 1 still
// counts (a 32-bit sum stayed at 16,777,216).
TEST(HandRows, ObvRunsInDoublePrecision) {
    // Volume is added on an up bar, taken off on a down bar and ignored on an unchanged one: 100,
    // 100 - 50 = 50, then still 50. The size of the change, here -2, plays no part.
    auto s = run<OBV_Fields>(Bars{bar(1, 1, 1, 1, 1, 100), bar(1, 1, 1, 1, -2, 50), bar(1, 1, 1, 1, 0, 30)},
                             [](auto& s, auto f) { OBV_calc(s, f, 1, 2, 3); });
    EXPECT_EQ(s.vals[0].obv, 100);
    EXPECT_EQ(s.vals[1].obv, 50);
    EXPECT_EQ(s.vals[2].obv, 50);
    EXPECT_FLOAT_EQ(s.vals[2].avg3, 200.0f / 3);
    auto big = run<OBV_Fields>(Bars{bar(1, 1, 1, 1, 1, 16777216), bar(1, 1, 1, 1, 1, 1)},
                               [](auto& s, auto f) { OBV_calc(s, f, 1, 2, 3); });
    EXPECT_EQ(big.vals[1].obv, 16777217.0);
    // The price-volume trend too; a previous close of 0 repeats the trend.
    auto pvt = run<PVT_Fields>(
            Bars{bar(1, 1, 1, 1, 1, 16777216), bar(2, 2, 2, 2, 1, 1), bar(0, 0, 0, 0, -2, 5), bar(1, 1, 1, 1, 1, 5)},
            [](auto& s, auto f) { PVT_calc(s, f, 1, 2, 3); });
    EXPECT_EQ(pvt.vals[0].pvt, 16777216.0);
    // The step is the change over the previous close times the volume, 1 / 1 * 1 = 1, which a
    // 32-bit float would lose at this size.
    EXPECT_EQ(pvt.vals[1].pvt, 16777217.0);
    EXPECT_EQ(pvt.vals[3].pvt, pvt.vals[2].pvt);
}

TEST(HandRows, VolumeBalanceAndVr) {
    auto vb = run<VB_Fields>(Bars{bar(1, 1, 1, 1, 1, 300), bar(1, 1, 1, 1, -1, 100), bar(1, 1, 1, 1, 0, 200)},
                             [](auto& s, auto f) { VB_calc(s, f, 3); });
    // Unchanged volume is split evenly between the two sides: (300 + 100) / (100 + 100) is 200
    // percent.
    EXPECT_FLOAT_EQ(vb.vals[2].vb, 200);
    EXPECT_FLOAT_EQ(vb.vals[0].vb, 100);  // no down, no flat bar
    auto down = run<VB_Fields>(Bars{bar(1, 1, 1, 1, -1, 300)}, [](auto& s, auto f) { VB_calc(s, f, 3); });
    EXPECT_EQ(down.vals[0].vb, 0);
    auto vr = run<VR_Fields>(Bars{bar(1, 1, 1, 1, -1, 300), bar(1, 1, 1, 1, 0, 0)},
                             [](auto& s, auto f) { VR_calc(s, f, 6); });
    EXPECT_EQ(vr.vals[0].value, 0);  // the oldest bar fell on volume
    auto up = run<VR_Fields>(Bars{bar(1, 1, 1, 1, 1, 300)}, [](auto& s, auto f) { VR_calc(s, f, 6); });
    EXPECT_EQ(up.vals[0].value, 100);
}

TEST(HandRows, MajorityOscillatorWeighsOlderBarsMore) {
    struct Case {
        const char* what;
        std::vector<double> changes;  // oldest first
        float value;
    };
    // The weights run from 1 for the bar itself to 5 for the oldest, and the signed sum is divided
    // by 18. All up gives 15 / 18 = 83.333 percent, so a full window does not reach 100. The
    // second case is 1 - 2 - 3 - 4 - 5 = -13, or -72.222; in the third the oldest bar alone
    // offsets much of the rest: -1 - 2 - 3 - 4 + 5 = -5, or -27.778.
    const Case cases[] = {
            {"a full window of up bars", {1, 1, 1, 1, 1}, 83.333f},
            {"own up, four older down", {-1, -1, -1, -1, 1}, -72.222f},
            {"own and three older down, oldest up", {1, -1, -1, -1, -1}, -27.778f},
            {"own up, four unchanged", {0, 0, 0, 0, 1}, 5.556f},
    };
    for (const auto& c : cases) {
        Bars bars;
        // The newest change comes last, so the value under test is the one at the back of the
        // series.
        for (double ch : c.changes) bars.push_back(moved(ch));
        auto s =
                run<MajorityOscillator_Fields>(bars, [](auto& s, auto f) { MajorityOscillator_calc(s, f, 5, 10, 20); });
        EXPECT_NEAR(s.vals.back().value1, c.value, 1e-3) << c.what;
    }
}

TEST(HandRows, AroonCountsBarsSinceTheExtremes) {
    Bars bars;
    for (int i = 0; i < 14; ++i) bars.push_back(bar(10, 10, 9, 9.5));
    // Index 13 is the newest bar, so 13 - 3 = 10 puts the peak three bars back: (14 - 3) / 14 is
    // 78.57 percent. The trough ten bars back gives (14 - 10) / 14, or 28.57, and the oscillator
    // is the difference.
    bars[14 - 1 - 3].High = 12;  // 3 bars back
    bars[14 - 1 - 10].Low = 8;   // 10 bars back
    auto s = run<Aroon_Fields>(bars, [](auto& s, auto f) { Aroon_calc(s, f, 14); });
    EXPECT_FLOAT_EQ(s.vals[13].up, 78.571426f);
    EXPECT_FLOAT_EQ(s.vals[13].down, 28.571428f);
    EXPECT_FLOAT_EQ(s.vals[13].oscillator, 50);
    EXPECT_EQ(s.vals[0].up, 100);
    // The first peak is flattened to the level of its neighbours so that the new one at the oldest
    // bar is the single highest high. It lies 13 bars back: (14 - 13) / 14.
    bars[14 - 1 - 3].High = 10;
    bars[0].High = 12;  // the oldest bar of a full window: 100/14, not 0
    s = run<Aroon_Fields>(bars, [](auto& s, auto f) { Aroon_calc(s, f, 14); });
    EXPECT_FLOAT_EQ(s.vals[13].up, 7.142857f);
}

TEST(HandRows, ZeroGuards) {
    // CCI: a run of one price has no deviation: 100.
    auto cci = run<CCI_Fields>(Bars(6, bar(10, 10, 10, 10)), [](auto& s, auto f) { CCI_calc(s, f, 5, 10); });
    EXPECT_EQ(cci.vals[5].cci1, 100);
    // BIAS at a mean of 0; the oldest bar deviates from nothing.
    auto bias =
            run<BIAS_Fields>(Bars{bar(0, 0, 0, 0), bar(5, 5, 5, 5)}, [](auto& s, auto f) { BIAS_calc(s, f, 1, 10); });
    EXPECT_EQ(bias.vals[0].bias1, 0);
    // EOM: no volume, no range, no older bar: 0.
    auto eom = run<EOM_Fields>(Bars{bar(1, 2, 1, 1.5, 0, 10), bar(1, 3, 2, 2, 0, 0), bar(1, 3, 3, 3, 0, 10)},
                               [](auto& s, auto f) { EOM_calc(s, f, 9, 14); });
    // The bars cover one guard apiece: the first has no older bar, the second no volume, the third
    // no range between high and low.
    for (const auto& v : eom.vals) EXPECT_EQ(v.eom, 0);
    // FI at a close of 0, TAPI at a close of 0 and without volume.
    auto fi = run<FI_Fields>(Bars{bar(0, 0, 0, 0, 1, 10)}, [](auto& s, auto f) { FI_calc(s, f, 13); });
    EXPECT_EQ(fi.vals[0].force, 0);
    auto tapi = run<TAPI_Fields>(Bars{bar(5, 5, 5, 5, 0, 10), bar(0, 0, 0, 0, 0, 10), bar(5, 5, 5, 5, 0, 0)},
                                 [](auto& s, auto f) { TAPI_calc(s, f, 9, 14); });
    EXPECT_EQ(tapi.vals[1].tapi, 0);
    // The 2 is the first bar's volume over its close, 10 / 5; the bar with a close of 0 adds 0 but
    // still counts in the divisor.
    EXPECT_FLOAT_EQ(tapi.vals[2].short_avg, 1);  // (2 + 0) / 2: the bar without volume is left out
    auto none = run<TAPI_Fields>(Bars{bar(5, 5, 5, 5, 0, 0)}, [](auto& s, auto f) { TAPI_calc(s, f, 9, 14); });
    // With no bar left to average, the mean is 0 and not 0 / 0.
    EXPECT_EQ(none.vals[0].short_avg, 0);
    // MFR without any flow: 100.
    auto mfr = run<MFR_Fields>(Bars(4, bar(5, 5, 5, 5, 0, 0)), [](auto& s, auto f) { MFR_calc(s, f, 6, 4); });
    EXPECT_EQ(mfr.vals[3].mfi, 100);
    // AR, BR: down terms summing to 0 give 0.
    auto ar = run<Pressure_Fields>(Bars{bar(9, 10, 9, 10)},
                                   [](auto& s, auto f) { Pressure_calc(s, f, PressureKind::AR, 13, 26, 42); });
    // Open equals low here, so the distance from open down to low, the divisor, is 0.
    EXPECT_EQ(ar.vals[0].value1, 0);
    auto arcr = run<Pressure_Fields>(Bars{bar(9, 10, 8, 9)},
                                     [](auto& s, auto f) { Pressure_calc(s, f, PressureKind::ARCR, 13, 26, 42); });
    EXPECT_NEAR(arcr.vals[0].value1, 2, kTol);
    // DPO: the comparison bar is N/2 + 1 older; without it, 0.
    Bars closes;
    // Eight bars are the fewest that give one result: with N = 12 the comparison bar is 12 / 2 + 1
    // = 7 older, so index 7 reaches index 0 and index 6 reaches nothing.
    for (int i = 0; i < 8; ++i) closes.push_back(bar(0, 0, 0, 10 + i));
    auto dpo = run<DPO_Fields>(closes, [](auto& s, auto f) { DPO_calc(s, f, 12); });
    EXPECT_EQ(dpo.vals[6].value, 0);
    EXPECT_EQ(dpo.vals[7].value, dpo.vals[7].ma - dpo.vals[0].ma);
    // Elder-ray: the oldest bar has no older close, so its powers are its prices.
    auto er = run<ElderRay_Fields>(closes, [](auto& s, auto f) { ElderRay_calc(s, f, 13, false); });
    EXPECT_EQ(er.vals[0].ma, 0);
}

TEST(HandRows, DmiNeedsTwoPeriodsAndOneMore) {
    Bars bars;
    // The modulo terms keep highs and lows moving unevenly while the close climbs slowly, so there
    // is directional movement to smooth.
    for (int i = 0; i < 43; ++i) bars.push_back(bar(10, 10.5 + (i % 3), 9.5 - (i % 2), 10 + 0.1 * i));
    auto s = run<DMI_Fields>(bars, [](auto& s, auto f) { DMI_calc(s, f, 14, 14); });
    int ready = 0;
    for (const auto& v : s.vals) ready += v.ready;
    // With both periods at 14 exactly one of the 43 bars is ready, the newest. Dropping it below
    // leaves none, which pins the threshold from both sides.
    EXPECT_EQ(ready, 1);
    EXPECT_TRUE(s.vals[42].ready);
    bars.pop_back();
    s = run<DMI_Fields>(bars, [](auto& s, auto f) { DMI_calc(s, f, 14, 14); });
    for (const auto& v : s.vals) EXPECT_FALSE(v.ready);
    // No movement at all: the smallest true range, no direction.
    auto still = run<DMI_Fields>(Bars(40, bar(10, 10, 10, 10)), [](auto& s, auto f) { DMI_calc(s, f, 5, 5); });
    // The range is kept above 0 because it serves as a divisor; the direction lines then come out
    // as a plain 0.
    EXPECT_GT(still.vals[30].true_range, 0);
    EXPECT_EQ(still.vals[30].plus_di, 0);
    EXPECT_EQ(still.vals[30].dx, 0);
}

TEST(HandRows, SignalRules) {
    struct Case {
        const char* what;
        std::string_view got, want;
    };
    // In these rows the second number is the one tested against the levels; the first is the same
    // throughout.
    MajorityRule_Fields r85{20, 85}, r80{20, 80}, r75{20, 75}, r20{20, 20}, r25{20, 25}, r15{20, 15};
    UltimateOscillator_Fields u15, u25, u20, u85, u75, u80;
    u15.uo = 15, u25.uo = 25, u20.uo = 20, u85.uo = 85, u75.uo = 75, u80.uo = 80;
    VB_Fields v49, v50, v51;
    v49.vb = 49, v50.vb = 50, v51.vb = 51;
    // The last two numbers are the short line and the long line. The long one stays at 35, so
    // going from 20 to 40 crosses it as well as giving the level signal.
    PSY_Fields p30{10, 10, 30, 35}, p40{10, 10, 40, 35}, p20{10, 10, 20, 35};
    FI_Fields fm1{13, 0, -1}, fp1{13, 0, 1}, f0{13, 0, 0};
    // The older row comes first, the newer second. A crossing needs both ends strictly beyond the
    // level: a row that starts or ends exactly on it, such as 85 to 80 or 20 to 25, gives an empty
    // signal.
    const Case cases[] = {
            {"majority rule 85 to 80", MajorityRule_texts(r85, r80).signal, ""},
            {"majority rule 85 to 75", MajorityRule_texts(r85, r75).signal, kSell},
            {"majority rule 20 to 25", MajorityRule_texts(r20, r25).signal, ""},
            {"majority rule 15 to 25", MajorityRule_texts(r15, r25).signal, kBuy},
            {"UO 15 to 25 rises through 20: a sell", UltimateOscillator_texts(u15, u25).signal, kSell},
            {"UO 85 to 75 falls through 80: a buy", UltimateOscillator_texts(u85, u75).signal, kBuy},
            {"UO 20 to 25", UltimateOscillator_texts(u20, u25).signal, ""},
            {"UO 15 to 20", UltimateOscillator_texts(u15, u20).signal, ""},
            {"UO 80 to 75", UltimateOscillator_texts(u80, u75).signal, ""},
            {"VB 49 to 51", VB_texts(v49, v51).signal, kBuy},
            {"VB 50 to 51", VB_texts(v50, v51).signal, ""},
            {"VB 49 to 50", VB_texts(v49, v50).signal, ""},
            {"VB 51 to 49: no sell mark", VB_texts(v51, v49).signal, ""},
            {"PSY 30 to 40", PSY_texts(p30, p40).signal, ""},
            {"PSY 20 to 40", PSY_texts(p20, p40).signal, kBuy},
            {"PSY crossing its long line", PSY_texts(p20, p40).cross, kBuy},
            {"FI -1 to 1", FI_texts(fm1, fp1).signal, kBuy},
            {"FI 1 to -1", FI_texts(fp1, fm1).signal, kSell},
            {"FI -1 to 0", FI_texts(fm1, f0).signal, ""},
            {"FI 0 to 1", FI_texts(f0, fp1).signal, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(HandRows, MinrWeeksAndSignals) {
    // Tuesday to Friday of one week, then the Sunday before and the Monday after.
    const Bars days = {bar(9, 9.5, 8.5, 9, 0, 1, "2024/01/07"),     bar(10, 11, 9, 10.5, 1, 5, "2024/01/09"),
                       bar(10.5, 12, 10, 11, 0.5, 6, "2024/01/10"), bar(11, 11.5, 8, 9, -2, 7, "2024/01/11"),
                       bar(9, 10, 8.5, 9.5, 0.5, 8, "2024/01/12"),  bar(9.5, 10, 9, 9.8, 0.3, 9, "2024/01/15")};
    // The pointers refer to the elements of days, which is const and lives to the end of the test,
    // so they stay valid.
    std::vector<const chart::Data_Base*> ptrs;
    for (const auto& d : days) ptrs.push_back(&d);
    std::vector<chart::Data_Base> weeks;
    std::vector<long> day_week;
    minr_build_weeks(ptrs, weeks, day_week);
    // A fatal check, since reading weeks[1] below needs at least two weeks.
    ASSERT_EQ(weeks.size(), 3u);
    const auto& w = weeks[1];
    EXPECT_EQ(w.Date, "2024/01/12");
    EXPECT_EQ(w.Close, 9.5);
    EXPECT_EQ(w.Open, 10);
    EXPECT_EQ(w.High, 12);
    EXPECT_EQ(w.Low, 8);
    // The day changes add up to 1 + 0.5 - 2 + 0.5 = 0. Subtracting the Sunday bar's close of 9
    // from 9.5 would give 0.5 instead.
    EXPECT_DOUBLE_EQ(w.Change, 0);
    // 5 + 6 + 7 + 8 = 26. The Sunday bar's volume of 1 is not in it: a week runs from Monday, and
    // Sunday closes the one before.
    EXPECT_EQ(w.tQ, 26);
    // One entry per day, holding the index of its week in weeks.
    EXPECT_EQ((std::vector<long>{0, 1, 1, 1, 1, 2}), day_week);
    // A day without a calendar date belongs to no week.
    const chart::Data_Base bad = bar(1, 1, 1, 1, 0, 1, "2024/02/30");
    // February 2024 has 29 days, so the date is well formed but does not exist. The outputs still
    // hold the earlier result here, and the call must replace it, not append to it.
    ptrs = {&bad};
    minr_build_weeks(ptrs, weeks, day_week);
    EXPECT_TRUE(weeks.empty());
    EXPECT_EQ(day_week[0], -1);

    // The week at 55 and a constant daily 55: both tests fire, the sell wins.
    MINR_Fields day, week;
    // 55 lies between 38 and 100 - 38 = 62, so the weekly value rules out neither side.
    day.rsi = day.near_high = day.near_low = day.far_high = day.far_low = 55;
    day.range_high = day.range_low = day.range_high_floor = day.range_low_ceiling = 55;
    week.rsi = 55;
    EXPECT_EQ(minr_raw_signal(day, week, 38), kSell);
    // Below the buy floor no buy; at or above 100 - N no sell.
    day.far_high = day.near_high = 99;
    day.range_low_ceiling = 99;
    // 30 is below 38. The check says just that no buy comes out; an empty signal or a sell would
    // both pass.
    week.rsi = 30;
    week.far_high = 99;
    day.rsi = 60;
    EXPECT_NE(minr_raw_signal(day, week, 38), kBuy);
    // 70 is above 100 - 38 = 62. The day row carries over from the case before, so fields not set
    // again keep their earlier values.
    week.rsi = 70;
    day.far_low = day.near_low = 0;
    day.range_high_floor = 0;
    week.far_low = 0;
    EXPECT_NE(minr_raw_signal(day, week, 38), kSell);
}

}  // namespace
