// Day-trade offset records and the trade sums the day-trade routine reads.
#include "account_fixture.h"

#include "account/AGInfo.h"
#include "account/DepInfoS.h"
#include "account/RateInfo.h"
#include "account/SumTrade.h"
#include "core/Helpers.h"
#include "platform/Files.h"

#include <regex>

using namespace acctest;

namespace {

// The tests book matched buy and sell trades as offset records and add single trades to running
// sums, then read both stores back by text keys that start with the account. Legs built here share
// stock 2330, whose tax rate SetUp registers before a test books anything. AGInfo takes a quantity
// with two legs and keeps one record per pair; SumTrade takes one trade and spreads it over
// several keys. The log tests create their own stores while the debug settings are on and then
// read the files those stores write.
std::unique_ptr<NameValue> leg(const char* tid, const char* type, const char* price) {
    auto t = record({{"acc_mix", kAccMix}, {"stock_id", "2330"}, {"trade_date", "2024/05/06"}});
    t->set("trade_tid_no", tid);
    t->set("trade_type", type);
    t->set("trade_price", price);
    return t;
}

class DayTradeTest : public AccountTest {
protected:
    void SetUp() override {
        AccountTest::SetUp();
        // TAX is per thousand: a sale of 51000 bears 51000 x 3 / 1000 = 153 in full and half of
        // that, 76.5, as a cash day trade.
        market.add_stock("2330", {{"TAX", "3"}, {"MT", "1"}});
    }
    AGInfo* ag() { return MyAGInfo::instance(); }
};

}  // namespace

TEST_F(DayTradeTest, CashDayTradePaysHalfTheTax) {
    auto buy = leg("B1", "現", "50");
    auto sell = leg("S1", "現", "51");
    RecordingForm form;
    ag()->reg(&form, kBracc);
    ag()->set(1000, buy.get(), sell.get());
    // The key is the account, C for a pair of cash legs, the stock, the buy leg's id and then the
    // sell leg's id.
    NameValue* r = ag()->get(std::string(kBracc) + "C2330B1S1");
    ASSERT_NE(r, nullptr);
    // Buy: 50000, fee trunc(71.25) = 71 x 0.5 = 35.5 -> 36, sum 50036.
    // Sell: 51000, fee trunc(72.68) = 72 x 0.5 = 36, tax 51000 x 0.0015 = 76.5 -> 76;
    // 51000 - 36 - 76 = 50888; profit 852.
    EXPECT_EQ(r->get("mb_trade_amt"), "50000");
    EXPECT_EQ(r->get("mb_deal_fee"), "36");
    EXPECT_EQ(r->get("mb_sum"), "50036");
    EXPECT_EQ(r->get("ms_deal_fee"), "36");
    // Tax is cut where fees are rounded: 76.5 becomes 76, while the buy fee of 35.5 goes up to 36.
    // Rounding the tax would lower ms_sum and profit by 1.
    EXPECT_EQ(r->get("ms_deal_tax"), "76");
    EXPECT_EQ(r->get("ms_sum"), "50888");
    EXPECT_EQ(r->get("net_amt"), "50888");
    EXPECT_EQ(r->get("profit"), "852");
    EXPECT_EQ(r->get("ms_fee"), "");
    EXPECT_EQ(r->get("trade_type"), "現沖");
    EXPECT_EQ(r->get("t_type"), "現股");
    EXPECT_EQ(r->get("ag_no"), "S1-B1");
    ASSERT_EQ(form.got.size(), 1u);
    EXPECT_EQ(form.got[0].get("data_type"), "AGInfo");
    // The form is a local whose address the store holds, so it leaves the store's list before it
    // goes out of scope.
    ag()->un_reg(&form);
}

TEST_F(DayTradeTest, MarginDayTradeReadsTheShortFeeRateWhenBooking) {
    // The store exists before the borrow rates arrive (first use at start).
    ag()->size();
    auto rate = record({{"f_no", "A"}, {"borrow_rate", "0.001"}});
    // The rate is set after the store was made and must still count: a copy taken at creation
    // would miss the fee of 51 checked below.
    MyRateInfo::instance()->set_rate(2, rate);
    auto buy = leg("B1", "資", "50");
    auto sell = leg("S1", "券", "51");
    ag()->set(1000, buy.get(), sell.get());
    NameValue* r = ag()->get(std::string(kBracc) + "M2330B1S1");
    ASSERT_NE(r, nullptr);
    // Full tax 153; short fee 51000 x 0.001 = 51; 51000 - 36 - 51 - 153.
    EXPECT_EQ(r->get("ms_deal_tax"), "153");
    EXPECT_EQ(r->get("ms_fee"), "51");
    EXPECT_EQ(r->get("ms_sum"), "50760");
    EXPECT_EQ(r->get("trade_type"), "券沖");
    EXPECT_EQ(r->get("t_type"), "資券");
}

TEST_F(DayTradeTest, OneCashLegMakesAMarginDayTrade) {
    auto buy = leg("B1", "現", "50");
    auto sell = leg("S1", "券", "51");
    ag()->set(1000, buy.get(), sell.get());
    // A cash buy alone does not make a cash pair: with a short sale as the other leg the key gets
    // M.
    EXPECT_NE(ag()->get(std::string(kBracc) + "M2330B1S1"), nullptr);
}

TEST_F(DayTradeTest, SmallTradesPayTheMinimumFeeAndRebookingRecomputes) {
    auto buy = leg("B1", "現", "10");
    auto sell = leg("S1", "現", "10.5");
    // The legs are worth 1000 and 1050. At the fee rate of the first test, 71.25 on 50000, the buy
    // would owe about 1.43 before the discount, so the floor of 20 applies to both.
    ag()->set(100, buy.get(), sell.get());
    std::string key = std::string(kBracc) + "C2330B1S1";
    NameValue* r = ag()->get(key);
    EXPECT_EQ(r->get("mb_deal_fee"), "20");
    EXPECT_EQ(r->get("ms_deal_fee"), "20");

    // Resetting marks the records of one account and stock but keeps them stored; the last
    // argument picks margin records instead of cash ones. The result is true only when a record
    // was newly marked.
    EXPECT_TRUE(ag()->reset(kBracc, "2330", false));
    EXPECT_EQ(r->get("reset"), "1");
    EXPECT_FALSE(ag()->reset(kBracc, "2330", false));  // already reset
    EXPECT_FALSE(ag()->reset(kBracc, "2330", true));   // no margin records
    // Same legs, same key: the booking overwrites the record, so agQ is 1000 and not 1100, and the
    // reset mark goes. The pointer r stays valid.
    ag()->set(1000, buy.get(), sell.get());
    EXPECT_EQ(ag()->size(), 1u);
    EXPECT_EQ(r->get("reset"), "");
    EXPECT_EQ(r->get("agQ"), "1000");
    EXPECT_EQ(r->get("mb_trade_amt"), "10000");

    auto other = leg("S2", "現", "10.5");
    other->set("stock_id", "2317");
    // Neither this call nor the next may add a record: the legs here name different stocks, and
    // the next call has a quantity of 0.
    ag()->set(100, buy.get(), other.get());
    ag()->set(0, buy.get(), sell.get());
    EXPECT_EQ(ag()->size(), 1u);
}

TEST_F(DayTradeTest, TradeSumsAddQuantitiesAndCutAmounts) {
    SumTrade* s = MySumTrade::instance();
    std::string acc = kBracc;
    auto t = record({{"acc_mix", kAccMix},
                     {"stock_id", "2330"},
                     {"trade_type", "現"},
                     {"buy_sell", "買"},
                     {"deal_quantity", "2"},
                     {"trade_price", "10.5"}});
    // One trade feeds the account's total, the stock's totals and the sums by type and side.
    // Quantities stay in lots while amounts take 1000 shares a lot: 2 x 1000 x 10.5 = 21000.
    s->add_trade(t.get());
    EXPECT_EQ(s->get(acc + "totAmt"), 21000);
    EXPECT_EQ(s->get(acc + "2330totQ"), 2);
    EXPECT_EQ(s->get(acc + "2330現bQ"), 2);
    EXPECT_EQ(s->get(acc + "2330現bAmt"), 21000);

    // Odd shares count one share per unit: 300 x 10.5 = 3150; 3 x 10.5 = 31.5 cut to 31.
    t->set("trade_type", "零");
    t->set("deal_quantity", "300");
    s->add_trade(t.get());
    t->set("deal_quantity", "3");
    s->add_trade(t.get());
    EXPECT_EQ(s->get(acc + "2330零bAmt"), 3181);
    t->set("deal_quantity", "0");
    s->add_trade(t.get());
    EXPECT_EQ(s->get(acc + "2330零bQ"), 303);

    // 499 lots at 5000: beyond 32 bits.
    t->set("trade_type", "現");
    t->set("deal_quantity", "499");
    t->set("trade_price", "5000");
    s->add_trade(t.get());
    // 499 x 1000 x 5000 passes the signed 32-bit limit of 2147483647; the first cash trade's 21000
    // is still in the sum.
    EXPECT_EQ(s->get(acc + "2330現bAmt"), 21000 + 2495000000LL);
}

// Figures no real trade carries never wrap a sum: the trade is refused
// whole, every sum as it was.
TEST_F(DayTradeTest, TradeSumsRefuseATradeThatWouldLeave64Bits) {
    SumTrade* s = MySumTrade::instance();
    const std::string acc = kBracc;
    auto t = record({{"acc_mix", kAccMix},
                     {"stock_id", "2330"},
                     {"trade_type", "現"},
                     {"buy_sell", "買"},
                     {"deal_quantity", "1"},
                     {"trade_price", "10"}});
    ASSERT_TRUE(s->add_trade(t.get()));
    // 9223372036854775807 is the 64-bit maximum, so it overflows when multiplied by 1000, and also
    // when added to the 10000 already booked. 1e300 is out of range before it can become an
    // integer. 4611686018427387904 is half of the maximum plus one, so doubling it lands one above
    // the limit.
    struct Case {
        const char* type;
        const char* qty;
        const char* price;
    } cases[] = {
            {"現", "9223372036854775807", "1"},  // the quantity alone, times the unit
            {"零", "9223372036854775807", "1"},  // one share a unit: the amount at the limit
            {"現", "1", "1e300"},
            {"零", "4611686018427387904", "2"},
    };
    for (const Case& c : cases) {
        t->set("trade_type", c.type);
        t->set("deal_quantity", c.qty);
        t->set("trade_price", c.price);
        EXPECT_FALSE(s->fits(t.get())) << c.qty << " x " << c.price;
        EXPECT_FALSE(s->add_trade(t.get())) << c.qty << " x " << c.price;
        EXPECT_EQ(s->get(acc + "totAmt"), 10000) << c.qty << " x " << c.price;
        EXPECT_EQ(s->get(acc + "2330totQ"), 1) << c.qty << " x " << c.price;
        EXPECT_EQ(s->get(acc + "2330零bQ"), 0) << c.qty << " x " << c.price;
    }
    // Each trade fits, the sum of three does not: the third is refused.
    t->set("trade_type", "零");
    t->set("deal_quantity", "4000000000000000000");
    t->set("trade_price", "1");
    EXPECT_TRUE(s->add_trade(t.get()));
    EXPECT_TRUE(s->add_trade(t.get()));
    // Two trades make 8 x 10^18; a third would make 12 x 10^18, above the limit of about 9.22 x
    // 10^18.
    EXPECT_FALSE(s->add_trade(t.get()));
    EXPECT_EQ(s->get(acc + "2330零bQ"), 8000000000000000000);
    EXPECT_EQ(s->get(acc + "totAmt"), 8000000000000010000);
    // A single sum refuses alone too.
    EXPECT_FALSE(s->add(acc + "totAmt", INT64_MAX, 1));
    EXPECT_TRUE(s->add(acc + "totAmt", -1, 1));
}

// A side that is neither buy nor sell names no suffix: the type's quantity
// and amount keys are then one key, and it grows by both figures, on the
// first trade (the key not yet stored) as on the next.
TEST_F(DayTradeTest, TradeSumsOfOneKeyTwiceAddBothFigures) {
    SumTrade* s = MySumTrade::instance();
    const std::string acc = kBracc;
    auto t = record({{"acc_mix", kAccMix},
                     {"stock_id", "2330"},
                     {"trade_type", "現"},
                     {"buy_sell", "?"},
                     {"deal_quantity", "2"},
                     {"trade_price", "10.5"}});
    ASSERT_TRUE(s->add_trade(t.get()));
    EXPECT_EQ(s->get(acc + "2330現"), 2 + 21000);
    EXPECT_EQ(s->get(acc + "totAmt"), 21000);
    EXPECT_EQ(s->get(acc + "2330totQ"), 2);
    ASSERT_TRUE(s->add_trade(t.get()));
    // Each figure has to be added to the current value in turn; reading the old value once for
    // both would lose either the 2 or the 21000.
    EXPECT_EQ(s->get(acc + "2330現"), 2 * (2 + 21000));
    EXPECT_EQ(s->get(acc + "2330totAmt"), 42000);
}

TEST_F(DayTradeTest, MarginSaleFiguresSkipExchangeTradedFunds) {
    market.add_stock("0050", {{"ETF", "Y"}});
    SumTrade* s = MySumTrade::instance();
    std::string acc = kBracc;
    auto t = record({{"acc_mix", kAccMix},
                     {"stock_id", "0050"},
                     {"trade_type", "資"},
                     {"buy_sell", "賣"},
                     {"deal_quantity", "1"},
                     {"trade_price", "100.5"}});
    s->add_trade(t.get());
    // 1 x 1000 x 100.5 = 100500, up to thousands: 101000.
    EXPECT_EQ(s->get(acc + "PbMbr"), 101000);
    EXPECT_EQ(s->get(acc + "PbMbr_N"), 0);
    t->set("stock_id", "2330");
    s->add_trade(t.get());
    s->add_trade(t.get());
    // 2330: 2 x 100500 = 201000.
    EXPECT_EQ(s->get(acc + "2330PbMbr"), 201000);
    EXPECT_EQ(s->get(acc + "PbMbr"), 302000);
    EXPECT_EQ(s->get(acc + "PbMbr_N"), 201000);
}

// The first line of each debug log and the offset line, as their stores spell them.
TEST_F(DayTradeTest, DebugLogsBeginAndStampAsTheirStoresSpellThem) {
    set_setting("DEBUG_SUM", "Y");
    set_setting("DEBUG_AG", "Y");
    set_setting("DEBUG_DEP", "Y");
    SumTrade sums;
    AGInfo offsets;
    DepInfoS summaries;
    // The switches go off before anything is booked; the offset line still appears because the
    // store keeps the setting it read when created.
    for (const char* k : {"DEBUG_SUM", "DEBUG_AG", "DEBUG_DEP"}) set_setting(k, "");
    auto buy = leg("B1", "現", "50");
    auto sell = leg("S1", "現", "51");
    offsets.set(1000, buy.get(), sell.get());

    auto log = [](const char* name) {
        std::string text;
        platform::read_file(platform::path_under_base(std::string("log/") + name), text);
        return text;
    };
    const std::string sum_begin = "\n10:00:00 ========= begin ============= \n";
    EXPECT_EQ(log("20240506_SumTrade.log").substr(0, sum_begin.size()), sum_begin);
    EXPECT_EQ(log("20240506_dep_infoD.log"), "\n10:00:00 ========= begin ========== 2024/05/06 \n");
    std::string ag = log("20240506_debug_ag.log");
    // The milliseconds carry no leading zeros: .7 matches and .007 does not. Any value from 0 to
    // 999 is accepted.
    EXPECT_TRUE(std::regex_search(ag, std::regex("\n10:00:00\\.([1-9][0-9]{0,2}|0) AG_str= "))) << ag;
}

TEST_F(DayTradeTest, QuietSumLogKeepsTradeAndFigureLinesOnly) {
    set_setting("DEBUG_SUM", "Y");
    set_setting("DEBUG_SUM_AG", "Y");
    SumTrade sums;  // reads its switches when created
    auto t = record({{"acc_mix", kAccMix},
                     {"stock_id", "2330"},
                     {"trade_type", "資"},
                     {"buy_sell", "賣"},
                     {"deal_quantity", "1"},
                     {"trade_price", "10"}});
    sums.add_trade(t.get());
    t->set("deal_quantity", "0");
    sums.add_trade(t.get());
    set_setting("DEBUG_SUM", "");
    set_setting("DEBUG_SUM_AG", "");
    std::string log = read_file_text(platform::path_under_base("log/20240506_SumTrade.log"));
    EXPECT_NE(log.find(", Q= 1, Amt= 10000, "), std::string::npos);
    EXPECT_NE(log.find("PbMbr = 10000, "), std::string::npos);
    // With both switches on, the running totals are left out, though the trade did change them.
    EXPECT_EQ(log.find("totAmt"), std::string::npos);
    EXPECT_NE(log.find(", dealQ = 0  "), std::string::npos);
}
