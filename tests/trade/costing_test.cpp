// The costing of fills that come as real trade replies from the fake reply
// server: what the TRADE row, its holding and the inventory summary read
// afterwards through their records, with the fee and amount rules worked
// out by hand.
#include "trade/book_on_peer.h"

#include "account/AccInfo.h"
#include "account/DepInfoS.h"
#include "account/RemainInfo.h"

using namespace acctest;
using namespace std::chrono_literals;
using testsupport::pump_until;
using tradetest::order_json;
using tradetest::trade_json;

namespace {

class Costing : public tradetest::BookOnPeer {};

}  // namespace

TEST_F(Costing, CashBuyFillsReadTheirAmountFeeCostAndSummary) {
    login();
    ASSERT_TRUE(peer.reply("order", order_json("0001")));
    ASSERT_TRUE(pump_until([&] { return book->order_count() == 1; }));
    ASSERT_TRUE(peer.reply("trade", trade_json("00000042")));
    ASSERT_TRUE(pump_until([&] { return book->tradehist_count() == 1; }));

    // One lot at 585.50: A = 585500; trunc(585500 x 0.001425 = 834.3375) =
    // 834, x 0.5 = 417; no tax on a buy; N = 585917.
    NameValue* row = book->get_record("TRADE", "9A01A12310");
    ASSERT_NE(row, nullptr);
    const std::map<std::string, std::string> first = {
            {"tQr", "1000"},       {"trade_amt", "585500"}, {"deal_fee", "417"},    {"deal_tax", "0"},
            {"net_pay", "585917"}, {"cost", "585917"},      {"net_amt", "-585917"},
    };
    for (const auto& [name, value] : first) EXPECT_EQ(row->get(name), value) << name;

    // A second lot at 585.50 joins the row: A = 1171000; trunc(1668.675) =
    // 1668, x 0.5 = 834; N = 1171834. A lot at 586 opens the next slot:
    // A = 586000; trunc(835.05) = 835, x 0.5 = 417.5 -> 418; N = 586418.
    ASSERT_TRUE(peer.reply("trade", trade_json("00000043", R"(,"time":"09:31:00.000")")));
    ASSERT_TRUE(peer.reply("trade", trade_json("00000044", R"(,"price":"586","time":"09:32:00.000")")));
    ASSERT_TRUE(pump_until([&] { return book->tradehist_count() == 3; }));
    NameValue* at585 = book->get_record("TRADE", "9A01A12310");
    NameValue* at586 = book->get_record("TRADE", "9A01A12311");
    ASSERT_NE(at585, nullptr);
    ASSERT_NE(at586, nullptr);
    struct Expect {
        NameValue* rec;
        const char* name;
        const char* value;
    };
    NameValue* h585 = MyRemainInfo::instance()->get_holding("9A012024/05/062330A12310585.50");
    NameValue* h586 = MyRemainInfo::instance()->get_holding("9A012024/05/062330A12311586.00");
    ASSERT_NE(h585, nullptr);
    ASSERT_NE(h586, nullptr);
    for (const Expect& e :
         {Expect{at585, "tQr", "2000"}, Expect{at585, "trade_amt", "1171000"}, Expect{at585, "deal_fee", "834"},
          Expect{at585, "net_pay", "1171834"}, Expect{at585, "cost", "1171834"}, Expect{at585, "net_amt", "-1171834"},
          Expect{at586, "tQr", "1000"}, Expect{at586, "trade_amt", "586000"}, Expect{at586, "deal_fee", "418"},
          Expect{at586, "net_pay", "586418"},
          // The holdings carry their row's figures; the
          // second lot at 585.50 overwrote the first's.
          Expect{h585, "tQr", "2000"}, Expect{h585, "quantity", "2000"}, Expect{h585, "cost", "1171834"},
          Expect{h585, "deal_fee", "834"}, Expect{h585, "trade_type", "現"}, Expect{h586, "tQr", "1000"},
          Expect{h586, "cost", "586418"}})
        EXPECT_EQ(e.rec->get(e.name), e.value) << e.name;

    // The summary of the account's cash holdings of 2330: both holdings
    // once, 3000 shares for 1757000 (585.67 a share), fees 834 + 418,
    // cost 1171834 + 586418.
    NameValue* s = MyDepInfoS::instance()->get_dep(kBracc, "2330", "現");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->get("tQr"), "3000");
    EXPECT_EQ(s->get("trade_amt"), "1757000");
    EXPECT_EQ(s->get("trade_price"), "585.67");
    EXPECT_EQ(s->get("deal_fee"), "1252");
    EXPECT_EQ(s->get("cost"), "1758252");
    EXPECT_EQ(s->get("det_str"), "9A012024/05/062330A12310585.50,9A012024/05/062330A12311586.00,");
}
