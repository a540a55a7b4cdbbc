/*
 * Ties each oscillator's formula to the compute driver and to its chart through a struct of static
 * members. A record type joins the driver's record base with the formula's value struct; the
 * descriptor names that record, passes its fields through the cache buffer, runs the formula with
 * the pass's periods and, where it has a mark function, turns a previous and a current record into
 * signal text. IndicatorCompute and ChartForm are instantiated on the same descriptor, so the line
 * table reads the fields the formula fills. Periods go by position: fallback, chart_periods,
 * formula arguments and the line table's period indices must keep one order.
 */
#pragma once
// The indicator definitions of the stochastic, relative-strength and
// momentum oscillators on the compute driver: KD, quick KD, WMS, stochastic
// RSI, RSI, RMI, CMO, MACD, MTM, OSC, ROC, KST and the price oscillator.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "chart/IndicatorForm.h"
#include "indicators/ArrayPass.h"
#include "indicators/ChartForm.h"
#include "indicators/DialogRows.h"
#include "indicators/MomentumOscillators.h"
#include "indicators/RelativeStrength.h"
#include "indicators/Stochastics.h"
#include "platform/SysUtils.h"

namespace indicators {

// Deriving from KdValues as well as the record base lets a whole record stand in where the values
// are expected, as mark does with kd_signal. The template argument is the number of periods the
// record carries; the period arrays in the descriptor have the same length.
struct KD_Base : chart::IndicatorRecord<1>, KdValues {
    int x = 0;
};
// Its members are static, so no object is needed and nothing in here differs between two charts of
// the same kind. What varies with a calculation comes in through the pass, and what varies with a
// bar through the record.
struct KD {
    using Record = KD_Base;
    static constexpr std::string_view cache_tag = "KD";
    static constexpr std::array<int, 1> fallback{9};
    static constexpr int start_index = 0;
    // Follows the period in use, not the fallback: 9 days give 11 and 20 days give 22. The record
    // is not read.
    static int lookback(const chart::FormulaPass<KD>& pass, const Record&) { return pass.period(0) + 2; }
    using State = ArrayState<KdValues>;
    // The order of the calls is the order in the buffer: the period, then these eight floats.
    // Adding, dropping or moving one changes the layout for records already stored. The signal is
    // not among them, as mark derives it from the values.
    static void transfer_fields(chart::SK_Buf_Base& buf, Record& r) {
        transfer_periods(buf, r);
        transfer_floats(buf, {&r.HH, &r.LL, &r.CLL, &r.HHLL, &r.RSV, &r.K, &r.D, &r.J});
    }
    static void formula(chart::FormulaPass<KD>& pass, Record& r) {
        // The lambda adds the period to what the array pass hands it: the bars, the output span
        // and the first bar to fill. It holds `pass` by reference, so it must not outlive this
        // call. Its last parameter has no name because this formula does not use it.
        array_formula<KdValues>(pass, r, [&](const BarSeries& s, std::span<KdValues> out, std::size_t from, auto) {
            kd_formula(s, pass.period(0), out, from);
        });
    }
    // Both records need their values before this runs, and only `cur` is written. A changed value
    // therefore affects two signals: the one on its own bar and the one on the next bar, which
    // sees it as `prev`.
    static void mark(const Record& prev, Record& cur) { cur.signal = signal_text(kd_signal(prev, cur)); }
    // The chart.
    static constexpr std::string_view tag = "KD";
    // The form factory's caption.
    static constexpr const char* form_caption = "KD (隨機指標)";
    static constexpr const char* form_class = "TfrmKDMap_Graph";
    // A row holds the number, label, colour and value field, then optionally a period index, a
    // function to use in place of the field, and the line kind. The RSV row spells out 0 and
    // nullptr because the kind comes after them in the positional list. The table is inline, so
    // all sources that include the header share one vector.
    static inline const std::vector<chart::LineDef<Record>> lines{
            {1, "K線", 0x0000FF, &Record::K},
            {2, "D線", 0x00FF00, &Record::D},
            {3, "J值", 0xFFFFFF, &Record::J},
            {4, "RSV", 0xFFFFFF, &Record::RSV, 0, nullptr, chart::LineKind::value}};
    // J starts switched off; the RSV is read in the legend only.
    static constexpr std::array<int, 1> unticked_rows{3};
    // These are line numbers counted from 1, as in the table above: 4 is the RSV row, not a vector
    // index.
    static constexpr std::array<int, 1> hidden_boxes{4};
    // The row is built on the first call and then kept until the program ends, so a caller may
    // hold on to the reference. Later calls return the same object.
    static const chart::DialogRow& dialog() {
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
};
using KDMap_Compute = chart::IndicatorCompute<KD>;
using TfrmKDMap_Graph = ChartForm<KD>;

// Carries J along with K and D, although the chart's line table has rows for K and D alone.
struct QuickKD_Base : chart::IndicatorRecord<1>, QuickKdValues {
    int x = 0;
};
// Takes the same single period and lookback as KD, but has its own value struct, formula and cache
// tag, so its records do not mix with those of KD. On the chart it differs more: it shades beyond
// the levels and its arrows stand at a fixed line.
struct QuickKD {
    using Record = QuickKD_Base;
    static constexpr std::string_view cache_tag = "QuickKD";
    static constexpr std::array<int, 1> fallback{9};
    static constexpr int start_index = 1;
    static int lookback(const chart::FormulaPass<QuickKD>& pass, const Record&) { return pass.period(0) + 2; }
    using State = ArrayState<QuickKdValues>;
    // Three floats follow the period, against eight for KD. J keeps its place although it is not
    // drawn, since leaving it out would shift whatever comes after it in the buffer.
    static void transfer_fields(chart::SK_Buf_Base& buf, Record& r) {
        transfer_periods(buf, r);
        transfer_floats(buf, {&r.K, &r.D, &r.J});
    }
    static void formula(chart::FormulaPass<QuickKD>& pass, Record& r) {
        array_formula<QuickKdValues>(pass, r,
                                     [&](const BarSeries& s, std::span<QuickKdValues> out, std::size_t from, auto) {
                                         quick_kd_formula(s, pass.period(0), out, from);
                                     });
    }
    // Compares QuickKD's own values through its own rule; the text form is the same as for KD,
    // because both go through signal_text.
    static void mark(const Record& prev, Record& cur) { cur.signal = signal_text(quick_kd_signal(prev, cur)); }
    // The chart.
    static constexpr std::string_view tag = "QuickKD";
    // The form factory's caption.
    static constexpr const char* form_caption = "QuickKD (快速KD指標)";
    static constexpr const char* form_class = "TfrmQuickKDMap_Graph";
    static inline const std::vector<chart::LineDef<Record>> lines{{1, "K線", 0x0000FF, &Record::K},
                                                                  {2, "D線", 0x00FF00, &Record::D}};
    // Names the level controls but gives no default levels, so those members keep the defaults of
    // DialogRow. RMI and CMO set theirs explicitly. The too_small text applies to the row as a
    // whole, where StochRSI gives one text for each period.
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
    // Arrows at the D line; no switch items in the layout.
    static double arrow_value(const Record& r, bool) { return r.D; }
    static constexpr chart::ShowTags show_tags = chart::ShowTags::none;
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
// The record keeps wms as the formula gives it, and only the line table turns it over. A wms of 20
// is drawn at 80, and there the inverted scale reads 20 again, so drawing, scale and legend agree.
// Changing one of the function in `lines` and the axis kind means changing the other.
struct WMS {
    using Record = WMS_Base;
    static constexpr std::string_view cache_tag = "WMS";
    static constexpr std::array<int, 1> fallback{9};
    static constexpr int start_index = 0;
    // One less than the two KD indicators ask for: 9 days give 10.
    static int lookback(const chart::FormulaPass<WMS>& pass, const Record&) { return pass.period(0) + 1; }
    using State = ArrayState<WmsValues>;
    static void transfer_fields(chart::SK_Buf_Base& buf, Record& r) {
        transfer_periods(buf, r);
        // The stored value is the formula's wms, not the turned-over one, so cached records do not
        // depend on how the chart draws them.
        buf.TransferFloat(r.wms);
    }
    static void formula(chart::FormulaPass<WMS>& pass, Record& r) {
        array_formula<WmsValues>(pass, r, [&](const BarSeries& s, std::span<WmsValues> out, std::size_t from, auto) {
            wms_formula(s, pass.period(0), out, from);
        });
    }
    // Tests the stored wms, so its rule has to be read on the formula's scale and not by the
    // height of the line on the chart.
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
};
using WMSMap_Compute = chart::IndicatorCompute<WMS>;
using TfrmWMSMap_Graph = ChartForm<WMS>;

// periods: stochastic days, RSI days. signal: the RSI through 30 / 70;
// line_signal: the RSI crossing the stochastic RSI.
struct StochRSI_Base : chart::IndicatorRecord<2>, StochRsiValues {
    int x = 0;
    // Kept apart from the base's `signal`, so that one bar can carry both a level signal and a
    // crossing without one overwriting the other.
    chart::SignalText line_signal;
};
// One pass yields two results, the stochastic RSI and the plain RSI, and two signals. The chart
// draws the first; the second is a legend value, yet it is where the arrows stand.
struct StochRSI {
    using Record = StochRSI_Base;
    static constexpr std::string_view cache_tag = "StochRSI";
    // In the order of the record's periods: 9 stochastic days and 14 RSI days. The chart has its
    // own pair, 6 and 10, in chart_periods, so changing one list does not change the other.
    static constexpr std::array<int, 2> fallback{9, 14};
    static constexpr int start_index = 1;
    // Two periods are in play, so the reach has to follow the longer one, whichever position it
    // has. A lookback from the first period alone would be too short with 9 and 14.
    static int lookback(const chart::FormulaPass<StochRSI>& pass, const Record&) { return longest_period(pass, 2); }
    using State = ArrayState<StochRsiValues>;
    // The average gain and loss travel with the two results, so a record from the cache has all
    // four. Neither signal is passed here.
    static void transfer_fields(chart::SK_Buf_Base& buf, Record& r) {
        transfer_periods(buf, r);
        transfer_floats(buf, {&r.avg_gain, &r.avg_loss, &r.stoch_rsi, &r.rsi});
    }
    static void formula(chart::FormulaPass<StochRSI>& pass, Record& r) {
        array_formula<StochRsiValues>(pass, r,
                                      [&](const BarSeries& s, std::span<StochRsiValues> out, std::size_t from, auto) {
                                          // Stochastic days first, RSI days second. Both are plain
                                          // numbers, so swapping them would still compile and
                                          // quietly compute a different indicator.
                                          stoch_rsi_formula(s, pass.period(0), pass.period(1), out, from);
                                      });
    }
    // Both signals come from the same pair of records and are set together, so a bar that is
    // marked again cannot keep an old line_signal beside a new signal.
    static void mark(const Record& prev, Record& cur) {
        cur.signal = signal_text(stoch_rsi_signal(prev, cur));
        cur.line_signal = signal_text(stoch_rsi_line_signal(prev, cur));
    }
    // The chart.
    static constexpr std::string_view tag = "StochRSI";
    // The form factory's caption.
    static constexpr const char* form_caption = "StochRSI (隨機相對強弱指標)";
    static constexpr const char* form_class = "TfrmStochRSIMap_Graph";
    // The index 1 in the second row ties the RSI to the second period, the RSI days. Its kind is
    // `value`, so it is read as a number and not drawn as a line.
    static inline const std::vector<chart::LineDef<Record>> lines{
            {1, "隨機", 0x0000FF, &Record::stoch_rsi},
            {2, "RSI", 0x00FF00, &Record::rsi, 1, nullptr, chart::LineKind::value}};
    // Matches the RSI row, number 2; the dialog accordingly lists one line name, for the
    // stochastic RSI.
    static constexpr std::array<int, 1> hidden_boxes{2};
    // Each period carries its own message for a number that is too small, so the user learns which
    // of the two inputs to correct. The entries must stay in period order, stochastic days before
    // RSI days.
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
    static constexpr std::array<int, 2> chart_periods{6, 10};
    // The arrows stand at the RSI the level text is about; no switch items.
    static double arrow_value(const Record& r, bool) { return r.rsi; }
    static constexpr chart::ShowTags show_tags = chart::ShowTags::none;
};
using StochRSIMap_Compute = chart::IndicatorCompute<StochRSI>;
using TfrmStochRSIMap_Graph = ChartForm<StochRSI>;

// periods: RSI days, signal-line days.
struct RSI_Base : chart::IndicatorRecord<2>, RsiValues {
    int x = 0;
    // The crossing of the RSI and its signal line; second_signal below points the chart at this
    // member. The level signal stays in the base's `signal`.
    chart::SignalText line_signal;
};
// Two names are easy to mix up here: `signal` is the text that mark sets, while `signal_value` is
// the number on the signal line. The first period belongs to the RSI and the second to that line,
// and the line table repeats this with the index 1.
struct RSI {
    using Record = RSI_Base;
    static constexpr std::string_view cache_tag = "RSI";
    // Here the fallback and the chart's own periods differ in both places: 14 and 9 against 6 and
    // 4.
    static constexpr std::array<int, 2> fallback{14, 9};
    static constexpr int start_index = 0;
    static int lookback(const chart::FormulaPass<RSI>& pass, const Record&) { return longest_period(pass, 2); }
    using State = ArrayState<RsiValues>;
    // The average gain and loss come before the two values that are drawn. The order has to stay
    // as it is for stored records to be read back into the right fields.
    static void transfer_fields(chart::SK_Buf_Base& buf, Record& r) {
        transfer_periods(buf, r);
        transfer_floats(buf, {&r.avg_gain, &r.avg_loss, &r.rsi, &r.signal_value});
    }
    static void formula(chart::FormulaPass<RSI>& pass, Record& r) {
        array_formula<RsiValues>(pass, r, [&](const BarSeries& s, std::span<RsiValues> out, std::size_t from, auto) {
            // The RSI days go in before the signal-line days, the same order as in the record and
            // the dialog.
            rsi_formula(s, pass.period(0), pass.period(1), out, from);
        });
    }
    // The two rules are independent: one result never decides the other, and a bar may get both.
    // Both need the values of the previous record, so the records have to be marked after the
    // formula has filled them.
    static void mark(const Record& prev, Record& cur) {
        cur.signal = signal_text(rsi_signal(prev, cur));
        cur.line_signal = signal_text(rsi_line_signal(prev, cur));
    }
    // The chart.
    static constexpr std::string_view tag = "RSI";
    // The form factory's caption.
    static constexpr const char* form_caption = "RSI (相對強弱指標)";
    static constexpr const char* form_class = "TfrmRSIMap_Graph";
    // The signal line carries the period index 1, so it belongs to the second period. Its number,
    // 2, is also used by second_signal_line and must change together with it.
    static inline const std::vector<chart::LineDef<Record>> lines{{1, "RSI", 0x0000FF, &Record::rsi},
                                                                  {2, "訊號", 0x00FF00, &Record::signal_value, 1}};
    // Both lines can be set up here, and the two period entries each have their own message. No
    // default levels are given, so DialogRow's own apply.
    static const chart::DialogRow& dialog() {
        static const chart::DialogRow row{
                .tag = "RSI",
                .caption = "RSI(相對強弱指標)",
                .periods = {{"RSI 天數: ", 4, true, "RSI 天數太小!"}, {"訊息天數: ", 4, true, "訊息天數太小!"}},
                .lines = {"RSI", "訊息天數"},
                .ref_line_editor = true,
                .cross_point_box = true,
                .over_buysell_box = true,
                .over_levels = true,
                .client_width = 436,
                .client_height = 251};
        return row;
    }
    // Hands the table, the line number and the current periods to the shared helper, so the id can
    // depend on the period values and not just on the row's place in the table.
    static int line_id(int number, const std::vector<int>& p) { return ordered_row_id(lines, number, p); }
    // Line 1 shaded beyond the over-bought and over-sold levels.
    static constexpr bool shade_over_levels = true;
    static constexpr bool levels_below_scale_unshaded = true;
    static constexpr std::array<int, 2> chart_periods{6, 4};
    static constexpr chart::AxisKind axis = chart::AxisKind::oscillator;
    static constexpr bool ref_lines_on_axis = true;
    // The RSI crossing its signal line, in outline at the signal line.
    static constexpr auto second_signal = &Record::line_signal;
    // A line number, not an index: 2 is the signal line's row in `lines`.
    static constexpr int second_signal_line = 2;
    static constexpr chart::ShowTags show_tags = chart::ShowTags::flags_and_levels;
    // Two fixed decimals, so 70 reads 70.00; the legend and the hint use the same pattern and show
    // the same figure.
    static constexpr const char* legend_format = "##0.00";
    static constexpr const char* hint_format = "##0.00";
};
using RSIMap_Compute = chart::IndicatorCompute<RSI>;
using TfrmRSIMap_Graph = ChartForm<RSI>;

// Holds the up and down moves and their sums beside the result, so the intermediate steps of a bar
// can be cached with it.
struct RMI_Base : chart::IndicatorRecord<1>, RmiValues {
    int x = 0;
};
// Its default levels lie on both sides of zero, 50 and -50, as with CMO, while the periods come
// from three separate lists: 12 as fallback, 12 for the chart and 6 for a restore.
struct RMI {
    using Record = RMI_Base;
    static constexpr std::string_view cache_tag = "RMI";
    static constexpr std::array<int, 1> fallback{12};
    static constexpr int start_index = 1;
    // Grows by two bars for each extra day: 12 days give 25, where CMO's rule would give 13. A
    // longer period therefore costs twice as much history here.
    static int lookback(const chart::FormulaPass<RMI>& pass, const Record&) { return 2 * pass.period(0) + 1; }
    using State = ArrayState<RmiValues>;
    // Five floats after the period: the two moves, the two sums, then the result. Up comes before
    // down in both pairs, and swapping a pair would exchange the two sides in records that are
    // already stored.
    static void transfer_fields(chart::SK_Buf_Base& buf, Record& r) {
        transfer_periods(buf, r);
        transfer_floats(buf, {&r.up_move, &r.down_move, &r.up_sum, &r.down_sum, &r.rmi});
    }
    static void formula(chart::FormulaPass<RMI>& pass, Record& r) {
        array_formula<RmiValues>(pass, r, [&](const BarSeries& s, std::span<RmiValues> out, std::size_t from, auto) {
            rmi_formula(s, pass.period(0), out, from);
        });
    }
    static void mark(const Record& prev, Record& cur) { cur.signal = signal_text(rmi_signal(prev, cur)); }
    // The chart.
    static constexpr std::string_view tag = "RMI";
    // The form factory's caption.
    static constexpr const char* form_caption = "RMI (相對動量指標))";
    static constexpr const char* form_class = "TfrmRMIMap_Graph";
    static inline const std::vector<chart::LineDef<Record>> lines{{1, "RMI", 0x0000FF, &Record::rmi}};
    // Sets the default levels itself, at 50 and -50, since the oversold side has to lie below
    // zero. One text covers a period that is too small, as there is just one period.
    static const chart::DialogRow& dialog() {
        static const chart::DialogRow row{.tag = "RMI",
                                          .caption = "RMI(相對動量指標)",
                                          .periods = {rows::trading_days()},
                                          .too_small = "RMI 天數太小!",
                                          .lines = {"RMI"},
                                          .ref_line_editor = true,
                                          .arrow_sign_box = true,
                                          .cross_point_box = true,
                                          .over_buysell_box = true,
                                          .over_levels = true,
                                          .over_buy_default = 50,
                                          .over_sell_default = -50,
                                          .client_width = 403,
                                          .client_height = 251};
        return row;
    }
    // Line 1 shaded beyond the over-bought and over-sold levels.
    static constexpr bool shade_over_levels = true;
    static constexpr bool levels_below_scale_unshaded = true;
    static constexpr std::array<int, 1> chart_periods{12};
    // Not the same as chart_periods above: a restored chart gets 6 days where the chart's own
    // setting is 12.
    static constexpr std::array<int, 1> restore_periods{6};
    static constexpr chart::AxisKind axis = chart::AxisKind::oscillator;
    static constexpr bool ref_lines_on_axis = true;
    static constexpr chart::ShowTags show_tags = chart::ShowTags::none;
    // A zero-length std::array is valid, and a loop over it does nothing, so this states an empty
    // list without a special case for its readers.
    static constexpr std::array<int, 0> trend_rows{};
};
using RMIMap_Compute = chart::IndicatorCompute<RMI>;
using TfrmRMIMap_Graph = ChartForm<RMI>;

struct CMO_Base : chart::IndicatorRecord<1>, CmoValues {
    int x = 0;
};
// The formula still gives the records a signal through mark, but arrow_switch is `none`, so the
// signal belongs to the computed data and not to the chart's marks.
struct CMO {
    using Record = CMO_Base;
    static constexpr std::string_view cache_tag = "CMO";
    static constexpr std::array<int, 1> fallback{14};
    static constexpr int start_index = 1;
    // One bar more than the period: 14 days give 15, and the chart's 6 days give 7.
    static int lookback(const chart::FormulaPass<CMO>& pass, const Record&) { return pass.period(0) + 1; }
    using State = ArrayState<CmoValues>;
    // The two intermediate values go first and the result last, so a cached record has the parts
    // as well as the oscillator.
    static void transfer_fields(chart::SK_Buf_Base& buf, Record& r) {
        transfer_periods(buf, r);
        transfer_floats(buf, {&r.value1, &r.value2, &r.cmo});
    }
    static void formula(chart::FormulaPass<CMO>& pass, Record& r) {
        array_formula<CmoValues>(pass, r, [&](const BarSeries& s, std::span<CmoValues> out, std::size_t from, auto) {
            cmo_formula(s, pass.period(0), out, from);
        });
    }
    static void mark(const Record& prev, Record& cur) { cur.signal = signal_text(cmo_signal(prev, cur)); }
    // The chart.
    static constexpr std::string_view tag = "CMO";
    // The form factory's caption.
    static constexpr const char* form_caption = "CMO (動量振盪指標)";
    static constexpr const char* form_class = "TfrmCMOMap_Graph";
    static inline const std::vector<chart::LineDef<Record>> lines{{1, "CMO", 0x0000FF, &Record::cmo}};
    // The dialog's name for the indicator is worded differently from form_caption; the two texts
    // are separate, and changing one does not change the other. The default levels, 50 and -50,
    // are symmetric, like the axis that runs from -100 to 100.
    static const chart::DialogRow& dialog() {
        static const chart::DialogRow row{.tag = "CMO",
                                          .caption = "CMO(錢德動量擺動指標)",
                                          .periods = {{"訊息天數: ", 4}},
                                          .too_small = "CMO 天數太小!",
                                          .lines = {"CMO"},
                                          .ref_line_editor = true,
                                          .over_buysell_box = true,
                                          .over_levels = true,
                                          .over_buy_default = 50,
                                          .over_sell_default = -50,
                                          .client_width = 407,
                                          .client_height = 251};
        return row;
    }
    // Line 1 shaded beyond the over-bought and over-sold levels.
    static constexpr bool shade_over_levels = true;
    static constexpr bool levels_below_scale_unshaded = true;
    static constexpr bool shade_in_dialog_colours = true;
    static constexpr std::array<int, 1> chart_periods{6};
    static constexpr bool ref_lines_on_axis = true;
    // -100..100 about 0; no marks; the levels and colours in the layout.
    static constexpr chart::AxisKind axis = chart::AxisKind::plus_minus_100;
    static constexpr chart::ArrowSwitch arrow_switch = chart::ArrowSwitch::none;
    static constexpr chart::ShowTags show_tags = chart::ShowTags::flags_and_levels;
};
using CMOMap_Compute = chart::IndicatorCompute<CMO>;
using TfrmCMOMap_Graph = ChartForm<CMO>;

// periods: short, long, signal.
struct MACD_Base : chart::IndicatorRecord<3>, MacdValues {
    int x = 0;
};
// Two functions here follow `r.bar`: from_bar for the demand price and flat_half_range for the
// close. A record therefore has to be attached to its bar before either is called. The arrows
// stand at DIF, one of the two values drawn as lines.
struct MACD {
    using Record = MACD_Base;
    static constexpr std::string_view cache_tag = "MACD";
    // Short, long and signal days, in that order; the indices 0, 1 and 2 in the line table refer
    // to these places.
    static constexpr std::array<int, 3> fallback{12, 26, 9};
    static constexpr int start_index = 1;
    static int lookback(const chart::FormulaPass<MACD>& pass, const Record&) { return longest_period(pass, 2); }
    using State = ArrayState<MacdValues>;
    // The demand price is stored first, ahead of the averages, then DIF, MACD and the bar. All six
    // are single values of this bar, so the record can be read back without its neighbours.
    static void transfer_fields(chart::SK_Buf_Base& buf, Record& r) {
        transfer_periods(buf, r);
        transfer_floats(buf, {&r.demand, &r.ema_short, &r.ema_long, &r.dif, &r.macd, &r.macd_bar});
    }
    // The demand price follows the bar, also when a trade changes it in place.
    static void from_bar(Record& r) { r.demand = macd_demand(*r.bar); }
    static void formula(chart::FormulaPass<MACD>& pass, Record& r) {
        array_formula<MacdValues>(pass, r, [&](const BarSeries& s, std::span<MacdValues> out, std::size_t from, auto) {
            // Three numbers of the same type in a fixed order: short, long, signal. A mix-up would
            // compile, so compare with the comment on the record when changing it.
            macd_formula(s, pass.period(0), pass.period(1), pass.period(2), out, from);
        });
    }
    // Takes the values of both bars as they stand, so a trade that changes the current bar needs
    // the formula to run again before this does.
    static void mark(const Record& prev, Record& cur) { cur.signal = signal_text(macd_signal(prev, cur)); }
    // The chart.
    static constexpr std::string_view tag = "MACD";
    // The form factory's caption.
    static constexpr const char* form_caption = "MACD (指數平滑異同移動平均線指標)";
    static constexpr const char* form_class = "TfrmMACDMap_Graph";
    // The two averages are read in the legend; DIF and MACD are lines over
    // the BAR histogram, on a scale mirrored around 0.
    static inline const std::vector<chart::LineDef<Record>> lines{
            {1, "EMA", 0xFFFF00, &Record::ema_short, 0, nullptr, chart::LineKind::value},
            {2, "EMA", 0x00FFFF, &Record::ema_long, 1, nullptr, chart::LineKind::value},
            {3, "DIF", 0xFFFF00, &Record::dif, 2},
            {4, "MACD", 0x0000FF, &Record::macd, 2},
            {5, "BAR", 0xF0CAA6, &Record::macd_bar, 2, nullptr, chart::LineKind::histogram}};
    // The two averages and the histogram, by line number; DIF and MACD, numbers 3 and 4, are the
    // rows left out of this list.
    static constexpr std::array<int, 3> hidden_boxes{1, 2, 5};
    static constexpr bool symmetric_range = true;
    // A view whose values are all 0 (a price that does not move) still gets
    // a scale, 0.875 % of the close either side, to show its zero line.
    static double flat_half_range(const Record& r) { return r.dif == 0 ? r.bar->Close * 0.07 * 0.125 : 0; }
    // The arrows stand at the DIF line whichever way the signal points, so the flag is ignored.
    static double arrow_value(const Record& r, bool) { return r.dif; }
    static constexpr chart::ArrowSwitch arrow_switch = chart::ArrowSwitch::cross_point;
    // The five line names follow the order of `lines`, and the three periods follow the order of
    // the record. Here the averages are told apart as short and long, while the line table calls
    // both EMA.
    static const chart::DialogRow& dialog() {
        static const chart::DialogRow row{.tag = "MACD",
                                          .caption = "MACD(指數平滑異同移動平均線指標)",
                                          .periods = {{"短期天數: ", 4, true, "短期天數太小!"},
                                                      {"長期天數: ", 4, true, "長期天數太小!"},
                                                      {"差異天數: ", 4, true, "差異天數太小!"}},
                                          .lines = {"短期EMA", "長期EMA", "DIF", "MACD", "BAR"},
                                          .empty_ref_line_page = true,
                                          .cross_point_box = true};
        return row;
    }
    // The averages and DIF name the periods they were computed with; MACD
    // and BAR carry none.
    static std::string hint_values(const Record& r) {
        // Builds one line of the hint: the name, a full-width colon, the value with two decimals
        // and a line break. The last row ends in a line break too.
        const auto row = [](const std::string& name, double v) {
            return name + "：" + FormatFloat("##0.00", v) + "\n";
        };
        // The names are put together from the record's periods, so with 12, 26 and 9 the rows
        // start with EMA12, EMA26, DIF9, MACD and BAR. DIF takes the third period, matching its
        // index 2 in the line table.
        return row("EMA" + FormatFloat("##0", r.periods[0]), r.ema_short) +
               row("EMA" + FormatFloat("##0", r.periods[1]), r.ema_long) +
               row("DIF" + FormatFloat("##0", r.periods[2]), r.dif) + row("MACD", r.macd) + row("BAR", r.macd_bar);
    }
    static constexpr std::array<int, 3> chart_periods{12, 26, 9};
};
using MACDMap_Compute = chart::IndicatorCompute<MACD>;
using TfrmMACDMap_Graph = ChartForm<MACD>;

// MTM, OSC and ROC: three periods, one line each.
struct MTM_Base : chart::IndicatorRecord<3>, ThreeLines {
    int x = 0;
};
// Caches less than it computes. One period and one line go to the file, cache_matches tests that
// one period, and from_cache returns false, so the bars still supply all three lines. These three
// choices belong together: accepting cached records would leave lines two and three without their
// values.
struct MTM {
    using Record = MTM_Base;
    static constexpr std::string_view cache_tag = "MTM";
    static constexpr std::array<int, 3> fallback{5, 10, 20};
    static constexpr int start_index = 1;
    // One lookback serves all three lines, so it follows the longest period wherever that stands;
    // the user may enter the periods in any order.
    static int lookback(const chart::FormulaPass<MTM>& pass, const Record&) { return longest_period(pass); }
    using State = ArrayState<ThreeLines>;
    // The file carries the first period and line only.
    static void transfer_fields(chart::SK_Buf_Base& buf, Record& r) {
        transfer_periods(buf, r, 1);
        buf.TransferFloat(r.at(0));
    }
    // Only the first period is in the file, so only that one can be compared. A record stored for
    // 5 matches a request for 5, 10, 20 as well as one for 5, 30, 60.
    static bool cache_matches(const Record& r, const std::array<int, 3>& p) { return r.periods[0] == p[0]; }
    // The second and third lines reach other bars than the record's own: a
    // cached day is computed from the bars.
    static bool from_cache(Record&) { return false; }
    static void formula(chart::FormulaPass<MTM>& pass, Record& r) {
        array_formula<ThreeLines>(pass, r, [&](const BarSeries& s, std::span<ThreeLines> out, std::size_t from, auto) {
            mtm_formula(s, pass.periods(), out, from);
        });
    }
    // The chart.
    static constexpr std::string_view tag = "MTM";
    // The form factory's caption.
    static constexpr const char* form_caption = "MTM(動量指標)";
    static constexpr const char* form_class = "TfrmMTMMap_Graph";
    // The close is not a field of the record, so its row has no member pointer and reads the bar
    // through a function instead. kNoPeriod says that it belongs to none of the periods, while the
    // indices 1 and 2 tie the second and third lines to theirs.
    static inline const std::vector<chart::LineDef<Record>> lines{
            {1, "MTM", 0xFFFF00, &Record::value1},
            {2, "MTM", 0x00FFFF, &Record::value2, 1},
            {3, "MTM", 0xFF00FF, &Record::value3, 2},
            {4, "收盤", 0xFFFFFF, nullptr, kNoPeriod, [](const Record& r) { return r.bar->Close; },
             chart::LineKind::value}};
    static constexpr std::array<int, 1> hidden_boxes{4};
    // Periods and line names come from the rows that OSC and ROC use too, so a change in
    // rows::momentum shows in all three dialogs.
    static const chart::DialogRow& dialog() {
        static const chart::DialogRow row{.tag = "MTM",
                                          .caption = "MTM(動量指數)",
                                          .periods = rows::momentum(),
                                          .too_small = "輸入天數太小!",
                                          .lines = rows::momentum_lines(),
                                          .ref_line_editor = true,
                                          .arrow_sign_box = true};
        return row;
    }
    static int line_id(int number, const std::vector<int>& p) { return ordered_row_id(lines, number, p); }
    static constexpr std::array<int, 3> chart_periods{5, 10, 20};
    // About 0 with the zero line and no reference lines; the close row in
    // the legend only; three P tags and no switch items.
    static constexpr bool symmetric_range = true;
    static constexpr bool zero_line = true;
    // Positions in the period list, not day counts: 0, 1 and 2 save the first, second and third
    // period.
    static constexpr std::array<int, 3> setting_periods{0, 1, 2};
    static constexpr chart::ShowTags show_tags = chart::ShowTags::none;
    static constexpr const char* legend_format = "##0.##";
    static constexpr std::array<int, 0> trend_rows{};
    static constexpr const char* hint_format = "##0.##";
    // Three lines such as MTM5, MTM10 and MTM20, each followed by its value and a line break. The
    // days come from the record, so the hint names the periods the values were computed with. The
    // pattern drops trailing zeros: 1.50 reads 1.5 and 2.00 reads 2.
    static std::string hint_values(const Record& r) {
        // Copied into an array so that one index picks both the period and its value; the order
        // must be that of the periods.
        const float v[] = {r.value1, r.value2, r.value3};
        std::string text;
        for (std::size_t k = 0; k < 3; ++k)
            text += "MTM" + FormatFloat("##0", r.periods[k]) + "：" + FormatFloat("##0.##", v[k]) + "\n";
        return text;
    }
};
using MTMMap_Compute = chart::IndicatorCompute<MTM>;
using TfrmMTMMap_Graph = ChartForm<MTM>;

struct OSC_Base : chart::IndicatorRecord<3>, ThreeLines {
    int x = 0;
};
// Uses the same three-line values as MTM and ROC but stores all three periods and lines, so it has
// no need of their reduced cache test. The values are shown on an axis about 100 instead of about
// 0.
struct OSC {
    using Record = OSC_Base;
    static constexpr std::string_view cache_tag = "OSC";
    static constexpr std::array<int, 3> fallback{5, 10, 20};
    static constexpr int start_index = 0;
    static int lookback(const chart::FormulaPass<OSC>& pass, const Record&) { return longest_period(pass); }
    using State = ArrayState<ThreeLines>;
    // All periods come first, then the lines in the same order. The three values after the periods
    // are what sets this layout apart from MTM's and ROC's, which stop after one.
    static void transfer_fields(chart::SK_Buf_Base& buf, Record& r) {
        transfer_periods(buf, r);
        for (std::size_t k = 0; k < 3; ++k) buf.TransferFloat(r.at(k));
    }
    static void formula(chart::FormulaPass<OSC>& pass, Record& r) {
        array_formula<ThreeLines>(pass, r, [&](const BarSeries& s, std::span<ThreeLines> out, std::size_t from, auto) {
            // Passes the whole period list, as each of the three lines takes one entry of it.
            osc_formula(s, pass.periods(), out, from);
        });
    }
    // The chart.
    static constexpr std::string_view tag = "OSC";
    // The form factory's caption.
    static constexpr const char* form_caption = "OSC (震盪量指標)";
    static constexpr const char* form_class = "TfrmOSCMap_Graph";
    // The rows share the label OSC, and it is the number, colour and period index that tell them
    // apart.
    static inline const std::vector<chart::LineDef<Record>> lines{{1, "OSC", 0xFFFF00, &Record::value1},
                                                                  {2, "OSC", 0x00FFFF, &Record::value2, 1},
                                                                  {3, "OSC", 0xFF00FF, &Record::value3, 2}};
    // Reference lines and arrows can be set here; the row has no level settings, unlike those of
    // RSI or CMO.
    static const chart::DialogRow& dialog() {
        static const chart::DialogRow row{.tag = "OSC",
                                          .caption = "OSC(震盪指標)",
                                          .periods = rows::momentum(),
                                          .too_small = "輸入天數太小!",
                                          .lines = rows::momentum_lines(),
                                          .ref_line_editor = true,
                                          .arrow_sign_box = true};
        return row;
    }
    static constexpr std::array<int, 3> chart_periods{5, 10, 20};
    static constexpr bool ref_lines_on_axis = true;
    static constexpr chart::AxisKind axis = chart::AxisKind::about_100;
    static constexpr chart::ShowTags show_tags = chart::ShowTags::none;
    static constexpr const char* legend_format = "##0.##";
    // The same pattern as in the legend, so a value has the same digits in both places.
    static constexpr const char* hint_format = "##0.##";
};
using OSCMap_Compute = chart::IndicatorCompute<OSC>;
using TfrmOSCMap_Graph = ChartForm<OSC>;

struct ROC_Base : chart::IndicatorRecord<3>, ThreeLines {
    int x = 0;
};
// Follows MTM in its caching: a reduced file layout, a test of the first period and a refusal of
// cached records. An edit to one of the two usually has to be made in the other as well.
struct ROC {
    using Record = ROC_Base;
    static constexpr std::string_view cache_tag = "ROC";
    static constexpr std::array<int, 3> fallback{5, 10, 20};
    static constexpr int start_index = 1;
    static int lookback(const chart::FormulaPass<ROC>& pass, const Record&) { return longest_period(pass); }
    using State = ArrayState<ThreeLines>;
    // Writes or reads one period and one line, whatever the other two hold. cache_matches must not
    // look beyond what passes through here.
    static void transfer_fields(chart::SK_Buf_Base& buf, Record& r) {
        transfer_periods(buf, r, 1);
        buf.TransferFloat(r.at(0));
    }
    static bool cache_matches(const Record& r, const std::array<int, 3>& p) { return r.periods[0] == p[0]; }
    // A cached record has just its first line, so it is not accepted as finished, and the second
    // and third lines are computed from the bars with the first.
    static bool from_cache(Record&) { return false; }
    static void formula(chart::FormulaPass<ROC>& pass, Record& r) {
        array_formula<ThreeLines>(pass, r, [&](const BarSeries& s, std::span<ThreeLines> out, std::size_t from, auto) {
            roc_formula(s, pass.periods(), out, from);
        });
    }
    // The chart.
    static constexpr std::string_view tag = "ROC";
    // The form factory's caption.
    static constexpr const char* form_caption = "ROC 變動速度指標(振盪指標)";
    static constexpr const char* form_class = "TfrmROCMap_Graph";
    static inline const std::vector<chart::LineDef<Record>> lines{
            {1, "ROC", 0xFFFF00, &Record::value1},
            {2, "ROC", 0x00FFFF, &Record::value2, 1},
            {3, "ROC", 0xFF00FF, &Record::value3, 2},
            {4, "收盤", 0xFFFFFF, nullptr, kNoPeriod, [](const Record& r) { return r.bar->Close; },
             chart::LineKind::value}};
    static constexpr std::array<int, 1> hidden_boxes{4};
    static const chart::DialogRow& dialog() {
        static const chart::DialogRow row{.tag = "ROC",
                                          .caption = "ROC(變動率指標)",
                                          .periods = rows::momentum(),
                                          .too_small = "輸入天數太小!",
                                          .lines = rows::momentum_lines(),
                                          .ref_line_editor = true,
                                          .arrow_sign_box = true};
        return row;
    }
    // The three lines share one label, so the periods are passed along for the helper to work
    // with.
    static int line_id(int number, const std::vector<int>& p) { return ordered_row_id(lines, number, p); }
    static constexpr std::array<int, 3> chart_periods{5, 10, 20};
    // About 0 with the zero line and no reference lines; the close row in
    // the legend only; three P tags and no switch items.
    static constexpr bool symmetric_range = true;
    static constexpr bool zero_line = true;
    static constexpr std::array<int, 3> setting_periods{0, 1, 2};
    static constexpr chart::ShowTags show_tags = chart::ShowTags::none;
    static constexpr const char* legend_format = "##0.##";
    static constexpr const char* hint_format = "##0.##";
    // Builds the same three rows as the MTM hint with ROC as the name, for example ROC10 for a
    // second period of 10.
    static std::string hint_values(const Record& r) {
        const float v[] = {r.value1, r.value2, r.value3};
        std::string text;
        for (std::size_t k = 0; k < 3; ++k)
            text += "ROC" + FormatFloat("##0", r.periods[k]) + "：" + FormatFloat("##0.##", v[k]) + "\n";
        return text;
    }
};
using ROCMap_Compute = chart::IndicatorCompute<ROC>;
using TfrmROCMap_Graph = ChartForm<ROC>;

struct KST_Base : chart::IndicatorRecord<4>, KstValues {
    int x = 0;
};
// Four ratios feed the picture as four averages plus one indicator line, which is number 5 and
// belongs to no single period. The four periods appear in three different sets: 10, 15, 20, 30 as
// fallback, 5, 10, 20, 30 for a restore, and the ones the user enters.
struct KST {
    using Record = KST_Base;
    static constexpr std::string_view cache_tag = "KST";
    static constexpr std::array<int, 4> fallback{10, 15, 20, 30};
    static constexpr int start_index = 1;
    // Doubled, where MTM, OSC and ROC use the longest period once, so raising the longest period
    // by one day asks for two more bars.
    static int lookback(const chart::FormulaPass<KST>& pass, const Record&) { return 2 * longest_period(pass); }
    using State = ArrayState<KstValues>;
    static void transfer_fields(chart::SK_Buf_Base& buf, Record& r) {
        transfer_periods(buf, r);
        // The loop variable is a reference, so the buffer works on the record's own element and
        // not on a copy. The ratios go first, then the four averages, then the indicator.
        for (float& v : r.ratio) buf.TransferFloat(v);
        for (std::size_t k = 0; k < 4; ++k) buf.TransferFloat(r.at(k));
        buf.TransferFloat(r.kst);
    }
    static void formula(chart::FormulaPass<KST>& pass, Record& r) {
        array_formula<KstValues>(pass, r, [&](const BarSeries& s, std::span<KstValues> out, std::size_t from, auto) {
            kst_formula(s, pass.periods(), out, from);
        });
    }
    // The chart.
    static constexpr std::string_view tag = "KST";
    // The form factory's caption.
    static constexpr const char* form_caption = "KST (完全肯定指標)";
    static constexpr const char* form_class = "TfrmKSTMap_Graph";
    // The averages carry the indices 1 to 3 from the second row on, one for each period. All four
    // share a label, and legend_name adds the days to it.
    static inline const std::vector<chart::LineDef<Record>> lines{{1, "均值", 0xFFFF00, &Record::avg1},
                                                                  {2, "均值", 0x00FFFF, &Record::avg2, 1},
                                                                  {3, "均值", 0xFF00FF, &Record::avg3, 2},
                                                                  {4, "均值", 0x0000FF, &Record::avg4, 3},
                                                                  {5, "指標", 0xFFFFFF, &Record::kst}};
    static constexpr std::array<int, 1> hidden_boxes{5};
    // Has five line names for four periods: the averages are named after their periods, and the
    // last name is for the indicator itself.
    static const chart::DialogRow& dialog() {
        static const chart::DialogRow row{.tag = "KST",
                                          .caption = "KST(完全肯定指標)",
                                          .periods = {{"短期天數: ", 2, true, "短期天數太小!"},
                                                      {"近期天數: ", 2, true, "近期天數太小!"},
                                                      {"中期天數: ", 2, true, "中期天數太小!"},
                                                      {"長期天數: ", 2, true, "長期天數太小!"}},
                                          .lines = {"短期天數", "近期天數", "中期天數", "長期天數", "KST指標"},
                                          .empty_ref_line_page = true};
        return row;
    }
    // About 100; P05 carries the fourth period again; restored as 5, 10, 20, 30.
    static constexpr chart::AxisKind axis = chart::AxisKind::about_100;
    static constexpr std::array<int, 5> setting_periods{0, 1, 2, 3, 3};
    // Differs from the fallback in its first two places, 5 and 10 against 10 and 15.
    static constexpr std::array<int, 4> restore_periods{5, 10, 20, 30};
    static constexpr chart::ShowTags show_tags = chart::ShowTags::none;
    // Whole numbers with thousands separators, so a value of 101.6 reads 102 in the hint.
    static constexpr const char* hint_format = "###,###,###,##0";
    static constexpr int hint_height = 75;
    static int line_id(int number, const std::vector<int>& p) { return ordered_row_id(lines, number, p); }
    static std::string legend_name(int number, const std::vector<int>& p) {
        const std::size_t k = static_cast<std::size_t>(number - 1);
        if (number == 5) return "指標";
        return k < p.size() ? "均值" + std::to_string(p[k]) : "均值";
    }
};
using KSTMap_Compute = chart::IndicatorCompute<KST>;
using TfrmKSTMap_Graph = ChartForm<KST>;

// periods: short, long.
struct PriceOscillator_Base : chart::IndicatorRecord<2>, PriceOscillatorValues {
    int x = 0;
};
// The oscillator is the one line that is drawn; the two means it comes with are legend values in
// price units, on a different scale. Both are kept in the record, so the legend needs no second
// calculation.
struct PriceOscillator {
    using Record = PriceOscillator_Base;
    static constexpr std::string_view cache_tag = "PriceOscillator";
    static constexpr std::array<int, 2> fallback{6, 13};
    static constexpr int start_index = 1;
    // Follows the longer of the two periods by value, so it still holds if the user enters the
    // larger number first.
    static int lookback(const chart::FormulaPass<PriceOscillator>& pass, const Record&) { return longest_period(pass); }
    using State = ArrayState<PriceOscillatorValues>;
    // Short mean, long mean, then the oscillator, the same order as the periods. Stored records
    // depend on it.
    static void transfer_fields(chart::SK_Buf_Base& buf, Record& r) {
        transfer_periods(buf, r);
        transfer_floats(buf, {&r.ma_short, &r.ma_long, &r.oscillator});
    }
    static void formula(chart::FormulaPass<PriceOscillator>& pass, Record& r) {
        array_formula<PriceOscillatorValues>(
                pass, r, [&](const BarSeries& s, std::span<PriceOscillatorValues> out, std::size_t from, auto) {
                    // Short days before long days; exchanging them would compile but compute
                    // another indicator.
                    price_oscillator_formula(s, pass.period(0), pass.period(1), out, from);
                });
    }
    // Needs the oscillator values of both bars and sets the signal of the current one only.
    static void mark(const Record& prev, Record& cur) { cur.signal = signal_text(price_oscillator_signal(prev, cur)); }
    // The chart.
    static constexpr std::string_view tag = "PriceOscillator";
    // The form factory's caption.
    static constexpr const char* form_caption = "Price Oscillator (價格震盪指標)";
    static constexpr const char* form_class = "TfrmPriceOscillatorMap_Graph";
    // The two means, in price units, are read in the legend only.
    static inline const std::vector<chart::LineDef<Record>> lines{
            {1, "震幅", 0x0000FF, &Record::oscillator, kNoPeriod},
            {2, "震盪", 0xFFFFFF, &Record::ma_short, 0, nullptr, chart::LineKind::value},
            {3, "震盪", 0xFFFFFF, &Record::ma_long, 1, nullptr, chart::LineKind::value}};
    // The line numbers of the two means, which leaves number 1, the oscillator, out of the list.
    // The dialog names one line to match.
    static constexpr std::array<int, 2> hidden_boxes{2, 3};
    // One text serves both periods when a number is too small, so it names the indicator and not
    // the input; RSI and MACD give each input its own.
    static const chart::DialogRow& dialog() {
        static const chart::DialogRow row{.tag = "PriceOscillator",
                                          .caption = "PriceOscillator(價格震盪指標)",
                                          .periods = {{"短期天數: ", 4}, {"長期天數: ", 4}},
                                          .too_small = "PriceOscillator 天數太小!",
                                          .lines = {"震盪指標"},
                                          .arrow_sign_box = true};
        return row;
    }
    // About 0 up to the next whole number either side; P01 the short
    // period, P02 and P03 the long one; no switch items.
    static constexpr chart::AxisKind axis = chart::AxisKind::about_0_whole;
    static constexpr bool ref_lines_on_axis = true;
    // Positions in a list of two periods, so the highest valid entry is 1. With 6 and 13 the three
    // settings are 6, 13 and 13.
    static constexpr std::array<int, 3> setting_periods{0, 1, 1};
    static constexpr chart::ShowTags show_tags = chart::ShowTags::none;
    static constexpr std::array<int, 2> chart_periods{6, 13};
};
using PriceOscillatorMap_Compute = chart::IndicatorCompute<PriceOscillator>;
using TfrmPriceOscillatorMap_Graph = ChartForm<PriceOscillator>;

}  // namespace indicators
