// The reply daemon against the fake reply server on loopback: login and
// refusals, records in order, keep-alives, bare heads, notices, and the
// framing of stalled, over-long, malformed and cut connections.
#include "OrderClient/ReplyClient.h"
#include "core/GVar.h"
#include "core/IFormBase.h"
#include "core/NameValue.h"
#include "stores/RtMsg.h"
#include "support/reply_peer.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace std::chrono_literals;
using testsupport::pump_until;

namespace {

struct Got {
    uint8_t kind;
    std::vector<std::string> fields;
    std::thread::id thread;
};

class Listener : public IReplyForm {
public:
    void handleErrMsg(uint8_t code, const std::string& text) override {
        warnings.emplace_back(code, text);
        records_at_warning.push_back(records.size());
    }
    bool Notify(ReplyInfo* r) override {
        records.push_back({r->kind, r->get_data(), std::this_thread::get_id()});
        if (in_batch)
            ++batch_sizes.back();
        else
            ++outside_batch;
        return true;
    }
    void batch_begins() override {
        if (in_batch) ++nested;
        in_batch = true;
        batch_sizes.push_back(0);
    }
    void batch_ends() override { in_batch = false; }
    void link_let_go_ended() override { ++ended; }
    bool has_warning(uint8_t code) const {
        for (auto& w : warnings)
            if (w.first == code) return true;
        return false;
    }
    std::vector<std::pair<uint8_t, std::string>> warnings;
    std::vector<std::size_t> records_at_warning;  // records delivered when each warning came
    std::vector<Got> records;
    bool in_batch = false;
    int nested = 0, outside_batch = 0;
    int ended = 0;                         // links let go that delivered everything
    std::vector<std::size_t> batch_sizes;  // records of each hand-over
};

// The lines of the day's receive log.
std::vector<std::string> receive_log_lines() {
    std::vector<std::string> lines;
    for (const auto& e : std::filesystem::directory_iterator(testsupport::test_home() + "/log")) {
        const std::string name = e.path().filename().string();
        if (name.size() < 15 || name.substr(name.size() - 14) != "_reply_rcv.log") continue;
        std::ifstream in(e.path());
        for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
    return lines;
}

std::size_t count_containing(const std::vector<std::string>& lines, const std::string& text) {
    std::size_t n = 0;
    for (const auto& l : lines)
        if (l.find(text) != std::string::npos) ++n;
    return n;
}

struct NoticeForm : IFormBase {
    void Update_Form(NameValue* m) override {
        texts.push_back(m->get("msg"));
        threads.push_back(std::this_thread::get_id());
    }
    std::vector<std::string> texts;
    std::vector<std::thread::id> threads;
};

const char* const kOrder =
        R"({"branch":"9A01","order_number":"0001","account_no":"123456","check":"7","stock_id":"2330","price":"585",)"
        R"("quantity":"3000","kind":"買現","response_code":"00","response_msg":"委託成功","ttid1":"A1234",)"
        R"("tid1":"T0001","deal_quantity":"0","market":"0","odr_cond":"3","price_type":"2"})";
const char* const kTrade =
        R"({"branch":"9A01","trade_date":"2024/05/06","tid1":"T0","tid2":"001","ttid1":"A1234","stock_id":"2330",)"
        R"("quantity":1,"price":"585.5","time":"09:30:15.123","lot":"0","side":"B","account":"1234567",)"
        R"("trade_kind":"0","transaction":"42"})";
const char* const kNews =
        R"({"type":"1","seqno":"77","date":"2024/05/06","time":"09:00:00","stock_id":"2330","title":"台積電 法說會"})";

class Connection : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::clear_test_home();
        ASSERT_TRUE(peer.start());
        reactor = std::make_unique<ReactorThread>();
    }
    void TearDown() override {
        if (daemon) daemon->fini();
        daemon.reset();
        reactor.reset();
        peer.stop();
    }
    int connect(int keep_alive = 60) {
        daemon = std::make_unique<ReplyClientDaemon>(&listener);
        daemon->keep_alive_interval = keep_alive;
        daemon->setProperties("127.0.0.1", peer.port(), "FORCE9A01A123456");
        int r = daemon->init();
        if (r == 0) {
            EXPECT_TRUE(peer.wait_connected(true, 5s));
        }
        return r;
    }
    // Waits without serving the GUI thread until the receiver has read n
    // replies: nothing is delivered meanwhile.
    bool wait_received_unpumped(int n) {
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (daemon->get_receiver().replies.load() < n && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        return daemon->get_receiver().replies.load() >= n;
    }
    bool wait_records(std::size_t n) {
        return pump_until([&] { return listener.records.size() >= n; });
    }

    testsupport::ReplyPeer peer;
    Listener listener;
    std::unique_ptr<ReactorThread> reactor;
    std::unique_ptr<ReplyClientDaemon> daemon;
};

}  // namespace

TEST_F(Connection, RecordsOfEveryKindReachTheListenerInOrderOnTheGuiThread) {
    ASSERT_EQ(connect(), 0);
    auto logins = peer.logins();
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0], "FORCE9A01A123456");

    ASSERT_TRUE(peer.reply("order", kOrder));
    ASSERT_TRUE(peer.raw_reply("a,lower case letter"));
    ASSERT_TRUE(peer.raw_reply("X,unknown"));
    ASSERT_TRUE(peer.raw_reply(""));
    ASSERT_TRUE(peer.reply("trade", kTrade));
    ASSERT_TRUE(peer.reply("news", kNews));
    ASSERT_TRUE(peer.raw_reply("C1,2,3"));
    ASSERT_TRUE(peer.raw_reply("D1"));
    ASSERT_TRUE(peer.raw_reply("E1"));
    ASSERT_TRUE(wait_records(6));
    pump_until([] { return false; }, 200ms);

    const auto& r = listener.records;
    ASSERT_EQ(r.size(), 6u);
    const uint8_t kinds[] = {0, 1, 5, 2, 3, 4};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(r[i].kind, kinds[i]) << i;
        EXPECT_EQ(r[i].thread, std::this_thread::get_id()) << i;
    }
    struct Field {
        std::size_t record, field;
        const char* value;
    };
    const Field fields[] = {
            {0, 1, "9A01"},      {0, 2, "0001"},
            {0, 4, "1234567"},   {0, 8, "2330"},
            {0, 9, "585.0000"},  {0, 10, "3"},
            {0, 13, "買現"},     {0, 24, "00"},
            {0, 26, "A1234"},    {0, 29, "委託成功"},
            {0, 32, "IOC"},      {0, 33, "限價"},
            {1, 1, "9A01"},      {1, 3, "T0"},
            {1, 4, "001"},       {1, 5, "A1234"},
            {1, 8, "2330  "},    {1, 9, "1"},
            {1, 10, "585.5000"}, {1, 11, "09:30:15:123"},
            {1, 13, "B"},        {1, 15, "1234567"},
            {1, 16, "0"},        {1, 19, "00000042"},
            {2, 1, "77"},        {2, 5, "台積電 法說會"},
            {3, 0, "1"},         {3, 2, "3"},
    };
    for (const Field& f : fields) EXPECT_EQ(r[f.record].fields[f.field], f.value) << f.record << "/" << f.field;
    EXPECT_TRUE(listener.warnings.empty());
}

TEST_F(Connection, RefusedLoginsFailTheConnectAndWarnAfterwards) {
    for (const char* answer : {"NOTAV", "MOREQ"}) {
        listener.warnings.clear();
        peer.set_login(answer);
        EXPECT_EQ(connect(), -1) << answer;
        // The warning waits for the GUI thread: it comes after init returned.
        EXPECT_TRUE(listener.warnings.empty());
        ASSERT_TRUE(pump_until([&] { return listener.has_warning(1); })) << answer;
        daemon->fini();
    }
    peer.stop();
    EXPECT_EQ(connect(), -1);  // nobody listening
}

TEST_F(Connection, KeepAlivesRunUntilFini) {
    ASSERT_EQ(connect(1), 0);
    ASSERT_TRUE(pump_until([&] { return peer.alive_count() >= 2; }));
    daemon->fini();
    int after = peer.alive_count();
    pump_until([] { return false; }, 2500ms);
    EXPECT_EQ(peer.alive_count(), after);
}

TEST_F(Connection, BareHeadsWarnOrSetTheRotationMark) {
    MyGVar::instance()->set("DO_ROTATE", "");
    ASSERT_EQ(connect(), 0);
    ASSERT_TRUE(peer.bare("ALVCK"));
    ASSERT_TRUE(peer.bare("MT40V"));
    ASSERT_TRUE(peer.bare("PUTOU"));
    ASSERT_TRUE(pump_until([&] { return listener.has_warning(4); }));
    EXPECT_EQ(MyGVar::instance()->get("DO_ROTATE"), "1");
    // Put out, but still reading.
    ASSERT_TRUE(peer.reply("news", kNews));
    ASSERT_TRUE(wait_records(1));

    ASSERT_TRUE(peer.bare("LOGOU"));
    ASSERT_TRUE(pump_until([&] { return listener.has_warning(3); }));
    EXPECT_TRUE(peer.wait_connected(false, 5s));
    EXPECT_FALSE(listener.has_warning(0));  // the logout is the one report
}

TEST_F(Connection, NoticesReachTheMessageServiceOnTheGuiThread) {
    NoticeForm form;
    MyRtMsg::instance()->reg_form(&form);
    ASSERT_EQ(connect(), 0);
    ASSERT_TRUE(peer.notice("NOTIF", "2024/05/06 09:00:00系統公告"));
    ASSERT_TRUE(peer.notice("MESSA", "2024/05/06 09:01:00您有新訊息"));
    ASSERT_TRUE(pump_until([&] { return form.texts.size() >= 2; }));
    EXPECT_EQ(form.texts[0], "2024/05/06 09:00:00系統公告");
    EXPECT_EQ(form.texts[1], "2024/05/06 09:01:00您有新訊息");
    for (auto t : form.threads) EXPECT_EQ(t, std::this_thread::get_id());
    MyRtMsg::instance()->unreg_form(&form);
}

TEST_F(Connection, AStalledMessageIsCompletedNotReadAsHeads) {
    ASSERT_EQ(connect(), 0);
    ASSERT_TRUE(peer.stall("order", kOrder, 4));  // longer than a read's 3 s
    ASSERT_TRUE(peer.reply("news", kNews));
    ASSERT_TRUE(wait_records(2));
    EXPECT_EQ(listener.records[0].kind, 0);
    EXPECT_EQ(listener.records[0].fields[29], "委託成功");
    EXPECT_EQ(listener.records[1].kind, 5);
    EXPECT_TRUE(listener.warnings.empty());
}

TEST_F(Connection, AnOverLongReplyIsSkippedWhole) {
    ASSERT_EQ(connect(), 0);
    // The data of both consists of "PUTOU" heads: read as heads, they would warn.
    ASSERT_TRUE(peer.long_reply(1024));
    ASSERT_TRUE(peer.long_reply(4000));
    ASSERT_TRUE(peer.reply("news", kNews));
    ASSERT_TRUE(wait_records(1));
    pump_until([] { return false; }, 300ms);
    EXPECT_EQ(listener.records.size(), 1u);
    EXPECT_EQ(daemon->get_receiver().skipped_long.load(), 2);
    EXPECT_TRUE(listener.warnings.empty());

    // 1023 bytes is still a reply (of an unknown kind here: no record).
    ASSERT_TRUE(peer.raw("REPLY1023" + std::string(1023, 'z')));
    ASSERT_TRUE(peer.reply("news", kNews));
    ASSERT_TRUE(wait_records(2));
    EXPECT_EQ(daemon->get_receiver().skipped_long.load(), 2);
}

TEST_F(Connection, GarbageBeforeAHeadIsSkippedAndABadLengthDropsTheConnection) {
    ASSERT_EQ(connect(), 0);
    ASSERT_TRUE(peer.raw("xyz"));
    ASSERT_TRUE(peer.reply("news", kNews));
    ASSERT_TRUE(wait_records(1));
    EXPECT_TRUE(listener.warnings.empty());

    ASSERT_TRUE(peer.raw("REPLY-1x2N1,2,3"));
    ASSERT_TRUE(pump_until([&] { return listener.has_warning(0); }));
    EXPECT_TRUE(peer.wait_connected(false, 5s));
}

TEST_F(Connection, APeerCloseIsNoticedAtOnce) {
    ASSERT_EQ(connect(), 0);
    ASSERT_TRUE(peer.close_client());
    // Long before the first keep-alive (60 s).
    ASSERT_TRUE(pump_until([&] { return listener.has_warning(0); }, 10s));
    EXPECT_EQ(listener.warnings.size(), 1u);
    EXPECT_EQ(listener.warnings[0].second, "(reply Server Disconnected.)");
}

TEST_F(Connection, APutOutRightBeforeTheCloseIsReportedToo) {
    ASSERT_EQ(connect(), 0);
    ASSERT_TRUE(peer.reply("news", kNews));
    ASSERT_TRUE(peer.bare("PUTOU"));
    ASSERT_TRUE(peer.close_client());
    ASSERT_TRUE(pump_until([&] { return listener.warnings.size() >= 2; }));
    EXPECT_EQ(listener.warnings[0].first, 4);  // not replaced by the loss that follows
    EXPECT_EQ(listener.warnings[1].first, 0);
    EXPECT_EQ(listener.records.size(), 1u);  // the record before them was delivered first
}

// The loss of the link is told behind every record received before it:
// whoever reconnects on "disconnected" has the records already.
TEST_F(Connection, TheLossIsToldOnlyAfterEveryRecordReceivedBeforeIt) {
    ASSERT_EQ(connect(), 0);
    const int sent = peer.burst(400, 3, 1);
    ASSERT_GT(sent, 0);
    ASSERT_TRUE(peer.close_client());
    ASSERT_TRUE(pump_until([&] { return listener.has_warning(0); }, 30s));
    ASSERT_EQ(listener.records_at_warning.size(), 1u);
    EXPECT_EQ(listener.records_at_warning[0], static_cast<std::size_t>(sent));
}

// Records queued while the GUI thread was busy are handed over together,
// each batch opened and closed around its records, and the notify thread's
// log has a line for every record once they are delivered.
TEST_F(Connection, QueuedRecordsAreHandedOverInBatchesWithTheirLogLines) {
    ASSERT_EQ(connect(), 0);
    const int sent = peer.burst(600, 2, 1);
    ASSERT_EQ(sent, 600);
    // The GUI thread does not turn until every reply is received.
    ASSERT_TRUE(wait_received_unpumped(sent));
    ASSERT_TRUE(wait_records(static_cast<std::size_t>(sent)));
    EXPECT_EQ(listener.outside_batch, 0);
    EXPECT_EQ(listener.nested, 0);
    EXPECT_FALSE(listener.in_batch);
    std::size_t total = 0, largest = 0;
    for (std::size_t n : listener.batch_sizes) {
        total += n;
        largest = std::max(largest, n);
    }
    EXPECT_EQ(total, static_cast<std::size_t>(sent));
    EXPECT_GT(largest, 1u);
    EXPECT_LE(largest, ReplyNotifyThread::kBatch);
    std::ifstream in(testsupport::test_home() + "/log/reply_thread.log");
    std::size_t typed = 0;
    for (std::string line; std::getline(in, line);)
        if (line.find(" TYPE = ") != std::string::npos) ++typed;
    EXPECT_EQ(typed, static_cast<std::size_t>(sent));
}

// A reconnect finishes the old daemon: what it had received is delivered
// first, nothing is dropped without a word.
TEST_F(Connection, FiniDeliversEveryRecordReceivedBeforeIt) {
    ASSERT_EQ(connect(), 0);
    const int sent = peer.burst(300, 2, 1);
    ASSERT_GT(sent, 0);
    // Received, but not delivered: the GUI thread has not turned since.
    wait_received_unpumped(sent);
    ASSERT_EQ(daemon->get_receiver().replies.load(), sent);
    daemon->fini();
    EXPECT_EQ(listener.records.size(), static_cast<std::size_t>(sent));
}

// A link let go at a reconnect while replies are still unread on it: with
// the reactor held, nothing the server sent has been read when it is let
// go, and the caller reads nothing itself; once the reactor runs, the link
// is read to the end the server gives it and every record is delivered
// once, in order. The server's close that ends it is no warning.
TEST_F(Connection, ALinkLetGoIsReadToItsEndOffTheCallersThreadAndDeliveredOnce) {
    ASSERT_EQ(connect(), 0);
    reactor->stop();  // nothing reads the socket any more
    const int sent = peer.burst(100, 2, 1);
    ASSERT_EQ(sent, 100);
    daemon->retire();
    EXPECT_EQ(daemon->get_receiver().replies.load(), 0);
    EXPECT_TRUE(listener.records.empty());
    EXPECT_FALSE(daemon->drained());
    reactor = std::make_unique<ReactorThread>();
    ASSERT_TRUE(pump_until([&] { return daemon->drained(); }, 30s));
    EXPECT_EQ(daemon->get_receiver().replies.load(), sent);
    ASSERT_EQ(listener.records.size(), static_cast<std::size_t>(sent));
    // In the order sent: each order followed by its fill.
    for (std::size_t i = 0; i < listener.records.size(); ++i) EXPECT_EQ(listener.records[i].kind, i % 2) << i;
    EXPECT_TRUE(listener.warnings.empty());
    EXPECT_EQ(daemon->dropped(), 0);
    EXPECT_EQ(daemon->given_up(), 0);
    daemon->fini();
    EXPECT_EQ(listener.records.size(), static_cast<std::size_t>(sent));
}

// The link that replaces one let go delivers nothing before the old one has
// delivered everything, whichever the reactor reads first.
TEST_F(Connection, TheNextLinkDeliversNothingBeforeTheLinkItReplaces) {
    ASSERT_EQ(connect(), 0);
    reactor->stop();
    ASSERT_EQ(peer.burst(100, 2, 1), 100);
    daemon->retire();
    auto next = std::make_unique<ReplyClientDaemon>(&listener, daemon->drained_gate());
    next->setProperties("127.0.0.1", peer.port(), "FORCE9A01A123456");
    ASSERT_EQ(next->init(), 0);
    ASSERT_TRUE(peer.reply("news", kNews));  // on the new link
    reactor = std::make_unique<ReactorThread>();
    ASSERT_TRUE(pump_until([&] { return listener.records.size() >= 101; }, 30s));
    for (std::size_t i = 0; i < 100; ++i) EXPECT_EQ(listener.records[i].kind, i % 2) << i;
    EXPECT_EQ(listener.records[100].kind, 5);
    EXPECT_TRUE(daemon->drained());
    next->fini();
}

// A link let go that the server does not end (here nothing reads it: the
// reactor is held) is ended after its limit, so the link after it is not
// held back for ever.
TEST_F(Connection, ALinkLetGoThatDoesNotEndIsGivenUpAfterItsLimit) {
    ASSERT_EQ(connect(), 0);
    reactor->stop();
    daemon->retire(200);
    ASSERT_TRUE(pump_until([&] { return daemon->drained(); }, 30s));
    EXPECT_EQ(daemon->given_up(), 1);
    EXPECT_EQ(listener.ended, 1) << "the listener hears of the end, once";
    reactor = std::make_unique<ReactorThread>();
}

TEST_F(Connection, TheReceiveLogHasEachHeadOnceAndEachRunOfUnknownBytesOnce) {
    ASSERT_EQ(connect(), 0);
    ASSERT_TRUE(peer.raw("junk-one"));
    ASSERT_TRUE(peer.raw("junk-two"));
    ASSERT_TRUE(peer.reply("order", kOrder));
    ASSERT_TRUE(peer.raw("zz"));
    ASSERT_TRUE(peer.stall("news", kNews, 0.5));  // looked at twice, logged once
    ASSERT_TRUE(peer.notice("NOTIF", "2024/05/06 09:00:00系統公告"));
    ASSERT_TRUE(peer.notice("MESSA", "2024/05/06 09:01:00您有新訊息"));
    ASSERT_TRUE(wait_records(2));
    ASSERT_TRUE(pump_until([&] { return count_containing(receive_log_lines(), "head = MESSA") == 1; }));
    const auto lines = receive_log_lines();
    EXPECT_EQ(count_containing(lines, " recv unknow  "), 2u);
    EXPECT_EQ(count_containing(lines, " recv_ret = 5, head = REPLY "), 2u);
    EXPECT_EQ(count_containing(lines, " recv_ret = 5, head = NOTIF "), 1u);
    EXPECT_EQ(count_containing(lines, "recv data length = "), 4u);
}

// At program exit the forms are going: nothing more is delivered, and what
// was queued is counted (and logged) as dropped, not lost without a word.
TEST_F(Connection, AtExitNothingMoreIsDeliveredAndWhatIsLeftIsCounted) {
    ASSERT_EQ(connect(), 0);
    const int sent = peer.burst(200, 2, 1);
    ASSERT_GT(sent, 0);
    wait_received_unpumped(sent);
    ASSERT_EQ(daemon->get_receiver().replies.load(), sent);
    daemon->fini_at_exit();
    EXPECT_TRUE(listener.records.empty());
    EXPECT_EQ(daemon->dropped(), sent);
}
