// The order book: registrations and delivery, queries, the order merge
// through its cases, the trade merge with its sums and totals, the
// day-trade pairing and the clearing.
#include "account/account_fixture.h"

#include "account/AGInfo.h"
#include "account/AccInfo.h"
#include "account/BCInfo.h"
#include "account/DepInfo.h"
#include "account/Money.h"
#include "account/SumTrade.h"
#include "core/Helpers.h"
#include "platform/Files.h"
#include "platform/Forms.h"
#include "trade/RtReply.h"

#include <filesystem>
#include <stdexcept>

using namespace acctest;

namespace {

const char* const kAccMix2 = "9A02-654321-0李四";
const char* const kBracc2 = "9A026543210";

// An order row as the feed's intake builds it.
std::unique_ptr<NameValue> order(const std::string& order_no, const std::string& code, int Q, int D = 0, int T = 0,
                                 const char* acc_mix = kAccMix) {
    auto r = std::make_unique<NameValue>();
    std::string bracc = account::acc_key(acc_mix);
    r->set("acc_mix", acc_mix);
    r->set("bracc", bracc);
    r->set("unique_no", bracc + order_no);
    r->set("order_number", order_no);
    r->set("stock_id", "2330");
    r->set("buy_sell", "買");
    r->set("trade_type", "現");
    r->set("item_type", "整股");
    r->set("quantity", std::to_string(Q));
    r->set("delete_quantity", std::to_string(D));
    r->set("deal_quantity", std::to_string(T));
    r->set("response_code", code);
    r->set("quoted_price", "50.00");
    r->set("tid_no", "T0001" + order_no.substr(order_no.size() - 1));
    r->set("trade_tid_no", "A123" + order_no.substr(order_no.size() - 1) + "0");
    r->set("expire_date", "2024/05/06");
    r->set("commit_time", "09:10:00");
    r->set("from", "Reply");
    return r;
}

// A fill of order A123<n>0 as the intake builds it.
std::unique_ptr<NameValue> fill(const std::string& transaction, int order_digit, int qty, const std::string& price,
                                const char* type = "現", const char* side = "買", const char* time = "09:30:00") {
    auto r = std::make_unique<NameValue>();
    std::string ttid = "A123" + std::to_string(order_digit) + "0";
    r->set("acc_mix", kAccMix);
    r->set("bracc", kBracc);
    r->set("branchid", "9A01");
    r->set("stock_id", "2330");
    r->set("trade_tid_no", ttid);
    r->set("tid_no", "T0001" + std::to_string(order_digit));
    r->set("buy_sell", side);
    r->set("trade_type", type);
    r->set("item_type", "整股");
    r->set("deal_quantity", std::to_string(qty));
    r->set("trade_price", price);
    r->set("trade_date", "2024/05/06");
    r->set("trade_time", time);
    r->set("transation_no", transaction);
    r->set("uno", std::string(kBracc) + "2330" + ttid + side + transaction);
    r->set("from", "Reply");
    return r;
}

class Throwing : public IFormBase {
public:
    void Update_Form(NameValue*) override { throw std::runtime_error("form failed"); }
};

class BookTest : public AccountTest {
protected:
    void SetUp() override {
        AccountTest::SetUp();
        set_setting("OK_CODE", "");
        add_test_account();
        market.add_stock("2330", {{"MT", "1"}, {"cdAG", "Y"}});
        book.reg("ORDER", &orders, "ALL");
        book.reg("TRADE", &trades, "ALL");
        book.reg("TRADEHIST", &fills, "ALL");
    }
    void TearDown() override {
        for (const char* t : {"ORDER", "TRADE", "TRADEHIST"}) {
            book.un_reg(t, &orders);
            book.un_reg(t, &trades);
            book.un_reg(t, &fills);
        }
    }
    // Hands a row to the merge; returns what the caller still holds.
    std::unique_ptr<NameValue> merge(std::unique_ptr<NameValue> row) {
        book.add_order(row);
        return row;
    }
    NameValue* stored(const std::string& order_no) { return book.get_record("ORDER", std::string(kBracc) + order_no); }

    RtReply book;
    RecordingForm orders, trades, fills;
};

}  // namespace

TEST_F(BookTest, FormsReceiveRowsOfTheAccountsInTheirFilter) {
    RecordingForm one, both, none, twice;
    book.reg("ORDER", &one, kBracc);
    book.reg("ORDER", &both, std::string(kBracc) + "," + kBracc2);
    book.reg("ORDER", &none, "9A0399999990");
    book.reg("ORDER", &twice, "9A0399999990");
    book.reg("ORDER", &twice, kBracc2);  // the second registration only changes the filter
    EXPECT_EQ(book.registration_count("ORDER"), 5u);

    auto a = order("0001", "00", 1000);
    auto b = order("0002", "00", 2000, 0, 0, kAccMix2);
    auto nobody = order("0003", "00", 1000);
    nobody->set("bracc", "");
    nobody->set("acc_mix", "");
    merge(std::move(a));
    merge(std::move(b));
    merge(std::move(nobody));

    EXPECT_EQ(one.got.size(), 1u);
    EXPECT_EQ(both.got.size(), 2u);
    EXPECT_EQ(none.got.size(), 0u);
    ASSERT_EQ(twice.got.size(), 1u);
    EXPECT_EQ(twice.got[0].get("unique_no"), std::string(kBracc2) + "0002");
    EXPECT_EQ(twice.got[0].get("data_type"), "RtReply_ORDER");
    EXPECT_EQ(orders.got.size(), 3u);  // "ALL" takes rows without an account too

    for (IFormBase* f : std::initializer_list<IFormBase*>{&one, &both, &none, &twice}) book.un_reg("ORDER", f);
    book.reg("FOO", &one, "ALL");
    EXPECT_EQ(book.registration_count("FOO"), 0u);
}

TEST_F(BookTest, AFormLeavingDuringADeliveryIsNotCalledAgain) {
    struct Leaver : IFormBase {
        RtReply* book;
        IFormBase* other;
        int calls = 0;
        void Update_Form(NameValue*) override {
            ++calls;
            book->un_reg("ORDER", other);
            book->un_reg("ORDER", this);
        }
    };
    RecordingForm later;
    Leaver leaver;
    leaver.book = &book;
    leaver.other = &later;
    book.un_reg("ORDER", &orders);
    book.reg("ORDER", &leaver, "ALL");
    book.reg("ORDER", &later, "ALL");
    merge(order("0001", "00", 1000));
    EXPECT_EQ(leaver.calls, 1);
    EXPECT_TRUE(later.got.empty());
    book.reg("ORDER", &orders, "ALL");
}

TEST_F(BookTest, ListsSelectByAccountFilterAndStock) {
    merge(order("0001", "00", 1000));
    auto other_stock = order("0002", "00", 1000);
    other_stock->set("stock_id", "2317");
    merge(std::move(other_stock));
    auto by_mix = order("0003", "00", 1000, 0, 0, kAccMix2);
    by_mix->set("bracc", "");  // the account key comes from acc_mix
    merge(std::move(by_mix));

    EXPECT_EQ(book.get_list("ORDER", "9A01-123456-7", "").size(), 2u);
    EXPECT_EQ(book.get_list("ORDER", "ALL", "2330").size(), 2u);
    EXPECT_EQ(book.get_list("ORDER", kBracc2, "").size(), 1u);
    EXPECT_TRUE(book.get_list("NEWS", "ALL", "").empty());
    EXPECT_EQ(book.get_record("NEWS", std::string(kBracc) + "0001"), nullptr);
    EXPECT_NE(stored("0001"), nullptr);
}

TEST_F(BookTest, NewOrdersAreStoredWithTheirOpenQuantityChange) {
    struct Case {
        const char* code;
        int Q, D, T;
        const char* reply_quan;
        const char* odr_quan;
        const char* trade_flag;
        const char* del_flag;
    };
    const Case cases[] = {
            {"32", 5000, 0, 0, "-5000", "5000", "未成", "有效"},  // in the default OK list
            {"00", 5000, 0, 2000, "-5000", "5000", "部成", "有效"},
            {"00", 3000, 3000, 0, "0", "0", "未成", "全刪"},
            {"S1", 2000, 0, 0, "-2000", "2000", "", ""},   // reservation
            {"99", 5000, 0, 0, "0", "0", "未成", "有效"},  // refused: kept, no change
            {"0", 5000, 0, 0, "0", "0", "未成", "有效"},   // "0" is no code of the list, only part of "02"
    };
    int n = 0;
    for (const Case& c : cases) {
        std::string no = "00" + std::to_string(10 + n++);
        auto left = merge(order(no, c.code, c.Q, c.D, c.T));
        EXPECT_EQ(left, nullptr) << c.code;
        NameValue* r = stored(no);
        ASSERT_NE(r, nullptr) << c.code;
        EXPECT_EQ(r->get("kill"), "0");
        EXPECT_EQ(r->get("AddUpd"), "A");
        EXPECT_EQ(r->get("reply_quan"), c.reply_quan) << c.code;
        EXPECT_EQ(r->get("odr_quan"), c.odr_quan) << c.code;
        EXPECT_EQ(r->get("tra_quan"), "0");
        EXPECT_EQ(r->get("rst_quan"), std::to_string(c.Q - c.T - c.D)) << c.code;
        EXPECT_EQ(r->get("trade_flag"), c.trade_flag) << c.code;
        EXPECT_EQ(r->get("del_flag"), c.del_flag) << c.code;
    }
    EXPECT_EQ(orders.got.size(), std::size(cases));
    // The inventory took the accepted ones: 5000 + 5000 + 2000 ordered, 3000 - 3000.
    EXPECT_EQ(MyDepInfo::instance()->get(kBracc, "2330", "cd_B_o"), "12000");
}

TEST_F(BookTest, SendingMessageOfAnS0OrderIsLengthened) {
    auto r = order("0001", "S0", 1000);
    r->set("response_msg", "委託資料傳送中...");
    merge(std::move(r));
    EXPECT_EQ(stored("0001")->get("response_msg"), "委託資料傳送中，請再與營業員確認委託");
    EXPECT_EQ(stored("0001")->get("source_name"), "");  // no label while sending
}

TEST_F(BookTest, KnownOrdersMergeByTheirCodes) {
    struct Case {
        const char* name;
        const char* stored_code;
        int stored_D;
        const char* code;
        int D;
        const char* from;
        const char* price;
        bool changes;
        const char* reply_quan;  // on the stored row after the merge
    };
    const Case cases[] = {
            {"partial delete", "00", 0, "00", 2000, "Reply", "50.00", true, "2000"},
            {"repeat of the same reply", "00", 0, "00", 0, "Reply", "50.00", false, "-5000"},
            {"price change only", "00", 0, "00", 0, "Reply", "51.00", true, "0"},
            {"table download always counts", "00", 0, "00", 0, "query", "50.00", true, "0"},
            {"accepted, codes differ", "S1", 0, "32", 1000, "Reply", "50.00", true, "1000"},
            {"failed after sending", "S0", 0, "99", 0, "Reply", "50.00", true, "5000"},
            {"failed reservation", "S1", 0, "99", 0, "Reply", "50.00", true, "5000"},
            {"delete being sent, from the feed", "00", 0, "D0", 0, "Reply", "50.00", false, "-5000"},
            {"delete being sent, from the sending", "00", 0, "D0", 0, "URL", "50.00", true, ""},
            {"S0 after a stored 00", "00", 0, "S0", 0, "Reply", "50.00", false, "-5000"},
            {"S0 after a reservation", "S1", 0, "S0", 0, "Reply", "50.00", true, "0"},
    };
    for (const Case& c : cases) {
        book.clear_data("ALL");
        merge(order("0001", c.stored_code, 5000, c.stored_D));
        std::size_t before = orders.got.size();
        auto r = order("0001", c.code, 5000, c.D);
        r->set("from", c.from);
        r->set("quoted_price", c.price);
        NameValue* given = r.get();
        auto left = merge(std::move(r));
        ASSERT_EQ(left.get(), given) << c.name;  // never taken: the caller deletes it
        EXPECT_EQ(left->get("kill"), "1") << c.name;
        NameValue* s = stored("0001");
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(orders.got.size() - before, c.changes ? 1u : 0u) << c.name;
        EXPECT_EQ(s->get("reply_quan"), c.reply_quan) << c.name;
        if (c.changes) {
            EXPECT_EQ(s->get("response_code"), c.code) << c.name;
            EXPECT_EQ(s->get("AddUpd"), "U") << c.name;
        }
    }
}

TEST_F(BookTest, ChangeRecordsAndRowsDuringAClearAreReturned) {
    auto change = order("0001", "00", 1000);
    change->set("trade_type", "改");
    auto left = merge(std::move(change));
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->get("kill"), "1");
    EXPECT_EQ(book.order_count(), 0u);
    EXPECT_TRUE(orders.got.empty());
}

TEST_F(BookTest, AMergeEnteredAgainFromAFormLeavesTheRowWithItsCaller) {
    struct Reentrant : IFormBase {
        RtReply* book;
        std::unique_ptr<NameValue> second;
        bool taken = true;
        void Update_Form(NameValue*) override {
            if (second) taken = book->add_order(second);
        }
    } form;
    form.book = &book;
    form.second = order("0002", "00", 1000);
    book.reg("ORDER", &form, "ALL");
    merge(order("0001", "00", 1000));
    EXPECT_FALSE(form.taken);
    ASSERT_NE(form.second, nullptr);  // not lost, not stored
    EXPECT_EQ(book.order_count(), 1u);
    book.un_reg("ORDER", &form);
}

TEST_F(BookTest, NumberPairsAreLookedUpBothWays) {
    merge(order("0001", "00", 1000));
    EXPECT_EQ(book.lookup_no("9A01A12310", 0), "9A01T00011");
    EXPECT_EQ(book.lookup_no("9A01T00011", 1), "9A01A12310");
    EXPECT_EQ(book.lookup_no("9A01A99990", 0), "");
}

TEST_F(BookTest, FillsAreKeptOnceSummedAndWrittenIntoTheirOrder) {
    merge(order("0001", "00", 5000));
    // The same fill from the feed and the trade table.
    auto first = fill("00000001", 1, 1000, "50.00");
    ASSERT_TRUE(book.add_trade(first));
    auto again = fill("00000001", 1, 1000, "50.00");
    again->set("from", "query");
    EXPECT_TRUE(book.add_trade(again));
    EXPECT_EQ(again, nullptr);
    auto second = fill("00000002", 1, 2000, "50.00");
    book.add_trade(second);
    auto dearer = fill("00000003", 1, 1000, "51.00");
    book.add_trade(dearer);

    EXPECT_EQ(book.tradehist_count(), 3u);
    ASSERT_EQ(book.trade_count(), 2u);
    NameValue* at50 = book.get_record("TRADE", "9A01A12310");
    NameValue* at51 = book.get_record("TRADE", "9A01A12311");
    ASSERT_NE(at50, nullptr);
    ASSERT_NE(at51, nullptr);
    EXPECT_EQ(at50->get("deal_quantity"), "3000");
    EXPECT_EQ(at50->get("tAmt"), "150000");
    EXPECT_EQ(at50->get("AddUpd"), "U");
    EXPECT_EQ(at50->get("trade_tid_no"), "A12310");
    EXPECT_EQ(at51->get("trade_tid_no"), "A12311");
    EXPECT_EQ(MySumTrade::instance()->get(std::string(kBracc) + "2330現bQ"), 4000);

    NameValue* o = stored("0001");
    EXPECT_EQ(o->get("deal_quantity"), "4000");
    EXPECT_EQ(o->get("trade_price"), "50.25");  // (150000 + 51000) / 4000
    EXPECT_EQ(o->get("rst_quan"), "1000");
    EXPECT_EQ(o->get("AddUpd"), "UT");
    EXPECT_EQ(fills.got.size(), 3u);
    EXPECT_EQ(fills.got[2].get("seq"), "3");
    EXPECT_EQ(MyDepInfo::instance()->get(kBracc, "2330", "cd_B_t"), "4000");
}

TEST_F(BookTest, TwelvePricesOfOneOrderAllReachTheOrder) {
    merge(order("0001", "00", 20000));
    for (int i = 0; i < 12; ++i) {
        auto f = fill("0000010" + std::to_string(i), 1, 1000, std::to_string(50 + i) + ".00");
        book.add_trade(f);
    }
    EXPECT_EQ(book.trade_count(), 12u);
    NameValue* slot11 = book.get_record("TRADE", "9A01A123111");
    ASSERT_NE(slot11, nullptr);
    EXPECT_EQ(slot11->get("trade_tid_no"), "A123111");
    EXPECT_EQ(stored("0001")->get("deal_quantity"), "12000");
    EXPECT_EQ(stored("0001")->get("rst_quan"), "8000");
}

TEST_F(BookTest, AFillBeforeItsOrderCountsWhenTheNextFillComes) {
    auto early = fill("00000001", 1, 1000, "50.00");
    book.add_trade(early);
    merge(order("0001", "00", 3000));
    EXPECT_EQ(stored("0001")->get("deal_quantity"), "0");
    auto later = fill("00000002", 1, 1000, "52.00");
    book.add_trade(later);
    EXPECT_EQ(stored("0001")->get("deal_quantity"), "2000");
    EXPECT_EQ(stored("0001")->get("trade_price"), "51.00");
}

TEST_F(BookTest, AFillOfAnUnpricedTradeTypeIsStillBookedAndShown) {
    auto f = fill("00000001", 1, 1000, "50.00", "X");
    book.add_trade(f);
    EXPECT_EQ(book.tradehist_count(), 1u);
    EXPECT_EQ(MySumTrade::instance()->get(std::string(kBracc) + "2330XbQ"), 1000);
    ASSERT_EQ(trades.got.size(), 1u);
    EXPECT_EQ(trades.got[0].get("data_type"), "RtReply_TRADE");
}

TEST_F(BookTest, CashDayTradesPairEarlierBuysWithLaterSells) {
    MyAccInfo::instance()->clear_data();
    add_test_account("F01", "Y");
    merge(order("0001", "00", 3000));
    auto buy = fill("00000001", 1, 3000, "50.00", "現", "買", "09:01:00");
    book.add_trade(buy);
    auto early_sell = fill("00000002", 2, 1000, "51.00", "現", "賣", "09:00:30");
    auto sell1 = fill("00000003", 3, 1000, "51.00", "現", "賣", "09:05:00");
    auto sell2 = fill("00000004", 4, 2000, "52.00", "現", "賣", "09:06:00");
    book.add_trade(early_sell);
    book.add_trade(sell1);
    book.add_trade(sell2);

    const std::string acc = kBracc;
    auto buys = book.ag_legs(acc + "2330CB");
    auto sells = book.ag_legs(acc + "2330CS");
    ASSERT_EQ(buys.size(), 1u);
    ASSERT_EQ(sells.size(), 3u);
    EXPECT_EQ(buys[0]->get("agQ"), "3000");
    EXPECT_EQ(sells[0]->get("agQ"), "0");  // sold before the buy: no day trade
    EXPECT_EQ(sells[1]->get("agQ"), "1000");
    EXPECT_EQ(sells[2]->get("agQ"), "2000");
    EXPECT_NE(MyAGInfo::instance()->get(acc + "C2330A12310A12330"), nullptr);
    EXPECT_NE(MyAGInfo::instance()->get(acc + "C2330A12310A12340"), nullptr);
    EXPECT_EQ(MyAGInfo::instance()->get(acc + "C2330A12310A12320"), nullptr);
    EXPECT_EQ(buys[0]->get("tQr"), "0");  // costed with all of it day-traded
}

TEST_F(BookTest, MarginDayTradesPairCheapestBuyWithDearestShortSale) {
    auto legs = {fill("1", 1, 1000, "10.00", "資", "買"), fill("2", 2, 1000, "11.00", "資", "買"),
                 fill("3", 3, 1000, "12.00", "券", "賣"), fill("4", 4, 1000, "10.50", "券", "賣")};
    for (auto& l : legs) {
        auto row = std::make_unique<NameValue>(*l);
        book.add_trade(row);
    }
    const std::string acc = kBracc;
    EXPECT_NE(MyAGInfo::instance()->get(acc + "M2330A12310A12330"), nullptr);  // 10.00 with 12.00
    EXPECT_NE(MyAGInfo::instance()->get(acc + "M2330A12320A12340"), nullptr);  // 11.00 with 10.50
    for (NameValue* r : book.ag_legs(acc + "2330MB")) EXPECT_EQ(r->get("agQ"), "1000");
}

TEST_F(BookTest, OnlyBuysAreCostedAtOnce) {
    MyAccInfo::instance()->clear_data();
    add_test_account("F01", "Y");
    auto buy = fill("00000001", 1, 1000, "50.00");
    book.add_trade(buy);
    ASSERT_EQ(trades.got.size(), 1u);
    EXPECT_FALSE(trades.got[0].get("trade_amt").empty());
    EXPECT_EQ(trades.got[0].get("agQ"), "0");
}

TEST_F(BookTest, ClearingOneAccountKeepsTheOthers) {
    int cleared = 0;
    book.before_clear_order = [&](const std::string& acc) {
        EXPECT_EQ(acc, kBracc);
        ++cleared;
    };
    merge(order("0001", "00", 1000));
    merge(order("0002", "00", 1000, 0, 0, kAccMix2));
    auto f = fill("00000001", 1, 1000, "50.00");
    book.add_trade(f);
    ASSERT_EQ(book.trade_count(), 1u);

    MyBCInfo::instance()->clear_flag("Dep");
    book.clear_data(kBracc);
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(book.order_count(), 1u);
    EXPECT_EQ(book.tradehist_count(), 0u);
    EXPECT_EQ(book.trade_count(), 0u);
    EXPECT_EQ(book.deal_qty("9A01A1231"), 0);
    EXPECT_EQ(book.get_trade_seq(), 1);
    EXPECT_EQ(book.lookup_no("9A01A12310", 0), "9A01T00011");  // the number pairs stay
    EXPECT_TRUE(MyBCInfo::instance()->getQryFlag("Dep"));

    auto nobody = order("0003", "00", 1000);
    nobody->set("bracc", "");
    nobody->set("acc_mix", "");
    merge(std::move(nobody));
    auto f2 = fill("00000002", 2, 1000, "50.00");
    book.add_trade(f2);
    book.clear_data("");  // exactly the orders without account
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(book.order_count(), 1u);
    EXPECT_EQ(book.tradehist_count(), 1u);

    book.clear_data("ALL");
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(book.order_count(), 0u);
    EXPECT_EQ(book.get_trade_seq(), 0);
    EXPECT_EQ(book.lookup_no("9A01A12310", 0), "");
}

TEST_F(BookTest, AFormThatThrowsIsLoggedAndTheOtherFormsStillGetTheRow) {
    std::filesystem::create_directories(platform::path_under_base("log"));
    Throwing bad;
    book.un_reg("ORDER", &orders);
    book.reg("ORDER", &bad, "ALL");
    book.reg("ORDER", &orders, "ALL");  // registered after the failing form
    auto row = order("0001", "00", 1000);
    EXPECT_NO_THROW(book.add_order(row));
    EXPECT_EQ(row, nullptr);
    EXPECT_NE(stored("0001"), nullptr);
    EXPECT_EQ(orders.got.size(), 1u);
    EXPECT_NE(read_file_text("log/Exception.log").find("form failed"), std::string::npos);
    // The merge lock was released: the next row merges and reaches the form.
    merge(order("0002", "00", 1000));
    EXPECT_EQ(book.order_count(), 2u);
    EXPECT_EQ(orders.got.size(), 2u);
    book.un_reg("ORDER", &bad);
}

TEST_F(BookTest, AFormThatEndsWithoutUnregisteringLeavesTheTables) {
    {
        RecordingForm gone;
        book.reg("ORDER", &gone, "ALL");
        book.reg("NEWS", &gone, "ALL");
        EXPECT_EQ(book.registration_count("ORDER"), 2u);
    }
    EXPECT_EQ(book.registration_count("ORDER"), 1u);
    EXPECT_EQ(book.registration_count("NEWS"), 0u);
    merge(order("0001", "00", 1000));  // delivered to the form that stayed only
    EXPECT_EQ(orders.got.size(), 1u);
}

namespace {

// The connection manager window, as the program finds it: by class name
// among the application's components.
class TfrmMsgList : public TForm, public IFormBase {
    VCL_CLASS(TfrmMsgList, TForm)
public:
    TfrmMsgList() : TForm(Application) {}
    void Update_Form(NameValue* m) override { got.push_back(m->get("msg")); }
    std::vector<std::string> got;
};

}  // namespace

TEST_F(BookTest, StatusTextsReachTheMainWindowAndTheConnectionManager) {
    RecordingForm main_window;
    book.show_msg(" [委託/成交 回報 : 連線成功]");  // before login: nobody is told
    book.set_main_form(&main_window);
    EXPECT_TRUE(main_window.got.empty());

    int created = 0;
    std::unique_ptr<TfrmMsgList> made;
    book.create_msg_list = [&]() -> IFormBase* {
        ++created;
        made = std::make_unique<TfrmMsgList>();
        made->setLeft(-500);
        return made.get();
    };
    book.show_msg(" [委託/成交 回報 : 斷線]");
    book.show_msg(" [委託/成交 回報 : 連線成功]");
    EXPECT_EQ(created, 1);  // the second text found the window made for the first
    ASSERT_EQ(made->got.size(), 2u);
    EXPECT_EQ(made->Left(), 350);
    EXPECT_EQ(main_window.got.size(), 2u);
    EXPECT_EQ(main_window.got[1].get("msg"), " [委託/成交 回報 : 連線成功]");

    set_setting("IS_ROTATE", "99");
    made.reset();
    book.show_msg(" [委託/成交 回報 : 斷線]");
    EXPECT_EQ(created, 1);
    EXPECT_EQ(main_window.got.size(), 3u);
    set_setting("IS_ROTATE", "");
}
