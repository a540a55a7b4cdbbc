#pragma once
// The compute definitions of the Aroon family and the swing indexes on the
// shared driver.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "chart/IndicatorCompute.h"
#include "chart/IndicatorForm.h"
#include "chart/Subroutines.h"
#include "indicators/AroonSwing.h"
#include "indicators/BarSeries.h"
#include "indicators/ChartForm.h"
#include "indicators/DialogRows.h"
#include "indicators/RecordSweep.h"

namespace indicators {

template <bool Oscillator>
struct AroonDef {
    static constexpr std::string_view cache_tag = Oscillator ? "AroonOscillator" : "Aroon";
    static constexpr std::array<int, 1> fallback{20};
    static constexpr int start_index = 1;
    struct Record : chart::IndicatorRecord<1>, Aroon_Fields {};
    using State = SweepState<Record>;
    // The chart: its sections, its lines and its settings dialog.
    static constexpr std::string_view tag = Oscillator ? "AroonOscillator" : "Aroon";
    // The form factory's caption.
    static constexpr const char* form_caption = Oscillator ? "Aroon Oscillator (安龍震盪指標)" : "Aroon (安龍指標)";
    // The form's class name, as pages and layouts name it.
    static constexpr const char* form_class = Oscillator ? "TfrmAroonOscillatorMap_Graph" : "TfrmAroonMap_Graph";
    static constexpr std::array<int, 1> chart_periods{20};
    // The lines, then the bar's own rows.
    static inline const std::vector<chart::LineDef<Record>> lines =
            Oscillator ? indicators::with_bar_rows<Record>({{1, "震盪", 0x0000FF, &Record::oscillator, 0}}, 2)
                       : indicators::with_bar_rows<Record>(
                                 {{1, "Up", 0x0000FF, &Record::up, 0}, {2, "Dn", 0x00FF00, &Record::down, 0}}, 3);
    static constexpr std::array<int, 6> hidden_boxes =
            Oscillator ? std::array<int, 6>{2, 3, 4, 5, 6, 7} : std::array<int, 6>{3, 4, 5, 6, 7, 8};
    static constexpr std::array<int, 1> volume_rows{Oscillator ? 7 : 8};
    static constexpr std::array<int, 2> change_coloured_rows =
            Oscillator ? std::array<int, 2>{5, 6} : std::array<int, 2>{6, 7};
    static constexpr std::array<int, 2> trend_rows = Oscillator ? std::array<int, 2>{1, 1} : std::array<int, 2>{1, 2};
    // Aroon: 0..100 about 50, line 1 shaded beyond its levels (a level below
    // the scale shades nothing); the oscillator: -100..100 about 0, no zones.
    static constexpr chart::AxisKind axis = Oscillator ? chart::AxisKind::plus_minus_100 : chart::AxisKind::oscillator;
    static constexpr bool shade_over_levels = !Oscillator;
    static constexpr bool shade_in_dialog_colours = true;
    static constexpr bool levels_below_scale_unshaded = true;
    // The layout carries the switches, the levels and their colours.
    static constexpr chart::ShowTags show_tags = chart::ShowTags::flags_and_levels;
    static constexpr std::array<int, 1> restore_periods{Oscillator ? 5 : 20};
    // Aroon's P01 and P02 carry the one period with the pens of Up and Dn
    // (P02's period read last); the oscillator's P01 its line.
    static constexpr auto setting_periods = [] {
        if constexpr (Oscillator)
            return std::array<int, 1>{0};
        else
            return std::array<int, 2>{0, 0};
    }();
    static std::string legend_name(int number, const std::vector<int>& p) {
        const auto& line = lines[static_cast<std::size_t>(number - 1)];
        return line.period == 0 && !p.empty() ? line.name + std::to_string(p[0]) : line.name;
    }
    // The hint names the lines with the record's period; the bar rows stay
    // in the legend.
    static std::string hint_values(const Record& r) {
        const std::string period = FormatFloat("##0", r.periods[0]);
        if constexpr (Oscillator)
            return "AroonOscillator" + period + "：" + FormatFloat("##0.00", r.oscillator) + "\n";
        else
            return "Up" + period + "：" + FormatFloat("##0.00", r.up) + "\n" + "Dn" + period + "：" +
                   FormatFloat("##0.00", r.down) + "\n";
    }
    // The settings file's reference lines, those inside the scale.
    static constexpr bool ref_lines_on_axis = true;
    static const chart::DialogRow& dialog() {
        // The oscillator keeps its editor, its zones switch, levels and
        // colours behind hidden pages.
        static const chart::DialogRow row = Oscillator ? chart::DialogRow{.tag = "AroonOscillator",
                                                                          .caption = "AroonOSC(安隆強勢震盪指標)",
                                                                          .periods = rows::one("交易天數: "),
                                                                          .too_small = "AroonOscillator 天數太小!",
                                                                          .lines = {"震盪"},
                                                                          .ref_line_editor = true,
                                                                          .ref_line_page = false,
                                                                          .over_buysell_box = true,
                                                                          .over_levels = true,
                                                                          .show_page = false,
                                                                          .over_buy_colour = clTeal,
                                                                          .over_sell_colour = clMaroon}
                                                       : chart::DialogRow{.tag = "Aroon",
                                                                          .caption = "Aroon(安龍指標)",
                                                                          .periods = rows::one("訊息天數: "),
                                                                          .too_small = "交易天數太小!",
                                                                          .lines = {"Aroon Up", "Aroon Down"},
                                                                          .ref_line_editor = true,
                                                                          .over_buysell_box = true,
                                                                          .over_levels = true,
                                                                          .over_buy_colour = clTeal,
                                                                          .over_sell_colour = clMaroon};
        return row;
    }
    static void transfer_fields(chart::SK_Buf_Base& b, Record& r) {
        b.TransferInt(r.periods[0]);
        b.TransferFloat(r.oscillator);
    }
    static void formula(chart::FormulaPass<AroonDef>& pass, Record& r) {
        sweep_formula(pass, r, [](auto& s, std::size_t i, const auto& p) { Aroon_calc(s, i, p[0]); });
    }
    // The section has the oscillator only; up and down need the window's
    // bars, so such a record is computed from the bars.
    static bool from_cache(Record&) { return false; }
};
using Aroon = AroonDef<false>;
using AroonOscillator = AroonDef<true>;

// Both swing indexes: the period labels the records and takes no part.
template <bool Accumulation>
struct SwingDef {
    static constexpr std::string_view cache_tag = Accumulation ? "AccuSwingIndex" : "SwingIndex";
    static constexpr std::array<int, 1> fallback{1};
    static constexpr int start_index = 1;
    struct Record : chart::IndicatorRecord<1>, SwingIndex_Fields {};
    using State = SweepState<Record>;
    // The chart: its sections, its lines and its settings dialog.
    static constexpr std::string_view tag = Accumulation ? "AccuSwingIndex" : "SwingIndex";
    // The form factory's caption.
    static constexpr const char* form_caption =
            Accumulation ? "Accumulation Swing Index (累積擺盪指數)" : "Swing Index (擺盪指數)";
    // The form's class name, as pages and layouts name it.
    static constexpr const char* form_class = Accumulation ? "TfrmAccuSwingIndexMap_Graph" : "TfrmSwingIndexMap_Graph";
    static constexpr std::array<int, 1> chart_periods{1};
    static inline const std::vector<chart::LineDef<Record>> lines{
            {1, "擺盪", clInfoBk, Accumulation ? &Record::asi : &Record::si, 0, nullptr, chart::LineKind::histogram}};
    // The columns whatever the row's box says; the hint without the period.
    static constexpr bool columns_whatever_the_box = true;
    static std::string hint_label(int, const std::vector<int>&) { return "擺盪"; }
    static constexpr const char* legend_format = "##0.00";
    static constexpr const char* hint_format = "##0.00";
    static constexpr std::array<int, 1> restore_periods{Accumulation ? 5 : 1};
    static constexpr std::array<int, 0> trend_rows{};
    // Columns from zero in the colour of the bar's change, on a scale
    // symmetric about zero whose grid line at zero is dotted grey.
    static constexpr bool symmetric_range = true;
    static constexpr bool grey_zero_grid = true;
    static TColor histogram_colour(const Record& r, double) { return chart::updown_color(r.bar->Change); }
    static const chart::DialogRow& dialog() {
        static const chart::DialogRow row{
                .tag = std::string(tag),
                .caption = Accumulation ? "AccuSwingIndex(累績擺盪指標)" : "Swing Index(擺盪指標)",
                // The edit shows the chart's period and is never read: open
                // on the swing index, disabled on the accumulation index.
                .periods = {rows::unread("交易天數: ", !Accumulation)},
                .lines = {}};
        return row;
    }
    static void transfer_fields(chart::SK_Buf_Base& b, Record& r) {
        b.TransferInt(r.periods[0]);
        for (float* f : {&r.high_to_prev_close, &r.low_to_prev_close, &r.high_to_prev_low, &r.prev_body_size,
                         &r.close_change, &r.body, &r.prev_body, &r.numerator, &r.k, &r.limit, &r.r, &r.si, &r.asi})
            b.TransferFloat(*f);
    }
    static void formula(chart::FormulaPass<SwingDef>& pass, Record& r) {
        sweep_formula(pass, r, [](auto& s, std::size_t i, const auto& p) { SwingIndex_calc(s, i, p[0]); });
    }
    static bool from_cache(Record& r) {
        r.period = r.periods[0];
        return true;
    }
};
using AccuSwingIndex = SwingDef<true>;
using SwingIndex = SwingDef<false>;

using Aroon_Base = Aroon::Record;
using AroonOscillator_Base = AroonOscillator::Record;
using AccuSwingIndex_Base = AccuSwingIndex::Record;
using SwingIndex_Base = SwingIndex::Record;
using AroonMap_Compute = chart::IndicatorCompute<Aroon>;
using AroonOscillatorMap_Compute = chart::IndicatorCompute<AroonOscillator>;
using AccuSwingIndexMap_Compute = chart::IndicatorCompute<AccuSwingIndex>;
using SwingIndexMap_Compute = chart::IndicatorCompute<SwingIndex>;

}  // namespace indicators
