// A fixed 0-100 scale brought down to a chart's least height on the chart
// page as a trader does it: an indicator added under the volume (or under
// the indicator before it), the chart above it deleted so that it takes the
// room, then brought from 300 pixels down to the least height by dragging
// the splitter above it until it stops, and again by shrinking the window.
// There it keeps its plot of 40 pixels and draws 0, 50 and 100 beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/MainForm.h"
#include "app/PagePanel.h"
#include "chart/IndicatorForm.h"
#include "chart/SkForm.h"
#include "chart/TfrmSuperSk.h"
#include "e2e/session_fixture.h"
#include "platform/ExtCtrls.h"
#include "platform/Menus.h"
#include "platform/StdCtrls.h"
#include "support/gui_driver.h"

namespace {

// The split whose lower panel holds the chart, or null.
Panel_Base* split_above(TfrmPanel* page, chart::SkForm* chart) {
    for (auto& [seq, e] : page->xPanel)
        if (seq != 0 && e.HV != 0 && e2e::chart_on(e.brother) == chart) return &e;
    return nullptr;
}

// Rows of the chart's label column (left of the plot) with ink, as runs.
std::size_t label_runs(chart::IndicatorFormBase& f) {
    TCanvas* c = f.bmpMap->Canvas();
    const int bottom = std::min(f.y_top + f.plot_height + 8, f.bmpMap->Height());
    std::size_t runs = 0;
    bool in_run = false;
    for (int y = 0; y < bottom; ++y) {
        bool ink = false;
        for (int x = 0; x < f.x_left - 1 && !ink; ++x) ink = c->Pixels(x, y) != clBlack;
        runs += ink && !in_run;
        in_run = ink;
    }
    return runs;
}

std::vector<std::string> drawn_labels(const chart::IndicatorFormBase& f) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < f.axis_labels.texts.size() && i < f.axis_labels.drawn.size(); ++i)
        if (f.axis_labels.drawn[i]) out.push_back(f.axis_labels.texts[i]);
    std::sort(out.begin(), out.end());
    return out;
}

class ChartLeastHeight : public e2e::SessionTest {
protected:
    // The user's hands on the chart's popup: the item of that path on the
    // chart, true when it was there to click.
    bool pick_on_chart(TfrmPanel* page, chart::SkForm* on, const std::string& path) {
        testsupport::context_click(on, on->Width() / 2, on->Height() / 2);
        TMenuItem* item = testsupport::find_menu_item(page->pmSkMenu, path);
        if (!item) return false;
        testsupport::click_menu_item(item);
        return true;
    }
    // Until the page has fitted its charts to what was done (the fit runs
    // from the event loop after the resize) and nothing more is pending.
    static void settle(TfrmPanel* page) {
        ASSERT_TRUE(testsupport::wait_until([&] {
            testsupport::process_until_idle();
            return !page->fit_pending();
        })) << "the page's fit never ran";
        testsupport::process_until_idle();
    }
};

TEST_F(ChartLeastHeight, AFixedScaleBroughtDownThroughThePageKeepsItsPlotAndItsLabels) {
    std::string failure;
    ASSERT_TRUE(e2e::log_in(main(), user, &failure)) << failure << "\n" << e2e::joined(boxes.texts());
    TfrmSuperSk* host = e2e::open_chart_page(main(), "2330");
    ASSERT_NE(host, nullptr) << "the chart page shows 2330";
    const int tall = main()->Height();
    auto* page = dynamic_cast<TfrmPanel*>(host->m_panel);
    ASSERT_NE(page, nullptr);

    struct Case {
        const char* caption;
        const char* name;
    };
    int shot = 0;
    for (const Case& k : {Case{"RSI (相對強弱指標)", "RSI"}, Case{"WMS (威廉指標)", "WMS"}}) {
        SCOPED_TRACE(k.name);
        // The indicator under the lowest chart, then that chart deleted.
        chart::SkForm* above = e2e::chart_on(e2e::chart_panels(page).back());
        ASSERT_NE(above, nullptr);
        const std::size_t before = host->sk_forms().size();
        ASSERT_TRUE(pick_on_chart(page, above, "技術線圖 - 常用/" + std::string(k.caption) + "/下"));
        ASSERT_TRUE(e2e::wait_for([&] { return host->sk_forms().size() == before + 1; })) << e2e::joined(boxes.texts());
        auto* f = dynamic_cast<chart::IndicatorFormBase*>(e2e::chart_on(e2e::chart_panels(page).back()));
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(pick_on_chart(page, above, "視窗刪除"));
        ASSERT_TRUE(e2e::wait_for([&] { return host->sk_forms().size() == before; })) << e2e::joined(boxes.texts());
        settle(page);
        Panel_Base* split = split_above(page, f);
        ASSERT_NE(split, nullptr) << "the indicator under the K-line";
        ASSERT_NE(split->splitter, nullptr);
        TSplitter* splitter = split->splitter;
        ASSERT_GE(f->Height(), 300) << "it took the deleted chart's room";

        const auto drag_by = [&](int dy) {
            testsupport::mouse_down(splitter, 20, 1);
            testsupport::mouse_move(splitter, 20, 1 + dy);
            testsupport::mouse_up(splitter, 20, 1 + dy);
            settle(page);
        };
        const auto at_least_height = [&](const std::string& how) {
            SCOPED_TRACE(how);
            ASSERT_TRUE(e2e::wait_for([&] { return f->Height() <= chart::kChartLeastHeight; })) << f->Height();
            settle(page);
            f->Paint_Map(false);
            e2e::shot(f, ++shot, std::string("least-height-") + k.name + "-" + how);
            EXPECT_EQ(f->ClientHeight(), chart::kChartLeastHeight);
            EXPECT_EQ(f->plot_height, 40) << "the plot of a chart at its least height";
            EXPECT_EQ(drawn_labels(*f), (std::vector<std::string>{"0.00", "100.00", "50.00"}));
            EXPECT_EQ(label_runs(*f), 3u) << "the ends and the centre beside the plot";
        };

        drag_by(f->Height() - 300);
        ASSERT_EQ(f->Height(), 300);
        drag_by(600);
        at_least_height("dragged");

        drag_by(f->Height() - 300);
        ASSERT_EQ(f->Height(), 300);
        // A window whose page is shorter than the rooms of both charts.
        const int frame = main()->Height() - page->ClientHeight();
        main()->SetBounds(0, 0, 1280, frame + 2 * chart::kChartLeastHeight + 3 - 20);
        at_least_height("shrunk-window");
        main()->SetBounds(0, 0, 1280, tall);
        ASSERT_TRUE(e2e::wait_for([&] { return f->Height() > chart::kChartLeastHeight; })) << "grown again";
        settle(page);
    }
    EXPECT_TRUE(boxes.texts().empty()) << e2e::joined(boxes.texts());
    e2e::leave_through_the_menu(main(), *terminal, boxes);
}

}  // namespace
