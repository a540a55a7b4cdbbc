// What each indicator chart keeps in a layout and shows, with the expected
// values written out as the charts' layouts, legends, hints and axes read:
// a new chart's settings string, a layout in that format restored (periods,
// levels, colours, switches), a changed layout through a round trip, the
// value axis of a fixed or centred scale, legend names and hint texts, and
// which switch hides which marks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "chart/IndicatorForm.h"
#include "core/WINURL.h"
#include "forms/FormFactory.h"
#include "forms/FormManager.h"
#include "forms_a.h"
#include "indicators/Forms.h"
#include "platform/IniFiles.h"
#include "platform/StdCtrls.h"
#include "sk_host_fixture.h"
#include "support/chart_series.h"
#include "support/gui_driver.h"
#include "support/test_home.h"

namespace {

// A chart by name in the stand-in host over 9901, shown with a settings
// string (plain text, encoded as a layout stores it).
struct Chart {
    std::unique_ptr<testsupport::FakeSkHost> host = std::make_unique<testsupport::FakeSkHost>(720, 320);
    chart::IndicatorFormBase* form = nullptr;

    explicit Chart(const std::string& name, const std::string& plain = "", int view_start = 1) {
        indicators::register_indicator_forms();
        host->bars = testsupport::chart_series::day_bars("9901");
        host->show_stock("9901", "測試股", 150);
        host->view_start = view_start;
        host->Show();
        int id = 0;
        for (const auto& f : indicatortest::kFormsA)
            if (name == f.name) id = f.id;
        for (const auto& f : indicators::chart_forms())
            if (id == 0 && name + "Map" == f.name) id = f.id;
        form = dynamic_cast<chart::IndicatorFormBase*>(MyFormManager::instance()->reg(id, host->panel));
        if (!form) return;
        form->Show();
        form->set_Data(plain.empty() ? std::string() : WINURL::encode64(plain));
        form->show_Data();
        testsupport::process_events();
    }
    ~Chart() {
        if (form) MyFormManager::instance()->un_reg(form);
    }
    std::string plain_setting() const { return WINURL::decode64(form->get_setting()); }
    int count(TColor colour) const {
        TCanvas* c = form->bmpMap->Canvas();
        int n = 0;
        for (int y = form->y_top + 1; y < form->y_top + form->plot_height; ++y)
            for (int x = form->x_left + 1; x < form->x_left + form->plot_width; ++x) n += c->Pixels(x, y) == colour;
        return n;
    }
    int arrows() const { return count(clFuchsia) + count(clAqua); }
    // Fuchsia and aqua pixels the marks add: the picture as the switches
    // stand against the picture with every switch off.
    int marks() const {
        if (!form) {
            ADD_FAILURE() << "no chart";
            return -1;
        }
        form->Paint_Map(false);
        const int with = arrows();
        const bool a = form->show_arrow_sign, z = form->show_over_buysell, x = form->show_cross_point;
        form->show_arrow_sign = form->show_over_buysell = form->show_cross_point = false;
        form->Paint_Map(false);
        const int without = arrows();
        form->show_arrow_sign = a;
        form->show_over_buysell = z;
        form->show_cross_point = x;
        form->Paint_Map(false);
        return with - without;
    }
    // The legend rows' names in legend order.
    std::vector<std::string> legend_names() const {
        std::vector<std::string> names;
        for (const auto& [id, row] : form->legend)
            if (row.lblName) names.push_back(row.lblName->Caption());
        return names;
    }
};

std::string tag(const std::string& name, const std::string& body) {
    return "<" + name + ">" + body + "</" + name + ">";
}
std::string flags(bool arrow, bool zones, bool cross) {
    const auto b = [](bool v) { return std::string(v ? "True" : "False"); };
    return tag("show_arrow_sign", b(arrow)) + tag("show_over_buysell", b(zones)) + tag("show_cross_point", b(cross));
}

class Layouts : public ::testing::Test {
protected:
    void SetUp() override { testsupport::clear_test_home(); }
};

// A new chart writes its layout in this form.
TEST_F(Layouts, ANewChartWritesItsLayout) {
    struct Case {
        const char* name;
        std::string plain;
    };
    const std::string eleven = "True,True,True,True,True,True,True,True,True,True,True";
    const Case cases[] = {
            {"BOL", tag("P01", "20,16776960,0,0") + tag("P02", "20,15780518,0,0") + tag("P03", "20,65535,0,0") +
                            tag("P04", "20,8388736,0,0") + tag("P05", "20,16711935,0,0") +
                            tag("P06", "20,16777215,0,0") + tag("pWATCH", eleven) + flags(false, false, false)},
            {"MAE", tag("P01", "20,16776960,0,0") + tag("P02", "20,65535,0,0") + tag("P03", "5,16777215,0,0") +
                            tag("pWATCH", "True,True,True")},
            {"TypicalPrice", tag("P01", "5,16776960,0,0") + tag("P02", "10,65535,0,0") + tag("P03", "20,16711935,0,0") +
                                     tag("P04", "20,16777215,0,0") + tag("pWATCH", "True,True,True,True")},
            {"Alligator", tag("P01", "13,16711680,0,0") + tag("P02", "8,255,0,0") + tag("P03", "5,32768,0,0") +
                                  tag("P04", "5,16777215,0,0") + tag("pWATCH", "True,True,True,True") +
                                  flags(false, false, false)},
            {"PriceChannel", tag("P01", "5,16776960,0,0") + tag("P02", "5,65535,0,0") + tag("pWATCH", "True,True")},
            {"USA", tag("P01", "5,16776960,0,0") + tag("P02", "10,65535,0,0") + tag("P03", "20,16711935,0,0") +
                            tag("P04", "40,128,0,0") + tag("P05", "60,-2147483621,0,0") + tag("P06", "90,8388736,0,0") +
                            tag("pWATCH", "True,True,True,True,True,True,True,True,True,True,True,True") +
                            flags(false, false, true)},
            {"KD", tag("P01", "9,255,0,0") + tag("P02", "9,65280,0,0") + tag("P03", "9,16777215,0,0") +
                           tag("P04", "9,16777215,0,0") + tag("pWATCH", "True,True,False,True") +
                           flags(false, false, true)},
            {"QuickKD", tag("P01", "9,255,0,0") + tag("P02", "9,65280,0,0") + tag("pWATCH", "True,True")},
            {"StochRSI", tag("P01", "6,255,0,0") + tag("P02", "10,65280,0,0") + tag("pWATCH", "True,True")},
            {"CMO", tag("P01", "6,255,0,0") + tag("pWATCH", "True") + flags(false, true, false) +
                            tag("show_over_buy", "50.00") + tag("show_over_sell", "-50.00") +
                            tag("show_over_buy_color_name", "clGradientActiveCaption") +
                            tag("show_over_sell_color_name", "clMoneyGreen")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Chart chart(c.name);
        ASSERT_NE(chart.form, nullptr);
        EXPECT_EQ(chart.plain_setting(), c.plain);
    }
    // RSI: its two periods and rows first.
    Chart rsi("RSI");
    const std::string rsi_start = tag("P01", "6,255,0,0") + tag("P02", "4,65280,0,0") + tag("pWATCH", "True,True");
    EXPECT_EQ(rsi.plain_setting().rfind(rsi_start, 0), 0u);
}

// A layout in that form opens with these periods (a missing tag takes the
// chart's fallback), levels and colours.
TEST_F(Layouts, ALayoutOpensWithItsPeriodsAndLevels) {
    struct Case {
        const char* name;
        std::string plain;
        std::vector<int> periods;
    };
    const Case cases[] = {
            // The spread travels in P03, the days in P01 and P02 (P02 wins).
            {"MAE", tag("P01", "12,16776960,0,0") + tag("P02", "14,65535,0,0") + tag("P03", "7,16777215,0,0"), {14, 7}},
            {"MAE", tag("P01", "20,16776960,0,0") + tag("P02", "20,65535,0,0") + tag("P03", "5,16777215,0,0"), {20, 5}},
            // P04 carries the long period after P03.
            {"TypicalPrice",
             tag("P01", "5,16776960,0,0") + tag("P02", "10,65535,0,0") + tag("P03", "20,16711935,0,0") +
                     tag("P04", "20,16777215,0,0"),
             {5, 10, 20}},
            {"TypicalPrice",
             tag("P01", "6,16776960,0,0") + tag("P02", "11,65535,0,0") + tag("P03", "30,16711935,0,0") +
                     tag("P04", "25,16777215,0,0"),
             {6, 11, 25}},
            {"Alligator",
             tag("P01", "13,16711680,0,0") + tag("P02", "8,255,0,0") + tag("P03", "5,32768,0,0") +
                     tag("P04", "5,16777215,0,0"),
             {13, 8, 5}},
            // Without a usable tag the price channel takes 10.
            {"PriceChannel", tag("pWATCH", "True,True"), {10}},
            {"PriceChannel", tag("P01", "7,16776960,0,0") + tag("P02", "9,65535,0,0"), {9}},
            // A stored period beyond what the dialog takes is held at 999.
            {"PriceChannel", tag("P01", "2000000000,16776960,0,0"), {999}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.plain);
        Chart chart(c.name, c.plain);
        ASSERT_NE(chart.form, nullptr);
        EXPECT_EQ(chart.form->periods, c.periods);
    }
}

// Levels, colour names and switches survive a changed layout.
TEST_F(Layouts, ChangedLevelsAndSwitchesComeBack) {
    for (const char* name : {"WMS", "RSI", "CMO"}) {
        SCOPED_TRACE(name);
        Chart first(name);
        ASSERT_NE(first.form, nullptr);
        first.form->over_buy_level = 70;
        first.form->over_sell_level = 30.5f;
        first.form->over_buy_color = "clRed";
        first.form->over_sell_color = "clBlue";
        first.form->show_over_buysell = false;
        first.form->show_cross_point = true;
        const std::string plain = first.plain_setting();
        EXPECT_NE(plain.find(tag("show_over_buy", "70.00") + tag("show_over_sell", "30.50") +
                             tag("show_over_buy_color_name", "clRed") + tag("show_over_sell_color_name", "clBlue")),
                  std::string::npos);
        Chart second(name, plain);
        EXPECT_EQ(second.form->over_buy_level, 70.0f);
        EXPECT_EQ(second.form->over_sell_level, 30.5f);
        EXPECT_EQ(second.form->over_buy_color, "clRed");
        EXPECT_EQ(second.form->over_sell_color, "clBlue");
        EXPECT_FALSE(second.form->show_over_buysell);
        EXPECT_TRUE(second.form->show_cross_point);
        EXPECT_EQ(second.plain_setting(), plain);
    }
    // A layout without the level items keeps the chart's own.
    Chart wms("WMS", tag("P01", "9,255,0,0"));
    EXPECT_EQ(wms.form->over_buy_level, 80.0f);
    EXPECT_EQ(wms.form->over_sell_level, 20.0f);
}

// The fixed and centred scales, whatever the values in view.
TEST_F(Layouts, FixedAndCentredScales) {
    struct Case {
        const char* name;
        float lo, hi;
    };
    const Case fixed[] = {{"KD", 0, 100}, {"WMS", 0, 100}, {"CMO", -100, 100}};
    for (const Case& c : fixed) {
        SCOPED_TRACE(c.name);
        Chart chart(c.name);
        ASSERT_NE(chart.form, nullptr);
        chart.form->Paint_Map(false);
        EXPECT_EQ(chart.form->value_min, c.lo);
        EXPECT_EQ(chart.form->value_max, c.hi);
    }
    // A hidden line never widens the range: KD's J is unticked.
    Chart kd("KD");
    kd.form->Paint_Map(false);
    EXPECT_EQ(kd.form->value_max, 100.0f);
}

// Which switch shows which marks.
TEST_F(Layouts, EachChartsMarksFollowTheirSwitch) {
    // KD and USA: 顯示交叉點, stored by the dialog; 顯示符號 has no say.
    for (const char* name : {"KD", "USA"}) {
        SCOPED_TRACE(name);
        {
            Chart on(name);
            EXPECT_GT(on.marks(), 0);
            on.form->show_arrow_sign = false;
            EXPECT_GT(on.marks(), 0);
        }
        TIniFile ini(chart::ta_parameter_path());
        ini.WriteString(chart::arrow_sign_section(name), "Show_CrossPoint", "0");
        Chart off(name);
        EXPECT_FALSE(off.form->show_cross_point);
        off.form->show_arrow_sign = true;
        EXPECT_EQ(off.marks(), 0);
        testsupport::clear_test_home();
    }
    // BOL and Alligator: off until a layout turns show_arrow_sign on.
    for (const char* name : {"BOL", "Alligator"}) {
        SCOPED_TRACE(name);
        Chart fresh(name);
        EXPECT_FALSE(fresh.form->show_arrow_sign);
        EXPECT_EQ(fresh.marks(), 0);
        Chart on(name, tag("P01", "20,16776960,0,0") + flags(true, false, false));
        EXPECT_TRUE(on.form->show_arrow_sign);
        EXPECT_GT(on.marks(), 0);
    }
    // RSI: its line crossings in outline while 顯示交叉點 is on, its level
    // arrows only after a layout with show_arrow_sign.
    {
        Chart rsi("RSI", tag("P01", "6,255,0,0") + flags(false, false, true));
        EXPECT_GT(rsi.marks(), 0);
        rsi.form->show_cross_point = false;
        EXPECT_EQ(rsi.marks(), 0);
    }
    // GoldenKLine, KC, CMO and DMI draw no marks whatever a layout says.
    for (const char* name : {"GoldenKLine", "KC", "CMO", "DMI"}) {
        SCOPED_TRACE(name);
        Chart on(name, tag("P01", "1,16776960,0,0") + flags(true, false, true));
        EXPECT_EQ(on.marks(), 0);
    }
    // PSY and Qstick: their crossings on 顯示交叉點.
    for (const char* name : {"PSY", "Qstick"}) {
        SCOPED_TRACE(name);
        Chart chart(name);
        chart.form->show_arrow_sign = chart.form->show_over_buysell = false;
        chart.form->show_cross_point = true;
        EXPECT_GT(chart.marks(), 0);
    }
}

// VB, VR, OBV and TAPI show no zones or arrows until their dialog is
// confirmed, whatever the switch section holds.
TEST_F(Layouts, SomeChartsStartWithEverySwitchOff) {
    for (const char* name : {"VB", "VR", "OBV", "TAPI"}) {
        SCOPED_TRACE(name);
        Chart chart(name);
        ASSERT_NE(chart.form, nullptr);
        EXPECT_FALSE(chart.form->show_arrow_sign);
        EXPECT_FALSE(chart.form->show_over_buysell);
        EXPECT_FALSE(chart.form->show_cross_point);
    }
    Chart rsi("RSI");  // its zones switch has a box and stands as stored (on)
    EXPECT_TRUE(rsi.form->show_over_buysell);
    EXPECT_FALSE(rsi.form->show_arrow_sign);
}

// The swing indexes' columns are drawn whatever their row's box says.
TEST_F(Layouts, SwingColumnsWhateverTheBox) {
    for (const char* name : {"SwingIndex", "AccuSwingIndex"}) {
        SCOPED_TRACE(name);
        Chart chart(name);
        ASSERT_NE(chart.form, nullptr);
        chart.form->Paint_Map(false);
        const int red = chart.count(0x0000FF), lime = chart.count(0x00FF00);
        ASSERT_GT(red + lime, 0);
        chart.form->legend_by_line.at(1).chkRow->setChecked(false);
        chart.form->Paint_Map(false);
        EXPECT_EQ(chart.count(0x0000FF) + chart.count(0x00FF00), red + lime);
    }
}

// Legend names and hint texts of a bar.
TEST_F(Layouts, LegendNamesAndHints) {
    {
        Chart bol("BOL");
        EXPECT_EQ(bol.legend_names(), (std::vector<std::string>{"+2SD", "+1SD", "AVG20", "-1SD", "-2SD", "開盤", "最高",
                                                                "最低", "收盤", "漲跌", "成交量"}));
        int height = 0;
        const std::string hint = bol.form->Get_HintText(1, height);
        EXPECT_EQ(height, 60);
        const std::size_t up2 = hint.find("+2SD："), avg = hint.find("AVG20："), dn2 = hint.find("-2SD："),
                          up1 = hint.find("+1SD："), dn1 = hint.find("-1SD：");
        ASSERT_NE(dn1, std::string::npos) << hint;
        EXPECT_TRUE(up2 < avg && avg < dn2 && dn2 < up1 && up1 < dn1) << hint;
        EXPECT_EQ(hint.find(","), std::string::npos) << "##0.## has no thousands separator: " << hint;
    }
    {
        Chart usa("USA");
        const auto names = usa.legend_names();
        ASSERT_EQ(names.size(), 12u);
        EXPECT_EQ(names[0], "均5");
        EXPECT_EQ(names[5], "均90");
        EXPECT_EQ(names[6], "開盤");
        EXPECT_EQ(names[11], "成交量");
        int height = 0;
        const std::string hint = usa.form->Get_HintText(1, height);
        EXPECT_NE(hint.find("均90："), std::string::npos) << hint;
        EXPECT_NE(hint.find("成交量："), std::string::npos) << hint;
        const std::size_t volume = hint.find("成交量：");
        ASSERT_NE(volume, std::string::npos) << hint;
        EXPECT_EQ(hint.substr(volume).find('.'), std::string::npos) << "the volume is whole: " << hint;
    }
    for (const char* name : {"MAE", "GoldenKLine", "KC"}) {
        Chart chart(name);
        int height = 0;
        EXPECT_EQ(chart.form->Get_HintText(1, height), "") << name;
        EXPECT_EQ(height, 60);
    }
    {
        Chart channel("PriceChannel");
        int height = 0;
        const std::string hint = channel.form->Get_HintText(1, height);
        EXPECT_NE(hint.find("上： "), std::string::npos) << hint;
        EXPECT_EQ(hint.find('.'), std::string::npos) << "whole numbers: " << hint;
    }
    {
        Chart typical("TypicalPrice");
        int height = 0;
        const std::string hint = typical.form->Get_HintText(1, height);
        EXPECT_NE(hint.find("均價5："), std::string::npos) << hint;
        EXPECT_NE(hint.find("\n典型"), std::string::npos) << hint;
        EXPECT_EQ(hint.find("典型："), std::string::npos) << hint;
    }
    {
        Chart alligator("Alligator");
        int height = 0;
        const std::string hint = alligator.form->Get_HintText(30, height);
        EXPECT_NE(hint.find("鱷顎："), std::string::npos) << hint;
        EXPECT_NE(hint.find("中價："), std::string::npos) << hint;
    }
}

// Every chart drawn as new, with its periods, levels and switches changed,
// and restored from the layout it then saved: the restored chart draws
// exactly the changed one (the pictures are kept under shots/ to look at).
TEST_F(Layouts, ARestoredLayoutDrawsTheChartAsItWas) {
    std::vector<std::string> names;
    for (const auto& f : indicatortest::kFormsA) names.push_back(f.name);
    for (const auto& f : indicators::chart_forms()) {
        bool named = false;
        for (const auto& a : indicatortest::kFormsA) named = named || a.id == f.id;
        const std::string n = f.name;
        if (!named) names.push_back(n.substr(0, n.size() - 3));
    }
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        Chart changed(name);
        ASSERT_NE(changed.form, nullptr);
        changed.form->Paint_Map(false);
        testsupport::save_shot(changed.form, "layout_" + name + "_new");
        for (int& p : changed.form->periods) p = std::max(2, p + 3);
        changed.form->show_arrow_sign = !changed.form->show_arrow_sign;
        changed.form->show_cross_point = !changed.form->show_cross_point;
        changed.form->show_over_buysell = !changed.form->show_over_buysell;
        // Levels only where the layout holds them.
        const float buy = changed.form->over_buy_level, sell = changed.form->over_sell_level;
        changed.form->over_buy_level = 65;
        changed.form->over_sell_level = 35;
        const std::string plain = changed.plain_setting();
        if (plain.find("<show_over_buy>") == std::string::npos) {
            changed.form->over_buy_level = buy;
            changed.form->over_sell_level = sell;
        }
        // Switches only where the layout holds them (else the file's stand).
        if (plain.find("<show_arrow_sign>") == std::string::npos) {
            changed.form->show_arrow_sign = !changed.form->show_arrow_sign;
            changed.form->show_cross_point = !changed.form->show_cross_point;
            changed.form->show_over_buysell = !changed.form->show_over_buysell;
        }
        changed.form->set_Data(WINURL::encode64(plain));
        changed.form->show_Data();
        changed.form->Paint_Map(false);
        testsupport::save_shot(changed.form, "layout_" + name + "_changed");
        Chart restored(name, plain);
        restored.form->Paint_Map(false);
        testsupport::save_shot(restored.form, "layout_" + name + "_restored");
        EXPECT_EQ(restored.form->periods, changed.form->periods);
        EXPECT_EQ(restored.plain_setting(), plain);
        TCanvas* a = changed.form->bmpMap->Canvas();
        TCanvas* b = restored.form->bmpMap->Canvas();
        int differing = 0;
        for (int y = 0; y < changed.form->bmpMap->Height(); y += 2)
            for (int x = 0; x < changed.form->bmpMap->Width(); x += 2) differing += a->Pixels(x, y) != b->Pixels(x, y);
        EXPECT_EQ(differing, 0);
    }
}

}  // namespace
