#include "platform/Threads.h"

#include "platform/ThreadStop.h"
#include "platform/Wait.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Serves the GUI thread's events until pred holds or the time is up.
template <typename Pred>
bool pump_until(Pred pred, int timeout_ms = 5000) {
    const uint64_t end = GetTickCount64() + static_cast<uint64_t>(timeout_ms);
    while (!pred()) {
        if (GetTickCount64() > end) return false;
        platform::process_messages();
        Sleep(1);
    }
    return true;
}

class SynchronizeTest : public testing::Test {
protected:
    void TearDown() override {
        platform::reset_synchronize();
        platform::process_messages();
    }
};

TEST_F(SynchronizeTest, SeveralWorkersWhileTheGuiThreadIsBusy) {
    const QThread* gui = QCoreApplication::instance()->thread();
    int counter = 0;  // deliberately unguarded: only the GUI thread may touch it
    std::atomic<int> off_gui{0};
    std::atomic<int> done{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                bool ran = TThread::Synchronize([&] {
                    if (QThread::currentThread() != gui) ++off_gui;
                    ++counter;
                });
                EXPECT_TRUE(ran);
            }
            ++done;
        });
    // The GUI thread is busy: nothing may run yet.
    Sleep(100);
    EXPECT_EQ(counter, 0);
    EXPECT_TRUE(pump_until([&] { return done == 4; }));
    for (auto& t : workers) t.join();
    EXPECT_EQ(counter, 200);
    EXPECT_EQ(off_gui, 0);
}

TEST_F(SynchronizeTest, RunsDirectlyOnTheGuiThread) {
    bool ran = false;
    EXPECT_TRUE(TThread::Synchronize([&] { ran = true; }));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(platform::is_gui_thread());
}

TEST_F(SynchronizeTest, AnExceptionReachesTheCallingWorker) {
    std::string caught;
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        try {
            TThread::Synchronize([] { throw std::runtime_error("bad quote"); });
        } catch (const std::runtime_error& e) {
            caught = e.what();
        }
        finished = true;
    });
    EXPECT_TRUE(pump_until([&] { return finished.load(); }));
    worker.join();
    EXPECT_EQ(caught, "bad quote");
}

TEST_F(SynchronizeTest, ShutdownReleasesABlockedWorkerWithoutRunningIt) {
    std::atomic<int> result{-1};
    std::atomic<bool> ran{false};
    std::thread worker([&] { result = TThread::Synchronize([&] { ran = true; }) ? 1 : 0; });
    Sleep(50);  // the worker is now waiting for the GUI thread, which does not serve it
    EXPECT_EQ(result, -1);
    platform::shutdown_synchronize();
    worker.join();  // would hang if the worker were not released
    EXPECT_EQ(result, 0);
    platform::process_messages();  // the queued call, served late, must not run
    EXPECT_FALSE(ran);
    // Later calls return at once.
    std::thread late([&] { result = TThread::Synchronize([&] { ran = true; }) ? 1 : 0; });
    late.join();
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(platform::synchronize_shut_down());
}

// A worker stopped during a teardown: its waiting call is refused (never
// run), and nothing else (another worker's queued call) is served meanwhile.
TEST_F(SynchronizeTest, JoiningAWorkerRefusesItsCallsAndServesNothingElse) {
    std::atomic<int> result{-1};
    std::atomic<bool> asking{false}, ran{false}, other_ran{false};
    std::thread worker([&] {
        asking = true;
        result = TThread::Synchronize([&] { ran = true; }) ? 1 : 0;
    });
    std::thread other([&] { TThread::Queue([&] { other_ran = true; }); });
    other.join();
    while (!asking) Sleep(1);
    Sleep(20);  // the worker now waits for the GUI thread
    platform::join_refusing_synchronize(worker);
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(ran);
    EXPECT_FALSE(other_ran);
    // Afterwards the loop serves the rest, and the refused call stays unrun.
    EXPECT_TRUE(pump_until([&] { return other_ran.load(); }));
    EXPECT_FALSE(ran);
    // A new worker is served as before.
    std::atomic<bool> again{false};
    std::thread next([&] { TThread::Synchronize([&] { again = true; }); });
    EXPECT_TRUE(pump_until([&] { return again.load(); }));
    next.join();
}

TEST_F(SynchronizeTest, QueueDoesNotWait) {
    std::atomic<bool> ran{false};
    std::thread worker([&] { TThread::Queue([&] { ran = true; }); });
    worker.join();
    EXPECT_FALSE(ran);
    EXPECT_TRUE(pump_until([&] { return ran.load(); }));
}

class CountingThread : public TThread {
public:
    explicit CountingThread(bool suspended, std::atomic<int>* destroyed = nullptr)
            : TThread(suspended), destroyed_(destroyed) {}
    ~CountingThread() override {
        Terminate();
        if (destroyed_) ++*destroyed_;
    }
    std::atomic<int> loops{0};
    std::atomic<bool> gui_side{false};
    bool sync_in_loop = false;
    bool throw_in_execute = false;

protected:
    void Execute() override {
        if (throw_in_execute) throw std::runtime_error("failed");
        while (!Terminated()) {
            ++loops;
            if (sync_in_loop) Synchronize([this] { gui_side = platform::is_gui_thread(); });
            Sleep(1);
        }
        ReturnValue = 7;
    }

private:
    std::atomic<int>* destroyed_;
};

TEST(TThreadLifecycle, SuspendedStartTerminateWaitFor) {
    CountingThread t(true);
    Sleep(20);
    EXPECT_EQ(t.loops, 0);  // created suspended
    t.Start();
    EXPECT_TRUE(pump_until([&] { return t.loops > 3; }));
    EXPECT_FALSE(t.Finished());
    t.Terminate();
    EXPECT_EQ(t.WaitFor(), 7);
    EXPECT_TRUE(t.Finished());
}

TEST(TThreadLifecycle, NotSuspendedStartsOnceTheEventLoopTurns) {
    CountingThread t(false);
    EXPECT_TRUE(pump_until([&] { return t.loops > 0; }));
    t.Terminate();
    EXPECT_EQ(t.WaitFor(), 7);
}

// A worker (the reactor) makes a running thread while the GUI thread is busy
// elsewhere: it must not wait for the GUI loop to turn.
TEST(TThreadLifecycle, NotSuspendedMadeOnAWorkerStartsWithoutTheGuiLoop) {
    std::atomic<bool> started{false};
    CountingThread* t = nullptr;
    std::thread worker([&] {
        t = new CountingThread(false);
        const uint64_t end = GetTickCount64() + 5000;
        while (t->loops == 0 && GetTickCount64() < end) Sleep(5);
        started = t->loops > 0;
    });
    worker.join();  // the GUI thread serves no events meanwhile
    EXPECT_TRUE(started);
    delete t;
}

// The warning thread's way: deliver, suspend itself, deliver again per Resume.
class DeliveringThread : public TThread {
public:
    DeliveringThread() : TThread(true) {}
    ~DeliveringThread() override { Terminate(); }
    std::atomic<int> delivered{0};

protected:
    void Execute() override {
        while (!Terminated()) {
            ++delivered;
            Suspend();
        }
    }
};

TEST(TThreadLifecycle, ASelfSuspendedThreadDeliversOncePerResume) {
    DeliveringThread t;
    EXPECT_TRUE(t.Suspended());  // made suspended
    t.Resume();
    EXPECT_TRUE(pump_until([&] { return t.delivered == 1 && t.Suspended(); }));
    Sleep(20);
    EXPECT_EQ(t.delivered, 1);  // parked until resumed
    for (int i = 2; i <= 4; ++i) {
        t.Resume();
        EXPECT_TRUE(pump_until([&] { return t.delivered == i && t.Suspended(); })) << i;
    }
    // Destroying a parked thread lets it see Terminated and end.
}

TEST(TThreadLifecycle, SuspendFromAnotherThreadHoldsItAtItsNextCheck) {
    CountingThread t(true);
    t.Start();
    EXPECT_TRUE(pump_until([&] { return t.loops > 2; }));
    t.Suspend();
    EXPECT_TRUE(pump_until([&] { return t.Suspended(); }));
    const int held_at = t.loops;
    Sleep(30);
    EXPECT_EQ(t.loops, held_at);
    t.Resume();
    EXPECT_TRUE(pump_until([&] { return t.loops > held_at + 2; }));
    t.Terminate();
    EXPECT_EQ(t.WaitFor(), 7);
}

TEST(TThreadLifecycle, WaitForOnTheGuiThreadServesSynchronize) {
    // The worker synchronises in every loop; WaitFor on the GUI thread must
    // keep serving it or both would wait for each other forever.
    CountingThread t(true);
    t.sync_in_loop = true;
    t.Start();
    EXPECT_TRUE(pump_until([&] { return t.loops > 2; }));
    t.Terminate();
    EXPECT_EQ(t.WaitFor(), 7);
    EXPECT_TRUE(t.gui_side);
}

TEST(TThreadLifecycle, DestroyingARunningSynchronizingThreadDoesNotHang) {
    std::atomic<int> destroyed{0};
    auto* t = new CountingThread(true, &destroyed);
    t->sync_in_loop = true;
    t->Start();
    EXPECT_TRUE(pump_until([&] { return t->loops > 2; }));
    delete t;
    EXPECT_EQ(destroyed, 1);
}

// A board going frees its refresh thread half destroyed: neither freeing a
// thread nor WaitFor may serve another thread's call into it meanwhile.
TEST(TThreadLifecycle, WaitingForAThreadServesNoOtherThreadsCalls) {
    for (const bool by_delete : {true, false}) {
        SCOPED_TRACE(by_delete ? "delete" : "WaitFor");
        auto* t = new CountingThread(true);
        t->sync_in_loop = true;
        t->Start();
        ASSERT_TRUE(pump_until([&] { return t->loops > 2; }));
        std::atomic<bool> asking{false}, other_ran{false}, other_done{false};
        std::thread other([&] {
            asking = true;
            TThread::Synchronize([&] { other_ran = true; });
            other_done = true;
        });
        while (!asking) Sleep(1);
        Sleep(20);  // the other worker now waits for the GUI thread
        if (by_delete) {
            delete t;  // its own pending call is refused, not run
        } else {
            t->Terminate();
            EXPECT_EQ(t->WaitFor(), 7);
            delete t;
        }
        EXPECT_FALSE(other_ran);
        EXPECT_TRUE(pump_until([&] { return other_done.load(); }));
        other.join();
        EXPECT_TRUE(other_ran) << "served by the event loop afterwards";
    }
}

TEST(TThreadLifecycle, TerminateAndWaitEndsASynchronizingThreadWithoutRunningItsCall) {
    CountingThread t(true);
    t.sync_in_loop = true;
    t.Start();
    ASSERT_TRUE(pump_until([&] { return t.loops > 2; }));
    t.gui_side = false;
    platform::terminate_and_wait(t);
    EXPECT_TRUE(t.Finished());
    EXPECT_FALSE(t.gui_side) << "its last call was refused";
    CountingThread never_started(true);
    platform::terminate_and_wait(never_started);
    EXPECT_TRUE(never_started.Terminated());
}

TEST(TThreadLifecycle, FreeOnTerminateDeletesItselfAfterOnTerminate) {
    std::atomic<int> destroyed{0};
    std::atomic<bool> on_terminate_gui{false};
    auto* t = new CountingThread(true, &destroyed);
    t->FreeOnTerminate = true;
    t->OnTerminate = [&](TThread*) { on_terminate_gui = platform::is_gui_thread(); };
    t->Start();
    EXPECT_TRUE(pump_until([&] { return t->loops > 0; }));
    EXPECT_THROW(t->WaitFor(), EThread);  // it may be gone by the time WaitFor would return
    t->Terminate();
    EXPECT_TRUE(pump_until([&] { return destroyed == 1; }));
    EXPECT_TRUE(on_terminate_gui);
}

TEST(TThreadLifecycle, AnExceptionInExecuteIsKept) {
    CountingThread t(true);
    t.throw_in_execute = true;
    t.Start();
    t.WaitFor();
    ASSERT_TRUE(t.FatalException);
    EXPECT_THROW(std::rethrow_exception(t.FatalException), std::runtime_error);
}

// A pause on the GUI thread keeps its events served: a timer due during the
// pause fires within it, and a condition that turns true ends it early.
TEST(WaitServingEvents, TheGuiThreadServesItsEventsAndEndsWhenReady) {
    bool fired = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] { fired = true; });
    timer.start(20);
    EXPECT_FALSE(platform::wait_serving_events(200));
    EXPECT_TRUE(fired) << "the timer waited for the end of the pause";

    std::atomic<bool> ready{false};
    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        ready = true;
    });
    const uint64_t start = GetTickCount64();
    EXPECT_TRUE(platform::wait_serving_events(10000, [&] { return ready.load(); }));
    EXPECT_LT(GetTickCount64() - start, 5000u) << "the pause ran on after its condition held";
    setter.join();
    EXPECT_TRUE(platform::wait_serving_events(10000, [] { return true; }));
}

// Elsewhere it only sleeps: the GUI thread's timers are not run by a worker.
TEST(WaitServingEvents, AWorkerSleepsAndServesNoGuiEvents) {
    bool fired = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] { fired = true; });
    timer.start(0);
    bool answer = true;
    uint64_t waited = 0;
    std::thread worker([&] {
        const uint64_t start = GetTickCount64();
        answer = platform::wait_serving_events(60);
        waited = GetTickCount64() - start;
    });
    worker.join();
    EXPECT_FALSE(answer);
    EXPECT_GE(waited, 59u);
    EXPECT_FALSE(fired);
    pump_until([&] { return fired; });
    EXPECT_TRUE(fired);
}

TEST(Clocks, TickCountIsMonotonicAndSleepWaits) {
    const uint32_t a = GetTickCount();
    Sleep(30);
    const uint32_t b = GetTickCount();
    EXPECT_GE(b - a, 29u);
    EXPECT_LT(b - a, 2000u);
}

}  // namespace
