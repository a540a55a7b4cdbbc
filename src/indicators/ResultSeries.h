#pragma once
// The plain-array view of a driver's result records, so a definition's
// formula step runs the indicator's formula over the records: position 0 is
// the oldest record. Records are by bar key with 1 the newest; where keys
// are contiguous a position is a key offset, otherwise (a bar with no
// record between two with one) a table of the records present, made once
// per pass.
#include <cstddef>
#include <vector>

#include "chart/IndicatorCompute.h"

namespace indicators {

template <class Record>
class ResultSeries {
public:
    // Ties the view to the pass's records; the first call of a pass sets it up.
    void attach(const chart::ResultMap<Record>& records) {
        if (records_ == &records) return;
        records_ = &records;
        newest_ = records.newest_key();
        oldest_ = records.oldest_key();
        table_.clear();
        if (records.size() != static_cast<std::size_t>(oldest_ - newest_) + 1) {
            table_.resize(records.size());
            std::size_t i = records.size();
            for (auto it = records.begin(); it != records.end(); ++it) table_[--i] = &it.record();
        }
    }
    std::size_t index_of(int key) const {
        if (table_.empty()) return static_cast<std::size_t>(oldest_ - key);
        std::size_t lo = 0, hi = table_.size();
        while (lo + 1 < hi) {  // keys fall as positions rise
            const std::size_t mid = (lo + hi) / 2;
            (table_[mid]->key >= key ? lo : hi) = mid;
        }
        return lo;
    }
    // The formula computes positions up to, not past, this one.
    void limit(std::size_t size) { size_ = size; }

    std::size_t size() const { return size_; }
    const chart::Data_Base& bar(std::size_t i) const { return rec(i).bar; }
    // The formula writes only the record it is computing (the last position);
    // the older records it reads are the pass's own, already done.
    Record& val(std::size_t i) const { return const_cast<Record&>(rec(i)); }

private:
    const Record& rec(std::size_t i) const {
        if (!table_.empty()) return *table_[i];
        return *records_->find(oldest_ - static_cast<int>(i));
    }
    const chart::ResultMap<Record>* records_ = nullptr;
    std::vector<const Record*> table_;
    int newest_ = 0, oldest_ = 0;
    std::size_t size_ = 0;
};

// The per-pass state of a definition whose formula runs over the view.
template <class Record>
struct SeriesState {
    ResultSeries<Record> view;
};

// A definition's formula step: the record's position in the view, and the
// indicator's formula for that one record, older records done.
template <class Def, class Calc>
void run_formula(chart::FormulaPass<Def>& pass, typename Def::Record& r, Calc&& calc) {
    auto& view = pass.state().view;
    view.attach(pass.records());
    const std::size_t i = view.index_of(r.key);
    view.limit(i + 1);
    calc(view, i, pass.periods());
}

// The signal rule of a definition from the formula's texts: the signal, and
// the second text where the record has one.
template <class Record, class Rule>
void mark_texts(const Record& prev, Record& cur, Rule&& rule) {
    const Texts t = rule(prev, cur);
    cur.signal = std::string(t.signal);
    if constexpr (requires { cur.cross_signal; }) cur.cross_signal = std::string(t.cross);
}

}  // namespace indicators
