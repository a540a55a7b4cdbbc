// The chart forms of the averages, bands, stop levels and oscillators in a
// stand-in host over series 9901: each loads, draws its lines with a value
// range, renders to PNG (the newest bars, and the flat and limit-up
// stretches) and gives back its settings string unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "chart/IndicatorForm.h"
#include "core/WINURL.h"
#include "form_cases.h"
#include "forms/FormFactory.h"
#include "forms/FormManager.h"
#include "indicators/ChannelBandIndicators.h"
#include "indicators/Forms.h"
#include "platform/Pagers.h"
#include "sk_host_fixture.h"
#include "support/chart_series.h"
#include "support/gui_driver.h"
#include "support/test_home.h"

namespace {

// The settings dialog of the tag; an empty row for a tag without one.
const chart::DialogRow& row_of(const std::string& tag) {
    static const chart::DialogRow none{};
    const chart::DialogRow* row = indicators::dialog_row(tag);
    return row ? *row : none;
}

using indicatortest::FormCase;
constexpr const auto& kForms = indicatortest::kFormCases;

struct Rig {
    explicit Rig(int id, int view_start = 1) : host(std::make_unique<testsupport::FakeSkHost>(640, 320)) {
        indicators::register_indicator_forms();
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
    EXPECT_FALSE(testsupport::save_shot(rig.form, std::string("ind_") + GetParam().name).empty());
    // 9901's flat stretch (keys 41 to 60) and its limit-up run (keys 121 to 125).
    Rig flat(GetParam().id, 30);
    flat.show();
    EXPECT_TRUE(flat.form->has_range);
    EXPECT_FALSE(testsupport::save_shot(flat.form, std::string("ind_") + GetParam().name + "_flat").empty());
}

// Changed periods, a changed line and an unticked row come back from the
// saved layout.
TEST_P(IndicatorForm, ChangedSettingsComeBack) {
    Rig first(GetParam().id);
    first.show();
    std::vector<int> changed = first.form->periods;
    for (int& p : changed) p += 7;
    // A period no edit can change is the chart's own (the swing charts').
    first.form->periods = changed;
    first.form->line_styles[1] = {0x123456, 2, 1};
    auto row = first.form->legend_by_line.begin();
    if (row->second.chkRow && row->second.chkRow->Visible()) row->second.chkRow->setChecked(false);
    const std::string saved = first.form->get_setting();
    ASSERT_FALSE(saved.empty());
    Rig second(GetParam().id);
    second.show(saved);
    EXPECT_EQ(second.form->periods, changed);
    EXPECT_EQ(second.form->line_styles[1], (chart::DrawKMap_Watch_Base{0x123456, 2, 1}));
    if (row->second.chkRow && row->second.chkRow->Visible()) {
        EXPECT_FALSE(second.form->line_shown(row->first));
    }
    EXPECT_EQ(second.form->get_setting(), saved);
}

// A layout whose line items (<P01>, <P02>) hold another period, the rest
// of each item kept.
std::string with_period(const std::string& layout, const std::string& period) {
    std::string plain = WINURL::decode64(layout);
    for (const char* tag : {"<P01>", "<P02>"}) {
        const std::size_t open = plain.find(tag);
        const std::size_t comma = plain.find(',', open);
        EXPECT_NE(open, std::string::npos) << tag;
        EXPECT_NE(comma, std::string::npos) << tag;
        plain.replace(open + 5, comma - open - 5, period);
    }
    return WINURL::encode64(plain);
}

// A stored period longer than the dialog would take (the broker's service
// hands back whatever was saved) is held at the dialog's longest:
// PriceChannel at 1,000,000 or INT_MAX days draws as at 999 (it used to walk
// every day of the period for every bar); 2 days, below the dialog's 4,
// load and draw as they are.
TEST(IndicatorLayouts, AStoredPeriodIsReadAsTheDialogTakesIt) {
    testsupport::clear_test_home();
    Rig first(2124);
    first.show();
    const std::string saved = first.form->get_setting();
    using Chart = indicators::TfrmPriceChannelMap_Graph;
    const auto values = [](const Rig& rig) {
        std::vector<std::tuple<int, float, float>> out;
        const auto* chart = dynamic_cast<const Chart*>(rig.form);
        if (!chart || !chart->results) return out;
        for (auto it = chart->results->begin(); it != chart->results->end(); ++it)
            out.emplace_back(it.key(), it.record().upper, it.record().lower);
        return out;
    };
    const std::pair<const char*, int> cases[] = {{"1000000", 999}, {"2147483647", 999}, {"2", 2}, {"999", 999}};
    for (const auto& [stored, read] : cases) {
        SCOPED_TRACE(stored);
        Rig huge(2124);
        huge.show(with_period(saved, stored));
        EXPECT_EQ(huge.form->periods, std::vector<int>{read});
        Rig want(2124);
        want.show(with_period(saved, std::to_string(read)));
        ASSERT_EQ(want.form->periods, std::vector<int>{read});
        const auto got = values(huge);
        EXPECT_GT(got.size(), 2000u);
        EXPECT_TRUE(got == values(want));
        // Saved again, the layout holds the period read.
        EXPECT_EQ(huge.form->get_setting(), want.form->get_setting());
    }
}

INSTANTIATE_TEST_SUITE_P(Family, IndicatorForm, ::testing::ValuesIn(kForms),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The settings dialogs as the chart opens them, rendered to look at.
TEST(IndicatorDialogShots, RenderTheDialogs) {
    for (const FormCase& form : kForms) {
        const char* tag = form.name;
        const chart::DialogRow& row = row_of(tag);
        chart::TfrmIndicatorMap_Parameter d(nullptr, chart::ta_parameter_path(), row);
        d.SetPeriods(std::vector<int>(row.periods.size(), 9));
        chart::LineStyleMap styles;
        for (std::size_t n = 1; n <= row.lines.size(); ++n) styles[static_cast<int>(n)] = {0x00FFFF, 0, 0};
        d.SetLineStyles(styles);
        d.Show();
        testsupport::process_events();
        // It opens on its first page with a tab (M3avg has no 參數設定 page).
        ASSERT_NE(d.pageXJCParameter->ActivePage(), nullptr) << tag;
        EXPECT_TRUE(d.pageXJCParameter->ActivePage()->TabVisible()) << tag;
        for (int i = 0; i < d.pageXJCParameter->ActivePageIndex(); ++i)
            EXPECT_FALSE(d.pageXJCParameter->Page(i)->TabVisible()) << tag << " page " << i;
        EXPECT_FALSE(testsupport::save_shot(&d, std::string("ind_dialog_") + tag).empty()) << tag;
        // The line page, and the page of the switches where there is one.
        d.pageXJCParameter->setActivePageIndex(1);
        testsupport::process_events();
        EXPECT_FALSE(testsupport::save_shot(&d, std::string("ind_dialog_") + tag + "_lines").empty()) << tag;
        if (d.tabsheetShowSingle && d.tabsheetShowSingle->TabVisible()) {
            d.pageXJCParameter->setActivePage(d.tabsheetShowSingle);
            testsupport::process_events();
            EXPECT_FALSE(testsupport::save_shot(&d, std::string("ind_dialog_") + tag + "_show").empty()) << tag;
        }
    }
}

}  // namespace

#include "chart/ChartDraw.h"
#include "indicators/MomentumOscillatorIndicators.h"
#include "indicators/RelativeStrengthIndicators.h"
#include "indicators/StochasticIndicators.h"
#include "indicators/StopLevelIndicators.h"
#include "platform/StdCtrls.h"
#include "platform/SysUtils.h"

namespace {

// The pixel row of a value on a chart's plot.
struct DrawnLayout {
    int y_top, plot_height;
    float value_max, value_min;
    int y(double v) const {
        const double p = chart::value_to_pos(value_max, y_top, value_min, y_top + plot_height, v);
        return std::isfinite(p) ? static_cast<int>(std::clamp(p, -30000.0, 30000.0)) : y_top;
    }
};

DrawnLayout layout_of(const chart::IndicatorFormBase& f) { return {f.y_top, f.plot_height, f.value_max, f.value_min}; }

TColor pixel(chart::IndicatorFormBase& f, int x, int y) { return f.bmpMap->Canvas()->Pixels(x, y); }

class IndicatorDrawings : public ::testing::Test {
protected:
    void SetUp() override { testsupport::clear_test_home(); }
};

// Each tower bar is a body from its high to its low, red while the tower
// rises and lime while it falls; a bar's open and close do not bound it.
TEST_F(IndicatorDrawings, TowerBodiesSpanEachBarInTheTowersColour) {
    Rig rig(2006);
    rig.show();
    auto* f = dynamic_cast<indicators::TfrmTowerMap_Graph*>(rig.form);
    ASSERT_NE(f, nullptr);
    f->Paint_Map(false);
    const DrawnLayout l = layout_of(*f);
    int bodies = 0, matched = 0, rising = 0, falling = 0;
    for (int k = f->view_start; k < f->view_start + f->view_count; ++k) {
        const auto* r = f->results->find(k);
        if (!r || !(r->bar->High > r->bar->Low)) continue;
        const TColor want = r->tower_state > 0 ? TColor(0x0000FF) : TColor(0x00FF00);
        // The body's end pixels, which a candle's body between open and close need not reach.
        const int x = f->bar_x(k) - f->body_half;
        const int top = l.y(r->bar->High), bottom = l.y(r->bar->Low);
        if (bottom - top < 2) continue;
        ++bodies;
        (r->tower_state > 0 ? rising : falling)++;
        if (pixel(*f, x, top) == want && pixel(*f, x, bottom - 1) == want) ++matched;
    }
    ASSERT_GT(bodies, 20);
    EXPECT_GT(rising, 0);
    EXPECT_GT(falling, 0);
    EXPECT_GE(matched * 10, bodies * 9) << matched << " of " << bodies;
}

// The SAR is one dash a bar at its level, the dashes not joined.
TEST_F(IndicatorDrawings, SarIsADashOnEachBarAndNothingJoinsThem) {
    Rig rig(2014);
    rig.show();
    auto* f = dynamic_cast<indicators::TfrmSARMap_Graph*>(rig.form);
    ASSERT_NE(f, nullptr);
    f->Paint_Map(false);
    const DrawnLayout l = layout_of(*f);
    const TColor aqua = 0xFFFF00;
    int dashes = 0, on_level = 0, joins = 0, gaps = 0;
    for (int k = f->view_start; k + 1 < f->view_start + f->view_count; ++k) {
        const auto* r = f->results->find(k);
        const auto* older = f->results->find(k + 1);
        if (!r || !r->valid || !older || !older->valid) continue;
        ++dashes;
        const int x = f->bar_x(k), y = l.y(r->sar);
        if (pixel(*f, x, y) == aqua) ++on_level;
        const int y_older = l.y(older->sar);
        if (std::abs(y - y_older) < 8) continue;
        // Halfway between the two bars, halfway between the two levels.
        ++gaps;
        if (pixel(*f, (x + f->bar_x(k + 1)) / 2, (y + y_older) / 2) == aqua) ++joins;
    }
    ASSERT_GT(dashes, 20);
    EXPECT_GE(on_level * 10, dashes * 9) << on_level << " of " << dashes;
    ASSERT_GT(gaps, 0);
    EXPECT_EQ(joins, 0);
    EXPECT_FALSE(f->legend_by_line.at(1).chkRow->Visible());
    int height = 0;
    const std::string hint = f->Get_HintText(3, height);
    const std::string trend = f->results->find(3)->trend > 0 ? "多" : "空";
    EXPECT_EQ(hint.substr(hint.size() - trend.size()), trend) << hint;
    EXPECT_NE(hint.find("SAR4："), std::string::npos) << hint;
}

// A bar with a price of 0 or less gets no candle; its SAR dash stays.
TEST_F(IndicatorDrawings, ABarWithoutAPriceHasNoCandle) {
    Rig rig(2014);
    auto& bar = rig.host->bars[5];
    bar.Open = 0;
    rig.show();
    auto* f = dynamic_cast<indicators::TfrmSARMap_Graph*>(rig.form);
    ASSERT_NE(f, nullptr);
    f->Paint_Map(false);
    const DrawnLayout l = layout_of(*f);
    const int x = f->bar_x(5);
    int candle = 0;
    for (int y = f->y_top + 1; y < f->y_top + f->plot_height; ++y) {
        const TColor p = pixel(*f, x, y);
        candle += p == TColor(0x0000FF) || p == TColor(0x00FF00) || p == clWhite;
    }
    EXPECT_EQ(candle, 0);
    const auto* r = f->results->find(5);
    ASSERT_NE(r, nullptr);
    if (r->valid) {
        EXPECT_EQ(pixel(*f, x, l.y(r->sar)), TColor(0xFFFF00));
    }
}

// MACD: a scale mirrored around 0 that the two averages (in price units) do
// not stretch, and BAR as a histogram from 0, red above and lime below.
TEST_F(IndicatorDrawings, MacdDrawsItsHistogramOnAScaleAroundZero) {
    Rig rig(2004);
    rig.show();
    auto* f = dynamic_cast<indicators::TfrmMACDMap_Graph*>(rig.form);
    ASSERT_NE(f, nullptr);
    f->Paint_Map(false);
    EXPECT_GT(f->value_max, 0);
    EXPECT_FLOAT_EQ(f->value_max, -f->value_min);
    const DrawnLayout l = layout_of(*f);
    int bars = 0, coloured = 0;
    for (int k = f->view_start; k < f->view_start + f->view_count; ++k) {
        const auto* r = f->results->find(k);
        if (!r || !r->valid) continue;
        EXPECT_LT(f->value_max, r->ema_short) << k;
        const int y0 = l.y(0), y = l.y(r->macd_bar);
        if (std::abs(y - y0) < 4) continue;
        ++bars;
        const TColor want = r->macd_bar > 0 ? TColor(0x0000FF) : TColor(0x00FF00);
        if (pixel(*f, f->bar_x(k) - f->body_half, (y + y0) / 2) == want) ++coloured;
    }
    ASSERT_GT(bars, 10);
    EXPECT_GE(coloured * 10, bars * 9) << coloured << " of " << bars;
    for (int n : {1, 2, 5}) EXPECT_FALSE(f->legend_by_line.at(n).chkRow->Visible()) << n;
    for (int n : {3, 4}) EXPECT_TRUE(f->legend_by_line.at(n).chkRow->Visible()) << n;
}

// MACD on a price that never moves: every value is 0, and the scale is the
// close's 0.875 % either side of 0, so the zero line and the lines show; on
// a moving price the scale is the values' alone.
TEST_F(IndicatorDrawings, MacdOfAFlatPriceTakesItsScaleFromTheClose) {
    Rig rig(2004);
    for (auto [key, bar] : rig.host->bars) {
        bar.Open = bar.High = bar.Low = bar.Close = 80;
        bar.Change = 0;
    }
    rig.show();
    auto* f = dynamic_cast<indicators::TfrmMACDMap_Graph*>(rig.form);
    ASSERT_NE(f, nullptr);
    for (int k = f->view_start; k < f->view_start + f->view_count; ++k) {
        const auto* r = f->results->find(k);
        ASSERT_TRUE(r && r->valid && r->dif == 0 && r->macd == 0 && r->macd_bar == 0) << k;
    }
    f->Draw_DateAxis();
    EXPECT_TRUE(f->has_range);
    EXPECT_FLOAT_EQ(f->value_max, 80 * 0.07f * 0.125f);
    EXPECT_FLOAT_EQ(f->value_min, -80 * 0.07f * 0.125f);
    f->Paint_Map(false);
    const int y0 = layout_of(*f).y(0);
    EXPECT_EQ(pixel(*f, f->bar_x(f->view_start + 5), y0), TColor(0x0000FF)) << "the MACD line along 0";
    EXPECT_FALSE(testsupport::save_shot(f, "ind_MACD_still").empty());

    Rig moving(2004);
    moving.show();
    auto* m = dynamic_cast<indicators::TfrmMACDMap_Graph*>(moving.form);
    m->Draw_DateAxis();
    double largest = 0;
    for (int k = m->view_start; k < m->view_start + m->view_count; ++k)
        if (const auto* r = m->results->find(k); r && r->valid)
            for (float v : {r->dif, r->macd, r->macd_bar}) largest = std::max(largest, std::fabs(double(v)));
    EXPECT_FLOAT_EQ(m->value_max, static_cast<float>(largest));
}

// The hover hint as each chart writes it: CDP and MikeBase show none; Tower
// names its averages by the record's periods; MACD's averages and DIF carry
// their periods, MACD and BAR none, values with no thousands separator.
TEST_F(IndicatorDrawings, HintsReadAsEachChartWritesThem) {
    using indicators::MACD_Base;
    using indicators::Tower_Base;
    struct Case {
        int id;
        const char* name;
        std::function<std::string(chart::IndicatorFormBase&, int)> values;  // after the date line
    } cases[] = {
            {2017, "CDP", nullptr},
            {2138, "MikeBase", nullptr},
            {2006, "Tower",
             [](chart::IndicatorFormBase& f, int bar) {
                 const Tower_Base& r = *dynamic_cast<indicators::TfrmTowerMap_Graph&>(f).results->find(bar);
                 std::string t;
                 for (auto [p, v] : {std::pair{0, r.ma1}, {1, r.ma2}, {2, r.ma3}})
                     t += "Tower" + std::to_string(r.periods[p]) + "：" + FormatFloat("#,##0.00", v) + "\n";
                 return t;
             }},
            {2004, "MACD",
             [](chart::IndicatorFormBase& f, int bar) {
                 const MACD_Base& r = *dynamic_cast<indicators::TfrmMACDMap_Graph&>(f).results->find(bar);
                 return "EMA" + std::to_string(r.periods[0]) + "：" + FormatFloat("##0.00", r.ema_short) + "\n" +
                        "EMA" + std::to_string(r.periods[1]) + "：" + FormatFloat("##0.00", r.ema_long) + "\n" + "DIF" +
                        std::to_string(r.periods[2]) + "：" + FormatFloat("##0.00", r.dif) + "\n" + "MACD：" +
                        FormatFloat("##0.00", r.macd) + "\n" + "BAR：" + FormatFloat("##0.00", r.macd_bar) + "\n";
             }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(c.id);
        // A price above a thousand tells "##0.00" from "#,##0.00".
        for (auto [key, bar] : rig.host->bars) {
            bar.Open *= 100;
            bar.High *= 100;
            bar.Low *= 100;
            bar.Close *= 100;
        }
        rig.show();
        ASSERT_NE(rig.form, nullptr);
        const auto& bar = rig.host->bars[3];
        int height = 0;
        const std::string hint = rig.form->Get_HintText(3, height);
        EXPECT_EQ(height, 60);
        EXPECT_EQ(hint, c.values ? "日期：" + bar.Date + "\n" + c.values(*rig.form, 3) : std::string());
    }
}

// Values read in the legend and the hint only: no check box, no line, and
// the scale is the drawn lines' (the close and the means are prices).
TEST_F(IndicatorDrawings, LegendOnlyValuesHaveNoBoxAndStretchNoScale) {
    struct Case {
        int id;
        const char* name;
        std::vector<int> legend_only;
        const char* hint_name;
    } cases[] = {
            {2006, "Tower", {4}, nullptr}, {2002, "KD", {4}, "RSV9："},  {2117, "StochRSI", {2}, "RSI10："},
            {2016, "MTM", {4}, "MTM5："},  {2015, "ROC", {4}, "ROC5："}, {2125, "PriceOscillator", {2, 3}, "震盪13："},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(c.id);
        rig.show();
        ASSERT_NE(rig.form, nullptr);
        for (int n : c.legend_only) {
            const auto& row = rig.form->legend_by_line.at(n);
            EXPECT_FALSE(row.chkRow->Visible()) << n;
            EXPECT_TRUE(row.chkRow->Checked()) << n;
        }
        int height = 0;
        if (c.hint_name) {
            EXPECT_NE(rig.form->Get_HintText(3, height).find(c.hint_name), std::string::npos);
        }
    }
    for (int id : {2016, 2015, 2125}) {
        Rig rig(id);
        rig.show();
        EXPECT_LT(rig.form->value_max, 50) << id << ": the oscillator's scale, not the price's";
    }
    // The legend lists its rows in line order, whatever the periods.
    for (int id : {2003, 2006, 2016, 2015, 2031, 2118}) {
        Rig rig(id);
        rig.show();
        int previous = 0;
        for (const auto& [key, row] : rig.form->legend) {
            const int number = key % 100;
            EXPECT_GT(number, previous) << id << ": row " << key;
            EXPECT_EQ(row.lblName, rig.form->legend_by_line.at(number).lblName) << id;
            previous = number;
        }
    }
    Rig kst(2031);
    kst.show();
    EXPECT_FALSE(kst.form->legend_by_line.at(5).chkRow->Visible()) << "KST's own line has no box";
    EXPECT_TRUE(kst.form->line_shown(5));
    Rig kd(2002);
    kd.show();
    EXPECT_FALSE(kd.form->line_shown(3)) << "J starts switched off";
    EXPECT_TRUE(kd.form->legend_by_line.at(3).chkRow->Visible());
}

// Line 1 shaded beyond the over-bought and over-sold levels: fuchsia above,
// aqua below (CMO in the colours chosen for the zones), only with the switch
// on and levels apart after truncation.
TEST_F(IndicatorDrawings, OscillatorsShadeTheirZonesBeyondTheLevels) {
    struct Case {
        int id;
        const char* name;
        float buy, sell;
        TColor above, below;
        float first_buy, first_sell;  // the levels of a new dialog
        float chart_buy, chart_sell;  // and of a new chart (0 where it waits for its dialog)
    } cases[] = {
            {2008, "QuickKD", 80, 20, clFuchsia, clAqua, 80, 20, 0, 0},
            {2009, "WMS", 80, 20, clFuchsia, clAqua, 80, 20, 80, 20},
            {2003, "RSI", 70, 30, clFuchsia, clAqua, 80, 20, 80, 20},
            {2139, "RMI", 60, 40, clFuchsia, clAqua, 50, -50, 0, 0},
            {2110, "CMO", 30, -30, clYellow, clLime, 50, -50, 50, -50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(c.id);
        rig.show();
        chart::IndicatorFormBase& f = *rig.form;
        EXPECT_EQ(f.over_buy_level, c.chart_buy);
        EXPECT_EQ(f.over_sell_level, c.chart_sell);
        {
            chart::TfrmIndicatorMap_Parameter d(nullptr, chart::ta_parameter_path(), f.config().dialog);
            EXPECT_EQ(d.over_buy, c.first_buy);
            EXPECT_EQ(d.over_sell, c.first_sell);
            EXPECT_EQ(d.editOverSell->Text(), std::to_string(static_cast<int>(c.first_sell)));
        }
        f.show_arrow_sign = f.show_cross_point = false;
        f.over_buy_color = "clYellow";
        f.over_sell_color = "clLime";
        const auto count = [&](float buy, float sell, bool on) {
            f.show_over_buysell = on;
            f.over_buy_level = buy;
            f.over_sell_level = sell;
            f.Paint_Map(false);
            const DrawnLayout l = layout_of(f);
            int above = 0, below = 0;
            for (int x = f.x_left + 1; x < f.x_left + f.plot_width; ++x) {
                for (int y = f.y_top + 1; y < l.y(buy) - 1; ++y) above += pixel(f, x, y) == c.above;
                for (int y = l.y(sell) + 2; y < f.y_top + f.plot_height; ++y) below += pixel(f, x, y) == c.below;
            }
            return std::pair{above, below};
        };
        const auto [above, below] = count(c.buy, c.sell, true);
        EXPECT_GT(above, 20);
        EXPECT_GT(below, 20);
        EXPECT_EQ(count(c.buy, c.sell, false), std::pair(0, 0));
        EXPECT_EQ(count(80.9f, 80.4f, true).first, 0) << "levels equal after truncation";
        if (c.id == 2008) {
            count(c.buy, c.sell, true);
            EXPECT_FALSE(testsupport::save_shot(&f, "ind_QuickKD_zones").empty());
        }
    }
}

}  // namespace
