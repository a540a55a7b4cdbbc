#pragma once
// The compute definitions of AR, ARCR and BR on the shared driver.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "chart/IndicatorCompute.h"
#include "chart/IndicatorForm.h"
#include "indicators/BarSeries.h"
#include "indicators/ChartForm.h"
#include "indicators/DialogRows.h"
#include "indicators/Pressure.h"
#include "indicators/RecordSweep.h"

namespace indicators {

// The lines' names: 氣勢 (AR), 意願 (ARCR), 強度 (BR).
inline const char* pressure_name(PressureKind kind) {
    return kind == PressureKind::AR ? "氣勢" : kind == PressureKind::ARCR ? "意願" : "強度";
}

template <PressureKind Kind>
struct PressureDef {
    static constexpr std::string_view cache_tag = Kind == PressureKind::AR     ? "AR"
                                                  : Kind == PressureKind::ARCR ? "ARCR"
                                                                               : "BR";
    static constexpr std::array<int, 3> fallback{13, 26, 40};
    static constexpr int start_index = 1;
    struct Record : chart::IndicatorRecord<3>, Pressure_Fields {};
    using State = SweepState<Record>;
    // The chart: its sections, its lines and its settings dialog.
    static constexpr std::string_view tag = cache_tag;
    // The form factory's caption.
    static constexpr const char* form_caption = Kind == PressureKind::AR   ? "AR (買賣氣勢指標)"
                                                : Kind == PressureKind::BR ? "BR (買賣意願指標)"
                                                                           : "ARCR (前均價買賣意願指標)";
    // The form's class name, as pages and layouts name it.
    static constexpr const char* form_class = Kind == PressureKind::AR     ? "TfrmARMap_Graph"
                                              : Kind == PressureKind::ARCR ? "TfrmARCRMap_Graph"
                                                                           : "TfrmBRMap_Graph";
    static constexpr std::array<int, 3> chart_periods{13, 26, 42};
    static inline const std::vector<chart::LineDef<Record>> lines{
            {1, pressure_name(Kind), 0xFFFF00, &Record::value1, 0},
            {2, pressure_name(Kind), 0x00FFFF, &Record::value2, 1},
            {3, pressure_name(Kind), 0xFF00FF, &Record::value3, 2},
            {4, "收盤", 0xFFFFFF, nullptr, indicators::kNoPeriod, [](const Record& r) { return r.bar->Close; },
             chart::LineKind::value}};
    // The close row (id 99004, "#,#00.00") is always shown; a grey zero line.
    static constexpr std::array<int, 1> hidden_boxes{4};
    static constexpr std::array<chart::RowFormat, 1> row_formats{{{4, "#,#00.00"}}};
    static int line_id(int n, const std::vector<int>& p) {
        return n == 4 ? 99004 : p[static_cast<std::size_t>(lines[static_cast<std::size_t>(n - 1)].period)] * 100 + n;
    }
    static constexpr bool zero_line = true;
    static constexpr std::array<int, 0> trend_rows{};
    // The three values in "##0.00" (no separators); the hint lists them
    // alone, each with the period the record was computed with.
    static constexpr const char* legend_format = "##0.00";
    static std::string hint_values(const Record& r) {
        const float values[] = {r.value1, r.value2, r.value3};
        std::string text;
        for (std::size_t k = 0; k < 3; ++k)
            text += std::string(pressure_name(Kind)) + FormatFloat("##0", r.periods[k]) + "：" +
                    FormatFloat("##0.00", values[k]) + "\n";
        return text;
    }
    // BR's P04 carries the long period again; the switches in the layout.
    static constexpr auto setting_periods = [] {
        if constexpr (Kind == PressureKind::BR)
            return std::array<int, 4>{0, 1, 2, 2};
        else
            return std::array<int, 3>{0, 1, 2};
    }();
    static constexpr chart::ShowTags show_tags = chart::ShowTags::flags;
    static constexpr auto restore_periods =
            Kind == PressureKind::BR ? std::array<int, 3>{13, 26, 40} : std::array<int, 3>{5, 10, 20};
    // The reference-line editor runs on a page that stays hidden.
    static const chart::DialogRow& dialog() {
        static const chart::DialogRow row{.tag = std::string(tag),
                                          .caption = Kind == PressureKind::AR     ? "AR(買賣氣勢指標)"
                                                     : Kind == PressureKind::ARCR ? "ARCR(前均價買賣意願指標)"
                                                                                  : "BR(買賣意願指標)",
                                          .periods = rows::three(4, 2),
                                          .too_small = "輸入天數太小!",
                                          .lines = rows::three_lines(),
                                          .ref_line_editor = true,
                                          .ref_line_page = false};
        return row;
    }
    static void transfer_fields(chart::SK_Buf_Base& b, Record& r) {
        for (auto& p : r.periods) b.TransferInt(p);
        for (float* f : {&r.up_term, &r.down_term, &r.value1, &r.value2, &r.value3}) b.TransferFloat(*f);
    }
    // The terms follow the bar on every pass, a refreshed bar included.
    static void formula(chart::FormulaPass<PressureDef>& pass, Record& r) {
        sweep_formula(pass, r,
                      [](auto& s, std::size_t i, const auto& p) { Pressure_calc(s, i, Kind, p[0], p[1], p[2]); });
    }
    static bool from_cache(Record& r) {
        r.period1 = r.periods[0];
        r.period2 = r.periods[1];
        r.period3 = r.periods[2];
        return true;
    }
};
using AR = PressureDef<PressureKind::AR>;
using ARCR = PressureDef<PressureKind::ARCR>;
using BR = PressureDef<PressureKind::BR>;

using AR_Base = AR::Record;
using ARCR_Base = ARCR::Record;
using BR_Base = BR::Record;
using ARMap_Compute = chart::IndicatorCompute<AR>;
using ARCRMap_Compute = chart::IndicatorCompute<ARCR>;
using BRMap_Compute = chart::IndicatorCompute<BR>;

}  // namespace indicators
