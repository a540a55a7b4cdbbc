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
#include <optional>
#include <vector>

#include "chart/IndicatorCompute.h"
#include "indicators/BarSeries.h"
#include "indicators/SlidingWindows.h"

namespace indicators {

// What a run's formula reads and writes: positions 0 (the oldest record)
// to size() - 1, with their keys. With every key from the oldest to the
// newest holding a record (day bars nearly always), position i is the slot
// i keys newer than the oldest, read in place; otherwise a table of
// pointers holds every position. Each kind is its own type, so a read is
// one load with no test, and a window by key is one by position.
template <class Record, bool Contiguous>
class RunView {
public:
    using Slot = std::optional<Record>;
    RunView(const Slot* oldest_slot, const Record* const* table, std::size_t size, std::size_t total, int oldest_key)
            : oldest_slot_(oldest_slot), table_(table), size_(size), total_(total), oldest_key_(oldest_key) {}
    std::size_t size() const { return size_; }
    std::size_t total() const { return total_; }
    // The key of position i; with every key present, windows and look-backs
    // by key are those by position (key_window, key_back).
    int key(std::size_t i) const {
        if constexpr (Contiguous)
            return oldest_key_ - static_cast<int>(i);
        else
            return table_[i]->key;
    }
    static constexpr bool gapless() { return Contiguous; }
    const chart::Data_Base& bar(std::size_t i) const { return *rec(i).bar; }
    // The formula writes only the records of its run; the older records it
    // reads are the pass's own, already done, or kept.
    Record& val(std::size_t i) const { return const_cast<Record&>(rec(i)); }

private:
    const Record& rec(std::size_t i) const {
        if constexpr (Contiguous)
            return **(oldest_slot_ - static_cast<std::ptrdiff_t>(i));
        else
            return *table_[i];
    }
    const Slot* oldest_slot_;
    const Record* const* table_;
    std::size_t size_, total_;
    int oldest_key_;
};

// The records of a pass as a series, position 0 the oldest.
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
    // Whether the record at a position holds values already.
    bool valid(std::size_t i) const { return rec(i).valid; }
    // Calls f(run) with the view of positions 0 .. size - 1 of the kind the
    // keys allow.
    template <class F>
    void run(std::size_t size, F&& f) const {
        if (contiguous_)
            f(RunView<Record, true>(oldest_slot_, nullptr, size, total_, oldest_));
        else
            f(RunView<Record, false>(nullptr, table_.data(), size, total_, oldest_));
    }

private:
    // The first call of a pass: the records' keys and count.
    [[gnu::noinline]] void set_up(const chart::ResultMap<Record>& records) {
        records_ = &records;
        total_ = records.size();
        newest_ = records.newest_key();
        oldest_ = records.oldest_key();
        contiguous_ = total_ == static_cast<std::size_t>(oldest_ - newest_) + 1;
        oldest_slot_ = records.slot_at(oldest_);
        table_.clear();
        // Keys with gaps: a table of every record, oldest first; the formulas
        // find their windows and look-backs in it by key.
        if (!contiguous_) {
            table_.resize(total_);
            std::size_t p = total_;
            for (auto it = records.begin(); it != records.end(); ++it) table_[--p] = &it.record();
        }
    }
    const Record& rec(std::size_t i) const {
        if (contiguous_) return **(oldest_slot_ - static_cast<std::ptrdiff_t>(i));
        return *table_[i];
    }
    const chart::ResultMap<Record>* records_ = nullptr;
    const std::optional<Record>* oldest_slot_ = nullptr;  // position 0 (contiguous keys)
    std::vector<const Record*> table_;                    // every position (keys with gaps)
    std::size_t total_ = 0;
    int newest_ = 0, oldest_ = 0;
    bool contiguous_ = true;
};

// The per-pass state of a definition whose formula steps through the view
// one record at a time (run_formula).
template <class Record>
struct StepState {
    RecordView<Record> view;
};

// The per-pass state of a definition whose formula runs over the view
// (sweep_formula): a step computes ahead.
template <class Record>
struct SweepState {
    static constexpr bool computes_ahead = true;
    RecordView<Record> view;
    std::size_t run_from = 0, run_to = 0;  // the last run's positions
};

// The run from position i of the view (see sweep_formula).
template <class Def, class Calc>
[[gnu::noinline]] void sweep_run(chart::FormulaPass<Def>& pass, std::size_t i, Calc& calc) {
    auto& st = pass.state();
    auto& view = st.view;
    std::size_t end = i + 1;
    while (end < view.total() && !view.valid(end)) ++end;
    view.run(end, [&](auto run) { calc(run, i, pass.periods()); });
    st.run_from = i;
    st.run_to = end;
}

// A definition's formula step: the run from this record (see above), or
// nothing when an earlier run of the pass computed it. Inlined into the
// driver's walk: the records inside a run cost a position and a compare.
template <class Def, class Calc>
[[gnu::always_inline]] inline void sweep_formula(chart::FormulaPass<Def>& pass, typename Def::Record& r, Calc&& calc) {
    auto& st = pass.state();
    st.view.attach(pass.records());
    const std::size_t i = st.view.index_of(r.key);
    if (i > st.run_from && i < st.run_to) return;
    sweep_run(pass, i, calc);
}

// A definition's formula step for one record at a time: the indicator's
// formula for that record, older records done (for a formula whose step
// costs less than a run's set-up).
template <class Def, class Calc>
void run_formula(chart::FormulaPass<Def>& pass, typename Def::Record& r, Calc&& calc) {
    auto& view = pass.state().view;
    view.attach(pass.records());
    const std::size_t i = view.index_of(r.key);
    view.run(i + 1, [&](auto run) { calc(run, i, pass.periods()); });
}

}  // namespace indicators
