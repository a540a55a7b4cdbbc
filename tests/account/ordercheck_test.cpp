// Order validation: every problem text, the price windows of the day and
// the batch result.
#include "account_fixture.h"

#include "account/OrderCheck.h"
#include "core/Helpers.h"
#include "platform/Files.h"

using namespace acctest;

namespace {

// Checks that an order is accepted or refused with the exact text shown to the user. Each test
// starts from an order that passes, changes a few fields and the time of day, and compares
// response_msg, which chk_order writes into the order itself. The market records carry both
// today's and the coming session's limits, and the time set on the test clock selects which of
// them applies. The return value and the message have to agree, and the check helper tests that on
// each call.
class OrderCheckTest : public AccountTest {
protected:
    // load_settings comes last, once ROTATE_TIME and T30_date are in place. EMG_ORDER and TEST_EV
    // are set later by single tests and take effect without another load.
    void SetUp() override {
        AccountTest::SetUp();
        add_test_account();
        set_setting("ROTATE_TIME", "08:30:00");
        set_setting("T30_date", "2024/05/06");
        // Today's limits 90-110; the coming session's 99-121.
        market.add_stock("2330", {{"MT", "1"},
                                  {"stock_name", "台積電"},
                                  {"Up", "110"},
                                  {"Dn", "90"},
                                  {"clUp", "121"},
                                  {"clDn", "99"},
                                  {"yClose", "100"},
                                  {"mark_m", "0"}});
        // MT decides whether a stock can be ordered: 7 is an emerging stock, refused unless a
        // setting allows it, and 3 is a kind that is refused outright.
        market.add_stock("6488", {{"MT", "7"}});
        market.add_stock("1234", {{"MT", "3"}});
        // Up 9999.95 with Dn 0.01 is the mark of a warrant without price limits, not a real range.
        // The next two records use 9995.00 for a new listing in its first five days and 9999.00
        // for other stocks without limits; each mark has its own refusal of market orders.
        market.add_stock("030001",
                         {{"MT", "1"}, {"Up", "9999.95"}, {"Dn", "0.01"}, {"clUp", "9999.95"}, {"clDn", "0.01"}});
        market.add_stock("6999", {{"MT", "2"}, {"Up", "9995.00"}, {"Dn", "0.01"}});
        market.add_stock("3555", {{"MT", "2"}, {"Up", "9999.00"}, {"Dn", "0.01"}});
        MyOrderCheck::instance()->load_settings();
    }
    // Builds a valid order, lays the changes over it and returns the message. The default price of
    // 100 equals the previous close and lies inside both 90-110 and 99-121, so an unchanged order
    // passes in either window and a failure comes from the changes.
    std::string check(std::map<std::string, std::string> changes, const std::string& now = "10:00:00") {
        // The clock has to be set before the check, since the time picks the price window.
        test_clock().now = "2024/05/06 " + now;
        auto o = record({{"acc_mix", kAccMix},
                         {"item_type", "整股"},
                         {"trade_type", "現"},
                         {"buy_sell", "買"},
                         {"stock_id", "2330"},
                         {"odr_cond", "ROD"},
                         {"quantity", "1"},
                         {"quoted_price", "100"},
                         {"price_strategy", "限價"}});
        // An empty value blanks the field, which is how the "not entered" cases are made.
        for (auto& [k, v] : changes) o->set(k, v);
        std::vector<NameValue*> list{o.get()};
        int r = MyOrderCheck::instance()->chk_order(&list);
        // The order is gone when this returns; the copy lets a test read the fields the check
        // filled in.
        last = *o;
        // For a list of one, 1 means a message was written and 0 means there was none.
        EXPECT_EQ(r, o->get("response_msg").empty() ? 0 : 1);
        return o->get("response_msg");
    }
    NameValue last;
};

}  // namespace

// The expected texts are compared whole, with their blanks and line ends, so a change in wording
// shows up here. Problems do not stop the check: an empty account collects three texts, one after
// the other in a fixed order. The limits are tested on both sides where they matter, such as 499
// and 500 lots, 999 and 1000 odd shares, or 110 and 111 in price.
TEST_F(OrderCheckTest, EachProblemGetsItsText) {
    struct Case {
        std::map<std::string, std::string> changes;
        // Three windows are used. 08:00 is before ROTATE_TIME and has no price test, 10:00 uses
        // 90-110 and 14:00 uses 99-121. A price of 120 would therefore fail at 10:00 but passes at
        // 14:00.
        const char* now;
        const char* expected;
    } cases[] = {
            {{}, "10:00:00", ""},
            {{{"acc_mix", "9A01-999999-9某"}}, "10:00:00", "[帳號] : 無此帳號 ! \r\n"},
            // The account goes by its first 13 characters: a text that begins
            // with an account and goes on with anything but its holder's name
            // names no account, and is no order for the first one.
            {{{"acc_mix", "9A01-123456-79A01-654321-3王小明"}}, "10:00:00", "[帳號] : 無此帳號 ! \r\n"},
            {{{"acc_mix", "9A01-123456-7李大華"}}, "10:00:00", "[帳號] : 無此帳號 ! \r\n"},
            {{{"acc_mix", "9A01-123456-7王"}}, "10:00:00", "[帳號] : 無此帳號 ! \r\n"},
            {{{"acc_mix", "9A01-123456-7 王小明"}}, "10:00:00", "[帳號] : 無此帳號 ! \r\n"},
            // The account alone, and the holder's name with blanks after it.
            {{{"acc_mix", "9A01-123456-7"}}, "10:00:00", ""},
            {{{"acc_mix", "9A01-123456-7  "}}, "10:00:00", ""},
            {{{"acc_mix", "9A01-123456-7王小明 "}}, "10:00:00", ""},
            {{{"trade_type", ""}}, "10:00:00", "[交易類別] : 未輸入 ! \r\n"},
            {{{"buy_sell", ""}}, "10:00:00", "[買賣別] : 未輸入 ! \r\n"},
            {{{"stock_id", ""}}, "10:00:00", "[股票代號] : 未輸入 ! \r\n"},
            {{{"stock_id", "9999"}}, "10:00:00", "[股票代號] : 無此代號 !\r\n"},
            {{{"stock_id", "6488"}}, "10:00:00", "[股票代號] : 未提供興櫃股票下單! \r\n"},
            {{{"stock_id", "1234"}}, "10:00:00", "[股票代號] : 不是上市、上櫃股票或興櫃股票 \r\n"},
            {{{"odr_cond", ""}}, "10:00:00", "[委託別] : 未輸入 ! \r\n"},
            {{{"odr_cond", "GTC"}}, "10:00:00", "[委託別] : 輸入錯誤 (ROD/IOC/FOK) ! \r\n"},
            {{{"quantity", ""}}, "10:00:00", "[委託量] : 未輸入 ! \r\n"},
            {{{"quantity", "1.5"}}, "10:00:00", "[委託量] : 輸入錯誤 !\r\n"},
            {{{"quantity", "00"}}, "10:00:00", "[委託量] : 輸入錯誤 ! \r\n"},
            {{{"quantity", "499"}}, "10:00:00", ""},
            {{{"quantity", "500"}}, "10:00:00", "[委託量] : 整股委託張數輸入不得超過 499 張 !\r\n"},
            // Read in 32 bits this would wrap to 1 lot.
            {{{"quantity", "4294967297"}}, "10:00:00", "[委託量] : 整股委託張數輸入不得超過 499 張 !\r\n"},
            {{{"item_type", "零股"}, {"quantity", "999"}}, "10:00:00", ""},
            {{{"item_type", "零股"}, {"quantity", "1000"}},
             "10:00:00",
             "[委託量] : 零股委託輸入必須小於 1000 股 (單位股數)!\r\n"},
            {{{"quoted_price", ""}}, "10:00:00", "[委託價] : 未輸入 ! \r\n"},
            {{{"quoted_price", ""}, {"price_strategy", "市價"}}, "10:00:00", ""},
            {{{"quoted_price", "0"}, {"price_strategy", "市價"}}, "10:00:00", ""},
            {{{"item_type", "零股"}, {"quoted_price", ""}, {"price_strategy", "市價"}},
             "10:00:00",
             "[委託價] : 未輸入 ! \r\n"},
            {{{"quoted_price", "1O0"}}, "10:00:00", "[委託價] : 輸入錯誤 ! \r\n"},
            // Same-day window: today's limits.
            {{{"quoted_price", "110"}}, "10:00:00", ""},
            {{{"quoted_price", "111"}}, "10:00:00", "[委託價] : 超出漲跌幅 !\r\n"},
            // Morning window: no price test at all.
            {{{"quoted_price", "150"}}, "08:00:00", ""},
            // After the close: the coming session's limits.
            {{{"quoted_price", "120"}}, "14:00:00", ""},
            {{{"quoted_price", "122"}}, "14:00:00", "[委託價] : 超出漲跌幅 !\r\n"},
            // A warrant after the close: only the tick test.
            {{{"stock_id", "030001"}, {"quoted_price", "1.23"}}, "14:00:00", "[委託價] : 無此檔數 !\r\n"},
            {{{"stock_id", "030001"}, {"quoted_price", "1.25"}}, "14:00:00", ""},
            {{{"trade_type", "券"}, {"buy_sell", "賣"}, {"quoted_price", ""}, {"price_strategy", "市價"}},
             "10:00:00",
             "[委託價] : 不得以市價委託(平盤以下不能放空) \r\n"},
            {{{"stock_id", "030001"}, {"quoted_price", ""}, {"price_strategy", "市價"}},
             "10:00:00",
             "[委託價] : 無漲跌幅之權證, 不得以市價委託 \r\n"},
            {{{"stock_id", "6999"}, {"quoted_price", ""}, {"price_strategy", "市價"}},
             "10:00:00",
             "[委託價] : [新股上市] 首五日無漲跌幅之股票, 不得以市價委託 \r\n"},
            {{{"stock_id", "3555"}, {"quoted_price", ""}, {"price_strategy", "市價"}},
             "10:00:00",
             "[委託價] : 無漲跌幅之股票, 不得以市價委託 \r\n"},
            // Short sales: at the previous close pass, below it fail in the session only.
            {{{"trade_type", "券"}, {"buy_sell", "賣"}, {"quoted_price", "100"}}, "10:00:00", ""},
            {{{"trade_type", "券"}, {"buy_sell", "賣"}, {"quoted_price", "99.5"}},
             "10:00:00",
             "[委託價] : 平盤以下不得放空 \r\n"},
            {{{"trade_type", "券"}, {"buy_sell", "賣"}, {"quoted_price", "99.5"}}, "14:00:00", ""},
            // Branch and account without the check character: ten characters.
            {{{"acc_mix", "9A01-123456"}}, "10:00:00", "[帳號] : 無此帳號 ! \r\n[帳號] : 格式有誤 !\r\n"},
            {{{"acc_mix", ""}}, "10:00:00", "[帳號] : 無此帳號 ! \r\n[分行] : 資料空白 !\r\n[帳號] : 未輸入 !\r\n"},
            {{{"item_type", "定價"}, {"quoted_price", ""}}, "10:00:00", ""},
            {{{"item_type", "盤後"}, {"quantity", ""}}, "10:00:00", ""},
    };
    for (auto& c : cases) {
        std::string got = check(c.changes, c.now);
        std::string what;
        // The rows have no names, so a failure is labelled with the fields it changed and the
        // time.
        for (auto& [k, v] : c.changes) what += k + "=" + v + " ";
        EXPECT_EQ(got, c.expected) << what << "at " << c.now;
    }
}

// A passing check also completes the order: stock_name and MT come from the market record, as the
// order was built without them. An odd lot gets bitty_repeat 1.
TEST_F(OrderCheckTest, NormalisesStockFieldsAndOddLotRepeat) {
    EXPECT_EQ(check({{"item_type", "零股"}}), "");
    EXPECT_EQ(last.get("stock_name"), "台積電");
    EXPECT_EQ(last.get("MT"), "1");
    EXPECT_EQ(last.get("bitty_repeat"), "1");
    EXPECT_EQ(check({{"item_type", "定價"}}), "");
    // For fixed-price orders (定價) the stock's own MT of 1 is replaced by 5.
    EXPECT_EQ(last.get("MT"), "5");
}

// With EMG_ORDER at "Y" the stock refused in the big table passes, although its record holds no
// price limits. A market order is still refused, under the stock code and not the price.
TEST_F(OrderCheckTest, EmergingStocksNeedTheSettingAndALimitPrice) {
    set_setting("EMG_ORDER", "Y");
    EXPECT_EQ(check({{"stock_id", "6488"}}), "");
    EXPECT_EQ(check({{"stock_id", "6488"}, {"price_strategy", "市價"}, {"quoted_price", ""}}),
              "[股票代號] : 興櫃股票無市價單! \r\n");
}

// One failure makes the whole result 1, but each order carries its own message and the good one
// stays blank. Null entries are skipped, and a null list counts as nothing wrong.
TEST_F(OrderCheckTest, ABatchReportsWhenAnyOrderFailed) {
    auto good = record({{"acc_mix", kAccMix},
                        {"item_type", "整股"},
                        {"trade_type", "現"},
                        {"buy_sell", "買"},
                        {"stock_id", "2330"},
                        {"odr_cond", "ROD"},
                        {"quantity", "1"},
                        {"quoted_price", "100"}});
    // A copy that differs only in quantity, so its message can have no other cause. No time is
    // chosen here; 100 lies within the limits of both sessions.
    auto bad = std::make_unique<NameValue>(*good);
    bad->set("quantity", "");
    std::vector<NameValue*> list{good.get(), nullptr, bad.get()};
    EXPECT_EQ(MyOrderCheck::instance()->chk_order(&list), 1);
    EXPECT_EQ(good->get("response_msg"), "");
    EXPECT_EQ(bad->get("response_msg"), "[委託量] : 未輸入 ! \r\n");
    EXPECT_EQ(MyOrderCheck::instance()->chk_order(nullptr), 0);
}

// The same price of 150, above today's 110, is refused first and accepted once TEST_EV is "Y", so
// the setting alone makes the difference.
TEST_F(OrderCheckTest, TestEnvironmentSkipsLimitsAndSaysSoInTheLog) {
    EXPECT_EQ(check({{"quoted_price", "150"}}), "[委託價] : 超出漲跌幅 !\r\n");
    // The log is named after the day on the test clock, which the check call above set to
    // 2024/05/06.
    std::string log = platform::path_under_base("log/20240506_debug_OrderChk.log");
    // Looked at before the setting changes; without this, a mention already in the log could
    // satisfy the last expectation.
    EXPECT_EQ(read_file_text(log).find("TEST_EV"), std::string::npos);
    set_setting("TEST_EV", "Y");
    EXPECT_EQ(check({{"quoted_price", "150"}}), "");
    EXPECT_NE(read_file_text(log).find("TEST_EV=Y"), std::string::npos);
}
