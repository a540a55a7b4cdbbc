// The nine statistics charts: the grid interval and unit by the largest
// value, the values a bar, the margin chart's market unit, and the nine as
// pictures on series 9901's holdings and margin figures.
#include <gtest/gtest.h>

#include <memory>

#include "chart/StatCharts.h"
#include "core/GVar.h"
#include "forms/FormManager.h"
#include "platform/StdCtrls.h"
#include "sk_host_fixture.h"
#include "support/chart_series.h"
#include "support/gui_driver.h"
#include "trade/TDay.h"

namespace {

struct StatRig {
    explicit StatRig(int form_id, int height = 240) : host(std::make_unique<testsupport::FakeSkHost>(640, height)) {
        chart::register_stat_forms();
        host->bars = testsupport::chart_series::day_bars_with_figures("9901");
        host->show_stock("9901", "測試股", 60);
        host->sbase->set("MT", "1");
        host->set_geometry(3);
        host->Show();
        chart = dynamic_cast<chart::TfrmStatMap*>(MyFormManager::instance()->reg(form_id, host->panel));
        chart->Show();
        chart->set_Data("");
        chart->show_Data();
        testsupport::process_events();
    }
    ~StatRig() {
        if (chart) MyFormManager::instance()->un_reg(chart);
    }
    std::unique_ptr<testsupport::FakeSkHost> host;
    chart::TfrmStatMap* chart = nullptr;
};

TEST(StatCharts, GridIntervalAndUnitByTheLargestValue) {
    struct Case {
        int form_id;
        float m;
        int height;
        float interval;
        int divisor, decimals;
        const char* unit;
    } cases[] = {
            {2203, 100, 100, 20, 1, 0, ""},
            {2203, 3000000, 45, 1500000, 1000000, 3, "(百萬)"},
            {2203, 3000000, 30, 3000000, 1000000, 3, "(百萬)"},
            {2203, 101, 100, 50, 1, 0, ""},
            {2203, 1000, 90, 300, 1, 0, ""},  // 200 and 300 equally near: the upper
            {2206, 100, 100, 20, 1, 2, ""},   // the ratio's own steps, two decimals
            {2207, 40, 60, 20, 1, 0, ""},     // two-sided on half of 120 pixels
            {2203, 100, 20, 0, 1, 0, ""},     // a plot below 25 pixels: nothing
    };
    for (const Case& c : cases) {
        StatRig rig(c.form_id);
        EXPECT_FLOAT_EQ(rig.chart->interval_for(c.m, c.height, c.height), c.interval) << c.form_id << " " << c.m;
        if (c.interval == 0) continue;
        EXPECT_EQ(rig.chart->divisor, c.divisor) << c.m;
        EXPECT_EQ(rig.chart->decimals, c.decimals) << c.m;
        EXPECT_EQ(rig.chart->unit_text, c.unit) << c.m;
    }
}

TEST(StatCharts, ValuesABarAndAFullLoadStartsAfresh) {
    StatRig rig(2207);
    const chart::Data_Base* bar = rig.host->bars.find(3);
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(rig.chart->bar_values[3].values[101], static_cast<float>(bar->Hold[6]));
    EXPECT_FLOAT_EQ(rig.chart->bar_values[3].values[103], static_cast<float>(bar->Hold[6] - bar->Hold[7]));
    rig.chart->bar_values[999999].values[101] = 5;  // a key the host does not have
    rig.chart->Load_Data(1);                        // a live trade: kept as is
    EXPECT_EQ(rig.chart->bar_values.count(999999), 1u);
    rig.chart->Load_Data(0);
    EXPECT_EQ(rig.chart->bar_values.count(999999), 0u);
}

// Today's bar before the figures are out: its values are 0 and the chart
// leaves it out, so its legend reads blank rather than "0"; a figure of
// today that is out, and any day before, reads as it stands.
TEST(StatCharts, TodaysUnpublishedFiguresReadBlankInTheLegend) {
    struct Case {
        int form_id;
        bool published;
        const char* shown;  // the first row's value label on today's bar
    } cases[] = {
            {2201, false, ""}, {2207, false, ""}, {2204, false, ""}, {2201, true, "1234"}, {2207, true, "1234"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.form_id) + (c.published ? " published" : " not yet"));
        StatRig rig(c.form_id);
        chart::BarMap& bars = rig.host->bars;
        const chart::Data_Base* yesterday = bars.find(1);
        ASSERT_NE(yesterday, nullptr);
        // Today's bar as the first trade of the day makes it.
        chart::Data_Base today = *yesterday;
        today.Date = "2099/01/02";
        MyTDay::instance()->set_value("t_date", today.Date);
        today.Hold.fill(0);
        today.MarginBal = today.ShortBal = 0;
        if (c.published) today.Hold[8] = today.Hold[6] = 1234;
        bars[0] = today;
        rig.chart->Load_Data(0);
        rig.chart->Show_BarValues(0);
        const auto& first = rig.chart->legend.begin()->second;
        EXPECT_EQ(first.lblValue->Caption(), c.shown);
        EXPECT_EQ(rig.chart->lblDate->Caption(), chart::roc_compact_date(today.Date));
        rig.chart->Show_BarValues(1);
        EXPECT_FALSE(first.lblValue->Caption().empty());
        MyTDay::instance()->set_value("t_date", "");
    }
}

TEST(StatCharts, RatioIsZeroWithoutAMarginBalance) {
    const chart::StatMember* ratio = chart::stat_member(2206);
    ASSERT_NE(ratio, nullptr);
    chart::Data_Base b;
    b.ShortBal = 50;
    EXPECT_FLOAT_EQ(ratio->rows[0].value(b), 0);
    b.MarginBal = 200;
    EXPECT_FLOAT_EQ(ratio->rows[0].value(b), 25);
}

TEST(StatCharts, MarginChartOfAMarketShowsHundredMillions) {
    MyGVar::instance()->set("MAIN_MB_UNIT", "10000");
    StatRig rig(2204);
    rig.host->sbase->set("stock_id", "4000");
    rig.chart->bar_values[1].values[101] = 23456700;
    rig.chart->interval_for(30000000, 200, 200);
    EXPECT_EQ(rig.chart->legend[101].lblName->Caption(), "億");
    rig.chart->Show_BarValues(1);
    EXPECT_EQ(rig.chart->legend[101].lblValue->Caption(), "2345.67");
    rig.host->sbase->set("stock_id", "9901");
    rig.chart->interval_for(30000000, 200, 200);
    EXPECT_EQ(rig.chart->legend[101].lblName->Caption(), "張數");
}

TEST(StatCharts, EmptyMapsDrawTheirScaleAndNoLine) {
    StatRig rig(2203);
    rig.host->bars.clear();
    rig.chart->Draw_DateAxis();
    EXPECT_FLOAT_EQ(rig.chart->max_value, 20);
    EXPECT_FLOAT_EQ(rig.chart->value_span, 0);
    StatRig two(2208);
    two.host->bars.clear();
    two.chart->Draw_DateAxis();
    EXPECT_FLOAT_EQ(two.chart->max_value, 0);
    two.chart->Paint_Map(false);  // the zero line alone, no division by 0
}

TEST(StatCharts, TheNinePictures) {
    for (const chart::StatMember& m : chart::stat_members()) {
        StatRig rig(m.form_id);
        EXPECT_FALSE(testsupport::save_shot(rig.chart, "stat_" + std::to_string(m.form_id)).empty()) << m.name;
    }
}

}  // namespace
