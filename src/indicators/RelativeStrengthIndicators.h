/*
 * Binds the three oscillator formulas to the chart program. Each definition is a struct of static
 * members, passed as a template argument to IndicatorCompute for the calculation and to ChartForm
 * for the display. Its record joins the chart's per-bar record with the formula's value struct, so
 * the values cached, drawn and tested for signals are the same fields. The formula step fills
 * those values and mark then compares two records, so both must be computed before it runs.
 */
#pragma once
// The indicator definitions of the relative-strength oscillators on the
// compute driver: RSI, RMI and CMO.
#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "chart/IndicatorForm.h"
#include "indicators/ArrayPass.h"
#include "indicators/ChartForm.h"
#include "indicators/DialogRows.h"
#include "indicators/RelativeStrength.h"

namespace indicators {

// periods: RSI days, signal-line days.
struct RSI_Base : chart::IndicatorRecord<2>, RsiValues {
    int x = 0;
    // Kept apart from the record's signal, so one bar can carry a zone signal and a signal-line
    // crossing at once.
    chart::SignalText line_signal;
};
// The two periods are told apart by position: 0 is the RSI period and 1 the signal-line period.
// The pairs in fallback and chart_periods and the dialog rows have to keep that order.
struct RSI {
    using Record = RSI_Base;
    static constexpr std::string_view cache_tag = "RSI";
    static constexpr std::array<int, 2> fallback{14, 9};
    static constexpr int start_index = 0;
    // Smoothing needs just the stored averages of the bar before, so the lookback depends on the
    // periods and not on the length of the history.
    static int lookback(const chart::FormulaPass<RSI>& pass, const Record&) { return longest_period(pass, 2); }
    using State = ArrayState<RsiValues>;
    // The averages travel with the RSI because the next bar is smoothed from them, and they cannot
    // be worked back from the RSI, which keeps only their proportion. The order of the list is the
    // order in the buffer, so changing it would put data stored in the old order into the wrong
    // fields.
    static void transfer_fields(chart::SK_Buf_Base& buf, Record& r) {
        transfer_periods(buf, r);
        transfer_floats(buf, {&r.avg_gain, &r.avg_loss, &r.rsi, &r.signal_value});
    }
    // array_formula hands over the series, the output span and the first position to compute. The
    // fourth argument is ignored, since the periods are read from the pass.
    static void formula(chart::FormulaPass<RSI>& pass, Record& r) {
        array_formula<RsiValues>(pass, r, [&](const BarSeries& s, std::span<RsiValues> out, std::size_t from, auto) {
            rsi_formula(s, pass.period(0), pass.period(1), out, from);
        });
    }
    // The two texts are decided independently from the same pair of bars. An RSI going from 28 to
    // 33 puts a buy in signal, whatever line_signal gets.
    static void mark(const Record& prev, Record& cur) {
        cur.signal = signal_text(rsi_signal(prev, cur));
        cur.line_signal = signal_text(rsi_line_signal(prev, cur));
    }
    // The chart.
    static constexpr std::string_view tag = "RSI";
    // The form factory's caption.
    static constexpr const char* form_caption = "RSI (相對強弱指標)";
    static constexpr const char* form_class = "TfrmRSIMap_Graph";
    static inline const std::vector<chart::LineDef<Record>> lines{{1, "RSI", 0x0000FF, &Record::rsi},
                                                                  {2, "訊號", 0x00FF00, &Record::signal_value, 1}};
    // The row is built on the first call and shared by later ones, so the returned reference stays
    // valid after the function ends.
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
    static int line_id(int number, const std::vector<int>& p) { return ordered_row_id(lines, number, p); }
    // Line 1 shaded beyond the over-bought and over-sold levels.
    static constexpr bool shade_over_levels = true;
    static constexpr bool levels_below_scale_unshaded = true;
    // Set separately from fallback: 6 and 4 here against 14 and 9 there, so changing one pair
    // leaves the other as it is.
    static constexpr std::array<int, 2> chart_periods{6, 4};
    static constexpr chart::AxisKind axis = chart::AxisKind::oscillator;
    static constexpr bool ref_lines_on_axis = true;
    // The RSI crossing its signal line, in outline at the signal line.
    static constexpr auto second_signal = &Record::line_signal;
    // Has to equal the id of the signal line in lines.
    static constexpr int second_signal_line = 2;
    static constexpr chart::ShowTags show_tags = chart::ShowTags::flags_and_levels;
    static constexpr const char* legend_format = "##0.00";
    static constexpr const char* hint_format = "##0.00";
    static constexpr bool marks_follow_bar_width = true;
};
using RSIMap_Compute = chart::IndicatorCompute<RSI>;
using TfrmRSIMap_Graph = ChartForm<RSI>;

// The single period serves both uses in rmi_formula: how far back the close is compared and how
// many moves are summed.
struct RMI_Base : chart::IndicatorRecord<1>, RmiValues {
    int x = 0;
};
struct RMI {
    using Record = RMI_Base;
    static constexpr std::string_view cache_tag = "RMI";
    static constexpr std::array<int, 1> fallback{12};
    static constexpr int start_index = 1;
    // The oldest move in the window lies n - 1 bars back and is itself measured against a close n
    // bars older, 2n - 1 in all. For n = 12 that is 23 bars back, which the 25 returned here
    // covers.
    static int lookback(const chart::FormulaPass<RMI>& pass, const Record&) { return 2 * pass.period(0) + 1; }
    using State = ArrayState<RmiValues>;
    // up_move and down_move must be kept with the record, since the windows of later bars add them
    // up from stored results. The two sums are rebuilt for each bar computed.
    static void transfer_fields(chart::SK_Buf_Base& buf, Record& r) {
        transfer_periods(buf, r);
        transfer_floats(buf, {&r.up_move, &r.down_move, &r.up_sum, &r.down_sum, &r.rmi});
    }
    static void formula(chart::FormulaPass<RMI>& pass, Record& r) {
        array_formula<RmiValues>(pass, r, [&](const BarSeries& s, std::span<RmiValues> out, std::size_t from, auto) {
            rmi_formula(s, pass.period(0), out, from);
        });
    }
    // Both directions test the same level: 48 to 53 buys and 53 to 48 sells, unlike the RSI with
    // its separate 30 and 70.
    static void mark(const Record& prev, Record& cur) { cur.signal = signal_text(rmi_signal(prev, cur)); }
    // The chart.
    static constexpr std::string_view tag = "RMI";
    // The switches start off, whatever the settings file holds: no zones
    // or marks before 確定.
    static constexpr bool switches_start_off = true;
    // Its levels are 0 and its zone colours none until the dialog is confirmed.
    static constexpr bool levels_start_at_zero = true;
    // The form factory's caption.
    static constexpr const char* form_caption = "RMI (相對動量指標))";
    static constexpr const char* form_class = "TfrmRMIMap_Graph";
    static inline const std::vector<chart::LineDef<Record>> lines{{1, "RMI", 0x0000FF, &Record::rmi}};
    // One too_small text serves the dialog, where the RSI rows carry one each. The 50 and -50 are
    // dialog defaults; rmi_signal tests a fixed 50 and does not read them.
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
    // A layout without P01 holds 12, one whose period is 0 or less 6.
    static constexpr std::array<int, 1> restore_periods{12};
    static constexpr std::array<int, 1> nonpositive_periods{6};
    // Neither average is negative, so their proportion keeps the line between 0 and 100.
    static constexpr chart::AxisKind axis = chart::AxisKind::oscillator;
    static constexpr bool ref_lines_on_axis = true;
    static constexpr chart::ShowTags show_tags = chart::ShowTags::none;
    static constexpr std::array<int, 0> trend_rows{};
    static constexpr const char* legend_format = "##0.00";
    static constexpr const char* hint_format = "##0.00";
    static constexpr bool marks_follow_bar_width = true;
    // Its dialog opens on 50 and -50 each time.
    static constexpr bool dialog_keeps_own_levels = true;
};
using RMIMap_Compute = chart::IndicatorCompute<RMI>;
using TfrmRMIMap_Graph = ChartForm<RMI>;

struct CMO_Base : chart::IndicatorRecord<1>, CmoValues {
    int x = 0;
};
struct CMO {
    using Record = CMO_Base;
    static constexpr std::string_view cache_tag = "CMO";
    static constexpr std::array<int, 1> fallback{14};
    static constexpr int start_index = 1;
    // One more than the period, as a run of 14 moves between closes spans 15 bars.
    static int lookback(const chart::FormulaPass<CMO>& pass, const Record&) { return pass.period(0) + 1; }
    using State = ArrayState<CmoValues>;
    // cmo_formula does not set value1 and value2, but they hold their places ahead of cmo in the
    // buffer. Dropping them would shift cmo against data stored with them.
    static void transfer_fields(chart::SK_Buf_Base& buf, Record& r) {
        transfer_periods(buf, r);
        transfer_floats(buf, {&r.value1, &r.value2, &r.cmo});
    }
    // No older result is read back: cmo_formula sums the price changes of the whole window afresh
    // for each bar.
    static void formula(chart::FormulaPass<CMO>& pass, Record& r) {
        array_formula<CmoValues>(pass, r, [&](const BarSeries& s, std::span<CmoValues> out, std::size_t from, auto) {
            cmo_formula(s, pass.period(0), out, from);
        });
    }
    // 45 to 55 buys and -40 to -60 sells. Dropping back from 55 to 45 gives no signal, because the
    // sell level is -50.
    static void mark(const Record& prev, Record& cur) { cur.signal = signal_text(cmo_signal(prev, cur)); }
    // The chart.
    static constexpr std::string_view tag = "CMO";
    // The form factory's caption.
    static constexpr const char* form_caption = "CMO (動量振盪指標)";
    static constexpr const char* form_class = "TfrmCMOMap_Graph";
    static inline const std::vector<chart::LineDef<Record>> lines{{1, "CMO", 0x0000FF, &Record::cmo}};
    // The 50 and -50 equal the levels fixed in cmo_signal, but the two are set separately, so
    // editing them here does not move the signals.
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
    static constexpr std::array<int, 0> trend_rows{};
    static constexpr const char* legend_format = "##0.00";
    static constexpr const char* hint_format = "##0.00";
};
using CMOMap_Compute = chart::IndicatorCompute<CMO>;
using TfrmCMOMap_Graph = ChartForm<CMO>;

}  // namespace indicators
