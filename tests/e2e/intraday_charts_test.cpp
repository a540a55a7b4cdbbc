// The intraday charts of the demo day, opened on a page of the logged-in
// terminal as the page menu opens them: the spread charts of the main index
// and of the electronics sector against their near-month futures (the pairs
// of the near-month list), the trend chart of a product of the extended
// futures session (its axis from 08:00) and the trend chart of an odd lot, each with
// the day the quote peer holds. Kept as pictures (shots/charts/<name>.png).
#include <gtest/gtest.h>

#include <string>

#include "app/MainForm.h"
#include "app/PagePanel.h"
#include "app/PanelManager.h"
#include "e2e/session_fixture.h"
#include "stores/MinTick.h"
#include "stores/StockGroup.h"
#include "views/StkMap.h"
#include "views/StockMap.h"

using namespace std::chrono_literals;

namespace {

class IntradayCharts : public e2e::SessionTest {};

bool filled(const MinMap* m, std::size_t n) { return m && m->size() >= n; }

TEST_F(IntradayCharts, TheDemoDayFillsTheSpreadAndTrendCharts) {
    std::string failure;
    ASSERT_TRUE(e2e::log_in(main(), user, &failure)) << failure << "\n" << e2e::joined(boxes.texts());
    boxes.otherwise([](const platform::ModalRequest&) { return platform::ModalAnswer{1, ""}; });
    const std::string near = MyStockGroup::instance()->get_stock_data("FUR-Z");
    for (const char* product : {"TXF", "EXF", "FXF", "TJF"})
        EXPECT_NE(near.find(product), std::string::npos) << product << " in " << near;

    TfrmPanel* page = MyPanelManager::instance()->add_Panel("");
    ASSERT_NE(page, nullptr);
    TPanel* host = page->Panel1;
    ASSERT_NE(host, nullptr);
    const auto open = [&](int id, const std::string& settings) {
        page->insert_form(host, id, settings);
        return page->find_form_on_panel(host);
    };

    struct Pair {
        const char* asked;
        const char* first;
        const char* second;
    };
    for (const Pair& p : {Pair{"1000", "1000", "TXFFF"}, Pair{"EXF", "EXFFF", "2300"}}) {
        SCOPED_TRACE(p.asked);
        auto* spread = dynamic_cast<TfrmStkMap*>(open(1014, p.asked));
        ASSERT_NE(spread, nullptr);
        EXPECT_EQ(spread->priID, p.first);
        EXPECT_EQ(spread->secID, p.second);
        ASSERT_TRUE(e2e::wait_for(
                [&] {
                    return filled(spread->time_tick, 200) && filled(spread->time_tick2, 200) &&
                           spread->last_minute >= 13 * 60 && spread->last_minute2 >= 13 * 60;
                },
                60s))
                << spread->last_minute << " " << spread->last_minute2;
        e2e::shot(host, 1, std::string("spread-") + p.asked);
        page->delete_form_on_panel(host);
    }

    // The extended session's product: its axis from 08:00, its day.
    auto* extended = dynamic_cast<TfrmStockMap*>(open(1002, "TJFA7"));
    ASSERT_NE(extended, nullptr);
    EXPECT_EQ(extended->plot.time_start_q, 32) << "the extended session begins at 08:00";
    EXPECT_EQ(extended->plot.time_end_q, 65);
    ASSERT_TRUE(
            e2e::wait_for([&] { return filled(extended->time_tick, 250) && extended->last_minute >= 13 * 60; }, 60s))
            << extended->last_minute;
    e2e::shot(host, 2, "trend-TJFA7");
    page->delete_form_on_panel(host);

    // The odd lot: its history is the listed market's.
    auto* odd = dynamic_cast<TfrmStockMap*>(open(1002, "2330.BT"));
    ASSERT_NE(odd, nullptr);
    ASSERT_TRUE(e2e::wait_for([&] { return filled(odd->time_tick, 50) && odd->last_minute >= 13 * 60; }, 60s))
            << odd->last_minute;
    e2e::shot(host, 3, "trend-2330.BT");
    page->delete_form_on_panel(host);
}

}  // namespace
