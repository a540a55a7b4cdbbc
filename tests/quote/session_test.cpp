// The quote session around the dispatch: main_tick.ini, the link warnings,
// the status line, the day reset, subscriptions, the queries forms make and
// the storage-disconnection notice. The connected cases run against the fake
// quote server on loopback.
#include "quote_fixture.h"

#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "platform/Files.h"
#include "stores/StockBase.h"
#include "stores/StockGroup.h"
#include "stores/StockOther.h"
#include "stores/StockQP.h"
#include "support/quote_peer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace std::chrono_literals;
using namespace qtest;

namespace {

void set(const std::string& key, const std::string& value) { MyGVar::instance()->set(key, value); }

struct Window : IFormBase {
    std::vector<std::string> texts;
    void Update_Form(NameValue* m) override { texts.push_back(m->to_text()); }
};
Window* manager_window = nullptr;
int manager_created = 0;
int manager_shown = 0;

}  // namespace

class Session : public ::testing::Test {
protected:
    void SetUp() override {
        clean_stores();
        for (const char* k : {"RTTICK_RESET", "IS_ROTATE", "INFO_STOP_TIME", "INFO_CLEAR", "LOGIN_DAY", "LOGIN_TIME",
                              "DEBUG", "MAX_UPDN_PER", "TEST_EV", "ROTATE_TIME", "T30_date", "C_ET", "C_ST"})
            set(k, "");
        manager_window = nullptr;
        manager_created = manager_shown = 0;
    }
    void with_status(RtTick& t) {
        quote::StatusTargets targets;
        targets.main = &main_window;
        targets.msg_list = [] {
            if (!manager_window) {
                static Window window;
                window.texts.clear();
                manager_window = &window;
                ++manager_created;
            }
            return static_cast<IFormBase*>(manager_window);
        };
        targets.show_msg_list = [](IFormBase*, bool to_front) { manager_shown += to_front ? 1 : 0; };
        t.set_status_targets(targets);
    }
    Window main_window;
};

TEST_F(Session, MainTickIniFillsTheIndexSettings) {
    std::filesystem::create_directories(platform::base_folder() + "/ini");
    write_file_text("ini/main_tick.ini", "TSE_99=a=b\r\n上市,加權,電子,金融\r\n櫃檯,櫃買\r\nXYZ=1\r\nOTC_X=2\r\n", 0);
    RtTick t;
    EXPECT_EQ(MyGVar::instance()->get("TSE_99"), "a=b") << "everything after the first = is the value";
    EXPECT_EQ(MyGVar::instance()->get("OTC_X"), "2");
    EXPECT_EQ(MyGVar::instance()->get("TSE_MAIN"), "上市,加權,電子,金融");
    EXPECT_EQ(t.tseMainCnt(), 4);
    EXPECT_EQ(t.otcMainCnt(), 2);
    EXPECT_EQ(MyGVar::instance()->get("XYZ"), "");
    write_file_text("ini/main_tick.ini", "", 0);
}

TEST_F(Session, LinkWarningsAndTheRetryCounts) {
    RtTick t;
    with_status(t);
    TestForm f;
    t.reg(&f, "2330,");
    off_top.insert(&f);
    // A loss warning while no link of the current session was lost (a late
    // warning of a replaced connection) changes nothing.
    struct Case {
        int code;
        std::string reset_setting, status;
        bool disconnect_notice;
    } cases[] = {{0, "", "", false}, {1, "", " [行情 : 無法連線]", true}, {5, "", " [行情 : 其他連線錯誤]", true}};
    int notices = 0;
    for (const auto& c : cases) {
        set("RTTICK_RESET", c.reset_setting);
        t.connected = 1;
        main_window.texts.clear();
        t.handleErrMsg(static_cast<uint8_t>(c.code), "x");
        if (c.disconnect_notice) ++notices;
        EXPECT_EQ(f.count("DisConnect"), notices) << c.code;
        EXPECT_EQ(t.isConnected(), !c.disconnect_notice) << c.code;
        if (c.status.empty()) {
            EXPECT_TRUE(main_window.texts.empty());
        } else {
            ASSERT_EQ(main_window.texts.size(), 1u);
            EXPECT_NE(main_window.texts[0].find("msg=" + c.status + ", "), std::string::npos);
        }
    }
    struct Clock {
        std::string now;
        bool reset;
    } clocks[] = {{"07:42:00", false}, {"07:43:00", true}, {"07:45:00", false}};
    for (const auto& c : clocks) {
        t.tseCnt = 5;
        server_now = "2026/12/28 " + c.now;
        t.handleErrMsg(1, "x");
        EXPECT_EQ(t.get_reTryCnt("1"), c.reset ? 0 : 5) << c.now;
    }
    set("IS_ROTATE", "I");
    server_now = "2026/12/28 07:55:01";
    t.tseCnt = 5;
    t.handleErrMsg(1, "x");
    EXPECT_EQ(MyGVar::instance()->get("INFO_STOP_TIME"), "07:55:01");
    EXPECT_EQ(MyGVar::instance()->get("INFO_RESET"), "1");
    EXPECT_EQ(t.get_reTryCnt("1"), 0);
}

TEST_F(Session, StatusLineGoesToTheMainWindowAndTheConnectionManager) {
    RtTick t;
    t.show_msg(" [行情 : 斷線]", "");
    EXPECT_TRUE(main_window.texts.empty()) << "before login there is no main window";
    with_status(t);
    t.show_msg("", "");
    EXPECT_TRUE(main_window.texts.empty());
    t.show_msg("time", "10:01");
    ASSERT_EQ(main_window.texts.size(), 1u);
    EXPECT_NE(main_window.texts[0].find("main_time=10:01, "), std::string::npos);
    EXPECT_EQ(manager_created, 1);
    t.show_msg(" [行情 : 連線成功]", "");
    EXPECT_EQ(manager_created, 1) << "the window is found again, not made twice";
    EXPECT_EQ(manager_window->texts.size(), 2u);
    set("IS_ROTATE", "99");
    t.show_msg(" [行情 : 斷線]", "");
    EXPECT_EQ(manager_window->texts.size(), 2u);
    EXPECT_EQ(main_window.texts.size(), 3u);
    set("DEBUG", "Y");
    set("IS_ROTATE", "");
    t.show_msg("x", "");
    EXPECT_NE(read_file_text("log/" + MyDiffDT::instance()->format_time(2) + "_Daemon.log").find("msg=x, "),
              std::string::npos);
}

TEST_F(Session, QueriesOfSerialsPricesAndStates) {
    RtTick t;
    t.seqMap["2330"] = 12;
    t.seqMap["TWNI"] = -11;
    struct Case {
        std::string id;
        int index;
        std::string key, value;
    } cases[] = {{"2330", 0, "RTseq", "12"}, {"9999", 0, "RTseq", "0"}, {"TWNI", 0, "RTseq", ""},
                 {"2330", 0, "SGseq", "0"},  {"2330", 0, "tP", ""},     {"999999", 5, "tO", ""},
                 {"2330", 0, "ref", ""},     {"2330", 0, "nope", ""}};
    for (const auto& c : cases) EXPECT_EQ(t.get_seq(c.id, c.index, c.key), c.value) << c.id << " " << c.key;

    t.mktState = 1;
    t.futState = 2;
    EXPECT_EQ(t.get_market_state("2"), 1);
    EXPECT_EQ(t.get_market_state("3"), 2);
    EXPECT_EQ(t.get_market_state("7"), 0);
    t.emgCnt = 9;
    EXPECT_EQ(t.get_reTryCnt("7"), 9);
    EXPECT_EQ(t.get_reTryCnt("3"), 0);
}

TEST_F(Session, LimitPricesForOrdersOutsideAndInsideTheSession) {
    RtTick t;
    put_stock("2330", "1");
    Dealed_Tick d;
    d.tP = 100;
    d.seq = 1;
    MyStockOther::instance()->set("2330", &d);
    NameValue* rec = MyStockBase::instance()->get("2330");
    std::string label;
    EXPECT_EQ(t.get_UpDn(nullptr, label), "");
    EXPECT_EQ(t.get_UpDn(rec, label), "cl");
    EXPECT_EQ(label, "整股");
    EXPECT_EQ(rec->get("clyClose"), "100.00");
    EXPECT_EQ(rec->get("clUp"), "110.00");
    EXPECT_EQ(rec->get("clDn"), "90.00");

    set("ROTATE_TIME", "09:00:00");
    set("C_ST", "14:00:00");
    set("C_ET", "14:30:00");
    set("T30_date", "2026/12/27");
    server_now = "2026/12/28 14:10:00";
    EXPECT_EQ(t.get_UpDn(rec, label), "cl") << "the settlement date is of an earlier day";
    set("TEST_EV", "Y");
    EXPECT_EQ(t.get_UpDn(rec, label), "");
    EXPECT_EQ(label, "定價");

    rec->set("Up", "9999.95");
    rec->set("Dn", "0.01");
    set("TEST_EV", "");
    t.get_UpDn(rec, label);
    EXPECT_EQ(rec->get("isNL"), "Y");
}

TEST_F(Session, NoStorageWithoutAConnectionOrForTheSectorIds) {
    RtTick t;
    put_stock("2330", "1");
    t.seqMap["2330"] = 5;
    EXPECT_EQ(t.get_Storage("2330"), nullptr);
    EXPECT_EQ(t.get_Storage("999900"), nullptr);
    EXPECT_EQ(t.get_Storage("999999"), nullptr);
    std::vector<DealedDetail> rows;
    EXPECT_FALSE(t.get_DealedDetail("2330", rows));
}

// ---- connected: subscriptions, the day reset, the empty-store notice

class SessionOnline : public Session {
protected:
    void SetUp() override {
        Session::SetUp();
        ASSERT_TRUE(peer.start());
        reactor = std::make_unique<ReactorThread>();
        tick = std::make_unique<RtTick>();
        tick->pause_scale_percent = 5;
        tick->get_daemon()->set_login_timeouts(ACE_Time_Value(3), ACE_Time_Value(1));
        with_status(*tick);
        tick->setIpPortId("127.0.0.1", peer.quote_port(), peer.storage_port(), "LOGNL0001A123456789");
        ASSERT_TRUE(tick->isConnected());
        auto* s = tick->get_daemon()->get_store();
        ASSERT_TRUE(wait_until([&] { return s->tse.basic_loaded && s->otc.basic_loaded && s->tfe.basic_loaded; }));
        tick->insert_Stock_Base_Tse(9);
        tick->insert_Stock_Base_Otc(9);
        tick->insert_FO_Base();
    }
    void TearDown() override {
        tick.reset();
        reactor.reset();
        peer.stop();
    }
    std::vector<std::string> stalls() {
        std::vector<std::string> out;
        for (const auto& f : peer.received("STALL")) out.push_back(f.payload);
        return out;
    }
    testsupport::QuotePeer peer;
    std::unique_ptr<ReactorThread> reactor;
    std::unique_ptr<RtTick> tick;
};

TEST_F(SessionOnline, SubscriptionsAreSentOnlyWhenTheyChange) {
    TestForm f;
    tick->reg(&f, "2330,TXFA7,");
    EXPECT_EQ(tick->subscribe(0), 0);
    pump_for(200ms);
    // The daemon itself subscribes the two main indexes at login.
    for (const auto& p : stalls()) EXPECT_EQ(p.find("2330"), std::string::npos) << "sent while subscribing is off";
    tick->canSubScribe = 1;
    tick->subscribe(0);
    // The daemon's own main-index subscriptions may arrive late on a loaded
    // machine: wait for the two lists themselves, and judge only them.
    auto sent = [&](const std::string& id) {
        for (const auto& p : stalls())
            if (p.find(id) != std::string::npos) return true;
        return false;
    };
    ASSERT_TRUE(wait_until([&] { return sent("2330") && sent("TXFA7"); }, 10s));
    EXPECT_EQ(tick->lastTse, "2330,");
    EXPECT_EQ(tick->lastTfe, "TXFA7,");
    peer.clear_received();
    tick->subscribe(0);
    pump_for(300ms);
    EXPECT_FALSE(sent("2330") || sent("TXFA7")) << "unchanged lists are not sent again";

    EXPECT_EQ(tick->subscribe(1, "6488.BT"), 0);
    EXPECT_NE(tick->subList.find("6488,"), std::string::npos);
    EXPECT_EQ(tick->subscribe(1, "6488"), 1) << "already subscribed";
    EXPECT_TRUE(wait_until([&] { return sent("6488"); }, 10s));

    // Act 999 sends the stock lists again: 6488, which no form lists, is
    // removed; the unchanged futures list is not sent.
    peer.clear_received();
    tick->subscribe(999);
    ASSERT_TRUE(peer.wait_for("STRMV", 1, 10s));
    EXPECT_NE(peer.received("STRMV")[0].payload.find("6488"), std::string::npos);
    EXPECT_EQ(tick->lastTfe, "TXFA7,");
}

TEST_F(SessionOnline, DayResetClearsStaleDataAndTellsEveryForm) {
    TestForm f;
    tick->reg(&f, "2330,");
    off_top.insert(&f);
    put_stock("2330", "1");
    tick->doShow(tse_info(tse_tick("2330", 1, 500, 3)).get());
    ASSERT_NE(MyStockQP::instance()->get("2330"), nullptr);

    // A re-login on the trading day after the feed stopped later than the login.
    set("LOGIN_DAY", "2026/12/28");
    set("LOGIN_TIME", "09:10:00");
    set("INFO_STOP_TIME", "10:02:13");
    tick->connect(6);
    EXPECT_TRUE(tick->isConnected());
    EXPECT_EQ(MyStockQP::instance()->get("2330"), nullptr);
    EXPECT_TRUE(tick->seqMap.empty());
    ASSERT_EQ(f.count("reset_data"), 1);
    EXPECT_NE(f.of("reset_data")[0].text.find("action=99, "), std::string::npos);
    EXPECT_EQ(f.count("Connected"), 1);

    // Logged in after the stop: nothing is stale.
    tick->doShow(tse_info(tse_tick("2330", 1, 500, 3)).get());
    set("LOGIN_TIME", "10:30:00");
    tick->connect(6);
    EXPECT_NE(MyStockQP::instance()->get("2330"), nullptr);
    EXPECT_EQ(f.count("reset_data"), 1);

    // Before 08:30 on the trading day after a login on an earlier day.
    set("LOGIN_DAY", "2026/12/27");
    server_now = "2026/12/28 08:10:00";
    tick->mktState = 2;
    tick->adjustCnt = -1;
    tick->connect(6);
    EXPECT_EQ(tick->mktState, 0);
    EXPECT_EQ(tick->adjustCnt, -5);

    // The daily switch: a status text and the dispatcher's tables only.
    main_window.texts.clear();
    tick->doShow(tse_info(tse_tick("2330", 2, 501, 1)).get());
    tick->reset(0);
    EXPECT_TRUE(tick->seqMap.empty());
    EXPECT_NE(MyStockQP::instance()->get("2330"), nullptr);
    // The clock text of a tick handled meanwhile may come before it.
    const auto& texts = main_window.texts;
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& t) {
        return t.find("msg=[行情 : 換盤], ") != std::string::npos;
    })) << ::testing::PrintToString(texts);
}

TEST_F(SessionOnline, ThirtyOneEmptyStoreAnswersInMarketHoursRaiseTheStorageNotice) {
    peer.command("history off");
    TestForm f;
    put_stock("2330", "1");
    tick->seqMap["2330"] = 5;
    tick->pause_scale_percent = 0;
    for (int i = 0; i < 30; ++i) tick->get_Storage("2330");
    EXPECT_EQ(tick->null_cnt, 30);
    EXPECT_EQ(manager_shown, 0);
    tick->get_Storage("2330");
    EXPECT_EQ(tick->null_cnt, 31);
    EXPECT_EQ(manager_shown, 1);
    ASSERT_NE(manager_window, nullptr);
    EXPECT_NE(manager_window->texts.back().find("行情斷線(storage)"), std::string::npos);
    server_now = "2026/12/28 13:30:06";
    tick->get_Storage("2330");
    EXPECT_EQ(tick->null_cnt, 31) << "outside market hours nothing is counted";
}

TEST_F(SessionOnline, FuturesProductListsTakeTheOrderOfTheRankSettings) {
    auto* groups = MyStockGroup::instance();
    set("FUR_RANK", "MXF,TXF");
    groups->set_group("#FUTURE#", "FUR-TXF,FUR-GDF,FUR-MXF,FUR-CPF,FUR-TXF,", "");
    EXPECT_TRUE(tick->insert_FO_Base());
    EXPECT_EQ(groups->get_group_data("#FUTURE#"), "FUR-MXF,FUR-TXF,FUR-CPF,FUR-GDF,")
            << "ranked products first, the rest in byte order, each once";
    set("FUR_RANK", "");
    groups->set_stock("FUR-Z", "TXFA7,MXFA7,EXFA7,", "");
    tick->insert_FO_Base();
    EXPECT_EQ(groups->get_stock_data("FUR-Z"), "1000,TXFA7,2300,EXFA7,MXFA7,");
}

TEST_F(SessionOnline, StoredFuturesTicksNeverMoveTheAppliedSerialBack) {
    TestForm f;
    tick->reg(&f, "TXFA7,");
    tick->canSubScribe = 1;
    tick->subscribe(0);
    ASSERT_TRUE(wait_until([&] { return tick->sgSeqMap["TXFA7"] == 3; }));
    tick->sgSeqMap["TXFA7"] = 8;
    tick->seqMap["TXFA7"] = 9;
    tick->get_Storage("TXFA7");
    EXPECT_EQ(tick->sgSeqMap["TXFA7"], 8) << "the store's last tick is 3";
}

TEST_F(SessionOnline, StockBasicLoadsSelectCountAndClassifyByAct) {
    // 51 ordinary listed stocks, 21 odd-lot series, an index; 31 emerging
    // and 31 ordinary OTC stocks and one of another class.
    std::string tse, otc;
    for (int i = 0; i < 51; ++i) tse += std::to_string(3000 + i) + ",S,10.00,11.00,9.00,0\n";
    for (int i = 0; i < 21; ++i) tse += std::to_string(3000 + i) + ".BT,S,10.00,11.00,9.00,0\n";
    tse += "TWX01,指數,100.00,110.00,90.00,0\nTWX02.BT,指數,100.00,110.00,90.00,0\n";
    for (int i = 0; i < 31; ++i) otc += std::to_string(5000 + i) + ",E,20.00,22.00,18.00,EMG,31,19.5\n";
    for (int i = 0; i < 31; ++i) otc += std::to_string(6000 + i) + ",O,20.00,22.00,18.00,,24,0\n";
    otc += "7000,X,20.00,22.00,18.00,XYZ,24,0\n5999.BT,E,20.00,22.00,18.00,,31,0\n";
    auto send = [&](const char* name, const std::string& ticks) {
        peer.command(std::string("send storage [[\"") + name + "\", " +
                     testsupport::json_quote("<ID>basic</ID><TICKS>" + ticks + "</TICKS><BESTFIVE></BESTFIVE>") + "]]");
    };
    send("TSE_FORMER", tse);
    send("OTC_FORMER", otc);
    auto* s = tick->get_daemon()->get_store();
    ASSERT_TRUE(wait_until([&] { return s->tse.has_basic("TWX02.BT") && s->otc.has_basic("5999.BT"); }));
    // 31 emerging stocks here besides 8069 of the login data; 6488 and 7000
    // (a class other than EMG) count as ordinary with acts 1 and 9.
    auto* base = MyStockBase::instance();

    EXPECT_TRUE(tick->insert_Stock_Base_Tse(3)) << "21 odd-lot series are more than 20";
    EXPECT_EQ(tick->get_reTryCnt("1"), 2) << "act 3 leaves the ordinary count of the earlier load";
    EXPECT_EQ(base->get_value("TWX02.BT", "MT"), "8") << "an odd-lot index is an index";
    EXPECT_TRUE(tick->insert_Stock_Base_Tse(0));
    EXPECT_EQ(tick->get_reTryCnt("1"), 53);
    EXPECT_EQ(base->get_value("TWX01", "cat_code"), "XX");

    struct Case {
        int act;
        bool result;
        int otc_cnt, emg_cnt;
    } cases[] = {{0, true, 1, 1}, {2, true, 1, 32}, {1, true, 33, 32}, {3, false, 33, 32}, {9, true, 33, 32}};
    // The counts before: one ordinary and one emerging stock of the login data.
    tick->insert_Stock_Base_Otc(9);
    tick->otcCnt = 1;
    tick->emgCnt = 1;
    for (const auto& c : cases) {
        EXPECT_EQ(tick->insert_Stock_Base_Otc(c.act), c.result) << c.act;
        EXPECT_EQ(tick->get_reTryCnt("2"), c.otc_cnt) << c.act;
        EXPECT_EQ(tick->get_reTryCnt("7"), c.emg_cnt) << c.act;
    }
    EXPECT_EQ(base->get_value("5999.BT", "MT"), "2");
    EXPECT_EQ(base->get_value("7000", "MT"), "2");
    EXPECT_EQ(base->get_value("5000", "stock_class"), "31");
}

TEST_F(SessionOnline, InternationalIndexStorageWaitsOutItsOpeningAndRestarts) {
    auto* rec = new NameValue();
    rec->set("stock_id", "TWNI");
    rec->set("MT", "6");
    rec->set("open_time", "09:00");
    MyStockBase::instance()->insert_data(rec, 0);
    auto requests = [&] {
        int n = 0;
        for (const auto& f : peer.received())
            if (f.head.rfind("REQS", 0) == 0 && f.payload.find("TWNI") != std::string::npos) ++n;
        return n;
    };
    tick->pause_scale_percent = 0;
    server_now = "2026/12/28 08:57:00";
    tick->get_Storage("TWNI");
    pump_for(200ms);
    EXPECT_EQ(requests(), 0) << "five minutes before its opening quarter no storage is asked";
    server_now = "2026/12/28 09:00:00";
    tick->get_Storage("TWNI");
    ASSERT_TRUE(wait_until([&] { return requests() == 1; }, 10s));

    tick->seqMap["TWNI"] = 3;
    tick->sgSeqMap["TWNI"] = 150;
    tick->get_Storage("TWNI");
    EXPECT_EQ(tick->sgSeqMap["TWNI"], -11);
    EXPECT_EQ(tick->seqMap["TWNI"], 0);
    tick->seqMap["TWNI"] = -11;
    tick->get_Storage("TWNI");
    pump_for(200ms);
    EXPECT_EQ(requests(), 1) << "refused while the dispatcher waits for the restart";
}
