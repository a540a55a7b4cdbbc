// The MINR chart's signal list and its profit table.
#include <gtest/gtest.h>

#include <deque>

#include "indicators/MINR.h"
#include "indicators/MINRSignals.h"

using namespace indicators;

namespace {

// A record points at its bar: the bars live here for the whole test run.
MINR_Base record(int key, std::string date, double close, std::string signal) {
    static std::deque<chart::Data_Base> bars;
    chart::Data_Base& bar = bars.emplace_back();
    bar.Date = std::move(date);
    bar.Close = close;
    MINR_Base r;
    r.key = key;
    r.bar = &bar;
    r.signal = std::move(signal);
    r.valid = true;
    return r;
}

// A record without a date no longer ends the list: the older signals stay.
TEST(MinrSignalList, PassesOverADatelessRecord) {
    chart::ResultMap<MINR_Base> map;
    map.put(1, record(1, "2024/05/10", 1234.5, "買進"));
    map.put(2, record(2, "", 0, ""));
    map.put(3, record(3, "2024/05/08", 99.994, "賣出"));
    map.put(4, record(4, "2024/05/07", 98, ""));
    const auto list = minr_signal_list(map);
    EXPECT_EQ(list.lines, (std::vector<std::string>{"2024/05/08,賣出,99.99", "2024/05/10,買進,1234.50"}));
    EXPECT_EQ(list.first_date, "2024/05/07");
    EXPECT_EQ(list.last_date, "2024/05/10");
}

// The chart's records run newest first (key 1 the newest bar); the table
// measures each sell against the buy before it in time. Walked in key
// order, 01/08 would be measured against the buy of 01/09 (-90.50%) and
// 01/10 against none.
TEST(MinrProfitTable, PairsTheChartsSignalsInTimeOrder) {
    chart::ResultMap<MINR_Base> map;
    map.put(1, record(1, "2024/01/10", 1250, "賣出"));
    map.put(2, record(2, "2024/01/09", 1000, "買進"));
    map.put(3, record(3, "2024/01/08", 95, "賣出"));
    map.put(4, record(4, "2024/01/05", 110, "賣出"));
    map.put(5, record(5, "2024/01/03", 104, ""));
    map.put(6, record(6, "2024/01/02", 100, "買進"));
    map.put(7, record(7, "2024/01/01", 90, "賣出"));  // before any buy: no percentage
    const auto list = minr_signal_list(map);
    const auto rows = minr_profit_rows(list.lines, list.first_date, list.last_date);
    const std::vector<MINR_ProfitRow> want = {
            {"1", "2024/01/01", "賣出", "90.00", ""},
            {"2", "2024/01/02", "買進", "100.00", ""},
            {"3", "2024/01/05", "賣出", "110.00", "10.00%"},
            {"4", "2024/01/08", "賣出", "95.00", "-5.00%"},
            {"5", "2024/01/09", "買進", "1,000.00", ""},
            {"6", "2024/01/10", "賣出", "1,250.00", "25.00%"},
            {"", "區間總計", "", "", "30.00%"},
    };
    EXPECT_EQ(rows, want);
    // A range from 01/05 on starts without a buy: its sells before 01/09 close nothing.
    const auto later = minr_profit_rows(list.lines, "2024/01/05", list.last_date);
    const std::vector<MINR_ProfitRow> want_later = {
            {"1", "2024/01/05", "賣出", "110.00", ""},   {"2", "2024/01/08", "賣出", "95.00", ""},
            {"3", "2024/01/09", "買進", "1,000.00", ""}, {"4", "2024/01/10", "賣出", "1,250.00", "25.00%"},
            {"", "區間總計", "", "", "25.00%"},
    };
    EXPECT_EQ(later, want_later);
}

TEST(MinrProfitTable, EachSellAgainstTheLastBuy) {
    const std::vector<std::string> lines = {
            "2024/01/02,買進,100.00",  "2024/01/05,賣出,110.00",  "2024/01/08,賣出,95.00", "bad line",
            "2024/01/09,買進,1000.00", "2024/01/10,賣出,1250.00",
            "2023/12/29,賣出,50.00",  // before the range: no row, no state
    };
    const auto rows = minr_profit_rows(lines, "2024/01/01", "2024/01/31");
    const std::vector<MINR_ProfitRow> want = {
            {"1", "2024/01/02", "買進", "100.00", ""},         {"2", "2024/01/05", "賣出", "110.00", "10.00%"},
            {"3", "2024/01/08", "賣出", "95.00", "-5.00%"},    {"4", "2024/01/09", "買進", "1,000.00", ""},
            {"5", "2024/01/10", "賣出", "1,250.00", "25.00%"}, {"", "區間總計", "", "", "30.00%"},
    };
    EXPECT_EQ(rows, want);
}

// A buy at 0 divided by zero; now its sells show no percentage, and no
// total row appears without one.
TEST(MinrProfitTable, ABuyAtZeroClosesNothing) {
    const auto rows = minr_profit_rows({"2024/01/02,買進,0.00", "2024/01/05,賣出,110.00"}, "2024/01/01", "2024/12/31");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].profit, "");
    EXPECT_TRUE(minr_profit_rows({}, "2024/01/01", "2024/12/31").empty());
}

TEST(MinrProfitTable, Formats) {
    EXPECT_EQ(format_grouped_2(1234567.891), "1,234,567.89");
    EXPECT_EQ(format_grouped_2(-1234.5), "-1,234.50");
    EXPECT_EQ(format_grouped_2(0.001), "0.00");
    EXPECT_EQ(format_plain_2(-0.001), "0.00");
    EXPECT_EQ(format_plain_2(12345.678), "12345.68");
}

}  // namespace

// The week of a date: the Monday as a day number (days since 1970-01-01),
// or no week for a text that is no calendar date. Digits-only dates are read
// on a fast path, anything else the general way; both must agree.
TEST(MinrWeekOf, GivesTheMondayOrNoWeek) {
    struct Case {
        const char* date;
        bool dated;
        long monday;
    };
    const Case cases[] = {
            {"1970/01/01", true, -3},     // a Thursday
            {"1970/01/05", true, 4},      // a Monday is its own week
            {"1970/01/11", true, 4},      // the Sunday after it
            {"2024/05/10", true, 19849},  // Friday 2024/05/10, Monday 2024/05/06
            {"2024/05/10 09:00", true, 19849},
            {"2024/02/29", true, 19779},  // a leap day
            {"2023/02/29", false, 0},     // no leap year
            {"1900/02/29", false, 0},     // a century is no leap year
            {"2000/02/29", true, 11015},  // but every fourth century is
            {"2024/13/01", false, 0},
            {"2024/00/10", false, 0},
            {"2024/04/31", false, 0},
            {"2024/04/00", false, 0},
            {"2024/4/10", false, 0},  // short
            {"2024/0a/10", false, 0},
            {"20x4/05/10", false, 0},
            {"2024-05-10", true, 19849},    // the separators are not read
            {"-001/01/01", true, -719897},  // a minus sign, as from_chars reads it
            {"", false, 0},
    };
    for (const Case& c : cases) {
        long monday = 0;
        EXPECT_EQ(minr_week_of(c.date, monday), c.dated) << c.date;
        if (c.dated) {
            EXPECT_EQ(monday, c.monday) << c.date;
        }
    }
}
