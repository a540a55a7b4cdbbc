#pragma once
// The compute definitions of MFR, EOM, FI and TAPI on the shared driver.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "chart/IndicatorCompute.h"
#include "chart/IndicatorForm.h"
#include "indicators/BarSeries.h"
#include "indicators/DialogRows.h"
#include "indicators/MoneyFlow.h"
#include "indicators/RecordSweep.h"
#include "platform/SysUtils.h"

namespace indicators {

struct MFR {
    static constexpr std::string_view cache_tag = "MFR";
    static constexpr std::array<int, 2> fallback{14, 9};
    static constexpr int start_index = 2;
    struct Record : chart::IndicatorRecord<2>, MFR_Fields {
        std::string cross_signal;  // the index crossing its signal line
    };
    using State = SweepState<Record>;
    // The chart: its sections, its lines and its settings dialog.
    static constexpr std::string_view tag = "MFR";
    // The switches start off and the levels at 0, whatever the settings
    // file holds, until the dialog is confirmed; they are no part of the
    // layout.
    static constexpr bool switches_start_off = true;
    // The dialog opens on its own levels each time.
    static constexpr bool levels_start_at_zero = true;
    static constexpr bool dialog_keeps_own_levels = true;
    static constexpr chart::ShowTags show_tags = chart::ShowTags::none;
    // The form factory's caption.
    static constexpr const char* form_caption = "MFR (量價相對強弱指標)";
    // The form's class name, as pages and layouts name it.
    static constexpr const char* form_class = "TfrmMFRMap_Graph";
    static constexpr std::array<int, 2> chart_periods{6, 4};
    static inline const std::vector<chart::LineDef<Record>> lines{{1, "MFR", 0x0000FF, &Record::mfi, 0},
                                                                  {2, "訊號", 0x00FF00, &Record::signal_line, 1}};
    // MFR6 above 訊號4 (ids 601 and 4402); 0..100 about 50; the index
    // crossing its signal line in outline at the signal line.
    static int line_id(int n, const std::vector<int>& p) { return n == 1 ? p[0] * 100 + 1 : p[1] * 1100 + 2; }
    static constexpr chart::AxisKind axis = chart::AxisKind::oscillator;
    static constexpr auto second_signal = &Record::cross_signal;
    static constexpr int second_signal_line = 2;
    static constexpr bool levels_below_scale_unshaded = true;
    static constexpr std::array<int, 0> trend_rows{};
    // A foreign index shows the notice in place of its values.
    static constexpr bool foreign_index_blank = true;
    // The settings file's reference lines, those inside the scale.
    static constexpr bool ref_lines_on_axis = true;
    static const chart::DialogRow& dialog() {
        static const chart::DialogRow row{.tag = "MFR",
                                          .caption = "MFR(資金流量指標)",
                                          .periods = {{"MFI 天數: ", 4}, {"訊息天數: ", 4, true, "訊息天數太小!"}},
                                          .too_small = "MFR 天數太小!",
                                          .lines = {"RSI", "訊息天數"},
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
        for (float* f : {&r.typical_price, &r.money_flow, &r.pos_flow, &r.neg_flow, &r.mfi, &r.signal_line})
            b.TransferFloat(*f);
    }
    static void formula(chart::FormulaPass<MFR>& pass, Record& r) {
        sweep_formula(pass, r, [](auto& s, std::size_t i, const auto& p) { MFR_calc(s, i, p[0], p[1]); });
    }
    static bool from_cache(Record& r) {
        r.mfi_days = r.periods[0];
        r.signal_days = r.periods[1];
        return true;
    }
    static void mark(const Record& p, Record& c) { mark_texts(p, c, MFR_texts); }
};

struct EOM {
    static constexpr std::string_view cache_tag = "EOM";
    static constexpr std::array<int, 2> fallback{9, 14};
    static constexpr int start_index = 1;
    struct Record : chart::IndicatorRecord<2>, EOM_Fields {};
    using State = SweepState<Record>;
    // The chart: its sections, its lines and its settings dialog.
    static constexpr std::string_view tag = "EOM";
    // The form factory's caption.
    static constexpr const char* form_caption = "EOM (波動難易度)";
    // The form's class name, as pages and layouts name it.
    static constexpr const char* form_class = "TfrmEOMMap_Graph";
    static constexpr std::array<int, 2> chart_periods{9, 14};
    static inline const std::vector<chart::LineDef<Record>> lines{{1, "EOM", 0x0000FF, &Record::avg1, 0},
                                                                  {2, "EOM", 0x00FF00, &Record::avg2, 1}};
    static constexpr std::array<int, 0> trend_rows{};
    static constexpr const char* legend_format = "##0.00";
    static constexpr const char* hint_format = "##0.00";
    // A foreign index shows the notice in place of its values.
    static constexpr bool foreign_index_blank = true;
    // The settings file's reference lines, those inside the scale.
    static constexpr bool ref_lines_on_axis = true;
    static const chart::DialogRow& dialog() {
        static const chart::DialogRow row{.tag = "EOM",
                                          .caption = "EOM(簡易波動指標)",
                                          .periods = {{"短期天數: ", 4}, {"長期天數: ", 4, true, "長期天數太小!"}},
                                          .too_small = "EOM 天數太小!",
                                          .lines = rows::short_long_lines()};
        return row;
    }
    static void transfer_fields(chart::SK_Buf_Base& b, Record& r) {
        b.TransferInt(r.periods[0]);
        b.TransferInt(r.periods[1]);
        b.TransferFloat(r.avg1);
        b.TransferFloat(r.avg2);
    }
    static void formula(chart::FormulaPass<EOM>& pass, Record& r) {
        sweep_formula(pass, r, [](auto& s, std::size_t i, const auto& p) { EOM_calc(s, i, p[0], p[1]); });
    }
    // The EOM value comes from the bar and the one before: a cached record
    // is computed from the bars, so the newer bars' means see real values.
    static bool from_cache(Record&) { return false; }
    static void mark(const Record& p, Record& c) { mark_texts(p, c, EOM_texts); }
};

struct FI {
    static constexpr std::string_view cache_tag = "FI";
    static constexpr std::array<int, 1> fallback{13};
    static constexpr int start_index = 1;
    struct Record : chart::IndicatorRecord<1>, FI_Fields {};
    using State = SweepState<Record>;
    // The chart: its sections, its lines and its settings dialog.
    static constexpr std::string_view tag = "FI";
    // The form factory's caption.
    static constexpr const char* form_caption = "FI (勁道指數)";
    // The form's class name, as pages and layouts name it.
    static constexpr const char* form_class = "TfrmFIMap_Graph";
    static constexpr std::array<int, 1> chart_periods{13};
    static inline const std::vector<chart::LineDef<Record>> lines{{1, "FI", 0x0000FF, &Record::force_avg, 0}};
    // No marks; restored as 5, a period of 0 or less as 13; the grid line
    // at zero dotted grey; no switch items.
    static constexpr chart::ArrowSwitch arrow_switch = chart::ArrowSwitch::none;
    static constexpr std::array<int, 1> restore_periods{5};
    static constexpr std::array<int, 1> nonpositive_periods{13};
    static constexpr bool grey_zero_grid = true;
    static constexpr chart::ShowTags show_tags = chart::ShowTags::none;
    static constexpr const char* legend_format = "##0.00";
    static constexpr const char* hint_format = "##0.00";
    static constexpr std::array<int, 0> trend_rows{};
    static const chart::DialogRow& dialog() {
        static const chart::DialogRow row{.tag = "FI",
                                          .caption = "FI(勁道指標)",
                                          .periods = rows::one("交易天數: ", 2),
                                          .too_small = "交易天數太小!",
                                          .lines = {"短期天數"}};
        return row;
    }
    static void transfer_fields(chart::SK_Buf_Base& b, Record& r) {
        b.TransferInt(r.periods[0]);
        b.TransferFloat(r.force);
        b.TransferFloat(r.force_avg);
    }
    static void formula(chart::FormulaPass<FI>& pass, Record& r) {
        sweep_formula(pass, r, [](auto& s, std::size_t i, const auto& p) { FI_calc(s, i, p[0]); });
    }
    static bool from_cache(Record& r) {
        r.period = r.periods[0];
        return true;
    }
    static void mark(const Record& p, Record& c) { mark_texts(p, c, FI_texts); }
};

struct TAPI {
    static constexpr std::string_view cache_tag = "TAPI";
    static constexpr std::array<int, 2> fallback{9, 14};
    static constexpr int start_index = 0;
    struct Record : chart::IndicatorRecord<2>, TAPI_Fields {};
    using State = SweepState<Record>;
    // The chart: its sections, its lines and its settings dialog.
    static constexpr std::string_view tag = "TAPI";
    // The form factory's caption.
    static constexpr const char* form_caption = "TAPI (指數點成交值指標)";
    // The form's class name, as pages and layouts name it.
    static constexpr const char* form_class = "TfrmTAPIMap_Graph";
    static constexpr std::array<int, 2> chart_periods{9, 14};
    static inline const std::vector<chart::LineDef<Record>> lines{
            {1, "均值", 0x0000FF, &Record::short_avg, 0},
            {2, "均值", 0x00FF00, &Record::long_avg, 1},
            {3, "TAPI", 0xFFFFFF, &Record::tapi, 0, nullptr, chart::LineKind::value}};
    // The ratio itself is a legend value; its row cannot be switched off.
    static constexpr std::array<int, 1> hidden_boxes{3};
    // Two P tags, no switch items; the hint the two means.
    static constexpr std::array<int, 2> setting_periods{0, 1};
    static constexpr const char* legend_format = "##0.00";
    static constexpr chart::ShowTags show_tags = chart::ShowTags::none;
    static constexpr bool switches_start_off = true;
    // Whole-number axis labels, the rounded top raised by 1 (a flat view
    // still spans a range).
    static constexpr const char* axis_format = "##0";
    static constexpr float axis_top_raise = 1;
    static constexpr std::array<int, 0> trend_rows{};
    static std::string hint_values(const Record& r) {
        return "均值" + FormatFloat("##0", r.periods[0]) + "：" + FormatFloat("##0.00", r.short_avg) + "\n均值" +
               FormatFloat("##0", r.periods[1]) + "：" + FormatFloat("##0.00", r.long_avg) + "\n";
    }
    // The value row's id is fixed and sorts after the lines.
    static int line_id(int n, const std::vector<int>& p) {
        return n == 3 ? 1188003 : p[static_cast<std::size_t>(lines[static_cast<std::size_t>(n - 1)].period)] * 100 + n;
    }
    // A foreign index shows the notice in place of its values.
    static constexpr bool foreign_index_blank = true;
    static const chart::DialogRow& dialog() {
        static const chart::DialogRow row{.tag = "TAPI",
                                          .caption = "TAPI(指數點成交值指標)",
                                          .periods = {{"短期天數: ", 4}, {"長期天數: ", 4, true, "長期天數太小!"}},
                                          .too_small = "TAPI 天數太小!",
                                          .lines = rows::short_long_lines(),
                                          .arrow_sign_box = true,
                                          .cross_point_box = true};
        return row;
    }
    // The ratio's row has no period.
    static std::string legend_name(int number, const std::vector<int>& p) {
        const auto& line = lines[number - 1];
        return number == 3 ? line.name : line.name + std::to_string(p[line.period]);
    }
    static void transfer_fields(chart::SK_Buf_Base& b, Record& r) {
        b.TransferInt(r.periods[0]);
        b.TransferInt(r.periods[1]);
        b.TransferFloat(r.short_avg);
        b.TransferFloat(r.long_avg);
    }
    static void formula(chart::FormulaPass<TAPI>& pass, Record& r) {
        sweep_formula(pass, r, [](auto& s, std::size_t i, const auto& p) { TAPI_calc(s, i, p[0], p[1]); });
    }
    // The ratio is not in the section: it comes from the bar, so the newer
    // bars' means count it.
    static bool from_cache(Record& r) {
        r.short_period = r.periods[0];
        r.long_period = r.periods[1];
        const float volume = f32(r.bar->tQ), close = f32(r.bar->Close);
        r.tapi = close != 0 ? volume / close : 0.0f;
        return true;
    }
    static void mark(const Record& p, Record& c) { mark_texts(p, c, TAPI_texts); }
};

using MFR_Base = MFR::Record;
using EOM_Base = EOM::Record;
using FI_Base = FI::Record;
using TAPI_Base = TAPI::Record;
using MFRMap_Compute = chart::IndicatorCompute<MFR>;
using EOMMap_Compute = chart::IndicatorCompute<EOM>;
using FIMap_Compute = chart::IndicatorCompute<FI>;
using TAPIMap_Compute = chart::IndicatorCompute<TAPI>;

}  // namespace indicators
