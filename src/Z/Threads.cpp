#include "Z/Threads.h"

#include <ace/Log_Msg.h>
#include <ace/OS_NS_sys_time.h>
#include <ace/Thread.h>

#include "core/Helpers.h"
#include "platform/SysUtils.h"
#include "platform/ThreadStop.h"
#include "platform/Threads.h"

#include <pthread.h>
#include <algorithm>
#include <chrono>

namespace Z {

void name_this_thread(const std::string& name) { pthread_setname_np(pthread_self(), name.substr(0, 15).c_str()); }

bool run_guarded(const char* where, const std::function<void()>& fn) {
    std::string what;
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
        what = "unknown exception";
    }
    ACE_DEBUG((LM_ERROR, ACE_TEXT("-- %t -- [%T] %s : exception, %s\n"), where, what.c_str()));
    write_file_text("log/Exception.log",
                    FormatDateTime("yyyy/mm/dd hh:nn:ss", Now()) + " " + where + ": " + what + "\r\n", 1);
    return false;
}

void join_pumping(std::thread& t, const std::atomic<bool>&) {
    // Serving events here ran timers and other threads' notices in the
    // middle of a reconnect or a teardown; the thread's own calls to the GUI
    // thread are refused instead, which ends its wait.
    platform::join_refusing_synchronize(t);
}

}  // namespace Z

// ---- NotifyThread

NotifyThread::NotifyThread(INotifyForm* l) : listener(l) {
    thread_ = std::thread([this] { Execute(); });
}

NotifyThread::~NotifyThread() { stop(); }

bool NotifyThread::put(std::unique_ptr<InfoBase> record) {
    Entry e;
    e.count = 1;
    e.records.push_back(std::move(record));
    enqueue(std::move(e));
    return true;
}

bool NotifyThread::put_batch(std::vector<std::unique_ptr<InfoBase>>& records, InfoBin* bin) {
    if (records.empty()) return true;
    Entry e;
    e.count = records.size();
    e.records = std::move(records);
    records.clear();
    enqueue(std::move(e), bin);
    return true;
}

void NotifyThread::enqueue(Entry e, InfoBin* bin) {
    std::vector<InfoBase*> done;
    std::unique_lock g(queue_lock_);
    if (!closed_ && queued_records_ >= water_mark && !platform::is_gui_thread())
        not_full_.wait_for(g, put_wait_limit, [this] { return closed_ || queued_records_ < water_mark; });
    // Only a stopped thread refuses; the records go with the refusal (when
    // the lock is let go, outside it).
    if (closed_) {
        g.unlock();
        return;
    }
    done.swap(done_);
    queued_records_ += e.count;
    queue_.push_back(std::move(e));
    // Only a sleeping thread needs the wake-up: a busy one finds the entry
    // when it looks again. Given under the lock, so that the thread cannot
    // be stopped and destroyed between the two.
    if (asleep_) not_empty_.notify_one();
    g.unlock();
    if (bin)
        bin->take_back(done);
    else
        for (InfoBase* r : done) delete r;
}

std::size_t NotifyThread::pending() const {
    std::lock_guard g(queue_lock_);
    return queue_.size();
}

std::size_t NotifyThread::pending_records() const {
    std::lock_guard g(queue_lock_);
    return queued_records_;
}

void NotifyThread::deliver() {
    // One visit of the GUI thread takes a run of records, in order, and
    // stops at the first refusal, which is offered again 50 ms later.
    refused = false;
    std::size_t end = std::min(batch_.size(), next_ + 256);
    while (next_ < end) {
        current = batch_[next_];
        bool taken = true;
        // A record whose delivery throws counts as taken: it is logged and
        // the records behind it go on.
        if (listener && current) Z::run_guarded("NotifyThread::doShow", [&] { taken = listener->doShow(current); });
        if (!taken) {
            refused = true;
            return;
        }
        ++next_;
    }
}

void NotifyThread::Execute() {
    Z::name_this_thread("notify");
    while (!terminated.load()) {
        current = nullptr;
        batch_.clear();
        next_ = 0;
        {
            std::unique_lock g(queue_lock_);
            asleep_ = true;
            auto work = [this] { return closed_ || !queue_.empty(); };
            // Delivered records wait for the producer's next put a little
            // while; a producer gone quiet leaves them to this thread.
            while (!done_.empty() && !not_empty_.wait_for(g, idle_free_after, work)) {
                std::vector<InfoBase*> done;
                done.swap(done_);
                g.unlock();
                for (InfoBase* r : done) delete r;
                g.lock();
            }
            not_empty_.wait(g, work);
            asleep_ = false;
            if (closed_) break;
            // Every entry queued meanwhile, up to a bound, goes in one run:
            // a thread that fell behind catches up in fewer visits to the
            // GUI thread and fewer turns of the lock.
            std::size_t taken = 0;
            while (!queue_.empty() && (taken == 0 || taken + queue_.front().count <= take_limit)) {
                Entry& e = queue_.front();
                taken += e.count;
                for (auto& r : e.records)
                    if (r) batch_.push_back(r.release());
                queue_.pop_front();
            }
            queued_records_ -= taken;
            if (queued_records_ < water_mark) not_full_.notify_all();
        }
        bool running = true;
        while (running && next_ < batch_.size() && !terminated.load()) {
            running = TThread::Synchronize([this] { deliver(); });
            if (running && refused && !terminated.load()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        current = nullptr;
        {
            std::lock_guard g(queue_lock_);
            if (done_.empty())
                done_.swap(batch_);
            else
                done_.insert(done_.end(), batch_.begin(), batch_.end());
        }
        batch_.clear();
    }
    finished = true;
}

void NotifyThread::refuse_puts() {
    {
        std::lock_guard g(queue_lock_);
        closed_ = true;
    }
    not_empty_.notify_all();
    not_full_.notify_all();
}

void NotifyThread::stop() {
    if (!thread_.joinable()) return;
    terminated = true;
    {
        std::lock_guard g(queue_lock_);
        closed_ = true;
    }
    not_empty_.notify_all();
    not_full_.notify_all();
    Z::join_pumping(thread_, finished);
    std::deque<Entry> rest;
    std::vector<InfoBase*> done;
    {
        std::lock_guard g(queue_lock_);
        rest.swap(queue_);
        queued_records_ = 0;
        done.swap(done_);
    }
    for (InfoBase* r : done) delete r;
}

// ---- ReactorThread

namespace {
std::atomic<bool> reactor_stop_requested{false};
}

ReactorThread::ReactorThread(bool create_suspended, ACE_Reactor* r) : reactor_(r ? r : ACE_Reactor::instance()) {
    if (!create_suspended) Resume();
}

ReactorThread::~ReactorThread() { stop(); }

void ReactorThread::Resume() {
    if (thread_.joinable()) return;
    reactor_stop_requested = false;
    reactor_->reset_reactor_event_loop();
    thread_ = std::thread([this] { Execute(); });
}

void ReactorThread::Execute() {
    Z::name_this_thread("reactor");
    reactor_->owner(ACE_Thread::self());
    while (!reactor_stop_requested.load() && !reactor_->reactor_event_loop_done()) reactor_->run_reactor_event_loop();
}

void ReactorThread::stop() {
    if (!thread_.joinable()) return;
    reactor_stop_requested = true;
    reactor_->end_reactor_event_loop();
    reactor_->notify();
    thread_.join();
}

void ReactorThread::WaitFor() {
    if (thread_.joinable()) thread_.join();
}

// ---- WarningThread

WarningThread::WarningThread(bool create_suspended, INotifyForm* l) : listener(l) {
    thread_ = std::thread([this] { Execute(); });
    if (!create_suspended) Resume();
}

WarningThread::WarningThread(bool create_suspended, Handler handler) : listener(nullptr), handler_(std::move(handler)) {
    thread_ = std::thread([this] { Execute(); });
    if (!create_suspended) Resume();
}

WarningThread::~WarningThread() {
    Terminate();
    // A Resume that began before Terminate may still be inside the lock;
    // taking it once more lets that call finish before the members go.
    std::lock_guard g(lock_);
}

void WarningThread::set_warn(uint8_t c, const std::string& t) {
    std::lock_guard g(lock_);
    code = c;
    text = t;
}

// The wake-up is given under the lock: the caller (a reactor or keep-alive
// thread) is then done with the condition variable when it lets the lock
// go, and Terminate, which takes the same lock, cannot destroy it under
// that caller. After Terminate a Resume does nothing.
void WarningThread::Resume() {
    std::lock_guard g(lock_);
    if (terminated_) return;
    ++resumes_;
    wake_.notify_one();
}

void WarningThread::Terminate() {
    {
        std::lock_guard g(lock_);
        terminated_ = true;
        wake_.notify_one();
    }
    if (thread_.joinable()) Z::join_pumping(thread_, finished_);
}

void WarningThread::Execute() {
    for (;;) {
        uint8_t c;
        std::string t;
        {
            std::unique_lock g(lock_);
            wake_.wait(g, [this] { return terminated_ || resumes_ > 0; });
            if (terminated_) break;
            resumes_ = 0;
            delivering_ = true;
            c = code;
            t = text;
        }
        TThread::Synchronize([&] {
            ACE_DEBUG((LM_INFO, ACE_TEXT("-- %t -- [%T] WarningThread : %d, %s\n"), c, t.c_str()));
            Z::run_guarded("WarningThread::handleErrMsg", [&] {
                if (listener)
                    listener->handleErrMsg(c, t);
                else if (handler_)
                    handler_(c, t);
            });
        });
        std::lock_guard g(lock_);
        delivering_ = false;
    }
    finished_ = true;
}

bool WarningThread::idle() const {
    std::lock_guard g(lock_);
    return resumes_ == 0 && !delivering_;
}
