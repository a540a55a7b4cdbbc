#pragma once
// Threads that carry the quote side's work to the GUI thread, and the
// reactor thread that serves every socket handler.
#include "Z/Notifications.h"

#include <ace/Message_Queue.h>
#include <ace/Reactor.h>
#include <ace/Synch.h>
#include <ace/Synch_Traits.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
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

class NotifyThread {
public:
    explicit NotifyThread(INotifyForm* listener);
    ~NotifyThread();
    NotifyThread(const NotifyThread&) = delete;
    NotifyThread& operator=(const NotifyThread&) = delete;

    // Queues a record (or none, which is skipped); the thread owns it from now on.
    bool put(std::unique_ptr<InfoBase> record);
    bool put(InfoBase* record) { return put(std::unique_ptr<InfoBase>(record)); }
    // Queues records as one entry (the vector is emptied); they are still
    // delivered one by one, in order.
    bool put_batch(std::vector<std::unique_ptr<InfoBase>>& records);
    // Ends the thread and waits for it; undelivered records are destroyed.
    // After stop() the listener is never called again.
    void stop();
    std::size_t pending() const;

private:
    void Execute();
    void deliver();
    static void free_chain(ACE_Message_Block* mb);
    static constexpr ACE_Message_Block::ACE_Message_Type batch_type = ACE_Message_Block::MB_USER + 1;

    ACE_Message_Queue<ACE_MT_SYNCH> queue;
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

private:
    void Execute();

    uint8_t code = 0;
    std::string text;
    INotifyForm* listener;
    Handler handler_;
    std::mutex lock_;
    std::condition_variable wake_;
    int resumes_ = 0;
    bool terminated_ = false;
    std::atomic<bool> finished_{false};
    std::thread thread_;
};
