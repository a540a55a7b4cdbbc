// A chart page as a trader fills it: the chart of 2330 with seven
// indicators added below one another from the chart's popup, each keeping
// its title, its legend values, its value scale and its dates; the window
// shrunk to 800 x 420 keeps every chart's room and the page scrolls; grown
// again, every chart has its height back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/MainForm.h"
#include "app/PagePanel.h"
#include "chart/IndicatorForm.h"
#include "chart/TfrmSuperSk.h"
#include "e2e/session_fixture.h"
#include "platform/Menus.h"
#include "platform/StdCtrls.h"
#include "support/gui_driver.h"

namespace {

std::string heights_of(TfrmPanel* page) {
    std::string out;
    for (TPanel* p : e2e::chart_panels(page)) out += std::to_string(p->Height()) + " ";
    return out;
}

class ChartPanels : public e2e::SessionTest {};

TEST_F(ChartPanels, SevenIndicatorsKeepTheirRoomAndAShortWindowScrollsThem) {
    std::string failure;
    ASSERT_TRUE(e2e::log_in(main(), user, &failure)) << failure << "\n" << e2e::joined(boxes.texts());
    TfrmSuperSk* host = e2e::open_chart_page(main(), "2330");
    ASSERT_NE(host, nullptr) << "the chart page shows 2330";
    auto* page = dynamic_cast<TfrmPanel*>(host->m_panel);
    ASSERT_NE(page, nullptr);

    // 技術線圖 - 常用 / <indicator> / 下 on the lowest chart, seven times.
    const std::vector<std::string> captions = {
            "KD (隨機指標)",  "RSI (相對強弱指標)", "MACD (指數平滑異同移動平均線指標)",
            "WMS (威廉指標)", "PSY (心理線指標)",   "BIAS (乖離率)",
            "DMI (趨向指標)"};
    for (const std::string& caption : captions) {
        SCOPED_TRACE(caption);
        chart::SkForm* on = e2e::chart_on(e2e::chart_panels(page).back());
        ASSERT_NE(on, nullptr);
        testsupport::context_click(on, on->Width() / 2, on->Height() / 2);
        TMenuItem* below = testsupport::find_menu_item(page->pmSkMenu, "技術線圖 - 常用/" + caption + "/下");
        ASSERT_NE(below, nullptr);
        const std::size_t before = host->sk_forms().size();
        testsupport::click_menu_item(below);
        ASSERT_TRUE(e2e::wait_for([&] { return host->sk_forms().size() == before + 1; })) << e2e::joined(boxes.texts());
    }
    EXPECT_TRUE(boxes.texts().empty()) << e2e::joined(boxes.texts());
    const auto drawn = [&] {
        for (const auto& [key, info] : host->sk_forms()) {
            auto* ind = dynamic_cast<chart::IndicatorFormBase*>(info.form);
            if (ind && ind->axis_labels.texts.empty()) return false;
        }
        return true;
    };
    ASSERT_TRUE(e2e::wait_for(drawn)) << "every indicator draws its scale";
    const std::string laid_out = heights_of(page);
    for (TPanel* p : e2e::chart_panels(page)) {
        EXPECT_GE(p->Height(), TfrmPanel::kChartMin) << laid_out;
        auto* ind = dynamic_cast<chart::IndicatorFormBase*>(e2e::chart_on(p));
        if (!ind) continue;
        SCOPED_TRACE(ind->ClassName());
        EXPECT_GE(ind->axis_labels.texts.size(), 3u) << "its value scale";
        int values = 0;
        for (const auto& [id, row] : ind->legend)
            values += !row.folded && row.lblValue && row.lblValue->Visible() && !row.lblValue->Caption().empty();
        EXPECT_GE(values, 1) << "its legend values";
    }
    e2e::shot(main(), 1, "seven-indicators");

    main()->SetBounds(0, 0, 800, 420);
    ASSERT_TRUE(e2e::wait_for([&] { return page->page_scroll && page->page_scroll->Visible(); })) << heights_of(page);
    testsupport::process_events(50);
    for (TPanel* p : e2e::chart_panels(page)) EXPECT_GE(p->Height(), TfrmPanel::kChartMin) << heights_of(page);
    e2e::shot(main(), 2, "short-window");
    // The trader scrolls to the end with the bar's arrow, back to the top
    // with the wheel over the charts, and to the end again with the trough.
    TScrollBar* bar = page->page_scroll;
    const std::vector<TPanel*> panels = e2e::chart_panels(page);
    const auto at_end = [&] {
        return panels.back()->ClientOrigin().Y + panels.back()->Height() ==
               page->ClientOrigin().Y + page->ClientHeight();
    };
    const auto at_top = [&] { return panels.front()->ClientOrigin().Y == page->ClientOrigin().Y; };
    for (int i = 0; i < 200 && !at_end(); ++i)
        testsupport::click_scroll_bar(bar, testsupport::ScrollBarPart::ArrowAfter);
    EXPECT_TRUE(at_end()) << "scrolled to its end by the arrow, the page shows the last chart whole";
    e2e::shot(main(), 3, "short-window-scrolled");
    for (int i = 0; i < 200 && !at_top(); ++i)
        testsupport::turn_wheel(page, page->ClientWidth() / 3, page->ClientHeight() / 2, 1);
    EXPECT_TRUE(at_top()) << "the wheel over the charts brings the first back";
    for (int i = 0; i < 200 && !at_end(); ++i)
        testsupport::click_scroll_bar(bar, testsupport::ScrollBarPart::TroughAfter);
    EXPECT_TRUE(at_end()) << "and the trough the last";

    main()->SetBounds(0, 0, 1280, 1024);
    ASSERT_TRUE(e2e::wait_for([&] { return !page->page_scroll->Visible() && heights_of(page) == laid_out; }))
            << heights_of(page) << " laid out " << laid_out;
    e2e::leave_through_the_menu(main(), *terminal, boxes);
}

}  // namespace
