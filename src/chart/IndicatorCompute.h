#pragma once
// The compute driver every indicator shares: bars in, one result record per
// bar out, with the incremental refresh of the newest bar, the daily cache
// file and the signal steps written once here. An indicator is a short
// definition struct handed to IndicatorCompute<Def>; its chart form calls
// SetSource, SetRange, Compute and GetResultMap, in that order, on the GUI
// thread.
//
// ---------------------------------------------------------------- a definition
//
//   struct Fixture {
//       // The cache tag of its sections in TECH/DAILY/<id>.dly ("" for none).
//       static constexpr std::string_view cache_tag = "FixtureOSC";
//       // One fallback per period; a period below 1 takes its own fallback,
//       // and a parameter map of another size than param_count takes all.
//       static constexpr std::array<int, 1> fallback{10};
//       // How many of the newest records the incremental start passes over.
//       static constexpr int start_index = 1;
//       // The record: key, bar, periods, valid and signal come from
//       // IndicatorRecord<number of periods>; the values are 32-bit floats.
//       struct Record : chart::IndicatorRecord<1> {
//           float ma = 0, ema = 0, value = 0;
//       };
//       // The cached fields in file order (the same routine reads and writes).
//       static void transfer_fields(chart::SK_Buf_Base& buf, Record& r) {
//           buf.TransferInt(r.periods[0]);
//           buf.TransferFloat(r.ma);
//       }
//       // The values of one record, older records already done. The driver
//       // stores the periods into r before and sets r.valid after.
//       static void formula(chart::FormulaPass<Fixture>& pass, Record& r);
//
//       // Optional:
//       static constexpr std::size_t param_count = 1;   // default: fallback.size()
//       struct State { chart::WindowSum closes; };       // per pass, fresh each pass
//       static void from_bar(Record& r);                 // bar-derived inputs, on every new bar copy
//       static bool from_cache(Record& r);               // complete a cached record (bar attached);
//                                                        // false: unusable, computed from the bars
//       static bool cache_matches(const Record& r, const Periods& p);  // default: r.periods == p
//       static void complete_cached(ResultMap<Record>&, const Periods&);  // after the cached days are laid
//                                                        // onto the bars: what the file does not carry
//       static void mark(const Record& prev, Record& cur);  // signal rule; cur.signal is cleared first
//   };
//   using FixtureMap_Compute = chart::IndicatorCompute<Fixture>;
//
// ---------------------------------------------------------------- the rules it keeps
//
// - A bar with close <= 0 (or no number) is no bar: it gets no record, and
//   windows skip its key. The driver only looks bars up, never inserts.
// - Mode 0 rebuilds every record; mode 1 refreshes the record under cur_key
//   (a new copy of the bar when cur_key is the key of the previous run, a
//   fresh record otherwise) and recomputes from the newest valid record at
//   or beyond start_index to the newest. Signals are re-marked on every
//   record recomputed, seeded by the valid record before the first of them,
//   so a refresh gives what a rebuild would. Mode 1 after a change of stock,
//   period, bar kind or periods, or on no results, rebuilds.
// - Daily cache: read once per stock, only on plain day bars (period code 0,
//   not adjusted) and once the bar map holds bars; records are kept by date
//   and laid onto the bars at every mode-0 run, taken only when their
//   periods are the computation's. Every record the file did not supply is
//   computed (days missing between cached days too), the newest ones always;
//   after a rebuild every valid record gets its signal. A first stock
//   without a readable file switches the cache off for the object's life.
// - signal_map() holds exactly the non-empty signals of the active map (not
//   named `signals`: Qt defines that word as a macro).
#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "chart/Bars.h"
#include "chart/DailyCache.h"
#include "chart/ResultMap.h"
#include "chart/Subroutines.h"

namespace chart {

// A record's signal text: a short constant ("買進", "賣出") or empty. Every
// record of a pass gets one assigned, nearly always the empty one, so the
// record holds only a pointer to one kept copy of each distinct text (the
// texts are a handful of constants): assigning and clearing store a
// pointer, and a record stays small. Reads as a const std::string.
class SignalText {
public:
    SignalText() = default;
    // Written out (not trivial), so a record's copy stays member by member:
    // the driver tells records with fields lacking an initializer by that.
    constexpr SignalText(const SignalText& other) : text_(other.text_) {}
    constexpr SignalText& operator=(const SignalText& other) {
        text_ = other.text_;
        return *this;
    }
    SignalText(std::string_view v) : text_(keep(v)) {}
    SignalText(const std::string& s) : text_(keep(s)) {}
    SignalText(const char* s) : text_(keep(s)) {}
    SignalText& operator=(std::string_view v) {
        text_ = keep(v);
        return *this;
    }
    SignalText& operator=(const char* s) { return *this = std::string_view(s); }
    SignalText& operator=(const std::string& s) { return *this = std::string_view(s); }

    // The two signals, as kept, with no look-up.
    static SignalText buy() { return SignalText(&detail::buy_signal_text); }
    static SignalText sell() { return SignalText(&detail::sell_signal_text); }

    void clear() { text_ = nullptr; }
    bool empty() const { return text_ == nullptr; }
    const std::string& str() const { return text_ ? *text_ : no_text(); }
    operator const std::string&() const { return str(); }
    operator std::string_view() const { return str(); }
    std::size_t size() const { return str().size(); }
    const char* c_str() const { return str().c_str(); }
    const char* data() const { return str().data(); }
    std::size_t find(std::string_view part, std::size_t from = 0) const { return str().find(part, from); }

    friend bool operator==(const SignalText& a, const SignalText& b) { return a.text_ == b.text_; }
    friend bool operator==(const SignalText& a, std::string_view b) { return a.str() == b; }
    friend bool operator==(const SignalText& a, const char* b) { return a.str() == b; }
    friend bool operator==(const SignalText& a, const std::string& b) { return a.str() == b; }
    friend std::string operator+(const SignalText& a, std::string_view b) { return a.str() + std::string(b); }
    friend std::string operator+(const SignalText& a, const char* b) { return a.str() + b; }
    friend std::string operator+(const std::string& a, const SignalText& b) { return a + b.str(); }
    friend std::string operator+(const char* a, const SignalText& b) { return a + b.str(); }
    friend std::ostream& operator<<(std::ostream& out, const SignalText& t) { return out << t.str(); }

private:
    explicit constexpr SignalText(const std::string* kept) : text_(kept) {}
    static const std::string& no_text() {
        static const std::string empty;
        return empty;
    }
    // The kept copy of a text (nullptr for an empty one): the two signals
    // without a look-up, any other text from a table that only grows.
    // Inlined into every marking step: the usual texts come by one of the
    // two shared addresses and need no compare.
    [[gnu::always_inline]] static const std::string* keep(std::string_view v) {
        if (v.empty()) return nullptr;
        if (v.data() == detail::buy_signal_text.data() || v.data() == kBuySignal) return &detail::buy_signal_text;
        if (v.data() == detail::sell_signal_text.data() || v.data() == kSellSignal) return &detail::sell_signal_text;
        return keep_by_value(v);
    }
    [[gnu::noinline]] static const std::string* keep_by_value(std::string_view v) {
        if (v == detail::buy_signal_text) return &detail::buy_signal_text;
        if (v == detail::sell_signal_text) return &detail::sell_signal_text;
        return keep_other(v);
    }
    static const std::string* keep_other(std::string_view v) {
        static std::mutex lock;
        static std::set<std::string, std::less<>> texts;
        std::lock_guard<std::mutex> hold(lock);
        auto it = texts.find(v);
        if (it == texts.end()) it = texts.emplace(v).first;
        return &*it;
    }
    const std::string* text_ = nullptr;
};

// The fields every result record starts with.
template <std::size_t P>
struct IndicatorRecord {
    static constexpr std::size_t period_count = P;
    int key = 0;                            // the bar's key: 1 the newest completed bar, 0 today
    const Data_Base* bar = nullptr;         // the bar, in the bar map's storage (pinned by the driver)
    std::array<std::int32_t, P> periods{};  // the periods the values were computed with
    bool valid = false;                     // computed, or read from the daily cache
    SignalText signal;                      // "買進", "賣出" or ""
};

// Periods by parameter number 1, 2, 3 ... as the chart form passes them.
using ParamMap = std::map<int, int>;

// The longest period the driver computes with: a longer one is taken as
// this. Far beyond any history and any period a dialog takes, and small
// enough that a formula's look-back (2n + 1, a window's last key) stays
// an int.
inline constexpr int kLongestPeriod = 1000000;

// The oldest key of the window of n keys ending at key (key .. key + n - 1),
// cut at the oldest key that holds a record: a window is walked over the
// keys that exist, whatever its length. Below key when n < 1.
inline int window_last_key(int key, int n, int oldest) {
    if (n < 1) return key - 1;
    return static_cast<int>(std::min<long long>(static_cast<long long>(key) + n - 1, oldest));
}

// A running sum over the window of n records ending at a key (keys key to
// key + n - 1; keys without a record are left out of the sum and the
// count). Called for consecutive keys from older to newer it slides by one
// record; any other call sums the window afresh.
class WindowSum {
public:
    template <class Map, class Get>
    double sum(const Map& records, int key, int n, Get get) {
        if (n < 1) {
            restart();
            return 0;
        }
        if (key == last_key_ - 1 && n == n_) {
            if (const auto* in = records.find(key)) add(static_cast<double>(get(*in)));
            if (const auto* out = leaving(records, key, n)) remove(static_cast<double>(get(*out)));
        } else {
            restart();
            n_ = n;
            const int last = records.empty() ? key - 1 : window_last_key(key, n, records.oldest_key());
            for (int k = key; k <= last; ++k)
                if (const auto* r = records.find(k)) add(static_cast<double>(get(*r)));
        }
        last_key_ = key;
        return sum_;
    }
    template <class Map, class Get>
    double mean(const Map& records, int key, int n, Get get) {
        sum(records, key, n, get);
        return count_ ? sum_ / count_ : 0.0;
    }
    // The same for the window ending at a record of the map (its key is
    // r.key): the record itself enters a sliding window without a lookup.
    template <class Map, class Record, class Get>
    double mean_at(const Map& records, const Record& r, int n, Get get) {
        if (n >= 1 && r.key == last_key_ - 1 && n == n_) {
            add(static_cast<double>(get(r)));
            if (const auto* out = leaving(records, r.key, n)) remove(static_cast<double>(get(*out)));
            last_key_ = r.key;
        } else {
            sum(records, r.key, n, get);
        }
        return count_ ? sum_ / count_ : 0.0;
    }
    int count() const { return count_; }
    void restart() {
        sum_ = 0;
        count_ = 0;
        last_key_ = kNone;
        n_ = 0;
    }

private:
    static constexpr int kNone = -2147483647;
    // The record that leaves the window as it slides to key (key + n), if any.
    template <class Map>
    static auto leaving(const Map& records, int key, int n) {
        const long long out = static_cast<long long>(key) + n;
        return out > std::numeric_limits<int>::max() ? nullptr : records.find(static_cast<int>(out));
    }
    void add(double v) {
        sum_ += v;
        ++count_;
    }
    void remove(double v) {
        sum_ -= v;
        --count_;
    }
    double sum_ = 0;
    int count_ = 0;
    int last_key_ = kNone;
    int n_ = 0;
};

namespace detail {
struct NoState {};
// Whether default-initializing R gives every member a value (each has a
// default member initializer, bases and members alike): copying a default-
// initialized R is then a constant expression. Such a record is made fresh
// without first clearing its whole storage; any other is value-initialized.
template <class R>
constexpr bool default_init_copies() {
    R r;
    R copy = r;
    (void)copy;
    return true;
}
template <class R>
concept DefaultInitComplete = requires {
    typename std::bool_constant<default_init_copies<R>()>;
};
template <class Def>
struct DefState {
    using type = NoState;
};
template <class Def>
requires requires { typename Def::State; }
struct DefState<Def> {
    using type = typename Def::State;
};
}  // namespace detail

template <class Def>
class IndicatorCompute;

// What a definition's formula sees of the run: the periods, the records (the
// older ones already computed in this pass), window helpers and its State.
template <class Def>
class FormulaPass {
public:
    using Record = typename Def::Record;
    using Periods = std::array<int, Def::fallback.size()>;
    using State = typename detail::DefState<Def>::type;

    FormulaPass(const ResultMap<Record>& records, const Periods& periods) : records_(records), periods_(periods) {}

    const Periods& periods() const { return periods_; }
    int period(std::size_t i) const { return periods_[i]; }
    const ResultMap<Record>& records() const { return records_; }
    State& state() { return state_; }
    // Whether the driver computes every record of the map, all fresh, with
    // one step of the oldest: a formula that computes ahead then writes
    // every record it computed.
    bool whole_pass() const { return whole_; }

    // The record under a key, or nullptr (a key without a bar).
    const Record* at(int key) const { return records_.find(key); }
    // The nearest older record (keys r.key + 1, + 2, ...), or nullptr.
    const Record* older(const Record& r) const {
        if (&r == current_) return current_older_;
        auto it = records_.lower_bound(r.key + 1);
        return it == records_.end() ? nullptr : &it.record();
    }
    // The nearest older record when it is valid: the seed of a recursive value.
    const Record* seed(const Record& r) const {
        const Record* o = older(r);
        return o && o->valid ? o : nullptr;
    }

    // Over the window of n records ending at key (plain loops, for short
    // windows; WindowSum in State slides instead). count gets the records found.
    template <class Get>
    double sum(int key, int n, Get get, int* count = nullptr) const {
        double s = 0;
        int c = 0;
        for (int k = key, last = last_key(key, n); k <= last; ++k)
            if (const Record* r = records_.find(k)) {
                s += static_cast<double>(get(*r));
                ++c;
            }
        if (count) *count = c;
        return s;
    }
    template <class Get>
    double mean(int key, int n, Get get) const {
        int c = 0;
        const double s = sum(key, n, get, &c);
        return c ? s / c : 0.0;
    }
    // Highest and lowest over the window; fallback when it holds no record.
    template <class Get>
    double highest(int key, int n, Get get, double fallback = 0) const {
        bool any = false;
        double best = fallback;
        for (int k = key, last = last_key(key, n); k <= last; ++k)
            if (const Record* r = records_.find(k)) {
                const double v = static_cast<double>(get(*r));
                if (!any || v > best) best = v;
                any = true;
            }
        return best;
    }
    template <class Get>
    double lowest(int key, int n, Get get, double fallback = 0) const {
        bool any = false;
        double best = fallback;
        for (int k = key, last = last_key(key, n); k <= last; ++k)
            if (const Record* r = records_.find(k)) {
                const double v = static_cast<double>(get(*r));
                if (!any || v < best) best = v;
                any = true;
            }
        return best;
    }

private:
    friend class IndicatorCompute<Def>;
    int last_key(int key, int n) const {
        return records_.empty() ? key - 1 : window_last_key(key, n, records_.oldest_key());
    }
    // The record the driver computes next and its older neighbour, which
    // the driver's walk knows: older() and seed() of it need no lookup.
    void visiting(const Record& r, const Record* older) {
        current_ = &r;
        current_older_ = older;
    }
    void forget_visit() { current_ = nullptr; }

    const ResultMap<Record>& records_;
    const Periods& periods_;
    const Record* current_ = nullptr;
    const Record* current_older_ = nullptr;
    bool whole_ = false;
    State state_{};
};

template <class Def>
class IndicatorCompute : public SK_Buf_Base {
public:
    using Record = typename Def::Record;
    static constexpr std::size_t kPeriods = Def::fallback.size();
    using Periods = std::array<int, kPeriods>;
    using Results = ResultMap<Record>;
    static_assert(Record::period_count == kPeriods, "the record holds one period per fallback");

    IndicatorCompute() { periods_ = fallbacks(); }

    // The chart's stock, the host's bar map (not owned, only read) and its
    // period code (0 day bars); adjusted: the adjusted-price day bars.
    void SetSource(const std::string& stock_id, const BarMap* bars, int period_code, bool adjusted = false) {
        period_code_ = period_code;
        adjusted_ = adjusted;
        stock_id_ = stock_id;
        bars_ = bars;
        source_valid_ = bars && !bars->empty();
    }
    // mode 0 rebuild, 1 refresh; key: the newest bar's key.
    void SetRange(int mode, int key) {
        mode_ = mode;
        cur_key_ = key;
    }
    // Runs the driver with the map's periods (or the fallbacks), none
    // longer than kLongestPeriod; the number of records of the active map.
    int Compute(const ParamMap& params) {
        if (params.size() != param_count()) {
            ComputeDefault();
        } else {
            Periods p = fallbacks();
            std::size_t i = 0;
            for (const auto& [number, value] : params) {
                if (i < kPeriods && value >= 1) p[i] = value;
                ++i;
            }
            ComputeAll(p);
        }
        return static_cast<int>(active_->size());
    }
    int ComputeDefault() { return ComputeAll(fallbacks()); }
    // A period above kLongestPeriod is taken as kLongestPeriod.
    int ComputeAll(const Periods& periods);

    // The active map: the records the chart draws (owned here).
    const Results* GetResultMap() const { return active_; }

    // What a test or the chart may look at.
    // Built from the records on each call (the records hold the signals).
    const std::map<int, std::string>& signal_map() const {
        signal_index_.clear();
        for (auto it = active_->begin(); it != active_->end(); ++it)
            if (!it.record().signal.empty())
                signal_index_.emplace_hint(signal_index_.end(), it.key(), it.record().signal);
        return signal_index_;
    }
    const Periods& periods() const { return periods_; }
    bool cache_hit() const { return cache_hit_; }
    bool use_daily_cache() const { return use_daily_cache_; }
    bool incremental() const { return incremental_; }
    int start_key() const { return start_key_; }      // oldest record the last formula step computed
    int computed_count() const { return computed_; }  // records the last formula step computed
    // The oldest key the last run may have changed when it refreshed the
    // newest record (the start record of its formula step, or the
    // refreshed key); nothing after a rebuild.
    std::optional<int> refreshed_oldest() const {
        if (full_) return std::nullopt;
        return computed_ > 0 ? std::max(start_key_, cur_key_) : cur_key_;
    }
    bool is_loaded(const std::string& stock) const { return loaded_stocks_.count(stock) > 0; }
    void SetCacheEnabled(bool on) { use_daily_cache_ = on; }

    static constexpr std::size_t param_count() {
        if constexpr (requires { Def::param_count; })
            return Def::param_count;
        else
            return kPeriods;
    }
    static Periods fallbacks() {
        Periods p{};
        for (std::size_t i = 0; i < kPeriods; ++i) p[i] = Def::fallback[i];
        return p;
    }

private:
    Record MakeRecord(int key, const Data_Base& bar) const {
        Record r{};
        make_fresh(r, key, bar);
        return r;
    }
    // A fresh record of the bar in place: every value 0, not valid, no texts.
    static void make_fresh(Record& r, int key, const Data_Base& bar) {
        std::destroy_at(&r);
        if constexpr (detail::DefaultInitComplete<Record>)
            ::new (static_cast<void*>(&r)) Record;  // every member has its initializer: no block clear
        else
            std::construct_at(&r);  // value-initialized: members without one become 0
        r.key = key;
        r.bar = &bar;
        if constexpr (requires(Record & x) { Def::from_bar(x); }) Def::from_bar(r);
    }
    static bool is_bar(const Data_Base& bar) { return bar.Close > 0; }
    bool plain_day_bars() const { return period_code_ == 0 && !adjusted_; }

    bool cache_matches(const Record& r) const {
        if constexpr (requires { Def::cache_matches(r, periods_); }) {
            return Def::cache_matches(r, periods_);
        } else {
            for (std::size_t i = 0; i < kPeriods; ++i)
                if (r.periods[i] != periods_[i]) return false;
            return true;
        }
    }

    void cache_step();
    bool LoadDailyCache(const std::string& stock_id);
    void rebuild_records();
    void refresh_record();
    void fill_from_bars(Results& map) const;
    // One record of the daily cache file, by its date.
    struct CachedDay {
        std::string date;
        Record record;
    };
    void lay_cache_onto_bars(const std::vector<CachedDay>& days);
    void GetStartIndex();
    int CalcPeriod();
    // The start record's key: the first valid record at position
    // start_index or older, walking from the newest; false when none.
    bool find_start(int& key) const;
    // One block copy: a loop of stores through r would read periods_ again
    // after each one (r could alias this object, as far as the compiler knows).
    void set_periods(Record& r) const {
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(r.periods)>, Periods>)
            r.periods = periods_;
        else
            for (std::size_t i = 0; i < kPeriods; ++i) r.periods[i] = periods_[i];
    }
    // A formula that computes ahead: its step of a record also computes
    // every newer record that holds no values yet, in one run, and writes
    // them (its State says so, `static constexpr bool computes_ahead`).
    static constexpr bool kComputesAhead = requires { FormulaPass<Def>::State::computes_ahead; };
    // Whether that walk also marks each record. One walk fewer is faster for
    // most rules; a definition whose rule measured faster in a walk of its
    // own says `static constexpr bool mark_apart = true;`.
    static constexpr bool kMarksInWalk = !requires { Def::mark_apart; };
    // Inlined into the walks, so a short formula runs in the walk's loop.
    void compute_record(FormulaPass<Def>& pass, Record& r) {
        if (computed_ == 0) start_key_ = r.key;  // walks go oldest first
        set_periods(r);
        Def::formula(pass, r);
        r.valid = true;
        ++computed_;
    }
    void mark_from(typename Results::iterator first_older);
    void mark(const Record& prev, Record& cur) {
        cur.signal.clear();
        if constexpr (requires(const Record& p, Record& c) { Def::mark(p, c); }) Def::mark(prev, cur);
    }

    bool source_valid_ = false;
    std::string stock_id_;
    Periods periods_{};
    int mode_ = 0;
    bool incremental_ = false;
    bool full_ = true;
    int cur_key_ = -1;
    int last_key_ = -1;
    const BarMap* bars_ = nullptr;
    static constexpr std::size_t kMaxPins = 4;
    std::vector<std::shared_ptr<const void>> pins_;
    Results own_results_;
    Results cached_results_;
    mutable std::map<int, std::string> signal_index_;
    int period_code_ = 0;
    bool adjusted_ = false;
    bool use_daily_cache_ = !Def::cache_tag.empty();
    bool cache_hit_ = false;
    Results* active_ = &own_results_;
    // Per stock, the file's records by date (ascending), and which stocks were read.
    std::map<std::string, std::vector<CachedDay>> stock_cache_;
    std::map<std::string, int> loaded_stocks_;
    // What the records in the active map were built from.
    std::string results_stock_;
    int results_period_code_ = -1;
    bool results_adjusted_ = false;
    Periods results_periods_{};
    int start_key_ = 0;
    int computed_ = 0;
};

// ---------------------------------------------------------------- the driver

template <class Def>
int IndicatorCompute<Def>::ComputeAll(const Periods& periods) {
    periods_ = periods;
    for (int& p : periods_) p = std::min(p, kLongestPeriod);
    if (!source_valid_) return 0;
    cache_step();
    const bool same_source = !active_->empty() && results_stock_ == stock_id_ && results_period_code_ == period_code_ &&
                             results_adjusted_ == adjusted_ && results_periods_ == periods_;
    // Pins of the bar storage the records point into: a refresh adds the
    // present storage when the host's map moved on to new storage since.
    const std::shared_ptr<const void> store = bars_->pin();
    const bool store_pinned = !pins_.empty() && pins_.back() == store;
    if (mode_ == 1 && same_source && (store_pinned || pins_.size() < kMaxPins)) {
        if (!store_pinned) pins_.push_back(store);
        refresh_record();
    } else {
        pins_.assign(1, store);
        rebuild_records();
    }
    GetStartIndex();
    last_key_ = cur_key_;
    results_stock_ = stock_id_;
    results_period_code_ = period_code_;
    results_adjusted_ = adjusted_;
    results_periods_ = periods_;
    return CalcPeriod();
}

template <class Def>
void IndicatorCompute<Def>::cache_step() {
    if (!use_daily_cache_ || !plain_day_bars()) {
        cache_hit_ = false;
        return;
    }
    cache_hit_ = loaded_stocks_.count(stock_id_) > 0 || LoadDailyCache(stock_id_);
}

template <class Def>
bool IndicatorCompute<Def>::LoadDailyCache(const std::string& stock_id) {
    if (!plain_day_bars()) return false;
    std::string text;
    if (!read_daily_cache(stock_id, text)) return false;  // no file can carry this id; the cache stays on
    if (text.empty()) {
        use_daily_cache_ = false;
        return false;
    }
    std::map<std::string, Record> by_date;  // a later item of a date replaces an earlier one
    std::string fields;
    for (const std::string& item : split_cache_items(text)) {
        if (!cache_section(item, Def::cache_tag, fields) || fields.empty()) continue;
        Record r{};
        SetText(fields, ',');
        SetWriteMode(false);
        Def::transfer_fields(*this, r);
        r.valid = true;
        by_date[item.substr(0, 10)] = std::move(r);
    }
    std::vector<CachedDay>& days = stock_cache_[stock_id];
    days.clear();
    days.reserve(by_date.size());
    for (auto& [date, r] : by_date) days.push_back({date, std::move(r)});
    loaded_stocks_[stock_id] = 1;
    return true;
}

template <class Def>
void IndicatorCompute<Def>::fill_from_bars(Results& map) const {
    map.reshape(bars_->newest_key(), bars_->oldest_key());
    bars_->for_each_slot([&](int key, const Data_Base* bar) {
        if (bar && is_bar(*bar))
            make_fresh(map.engage(key), key, *bar);
        else
            map.erase(key);
    });
}

template <class Def>
void IndicatorCompute<Def>::lay_cache_onto_bars(const std::vector<CachedDay>& days) {
    cached_results_.reset(bars_->newest_key(), bars_->oldest_key());
    const auto by_date = [](const CachedDay& d, const std::string& date) { return d.date < date; };
    bars_->for_each_slot([&](int key, const Data_Base* slot) {
        if (!slot || !is_bar(*slot)) return;
        const Data_Base& bar = *slot;
        auto it = std::lower_bound(days.begin(), days.end(), bar.Date, by_date);
        if (it != days.end() && it->date == bar.Date && cache_matches(it->record)) {
            Record r = it->record;
            r.key = key;
            r.bar = &bar;
            if constexpr (requires(Record & x) { Def::from_bar(x); }) Def::from_bar(r);
            bool usable = true;
            if constexpr (requires(Record & x) { Def::from_cache(x); }) usable = Def::from_cache(r);
            if (usable) {
                cached_results_.put(key, std::move(r));
                return;
            }
        }
        cached_results_.put(key, MakeRecord(key, bar));
    });
    if constexpr (requires { Def::complete_cached(cached_results_, periods_); })
        Def::complete_cached(cached_results_, periods_);
}

template <class Def>
void IndicatorCompute<Def>::rebuild_records() {
    full_ = true;
    if (cache_hit_) {
        auto it = stock_cache_.find(stock_id_);
        if (it != stock_cache_.end()) {
            lay_cache_onto_bars(it->second);
            active_ = &cached_results_;
            own_results_.clear();  // its records may point into storage no longer pinned
            return;
        }
        cache_hit_ = false;
    }
    active_ = &own_results_;
    cached_results_.clear();
    fill_from_bars(own_results_);
}

template <class Def>
void IndicatorCompute<Def>::refresh_record() {
    full_ = false;
    const Data_Base* bar = bars_->find(cur_key_);
    if (!bar || !is_bar(*bar)) {
        active_->erase(cur_key_);
        return;
    }
    Record* rec = active_->find(cur_key_);
    if (rec && cur_key_ == last_key_) {
        rec->bar = bar;
        if constexpr (requires(Record & x) { Def::from_bar(x); }) Def::from_bar(*rec);
    } else {
        active_->put(cur_key_, MakeRecord(cur_key_, *bar));
    }
}

template <class Def>
void IndicatorCompute<Def>::GetStartIndex() {
    incremental_ = (!full_ || cache_hit_) && active_->size() > static_cast<std::size_t>(Def::start_index);
}

template <class Def>
bool IndicatorCompute<Def>::find_start(int& key) const {
    int position = 0;
    for (auto it = active_->begin(); it != active_->end(); ++it, ++position) {
        if (position >= Def::start_index && it.record().valid) {
            key = it.key();
            return true;
        }
    }
    return false;
}

template <class Def>
int IndicatorCompute<Def>::CalcPeriod() {
    computed_ = 0;
    Results& map = *active_;
    if (map.empty()) return 0;
    int start = 0;
    const bool from_start = incremental_ && find_start(start);
    bool marked = false;
    {
        FormulaPass<Def> pass(map, periods_);
        // The walks go oldest first; `older` is the record visited before,
        // the older neighbour of the next one.
        const Record* older = nullptr;
        if (!from_start && kComputesAhead && full_ && !cache_hit_) {
            // Every record fresh from the bars: the oldest one's step
            // computes them all, and the others are only done.
            auto oldest = --map.end();
            Record& first = oldest.record();
            pass.visiting(first, nullptr);
            pass.whole_ = true;
            compute_record(pass, first);
            // Each record is marked as soon as it is done, in the same walk
            // (unless the definition marks in a walk of its own).
            const Record* prev = &first;
            map.walk_to_newest(oldest, [&](int, Record& r) {
                if (&r == &first) return;
                set_periods(r);
                r.valid = true;
                if constexpr (kMarksInWalk) mark(*prev, r);
                prev = &r;
            });
            computed_ = static_cast<int>(map.size());
            marked = kMarksInWalk;
        } else if (!from_start) {
            map.walk_to_newest(--map.end(), [&](int, Record& r) {
                pass.visiting(r, older);
                compute_record(pass, r);
                older = &r;
            });
        } else if (full_) {
            // A rebuild on cached records: what the file did not supply, and
            // everything from the start record on.
            map.walk_to_newest(--map.end(), [&](int key, Record& r) {
                if (!r.valid || key <= start) {
                    pass.visiting(r, older);
                    compute_record(pass, r);
                }
                older = &r;
            });
        } else {
            // From the start record on; its older neighbour is looked up.
            bool first = true;
            map.walk_to_newest(map.lower_bound(start), [&](int, Record& r) {
                if (first)
                    pass.forget_visit();
                else
                    pass.visiting(r, older);
                first = false;
                compute_record(pass, r);
                older = &r;
            });
        }
    }
    if (marked) {
    } else if (full_ || !from_start) {
        mark_from(--map.end());
    } else {
        // Seeded by the valid record before the start, which keeps its own signal.
        auto seed = map.lower_bound(start + 1);
        while (seed != map.end() && !seed.record().valid) ++seed;
        if (seed == map.end()) seed = map.lower_bound(start);
        mark_from(seed);
    }
    last_key_ = cur_key_;
    return static_cast<int>(map.size());
}

template <class Def>
void IndicatorCompute<Def>::mark_from(typename Results::iterator first_older) {
    const Record* prev = nullptr;
    active_->walk_to_newest(first_older, [&](int, Record& r) {
        if (!r.valid) return;
        if (prev) mark(*prev, r);
        prev = &r;
    });
}

}  // namespace chart
