// The inventory rows: storing with explicit ownership, the scope account,
// the data stamp, replies, the after-close recompute and the roll-over.
#include "account_fixture.h"

#include "account/AccInfo.h"
#include "account/DepInfo.h"
#include "platform/Files.h"

using namespace acctest;

namespace {

// The tests put inventory rows for an account into the store, feed it replies, a recompute or a
// roll-over, and read the row's text fields back. SetUp stamps the inventory with 2024/05/03
// first, since a reply dated on the stamp is skipped and the default reply is dated 2024/05/06.
// row() returns the store's own record, so later changes show through that pointer until the row
// is removed. The scope account, stock lists, done flags and stamp live in the store beside the
// rows and outlast single calls.
class DepInfoTest : public AccountTest {
protected:
    void SetUp() override {
        AccountTest::SetUp();
        add_test_account("F01", "Y");
        // cdAG on the stock, together with the account's own, lets shares bought today count as
        // orderable. 6488 differs in MT, and the roll-over test relies on its row being left
        // alone.
        market.add_stock("2330", {{"MT", "1"}, {"cdAG", "Y"}, {"stock_name", "台積電"}});
        market.add_stock("6488", {{"MT", "7"}});
        dep = MyDepInfo::instance();
        // Inventory downloaded after the close of 2024/05/03.
        dep->chk_dep_date(1, "2024/05/03", "15:00:00");
    }
    // Seeds the cash fields with 0 before applying the pairs. The store must answer stored, not
    // merged, which means one call per stock until the rows are cleared. Ownership passes to the
    // store, hence the lookup for the return value.
    NameValue* row(std::initializer_list<std::pair<const char*, const char*>> pairs, const char* stock = "2330") {
        auto r = record({{"bracc", kBracc}, {"acc_mix", kAccMix}});
        r->set("stock_id", stock);
        for (const char* f : {"cd_B_o", "cd_S_o", "cd_B_t", "cd_S_t", "cd_B_yQ", "cd_B_tQ", "cd_cost"}) r->set(f, "0");
        for (auto& [k, v] : pairs) r->set(k, v);
        EXPECT_EQ(dep->set_NV(r), DepInfo::Stored::stored);
        return dep->get_row(kBracc, stock);
    }
    // Builds a reply in which nothing moves unless the pairs say so. odr_quan and tra_quan are
    // changes in ordered and traded shares; reply_quan is the change in orderable shares, negative
    // when an order takes them.
    bool reply(std::initializer_list<std::pair<const char*, const char*>> pairs) {
        auto r = record({{"acc_mix", kAccMix},
                         {"stock_id", "2330"},
                         {"expire_date", "2024/05/06"},
                         {"trade_type", "現"},
                         {"commit_time", "10:00:00"},
                         {"reply_quan", "0"},
                         {"odr_quan", "0"},
                         {"tra_quan", "0"}});
        for (auto& [k, v] : pairs) r->set(k, v);
        return dep->reply_update(r.get());
    }
    DepInfo* dep = nullptr;
};

}  // namespace

TEST_F(DepInfoTest, StoringMakesOwnershipExplicit) {
    row({{"cd_S_close_o", "7"}});
    // Same account and stock, so the given fields overwrite the stored row and the fields missing
    // here, such as cd_S_close_o, survive. The caller's pointer ends up null after a merge too.
    auto again = record({{"bracc", kBracc}, {"stock_id", "2330"}, {"cd_B_yQ", "3000"}});
    EXPECT_EQ(dep->set_NV(again), DepInfo::Stored::merged);
    EXPECT_EQ(again, nullptr);
    EXPECT_EQ(dep->get(kBracc, "2330", "cd_B_yQ"), "3000");
    EXPECT_EQ(dep->get(kBracc, "2330", "cd_S_close_o"), "7");

    auto short_key = record({{"acc_mix", "9A01-12345"}, {"stock_id", "2330"}});
    EXPECT_EQ(dep->set_NV(short_key), DepInfo::Stored::refused);
    ASSERT_NE(short_key, nullptr);  // the caller keeps it

    // A scope account makes the store refuse rows of other accounts. The refused record stays with
    // the caller, so the same one can be stored once the scope is ALL.
    dep->set_bracc("9B029999999");
    auto other = record({{"bracc", kBracc}, {"stock_id", "2317"}});
    EXPECT_EQ(dep->set_NV(other), DepInfo::Stored::refused);
    EXPECT_NE(other, nullptr);
    dep->set_clear_bracc("ALL");
    EXPECT_EQ(dep->set_NV(other), DepInfo::Stored::stored);
}

TEST_F(DepInfoTest, ClearingByScope) {
    row({{"cd_B_yQ", "5000"}, {"cd_S_close_o", "3"}, {"trans_date", "2024/05/03"}});
    dep->reget(kBracc, "2330,");
    dep->set_done_flag("盤", 1);
    dep->set_bracc(kBracc);
    // Clearing one account keeps its row: the balance goes to 0 and trans_date empties, but
    // cd_S_close_o and the done flag remain.
    dep->clear_data();
    NameValue* r = dep->get_row(kBracc, "2330");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->get("cd_B_yQ"), "0");
    EXPECT_EQ(r->get("cd_S_close_o"), "3");
    EXPECT_EQ(r->get("trans_date"), "");
    EXPECT_EQ(dep->get_done_flag("盤"), 1);

    dep->set_bracc("ALL");
    // With scope ALL the rows themselves go, so pointers from get_row must not be used afterwards.
    // Done flags fall to 0, while the stock list stays.
    dep->clear_data();
    EXPECT_EQ(dep->get_row(kBracc, "2330"), nullptr);
    EXPECT_EQ(dep->get_done_flag("盤"), 0);
    EXPECT_EQ(dep->get_stk_list(kBracc), "2330,");
}

TEST_F(DepInfoTest, StockListsAndDoneFlags) {
    dep->reget("9A011111111", "2330,2317,");
    dep->reget("9A012222222", "2303,");
    EXPECT_EQ(dep->get_stk_list("全部"), "2330,2317,2303,");
    EXPECT_EQ(dep->get_stk_list("9A013333333"), "");
    dep->set_done_flag("零", 1);
    // No flag is kept for this kind: setting it has no effect and it still reads 0.
    EXPECT_EQ(dep->get_done_flag("零"), 0);
    dep->set_done_flag("整", 1);
    EXPECT_EQ(dep->get_done_flag("整"), 1);
}

TEST_F(DepInfoTest, DataStampTakesRepublicYearsAndDatesEarlyInventoryBack) {
    struct Case {
        const char *date, *time, *dep_d, *dep_t;
    } cases[] = {
            // Made today before the window's end: as of the previous trading day.
            {"0113/05/06", "10:15:00", "2024/05/03", "10:15:00"},
            {"0113/05/06", "15:10:00", "2024/05/06", "15:10:00"},
            {"2024/05/06", "14:30:00", "2024/05/06", "14:30:00"},
            // A malformed time empties dep_t, which then sorts below B_ET.
            {"2024/05/06", "1510", "2024/05/03", ""},
    };
    for (auto& c : cases) {
        // Needed for each case: a stamp does not move back to an older date, so the 2024/05/06
        // left by the third case would otherwise block the fourth's 2024/05/03. Republic years add
        // 1911: 113 becomes 2024.
        dep->reset_session();
        dep->chk_dep_date(1, c.date, c.time);
        EXPECT_EQ(dep->get_dep_stamp(1), c.dep_d) << c.date << " " << c.time;
        EXPECT_EQ(dep->get_dep_time(), c.dep_t) << c.date << " " << c.time;
    }
    // An older date keeps dep_d but replaces dep_t.
    dep->reset_session();
    dep->chk_dep_date(1, "2024/05/06", "15:00:00");
    dep->chk_dep_date(1, "2024/05/02", "16:00:00");
    EXPECT_EQ(dep->get_dep_stamp(1), "2024/05/06");
    EXPECT_EQ(dep->get_dep_time(), "16:00:00");
    EXPECT_EQ(dep->get_dep_stamp(2), "");
}

TEST_F(DepInfoTest, OrderRepliesMoveTheOrderableQuantity) {
    NameValue* r = row({{"cd_B_yQ", "5000"}, {"cd_B_tQ", "5000"}});
    // Dated on the inventory date: already in the download.
    EXPECT_FALSE(
            reply({{"expire_date", "2024/05/03"}, {"buy_sell", "賣"}, {"reply_quan", "-3000"}, {"odr_quan", "3000"}}));
    EXPECT_EQ(r->get("cd_B_tQ"), "5000");
    EXPECT_FALSE(reply({{"buy_sell", "賣"}}));  // all three quantities 0

    EXPECT_TRUE(reply({{"buy_sell", "賣"}, {"reply_quan", "-3000"}, {"odr_quan", "3000"}}));
    EXPECT_EQ(r->get("cd_B_tQ"), "2000");
    EXPECT_EQ(r->get("cd_S_o"), "3000");
    // Cancelling sends the same figures with opposite signs, which brings both fields back to
    // where they began: 2000 + 3000 and 3000 - 3000.
    EXPECT_TRUE(reply({{"buy_sell", "賣"}, {"reply_quan", "3000"}, {"odr_quan", "-3000"}}));
    EXPECT_EQ(r->get("cd_B_tQ"), "5000");
    EXPECT_EQ(r->get("cd_S_o"), "0");
    // A buy order changes no orderable quantity.
    EXPECT_TRUE(reply({{"buy_sell", "買"}, {"reply_quan", "-1000"}, {"odr_quan", "1000"}}));
    EXPECT_EQ(r->get("cd_B_tQ"), "5000");
    EXPECT_EQ(r->get("cd_B_o"), "1000");
}

TEST_F(DepInfoTest, RepliesThatApplyNothingDoNotCount) {
    EXPECT_FALSE(reply({{"buy_sell", ""}, {"odr_quan", "1000"}}));
    EXPECT_FALSE(reply({{"acc_mix", "9A01-12345"}, {"buy_sell", "買"}, {"odr_quan", "1000"}}));
    // An unknown trade type still shows the row but counts nothing.
    RecordingForm form;
    dep->reg(&form, "ALL");
    EXPECT_FALSE(reply({{"trade_type", "X"}, {"buy_sell", "買"}, {"odr_quan", "1000"}}));
    ASSERT_EQ(form.got.size(), 1u);
    EXPECT_EQ(form.got[0].get("update_id"), "Reply");
    dep->un_reg(&form);
}

TEST_F(DepInfoTest, TradesUpdateCostAverageAndBalance) {
    // A buy on an empty row: cost 1000 x 50.5, average 50.50.
    EXPECT_TRUE(reply({{"buy_sell", "買"}, {"tra_quan", "1000"}, {"tra_pri", "50.5"}}));
    // The reply itself created the row, so it can be looked up only now; the stock name comes from
    // the market data.
    NameValue* r = dep->get_row(kBracc, "2330");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->get("update_id"), "Reply");
    EXPECT_EQ(r->get("stock_name"), "台積電");
    EXPECT_EQ(r->get("cd_B_t"), "1000");
    EXPECT_EQ(r->get("cd_cost"), "50500");
    EXPECT_EQ(r->get("cd_aP"), "50.50");
    EXPECT_EQ(r->get("cd_B_tQ_1"), "1000");
    // Day trading allowed for the account and the stock: 0 + 1000 - 0.
    EXPECT_EQ(r->get("cd_B_tQ"), "1000");
}

TEST_F(DepInfoTest, SellingYesterdaysWholeBalanceEmptiesCost) {
    NameValue* r = row({{"cd_B_yQ", "2000"}, {"cd_cost", "100000"}, {"cd_B_yAP", "50"}});
    // Yesterday's 2000 less 2000 sold leaves no shares, and cost and average then become empty
    // text rather than 0; the balance itself does read 0.
    EXPECT_TRUE(reply({{"buy_sell", "賣"}, {"tra_quan", "2000"}, {"tra_pri", "55"}}));
    EXPECT_EQ(r->get("cd_aP"), "");
    EXPECT_EQ(r->get("cd_cost"), "");
    EXPECT_EQ(r->get("cd_B_tQ_1"), "0");
}

TEST_F(DepInfoTest, ZeroCostWithABalanceIsKept) {
    NameValue* r = row({{"cd_B_yQ", "2000"}, {"cd_cost", "0"}});
    // The 2000 shares held have no cost on record. Adding 1000 x 55 would spread one purchase over
    // 3000 shares, 18.33 each, so the cost stays at 0; a buy into an empty row does set it.
    EXPECT_TRUE(reply({{"buy_sell", "買"}, {"tra_quan", "1000"}, {"tra_pri", "55"}}));
    EXPECT_EQ(r->get("cd_cost"), "0");
    EXPECT_EQ(r->get("cd_aP"), "0.00");
    EXPECT_EQ(r->get("cd_B_tQ_1"), "3000");
}

TEST_F(DepInfoTest, OrderWindowsMarkAfterCloseAndOddLotOrders) {
    struct Case {
        const char *type, *time, *o, *close_o, *rev_o;
    } cases[] = {
            {"零", "10:00:00", "100", "", "100"},
            {"零", "14:00:00", "100", "", ""},
            {"現", "13:45:00", "100", "100", ""},
            {"現", "14:30:00", "100", "", ""},  // above "14:30" as text
    };
    for (auto& c : cases) {
        // Starts each case with no row. Otherwise row() would report merged, and the 100 in
        // cd_S_rev_o from the first case would survive into the second, which expects it empty.
        SetUp();
        NameValue* r = row({});
        EXPECT_TRUE(reply({{"trade_type", c.type},
                           {"buy_sell", "賣"},
                           {"commit_time", c.time},
                           {"odr_quan", "100"},
                           {"reply_quan", "-100"}}));
        EXPECT_EQ(r->get("cd_S_o"), c.o) << c.type << c.time;
        EXPECT_EQ(r->get("cd_S_close_o"), c.close_o) << c.type << c.time;
        EXPECT_EQ(r->get("cd_S_rev_o"), c.rev_o) << c.type << c.time;
    }
}

TEST_F(DepInfoTest, MarginAndShortFamilies) {
    NameValue* r = row({{"mb_yQ", "3000"},
                        {"mb_tQ", "3000"},
                        {"mb_cost", "90000"},
                        {"mb_yAP", "30"},
                        {"ms_yQ", "0"},
                        {"ms_tQ", "0"}});
    EXPECT_TRUE(reply({{"trade_type", "資"}, {"buy_sell", "賣"}, {"reply_quan", "-1000"}, {"odr_quan", "1000"}}));
    EXPECT_EQ(r->get("mb_tQ"), "2000");
    // Margin sell trade: cost 90000 - 1000 x 30; balance 3000 - 1000.
    EXPECT_TRUE(reply({{"trade_type", "資"}, {"buy_sell", "賣"}, {"tra_quan", "1000"}, {"tra_pri", "33"}}));
    // The cost falls by yesterday's average, not by the sale price: 33 a share would leave 57000.
    // The new average is 60000 / 2000.
    EXPECT_EQ(r->get("mb_cost"), "60000");
    EXPECT_EQ(r->get("mb_aP"), "30.00");
    EXPECT_EQ(r->get("mb_tQ_1"), "2000");
    // A short sell adds to the short cost; the cover order moves ms_tQ.
    EXPECT_TRUE(reply({{"trade_type", "券"}, {"buy_sell", "賣"}, {"tra_quan", "1000"}, {"tra_pri", "40"}}));
    EXPECT_EQ(r->get("ms_cost"), "40000");
    EXPECT_EQ(r->get("ms_tQ_1"), "1000");
    EXPECT_TRUE(reply({{"trade_type", "券"}, {"buy_sell", "買"}, {"reply_quan", "-1000"}, {"odr_quan", "1000"}}));
    // For shorts the buy is the closing side, so its order lowers ms_tQ. Today's short sale did
    // not raise that figure, and it may go below 0: 0 - 1000.
    EXPECT_EQ(r->get("ms_tQ"), "-1000");
}

TEST_F(DepInfoTest, AfterCloseRecompute) {
    NameValue* r = row({{"cd_B_yQ", "5000"},
                        {"cd_S_t", "1000"},
                        {"cd_S_close_o", "500"},
                        {"cd_S_rev_o", "0"},
                        {"cd_B_t", "1000"},
                        {"mb_yQ", "2000"},
                        {"mb_S_t", "500"}});
    RecordingForm form;
    dep->reg(&form, "9B029999999");
    // Works from yesterday's balance and today's figures, not from the stored cd_B_tQ, so it can
    // be run again, as below. Margin fields the row lacks count as 0: 2000 - 500 = 1500.
    dep->do_close_dep();
    // 5000 - 1000 - 500 - 0, plus today's 1000 bought (day trading allowed).
    EXPECT_EQ(r->get("cd_B_tQ"), "4500");
    EXPECT_EQ(r->get("mb_tQ"), "1500");
    EXPECT_EQ(dep->get_done_flag("盤"), 1);
    ASSERT_EQ(form.got.size(), 1u);  // the reget message reaches every form
    EXPECT_EQ(form.got[0].get("action"), "reget");
    dep->un_reg(&form);

    MyAccInfo::instance()->set_value(kBracc, "cdAG", "N");
    dep->do_close_dep();
    // Without the account's permission the 1000 bought today drops out: 5000 - 1000 - 500.
    EXPECT_EQ(r->get("cd_B_tQ"), "3500");
}

TEST_F(DepInfoTest, DailyRollOverThenRebooksReservationOrders) {
    NameValue* r = row({{"cd_B_yQ", "5000"},
                        {"cd_B_t", "2000"},
                        {"cd_S_t", "1000"},
                        {"cd_S_o", "1000"},
                        {"cd_S_close_o", "5"},
                        {"mb_S_close_o", "9"}});
    NameValue* emerging = row({{"cd_B_yQ", "100"}, {"cd_B_t", "50"}}, "6488");
    auto reservation = record({{"acc_mix", kAccMix},
                               {"stock_id", "2330"},
                               {"item_type", "整股"},
                               {"response_code", "S1"},
                               {"expire_date", "2024/05/07"},
                               {"trade_type", "現"},
                               {"buy_sell", "賣"},
                               {"commit_time", "15:00:00"},
                               {"reply_quan", "-1000"},
                               {"odr_quan", "1000"},
                               {"tra_quan", "0"}});
    // A copy that differs only in its response code and must not be rebooked. If it were, cd_S_o
    // would come to 2000 and cd_B_tQ to 4000.
    auto plain = std::make_unique<NameValue>(*reservation);
    plain->set("response_code", "00");
    std::vector<NameValue*> book{reservation.get(), plain.get()};
    account::hooks().all_orders = [&] { return book; };

    dep->do_Reserve_dep("整");
    // 5000 + 2000 - 1000, then the reservation order's 1000 taken off again.
    EXPECT_EQ(r->get("cd_B_yQ"), "6000");
    EXPECT_EQ(r->get("cd_B_tQ_1"), "6000");
    EXPECT_EQ(r->get("cd_B_tQ"), "5000");
    // The same 1000 as before, but newly booked: the roll-over sets the field to 0 and then adds
    // the reservation order. Rebooking first would lose it to the clearing.
    EXPECT_EQ(r->get("cd_S_o"), "1000");
    for (const char* f : {"cd_B_o", "cd_B_t", "cd_S_close_o", "cd_S_rev_o", "cd_S_t"}) EXPECT_EQ(r->get(f), "0") << f;
    EXPECT_EQ(r->get("mb_S_close_o"), "9");
    // Rolling this row would have made it 100 + 50 = 150.
    EXPECT_EQ(emerging->get("cd_B_yQ"), "100");
    EXPECT_EQ(dep->get_done_flag("整"), 1);

    dep->set_done_flag("整", 0);
    dep->do_Reserve_dep("盤");
    EXPECT_EQ(dep->get_done_flag("整"), 0);
    EXPECT_EQ(r->get("cd_B_yQ"), "6000");
}

TEST_F(DepInfoTest, DebugLogSpellsTheRecomputeAndTheRollOver) {
    set_setting("DEBUG_DEP", "Y");
    DepInfo logged;  // reads its switch when created
    set_setting("DEBUG_DEP", "");
    logged.chk_dep_date(1, "2024/05/03", "15:00:00");
    auto r = record({{"bracc", kBracc},
                     {"acc_mix", kAccMix},
                     {"stock_id", "2330"},
                     {"cd_B_yQ", "5000"},
                     {"cd_B_t", "1000"},
                     {"cd_S_t", "1000"},
                     {"cd_S_close_o", "500"},
                     {"cd_S_rev_o", "0"},
                     {"mb_yQ", "2000"},
                     {"mb_B_t", "0"},
                     {"mb_S_t", "500"},
                     {"mb_S_close_o", "0"},
                     {"mb_S_rev_o", "0"},
                     {"ms_yQ", "300"},
                     {"ms_B_t", "100"},
                     {"ms_S_t", "0"},
                     {"ms_B_close_o", "0"},
                     {"ms_B_rev_o", "0"}});
    ASSERT_EQ(logged.set_NV(r), DepInfo::Stored::stored);
    logged.do_close_dep();
    logged.do_Reserve_dep("整");
    std::string log;
    ASSERT_TRUE(platform::read_file(platform::path_under_base("log/20240506_dep_info.log"), log));
    const std::string acc = kBracc;
    // The recompute line prints 4500 beside terms that make 3500: the 1000 bought today is in the
    // result but not among the terms. In the roll-over a margin sale lowers the balance, 2000 + 0
    // - 500 = 1500, while for shorts the buy does, 300 - 100 + 0 = 200.
    for (const std::string& part : {
                 std::string(", cd(4500) = 5000-1000-500-0, mb(1500) = 2000-500-0-0, ms(200) = 300-100-0-0\n"),
                 " (ori), id= 2330, bracc= " + acc +
                         ", (cd Y/B/S)= 5000, 1000, 1000, (mb Y/B/S)= 2000, 0, 500, (ms Y/B/S)= 300, 100, 0\n",
                 " (rev), id= 2330, bracc= " + acc + ", (cdYQ)= 5000, (mbYQ)= 1500, (msYQ)= 200\n",
         })
        EXPECT_NE(log.find(part), std::string::npos) << part << "\n" << log;
}

TEST_F(DepInfoTest, RowMessagesFollowTheFilter) {
    row({{"cd_B_yQ", "5000"}});
    RecordingForm mine, other, all;
    dep->reg(&mine, kBracc);
    dep->reg(&other, "9B029999999");
    dep->reg(&all, "ALL");
    EXPECT_TRUE(reply({{"buy_sell", "買"}, {"odr_quan", "1000"}}));
    EXPECT_EQ(mine.got.size(), 1u);
    EXPECT_EQ(other.got.size(), 0u);
    EXPECT_EQ(all.got.size(), 1u);
    EXPECT_EQ(mine.got[0].get("data_type"), "DepInfo");
    dep->reget(kBracc, "2330,");
    // A row change goes to forms whose filter matches and to ALL, but a reget reaches this form
    // too, although the account is not its own.
    EXPECT_EQ(other.got.size(), 1u);
    dep->un_reg(&mine);
    dep->un_reg(&other);
    dep->un_reg(&all);
}
