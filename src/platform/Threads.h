#pragma once
// TThread, Synchronize, ProcessMessages, Sleep and GetTickCount.
//
// The GUI thread is the thread that created the QCoreApplication (or
// QApplication). Synchronize runs a function there and waits; called on the
// GUI thread itself it runs the function directly. When no application
// object exists the function is run directly on the calling thread (tests
// of non-GUI code, tools).
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/SysUtils.h"

class EThread : public Exception {
public:
    using Exception::Exception;
};

class TThread {
public:
    // createSuspended true: Start() (or Resume()) runs Execute later.
    // createSuspended false: C++ cannot run Execute before the derived
    // constructor has finished, and has no hook for "the constructor chain
    // has returned", so the start waits for the creating thread's next step:
    // made on the GUI thread, the next turn of its event loop; made on any
    // other thread, that thread's next call of the thread services (Sleep,
    // Synchronize, Queue, WaitFor, Start/Resume/Suspend, Terminated, or
    // platform::start_created_threads) - never the GUI loop, which may not
    // turn meanwhile. Start() or WaitFor() start it at once from anywhere.
    explicit TThread(bool createSuspended);
    // Terminate + wait when still running (not for FreeOnTerminate threads,
    // which delete themselves). A derived class whose Execute uses its own
    // members should stop it in its own destructor (platform::terminate_and_wait).
    // The wait serves no event: the thread's Synchronize calls are refused
    // (released with false), so a worker blocked in one cannot deadlock it.
    virtual ~TThread();
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    void Start();
    // Starts a thread made suspended, or lets a suspended one go on. A Resume
    // that comes while the thread is still running (before it suspends
    // itself) is kept, so the next Suspend returns at once: a wake-up is
    // never lost between a worker's last step and its Suspend.
    void Resume();
    // Called by the thread itself: it waits until Resume (or until it is
    // destroyed, which resumes it with Terminated set). Called by another
    // thread: the thread stops at its next call of Terminated(), Sleep or
    // Synchronize until resumed (a thread cannot be stopped safely at an
    // arbitrary point on Linux).
    void Suspend();
    bool Suspended() const;
    void Terminate() { terminated_.store(true); }
    bool Terminated() const;
    // Waits until Execute has returned; returns ReturnValue. On the GUI
    // thread it runs this thread's own Synchronize calls while it waits (as
    // the VCL's WaitFor does), and nothing else: no other thread's call, no
    // timer, no input. Throws EThread from the thread itself or on a
    // FreeOnTerminate thread.
    int WaitFor();
    bool Finished() const { return finished_.load(); }

    // Set before Start: the object deletes itself after Execute returns.
    bool FreeOnTerminate = false;
    int ReturnValue = 0;
    std::function<void(TThread*)> OnTerminate;  // run on the GUI thread after Execute (through Synchronize)

    // Runs fn on the GUI thread and waits. Returns true when fn ran; false
    // when the program is shutting down and fn was not run (the caller
    // should then leave its loop). Shutting down starts with
    // platform::shutdown_synchronize(), the application's aboutToQuit, or the
    // destruction of the application object; a worker already waiting is
    // released at that moment. An exception thrown by fn is caught on the
    // GUI thread and rethrown here, in the calling thread.
    static bool Synchronize(const std::function<void()>& fn);

    // Posts fn to the GUI thread without waiting (dropped during shutdown;
    // run at once on the GUI thread). Its exceptions are written to stderr.
    static void Queue(const std::function<void()>& fn);

    // An exception escaping Execute is kept here (the thread then ends).
    std::exception_ptr FatalException;

protected:
    virtual void Execute() = 0;

private:
    struct Control;
    friend struct ThreadAccess;
    void run();
    void wait_finished();
    // On the thread itself: waits while a suspension is asked for.
    void honourSuspension() const;
    void park(std::unique_lock<std::mutex>& lock) const;
    std::shared_ptr<Control> control_;
    std::mutex start_mutex_;
    std::mutex finish_mutex_;
    std::condition_variable finish_cv_;
    std::thread thread_;
    std::atomic<bool> terminated_{false};
    std::atomic<bool> finished_{false};
    std::atomic<bool> started_{false};
    mutable std::mutex suspend_mutex_;
    mutable std::condition_variable suspend_cv_;
    mutable std::atomic<bool> suspend_requested_{false};
    mutable bool suspended_ = false;            // under suspend_mutex_
    mutable bool resume_pending_ = false;       // under suspend_mutex_
    std::atomic<std::thread::id> thread_id_{};  // set by Start
};

// Milliseconds since an arbitrary start (monotonic), wrapping as the Win32 call.
uint32_t GetTickCount();
uint64_t GetTickCount64();
void Sleep(uint32_t ms);

namespace platform {

// True on the GUI thread (or when there is no application object yet and
// this is the main thread).
bool is_gui_thread();

// Starts the TThread(false) objects the calling thread has made since its
// last call (see TThread's constructor). Call it after making one on a
// worker thread that then waits on something of its own.
void start_created_threads();

// Processes pending events of the calling thread's event loop (what
// Application->ProcessMessages does), including Synchronize requests when
// called on the GUI thread. Safe without an application object.
void process_messages();

// From now on Synchronize returns false at once, and every worker blocked
// in Synchronize is released with false. Called by the shutdown sequence;
// also done automatically when the QCoreApplication is about to quit.
void shutdown_synchronize();
bool synchronize_shut_down();
// Re-arms Synchronize after shutdown_synchronize (tests, a new application object).
void reset_synchronize();
// How many Synchronize calls of other threads are queued for the GUI thread
// and not yet run or released: a test knows by it that a worker is blocked.
int synchronize_calls_waiting();

}  // namespace platform
