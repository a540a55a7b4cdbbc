// RtReply on the reply connection: order, trade and news replies from the
// fake reply server into the book, the link's status texts, and a burst of
// a day's replies.
#include "trade/book_on_peer.h"

#include "account/AccInfo.h"
#include "account/BCInfo.h"
#include "account/RemainInfo.h"
#include "account/SumTrade.h"
#include "core/GVar.h"
#include "platform/Files.h"
#include "stores/RtMsg.h"

#include <sys/stat.h>

#include <functional>
#include <map>
#include <thread>

using namespace acctest;
using namespace std::chrono_literals;
using testsupport::pump_until;
using tradetest::order_json;
using tradetest::trade_json;

namespace {

// Every pair once, in byte order of the names, as many as size() says, and
// the same pairs in every walk.
void expect_whole(NameValue& row) {
    std::vector<std::string> names;
    for (const auto& [name, value] : row.get_pairs()) names.push_back(name);
    EXPECT_EQ(names.size(), row.size());
    for (std::size_t i = 1; i < names.size(); ++i) EXPECT_LT(names[i - 1], names[i]);
    std::string text;
    for (const auto& [name, value] : row.get_pairs()) text += name + "=" + value + ", ";
    EXPECT_EQ(row.to_text(), text);
    EXPECT_EQ(row.get_list()->size(), row.size());
}

class Intake : public tradetest::BookOnPeer {
protected:
    void SetUp() override {
        BookOnPeer::SetUp();
        if (HasFatalFailure()) return;
        book->reg("ORDER", &orders, "ALL");
        book->reg("NEWS", &news, "ALL");
    }
    std::vector<std::string> status_texts() const {
        std::vector<std::string> out;
        for (auto& m : main_window.got) out.push_back(m.get("msg"));
        return out;
    }
    NameValue* order_row(const std::string& number) { return book->get_record("ORDER", std::string(kBracc) + number); }

    RecordingForm orders, news;
};

}  // namespace

TEST_F(Intake, AnOrderReplyBecomesAnOrderRowAndAUserText) {
    RecordingForm messages;
    MyRtMsg::instance()->reg_form(&messages);
    set_setting("RT_MSG", "y");
    login();
    ASSERT_TRUE(peer.reply("order", order_json("0001")));
    ASSERT_TRUE(pump_until([&] { return order_row("0001") != nullptr; }));
    NameValue* r = order_row("0001");
    struct Key {
        const char* name;
        const char* value;
    };
    const Key keys[] = {
            {"bracc", kBracc},
            {"acc_mix", kAccMix},
            {"order_number", "0001"},
            {"trade_tid_no", "A12310"},
            {"tid_no", "T00010"},
            {"quantity", "3000"},
            {"deal_quantity", "0"},
            {"rst_quan", "3000"},
            {"buy_sell", "買"},
            {"trade_type", "現"},
            {"item_type", "整股"},
            {"MT", "0"},
            {"quoted_price", "585.00"},
            {"odr_cond", "IOC"},
            {"price_type", "限價"},
            {"response_code", "00"},
            {"response_msg", "委託成功"},
            {"expire_date", "2024/05/06"},
            {"AddUpd", "A"},
            {"kill", "0"},
    };
    for (const Key& k : keys) EXPECT_EQ(r->get(k.name), k.value) << k.name;
    ASSERT_FALSE(messages.got.empty());
    EXPECT_EQ(messages.got.back().get("msg"),
              "委回 : A12310, 帳號 :1234567 現買 2330 價格: 585.0000, 3000 股 IOC, 委託成功");
    EXPECT_EQ(orders.got.size(), 1u);
    MyRtMsg::instance()->unreg_form(&messages);
}

TEST_F(Intake, OrderKindsAndMarketCodesGiveTheirQuantitiesAndItemTypes) {
    market.add_stock("6488", {{"MT", "2"}});
    market.set_unit("6488", 500);
    struct Case {
        const char* number;
        const char* extra;
        const char* quantity;
        const char* deal;
        const char* item_type;
        const char* mt;
        const char* strategy;
    };
    const Case cases[] = {
            // Board lots: thousands times the stock's real trade unit.
            {"0011", R"(,"stock_id":"6488","quantity":"3000","deal_quantity":"2500")", "1500", "1000", "整股", "0", ""},
            {"0012", R"(,"market":"5","price_strategy":"0")", "3000", "0", "定價", "1", "收盤價"},
            {"0013", R"(,"kind":"買零","market":"C","quantity":"300","deal_quantity":"120")", "300", "120", "盤中零股",
             "1", ""},
            {"0014", R"(,"kind":"買零","market":"6","quantity":"300")", "300", "0", "零股", "6", ""},
            {"0015", R"(,"kind":"買零","market":"2","quantity":"300")", "300", "0", "盤後零股", "2", ""},
            {"0016", R"(,"price_type":"1","price_strategy":"1")", "3000", "0", "整股", "0", "市價"},
    };
    login();
    for (const Case& c : cases) ASSERT_TRUE(peer.reply("order", order_json(c.number, c.extra))) << c.number;
    ASSERT_TRUE(pump_until([&] { return book->order_count() == std::size(cases); }));
    for (const Case& c : cases) {
        NameValue* r = order_row(c.number);
        ASSERT_NE(r, nullptr) << c.number;
        EXPECT_EQ(r->get("quantity"), c.quantity) << c.number;
        EXPECT_EQ(r->get("deal_quantity"), c.deal) << c.number;
        EXPECT_EQ(r->get("item_type"), c.item_type) << c.number;
        EXPECT_EQ(r->get("MT"), c.mt) << c.number;
        if (*c.strategy) {
            EXPECT_EQ(r->get("price_strategy"), c.strategy) << c.number;
        }
    }
}

TEST_F(Intake, ATradeReplyIsBookedIntoTheFillsTheSumsAndItsOrder) {
    MyBCInfo::instance()->clear_flag("RstSum");
    MyBCInfo::instance()->clear_flag("TodayPF");
    login();
    ASSERT_TRUE(peer.reply("order", order_json("0001")));
    ASSERT_TRUE(peer.reply("trade", trade_json("42")));
    ASSERT_TRUE(peer.reply("trade", trade_json("42")));  // the same fill again
    ASSERT_TRUE(peer.reply("trade", trade_json("43", R"(,"quantity":2,"price":"586")")));
    ASSERT_TRUE(pump_until([&] { return book->tradehist_count() == 2 && book->get_trade_seq() == 2; }));
    pump_until([] { return false; }, 200ms);
    EXPECT_EQ(book->tradehist_count(), 2u);

    auto fills = book->get_list("TRADEHIST", "ALL", "");
    NameValue* f = book->get_record("TRADEHIST", std::string(kBracc) + "2330A12310買00000042");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->get("deal_quantity"), "1000");
    EXPECT_EQ(f->get("trade_price"), "585.50");
    EXPECT_EQ(f->get("trade_time"), "09:30:15:123");
    EXPECT_EQ(f->get("trade_type"), "現");
    EXPECT_EQ(f->get("item_type"), "整股");
    EXPECT_EQ(f->get("acc_mix"), kAccMix);
    EXPECT_EQ(f->get("tid_no"), "T00010");
    EXPECT_EQ(MySumTrade::instance()->get(std::string(kBracc) + "2330現bQ"), 3000);

    NameValue* o = order_row("0001");
    EXPECT_EQ(o->get("deal_quantity"), "3000");
    EXPECT_EQ(o->get("rst_quan"), "0");
    EXPECT_EQ(o->get("trade_price"), "585.83");  // (585500 + 1172000) / 3000
    EXPECT_TRUE(MyBCInfo::instance()->getQryFlag("RstSum"));
}

TEST_F(Intake, NewsGoesToTheNewsFormsAndIsNotKept) {
    login();
    ASSERT_TRUE(peer.reply("news", R"({"type":"1","seqno":"7","date":"2024/05/06","time":"09:00:00",)"
                                   R"("stock_id":"2330","title":"法說會  "})"));
    ASSERT_TRUE(pump_until([&] { return !news.got.empty(); }));
    EXPECT_EQ(news.got[0].get("data_type"), "RtReply_NEWS");
    EXPECT_EQ(news.got[0].get("title"), "法說會");
    EXPECT_EQ(news.got[0].get("key"), "2024/05/0609:00:00法說會");
    EXPECT_EQ(book->order_count(), 0u);
}

TEST_F(Intake, TheLinkReportsItsStatesAndAPutOutNeedsANewLogin) {
    login();
    ASSERT_TRUE(peer.bare("PUTOU"));
    ASSERT_TRUE(pump_until([&] { return main_window.got.size() >= 2; }));
    EXPECT_FALSE(book->isConnected());
    EXPECT_EQ(MyGVar::instance()->get("FORCE_O"), "OUT");

    ReplyClientDaemon* before = book->get_daemon();
    book->connect();  // the main window's timer trying again
    EXPECT_EQ(book->get_daemon(), before);
    EXPECT_EQ(peer.logins().size(), 1u);

    set_setting("FORCE_O", "");  // a new login
    peer.set_login("NOTAV");
    book->connect();
    pump_until([&] { return main_window.got.size() >= 5; });
    const std::vector<std::string> expected = {
            " [委託/成交 回報 : 連線成功]", " [委託/成交 回報 : 重複登入強迫斷線, 請重新登入 !]",
            " [委託/成交 回報 : 請重新登入 !]", " [委託/成交 回報 : 連線失敗]", " [委託/成交 回報 : 無法連線]"};
    EXPECT_EQ(status_texts(), expected);
    // The windows see the previous text's "ip"; the first saw none.
    EXPECT_EQ(main_window.got[0].get("ip"), "");
    EXPECT_EQ(main_window.got[1].get("ip"), "0.1");
    EXPECT_EQ(main_window.got[0].get("data_type"), "RtReply");

    std::string log;
    ASSERT_TRUE(platform::read_file(platform::path_under_base(OrderClient::ReplyLog::day_path("_Daemon.log")), log));
    EXPECT_NE(log.find("setIpPortId : ip = 0.1, id = 123456"), std::string::npos);
    EXPECT_EQ(log.find("9A01A1"), std::string::npos);  // never the whole id
    EXPECT_EQ(log.find("127.0.0"), std::string::npos);
}

// A window told of the link's state while connect runs (or a timer that
// runs meanwhile) asks to connect again: the inner call is refused, so the
// daemon the outer call is setting up stays the one in use.
TEST_F(Intake, AConnectAskedWhileOneRunsIsRefused) {
    struct Reconnecting : IFormBase {
        RtReply* book = nullptr;
        int inner = 0;
        bool running_inside = false;
        void Update_Form(NameValue*) override {
            if (inner++ > 0) return;
            running_inside = book->connecting();
            book->connect();
        }
    } window;
    window.book = book.get();
    book->set_main_form(&window);
    book->setIpPortId("127.0.0.1", peer.port(), "9A01A123456");
    EXPECT_TRUE(window.running_inside);
    EXPECT_TRUE(book->isConnected());
    EXPECT_FALSE(book->connecting());
    ASSERT_TRUE(peer.wait_connected(true, 5s));
    EXPECT_EQ(peer.logins().size(), 1u) << "one login: the inner connect made no daemon";
    std::string log;
    ASSERT_TRUE(platform::read_file(platform::path_under_base(OrderClient::ReplyLog::day_path("_Daemon.log")), log));
    EXPECT_NE(log.find("RtReply connect : refused, a connect is running"), std::string::npos);
    book->set_main_form(&main_window);
}

TEST_F(Intake, APeerCloseIsReportedAsADisconnection) {
    login();
    ASSERT_TRUE(peer.close_client());
    ASSERT_TRUE(pump_until([&] { return main_window.got.size() >= 2; }));
    EXPECT_EQ(status_texts().back(), " [委託/成交 回報 : 斷線]");
    EXPECT_FALSE(book->isConnected());
}

TEST_F(Intake, ABurstOfTenThousandRepliesIsBookedWhole) {
    login();
    book->un_reg("ORDER", &orders);
    ASSERT_EQ(peer.burst(10000, 20, 1), 10000);
    ASSERT_TRUE(pump_until([&] { return book->order_count() == 5000 && book->tradehist_count() == 5000; }, 180s))
            << book->order_count() << " orders, " << book->tradehist_count() << " fills";
    std::size_t filled = 0;
    for (NameValue* o : book->get_list("ORDER", "ALL", ""))
        if (o->get("deal_quantity") == "1000" && o->get("rst_quan") == "1000") ++filled;
    EXPECT_EQ(filled, 5000u);
}

TEST_F(Intake, AnOrderLivesThroughItsRepliesOnTheFeed) {
    login();
    struct Step {
        const char* kind;  // "order" or "trade"
        std::string row;
        const char* code;  // the stored response_code afterwards
        const char* trade_flag;
        const char* del_flag;
        const char* rst_quan;
        std::size_t deliveries;  // ORDER deliveries so far
    };
    const Step steps[] = {
            {"order", order_json("0001", R"(,"response_code":"S1")"), "S1", "", "", "3000", 1},   // reservation
            {"order", order_json("0001"), "00", "未成", "有效", "3000", 2},                       // accepted
            {"order", order_json("0001"), "00", "未成", "有效", "3000", 2},                       // the same again
            {"trade", trade_json("42"), "00", "未成", "有效", "2000", 3},                         // partial fill
            {"order", order_json("0001", R"(,"price":"590")"), "00", "未成", "有效", "3000", 4},  // price change
            {"order", order_json("0001", R"(,"deal_quantity":"1000","delete_quantity":"1000")"), "00", "部成", "有效",
             "1000", 5},  // part deleted
            {"order", order_json("0001", R"(,"deal_quantity":"1000","delete_quantity":"2000")"), "00", "部成", "有效",
             "0", 6},  // the rest deleted
    };
    int n = 0;
    for (const Step& s : steps) {
        ++n;
        ASSERT_TRUE(peer.reply(s.kind, s.row)) << n;
        // A news item behind each step tells when the step has been taken.
        ASSERT_TRUE(peer.reply("news", R"({"seqno":")" + std::to_string(n) + R"("})"));
        ASSERT_TRUE(pump_until([&] { return news.got.size() == static_cast<std::size_t>(n); })) << n;
        NameValue* r = order_row("0001");
        ASSERT_NE(r, nullptr) << n;
        EXPECT_EQ(r->get("response_code"), s.code) << n;
        if (std::string(s.kind) == "order") {
            EXPECT_EQ(r->get("trade_flag"), s.trade_flag) << n;
            EXPECT_EQ(r->get("del_flag"), s.del_flag) << n;
        }
        EXPECT_EQ(r->get("rst_quan"), s.rst_quan) << n;
        EXPECT_EQ(orders.got.size(), s.deliveries) << n;
    }

    // A refused order: sent (S0), then refused by the exchange.
    ASSERT_TRUE(peer.reply("order", order_json("0002", R"(,"response_code":"S0")")));
    ASSERT_TRUE(peer.reply("order", order_json("0002", R"(,"response_code":"99","response_msg":"價格超過漲跌幅")")));
    ASSERT_TRUE(pump_until([&] { return orders.got.size() == 8; }));
    NameValue* refused = order_row("0002");
    EXPECT_EQ(refused->get("response_code"), "99");
    EXPECT_EQ(refused->get("reply_quan"), "3000");
    EXPECT_EQ(refused->get("odr_quan"), "-3000");
    EXPECT_EQ(refused->get("response_msg"), "價格超過漲跌幅");
}

TEST_F(Intake, TheDayLogsAreOpenedOnceAndReadableByTheirOwnerOnly) {
    set_setting("DEBUG_ORDER", "y");  // any letter case
    login();
    ASSERT_TRUE(peer.reply("order", order_json("0001")));
    ASSERT_TRUE(pump_until([&] { return order_row("0001") != nullptr; }));
    book->setIpPortId("127.0.0.1", peer.port(), "9A01A123456");  // a second login
    for (const char* suffix : {"_add_order.log", "_add_trade.log", "_reply_all.log", "_reg_rtreply.log"}) {
        const std::string path = platform::path_under_base(OrderClient::ReplyLog::day_path(suffix));
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0) << suffix;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << suffix;
        std::string text;
        ASSERT_TRUE(platform::read_file(path, text));
        std::size_t begins = 0;
        for (std::size_t p = text.find("begin ==== setIpPortId"); p != std::string::npos;
             p = text.find("begin ==== setIpPortId", p + 1))
            ++begins;
        EXPECT_EQ(begins, 2u) << suffix;
    }
    std::string orders_log;
    platform::read_file(platform::path_under_base(OrderClient::ReplyLog::day_path("_add_order.log")), orders_log);
    EXPECT_NE(orders_log.find(" add_order (NF-00S1S0), "), std::string::npos);
}

// A form that brings the program down on the 30th of 60 queued replies
// (the GUI thread was busy while all 60 came, so they are booked together)
// finds every line of the 30 replies it was given on the files: a line is
// written before the reply's forms are told, not held for the batch.
TEST_F(Intake, AFormOnTheThirtiethOfSixtyQueuedRepliesFindsTheirLinesOnTheFiles) {
    set_setting("DEBUG_ORDER", "Y");
    login();
    book->un_reg("ORDER", &orders);
    struct LineCounts {
        std::size_t reply_all = 0, add_order = 0, typed = 0;
    };
    auto count = [](const std::string& relative, const std::string& mark) {
        std::string text;
        platform::read_file(platform::path_under_base(relative), text);
        std::size_t n = 0;
        for (std::size_t p = text.find(mark); p != std::string::npos; p = text.find(mark, p + 1)) ++n;
        return n;
    };
    struct AtTheThirtieth : IFormBase {
        std::function<void()> on_thirtieth;
        int seen = 0;
        void Update_Form(NameValue* msg) override {
            if (msg->get("AddUpd") == "A" && ++seen == 30) on_thirtieth();
        }
    } form;
    LineCounts at30;
    form.on_thirtieth = [&] {
        at30.reply_all = count(OrderClient::ReplyLog::day_path("_reply_all.log"), " ORDER, ttid_no= ");
        at30.add_order = count(OrderClient::ReplyLog::day_path("_add_order.log"), " add_order (NF-00S1S0), ");
        at30.typed = count("log/reply_thread.log", " TYPE = 0");
    };
    book->reg("ORDER", &form, "ALL");
    ReplyClientDaemon* d = book->get_daemon();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(peer.burst(60, 1, 0), 60);
    // All 60 are received before the GUI thread turns.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (d->get_receiver().replies.load() < 60 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    ASSERT_EQ(d->get_receiver().replies.load(), 60);
    ASSERT_TRUE(pump_until([&] { return form.seen >= 60; }));
    EXPECT_EQ(at30.reply_all, 30u);
    EXPECT_EQ(at30.add_order, 30u);
    EXPECT_EQ(at30.typed, 30u);
    book->un_reg("ORDER", &form);
}

// A driver that reconnects as soon as the book shows the link down, round
// after round: every reply the server sent before each close is in the
// book, none was lost by the reconnect.
TEST_F(Intake, AReconnectAsSoonAsTheLinkShowsDownLosesNoReply) {
    login();
    book->un_reg("ORDER", &orders);
    int reloads = 0;
    book->reload_tables = [&] { ++reloads; };
    const int rounds = 10, per_round = 400;
    std::size_t orders_sent = 0, fills_sent = 0;
    for (int round = 0; round < rounds; ++round) {
        ASSERT_TRUE(peer.wait_connected(true, 5s)) << round;
        const std::size_t shown = main_window.got.size();
        ASSERT_EQ(peer.burst(per_round, 3, 1, round * per_round), per_round) << round;
        orders_sent += per_round / 2;
        fills_sent += per_round / 2;
        ASSERT_TRUE(peer.close_client()) << round;
        ASSERT_TRUE(pump_until(
                [&] {
                    for (std::size_t i = shown; i < main_window.got.size(); ++i)
                        if (main_window.got[i].get("msg") == " [委託/成交 回報 : 斷線]") return true;
                    return false;
                },
                60s))
                << round;
        book->connect();
        ASSERT_TRUE(book->isConnected()) << round;
        EXPECT_EQ(book->order_count(), orders_sent) << "round " << round;
        EXPECT_EQ(book->tradehist_count(), fills_sent) << "round " << round;
    }
    EXPECT_EQ(reloads, rounds) << "each reconnect after a lost link reloads the day's tables";
    EXPECT_FALSE(book->records_may_be_lost());
}

// A reconnect of a link that is still up lets the old link go: what it had
// received and not yet delivered reaches the book.
TEST_F(Intake, AReconnectDeliversWhatTheOldLinkHadReceived) {
    login();
    book->un_reg("ORDER", &orders);
    ASSERT_EQ(peer.burst(600, 2, 1), 600);
    ReplyClientDaemon* d = book->get_daemon();
    ASSERT_NE(d, nullptr);
    // Read from the socket but not delivered: the GUI thread has not turned.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (d->get_receiver().replies.load() < 600 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    ASSERT_EQ(d->get_receiver().replies.load(), 600);
    book->connect();
    ASSERT_TRUE(book->isConnected());
    ASSERT_TRUE(pump_until([&] { return book->order_count() >= 300u && book->tradehist_count() >= 300u; }));
    EXPECT_EQ(book->order_count(), 300u);
    EXPECT_EQ(book->tradehist_count(), 300u);
}

// A reconnect of a link that is up: the old link ends (the server closes
// it once told) after the new one is up, and that end is not reported as a
// loss of the new link.
TEST_F(Intake, AReconnectOfALinkThatIsUpLeavesTheNewLinkConnected) {
    login();
    book->connect();
    ASSERT_TRUE(book->isConnected());
    ASSERT_TRUE(peer.reply("order", order_json("0001")));
    ASSERT_TRUE(pump_until([&] { return order_row("0001") != nullptr; }));
    EXPECT_EQ(book->retiring_count(), 0u);
    EXPECT_TRUE(book->isConnected());
    const auto texts = status_texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), " [委託/成交 回報 : 連線成功]");
}

// A server that keeps the old link after the same user's new login and
// goes on writing on it: the link is given up at its limit, what the server
// wrote on it after that is lost, and the day's tables are reloaded once for
// it, as a reconnect does, without waiting for another connect. A link that
// ends as told leaves no such reload.
TEST_F(Intake, ALinkLetGoThatIsGivenUpReloadsTheTablesOnce) {
    int reloads = 0;
    book->reload_tables = [&] { ++reloads; };
    book->retire_limit_ms = 400;
    login();
    book->connect();  // the server ends the old link as told
    ASSERT_TRUE(book->isConnected());
    EXPECT_EQ(reloads, 1) << "a reconnect of a link that was up reloads once";
    ASSERT_TRUE(peer.reply("order", order_json("0001")));
    ASSERT_TRUE(pump_until([&] { return order_row("0001") != nullptr; }));
    EXPECT_EQ(book->retiring_count(), 0u);
    EXPECT_EQ(reloads, 1) << "the old link ended: nothing was lost on it";

    ASSERT_TRUE(peer.linger(20));
    book->connect();
    ASSERT_TRUE(book->isConnected());
    EXPECT_EQ(reloads, 2);
    // Notices keep coming on the old link until it is given up.
    ASSERT_TRUE(pump_until([&] { return reloads >= 3; }, 30s)) << "the give-up reloads the tables; reloads " << reloads;
    EXPECT_EQ(reloads, 3);
    EXPECT_GT(peer.lingered(), 0);
    EXPECT_FALSE(book->records_may_be_lost());
    // The new link delivers once the old one was given up; nothing reloads again.
    ASSERT_TRUE(peer.reply("order", order_json("0002")));
    ASSERT_TRUE(pump_until([&] { return order_row("0002") != nullptr; }));
    EXPECT_EQ(book->retiring_count(), 0u);
    EXPECT_EQ(reloads, 3);
    EXPECT_FALSE(book->records_may_be_lost());
}

// While the accounts are loaded (the store emptied, the login's or the
// switch's LOGON to come), the replies wait: an order, its later update
// and a fill come while the book holds them, none is booked before the
// hold ends, then each is booked once, in the order it came, under the
// account the store holds by then. The reconnect's reload waits too: a load
// that took the day's tables meanwhile makes it needless; without one it
// runs once the hold ends, over the loaded accounts.
TEST_F(Intake, RepliesThatComeWhileTheAccountsLoadWaitAndAreBookedInOrder) {
    int reloads = 0;
    book->reload_tables = [&] { ++reloads; };
    login();
    book->hold_replies();
    MyAccInfo::instance()->clear_data();
    book->connect();  // a reconnect of a link that was up
    ASSERT_TRUE(book->isConnected());
    EXPECT_EQ(reloads, 0) << "no reload while the accounts load";
    ASSERT_TRUE(peer.reply("order", order_json("0001")));
    ASSERT_TRUE(peer.reply("order", order_json("0001", R"(,"response_msg":"部分成交","deal_quantity":"1000")")));
    ASSERT_TRUE(peer.reply("trade", trade_json("00000001")));
    ASSERT_TRUE(pump_until([&] { return book->held_count() == 3u; }));
    EXPECT_EQ(book->order_count(), 0u);
    EXPECT_EQ(book->tradehist_count(), 0u);
    // Holds nest: an inner release books nothing.
    book->hold_replies();
    book->release_replies();
    EXPECT_EQ(book->held_count(), 3u);
    EXPECT_EQ(book->order_count(), 0u);

    acctest::add_test_account();
    book->day_tables_taken();
    book->release_replies();
    EXPECT_FALSE(book->replies_held());
    EXPECT_EQ(book->held_count(), 0u);
    EXPECT_EQ(book->order_count(), 1u);
    NameValue* r = order_row("0001");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->get("acc_mix"), kAccMix);
    EXPECT_EQ(r->get("response_msg"), "部分成交") << "the update was booked after the order";
    EXPECT_EQ(r->get("deal_quantity"), "1000");
    std::vector<std::string> shown;
    for (auto& m : orders.got) shown.push_back(m.get("response_msg"));
    // The view was told in that order (the fill then tells it of the order once more).
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[0], "委託成功");
    EXPECT_EQ(shown[1], "部分成交");
    ASSERT_EQ(book->tradehist_count(), 1u);
    EXPECT_EQ(book->get_list("TRADEHIST", "ALL", "")[0]->get("acc_mix"), kAccMix);
    EXPECT_EQ(reloads, 0) << "the load took the day's tables";

    // Past the hold, a reply is booked as it comes.
    ASSERT_TRUE(peer.reply("order", order_json("0002")));
    ASSERT_TRUE(pump_until([&] { return order_row("0002") != nullptr; }));

    // A hold in which no load took the tables: the reload runs at its end.
    book->hold_replies();
    book->connect();
    ASSERT_TRUE(book->isConnected());
    EXPECT_EQ(reloads, 0);
    book->release_replies();
    EXPECT_EQ(reloads, 1);
    EXPECT_FALSE(book->records_may_be_lost());
}

// A reconnect while the old link still holds replies nobody has read (the
// reactor is held, so none was read): the reconnect does not read the
// network itself, the reactor reads the old link to its end once it runs,
// and each reply reaches the book and its forms once.
TEST_F(Intake, AReconnectWhileRepliesAreUnreadBooksAndShowsEachOnce) {
    login();
    RecordingForm fills;
    book->reg("TRADEHIST", &fills, "ALL");
    reactor->stop();
    ASSERT_EQ(peer.burst(200, 2, 1), 200);
    book->connect();
    ASSERT_TRUE(book->isConnected());
    // Nothing of the old link was read on the GUI thread.
    EXPECT_EQ(book->order_count(), 0u);
    reactor = std::make_unique<ReactorThread>();
    ASSERT_TRUE(pump_until([&] { return book->order_count() >= 100u && book->tradehist_count() >= 100u; }));
    EXPECT_EQ(book->order_count(), 100u);
    EXPECT_EQ(book->tradehist_count(), 100u);
    std::map<std::string, int> shown;
    for (auto& m : fills.got) ++shown[m.get("uno")];
    EXPECT_EQ(shown.size(), 100u);
    for (auto& [uno, n] : shown) EXPECT_EQ(n, 1) << uno;
    std::map<std::string, int> new_orders;
    for (auto& m : orders.got)
        if (m.get("AddUpd") == "A") ++new_orders[m.get("unique_no")];
    EXPECT_EQ(new_orders.size(), 100u);
    for (auto& [uno, n] : new_orders) EXPECT_EQ(n, 1) << uno;
    book->un_reg("TRADEHIST", &fills);
}

// A server that keeps sending through two reconnects (orders numbered 0 to
// 29,999, one a write, to whichever link is up): every order it sent
// reaches the book and its form once, in the order sent, and the old
// links' records all come before the new link's.
TEST_F(Intake, AReconnectWhileTheServerKeepsSendingLosesNothingAndKeepsTheOrder) {
    login();
    book->un_reg("ORDER", &orders);
    struct Numbers : IFormBase {
        std::vector<int> seen;
        void Update_Form(NameValue* msg) override {
            if (msg->get("AddUpd") == "A") seen.push_back(std::stoi(msg->get("order_number")));
        }
    } form;
    book->reg("ORDER", &form, "ALL");
    // The old links are read to their ends here, however long that takes on a
    // loaded machine under a sanitizer: the give-up at the limit (which loses
    // what is still unread and reloads the tables) has its own test.
    book->retire_limit_ms = 60000;
    const int count = 30000;
    ASSERT_TRUE(peer.stream(count));
    for (long at : {3000L, 12000L}) {
        // Mid-stream: the server has sent more than `at` and goes on.
        ASSERT_TRUE(pump_until([&] { return peer.streamed().sent > at; }, 60s)) << at;
        book->connect();
        ASSERT_TRUE(book->isConnected()) << at;
    }
    ASSERT_TRUE(pump_until([&] { return peer.streamed().done; }, 120s));
    // On a failure, the numbers missing and the first out of place say
    // which link lost or reordered what.
    auto gaps = [&] {
        std::string out;
        std::vector<int> times(count, 0);
        for (int n : form.seen)
            if (n >= 0 && n < count) ++times[static_cast<std::size_t>(n)];
        int listed = 0;
        for (int i = 0; i < count && listed < 20; ++i)
            if (times[static_cast<std::size_t>(i)] != 1) {
                out += " " + std::to_string(i) + "x" + std::to_string(times[static_cast<std::size_t>(i)]);
                ++listed;
            }
        for (std::size_t i = 0; i < form.seen.size(); ++i)
            if (form.seen[i] != static_cast<int>(i)) {
                out += "; first out of place at " + std::to_string(i) + ": " + std::to_string(form.seen[i]);
                break;
            }
        return out;
    };
    ASSERT_TRUE(pump_until([&] { return form.seen.size() >= static_cast<std::size_t>(count); }, 120s))
            << form.seen.size() << " of " << count << " shown; numbers not seen once:" << gaps();
    // Nothing more comes late.
    ASSERT_TRUE(peer.reply("order", order_json("9999")));
    ASSERT_TRUE(pump_until([&] { return order_row("9999") != nullptr; }));
    ASSERT_EQ(form.seen.size(), static_cast<std::size_t>(count) + 1);
    for (int i = 0; i < count; ++i) ASSERT_EQ(form.seen[static_cast<std::size_t>(i)], i) << "at " << i;
    EXPECT_EQ(book->order_count(), static_cast<std::size_t>(count) + 1);
    book->un_reg("ORDER", &form);
}

// The TRADE row and the holding begin as copies of a fill: what one of them
// sets afterwards must not show in another, and each reads whole.
TEST_F(Intake, FillsTradeRowsHoldingsAndTheOrderReadTheirOwnValues) {
    RecordingForm trades;
    book->reg("TRADE", &trades, "ALL");
    login();
    ASSERT_TRUE(peer.reply("order", order_json("0001")));
    ASSERT_TRUE(pump_until([&] { return book->order_count() == 1; }));
    ASSERT_TRUE(peer.reply("trade", trade_json("00000042")));
    ASSERT_TRUE(peer.reply("trade", trade_json("00000043", R"(,"time":"09:31:00.000")")));
    ASSERT_TRUE(peer.reply("trade", trade_json("00000044", R"(,"price":"586","time":"09:32:00.000")")));
    ASSERT_TRUE(pump_until([&] { return book->tradehist_count() == 3; }));
    auto fill = [&](const std::string& no) {
        return book->get_record("TRADEHIST", std::string(kBracc) + "2330A12310買" + no);
    };

    // The fills keep what they came with: their own quantity, amount and seq.
    struct Fill {
        const char* no;
        const char* seq;
        const char* price;
        const char* amount;
    };
    for (const Fill& c : {Fill{"00000042", "1", "585.50", "585500"}, Fill{"00000043", "2", "585.50", "585500"},
                          Fill{"00000044", "3", "586.00", "586000"}}) {
        NameValue* f = fill(c.no);
        ASSERT_NE(f, nullptr) << c.no;
        EXPECT_EQ(f->get("deal_quantity"), "1000") << c.no;
        EXPECT_EQ(f->get("tra_quan"), "1000") << c.no;
        EXPECT_EQ(f->get("trade_price"), c.price) << c.no;
        EXPECT_EQ(f->get("tra_pri"), c.price) << c.no;
        EXPECT_EQ(f->get("tAmt"), c.amount) << c.no;
        EXPECT_EQ(f->get("seq"), c.seq) << c.no;
        EXPECT_EQ(f->get("AddUpd"), "A") << c.no;
        EXPECT_EQ(f->get("trade_tid_no"), "A12310") << c.no;
        EXPECT_EQ(f->get("agQ"), "0") << c.no;
        EXPECT_EQ(f->get("reply_quan"), "0") << c.no;
        EXPECT_EQ(f->get("odr_quan"), "0") << c.no;
        EXPECT_EQ(f->get("acc_mix"), kAccMix) << c.no;
        EXPECT_EQ(f->get("stock_id"), "2330") << c.no;
        expect_whole(*f);
    }

    // One TRADE row for the order at 585.50 (the two fills summed), the
    // next slot for 586.
    ASSERT_EQ(book->trade_count(), 2u);
    NameValue* at585 = book->get_record("TRADE", "9A01A12310");
    NameValue* at586 = book->get_record("TRADE", "9A01A12311");
    ASSERT_NE(at585, nullptr);
    ASSERT_NE(at586, nullptr);
    EXPECT_EQ(at585->get("deal_quantity"), "2000");
    EXPECT_EQ(at585->get("tAmt"), "1171000");
    EXPECT_EQ(at585->get("AddUpd"), "U");
    EXPECT_EQ(at585->get("trade_tid_no"), "A12310");
    EXPECT_EQ(at585->get("r_key"), "9A012024/05/062330A12310585.50");
    EXPECT_EQ(at585->get("seq"), "1");  // the first fill's pairs
    EXPECT_EQ(at585->get("trade_time"), "09:30:15:123");
    EXPECT_EQ(at586->get("deal_quantity"), "1000");
    EXPECT_EQ(at586->get("tAmt"), "586000");
    EXPECT_EQ(at586->get("AddUpd"), "A");
    EXPECT_EQ(at586->get("trade_tid_no"), "A12311");
    EXPECT_EQ(at586->get("r_key"), "9A012024/05/062330A12311586.00");
    EXPECT_EQ(at586->get("seq"), "3");
    expect_whole(*at585);
    expect_whole(*at586);
    // The forms got the TRADE rows themselves.
    ASSERT_FALSE(trades.got.empty());
    EXPECT_EQ(trades.got.back().get("r_key"), "9A012024/05/062330A12311586.00");

    // A holding per TRADE row, its quantity the row's deal_quantity; the
    // second fill at 585.50 overwrote the first one's holding.
    NameValue* h585 = MyRemainInfo::instance()->get_holding("9A012024/05/062330A12310585.50");
    NameValue* h586 = MyRemainInfo::instance()->get_holding("9A012024/05/062330A12311586.00");
    ASSERT_NE(h585, nullptr);
    ASSERT_NE(h586, nullptr);
    EXPECT_EQ(h585->get("quantity"), "2000");
    EXPECT_EQ(h585->get("deal_quantity"), "2000");
    EXPECT_EQ(h585->get("trade_type"), "現");
    EXPECT_EQ(h585->get("stock_id"), "2330");
    EXPECT_EQ(h586->get("quantity"), "1000");
    expect_whole(*h585);
    expect_whole(*h586);
    // What the holdings wrote is theirs alone.
    EXPECT_EQ(at586->get("quantity"), "");
    EXPECT_EQ(fill("00000044")->get_pairs().count("quantity"), 0u);
    EXPECT_EQ(fill("00000044")->get_pairs().count("r_key"), 0u);

    // The order: traded 3000 at (585500 + 585500 + 586000) / 3000, none left.
    NameValue* o = book->get_record("ORDER", std::string(kBracc) + "0001");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->get("deal_quantity"), "3000");
    EXPECT_EQ(o->get("trade_price"), "585.67");
    EXPECT_EQ(o->get("rst_quan"), "0");
    EXPECT_EQ(o->get("AddUpd"), "UT");
    EXPECT_EQ(o->get("quantity"), "3000");
    EXPECT_EQ(o->get("response_msg"), "委託成功");
    EXPECT_EQ(o->get("quoted_price"), "585.00");
    expect_whole(*o);
    EXPECT_EQ(MySumTrade::instance()->get(std::string(kBracc) + "2330現bQ"), 3000);
    book->un_reg("TRADE", &trades);
}

// New orders from the feed are stored with what the merge writes on them:
// the open quantity, the source label, the fill and cancel words, the
// account's group, the quantity changes told to the inventory and "kill"
// "0"; each row reads whole and the forms get it as an ORDER row.
TEST_F(Intake, NewOrdersFromTheFeedCarryWhatTheMergeWrites) {
    auto acc = std::make_unique<NameValue>();
    acc->set("bracc", kBracc);
    acc->set("agent_group_id", "G07");
    MyAccInfo::instance()->add_acc(std::move(acc));
    struct Case {
        const char* number;
        const char* extra;
        const char* rst;
        const char* source_name;  // null: no such pair
        const char* trade_flag;
        const char* del_flag;
        const char *reply, *odr;
        const char* from;  // "order" once the inventory was told
    };
    const Case cases[] = {
            // "32" is one of the codes accepted by default; source 4 is the web.
            {"0001", R"(,"response_code":"32","source":"4","quantity":"5000")", "5000", "WEB", "未成", "有效", "-5000",
             "5000", "order"},
            // Partly filled; an unknown source with an order id from 5 is the branch's own system.
            {"0002", R"(,"source":"7","ttid1":"5123","quantity":"5000","deal_quantity":"2000")", "3000", "澄邦", "部成",
             "有效", "-5000", "5000", "order"},
            // Not accepted: stored, the inventory not told, no changes.
            {"0003", R"(,"response_code":"99","source":"2")", "3000", "語音", "未成", "有效", "0", "0", "Reply"},
            // A change being sent gets no source label.
            {"0004", R"(,"response_code":"C0")", "3000", nullptr, "未成", "有效", "0", "0", "Reply"},
            // Deleted whole.
            {"0005", R"(,"quantity":"5000","delete_quantity":"5000")", "0", "場內", "未成", "全刪", "0", "0", "order"},
            // "S1": both words empty.
            {"0006", R"(,"response_code":"S1")", "3000", "場內", "", "", "-3000", "3000", "order"},
    };
    login();
    for (const Case& c : cases) ASSERT_TRUE(peer.reply("order", order_json(c.number, c.extra))) << c.number;
    ASSERT_TRUE(pump_until([&] { return book->order_count() == std::size(cases); }));
    ASSERT_EQ(orders.got.size(), std::size(cases));
    for (const Case& c : cases) {
        NameValue* r = order_row(c.number);
        ASSERT_NE(r, nullptr) << c.number;
        EXPECT_EQ(r->get("rst_quan"), c.rst) << c.number;
        if (c.source_name) {
            EXPECT_EQ(r->get("source_name"), c.source_name) << c.number;
        } else {
            EXPECT_EQ(r->get_pairs().count("source_name"), 0u) << c.number;
        }
        EXPECT_EQ(r->get("trade_flag"), c.trade_flag) << c.number;
        EXPECT_EQ(r->get_pairs().count("trade_flag"), 1u) << c.number;
        EXPECT_EQ(r->get("del_flag"), c.del_flag) << c.number;
        EXPECT_EQ(r->get_pairs().count("del_flag"), 1u) << c.number;
        EXPECT_EQ(r->get("reply_quan"), c.reply) << c.number;
        EXPECT_EQ(r->get("odr_quan"), c.odr) << c.number;
        EXPECT_EQ(r->get("tra_quan"), "0") << c.number;
        EXPECT_EQ(r->get("from"), c.from) << c.number;
        EXPECT_EQ(r->get("group_id"), "G07") << c.number;
        EXPECT_EQ(r->get("AddUpd"), "A") << c.number;
        EXPECT_EQ(r->get("kill"), "0") << c.number;
        EXPECT_EQ(r->get("unique_no"), std::string(kBracc) + c.number) << c.number;
        EXPECT_EQ(r->get("data_type"), "RtReply_ORDER") << c.number;
        expect_whole(*r);
    }
    // What the form got is the row as stored, before the inventory's mark.
    for (NameValue& got : orders.got) {
        EXPECT_EQ(got.get("data_type"), "RtReply_ORDER");
        EXPECT_EQ(got.get("from"), "Reply");
        EXPECT_EQ(got.get("kill"), "0");
        EXPECT_EQ(got.get("AddUpd"), "A");
        EXPECT_EQ(got.get("group_id"), "G07");
        expect_whole(got);
    }
}

// A new fill reaches the TRADEHIST forms numbered and marked new, before
// the quantities for the inventory are written on it; the stored fill then
// has them.
TEST_F(Intake, ANewFillReachesItsFormsBeforeTheInventoryQuantities) {
    RecordingForm fills;
    book->reg("TRADEHIST", &fills, "ALL");
    login();
    ASSERT_TRUE(peer.reply("order", order_json("0001")));
    ASSERT_TRUE(pump_until([&] { return book->order_count() == 1; }));
    ASSERT_TRUE(peer.reply("trade", trade_json("00000042")));
    ASSERT_TRUE(peer.reply("trade", trade_json("00000043", R"(,"quantity":2,"price":"586")")));
    ASSERT_TRUE(pump_until([&] { return book->tradehist_count() == 2; }));
    ASSERT_EQ(fills.got.size(), 2u);
    const char* seqs[] = {"1", "2"};
    for (std::size_t i = 0; i < 2; ++i) {
        NameValue& got = fills.got[i];
        EXPECT_EQ(got.get("data_type"), "RtReply_TRADEHIST") << i;
        EXPECT_EQ(got.get("seq"), seqs[i]) << i;
        EXPECT_EQ(got.get("AddUpd"), "A") << i;
        EXPECT_EQ(got.get("agQ"), "0") << i;
        EXPECT_EQ(got.get("from"), "Reply") << i;
        for (const char* later : {"reply_quan", "odr_quan", "tra_quan", "tra_pri", "tAmt"})
            EXPECT_EQ(got.get_pairs().count(later), 0u) << i << " " << later;
        expect_whole(got);
    }
    NameValue* second = book->get_record("TRADEHIST", std::string(kBracc) + "2330A12310買00000043");
    ASSERT_NE(second, nullptr);
    const std::pair<const char*, const char*> stored[] = {
            {"deal_quantity", "2000"}, {"tra_quan", "2000"}, {"tra_pri", "586.00"}, {"tAmt", "1172000"},
            {"reply_quan", "0"},       {"odr_quan", "0"},    {"seq", "2"}};
    for (const auto& [name, value] : stored) EXPECT_EQ(second->get(name), value) << name;
    expect_whole(*second);
    book->un_reg("TRADEHIST", &fills);
}
