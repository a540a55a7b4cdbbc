// Notify threads: records reach the listener on the GUI thread, in order,
// once each, and nothing reaches it after stop().
#include "Z/Threads.h"
#include "core/Helpers.h"
#include "listener_fixture.h"
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace {

std::atomic<int> destroyed{0};

class Counted : public InfoTSE {
public:
    explicit Counted(int n) {
        items.push_back(std::make_shared<TSE_Realtick>());
        items[0]->SERIAL = n;
    }
    ~Counted() override { ++destroyed; }
};

}  // namespace

TEST(NotifyThread, RefusedRecordIsOfferedAgainAndDestroyedOnce) {
    destroyed = 0;
    ztest::TestListener listener;
    listener.refuse_next = 3;
    NotifyThread t(&listener);
    auto start = std::chrono::steady_clock::now();
    t.put(std::make_unique<Counted>(1));
    ASSERT_TRUE(ztest::wait_until([&] { return listener.count(0) == 1; }));
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(listener.offers, 4);
    EXPECT_GE(took, std::chrono::milliseconds(140));  // three pauses of 50 ms
    EXPECT_TRUE(ztest::wait_until([&] { return destroyed.load() == 1; }));
    EXPECT_TRUE(listener.on_gui_thread);
    t.stop();
    EXPECT_EQ(destroyed.load(), 1);
}

TEST(NotifyThread, EmptyEntriesAreSkippedAndBurstsKeepTheirOrder) {
    ztest::TestListener listener;
    NotifyThread t(&listener);
    t.put(std::unique_ptr<InfoBase>());
    const int n = 100000;
    for (int i = 1; i <= n; ++i) t.put(std::make_unique<Counted>(i));
    // Generous: under ThreadSanitizer on a loaded machine the burst takes a
    // minute. The wait looks at the offer count, which costs nothing; counting
    // the deliveries on every check scanned the whole list each millisecond,
    // and under ThreadSanitizer that scanning took longer than the burst.
    ASSERT_TRUE(ztest::wait_until([&] { return listener.offers >= n; }, std::chrono::seconds(240)));
    EXPECT_EQ(listener.count(0), n);
    auto d = listener.delivered();
    bool ordered = true;
    for (int i = 0; i < n; ++i) ordered = ordered && d[i].serial == i + 1;
    EXPECT_TRUE(ordered);
    EXPECT_EQ(listener.offers, n);
}

TEST(NotifyThread, StopEndsDeliveryAndFreesWhatIsLeft) {
    destroyed = 0;
    ztest::TestListener listener;
    listener.refuse_next = 1000000;  // never takes anything
    auto t = std::make_unique<NotifyThread>(&listener);
    for (int i = 0; i < 5; ++i) t->put(std::make_unique<Counted>(i));
    ztest::pump_for(std::chrono::milliseconds(80));
    t->stop();
    int offers = listener.offers;
    EXPECT_EQ(destroyed.load(), 5);
    ztest::pump_for(std::chrono::milliseconds(100));
    EXPECT_EQ(listener.offers, offers);
    t.reset();
}

TEST(WarningThread, EachResumeDeliversTheStoredWarningOnce) {
    ztest::TestListener listener;
    WarningThread w(true, &listener);
    w.set_warn(0, "(info Server Disconnected.)");
    w.Resume();
    ASSERT_TRUE(ztest::wait_until([&] { return listener.warnings().size() == 1; }));
    ztest::pump_for(std::chrono::milliseconds(50));
    EXPECT_EQ(listener.warnings().size(), 1u);
    EXPECT_EQ(listener.warnings()[0].second, "(info Server Disconnected.)");
    w.Terminate();
}

namespace {

// Throws on the records (and warnings) it is told to, takes the others.
class ThrowingListener : public ztest::TestListener {
public:
    bool doShow(InfoBase* record) override {
        auto* tse = static_cast<InfoTSE*>(record);
        const int serial = tse->get_list().empty() ? 0 : tse->get_list()[0]->SERIAL;
        if (serial % 2 == 0) {
            ++thrown;
            if (serial % 4 == 0) throw std::runtime_error("form failed");
            throw 42;  // not even a std::exception
        }
        return TestListener::doShow(record);
    }
    void handleErrMsg(uint8_t code, const std::string& text) override {
        TestListener::handleErrMsg(code, text);
        if (code == 0) throw std::runtime_error("warning failed");
    }
    std::atomic<int> thrown{0};
};

}  // namespace

// A form's exception on the GUI thread would be rethrown in the worker and
// end the process there; it is logged and the next record still goes.
TEST(NotifyThread, AListenerThatThrowsIsLoggedAndTheNextRecordsStillGo) {
    destroyed = 0;
    std::filesystem::create_directories(platform::path_under_base("log"));
    ThrowingListener listener;
    NotifyThread t(&listener);
    for (int i = 1; i <= 8; ++i) t.put(std::make_unique<Counted>(i));
    std::vector<std::unique_ptr<InfoBase>> batch;
    for (int i = 9; i <= 12; ++i) batch.push_back(std::make_unique<Counted>(i));
    t.put_batch(batch);
    ASSERT_TRUE(ztest::wait_until([&] { return destroyed.load() == 12; }));
    EXPECT_EQ(listener.thrown.load(), 6);
    auto d = listener.delivered();
    ASSERT_EQ(d.size(), 6u);
    for (std::size_t i = 0; i < d.size(); ++i) EXPECT_EQ(d[i].serial, static_cast<int>(2 * i + 1));
    const std::string log = read_file_text("log/Exception.log");
    EXPECT_NE(log.find("NotifyThread::doShow: form failed"), std::string::npos);
    EXPECT_NE(log.find("NotifyThread::doShow: unknown exception"), std::string::npos);
    t.stop();
}

TEST(WarningThread, AListenerThatThrowsIsLoggedAndLaterWarningsStillGo) {
    ThrowingListener listener;
    WarningThread w(true, &listener);
    w.set_warn(0, "(info Server Disconnected.)");
    w.Resume();
    ASSERT_TRUE(ztest::wait_until([&] { return listener.warnings().size() == 1; }));
    w.set_warn(1, "Sorry, I can't connect to server!");
    w.Resume();
    ASSERT_TRUE(ztest::wait_until([&] { return listener.warnings().size() == 2; }));
    EXPECT_EQ(listener.warnings()[1].first, 1);
    w.Terminate();
}

// The queue counts the records it holds against its 16,384-record marks: a
// worker that outruns the GUI waits (at most put_wait_limit a put), so the
// backlog stays near the mark; a put on the GUI thread never waits; stop()
// lets a waiting worker go and refuses what comes after.
namespace {

std::vector<std::unique_ptr<InfoBase>> records_of(std::size_t n) {
    std::vector<std::unique_ptr<InfoBase>> v;
    for (std::size_t i = 0; i < n; ++i) v.push_back(std::make_unique<Counted>(static_cast<int>(i)));
    return v;
}

}  // namespace

TEST(NotifyThread, AFullQueueHoldsAWorkerBackButNeverTheGuiThread) {
    destroyed = 0;
    ztest::TestListener listener;
    listener.refuse_next = 1000000;  // the GUI falls behind: nothing is taken
    auto t = std::make_unique<NotifyThread>(&listener);
    const int batches = 40, per_batch = 1000;
    std::atomic<int> handed{0};
    std::thread worker([&] {
        for (int i = 0; i < batches; ++i) {
            auto b = records_of(per_batch);
            t->put_batch(b);
            ++handed;
        }
    });
    ztest::pump_for(std::chrono::milliseconds(600));
    // The mark's worth went in at once; past it a few more, each after
    // waiting put_wait_limit; the rest still wait.
    EXPECT_LT(handed.load(), static_cast<int>(NotifyThread::water_mark) / per_batch + 6);
    EXPECT_LT(t->pending_records(), NotifyThread::water_mark + 6 * per_batch);

    // Puts of the GUI thread itself on the full queue go in without waiting
    // for room: while it makes them, the worker, held back at the mark, gets
    // in no more than the batch or so whose wait was running out. Had each
    // put waited out put_wait_limit as the worker does, the worker's waits
    // would have ended one by one beside them, about a batch a put.
    const int gui_puts = 20;
    const auto held = static_cast<long long>(t->pending_records());
    for (int i = 0; i < gui_puts; ++i) t->put(std::make_unique<Counted>(-1));
    const long long worker_records = static_cast<long long>(t->pending_records()) - held - gui_puts;
    EXPECT_LT(worker_records, 5LL * per_batch) << "the GUI thread's puts waited beside the worker";

    t->stop();
    worker.join();
    EXPECT_EQ(handed.load(), batches);
    EXPECT_EQ(destroyed.load(), batches * per_batch + gui_puts);
}

TEST(NotifyThread, AWorkersWaitOnAFullQueueEndsAfterTheLimit) {
    ztest::TestListener listener;
    listener.refuse_next = 1000000;
    NotifyThread t(&listener);
    auto first = records_of(10), second = records_of(NotifyThread::water_mark);
    t.put_batch(first);  // taken at once into delivery, where it is refused
    ASSERT_TRUE(ztest::wait_until([&] { return t.pending() == 0; }));
    t.put_batch(second);  // the mark's worth in one entry: queued all the same
    EXPECT_EQ(t.pending_records(), NotifyThread::water_mark);
    std::chrono::steady_clock::duration took{};
    std::thread worker([&] {
        auto start = std::chrono::steady_clock::now();
        t.put(std::make_unique<Counted>(2));
        took = std::chrono::steady_clock::now() - start;
    });
    worker.join();
    EXPECT_GE(took, NotifyThread::put_wait_limit - std::chrono::milliseconds(20));
    EXPECT_LT(took, NotifyThread::put_wait_limit * 10);
    EXPECT_EQ(t.pending(), 2u);  // late, but not lost
    t.stop();
}

// A daemon going down refuses the puts first: a worker with many records
// left, facing a full queue, ends at once instead of waiting out the limit
// for each of them (a thousand of them would take over three minutes).
TEST(NotifyThread, RefusedPutsLetAWorkerFacingAFullQueueEndAtOnce) {
    destroyed = 0;
    ztest::TestListener listener;
    listener.refuse_next = 1000000;
    auto t = std::make_unique<NotifyThread>(&listener);
    auto first = records_of(10), full = records_of(NotifyThread::water_mark);
    t->put_batch(first);  // taken at once into delivery, where it is refused
    ASSERT_TRUE(ztest::wait_until([&] { return t->pending() == 0; }));
    t->put_batch(full);
    const int left = 1000;
    std::atomic<int> handed{0};
    std::thread worker([&] {
        for (int i = 0; i < left; ++i) {
            t->put(std::make_unique<Counted>(i));
            ++handed;
        }
    });
    ASSERT_TRUE(ztest::wait_until([&] { return handed.load() >= 1; }));
    t->refuse_puts();
    EXPECT_TRUE(ztest::wait_until([&] { return handed.load() == left; }, std::chrono::seconds(60)))
            << handed.load() << " of " << left;
    worker.join();
    t->stop();
    EXPECT_EQ(destroyed.load(), static_cast<int>(NotifyThread::water_mark) + 10 + left);
}
