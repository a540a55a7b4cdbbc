// Pricing of single trades: amount, fee, tax, net pay, cost, loan and
// deposit, with the expected values worked out by hand from the rules.
#include "account_fixture.h"

#include "account/AccInfo.h"
#include "account/DepInfoS.h"
#include "account/RateInfo.h"
#include "account/RemainInfo.h"

using namespace acctest;

namespace {

// One row of the pricing table. Inputs are text because the trade record stores its fields as
// text, and the expected results are compared as text too, so "20" must match exactly.
struct TradeCase {
    const char* name;
    // 現 is a cash trade, 零 odd shares, 資 margin and 券 short; together with the side it selects
    // which formulas apply.
    const char* type;
    const char* side;
    const char* qty;
    const char* price;
    // Day-traded part of qty. It is taken off before the normal figures are worked out: 1000 of
    // 1000 leaves tQr 0, and those shares are priced in the ag_ fields instead. It must not be
    // null, since its first character is read.
    const char* agQ;
    // Holds just the fields worth checking for this case; a field not listed here is not compared.
    std::map<std::string, std::string> expect;
};

// Builds the input record for one case. The caller owns it, and cal_trade later writes its results
// into the same record.
std::unique_ptr<NameValue> trade(const TradeCase& c) {
    auto t = record({{"acc_mix", kAccMix},
                     {"trade_tid_no", "T0001"},
                     {"stock_id", "2330"},
                     {"trade_date", "2024/05/06"},
                     {"trade_time", "10:00:00"}});
    t->set("trade_type", c.type);
    t->set("buy_sell", c.side);
    t->set("deal_quantity", c.qty);
    t->set("trade_price", c.price);
    // Without a day-traded part the field is left off altogether, so the ordinary cases price a
    // record that has no agQ.
    if (c.agQ[0]) t->set("agQ", c.agQ);
    return t;
}

// Gives each test an account and one known instrument; margin and short trades need the instrument
// to get more than the basic figures.
class RateTest : public AccountTest {
protected:
    void SetUp() override {
        AccountTest::SetUp();
        add_test_account();
        // TAX counts in thousandths, so 3 is the 0.003 used in the expected values. There is no
        // FEE entry, which leaves the default fee rate of 0.001425.
        market.add_stock("2330", {{"TAX", "3"}, {"MT", "1"}});
    }
};

}  // namespace

// Runs each row through cal_trade and compares the listed fields. Where a case lists both, net_amt
// is net_pay with the sign turned: a cash buy pays 10170 and shows -10170, a cash sell has -10100
// and shows 10100.
TEST_F(RateTest, PricesEachKindOfTrade) {
    // Rates: fee 0.001425 x discount 0.5, minimum 20; tax 0.003 on sells;
    // short-sale fee 0.0008 before any borrow-rate row; no margin record,
    // so ratios 60 (margin buy) and 90 (short sell).
    const TradeCase cases[] = {
            // A = 10150; trunc(14.46) = 14, x 0.5 = 7 -> 20; N = 10170.
            {"cash buy",
             "現",
             "買",
             "1000",
             "10.15",
             "",
             {{"trade_amt", "10150"},
              {"deal_fee", "20"},
              {"deal_tax", "0"},
              {"net_pay", "10170"},
              {"cost", "10170"},
              {"net_amt", "-10170"},
              {"tQr", "1000"}}},
            // T = trunc(30.45) = 30; N = 30 + 20 - 10150 = -10100.
            {"cash sell",
             "現",
             "賣",
             "1000",
             "10.15",
             "",
             {{"deal_tax", "30"}, {"net_pay", "-10100"}, {"net_amt", "10100"}}},
            // 37 x 10.15 = 375.55, floored for odd shares.
            {"odd shares",
             "零",
             "買",
             "37",
             "10.15",
             "",
             {{"trade_amt", "375"}, {"deal_fee", "20"}, {"net_pay", "395"}}},
            // trunc(28800 x 0.001425 = 41.04) = 41; 41 x 0.5 = 20.5 -> 21.
            {"fee half rounds up", "現", "買", "1000", "28.8", "", {{"deal_fee", "21"}, {"net_pay", "28821"}}},
            // trunc(71.25) = 71 x 0.5 = 35.5 -> 36; L = 30000; S = 20000; N = 20036.
            {"margin buy",
             "資",
             "買",
             "1000",
             "50",
             "",
             {{"mb_price", "30000"},
              {"tPr", "30000"},
              {"pro_self", "20000"},
              {"tPs", "20000"},
              {"net_pay", "20036"},
              {"cost", "20036"},
              {"net_amt", "-20036"},
              {"value_date", "2024/05/08"}}},
            // A = 51234; L = round(30740.4) = 30740, cut to 30000; S = 21234;
            // fee trunc(73.008) = 73 x 0.5 = 36.5 -> 37.
            {"margin loan cut to thousands",
             "資",
             "買",
             "1000",
             "51.234",
             "",
             {{"mb_price", "30000"}, {"pro_self", "21234"}, {"deal_fee", "37"}, {"net_pay", "21271"}}},
            // A = 123456; C = trunc(111110.4) = 111110, W = 1111 + 1 -> 111200;
            // F = trunc(175.92) = 175 x 0.5 = 87.5 -> 88; T = trunc(370.37) = 370;
            // M = trunc(98.76) = 98; K = 123456 - 88 - 370 - 98 = 122900.
            {"short sell deposit up to hundreds",
             "券",
             "賣",
             "1000",
             "123.456",
             "",
             {{"dep_price", "111200"},
              {"tDep", "111200"},
              {"ms_fee", "98"},
              {"ass_price", "122900"},
              {"tAss", "122900"},
              {"net_pay", "111200"},
              {"net_amt", "-111200"},
              {"cost", "111200"}}},
            // A = 100000: C = 90000, W = 900, deposit 90000; K = 100000-71-300-80.
            {"short sell whole hundreds",
             "券",
             "賣",
             "1000",
             "100",
             "",
             {{"dep_price", "90000"}, {"ms_fee", "80"}, {"ass_price", "99549"}}},
            // 499 lots of 1000 shares at 5000: 2,495,000,000 passes 32 bits;
            // fee trunc(3555375) x 0.5 = 1777687.5 -> 1777688.
            {"amounts beyond 32 bits",
             "現",
             "買",
             "499000",
             "5000",
             "",
             {{"trade_amt", "2495000000"}, {"deal_fee", "1777688"}, {"net_pay", "2496777688"}}},
            // All day-traded: q = 0, no minimum fee; the day-trade figures:
            // D = 50000, G = trunc(71.25) = 71 (no discount).
            {"margin buy fully day-traded",
             "資",
             "買",
             "1000",
             "50",
             "1000",
             {{"tQr", "0"},
              {"trade_amt", "0"},
              {"deal_fee", "0"},
              {"pro_self", "0"},
              {"net_pay", "0"},
              {"ag_trade_amt", "50000"},
              {"ag_deal_fee", "71"},
              {"ag_net_pay", "50071"},
              {"ag_net_amt", "-50071"}}},
            // D = 100000; Dm = 80; G = 142; Dt = 300; E = 300 + 142 + 80 - 100000.
            {"short sell fully day-traded",
             "券",
             "賣",
             "1000",
             "100",
             "1000",
             {{"dep_price", "0"},
              {"ag_ms_fee", "80"},
              {"ag_deal_fee", "142"},
              {"ag_deal_tax", "300"},
              {"ag_net_pay", "-99478"},
              {"ag_cost", "-99478"},
              {"ag_net_amt", "99478"}}},
    };
    for (const auto& c : cases) {
        // All cases share trade number T0001 and the same date, so the account data is reset
        // between them to keep one case's holding from meeting the next. Only the account is added
        // again; the margin and short cases still rely on the 2330 entry from SetUp.
        reset_account_world();
        add_test_account();
        auto t = trade(c);
        MyRateInfo::instance()->cal_trade(t.get());
        // A mismatch does not stop the loop, so one run reports every wrong field, labelled with
        // the case name and the field.
        for (auto& [k, v] : c.expect) EXPECT_EQ(t->get(k), v) << c.name << ": " << k;
    }
}

// Uses values that differ from the defaults, so a fallback would show. At default rates the buy
// would have fee 36 and loan 30000, and the sale tax 150 and deposit 45000.
TEST_F(RateTest, InstrumentRatesAndMarginRecordReplaceTheDefaults) {
    market.add_stock("0050", {{"TAX", "1"}, {"FEE", "1"}, {"MT", "1"}});
    // The key ends in the stock id; 50 is the loan percentage for a margin buy and 120 the deposit
    // percentage for a short sell.
    market.add_margin("9A01F010050", "50", "120");
    // Margin buy 1000 at 50: fee trunc(50000 x 0.001) = 50 x 0.5 = 25;
    // loan 50 % = 25000; own funds 25000.
    auto buy = record({{"acc_mix", kAccMix},
                       {"trade_tid_no", "1"},
                       {"stock_id", "0050"},
                       {"trade_type", "資"},
                       {"buy_sell", "買"},
                       {"deal_quantity", "1000"},
                       {"trade_price", "50"}});
    MyRateInfo::instance()->cal_trade(buy.get());
    EXPECT_EQ(buy->get("deal_fee"), "25");
    EXPECT_EQ(buy->get("mb_price"), "25000");
    // Own funds of 25000 plus the fee of 25.
    EXPECT_EQ(buy->get("net_pay"), "25025");
    // Short sell 1000 at 50: tax trunc(50000 x 0.001) = 50; deposit 120 % = 60000.
    auto sell = record({{"acc_mix", kAccMix},
                        {"trade_tid_no", "2"},
                        {"stock_id", "0050"},
                        {"trade_type", "券"},
                        {"buy_sell", "賣"},
                        {"deal_quantity", "1000"},
                        {"trade_price", "50"}});
    MyRateInfo::instance()->cal_trade(sell.get());
    EXPECT_EQ(sell->get("deal_tax"), "50");
    EXPECT_EQ(sell->get("dep_price"), "60000");
}

// Stock 9999 is never added to the market, so pricing stops after the amount, 1000 x 50.
TEST_F(RateTest, MarginAndShortTradesOfAnUnknownInstrumentGetOnlyTheBasicFigures) {
    auto t = record({{"acc_mix", kAccMix},
                     {"trade_tid_no", "1"},
                     {"stock_id", "9999"},
                     {"trade_type", "資"},
                     {"buy_sell", "買"},
                     {"deal_quantity", "1000"},
                     {"trade_price", "50"}});
    MyRateInfo::instance()->cal_trade(t.get());
    EXPECT_EQ(t->get("trade_amt"), "50000");
    // An unset field reads as empty text, which tells "not worked out" apart from a computed "0".
    EXPECT_EQ(t->get("net_pay"), "");
    EXPECT_EQ(t->get("mb_price"), "");
    // No holding may be opened for a trade that could not be fully priced.
    EXPECT_EQ(MyRemainInfo::instance()->get_acc_remain(kBracc, "", "", "", ""), nullptr);
}

// Follows one margin buy from pricing into the holding and the per-stock summary, then prices it
// again to show that the old contribution is replaced, not added to.
TEST_F(RateTest, BuysOpenHoldingsAndSummaries) {
    auto t = record({{"acc_mix", kAccMix},
                     {"trade_tid_no", "T7"},
                     {"stock_id", "2330"},
                     {"trade_type", "資"},
                     {"buy_sell", "買"},
                     {"deal_quantity", "1000"},
                     {"trade_price", "50"},
                     {"trade_date", "2024/05/06"}});
    MyRateInfo::instance()->cal_trade(t.get());
    // The key is the trade date without slashes, then 9A01, then the trade number.
    EXPECT_EQ(t->get("r_key"), "202405069A01T7");
    NameValue* h = MyRemainInfo::instance()->get_holding("202405069A01T7");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->get("tPr"), "30000");
    EXPECT_EQ(h->get("item_type"), "整股");
    // The summary is looked up by account, stock and trade type.
    NameValue* s = MyDepInfoS::instance()->get_dep(kBracc, "2330", "資");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->get("tQr"), "1000");
    EXPECT_EQ(s->get("tPr"), "30000");

    // Priced again (the day-trade routine changed agQ): still one holding,
    // and the summary holds the new values once.
    t->set("agQ", "400");
    MyRateInfo::instance()->cal_trade(t.get());
    s = MyDepInfoS::instance()->get_dep(kBracc, "2330", "資");
    // 1000 - 400 = 600; adding instead of replacing would give 1600.
    EXPECT_EQ(s->get("tQr"), "600");
    // Each contributing holding is listed with a trailing comma, so a second booking would show as
    // a repeated key.
    EXPECT_EQ(s->get("det_str"), "202405069A01T7,");
    EXPECT_EQ(MyRemainInfo::instance()->get_acc_remain(kBracc, "", "", "", "")->size(), 1u);
}

TEST_F(RateTest, ShortSaleFeeRateComesFromTheFirstBorrowRow) {
    RateInfo* r = MyRateInfo::instance();
    EXPECT_DOUBLE_EQ(r->get_ms_fee_rate(), 0.0008);
    auto first = record({{"f_no", "A"}, {"rate_date", "20240501"}, {"borrow_rate", "0.001"}});
    // The record is passed by reference and set_rate takes ownership, leaving the caller's pointer
    // null.
    r->set_rate(2, first);
    EXPECT_EQ(first, nullptr);
    auto second = record({{"f_no", "A"}, {"rate_date", "20240502"}, {"borrow_rate", "0.002"}});
    r->set_rate(2, second);
    // "First" means first to arrive: the second row has a later date, yet the rate stays at 0.001.
    EXPECT_DOUBLE_EQ(r->get_ms_fee_rate(), 0.001);

    // The daily reset drops the rows, not the rate; the first borrow row
    // after it sets the rate again.
    r->clear_data();
    EXPECT_TRUE(r->get_borrow_rows().empty());
    EXPECT_DOUBLE_EQ(r->get_ms_fee_rate(), 0.001);
    // The rate text is not a number, so the rate goes back to the default 0.0008 instead of
    // becoming 0 or staying at 0.001.
    auto zero = record({{"f_no", "A"}, {"borrow_rate", "x"}});
    r->set_rate(2, zero);
    EXPECT_DOUBLE_EQ(r->get_ms_fee_rate(), 0.0008);

    auto other = record({{"f_no", "A"}});
    r->set_rate(3, other);
    // A kind that set_rate does not store leaves ownership with the caller.
    EXPECT_NE(other, nullptr);  // not taken
}

// Inserts rows out of order and reads the whole list back as one string, so grouping and date
// order are checked together.
TEST_F(RateTest, BorrowRowsGroupByFinanceNumberNewestFirst) {
    RateInfo* r = MyRateInfo::instance();
    auto add = [&](const char* f, const char* d) {
        auto row = record({{"f_no", f}, {"rate_date", d}});
        // The row is given away here, so each call has to build a fresh record.
        r->set_rate(2, row);
    };
    add("A", "20240501");
    add("B", "20240501");
    add("A", "20240503");  // newer: before the first A
    add("A", "20240501");  // equal: after the A rows already there
    // Goes ahead of B01 but stays behind the A group: A03 A01 A01 B01 becomes A03 A01 A01 B02 B01.
    add("B", "20240502");
    std::string order;
    // substr(6) keeps the day, so "20240503" under A prints as "A03 ".
    for (auto& row : r->get_borrow_rows()) order += row->get("f_no") + row->get("rate_date").substr(6) + " ";
    EXPECT_EQ(order, "A03 A01 A01 B02 B01 ");
}
