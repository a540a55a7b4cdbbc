// The chart forms of subsystems 28 to 34 in the stand-in host on 9901: each
// opens by its form id, computes, paints (PNGs under the shot folder to look
// at), shows a bar's values, and keeps its settings through a round trip.
#include <gtest/gtest.h>

#include <memory>

#include "chart/sk_host_fixture.h"
#include "forms/FormFactory.h"
#include "forms/FormManager.h"
#include "indicators/Forms_B.h"
#include "support/chart_series.h"
#include "support/gui_driver.h"

using namespace indicators;

namespace {

TEST(ChartForms, EachOpensPaintsAndKeepsItsSettings) {
    register_chart_forms_b();
    auto host = std::make_unique<testsupport::FakeSkHost>(720, 300);
    testsupport::chart_series::fill(host->bars, "9901");
    host->show_stock("9901", "測試股", 120);
    host->Show();
    for (const auto& entry : chart_forms_b()) {
        SCOPED_TRACE(entry.name);
        auto* form = dynamic_cast<chart::IndicatorFormBase*>(MyFormManager::instance()->reg(entry.id, host->panel));
        ASSERT_NE(form, nullptr);
        form->Show();
        form->set_Data("");
        form->show_Data();
        testsupport::process_events();
        EXPECT_GT(form->GetResultCount(), 2000u);
        form->Paint_Map(false);
        form->Show_BarValues(3);
        EXPECT_FALSE(testsupport::save_shot(form, std::string("ind_b_") + entry.name).empty());
        const std::string settings = form->get_setting();
        EXPECT_FALSE(settings.empty());
        form->set_Data(settings);
        EXPECT_EQ(form->get_setting(), settings);
        MyFormManager::instance()->un_reg(form);
    }
}

}  // namespace
