// The daily switch in a session of the demo customer against the fake
// broker. Whether or not the switch connects the reply link anew
// (FORCE_ACT_REPLY), it leaves the day's orders under their accounts and
// groups with their rests, and 庫存 with the day's fills counted once, as the
// login left them; a reply that comes during the switch, before the accounts
// are loaded again, ends under its account and in 庫存 too.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "account/DepInfo.h"
#include "app/MainForm.h"
#include "app/ShellServices.h"
#include "core/GVar.h"
#include "e2e/session_fixture.h"
#include "trade/RtReply.h"

using namespace std::chrono_literals;

namespace {

RtReply* book() { return MyRtReply::instance(); }

// The day's orders, one line each, by number: the number, the account as
// the views show it, the group and the rest still open.
std::vector<std::string> day_orders() {
    std::vector<std::string> lines;
    for (NameValue* row : book()->get_list("ORDER", "ALL", ""))
        lines.push_back(row->get("order_number") + " " + row->get("acc_mix") + " " + row->get("group_id") + " " +
                        row->get("rst_quan"));
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The day's fills, one line each: the stock, the account, the shares.
std::vector<std::string> day_fills() {
    std::vector<std::string> lines;
    for (NameValue* row : book()->get_list("TRADEHIST", "ALL", ""))
        lines.push_back(row->get("stock_id") + " " + row->get("acc_mix") + " " + row->get("deal_quantity"));
    std::sort(lines.begin(), lines.end());
    return lines;
}

// What 庫存 holds for the customer's accounts: every row, whole.
std::vector<std::string> inventory() {
    std::vector<std::string> rows;
    for (const char* account : {"9A011234567", "9A016543213", "9A021111115"})
        for (NameValue* row : MyDepInfo::instance()->rows_of(account))
            rows.push_back(std::string(account) + ": " + row->to_text());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// One figure of 庫存: the account's row of the stock ("(no row)" without).
std::string holding(const std::string& bracc, const std::string& stock, const std::string& key) {
    NameValue* row = MyDepInfo::instance()->get_row(bracc, stock);
    return row ? row->get(key) : std::string("(no row)");
}

const char* const kWang = "9A01-123456-7王小明";
const char* const kLee = "9A01-654321-3李大華";
const char* const kWangKey = "9A011234567";
const char* const kLeeKey = "9A016543213";

// The day's orders of the broker's order table: 王小明's buy of two lots of
// 2330 with one filled, his margin sale of five lots of 2317 and his short
// sale of a lot of 2603; 李大華's buy of 300 odd shares of 0050 with 100
// filled and his sale of a lot of 2330 at the fixed price after the close;
// all of group G01.
std::vector<std::string> the_days_orders() {
    return {std::string("A0001 ") + kWang + " G01 1000", std::string("A0002 ") + kWang + " G01 5000",
            std::string("A0003 ") + kLee + " G01 200", std::string("A0004 ") + kLee + " G01 1000",
            std::string("A0006 ") + kWang + " G01 1000"};
}

class DailySwitch : public e2e::SessionTest {
protected:
    void log_in_with_the_reply_link() {
        std::string failure;
        ASSERT_TRUE(e2e::log_in(main(), user, &failure)) << failure << "\n" << e2e::joined(boxes.texts());
        ASSERT_TRUE(e2e::wait_for([] { return book()->isConnected(); }, 20s)) << "the reply link is up";
        ASSERT_TRUE(broker.reply.wait_connected(true, 20s));
        boxes.clear();
    }

    // The switch of the morning, its reply link connected anew or not.
    bool switch_the_day(const char* force_act_reply) {
        MyGVar::instance()->set("FORCE_ACT_REPLY", force_act_reply);
        return main()->clean_and_reset("08:29:55", 0);
    }

    // The figures of 庫存 the day's tables give: 王小明's 2,000 shares of
    // 2330 at 500 and the day's fill of 1,000 at 590 (3,000 at 530), his
    // margin sale of 2,000 of 2317; 李大華's 100 odd shares of 0050 bought.
    void expect_the_days_inventory() {
        EXPECT_EQ(holding(kWangKey, "2330", "cd_B_t"), "1000");
        EXPECT_EQ(holding(kWangKey, "2330", "cd_B_tQ_1"), "3000");
        EXPECT_EQ(holding(kWangKey, "2330", "cd_aP"), "530.00");
        EXPECT_EQ(holding(kWangKey, "2317", "mb_S_t"), "2000");
        EXPECT_EQ(holding(kLeeKey, "0050", "cd_B_t"), "100");
    }
};

class DailySwitchReplyLink : public DailySwitch, public ::testing::WithParamInterface<const char*> {
protected:
    // The order and trade tables asked for on their own, not in the LOGON
    // bundle: a reload of them.
    int table_reloads() {
        int n = 0;
        for (const auto& request : broker.web.requests()) {
            // The names as sent, their "_" percent-encoded.
            std::string asked = request.query + "&" + request.body;
            for (std::size_t at; (at = asked.find("%5F")) != std::string::npos;) asked.replace(at, 3, "_");
            if (request.path == "/VozOzar/Query/qryTableX.aspx" &&
                (asked.find("tblname=order_tbl") != std::string::npos ||
                 asked.find("tblname=trade_hist_tbl") != std::string::npos))
                ++n;
        }
        return n;
    }
};

TEST_P(DailySwitchReplyLink, LeavesTheDaysOrdersUnderTheirAccountsAndTheirFillsInTheInventory) {
    log_in_with_the_reply_link();
    EXPECT_EQ(day_orders(), the_days_orders());
    expect_the_days_inventory();
    const std::vector<std::string> orders = day_orders();
    const std::vector<std::string> fills = day_fills();
    const std::vector<std::string> holdings = inventory();
    const int reloads = table_reloads();

    ASSERT_TRUE(switch_the_day(GetParam())) << e2e::joined(boxes.texts());
    // The switch's LOGON brings the day's tables: none is reloaded apart.
    EXPECT_EQ(table_reloads(), reloads);
    EXPECT_TRUE(book()->isConnected());
    EXPECT_EQ(book()->held_count(), 0u);
    EXPECT_EQ(day_orders(), orders);
    EXPECT_EQ(day_fills(), fills);
    EXPECT_EQ(inventory(), holdings);
    expect_the_days_inventory();
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutANewLink, DailySwitchReplyLink, ::testing::Values("0", "1"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param) == "1" ? "NewReplyLink" : "SameReplyLink";
                         });

// An order of 王小明 and its fill, as the reply server sends them.
std::string order_reply() {
    return R"({"branch":"9A01","order_number":"A0007","account_no":"123456","check":"7","source":"3",)"
           R"("market":"0","stock_id":"2330","price":"503","quantity":"1","kind":"買現","place_time":"08:29:58",)"
           R"("response_code":"00","response_msg":"委託成功","ttid1":"W0007","deal_quantity":"0"})";
}

std::string fill_reply() {
    return R"({"branch":"9A01","trade_date":"2024/05/06","tid1":"T0","tid2":"007","ttid1":"W0007",)"
           R"("stock_id":"2330","quantity":1,"price":"503","time":"08:29:59.000","lot":"0","side":"B",)"
           R"("account":"1234567","trade_kind":"0","transaction":"00000007"})";
}

TEST_F(DailySwitch, AReplyThatComesBeforeTheAccountsAreLoadedEndsUnderItsAccount) {
    log_in_with_the_reply_link();
    // The new link is up, the accounts are not loaded yet: the order and
    // its fill come then, and the switch serves them before its LOGON.
    app::ReplyService& service = app::reply_service();
    const std::function<void()> connect = service.connect;
    bool sent = false, taken = false;
    service.connect = [&] {
        connect();
        if (sent || !book()->isConnected()) return;
        sent = true;
        EXPECT_TRUE(broker.reply.reply("order", order_reply()));
        EXPECT_TRUE(broker.reply.reply("trade", fill_reply()));
        // Held until the accounts are back; a book that took them at once
        // (without the wait) shows them booked instead, and the checks
        // after the switch tell the difference.
        taken = e2e::wait_for(
                [] {
                    const std::vector<std::string> orders = day_orders();
                    const bool booked = std::any_of(orders.begin(), orders.end(),
                                                    [](const std::string& o) { return o.rfind("A0007", 0) == 0; });
                    return book()->held_count() == 2 || (booked && !day_fills().empty());
                },
                20s);
    };
    const bool switched = switch_the_day("1");
    service.connect = connect;
    ASSERT_TRUE(switched) << e2e::joined(boxes.texts());
    ASSERT_TRUE(sent);
    EXPECT_TRUE(taken) << "the reply and the fill reached the book during the switch";

    // The order under 王小明 in his group, filled; the fill under him too.
    std::vector<std::string> orders = the_days_orders();
    orders.push_back(std::string("A0007 ") + kWang + " G01 0");
    std::sort(orders.begin(), orders.end());
    EXPECT_EQ(day_orders(), orders);
    const std::vector<std::string> fills = day_fills();
    EXPECT_NE(std::find(fills.begin(), fills.end(), std::string("2330 ") + kWang + " 1000"), fills.end())
            << e2e::joined(fills);
    // 庫存 counts it once: 4,000 shares of 2330, the new 1,000 at 503
    // beside the day's 3,000 at 530 (2,093,000 / 4,000).
    EXPECT_EQ(holding(kWangKey, "2330", "cd_B_t"), "2000");
    EXPECT_EQ(holding(kWangKey, "2330", "cd_B_tQ_1"), "4000");
    EXPECT_EQ(holding(kWangKey, "2330", "cd_aP"), "523.25");
    EXPECT_EQ(holding(kWangKey, "2317", "mb_S_t"), "2000");
    EXPECT_EQ(holding(kLeeKey, "0050", "cd_B_t"), "100");
}

}  // namespace
