// The compute driver on the fixture indicator: a rebuild and every refresh
// give what a plain loop over the bars gives, periods fall back, bars
// without a trade are no bars, and the daily cache file is taken by date,
// with its periods, and only where it is complete.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "chart/FixtureIndicator.h"
#include "chart/SimpleKMap.h"
#include "platform/Files.h"
#include "support/chart_series.h"
#include "support/test_home.h"

namespace {

using chart::BarMap;
using chart::FixtureOSCMap_Compute;

std::string date_of(int days_before) {
    using namespace std::chrono;
    const sys_days base = sys_days{year{2024} / 6 / 28};
    const year_month_day d{base - days{days_before}};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d/%02u/%02u", int(d.year()), unsigned(d.month()), unsigned(d.day()));
    return buf;
}

// Day bars under keys first..last (first the newest), a wavy close.
BarMap make_series(int first, int last, int shift = 0) {
    BarMap bars;
    for (int k = first; k <= last; ++k) {
        const int age = k + shift;
        chart::Data_Base& b = bars[k];
        b.seq = k;
        b.Date = date_of(age);
        b.Close = 100 + 10 * std::sin(age / 7.0) + 3 * std::sin(age / 2.3);
        b.High = b.Close + 1;
        b.Low = b.Close - 1;
        b.Open = b.Close;
        b.tQ = 1000 + age;
    }
    return bars;
}

struct Ref {
    float ma = 0, ema = 0, value = 0;
    std::string signal;
};

// The fixture written as the plainest loop over the bars, oldest first.
std::map<int, Ref> plain_fixture(const BarMap& bars, int n) {
    std::map<int, Ref> out;
    for (auto it = bars.rbegin(); it != bars.rend(); ++it) {
        const int k = it->first;
        const chart::Data_Base& b = it->second;
        if (!(b.Close > 0)) continue;
        double sum = 0;
        int count = 0;
        for (int j = k; j < k + n; ++j) {
            const chart::Data_Base* w = bars.find(j);
            if (w && w->Close > 0) {
                sum += static_cast<float>(w->Close);
                ++count;
            }
        }
        Ref r;
        r.ma = static_cast<float>(sum / count);
        const float close = static_cast<float>(b.Close);
        auto older = out.upper_bound(k);
        r.ema = older == out.end() ? close : static_cast<float>(chart::ema_next(n, older->second.ema, close));
        r.value = chart::FixtureOSC::line(r.ma, r.ema);
        if (older != out.end()) r.signal = chart::cross_signal(older->second.value, r.value, 0, 0);
        out[k] = r;
    }
    return out;
}

std::map<int, std::string> signals_of(const std::map<int, Ref>& ref) {
    std::map<int, std::string> out;
    for (const auto& [k, r] : ref)
        if (!r.signal.empty()) out[k] = r.signal;
    return out;
}

template <class Compute>
void expect_equal_to_plain(const Compute& c, const BarMap& bars, int n, const std::string& where) {
    const auto ref = plain_fixture(bars, n);
    const auto* results = c.GetResultMap();
    ASSERT_EQ(results->size(), ref.size()) << where;
    for (const auto& [k, want] : ref) {
        const auto* r = results->find(k);
        ASSERT_NE(r, nullptr) << where << " key " << k;
        ASSERT_TRUE(r->valid) << where << " key " << k;
        EXPECT_EQ(r->periods[0], n) << where << " key " << k;
        EXPECT_NEAR(r->ma, want.ma, 1e-3) << where << " key " << k;
        EXPECT_NEAR(r->ema, want.ema, 1e-3) << where << " key " << k;
        EXPECT_NEAR(r->value, want.value, 1e-3) << where << " key " << k;
        EXPECT_EQ(r->signal, want.signal) << where << " key " << k;
    }
    EXPECT_EQ(c.signal_map(), signals_of(ref)) << where;
}

template <class Compute>
int run(Compute& c, const std::string& stock, const BarMap& bars, int mode, chart::ParamMap params = {{1, 10}},
        int period_code = 0) {
    c.SetSource(stock, &bars, period_code);
    c.SetRange(mode, bars.empty() ? -1 : bars.newest_key());
    return c.Compute(params);
}

// Every test starts from an empty home: a daily cache file that an earlier
// test wrote (9901's among them) is not read as this test's.
class IndicatorCompute : public ::testing::Test {
protected:
    void SetUp() override { testsupport::clear_test_home(); }
};

TEST_F(IndicatorCompute, RebuildEqualsAPlainLoop) {
    const BarMap bars = make_series(0, 299);
    for (int n : {10, 5, 1, 40}) {
        FixtureOSCMap_Compute c;
        EXPECT_EQ(run(c, "9901", bars, 0, {{1, n}}), 300);
        expect_equal_to_plain(c, bars, n, "period " + std::to_string(n));
        if (n > 1) {
            EXPECT_FALSE(c.signal_map().empty()) << n;
        }
    }
}

template <int StartIndex>
void refresh_equals_rebuild() {
    const std::string where = "start index " + std::to_string(StartIndex) + ": ";
    BarMap bars = make_series(0, 299);
    chart::IndicatorCompute<chart::BasicFixtureOSC<StartIndex>> c;
    run(c, "9901", bars, 0);
    // Live trades move today's bar across the zero line and back.
    for (double close : {80.0, 130.0, 99.0, 140.0, 60.0}) {
        bars[0].Close = close;
        run(c, "9901", bars, 1);
        EXPECT_TRUE(c.incremental());
        EXPECT_EQ(c.computed_count(), StartIndex + 1) << where << "from the valid record at the start index";
        expect_equal_to_plain(c, bars, 10, where + "today at " + std::to_string(close));
    }
    // A new newest bar (a new minute key below the others) starts invalid.
    bars[-1] = bars[0];
    bars[-1].seq = -1;
    bars[-1].Close = 150;
    run(c, "9901", bars, 1);
    EXPECT_EQ(c.computed_count(), std::max(StartIndex, 1) + 1) << where;
    expect_equal_to_plain(c, bars, 10, where + "new bar -1");
    bars[-1].Close = 50;
    run(c, "9901", bars, 1);
    expect_equal_to_plain(c, bars, 10, where + "bar -1 again");
}

TEST_F(IndicatorCompute, RefreshOfTheNewestBarEqualsARebuild) {
    refresh_equals_rebuild<0>();
    refresh_equals_rebuild<1>();
    refresh_equals_rebuild<2>();
}

TEST_F(IndicatorCompute, Series9901DayWeekAndMinuteBars) {
    namespace series = testsupport::chart_series;
    BarMap days = series::day_bars("9901", series::fixed_end, true);
    ASSERT_GT(days.size(), 2000u);
    FixtureOSCMap_Compute c;
    run(c, "9901", days, 0);
    expect_equal_to_plain(c, days, 10, "9901 day bars");
    const double today = days.find(0)->Close;
    for (double step : {0.5, -1.0, 2.5}) {
        days[0].Close = today + step;
        days[0].High = std::max(days[0].High, days[0].Close);
        run(c, "9901", days, 1);
        expect_equal_to_plain(c, days, 10, "9901 today moved by " + std::to_string(step));
    }
    const BarMap weeks = series::week_bars("9901");
    FixtureOSCMap_Compute w;
    run(w, "9901", weeks, 0, {{1, 10}}, 1);
    expect_equal_to_plain(w, weeks, 10, "9901 week bars");
    const BarMap minutes = series::minute_bars("9901");
    FixtureOSCMap_Compute m;
    run(m, "9901", minutes, 0, {{1, 10}}, 3);
    expect_equal_to_plain(m, minutes, 10, "9901 minute bars");
}

// A definition whose record has fields without a default member
// initializer; its formula adds into them, so a record that did not start
// at 0 shows.
struct Accumulating {
    static constexpr std::string_view cache_tag = "";
    static constexpr std::array<int, 1> fallback{3};
    static constexpr int start_index = 1;
    struct Record : chart::IndicatorRecord<1> {
        float total;
        std::array<float, 2> parts;
    };
    static void transfer_fields(chart::SK_Buf_Base&, Record&) {}
    static void formula(chart::FormulaPass<Accumulating>&, Record& r) {
        r.total += static_cast<float>(r.bar->Close);
        r.parts[0] += 1;
        r.parts[1] += static_cast<float>(r.key);
    }
};
static_assert(chart::detail::DefaultInitComplete<chart::FixtureOSC::Record>,
              "the fixture's records take the fast path");
static_assert(chart::detail::DefaultInitComplete<chart::SimpleK::Record>, "the K-line's records take the fast path");
static_assert(!chart::detail::DefaultInitComplete<Accumulating::Record>, "fields without initializers do not");

TEST_F(IndicatorCompute, EveryRebuildStartsFromZeroedRecords) {
    const BarMap bars = make_series(0, 59);
    chart::IndicatorCompute<Accumulating> c;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        c.SetSource("9901", &bars, 0);
        c.SetRange(0, bars.newest_key());
        c.ComputeDefault();
        for (const auto& [key, bar] : bars) {
            const auto* r = c.GetResultMap()->find(key);
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->total, static_cast<float>(bar.Close));
            EXPECT_EQ(r->parts[0], 1.0f);
            EXPECT_EQ(r->parts[1], static_cast<float>(key));
        }
    }
}

TEST_F(IndicatorCompute, PeriodsFallBack) {
    const BarMap bars = make_series(0, 59);
    const struct {
        chart::ParamMap params;
        int period;
    } cases[] = {
            {{}, 10}, {{{1, 5}, {2, 7}}, 10}, {{{1, -3}}, 10}, {{{1, 0}}, 10}, {{{1, 5}}, 5}, {{{7, 3}}, 3},
    };
    for (const auto& row : cases) {
        FixtureOSCMap_Compute c;
        run(c, "9901", bars, 0, row.params);
        EXPECT_EQ(c.periods()[0], row.period) << row.params.size();
        expect_equal_to_plain(c, bars, row.period, "params of " + std::to_string(row.params.size()));
    }
}

TEST_F(IndicatorCompute, ABarWithoutATradeIsNoBar) {
    BarMap bars = make_series(0, 59);
    bars[0].Close = 0;  // a "hold" line before any trade
    bars[7].Close = -1;
    FixtureOSCMap_Compute c;
    EXPECT_EQ(run(c, "9901", bars, 0), 58);
    EXPECT_EQ(c.GetResultMap()->find(0), nullptr);
    EXPECT_EQ(c.GetResultMap()->find(7), nullptr);
    expect_equal_to_plain(c, bars, 10, "holes");
    // The first trade of the day makes the bar; a refresh on a key the map
    // lacks makes no record and adds no bar.
    bars[0].Close = 105;
    run(c, "9901", bars, 1);
    expect_equal_to_plain(c, bars, 10, "first trade");
    c.SetSource("9901", &bars, 0);
    c.SetRange(1, -5);
    c.Compute({{1, 10}});
    EXPECT_EQ(c.GetResultMap()->find(-5), nullptr);
    EXPECT_EQ(bars.find(-5), nullptr);
    EXPECT_EQ(bars.size(), 60u);
}

TEST_F(IndicatorCompute, AnEmptyMapKeepsTheResults) {
    const BarMap bars = make_series(0, 29);
    const BarMap none;
    FixtureOSCMap_Compute c;
    run(c, "9901", bars, 0);
    EXPECT_EQ(run(c, "9901", none, 0), 30);
    EXPECT_EQ(c.GetResultMap()->size(), 30u);
    EXPECT_FALSE(c.is_loaded("9901"));
}

TEST_F(IndicatorCompute, RefreshAfterAChangeOfStockOrPeriodsRebuilds) {
    const BarMap a = make_series(0, 99);
    const BarMap b = make_series(0, 49, 17);
    FixtureOSCMap_Compute c;
    run(c, "A", a, 0);
    run(c, "B", b, 1);
    expect_equal_to_plain(c, b, 10, "stock B in mode 1");
    run(c, "B", b, 1, {{1, 5}});
    expect_equal_to_plain(c, b, 5, "new period in mode 1");
}

// The records point at the host's bars. When the host clears, reloads or
// replaces its map before the chart computes again, the records still read
// the bars they were computed from (a chart may paint in between), and
// refreshes over ever new maps of the same stock never read freed bars.
TEST_F(IndicatorCompute, RecordsKeepTheirBarsWhileTheHostsMapChanges) {
    BarMap bars = make_series(0, 59);
    FixtureOSCMap_Compute c;
    run(c, "9901", bars, 0);
    std::map<int, std::pair<double, std::string>> seen;
    for (auto it = c.GetResultMap()->begin(); it != c.GetResultMap()->end(); ++it)
        seen[it.key()] = {it.record().bar->Close, it.record().bar->Date};
    const auto expect_seen = [&](const std::string& where) {
        for (const auto& [key, want] : seen) {
            const auto* r = c.GetResultMap()->find(key);
            ASSERT_NE(r, nullptr) << where << " key " << key;
            EXPECT_EQ(r->bar->Close, want.first) << where << " key " << key;
            EXPECT_EQ(r->bar->Date, want.second) << where << " key " << key;
        }
    };
    bars.clear();
    expect_seen("after a clear");
    bars = make_series(0, 59, 40);
    expect_seen("after a reload");
    bars.erase(59);
    expect_seen("after an erase");

    // Mode 1 on a new map each time: the records stay readable, and once
    // the driver stops keeping older maps it rebuilds on the present one.
    for (int round = 0; round < 8; ++round) {
        bars = make_series(0, 59, round);
        bars[0].Close = 90 + round;
        run(c, "9901", bars, 1);
        const BarMap other = make_series(0, 59, 100);  // reuses freed storage, if any was freed
        for (auto it = c.GetResultMap()->begin(); it != c.GetResultMap()->end(); ++it) {
            ASSERT_TRUE(it.record().bar != nullptr);
            EXPECT_FALSE(it.record().bar->Date.empty()) << "round " << round << " key " << it.key();
        }
        EXPECT_EQ(c.GetResultMap()->find(0)->bar->Close, 90 + round);
    }
    run(c, "9901", bars, 0);
    expect_equal_to_plain(c, bars, 10, "rebuild on the last map");
}

// ---------------------------------------------------------------- the daily cache

std::string section(int n, const Ref& r) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "<FixtureOSC>%d,%.4f,%.4f,</FixtureOSC>", n, r.ma, r.ema);
    return buf;
}

void write_cache(const std::string& stock, const std::string& text) {
    ASSERT_TRUE(platform::atomic_write(platform::path_under_base("TECH/DAILY/" + stock + ".dly"), text));
}

class DailyCache : public IndicatorCompute {};

TEST_F(DailyCache, CachedDaysAreTakenAndTheRestComputed) {
    const BarMap bars = make_series(0, 199);
    const auto ref = plain_fixture(bars, 10);
    // The file covers keys 3..150: the newest days and the oldest are not
    // in it; key 40 is missing, 41 has a blank before its section, 42 its
    // closing tag first, 43 an empty section, 44 a 200-character field, 45
    // another period's values, 46 an earlier wrong line and a later right
    // one, and 60 holds a value no loop gives (which proves the file is read).
    std::string text = "\xEF\xBB\xBF\r\n";
    for (int k = 150; k >= 3; --k) {
        const std::string date = bars.find(k)->Date;
        const Ref& r = ref.at(k);
        switch (k) {
            case 40: continue;
            case 41: text += date + " " + section(10, r) + "\r\n"; continue;
            case 42: text += date + "</FixtureOSC>10,1,1,<FixtureOSC>\r\n"; continue;
            case 43: text += date + "<FixtureOSC></FixtureOSC>\r\n"; continue;
            case 44: text += date + "<FixtureOSC>10," + std::string(200, '9') + ",5,</FixtureOSC>\r\n"; continue;
            case 45: text += date + "<Other>1,</Other><FixtureOSC>5,1.0,1.0,</FixtureOSC>\r\n"; continue;
            case 46: text += date + "<FixtureOSC>10,1.0,1.0,</FixtureOSC>\r\n"; break;
            case 60: {
                Ref odd = r;
                odd.ma += 0.5f;
                text += date + section(10, odd) + "\r\n";
                continue;
            }
            default: break;
        }
        text += date + "<Other>7,</Other>" + section(10, r) + "\r\n";
    }
    write_cache("9901", text);

    FixtureOSCMap_Compute c;
    run(c, "9901", bars, 0);
    EXPECT_TRUE(c.is_loaded("9901"));
    EXPECT_TRUE(c.cache_hit());
    const auto* results = c.GetResultMap();
    EXPECT_NEAR(results->find(60)->ma, ref.at(60).ma + 0.5f, 1e-3) << "key 60 comes from the file";
    // Computed: keys 199..151 (older than the file), 40..45, and 3..0 (the
    // newest three are not in the file; 3 is the start record).
    EXPECT_EQ(c.computed_count(), 49 + 6 + 4);
    for (const auto& [k, want] : ref) {
        const auto* r = results->find(k);
        ASSERT_TRUE(r && r->valid) << k;
        if (k == 60) continue;
        EXPECT_NEAR(r->ma, want.ma, 2e-3) << k;
        EXPECT_NEAR(r->ema, want.ema, 2e-3) << k;
        EXPECT_NEAR(r->value, want.value, 2e-3) << k;
        if (k != 59) {
            EXPECT_EQ(r->signal, want.signal) << "every valid record gets its signal, key " << k;
        }
    }
    std::map<int, std::string> marked;
    for (const auto& [k, r] : *results)
        if (!r.signal.empty()) marked[k] = r.signal;
    EXPECT_EQ(c.signal_map(), marked);

    // A refresh of today's bar after the load.
    BarMap live = bars;
    live[0].Close = 70;
    run(c, "9901", live, 1);
    EXPECT_EQ(c.computed_count(), 2);
    EXPECT_NEAR(c.GetResultMap()->find(0)->ema, plain_fixture(live, 10).at(0).ema, 1e-3);

    // The next day: every key moves on by one; the file's days follow their dates.
    const BarMap next = make_series(0, 200, -1);
    run(c, "9901", next, 0);
    EXPECT_NEAR(c.GetResultMap()->find(61)->ma, ref.at(60).ma + 0.5f, 1e-3) << "re-keyed by date";
    const auto ref_next = plain_fixture(next, 10);
    EXPECT_NEAR(c.GetResultMap()->find(0)->value, ref_next.at(0).value, 1e-3);
    EXPECT_NEAR(c.GetResultMap()->find(200)->value, ref_next.at(200).value, 1e-3);
}

TEST_F(DailyCache, OtherPeriodsMinuteBarsAndAdjustedBarsLeaveTheFileAlone) {
    const BarMap bars = make_series(0, 99);
    const auto ref = plain_fixture(bars, 10);
    std::string text;
    for (int k = 99; k >= 1; --k) text += bars.find(k)->Date + section(10, ref.at(k)) + "\n";
    write_cache("9901", text);
    {
        FixtureOSCMap_Compute c;
        run(c, "9901", bars, 0, {{1, 5}});
        EXPECT_EQ(c.computed_count(), 100) << "records of period 10 do not count for period 5";
        expect_equal_to_plain(c, bars, 5, "period 5 over a file of period 10");
    }
    {
        FixtureOSCMap_Compute c;
        run(c, "9901", bars, 0, {{1, 10}}, 3);
        EXPECT_FALSE(c.is_loaded("9901"));
        EXPECT_FALSE(c.cache_hit());
    }
    {
        FixtureOSCMap_Compute c;
        c.SetSource("9901", &bars, 0, true);
        c.SetRange(0, 0);
        c.Compute({{1, 10}});
        EXPECT_FALSE(c.is_loaded("9901"));
    }
    {
        FixtureOSCMap_Compute c;
        run(c, "9901", bars, 0);
        EXPECT_EQ(c.computed_count(), 2) << "the file's newest day and today";
        expect_equal_to_plain(c, bars, 10, "the whole file");
    }
}

TEST_F(DailyCache, AFirstStockWithoutAFileSwitchesTheCacheOff) {
    const BarMap bars = make_series(0, 49);
    const auto ref = plain_fixture(bars, 10);
    write_cache("9901", bars.find(3)->Date + section(10, ref.at(3)) + "\n");
    FixtureOSCMap_Compute c;
    run(c, "1000", bars, 0);
    EXPECT_FALSE(c.use_daily_cache());
    run(c, "9901", bars, 0);
    EXPECT_FALSE(c.is_loaded("9901"));
    EXPECT_EQ(c.computed_count(), 50);
}

TEST_F(DailyCache, TheLoadWaitsForBars) {
    const BarMap none;
    const BarMap bars = make_series(0, 49);
    const auto ref = plain_fixture(bars, 10);
    write_cache("9901", bars.find(3)->Date + section(10, ref.at(3)) + "\n");
    FixtureOSCMap_Compute c;
    run(c, "9901", none, 0);
    EXPECT_FALSE(c.is_loaded("9901"));
    run(c, "9901", bars, 0);
    EXPECT_TRUE(c.is_loaded("9901"));
    expect_equal_to_plain(c, bars, 10, "after the wait");
}

}  // namespace
