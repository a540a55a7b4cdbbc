// Every formula of the averages, bands, stop levels and oscillators against
// its Python reference over series 9901's day bars (values to 1e-4, marks
// exactly), and a refresh of the newest bars equal to a full computation.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "indicators/ChannelBands.h"
#include "indicators/MomentumOscillators.h"
#include "indicators/MovingAverages.h"
#include "indicators/RelativeStrength.h"
#include "indicators/Stochastics.h"
#include "indicators/StopLevels.h"
#include "indicators/reference_fixture.h"
#include "support/chart_series.h"

namespace {

using namespace indicators;
using Rows = std::vector<std::vector<double>>;

struct Output {
    Rows rows;
    std::vector<std::string> marks;
};

// Keeps a formula's value type V out of the signature, so that all formulas can run through one
// parameterized fixture. Both functions end in the same walk, so a difference between their
// outputs comes from the computed values.
struct Case {
    std::string name;
    std::string script;
    std::vector<int> periods;
    // Full computation from the oldest bar, then the signal walk.
    std::function<Output(const BarSeries&)> full;
    // Computation of the bars from `from` on, over values already computed
    // for a series whose newest bars then changed.
    std::function<Output(const BarSeries& before, const BarSeries& after, std::size_t from)> refresh;
};

// The letters must be spelled as the reference writes its marks, since expect_same compares the
// strings.
const char* text(Signal s) { return s == Signal::buy ? "B" : s == Signal::sell ? "S" : ""; }

// V: the values of one bar; formula(series, span<V>, from); flatten(V) -> the
// reference's columns; signal(series, values, prev, cur); valid(V) -> the
// record takes part in marks.
template <class V, class Formula, class Flatten, class SignalRule, class Valid>
Case make_case(std::string name, std::string script, std::vector<int> periods, Formula formula, Flatten flatten,
               SignalRule signal, Valid valid) {
    // Turns computed values into rows and marks. It is copied into both functions below together
    // with the rules it captures, since it is a local of make_case and the case outlives that
    // call.
    auto walk = [=](const BarSeries& s, const std::vector<V>& values) {
        Output out;
        // Signed, so that -1 can mean that no valid bar has been seen yet; index 0 is a real bar.
        std::ptrdiff_t prev = -1;
        out.marks.assign(s.size(), "");
        for (std::size_t i = 0; i < s.size(); ++i) {
            // The row is stored before the validity test, so the values of a bar that takes no
            // part in marks are still compared with the reference.
            out.rows.push_back(flatten(values[i]));
            if (!valid(values[i])) continue;
            // Compares with the last valid bar, which need not be the one just before. If bars 0
            // to 3 are invalid and 4 and 5 valid, bar 4 only becomes prev and bar 5 is the first
            // that can have a mark.
            if (prev >= 0) out.marks[i] = text(signal(s, values, static_cast<std::size_t>(prev), i));
            prev = static_cast<std::ptrdiff_t>(i);
        }
        return out;
    };
    Case c{name, script, periods, nullptr, nullptr};
    c.full = [=](const BarSeries& s) {
        std::vector<V> values(s.size());
        formula(s, std::span<V>(values), 0);
        return walk(s, values);
    };
    // The first pass fills the records from the old bars. After the resize those below `from` stay
    // as they were, while later ones may still hold old results, so the formula must overwrite
    // them and may build on the record at from - 1. The closing walk covers the whole series, so
    // marks are derived again from the final values.
    c.refresh = [=](const BarSeries& before, const BarSeries& after, std::size_t from) {
        std::vector<V> values(before.size());
        formula(before, std::span<V>(values), 0);
        values.resize(after.size());
        formula(after, std::span<V>(values), from);
        return walk(after, values);
    };
    return c;
}

template <class V, class Formula, class Flatten, class SignalRule>
Case make_case(std::string name, std::string script, std::vector<int> periods, Formula formula, Flatten flatten,
               SignalRule signal) {
    return make_case<V>(name, script, periods, formula, flatten, signal, [](const V&) { return true; });
}

// Generic in its second parameter, so that one object serves each value type. The marks come out
// empty, so the reference has to give empty marks for these formulas too.
auto no_signal = [](const BarSeries&, const auto&, std::size_t, std::size_t) { return Signal::none; };

template <std::size_t N>
std::vector<double> columns(const std::array<float, N>& a) {
    // The braces still pick the iterator-range constructor, because an iterator does not convert
    // to double. Each float is widened without loss.
    return {a.begin(), a.end()};
}

// At namespace scope these arrays can be named by lambdas that capture nothing, and their known
// sizes suit the fixed-extent spans. Each must hold the same numbers as the period list its cases
// send to the reference; usa_p serves both USA and WMA.
constexpr int usa_p[6] = {5, 10, 20, 40, 60, 90};
constexpr int tp_p[3] = {5, 10, 20};
constexpr int all_p[3] = {13, 8, 5};
constexpr int three_p[3] = {5, 10, 20};
constexpr int kst_p[4] = {10, 15, 20, 30};

const char* AB = "ref_averages_bands.py";
const char* OS = "ref_oscillators.py";

// The list after the script name goes to the reference only, and the formula gets its periods
// inside the lambda, so the two must be changed together. The flatten lambda must give its columns
// in the reference's order, since expect_same matches them by position.
std::vector<Case> cases() {
    std::vector<Case> out;
    out.push_back(make_case<AverageLines>(
            "USA", AB, {5, 10, 20, 40, 60, 90},
            [](auto& s, auto v, auto from) { usa_formula(s, std::span<const int, 6>(usa_p), v, from); },
            [](const AverageLines& v) { return std::vector<double>{v.ma1, v.ma2, v.ma3, v.ma4, v.ma5, v.ma6}; },
            [](auto&, auto& v, auto p, auto i) { return average_lines_signal(v[p], v[i]); }));
    out.push_back(make_case<AverageLines>(
            "WMA", AB, {5, 10, 20, 40, 60, 90},
            [](auto& s, auto v, auto from) { wma_formula(s, std::span<const int, 6>(usa_p), v, from); },
            [](const AverageLines& v) { return std::vector<double>{v.ma1, v.ma2, v.ma3, v.ma4, v.ma5, v.ma6}; },
            [](auto&, auto& v, auto p, auto i) { return average_lines_signal(v[p], v[i]); }));
    out.push_back(make_case<TypicalPriceValues>(
            "TypicalPrice", AB, {5, 10, 20},
            [](auto& s, auto v, auto from) { typical_price_formula(s, std::span<const int, 3>(tp_p), v, from); },
            [](const TypicalPriceValues& v) {
                return std::vector<double>{v.typical, v.at(0), v.at(1), v.at(2)};
            },
            [](auto&, auto& v, auto p, auto i) { return typical_price_signal(v[p], v[i]); }));
    // m3avg_formula takes no period, so the 13 reaches the reference alone. The same holds for the
    // single number given for GoldenKLine, CDP and ThreeCheckPoint.
    out.push_back(make_case<M3avgValues>(
            "M3avg", AB, {13}, [](auto& s, auto v, auto from) { m3avg_formula(s, v, from); },
            [](const M3avgValues& v) { return std::vector<double>{v.ma3, v.ma6, v.ma9, v.ma12, v.mean, v.diff}; },
            [](auto&, auto& v, auto p, auto i) { return m3avg_signal(v[p], v[i]); }));
    // Unlike the cases above, the mark depends on the close as well as on the line values, so the
    // rule also uses the series and reads the close of both bars.
    out.push_back(make_case<MaeValues>(
            "MAE", AB, {20, 5}, [](auto& s, auto v, auto from) { mae_formula(s, 20, 5, v, from); },
            [](const MaeValues& v) {
                return std::vector<double>{v.middle, v.upper, v.lower};
            },
            [](auto& s, auto& v, auto p, auto i) { return mae_signal(s.close(p), v[p], s.close(i), v[i]); }));
    out.push_back(make_case<AlfValues>(
            "ALF", AB, {5}, [](auto& s, auto v, auto from) { alf_formula(s, 5, v, from); },
            [](const AlfValues& v) { return std::vector<double>{v.value}; }, no_signal));
    // all_shown() serves twice: as the last column, written 1 or 0, and as the validity rule. Bars
    // where it is false have their numbers checked but neither get a mark nor act as the previous
    // bar.
    out.push_back(make_case<AlligatorValues>(
            "Alligator", AB, {13, 8, 5},
            [](auto& s, auto v, auto from) { alligator_formula(s, std::span<const int, 3>(all_p), v, from); },
            [](const AlligatorValues& v) {
                return std::vector<double>{v.median,   v.average[0], v.average[1], v.average[2],
                                           v.shown[0], v.shown[1],   v.shown[2],   v.all_shown() ? 1.0 : 0.0};
            },
            [](auto&, auto& v, auto p, auto i) { return alligator_signal(v[p], v[i]); },
            [](const AlligatorValues& v) { return v.all_shown(); }));
    // Only up2 and dn2 enter the mark rule, together with the close. The other fields, up1 and dn1
    // among them, are compared as values only.
    out.push_back(make_case<BolValues>(
            "BOL", AB, {20}, [](auto& s, auto v, auto from) { bol_formula(s, 20, v, from); },
            [](const BolValues& v) {
                return std::vector<double>{v.mean, v.last_sq_dev, v.std_dev, v.up2, v.dn2, v.up1, v.dn1};
            },
            [](auto& s, auto& v, auto p, auto i) {
                return band_signal(s.close(p), v[p].up2, v[p].dn2, s.close(i), v[i].up2, v[i].dn2);
            }));
    out.push_back(make_case<PriceChannelValues>(
            "PriceChannel", AB, {5}, [](auto& s, auto v, auto from) { price_channel_formula(s, 5, v, from); },
            [](const PriceChannelValues& v) {
                return std::vector<double>{v.upper, v.lower};
            },
            [](auto& s, auto& v, auto p, auto i) {
                return band_signal(s.close(p), v[p].upper, v[p].lower, s.close(i), v[i].upper, v[i].lower);
            }));
    out.push_back(make_case<GoldenKLineValues>(
            "GoldenKLine", AB, {1}, [](auto& s, auto v, auto from) { golden_k_line_formula(s, v, from); },
            [](const GoldenKLineValues& v) {
                return std::vector<double>{v.top, v.upper, v.middle, v.lower, v.bottom};
            },
            [](auto& s, auto& v, auto p, auto i) {
                return band_signal(s.close(p), v[p].top, v[p].bottom, s.close(i), v[i].top, v[i].bottom);
            }));
    out.push_back(make_case<KcValues>(
            "KC", AB, {10}, [](auto& s, auto v, auto from) { kc_formula(s, 10, v, from); },
            [](const KcValues& v) {
                return std::vector<double>{v.middle, v.mean_range, v.upper, v.lower};
            },
            [](auto& s, auto& v, auto p, auto i) {
                return band_signal(s.close(p), v[p].upper, v[p].lower, s.close(i), v[i].upper, v[i].lower);
            }));
    out.push_back(make_case<CdpValues>(
            "CDP", AB, {20}, [](auto& s, auto v, auto from) { cdp_formula(s, v, from); },
            [](const CdpValues& v) { return std::vector<double>{v.Pt, v.AH, v.NH, v.CDP, v.NL, v.AL}; }, no_signal));
    out.push_back(make_case<MikeBaseValues>(
            "MikeBase", AB, {5}, [](auto& s, auto v, auto from) { mike_base_formula(s, 5, v, from); },
            [](const MikeBaseValues& v) {
                return std::vector<double>{v.strong_resistance, v.middle_resistance, v.initial_resistance,
                                           v.initial_support,   v.middle_support,    v.strong_support};
            },
            [](auto& s, auto& v, auto p, auto i) {
                return band_signal(s.close(p), v[p].strong_resistance, v[p].strong_support, s.close(i),
                                   v[i].strong_resistance, v[i].strong_support);
            }));
    // trend is cast and reversal written as 1.0 or 0.0 because a braced list rejects the narrowing
    // conversion of an integer variable to double.
    out.push_back(make_case<SarValues>(
            "SAR", AB, {4}, [](auto& s, auto v, auto from) { sar_formula(s, 4, v, from); },
            [](const SarValues& v) {
                return std::vector<double>{v.af, v.ep, v.sar, static_cast<double>(v.trend), v.reversal ? 1.0 : 0.0};
            },
            no_signal));
    out.push_back(make_case<ThreeCheckPointValues>(
            "ThreeCheckPoint", AB, {1}, [](auto& s, auto v, auto from) { three_check_point_formula(s, v, from); },
            [](const ThreeCheckPointValues& v) {
                return std::vector<double>{v.middle, v.upper, v.lower};
            },
            [](auto& s, auto& v, auto p, auto i) {
                return band_signal(s.close(p), v[p].upper, v[p].lower, s.close(i), v[i].upper, v[i].lower);
            }));
    out.push_back(make_case<TowerValues>(
            "Tower", AB, {5, 10, 20},
            [](auto& s, auto v, auto from) {
                // This formula needs a starting state besides the records. A pass from the oldest
                // bar starts with 1; a later one takes tower_state from the record before `from`,
                // which refresh has left in place. With 100 bars and from = 98, that is record 97.
                tower_formula(s, 5, 10, 20, from > 0 ? v[from - 1].tower_state : 1, v, from);
            },
            [](const TowerValues& v) {
                return std::vector<double>{v.ref_high, v.ref_low, static_cast<double>(v.tower_state),
                                           v.ma1,      v.ma2,     v.ma3};
            },
            [](auto&, auto& v, auto p, auto i) {
                // The sign of crossing() for ma1 against ma2 decides: above 0 is a buy, below 0 a
                // sell, and 0 leaves the bar without a mark. ma3 is compared as a value but has no
                // part in the mark.
                return crossing(v[p].ma1, v[i].ma1, v[p].ma2, v[i].ma2) > 0   ? Signal::buy
                       : crossing(v[p].ma1, v[i].ma1, v[p].ma2, v[i].ma2) < 0 ? Signal::sell
                                                                              : Signal::none;
            }));
    out.push_back(make_case<KdValues>(
            "KD", OS, {9}, [](auto& s, auto v, auto from) { kd_formula(s, 9, v, from); },
            [](const KdValues& v) { return std::vector<double>{v.HH, v.LL, v.CLL, v.HHLL, v.RSV, v.K, v.D, v.J}; },
            [](auto&, auto& v, auto p, auto i) { return kd_signal(v[p], v[i]); }));
    out.push_back(make_case<QuickKdValues>(
            "QuickKD", OS, {9}, [](auto& s, auto v, auto from) { quick_kd_formula(s, 9, v, from); },
            [](const QuickKdValues& v) {
                return std::vector<double>{v.K, v.D, v.J};
            },
            [](auto&, auto& v, auto p, auto i) { return quick_kd_signal(v[p], v[i]); }));
    out.push_back(make_case<WmsValues>(
            "WMS", OS, {9}, [](auto& s, auto v, auto from) { wms_formula(s, 9, v, from); },
            [](const WmsValues& v) { return std::vector<double>{v.wms}; },
            [](auto&, auto& v, auto p, auto i) { return wms_signal(v[p], v[i]); }));
    out.push_back(make_case<StochRsiValues>(
            "StochRSI", OS, {6, 10}, [](auto& s, auto v, auto from) { stoch_rsi_formula(s, 6, 10, v, from); },
            [](const StochRsiValues& v) {
                return std::vector<double>{v.avg_gain, v.avg_loss, v.stoch_rsi, v.rsi};
            },
            [](auto&, auto& v, auto p, auto i) { return stoch_rsi_signal(v[p], v[i]); }));
    out.push_back(make_case<RsiValues>(
            "RSI", OS, {6, 4}, [](auto& s, auto v, auto from) { rsi_formula(s, 6, 4, v, from); },
            [](const RsiValues& v) {
                return std::vector<double>{v.avg_gain, v.avg_loss, v.rsi, v.signal_value};
            },
            [](auto&, auto& v, auto p, auto i) { return rsi_signal(v[p], v[i]); }));
    out.push_back(make_case<RmiValues>(
            "RMI", OS, {12}, [](auto& s, auto v, auto from) { rmi_formula(s, 12, v, from); },
            [](const RmiValues& v) {
                return std::vector<double>{v.up_move, v.down_move, v.up_sum, v.down_sum, v.rmi};
            },
            [](auto&, auto& v, auto p, auto i) { return rmi_signal(v[p], v[i]); }));
    out.push_back(make_case<CmoValues>(
            "CMO", OS, {6}, [](auto& s, auto v, auto from) { cmo_formula(s, 6, v, from); },
            [](const CmoValues& v) { return std::vector<double>{v.cmo}; },
            [](auto&, auto& v, auto p, auto i) { return cmo_signal(v[p], v[i]); }));
    out.push_back(make_case<MacdValues>(
            "MACD", OS, {12, 26, 9}, [](auto& s, auto v, auto from) { macd_formula(s, 12, 26, 9, v, from); },
            [](const MacdValues& v) {
                return std::vector<double>{v.demand, v.ema_short, v.ema_long, v.dif, v.macd, v.macd_bar};
            },
            [](auto&, auto& v, auto p, auto i) { return macd_signal(v[p], v[i]); }));
    // MTM, OSC and ROC share the record type ThreeLines and the periods in three_p, and have no
    // mark rule. They differ in the formula called and in the name given to the reference.
    out.push_back(make_case<ThreeLines>(
            "MTM", OS, {5, 10, 20},
            [](auto& s, auto v, auto from) { mtm_formula(s, std::span<const int, 3>(three_p), v, from); },
            [](const ThreeLines& v) {
                return std::vector<double>{v.value1, v.value2, v.value3};
            },
            no_signal));
    out.push_back(make_case<ThreeLines>(
            "OSC", OS, {5, 10, 20},
            [](auto& s, auto v, auto from) { osc_formula(s, std::span<const int, 3>(three_p), v, from); },
            [](const ThreeLines& v) {
                return std::vector<double>{v.value1, v.value2, v.value3};
            },
            no_signal));
    out.push_back(make_case<ThreeLines>(
            "ROC", OS, {5, 10, 20},
            [](auto& s, auto v, auto from) { roc_formula(s, std::span<const int, 3>(three_p), v, from); },
            [](const ThreeLines& v) {
                return std::vector<double>{v.value1, v.value2, v.value3};
            },
            no_signal));
    out.push_back(make_case<KstValues>(
            "KST", OS, {10, 15, 20, 30},
            [](auto& s, auto v, auto from) { kst_formula(s, std::span<const int, 4>(kst_p), v, from); },
            [](const KstValues& v) {
                // The columns are the whole ratio array, then the four values from at(), then kst.
                // They are appended in blocks, not interleaved by period, and the reference must
                // use the same order.
                std::vector<double> r = columns(v.ratio);
                for (std::size_t k = 0; k < 4; ++k) r.push_back(v.at(k));
                r.push_back(v.kst);
                return r;
            },
            no_signal));
    out.push_back(make_case<PriceOscillatorValues>(
            "PriceOscillator", OS, {6, 13},
            [](auto& s, auto v, auto from) { price_oscillator_formula(s, 6, 13, v, from); },
            [](const PriceOscillatorValues& v) {
                return std::vector<double>{v.ma_short, v.ma_long, v.oscillator};
            },
            [](auto&, auto& v, auto p, auto i) { return price_oscillator_signal(v[p], v[i]); }));
    return out;
}

// The tolerance is absolute, not scaled by the size of the value. With 0 a value may not differ at
// all, which is how the refresh test asks for identical results. want_signals needs an entry for
// each wanted row.
void expect_same(const Output& got, const Rows& want_rows, const std::vector<std::string>& want_signals,
                 const std::string& what, double tolerance) {
    ASSERT_EQ(got.rows.size(), want_rows.size()) << what;
    // Counts values and marks together and is tested between bars, so the last reported bar is
    // shown in full even if that goes past five.
    int reported = 0;
    for (std::size_t i = 0; i < want_rows.size() && reported < 5; ++i) {
        ASSERT_EQ(got.rows[i].size(), want_rows[i].size()) << what << " bar " << i;
        for (std::size_t k = 0; k < want_rows[i].size(); ++k) {
            if (std::abs(got.rows[i][k] - want_rows[i][k]) > tolerance) {
                ADD_FAILURE() << what << " bar " << i << " column " << k << ": " << got.rows[i][k] << " want "
                              << want_rows[i][k];
                ++reported;
            }
        }
        // Marks are compared as they stand, whatever the tolerance: a difference too small to fail
        // as a value still shows here if it turns a signal on or off.
        if (got.marks[i] != want_signals[i]) {
            ADD_FAILURE() << what << " bar " << i << " signal '" << got.marks[i] << "' want '" << want_signals[i]
                          << "'";
            ++reported;
        }
    }
}

class Formula : public ::testing::TestWithParam<Case> {};

TEST_P(Formula, MatchesItsReferenceOnSeries9901) {
    const Case& c = GetParam();
    const chart::BarMap bars = testsupport::chart_series::day_bars("9901");
    indicators_test::SeriesOf of(bars);
    const auto ref = indicators_test::run_reference(c.script, c.name, c.periods, of.series());
    // Stops when the reference itself failed, so that its message appears instead of a misleading
    // difference in bar counts.
    ASSERT_TRUE(ref.error.empty()) << ref.error;
    expect_same(c.full(of.series()), ref.rows, ref.marks, c.name, 1e-4);
}

// The newest bar changes in place, then a new bar arrives: a refresh from the
// second-newest bar (and from the newest) gives what a full computation gives.
TEST_P(Formula, RefreshOfTheNewestBarsEqualsAFullComputation) {
    const Case& c = GetParam();
    chart::BarMap before = testsupport::chart_series::day_bars("9901");
    indicators_test::SeriesOf old_series(before);
    // Each round starts from a fresh copy of the old bars. With back = 1 only the newest record is
    // recomputed, and it must not build on the stale result already in its place. With back = 2
    // the bar before it is recomputed as well and has to come out the same, although its prices
    // did not change.
    for (std::size_t back : {1u, 2u}) {
        chart::BarMap after = before;
        chart::Data_Base& newest = after[1];
        // A close of 100.00 becomes 103.10. High is raised only if the new close passes it, and
        // Change is worked out again from the close under key 2, so that the three fields stay
        // consistent.
        newest.Close = std::round((newest.Close * 1.031) * 100) / 100;
        newest.High = std::max(newest.High, newest.Close);
        newest.Change = std::round((newest.Close - after[2].Close) * 100) / 100;
        indicators_test::SeriesOf new_series(after);
        const std::size_t from = new_series.series().size() - back;
        // The yardstick here is our own full pass and not the Python reference, so only the effect
        // of starting late is tested; the formula itself is checked by the test above.
        const Output full = c.full(new_series.series());
        const Output refreshed = c.refresh(old_series.series(), new_series.series(), from);
        expect_same(refreshed, full.rows, full.marks, c.name + " refreshed from " + std::to_string(back), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(AllIndicators, Formula, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
