// A book on the reply connection to the fake reply server, for account
// 9A01-123456-7 and stock 2330, and the order and trade replies the tests
// have the server send.
#pragma once

#include "account/account_fixture.h"
#include "support/reply_peer.h"
#include "support/test_home.h"
#include "trade/RtReply.h"

#include <chrono>
#include <memory>
#include <string>

namespace tradetest {

// An order of account 9A01-123456-7 as the server sends it; extra fields
// are spliced in before the closing brace (a field given again there wins).
inline std::string order_json(const std::string& number, const std::string& extra = "") {
    return R"({"branch":"9A01","order_number":")" + number +
           R"(","account_no":"123456","check":"7","stock_id":"2330","price":"585","quantity":"3000",)"
           R"("kind":"買現","response_code":"00","response_msg":"委託成功","ttid1":"A123)" +
           number.substr(number.size() - 1) +
           R"(","tid1":"T0001","deal_quantity":"0","market":"0",)"
           R"("expire_date":"2024/05/06","commit_time":"09:10:00","odr_cond":"3","price_type":"2")" +
           extra + "}";
}

// A cash buy fill of one lot (1000 shares) of order A1231 at 585.50.
inline std::string trade_json(const std::string& transaction, const std::string& extra = "") {
    return R"({"branch":"9A01","trade_date":"2024/05/06","tid1":"T0","tid2":"001","ttid1":"A1231",)"
           R"("stock_id":"2330","quantity":1,"price":"585.5","time":"09:30:15.123","lot":"0","side":"B",)"
           R"("account":"1234567","trade_kind":"0","transaction":")" +
           transaction + "\"" + extra + "}";
}

class BookOnPeer : public acctest::AccountTest {
protected:
    void SetUp() override {
        AccountTest::SetUp();
        testsupport::clear_test_home();
        acctest::add_test_account();
        market.add_stock("2330", {{"MT", "1"}});
        for (const char* k : {"RT_MSG", "TRADE_SOUND", "FORCE_O", "IS_ROTATE", "DEBUG_ORDER", "OK_CODE"})
            acctest::set_setting(k, "");
        ASSERT_TRUE(peer.start());
        reactor = std::make_unique<ReactorThread>();
        book = std::make_unique<RtReply>();
        book->set_main_form(&main_window);
    }
    void TearDown() override {
        book.reset();
        reactor.reset();
        peer.stop();
    }
    void login() {
        using namespace std::chrono_literals;
        book->setIpPortId("127.0.0.1", peer.port(), "9A01A123456");
        ASSERT_TRUE(book->isConnected());
        ASSERT_TRUE(peer.wait_connected(true, 5s));
    }

    testsupport::ReplyPeer peer;
    std::unique_ptr<ReactorThread> reactor;
    std::unique_ptr<RtReply> book;
    acctest::RecordingForm main_window;
};

}  // namespace tradetest
