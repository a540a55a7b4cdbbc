// Sells and short covers closing open holdings: whole and partial parts,
// the detail lines, the trade totals, and a repeated computation.
#include "account_fixture.h"

#include "account/DepInfoS.h"
#include "account/DetailInfo.h"
#include "account/Money.h"
#include "account/RateInfo.h"
#include "account/RemainInfo.h"

#include <set>

using namespace acctest;

namespace {

// Loads holdings, prices a sell or a short cover with cal_trade, and checks where the figures
// went. Pricing shrinks the stored holdings in place, writes one detail line for each part closed,
// and puts the totals on the trade itself. Holdings, summaries and lines live in shared instances,
// so a test loads its holdings before it prices and then reads them through the pointers it kept.
// Pricing the same trade again first gives back what the last pricing took, so a holding and its
// lines together must keep adding up to the starting figures.
class ClosingTest : public AccountTest {
protected:
    void SetUp() override {
        // The base set-up runs first, so that the account and the stock are added to the state it
        // leaves.
        AccountTest::SetUp();
        add_test_account();
        market.add_stock("2330", {{"TAX", "3"}, {"MT", "1"}});
    }
    // A loaded holding, stored and added to its summary as the table loader does.
    NameValue* load(std::unique_ptr<NameValue> h) {
        // Account and stock are filled in before storing, because the summary is later looked up
        // by account, stock and trade type.
        h->set("acc_mix", kAccMix);
        h->set("stock_id", "2330");
        // From here on the stored row is the holding. Tests use this pointer, not h, to see what a
        // closing changed.
        NameValue* stored = MyRemainInfo::instance()->set_NV(h);
        // The summary is fed from the stored row, so holdings of one type add up: 1000 and 5000
        // cash shares give a summary of 6000.
        MyDepInfoS::instance()->set_NV_from_detail(stored);
        return stored;
    }
    // Builds the closing trade, which is a buy when it covers a short. It is not stored, so a test
    // can change it and price the same record again. The fixed date and time matter: 10:00 is
    // inside the session, and holdings dated the same day are then left out of a cash sell.
    std::unique_ptr<NameValue> sell(const char* type, const char* side, const char* qty, const char* price) {
        auto t = record({{"acc_mix", kAccMix},
                         {"trade_tid_no", "S001"},
                         {"stock_id", "2330"},
                         {"trade_date", "2024/05/06"},
                         {"trade_time", "10:00:00"}});
        t->set("trade_type", type);
        t->set("buy_sell", side);
        t->set("deal_quantity", qty);
        t->set("trade_price", price);
        return t;
    }
    std::vector<NameValue*> lines() { return MyDetailInfo::instance()->lines_of(kBracc); }
};

}  // namespace

// The 3000 shares sold are more than the older holding has, so it is emptied first and the next
// one gives the other 2000. This fixes the order of closing, oldest first, and both ways of
// splitting: a whole holding hands over its figures as they are, a partial one by share.
TEST_F(ClosingTest, CashSellClosesOlderHoldingWholeThenPartOfTheNext) {
    NameValue* h1 = load(record({{"r_key", "20240501A"},
                                 {"trade_type", "現"},
                                 {"tQr", "1000"},
                                 {"trade_price", "50"},
                                 {"trade_amt", "50000"},
                                 {"deal_fee", "36"},
                                 {"cost", "50036"},
                                 {"trade_date", "2024/05/01"}}));
    NameValue* h2 = load(record({{"r_key", "20240502B"},
                                 {"trade_type", "現"},
                                 {"tQr", "5000"},
                                 {"trade_price", "52"},
                                 {"trade_amt", "260000"},
                                 {"deal_fee", "60"},
                                 {"cost", "260060"},
                                 {"trade_date", "2024/05/02"}}));
    auto t = sell("現", "賣", "3000", "55");
    // Totals are signed from the payer's side: net_pay is negative when the trade brings money in.
    MyRateInfo::instance()->cal_trade(t.get());
    // A = 165000; fee trunc(235.13) = 235 x 0.5 = 117.5 -> 118; tax 495;
    // net pay 495 + 118 - 165000.
    EXPECT_EQ(t->get("net_pay"), "-164387");

    EXPECT_EQ(h1->get("tQr"), "0");
    EXPECT_EQ(h1->get("deal_fee"), "0");
    EXPECT_EQ(h1->get("cost"), "0");  // 50036 - (50000 + 36)
    // 2000 of 5000: fee part round(60 x 2000 / 5000) = 24, 36 left;
    // cost 260060 - (104000 + 24) = 156036.
    EXPECT_EQ(h2->get("tQr"), "3000");
    EXPECT_EQ(h2->get("deal_fee"), "36");
    EXPECT_EQ(h2->get("cost"), "156036");

    // The lines come in closing order, so the first belongs to the older holding and the second to
    // the part of the next.
    auto l = lines();
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0]->get("r_key"), "20240501A");
    EXPECT_EQ(l[0]->get("rstQ"), "0");
    // A line's net_pay is what the closed shares had cost, 50000 + 36, not what the sell brought
    // in.
    EXPECT_EQ(l[0]->get("net_pay"), "50036");
    EXPECT_EQ(l[0]->get("t_type"), "現買");
    EXPECT_EQ(l[0]->get("pb_no"), "9A01S001");
    EXPECT_EQ(l[0]->get("pb_date"), "2024/05/06");
    EXPECT_EQ(l[1]->get("deal_quantity"), "2000");
    EXPECT_EQ(l[1]->get("deal_fee"), "24");
    EXPECT_EQ(l[1]->get("trade_amt"), "104000");
    EXPECT_EQ(l[1]->get("pb_cost"), "104024");
    EXPECT_EQ(l[1]->get("rstQ"), "3000");

    // The summary: 6000 shares less 3000; the first key is gone, the
    // partly closed one stays listed.
    NameValue* s = MyDepInfoS::instance()->get_dep(kBracc, "2330", "現");
    // The summary loses exactly what the two lines took: amount 310000 - 50000 - 104000 = 156000,
    // cost 310096 - 50036 - 104024 = 156036. The price is the amount over the shares left, 156000
    // / 3000.
    EXPECT_EQ(s->get("tQr"), "3000");
    EXPECT_EQ(s->get("trade_amt"), "156000");
    EXPECT_EQ(s->get("cost"), "156036");
    EXPECT_EQ(s->get("trade_price"), "52.00");
    EXPECT_EQ(s->get("det_str"), "20240502B,");

    // The day-trade routine prices the same sell again: the give-back
    // restores the holdings first, so they end as after one closing.
    MyRateInfo::instance()->cal_trade(t.get());
    // Without the give-back, this second pricing would find 3000 shares in the second holding and
    // empty it.
    EXPECT_EQ(h1->get("tQr"), "0");
    EXPECT_EQ(h2->get("tQr"), "3000");
    EXPECT_EQ(h2->get("cost"), "156036");
    EXPECT_EQ(lines().size(), 2u);
    // Looked up again, so the check does not rest on the summary row staying where it was.
    s = MyDepInfoS::instance()->get_dep(kBracc, "2330", "現");
    EXPECT_EQ(s->get("tQr"), "3000");
    EXPECT_EQ(s->get("cost"), "156036");
}

// The holding carries the trade's own date, and its 1000 shares would otherwise cover the sell in
// full. Only the time of the trade decides whether it may be closed: at 10:00 nothing is taken and
// no line is written, at 08:59 it is emptied.
TEST_F(ClosingTest, CashSellInTheSessionSkipsHoldingsBoughtToday) {
    NameValue* h = load(record({{"r_key", "20240506A"},
                                {"trade_type", "現"},
                                {"tQr", "1000"},
                                {"trade_price", "50"},
                                {"trade_amt", "50000"},
                                {"deal_fee", "36"},
                                {"cost", "50036"},
                                {"trade_date", "2024/05/06"}}));
    auto t = sell("現", "賣", "1000", "55");
    MyRateInfo::instance()->cal_trade(t.get());
    EXPECT_EQ(h->get("tQr"), "1000");
    EXPECT_TRUE(lines().empty());
    // Before the session start the same holding may be sold.
    t->set("trade_time", "08:59:00");
    // The same trade is priced twice, but the first pricing took nothing, so there is nothing to
    // give back here.
    MyRateInfo::instance()->cal_trade(t.get());
    EXPECT_EQ(h->get("tQr"), "0");
}

TEST_F(ClosingTest, FullyDayTradedCashSellWritesOneEmptyLine) {
    NameValue* h = load(record({{"r_key", "20240501A"},
                                {"trade_type", "現"},
                                {"tQr", "1000"},
                                {"trade_price", "50"},
                                {"trade_amt", "50000"},
                                {"deal_fee", "36"},
                                {"cost", "50036"},
                                {"trade_date", "2024/05/01"}}));
    auto t = sell("現", "賣", "1000", "55");
    // All 1000 shares count as day-traded, which leaves 1000 - 1000 = 0 to take from holdings. The
    // holding is from an earlier day, so it is this quantity and not its date that keeps it whole.
    t->set("agQ", "1000");
    MyRateInfo::instance()->cal_trade(t.get());
    auto l = lines();
    ASSERT_EQ(l.size(), 1u);
    // The trade still gets a line, with zero figures, although no holding was touched.
    EXPECT_EQ(l[0]->get("deal_quantity"), "0");
    EXPECT_EQ(l[0]->get("net_pay"), "0");
    EXPECT_EQ(h->get("tQr"), "1000");
    EXPECT_EQ(h->get("cost"), "50036");
}

// A margin holding splits into loan and own funds, and the two must go on adding up to the amount
// of the shares left: 66000 + 34000 = 50 x 2000. The loan part is rounded up to a thousand, so own
// funds cannot simply be shared out by quantity; they are what remains after the loan.
TEST_F(ClosingTest, MarginSellRepaysItsShareOfTheLoan) {
    NameValue* h = load(record({{"r_key", "20240501M"},
                                {"trade_type", "資"},
                                {"tQr", "3000"},
                                {"trade_price", "50"},
                                {"trade_amt", "150000"},
                                {"tPr", "100000"},
                                {"tPs", "50000"},
                                {"interest", "300"},
                                {"deal_fee", "106"},
                                {"cost", "50106"},
                                {"trade_date", "2024/05/01"}}));
    auto t = sell("資", "賣", "1000", "55");
    MyRateInfo::instance()->cal_trade(t.get());
    // Loan part 1000 x 100000 / 3000 = 33333.33 -> 33333 -> 34000;
    // interest round(100); fee share 35.33; remaining loan 66000; remaining
    // amount 50 x 2000 = 100000; own funds left 34000, released 16000;
    // cost round(50106 - 16035.33) = 34071; fee round(70.67) = 71.
    EXPECT_EQ(h->get("tQr"), "2000");
    EXPECT_EQ(h->get("tPr"), "66000");
    EXPECT_EQ(h->get("tPs"), "34000");
    EXPECT_EQ(h->get("interest"), "200");
    EXPECT_EQ(h->get("cost"), "34071");
    EXPECT_EQ(h->get("deal_fee"), "71");
    auto l = lines();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0]->get("pb_mbp"), "34000");
    EXPECT_EQ(l[0]->get("pb_int"), "100");
    // A plain third of 50000 would be 16667. The line releases 16000, because the loan part was
    // rounded up by 667 and own funds absorb the difference.
    EXPECT_EQ(l[0]->get("pb_ps"), "16000");
    EXPECT_EQ(l[0]->get("deal_fee"), "35");
    // Own funds plus fee share, 16000 + 35.33, rounded. With the 34071 left on the holding this
    // makes the 50106 it started with.
    EXPECT_EQ(l[0]->get("net_pay"), "16035");
    EXPECT_EQ(l[0]->get("t_type"), "資買");
    // A 55000, fee trunc(78.38) = 78 x 0.5 = 39, tax 165:
    // net 55000 - 39 - 165 - 34000 - 100 = 20696; cost 35 + 16000.
    EXPECT_EQ(t->get("mb_price"), "34000");
    EXPECT_EQ(t->get("interest"), "100");
    EXPECT_EQ(t->get("cost"), "16035");
    EXPECT_EQ(t->get("net_amt"), "20696");
    EXPECT_EQ(t->get("net_pay"), "-20696");
}

// Checks the splitting arithmetic alone, without holdings. The loan part is h x Q / n, rounded to
// a whole number, then up to the next thousand, and capped at h; a figure already on a thousand is
// not raised.
TEST_F(ClosingTest, PartialLoanAndDepositParts) {
    struct {
        int64_t h, Q, n, expected;
    } loans[] = {
            {100000, 1000, 3000, 34000},  // 33333.33: fraction not above half
            {50000, 1000, 3000, 17000},   // 16666.67 -> 16667 -> 17000
            {2001, 1, 2, 1000},           // 1000.5: exactly half stays down
            {3002, 1, 3, 2000},           // 1000.67 -> 1001 -> 2000
            {500, 1, 3, 500},             // 167 -> 1000, but only 500 is lent
            {0, 1, 3, 0},
    };
    // The 2001 and 3002 rows sit on either side of the half: 1000.5 drops to 1000 and stays there,
    // while 1000.67 becomes 1001 and is raised to 2000.
    for (auto& c : loans) EXPECT_EQ(account::partial_loan(c.h, c.Q, c.n), c.expected) << c.h;
    // Deposit: trunc(d x Q / n / 100) x 100.
    EXPECT_EQ(account::partial_deposit(90000, 1000, 3000), 30000);
    // 91000 x 1000 / 3000 / 100 is 303.33, cut to 303 hundreds. A deposit part is thus rounded
    // down where a loan part is rounded up.
    EXPECT_EQ(account::partial_deposit(91000, 1000, 3000), 30300);
    // Shares of fees and interest: halves away from zero; products beyond
    // 64 bits from a bad table row neither wrap nor crash.
    EXPECT_EQ(account::mul_div_round(60, 2000, 5000), 24);
    EXPECT_EQ(account::mul_div_round(5, 1, 2), 3);
    EXPECT_EQ(account::mul_div_round(-5, 1, 2), -3);
    // A zero divisor, as from a holding without shares, gives 0 instead of a division error.
    EXPECT_EQ(account::mul_div_round(1, 1, 0), 0);
    // The product here is 4 x 10^24, far above the 64-bit limit of about 9.2 x 10^18, though the
    // quotient fits.
    EXPECT_EQ(account::partial_loan(4000000000000000000LL, 1000000, 2000000), 2000000000000000000LL);
    EXPECT_EQ(account::mul_div_trunc(4000000000000000000LL, 3, 6), 2000000000000000000LL);
}

// One share of three would carry 500 / 3 = 166.67, then 167, then 1000 after rounding up, twice
// the whole loan. The cap takes 500, so the two shares left carry no loan; without it the
// holding's loan would turn negative.
TEST_F(ClosingTest, MarginLoanPartNeverExceedsTheRemainingLoan) {
    NameValue* h = load(record({{"r_key", "20240501M"},
                                {"trade_type", "資"},
                                {"tQr", "3"},
                                {"trade_price", "50"},
                                {"trade_amt", "150"},
                                {"tPr", "500"},
                                {"tPs", "0"},
                                {"deal_fee", "20"},
                                {"cost", "20"},
                                {"trade_date", "2024/05/01"}}));
    auto t = sell("資", "賣", "1", "55");
    MyRateInfo::instance()->cal_trade(t.get());
    EXPECT_EQ(h->get("tPr"), "0");
    EXPECT_EQ(t->get("mb_price"), "500");
}

// Covering a third of a short hands back a third of each figure on the holding. The deposit is cut
// to hundreds and the collateral to whole units. Both interest parts are rounded separately, then
// returned together.
TEST_F(ClosingTest, ShortCoverReturnsDepositAndCollateral) {
    NameValue* h = load(record({{"r_key", "20240501S"},
                                {"trade_type", "券"},
                                {"tQr", "3000"},
                                {"trade_price", "100"},
                                {"trade_amt", "300000"},
                                {"tDep", "270000"},
                                {"tAss", "299100"},
                                {"dep_int", "30"},
                                {"ass_int", "60"},
                                {"deal_fee", "213"},
                                {"deal_tax", "900"},
                                {"ms_fee", "240"},
                                {"cost", "270000"},
                                {"trade_date", "2024/05/01"}}));
    auto t = sell("券", "買", "1000", "95");
    MyRateInfo::instance()->cal_trade(t.get());
    // Deposit part trunc(900) x 100 = 90000; collateral trunc(99700);
    // interest parts round(10) and round(20); fee 71, tax 300, short fee 80.
    EXPECT_EQ(h->get("tDep"), "180000");
    EXPECT_EQ(h->get("tAss"), "199400");
    // For a short the cost is the deposit: it falls by the same 90000, and fees are not part of
    // it.
    EXPECT_EQ(h->get("cost"), "180000");
    EXPECT_EQ(h->get("deal_fee"), "142");
    EXPECT_EQ(h->get("deal_tax"), "600");
    EXPECT_EQ(h->get("ms_fee"), "160");
    EXPECT_EQ(h->get("dep_int"), "20");
    EXPECT_EQ(h->get("ass_int"), "40");
    auto l = lines();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0]->get("pb_dep"), "90000");
    EXPECT_EQ(l[0]->get("pb_ass"), "99700");
    // The line shows both kinds of interest as one sum, 10 + 20, and this sum goes into the
    // trade's total.
    EXPECT_EQ(l[0]->get("pb_int"), "30");
    EXPECT_EQ(l[0]->get("t_type"), "券賣");
    // A 95000 + fee 68 (trunc(135.38) = 135 x 0.5 = 67.5) + tax 0
    // - (99700 + 90000 + 30) = -94662.
    EXPECT_EQ(t->get("dep_price"), "90000");
    EXPECT_EQ(t->get("ass_price"), "99700");
    EXPECT_EQ(t->get("interest"), "30");
    EXPECT_EQ(t->get("net_pay"), "-94662");
    // The same total with its sign turned: what the buyer receives is positive here.
    EXPECT_EQ(t->get("net_amt"), "94662");
}

// Covering the full quantity takes each figure as it stands, so no rounding remainder may stay
// behind on the empty holding. The collateral is the sale amount less its charges: 100000 - 71 -
// 300 - 80 = 99549. The holding has no interest fields, and missing ones count as nothing in the
// total.
TEST_F(ClosingTest, WholeShortHoldingIsEmptied) {
    NameValue* h = load(record({{"r_key", "20240501S"},
                                {"trade_type", "券"},
                                {"tQr", "1000"},
                                {"trade_price", "100"},
                                {"trade_amt", "100000"},
                                {"tDep", "90000"},
                                {"tAss", "99549"},
                                {"deal_fee", "71"},
                                {"deal_tax", "300"},
                                {"ms_fee", "80"},
                                {"cost", "90000"},
                                {"trade_date", "2024/05/01"}}));
    auto t = sell("券", "買", "1000", "100");
    MyRateInfo::instance()->cal_trade(t.get());
    for (const char* f : {"tQr", "tDep", "tAss", "deal_fee", "deal_tax", "ms_fee"}) EXPECT_EQ(h->get(f), "0") << f;
    EXPECT_EQ(h->get("cost"), "0");
    // 100000 + 71 - (99549 + 90000) = -89478.
    EXPECT_EQ(t->get("net_pay"), "-89478");
}

// Nothing is loaded, so there is no loan, deposit or collateral to settle. The amount is still
// price times quantity, 55 x 1000, but the net figures stay empty, which is different from a total
// of zero.
TEST_F(ClosingTest, MarginSellOrShortCoverWithoutHoldingsGetsNoTotals) {
    auto t = sell("資", "賣", "1000", "55");
    MyRateInfo::instance()->cal_trade(t.get());
    EXPECT_EQ(t->get("trade_amt"), "55000");
    EXPECT_EQ(t->get("net_pay"), "");
    auto c = sell("券", "買", "1000", "55");
    MyRateInfo::instance()->cal_trade(c.get());
    EXPECT_EQ(c->get("net_amt"), "");
}

namespace {

// A holding field and the detail-line field that holds the part closed.
using Parts = std::vector<std::pair<const char*, const char*>>;
// These pairs hold for each holding type; the type's own list is added to them in the repricing
// test.
const Parts kCommonParts = {
        {"tQr", "deal_quantity"}, {"cost", "pb_cost"}, {"deal_fee", "deal_fee"}, {"deal_tax", "deal_tax"}};
const Parts kNoParts = {};
// The loan and own-funds parts are rounded by different rules, so each is checked against its own
// line field.
const Parts kMarginParts = {{"tPr", "pb_mbp"}, {"tPs", "pb_ps"}, {"interest", "pb_int"}};
// A short holding's interest is kept as dep_int and ass_int; its own
// `interest` field is neither closed nor given back.
const Parts kShortParts = {{"tDep", "pb_dep"},        {"tAss", "pb_ass"},   {"dep_int", "pb_dep_int"},
                           {"ass_int", "pb_ass_int"}, {"ms_fee", "ms_fee"}, {"interest", nullptr}};

// The fields of either record whose figures differ, a missing figure
// reading as "0".
std::string figures_differing(const NameValue& a, const NameValue& b) {
    // Keys of both records are joined, so a field that only one of them has is compared as well.
    std::set<std::string> keys;
    for (const NameValue* r : {&a, &b})
        for (auto& [k, v] : r->get_pairs()) keys.insert(k);
    // Missing and empty both read as 0, so a closing or give-back that writes an explicit 0 does
    // not count as a change.
    auto text = [](const NameValue& r, const std::string& k) {
        std::string v = r.get(k);
        return v.empty() ? std::string("0") : v;
    };
    std::string out;
    // Compared as text: the same number written in another format is reported too.
    for (const std::string& k : keys)
        if (text(a, k) != text(b, k)) out += k + ": " + text(a, k) + " vs " + text(b, k) + "; ";
    return out;
}

// One holding and the trade that closes it. The type is used for both unless the holding fields
// name another.
struct RepriceCase {
    const char* what;
    const char* type;
    const char* side;
    const char* qty;
    const char* price;
    std::vector<std::pair<const char*, const char*>> holding;
    // Points at one of the lists above, which outlive the case table.
    const Parts* own_parts;
};

}  // namespace

// The day-trade routine may price one trade several times; the give-back
// before each closing must undo exactly what the closing before took, so
// the holding and its lines together always keep their starting figures.
TEST_F(ClosingTest, RepricingLeavesHoldingsAsAfterOnePricing) {
    // Several rows are chosen so that a share ends in a half. If line and holding were each
    // rounded on their own, both would go up: a fee of 105 would split into 53 + 53 = 106, and
    // interest of 21 into 11 + 11 = 22. One side must therefore be the remainder of the other.
    const RepriceCase cases[] = {
            {"short cover, part of a holding",
             "券",
             "買",
             "1000",
             "95",
             {{"tQr", "3000"},
              {"trade_price", "100"},
              {"trade_amt", "300000"},
              {"tDep", "270000"},
              {"tAss", "299100"},
              {"dep_int", "30"},
              {"ass_int", "60"},
              {"deal_fee", "213"},
              {"deal_tax", "900"},
              {"ms_fee", "240"},
              {"cost", "270000"}},
             &kShortParts},
            {"short cover, whole holding with interest",
             "券",
             "買",
             "1000",
             "95",
             {{"tQr", "1000"},
              {"trade_price", "100"},
              {"trade_amt", "100000"},
              {"tDep", "90000"},
              {"tAss", "99549"},
              {"dep_int", "12"},
              {"ass_int", "25"},
              {"interest", "37"},
              {"deal_fee", "71"},
              {"deal_tax", "300"},
              {"ms_fee", "80"},
              {"cost", "90000"}},
             &kShortParts},
            {"margin sell, part of a holding",
             "資",
             "賣",
             "1000",
             "55",
             {{"tQr", "3000"},
              {"trade_price", "50"},
              {"trade_amt", "150000"},
              {"tPr", "100000"},
              {"tPs", "50000"},
              {"interest", "300"},
              {"deal_fee", "106"},
              {"cost", "50106"}},
             &kMarginParts},
            // Fee share 105 x 1000 / 2000 = 52.5 and own funds 25000: the line
            // takes round(52.5) = 53 of the fee and round(25052.5) = 25053 of
            // the cost, so the holding keeps 105 - 53 = 52 and 100105 - 25053.
            {"margin sell, shares falling on a half",
             "資",
             "賣",
             "1000",
             "55",
             {{"tQr", "2000"},
              {"trade_price", "50"},
              {"trade_amt", "100000"},
              {"tPr", "50000"},
              {"tPs", "50000"},
              {"interest", "21"},
              {"deal_fee", "105"},
              {"cost", "100105"}},
             &kMarginParts},
            // 10 shares left at 10.05 are worth 100.5 with no loan left: the
            // line releases round(8100 - 100.5) = 8000, the holding keeps 100.
            {"margin sell, remaining amount on a half",
             "資",
             "賣",
             "1990",
             "11",
             {{"tQr", "2000"},
              {"trade_price", "10.05"},
              {"trade_amt", "20100"},
              {"tPr", "12000"},
              {"tPs", "8100"},
              {"deal_fee", "28"},
              {"cost", "8128"}},
             &kMarginParts},
            // 50 odd shares at 9.99 are 499.5: the line takes round(500.5).
            {"odd-share sell, amount on a half",
             "零",
             "賣",
             "50",
             "10",
             {{"trade_type", "現"},
              {"tQr", "1000"},
              {"trade_price", "9.99"},
              {"trade_amt", "9990"},
              {"deal_fee", "14"},
              {"cost", "10004"}},
             &kNoParts},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs empty stores, since the check below expects exactly one line for the
        // account. The account is added again after the reset.
        reset_account_world();
        add_test_account();
        auto rec = record({{"r_key", "20240501H"}, {"trade_type", c.type}, {"trade_date", "2024/05/01"}});
        // Runs after the type is set, so a case may replace it: the odd-share trade is of type 零,
        // but the holding it closes is 現.
        for (auto& [k, v] : c.holding) rec->set(k, v);
        // A copy taken before loading, because rec is moved away and pricing then changes the
        // stored row.
        const NameValue original = *rec;
        NameValue* h = load(std::move(rec));
        auto t = sell(c.type, c.side, c.qty, c.price);

        Parts parts = kCommonParts;
        parts.insert(parts.end(), c.own_parts->begin(), c.own_parts->end());
        // What the line took plus what the holding kept is what it had.
        auto nothing_lost_or_made = [&](int pricing) {
            auto l = lines();
            // A failure here leaves only the lambda; the test goes on with the next pricing.
            ASSERT_EQ(l.size(), 1u);
            for (auto& [field, part] : parts) {
                // A field paired with nullptr has no part on the line, so it must still equal its
                // starting figure. A short with interest 37 keeps 37 even when all its shares are
                // covered.
                int64_t taken = part ? account::whole(l[0]->get(part)) : 0;
                EXPECT_EQ(account::whole(h->get(field)) + taken, account::whole(original.get(field)))
                        << field << ", pricing " << pricing;
            }
        };

        MyRateInfo::instance()->cal_trade(t.get());
        // A copy, not the pointer: later pricings change the same row, and comparing it with
        // itself would prove nothing.
        const NameValue once = *h;
        nothing_lost_or_made(1);
        // The third pricing shows whether a give-back also works on a holding that has already
        // been through one.
        for (int pricing = 2; pricing <= 3; ++pricing) {
            MyRateInfo::instance()->cal_trade(t.get());
            EXPECT_EQ(figures_differing(*h, once), "") << "pricing " << pricing;
            // Equal holdings are not enough: the line is written anew each time and must still
            // make up the difference to the original.
            nothing_lost_or_made(pricing);
        }
    }
}
