// Per-market containers of the day store.
#include "Z/DayFiles.h"
#include "Z/Storage.h"
#include "Z/Text.h"

#include <ace/Log_Msg.h>

#include <chrono>
#include <thread>

namespace Z {

// True for ids that begin with "TWI" and for ids of exactly four characters ending in 'I': "ABCI"
// passes, "ABCDI" does not. The futures get_last_tick returns the newest tick of such an id
// whatever its volume.
bool is_index_like_contract(const std::string& id) {
    return id.rfind("TWI", 0) == 0 || (id.size() == 4 && id[3] == 'I');
}

}  // namespace Z

namespace {

// These two serials are not positions in the day's sequence. Code that looks for the newest tick
// or the last running serial must step over them, or 99999 would pass for the highest serial
// reached.
bool special_serial(int32_t s) { return s == 99998 || s == 99999; }

// An instrument's slot in a store's slot table, made on first use. Its
// lock, once bound, stays for the store's life.
template <class Slot, class LockOf>
Slot& slot_made(std::unordered_map<std::string, std::unique_ptr<Slot>>& slots, const std::string& id,
                const LockOf& lock_of) {
    // The subscript inserts an empty pointer for a new id and may rehash the table, so the caller
    // must hold the table exclusively. Slots live on the heap, so references to them survive a
    // rehash.
    auto& slot = slots[id];
    if (!slot) slot = std::make_unique<Slot>();
    // lock_of gives null while the instrument has no lock of its own. The slot is then kept
    // without one, and a later call tries again.
    if (!slot->lock) slot->lock = lock_of(id);
    return *slot;
}

// Looks up without inserting, so a shared hold on the table is enough; an unknown id gives null.
template <class Slot>
Slot* slot_found(const std::unordered_map<std::string, std::unique_ptr<Slot>>& slots, const std::string& id) {
    auto it = slots.find(id);
    return it == slots.end() ? nullptr : it->second.get();
}

// A day file body: the LINE of every tick, in order, then "ENDING"; nothing
// when the serials have a gap. In stock lists the special serials (a
// fixed-price or odd-lot trade) stand outside the running serial: they are
// written where they are and neither count nor break the sequence. Futures
// lists have none.
template <class Tick>
bool day_file_body(const std::vector<std::shared_ptr<Tick>>& list, bool exempt_special, std::string& body) {
    if (list.empty()) return false;
    bool started = false;
    int32_t last = 0;
    for (const auto& t : list) {
        if (!(exempt_special && special_serial(t->SERIAL))) {
            // The first running serial may be any number; from there each must be one more than
            // the last. 5, 6, 99999, 7 passes when special serials are exempt; 5, 7 and 5, 5 both
            // fail. On failure body may hold part of the text, so the caller must drop it.
            if (started && t->SERIAL != last + 1) return false;
            last = t->SERIAL;
            started = true;
        }
        // A tick without text still counts in the sequence; it just adds no line.
        if (!t->LINE.empty()) {
            body += t->LINE;
            body += '\n';
        }
    }
    body += "ENDING";
    return true;
}

// The new file replaces the old one through a rename, so a crash leaves
// one or the other, never none. No body: the file is no longer wanted.
void write_tick_file(const std::string& market, const std::string& id, const std::string* body,
                     std::set<std::string>* written) {
    const std::string name = market + "_" + id + ".hist";
    auto path = Z::tick_path(name);
    if (!path) return;
    // A null body and an empty one differ: null removes the file, while an empty string writes an
    // empty file.
    if (!body) {
        Z::remove_file(*path);
        return;
    }
    // A file that fails to write still names a wanted instrument: its old
    // file stays rather than go with the unwanted ones.
    if (written) written->insert(name);
    if (!Z::write_file_atomic(*path, *body))
        ACE_DEBUG((LM_WARNING, ACE_TEXT("-- %t -- [%T] day file %s not rewritten\n"), name.c_str()));
}

// Writes one instrument's day file from a copy of its ticks taken under the
// instrument's lock: an empty file for no ticks, none when the serials have
// a gap.
template <class LockPtr, class List>
void write_day_file(const std::string& market, const std::string& id, const LockPtr& lock, const List& list,
                    bool exempt_special, std::set<std::string>* written) {
    using TickPtr = typename List::element_type::value_type;
    // Copies pointers, not ticks, so the instrument's lock is held briefly and the slow file work
    // runs after it is released.
    std::vector<TickPtr> copy;
    if (lock) {
        std::lock_guard g(*lock);
        copy.assign(list->begin(), list->end());
    }
    std::string body;
    if (copy.empty()) {
        write_tick_file(market, id, &body, written);
        return;
    }
    // day_file_body fills body before the pointer is chosen, so a gap in the serials turns into a
    // null body and the old file is removed.
    write_tick_file(market, id, day_file_body(copy, exempt_special, body) ? &body : nullptr, written);
}

}  // namespace

// Null means that no lock is bound for the id, which callers take as "instrument not known yet".
// The returned shared_ptr keeps the mutex alive while the caller uses it.
template <class Tick>
std::shared_ptr<std::mutex> InstrumentTicks<Tick>::lock_of(const std::string& id) const {
    std::shared_ptr<std::mutex> l;
    key_locks.find(id, &l);
    return l;
}

// An id without a lock or without a list counts as 0. The shared_ptr keeps the list alive even if
// another one is bound to the id before the lock is taken.
template <class Tick>
std::size_t InstrumentTicks<Tick>::tick_count(const std::string& id) {
    std::shared_ptr<TickList<Tick>> list;
    auto kl = lock_of(id);
    if (!kl || !ticks.find(id, &list)) return 0;
    std::lock_guard g(*kl);
    return list->size();
}

// Binds a fresh list instead of emptying the old one, so whoever still holds the old list keeps
// its contents. An instrument that has no list is not given one, yet the call still returns true;
// false means closed or no lock.
template <class Tick>
bool InstrumentTicks<Tick>::reset_list(const std::string& id) {
    if (closed.load()) return false;
    auto kl = lock_of(id);
    if (!kl) return false;
    std::lock_guard g(*kl);
    if (ticks.contains(id)) ticks.rebind(id, std::make_shared<TickList<Tick>>());
    return true;
}

// The member bodies are in this source file, so a new tick type needs its own line here before
// other sources can link against it.
template class InstrumentTicks<TSE_Realtick>;
template class InstrumentTicks<OTC_Realtick>;
template class InstrumentTicks<TFE_Realtick>;

#define STPL template <class Tick, class Basic, class Main, class Kind, class Suspend>
#define SCLS StorageTpl<Tick, Basic, Main, Kind, Suspend>

// Polls every 30 ms and gives up after wait_count sleeps: with a count of 10, after about 300 ms.
// Closing ends the wait early, and a closed store gives false even when the flag is set.
STPL bool SCLS::wait_flag(const std::atomic<bool>& flag) const {
    for (int i = 0; !flag.load(); ++i) {
        if (i >= wait_count || closed.load()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    return !closed.load();
}

// Call with slots_lock_ held exclusively, since it may insert into slots_.
STPL typename SCLS::Slot& SCLS::make_slot(const std::string& id) {
    return slot_made(slots_, id, [this](const std::string& i) { return lock_of(i); });
}

// Call with slots_lock_ held at least shared; the pointer stays usable while the lock is held.
STPL typename SCLS::Slot* SCLS::slot_of(const std::string& id) const { return slot_found(slots_, id); }

// Call with slots_lock_ held exclusively. Code that touches has_best under best_lock also holds
// slots_lock_ shared, so no best_lock is needed here. The slots and their locks remain.
STPL void SCLS::forget_best_fives() {
    for (auto& [id, slot] : slots_) slot->has_best = false;
}

// The caller decides whether the list keeps just its latest tick; the null map leaves that choice
// untouched.
STPL bool SCLS::put_tick(std::shared_ptr<Tick> t, const BestFive& b, bool keep_latest) {
    return put_tick_in(std::move(t), b, keep_latest, nullptr);
}

// Here the map decides: an instrument found in former keeps its whole list, others keep the latest
// tick. The false passed on is overwritten.
STPL bool SCLS::put_tick(std::shared_ptr<Tick> t, const BestFive& b, const Z::SN_Map& former) {
    return put_tick_in(std::move(t), b, false, &former);
}

// Locks are taken in a fixed order: slots_lock_ shared, then the instrument's lock, then
// best_lock. Ticks of different instruments can thus go in side by side, while those of one
// instrument queue. False means the store is closed or the instrument has no lock yet.
STPL bool SCLS::put_tick_in(std::shared_ptr<Tick> t, const BestFive& b, bool keep_latest, const Z::SN_Map* former) {
    if (closed.load()) return false;
    // Read now because t may have been moved into the list by the time the best five is stored.
    const bool special = special_serial(t->SERIAL);
    std::shared_lock sg(slots_lock_);
    Slot* slot = slot_of(t->STOCK_ID);
    // A slot can exist without a lock: put_bestfive makes one for an id whose basic data has not
    // come.
    if (!slot || !slot->lock) {
        // An instrument's first tick (or its first since its basic data came).
        sg.unlock();
        {
            // A shared hold can't be turned into an exclusive one, so it is released first. The
            // table may change between the holds, which is why the slot is looked up again
            // afterwards.
            std::unique_lock ug(slots_lock_);
            make_slot(t->STOCK_ID);
        }
        sg.lock();
        slot = slot_of(t->STOCK_ID);
        // Still no lock means no basic data was added for this id, so the tick is refused.
        if (!slot || !slot->lock) return false;
    }
    std::lock_guard g(*slot->lock);
    if (former) {
        // The map is searched again only when its generation has moved; otherwise the answer kept
        // in the slot serves, sparing a lookup per tick.
        if (uint64_t now = former->generation(); slot->former_generation != now) {
            slot->in_former = former->contains(t->STOCK_ID);
            slot->former_generation = now;
        }
        keep_latest = !slot->in_former;
    }
    // The instrument's list changes only under its lock or the slots' table
    // held alone: a table unchanged since the list was found still binds it.
    if (uint64_t now = ticks.generation(); slot->generation != now) {
        std::shared_ptr<TickList<Tick>> bound;
        ticks.find(t->STOCK_ID, &bound);
        // The slot's pointer does not own the list; the ticks table does. It may be followed only
        // after the generation check, and it becomes null when the table has no list for the id.
        slot->list = bound.get();
        slot->generation = now;
    }
    // The first tick always starts a list, even with no price. Later ones with both prices zero
    // stay out of the list but still bring their best five.
    if (!slot->list) {
        auto list = std::make_shared<TickList<Tick>>();
        // Copied, not moved, because the tick's STOCK_ID is still needed for the rebind.
        list->push_back(t);
        slot->list = list.get();
        ticks.rebind(t->STOCK_ID, std::move(list));
        // Read after the rebind, so the slot matches the table it has just changed. If another
        // instrument's rebind slips in first, no harm is done: this one's binding can't change
        // while its lock is held.
        slot->generation = ticks.generation();
    } else if (t->DEALED_PRICE != 0 || t->TEST_DEALED_PRICE != 0) {
        // Only the latest kept: it takes the place of the one before, whose
        // list node serves again.
        if (keep_latest && slot->list->size() == 1) {
            slot->list->front() = std::move(t);
        } else {
            if (keep_latest) slot->list->clear();
            slot->list->push_back(std::move(t));
        }
    }
    // A special trade must not overwrite the best five that belongs to the running sequence.
    if (!special) {
        std::lock_guard bg(slot->best_lock);
        slot->best = b;
        slot->has_best = true;
    }
    return true;
}

// Index values need no basic data: a missing lock is made here instead of the tick being refused.
// No slot is made and no best five is stored.
STPL bool SCLS::put_index_tick(std::shared_ptr<Tick> t) {
    if (closed.load()) return false;
    auto kl = lock_of(t->STOCK_ID);
    if (!kl) {
        key_locks.bind(t->STOCK_ID, std::make_shared<std::mutex>());
        // Read back from the table, so that the mutex locked is the one other threads will find
        // there.
        kl = lock_of(t->STOCK_ID);
    }
    std::lock_guard g(*kl);
    Basic basic;
    // Without basic data there is no reference price, and UP_DOWN stays as it arrived. A zero
    // reference leaves the percentage alone, avoiding a division by zero.
    if (basics.find(t->STOCK_ID, &basic)) {
        t->UP_DOWN = t->DEALED_PRICE - basic.REF_PRICE;
        if (basic.REF_PRICE != 0) t->UP_DOWN_PCT = t->UP_DOWN / basic.REF_PRICE * 100;
    }
    std::shared_ptr<TickList<Tick>> list;
    if (!ticks.find(t->STOCK_ID, &list)) {
        list = std::make_shared<TickList<Tick>>();
        ticks.rebind(t->STOCK_ID, list);
    }
    list->push_back(std::move(t));
    return true;
}

STPL bool SCLS::put_main(std::shared_ptr<Main> m, const MarketCounts& counts) {
    if (closed.load()) return false;
    std::lock_guard g(main_lock);
    mains.push_back(std::move(m));
    // Counts whose entries 3 and 4 are both zero carry no summary, so the earlier one stays;
    // set_market_counts applies the same rule.
    if (counts[3] != 0 || counts[4] != 0) summary = counts;
    return true;
}

STPL bool SCLS::put_kind(std::shared_ptr<Kind> k) {
    if (closed.load()) return false;
    std::lock_guard g(kind_lock);
    kinds.push_back(std::move(k));
    return true;
}

// Keeps one record per STOCK_ID, the one with the highest SERIAL. With serial 4 held, 5 replaces
// it, while 4 or 3 is dropped; the call still returns true, as nothing failed.
STPL bool SCLS::put_suspend(std::shared_ptr<Suspend> r) {
    if (closed.load()) return false;
    std::lock_guard g(suspend_lock);
    for (auto& e : suspends) {
        if (e->STOCK_ID != r->STOCK_ID) continue;
        // Held records are shared with readers, so a newer record takes the
        // old one's place instead of being copied into it.
        if (e->SERIAL < r->SERIAL) {
            // The map takes its copy first, because the next line moves r away. List and map must
            // change together under suspend_lock.
            suspend_map[r->STOCK_ID] = *r;
            e = std::move(r);
        }
        return true;
    }
    suspend_map[r->STOCK_ID] = *r;
    suspends.push_back(std::move(r));
    return true;
}

// Puts earlier records in front of those already held. The list must come in ascending serials: it
// is walked from its end, each record going to the front, so order is kept. With 5, 6 held and 1
// to 6 given, 4, 3, 2, 1 go in turn to the front. Serial 0 is skipped, and with nothing held every
// other record goes in.
STPL bool SCLS::merge_main(std::vector<std::shared_ptr<Main>> list, InfoACEStorage& store) {
    if (closed.load()) return false;
    std::lock_guard g(main_lock);
    bool has_oldest = !mains.empty();
    // Fixed before the loop: the front changes with each insertion, but the cutoff must remain the
    // oldest record held at the start.
    int32_t oldest = has_oldest ? mains.front()->SERIAL : 0;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if ((*it)->SERIAL == 0 || (has_oldest && (*it)->SERIAL >= oldest)) continue;
        mains.push_front(*it);
    }
    // Looks at the newest record after the merge, so a closing stamp that came in either way is
    // noticed. This step can set main_closed but does not clear it.
    if (!store.main_closed.load() && !mains.empty()) {
        const std::string& ts = mains.back()->TIME_STAMP;
        if (ts == "14:30:00" || ts == "99:99:99") store.main_closed = true;
    }
    return true;
}

// Works as merge_main does, with the same ascending order expected, but has no closing stamp to
// check.
STPL bool SCLS::merge_kind(std::vector<std::shared_ptr<Kind>> list) {
    if (closed.load()) return false;
    std::lock_guard g(kind_lock);
    bool has_oldest = !kinds.empty();
    int32_t oldest = has_oldest ? kinds.front()->SERIAL : 0;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if ((*it)->SERIAL == 0 || (has_oldest && (*it)->SERIAL >= oldest)) continue;
        kinds.push_front(*it);
    }
    return true;
}

STPL bool SCLS::add_basic(std::unique_ptr<Basic> r) {
    if (closed.load()) return false;
    const std::string id = r->key();
    // An existing lock is kept, since put_index_tick or merge_former may have bound one and
    // threads may be using it. Replacing it would let two threads into the same list. The result
    // is true even when the record was not bound.
    if (basics.bind(id, *r) && !key_locks.contains(id)) key_locks.bind(id, std::make_shared<std::mutex>());
    return true;
}

STPL bool SCLS::add_index_id(const std::string& id) {
    if (closed.load()) return false;
    index_ids.bind(id, 1);
    return true;
}

STPL int SCLS::set_extend_close(const std::string& text) {
    std::lock_guard g(extend_close_lock);
    extend_close = text;
    return 0;
}

STPL std::string SCLS::get_extend_close() const {
    std::lock_guard g(extend_close_lock);
    return extend_close;
}

// Held exclusively so that no put_tick_in is using the slot's bare list pointer while the list is
// replaced. The next tick sees a new generation and looks the list up again. The best five stays,
// and the bool is ignored.
STPL bool SCLS::clearList(const std::string& id, bool) {
    if (closed.load()) return false;
    std::unique_lock sg(slots_lock_);
    return reset_list(id);
}

// Succeeds only when the instrument has a slot, a lock, a list and a best five, so ticks alone are
// not enough. On failure out and best are left untouched. Ticks are handed over as shared
// pointers, not copies.
STPL bool SCLS::get_ticks(const std::string& id, std::vector<std::shared_ptr<Tick>>& out, BestFive& best) {
    if (closed.load()) return false;
    std::shared_lock sg(slots_lock_);
    Slot* slot = slot_of(id);
    auto kl = lock_of(id);
    if (!slot || !kl) return false;
    std::lock_guard g(*kl);
    std::shared_ptr<TickList<Tick>> list;
    if (!ticks.find(id, &list)) return false;
    {
        std::lock_guard bg(slot->best_lock);
        if (!slot->has_best) return false;
        best = slot->best;
    }
    out.assign(list->begin(), list->end());
    return true;
}

STPL bool SCLS::get_main(std::vector<std::shared_ptr<Main>>& out, MarketCounts& summary_out) {
    // The wait comes before main_lock is taken; waiting with it held would block the merge that
    // fills mains.
    if (closed.load() || !wait_flag(main_loaded)) return false;
    std::lock_guard g(main_lock);
    out.assign(mains.begin(), mains.end());
    summary_out = summary;
    return true;
}

// Makes at most five sleeps of kind_wait_ms: at 100 ms each it gives up after about half a second.
STPL bool SCLS::get_kinds(std::vector<std::shared_ptr<Kind>>& out) {
    if (closed.load()) return false;
    for (int i = 0; !kind_loaded.load(); ++i) {
        if (i >= 5) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(kind_wait_ms));
    }
    std::lock_guard g(kind_lock);
    out.assign(kinds.begin(), kinds.end());
    return true;
}

STPL bool SCLS::get_suspends(std::vector<std::shared_ptr<Suspend>>& out) {
    if (closed.load()) return false;
    std::lock_guard g(suspend_lock);
    out.assign(suspends.begin(), suspends.end());
    return true;
}

// Appends to out without emptying it, unlike get_main. Each entry is a fresh copy, so changing it
// leaves the store alone.
STPL bool SCLS::copy_basics(std::vector<std::shared_ptr<Basic>>& out) {
    if (closed.load() || !wait_flag(basic_loaded)) return false;
    for (auto& [id, b] : basics.snapshot()) out.push_back(std::make_shared<Basic>(b));
    return true;
}

// Needs no basic data: the slot is made even when no lock exists for the id. Just best_lock is
// taken, so a quote need not wait for work on the instrument's list.
STPL bool SCLS::put_bestfive(const std::string& id, const BestFive& b) {
    if (closed.load()) return false;
    std::shared_lock sg(slots_lock_);
    Slot* slot = slot_of(id);
    if (!slot) {
        sg.unlock();
        {
            std::unique_lock ug(slots_lock_);
            make_slot(id);
        }
        sg.lock();
        // Emptied meanwhile, never removed: the slot is still there.
        slot = slot_of(id);
        if (!slot) return false;
    }
    std::lock_guard bg(slot->best_lock);
    slot->best = b;
    slot->has_best = true;
    return true;
}

// Ids registered through add_index_id count, and so does any id beginning with "TW", registered or
// not.
STPL bool SCLS::is_index_id(const std::string& id) const {
    return index_ids.contains(id) || id.rfind("TW", 0) == 0 || id == "EMP99";
}

STPL void SCLS::set_market_counts(const MarketCounts& c) {
    if (c[3] == 0 && c[4] == 0) return;
    std::lock_guard g(main_lock);
    summary = c;
}

STPL MarketCounts SCLS::get_summary() const {
    std::lock_guard g(main_lock);
    return summary;
}

// Prefers the newest ordinary tick that has a volume, and falls back to the newest ordinary tick
// of any kind. With serials 7 (volume 3), 8 (volume 0) and 99999, a stock gives 7 and an index
// gives 8, as indexes need no volume. The result is a copy.
STPL std::shared_ptr<Tick> SCLS::get_last_tick(const std::string& id) {
    if (closed.load()) return nullptr;
    std::shared_lock sg(slots_lock_);
    std::shared_ptr<TickList<Tick>> list;
    auto kl = lock_of(id);
    if (!kl || !ticks.find(id, &list)) return nullptr;
    std::lock_guard g(*kl);
    bool index = is_index_id(id);
    for (auto it = list->rbegin(); it != list->rend(); ++it) {
        if (special_serial((*it)->SERIAL)) continue;
        if ((*it)->DEALED_VOL <= 0 && !index) continue;
        return std::make_shared<Tick>(**it);
    }
    // Reached when no ordinary tick had a volume, as when prices came but nothing was dealt.
    for (auto it = list->rbegin(); it != list->rend(); ++it)
        if (!special_serial((*it)->SERIAL)) return std::make_shared<Tick>(**it);
    return nullptr;
}

STPL bool SCLS::has_bestfive(const std::string& id) {
    std::shared_lock sg(slots_lock_);
    Slot* slot = slot_of(id);
    if (!slot) return false;
    std::lock_guard bg(slot->best_lock);
    return slot->has_best;
}

// An unknown instrument and one without a best five both give an empty value; has_bestfive tells
// whether one was stored.
STPL BestFive SCLS::get_bestfive(const std::string& id) {
    std::shared_lock sg(slots_lock_);
    Slot* slot = slot_of(id);
    if (!slot) return {};
    std::lock_guard bg(slot->best_lock);
    return slot->has_best ? slot->best : BestFive{};
}

STPL std::shared_ptr<Main> SCLS::get_last_main() {
    if (closed.load()) return nullptr;
    std::lock_guard g(main_lock);
    if (mains.empty()) return nullptr;
    return std::make_shared<Main>(*mains.back());
}

STPL std::shared_ptr<Kind> SCLS::get_last_kind() {
    if (closed.load()) return nullptr;
    std::lock_guard g(kind_lock);
    if (kinds.empty()) return nullptr;
    return std::make_shared<Kind>(*kinds.back());
}

STPL void SCLS::clear_all() {
    // Lowered first, so that readers starting from here wait for the next load instead of copying
    // half-cleared containers.
    main_loaded = basic_loaded = kind_loaded = false;
    {
        std::lock_guard g(main_lock);
        for (int i = 0; i < 7; ++i) summary[i] = 0;
        mains.clear();
    }
    basics.clear();
    {
        // Lists and best fives go under one exclusive hold, so no put_tick_in can follow a list
        // pointer into a freed list.
        std::unique_lock sg(slots_lock_);
        ticks.clear();
        forget_best_fives();
    }
    std::lock_guard g(suspend_lock);
    suspend_map.clear();
    suspends.clear();
}

// Drops the ticks and best fives but leaves basic data, locks and loaded flags, so new ticks are
// accepted at once.
STPL void SCLS::clear_ticks() {
    std::unique_lock sg(slots_lock_);
    ticks.clear();
    forget_best_fives();
}

// Adds the ticks of a former text to one instrument's list, then records its last running serial
// in the store. Returns 1 when merged and 0 when closed or without a lock. Only index ids may get
// a lock here; a stock must have its basic data first.
STPL int SCLS::merge_former(InfoACEStorage& store, const std::string& id, const std::string& text,
                            const std::string& market_text) {
    if (closed.load()) return 0;
    auto kl = lock_of(id);
    if (!kl) {
        if (!is_index_id(id)) return 0;
        if (!key_locks.bind(id, std::make_shared<std::mutex>())) {
            ACE_DEBUG((LM_WARNING, ACE_TEXT("-- %t -- [%T] can't bind lock for %s. lock deleting...\n"), id.c_str()));
            return 0;
        }
        kl = lock_of(id);
    }
    std::lock_guard g(*kl);
    std::shared_ptr<TickList<Tick>> list;
    if (!ticks.find(id, &list)) {
        list = std::make_shared<TickList<Tick>>();
        ticks.rebind(id, list);
    }
    // The cast is unchecked, so market_text must match the tick type of this store: anything but
    // "TSE" is read as an OTC line. A line giving no tick yields null and is skipped.
    auto convert = [&](std::string_view line) -> std::shared_ptr<Tick> {
        if (market_text == "TSE")
            return std::static_pointer_cast<Tick>(std::shared_ptr<StockRealtick>(store.to_tse_tick(std::string(line))));
        return std::static_pointer_cast<Tick>(std::shared_ptr<StockRealtick>(store.to_otc_tick(std::string(line))));
    };
    auto lines = Z::text_lines(text);
    if (!list->empty()) {
        int32_t first = list->front()->SERIAL;
        auto insert_at = list->begin();
        for (auto line : lines) {
            auto t = convert(line);
            if (!t) continue;
            if (t->SERIAL < first)
                insert_at = std::next(list->insert(insert_at, t));
            else if (special_serial(t->SERIAL))
                list->push_back(t);
        }
    } else {
        for (auto line : lines)
            if (auto t = convert(line)) list->push_back(t);
    }
    // The last running serial: a special serial at the tail is no later tick.
    long last = 0;
    // For 1, 2, 3, 99999 this finds 3. If no running serial is held, 0 is recorded.
    for (auto it = list->rbegin(); it != list->rend(); ++it)
        if (!special_serial((*it)->SERIAL)) {
            last = (*it)->SERIAL;
            break;
        }
    store.last_serial.rebind(id, last);
    return 1;
}

STPL void SCLS::save_hist(InfoACEStorage& store, const std::string& market_text, std::set<std::string>* written) {
    // Held shared through all the writing, so clearList, clear_ticks and clear_all wait until the
    // files are done, while ticks of known instruments still come in.
    std::shared_lock sg(slots_lock_);
    for (auto& [id, list] : ticks.snapshot()) {
        if (!store.has_former(market_text, id)) continue;
        write_day_file(market_text, id, lock_of(id), list, true, written);
    }
}

template class StorageTpl<TSE_Realtick, TSE_Basic, TSE_Main, TSE_KindStock, TSE_SuspendInfo>;
template class StorageTpl<OTC_Realtick, OTC_Basic, OTC_Main, OTC_KindStock, OTC_SuspendInfo>;

#undef STPL
#undef SCLS

// ---- futures and options

#define TTPL template <class Tick, class Basic, class BestFiveT>
#define TCLS TFE_StorageTpl<Tick, Basic, BestFiveT>

TTPL typename TCLS::Slot& TCLS::make_slot(const std::string& id) {
    return slot_made(slots_, id, [this](const std::string& i) { return lock_of(i); });
}

TTPL typename TCLS::Slot* TCLS::slot_of(const std::string& id) const { return slot_found(slots_, id); }

// Futures slots share ownership of their lists, so emptying the ticks table alone would not free
// them. Call with slots_lock_ held exclusively.
TTPL void TCLS::forget_lists() {
    for (auto& [id, slot] : slots_) slot->forget();
}

// Follows the stock store's locking, but always keeps the whole list and orders it by serial. A
// contract without a lock is refused.
TTPL bool TCLS::put_tick(std::shared_ptr<Tick> t) {
    if (closed.load()) return false;
    // A reference into the tick itself. It outlives the move of t further down because the list
    // then owns the same tick.
    const std::string& id = t->COMMODITY_ID;
    std::shared_lock sg(slots_lock_);
    Slot* slot = slot_of(id);
    if (!slot || !slot->lock) {
        // A contract's first tick (or its first since its basic data came).
        sg.unlock();
        {
            std::unique_lock ug(slots_lock_);
            make_slot(id);
        }
        sg.lock();
        slot = slot_of(id);
        if (!slot || !slot->lock) return false;
    }
    std::lock_guard g(*slot->lock);
    if (uint64_t now = ticks.generation(); slot->generation != now) {
        // Emptied before the lookup, so a contract no longer in the table ends with a null list
        // and gets a new one.
        slot->list.reset();
        ticks.find(id, &slot->list);
        slot->generation = now;
    }
    TickList<Tick>* list = slot->list.get();
    if (!list) {
        // Its generation stays behind: the next tick finds the list bound.
        auto made = std::make_shared<TickList<Tick>>();
        made->push_back(std::move(t));
        slot->list = made;
        ticks.rebind(id, std::move(made));
        return true;
    }
    // With 10 at the back, 11 or 15 is appended, another 10 replaces the last and 9 is dropped,
    // still returning true. Gaps are allowed here; merge_former can fill them later.
    if (list->empty() || list->back()->SERIAL < t->SERIAL) {
        list->push_back(std::move(t));
    } else if (list->back()->SERIAL == t->SERIAL) {
        list->back() = std::move(t);
    }
    return true;
}

// Futures best fives live in a table of their own, so neither a slot nor a lock for the contract
// is needed.
TTPL bool TCLS::put_bestfive(const BestFiveT& b) {
    if (closed.load()) return false;
    best_fives.rebind(b.COMMODITY_ID, b);
    return true;
}

TTPL bool TCLS::add_basic(std::unique_ptr<Basic> r) {
    if (closed.load()) return false;
    const std::string id = r->key();
    if (basics.bind(id, *r) && !key_locks.contains(id)) {
        key_locks.bind(id, std::make_shared<std::mutex>());
        // Each contract gets a second lock under its id plus "(d)", so ticks arriving under that
        // id are accepted without basic data of their own.
        if (!key_locks.bind(id + "(d)", std::make_shared<std::mutex>()))
            ACE_DEBUG((LM_WARNING, ACE_TEXT("-- %t -- [%T] can't bind lock for %s. lock deleting...\n"),
                       (id + "(d)").c_str()));
    }
    return true;
}

// The slot must let go of its list too, or it would keep the replaced one alive until the next
// tick.
TTPL bool TCLS::clearList(const std::string& id, bool) {
    std::unique_lock sg(slots_lock_);
    bool done = reset_list(id);
    if (Slot* slot = slot_of(id)) slot->forget();
    return done;
}

TTPL bool TCLS::get_ticks(const std::string& id, std::vector<std::shared_ptr<Tick>>& out) {
    if (closed.load()) return false;
    auto kl = lock_of(id);
    if (!kl) return false;
    std::lock_guard g(*kl);
    // Looked up after the lock is taken, so a first tick just being added is either fully in or
    // not seen. No best five is required, unlike in the stock store.
    std::shared_ptr<TickList<Tick>> list;
    if (!ticks.find(id, &list)) return false;
    out.assign(list->begin(), list->end());
    return true;
}

TTPL BestFiveT TCLS::get_bestfive(const std::string& id) {
    BestFiveT b;
    best_fives.find(id, &b);
    return b;
}

TTPL bool TCLS::copy_basics(std::vector<std::shared_ptr<Basic>>& out) {
    if (closed.load()) return false;
    for (int i = 0; !basic_loaded.load(); ++i) {
        if (i >= wait_count || closed.load()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    for (auto& [id, b] : basics.snapshot()) out.push_back(std::make_shared<Basic>(b));
    return true;
}

// A known contract just has its record exchanged and keeps its locks; a new one goes through
// add_basic, which makes them.
TTPL void TCLS::replace_basic(std::unique_ptr<Basic> r) {
    if (closed.load()) return;
    if (basics.contains(r->key()))
        basics.rebind(r->key(), *r);
    else
        add_basic(std::move(r));
}

// Unlike the stock store there is no fallback: an ordinary contract whose ticks all lack a volume
// gives null.
TTPL std::shared_ptr<Tick> TCLS::get_last_tick(const std::string& id) {
    if (closed.load()) return nullptr;
    auto kl = lock_of(id);
    std::shared_ptr<TickList<Tick>> list;
    if (!kl || !ticks.find(id, &list)) return nullptr;
    std::lock_guard g(*kl);
    if (list->empty()) return nullptr;
    if (Z::is_index_like_contract(id)) return std::make_shared<Tick>(*list->back());
    for (auto it = list->rbegin(); it != list->rend(); ++it)
        if ((*it)->DEALED_VOL > 0) return std::make_shared<Tick>(**it);
    return nullptr;
}

TTPL bool TCLS::get_basic(const std::string& id, std::vector<std::shared_ptr<Basic>>& out) {
    if (closed.load()) return false;
    Basic b;
    if (!basics.find(id, &b)) return false;
    out.push_back(std::make_shared<Basic>(b));
    return true;
}

TTPL std::unique_ptr<Basic> TCLS::get_basic(const std::string& id) {
    Basic b;
    if (closed.load() || !basics.find(id, &b)) return nullptr;
    return std::make_unique<Basic>(b);
}

TTPL void TCLS::clear_all() {
    basic_loaded = false;
    basics.clear();
    {
        std::unique_lock sg(slots_lock_);
        ticks.clear();
        forget_lists();
    }
    best_fives.clear();
}

// Drops each list that is empty or whose first tick is marked BEFORE_OPEN, judging by that tick
// alone, and then every best five. Basic data and locks stay, so the contracts can take ticks
// again at once.
TTPL void TCLS::clear_trial() {
    std::unique_lock sg(slots_lock_);
    // Walks a snapshot, so unbinding an id does not disturb the loop.
    for (auto& [id, list] : ticks.snapshot()) {
        bool drop;
        if (auto kl = lock_of(id)) {
            // Needed despite the exclusive hold, because merge_former changes lists under the
            // contract's lock without taking slots_lock_.
            std::lock_guard g(*kl);
            drop = list->empty() || list->front()->BEFORE_OPEN;
        } else {
            drop = list->empty() || list->front()->BEFORE_OPEN;
        }
        if (!drop) continue;
        ticks.unbind(id);
        if (Slot* slot = slot_of(id)) slot->forget();
    }
    best_fives.clear();
}

// Fills the gaps in a contract's list from a former text. With 3, 4, 7 held and a text of 1 to 9,
// it puts 1, 2 before 3 and 5, 6 after 4, then appends 8, 9 and records 9 as the last serial. Both
// the list and the text must be in ascending order.
TTPL int TCLS::merge_former(InfoACEStorage& store, const std::string& id, const std::string& text) {
    if (closed.load()) return 0;
    auto kl = lock_of(id);
    if (!kl) return 0;
    std::lock_guard g(*kl);
    std::shared_ptr<TickList<Tick>> list;
    if (!ticks.find(id, &list)) {
        list = std::make_shared<TickList<Tick>>();
        ticks.rebind(id, list);
    }
    auto lines = Z::text_lines(text);
    if (!list->empty()) {
        int32_t prev = 0;
        // The tick after which the next one is inserted; end() means nothing precedes the gap, so
        // insertion starts at the front.
        auto anchor = list->end();
        for (auto h = list->begin(); h != list->end(); ++h) {
            int32_t b = (*h)->SERIAL;
            // There is a gap when the serial is more than one above the one before. Starting prev
            // at 0 makes ticks missing at the head count as a gap too.
            if (prev + 1 < b) {
                for (auto line : lines) {
                    auto t = store.to_tfe_tick(std::string(line));
                    if (!t) continue;
                    if (t->SERIAL > prev && t->SERIAL < b) {
                        anchor = list->insert(anchor == list->end() ? list->begin() : std::next(anchor), t);
                    } else if (t->SERIAL >= b) {
                        // The text ascends, so nothing after this line can belong in the gap.
                        break;
                    }
                }
            }
            prev = b;
            anchor = h;
        }
        int32_t last = prev;
        int32_t n = store.last_serial_in_text(text, "TFE");
        // Skips reading the text again when it ends no later than the list. A result of 0 doesn't
        // settle that, so the lines are then checked one by one.
        if (n == 0 || n > last) {
            for (auto line : lines) {
                auto t = store.to_tfe_tick(std::string(line));
                if (t && t->SERIAL > last) list->push_back(t);
            }
            if (n > last) store.last_serial.rebind(id, n);
        }
    } else {
        std::shared_ptr<Tick> t;
        for (auto line : lines)
            if ((t = store.to_tfe_tick(std::string(line)))) list->push_back(t);
        if (!list->empty() && list->back()->SERIAL > 0) store.last_serial.rebind(id, list->back()->SERIAL);
    }
    return 1;
}

TTPL void TCLS::save_hist(InfoACEStorage& store, const std::string& market_text, std::set<std::string>* written) {
    for (auto& [id, list] : ticks.snapshot()) {
        // Ids carrying "(m)" or "(d)" get no day file of their own.
        if (id.find("(m)") != std::string::npos || id.find("(d)") != std::string::npos) continue;
        if (store.get_basic_flag(market_text, id)) continue;
        if (!store.has_former(market_text, id)) continue;
        // No serials are exempt for futures, so any break in the sequence removes the contract's
        // file.
        write_day_file(market_text, id, lock_of(id), list, false, written);
    }
}

template class TFE_StorageTpl<TFE_Realtick, TFE_Basic, TFE_BestFive>;
