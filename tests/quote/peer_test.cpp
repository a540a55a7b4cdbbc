// The whole road of a quote against the fake quote server on loopback:
// server, feed, day store, notify threads, RtTick, stores, registered forms.
// Also the basic-data loads, the stored main index, the ranking requests
// and the reconnection after forced disconnects.
#include "quote_fixture.h"

#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "stores/MinTick.h"
#include "stores/StockBase.h"
#include "stores/StockOther.h"
#include "stores/StockQP.h"
#include "support/quote_peer.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <map>

using namespace std::chrono_literals;
using namespace qtest;

class Road : public ::testing::Test {
protected:
    void SetUp() override {
        clean_stores();
        MyGVar::instance()->set("TSE_MAIN", "上市,加權");
        MyGVar::instance()->set("OTC_MAIN", "上櫃,櫃買");
        ASSERT_TRUE(peer.start());
        reactor = std::make_unique<ReactorThread>();
        tick = std::make_unique<RtTick>();
        tick->pause_scale_percent = 5;
        tick->get_daemon()->set_login_timeouts(ACE_Time_Value(3), ACE_Time_Value(1));
        tick->get_daemon()->set_frame_timeout(ACE_Time_Value(1));
    }
    void TearDown() override {
        tick.reset();
        reactor.reset();
        peer.stop();
    }
    // Logs in and waits for the market data the server sends at login.
    void connect() {
        tick->setIpPortId("127.0.0.1", peer.quote_port(), peer.storage_port(), "LOGNL0001A123456789");
        ASSERT_TRUE(tick->isConnected());
        auto* s = tick->get_daemon()->get_store();
        ASSERT_TRUE(wait_until([&] {
            return s->tse.basic_loaded && s->otc.basic_loaded && s->tfe.basic_loaded && s->tse.main_loaded;
        }));
    }
    void load_basics() {
        tick->insert_Stock_Base_Tse(9);
        tick->insert_Stock_Base_Otc(9);
        tick->insert_FO_Base();
    }

    testsupport::QuotePeer peer;
    std::unique_ptr<ReactorThread> reactor;
    std::unique_ptr<RtTick> tick;
};

TEST_F(Road, BasicDataOfEveryMarketLandsInStockBase) {
    EXPECT_FALSE(tick->insert_Stock_Base_Tse(0)) << "not connected";
    EXPECT_EQ(tick->get_reTryCnt("1"), 0);
    connect();
    // Two ordinary listed stocks are below the threshold of a complete load.
    EXPECT_FALSE(tick->insert_Stock_Base_Tse(9));
    EXPECT_EQ(tick->get_reTryCnt("1"), 2);
    EXPECT_FALSE(tick->insert_Stock_Base_Otc(9));
    EXPECT_EQ(tick->get_reTryCnt("2"), 1);
    EXPECT_EQ(tick->get_reTryCnt("7"), 1);
    EXPECT_TRUE(tick->insert_FO_Base());
    EXPECT_EQ(MyGVar::instance()->get("TFE_BASIC_FLAG"), "1");

    struct Case {
        std::string id, key, value;
    } cases[] = {
            {"2330", "MT", "1"},
            {"2330", "yClose", "500.00"},
            {"2330", "Up", "550.00"},
            {"2330.BT", "MT", "1"},
            {"2330.BT", "stock_name", "台積電"},
            {"6488", "MT", "2"},
            {"8069", "MT", "7"},
            {"8069", "stock_name", "元太"},
            {"8069", "lastAvgP", "79.50"},
            {"TXFA7", "MT", "3"},
            {"TXFA7", "FO", "F"},
            {"TXFA7", "from", "RT"},
            {"TXO17000A7", "FO", "O"},
            {"TXO17000A7", "CP", "C"},
            {"TXO17000A7", "comn", "TXO"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MyStockBase::instance()->get_value(c.id, c.key), c.value) << c.id << " " << c.key;
}

TEST_F(Road, TradesReachTheirFormsAfterTheStoredTicksFilledTheStores) {
    connect();
    load_basics();
    TestForm board, other, hidden;
    tick->reg(&board, "2330,TXFA7,");
    tick->reg_BF(&board, "2330,");
    tick->reg(&other, "2317,");
    tick->reg(&hidden, "2330,");
    off_top.insert(&hidden);
    tick->canSubScribe = 1;
    tick->subscribe(0);
    ASSERT_TRUE(peer.wait_for("STALL", 2, 10s));

    // The history of 2330 (serials 1 to 3) comes in through the day store's
    // snapshot and the storage fetch it starts.
    ASSERT_TRUE(wait_until([&] { return tick->sgSeqMap["2330"] == 3 && tick->sgSeqMap["TXFA7"] == 3; }));
    ASSERT_NE(MyStockQP::instance()->get("2330"), nullptr);
    EXPECT_EQ(MyStockQP::instance()->get("2330")->qtyByPrice.at(502), 20);

    ASSERT_GT(std::stoi(peer.command("play day").substr(3)), 0);
    ASSERT_TRUE(wait_until([&] { return tick->sgSeqMap["2330"] == 5 && tick->sgSeqMap["TXFA7"] == 4; }));
    ASSERT_TRUE(wait_until([&] { return tick->get_daemon()->get_store()->tse.tick_count("2330") >= 6; }));
    // The fixed-price record is the last of 2330's to reach the forms; a
    // repeat of any would come right behind it.
    ASSERT_TRUE(wait_until([&] {
        for (const auto& s : board.of("RtTick"))
            if (s.id == "2330" && s.seq == 99999) return true;
        return false;
    }));
    pump_for(300ms);
    // The forms get the live trades once each, besides the snapshots of the
    // day store that announce the stored ticks (serial 3).
    std::map<int, int> live;
    for (const auto& s : board.of("RtTick"))
        if (s.id == "2330") ++live[s.seq];
    EXPECT_EQ(live[4], 1);
    EXPECT_EQ(live[5], 1);
    EXPECT_EQ(live[99999], 1);
    EXPECT_EQ(hidden.count("RtTick"), 0);
    for (const auto& s : other.of("RtTick")) EXPECT_EQ(s.id, "2317");
    EXPECT_EQ(MyStockQP::instance()->get("2330")->qtyByPrice.at(505), 7);
    EXPECT_GE(board.of("RtTick").size(), 4u);
    EXPECT_GE(board.count("RtTick"), 1);
    EXPECT_FALSE(board.seen.empty());
    std::vector<DealedDetail> rows;
    EXPECT_TRUE(tick->get_DealedDetail("2330", rows));
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back().time, "定盤");
    EXPECT_EQ(rows.size(), 6u) << "five trades and the fixed-price row";
}

// A fetch that finds the day store without the stock's ticks returns at
// once (the GUI thread never waits for the store); the snapshot with which
// the store announces the history it took in asks again, even when a live
// tick has already told that serial and its gap fetch was spent.
TEST_F(Road, AnEmptyStoreIsAskedAgainWhenItsHistoryArrives) {
    connect();
    load_basics();
    peer.command("history off");
    tick->sgSeqMap["2330"] = 1;
    tick->doShow(tse_info(tse_tick("2330", 3, 502, 1)).get());
    EXPECT_EQ(tick->storageCalled["2330"], 3);
    EXPECT_EQ(tick->sgSeqMap["2330"], 1);
    EXPECT_EQ(tick->storageWanted.count("2330"), 1u);
    peer.command("history on");
    tick->get_daemon()->req_storage(0, "2330", 1, 1);
    ASSERT_TRUE(wait_until([&] { return tick->sgSeqMap["2330"] == 3; }));
    EXPECT_EQ(tick->storageWanted.count("2330"), 0u);
    EXPECT_NE(MyStockQP::instance()->get("2330"), nullptr);
}

TEST_F(Road, GapInTheFeedIsFilledFromTheDayStore) {
    connect();
    load_basics();
    TestForm board;
    tick->reg(&board, "2330,");
    tick->canSubScribe = 1;
    tick->subscribe(0);
    ASSERT_TRUE(wait_until([&] { return tick->sgSeqMap["2330"] == 3; }));
    peer.command("trade TSE 2330 4 504 1");
    ASSERT_TRUE(wait_until([&] { return tick->sgSeqMap["2330"] == 4; }));
    // 5 to 8 never come live; 9 is a gap the store already holds.
    peer.command("trade TSE 2330 9 509 2");
    // The dispatcher looks into the day store once, waiting at most 100 ms.
    // On a loaded machine the store may not have taken 9 in yet; the next
    // trade asks again and finds it.
    if (!wait_until([&] { return tick->sgSeqMap["2330"] == 9; }, 3s)) {
        ASSERT_TRUE(wait_until([&] { return tick->get_daemon()->get_store()->tse.tick_count("2330") >= 5; }));
        peer.command("trade TSE 2330 10 510 1");
        ASSERT_TRUE(wait_until([&] { return tick->sgSeqMap["2330"] >= 9; }));
    }
    EXPECT_GE(tick->storageCalled["2330"], 9);
    EXPECT_EQ(MyStockQP::instance()->get("2330")->qtyByPrice.at(509), 2);
    // The form may hear other messages after the trade: look for the trade.
    ASSERT_TRUE(wait_until([&] {
        for (const auto& s : board.of("RtTick"))
            if (s.id == "2330" && s.seq == 9) return true;
        return false;
    }));
}

TEST_F(Road, StoredMainIndexIsReplayedAndLiveRecordsReachTheIndexForms) {
    connect();
    load_basics();
    TestForm chart;
    tick->reg(&chart, "999999,");
    tick->init_main();
    EXPECT_TRUE(tick->tse.chk);
    ASSERT_NE(tick->get_Storage("999999"), nullptr);
    EXPECT_EQ(tick->get_Storage("999999")->size(), 1u);
    EXPECT_EQ(tick->get_seq("999999", 0, "tP"), "17000.00");
    EXPECT_EQ(tick->get_seq("999999", 0, "SGseq"), "1");
    peer.command("play day");
    // The day store may also hand over its stored record of 09:00; the live
    // one of 09:10 is the one wanted here.
    auto live = [&] {
        for (const auto& m : chart.of("RtTick"))
            if (m.text.find("time=09:10:05, ") != std::string::npos) return true;
        return false;
    };
    ASSERT_TRUE(wait_until(live));
    auto m = chart.of("RtTick").back();
    EXPECT_EQ(m.id, "999999");
    EXPECT_NE(m.text.find("Ucnt=8, "), std::string::npos) << m.text;
    EXPECT_EQ(tick->get_Storage("999999")->size(), 2u);
}

TEST_F(Road, RankingRequestsGoOutInOrder) {
    connect();
    MyGVar::instance()->set("DYNAMIC_STKS", "");
    tick->getRankingStks("DYNAMIC_STKS");
    tick->getRankingStks("VOLUME_STKS");
    tick->getRankingStks("UN_DYNAMIC_STKS");
    ASSERT_TRUE(peer.wait_for("SREQM", 5, 10s));
    std::vector<std::string> payloads;
    for (const auto& f : peer.received("SREQM")) payloads.push_back(f.payload);
    EXPECT_EQ(payloads, (std::vector<std::string>{",DYNAMIC_STKS,,N,Y", ",UNSUB_RANKING,,N,ALL", ",DYNAMIC_STKS,,N,Y",
                                                  ",VOLUME_STKS,,N,Y", ",UNSUB_RANKING,,N,DYNAMIC_STKS"}));
    EXPECT_EQ(MyGVar::instance()->get("DYNAMIC_STKS"), "");
}

TEST_F(Road, LostConnectionIsReportedAndTheReconnectionRenewsTheSubscriptions) {
    connect();
    load_basics();
    TestForm f;
    tick->reg(&f, "2330,");
    tick->canSubScribe = 1;
    tick->subscribe(0);
    ASSERT_TRUE(peer.wait_for("STALL", 1, 10s));
    peer.command("drop");
    ASSERT_TRUE(wait_until([&] { return f.count("DisConnect") >= 1; }));
    EXPECT_FALSE(tick->isConnected());
    peer.clear_received();
    tick->connect(6);
    EXPECT_TRUE(tick->isConnected());
    EXPECT_EQ(f.count("Connected"), 1);
    // The reconnection sends both stock lists again, changed or not.
    ASSERT_TRUE(peer.wait_for("STALL", 2, 10s));
    bool has_2330 = false;
    for (const auto& s : peer.received("STALL")) has_2330 |= s.payload.find("2330") != std::string::npos;
    EXPECT_TRUE(has_2330);
}

// A reconnection pauses after it stops the old link (2 s, here 500 ms).
// The window stays served through the pause; a reconnection asked for
// during it (the connection manager's button, its countdown) leaves the
// server with one login per link.
TEST_F(Road, AReconnectionKeepsTheWindowServedAndLogsInOnce) {
    connect();
    const std::size_t logins_of_a_connection = peer.received("LOGIN").size();
    ASSERT_GT(logins_of_a_connection, 0u);
    peer.command("drop");
    ASSERT_TRUE(wait_until([&] { return !tick->isConnected(); }));
    peer.clear_received();
    tick->pause_scale_percent = 25;
    bool served = false;
    QTimer during;
    during.setSingleShot(true);
    QObject::connect(&during, &QTimer::timeout, [&] {
        served = true;
        tick->connect(6);
    });
    during.start(50);
    tick->connect(6);
    EXPECT_TRUE(served) << "the window was not served while the link was remade";
    EXPECT_TRUE(tick->isConnected());
    during.stop();
    pump_for(std::chrono::milliseconds(300));
    EXPECT_EQ(peer.received("LOGIN").size(), logins_of_a_connection);
}

// Basic data that the store has not taken in yet is waited for with the
// window served, and taken as soon as it is there.
TEST_F(Road, BasicDataThatArrivesDuringTheWaitIsTakenAtOnce) {
    connect();
    auto* s = tick->get_daemon()->get_store();
    s->tse.basic_loaded = false;
    tick->pause_scale_percent = 100;
    bool served = false;
    QTimer arrives;
    arrives.setSingleShot(true);
    QObject::connect(&arrives, &QTimer::timeout, [&] {
        served = true;
        s->tse.basic_loaded = true;
    });
    arrives.start(30);
    tick->insert_Stock_Base_Tse(9);
    EXPECT_TRUE(served);
    EXPECT_EQ(MyStockBase::instance()->get_value("2330", "yClose"), "500.00");
}

// Fifty forced disconnects during a scripted day, each followed by the
// reconnection the connection manager makes. Trades keep coming while the
// client is away; the server's history brings them back. In the end the
// day store holds every trade once, in serial order, the stores counted
// each once, and no form saw a serial twice.
TEST_F(Road, FiftyDisconnectsLoseAndRepeatNoTrade) {
    peer.command("recordlive on");
    connect();
    load_basics();
    TestForm f;
    tick->reg(&f, "2330,TXFA7,");
    tick->canSubScribe = 1;
    tick->subscribe(0);
    ASSERT_TRUE(wait_until([&] { return tick->sgSeqMap["2330"] == 3 && tick->sgSeqMap["TXFA7"] == 3; }));

    int serial = 3, fut = 3;
    int64_t volume = 10 + 20 + 30;  // the scenario's stored ticks of 2330
    auto trade = [&](bool expect_sent) {
        ++serial;
        ++fut;
        int vol = serial % 7 + 1;
        volume += vol;
        std::string s = peer.command("trade TSE 2330 " + std::to_string(serial) + " " +
                                     std::to_string(500 + serial % 5) + " " + std::to_string(vol));
        peer.command("trade TFE TXFA7 " + std::to_string(fut) + " 17000 1 10:00:00");
        if (expect_sent) {
            EXPECT_EQ(s, "OK sent");
        }
    };
    for (int cycle = 0; cycle < 50; ++cycle) {
        SCOPED_TRACE(cycle);
        for (int i = 0; i < 4; ++i) trade(true);
        ASSERT_TRUE(wait_until([&] { return tick->sgSeqMap["2330"] == serial; }));
        int drops = f.count("DisConnect");
        peer.command("drop");
        ASSERT_TRUE(wait_until([&] { return f.count("DisConnect") > drops; }));
        for (int i = 0; i < 3; ++i) trade(false);
        tick->connect(6);
        ASSERT_TRUE(tick->isConnected());
        ASSERT_TRUE(wait_until([&] { return tick->sgSeqMap["2330"] == serial && tick->sgSeqMap["TXFA7"] == fut; }))
                << "applied " << tick->sgSeqMap["2330"] << " of " << serial << ", futures " << tick->sgSeqMap["TXFA7"]
                << " of " << fut << " (live " << tick->seqMap["TXFA7"] << ")"
                << " connected " << tick->isConnected() << " disconnects " << f.count("DisConnect");
    }

    std::vector<int> stored;
    auto answer = tick->get_daemon()->get_store()->get_ticks(0, "2330");
    ASSERT_NE(answer, nullptr);
    for (const auto& t : static_cast<InfoTSE*>(answer.get())->get_list()) stored.push_back(t->SERIAL);
    std::vector<int> expected;
    for (int s = 1; s <= serial; ++s) expected.push_back(s);
    EXPECT_EQ(stored, expected);

    int64_t counted = 0;
    for (const auto& [price, qty] : MyStockQP::instance()->get("2330")->qtyByPrice) counted += qty;
    EXPECT_EQ(counted, volume);
    std::vector<int> seen;
    for (const auto& s : f.of("RtTick"))
        if (s.id == "2330" && !s.former) seen.push_back(s.seq);
    for (std::size_t i = 1; i < seen.size(); ++i) ASSERT_LT(seen[i - 1], seen[i]) << "a serial reached the form twice";
    EXPECT_GE(f.count("DisConnect"), 50);
    EXPECT_TRUE(tick->isConnected());
    EXPECT_EQ(f.count("Connected"), 50);
}

TEST_F(Road, LossDuringADailySwitchIsExpectedAndNotAnnounced) {
    connect();
    TestForm f;
    tick->reg(&f, "2330,");
    MyGVar::instance()->set("RTTICK_RESET", "1");
    peer.command("drop");
    std::string log_path = "log/" + MyDiffDT::instance()->format_time(2) + "_Daemon.log";
    ASSERT_TRUE(wait_until([&] { return read_file_text(log_path).find("RTTICK_RESET = 1") != std::string::npos; }));
    EXPECT_EQ(f.count("DisConnect"), 0);
    EXPECT_TRUE(tick->isConnected());
    MyGVar::instance()->set("RTTICK_RESET", "");
}
