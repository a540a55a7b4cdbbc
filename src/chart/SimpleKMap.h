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
        std::array<double, 6> averages{};
    };

    static void transfer_fields(SK_Buf_Base& buf, Record& r) {
        for (auto& p : r.periods) buf.TransferInt(p);
        for (auto& a : r.averages) buf.TransferLf(a);
    }
    // Each average in double precision, its closes added afresh from the
    // oldest bar of the window to the bar itself (keys without a record
    // left out): two averages that meet show as equal only when their sums
    // do, whatever windows were worked out before.
    static void formula(FormulaPass<SimpleK>& pass, Record& r) {
        const auto& records = pass.records();
        const int oldest = records.oldest_key();
        for (std::size_t i = 0; i < 6; ++i) {
            const int last = window_last_key(r.key, pass.period(i), oldest);
            double sum = 0;
            int count = 0;
            for (int k = last; k > r.key; --k)
                if (const Record* x = records.find(k)) {
                    sum += x->bar->Close;
                    ++count;
                }
            if (last >= r.key) {
                sum += r.bar->Close;
                ++count;
            }
            r.averages[i] = count ? sum / count : 0.0;
        }
    }
    static void mark(const Record& prev, Record& cur) {
        cur.signal = cross_signal(prev.averages[0], cur.averages[0], prev.averages[1], cur.averages[1]);
    }
};

using SimpleK_Base = SimpleK::Record;
using SimpleKMap_Compute = IndicatorCompute<SimpleK>;

}  // namespace chart
