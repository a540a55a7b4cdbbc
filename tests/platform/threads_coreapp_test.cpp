// Synchronize under a bare QCoreApplication (no GUI), and a worker blocked
// in Synchronize while that application object goes away: this program
// makes and destroys its own application objects, so it has its own main.
#include "platform/Threads.h"

#include "support/test_home.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

int argc_ = 1;
char arg0_[] = "threads_coreapp_test";
char* argv_[] = {arg0_, nullptr};

// Until a worker's call is queued in Synchronize, the calling thread serving
// nothing meanwhile; false when none came within a minute.
bool until_a_call_waits() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (platform::synchronize_calls_waiting() < 1) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(SynchronizeCoreApp, WorksWithAnEventLoop) {
    QCoreApplication app(argc_, argv_);
    platform::reset_synchronize();
    std::atomic<int> sum{0};
    std::atomic<bool> on_gui{true};
    std::thread worker([&] {
        for (int i = 1; i <= 10; ++i)
            TThread::Synchronize([&, i] {
                sum += i;
                if (!platform::is_gui_thread()) on_gui = false;
            });
        TThread::Queue([] { QCoreApplication::quit(); });
    });
    QTimer::singleShot(10000, [] { QCoreApplication::exit(1); });  // a safety net, not a wait
    EXPECT_EQ(app.exec(), 0);
    worker.join();
    EXPECT_EQ(sum, 55);
    EXPECT_TRUE(on_gui);
}

TEST(SynchronizeCoreApp, QuittingReleasesAWorkerBlockedInSynchronize) {
    QCoreApplication app(argc_, argv_);
    platform::reset_synchronize();
    std::atomic<int> result{-1};
    std::atomic<bool> ran{false};
    std::atomic<bool> queued{false};
    std::thread worker;
    QTimer::singleShot(0, [&] {
        worker = std::thread([&] { result = TThread::Synchronize([&] { ran = true; }) ? 1 : 0; });
        // The GUI thread stays busy until it quits, never serving the worker.
        queued = until_a_call_waits();
        QCoreApplication::quit();
    });
    app.exec();  // aboutToQuit: the worker is released
    worker.join();
    EXPECT_TRUE(queued);
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(ran);
}

TEST(SynchronizeCoreApp, DestroyingTheApplicationReleasesABlockedWorker) {
    auto app = std::make_unique<QCoreApplication>(argc_, argv_);
    platform::reset_synchronize();
    std::atomic<int> result{-1};
    std::atomic<bool> ran{false};
    std::thread worker([&] { result = TThread::Synchronize([&] { ran = true; }) ? 1 : 0; });
    EXPECT_TRUE(until_a_call_waits());
    EXPECT_EQ(result, -1);  // still blocked: nobody serves the GUI thread
    app.reset();            // without exec() or quit(): the posted call is dropped
    worker.join();
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(ran);
    // Without an application object a call runs directly; a new object re-arms.
    auto again = std::make_unique<QCoreApplication>(argc_, argv_);
    std::atomic<bool> finished{false};
    std::thread second([&] {
        result = TThread::Synchronize([&] { ran = true; }) ? 1 : 0;
        finished = true;
    });
    while (!finished) QCoreApplication::processEvents();
    second.join();
    EXPECT_EQ(result, 1);
}

}  // namespace

int main(int argc, char** argv) {
    testsupport::make_test_home();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
