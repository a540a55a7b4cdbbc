// After a live trade every indicator chart repaints only the strip of its
// newest bars (the MINR chart, which draws more of its own, repaints in
// full): its bitmap must then be, pixel for pixel, what a full repaint of
// the same bars draws. Trades move today's bar a little up and down (a
// strip) and far past every bar (a full repaint on price charts).
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "chart/IndicatorForm.h"
#include "forms/FormFactory.h"
#include "forms/FormManager.h"
#include "forms_a.h"
#include "indicators/Forms.h"
#include "sk_host_fixture.h"
#include "support/chart_series.h"
#include "support/gui_driver.h"
#include "support/image_diff.h"
#include "support/test_home.h"

namespace {

constexpr TColor kMarker = RGB(0x12, 0x34, 0x56);

// Every chart by form id, under its test name where it has one.
std::vector<indicators::ChartFormEntry> all_forms() {
    std::vector<indicators::ChartFormEntry> out;
    for (const auto& e : indicators::chart_forms()) {
        indicators::ChartFormEntry named = e;
        for (const auto& a : indicatortest::kFormsA)
            if (a.id == e.id) named.name = a.name;
        out.push_back(named);
    }
    return out;
}

TEST(StripRepaint, EveryChartAfterALiveTradeShowsWhatAFullRepaintShows) {
    testsupport::clear_test_home();
    indicators::register_indicator_forms();
    const std::vector<indicators::ChartFormEntry> forms = all_forms();
    ASSERT_EQ(forms.size(), 61u);
    int strips_total = 0;
    for (const auto& entry : forms) {
        SCOPED_TRACE(entry.name);
        auto host = std::make_unique<testsupport::FakeSkHost>(720, 300);
        host->bars = testsupport::chart_series::day_bars("9901");
        host->show_stock("9901", "測試股", 120);
        host->sbase->set("MT", "9");  // live refreshes without a subscription
        host->Show();
        auto* form = dynamic_cast<chart::IndicatorFormBase*>(MyFormManager::instance()->reg(entry.id, host->panel));
        ASSERT_NE(form, nullptr);
        form->Show();
        form->set_Data("");
        form->show_Data();
        host->sync("KMap", "rePaint", "0");
        testsupport::process_events();
        const bool own_form = std::string(entry.name) == "MINRMap";
        const int newest = host->bars.newest_key();
        const double close = host->bars.find(newest)->Close;
        int strips = 0;
        for (const double move : {0.01, -0.02, 0.0, 0.03, 40.0, -0.01}) {
            SCOPED_TRACE("move " + std::to_string(move));
            chart::Data_Base& today = host->bars[newest];
            today.Close = close + move;
            today.High = std::max(today.High, today.Close);
            today.Low = std::min(today.Low, today.Close);
            today.Change += move;
            today.tQ += 7;
            // A marker in the top left corner, which only a full repaint clears.
            const TColor corner = form->bmpMap->Canvas()->Pixels(1, 1);
            form->bmpMap->Canvas()->setPixels(1, 1, kMarker);
            host->serial.bar_seq++;
            host->sync("KMap", "rePaint", "1");
            const bool strip = form->bmpMap->Canvas()->Pixels(1, 1) == kMarker;
            if (strip) {
                ++strips;
                form->bmpMap->Canvas()->setPixels(1, 1, corner);
            }
            const QImage partial = form->bmpMap->Image().copy();
            form->Paint_Map(true);
            EXPECT_EQ(testsupport::differing_box(partial, form->bmpMap->Image()), "")
                    << "the strip differs from a full repaint";
        }
        if (own_form)
            EXPECT_EQ(strips, 0) << "a form with drawing of its own repaints in full";
        else
            EXPECT_GE(strips, 1) << "small moves inside the range repaint the strip";
        strips_total += strips;
        EXPECT_FALSE(testsupport::save_shot(form, std::string("strip_repaint_") + entry.name).empty());
        MyFormManager::instance()->un_reg(form);
    }
    EXPECT_GT(strips_total, 60 * 3);
}

}  // namespace
