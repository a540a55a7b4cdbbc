// The value axes of the indicator charts as a trader reads them off the
// picture, over the bars of a stock at 510-730, an index at 17,700-22,400
// with its volume, a warrant at 0.33-0.74 and an index moving four points
// near 23,100, at the least height and at ordinary ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "chart/SkForm.h"
#include "chart_fixture.h"
#include "platform/StdCtrls.h"
#include "platform/SysUtils.h"
#include "sk_host_fixture.h"
#include "support/chart_series.h"
#include "support/test_home.h"

namespace indicatortest {
namespace {

enum class Bars { stock, index, warrant, narrow };

const char* bars_name(Bars b) {
    switch (b) {
        case Bars::stock: return "2330x10";
        case Bars::index: return "1000";
        case Bars::warrant: return "03123P";
        case Bars::narrow: return "narrow";
    }
    return "";
}

// The chart over the bars, at the height, painted.
void load(Chart& chart, Bars bars, int height) {
    auto& host = *chart.host;
    const std::string id = bars == Bars::narrow ? "1000" : bars == Bars::stock ? "2330" : bars_name(bars);
    host.bars = testsupport::chart_series::day_bars(id);
    if (bars == Bars::stock) {
        // 2330's prices of 51 to 73 made 510 to 730.
        for (auto [key, bar] : host.bars)
            for (double* p : {&bar.Open, &bar.High, &bar.Low, &bar.Close, &bar.Change}) *p *= 10;
    }
    if (bars == Bars::narrow) {
        // The index's prices laid over 23,100 to 23,104.
        double lo = 1e30, hi = -1e30;
        for (int k = 1; k <= 150; ++k) {
            const auto& b = host.bars[k];
            lo = std::min(lo, b.Low);
            hi = std::max(hi, b.High);
        }
        for (auto [key, bar] : host.bars)
            for (double* p : {&bar.Open, &bar.High, &bar.Low, &bar.Close})
                *p = 23100 + (std::clamp(*p, lo, hi) - lo) * 4 / (hi - lo);
    }
    // The chart keeps the host's stock record: the same record, new fields.
    host.sbase->set("stock_id", id);
    host.sbase->set("MT", bars == Bars::index || bars == Bars::narrow ? "9" : "1");
    host.stock_id = id;
    host.min_tick = host.view_start = host.cursor_key = host.bars.newest_key();
    host.max_tick = host.bars.oldest_key();
    host.page_bars = 150;
    ++host.serial.generation;
    host.setHeight(height);
    testsupport::process_events();
    chart.form->Load_Data(0);
    chart.form->Paint_Map(false);
}

double number_of(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), ','), text.end());
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    return end && *end == 0 && !text.empty() ? v : NAN;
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
    for (const Label& l : labels) {
        const double expected = a.value + (l.row - a.row) * per_row;
        // Within a row's worth of value, and the rounding of the label (a
        // price to its whole points, others to their last decimal).
        const std::size_t point = l.text.find('.');
        const int decimals = point == std::string::npos ? 0 : static_cast<int>(l.text.size() - point - 1);
        const double rounding = 0.5 * std::pow(10.0, -decimals) * divisor;
        if (!(std::fabs(l.value - expected) <= std::fabs(per_row) * 1.5 + 2 * rounding))
            fault("\"" + l.text + "\" at row " + std::to_string(l.row) + " where the scale reads " +
                  FormatFloat("0.00", expected / divisor));
    }
    // Every grid line labelled where the rows leave room for every label.
    std::vector<int> labelled;
    for (const Label& l : labels) labelled.push_back(l.row);
    bool room = true;
    for (std::size_t i = 1; i < pic.grid_rows.size(); ++i)
        room = room && pic.grid_rows[i] - pic.grid_rows[i - 1] > ink_height;
    if (height >= 150 && room && every_text)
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

// Every chart over every set of bars at every height: the table the
// faults were found on (WMS upside down, index volumes and OBV in a way
// too wide and cut, the unit among the labels, labels left out that
// touched nothing).
TEST(ValueAxisPicture, EveryChartReadsItsValuesAtTheirRows) {
    const std::vector<std::string> pictured = {"WMSMap", "VOLMap", "OBVMap", "PVTMap", "FIMap"};
    for (const auto& registered : indicators::chart_forms()) {
        const std::string name = registered.name;
        for (const Bars bars : {Bars::stock, Bars::index, Bars::warrant, Bars::narrow})
            for (const int height : {chart::kChartLeastHeight, 100, 156, 250, 400}) {
                const std::string tag = name + " over " + bars_name(bars) + " at " + std::to_string(height);
                testsupport::clear_test_home();
                Chart chart(name);
                ASSERT_NE(chart.form, nullptr) << name;
                load(chart, bars, height);
                if (std::find(pictured.begin(), pictured.end(), name) != pictured.end() && height != 100 &&
                    height != 400)
                    testsupport::save_shot(chart.form,
                                           "axis_" + name + "_" + bars_name(bars) + "_" + std::to_string(height));
                if (!chart.form->has_range || chart.form->axis_labels.texts.empty()) continue;
                for (const std::string& f : axis_faults(chart, height)) ADD_FAILURE() << tag << ": " << f;
            }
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

}  // namespace
}  // namespace indicatortest
