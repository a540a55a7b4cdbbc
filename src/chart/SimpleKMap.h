#pragma once
// The K-line computation: six simple moving averages of the close per bar
// and a buy or sell signal where the first average crosses the second.
// Cache section <SimpleK>p1,...,p6,a1,...,a6,</SimpleK>.
#include <array>
#include <string_view>

#include "chart/IndicatorCompute.h"

namespace chart {

struct SimpleK {
    static constexpr std::string_view cache_tag = "SimpleK";
    // ComputeDefault's periods (the chart form's own are 5, 10, 20, 40, 60, 90).
    static constexpr std::array<int, 6> fallback{5, 10, 20, 60, 120, 240};
    static constexpr int start_index = 1;

    struct Record : IndicatorRecord<6> {
        std::array<float, 6> averages{};
    };
    struct State {
        std::array<WindowSum, 6> closes;
    };

    static void transfer_fields(SK_Buf_Base& buf, Record& r) {
        for (auto& p : r.periods) buf.TransferInt(p);
        for (auto& a : r.averages) buf.TransferFloat(a);
    }
    static void formula(FormulaPass<SimpleK>& pass, Record& r) {
        const auto close = [](const Record& x) { return x.bar->Close; };
        auto& windows = pass.state().closes;
        for (std::size_t i = 0; i < 6; ++i)
            r.averages[i] = static_cast<float>(windows[i].mean_at(pass.records(), r, pass.period(i), close));
    }
    static void mark(const Record& prev, Record& cur) {
        cur.signal = cross_signal(prev.averages[0], cur.averages[0], prev.averages[1], cur.averages[1]);
    }
};

using SimpleK_Base = SimpleK::Record;
using SimpleKMap_Compute = IndicatorCompute<SimpleK>;

}  // namespace chart
