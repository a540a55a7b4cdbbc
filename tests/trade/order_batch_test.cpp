// Sending a confirmed list: groups by holder in order of first appearance,
// requests of at most ten, the signature of each holder's own certificate,
// what a failing request does to the orders before and after it, and the
// refusals that stop a list before anything is posted.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "core/GVar.h"
#include "orders_fixture.h"
#include "support/test_home.h"
#include "trade/CertUtil.h"
#include "trade/OdrResponse.h"
#include "trade/RtReply.h"

using namespace ordertest;

namespace {

Pairs buy(const char* mix, const char* stock) {
    // No response_msg or unique_no is given here, so a test that reads one of them afterwards sees
    // a value set after this call.
    return {{"acc_mix", mix},           {"stock_id", stock},   {"MT", "1"},
            {"trade_type", "現"},       {"buy_sell", "買進"},  {"quantity", "1"},
            {"price_strategy", "限價"}, {"quoted_price", "50"}};
}

// Stock ids 1000, 1001 ... so each order can be told apart at the peer.
void add_buys(Orders& orders, const char* mix, int count, int first = 1000) {
    // Ids run upward from first in list order, so an id tells an order's position: with the
    // default, index 15 is stock 1015; with first = 2000, twelve orders get 2000 to 2011.
    for (int i = 0; i < count; ++i) {
        static std::vector<std::string> ids;
        ids.push_back(std::to_string(first + i));
        orders.add(buy(mix, ids.back().c_str()));
    }
}

class OrderBatch : public OrdersTest {};

}  // namespace

TEST_F(OrderBatch, OneHolderGoesOutInRequestsOfTen) {
    // The three sizes cover a remainder (25 gives 10, 10 and 5), an exact multiple, which must not
    // be followed by an empty request, and a single order.
    struct Case {
        int orders;
        std::vector<std::string> listcounts;
    } cases[] = {{25, {"10", "10", "5"}}, {10, {"10"}}, {1, {"1"}}};
    for (const auto& c : cases) {
        peer->clear_requests();
        // The order count at the end of the loop must equal this case's orders alone. Without
        // emptying the book, the case of 10 would also count the 25 before it.
        MyRtReply::instance()->clear_data("ALL");
        Orders orders;
        add_buys(orders, kMixA1, c.orders);
        EXPECT_TRUE(MyOrderInterface::instance()->set_list(&orders.list, 0));
        auto reqs = requests_to("MultiPlaceOrder.aspx");
        // This has to be an ASSERT, because the loop below indexes c.listcounts by request and
        // would run past its end if too many requests had arrived.
        ASSERT_EQ(reqs.size(), c.listcounts.size()) << c.orders;
        for (std::size_t i = 0; i < reqs.size(); ++i) {
            // Stays empty when the form has no listcount field, so a missing field fails the
            // comparison as well as a wrong number.
            std::string listcount;
            for (const auto& [k, v] : reqs[i].form_params())
                if (k == "listcount") listcount = v;
            EXPECT_EQ(listcount, c.listcounts[i]) << c.orders << " orders, request " << i;
        }
        EXPECT_EQ(MyRtReply::instance()->order_count(), static_cast<std::size_t>(c.orders));
        for (std::size_t i = 0; i < orders.size(); ++i)
            EXPECT_EQ(orders[i].get("response_msg"), "委託資料傳送成功") << i;
    }
}

// Holder E appears first, at indexes 0 and 4, and holder A next, through two different accounts at
// 1 and 3. The signed groups are therefore E with 2001 and 2005, then A with 2002 and 2004, each
// keeping list order inside the group.
TEST_F(OrderBatch, HoldersAreSentInOrderOfFirstAppearanceEachWithItsOwnSignature) {
    use_certificates();
    Orders orders;
    orders.add(buy(kMixE, "2001"));
    orders.add(buy(kMixA1, "2002"));
    orders.add(buy(kMixNone, "2003"));
    orders.add(buy(kMixA2, "2004"));
    orders.add(buy(kMixE, "2005"));
    EXPECT_TRUE(MyOrderInterface::instance()->set_list(&orders.list, 0));

    auto signers = peer_lines("signer");
    ASSERT_EQ(signers.size(), 2u);
    EXPECT_EQ(signers[0].text, kSsnE);
    EXPECT_EQ(signers[1].text, kSsnA);
    std::vector<std::string> stocks;
    // The marker is six characters long, so adding 8 skips it and two more characters before the
    // four digits of the stock id are taken.
    for (const auto& l : peer_lines("odr")) stocks.push_back(l.text.substr(l.text.find(",9A95,") + 8, 4));
    EXPECT_EQ(stocks, (std::vector<std::string>{"2001", "2005", "2002", "2004"}));
    // The envelope's key1 is the login account's holder for every group.
    for (const auto& l : peer_lines("envelope")) EXPECT_EQ(l.text.substr(0, 15), "key1=A123456789") << l.text;

    // With two holders in the list, an order without one cannot be assigned to either. It is
    // marked and left out, yet set_list still returns true for the rest.
    EXPECT_EQ(orders[2].get("response_msg"), trade::kNotSentNoHolder);
    for (std::size_t i : {0u, 1u, 3u, 4u}) EXPECT_EQ(orders[i].get("response_msg"), "委託資料傳送成功") << i;
}

// Unlike the list with two holders, there is only one group the second order could belong to, so
// both orders share one request and both reach the peer.
TEST_F(OrderBatch, WithOneHolderAnOrderWithoutHolderGoesAlong) {
    Orders orders;
    orders.add(buy(kMixA1, "2001"));
    orders.add(buy(kMixNone, "2002"));
    EXPECT_TRUE(MyOrderInterface::instance()->set_list(&orders.list, 0));
    ASSERT_EQ(requests_to("MultiPlaceOrder.aspx").size(), 1u);
    EXPECT_EQ(peer_lines("odr").size(), 2u);
}

TEST_F(OrderBatch, FailedRequestMarksOnlyItsOwnOrdersAndThoseNotYetSent) {
    // The unsigned pass has to come first: nothing in the loop undoes use_certificates(), so once
    // it has run the later requests go to the signed page.
    for (bool signed_form : {false, true}) {
        if (signed_form) use_certificates();
        // Stock 1015 is index 15 of the 25 orders, which puts the failure in the second request.
        // Indexes 0 to 9 are already accepted, 10 to 19 share the error, and 20 to 24 are never
        // posted, hence two requests and ten orders in the book.
        set_order_pages(R"("fail_stock": "1015")");
        peer->clear_requests();
        MyRtReply::instance()->clear_data("ALL");
        Orders orders;
        add_buys(orders, kMixA1, 25);
        EXPECT_FALSE(MyOrderInterface::instance()->set_list(&orders.list, 0));
        EXPECT_EQ(requests_to(signed_form ? "VerifyTSEOrder.aspx" : "MultiPlaceOrder.aspx").size(), 2u);
        for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(orders[i].get("response_msg"), "委託資料傳送成功") << i;
        for (std::size_t i = 10; i < 20; ++i)
            EXPECT_EQ(orders[i].get("response_msg"), "[E998]委託主機忙碌, 請稍後再送") << i;
        for (std::size_t i = 20; i < 25; ++i)
            EXPECT_EQ(orders[i].get("response_msg"), trade::kNotSentAfterFailure) << i;
        EXPECT_EQ(MyRtReply::instance()->order_count(), 10u);
    }
}

// A's three orders fill one request, while E's twelve split into ten and two. Signing fails on E's
// first ten, indexes 3 to 12, which get the certificate error; the last two, 13 and 14, are marked
// as not sent after a failure. Here set_list still returns true, whereas a request refused by the
// host makes it false.
TEST_F(OrderBatch, SigningFailureKeepsTheResultsOfEarlierRequests) {
    use_certificates();
    // Only holder A's certificate is at hand: E's group cannot be signed.
    const std::string only_a = testsupport::test_home() + "/only-a";
    std::filesystem::create_directories(only_a);
    // Without overwrite_existing, copy_file throws when the target is already there, for example
    // from an earlier run in the same home folder.
    std::filesystem::copy_file(cert_folder + "/A123456789.p12", only_a + "/A123456789.p12",
                               std::filesystem::copy_options::overwrite_existing);
    control->setCertFolder(only_a);
    Orders orders;
    add_buys(orders, kMixA1, 3);
    add_buys(orders, kMixE, 12, 2000);
    EXPECT_TRUE(MyOrderInterface::instance()->set_list(&orders.list, 0));
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(orders[i].get("response_msg"), "委託資料傳送成功") << i;
    const std::string no_cert = CertUtil::get_err_msg(5010);
    for (std::size_t i = 3; i < 13; ++i) EXPECT_EQ(orders[i].get("response_msg"), no_cert) << i;
    for (std::size_t i = 13; i < 15; ++i) EXPECT_EQ(orders[i].get("response_msg"), trade::kNotSentAfterFailure) << i;
    EXPECT_EQ(requests_to("VerifyTSEOrder.aspx").size(), 1u);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0], "簽章錯誤|" + no_cert);
}

TEST_F(OrderBatch, EmptyRequestIdentifierSkipsThatRequestOnly) {
    OrderInterface* oi = MyOrderInterface::instance();
    // Counts the identifiers drawn, one for each request. The second draw returns an empty string,
    // so indexes 10 to 19 are skipped while the first and third requests go out as uuid-1 and
    // uuid-3.
    int calls = 0;
    auto saved = oi->uuid_source;
    oi->uuid_source = [&]() -> std::string { return ++calls == 2 ? "" : "uuid-" + std::to_string(calls); };
    Orders orders;
    add_buys(orders, kMixA1, 25);
    EXPECT_TRUE(oi->set_list(&orders.list, 0));
    // The sender is a shared instance and the lambda refers to the local counter, so the source
    // must be put back before this test returns.
    oi->uuid_source = saved;
    EXPECT_EQ(requests_to("MultiPlaceOrder.aspx").size(), 2u);
    for (std::size_t i = 10; i < 20; ++i) EXPECT_EQ(orders[i].get("response_msg"), trade::kNotSentNoUuid) << i;
    // These are the first and last orders of the two requests that were sent, which shows that the
    // skipped one did not shift its neighbours.
    for (std::size_t i : {0u, 9u, 20u, 24u}) EXPECT_EQ(orders[i].get("response_msg"), "委託資料傳送成功") << i;
}

// Each case arranges one obstacle, and the order of the table matters: the case with the
// connection down comes last because the checks after the loop rely on the state it leaves behind.
TEST_F(OrderBatch, NothingIsPostedWhenTheListCannotGoOut) {
    struct Case {
        const char* name;
        std::function<void(OrdersTest&)> arrange;
        int act;
        const char* msg;  // response_msg of each order afterwards, null: left as given
    };
    GVar* g = MyGVar::instance();
    const Case cases[] = {
            {"signing required but no certificate selected", [&](OrdersTest&) { g->set("CA_IP", "127.0.0.1"); }, 0,
             trade::kNoCertificate},
            {"futures act", [](OrdersTest&) {}, 10, trade::kNotSentNoFamily},
            {"options act", [](OrdersTest&) {}, 20, trade::kNotSentNoFamily},
            {"reply connection down with CHK_CONNECT Y",
             [&](OrdersTest&) {
                 connected = false;
                 g->set("CHK_CONNECT", "Y");
             },
             0, nullptr},
    };
    for (const auto& c : cases) {
        // The settings live in a shared GVar, so each case first undoes what the one before it
        // arranged. Otherwise the CA_IP of the first case would still be set in the futures case.
        g->set("CA_IP", "");
        g->set("CHK_CONNECT", "");
        connected = true;
        peer->clear_requests();
        boxes.clear();
        msg_list.clear();
        c.arrange(*this);
        Orders orders;
        // The preset text separates an order that was left untouched from one whose message was
        // overwritten, which is what a null msg in the table expects.
        orders.add(buy(kMixA1, "2330")).set("response_msg", "given");
        EXPECT_FALSE(MyOrderInterface::instance()->set_list(&orders.list, c.act)) << c.name;
        EXPECT_TRUE(peer->requests().empty()) << c.name;
        EXPECT_EQ(orders[0].get("response_msg"), c.msg ? c.msg : "given") << c.name;
    }
    // The last case told the connection window.
    ASSERT_EQ(msg_list.size(), 1u);
    // msg_list is cleared at the start of each case, so the single entry can only come from the
    // last one.
    EXPECT_EQ(msg_list[0], "OrderInterface|委託/成交 回報伺服器 : 斷線, 請重新連線 .");
    // A lower-case y does not switch the check on.
    g->set("CHK_CONNECT", "y");
    Orders orders;
    orders.add(buy(kMixA1, "2330"));
    // connected is still false from the last case, so this list can go out only if the lower-case
    // value leaves the check off.
    EXPECT_TRUE(MyOrderInterface::instance()->set_list(&orders.list, 0));
    EXPECT_FALSE(MyOrderInterface::instance()->set_list(nullptr, 0));
}

// No group exists for the order to join, so it is refused as in a list with two holders, and
// set_list returns false because nothing was sent.
TEST_F(OrderBatch, NoHolderAtAllSendsNothing) {
    Orders orders;
    orders.add(buy(kMixNone, "2330"));
    EXPECT_FALSE(MyOrderInterface::instance()->set_list(&orders.list, 0));
    EXPECT_TRUE(peer->requests().empty());
    EXPECT_EQ(orders[0].get("response_msg"), trade::kNotSentNoHolder);
}

TEST_F(OrderBatch, WithoutStandInsTheBookAndTheWatchdogAreUsed) {
    trade::order_hooks().reply_connected = nullptr;
    trade::order_hooks().watch_order = nullptr;
    // The watchdog is shared and may already hold orders from other tests, so only the difference
    // from this starting count is compared.
    const std::size_t pending = MyOdrResponse::instance()->pending_count();
    Orders orders;
    orders.add(buy(kMixA1, "2330"));
    // The book's reply connection is down in a test: the check refuses.
    MyGVar::instance()->set("CHK_CONNECT", "Y");
    EXPECT_FALSE(MyOrderInterface::instance()->set_list(&orders.list, 0));
    EXPECT_TRUE(peer->requests().empty());
    MyGVar::instance()->set("CHK_CONNECT", "");
    EXPECT_TRUE(MyOrderInterface::instance()->set_list(&orders.list, 0));
    // The same list was offered twice, but the count rises by just one: the refused attempt
    // registered nothing with the watchdog.
    EXPECT_EQ(MyOdrResponse::instance()->pending_count(), pending + 1);
    EXPECT_NE(MyRtReply::instance()->get_record("ORDER", orders[0].get("unique_no")), nullptr);
}
