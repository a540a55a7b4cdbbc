// The chart's own bar strip under the wheel, as a trader meets it: the chart
// of 2330 opens on its newest bars, today's among them (key 0), with the
// strip's thumb at its newest end, and a turn of the wheel over the strip
// takes the view back from there as far as it takes the thumb, and the turn
// back shows the newest bars again.
#include <gtest/gtest.h>

#include <string>

#include "app/MainForm.h"
#include "chart/TfrmSuperSk.h"
#include "e2e/session_fixture.h"
#include "platform/Menus.h"
#include "platform/StdCtrls.h"
#include "support/gui_driver.h"

namespace {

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

}  // namespace
