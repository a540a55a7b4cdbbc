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
    // constructor has finished, so the thread starts at the next turn of the
    // GUI event loop, or at once when Start() or WaitFor() is called first.
    // Without an application object, call Start().
    explicit TThread(bool createSuspended);
    // Terminate + wait when still running (not for FreeOnTerminate threads,
    // which delete themselves). A derived class whose Execute uses its own
    // members should Terminate() and WaitFor() in its own destructor. On the GUI thread the wait keeps serving
    // Synchronize calls, so a worker blocked in Synchronize cannot deadlock it.
    virtual ~TThread();
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    void Start();
    void Resume() { Start(); }
    void Terminate() { terminated_.store(true); }
    bool Terminated() const { return terminated_.load(); }
    // Waits until Execute has returned; returns ReturnValue. On the GUI
    // thread it serves Synchronize calls while it waits (as the VCL's
    // WaitFor does). Throws EThread from the thread itself or on a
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
    void run();
    void wait_finished();
    std::shared_ptr<Control> control_;
    std::mutex start_mutex_;
    std::mutex finish_mutex_;
    std::condition_variable finish_cv_;
    std::thread thread_;
    std::atomic<bool> terminated_{false};
    std::atomic<bool> finished_{false};
    std::atomic<bool> started_{false};
};

// Milliseconds since an arbitrary start (monotonic), wrapping as the Win32 call.
uint32_t GetTickCount();
uint64_t GetTickCount64();
void Sleep(uint32_t ms);

namespace platform {

// True on the GUI thread (or when there is no application object yet and
// this is the main thread).
bool is_gui_thread();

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

}  // namespace platform
