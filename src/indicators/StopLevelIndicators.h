#pragma once
// The indicator definitions of the support, resistance and turning-point
// levels on the compute driver: CDP, MikeBase, parabolic SAR, three check
// points and tower.
#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "chart/IndicatorForm.h"
#include "indicators/ArrayPass.h"
#include "indicators/ChartForm.h"
#include "indicators/DialogRows.h"
#include "indicators/MovingAverages.h"
#include "indicators/StopLevels.h"
#include "platform/SysUtils.h"

namespace indicators {

struct CDP_Base : chart::IndicatorRecord<1>, CdpValues {
    int bar_x = 0;
};
struct CDP {
    using Record = CDP_Base;
    static constexpr std::string_view cache_tag = "CDP";
    static constexpr std::array<int, 1> fallback{20};
    static constexpr int start_index = 1;
    static int lookback(const chart::FormulaPass<CDP>&, const Record&) { return 2; }
    using State = ArrayState<CdpValues>;
    static void transfer_fields(chart::SK_Buf_Base& buf, Record& r) {
        transfer_periods(buf, r);
        transfer_floats(buf, {&r.Pt, &r.AH, &r.NH, &r.CDP, &r.NL, &r.AL});
    }
    static void formula(chart::FormulaPass<CDP>& pass, Record& r) {
        array_formula<CdpValues>(pass, r, [](const BarSeries& s, std::span<CdpValues> out, std::size_t from, auto) {
            cdp_formula(s, out, from);
        });
    }
    // The chart, over the days' candles.
    static constexpr std::string_view tag = "CDP";
    // The form factory's caption.
    static constexpr const char* form_caption = "CDP (逆勢操作系統)";
    static constexpr const char* form_class = "TfrmCDPMap_Graph";
    // The legend shows the values without trend arrows.
    static constexpr std::array<int, 0> trend_rows{};
    static constexpr chart::BarStyle bar_style = chart::BarStyle::candles;
    static inline const std::vector<chart::LineDef<Record>> lines{{1, "最高", 0x008000, &Record::AH},
                                                                  {2, "近高", 0xFF00FF, &Record::NH},
                                                                  {3, "需求", 0x00FFFF, &Record::CDP},
                                                                  {4, "近低", 0xFF00FF, &Record::NL},
                                                                  {5, "最低", 0x008000, &Record::AL}};
    static const chart::DialogRow& dialog() {
        static const chart::DialogRow row{.tag = "CDP",
                                          .caption = "CDP(逆勢指標)",
                                          .periods = {rows::days()},
                                          .lines = {"最高價", "近高價", "需求價", "近低價", "最低價"}};
        return row;
    }
    static constexpr std::array<int, 1> chart_periods{20};
    // The levels are read off the legend; the chart has no hover hint.
    static constexpr bool blank_hint = true;
};
using CDPMap_Compute = chart::IndicatorCompute<CDP>;
using TfrmCDPMap_Graph = ChartForm<CDP>;

struct MikeBase_Base : chart::IndicatorRecord<1>, MikeBaseValues {
    int bar_x = 0;
};
struct MikeBase {
    using Record = MikeBase_Base;
    static constexpr std::string_view cache_tag = "MikeBase";
    static constexpr std::array<int, 1> fallback{5};
    static constexpr int start_index = 2;
    static int lookback(const chart::FormulaPass<MikeBase>& pass, const Record&) { return pass.period(0) + 1; }
    using State = ArrayState<MikeBaseValues>;
    static void transfer_fields(chart::SK_Buf_Base& buf, Record& r) {
        transfer_periods(buf, r);
        transfer_floats(buf, {&r.strong_resistance, &r.middle_resistance, &r.initial_resistance, &r.initial_support,
                              &r.middle_support, &r.strong_support});
    }
    static void formula(chart::FormulaPass<MikeBase>& pass, Record& r) {
        array_formula<MikeBaseValues>(pass, r,
                                      [&](const BarSeries& s, std::span<MikeBaseValues> out, std::size_t from, auto) {
                                          mike_base_formula(s, pass.period(0), out, from);
                                      });
    }
    static void mark(const Record& prev, Record& cur) {
        cur.signal = signal_text(band_signal(f32(prev.bar->Close), prev.strong_resistance, prev.strong_support,
                                             f32(cur.bar->Close), cur.strong_resistance, cur.strong_support));
    }
    // The chart, over the days' candles.
    static constexpr std::string_view tag = "MikeBase";
    // The form factory's caption.
    static constexpr const char* form_caption = "MikeBase (麥克指標)";
    static constexpr const char* form_class = "TfrmMikeBaseMap_Graph";
    // The legend shows the values without trend arrows.
    static constexpr std::array<int, 0> trend_rows{};
    // The switches start off: a new or restored chart draws no arrows
    // until its dialog is confirmed.
    static constexpr bool switches_start_off = true;
    static constexpr chart::BarStyle bar_style = chart::BarStyle::candles;
    static inline const std::vector<chart::LineDef<Record>> lines{
            {1, "強壓", 0xFFFF00, &Record::strong_resistance},  {2, "中壓", 0x00FFFF, &Record::middle_resistance},
            {3, "初壓", 0xFFFFFF, &Record::initial_resistance}, {4, "初撐", 0xFFFFFF, &Record::initial_support},
            {5, "中撐", 0x00FFFF, &Record::middle_support},     {6, "強撐", 0xFFFF00, &Record::strong_support}};
    static const chart::DialogRow& dialog() {
        static const chart::DialogRow row{.tag = "MikeBase",
                                          .caption = "MikeBase(麥克指標)",
                                          .periods = {rows::days()},
                                          .lines = {"強壓", "中壓", "初壓", "初撐", "中撐", "強撐"},
                                          .arrow_sign_box = true};
        return row;
    }
    static constexpr chart::ShowTags show_tags = chart::ShowTags::none;
    static constexpr std::array<int, 1> chart_periods{5};
    // As CDP: no hover hint.
    static constexpr bool blank_hint = true;
    // Arrows sit beyond the bar and the outer lines.
    static double arrow_value(const Record& r, bool buy) {
        return buy ? std::min({r.bar->Low, r.bar->High, static_cast<double>(r.strong_support)})
                   : std::max({r.bar->Low, r.bar->High, static_cast<double>(r.strong_resistance)});
    }
};
using MikeBaseMap_Compute = chart::IndicatorCompute<MikeBase>;
using TfrmMikeBaseMap_Graph = ChartForm<MikeBase>;

struct SAR_Base : chart::IndicatorRecord<1>, SarValues {
    int bar_x = 0;
    // "多" long, "空" short, "" not computed.
    std::string trend_text() const { return trend > 0 ? "多" : trend < 0 ? "空" : ""; }
};
struct SAR {
    using Record = SAR_Base;
    static constexpr std::string_view cache_tag = "SAR";
    static constexpr std::array<int, 1> fallback{4};
    static constexpr int start_index = 1;
    // A refresh chains from the record before it; one without a trend (a
    // cached day) sends the walk further back.
    static int lookback(const chart::FormulaPass<SAR>& pass, const Record& first) {
        const Record* older = pass.older(first);
        return older && older->trend != 0 ? pass.period(0) + 2 : -1;
    }
    using State = ArrayState<SarValues>;
    static void transfer_fields(chart::SK_Buf_Base& buf, Record& r) {
        transfer_periods(buf, r);
        buf.TransferFloat(r.sar);
    }
    // A cached day keeps its SAR but carries no trend, acceleration or
    // extreme, so it seeds nothing: the bars after it chain from the newest
    // computed day, or from the oldest bar.
    static bool from_cache(Record& r) {
        r.trend = 0;
        return true;
    }
    static void formula(chart::FormulaPass<SAR>& pass, Record& r) {
        array_formula<SarValues>(pass, r, [&](const BarSeries& s, std::span<SarValues> out, std::size_t from, auto) {
            sar_formula(s, pass.period(0), out, from);
        });
    }
    // The chart, over the days' candles.
    static constexpr std::string_view tag = "SAR";
    // The form factory's caption.
    static constexpr const char* form_caption = "SAR (拋物線轉向系統 Stop And Reverse)";
    static constexpr const char* form_class = "TfrmSARMap_Graph";
    // The legend shows the values without trend arrows.
    static constexpr std::array<int, 0> trend_rows{};
    // The switches start off: a new or restored chart draws no arrows
    // until its dialog is confirmed.
    static constexpr bool switches_start_off = true;
    static constexpr chart::BarStyle bar_style = chart::BarStyle::candles;
    static inline const std::vector<chart::LineDef<Record>> lines{
            {1, "SAR", 0xFFFF00, &Record::sar, 0, nullptr, chart::LineKind::dashes}};
    // One level dash a bar: the stop is a point, not a path.
    static constexpr std::array<int, 1> hidden_boxes{1};
    // The hint ends with the trend, "多" or "空".
    static std::string hint_tail(const Record& r) { return r.trend_text(); }
    static const chart::DialogRow& dialog() {
        static const chart::DialogRow row{.tag = "SAR",
                                          .caption = "SAR(拋物線轉向)",
                                          .periods = {rows::trading_days()},
                                          .too_small = "輸入天數太小!",
                                          .lines = {"SAR"},
                                          .ref_line_editor = true,
                                          .ref_line_page = false,
                                          .arrow_sign_box = true};
        return row;
    }
    static constexpr chart::ShowTags show_tags = chart::ShowTags::none;
    // Legend values "##0.##", axis labels without thousands separators.
    static constexpr const char* legend_format = "##0.##";
    static constexpr const char* axis_format = "##0.00";
    static constexpr const char* hint_format = "##0.##";
    static constexpr std::array<int, 1> chart_periods{4};
};
using SARMap_Compute = chart::IndicatorCompute<SAR>;
using TfrmSARMap_Graph = ChartForm<SAR>;

struct ThreeCheckPoint_Base : chart::IndicatorRecord<1>, ThreeCheckPointValues {
    int pixel_x = 0;
};
struct ThreeCheckPoint {
    using Record = ThreeCheckPoint_Base;
    static constexpr std::string_view cache_tag = "ThreeCheckPoint";
    static constexpr std::array<int, 1> fallback{1};
    static constexpr int start_index = 1;
    static int lookback(const chart::FormulaPass<ThreeCheckPoint>&, const Record&) { return 2; }
    using State = ArrayState<ThreeCheckPointValues>;
    static void transfer_fields(chart::SK_Buf_Base& buf, Record& r) {
        transfer_periods(buf, r);
        transfer_floats(buf, {&r.middle, &r.upper, &r.lower});
    }
    static void formula(chart::FormulaPass<ThreeCheckPoint>& pass, Record& r) {
        array_formula<ThreeCheckPointValues>(
                pass, r, [](const BarSeries& s, std::span<ThreeCheckPointValues> out, std::size_t from, auto) {
                    three_check_point_formula(s, out, from);
                });
    }
    static void mark(const Record& prev, Record& cur) {
        cur.signal = signal_text(
                band_signal(f32(prev.bar->Close), prev.upper, prev.lower, f32(cur.bar->Close), cur.upper, cur.lower));
    }
    // The chart, over the days' candles.
    static constexpr std::string_view tag = "ThreeCheckPoint";
    // The form factory's caption.
    static constexpr const char* form_caption = "Three Checkpoint Price (三關價)";
    static constexpr const char* form_class = "TfrmThreeCheckPointMap_Graph";
    static constexpr chart::BarStyle bar_style = chart::BarStyle::candles;
    static inline const std::vector<chart::LineDef<Record>> lines{{1, "上", 0xFFFF00, &Record::upper},
                                                                  {2, "中", 0x00FFFF, &Record::middle},
                                                                  {3, "下", 0xFFFFFF, &Record::lower}};
    static const chart::DialogRow& dialog() {
        static const chart::DialogRow row{.tag = "ThreeCheckPoint",
                                          .caption = "ThreeCheckPoint(三關價)",
                                          .periods = {{"天數: ", 0, false}},
                                          .lines = {"上", "中", "下"},
                                          .arrow_sign_box = true};
        return row;
    }
    static constexpr chart::ShowTags show_tags = chart::ShowTags::none;
    static constexpr std::array<int, 1> chart_periods{1};
    // No arrows before the dialog's 確定, also after a layout (which holds
    // no switch); arrows as wide as the bars make them; bare legend values.
    static constexpr bool switches_start_off = true;
    static constexpr bool marks_follow_bar_width = true;
    static constexpr std::array<int, 0> trend_rows{};
    static constexpr const char* hint_format = "##0.00";
    // The legend names carry the period ("上1"), the hint's do not.
    static std::string hint_label(int number, const std::vector<int>&) {
        static const char* const names[] = {"上", "中", "下"};
        return number >= 1 && number <= 3 ? names[number - 1] : "";
    }
    // Arrows sit beyond the bar and the outer lines.
    static double arrow_value(const Record& r, bool buy) {
        return buy ? std::min({r.bar->Low, r.bar->High, static_cast<double>(r.lower)})
                   : std::max({r.bar->Low, r.bar->High, static_cast<double>(r.upper)});
    }
};
using ThreeCheckPointMap_Compute = chart::IndicatorCompute<ThreeCheckPoint>;
using TfrmThreeCheckPointMap_Graph = ChartForm<ThreeCheckPoint>;

struct Tower_Base : chart::IndicatorRecord<3>, TowerValues {};
struct Tower {
    using Record = Tower_Base;
    static constexpr std::string_view cache_tag = "Tower";
    static constexpr std::array<int, 3> fallback{5, 10, 20};
    static constexpr int start_index = 1;
    static int lookback(const chart::FormulaPass<Tower>& pass, const Record&) { return longest_period(pass, 2); }
    using State = ArrayState<TowerValues>;
    static void transfer_fields(chart::SK_Buf_Base& buf, Record& r) {
        transfer_periods(buf, r);
        transfer_floats(buf, {&r.ref_high, &r.ref_low});
        buf.TransferInt(r.tower_state);
        transfer_floats(buf, {&r.ma1, &r.ma2, &r.ma3});
    }
    // The tower state carries on from the record before the start.
    static void formula(chart::FormulaPass<Tower>& pass, Record& r) {
        array_formula<TowerValues>(
                pass, r, [&](const BarSeries& s, std::span<TowerValues> out, std::size_t from, auto valid) {
                    const int seed = from > 0 && valid[from - 1] ? out[from - 1].tower_state : 1;
                    tower_formula(s, pass.period(0), pass.period(1), pass.period(2), seed, out, from);
                });
    }
    static void mark(const Record& prev, Record& cur) {
        const int c = crossing(prev.ma1, cur.ma1, prev.ma2, cur.ma2);
        cur.signal = signal_text(c > 0 ? Signal::buy : c < 0 ? Signal::sell : Signal::none);
    }
    // The chart: a tower body from each bar's high to its low (its highs and
    // lows widen the range as candles would), the three averages, and the
    // close in the legend.
    static constexpr std::string_view tag = "Tower";
    // The form factory's caption.
    static constexpr const char* form_caption = "Tower (寶塔線)";
    static constexpr const char* form_class = "TfrmTowerMap_Graph";
    static constexpr chart::BarStyle bar_style = chart::BarStyle::candles;
    static inline const std::vector<chart::LineDef<Record>> lines{
            {1, "均價", 0xFFFF00, &Record::ma1},
            {2, "均價", 0x00FFFF, &Record::ma2, 1},
            {3, "均價", 0xFF00FF, &Record::ma3, 2},
            {4, "收盤", 0xFFFFFF, nullptr, kNoPeriod, [](const Record& r) { return r.bar->Close; },
             chart::LineKind::value}};
    static constexpr std::array<int, 1> hidden_boxes{4};
    // Red while the tower rises, lime while it falls; none for a bar with a
    // price of 0 or less.
    static bool body(const Record& r, TColor& colour) {
        if (!(r.bar->Open > 0 && r.bar->High > 0 && r.bar->Low > 0 && r.bar->Close > 0)) return false;
        colour = r.tower_state > 0 ? TColor(0x0000FF) : TColor(0x00FF00);
        return true;
    }
    static const chart::DialogRow& dialog() {
        static const chart::DialogRow row{.tag = "Tower",
                                          .caption = "Tower(寶塔線)",
                                          .periods = rows::short_middle_long(),
                                          .lines = {"短期天數", "中期天數", "長期天數"},
                                          .arrow_sign_box = true,
                                          .cross_point_box = true};
        return row;
    }
    // Three P tags (the close row has none) and no switch items.
    static constexpr std::array<int, 3> setting_periods{0, 1, 2};
    static constexpr chart::ShowTags show_tags = chart::ShowTags::none;
    // The hint names the averages by the periods they were computed with
    // ("Tower5：123.45"); the close stays in the legend.
    static std::string hint_values(const Record& r) {
        std::string text;
        const float values[] = {r.ma1, r.ma2, r.ma3};
        for (std::size_t i = 0; i < 3; ++i)
            text += "Tower" + FormatFloat("##0", r.periods[i]) + "：" + FormatFloat("#,##0.00", values[i]) + "\n";
        return text;
    }
    static int line_id(int number, const std::vector<int>& p) { return ordered_row_id(lines, number, p); }
    static constexpr std::array<int, 3> chart_periods{5, 10, 20};
    // No arrows before the dialog's 確定, also after a layout (which holds
    // no switch); arrows as wide as the bars make them; bare legend values.
    static constexpr bool switches_start_off = true;
    static constexpr bool marks_follow_bar_width = true;
    static constexpr std::array<int, 0> trend_rows{};
};
using TowerMap_Compute = chart::IndicatorCompute<Tower>;
using TfrmTowerMap_Graph = ChartForm<Tower>;

}  // namespace indicators
