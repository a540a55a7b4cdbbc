#pragma once
// The day store: per-market containers of the day's ticks, best fives,
// basic data, main-index, sector and suspension records, and the store task
// that applies the decoded feed.
#include "Z/FeedRecords.h"
#include "Z/Notifications.h"
#include "Z/Records.h"

#include <ace/Message_Block.h>
#include <ace/Synch_Traits.h>
#include <ace/Task.h>

#include <atomic>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class InfoACEStorage;
class NotifyThread;
class INotifyForm;

namespace Z {

// A text-keyed table with its own reader-writer lock: each lookup, entry or
// removal is atomic by itself.
template <class V>
class LockedMap {
public:
    bool find(const std::string& k, V* out = nullptr) const {
        std::shared_lock g(lock_);
        auto it = map_.find(k);
        if (it == map_.end()) return false;
        if (out) *out = it->second;
        return true;
    }
    bool contains(const std::string& k) const { return find(k); }
    // Binds or rebinds.
    void rebind(const std::string& k, V v) {
        std::unique_lock g(lock_);
        map_[k] = std::move(v);
        changed();
    }
    // Binds unless present; true when bound now.
    bool bind(const std::string& k, V v) {
        std::unique_lock g(lock_);
        bool bound = map_.emplace(k, std::move(v)).second;
        if (bound) changed();
        return bound;
    }
    bool unbind(const std::string& k) {
        std::unique_lock g(lock_);
        bool gone = map_.erase(k) > 0;
        if (gone) changed();
        return gone;
    }
    void clear() {
        std::unique_lock g(lock_);
        map_.clear();
        changed();
    }
    // Replaces the whole content at once.
    void assign(std::unordered_map<std::string, V> m) {
        std::unique_lock g(lock_);
        map_.swap(m);
        changed();
    }
    // Grows with every binding, rebinding and removal (not with the value
    // changes of check_and_raise): a value found while it stays the same is
    // still the one bound.
    uint64_t generation() const { return generation_.load(std::memory_order_acquire); }
    // One step of a serial check: binds v when the key is new, and gives
    // the value held before (v itself for a new key). The held value becomes
    // v unless v is below it.
    V check_and_raise(const std::string& k, V v) {
        std::unique_lock g(lock_);
        // A known key (every record but an instrument's first) makes no node.
        if (auto it = map_.find(k); it != map_.end()) {
            V before = it->second;
            if (!(v < before)) it->second = v;
            return before;
        }
        map_.emplace(k, v);
        changed();
        return v;
    }
    std::size_t size() const {
        std::shared_lock g(lock_);
        return map_.size();
    }
    std::map<std::string, V> snapshot() const {
        std::shared_lock g(lock_);
        return {map_.begin(), map_.end()};
    }

private:
    void changed() { generation_.fetch_add(1, std::memory_order_acq_rel); }
    mutable std::shared_mutex lock_;
    std::unordered_map<std::string, V> map_;
    std::atomic<uint64_t> generation_{0};
};

using SN_Map = LockedMap<std::string>;
using StrLongMap = LockedMap<long>;

// A key of up to seven bytes (every stock and futures id) as one word: its
// length, then its bytes; 0 for a longer or empty key. Such keys are told
// apart by comparing words.
uint64_t pack_key(std::string_view key);
// The key's hash: for a packed key one multiplication, whose high half
// (which every byte of the key reaches) is folded onto the low half.
uint64_t key_hash(std::string_view key, uint64_t packed);

// The last serial of each instrument, in flat tables of slots (no node to
// chase a look-up) split by the key's hash over sixteen locks, so that
// threads touching different instruments seldom wait on one another.
class SerialTable {
public:
    // One step of a serial check: binds v when the key is new, and gives
    // the value held before (v itself for a new key). The held value becomes
    // v unless v is below it.
    long check_and_raise(std::string_view key, long v);
    bool find(std::string_view key, long* out = nullptr) const;
    void rebind(std::string_view key, long v);
    void clear();
    std::size_t size() const;

private:
    struct Entry {
        std::string key;
        uint64_t packed = 0;
        long value = 0;
        bool used = false;
    };
    struct alignas(64) Shard {
        mutable std::mutex lock;
        std::vector<Entry> table;
        std::size_t count = 0;
        // The key's slot, or the empty one where it would go; the table not empty.
        std::size_t slot_of(std::string_view key, uint64_t packed, uint64_t hash) const;
        // The key's entry, made when new (`made` tells).
        Entry& entry(std::string_view key, uint64_t packed, uint64_t hash, bool& made);
    };
    static constexpr std::size_t shard_count = 16;
    // Runs f(entry, made) on the key's entry, made when new, under its
    // shard's lock.
    template <class F>
    auto with_entry(std::string_view key, F f);
    Shard& shard_of(uint64_t hash) { return shards_[hash >> 60]; }
    const Shard& shard_of(uint64_t hash) const { return shards_[hash >> 60]; }
    Shard shards_[shard_count];
};
using StrBoolMap = LockedMap<int>;

// True for futures ids of market type 6: exactly four characters ending in
// "I" (the international indexes), which carry no volume.
bool is_index_like_contract(const std::string& id);

}  // namespace Z

// Tick list of one instrument, oldest first.
template <class Tick>
using TickList = std::list<std::shared_ptr<Tick>>;

// What the stock and futures stores share: each instrument's tick list and
// the lock that guards it.
template <class Tick>
class InstrumentTicks {
public:
    std::size_t tick_count(const std::string& id);

    Z::LockedMap<std::shared_ptr<TickList<Tick>>> ticks;
    Z::LockedMap<std::shared_ptr<std::mutex>> key_locks;
    std::atomic<bool> closed{false};

protected:
    std::shared_ptr<std::mutex> lock_of(const std::string& id) const;
    // Gives a known instrument an empty list; false when closed or unknown.
    bool reset_list(const std::string& id);
};

template <class Tick, class Basic, class Main, class Kind, class Suspend>
class StorageTpl : public InstrumentTicks<Tick> {
    using InstrumentTicks<Tick>::lock_of;
    using InstrumentTicks<Tick>::reset_list;

public:
    using InstrumentTicks<Tick>::ticks;
    using InstrumentTicks<Tick>::key_locks;
    using InstrumentTicks<Tick>::closed;
    using tick_type = Tick;
    using basic_type = Basic;
    using main_type = Main;
    using kind_type = Kind;
    using suspend_type = Suspend;

    explicit StorageTpl(int wait_count_ = 20) : wait_count(wait_count_) {}

    bool put_tick(std::shared_ptr<Tick> t, const BestFive& b, bool keep_latest);
    // The same, keeping only the latest tick of an instrument that `former`
    // (the instruments whose history came) does not hold; the answer is
    // kept in the instrument's slot while `former` stays as it was.
    bool put_tick(std::shared_ptr<Tick> t, const BestFive& b, const Z::SN_Map& former);
    bool put_index_tick(std::shared_ptr<Tick> t);
    bool put_main(std::shared_ptr<Main> m, const MarketCounts& counts);
    bool put_kind(std::shared_ptr<Kind> k);
    bool put_suspend(std::shared_ptr<Suspend> r);
    bool merge_main(std::vector<std::shared_ptr<Main>> list, InfoACEStorage& store);
    bool merge_kind(std::vector<std::shared_ptr<Kind>> list);
    bool add_basic(std::unique_ptr<Basic> r);
    bool add_index_id(const std::string& id);
    int set_extend_close(const std::string& text);
    void set_main_loaded() { main_loaded = true; }
    void set_basic_loaded() { basic_loaded = true; }
    void set_kind_loaded() { kind_loaded = true; }
    bool main_is_loaded() const { return main_loaded.load(); }
    bool basic_is_loaded() const { return basic_loaded.load(); }
    bool kind_is_loaded() const { return kind_loaded.load(); }
    bool clearList(const std::string& id, bool drop);
    bool get_ticks(const std::string& id, std::vector<std::shared_ptr<Tick>>& out, BestFive& best);
    bool get_main(std::vector<std::shared_ptr<Main>>& out, MarketCounts& summary_out);
    bool get_kinds(std::vector<std::shared_ptr<Kind>>& out);
    bool get_suspends(std::vector<std::shared_ptr<Suspend>>& out);
    bool copy_basics(std::vector<std::shared_ptr<Basic>>& out);
    void save_hist(InfoACEStorage& store, const std::string& market_text, std::set<std::string>* written = nullptr);

    int merge_former(InfoACEStorage& store, const std::string& id, const std::string& text,
                     const std::string& market_text);
    bool put_bestfive(const std::string& id, const BestFive& b);
    bool has_bestfive(const std::string& id);
    std::shared_ptr<Tick> get_last_tick(const std::string& id);
    BestFive get_bestfive(const std::string& id);
    std::shared_ptr<Main> get_last_main();
    std::shared_ptr<Kind> get_last_kind();
    void clear_all();
    void clear_ticks();
    bool is_index_id(const std::string& id) const;
    void set_market_counts(const MarketCounts& c);
    MarketCounts get_summary() const;
    std::string get_extend_close() const;
    bool has_basic(const std::string& id) const { return basics.contains(id); }
    bool get_basic(const std::string& id, Basic& out) const { return basics.find(id, &out); }

    Z::LockedMap<Basic> basics;
    std::list<std::shared_ptr<Main>> mains;
    mutable std::mutex main_lock;
    MarketCounts summary{};
    std::list<std::shared_ptr<Kind>> kinds;
    std::mutex kind_lock;
    std::atomic<bool> main_loaded{false};
    std::atomic<bool> basic_loaded{false};
    std::atomic<bool> kind_loaded{false};
    int wait_count;
    // Pause between two checks of kind_loaded, in milliseconds.
    int kind_wait_ms = 1000;
    std::string market;
    std::list<std::shared_ptr<Suspend>> suspends;
    std::map<std::string, Suspend> suspend_map;
    std::mutex suspend_lock;
    Z::StrBoolMap index_ids;
    mutable std::mutex extend_close_lock;
    std::string extend_close;

private:
    bool wait_flag(const std::atomic<bool>& flag) const;

    // One slot per instrument met: its lock, its tick list and its best
    // five, found with one look-up a tick. The table of slots is held shared
    // while a slot is used (ticks of different instruments apply at once)
    // and alone while slots are made or emptied. The list is the one the
    // ticks table bound at `generation`; when the table has changed since,
    // it is looked up again. The best five is guarded by `best_lock`, as an
    // instrument without basic data (and so without a lock of its own) may
    // still hold one.
    struct Slot {
        std::shared_ptr<std::mutex> lock;
        TickList<Tick>* list = nullptr;
        uint64_t generation = ~uint64_t(0);
        std::mutex best_lock;
        BestFive best{};
        bool has_best = false;
        // Whether the former table held the instrument at its generation
        // `former_generation`; under `lock`.
        bool in_former = false;
        uint64_t former_generation = ~uint64_t(0);
    };
    bool put_tick_in(std::shared_ptr<Tick> t, const BestFive& b, bool keep_latest, const Z::SN_Map* former);
    // The slot of an id, made when new; `lock` is the id's lock when known.
    // Under slots_lock_ held alone.
    Slot& make_slot(const std::string& id);
    // The slot of an id, null when none; under slots_lock_ (either way).
    Slot* slot_of(const std::string& id) const;
    void forget_best_fives();
    mutable std::shared_mutex slots_lock_;
    std::unordered_map<std::string, std::unique_ptr<Slot>> slots_;
};

template <class Tick, class Basic, class BestFiveT>
class TFE_StorageTpl : public InstrumentTicks<Tick> {
    using InstrumentTicks<Tick>::lock_of;
    using InstrumentTicks<Tick>::reset_list;

public:
    using InstrumentTicks<Tick>::ticks;
    using InstrumentTicks<Tick>::key_locks;
    using InstrumentTicks<Tick>::closed;
    explicit TFE_StorageTpl(int wait_count_ = 20) : wait_count(wait_count_) {}

    bool put_tick(std::shared_ptr<Tick> t);
    bool put_bestfive(const BestFiveT& b);
    bool add_basic(std::unique_ptr<Basic> r);
    void set_basic_loaded() { basic_loaded = true; }
    bool clearList(const std::string& id, bool drop);
    bool get_ticks(const std::string& id, std::vector<std::shared_ptr<Tick>>& out);
    BestFiveT get_bestfive(const std::string& id);
    bool copy_basics(std::vector<std::shared_ptr<Basic>>& out);
    void save_hist(InfoACEStorage& store, const std::string& market_text, std::set<std::string>* written = nullptr);
    int merge_former(InfoACEStorage& store, const std::string& id, const std::string& text);
    void replace_basic(std::unique_ptr<Basic> r);
    std::shared_ptr<Tick> get_last_tick(const std::string& id);
    bool get_basic(const std::string& id, std::vector<std::shared_ptr<Basic>>& out);
    std::unique_ptr<Basic> get_basic(const std::string& id);
    void clear_all();
    void clear_trial();

    Z::LockedMap<Basic> basics;
    Z::LockedMap<BestFiveT> best_fives;
    std::atomic<bool> basic_loaded{false};
    int wait_count;

private:
    // One slot per contract met: its lock and its tick list, found with one
    // look-up a tick (a contract's ticks are all kept, so a tick went
    // through two look-ups and two counted copies before). The table of
    // slots is held shared while a slot is used and alone while slots are
    // made or their lists let go. The list is the one the ticks table bound
    // at `generation`; when the table has changed since, it is looked up
    // again under the contract's lock.
    struct Slot {
        std::shared_ptr<std::mutex> lock;
        std::shared_ptr<TickList<Tick>> list;
        uint64_t generation = ~uint64_t(0);
        // Lets go of the list: the next tick looks it up again.
        void forget() {
            list.reset();
            generation = ~uint64_t(0);
        }
    };
    // The slot of an id, made when new; under slots_lock_ held alone.
    Slot& make_slot(const std::string& id);
    // The slot of an id, null when none; under slots_lock_ (either way).
    Slot* slot_of(const std::string& id) const;
    // Lets go of the slots' lists (the ticks table no longer binds them);
    // under slots_lock_ held alone.
    void forget_lists();
    mutable std::shared_mutex slots_lock_;
    std::unordered_map<std::string, std::unique_ptr<Slot>> slots_;
};

using TSE_Storage = StorageTpl<TSE_Realtick, TSE_Basic, TSE_Main, TSE_KindStock, TSE_SuspendInfo>;
using OTC_Storage = StorageTpl<OTC_Realtick, OTC_Basic, OTC_Main, OTC_KindStock, OTC_SuspendInfo>;
using TFE_Storage = TFE_StorageTpl<TFE_Realtick, TFE_Basic, TFE_BestFive>;

// Records that the store has applied, handed back to the decoding thread
// that made them: freeing memory on the thread that allocated it keeps the
// store off the allocator's locks of the other threads.
class RecordGraveyard {
public:
    ~RecordGraveyard();
    // Store thread: the applied records of one batch.
    void bury(std::vector<sInfoBase*>&& records);
    // Making thread: frees what the store handed back so far.
    void free_buried();

private:
    std::mutex lock_;
    std::vector<sInfoBase*> dead_;
};

class IInfoStorage {
public:
    virtual ~IInfoStorage() = default;
    virtual int noop_key(uint8_t market, const std::string& key) = 0;
    virtual std::unique_ptr<InfoBase> get_snapshot(uint8_t code, const std::string& key) = 0;
    virtual int noop() = 0;
    virtual std::unique_ptr<InfoBase> get_market_list(uint8_t code) = 0;
    virtual std::unique_ptr<InfoBase> get_basic_list(uint8_t code) = 0;
    // Takes the record; always true.
    virtual bool put_record(sInfoBase* record) = 0;
    // Takes the chain (handler name, payload behind it); always 1.
    virtual int put_former(ACE_Message_Block* chain, int mode) = 0;
    virtual bool has_former(const std::string& market, const std::string& key) = 0;
};

class InfoACEStorage : public IInfoStorage, public ACE_Task<ACE_MT_SYNCH> {
public:
    InfoACEStorage(INotifyForm* listener, int thread_count);
    ~InfoACEStorage() override;

    int noop_key(uint8_t, const std::string&) override { return 0; }
    std::unique_ptr<InfoBase> get_snapshot(uint8_t code, const std::string& key) override;
    int noop() override { return 0; }
    std::unique_ptr<InfoBase> get_market_list(uint8_t code) override;
    std::unique_ptr<InfoBase> get_basic_list(uint8_t code) override;
    bool put_record(sInfoBase* record) override;
    int put_former(ACE_Message_Block* chain, int mode) override;
    bool has_former(const std::string& market, const std::string& key) override;
    bool forget_former(uint8_t market, const std::string& key);
    bool reset_former(uint8_t market, const std::string& key);
    void publish_snapshot(const std::string& market, const std::string& key);
    void publish_main(const std::string& market);
    int open(void* = nullptr) override;
    int put(ACE_Message_Block* mb, ACE_Time_Value* timeout = nullptr) override;
    int svc() override;
    int close(u_long = 0) override { return 0; }
    void publish_suspend(const std::string& market, const std::string& key);

    // Takes several records as one queue entry (the vector is emptied);
    // they are applied in order.
    // With a graveyard, the applied records go back to it instead of being
    // freed on the store thread.
    bool put_records(std::vector<sInfoBase*>& records, std::shared_ptr<RecordGraveyard> maker = nullptr);
    // Applies records on the calling thread, in order; the caller keeps and
    // frees them: the decoding tasks store what they decoded while it is
    // still in their cache, with no hand-off to the store's thread.
    // Each decoding lane applies under a lock of its own (from apply_lane),
    // so that lanes of different instruments apply at once; the store's
    // thread holds every lane's lock while it applies. Without a lane, the
    // first lane's lock is taken.
    void apply_records(const std::vector<sInfoBase*>& records, std::size_t lane = 0);
    // Hands a decoding lane its apply lock's number.
    std::size_t apply_lane();
    static constexpr std::size_t apply_lanes = 16;
    // The names under which the dispatcher and the shell call two of the
    // queries: the basic data of a market (6, 7, 8) and the held ticks of an
    // id (market code 0, 1, 2, or 5 for a futures best five).
    std::unique_ptr<InfoBase> get_basic(uint8_t kind) { return get_basic_list(kind); }
    // True once the list get_market_list (3, 4, 20, 21) or get_basic_list
    // (6, 7, 8) answers for has arrived, so that a caller on the GUI thread
    // asks only then and is never made to wait inside the store.
    bool list_is_loaded(uint8_t code) const;
    std::unique_ptr<InfoBase> get_ticks(uint8_t code, const std::string& key) { return get_snapshot(code, key); }
    // Convenience form of put_former for callers that hold the two texts.
    int put_former(const std::string& name, const std::string& payload, int mode);

    void publish_kind(const std::string& market);
    void publish_tfe_basic(const std::string& market, const std::string& key);
    int32_t get_last_serial(const std::string& market, const std::string& key);
    uint8_t get_basic_flag(const std::string& market, const std::string& key);
    bool chk_stock_base(const std::string& id);
    void clear_all();
    void clear_trial();
    void clear_tfe_trial();
    // Writes the per-instrument day files; the names of the files it keeps go
    // to `written`.
    void save_day_files(std::set<std::string>* written = nullptr);
    // Ends the task threads (a stop message), waiting for them.
    void stop_task();
    // Sets or clears the closed flag of the three containers.
    void set_closed(bool on);

    int put_former_tse(const std::string& id, const std::string& ticks, const std::string& best, bool from_server);
    int put_former_otc(const std::string& id, const std::string& ticks, const std::string& best, bool from_server);
    int put_former_tfe(const std::string& id, const std::string& ticks, const std::string& best,
                       const std::string& basic, bool from_server);
    static BestFive parse_best_five(const std::string& text);
    int32_t last_serial_in_text(const std::string& text, const std::string& market);

    std::shared_ptr<TSE_Main> to_tse_main(const std::string& line);
    std::shared_ptr<OTC_Main> to_otc_main(const std::string& line);
    std::shared_ptr<TSE_KindStock> to_tse_kind(const std::string& line);
    std::shared_ptr<OTC_KindStock> to_otc_kind(const std::string& line);
    std::unique_ptr<TSE_Basic> to_tse_basic(const std::string& line);
    std::unique_ptr<OTC_Basic> to_otc_basic(const std::string& line);
    std::unique_ptr<TFE_Basic> to_tfe_basic(const std::string& line);
    std::shared_ptr<TSE_SuspendInfo> to_tse_suspend(const std::string& line);
    std::shared_ptr<OTC_SuspendInfo> to_otc_suspend(const std::string& line);
    std::shared_ptr<TSE_Realtick> to_tse_tick(const std::string& line);
    std::shared_ptr<OTC_Realtick> to_otc_tick(const std::string& line);
    std::shared_ptr<TFE_Realtick> to_tfe_tick(const std::string& line);

    NotifyThread* get_notifier() { return notifier.get(); }
    long last_serial_of(const std::string& key) const;

    // The last serial applied per instrument: the listed and over-the-counter
    // records in one table, the futures records in another, each touched by
    // the appliers of its family alone (so that the two families' appliers,
    // which run at once, never wait on one table).
    Z::SerialTable last_serial;
    Z::SerialTable futures_last_serial;
    int thread_count;
    TSE_Storage tse;
    OTC_Storage otc;
    TFE_Storage tfe;
    Z::SN_Map tse_former, otc_former, tfe_former;
    // Held shared while a tick is applied, alone while a market's history
    // comes in or a snapshot is taken: the ticks of different instruments
    // apply at once.
    std::shared_mutex tse_lock, otc_lock;
    std::mutex tfe_lock;
    std::recursive_mutex publish_lock;
    std::unique_ptr<NotifyThread> notifier;
    INotifyForm* listener;
    std::atomic<bool> main_closed{false};
    std::atomic<bool> min_tick{false};
    std::atomic<bool> tfe_trial{false};
    std::atomic<bool> stock_trial{false};
    std::atomic<bool> trial_purged{false};
    // High and low water marks of the store's queue, in records: ACE's
    // 16,384 counted in records, not bytes. (Counted in the records' bytes,
    // the mark holds about one frame's records and the stages stall on each
    // other's wake-ups: the feed ran at half the rate.)
    static constexpr std::size_t water_mark = 16384;
    // Message type of a queue entry that carries a vector of records.
    static constexpr ACE_Message_Block::ACE_Message_Type batch_type = ACE_Message_Block::MB_USER + 1;
    // Records the store task has applied since it was made.
    std::atomic<long> applied{0};

private:
    template <class S, class Tick>
    std::shared_ptr<Tick> stock_tick_from_text(S& container, const std::string& line, bool tse);
    template <class S>
    int put_former_stock(S& container, std::shared_mutex& market_lock, Z::SN_Map& former, const char* market,
                         const std::string& id, const std::string& ticks, const std::string& best, bool from_server);
    template <class S, class Info>
    void publish_stock_snapshot(S& container, Z::SN_Map& former, const std::string& key);
    void apply(sInfoBase* record);
    // The serial check, then apply; the caller frees the record.
    void apply_checked(sInfoBase* record);
    template <class Rec>
    // Kinds 0 and 2 run under the market lock; the before-open kinds do not.
    void apply_stock_tick(Rec* rec, bool market_locked);
    void apply_tfe_tick(sInfoTFE_Tick* rec);
    // Drops the trial ticks once (the trial lock held alone).
    void purge_trial();
    void apply_tfe_bestfive(sInfoTFE_BestFive* rec);
    void take_in_market_former(const std::string& name, const std::string& id, const std::string& ticks, int mode);
    void write_basic_day_file(const char* market, const std::string& ticks);
    void drain_queue();

    // Held while records are applied: each by its lane, all of them by the
    // store's thread.
    std::mutex apply_locks_[apply_lanes];
    std::atomic<std::size_t> next_lane_{1};
    // Held shared while a trial tick is stored, alone while the trial ticks
    // are purged: a trial tick applied by one lane while another lane's open
    // tick purges is either purged too or refused, never left behind; and a
    // lane's open tick is stored only after the purge.
    std::shared_mutex trial_lock_;
    static bool is_futures(const sInfoBase* record) {
        uint8_t k = record->kind;
        return k == 4 || k == 5 || k == 33 || k == 34;
    }
};
