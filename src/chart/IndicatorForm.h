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

// What the shared form needs of one bar's record.
struct BarReading {
    static constexpr int kMaxLines = 16;
    bool valid = false;
    const std::string* signal = nullptr;
    const Data_Base* bar = nullptr;
    int count = 0;
    std::array<double, kMaxLines> values{};  // by line position (lines order)
    double arrow_buy = 0, arrow_sell = 0;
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
};

// Colours 0..20 made white.
void init_color_table(std::map<int, TColor>& table);
// Font colour red above zero, white at zero, green below.
void set_updown_font_color(TControl* control, double value);
// The value with no decimals; two decimals for an index ("MT" 9) up to 100000.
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
    // The settings dialog Show_Setting opens (the shared one of the row).
    virtual std::unique_ptr<TfrmIndicatorMap_Parameter> make_settings_dialog();

    // The record of a bar as the form reads it; false when there is none.
    virtual bool read_bar(int key, BarReading& out) const = 0;

    const IndicatorChartConfig& config() const { return config_; }
    // A line's legend row is shown (its check box ticked).
    bool line_shown(int number) const;

    bool has_range = false;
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

protected:
    ParamMap param_map() const;
    void FormCreate();
    void Forget_Legend_Copies() override { legend_by_line.clear(); }
    void rename_legend();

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
        return c;
    }
};

}  // namespace chart
