// Every indicator definition on the shared compute driver: on 9901, and on
// 9901 with bars of close 0 inside its history (no record, so their keys are
// missing), its records equal the plain formula's over the same bars and
// keys (checked against the references elsewhere); a refresh of the newest
// bar and a new bar in mode 1 equal a fresh rebuild; a cached stock gives
// what the bars give; hand-worked windows and look-backs across a missing
// key.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "indicators/AroonSwingIndicators.h"
#include "indicators/CompositeOscillatorIndicators.h"
#include "indicators/DeviationIndicators.h"
#include "indicators/DirectionalIndicators.h"
#include "indicators/MoneyFlowIndicators.h"
#include "indicators/PressureIndicators.h"
#include "indicators/VolumeLineIndicators.h"
#include "platform/Files.h"
#include "support/chart_series.h"

using namespace indicators;

namespace {

template <class Def>
using Plain = std::function<void(ArraySeries<typename Def::Record>&, std::size_t)>;

// The fields of a record as its formula writes them (periods and texts aside).
template <class Record>
const auto& fields_of(const Record& r) {
    if constexpr (std::is_base_of_v<MINR_Fields, Record>)
        return static_cast<const MINR_Fields&>(r);
    else
        return r;
}

template <class Def>
std::string texts_of(const typename Def::Record& r) {
    std::string t = r.signal;
    if constexpr (requires { r.cross_signal; }) t += "|" + r.cross_signal;
    return t;
}

// The driver's records against the plain formula's over the same bars,
// signals by the definition's own rule.
template <class Def>
void expect_driver_equals_plain(const chart::BarMap& bars, const typename chart::IndicatorCompute<Def>::Results& got,
                                const Plain<Def>& plain, const std::string& what) {
    using Record = typename Def::Record;
    std::vector<chart::Data_Base> list;
    std::vector<int> keys;
    for (auto it = bars.rbegin(); it != bars.rend(); ++it)
        if (it->second.Close > 0) {
            list.push_back(it->second);
            keys.push_back(it->first);
        }
    ArraySeries<Record> s(list, keys);
    plain(s, 0);
    const Record* prev = nullptr;
    ASSERT_EQ(got.size(), s.size()) << what;
    int reported = 0;
    for (std::size_t i = 0; i < s.size() && reported < 5; ++i) {
        Record& want = s.vals[i];
        if constexpr (requires(const Record& p, Record& c) { Def::mark(p, c); }) {
            if (prev) {
                want.signal.clear();
                Def::mark(*prev, want);
            }
        }
        prev = &want;
        const Record* r = got.find(keys[i]);
        ASSERT_NE(r, nullptr) << what << " key " << keys[i];
        const bool same_fields =
                static_cast<const typename Def::Record&>(*r) == want || fields_of(*r) == fields_of(want);
        if (!same_fields) {
            ADD_FAILURE() << what << ": the values of key " << keys[i] << " differ";
            ++reported;
        }
        if (i > 0 && texts_of<Def>(*r) != texts_of<Def>(want)) {
            ADD_FAILURE() << what << ": the texts of key " << keys[i] << " are [" << texts_of<Def>(*r) << "], not ["
                          << texts_of<Def>(want) << "]";
            ++reported;
        }
    }
}

template <class Def>
void expect_same_results(const typename chart::IndicatorCompute<Def>::Results& a,
                         const typename chart::IndicatorCompute<Def>::Results& b, const std::string& what) {
    ASSERT_EQ(a.size(), b.size()) << what;
    int reported = 0;
    for (auto it = b.begin(); it != b.end() && reported < 5; ++it) {
        const auto* r = a.find(it.key());
        ASSERT_NE(r, nullptr) << what << " key " << it.key();
        if (!(fields_of(*r) == fields_of(it.record())) || texts_of<Def>(*r) != texts_of<Def>(it.record())) {
            ADD_FAILURE() << what << ": key " << it.key() << " differs from a fresh rebuild (texts ["
                          << texts_of<Def>(*r) << "] and [" << texts_of<Def>(it.record()) << "])";
            ++reported;
        }
    }
}

// Series 9901, with gap: bars of close 0 at key 40 and keys 121 and 122.
chart::BarMap series_9901(bool with_gap) {
    chart::BarMap bars = testsupport::chart_series::day_bars("9901");
    if (with_gap)
        for (int key : {40, 121, 122}) bars[key].Close = 0;
    return bars;
}

template <class Def>
void check_definition(const std::string& name, Plain<Def> plain, bool with_gap) {
    SCOPED_TRACE(name + (with_gap ? " with missing keys" : ""));
    using Compute = chart::IndicatorCompute<Def>;
    chart::BarMap bars = series_9901(with_gap);
    Compute c;
    c.SetCacheEnabled(false);
    c.SetSource("9901", &bars, 0);
    c.SetRange(0, 1);
    c.ComputeDefault();
    expect_driver_equals_plain<Def>(bars, *c.GetResultMap(), plain, name + " rebuild");

    auto fresh = [&](const std::string& what) {
        Compute f;
        f.SetCacheEnabled(false);
        f.SetSource("9901", &bars, 0);
        f.SetRange(0, bars.newest_key());
        f.ComputeDefault();
        expect_same_results<Def>(*c.GetResultMap(), *f.GetResultMap(), name + " " + what);
    };
    // Trades on the newest bar: the same key refreshed twice.
    for (double step : {0.35, -0.8}) {
        auto& b = bars[1];
        b.Close += step;
        b.High = std::max(b.High, b.Close);
        b.Low = std::min(b.Low, b.Close);
        b.Change += step;
        b.tQ += 250;
        c.SetRange(1, 1);
        c.ComputeDefault();
        fresh("refresh");
    }
    // Today's first trade: a new newest bar.
    chart::Data_Base today = bars[1];
    today.Date = "2026/07/01";
    today.seq = 0;
    today.Open = today.High = today.Low = today.Close = bars[1].Close + 0.5;
    today.Change = 0.5;
    today.tQ = 12;
    bars[0] = today;
    c.SetRange(1, 0);
    c.ComputeDefault();
    fresh("new bar");
}

// The daily cache file of a stock from a full computation of its records,
// leaving out the newest `missing` days, in the file's own form.
template <class Def>
void write_cache(const std::string& stock, const chart::BarMap& bars, int missing) {
    chart::IndicatorCompute<Def> c;
    c.SetCacheEnabled(false);
    c.SetSource(stock, &bars, 0);
    c.SetRange(0, 1);
    c.ComputeDefault();
    std::string text;
    chart::SK_Buf_Base buf;
    for (auto it = c.GetResultMap()->begin(); it != c.GetResultMap()->end(); ++it) {
        if (it.key() <= missing) continue;
        auto r = it.record();
        buf.SetWriteMode(true);
        Def::transfer_fields(buf, r);
        text += r.bar->Date + "<" + std::string(Def::cache_tag) + ">" + buf.Text() + "</" +
                std::string(Def::cache_tag) + ">\r\n";
    }
    ASSERT_TRUE(platform::atomic_write(platform::path_under_base("TECH/DAILY/" + stock + ".dly"), text));
}

// A stock read from its daily cache shows what its bars give (the file
// keeps four decimals): the line of every record within 1e-3, the days the
// file lacks computed and every bar with a valid record.
template <class Def, class Line>
void check_cached(const std::string& name, Line line) {
    SCOPED_TRACE(name);
    const chart::BarMap bars = testsupport::chart_series::day_bars("9901");
    write_cache<Def>("9901", bars, 5);
    chart::IndicatorCompute<Def> cached, plain;
    plain.SetCacheEnabled(false);
    for (auto* c : {&cached, &plain}) {
        c->SetSource("9901", &bars, 0);
        c->SetRange(0, 1);
        c->ComputeDefault();
    }
    const auto& a = *cached.GetResultMap();
    const auto& b = *plain.GetResultMap();
    ASSERT_EQ(a.size(), b.size());
    EXPECT_TRUE(cached.cache_hit());
    int reported = 0;
    for (auto it = b.begin(); it != b.end() && reported < 5; ++it) {
        const auto& got = *a.find(it.key());
        const double want = line(it.record()), have = line(got);
        if (!got.valid || !(std::fabs(have - want) <= 1e-3 * std::max(1.0, std::fabs(want)))) {
            ADD_FAILURE() << "key " << it.key() << ": " << have << ", from the bars " << want;
            ++reported;
        }
    }
}

// A daily cache file with days missing between cached days (every third
// day of a stretch, and the newest two), each cached day's values shifted
// by `shift` before writing: the cached days keep the file's values and
// the missing days (and the driver's start day) get what the bars give. A formula that computed a run
// of days past a missing one would write over the cached days after it.
template <class Def, class Line, class Shift>
void check_cache_with_gaps(const std::string& name, Line line, Shift shift) {
    SCOPED_TRACE(name);
    const chart::BarMap bars = testsupport::chart_series::day_bars("9901");
    auto missing = [](int key) { return key <= 2 || (key >= 30 && key <= 300 && key % 3 == 0); };
    // The newest cached day is the driver's start record: computed too.
    auto computed = [&](int key) { return key <= 3 || missing(key); };
    chart::IndicatorCompute<Def> plain;
    plain.SetCacheEnabled(false);
    plain.SetSource("9901", &bars, 0);
    plain.SetRange(0, 1);
    plain.ComputeDefault();
    std::string text;
    chart::SK_Buf_Base buf;
    for (auto it = plain.GetResultMap()->begin(); it != plain.GetResultMap()->end(); ++it) {
        if (missing(it.key())) continue;
        auto r = it.record();
        shift(r);
        buf.SetWriteMode(true);
        Def::transfer_fields(buf, r);
        text += r.bar->Date + "<" + std::string(Def::cache_tag) + ">" + buf.Text() + "</" +
                std::string(Def::cache_tag) + ">\r\n";
    }
    ASSERT_TRUE(platform::atomic_write(platform::path_under_base("TECH/DAILY/9901.dly"), text));
    chart::IndicatorCompute<Def> cached;
    cached.SetSource("9901", &bars, 0);
    cached.SetRange(0, 1);
    cached.ComputeDefault();
    ASSERT_TRUE(cached.cache_hit());
    const auto& got = *cached.GetResultMap();
    int reported = 0;
    for (auto it = plain.GetResultMap()->begin(); it != plain.GetResultMap()->end() && reported < 5; ++it) {
        const auto* r = got.find(it.key());
        ASSERT_NE(r, nullptr) << "key " << it.key();
        const double want = line(it.record()), have = line(*r);
        const bool near = std::fabs(have - want) <= 1e-3 * std::max(1.0, std::fabs(want));
        if (computed(it.key()) != near) {
            ADD_FAILURE() << "key " << it.key() << (computed(it.key()) ? " (computed): " : " (cached): ") << have
                          << ", from the bars " << want;
            ++reported;
        }
    }
}

TEST(Driver, CachedDaysBetweenMissingDaysKeepTheFilesValues) {
    check_cache_with_gaps<BIAS>(
            "BIAS", [](const BIAS_Base& r) { return r.ma2; }, [](BIAS_Base& r) { r.ma2 += 5; });
    check_cache_with_gaps<VOL>(
            "VOL", [](const VOL_Base& r) { return r.avg1; }, [](VOL_Base& r) { r.avg1 += 1000; });
    check_cache_with_gaps<PSY>(
            "PSY", [](const PSY_Base& r) { return r.value1; }, [](PSY_Base& r) { r.value1 += 7; });
}

TEST(Driver, ACachedStockShowsWhatItsBarsGive) {
    check_cached<BIAS>("BIAS", [](const BIAS_Base& r) { return r.bias2; });
    check_cached<CCI>("CCI", [](const CCI_Base& r) { return r.cci1; });
    check_cached<DPO>("DPO", [](const DPO_Base& r) { return r.value; });
    check_cached<ElderRayBullish>("ElderRayBullish", [](const ElderRayBullish_Base& r) { return r.value; });
    check_cached<AcceleratorOSC>("AcceleratorOSC", [](const AcceleratorOSC_Base& r) { return r.osc; });
    check_cached<MajorityOscillator>("MajorityOscillator", [](const MajorityOscillator_Base& r) { return r.value3; });
    check_cached<PSY>("PSY", [](const PSY_Base& r) { return r.value1; });
    check_cached<Qstick>("Qstick", [](const Qstick_Base& r) { return r.qstick2; });
    check_cached<UltimateOscillator>("UltimateOscillator", [](const UltimateOscillator_Base& r) { return r.uo; });
    check_cached<ATR>("ATR", [](const ATR_Base& r) { return r.atr; });
    check_cached<DMI>("DMI", [](const DMI_Base& r) { return r.adxr; });
    check_cached<MINR>("MINR", [](const MINR_Base& r) { return r.rsi; });
    check_cached<VHF>("VHF", [](const VHF_Base& r) { return r.vhf; });
    check_cached<RWI>("RWI", [](const RWI_Base& r) { return r.rwi_high; });
    check_cached<Aroon>("Aroon", [](const Aroon_Base& r) { return r.up; });
    check_cached<AccuSwingIndex>("AccuSwingIndex", [](const AccuSwingIndex_Base& r) { return r.asi; });
    check_cached<VOL>("VOL", [](const VOL_Base& r) { return r.avg3; });
    check_cached<OBV>("OBV", [](const OBV_Base& r) { return r.avg3; });
    check_cached<PVT>("PVT", [](const PVT_Base& r) { return r.avg1; });
    check_cached<VB>("VB", [](const VB_Base& r) { return r.vb; });
    check_cached<VR>("VR", [](const VR_Base& r) { return r.value; });
    check_cached<ARCR>("ARCR", [](const ARCR_Base& r) { return r.value2; });
    check_cached<BR>("BR", [](const BR_Base& r) { return r.value3; });
    check_cached<MFR>("MFR", [](const MFR_Base& r) { return r.signal_line; });
    check_cached<EOM>("EOM", [](const EOM_Base& r) { return r.avg2; });
    check_cached<FI>("FI", [](const FI_Base& r) { return r.force_avg; });
    check_cached<TAPI>("TAPI", [](const TAPI_Base& r) { return r.long_avg; });
}

// A period longer than any history is computed as the driver's longest one,
// over the bars there are: INT_MAX gives what 1,000,000 gives, and neither
// overflows a look-back (period + 1, 2n + m) nor walks a day per period.
template <class Def>
void check_endless_period(const std::string& name) {
    SCOPED_TRACE(name);
    using Compute = chart::IndicatorCompute<Def>;
    const chart::BarMap bars = testsupport::chart_series::day_bars("9901");
    const auto run = [&](Compute& c, int period) {
        c.SetCacheEnabled(false);
        c.SetSource("9901", &bars, 0);
        c.SetRange(0, 1);
        chart::ParamMap p;
        for (std::size_t i = 0; i < Compute::param_count(); ++i) p[static_cast<int>(i) + 1] = period;
        c.Compute(p);
        for (std::size_t i = 0; i < std::min(Compute::param_count(), c.periods().size()); ++i)
            EXPECT_EQ(c.periods()[i], chart::kLongestPeriod) << period;
    };
    Compute endless, longest;
    run(endless, std::numeric_limits<int>::max());
    run(longest, chart::kLongestPeriod);
    EXPECT_FALSE(endless.GetResultMap()->empty());
    expect_same_results<Def>(*endless.GetResultMap(), *longest.GetResultMap(), name);
}

TEST(Driver, AnEndlessPeriodIsTakenAsTheLongest) {
    check_endless_period<BIAS>("BIAS");
    check_endless_period<CCI>("CCI");
    check_endless_period<DPO>("DPO");
    check_endless_period<ElderRayBearish>("ElderRayBearish");
    check_endless_period<ElderRayBullish>("ElderRayBullish");
    check_endless_period<AcceleratorOSC>("AcceleratorOSC");
    check_endless_period<MajorityOscillator>("MajorityOscillator");
    check_endless_period<MajorityRule>("MajorityRule");
    check_endless_period<PSY>("PSY");
    check_endless_period<Qstick>("Qstick");
    check_endless_period<UltimateOscillator>("UltimateOscillator");
    check_endless_period<ATR>("ATR");
    check_endless_period<DMI>("DMI");
    check_endless_period<MINR>("MINR");
    check_endless_period<VHF>("VHF");
    check_endless_period<RWI>("RWI");
    check_endless_period<Aroon>("Aroon");
    check_endless_period<AroonOscillator>("AroonOscillator");
    check_endless_period<AccuSwingIndex>("AccuSwingIndex");
    check_endless_period<SwingIndex>("SwingIndex");
    check_endless_period<VOL>("VOL");
    check_endless_period<OBV>("OBV");
    check_endless_period<PVT>("PVT");
    check_endless_period<VB>("VB");
    check_endless_period<VR>("VR");
    check_endless_period<AR>("AR");
    check_endless_period<ARCR>("ARCR");
    check_endless_period<BR>("BR");
    check_endless_period<MFR>("MFR");
    check_endless_period<EOM>("EOM");
    check_endless_period<FI>("FI");
    check_endless_period<TAPI>("TAPI");
}

TEST(Driver, EveryDefinitionEqualsItsFormulaAndRefreshesAsARebuild) {
    for (const bool with_gap : {false, true}) {
        check_definition<BIAS>(
                "BIAS", [](auto& s, auto f) { BIAS_calc(s, f, 5, 10); }, with_gap);
        check_definition<CCI>(
                "CCI", [](auto& s, auto f) { CCI_calc(s, f, 5, 10); }, with_gap);
        check_definition<DPO>(
                "DPO", [](auto& s, auto f) { DPO_calc(s, f, 5); }, with_gap);
        check_definition<ElderRayBearish>(
                "ElderRayBearish", [](auto& s, auto f) { ElderRay_calc(s, f, 13, false); }, with_gap);
        check_definition<ElderRayBullish>(
                "ElderRayBullish", [](auto& s, auto f) { ElderRay_calc(s, f, 13, true); }, with_gap);
        check_definition<AcceleratorOSC>(
                "AcceleratorOSC", [](auto& s, auto f) { AcceleratorOSC_calc(s, f, 5, 34); }, with_gap);
        check_definition<MajorityOscillator>(
                "MajorityOscillator", [](auto& s, auto f) { MajorityOscillator_calc(s, f, 5, 10, 20); }, with_gap);
        check_definition<MajorityRule>(
                "MajorityRule", [](auto& s, auto f) { MajorityRule_calc(s, f, 20); }, with_gap);
        check_definition<PSY>(
                "PSY", [](auto& s, auto f) { PSY_calc(s, f, 6, 13); }, with_gap);
        check_definition<Qstick>(
                "Qstick", [](auto& s, auto f) { Qstick_calc(s, f, 9, 14); }, with_gap);
        check_definition<UltimateOscillator>(
                "UltimateOscillator", [](auto& s, auto f) { UltimateOscillator_calc(s, f, 7); }, with_gap);
        check_definition<ATR>(
                "ATR", [](auto& s, auto f) { ATR_calc(s, f, 5); }, with_gap);
        check_definition<DMI>(
                "DMI", [](auto& s, auto f) { DMI_calc(s, f, 14, 14); }, with_gap);
        check_definition<MINR>(
                "MINR",
                [](auto& s, auto f) {
                    for (std::size_t i = f; i < s.size(); ++i) {
                        minr_formula(s, i, 12);
                        minr_ranges(s, i, MINR_Params{});
                    }
                    minr_weekly_pass(s, MINR_Params{});
                },
                with_gap);
        check_definition<VHF>(
                "VHF", [](auto& s, auto f) { VHF_calc(s, f, 5); }, with_gap);
        check_definition<RWI>(
                "RWI", [](auto& s, auto f) { RWI_calc(s, f, 5); }, with_gap);
    }
}

TEST(Driver, EveryVolumeAndFlowDefinitionEqualsItsFormulaAndRefreshesAsARebuild) {
    for (const bool with_gap : {false, true}) {
        check_definition<Aroon>(
                "Aroon", [](auto& s, auto f) { Aroon_calc(s, f, 20); }, with_gap);
        check_definition<AroonOscillator>(
                "AroonOscillator", [](auto& s, auto f) { Aroon_calc(s, f, 20); }, with_gap);
        check_definition<AccuSwingIndex>(
                "AccuSwingIndex", [](auto& s, auto f) { SwingIndex_calc(s, f, 1); }, with_gap);
        check_definition<SwingIndex>(
                "SwingIndex", [](auto& s, auto f) { SwingIndex_calc(s, f, 1); }, with_gap);
        check_definition<VOL>(
                "VOL", [](auto& s, auto f) { VOL_calc(s, f, 5, 10, 20); }, with_gap);
        check_definition<OBV>(
                "OBV", [](auto& s, auto f) { OBV_calc(s, f, 5, 10, 20); }, with_gap);
        check_definition<PVT>(
                "PVT", [](auto& s, auto f) { PVT_calc(s, f, 5, 10, 20); }, with_gap);
        check_definition<VB>(
                "VB", [](auto& s, auto f) { VB_calc(s, f, 14); }, with_gap);
        check_definition<VR>(
                "VR", [](auto& s, auto f) { VR_calc(s, f, 14); }, with_gap);
        check_definition<AR>(
                "AR", [](auto& s, auto f) { Pressure_calc(s, f, PressureKind::AR, 13, 26, 40); }, with_gap);
        check_definition<ARCR>(
                "ARCR", [](auto& s, auto f) { Pressure_calc(s, f, PressureKind::ARCR, 13, 26, 40); }, with_gap);
        check_definition<BR>(
                "BR", [](auto& s, auto f) { Pressure_calc(s, f, PressureKind::BR, 13, 26, 40); }, with_gap);
        check_definition<MFR>(
                "MFR", [](auto& s, auto f) { MFR_calc(s, f, 14, 9); }, with_gap);
        check_definition<EOM>(
                "EOM", [](auto& s, auto f) { EOM_calc(s, f, 9, 14); }, with_gap);
        check_definition<FI>(
                "FI", [](auto& s, auto f) { FI_calc(s, f, 13); }, with_gap);
        check_definition<TAPI>(
                "TAPI", [](auto& s, auto f) { TAPI_calc(s, f, 9, 14); }, with_gap);
    }
}

// A day's cache section as its definition reads and writes it: EOM's four
// fields (short and long period, short and long mean); VOL's means and VB's
// sums in double precision (16777217.25 is no float).
TEST(Driver, CacheSectionsReadTheirFieldsInTheirPrecision) {
    chart::SK_Buf_Base buf;
    {
        EOM::Record r{};
        buf.SetText("9,14,1.2500,-3.5000,", ',');
        EOM::transfer_fields(buf, r);
        EXPECT_EQ(r.periods[0], 9);
        EXPECT_EQ(r.periods[1], 14);
        EXPECT_EQ(r.avg1, 1.25f);
        EXPECT_EQ(r.avg2, -3.5f);
        buf.SetWriteMode(true);
        EOM::transfer_fields(buf, r);
        EXPECT_EQ(buf.Text(), "9,14,1.2500,-3.5000,");
        buf.SetWriteMode(false);
    }
    {
        VOL::Record r{};
        buf.SetText("5,10,20,16777217.2500,2.5000,30000001.7500,", ',');
        VOL::transfer_fields(buf, r);
        EXPECT_EQ(r.periods[2], 20);
        EXPECT_EQ(r.avg1, 16777217.25);
        EXPECT_EQ(r.avg2, 2.5);
        EXPECT_EQ(r.avg3, 30000001.75);
        buf.SetWriteMode(true);
        VOL::transfer_fields(buf, r);
        EXPECT_EQ(buf.Text(), "5,10,20,16777217.2500,2.5000,30000001.7500,");
        buf.SetWriteMode(false);
    }
    {
        VB::Record r{};
        buf.SetText("14,16777217.5000,33554433.2500,1.0000,87.2500,", ',');
        VB::transfer_fields(buf, r);
        EXPECT_EQ(r.periods[0], 14);
        EXPECT_EQ(r.up_sum, 16777217.5);
        EXPECT_EQ(r.down_sum, 33554433.25);
        EXPECT_EQ(r.flat_sum, 1.0);
        EXPECT_EQ(r.vb, 87.25f);
    }
}

}  // namespace

namespace {

// Eight day bars, key 8 the oldest; the bar under key 6 closed at 0, so it
// has no record and key 6 is missing from every window and look-back.
chart::BarMap bars_missing_key_6() {
    struct Row {
        int key;
        double open, high, low, close, change;
    };
    const Row rows[] = {{8, 100, 109, 99, 108, 0.5}, {7, 108, 112, 107, 108, 0}, {6, 0, 0, 0, 0, 0},
                        {5, 107, 110, 103, 104, -4}, {4, 104, 111, 102, 106, 2}, {3, 106, 107, 105, 106, 0},
                        {2, 106, 108, 104, 107, 1},  {1, 107, 108, 106, 107, 0}};
    chart::BarMap bars;
    for (const Row& r : rows) {
        chart::Data_Base& b = bars[r.key];
        b.seq = r.key;
        b.Date = "2026/03/1" + std::to_string(9 - r.key);
        b.Open = r.open;
        b.High = r.high;
        b.Low = r.low;
        b.Close = r.close;
        b.Change = r.change;
        b.tQ = 1000;
    }
    return bars;
}

template <class Def>
const typename Def::Record& record_at(chart::IndicatorCompute<Def>& c, const chart::BarMap& bars,
                                      std::vector<int> periods, int key) {
    c.SetCacheEnabled(false);
    c.SetSource("9901", &bars, 0);
    c.SetRange(0, 1);
    chart::ParamMap p;
    for (std::size_t i = 0; i < periods.size(); ++i) p[static_cast<int>(i) + 1] = periods[i];
    c.Compute(p);
    const auto* r = c.GetResultMap()->find(key);
    EXPECT_NE(r, nullptr) << "key " << key;
    static const typename Def::Record none{};
    return r ? *r : none;
}

}  // namespace

// A window of n keys holds only the records whose keys fall in it, and a
// look-back to a key without a record finds none.
TEST(Driver, WindowsAndLookBacksSkipAMissingKey) {
    const chart::BarMap bars = bars_missing_key_6();
    {
        chart::IndicatorCompute<BIAS> c;
        const auto& r = record_at(c, bars, {3, 3}, 5);
        EXPECT_EQ(c.GetResultMap()->find(6), nullptr) << "a close of 0 is no bar";
        // Keys 5 to 7 hold the closes 104 and 108.
        EXPECT_FLOAT_EQ(r.ma1, 106.0f);
        EXPECT_NEAR(r.bias1, (104.0 - 106.0) / 106.0 * 100.0, 1e-4);
    }
    {
        chart::IndicatorCompute<ATR> c;
        // No record under key 6: the true range of key 5 is 0.
        const auto& r5 = record_at(c, bars, {5}, 5);
        EXPECT_EQ(r5.true_range, 0.0f);
        EXPECT_EQ(r5.high_low, 0.0f);
        // Key 4 against key 5's close 104: 111 - 102 = 9; the window of keys
        // 4 to 8 holds 9, 0, 5 (key 7 against 108) and 0 (the oldest bar).
        const auto& r4 = *c.GetResultMap()->find(4);
        EXPECT_EQ(r4.true_range, 9.0f);
        EXPECT_FLOAT_EQ(r4.atr, 3.5f);
    }
    {
        chart::IndicatorCompute<Aroon> c;
        // Keys 4 to 6 hold keys 4 and 5: the highest high 111 and the lowest
        // low 102 are key 4's own (key 7's high 112 lies outside).
        const auto& r = record_at(c, bars, {3}, 4);
        EXPECT_FLOAT_EQ(r.up, 100.0f);
        EXPECT_FLOAT_EQ(r.down, 100.0f);
    }
    {
        chart::IndicatorCompute<SwingIndex> c;
        // No record one key older: SI and ASI 0.
        const auto& r = record_at(c, bars, {1}, 5);
        EXPECT_EQ(r.si, 0.0f);
        EXPECT_EQ(r.asi, 0.0f);
    }
}
