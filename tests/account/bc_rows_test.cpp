// Reply lines turned into rows without the network: field minimums, the
// inventory's stock list and bare columns, the margin-quota keys, the odd-lot
// rule by trade unit, the summary folds and the lines every tag skips.
#include <gtest/gtest.h>

#include "account/BCInfo.h"
#include "account/DepInfo.h"
#include "account_fixture.h"
#include "stores/StockMargin.h"

using namespace acctest;

namespace {

// "<l>" + n fields "f0,f1,..." + "</l>", with some columns replaced.
std::string line(std::size_t n, std::initializer_list<std::pair<std::size_t, const char*>> set = {}) {
    // Builds a reply line with numbered texts, so a value that lands in the wrong column is easy
    // to see: line(3, {{1, "x"}}) gives "<l>f0,x,f2</l>".
    std::vector<std::string> f;
    for (std::size_t i = 0; i < n; ++i) f.push_back("f" + std::to_string(i));
    // at throws for a column at or beyond n, so a wrong column number in a test stops it instead
    // of writing outside the vector.
    for (auto& [i, v] : set) f.at(i) = v;
    std::string out = "<l>";
    for (std::size_t i = 0; i < n; ++i) out += (i ? "," : "") + f[i];
    return out + "</l>";
}

}  // namespace

// Calls insertToList and add_row directly on a BCInfo of its own. gtest makes a new fixture for
// each test, so the lists in bc start empty, while the inventory and margin stores are singletons
// that live on from test to test.
class BCRows : public AccountTest {
protected:
    void SetUp() override {
        AccountTest::SetUp();
        add_test_account();
        // The margin store outlives the test, so it is emptied here; the size check in
        // MarginQuotaKeysAndUpdates counts on that.
        MyStockMargin::instance()->clear_data();
        // insertToList takes no account argument. These two settings name the account whose kBracc
        // and kAccMix the rows are expected to carry.
        set_setting("query_post_br", "9A01");
        set_setting("query_post_acc", "1234567");
    }
    // The store is shared with later tests, so its clear target goes back to every account.
    void TearDown() override { MyDepInfo::instance()->set_clear_bracc("ALL"); }

    BCInfo bc;
};

TEST_F(BCRows, LinesShortOfTheirTagsMinimumAreSkipped) {
    // minimum is the smallest field count that makes a row, and list is where the row must arrive.
    // The two differ for PFDet, which lists into TEMP, and for TodayPF, which lists into TodayPF
    // in mode 0 and into TEMP in mode 2.
    struct Case {
        const char* tag;
        std::size_t minimum;
        const char* list;
        int mode;
    } cases[] = {
            {"Dep", 17, "Dep", 0},       {"RemMB", 15, "RemMB", 0},   {"RemMS", 19, "RemMS", 0},
            {"RstSum", 23, "RstSum", 0}, {"RstDet", 18, "RstDet", 0}, {"TodayPF", 14, "TodayPF", 0},
            {"TodayPF", 14, "TEMP", 2},  {"PFDet", 19, "TEMP", 0},    {"PayNAG", 30, "PayNAG", 0},
            {"PayAG", 15, "PayAG", 0},   {"MTDet", 17, "MTDet", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " mode " + std::to_string(c.mode));
        // Two neighbouring cases share TEMP. Without this the rows of TodayPF in mode 2 would
        // still be there when PFDet expects an empty list.
        bc.clear_list(c.list);
        EXPECT_EQ(bc.insertToList(c.tag, line(c.minimum - 1), c.mode), 0);
        EXPECT_TRUE(bc.get_qry_list(c.list)->empty());
        // A second stock id keeps the inventory from folding the two lines.
        std::string two = line(c.minimum, {{2, "1101"}}) + line(c.minimum + 3, {{2, "1102"}});
        // Fields beyond the minimum do no harm: for Dep, lines of 17 and 20 fields both count,
        // after the line of 16 above gave nothing.
        EXPECT_EQ(bc.insertToList(c.tag, two, c.mode), 2);
        ASSERT_EQ(bc.get_qry_list(c.list)->size(), 2u);
        EXPECT_EQ(bc.get_qry_list(c.list)->front()->get("bracc"), kBracc);
        EXPECT_EQ(bc.get_qry_list(c.list)->front()->get("acc_mix"), kAccMix);
    }

    // The text is left without its "</l>" so that it can be closed twice: three fields here and
    // fourteen from the loop make 17, and ",17" added before the end mark makes the 18 that are
    // needed.
    std::string combined = "<l>X,合併,999999";
    for (int i = 3; i < 17; ++i) combined += "," + std::to_string(i);
    EXPECT_EQ(bc.insertToList("MTSum", combined + "</l>", 0), 0);  // 17 fields
    EXPECT_EQ(bc.insertToList("MTSum", combined + ",17</l>", 0), 1);
    EXPECT_EQ(bc.get_qry_list("MTSum")->front()->get("mbs_item"), "17");  // column 18 absent counts 0

    // Only the count is checked here, 19 fields against 20. What reaches the margin store is the
    // matter of MarginQuotaKeysAndUpdates.
    EXPECT_EQ(bc.insertToList("stock_margin_tbl", line(19), 0), 0);
    EXPECT_EQ(bc.insertToList("stock_margin_tbl", line(20), 0), 1);
}

TEST_F(BCRows, OnlyTheCombinedLineOfTheMaintenanceTotalIsRead) {
    // Columns 3 to 18, so each line below has 19 fields and none is dropped for its length. The
    // first three lines each break one condition, and the last shows that the id is compared by
    // its beginning.
    std::string tail;
    for (int i = 3; i < 19; ++i) tail += "," + std::to_string(i);
    std::string reply = "<l>XY,合併,999999" + tail + "</l>" +  // first field of two bytes
                        "<l>X,合計,999999" + tail + "</l>" +   // another word
                        "<l>X,合併,99999" + tail + "</l>" +    // another id
                        "<l>X,合併,9999990" + tail + "</l>";   // an id beginning 999999
    EXPECT_EQ(bc.insertToList("MTSum", reply, 0), 1);
    ASSERT_EQ(bc.get_qry_list("MTSum")->size(), 1u);
    EXPECT_EQ(bc.get_qry_list("MTSum")->front()->get("stock_id"), "9999990");
    // The item is the sum of columns 17 and 18: 17 + 18 = 35. With column 18 absent, the minimum
    // test gets 17.
    EXPECT_EQ(bc.get_qry_list("MTSum")->front()->get("mbs_item"), "35");
}

TEST_F(BCRows, InventoryLineWithoutAKindWordKeepsBareColumns) {
    // Column 1 holds the kind word. One that is not known gives no kind prefix, so column 4 is
    // stored as plain yQ and column 16 as plain tQ.
    EXPECT_EQ(bc.insertToList("Dep", line(17, {{1, "其他"}, {2, "2330"}, {4, "8"}, {16, "6"}}), 0), 1);
    const NameValue& r = *bc.get_qry_list("Dep")->front();
    EXPECT_EQ(r.get("yQ"), "8");
    EXPECT_EQ(r.get("tQ"), "6");
    EXPECT_EQ(r.get_pairs().count("trade_type"), 0u);
    // rfind with position 0 can match only at the start of the name, so this rules out the three
    // kind prefixes, including names that would have been filled with "0".
    for (const auto& [name, value] : r.get_pairs()) {
        EXPECT_NE(name.rfind("cd_", 0), 0u) << name;
        EXPECT_NE(name.rfind("mb_", 0), 0u) << name;
        EXPECT_NE(name.rfind("ms_", 0), 0u) << name;
    }
}

TEST_F(BCRows, InventoryStockListHoldsEachIdOnceAsAWholeEntry) {
    // Both 330 and 23 occur inside "2330,", so a plain substring search would take them for ids
    // already listed. The two lines of 2330 fold into one row, which is why four lines count as 3.
    std::string reply = line(17, {{1, "現股"}, {2, "2330"}}) + line(17, {{1, "融資"}, {2, "2330"}}) +
                        line(17, {{1, "現股"}, {2, "330"}}) + line(17, {{1, "現股"}, {2, "23"}});
    EXPECT_EQ(bc.insertToList("Dep", reply, 0), 3);
    EXPECT_EQ(MyDepInfo::instance()->get_stk_list(kBracc), "2330,330,23,");
}

TEST_F(BCRows, InventoryReplyWithoutUsableLinesStillTellsTheForms) {
    DepInfo* store = MyDepInfo::instance();
    // Puts a stock list in place first, so the empty list checked below can come only from the
    // reply. The form is registered after this call and therefore records just the message of
    // insertToList.
    store->reget(kBracc, "2330,");
    RecordingForm form;
    store->reg(&form, kBracc);
    EXPECT_EQ(bc.insertToList("Dep", line(16), 0), 0);
    // The form is a local object and the store outlives it, so it has to be taken out before the
    // test ends.
    store->un_reg(&form);
    EXPECT_EQ(store->get_stk_list(kBracc), "");
    ASSERT_EQ(form.got.size(), 1u);
    EXPECT_EQ(form.got[0].get("action"), "reget");
}

TEST_F(BCRows, MarginQuotaKeysAndUpdates) {
    StockMargin* store = MyStockMargin::instance();
    // A key is the branch, the finance code and the stock id run together, as in "9A01" + "F01" +
    // "2317". This row has "****" in place of the branch and must not be touched by a line for
    // 9A01.
    auto branch_wide = record({{"mbR", "50"}});
    store->set("****XX2330", branch_wide.release());
    auto older = record({{"mbR", "40"}, {"old_only", "kept"}});
    // The raw pointer is kept before release hands the row over. Comparing it later proves that
    // the row was updated in place, not replaced, so a field the reply does not carry survives.
    NameValue* older_ptr = older.get();
    store->set("9A01F012317", older.release());

    // An empty last field is a field: a line of twenty whose finance code
    // is empty is filed under "XX", as a longer one is.
    std::string reply = line(20, {{0, "2330"}, {4, "60"}, {19, ""}}) + line(21, {{0, "2330"}, {4, "60"}, {19, ""}}) +
                        line(20, {{0, "2317"}, {4, "70"}, {19, "F01"}}) +
                        line(20, {{0, "123456789"}, {19, "F01"}});  // a 16-character key: counted, not filed
    EXPECT_EQ(bc.insertToList("stock_margin_tbl", reply, 0), 4);

    NameValue* filed = store->get_exact("9A01XX2330");
    ASSERT_TRUE(filed);
    EXPECT_EQ(filed->get("mbR"), "60");
    EXPECT_EQ(filed->get("fno"), "XX");
    EXPECT_EQ(store->get_exact("****XX2330")->get("mbR"), "50");
    EXPECT_EQ(store->get_exact("9A01F012317"), older_ptr);  // updated in place
    EXPECT_EQ(older_ptr->get("mbR"), "70");
    EXPECT_EQ(older_ptr->get("old_only"), "kept");
    EXPECT_EQ(store->get_exact("9A01F01123456789"), nullptr);
    // Two rows were put in beforehand and one is new. The lines of 20 and 21 fields for 2330 share
    // the key "9A01XX2330" and so make a single row.
    EXPECT_EQ(store->size(), 3u);
}

TEST_F(BCRows, CashSettlementBelowOneTradeUnitIsOddLot) {
    // The limit is the stock's own trade unit: with 100 for 2888, a quantity of 100 is a whole lot
    // and 99 an odd one. Empty or unreadable quantities count as 0 and so fall below any unit.
    market.set_unit("2888", 100);
    struct Case {
        const char* stock;
        const char* qty;
        const char* kind;
    } cases[] = {
            {"2330", "500", "零"}, {"2330", "1000", "現"}, {"9999", "999", "零"},  // unknown stock: 1000
            {"2888", "100", "現"}, {"2888", "99", "零"},   {"2330", "", "零"},    {"2330", "abc", "零"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stock) + " x " + c.qty);
        bc.clear_list("PayNAG");
        bc.insertToList("PayNAG", line(30, {{2, "現股"}, {3, "B"}, {4, c.stock}, {6, c.qty}}), 0);
        ASSERT_EQ(bc.get_qry_list("PayNAG")->size(), 1u);
        const NameValue& r = *bc.get_qry_list("PayNAG")->front();
        EXPECT_EQ(r.get("trade_type"), c.kind);
        // The kind is part of the key, so odd lots and whole lots of one stock are kept apart when
        // the summary folds by un_id.
        EXPECT_EQ(r.get("un_id"), std::string(kBracc) + c.kind + "買" + c.stock);
    }
}

TEST_F(BCRows, SettlementCostProfitAndRatio) {
    // The cost is the net amount without its minus sign, tp_net_pay is cost plus profit, and the
    // ratio is profit over cost in percent: -150 and 30 give 150, 180 and 20.00. A cost of zero or
    // below leaves the ratio empty.
    struct Case {
        const char* net;
        const char* profit;
        const char* cost;
        const char* tp_net_pay;
        const char* ratio;
    } cases[] = {
            {"-150", "30", "150", "180", "20.00"},
            {"150", "-30", "150", "120", "-20.00"},
            {"0", "30", "0", "30", ""},
            {"", "30", "", "30", ""},
            {"--5", "1", "-5", "-4", ""},  // one minus sign comes off; the rest stays negative
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.net) + " / " + c.profit);
        bc.clear_list("PayNAG");
        bc.insertToList("PayNAG", line(30, {{2, "融券"}, {4, "2330"}, {18, c.net}, {20, c.profit}}), 0);
        const NameValue& r = *bc.get_qry_list("PayNAG")->front();
        EXPECT_EQ(r.get("net_amt"), c.net);
        EXPECT_EQ(r.get("cost"), c.cost);
        EXPECT_EQ(r.get("tp_net_pay"), c.tp_net_pay);
        EXPECT_EQ(r.get("profit_ratio"), c.ratio);
    }
}

TEST_F(BCRows, DayTradeSettlementLinesAreNotListed) {
    std::string reply = line(30, {{2, "現沖"}, {4, "2330"}}) + line(30, {{2, "資沖"}, {4, "2330"}}) +
                        line(30, {{2, "現股"}, {4, "2330"}, {6, "1000"}});
    // Only the cash line is counted. The day-trade lines must stay out of the summary as well as
    // the list, or they would add to its totals.
    EXPECT_EQ(bc.insertToList("PayNAG", reply, 0), 1);
    EXPECT_EQ(bc.get_qry_list("PayNAG")->size(), 1u);
    EXPECT_EQ(bc.get_qry_list("PayNAGSum")->size(), 1u);
}

TEST_F(BCRows, SummaryOfZeroTotalQuantityNeverDivides) {
    // The first row of a key goes into the summary with its texts as received.
    std::string first = line(30, {{2, "融券"}, {4, "2330"}, {6, "0"}, {7, "12.345"}, {18, "0"}});
    // Same key as the first row, with an empty quantity, so the folded total is 0 + 0. No average
    // price can be worked out from that, and the price of the first row stays.
    std::string second = line(30, {{2, "融券"}, {4, "2330"}, {6, ""}, {7, "13"}, {18, "0"}});
    EXPECT_EQ(bc.insertToList("PayNAG", first, 0), 1);
    EXPECT_EQ(bc.get_qry_list("PayNAGSum")->front()->get("trade_price"), "12.345");
    EXPECT_EQ(bc.insertToList("PayNAG", second, 0), 1);
    const NameValue& s = *bc.get_qry_list("PayNAGSum")->front();
    EXPECT_EQ(s.get("trade_price"), "12.345");
    EXPECT_EQ(s.get("tQr"), "0");
    EXPECT_EQ(s.get("profit_ratio"), "");
    // Folding touches only the summary; both rows remain in the list itself.
    EXPECT_EQ(bc.get_qry_list("PayNAG")->size(), 2u);
}

TEST_F(BCRows, RealisedLinesOfAnotherModeGoNowhere) {
    // Modes 0 and 2 have a list to go to. In other modes a line that is long enough still counts
    // as nothing.
    EXPECT_EQ(bc.insertToList("TodayPF", line(14), 1), 0);
    EXPECT_EQ(bc.insertToList("TodayPF", line(14), 3), 0);
    EXPECT_TRUE(bc.get_qry_list("TodayPF")->empty());
    EXPECT_TRUE(bc.get_qry_list("TEMP")->empty());
}

TEST_F(BCRows, TagsWithoutRowsAndRowsWithoutAList) {
    // Thirty fields meet the largest minimum of the first test, so it is the tag and not the
    // length that yields no rows.
    EXPECT_EQ(bc.insertToList("BillDet", line(30), 0), 0);
    EXPECT_EQ(bc.insertToList("MTCal", line(30), 0), 0);
    for (const char* t : {"Dep", "RstSum", "RstDet", "PayNAG", "PayAG", "TEMP", "MTDet", "MTSum", "TodayPF"})
        EXPECT_TRUE(bc.get_qry_list(t)->empty()) << t;

    for (const char* t : {"PayNAGSum", "AGPFSum", "BillDet", ""}) {
        auto row = record({{"un_id", "x"}});
        // A refused row stays with the caller, unlike a folded one, which add_row takes although
        // it returns false too.
        EXPECT_FALSE(bc.add_row(t, row)) << t;
        ASSERT_TRUE(row) << t;  // still the caller's
    }
}

TEST_F(BCRows, InventoryRowsFoldByKeyAndTheStoreGetsEveryKind) {
    auto cash =
            record({{"un_id", "K"}, {"bracc", kBracc}, {"stock_id", "2330"}, {"trade_type", "現"}, {"cd_B_yQ", "5"}});
    auto margin =
            record({{"un_id", "K"}, {"bracc", kBracc}, {"stock_id", "2330"}, {"trade_type", "資"}, {"mb_yQ", "2"}});
    // True means a new list row, false here means the row was folded into one with the same un_id.
    // In the fold the fields of both kinds are joined, kinds never received are filled with "0",
    // and trade_type is that of the later row.
    EXPECT_TRUE(bc.add_row("Dep", cash));
    EXPECT_FALSE(bc.add_row("Dep", margin));
    EXPECT_FALSE(margin);
    ASSERT_EQ(bc.get_qry_list("Dep")->size(), 1u);
    const NameValue& r = *bc.get_qry_list("Dep")->front();
    EXPECT_EQ(r.get("cd_B_yQ"), "5");
    EXPECT_EQ(r.get("mb_yQ"), "2");
    EXPECT_EQ(r.get("ms_tQ_1"), "0");
    EXPECT_EQ(r.get("trade_type"), "資");
    // The inventory store holds both kinds of the stock, as the list does.
    EXPECT_EQ(MyDepInfo::instance()->get(kBracc, "2330", "cd_B_yQ"), "5");
    EXPECT_EQ(MyDepInfo::instance()->get(kBracc, "2330", "mb_yQ"), "2");
    EXPECT_EQ(MyDepInfo::instance()->get(kBracc, "2330", "ms_tQ_1"), "0");
}

TEST_F(BCRows, ListWithoutLineEndsIsOneLine) {
    // These are 15 fields, the minimum of PayAG, with no "</l>" to split at, so the whole text is
    // read as one line.
    EXPECT_EQ(bc.insertToList("PayAG", "<l>2024/05/06,X,2603,長榮,1000,150,155,213,220,465,0,4102,A1,B2,現沖", 0), 1);
    EXPECT_EQ(bc.get_qry_list("PayAG")->front()->get("trade_date"), "2024/05/06");
    // Three characters come off a line without "<l>", never part of one.
    EXPECT_EQ(bc.insertToList("PayAG", "長榮長2024/05/06,X,2603,長榮,1000,150,155,213,220,465,0,4102,A1,B2,現沖", 0),
              1);
    EXPECT_EQ(bc.get_qry_list("PayAG")->back()->get("trade_date"), "2024/05/06");
}
