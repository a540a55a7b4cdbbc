#pragma once
// The compute definitions of the composite and sentiment oscillators on the
// shared driver.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "chart/IndicatorCompute.h"
#include "chart/IndicatorForm.h"
#include "indicators/BarSeries.h"
#include "indicators/CompositeOscillators.h"
#include "indicators/DialogRows.h"
#include "indicators/RecordSweep.h"
#include "platform/SysUtils.h"

namespace indicators {

struct AcceleratorOSC {
    static constexpr std::string_view cache_tag = "AcceleratorOSC";
    static constexpr std::array<int, 2> fallback{5, 34};
    static constexpr int start_index = 1;
    struct Record : chart::IndicatorRecord<2>, AcceleratorOSC_Fields {};
    using State = SweepState<Record>;
    // The chart: its sections, its lines and its settings dialog.
    static constexpr std::string_view tag = "AcceleratorOSC";
    // The form factory's caption.
    static constexpr const char* form_caption = "AcceleratorOSC (加速震盪指標)";
    // The form's class name, as pages and layouts name it.
    static constexpr const char* form_class = "TfrmAcceleratorOSCMap_Graph";
    static constexpr std::array<int, 2> chart_periods{5, 34};
    // The oscillator as columns from zero, lime where it rose, red where it
    // fell; the two means show their values in the legend only.
    static inline const std::vector<chart::LineDef<Record>> lines{
            {1, "均價", 0xFFFF00, &Record::ma1, 0, nullptr, chart::LineKind::value},
            {2, "均價", 0x00FFFF, &Record::ma2, 1, nullptr, chart::LineKind::value},
            {3, "震盪", 0xFF00FF, &Record::osc, 0, nullptr, chart::LineKind::histogram}};
    // P01 the short period, P02 and P03 the long one; the three switches.
    static constexpr std::array<int, 3> setting_periods{0, 1, 1};
    static constexpr chart::ShowTags show_tags = chart::ShowTags::flags;
    static constexpr std::array<int, 3> hidden_boxes{1, 2, 3};
    // The hidden boxes keep the states a layout holds and change nothing
    // drawn: the columns stand whatever the third one says.
    static constexpr bool hidden_boxes_as_stored = true;
    static constexpr bool columns_whatever_the_box = true;
    // No trend arrows; the hint's values "##0.00".
    static constexpr std::array<int, 0> trend_rows{};
    static constexpr const char* hint_format = "##0.00";
    // Symmetric about 0, whose grid line is grey and dotted like the others.
    static constexpr bool symmetric_range = true;
    static constexpr bool grey_zero_grid = true;
    static TColor histogram_colour(const Record& r, double) { return r.rising ? TColor(0x00FF00) : TColor(0x0000FF); }
    static double arrow_value(const Record& r, bool) { return r.osc; }
    // Its dialog opens on the indicator's description, to be read: the
    // chart takes nothing back from it.
    static constexpr bool dialog_opens_on_outline = true;
    static constexpr bool dialog_is_read_only = true;
    // Row ids from the periods at creation, in line order.
    static int line_id(int n, const std::vector<int>& p) {
        return n == 1 ? p[0] * 100 + 1 : n == 2 ? p[1] * 2200 + 2 : 899103;
    }
    static const chart::DialogRow& dialog() {
        static const chart::DialogRow row{
                .tag = "AcceleratorOSC",
                .caption = "Accelerator Oscillator(加速震盪指標)",
                .periods = {{"短期天數: ", 4, false}, {"長期天數: ", 4, false, "長期天數太小!"}},
                .too_small = "短期天數太小!"};
        return row;
    }
    static std::string legend_name(int number, const std::vector<int>& p) {
        const auto& line = lines[static_cast<std::size_t>(number - 1)];
        return number == 3 ? line.name : line.name + std::to_string(p[static_cast<std::size_t>(line.period)]);
    }
    static void transfer_fields(chart::SK_Buf_Base& b, Record& r) {
        b.TransferInt(r.periods[0]);
        b.TransferInt(r.periods[1]);
        for (float* f : {&r.ma1, &r.ma2, &r.diff, &r.diff_ma, &r.osc}) b.TransferFloat(*f);
        b.TransferInt(r.rising);
    }
    static void formula(chart::FormulaPass<AcceleratorOSC>& pass, Record& r) {
        sweep_formula(pass, r, [](auto& s, std::size_t i, const auto& p) { AcceleratorOSC_calc(s, i, p[0], p[1]); });
    }
    static bool from_cache(Record& r) {
        r.period1 = r.periods[0];
        r.period2 = r.periods[1];
        return true;
    }
    static void mark(const Record& p, Record& c) { mark_texts(p, c, AcceleratorOSC_texts); }
};

struct MajorityOscillator {
    static constexpr std::string_view cache_tag = "MajorityOscillator";
    static constexpr std::array<int, 3> fallback{5, 10, 20};
    static constexpr int start_index = 1;
    struct Record : chart::IndicatorRecord<3>, MajorityOscillator_Fields {};
    using State = SweepState<Record>;
    // The chart: its sections, its lines and its settings dialog.
    static constexpr std::string_view tag = "MajorityOscillator";
    // The form factory's caption.
    static constexpr const char* form_caption = "MajorityOscillatorMap";
    // The form's class name, as pages and layouts name it.
    static constexpr const char* form_class = "TfrmMajorityOscillatorMap_Graph";
    static constexpr std::array<int, 3> chart_periods{5, 10, 20};
    // A fourth row shows the bar's close; it has no line and no box.
    static inline const std::vector<chart::LineDef<Record>> lines{
            {1, "擺盪", 0xFFFF00, &Record::value1, 0},
            {2, "擺盪", 0x00FFFF, &Record::value2, 1},
            {3, "擺盪", 0xFF00FF, &Record::value3, 2},
            {4, "收盤", 0xFFFFFF, nullptr, 0, [](const Record& r) { return r.bar->Close; }, chart::LineKind::value}};
    static constexpr std::array<int, 1> hidden_boxes{4};
    // The switches start off, whatever the settings file holds, until
    // the dialog is confirmed.
    static constexpr bool switches_start_off = true;
    // About 0; three P tags, no switch items; the close row in the legend only.
    static constexpr bool symmetric_range = true;
    static constexpr bool zero_line = true;
    static constexpr std::array<int, 3> setting_periods{0, 1, 2};
    static constexpr chart::ShowTags show_tags = chart::ShowTags::none;
    // The oscillators "##0.##", the close "#,#00.00"; no trend arrows.
    static constexpr const char* legend_format = "##0.##";
    static constexpr std::array<chart::RowFormat, 1> row_formats{{{4, "#,#00.00"}}};
    static constexpr std::array<int, 0> trend_rows{};
    static std::string hint_values(const Record& r) {
        const float v[] = {r.value1, r.value2, r.value3};
        std::string text;
        for (std::size_t k = 0; k < 3; ++k)
            text += "擺盪" + FormatFloat("##0", r.periods[k]) + "：" + FormatFloat("##0.##", v[k]) + "\n";
        return text;
    }
    static std::string legend_name(int number, const std::vector<int>& p) {
        const auto& line = lines[static_cast<std::size_t>(number - 1)];
        return number == 4 ? line.name : line.name + std::to_string(p[static_cast<std::size_t>(line.period)]);
    }
    // The value row's id is fixed and sorts after the lines.
    static int line_id(int n, const std::vector<int>& p) {
        return n == 4 ? 99004 : p[static_cast<std::size_t>(lines[static_cast<std::size_t>(n - 1)].period)] * 100 + n;
    }
    static const chart::DialogRow& dialog() {
        static const chart::DialogRow row{.tag = "MajorityOscillator",
                                          .caption = "MajorityOsc (多數決擺盪指標)",
                                          .periods = {{"短期天數: ", 4},
                                                      {"中期天數: ", 2, true, "中期天數太小!"},
                                                      {"長期天數: ", 2, true, "長期天數太小!"}},
                                          .too_small = "輸入天數太小!",
                                          .lines = rows::three_lines(),
                                          .ref_line_editor = true,
                                          .ref_line_page = false,
                                          .arrow_sign_box = true};
        return row;
    }
    static void transfer_fields(chart::SK_Buf_Base& b, Record& r) {
        for (auto& p : r.periods) b.TransferInt(p);
        for (float* f : {&r.value1, &r.value2, &r.value3}) b.TransferFloat(*f);
    }
    static void formula(chart::FormulaPass<MajorityOscillator>& pass, Record& r) {
        sweep_formula(pass, r,
                      [](auto& s, std::size_t i, const auto& p) { MajorityOscillator_calc(s, i, p[0], p[1], p[2]); });
    }
};

struct MajorityRule {
    static constexpr std::string_view cache_tag = "MajorityRule";
    static constexpr std::array<int, 1> fallback{20};
    static constexpr int start_index = 1;
    struct Record : chart::IndicatorRecord<1>, MajorityRule_Fields {};
    using State = SweepState<Record>;
    // The chart: its sections, its lines and its settings dialog.
    static constexpr std::string_view tag = "MajorityRule";
    // The form factory's caption.
    static constexpr const char* form_caption = "MajorityRuleMap";
    // The form's class name, as pages and layouts name it.
    static constexpr const char* form_class = "TfrmMajorityRuleMap_Graph";
    static constexpr std::array<int, 1> chart_periods{13};
    static inline const std::vector<chart::LineDef<Record>> lines{{1, "MJR", 0x0000FF, &Record::value, 0}};
    static constexpr const char* legend_format = "##0.00";
    static constexpr const char* hint_format = "##0.00";
    static constexpr std::array<int, 0> trend_rows{};
    static constexpr chart::AxisKind axis = chart::AxisKind::oscillator;
    static constexpr chart::ShowTags show_tags = chart::ShowTags::none;
    static constexpr bool shade_over_levels = true;
    // The switches start off, whatever the settings file holds: no zones
    // or marks before 確定.
    static constexpr bool switches_start_off = true;
    // Levels 0 and no zone colours until 確定; the dialog opens on its own
    // levels each time.
    static constexpr bool levels_start_at_zero = true;
    static constexpr bool dialog_keeps_own_levels = true;
    // The settings file's reference lines, those inside the scale.
    static constexpr bool ref_lines_on_axis = true;
    static const chart::DialogRow& dialog() {
        static const chart::DialogRow row{.tag = "MajorityRule",
                                          .caption = "MajorityRule(人多話事指標)",
                                          .periods = rows::one("交易天數: "),
                                          .too_small = "交易天數太小!",
                                          .lines = {"交易天數"},
                                          .ref_line_editor = true,
                                          .arrow_sign_box = true,
                                          .cross_point_box = true,
                                          .over_buysell_box = true,
                                          .over_levels = true};
        return row;
    }
    static constexpr float range_start[2] = {0, 100};
    static void transfer_fields(chart::SK_Buf_Base& b, Record& r) {
        b.TransferInt(r.periods[0]);
        b.TransferFloat(r.value);
    }
    static void formula(chart::FormulaPass<MajorityRule>& pass, Record& r) {
        sweep_formula(pass, r, [](auto& s, std::size_t i, const auto& p) { MajorityRule_calc(s, i, p[0]); });
    }
    static void mark(const Record& p, Record& c) { mark_texts(p, c, MajorityRule_texts); }
};

struct PSY {
    static constexpr std::string_view cache_tag = "PSY";
    static constexpr std::array<int, 2> fallback{6, 13};
    static constexpr int start_index = 1;
    struct Record : chart::IndicatorRecord<2>, PSY_Fields {
        chart::SignalText cross_signal;  // the crossing of the two lines
    };
    using State = SweepState<Record>;
    // The chart: its sections, its lines and its settings dialog.
    static constexpr std::string_view tag = "PSY";
    // The form factory's caption.
    static constexpr const char* form_caption = "PSY (心理線指標)";
    // The form's class name, as pages and layouts name it.
    static constexpr const char* form_class = "TfrmPSYMap_Graph";
    static constexpr std::array<int, 2> chart_periods{6, 13};
    static inline const std::vector<chart::LineDef<Record>> lines{{1, "PSY", 0x0000FF, &Record::value1, 0},
                                                                  {2, "PSY", 0x00FF00, &Record::value2, 1}};
    // 0..100 about 50; the crossings of the two lines at line 2.
    static constexpr chart::AxisKind axis = chart::AxisKind::oscillator;
    static constexpr auto second_signal = &Record::cross_signal;
    static constexpr int second_signal_line = 2;
    static constexpr chart::ShowTags show_tags = chart::ShowTags::none;
    // Bare values, no trend arrows; switches never stored start off.
    static constexpr const char* legend_format = "##0.00";
    static constexpr const char* hint_format = "##0.00";
    static constexpr std::array<int, 0> trend_rows{};
    // The switches start off, whatever the settings file holds.
    static constexpr bool switches_start_off = true;
    // Levels 0 and no zone colours until 確定; the dialog opens on its own
    // levels each time.
    static constexpr bool levels_start_at_zero = true;
    static constexpr bool dialog_keeps_own_levels = true;
    // The settings file's reference lines, those inside the scale.
    static constexpr bool ref_lines_on_axis = true;
    static const chart::DialogRow& dialog() {
        static const chart::DialogRow row{.tag = "PSY",
                                          .caption = "PSY(心理線)",
                                          .periods = rows::two("短期天數: ", "長期天數: "),
                                          .too_small = "PSY 天數太小!",
                                          .lines = rows::short_long_lines(),
                                          .ref_line_editor = true,
                                          .arrow_sign_box = true,
                                          .cross_point_box = true,
                                          .over_buysell_box = true,
                                          .over_levels = true};
        return row;
    }
    static constexpr bool shade_over_levels = true;
    static constexpr float range_start[2] = {0, 100};
    static void transfer_fields(chart::SK_Buf_Base& b, Record& r) {
        b.TransferInt(r.periods[0]);
        b.TransferInt(r.periods[1]);
        b.TransferFloat(r.value1);
        b.TransferFloat(r.value2);
    }
    static void formula(chart::FormulaPass<PSY>& pass, Record& r) {
        sweep_formula(pass, r, [](auto& s, std::size_t i, const auto& p) { PSY_calc(s, i, p[0], p[1]); });
    }
    static void mark(const Record& p, Record& c) { mark_texts(p, c, PSY_texts); }
};

struct Qstick {
    static constexpr std::string_view cache_tag = "Qstick";
    static constexpr std::array<int, 2> fallback{9, 14};
    static constexpr int start_index = 1;
    // Its rule marks faster in a walk of its own after the compute (measured).
    static constexpr bool mark_apart = true;
    struct Record : chart::IndicatorRecord<2>, Qstick_Fields {
        chart::SignalText cross_signal;  // the crossing of the two lines
    };
    using State = SweepState<Record>;
    // The chart: its sections, its lines and its settings dialog.
    static constexpr std::string_view tag = "Qstick";
    // The form factory's caption.
    static constexpr const char* form_caption = "Qstick (量化陰陽線)";
    // The form's class name, as pages and layouts name it.
    static constexpr const char* form_class = "TfrmQstickMap_Graph";
    static constexpr std::array<int, 2> chart_periods{9, 14};
    static inline const std::vector<chart::LineDef<Record>> lines{{1, "Qstick", 0x0000FF, &Record::qstick1, 0},
                                                                  {2, "Qstick", 0x00FF00, &Record::qstick2, 1}};
    // Its only marks: the crossings of the two lines, at line 1.
    static constexpr auto second_signal = &Record::cross_signal;
    static constexpr int second_signal_line = 1;
    static constexpr chart::ShowTags show_tags = chart::ShowTags::none;
    // Bare values "##0.00" in the legend and the hint; switches never
    // stored start off.
    static constexpr const char* legend_format = "##0.00";
    static constexpr const char* hint_format = "##0.00";
    static constexpr std::array<int, 0> trend_rows{};
    // The switches start off, whatever the settings file holds.
    static constexpr bool switches_start_off = true;
    static const chart::DialogRow& dialog() {
        static const chart::DialogRow row{.tag = "Qstick",
                                          .caption = "Qstick(量化陰陽線)",
                                          .periods = rows::two("短期天數: ", "長期天數: "),
                                          .too_small = "Qstick 天數太小!",
                                          .lines = rows::short_long_lines(),
                                          .arrow_sign_box = true,
                                          .cross_point_box = true};
        return row;
    }
    static void transfer_fields(chart::SK_Buf_Base& b, Record& r) {
        b.TransferInt(r.periods[0]);
        b.TransferInt(r.periods[1]);
        for (float* f : {&r.body, &r.qstick1, &r.qstick2}) b.TransferFloat(*f);
    }
    static void formula(chart::FormulaPass<Qstick>& pass, Record& r) {
        sweep_formula(pass, r, [](auto& s, std::size_t i, const auto& p) { Qstick_calc(s, i, p[0], p[1]); });
    }
    static void mark(const Record& p, Record& c) { mark_texts(p, c, Qstick_texts); }
};

struct UltimateOscillator {
    static constexpr std::string_view cache_tag = "UltimateOscillator";
    static constexpr std::array<int, 1> fallback{7};
    static constexpr int start_index = 1;
    struct Record : chart::IndicatorRecord<1>, UltimateOscillator_Fields {};
    using State = SweepState<Record>;
    // The chart: its sections, its lines and its settings dialog.
    static constexpr std::string_view tag = "UltimateOscillator";
    // The form factory's caption.
    static constexpr const char* form_caption = "Ultimate Oscillator (終極擺蕩指標)";
    // The form's class name, as pages and layouts name it.
    static constexpr const char* form_class = "TfrmUltimateOscillatorMap_Graph";
    static constexpr std::array<int, 1> chart_periods{7};
    static inline const std::vector<chart::LineDef<Record>> lines{{1, "擺蕩", 0x0000FF, &Record::uo, 0}};
    // A new chart names its row "震盪7", a restored or confirmed one "擺蕩".
    static std::string fresh_legend_name(int, const std::vector<int>& p) {
        return "震盪" + std::to_string(p.empty() ? 7 : p[0]);
    }
    static constexpr chart::AxisKind axis = chart::AxisKind::oscillator;
    static constexpr chart::ShowTags show_tags = chart::ShowTags::none;
    // Bare values, no trend arrows; switches never stored start off.
    static constexpr const char* legend_format = "##0.00";
    static constexpr const char* hint_format = "##0.00";
    static constexpr std::array<int, 0> trend_rows{};
    // The switches start off, whatever the settings file holds.
    static constexpr bool switches_start_off = true;
    // Levels 0 until 確定; the dialog opens on its own levels each time.
    static constexpr bool levels_start_at_zero = true;
    static constexpr bool dialog_keeps_own_levels = true;
    // Line 1 beyond the over-bought and over-sold levels is shaded.
    static constexpr bool shade_over_levels = true;
    // The settings file's reference lines, those inside the scale.
    static constexpr bool ref_lines_on_axis = true;
    static const chart::DialogRow& dialog() {
        static const chart::DialogRow row{.tag = "UltimateOscillator",
                                          .caption = "UltimateOscillator(終極擺蕩指標)",
                                          .periods = rows::one("交易天數: "),
                                          .too_small = "交易天數太小!",
                                          .lines = {"終極擺蕩"},
                                          .ref_line_editor = true,
                                          .arrow_sign_box = true,
                                          .over_buysell_box = true,
                                          .over_levels = true};
        return row;
    }
    static constexpr float range_start[2] = {0, 100};
    static void transfer_fields(chart::SK_Buf_Base& b, Record& r) {
        b.TransferInt(r.periods[0]);
        b.TransferFloat(r.uo);
    }
    static void formula(chart::FormulaPass<UltimateOscillator>& pass, Record& r) {
        sweep_formula(pass, r, [](auto& s, std::size_t i, const auto& p) { UltimateOscillator_calc(s, i, p[0]); });
    }
    // The section has no buying pressures and true ranges, which the newer
    // bars' windows need: such a record is computed from the bars.
    static bool from_cache(Record&) { return false; }
    static void mark(const Record& p, Record& c) { mark_texts(p, c, UltimateOscillator_texts); }
};

using AcceleratorOSC_Base = AcceleratorOSC::Record;
using MajorityOscillator_Base = MajorityOscillator::Record;
using MajorityRule_Base = MajorityRule::Record;
using PSY_Base = PSY::Record;
using Qstick_Base = Qstick::Record;
using UltimateOscillator_Base = UltimateOscillator::Record;
using AcceleratorOSCMap_Compute = chart::IndicatorCompute<AcceleratorOSC>;
using MajorityOscillatorMap_Compute = chart::IndicatorCompute<MajorityOscillator>;
using MajorityRuleMap_Compute = chart::IndicatorCompute<MajorityRule>;
using PSYMap_Compute = chart::IndicatorCompute<PSY>;
using QstickMap_Compute = chart::IndicatorCompute<Qstick>;
using UltimateOscillatorMap_Compute = chart::IndicatorCompute<UltimateOscillator>;

}  // namespace indicators
