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
#include "indicators/DialogRows_B.h"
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
    // The form's class name, as pages and layouts name it.
    static constexpr const char* form_class = Oscillator ? "TfrmAroonOscillatorMap_Graph" : "TfrmAroonMap_Graph";
    static constexpr std::array<int, 1> chart_periods{20};
    static inline const std::vector<chart::LineDef<Record>> lines =
            Oscillator ? std::vector<chart::LineDef<Record>>{{1, "震盪", 0x0000FF, &Record::oscillator, 0}}
                       : std::vector<chart::LineDef<Record>>{{1, "Up", 0x0000FF, &Record::up, 0},
                                                             {2, "Dn", 0x00FF00, &Record::down, 0}};
    // Line 1 beyond the over-bought and over-sold levels is shaded.
    static constexpr bool shade_over_levels = true;
    static constexpr bool shade_in_dialog_colours = true;
    // The settings file's reference lines, those inside the scale.
    static constexpr bool ref_lines_on_axis = true;
    static const chart::DialogRow& dialog() { return *dialog_row_b(tag); }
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
    // The form's class name, as pages and layouts name it.
    static constexpr const char* form_class = Accumulation ? "TfrmAccuSwingIndexMap_Graph" : "TfrmSwingIndexMap_Graph";
    static constexpr std::array<int, 1> chart_periods{1};
    static inline const std::vector<chart::LineDef<Record>> lines{
            {1, "擺盪", 0x0000FF, Accumulation ? &Record::asi : &Record::si, 0, nullptr, chart::LineKind::histogram}};
    // Columns from zero in the colour of the bar's change, on a scale
    // symmetric about zero.
    static constexpr bool symmetric_range = true;
    static constexpr bool zero_line = true;
    static TColor histogram_colour(const Record& r, double) { return chart::updown_color(r.bar->Change); }
    static const chart::DialogRow& dialog() { return *dialog_row_b(tag); }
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
