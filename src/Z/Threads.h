#pragma once
// Threads that carry the quote side's work to the GUI thread, and the
// reactor thread that serves every socket handler.
#include "Z/Notifications.h"

#include <ace/Message_Queue.h>
#include <ace/Reactor.h>
#include <ace/Synch.h>
#include <ace/Synch_Traits.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// What a receiver of quote records offers (RtTick implements it).
class INotifyForm {
public:
    virtual ~INotifyForm() = default;
    // A connection warning.
    virtual void handleErrMsg(uint8_t code, const std::string& text) = 0;
    // Takes one record; false asks for the same record again 50 ms later.
    // The receiver must not keep or destroy the record.
    virtual bool doShow(InfoBase* record) = 0;
};

namespace Z {

// Names the calling thread (shown by debuggers and profilers).
void name_this_thread(const std::string& name);

// Runs fn (a hand-over to the GUI thread) and catches what it throws:
// the fault is written to log/Exception.log with `where` and fn's own
// exception text, and false is returned. No exception of a form crosses
// from the GUI thread back into a worker, where it would end the process.
bool run_guarded(const char* where, const std::function<void()>& fn);

// Waits for a thread to end, serving no event meanwhile: the thread's calls
// to the GUI thread are refused (platform::join_refusing_synchronize), so
// one waiting in Synchronize ends, and no timer or notice runs into the
// link or the form being taken down.
void join_pumping(std::thread& t, const std::atomic<bool>& finished);

}  // namespace Z

// Carries notification records from a producer to the listener on the GUI
// thread, in order. Its queue counts the records it holds against water
// marks of 16,384 records: a worker's put waits while the queue is full
// (a slow GUI holds the feed back instead of piling records up), but never
// longer than `put_wait_limit`, since the GUI thread may itself be waiting
// for that worker (a stop block behind a full queue); a put on the GUI
// thread never waits.
class NotifyThread {
public:
    static constexpr std::size_t water_mark = 16384;
    // The most records the thread takes from its queue at a time (one entry
    // at least, however large).
    static constexpr std::size_t take_limit = 1024;
    static constexpr std::chrono::milliseconds put_wait_limit{200};
    // How long delivered records wait for the producer's next put to
    // destroy them before this thread does it itself.
    static constexpr std::chrono::milliseconds idle_free_after{2};

    explicit NotifyThread(INotifyForm* listener);
    ~NotifyThread();
    NotifyThread(const NotifyThread&) = delete;
    NotifyThread& operator=(const NotifyThread&) = delete;

    // Queues a record (or none, which is skipped); the thread owns it from now on.
    bool put(std::unique_ptr<InfoBase> record);
    bool put(InfoBase* record) { return put(std::unique_ptr<InfoBase>(record)); }
    // Queues records as one entry (the vector is emptied); they are still
    // delivered one by one, in order. With a bin, the records delivered
    // since the last put go to it for reuse instead of being destroyed.
    bool put_batch(std::vector<std::unique_ptr<InfoBase>>& records, InfoBin* bin = nullptr);
    // Ends the thread and waits for it; undelivered records are destroyed.
    // After stop() the listener is never called again.
    void stop();
    // Refuses every later put at once (the records are dropped) and wakes a
    // worker waiting on a full queue: a daemon going down calls it before it
    // waits for its workers, which would otherwise wait out put_wait_limit
    // for each record they still hold while the GUI thread waits for them.
    void refuse_puts();
    // Entries queued and not yet taken by the thread.
    std::size_t pending() const;
    // Records queued and not yet taken.
    std::size_t pending_records() const;

private:
    struct Entry {
        std::vector<std::unique_ptr<InfoBase>> records;
        std::size_t count = 0;
    };
    void enqueue(Entry entry, InfoBin* bin = nullptr);
    void Execute();
    void deliver();

    mutable std::mutex queue_lock_;
    std::condition_variable not_empty_, not_full_;
    std::deque<Entry> queue_;
    std::size_t queued_records_ = 0;
    bool closed_ = false;  // under queue_lock_: stop() began, puts are refused
    bool asleep_ = false;  // under queue_lock_: the thread waits for an entry
    // Under queue_lock_: records delivered and not yet destroyed. The next
    // put destroys them, on the producer's thread, which made them: the
    // memory goes back where it came from, and this thread takes no lock
    // of the producer's allocator a record. Without a put within
    // idle_free_after, this thread destroys them.
    std::vector<InfoBase*> done_;
    INotifyForm* listener;
    InfoBase* current = nullptr;
    bool refused = false;
    std::vector<InfoBase*> batch_;
    std::size_t next_ = 0;
    std::atomic<bool> terminated{false};
    std::atomic<bool> finished{false};
    std::thread thread_;
};

class ReactorThread {
public:
    explicit ReactorThread(bool create_suspended = false, ACE_Reactor* reactor = nullptr);
    ~ReactorThread();
    void Resume();
    void stop();
    void WaitFor();
    ACE_Reactor* reactor() const { return reactor_; }

private:
    void Execute();
    ACE_Reactor* reactor_;
    std::thread thread_;
};

class WarningThread {
public:
    using Handler = std::function<void(uint8_t, const std::string&)>;
    WarningThread(bool create_suspended, INotifyForm* listener);
    // For listeners of another interface (the order-reply side): the handler
    // receives the code and text on the GUI thread.
    WarningThread(bool create_suspended, Handler handler);
    ~WarningThread();
    void set_warn(uint8_t code, const std::string& text);
    void Resume();
    void Terminate();
    // No Resume is waiting and none is being delivered: every warning
    // resumed so far has reached the listener.
    bool idle() const;

private:
    void Execute();

    uint8_t code = 0;
    std::string text;
    INotifyForm* listener;
    Handler handler_;
    mutable std::mutex lock_;
    std::condition_variable wake_;
    int resumes_ = 0;
    bool delivering_ = false;
    bool terminated_ = false;
    std::atomic<bool> finished_{false};
    std::thread thread_;
};
