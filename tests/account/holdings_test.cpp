// Open holdings, their summaries by stock and the detail lines of closings.
#include "account_fixture.h"

#include "account/DepInfoS.h"
#include "account/DetailInfo.h"
#include "account/RemainInfo.h"

using namespace acctest;

namespace {

// Exercises the three stores behind open positions: the holdings themselves (RemainInfo), their
// totals by account, stock and trade type (DepInfoS) and the lines of closed trades (DetailInfo).
// Records go in by table load (set_NV, set_NV_from_detail) or by fill (reply_update), and reback
// reverses an amount in either direction. The link between the stores is r_key: a summary lists
// the keys it has counted in det_str, each followed by a comma, and that list decides whether a
// loaded holding is counted. The stores are shared instances, so the tests rely on the fixture's
// set-up and on explicit resets for a clean start.
std::unique_ptr<NameValue> holding(const char* r_key, const char* type,
                                   std::initializer_list<std::pair<const char*, const char*>> pairs) {
    auto h = record(pairs);
    h->set("acc_mix", kAccMix);
    h->set("stock_id", "2330");
    h->set("r_key", r_key);
    h->set("trade_type", type);
    return h;
}

// Gives 2330 its own FEE and leaves 2317 without one. Neither has a TAX entry, so the
// short-holding test meets the default rate. The two accessors return shared instances, so what
// one call stores is seen by the next call in the same test.
class HoldingsTest : public AccountTest {
protected:
    void SetUp() override {
        AccountTest::SetUp();
        market.add_stock("2330", {{"FEE", "1.425"}, {"MT", "1"}});
        market.add_stock("2317", {{"MT", "1"}});
    }
    DepInfoS* sums() { return MyDepInfoS::instance(); }
    RemainInfo* remain() { return MyRemainInfo::instance(); }
};

}  // namespace

// set_NV_from_detail works on the record it is given as well as on the summary: the fee, cost and
// un_id are read back from the holding itself. Second row: 1000000 x 1.425 / 1000 = 1425, x 0.6 =
// 855, and the cost is the amount plus that fee, 1000855.
TEST_F(HoldingsTest, LoadedHoldingsGetAMissingFeeRecounted) {
    struct Case {
        const char* amount;
        const char* discount;
        const char* fee;
        const char* cost;
    } cases[] = {
            // 10000 x 1.425 / 1000 x 0.5 = 7.125, raised to the minimum 20.
            {"10000", "", "20", "10020"},
            {"1000000", "0.6", "855", "1000855"},
            // 29334 x 1.425 / 1000 x 0.5 = 20.90: the minimum first, then the cut.
            {"29334", "", "20", "29354"},
    };
    for (auto& c : cases) {
        reset_account_world();
        // Set after the reset, so that the row's own discount is the one in force. An empty text
        // counts as a discount of 0.5, as the third row shows: at full rate 29334 would give 41,
        // not 20.
        set_setting("FEE_DISCOUNT", c.discount);
        auto h = holding("K1", "現", {{"trade_amt", c.amount}, {"tQr", "1000"}});
        sums()->set_NV_from_detail(h.get());
        EXPECT_EQ(h->get("deal_fee"), c.fee) << c.amount;
        EXPECT_EQ(h->get("cost"), c.cost) << c.amount;
        // The summary key is account key, stock and trade type run together with no separator.
        EXPECT_EQ(h->get("un_id"), std::string(kBracc) + "2330現");
    }
    // A fee already there, even 0, is kept and the cost not recounted.
    reset_account_world();
    // The test is on whether the field has text, not on its number: "0" is a known fee, while an
    // absent field asks for a recount.
    auto kept = holding("K1", "現", {{"trade_amt", "10000"}, {"deal_fee", "0"}, {"cost", "10000"}});
    sums()->set_NV_from_detail(kept.get());
    EXPECT_EQ(kept->get("deal_fee"), "0");
    EXPECT_EQ(kept->get("cost"), "10000");
}

// A short holding (券) gets its missing tax and short-selling fee from the traded amount: 100000 x
// 3 / 1000 = 300 and 100000 x 8 / 10000 = 80.
TEST_F(HoldingsTest, ShortHoldingGetsTaxAndShortFeeButKeepsItsCost) {
    auto h = record({{"acc_mix", kAccMix},
                     {"stock_id", "2317"},
                     {"r_key", "S1"},
                     {"trade_type", "券"},
                     {"trade_amt", "100000"},
                     {"cost", "90000"},
                     {"deal_fee", "71"}});
    sums()->set_NV_from_detail(h.get());
    // No TAX on the instrument: 3 per mille; no MS_FEE_R: 8 per ten thousand.
    EXPECT_EQ(h->get("deal_tax"), "300");
    EXPECT_EQ(h->get("ms_fee"), "80");
    // Unlike a cash holding with a missing fee, the cost is not rebuilt from amount and charges,
    // so the loaded 90000 has to survive.
    EXPECT_EQ(h->get("cost"), "90000");
}

// Loading is idempotent by key: a holding whose r_key is already in det_str adds nothing. The keys
// are chosen so that a plain substring search would go wrong in both directions, at the end of an
// entry and at its start.
TEST_F(HoldingsTest, SummaryAddsHoldingsOnceByWholeKey) {
    // The longer key goes in first; in the other order "K1" would not yet be part of anything
    // listed and the case would prove nothing.
    auto a = holding("K12", "現", {{"tQr", "1000"}, {"trade_amt", "50000"}, {"deal_fee", "36"}, {"cost", "50036"}});
    auto b = holding("K1", "現", {{"tQr", "1000"}, {"trade_amt", "52000"}, {"deal_fee", "37"}, {"cost", "52037"}});
    sums()->set_NV_from_detail(a.get());
    // "K1" is part of "K12," but not listed: it must still be added.
    sums()->set_NV_from_detail(b.get());
    sums()->set_NV_from_detail(b.get());  // loaded again: unchanged
    // The pointer is kept and read again after the third load, so a summary has to be updated in
    // place and not replaced.
    NameValue* s = sums()->get_dep(kBracc, "2330", "現");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->get("tQr"), "2000");
    EXPECT_EQ(s->get("trade_amt"), "102000");
    // The average is recomputed from the totals, 102000 / 2000 = 51, and written with two
    // decimals; it is not an average of the holdings' prices.
    EXPECT_EQ(s->get("trade_price"), "51.00");
    EXPECT_EQ(s->get("deal_fee"), "73");
    EXPECT_EQ(s->get("cost"), "102073");
    EXPECT_EQ(s->get("det_str"), "K12,K1,");
    // "1," ends the entry "K1," but is no entry of its own.
    auto c = holding("1", "現", {{"tQr", "1000"}, {"trade_amt", "51000"}, {"deal_fee", "36"}, {"cost", "51036"}});
    // Searching for "1," alone would find it inside "K1," and drop these 1000 shares. An entry has
    // to begin at the start of the list or just after a comma.
    sums()->set_NV_from_detail(c.get());
    EXPECT_EQ(s->get("tQr"), "3000");
    EXPECT_EQ(s->get("det_str"), "K12,K1,1,");
}

// A closing with act -1 takes off quantity, quantity x price, fee and net_pay. Here 250000 - 2000
// x 50 = 150000, 100 - 40 = 60 and 250100 - 100040 = 150060. What is left of the holding, rstQ,
// decides whether its key stays listed.
TEST_F(HoldingsTest, ClosedQuantityComesOffTheSummary) {
    auto h = holding(
            "K1", "現",
            {{"tQr", "5000"}, {"trade_amt", "250000"}, {"deal_fee", "100"}, {"cost", "250100"}, {"trade_price", "50"}});
    sums()->set_NV_from_detail(h.get());
    RecordingForm form;
    // Registered after the load, so the single message counted below comes from the closing alone.
    sums()->reg(&form, kBracc);
    // A partial line (rstQ 3000): quantity, amount, fee and cost go down,
    // the key stays listed.
    auto line = holding("K1", "現",
                        {{"deal_quantity", "2000"},
                         {"trade_price", "50"},
                         {"deal_fee", "40"},
                         {"net_pay", "100040"},
                         {"rstQ", "3000"}});
    sums()->reply_update(line.get(), -1);
    NameValue* s = sums()->get_dep(kBracc, "2330", "現");
    EXPECT_EQ(s->get("tQr"), "3000");
    EXPECT_EQ(s->get("trade_amt"), "150000");
    EXPECT_EQ(s->get("deal_fee"), "60");
    EXPECT_EQ(s->get("cost"), "150060");
    EXPECT_EQ(s->get("det_str"), "K1,");
    // A change to a summary that already exists is marked "U" for the forms that receive it.
    EXPECT_EQ(s->get("AddUpd"), "U");
    ASSERT_EQ(form.got.size(), 1u);
    EXPECT_EQ(form.got[0].get("data_type"), "DepInfoS");
    // Quantity down to 0: no average price.
    line->set("deal_quantity", "3000");
    // With nothing left of the holding its key leaves det_str. The summary record itself stays,
    // with a blank price because there is no quantity to divide by.
    line->set("rstQ", "0");
    sums()->reply_update(line.get(), -1);
    EXPECT_EQ(s->get("trade_price"), "");
    EXPECT_EQ(s->get("det_str"), "");
    // The form is a local whose address the shared store was given, so it is taken off before it
    // goes out of scope.
    sums()->un_reg(&form);
}

// The fills of a day list their keys in det_str by whole entry, whether the
// summary came from the table load or from a fill: a key already listed is
// refused, a key that is part of a listed one is not, and a closed key can
// come back (at the end).
TEST_F(HoldingsTest, FillsListTheirKeysOnceByWholeKey) {
    // Each fill is 1000 shares and carries no rstQ, so a closing built from it counts as a full
    // one and removes its key.
    auto fill = [](const char* key) {
        return holding(key, "現",
                       {{"tQr", "1000"}, {"deal_quantity", "1000"}, {"trade_price", "50"}, {"net_pay", "50036"}});
    };
    // The rows are one running sequence on one summary, not separate cases: det and tQr are the
    // state after that step, so inserting or moving a row changes the expectations after it. The
    // quantity moves by act x 1000 whether or not the key list changes; closing the unlisted R2
    // still takes 3000 down to 2000.
    struct Step {
        const char* key;
        int act;
        const char* det;
        const char* tQr;
    } steps[] = {
            {"R12", 1, "R12,", "1000"},     // a new summary
            {"R1", 1, "R12,R1,", "2000"},   // part of "R12," but not listed
            {"R1", 1, "R12,R1,", "3000"},   // listed: the quantity moves, the list not
            {"R2", -1, "R12,R1,", "2000"},  // closing a key never listed
            {"R12", -1, "R1,", "1000"},     // closed
            {"R12", 1, "R1,R12,", "2000"},  // back, at the end
            {"R1", -1, "R12,", "1000"},
    };
    for (const Step& st : steps) {
        auto f = fill(st.key);
        sums()->reply_update(f.get(), st.act);
        NameValue* s = sums()->get_dep(kBracc, "2330", "現");
        ASSERT_NE(s, nullptr) << st.key;
        EXPECT_EQ(s->get("det_str"), st.det) << st.key << " " << st.act;
        EXPECT_EQ(s->get("tQr"), st.tQr) << st.key << " " << st.act;
    }
    // The keys a loaded summary lists are known to the fills too.
    sums()->clear_data();
    // The load writes L1 into det_str, and the fill that follows has to find it there; otherwise
    // the list would read "L1,L1," and one closing would leave an entry behind.
    auto loaded = holding("L1", "現", {{"tQr", "1000"}, {"trade_amt", "50000"}});
    sums()->set_NV_from_detail(loaded.get());
    auto again = fill("L1");
    sums()->reply_update(again.get(), 1);
    EXPECT_EQ(sums()->get_dep(kBracc, "2330", "現")->get("det_str"), "L1,");
    auto closed = fill("L1");
    sums()->reply_update(closed.get(), -1);
    EXPECT_EQ(sums()->get_dep(kBracc, "2330", "現")->get("det_str"), "");
}

// reback reads different fields by direction. With -1 it takes off a holding's own tQr, cost, tPr,
// tPs and interest; with 1 it adds a closing line's deal_quantity, pb_cost, pb_mbp, pb_ps and
// pb_int to those same totals.
TEST_F(HoldingsTest, RebackTakesAHoldingOffAndPutsALineBack) {
    auto h = holding("M1", "資",
                     {{"tQr", "1000"},
                      {"trade_amt", "50000"},
                      {"deal_fee", "36"},
                      {"cost", "20036"},
                      {"tPr", "30000"},
                      {"tPs", "20000"},
                      {"interest", "10"}});
    sums()->set_NV_from_detail(h.get());
    EXPECT_TRUE(sums()->reback(h.get(), -1));
    NameValue* s = sums()->get_dep(kBracc, "2330", "資");
    // The emptied summary shows "0" for the price too, whereas a closing through reply_update
    // leaves it blank.
    for (const char* f : {"tQr", "trade_amt", "deal_fee", "cost", "trade_price", "tPr", "tPs", "interest"})
        EXPECT_EQ(s->get(f), "0") << f;
    EXPECT_EQ(s->get("det_str"), "");
    // The first call removed M1 from the list, so a repeat is refused and the totals are not taken
    // off twice.
    EXPECT_FALSE(sums()->reback(h.get(), -1));  // no longer listed

    auto line = holding("M1", "資",
                        {{"deal_quantity", "400"},
                         {"trade_amt", "20000"},
                         {"deal_fee", "14"},
                         {"pb_cost", "8014"},
                         {"pb_mbp", "12000"},
                         {"pb_ps", "8000"},
                         {"pb_int", "4"}});
    // The line's names map onto the summary's: pb_cost 8014 becomes cost and pb_mbp 12000 becomes
    // tPr. The key is listed again at the same time.
    EXPECT_TRUE(sums()->reback(line.get(), 1));
    EXPECT_EQ(s->get("tQr"), "400");
    EXPECT_EQ(s->get("cost"), "8014");
    EXPECT_EQ(s->get("tPr"), "12000");
    EXPECT_EQ(s->get("det_str"), "M1,");
    // Still listed (a partly closed holding): amounts added all the same.
    EXPECT_TRUE(sums()->reback(line.get(), 1));
    // Being listed blocks a second load but not a second give-back: 400 + 400 = 800, with the key
    // still listed once.
    EXPECT_EQ(s->get("tQr"), "800");
    EXPECT_EQ(s->get("det_str"), "M1,");
}

// set_NV takes the caller's pointer by reference and empties it only when the record is accepted.
// A null result means refused, and the caller still owns the record.
TEST_F(HoldingsTest, LoadedHoldingIsMergedOrRefusedWithClearOwnership) {
    auto first = holding("K1", "現", {{"tQr", "1000"}, {"cost", "1"}});
    NameValue* stored = remain()->set_NV(first);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(first, nullptr);
    // The account key is derived from acc_mix on the way in; the record arrived without bracc.
    EXPECT_EQ(stored->get("bracc"), kBracc);
    auto again = holding("K1", "現", {{"tQr", "800"}});
    // A known key is merged into the stored record, so pointers handed out earlier stay good.
    // Fields the newcomer lacks keep their value, as cost does here, and the newcomer itself is
    // used up.
    EXPECT_EQ(remain()->set_NV(again), stored);
    EXPECT_EQ(again, nullptr);
    EXPECT_EQ(stored->get("tQr"), "800");
    EXPECT_EQ(stored->get("cost"), "1");

    // Both an account and an r_key are needed to file a holding; each of the two records lacks one
    // of them.
    auto no_account = record({{"r_key", "K2"}});
    EXPECT_EQ(remain()->set_NV(no_account), nullptr);
    EXPECT_NE(no_account, nullptr);
    auto no_key = record({{"bracc", kBracc}});
    EXPECT_EQ(remain()->set_NV(no_key), nullptr);
    EXPECT_NE(no_key, nullptr);
}

TEST_F(HoldingsTest, FillsOpenHoldingsAndOddSharesAreHeldAsCash) {
    // The remaining quantity tQr decides, not the traded one: with 0 left, a fill of 1000 shares
    // opens neither a holding nor a summary.
    auto zero = holding("F0", "現", {{"tQr", "0"}, {"deal_quantity", "1000"}, {"agQ", "1000"}});
    remain()->reply_update(zero.get());
    EXPECT_EQ(remain()->get_acc_remain(kBracc, "", "", "", ""), nullptr);
    EXPECT_EQ(sums()->get_dep(kBracc, "2330", "現"), nullptr);

    auto odd = holding("F1", "零",
                       {{"tQr", "300"},
                        {"deal_quantity", "300"},
                        {"trade_price", "50"},
                        {"net_pay", "15020"},
                        {"deal_fee", "20"}});
    remain()->reply_update(odd.get());
    NameValue* h = remain()->get_holding("F1");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->get("trade_type"), "現");
    EXPECT_EQ(h->get("quantity"), "300");
    // The fill went only to the holdings store, which passes it on to the summary under the
    // converted type, so an odd lot (零) is counted with cash (現).
    NameValue* s = sums()->get_dep(kBracc, "2330", "現");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->get("tQr"), "300");

    // The same fill again, now with 200 shares: the old values come off,
    // the holding is overwritten (still cash) and the summary holds 200.
    odd->set("tQr", "200");
    odd->set("deal_quantity", "200");
    odd->set("net_pay", "10020");
    remain()->reply_update(odd.get());
    EXPECT_EQ(h->get("trade_type"), "現");
    // 300 comes off before 200 goes on. Adding alone would give 500.
    EXPECT_EQ(s->get("tQr"), "200");
    EXPECT_EQ(s->get("det_str"), "F1,");
}

// The arguments are account, stock, trade types, item type and date, and an empty filter lets
// everything through. The account is required: an empty or unknown one gives null, not an empty
// list.
TEST_F(HoldingsTest, ListingFiltersByStockTypeItemAndDate) {
    auto put = [&](const char* key, const char* stock, const char* type, const char* item, const char* date) {
        auto h = holding(key, type, {{"tQr", "1"}});
        h->set("stock_id", stock);
        h->set("item_type", item);
        h->set("trade_date", date);
        remain()->set_NV(h);
    };
    // Put in out of key order on purpose, so that "ABC" below shows the listing is sorted by
    // r_key.
    put("C", "2330", "現", "", "2024/05/01");
    put("A", "2330", "資", "整股", "2024/05/02");
    put("B", "2317", "券", "整股", "2024/05/02");
    auto keys = [](std::unique_ptr<HoldingList> l) {
        std::string s;
        if (!l) return std::string("null");
        for (NameValue* h : *l) s += h->get("r_key");
        return s;
    };
    EXPECT_EQ(keys(remain()->get_acc_remain(kBracc, "", "", "", "")), "ABC");
    EXPECT_EQ(keys(remain()->get_acc_remain(kBracc, "2330", "", "", "")), "AC");
    // The type filter is a set of characters: a holding passes if its type is one of them.
    EXPECT_EQ(keys(remain()->get_acc_remain(kBracc, "", "資券", "", "")), "AB");
    EXPECT_EQ(keys(remain()->get_acc_remain(kBracc, "", "資", "", "")), "A");
    EXPECT_EQ(keys(remain()->get_acc_remain(kBracc, "", "", "整股", "")), "AB");
    EXPECT_EQ(keys(remain()->get_acc_remain(kBracc, "", "", "", "2024/05/01")), "C");
    EXPECT_EQ(keys(remain()->get_acc_remain("9B029999999", "", "", "", "")), "null");
    EXPECT_EQ(keys(remain()->get_acc_remain("", "", "", "", "")), "null");
}

// A line can only be given back to a holding that is in the store; otherwise reback returns false.
TEST_F(HoldingsTest, LineOfAHoldingNeverLoadedIsNotGivenBack) {
    auto line = holding("NONE", "現", {{"deal_quantity", "100"}});
    EXPECT_FALSE(remain()->reback(line.get(), 1));
    // Decimal amounts read as 0 in whole-number sums.
    auto h = holding("K1", "現", {{"tQr", "100"}, {"cost", "1000"}});
    remain()->set_NV(h);
    auto l2 = holding("K1", "現", {{"deal_quantity", "50"}, {"pb_cost", "10.5"}});
    // The give-back still succeeds: the quantity goes 100 + 50 = 150, while "10.5" adds nothing to
    // the cost.
    EXPECT_TRUE(remain()->reback(l2.get(), 1));
    NameValue* stored = remain()->get_holding("K1");
    EXPECT_EQ(stored->get("tQr"), "150");
    EXPECT_EQ(stored->get("cost"), "1000");
}

// A detail line is identified by account, trade number pb_no and r_key. The second K1 line
// replaces the first, so the quantity is 200 and not 300, and K2 under the same trade is a line of
// its own.
TEST_F(HoldingsTest, DetailLinesMergeByTradeAndHoldingAndGiveBackOnce) {
    auto h = holding("K1", "現", {{"tQr", "500"}, {"trade_amt", "25000"}, {"deal_fee", "20"}, {"cost", "25020"}});
    NameValue* stored = remain()->set_NV(h);
    // The summary has to know the holding as well, as it would after a normal load.
    sums()->set_NV_from_detail(stored);
    auto line = [&](const char* key, const char* qty) {
        auto l = holding(key, "現", {{"pb_date", "2024/05/06"}, {"pb_no", "9A01S1"}, {"rstQ", "0"}});
        l->set("deal_quantity", qty);
        return l;
    };
    MyDetailInfo::instance()->set_NV(line("K1", "100"));
    MyDetailInfo::instance()->set_NV(line("K1", "200"));
    MyDetailInfo::instance()->set_NV(line("K2", "10"));
    auto lines = MyDetailInfo::instance()->lines_of(kBracc);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]->get("deal_quantity"), "200");

    // Stands for the state after the 200 shares were closed, so that giving them back returns to
    // 500.
    stored->set("tQr", "300");
    MyDetailInfo::instance()->reback(kBracc, "9A01S1");
    EXPECT_EQ(stored->get("tQr"), "500");
    // Zeroing the line is what makes the give-back happen once: a repeat adds 0, where it would
    // otherwise reach 700. A line whose holding is not found keeps its quantity.
    EXPECT_EQ(lines[0]->get("deal_quantity"), "0");
    EXPECT_EQ(lines[1]->get("deal_quantity"), "10");  // its holding is unknown
    MyDetailInfo::instance()->reback(kBracc, "9A01S1");
    EXPECT_EQ(stored->get("tQr"), "500");

    auto loose = std::make_unique<NameValue>();
    loose->set("pb_no", "X");
    MyDetailInfo::instance()->set_NV(std::move(loose));
    // Where the holdings store refuses a record without an account, a detail line is kept and
    // filed under the empty account.
    EXPECT_EQ(MyDetailInfo::instance()->lines_of("").size(), 1u);
}

// Holdings are looked up by account and key together: one r_key in two
// accounts opens two holdings, and a fill again overwrites its own account's.
TEST_F(HoldingsTest, OneKeyInTwoAccountsKeepsTwoHoldings) {
    const char* other_mix = "9A02-654321-0李大華";
    const std::string other = "9A026543210";
    // The quantity goes into both tQr, which the holding keeps, and deal_quantity, which the trade
    // reports. The account is overwritten afterwards because holding() sets the default one.
    auto fill = [&](const char* mix, const char* qty) {
        auto f = holding(
                "K1", "現",
                {{"tQr", qty}, {"deal_quantity", qty}, {"trade_price", "50"}, {"net_pay", "0"}, {"deal_fee", "0"}});
        f->set("acc_mix", mix);
        return f;
    };
    auto mine = fill(kAccMix, "1000");
    auto theirs = fill(other_mix, "2000");
    remain()->reply_update(mine.get());
    remain()->reply_update(theirs.get());
    auto quantities = [&](const std::string& bracc) {
        std::string out;
        // An account with no holdings gives a null list, which reads here as an empty text.
        if (auto list = remain()->get_acc_remain(bracc, "", "", "", ""))
            for (NameValue* h : *list) out += h->get("r_key") + "=" + h->get("tQr") + ";";
        return out;
    };
    EXPECT_EQ(quantities(kBracc), "K1=1000;");
    EXPECT_EQ(quantities(other), "K1=2000;");

    auto again = fill(kAccMix, "500");
    remain()->reply_update(again.get());
    EXPECT_EQ(quantities(kBracc), "K1=500;");
    EXPECT_EQ(quantities(other), "K1=2000;");
    // Taking off the old fill uses this account's 1000, not the other's 2000: 1000 - 1000 + 500 =
    // 500.
    EXPECT_EQ(sums()->get_dep(kBracc, "2330", "現")->get("tQr"), "500");
    EXPECT_EQ(sums()->get_dep(other, "2330", "現")->get("tQr"), "2000");
    EXPECT_EQ(sums()->get_dep(other, "2330", "現")->get("det_str"), "K1,");

    remain()->clear_data();
    EXPECT_EQ(quantities(kBracc), "");
    // After a clear the same fill has to open its holding afresh, not be taken for an overwrite of
    // the one dropped.
    remain()->reply_update(again.get());
    EXPECT_EQ(quantities(kBracc), "K1=500;");
}
