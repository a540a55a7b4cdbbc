#include "platform/Threads.h"
#include "platform/Wait.h"

#include "platform/ThreadStop.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

namespace {

const std::thread::id main_thread_id = std::this_thread::get_id();

// One Synchronize call waiting for the GUI thread.
struct Request {
    std::function<void()> fn;
    std::mutex m;
    std::condition_variable cv;
    enum State { Pending, Running, Done, Cancelled } state = Pending;
    std::exception_ptr error;
    std::thread::id origin;  // the thread that waits for it

    // Pending -> Cancelled, waking the worker; a running or finished call is
    // left alone.
    void cancel() {
        std::lock_guard<std::mutex> lock(m);
        if (state == Pending) {
            state = Cancelled;
            cv.notify_all();
        }
    }
};

// Travels inside the posted event. When Qt drops the event without running
// it (the application object is destroyed with events still queued), the
// last copy of the guard dies and releases the waiting worker.
struct RequestGuard {
    std::shared_ptr<Request> req;
    ~RequestGuard() {
        if (req) req->cancel();
    }
};

struct SyncState {
    std::mutex m;
    bool explicit_shutdown = false;  // shutdown_synchronize()
    bool app_gone = false;           // the hooked application quit or was destroyed
    QCoreApplication* hooked = nullptr;
    std::list<std::weak_ptr<Request>> pending;
    // Threads being stopped: their calls are refused, never run.
    std::vector<std::thread::id> refused;
};

SyncState& state() {
    static SyncState* s = new SyncState;  // never destroyed: workers may outlive static destruction
    return *s;
}

void cancel_all_locked(SyncState& s) {
    for (auto& w : s.pending)
        if (auto r = w.lock()) r->cancel();
    s.pending.clear();
}

void on_app_ending() {
    SyncState& s = state();
    std::lock_guard<std::mutex> lock(s.m);
    s.app_gone = true;
    cancel_all_locked(s);
}

// Connects the shutdown signals of the current application object once.
// Called with the state mutex held.
void hook_app_locked(SyncState& s, QCoreApplication* app) {
    if (s.hooked == app) return;
    s.hooked = app;
    s.app_gone = false;  // a new application object: Synchronize works again
    QObject::connect(app, &QCoreApplication::aboutToQuit, [] { on_app_ending(); });
    QObject::connect(app, &QObject::destroyed, [] {
        on_app_ending();
        std::lock_guard<std::mutex> lock(state().m);
        state().hooked = nullptr;
    });
}

bool shut_down_locked(const SyncState& s) { return s.explicit_shutdown || s.app_gone; }

bool refused_locked(const SyncState& s, std::thread::id origin) {
    return std::find(s.refused.begin(), s.refused.end(), origin) != s.refused.end();
}

// Runs a waiting call on the GUI thread, unless it was cancelled or already
// ran (a call is served either from the event queue or by a WaitFor).
void run_request(Request& r) {
    {
        std::lock_guard<std::mutex> l(r.m);
        if (r.state != Request::Pending) return;
        r.state = Request::Running;
    }
    try {
        r.fn();
    } catch (...) {
        r.error = std::current_exception();
    }
    std::lock_guard<std::mutex> l(r.m);
    r.state = Request::Done;
    r.cv.notify_all();
}

// The calls of that thread still waiting.
std::vector<std::shared_ptr<Request>> requests_of(SyncState& s, std::thread::id origin) {
    std::vector<std::shared_ptr<Request>> found;
    for (auto& w : s.pending)
        if (auto r = w.lock(); r && r->origin == origin) found.push_back(r);
    return found;
}

// Runs, here on the GUI thread, the calls of that one thread still waiting;
// nothing of any other thread or source.
void serve_requests_of(std::thread::id origin) {
    std::vector<std::shared_ptr<Request>> mine;
    {
        SyncState& s = state();
        std::lock_guard<std::mutex> lock(s.m);
        mine = requests_of(s, origin);
    }
    for (auto& r : mine) run_request(*r);
}

void refuse_requests_of(std::thread::id origin) {
    SyncState& s = state();
    std::lock_guard<std::mutex> lock(s.m);
    s.refused.push_back(origin);
    for (auto& r : requests_of(s, origin)) r->cancel();
}

void allow_requests_of(std::thread::id origin) {
    SyncState& s = state();
    std::lock_guard<std::mutex> lock(s.m);
    auto it = std::find(s.refused.begin(), s.refused.end(), origin);
    if (it != s.refused.end()) s.refused.erase(it);
}

// TThread(false) objects made on this (non-GUI) thread, to start at its next
// call of the thread services, once their constructors have returned.
thread_local std::vector<std::function<void()>> t_created_threads;

void run_queued(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "TThread::Queue: exception: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "TThread::Queue: unknown exception\n");
    }
}

}  // namespace

// ---------------------------------------------------------------- Synchronize

// The running TThread object of the calling thread, if any.
thread_local const TThread* t_current_thread = nullptr;

struct ThreadAccess {
    static void honour(const TThread* t) { t->honourSuspension(); }
    // Waits until Execute (and OnTerminate) returned, serving nothing.
    static void wait_quietly(TThread& t) {
        std::unique_lock<std::mutex> lock(t.finish_mutex_);
        t.finish_cv_.wait(lock, [&] { return t.finished_.load(); });
    }
    static void terminate_and_wait(TThread& t) {
        platform::start_created_threads();
        if (t.FreeOnTerminate) throw EThread("terminate_and_wait on a FreeOnTerminate thread");
        t.Terminate();
        std::thread::id id;
        {
            std::lock_guard<std::mutex> lock(t.start_mutex_);
            if (!t.thread_.joinable()) return;  // never started: nothing runs
            id = t.thread_.get_id();
        }
        if (id == std::this_thread::get_id()) throw EThread("A thread cannot wait for itself");
        refuse_requests_of(id);
        wait_quietly(t);
        // Execute and OnTerminate have returned: it asks nothing more.
        allow_requests_of(id);
    }
};

void thread_service_step() {
    platform::start_created_threads();
    if (t_current_thread) ThreadAccess::honour(t_current_thread);
}

bool TThread::Synchronize(const std::function<void()>& fn) {
    thread_service_step();
    SyncState& s = state();
    auto req = std::make_shared<Request>();
    req->fn = fn;
    req->origin = std::this_thread::get_id();
    {
        std::unique_lock<std::mutex> lock(s.m);
        QCoreApplication* app = QCoreApplication::instance();
        if (app) hook_app_locked(s, app);
        if (shut_down_locked(s) || refused_locked(s, req->origin)) return false;
        if (!app || app->thread() == QThread::currentThread()) {
            lock.unlock();
            fn();
            return true;
        }
        s.pending.push_back(req);
        auto guard = std::make_shared<RequestGuard>();
        guard->req = req;
        QMetaObject::invokeMethod(
                app,
                [guard] {
                    // The queue hands the call over under Qt's own locks,
                    // which a thread checker cannot see; the lock the caller
                    // held while queueing makes the hand-over visible.
                    { std::lock_guard<std::mutex> seen(state().m); }
                    run_request(*guard->req);
                },
                Qt::QueuedConnection);
    }
    bool ran;
    {
        std::unique_lock<std::mutex> lock(req->m);
        req->cv.wait(lock, [&] { return req->state == Request::Done || req->state == Request::Cancelled; });
        ran = req->state == Request::Done;
    }
    {
        std::lock_guard<std::mutex> lock(s.m);
        s.pending.remove_if([&](const std::weak_ptr<Request>& w) {
            auto p = w.lock();
            return !p || p == req;
        });
    }
    if (ran && req->error) std::rethrow_exception(req->error);
    return ran;
}

void TThread::Queue(const std::function<void()>& fn) {
    platform::start_created_threads();
    SyncState& s = state();
    std::unique_lock<std::mutex> lock(s.m);
    QCoreApplication* app = QCoreApplication::instance();
    if (app) hook_app_locked(s, app);
    if (shut_down_locked(s)) return;
    if (!app || app->thread() == QThread::currentThread()) {
        lock.unlock();
        run_queued(fn);
        return;
    }
    QMetaObject::invokeMethod(
            app, [fn] { run_queued(fn); }, Qt::QueuedConnection);
}

// ---------------------------------------------------------------- TThread

struct TThread::Control {
    std::mutex m;
    TThread* self = nullptr;  // cleared by the destructor
};

TThread::TThread(bool createSuspended) : control_(std::make_shared<Control>()) {
    control_->self = this;
    if (createSuspended) return;
    // The derived object is not complete yet: start once the constructor
    // chain has returned (or at once through Start()/WaitFor()).
    std::weak_ptr<Control> weak = control_;
    auto deferred = [weak] {
        auto c = weak.lock();
        if (!c) return;
        std::lock_guard<std::mutex> lock(c->m);
        if (c->self) c->self->Start();
    };
    QCoreApplication* app = QCoreApplication::instance();
    if (app && platform::is_gui_thread())
        QMetaObject::invokeMethod(app, deferred, Qt::QueuedConnection);
    else
        t_created_threads.push_back(deferred);
}

TThread::~TThread() {
    {
        std::lock_guard<std::mutex> lock(control_->m);
        control_->self = nullptr;
    }
    // A suspended thread is let go, to see Terminated and end.
    Terminate();
    {
        std::lock_guard<std::mutex> lock(suspend_mutex_);
        suspend_requested_.store(false);
        resume_pending_ = true;
        suspend_cv_.notify_all();
    }
    std::lock_guard<std::mutex> lock(start_mutex_);
    if (thread_.joinable()) {
        if (thread_.get_id() == std::this_thread::get_id()) {
            thread_.detach();
        } else {
            // Nothing is served while it ends: what it still hands to the
            // GUI thread would reach an owner that is going.
            const std::thread::id id = thread_.get_id();
            refuse_requests_of(id);
            start_mutex_.unlock();
            ThreadAccess::wait_quietly(*this);
            start_mutex_.lock();
            thread_.join();
            allow_requests_of(id);
        }
    }
}

void TThread::Start() {
    platform::start_created_threads();
    std::lock_guard<std::mutex> lock(start_mutex_);
    if (started_.exchange(true)) return;
    thread_ = std::thread([this] { run(); });
    thread_id_.store(thread_.get_id());
}

void TThread::Resume() {
    platform::start_created_threads();
    if (!started_.load()) {
        Start();
        return;
    }
    std::lock_guard<std::mutex> lock(suspend_mutex_);
    // A stop asked from outside and not yet reached is simply called off.
    if (suspend_requested_.exchange(false) && !suspended_) return;
    resume_pending_ = true;
    suspend_cv_.notify_all();
}

void TThread::Suspend() {
    platform::start_created_threads();
    if (std::this_thread::get_id() != thread_id_.load()) {
        suspend_requested_.store(true);
        return;
    }
    std::unique_lock<std::mutex> lock(suspend_mutex_);
    park(lock);
}

void TThread::park(std::unique_lock<std::mutex>& lock) const {
    if (resume_pending_) {  // resumed before it got here
        resume_pending_ = false;
        return;
    }
    suspended_ = true;
    suspend_cv_.wait(lock, [&] { return resume_pending_; });
    resume_pending_ = false;
    suspended_ = false;
}

bool TThread::Suspended() const {
    if (!started_.load()) return true;
    std::lock_guard<std::mutex> lock(suspend_mutex_);
    return suspended_;
}

bool TThread::Terminated() const {
    thread_service_step();
    return terminated_.load();
}

void TThread::honourSuspension() const {
    if (!suspend_requested_.load() || std::this_thread::get_id() != thread_id_.load()) return;
    std::unique_lock<std::mutex> lock(suspend_mutex_);
    if (!suspend_requested_.exchange(false)) return;
    park(lock);
}

void TThread::run() {
    {
        // Wait until Start() has stored thread_.
        std::lock_guard<std::mutex> lock(start_mutex_);
    }
    t_current_thread = this;
    try {
        Execute();
    } catch (...) {
        FatalException = std::current_exception();
    }
    t_current_thread = nullptr;
    if (OnTerminate) {
        try {
            Synchronize([this] { OnTerminate(this); });
        } catch (...) {
            if (!FatalException) FatalException = std::current_exception();
        }
    }
    if (FreeOnTerminate) {
        {
            std::lock_guard<std::mutex> lock(start_mutex_);
            thread_.detach();
        }
        finished_.store(true);
        delete this;
        return;
    }
    std::lock_guard<std::mutex> lock(finish_mutex_);
    finished_.store(true);
    finish_cv_.notify_all();
}

int TThread::WaitFor() {
    platform::start_created_threads();
    if (FreeOnTerminate) throw EThread("WaitFor on a FreeOnTerminate thread");
    Start();
    {
        std::lock_guard<std::mutex> lock(start_mutex_);
        if (thread_.get_id() == std::this_thread::get_id()) throw EThread("A thread cannot wait for itself");
    }
    wait_finished();
    return ReturnValue;
}

void TThread::wait_finished() {
    std::unique_lock<std::mutex> lock(finish_mutex_);
    if (!platform::is_gui_thread() || !QCoreApplication::instance()) {
        finish_cv_.wait(lock, [&] { return finished_.load(); });
        return;
    }
    // The worker may be waiting in Synchronize for this very thread: its own
    // calls are run here, and nothing else (no other thread's call, no timer,
    // no input), so the wait cannot deliver into a form of another source.
    const std::thread::id id = thread_id_.load();
    while (!finish_cv_.wait_for(lock, std::chrono::milliseconds(5), [&] { return finished_.load(); })) {
        lock.unlock();
        serve_requests_of(id);
        lock.lock();
    }
}

// ---------------------------------------------------------------- clocks

uint64_t GetTickCount64() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec / 1000000);
}

uint32_t GetTickCount() { return static_cast<uint32_t>(GetTickCount64()); }

void Sleep(uint32_t ms) {
    thread_service_step();
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// ---------------------------------------------------------------- platform

namespace platform {

bool is_gui_thread() {
    QCoreApplication* app = QCoreApplication::instance();
    if (app) return app->thread() == QThread::currentThread();
    return std::this_thread::get_id() == main_thread_id;
}

void start_created_threads() {
    if (t_created_threads.empty()) return;
    std::vector<std::function<void()>> starts;
    starts.swap(t_created_threads);
    for (auto& start : starts) start();
}

void process_messages() {
    start_created_threads();
    if (!QCoreApplication::instance()) return;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool wait_serving_events(int ms, const std::function<bool()>& ready) {
    const auto done = [&ready] { return ready && ready(); };
    if (done()) return true;
    const uint64_t until = GetTickCount64() + static_cast<uint64_t>(std::max(ms, 0));
    const bool serve = QCoreApplication::instance() && is_gui_thread();
    for (uint64_t now = GetTickCount64(); now < until; now = GetTickCount64()) {
        // Short steps, so a ready() that turns true without an event of its
        // own (another thread's flag) is seen within a few milliseconds.
        const int step = static_cast<int>(std::min<uint64_t>(until - now, 10));
        if (serve) {
            start_created_threads();
            QEventLoop loop;
            QTimer::singleShot(step, &loop, &QEventLoop::quit);
            loop.exec();
        } else {
            thread_service_step();
            std::this_thread::sleep_for(std::chrono::milliseconds(step));
        }
        if (done()) return true;
    }
    return done();
}

void shutdown_synchronize() {
    SyncState& s = state();
    std::lock_guard<std::mutex> lock(s.m);
    s.explicit_shutdown = true;
    cancel_all_locked(s);
}

bool synchronize_shut_down() {
    SyncState& s = state();
    std::lock_guard<std::mutex> lock(s.m);
    return shut_down_locked(s);
}

void join_refusing_synchronize(std::thread& t) {
    if (!t.joinable()) return;
    const std::thread::id id = t.get_id();
    if (id == std::this_thread::get_id()) {
        t.detach();
        return;
    }
    refuse_requests_of(id);
    t.join();
    allow_requests_of(id);
}

void terminate_and_wait(TThread& thread) { ThreadAccess::terminate_and_wait(thread); }

int synchronize_calls_waiting() {
    SyncState& s = state();
    std::lock_guard<std::mutex> lock(s.m);
    int n = 0;
    for (auto& w : s.pending) {
        if (auto r = w.lock()) {
            std::lock_guard<std::mutex> l(r->m);
            n += r->state == Request::Pending;
        }
    }
    return n;
}

void reset_synchronize() {
    SyncState& s = state();
    std::lock_guard<std::mutex> lock(s.m);
    s.explicit_shutdown = false;
    s.app_gone = false;
}

}  // namespace platform
