// The charts at the least height the chart page gives a chart: each keeps
// its title, the values of the lines it draws in its legend, the labels of
// its value scale and its dates.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "chart/SkForm.h"
#include "chart_fixture.h"
#include "platform/StdCtrls.h"
#include "support/test_home.h"

namespace indicatortest {
namespace {

// Pixels other than black in a band of rows, left of the legend.
int lit(const chart::IndicatorFormBase& f, int x0, int x1, int y0, int y1) {
    TCanvas* c = f.bmpMap->Canvas();
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += c->Pixels(x, y) != clBlack;
    return n;
}

TEST(LeastHeight, AChartKeepsItsTitleLegendValuesScaleAndDates) {
    struct Case {
        const char* chart;
        std::vector<std::string> values;  // legend rows whose values stay in view
    };
    const Case cases[] = {
            {"RSI", {"RSI6", "訊號4"}},
            {"PSY", {"PSY6", "PSY13"}},
            {"KD", {"K線9", "D線9"}},
            // The two averages are read in the legend only; DIF and MACD are drawn.
            {"MACD", {"DIF9", "MACD9"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.chart);
        testsupport::clear_test_home();
        Chart chart(k.chart);
        ASSERT_NE(chart.form, nullptr);
        chart.host->setHeight(chart::kChartLeastHeight);
        testsupport::process_events();
        chart::IndicatorFormBase& f = *chart.form;
        f.Paint_Map(false);
        testsupport::save_shot(chart.form, std::string("least_height_") + k.chart);
        ASSERT_EQ(f.ClientHeight(), chart::kChartLeastHeight);

        const int legend_height = f.pnlLegend->Height();
        for (const std::string& name : k.values) {
            SCOPED_TRACE(name);
            const chart::SKObj_Base* shown = nullptr;
            for (const auto& [id, row] : f.legend)
                if (row.lblName && row.lblName->Caption() == name) shown = &row;
            ASSERT_NE(shown, nullptr) << "a legend row of that name";
            EXPECT_FALSE(shown->folded);
            EXPECT_TRUE(shown->lblValue->Visible());
            EXPECT_NE(shown->lblValue->Caption(), "") << "its value";
            EXPECT_LE(shown->lblValue->Top() + shown->lblValue->Height(), legend_height) << "whole in the legend";
        }
        EXPECT_GE(f.axis_labels.texts.size(), 3u) << "the value scale's labels";
        const int plot_bottom = f.y_top + f.plot_height;
        EXPECT_GT(lit(f, 0, f.x_left - 2, f.y_top - 5, plot_bottom + 6), 0) << "labels beside the plot";
        EXPECT_GT(lit(f, 0, f.x_left + f.plot_width, 0, f.y_top - 8), 0) << "the title";
        EXPECT_GT(lit(f, f.x_left, f.x_left + f.plot_width, plot_bottom + 2, f.ClientHeight()), 0) << "the dates";
    }
}

// At 84 to 86 pixels the value labels stand apart, each whole: one run of
// ink a label (and one for the unit) in the label column, a blank row
// between runs, the labels within the rows of the top and the bottom label
// (above the dates) and the unit above the top label, where it takes no
// label's row.
TEST(LeastHeight, ValueLabelsStandApartAndTheUnitAboveThem) {
    const char* charts[] = {"AcceleratorOSC", "MACD", "BR", "BIAS", "WMS", "RSI", "CDP", "ThreeCheckPoint", "KD"};
    for (const char* name : charts) {
        for (const int height : {chart::kChartLeastHeight, 85, 86}) {
            SCOPED_TRACE(std::string(name) + " at " + std::to_string(height));
            testsupport::clear_test_home();
            Chart chart(name);
            ASSERT_NE(chart.form, nullptr);
            chart.host->setHeight(height);
            testsupport::process_events();
            chart::IndicatorFormBase& f = *chart.form;
            ASSERT_EQ(f.ClientHeight(), height);
            f.Paint_Map(false);
            if (height == 86) testsupport::save_shot(chart.form, std::string("axes_least_") + name);
            const int bottom = f.y_top + f.plot_height;
            const auto runs = testsupport::ink_runs(f, 0, f.x_left - 1, bottom + 8);
            std::size_t drawn = 0;
            for (const bool d : f.axis_labels.drawn) drawn += d;
            if (!f.axis_labels.unit.empty()) ++drawn;
            ASSERT_GE(runs.size(), 2u) << "labels at the top and the bottom";
            EXPECT_EQ(runs.size(), drawn) << "one run of ink a label: none runs into another";
            for (std::size_t i = 1; i < runs.size(); ++i) EXPECT_GE(runs[i].first - runs[i - 1].second, 2);
            const std::size_t first_label = f.axis_labels.unit.empty() ? 0 : 1;
            if (first_label == 1) {
                EXPECT_LT(runs.front().second, f.y_top - 5) << "the unit above the top label";
            }
            ASSERT_GT(runs.size(), first_label + 1);
            EXPECT_GE(runs[first_label].first, f.y_top - 5);
            EXPECT_LE(runs.back().second, bottom + 6) << "above the dates";
        }
    }
}

// A chart resized to the least height while its host held no bars shows a
// cleared picture; the host's next repaint with the same bars draws it
// whole, the value scale (0 / 50 / 100 of WMS) with it, as the layout of
// the split drew it at that height.
TEST(LeastHeight, AResizeWhileTheHostHadNoBarsIsDrawnWholeAtTheNextRepaint) {
    testsupport::clear_test_home();
    Chart chart("WMS");
    ASSERT_NE(chart.form, nullptr);
    chart::IndicatorFormBase& f = *chart.form;
    chart.host->setHeight(200);
    testsupport::process_events();
    chart.host->has_bars = false;
    chart.host->setHeight(86);
    testsupport::process_events();
    ASSERT_EQ(f.ClientHeight(), 86);
    chart.host->has_bars = true;
    chart.host->sync("KMap", "rePaint", "0");
    testsupport::process_events();
    testsupport::save_shot(chart.form, "axes_wms_after_resize");
    std::vector<std::string> drawn;
    for (std::size_t i = 0; i < f.axis_labels.texts.size(); ++i)
        if (f.axis_labels.drawn[i]) drawn.push_back(f.axis_labels.texts[i]);
    std::sort(drawn.begin(), drawn.end());
    EXPECT_EQ(drawn, (std::vector<std::string>{"0.00", "100.00", "50.00"}));
    const int bottom = f.y_top + f.plot_height;
    EXPECT_EQ(testsupport::ink_runs(f, 0, f.x_left - 1, bottom + 8).size(), 3u) << "the three labels beside the plot";
    EXPECT_GT(lit(f, f.x_left, f.x_left + f.plot_width, 0, f.y_top - 8), 0) << "the title";
}

}  // namespace
}  // namespace indicatortest
