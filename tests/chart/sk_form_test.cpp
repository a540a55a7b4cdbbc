// The chart form base driven offscreen inside a stand-in host: its
// messages and the repaint gating by the bar serial, the view, the legend,
// the arrows, the drawn lines through scroll, zoom, range and period
// changes, and the mouse gestures.
#include <gtest/gtest.h>

#include <QImage>

#include <memory>

#include "chart/SkForm.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "forms/FormManager.h"
#include "misc/TfrmHighlight.h"
#include "platform/ExtCtrls.h"
#include "platform/StdCtrls.h"
#include "sk_host_fixture.h"
#include "support/gui_driver.h"

using chart::SkForm;
using testsupport::FakeSkHost;
using testsupport::TestChart;

namespace {

// Builds a shown chart inside a fake host, ready for messages. The order matters: the chart type
// must be registered before the manager can create it, and the bars must be filled before
// show_stock reads their newest and oldest keys.
struct Rig {
    explicit Rig(int bars = 200, int width = 640, int height = 320)
            : host(std::make_unique<FakeSkHost>(width, height)) {
        testsupport::register_test_chart();
        testsupport::fill_day_bars(host->bars, bars);
        host->show_stock("9901", "測試股", 50);
        host->Show();
        // The manager creates the chart in the host's panel. The pointer kept here is plain, so a
        // test that unregisters the chart itself must set it to null.
        chart = dynamic_cast<TestChart*>(MyFormManager::instance()->reg(testsupport::test_chart_id, host->panel));
        chart->Show();
        chart->set_Data("");
        chart->show_Data();
        testsupport::process_events();
    }
    ~Rig() {
        // The destructor body runs before the members are destroyed, so the chart is unregistered
        // while its host is still alive.
        if (chart) MyFormManager::instance()->un_reg(chart);
    }
    // Goes through the host's registry, so it reaches the chart only as long as the chart is
    // registered.
    void repaint(const std::string& value) { host->sync("KMap", "rePaint", value); }
    std::unique_ptr<FakeSkHost> host;
    TestChart* chart = nullptr;
};

// The margins are read from the settings when a chart is built. An empty setting gives the default
// of 24, text without a number gives 0, and blanks around a number are ignored.
TEST(SkFormSetup, MarginsFromTheSettingsOrTheDefaults) {
    struct Case {
        const char* top;
        int expected;
    } cases[] = {{"", 24}, {"abc", 0}, {" 30 ", 30}, {"12", 12}};
    for (const Case& c : cases) {
        // Must come before the chart is constructed, because each case checks what a fresh chart
        // picks up.
        MyGVar::instance()->set("SK_Y_TOP", c.top);
        MyGVar::instance()->set("SK_X_LEFT", "");
        TestChart chart(nullptr, nullptr);
        EXPECT_EQ(chart.y_top, c.expected) << "'" << c.top << "'";
        EXPECT_EQ(chart.x_left, 50);
        EXPECT_EQ(chart.x_right, 3);
        EXPECT_EQ(chart.y_dn, 20);
    }
    // The settings are one shared object, so the last case's 12 would otherwise carry over into
    // the tests that run after this one.
    MyGVar::instance()->set("SK_Y_TOP", "");
}

// Without a host there is nowhere to get bars from, so show_Data must neither load nor draw the
// body.
TEST(SkFormHost, AChartOutsideAHostOnlyLaysOutItsLegend) {
    auto panel_form = std::make_unique<TForm>(nullptr);
    TestChart chart(panel_form.get(), nullptr);
    chart.set_Data("");
    chart.show_Data();
    EXPECT_EQ(chart.host, nullptr);
    EXPECT_TRUE(chart.loads.empty());
    EXPECT_EQ(chart.maps_drawn, 0);
    chart.OnDragDrop(&chart, &chart, 5, 5);  // ignored, nothing to reach
}

// A chart with nothing to draw (no host, no bars) shows its black
// background, not the white of a fresh bitmap.
TEST(SkFormHost, AChartWithoutBarsShowsItsBlackBackground) {
    auto holder = std::make_unique<TForm>(nullptr);
    holder->setClientWidth(400);
    holder->setClientHeight(240);
    // The holder is passed as owner and parent, so the test keeps a plain pointer and does not
    // delete the chart itself.
    auto* chart = new TestChart(holder.get(), nullptr);
    chart->setParent(holder.get());
    chart->SetBounds(0, 0, 400, 240);
    holder->Show();
    testsupport::process_events();
    QImage img(QString::fromStdString(testsupport::render_to_home(chart, "chart_without_bars")));
    ASSERT_FALSE(img.isNull());
    // One point inside the plot and one close to the bottom edge, so that a background filled only
    // in the plot area would be noticed.
    EXPECT_EQ(QColor(img.pixel(100, 120)), QColor(Qt::black));
    EXPECT_EQ(QColor(img.pixel(img.width() / 2, img.height() - 5)), QColor(Qt::black));
}

TEST(SkFormHost, ShowDataRegistersUnderTheCaptionLoadsOnceAndPaints) {
    Rig rig;
    ASSERT_NE(rig.chart, nullptr);
    EXPECT_EQ(rig.chart->host, rig.host.get());
    EXPECT_EQ(rig.chart->caption, testsupport::test_chart_caption);
    ASSERT_EQ(rig.host->registry.size(), 1u);
    // Only the caption and its 99 blanks are compared. The rest of the key is the chart's address,
    // which differs from run to run.
    EXPECT_EQ(rig.host->registry.begin()->first.substr(0, std::string(testsupport::test_chart_caption).size() + 99),
              std::string(testsupport::test_chart_caption) + std::string(99, ' '));
    // Exactly one load, in mode 0, although the Rig both shows the chart and calls show_Data.
    EXPECT_EQ(rig.chart->loads, std::vector<int>{0});
    EXPECT_GE(rig.chart->maps_drawn, 1);
    EXPECT_GT(rig.chart->view_count, 10);
    // Bar 1 is the newest bar, so the first view ends at the latest day.
    EXPECT_EQ(rig.chart->view_start, 1);
    // A drop on the chart is the host's.
    rig.chart->OnDragDrop(rig.chart, rig.chart, 5, 5);
    EXPECT_EQ(rig.host->drops, 1);
}

TEST(SkFormHost, ClosingLeavesTheHostsRegistry) {
    Rig rig;
    MyFormManager::instance()->un_reg(rig.chart);
    // Keeps the Rig's destructor from unregistering the same chart a second time.
    rig.chart = nullptr;
    EXPECT_TRUE(rig.host->registry.empty());
    rig.host->sync("KMap", "rePaint", "2");  // reaches nobody
}

TEST(SkFormHost, StatisticsChartsLoadTheirHistoryOnFullRefreshesOnly) {
    Rig rig;
    // Set after the Rig's own first load, so that load adds nothing to kinds_loaded and the single
    // entry expected below comes from the value 2.
    rig.chart->data_kind = "hold";
    rig.repaint("2");
    // A new bar with value 1 gives a load in mode 1, which must not fetch the history again.
    ++rig.host->serial.bar_seq;
    rig.repaint("1");
    EXPECT_EQ(rig.host->kinds_loaded, std::vector<std::string>{"hold"});
}

// The refresh by the value and by what changed at the host since the last one.
TEST(SkFormRepaint, GatedByStockGenerationBarSeqAndValue) {
    struct Case {
        const char* what;
        bool new_stock, new_generation, new_bar_seq;
        const char* value;
        std::vector<int> loads;  // the loads the rePaint makes
    } cases[] = {
            {"nothing changed, 0", false, false, false, "0", {}},
            {"nothing changed, 1", false, false, false, "1", {}},
            {"value 2", false, false, false, "2", {0}},
            {"new bar", false, false, true, "1", {1}},
            {"new bar, value 0", false, false, true, "0", {1}},
            {"new generation (period switch)", false, true, false, "1", {0}},
            {"new generation and new bar", false, true, true, "1", {0}},
            {"another stock, value 1", true, false, false, "1", {0}},
    };
    // Each case gets its own Rig, because the chart remembers the serial of its last refresh and
    // would carry it into the next case.
    for (const Case& c : cases) {
        Rig rig;
        rig.repaint("0");  // the first refresh takes the serial
        rig.chart->loads.clear();
        if (c.new_stock) {
            // show_stock raises the generation too, and that alone would cause the full load.
            // Taking it back leaves the stock as the only reason.
            rig.host->show_stock("9902", "次股", 50);
            --rig.host->serial.generation;  // only the stock differs
        }
        if (c.new_generation) ++rig.host->serial.generation;
        if (c.new_bar_seq) ++rig.host->serial.bar_seq;
        rig.repaint(c.value);
        EXPECT_EQ(rig.chart->loads, c.loads) << c.what;
    }
}

// With a host the value 2 forces a full load. Without one the meaning changes: 0 and 1 are
// themselves the load mode, 2 loads nothing, and a value that is no number counts as 0.
TEST(SkFormRepaint, WithoutAHostTheValueIsTheState) {
    Rig rig;
    // setNull has to be sent before the registry is cleared, since sync reaches charts through
    // that registry.
    rig.host->sync("SuperSk", "setNull", "");
    rig.host->registry.clear();  // a host sends it only as it goes
    EXPECT_EQ(rig.chart->host, nullptr);
    struct Case {
        const char* value;
        std::vector<int> loads;
    } cases[] = {{"0", {0}}, {"1", {1}}, {"2", {}}, {"x", {0}}};
    for (const Case& c : cases) {
        rig.chart->loads.clear();
        NameValue msg;
        msg.set("data_type", "KMap");
        msg.set("action", "rePaint");
        msg.set("value", c.value);
        // Called directly, because the emptied registry no longer leads to the chart.
        rig.chart->Update_Form(&msg);
        EXPECT_EQ(rig.chart->loads, c.loads) << c.value;
    }
}

TEST(SkFormMessages, SwitchesPenAndEmpty) {
    Rig rig;
    SkForm* c = rig.chart;
    // The letter's case counts: a small s switches off, a capital S switches on.
    rig.host->sync("SuperSk", "HIGHLIGHT", "s");
    EXPECT_FALSE(c->show_highlight);
    rig.host->sync("SuperSk", "HIGHLIGHT", "S");
    EXPECT_TRUE(c->show_highlight);
    rig.host->sync("SuperSk", "CROSSLINE", "S");
    EXPECT_TRUE(c->show_crossline);
    // Colours hold red in the lowest byte, so 255 is pure red. The empty value reads as 0, which
    // is black.
    rig.host->sync("SuperSk", "DRAW_COLOR", "255");
    EXPECT_EQ(c->line_color, clRed);
    rig.host->sync("SuperSk", "DRAW_COLOR", "");
    EXPECT_EQ(c->line_color, clBlack);
    // The leading blank is skipped and reading stops at the x, leaving 3.
    rig.host->sync("SuperSk", "DRAW_PEN_WIDTH", " 3x");
    EXPECT_EQ(c->pen_width, 3);
    rig.host->sync("SuperSk", "DRAW", "DrawLine");
    EXPECT_TRUE(c->draw_line_mode);
    rig.host->sync("SuperSk", "DRAW", "Arrow");
    EXPECT_FALSE(c->draw_line_mode);
    // The same action under another data_type must be ignored. The mode was just switched off by
    // the arrow tool, so a false here shows that DrawLine had no effect.
    rig.host->sync("PARAM", "DRAW", "DrawLine");
    EXPECT_FALSE(c->draw_line_mode);
    // A null message must be survived without a crash.
    c->Update_Form(nullptr);

    rig.host->sync("KMap", "SH", "H");
    EXPECT_FALSE(c->pnlLegend->Visible());
    // Despite its name this is the wider plot, measured while the legend is hidden. Showing the
    // legend again must take exactly its own width off the plot.
    const int narrow = c->plot_width;
    rig.host->sync("KMap", "SH", "S");
    EXPECT_TRUE(c->pnlLegend->Visible());
    EXPECT_EQ(narrow - c->plot_width, c->pnlLegend->Width());

    // The chart must drop its pointers to the host's stock and bars as well as the remembered
    // stock id, so the next refresh cannot take the stock for an unchanged one.
    rig.host->sync("KMap", "empty", "");
    EXPECT_EQ(c->sbase, nullptr);
    EXPECT_EQ(c->bars, nullptr);
    EXPECT_TRUE(c->last_stock.empty());
    // The log line ends in a blank and a carriage return with line feed, and the search text
    // includes them. The second check makes sure that no Paint_Map entry was written.
    EXPECT_NE(read_file_text("log/clear_data.log").find("SkForm ... empty \r\n"), std::string::npos);
    EXPECT_EQ(read_file_text("log/clear_data.log").find("Paint_Map"), std::string::npos);
}

// The chart remembers the bar of the last line and skips a repeat. A repaint wipes the line off
// the picture, so the memory must be reset with it, or the line would stay missing until the
// pointer reached another bar.
TEST(SkFormMessages, MoveVLineDrawsABarOnceUntilTheNextRepaint) {
    Rig rig;
    TestChart* c = rig.chart;
    c->shown_bars.clear();
    rig.host->sync("KMap", "Move_VLine", "5");
    rig.host->sync("KMap", "Move_VLine", "5");
    EXPECT_EQ(c->shown_bars, std::vector<int>{5});
    c->Paint_Map(false);
    c->shown_bars.clear();
    rig.host->sync("KMap", "Move_VLine", "5");
    EXPECT_EQ(c->shown_bars, std::vector<int>{5});
    c->shown_bars.clear();
    // The Rig has 200 bars, so 500 has no values to show, yet the position is still taken over.
    rig.host->sync("KMap", "Move_VLine", "500");  // outside the bars: remembered only
    EXPECT_TRUE(c->shown_bars.empty());
    EXPECT_EQ(c->vline_pos, 500);
}

// Asking for 50 bars from bar 7 when only 30 exist gives count 30 and start 1: the whole series,
// with no empty space on either side.
TEST(SkFormView, ClampViewShowsAllBarsWhenTheyFit) {
    Rig rig(30);
    rig.chart->view_count = 50;
    rig.chart->view_start = 7;
    rig.chart->Clamp_View();
    EXPECT_EQ(rig.chart->view_count, 30);
    EXPECT_EQ(rig.chart->view_start, 1);
}

// Bars normally start at key 1, and key 0 holds today's bar. With that one alone the view must be
// one bar starting at 0, not an empty view.
TEST(SkFormView, OnlyTodaysBarStillHasAView) {
    Rig rig(0);
    chart::Data_Base& today = rig.host->bars[0];
    today.Date = "2026/12/28";
    today.Open = today.High = today.Low = today.Close = 50;
    rig.host->show_stock("9901", "測試股", 50);
    // Set by hand after show_stock, so that newest, oldest and first shown bar are all key 0
    // whatever show_stock derived.
    rig.host->view_start = rig.host->min_tick = rig.host->max_tick = 0;
    rig.repaint("2");
    EXPECT_EQ(rig.chart->view_count, 1);
    EXPECT_EQ(rig.chart->view_start, 0);
}

// The constructor's row and the two added here share the height with the date row, which makes
// four slots: 100 / 4 = 25, so the names lie at 25, 50 and 75.
TEST(SkFormLegend, RowsSpreadOverThePlotHeightOrPack) {
    Rig rig;
    TestChart* c = rig.chart;
    c->Add_Legend(2, clAqua, "二", true);
    c->Add_Legend(3, clLime, "三", true);
    // Set directly and followed by Layout_Legend alone, so the result depends on this height and
    // not on the window's size.
    c->plot_height = 100;
    c->Layout_Legend();
    std::vector<int> tops;
    for (auto& [key, row] : c->legend) tops.push_back(row.lblName->Top());
    EXPECT_EQ(tops, (std::vector<int>{25, 50, 75}));
    // 57 / 4 is cut to 14, the smallest row height that is not yet squeezed, which puts the rows
    // at 14, 28 and 42.
    c->plot_height = 57;
    c->Layout_Legend();
    tops.clear();
    for (auto& [key, row] : c->legend) tops.push_back(row.chkRow->Top());
    EXPECT_EQ(tops, (std::vector<int>{14, 28, 42}));
    EXPECT_EQ(c->lblDateCaption->Top(), 1);
    // Too short for 14-pixel rows: they close up to 12, the last still whole.
    c->plot_height = 50;
    c->Layout_Legend();
    tops.clear();
    for (auto& [key, row] : c->legend) tops.push_back(row.chkRow->Top());
    // 50 / 4 is cut to 12. The last row starts at 37 and ends at 37 + 12 = 49, just inside the 50
    // pixels.
    EXPECT_EQ(tops, (std::vector<int>{13, 25, 37}));
    EXPECT_EQ(c->legend.rbegin()->second.lblValue->Height(), 12);
}

// The Republic year is the western year less 1911: 2023 gives 112 and 1999 gives 88, without a
// leading zero. Text that is not in the form year/month/day with a numeric year comes back
// unchanged.
TEST(SkFormLegend, DatesInTheRepublicYearAndValuesByDivisorAndDecimals) {
    struct Case {
        const char* date;
        const char* shown;
    } dates[] = {{"2023/05/17", "1120517"},
                 {"1999/01/05", "880105"},
                 {"2023-05-17", "2023-05-17"},
                 {"20230517", "20230517"},
                 {"", ""},
                 {"abcd/05/17", "abcd/05/17"}};
    for (const Case& d : dates) EXPECT_EQ(chart::roc_compact_date(d.date), d.shown) << d.date;
    EXPECT_EQ(chart::roc_slash_date("2023/05/17"), "112/05/17");

    Rig rig;
    TestChart* c = rig.chart;
    // 1234.5 has an exact float value, so the two decimals shown cannot be off through rounding.
    c->bar_values[3].values[1] = 1234.5f;
    c->Show_BarValues(3);
    EXPECT_EQ(c->legend[1].lblValue->Caption(), "1234.50");
    // The value is divided first and then formatted: 1234.5 / 100 = 12.345, shown with no decimals
    // as 12.
    c->divisor = 100;
    c->decimals = 0;
    c->Show_BarValues(3);
    EXPECT_EQ(c->legend[1].lblValue->Caption(), "12");
    c->Show_BarValues(9999);  // no bar, no value: empty date, 0
    EXPECT_EQ(c->lblDate->Caption(), "");
    EXPECT_EQ(c->legend[1].lblValue->Caption(), "0");
}

TEST(SkFormPaint, ArrowsStopAtThePlotEdgesAndRestoreTheCanvas) {
    Rig rig;
    TestChart* c = rig.chart;
    // A bitmap of its own, so that the pixels read below come from Draw_Arrow alone and not from
    // the chart's map.
    TBitmap bmp(c->ClientWidth(), c->ClientHeight());
    TCanvas* cv = bmp.Canvas();
    cv->Brush()->Color = clBlack;
    cv->FillRect(Rect(0, 0, bmp.Width(), bmp.Height()));
    // Pen and brush get settings unlike the arrow's, otherwise a missing restore would go
    // unnoticed.
    cv->Pen()->Color = clBlue;
    cv->Pen()->Style = psDot;
    cv->Brush()->Color = clGreen;
    cv->Brush()->Style = bsClear;
    const int bottom = c->y_top + c->plot_height;
    // The arrow is 10 wide and 30 long, so its middle column is 100 + 5 = 105. From 10 above the
    // bottom edge it would reach 20 below it, and must be cut at the edge.
    c->Draw_Arrow(cv, clFuchsia, true, 100, bottom - 10, 10, 30);
    EXPECT_EQ(cv->Pixels(105, bottom - 10 + 1), clFuchsia);  // the head
    EXPECT_EQ(cv->Pixels(105, bottom - 1), clFuchsia);       // the shaft down to the edge
    EXPECT_NE(cv->Pixels(105, bottom + 10), clFuchsia);      // and no further
    // The mirrored case: the arrow would begin 10 above the plot and must start at its top edge
    // instead.
    c->Draw_Arrow(cv, clAqua, false, 200, c->y_top - 10, 10, 30);
    EXPECT_EQ(cv->Pixels(205, c->y_top + 1), clAqua);
    EXPECT_NE(cv->Pixels(205, c->y_top - 5), clAqua);
    EXPECT_EQ(cv->Pen()->Color, clBlue);
    EXPECT_EQ(cv->Pen()->Style, psDot);
    EXPECT_EQ(cv->Brush()->Color, clGreen);
    EXPECT_EQ(cv->Brush()->Style, bsClear);
    EXPECT_EQ(cv->Pen()->Width, 1);
}

TEST(SkFormPaint, WithoutAStockTheCaptionAloneAndNoBody) {
    Rig rig;
    rig.host->sync("KMap", "empty", "");
    // The Rig has already painted, so the count is reset to see only the paint that follows the
    // empty message.
    rig.chart->maps_drawn = 0;
    rig.chart->Paint_Map(false);
    EXPECT_EQ(rig.chart->maps_drawn, 0);
    testsupport::save_shot(rig.chart, "sk_form_empty");
}

TEST(SkFormPaint, TheTestChartAsPicture) {
    Rig rig;
    rig.host->sync("SuperSk", "CROSSLINE", "S");
    // The crossline needs a pointer position before it can appear in the picture.
    rig.chart->FormMouseMove(rig.chart, {}, 300, 150);
    EXPECT_FALSE(testsupport::save_shot(rig.chart, "sk_form_chart").empty());
}

// --- bar location and drawn lines ---

TEST(SkFormLines, LocateBarByPixelAndByKey) {
    Rig rig;
    SkForm* c = rig.chart;
    const int right = c->x_left + c->plot_width;
    EXPECT_EQ(c->Locate_Bar(c->x_left - 1, ""), c->view_start + c->view_count - 1);
    EXPECT_EQ(c->Locate_Bar(right + 1, ""), c->view_start);
    EXPECT_EQ(c->Locate_Bar(right - 5, ""), c->view_start);  // in the 12 pixels at the right end
    EXPECT_EQ(c->Locate_Bar(c->bar_x(7), ""), 7);
    EXPECT_EQ(c->Locate_Bar(0, c->bar_key(4)), c->bar_x(4));
    // Between bars 3 and 4 (a key they do not have): the newer one.
    EXPECT_EQ(c->Locate_Bar(0, c->bar_key(4) + "12:00"), c->bar_x(3));
    EXPECT_EQ(c->Locate_Bar(0, "2099/01/01"), -1);  // newer than the newest bar
    EXPECT_EQ(c->Locate_Bar(0, "1900/01/01"), -1);  // older than the oldest
}

// An end is hit up to 3 pixels away in each direction, so (103, 97) hits the end at (100, 100) and
// (104, 100) misses. The first line wins over its copy.
TEST(SkFormLines, EndAndLineHitTests) {
    Rig rig;
    SkForm* c = rig.chart;
    c->lines.push_back(std::make_unique<chart::LineObject>(100, 100, 200, 150));  // x-major, slope 0.5
    c->lines.push_back(std::make_unique<chart::LineObject>(100, 60, 200, 60));    // horizontal
    c->lines.push_back(std::make_unique<chart::LineObject>(100, 100, 200, 150));  // a copy of the first
    EXPECT_TRUE(c->Hit_LineEnd(103, 97));
    EXPECT_EQ(c->selected_line, c->lines[0].get());
    // Grabbing one end makes the other the fixed anchor: here the end at 100 is held, so the
    // anchor lies at 200.
    EXPECT_EQ(c->lines[0]->anchor_x, 200);
    EXPECT_FALSE(c->Hit_LineEnd(104, 100));
    EXPECT_FALSE(c->end_grabbed);
    EXPECT_TRUE(c->Hit_LineEnd(197, 153));
    EXPECT_EQ(c->lines[0]->grab_x, 200);

    // At x 150 the first line is at 100 + 0.5 * 50 = 125. Row 128 is 3 off and still hits, row 129
    // is 4 off and misses, which must also clear the hovered line.
    EXPECT_TRUE(c->Hit_Line(150, 128));             // on the line 125, 3 off
    EXPECT_EQ(c->hovered_line, c->lines[0].get());  // the earlier of two at equal distance
    EXPECT_FALSE(c->Hit_Line(150, 129));
    EXPECT_EQ(c->hovered_line, nullptr);
    EXPECT_TRUE(c->Hit_Line(150, 60));
    EXPECT_EQ(c->hovered_line, c->lines[1].get());
    EXPECT_FALSE(c->Hit_Line(150, 61));  // a horizontal line only on its own row
}

// Draws a line with the DrawLine tool through the form's mouse events.
chart::LineObject* draw_line(Rig& rig, int x1, int y1, int x2, int y2) {
    rig.host->sync("SuperSk", "DRAW", "DrawLine");
    testsupport::mouse_move(rig.chart, x1, y1);
    testsupport::mouse_down(rig.chart, x1, y1);
    testsupport::mouse_move(rig.chart, (x1 + x2) / 2, (y1 + y2) / 2, TShiftState() << ssLeft);
    testsupport::mouse_move(rig.chart, x2, y2, TShiftState() << ssLeft);
    testsupport::mouse_up(rig.chart, x2, y2);
    return rig.chart->lines.empty() ? nullptr : rig.chart->lines.back().get();
}

TEST(SkFormGestures, ALineNeedsADragOfMoreThan50Pixels) {
    Rig rig;
    // The length is the horizontal plus the vertical distance: 30 + 20 = 50 is still too short,
    // and 30 + 21 = 51 is enough.
    draw_line(rig, 200, 100, 230, 120);  // 50
    EXPECT_TRUE(rig.chart->lines.empty());
    chart::LineObject* line = draw_line(rig, 200, 100, 230, 121);  // 51
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->x1, 200);
    EXPECT_NEAR(line->y2, 121, 1);  // back from its value, truncated
    EXPECT_FALSE(line->key1.empty());
    EXPECT_TRUE(line->value1.has_value());
}

// An end is tied to the key of its bar and to its value, not to pixels, so after each change its
// place is worked out anew and must match bar_x for the same bar.
TEST(SkFormLines, KeptOnTheirBarsThroughScrollZoomRangeAndPeriod) {
    Rig rig;
    SkForm* c = rig.chart;
    // Bar 20 is older and lies further left, so xa is smaller than xb and the first end belongs to
    // bar 20.
    const int xa = c->bar_x(20), xb = c->bar_x(5);
    chart::LineObject* line = draw_line(rig, xa, 150, xb, 100);
    ASSERT_NE(line, nullptr);
    const std::string k1 = line->key1, k2 = line->key2;
    EXPECT_EQ(k1, c->bar_key(20));
    EXPECT_EQ(k2, c->bar_key(5));

    // Scroll three bars back.
    rig.host->view_start = 4;
    // The host's fields change silently; this message is what makes the chart take over the new
    // view and move its lines.
    rig.host->sync("KMap", "SetScrollBar", "");
    EXPECT_EQ(line->x1, c->bar_x(20));
    EXPECT_EQ(line->x2, c->bar_x(5));

    // Zoom: a new pitch.
    rig.host->set_geometry(4);
    rig.host->sync("KMap", "SetScrollBar", "");
    EXPECT_EQ(line->x1, c->bar_x(20));
    EXPECT_EQ(line->x2, c->bar_x(5));

    // A new value range: the ends keep their values.
    const double v1 = *line->value1;
    // Only the upper limit moves, so the scale changes as well. The expected row uses the new
    // pixels_per_unit and is cut to a whole pixel like the chart's own.
    c->value_top += 10;
    c->Place_Lines();
    EXPECT_EQ(line->y1, static_cast<int>(c->y_top + (c->value_top - v1) * c->pixels_per_unit()));

    // Another period: the same dates under other keys.
    chart::BarMap shifted;
    // The bars move up by two, so the day that was bar 20 is now bar 22 and the one at 5 is now 7.
    // The line must follow the day, not the number.
    for (auto it = rig.host->bars.begin(); it != rig.host->bars.end(); ++it) shifted[it->first + 2] = it->second;
    rig.host->bars = shifted;
    rig.host->min_tick = 3;
    rig.host->max_tick += 2;
    rig.host->view_start = 3;
    // Without a new generation the value 1 would find nothing changed and leave the lines where
    // they were.
    ++rig.host->serial.generation;
    rig.repaint("1");
    EXPECT_EQ(line->x1, c->bar_x(22));
    EXPECT_EQ(line->x2, c->bar_x(7));

    // Another stock: the lines stay.
    rig.host->show_stock("9902", "次股", 50);
    rig.repaint("1");
    EXPECT_EQ(c->lines.size(), 1u);
}

TEST(SkFormLines, AnEndAtValueZeroFollowsTheRange) {
    // An oscillator's axis crosses 0: an end anchored there is a value like
    // any other and moves with a new range.
    Rig rig;
    SkForm* c = rig.chart;
    c->value_top = 10;
    c->value_bottom = -10;
    // With a range from 10 to -10 the value 0 lies halfway down the plot.
    const int zero_row = c->y_top + c->plot_height / 2;
    auto line = std::make_unique<chart::LineObject>(c->bar_x(20), zero_row, c->bar_x(5), c->y_top);
    c->Anchor_Line(line.get());
    // The value is optional, so an unset value and a real 0 stay apart. Treating 0 as unset would
    // leave this end behind when the range changes.
    ASSERT_TRUE(line->value1.has_value());
    EXPECT_NEAR(*line->value1, 0, 1e-9);
    c->lines.push_back(std::move(line));
    // The range is now 30 to -10, which is 40 units, and 0 lies 30 of them below the top.
    c->value_top = 30;  // 0 now lies at three quarters down
    c->Place_Lines();
    EXPECT_EQ(c->lines[0]->y1, static_cast<int>(c->y_top + 30 * c->pixels_per_unit()));
}

// The ends are kept in order from left to right. When a drag crosses them over, the keys must
// change places along with the coordinates, or each end would jump to the other's bar at the next
// placement.
TEST(SkFormLines, ADraggedEndPastTheOtherSwapsAnchorsWithTheEnds) {
    Rig rig;
    SkForm* c = rig.chart;
    chart::LineObject* line = draw_line(rig, c->bar_x(20), 150, c->bar_x(10), 100);
    ASSERT_NE(line, nullptr);
    const std::string old_left = line->key1;
    // Grab the right end and drag it left past the left one.
    const int rx = line->x2, ry = line->y2;
    // Hovering over the end comes first: it sets end_grabbed, which makes the press start a drag
    // of the end instead of something else.
    testsupport::mouse_move(c, rx, ry);
    ASSERT_TRUE(c->end_grabbed);
    testsupport::mouse_down(c, rx, ry);
    testsupport::mouse_move(c, c->bar_x(30), 120, TShiftState() << ssLeft);
    testsupport::mouse_up(c, c->bar_x(30), 120);
    EXPECT_LT(line->x1, line->x2);
    EXPECT_EQ(line->key1, c->bar_key(30));
    EXPECT_EQ(line->key2, old_left);
    // Keys sort by date, so the older, left end has the smaller one.
    EXPECT_LT(line->key1, line->key2);
}

TEST(SkFormLines, DelLineSelectsTheLastRemaining) {
    Rig rig;
    SkForm* c = rig.chart;
    rig.host->sync("SuperSk", "DRAW", "DelLine");  // nothing selected: nothing
    draw_line(rig, 100, 100, 200, 150);
    draw_line(rig, 100, 200, 200, 250);
    draw_line(rig, 300, 100, 400, 150);
    ASSERT_EQ(c->lines.size(), 3u);
    // A freshly drawn line is not selected, so this deletes nothing.
    rig.host->sync("SuperSk", "DRAW", "DelLine");
    EXPECT_EQ(c->lines.size(), 3u);
    // Press on the middle line to select it.
    testsupport::mouse_move(c, 150, 225);
    testsupport::mouse_down(c, 150, 225);
    testsupport::mouse_up(c, 150, 225);
    // Taken before the deletion. The list owns its lines through pointers, so removing another
    // entry does not move this one.
    chart::LineObject* last = c->lines.back().get();
    rig.host->sync("SuperSk", "DRAW", "DelLine");
    ASSERT_EQ(c->lines.size(), 2u);
    EXPECT_EQ(c->selected_line, last);
    EXPECT_TRUE(last->selected);
    // The selection passes on to a remaining line after each deletion, so two more messages empty
    // the list without another click.
    rig.host->sync("SuperSk", "DRAW", "DelLine");
    rig.host->sync("SuperSk", "DRAW", "DelLine");
    EXPECT_TRUE(c->lines.empty());
    EXPECT_EQ(c->selected_line, nullptr);
    EXPECT_EQ(c->hovered_line, nullptr);
    draw_line(rig, 100, 100, 200, 150);
    rig.host->sync("SuperSk", "DRAW", "DelAllLine");
    EXPECT_TRUE(c->lines.empty());
}

// --- gestures in arrow mode ---

TEST(SkFormGestures, ZoomByDraggingAcrossBars) {
    struct Case {
        int from, to;  // bars
        int page_now;
        std::vector<int> page_sizes;
        int zoom_start;
    } cases[] = {
            {12, 9, 50, {}, -1},    // to the right across 4 bars: nothing
            {12, 8, 50, {5}, 8},    // across 5: those 5, the newer end first
            {8, 20, 50, {100}, 1},  // to the left: 100 bars from the newest
            {8, 20, 100, {}, -1},   // already 100 a page
    };
    for (const Case& k : cases) {
        Rig rig;
        SkForm* c = rig.chart;
        rig.host->page_bars = k.page_now;
        const int y = c->y_top + 50;
        testsupport::mouse_move(c, c->bar_x(k.from), y);
        testsupport::mouse_down(c, c->bar_x(k.from), y);
        // The highlight is off while the drag lasts and must be back after the release, even when
        // no zoom came of it.
        EXPECT_FALSE(c->show_highlight);
        testsupport::mouse_move(c, c->bar_x(k.to), y, TShiftState() << ssLeft);
        testsupport::mouse_up(c, c->bar_x(k.to), y);
        EXPECT_EQ(rig.host->page_sizes, k.page_sizes) << k.from << " to " << k.to;
        EXPECT_EQ(rig.host->zoom_start, k.zoom_start) << k.from << " to " << k.to;
        // The chart's own start mark has to be cleared on release, or a later move could continue
        // a finished drag.
        EXPECT_EQ(c->zoom_start, -1);
        EXPECT_TRUE(c->show_highlight);
    }
}

TEST(SkFormGestures, DoubleClickTogglesTheDataWindowAndStartsNoZoom) {
    Rig rig;
    SkForm* c = rig.chart;
    // A press marked as double must not set a zoom start, so the release after it has nothing to
    // zoom.
    c->FormMouseDown(c, mbLeft, TShiftState() << ssDouble, 200, 100);
    EXPECT_EQ(c->zoom_start, -1);
    c->FormMouseUp(c, mbLeft, {}, 200, 100);
    testsupport::double_click(c, 200, 100);
    EXPECT_EQ(rig.host->data_window_toggles, 1);
}

TEST(SkFormGestures, MovesTellTheHostAndTheCursorFollows) {
    Rig rig;
    SkForm* c = rig.chart;
    testsupport::mouse_move(c, c->bar_x(6), 100);
    // One pixel further is still bar 6, and the host must hear of it all the same.
    testsupport::mouse_move(c, c->bar_x(6) + 1, 100);
    EXPECT_EQ(rig.host->vline_moves, (std::vector<int>{6, 6}));  // on every move
    EXPECT_EQ(c->cursor_seq, 6);
    EXPECT_TRUE(c->hover_box->is_armed());
    EXPECT_EQ(c->hover_box->height, 100);
    // The right button leaves the stock for the panel's menu.
    c->FormMouseDown(c, mbRight, {}, 200, 100);
    EXPECT_EQ(MyGVar::instance()->get("pm_id"), "9901");
    c->FormMouseUp(c, mbRight, {}, 200, 100);
}

// The label's value comes from the pointer's row, so turning it back into a row by the same scale
// must give 111 again.
TEST(SkFormGestures, ValueLabelMapsBackOntoThePointersRow) {
    Rig rig;
    SkForm* c = rig.chart;
    rig.host->sync("SuperSk", "CROSSLINE", "S");
    // Drops the boxes of earlier paints, so that the first one left is the value label of this
    // move.
    rig.host->info_boxes.clear();
    testsupport::mouse_move(c, c->bar_x(6), 111);
    ASSERT_FALSE(rig.host->info_boxes.empty());
    const double v = to_float_trim(rig.host->info_boxes.front());
    const double range = c->value_top - c->value_bottom;
    EXPECT_EQ(static_cast<int>(c->plot_height * (c->value_top - v) / range + c->y_top), 111);
    // No label while the plot has no height.
    rig.host->info_boxes.clear();
    c->plot_height = 0;
    c->Draw_CrossLine(6);
    // Only the value label carries a decimal point, which tells it from other boxes that may still
    // be drawn. With a height of 0 no value can be worked out for a row.
    for (const std::string& box : rig.host->info_boxes) EXPECT_EQ(box.find('.'), std::string::npos) << box;
}

TEST(SkFormGestures, LeavingHidesTheHoverBoxAndTheHorizontalLine) {
    Rig rig;
    SkForm* c = rig.chart;
    rig.host->sync("SuperSk", "CROSSLINE", "S");
    testsupport::mouse_move(c, c->bar_x(6), 111);
    EXPECT_EQ(c->crossline_y, 111);
    testsupport::mouse_leave(c);
    // -1 stands for no horizontal line, since 0 would be a valid row.
    EXPECT_EQ(c->crossline_y, -1);
    EXPECT_TRUE(c->track_mouse);
    EXPECT_FALSE(c->hover_box->is_showing());
}

}  // namespace
