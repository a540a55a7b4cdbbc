#pragma once
// The fixture indicator: a one-line oscillator that exercises every step of
// the bases (a window, a recursive value, a cached section, a zero-line
// signal, reference lines, a dialog row) and serves the tests and benches
// as the smallest complete definition.
//
// Line: 100 * (ema - ma) / ma, with ma the mean close over N bars and ema
// the exponential average over N of the closes, seeded by the record
// before (the oldest record starts at its close). Buy when the line
// crosses zero upward, sell when it crosses downward. Cache section
// <FixtureOSC>N,ma,ema,</FixtureOSC>.
#include <array>
#include <string_view>

#include "chart/IndicatorCompute.h"
#include "chart/IndicatorForm.h"

namespace chart {

// StartIndex only varies in tests of the driver's incremental start.
template <int StartIndex = 1>
struct BasicFixtureOSC {
    static constexpr std::string_view cache_tag = "FixtureOSC";
    static constexpr std::array<int, 1> fallback{10};
    static constexpr int start_index = StartIndex;

    struct Record : IndicatorRecord<1> {
        float ma = 0;
        float ema = 0;
        float value = 0;
    };
    struct State {
        WindowSum closes;
        EmaWeights ema;
    };

    static void transfer_fields(SK_Buf_Base& buf, Record& r) {
        buf.TransferInt(r.periods[0]);
        buf.TransferFloat(r.ma);
        buf.TransferFloat(r.ema);
    }
    static float line(float ma, float ema) { return ma != 0 ? 100.0f * (ema - ma) / ma : 0.0f; }

    static void formula(FormulaPass<BasicFixtureOSC>& pass, Record& r) {
        const int n = pass.period(0);
        const float close = static_cast<float>(r.bar->Close);
        r.ma = static_cast<float>(pass.state().closes.mean(
                pass.records(), r.key, n, [](const Record& x) { return static_cast<float>(x.bar->Close); }));
        const Record* seed = pass.seed(r);
        r.ema = seed ? static_cast<float>(pass.state().ema.next(n, seed->ema, close)) : close;
        r.value = line(r.ma, r.ema);
    }
    // The line comes from the cached averages; a section without both
    // averages is no usable record.
    static bool from_cache(Record& r) {
        if (!(r.ma > 0) || !(r.ema > 0)) return false;
        r.value = line(r.ma, r.ema);
        return true;
    }
    static void mark(const Record& prev, Record& cur) { cur.signal = cross_signal(prev.value, cur.value, 0, 0); }

    // The chart: one aqua line, its reference lines on the value axis.
    static constexpr std::string_view tag = "FixtureOSC";
    static inline const std::vector<LineDef<Record>> lines{{1, "OSC", 0xFFFF00, &Record::value}};
    static constexpr bool ref_lines_on_axis = true;
    static const DialogRow& dialog() {
        static const DialogRow row{.tag = "FixtureOSC",
                                   .caption = "FixtureOSC(測試震盪指標)",
                                   .periods = {{"交易天數: ", 4}},
                                   .too_small = "輸入天數太小!",
                                   .lines = {"OSC"},
                                   .ref_line_editor = true,
                                   .arrow_sign_box = true,
                                   .cross_point_box = true};
        return row;
    }
};

using FixtureOSC = BasicFixtureOSC<1>;
using FixtureOSCMap_Compute = IndicatorCompute<FixtureOSC>;
using TfrmFixtureOSCMap_Graph = IndicatorChart<FixtureOSC>;

}  // namespace chart
