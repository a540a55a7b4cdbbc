#pragma once
// The indicator chart form every indicator shares (on SkForm): legend rows
// with up and down arrows, the date axis with the value range of the shown
// bars, the value axis with its grid and reference lines, the lines in their
// styles, the buy and sell arrows, the hint, the settings dialog and the
// settings string. An indicator's form is IndicatorChart<Def> over its
// compute definition (IndicatorCompute.h) with these chart members:
//
//   struct Fixture {                          // ... the compute members, then:
//       static constexpr std::string_view tag = "FixtureOSC";   // sections, help text
//       static inline const std::vector<chart::LineDef<Record>> lines{
//           {1, "OSC", 0xFFFF00, &Record::value}};  // number, name, colour, value[, period index, getter, kind]
//       static const chart::DialogRow& dialog();                 // its settings dialog's row
//       // Optional:
//       static constexpr std::array<int, 1> chart_periods{12};   // the chart's initial periods (default: fallback)
//       static int line_id(int number, const std::vector<int>& periods);          // default period * 100 + number
//       static std::string legend_name(int number, const std::vector<int>& periods);  // default name + period
//       static constexpr float range_start[2] = {0, 100};        // a bounded oscillator's starting range
//       static constexpr bool ref_lines_on_axis = true;          // draw "<tag>_RefLine" on the value axis
//       static double arrow_value(const Record& r, bool buy);    // where arrows sit (default: line 1)
//       static constexpr chart::BarStyle bar_style = chart::BarStyle::candles;  // bars under the lines
//       static constexpr chart::AxisKind axis = chart::AxisKind::oscillator;    // the value axis
//       static constexpr chart::ArrowSwitch arrow_switch = chart::ArrowSwitch::cross_point;  // marks' switch
//       static constexpr auto second_signal = &Record::line_signal;  // a crossing text, in outline,
//       static constexpr int second_signal_line = 2;                 // at this line, on 顯示交叉點
//       // The settings string: what P01, P02 ... carry (period indexes,
//       // chart::kTagNoPeriod for none), set_Data's periods for missing
//       // tags, and the switch items after pWATCH.
//       static constexpr std::array<int, 2> setting_periods{0, 1};
//       static constexpr std::array<int, 2> restore_periods{6, 4};
//       static constexpr std::array<int, 1> nonpositive_periods{6};  // for a period of 0 or less (default: restore_periods)
//       static constexpr chart::ShowTags show_tags = chart::ShowTags::flags_and_levels;
//       static constexpr const char* legend_format = "##0.00";  // legend values (default "#,##0.00")
//       static constexpr const char* hint_format = "##0.00";    // hint values (default "#,##0.00")
//       static constexpr int hint_height = 75;                  // default 60
//       static constexpr std::array<int, 2> trend_rows{1, 2};   // rows with trend arrows (default: all)
//       static constexpr bool switches_start_off = true;        // no switch on before the dialog's 確定,
//                                                               // whatever the settings file holds
//       static constexpr bool levels_start_at_zero = true;      // levels 0 and no zone colours before 確定
//       static constexpr bool dialog_is_read_only = true;       // 確定 or 取消, the dialog changes nothing
//       static std::string fresh_legend_name(int number, const std::vector<int>& periods);  // a new chart's
//                                                               // names, till a layout or the dialog names it
//       static constexpr bool periods_named_after_restore = true;  // legend "M3avg", "M3avg13" once restored
//       static constexpr bool marks_follow_bar_width = true;  // marks as wide as the bars give (not 8..32)
//       static constexpr bool dialog_keeps_own_levels = true;  // the dialog opens on its own levels each time
//       static std::string hint_label(int number, const std::vector<int>& periods);  // default legend name
//       static bool drawn(const Record& r);  // a valid record the form reads (default: every one)
//       static constexpr float axis_top_raise = 1;  // the rounded automatic axis's top raised by this
//       static constexpr bool grey_zero_grid = true;  // its grid line at 0 in grey
//       static constexpr bool solid_zero_grid = true;  // its grid line at 0 solid grey
//       static constexpr bool hint_names_chart_periods = true;  // hint names with the chart's periods, not the record's
//   };
//   using TfrmFixtureMap_Graph = chart::IndicatorChart<Fixture>;
//
// What every form keeps: readers use valid records only and insert none
// (range, lines, arrows, legend - blank - and hint - empty); no line maps
// onto an empty range and no value that is no finite number reaches a
// pixel; grid loops fix their line count first; the stored flags and levels
// are read at construction; set_Data never throws, and a watch or flag body
// that is no boolean keeps its row or flag (logged).
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "chart/IndicatorCompute.h"
#include "chart/IndicatorDialog.h"
#include "chart/LineStyles.h"
#include "chart/RefLines.h"
#include "chart/SkForm.h"
#include "core/NameValue.h"

namespace chart {

// How the form shows a line: joined points; a column per bar or a short
// level dash on each bar (nothing joined), which the indicator's own form
// draws; or a legend value alone (no drawing, no part in the value range).
enum class LineKind { line, histogram, value, dashes };

template <class Record>
struct LineDef {
    LineDef(int number_, std::string name_, TColor color_, float Record::*value_ = nullptr, int period_ = 0,
            double (*get_)(const Record&) = nullptr, LineKind kind_ = LineKind::line)
            : number(number_),
              name(std::move(name_)),
              color(color_),
              value(value_),
              period(period_),
              get(get_),
              kind(kind_) {}
    int number;                              // 1..99
    std::string name;                        // legend and hint name
    TColor color;                            // default colour
    float Record::*value = nullptr;          // the plotted value, or
    int period = 0;                          // index of the period the line follows
    double (*get)(const Record&) = nullptr;  // a getter, when set (arrays, values of another record)
    LineKind kind = LineKind::line;
};

// Bars drawn under the lines of a price chart; their highs and lows then
// widen the value range. Candles: red up, lime down, white flat.
enum class BarStyle { none, candles, ohlc };

// The value axis of a chart.
enum class AxisKind {
    automatic,       // the range of the shown values, rounded out to its step
    from_zero,       // the automatic axis from 0 (a step of at least 0.01)
    oscillator,      // fixed 0..100 about a solid 50, steps of 2.5 j
    inverted,        // the oscillator scale read upside down: labels 100 - v, 0 at the top
    plus_minus_100,  // fixed -100..100 about a solid 0, steps of 5 j
    about_100,       // symmetric about 100 with a whole half range, steps of 0.005 j
    about_0_whole,   // symmetric about a solid 0 with a whole half range, steps of 0.01 j
    price,           // the bars' open, high, low and close with the lines, 1.5 % margins
};

// The switch that shows a chart's marks (the record's signal text).
enum class ArrowSwitch { arrow_sign, cross_point, none };

// The switch items of the settings string after pWATCH.
enum class ShowTags {
    with_boxes,        // the three flags, where the dialog has a box for one of them
    none,              // no switch items
    flags,             // show_arrow_sign, show_over_buysell, show_cross_point
    flags_and_levels,  // the flags, then the two levels and the two colour names
};

// A P tag that carries no period (written as 0, read into nothing).
inline constexpr int kTagNoPeriod = -1;

// A legend row whose value has a format of its own.
struct RowFormat {
    int number;
    const char* format;
};

// What the shared form needs of one bar's record.
struct BarReading {
    static constexpr int kMaxLines = 16;
    static constexpr int kMaxPeriods = 8;
    bool valid = false;
    const std::string* signal = nullptr;
    const std::string* second_signal = nullptr;  // the crossing text drawn in outline
    const Data_Base* bar = nullptr;
    int count = 0;
    std::array<double, kMaxLines> values{};  // by line position (lines order)
    double arrow_buy = 0, arrow_sell = 0;
    double second_arrow = 0;   // where the crossing marks sit
    std::vector<int> periods;  // the periods the record was computed with
};

// The fixed part of an indicator's form, from its definition.
struct IndicatorChartConfig {
    struct Line {
        int number;
        std::string name;
        TColor color;
        int period;
        LineKind kind = LineKind::line;
    };
    std::string tag;
    DialogRow dialog;
    std::vector<Line> lines;
    std::vector<int> default_periods;
    std::function<int(int, const std::vector<int>&)> line_id;
    std::function<std::string(int, const std::vector<int>&)> legend_name;
    float range_lo = 1e30f, range_hi = -1e30f;
    bool ref_lines_on_axis = false;
    BarStyle bar_style = BarStyle::none;
    AxisKind axis = AxisKind::automatic;
    ArrowSwitch arrow_switch = ArrowSwitch::arrow_sign;
    bool second_signal = false;  // a second text, drawn while 顯示交叉點 is on
    // The settings string: P tag n carries period setting_periods[n - 1]
    // (kTagNoPeriod: none) and line style n; empty: one tag per line, its
    // line's period.
    std::vector<int> setting_periods;
    std::vector<int> restore_periods;      // set_Data's periods for missing tags (empty: the initial ones)
    std::vector<int> nonpositive_periods;  // set_Data's periods for a period of 0 or less (empty: as for missing tags)
    ShowTags show_tags = ShowTags::with_boxes;
    std::string value_format = "#,##0.00";  // legend values
    std::string hint_format = "#,##0.00";   // hint values
    int hint_height = 60;
    float axis_top_raise = 0;      // the automatic axis's rounded top raised by this
    bool grey_zero_grid = false;   // the automatic axis's grid line at 0 in grey (0x808080)
    bool solid_zero_grid = false;  // ... and solid
    std::vector<int> trend_rows;   // rows with trend arrows (empty: every line)
    bool trend_rows_given = false;
    std::function<std::string(int, const std::vector<int>&)> hint_label;  // default: the legend name
    bool hint_names_chart_periods = false;  // hint names with the chart's periods (false: the record's)
    std::vector<int> volume_rows;           // rows whose hint value is a whole volume ("#,###,##0")
    int watch_rows = 0;                     // the rows the watch tag lists, the first in line order (0: every row)
    bool switches_from_file = true;
    bool levels_from_dialog = true;  // a new chart's levels and zone colours: the dialog's (false: 0, none)
    bool dialog_read_only = false;   // Show_Setting shows the dialog and takes nothing back
    // A new chart's legend names, until a layout is restored or the dialog
    // confirmed (empty: the legend names).
    std::function<std::string(int, const std::vector<int>&)> fresh_legend_name;
    // The legend names the lines without their periods, save after a layout
    // was restored (a new chart and one just set in its dialog: "M3avg").
    bool periods_named_after_restore = false;
    bool columns_always =
            false;  // histograms drawn, and in the range, with their row unticked  // false: a new chart's switches are off until its dialog is confirmed
    // The marks' width, 1.5 x the bar's half width rounded up to a multiple
    // of 4, held between 8 and 32 pixels (false: as it comes, 2 for thin bars).
    bool marks_bounded = true;
    // The dialog opens with the chart's levels and zone colours (false: with
    // its own, every time).
    bool dialog_gets_levels = true;
};

// The labels of one value axis, all in one format that fits the room
// beside the plot and shows each value as it is: the chart's own labels,
// then without separators, then (prices) rounded to whole points with and
// without separators, then as whole numbers (when every value is one),
// then in 萬, 億 or 兆 (the unit above the top label). Labels whose own text
// carries a unit (`own_has_unit`) keep it: only its separators and then its
// decimals give way. A way passes over a line whose text would read nearer
// another line's value than its own (whole points on a grid finer than a
// point write "23,100" at 23,099.52 beside 23,100.16). Two values the axis
// holds as one are one: the last `float_ends` values are the axis's ends
// kept as 32-bit floats, each one with the grid line it stands for; grid
// lines a hundredth apart are two lines at any size.
// Where no such way fits every label, a rounder one that still reads every
// line nearest its own is taken (a tenth, "23103.5"; whole 萬, "17,626"),
// and only where none fits either does a way label every second (third
// ...) line, the others getting an empty text; a label wider than the room
// is never drawn. With `own_texts_only` the chart's own texts are the only
// way (the K-line's prices, whole points above 1,000): a line whose text
// would read nearer another line has no label.
struct AxisLabels {
    std::vector<double> values;
    std::vector<std::string> texts;  // by value
    std::string unit;                // "" or "(萬)", "(億)", "(兆)"
    // As drawn: each text's top row and whether it was drawn (whole in the
    // room and clear of its neighbours); the unit's top row (-1 without one).
    std::vector<int> tops;
    std::vector<bool> drawn;
    int unit_top = -1;
};
AxisLabels choose_axis_labels(TCanvas* c, const std::vector<double>& values, int room,
                              const std::function<std::string(double)>& own, bool prices = false,
                              bool own_has_unit = false, std::size_t float_ends = 0, bool own_texts_only = false);

// Colours 0..20 made white.
void init_color_table(std::map<int, TColor>& table);
// Font colour red above zero, white at zero, green below.
void set_updown_font_color(TControl* control, double value);
// The decimals of a volume: none; two for an index ("MT" 9, its volume in
// 億) up to 100000.
int volume_decimals(NameValue* stock, double value);
// The value with the decimals of a volume of its size.
void set_value_label(NameValue* stock, TLabel* label, double value);
// The arrow label of the row of line `line`: "↑" red, "↓" green, else a
// black blank; other rows untouched. The text set.
std::string trend_arrow_text(int line, int row_line, bool has_previous, TLabel* arrow, double current, double previous);
// "<pWATCH>True,False</pWATCH>" by line number; "" without rows.
std::string build_watch_tag(const std::map<int, SKObj_Base>& rows);

class IndicatorFormBase : public SkForm {
    VCL_CLASS(IndicatorFormBase, SkForm)
public:
    IndicatorFormBase(TComponent* owner, TPanel* panel, IndicatorChartConfig config);

    // --- SkForm slots ---
    void set_Data(const std::string& text) override;
    std::string get_setting() override;
    void Draw_DateAxis() override;
    void Draw_ValueAxis() override;
    void Draw_Map() override;
    void Show_BarValues(int bar) override;
    void Reset_Legend(bool) override {}
    // On a short chart the rows of values read only in the legend give way
    // first (MACD's two averages, KD's RSV), so the values of the lines
    // drawn stay; then the rows from the last.
    std::vector<int> legend_yield_order() const override;
    void Show_Setting() override;
    std::string Get_HintText(int bar, int& height) override;

    void SetStockId(const std::string& id) { computed_stock_id = id; }
    virtual std::size_t GetResultCount() const = 0;
    // The body of Draw_Map: bars (price charts), lines, arrows, the cursor's values.
    virtual void Redraw();
    virtual void DrawBars();
    virtual void DrawLines();
    virtual void DrawSignals();
    virtual void Draw_ReferenceLines();
    // The hint's lines of a bar's values after its date and time (each
    // line's legend name and value).
    virtual std::string hint_values(int bar, const BarReading& r) const;
    // The text of a value-axis label ("#,##0.00").
    virtual std::string value_label(double v) const;
    // The finest step the value-axis labels tell apart: a hundredth, a
    // whole unit where they are written as whole numbers.
    virtual double least_label_step() const { return 0.01; }
    // The value-axis labels are written in a unit of the chart's own, drawn
    // by the chart (no other unit is put beside them).
    virtual bool value_labels_carry_unit() const { return false; }
    // The settings dialog Show_Setting opens (the shared one of the row).
    virtual std::unique_ptr<TfrmIndicatorMap_Parameter> make_settings_dialog();

    // The record of a bar as the form reads it; false when there is none.
    virtual bool read_bar(int key, BarReading& out) const = 0;

    const IndicatorChartConfig& config() const { return config_; }
    // A line's legend row is shown (its check box ticked).
    bool line_shown(int number) const;

    bool has_range = false;
    // Every value and price in view is one, the range only the room a price
    // axis leaves about it (set by the date axis).
    bool padded_flat = false;
    // Every bar in view is at one price: the 32-bit noise of that price
    // (2^-20 of it), which the values computed from it carry; else 0 (set
    // by the date axis).
    double flat_bars_noise = 0;
    // The value axis's labels as last drawn: the grid's, then the top's and
    // the bottom's.
    AxisLabels axis_labels;
    std::string computed_stock_id;
    std::map<int, float> line_points, previous_points;
    std::map<int, TColor> color_table;
    LineStyleMap line_styles;
    std::string ini_path;
    chart::ref_lines ref_lines;
    std::map<int, SKObj_Base> legend_by_line;
    float value_max = 0, value_min = 0;
    std::vector<int> periods;
    bool show_arrow_sign = true, show_over_buysell = true, show_cross_point = true;
    float over_buy_level = 0, over_sell_level = 0;
    std::string over_buy_color, over_sell_color;

    // The value axis is one of prices (the bars drawn under the lines).
    bool price_axis() const { return config_.axis == AxisKind::price || config_.bar_style != BarStyle::none; }
    // The marks of the record's signal text are shown (the chart's switch).
    bool marks_shown() const;
    // A value as the legend and hint show it (an inverted scale reads 100 - v).
    double shown_value(double plotted) const;
    // The plotted value a level of the chart stands at: where the scale
    // reads the level (an inverted scale reads 100 - v at v).
    double level_position(double level) const;
    // The name of line `number` in the hint, with the record's periods.
    virtual std::string hint_name(int number, const BarReading& r) const;

protected:
    ParamMap param_map() const;
    void FormCreate();
    void Forget_Legend_Copies() override { legend_by_line.clear(); }
    void rename_legend();
    // A legend row's name as the chart stands (restored or not).
    std::string legend_text(int number) const;
    // A layout was restored since the chart was made or last set in its dialog.
    bool restored_ = false;
    // A layout was restored or the dialog confirmed since the chart was made.
    bool named_ = false;
    // A fixed or centred scale: centre +- limit, grid at centre +- k step.
    void draw_centred_axis(double centre, double limit, double step_unit, int max_j);
    // The labels of `axis_labels`, each at the row of the value it stands
    // at (`at`, the plotted values; empty: the values themselves): in
    // `order`, each one whole inside the room and clear of those kept before
    // it, the rest left out, every second (third ...) where they must be and
    // the first `anchors` kept first; the unit in the corner above the top
    // label. Of a chart that draws its levels on the axis, the levels'
    // labels first, a value label they would cut left out.
    void draw_value_labels(const std::vector<std::size_t>& order, std::size_t anchors, int label_x, unsigned alignment,
                           std::vector<double> at = {});
    int period_tag_count() const;
    int tag_period_index(int tag) const;

private:
    bool writes_show_flags() const;

    IndicatorChartConfig config_;
};

template <class Def>
class IndicatorChart : public IndicatorFormBase {
public:
    using Record = typename Def::Record;
    using Compute = IndicatorCompute<Def>;

    IndicatorChart(TComponent* owner, TPanel* panel) : IndicatorFormBase(owner, panel, make_config()) {}

    // Pages and layouts know a content form by its class name: each chart
    // is named after its definition ("TfrmKDMap_Graph"), not after the base.
    static const TMetaClass* StaticClass() {
        if constexpr (requires { Def::form_class; }) {
            static const TMetaClass meta{Def::form_class, IndicatorFormBase::StaticClass()};
            return &meta;
        } else {
            return IndicatorFormBase::StaticClass();
        }
    }
    const TMetaClass* ClassType() const override { return StaticClass(); }

    void Load_Data(int mode) override {
        if (!bars) return;
        const std::string stock = sbase ? sbase->get("stock_id") : std::string();
        compute->SetSource(stock, bars, tick_type, k_type == 1);
        compute->SetRange(mode, first_seq);
        compute->Compute(param_map());
        SetStockId(stock);
        results = compute->GetResultMap();
    }
    std::size_t GetResultCount() const override { return results ? results->size() : 0; }
    // The shared form draws each bar's candle, lines and arrow near the
    // bar; a form derived from it may draw more and repaints in full.
    std::optional<int> refreshed_oldest_key() const override {
        if (typeid(*this) != typeid(IndicatorChart) || !compute) return std::nullopt;
        return compute->refreshed_oldest();
    }
    void frame_marks(std::vector<double>& marks) const override {
        marks = {static_cast<double>(has_range), value_max, value_min};
    }
    bool read_bar(int key, BarReading& out) const override {
        if (!results) return false;
        const Record* r = results->find(key);
        if (!r) return false;
        out.valid = r->valid;
        if constexpr (requires { Def::drawn(*r); }) out.valid = out.valid && Def::drawn(*r);
        out.signal = &r->signal.str();
        out.bar = r->bar;
        out.count = static_cast<int>(std::min<std::size_t>(Def::lines.size(), BarReading::kMaxLines));
        for (int i = 0; i < out.count; ++i) {
            const auto& line = Def::lines[static_cast<std::size_t>(i)];
            out.values[static_cast<std::size_t>(i)] = line.get     ? line.get(*r)
                                                      : line.value ? static_cast<double>(r->*(line.value))
                                                                   : 0.0;
        }
        if constexpr (requires { Def::arrow_value(*r, true); }) {
            out.arrow_buy = Def::arrow_value(*r, true);
            out.arrow_sell = Def::arrow_value(*r, false);
        } else {
            out.arrow_buy = out.arrow_sell = out.count ? out.values[0] : 0;
        }
        if constexpr (requires { Def::second_signal; }) {
            const auto& text = r->*(Def::second_signal);
            if constexpr (std::is_same_v<std::decay_t<decltype(text)>, std::string>)
                out.second_signal = &text;
            else
                out.second_signal = &text.str();
            out.second_arrow = 0;
            for (int i = 0; i < out.count; ++i)
                if (Def::lines[static_cast<std::size_t>(i)].number == Def::second_signal_line)
                    out.second_arrow = out.values[static_cast<std::size_t>(i)];
        }
        out.periods.assign(r->periods.begin(), r->periods.end());
        return true;
    }

    std::unique_ptr<Compute> compute = std::make_unique<Compute>();
    const ResultMap<Record>* results = nullptr;

private:
    static IndicatorChartConfig make_config() {
        IndicatorChartConfig c;
        c.tag = std::string(Def::tag);
        c.dialog = Def::dialog();
        for (const auto& line : Def::lines)
            c.lines.push_back({line.number, line.name, line.color, line.period, line.kind});
        if constexpr (requires { Def::chart_periods; })
            c.default_periods.assign(Def::chart_periods.begin(), Def::chart_periods.end());
        else
            c.default_periods.assign(Def::fallback.begin(), Def::fallback.end());
        if constexpr (requires(const std::vector<int>& p) { Def::line_id(1, p); })
            c.line_id = [](int n, const std::vector<int>& p) { return Def::line_id(n, p); };
        if constexpr (requires(const std::vector<int>& p) { Def::legend_name(1, p); })
            c.legend_name = [](int n, const std::vector<int>& p) { return Def::legend_name(n, p); };
        if constexpr (requires { Def::range_start; }) {
            c.range_lo = Def::range_start[0];
            c.range_hi = Def::range_start[1];
        }
        if constexpr (requires { Def::ref_lines_on_axis; }) c.ref_lines_on_axis = Def::ref_lines_on_axis;
        if constexpr (requires { Def::bar_style; }) c.bar_style = Def::bar_style;
        if constexpr (requires { Def::axis; }) c.axis = Def::axis;
        if constexpr (requires { Def::arrow_switch; }) c.arrow_switch = Def::arrow_switch;
        if constexpr (requires { Def::second_signal; }) c.second_signal = true;
        if constexpr (requires { Def::setting_periods; })
            c.setting_periods.assign(Def::setting_periods.begin(), Def::setting_periods.end());
        if constexpr (requires { Def::restore_periods; })
            c.restore_periods.assign(Def::restore_periods.begin(), Def::restore_periods.end());
        if constexpr (requires { Def::nonpositive_periods; })
            c.nonpositive_periods.assign(Def::nonpositive_periods.begin(), Def::nonpositive_periods.end());
        if constexpr (requires { Def::show_tags; }) c.show_tags = Def::show_tags;
        if constexpr (requires { Def::legend_format; }) c.value_format = Def::legend_format;
        if constexpr (requires { Def::hint_format; }) c.hint_format = Def::hint_format;
        if constexpr (requires { Def::hint_height; }) c.hint_height = Def::hint_height;
        if constexpr (requires { Def::axis_top_raise; }) c.axis_top_raise = Def::axis_top_raise;
        if constexpr (requires { Def::grey_zero_grid; }) c.grey_zero_grid = Def::grey_zero_grid;
        if constexpr (requires { Def::solid_zero_grid; }) c.grey_zero_grid = c.solid_zero_grid = Def::solid_zero_grid;
        if constexpr (requires(const std::vector<int>& p) { Def::hint_label(1, p); })
            c.hint_label = [](int n, const std::vector<int>& p) { return Def::hint_label(n, p); };
        if constexpr (requires { Def::switches_start_off; }) c.switches_from_file = false;
        if constexpr (requires { Def::levels_start_at_zero; }) c.levels_from_dialog = false;
        if constexpr (requires { Def::dialog_is_read_only; }) c.dialog_read_only = true;
        if constexpr (requires(const std::vector<int>& p) { Def::fresh_legend_name(1, p); })
            c.fresh_legend_name = [](int n, const std::vector<int>& p) { return Def::fresh_legend_name(n, p); };
        if constexpr (requires { Def::hint_names_chart_periods; }) c.hint_names_chart_periods = true;
        if constexpr (requires { Def::periods_named_after_restore; }) c.periods_named_after_restore = true;
        if constexpr (requires { Def::columns_whatever_the_box; }) c.columns_always = true;
        if constexpr (requires { Def::marks_follow_bar_width; }) c.marks_bounded = false;
        if constexpr (requires { Def::dialog_keeps_own_levels; }) c.dialog_gets_levels = false;
        if constexpr (requires { Def::watch_rows; }) c.watch_rows = Def::watch_rows;
        if constexpr (requires { Def::volume_rows; })
            c.volume_rows.assign(Def::volume_rows.begin(), Def::volume_rows.end());
        if constexpr (requires { Def::trend_rows; }) {
            c.trend_rows.assign(Def::trend_rows.begin(), Def::trend_rows.end());
            c.trend_rows_given = true;
        }
        return c;
    }
};

}  // namespace chart
