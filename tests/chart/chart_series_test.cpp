// The seeded series that the chart and indicator tests share: 9901 holds
// every special stretch it promises, its week, month and minute bars agree
// with its day bars, and the other instruments have their own traits.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <map>
#include <set>
#include <string>

#include "support/chart_series.h"

namespace cs = testsupport::chart_series;

namespace {

std::tm civil(const std::string& d) {
    std::tm tm{};
    tm.tm_year = std::stoi(d.substr(0, 4)) - 1900;
    tm.tm_mon = std::stoi(d.substr(5, 2)) - 1;
    tm.tm_mday = std::stoi(d.substr(8, 2));
    tm.tm_hour = 12;
    std::mktime(&tm);
    return tm;
}

long day_number(const std::string& d) {
    std::tm tm = civil(d);
    return static_cast<long>(std::mktime(&tm) / 86400);
}

const chart::Data_Base& at(const chart::BarMap& map, int position) { return *map.find(position + 1); }

TEST(ChartSeries, Series9901HoldsItsSpecialStretches) {
    const chart::BarMap bars = cs::day_bars();
    ASSERT_EQ(bars.size(), static_cast<std::size_t>(cs::day_count));
    EXPECT_EQ(bars.newest_key(), 1);
    EXPECT_EQ(at(bars, 0).Date, cs::fixed_end);
    for (int key = 1; key <= cs::day_count; ++key) ASSERT_EQ(bars.find(key)->seq, key);

    using namespace cs::s9901;
    for (int i = flat_first; i < flat_first + flat_count; ++i) {
        const auto& b = at(bars, i);
        EXPECT_TRUE(b.Open == b.High && b.High == b.Low && b.Low == b.Close && b.tQ > 0) << b.Date;
        EXPECT_EQ(b.Close, at(bars, i + 1).Close) << b.Date;
    }
    for (int i = rise_first; i < rise_first + rise_count; ++i)
        EXPECT_GT(at(bars, i).Close, at(bars, i + 1).Close) << at(bars, i).Date;
    for (int i = limit_up_first; i < limit_up_first + limit_up_count; ++i) {
        double ref = at(bars, i + 1).Close;
        EXPECT_GT(at(bars, i).Close, ref * 1.09) << "limit up " << at(bars, i).Date;
        EXPECT_EQ(at(bars, i).Close, at(bars, i).High);
    }
    for (int i = limit_down_first; i < limit_down_first + limit_down_count; ++i) {
        double ref = at(bars, i + 1).Close;
        EXPECT_LT(at(bars, i).Close, ref * 0.91) << "limit down " << at(bars, i).Date;
        EXPECT_EQ(at(bars, i).Close, at(bars, i).Low);
    }
    for (int i : no_volume) EXPECT_EQ(at(bars, i).tQ, 0) << at(bars, i).Date;
    for (int i : open_low) EXPECT_EQ(at(bars, i).Open, at(bars, i).Low) << at(bars, i).Date;
    EXPECT_GT(at(bars, gap_up).Low, at(bars, gap_up + 1).High);
    EXPECT_LT(at(bars, gap_down).High, at(bars, gap_down + 1).Low);

    // OBV, summed in doubles from the oldest bar, passes 2^24.
    double obv = 0, widest = 0;
    for (int key = cs::day_count - 1; key >= 1; --key) {
        const auto& b = *bars.find(key);
        const auto& before = *bars.find(key + 1);
        obv += b.Close > before.Close ? b.tQ : b.Close < before.Close ? -b.tQ : 0;
        widest = std::max(widest, std::fabs(obv));
    }
    EXPECT_GT(widest, 16777216.0);

    // A suspension: 12 trading days missing, more than two weeks of calendar.
    int longest_gap = 0;
    for (int key = 1; key < cs::day_count; ++key) {
        longest_gap = std::max(
                longest_gap, static_cast<int>(day_number(bars.find(key)->Date) - day_number(bars.find(key + 1)->Date)));
    }
    EXPECT_GE(longest_gap, 16);
}

TEST(ChartSeries, WeekAndMonthBarsOf9901AgreeWithItsDays) {
    const chart::BarMap days = cs::day_bars();
    const chart::BarMap weeks = cs::week_bars();
    const chart::BarMap months = cs::month_bars();
    std::multiset<int> week_lengths;
    double volume = 0;
    for (const auto& [key, w] : weeks) volume += w.tQ;
    double day_volume = 0;
    for (const auto& [key, d] : days) day_volume += d.tQ;
    EXPECT_EQ(volume, day_volume);
    EXPECT_EQ(weeks.find(1)->Close, days.find(1)->Close);
    EXPECT_EQ(weeks.find(1)->Date, days.find(1)->Date);
    EXPECT_EQ(months.find(1)->Date, days.find(1)->Date);
    EXPECT_EQ(months.oldest_key() > 100, true);

    // Weeks of one, two and six trading days, told by their Sundays.
    std::map<long, int> days_in_week;
    for (const auto& [key, d] : days) {
        std::tm tm = civil(d.Date);
        ++days_in_week[day_number(d.Date) - tm.tm_wday];
    }
    EXPECT_EQ(days_in_week.size(), weeks.size());
    std::set<int> lengths;
    for (const auto& [sunday, n] : days_in_week) lengths.insert(n);
    EXPECT_TRUE(lengths.count(1) && lengths.count(2) && lengths.count(6)) << "weeks of 1, 2 and 6 days";
}

TEST(ChartSeries, MinuteBarsEndAtTheDaysCloseAndStopAt1420) {
    const chart::BarMap days = cs::day_bars();
    const chart::BarMap minutes = cs::minute_bars();
    ASSERT_FALSE(minutes.empty());
    EXPECT_EQ(minutes.newest_key(), 0);
    const auto& newest = *minutes.find(0);
    EXPECT_EQ(newest.Date, days.find(1)->Date);
    EXPECT_EQ(newest.Time, "13:30");
    EXPECT_EQ(newest.Close, days.find(1)->Close);
    std::set<std::string> dates;
    for (const auto& [key, bar] : minutes) {
        ASSERT_LE(bar.Time, std::string("14:20"));
        ASSERT_EQ(bar.seq, key);
        dates.insert(bar.Date);
    }
    EXPECT_EQ(dates.size(), 60u);
    // 270 minutes a day, 09:01 .. 13:30.
    EXPECT_EQ(minutes.size(), 60u * 270u);
}

TEST(ChartSeries, OtherInstrumentsCarryTheirTraits) {
    // Index 1000: the amount in 億 after the host's 0.01, 1,000 to 100,000
    // of them a day.
    const chart::BarMap index = cs::day_bars("1000");
    for (const auto& [key, bar] : index) {
        ASSERT_GE(bar.tQ, 1000) << bar.Date;
        ASSERT_LE(bar.tQ, 100000) << bar.Date;
    }
    // The foreign index has no volume.
    EXPECT_EQ(cs::day_bars("DOWI").find(1)->tQ, 0);
    // 2330's adjusted prices are lower than the plain ones before its
    // ex-dividend days and equal after them.
    const chart::BarMap plain = cs::day_bars("2330");
    chart::BarMap adjusted;
    cs::fill(adjusted, "2330", "adj");
    EXPECT_EQ(adjusted.find(1)->Close, plain.find(1)->Close);
    EXPECT_LT(adjusted.find(cs::day_count)->Close, plain.find(cs::day_count)->Close);
    // Today's partial bar sits under key 0, a trading day after the end.
    const chart::BarMap with_today = cs::day_bars("9901", cs::fixed_end, true);
    EXPECT_EQ(with_today.newest_key(), 0);
    EXPECT_GT(with_today.find(0)->Date, std::string(cs::fixed_end));
    EXPECT_EQ(with_today.find(1)->Date, cs::fixed_end);
    // The figures merged by date.
    const chart::BarMap figures = cs::day_bars_with_figures("9901");
    EXPECT_GT(figures.find(1)->MarginBal, 0);
    for (const auto& [key, bar] : figures)
        for (int h : bar.Hold) ASSERT_GE(h, 0);
}

}  // namespace
