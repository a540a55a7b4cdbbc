#pragma once
// The indicator definitions of the moving-average price charts on the
// compute driver: USA, WMA, typical price, M3avg and MAE.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "chart/IndicatorForm.h"
#include "indicators/ArrayPass.h"
#include "indicators/ChartForm.h"
#include "indicators/DialogRows.h"
#include "indicators/MovingAverages.h"

namespace indicators {

// The chart of six averages over the bars, with the bar's own rows and the
// lowest-low and highest-high marks: USA's and WMA's.
template <class Record>
struct SixAverageChart {
    static constexpr chart::AxisKind axis = chart::AxisKind::price;
    static constexpr bool extreme_marks = true;
    // The six averages, then the bar's own rows.
    static inline const std::vector<chart::LineDef<Record>> lines =
            with_bar_rows<Record>({{1, "均", 0xFFFF00, &Record::ma1},
                                   {2, "均", 0x00FFFF, &Record::ma2, 1},
                                   {3, "均", 0xFF00FF, &Record::ma3, 2},
                                   {4, "均", 0x000080, &Record::ma4, 3},
                                   {5, "均", static_cast<TColor>(0x8000001B), &Record::ma5, 4},
                                   {6, "均", 0x800080, &Record::ma6, 5}},
                                  7);
    static constexpr std::array<int, 6> hidden_boxes{7, 8, 9, 10, 11, 12};
    // The layout's watch items: the six averages' boxes only.
    static constexpr int watch_rows = 6;
    static constexpr std::array<int, 1> volume_rows{12};
    static constexpr std::array<int, 6> trend_rows{1, 2, 3, 4, 5, 6};
    // The close and the change in the colour of the change.
    static constexpr std::array<int, 2> change_coloured_rows{10, 11};
    // Arrows as wide as the bars make them (2 px on the thinnest bars).
    static constexpr bool marks_follow_bar_width = true;
    static constexpr std::array<int, 6> setting_periods{0, 1, 2, 3, 4, 5};
    static constexpr chart::ShowTags show_tags = chart::ShowTags::flags;
    static constexpr chart::ArrowSwitch arrow_switch = chart::ArrowSwitch::cross_point;
};

struct USA_Base : chart::IndicatorRecord<6>, AverageLines {
    int x = 0;
};
struct USA : SixAverageChart<USA_Base> {
    using Record = USA_Base;
    static constexpr std::string_view cache_tag = "USA";
    static constexpr std::array<int, 6> fallback{5, 10, 20, 40, 60, 90};
    static constexpr int start_index = 1;
    static int lookback(const chart::FormulaPass<USA>& pass, const Record&) { return longest_period(pass); }
    using State = ArrayState<AverageLines>;
    static void transfer_fields(chart::SK_Buf_Base& buf, Record& r) {
        transfer_periods(buf, r);
        for (std::size_t k = 0; k < 6; ++k) buf.TransferFloat(r.at(k));
    }
    static void formula(chart::FormulaPass<USA>& pass, Record& r) {
        array_formula<AverageLines>(pass, r,
                                    [&](const BarSeries& s, std::span<AverageLines> out, std::size_t from, auto) {
                                        usa_formula(s, pass.periods(), out, from);
                                    });
    }
    static void mark(const Record& prev, Record& cur) { cur.signal = signal_text(average_lines_signal(prev, cur)); }
    // The chart.
    static constexpr std::string_view tag = "USA";
    // The form factory's caption.
    static constexpr const char* form_caption = "USA (美國線)";
    static constexpr const char* form_class = "TfrmUSAMap_Graph";
    static constexpr chart::BarStyle bar_style = chart::BarStyle::ohlc;
    // One cross-point switch, as the K-line chart keeps; the arrow-sign
    // switch, which has no box, stands on.
    static const chart::DialogRow& dialog() {
        static const chart::DialogRow row{.tag = "USA",
                                          .caption = "USA(美國線)",
                                          .periods = rows::six_averages(),
                                          .lines = rows::six_average_lines(),
                                          .arrow_sign_on = true,
                                          .cross_point_box = true};
        return row;
    }
};
using USAMap_Compute = chart::IndicatorCompute<USA>;
using TfrmUSAMap_Graph = ChartForm<USA>;

// The same layout as USA_Base.
struct WMA_Base : chart::IndicatorRecord<6>, AverageLines {
    int x = 0;
};
struct WMA : SixAverageChart<WMA_Base> {
    using Record = WMA_Base;
    static constexpr std::string_view cache_tag = "WMA";
    static constexpr std::array<int, 6> fallback{5, 10, 20, 40, 60, 90};
    static constexpr int start_index = 1;
    static int lookback(const chart::FormulaPass<WMA>& pass, const Record&) { return longest_period(pass); }
    using State = ArrayState<AverageLines>;
    static void transfer_fields(chart::SK_Buf_Base& buf, Record& r) {
        transfer_periods(buf, r);
        for (std::size_t k = 0; k < 6; ++k) buf.TransferFloat(r.at(k));
    }
    static void formula(chart::FormulaPass<WMA>& pass, Record& r) {
        array_formula<AverageLines>(pass, r,
                                    [&](const BarSeries& s, std::span<AverageLines> out, std::size_t from, auto) {
                                        wma_formula(s, pass.periods(), out, from);
                                    });
    }
    static void mark(const Record& prev, Record& cur) { cur.signal = signal_text(average_lines_signal(prev, cur)); }
    // The chart.
    static constexpr std::string_view tag = "WMA";
    // The form factory's caption.
    static constexpr const char* form_caption = "WMA (加權移動平均線)";
    static constexpr const char* form_class = "TfrmWMAMap_Graph";
    static constexpr chart::BarStyle bar_style = chart::BarStyle::candles;
    // One cross-point switch, as the K-line chart keeps; the arrow-sign
    // switch, which has no box, stands on.
    static const chart::DialogRow& dialog() {
        static const chart::DialogRow row{.tag = "WMA",
                                          .caption = "WMA(加權平均線)",
                                          .periods = rows::six_averages(),
                                          .lines = rows::six_average_lines(),
                                          .arrow_sign_on = true,
                                          .cross_point_box = true};
        return row;
    }
};
using WMAMap_Compute = chart::IndicatorCompute<WMA>;
using TfrmWMAMap_Graph = ChartForm<WMA>;

struct TypicalPrice_Base : chart::IndicatorRecord<3>, TypicalPriceValues {};
struct TypicalPrice {
    using Record = TypicalPrice_Base;
    static constexpr std::string_view cache_tag = "TypicalPrice";
    static constexpr std::array<int, 3> fallback{5, 10, 20};
    static constexpr int start_index = 1;
    static int lookback(const chart::FormulaPass<TypicalPrice>& pass, const Record&) { return longest_period(pass); }
    using State = ArrayState<TypicalPriceValues>;
    // The file carries the first two periods and averages only.
    static void transfer_fields(chart::SK_Buf_Base& buf, Record& r) {
        transfer_periods(buf, r, 2);
        transfer_floats(buf, {&r.at(0), &r.at(1)});
    }
    static bool cache_matches(const Record& r, const std::array<int, 3>& p) {
        return r.periods[0] == p[0] && r.periods[1] == p[1];
    }
    // A cached day keeps the file's first two averages; its typical price
    // and third average, which the file does not carry, come from the bars.
    static void complete_cached(chart::ResultMap<Record>& records, const std::array<int, 3>& periods) {
        if (records.empty()) return;
        std::vector<const chart::Data_Base*> bars;
        std::vector<int> keys;
        bars.reserve(records.size());
        keys.reserve(records.size());
        records.walk_to_newest(--records.end(), [&](int key, Record& r) {
            bars.push_back(r.bar);
            keys.push_back(key);
        });
        std::vector<TypicalPriceValues> values(bars.size());
        typical_price_formula(BarSeries{bars, keys}, periods, values, 0);
        std::size_t i = 0;
        records.walk_to_newest(--records.end(), [&](int, Record& r) {
            if (r.valid) {
                r.typical = values[i].typical;
                r.avg3 = values[i].avg3;
            }
            ++i;
        });
    }
    static void formula(chart::FormulaPass<TypicalPrice>& pass, Record& r) {
        array_formula<TypicalPriceValues>(
                pass, r, [&](const BarSeries& s, std::span<TypicalPriceValues> out, std::size_t from, auto) {
                    typical_price_formula(s, pass.periods(), out, from);
                });
    }
    static void mark(const Record& prev, Record& cur) { cur.signal = signal_text(typical_price_signal(prev, cur)); }
    // The chart.
    static constexpr std::string_view tag = "TypicalPrice";
    // The form factory's caption.
    static constexpr const char* form_caption = "Typical Price (典型價格)";
    static constexpr chart::BarStyle bar_style = chart::BarStyle::candles;
    static constexpr const char* form_class = "TfrmTypicalPriceMap_Graph";
    // The legend shows the values without trend arrows.
    static constexpr std::array<int, 0> trend_rows{};
    // The switches start off: a new or restored chart draws no arrows
    // until its dialog is confirmed.
    static constexpr bool switches_start_off = true;
    // Arrows as wide as the bars make them.
    static constexpr bool marks_follow_bar_width = true;
    static inline const std::vector<chart::LineDef<Record>> lines{{1, "均價", 0xFFFF00, &Record::avg1},
                                                                  {2, "均價", 0x00FFFF, &Record::avg2, 1},
                                                                  {3, "均價", 0xFF00FF, &Record::avg3, 2},
                                                                  {4, "典型", 0xFFFFFF, &Record::typical}};
    static const chart::DialogRow& dialog() {
        static const chart::DialogRow row{.tag = "TypicalPrice",
                                          .caption = "TypicalPrice(典型價格)",
                                          .periods = rows::short_middle_long(),
                                          .lines = {"短期天數", "中期天數", "長期天數", "典型價格"},
                                          .arrow_sign_box = true,
                                          .cross_point_box = true};
        return row;
    }
    static constexpr std::array<int, 3> chart_periods{5, 10, 20};
    // The rows' ids come from the chart's first periods and stay (99004 the
    // typical price), so the legend lists the lines in order whatever the
    // periods become.
    static int line_id(int number, const std::vector<int>&) {
        if (number < 1 || number > 3) return 99000 + number;
        return chart_periods[static_cast<std::size_t>(number - 1)] * 100 + number;
    }
    static std::string legend_name(int number, const std::vector<int>& p) {
        if (number == 4) return "典型";
        const std::size_t k = static_cast<std::size_t>(number - 1);
        return k < p.size() ? "均價" + std::to_string(p[k]) : "均價";
    }
    // P04 carries the long period again; no switch items.
    static constexpr std::array<int, 4> setting_periods{0, 1, 2, 2};
    static constexpr chart::ShowTags show_tags = chart::ShowTags::none;
    static constexpr std::array<int, 1> hidden_boxes{4};
    static std::string hint_values(const Record& r) {
        std::string text;
        const float avg[] = {r.avg1, r.avg2, r.avg3};
        for (std::size_t k = 0; k < 3; ++k)
            text += "均價" + FormatFloat("##0", r.periods[k]) + "：" + FormatFloat("#,##0.00", avg[k]) + "\n";
        return text + "典型" + FormatFloat("#,##0.00", r.typical) + "\n";
    }
};
using TypicalPriceMap_Compute = chart::IndicatorCompute<TypicalPrice>;
using TfrmTypicalPriceMap_Graph = ChartForm<TypicalPrice>;

struct M3avg_Base : chart::IndicatorRecord<1>, M3avgValues {
    int x_pos = 0;
};
struct M3avg {
    using Record = M3avg_Base;
    static constexpr std::string_view cache_tag = "M3avg";
    static constexpr std::array<int, 1> fallback{13};
    static constexpr int start_index = 1;
    static int lookback(const chart::FormulaPass<M3avg>&, const Record&) { return 13; }
    using State = ArrayState<M3avgValues>;
    static void transfer_fields(chart::SK_Buf_Base& buf, Record& r) {
        transfer_periods(buf, r);
        transfer_floats(buf, {&r.ma3, &r.ma6, &r.ma9, &r.ma12, &r.mean, &r.diff});
    }
    static void formula(chart::FormulaPass<M3avg>& pass, Record& r) {
        array_formula<M3avgValues>(pass, r, [](const BarSeries& s, std::span<M3avgValues> out, std::size_t from, auto) {
            m3avg_formula(s, out, from);
        });
    }
    static void mark(const Record& prev, Record& cur) { cur.signal = signal_text(m3avg_signal(prev, cur)); }
    // The chart.
    static constexpr std::string_view tag = "M3avg";
    // The form factory's caption.
    static constexpr const char* form_caption = "M3avg (Ｍ３多空指標線)";
    static constexpr const char* form_class = "TfrmM3avgMap_Graph";
    // The legend shows the values without trend arrows.
    static constexpr std::array<int, 0> trend_rows{};
    // The switches start off: a new or restored chart draws no arrows
    // until its dialog is confirmed.
    static constexpr bool switches_start_off = true;
    static inline const std::vector<chart::LineDef<Record>> lines{{1, "M3avg", 0xFFFF00, &Record::diff}};
    // No period to enter: the chart keeps its period. Its arrow-sign
    // switch has no box and stands on once the dialog is confirmed.
    static const chart::DialogRow& dialog() {
        static const chart::DialogRow row{.tag = "M3avg",
                                          .caption = "M3(Ｍ３多空指標)",
                                          .lines = {"M3"},
                                          .ref_line_editor = true,
                                          .ref_line_page = false,
                                          .arrow_sign_on = true};
        return row;
    }
    static constexpr std::array<int, 1> chart_periods{13};
    // A layout without a readable P01 restores the period 5; a period of 0
    // or less reads as 13.
    static constexpr std::array<int, 1> restore_periods{5};
    static constexpr std::array<int, 1> nonpositive_periods{13};
    // About 0, the one row always shown. The grid line at 0 is dotted like
    // the others, in grey.
    static constexpr bool symmetric_range = true;
    static constexpr bool grey_zero_grid = true;
    static constexpr std::array<int, 1> hidden_boxes{1};
    static constexpr bool periods_named_after_restore = true;
    static std::string hint_label(int, const std::vector<int>&) { return "M3avg"; }
    static constexpr const char* legend_format = "##0.##";
    static constexpr const char* hint_format = "##0.##";
};
using M3AvgMap_Compute = chart::IndicatorCompute<M3avg>;
using TfrmM3avgMap_Graph = ChartForm<M3avg>;

// periods: days, spread.
struct MAE_Base : chart::IndicatorRecord<2>, MaeValues {
    int x_pos = 0;
};
struct MAE {
    using Record = MAE_Base;
    static constexpr std::string_view cache_tag = "MAE";
    static constexpr std::array<int, 2> fallback{20, 5};
    static constexpr int start_index = 1;
    static int lookback(const chart::FormulaPass<MAE>& pass, const Record&) { return pass.period(0) + 1; }
    using State = ArrayState<MaeValues>;
    static void transfer_fields(chart::SK_Buf_Base& buf, Record& r) {
        transfer_periods(buf, r);
        transfer_floats(buf, {&r.middle, &r.upper, &r.lower});
    }
    static void formula(chart::FormulaPass<MAE>& pass, Record& r) {
        array_formula<MaeValues>(pass, r, [&](const BarSeries& s, std::span<MaeValues> out, std::size_t from, auto) {
            mae_formula(s, pass.period(0), pass.period(1), out, from);
        });
    }
    static void mark(const Record& prev, Record& cur) {
        cur.signal = signal_text(mae_signal(f32(prev.bar->Close), prev, f32(cur.bar->Close), cur));
    }
    // The chart, over the days' candles.
    static constexpr std::string_view tag = "MAE";
    // The form factory's caption.
    static constexpr const char* form_caption = "MAE (移動平均線通道)";
    static constexpr const char* form_class = "TfrmMAEMap_Graph";
    // The legend shows the values without trend arrows.
    static constexpr std::array<int, 0> trend_rows{};
    // The switches start off: a new or restored chart draws no arrows
    // until its dialog is confirmed.
    static constexpr bool switches_start_off = true;
    static constexpr chart::BarStyle bar_style = chart::BarStyle::candles;
    static inline const std::vector<chart::LineDef<Record>> lines{{1, "上", 0xFFFF00, &Record::upper},
                                                                  {2, "中", 0x00FFFF, &Record::middle},
                                                                  {3, "下", 0xFFFFFF, &Record::lower}};
    static const chart::DialogRow& dialog() {
        static const chart::DialogRow row{.tag = "MAE",
                                          .caption = "MAE(移動平均線通道)",
                                          .periods = {rows::days(), {"差幅: ", 1, true, "差幅太小!"}},
                                          .lines = {"上", "中", "下"},
                                          .arrow_sign_box = true};
        return row;
    }
    static constexpr std::array<int, 2> chart_periods{20, 5};
    // P01 and P02 carry the days, P03 the spread; no switch items; no hint.
    static constexpr std::array<int, 3> setting_periods{0, 0, 1};
    static constexpr chart::ShowTags show_tags = chart::ShowTags::none;
    static constexpr bool blank_hint = true;
    // Arrows sit beyond the bar and the outer lines.
    static double arrow_value(const Record& r, bool buy) {
        return buy ? std::min({r.bar->Low, r.bar->High, static_cast<double>(r.lower)})
                   : std::max({r.bar->Low, r.bar->High, static_cast<double>(r.upper)});
    }
};
using MAEMap_Compute = chart::IndicatorCompute<MAE>;
using TfrmMAEMap_Graph = ChartForm<MAE>;

}  // namespace indicators
