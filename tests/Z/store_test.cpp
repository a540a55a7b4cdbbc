// The day store: containers, store task, history merge, queries, resets and
// day files.
#include "Z/DayFiles.h"
#include "Z/Storage.h"
#include "listener_fixture.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

using ztest::stock_text;

namespace {

std::vector<int> serials_of(const std::vector<std::shared_ptr<TSE_Realtick>>& list) {
    std::vector<int> s;
    for (auto& t : list) s.push_back(t->SERIAL);
    return s;
}

std::vector<int> tfe_serials(TFE_Storage& tfe, const std::string& id) {
    std::vector<std::shared_ptr<TFE_Realtick>> list;
    tfe.get_ticks(id, list);
    std::vector<int> s;
    for (auto& t : list) s.push_back(t->SERIAL);
    return s;
}

std::string tse_line(int serial, const std::string& id = "2330") {
    return std::to_string(serial) + "," + id + ",09:00:00,500,1,499,501,10,1,501,499,0,0,0,500,,NNNNNNN";
}

std::string tfe_line(int serial, const std::string& id = "TXFA7", int vol = 1) {
    return std::to_string(serial) + "," + id + ",09:00:00,1,2,100," + std::to_string(vol) + ",9,1,2,3,4,,";
}

std::string lines(std::initializer_list<int> serials, std::string (*make)(int, const std::string&),
                  const std::string& id) {
    std::string s;
    for (int x : serials) s += make(x, id) + "\n";
    return s;
}

std::string tse_lines(std::initializer_list<int> s) {
    return lines(
            s, [](int x, const std::string& id) { return tse_line(x, id); }, "2330");
}

}  // namespace

class Store : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::clear_test_home();
        store.open();
        store.tse.add_basic(store.to_tse_basic("2330,台積電,500,550,450,0"));
        store.tse.add_basic(store.to_tse_basic("2317,鴻海,100,110,90,0"));
        store.otc.add_basic(store.to_otc_basic("6488,環球晶,600,660,540,OTC,24,0"));
        store.tfe.add_basic(store.to_tfe_basic("TXFA7,17000,18700,15300,F,0,0,N,"));
    }
    void TearDown() override { store.stop_task(); }

    // Applies a record through the store task and waits until the task has
    // applied it.
    void apply(std::unique_ptr<sInfoBase> r) {
        ASSERT_NE(r, nullptr);
        const long before = store.applied.load();
        store.put_record(r.release());
        ASSERT_TRUE(ztest::wait_until([&] { return store.applied.load() > before; }));
    }
    std::vector<int> tse_serials(const std::string& id) {
        std::vector<std::shared_ptr<TSE_Realtick>> list;
        BestFive b;
        store.tse.get_ticks(id, list, b);
        return serials_of(list);
    }

    ztest::TestListener listener;
    InfoACEStorage store{&listener, 1};
    TSE_Factory tse_factory;
    TFE_Factory tfe_factory;
};

TEST_F(Store, StockTicksNeedBasicDataAndKeepOnlyTheLatestWithoutHistory) {
    apply(tse_factory.create(stock_text(1, "9999", "09:00:00", "10")));
    EXPECT_EQ(store.tse.tick_count("9999"), 0u);  // no basic data, no lock: dropped

    apply(tse_factory.create(stock_text(1, "2330", "09:00:00", "0")));  // the first tick enters even quote-only
    apply(tse_factory.create(stock_text(2, "2330", "09:00:01", "0")));  // quote only: not listed
    EXPECT_EQ(tse_serials("2330"), (std::vector<int>{1}));
    apply(tse_factory.create(stock_text(3, "2330", "09:00:02", "500")));
    apply(tse_factory.create(stock_text(4, "2330", "09:00:03", "501")));
    EXPECT_EQ(tse_serials("2330"), (std::vector<int>{4}));

    // With a history mark every trade tick is kept; special serials never touch the best five.
    store.tse_former.rebind("2330", "1");
    apply(tse_factory.create(stock_text(5, "2330", "09:00:04", "502")));
    BestFive before = store.tse.get_bestfive("2330");
    apply(tse_factory.create("99999,2330,name,14:30:00,506,120"));
    EXPECT_EQ(tse_serials("2330"), (std::vector<int>{4, 5, 99999}));
    EXPECT_EQ(store.tse.get_bestfive("2330"), before);
}

// The store keeps each instrument's list at hand between ticks: a list
// replaced or emptied in between (a reset, the trial purge, a new day) is
// where the next tick goes.
TEST_F(Store, TheNextTickGoesToTheListThatReplacedTheLastOne) {
    store.tse_former.rebind("2330", "1");
    for (int s : {1, 2}) apply(tse_factory.create(stock_text(s, "2330", "09:00:00", "500")));
    EXPECT_EQ(tse_serials("2330"), (std::vector<int>{1, 2}));
    ASSERT_TRUE(store.tse.clearList("2330", false));
    apply(tse_factory.create(stock_text(3, "2330", "09:00:01", "501")));
    EXPECT_EQ(tse_serials("2330"), (std::vector<int>{3}));
    store.tse.clear_ticks();
    apply(tse_factory.create(stock_text(4, "2330", "09:00:02", "502")));
    apply(tse_factory.create(stock_text(5, "2330", "09:00:03", "503")));
    EXPECT_EQ(tse_serials("2330"), (std::vector<int>{4, 5}));
}

// Whether an instrument's history came decides at each tick whether its
// trade ticks are all kept or only the latest one, as the history table
// stands at that tick, and for that instrument alone.
TEST_F(Store, EachTickKeepsTicksAsTheHistoryTableStandsThen) {
    apply(tse_factory.create(stock_text(1, "2330", "09:00:00", "500")));
    apply(tse_factory.create(stock_text(1, "2317", "09:00:00", "100")));
    store.tse_former.rebind("2330", "1");
    for (int s : {2, 3}) {
        apply(tse_factory.create(stock_text(s, "2330", "09:00:01", "501")));
        apply(tse_factory.create(stock_text(s, "2317", "09:00:01", "101")));
    }
    EXPECT_EQ(tse_serials("2330"), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(tse_serials("2317"), (std::vector<int>{3}));
    // History forgotten: only the latest again.
    store.tse_former.unbind("2330");
    apply(tse_factory.create(stock_text(4, "2330", "09:00:02", "502")));
    EXPECT_EQ(tse_serials("2330"), (std::vector<int>{4}));
    // A change for another instrument leaves this one's answer as it is.
    store.tse_former.rebind("2317", "1");
    apply(tse_factory.create(stock_text(5, "2330", "09:00:03", "503")));
    apply(tse_factory.create(stock_text(5, "2317", "09:00:03", "103")));
    EXPECT_EQ(tse_serials("2330"), (std::vector<int>{5}));
    EXPECT_EQ(tse_serials("2317"), (std::vector<int>{3, 5}));
}

// The same for a futures contract: the next tick goes to the list that
// replaced or emptied the one before (a reset, a new day), and a contract
// without basic data keeps no tick until its data comes.
TEST_F(Store, TheNextFuturesTickGoesToTheListThatReplacedTheLastOne) {
    auto tick = [&](int serial, const char* id = "TXFA7") {
        apply(tfe_factory.create("<TYPE>TICK</TYPE><DATA>" + tfe_line(serial, id) + "</DATA>"));
    };
    for (int s : {1, 2}) tick(s);
    EXPECT_EQ(tfe_serials(store.tfe, "TXFA7"), (std::vector<int>{1, 2}));
    ASSERT_TRUE(store.tfe.clearList("TXFA7", false));
    tick(3);
    tick(4);
    EXPECT_EQ(tfe_serials(store.tfe, "TXFA7"), (std::vector<int>{3, 4}));
    store.tfe.clear_all();
    EXPECT_EQ(tfe_serials(store.tfe, "TXFA7"), (std::vector<int>{}));
    tick(5);
    EXPECT_EQ(tfe_serials(store.tfe, "TXFA7"), (std::vector<int>{5})) << "its lock outlives the day's data";

    tick(1, "TXFZ9");
    EXPECT_EQ(tfe_serials(store.tfe, "TXFZ9"), (std::vector<int>{})) << "no basic data, no lock: dropped";
    store.tfe.add_basic(store.to_tfe_basic("TXFZ9,17000,18700,15300,F,0,0,N,"));
    tick(2, "TXFZ9");
    tick(3, "TXFZ9");
    EXPECT_EQ(tfe_serials(store.tfe, "TXFZ9"), (std::vector<int>{2, 3}));
}

TEST_F(Store, SerialCheckNeverRefusesARecord) {
    store.tse_former.rebind("2330", "1");
    for (int s : {5, 5, 3, 9}) apply(tse_factory.create(stock_text(s, "2330", "09:00:00", "500")));
    EXPECT_EQ(store.last_serial_of("2330"), 9);
    EXPECT_EQ(tse_serials("2330"), (std::vector<int>{5, 5, 3, 9}));
}

TEST_F(Store, FuturesTicksStayInSerialOrder) {
    for (int s : {5, 6, 6, 4}) apply(tfe_factory.create("<TYPE>TICK</TYPE><DATA>" + tfe_line(s) + "</DATA>"));
    EXPECT_EQ(tfe_serials(store.tfe, "TXFA7"), (std::vector<int>{5, 6}));
}

// The decoding tasks apply their runs at once from their own threads, each
// run mixing the two record families in its own order: every record is
// applied, each instrument's ticks in the order given, and no family's lock
// is held while the other's is awaited (two runs in opposite orders would
// wait for each other).
TEST_F(Store, RunsOfBothFamiliesFromSeveralThreadsApplyInOrder) {
    store.tfe.add_basic(store.to_tfe_basic("TXFB7,17000,18700,15300,F,0,0,N,"));
    for (const char* id : {"2330", "2317"}) store.tse_former.rebind(id, "1");
    constexpr int runs = 300;
    const long before = store.applied.load();
    auto apply_runs = [&](const std::string& stock, const std::string& future, bool stock_first) {
        TSE_Factory tse;
        TFE_Factory tfe;
        for (int i = 1; i <= runs; ++i) {
            auto s = tse.create(stock_text(i, stock, "09:00:00", "500"));
            auto f = tfe.create("<TYPE>TICK</TYPE><DATA>" + tfe_line(i, future) + "</DATA>");
            // The caller keeps the records: they go when the run is applied.
            std::vector<sInfoBase*> run =
                    stock_first ? std::vector<sInfoBase*>{s.get(), f.get()} : std::vector<sInfoBase*>{f.get(), s.get()};
            store.apply_records(run);
        }
    };
    std::thread a(apply_runs, "2330", "TXFA7", true), b(apply_runs, "2317", "TXFB7", false);
    a.join();
    b.join();
    EXPECT_EQ(store.applied.load() - before, 4 * runs);
    std::vector<int> in_order(runs);
    for (int i = 0; i < runs; ++i) in_order[static_cast<std::size_t>(i)] = i + 1;
    EXPECT_EQ(tse_serials("2330"), in_order);
    EXPECT_EQ(tse_serials("2317"), in_order);
    EXPECT_EQ(tfe_serials(store.tfe, "TXFA7"), in_order);
    EXPECT_EQ(tfe_serials(store.tfe, "TXFB7"), in_order);
}

TEST_F(Store, IndexLikeFuturesWithoutVolumeStillGiveTheirSnapshot) {
    // Index-like: a "TWI" prefix of any length, or four characters ending in "I".
    for (const char* id : {"TWIF5", "TWI", "TXFI"}) {
        store.tfe.add_basic(store.to_tfe_basic(std::string(id) + ",17000,18700,15300,F,0,0,N,"));
        apply(tfe_factory.create("<TYPE>TICK</TYPE><DATA>" + tfe_line(8, id, 0) + "</DATA>"));
        EXPECT_EQ(store.get_last_serial("TFE", id), 8) << id;
        int before = listener.count(2, id);
        store.publish_snapshot("TFE", id);
        EXPECT_TRUE(ztest::wait_until([&] { return listener.count(2, id) == before + 1; })) << id;
    }
    // An ordinary contract's tick without volume is no snapshot.
    store.tfe.add_basic(store.to_tfe_basic("TXFB7,17000,18700,15300,F,0,0,N,"));
    apply(tfe_factory.create("<TYPE>TICK</TYPE><DATA>" + tfe_line(8, "TXFB7", 0) + "</DATA>"));
    EXPECT_EQ(store.get_last_serial("TFE", "TXFB7"), 0);
}

TEST_F(Store, TrialTicksArePurgedOnceAtTheOpen) {
    store.tse_former.rebind("2330", "1");
    apply(tse_factory.create(stock_text(1, "2330", "08:50:00", "0", 1, "YNNNNNN", "499", "3")));
    apply(tse_factory.create(stock_text(2, "2330", "08:55:00", "0", 1, "YNNNNNN", "500", "3")));
    EXPECT_EQ(tse_serials("2330"), (std::vector<int>{1, 2}));
    apply(tse_factory.create(stock_text(3, "2330", "09:00:00", "500")));
    EXPECT_TRUE(store.trial_purged.load());
    EXPECT_EQ(tse_serials("2330"), (std::vector<int>{3}));  // the open tick starts the list anew
    apply(tse_factory.create(stock_text(4, "2330", "09:00:01", "501")));
    apply(tse_factory.create(stock_text(5, "2330", "08:59:00", "0", 1, "YNNNNNN", "500", "3")));
    EXPECT_EQ(tse_serials("2330"), (std::vector<int>{3, 4}));
}

// A stock record whose best five is given level by level: buy levels in
// fields 17 to 26 and sell levels in fields 27 to 36, each a price then a
// volume.
std::string stock_with_five(int serial, const std::string& id, const std::string& price,
                            const std::vector<std::pair<std::string, std::string>>& buy,
                            const std::vector<std::pair<std::string, std::string>>& sell) {
    std::vector<std::string> f(47);
    f[0] = std::to_string(serial);
    f[1] = id;
    f[6] = "09:00:00";
    f[7] = price;
    f[8] = "1";
    f[43] = "NNNNNNN";
    for (std::size_t n = 0; n < 5; ++n) {
        f[17 + 2 * n] = buy[n].first;
        f[18 + 2 * n] = buy[n].second;
        f[27 + 2 * n] = sell[n].first;
        f[28 + 2 * n] = sell[n].second;
    }
    std::string s;
    for (std::size_t i = 0; i < f.size(); ++i) s += (i ? "," : "") + f[i];
    return s;
}

// The best five a reader gets is the one of the instrument's latest running
// tick, level by level as the record carried it; none before the first
// tick, none after the ticks are cleared, none for an instrument without
// basic data, and a fixed-price trade leaves it as it was.
TEST_F(Store, BestFiveReadersGiveTheLatestRunningTicksLevels) {
    store.tse_former.rebind("2330", "1");
    EXPECT_FALSE(store.tse.has_bestfive("2330"));
    EXPECT_EQ(store.tse.get_bestfive("2330"), BestFive{});
    apply(tse_factory.create(stock_with_five(
            1, "2330", "500", {{"499.5", "12"}, {"499", "30"}, {"498.5", "7"}, {"498", "1"}, {"497.5", "250"}},
            {{"500", "3"}, {"500.5", "44"}, {"501", "9"}, {"501.5", "60"}, {"502", "2"}})));
    apply(tse_factory.create(stock_with_five(
            2, "2330", "500.5", {{"500", "8"}, {"499.5", "15"}, {"499", "31"}, {"498.5", "6"}, {"498", "2"}},
            {{"500.5", "40"}, {"501", "11"}, {"501.5", "58"}, {"502", "4"}, {"502.5", "90"}})));
    apply(tse_factory.create("99999,2330,name,14:30:00,506,120"));
    BestFive want;
    const float buy_price[] = {500, 499.5f, 499, 498.5f, 498}, sell_price[] = {500.5f, 501, 501.5f, 502, 502.5f};
    const int buy_vol[] = {8, 15, 31, 6, 2}, sell_vol[] = {40, 11, 58, 4, 90};
    for (int n = 1; n <= 5; ++n) {
        want.buy_price(n) = buy_price[n - 1];
        want.buy_volume(n) = buy_vol[n - 1];
        want.sell_price(n) = sell_price[n - 1];
        want.sell_volume(n) = sell_vol[n - 1];
    }
    EXPECT_TRUE(store.tse.has_bestfive("2330"));
    EXPECT_EQ(store.tse.get_bestfive("2330"), want);
    std::vector<std::shared_ptr<TSE_Realtick>> list;
    BestFive got;
    ASSERT_TRUE(store.tse.get_ticks("2330", list, got));
    EXPECT_EQ(serials_of(list), (std::vector<int>{1, 2, 99999}));
    EXPECT_EQ(got, want);
    auto snap = store.get_snapshot(0, "2330");
    ASSERT_TRUE(snap);
    EXPECT_EQ(static_cast<InfoTSE*>(snap.get())->best_five, want);

    // A best five put on its own, for an instrument with no tick yet.
    store.tse.put_bestfive("2317", want);
    EXPECT_TRUE(store.tse.has_bestfive("2317"));
    EXPECT_EQ(store.tse.get_bestfive("2317"), want);
    EXPECT_FALSE(store.tse.get_ticks("2317", list, got)) << "a best five without ticks is no tick list";

    // No basic data: the tick is dropped, and its best five with it.
    apply(tse_factory.create(
            stock_with_five(1, "9999", "10", {{"9.9", "1"}, {"9.8", "1"}, {"9.7", "1"}, {"9.6", "1"}, {"9.5", "1"}},
                            {{"10", "1"}, {"10.1", "1"}, {"10.2", "1"}, {"10.3", "1"}, {"10.4", "1"}})));
    EXPECT_FALSE(store.tse.has_bestfive("9999"));

    store.tse.clear_ticks();
    EXPECT_FALSE(store.tse.has_bestfive("2330"));
    EXPECT_FALSE(store.tse.has_bestfive("2317"));
    EXPECT_EQ(store.tse.get_bestfive("2330"), BestFive{});
    EXPECT_FALSE(store.tse.get_ticks("2330", list, got));
    apply(tse_factory.create(stock_with_five(
            3, "2330", "501", {{"500.5", "1"}, {"500", "2"}, {"499.5", "3"}, {"499", "4"}, {"498.5", "5"}},
            {{"501", "6"}, {"501.5", "7"}, {"502", "8"}, {"502.5", "9"}, {"503", "10"}})));
    ASSERT_TRUE(store.tse.get_ticks("2330", list, got));
    EXPECT_EQ(serials_of(list), (std::vector<int>{3}));
    EXPECT_EQ(got.BUY_PRICE_1, 500.5f);
    EXPECT_EQ(got.SELL_VOLUME_5, 10);
}

// Lanes apply the ticks of different instruments at once: each
// instrument's ticks all arrive, in order, with the best five of its last
// one; and a trial tick applied while another lane's open tick purges the
// trial is either purged with the others or refused, never left behind.
TEST_F(Store, LanesApplyAtOnceAndNoTrialTickOutlivesThePurge) {
    const std::vector<std::string> ids = {"2330", "2317", "1101", "1216"};
    for (const auto& id : ids) {
        if (id == "1101" || id == "1216") store.tse.add_basic(store.to_tse_basic(id + ",n,40,44,36,0"));
        store.tse_former.rebind(id, "1");
    }
    constexpr int runs = 400;
    std::atomic<bool> go{false};
    auto lane = [&](const std::string& id, bool trial) {
        const std::size_t my_lane = store.apply_lane();
        TSE_Factory tse;
        while (!go.load()) std::this_thread::yield();
        for (int i = 1; i <= runs; ++i) {
            auto r = trial ? tse.create(stock_text(i, id, "08:59:00", "0", 1, "YNNNNNN", "40", "3"))
                           : tse.create(stock_text(i, id, "09:00:00", std::to_string(100 + i % 7), i));
            store.apply_records({r.get()}, my_lane);
        }
    };
    // A trial tick first, so that the open ticks find a trial to purge.
    apply(tse_factory.create(stock_text(1, "1216", "08:50:00", "0", 1, "YNNNNNN", "40", "3")));
    std::vector<std::thread> threads;
    threads.emplace_back(lane, "2330", false);
    threads.emplace_back(lane, "2317", false);
    threads.emplace_back(lane, "1101", true);
    go = true;
    for (auto& t : threads) t.join();
    EXPECT_TRUE(store.trial_purged.load());
    std::vector<int> in_order(runs);
    for (int i = 0; i < runs; ++i) in_order[static_cast<std::size_t>(i)] = i + 1;
    for (const char* id : {"2330", "2317"}) {
        EXPECT_EQ(tse_serials(id), in_order) << id;
        // The last tick's levels: buy n at 100 - n with volume n, sell n at 100 + n with volume 10 + n.
        BestFive b = store.tse.get_bestfive(id);
        EXPECT_EQ(b.BUY_PRICE_5, 95.0f) << id;
        EXPECT_EQ(b.BUY_VOLUME_3, 3) << id;
        EXPECT_EQ(b.SELL_PRICE_2, 102.0f) << id;
        EXPECT_EQ(b.SELL_VOLUME_4, 14) << id;
    }
    EXPECT_EQ(store.tse.tick_count("1216"), 0u);
    for (int s : tse_serials("1101")) ADD_FAILURE() << "trial tick " << s << " outlived the purge";
}

TEST_F(Store, FuturesTrialListsArePurgedWhenTheRegularSessionBegins) {
    store.tfe.add_basic(store.to_tfe_basic("MXFA7,17000,18700,15300,F,0,0,N,"));
    auto tick = [&](const char* type, int serial, const char* id) {
        apply(tfe_factory.create(std::string("<TYPE>") + type + "</TYPE><DATA>" + tfe_line(serial, id) + "</DATA>"));
    };
    tick("TICK", 1, "MXFA7");  // a regular list from before: it stays
    tick("TICK_BO", 1, "TXFA7");
    tick("TICK_BO", 2, "TXFA7");
    apply(tfe_factory.create("<TYPE>BESTFIVE_BO</TYPE><DATA>TXFA7,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1</DATA>"));
    EXPECT_TRUE(store.tfe_trial.load());
    EXPECT_EQ(tfe_serials(store.tfe, "TXFA7"), (std::vector<int>{1, 2}));

    tick("TICK", 3, "TXFA7");  // the first regular tick ends the trial
    EXPECT_FALSE(store.tfe_trial.load());
    EXPECT_EQ(tfe_serials(store.tfe, "TXFA7"), (std::vector<int>{3}));
    EXPECT_EQ(tfe_serials(store.tfe, "MXFA7"), (std::vector<int>{1}));
    EXPECT_EQ(store.tfe.get_bestfive("TXFA7"), TFE_BestFive{}) << "the trial best fives go too";

    // A later regular tick purges nothing.
    tick("TICK", 4, "TXFA7");
    EXPECT_EQ(tfe_serials(store.tfe, "TXFA7"), (std::vector<int>{3, 4}));
}

TEST_F(Store, StockHistoryMergesAroundLiveTicks) {
    store.tse_former.rebind("2330", "1");
    for (int s = 50; s <= 60; ++s) apply(tse_factory.create(stock_text(s, "2330", "09:00:00", "500")));
    store.tse_former.unbind("2330");

    std::string text;
    for (int s = 1; s <= 55; ++s) text += tse_line(s) + "\n";
    text += "\n" + tse_line(99999);
    EXPECT_EQ(store.put_former_tse("2330", text, "1,2,3,4", true), 1);
    std::vector<int> want;
    for (int s = 1; s <= 60; ++s) want.push_back(s);
    want.push_back(99999);
    EXPECT_EQ(tse_serials("2330"), want);
    EXPECT_EQ(store.last_serial_of("2330"), 60) << "the fixed-price record is no running serial";
    EXPECT_TRUE(store.has_former("TSE", "2330"));
    // A second answer for a marked id is ignored.
    EXPECT_EQ(store.put_former_tse("2330", tse_lines({70}), "", true), 0);
    EXPECT_TRUE(ztest::wait_until([&] { return listener.count(0, "2330") == 1; }));
    EXPECT_EQ(listener.delivered().back().former_mark, 1);
}

TEST_F(Store, ReplayMergesWithoutMarkOrSnapshot) {
    EXPECT_EQ(store.put_former_tse("2330", tse_lines({1, 2, 3}), "", false), 1);
    EXPECT_FALSE(store.has_former("TSE", "2330"));
    EXPECT_EQ(tse_serials("2330"), (std::vector<int>{}));  // no best five yet: get_ticks refuses
    EXPECT_EQ(store.tse.tick_count("2330"), 3u);
    EXPECT_EQ(store.put_former_tse("2330", tse_lines({1, 2, 3, 4}), "1,1", true), 1);
    EXPECT_EQ(tse_serials("2330"), (std::vector<int>{1, 2, 3}));  // 4 is not older than the head
    EXPECT_TRUE(ztest::wait_until([&] { return listener.count(0, "2330") == 1; }));
}

// A served history without a best five (an odd lot, an emerging stock
// nobody quotes) is read back with an empty one; a stored best five stays.
TEST_F(Store, ServedHistoryWithoutABestFiveGivesItsSnapshot) {
    EXPECT_EQ(store.put_former_tse("2317", tse_lines({1, 2, 3}), "", true), 1);
    auto snap = store.get_snapshot(0, "2317");
    ASSERT_TRUE(snap) << "the stored day is readable";
    EXPECT_EQ(static_cast<InfoTSE*>(snap.get())->items.size(), 3u);
    EXPECT_EQ(store.tse.get_bestfive("2317"), BestFive{});

    store.tse.put_bestfive("2330",
                           store.parse_best_five("500,1,499,2,498,3,497,4,496,5,501,1,502,2,503,3,504,4,505,5"));
    const BestFive held = store.tse.get_bestfive("2330");
    EXPECT_EQ(store.put_former_tse("2330", tse_lines({1, 2}), "", true), 1);
    EXPECT_EQ(store.tse.get_bestfive("2330"), held) << "a live best five is kept";
    EXPECT_TRUE(store.get_snapshot(0, "2330"));
}

TEST_F(Store, FuturesHistoryFillsEveryGap) {
    for (int s : {10, 11, 15}) apply(tfe_factory.create("<TYPE>TICK</TYPE><DATA>" + tfe_line(s) + "</DATA>"));
    std::string text;
    for (int s = 1; s <= 20; ++s) text += tfe_line(s) + "\n";
    EXPECT_EQ(store.put_former_tfe("TXFA7", text, "", "", true), 1);
    std::vector<int> want;
    for (int s = 1; s <= 20; ++s) want.push_back(s);
    EXPECT_EQ(tfe_serials(store.tfe, "TXFA7"), want);
    EXPECT_EQ(store.last_serial_of("TXFA7"), 20);
}

TEST_F(Store, FuturesBasicOnlyMessageRepublishesAndUnbinds) {
    store.tfe_former.rebind("TXFA7", "1");
    store.put_former("TFE_FORMER",
                     "<ID>TXFA7</ID><TICKS></TICKS><BESTFIVE></"
                     "BESTFIVE><BASIC>20260101,TXFA7,17100,18800,15400,F,0,0,N,</BASIC>",
                     0);
    EXPECT_FALSE(store.has_former("TFE", "TXFA7"));
    auto b = store.tfe.get_basic("TXFA7");
    ASSERT_TRUE(b);
    EXPECT_FLOAT_EQ(b->REF_PRICE, 17100);
    EXPECT_EQ(b->XACT_DATE, "20260101");
    EXPECT_TRUE(ztest::wait_until([&] { return listener.count(8, "TXFA7") == 1; }));
}

TEST_F(Store, SnapshotsSurviveTheStoreDroppingItsRecords) {
    store.tse_former.rebind("2330", "1");
    for (int s = 1; s <= 3; ++s) apply(tse_factory.create(stock_text(s, "2330", "09:00:00", "500")));
    auto snap = store.get_snapshot(0, "2330");
    ASSERT_TRUE(snap);
    store.set_closed(true);
    store.clear_all();
    store.set_closed(false);
    auto* info = static_cast<InfoTSE*>(snap.get());
    ASSERT_EQ(info->items.size(), 3u);
    EXPECT_EQ(info->items[2]->STOCK_ID, "2330");  // still alive after the clear
    EXPECT_FALSE(store.get_snapshot(0, "2330"));
}

TEST_F(Store, QueriesAndTheirRefusals) {
    EXPECT_FALSE(store.get_snapshot(0, "2330"));  // no history mark
    EXPECT_FALSE(store.get_basic_list(6));        // basic data not yet loaded from the server
    store.tse.set_basic_loaded();
    auto basics = store.get_basic_list(6);
    ASSERT_TRUE(basics);
    EXPECT_EQ(static_cast<InfoTSEB*>(basics.get())->items.size(), 2u);

    // Only special-serial ticks: no snapshot and serial 0.
    store.tse_former.rebind("2317", "1");
    apply(tse_factory.create("99999,2317,n,14:30:00,100,5"));
    EXPECT_EQ(store.get_last_serial("TSE", "2317"), 0);
    EXPECT_FALSE(store.get_snapshot(0, "2317"));  // listed, but no best five

    // Ticks with no volume: the newest ordinary tick all the same.
    apply(tse_factory.create(stock_text(7, "2317", "09:00:00", "100", 0)));
    EXPECT_EQ(store.get_last_serial("TSE", "2317"), 7);

    // Futures best five of a marked contract without one: empty, not null.
    store.tfe_former.rebind("TXFA7", "1");
    auto five = store.get_snapshot(5, "TXFA7");
    ASSERT_TRUE(five);
    EXPECT_TRUE(static_cast<InfoTFE_BestFive*>(five.get())->COMMODITY_ID.empty());

    EXPECT_TRUE(store.chk_stock_base("TWA00"));
    EXPECT_TRUE(store.chk_stock_base("EMP99"));
    EXPECT_FALSE(store.chk_stock_base("EMP990"));
}

TEST_F(Store, KindListWaitsThenGivesUp) {
    store.tse.kind_wait_ms = 20;
    EXPECT_FALSE(store.get_market_list(20));
    store.put_former("TSE_FORMER", "<ID>kind</ID><TICKS>3,999900,,09:00:00</TICKS><BESTFIVE></BESTFIVE>", 1);
    auto kinds = store.get_market_list(20);
    ASSERT_TRUE(kinds);
    EXPECT_EQ(static_cast<InfoTSEK*>(kinds.get())->items.size(), 1u);
    EXPECT_TRUE(store.has_former("TSE", "kind"));
}

TEST_F(Store, MainMergePutsOlderHistoryInFront) {
    auto main = [&](int serial, const char* time) {
        return store.to_tse_main(std::to_string(serial) + ",999999," + time);
    };
    store.tse.put_main(main(3, "09:00:03"), MarketCounts{});
    store.tse.put_main(main(4, "09:00:04"), MarketCounts{});
    store.tse.merge_main({main(1, "09:00:01"), main(0, "x"), main(2, "09:00:02"), main(3, "09:00:03")}, store);
    std::vector<std::shared_ptr<TSE_Main>> list;
    MarketCounts c;
    store.tse.set_main_loaded();
    ASSERT_TRUE(store.tse.get_main(list, c));
    std::vector<int> s;
    for (auto& m : list) s.push_back(m->SERIAL);
    EXPECT_EQ(s, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_FALSE(store.main_closed.load());
    store.tse.put_main(main(5, "99:99:99"), MarketCounts{});
    store.tse.merge_main({}, store);
    EXPECT_TRUE(store.main_closed.load());
}

TEST_F(Store, ResetAndForgetFormer) {
    store.put_former_tse("2330", tse_lines({1, 2}), "1,1", true);
    apply(tse_factory.create(stock_text(3, "2330", "09:00:00", "500")));
    EXPECT_EQ(store.tse.tick_count("2330"), 3u);
    EXPECT_TRUE(store.forget_former(0, "2330"));  // mark gone, ticks kept
    EXPECT_EQ(store.tse.tick_count("2330"), 3u);
    apply(tse_factory.create(stock_text(4, "2330", "09:00:01", "500")));
    EXPECT_EQ(store.tse.tick_count("2330"), 1u);  // unmarked: the next trade replaces all

    // A key marked only in the futures set passes through the stock markets.
    store.tfe_former.rebind("TXFA7", "1");
    EXPECT_TRUE(store.reset_former(0, "TXFA7"));
    EXPECT_FALSE(store.has_former("TFE", "TXFA7"));
    EXPECT_FALSE(store.reset_former(7, "2330"));
}

TEST_F(Store, SuspensionsMergeByStock) {
    apply(TSE_Factory().create("SuspendInfo,2,2317,10:00:00,10:30:00"));
    apply(TSE_Factory().create("SuspendInfo,2,2317,11:00:00,11:30:00"));  // equal serial: unchanged
    apply(TSE_Factory().create("SuspendInfo,5,2317,12:00:00,12:30:00"));
    auto list = store.get_market_list(23);
    ASSERT_TRUE(list);
    auto& items = static_cast<InfoTSESuspendInfo*>(list.get())->items;
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->SUSPEND_TIME_STAMP, "12:00:00");
}

TEST_F(Store, DayFilesSkipGapsAndSpecialSerialsStayOutOfTheCount) {
    struct Case {
        const char* id;
        std::vector<int> serials;
        bool file;
    } cases[] = {
            {"2330", {1, 2, 3, 99999}, true},
            {"2317", {1, 2, 4}, false},
            {"6488", {1, 99999, 2}, true},
            {"1101", {99998, 1, 2, 4}, false},
    };
    store.tse.add_basic(store.to_tse_basic("1101,台泥,40,44,36,0"));
    for (const auto& c : cases) {
        bool tse = std::string(c.id) != "6488";
        std::string text;
        for (int s : c.serials)
            text += std::to_string(s) + "," + c.id + ",09:00:00,10,1,9,11,1,1,11,9,0,0,0,10,,NNNNNNN\n";
        if (tse)
            store.put_former_tse(c.id, text, "1,1", true);
        else
            store.put_former_otc(c.id, text, "1,1", true);
    }
    // A live tick has no line: counted (after 3, whatever special serial came between), not written.
    apply(tse_factory.create(stock_text(4, "2330", "09:30:00", "500")));
    store.tse.add_basic(store.to_tse_basic("2412,中華電,100,110,90,0"));
    apply(tse_factory.create(stock_text(1, "2412", "09:30:00", "100")));  // never taken in: no file
    store.save_day_files();

    std::string body;
    ASSERT_TRUE(Z::read_file(Z::tick_folder() + "/TSE_2330.hist", body));
    EXPECT_EQ(body.substr(body.size() - 6), "ENDING");
    EXPECT_EQ(std::count(body.begin(), body.end(), '\n'), 4);
    ASSERT_TRUE(Z::read_file(Z::tick_folder() + "/OTC_6488.hist", body));
    EXPECT_EQ(std::count(body.begin(), body.end(), '\n'), 3);
    for (const char* missing : {"TSE_2317.hist", "TSE_1101.hist", "TSE_2412.hist"})
        EXPECT_FALSE(std::filesystem::exists(Z::tick_folder() + "/" + missing)) << missing;
}

TEST_F(Store, UnsafeIdsNeverBecomeFileNames) {
    store.tfe.add_basic(store.to_tfe_basic("TXFA7/B7,1,2,3,F,0,0,N,"));
    store.put_former_tfe("TXFA7/B7", tfe_line(1, "TXFA7/B7") + "\n" + tfe_line(2, "TXFA7/B7") + "\n", "", "", true);
    store.save_day_files();
    EXPECT_EQ(store.tfe.tick_count("TXFA7/B7"), 2u);
    for (auto& n : Z::list_folder(Z::tick_folder())) EXPECT_EQ(n.find("B7"), std::string::npos) << n;
    EXPECT_FALSE(std::filesystem::exists(Z::tick_folder() + "/TFE_TXFA7"));
}

// The store's queue counts the records its blocks carry, so a store that
// falls behind holds the decoding task back at its 16,384-record mark
// instead of piling up records; nothing is lost, and once the store runs
// every record is applied in order.
TEST(StoreQueue, AStoreThatFallsBehindHoldsItsProducerBack) {
    testsupport::clear_test_home();
    ztest::TestListener listener;
    InfoACEStorage store{&listener, 1};  // not opened yet: nothing takes from its queue
    store.tse.add_basic(store.to_tse_basic("2330,台積電,500,550,450,0"));
    TSE_Factory factory;
    const int n = 300, per_batch = 100;
    std::atomic<int> handed{0};
    std::thread decoder([&] {
        for (int i = 1; i <= n; ++i) {
            std::vector<sInfoBase*> batch;
            for (int k = 0; k < per_batch; ++k) {
                auto r = factory.create(stock_text(per_batch * (i - 1) + k + 1, "2330", "09:00:00", "500"));
                r->prepare_for_store();
                batch.push_back(r.release());
            }
            store.put_records(batch);
            ++handed;
        }
    });
    ztest::pump_for(std::chrono::milliseconds(300));
    EXPECT_LE(handed.load(), static_cast<int>(InfoACEStorage::water_mark) / per_batch + 1);
    EXPECT_LT(store.msg_queue()->message_bytes(), InfoACEStorage::water_mark + per_batch);
    store.open();
    decoder.join();
    ASSERT_TRUE(ztest::wait_until([&] { return store.applied.load() == per_batch * n; }));
    EXPECT_EQ(store.last_serial_of("2330"), per_batch * n);
    store.stop_task();
}
