#pragma once
// Runs an array formula (BarSeries.h) inside the driver's per-record walk.
// The first record of a pass gathers the result map into arrays, oldest
// first (the bars, the keys, each record's values and valid flag), computes
// every record from that one to the newest in one call, and each record of
// the pass then takes its values from there. Records older than the first
// one are read as they stand (computed earlier or read from the daily
// cache), so a refresh of the newest bars gives what a rebuild gives.
#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "chart/IndicatorCompute.h"
#include "indicators/BarSeries.h"

namespace indicators {

// The signal text of a record.
inline std::string signal_text(Signal s) {
    return s == Signal::buy ? chart::kBuySignal : s == Signal::sell ? chart::kSellSignal : "";
}

template <class V>
class ArrayPass {
public:
    // compute(series, values, from, valid) fills values[from ..] of the
    // series; valid[i] is non-zero when record i held values before the pass.
    template <class Record, class Compute>
    const V& values_for(const chart::ResultMap<Record>& records, const Record& r, V Record::*member,
                        Compute&& compute) {
        if (!ready_) {
            gather(records, member);
            compute(BarSeries{bars_, keys_}, std::span<V>(values_), index_of(r.key),
                    std::span<const unsigned char>(valid_));
            ready_ = true;
        }
        return values_[index_of(r.key)];
    }

private:
    template <class Record>
    void gather(const chart::ResultMap<Record>& records, V Record::*member) {
        const std::size_t n = records.size();
        bars_.reserve(n);
        keys_.reserve(n);
        values_.reserve(n);
        valid_.reserve(n);
        if (records.empty()) return;
        auto it = records.end();
        const auto newest = records.begin();
        do {
            --it;
            const Record& rec = it.record();
            bars_.push_back(&rec.bar);
            keys_.push_back(it.key());
            values_.push_back(rec.*member);
            valid_.push_back(rec.valid ? 1 : 0);
        } while (it != newest);
    }
    std::size_t index_of(int key) const {
        const auto guess = static_cast<std::size_t>(keys_.front() - key);
        if (guess < keys_.size() && keys_[guess] == key) return guess;
        auto it = std::lower_bound(keys_.begin(), keys_.end(), key, [](int k, int want) { return k > want; });
        return static_cast<std::size_t>(it - keys_.begin());
    }

    bool ready_ = false;
    std::vector<const chart::Data_Base*> bars_;
    std::vector<int> keys_;
    std::vector<V> values_;
    std::vector<unsigned char> valid_;
};

}  // namespace indicators

namespace indicators {

// The formula step of a definition whose State holds `ArrayPass<V> array`
// and whose record keeps its values in `member`.
template <class Def, class Record, class V, class Compute>
void array_formula(chart::FormulaPass<Def>& pass, Record& r, V Record::*member, Compute&& compute) {
    r.*member = pass.state().array.values_for(pass.records(), r, member, compute);
}

// Cached fields: every period, then the given floats, in order.
template <class Record>
void transfer_periods(chart::SK_Buf_Base& buf, Record& r, std::size_t count = Record::period_count) {
    for (std::size_t i = 0; i < count; ++i) buf.TransferInt(r.periods[i]);
}
inline void transfer_floats(chart::SK_Buf_Base& buf, std::initializer_list<float*> values) {
    for (float* v : values) buf.TransferFloat(*v);
}

}  // namespace indicators
