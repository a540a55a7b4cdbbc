// The texts each request family builds, as the fake web service decodes
// them: the order list (unsigned form posted to the order page, and signed
// form inside the verified envelope), the signing text the page verified
// the signature over, and the head keys of each family's order URL.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <set>

#include "core/DiffDT.h"
#include "orders_fixture.h"
#include "stores/StockBase.h"
#include "trade/OrderRequests.h"

using namespace ordertest;

namespace {

struct RequestCase {
    const char* name;
    int act;
    Pairs order;
    const char* odr;   // the order list record, without its ";"
    const char* cert;  // the signing record; {date8} and {ip} stand for the day and our address
};

// "yyyymmdd" of a date "yyyy/mm/dd".
std::string date8_of(const std::string& date) {
    std::string out = date;
    out.erase(std::remove(out.begin(), out.end(), '/'), out.end());
    return out;
}

// The signing text with the day of the request that carried it (the order's
// place date) and our address.
std::string expand(std::string text, const NameValue& sent) {
    auto put = [&](const std::string& key, const std::string& value) {
        for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
            text.replace(at, key.size(), value);
    };
    put("{date8}", date8_of(sent.get("place_date")));
    put("{ip}", MyOrderInterface::instance()->myIP);
    return text;
}

const RequestCase kCases[] = {
        {"new cash buy at a limit",
         0,
         {{"acc_mix", kMixA1},
          {"stock_id", "2330"},
          {"MT", "1"},
          {"trade_type", "現"},
          {"buy_sell", "買進"},
          {"quantity", "2"},
          {"price_strategy", "限價"},
          {"quoted_price", "580"},
          {"odr_cond", "ROD"},
          {"do_mcu", "N"}},
         "000000000079A95123456,9A95,1,2330,現股買進,限價,580,2000,AG1,L001,1,N,,N,,,0",
         "A123456789,9A95-1234567,2330,0,0,B,2000,0,580,I,,1,{date8},{ip},"},
        {"new margin sell at market, emerging market sent as 6, IOC, quantity not a number",
         0,
         {{"acc_mix", kMixA1},
          {"stock_id", "6901"},
          {"MT", "7"},
          {"trade_type", "資"},
          {"buy_sell", "賣出"},
          {"quantity", "x"},
          {"price_strategy", "市價"},
          {"quoted_price", "99"},
          {"odr_cond", "IOC"}},
         "000000000079A95123456,9A95,6,6901,融資賣出,市價,0,0,AG1,L001,1,N,,,,,3",
         "A123456789,9A95-1234567,6901,0,1,S,0,9,0,I,,1,{date8},{ip},"},
        {"new short sale at limit up, the first price word decides, FOK, lower-case ioc is ROD",
         0,
         {{"acc_mix", kMixA1},
          {"stock_id", "2317"},
          {"MT", "1"},
          {"trade_type", "券"},
          {"buy_sell", "賣出"},
          {"quantity", "1"},
          {"price_strategy", "漲停平盤"},
          {"quoted_price", "110"},
          {"odr_cond", "FOK"}},
         "000000000079A95123456,9A95,1,2317,融券賣出,漲停平盤,110,1000,AG1,L001,1,N,,,,,4",
         "A123456789,9A95-1234567,2317,0,2,S,1000,2,0,I,,1,{date8},{ip},"},
        {"values with & < = travel intact in both forms",
         0,
         {{"acc_mix", kMixA1},
          {"stock_id", "2330"},
          {"MT", "1"},
          {"trade_type", "現"},
          {"buy_sell", "買進"},
          {"quantity", "1"},
          {"price_strategy", "限價"},
          {"quoted_price", "5&8<9"},
          {"do_mcu", "a&b=c"},
          {"cdag_flag", "%41"}},
         "000000000079A95123456,9A95,1,2330,現股買進,限價,5&8<9,1000,AG1,L001,1,N,,a&b=c,,%41,0",
         "A123456789,9A95-1234567,2330,0,0,B,1000,0,5&8<9,I,,1,{date8},{ip},"},
        {"cancel whole lots: remaining 5-1-2 units, mod quantity in shares",
         1,
         {{"acc_mix", kMixA1},
          {"stock_id", "2317"},
          {"order_number", "B0001"},
          {"quoted_price", "100"},
          {"item_type", "整股"},
          {"trade_type", "現"},
          {"buy_sell", "買進"},
          {"quantity", "5"},
          {"delete_quantity", "1"},
          {"deal_quantity", "2"},
          {"mod_quantity", "2"},
          {"price_strategy", "限價"},
          {"tid_no", "T0001X"},
          {"trade_tid_no", "R0002Y"},
          {"source", "3"},
          {"expire_date", "2026/12/26"},
          {"response_code", "S1"}},
         "000000000079A95123456,B0001,100,2000,6,2317,AG1,L001,N,2026/12/26,,,,限價,0,1,現股買進,R0002,0",
         "A123456789,9A95-1234567,2317,0,0,B,2000,0,100,D,T0001,3,{date8},{ip},"},
        {"cancel odd shares: 500 ordered, 100 traded, price 0 gives 0,0",
         1,
         {{"acc_mix", kMixA1},
          {"stock_id", "2317"},
          {"order_number", "B0002"},
          {"quoted_price", "0"},
          {"item_type", "零股"},
          {"trade_type", "零"},
          {"buy_sell", "買進"},
          {"quantity", "500"},
          {"delete_quantity", "0"},
          {"deal_quantity", "100"},
          {"mod_quantity", "400"},
          {"tid_no", "T0003"},
          {"trade_tid_no", "R0004"},
          {"source", "3"},
          {"response_code", "00"}},
         "000000000079A95123456,B0002,0,400,6,2317,AG1,L001,N,,,,,,0,2,零股買進,R0004,400",
         "A123456789,9A95-1234567,2317,1,0,B,400,0,0,D,T0003,3,{date8},{ip},"},
        {"change the quantity of odd shares by 200 of 500",
         2,
         {{"acc_mix", kMixA1},
          {"stock_id", "2317"},
          {"order_number", "B0003"},
          {"quoted_price", "98.5"},
          {"item_type", "盤中零股"},
          {"trade_type", "現"},
          {"buy_sell", "賣出"},
          {"quantity", "500"},
          {"mod_quantity", "200"},
          {"tid_no", "T0005"},
          {"trade_tid_no", "R0006"},
          {"source", "3"}},
         "000000000079A95123456,B0003,98.5,200,C,2317,AG1,L001,N,,,,,,0,2,零股賣出,R0006,300",
         "A123456789,9A95-1234567,2317,1,0,S,200,0,98.5,C,T0005,3,{date8},{ip},"},
        {"change the price of an after-close order: always 1, M and the remaining quantity",
         3,
         {{"acc_mix", kMixA1},
          {"stock_id", "2330"},
          {"order_number", "B0004"},
          {"quoted_price", "581"},
          {"item_type", "定價"},
          {"trade_type", "資"},
          {"buy_sell", "買進"},
          {"quantity", "4"},
          {"deal_quantity", "1"},
          {"mod_quantity", "9"},
          {"price_strategy", "跌停"},
          {"tid_no", "T7"},
          {"trade_tid_no", "R8"},
          {"source", "3"}},
         "000000000079A95123456,B0004,581,0,5,2330,AG1,L001,N,,,,,跌停,0,2,融資買進,R8,0",
         "A123456789,9A95-1234567,2330,1,1,B,3000,1,0,M,T7,3,{date8},{ip},"},
        {"after-close sell: the price kind becomes the closing price, the price only in the signing text",
         30,
         {{"acc_mix", kMixA1},
          {"stock_id", "2330"},
          {"trade_type", "現"},
          {"buy_sell", "賣出"},
          {"quantity", "3"},
          {"quoted_price", "581"},
          {"price_strategy", "限價"}},
         "000000000079A95123456,9A95,5,2330,現股賣出,3000,AG1,L001,1,N,,,,,",
         "A123456789,9A95-1234567,2330,P,0,S,3000,0,581,I,,1,{date8},{ip},"},
        {"after-close buy on margin with a price that is no number",
         30,
         {{"acc_mix", kMixA1},
          {"stock_id", "2317"},
          {"trade_type", "資"},
          {"buy_sell", "買進"},
          {"quantity", "1"},
          {"quoted_price", "abc"}},
         "000000000079A95123456,9A95,5,2317,融資買進,1000,AG1,L001,1,N,,,,,",
         "A123456789,9A95-1234567,2317,P,1,B,1000,0,0,I,,1,{date8},{ip},"},
        {"intraday odd shares: .BT cut off, market C, shares as written",
         40,
         {{"acc_mix", kMixA1},
          {"stock_id", "2330.BT"},
          {"MT", "1"},
          {"item_type", "盤中零股"},
          {"trade_type", "現"},
          {"buy_sell", "買進"},
          {"quantity", "300"},
          {"quoted_price", "585"},
          {"price_strategy", "限價"},
          {"bitty_repeat", "N"}},
         "000000000079A95123456,9A95,C,2330,現股買進,300,AG1,L001,1,N,,585,N,0,0,0,限價,,,",
         "A123456789,9A95-1234567,2330,1,0,B,300,0,585,I,,1,{date8},{ip},"},
        {"odd shares after hours: market from the basic data (7 sent as 6), limit down",
         40,
         {{"acc_mix", kMixA1},
          {"stock_id", "2317"},
          {"item_type", "零股"},
          {"trade_type", "零"},
          {"buy_sell", "賣出"},
          {"quantity", "50"},
          {"quoted_price", "90"},
          {"price_strategy", "跌停"}},
         "000000000079A95123456,9A95,6,2317,零股賣出,50,AG1,L001,1,N,,90,,0,0,0,跌停,,,",
         "A123456789,9A95-1234567,2317,1,0,S,50,1,0,I,,1,{date8},{ip},"},
        {"odd shares: .BT kept when not at the end or not intraday",
         40,
         {{"acc_mix", kMixA1},
          {"stock_id", "23.BT30"},
          {"MT", "2"},
          {"item_type", "盤中零股"},
          {"trade_type", "現"},
          {"buy_sell", "買進"},
          {"quantity", "10"},
          {"quoted_price", "12"}},
         "000000000079A95123456,9A95,C,23.BT30,現股買進,10,AG1,L001,1,N,,12,,0,0,0,,,,",
         "A123456789,9A95-1234567,23.BT30,1,0,B,10,0,12,I,,1,{date8},{ip},"},
};

class OrderRequests : public OrdersTest {
protected:
    void SetUp() override {
        OrdersTest::SetUp();
        auto* rec = new NameValue;
        rec->set("stock_id", "2317");
        rec->set("MT", "7");
        MyStockBase::instance()->insert_data(rec, 0);
    }

    // Sends the case's one order and returns it as it stands afterwards.
    NameValue send(const RequestCase& c) {
        Orders orders;
        orders.add(c.order);
        std::ofstream(peer_log, std::ios::trunc).close();
        MyOrderInterface::instance()->set_list(&orders.list, c.act);
        return orders[0];
    }
};

}  // namespace

TEST_F(OrderRequests, EachFamilysTextsAsThePeerDecodesThem) {
    for (const auto& c : kCases) {
        NameValue sent = send(c);
        auto odr = peer_lines("odr");
        ASSERT_EQ(odr.size(), 1u) << c.name;
        EXPECT_EQ(odr[0].text, c.odr) << "unsigned: " << c.name;
        EXPECT_NE(sent.get("response_msg").find("傳送"), std::string::npos)
                << c.name << ": " << sent.get("response_msg");
    }
    use_certificates();
    for (const auto& c : kCases) {
        NameValue sent = send(c);
        auto odr = peer_lines("odr");
        auto cert = peer_lines("cert");
        ASSERT_EQ(odr.size(), 1u) << c.name;
        ASSERT_EQ(cert.size(), 1u) << c.name;
        EXPECT_EQ(odr[0].text, c.odr) << "signed: " << c.name;
        EXPECT_EQ(cert[0].text, expand(c.cert, sent)) << c.name;
        // Accepted only after the page verified the signature over that text.
        EXPECT_NE(sent.get("response_msg").find("傳送"), std::string::npos)
                << c.name << ": " << sent.get("response_msg");
    }
}

TEST_F(OrderRequests, EveryOrderGetsTheAccountFieldsOfItsRequest) {
    NameValue sent = send(kCases[0]);
    EXPECT_EQ(sent.get("branchid"), "9A95");
    EXPECT_EQ(sent.get("agent_id"), "AG1");
    EXPECT_EQ(sent.get("keyin_id"), "L001");
    EXPECT_EQ(sent.get("account_number"), kAccountA1);
    EXPECT_EQ(sent.get("ssn_id"), kSsnA);
    EXPECT_EQ(sent.get("source"), "1");
    // The server's day when the order went: before the request or after it
    // (a run that crosses midnight).
    const std::string before = MyDiffDT::instance()->format_time(1);
    sent = send(kCases[0]);
    const std::string after = MyDiffDT::instance()->format_time(1);
    EXPECT_TRUE(sent.get("place_date") == before || sent.get("place_date") == after) << sent.get("place_date");
    EXPECT_EQ(sent.get("place_time").size(), 8u);
    EXPECT_EQ(send(kCases[8]).get("price_strategy"), "收盤價");
}

TEST_F(OrderRequests, HeadKeysOfEachFamilyInBothForms) {
    struct Head {
        int act;
        const char* page;
        std::vector<std::string> unsigned_keys;
        std::vector<std::string> signed_keys;
    };
    const Head heads[] = {
            {0, "MultiPlaceOrder.aspx", {"ticket=", "sid=TKT-TEST"}, {"ticket=TKT-TEST"}},
            {1,
             "CancelOrder.aspx",
             {"ticket=TKT-TEST", "sid=TKT-TEST", "cancelstatus=刪單"},
             {"ticket=TKT-TEST", "cancelstatus=刪單"}},
            {3, "CancelOrder.aspx", {"cancelstatus=改價"}, {"cancelstatus=改價"}},
            {30, "ClosePlaceOrder.aspx", {"ticket=", "sid=TKT-TEST"}, {"ticket=TKT-TEST"}},
            {40, "BittyPlaceOrder.aspx", {"ticket=", "sid=TKT-TEST"}, {"ticket=TKT-TEST"}},
    };
    auto case_of = [](int act) -> const RequestCase& {
        return *std::find_if(std::begin(kCases), std::end(kCases), [&](const RequestCase& c) { return c.act == act; });
    };
    for (bool signed_form : {false, true}) {
        if (signed_form) use_certificates();
        for (const auto& h : heads) {
            peer->clear_requests();
            const NameValue sent = send(case_of(h.act));
            std::vector<std::string> keys;
            for (const auto& line : peer_lines("head")) keys.push_back(line.text);
            std::vector<std::string> want = signed_form ? h.signed_keys : h.unsigned_keys;
            // The day of the request: its orders' place date.
            ASSERT_EQ(sent.get("place_date").size(), 10u) << h.page;
            want.insert(want.end(), {"placedate=" + sent.get("place_date"), "branchid=9A95", "listcount=1",
                                     "streamType=", "svcType=AP"});
            for (const auto& k : want)
                EXPECT_NE(std::find(keys.begin(), keys.end(), k), keys.end())
                        << h.page << (signed_form ? " signed: " : " unsigned: ") << k;
            bool has_sid =
                    std::any_of(keys.begin(), keys.end(), [](const std::string& k) { return k.rfind("sid=", 0) == 0; });
            EXPECT_EQ(has_sid, !signed_form) << h.page;
            // The signed form goes to the verification page only, as XML;
            // the unsigned one to the order page, as a form.
            auto to_page = requests_to(h.page);
            auto to_verify = requests_to("VerifyTSEOrder.aspx");
            EXPECT_EQ(to_page.size(), signed_form ? 0u : 1u) << h.page;
            EXPECT_EQ(to_verify.size(), signed_form ? 1u : 0u) << h.page;
            if (signed_form && !to_verify.empty()) {
                EXPECT_EQ(to_verify[0].header("Content-Type"), "text/xml; charset=utf-8");
            }
            if (!signed_form && !to_page.empty()) {
                EXPECT_EQ(to_page[0].header("Content-Type"), "application/x-www-form-urlencoded");
            }
        }
    }
}

namespace {

// A local clock that moves one millisecond at each reading, from where the
// test sets it: the server clock counted from it reaches midnight at a
// reading the test chooses.
std::atomic<double> stepping_at{0};
TDateTime stepping_clock() { return TDateTime(stepping_at.fetch_add(1.0 / MSecsPerDay)); }

// The server clock on the stepping clock, `ms` milliseconds before Taipei
// midnight at its next reading; the system's clock again afterwards.
class ClockBeforeMidnight {
public:
    ClockBeforeMidnight() : diff_(double(MyDiffDT::instance()->get_diff())) {}
    ~ClockBeforeMidnight() {
        MyDiffDT::instance()->set_local_clock(nullptr);
        MyDiffDT::instance()->set_server_time(TDateTime(double(Now()) + diff_));
    }
    void set(int ms) {
        stepping_at = 46000.25;
        MyDiffDT::instance()->set_local_clock(stepping_clock);
        // set_server_time reads the clock once, a millisecond before the next.
        MyDiffDT::instance()->set_server_time(TDateTime(double(EncodeDate(2026, 7, 1)) - (ms + 1) / MSecsPerDay));
    }

private:
    double diff_;
};

}  // namespace

// Requests built while the server clock passes midnight, midnight falling at
// each reading of the clock in turn: each request carries one day, in its
// head, its orders, its signing text, its request code and the signed
// envelope's code (the pages check each code against the day of the head,
// and refuse a request whose day and code disagree).
TEST_F(OrderRequests, ARequestBuiltAcrossMidnightCarriesOneDay) {
    ClockBeforeMidnight clock;
    std::set<std::string> days;
    for (bool signed_form : {false, true}) {
        if (signed_form) use_certificates();
        for (int ms = 1; ms <= 16; ++ms) {
            SCOPED_TRACE(std::string(signed_form ? "signed, " : "unsigned, ") + std::to_string(ms) +
                         " ms before midnight");
            clock.set(ms);
            const NameValue sent = send(kCases[0]);
            const std::string day = sent.get("place_date");
            ASSERT_TRUE(day == "2026/06/30" || day == "2026/07/01") << day;
            days.insert(day);
            std::vector<std::string> keys;
            for (const auto& line : peer_lines("head")) keys.push_back(line.text);
            EXPECT_NE(std::find(keys.begin(), keys.end(), "placedate=" + day), keys.end());
            if (signed_form) {
                auto cert = peer_lines("cert");
                ASSERT_EQ(cert.size(), 1u);
                EXPECT_EQ(cert[0].text, expand(kCases[0].cert, sent));
            }
            EXPECT_NE(sent.get("response_msg").find("傳送"), std::string::npos) << sent.get("response_msg");
        }
    }
    // The requests went on both days.
    EXPECT_EQ(days.size(), 2u);
    // A group's context, as it is taken before its first request: its date
    // and time are of one moment too (an accepted order's place time is the
    // time of the answer, so the request's own is seen here).
    for (int ms = 1; ms <= 4; ++ms) {
        SCOPED_TRACE(std::to_string(ms) + " ms before midnight");
        clock.set(ms);
        const trade::RequestContext ctx = trade::request_context(0, false, "127.0.0.1");
        const bool before = ctx.place_time == "23:59:59";
        EXPECT_TRUE(before || ctx.place_time == "00:00:00") << ctx.place_time;
        EXPECT_EQ(ctx.date, before ? "2026/06/30" : "2026/07/01");
        EXPECT_EQ(ctx.date8, before ? "20260630" : "20260701");
        EXPECT_EQ(ctx.place_date, ctx.date);
    }
}
