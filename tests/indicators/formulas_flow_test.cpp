// Every indicator's formula against its Python reference (written apart
// from the code), over a series with flat days, a day without volume and a
// large volume, and over one with keys missing inside its history; and
// every formula's pass from a later bar against a fresh pass over the
// whole series.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <cmath>
#include <cstdio>
#include "indicators/AroonSwing.h"
#include "indicators/CompositeOscillators.h"
#include "indicators/Deviation.h"
#include "indicators/Directional.h"
#include "indicators/MINR.h"
#include "indicators/MoneyFlow.h"
#include "indicators/Pressure.h"
#include "indicators/VolumeLines.h"
#include "indicators/reference_fixture.h"
#include "support/chart_series.h"

using namespace indicators;
using Bars = std::vector<chart::Data_Base>;

namespace {

// One bar's values and texts, in the column order of the reference.
struct Row {
    std::vector<double> values;
    std::vector<std::string> texts;
};
using Rows = std::vector<Row>;

// A deterministic day-bar series, oldest first, with rising, falling and
// flat days, a day without volume, and a volume large enough that a 32-bit
// running sum would lose units.
std::vector<chart::Data_Base> synthetic_series(int count, unsigned seed = 7) {
    std::vector<chart::Data_Base> bars;
    unsigned state = seed;
    // Linear congruential step in unsigned arithmetic, which wraps by definition, so with a 32-bit
    // unsigned a seed always gives the same series. The low bits of such a generator repeat with
    // short periods and are shifted away; the result lies in 0 to 65535.
    auto next = [&]() {
        state = state * 1103515245u + 12345u;
        return (state >> 8) & 0xFFFF;
    };
    double close = 100.0;
    int y = 2023, m = 1, d = 2;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int weekday = 1;  // 2023/01/02 was a Monday
    for (int i = 0; i < count; ++i) {
        chart::Data_Base b;
        char date[40];
        std::snprintf(date, sizeof date, "%04d/%02d/%02d", y, m, d);
        b.Date = date;
        // Drawn on flat days too, though only the other branch uses it. Apart from the length,
        // only seq depends on count, so a longer series with the same seed begins with the same
        // dates, prices and volumes. The later-bar test relies on this when it takes the 121-bar
        // series as the 120-bar one plus a new bar.
        const unsigned r = next();
        const double prev = close;
        if (i % 17 == 5) {
            // A flat day: every price the previous close.
            b.Open = b.High = b.Low = b.Close = close;
        } else {
            // r % 400 gives 0 to 399, so the move runs from -1.95 to 2.04: with 0, a close of
            // 100.00 becomes 98.05. The floor of 1.0 keeps closes positive however long the series
            // falls.
            const double move = (static_cast<double>(r % 400) - 195.0) / 100.0;
            close = std::max(1.0, std::round((close + move) * 100.0) / 100.0);
            b.Open = std::round((prev + (static_cast<double>(next() % 100) - 50.0) / 100.0) * 100.0) / 100.0;
            b.Close = close;
            // High starts from the larger and Low from the smaller of open and close, with 0 to
            // 1.49 added or taken away, so both prices stay inside the day's range. Each draw is
            // its own statement, which fixes the order of the draws.
            b.High = std::max(b.Open, b.Close) + static_cast<double>(next() % 150) / 100.0;
            b.Low = std::min(b.Open, b.Close) - static_cast<double>(next() % 150) / 100.0;
        }
        b.Change = i == 0 ? 0.5 : std::round((b.Close - prev) * 100.0) / 100.0;
        // Bars 11, 34, 57 and so on have no volume and skip the draw. The other volumes run from
        // 1000 to 2425795, which fits 32-bit unsigned arithmetic.
        b.tQ = i % 23 == 11 ? 0.0 : static_cast<double>(1000 + next() * 37);
        // Bars 20, 61, 102 and so on get an odd number above 2^24 = 16777216, where a 32-bit float
        // holds only even integers. Assigned last, it would win over a zero volume, but the two
        // patterns first meet at bar 471, past the lengths used here.
        if (i % 41 == 20) b.tQ = 20000001.0;
        b.seq = count - i;
        bars.push_back(b);
        // Next weekday.
        do {
            // 0 is Sunday and 6 Saturday. Date and weekday step together until a weekday is
            // reached: after Friday 2023/01/06 the loop runs three times and stops at Monday
            // 2023/01/09. The y % 4 leap test is exact for the years up to 2099.
            weekday = (weekday + 1) % 7;
            if (++d > kDays[m - 1] + ((m == 2 && y % 4 == 0) ? 1 : 0)) {
                d = 1;
                if (++m > 12) {
                    m = 1;
                    ++y;
                }
            }
        } while (weekday == 0 || weekday == 6);
    }
    return bars;
}

// The bars as a bar map, key 1 the newest (or under the given keys).
chart::BarMap map_of(const std::vector<chart::Data_Base>& bars, const std::vector<int>& keys = {}) {
    // Without keys, three bars get 3, 2, 1 from oldest to newest, the same numbers as seq. With
    // keys, there must be one for each bar, in the order of the bars.
    chart::BarMap map;
    int key = static_cast<int>(bars.size());
    for (std::size_t i = 0; i < bars.size(); ++i) map[keys.empty() ? key-- : keys[i]] = bars[i];
    return map;
}

// Puts our texts on the reference's number scale, so that texts and values go through one
// comparison. Whatever is neither kBuy nor kSell counts as 0.
double text_value(const std::string& t) { return t == kBuy ? 1.0 : t == kSell ? -1.0 : 0.0; }

// Every value within 1e-4 (relative above 1) and every text equal (the
// reference writes the texts as columns 1, -1, 0 after the values).
void expect_rows_match(const Rows& ours, const indicators_test::Reference& ref, const std::string& what) {
    ASSERT_TRUE(ref.error.empty()) << what << ": " << ref.error;
    ASSERT_EQ(ours.size(), ref.rows.size()) << what << ": bar count";
    // The limit is tested between bars, so the bar that reaches it still reports its remaining
    // columns. It keeps an early error in a running sum from being reported again for each later
    // bar.
    int reported = 0;
    for (std::size_t i = 0; i < ours.size() && reported < 8; ++i) {
        std::vector<double> a = ours[i].values;
        for (const auto& t : ours[i].texts) a.push_back(text_value(t));
        const auto& b = ref.rows[i];
        if (a.size() != b.size()) {
            ADD_FAILURE() << what << " bar " << i << ": " << a.size() << " columns, reference " << b.size();
            ++reported;
            continue;
        }
        for (std::size_t c = 0; c < a.size(); ++c) {
            // A reference value of 20000 allows a difference of 2, one of 0.3 allows 0.0001. Text
            // columns that differ do so by at least 1, so their comparison is exact in effect.
            const double tol = 1e-4 * std::max(1.0, std::fabs(b[c]));
            // Written as a negated <= so that a NaN on either side fails: comparisons with NaN are
            // false, and a plain > would let it through.
            if (!(std::fabs(a[c] - b[c]) <= tol)) {
                ADD_FAILURE() << what << " bar " << i << " column " << c << ": " << a[c] << ", reference " << b[c];
                ++reported;
            }
        }
    }
}

indicators_test::Reference reference_over(const std::string& script, const std::string& name,
                                          const std::vector<int>& periods, const chart::BarMap& map) {
    indicators_test::SeriesOf series(map);
    return indicators_test::run_reference(script, name, periods, series.series());
}

enum class TextCols { none, signal, cross, both };

// Hides a formula's field struct behind std::function, so that formulas with different result
// types can share one parameterized fixture. script and periods serve only to run the reference;
// name also labels the test.
struct Case {
    std::string script, name;
    std::vector<int> periods;
    // Over the bars under their keys (empty: consecutive).
    std::function<Rows(const Bars&, const std::vector<int>& keys)> full;
    // A full pass over `before`, then the bars replaced by `after` and a pass
    // from `from`.
    std::function<Rows(const Bars& before, const Bars& after, std::size_t from)> incremental;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Takes the series, whose vals it fills, and the index of the first bar to compute. The named
// signature settles the auto parameters of the generic lambdas in cases().
template <class F>
using Calc = std::function<void(ArraySeries<F>&, std::size_t)>;

// The texts of each bar: the rule between the previous valid bar and this
// one; the first valid bar gets none (MINR, whose texts come with its values,
// asks its rule for every bar).
template <class F, class Cols, class Rule>
Rows rows_of(const ArraySeries<F>& s, Cols cols, TextCols texts, Rule rule, std::function<bool(const F&)> valid,
             bool every_bar) {
    Rows rows;
    // Points at the last valid record inside s.vals, which is not resized in this loop. Invalid
    // bars do not move it: with bars invalid, valid, invalid, valid, and every_bar off, the second
    // gets empty texts and the fourth is compared with the second.
    const F* prev = nullptr;
    for (std::size_t i = 0; i < s.size(); ++i) {
        Row row;
        row.values = cols(s.vals[i]);
        Texts t;
        const bool ok = !valid || valid(s.vals[i]);
        // With every_bar set and no earlier valid bar, the bar is paired with itself, so the rule
        // still receives two usable records.
        if (ok && (prev || every_bar)) t = rule(prev ? *prev : s.vals[i], s.vals[i]);
        if (ok) prev = &s.vals[i];
        if (texts == TextCols::signal || texts == TextCols::both) row.texts.emplace_back(t.signal);
        if (texts == TextCols::cross || texts == TextCols::both) row.texts.emplace_back(t.cross);
        rows.push_back(std::move(row));
    }
    return rows;
}

// The default rule. Its C variadic signature accepts records of whichever field type, so one
// function pointer type can be make_case's default. rows_of still calls it, and the empty texts
// are dropped under TextCols::none.
Texts no_texts(...) { return {}; }

template <class F, class Cols, class Rule = Texts (*)(...)>
Case make_case(std::string script, std::string name, std::vector<int> periods, std::function<Calc<F>()> make_calc,
               Cols cols, TextCols texts = TextCols::none, Rule rule = no_texts,
               std::function<bool(const F&)> valid = {}, bool every_bar = false) {
    Case c{script, name, periods, {}, {}};
    // Captures by copy, because the arguments of make_case are gone by the time a test runs this.
    // make_calc() is called afresh on each run, so state created in the factory cannot pass from
    // one test to another.
    c.full = [=](const Bars& bars, const std::vector<int>& keys) {
        ArraySeries<F> s(bars, keys);
        make_calc()(s, 0);
        return rows_of(s, cols, texts, rule, valid, every_bar);
    };
    // One calculator does both passes, so state it keeps between passes is tested along with the
    // values. The bars are swapped while vals keeps the first pass's results, so a formula must
    // overwrite the records from `from` on and may build on the earlier ones.
    c.incremental = [=](const Bars& before, const Bars& after, std::size_t from) {
        ArraySeries<F> s(before);
        auto calc = make_calc();
        calc(s, 0);
        s.bars = after;
        s.vals.resize(after.size());
        calc(s, from);
        return rows_of(s, cols, texts, rule, valid, every_bar);
    };
    return c;
}

// Adapts a calculation that keeps nothing between passes to the factory make_case expects: each
// call hands out a copy of the same function.
template <class F>
std::function<Calc<F>()> stateless(Calc<F> calc) {
    return [calc] { return calc; };
}

// Where the lambda calls its formula with literal periods, they repeat the list sent to the
// reference; change both together. The value lambda must list the fields in the reference's column
// order, since they are matched by position. Listing intermediate fields lets a failure show which
// step went wrong.
std::vector<Case> cases() {
    using V = std::vector<double>;
    std::vector<Case> all;
    const std::string comp = "ref_composite.py", flow = "ref_volume_flow.py";
    all.push_back(make_case<BIAS_Fields>(
            comp, "BIAS", {5, 10}, stateless<BIAS_Fields>([](auto& s, auto f) { BIAS_calc(s, f, 5, 10); }),
            [](const BIAS_Fields& v) {
                return V{v.ma1, v.ma2, v.bias1, v.bias2, v.diff};
            },
            TextCols::cross, BIAS_texts));
    all.push_back(make_case<CCI_Fields>(
            comp, "CCI", {5, 10}, stateless<CCI_Fields>([](auto& s, auto f) { CCI_calc(s, f, 5, 10); }),
            [](const CCI_Fields& v) { return V{v.typical, v.ma1, v.ma2, v.mean_dev1, v.mean_dev2, v.cci1, v.cci2}; },
            TextCols::signal, CCI_texts));
    all.push_back(make_case<DPO_Fields>(comp, "DPO", {5},
                                        stateless<DPO_Fields>([](auto& s, auto f) { DPO_calc(s, f, 5); }),
                                        [](const DPO_Fields& v) {
                                            return V{v.ma, v.value};
                                        }));
    for (bool bull : {false, true})
        all.push_back(make_case<ElderRay_Fields>(
                comp, bull ? "ElderRayBullish" : "ElderRayBearish", {13},
                stateless<ElderRay_Fields>([bull](auto& s, auto f) { ElderRay_calc(s, f, 13, bull); }),
                [](const ElderRay_Fields& v) {
                    return V{v.ma, v.value};
                },
                TextCols::signal, ElderRay_texts));
    all.push_back(make_case<AcceleratorOSC_Fields>(
            comp, "AcceleratorOSC", {5, 34},
            stateless<AcceleratorOSC_Fields>([](auto& s, auto f) { AcceleratorOSC_calc(s, f, 5, 34); }),
            [](const AcceleratorOSC_Fields& v) { return V{v.ma1, v.ma2, v.diff, v.diff_ma, v.osc, double(v.rising)}; },
            TextCols::signal, AcceleratorOSC_texts));
    all.push_back(make_case<MajorityOscillator_Fields>(
            comp, "MajorityOscillator", {5, 10, 20},
            stateless<MajorityOscillator_Fields>([](auto& s, auto f) { MajorityOscillator_calc(s, f, 5, 10, 20); }),
            [](const MajorityOscillator_Fields& v) {
                return V{v.value1, v.value2, v.value3};
            }));
    all.push_back(make_case<MajorityRule_Fields>(
            comp, "MajorityRule", {13},
            stateless<MajorityRule_Fields>([](auto& s, auto f) { MajorityRule_calc(s, f, 13); }),
            [](const MajorityRule_Fields& v) { return V{v.value}; }, TextCols::signal, MajorityRule_texts));
    all.push_back(make_case<PSY_Fields>(
            comp, "PSY", {6, 13}, stateless<PSY_Fields>([](auto& s, auto f) { PSY_calc(s, f, 6, 13); }),
            [](const PSY_Fields& v) {
                return V{v.value1, v.value2};
            },
            TextCols::both, PSY_texts));
    all.push_back(make_case<Qstick_Fields>(
            comp, "Qstick", {9, 14}, stateless<Qstick_Fields>([](auto& s, auto f) { Qstick_calc(s, f, 9, 14); }),
            [](const Qstick_Fields& v) {
                return V{v.body, v.qstick1, v.qstick2};
            },
            TextCols::cross, Qstick_texts));
    all.push_back(make_case<UltimateOscillator_Fields>(
            comp, "UltimateOscillator", {7},
            stateless<UltimateOscillator_Fields>([](auto& s, auto f) { UltimateOscillator_calc(s, f, 7); }),
            [](const UltimateOscillator_Fields& v) {
                return V{v.buying_pressure, v.true_range, v.bp_sum_n,  v.tr_sum_n, v.bp_sum_2n,
                         v.tr_sum_2n,       v.bp_sum_4n,  v.tr_sum_4n, v.uo};
            },
            TextCols::signal, UltimateOscillator_texts));
    all.push_back(
            make_case<ATR_Fields>(comp, "ATR", {5}, stateless<ATR_Fields>([](auto& s, auto f) { ATR_calc(s, f, 5); }),
                                  [](const ATR_Fields& v) {
                                      return V{v.high_low, v.prev_close_high, v.prev_close_low, v.true_range, v.atr};
                                  }));
    // Values are checked on every bar, with ready itself as the last value column, but texts are
    // asked for only between ready bars. The first ready bar gets none, having no ready bar before
    // it.
    all.push_back(make_case<DMI_Fields>(
            comp, "DMI", {14, 14}, stateless<DMI_Fields>([](auto& s, auto f) { DMI_calc(s, f, 14, 14); }),
            [](const DMI_Fields& v) {
                return V{v.plus_dm,  v.minus_dm, v.true_range, v.sum_plus_dm, v.sum_minus_dm, v.sum_tr,       v.plus_di,
                         v.minus_di, v.dx,       v.adx,        v.adx_back,    v.adxr,         double(v.ready)};
            },
            TextCols::signal, DMI_texts,
            std::function<bool(const DMI_Fields&)>([](const DMI_Fields& v) { return v.ready; })));
    // The weeks object is created inside the factory, so each run starts with a new one and both
    // passes of an incremental run share it. Copies of the std::function must see the same object,
    // hence the shared_ptr. The formula takes its periods from MINR_Params{}, whose defaults must
    // agree with the five numbers sent to the reference.
    all.push_back(make_case<MINR_Fields>(
            comp, "MINR", {12, 16, 38, 8, 20},
            [] {
                auto weeks = std::make_shared<MINR_Weeks>();
                return Calc<MINR_Fields>([weeks](auto& s, auto f) { MINR_calc(s, f, MINR_Params{}, *weeks); });
            },
            [](const MINR_Fields& v) {
                return V{v.avg_gain,   v.avg_loss,  v.rsi,        v.week_rsi,         v.mid_price,
                         v.high_price, v.low_price, v.range_high, v.range_low,        v.near_high,
                         v.near_low,   v.far_high,  v.far_low,    v.range_high_floor, v.range_low_ceiling};
            },
            TextCols::signal,
            [](const MINR_Fields&, const MINR_Fields& c) {
                // The formula has already stored the text in the record, so the rule hands it on
                // and ignores the previous bar. every_bar is true below so that the first bar's
                // text is kept too.
                return Texts{c.minr_signal, {}};
            },
            std::function<bool(const MINR_Fields&)>{}, true));
    all.push_back(make_case<VHF_Fields>(comp, "VHF", {5},
                                        stateless<VHF_Fields>([](auto& s, auto f) { VHF_calc(s, f, 5); }),
                                        [](const VHF_Fields& v) {
                                            return V{v.high_close, v.low_close, v.close_range, v.close_dev_sum, v.vhf};
                                        }));
    all.push_back(make_case<RWI_Fields>(
            comp, "RWI", {5}, stateless<RWI_Fields>([](auto& s, auto f) { RWI_calc(s, f, 5); }),
            [](const RWI_Fields& v) { return V{v.true_range, v.atr, v.ref_low, v.ref_high, v.rwi_low, v.rwi_high}; }));

    all.push_back(make_case<Aroon_Fields>(flow, "Aroon", {20},
                                          stateless<Aroon_Fields>([](auto& s, auto f) { Aroon_calc(s, f, 20); }),
                                          [](const Aroon_Fields& v) {
                                              return V{v.up, v.down, v.oscillator};
                                          }));
    all.push_back(make_case<SwingIndex_Fields>(
            flow, "SwingIndex", {1}, stateless<SwingIndex_Fields>([](auto& s, auto f) { SwingIndex_calc(s, f, 1); }),
            [](const SwingIndex_Fields& v) {
                return V{v.high_to_prev_close,
                         v.low_to_prev_close,
                         v.high_to_prev_low,
                         v.prev_body_size,
                         v.close_change,
                         v.body,
                         v.prev_body,
                         v.numerator,
                         v.k,
                         v.limit,
                         v.r,
                         v.si,
                         v.asi};
            }));
    all.push_back(make_case<VOL_Fields>(
            flow, "VOL", {5, 10, 20}, stateless<VOL_Fields>([](auto& s, auto f) { VOL_calc(s, f, 5, 10, 20); }),
            [](const VOL_Fields& v) {
                return V{v.avg1, v.avg2, v.avg3};
            },
            TextCols::signal, VOL_texts));
    all.push_back(make_case<OBV_Fields>(
            flow, "OBV", {5, 10, 20}, stateless<OBV_Fields>([](auto& s, auto f) { OBV_calc(s, f, 5, 10, 20); }),
            [](const OBV_Fields& v) {
                return V{v.avg1, v.avg2, v.avg3, v.obv};
            },
            TextCols::signal, OBV_texts));
    all.push_back(make_case<PVT_Fields>(flow, "PVT", {5, 10, 20},
                                        stateless<PVT_Fields>([](auto& s, auto f) { PVT_calc(s, f, 5, 10, 20); }),
                                        [](const PVT_Fields& v) {
                                            return V{v.avg1, v.avg2, v.avg3, v.pvt};
                                        }));
    all.push_back(make_case<VB_Fields>(
            flow, "VB", {14}, stateless<VB_Fields>([](auto& s, auto f) { VB_calc(s, f, 14); }),
            [](const VB_Fields& v) {
                return V{v.up_sum, v.down_sum, v.flat_sum, v.vb};
            },
            TextCols::signal, VB_texts));
    all.push_back(make_case<VR_Fields>(
            flow, "VR", {6}, stateless<VR_Fields>([](auto& s, auto f) { VR_calc(s, f, 6); }),
            [](const VR_Fields& v) { return V{v.value}; }, TextCols::signal, VR_texts));
    const std::pair<const char*, PressureKind> kinds[] = {
            {"AR", PressureKind::AR}, {"ARCR", PressureKind::ARCR}, {"BR", PressureKind::BR}};
    // One formula serves three names, told apart by kind. The init-capture copies it into the
    // lambda, since C++17 does not allow a structured binding to be captured directly.
    for (const auto& [name, kind] : kinds)
        all.push_back(make_case<Pressure_Fields>(
                flow, name, {13, 26, 42},
                stateless<Pressure_Fields>([kind = kind](auto& s, auto f) { Pressure_calc(s, f, kind, 13, 26, 42); }),
                [](const Pressure_Fields& v) {
                    return V{v.up_term, v.down_term, v.value1, v.value2, v.value3};
                }));
    all.push_back(make_case<MFR_Fields>(
            flow, "MFR", {6, 4}, stateless<MFR_Fields>([](auto& s, auto f) { MFR_calc(s, f, 6, 4); }),
            [](const MFR_Fields& v) {
                return V{v.typical_price, v.money_flow, v.pos_flow, v.neg_flow, v.mfi, v.signal_line};
            },
            TextCols::both, MFR_texts));
    all.push_back(make_case<EOM_Fields>(
            flow, "EOM", {9, 14}, stateless<EOM_Fields>([](auto& s, auto f) { EOM_calc(s, f, 9, 14); }),
            [](const EOM_Fields& v) {
                return V{v.mid_move, v.eom, v.avg1, v.avg2};
            },
            TextCols::signal, EOM_texts));
    all.push_back(make_case<FI_Fields>(
            flow, "FI", {13}, stateless<FI_Fields>([](auto& s, auto f) { FI_calc(s, f, 13); }),
            [](const FI_Fields& v) {
                return V{v.force, v.force_avg};
            },
            TextCols::signal, FI_texts));
    all.push_back(make_case<TAPI_Fields>(
            flow, "TAPI", {9, 14}, stateless<TAPI_Fields>([](auto& s, auto f) { TAPI_calc(s, f, 9, 14); }),
            [](const TAPI_Fields& v) {
                return V{v.tapi, v.short_avg, v.long_avg};
            },
            TextCols::signal, TAPI_texts));
    return all;
}

class FlowFormula : public ::testing::TestWithParam<Case> {};

// The bars of a peer series, oldest first.
Bars series_bars(const std::string& id) {
    // Keys count back from the newest bar, so the reverse walk gives oldest first. The keys
    // themselves are dropped, and map_of later numbers the bars without gaps.
    const chart::BarMap map = testsupport::chart_series::day_bars(id);
    Bars bars;
    for (auto it = map.rbegin(); it != map.rend(); ++it) bars.push_back(it->second);
    return bars;
}

TEST_P(FlowFormula, MatchesItsReferenceOnTheStockSeries) {
    const auto& c = GetParam();
    const Bars bars = series_bars("9901");
    expect_rows_match(c.full(bars, {}), reference_over(c.script, c.name, c.periods, map_of(bars)), c.name);
}

TEST_P(FlowFormula, MatchesItsReferenceOnTheIndexSeries) {
    const auto& c = GetParam();
    const Bars bars = series_bars("1000");
    expect_rows_match(c.full(bars, {}), reference_over(c.script, c.name, c.periods, map_of(bars)), c.name);
}

// Keys missing inside the history (bars of close 0, which have no record):
// one alone, three in a row, and one near the oldest bar. Every window of
// keys holds fewer bars there and every look-back to a missing key finds
// none.
TEST_P(FlowFormula, MatchesItsReferenceAcrossMissingKeys) {
    const auto& c = GetParam();
    const Bars all = synthetic_series(260);
    Bars bars;
    std::vector<int> keys;
    for (std::size_t i = 0; i < all.size(); ++i) {
        // Index 0 has key 260 and the last index key 1. Five keys are left out, so 255 bars remain
        // under their old numbers. A bar after a gap keeps its Change against the dropped day.
        const int key = static_cast<int>(all.size() - i);
        if (key == 250 || key == 120 || (key >= 60 && key <= 62)) continue;
        bars.push_back(all[i]);
        keys.push_back(key);
    }
    expect_rows_match(c.full(bars, keys), reference_over(c.script, c.name, c.periods, map_of(bars, keys)),
                      c.name + " across missing keys");
}

// A short series with a running volume past 2^24, where a 32-bit sum would
// drop single units.
TEST_P(FlowFormula, MatchesItsReferenceOnALargeVolumeSeries) {
    const auto& c = GetParam();
    const Bars bars = synthetic_series(260);
    expect_rows_match(c.full(bars, {}), reference_over(c.script, c.name, c.periods, map_of(bars)), c.name);
}

// A refresh of the newest bar, and a new bar, computed from the bar before
// the newest give what a pass over the whole series gives.
TEST_P(FlowFormula, PassFromALaterBarEqualsAFullPass) {
    const auto& c = GetParam();
    Bars before = synthetic_series(120);
    Bars refreshed = before;
    auto& newest = refreshed.back();
    // Close and Change rise by the same 1.25, so Change stays the distance to the close before.
    // High ends above the new Close, and Low stays valid because Close only rises.
    newest.Close += 1.25;
    newest.High = std::max(newest.High, newest.Close) + 0.5;
    newest.Change += 1.25;
    newest.tQ += 5000;
    const auto expect_same = [&](const Rows& got, const Rows& want, const char* what) {
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            // Doubles are compared exactly: a pass from a later bar has to arrive at the same
            // numbers as the full pass, not merely come close.
            EXPECT_EQ(got[i].values, want[i].values) << c.name << " " << what << " bar " << i;
            EXPECT_EQ(got[i].texts, want[i].texts) << c.name << " " << what << " bar " << i;
        }
    };
    // The 120 bars have indexes 0 to 119, so this pass starts at 118, one before the changed bar.
    // The pass below starts at 119, the last old bar, with the new bar at 120.
    expect_same(c.incremental(before, refreshed, refreshed.size() - 2), c.full(refreshed, {}), "refresh");
    Bars grown = synthetic_series(121);
    expect_same(c.incremental(before, grown, before.size() - 1), c.full(grown, {}), "new bar");
}

// The case name becomes part of the test name, so it has to be unique in the list and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(All, FlowFormula, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
