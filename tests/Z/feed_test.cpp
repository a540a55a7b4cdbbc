// The quote daemon against the fake quote server on loopback: login answers,
// subscriptions and history, every record family into the day store and to
// the listener, keep-alives, losses and reconnects, bad frames, day files.
#include "Z/Daemon.h"
#include "Z/DayFiles.h"
#include "listener_fixture.h"
#include "support/quote_peer.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <csignal>
#include <filesystem>
#include <thread>

using namespace std::chrono_literals;
using ztest::stock_text;
using ztest::wait_until;

namespace {

const char* login_line = "LOGNL0001A123456789,xxx";

}  // namespace

class Feed : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::clear_test_home();
        ASSERT_TRUE(peer.start());
        reactor = std::make_unique<ReactorThread>();
    }
    void TearDown() override {
        daemon.reset();
        reactor.reset();
        peer.stop();
    }
    InfoDaemonZ& make_daemon(uint16_t quote_port = 0, const std::string& hosts = "127.0.0.1") {
        daemon.reset();
        daemon = std::make_unique<InfoDaemonZ>(&listener);
        daemon->setProperties(hosts, quote_port ? quote_port : peer.quote_port(), hosts, peer.storage_port(),
                              login_line);
        daemon->set_login_timeouts(ACE_Time_Value(3), ACE_Time_Value(1));
        daemon->set_frame_timeout(ACE_Time_Value(1));
        return *daemon;
    }
    // Connects and waits for the market data the server sends at login.
    void connect() {
        ASSERT_EQ(make_daemon().init(), 0);
        ASSERT_TRUE(wait_until([&] {
            auto* s = daemon->get_store();
            return s->tse.basic_loaded && s->otc.basic_loaded && s->tfe.basic_loaded && s->tse.main_loaded &&
                   s->otc.kind_loaded;
        }));
    }
    void subscribe_day() {
        daemon->req_subscribe(0, {"2330", "2317"});
        daemon->req_subscribe(1, {"6488"});
        daemon->req_subscribe(2, {"TXFA7"});
        auto* s = daemon->get_store();
        ASSERT_TRUE(wait_until([&] {
            return s->has_former("TSE", "2330") && s->has_former("OTC", "6488") && s->has_former("TFE", "TXFA7") &&
                   s->has_former("TSE", "2317") && s->tse.tick_count("2330") == 3 && s->otc.tick_count("6488") == 2 &&
                   s->tfe.tick_count("TXFA7") == 3;
        }));
    }

    testsupport::QuotePeer peer;
    ztest::TestListener listener;
    std::unique_ptr<ReactorThread> reactor;
    std::unique_ptr<InfoDaemonZ> daemon;
};

TEST_F(Feed, LoginAnswers) {
    struct Case {
        const char* answer;
        int result;
        bool login_ok, one_connection;
        const char* key;
        const char* connections;  // what the server holds afterwards
    } cases[] = {
            {"LOGSU", 0, true, false, "", "quote storage"},
            {"LOGOP", 0, true, true, "", "quote"},
            {"LOGCH:K7a9Z", 0, true, false, "K7a9Z", "quote storage"},
            {"LOGCP:KEY", 0, true, true, "KEY", "quote"},
            {"LOGCP:", 0, true, true, "", "quote"},  // "0000": a key of no characters
            {"RAW:HELLO", 0, false, false, "", "quote storage"},
            {"NOTAV", -1, false, false, "", ""},
            {"MOREQ:nowhere", -1, false, false, "", ""},  // no colon: nothing to follow
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        peer.set_login("quote", c.answer);
        auto& d = make_daemon();
        EXPECT_EQ(d.init(), c.result);
        EXPECT_EQ(d.is_login_ok(), c.login_ok);
        EXPECT_EQ(d.is_one_connection(), c.one_connection);
        EXPECT_EQ(d.get_instance_key(), c.key);
        const std::string held = std::string("OK ") + c.connections;
        std::string conns;
        EXPECT_TRUE(wait_until([&] { return (conns = peer.command("connections")) == held; }, 5s)) << conns;
        daemon.reset();
        ASSERT_TRUE(wait_until([&] { return peer.command("connections") == "OK "; }, 5s));
    }
    auto logins = peer.received("LOGIN");
    ASSERT_FALSE(logins.empty());
    EXPECT_EQ(logins.front().payload, login_line);
}

TEST_F(Feed, RedirectIsFollowedAndBounded) {
    testsupport::QuotePeer second;
    ASSERT_TRUE(second.start());
    peer.set_login("quote", "MOREQ:127.0.0.1:" + std::to_string(second.quote_port()));
    auto& d = make_daemon();
    d.setProperties("127.0.0.1", peer.quote_port(), "127.0.0.1", second.storage_port(), login_line);
    EXPECT_EQ(d.init(), 0);
    EXPECT_EQ(d.get_host(), "127.0.0.1");
    EXPECT_EQ(second.received("LOGIN").size(), 2u);  // quote and storage on the redirect target
    daemon.reset();

    // A server that redirects to itself for ever: a handful of tries, then a failure.
    second.set_login("quote", "MOREQ_SELF");
    auto& e = make_daemon(second.quote_port());
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(e.init(), -1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    EXPECT_LE(second.received("LOGIN").size(), 2u + 1 + Z::max_redirects);
    second.stop();
}

TEST_F(Feed, AddressListGoesOnToTheNextHost) {
    auto& d = make_daemon(0, "127.0.0.2,127.0.0.1");
    EXPECT_EQ(d.init(), 0);
    EXPECT_EQ(d.get_host(), "127.0.0.1");
}

TEST_F(Feed, EveryFamilyReachesTheStoreAndTheListener) {
    connect();
    subscribe_day();
    auto* s = daemon->get_store();
    // Subscriptions and history requests as the server saw them.
    ASSERT_TRUE(peer.wait_for("STALL", 3, 5s));
    ASSERT_TRUE(peer.wait_for("REQSV", 4, 5s));
    auto stall = peer.received("STALL");
    ASSERT_GE(stall.size(), 3u);
    EXPECT_EQ(stall[0].payload, ",2317,2330");
    auto req = peer.received("REQSV");
    ASSERT_GE(req.size(), 4u);
    EXPECT_EQ(req[0].connection, "storage");
    EXPECT_NE(req[0].payload.find("<SERIAL>00000,"), std::string::npos);

    // The history arrived: merged ticks and a snapshot with the history mark.
    EXPECT_EQ(s->tse.tick_count("2330"), 3u);
    EXPECT_EQ(s->tfe.tick_count("TXFA7"), 3u);
    ASSERT_TRUE(wait_until([&] { return listener.count(0, "2330") >= 1 && listener.count(2, "TXFA7") >= 1; }));

    EXPECT_GT(peer.play("day", 4), 0);
    ASSERT_TRUE(wait_until([&] { return listener.count(100) == 1 && s->tse.tick_count("2330") >= 6; }));
    ASSERT_TRUE(wait_until([&] {
        return s->tfe.tick_count("TXFA7") == 4 && s->otc.tick_count("6488") == 4 && s->tse.tick_count("2330.BT") == 1 &&
               listener.count(0, "2330.BT") == 1;
    }));
    EXPECT_EQ(s->tse.tick_count("2330"), 6u);  // 1-3 from history, 4, 5 live, 99999
    EXPECT_EQ(s->get_last_serial("TSE", "2330"), 5);
    EXPECT_EQ(s->tse.tick_count("2330.BT"), 1u);
    // The index and the market-wide records are decoded on a lane of their
    // own instruments, not behind 2330's: waited for as well.
    std::vector<std::shared_ptr<TSE_Main>> mains;
    MarketCounts counts;
    ASSERT_TRUE(wait_until([&] {
        mains.clear();
        counts = MarketCounts{};
        return s->tse.tick_count("IX0001") == 1 && s->tse.get_main(mains, counts) && mains.size() == 2 &&
               counts[3] == 8;
    }));
    EXPECT_EQ(s->tse.tick_count("IX0001"), 1u);
    EXPECT_EQ(mains.size(), 2u);
    EXPECT_EQ(counts[3], 8);
    ASSERT_TRUE(wait_until([&] {
        return listener.count(1, "6488") >= 2 && listener.count(3) >= 1 && listener.count(4) >= 1 &&
               listener.count(5) >= 1 && listener.count(20) >= 1 && listener.count(21) >= 1 &&
               listener.count(23, "2317") >= 1;
    }));
    EXPECT_EQ(listener.count(0, "2330.BT"), 1);  // odd-lot ids are always notified
    auto replies = listener.delivered();
    auto reply = std::find_if(replies.begin(), replies.end(), [](auto& d) { return d.kind == 100; });
    ASSERT_NE(reply, replies.end());
    EXPECT_EQ(reply->text, "盤中公告");  // Big5 on the wire, UTF-8 here
    EXPECT_TRUE(listener.on_gui_thread);

    // Basic data kept its Chinese name.
    auto basics = s->get_basic_list(6);
    ASSERT_TRUE(basics);
    bool named = false;
    for (auto& b : static_cast<InfoTSEB*>(basics.get())->items)
        named = named || (b->STOCK_ID == "2330" && b->STOCK_NAME == "台積電");
    EXPECT_TRUE(named);

    // Out-of-order and skipped serials are logged, never dropped. The
    // fixed-price record shares the stock's key but not its running serial.
    EXPECT_EQ(daemon->tse_handler.last_serial_of("2330"), 5);
    peer.play("gap");
    ASSERT_TRUE(wait_until([&] { return s->tse.tick_count("2330") == 8; }));
    EXPECT_EQ(daemon->tse_handler.last_serial_of("2330"), 9);
    EXPECT_EQ(daemon->tse_handler.last_serial_of("2317"), 1);
}

TEST_F(Feed, UnknownNamesInAFrameDoNotCostTheOthers) {
    connect();
    daemon->req_subscribe(0, {"2330"});
    daemon->req_subscribe(1, {"6488"});
    ASSERT_TRUE(peer.send("quote", {{"TSE", stock_text(40, "2330", "10:00:00", "510")},
                                    {"NOSUCH", "whatever"},
                                    {"OTC", stock_text(40, "6488", "10:00:00", "610")}}));
    ASSERT_TRUE(wait_until([&] {
        auto d = listener.delivered();
        return std::any_of(d.begin(), d.end(), [](auto& x) { return x.kind == 0 && x.serial == 40; }) &&
               std::any_of(d.begin(), d.end(), [](auto& x) { return x.kind == 1 && x.serial == 40; });
    }));
}

TEST_F(Feed, BadFramesLoseNothingStored) {
    connect();
    subscribe_day();
    auto* s = daemon->get_store();
    std::size_t held = s->tse.tick_count("2330");
    auto live = [&](int serial) {
        return std::vector<std::pair<std::string, std::string>>{{"TSE", stock_text(serial, "2330", "10:00:00", "510")}};
    };
    auto arrived = [&](int serial) {
        return wait_until([&] {
            auto d = listener.delivered();
            return std::any_of(d.begin(), d.end(), [&](auto& x) { return x.kind == 0 && x.serial == serial; });
        });
    };
    // Garbage of a length that is not a multiple of five, then a frame.
    ASSERT_TRUE(peer.garbage("quote", 3));
    ASSERT_TRUE(peer.send("quote", live(4)));
    EXPECT_TRUE(arrived(4));
    // A payload that does not inflate.
    ASSERT_TRUE(peer.corrupt("quote"));
    ASSERT_TRUE(peer.send("quote", live(5)));
    EXPECT_TRUE(arrived(5));
    // A length far beyond any frame: refused without an allocation.
    ASSERT_TRUE(peer.huge_length("quote"));
    ASSERT_TRUE(peer.send("quote", live(6), true));
    EXPECT_TRUE(arrived(6));
    EXPECT_GE(daemon->quote_client.frames_refused.load(), 1);
    // Half a frame and silence: the read times out, the connection stays.
    ASSERT_TRUE(peer.stall("quote", live(7)));
    ASSERT_TRUE(wait_until([&] { return daemon->quote_client.recv_timeouts.load() == 1; }));
    ASSERT_TRUE(peer.send("quote", live(8)));
    EXPECT_TRUE(arrived(8));
    EXPECT_TRUE(listener.warnings().empty());
    EXPECT_TRUE(wait_until([&] { return s->tse.tick_count("2330") == held + 4; }));  // 4, 5, 6 and 8
    EXPECT_EQ(peer.command("connections"), "OK quote storage");
}

// A thousand frames in one write (well over one receive's worth, so frames
// straddle receives), garbage between two of them: every frame arrives once,
// in order, and the connection stays.
TEST_F(Feed, ARunOfFramesInOneWriteArrivesWholeAndInOrder) {
    connect();
    subscribe_day();
    auto* s = daemon->get_store();
    std::size_t held = s->tse.tick_count("2330");
    long frames_before = daemon->quote_client.frames_read.load();
    std::string text = stock_text(1, "2330", "10:00:00", "510");
    text.replace(0, text.find(','), "%SERIAL%");
    constexpr int first = 4, count = 1000;
    ASSERT_TRUE(peer.send_run("quote", first, count, {{"TSE", text}}));
    ASSERT_TRUE(wait_until([&] { return s->tse.tick_count("2330") == held + count; }));
    EXPECT_EQ(daemon->quote_client.frames_read.load() - frames_before, count);
    std::vector<int> serials;
    ASSERT_TRUE(wait_until([&] {
        serials.clear();
        for (const auto& d : listener.delivered())
            if (d.kind == 0 && d.key == "2330" && d.serial >= first) serials.push_back(d.serial);
        return serials.size() >= static_cast<std::size_t>(count);
    }));
    ASSERT_EQ(serials.size(), static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) ASSERT_EQ(serials[static_cast<std::size_t>(i)], first + i);
    EXPECT_EQ(daemon->tse_handler.last_serial_of("2330"), first + count - 1);
    EXPECT_EQ(peer.command("connections"), "OK quote storage");
}

TEST_F(Feed, KeepAliveAndAcknowledgements) {
    auto& d = make_daemon();
    d.set_keep_alive_interval(1);
    d.storage_client.ack_interval = 1;
    ASSERT_EQ(d.init(), 0);
    EXPECT_TRUE(peer.wait_for("ALVCK", 2, 5s));
    EXPECT_TRUE(peer.wait_for("ACKNO", 2, 5s));
    for (auto& f : peer.received("ALVCK")) EXPECT_EQ(f.connection, "quote");
    for (auto& f : peer.received("ACKNO")) EXPECT_EQ(f.connection, "storage");
}

TEST_F(Feed, AcknowledgementTimerStopsWithItsConnectionAndComesBackWithTheNext) {
    auto& d = make_daemon();
    d.storage_client.ack_interval = 1;
    ASSERT_EQ(d.init(), 0);
    ASSERT_TRUE(peer.wait_for("ACKNO", 1, 5s));
    EXPECT_EQ(d.storage_client.ack.handle_timeout(ACE_Time_Value::zero, nullptr), 0);

    ASSERT_TRUE(peer.drop());
    ASSERT_TRUE(wait_until([&] { return listener.warnings().size() == 2; }));
    EXPECT_EQ(d.storage_client.ack_timer.load(), RequestClientZ::no_timer) << "the close cancels the timer first";
    EXPECT_EQ(d.storage_client.ack.handle_timeout(ACE_Time_Value::zero, nullptr), -1)
            << "a failed acknowledgement ends its timer";

    d.stop();
    peer.clear_received();
    ASSERT_EQ(d.init(), 0);
    EXPECT_NE(d.storage_client.ack_timer.load(), RequestClientZ::no_timer);
    EXPECT_TRUE(peer.wait_for("ACKNO", 1, 5s));
    // One timer, not the first connection's left running beside the new
    // one (ACE numbers its first timer 0).
    peer.clear_received();
    ztest::pump_for(3200ms);
    EXPECT_LE(peer.received("ACKNO").size(), 4u);
}

TEST_F(Feed, LostConnectionsWarnOnceEachAndReconnectThroughInit) {
    auto& d = make_daemon();
    d.set_keep_alive_interval(1);
    ASSERT_EQ(d.init(), 0);
    ASSERT_TRUE(peer.drop());
    ASSERT_TRUE(wait_until([&] { return !listener.warnings().empty(); }));
    // The keep-alive fails too, ends, and adds no warning: once it has
    // ended and both connections' warning threads have delivered all they
    // were given, the count is final.
    ASSERT_TRUE(wait_until(
            [&] {
                return d.keep_alive.thr_count() == 0 && d.quote_client.warning.idle() &&
                       d.storage_client.warning.idle() && listener.warnings().size() >= 2;
            },
            30s));
    auto w = listener.warnings();
    ASSERT_EQ(w.size(), 2u);  // one per connection
    for (auto& [code, text] : w) {
        EXPECT_EQ(code, 0);
        EXPECT_EQ(text, "(info Server Disconnected.)");
    }

    d.stop();
    ASSERT_EQ(d.init(), 0);
    EXPECT_TRUE(d.is_quote_up());
    d.req_subscribe(0, {"2330"});
    ASSERT_TRUE(peer.wait_for("STALL", 1, 5s));
    EXPECT_TRUE(peer.wait_for("ALVCK", 1, 5s));
}

// The daemon goes while the reactor thread is still reporting the server's
// drop (a read failing, the loss told to the warning thread): the daemon
// waits for that read, and nothing of the connection is used after it goes.
// The reactor is left watching none of its sockets: a socket closed while
// the reactor still held it would leave the reactor a handler that is gone,
// under a number the next file opened takes.
TEST_F(Feed, ADaemonThatGoesAsTheServerDropsTheLinkLeavesNothingBehind) {
    auto watched = [] {
        int n = 0;
        for (ACE_HANDLE fd = 0; fd < 1024; ++fd)
            if (ACE_Reactor::instance()->handler(fd, ACE_Event_Handler::READ_MASK) == 0) ++n;
        return n;
    };
    const int before = watched();
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(make_daemon().init(), 0);
        ASSERT_TRUE(peer.drop());
        if (round % 2) std::this_thread::sleep_for(std::chrono::microseconds(round * 150));
        daemon.reset();
        EXPECT_EQ(watched(), before);
        ASSERT_TRUE(wait_until([&] { return peer.command("connections") == "OK "; }, 5s));
    }
}

TEST_F(Feed, OneConnectionCarriesTheHistory) {
    peer.set_login("quote", "LOGOP");
    ASSERT_EQ(make_daemon().init(), 0);
    ASSERT_TRUE(wait_until([&] { return daemon->get_store()->tse.basic_loaded.load(); }));
    daemon->req_subscribe(0, {"2330"});
    ASSERT_TRUE(peer.wait_for("REQSV", 1, 5s));
    EXPECT_EQ(peer.received("REQSV")[0].connection, "quote");
    EXPECT_TRUE(wait_until([&] { return daemon->get_store()->has_former("TSE", "2330"); }));
}

TEST_F(Feed, RequestFramesAndRanking) {
    struct Case {
        const char* serial;
        const char* frame;
    } cases[] = {
            {"00001,X:00009,X",
             "REQSN<TYPE>TSE</TYPE><ID>X</ID><BEGIN_SERIAL>00001,X</BEGIN_SERIAL><END_SERIAL>00009,X</END_SERIAL>"},
            {"00001,X", "REQSV<TYPE>TSE</TYPE><ID>X</ID><SERIAL>00001,X</SERIAL>"},
            {"", "REQST<TYPE>TSE</TYPE><ID>X</ID>"},
            {"00001,X:", "REQSV<TYPE>TSE</TYPE><ID>X</ID><SERIAL>00001,X</SERIAL>"},
            {":00001,X", "REQST<TYPE>TSE</TYPE><ID>X</ID>"},
    };
    for (const auto& c : cases) EXPECT_EQ(RequestClientZ::request_frame("TSE", "X", c.serial), c.frame) << c.serial;

    ASSERT_EQ(make_daemon().init(), 0);
    EXPECT_GT(daemon->req_ranking("RANK1", "B", true), 0);
    EXPECT_GT(daemon->unsub_ranking("RANK1"), 0);
    ASSERT_TRUE(peer.wait_for("SREQM", 2, 5s));
    auto f = peer.received("SREQM");
    EXPECT_EQ(f[0].payload, ",RANK1,B,N,Y");
    EXPECT_EQ(f[1].payload, ",UNSUB_RANKING,,N,RANK1");

    // A range request of a daily futures series asks first .. last + 1.
    daemon->set_min_tick(true);
    daemon->req_storage(2, "TXFA7(d)", 0, 5);
    ASSERT_TRUE(peer.wait_for("REQSN", 1, 5s));
    EXPECT_NE(peer.received("REQSN")[0].payload.find(
                      "<BEGIN_SERIAL>00001,TXFA7</BEGIN_SERIAL><END_SERIAL>00006,TXFA7</END_SERIAL>"),
              std::string::npos);
}

TEST_F(Feed, DayFilesAreReplayedForTheSameInstanceOnly) {
    peer.set_login("quote", "LOGCH:DAY-1");
    connect();
    subscribe_day();
    auto* s = daemon->get_store();
    std::size_t held = s->tse.tick_count("2330");
    ASSERT_EQ(held, 3u);
    daemon->stop();
    std::string folder = Z::tick_folder();
    EXPECT_TRUE(std::filesystem::exists(folder + "/TSE_2330.hist"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/TFE_TXFA7.hist"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/TSE_BASIC.hist"));
    EXPECT_EQ(s->tse.tick_count("2330"), 0u);

    // A restart with the same key: the store is refilled before any history answer.
    peer.command("autopush off");
    peer.command("history off");
    daemon.reset();
    ASSERT_EQ(make_daemon().init(), 0);
    s = daemon->get_store();
    EXPECT_TRUE(wait_until([&] { return s->tse.tick_count("2330") == held && s->tfe.tick_count("TXFA7") == 3; }));
    EXPECT_FALSE(s->has_former("TSE", "2330"));  // a replay marks nothing
    daemon.reset();

    // Another key: the day files belong to another day and are deleted.
    peer.set_login("quote", "LOGCH:DAY-2");
    ASSERT_EQ(make_daemon().init(), 0);
    s = daemon->get_store();
    ztest::pump_for(200ms);
    EXPECT_EQ(s->tse.tick_count("2330"), 0u);
    EXPECT_FALSE(std::filesystem::exists(folder + "/TSE_2330.hist"));
    std::string key;
    ASSERT_TRUE(Z::read_file(folder + "/instance_key.dat", key));
    EXPECT_EQ(key, "DAY-2\n");
}

// A rewrite that cannot be written (a full disk, here a file size limit)
// leaves the day file it was to replace; files of instruments the store no
// longer holds go, the basic-data file stays.
TEST(DayFiles, RewriteReplacesEachFileAndRemovesOnlyWhatIsNoLongerWanted) {
    testsupport::clear_test_home();
    ztest::TestListener listener;
    auto daemon = std::make_unique<InfoDaemonZ>(&listener);
    InfoDaemonZ& d = *daemon;
    auto* s = d.get_store();
    s->open();
    s->tse.add_basic(s->to_tse_basic("2330,台積電,500,550,450,0"));
    auto tick = [](int serial) {
        return std::to_string(serial) + ",2330,09:00:00,10,1,9,11,1,1,11,9,0,0,0,10,,NNNNNNN\n";
    };
    s->put_former_tse("2330", tick(1) + tick(2), "1,1", true);
    d.set_instance_key("DAY-1");
    const std::string folder = Z::tick_folder();
    Z::make_folder(folder);
    ASSERT_TRUE(Z::write_file_atomic(folder + "/TSE_9999.hist", "stale"));
    ASSERT_TRUE(Z::write_file_atomic(folder + "/TSE_BASIC.hist", "basic"));
    d.refresh_hist();
    std::string first;
    ASSERT_TRUE(Z::read_file(folder + "/TSE_2330.hist", first));
    EXPECT_EQ(first.substr(first.size() - 6), "ENDING");
    EXPECT_FALSE(std::filesystem::exists(folder + "/TSE_9999.hist"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/TSE_BASIC.hist"));

    s->tse.add_basic(s->to_tse_basic("2317,鴻海,100,110,90,0"));
    s->put_former_tse("2317", "1,2317,09:00:00,10,1,9,11,1,1,11,9,0,0,0,10,,NNNNNNN\n", "1,1", true);
    struct rlimit before {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    struct rlimit small = before;
    small.rlim_cur = 16;
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    d.refresh_hist();
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, old_handler);
    std::string kept;
    ASSERT_TRUE(Z::read_file(folder + "/TSE_2330.hist", kept)) << "the old file is lost";
    EXPECT_EQ(kept, first);

    EXPECT_FALSE(std::filesystem::exists(folder + "/TSE_2317.hist"));

    d.refresh_hist();
    EXPECT_TRUE(std::filesystem::exists(folder + "/TSE_2317.hist"));
    s->stop_task();
}

TEST_F(Feed, SubscriptionBatchesAndUnsubscribe) {
    connect();
    std::set<std::string> many;
    for (int i = 0; i < 1000; ++i) many.insert(std::to_string(100000 + i));
    daemon->set_delay_storage(true);  // no history requests for these
    daemon->req_subscribe(0, many);
    ASSERT_TRUE(peer.wait_for("STALL", 2, 5s));
    auto stall = peer.received("STALL");
    ASSERT_EQ(stall.size(), 2u);
    EXPECT_EQ(std::count(stall[0].payload.begin(), stall[0].payload.end(), ','), 572);
    EXPECT_EQ(stall[0].payload.size(), 4004u);
    EXPECT_EQ(std::count(stall[1].payload.begin(), stall[1].payload.end(), ','), 428);

    daemon->req_subscribe(0, many);  // the same set again: nothing to send
    daemon->req_subscribe(0, {"100000", "100001"});
    ASSERT_TRUE(peer.wait_for("STRMV", 2, 5s));  // removals are cut into batches the same way
    EXPECT_EQ(peer.received("STALL").size(), 2u);
    long removed = 0;
    for (auto& f : peer.received("STRMV")) removed += std::count(f.payload.begin(), f.payload.end(), ',');
    EXPECT_EQ(removed, 998);
}

TEST_F(Feed, UnsubscribingForgetsTheHistoryUnlessTheMarketHasClosed) {
    connect();
    subscribe_day();
    auto* s = daemon->get_store();
    peer.clear_received();
    daemon->req_subscribe(0, {"2317"});
    ASSERT_TRUE(peer.wait_for("STRMV", 1, 5s));
    EXPECT_EQ(peer.received("STRMV")[0].payload, ",2330");
    EXPECT_FALSE(s->has_former("TSE", "2330"));
    EXPECT_TRUE(s->has_former("TSE", "2317"));

    // After the close the server keeps its list: nothing is removed.
    s->main_closed = true;
    peer.clear_received();
    daemon->req_subscribe(0, {"2330"});
    ASSERT_TRUE(peer.wait_for("STALL", 1, 5s));
    ztest::pump_for(300ms);
    EXPECT_TRUE(peer.received("STRMV").empty());
    EXPECT_TRUE(s->has_former("TSE", "2317"));
}

TEST_F(Feed, DelayedStorageSubscribesWithoutHistoryAndRepublishesWhatItHolds) {
    connect();
    subscribe_day();
    auto* s = daemon->get_store();
    daemon->set_delay_storage(true);
    peer.clear_received();
    // 2330 stays: its snapshot is published again; 2317 goes through a
    // reset of its list; 2454 is new: subscribed with no history request.
    int snapshots = listener.count(0, "2330");
    daemon->req_subscribe(0, {"2330", "2454"});
    ASSERT_TRUE(wait_until([&] {
        for (auto& f : peer.received("STALL"))
            if (f.payload == ",2454") return true;
        return false;
    }));
    EXPECT_TRUE(wait_until([&] { return listener.count(0, "2330") > snapshots; }));
    EXPECT_FALSE(s->has_former("TSE", "2317"));
    ztest::pump_for(300ms);
    for (const char* head : {"REQSV", "REQST"})
        for (auto& f : peer.received(head)) EXPECT_EQ(f.payload.find("2454"), std::string::npos) << f.payload;
}

TEST_F(Feed, TheStorageConnectionsKeyIsNotTheDaysKey) {
    peer.set_login("storage", "LOGCH:OTHER");
    connect();
    EXPECT_EQ(daemon->get_instance_key(), "");
    std::string key;
    ASSERT_TRUE(Z::read_file(Z::tick_folder() + "/instance_key.dat", key));
    EXPECT_EQ(key, "\n");
    // The storage connection still carries history.
    daemon->req_subscribe(0, {"2330"});
    EXPECT_TRUE(wait_until([&] { return daemon->get_store()->has_former("TSE", "2330"); }));
}

TEST_F(Feed, DayFilesSurviveARefusedLoginAndAKeyWrittenWithBlanks) {
    const std::string folder = Z::tick_folder();
    Z::make_folder(folder);
    ASSERT_TRUE(Z::write_file_atomic(folder + "/instance_key.dat", " DAY-1 \r\n"));
    ASSERT_TRUE(Z::write_file_atomic(folder + "/TSE_2330.hist",
                                     "1,2330,09:00:00,10,1,9,11,1,1,11,9,0,0,0,10,,NNNNNNN\nENDING"));
    ASSERT_TRUE(Z::write_file_atomic(folder + "/TSE_BASIC.hist", "2330,台積電,500,550,450,0\nENDING"));
    peer.set_login("quote", "NOTAV");
    EXPECT_EQ(make_daemon().init(), -1);
    EXPECT_TRUE(std::filesystem::exists(folder + "/TSE_2330.hist"));

    peer.command("autopush off");
    peer.set_login("quote", "LOGCH:DAY-1");
    ASSERT_EQ(make_daemon().init(), 0);
    EXPECT_TRUE(wait_until([&] { return daemon->get_store()->tse.tick_count("2330") == 1; }));
}

TEST_F(Feed, NewBasicRepliesUpdateTheFuturesBasicData) {
    connect();
    ASSERT_TRUE(peer.send("quote", {{"SimpleReply", "NEW_BASIC,TXFB7,20260215,TXFB7,17100,18800,15400,F,0,0,N,"}}));
    auto* s = daemon->get_store();
    ASSERT_TRUE(wait_until([&] { return s->tfe.get_basic("TXFB7") != nullptr; }));
    EXPECT_EQ(s->tfe.get_basic("TXFB7")->XACT_DATE, "20260215");
    EXPECT_TRUE(wait_until([&] { return listener.count(8, "TXFB7") == 1; }));
    EXPECT_EQ(listener.count(100), 0);  // NEW_BASIC is not handed on as a reply
}
