// The one-minute bars of 2330 as a trader meets them on the chart page:
// 1-minute bars on show while the market trades, a look at the day bars
// (and at weeks) while trades go on across new minutes, then back to 1 and
// to 5 minutes with the period buttons. Every minute traded is there with
// its whole volume, the minute begun before the switch too, as the quote
// server sent it and as the terminal's day store holds it.
#include "stores/MinTick.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/MainForm.h"
#include "chart/SkForm.h"
#include "chart/TfrmSuperSk.h"
#include "core/WINURL.h"
#include "e2e/session_fixture.h"
#include "platform/Buttons.h"
#include "support/gui_driver.h"

namespace {

std::string hh_mm(int minutes) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d", minutes / 60, minutes % 60);
    return buf;
}

std::string bar_text(const std::string& time, double volume) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%s %.0f", time.c_str(), volume);
    return buf;
}

class ChartMinutes : public e2e::SessionTest {
protected:
    bool open_2330() {
        host = log_in_and_open_chart("2330");
        return host != nullptr;
    }
    chart::SkForm* kline() const {
        for (const auto& [key, info] : host->sk_forms())
            if (info.form && info.form->ClassName() == "TfrmSimpleKMap_Graph")
                return dynamic_cast<chart::SkForm*>(info.form);
        return nullptr;
    }
    // The period's button clicked; true once its bars are on show in the
    // K-line chart.
    bool show_period(TSpeedButton* button, const chart::BarMap* bars) {
        testsupport::click(button);
        return e2e::wait_for(
                [&] { return host->get_KMap() == bars && !bars->empty() && kline() && kline()->bars == bars; });
    }

    // A trade of 2330 from the quote server at that time of the day; true
    // once the chart has taken it.
    bool trade(const std::string& time, int volume) {
        const std::string price = serial % 2 ? "506.00" : "507.00";
        const std::string answer = broker.quote.command("trade TSE 2330 " + std::to_string(serial) + " " + price + " " +
                                                        std::to_string(volume) + " " + time + " 500");
        EXPECT_EQ(answer, "OK sent");
        const auto taken = static_cast<std::uint32_t>(serial++);
        sent[std::stoi(time.substr(0, 2)) * 60 + std::stoi(time.substr(3, 2))] += volume;
        return e2e::wait_for([&] { return host->get_bar_serial().bar_seq == taken; });
    }

    // Today's bars of a map, oldest first.
    std::vector<std::string> todays_bars(const chart::BarMap& map) const {
        std::vector<std::string> out;
        for (auto it = map.rbegin(); it != map.rend(); ++it)
            if (it->second.Date == host->info_date) out.push_back(bar_text(it->second.Time, it->second.tQ));
        return out;
    }
    // The minutes of 2330 in the day store, each named by the minute that
    // ends it.
    static std::vector<std::string> stored_minutes() {
        std::vector<std::string> out;
        if (const MinMap* series = MyMinTick::instance()->get("2330"))
            for (const auto& [minute, record] : *series) out.push_back(bar_text(hh_mm(minute + 1), record.tQ));
        return out;
    }
    // The bars of N minutes that the trades sent make (the session opens at
    // 09:00), oldest first.
    std::vector<std::string> sent_bars(int N) const {
        std::map<int, double> bars;
        for (const auto& [minute, volume] : sent) bars[9 * 60 + N * ((minute - 9 * 60) / N + 1)] += volume;
        std::vector<std::string> out;
        for (const auto& [end, volume] : bars) out.push_back(bar_text(hh_mm(end), volume));
        return out;
    }
    // The newest bars of a list, as many as the trades sent make.
    static std::vector<std::string> newest(const std::vector<std::string>& bars, std::size_t n) {
        return {bars.end() - static_cast<std::ptrdiff_t>(std::min(n, bars.size())), bars.end()};
    }

    // Every minute traded in the one-minute bars, and in the bars of the
    // minute period on show, with its whole volume.
    void expect_every_minute(const std::string& when) {
        SCOPED_TRACE(when);
        ASSERT_EQ(host->get_KMap(), &host->m_min_bars);
        const std::vector<std::string> ones = todays_bars(host->m_min1_bars);
        EXPECT_EQ(ones, stored_minutes()) << "the one-minute bars hold the day store's minutes";
        EXPECT_EQ(newest(ones, sent_bars(1).size()), sent_bars(1)) << "the minutes the quote server traded";
        const std::vector<std::string> shown = todays_bars(host->m_min_bars);
        EXPECT_EQ(newest(shown, sent_bars(host->m_minutes).size()), sent_bars(host->m_minutes))
                << host->m_minutes << "-minute bars";
    }

    TfrmSuperSk* host = nullptr;
    // The market's next serial of 2330 (the session stored three).
    int serial = 4;
    // The volume sent in each minute of the day.
    std::map<int, int> sent;
};

TEST_F(ChartMinutes, TheMinutesTradedWhileDayOrWeekBarsAreShownAreInTheMinuteBars) {
    ASSERT_TRUE(open_2330());
    ASSERT_TRUE(show_period(host->btnMin1, &host->m_min_bars));
    ASSERT_TRUE(trade("10:00:10", 3));
    ASSERT_TRUE(trade("10:01:10", 5));
    expect_every_minute("trades in 1-minute bars");

    // Day bars: a trade in the minute begun before, then two new minutes,
    // one after a minute without trades.
    ASSERT_TRUE(show_period(host->btnDay, &host->m_day_bars));
    ASSERT_TRUE(trade("10:01:40", 7));
    ASSERT_TRUE(trade("10:02:10", 11));
    ASSERT_TRUE(trade("10:04:20", 13));
    ASSERT_TRUE(show_period(host->btnMin1, &host->m_min_bars));
    expect_every_minute("back in 1-minute bars after day bars");
    e2e::shot(main(), 1, "minutes-after-day-bars");
    ASSERT_TRUE(trade("10:04:50", 17));
    expect_every_minute("a trade after coming back counts once");

    // Weeks while two minutes trade, then 5-minute bars.
    ASSERT_TRUE(show_period(host->btnWeek, &host->m_week_bars));
    ASSERT_TRUE(trade("10:05:10", 19));
    ASSERT_TRUE(trade("10:06:30", 23));
    ASSERT_TRUE(show_period(host->btnMin5, &host->m_min_bars));
    ASSERT_EQ(host->m_minutes, 5);
    expect_every_minute("5-minute bars after week bars");
    e2e::shot(main(), 2, "five-minutes-after-week-bars");
    ASSERT_TRUE(show_period(host->btnMin1, &host->m_min_bars));
    expect_every_minute("1-minute bars again");

    EXPECT_TRUE(boxes.texts().empty()) << e2e::joined(boxes.texts());
    e2e::leave_through_the_menu(main(), *terminal, boxes);
}

// The minutes box typed as a trader types into it while 2330 trades: a
// click in the box reading "60", End, two BackSpaces, "45" and Enter give
// 45-minute bars that hold every minute traded; "30" typed over the text the
// same way and Enter is the 30-minute period, its quick button down and the
// chart's layout keeping it; a letter typed among the digits stays out.
TEST_F(ChartMinutes, TheMinutesBoxTypedAsATraderTypesLoadsWhatItReads) {
    ASSERT_TRUE(open_2330());
    ASSERT_TRUE(trade("10:00:10", 3));
    testsupport::click(host->btnMinute);
    ASSERT_TRUE(e2e::wait_for([&] { return host->get_KMap() == &host->m_min_bars && host->m_minutes == 60; }));
    ASSERT_EQ(host->cboMinutes->Text(), "60");
    auto retype = [&](const std::string& text) {
        testsupport::click_into(host->cboMinutes);
        for (WORD key : {WORD(VK_END), WORD(VK_BACK), WORD(VK_BACK)}) testsupport::press_key(host->cboMinutes, key);
        testsupport::type_text(host->cboMinutes, text);
        testsupport::press_key(host->cboMinutes, VK_RETURN);
    };

    retype("4x5");
    ASSERT_TRUE(trade("10:01:10", 5));
    ASSERT_TRUE(trade("10:02:40", 7));
    EXPECT_EQ(host->cboMinutes->Text(), "45");
    EXPECT_EQ(host->m_tick_type, 99);
    EXPECT_EQ(host->m_minutes, 45);
    expect_every_minute("45 minutes typed");
    e2e::shot(main(), 3, "forty-five-minutes-typed");

    retype("30");
    ASSERT_TRUE(trade("10:03:10", 11));
    EXPECT_EQ(host->cboMinutes->Text(), "30");
    EXPECT_EQ(host->m_tick_type, 7);
    EXPECT_EQ(host->m_minutes, 30);
    EXPECT_TRUE(host->btnMin30->Down());
    expect_every_minute("30 typed");
    // The chart's layout: the stock, then the shown state, the bar width
    // and the period code.
    const std::string layout = host->get_setting();
    ASSERT_EQ(layout.rfind("SKPANEL", 0), 0u);
    const std::string decoded = WINURL::decode64(layout.substr(7));
    EXPECT_EQ(decoded.rfind("2330,", 0), 0u) << decoded;
    std::vector<std::string> fields;
    for (std::size_t at = 0, comma; at <= decoded.size(); at = comma + 1) {
        comma = std::min(decoded.find(',', at), decoded.size());
        fields.push_back(decoded.substr(at, comma - at));
    }
    ASSERT_GT(fields.size(), 3u);
    EXPECT_EQ(fields[3], "7");
    e2e::shot(main(), 4, "thirty-minutes-typed");

    EXPECT_TRUE(boxes.texts().empty()) << e2e::joined(boxes.texts());
    e2e::leave_through_the_menu(main(), *terminal, boxes);
}

}  // namespace
