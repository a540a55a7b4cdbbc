// The session with the order-reply server closing the link mid-day: the
// caption and the connection manager tell the user, an order typed into the
// quick box still goes out through the web service while the link is down,
// the manager's reconnect brings the link back and reloads the day's orders
// and trades from the table pages, and the replies that follow (the server
// sends the last ones again) leave each order and each fill once in the book
// and in the order-reply view.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/MainForm.h"
#include "core/GVar.h"
#include "e2e/session_fixture.h"
#include "platform/SysUtils.h"
#include "support/gui_driver.h"
#include "trade/RtReply.h"

using namespace std::chrono_literals;

namespace {

// The demo account's orders as the reply server sends them.
std::string order_reply(const std::string& number, const std::string& stock, const std::string& ttid,
                        const std::string& code = "00", const std::string& dealt = "0") {
    return R"({"branch":"9A01","order_number":")" + number +
           R"(","account_no":"123456","check":"7","source":"3","market":"0","stock_id":")" + stock +
           R"(","price":"500","quantity":"2","kind":"買現","place_time":"10:01:00","response_code":")" + code +
           R"(","response_msg":"委託成功","ttid1":")" + ttid + R"(","deal_quantity":")" + dealt + R"("})";
}

std::string fill_reply(const std::string& stock, const std::string& ttid, const std::string& transaction) {
    return R"({"branch":"9A01","trade_date":"2024/05/06","tid1":"T0","tid2":"001","ttid1":")" + ttid +
           R"(","stock_id":")" + stock +
           R"(","quantity":1,"price":"500","time":"10:05:00.000","lot":"0","side":"B","account":"1234567",)"
           R"("trade_kind":"0","transaction":")" +
           transaction + "\"}";
}

// The same orders and fills as lines of the service's order and trade tables.
std::string order_line(const std::string& number, const std::string& stock, const std::string& ttid,
                       const std::string& dealt) {
    return number + ",000000000079A01123456,9A01,A01, 3 ,S1,0," + stock + ",500,2,,現買,限價,2024/05/06," +
           "10:01:00.000,1,2024/05/06,10:01:01,委託成功,0," + dealt + ",N,0,T0,N,00,001,K1," + ttid + ",,OT1,Y,,0,L";
}

std::string fill_line(const std::string& stock, const std::string& ttid, const std::string& transaction) {
    return "9A01," + transaction + ",000000000079A01123456,0," + stock + ",現買,T1,1,500,2024/05/06,10:05:00," + ttid +
           ",,1";
}

std::map<std::string, int> count_of(const std::vector<std::string>& values) {
    std::map<std::string, int> counts;
    for (const std::string& v : values) ++counts[v];
    return counts;
}

class ReplyServerCloses : public e2e::SessionTest {
protected:
    RtReply* book() const { return MyRtReply::instance(); }

    // The order numbers of the book's orders, one entry per row.
    std::vector<std::string> booked_numbers() const {
        std::vector<std::string> numbers;
        for (NameValue* row : book()->get_list("ORDER", "ALL", "")) numbers.push_back(row->get("order_number"));
        return numbers;
    }
    std::vector<std::string> shown_numbers() const {
        return e2e::grid_column(e2e::any_form("TfrmTSReplyOT"), "order_number");
    }
    int shown(const std::string& number) const { return count_of(shown_numbers())[number]; }

    // The user types an order into the docked quick box and buys; the
    // confirmation is sent with its OK button.
    void buy_through_the_quick_box(const std::string& stock, const std::string& price, const std::string& lots) {
        TCustomForm* box = e2e::any_form("TfrmTSFastOdrRec");
        ASSERT_NE(box, nullptr) << "the default layout holds the quick box";
        boxes.on_form("委託確認畫面", [](TCustomForm* dialog) {
            e2e::click_on(dialog, "btnOK");
            return 0;
        });
        ASSERT_TRUE(e2e::type_into(box, "edtstock_id", stock));
        ASSERT_TRUE(e2e::type_into(box, "edtquoted_price", price));
        ASSERT_TRUE(e2e::type_into(box, "edtquantity", lots));
        ASSERT_TRUE(e2e::click_on(box, "btnBuy"));
    }

    int order_posts() { return e2e::order_posts(broker.web); }

    int shots = 1;
};

TEST_F(ReplyServerCloses, TheOrderStillGoesOutAndAfterTheReconnectEachReplyIsBookedOnce) {
    std::string failure;
    ASSERT_TRUE(e2e::log_in(main(), user, &failure)) << failure << "\n" << e2e::joined(boxes.texts());
    ASSERT_TRUE(broker.reply.wait_connected(true, 60s));
    const std::size_t orders_at_login = book()->order_count();
    const std::size_t fills_at_login = book()->tradehist_count();

    // An order and its fill arrive on the link.
    ASSERT_TRUE(broker.reply.reply("order", order_reply("P0001", "2330", "X0001")));
    ASSERT_TRUE(broker.reply.reply("trade", fill_reply("2330", "X0001", "00000001")));
    ASSERT_TRUE(e2e::wait_for([&] { return shown("P0001") == 1 && book()->tradehist_count() == fills_at_login + 1; }))
            << e2e::joined(shown_numbers());

    // The server closes the link: the caption and the manager say so.
    ASSERT_TRUE(broker.reply.close_client());
    ASSERT_TRUE(e2e::wait_for([&] { return main()->Caption().find("委託/成交 回報 : 斷線") != std::string::npos; }))
            << main()->Caption();
    EXPECT_FALSE(book()->isConnected());
    ASSERT_TRUE(e2e::wait_for([] { return e2e::shown_form("TfrmMsgList") != nullptr; })) << "the manager shows";
    TCustomForm* manager = e2e::shown_form("TfrmMsgList");
    e2e::shot(main(), shots++, "reply-closed-caption");
    e2e::shot(manager, shots++, "reply-closed-manager");

    // While it is down an order still goes out through the web service and
    // the book holds it with the number the service gave.
    const int posts_before = order_posts();
    MyGVar::instance()->set("CHK_CONNECT", "");
    buy_through_the_quick_box("2330", "500", "1");
    ASSERT_TRUE(e2e::wait_for([&] { return order_posts() == posts_before + 1; })) << e2e::joined(boxes.texts());
    ASSERT_TRUE(e2e::wait_for([&] { return shown("W0001") == 1; })) << e2e::joined(shown_numbers());
    EXPECT_FALSE(broker.reply.connected()) << "sent without the reply link";

    // What the server answered meanwhile is in its tables: the order sent,
    // one more order of the day and its fill, beside the first ones.
    testsupport::PageSpec tables;
    tables.handler = "tables";
    tables.args_json = R"({"t30_day": "last", "every_day": true, "fixture_dir": "demo", "replace": {"order_tbl": ")" +
                       order_line("P0001", "2330", "X0001", "1") + "\\n" + order_line("P0002", "2303", "X0002", "1") +
                       "\\n" + order_line("W0001", "2330", "X0003", "0") + R"(", "trade_hist_tbl": ")" +
                       fill_line("2330", "X0001", "00000001") + "\\n" + fill_line("2303", "X0002", "00000002") + "\"}}";
    broker.web.set_page("*", "/VozOzar/Query/qryTableX.aspx", tables);

    ASSERT_TRUE(e2e::click_on(manager, "btnOK")) << "重新連線";
    ASSERT_TRUE(e2e::wait_for([&] { return book()->isConnected() && broker.reply.connected(); }));
    EXPECT_EQ(broker.reply.logins().size(), 2u) << "one new login";
    ASSERT_TRUE(e2e::wait_for([&] { return shown("P0002") == 1; })) << e2e::joined(shown_numbers());

    // The server sends its last replies again, then the sent order's own.
    ASSERT_TRUE(broker.reply.reply("order", order_reply("P0001", "2330", "X0001", "00", "1")));
    ASSERT_TRUE(broker.reply.reply("trade", fill_reply("2330", "X0001", "00000001")));
    ASSERT_TRUE(broker.reply.reply("order", order_reply("W0001", "2330", "X0003")));
    ASSERT_TRUE(broker.reply.reply("order", order_reply("P0003", "2330", "X0004")));
    ASSERT_TRUE(e2e::wait_for([&] { return shown("P0003") == 1; })) << e2e::joined(shown_numbers());
    EXPECT_TRUE(e2e::wait_for([] { return e2e::shown_form("TfrmMsgList") == nullptr; })) << "hidden once up";
    e2e::shot(main(), shots++, "replies-after-reconnect");

    std::map<std::string, int> booked = count_of(booked_numbers());
    for (const char* number : {"P0001", "P0002", "P0003", "W0001"}) {
        EXPECT_EQ(booked[number], 1) << number << " in the book";
        EXPECT_EQ(shown(number), 1) << number << " in the view";
    }
    EXPECT_EQ(book()->order_count(), orders_at_login + 4) << e2e::joined(booked_numbers());
    EXPECT_EQ(book()->tradehist_count(), fills_at_login + 2) << "each fill once";
    EXPECT_NE(main()->Caption().find("委託/成交 回報 : 連線成功"), std::string::npos) << main()->Caption();

    e2e::leave_through_the_menu(main(), *terminal, boxes);
}

}  // namespace
