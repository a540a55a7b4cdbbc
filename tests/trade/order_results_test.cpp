// Reading the service's answer into the orders: each reply layout, the
// validity rules, the acceptance words, the fields an accepted order gets
// and its hand-over to the order book and the response watchdog; then the
// same through the fake service (refusals within a batch, exception
// replies on either path).
#include <gtest/gtest.h>

#include "core/DiffDT.h"
#include "orders_fixture.h"
#include "stores/T32.h"
#include "trade/RtReply.h"

using namespace ordertest;

namespace {

using Tokens = std::vector<std::string>;

std::string join(const std::vector<Tokens>& parts) {
    std::string out;
    for (const auto& p : parts)
        for (const auto& t : p) out += t + ";";
    return out;
}

Tokens multi(const char* stock, const char* number, const char* expire, const char* msg, const char* qty,
             const char* code, const char* account = kAccountA1) {
    return {account, stock, number, expire, "", msg, "", qty, "", "", code};
}

Tokens cancel(const char* msg, const char* account = kAccountA1) { return {account, "B1", "", "", msg, "99"}; }

Tokens five(const char* number, const char* msg, const char* code = "00", const char* account = kAccountA1) {
    return {account, number, "", msg, code};
}

Pairs order(const char* stock, const char* quantity, Pairs more = {}) {
    Pairs p = {{"acc_mix", kMixA1},    {"account_number", kAccountA1}, {"stock_id", stock},
               {"quantity", quantity}, {"place_date", "2026/12/26"},   {"trade_type", "現"},
               {"buy_sell", "買進"},   {"quoted_price", "58"}};
    p.insert(p.end(), more.begin(), more.end());
    return p;
}

struct ResultCase {
    const char* name;
    int act;
    std::vector<Pairs> orders;
    std::string reply;
    bool valid;
    std::vector<Pairs> expect;  // fields of each order afterwards
    std::vector<std::string> watched;
};

class OrderResults : public OrdersTest {
protected:
    void SetUp() override {
        OrdersTest::SetUp();
        auto* unit = new NameValue;
        unit->set("stock_id", "2888");
        unit->set("trade_unit", "500");
        MyT32::instance()->set(unit);
    }

    bool read(int act, Orders& orders, const std::string& reply) {
        OrderInterface* oi = MyOrderInterface::instance();
        oi->act = act;
        oi->send_list = &orders.list;
        bool valid = oi->deal_output(reply, 0);
        oi->send_list = nullptr;
        return valid;
    }
};

}  // namespace

TEST_F(OrderResults, EachLayoutIntoOutcomes) {
    const std::string today = MyDiffDT::instance()->format_time(1);
    Tokens one_short = multi("2317", "A2", "", "傳送", "1000", "00");
    one_short.pop_back();
    const ResultCase cases[] = {
            {"new orders: accepted, a reservation with its expiry, a stock of 500-share units",
             0,
             {order("2330", "2"), order("2888", "2")},
             join({{"2"},
                   multi("2330", "A0001", "", "委託資料傳送成功", "2000", "00"),
                   multi("2888", "A0002", "2026/12/28", "預約單已接受", "2000", "00")}),
             true,
             {{{"order_number", "A0001"},
               {"response_msg", "委託資料傳送成功"},
               {"response_code", "00"},
               {"quantity", "2000"},
               {"expire_date", "2026/12/26"},
               {"bracc", "9A951234567"},
               {"unique_no", "9A951234567A0001"},
               {"deal_quantity", "0"},
               {"delete_quantity", "0"},
               {"from", "URL"},
               {"trade_price", ""}},
              {{"quantity", "1000"}, {"expire_date", "2026/12/28"}, {"unique_no", "9A951234567A0002"}}},
             {"9A951234567A0001=9A95-123456-7王小明-2330-現-買進-58-2000",
              "9A951234567A0002=9A95-123456-7王小明-2888-現-買進-58-1000"}},
            {"new orders: 22 tokens for 2 records is no result",
             0,
             {order("2330", "1"), order("2317", "1")},
             "2;" + join({multi("2330", "A1", "", "傳送", "1000", "00"), one_short}),
             false,
             {{{"response_msg", "2"}, {"order_number", ""}}, {{"response_msg", "2"}}},
             {}},
            {"an error text in brackets is copied whole",
             0,
             {order("2330", "1")},
             "[E001]票證逾時, 請重新登入",
             false,
             {{{"response_msg", "[E001]票證逾時, 請重新登入"}}},
             {}},
            {"an empty reply", 30, {order("2330", "1")}, "", false, {{{"response_msg", "伺服器有誤 !"}}}, {}},
            {"a record that does not match its order leaves it marked, the others go on",
             0,
             {order("2330", "1"), order("2317", "3")},
             join({{"2"},
                   multi("2330", "A3", "", "委託資料傳送成功", "1000", "00"),
                   multi("2317", "A4", "", "委託資料傳送成功", "2000", "00")}),
             true,
             {{{"unique_no", "9A951234567A3"}}, {{"response_msg", trade::kReplyMismatch}, {"quantity", "3"}}},
             {"9A951234567A3=9A95-123456-7王小明-2330-現-買進-58-1000"}},
            {"a refusal keeps the service's values and goes nowhere",
             0,
             {order("2330", "1")},
             join({{"1"}, multi("2330", "", "", "委託失敗:價格超過漲停", "1000", "E1")}),
             true,
             {{{"response_msg", "委託失敗:價格超過漲停"}, {"response_code", "E1"}, {"unique_no", ""}}},
             {}},
            {"cancel: D0 whatever the service's code, quantities in shares",
             1,
             {order("2888", "4",
                    {{"rst_quantity", "3"},
                     {"mod_quantity", "3"},
                     {"unique_no", "9A951234567B1"},
                     {"item_type", "整股"}})},
             join({{"", "1"}, cancel("刪單資料傳送成功")}),
             true,
             {{{"response_code", "D0"},
               {"from", "URL"},
               {"quantity", "2000"},
               {"rst_quantity", "1500"},
               {"mod_quantity", "1500"}}},
             {"9A951234567B1=9A95-123456-7王小明-刪單-2888-現-買進-58-2000"}},
            {"change quantity of odd shares: no conversion, C0",
             2,
             {order("2330", "500", {{"mod_quantity", "200"}, {"unique_no", "9A951234567B2"}, {"item_type", "零股"}})},
             join({{"", "1"}, cancel("改量資料傳送成功")}),
             true,
             {{{"response_code", "C0"}, {"quantity", "500"}, {"mod_quantity", "200"}}},
             {"9A951234567B2=9A95-123456-7王小明-改量-2330-現-買進-58-500"}},
            {"change price not sent but cancelled counts, M0",
             3,
             {order("2330", "1", {{"unique_no", "9A951234567B3"}})},
             join({{"", "1"}, cancel("委託未送出, 已刪除")}),
             true,
             {{{"response_code", "M0"}, {"response_msg", "委託未送出, 已刪除"}}},
             {"9A951234567B3=9A95-123456-7王小明-改價-2330-現-買進-58-1000"}},
            {"cancel with a message that shows no acceptance",
             1,
             {order("2330", "1", {{"response_code", "S1"}})},
             join({{"", "1"}, cancel("刪單失敗:委託已全部成交")}),
             true,
             {{{"response_code", "S1"}, {"response_msg", "刪單失敗:委託已全部成交"}}},
             {}},
            {"after-close orders expire today, quantities in shares",
             30,
             {order("2888", "3"), order("2330", "1")},
             join({five("C1", "委託資料傳送成功"), five("C2", "委託待回報")}),
             true,
             {{{"expire_date", today}, {"quantity", "1500"}, {"unique_no", "9A951234567C1"}},
              {{"expire_date", today}, {"unique_no", "9A951234567C2"}}},
             {"9A951234567C1=9A95-123456-7王小明-2888-現-買進-58-1500",
              "9A951234567C2=9A95-123456-7王小明-2330-現-買進-58-1000"}},
            {"odd shares: a reservation date carries to the next record; a dateless reservation is today",
             40,
             {order("2330", "300"), order("2330", "20"), order("2330", "10")},
             join({five("D1", "2026/12/28 預約單已接受"), five("D2", "委託資料傳送成功"), five("D3", "預約單已接受")}),
             true,
             {{{"expire_date", "2026/12/28"}, {"quantity", "300"}},
              {{"expire_date", "2026/12/28"}},
              {{"expire_date", today}}},
             {"9A951234567D1=9A95-123456-7王小明-2330-現-買進-58-300",
              "9A951234567D2=9A95-123456-7王小明-2330-現-買進-58-20",
              "9A951234567D3=9A95-123456-7王小明-2330-現-買進-58-10"}},
            {"odd shares: five tokens per order or nothing",
             40,
             {order("2330", "300"), order("2330", "20")},
             join({five("D1", "委託資料傳送成功")}),
             false,
             {{{"response_msg", kAccountA1}}, {{"response_msg", kAccountA1}}},
             {}},
            {"an action code without a layout", 10, {order("2330", "1")}, "1;x;", false, {{{"response_msg", "1"}}}, {}},
    };
    for (const auto& c : cases) {
        MyRtReply::instance()->clear_data("ALL");
        watched.clear();
        Orders orders;
        for (const auto& o : c.orders) orders.add(o);
        EXPECT_EQ(read(c.act, orders, c.reply), c.valid) << c.name;
        for (std::size_t i = 0; i < c.expect.size(); ++i)
            for (const auto& [key, value] : c.expect[i])
                EXPECT_EQ(orders[i].get(key), value) << c.name << ": order " << i << " " << key;
        std::vector<std::string> seen;
        for (const auto& [key, text] : watched) seen.push_back(key + "=" + text);
        EXPECT_EQ(seen, c.watched) << c.name;
        // Each watched order is in the book, with its outcome.
        for (const auto& [key, text] : watched) {
            NameValue* kept = MyRtReply::instance()->get_record("ORDER", key);
            if (c.act == 0 || c.act >= 30) {
                ASSERT_NE(kept, nullptr) << c.name << ": " << key;
                EXPECT_EQ(kept->get("unique_no"), key);
            }
        }
        if (c.watched.empty()) {
            EXPECT_EQ(MyRtReply::instance()->order_count(), 0u) << c.name;
        }
    }
}

TEST_F(OrderResults, QuantityIsConvertedOnceAlsoOnAResend) {
    Orders orders;
    orders.add(order("2888", "2"));
    const std::string reply = join({{"1"}, multi("2888", "A9", "", "委託資料傳送成功", "2000", "00")});
    ASSERT_TRUE(read(0, orders, reply));
    EXPECT_EQ(orders[0].get("quantity"), "1000");
    // The dialog sends the same record again: it still matches its reply
    // in units and is not multiplied a second time.
    ASSERT_TRUE(read(0, orders, reply));
    EXPECT_EQ(orders[0].get("quantity"), "1000");
    EXPECT_EQ(orders[0].get("unique_no"), "9A951234567A9");

    MyRtReply::instance()->clear_data("ALL");
    peer->clear_requests();
    EXPECT_TRUE(MyOrderInterface::instance()->set_list(&orders.list, 0));
    auto odr = peer_lines("odr");
    ASSERT_FALSE(odr.empty());
    EXPECT_NE(odr.back().text.find(",2000,AG1,"), std::string::npos) << odr.back().text;
}

TEST_F(OrderResults, RefusalsWithinABatchAndExceptionRepliesThroughTheService) {
    set_order_pages(R"("refuse": {"2317": "委託失敗:餘額不足"})");
    Orders orders;
    orders.add(order("2330", "1", {{"MT", "1"}, {"price_strategy", "限價"}}));
    orders.add(order("2317", "1", {{"MT", "1"}, {"price_strategy", "限價"}}));
    orders.add(order("2330", "2", {{"MT", "1"}, {"price_strategy", "限價"}}));
    EXPECT_TRUE(MyOrderInterface::instance()->set_list(&orders.list, 0));
    EXPECT_EQ(orders[1].get("response_msg"), "委託失敗:餘額不足");
    EXPECT_EQ(MyRtReply::instance()->order_count(), 2u);
    EXPECT_NE(MyRtReply::instance()->get_record("ORDER", orders[0].get("unique_no")), nullptr);
    EXPECT_NE(MyRtReply::instance()->get_record("ORDER", orders[2].get("unique_no")), nullptr);

    set_order_pages(R"("form": "exception")");
    for (bool signed_form : {false, true}) {
        if (signed_form) use_certificates();
        MyRtReply::instance()->clear_data("ALL");
        boxes.clear();
        Orders again;
        again.add(order("2330", "1", {{"MT", "1"}}));
        EXPECT_FALSE(MyOrderInterface::instance()->set_list(&again.list, 0));
        EXPECT_EQ(MyRtReply::instance()->order_count(), 0u);
        if (signed_form) {
            EXPECT_EQ(again[0].get("response_msg"), "下單錯誤, 請重新查詢委託, 確認回報狀態");
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0], "下單錯誤|下單錯誤, 請重新查詢委託, 確認回報狀態");
        } else {
            // The order page's answer is read as a result; it is none.
            EXPECT_EQ(again[0].get("response_msg"), "System.NullReferenceException: exception 物件參考未設定");
            EXPECT_TRUE(boxes.empty());
        }
    }
}

TEST_F(OrderResults, EnvelopeThatFailsVerificationAcceptsNothing) {
    use_certificates();
    // The service trusts another CA than the customers' one.
    peer->set_page("POST", "/CertService/FSVA/VerifyTSEOrder.aspx",
                   R"({"handler": "cert_verify", "args": {"ca": )" + testsupport::json_quote(peer->ca_bundle()) + "}}");
    Orders orders;
    orders.add(order("2330", "1", {{"MT", "1"}}));
    EXPECT_FALSE(MyOrderInterface::instance()->set_list(&orders.list, 0));
    EXPECT_EQ(orders[0].get("response_msg"), "[E203]簽章驗證失敗");
    EXPECT_EQ(MyRtReply::instance()->order_count(), 0u);
}
