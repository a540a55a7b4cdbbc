// The K-line chart: its computation (against a plain loop on series 9901,
// incremental = full), its legend, axes, signals, settings text and hint,
// driven offscreen inside the stand-in host, with a picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <set>

#include "chart/TfrmSimpleKMap_Graph.h"
// (after the chart's header)
#include "chart/ChartDraw.h"
#include "core/WINURL.h"
#include "forms/FormManager.h"
#include "platform/Files.h"
#include "platform/Pagers.h"
#include "platform/StdCtrls.h"
#include "sk_host_fixture.h"
#include "support/chart_series.h"
#include "support/gui_driver.h"
#include "support/test_home.h"

using chart::SimpleKMap_Compute;
using chart::TfrmSimpleKMap_Graph;

namespace {

chart::ParamMap periods_of(std::array<int, 6> p) {
    chart::ParamMap m;
    for (int i = 0; i < 6; ++i) m[i + 1] = p[static_cast<std::size_t>(i)];
    return m;
}

// Three day bars of these closes (keys 1, 2, 3, the newest first).
chart::BarMap three_bars(const std::array<double, 3>& closes) {
    chart::BarMap bars;
    for (int k = 1; k <= 3; ++k) {
        auto& b = bars[k];
        b.Date = "2026/01/0" + std::to_string(4 - k);
        b.Open = b.High = b.Low = b.Close = closes[static_cast<std::size_t>(k - 1)];
    }
    return bars;
}

// A full computation without the daily cache.
void compute_plain(SimpleKMap_Compute& c, const chart::BarMap& bars, const std::array<int, 6>& periods,
                   int expected_count) {
    c.SetCacheEnabled(false);
    c.SetSource("9901", &bars, 0);
    c.SetRange(0, 1);
    EXPECT_EQ(c.Compute(periods_of(periods)), expected_count);
}

TEST(SimpleKCompute, AveragesOverTheBarAndItsOlderBars) {
    const chart::BarMap bars = three_bars({30, 20, 10});
    SimpleKMap_Compute c;
    compute_plain(c, bars, {5, 5, 5, 5, 5, 5}, 3);
    const auto* r = c.GetResultMap();
    EXPECT_FLOAT_EQ(r->find(3)->averages[0], 10);
    EXPECT_FLOAT_EQ(r->find(2)->averages[0], 15);
    EXPECT_FLOAT_EQ(r->find(1)->averages[0], 20);
    // Another number of parameters: the built-in 5, 10, 20, 60, 120, 240.
    c.Compute({{1, 3}});
    EXPECT_EQ(r->find(1)->periods[5], 240);
}

TEST(SimpleKCompute, EqualToAPlainLoopOn9901AndARefreshEqualsARebuild) {
    chart::BarMap bars = testsupport::chart_series::day_bars("9901");
    const std::array<int, 6> p{5, 10, 20, 40, 60, 90};
    SimpleKMap_Compute c;
    c.SetCacheEnabled(false);
    c.SetSource("9901", &bars, 0);
    c.SetRange(0, bars.newest_key());
    c.Compute(periods_of(p));
    const auto* r = c.GetResultMap();
    int checked = 0, marked = 0;
    for (auto it = bars.begin(); it != bars.end(); ++it) {
        const int k = it->first;
        const auto* rec = r->find(k);
        if (it->second.Close <= 0) {
            EXPECT_EQ(rec, nullptr) << k;
            continue;
        }
        ASSERT_NE(rec, nullptr) << k;
        for (std::size_t i = 0; i < 6; ++i) {
            double sum = 0;
            int n = 0;
            for (int j = k; j < k + p[i]; ++j)
                if (const auto* b = bars.find(j); b && b->Close > 0) sum += b->Close, ++n;
            EXPECT_NEAR(rec->averages[i], sum / n, 1e-3 * (sum / n)) << k << " line " << i + 1;
        }
        if (!rec->signal.empty()) ++marked;
        ++checked;
    }
    EXPECT_GT(checked, 2000);
    EXPECT_GT(marked, 50);

    // The newest bar moves: a refresh gives what a rebuild gives.
    chart::BarMap moved = bars;
    moved[moved.newest_key()].Close *= 1.05;
    SimpleKMap_Compute inc, full;
    for (auto* x : {&inc, &full}) x->SetCacheEnabled(false);
    inc.SetSource("9901", &bars, 0);
    inc.SetRange(0, bars.newest_key());
    inc.Compute(periods_of(p));
    inc.SetSource("9901", &moved, 0);
    inc.SetRange(1, moved.newest_key());
    inc.Compute(periods_of(p));
    full.SetSource("9901", &moved, 0);
    full.SetRange(0, moved.newest_key());
    full.Compute(periods_of(p));
    for (auto it = full.GetResultMap()->begin(); it != full.GetResultMap()->end(); ++it) {
        const auto* a = inc.GetResultMap()->find(it->first);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->signal, it->second.signal) << it->first;
        for (std::size_t i = 0; i < 6; ++i) EXPECT_NEAR(a->averages[i], it->second.averages[i], 1e-3) << it->first;
    }
}

// Closes that single precision cannot tell apart: 100, 100.000001 and
// 100.000002 all round to the float 100. With periods 1 and 2, line 1 is
// below line 2 on key 2 (100 < 100.0000005) and above it on key 1
// (100.000002 > 100.000001): a buy, which averages kept as floats (equal
// on both records) would never give.
TEST(SimpleKCompute, AveragesTieOnlyWhenTheirDoublesDo) {
    const chart::BarMap bars = three_bars({100.000002, 100.0, 100.000001});
    SimpleKMap_Compute c;
    compute_plain(c, bars, {1, 2, 3, 4, 5, 6}, 3);
    const auto* r = c.GetResultMap();
    EXPECT_DOUBLE_EQ(r->find(2)->averages[1], (100.0 + 100.000001) / 2);
    EXPECT_DOUBLE_EQ(r->find(1)->averages[1], (100.000002 + 100.0) / 2);
    EXPECT_EQ(r->find(2)->signal, "");
    EXPECT_EQ(r->find(1)->signal, "買進");
}

// A cached day's averages are read in full double precision, and a record
// writes them as "%lf" (six decimals).
TEST(SimpleKCompute, CachedAveragesAreDoubles) {
    testsupport::clear_test_home();
    chart::BarMap bars;
    for (int k = 1; k <= 6; ++k) {
        auto& b = bars[k];
        b.Date = "2026/01/0" + std::to_string(7 - k);
        b.Open = b.High = b.Low = b.Close = 100 + k;
    }
    // Key 5 (the newest cached day) is computed again; key 6 keeps the file's.
    const std::string text =
            "2026/01/01<SimpleK>5,10,20,40,60,90,100.000001,100.0000005,3,4,5,6.25,</SimpleK>\r\n"
            "2026/01/02<SimpleK>5,10,20,40,60,90,1,2,3,4,5,6,</SimpleK>\r\n";
    ASSERT_TRUE(platform::atomic_write(platform::path_under_base("TECH/DAILY/9901.dly"), text));
    SimpleKMap_Compute c;
    c.SetSource("9901", &bars, 0);
    c.SetRange(0, 1);
    c.Compute(periods_of({5, 10, 20, 40, 60, 90}));
    ASSERT_TRUE(c.cache_hit());
    const auto* day = c.GetResultMap()->find(6);
    ASSERT_TRUE(day && day->valid);
    EXPECT_EQ(day->averages[0], 100.000001);
    EXPECT_EQ(day->averages[1], 100.0000005);
    EXPECT_EQ(day->averages[5], 6.25);

    chart::SimpleK::Record rec = *day;
    rec.averages[1] = 0.1;
    chart::SK_Buf_Base buf;
    buf.SetText("", ',');
    buf.SetWriteMode(true);
    chart::SimpleK::transfer_fields(buf, rec);
    EXPECT_EQ(buf.Text(), "5,10,20,40,60,90,100.000001,0.100000,3.000000,4.000000,5.000000,6.250000,");
    testsupport::clear_test_home();
}

// The series' prices of 8.90 to 20.25 laid over lo .. hi (those outside
// held at the ends).
void lay_prices_over(chart::BarMap& bars, double lo, double hi) {
    for (auto [key, bar] : bars)
        for (double* p : {&bar.Open, &bar.High, &bar.Low, &bar.Close})
            *p = lo + (std::clamp(*p, 8.90, 20.25) - 8.90) * (hi - lo) / (20.25 - 8.90);
}

struct KRig {
    explicit KRig(int width = 760) : host(std::make_unique<FakeSkHost>(width, 360)) {
        chart::register_simplek_form();
        host->bars = testsupport::chart_series::day_bars("9901");
        host->show_stock("9901", "測試股", 60);
        host->set_geometry(3);
        host->Show();
        chart = dynamic_cast<TfrmSimpleKMap_Graph*>(MyFormManager::instance()->reg(2000, host->panel));
        chart->Show();
        chart->set_Data("");
        chart->show_Data();
        testsupport::process_events();
    }
    ~KRig() {
        if (chart) MyFormManager::instance()->un_reg(chart);
    }
    using FakeSkHost = testsupport::FakeSkHost;
    std::unique_ptr<FakeSkHost> host;
    TfrmSimpleKMap_Graph* chart = nullptr;
};

TEST(SimpleKChart, LegendRowsIdsAndPriceRowsWithoutBoxes) {
    KRig rig;
    TfrmSimpleKMap_Graph* c = rig.chart;
    ASSERT_NE(c, nullptr);
    std::vector<int> ids;
    std::vector<std::string> names;
    for (auto& [id, row] : c->legend) {
        ids.push_back(id);
        names.push_back(row.lblName->Caption());
    }
    EXPECT_EQ(ids, (std::vector<int>{5501, 22002, 66003, 176004, 330005, 594006, 19542607, 19542608, 19542609, 19542610,
                                     19542611, 19542612}));
    EXPECT_EQ(names, (std::vector<std::string>{"均5", "均10", "均20", "均40", "均60", "均90", "開盤", "最高", "最低",
                                               "收盤", "漲跌", "成交量"}));
    EXPECT_TRUE(c->legend_by_index[1].chkRow->Visible());
    EXPECT_FALSE(c->legend_by_index[7].chkRow->Visible());
    EXPECT_TRUE(c->legend_by_index[12].chkRow->Checked());
    ASSERT_NE(c->results, nullptr);
    EXPECT_GT(c->results->size(), 2000u);
}

TEST(SimpleKChart, ValueAxisEndsAreMultiplesOfTheStepOutsideTheBars) {
    KRig rig;
    TfrmSimpleKMap_Graph* c = rig.chart;
    c->Paint_Map(false);
    ASSERT_TRUE(c->range_valid);
    double lo = 1e30, hi = -1e30;
    for (int k = c->view_start; k < c->view_start + c->view_count; ++k)
        if (const auto* r = c->results->find(k)) lo = std::min(lo, r->bar->Low), hi = std::max(hi, r->bar->High);
    EXPECT_LE(c->value_min, lo);
    EXPECT_GE(c->value_max, hi);
    EXPECT_FLOAT_EQ(c->value_top, static_cast<float>(c->value_max));
    EXPECT_GE(c->lowest_low_bar, c->view_start);
    EXPECT_DOUBLE_EQ(c->lowest_low, lo);
    EXPECT_DOUBLE_EQ(c->highest_high, hi);
}

TEST(SimpleKChart, ExtremesKeepTheNewestOfEqualBars) {
    double low = 1e30, high = -1e30, low_bar = -1, high_bar = -1;
    chart::Data_Base a, b, zero;
    a.Low = 10, a.High = 20;
    b.Low = 10, b.High = 20;
    TfrmSimpleKMap_Graph::UpdateExtremes(1, a, low, high, low_bar, high_bar);
    TfrmSimpleKMap_Graph::UpdateExtremes(2, b, low, high, low_bar, high_bar);
    TfrmSimpleKMap_Graph::UpdateExtremes(3, zero, low, high, low_bar, high_bar);  // a low of 0 is no low
    EXPECT_EQ(low_bar, 1);
    EXPECT_EQ(high_bar, 1);
    EXPECT_EQ(low, 10);
}

std::string decoded_setting(TfrmSimpleKMap_Graph* c) { return WINURL::decode64(c->get_setting()); }

TEST(SimpleKChart, DefaultSettingsTextAndRoundTrip) {
    KRig rig;
    TfrmSimpleKMap_Graph* c = rig.chart;
    c->show_cross_point = true;
    const std::string text = decoded_setting(c);
    const std::string watch = "True,True,True,True,True,True,True,True,True,True,True,True";
    EXPECT_EQ(text,
              "<P01>5,16776960,0,0</P01><P02>10,65535,0,0</P02><P03>20,16711935,0,0</P03><P04>40,128,0,0</P04>"
              "<P05>60,-2147483621,0,0</P05><P06>90,8388736,0,0</P06><pWATCH>" +
                      watch +
                      "</pWATCH><show_arrow_sign>True</show_arrow_sign><show_over_buysell>False</show_over_buysell>"
                      "<show_cross_point>True</show_cross_point>");

    c->ma_periods = {3, 6, 12, 24, 48, 96};
    c->line_styles[2] = {clRed, 2, 1};
    c->legend_by_index[3].chkRow->setChecked(false);
    c->show_cross_point = false;
    const std::string saved = c->get_setting();
    KRig other;
    other.chart->set_Data(saved);
    EXPECT_EQ(other.chart->ma_periods, c->ma_periods);
    EXPECT_EQ(other.chart->line_styles[2], c->line_styles[2]);
    EXPECT_FALSE(other.chart->legend_by_index[3].chkRow->Checked());
    EXPECT_FALSE(other.chart->show_cross_point);
    EXPECT_EQ(other.chart->legend_by_index[2].lblName->Caption(), "均6");
    EXPECT_EQ(decoded_setting(other.chart), WINURL::decode64(saved));
}

TEST(SimpleKChart, RestoringOddSettingsTexts) {
    struct Case {
        const char* what;
        std::string text;
        std::array<int, 6> periods;
        int line;
        chart::DrawKMap_Watch_Base style;
    } cases[] = {
            {"no P03", "<P01>5,16776960,0,0</P01>", {5, 10, 20, 40, 60, 90}, 3, {0xFF00FF, 0, 0}},
            {"three fields", "<P02>10,255,1</P02>", {5, 10, 20, 40, 60, 90}, 2, {0x00FFFF, 0, 0}},
            {"period 0", "<P01>0,255,2,1</P01>", {5, 10, 20, 40, 60, 90}, 1, {255, 2, 1}},
            {"not numbers", "<P01>x,y,1,2</P01>", {5, 10, 20, 40, 60, 90}, 1, {0, 1, 2}},
            {"period 1 stays", "<P04>1,128,0,0</P04>", {5, 10, 20, 1, 60, 90}, 4, {128, 0, 0}},
            {"a period no edit takes", "<P05>1000000,128,0,0</P05>", {5, 10, 20, 40, 999, 90}, 5, {128, 0, 0}},
    };
    for (const Case& k : cases) {
        KRig rig;
        rig.chart->set_Data(WINURL::encode64(k.text));
        EXPECT_EQ(rig.chart->ma_periods, k.periods) << k.what;
        EXPECT_EQ(rig.chart->line_styles[k.line], k.style) << k.what;
    }

    KRig rig;
    TfrmSimpleKMap_Graph* c = rig.chart;
    c->set_Data(WINURL::encode64("<pWATCH>False,True</pWATCH><show_cross_point>0</show_cross_point>"));
    EXPECT_FALSE(c->legend_by_index[1].chkRow->Checked());
    EXPECT_TRUE(c->legend_by_index[2].chkRow->Checked());
    EXPECT_FALSE(c->show_cross_point);
    c->set_Data(WINURL::encode64("<show_cross_point>1</show_cross_point>"));
    EXPECT_TRUE(c->show_cross_point);
    // A body that is no boolean keeps its row and flag; nothing is thrown.
    EXPECT_NO_THROW(
            c->set_Data(WINURL::encode64("<pWATCH>yes,False</pWATCH><show_arrow_sign>maybe</show_arrow_sign>")));
    EXPECT_FALSE(c->legend_by_index[1].chkRow->Checked());
    EXPECT_FALSE(c->legend_by_index[2].chkRow->Checked());
    EXPECT_TRUE(c->show_arrow_sign);
    // "0" and "" restore nothing.
    c->ma_periods[0] = 7;
    c->set_Data("0");
    c->set_Data("");
    EXPECT_EQ(c->ma_periods[0], 7);
}

TEST(SimpleKChart, HintOfADayBarAndOfNoRecord) {
    KRig rig;
    TfrmSimpleKMap_Graph* c = rig.chart;
    int height = 100;
    const std::string hint = c->Get_HintText(1, height);
    EXPECT_EQ(height, 170);
    EXPECT_EQ(std::count(hint.begin(), hint.end(), '\n'), 13);
    EXPECT_EQ(hint.rfind("日期：2026/06/30\n", 0), 0u) << hint;
    EXPECT_NE(hint.find("均5："), std::string::npos);
    EXPECT_NE(hint.find("成交量："), std::string::npos);
    EXPECT_EQ(c->Get_HintText(99999, height), "");  // no record: empty, nothing inserted
    EXPECT_EQ(c->results->find(99999), nullptr);
}

TEST(SimpleKChart, LegendOfABarAndTheTrendArrows) {
    KRig rig;
    TfrmSimpleKMap_Graph* c = rig.chart;
    c->Show_BarValues(1);
    const auto* r = c->results->find(1);
    const auto* prev = c->results->find(2);
    ASSERT_TRUE(r && prev);
    EXPECT_EQ(c->legend_by_index[10].lblValue->Caption(), FormatFloat("#,##0.00", r->bar->Close));
    EXPECT_EQ(c->legend_by_index[1].lblArrow->Caption(), r->averages[0] > prev->averages[0]   ? "↑"
                                                         : r->averages[0] < prev->averages[0] ? "↓"
                                                                                              : " ");
    c->Show_BarValues(99999);  // no record: a blank legend
    EXPECT_EQ(c->legend_by_index[1].lblValue->Caption(), "");
}

// The legend at the heights a K-line gets: the whole page, a third of the
// chart page (three indicators below it), a sliver. Every row shown lies
// whole inside the legend panel, no two overlap, and a short panel keeps
// 收盤 and the short averages while 成交量 and 漲跌 give way.
TEST(SimpleKChart, TheLegendFitsItsPanelAtEveryHeight) {
    KRig rig;
    TfrmSimpleKMap_Graph* c = rig.chart;
    struct Case {
        int height;
        std::vector<std::string> kept;    // names that must be shown
        std::vector<std::string> folded;  // names that must not
    } cases[] = {
            {360, {"均5", "均90", "開盤", "收盤", "漲跌", "成交量"}, {}},
            {172, {"均5", "均10", "均20", "最高", "最低", "收盤"}, {"成交量", "漲跌"}},
            {90, {"收盤"}, {"成交量", "漲跌", "開盤", "均90"}},
            {360, {"均5", "開盤", "成交量"}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.height);
        rig.host->setHeight(k.height);
        testsupport::process_events();
        c->FormResize(c);
        const int panel = c->pnlLegend->Height();
        ASSERT_EQ(panel, c->plot_height);
        std::vector<std::pair<int, int>> spans;
        std::set<std::string> shown;
        for (auto& [id, row] : c->legend) {
            if (!row.lblName->Visible()) continue;
            shown.insert(row.lblName->Caption());
            for (TControl* part : {static_cast<TControl*>(row.chkRow), static_cast<TControl*>(row.lblName),
                                   static_cast<TControl*>(row.lblValue), static_cast<TControl*>(row.lblArrow)}) {
                if (!part->Visible()) continue;
                EXPECT_GE(part->Top(), 0) << row.lblName->Caption();
                EXPECT_LE(part->Top() + part->Height(), panel) << row.lblName->Caption();
            }
            spans.emplace_back(row.lblName->Top(), row.lblName->Top() + row.lblName->Height());
        }
        spans.emplace_back(c->lblDateCaption->Top(), c->lblDateCaption->Top() + c->lblDateCaption->Height());
        std::sort(spans.begin(), spans.end());
        for (std::size_t i = 1; i < spans.size(); ++i) EXPECT_LE(spans[i - 1].second, spans[i].first);
        for (const std::string& name : k.kept) EXPECT_TRUE(shown.count(name)) << name;
        for (const std::string& name : k.folded) EXPECT_FALSE(shown.count(name)) << name;
        // The price rows never show their check boxes, folded or not.
        EXPECT_FALSE(c->legend_by_index[7].chkRow->Visible());
    }
    EXPECT_TRUE(c->legend_by_index[1].chkRow->Visible());
    rig.host->setHeight(172);
    testsupport::process_events();
    c->FormResize(c);
    EXPECT_FALSE(testsupport::save_shot(c, "kline_third_height").empty());
}

// At the least heights a chart gets under its indicators, the K-line's
// scale fits the prices shown (the candles keep the plot) and its labels
// stand apart: one run of ink each in the label column, inside the rows of
// the plot's top and bottom labels.
TEST(SimpleKChart, AtTheLeastHeightsTheScaleFitsThePricesAndItsLabelsStandApart) {
    KRig rig;
    TfrmSimpleKMap_Graph* c = rig.chart;
    // Prices of 493 to 671 in view, as on the chart the fault was seen.
    const double lo_in = 8.90, hi_in = 20.25;
    for (auto [key, bar] : rig.host->bars)
        for (double* p : {&bar.Open, &bar.High, &bar.Low, &bar.Close})
            *p = 493 + (std::clamp(*p, lo_in, hi_in) - lo_in) * 178 / (hi_in - lo_in);
    c->Load_Data(0);
    for (const int height : {chart::kChartLeastHeight, 86, 90, 98}) {
        SCOPED_TRACE(height);
        rig.host->setHeight(height);
        testsupport::process_events();
        ASSERT_EQ(c->ClientHeight(), height);
        c->Paint_Map(false);
        if (height == 86) testsupport::save_shot(c, "axes_kline_86");
        ASSERT_TRUE(c->range_valid);
        double lo = 1e30, hi = -1e30;
        for (int k = c->view_start; k < c->view_start + c->view_count; ++k)
            if (const auto* r = c->results->find(k)) lo = std::min(lo, r->bar->Low), hi = std::max(hi, r->bar->High);
        ASSERT_LT(lo, hi);
        EXPECT_LE(c->value_min, lo);
        EXPECT_GE(c->value_max, hi);
        EXPECT_LE(c->value_max - c->value_min, 1.5 * (hi - lo))
                << "scale " << c->value_min << " .. " << c->value_max << " for prices " << lo << " .. " << hi;
        const auto runs = testsupport::ink_runs(*c, 0, c->x_left - 1, c->y_top + c->plot_height + 8);
        ASSERT_GE(runs.size(), 2u) << "the top and the bottom label";
        EXPECT_EQ(runs.size(), c->label_tops.size()) << "one run of ink a label: none runs into another";
        for (std::size_t i = 1; i < runs.size(); ++i) EXPECT_GE(runs[i].first - runs[i - 1].second, 2);
        EXPECT_GE(runs.front().first, c->y_top - 5);
        EXPECT_LE(runs.back().second, c->y_top + c->plot_height + 9) << "above the dates";
    }
}

// The K-line's scale as a trader reads it off the picture, over prices of
// 493 to 671 and of 500 to 700 (the highest high on a grid line) and over
// an index at 17,700 to 22,400, over a warrant moving two ticks (0.33 to
// 0.35, a scale finer than its labels write on a tall plot) and over an
// index moving four points (23,100 to 23,104, lines finer than the whole
// points its labels write), from the least height up: every label whole
// beside its grid line, none touching another, each reading its line's
// value and nearer it than any other line, no text at two lines, every
// line labelled where the rows leave room for every label and its text
// reads nearest it; the marks of the highest high and the lowest low keep
// their prices inside the plot, off the title and the dates.
TEST(SimpleKChart, TheScaleReadsItsLinesAndTheMarksStayInThePlot) {
    struct Case {
        const char* series;
        double lo, hi;  // the prices laid over the series (0: as they are)
    };
    for (const Case& k : {Case{"9901", 493, 671}, Case{"9901", 500, 700}, Case{"1000", 0, 0}, Case{"9901", 0.33, 0.35},
                          Case{"1000", 23100, 23104}}) {
        KRig rig;
        TfrmSimpleKMap_Graph* c = rig.chart;
        rig.host->bars = testsupport::chart_series::day_bars(k.series);
        if (k.lo > 0) {
            // The series' own prices in view laid over lo .. hi.
            double low = 1e30, high = -1e30;
            for (int key = 1; key <= 150; ++key) {
                low = std::min(low, rig.host->bars[key].Low);
                high = std::max(high, rig.host->bars[key].High);
            }
            for (auto [key, bar] : rig.host->bars)
                for (double* p : {&bar.Open, &bar.High, &bar.Low, &bar.Close})
                    *p = k.lo + (std::clamp(*p, low, high) - low) * (k.hi - k.lo) / (high - low);
        }
        c->Load_Data(0);
        for (const int height : {chart::kChartLeastHeight, 86, 100, 156, 170, 250, 400}) {
            SCOPED_TRACE(std::string(k.series) + " " + std::to_string(k.hi) + " at " + std::to_string(height));
            rig.host->setHeight(height);
            testsupport::process_events();
            ASSERT_EQ(c->ClientHeight(), height);
            c->Paint_Map(false);
            if (height == 84 || height == 156)
                testsupport::save_shot(c, "kline_scale_" + std::string(k.series) + "_" +
                                                  std::to_string(static_cast<int>(k.hi * 100)) + "_" +
                                                  std::to_string(height));
            const testsupport::AxisPicture pic = testsupport::read_axis_picture(*c);
            const int top = c->y_top, bottom = c->y_top + c->plot_height;
            const int ink_height = pic.ink_last - pic.ink_first + 1;
            std::vector<std::pair<int, double>> read;  // row, value
            for (const auto& run : pic.runs) {
                if (run.first > bottom - 5 + pic.ink_last) continue;
                EXPECT_LE(run.last - run.first + 1, ink_height) << "labels touching at row " << run.first;
                EXPECT_GT(run.left, 0) << "a label cut at the edge, row " << run.first;
                const int row = pic.grid_row_near(run.row);
                EXPECT_GE(row, 0) << "a label beside no grid line, row " << run.first;
                for (const auto& [label_top, text] : c->label_tops)
                    if (label_top + pic.ink_first == run.first) read.emplace_back(row, std::stod(text));
            }
            ASSERT_GE(read.size(), 2u);
            // The value of a row as the chart plots it; a line's text as
            // the scale writes it (whole points above 1,000); whether that
            // text reads nearer the line than the lines beside it.
            const double row_worth = (c->value_max - c->value_min) / (bottom - top);
            const auto value_at = [&](int y) { return c->value_max - (y - top) * row_worth; };
            const bool whole = c->value_min > 1000;
            const auto reads_nearest = [&](std::size_t g) {
                const double v = value_at(pic.grid_rows[g]);
                const double text = whole ? std::round(v) : std::round(v * 100) / 100;
                for (const std::size_t other : {g - 1, g + 1})
                    if (other < pic.grid_rows.size() &&
                        !(std::fabs(text - v) + row_worth < std::fabs(text - value_at(pic.grid_rows[other]))))
                        return false;
                return true;
            };
            if (reads_nearest(0)) {
                EXPECT_EQ(read.front().first, top) << "the top line labelled";
            }
            if (reads_nearest(pic.grid_rows.size() - 1)) {
                EXPECT_EQ(read.back().first, bottom) << "the bottom line labelled";
            }
            const double per_row =
                    (read.back().second - read.front().second) / (read.back().first - read.front().first);
            EXPECT_LT(per_row, 0) << "values fall down the scale";
            for (const auto& [row, value] : read)
                EXPECT_NEAR(value, read.front().second + (row - top) * per_row, std::fabs(per_row) * 1.5 + 1)
                        << "the label at row " << row;
            // Each label nearer its own line than the lines beside it, and
            // no text at two lines ("23104 / 23104" over lines 0.6 apart).
            std::set<std::string> texts;
            for (const auto& [label_top, text] : c->label_tops) {
                EXPECT_TRUE(texts.insert(text).second) << "\"" << text << "\" at two lines";
                const auto own = std::find(pic.grid_rows.begin(), pic.grid_rows.end(), label_top + 5);
                if (own == pic.grid_rows.end()) continue;
                const double value = std::stod(text);
                for (const auto other : {own - 1, own + 1}) {
                    if (other < pic.grid_rows.begin() || other >= pic.grid_rows.end()) continue;
                    EXPECT_LE(std::fabs(value - value_at(*own)), std::fabs(value - value_at(*other)) + row_worth)
                            << "\"" << text << "\" at row " << *own << " reads nearer the line at row " << *other;
                }
            }
            // Room for every label: each two neighbouring labels a blank row
            // apart, their ink measured for the scale's own texts (prices
            // without separators, no comma's tail under them).
            const auto ink = testsupport::text_ink(c->label_tops.front().second);
            bool room = true;
            for (std::size_t i = 1; i < pic.grid_rows.size(); ++i)
                room = room && pic.grid_rows[i] - pic.grid_rows[i - 1] > ink.second - ink.first + 1;
            if (height >= 150 && room)
                for (std::size_t g = 0; g < pic.grid_rows.size(); ++g) {
                    if (!reads_nearest(g)) continue;
                    EXPECT_TRUE(
                            std::any_of(read.begin(), read.end(), [&](auto& r) { return r.first == pic.grid_rows[g]; }))
                            << "the grid line at row " << pic.grid_rows[g] << " has no label";
                }
            // No aqua in the title's rows or the dates': the marks' prices
            // stay inside the plot (the marks' arrows may stand beside it).
            TCanvas* canvas = c->bmpMap->Canvas();
            int outside = 0;
            for (int y = 0; y < c->bmpMap->Height(); ++y)
                for (int x = c->x_left; x <= c->x_left + c->plot_width; ++x)
                    outside += (y < top - 8 || y > bottom + 7) && canvas->Pixels(x, y) == TColor(0xFFFF00);
            EXPECT_EQ(outside, 0) << "aqua ink over the title or the dates";
        }
    }
}

// A text written alone in aqua on black in the chart's font, its top left
// at (pad, pad): how much of each pixel its ink covers (the green of the
// aqua, 0 to 255).
struct TextInk {
    static constexpr int pad = 2;
    int width = 0, height = 0;
    std::vector<int> cover;
    int at(int i, int j) const {
        if (i < 0 || j < 0 || i >= width || j >= height) return 0;
        return cover[static_cast<std::size_t>(j * width + i)];
    }
    // A pixel the ink covers at least half of: the stroke a reader sees.
    bool stroke(int i, int j) const { return at(i, j) >= 128; }
    // A pixel of the ring the text keeps clear: no ink, beside some ink
    // (its eight neighbours).
    bool ring(int i, int j) const {
        if (at(i, j) != 0) return false;
        for (int dj = -1; dj <= 1; ++dj)
            for (int di = -1; di <= 1; ++di)
                if (at(i + di, j + dj) != 0) return true;
        return false;
    }
    // Ink or ring.
    bool kept_clear(int i, int j) const { return at(i, j) != 0 || ring(i, j); }
};

TextInk text_ink_of(TfrmSimpleKMap_Graph& c, const std::string& text) {
    TCanvas* canvas = c.bmpMap->Canvas();
    TextInk t;
    t.width = canvas->TextWidth(text) + 2 * TextInk::pad;
    t.height = canvas->TextHeight(text) + 2 * TextInk::pad;
    TBitmap alone(t.width, t.height);
    TCanvas* a = alone.Canvas();
    a->Brush()->Color = clBlack;
    a->FillRect(Rect(0, 0, t.width, t.height));
    a->Font()->Name = std::string(canvas->Font()->Name);
    a->Font()->Size = static_cast<int>(canvas->Font()->Size);
    a->Font()->Color = clAqua;
    a->SetBkMode(TRANSPARENT);
    a->TextOut(TextInk::pad, TextInk::pad, text);
    for (int j = 0; j < t.height; ++j)
        for (int i = 0; i < t.width; ++i) t.cover.push_back(static_cast<int>((a->Pixels(i, j) >> 8) & 0xFF));
    return t;
}

// What lies under the plot: black, a grid line, the frame.
bool under_plot(TColor p) { return p == clBlack || p == TColor(0x404040) || p == TColor(0x808080); }

// Where the text reads whole on the chart's picture with its top left within
// `within` pixels of (x, y): each stroke pixel of its own picture as aqua
// there as its ink makes it (over black or a grid line: no red beyond the
// grid's), and every pixel of its ring only what lies under the plot: no
// candle, average or arrow runs over its strokes or touches its ink. The
// top left it stands at, if any.
std::optional<TPoint> reads_whole(TfrmSimpleKMap_Graph& c, const TextInk& t, int x, int y, int within) {
    TCanvas* canvas = c.bmpMap->Canvas();
    for (int dy = -within; dy <= within; ++dy)
        for (int dx = -within; dx <= within; ++dx) {
            bool whole = true;
            for (int j = 0; j < t.height && whole; ++j)
                for (int i = 0; i < t.width && whole; ++i) {
                    const TColor seen = canvas->Pixels(x + dx + i - TextInk::pad, y + dy + j - TextInk::pad);
                    if (t.stroke(i, j)) {
                        const int red = static_cast<int>(seen & 0xFF), green = static_cast<int>((seen >> 8) & 0xFF),
                                  blue = static_cast<int>((seen >> 16) & 0xFF);
                        whole = seen != CLR_INVALID && red <= 0x40 && green >= t.at(i, j) - 16 &&
                                blue >= t.at(i, j) - 16;
                    } else if (t.ring(i, j)) {
                        whole = under_plot(seen);
                    }
                }
            if (whole) return TPoint{x + dx, y + dy};
        }
    return std::nullopt;
}

// The buy and sell arrows of the bars in view where the chart's geometry
// puts them (from the first average, the half body width and the bar's x),
// drawn alone on black in the order the chart draws them, arrow n in the
// code colour n + 1: which arrow each pixel shows when no label is written.
struct ArrowLayer {
    std::unique_ptr<TBitmap> picture;
    std::vector<TColor> colours;  // each arrow's own colour
    int owner(int x, int y) const {
        const TColor p = picture->Canvas()->Pixels(x, y);
        return p == clBlack || p == CLR_INVALID ? -1 : static_cast<int>(p) - 1;
    }
};

ArrowLayer arrows_in_view(TfrmSimpleKMap_Graph& c) {
    ArrowLayer layer;
    layer.picture = std::make_unique<TBitmap>(c.bmpMap->Width(), c.bmpMap->Height());
    TCanvas* a = layer.picture->Canvas();
    a->Brush()->Color = clBlack;
    a->FillRect(Rect(0, 0, c.bmpMap->Width(), c.bmpMap->Height()));
    const int w0 = static_cast<int>(1.5 * c.body_half);
    const int W = std::clamp(w0 + w0 % 4, 8, 32), H = static_cast<int>(1.2 * W);
    for (int k = c.view_start; k < c.view_start + c.view_count; ++k) {
        const auto* r = c.results->find(k);
        if (!r || !r->valid) continue;
        const int x = c.x_left + c.plot_width - 12 - c.body_half - (k - c.view_start) * c.pitch();
        const double y =
                chart::value_to_pos(c.value_max, c.y_top, c.value_min, c.y_top + c.plot_height, r->averages[0]);
        const std::string signal = r->signal.str();
        for (const bool buy : {true, false}) {
            if (signal.find(buy ? "買" : "賣") == std::string::npos) continue;
            layer.colours.push_back(buy ? clFuchsia : clAqua);
            const int top = static_cast<int>(buy ? y + 5 : y - 5 - H);
            c.Draw_Arrow(a, static_cast<TColor>(layer.colours.size()), buy, x - W / 2, top, W, H);
        }
    }
    return layer;
}

// A place of a price beside its mark: left or right of the mark, below its
// row (the text's top at the row) or above it (14 rows over), moved
// `across` pixels further from the mark and `down` rows (up where
// negative). The exact places first, then those moved up to 5 pixels across
// and 4 rows up or down.
struct PricePlace {
    bool left = false, below = false;
    int across = 0, down = 0;
};

std::vector<PricePlace> price_places() {
    std::vector<PricePlace> places;
    for (const bool left : {true, false})
        for (const bool below : {false, true}) places.push_back({left, below, 0, 0});
    for (const bool left : {true, false})
        for (const bool below : {false, true})
            for (int across = 0; across <= 5; ++across)
                for (int down = -4; down <= 4; ++down)
                    if (across != 0 || down != 0) places.push_back({left, below, across, down});
    return places;
}

// How a price written beside its mark at (x, y) reads off the picture:
// whole at one of its places (an exact one within `within` pixels, or one
// moved); else under arrows, where an arrow stands on each of its places
// whose ink and the pixels touching it lie inside the plot (on its text, a
// pixel around it, or its tick from the mark), the arrows drawn over it
// there; else lost: a place was free and the price is not whole. The
// pixels the text keeps clear (its ink and their neighbours): where it
// reads whole, there; else around each of its exact places. A place is
// free where it keeps off every arrow and off the pixels `others` keep
// (the price placed before it). With `whole_inside_only` a text reads whole
// only where its ink and the pixels touching it lie inside the plot.
struct PriceReading {
    enum Seen { whole, under_arrows, lost } seen = lost;
    // Not whole where a place was free: of those, one moved from the exact places.
    bool moved_place_free = false;
    std::set<std::pair<int, int>> kept;
};

PriceReading read_price(TfrmSimpleKMap_Graph& c, const std::string& text, int x, int y, const ArrowLayer& arrows,
                        int within, bool low, const std::set<std::pair<int, int>>& others = {},
                        bool whole_inside_only = false) {
    PriceReading out;
    const TextInk ink = text_ink_of(c, text);
    const int tw = c.bmpMap->Canvas()->TextWidth(text);
    const int top = c.y_top, bottom = c.y_top + c.plot_height, right = c.x_left + c.plot_width;
    const auto text_left = [&](const PricePlace& p) { return p.left ? x - 7 - tw - p.across : x + 7 + p.across; };
    const auto text_top = [&](const PricePlace& p) { return (p.below ? y : y - 14) + p.down; };
    // Whether the text standing at `at` keeps its ink and the pixels
    // touching it inside the plot.
    const auto kept_inside = [&](const TPoint& at) {
        for (int j = 0; j < ink.height; ++j)
            for (int i = 0; i < ink.width; ++i) {
                const int px = at.X + i - TextInk::pad, py = at.Y + j - TextInk::pad;
                if (ink.kept_clear(i, j) && !(px > c.x_left && px < right && py > top && py < bottom)) return false;
            }
        return true;
    };
    const std::vector<PricePlace> places = price_places();
    std::optional<TPoint> at;
    for (const PricePlace& p : places) {
        if (at) break;
        const auto seen = reads_whole(c, ink, text_left(p), text_top(p), p.across == 0 && p.down == 0 ? within : 0);
        if (seen && whole_inside_only && !kept_inside(*seen)) continue;
        at = seen;
    }
    if (at) {
        out.seen = PriceReading::whole;
        for (int j = 0; j < ink.height; ++j)
            for (int i = 0; i < ink.width; ++i)
                if (ink.kept_clear(i, j)) out.kept.emplace(at->X + i - TextInk::pad, at->Y + j - TextInk::pad);
        return out;
    }
    bool free_place = false;
    for (const PricePlace& p : places) {
        const bool exact = p.across == 0 && p.down == 0;
        const int left = text_left(p), row = text_top(p);
        std::vector<std::pair<int, int>> print;
        bool inside = true;
        for (int j = 0; j < ink.height; ++j)
            for (int i = 0; i < ink.width; ++i) {
                if (!ink.kept_clear(i, j)) continue;
                const int px = left + i - TextInk::pad, py = row + j - TextInk::pad;
                print.emplace_back(px, py);
                inside = inside && px > c.x_left && px < right && py > top && py < bottom;
                if (exact)
                    for (int d = -within; d <= within; ++d)
                        for (int e = -within; e <= within; ++e) out.kept.emplace(px + d, py + e);
            }
        if (!inside) continue;
        // The tick at the text's middle row from the mark's column; past the
        // end of the mark's shaft (7 rows under a low, over a high) the
        // shaft runs on to it.
        const int tick = y + (p.below ? 7 : -7) + p.down;
        for (int i = 0; i <= 5 + p.across; ++i) print.emplace_back(p.left ? x - i : x + i, tick);
        if (low && p.below)
            for (int r = y + 8; r < tick; ++r) print.emplace_back(x, r);
        if (!low && !p.below)
            for (int r = tick + 1; r <= y - 8; ++r) print.emplace_back(x, r);
        const bool free = std::none_of(print.begin(), print.end(), [&](const std::pair<int, int>& q) {
            return arrows.owner(q.first, q.second) >= 0 || others.count(q);
        });
        free_place = free_place || free;
        out.moved_place_free = out.moved_place_free || (free && !exact);
    }
    out.seen = free_place ? PriceReading::lost : PriceReading::under_arrows;
    return out;
}

// The prices of the highest high and the lowest low are read whole off the
// picture beside their marks, over the candles, the averages and the buy
// and sell arrows drawn around them: on a stock at 493 to 671, 500 to 700
// (the high on a grid line) and 493 to 678 and on the index, with the
// newest bars in view and with bars from 157 back (where at the least
// height a red candle and the averages stand on the high "508.16"), from
// the least height, where the averages cross the prices, through the
// heights a K-line gets under its indicators (150) to ordinary ones. Only
// where an arrow stands on every place of a price inside the plot (moved a
// few pixels too) is the arrow drawn over it.
TEST(SimpleKChart, TheExtremePricesStandWholeOverWhatThePlotDrawsAfterThem) {
    struct Case {
        const char* series;
        double lo, hi;  // the prices laid over the series (0: as they are)
        int width, view_start;
    };
    for (const Case& k :
         {Case{"9901", 493, 671, 760, 1}, Case{"9901", 500, 700, 760, 1}, Case{"9901", 493, 678, 796, 1},
          Case{"9901", 493, 678, 796, 157}, Case{"1000", 0, 0, 796, 1}, Case{"1000", 0, 0, 796, 157}}) {
        KRig rig(k.width);
        TfrmSimpleKMap_Graph* c = rig.chart;
        rig.host->bars = testsupport::chart_series::day_bars(k.series);
        if (k.lo > 0) lay_prices_over(rig.host->bars, k.lo, k.hi);
        c->Load_Data(0);
        rig.host->view_start = k.view_start;
        rig.host->sync("KMap", "SetScrollBar", "");
        for (const int height : {chart::kChartLeastHeight, 100, 150, 156, 250, 400}) {
            const std::string name = std::string(k.series) + "_" + std::to_string(static_cast<int>(k.hi)) + "_" +
                                     std::to_string(k.width) + "_" + std::to_string(k.view_start) + "_" +
                                     std::to_string(height);
            SCOPED_TRACE(name);
            rig.host->setHeight(height);
            testsupport::process_events();
            c->Paint_Map(false);
            if (height == chart::kChartLeastHeight || height == 150)
                testsupport::save_shot(c, "kline_extremes_" + name);
            ASSERT_TRUE(c->range_valid);
            ASSERT_EQ(c->view_start, k.view_start);
            std::set<std::pair<int, int>> kept;  // by the low, where the high may not stand
            for (const bool low : {true, false}) {
                const int key = static_cast<int>(low ? c->lowest_low_bar : c->highest_high_bar);
                if (!low && key == static_cast<int>(c->lowest_low_bar)) continue;
                const double price = low ? c->lowest_low : c->highest_high;
                char text[32];
                std::snprintf(text, sizeof text, "%.2f", price);
                // The mark's bar and row; its text stands beside it, above
                // or below.
                const int x = c->x_left + c->plot_width - 13 - c->body_half - (key - c->view_start) * c->pitch();
                const int y = static_cast<int>(
                        chart::value_to_pos(c->value_max, c->y_top, c->value_min, c->y_top + c->plot_height, price));
                const PriceReading read = read_price(*c, text, x, y, arrows_in_view(*c), 2, low, kept);
                EXPECT_NE(read.seen, PriceReading::lost)
                        << (low ? "the low " : "the high ") << text << " at bar " << key;
                kept.insert(read.kept.begin(), read.kept.end());
            }
        }
    }
}

// Where the lowest low stands a few bars older than the highest high on
// the newest bars, the low's price takes its place right of its mark only
// while it fits there: an index at 8,860 to 9,290, its high 9,310.25 on one
// of the four newest bars and its low 8,855.37 one, two, three or six bars
// older, at 84, 90, 150 and 250 px. Each price reads whole at a place whose
// ink and the pixels touching it lie inside the plot (or, where an arrow
// stands on every such place, under the arrows): right of the mark the low
// ran past the plot's right end, under the legend, and read "8855.3".
TEST(SimpleKChart, ThePricesByTheRightEndStandWholeInsideThePlot) {
    int views = 0, prices = 0, cut = 0;
    for (const int high_key : {1, 2, 3, 4})
        for (const int older : {1, 2, 3, 6}) {
            const int low_key = high_key + older;
            KRig rig(796);
            TfrmSimpleKMap_Graph* c = rig.chart;
            lay_prices_over(rig.host->bars, 8860, 9290);
            rig.host->bars[high_key].High = 9310.25;
            rig.host->bars[low_key].Low = 8855.37;
            c->Load_Data(0);
            rig.host->view_start = 1;
            rig.host->sync("KMap", "SetScrollBar", "");
            for (const int height : {chart::kChartLeastHeight, 90, 150, 250}) {
                const std::string name =
                        std::to_string(high_key) + "_" + std::to_string(low_key) + "_" + std::to_string(height);
                SCOPED_TRACE(name);
                rig.host->setHeight(height);
                testsupport::process_events();
                c->Paint_Map(false);
                ASSERT_EQ(c->ClientHeight(), height);
                ASSERT_TRUE(c->range_valid);
                ASSERT_EQ(static_cast<int>(c->lowest_low_bar), low_key);
                ASSERT_EQ(static_cast<int>(c->highest_high_bar), high_key);
                if (height == 150) testsupport::save_shot(c, "kline_right_end_" + name);
                ++views;
                const ArrowLayer arrows = arrows_in_view(*c);
                std::set<std::pair<int, int>> kept;  // by the low, where the high may not stand
                for (const bool low : {true, false}) {
                    const int key = low ? low_key : high_key;
                    const double price = low ? 8855.37 : 9310.25;
                    const std::string text = low ? "8855.37" : "9310.25";
                    const int x = c->x_left + c->plot_width - 13 - c->body_half - (key - c->view_start) * c->pitch();
                    const int y = static_cast<int>(chart::value_to_pos(c->value_max, c->y_top, c->value_min,
                                                                       c->y_top + c->plot_height, price));
                    const PriceReading read = read_price(*c, text, x, y, arrows, 1, low, kept, true);
                    ++prices;
                    cut += read.seen == PriceReading::lost;
                    EXPECT_NE(read.seen, PriceReading::lost)
                            << (low ? "the low " : "the high ") << text << " at bar " << key
                            << " not whole inside the plot where a place is free";
                    kept.insert(read.kept.begin(), read.kept.end());
                }
            }
        }
    std::printf("views %d, prices %d: not whole inside the plot where a place was free %d\n", views, prices, cut);
}

// The K-line's value labels at the heights it gets under its indicators
// (84, 90 and 100 px, the labels a blank row apart between their inks), over
// a stock at 510 to 730 (2330's prices made tenfold) and over the index at
// 17,700 to 22,400, with the newest bars in view and scrolled back: each
// label drawn reads whole off the picture, every stroke of its text as its
// ink makes it, nothing touching its ink. Written with the cell of its
// font's height on a black ground, a label blanked the top rows of the one
// under it ("655.30" read "b55.30").
TEST(SimpleKChart, AtTheLeastHeightsEveryValueLabelReadsWhole) {
    int drawn = 0, whole = 0;
    for (const char* series : {"2330", "1000"}) {
        KRig rig(796);
        TfrmSimpleKMap_Graph* c = rig.chart;
        rig.host->bars = testsupport::chart_series::day_bars(series);
        if (std::string(series) == "2330")
            for (auto [key, bar] : rig.host->bars)
                for (double* p : {&bar.Open, &bar.High, &bar.Low, &bar.Close, &bar.Change}) *p *= 10;
        c->Load_Data(0);
        for (const int view : {1, 30, 60, 90, 120, 157, 200, 300, 400, 600})
            for (const int height : {chart::kChartLeastHeight, 90, 100}) {
                const std::string name =
                        std::string(series) + "_" + std::to_string(view) + "_" + std::to_string(height);
                SCOPED_TRACE(name);
                rig.host->view_start = view;
                rig.host->sync("KMap", "SetScrollBar", "");
                rig.host->setHeight(height);
                testsupport::process_events();
                c->Paint_Map(false);
                ASSERT_EQ(c->view_start, view);
                ASSERT_EQ(c->ClientHeight(), height);
                if (view == 1 || view == 157) testsupport::save_shot(c, "kline_value_labels_" + name);
                EXPECT_GE(c->label_tops.size(), 2u) << "the top and the bottom label";
                int label_x = 0;
                unsigned align = TA_RIGHT;
                c->Get_ValueLabelPos(label_x, align);
                ASSERT_EQ(align, static_cast<unsigned>(TA_RIGHT));
                std::string shown;
                for (const auto& [label_top, text] : c->label_tops) shown += " / " + text;
                for (const auto& [label_top, text] : c->label_tops) {
                    ++drawn;
                    const TextInk ink = text_ink_of(*c, text);
                    const int left = label_x - c->bmpMap->Canvas()->TextWidth(text);
                    const bool read = reads_whole(*c, ink, left, label_top, 0).has_value();
                    whole += read;
                    EXPECT_TRUE(read) << "\"" << text << "\" at row " << label_top << " loses ink  [" << shown << "]";
                }
            }
    }
    std::printf("value labels drawn %d: read whole %d\n", drawn, whole);
}

// Before/after tallies over the views of one test run.
struct Tally {
    int arrows = 0, arrows_cut = 0, arrows_wiped = 0, arrows_halved = 0;
    int bodies = 0, bodies_erased = 0;
    int prices = 0, prices_whole = 0, prices_under_arrows = 0, prices_lost = 0, prices_moved_free = 0;
};

// The prices of the highest high and the lowest low leave the arrows and
// the candles beside them as the plot drew them, over a stock at 493 to
// 678 and the index, at the least height, at 150 (a K-line under its
// indicators) and at 250 px, over 117 view positions: every buy and sell
// arrow whole (arrows are drawn over everything); every pixel of a candle
// body that is not on a price's text or touching its ink still shows
// something drawn (a candle, an average, an arrow), none put back to the
// plot's black or grid; and each price whole beside its mark, left or
// right, above or below, or one of those moved up to 5 pixels across and 4
// rows up or down, unless an arrow stands on every such place whose ink and
// ring lie inside the plot (there the arrow is drawn over it). At 150 px
// the buy arrow under 501.15 (the stock from bar 41) was wiped whole, and
// at the least height the index's arrows beside its prices from bar 29 to
// 44; the index's low "20119.03" (bar 84) lay under an arrow in 45 views
// and the stock's low "499.85" (bar 114) in 18, where a place moved a few
// pixels was free.
TEST(SimpleKChart, TheExtremePricesLeaveTheArrowsAndCandlesBesideThemWhole) {
    struct Case {
        const char* series;
        double lo, hi;  // the prices laid over the series (0: as they are)
    };
    Tally tally;
    for (const Case& k : {Case{"9901", 493, 678}, Case{"1000", 0, 0}}) {
        KRig rig(796);
        TfrmSimpleKMap_Graph* c = rig.chart;
        rig.host->bars = testsupport::chart_series::day_bars(k.series);
        if (k.lo > 0) lay_prices_over(rig.host->bars, k.lo, k.hi);
        c->Load_Data(0);
        for (const int height : {chart::kChartLeastHeight, 150, 250}) {
            rig.host->setHeight(height);
            testsupport::process_events();
            for (int view = 1; view <= 117; ++view) {
                const std::string name =
                        std::string(k.series) + "_" + std::to_string(height) + "_" + std::to_string(view);
                SCOPED_TRACE(name);
                rig.host->view_start = view;
                rig.host->sync("KMap", "SetScrollBar", "");
                c->Paint_Map(false);
                ASSERT_EQ(c->view_start, view);
                ASSERT_TRUE(c->range_valid);
                if (height == 150 && (view == 5 || view == 27)) testsupport::save_shot(c, "kline_beside_" + name);
                TCanvas* canvas = c->bmpMap->Canvas();
                const int top = c->y_top, bottom = c->y_top + c->plot_height;
                const int right = c->x_left + c->plot_width;
                const auto x_of = [&](int key) {
                    return c->x_left + c->plot_width - 13 - c->body_half - (key - c->view_start) * c->pitch();
                };
                const auto y_of = [&](double v) {
                    return static_cast<int>(chart::value_to_pos(c->value_max, top, c->value_min, bottom, v));
                };
                const ArrowLayer arrows = arrows_in_view(*c);
                // The extremes of the bars in view, the newest of equals.
                int low_key = -1, high_key = -1;
                double low = 1e30, high = -1e30;
                for (int key = c->view_start; key < c->view_start + c->view_count; ++key)
                    if (const auto* r = c->results->find(key)) {
                        if (r->bar->Low > 0 && r->bar->Low < low) low = r->bar->Low, low_key = key;
                        if (r->bar->High > 0 && r->bar->High > high) high = r->bar->High, high_key = key;
                    }
                ASSERT_GE(low_key, 1);
                // The pixels the prices keep clear: their ink and its ring,
                // where each reads whole.
                std::set<std::pair<int, int>> kept;
                for (const bool is_low : {true, false}) {
                    if (!is_low && high_key == low_key) continue;
                    const double price = is_low ? low : high;
                    char text[32];
                    std::snprintf(text, sizeof text, "%.2f", price);
                    const int x = x_of(is_low ? low_key : high_key), y = y_of(price);
                    const PriceReading read = read_price(*c, text, x, y, arrows, 1, is_low, kept);
                    ++tally.prices;
                    tally.prices_whole += read.seen == PriceReading::whole;
                    tally.prices_under_arrows += read.seen == PriceReading::under_arrows;
                    tally.prices_lost += read.seen == PriceReading::lost;
                    tally.prices_moved_free += read.moved_place_free;
                    EXPECT_NE(read.seen, PriceReading::lost)
                            << (is_low ? "the low " : "the high ") << text << " at bar "
                            << (is_low ? low_key : high_key) << " under an arrow where a place"
                            << (read.moved_place_free ? " moved a few pixels" : "") << " is free";
                    kept.insert(read.kept.begin(), read.kept.end());
                }
                // Every arrow whole.
                std::vector<int> owned(arrows.colours.size(), 0), shown(arrows.colours.size(), 0);
                for (int yy = 0; yy < c->bmpMap->Height(); ++yy)
                    for (int xx = c->x_left; xx <= right; ++xx) {
                        const int n = arrows.owner(xx, yy);
                        if (n < 0) continue;
                        ++owned[static_cast<std::size_t>(n)];
                        shown[static_cast<std::size_t>(n)] +=
                                canvas->Pixels(xx, yy) == arrows.colours[static_cast<std::size_t>(n)];
                    }
                for (std::size_t n = 0; n < owned.size(); ++n) {
                    if (owned[n] == 0) continue;
                    ++tally.arrows;
                    tally.arrows_cut += shown[n] < owned[n];
                    tally.arrows_wiped += shown[n] == 0;
                    tally.arrows_halved += shown[n] > 0 && 2 * (owned[n] - shown[n]) >= owned[n];
                    EXPECT_EQ(shown[n], owned[n]) << "arrow " << n << " cut";
                }
                // Every candle body of two rows or more keeps its pixels
                // off the prices' ink and rings.
                for (int key = c->view_start; key < c->view_start + c->view_count; ++key) {
                    const auto* r = c->results->find(key);
                    if (!r) continue;
                    const chart::Data_Base& b = *r->bar;
                    if (!(b.Open > 0 && b.High > 0 && b.Low > 0 && b.Close > 0)) continue;
                    const int y0 = std::min(y_of(b.Open), y_of(b.Close)), y1 = std::max(y_of(b.Open), y_of(b.Close));
                    if (y1 - y0 < 2) continue;
                    ++tally.bodies;
                    int erased = 0;
                    const int x = x_of(key);
                    for (int yy = y0 + 1; yy < y1; ++yy)
                        for (int xx = x - c->body_half; xx <= x + c->body_half; ++xx)
                            erased += !kept.count({xx, yy}) && under_plot(canvas->Pixels(xx, yy));
                    tally.bodies_erased += erased > 0;
                    EXPECT_EQ(erased, 0) << "the body of bar " << key;
                }
            }
        }
    }
    std::printf(
            "arrows %d: cut %d, wiped whole %d, cut by half or more %d; candle bodies of two rows or more %d: "
            "erased %d; prices %d: whole %d, under arrows on every place %d, not whole where a place was free %d "
            "(a place moved a few pixels %d)\n",
            tally.arrows, tally.arrows_cut, tally.arrows_wiped, tally.arrows_halved, tally.bodies, tally.bodies_erased,
            tally.prices, tally.prices_whole, tally.prices_under_arrows, tally.prices_lost, tally.prices_moved_free);
}

// A repaint of the newest bars' strip redraws only the strip: where the
// arrows drawn in it moved an extreme price to another of its places, the
// price's text left beyond the strip would stand at its old place, so the
// strip does not hold. The stock at 150 px from bar 41: with the arrows
// shown, the buy arrow under the low 501.15 moves it above.
TEST(SimpleKChart, AStripRepaintDoesNotHoldWhereAPriceMoved) {
    KRig rig(796);
    TfrmSimpleKMap_Graph* c = rig.chart;
    lay_prices_over(rig.host->bars, 493, 678);
    c->Load_Data(0);
    rig.host->setHeight(150);
    testsupport::process_events();
    rig.host->view_start = 41;
    rig.host->sync("KMap", "SetScrollBar", "");
    c->show_cross_point = false;
    c->Paint_Map(false);
    c->Paint_Map(false);
    ASSERT_NE(static_cast<int>(c->lowest_low_bar), 41);
    ASSERT_NE(static_cast<int>(c->highest_high_bar), 41);
    EXPECT_TRUE(c->strip_holds(41, 41)) << "nothing moved";
    c->show_cross_point = true;
    c->Paint_Map(false);
    EXPECT_FALSE(c->strip_holds(41, 41)) << "the low moved off the buy arrow";
    c->Paint_Map(false);
    EXPECT_TRUE(c->strip_holds(41, 41)) << "drawn again where it stood";
}

// A closed chart keeps no copy of the legend rows whose controls the close
// deleted: its settings text reads no freed check box.
TEST(SimpleKChart, AClosedChartKeepsNoLegendCopies) {
    chart::register_simplek_form();
    auto* c = NewForm<TfrmSimpleKMap_Graph>(Application, nullptr);
    ASSERT_EQ(c->legend_by_index.size(), 12u);
    TCloseAction action = caHide;
    c->FormClose(c, action);
    EXPECT_TRUE(c->legend.empty());
    EXPECT_TRUE(c->legend_by_index.empty());
    EXPECT_FALSE(c->get_setting().empty());
    delete c;
}

TEST(SimpleKChart, ThePicture) {
    KRig rig;
    rig.host->view_start = 120;  // the flat days, the rise and the limit runs
    rig.host->sync("KMap", "SetScrollBar", "");
    rig.host->sync("SuperSk", "CROSSLINE", "S");
    rig.chart->FormMouseMove(rig.chart, {}, 400, 160);
    EXPECT_FALSE(testsupport::save_shot(rig.chart, "kline_9901").empty());
}

}  // namespace

namespace {

TEST(SimpleKDialog, StartsFromTheChartsPeriodsAndStylesAsPicture) {
    KRig rig;
    auto dialog = std::make_unique<chart::TfrmSimpleKMap_Parameter>(rig.chart, rig.chart->ini_path);
    dialog->SetPeriods({5, 10, 20, 40, 60, 90});
    dialog->SetLineStyles(rig.chart->line_styles);
    chart::LineStyleMap styles;
    dialog->GetLineStyles(styles);
    EXPECT_EQ(styles[2], rig.chart->line_styles[2]);
    EXPECT_TRUE(dialog->show_arrow_sign);
    EXPECT_FALSE(dialog->show_over_buysell);
    dialog->Show();
    // Five tabs in order, the third an empty page.
    std::vector<std::string> tabs;
    for (TTabSheet* t : {dialog->tabsheetParam, dialog->tabsheetKMapLine, dialog->tabsheetRefLine,
                         dialog->tabsheetShowSingle, dialog->tabsheetOutline})
        if (t->TabVisible()) tabs.push_back(t->Caption());
    EXPECT_EQ(tabs, (std::vector<std::string>{"參數設定", "分析線形設定", "參考線設定", "符號顯示", "指標概述"}));
    EXPECT_EQ(dialog->panelRefLine->ControlCount(), 0);
    EXPECT_EQ(dialog->ref_line_editor(), nullptr);
    // The width boxes hold the four widths "1" to "4".
    ASSERT_EQ(dialog->line_rows.size(), 6u);
    for (const auto& row : dialog->line_rows) {
        std::vector<std::string> items;
        for (int i = 0; i < row.cbxWatchPenWidth->Items()->Count(); ++i)
            items.push_back(row.cbxWatchPenWidth->Items()->Strings(i));
        EXPECT_EQ(items, (std::vector<std::string>{"1", "2", "3", "4"}));
    }
    dialog->pageXJCParameter->setActivePage(dialog->tabsheetRefLine);
    EXPECT_FALSE(testsupport::save_shot(dialog.get(), "kline_dialog_ref_lines").empty());
    dialog->pageXJCParameter->setActivePage(dialog->tabsheetParam);
    EXPECT_FALSE(testsupport::save_shot(dialog.get(), "kline_dialog").empty());
}

}  // namespace

namespace {

TEST(SimpleKDialog, SixPeriodsEachAboveOneAndTheFirstBadOneReported) {
    KRig rig;
    struct Case {
        std::vector<std::string> edits;
        std::string message;  // "" accepted
    } cases[] = {
            {{" 20 ", "10", "20", "40", "60", "90"}, ""},
            {{"1", "10", "20", "40", "60", "0"}, "即期天數太小!"},
            {{"5", "10", "20", "40", "60", "-3"}, "遠期天數太小!"},
            {{"5", "abc", "20", "40", "60", "90"}, "請輸入數字!"},
    };
    for (const Case& c : cases) {
        testsupport::BoxAnswers boxes;
        boxes.otherwise([](const platform::ModalRequest&) {
            platform::ModalAnswer answer;
            answer.result = IDOK;
            return answer;
        });
        auto dialog = std::make_unique<chart::TfrmSimpleKMap_Parameter>(rig.chart, rig.chart->ini_path);
        dialog->SetPeriods({5, 10, 20, 40, 60, 90});
        ASSERT_EQ(dialog->editParam.size(), 6u);
        for (std::size_t i = 0; i < 6; ++i) dialog->editParam[i]->setText(c.edits[i]);
        dialog->btnOKClick(dialog.get());
        if (c.message.empty()) {
            std::vector<int> periods;
            dialog->GetPeriods(periods);
            EXPECT_EQ(periods, (std::vector<int>{20, 10, 20, 40, 60, 90}));
            EXPECT_EQ(dialog->ModalResult(), mrOk);
        } else {
            ASSERT_EQ(boxes.asked().size(), 1u) << c.message;
            EXPECT_NE(boxes.asked()[0].text.find(c.message), std::string::npos) << boxes.asked()[0].text;
        }
    }
}

}  // namespace
