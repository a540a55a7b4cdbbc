// Bar periods: week and month bars from the day bars, minute bars from the
// one-minute bars, and the sequences of the period buttons, the minutes box
// and the K-line kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "stores/MinTick.h"
#include "stores/StockOther.h"

#include "core/GVar.h"
#include "core/NameValue.h"
#include "forms/RtTickLink.h"
#include "forms/ShellLink.h"
#include "platform/Buttons.h"
#include "platform/StdCtrls.h"
#include "super_sk_fixture.h"
#include "support/chart_series.h"
#include "support/gui_driver.h"

using namespace sktest;
namespace cs = testsupport::chart_series;

namespace {

chart::Data_Base day(int seq, const std::string& date, double open, double high, double low, double close,
                     double volume) {
    chart::Data_Base b;
    b.seq = seq;
    b.Date = date;
    b.Open = open;
    b.High = high;
    b.Low = low;
    b.Close = close;
    b.tQ = volume;
    return b;
}

chart::Data_Base minute(const std::string& date, const std::string& time, double close, double volume = 1) {
    chart::Data_Base b;
    b.Date = date;
    b.Time = time;
    b.Open = b.High = b.Low = b.Close = close;
    b.tQ = volume;
    return b;
}

class Periods : public ::testing::Test {
protected:
    void SetUp() override {
        file_instruments();
        set_trading_days(t2_date, t1_date, t_date);
        set_server_time("2026/06/30 10:00:00");
        MyGVar::instance()->set("INFO_STOP_TIME", "08:30:00");
        MyGVar::instance()->set("FORCE_CHG_KTYPE", "");
        forms::rt_tick() = forms::RtTickLink();
        forms::rt_tick().subscribe = [this](int, const std::string& id, const std::string&) {
            subscriptions.push_back(id);
        };
        forms::rt_tick().get_Storage = [this](const std::string& id) -> const forms::StoredRecords* {
            storage_asks.push_back(id);
            return nullptr;
        };
        host = new_host();
    }
    void TearDown() override {
        close_host(host);
        forms::rt_tick() = forms::RtTickLink();
    }
    // Day bars from a list, newest first, keys from `first`.
    void days(const std::vector<chart::Data_Base>& bars, int first = 1) {
        host->m_day_bars.clear();
        int key = first;
        for (chart::Data_Base b : bars) {
            b.seq = key;
            host->m_day_bars[key++] = b;
        }
    }
    // Caches current for the load at 10:00 on t: no request is needed.
    void current_caches(const std::string& id) {
        const auto& lines = cs::lines(id, "tick", t1_date, true);
        std::string text;
        for (std::size_t n = 1; n < lines.size(); ++n) text += lines[n] + "\r\n";
        write_cache("KD/" + id + ".tick", text);
        write_cache("KD_O/" + id + ".tick", text);
        write_cache("KD5/" + id + ".5k", cs::lines(id, "min", t1_date).front());
    }

    TfrmSuperSk* host = nullptr;
    std::vector<std::string> subscriptions, storage_asks;
};

// ---------------------------------------------------------------- week and month

TEST_F(Periods, WeekBarsTable) {
    struct Row {
        const char* name;
        std::vector<chart::Data_Base> bars;  // newest first
        int first_key;
        std::vector<std::string> week_dates;  // by key from the first
        int week_first_key;
    };
    const Row rows[] = {
            {"a week and today's Monday",
             {day(0, "2024/05/13", 11, 12, 10, 11.5, 300), day(1, "2024/05/10", 10, 11, 9, 10.5, 100),
              day(2, "2024/05/09", 10, 10, 10, 10, 100), day(3, "2024/05/08", 10, 10, 10, 10, 100),
              day(4, "2024/05/07", 10, 10, 10, 10, 100), day(5, "2024/05/06", 9.5, 10, 9, 10, 100)},
             0,
             {"2024/05/13", "2024/05/10"},
             0},
            {"the same without today",
             {day(1, "2024/05/10", 10, 11, 9, 10.5, 100), day(2, "2024/05/09", 10, 10, 10, 10, 100)},
             1,
             {"2024/05/10"},
             1},
            {"a Saturday session joins the week of the Sunday before it",
             {day(1, "2024/05/11", 10, 10, 10, 10, 100), day(2, "2024/05/10", 10, 10, 10, 10, 100),
              day(3, "2024/05/04", 10, 10, 10, 10, 100)},
             1,
             {"2024/05/11", "2024/05/04"},
             1},
            {"a Sunday session belongs to its own week",
             {day(1, "2024/05/13", 10, 10, 10, 10, 100), day(2, "2024/05/12", 10, 10, 10, 10, 100),
              day(3, "2024/05/10", 10, 10, 10, 10, 100)},
             1,
             {"2024/05/13", "2024/05/10"},
             1},
            {"the oldest week is kept when its last day is a Sunday",
             {day(1, "2024/05/13", 10, 10, 10, 10, 100), day(2, "2024/05/05", 10, 10, 10, 10, 100)},
             1,
             {"2024/05/13", "2024/05/05"},
             1},
            {"a bar without a readable date is left out",
             {day(1, "2024/05/13", 10, 10, 10, 10, 100), day(2, "2024-05-10", 10, 10, 10, 10, 100),
              day(3, "", 10, 10, 10, 10, 100), day(4, "2024/05/03", 10, 10, 10, 10, 100)},
             1,
             {"2024/05/13", "2024/05/03"},
             1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        days(row.bars, row.first_key);
        host->convert_week_tick(0);
        std::vector<std::string> dates;
        int key = row.week_first_key;
        for (const auto& [k, w] : host->m_week_bars) {
            EXPECT_EQ(k, key++);
            EXPECT_EQ(w.seq, k);
            dates.push_back(w.Date);
        }
        EXPECT_EQ(dates, row.week_dates);
    }
}

TEST_F(Periods, WeekOfFiveDaysAndTodaysMonday) {
    days({day(0, "2024/05/13", 11, 12, 10, 11.5, 300), day(1, "2024/05/10", 10, 11, 9, 10.5, 100),
          day(2, "2024/05/09", 10, 10.2, 9.8, 10, 100), day(3, "2024/05/08", 10, 10, 10, 10, 100),
          day(4, "2024/05/07", 10, 10, 10, 10, 100), day(5, "2024/05/06", 9.5, 10, 8.5, 10, 100)},
         0);
    host->convert_week_tick(0);
    const chart::Data_Base& monday = *host->m_week_bars.find(0);
    const chart::Data_Base& week = *host->m_week_bars.find(1);
    EXPECT_EQ(monday.tQ, 300);
    EXPECT_EQ(week.Open, 9.5);
    EXPECT_EQ(week.High, 11);
    EXPECT_EQ(week.Low, 8.5);
    EXPECT_EQ(week.Close, 10.5);
    EXPECT_EQ(week.tQ, 500);
    EXPECT_DOUBLE_EQ(monday.Change, 11.5 - 10.5);
    EXPECT_EQ(week.Change, 0) << "the oldest bar keeps its change";
    EXPECT_EQ(host->pTQ, 300);
    EXPECT_EQ(host->isCvW, 0);

    // Incremental updates: today's volume 300 then 800 adds 500.
    host->m_day_bars[0].tQ = 800;
    host->m_day_bars[0].Close = 12;
    host->convert_week_tick(1);
    EXPECT_EQ(host->m_week_bars.find(0)->tQ, 800);
    EXPECT_EQ(host->m_week_bars.find(0)->Close, 12);
    EXPECT_EQ(host->pTQ, 800);
    EXPECT_EQ(host->isCvW, 1);
}

TEST_F(Periods, FirstUpdateOnANewWeeksMonday) {
    days({day(1, "2024/05/10", 10, 11, 9, 10.5, 100), day(2, "2024/05/09", 10, 10, 10, 10, 100)});
    host->convert_week_tick(0);
    ASSERT_EQ(host->m_week_bars.newest_key(), 1);
    // Today's bar of the next Monday arrives.
    host->m_day_bars[0] = day(0, "2024/05/13", 11, 11.8, 10.9, 11.2, 40);
    host->convert_week_tick(1);
    const chart::Data_Base& week = *host->m_week_bars.find(0);
    EXPECT_EQ(week.Date, "2024/05/13");
    EXPECT_EQ(week.Open, 11);
    EXPECT_EQ(week.High, 11.8);
    EXPECT_EQ(week.Low, 10.9);
    EXPECT_EQ(week.tQ, 40);
    EXPECT_DOUBLE_EQ(week.Change, 11.2 - 10.5);
    EXPECT_EQ(host->m_week_bars.find(1)->Date, "2024/05/10");
}

TEST_F(Periods, HoldingsOfTheNewestWeekComeFromItsNewestFilledDay) {
    auto a = day(1, "2024/05/10", 10, 10, 10, 10, 100);
    auto b = day(2, "2024/05/09", 10, 10, 10, 10, 100);
    auto c = day(3, "2024/05/03", 10, 10, 10, 10, 100);
    b.Hold = {1, 2, 30, 4, 5, 60, 7, 8, 90};
    b.MarginBal = 500;
    a.Hold[0] = 10;  // bought only: no holdings
    c.Hold = {1, 1, 11, 1, 1, 22, 1, 1, 33};
    days({a, b, c});
    host->convert_week_tick(0);
    const chart::Data_Base& w = *host->m_week_bars.find(1);
    EXPECT_EQ(w.Hold[0], 11) << "bought figures are summed";
    EXPECT_EQ(w.Hold[2], 30);
    EXPECT_EQ(w.Hold[8], 90);
    EXPECT_EQ(w.MarginBal, 500);
    EXPECT_EQ(host->m_week_bars.find(2)->Hold[5], 22);
}

TEST_F(Periods, MonthBarsByYearAndMonth) {
    days({day(1, "2024/02/01", 10, 10, 10, 10, 100), day(2, "2024/01/31", 10, 10, 10, 9, 100),
          day(3, "2024/01/30", 10, 10, 10, 10, 100), day(4, "2024-01-29", 10, 10, 10, 10, 100)});
    host->convert_month_tick(0);
    ASSERT_EQ(host->m_month_bars.size(), 2u);
    EXPECT_EQ(host->m_month_bars.find(1)->Date, "2024/02/01");
    EXPECT_EQ(host->m_month_bars.find(2)->tQ, 200) << "the unreadable date is left out";
    days({day(1, "2024/02/02", 10, 10, 10, 10, 100)});
    host->convert_month_tick(0);
    EXPECT_EQ(host->m_month_bars.find(1)->Change, 0) << "a single period bar";
}

TEST_F(Periods, WeekAndMonthBarsOf9901MatchTheSeries) {
    cs::fill(host->m_day_bars, "9901");
    host->convert_week_tick(0);
    host->convert_month_tick(0);
    for (const auto& [which, built, expected] : {std::tuple{"week", &host->m_week_bars, cs::week_bars()},
                                                 std::tuple{"month", &host->m_month_bars, cs::month_bars()}}) {
        SCOPED_TRACE(which);
        ASSERT_EQ(built->size(), expected.size());
        for (const auto& [key, bar] : expected) {
            const chart::Data_Base* b = built->find(key);
            ASSERT_NE(b, nullptr) << key;
            ASSERT_EQ(b->Date, bar.Date) << key;
            ASSERT_EQ(b->Open, bar.Open) << key;
            ASSERT_EQ(b->High, bar.High) << key;
            ASSERT_EQ(b->Low, bar.Low) << key;
            ASSERT_EQ(b->Close, bar.Close) << key;
            ASSERT_EQ(b->tQ, bar.tQ) << key;
            // The oldest period keeps the change of the day it began with.
            if (key != expected.oldest_key()) {
                ASSERT_NEAR(b->Change, bar.Change, 1e-9) << key;
            }
        }
    }
}

// ---------------------------------------------------------------- minute bars

TEST_F(Periods, MinuteBarsTable) {
    struct Row {
        const char* name;
        int minutes;
        bool mark_ext;
        std::vector<std::pair<std::string, std::string>> ones;  // date, time, oldest first
        std::vector<std::string> expected;                      // "date time", newest first
    };
    const std::string d = t1_date, e = t2_date;
    const Row rows[] = {
            {"five minutes from 09:00",
             5,
             false,
             {{d, "09:00"}, {d, "09:01"}, {d, "09:05"}, {d, "09:06"}, {d, "09:10"}},
             {d + " 09:10", d + " 09:05"}},
            {"sixty minutes end at the close",
             60,
             false,
             {{d, "12:01"}, {d, "13:00"}, {d, "13:01"}, {d, "13:30"}},
             {d + " 13:30", d + " 13:00"}},
            {"sixty minutes with the extended mark", 60, true, {{d, "13:01"}, {d, "13:30"}}, {d + " 14:00"}},
            {"a new date closes the bar", 5, false, {{e, "09:02"}, {d, "09:03"}}, {d + " 09:05", e + " 09:05"}},
            {"one minute keeps every bar", 1, false, {{d, "09:01"}, {d, "09:02"}}, {d + " 09:02", d + " 09:01"}},
            {"a typed seven", 7, false, {{d, "09:07"}, {d, "09:08"}, {d, "09:14"}}, {d + " 09:14", d + " 09:07"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        host->m_min1_bars.clear();
        int key = static_cast<int>(row.ones.size()) - 1;
        for (const auto& [date, time] : row.ones) host->m_min1_bars[key--] = minute(date, time, 10);
        host->m_mark_ext = row.mark_ext;
        host->build_minute_bars(row.minutes);
        std::vector<std::string> got;
        for (const auto& [k, bar] : host->m_min_bars) got.push_back(bar.Date + " " + bar.Time);
        EXPECT_EQ(got, row.expected);
        EXPECT_EQ(host->m_min_bars.oldest_key(), 10000);
    }
    host->m_mark_ext = false;
}

TEST_F(Periods, LiveTicksExtendTheNewestMinuteBar) {
    host->set_Data("9901");
    host->m_min1_bars.clear();
    host->m_min1_bars[1] = minute(t_date, "09:01", 17.0, 2);
    host->m_min1_bars[0] = minute(t_date, "09:03", 17.2, 3);
    host->build_minute_bars(5);
    host->m_minutes = 5;
    host->m_cur_bars = &host->m_min_bars;
    auto tick_at = [&](const std::string& time, double price) {
        NameValue msg;
        Dealed_Tick tick;
        Trade t;
        t.seq = 5;
        t.price = price;
        t.time = time;
        t.volume = 4;
        trade_message(msg, "9901", t, tick);
        return host->update_minute_bar(&msg);
    };
    EXPECT_FALSE(tick_at("09:04:59", 17.5));
    EXPECT_EQ(host->m_min_bars.find(10000)->Close, 17.5);
    EXPECT_EQ(host->m_min_bars.find(10000)->tQ, 9);
    EXPECT_TRUE(tick_at("09:05:00", 17.1));
    EXPECT_EQ(host->m_min_bars.find(9999)->Time, "09:10");
    EXPECT_NEAR(host->m_min_bars.find(9999)->Change, 17.1 - 17.5, 1e-5);
    EXPECT_FALSE(tick_at("09:01:00", 16.0)) << "older than the newest bar";
    EXPECT_EQ(host->m_min_bars.size(), 2u);
}

// ---------------------------------------------------------------- sequences

TEST_F(Periods, PeriodButtonsAndTheMinutesBox) {
    current_caches("2330");
    open_stock(host, "2330");
    ASSERT_FALSE(host->m_day_bars.empty());
    EXPECT_EQ(host->get_KMap(), &host->m_day_bars);
    struct Row {
        const char* name;
        std::function<void()> act;
        int tick_type;
        int minutes;
        const char* box;
        TSpeedButton* TfrmSuperSk::*down;
    };
    auto type_box = [&](const std::string& text) {
        host->cboMinutes->setItemIndex(-1);
        host->cboMinutes->setText(text);
        wchar_t enter = 13;
        host->cboMinutesKeyPress(host->cboMinutes, enter);
    };
    const Row rows[] = {
            {"week", [&] { host->btnWeekClick(nullptr); }, 1, 60, "60", &TfrmSuperSk::btnWeek},
            {"5 minutes", [&] { host->btnMin5Click(nullptr); }, 4, 5, "5", &TfrmSuperSk::btnMin5},
            {"15 from the list",
             [&] {
                 host->cboMinutes->setItemIndex(3);
                 host->cboMinutesSelect(host->cboMinutes);
             },
             6, 15, "15", nullptr},
            {"45 typed", [&] { type_box("45"); }, 99, 45, "45", nullptr},
            {"90 typed becomes 60", [&] { type_box("90"); }, 8, 60, "60", nullptr},
            {"a letter typed becomes 60", [&] { type_box("abc"); }, 8, 60, "60", nullptr},
            {"30 minutes", [&] { host->btnMin30Click(nullptr); }, 7, 30, "30", &TfrmSuperSk::btnMin30},
            {"month", [&] { host->btnMonthClick(nullptr); }, 2, 30, "30", &TfrmSuperSk::btnMonth},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto generation = host->get_bar_serial().generation;
        row.act();
        EXPECT_EQ(host->m_tick_type, row.tick_type);
        EXPECT_EQ(host->pTQ, 0);
        EXPECT_NE(host->get_bar_serial().generation, generation) << "a period switch is a full refresh";
        if (row.tick_type > 2) {
            EXPECT_EQ(host->m_minutes, row.minutes);
            EXPECT_EQ(host->cboMinutes->Text(), row.box);
            EXPECT_EQ(host->get_KMap(), &host->m_min_bars);
            EXPECT_TRUE(host->btnMinute->Down());
            EXPECT_TRUE(host->cboMinutes->Enabled());
        } else {
            EXPECT_FALSE(host->cboMinutes->Enabled());
        }
        for (TSpeedButton* TfrmSuperSk::*b :
             {&TfrmSuperSk::btnMin1, &TfrmSuperSk::btnMin5, &TfrmSuperSk::btnMin10, &TfrmSuperSk::btnMin30})
            EXPECT_EQ((host->*b)->Down(), b == row.down);
        if (row.down && row.tick_type <= 2) {
            EXPECT_TRUE((host->*row.down)->Down());
        }
    }
    // Minute periods switch without reloading the one-minute history.
    const std::size_t ones = host->m_min1_bars.size();
    ASSERT_GT(ones, 0u);
    host->btnMin1Click(nullptr);
    EXPECT_EQ(host->m_min1_bars.size(), ones);
    // A letter typed into the box is discarded.
    WORD key = 'A';
    host->cboMinutesKeyDown(host->cboMinutes, key, TShiftState());
    EXPECT_EQ(key, 0);
    key = '4';
    host->cboMinutesKeyDown(host->cboMinutes, key, TShiftState());
    EXPECT_EQ(key, '4');
}

namespace {

// The quick minute button down, by its caption ("" when none is).
std::string minute_button_down(TfrmSuperSk* host) {
    std::string down;
    for (TSpeedButton* b : {host->btnMin1, host->btnMin5, host->btnMin10, host->btnMin30})
        if (b->Down()) down += b->Caption();
    return down;
}

// A host given a page form to hold its chart panels, as the main window
// gives it, so that it writes its layout.
struct PagedHost {
    PagedHost() {
        forms::shell().new_embedded_page = [](TComponent* owner, TPanel* host) -> TWinControl* {
            auto* page = new TPanel(owner);
            page->setParent(host);
            return page;
        };
        host = new_host();
        forms::shell().new_embedded_page = nullptr;
    }
    ~PagedHost() { close_host(host); }
    TfrmSuperSk* host;
};

}  // namespace

// A number typed over the minutes box's text with Enter, as a trader types
// it (the box's text selected with a double-click). A number the list holds
// is that item's period: its code, its quick button, and a layout saved and
// opened again shows that period. The list's first item ("1") and any other
// number are minutes typed (code 99), and a layout keeps that code.
TEST_F(Periods, ANumberTypedIntoTheMinutesBoxWithEnterIsThatItemsPeriod) {
    current_caches("2330");
    PagedHost paged;
    TfrmSuperSk* typed_host = paged.host;
    testsupport::show_and_activate(typed_host);
    open_stock(typed_host, "2330");
    struct Row {
        const char* typed;
        int tick_type;
        int minutes;
        const char* box;
        const char* button;  // the quick button down
    } rows[] = {
            {"30", 7, 30, "30", "30"}, {"5", 4, 5, "5", "5"},      {"10", 5, 10, "10", "10"}, {"15", 6, 15, "15", ""},
            {"60", 8, 60, "60", ""},   {"030", 7, 30, "30", "30"}, {"45", 99, 45, "45", ""},  {"1", 99, 1, "1", ""},
    };
    typed_host->btnMinuteClick(typed_host->btnMinute);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        // From 10-minute bars, so that each row is a change.
        testsupport::click(typed_host->btnMin10);
        ASSERT_EQ(typed_host->m_tick_type, 5);
        testsupport::focus(typed_host->cboMinutes);
        testsupport::double_click(typed_host->cboMinutes, 8, typed_host->cboMinutes->Height() / 2);
        testsupport::type_text(typed_host->cboMinutes, row.typed);
        testsupport::press_key(typed_host->cboMinutes, VK_RETURN);
        EXPECT_EQ(typed_host->m_tick_type, row.tick_type);
        EXPECT_EQ(typed_host->m_minutes, row.minutes);
        EXPECT_EQ(typed_host->cboMinutes->Text(), row.box);
        EXPECT_EQ(minute_button_down(typed_host), row.button);
        EXPECT_EQ(typed_host->get_KMap(), &typed_host->m_min_bars);

        const std::string layout = typed_host->get_setting();
        ASSERT_FALSE(layout.empty());
        TfrmSuperSk* opened = new_host();
        opened->set_Data(layout);
        opened->show_Data();
        EXPECT_EQ(opened->m_tick_type, row.tick_type) << "the layout opened again";
        if (row.tick_type != 99) {
            EXPECT_EQ(opened->m_minutes, row.minutes);
            EXPECT_EQ(opened->cboMinutes->Text(), row.box);
            EXPECT_EQ(minute_button_down(opened), row.button);
        }
        close_host(opened);
    }
}

// The keys that edit the minutes box's number edit it, as in any box that
// takes a number: End, Home, the arrows left and right, BackSpace, Delete;
// letters and marks stay out. Enter then loads what the box reads. Up and
// Down step to the list's item before or after, loaded as a pick of it, and
// Tab leaves the box.
TEST_F(Periods, TheMinutesBoxIsEditedWithTheEditingKeysAndLoadsWhatItReads) {
    current_caches("2330");
    testsupport::show_and_activate(host);
    open_stock(host, "2330");
    host->btnMinuteClick(host->btnMinute);
    using Keys = std::vector<std::variant<WORD, std::string>>;
    struct Row {
        const char* name;
        Keys keys;  // after a click in the box reading "60"
        const char* box;
        int tick_type;
        int minutes;
    } rows[] = {
            {"End, two BackSpaces, 45", {WORD(VK_END), WORD(VK_BACK), WORD(VK_BACK), "45"}, "45", 99, 45},
            {"Home, two Deletes, 15", {WORD(VK_HOME), WORD(VK_DELETE), WORD(VK_DELETE), "15"}, "15", 6, 15},
            {"End, Left, BackSpace, 3", {WORD(VK_END), WORD(VK_LEFT), WORD(VK_BACK), "3"}, "30", 7, 30},
            {"Home, Right, Delete", {WORD(VK_HOME), WORD(VK_RIGHT), WORD(VK_DELETE)}, "6", 99, 6},
            {"letters and marks typed among digits",
             {WORD(VK_END), WORD(VK_BACK), WORD(VK_BACK), "4a.%-B 5"},
             "45",
             99,
             45},
            {"Up", {WORD(VK_UP)}, "30", 7, 30},
            {"Down from 60, the last item", {WORD(VK_DOWN)}, "60", 8, 60},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        testsupport::pick_combo_item(host->cboMinutes, "60");
        ASSERT_EQ(host->m_tick_type, 8);
        ASSERT_EQ(host->cboMinutes->Text(), "60");
        testsupport::click_into(host->cboMinutes);
        for (const auto& k : row.keys) {
            if (const WORD* key = std::get_if<WORD>(&k))
                testsupport::press_key(host->cboMinutes, *key);
            else
                testsupport::type_text(host->cboMinutes, std::get<std::string>(k));
        }
        EXPECT_EQ(host->cboMinutes->Text(), row.box) << "before Enter";
        testsupport::press_key(host->cboMinutes, VK_RETURN);
        EXPECT_EQ(host->cboMinutes->Text(), row.box);
        EXPECT_EQ(host->m_tick_type, row.tick_type);
        EXPECT_EQ(host->m_minutes, row.minutes);
        EXPECT_EQ(host->get_KMap(), &host->m_min_bars);
    }
    // Tab leaves the box, as from any other control.
    testsupport::click_into(host->cboMinutes);
    ASSERT_TRUE(host->cboMinutes->Focused());
    testsupport::press_key(host->cboMinutes, VK_TAB);
    EXPECT_FALSE(host->cboMinutes->Focused());
}

// Delete comes from the window system with the text "\x7f", which the box's
// digits-only typing must not take for a mark to keep out: in 45-minute bars
// a click in "45", Home, Delete and "3" read "35", loaded as 35-minute bars;
// on "60" Home and two Deletes empty the box.
TEST_F(Periods, DeleteAsTheWindowSystemSendsItDeletesInTheMinutesBox) {
    current_caches("2330");
    testsupport::show_and_activate(host);
    open_stock(host, "2330");
    host->btnMinuteClick(host->btnMinute);
    testsupport::click_into(host->cboMinutes);
    testsupport::press_key(host->cboMinutes, VK_END);
    testsupport::press_key(host->cboMinutes, VK_BACK);
    testsupport::press_key(host->cboMinutes, VK_BACK);
    testsupport::type_text(host->cboMinutes, "45");
    testsupport::press_key(host->cboMinutes, VK_RETURN);
    ASSERT_EQ(host->m_tick_type, 99);
    ASSERT_EQ(host->m_minutes, 45);

    testsupport::click_into(host->cboMinutes);
    testsupport::press_key(host->cboMinutes, VK_HOME);
    testsupport::press_key(host->cboMinutes, VK_DELETE);
    testsupport::type_text(host->cboMinutes, "3");
    EXPECT_EQ(host->cboMinutes->Text(), "35") << "before Enter";
    testsupport::press_key(host->cboMinutes, VK_RETURN);
    EXPECT_EQ(host->cboMinutes->Text(), "35");
    EXPECT_EQ(host->m_tick_type, 99);
    EXPECT_EQ(host->m_minutes, 35);
    EXPECT_EQ(host->get_KMap(), &host->m_min_bars);

    testsupport::pick_combo_item(host->cboMinutes, "60");
    ASSERT_EQ(host->m_tick_type, 8);
    testsupport::click_into(host->cboMinutes);
    testsupport::press_key(host->cboMinutes, VK_HOME);
    testsupport::press_key(host->cboMinutes, VK_DELETE);
    testsupport::press_key(host->cboMinutes, VK_DELETE);
    EXPECT_EQ(host->cboMinutes->Text(), "");
}

TEST_F(Periods, AdjustedKindIsSetAsideForMinutesAndComesBack) {
    current_caches("2330");
    open_stock(host, "2330");
    host->cbxKType->setItemIndex(1);
    host->cbxKTypeChange(host->cbxKType);
    ASSERT_EQ(host->m_kmap_key, "2330_0_1");
    host->btnMinuteClick(nullptr);
    EXPECT_EQ(host->cbxKType->ItemIndex(), 0);
    EXPECT_EQ(MyGVar::instance()->get("FORCE_CHG_KTYPE"), "1");
    EXPECT_EQ(host->m_tick_type, 8);
    host->btnDayClick(nullptr);
    EXPECT_EQ(host->cbxKType->ItemIndex(), 1);
    EXPECT_EQ(MyGVar::instance()->get("FORCE_CHG_KTYPE"), "");
    // A minute button (not "分") keeps the adjusted kind.
    host->btnMin5Click(nullptr);
    EXPECT_EQ(host->m_tick_type, 4);
    EXPECT_EQ(host->cbxKType->ItemIndex(), 1);
}

TEST_F(Periods, KindChangeReloadsOnlyForANewKey) {
    current_caches("2330");
    open_stock(host, "2330");
    EXPECT_EQ(subscriptions, (std::vector<std::string>{"2330"}));
    ASSERT_FALSE(storage_asks.empty());
    EXPECT_EQ(storage_asks.front(), "2330");
    subscriptions.clear();
    host->cbxKTypeChange(host->cbxKType);
    EXPECT_EQ(MyGVar::instance()->get("HIST_K"), "0");
    EXPECT_TRUE(subscriptions.empty());
    // An index reloads and asks for its stored records but subscribes nothing.
    current_caches("1000");
    open_stock(host, "1000");
    EXPECT_TRUE(subscriptions.empty());
    EXPECT_NE(std::find(storage_asks.begin(), storage_asks.end(), "1000"), storage_asks.end());
    EXPECT_EQ(storage_asks.back(), "999999") << "the stored day is asked under the index's quote id";
}

TEST_F(Periods, AnIndexWhoseStoredDayIsMissingAsksAgainAtItsNextUpdate) {
    MyMinTick::instance()->reset("1000");
    forms::rt_tick().get_seq = [](const std::string&, int, const std::string& field) {
        return std::string(field == "tO" ? "18500" : "");
    };
    current_caches("1000");
    open_stock(host, "1000");
    // One ask when the period is set, no loop of pauses on the GUI thread.
    EXPECT_EQ(std::count(storage_asks.begin(), storage_asks.end(), "999999"), 1);
    EXPECT_FALSE(host->m_is_storage_ready);
    EXPECT_LT(host->last_seq, 0) << "waiting for the stored day";
    ASSERT_NE(host->m_day_bars.find(1), nullptr);
    EXPECT_EQ(host->m_day_bars.find(0), nullptr);

    // The stored day comes; the index's next update merges it and moves today's bar.
    Dealed_Tick t;
    t.seq = 4;
    t.tP = 18550;
    t.open = 18500;
    t.high = 18560;
    t.low = 18490;
    t.totQ = 123456;
    t.time = "10:00:00";
    MyMinTick::instance()->set("1000", &t, "1");
    MyStockOther::instance()->set("1000", &t);
    NameValue update;
    plain_message(update, "999999", "RtTick");
    update.set("seq", "5");
    update.set("tP0", "18600");
    update.set("totAmt", "200000");
    update.set("time", "10:00:05");
    host->Update_Form(&update);
    EXPECT_TRUE(host->m_is_storage_ready);
    ASSERT_NE(host->m_day_bars.find(0), nullptr);
    EXPECT_EQ(host->m_day_bars.find(0)->Date, t_date);
    EXPECT_DOUBLE_EQ(host->m_day_bars.find(0)->Close, 18600);
    MyMinTick::instance()->reset("1000");
    MyStockOther::instance()->clear_data("");
}

TEST_F(Periods, ForeignIndexHasNoMinuteBars) {
    set_field("DOWI", "xact_date", "20260627");  // its cache (to t-1) is then current
    current_caches("DOWI");
    open_stock(host, "DOWI");
    auto* chart = NewForm<RecordingChart>(Application);
    host->reg_form("K 線圖", chart);
    host->btnMin5Click(nullptr);
    EXPECT_EQ(host->get_KMap(), nullptr);
    EXPECT_TRUE(host->m_kmap_key.empty());
    EXPECT_EQ(chart->messages.front(), "KMap/empty/");
    host->unreg_form("K 線圖", chart);
    delete chart;
}

// ---------------------------------------------------------------- minutes across periods

// The market of 2330 and of the index 1000 as the quote dispatcher serves
// the host: each trade goes into the day store (the minute series and the
// trade totals) and then to the host; the test keeps what the market sent.
class MinutesAcrossPeriods : public Periods {
protected:
    void SetUp() override {
        Periods::SetUp();
        forms::rt_tick().get_seq = [](const std::string& id, int, const std::string& field) {
            if (field != "tO") return std::string();
            return std::string(id == "2330" ? "41.00" : id == "999999" ? "18500" : "");
        };
    }

    struct Sent {
        std::string time;  // "hh:mm:ss"
        double volume;
    };

    void stock_trade(int seq, const std::string& time, double price, int volume, bool to_host = true) {
        total += volume;
        Trade t;
        t.seq = seq;
        t.price = price;
        t.time = time;
        t.volume = volume;
        t.total = static_cast<int>(total);
        t.open = 41.0;
        t.high = std::max(high, price);
        t.low = std::min(low, price);
        high = t.high;
        low = t.low;
        trades[seq] = t;
        sent.push_back({time, static_cast<double>(volume)});
        serve(t, to_host);
    }
    // The dispatcher serves a trade it served before once more: the store
    // knows it by its serial, the market sent it once.
    void repeat_trade(int seq) { serve(trades.at(seq), true); }

    void serve(const Trade& t, bool to_host) {
        NameValue msg;
        Dealed_Tick tick;
        trade_message(msg, "2330", t, tick);
        MyMinTick::instance()->set("2330", &tick, "1");
        MyStockOther::instance()->set("2330", &tick);
        if (to_host) host->Update_Form(&msg);
    }

    // An update of the index: the store keeps the minute's amount so far
    // (in hundredths of its unit), the host is told the amount since the
    // update before.
    void index_update(int seq, const std::string& time, double price, double amount, bool to_host = true) {
        if (time.substr(0, 5) != index_minute) minute_amount = 0;
        index_minute = time.substr(0, 5);
        minute_amount += amount;
        total += amount;
        Min_Tick m;
        m.seq = seq;
        m.hour = std::stoi(time.substr(0, 2));
        m.min = std::stoi(time.substr(3, 2));
        m.tQ = static_cast<int32_t>(std::lround(minute_amount * 100));
        m.totQ = static_cast<int32_t>(std::lround(total * 100));
        m.tP = m.open = m.high = m.low = static_cast<float>(price);
        m.UpDn = static_cast<float>(price - 18573.01);
        MyMinTick::instance()->setNV("1000", m, 0);
        MyStockOther::instance()->setNV("1000", m);
        sent.push_back({time, amount});
        if (!to_host) return;
        NameValue msg;
        plain_message(msg, "999999", "RtTick");
        msg.set("seq", std::to_string(seq));
        msg.set("time", time);
        msg.set("tP0", std::to_string(price));
        msg.set("tickAmt", std::to_string(amount));
        msg.set("totAmt", std::to_string(total));
        host->Update_Form(&msg);
    }

    static std::string hh_mm(int minutes) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%02d:%02d", minutes / 60, minutes % 60);
        return buf;
    }
    static std::string bar_text(const std::string& time, double volume) {
        char buf[48];
        std::snprintf(buf, sizeof buf, "%s %.2f", time.c_str(), volume);
        return buf;
    }

    // The bars of N minutes the market's trades make, oldest first, each
    // named by the time that ends it (the session opens at 09:00).
    std::vector<std::string> market_bars(int N) const {
        std::map<int, double> bars;
        for (const Sent& s : sent) {
            const int minute = std::stoi(s.time.substr(0, 2)) * 60 + std::stoi(s.time.substr(3, 2));
            bars[9 * 60 + N * ((minute - 9 * 60) / N + 1)] += s.volume;
        }
        std::vector<std::string> out;
        for (const auto& [end, volume] : bars) out.push_back(bar_text(hh_mm(end), volume));
        return out;
    }
    // Today's bars of a map, oldest first.
    static std::vector<std::string> todays_bars(const chart::BarMap& map) {
        std::vector<std::string> out;
        for (auto it = map.rbegin(); it != map.rend(); ++it)
            if (it->second.Date == t_date) out.push_back(bar_text(it->second.Time, it->second.tQ));
        return out;
    }

    // Every minute traded, in the one-minute bars and in the bars of the
    // minute period on show, with its whole volume; the day store agrees.
    void expect_every_minute(const std::string& id, const std::string& when) {
        SCOPED_TRACE(when);
        ASSERT_EQ(host->get_KMap(), &host->m_min_bars);
        EXPECT_EQ(todays_bars(host->m_min1_bars), market_bars(1)) << "one-minute bars";
        EXPECT_EQ(todays_bars(host->m_min_bars), market_bars(host->m_minutes)) << host->m_minutes << "-minute bars";
        std::vector<std::string> store;
        const double unit = id == "1000" ? 0.01 : 1;
        if (const MinMap* series = MyMinTick::instance()->get(id))
            for (const auto& [minute, record] : *series) store.push_back(bar_text(hh_mm(minute + 1), record.tQ * unit));
        EXPECT_EQ(store, market_bars(1)) << "the day store";
    }

    std::vector<Sent> sent;
    std::map<int, Trade> trades;
    double total = 0, high = 0, low = 1e9;
    std::string index_minute;
    double minute_amount = 0;
};

TEST_F(MinutesAcrossPeriods, TheMinutesTradedWhileDayWeekOrMonthBarsAreShownAreInTheMinuteBars) {
    // The day so far, in the store before the chart opens.
    stock_trade(1, "09:00:05", 41.0, 2, false);
    stock_trade(2, "09:00:40", 41.1, 3, false);
    stock_trade(3, "09:01:20", 41.2, 4, false);
    current_caches("2330");
    open_stock(host, "2330");
    ASSERT_EQ(host->get_KMap(), &host->m_day_bars);
    host->btnMin1Click(nullptr);
    expect_every_minute("2330", "the stored day in 1-minute bars");
    stock_trade(4, "09:01:50", 41.3, 5);
    stock_trade(5, "09:02:10", 41.2, 6);
    expect_every_minute("2330", "trades in 1-minute bars");

    // Day bars: a trade in the minute begun before the switch, then two
    // new minutes, one after a minute without trades.
    host->btnDayClick(nullptr);
    ASSERT_EQ(host->get_KMap(), &host->m_day_bars);
    stock_trade(6, "09:02:30", 41.4, 7);
    stock_trade(7, "09:03:15", 41.5, 8);
    stock_trade(8, "09:05:01", 41.3, 9);
    ASSERT_NE(host->m_day_bars.find(0), nullptr);
    EXPECT_EQ(host->m_day_bars.find(0)->tQ, total) << "today's day bar takes them";
    EXPECT_EQ(host->m_day_bars.find(0)->Close, 41.3f);
    host->btnMin1Click(nullptr);
    expect_every_minute("2330", "back in 1-minute bars after day bars");
    stock_trade(9, "09:05:40", 41.2, 10);
    expect_every_minute("2330", "a trade after coming back counts once");

    // Weeks, then 5-minute bars.
    host->btnWeekClick(nullptr);
    ASSERT_EQ(host->get_KMap(), &host->m_week_bars);
    stock_trade(10, "09:06:05", 41.1, 11);
    stock_trade(11, "09:08:30", 41.0, 12);
    host->btnMin5Click(nullptr);
    ASSERT_EQ(host->m_minutes, 5);
    expect_every_minute("2330", "5-minute bars after week bars");
    stock_trade(12, "09:09:10", 41.1, 13);
    expect_every_minute("2330", "a trade in 5-minute bars");

    // Months, then switches without trades: nothing is counted twice.
    host->btnMonthClick(nullptr);
    ASSERT_EQ(host->get_KMap(), &host->m_month_bars);
    stock_trade(13, "09:10:00", 41.2, 14);
    for (int i = 0; i < 3; ++i) {
        host->btnDayClick(nullptr);
        host->btnMin1Click(nullptr);
    }
    expect_every_minute("2330", "after month bars and three more switches");
    stock_trade(14, "09:10:30", 41.3, 15);
    expect_every_minute("2330", "and a trade after them");
}

// A late trade reaches the terminal after the trade of the next serial,
// both in the same minute: the chart refuses the older serial, the store
// files it. Coming back from day bars the store's minutes are made again
// with it, and a repeated message of the newer serial (as the dispatcher
// serves after a reconnect) is not counted a second time.
TEST_F(MinutesAcrossPeriods, ALateTradeAndARepeatedOneCountOnceAfterDayBars) {
    stock_trade(1, "09:00:05", 41.0, 2, false);
    stock_trade(2, "09:01:20", 41.2, 4, false);
    current_caches("2330");
    open_stock(host, "2330");
    host->btnMin1Click(nullptr);
    stock_trade(3, "09:02:10", 41.1, 5);
    expect_every_minute("2330", "trades in 1-minute bars");

    host->btnDayClick(nullptr);
    ASSERT_EQ(host->get_KMap(), &host->m_day_bars);
    stock_trade(5, "09:03:40", 41.3, 6);
    stock_trade(4, "09:03:10", 41.2, 7);  // the older serial arrives last
    host->btnMin1Click(nullptr);
    expect_every_minute("2330", "back in 1-minute bars after day bars");

    repeat_trade(5);
    expect_every_minute("2330", "the newer serial repeated");
    repeat_trade(4);
    expect_every_minute("2330", "the older serial repeated");
    stock_trade(6, "09:04:05", 41.4, 3);
    expect_every_minute("2330", "the next trade counts once");

    // A second return from day bars, the repeat after it too.
    host->btnDayClick(nullptr);
    host->btnMin1Click(nullptr);
    repeat_trade(6);
    repeat_trade(5);
    expect_every_minute("2330", "repeats after a second return");
}

TEST_F(MinutesAcrossPeriods, TheIndexKeepsTheAmountsOfTheMinutesSpentOnDayBars) {
    index_update(1, "09:00:05", 18500, 5.25, false);
    index_update(2, "09:00:35", 18510, 6.5, false);
    index_update(3, "09:01:05", 18520, 4.75, false);
    current_caches("1000");
    open_stock(host, "1000");
    ASSERT_EQ(host->get_KMap(), &host->m_day_bars);
    host->btnMin1Click(nullptr);
    expect_every_minute("1000", "the stored day in 1-minute bars");
    index_update(4, "09:01:35", 18530, 5.5);
    expect_every_minute("1000", "an update in 1-minute bars");

    host->btnDayClick(nullptr);
    ASSERT_EQ(host->get_KMap(), &host->m_day_bars);
    index_update(5, "09:01:50", 18525, 6.25);
    index_update(6, "09:02:05", 18540, 7.0);
    index_update(7, "09:03:05", 18545, 5.75);
    index_update(8, "09:03:35", 18535, 6.0);
    host->btnMin1Click(nullptr);
    expect_every_minute("1000", "back in 1-minute bars after day bars");
    index_update(9, "09:03:50", 18530, 4.5);
    expect_every_minute("1000", "an update after coming back counts once");

    host->btnWeekClick(nullptr);
    index_update(10, "09:04:05", 18520, 5.0);
    index_update(11, "09:05:05", 18515, 6.75);
    host->btnMin5Click(nullptr);
    expect_every_minute("1000", "5-minute bars after week bars");
}

}  // namespace
