// The chart's own bar strip under the user's hands, as a trader meets it:
// the chart of 2330 opens on its newest bars, today's among them (key 0),
// with the strip's thumb at its newest end, and a turn of the wheel over the
// strip takes the view back from there as far as it takes the thumb, and the
// turn back shows the newest bars again. While the market trades 2330, a
// view the user took back (the wheel, the thumb, the arrows, the pointer
// over a bar) stays where the user put it, in day, week, month and minute
// bars, and a view on the newest bars follows them as a new bar comes, its
// cursor kept on a bar it shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "app/MainForm.h"
#include "chart/SkForm.h"
#include "chart/TfrmSuperSk.h"
#include "e2e/session_fixture.h"
#include "platform/Buttons.h"
#include "platform/Menus.h"
#include "platform/StdCtrls.h"
#include "platform/SysUtils.h"
#include "support/gui_driver.h"

namespace {

std::string two_digits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// The chart rendered to <name>.png under $VANTORIA_SHOT_DIR when set (to look
// at after the run), else under the test home's shots.
void shot(TControl* chart, const std::string& name) {
    const char* dir = std::getenv("VANTORIA_SHOT_DIR");
    if (dir && *dir)
        testsupport::render_to_png(chart, std::string(dir) + "/" + name + ".png");
    else
        testsupport::render_to_home(chart, name);
}

class ChartBarStrip : public e2e::SessionTest {};

TEST_F(ChartBarStrip, TheWheelMovesTheViewFromTheNewestBars) {
    std::string failure;
    ASSERT_TRUE(e2e::log_in(main(), user, &failure)) << failure << "\n" << e2e::joined(boxes.texts());
    TfrmSuperSk* host = e2e::open_chart_page(main(), "2330");
    ASSERT_NE(host, nullptr) << "the chart page shows 2330";
    testsupport::process_events(100);

    TScrollBar* strip = host->ScrollBar1;
    const auto end = [&] { return strip->Max() - strip->PageSize() + 1; };
    const auto wheel = [&](int notches) {
        testsupport::turn_wheel(strip, strip->Width() / 2, strip->Height() / 2, notches);
    };
    const auto from_the_newest = [&](const std::string& when) {
        SCOPED_TRACE(when);
        const int newest = host->Min_tick;
        ASSERT_EQ(host->m_view_start, newest) << "the chart shows its newest bars";
        EXPECT_EQ(strip->Position(), end()) << "the thumb at the strip's newest end";
        wheel(1);
        const int moved = end() - strip->Position();
        EXPECT_GT(moved, 0) << "the thumb went back";
        EXPECT_LT(moved, host->m_page_bars);
        EXPECT_EQ(host->m_view_start, newest + moved) << "the view went back from the newest bars as the thumb did";
        wheel(-1);
        EXPECT_EQ(host->m_view_start, newest) << "the wheel back again shows the newest bars";
        EXPECT_EQ(strip->Position(), end());
    };
    from_the_newest("opened on 2330");

    EXPECT_TRUE(boxes.texts().empty()) << e2e::joined(boxes.texts());
    e2e::leave_through_the_menu(main(), *terminal, boxes);
}

// ---------------------------------------------------------------- trades after a look back

// 2330 on the chart page with the market trading it: the user's means of
// taking the view back, the trades that come while the user looks, and what
// the chart then shows.
class LookBackDuringTrades : public e2e::SessionTest {
protected:
    // Logged in, the chart page of 2330 on show; false (with a failure) when
    // it did not come up.
    bool open_2330() {
        host = log_in_and_open_chart("2330");
        if (!host) return false;
        strip = host->ScrollBar1;
        testsupport::process_events(100);
        return true;
    }
    // The period's button clicked; true once its bars are on show.
    bool show_period(TSpeedButton* button, const chart::BarMap* bars) {
        testsupport::click(button);
        return e2e::wait_for(
                [&] { return host->get_KMap() == bars && !bars->empty() && kline() && kline()->bars == bars; });
    }
    chart::SkForm* kline() const {
        for (const auto& [key, info] : host->sk_forms())
            if (info.form && info.form->ClassName() == "TfrmSimpleKMap_Graph")
                return dynamic_cast<chart::SkForm*>(info.form);
        return nullptr;
    }

    // Trades of 2330 from the market, the first in the minute now, the
    // second a minute later (a new one-minute bar); true once the chart has
    // taken the last of them.
    bool trades_come() {
        for (int i = 0; i < 2; ++i) {
            if (i == 1) ++minute;
            const std::string time = two_digits(minute / 60) + ":" + two_digits(minute % 60) + ":" + two_digits(10 + i);
            const std::string price = serial % 2 ? "506.00" : "507.00";
            const std::string answer = broker.quote.command("trade TSE 2330 " + std::to_string(serial) + " " + price +
                                                            " 1 " + time + " 500");
            EXPECT_EQ(answer, "OK sent");
            ++serial;
        }
        const auto last = static_cast<std::uint32_t>(serial - 1);
        return e2e::wait_for([&] { return host->get_bar_serial().bar_seq == last; });
    }

    // The thumb's place for the view: the oldest bars at the left end, the
    // newest at the right.
    int thumb_for_the_view() const {
        const int maximum = std::max(host->Max_tick - host->Min_tick - 1, 1);
        return std::max(0, maximum + host->Min_tick - host->m_view_start - host->m_page_bars + 1);
    }
    int strip_end() const { return strip->Max() - strip->PageSize() + 1; }
    // The date and time of the newest bar shown, as its legend names it.
    std::string newest_shown() const {
        const chart::Data_Base* bar = host->get_KMap()->find(host->m_view_start);
        return bar ? bar->Date + " " + bar->Time : std::string("(no bar)");
    }

    // Back at the newest bars: the thumb dragged to the strip's right end.
    void back_to_the_newest() {
        testsupport::drag_scroll_thumb(strip, strip->Width());
        ASSERT_EQ(host->m_view_start, host->Min_tick) << "the thumb at the right end shows the newest bars";
    }

    // The view stands back where the user put it: trades come, and the view,
    // its newest bar, the chart's own view and the thumb stay; a new bar
    // adds to the strip, the thumb keeping its place for the same view.
    void stays_through_trades(const std::string& means, bool new_bar) {
        SCOPED_TRACE(means);
        const int view = host->m_view_start;
        ASSERT_GT(view, host->Min_tick) << "the view went back";
        const std::string shown = newest_shown();
        const int thumb = strip->Position(), maximum = strip->Max();
        ASSERT_EQ(thumb, thumb_for_the_view()) << "the thumb stands where the view is";
        const int cursor = host->m_cursor_key;
        ASSERT_TRUE(trades_come());
        EXPECT_EQ(host->m_view_start, view) << "the trades leave the view where the user put it";
        EXPECT_EQ(newest_shown(), shown);
        EXPECT_EQ(kline()->view_start, view) << "the chart shows the same bars";
        EXPECT_EQ(strip->Max(), maximum + (new_bar ? 1 : 0)) << "a new bar lengthens the strip";
        EXPECT_EQ(strip->Position(), thumb) << "the thumb stays with the view";
        EXPECT_EQ(strip->Position(), thumb_for_the_view());
        EXPECT_EQ(host->m_cursor_key, cursor) << "the cursor stays";
    }

    // The whole walk in the bars on show; new_bar: a minute later the trades
    // open a new bar.
    void walk(bool new_bar) {
        using testsupport::ScrollBarPart;
        back_to_the_newest();
        if (HasFatalFailure()) return;
        testsupport::turn_wheel(strip, strip->Width() / 2, strip->Height() / 2, 1);
        stays_through_trades("a turn of the wheel over the strip", new_bar);
        if (HasFatalFailure()) return;

        back_to_the_newest();
        testsupport::drag_scroll_thumb(strip, -24);
        stays_through_trades("a 24 px drag of the thumb", new_bar);
        if (HasFatalFailure()) return;

        // A page back through the trough, then the newer arrow 8 times.
        back_to_the_newest();
        testsupport::click_scroll_bar(strip, ScrollBarPart::TroughBefore);
        for (int i = 0; i < 8; ++i) testsupport::click_scroll_bar(strip, ScrollBarPart::ArrowAfter);
        stays_through_trades("a page back and 8 clicks on the newer arrow", new_bar);
        if (HasFatalFailure()) return;

        // 8 clicks on the older arrow, then the pointer over a bar of the
        // newest page.
        back_to_the_newest();
        for (int i = 0; i < 8; ++i) testsupport::click_scroll_bar(strip, ScrollBarPart::ArrowBefore);
        stays_through_trades("8 clicks on the older arrow", new_bar);
        if (HasFatalFailure()) return;
        chart::SkForm* chart = kline();
        const int bar = host->m_view_start + 10;
        testsupport::mouse_move(chart, chart->bar_x(bar), chart->y_top + chart->plot_height / 2);
        ASSERT_EQ(host->m_cursor_key, bar) << "the pointer put the cursor on the bar";
        ASSERT_LT(bar, host->Min_tick + host->m_page_bars) << "a bar of the newest page";
        stays_through_trades("the pointer over a bar", new_bar);
        if (HasFatalFailure()) return;

        // A user watching the newest bars sees a new one scroll in.
        back_to_the_newest();
        const int newest = host->Min_tick;
        EXPECT_EQ(host->m_cursor_key, newest) << "the thumb at the end put the cursor on the newest bar";
        ASSERT_TRUE(trades_come());
        EXPECT_EQ(host->Min_tick, newest - (new_bar ? 1 : 0));
        EXPECT_EQ(host->m_view_start, host->Min_tick) << "the view follows the newest bars";
        EXPECT_EQ(kline()->view_start, host->Min_tick);
        EXPECT_EQ(host->m_cursor_key, host->Min_tick) << "the cursor on the newest bar goes on to the new one";
        EXPECT_EQ(strip->Position(), strip_end()) << "the thumb at the newest end";
    }

    TfrmSuperSk* host = nullptr;
    TScrollBar* strip = nullptr;
    // The market's next serial of 2330 (the session stored three) and its
    // minute of the day.
    int serial = 4;
    int minute = 10 * 60;
};

TEST_F(LookBackDuringTrades, InDayWeekAndMonthBarsTheViewStaysWhereTheUserPutIt) {
    ASSERT_TRUE(open_2330());
    ASSERT_EQ(host->get_KMap(), &host->m_day_bars);
    {
        SCOPED_TRACE("day bars");
        walk(false);
    }
    struct Period {
        const char* name;
        TSpeedButton* button;
        const chart::BarMap* bars;
    };
    for (const Period& p : {Period{"week bars", host->btnWeek, &host->m_week_bars},
                            Period{"month bars", host->btnMonth, &host->m_month_bars}}) {
        SCOPED_TRACE(p.name);
        ASSERT_TRUE(show_period(p.button, p.bars));
        walk(false);
        if (HasFatalFailure()) return;
    }
    EXPECT_TRUE(boxes.texts().empty()) << e2e::joined(boxes.texts());
    e2e::leave_through_the_menu(main(), *terminal, boxes);
}

// The pointer over the oldest bar of the newest page (the leftmost the
// chart draws), and a new minute bar scrolls in: the view follows the
// newest bars, the bar under the cursor leaves the chart, and the cursor
// goes to the oldest bar still drawn, which the legend then reads.
TEST_F(LookBackDuringTrades, InMinuteBarsANewBarKeepsTheCursorOnABarInView) {
    ASSERT_TRUE(open_2330());
    ASSERT_TRUE(show_period(host->btnMin1, &host->m_min_bars));
    ASSERT_TRUE(trades_come());
    back_to_the_newest();
    if (HasFatalFailure()) return;
    chart::SkForm* chart = kline();
    ASSERT_NE(chart, nullptr);
    ASSERT_EQ(chart->view_start, host->Min_tick);
    const int oldest = chart->view_start + chart->view_count - 1;
    ASSERT_LT(oldest, host->Max_tick) << "older bars than the chart draws";
    testsupport::mouse_move(chart, chart->bar_x(oldest), chart->y_top + chart->plot_height / 2);
    ASSERT_EQ(host->m_cursor_key, oldest) << "the pointer put the cursor on the oldest bar drawn";
    shot(chart, "cursor_on_the_oldest_bar");
    const int newest = host->Min_tick;
    ASSERT_TRUE(trades_come());
    shot(chart, "cursor_after_a_new_bar");
    ASSERT_EQ(host->Min_tick, newest - 1) << "a new bar";
    EXPECT_EQ(host->m_view_start, host->Min_tick) << "the view follows the newest bars";
    EXPECT_EQ(chart->view_start, host->Min_tick);

    const int cursor = host->m_cursor_key;
    EXPECT_EQ(chart->cursor_seq, cursor) << "the chart's cursor is the host's";
    EXPECT_GE(cursor, chart->view_start);
    EXPECT_LT(cursor, chart->view_start + chart->view_count) << "the cursor's bar is drawn";
    EXPECT_EQ(cursor, oldest - 1) << "the cursor on the oldest bar still drawn";
    // The legend reads the cursor's bar: its prices with two decimals, its
    // volume in whole lots.
    const chart::Data_Base* bar = host->get_KMap()->find(cursor);
    ASSERT_NE(bar, nullptr);
    const std::map<std::string, std::string> reads{{"開盤", FormatFloat("#,##0.00", bar->Open)},
                                                   {"最高", FormatFloat("#,##0.00", bar->High)},
                                                   {"最低", FormatFloat("#,##0.00", bar->Low)},
                                                   {"收盤", FormatFloat("#,##0.00", bar->Close)},
                                                   {"成交量", FloatToStrF(bar->tQ, ffFixed, 10, 0)}};
    int read = 0;
    for (const auto& [id, row] : chart->legend) {
        if (!row.lblName || !row.lblValue) continue;
        const auto it = reads.find(row.lblName->Caption());
        if (it == reads.end()) continue;
        EXPECT_EQ(row.lblValue->Caption(), it->second) << it->first << " of the bar at " << bar->Time;
        ++read;
    }
    EXPECT_EQ(read, 5) << "the legend's price and volume rows";
    EXPECT_TRUE(boxes.texts().empty()) << e2e::joined(boxes.texts());
    e2e::leave_through_the_menu(main(), *terminal, boxes);
}

TEST_F(LookBackDuringTrades, InMinuteBarsTheViewStaysWhereTheUserPutIt) {
    ASSERT_TRUE(open_2330());
    ASSERT_TRUE(show_period(host->btnMin1, &host->m_min_bars));
    // The one-minute bars of the day so far, on to the market's minute.
    ASSERT_TRUE(trades_come());
    walk(true);
    EXPECT_TRUE(boxes.texts().empty()) << e2e::joined(boxes.texts());
    e2e::leave_through_the_menu(main(), *terminal, boxes);
}

}  // namespace
