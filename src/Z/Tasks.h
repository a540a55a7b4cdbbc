#pragma once
// Decoding tasks: one ACE task per record family between the inflater and
// the two consumers of a quote (the day store and the GUI thread), the
// history task, the simple-reply task, and the registry that names them.
#include "Z/FeedRecords.h"
#include "Z/Storage.h"
#include "Z/Threads.h"

#include <ace/Singleton.h>
#include <ace/Synch.h>
#include <ace/Task.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

class InfoManager {
public:
    static InfoManager* instance();
    ACE_Task_Base* find(const std::string& name) const;
    // Registers a task, replacing an earlier binding of the name.
    void bind(const std::string& name, ACE_Task_Base* task);
    // Removes the binding when it still names this task.
    void unbind(const std::string& name, ACE_Task_Base* task);
    // Grows with every change of a binding: a reader may keep what it found
    // while the generation it found it in lasts.
    uint64_t generation() const { return generation_.load(std::memory_order_acquire); }

private:
    std::atomic<uint64_t> generation_{0};
    mutable std::shared_mutex lock_;
    std::map<std::string, ACE_Task_Base*> tasks_;
};
using TheInfoManager = ACE_Singleton<InfoManager, ACE_Recursive_Thread_Mutex>;

// Common part of the quote side's tasks: a bounded queue of message blocks
// in arrival order, a number of threads, and a stop block that each thread
// passes on to the next.
class QueueTask : public ACE_Task<ACE_MT_SYNCH> {
public:
    QueueTask(const std::string& name, int thread_count, size_t water_mark = 16384);
    ~QueueTask() override;
    int open(void* = nullptr) override;
    int put(ACE_Message_Block* mb, ACE_Time_Value* timeout = nullptr) override;
    int close(u_long = 0) override { return 0; }
    // Puts a stop block behind the queued blocks; wait() then joins.
    virtual void send_stop();
    // Releases every queued block without waiting.
    virtual void discard_queue();
    const std::string& get_name() const { return name; }
    // The queue that takes a value of this task: the task's own, unless
    // the task splits its values by instrument over several queues.
    virtual QueueTask* lane_of(std::string_view) { return this; }

    // The value texts a block carries: the inflater joins one frame's values
    // for a task with NUL bytes (which no feed text contains) into one block.
    static std::vector<std::string_view> values_of(const ACE_Message_Block* mb);
    // The same values put after what `values` holds: a decoding thread
    // keeps one vector from batch to batch.
    static void append_values_of(const ACE_Message_Block* mb, std::vector<std::string_view>& values);

    // Takes the next block; false when the loop must end (stop block or a
    // closed queue).
    bool next_block(ACE_Message_Block*& mb);
    // Takes a block already queued, without waiting; false when none is (a
    // stop block stays at the head for next_block).
    bool next_queued_block(ACE_Message_Block*& mb);

protected:
    std::string name;
    int thread_count;
};

// What a decoding task knows of each instrument, found with one look-up a
// record: the last serial accepted and whether the GUI wants the
// instrument. The subscriptions themselves stay in the task's `subscribed`
// map, which the GUI thread replaces; an entry keeps the answer it found
// there while the map's bindings stay as they were (its generation).
class InstrumentTable {
public:
    struct Seen {
        long last;        // the last serial before this record (its own serial for a new key)
        bool subscribed;  // the key is in `subscribed`
    };
    // Looks the key up once: with a serial (not 0), the serial check's step
    // (bound when new, raised unless below the last one); and the key's
    // subscription.
    Seen see(std::string_view key, int32_t serial, const Z::StrBoolMap& subscribed);
    // The last serial accepted for the key, 0 when none.
    long last_serial(std::string_view key) const;
    // Forgets every serial (and every subscription answer).
    void clear();

private:
    struct Entry {
        std::string key;
        uint64_t code = 0;  // the key packed (Z::pack_key), 0 when it does not fit
        long last = 0;
        bool has_serial = false;
        bool subscribed = false;
        uint64_t generation = ~uint64_t(0);  // of `subscribed` when the answer was found
    };
    // The slot of the key (packed by Z::pack_key), or of the empty slot
    // where it would go.
    std::size_t slot_of(std::string_view key, uint64_t code) const;
    void grow();

    mutable std::mutex lock_;
    std::vector<Entry> slots_;
    std::vector<uint8_t> used_;
    std::size_t count_ = 0;
};

// The instrument a listed or over-the-counter value belongs to, which
// keeps all of that instrument's values on one lane: field 2 of a new
// index tick or a suspension, field 1 of every other record.
std::string_view stock_instrument_of(std::string_view value);

template <class Factory>
class InfoHandler : public QueueTask {
public:
    // With `lanes` above 1 the values are split by instrument over that many
    // queues, each decoded by a thread of its own: an instrument's values
    // stay on one lane and keep their order, while different instruments
    // decode at once. The lanes share the subscriptions, the serials, the
    // store and the notify thread. Across instruments the listener and the
    // store may so get records in another order than they came; the
    // market-wide steps that depend on it do not: after RtTick's opening of
    // the stock markets a pre-open trial, however late, stays out of the
    // serial tables (it is only shown, while its stock has no record of
    // the session), and the store refuses trial ticks once it has purged
    // them.
    InfoHandler(InfoACEStorage* store, INotifyForm* listener, const std::string& name, int thread_count, int lanes = 1);
    ~InfoHandler() override;
    int svc() override;
    int open(void* = nullptr) override;
    int wait() override;
    void send_stop() override;
    void discard_queue() override;
    QueueTask* lane_of(std::string_view value) override;
    // Most blocks a decoding thread takes at a time: what queued while it
    // decoded goes to the notify thread and the store as one batch.
    static constexpr std::size_t batch_blocks = 8;

    void set_subscribed(const std::set<std::string>& keys);
    bool is_subscribed(const std::string& key) const { return subscribed.contains(key); }
    // Empties the queue and both maps (the daemon's stop).
    void reset_tables();
    void set_min_tick(uint8_t on) { factory.min_tick = on; }
    NotifyThread* get_notify_thread() { return notify_thread.get(); }
    void stop_notify_thread();
    long last_serial_of(const std::string& key) const;

    // Decodes one value into `slot`; the record goes to `to_store` (it
    // lives in the slot, its fields spans of `text`) and its notification,
    // if any, to `to_notify`.
    // `serials` is the table of the lane that decodes it.
    // `bin` holds the lane's delivered notifications for reuse.
    void handle_value(std::string_view text, RecordSlot& slot, InstrumentTable& serials, InfoBin& bin,
                      std::vector<sInfoBase*>& to_store, std::vector<std::unique_ptr<InfoBase>>& to_notify);

    Z::StrBoolMap subscribed;
    // The last serial accepted per instrument, with each one's subscription,
    // for the instruments of the task's own queue (each further lane keeps
    // the table of its own instruments: no lock is shared between lanes).
    InstrumentTable last_serial;
    InfoACEStorage* store;
    INotifyForm* listener;
    Factory factory;
    std::unique_ptr<NotifyThread> notify_thread;

private:
    // A further queue of the task, with one decoding thread.
    class Lane : public QueueTask {
    public:
        Lane(InfoHandler* owner, const std::string& name);
        ~Lane() override;
        int svc() override;
        InstrumentTable serials;
        std::size_t apply_lane = 0;  // its lock in the store

    private:
        InfoHandler* owner_;
    };
    // Decodes the blocks of one queue until its stop block.
    void decode(QueueTask& queue, InstrumentTable& serials, std::size_t apply_lane);
    // The lane of an instrument (0 the task's own queue).
    std::size_t lane_index(std::string_view instrument) const;
    std::vector<std::unique_ptr<Lane>> lanes_;
    std::size_t apply_lane_ = 0;  // the task's own queue's lock in the store
};

class FormerInfoHandler : public QueueTask {
public:
    FormerInfoHandler(IInfoStorage* store, const std::string& name, int thread_count);
    ~FormerInfoHandler() override;
    int svc() override;
    IInfoStorage* store;
};

class SimpleReplyHandler : public QueueTask {
public:
    SimpleReplyHandler(IInfoStorage* store, INotifyForm* listener, const std::string& name);
    ~SimpleReplyHandler() override;
    int svc() override;
    void handle_reply(const std::string& text);
    void stop_notify_thread();
    IInfoStorage* store;
    INotifyForm* listener;
    std::unique_ptr<NotifyThread> notify_thread;
};
