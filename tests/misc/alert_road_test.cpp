// A price alert from the form to the pop-up, over loopback: the rule added
// in the alert form reaches the fake alert service, the upload's
// "ALERT_UPDATE" makes the fake quote server read the rules again, and the
// trades it then sends fire (or do not fire) the alert that comes back as
// an ALERT_NOTIFY reply, a real-time notice and the notice pop-up, while
// the service's log lists every firing.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "Z/Daemon.h"
#include "Z/Threads.h"
#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "misc/Notices.h"
#include "misc/TfrmAlert.h"
#include "platform/Files.h"
#include "quote/RtTick.h"
#include "stores/RtMsg.h"
#include "stores/StockBase.h"
#include "support/gui_driver.h"
#include "support/quote_peer.h"
#include "support/test_home.h"
#include "support/web_peer_suite.h"
#include "trade/TDay.h"

using namespace std::chrono_literals;
using testsupport::PageSpec;

namespace {

bool wait_until(const std::function<bool()>& pred, std::chrono::milliseconds timeout = 20s) {
    return Application->ProcessMessagesUntil(pred, static_cast<int>(timeout.count()));
}

class AlertRoad : public testsupport::WebPeerSuite<> {
protected:
    void SetUp() override {
        testsupport::clear_test_home();
        ForceDirectories(platform::path_under_base("log"));
        GVar* g = MyGVar::instance();
        g->set("PDC_IP", peer->host());
        g->set("REQUEST_IP", "");
        g->set("HTTP_CA_FILE", peer->ca_bundle());
        g->set("Ticket", "TICKET-1");
        g->set("ACC", "9A011234567");
        g->set("UID", "DEMO01");
        g->set("RT_MSG", "Y");
        g->set("REPLY_NOTIFY_SEC", "");
        // One trading day for the whole run, from 10:00 in its morning: the
        // form dates a rule's "當天" by it and the peer's watch holds it, so
        // a run across midnight sees no rule expire under it.
        const TDateTime day = Date();
        MyDiffDT::instance()->set_server_time(day + EncodeTime(10, 0, 0, 0));
        trading_day = FormatDateTime("yyyy/mm/dd", day);
        MyTDay::instance()->set_value("t_date", trading_day);
        MyTDay::instance()->set_value("t+1_date", FormatDateTime("yyyy/mm/dd", day + 1));
        rules_file = platform::path_under_base("alert_rules.json");
        log_file = platform::path_under_base("alert_log.json");
        PageSpec page;
        page.handler = "set_alert";
        page.args_json = R"({"ticket":"TICKET-1","rules":)" + testsupport::json_quote(rules_file) + R"(,"log":)" +
                         testsupport::json_quote(log_file) + "}";
        peer->set_page("POST", "/RIAExch/setAlert.aspx", page);

        ASSERT_TRUE(quote.start(""));
        ASSERT_EQ(quote.command("alerts " + rules_file + " " + log_file + " " + trading_day), "OK 0");
        reactor = std::make_unique<ReactorThread>();
        tick = std::make_unique<RtTick>();
        tick->get_daemon()->set_login_timeouts(ACE_Time_Value(3), ACE_Time_Value(1));
        tick->setIpPortId("127.0.0.1", quote.quote_port(), quote.storage_port(), "LOGNL0001A123456789");
        ASSERT_TRUE(tick->isConnected());
        misc::alert_update_sender() = [this] {
            tick->get_daemon()->req_ranking_list("ALERT_UPDATE", "", "");
            return true;
        };
        StockBase* base = MyStockBase::instance();
        auto* r = new NameValue;
        r->set("stock_id", "2330");
        r->set("stock_name", "台積電");
        r->set("MT", "1");
        base->insert_data(r, 0);
        r = new NameValue;
        r->set("stock_id", "2317");
        r->set("stock_name", "鴻海");
        r->set("MT", "1");
        base->insert_data(r, 0);
        popup.reset(NewForm<TfrmMsgNotify>(nullptr, nullptr));
        popup->set_Data("");
        notices.out = &texts;
        MyRtMsg::instance()->reg_form(&notices);
    }
    void TearDown() override {
        MyRtMsg::instance()->unreg_form(&notices);
        MyDiffDT::instance()->set_server_time(Now());
        popup.reset();
        misc::alert_update_sender() = nullptr;
        tick.reset();
        reactor.reset();
        quote.stop();
    }

    // Adds a "100H price" rule for the stock in the form, as the user does.
    void add_rule(const char* stock, const char* price, int frequency, int rules_after) {
        boxes.clear();
        quote.clear_received();
        TfrmAlert form(nullptr);
        form.ledstock_id->setText(stock);
        form.pcPriQty->setActivePage(form.tsPri);
        form.ledPri->setText(price);
        form.rdgAltType->setItemIndex(frequency);
        form.btnAdd->Click();
        ASSERT_EQ(form.rule_count(), rules_after);
        ASSERT_TRUE(quote.wait_for("SREQM", 1, 10s));
        EXPECT_EQ(quote.received("SREQM").at(0).payload, ",ALERT_UPDATE,,N,");
    }
    int peer_fired() { return std::stoi(quote.command("alertsfired").substr(3)); }
    // One trade; true when the peer's watch fired on it. The peer checks the
    // rules before it answers the command, so the count is known at once;
    // a firing is then waited for as a notice (with RT_MSG "Y").
    bool trade(const char* stock, int price) {
        const int fired_before = peer_fired();
        const std::size_t before = texts.size();
        const std::string time = "10:00:" + std::to_string(10 + serial);
        quote.command(std::string("trade TSE ") + stock + " " + std::to_string(serial++) + " " + std::to_string(price) +
                      " 1 " + time);
        if (peer_fired() == fired_before) return false;
        if (MyGVar::instance()->get("RT_MSG") == "Y") {
            EXPECT_TRUE(wait_until([&] { return texts.size() > before; }));
        }
        return true;
    }

    struct Notices : IFormBase {
        std::vector<std::string>* out = nullptr;
        void Update_Form(NameValue* m) override { out->push_back(m->get("msg")); }
    } notices;
    std::vector<std::string> texts;
    std::string rules_file, log_file, trading_day;
    testsupport::QuotePeer quote;
    std::unique_ptr<ReactorThread> reactor;
    std::unique_ptr<RtTick> tick;
    std::unique_ptr<TfrmMsgNotify> popup;
    testsupport::BoxAnswers boxes;
    int serial = 1;
};

TEST_F(AlertRoad, ARepeatedRuleFiresWhenItsConditionTurnsTrue) {
    add_rule("2330", "600", 1, 1);  // 多次
    EXPECT_NE(read_file_text(rules_file).find("\"code\": \"100H\""), std::string::npos) << "the service has it";
    ASSERT_TRUE(trade("2330", 601));
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "時間 10:00:11, , 股票 2330 台積電, 目前價格 601, >=, 設定價格(成交價): 600");
    EXPECT_TRUE(popup->Visible());
    EXPECT_NE(popup->Memo1->Text().find("目前價格 601"), std::string::npos);
    EXPECT_FALSE(testsupport::render_to_home(popup.get(), "alert-popup").empty());
    EXPECT_FALSE(trade("2330", 602)) << "still true: no second firing";
    EXPECT_FALSE(trade("2330", 599));
    EXPECT_TRUE(trade("2330", 601)) << "true again";
    EXPECT_EQ(texts.size(), 2u);
    EXPECT_NE(read_file_text(log_file).find("\"curValue\": \"601\""), std::string::npos);
}

TEST_F(AlertRoad, AOnceRuleFiresOnceAndWithoutNoticesTheLogStillListsIt) {
    add_rule("2330", "600", 0, 1);  // 一次
    EXPECT_TRUE(trade("2330", 601));
    EXPECT_FALSE(trade("2330", 599));
    EXPECT_FALSE(trade("2330", 605)) << "a once rule is spent";

    MyGVar::instance()->set("RT_MSG", "N");
    add_rule("2317", "100", 1, 2);
    const std::size_t notices_before = texts.size();
    EXPECT_TRUE(trade("2317", 101));
    // The quote link logs the record after it has made (or not made) the
    // notice: once the line is there, a notice would be too.
    const std::string tick_log = "log/" + MyDiffDT::instance()->format_time(2) + "_RtTick.log";
    EXPECT_TRUE(wait_until(
            [&] { return read_file_text(tick_log).find("stkno=\"2317\" code=\"100H\"") != std::string::npos; }, 60s));
    EXPECT_EQ(texts.size(), notices_before) << "no notice with RT_MSG N";
    TfrmAlert form(nullptr);
    form.pcAlert->setActivePage(form.tsLog);
    form.pcAlertChange(form.pcAlert);
    EXPECT_EQ(form.log_count(), 2) << "the service's log has both firings";
    form.Show();
    EXPECT_FALSE(testsupport::render_to_home(&form, "alert-log-fired").empty());
}

}  // namespace
