#pragma once
// The compute definitions of the deviation and bull-and-bear-power
// indicators on the shared driver: BIAS, CCI, DPO and the Elder-ray powers.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "chart/IndicatorCompute.h"
#include "chart/IndicatorForm.h"
#include "chart/Subroutines.h"
#include "indicators/BarSeries.h"
#include "indicators/Deviation.h"
#include "indicators/DialogRows.h"
#include "indicators/RecordSweep.h"

namespace indicators {

struct BIAS {
    // BIAS keeps its sections under the tag VOL.
    static constexpr std::string_view cache_tag = "VOL";
    static constexpr std::array<int, 2> fallback{5, 10};
    static constexpr int start_index = 1;
    // Its rule marks faster in a walk of its own after the compute (measured).
    static constexpr bool mark_apart = true;
    struct Record : chart::IndicatorRecord<2>, BIAS_Fields {
        chart::SignalText cross_signal;  // the crossing of the two lines
    };
    using State = SweepState<Record>;
    // The chart: its sections, its lines and its settings dialog.
    static constexpr std::string_view tag = "BIAS";
    // The form factory's caption.
    static constexpr const char* form_caption = "BIAS (乖離率)";
    // The form's class name, as pages and layouts name it.
    static constexpr const char* form_class = "TfrmBIASMap_Graph";
    static constexpr std::array<int, 2> chart_periods{5, 10};
    // The two deviations as lines, their difference as columns from zero
    // on a scale symmetric about it.
    static inline const std::vector<chart::LineDef<Record>> lines{
            {1, "BIAS", 0x00FFFF, &Record::bias1, 0},
            {2, "BIAS", 0xF0CAA6, &Record::bias2, 1},
            {3, "BAR", 0xFFFF00, &Record::diff, 1, nullptr, chart::LineKind::histogram}};
    static constexpr bool symmetric_range = true;
    static constexpr bool zero_line = true;
    static constexpr chart::ShowTags show_tags = chart::ShowTags::flags;
    // Legend values "##0.00" without trend arrows; the hint's deviations
    // "##0.##" with the record's periods, the difference "##0.00".
    static constexpr const char* legend_format = "##0.00";
    static constexpr std::array<int, 0> trend_rows{};
    static std::string hint_values(const Record& r) {
        return "BIAS" + FormatFloat("##0", r.periods[0]) + "：" + FormatFloat("##0.##", r.bias1) + "\nBIAS" +
               FormatFloat("##0", r.periods[1]) + "：" + FormatFloat("##0.##", r.bias2) + "\nBAR：" +
               FormatFloat("##0.00", r.diff) + "\n";
    }
    static std::string legend_name(int number, const std::vector<int>& p) {
        const auto& line = lines[static_cast<std::size_t>(number - 1)];
        return number == 3 ? line.name : line.name + std::to_string(p[static_cast<std::size_t>(line.period)]);
    }
    // Row ids from the periods at creation, in line order.
    static int line_id(int n, const std::vector<int>& p) {
        const int factor[] = {1100, 11100, 22200};
        return p[n == 1 ? 0 : 1] * factor[n - 1] + n;
    }
    static const chart::DialogRow& dialog() {
        static const chart::DialogRow row{.tag = "BIAS",
                                          .caption = "BIAS(乖離率)",
                                          .periods = rows::two("短期天數: ", "長期天數: "),
                                          .too_small = "天數太小!",
                                          .lines = {"短期", "長期"}};
        return row;
    }
    static void transfer_fields(chart::SK_Buf_Base& b, Record& r) {
        b.TransferInt(r.periods[0]);
        b.TransferInt(r.periods[1]);
        b.TransferFloat(r.ma1);
        b.TransferFloat(r.ma2);
    }
    static void formula(chart::FormulaPass<BIAS>& pass, Record& r) {
        sweep_formula(pass, r, [](auto& s, std::size_t i, const auto& p) { BIAS_calc(s, i, p[0], p[1]); });
    }
    // The file carries the means: the deviations come from the bar's close.
    // A section without both means (a short one) is no usable record.
    static bool from_cache(Record& r) {
        if (!(r.ma1 > 0) || !(r.ma2 > 0)) return false;
        r.period1 = r.periods[0];
        r.period2 = r.periods[1];
        const float c = f32(r.bar->Close);
        r.bias1 = bias_of(c, r.ma1);
        r.bias2 = bias_of(c, r.ma2);
        r.diff = r.bias1 - r.bias2;
        return true;
    }
    static void mark(const Record& p, Record& c) { mark_texts(p, c, BIAS_texts); }
};

struct CCI {
    static constexpr std::string_view cache_tag = "CCI";
    static constexpr std::array<int, 2> fallback{5, 10};
    static constexpr int start_index = 1;
    struct Record : chart::IndicatorRecord<2>, CCI_Fields {};
    using State = SweepState<Record>;
    // The chart: its sections, its lines and its settings dialog.
    static constexpr std::string_view tag = "CCI";
    // The form factory's caption.
    static constexpr const char* form_caption = "CCI 般若<商品通道>指標";
    // The form's class name, as pages and layouts name it.
    static constexpr const char* form_class = "TfrmCCIMap_Graph";
    static constexpr std::array<int, 2> chart_periods{5, 10};
    static inline const std::vector<chart::LineDef<Record>> lines{{1, "CCI", 0x0000FF, &Record::cci1, 0},
                                                                  {2, "CCI", 0x00FF00, &Record::cci2, 1}};
    // About 100; arrows at the second line, off until a layout turns them on.
    static constexpr chart::AxisKind axis = chart::AxisKind::about_100;
    static double arrow_value(const Record& r, bool) { return r.cci2; }
    static constexpr chart::ShowTags show_tags = chart::ShowTags::flags;
    // Legend values "##0.00" without trend arrows, the hint "##0.##".
    static constexpr const char* legend_format = "##0.00";
    static constexpr const char* hint_format = "##0.##";
    static constexpr std::array<int, 0> trend_rows{};
    // The settings file's reference lines, those inside the scale.
    static constexpr bool ref_lines_on_axis = true;
    static const chart::DialogRow& dialog() {
        static const chart::DialogRow row{.tag = "CCI",
                                          .caption = "CCI(般若指標)",
                                          .periods = rows::two("短期天數: ", "長期天數: "),
                                          .too_small = "天數太小!",
                                          .lines = {"短期", "長期"},
                                          .client_width = 411};
        return row;
    }
    // The record's fields in their order.
    static void transfer_fields(chart::SK_Buf_Base& b, Record& r) {
        b.TransferInt(r.periods[0]);
        b.TransferInt(r.periods[1]);
        for (float* f : {&r.typical, &r.ma1, &r.ma2, &r.mean_dev1, &r.mean_dev2, &r.cci1, &r.cci2}) b.TransferFloat(*f);
    }
    static void formula(chart::FormulaPass<CCI>& pass, Record& r) {
        sweep_formula(pass, r, [](auto& s, std::size_t i, const auto& p) { CCI_calc(s, i, p[0], p[1]); });
    }
    static bool from_cache(Record& r) {
        r.period1 = r.periods[0];
        r.period2 = r.periods[1];
        r.typical = cci_typical(*r.bar);
        return true;
    }
    static void mark(const Record& p, Record& c) { mark_texts(p, c, CCI_texts); }
};

// The one-line charts of DPO and the Elder rays: a scale symmetric about
// 0 with a grey zero grid line, the row always shown, values to two
// decimals at most without trend arrows, no marks.
struct OneLineAboutZero {
    static constexpr bool symmetric_range = true;
    static constexpr std::array<int, 1> hidden_boxes{1};
    static constexpr const char* legend_format = "##0.##";
    static constexpr const char* hint_format = "##0.##";
    static constexpr std::array<int, 0> trend_rows{};
    static constexpr chart::ArrowSwitch arrow_switch = chart::ArrowSwitch::none;
    static constexpr bool grey_zero_grid = true;
};

struct DPO : OneLineAboutZero {
    static constexpr std::string_view cache_tag = "DPO";
    static constexpr std::array<int, 1> fallback{5};
    static constexpr int start_index = 1;
    struct Record : chart::IndicatorRecord<1>, DPO_Fields {};
    using State = SweepState<Record>;
    // The chart: its sections, its lines and its settings dialog.
    static constexpr std::string_view tag = "DPO";
    // The form factory's caption.
    static constexpr const char* form_caption = "DPOMap";
    // The form's class name, as pages and layouts name it.
    static constexpr const char* form_class = "TfrmDPOMap_Graph";
    static constexpr std::array<int, 1> chart_periods{5};
    static inline const std::vector<chart::LineDef<Record>> lines{{1, "DPO", 0xFFFF00, &Record::value, 0}};
    static const chart::DialogRow& dialog() {
        static const chart::DialogRow row{.tag = "DPO",
                                          .caption = "DPO(區間震盪指標)",
                                          .periods = rows::one("交易天數: "),
                                          .too_small = "輸入天數太小!",
                                          .lines = {"DPO"},
                                          .ref_line_editor = true};
        return row;
    }
    static void transfer_fields(chart::SK_Buf_Base& b, Record& r) {
        b.TransferInt(r.periods[0]);
        b.TransferFloat(r.value);
    }
    static void formula(chart::FormulaPass<DPO>& pass, Record& r) {
        sweep_formula(pass, r, [](auto& s, std::size_t i, const auto& p) { DPO_calc(s, i, p[0]); });
    }
    // The section has no mean, which the newer bars' values need: such a
    // record is computed from the bars.
    static bool from_cache(Record&) { return false; }
};

template <bool Bull>
struct ElderRay : OneLineAboutZero {
    static constexpr std::string_view cache_tag = Bull ? "ElderRayBullish" : "ElderRayBearish";
    static constexpr std::array<int, 1> fallback{13};
    static constexpr int start_index = 1;
    struct Record : chart::IndicatorRecord<1>, ElderRay_Fields {};
    using State = StepState<Record>;
    // The chart: its sections, its lines and its settings dialog.
    static constexpr std::string_view tag = Bull ? "ElderRayBullish" : "ElderRayBearish";
    // The form factory's caption.
    static constexpr const char* form_caption =
            Bull ? "Bullish Elder-Ray (多頭透視指標)" : "Bearish Elder-Ray (空頭透視指標)";
    // The form's class name, as pages and layouts name it.
    static constexpr const char* form_class = Bull ? "TfrmElderRayBullishMap_Graph" : "TfrmElderRayBearishMap_Graph";
    static constexpr std::array<int, 1> chart_periods{13};
    static inline const std::vector<chart::LineDef<Record>> lines{
            {1, Bull ? "多頭" : "空頭", 0xFFFF00, &Record::value, 0}};
    static const chart::DialogRow& dialog() {
        static const chart::DialogRow row{
                .tag = std::string(tag),
                .caption = Bull ? "ElderRayBullish(多頭透視指標)" : "ElderRayBearish(空頭透視指標)",
                .periods = rows::one("交易天數: "),
                .too_small = "輸入天數太小!",
                .lines = {"透視指標"},
                .ref_line_editor = true,
                .ref_line_page = false};
        return row;
    }
    static void transfer_fields(chart::SK_Buf_Base& b, Record& r) {
        b.TransferInt(r.periods[0]);
        b.TransferFloat(r.ma);
        b.TransferFloat(r.value);
    }
    static void formula(chart::FormulaPass<ElderRay>& pass, Record& r) {
        // A record at a time: its one smoothing step costs less than a sweep's set-up.
        run_formula(pass, r, [](auto& s, std::size_t i, const auto& p) { ElderRay_calc(s, i, p[0], Bull); });
    }
    static bool from_cache(Record& r) {
        r.period = r.periods[0];
        return true;
    }
    static void mark(const Record& p, Record& c) { mark_texts(p, c, ElderRay_texts); }
};
using ElderRayBearish = ElderRay<false>;
using ElderRayBullish = ElderRay<true>;

using BIAS_Base = BIAS::Record;
using CCI_Base = CCI::Record;
using DPO_Base = DPO::Record;
using ElderRayBearish_Base = ElderRayBearish::Record;
using ElderRayBullish_Base = ElderRayBullish::Record;
using BIASMap_Compute = chart::IndicatorCompute<BIAS>;
using CCIMap_Compute = chart::IndicatorCompute<CCI>;
using DPOMap_Compute = chart::IndicatorCompute<DPO>;
using ElderRayBearishMap_Compute = chart::IndicatorCompute<ElderRayBearish>;
using ElderRayBullishMap_Compute = chart::IndicatorCompute<ElderRayBullish>;

}  // namespace indicators
