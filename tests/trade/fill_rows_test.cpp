// What the readers of the book see of an order and its fills from the reply
// connection: the fill rows, the TRADE rows summed per order and price, the
// holdings and the order, each read back pair by pair. The TRADE row and
// the holding begin as copies of a fill; what one of them sets afterwards
// must not show in another.
#include "account/account_fixture.h"

#include "account/RemainInfo.h"
#include "account/SumTrade.h"
#include "support/reply_peer.h"
#include "support/test_home.h"
#include "trade/RtReply.h"

#include <set>
#include <string>
#include <vector>

using namespace acctest;
using namespace std::chrono_literals;
using testsupport::pump_until;

namespace {

// Order A1231 of account 9A01-123456-7: 3000 shares of 2330 at 585.
const char* const kOrder =
        R"({"branch":"9A01","order_number":"0001","account_no":"123456","check":"7","stock_id":"2330",)"
        R"("price":"585","quantity":"3000","kind":"買現","response_code":"00","response_msg":"委託成功",)"
        R"("ttid1":"A1231","tid1":"T0001","deal_quantity":"0","market":"0","expire_date":"2024/05/06",)"
        R"("commit_time":"09:10:00","odr_cond":"3","price_type":"2"})";

// One lot of the order filled at the price, as transaction number `no`.
std::string fill_of(const std::string& no, const std::string& price, const std::string& time) {
    return R"({"branch":"9A01","trade_date":"2024/05/06","tid1":"T0","tid2":"001","ttid1":"A1231",)"
           R"("stock_id":"2330","quantity":1,"price":")" +
           price + R"(","time":")" + time +
           R"(","lot":"0","side":"B","account":"1234567","trade_kind":"0","transaction":")" + no + "\"}";
}

class FillRows : public AccountTest {
protected:
    void SetUp() override {
        AccountTest::SetUp();
        testsupport::clear_test_home();
        add_test_account();
        market.add_stock("2330", {{"MT", "1"}});
        for (const char* k : {"RT_MSG", "TRADE_SOUND", "FORCE_O", "IS_ROTATE", "DEBUG_ORDER", "OK_CODE"})
            set_setting(k, "");
        ASSERT_TRUE(peer.start());
        reactor = std::make_unique<ReactorThread>();
        book = std::make_unique<RtReply>();
        book->reg("TRADE", &trades, "ALL");
        book->setIpPortId("127.0.0.1", peer.port(), "9A01A123456");
        ASSERT_TRUE(book->isConnected());
        ASSERT_TRUE(peer.wait_connected(true, 5s));
    }
    void TearDown() override {
        book->un_reg("TRADE", &trades);
        book.reset();
        reactor.reset();
        peer.stop();
    }
    NameValue* fill(const std::string& no) {
        return book->get_record("TRADEHIST", std::string(kBracc) + "2330A12310買" + no);
    }
    // Every pair once, in byte order of the names, as many as size() says.
    static void expect_whole(NameValue& row) {
        std::vector<std::string> names;
        for (const auto& [name, value] : row.get_pairs()) names.push_back(name);
        EXPECT_EQ(names.size(), row.size());
        for (std::size_t i = 1; i < names.size(); ++i) EXPECT_LT(names[i - 1], names[i]);
        std::string text;
        for (const auto& [name, value] : row.get_pairs()) text += name + "=" + value + ", ";
        EXPECT_EQ(row.to_text(), text);
        EXPECT_EQ(row.get_list()->size(), row.size());
    }

    testsupport::ReplyPeer peer;
    std::unique_ptr<ReactorThread> reactor;
    std::unique_ptr<RtReply> book;
    RecordingForm trades;
};

}  // namespace

TEST_F(FillRows, FillsTradeRowsHoldingsAndTheOrderReadTheirOwnValues) {
    ASSERT_TRUE(peer.reply("order", kOrder));
    ASSERT_TRUE(pump_until([&] { return book->order_count() == 1; }));
    ASSERT_TRUE(peer.reply("trade", fill_of("00000042", "585.5", "09:30:15.123")));
    ASSERT_TRUE(peer.reply("trade", fill_of("00000043", "585.5", "09:31:00.000")));
    ASSERT_TRUE(peer.reply("trade", fill_of("00000044", "586", "09:32:00.000")));
    ASSERT_TRUE(pump_until([&] { return book->tradehist_count() == 3; }));

    // The fills keep what they came with: their own quantity, amount and seq.
    struct Fill {
        const char* no;
        const char* seq;
        const char* price;
        const char* amount;
    };
    for (const Fill& c : {Fill{"00000042", "1", "585.50", "585500"}, Fill{"00000043", "2", "585.50", "585500"},
                          Fill{"00000044", "3", "586.00", "586000"}}) {
        NameValue* f = fill(c.no);
        ASSERT_NE(f, nullptr) << c.no;
        EXPECT_EQ(f->get("deal_quantity"), "1000") << c.no;
        EXPECT_EQ(f->get("tra_quan"), "1000") << c.no;
        EXPECT_EQ(f->get("trade_price"), c.price) << c.no;
        EXPECT_EQ(f->get("tra_pri"), c.price) << c.no;
        EXPECT_EQ(f->get("tAmt"), c.amount) << c.no;
        EXPECT_EQ(f->get("seq"), c.seq) << c.no;
        EXPECT_EQ(f->get("AddUpd"), "A") << c.no;
        EXPECT_EQ(f->get("trade_tid_no"), "A12310") << c.no;
        EXPECT_EQ(f->get("agQ"), "0") << c.no;
        EXPECT_EQ(f->get("reply_quan"), "0") << c.no;
        EXPECT_EQ(f->get("odr_quan"), "0") << c.no;
        EXPECT_EQ(f->get("acc_mix"), kAccMix) << c.no;
        EXPECT_EQ(f->get("stock_id"), "2330") << c.no;
        expect_whole(*f);
    }

    // One TRADE row for the order at 585.50 (the two fills summed), the
    // next slot for 586.
    ASSERT_EQ(book->trade_count(), 2u);
    NameValue* at585 = book->get_record("TRADE", "9A01A12310");
    NameValue* at586 = book->get_record("TRADE", "9A01A12311");
    ASSERT_NE(at585, nullptr);
    ASSERT_NE(at586, nullptr);
    EXPECT_EQ(at585->get("deal_quantity"), "2000");
    EXPECT_EQ(at585->get("tAmt"), "1171000");
    EXPECT_EQ(at585->get("AddUpd"), "U");
    EXPECT_EQ(at585->get("trade_tid_no"), "A12310");
    EXPECT_EQ(at585->get("r_key"), "9A012024/05/062330A12310585.50");
    EXPECT_EQ(at585->get("seq"), "1");  // the first fill's pairs
    EXPECT_EQ(at585->get("trade_time"), "09:30:15:123");
    EXPECT_EQ(at586->get("deal_quantity"), "1000");
    EXPECT_EQ(at586->get("tAmt"), "586000");
    EXPECT_EQ(at586->get("AddUpd"), "A");
    EXPECT_EQ(at586->get("trade_tid_no"), "A12311");
    EXPECT_EQ(at586->get("r_key"), "9A012024/05/062330A12311586.00");
    EXPECT_EQ(at586->get("seq"), "3");
    expect_whole(*at585);
    expect_whole(*at586);
    // The forms got the TRADE rows themselves.
    ASSERT_FALSE(trades.got.empty());
    EXPECT_EQ(trades.got.back().get("r_key"), "9A012024/05/062330A12311586.00");

    // A holding per TRADE row, its quantity the row's deal_quantity; the
    // second fill at 585.50 overwrote the first one's holding.
    NameValue* h585 = MyRemainInfo::instance()->get_holding("9A012024/05/062330A12310585.50");
    NameValue* h586 = MyRemainInfo::instance()->get_holding("9A012024/05/062330A12311586.00");
    ASSERT_NE(h585, nullptr);
    ASSERT_NE(h586, nullptr);
    EXPECT_EQ(h585->get("quantity"), "2000");
    EXPECT_EQ(h585->get("deal_quantity"), "2000");
    EXPECT_EQ(h585->get("trade_type"), "現");
    EXPECT_EQ(h585->get("stock_id"), "2330");
    EXPECT_EQ(h586->get("quantity"), "1000");
    expect_whole(*h585);
    expect_whole(*h586);
    // What the holdings wrote is theirs alone.
    EXPECT_EQ(at586->get("quantity"), "");
    EXPECT_EQ(fill("00000044")->get_pairs().count("quantity"), 0u);
    EXPECT_EQ(fill("00000044")->get_pairs().count("r_key"), 0u);

    // The order: traded 3000 at (585500 + 585500 + 586000) / 3000, none left.
    NameValue* o = book->get_record("ORDER", std::string(kBracc) + "0001");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->get("deal_quantity"), "3000");
    EXPECT_EQ(o->get("trade_price"), "585.67");
    EXPECT_EQ(o->get("rst_quan"), "0");
    EXPECT_EQ(o->get("AddUpd"), "UT");
    EXPECT_EQ(o->get("quantity"), "3000");
    EXPECT_EQ(o->get("response_msg"), "委託成功");
    EXPECT_EQ(o->get("quoted_price"), "585.00");
    expect_whole(*o);
    EXPECT_EQ(MySumTrade::instance()->get(std::string(kBracc) + "2330現bQ"), 3000);
}
