#pragma once
// Runs a series formula (BarSeries.h, `calc(series, from)`) over the
// driver's result records in runs instead of one record at a time.
//
// The driver calls a definition's formula step for each record it computes,
// oldest first. The first of such a run computes itself and every newer
// record that holds no values yet (not valid) in one call of the formula:
// the driver computes each of those next, in order, with nothing changed in
// between, so their values are the ones a step of their own would give
// (every older record is read as it stands, computed in this pass or kept).
// A valid newer record ends the run: it may be a record the pass keeps (a
// cached day), which the run must not write. A full compute is then one
// run; a refresh of the newest bars one or two short ones.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "chart/IndicatorCompute.h"
#include "indicators/BarSeries.h"
#include "indicators/SlidingWindows.h"

namespace indicators {

// The records as a series (position 0 the oldest record), with the
// positions a run reads held in one table of pointers: a read is one load.
template <class Record>
class RecordView {
public:
    // Ties the view to the pass's records; the first call of a pass sets it up.
    void attach(const chart::ResultMap<Record>& records) {
        if (records_ != &records) set_up(records);
    }
    std::size_t total() const { return total_; }
    std::size_t index_of(int key) const {
        if (contiguous_) return static_cast<std::size_t>(oldest_ - key);
        std::size_t lo = 0, hi = table_.size();
        while (lo + 1 < hi) {  // keys fall as positions rise
            const std::size_t mid = (lo + hi) / 2;
            (table_[mid]->key >= key ? lo : hi) = mid;
        }
        return lo;
    }
    // Makes the positions from lo to the newest direct reads.
    void reach(std::size_t lo) {
        if (lo >= lo_) return;
        table_.resize(total_ - lo);
        std::size_t p = total_;
        for (auto it = records_->begin(); it != records_->end() && p > lo; ++it) table_[--p - lo] = &it.record();
        lo_ = lo;
    }
    // The formula computes positions up to, not past, this one.
    void limit(std::size_t size) { size_ = size; }

    std::size_t size() const { return size_; }
    const chart::Data_Base& bar(std::size_t i) const { return *rec(i).bar; }
    // The formula writes only the records of its run; the older records it
    // reads are the pass's own, already done, or kept.
    Record& val(std::size_t i) const { return const_cast<Record&>(rec(i)); }

private:
    // The first call of a pass: the records' keys and count.
    [[gnu::noinline]] void set_up(const chart::ResultMap<Record>& records) {
        records_ = &records;
        total_ = records.size();
        newest_ = records.newest_key();
        oldest_ = records.oldest_key();
        contiguous_ = total_ == static_cast<std::size_t>(oldest_ - newest_) + 1;
        table_.clear();
        lo_ = total_;
        // Keys with gaps: positions are counted, so every record goes in.
        if (!contiguous_) reach(0);
    }
    const Record& rec(std::size_t i) const {
        if (i >= lo_) return *table_[i - lo_];
        return *records_->find(oldest_ - static_cast<int>(i));  // older than the run reaches (contiguous keys)
    }
    const chart::ResultMap<Record>* records_ = nullptr;
    std::vector<const Record*> table_;  // positions lo_ .. total_ - 1
    std::size_t total_ = 0, lo_ = 0, size_ = 0;
    int newest_ = 0, oldest_ = 0;
    bool contiguous_ = true;
};

// The per-pass state of a definition whose formula runs over the view.
template <class Record>
struct SweepState {
    RecordView<Record> view;
    std::size_t run_from = 0, run_to = 0;  // the last run's positions
};

// The run from position i of the view (see sweep_formula).
template <class Def, class Calc>
[[gnu::noinline]] void sweep_run(chart::FormulaPass<Def>& pass, std::size_t i, Calc& calc, std::size_t windows) {
    auto& st = pass.state();
    auto& view = st.view;
    const std::size_t lookback = windows * longest_of(pass.periods());
    view.reach(i > lookback ? i - lookback : 0);
    std::size_t end = i + 1;
    while (end < view.total() && !view.val(end).valid) ++end;
    view.limit(end);
    calc(view, i, pass.periods());
    st.run_from = i;
    st.run_to = end;
}

// A definition's formula step: the run from this record (see above), or
// nothing when an earlier run of the pass computed it. The formula reads
// back `windows` times the longest period (more are read through the
// result map, only slower). Inlined into the driver's walk: the records
// inside a run cost a position and a compare.
template <class Def, class Calc>
[[gnu::always_inline]] inline void sweep_formula(chart::FormulaPass<Def>& pass, typename Def::Record& r, Calc&& calc,
                                                 std::size_t windows = 1) {
    auto& st = pass.state();
    st.view.attach(pass.records());
    const std::size_t i = st.view.index_of(r.key);
    if (i > st.run_from && i < st.run_to) return;
    sweep_run(pass, i, calc, windows);
}

}  // namespace indicators
