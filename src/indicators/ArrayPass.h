#pragma once
// Runs an array formula (BarSeries.h) inside the driver's per-record walk.
// The first record of a pass gathers the result map into arrays, oldest
// first (the bars, the keys, each record's values and valid flag), computes
// every record from that one to the newest in one call, and each record of
// the pass then takes its values from there. Records older than the first
// one are read as they stand (computed earlier or read from the daily
// cache), so a refresh of the newest bars gives what a rebuild gives.
#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "chart/IndicatorCompute.h"
#include "indicators/BarSeries.h"
#include "indicators/Scratch.h"

namespace indicators {

// The signal text of a record: the driver's one shared copy of each text,
// which a record keeps without comparing or building a text.
inline chart::SignalText signal_text(Signal s) {
    return s == Signal::buy    ? chart::SignalText::buy()
           : s == Signal::sell ? chart::SignalText::sell()
                               : chart::SignalText();
}

template <class V>
class ArrayPass {
public:
    // compute(series, values, from, valid) fills values[from ..] of the
    // series; valid[i] is non-zero when record i held values before the pass.
    // lookback: how many keys older than the first record of the pass the
    // formula reads (the arrays start there); below 0 for all of them.
    // lookback() is asked once, at the first record of the pass.
    template <class Record, class Compute, class Lookback>
    const V& values_for(const chart::ResultMap<Record>& records, const Record& r, Compute&& compute,
                        Lookback&& lookback) {
        if (!ready_) {
            const int keys = lookback();
            gather(records, keys < 0 ? records.end() : records.lower_bound(r.key + keys));
            if (!bars_) return r;  // no records: nothing to compute
            compute(BarSeries{{bars_->data(), count_}, {keys_->data(), count_}}, std::span<V>(values_->data(), count_),
                    index_of(r.key), std::span<const unsigned char>(valid_->data(), count_));
            ready_ = true;
        }
        // The walk asks for the records oldest first: the next one is
        // nearly always the one after the last.
        const int* keys = keys_->data();
        const std::size_t i = next_ < count_ && keys[next_] == r.key ? next_ : index_of(r.key);
        next_ = i + 1;
        return (*values_)[i];
    }

    // Writes the values of every record newer than r into it (a whole
    // pass, whose walk asks for no other record).
    template <class Record>
    void write_newer(const chart::ResultMap<Record>& records, const Record& r) {
        if (!ready_) return;
        std::size_t i = index_of(r.key);
        const V* values = values_->data();
        records.walk_to_newest(records.lower_bound(r.key), [&](int, const Record& rec) {
            if (&rec != &r && ++i < count_) static_cast<V&>(const_cast<Record&>(rec)) = values[i];
        });
    }

private:
    // The records from `oldest` (end(): the oldest of all) to the newest.
    template <class Record>
    void gather(const chart::ResultMap<Record>& records, typename chart::ResultMap<Record>::const_iterator oldest) {
        if (records.empty()) return;
        const auto newest = records.begin();
        auto it = oldest;
        if (it == records.end()) {
            --it;
        }
        const std::size_t n = static_cast<std::size_t>(it.key() - newest.key()) + 1;
        // Lent from the thread's pool and written in place: a pass allocates
        // and clears nothing once the pool holds a chart's worth.
        bars_.emplace(n);
        keys_.emplace(n);
        values_.emplace(n);
        valid_.emplace(n);
        const chart::Data_Base** bars = bars_->data();
        int* keys = keys_->data();
        V* values = values_->data();
        unsigned char* valid = valid_->data();
        std::size_t count = 0;
        records.walk_to_newest(it, [&](int key, const Record& rec) {
            bars[count] = rec.bar;
            keys[count] = key;
            values[count] = static_cast<const V&>(rec);
            valid[count] = rec.valid ? 1 : 0;
            ++count;
        });
        count_ = count;
    }
    std::size_t index_of(int key) const {
        const int* keys = keys_->data();
        const auto guess = static_cast<std::size_t>(keys[0] - key);
        if (guess < count_ && keys[guess] == key) return guess;
        const int* at = std::lower_bound(keys, keys + count_, key, [](int k, int want) { return k > want; });
        return static_cast<std::size_t>(at - keys);
    }

    bool ready_ = false;
    std::size_t count_ = 0;
    std::size_t next_ = 0;
    // Taken in this order and given back in the reverse one, as the pool
    // wants: members go in the reverse order of their declaration.
    std::optional<Scratch<const chart::Data_Base*>> bars_;
    std::optional<Scratch<int>> keys_;
    std::optional<Scratch<V>> values_;
    std::optional<Scratch<unsigned char>> valid_;
};

}  // namespace indicators

namespace indicators {

// The State of a definition whose formula runs over arrays of values V.
template <class V>
struct ArrayState {
    static constexpr bool computes_ahead = true;
    ArrayPass<V> array;
};

// The formula step of a definition whose State holds `ArrayPass<V> array`
// and whose record derives from its values V.
// A definition may give `static int lookback(const FormulaPass<Def>&, const
// Record& first)`: the keys older than the first record of a pass that its
// formula reads, below 0 for all (a refresh then gathers only those).
template <class V, class Def, class Record, class Compute>
void array_formula(chart::FormulaPass<Def>& pass, Record& r, Compute&& compute) {
    const auto lookback = [&] {
        if constexpr (requires { Def::lookback(pass, r); })
            return Def::lookback(pass, r);
        else
            return -1;
    };
    auto& array = pass.state().array;
    static_cast<V&>(r) = array.values_for(pass.records(), r, compute, lookback);
    if (pass.whole_pass()) array.write_newer(pass.records(), r);
}

// The longest period of a pass, plus `extra` keys.
template <class Pass>
int longest_period(const Pass& pass, int extra = 1) {
    int longest = 0;
    for (int p : pass.periods()) longest = std::max(longest, p);
    return longest + extra;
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
