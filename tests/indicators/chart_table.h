#pragma once
// One row for each indicator chart, held against the chart form over real
// bars by chart_table_test.cpp: the layout a new chart writes, how layouts
// open (periods, line looks, rows, switches, levels) and what they write
// back, the legend rows, the hint of a bar above 1,000, the switches and
// marks of a new chart (also with every switch stored on in the settings
// file), what an unchanged 確定 leaves, the marks' width and the lines the
// chart draws at a level.
//
// Every value in a row is written out as a trader sees it on that chart:
// its layout text, legend names and values, hint, marks and lines; nothing
// is read from the chart's definition. A member left empty is not checked
// for that chart (the chart shows nothing of it).
// Members are added with defaults only, so rows written before keep
// compiling; rows use designated initialisers:
//
//   {.form = "CDPMap",
//    .layout = tag("P01", "5,16776960,0,0") + ...,
//    .legend = {{.name = "AH"}, {.name = "NH", .format = "##0.00"}},
//    .fresh = Switches{.arrow = false, .marks = false}},
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "platform/Graphics.h"

namespace indicatortest {

// A legend value shown as a volume: whole, without separators.
inline constexpr const char* kWholeVolume = "volume";

// A legend row, in legend order.
struct LegendRow {
    std::string name;                   // in a new chart, with its period ("均5")
    std::string format;                 // its value's format ("##0.00", kWholeVolume); empty: not checked
    bool trend = false;                 // ↑/↓ beside the value as the value rises or falls
    bool change_coloured = false;       // the value red on a rise, white flat, green on a fall
    std::optional<TColor> colour = {};  // the value's one colour whatever the change (unchecked: empty)
};

// The line a P tag styles after a layout: its colour, pen style and width.
struct LineLook {
    int tag;  // 1 for P01
    TColor colour;
    int style = 0;
    int width = 0;
};

// The chart's switches, and whether they add marks or zones to its picture
// over the bars in view; a switch left unset is off, one set to
// std::nullopt (a switch the chart draws nothing for) and empty marks are
// not checked.
struct Switches {
    std::optional<bool> arrow = false;  // show_arrow_sign
    std::optional<bool> zones = false;  // show_over_buysell
    std::optional<bool> cross = false;  // show_cross_point
    std::optional<bool> marks = {};
};

// The over-bought and over-sold levels and their colour names.
struct Levels {
    float buy;
    float sell;
    std::string buy_colour;
    std::string sell_colour;
};

// The over-bought and over-sold levels alone.
struct LevelValues {
    float buy;
    float sell;
};

// A layout a new chart opens, and what it then holds.
struct Restore {
    std::string what;                  // what the case shows (named in a failure)
    std::string plain;                 // the layout, as plain text
    std::vector<int> periods = {};     // the chart's periods; empty: not checked
    std::vector<LineLook> looks = {};  // the lines' looks by P tag
    std::vector<bool> shown = {};      // the legend rows' boxes ticked, in legend order
    std::optional<Switches> switches = {};
    std::optional<Levels> levels = {};
    std::vector<std::string> legend = {};    // the legend names then
    bool writes_back = false;                // the chart writes `plain` again, unchanged
    std::optional<std::string> writes = {};  // the chart writes this
};

// A hint line after the date (and time) line: the label before the value
// ("均5：", "典型") and the value's format; the value is that of line `line`.
struct HintLine {
    int line;
    std::string label;
    std::string format;
};

// The hint of a bar whose prices are above 1,000.
struct Hint {
    std::vector<HintLine> lines = {};
    int height = 60;
    bool blank = false;       // the hint is empty
    bool more_after = false;  // text follows these lines (not checked)
};

// A horizontal line the chart draws at a value: its colour, dotted or solid.
struct LevelLine {
    double value;
    TColor colour;
    bool dotted;
};

struct ChartRow {
    std::string form;                   // the registered name, "USAMap"
    std::optional<std::string> layout;  // the layout a new chart writes, as plain text
    std::vector<Restore> restores = {};
    std::vector<LegendRow> legend = {};
    std::optional<Hint> hint = {};
    // The legend values and the hint checked on climbing bars (chart_fixture.h)
    // rather than on prices above 1,000: ratios of up and down moves reach
    // thousands there.
    bool climbing_bars = false;
    std::optional<Switches> fresh = {};  // a new chart's switches on a fresh installation
    // With every switch stored "1" in ini/TA_Parameter.ini, as a first
    // unchanged 確定 stores them: the switches of a new chart and of one
    // restored from its layout. Every row holds one.
    std::optional<Switches> stored_on = {};
    // A new chart's levels and zone colour names, whatever the settings
    // file holds (empty: not checked).
    std::optional<Levels> start_levels = {};
    // 確定 on the dialog with nothing changed: the chart's switches then
    // (empty: as they were, the layout too).
    std::optional<Switches> after_ok = {};
    // The levels after that 確定 (empty: as they were).
    std::optional<LevelValues> after_ok_levels = {};
    // The switches after an unchanged 確定 on a chart restored from its
    // layout with every switch item on and every switch stored "1" (empty:
    // as `after_ok` says).
    std::optional<Switches> after_restored_ok = {};
    bool check_ok = true;                // check the unchanged 確定 at all
    std::optional<int> mark_width = {};  // a buy mark's width on bars of half width 2 (its switch on)
    std::vector<LevelLine> level_lines = {};
    // The value-axis labels' format at index prices (the bars' prices
    // times 1,000, up to 20,250), without a unit (empty: not checked).
    std::optional<std::string> index_axis = {};
};

// A layout item, "<name>body</name>", and the three switch items.
inline std::string tag(const std::string& name, const std::string& body) {
    return "<" + name + ">" + body + "</" + name + ">";
}
inline std::string flags(bool arrow, bool zones, bool cross) {
    const auto b = [](bool v) { return std::string(v ? "True" : "False"); };
    return tag("show_arrow_sign", b(arrow)) + tag("show_over_buysell", b(zones)) + tag("show_cross_point", b(cross));
}

// "n,colour,style,width" of a P tag.
inline std::string look(int period, TColor colour, int style = 0, int width = 0) {
    return std::to_string(period) + "," + std::to_string(colour) + "," + std::to_string(style) + "," +
           std::to_string(width);
}

// A layout's P tags from (period, colour, style, width) in tag order.
struct Tag {
    int period;
    TColor colour;
    int style = 0;
    int width = 0;
};
inline std::string p_tags(const std::vector<Tag>& tags) {
    std::string out;
    char name[16];
    for (std::size_t i = 0; i < tags.size(); ++i) {
        std::snprintf(name, sizeof name, "P%02d", static_cast<int>(i) + 1);
        out += tag(name, look(tags[i].period, tags[i].colour, tags[i].style, tags[i].width));
    }
    return out;
}
inline std::vector<LineLook> looks_of(const std::vector<Tag>& tags) {
    std::vector<LineLook> out;
    for (std::size_t i = 0; i < tags.size(); ++i)
        out.push_back({static_cast<int>(i) + 1, tags[i].colour, tags[i].style, tags[i].width});
    return out;
}

// "True,False,..." of the items (a pWATCH tag's body).
inline std::string watch(std::initializer_list<bool> items) {
    std::string out;
    for (bool b : items) out += std::string(out.empty() ? "" : ",") + (b ? "True" : "False");
    return out;
}

// Legend rows of one format, without ↑/↓ or with them.
inline std::vector<LegendRow> rows(const std::vector<std::string>& names, const std::string& format,
                                   bool trend = false) {
    std::vector<LegendRow> out;
    for (const std::string& name : names) out.push_back({.name = name, .format = format, .trend = trend});
    return out;
}

// The bar rows after a price chart's lines: 開盤, 最高, 最低, then 收盤 and
// 漲跌 in the colour of the change, then 成交量 as a whole volume.
inline std::vector<LegendRow> with_bar_rows(std::vector<LegendRow> lines) {
    for (const char* name : {"開盤", "最高", "最低"}) lines.push_back({.name = name, .format = "#,##0.00"});
    lines.push_back({.name = "收盤", .format = "#,##0.00", .change_coloured = true});
    lines.push_back({.name = "漲跌", .format = "#,##0.00", .change_coloured = true});
    lines.push_back({.name = "成交量", .format = kWholeVolume});
    return lines;
}

// The rows, by the families of charts.
// The averages, the channels and bands, the stop levels and the stochastics.
std::vector<ChartRow> chart_rows_averages_bands();
// The relative-strength and momentum oscillators, Aroon and the swing
// indexes, the volume lines, the pressure ratios and the money-flow charts.
std::vector<ChartRow> chart_rows_oscillators_volume();
// The deviation and bull-and-bear-power charts, the composite and sentiment
// oscillators and the direction and volatility charts.
std::vector<ChartRow> chart_rows_deviation_direction();

}  // namespace indicatortest
