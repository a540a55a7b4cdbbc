/*
 * Defines each oscillator as a pair: a record that joins its periods and signal text to the
 * computed values, and a struct of static members that parameterises both the compute driver and
 * the chart form. In each, `formula` passes its periods and the bar arrays to a function from
 * Stochastics, and `mark` then compares a record with the one before it to set the signal text.
 * The remaining members configure the chart, its dialog, legend and hint. The structs hold no
 * mutable state: results live in the records and in the arrays of the pass.
 */
#pragma once
// The indicator definitions of the stochastic oscillators on the compute
// driver: KD, quick KD, WMS and stochastic RSI.
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "chart/IndicatorForm.h"
#include "indicators/ArrayPass.h"
#include "indicators/ChartForm.h"
#include "indicators/DialogRows.h"
#include "indicators/Stochastics.h"

namespace indicators {

// Inheriting KdValues lets the record go straight into kd_signal, and lets member pointers such as
// &Record::K name the computed values.
struct KD_Base : chart::IndicatorRecord<1>, KdValues {
    int x = 0;
};
// K and D are recursive, so a bar's result depends on the bar before as well as on its own window.
// That governs the lookback and which fields must survive in the buffer.
struct KD {
    using Record = KD_Base;
    static constexpr std::string_view cache_tag = "KD";
    static constexpr std::array<int, 1> fallback{9};
    static constexpr int start_index = 0;
    // Period 9 gives 11. kd_formula continues K and D from the bar before only where a bar has n
    // older bars, and otherwise restarts both at 50, so too short a reach would change the values.
    static int lookback(const chart::FormulaPass<KD>& pass, const Record&) { return pass.period(0) + 2; }
    using State = ArrayState<KdValues>;
    // The order of the transfers is the record's layout in the buffer, so adding, dropping or
    // moving a field changes how stored records read. K and D have to be among them because later
    // bars are smoothed from them.
    static void transfer_fields(chart::SK_Buf_Base& buf, Record& r) {
        transfer_periods(buf, r);
        transfer_floats(buf, {&r.HH, &r.LL, &r.CLL, &r.HHLL, &r.RSV, &r.K, &r.D, &r.J});
    }
    // The last lambda argument is ignored because kd_formula takes its seeds from `out`, which
    // must already hold K and D of the bar before `from`. With both at 50 and an RSV of 80, K
    // becomes 60, D 53.33 and J 3 x 53.33 - 2 x 60 = 40.
    static void formula(chart::FormulaPass<KD>& pass, Record& r) {
        array_formula<KdValues>(pass, r, [&](const BarSeries& s, std::span<KdValues> out, std::size_t from, auto) {
            kd_formula(s, pass.period(0), out, from);
        });
    }
    // Needs K and D of both records to be final, since a crossing is judged from their order on
    // two bars. The text is assigned on every call, so an old signal does not linger after a
    // recomputation.
    static void mark(const Record& prev, Record& cur) { cur.signal = signal_text(kd_signal(prev, cur)); }
    // The chart.
    static constexpr std::string_view tag = "KD";
    // The form factory's caption.
    static constexpr const char* form_caption = "KD (隨機指標)";
    static constexpr const char* form_class = "TfrmKDMap_Graph";
    // Colours are TColor values with red in the low byte, so 0x0000FF is red and 0x00FF00 lime. J
    // can leave the 0 to 100 scale: K 60 with D 20 gives -60.
    static inline const std::vector<chart::LineDef<Record>> lines{
            {1, "K線", 0x0000FF, &Record::K},
            {2, "D線", 0x00FF00, &Record::D},
            {3, "J值", 0xFFFFFF, &Record::J},
            {4, "RSV", 0xFFFFFF, &Record::RSV, 0, nullptr, chart::LineKind::value}};
    // J starts switched off; the RSV is read in the legend only.
    static constexpr std::array<int, 1> unticked_rows{3};
    // Like the unticked rows, this holds the number given in `lines`, counted from 1, not an index
    // into the vector.
    static constexpr std::array<int, 1> hidden_boxes{4};
    static const chart::DialogRow& dialog() {
        // Built on the first call and shared by all callers, so it does not depend on the
        // initialisation order of other statics. Designated initialisers must follow the member
        // order of DialogRow, and members left out keep their defaults.
        static const chart::DialogRow row{.tag = "KD",
                                          .caption = "KD(隨機指標)",
                                          .periods = {rows::trading_days()},
                                          .lines = {"K線", "D線"},
                                          .cross_point_box = true};
        return row;
    }
    static constexpr std::array<int, 1> chart_periods{9};
    static constexpr chart::AxisKind axis = chart::AxisKind::oscillator;
    static constexpr bool ref_lines_on_axis = true;
    // Its crossings follow 顯示交叉點; the layout carries the three switches.
    static constexpr chart::ArrowSwitch arrow_switch = chart::ArrowSwitch::cross_point;
    static constexpr chart::ShowTags show_tags = chart::ShowTags::flags;
    static constexpr bool marks_follow_bar_width = true;
    // Two decimals are forced and the leading digits are optional: 7.5 reads 7.50 and 0 reads
    // 0.00.
    static constexpr const char* legend_format = "##0.00";
    static constexpr const char* hint_format = "##0.00";
};
using KDMap_Compute = chart::IndicatorCompute<KD>;
using TfrmKDMap_Graph = ChartForm<KD>;

struct QuickKD_Base : chart::IndicatorRecord<1>, QuickKdValues {
    int x = 0;
};
// Differs from KD in that K is the unsmoothed stochastic, so only D carries over from bar to bar.
struct QuickKD {
    using Record = QuickKD_Base;
    static constexpr std::string_view cache_tag = "QuickKD";
    static constexpr std::array<int, 1> fallback{9};
    static constexpr int start_index = 1;
    // D continues from the bar before however few bars there are, and only the oldest bar is set
    // to 50. A recomputed stretch therefore needs a valid D just ahead of it, besides the bars of
    // its high-low window.
    static int lookback(const chart::FormulaPass<QuickKD>& pass, const Record&) { return pass.period(0) + 2; }
    using State = ArrayState<QuickKdValues>;
    static void transfer_fields(chart::SK_Buf_Base& buf, Record& r) {
        transfer_periods(buf, r);
        transfer_floats(buf, {&r.K, &r.D, &r.J});
    }
    // With a window from 100 to 110 and a close of 108, K is 80. A previous D of 50 then gives D
    // 60 and J 3 x 60 - 2 x 80 = 20.
    static void formula(chart::FormulaPass<QuickKD>& pass, Record& r) {
        array_formula<QuickKdValues>(pass, r,
                                     [&](const BarSeries& s, std::span<QuickKdValues> out, std::size_t from, auto) {
                                         quick_kd_formula(s, pass.period(0), out, from);
                                     });
    }
    static void mark(const Record& prev, Record& cur) { cur.signal = signal_text(quick_kd_signal(prev, cur)); }
    // The chart.
    static constexpr std::string_view tag = "QuickKD";
    // The form factory's caption.
    static constexpr const char* form_caption = "QuickKD (快速KD指標)";
    static constexpr const char* form_class = "TfrmQuickKDMap_Graph";
    // J has no line here, though it is still computed and transferred with the record.
    static inline const std::vector<chart::LineDef<Record>> lines{{1, "K線", 0x0000FF, &Record::K},
                                                                  {2, "D線", 0x00FF00, &Record::D}};
    static const chart::DialogRow& dialog() {
        static const chart::DialogRow row{.tag = "QuickKD",
                                          .caption = "QuickKD(快速KD指標)",
                                          .periods = {rows::trading_days()},
                                          .too_small = "交易天數太小!",
                                          .lines = {"K值線", "D值線"},
                                          .ref_line_editor = true,
                                          .arrow_sign_box = true,
                                          .over_buysell_box = true,
                                          .over_levels = true,
                                          .client_width = 434,
                                          .client_height = 251};
        return row;
    }
    // Arrows at the D line; no switch items in the layout; the dialog opens
    // on 80 and 20 each time.
    static double arrow_value(const Record& r, bool) { return r.D; }
    static constexpr chart::ShowTags show_tags = chart::ShowTags::none;
    static constexpr bool marks_follow_bar_width = true;
    // The switches start off, whatever the settings file holds: a new
    // chart shows no zones and no arrows until its dialog is confirmed.
    static constexpr bool switches_start_off = true;
    // Levels 0 and no zone colours until the dialog is confirmed.
    static constexpr bool levels_start_at_zero = true;
    static constexpr bool dialog_keeps_own_levels = true;
    // The legend reads "K線9" and "D線9" without trend arrows, the hint "K9" and "D9".
    static constexpr std::array<int, 0> trend_rows{};
    static std::string hint_label(int number, const std::vector<int>& p) {
        return (number == 1 ? "K" : "D") + std::to_string(p.empty() ? 0 : p[0]);
    }
    static constexpr const char* legend_format = "##0.00";
    static constexpr const char* hint_format = "##0.00";
    static constexpr chart::AxisKind axis = chart::AxisKind::oscillator;
    // Line 1 shaded beyond the over-bought and over-sold levels.
    static constexpr bool shade_over_levels = true;
    static constexpr bool levels_below_scale_unshaded = true;
    static constexpr std::array<int, 1> chart_periods{9};
    static constexpr float range_start[2] = {0, 100};
    static constexpr bool ref_lines_on_axis = true;
};
using QuickKDMap_Compute = chart::IndicatorCompute<QuickKD>;
using TfrmQuickKDMap_Graph = ChartForm<QuickKD>;

struct WMS_Base : chart::IndicatorRecord<1>, WmsValues {
    int x = 0;
};
// The record stores wms as computed, where a close at the window's high is 0. Only the drawn line
// is flipped, so signals, legend and hint must not be fed the flipped value.
struct WMS {
    using Record = WMS_Base;
    static constexpr std::string_view cache_tag = "WMS";
    static constexpr std::array<int, 1> fallback{9};
    static constexpr int start_index = 0;
    // One less than for KD: wms_formula works from each bar's own window and chains nothing from
    // the bar before.
    static int lookback(const chart::FormulaPass<WMS>& pass, const Record&) { return pass.period(0) + 1; }
    using State = ArrayState<WmsValues>;
    static void transfer_fields(chart::SK_Buf_Base& buf, Record& r) {
        transfer_periods(buf, r);
        buf.TransferFloat(r.wms);
    }
    // With a window from 100 to 110 and a close of 108, wms is 20 and is drawn at 80. The formula
    // counts the close among the extremes, which keeps the result within 0 to 100 even if a close
    // lies outside its bar's range.
    static void formula(chart::FormulaPass<WMS>& pass, Record& r) {
        array_formula<WmsValues>(pass, r, [&](const BarSeries& s, std::span<WmsValues> out, std::size_t from, auto) {
            wms_formula(s, pass.period(0), out, from);
        });
    }
    // Works on the stored value: wms going from 15 to 25 rises through 20 and sells, while the
    // drawn line falls from 85 to 75.
    static void mark(const Record& prev, Record& cur) { cur.signal = signal_text(wms_signal(prev, cur)); }
    // The chart.
    static constexpr std::string_view tag = "WMS";
    // The form factory's caption.
    static constexpr const char* form_caption = "WMS (威廉指標)";
    static constexpr const char* form_class = "TfrmWMSMap_Graph";
    // Drawn upside down: 100 - wms.
    static inline const std::vector<chart::LineDef<Record>> lines{
            {1, "WMS", 0x0000FF, nullptr, 0, [](const Record& r) { return 100.0 - r.wms; }}};
    static const chart::DialogRow& dialog() {
        static const chart::DialogRow row{.tag = "WMS",
                                          .caption = "WMS(威廉指標)",
                                          .periods = {rows::trading_days()},
                                          .too_small = "交易天數太小!",
                                          .lines = {"WMS"},
                                          .ref_line_editor = true,
                                          .over_buysell_box = true,
                                          .over_levels = true,
                                          .client_width = 411};
        return row;
    }
    // Line 1 shaded beyond the over-bought and over-sold levels.
    static constexpr bool shade_over_levels = true;
    static constexpr bool levels_below_scale_unshaded = true;
    static constexpr std::array<int, 1> chart_periods{9};
    // The scale reads 0 at the top; the legend and hint show wms itself.
    static constexpr chart::AxisKind axis = chart::AxisKind::inverted;
    static constexpr chart::ShowTags show_tags = chart::ShowTags::flags_and_levels;
    static constexpr bool ref_lines_on_axis = true;
    static constexpr bool marks_follow_bar_width = true;
    static constexpr std::array<int, 0> trend_rows{};
    static constexpr const char* legend_format = "##0.00";
    static constexpr const char* hint_format = "##0.00";
    // The hint names the chart's period, also over records of another one
    // (a day taken from the file).
    static constexpr bool hint_names_chart_periods = true;
};
using WMSMap_Compute = chart::IndicatorCompute<WMS>;
using TfrmWMSMap_Graph = ChartForm<WMS>;

// periods: stochastic days, RSI days. signal: the RSI through 30 / 70;
// line_signal: the RSI crossing the stochastic RSI.
struct StochRSI_Base : chart::IndicatorRecord<2>, StochRsiValues {
    int x = 0;
    // Kept apart from `signal` because both events can fall on the same bar, and a shared field
    // would lose one of them.
    chart::SignalText line_signal;
};
struct StochRSI {
    using Record = StochRSI_Base;
    static constexpr std::string_view cache_tag = "StochRSI";
    // Stochastic days first, RSI days second. `chart_periods`, the dialog's period rows and the
    // calls to pass.period() rely on the same order.
    static constexpr std::array<int, 2> fallback{9, 14};
    static constexpr int start_index = 1;
    // The averages chain from the bar before, and the stochastic window reads the RSI of older
    // bars out of the results, so both periods bear on how far back a pass must reach.
    static int lookback(const chart::FormulaPass<StochRSI>& pass, const Record&) { return longest_period(pass, 2); }
    using State = ArrayState<StochRsiValues>;
    // The two averages are not drawn, but the next bar's RSI is smoothed from them, so a restored
    // record without them could not be continued.
    static void transfer_fields(chart::SK_Buf_Base& buf, Record& r) {
        transfer_periods(buf, r);
        transfer_floats(buf, {&r.avg_gain, &r.avg_loss, &r.stoch_rsi, &r.rsi});
    }
    static void formula(chart::FormulaPass<StochRSI>& pass, Record& r) {
        array_formula<StochRsiValues>(pass, r,
                                      [&](const BarSeries& s, std::span<StochRsiValues> out, std::size_t from, auto) {
                                          // Both periods are plain ints, so swapping them would
                                          // compile and give wrong values. As an example, average
                                          // gain 3 and loss 1 make the RSI 75; in a window of RSI
                                          // values from 50 to 90 the stochastic RSI is (75 - 50) /
                                          // 40 = 62.5 percent.
                                          stoch_rsi_formula(s, pass.period(0), pass.period(1), out, from);
                                      });
    }
    static void mark(const Record& prev, Record& cur) {
        // Looks at the RSI alone: a move from 28 to 31 passes 30 and buys, whatever the stochastic
        // RSI does.
        cur.signal = signal_text(stoch_rsi_signal(prev, cur));
        cur.line_signal = signal_text(stoch_rsi_line_signal(prev, cur));
    }
    // The chart.
    static constexpr std::string_view tag = "StochRSI";
    // The form factory's caption.
    static constexpr const char* form_caption = "StochRSI (隨機相對強弱指標)";
    static constexpr const char* form_class = "TfrmStochRSIMap_Graph";
    // The fifth value is an index into the periods: the RSI row names 1, the RSI days, while the
    // first row keeps the default, the stochastic days.
    static inline const std::vector<chart::LineDef<Record>> lines{
            {1, "隨機", 0x0000FF, &Record::stoch_rsi},
            {2, "RSI", 0x00FF00, &Record::rsi, 1, nullptr, chart::LineKind::value}};
    static constexpr std::array<int, 1> hidden_boxes{2};
    static const chart::DialogRow& dialog() {
        static const chart::DialogRow row{
                .tag = "StochRSI",
                .caption = "StochStochRSI(隨機相對強弱指標)",
                .periods = {{"隨機天數: ", 4, true, "隨機強弱 天數太小!"}, {"RSI 天數: ", 4, true, "RSI 天數太小!"}},
                .lines = {"隨機強弱"},
                .arrow_sign_box = true,
                .client_width = 403,
                .client_height = 251};
        return row;
    }
    // These differ from `fallback`, which is 9 and 14, so the two arrays cannot stand in for each
    // other.
    static constexpr std::array<int, 2> chart_periods{6, 10};
    // The arrows stand at the RSI the level text is about; no switch items.
    static double arrow_value(const Record& r, bool) { return r.rsi; }
    static constexpr chart::ShowTags show_tags = chart::ShowTags::none;
    static constexpr bool marks_follow_bar_width = true;
    // The switches start off, whatever the settings file holds: a new
    // chart shows no zones and no arrows until its dialog is confirmed.
    static constexpr bool switches_start_off = true;
    static constexpr std::array<int, 0> trend_rows{};
    static constexpr const char* legend_format = "##0.00";
    static constexpr const char* hint_format = "##0.00";
};
using StochRSIMap_Compute = chart::IndicatorCompute<StochRSI>;
using TfrmStochRSIMap_Graph = ChartForm<StochRSI>;

}  // namespace indicators
