// What each indicator chart keeps in a layout and shows, with the expected
// values written out as the charts' layouts, legends, hints and axes read:
// a new chart's settings string, a layout in that format restored (periods,
// levels, colours, switches), a changed layout through a round trip, the
// value axis of a fixed or centred scale, legend names and hint texts, and
// which switch hides which marks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "chart/ChartDraw.h"
#include "chart/IndicatorDialog.h"
#include "chart/IndicatorForm.h"
#include "chart/LineStyles.h"
#include "chart_fixture.h"
#include "core/Helpers.h"
#include "core/WINURL.h"
#include "form_cases.h"
#include "forms/FormFactory.h"
#include "forms/FormManager.h"
#include "indicators/ChannelBandIndicators.h"
#include "indicators/Forms.h"
#include "indicators/MINRDialog.h"
#include "indicators/MomentumOscillatorIndicators.h"
#include "indicators/RelativeStrengthIndicators.h"
#include "indicators/StochasticIndicators.h"
#include "platform/ColorBox.h"
#include "platform/Files.h"
#include "platform/Grids.h"
#include "platform/IniFiles.h"
#include "platform/StdCtrls.h"
#include "sk_host_fixture.h"
#include "support/chart_series.h"
#include "support/gui_driver.h"
#include "support/test_home.h"

namespace {

using indicatortest::Chart;
using indicatortest::flags;
using indicatortest::tag;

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
                            tag("pWATCH", "True,True,True,True,True,True") + flags(true, false, true)},
            {"WMA", tag("P01", "5,16776960,0,0") + tag("P02", "10,65535,0,0") + tag("P03", "20,16711935,0,0") +
                            tag("P04", "40,128,0,0") + tag("P05", "60,-2147483621,0,0") + tag("P06", "90,8388736,0,0") +
                            tag("pWATCH", "True,True,True,True,True,True") + flags(true, false, true)},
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

// USA and WMA: the price axis leaves 1.5 % above each high and below each
// low; an average beyond every price in view bounds the range as it is.
// The older bars lie high, so the long averages stay above the bars in view.
TEST_F(Layouts, PriceAxisMarginsOnTheHighsAndLowsOnly) {
    for (const char* name : {"USA", "WMA"}) {
        SCOPED_TRACE(name);
        Chart chart(name);
        ASSERT_NE(chart.form, nullptr);
        for (auto [key, bar] : chart.host->bars) {
            const double p = key <= 150 ? 50 + (key % 3) : 100;
            bar.Open = bar.Close = p;
            bar.High = p + 0.5;
            bar.Low = p - 0.5;
        }
        chart.form->Load_Data(0);
        chart::IndicatorFormBase& f = *chart.form;
        f.Draw_DateAxis();
        double lo = 1e30, hi = -1e30, highest_average = -1e30, highest_margin = -1e30;
        chart::BarReading r;
        for (int k = f.view_start; k < f.view_start + f.view_count; ++k) {
            if (!f.read_bar(k, r) || !r.valid) continue;
            lo = std::min(lo, r.bar->Low * 0.985);
            hi = std::max(hi, r.bar->High * 1.015);
            highest_margin = std::max(highest_margin, r.bar->High * 1.015);
            for (int i = 0; i < 6; ++i) {
                lo = std::min(lo, r.values[i]);
                hi = std::max(hi, r.values[i]);
                highest_average = std::max(highest_average, r.values[i]);
            }
        }
        ASSERT_GT(highest_average, highest_margin) << "an average above every high and its margin";
        EXPECT_FLOAT_EQ(f.value_max, static_cast<float>(hi));
        EXPECT_FLOAT_EQ(f.value_min, static_cast<float>(lo));
    }
}

// WMS's hint names the chart's period, also over records computed with
// another one.
TEST_F(Layouts, WmsHintNamesTheChartsPeriod) {
    Chart wms("WMS");
    ASSERT_NE(wms.form, nullptr);
    wms.form->periods = {14};  // set, not yet computed
    int height = 0;
    const std::string hint = wms.form->Get_HintText(3, height);
    EXPECT_NE(hint.find("\nWMS14："), std::string::npos) << hint;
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

    // The price oscillator: the largest magnitude in view rounded up to a
    // whole number either side of a solid grey 0 at the plot's middle.
    Chart po("PriceOscillator");
    ASSERT_NE(po.form, nullptr);
    po.form->Paint_Map(false);
    auto* f = dynamic_cast<indicators::TfrmPriceOscillatorMap_Graph*>(po.form);
    ASSERT_NE(f, nullptr);
    float largest = 0;
    for (int k = f->view_start; k < f->view_start + f->view_count; ++k)
        if (const auto* r = f->results->find(k); r && r->valid) largest = std::max(largest, std::fabs(r->oscillator));
    ASSERT_GT(largest, 0);
    EXPECT_EQ(f->value_max, std::ceil(largest));
    EXPECT_EQ(f->value_min, -std::ceil(largest));
    const int middle = (f->y_top + f->y_top + f->plot_height) / 2;
    int grey = 0;
    for (int x = f->x_left + 1; x < f->x_left + f->plot_width; ++x)
        grey += f->bmpMap->Canvas()->Pixels(x, middle) == 0x808080;
    EXPECT_GT(grey, f->plot_width / 2);
}

// M3avg's grid line at 0 is grey and dotted like the other grid lines; ALF
// draws a solid grey 0.
TEST_F(Layouts, ZeroLinesDottedOrSolid) {
    struct Case {
        const char* name;
        bool dotted;
    };
    for (const Case& c : {Case{"M3avg", true}, Case{"ALF", false}}) {
        SCOPED_TRACE(c.name);
        Chart chart(c.name);
        ASSERT_NE(chart.form, nullptr);
        chart.form->Paint_Map(false);
        auto* f = chart.form;
        ASSERT_LT(f->value_min, 0.0f);
        ASSERT_GT(f->value_max, 0.0f);
        // The grey row nearest the plot's middle.
        const int middle = (f->y_top + f->y_top + f->plot_height) / 2;
        int best = 0;
        for (int y = middle - 3; y <= middle + 3; ++y) {
            int grey = 0;
            for (int x = f->x_left + 1; x < f->x_left + f->plot_width; ++x)
                grey += f->bmpMap->Canvas()->Pixels(x, y) == 0x808080;
            best = std::max(best, grey);
        }
        if (c.dotted) {
            EXPECT_GT(best, f->plot_width / 10) << "a grey line at 0";
            EXPECT_LT(best, f->plot_width * 3 / 4) << "with gaps between its dots";
        } else {
            EXPECT_GT(best, f->plot_width * 3 / 4) << "a solid grey line at 0";
        }
    }
}

// MACD: every valid bar whose DIF is exactly 0 widens the scale to its
// close's 0.875 % either side, also among values that move: 80 for months,
// then the newest bars a few cents off.
TEST_F(Layouts, MacdTakesTheFlatHalfRangeOfAnyBarWithoutDif) {
    Chart macd("MACD");
    auto* f = dynamic_cast<indicators::TfrmMACDMap_Graph*>(macd.form);
    ASSERT_NE(f, nullptr);
    const int newest = macd.host->bars.newest_key();
    for (auto [key, bar] : macd.host->bars) {
        const double close = key < newest + 5 ? 80 + 0.02 * (key % 2 ? 1 : -1) : 80;
        bar.Open = bar.High = bar.Low = bar.Close = close;
        bar.Change = 0;
    }
    f->show_Data();
    f->Draw_DateAxis();
    double largest = 0;
    int flat = 0;
    for (int k = f->view_start; k < f->view_start + f->view_count; ++k) {
        const auto* r = f->results->find(k);
        if (!r || !r->valid) continue;
        for (float v : {r->dif, r->macd, r->macd_bar}) largest = std::max(largest, std::fabs(double(v)));
        flat += r->dif == 0;
    }
    ASSERT_GT(largest, 0);
    ASSERT_GT(flat, 0);
    EXPECT_FLOAT_EQ(f->value_max, 80 * 0.07f * 0.125f);
    EXPECT_FLOAT_EQ(f->value_min, -80 * 0.07f * 0.125f);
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

// The Alligator's marks: a buy's tip 5 pixels under the lower of the bar's
// low and its teeth average, a sell's 5 pixels over the higher of its high
// and its jaw average; a bar that lacks one of the three shown lines gets
// no mark, whatever its signal.
TEST_F(Layouts, AlligatorMarksSitAtTheBarsAndTheAveragesExtremes) {
    Chart chart("Alligator", tag("P01", "13,16711680,0,0") + flags(true, false, false));
    auto* f = dynamic_cast<indicators::TfrmAlligatorMap_Graph*>(chart.form);
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->show_arrow_sign);
    f->Paint_Map(false);
    TCanvas* c = f->bmpMap->Canvas();
    const auto y_of = [&](double v) {
        return static_cast<int>(
                chart::value_to_pos(f->value_max, f->y_top, f->value_min, f->y_top + f->plot_height, v));
    };
    const int t = static_cast<int>(1.5 * f->body_half);
    const int h = static_cast<int>(1.2 * std::clamp(t + t % 4, 8, 32));
    int buys = 0, sells = 0, away = 0, marked = 0;
    for (int k = f->view_start; k < f->view_start + f->view_count; ++k) {
        const auto* r = f->results->find(k);
        if (!r || !r->valid || r->signal.empty() || !r->all_shown()) continue;
        const bool buy = r->signal == "買進";
        const float high = static_cast<float>(r->bar->High), low = static_cast<float>(r->bar->Low);
        const double at = buy ? std::min(low, r->average[1]) : std::max(high, r->average[0]);
        // Inside the arrow's head, just past its tip.
        const int x = f->bar_x(k), y = buy ? y_of(at) + 5 + 3 : y_of(at) - 5 - 3;
        if (y <= f->y_top || y >= f->y_top + f->plot_height) continue;
        EXPECT_EQ(c->Pixels(x, y), buy ? clFuchsia : clAqua) << "key " << k << " " << r->signal;
        (buy ? buys : sells)++;
        // The jaw's shown line, where a mark at line 1 would sit, is far off.
        if (std::abs(y_of(r->shown[0]) - y_of(at)) > h) ++away;
        if (marked == 0) marked = k;
    }
    EXPECT_GT(buys, 0);
    EXPECT_GT(sells, 0);
    EXPECT_GT(away, 0);
    ASSERT_GT(marked, 0);

    // The same bar without its lips line: no mark.
    auto& r = const_cast<indicators::Alligator_Base&>(*f->results->find(marked));
    const bool buy = r.signal == "買進";
    const double at = buy ? std::min<float>(static_cast<float>(r.bar->Low), r.average[1])
                          : std::max<float>(static_cast<float>(r.bar->High), r.average[0]);
    r.has_shown[2] = false;
    f->Paint_Map(false);
    const int y = buy ? y_of(at) + 5 + 3 : y_of(at) - 5 - 3;
    EXPECT_NE(c->Pixels(f->bar_x(marked), y), buy ? clFuchsia : clAqua);
    r.has_shown[2] = true;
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
    // The price charts whose arrows wait for their dialog: none drawn when
    // new nor when restored from the layout they write, though their
    // records carry signals.
    for (const char* name : {"TypicalPrice", "MAE", "PriceChannel", "MikeBase", "SAR", "M3avg"}) {
        SCOPED_TRACE(name);
        Chart fresh(name);
        ASSERT_NE(fresh.form, nullptr);
        EXPECT_FALSE(fresh.form->show_arrow_sign);
        EXPECT_EQ(fresh.marks(), 0);
        Chart restored(name, fresh.plain_setting());
        EXPECT_FALSE(restored.form->show_arrow_sign);
        EXPECT_EQ(restored.marks(), 0);
    }
    for (const char* name : {"TypicalPrice", "MAE", "PriceChannel"}) {
        SCOPED_TRACE(name);
        Chart on(name);
        on.form->show_arrow_sign = true;
        EXPECT_GT(on.marks(), 0) << "the records carry signals in view";
    }
    Chart rsi("RSI");  // its zones switch has a box and stands as stored (on)
    EXPECT_TRUE(rsi.form->show_over_buysell);
    EXPECT_FALSE(rsi.form->show_arrow_sign);
}

// Trend arrows beside the legend values: on the averages of USA and WMA
// and the bands of BOL only; the other price charts show bare values.
TEST_F(Layouts, TrendArrowsOnlyWhereTheLegendHasThem) {
    const auto arrows = [](Chart& chart) {
        int n = 0;
        for (int bar = 1; bar <= 40; ++bar) {
            chart.form->Show_BarValues(bar);
            for (const auto& [number, row] : chart.form->legend_by_line) {
                if (!row.lblArrow) continue;
                const std::string text = row.lblArrow->Caption();
                n += text.find("↑") != std::string::npos || text.find("↓") != std::string::npos;
            }
        }
        return n;
    };
    for (const char* name : {"USA", "WMA", "BOL"}) {
        SCOPED_TRACE(name);
        Chart chart(name);
        ASSERT_NE(chart.form, nullptr);
        EXPECT_GT(arrows(chart), 0);
    }
    for (const char* name : {"TypicalPrice", "M3avg", "MAE", "ALF", "Alligator", "PriceChannel", "GoldenKLine", "KC",
                             "CDP", "MikeBase", "SAR"}) {
        SCOPED_TRACE(name);
        Chart chart(name);
        ASSERT_NE(chart.form, nullptr);
        EXPECT_EQ(arrows(chart), 0);
    }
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
        EXPECT_EQ(typical.legend_names(), (std::vector<std::string>{"均價5", "均價10", "均價20", "典型"}));
        Chart longer("TypicalPrice", tag("P01", "30,16776960,0,0") + tag("P02", "10,65535,0,0") +
                                             tag("P03", "20,16711935,0,0") + tag("P04", "20,16777215,0,0"));
        EXPECT_EQ(longer.legend_names(), (std::vector<std::string>{"均價30", "均價10", "均價20", "典型"}));
        int height = 0;
        const std::string hint = typical.form->Get_HintText(1, height);
        EXPECT_NE(hint.find("均價5："), std::string::npos) << hint;
        EXPECT_NE(hint.find("\n典型"), std::string::npos) << hint;
        EXPECT_EQ(hint.find("典型："), std::string::npos) << hint;
    }
    {
        // M3avg: its name alone in a new chart, with its period once restored.
        Chart fresh("M3avg");
        EXPECT_EQ(fresh.legend_names(), (std::vector<std::string>{"M3avg"}));
        Chart restored("M3avg", tag("P01", "13,16776960,0,0"));
        EXPECT_EQ(restored.legend_names(), (std::vector<std::string>{"M3avg13"}));
        // Without a readable P01 the period is 5.
        Chart bare("M3avg", tag("pWATCH", "True"));
        EXPECT_EQ(bare.form->periods, std::vector<int>{5});
        EXPECT_EQ(bare.legend_names(), (std::vector<std::string>{"M3avg5"}));
        // A period of 0 or less reads as 13.
        for (const char* p01 : {"0,16776960,0,0", "-4,16776960,0,0"}) {
            Chart zero("M3avg", tag("P01", p01));
            EXPECT_EQ(zero.form->periods, std::vector<int>{13}) << p01;
            EXPECT_EQ(zero.legend_names(), (std::vector<std::string>{"M3avg13"})) << p01;
        }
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
    for (const auto& f : indicatortest::kFormCases) names.push_back(f.name);
    for (const auto& f : indicators::chart_forms()) {
        bool named = false;
        for (const auto& a : indicatortest::kFormCases) named = named || a.id == f.id;
        const std::string n = f.name;
        if (!named) names.push_back(n.substr(0, n.size() - 3));
    }
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        Chart changed(name);
        ASSERT_NE(changed.form, nullptr);
        changed.form->Paint_Map(false);
        testsupport::save_shot(changed.form, "layout_" + name + "_new");
        // MINR's layout holds its first period only; the other four stay.
        const std::size_t held = name == "MINR" ? 1 : changed.form->periods.size();
        for (std::size_t i = 0; i < held && i < changed.form->periods.size(); ++i)
            changed.form->periods[i] = std::max(2, changed.form->periods[i] + 3);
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

// The colours of the plot's pixels that differ between two pictures of the
// chart: as drawn now, against as drawn once `change` ran (then undone).
template <class Change, class Undo>
int pixels_changed_by(Chart& chart, Change change, Undo undo) {
    chart::IndicatorFormBase* f = chart.form;
    f->Paint_Map(false);
    TCanvas* c = f->bmpMap->Canvas();
    std::vector<TColor> before;
    for (int y = f->y_top + 1; y < f->y_top + f->plot_height; ++y)
        for (int x = f->x_left + 1; x < f->x_left + f->plot_width; ++x) before.push_back(c->Pixels(x, y));
    change();
    f->Paint_Map(false);
    int differing = 0;
    std::size_t i = 0;
    for (int y = f->y_top + 1; y < f->y_top + f->plot_height; ++y)
        for (int x = f->x_left + 1; x < f->x_left + f->plot_width; ++x) differing += c->Pixels(x, y) != before[i++];
    undo();
    f->Paint_Map(false);
    return differing;
}

// The zone shading a chart adds: its picture with the zones switch on
// against off, every other switch off.
int zone_pixels(Chart& chart) {
    chart::IndicatorFormBase* f = chart.form;
    f->show_arrow_sign = f->show_cross_point = false;
    f->show_over_buysell = false;
    return pixels_changed_by(
            chart, [f] { f->show_over_buysell = true; }, [f] { f->show_over_buysell = false; });
}

// A level below the value scale shades nothing (VB, VR, Aroon, MFR); the
// same charts shade with their levels inside it. The Aroon oscillator holds
// its levels and paints no zones at all.
TEST_F(Layouts, ALevelBelowTheScaleShadesNothing) {
    for (const char* name : {"VB", "VR", "Aroon", "MFR"}) {
        SCOPED_TRACE(name);
        Chart chart(name);
        ASSERT_NE(chart.form, nullptr);
        chart.form->Paint_Map(false);
        const float lo = chart.form->value_min, hi = chart.form->value_max;
        ASSERT_LT(lo, hi);
        chart.form->over_buy_level = lo + 0.6f * (hi - lo);
        chart.form->over_sell_level = lo + 0.4f * (hi - lo);
        EXPECT_GT(zone_pixels(chart), 0) << "levels inside the scale shade";
        chart.form->over_buy_level = lo - 10;
        chart.form->over_sell_level = lo - 20;
        EXPECT_EQ(zone_pixels(chart), 0);
    }
    {
        // A new oscillator chart holds 80 and 20 in clTeal and clMaroon, its
        // zones switch on, and writes them all.
        Chart fresh("AroonOscillator");
        ASSERT_NE(fresh.form, nullptr);
        EXPECT_EQ(fresh.plain_setting(),
                  tag("P01", "20,255,0,0") + tag("pWATCH", "True,True,True,True,True,True,True") +
                          flags(false, true, false) + tag("show_over_buy", "80.00") + tag("show_over_sell", "20.00") +
                          tag("show_over_buy_color_name", "clTeal") + tag("show_over_sell_color_name", "clMaroon"));
    }
    Chart oscillator("AroonOscillator", tag("P01", "20,255,0,0") + flags(false, true, false) +
                                                tag("show_over_buy", "50.00") + tag("show_over_sell", "-50.00"));
    ASSERT_NE(oscillator.form, nullptr);
    EXPECT_EQ(oscillator.form->over_buy_level, 50.0f);
    EXPECT_EQ(oscillator.form->over_sell_level, -50.0f);
    EXPECT_EQ(zone_pixels(oscillator), 0);
}

// A zone colour name that is no colour (a damaged layout) shades its zone in
// the dialog's own colour of that zone, the other zone in its own; the
// chart paints in full every time and logs the name once.
TEST_F(Layouts, AZoneColourThatIsNoColourShadesInTheDialogsColour) {
    struct Case {
        const char* name;
        const char* buy;  // levels inside the line's range
        const char* sell;
        const char* fallback;  // the dialog's over-bought colour
        const char* sell_colour;
    };
    for (const Case& c : {Case{"Aroon", "70.00", "30.00", "clTeal", "clMaroon"},
                          Case{"DMI", "25.00", "15.00", "clGradientActiveCaption", "clMoneyGreen"},
                          Case{"CMO", "30.00", "-30.00", "clGradientActiveCaption", "clMoneyGreen"}}) {
        SCOPED_TRACE(c.name);
        testsupport::clear_test_home();
        ForceDirectories(testsupport::test_home() + "/log");
        Chart chart(c.name, flags(false, true, false) + tag("show_over_buy", c.buy) + tag("show_over_sell", c.sell) +
                                    tag("show_over_buy_color_name", "clNoSuchColour") +
                                    tag("show_over_sell_color_name", c.sell_colour));
        ASSERT_NE(chart.form, nullptr);
        chart::IndicatorFormBase& f = *chart.form;
        for (int i = 0; i < 3; ++i) EXPECT_NO_THROW(f.Paint_Map(false));
        EXPECT_GT(chart.count(ColorToRGB(StringToColor(c.fallback))), 0) << "the over-bought zone in " << c.fallback;
        EXPECT_GT(chart.count(ColorToRGB(StringToColor(c.sell_colour))), 0) << "the over-sold zone in its own colour";
        EXPECT_EQ(f.over_buy_color, "clNoSuchColour") << "the layout keeps what it held";
        const std::string log = read_file_text("log/clear_data.log");
        std::size_t lines = 0;
        for (auto at = log.find("clNoSuchColour"); at != std::string::npos; at = log.find("clNoSuchColour", at + 1))
            ++lines;
        EXPECT_EQ(lines, 1u) << log;
    }
}

// DMI's oldest 2n + m records have no ADXR: they are neither drawn nor
// shown, and take no part in the range.
TEST_F(Layouts, DmiDrawsNoRecordBeforeItsAdxr) {
    const int count = static_cast<int>(testsupport::chart_series::day_bars("9901").size());
    ASSERT_GT(count, 120);
    Chart dmi("DMI", "", count - 99);  // the oldest 100 bars in view
    ASSERT_NE(dmi.form, nullptr);
    dmi.form->Paint_Map(false);
    // 14 and 14: keys count - 41 .. count (the oldest 42) have none.
    int height = 0;
    EXPECT_EQ(dmi.form->Get_HintText(count, height), "");
    EXPECT_EQ(dmi.form->Get_HintText(count - 41, height), "");
    EXPECT_NE(dmi.form->Get_HintText(count - 42, height).find("＋DI14："), std::string::npos);
    chart::BarReading r;
    ASSERT_TRUE(dmi.form->read_bar(count - 41, r));
    EXPECT_FALSE(r.valid);
    // No line pixel left of the first record with an ADXR.
    const int first_x = dmi.form->bar_x(count - 42);
    TCanvas* c = dmi.form->bmpMap->Canvas();
    int drawn = 0, right = 0;
    for (int y = dmi.form->y_top + 1; y < dmi.form->y_top + dmi.form->plot_height; ++y)
        for (int x = dmi.form->x_left + 1; x < dmi.form->x_left + dmi.form->plot_width; ++x) {
            const TColor p = c->Pixels(x, y);
            const bool line = p == 0x0000FF || p == 0x00FF00 || p == 0xFF00FF || p == 0x00FFFF;
            (x < first_x - 1 ? drawn : right) += line;
        }
    EXPECT_EQ(drawn, 0);
    EXPECT_GT(right, 0);
}

// MINR's layout holds 交易天數 in all five P items; the other four
// parameters are not in it and keep their values on a restore.
TEST_F(Layouts, MinrKeepsItsOtherParametersOnARestore) {
    std::string plain;
    for (const char* t : {"P01", "P02", "P03", "P04", "P05"}) plain += tag(t, "14,16776960,0,0");
    Chart fresh("MINR", plain);
    ASSERT_NE(fresh.form, nullptr);
    EXPECT_EQ(fresh.form->periods, (std::vector<int>{14, 16, 38, 8, 20}));
    Chart chart("MINR");
    chart.form->periods = {12, 20, 40, 9, 25};
    chart.form->set_Data(WINURL::encode64(plain));
    EXPECT_EQ(chart.form->periods, (std::vector<int>{14, 20, 40, 9, 25}));
    // Its layout writes 交易天數 five times.
    const std::string saved = chart.plain_setting();
    for (const char* t : {"P01", "P02", "P03", "P04", "P05"})
        EXPECT_NE(saved.find("<" + std::string(t) + ">14,"), std::string::npos) << t << " " << saved;
}

// Legend values in their rows' formats: AR, ARCR, BR, MTM, OSC and ROC's
// close "#,#00.00", OBV's running sum "#,#00"; the Aroon oscillator's close
// and change in the colour of the change.
TEST_F(Layouts, LegendRowsInTheirOwnFormats) {
    const chart::BarMap bars = testsupport::chart_series::day_bars("9901");
    // A bar whose close is below 10 (9901 trades near 10).
    int low_bar = 0;
    for (const auto& [key, bar] : bars)
        if (bar.Close > 0 && bar.Close < 10) {
            low_bar = key;
            break;
        }
    ASSERT_GT(low_bar, 0);
    const double close = bars.find(low_bar)->Close;
    for (const char* name : {"AR", "ARCR", "BR", "MTM", "OSC", "ROC"}) {
        SCOPED_TRACE(name);
        Chart chart(name);
        ASSERT_NE(chart.form, nullptr);
        chart.form->Show_BarValues(low_bar);
        EXPECT_EQ(chart.form->legend_by_line.at(4).lblValue->Caption(), FormatFloat("00.00", close));
        EXPECT_EQ(chart.form->legend_by_line.at(4).lblValue->Caption().substr(0, 1), "0");
    }
    {
        // Bars that never change keep the running sum at 0: "00".
        Chart obv("OBV");
        chart::BarMap flat = bars;
        for (auto [key, bar] : flat) bar.Change = 0;
        obv.host->bars = flat;
        obv.form->Load_Data(0);
        obv.form->Show_BarValues(1);
        EXPECT_EQ(obv.form->legend_by_line.at(4).lblValue->Caption(), "00");
    }
    {
        Chart oscillator("AroonOscillator");
        int up = 0, down = 0;
        for (const auto& [key, bar] : bars) {
            if (key > 200) break;
            if (!up && bar.Change > 0) up = key;
            if (!down && bar.Change < 0) down = key;
        }
        ASSERT_GT(up, 0);
        ASSERT_GT(down, 0);
        for (const auto& [key, colour] : {std::pair{up, TColor(0x0000FF)}, std::pair{down, TColor(0x00FF00)}}) {
            oscillator.form->Show_BarValues(key);
            EXPECT_EQ(oscillator.form->legend_by_line.at(5).lblValue->Font()->Color, colour) << key;
            EXPECT_EQ(oscillator.form->legend_by_line.at(6).lblValue->Font()->Color, colour) << key;
            EXPECT_EQ(oscillator.form->legend_by_line.at(2).lblValue->Font()->Color, clWhite) << key;
        }
    }
}

// TAPI's value axis: whole-number labels, its rounded top raised by 1, so a
// view of equal averages still spans a range and draws its lines flat.
TEST_F(Layouts, TapiAxisTopIsRaisedByOne) {
    Chart tapi("TAPI");
    ASSERT_NE(tapi.form, nullptr);
    EXPECT_EQ(tapi.form->value_label(1234.5), "1235");
    chart::BarMap flat = testsupport::chart_series::day_bars("9901");
    for (auto [key, bar] : flat) {
        bar.Open = bar.High = bar.Low = bar.Close = 10;
        bar.Change = 0;
        bar.tQ = 1000;
    }
    tapi.host->bars = flat;
    tapi.form->Load_Data(0);
    tapi.form->Paint_Map(false);
    // Every ratio is 1000 / 10 = 100: the top is the first step at or above
    // 100, plus 1.
    ASSERT_TRUE(tapi.form->has_range);
    EXPECT_LE(tapi.form->value_min, 100.0f);
    EXPECT_GE(tapi.form->value_max, 101.0f);
    EXPECT_GT(tapi.form->value_max - tapi.form->value_min, 1.0f);
    EXPECT_GT(tapi.count(0x0000FF) + tapi.count(0x00FF00), 0) << "the means, flat";
}

// A value axis whose labels are wider than the margin beside the plot
// loses their decimals, so no label is cut at the chart's left edge (the
// accumulated swing index of a stock priced in hundreds reaches six digits).
TEST_F(Layouts, AxisLabelsFitBesideThePlot) {
    Chart asi("AccuSwingIndex");
    ASSERT_NE(asi.form, nullptr);
    chart::BarMap dear = testsupport::chart_series::day_bars("9901");
    for (auto [key, bar] : dear) {
        bar.Open *= 100;
        bar.High *= 100;
        bar.Low *= 100;
        bar.Close *= 100;
        bar.Change *= 100;
    }
    asi.host->bars = dear;
    asi.form->Load_Data(0);
    asi.form->Paint_Map(false);
    ASSERT_TRUE(asi.form->has_range);
    ASSERT_GT(std::max(std::fabs(asi.form->value_min), std::fabs(asi.form->value_max)), 100000.0f);
    testsupport::save_shot(asi.form, "layout_AccuSwingIndex_dear");
    TCanvas* c = asi.form->bmpMap->Canvas();
    int edge = 0, margin = 0;
    for (int y = 0; y < asi.form->bmpMap->Height(); ++y) {
        edge += c->Pixels(0, y) == 0xFFFF00;
        for (int x = 0; x < asi.form->x_left - 1; ++x) margin += c->Pixels(x, y) == 0xFFFF00;
    }
    EXPECT_EQ(edge, 0) << "a label runs off the left edge";
    EXPECT_GT(margin, 0) << "the labels are drawn";
}

// Every label of a value axis shows its own value in the axis's one format
// and fits beside the plot: long numbers go without separators, then as
// whole numbers, then in 萬 or 億, never losing a sign, a digit or a
// decimal of the value they stand for; a value of 0 reads without a sign.
TEST_F(Layouts, AxisLabelsShowTheirValuesInOneFormat) {
    struct Case {
        const char* chart;
        double price_scale;  // the bars' prices times this
        double reaches;      // the largest magnitude on the axis is at least this
    };
    const Case cases[] = {
            // BR of 9901 reaches -1,371,441: "1371441" lost its sign.
            {"BR", 1, 1e6},
            // The swing index mixed "1,011.64" with "-1,012".
            {"AccuSwingIndex", 1, 1000},
            {"AccuSwingIndex", 100, 1e5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.chart) + " x" + std::to_string(c.price_scale));
        Chart chart(c.chart);
        ASSERT_NE(chart.form, nullptr);
        if (c.price_scale != 1) {
            chart::BarMap bars = testsupport::chart_series::day_bars("9901");
            for (auto [key, bar] : bars)
                for (double* p : {&bar.Open, &bar.High, &bar.Low, &bar.Close, &bar.Change}) *p *= c.price_scale;
            chart.host->bars = bars;
            chart.form->Load_Data(0);
        }
        chart.form->Paint_Map(false);
        testsupport::save_shot(chart.form,
                               std::string("axis_labels_") + c.chart + "_x" + FormatFloat("0", c.price_scale));
        const chart::AxisLabels& labels = chart.form->axis_labels;
        ASSERT_GT(labels.texts.size(), 2u);
        ASSERT_EQ(labels.texts.size(), labels.values.size());
        double largest = 0;
        for (const double v : labels.values) largest = std::max(largest, std::fabs(v));
        ASSERT_GE(largest, c.reaches) << "the case reaches its long numbers";
        EXPECT_TRUE(labels.unit.empty() || labels.unit == "(萬)" || labels.unit == "(億)") << labels.unit;
        const double divisor = labels.unit == "(萬)" ? 1e4 : labels.unit == "(億)" ? 1e8 : 1;
        TCanvas* canvas = chart.form->bmpMap->Canvas();
        canvas->Font()->Name = std::string("Arial");
        canvas->Font()->Size = 9;
        const int room = chart.form->x_left - 2;
        const auto decimals = [](const std::string& t) {
            const std::size_t dot = t.find('.');
            return dot == std::string::npos ? 0 : static_cast<int>(t.size() - dot - 1);
        };
        bool separators = false;
        for (const std::string& t : labels.texts) separators = separators || t.find(',') != std::string::npos;
        for (std::size_t i = 0; i < labels.texts.size(); ++i) {
            const std::string& t = labels.texts[i];
            const double v = labels.values[i];
            SCOPED_TRACE("label \"" + t + "\" for " + FormatFloat("0.00", v));
            EXPECT_LE(canvas->TextWidth(t), room) << "fits beside the plot";
            EXPECT_EQ(decimals(t), decimals(labels.texts[0])) << "one format on the axis";
            std::string plain = t;
            plain.erase(std::remove(plain.begin(), plain.end(), ','), plain.end());
            double read = 0;
            ASSERT_TRUE(TryStrToFloat(plain, read));
            if (separators && std::fabs(read) >= 1000) {
                EXPECT_NE(t.find(','), std::string::npos) << "one format";
            }
            EXPECT_NEAR(read * divisor, v, 0.5 * std::pow(10.0, -decimals(t)) * divisor + 1e-6) << "its own value";
            if (read == 0) {
                EXPECT_NE(t[0], '-') << "0 without a sign";
            }
            if (v <= -0.005 * divisor) {
                EXPECT_EQ(t[0], '-') << "a negative value keeps its sign";
            }
        }
    }
}

// MACD's grid line at 0 is solid grey under the columns; its other grid
// lines are dotted.
TEST_F(Layouts, MacdDrawsItsZeroGridLineSolidGrey) {
    Chart chart("MACD");
    ASSERT_NE(chart.form, nullptr);
    chart::IndicatorFormBase& f = *chart.form;
    f.Paint_Map(false);
    testsupport::save_shot(chart.form, "layout_MACD_zero");
    ASSERT_LT(f.value_min, 0);
    ASSERT_GT(f.value_max, 0);
    TCanvas* c = f.bmpMap->Canvas();
    const auto row = [&](double v) {
        return static_cast<int>(chart::value_to_pos(f.value_max, f.y_top, f.value_min, f.y_top + f.plot_height, v));
    };
    int grey = 0, black = 0;
    for (int x = f.x_left + 1; x < f.x_left + f.plot_width; ++x) {
        grey += c->Pixels(x, row(0)) == TColor(0x808080);
        black += c->Pixels(x, row(0)) == clBlack;
    }
    EXPECT_GT(grey, 0) << "grey at 0";
    EXPECT_EQ(black, 0) << "no gap in the line at 0";
}

// DPO and the Elder-ray charts: a scale symmetric about 0, the row always
// shown, values "##0.##" with the record's period in the hint, and no marks
// whatever the switches say.
TEST_F(Layouts, DpoAndElderRayCharts) {
    for (const char* name : {"DPO", "ElderRayBearish", "ElderRayBullish"}) {
        SCOPED_TRACE(name);
        Chart chart(name);
        ASSERT_NE(chart.form, nullptr);
        chart.form->Paint_Map(false);
        ASSERT_TRUE(chart.form->has_range);
        EXPECT_EQ(chart.form->value_min, -chart.form->value_max);
        EXPECT_FALSE(chart.form->legend_by_line.at(1).chkRow->Visible());
        chart::BarReading r;
        ASSERT_TRUE(chart.form->read_bar(1, r));
        int height = 0;
        const std::string hint = chart.form->Get_HintText(1, height);
        const std::string prefix = std::string(name) == "DPO"               ? "DPO5："
                                   : std::string(name) == "ElderRayBearish" ? "空頭13："
                                                                            : "多頭13：";
        EXPECT_NE(hint.find(prefix + FormatFloat("##0.##", r.values[0]) + "\n"), std::string::npos) << hint;
        chart.form->Show_BarValues(1);
        EXPECT_EQ(chart.form->legend_by_line.at(1).lblValue->Caption(), FormatFloat("##0.##", r.values[0]));
        chart.form->show_arrow_sign = chart.form->show_cross_point = true;
        EXPECT_EQ(chart.marks(), 0);
    }
}

// CCI and BIAS: legend values "##0.00" without trend arrows; the hint's
// lines with the periods, CCI's and BIAS's values "##0.##", BAR's "##0.00".
TEST_F(Layouts, CciAndBiasLegendsAndHints) {
    using Hint = std::string (*)(const chart::BarReading&);
    struct Case {
        const char* name;
        int rows;
        Hint hint;
    };
    const Case cases[] = {
            {"CCI", 2,
             [](const chart::BarReading& r) {
                 return "CCI5：" + FormatFloat("##0.##", r.values[0]) + "\nCCI10：" +
                        FormatFloat("##0.##", r.values[1]) + "\n";
             }},
            {"BIAS", 3,
             [](const chart::BarReading& r) {
                 return "BIAS5：" + FormatFloat("##0.##", r.values[0]) + "\nBIAS10：" +
                        FormatFloat("##0.##", r.values[1]) + "\nBAR：" + FormatFloat("##0.00", r.values[2]) + "\n";
             }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Chart chart(c.name);
        ASSERT_NE(chart.form, nullptr);
        for (int bar = 1; bar <= 30; ++bar) {
            chart::BarReading r;
            ASSERT_TRUE(chart.form->read_bar(bar, r));
            int height = 0;
            const std::string hint = chart.form->Get_HintText(bar, height);
            EXPECT_EQ(height, 60);
            const std::string values = c.hint(r);
            ASSERT_GE(hint.size(), values.size());
            EXPECT_EQ(hint.substr(hint.size() - values.size()), values);
            chart.form->Show_BarValues(bar);
            for (int row = 1; row <= c.rows; ++row) {
                const auto& legend = chart.form->legend_by_line.at(row);
                EXPECT_EQ(legend.lblValue->Caption(),
                          FormatFloat("##0.00", r.values[static_cast<std::size_t>(row - 1)]));
                EXPECT_EQ(legend.lblArrow->Caption().find("↑"), std::string::npos);
                EXPECT_EQ(legend.lblArrow->Caption().find("↓"), std::string::npos);
            }
        }
    }
}

// Answers the settings dialog with 確定 as it was opened.
void confirm_unchanged(testsupport::BoxAnswers& boxes) {
    boxes.on_form("", [](TCustomForm* form) {
        if (auto* d = dynamic_cast<chart::TfrmIndicatorMap_Parameter*>(form)) d->btnOKClick(nullptr);
        return 0;
    });
}

// The accelerator oscillator's layout: P01 the short period, P02 and P03
// the long one. Its own default string opens as 5 and 34, draws its
// columns and is written back the same.
TEST_F(Layouts, AcceleratorOscillatorKeepsTheLongPeriodInP03) {
    const std::string standard = tag("P01", "5,16776960,0,0") + tag("P02", "34,65535,0,0") +
                                 tag("P03", "34,16711935,0,0") + tag("pWATCH", "True,True,True") +
                                 flags(false, false, false);
    Chart fresh("AcceleratorOSC");
    ASSERT_NE(fresh.form, nullptr);
    EXPECT_EQ(fresh.plain_setting(), standard);
    struct Case {
        std::string plain;
        std::vector<int> periods;
        std::vector<std::string> names;
        std::string written;  // "" for the string itself
    };
    const std::string changed = tag("P01", "8,255,1,2") + tag("P02", "21,65280,2,1") + tag("P03", "21,16711680,3,0") +
                                tag("pWATCH", "True,True,True") + flags(true, true, true);
    const Case cases[] = {
            {standard, {5, 34}, {"均價5", "均價34", "震盪"}, ""},
            {changed, {8, 21}, {"均價8", "均價21", "震盪"}, ""},
            // P03's period is the long one; a short period of 0 opens as 5.
            {tag("P01", "0,16776960,0,0") + tag("P02", "21,65535,0,0") + tag("P03", "30,16711935,0,0"),
             {5, 30},
             {"均價5", "均價30", "震盪"},
             tag("P01", "5,16776960,0,0") + tag("P02", "30,65535,0,0") + tag("P03", "30,16711935,0,0") +
                     tag("pWATCH", "True,True,True") + flags(false, false, false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plain);
        Chart chart("AcceleratorOSC", c.plain);
        ASSERT_NE(chart.form, nullptr);
        EXPECT_EQ(chart.form->periods, c.periods);
        EXPECT_EQ(chart.legend_names(), c.names);
        chart.form->Paint_Map(false);
        EXPECT_TRUE(chart.form->has_range) << "the two averages differ: the oscillator is not 0 everywhere";
        EXPECT_GT(chart.count(0x00FF00) + chart.count(0x0000FF), 0) << "its lime and red columns";
        EXPECT_EQ(chart.plain_setting(), c.written.empty() ? c.plain : c.written);
    }
    // The rows keep the ids a new chart gave them: 501, 74802 and 899103.
    Chart renamed("AcceleratorOSC", changed);
    std::vector<int> ids;
    for (const auto& [id, row] : renamed.form->legend) ids.push_back(id);
    EXPECT_EQ(ids, (std::vector<int>{501, 74802, 899103}));
    Chart styled("AcceleratorOSC", changed);
    EXPECT_EQ(styled.form->line_styles[3].color, TColor(16711680));
    EXPECT_EQ(styled.form->line_styles[3].style, 3);
    EXPECT_EQ(styled.form->line_styles[1].width, 2);
}

// Its dialog is there to be read: 確定 leaves the chart as it was, the
// arrows a layout turned on included.
TEST_F(Layouts, AcceleratorOscillatorsDialogTakesNothingBack) {
    testsupport::BoxAnswers boxes;
    confirm_unchanged(boxes);
    {
        // A new chart whose arrows were turned on.
        Chart fresh("AcceleratorOSC");
        ASSERT_NE(fresh.form, nullptr);
        fresh.form->show_arrow_sign = true;
        const std::string before = fresh.plain_setting();
        const int shown = fresh.marks();
        ASSERT_GT(shown, 0) << "the records carry signals in view";
        fresh.form->Show_Setting();
        ASSERT_EQ(boxes.asked().size(), 1u) << "the dialog was shown";
        EXPECT_TRUE(fresh.form->show_arrow_sign);
        EXPECT_EQ(fresh.plain_setting(), before);
        EXPECT_EQ(fresh.marks(), shown);
    }
    // A restored layout with every item changed.
    const std::string plain = tag("P01", "8,255,1,2") + tag("P02", "21,65280,2,1") + tag("P03", "21,16711680,3,0") +
                              tag("pWATCH", "True,True,True") + flags(true, false, false);
    Chart chart("AcceleratorOSC", plain);
    ASSERT_NE(chart.form, nullptr);
    const int marks = chart.marks();
    EXPECT_GT(marks, 0);
    chart.form->Show_Setting();
    EXPECT_TRUE(chart.form->show_arrow_sign);
    EXPECT_EQ(chart.plain_setting(), plain);
    EXPECT_EQ(chart.marks(), marks);
}

// The oscillator's three boxes are hidden: unticked in a layout they are
// kept so, and the chart draws and shows what it draws with them ticked.
TEST_F(Layouts, AcceleratorOscillatorsHiddenBoxesChangeNothingDrawn) {
    const std::string tags = tag("P01", "5,16776960,0,0") + tag("P02", "34,65535,0,0") + tag("P03", "34,16711935,0,0");
    Chart ticked("AcceleratorOSC", tags + tag("pWATCH", "True,True,True"));
    Chart unticked("AcceleratorOSC", tags + tag("pWATCH", "False,False,False"));
    ASSERT_NE(ticked.form, nullptr);
    ASSERT_NE(unticked.form, nullptr);
    EXPECT_EQ(unticked.plain_setting(), tags + tag("pWATCH", "False,False,False") + flags(false, false, false));
    ticked.form->Paint_Map(false);
    unticked.form->Paint_Map(false);
    for (TColor colour : {TColor(0x00FF00), TColor(0x0000FF)}) {
        EXPECT_GT(ticked.count(colour), 0);
        EXPECT_EQ(unticked.count(colour), ticked.count(colour)) << "columns in " << colour;
    }
    ticked.form->Show_BarValues(5);
    unticked.form->Show_BarValues(5);
    for (int number : {1, 2, 3})
        EXPECT_EQ(unticked.form->legend_by_line.at(number).lblValue->Caption(),
                  ticked.form->legend_by_line.at(number).lblValue->Caption())
                << "row " << number;
}

// Over the run of unchanged closes in the bars of 9901 the stochastic RSI
// reads 100 on every bar whose window of six holds flat bars only, and its
// line runs level there (the picture: stochrsi_flat_bars).
TEST_F(Layouts, StochRsiOverFlatBarsReads100) {
    const chart::BarMap bars = testsupport::chart_series::day_bars("9901");
    // The longest run of bars that closed unchanged, key 1 the newest.
    int run_newest = 0, run_length = 0;
    for (int key = 1, length = 0; key < 400; ++key) {
        const chart::Data_Base* b = bars.find(key);
        length = b && b->Change == 0 ? length + 1 : 0;
        if (length > run_length) run_length = length, run_newest = key - length + 1;
    }
    ASSERT_GE(run_length, 10) << "a run of flat bars";
    const int run_oldest = run_newest + run_length - 1;
    Chart chart("StochRSI", "", std::max(1, run_newest - 20));
    ASSERT_NE(chart.form, nullptr);
    chart::BarReading r;
    for (int key = run_newest; key <= run_oldest - 5; ++key) {
        ASSERT_TRUE(chart.form->read_bar(key, r) && r.valid) << "key " << key;
        EXPECT_FLOAT_EQ(r.values[0], 100) << "key " << key;
    }
    chart.form->Paint_Map(false);
    testsupport::save_shot(chart.form, "stochrsi_flat_bars");
}

// The dialog's line colours go to the pens and the name labels only: a
// layout without line 1's tag, applied later, draws line 1 in its own colour
// again, not in the dialog's.
TEST_F(Layouts, TheDialogsColoursLeaveTheColourTableAsItWas) {
    for (const char* name : {"USA", "TypicalPrice", "SAR", "Tower"}) {
        SCOPED_TRACE(name);
        Chart chart(name);
        ASSERT_NE(chart.form, nullptr);
        {
            testsupport::BoxAnswers boxes;
            boxes.on_form("", [&](TCustomForm* form) {
                if (auto* d = dynamic_cast<chart::TfrmIndicatorMap_Parameter*>(form)) {
                    TColorBox* box = d->line_rows[0].colorboxWatchColor;
                    box->setItemIndex(chart::color_box_index(box, "clRed"));
                    d->btnOKClick(nullptr);
                }
                return 0;
            });
            chart.form->Show_Setting();
        }
        EXPECT_EQ(chart.form->line_styles[1].color, clRed);
        EXPECT_EQ(chart.form->legend_by_line.at(1).lblName->Font()->Color, clRed);
        chart.form->set_Data(WINURL::encode64(tag("pWATCH", "True")));
        EXPECT_EQ(chart.form->line_styles[1].color, TColor(0xFFFF00)) << "line 1 in its own aqua";
        EXPECT_EQ(chart.form->legend_by_line.at(1).lblName->Font()->Color, TColor(0xFFFF00));
    }
}

// The grid line at 0 of the column charts about 0 (the accelerator
// oscillator and both swing indexes) is grey and dotted, as their other grid
// lines: between their columns, drawn wide apart, the 0 row is grey and
// black by turns.
TEST_F(Layouts, ColumnChartsZeroLineIsGreyAndDotted) {
    for (const char* name : {"AcceleratorOSC", "AccuSwingIndex", "SwingIndex"}) {
        SCOPED_TRACE(name);
        Chart chart(name);
        ASSERT_NE(chart.form, nullptr);
        chart.host->set_geometry(1, 4, 4);
        chart.form->show_Data();
        chart.form->Paint_Map(false);
        auto* f = chart.form;
        ASSERT_TRUE(f->has_range);
        ASSERT_EQ(f->value_min, -f->value_max);
        const int y = static_cast<int>(
                chart::value_to_pos(f->value_max, f->y_top, f->value_min, f->y_top + f->plot_height, 0.0));
        int grey = 0, dark = 0;
        for (int x = f->x_left + 1; x < f->x_left + f->plot_width; ++x) {
            const TColor p = f->bmpMap->Canvas()->Pixels(x, y);
            grey += p == 0x808080;
            dark += p == clBlack;
        }
        EXPECT_GT(grey, f->plot_width / 10) << "a grey line at 0";
        EXPECT_GT(dark, f->plot_width / 10) << "with gaps between its dots";
        testsupport::save_shot(f, std::string("zero_line_") + name);
    }
}

// MINR: a new chart has every switch off and draws no arrow; 確定 gives it
// the stored arrow switch (on where nothing is stored), which has no box.
TEST_F(Layouts, MinrArrowsComeOnWithTheDialog) {
    {
        Chart chart("MINR");
        ASSERT_NE(chart.form, nullptr);
        const std::string plain = chart.plain_setting();
        EXPECT_NE(plain.find(flags(false, false, false)), std::string::npos) << plain;
        EXPECT_EQ(chart.marks(), 0);
        testsupport::BoxAnswers boxes;
        confirm_unchanged(boxes);
        chart.form->Show_Setting();
        ASSERT_EQ(boxes.asked().size(), 1u);
        EXPECT_TRUE(chart.form->show_arrow_sign);
        EXPECT_TRUE(chart.form->show_cross_point) << "its box, as stored (nothing: on)";
        EXPECT_FALSE(chart.form->show_over_buysell);
        // The view over the newest bars with a signal.
        int marked = 0;
        for (int bar = 1; bar < 2000 && !marked; ++bar) {
            chart::BarReading r;
            if (chart.form->read_bar(bar, r) && r.valid && r.signal && !r.signal->empty()) marked = bar;
        }
        ASSERT_GT(marked, 0);
        chart.host->view_start = std::max(1, marked - 10);
        chart.form->show_Data();
        EXPECT_GT(chart.marks(), 0) << "buy arrows under the lows, sell arrows over the highs";
    }
    TIniFile(chart::ta_parameter_path()).WriteString("MINR_Arrow_Sign", "Show_ArrowSign", "0");
    Chart chart("MINR", tag("P01", "12,16776960,0,0") + flags(true, false, false));
    ASSERT_NE(chart.form, nullptr);
    EXPECT_TRUE(chart.form->show_arrow_sign) << "as the layout has it";
    testsupport::BoxAnswers boxes;
    confirm_unchanged(boxes);
    chart.form->Show_Setting();
    EXPECT_FALSE(chart.form->show_arrow_sign) << "stored off";
    EXPECT_EQ(chart.marks(), 0);
    EXPECT_EQ(TIniFile(chart::ta_parameter_path()).ReadString("MINR_Arrow_Sign", "Show_ArrowSign", ""), "0")
            << "read, never written";
}

// MINR's profit table ends on its last row, selected, with no empty row
// after it; an empty list leaves the table as it was laid out.
TEST_F(Layouts, MinrProfitTableEndsOnItsSelectedLastRow) {
    Chart chart("MINR");
    auto* minr = dynamic_cast<indicators::TfrmMINRMap_Graph*>(chart.form);
    ASSERT_NE(minr, nullptr);
    struct Case {
        std::vector<std::string> lines;
        std::vector<std::string> last;  // the last row's five cells
        int rows;                       // with the header
    };
    const Case cases[] = {
            {{"2024/01/02,買進,100", "2024/01/05,賣出,110", "2024/01/09,買進,50"},
             {"", "區間總計", "", "", "10.00%"},
             5},
            {{"2024/01/02,買進,100"}, {"1", "2024/01/02", "買進", "100.00", ""}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.size());
        auto base = minr->make_settings_dialog();
        auto* dialog = dynamic_cast<indicators::TfrmMINRMap_Parameter*>(base.get());
        ASSERT_NE(dialog, nullptr);
        dialog->SetProfitRange("2024/01/01", "2024/12/31");
        dialog->ShowProfit(c.lines);
        TAdvStringGrid* g = dialog->gridShowProfit;
        ASSERT_EQ(g->RowCount(), c.rows);
        std::vector<std::string> last;
        for (int col = 0; col < 5; ++col) last.push_back(g->Cells(col, g->RowCount() - 1));
        EXPECT_EQ(last, c.last);
        EXPECT_EQ(g->Row(), g->RowCount() - 1) << "the last row selected";
        dialog->setModalResult(mrCancel);
    }
}

// Legends whose rows show bare values: no trend arrow beside any of them.
TEST_F(Layouts, NoTrendArrowsOnTheseLegends) {
    for (const char* name : {"DPO", "ElderRayBearish", "ElderRayBullish", "PSY", "Qstick", "UltimateOscillator", "ATR",
                             "VHF", "RWI", "AcceleratorOSC", "MajorityOscillator", "MajorityRule", "BIAS", "CCI"}) {
        SCOPED_TRACE(name);
        Chart chart(name);
        ASSERT_NE(chart.form, nullptr);
        int arrows = 0;
        for (int bar = 1; bar <= 40; ++bar) {
            chart.form->Show_BarValues(bar);
            for (const auto& [number, row] : chart.form->legend_by_line) {
                if (!row.lblArrow) continue;
                const std::string text = row.lblArrow->Caption();
                arrows += text.find("↑") != std::string::npos || text.find("↓") != std::string::npos;
            }
        }
        EXPECT_EQ(arrows, 0);
    }
}

// The charts that take no switch from the settings file at creation start
// with every switch off, new or restored, even after their dialog stored
// them all on: no zones and no marks before 確定. The charts that take them
// open as stored: off where stored "0", on where nothing is stored.
TEST_F(Layouts, AStoredSwitchTurnsOnNoChartThatReadsNone) {
    const char* const starting_off[] = {"RMI",
                                        "MTM",
                                        "OSC",
                                        "ROC",
                                        "PriceOscillator",
                                        "MajorityOscillator",
                                        "MajorityRule",
                                        "PSY",
                                        "Qstick",
                                        "UltimateOscillator",
                                        "RWI",
                                        "VHF",
                                        "QuickKD",
                                        "StochRSI",
                                        "PVT",
                                        "MFR"};
    for (const char* name : starting_off) {
        SCOPED_TRACE(name);
        testsupport::clear_test_home();
        {
            TIniFile ini(chart::ta_parameter_path());
            for (const char* key : {"Show_ArrowSign", "Show_OverBuySell", "Show_CrossPoint"})
                ini.WriteString(chart::arrow_sign_section(name), key, "1");
        }
        Chart fresh(name);
        ASSERT_NE(fresh.form, nullptr);
        Chart restored(name, fresh.plain_setting());
        for (Chart* chart : {&fresh, &restored}) {
            EXPECT_FALSE(chart->form->show_arrow_sign);
            EXPECT_FALSE(chart->form->show_over_buysell);
            EXPECT_FALSE(chart->form->show_cross_point);
            EXPECT_EQ(chart->marks(), 0);
        }
    }
    // RSI, CMO, DMI and WMS take their zone switch, RSI, MACD and KD their
    // cross-point switch.
    const std::pair<const char*, const char*> reading[] = {{"RSI", "Show_OverBuySell"}, {"CMO", "Show_OverBuySell"},
                                                           {"DMI", "Show_OverBuySell"}, {"WMS", "Show_OverBuySell"},
                                                           {"RSI", "Show_CrossPoint"},  {"MACD", "Show_CrossPoint"},
                                                           {"KD", "Show_CrossPoint"}};
    for (const auto& [name, key] : reading) {
        SCOPED_TRACE(std::string(name) + " " + key);
        const bool zones = std::string(key) == "Show_OverBuySell";
        testsupport::clear_test_home();
        {
            Chart unstored(name);
            ASSERT_NE(unstored.form, nullptr);
            EXPECT_TRUE(zones ? unstored.form->show_over_buysell : unstored.form->show_cross_point);
        }
        TIniFile(chart::ta_parameter_path()).WriteString(chart::arrow_sign_section(name), key, "0");
        Chart stored_off(name);
        EXPECT_FALSE(zones ? stored_off.form->show_over_buysell : stored_off.form->show_cross_point);
    }
}

// Values as a trader reads them at prices above 1,000: no thousands
// separator in Qstick's legend and hint, nor on the ATR, RWI and VHF axes.
TEST_F(Layouts, FormatsWithoutSeparatorsAboveAThousand) {
    Chart qstick("Qstick");
    ASSERT_NE(qstick.form, nullptr);
    for (auto [key, bar] : qstick.host->bars) {
        bar.Open *= 100;
        bar.High *= 100;
        bar.Low *= 100;
        bar.Close *= 200;
    }
    qstick.form->Load_Data(0);
    chart::BarReading r;
    int bar = 1;
    for (; bar < 200; ++bar)
        if (qstick.form->read_bar(bar, r) && r.valid && std::fabs(r.values[0]) >= 1000 &&
            std::fabs(r.values[1]) >= 1000)
            break;
    ASSERT_LT(bar, 200) << "a bar whose two values reach 1,000";
    int height = 0;
    const std::string hint = qstick.form->Get_HintText(bar, height);
    EXPECT_NE(hint.find("Qstick9：" + FormatFloat("##0.00", r.values[0]) + "\n"), std::string::npos) << hint;
    EXPECT_NE(hint.find("Qstick14：" + FormatFloat("##0.00", r.values[1]) + "\n"), std::string::npos) << hint;
    EXPECT_EQ(hint.find(','), std::string::npos) << hint;
    qstick.form->Show_BarValues(bar);
    EXPECT_EQ(qstick.form->legend_by_line.at(1).lblValue->Caption(), FormatFloat("##0.00", r.values[0]));
    EXPECT_EQ(qstick.form->legend_by_line.at(2).lblValue->Caption(), FormatFloat("##0.00", r.values[1]));
    for (const char* name : {"ATR", "RWI", "VHF"}) {
        SCOPED_TRACE(name);
        Chart chart(name);
        ASSERT_NE(chart.form, nullptr);
        EXPECT_EQ(chart.form->value_label(1234.5), "1234.50");
        EXPECT_EQ(chart.form->value_label(0.5), "0.50");
    }
}

// The charts mended here, new and restored from a layout with changed
// periods, looks and switches, rendered to look at.
TEST_F(Layouts, PicturesOfTheseChartsNewAndRestored) {
    const std::pair<const char*, std::string> cases[] = {
            {"AcceleratorOSC", tag("P01", "8,255,1,2") + tag("P02", "21,65280,2,1") + tag("P03", "21,16711680,3,0") +
                                       flags(true, false, false)},
            {"MINR", tag("P01", "14,255,1,1") + tag("P02", "14,65280,2,0") + flags(true, false, false)},
            {"DPO", tag("P01", "12,255,1,1")},
            {"ElderRayBearish", tag("P01", "20,255,1,1")},
            {"ElderRayBullish", tag("P01", "20,255,1,1")},
            {"PSY", tag("P01", "10,16711680,0,1") + tag("P02", "20,65535,2,0")},
            {"Qstick", tag("P01", "12,16711680,0,1") + tag("P02", "20,65535,2,0")},
            {"UltimateOscillator", tag("P01", "9,16711680,0,1")},
            {"MajorityOscillator",
             tag("P01", "6,255,0,1") + tag("P02", "12,65280,0,0") + tag("P03", "24,16711680,0,0")},
            {"MajorityRule", tag("P01", "20,16711680,0,1")},
            {"ATR", tag("P01", "12,255,0,1")},
            {"VHF", tag("P01", "12,255,0,1")},
            {"RWI", tag("P01", "12,255,0,1") + tag("P02", "12,16711680,0,1")},
    };
    for (const auto& [name, plain] : cases) {
        SCOPED_TRACE(name);
        for (const bool restored : {false, true}) {
            testsupport::clear_test_home();
            Chart chart(name, restored ? plain : "");
            ASSERT_NE(chart.form, nullptr);
            if (std::string(name) == "MINR") {
                // Over its newest signals, its arrows on.
                for (int bar = 1; bar < 2000; ++bar) {
                    chart::BarReading r;
                    if (chart.form->read_bar(bar, r) && r.valid && r.signal && !r.signal->empty()) {
                        chart.host->view_start = std::max(1, bar - 10);
                        break;
                    }
                }
                chart.form->show_Data();
            }
            chart.form->Paint_Map(false);
            EXPECT_TRUE(chart.form->has_range);
            EXPECT_FALSE(
                    testsupport::save_shot(chart.form, std::string("ind_") + name + (restored ? "_restored" : "_new"))
                            .empty());
        }
    }
}

// The ultimate oscillator's row reads 震盪7 on a new chart and 擺蕩 with the
// period once a layout is restored or the dialog confirmed; its hint says 擺蕩.
TEST_F(Layouts, UltimateOscillatorRowNames) {
    Chart fresh("UltimateOscillator");
    ASSERT_NE(fresh.form, nullptr);
    EXPECT_EQ(fresh.legend_names(), std::vector<std::string>{"震盪7"});
    int height = 0;
    EXPECT_NE(fresh.form->Get_HintText(1, height).find("擺蕩7："), std::string::npos);
    Chart restored("UltimateOscillator", tag("P01", "9,255,0,0") + tag("pWATCH", "True"));
    EXPECT_EQ(restored.legend_names(), std::vector<std::string>{"擺蕩9"});
    testsupport::BoxAnswers boxes;
    confirm_unchanged(boxes);
    fresh.form->Show_Setting();
    EXPECT_EQ(fresh.legend_names(), std::vector<std::string>{"擺蕩7"});
}

}  // namespace

namespace {

class OscillatorCharts : public Layouts {};

using indicatortest::in_thousands;

// The stochastic, relative-strength and momentum oscillators' legends: the
// rows' names in order, and which rows show trend arrows beside their values.
TEST_F(OscillatorCharts, LegendRowsAndTheirTrendArrows) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        bool trend;  // every row shows its trend arrows; else none
    };
    const Case cases[] = {
            {"KD", {"K線9", "D線9", "J值9", "RSV9"}, true},
            {"QuickKD", {"K線9", "D線9"}, false},
            {"WMS", {"WMS9"}, false},
            {"StochRSI", {"隨機6", "RSI10"}, false},
            {"RSI", {"RSI6", "訊號4"}, true},
            {"RMI", {"RMI12"}, false},
            {"CMO", {"CMO6"}, false},
            {"MACD", {"EMA12", "EMA26", "DIF9", "MACD9", "BAR9"}, true},
            {"MTM", {"MTM5", "MTM10", "MTM20", "收盤"}, false},
            {"OSC", {"OSC5", "OSC10", "OSC20", "收盤"}, false},
            {"ROC", {"ROC5", "ROC10", "ROC20", "收盤"}, false},
            {"KST", {"均值10", "均值15", "均值20", "均值30", "指標"}, false},
            {"PriceOscillator", {"震幅", "震盪6", "震盪13"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Chart chart(c.name);
        ASSERT_NE(chart.form, nullptr);
        EXPECT_EQ(chart.legend_names(), c.rows);
        // Arrows seen per row over the newest 40 bars (the close row of a
        // momentum chart moves with the price, so it would show some too).
        std::map<int, int> arrows;
        for (int bar = 1; bar <= 40; ++bar) {
            chart.form->Show_BarValues(bar);
            for (const auto& [number, row] : chart.form->legend_by_line) {
                const std::string a = row.lblArrow ? row.lblArrow->Caption() : std::string();
                arrows[number] += a.find("↑") != std::string::npos || a.find("↓") != std::string::npos;
            }
        }
        for (const auto& [number, seen] : arrows) {
            if (c.trend)
                EXPECT_GT(seen, 0) << "row " << number;
            else
                EXPECT_EQ(seen, 0) << "row " << number;
        }
    }
}

// Their hints after the date line: each value's name with the record's
// period, values "##0.00" (WMS its %R as stored, the momentum lines "##0.##",
// KST whole numbers in a taller box); no line for the close.
TEST_F(OscillatorCharts, HintsNameTheRecordsPeriods) {
    using Hint = std::string (*)(chart::IndicatorFormBase&, int);
    struct Case {
        const char* name;
        int height;
        Hint values;
    };
    const Case cases[] = {
            {"QuickKD", 60,
             [](chart::IndicatorFormBase& f, int bar) {
                 const auto& r = *dynamic_cast<indicators::TfrmQuickKDMap_Graph&>(f).results->find(bar);
                 return "K9：" + FormatFloat("##0.00", r.K) + "\nD9：" + FormatFloat("##0.00", r.D) + "\n";
             }},
            {"KD", 60,
             [](chart::IndicatorFormBase& f, int bar) {
                 const auto& r = *dynamic_cast<indicators::TfrmKDMap_Graph&>(f).results->find(bar);
                 return "K線9：" + FormatFloat("##0.00", r.K) + "\nD線9：" + FormatFloat("##0.00", r.D) + "\nJ值9：" +
                        FormatFloat("##0.00", r.J) + "\nRSV9：" + FormatFloat("##0.00", r.RSV) + "\n";
             }},
            {"WMS", 60,
             [](chart::IndicatorFormBase& f, int bar) {
                 const auto& r = *dynamic_cast<indicators::TfrmWMSMap_Graph&>(f).results->find(bar);
                 return "WMS9：" + FormatFloat("##0.00", r.wms) + "\n";
             }},
            {"StochRSI", 60,
             [](chart::IndicatorFormBase& f, int bar) {
                 const auto& r = *dynamic_cast<indicators::TfrmStochRSIMap_Graph&>(f).results->find(bar);
                 return "隨機6：" + FormatFloat("##0.00", r.stoch_rsi) + "\nRSI10：" + FormatFloat("##0.00", r.rsi) +
                        "\n";
             }},
            {"OSC", 60,
             [](chart::IndicatorFormBase& f, int bar) {
                 const auto& r = *dynamic_cast<indicators::TfrmOSCMap_Graph&>(f).results->find(bar);
                 return "OSC5：" + FormatFloat("##0.##", r.value1) + "\nOSC10：" + FormatFloat("##0.##", r.value2) +
                        "\nOSC20：" + FormatFloat("##0.##", r.value3) + "\n";
             }},
            {"KST", 75,
             [](chart::IndicatorFormBase& f, int bar) {
                 const auto& r = *dynamic_cast<indicators::TfrmKSTMap_Graph&>(f).results->find(bar);
                 const char* w = "###,###,###,##0";
                 return "均值10：" + FormatFloat(w, r.avg1) + "\n均值15：" + FormatFloat(w, r.avg2) + "\n均值20：" +
                        FormatFloat(w, r.avg3) + "\n均值30：" + FormatFloat(w, r.avg4) + "\n指標：" +
                        FormatFloat(w, r.kst) + "\n";
             }},
            {"PriceOscillator", 60,
             [](chart::IndicatorFormBase& f, int bar) {
                 const auto& r = *dynamic_cast<indicators::TfrmPriceOscillatorMap_Graph&>(f).results->find(bar);
                 return "震幅：" + FormatFloat("##0.00", r.oscillator) + "\n震盪6：" +
                        FormatFloat("##0.00", r.ma_short) + "\n震盪13：" + FormatFloat("##0.00", r.ma_long) + "\n";
             }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Chart chart(c.name);
        ASSERT_NE(chart.form, nullptr);
        in_thousands(chart);
        for (int bar : {1, 3, 17}) {
            int height = 0;
            const std::string hint = chart.form->Get_HintText(bar, height);
            EXPECT_EQ(height, c.height);
            const std::string date = "日期：" + chart.host->bars[bar].Date + "\n";
            EXPECT_EQ(hint, date + c.values(*chart.form, bar)) << "bar " << bar;
        }
    }
}

// The price oscillator's means in the legend "##0.00", with no thousands
// separator.
TEST_F(OscillatorCharts, LegendValuesInTheirRowsFormats) {
    Chart po("PriceOscillator");
    ASSERT_NE(po.form, nullptr);
    in_thousands(po);
    po.form->Show_BarValues(3);
    const auto* r = dynamic_cast<indicators::TfrmPriceOscillatorMap_Graph*>(po.form)->results->find(3);
    ASSERT_NE(r, nullptr);
    ASSERT_GT(r->ma_short, 1000);
    EXPECT_EQ(po.form->legend_by_line.at(2).lblValue->Caption(), FormatFloat("##0.00", r->ma_short));
    EXPECT_EQ(po.form->legend_by_line.at(3).lblValue->Caption(), FormatFloat("##0.00", r->ma_long));
}

// A new chart's layout.
TEST_F(OscillatorCharts, ANewChartWritesItsLayout) {
    const std::string zones = tag("show_over_buy_color_name", "clGradientActiveCaption") +
                              tag("show_over_sell_color_name", "clMoneyGreen");
    const std::string three = tag("P01", "5,16776960,0,0") + tag("P02", "10,65535,0,0") +
                              tag("P03", "20,16711935,0,0") + tag("pWATCH", "True,True,True,True");
    const std::pair<const char*, std::string> cases[] = {
            {"WMS", tag("P01", "9,255,0,0") + tag("pWATCH", "True") + flags(false, true, false) +
                            tag("show_over_buy", "80.00") + tag("show_over_sell", "20.00") + zones},
            {"RSI", tag("P01", "6,255,0,0") + tag("P02", "4,65280,0,0") + tag("pWATCH", "True,True") +
                            flags(false, true, true) + tag("show_over_buy", "80.00") + tag("show_over_sell", "20.00") +
                            zones},
            {"RMI", tag("P01", "12,255,0,0") + tag("pWATCH", "True")},
            {"MACD", tag("P01", "12,16776960,0,0") + tag("P02", "26,65535,0,0") + tag("P03", "9,16776960,0,0") +
                             tag("P04", "9,255,0,0") + tag("P05", "9,15780518,0,0") +
                             tag("pWATCH", "True,True,True,True,True") + flags(false, false, true)},
            {"MTM", three},
            {"OSC", three},
            {"ROC", three},
            {"KST", tag("P01", "10,16776960,0,0") + tag("P02", "15,65535,0,0") + tag("P03", "20,16711935,0,0") +
                            tag("P04", "30,255,0,0") + tag("P05", "30,16777215,0,0") +
                            tag("pWATCH", "True,True,True,True,True")},
            {"PriceOscillator", tag("P01", "6,255,0,0") + tag("P02", "13,16777215,0,0") +
                                        tag("P03", "13,16777215,0,0") + tag("pWATCH", "True,True,True")},
    };
    for (const auto& [name, plain] : cases) {
        SCOPED_TRACE(name);
        Chart chart(name);
        ASSERT_NE(chart.form, nullptr);
        EXPECT_EQ(chart.plain_setting(), plain);
    }
    // OSC's fourth watch item ticks its close row, which stays shown.
    Chart osc("OSC", tag("P01", "7,16776960,0,0") + tag("pWATCH", "False,True,True,False"));
    EXPECT_EQ(osc.form->periods, (std::vector<int>{7, 10, 20}));
    EXPECT_FALSE(osc.form->line_shown(1));
    EXPECT_TRUE(osc.form->line_shown(4));
}

using indicatortest::first_buy_mark;
using indicatortest::MarkBox;

// The marks of the 0-100 oscillators are as wide as the bars make them
// (1.5 x the half width of 2, rounded up to 6 pixels); MACD's are held at 8
// or more. Each stands one pixel right of its line's point, centred there.
TEST_F(OscillatorCharts, MarksAsWideAsTheBarsMakeThem) {
    const std::pair<const char*, int> cases[] = {{"KD", 6},  {"WMS", 6}, {"QuickKD", 6}, {"StochRSI", 6},
                                                 {"RSI", 6}, {"RMI", 6}, {"MACD", 8}};
    for (const auto& [name, width] : cases) {
        SCOPED_TRACE(name);
        MarkBox mark;
        // Views further back until one holds a buy mark that stands alone.
        for (int start = 1; start < 400 && mark.width == 0; start += 60) {
            Chart chart(name, "", start);
            ASSERT_NE(chart.form, nullptr);
            ASSERT_EQ(chart.form->body_half, 2);
            chart.form->show_arrow_sign = chart.form->show_cross_point = true;
            chart.form->show_over_buysell = false;
            mark = first_buy_mark(chart);
        }
        EXPECT_EQ(mark.width, width);
        EXPECT_EQ(mark.left, 1 - width / 2);
    }
}

// The quick KD and RMI dialogs open on their own levels every time; the RSI
// dialog on the chart's.
TEST_F(OscillatorCharts, WhichDialogsOpenOnTheChartsLevels) {
    const std::tuple<const char*, const char*, const char*> cases[] = {
            {"QuickKD", "80", "20"}, {"RMI", "50", "-50"}, {"RSI", "70", "30"}, {"WMS", "70", "30"}};
    for (const auto& [name, buy, sell] : cases) {
        SCOPED_TRACE(name);
        Chart chart(name);
        ASSERT_NE(chart.form, nullptr);
        chart.form->over_buy_level = 70;
        chart.form->over_sell_level = 30;
        std::string shown_buy, shown_sell;
        testsupport::BoxAnswers boxes;
        boxes.on_form("", [&](TCustomForm* form) {
            if (auto* d = dynamic_cast<chart::TfrmIndicatorMap_Parameter*>(form)) {
                shown_buy = d->editOverBuy->Text();
                shown_sell = d->editOverSell->Text();
            }
            return static_cast<int>(mrCancel);
        });
        chart.form->Show_Setting();
        EXPECT_EQ(shown_buy, buy);
        EXPECT_EQ(shown_sell, sell);
        EXPECT_EQ(chart.form->over_buy_level, 70.0f) << "取消 keeps the chart's";
    }
}

}  // namespace

namespace {

// Reference lines from the settings file: drawn across the plot, in their
// colour, on the scales centred on 100 (OSC, KST) and on the price
// oscillator's; MTM's scale draws none.
TEST_F(OscillatorCharts, ReferenceLinesOnTheirScales) {
    const std::pair<const char*, bool> cases[] = {
            {"KST", true}, {"OSC", true}, {"PriceOscillator", true}, {"MTM", false}};
    for (const auto& [name, drawn] : cases) {
        SCOPED_TRACE(name);
        testsupport::clear_test_home();
        float level = 0;
        {
            Chart first(name);
            ASSERT_NE(first.form, nullptr);
            first.form->Paint_Map(false);
            level = std::round((first.form->value_max * 3 + first.form->value_min) / 4);
        }
        {
            TIniFile ini(chart::ta_parameter_path());
            ini.WriteString(std::string(name) + "_RefLine", FormatFloat("0", level), "clRed,0,0");
        }
        Chart chart(name);
        chart.form->Paint_Map(false);
        ASSERT_LT(chart.form->value_min, level);
        ASSERT_LT(level, chart.form->value_max);
        const int y =
                static_cast<int>(chart::value_to_pos(chart.form->value_max, chart.form->y_top, chart.form->value_min,
                                                     chart.form->y_top + chart.form->plot_height, level));
        int red = 0;
        for (int x = chart.form->x_left + 1; x < chart.form->x_left + chart.form->plot_width; ++x)
            red += chart.form->bmpMap->Canvas()->Pixels(x, y) == clRed;
        if (drawn)
            EXPECT_GT(red, chart.form->plot_width * 3 / 4) << "level " << level;
        else
            EXPECT_LT(red, chart.form->plot_width / 4) << "level " << level;
    }
}

}  // namespace

namespace {

// The periods a layout opens with: a missing item takes the chart's
// restore value, a period of 0 or less its fallback.
TEST_F(OscillatorCharts, ALayoutOpensWithThesePeriods) {
    struct Case {
        const char* name;
        std::string plain;
        std::vector<int> periods;
    };
    const Case cases[] = {
            {"RMI", tag("pWATCH", "True"), {12}},
            {"RMI", tag("P01", "0,255,0,0"), {6}},
            {"RMI", tag("P01", "-3,255,0,0"), {6}},
            {"RMI", tag("P01", "20,255,0"), {12}},  // three fields: not read
            {"KST", tag("pWATCH", "True"), {5, 10, 20, 30}},
            {"KST", tag("P04", "25,255,0,0") + tag("P05", "40,16777215,0,0"), {5, 10, 20, 40}},
            {"RSI", tag("P01", "0,255,0,0") + tag("P02", "0,65280,0,0"), {6, 4}},
            {"StochRSI", tag("P01", "0,255,0,0"), {6, 10}},
            {"PriceOscillator",
             tag("P01", "5,255,0,0") + tag("P02", "8,16777215,0,0") + tag("P03", "21,16777215,0,0"),
             {5, 21}},
            {"MACD",
             tag("P03", "7,16776960,0,0") + tag("P04", "8,255,0,0") + tag("P05", "10,15780518,0,0"),
             {12, 26, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.plain);
        Chart chart(c.name, c.plain);
        ASSERT_NE(chart.form, nullptr);
        EXPECT_EQ(chart.form->periods, c.periods);
    }
}

}  // namespace

namespace {

// SAR, ALF and M3avg show their legend values "##0.##" (19.2, not 19.20);
// SAR's axis labels carry no thousands separator.
TEST_F(Layouts, LegendValuesWithoutTrailingZeros) {
    for (const char* name : {"SAR", "ALF", "M3avg"}) {
        SCOPED_TRACE(name);
        Chart chart(name);
        ASSERT_NE(chart.form, nullptr);
        int short_texts = 0;
        for (int bar = 1; bar <= 300; ++bar) {
            chart::BarReading r;
            if (!chart.form->read_bar(bar, r) || !r.valid) continue;
            chart.form->Show_BarValues(bar);
            const std::string shown = chart.form->legend_by_line.at(1).lblValue->Caption();
            EXPECT_EQ(shown, FormatFloat("##0.##", r.values[0])) << "bar " << bar;
            short_texts += shown != FormatFloat("#,##0.00", r.values[0]);
        }
        EXPECT_GT(short_texts, 0) << "some value ends in a zero decimal";
    }
    Chart sar("SAR");
    EXPECT_EQ(sar.form->value_label(1234.5), "1234.50");
}

}  // namespace
