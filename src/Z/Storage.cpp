// The day store: its task, queries, FORMER intake and text converters.
#include "Z/Storage.h"
#include "Z/DayFiles.h"
#include "Z/Text.h"
#include "Z/Threads.h"

#include <ace/Log_Msg.h>

#include <cstring>

using Z::to_float;
using Z::to_int;
using Z::to_int_truncated;

namespace Z {

// Packs a key of one to seven bytes into one integer, the length in the first byte and the
// characters after it. On a little-endian machine "AB" gives 0x424102. The length byte keeps a
// usable code from being 0, so 0 can mean "not packed" for an empty key or one of eight bytes or
// more; slot_of and key_hash both rely on that.
uint64_t pack_key(std::string_view key) {
    if (key.empty() || key.size() > 7) return 0;
    uint64_t code = key.size();
    std::memcpy(reinterpret_cast<char*>(&code) + 1, key.data(), key.size());
    return code;
}

// Hashes the packed code where there is one and the string itself otherwise, so the code passed in
// must be the one pack_key gave for this same key.
uint64_t key_hash(std::string_view key, uint64_t packed) {
    if (!packed) return std::hash<std::string_view>()(key);
    uint64_t h = packed * 0x9E3779B97F4A7C15ull;
    // The low 8 bits of the product depend on the length byte alone, so in a table of 256 slots
    // all keys of one length would start at the same slot. Folding the high half down brings the
    // characters into the bits that the mask keeps.
    return h ^ (h >> 32);
}

// Probes linearly from the hash's home slot and stops at the key's own entry or at the first
// unused slot, so the caller must look at used to tell which it got. A packed code settles the
// match by itself; strings are compared just for keys whose code is 0. The loop ends because
// entry() keeps free slots in the table.
std::size_t SerialTable::Shard::slot_of(std::string_view key, uint64_t packed, uint64_t hash) const {
    // The mask needs a table size that is a power of two and not 0: an empty table would give a
    // mask of all ones and an index outside it. entry() grows the table first and find() tests for
    // empty.
    const std::size_t mask = table.size() - 1;
    std::size_t i = static_cast<std::size_t>(hash) & mask;
    while (table[i].used && (table[i].packed != packed || (!packed && table[i].key != key))) i = (i + 1) & mask;
    return i;
}

// Finds or makes the entry for a key; the caller holds the shard's lock. The reference is good
// until the table next grows, since growth moves the entries. made tells a new entry from a found
// one, and a new entry's value is left for the caller to set.
SerialTable::Entry& SerialTable::Shard::entry(std::string_view key, uint64_t packed, uint64_t hash, bool& made) {
    // Kept at most half full, so that a probe ends soon.
    if ((count + 1) * 2 > table.size()) {
        std::vector<Entry> old;
        old.swap(table);
        // The size goes 0, 256, 512 and on by doubling, which keeps it a power of two for slot_of.
        // With 128 entries in 256 slots the next call grows the table, as (128 + 1) * 2 is 258,
        // even if its key is already there.
        table.resize(old.empty() ? 256 : old.size() * 2);
        // The wider mask changes home slots, so the entries must be placed anew and not copied
        // slot for slot. The hash is not stored, hence it is worked out again from the key.
        for (Entry& e : old)
            if (e.used) table[slot_of(e.key, e.packed, key_hash(e.key, e.packed))] = std::move(e);
    }
    Entry& e = table[slot_of(key, packed, hash)];
    made = !e.used;
    if (made) {
        e.key.assign(key);
        e.packed = packed;
        e.used = true;
        ++count;
    }
    return e;
}

// Runs f on the key's entry, made if need be, while the shard's lock is held, so that looking up
// and changing the value are one step for other threads. The same hash picks the shard and the
// slot, as it must in find().
template <class F>
auto SerialTable::with_entry(std::string_view key, F f) {
    const uint64_t packed = pack_key(key), hash = key_hash(key, packed);
    Shard& s = shard_of(hash);
    std::lock_guard g(s.lock);
    bool made = false;
    Entry& e = s.entry(key, packed, hash, made);
    return f(e, made);
}

// Stores v unless it is lower than what is held, and returns the value from before. With 10
// stored, 12 returns 10 and leaves 12, while 8 returns 10 and leaves 10. A key seen for the first
// time returns v itself, so that apply_checked sees neither a gap nor a step back.
long SerialTable::check_and_raise(std::string_view key, long v) {
    return with_entry(key, [v](Entry& e, bool made) {
        if (made) {
            e.value = v;
            return v;
        }
        long before = e.value;
        if (!(v < before)) e.value = v;
        return before;
    });
}

// Looks a key up without making an entry. When the key is absent, out is left untouched, which
// last_serial_of uses to keep its 0; out may also be null for a plain test.
bool SerialTable::find(std::string_view key, long* out) const {
    const uint64_t packed = pack_key(key), hash = key_hash(key, packed);
    const Shard& s = shard_of(hash);
    std::lock_guard g(s.lock);
    if (s.table.empty()) return false;
    const Entry& e = s.table[s.slot_of(key, packed, hash)];
    if (!e.used) return false;
    if (out) *out = e.value;
    return true;
}

// Sets the value whatever was there, so unlike check_and_raise it can also lower it. A missing key
// is added.
void SerialTable::rebind(std::string_view key, long v) {
    with_entry(key, [v](Entry& e, bool) { e.value = v; });
}

// Locks and empties one shard after another, so a writer running beside it may already have
// refilled an early shard when the last is cleared. The next entry() call on a shard builds its
// table again.
void SerialTable::clear() {
    for (Shard& s : shards_) {
        std::lock_guard g(s.lock);
        s.table.clear();
        s.count = 0;
    }
}

// Adds up the shards one lock at a time; with writers running, the sum need not match any single
// moment.
std::size_t SerialTable::size() const {
    std::size_t n = 0;
    for (const Shard& s : shards_) {
        std::lock_guard g(s.lock);
        n += s.count;
    }
    return n;
}

}  // namespace Z

InfoACEStorage::InfoACEStorage(INotifyForm* l, int threads)
        : thread_count(threads), tse(20), otc(20), tfe(20), notifier(std::make_unique<NotifyThread>(l)), listener(l) {
    tse.market = "TSE";
    otc.market = "OTC";
    // The queue's blocks carry records, and each counts its records against
    // the marks (put_record, put_records), so a store that falls behind
    // holds its producers back at water_mark records.
    msg_queue()->high_water_mark(water_mark);
    // With the low mark equal to the high one, a waiting producer is let go as soon as the count
    // is back at the mark, and not after a deeper drain.
    msg_queue()->low_water_mark(water_mark);
}

// The store's threads are joined first, so nothing applies records or feeds the notifier from them
// while it stops. The drain comes last and frees what was queued after the stop message, with no
// store thread left to compete for it.
InfoACEStorage::~InfoACEStorage() {
    stop_task();
    if (notifier) notifier->stop();
    drain_queue();
}

// Starts the store's threads, or does nothing if some already run. The queue is activated first,
// because getq fails on a deactivated queue and svc would then leave its loop at once. The threads
// are joinable so that stop_task can wait for them.
int InfoACEStorage::open(void*) {
    if (thr_count() > 0) return 0;
    msg_queue()->activate();
    return activate(THR_NEW_LWP | THR_JOINABLE, thread_count);
}

int InfoACEStorage::put(ACE_Message_Block* mb, ACE_Time_Value* timeout) { return putq(mb, timeout); }

// Takes ownership of the record: a store thread deletes it after applying it, or it is deleted
// here when the queue refuses it. The result is true in each case, so it does not tell whether the
// record was queued, and the caller must not touch the record afterwards.
bool InfoACEStorage::put_record(sInfoBase* record) {
    ACE_DEBUG((LM_DEBUG, ACE_TEXT(" -- %t -- trying to put to storage svc.\n")));
    if (!record) return true;
    // The block's size is the one record it carries (its data is never read
    // as bytes), so the queue's water marks count what is queued.
    auto* mb = new ACE_Message_Block(reinterpret_cast<const char*>(record), 1);
    if (put(mb) == -1) {
        // The block merely borrows the pointer, so releasing it frees the block and not the
        // record; the record needs its own delete.
        mb->release();
        delete record;
    }
    return true;
}

namespace {

// A queue entry that carries one decoding task's run of records.
struct RecordBatch {
    // Owned through plain pointers that the struct's destructor does not delete. Whoever ends a
    // batch must call free_all or hand the records to a graveyard first.
    std::vector<sInfoBase*> records;
    // Where the records go once they are applied; null means that the store thread deletes them
    // itself.
    std::shared_ptr<RecordGraveyard> maker;
    void free_all() {
        for (sInfoBase* r : records) delete r;
        records.clear();
    }
};

}  // namespace

RecordGraveyard::~RecordGraveyard() { free_buried(); }

// Takes over applied records without deleting them, so that the thread calling free_buried pays
// for the deletes. The argument comes back empty on both paths. When nothing is buried yet the
// vectors are just swapped, which copies no pointers and gives the caller the old buffer.
void RecordGraveyard::bury(std::vector<sInfoBase*>&& records) {
    std::lock_guard g(lock_);
    if (dead_.empty()) {
        dead_.swap(records);
        return;
    }
    dead_.insert(dead_.end(), records.begin(), records.end());
    records.clear();
}

void RecordGraveyard::free_buried() {
    std::vector<sInfoBase*> dead;
    {
        // The lock covers the swap alone. The deletes run outside it, so a store thread in bury
        // does not wait for them.
        std::lock_guard g(lock_);
        dead.swap(dead_);
    }
    for (sInfoBase* r : dead) delete r;
}

// Hands a whole run of records to the store threads and takes ownership of them. The caller's
// vector is left empty and can be filled again, whether or not the queue took the batch; an empty
// run queues nothing.
bool InfoACEStorage::put_records(std::vector<sInfoBase*>& records, std::shared_ptr<RecordGraveyard> maker) {
    if (records.empty()) return true;
    // One queue entry for the whole run: a block marked as a batch carries
    // the batch itself, its size the number of records (never read as
    // bytes), so that the water marks count them and the put waits while
    // the queue is full.
    const std::size_t count = records.size();
    auto* batch = new RecordBatch{std::move(records), std::move(maker)};
    // A moved-from vector is valid, but the standard does not promise that it is empty, so it is
    // cleared before the caller uses it again.
    records.clear();
    // ACE tests for a full queue before it inserts, so a large batch can carry the count past the
    // mark. The count had to be read before the vector was moved away.
    auto* mb = new ACE_Message_Block(reinterpret_cast<const char*>(batch), count);
    mb->msg_type(batch_type);
    if (put(mb) == -1) {
        // On a refused put nobody else knows the batch, so the records, the batch and the block
        // are all freed here, one by one, as none of them frees another.
        batch->free_all();
        delete batch;
        mb->release();
    }
    return true;
}

// Applies records at once in the calling thread, past the queue, and leaves them to the caller to
// delete. Runs of the same lane follow one another while different lanes go side by side; svc
// takes all the lane locks and so runs beside none of them.
void InfoACEStorage::apply_records(const std::vector<sInfoBase*>& records, std::size_t lane) {
    std::lock_guard g(apply_locks_[lane % apply_lanes]);
    for (sInfoBase* record : records)
        if (record) apply_checked(record);
}

std::size_t InfoACEStorage::apply_lane() {
    // Lane 0 stays for the callers without a lane; past the last lock the
    // lanes share them, which only makes them wait for each other.
    std::size_t n = next_lane_.fetch_add(1);
    // Maps the running number to lanes 1 to apply_lanes - 1. Were there 8 locks, numbers 1 to 7
    // would give lanes 1 to 7 and number 8 would give lane 1 again.
    return 1 + (n - 1) % (apply_lanes - 1);
}

// The stop message joins the end of the queue, so records queued before it are still applied.
// wait() returns when the threads have left svc, so this must not be called from one of them.
void InfoACEStorage::stop_task() {
    if (thr_count() == 0) return;
    auto* stop = new ACE_Message_Block(0, ACE_Message_Block::MB_STOP);
    if (put(stop) == -1) stop->release();
    wait();
}

// Discards what is queued without applying it and frees it by the same tags that svc reads: a
// batch_type block holds a RecordBatch, any other block but a stop holds one record.
void InfoACEStorage::drain_queue() {
    ACE_Message_Block* mb = nullptr;
    // ACE takes the timeout as an absolute time, so zero lies in the past and getq returns at once
    // instead of waiting if a store thread empties the queue first.
    ACE_Time_Value now = ACE_Time_Value::zero;
    while (!msg_queue()->is_empty() && getq(mb, &now) != -1) {
        if (mb->msg_type() == ACE_Message_Block::MB_STOP) {
            // The stop message must reach its thread.
            ungetq(mb);
            // The stop block is back at the head of the queue, so going on would fetch it again at
            // once. What stands behind it stays queued.
            break;
        }
        if (mb->msg_type() == batch_type) {
            auto* batch = reinterpret_cast<RecordBatch*>(mb->base());
            batch->free_all();
            delete batch;
        } else {
            delete reinterpret_cast<sInfoBase*>(mb->base());
        }
        mb->release();
    }
}

// Looks among the stock serials first and then among the futures ones, so a key found in both
// gives the stock serial. An unknown key gives 0.
long InfoACEStorage::last_serial_of(const std::string& key) const {
    long v = 0;
    if (!last_serial.find(key, &v)) futures_last_serial.find(key, &v);
    return v;
}

// The store threads' loop: fetch a block, apply its records with all the lanes shut out, then
// dispose of them. It ends on a stop message or when getq fails.
int InfoACEStorage::svc() {
    Z::name_this_thread("store");
    for (;;) {
        ACE_Message_Block* mb = nullptr;
        if (getq(mb) == -1) break;
        if (mb->msg_type() == ACE_Message_Block::MB_STOP) {
            // One stop request has to serve several threads, so a thread that is not alone queues
            // a duplicate for the next before it leaves.
            if (thr_count() > 1) put(mb->duplicate());
            mb->release();
            break;
        }
        if (mb->msg_type() == batch_type) {
            // The unique_ptr frees the batch at the end of the turn but not the records in it,
            // which are buried or deleted below. The block can go at once, since it does not own
            // the batch.
            std::unique_ptr<RecordBatch> batch(reinterpret_cast<RecordBatch*>(mb->base()));
            mb->release();
            {
                std::unique_lock<std::mutex> all[apply_lanes];
                // Takes the lane locks in rising order, the same in each store thread, so two of
                // them cannot block each other; apply_records holds one lock at a time. The inner
                // scope drops them before the records are disposed of, so that no lane waits for
                // deletes.
                for (std::size_t i = 0; i < apply_lanes; ++i) all[i] = std::unique_lock(apply_locks_[i]);
                for (sInfoBase* record : batch->records)
                    if (record) apply_checked(record);
            }
            if (batch->maker)
                batch->maker->bury(std::move(batch->records));
            else
                batch->free_all();
            continue;
        }
        auto* record = reinterpret_cast<sInfoBase*>(mb->base());
        mb->release();
        if (record) {
            {
                std::unique_lock<std::mutex> all[apply_lanes];
                for (std::size_t i = 0; i < apply_lanes; ++i) all[i] = std::unique_lock(apply_locks_[i]);
                apply_checked(record);
            }
            delete record;
        }
    }
    return 0;
}

// The common path for queued and directly applied records: check the serial, store, count. Its
// callers hold one lane lock or all of them.
void InfoACEStorage::apply_checked(sInfoBase* record) {
    // The serial check only logs: an older or skipped serial is applied too.
    // A fixed-price or odd-lot trade (99999, 99998) is outside the running serial.
    int32_t s = record->serial();
    if (s != 0 && s != 99999 && s != 99998) {
        std::string k = record->key();
        // Futures have a table of their own, so an equal key in the two worlds does not mix their
        // serials.
        Z::SerialTable& serials = is_futures(record) ? futures_last_serial : last_serial;
        // With 5 as the last serial, 6 is the expected next, 7 is logged as a gap since it is
        // above 5 + 1, and 3 is logged as older. A repeated 5 and the first serial of a key log
        // nothing.
        long last = serials.check_and_raise(k, s);
        if (s < last)
            ACE_DEBUG((LM_INFO, ACE_TEXT("-- %t -- [%T] [%s][%d < %d] serial less than the latest!!!\n"), k.c_str(), s,
                       static_cast<int>(last)));
        else if (s > last + 1)
            ACE_DEBUG((LM_INFO, ACE_TEXT(" -- %t -- [%T][InfoACEStorage] %s, current: %d, last: %d\n"), k.c_str(), s,
                       static_cast<int>(last)));
    }
    apply(record);
    ++applied;
}

// Stores a stock tick for either market and handles the change from trial to live trading.
// market_locked selects the path that holds the market's lock shared and passes the former map;
// the other path takes no market lock and passes false. A record that yields no tick is skipped.
template <class Rec>
void InfoACEStorage::apply_stock_tick(Rec* rec, bool market_locked) {
    auto tick = rec->take_record();
    if (!tick) return;
    // Declared out here so that a trial tick holds the lock, shared, until it is stored. A purge
    // needs it exclusively and so cannot slip in between the test below and the store.
    std::shared_lock<std::shared_mutex> trial;
    if (tick->PRE_OPEN_TEST) {
        trial = std::shared_lock(trial_lock_);
        // Once the trial has been purged, late trial ticks are dropped until clear_all lowers the
        // flag again; otherwise they would land among the live ones.
        if (trial_purged.load()) return;
        stock_trial = true;
    } else if (stock_trial.load()) {
        // The open: the trial goes before this tick is stored. The flag
        // drops only once the purge is done, so that a lane that finds it
        // down stores its tick after the purge, never into it.
        std::unique_lock g(trial_lock_);
        // Tested again under the exclusive lock, as another lane may have purged and lowered the
        // flag while this one waited.
        if (stock_trial.load()) {
            purge_trial();
            stock_trial = false;
        }
    }
    BestFive b = rec->make_best_five();
    using Tick = typename Rec::tick_type;
    // The tick's type picks the container at compile time, so the branch for the other market is
    // not even compiled for it.
    if constexpr (std::is_same_v<Tick, TSE_Realtick>) {
        if (!market_locked) {
            tse.put_tick(std::move(tick), b, false);
            return;
        }
        // Shared, so that several lanes can store ticks together, while get_snapshot and
        // put_former_stock take the same lock exclusively and see no tick half way in.
        std::shared_lock g(tse_lock);
        tse.put_tick(std::move(tick), b, tse_former);
    } else {
        if (!market_locked) {
            otc.put_tick(std::move(tick), b, false);
            return;
        }
        std::shared_lock g(otc_lock);
        otc.put_tick(std::move(tick), b, otc_former);
    }
}

// Stores a futures tick and follows the trial state through BEFORE_OPEN. Ids of four characters
// are stored too but have no say in that state.
void InfoACEStorage::apply_tfe_tick(sInfoTFE_Tick* rec) {
    auto tick = rec->take_record();
    if (!tick) return;
    // The notification may share the decoded tick: the stored one that
    // differs is a copy of its own.
    if (tick->COL_14_1 != 0) {
        tick = std::make_shared<TFE_Realtick>(*tick);
        tick->DEALED_VOL = tick->COL_14_1;
    }
    if (tick->COMMODITY_ID.size() != 4) {
        // exchange hands back the old state in one step, so of several threads that see the first
        // live tick just one gets true and clears the trial. The clearing runs before this tick is
        // stored.
        bool was = tfe_trial.exchange(tick->BEFORE_OPEN != 0);
        if (was && !tick->BEFORE_OPEN) clear_tfe_trial();
    }
    tfe.put_tick(std::move(tick));
}

// Stores the best five, then lets its kind drive the same trial flag as the ticks: kind 5 ends the
// trial and clears it if it was on, the other kind turns it on. Keys of four characters leave the
// flag alone.
void InfoACEStorage::apply_tfe_bestfive(sInfoTFE_BestFive* rec) {
    tfe.put_bestfive(rec->make_record());
    if (rec->key().size() == 4) return;
    if (rec->kind == 5) {
        if (tfe_trial.exchange(false)) clear_tfe_trial();
    } else {
        tfe_trial = true;
    }
}

// Sends each record to its container by kind. The casts are unchecked, so a kind must belong to
// the class named in its case. Unknown kinds are ignored, and so are records whose make_record
// gives null.
void InfoACEStorage::apply(sInfoBase* r) {
    switch (r->kind) {
        case 0: apply_stock_tick(static_cast<sInfoTSE*>(r), true); break;
        case 2: apply_stock_tick(static_cast<sInfoOTC*>(r), true); break;
        // Kinds 35 and 36 use the same classes as 0 and 2 but are stored without the market lock
        // and the former map.
        case 35: apply_stock_tick(static_cast<sInfoTSE*>(r), false); break;
        case 36: apply_stock_tick(static_cast<sInfoOTC*>(r), false); break;
        case 1: {
            auto* m = static_cast<sInfoTSEM*>(r);
            if (auto rec = m->make_record()) tse.put_main(std::move(rec), m->make_counts());
            break;
        }
        case 3: {
            auto* m = static_cast<sInfoOTCM*>(r);
            if (auto rec = m->make_record()) otc.put_main(std::move(rec), m->make_counts());
            break;
        }
        case 4:
        case 33: apply_tfe_tick(static_cast<sInfoTFE_Tick*>(r)); break;
        case 5:
        case 34: apply_tfe_bestfive(static_cast<sInfoTFE_BestFive*>(r)); break;
        // Kinds 6 to 9 bring no quotes of their own, so an empty best five goes along with the
        // tick.
        case 6:
            if (auto t = static_cast<sInfoTSEFix*>(r)->make_record()) tse.put_tick(t, BestFive{}, false);
            break;
        case 7:
            if (auto t = static_cast<sInfoOTCFix*>(r)->make_record()) otc.put_tick(t, BestFive{}, false);
            break;
        case 8:
            if (auto t = static_cast<sInfoTSEOdd*>(r)->make_record()) tse.put_tick(t, BestFive{}, false);
            break;
        case 9:
            if (auto t = static_cast<sInfoOTCOdd*>(r)->make_record()) otc.put_tick(t, BestFive{}, false);
            break;
        case 10:
            if (auto t = static_cast<sInfoTSENewIndex*>(r)->make_record()) tse.put_index_tick(t);
            break;
        case 20:
            if (auto k = static_cast<sInfoTSEK*>(r)->make_record()) tse.put_kind(k);
            break;
        case 21:
            if (auto k = static_cast<sInfoOTCK*>(r)->make_record()) otc.put_kind(k);
            break;
        case 23:
            if (auto s = static_cast<sInfoTSESuspendInfo*>(r)->make_record()) tse.put_suspend(s);
            break;
        case 24:
            if (auto s = static_cast<sInfoOTCSuspendInfo*>(r)->make_record()) otc.put_suspend(s);
            break;
        case 37: {
            auto* b = static_cast<sInfoTSE_Bitty*>(r);
            if (auto t = b->make_record()) tse.put_tick(t, b->make_best_five(), false);
            break;
        }
        case 39: {
            auto* b = static_cast<sInfoOTC_Bitty*>(r);
            if (auto t = b->make_record()) otc.put_tick(t, b->make_best_five(), false);
            break;
        }
        default: break;
    }
}

// ---- queries

std::unique_ptr<InfoBase> InfoACEStorage::get_snapshot(uint8_t code, const std::string& key) {
    // A snapshot is refused with null until the key's history is marked as loaded. The exclusive
    // market lock keeps out the ticks that take it shared, so for the stock markets the list and
    // its best five match.
    switch (code) {
        case 0: {
            std::lock_guard g(tse_lock);
            if (!tse_former.contains(key)) return nullptr;
            auto info = std::make_unique<InfoTSE>();
            if (!tse.get_ticks(key, info->items, info->best_five)) return nullptr;
            return info;
        }
        case 1: {
            std::lock_guard g(otc_lock);
            if (!otc_former.contains(key)) return nullptr;
            auto info = std::make_unique<InfoOTC>();
            if (!otc.get_ticks(key, info->items, info->best_five)) return nullptr;
            return info;
        }
        case 2: {
            // put_former_tfe holds the same lock, so this query does not run in the middle of a
            // history merge.
            std::lock_guard g(tfe_lock);
            if (!tfe_former.contains(key)) return nullptr;
            auto info = std::make_unique<InfoTFE_Tick>();
            if (!tfe.get_ticks(key, info->items)) return nullptr;
            return info;
        }
        case 5: {
            std::lock_guard g(tfe_lock);
            if (!tfe_former.contains(key)) return nullptr;
            auto info = std::make_unique<InfoTFE_BestFive>();
            TFE_BestFive b = tfe.get_bestfive(key);
            // Copies just the price and volume part; the id and the trial flag live outside
            // BestFive and are set one by one.
            info->best_five = static_cast<const BestFive&>(b);
            info->COMMODITY_ID = b.COMMODITY_ID;
            info->BEFORE_OPEN = b.BEFORE_OPEN;
            return info;
        }
        default: return nullptr;
    }
}

std::unique_ptr<InfoBase> InfoACEStorage::get_market_list(uint8_t code) {
    switch (code) {
        case 3: {
            auto info = std::make_unique<InfoTSEM>();
            if (!tse.get_main(info->items, info->market_counts)) return nullptr;
            return info;
        }
        case 4: {
            auto info = std::make_unique<InfoOTCM>();
            if (!otc.get_main(info->items, info->market_counts)) return nullptr;
            return info;
        }
        case 20: {
            auto info = std::make_unique<InfoTSEK>();
            if (!tse.get_kinds(info->items)) return nullptr;
            return info;
        }
        case 21: {
            auto info = std::make_unique<InfoOTCK>();
            if (!otc.get_kinds(info->items)) return nullptr;
            return info;
        }
        case 23: {
            auto info = std::make_unique<InfoTSESuspendInfo>();
            if (!tse.get_suspends(info->items)) return nullptr;
            return info;
        }
        case 24: {
            auto info = std::make_unique<InfoOTCSuspendInfo>();
            if (!otc.get_suspends(info->items)) return nullptr;
            return info;
        }
        default: return nullptr;
    }
}

// Codes without a load flag count as loaded, for instance the suspend lists 23 and 24, so a caller
// does not wait for a flag that nobody sets.
bool InfoACEStorage::list_is_loaded(uint8_t code) const {
    switch (code) {
        case 3: return tse.main_is_loaded();
        case 4: return otc.main_is_loaded();
        case 6: return tse.basic_is_loaded();
        case 7: return otc.basic_is_loaded();
        case 8: return tfe.basic_loaded.load();
        case 20: return tse.kind_is_loaded();
        case 21: return otc.kind_is_loaded();
        default: return true;
    }
}

std::unique_ptr<InfoBase> InfoACEStorage::get_basic_list(uint8_t code) {
    switch (code) {
        case 6: {
            auto info = std::make_unique<InfoTSEB>();
            if (!tse.copy_basics(info->items)) return nullptr;
            return info;
        }
        case 7: {
            auto info = std::make_unique<InfoOTCB>();
            if (!otc.copy_basics(info->items)) return nullptr;
            return info;
        }
        case 8: {
            auto info = std::make_unique<InfoTFE_Basic>();
            if (!tfe.copy_basics(info->items)) return nullptr;
            return info;
        }
        default: return nullptr;
    }
}

bool InfoACEStorage::has_former(const std::string& market, const std::string& key) {
    if (market == "TSE") return tse_former.contains(key);
    if (market == "OTC") return otc_former.contains(key);
    if (market == "TFE") return tfe_former.contains(key);
    return false;
}

// Removes the loaded mark so that the history can be taken in again. The market code is where the
// search starts: a key sent with 0 but marked under OTC falls through and is found there, then TFE
// is tried. The ".BT" companion loses its mark too, but the result speaks of the key itself.
bool InfoACEStorage::forget_former(uint8_t market, const std::string& key) {
    switch (market) {
        case 0:
            tse_former.unbind(key + ".BT");
            if (tse_former.unbind(key)) return true;
            [[fallthrough]];
        case 1:
            otc_former.unbind(key + ".BT");
            if (otc_former.unbind(key)) return true;
            [[fallthrough]];
        case 2: return tfe_former.unbind(key);
        default: return false;
    }
}

// Like forget_former, but also clears the tick lists of keys that are not marked as loaded. A
// marked key loses just its mark and keeps its list, apart from the "(d)" keys below. The ".BT"
// mark stays.
bool InfoACEStorage::reset_former(uint8_t market, const std::string& key) {
    switch (market) {
        case 0:
            if (!tse_former.contains(key + ".BT")) tse.clearList(key + ".BT", true);
            // This test must come before the unbind, which would make a loaded key look like an
            // unloaded one and cost it its list.
            if (!tse_former.contains(key)) tse.clearList(key, true);
            if (tse_former.unbind(key)) return true;
            [[fallthrough]];
        case 1:
            if (!otc_former.contains(key + ".BT")) otc.clearList(key + ".BT", true);
            if (!otc_former.contains(key)) otc.clearList(key, true);
            if (otc_former.unbind(key)) return true;
            [[fallthrough]];
        case 2:
            // A key with "(d)" in it is cleared even when it is marked as loaded.
            if (key.find("(d)") != std::string::npos || !tfe_former.contains(key)) tfe.clearList(key, true);
            return tfe_former.unbind(key);
        default: return false;
    }
}

// ---- publishing

template <class S, class Info>
void InfoACEStorage::publish_stock_snapshot(S& container, Z::SN_Map& former, const std::string& key) {
    // Sends the key's last tick with the best five as head, or nothing if there is no tick.
    // FORMER_MARK tells the receiver whether the history is loaded.
    auto t = container.get_last_tick(key);
    if (!t) return;
    t->FORMER_MARK = former.contains(key) ? 1 : 0;
    auto info = std::make_unique<Info>();
    info->append(std::move(t));
    info->set_head(container.get_bestfive(key));
    notifier->put(std::move(info));
}

// publish_lock lets one publisher at a time build and hand over its messages. The FORMER intake
// calls this while it holds a market lock, so the order is market lock first, then publish_lock;
// taking a market lock in here would block against the caller.
void InfoACEStorage::publish_snapshot(const std::string& market, const std::string& key) {
    std::lock_guard g(publish_lock);
    if (market == "TSE") {
        publish_stock_snapshot<TSE_Storage, InfoTSE>(tse, tse_former, key);
    } else if (market == "OTC") {
        publish_stock_snapshot<OTC_Storage, InfoOTC>(otc, otc_former, key);
    } else if (market == "TFE") {
        if (auto t = tfe.get_last_tick(key)) {
            t->FORMER_MARK = tfe_former.contains(key) ? 1 : 0;
            // apply_tfe_tick may have stored COL_14_1 as the volume; the published tick goes out
            // with COL_14_2 instead.
            t->DEALED_VOL = t->COL_14_2;
            auto info = std::make_unique<InfoTFE_Tick>();
            info->append(std::move(t));
            notifier->put(std::move(info));
        }
        TFE_BestFive b;
        // A best five without an id belongs to no commodity and is not sent.
        if (tfe.best_fives.find(key, &b) && !b.COMMODITY_ID.empty()) {
            auto info = std::make_unique<InfoTFE_BestFive>();
            info->set(b);
            notifier->put(std::move(info));
        }
    }
}

void InfoACEStorage::publish_main(const std::string& market) {
    std::lock_guard g(publish_lock);
    if (market == "TSE") {
        if (auto m = tse.get_last_main()) {
            m->FROM_STORE = 1;
            auto info = std::make_unique<InfoTSEM>();
            info->append(std::move(m));
            info->set_head(tse.get_summary());
            notifier->put(std::move(info));
        }
    } else if (market == "OTC") {
        if (auto m = otc.get_last_main()) {
            m->FROM_STORE = 1;
            auto info = std::make_unique<InfoOTCM>();
            info->append(std::move(m));
            info->set_head(otc.get_summary());
            notifier->put(std::move(info));
        }
    }
}

void InfoACEStorage::publish_kind(const std::string& market) {
    std::lock_guard g(publish_lock);
    if (market == "TSE") {
        if (auto k = tse.get_last_kind()) {
            auto info = std::make_unique<InfoTSEK>();
            info->append(std::move(k));
            notifier->put(std::move(info));
        }
    } else if (market == "OTC") {
        if (auto k = otc.get_last_kind()) {
            auto info = std::make_unique<InfoOTCK>();
            info->append(std::move(k));
            notifier->put(std::move(info));
        }
    }
}

void InfoACEStorage::publish_suspend(const std::string& market, const std::string& key) {
    std::lock_guard g(publish_lock);
    // Generic over the market: the container and the message type come as a pair, and the record
    // type is read from the message. Nothing is sent when the market is closed or the key is
    // unknown.
    auto publish = [&](auto& container, auto info) {
        using Rec = typename decltype(info)::element_type::item_type;
        if (container.closed.load()) return;
        // Held while the entry is read, as the iterator is good just as long as nobody changes the
        // map.
        std::lock_guard sg(container.suspend_lock);
        auto it = container.suspend_map.find(key);
        if (it == container.suspend_map.end()) return;
        Rec copy;
        // The map keeps the part common to both markets, so that part is copied into a record of
        // the market's own type.
        static_cast<SuspendInfo&>(copy) = it->second;
        info->append(std::make_shared<Rec>(copy));
        notifier->put(std::move(info));
    };
    if (market == "TSE")
        publish(tse, std::make_unique<InfoTSESuspendInfo>());
    else if (market == "OTC")
        publish(otc, std::make_unique<InfoOTCSuspendInfo>());
}

void InfoACEStorage::publish_tfe_basic(const std::string& market, const std::string& key) {
    std::lock_guard g(publish_lock);
    if (market != "TFE") return;
    auto info = std::make_unique<InfoTFE_Basic>();
    if (tfe.get_basic(key, info->items)) notifier->put(std::move(info));
}

// Reads the serial of the last stored tick, whereas last_serial_of gives the highest serial seen
// by the check. With no tick or an unknown market the result is 0.
int32_t InfoACEStorage::get_last_serial(const std::string& market, const std::string& key) {
    std::lock_guard g(publish_lock);
    if (market == "TSE") {
        auto t = tse.get_last_tick(key);
        return t ? t->SERIAL : 0;
    }
    if (market == "OTC") {
        auto t = otc.get_last_tick(key);
        return t ? t->SERIAL : 0;
    }
    if (market == "TFE") {
        auto t = tfe.get_last_tick(key);
        return t ? t->SERIAL : 0;
    }
    return 0;
}

uint8_t InfoACEStorage::get_basic_flag(const std::string& market, const std::string& key) {
    if (market != "TFE") return 0;
    TFE_Basic b;
    return tfe.basics.find(key, &b) ? b.BASIC_FLAG : 0;
}

bool InfoACEStorage::chk_stock_base(const std::string& id) { return tse.is_index_id(id) || otc.is_index_id(id); }

// ---- resets

void InfoACEStorage::clear_all() {
    // The queue is emptied first, so that waiting records of the old day are not applied to the
    // cleared store.
    drain_queue();
    last_serial.clear();
    futures_last_serial.clear();
    tse.clear_all();
    otc.clear_all();
    tfe.clear_all();
    tse_former.clear();
    otc_former.clear();
    tfe_former.clear();
    // Lets trial ticks in again and allows one more purge for the new day.
    trial_purged = false;
    tfe_trial = false;
    stock_trial = false;
}

// Takes the lock exclusively and so waits for trial ticks that are just being stored. stock_trial
// is left as it is; the first live tick then finds the purge already done.
void InfoACEStorage::clear_trial() {
    std::unique_lock g(trial_lock_);
    purge_trial();
}

// Runs once until clear_all resets the flag. A second run would wipe live ticks, because
// clear_ticks takes no account of which ticks came after the trial. The caller must hold
// trial_lock_ exclusively.
void InfoACEStorage::purge_trial() {
    if (trial_purged.exchange(true)) return;
    tse.clear_ticks();
    otc.clear_ticks();
}

void InfoACEStorage::clear_tfe_trial() { tfe.clear_trial(); }

void InfoACEStorage::set_closed(bool on) {
    tse.closed = on;
    otc.closed = on;
    tfe.closed = on;
}

void InfoACEStorage::save_day_files(std::set<std::string>* written) {
    Z::make_folder(Z::tick_folder());
    tse.save_hist(*this, "TSE", written);
    otc.save_hist(*this, "OTC", written);
    tfe.save_hist(*this, "TFE", written);
}

// ---- FORMER intake

int InfoACEStorage::put_former(ACE_Message_Block* chain, int mode) {
    // The first block of the chain holds the name and the second the payload; later blocks are not
    // read. Both texts are copied before release, which frees the whole chain, so the caller must
    // not use it again.
    if (!chain) return 1;
    std::string name(chain->rd_ptr(), chain->length());
    std::string payload;
    if (chain->cont()) payload.assign(chain->cont()->rd_ptr(), chain->cont()->length());
    chain->release();
    return put_former(name, payload, mode);
}

// Splits a FORMER payload by its tags and sends it to the list intake or the tick history intake.
// Mode 1 stands for a full load: it sets the loaded marks, writes the day files of the basics and
// publishes. Other modes just merge the data.
int InfoACEStorage::put_former(const std::string& name, const std::string& payload, int mode) {
    std::string id = Z::tag_value(payload, "ID");
    std::string ticks = Z::tag_value(payload, "TICKS");
    std::string best = Z::tag_value(payload, "BESTFIVE");
    if (name == "TSE_FORMER" || name == "OTC_FORMER") {
        take_in_market_former(name, id, ticks, mode);
        // These ids name the lists that take_in_market_former handles; for any other id that call
        // did nothing and the text is a tick history. The two sets must stay in step, or a new
        // list id would also be merged as if it were a stock.
        if (id != "main" && id != "kind" && id != "basic" && id != "suspendinfo" && id != "newindex" &&
            id != "extendclose") {
            if (name == "TSE_FORMER")
                put_former_tse(id, ticks, best, mode == 1);
            else
                put_former_otc(id, ticks, best, mode == 1);
        }
    } else if (name == "TFE_FORMER") {
        if (id == "basic") {
            for (auto line : Z::text_lines(ticks))
                if (auto b = to_tfe_basic(std::string(line))) tfe.add_basic(std::move(b));
            if (mode == 1) {
                // Raised after the lines are in, so that list_is_loaded does not answer true for a
                // list still being filled.
                tfe.set_basic_loaded();
                write_basic_day_file("TFE", ticks);
            }
        } else {
            std::string basic = Z::tag_value(payload, "BASIC");
            // With min_tick set, the "(m)" ending is cut off so that the history lands under the
            // plain id: "XYZ(m)" becomes "XYZ".
            if (min_tick.load() && id.size() >= 3 && id.find("(m)") != std::string::npos) id.resize(id.size() - 3);
            put_former_tfe(id, ticks, best, basic, mode == 1);
        }
    }
    return 1;
}

void InfoACEStorage::write_basic_day_file(const char* market, const std::string& ticks) {
    Z::make_folder(Z::tick_folder());
    auto path = Z::tick_path(std::string(market) + "_BASIC.hist");
    if (!path) return;
    std::string existing = Z::find_name_nocase(Z::tick_folder(), std::string(market) + "_BASIC.hist");
    // On a file system that tells upper from lower case, a file whose name differs just in case
    // would stay beside the new one, so it is removed first.
    if (!existing.empty() && existing != std::string(market) + "_BASIC.hist")
        Z::remove_file(Z::tick_folder() + "/" + existing);
    // ENDING closes the text, and the atomic write keeps a reader from seeing half a file.
    Z::write_file_atomic(*path, ticks + "ENDING");
}

void InfoACEStorage::take_in_market_former(const std::string& name, const std::string& id, const std::string& ticks,
                                           int mode) {
    bool is_tse = name == "TSE_FORMER";
    auto lines = Z::text_lines(ticks);
    if (id == "main") {
        if (is_tse) {
            std::vector<std::shared_ptr<TSE_Main>> list;
            for (auto l : lines)
                if (auto m = to_tse_main(std::string(l))) list.push_back(m);
            // Parsing and merging come before the loaded flag and the publishing, so the published
            // entry is taken from the merged list. The other lists follow the same order.
            tse.merge_main(std::move(list), *this);
            if (mode == 1) {
                tse.set_main_loaded();
                publish_main("TSE");
            }
        } else {
            std::vector<std::shared_ptr<OTC_Main>> list;
            for (auto l : lines)
                if (auto m = to_otc_main(std::string(l))) list.push_back(m);
            otc.merge_main(std::move(list), *this);
            if (mode == 1) {
                otc.set_main_loaded();
                publish_main("OTC");
            }
        }
    } else if (id == "kind") {
        if (is_tse) {
            std::vector<std::shared_ptr<TSE_KindStock>> list;
            for (auto l : lines)
                if (auto k = to_tse_kind(std::string(l))) list.push_back(k);
            tse.merge_kind(std::move(list));
        } else {
            std::vector<std::shared_ptr<OTC_KindStock>> list;
            for (auto l : lines)
                if (auto k = to_otc_kind(std::string(l))) list.push_back(k);
            otc.merge_kind(std::move(list));
        }
        // Besides the container's flag, a full kind list sets a "kind" mark in the market's former
        // map, so has_former answers for it as for a stock.
        if (mode == 1) {
            (is_tse ? tse_former : otc_former).rebind("kind", "1");
            if (is_tse)
                tse.set_kind_loaded();
            else
                otc.set_kind_loaded();
            publish_kind(is_tse ? "TSE" : "OTC");
        }
    } else if (id == "basic") {
        for (auto l : lines) {
            if (is_tse) {
                if (auto b = to_tse_basic(std::string(l))) tse.add_basic(std::move(b));
            } else if (auto b = to_otc_basic(std::string(l))) {
                otc.add_basic(std::move(b));
            }
        }
        if (mode == 1) {
            if (is_tse)
                tse.set_basic_loaded();
            else
                otc.set_basic_loaded();
            write_basic_day_file(is_tse ? "TSE" : "OTC", ticks);
        }
    } else if (id == "suspendinfo") {
        for (auto l : lines) {
            if (is_tse)
                tse.put_suspend(to_tse_suspend(std::string(l)));
            else
                otc.put_suspend(to_otc_suspend(std::string(l)));
        }
    } else if (id == "newindex") {
        for (auto l : lines) {
            std::string idx = Z::trim_line(l);
            if (is_tse)
                tse.add_index_id(idx);
            else
                otc.add_index_id(idx);
        }
    } else if (id == "extendclose") {
        if (is_tse)
            tse.set_extend_close(ticks);
        else
            otc.set_extend_close(ticks);
    }
}

// Merges a stock's history into its container under the exclusive market lock, so no tick that
// takes the lock shared arrives meanwhile. It returns 0 and changes nothing if the history is
// already marked. Without from_server the ticks are merged but the key stays unmarked, so a served
// history can still follow.
template <class S>
int InfoACEStorage::put_former_stock(S& container, std::shared_mutex& market_lock, Z::SN_Map& former,
                                     const char* market, const std::string& id, const std::string& ticks,
                                     const std::string& best, bool from_server) {
    std::lock_guard g(market_lock);
    if (former.contains(id)) return 0;
    // Set before the merge, so has_former already answers true for the id while merge_former works
    // with this store.
    if (from_server) former.rebind(id, "1");
    container.merge_former(*this, id, ticks, market);
    if (from_server) {
        former.rebind(id, "1");
        // A served history without a best five (an odd lot or an emerging
        // stock nobody quotes) still makes a snapshot: its best five is
        // empty, else the snapshot would be refused and the stored day never
        // read.
        if (!best.empty())
            container.put_bestfive(id, parse_best_five(best));
        else if (!container.has_bestfive(id))
            container.put_bestfive(id, BestFive{});
        // Comes after the best five, which the snapshot takes along as its head.
        publish_snapshot(market, id);
    }
    return 1;
}

int InfoACEStorage::put_former_tse(const std::string& id, const std::string& ticks, const std::string& best,
                                   bool from_server) {
    return put_former_stock(tse, tse_lock, tse_former, "TSE", id, ticks, best, from_server);
}

int InfoACEStorage::put_former_otc(const std::string& id, const std::string& ticks, const std::string& best,
                                   bool from_server) {
    return put_former_stock(otc, otc_lock, otc_former, "OTC", id, ticks, best, from_server);
}

// Takes in a futures history and, if the payload has one, its BASIC line. A BASIC line without
// ticks replaces the reference data, drops the old history's mark and stops there, so that a new
// history can be loaded.
int InfoACEStorage::put_former_tfe(const std::string& id, const std::string& ticks, const std::string& best,
                                   const std::string& basic, bool from_server) {
    std::lock_guard g(tfe_lock);
    // A marked history is not merged twice, but a payload with BASIC and no ticks is let through.
    if (tfe_former.contains(id) && !(ticks.empty() && !basic.empty())) return 0;
    // Read before replace_basic, so that the comparison below is with the data held until now.
    auto old = tfe.get_basic(id);
    // The text is the date, a comma and then an ordinary basic line: "D,XYZ,100" gives the date
    // "D" and the line "XYZ,100".
    std::size_t k = basic.find(',');
    if (!basic.empty() && k != std::string::npos && k > 0) {
        std::string date = basic.substr(0, k);
        std::string rest = basic.substr(k + 1);
        auto a = to_tfe_basic(rest);
        // Parsed a second time because b is moved into the container, while a is still needed to
        // compare and publish.
        auto b = to_tfe_basic(rest);
        if (a && b) {
            a->XACT_DATE = date;
            b->XACT_DATE = date;
            tfe.replace_basic(std::move(b));
            // Published for a new commodity, for a changed date or price, and whenever no ticks
            // came; the same data sent again with ticks stays quiet.
            if (!old || old->XACT_DATE != a->XACT_DATE || old->REF_PRICE != a->REF_PRICE ||
                old->TOP_PRICE != a->TOP_PRICE || old->BOT_PRICE != a->BOT_PRICE || ticks.empty()) {
                // The lock is already held here; reset_former takes none of its own, and must not
                // start to.
                if (ticks.empty()) reset_former(2, id);
                publish_tfe_basic("TFE", a->COMMODITY_ID);
            }
            if (ticks.empty()) return 1;
        }
    }
    tfe.merge_former(*this, id, ticks);
    if (from_server) {
        tfe_former.rebind(id, "1");
        if (!best.empty()) {
            TFE_BestFive b;
            static_cast<BestFive&>(b) = parse_best_five(best);
            b.COMMODITY_ID = id;
            b.BEFORE_OPEN = tfe_trial.load() ? 1 : 0;
            tfe.put_bestfive(b);
        }
        publish_snapshot("TFE", id);
    }
    return 1;
}

BestFive InfoACEStorage::parse_best_five(const std::string& text) {
    BestFive b;
    if (text.empty()) return b;
    ParseObj p(text, 20);
    // Five pairs of price and volume for the buy side are followed by five for the sell side.
    // Level 1 reads fields 0, 1, 10 and 11; level 5 reads 8, 9, 18 and 19.
    for (int i = 1; i <= 5; ++i) {
        b.buy_price(i) = to_float(p.get(2 * i - 2));
        b.buy_volume(i) = to_int(p.get(2 * i - 1));
        b.sell_price(i) = to_float(p.get(10 + 2 * i - 2));
        b.sell_volume(i) = to_int(p.get(10 + 2 * i - 1));
    }
    return b;
}

int32_t InfoACEStorage::last_serial_in_text(const std::string& text, const std::string& market) {
    std::size_t end = text.size();
    while (end > 0 && text[end - 1] == '\n') --end;
    if (end == 0) return 0;
    // The search starts before the trailing line feeds, so it finds the one ahead of the last
    // line: in "A\nB\n" it stops after A and the line is B. The converters trim the line feed that
    // stays on it.
    std::size_t lf = text.rfind('\n', end - 1);
    if (lf == std::string::npos) return 0;
    std::string line = text.substr(lf + 1);
    if (market == "TSE") {
        auto t = to_tse_tick(line);
        return t ? t->SERIAL : 0;
    }
    if (market == "OTC") {
        auto t = to_otc_tick(line);
        return t ? t->SERIAL : 0;
    }
    if (market == "TFE") {
        auto t = to_tfe_tick(line);
        return t ? t->SERIAL : 0;
    }
    return 0;
}

// ---- text converters

namespace {

// The first six fields are alike in both markets; what follows is laid out by each caller.
template <class Main>
void main_from_line(const ParseObj& p, Main& m) {
    m.SERIAL = to_int(p.get(0));
    m.STOCK_ID = p.get(1);
    m.TIME_STAMP = p.get(2);
    m.TOT_AMT = Z::to_double(p.get(3));
    m.TRADE_QTY = to_int(p.get(4));
    m.TRADE_CNT = to_int(p.get(5));
}

void stats_from_line(const ParseObj& p, std::size_t first, OrderStats& g) {
    g.BUY_CNT = to_int(p.get(first));
    g.BUY_QTY = to_int(p.get(first + 1));
    g.SELL_CNT = to_int(p.get(first + 2));
    g.SELL_QTY = to_int(p.get(first + 3));
}

}  // namespace

// The fields lie end to end: 6 to 48 hold the indexes, 49 to 91 their closes, 92 to 115 six groups
// of four order figures, and 116 to 126 the market counts, which makes 127. Changing one length
// shifts all the later offsets.
std::shared_ptr<TSE_Main> InfoACEStorage::to_tse_main(const std::string& line) {
    ParseObj p(line, 127);
    auto m = std::make_shared<TSE_Main>();
    main_from_line(p, *m);
    for (int i = 0; i < 43; ++i) {
        m->SUB_INDEX[i] = to_float(p.get(6 + i));
        m->SUB_INDEX_YCLOSE[i] = to_float(p.get(49 + i));
    }
    for (int g = 0; g < 6; ++g) stats_from_line(p, 92 + 4 * g, m->ORDER_STATS[g]);
    MarketCounts c{};
    for (int i = 0; i < 11; ++i) c[i] = to_int(p.get(116 + i));
    // Parsing has a side effect here: the counts also go into the container. A line with both of
    // these at 0 is passed over, so it does not overwrite counts already held.
    if (c[3] != 0 || c[4] != 0) {
        m->MARKET_COUNTS = c;
        tse.set_market_counts(c);
    }
    return m;
}

// Fields 6 to 30 hold the indexes, 31 to 55 their closes, 56 to 59 one group of order figures and
// 60 to 70 the counts. The 26th index stands apart at the end, in 76 and 77, and goes to slot 25.
std::shared_ptr<OTC_Main> InfoACEStorage::to_otc_main(const std::string& line) {
    ParseObj p(line, 78);
    auto m = std::make_shared<OTC_Main>();
    main_from_line(p, *m);
    for (int i = 0; i < 25; ++i) {
        m->SUB_INDEX[i] = to_float(p.get(6 + i));
        m->SUB_INDEX_YCLOSE[i] = to_float(p.get(31 + i));
    }
    m->SUB_INDEX[25] = to_float(p.get(76));
    m->SUB_INDEX_YCLOSE[25] = to_float(p.get(77));
    stats_from_line(p, 56, m->ORDER_STATS[0]);
    MarketCounts c{};
    for (int i = 0; i < 11; ++i) c[i] = to_int(p.get(60 + i));
    if (c[3] != 0 || c[4] != 0) {
        m->MARKET_COUNTS = c;
        otc.set_market_counts(c);
    }
    return m;
}

// Uses the live record's own parser, so FORMER text and live records are read by the same rules.
std::shared_ptr<TSE_KindStock> InfoACEStorage::to_tse_kind(const std::string& line) {
    return sInfoTSEK(line).make_record();
}
std::shared_ptr<OTC_KindStock> InfoACEStorage::to_otc_kind(const std::string& line) {
    return sInfoOTCK(line).make_record();
}

std::unique_ptr<TSE_Basic> InfoACEStorage::to_tse_basic(const std::string& line) {
    ParseObj p(Z::trim_line(line), 6);
    auto b = std::make_unique<TSE_Basic>();
    b->STOCK_ID = p.get(0);
    b->STOCK_NAME = p.get(1);
    b->REF_PRICE = to_float(p.get(2));
    b->TOP_PRICE = to_float(p.get(3));
    b->BOT_PRICE = to_float(p.get(4));
    // The sixth field is read just for ids with ".BT" in them; for others BT_VALUE keeps its
    // default.
    if (b->STOCK_ID.find(".BT") != std::string::npos) b->BT_VALUE = to_int(p.get(5));
    return b;
}

std::unique_ptr<OTC_Basic> InfoACEStorage::to_otc_basic(const std::string& line) {
    ParseObj p(Z::trim_line(line), 8);
    auto b = std::make_unique<OTC_Basic>();
    b->STOCK_ID = p.get(0);
    b->STOCK_NAME = p.get(1);
    b->REF_PRICE = to_float(p.get(2));
    b->TOP_PRICE = to_float(p.get(3));
    b->BOT_PRICE = to_float(p.get(4));
    // The sixth field has two meanings: a number for a ".BT" id, the market class for the rest.
    // The last two fields are read for the rest alone.
    if (b->STOCK_ID.find(".BT") != std::string::npos) {
        b->BT_VALUE = to_int(p.get(5));
    } else {
        b->MARKET_CLASS = p.get(5);
        b->STOCK_CLASS = p.get(6);
        b->LAST_AVG_PRICE = to_float(p.get(7));
    }
    return b;
}

std::unique_ptr<TFE_Basic> InfoACEStorage::to_tfe_basic(const std::string& line) {
    ParseObj p(Z::trim_line(line), 9);
    auto b = std::make_unique<TFE_Basic>();
    b->COMMODITY_ID = p.get(0);
    b->REF_PRICE = to_float(p.get(1));
    b->TOP_PRICE = to_float(p.get(2));
    b->BOT_PRICE = to_float(p.get(3));
    b->TFE_TEXT_4 = p.get(4);
    b->DDP = to_int(p.get(5));
    b->DP = to_int(p.get(6));
    // Anything but exactly "Y" counts as 0, an empty field included.
    b->BASIC_FLAG = p.get(7) == "Y" ? 1 : 0;
    b->TFE_TEXT_8 = p.get(8);
    return b;
}

std::shared_ptr<TSE_SuspendInfo> InfoACEStorage::to_tse_suspend(const std::string& line) {
    ParseObj p(Z::trim_line(line), 3);
    auto s = std::make_shared<TSE_SuspendInfo>();
    s->STOCK_ID = p.get(0);
    s->SUSPEND_TIME_STAMP = p.get(1);
    s->RESUME_TIME_STAMP = p.get(2);
    return s;
}

std::shared_ptr<OTC_SuspendInfo> InfoACEStorage::to_otc_suspend(const std::string& line) {
    auto t = to_tse_suspend(line);
    auto s = std::make_shared<OTC_SuspendInfo>();
    // Copies the shared part from the TSE parser's result, so both markets read one line layout.
    static_cast<SuspendInfo&>(*s) = *t;
    return s;
}

// Turns a stored text line into a tick. sInfoTSE serves as the field splitter for both markets.
// The id and the serial decide which of four layouts the line has, and the short ones return
// early.
template <class S, class Tick>
std::shared_ptr<Tick> InfoACEStorage::stock_tick_from_text(S& container, const std::string& raw, bool is_tse) {
    std::string line = Z::trim_line(raw);
    sInfoTSE f(line);
    auto t = std::make_shared<Tick>();
    t->LINE = line;
    t->SERIAL = to_int(f.field(0));
    t->STOCK_ID = f.field(1);
    t->TIME_STAMP = f.field(2);
    t->DEALED_PRICE = to_float(f.field(3));
    // Index lines order their fields differently, so the container must already know its index ids
    // when the text is parsed; an index it does not know would be read as a stock.
    if (container.is_index_id(t->STOCK_ID)) {
        t->UP_DOWN = to_float(f.field(7));
        t->HIGHEST_PRICE = to_float(f.field(5));
        t->LOWEST_PRICE = to_float(f.field(6));
        t->OPEN_PRICE = to_float(f.field(8));
        float p = to_float(f.field(4));
        // Field 4 is the base of the percentages, and 0 would divide by zero. With a base of 100,
        // a change of 2, a high of 103 and a low of 99, UP_DOWN_PCT is 2 and RANGE_PCT, set for
        // TSE alone, is 4.
        if (p != 0) {
            t->UP_DOWN_PCT = t->UP_DOWN / p * 100;
            if (is_tse) t->RANGE_PCT = (t->HIGHEST_PRICE - t->LOWEST_PRICE) / p * 100;
        }
        return t;
    }
    t->DEALED_VOL = to_int(f.field(4));
    // A 99999 line ends after price and volume, and a 99998 line adds the two quotes.
    // apply_checked leaves the same two serials out of its check.
    if (t->SERIAL == 99999) return t;
    if (t->SERIAL == 99998) {
        t->BUY_PRICE = to_float(f.field(5));
        t->SELL_PRICE = to_float(f.field(6));
        return t;
    }
    t->BUY_PRICE = to_float(f.field(5));
    t->SELL_PRICE = to_float(f.field(6));
    t->TOTAL_VOLUME = to_int(f.field(7));
    t->UP_DOWN = to_float(f.field(8));
    t->HIGHEST_PRICE = to_float(f.field(9));
    t->LOWEST_PRICE = to_float(f.field(10));
    t->BUY_POWER_QTY = to_int_truncated(f.field(11));
    t->SELL_POWER_QTY = to_int_truncated(f.field(12));
    t->EQ_POWER_QTY = to_int_truncated(f.field(13));
    t->OPEN_PRICE = to_float(f.field(14));
    // Works from the tick's own fields, so the prices must be set before it; likewise STATUS_FLAG
    // must be set before apply_status_flags.
    t->compute_percentages();
    t->STATUS_FLAG = f.field(16);
    t->apply_status_flags(false, 0, 0);
    return t;
}

std::shared_ptr<TSE_Realtick> InfoACEStorage::to_tse_tick(const std::string& line) {
    return stock_tick_from_text<TSE_Storage, TSE_Realtick>(tse, line, true);
}

std::shared_ptr<OTC_Realtick> InfoACEStorage::to_otc_tick(const std::string& line) {
    return stock_tick_from_text<OTC_Storage, OTC_Realtick>(otc, line, false);
}

std::shared_ptr<TFE_Realtick> InfoACEStorage::to_tfe_tick(const std::string& raw) {
    std::string line = Z::trim_line(raw);
    sInfoTFE_Tick f(line);
    auto t = std::make_shared<TFE_Realtick>();
    t->LINE = line;
    t->SERIAL = to_int(f.field(0));
    t->COMMODITY_ID = f.field(1);
    t->TIME_STAMP = f.field(2);
    t->BUY_PRICE = to_float(f.field(3));
    t->SELL_PRICE = to_float(f.field(4));
    t->DEALED_PRICE = to_float(f.field(5));
    t->DEALED_VOL = to_int(f.field(6));
    t->COL_8 = to_int(f.field(7));
    t->COL_9 = to_float(f.field(8));
    t->COL_10 = to_float(f.field(9));
    t->COL_11 = to_float(f.field(10));
    t->COL_12 = to_float(f.field(11));
    // The price less its change gives the base for the percentages. At a price of 105 with COL_9
    // at 5 the base is 100 and UP_DOWN_PCT is 5; with COL_10 at 106 and COL_11 at 102, RANGE_PCT
    // is 4. A price or a base of 0 leaves both at their defaults.
    float divisor = t->DEALED_PRICE - t->COL_9;
    if (t->DEALED_PRICE != 0 && divisor != 0) {
        t->RANGE_PCT = (t->COL_10 - t->COL_11) / divisor * 100;
        t->UP_DOWN_PCT = t->COL_9 / divisor * 100;
    }
    // Filled before apply_extension runs, so that COL_14_2 has a value even for a line without the
    // extension; publish_snapshot sends it as the volume.
    t->COL_14_2 = t->DEALED_VOL;
    // The extension fields are read just when min_tick is set and field 13 has text. Otherwise the
    // tick's own serial stands in as the feed serial.
    if (min_tick.load() && !f.field(13).empty()) {
        t->FEED_SERIAL = to_int_truncated(f.field(12));
        t->COL_14 = f.field(13);
        t->apply_extension(f.field(13));
    } else {
        t->FEED_SERIAL = t->SERIAL;
    }
    return t;
}
