// Decoding tasks: which records reach the listener, the serial table, and
// the before-open records after the trial purge.
#include "Z/Net.h"
#include "Z/Tasks.h"
#include "listener_fixture.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <map>
#include <mutex>
#include <set>
#include <string_view>
#include <type_traits>

using ztest::stock_text;

namespace {

void put_text(QueueTask& task, const std::string& text) {
    auto* mb = new ACE_Message_Block(text.size() + 1);
    mb->copy(text.data(), text.size());
    task.put(mb);
}

// A frame as the quote server sends it: the text compressed as one zlib stream.
std::string frame(const std::string& text) {
    uLongf n = compressBound(text.size());
    std::string z(n, '\0');
    compress(reinterpret_cast<Bytef*>(z.data()), &n, reinterpret_cast<const Bytef*>(text.data()), text.size());
    z.resize(n);
    return z;
}

}  // namespace

class Decoder : public ::testing::Test {
protected:
    void SetUp() override {
        store.open();
        for (const char* line : {"2330,a,1,2,3,0", "2317,b,1,2,3,0", "2330.BT,c,1,2,3,1"})
            store.tse.add_basic(store.to_tse_basic(line));
    }
    void TearDown() override { store.stop_task(); }
    // Waits until every value put into the task so far is decoded, stored,
    // and what it handed the listener has arrived. Two marks of an
    // instrument no case uses follow the values: a decoding batch takes only
    // what was queued when it began, so once the second mark's serial is
    // seen, the batches of all earlier values are done; a record then put
    // on the task's notify thread arrives behind everything they handed on.
    template <class Handler>
    void settle(Handler& task) {
        // A before-open task's mark is a trial tick, a session task's a trade,
        // so that the store's trial steps see nothing new.
        const bool trial = std::is_same_v<decltype(task.factory), TSE_Factory_BO>;
        for (int pass = 0; pass < 2; ++pass) {
            const int serial = ++mark_serial;
            put_text(task, trial ? stock_text(serial, "9999", "08:50:00", "0", 1, "YNNNNNN", "1", "1")
                                 : stock_text(serial, "9999", "09:00:00", "1"));
            ASSERT_TRUE(ztest::wait_until([&] { return task.last_serial_of("9999") == serial; }));
        }
        auto behind = std::make_unique<InfoTSE>();
        behind->items.push_back(std::make_shared<TSE_Realtick>());
        behind->items[0]->STOCK_ID = "settled";
        const int arrived = listener.count(0, "settled");
        task.get_notify_thread()->put(std::move(behind));
        ASSERT_TRUE(ztest::wait_until([&] { return listener.count(0, "settled") == arrived + 1; }));
    }
    int mark_serial = 0;
    ztest::TestListener listener;
    InfoACEStorage store{&listener, 1};
};

TEST_F(Decoder, OnlySubscribedOddLotAndSuspensionRecordsAreNotified) {
    InfoHandler<TSE_Factory> tse(&store, &listener, "TSE_TEST", 1);
    tse.open();
    tse.set_subscribed({"2330"});
    put_text(tse, stock_text(1, "2330", "09:00:00", "500"));
    put_text(tse, stock_text(1, "2317", "09:00:00", "100"));     // stored, not notified
    put_text(tse, stock_text(1, "2330.BT", "09:00:00", "500"));  // odd lots always
    put_text(tse, "SuspendInfo,0,2317,10:00:00,10:30:00");       // always
    settle(tse);
    EXPECT_EQ(listener.count(0, "2330"), 1);
    EXPECT_EQ(listener.count(0, "2317"), 0);
    EXPECT_EQ(listener.count(0, "2330.BT"), 1);
    EXPECT_EQ(listener.count(23, "2317"), 1);
    EXPECT_EQ(store.tse.tick_count("2317"), 1u);

    // 500, 501, 503, 502: all accepted; the table keeps the highest.
    for (int s : {500, 501, 503, 502}) put_text(tse, stock_text(s, "2330", "09:00:00", "500"));
    settle(tse);
    EXPECT_EQ(tse.last_serial_of("2330"), 503);
    EXPECT_EQ(listener.count(0, "2330"), 5);

    tse.set_subscribed({});
    put_text(tse, stock_text(600, "2330", "09:00:00", "500"));
    settle(tse);
    EXPECT_EQ(listener.count(0, "2330"), 5);
}

TEST_F(Decoder, BeforeOpenRecordsAndTheTrialPurge) {
    InfoHandler<TSE_Factory_BO> bo(&store, &listener, "TSE_BO_TEST", 1);
    bo.open();
    put_text(bo, stock_text(1, "2317", "08:50:00", "0", 1, "YNNNNNN", "100.5", "3"));   // unsubscribed: still notified
    put_text(bo, stock_text(1, "2330.BT", "08:50:00", "0", 1, "YNNNNNN", "500", "3"));  // odd lot and BO: twice
    settle(bo);
    EXPECT_EQ(listener.count(0, "2317"), 1);
    EXPECT_EQ(listener.count(0, "2330.BT"), 2);

    store.trial_purged = true;
    put_text(bo, stock_text(2, "2317", "08:51:00", "0", 1, "YNNNNNN", "100.5", "3"));
    settle(bo);
    EXPECT_EQ(listener.count(0, "2317"), 1);  // discarded before the GUI and the store
    EXPECT_EQ(bo.last_serial_of("2317"), 2);  // after its serial was recorded
}

// A task split over lanes decodes different instruments at once, yet each
// instrument's records reach the listener in the order they were sent, a
// suspension and a new index tick on the lane of the instrument they name,
// and every record arrives once.
TEST_F(Decoder, LanesKeepEachInstrumentsOrderAndDeliverEveryRecord) {
    InfoHandler<TSE_Factory> tse(&store, &listener, "TSE_LANES", 1, 3);
    tse.open();
    const std::vector<std::string> ids = {"2330", "2317", "1101", "2454", "2882", "3008", "1301", "2002"};
    tse.set_subscribed({ids.begin(), ids.end()});
    // Three lanes take different instruments: else the test shows nothing.
    std::set<QueueTask*> lanes;
    for (const auto& id : ids) lanes.insert(tse.lane_of(stock_text(1, id, "09:00:00", "10")));
    ASSERT_GE(lanes.size(), 2u);
    EXPECT_EQ(tse.lane_of("SuspendInfo,0,2330,10:00:00,10:30:00"), tse.lane_of(stock_text(7, "2330", "09:00:00", "1")));
    Unzipper unzipper(2, 1 << 22);
    unzipper.open();
    constexpr int frames = 300, per_id = 5;
    int serial[8] = {};
    for (int f = 0; f < frames; ++f) {
        std::string text;
        for (int k = 0; k < per_id; ++k)
            for (std::size_t i = 0; i < ids.size(); ++i) {
                const int n = ++serial[i];
                text += "<NAME>TSE_LANES</NAME><VALUE>" +
                        stock_text(n, ids[i], "09:00:00", std::to_string(10 + n % 7)) + "</VALUE>";
            }
        if (f == frames / 2) text += "<NAME>TSE_LANES</NAME><VALUE>SuspendInfo,0,2330,10:00:00,10:30:00</VALUE>";
        const std::string z = frame(text);
        auto* mb = new ACE_Message_Block(z.size());
        mb->copy(z.data(), z.size());
        ASSERT_NE(unzipper.put(mb), -1);
    }
    const int total = frames * per_id * static_cast<int>(ids.size());
    ASSERT_TRUE(ztest::wait_until([&] { return listener.count(0) == total; }, std::chrono::seconds(60)))
            << listener.count(0) << " of " << total;
    std::map<std::string, int> last;
    bool suspended = false;
    for (const ztest::Delivered& d : listener.delivered()) {
        if (d.kind == 23) {
            // Behind the 2330 records of the frames before it, ahead of the later ones.
            EXPECT_EQ(last["2330"], frames / 2 * per_id + per_id);
            suspended = true;
            continue;
        }
        ASSERT_EQ(d.serial, last[d.key] + 1) << d.key << " out of order";
        last[d.key] = d.serial;
    }
    EXPECT_TRUE(suspended);
    for (const auto& id : ids) EXPECT_EQ(last[id], frames * per_id) << id;
    EXPECT_EQ(tse.last_serial_of("2317"), frames * per_id);
}

// The unzipper keeps the tasks it found by name while the registry stays as
// it was: a frame mixing the markets reaches each task in one block, a task
// bound again under the same name gets the next frame, and a name left
// without a task is dropped (and logged).
namespace {

// What each delivered stock tick carried, as the listener read it.
struct TickSeen {
    int kind = -1;
    std::size_t items = 0;
    int serial = 0;
    float price = 0;
    BestFive best;
};

class TickListener : public INotifyForm {
public:
    void handleErrMsg(uint8_t, const std::string&) override {}
    bool doShow(InfoBase* record) override {
        TickSeen seen;
        seen.kind = record->kind;
        auto read = [&](const auto* info) {
            seen.items = info->items.size();
            if (!info->items.empty()) {
                seen.serial = info->items.front()->SERIAL;
                seen.price = info->items.front()->DEALED_PRICE;
            }
            seen.best = info->best_five;
        };
        if (auto* t = dynamic_cast<InfoTSE*>(record)) read(t);
        if (auto* o = dynamic_cast<InfoOTC*>(record)) read(o);
        std::lock_guard g(lock);
        seen_.push_back(seen);
        return true;
    }
    std::vector<TickSeen> seen() {
        std::lock_guard g(lock);
        return seen_;
    }

private:
    std::mutex lock;
    std::vector<TickSeen> seen_;
};

}  // namespace

// Run after run, with the notifications delivered in between reused for
// the next ones, each notification holds its own record alone: one tick
// with the record's serial and price, and the best five the record's
// fields 17 to 36 give (buy level n at 100 - n for n lots, sell level n at
// 100 + n for 10 + n lots, as the message was written).
TEST_F(Decoder, EveryNotificationHoldsItsOwnRecordAlone) {
    TickListener ticks;
    store.otc.add_basic(store.to_otc_basic("6488,x,600,660,540,OTC,24,0"));
    InfoHandler<TSE_Factory> tse(&store, &ticks, "TSE_REUSE", 1);
    InfoHandler<OTC_Factory> otc(&store, &ticks, "OTC_REUSE", 1);
    tse.open();
    otc.open();
    tse.set_subscribed({"2330"});
    otc.set_subscribed({"6488"});
    constexpr int runs = 15, per_run = 20;
    for (int run = 0; run < runs; ++run) {
        for (int i = 1; i <= per_run; ++i) {
            int serial = run * per_run + i;
            put_text(tse, stock_text(serial, "2330", "09:00:00", std::to_string(500 + serial % 50)));
            put_text(otc, stock_text(serial, "6488", "09:00:00", std::to_string(600 + serial % 50)));
        }
        const std::size_t want = static_cast<std::size_t>(2 * (run + 1) * per_run);
        ASSERT_TRUE(ztest::wait_until([&] { return ticks.seen().size() == want; })) << "run " << run;
    }
    std::vector<TickSeen> seen = ticks.seen();
    std::map<int, int> next_serial = {{0, 1}, {1, 1}};
    for (const TickSeen& t : seen) {
        ASSERT_TRUE(t.kind == 0 || t.kind == 1) << t.kind;
        EXPECT_EQ(t.items, 1u);
        int serial = next_serial[t.kind]++;
        EXPECT_EQ(t.serial, serial) << "kind " << t.kind;
        EXPECT_EQ(t.price, static_cast<float>((t.kind == 0 ? 500 : 600) + serial % 50)) << serial;
        for (int n = 1; n <= 5; ++n) {
            EXPECT_EQ(t.best.buy_price(n), static_cast<float>(100 - n)) << serial;
            EXPECT_EQ(t.best.buy_volume(n), n) << serial;
            EXPECT_EQ(t.best.sell_price(n), static_cast<float>(100 + n)) << serial;
            EXPECT_EQ(t.best.sell_volume(n), 10 + n) << serial;
        }
    }
    EXPECT_EQ(next_serial[0], runs * per_run + 1);
    EXPECT_EQ(next_serial[1], runs * per_run + 1);
    tse.send_stop();
    otc.send_stop();
    tse.wait();
    otc.wait();
    tse.stop_notify_thread();
    otc.stop_notify_thread();
}

// The decoder's table of instruments keeps each key's own last serial: keys
// of one to seven characters, keys that differ only in their last
// character, and longer keys (option contracts) alike, through the table's
// growth.
TEST(InstrumentTable, EachKeyKeepsItsOwnSerialThroughGrowth) {
    InstrumentTable table;
    Z::StrBoolMap subscribed;
    subscribed.rebind("TXO17000A7", 1);
    std::vector<std::string> keys = {"1",       "23",       "2330",  "23300",      "233000",    "2330001",
                                     "2330002", "23300010", "TXFA7", "TXO17000A7", "TXO17000M7"};
    for (int i = 0; i < 3000; ++i) keys.push_back(std::to_string(100000 + i));  // grows the table twice
    for (int round = 1; round <= 3; ++round)
        for (std::size_t k = 0; k < keys.size(); ++k) {
            InstrumentTable::Seen seen = table.see(keys[k], static_cast<int32_t>(10 * k + round), subscribed);
            EXPECT_EQ(seen.last, round == 1 ? static_cast<long>(10 * k + 1) : static_cast<long>(10 * k + round - 1))
                    << keys[k];
            EXPECT_EQ(seen.subscribed, keys[k] == "TXO17000A7") << keys[k];
        }
    for (std::size_t k = 0; k < keys.size(); ++k)
        EXPECT_EQ(table.last_serial(keys[k]), static_cast<long>(10 * k + 3)) << keys[k];
    EXPECT_EQ(table.last_serial("2330003"), 0);
    EXPECT_EQ(table.last_serial("TXO17000B7"), 0);
    EXPECT_EQ(table.last_serial(""), 0);
}

namespace {

// A task that keeps every value it receives, in the order they came.
class Collector : public QueueTask {
public:
    Collector() : QueueTask("UZ_ORDER", 1) {}
    ~Collector() override {
        send_stop();
        wait();
    }
    int svc() override {
        ACE_Message_Block* mb = nullptr;
        while (next_block(mb)) {
            std::lock_guard g(lock);
            for (std::string_view v : values_of(mb)) values.emplace_back(v);
            mb->release();
        }
        return 0;
    }
    std::size_t count() {
        std::lock_guard g(lock);
        return values.size();
    }
    std::mutex lock;
    std::vector<std::string> values;
};

// A frame whose values are numbered in sending order; `values` of them,
// each with text that packs poorly (so that many make a large frame).
std::string numbered_frame(int& number, int values, uint32_t& noise) {
    std::string text;
    for (int v = 0; v < values; ++v) {
        text += "<NAME>UZ_ORDER</NAME><VALUE>" + std::to_string(number++) + ",";
        for (int i = 0; i < 40; ++i) {
            noise = noise * 1103515245 + 12345;
            text += static_cast<char>('a' + (noise >> 16) % 26);
        }
        text += "</VALUE>";
    }
    return frame(text);
}

void expect_numbered_in_order(Collector& collector, int number) {
    ASSERT_TRUE(ztest::wait_until([&] { return collector.count() == static_cast<std::size_t>(number); },
                                  std::chrono::seconds(30)))
            << collector.count() << " of " << number;
    std::lock_guard g(collector.lock);
    for (int i = 0; i < number; ++i) {
        const std::string& v = collector.values[static_cast<std::size_t>(i)];
        ASSERT_EQ(v.substr(0, v.find(',')), std::to_string(i)) << "value " << i << " out of its place";
    }
}

ACE_Message_Block* block_of(const std::string& z) {
    auto* mb = new ACE_Message_Block(z.size());
    mb->copy(z.data(), z.size());
    return mb;
}

}  // namespace

TEST(Unzipper, FramesReachTheTaskBoundUnderEachNameNow) {
    auto taken = [](QueueTask& t) {
        std::vector<std::string> values;
        ACE_Message_Block* mb = nullptr;
        ACE_Time_Value now = ACE_Time_Value::zero;
        while (!t.msg_queue()->is_empty() && t.getq(mb, &now) != -1) {
            for (std::string_view v : QueueTask::values_of(mb)) values.emplace_back(v);
            mb->release();
        }
        return values;
    };
    const std::string mixed =
            frame("<NAME>UZ_A</NAME><VALUE>a1</VALUE><NAME>UZ_B</NAME><VALUE>b1</VALUE>"
                  "<NAME>UZ_A</NAME><VALUE>a2</VALUE><NAME>UZ_C</NAME><VALUE>c1</VALUE>");
    Unzipper unzipper(1, 1 << 20);
    auto a = std::make_unique<QueueTask>("UZ_A", 1);
    QueueTask b("UZ_B", 1);
    ASSERT_TRUE(unzipper.deliver(mixed.data(), mixed.size()));
    EXPECT_EQ(taken(*a), (std::vector<std::string>{"a1", "a2"}));
    EXPECT_EQ(taken(b), (std::vector<std::string>{"b1"}));

    QueueTask a2("UZ_A", 1);  // bound again: the next frame goes here
    ASSERT_TRUE(unzipper.deliver(mixed.data(), mixed.size()));
    EXPECT_TRUE(taken(*a).empty());
    EXPECT_EQ(taken(a2), (std::vector<std::string>{"a1", "a2"}));
    a.reset();  // no longer bound under the name: nothing changes for a2
    ASSERT_TRUE(unzipper.deliver(mixed.data(), mixed.size()));
    EXPECT_EQ(taken(a2), (std::vector<std::string>{"a1", "a2"}));

    QueueTask c("UZ_C", 1);  // a name that had no task gets one
    ASSERT_TRUE(unzipper.deliver(mixed.data(), mixed.size()));
    EXPECT_EQ(taken(c), (std::vector<std::string>{"c1"}));
    EXPECT_EQ(taken(b), (std::vector<std::string>{"b1", "b1", "b1"}));
}

// Two unzipper threads inflate two frames at once, and a frame that inflates
// sooner than the one before it (a short frame behind a long one) still
// waits for it: the task receives every value in the order the frames came.
TEST(Unzipper, TwoThreadsHandTheFramesOnInTheOrderTheyCame) {
    Collector collector;
    collector.open();
    Unzipper unzipper(2, 1 << 22);
    unzipper.open();
    // Long frames carry many values, short ones a single value; every value
    // is numbered in sending order.
    std::vector<std::string> frames;
    int number = 0;
    uint32_t noise = 12345;
    for (int f = 0; f < 200; ++f) frames.push_back(numbered_frame(number, f % 2 == 0 ? 300 : 1, noise));
    for (const std::string& z : frames) ASSERT_NE(unzipper.put(block_of(z)), -1);
    expect_numbered_in_order(collector, number);
    EXPECT_EQ(unzipper.frames_dropped.load(), 0);
}

// A reader hands its frames to take(): a small frame that finds the unzipper
// idle, with no bytes behind it, is inflated on the reader's own thread; a
// large one, one of a burst or one behind queued or unfinished frames goes
// to the threads; and whichever way each frame goes, the task receives
// every value in the order the frames came.
TEST(Unzipper, FramesTheReaderInflatesItselfKeepTheirPlaceAmongTheQueuedOnes) {
    Collector collector;
    collector.open();
    Unzipper unzipper(2, 1 << 22);
    // Before the threads run, nothing is inflated by the reader.
    int number = 0;
    uint32_t noise = 777;
    ASSERT_NE(unzipper.take(block_of(numbered_frame(number, 1, noise))), -1);
    EXPECT_EQ(unzipper.frames_inline.load(), 0);
    unzipper.open();
    long inline_expected = 0;
    for (int cycle = 0; cycle < 40; ++cycle) {
        ASSERT_TRUE(ztest::wait_until([&] { return unzipper.idle(); }, std::chrono::seconds(30)));
        // Idle: the small frame is inflated and handed on before take returns.
        ASSERT_NE(unzipper.take(block_of(numbered_frame(number, 1, noise))), -1);
        EXPECT_EQ(unzipper.frames_inline.load(), ++inline_expected);
        // Idle, but with bytes of a burst behind it: to the threads.
        ASSERT_TRUE(ztest::wait_until([&] { return unzipper.idle(); }, std::chrono::seconds(30)));
        ASSERT_NE(unzipper.take(block_of(numbered_frame(number, 1, noise)), false), -1);
        EXPECT_EQ(unzipper.frames_inline.load(), inline_expected);
        // Idle again, but a frame above the limit goes to the threads.
        ASSERT_TRUE(ztest::wait_until([&] { return unzipper.idle(); }, std::chrono::seconds(30)));
        std::string large = numbered_frame(number, 600, noise);
        ASSERT_GT(large.size(), Unzipper::max_inline_frame);
        ASSERT_NE(unzipper.take(block_of(large)), -1);
        EXPECT_EQ(unzipper.frames_inline.load(), inline_expected);
        // A run behind it: short frames queued behind the large one, or
        // taken by the reader once the threads have caught up.
        for (int f = 0; f < 6; ++f)
            ASSERT_NE(unzipper.take(block_of(numbered_frame(number, f % 3 ? 1 : 40, noise))), -1);
        inline_expected = unzipper.frames_inline.load();
    }
    expect_numbered_in_order(collector, number);
    EXPECT_EQ(unzipper.frames_dropped.load(), 0);
    // After the stop block, frames are queued behind it, never inflated.
    ASSERT_TRUE(ztest::wait_until([&] { return unzipper.idle(); }, std::chrono::seconds(30)));
    unzipper.send_stop();
    EXPECT_FALSE(unzipper.idle());
}

// A frame that is short on the wire but packs megabytes of repeated text
// (about 4 MiB from under 16 KiB: 200 values of 20,000 equal bytes) is not
// inflated by the reader, which also serves the order replies: the threads
// take it, and its values still arrive whole and in their place between the
// small frames the reader inflates itself.
TEST(Unzipper, AShortFrameOfMuchTextGoesToTheThreads) {
    Collector collector;
    collector.open();
    Unzipper unzipper(2, 1 << 26);
    unzipper.open();
    int number = 0;
    uint32_t noise = 99;
    std::string text;
    const int packed = 200;
    for (int v = 0; v < packed; ++v)
        text += "<NAME>UZ_ORDER</NAME><VALUE>" + std::to_string(number + v) + "," + std::string(20000, 'x') +
                "</VALUE>";
    const std::string z = frame(text);
    ASSERT_LE(z.size(), Unzipper::max_inline_frame);
    ASSERT_GE(text.size(), std::size_t(4'000'000));
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(ztest::wait_until([&] { return unzipper.idle(); }, std::chrono::seconds(30)));
        const long before = unzipper.frames_inline.load();
        ASSERT_NE(unzipper.take(block_of(numbered_frame(number, 1, noise))), -1);
        EXPECT_EQ(unzipper.frames_inline.load(), before + 1) << "a small frame on an idle unzipper";
        ASSERT_TRUE(ztest::wait_until([&] { return unzipper.idle(); }, std::chrono::seconds(30)));
        std::string big;
        for (int v = 0; v < packed; ++v)
            big += "<NAME>UZ_ORDER</NAME><VALUE>" + std::to_string(number++) + "," + std::string(20000, 'x') +
                   "</VALUE>";
        ASSERT_NE(unzipper.take(block_of(frame(big))), -1);
        EXPECT_EQ(unzipper.frames_inline.load(), before + 1) << "the frame of much text was inflated by the reader";
    }
    expect_numbered_in_order(collector, number);
    ASSERT_EQ(collector.count(), static_cast<std::size_t>(number));
    EXPECT_EQ(collector.values[1].size(), std::to_string(1).size() + 1 + 20000);
    EXPECT_EQ(unzipper.frames_dropped.load(), 0);
}
