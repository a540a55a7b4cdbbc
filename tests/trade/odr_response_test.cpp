// The order response watchdog: the ten-second wait restarted by every
// registration, the question about the first order still without its reply,
// the re-query of that order from the fake broker, and the clear after the
// answer.
#include <gtest/gtest.h>

#include <chrono>

#include "account/AccInfo.h"
#include "core/GVar.h"
#include "platform/Dialogs.h"
#include "platform/Forms.h"
#include "query_fixture.h"
#include "support/gui_driver.h"
#include "support/web_peer_suite.h"
#include "trade/OdrResponse.h"
#include "trade/QueryInfo.h"
#include "trade/RtReply.h"

using namespace tradetest;

namespace {

const char* const kMix = "9A01-123456-7王小明";

void book_order(const std::string& number, const std::string& msg) {
    auto row = std::make_unique<NameValue>();
    row->set("unique_no", "9A011234567" + number);
    row->set("order_number", number);
    row->set("bracc", "9A011234567");
    row->set("acc_mix", kMix);
    row->set("stock_id", "2330");
    row->set("trade_type", "現");
    row->set("buy_sell", "買");
    row->set("quantity", "1000");
    row->set("response_code", "00");
    row->set("response_msg", msg);
    row->set("from", "URL");
    MyRtReply::instance()->add_order(row);
}

// acc_mix, stock, kind, side, price and quantity joined by "-".
std::string order_text() { return std::string(kMix) + "-2330-現-買-590.00-1000"; }

}  // namespace

class Watchdog : public testsupport::WebPeerSuite<TradeTest> {
protected:
    void SetUp() override {
        TradeTest::SetUp();
        // The process's one watchdog, made anew: the orders an earlier test
        // left pending belong to that test's book.
        MyOdrResponse::close();
        dog = MyOdrResponse::instance();
        testsupport::PageSpec p;
        p.handler = "tables";
        // The order table answers A0002 with its exchange reply.
        p.args_json =
                std::string(R"({"date":"20240506","replace":{"order_tbl":"A0002,)") + kAccount1 +
                ",9A01,A01,I,S1,0,2330,590,1000,,現買,限價,2024/05/06,09:01:02,1,2024/05/06,09:01:03,委託成功,0,0,"
                "N,0,W1,N,00,235,K1,,,,Y,,0,L\"}}";
        peer->set_page("POST", "/VozOzar/Query/qryTableX.aspx", p);
        peer->clear_requests();
        set_setting("WEB_IP", peer->host());
        set_setting("HTTP_CA_FILE", peer->ca_bundle());
        auto account = std::make_unique<NameValue>();
        account->set("bracc", "9A011234567");
        account->set("acc_mix", kMix);
        MyAccInfo::instance()->add_acc(std::move(account));
    }
    OdrResponse* dog = nullptr;
};

TEST_F(Watchdog, AsksAboutTheFirstUnansweredOrderAndRequeriesItOnYes) {
    book_order("A0002", "傳送中");
    book_order("A0001", "委託成功");
    book_order("A0009", "待回報");
    book_order("A0000", "預約單");  // a reservation: answered without a question
    dog->set_timer("9A011234567A0009", order_text());
    dog->set_timer("9A011234567A0002", order_text());
    dog->set_timer("9A011234567A0001", order_text());
    dog->set_timer("9A011234567A0000", order_text());
    dog->set_timer("9A011234567ZZZZ", "not in the book");
    dog->set_timer("", "empty ttid: not kept");
    EXPECT_TRUE(dog->timer_running());
    EXPECT_EQ(dog->timer_interval(), 10000u);
    EXPECT_EQ(dog->pending_count(), 5u);

    testsupport::BoxAnswers boxes;
    boxes.answer("確認委託狀態", IDYES);
    dog->Timer1Timer(nullptr);
    ASSERT_EQ(boxes.asked().size(), 1u);
    EXPECT_EQ(boxes.asked()[0].caption, "確認委託狀態");
    EXPECT_EQ(boxes.asked()[0].text, std::string("是否重新查詢您的委託單 (") +
                                             "9A01 123456 7王小明 2330 現 買 590.00 1000" +
                                             ") 以確認委託狀態 ? \n\n，造成不便，敬請見諒！\n");
    // The re-query asked the order table for the smallest unanswered order.
    auto sent = peer->requests();
    ASSERT_EQ(sent.size(), 1u);
    auto form = sent[0].form_params();
    auto value = [&](const std::string& name) {
        for (auto& [n, v] : form)
            if (n == name) return v;
        return std::string("<absent>");
    };
    EXPECT_EQ(value("tblname"), "order_tbl");
    EXPECT_EQ(value("ordernumber"), "A0002");
    EXPECT_EQ(value("branchid"), "9A01");
    EXPECT_EQ(value("acctno"), "1234567");
    EXPECT_EQ(MyRtReply::instance()->get_record("ORDER", "9A011234567A0002")->get("response_msg"), "委託成功");
    // Only the named order leaves the watch: the other unanswered one and
    // the one not yet in the book are looked up again in ten seconds.
    EXPECT_EQ(dog->pending_count(), 2u);
    EXPECT_TRUE(dog->is_armed());
    EXPECT_TRUE(dog->timer_running());
    boxes.clear();
    dog->Timer1Timer(nullptr);
    ASSERT_EQ(boxes.asked().size(), 1u);
    EXPECT_NE(boxes.asked()[0].text.find("(9A01 123456 7王小明"), std::string::npos);
    EXPECT_EQ(dog->pending_count(), 1u);  // the one the book does not know
    const std::string log = home_file("log/odr_response.log");
    EXPECT_NE(log.find(" (erase) key= 9A011234567A0001, msg=委託成功"), std::string::npos);
    EXPECT_NE(log.find(" (erase) key= 9A011234567A0000, msg=預約單"), std::string::npos);
    EXPECT_NE(log.find(" (alert) key= 9A011234567A0002"), std::string::npos);
    EXPECT_NE(log.find(" rstOdr ... clear key= 9A011234567A0002, left= 2"), std::string::npos);
}

TEST_F(Watchdog, AnsweredOrdersAreDroppedAndMissingOnesWaitWithoutAQuestion) {
    book_order("B0001", "委託成功");
    dog->set_timer("9A011234567B0001", order_text());
    dog->set_timer("9A011234567NOPE", order_text());
    testsupport::BoxAnswers boxes;
    dog->Timer1Timer(nullptr);
    EXPECT_TRUE(boxes.asked().empty());
    EXPECT_EQ(dog->pending_count(), 1u);  // the one not in the book stays
    EXPECT_FALSE(dog->timer_running());

    // A text without "-" is named in brackets but no account is re-queried;
    // orders registered while the question is up are cleared with the rest.
    book_order("B0002", "傳送中");
    dog->set_timer("9A011234567B0002", "plain");
    boxes.otherwise([&](const platform::ModalRequest&) {
        dog->set_timer("9A011234567B0003", order_text());
        EXPECT_FALSE(dog->timer_running());  // not armed while asking
        platform::ModalAnswer a;
        a.result = IDYES;
        return a;
    });
    dog->Timer1Timer(nullptr);
    ASSERT_EQ(boxes.asked().size(), 1u);
    EXPECT_NE(boxes.asked()[0].text.find("(plain)"), std::string::npos);
    EXPECT_TRUE(peer->requests().empty());
    // The order registered meanwhile and the missing one stay watched.
    EXPECT_EQ(dog->pending_count(), 2u);
    EXPECT_TRUE(dog->timer_running());
}

TEST_F(Watchdog, TheCheckRunsTenSecondsAfterTheLastRegistration) {
    book_order("C0001", "傳送中");
    testsupport::BoxAnswers boxes;
    boxes.answer("確認委託狀態", IDNO);
    const auto start = std::chrono::steady_clock::now();
    dog->set_timer("9A011234567C0001", order_text());
    ASSERT_TRUE(Application->ProcessMessagesUntil([&] { return !boxes.asked().empty(); }, 60000));
    const auto waited = std::chrono::steady_clock::now() - start;
    // Qt's coarse timers may fire up to 5% early.
    EXPECT_GE(waited, std::chrono::milliseconds(9400));
    EXPECT_TRUE(peer->requests().empty());  // "No": nothing re-queried
    EXPECT_EQ(dog->pending_count(), 0u);
}
