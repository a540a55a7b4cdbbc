#pragma once
// The compute definitions of the volume lines on the shared driver: VOL,
// OBV, PVT, VB and VR.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "chart/IndicatorCompute.h"
#include "chart/IndicatorForm.h"
#include "chart/Subroutines.h"
#include "indicators/BarSeries.h"
#include "indicators/DialogRows.h"
#include "indicators/RecordSweep.h"
#include "indicators/VolumeLines.h"

namespace indicators {

struct VOL {
    static constexpr std::string_view cache_tag = "VOLMap_Graph";
    static constexpr std::array<int, 3> fallback{5, 10, 20};
    static constexpr int start_index = 1;
    struct Record : chart::IndicatorRecord<3>, VOL_Fields {};
    using State = SweepState<Record>;
    // The chart: the volume as columns in the colour of the bar's change on
    // a scale from 0, its three means as lines; a foreign index shows none.
    static constexpr std::string_view tag = "VOL";
    // The form factory's caption.
    static constexpr const char* form_caption = "量 線圖";
    // The form's class name, as pages and layouts name it.
    static constexpr const char* form_class = "TfrmVOLMap_Graph";
    static constexpr std::array<int, 3> chart_periods{5, 10, 20};
    static inline const std::vector<chart::LineDef<Record>> lines{
            {1, "均", 0xFFFF00, nullptr, 0, [](const Record& r) { return r.avg1; }},
            {2, "均", 0x00FFFF, nullptr, 1, [](const Record& r) { return r.avg2; }},
            {3, "均", 0xFF00FF, nullptr, 2, [](const Record& r) { return r.avg3; }},
            {4, "成交量", 0xFFFFFF, nullptr, 0, [](const Record& r) { return r.bar->tQ; }, chart::LineKind::histogram}};
    static constexpr std::array<int, 1> hidden_boxes{4};
    static constexpr bool volume_scale = true;
    static constexpr bool foreign_index_blank = true;
    static constexpr const char* axis_format = "#,##0";
    static constexpr const char* legend_format = "#,##0";
    // Its arrows follow the dialog's one box, 顯示交叉點.
    static constexpr chart::ArrowSwitch arrow_switch = chart::ArrowSwitch::cross_point;
    // Three P tags; the hint in whole numbers, the volume as 量; no trend
    // arrow on the volume row.
    static constexpr std::array<int, 3> setting_periods{0, 1, 2};
    static constexpr const char* hint_format = "###,###,##0";
    static constexpr std::array<int, 3> trend_rows{1, 2, 3};
    static std::string hint_label(int number, const std::vector<int>& p) {
        return number == 4 ? std::string("量") : legend_name(number, p);
    }
    static TColor histogram_colour(const Record& r, double) { return chart::updown_color(r.bar->Change); }
    static std::string legend_name(int number, const std::vector<int>& p) {
        const auto& line = lines[static_cast<std::size_t>(number - 1)];
        return number == 4 ? line.name : line.name + std::to_string(p[static_cast<std::size_t>(line.period)]);
    }
    // The value row's id is fixed and sorts after the lines.
    static int line_id(int n, const std::vector<int>& p) {
        return n == 4 ? 19542604 : p[static_cast<std::size_t>(lines[static_cast<std::size_t>(n - 1)].period)] * 100 + n;
    }
    static constexpr std::array<int, 1> volume_rows{4};
    static constexpr std::array<int, 3> volume_mean_rows{1, 2, 3};
    static const chart::DialogRow& dialog() {
        static const chart::DialogRow row{.tag = "VOL",
                                          .caption = "VOL(成交量)",
                                          .periods = rows::three(2, 2),
                                          .too_small = "短期天數太小!",
                                          .lines = rows::three_lines(),
                                          .cross_point_box = true};
        return row;
    }
    static void transfer_fields(chart::SK_Buf_Base& b, Record& r) {
        for (auto& p : r.periods) b.TransferInt(p);
        for (double* d : {&r.avg1, &r.avg2, &r.avg3}) b.TransferDouble(*d);
    }
    static void formula(chart::FormulaPass<VOL>& pass, Record& r) {
        sweep_formula(pass, r, [](auto& s, std::size_t i, const auto& p) { VOL_calc(s, i, p[0], p[1], p[2]); });
    }
    static bool from_cache(Record& r) {
        r.period1 = r.periods[0];
        r.period2 = r.periods[1];
        r.period3 = r.periods[2];
        return true;
    }
    static void mark(const Record& p, Record& c) { mark_texts(p, c, VOL_texts); }
};

struct OBV {
    static constexpr std::string_view cache_tag = "OBV";
    static constexpr std::array<int, 3> fallback{5, 10, 20};
    // Incremental like every line (it used to redo every record on a refresh).
    static constexpr int start_index = 1;
    struct Record : chart::IndicatorRecord<3>, OBV_Fields {};
    using State = SweepState<Record>;
    // The chart: its sections, its lines and its settings dialog.
    static constexpr std::string_view tag = "OBV";
    // The form factory's caption.
    static constexpr const char* form_caption = "OBV (能量潮指標)";
    // The form's class name, as pages and layouts name it.
    static constexpr const char* form_class = "TfrmOBVMap_Graph";
    static constexpr std::array<int, 3> chart_periods{5, 10, 20};
    static inline const std::vector<chart::LineDef<Record>> lines{
            {1, "均值", 0xFFFF00, &Record::avg1, 0},
            {2, "均值", 0x00FFFF, &Record::avg2, 1},
            {3, "均值", 0xFF00FF, &Record::avg3, 2},
            {4, "OBV", 0xFFFFFF, nullptr, 0, [](const Record& r) { return r.obv; }}};
    // Three P tags, no switch items; the hint in whole numbers.
    static constexpr std::array<int, 3> setting_periods{0, 1, 2};
    static constexpr chart::ShowTags show_tags = chart::ShowTags::none;
    static constexpr const char* hint_format = "###,###,###,##0";
    static constexpr bool switches_start_off = true;
    static constexpr std::array<int, 0> trend_rows{};
    // The running sum's row is always shown; large values are labelled in
    // 萬, 億 or 兆; a foreign index shows none.
    static constexpr std::array<int, 1> hidden_boxes{4};
    static constexpr bool value_units = true;
    static constexpr bool foreign_index_blank = true;
    static constexpr const char* legend_format = "#,##0";
    static constexpr std::array<chart::RowFormat, 1> row_formats{{{4, "#,#00"}}};
    static std::string legend_name(int number, const std::vector<int>& p) {
        const auto& line = lines[static_cast<std::size_t>(number - 1)];
        return number == 4 ? line.name : line.name + std::to_string(p[static_cast<std::size_t>(line.period)]);
    }
    // The value row's id is fixed and sorts after the lines.
    static int line_id(int n, const std::vector<int>& p) {
        return n == 4 ? 99004 : p[static_cast<std::size_t>(lines[static_cast<std::size_t>(n - 1)].period)] * 100 + n;
    }
    static const chart::DialogRow& dialog() {
        static const chart::DialogRow row{.tag = "OBV",
                                          .caption = "OBV(能量潮)",
                                          .periods = rows::three(2, 2),
                                          .too_small = "短期天數太小!",
                                          .lines = rows::three_lines(),
                                          .arrow_sign_box = true,
                                          .cross_point_box = true};
        return row;
    }
    static void transfer_fields(chart::SK_Buf_Base& b, Record& r) {
        b.TransferInt(r.periods[0]);
        b.TransferInt(r.periods[1]);
        b.TransferFloat(r.avg1);
        b.TransferFloat(r.avg2);
    }
    // The section lacks the running volume the newer bars continue: such a
    // record is computed from the bars.
    static bool cache_matches(const Record& r, const std::array<int, 3>& p) {
        return r.periods[0] == p[0] && r.periods[1] == p[1];
    }
    static bool from_cache(Record&) { return false; }
    static void formula(chart::FormulaPass<OBV>& pass, Record& r) {
        sweep_formula(pass, r, [](auto& s, std::size_t i, const auto& p) { OBV_calc(s, i, p[0], p[1], p[2]); });
    }
    static void mark(const Record& p, Record& c) { mark_texts(p, c, OBV_texts); }
};

struct PVT {
    static constexpr std::string_view cache_tag = "PVT";
    static constexpr std::array<int, 3> fallback{5, 10, 20};
    static constexpr int start_index = 0;
    struct Record : chart::IndicatorRecord<3>, PVT_Fields {};
    using State = SweepState<Record>;
    // The chart: its sections, its lines and its settings dialog.
    static constexpr std::string_view tag = "PVT";
    // The switches start off, whatever the settings file holds: no zones
    // or marks before 確定.
    static constexpr bool switches_start_off = true;
    // The form factory's caption.
    static constexpr const char* form_caption = "PVT (量價趨勢指標)";
    // The form's class name, as pages and layouts name it.
    static constexpr const char* form_class = "TfrmPVTMap_Graph";
    static constexpr std::array<int, 3> chart_periods{5, 10, 20};
    static inline const std::vector<chart::LineDef<Record>> lines{
            {1, "均值", 0xFFFF00, &Record::avg1, 0},
            {2, "均值", 0x00FFFF, &Record::avg2, 1},
            {3, "均值", 0xFF00FF, &Record::avg3, 2},
            {4, "PVT ", 0xFFFFFF, nullptr, 0, [](const Record& r) { return r.pvt; }}};
    // Three P tags, no switch items; the hint in whole numbers.
    static constexpr std::array<int, 3> setting_periods{0, 1, 2};
    static constexpr chart::ShowTags show_tags = chart::ShowTags::none;
    static constexpr const char* hint_format = "#,##0";
    static constexpr std::array<int, 0> trend_rows{};
    // The running sum's row is always shown; values without decimals.
    static constexpr std::array<int, 1> hidden_boxes{4};
    static constexpr const char* axis_format = "#,##0";
    static constexpr const char* legend_format = "#,##0";
    static std::string legend_name(int number, const std::vector<int>& p) {
        const auto& line = lines[static_cast<std::size_t>(number - 1)];
        return number == 4 ? line.name : line.name + std::to_string(p[static_cast<std::size_t>(line.period)]);
    }
    // The hint names the running sum "PVT", without the legend's blank.
    static std::string hint_label(int number, const std::vector<int>& p) {
        return number == 4 ? std::string("PVT") : legend_name(number, p);
    }
    // The value row's id is fixed and sorts after the lines.
    static int line_id(int n, const std::vector<int>& p) {
        return n == 4 ? 99004 : p[static_cast<std::size_t>(lines[static_cast<std::size_t>(n - 1)].period)] * 100 + n;
    }
    // A foreign index shows the notice in place of its values.
    static constexpr bool foreign_index_blank = true;
    static const chart::DialogRow& dialog() {
        static const chart::DialogRow row{.tag = "PVT",
                                          .caption = "PVT(量價趨勢指標)",
                                          .periods = rows::three(4, 2),
                                          .too_small = "輸入天數太小!",
                                          .lines = rows::three_lines(),
                                          .ref_line_editor = true,
                                          .arrow_sign_box = true};
        return row;
    }
    static void transfer_fields(chart::SK_Buf_Base& b, Record& r) {
        for (auto& p : r.periods) b.TransferInt(p);
        for (float* f : {&r.avg1, &r.avg2, &r.avg3}) b.TransferFloat(*f);
    }
    // The section has no trend value, which the newer bars continue: such a
    // record is computed from the bars.
    static bool from_cache(Record&) { return false; }
    static void formula(chart::FormulaPass<PVT>& pass, Record& r) {
        sweep_formula(pass, r, [](auto& s, std::size_t i, const auto& p) { PVT_calc(s, i, p[0], p[1], p[2]); });
    }
};

struct VB {
    static constexpr std::string_view cache_tag = "VB";
    static constexpr std::array<int, 1> fallback{14};
    static constexpr int start_index = 1;
    struct Record : chart::IndicatorRecord<1>, VB_Fields {};
    using State = SweepState<Record>;
    // The chart: its sections, its lines and its settings dialog.
    static constexpr std::string_view tag = "VB";
    // The form factory's caption.
    static constexpr const char* form_caption = "VB (成交價強弱指標)";
    // The form's class name, as pages and layouts name it.
    static constexpr const char* form_class = "TfrmVBMap_Graph";
    static constexpr std::array<int, 1> chart_periods{14};
    static inline const std::vector<chart::LineDef<Record>> lines{{1, "VB", 0x0000FF, &Record::vb, 0}};
    // Restored as 10; a level below the scale shades nothing; whole-number
    // axis labels; no switch items.
    static constexpr std::array<int, 1> restore_periods{10};
    static constexpr bool levels_below_scale_unshaded = true;
    static constexpr const char* axis_format = "#,##0";
    static constexpr chart::ShowTags show_tags = chart::ShowTags::none;
    static constexpr const char* legend_format = "##0.00";
    static constexpr const char* hint_format = "##0.00";
    static constexpr bool switches_start_off = true;
    // Levels 0 and no zone colours until 確定; the dialog opens on its own
    // levels each time.
    static constexpr bool levels_start_at_zero = true;
    static constexpr bool dialog_keeps_own_levels = true;
    static constexpr std::array<int, 0> trend_rows{};
    // A foreign index shows the notice in place of its values.
    static constexpr bool foreign_index_blank = true;
    // Line 1 beyond the over-bought and over-sold levels is shaded.
    static constexpr bool shade_over_levels = true;
    // The settings file's reference lines, those inside the scale.
    static constexpr bool ref_lines_on_axis = true;
    static const chart::DialogRow& dialog() {
        static const chart::DialogRow row{.tag = "VB",
                                          .caption = "VB(量能強弱指標)",
                                          .periods = rows::one("交易天數: "),
                                          .too_small = "VB 天數太小!",
                                          .lines = {"VB"},
                                          .ref_line_editor = true,
                                          .arrow_sign_box = true,
                                          .cross_point_box = true,
                                          .over_buysell_box = true,
                                          .over_levels = true,
                                          .over_buy_default = 50,
                                          .over_sell_default = -50};
        return row;
    }
    static void transfer_fields(chart::SK_Buf_Base& b, Record& r) {
        b.TransferInt(r.periods[0]);
        for (double* d : {&r.up_sum, &r.down_sum, &r.flat_sum}) b.TransferDouble(*d);
        b.TransferFloat(r.vb);
    }
    static void formula(chart::FormulaPass<VB>& pass, Record& r) {
        sweep_formula(pass, r, [](auto& s, std::size_t i, const auto& p) { VB_calc(s, i, p[0]); });
    }
    static bool from_cache(Record& r) {
        r.period = r.periods[0];
        return true;
    }
    static void mark(const Record& p, Record& c) { mark_texts(p, c, VB_texts); }
};

struct VR {
    static constexpr std::string_view cache_tag = "VR";
    static constexpr std::array<int, 1> fallback{14};
    static constexpr int start_index = 1;
    // Its rule marks faster in a walk of its own after the compute (measured).
    static constexpr bool mark_apart = true;
    struct Record : chart::IndicatorRecord<1>, VR_Fields {};
    using State = SweepState<Record>;
    // The chart: its sections, its lines and its settings dialog.
    static constexpr std::string_view tag = "VR";
    // The form factory's caption.
    static constexpr const char* form_caption = "VR (成交量強弱指標)";
    // The form's class name, as pages and layouts name it.
    static constexpr const char* form_class = "TfrmVRMap_Graph";
    static constexpr std::array<int, 1> chart_periods{6};
    static inline const std::vector<chart::LineDef<Record>> lines{{1, "VR", 0x0000FF, &Record::value, 0}};
    // Restored as 10; a level below the scale shades nothing; whole-number
    // axis labels; no switch items.
    static constexpr std::array<int, 1> restore_periods{10};
    static constexpr bool levels_below_scale_unshaded = true;
    static constexpr const char* axis_format = "#,##0";
    static constexpr chart::ShowTags show_tags = chart::ShowTags::none;
    static constexpr const char* legend_format = "##0.00";
    static constexpr const char* hint_format = "##0.00";
    static constexpr bool switches_start_off = true;
    // Levels 0 until 確定; the dialog opens on its own levels each time.
    static constexpr bool levels_start_at_zero = true;
    static constexpr bool dialog_keeps_own_levels = true;
    static constexpr std::array<int, 0> trend_rows{};
    // A foreign index shows the notice in place of its values.
    static constexpr bool foreign_index_blank = true;
    // Line 1 beyond the over-bought and over-sold levels is shaded.
    static constexpr bool shade_over_levels = true;
    // The settings file's reference lines, those inside the scale.
    static constexpr bool ref_lines_on_axis = true;
    static const chart::DialogRow& dialog() {
        static const chart::DialogRow row{.tag = "VR",
                                          .caption = "VR(成交量比率指標)",
                                          .periods = rows::one("交易天數: "),
                                          .too_small = "VR 天數太小!",
                                          .lines = {"VR"},
                                          .ref_line_editor = true,
                                          .arrow_sign_box = true,
                                          .cross_point_box = true,
                                          .over_buysell_box = true,
                                          .over_levels = true,
                                          .over_buy_default = 50,
                                          .over_sell_default = -50};
        return row;
    }
    static void transfer_fields(chart::SK_Buf_Base& b, Record& r) {
        b.TransferInt(r.periods[0]);
        b.TransferFloat(r.value);
    }
    static void formula(chart::FormulaPass<VR>& pass, Record& r) {
        sweep_formula(pass, r, [](auto& s, std::size_t i, const auto& p) { VR_calc(s, i, p[0]); });
    }
    static bool from_cache(Record& r) {
        r.period = r.periods[0];
        return true;
    }
    static void mark(const Record& p, Record& c) { mark_texts(p, c, VR_texts); }
};

using VOL_Base = VOL::Record;
using OBV_Base = OBV::Record;
using PVT_Base = PVT::Record;
using VB_Base = VB::Record;
using VR_Base = VR::Record;
using VOLMap_Compute = chart::IndicatorCompute<VOL>;
using OBVMap_Compute = chart::IndicatorCompute<OBV>;
using PVTMap_Compute = chart::IndicatorCompute<PVT>;
using VBMap_Compute = chart::IndicatorCompute<VB>;
using VRMap_Compute = chart::IndicatorCompute<VR>;

}  // namespace indicators
