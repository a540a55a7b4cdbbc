// The chart forms of the averages, bands, stop levels and oscillators in a
// stand-in host over series 9901: each loads, draws its lines with a value
// range, renders to PNG (the newest bars, and the flat and limit-up
// stretches) and gives back its settings string unchanged.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "chart/IndicatorForm.h"
#include "forms/FormFactory.h"
#include "forms/FormManager.h"
#include "indicators/Registry_A.h"
#include "sk_host_fixture.h"
#include "support/chart_series.h"
#include "support/gui_driver.h"
#include "support/test_home.h"

namespace {

struct FormCase {
    int id;
    const char* name;
};

const FormCase kForms[] = {
        {2112, "M3avg"},
        {2115, "MAE"},
        {2137, "ALF"},
        {2018, "BOL"},
        {2124, "PriceChannel"},
        {2132, "GoldenKLine"},
        {2116, "KC"},
        {2017, "CDP"},
        {2138, "MikeBase"},
        {2014, "SAR"},
        {2127, "ThreeCheckPoint"},
        {2006, "Tower"},
        {2002, "KD"},
        {2008, "QuickKD"},
        {2117, "StochRSI"},
        {2003, "RSI"},
        {2139, "RMI"},
        {2110, "CMO"},
        {2004, "MACD"},
        {2125, "PriceOscillator"},
};

struct Rig {
    explicit Rig(int id, int view_start = 1) : host(std::make_unique<testsupport::FakeSkHost>(640, 320)) {
        indicators::register_indicator_forms_a(*MyFormFactory::instance());
        host->bars = testsupport::chart_series::day_bars("9901");
        host->show_stock("9901", "測試股", 150);
        host->view_start = view_start;
        host->Show();
        form = dynamic_cast<chart::IndicatorFormBase*>(MyFormManager::instance()->reg(id, host->panel));
    }
    void show(const std::string& settings = "") {
        form->Show();
        form->set_Data(settings);
        form->show_Data();
        testsupport::process_events();
    }
    ~Rig() {
        if (form) MyFormManager::instance()->un_reg(form);
    }
    std::unique_ptr<testsupport::FakeSkHost> host;
    chart::IndicatorFormBase* form = nullptr;
};

class IndicatorForm : public ::testing::TestWithParam<FormCase> {
protected:
    void SetUp() override { testsupport::clear_test_home(); }
};

TEST_P(IndicatorForm, LoadsDrawsAndRenders) {
    Rig rig(GetParam().id);
    ASSERT_NE(rig.form, nullptr) << "form id " << GetParam().id;
    rig.show();
    EXPECT_GT(rig.form->GetResultCount(), 2000u);
    EXPECT_TRUE(rig.form->has_range);
    EXPECT_LT(rig.form->value_min, rig.form->value_max);
    EXPECT_FALSE(testsupport::save_shot(rig.form, std::string("ind_a_") + GetParam().name).empty());
    // 9901's flat stretch (keys 41 to 60) and its limit-up run (keys 121 to 125).
    Rig flat(GetParam().id, 30);
    flat.show();
    EXPECT_TRUE(flat.form->has_range);
    EXPECT_FALSE(testsupport::save_shot(flat.form, std::string("ind_a_") + GetParam().name + "_flat").empty());
}

TEST_P(IndicatorForm, SettingsStringRoundTrips) {
    Rig first(GetParam().id);
    first.show();
    const std::string saved = first.form->get_setting();
    ASSERT_FALSE(saved.empty());
    Rig second(GetParam().id);
    second.show(saved);
    EXPECT_EQ(second.form->get_setting(), saved);
    EXPECT_EQ(second.form->periods, first.form->periods);
}

INSTANTIATE_TEST_SUITE_P(Family, IndicatorForm, ::testing::ValuesIn(kForms),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
