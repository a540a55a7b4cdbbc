// Every indicator definition on the compute driver, over series 9901's day
// bars: a full computation against the Python reference (values to 1e-4,
// marks exactly); after each trade on the newest bar and after a new bar,
// a refresh equal to a fresh full computation (values, marks and the
// signal index); and on a stock with a daily cache file, the values of a
// fresh full computation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "indicators/ChannelBandIndicators.h"
#include "indicators/MomentumOscillatorIndicators.h"
#include "indicators/MovingAverageIndicators.h"
#include "indicators/RelativeStrengthIndicators.h"
#include "indicators/StochasticIndicators.h"
#include "indicators/StopLevelIndicators.h"
#include "indicators/reference_fixture.h"
#include "indicators/value_columns.h"
#include "platform/Files.h"
#include "support/chart_series.h"
#include "support/test_home.h"

namespace {

using namespace indicators;
using indicators_test::columns;

// Each indicator's reference: its name, the reference script that
// computes it and the periods both are run with.
template <class Def>
struct Reference;
#define REFERENCE(DEF, SCRIPT, ...)                                 \
    template <>                                                     \
    struct Reference<DEF> {                                         \
        static constexpr const char* name = #DEF;                   \
        static constexpr const char* script = SCRIPT;               \
        static std::vector<int> periods() { return {__VA_ARGS__}; } \
    };
#define AB "ref_averages_bands.py"
#define OS "ref_oscillators.py"
REFERENCE(USA, AB, 5, 10, 20, 40, 60, 90)
REFERENCE(WMA, AB, 5, 10, 20, 40, 60, 90)
REFERENCE(TypicalPrice, AB, 5, 10, 20)
REFERENCE(M3avg, AB, 13)
REFERENCE(MAE, AB, 20, 5)
REFERENCE(ALF, AB, 5)
REFERENCE(Alligator, AB, 13, 8, 5)
REFERENCE(BOL, AB, 20)
REFERENCE(PriceChannel, AB, 5)
REFERENCE(GoldenKLine, AB, 1)
REFERENCE(KC, AB, 10)
REFERENCE(CDP, AB, 20)
REFERENCE(MikeBase, AB, 5)
REFERENCE(SAR, AB, 4)
REFERENCE(ThreeCheckPoint, AB, 1)
REFERENCE(Tower, AB, 5, 10, 20)
REFERENCE(KD, OS, 9)
REFERENCE(QuickKD, OS, 9)
REFERENCE(WMS, OS, 9)
REFERENCE(StochRSI, OS, 6, 10)
REFERENCE(RSI, OS, 6, 4)
REFERENCE(RMI, OS, 12)
REFERENCE(CMO, OS, 6)
REFERENCE(MACD, OS, 12, 26, 9)
REFERENCE(MTM, OS, 5, 10, 20)
REFERENCE(OSC, OS, 5, 10, 20)
REFERENCE(ROC, OS, 5, 10, 20)
REFERENCE(KST, OS, 10, 15, 20, 30)
REFERENCE(PriceOscillator, OS, 6, 13)
#undef REFERENCE

template <class Def>
chart::ParamMap params() {
    chart::ParamMap p;
    int n = 1;
    for (int v : Reference<Def>::periods()) p[n++] = v;
    return p;
}

struct Output {
    std::vector<int> keys;
    std::vector<indicators_test::Columns> rows;
    std::vector<std::string> marks;
};

template <class Def>
Output output_of(const chart::IndicatorCompute<Def>& compute) {
    Output out;
    const auto& map = *compute.GetResultMap();
    if (map.empty()) return out;
    auto it = map.end();
    do {
        --it;
        const auto& r = it.record();
        out.keys.push_back(it.key());
        out.rows.push_back(columns(r));
        out.marks.push_back(r.signal == chart::kBuySignal ? "B" : r.signal == chart::kSellSignal ? "S" : "");
    } while (it != map.begin());
    return out;
}

template <class Def>
void run_full(chart::IndicatorCompute<Def>& compute, const chart::BarMap& bars, const std::string& stock = "9901") {
    compute.SetSource(stock, &bars, 0);
    compute.SetRange(0, bars.newest_key());
    compute.Compute(params<Def>());
}

// skip(key, column): a value the comparison leaves out.
using Skip = bool (*)(int key, std::size_t column);
bool skip_none(int, std::size_t) { return false; }

void expect_rows(const Output& got, const std::vector<indicators_test::Columns>& rows,
                 const std::vector<std::string>& marks, double tolerance, const std::string& what,
                 bool check_signals = true, Skip skip = skip_none) {
    ASSERT_EQ(got.rows.size(), rows.size()) << what;
    int reported = 0;
    for (std::size_t i = 0; i < rows.size() && reported < 6; ++i) {
        ASSERT_EQ(got.rows[i].size(), rows[i].size()) << what;
        for (std::size_t k = 0; k < rows[i].size(); ++k)
            if (!skip(got.keys[i], k) && !(std::abs(got.rows[i][k] - rows[i][k]) <= tolerance)) {
                ADD_FAILURE() << what << ": bar key " << got.keys[i] << " column " << k << " is " << got.rows[i][k]
                              << ", want " << rows[i][k];
                ++reported;
            }
        if (check_signals && got.marks[i] != marks[i]) {
            ADD_FAILURE() << what << ": bar key " << got.keys[i] << " signal '" << got.marks[i] << "', want '"
                          << marks[i] << "'";
            ++reported;
        }
    }
}

template <class Def>
void expect_same_as_full(const chart::IndicatorCompute<Def>& refreshed, const chart::BarMap& bars,
                         const std::string& what) {
    chart::IndicatorCompute<Def> fresh;
    fresh.SetCacheEnabled(false);
    fresh.SetSource("9901", &bars, 0);
    fresh.SetRange(0, bars.newest_key());
    fresh.Compute(params<Def>());
    const Output want = output_of(fresh);
    expect_rows(output_of(refreshed), want.rows, want.marks, 0, what);
    EXPECT_EQ(refreshed.signal_map(), fresh.signal_map()) << what << ": the signal index";
}

template <class Def>
class Definition : public ::testing::Test {
protected:
    void SetUp() override { testsupport::clear_test_home(); }
};

struct Names {
    template <class Def>
    static std::string GetName(int) {
        return Reference<Def>::name;
    }
};

using AllDefinitions = ::testing::Types<USA, WMA, TypicalPrice, M3avg, MAE, ALF, Alligator, BOL, PriceChannel,
                                        GoldenKLine, KC, CDP, MikeBase, SAR, ThreeCheckPoint, Tower, KD, QuickKD, WMS,
                                        StochRSI, RSI, RMI, CMO, MACD, MTM, OSC, ROC, KST, PriceOscillator>;
TYPED_TEST_SUITE(Definition, AllDefinitions, Names);

TYPED_TEST(Definition, FullComputationMatchesTheReferenceOn9901) {
    using Def = TypeParam;
    const chart::BarMap bars = testsupport::chart_series::day_bars("9901");
    chart::IndicatorCompute<Def> compute;
    run_full(compute, bars);
    indicators_test::SeriesOf of(bars);
    const auto ref = indicators_test::run_reference(Reference<Def>::script, Reference<Def>::name,
                                                    Reference<Def>::periods(), of.series());
    ASSERT_TRUE(ref.error.empty()) << ref.error;
    expect_rows(output_of(compute), ref.rows, ref.marks, 1e-4, Reference<Def>::name);
    for (const auto& [key, text] : compute.signal_map()) EXPECT_FALSE(text.empty()) << key;
}

// A period longer than any history is computed as the driver's longest one,
// over the bars there are: INT_MAX gives what 1,000,000 gives, and neither
// overflows a look-back (period + 1) nor walks a day per period.
TYPED_TEST(Definition, AnEndlessPeriodIsTakenAsTheLongest) {
    using Def = TypeParam;
    const chart::BarMap bars = testsupport::chart_series::day_bars("9901");
    const auto run = [&](int period) {
        chart::IndicatorCompute<Def> compute;
        compute.SetCacheEnabled(false);
        compute.SetSource("9901", &bars, 0);
        compute.SetRange(0, bars.newest_key());
        chart::ParamMap p;
        const std::size_t count = chart::IndicatorCompute<Def>::param_count();
        for (std::size_t i = 0; i < count; ++i) p[static_cast<int>(i) + 1] = period;
        compute.Compute(p);
        for (std::size_t i = 0; i < std::min(count, compute.periods().size()); ++i)
            EXPECT_EQ(compute.periods()[i], chart::kLongestPeriod) << period;
        return output_of(compute);
    };
    const Output endless = run(std::numeric_limits<int>::max());
    const Output longest = run(chart::kLongestPeriod);
    ASSERT_EQ(endless.keys, longest.keys);
    EXPECT_FALSE(endless.keys.empty());
    expect_rows(endless, longest.rows, longest.marks, 0, Reference<Def>::name);
}

// Trades move the newest bar's close, high, low and volume in place; then
// the next day's first trade opens a new bar.
TYPED_TEST(Definition, RefreshAfterEachTradeEqualsAFullComputation) {
    using Def = TypeParam;
    chart::BarMap bars = testsupport::chart_series::day_bars("9901");
    chart::IndicatorCompute<Def> compute;
    compute.SetCacheEnabled(false);
    run_full(compute, bars);
    const int newest = bars.newest_key();
    const double prev_close = bars.find(newest + 1)->Close;
    const double steps[] = {+0.05, +0.35, -0.6, -0.15, +0.9, 0};
    for (std::size_t t = 0; t < std::size(steps); ++t) {
        chart::Data_Base& bar = bars[newest];
        bar.Close = std::round((bar.Close + steps[t]) * 100) / 100;
        bar.High = std::max(bar.High, bar.Close);
        bar.Low = std::min(bar.Low, bar.Close);
        bar.Change = std::round((bar.Close - prev_close) * 100) / 100;
        bar.tQ += 25;
        compute.SetSource("9901", &bars, 0);
        compute.SetRange(1, newest);
        compute.Compute(params<Def>());
        expect_same_as_full(compute, bars, std::string(Reference<Def>::name) + " after trade " + std::to_string(t));
    }
    chart::Data_Base next = *bars.find(newest);
    next.seq = newest - 1;
    next.Date = "2026/07/01";
    next.Open = next.High = next.Low = next.Close = std::round(next.Close * 1.02 * 100) / 100;
    next.Change = std::round((next.Close - bars.find(newest)->Close) * 100) / 100;
    next.tQ = 12;
    bars[newest - 1] = next;
    compute.SetSource("9901", &bars, 0);
    compute.SetRange(1, newest - 1);
    compute.Compute(params<Def>());
    expect_same_as_full(compute, bars, std::string(Reference<Def>::name) + " on a new bar");
}

constexpr int kCachedFrom = 31;  // the file holds the days of keys 31 and older

// The daily cache file of 9901: the days before the newest 30 from a full
// computation with the chart's periods, one day left out, one date twice,
// one day with the closing tag first, and one day computed with other
// periods (taken from the bars, as its periods differ).
template <class Def>
void write_daily_cache(const chart::BarMap& bars) {
    chart::IndicatorCompute<Def> full;
    full.SetCacheEnabled(false);
    run_full(full, bars);
    const auto& map = *full.GetResultMap();
    std::string text;
    chart::SK_Buf_Base buf;
    int n = 0;
    for (auto it = map.end(); it != map.begin();) {
        --it;
        if (it.key() < bars.newest_key() + kCachedFrom - 1) break;
        auto r = it.record();
        ++n;
        if (n == 200) continue;  // a day the file lacks
        buf.SetWriteMode(true);
        if (n == 300) r.periods[0] += 1;  // other periods
        Def::transfer_fields(buf, r);
        const std::string tag(Def::cache_tag);
        if (n == 400)
            text += r.bar->Date + "</" + tag + ">" + buf.Text() + "<" + tag + ">\r\n";
        else
            text += r.bar->Date + "<" + tag + ">" + buf.Text() + "</" + tag + "><Other>1,2,</Other>\r\n";
        if (n == 500) text += r.bar->Date + "<" + tag + ">" + buf.Text() + "</" + tag + ">\n";
    }
    ASSERT_TRUE(platform::atomic_write(platform::path_under_base("TECH/DAILY/9901.dly"), text));
}

// What a cached day does not carry: the Alligator's shown lines (the chart
// reads them from the bars shifted away) and the SAR's trend, acceleration
// and extreme point.
template <class Def>
Skip cached_skip() {
    if constexpr (std::is_same_v<Def, Alligator>)
        return [](int key, std::size_t column) { return key >= kCachedFrom && column >= 4; };
    else if constexpr (std::is_same_v<Def, SAR>)
        return [](int key, std::size_t column) { return key >= kCachedFrom && column != 2; };
    else
        return skip_none;
}

TYPED_TEST(Definition, ACachedStockGivesTheValuesOfAFullComputation) {
    using Def = TypeParam;
    chart::BarMap bars = testsupport::chart_series::day_bars("9901");
    write_daily_cache<Def>(bars);
    chart::IndicatorCompute<Def> cached;
    run_full(cached, bars);
    EXPECT_TRUE(cached.is_loaded("9901"));
    chart::IndicatorCompute<Def> fresh;
    fresh.SetCacheEnabled(false);
    run_full(fresh, bars);
    const Output want = output_of(fresh);
    // The file keeps four decimals; a day computed from cached averages of
    // small moves (an RSI) carries their rounding.
    expect_rows(output_of(cached), want.rows, want.marks, 1e-2, std::string(Reference<Def>::name) + " cached", false,
                cached_skip<Def>());
    // A trade after the load: still the full computation's values.
    chart::Data_Base& bar = bars[bars.newest_key()];
    bar.Close = std::round((bar.Close + 0.2) * 100) / 100;
    bar.High = std::max(bar.High, bar.Close);
    cached.SetSource("9901", &bars, 0);
    cached.SetRange(1, bars.newest_key());
    cached.Compute(params<Def>());
    run_full(fresh, bars);
    const Output after = output_of(fresh);
    expect_rows(output_of(cached), after.rows, after.marks, 1e-2,
                std::string(Reference<Def>::name) + " cached, after a trade", false, cached_skip<Def>());
}

}  // namespace

namespace {

// A typical-price day from the daily cache keeps the file's two averages
// (the section "5,10,98.1234,97.5000,"); its typical price and its third
// average, which the file does not carry, are what the bars give.
TEST(TypicalPriceCache, ACachedDayKeepsTheFilesAveragesAndTakesTheRestFromTheBars) {
    testsupport::clear_test_home();
    const chart::BarMap bars = testsupport::chart_series::day_bars("9901");
    const int key = bars.newest_key() + 100;
    const std::string date = bars.find(key)->Date;
    // The day after it is the newest cached day, which is computed again.
    ASSERT_TRUE(platform::atomic_write(platform::path_under_base("TECH/DAILY/9901.dly"),
                                       date + "<TypicalPrice>5,10,98.1234,97.5000,</TypicalPrice>\r\n" +
                                               bars.find(key - 1)->Date +
                                               "<TypicalPrice>5,10,1.0000,2.0000,</TypicalPrice>\r\n"));
    indicators::TypicalPriceMap_Compute cached, plain;
    plain.SetCacheEnabled(false);
    for (auto* c : {&cached, &plain}) {
        c->SetSource("9901", &bars, 0);
        c->SetRange(0, bars.newest_key());
        c->Compute({{1, 5}, {2, 10}, {3, 20}});
    }
    ASSERT_TRUE(cached.cache_hit());
    const auto* day = cached.GetResultMap()->find(key);
    const auto* fresh = plain.GetResultMap()->find(key);
    ASSERT_TRUE(day && fresh && day->valid);
    EXPECT_EQ(day->periods[0], 5);
    EXPECT_EQ(day->periods[1], 10);
    EXPECT_FLOAT_EQ(day->avg1, 98.1234f);
    EXPECT_FLOAT_EQ(day->avg2, 97.5f);
    const chart::Data_Base& bar = *bars.find(key);
    const float typical = static_cast<float>((static_cast<double>(static_cast<float>(bar.High)) +
                                              static_cast<float>(bar.Low) + static_cast<float>(bar.Close)) *
                                             (1.0 / 3.0));
    EXPECT_EQ(day->typical, typical);
    EXPECT_GT(fresh->avg3, 0);
    EXPECT_EQ(day->avg3, fresh->avg3);
    // The days around it are computed from the bars.
    EXPECT_EQ(cached.GetResultMap()->find(key + 1)->avg1, plain.GetResultMap()->find(key + 1)->avg1);
    testsupport::clear_test_home();
}

}  // namespace
