// The value axes of the indicator charts as a trader reads them off the
// picture, over the bars of a stock at 510-730, an index at 17,700-22,400
// with its volume, a warrant at 0.33-0.74, an index moving four points
// near 23,100 and a warrant laid over 0.5-3.0, at the least height and at
// ordinary ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "chart/RefLines.h"
#include "chart/SkForm.h"
#include "chart_fixture.h"
#include "platform/StdCtrls.h"
#include "platform/SysUtils.h"
#include "sk_host_fixture.h"
#include "support/chart_series.h"
#include "support/test_home.h"

namespace indicatortest {
namespace {

enum class Bars { stock, index, warrant, narrow, cheap };

const char* bars_name(Bars b) {
    switch (b) {
        case Bars::stock: return "2330x10";
        case Bars::index: return "1000";
        case Bars::warrant: return "03123P";
        case Bars::narrow: return "narrow";
        case Bars::cheap: return "cheap";
    }
    return "";
}

// The newest 150 bars' prices laid over lo .. hi.
void lay_over(chart::BarMap& bars, double lo, double hi) {
    double low = 1e30, high = -1e30;
    for (int k = 1; k <= 150; ++k) {
        const auto& b = bars[k];
        low = std::min(low, b.Low);
        high = std::max(high, b.High);
    }
    for (auto [key, bar] : bars)
        for (double* p : {&bar.Open, &bar.High, &bar.Low, &bar.Close})
            *p = lo + (std::clamp(*p, low, high) - low) * (hi - lo) / (high - low);
}

// The chart made the height, as a user drags its panel, and painted.
void resize(Chart& chart, int height) {
    chart.host->setHeight(height);
    testsupport::process_events();
    chart.form->Load_Data(0);
    chart.form->Paint_Map(false);
}

// The host's bars shown as those of the stock or index `id`, the newest at
// the right end, at the height, painted.
void show_bars(Chart& chart, const std::string& id, bool index, int height) {
    auto& host = *chart.host;
    // The chart keeps the host's stock record: the same record, new fields.
    host.sbase->set("stock_id", id);
    host.sbase->set("MT", index ? "9" : "1");
    host.stock_id = id;
    host.min_tick = host.view_start = host.cursor_key = host.bars.newest_key();
    host.max_tick = host.bars.oldest_key();
    host.page_bars = 150;
    ++host.serial.generation;
    resize(chart, height);
}

// The chart over the bars, at the height, painted.
void load(Chart& chart, Bars bars, int height) {
    auto& host = *chart.host;
    const std::string id = bars == Bars::narrow  ? "1000"
                           : bars == Bars::stock ? "2330"
                           : bars == Bars::cheap ? "03123P"
                                                 : bars_name(bars);
    host.bars = testsupport::chart_series::day_bars(id);
    if (bars == Bars::stock) {
        // 2330's prices of 51 to 73 made 510 to 730.
        for (auto [key, bar] : host.bars)
            for (double* p : {&bar.Open, &bar.High, &bar.Low, &bar.Close, &bar.Change}) *p *= 10;
    }
    // The index's prices laid over 23,100 to 23,104; the warrant's over
    // 0.5 to 3.0.
    if (bars == Bars::narrow) lay_over(host.bars, 23100, 23104);
    if (bars == Bars::cheap) lay_over(host.bars, 0.5, 3.0);
    show_bars(chart, id, bars == Bars::index || bars == Bars::narrow, height);
}

double number_of(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), ','), text.end());
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    return end && *end == 0 && !text.empty() ? v : NAN;
}

// The digits a label writes after its point.
int decimals_of(const std::string& text) {
    const std::size_t point = text.find('.');
    return point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
}

double unit_divisor(const std::string& unit) {
    if (unit == "(萬)") return 1e4;
    if (unit == "(億)") return 1e8;
    if (unit == "(兆)") return 1e12;
    return 1;
}

// OBV writes its labels in the unit its range calls for, under the plot:
// 兆 over a range above 10^12, 億 over one above 10^9 or from above 10^9,
// 萬 over one above 10^5 or from above 10^5.
double obv_divisor(double lo, double hi) {
    const double range = std::fabs(hi - lo);
    if (range > 1e12) return 1e12;
    if (range > 1e9 || lo > 1e9) return 1e8;
    if (range > 1e5 || lo > 1e5) return 1e4;
    return 1;
}

struct Label {
    int first, last;  // its ink
    int row;          // the grid row it stands at
    std::string text;
    double value;  // as it reads, in the chart's own values
};

// What is wrong with the value axis as drawn, one line a fault; empty when
// it reads right.
std::vector<std::string> axis_faults(Chart& chart, int height) {
    chart::IndicatorFormBase& f = *chart.form;
    const std::string form = f.ClassName();
    const bool obv = form == "TfrmOBVMap_Graph", wms = form == "TfrmWMSMap_Graph";
    std::vector<std::string> faults;
    const auto fault = [&](const std::string& text) { faults.push_back(text); };
    const testsupport::AxisPicture pic = testsupport::read_axis_picture(f);
    const int top = f.y_top, bottom = f.y_top + f.plot_height;
    const int ink_height = pic.ink_last - pic.ink_first + 1;
    const chart::AxisLabels& axis = f.axis_labels;
    const double divisor = obv ? obv_divisor(f.value_min, f.value_max) : unit_divisor(axis.unit);
    // The unit of the axis above the top label, the labels from the top
    // label's ink to the bottom label's.
    std::vector<Label> labels;
    for (const auto& run : pic.runs) {
        if (run.last < top - 5 + pic.ink_first) {
            if (axis.unit.empty()) fault("ink above the top label");
            continue;
        }
        if (run.first > bottom - 5 + pic.ink_last) continue;  // under the plot: the unit or the dates
        if (run.last - run.first + 1 > ink_height) {
            fault("labels touching at rows " + std::to_string(run.first) + ".." + std::to_string(run.last));
            continue;
        }
        if (run.left <= 0) fault("a label cut at the edge, row " + std::to_string(run.first));
        Label l{run.first, run.last, pic.grid_row_near(run.row), "", NAN};
        for (std::size_t i = 0; i < axis.texts.size(); ++i)
            if (axis.drawn.size() > i && axis.drawn[i] && axis.tops[i] + pic.ink_first == run.first)
                l.text = axis.texts[i];
        l.value = number_of(l.text) * divisor;
        if (l.row < 0) fault("\"" + l.text + "\" beside no grid line (row " + std::to_string(run.row) + ")");
        if (!std::isfinite(l.value)) fault("a label that reads no number: \"" + l.text + "\"");
        labels.push_back(l);
    }
    if (labels.size() < 2) {
        fault("fewer than two labels");
        return faults;
    }
    // Each label reads the value of its row: evenly along the rows, from
    // the top end down (WMS from 0 at the top to 100 at the bottom).
    const Label& a = labels.front();
    const Label& z = labels.back();
    // The ends are labelled, unless no way of writing fits them (only the
    // lines a narrower way writes exactly are labelled then).
    const bool every_text = std::none_of(axis.texts.begin(), axis.texts.end(), [](auto& t) { return t.empty(); });
    if (every_text && a.row != top) fault("no label at the top line");
    if (every_text && z.row != bottom) fault("no label at the bottom line");
    const double per_row = (z.value - a.value) / std::max(1, z.row - a.row);
    if (wms ? !(per_row > 0) : !(per_row < 0)) fault("the scale runs the wrong way");
    // The scale's step: the most two neighbouring labels differ by.
    double step = 0;
    for (std::size_t i = 1; i < labels.size(); ++i)
        step = std::max(step, std::fabs(labels[i].value - labels[i - 1].value));
    // The values of the rows as the chart plots them.
    const double row_worth = (f.value_max - f.value_min) / std::max(1, bottom - top);
    const auto value_at = [&](int y) { return f.shown_value(f.value_max - (y - top) * row_worth); };
    for (const Label& l : labels) {
        // A label reads nearer its own line than any other: "23,100" at the
        // line of 23,099.52 names the line of 23,100.16 above it.
        const auto own = std::find(pic.grid_rows.begin(), pic.grid_rows.end(), l.row);
        if (own != pic.grid_rows.end() && std::isfinite(l.value))
            for (const auto other : {own - 1, own + 1}) {
                if (other < pic.grid_rows.begin() || other >= pic.grid_rows.end()) continue;
                if (std::fabs(l.value - value_at(*other)) + std::fabs(row_worth) < std::fabs(l.value - value_at(l.row)))
                    fault("\"" + l.text + "\" at the line of " + FormatFloat("0.00", value_at(l.row)) +
                          " reads nearer the line of " + FormatFloat("0.00", value_at(*other)));
            }
        const double expected = a.value + (l.row - a.row) * per_row;
        // Within a row's worth of value, and the rounding of the label (a
        // price to its whole points, others to their last decimal).
        const double rounding = 0.5 * std::pow(10.0, -decimals_of(l.text)) * divisor;
        if (!(std::fabs(l.value - expected) <= std::fabs(per_row) * 1.5 + 2 * rounding))
            fault("\"" + l.text + "\" at row " + std::to_string(l.row) + " where the scale reads " +
                  FormatFloat("0.00", expected / divisor));
    }
    // Every grid line labelled where the rows leave room for every label:
    // each line's text whole beside the plot, and each two neighbouring
    // labels, their ink measured for their own texts, a blank row apart
    // ("0.25" over "0.15" 10 rows down, "1,234" over "1,200" 11 rows down).
    std::vector<int> labelled;
    for (const Label& l : labels) labelled.push_back(l.row);
    TBitmap scratch(10, 10);
    TCanvas* measure = scratch.Canvas();
    measure->Font()->Name = std::string("Arial");
    measure->Font()->Size = 9;
    const auto text_at = [&](int g) {
        for (std::size_t i = 0; i < axis.texts.size() && i < axis.tops.size(); ++i)
            if (!axis.texts[i].empty() && axis.tops[i] + 5 == g) return axis.texts[i];
        return std::string("0,0");
    };
    bool room = true;
    for (std::size_t i = 0; i < pic.grid_rows.size(); ++i) {
        const std::string text = text_at(pic.grid_rows[i]);
        room = room && measure->TextWidth(text) <= f.x_left - 2;
        if (i == 0) continue;
        const auto upper = testsupport::text_ink(text_at(pic.grid_rows[i - 1]));
        const auto lower = testsupport::text_ink(text);
        room = room && pic.grid_rows[i - 1] + upper.second + 1 < pic.grid_rows[i] + lower.first;
    }
    if (height >= 150 && room)
        for (const int g : pic.grid_rows)
            if (std::find(labelled.begin(), labelled.end(), g) == labelled.end())
                fault("the grid line at row " + std::to_string(g) + " has no label");
    // A grey line inside the plot (a zero line, the centre of a fixed scale)
    // has its label wherever it fits between the ends'.
    TCanvas* c = f.bmpMap->Canvas();
    for (const int g : pic.grid_rows) {
        if (g - top <= ink_height || bottom - g <= ink_height) continue;
        int grey = 0;
        for (int x = f.x_left + f.plot_width - 10; x < f.x_left + f.plot_width; ++x)
            grey += c->Pixels(x, g) == 0x808080;
        if (grey >= 3 && std::find(labelled.begin(), labelled.end(), g) == labelled.end())
            fault("the grey line at row " + std::to_string(g) + " has no label");
    }
    // The legend's value of the newest bar reads near the label nearest the
    // end of its line (within a step of the scale and the label's rounding).
    // (Charts over the bars are left out: the candles share the lines' colours.)
    if (auto row = f.legend_by_line.find(1);
        !f.price_axis() && row != f.legend_by_line.end() && row->second.lblName && row->second.lblValue) {
        const double legend = number_of(row->second.lblValue->Caption());
        const TColor colour = row->second.lblName->Font()->Color;
        const int x = f.bar_x(f.view_start);
        int sum = 0, n = 0;
        for (int y = top + 1; y < bottom; ++y)
            if (c->Pixels(x, y) == colour) sum += y, ++n;
        const double lo = std::min(a.value, z.value), hi = std::max(a.value, z.value);
        // A row read in the legend only (MACD's averages) is on no scale.
        if (n > 0 && n < 6 && lo <= legend && legend <= hi) {
            const int y = sum / n;
            const Label* near = &labels.front();
            for (const Label& l : labels)
                if (std::abs(l.row - y) < std::abs(near->row - y)) near = &l;
            if (!(std::fabs(near->value - legend) <= step + 0.011 * divisor))
                fault("the line ends at row " + std::to_string(y) + " beside \"" + near->text +
                      "\", its legend reads " + row->second.lblValue->Caption());
        }
    }
    if (obv && divisor > 1) {
        // OBV's own unit, under the plot at the bitmap's left edge.
        int ink = 0;
        for (int y = bottom + 5; y < bottom + 20 && y < f.bmpMap->Height(); ++y)
            for (int x = 0; x < 20; ++x) ink += c->Pixels(x, y) != clBlack;
        if (ink == 0) fault("OBV's unit is not under the plot");
    }
    if (wms) {
        if (a.text != "0.00") fault("the top label reads \"" + a.text + "\", not 0.00");
        if (z.text != "100.00") fault("the bottom label reads \"" + z.text + "\", not 100.00");
    }
    return faults;
}

// The labels drawn, top to bottom, for a failure's message.
std::string drawn_labels(const chart::IndicatorFormBase& f) {
    const chart::AxisLabels& axis = f.axis_labels;
    std::vector<std::pair<int, std::string>> drawn;
    for (std::size_t i = 0; i < axis.texts.size() && i < axis.drawn.size() && i < axis.tops.size(); ++i)
        if (axis.drawn[i]) drawn.emplace_back(axis.tops[i], axis.texts[i]);
    std::sort(drawn.begin(), drawn.end());
    std::string out = axis.unit;
    for (const auto& [top, text] : drawn) out += (out.empty() ? "" : " / ") + text;
    return out;
}

// Whether the chart's lines have no scale to read in the last digit its
// labels write (a hundredth; one where they are whole numbers): their range
// is finer than that digit, or rounded out to it spans more than half as
// much again as the lines, which a scale would squash into a strip of the
// plot (a BIAS of ±0.0046 on ±0.01).
bool no_scale_for_its_labels(const chart::IndicatorFormBase& f) {
    const double digit = std::pow(10.0, -decimals_of(f.value_label(0.5)));
    const double range = std::fabs(f.value_max - f.value_min);
    if (range < digit) return true;
    const double hi = std::max(f.value_max, f.value_min), lo = std::min(f.value_max, f.value_min);
    const double rounded = (std::ceil(hi / digit - 1e-6) - std::floor(lo / digit + 1e-6)) * digit;
    return rounded > 1.5 * range;
}

// The first and last rows of the plot with ink of a line's colour
// (anything but the grid's, the frame's and black), -1 without.
std::pair<int, int> line_rows(const chart::IndicatorFormBase& f) {
    TCanvas* c = f.bmpMap->Canvas();
    int first = -1, last = -1;
    for (int y = f.y_top + 1; y < f.y_top + f.plot_height; ++y)
        for (int x = f.x_left + 1; x < f.x_left + f.plot_width; ++x) {
            const TColor p = c->Pixels(x, y);
            if (p == clBlack || p == TColor(0x404040) || p == TColor(0x808080)) continue;
            if (first < 0) first = y;
            last = y;
            break;
        }
    return {first, last};
}

// The rows of the plot the chart's lines take: from the first row with ink
// of a line's colour to the last.
int rows_of_lines(const chart::IndicatorFormBase& f) {
    const auto [first, last] = line_rows(f);
    return first < 0 ? 0 : last - first + 1;
}

// Every chart over every set of bars at every height, each chart made
// taller from the least height as a user drags its panel: the table the
// faults were found on (WMS upside down, index volumes and OBV in a way
// too wide and cut, the unit among the labels, labels left out that
// touched nothing, a taller chart without a scale). A case is passed over
// only where no bar shown gives a value; every other one is read.
TEST(ValueAxisPicture, EveryChartReadsItsValuesAtTheirRows) {
    const std::vector<std::string> pictured = {"WMSMap", "VOLMap", "OBVMap", "PVTMap", "FIMap"};
    int read = 0, without_values = 0;
    for (const auto& registered : indicators::chart_forms()) {
        const std::string name = registered.name;
        for (const Bars bars : {Bars::stock, Bars::index, Bars::warrant, Bars::narrow, Bars::cheap}) {
            testsupport::clear_test_home();
            Chart chart(name);
            ASSERT_NE(chart.form, nullptr) << name;
            int scale_at = 0;  // the height a scale was drawn at, 0: none yet
            for (const int height : {chart::kChartLeastHeight, 100, 150, 156, 250, 400}) {
                const std::string tag = name + " over " + bars_name(bars) + " at " + std::to_string(height);
                if (height == chart::kChartLeastHeight)
                    load(chart, bars, height);
                else
                    resize(chart, height);
                if (std::find(pictured.begin(), pictured.end(), name) != pictured.end() && height != 100 &&
                    height != 150 && height != 400)
                    testsupport::save_shot(chart.form,
                                           "axis_" + name + "_" + bars_name(bars) + "_" + std::to_string(height));
                if (!chart.form->has_range) {
                    ++without_values;
                    continue;
                }
                ++read;
                const bool drawn = std::count(chart.form->axis_labels.drawn.begin(),
                                              chart.form->axis_labels.drawn.end(), true) > 0;
                if (!drawn) {
                    // A range finer than the labels' last digit, or one that
                    // a scale in it would squash, has none where the scale
                    // is reached with fewer lines than the plot holds.
                    if (no_scale_for_its_labels(*chart.form)) continue;
                    if (scale_at > 0)
                        ADD_FAILURE() << tag << ": no scale, where at " << scale_at << " px it had one";
                    else if (height >= 150)
                        ADD_FAILURE() << tag << ": no scale";
                    continue;
                }
                scale_at = height;
                for (const std::string& f : axis_faults(chart, height))
                    ADD_FAILURE() << tag << ": " << f << "  [" << drawn_labels(*chart.form) << "]";
            }
        }
    }
    std::printf("%d cases read, %d without a value in view\n", read, without_values);
    EXPECT_GT(read, 0);
}

// Lines that never reach a hundredth keep the plot: EOM over the warrant
// (-0.0018 .. 0.0010) draws no scale at any height and its lines fill the
// plot, never squashed onto a scale of hundredths; BIAS (-0.0046 ..
// 0.0046) and ROC (-0.0103 .. 0.0103) over the index moving four points,
// on a scale of ±0.01 and ±0.02 their lines would take a third to a half
// of the plot's rows, draw none at 150 and 400 px, their lines across at
// least two thirds of the plot from its edge. Beside them MACD over the
// warrant, a range of hundredths, keeps the scale it draws at 250 px when
// the chart is made taller.
TEST(ValueAxisPicture, LinesFinerThanAHundredthKeepThePlot) {
    struct Row {
        const char* chart;
        Bars bars;
        int height;
        bool scale;  // a scale drawn, else the lines keeping the plot
    };
    for (const Row& row : {Row{"EOMMap", Bars::warrant, 150, false}, Row{"EOMMap", Bars::warrant, 400, false},
                           Row{"BIASMap", Bars::narrow, 150, false}, Row{"BIASMap", Bars::narrow, 400, false},
                           Row{"ROCMap", Bars::narrow, 150, false}, Row{"ROCMap", Bars::narrow, 400, false},
                           Row{"MACDMap", Bars::warrant, 250, true}, Row{"MACDMap", Bars::warrant, 400, true}}) {
        const std::string tag =
                std::string(row.chart) + " over " + bars_name(row.bars) + " at " + std::to_string(row.height);
        testsupport::clear_test_home();
        Chart chart(row.chart);
        ASSERT_NE(chart.form, nullptr) << tag;
        load(chart, row.bars, row.height);
        chart::IndicatorFormBase& f = *chart.form;
        ASSERT_TRUE(f.has_range) << tag;
        const std::string shown = drawn_labels(f);
        if (row.scale) {
            EXPECT_GE(std::count(f.axis_labels.drawn.begin(), f.axis_labels.drawn.end(), true), 2) << tag;
            for (const std::string& fault : axis_faults(chart, row.height))
                ADD_FAILURE() << tag << ": " << fault << "  [" << shown << "]";
            continue;
        }
        EXPECT_EQ(shown, "") << tag << ": a scale over lines that never reach a hundredth";
        // From the plot's top or bottom row (the frame's the row beside
        // it), over two thirds of its rows or more.
        const auto [first, last] = line_rows(f);
        EXPECT_TRUE(first <= f.y_top + 2 || last >= f.y_top + f.plot_height - 2)
                << tag << ": the lines reach neither edge  [" << shown << "]";
        EXPECT_GE(3 * rows_of_lines(f), 2 * f.plot_height) << tag << ": the lines squashed  [" << shown << "]";
        // EOM's lines span their plot.
        if (row.chart == std::string("EOMMap")) {
            EXPECT_GE(rows_of_lines(f), f.plot_height - 2) << tag << ": the lines squashed  [" << shown << "]";
        }
    }
}

// A chart without a scale gives the pointer the values of its rows and
// the trend lines their value ends: the range its lines are drawn on (EOM
// over the warrant, -0.0018 .. 0.0010, at 150 and 400 px): the pointer's
// value box shown beside the plot reading the row it stands at, a trend
// line drawn from the top row to the bottom one anchored at the top and
// bottom values.
TEST(ValueAxisPicture, AChartWithoutAScaleGivesThePointerItsValues) {
    for (const int height : {150, 400}) {
        const std::string tag = "EOMMap over 03123P at " + std::to_string(height);
        testsupport::clear_test_home();
        Chart chart("EOMMap");
        ASSERT_NE(chart.form, nullptr) << tag;
        load(chart, Bars::warrant, height);
        chart::IndicatorFormBase& f = *chart.form;
        ASSERT_EQ(drawn_labels(f), "") << tag << ": a scale";
        EXPECT_NEAR(f.value_top, 0.0010, 0.0002) << tag;
        EXPECT_NEAR(f.value_bottom, -0.0018, 0.0002) << tag;
        EXPECT_EQ(f.value_top, f.value_max) << tag << ": the pointer reads another range than the lines";
        EXPECT_EQ(f.value_bottom, f.value_min) << tag << ": the pointer reads another range than the lines";
        ASSERT_GT(f.pixels_per_unit(), 0) << tag;
        chart.host->sync("SuperSk", "CROSSLINE", "S");
        chart.host->info_boxes.clear();
        const int y = f.y_top + f.plot_height / 2;
        testsupport::mouse_move(&f, f.bar_x(f.view_start + 5), y);
        // Beside the date's box, the value's: in hundredths, the value of
        // the middle row.
        std::string value_box;
        for (const std::string& box : chart.host->info_boxes)
            if (std::isfinite(number_of(box))) value_box = box;
        ASSERT_FALSE(value_box.empty()) << tag << ": no value beside the pointer";
        const double middle = (f.value_top + f.value_bottom) / 2;
        EXPECT_NEAR(number_of(value_box), middle, 0.0051) << tag << ": \"" << value_box << "\"";
        // A trend line from the top row to the bottom one ends at the top
        // and bottom values.
        chart::LineObject line(f.bar_x(f.view_start + 20), f.y_top, f.bar_x(f.view_start + 5), f.y_top + f.plot_height);
        f.Anchor_Line(&line);
        ASSERT_TRUE(line.value1 && line.value2) << tag << ": a trend line without value ends";
        EXPECT_NEAR(*line.value1, f.value_max, 1e-6) << tag;
        EXPECT_NEAR(*line.value2, f.value_min, 1e-6) << tag;
    }
}

// A flat view (every value shown equal: a warrant that has not traded for
// weeks) draws neither value grid nor value labels, and its line inside
// the plot, off the frame: WMA flat at 0.12 and at 5.00, EOM flat at 0
// (every bar a dash). TAPI raises its rounded top by one, so a flat view spans a
// range; its whole-number labels each read nearest their own line, none
// is written twice and none reads below 0, which TAPI never is: TAPI flat
// at 200 (5.00 a share, 1,000 traded), at 0.0433 (23.10 a share, 1 traded)
// and at 0 (bars without volume).
TEST(ValueAxisPicture, AFlatViewDrawsNoScaleOrOneThatReadsItsLines) {
    struct Row {
        const char* chart;
        double price, volume;
        bool scale;
    };
    // The charts over the bars, flat at 0.12 (a 32-bit 0.11999999...) and
    // 0.15 (0.15000000...6), and ElderRay's bull and bear power and M3avg
    // over bars flat at 23,100.12, whose 32-bit prices less their averages
    // are 0 give or take 0.004.
    for (const Row& row : {Row{"WMAMap", 0.12, 1000, false},
                           Row{"WMAMap", 5.00, 1000, false},
                           Row{"EOMMap", 5.00, 1000, false},
                           Row{"TAPIMap", 5.00, 1000, true},
                           Row{"TAPIMap", 23.10, 1, true},
                           Row{"TAPIMap", 5.00, 0, true},
                           Row{"ALLIGATORMap", 0.12, 1000, false},
                           Row{"KCMap", 0.12, 1000, false},
                           Row{"CDPMap", 0.12, 1000, false},
                           Row{"SARMap", 0.12, 1000, false},
                           Row{"MINRMap", 0.12, 1000, false},
                           Row{"TypicalPriceMap", 0.12, 1000, false},
                           Row{"PriceChannelMap", 0.12, 1000, false},
                           Row{"GoldenKLineMap", 0.12, 1000, false},
                           Row{"MikeBaseMap", 0.12, 1000, false},
                           Row{"ThreeCheckPointMap", 0.12, 1000, false},
                           Row{"TowerMap", 0.12, 1000, false},
                           Row{"CDPMap", 0.15, 1000, false},
                           Row{"ElderRayBullishMap", 23100.12, 1000, false},
                           Row{"ElderRayBearishMap", 23100.12, 1000, false},
                           Row{"M3avgMap", 23100.12, 1000, false}}) {
        testsupport::clear_test_home();
        Chart chart(row.chart);
        ASSERT_NE(chart.form, nullptr) << row.chart;
        load(chart, Bars::stock, chart::kChartLeastHeight);
        for (auto [key, bar] : chart.host->bars) {
            bar.Open = bar.High = bar.Low = bar.Close = row.price;
            bar.Change = 0;
            bar.tQ = row.volume;
        }
        ++chart.host->serial.generation;
        for (const int height : {chart::kChartLeastHeight, 100, 150, 156, 250, 400}) {
            const std::string tag = std::string(row.chart) + " flat at " + FormatFloat("0.00", row.price) + ", " +
                                    FormatFloat("0", row.volume) + " traded, at " + std::to_string(height);
            resize(chart, height);
            chart::IndicatorFormBase& f = *chart.form;
            ASSERT_TRUE(f.has_range) << tag;
            const std::string shown = drawn_labels(f);
            const testsupport::AxisPicture pic = testsupport::read_axis_picture(f);
            if (!row.scale) {
                EXPECT_EQ(shown, "") << tag << ": labels over a flat view";
                // The frame's top and bottom only.
                EXPECT_EQ(pic.grid_rows.size(), 2u) << tag << ": a value grid over a flat view";
                // The line drawn inside the plot, off its frame.
                const auto [first, last] = line_rows(f);
                EXPECT_TRUE(first >= f.y_top + 2 && first <= f.y_top + f.plot_height - 2)
                        << tag << ": the flat line's top at row " << first << ", the plot " << f.y_top << ".."
                        << f.y_top + f.plot_height;
                EXPECT_TRUE(last >= f.y_top + 2 && last <= f.y_top + f.plot_height - 2)
                        << tag << ": the flat line's bottom at row " << last << ", the plot " << f.y_top << ".."
                        << f.y_top + f.plot_height;
                continue;
            }
            for (const std::string& fault : axis_faults(chart, height))
                ADD_FAILURE() << tag << ": " << fault << "  [" << shown << "]";
            std::set<std::string> texts;
            const chart::AxisLabels& axis = f.axis_labels;
            for (std::size_t i = 0; i < axis.texts.size() && i < axis.drawn.size(); ++i) {
                if (!axis.drawn[i]) continue;
                EXPECT_TRUE(texts.insert(axis.texts[i]).second)
                        << tag << ": \"" << axis.texts[i] << "\" written twice  [" << shown << "]";
                EXPECT_GE(number_of(axis.texts[i]), 0) << tag << ": a label below 0  [" << shown << "]";
            }
        }
    }
}

// A trader's levels at 20, 30, 70 and 80 on the oscillators, set in the
// indicators' settings file, over the stock at 510-730 and the index, from
// the least height to 400 px: every value label and every level's label
// drawn reads whole off the picture (each stroke of its text as its ink
// makes it, nothing over it or touching its ink, so a blank row stands
// between it and its neighbour), inside the rows of the top and the bottom
// label. A level's label is the trader's own: it is left out only where it
// would touch the label of a level nearer the scale's middle or lies
// outside those rows, and a value label the chart draws without levels is
// left out only where it would touch a level's label. Each level's line is drawn across
// the plot. Written with the cell of its font's height on a black ground, a
// level's label blanked the top rows of the labels next to it: KD over the
// stock at 150 px read "/U.UU" for 75.00 and "2U.UU" for 25.00.
TEST(ValueAxisPicture, ATradersLevelsAndTheValueLabelsBesideThemReadWhole) {
    constexpr TColor kAqua = 0xFFFF00, kTeal = 0x808000, kPurple = 0x800080;
    struct Level {
        double value;
        const char* text;
        TColor colour;
    };
    const Level levels[] = {{20, "20.00", kTeal}, {30, "30.00", kPurple}, {70, "70.00", kPurple}, {80, "80.00", kTeal}};
    // The labels drawn and read whole: over every case, and over the stock
    // at 84, 100, 150, 200 and 400 px.
    struct Tally {
        int values_drawn = 0, values_whole = 0, values_left_out = 0, values_as_levels = 0;
        int levels = 0, levels_drawn = 0, levels_whole = 0;
    };
    Tally all, listed;
    const auto [ink_first, ink_last] = testsupport::text_ink("0123456789.,");
    // StochRSI's scale follows its values: like every such scale it draws no
    // levels, and its value labels stand as they are.
    struct Oscillator {
        const char* name;
        bool draws_levels;
    };
    for (const auto& [name, draws_levels] :
         {Oscillator{"KD", true}, Oscillator{"RSI", true}, Oscillator{"WMS", true}, Oscillator{"QuickKD", true},
          Oscillator{"StochRSI", false}, Oscillator{"MFR", true}, Oscillator{"PSY", true}, Oscillator{"RMI", true}}) {
        for (const Bars bars : {Bars::stock, Bars::index}) {
            testsupport::clear_test_home();
            const std::filesystem::path ini = chart::ta_parameter_path();
            std::filesystem::create_directories(ini.parent_path());
            std::ofstream(ini) << "[" << name << "_RefLine]\n20=clTeal,0,0\n30=clPurple,0,0\n70=clPurple,0,0\n"
                               << "80=clTeal,0,0\n";
            Chart chart(name);
            ASSERT_NE(chart.form, nullptr) << name;
            chart::IndicatorFormBase& f = *chart.form;
            ASSERT_EQ(f.ref_lines.size(), 4u) << name << ": the levels of the settings file";
            for (const int height : {chart::kChartLeastHeight, 90, 100, 120, 150, 156, 200, 250, 300, 400}) {
                const std::string tag =
                        std::string(name) + " over " + bars_name(bars) + " at " + std::to_string(height);
                SCOPED_TRACE(tag);
                if (height == chart::kChartLeastHeight)
                    load(chart, bars, height);
                else
                    resize(chart, height);
                ASSERT_TRUE(f.has_range);
                std::vector<Tally*> tallies{&all};
                if (bars == Bars::stock && (height == chart::kChartLeastHeight || height == 100 || height == 150 ||
                                            height == 200 || height == 400))
                    tallies.push_back(&listed);
                // The value labels the chart draws without levels.
                const chart::ref_lines set = f.ref_lines;
                f.ref_lines.clear();
                f.Paint_Map(false);
                std::set<std::pair<int, std::string>> without;
                for (std::size_t i = 0; i < f.axis_labels.drawn.size(); ++i)
                    if (f.axis_labels.drawn[i]) without.emplace(f.axis_labels.tops[i], f.axis_labels.texts[i]);
                f.ref_lines = set;
                f.Paint_Map(false);
                if (bars == Bars::stock && (height == chart::kChartLeastHeight || height == 150))
                    testsupport::save_shot(chart.form, std::string("levels_") + name + "_" + std::to_string(height));
                int label_x = 0;
                unsigned alignment = TA_RIGHT;
                f.Get_ValueLabelPos(label_x, alignment);
                ASSERT_EQ(alignment, static_cast<unsigned>(TA_RIGHT));
                const int top = f.y_top, bottom = f.y_top + f.plot_height;
                const int room_top = top - 5 + ink_first, room_bottom = bottom - 5 + ink_last;
                const auto rows_of = [](const std::string& text, int label_top) {
                    const auto ink = testsupport::text_ink(text);
                    return std::pair<int, int>{label_top + ink.first, label_top + ink.second};
                };
                const auto touch = [](std::pair<int, int> a, std::pair<int, int> b) {
                    return !(a.second + 1 < b.first || b.second + 1 < a.first);
                };
                // The levels' labels: shown where most of their strokes are.
                struct Seen {
                    const Level* level;
                    std::pair<int, int> rows;
                    testsupport::TextReading reading;
                    bool shown;
                };
                std::vector<Seen> seen;
                std::vector<std::pair<int, int>> shown_levels;
                std::string picture;
                // On WMS, whose scale reads 0 at the top, a level stands where the scale reads it.
                const bool upside_down = std::string(name) == "WMS";
                for (const Level& level : levels) {
                    if (!draws_levels || !(f.value_min < level.value && level.value < f.value_max)) continue;
                    const double at = upside_down ? 100 - level.value : level.value;
                    const int y = static_cast<int>(chart::value_to_pos(f.value_max, top, f.value_min, bottom, at));
                    int across = 0;
                    for (int x = f.x_left + 1; x < f.x_left + f.plot_width; ++x)
                        across += f.bmpMap->Canvas()->Pixels(x, y) == level.colour;
                    EXPECT_GT(across, f.plot_width / 2) << "the line of " << level.text;
                    const auto reading = testsupport::read_text(f, level.text, label_x, y - 5, kAqua);
                    const bool shown = 2 * reading.strokes_seen > reading.strokes;
                    seen.push_back({&level, rows_of(level.text, y - 5), reading, shown});
                    for (Tally* t : tallies) ++t->levels;
                    if (shown) shown_levels.push_back(seen.back().rows);
                    if (shown) picture += " " + std::string(level.text) + "@" + std::to_string(y - 5);
                }
                // A level left out stands outside the labels' rows or beside
                // one nearer the scale's middle (20 beside 30, 80 beside 70).
                const double middle = (f.value_max + f.value_min) / 2.0;
                for (const Seen& s : seen) {
                    const std::string text = s.level->text;
                    if (!s.shown) {
                        const bool outside = s.rows.first < room_top || s.rows.second > room_bottom;
                        const bool beside = std::any_of(seen.begin(), seen.end(), [&](const Seen& o) {
                            return o.shown && touch(o.rows, s.rows) &&
                                   std::fabs(o.level->value - middle) <= std::fabs(s.level->value - middle);
                        });
                        EXPECT_TRUE(outside || beside) << "the level " << text << " left out, where it fits";
                        continue;
                    }
                    for (Tally* t : tallies) {
                        ++t->levels_drawn;
                        t->levels_whole += s.reading.whole();
                    }
                    EXPECT_TRUE(s.reading.whole())
                            << "the level " << text << " at rows " << s.rows.first << ".." << s.rows.second << ": "
                            << s.reading.strokes_seen << " of " << s.reading.strokes << " strokes, "
                            << s.reading.ring_inked << " pixels touching its ink";
                    EXPECT_TRUE(s.rows.first >= room_top && s.rows.second <= room_bottom)
                            << "the level " << text << " outside the labels' rows";
                }
                for (std::size_t i = 0; i < f.axis_labels.drawn.size(); ++i)
                    if (f.axis_labels.drawn[i])
                        picture += " " + f.axis_labels.texts[i] + "@" + std::to_string(f.axis_labels.tops[i]);
                for (std::size_t i = 0; i < f.axis_labels.drawn.size(); ++i) {
                    if (!f.axis_labels.drawn[i]) continue;
                    const std::string& text = f.axis_labels.texts[i];
                    const int label_top = f.axis_labels.tops[i];
                    for (Tally* t : tallies) ++t->values_drawn;
                    const auto reading = testsupport::read_text(f, text, label_x, label_top, kAqua);
                    for (Tally* t : tallies) t->values_whole += reading.whole();
                    EXPECT_TRUE(reading.whole())
                            << "\"" << text << "\" at row " << label_top << ": " << reading.strokes_seen << " of "
                            << reading.strokes << " strokes, " << reading.ring_inked << " pixels touching its ink  ["
                            << picture << " ]";
                    EXPECT_TRUE(without.count({label_top, text})) << "\"" << text << "\" drawn only beside levels";
                }
                for (const auto& [label_top, text] : without) {
                    bool drawn = false;
                    for (std::size_t i = 0; i < f.axis_labels.drawn.size(); ++i)
                        drawn = drawn || (f.axis_labels.drawn[i] && f.axis_labels.tops[i] == label_top &&
                                          f.axis_labels.texts[i] == text);
                    if (drawn) continue;
                    // The level's label says the same at the same place.
                    const bool as_level = std::any_of(seen.begin(), seen.end(), [&](const Seen& o) {
                        return o.shown && o.level->text == text && o.rows == rows_of(text, label_top);
                    });
                    for (Tally* t : tallies) {
                        ++t->values_left_out;
                        t->values_as_levels += as_level;
                    }
                    const auto rows = rows_of(text, label_top);
                    EXPECT_TRUE(std::any_of(shown_levels.begin(), shown_levels.end(),
                                            [&](auto r) { return touch(r, rows); }))
                            << "\"" << text << "\" left out, where no level's label stands  [" << picture << " ]";
                }
            }
        }
    }
    for (const auto& [what, t] : {std::pair{"every case", all}, std::pair{"the stock at 84-400 px", listed}})
        std::printf(
                "%s: value labels drawn %d, whole %d (%d left out beside a level, %d of them where the level's "
                "label reads the same); levels %d, their labels drawn %d, whole %d\n",
                what, t.values_drawn, t.values_whole, t.values_left_out, t.values_as_levels, t.levels, t.levels_drawn,
                t.levels_whole);
}

// The labels of a value axis as the picture shows them, top to bottom:
// each run of ink in the label column read as the widest of `texts` that
// stands whole there (every stroke of it seen, nothing else touching its
// ink), written at the run's top; "" where none does.
struct ReadLabel {
    int top;
    std::string text;
};
std::vector<ReadLabel> read_labels(chart::IndicatorFormBase& f, const std::vector<std::string>& texts) {
    constexpr TColor kAqua = 0xFFFF00;
    int label_x = 0;
    unsigned alignment = TA_RIGHT;
    f.Get_ValueLabelPos(label_x, alignment);
    const testsupport::AxisPicture pic = testsupport::read_axis_picture(f);
    TBitmap scratch(10, 10);
    TCanvas* measure = scratch.Canvas();
    measure->Font()->Name = std::string("Arial");
    measure->Font()->Size = 9;
    std::vector<ReadLabel> out;
    for (const auto& run : pic.runs) {
        // The dates under the plot.
        if (run.first > f.y_top + f.plot_height - 5 + pic.ink_last) continue;
        ReadLabel label{run.first - pic.ink_first, ""};
        for (const std::string& text : texts)
            if (testsupport::read_text(f, text, label_x, label.top, kAqua).whole() &&
                measure->TextWidth(text) > measure->TextWidth(label.text))
                label.text = text;
        out.push_back(label);
    }
    return out;
}

// A trader's levels on WMS, whose scale reads 0 at the top and 100 at the
// bottom, stand where that scale reads them, and beside them KD's, whose
// scale reads 100 at the top: levels 20, 30, 70 and 80 (each its own
// colour) and 80 alone, set in the indicators' settings file, over the
// stock and the index, from the least height to 416 px. Read off the
// picture, every label of the axis reads the scale's value at its row, so
// the axis reads in order (WMS from 0.00 down to 100.00) and no text
// twice, the level 80 alone is labelled once, and each level's line lies
// across the plot at the row where the scale reads the level, none at its
// mirror. WMS drew and labelled each level where the scale reads 100
// minus it: at 148 px "0.00 / 80.00 / 70.00 / 50.00 / 30.00 / 20.00 /
// 100.00", and with 80 alone at 250 px "80.00" twice, at the rows of 20
// and of 80.
TEST(ValueAxisPicture, ATradersLevelsStandWhereTheScaleReadsThem) {
    struct Level {
        double value;
        const char* text;
        TColor colour;
        const char* name;
    };
    const std::vector<Level> four = {{20, "20.00", 0x808000, "clTeal"},
                                     {30, "30.00", 0x800080, "clPurple"},
                                     {70, "70.00", 0x008080, "clOlive"},
                                     {80, "80.00", 0x000080, "clMaroon"}};
    const std::vector<Level> alone = {{80, "80.00", 0x808000, "clTeal"}};
    // Every text the scale can write: its multiples of 0.5.
    std::vector<std::string> texts;
    for (int k = 0; k <= 200; ++k) texts.push_back(FormatFloat("#,##0.00", k * 0.5));
    for (const char* name : {"WMS", "KD"}) {
        const bool upside_down = std::string(name) == "WMS";
        for (const auto* set : {&four, &alone}) {
            for (const Bars bars : {Bars::stock, Bars::index}) {
                testsupport::clear_test_home();
                const std::filesystem::path ini = chart::ta_parameter_path();
                std::filesystem::create_directories(ini.parent_path());
                {
                    std::ofstream out(ini);
                    out << "[" << name << "_RefLine]\n";
                    for (const Level& level : *set) out << level.text << "=" << level.name << ",0,0\n";
                }
                Chart chart(name);
                ASSERT_NE(chart.form, nullptr) << name;
                chart::IndicatorFormBase& f = *chart.form;
                ASSERT_EQ(f.ref_lines.size(), set->size()) << name << ": the levels of the settings file";
                for (const int height : {chart::kChartLeastHeight, 99, 148, 200, 250, 300, 400, 416}) {
                    SCOPED_TRACE(std::string(name) + " with " + std::to_string(set->size()) + " levels over " +
                                 bars_name(bars) + " at " + std::to_string(height));
                    if (height == chart::kChartLeastHeight)
                        load(chart, bars, height);
                    else
                        resize(chart, height);
                    ASSERT_TRUE(f.has_range);
                    if (bars == Bars::stock && (height == 148 || height == 250))
                        testsupport::save_shot(chart.form, std::string("levels_read_") + name + "_" +
                                                                   std::to_string(set->size()) + "_" +
                                                                   std::to_string(height));
                    const int top = f.y_top, bottom = f.y_top + f.plot_height;
                    // What the scale reads at a row: 0 at the top row and 100
                    // at the bottom one on WMS, the other way up on KD.
                    const double per_row = 100.0 / (bottom - top);
                    const auto reads = [&](int row) {
                        const double down = (row - top) * per_row;
                        return upside_down ? down : 100 - down;
                    };
                    const std::vector<ReadLabel> labels = read_labels(f, texts);
                    std::string picture;
                    for (const ReadLabel& l : labels)
                        picture += (picture.empty() ? "" : " / ") + (l.text.empty() ? "?" : l.text);
                    SCOPED_TRACE("the axis reads " + picture);
                    ASSERT_GE(labels.size(), 2u);
                    std::set<std::string> seen;
                    double previous = NAN;
                    for (const ReadLabel& l : labels) {
                        ASSERT_FALSE(l.text.empty()) << "a label at row " << l.top << " reads no text of the scale";
                        const double value = number_of(l.text);
                        // Within the row a value is drawn at (its pixel cut
                        // down) and the row beside it.
                        EXPECT_LE(std::fabs(value - reads(l.top + 5)), 1.5 * per_row)
                                << "\"" << l.text << "\" at row " << l.top + 5 << ", where the scale reads "
                                << FormatFloat("0.00", reads(l.top + 5));
                        EXPECT_TRUE(seen.insert(l.text).second) << "\"" << l.text << "\" twice";
                        if (std::isfinite(previous)) {
                            EXPECT_TRUE(upside_down ? value > previous : value < previous)
                                    << "\"" << l.text << "\" after " << FormatFloat("0.00", previous);
                        }
                        previous = value;
                    }
                    if (set == &alone) {
                        EXPECT_EQ(seen.count("80.00"), 1u) << "the level 80's label";
                    }
                    // Each level's line across the plot at its row, in its
                    // colour; none at its mirror row.
                    TCanvas* c = f.bmpMap->Canvas();
                    const auto across = [&](int row, TColor colour) {
                        int most = 0;
                        for (int y = row - 1; y <= row + 1; ++y) {
                            int n = 0;
                            for (int x = f.x_left + 1; x < f.x_left + f.plot_width; ++x) n += c->Pixels(x, y) == colour;
                            most = std::max(most, n);
                        }
                        return most;
                    };
                    const auto row_of = [&](double value) {
                        const double down = upside_down ? value : 100 - value;
                        return top + static_cast<int>(down / 100 * (bottom - top));
                    };
                    for (const Level& level : *set) {
                        EXPECT_GT(across(row_of(level.value), level.colour), f.plot_width / 2)
                                << "the line of " << level.text << " at row " << row_of(level.value);
                        EXPECT_LT(across(row_of(100 - level.value), level.colour), f.plot_width / 4)
                                << "a line of " << level.text << " at row " << row_of(100 - level.value)
                                << ", where the scale reads " << 100 - level.value;
                    }
                }
            }
        }
    }
}

// Every line labelled where the labels' inks leave a blank row between
// them, and where lines must be left out, every second (third ...) line
// from 0, so the scale reads evenly: EOM over the index (-4,424,880 ..
// 737,480, whose top end lies off the grid summed from a 32-bit bottom)
// at 226 and 238 px, EOM over the cheap bars at 156 px and M3avg over the
// warrant at 170 (lines 10 rows apart), EOM over the cheap bars at 150 px
// (lines 9 rows apart: every second one).
TEST(ValueAxisPicture, EveryLineIsLabelledWhereTheLabelsFitElseEverySecond) {
    struct Row {
        const char* chart;
        Bars bars;
        int height;
        bool every;  // every line labelled, else every second (third ...)
    };
    for (const Row& row : {Row{"EOMMap", Bars::index, 226, true}, Row{"EOMMap", Bars::index, 238, true},
                           Row{"EOMMap", Bars::cheap, 156, true}, Row{"M3avgMap", Bars::warrant, 170, true},
                           Row{"EOMMap", Bars::cheap, 150, false}}) {
        const std::string tag =
                std::string(row.chart) + " over " + bars_name(row.bars) + " at " + std::to_string(row.height);
        testsupport::clear_test_home();
        Chart chart(row.chart);
        ASSERT_NE(chart.form, nullptr) << tag;
        load(chart, row.bars, row.height);
        chart::IndicatorFormBase& f = *chart.form;
        const std::string shown = drawn_labels(f);
        for (const std::string& fault : axis_faults(chart, row.height))
            ADD_FAILURE() << tag << ": " << fault << "  [" << shown << "]";
        const testsupport::AxisPicture pic = testsupport::read_axis_picture(f);
        const chart::AxisLabels& axis = f.axis_labels;
        // The places along the grid of the lines labelled, and of the 0 line.
        std::vector<long> at;
        long zero = -1;
        for (std::size_t g = 0; g < pic.grid_rows.size(); ++g) {
            for (std::size_t i = 0; i < axis.drawn.size() && i < axis.tops.size(); ++i) {
                if (!axis.drawn[i] || axis.tops[i] + 5 != pic.grid_rows[g]) continue;
                if (axis.texts[i] == "0.00") zero = static_cast<long>(g);
                at.push_back(static_cast<long>(g));
                break;
            }
        }
        ASSERT_GE(pic.grid_rows.size(), 8u) << tag;
        if (row.every) {
            EXPECT_EQ(at.size(), pic.grid_rows.size()) << tag << ": lines without a label  [" << shown << "]";
            continue;
        }
        ASSERT_GE(zero, 0) << tag << ": the 0 line has no label  [" << shown << "]";
        ASSERT_GE(at.size(), 4u) << tag << "  [" << shown << "]";
        // Between the ends, the labels every k lines from 0.
        const long k = at[2] - at[1];
        EXPECT_GE(k, 2) << tag;
        for (std::size_t j = 1; j + 1 < at.size(); ++j)
            EXPECT_EQ((at[j] - zero) % k, 0) << tag << ": the labels read unevenly  [" << shown << "]";
    }
}

// A line is left out only where its label cannot stand clear. TAPI's top
// end, raised above its top line, leaves that line no room: it alone has
// no label and every other line keeps its own (TAPI over the stock at 100,
// 150 and 250 px, the labels its scale read with before its lines were
// evened). EOM over the cheap bars at 154 px and M3avg over the warrant at
// 164, lines 10 rows apart but for the one beside the top end: every other
// line labelled. Six lines of an index at 100 px that cannot all be
// labelled keep the labels that stand clear, at their own lines (lines 0,
// 1, 3 and 5 from the bottom), as every second line would read no more
// evenly (lines 0, 2 and 5): ten price charts.
TEST(ValueAxisPicture, ALineIsLeftOutOnlyWhereItsLabelCannotStandClear) {
    struct Row {
        const char* chart;
        Bars bars;
        int height;
        const char* labels;  // top to bottom; none: every line but those beside an end
    };
    for (const Row& row : {
                 Row{"TAPIMap", Bars::stock, 250,
                     "64 / 61 / 59 / 56 / 54 / 52 / 50 / 48 / 46 / 43 / 41 / 39 / 37 / 35 / 33 / 30"},
                 Row{"TAPIMap", Bars::stock, 150, "65 / 60 / 55 / 51 / 47 / 43 / 38 / 34 / 30"},
                 Row{"TAPIMap", Bars::stock, 100, "67 / 59 / 52 / 44 / 37 / 29"},
                 Row{"EOMMap", Bars::cheap, 154, nullptr},
                 Row{"M3avgMap", Bars::warrant, 164, nullptr},
                 Row{"BOLMap", Bars::index, 100, "22,818 / 20,536 / 18,255 / 17,114"},
                 Row{"CDPMap", Bars::index, 100, "22,197 / 19,861 / 17,524 / 16,356"},
                 Row{"MAEMap", Bars::index, 100, "23,071 / 20,642 / 18,214 / 17,000"},
                 Row{"USAMap", Bars::index, 100, "22,781 / 20,383 / 17,985 / 16,786"},
                 Row{"WMAMap", Bars::index, 100, "22,781 / 20,383 / 17,985 / 16,786"},
                 Row{"MikeBaseMap", Bars::index, 100, "24,238 / 21,007 / 17,775 / 16,159"},
                 Row{"KCMap", Bars::index, 100, "22,074 / 19,972 / 17,870 / 16,818"},
                 Row{"MAEMap", Bars::narrow, 100, "24,496 / 23,240 / 21,984 / 21,356"},
                 Row{"PVTMap", Bars::narrow, 100, "22,144 / 21,569 / 20,993 / 20,706"},
                 Row{"PVTMap", Bars::cheap, 100, "764,382 / 748,118 / 731,855 / 723,723"},
         }) {
        const std::string tag =
                std::string(row.chart) + " over " + bars_name(row.bars) + " at " + std::to_string(row.height);
        testsupport::clear_test_home();
        Chart chart(row.chart);
        ASSERT_NE(chart.form, nullptr) << tag;
        load(chart, row.bars, chart::kChartLeastHeight);
        resize(chart, row.height);
        chart::IndicatorFormBase& f = *chart.form;
        const std::string shown = drawn_labels(f);
        for (const std::string& fault : axis_faults(chart, row.height))
            ADD_FAILURE() << tag << ": " << fault << "  [" << shown << "]";
        if (row.labels) {
            EXPECT_EQ(shown, row.labels) << tag;
            continue;
        }
        // Each line without a label: its text's ink within a blank row of
        // an end's label.
        const testsupport::AxisPicture pic = testsupport::read_axis_picture(f);
        const chart::AxisLabels& axis = f.axis_labels;
        const int top = f.y_top, bottom = f.y_top + f.plot_height;
        const auto ink_at = [&](int line) {
            for (std::size_t i = 0; i < axis.texts.size() && i < axis.tops.size(); ++i)
                if (!axis.texts[i].empty() && axis.tops[i] + 5 == line) {
                    const auto ink = testsupport::text_ink(axis.texts[i]);
                    return std::pair{line - 5 + ink.first, line - 5 + ink.second};
                }
            return std::pair{line - 5 + pic.ink_first, line - 5 + pic.ink_last};
        };
        ASSERT_GE(pic.grid_rows.size(), 8u) << tag;
        for (const int g : pic.grid_rows) {
            bool labelled = false;
            for (std::size_t i = 0; i < axis.drawn.size() && i < axis.tops.size(); ++i)
                labelled = labelled || (axis.drawn[i] && axis.tops[i] + 5 == g);
            if (labelled) continue;
            const auto [first, last] = ink_at(g);
            bool beside_an_end = false;
            for (const int end : {top, bottom}) {
                const auto [a, b] = ink_at(end);
                beside_an_end = beside_an_end || !(last + 1 < a || b + 1 < first);
            }
            EXPECT_TRUE(beside_an_end) << tag << ": the line at row " << g << " has no label  [" << shown << "]";
        }
    }
}

// The picture is read as a trader sees it: a grid line a row off the
// frame is the frame's, two lines a row apart inside the plot are two (a
// doubled grid line is seen).
TEST(ValueAxisPicture, TheReaderSeesADoubledGridLine) {
    testsupport::clear_test_home();
    Chart chart("MACDMap");
    ASSERT_NE(chart.form, nullptr);
    load(chart, Bars::stock, 250);
    chart::IndicatorFormBase& f = *chart.form;
    const int top = f.y_top, bottom = f.y_top + f.plot_height;
    const testsupport::AxisPicture drawn = testsupport::read_axis_picture(f);
    ASSERT_GE(drawn.grid_rows.size(), 4u);
    // A row inside the plot, two rows clear of every line, and the rows
    // beside the frame.
    int free_row = -1;
    for (int y = top + 3; y < bottom - 3 && free_row < 0; ++y)
        if (std::none_of(drawn.grid_rows.begin(), drawn.grid_rows.end(), [&](int g) { return std::abs(g - y) <= 2; }))
            free_row = y;
    ASSERT_GT(free_row, 0);
    TCanvas* c = f.bmpMap->Canvas();
    for (const int y : {free_row, free_row + 1, top + 1, bottom - 1})
        for (int x = f.x_left + f.plot_width - 10; x < f.x_left + f.plot_width; ++x) c->setPixels(x, y, 0x404040);
    const testsupport::AxisPicture pic = testsupport::read_axis_picture(f);
    const auto has = [&](int y) {
        return std::find(pic.grid_rows.begin(), pic.grid_rows.end(), y) != pic.grid_rows.end();
    };
    EXPECT_TRUE(has(free_row) && has(free_row + 1)) << "a doubled line read as one";
    EXPECT_TRUE(has(top) && !has(top + 1)) << "a line a row under the frame's top is the frame's";
    EXPECT_TRUE(has(bottom) && !has(bottom - 1)) << "a line a row over the frame's bottom is the frame's";
}

// A grid finer than the labels' whole points is labelled at every line in
// a rounder way that fits, each label reading nearest its own line: the
// lines of an index moving four points near 23,100 in tenths ("23103.5"),
// never whole points that name a neighbouring line nor every second line.
TEST(ValueAxisPicture, AFineGridIsLabelledAtEveryLineInARounderWay) {
    struct Row {
        const char* chart;
        int height;
    };
    for (const Row& row :
         {Row{"ALLIGATORMap", 400}, Row{"KCMap", 400}, Row{"MINRMap", 400}, Row{"PriceChannelMap", 400},
          Row{"SARMap", 400}, Row{"TowerMap", 400}, Row{"TypicalPriceMap", 400}, Row{"BOLMap", 400}}) {
        const std::string tag = std::string(row.chart) + " over narrow at " + std::to_string(row.height);
        testsupport::clear_test_home();
        Chart chart(row.chart);
        ASSERT_NE(chart.form, nullptr) << tag;
        load(chart, Bars::narrow, row.height);
        const std::string shown = drawn_labels(*chart.form);
        for (const std::string& f : axis_faults(chart, row.height))
            ADD_FAILURE() << tag << ": " << f << "  [" << shown << "]";
        const testsupport::AxisPicture pic = testsupport::read_axis_picture(*chart.form);
        const chart::AxisLabels& axis = chart.form->axis_labels;
        std::vector<int> labelled;
        for (std::size_t i = 0; i < axis.drawn.size() && i < axis.tops.size(); ++i)
            if (axis.drawn[i]) labelled.push_back(axis.tops[i] + 5);
        EXPECT_GE(pic.grid_rows.size(), 8u) << tag;
        for (const int g : pic.grid_rows)
            EXPECT_NE(std::find(labelled.begin(), labelled.end(), g), labelled.end())
                    << tag << ": the line at row " << g << " has no label  [" << shown << "]";
    }
}

// A sum near 1.76億 on a grid of 77萬 (PVT over an index moving a few
// points) in a room of 48 pixels: the hundredths of 億 write neighbouring
// lines alike ("1.74 | 1.74"), a rounder way of 萬 fits every line and
// reads each one nearest its own.
TEST(ValueAxisLabels, ASumOnAGridFinerThanItsUnitIsLabelledAtEveryLine) {
    TBitmap scratch(10, 10);
    TCanvas* c = scratch.Canvas();
    c->Font()->Name = std::string("Arial");
    c->Font()->Size = 9;
    std::vector<double> values;
    for (int k = 0; k <= 12; ++k) values.push_back(172e6 + k * 770000.0);
    values.push_back(static_cast<float>(values[12]));
    values.push_back(static_cast<float>(values[0]));
    const auto own = [](double v) { return FormatFloat("#,##0.00", v); };
    const chart::AxisLabels axis = chart::choose_axis_labels(c, values, 48, own, false, false, 2);
    ASSERT_EQ(axis.texts.size(), values.size());
    const double divisor = unit_divisor(axis.unit);
    std::string all = axis.unit;
    for (const std::string& t : axis.texts) all += " | " + t;
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_FALSE(axis.texts[i].empty()) << "the line of " << FormatFloat("#,##0", values[i]) << ": " << all;
        EXPECT_LE(c->TextWidth(axis.texts[i]), 48) << all;
        EXPECT_LT(std::fabs(number_of(axis.texts[i]) * divisor - values[i]), 385000 + 8)
                << "\"" << axis.texts[i] << "\" for " << FormatFloat("#,##0", values[i]) << ": " << all;
    }
}

// Grid lines a hundredth apart near 100,000 are lines of their own: each
// one written with a text of its own value, not "10.00" of 萬 for three
// lines; an end kept as a 32-bit float is its grid line's.
TEST(ValueAxisLabels, LinesAHundredthApartNear100000AreToldApart) {
    TBitmap scratch(10, 10);
    TCanvas* c = scratch.Canvas();
    c->Font()->Name = std::string("Arial");
    c->Font()->Size = 9;
    const std::vector<double> values{100000.01, 100000.02, 100000.03, static_cast<float>(100000.03),
                                     static_cast<float>(100000.01)};
    const auto own = [](double v) { return FormatFloat("#,##0.00", v); };
    // A room for "10.00" of 萬 but not for "100000.01", and one for both.
    for (const int room : {c->TextWidth("100000.01") - 1, c->TextWidth("100000.01")}) {
        const chart::AxisLabels axis = chart::choose_axis_labels(c, values, room, own, true, false, 2);
        ASSERT_EQ(axis.texts.size(), values.size());
        const double divisor = unit_divisor(axis.unit);
        std::string all;
        for (const std::string& t : axis.texts) all += t + " | ";
        int written = 0;
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (axis.texts[i].empty()) continue;
            ++written;
            // Nearer its own line than the lines a hundredth beside it.
            EXPECT_LT(std::fabs(number_of(axis.texts[i]) * divisor - values[i]), 0.005 + 0.0079)
                    << "room " << room << ": \"" << axis.texts[i] << "\" for " << FormatFloat("0.00", values[i])
                    << "  [" << axis.unit << " " << all << "]";
        }
        EXPECT_GT(written, 0) << "room " << room;
        // The ends are their lines'.
        EXPECT_EQ(axis.texts[3], axis.texts[2]) << all;
        EXPECT_EQ(axis.texts[4], axis.texts[0]) << all;
    }
}

// The legend beside the scale: every value whole in its label (the label's
// width measured in its own font), reading the bar's value, in 萬, 億 or 兆
// where its own format would not fit ("OBV 49,923.87億", not "87,103,337").
TEST(ValueAxisPicture, EveryLegendValueIsWholeInItsLabel) {
    TBitmap scratch(10, 10);
    TCanvas* measure = scratch.Canvas();
    const auto read = [](std::string text) {
        double unit = 1;
        for (const auto& [word, divisor] : {std::pair{"萬", 1e4}, {"億", 1e8}, {"兆", 1e12}})
            if (text.size() > 3 && text.compare(text.size() - 3, 3, word) == 0) {
                text.erase(text.size() - 3);
                unit = divisor;
            }
        return number_of(text) * unit;
    };
    for (const auto& registered : indicators::chart_forms())
        for (const Bars bars : {Bars::stock, Bars::index}) {
            const std::string tag = std::string(registered.name) + " over " + bars_name(bars);
            testsupport::clear_test_home();
            Chart chart(registered.name);
            ASSERT_NE(chart.form, nullptr) << tag;
            load(chart, bars, 250);
            chart::IndicatorFormBase& f = *chart.form;
            chart::BarReading r;
            const bool has_record = f.read_bar(f.cursor_seq, r) && r.valid;
            const auto& lines = f.config().lines;
            for (const auto& [id, row] : f.legend) {
                if (!row.lblValue || row.lblValue->Caption().empty()) continue;
                const std::string shown = row.lblValue->Caption();
                measure->Font()->Name = row.lblValue->Font()->Name;
                measure->Font()->Size = row.lblValue->Font()->Size;
                EXPECT_LE(measure->TextWidth(shown), row.lblValue->Width())
                        << tag << ": \"" << shown << "\" wider than its label";
                if (!has_record) continue;
                for (std::size_t i = 0; i < lines.size() && static_cast<int>(i) < r.count; ++i) {
                    const auto line = f.legend_by_line.find(lines[i].number);
                    if (line == f.legend_by_line.end() || line->second.lblValue != row.lblValue) continue;
                    const double value = f.shown_value(r.values[i]), reads = read(shown);
                    if (!std::isfinite(reads) || !std::isfinite(value)) continue;
                    // To its last digit: a whole number, or hundredths of its unit.
                    EXPECT_NEAR(reads, value, std::max(0.51, std::fabs(value) * 1e-4) + 0.006)
                            << tag << ": \"" << shown << "\" for " << FormatFloat("0.00", value);
                }
            }
        }
}

// A legend whose values are too wide for their labels writes them one way:
// a stock's volume of eleven digits beside averages of ten, all in the
// same unit ("成交量 123.46億" beside "均5 95.70億"), never one in 億 beside
// another in bare digits.
TEST(ValueAxisPicture, ALegendWritesItsValuesTooWideOneWay) {
    for (const int height : {chart::kChartLeastHeight, 250}) {
        SCOPED_TRACE(height);
        testsupport::clear_test_home();
        Chart chart("VOLMap");
        ASSERT_NE(chart.form, nullptr);
        load(chart, Bars::stock, height);
        auto& host = *chart.host;
        for (auto [key, bar] : host.bars) bar.tQ = 9123456789;
        host.bars[host.bars.newest_key()].tQ = 12345678901;
        ++host.serial.generation;
        chart.form->Load_Data(0);
        chart.form->Paint_Map(false);
        testsupport::save_shot(chart.form, "legend_one_way_" + std::to_string(height));
        std::set<std::string> units;
        int shown = 0;
        for (const auto& [id, row] : chart.form->legend) {
            if (!row.lblValue || row.lblValue->Caption().empty()) continue;
            const std::string text = row.lblValue->Caption();
            std::string unit;
            for (const char* word : {"萬", "億", "兆"})
                if (text.size() > 3 && text.compare(text.size() - 3, 3, word) == 0) unit = word;
            units.insert(unit);
            ++shown;
        }
        EXPECT_GE(shown, 2);
        EXPECT_EQ(units.size(), 1u) << "the values written more than one way";
        EXPECT_EQ(units.count(""), 0u) << "values of ten and eleven digits in bare digits";
    }
}

// VOL over an index, whose volumes are in 億 with their hundredths, in
// 1-minute bars and in day bars alike, from the least height up: minutes
// of 4 to 8 億 with the tallest 7.70, and a morning's minutes of 0.10 to
// 0.95 億; the tallest 39 bars before the newest, a rise. The scale's top
// reads at least the tallest column and every column stands inside the
// plot: with its top cut to 7 the column of 7.70 stood over the frame into
// the title, and with it cut to 0 the morning's columns ran up off the
// chart.
TEST(ValueAxisPicture, AnIndexsVolumeScaleHoldsItsTallestColumn) {
    struct Volumes {
        double lo, tallest;  // the others from lo up to a hundredth under the tallest
    };
    for (const Volumes& v : {Volumes{4.00, 7.70}, Volumes{0.10, 0.95}})
        for (const bool minutes : {true, false})
            for (const int height : {chart::kChartLeastHeight, 100, 150, 250, 400}) {
                const std::string tag = "VOL over 1000 of " + FormatFloat("0.00", v.lo) + " to " +
                                        FormatFloat("0.00", v.tallest) + " in " + (minutes ? "1-minute" : "day") +
                                        " bars at " + std::to_string(height);
                SCOPED_TRACE(tag);
                testsupport::clear_test_home();
                Chart chart("VOLMap");
                ASSERT_NE(chart.form, nullptr);
                auto& host = *chart.host;
                host.bars = minutes ? testsupport::chart_series::minute_bars("1000")
                                    : testsupport::chart_series::day_bars("1000");
                const int newest = host.bars.newest_key(), tallest = newest + 39;
                const int span = static_cast<int>(std::lround((v.tallest - v.lo) * 100));
                for (auto [key, bar] : host.bars) {
                    bar.tQ = v.lo + ((key - newest) * 37 % span) / 100.0;
                    bar.Change = (key - newest) % 2 ? 12.5 : -7.25;
                }
                host.bars[tallest].tQ = v.tallest;
                host.bars[tallest].Change = 31.4;
                show_bars(chart, "1000", true, height);
                chart::IndicatorFormBase& f = *chart.form;
                if (height == 150 || height == 400)
                    testsupport::save_shot(chart.form, "vol_index_" + FormatFloat("0", v.tallest * 100) +
                                                               (minutes ? "_minutes_" : "_days_") +
                                                               std::to_string(height));
                ASSERT_TRUE(f.has_range);
                ASSERT_TRUE(tallest >= f.view_start && tallest < f.view_start + f.view_count) << "the tallest in view";
                const std::string shown = drawn_labels(f);
                EXPECT_GE(f.value_max, static_cast<float>(v.tallest))
                        << "the plot's top under its tallest column  [" << shown << "]";
                // The top label, the one drawn highest, reads at least the
                // tallest.
                int top_label = -1;
                for (std::size_t i = 0; i < f.axis_labels.texts.size(); ++i)
                    if (i < f.axis_labels.drawn.size() && f.axis_labels.drawn[i] &&
                        (top_label < 0 ||
                         f.axis_labels.tops[i] < f.axis_labels.tops[static_cast<std::size_t>(top_label)]))
                        top_label = static_cast<int>(i);
                EXPECT_GE(top_label, 0) << "no scale";
                if (top_label >= 0) {
                    EXPECT_GE(number_of(f.axis_labels.texts[static_cast<std::size_t>(top_label)]), v.tallest)
                            << "the scale's top label  [" << shown << "]";
                }
                // No column's colour over the plot's top row: a rise's red, a
                // fall's green.
                TCanvas* c = f.bmpMap->Canvas();
                int over = 0;
                for (int y = 0; y < f.y_top; ++y)
                    for (int x = f.x_left; x <= f.x_left + f.plot_width; ++x)
                        over += c->Pixels(x, y) == clRed || c->Pixels(x, y) == clLime;
                EXPECT_EQ(over, 0) << "column pixels over the plot  [" << shown << "]";
                // The tallest column reaches up to its own row, under the top.
                const int x = f.bar_x(tallest);
                int column_top = -1;
                for (int y = f.y_top + f.plot_height - 1; y >= 0; --y)
                    if (c->Pixels(x, y) == clRed) column_top = y;
                EXPECT_GE(column_top, f.y_top) << "the tallest column over the plot";
            }
}

}  // namespace
}  // namespace indicatortest
