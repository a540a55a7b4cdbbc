#pragma once
// The compute definitions of the direction and volatility indicators on the
// shared driver: ATR, DMI, MINR, VHF and RWI.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "chart/IndicatorCompute.h"
#include "chart/IndicatorForm.h"
#include "indicators/BarSeries.h"
#include "indicators/ChartForm.h"
#include "indicators/DialogRows.h"
#include "indicators/Directional.h"
#include "indicators/MINR.h"
#include "indicators/RecordSweep.h"

namespace indicators {

struct ATR {
    static constexpr std::string_view cache_tag = "ATR";
    static constexpr std::array<int, 1> fallback{5};
    static constexpr int start_index = 1;
    struct Record : chart::IndicatorRecord<1>, ATR_Fields {};
    using State = SweepState<Record>;
    // The chart: its sections, its lines and its settings dialog.
    static constexpr std::string_view tag = "ATR";
    // The form factory's caption.
    static constexpr const char* form_caption = "ATR (平均真正波幅)";
    // The form's class name, as pages and layouts name it.
    static constexpr const char* form_class = "TfrmATRMap_Graph";
    static constexpr std::array<int, 1> chart_periods{5};
    static inline const std::vector<chart::LineDef<Record>> lines{{1, "ATR", 0xFFFF00, &Record::atr, 0}};
    // From 0; the row always shown; no switch items.
    static constexpr chart::AxisKind axis = chart::AxisKind::from_zero;
    static constexpr std::array<int, 1> hidden_boxes{1};
    static constexpr chart::ShowTags show_tags = chart::ShowTags::none;
    // Bare values without trend arrows; axis labels "##0.00".
    static constexpr const char* legend_format = "##0.##";
    static constexpr const char* hint_format = "##0.##";
    static constexpr std::array<int, 0> trend_rows{};
    static constexpr const char* axis_format = "##0.00";
    static const chart::DialogRow& dialog() {
        static const chart::DialogRow row{.tag = "ATR",
                                          .caption = "ATR(真實波幅指標)",
                                          .periods = rows::one("交易天數: "),
                                          .too_small = "輸入天數太小!",
                                          .lines = {"ATR"},
                                          .ref_line_editor = true,
                                          .ref_line_page = false,
                                          .client_width = 435};
        return row;
    }
    static void transfer_fields(chart::SK_Buf_Base& b, Record& r) {
        b.TransferInt(r.periods[0]);
        b.TransferFloat(r.atr);
    }
    static void formula(chart::FormulaPass<ATR>& pass, Record& r) {
        sweep_formula(pass, r, [](auto& s, std::size_t i, const auto& p) { ATR_calc(s, i, p[0]); });
    }
    // The section has no true range, which the newer bars' means need.
    static bool from_cache(Record&) { return false; }
};

struct DMI {
    static constexpr std::string_view cache_tag = "DMI";
    static constexpr std::array<int, 2> fallback{14, 14};
    static constexpr int start_index = 2;
    struct Record : chart::IndicatorRecord<2>, DMI_Fields {};
    using State = SweepState<Record>;
    // The chart: its sections, its lines and its settings dialog.
    static constexpr std::string_view tag = "DMI";
    // The form factory's caption.
    static constexpr const char* form_caption = "DMI (趨向指標)";
    // The form's class name, as pages and layouts name it.
    static constexpr const char* form_class = "TfrmDMIMap_Graph";
    static constexpr std::array<int, 2> chart_periods{14, 14};
    // The four lines named with their periods ("+DI14"), then the bar's rows.
    static inline const std::vector<chart::LineDef<Record>> lines =
            indicators::with_bar_rows<Record>({{1, "+DI", 0x0000FF, &Record::plus_di, 0},
                                               {2, "-DI", 0x00FF00, &Record::minus_di, 0},
                                               {3, "ADX", 0xFF00FF, &Record::adx, 0},
                                               {4, "ADR", 0x00FFFF, &Record::adxr, 1}},
                                              5);
    static constexpr std::array<int, 6> hidden_boxes{5, 6, 7, 8, 9, 10};
    static constexpr std::array<int, 1> volume_rows{10};
    // Trend arrows on the four lines; the close and the change in the
    // colour of the change.
    static constexpr std::array<int, 4> trend_rows{1, 2, 3, 4};
    static constexpr std::array<int, 2> change_coloured_rows{8, 9};
    // Line 1 beyond the over-bought and over-sold levels is shaded (a level
    // below the scale shades nothing); no marks.
    static constexpr bool shade_over_levels = true;
    static constexpr bool shade_in_dialog_colours = true;
    static constexpr bool levels_below_scale_unshaded = true;
    static constexpr chart::ArrowSwitch arrow_switch = chart::ArrowSwitch::none;
    // P01 to P03 the DMI period, P04 the ADXR period; switches and levels.
    static constexpr std::array<int, 4> setting_periods{0, 0, 0, 1};
    static constexpr chart::ShowTags show_tags = chart::ShowTags::flags_and_levels;
    static constexpr int hint_height = 80;
    static std::string hint_values(const Record& r) {
        const auto row = [](const char* name, int period, float v) {
            return name + FormatFloat("##0", period) + "：" + FormatFloat("##0.00", v) + "\n";
        };
        return row("＋DI", r.periods[0], r.plus_di) + row("－DI", r.periods[0], r.minus_di) +
               row("ADX", r.periods[0], r.adx) + row("ADR", r.periods[1], r.adxr);
    }
    // The settings file's reference lines, those inside the scale.
    static constexpr bool ref_lines_on_axis = true;
    static const chart::DialogRow& dialog() {
        static const chart::DialogRow row{.tag = "DMI",
                                          .caption = "DMI(趨向指標)",
                                          .periods = {{"DMI 天數: ", 4}, {"ADXR 天數: ", 4, true, "ADXR 天數太小!"}},
                                          .too_small = "DMI 天數太小!",
                                          .lines = {"+DI", "-DI", "ADX", "ADR"},
                                          .ref_line_editor = true,
                                          .over_buysell_box = true,
                                          .over_levels = true,
                                          .client_height = 251};
        return row;
    }
    static void transfer_fields(chart::SK_Buf_Base& b, Record& r) {
        b.TransferInt(r.periods[0]);
        b.TransferInt(r.periods[1]);
        for (float* f : {&r.plus_dm, &r.minus_dm, &r.true_range, &r.sum_plus_dm, &r.sum_minus_dm, &r.sum_tr, &r.plus_di,
                         &r.minus_di, &r.dx, &r.adx, &r.adx_back, &r.adxr})
            b.TransferFloat(*f);
    }
    static void formula(chart::FormulaPass<DMI>& pass, Record& r) {
        sweep_formula(pass, r, [](auto& s, std::size_t i, const auto& p) { DMI_calc(s, i, p[0], p[1]); });
    }
    static bool from_cache(Record& r) {
        r.dmi_period = r.periods[0];
        r.adxr_period = r.periods[1];
        r.ready = true;
        return true;
    }
    // The lines exist only once the ADXR does: the older records are neither
    // drawn nor shown, and their marks are none.
    static bool drawn(const Record& r) { return r.ready; }
    static void mark(const Record& p, Record& c) {
        if (p.ready && c.ready) mark_texts(p, c, DMI_texts);
    }
};

struct MINR {
    static constexpr chart::LineKind kValue = chart::LineKind::value;
    static constexpr std::string_view cache_tag = "MINR";
    static constexpr std::array<int, 5> fallback{12, 16, 38, 8, 20};
    static constexpr int start_index = 0;
    struct Record : chart::IndicatorRecord<5>, MINR_Fields {};
    struct State : SweepState<Record> {
        bool started = false;
        std::size_t first = 0;  // the oldest record computed in this pass
    };
    // The chart: its sections, its lines and its settings dialog.
    static constexpr std::string_view tag = "MINR";
    // The form factory's caption.
    static constexpr const char* form_caption = "MINR (波段多空動能對比指標)";
    // The form's class name, as pages and layouts name it.
    static constexpr const char* form_class = "TfrmMINRMap_Graph";
    static constexpr std::array<int, 5> chart_periods{12, 16, 38, 8, 20};
    static inline const std::vector<chart::LineDef<Record>> lines{
            {1, "高價", 0xFFFF00, &Record::high_price, 0},
            {2, "中價", 0x00FFFF, &Record::mid_price, 0},
            {3, "低價", 0xFFFF00, &Record::low_price, 0},
            {4, "日RSI", 0xFFFFFF, &Record::rsi, 0, nullptr, kValue},
            {5, "週RSI", 0xFFFFFF, &Record::week_rsi, 0, nullptr, kValue},
            {6, "開盤", 0xFFFFFF, nullptr, 0, [](const Record& r) { return r.bar->Open; }, kValue},
            {7, "最高", 0xFFFFFF, nullptr, 0, [](const Record& r) { return r.bar->High; }, kValue},
            {8, "最低", 0xFFFFFF, nullptr, 0, [](const Record& r) { return r.bar->Low; }, kValue},
            {9, "收盤", 0xFFFFFF, nullptr, 0, [](const Record& r) { return r.bar->Close; }, kValue},
            {10, "漲跌", 0xFFFFFF, nullptr, 0, [](const Record& r) { return r.bar->Change; }, kValue},
            {11, "成交量", 0xFFFFFF, nullptr, 0, [](const Record& r) { return r.bar->tQ; }, kValue}};
    // A price chart: candles under the three levels, buy arrows under the
    // bar's low, sell arrows over its high; rows 4 to 11 show values only.
    static constexpr chart::BarStyle bar_style = chart::BarStyle::candles;
    static constexpr std::array<int, 8> hidden_boxes{4, 5, 6, 7, 8, 9, 10, 11};
    static double arrow_value(const Record& r, bool buy) { return buy ? r.bar->Low : r.bar->High; }
    // Row ids from the first period at creation, in row order.
    static int line_id(int n, const std::vector<int>& p) { return n <= 5 ? p[0] * 1100 * n + n : p[0] * 197400 + n; }
    static constexpr std::array<int, 1> volume_rows{11};
    static constexpr std::array<int, 2> change_coloured_rows{9, 10};
    // The five parameters each have their own bounds and messages.
    static const chart::DialogRow& dialog() {
        static const chart::DialogRow row{
                .tag = "MINR",
                .caption = "MINR(波段多空動能對比指標)",
                .periods = {{"交易天數: ", 5},
                            {"高低點倒推天數: ", 5, true, "高低點倒推天數太小!"},
                            {"買超點(10~45): ", 10, true, "買超點(如 20,38)太小! 請輸入範圍 10 ~ 45!", 45,
                             "買超點(如 20,80)太大! 請輸入範圍 10 ~ 45!"},
                            {"高低點短期天數: ", 5, true, "高低點短期天數太小!"},
                            {"高低點中期天數: ", 10, true, "高低點中期天數太小!"}},
                .too_small = "交易天數太小!",
                .lines = {"高價", "中價", "低價"},
                .arrow_sign_stored = true,
                .cross_point_box = true,
                .client_width = 460,
                .client_height = 368};
        return row;
    }
    // The legend names the lines without their periods.
    // Rows 1 to 5 carry 交易天數 ("高價12"); the layout holds five P tags
    // of it and the three switches.
    static std::string legend_name(int number, const std::vector<int>& p) {
        const std::string& name = lines[static_cast<std::size_t>(number - 1)].name;
        return number <= 5 && !p.empty() ? name + std::to_string(p[0]) : name;
    }
    static constexpr std::array<int, 5> setting_periods{0, 0, 0, 0, 0};
    static constexpr chart::ShowTags show_tags = chart::ShowTags::flags;
    // A new chart has every switch off; the dialog's 確定 gives it the
    // stored arrow switch (on unless stored off) and its cross-point box.
    static constexpr bool switches_start_off = true;
    static constexpr std::array<int, 5> trend_rows{1, 2, 3, 4, 5};
    static constexpr int hint_height = 120;
    static std::string hint_values(const Record& r) {
        const std::pair<const char*, float> rows[] = {{"高價", r.high_price},
                                                      {"中價", r.mid_price},
                                                      {"低價", r.low_price},
                                                      {"日RSI", r.rsi},
                                                      {"週RSI", r.week_rsi}};
        std::string text;
        for (const auto& [name, v] : rows)
            text += name + FormatFloat("##0", r.periods[0]) + "：" + FormatFloat("##0.00", v) + "\n";
        return text;
    }
    static void transfer_fields(chart::SK_Buf_Base& b, Record& r) {
        b.TransferInt(r.periods[0]);
        for (float* f : {&r.avg_gain, &r.avg_loss, &r.rsi, &r.week_rsi, &r.mid_price, &r.high_price, &r.low_price,
                         &r.range_high, &r.range_low, &r.near_high, &r.near_low, &r.far_high, &r.far_low,
                         &r.range_high_floor, &r.range_low_ceiling})
            b.TransferFloat(*f);
    }
    // The section carries the RSI period only.
    static bool cache_matches(const Record& r, const std::array<int, 5>& p) { return r.periods[0] == p[0]; }
    static bool from_cache(Record& r) {
        r.period = r.periods[0];
        return true;
    }
    static MINR_Params params(const std::array<int, 5>& p) { return {std::max(p[0], 1), p[1], p[2], p[3], p[4]}; }
    // The daily values bar by bar; with the newest bar, the weeks (a week's
    // values depend on all its days) and the signals along the history.
    static void formula(chart::FormulaPass<MINR>& pass, Record& r) {
        auto& st = pass.state();
        sweep_formula(pass, r, [&](auto& s, std::size_t i, const auto& p) {
            const MINR_Params q = params(p);
            if (!st.started) {
                st.started = true;
                st.first = i;
            }
            minr_formula(s, i, q.period);
            minr_ranges(s, i, q);
            // Weeks before the oldest day of this pass keep their values.
            if (s.size() == s.total()) minr_weekly_from(s, st.first, q);
        });
    }
    // The weekly pass set every day's signal; this keeps the driver's walk to it.
    static void mark(const Record& p, Record& c) {
        c.signal = (!c.raw_signal.empty() && c.raw_signal != p.last_raw) ? c.raw_signal : std::string_view();
    }
};

struct VHF {
    static constexpr std::string_view cache_tag = "VHF";
    static constexpr std::array<int, 1> fallback{5};
    static constexpr int start_index = 1;
    struct Record : chart::IndicatorRecord<1>, VHF_Fields {};
    using State = SweepState<Record>;
    // The chart: its sections, its lines and its settings dialog.
    static constexpr std::string_view tag = "VHF";
    // The form factory's caption.
    static constexpr const char* form_caption = "Vertical Horizontal Filter (十字過濾線)";
    // The form's class name, as pages and layouts name it.
    static constexpr const char* form_class = "TfrmVHFMap_Graph";
    static constexpr std::array<int, 1> chart_periods{5};
    static inline const std::vector<chart::LineDef<Record>> lines{{1, "VHF", 0xFFFF00, &Record::vhf, 0}};
    // From 0; the row always shown; no switch items.
    static constexpr chart::AxisKind axis = chart::AxisKind::from_zero;
    static constexpr std::array<int, 1> hidden_boxes{1};
    static constexpr chart::ShowTags show_tags = chart::ShowTags::none;
    // Bare values without trend arrows; axis labels "##0.00"; its arrow
    // switch, never stored, starts off.
    static constexpr const char* legend_format = "##0.##";
    static constexpr const char* hint_format = "##0.##";
    static constexpr std::array<int, 0> trend_rows{};
    static constexpr const char* axis_format = "##0.00";
    // The switches start off, whatever the settings file holds.
    static constexpr bool switches_start_off = true;
    static const chart::DialogRow& dialog() {
        static const chart::DialogRow row{.tag = "VHF",
                                          .caption = "VHF(十字過濾指標)",
                                          .periods = rows::one("交易天數: "),
                                          .too_small = "輸入天數太小!",
                                          .lines = {"VHF"},
                                          .ref_line_editor = true,
                                          .ref_line_page = false,
                                          .arrow_sign_box = true};
        return row;
    }
    static void transfer_fields(chart::SK_Buf_Base& b, Record& r) {
        b.TransferInt(r.periods[0]);
        b.TransferFloat(r.vhf);
    }
    static void formula(chart::FormulaPass<VHF>& pass, Record& r) {
        sweep_formula(pass, r, [](auto& s, std::size_t i, const auto& p) { VHF_calc(s, i, p[0]); });
    }
    static bool from_cache(Record& r) {
        r.period = r.periods[0];
        return true;
    }
};

struct RWI {
    static constexpr std::string_view cache_tag = "RWI";
    static constexpr std::array<int, 1> fallback{5};
    static constexpr int start_index = 1;
    struct Record : chart::IndicatorRecord<1>, RWI_Fields {};
    using State = SweepState<Record>;
    // The chart: its sections, its lines and its settings dialog.
    static constexpr std::string_view tag = "RWI";
    // The form factory's caption.
    static constexpr const char* form_caption = "RWI (隨機漫步指標)";
    // The form's class name, as pages and layouts name it.
    static constexpr const char* form_class = "TfrmRWIMap_Graph";
    static constexpr std::array<int, 1> chart_periods{5};
    static inline const std::vector<chart::LineDef<Record>> lines{{1, "低點", 0x00FF00, &Record::rwi_low, 0},
                                                                  {2, "高點", 0x0000FF, &Record::rwi_high, 0}};
    // Both rows always shown; restored as 9; no switch items.
    static constexpr std::array<int, 2> hidden_boxes{1, 2};
    static constexpr std::array<int, 1> restore_periods{9};
    static constexpr chart::ShowTags show_tags = chart::ShowTags::none;
    // Bare values without trend arrows; axis labels "##0.00"; its arrow
    // switch, never stored, starts off.
    static constexpr const char* legend_format = "##0.##";
    static constexpr const char* hint_format = "##0.##";
    static constexpr std::array<int, 0> trend_rows{};
    static constexpr const char* axis_format = "##0.00";
    // The switches start off, whatever the settings file holds.
    static constexpr bool switches_start_off = true;
    static const chart::DialogRow& dialog() {
        static const chart::DialogRow row{.tag = "RWI",
                                          .caption = "RWI(隨機漫步指標)",
                                          .periods = rows::one("交易天數: "),
                                          .too_small = "輸入天數太小!",
                                          .lines = {"低點", "高點"},
                                          .ref_line_editor = true,
                                          .ref_line_page = false,
                                          .arrow_sign_box = true,
                                          .client_width = 401};
        return row;
    }
    static void transfer_fields(chart::SK_Buf_Base& b, Record& r) {
        b.TransferInt(r.periods[0]);
        for (float* f : {&r.true_range, &r.atr, &r.ref_low, &r.ref_high, &r.rwi_low, &r.rwi_high}) b.TransferFloat(*f);
    }
    static void formula(chart::FormulaPass<RWI>& pass, Record& r) {
        sweep_formula(pass, r, [](auto& s, std::size_t i, const auto& p) { RWI_calc(s, i, p[0]); });
    }
    static bool from_cache(Record& r) {
        r.period = r.periods[0];
        return true;
    }
};

using ATR_Base = ATR::Record;
using DMI_Base = DMI::Record;
using MINR_Base = MINR::Record;
using VHF_Base = VHF::Record;
using RWI_Base = RWI::Record;
using ATRMap_Compute = chart::IndicatorCompute<ATR>;
using DMIMap_Compute = chart::IndicatorCompute<DMI>;
using MINRMap_Compute = chart::IndicatorCompute<MINR>;
using VHFMap_Compute = chart::IndicatorCompute<VHF>;
using RWIMap_Compute = chart::IndicatorCompute<RWI>;

}  // namespace indicators
