// The table query service against the fake broker over HTTPS: the
// working-day calendar, the account bundle into the account stores and the
// order book, the basic data into the instrument store, the exchange tables
// with the T30 cache, single-order re-queries, and the request forms.
#include <gtest/gtest.h>

#include "account/AccInfo.h"
#include "account/DepInfo.h"
#include "account/RateInfo.h"
#include "account/RemainInfo.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/WINURL.h"
#include "platform/Files.h"
#include "query_fixture.h"
#include "stores/StockBase.h"
#include "stores/StockGroup.h"
#include "stores/T32.h"
#include "support/test_home.h"
#include "support/web_peer_suite.h"
#include "trade/QueryInfo.h"
#include "trade/RtReply.h"
#include "trade/TDay.h"

using namespace tradetest;
using testsupport::PageSpec;
using testsupport::WebRequest;

namespace {

const char* const kQuery = "/VozOzar/Query/qryTableX.aspx";
const char* const kWorkDay = "/VozOzar/Holiday/getWorkDay.aspx";

std::string param(const testsupport::NameValues& pairs, const std::string& name) {
    for (auto& [n, v] : pairs)
        if (n == name) return v;
    return "<absent>";
}

int count_params(const testsupport::NameValues& pairs, const std::string& name) {
    int n = 0;
    for (auto& p : pairs) n += p.first == name;
    return n;
}

}  // namespace

class QueryPeer : public testsupport::WebPeerSuite<TradeTest> {
protected:
    void SetUp() override {
        TradeTest::SetUp();
        set_pages();
        peer->clear_requests();
        set_setting("WEB_IP", peer->host());
        set_setting("HTTP_CA_FILE", peer->ca_bundle());
        q = std::make_unique<QueryInfo>();
    }

    // The table pages with extra handler arguments (a JSON object's members).
    void set_pages(const std::string& extra = "") {
        PageSpec p;
        p.handler = "tables";
        p.args_json = "{\"date\":\"20240506\"" + (extra.empty() ? "" : "," + extra) + "}";
        for (const char* method : {"GET", "POST"}) peer->set_page(method, kQuery, p);
        peer->set_page("POST", kWorkDay, p);
    }

    std::vector<WebRequest> requests_to(const std::string& path) {
        std::vector<WebRequest> out;
        for (auto& r : peer->requests())
            if (r.path == path) out.push_back(r);
        return out;
    }

    static std::string acc(const std::string& bracc, const std::string& field) {
        return MyAccInfo::instance()->get_value(bracc, field);
    }

    static void add_instrument(const std::string& id, const std::string& comn, const std::string& fo) {
        auto r = new NameValue;
        r->set("stock_id", id);
        r->set("stock_name", id);
        r->set("MT", "3");
        r->set("comn", comn);
        r->set("FO", fo);
        r->set("dp", "0");
        MyStockBase::instance()->insert_data(r, 0);
    }

    std::unique_ptr<QueryInfo> q;
};

TEST_F(QueryPeer, WorkDayFillsTheCalendarAcrossAWeekendAndAHoliday) {
    TDay* day = MyTDay::instance();
    day->clear_days();
    EXPECT_EQ(day->get_value("t_date"), "");
    ProgressForm form;
    q->set_msg_form(&form);
    // Saturday: the calendar is that of the next trading day, Monday.
    test_now() = "2024/05/04 09:00:00";
    set_pages("\"date\":\"20240504\"");
    ASSERT_TRUE(q->qry_tables("", "WorkDay", ""));
    // 2024/05/01 is a holiday and 05/04-05 a weekend.
    const std::pair<const char*, const char*> want[] = {{"t-3_date", "2024/04/30"}, {"t-2_date", "2024/05/02"},
                                                        {"t-1_date", "2024/05/03"}, {"t_date", "2024/05/06"},
                                                        {"t+1_date", "2024/05/07"}, {"t+2_date", "2024/05/08"},
                                                        {"t+3_date", "2024/05/09"}};
    for (auto& [k, v] : want) EXPECT_EQ(day->get_value(k), v) << k;
    EXPECT_EQ(form.got.front(), "交易日資料 : 接收中 ..");
    EXPECT_EQ(form.got.back(), "交易日資料 : 接收完成 !");
    auto sent = requests_to(kWorkDay);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body.rfind("=svcType=AP&tradeDate=2024%2F05%2F04&tcode=", 0), 0u) << sent[0].body;
    EXPECT_EQ(param(sent[0].form_params(), "ticket"), "TICKET-1");

    // Ten pieces are taken; eight or eleven leave the calendar as it was.
    set_pages("\"date\":\"20240504\",\"work_days\":10");
    EXPECT_TRUE(q->qry_tables("", "WorkDay", ""));
    for (int pieces : {8, 11}) {
        set_pages("\"date\":\"20240504\",\"work_days\":" + std::to_string(pieces));
        day->set_value("t_date", "kept");
        EXPECT_FALSE(q->qry_tables("", "WorkDay", "")) << pieces;
        EXPECT_EQ(day->get_value("t_date"), "kept");
    }
    EXPECT_EQ(form.got.back(), "交易日資料 : 錯誤 !");
    // A wrong request code is refused by the service.
    set_setting("Ticket", "OTHER");
    EXPECT_FALSE(q->qry_tables("", "WorkDay", ""));
    q->set_msg_form(nullptr);
}

TEST_F(QueryPeer, LogonDownloadFillsAccountsHoldingsAndThenTheOrderBook) {
    ProgressForm form;
    q->set_msg_form(&form);
    ASSERT_TRUE(q->qry_tables("ID1", "LOGON", ""));
    EXPECT_EQ(form.got.back(), "客戶資料接收 : 完成 !");
    // Accounts: every table merged per account; the short line of the
    // credit table is skipped and the line after it still loads.
    EXPECT_EQ(acc("9A011234567", "acc_mix"), "9A01-123456-7王小明");
    EXPECT_EQ(acc("9A016543213", "ORDER_SIGN"), "E");
    EXPECT_EQ(acc("9A011234567", "finance_no"), "F01");
    EXPECT_EQ(acc("9A016543213", "finance_no"), "");
    EXPECT_EQ(acc("9A021111115", "maintain"), "130");
    EXPECT_EQ(acc("9A011234567", "master_id"), "AB1234");
    EXPECT_EQ(acc("9A011234567", "email_address"), "wang@example.com");
    EXPECT_EQ(acc("9A021111115", "email_address"), "");  // its line was short
    EXPECT_EQ(q->get_acc_count(), 3);
    // Inventory: rows in DepInfo, the newest movement as its data stamp.
    DepInfo* dep = MyDepInfo::instance();
    EXPECT_EQ(dep->get("9A011234567", "2330", "cd_B_yQ"), "2000");
    EXPECT_EQ(dep->get("9A016543213", "0050", "cd_B_yQ"), "3000");
    EXPECT_EQ(dep->get_row("9A011234567", "2603"), nullptr);
    EXPECT_EQ(q->get_last_dep_date(), "2024/05/03");
    EXPECT_EQ(q->get_last_dep_time(), "15:10:00");
    EXPECT_EQ(dep->get_dep_stamp(1), "2024/05/03");
    EXPECT_FALSE(MyRateInfo::instance()->get_borrow_rows().empty());
    // Orders and trades wait unparsed until the next step.
    RtReply* book = MyRtReply::instance();
    EXPECT_EQ(book->order_count(), 0u);
    EXPECT_NE(q->get_order_tbl_text().find("A0001"), std::string::npos);

    ASSERT_TRUE(q->qry_tables("ID1", "get_stkunrealhist", ""));
    for (const char* key :
         {"9A011234567A0001", "9A011234567A0002", "9A016543213A0003", "9A016543213A0004", "9A011234567A0006"})
        EXPECT_NE(book->get_record("ORDER", key), nullptr) << key;
    EXPECT_EQ(book->get_record("ORDER", "9A011234567A0005"), nullptr);  // too short
    // The service counts shares in every table: two lots stay 2,000 shares,
    // as the reply feed's order of two lots becomes 2,000 in the book.
    NameValue* lots = book->get_record("ORDER", "9A011234567A0001");
    EXPECT_EQ(lots->get("quantity"), "2000");
    EXPECT_EQ(lots->get("deal_quantity"), "1000");
    EXPECT_EQ(lots->get("rst_quan"), "1000");
    NameValue* fixed = book->get_record("ORDER", "9A016543213A0004");
    EXPECT_EQ(fixed->get("item_type"), "定價");
    EXPECT_EQ(fixed->get("price_strategy"), "收盤價");
    EXPECT_EQ(book->get_record("ORDER", "9A016543213A0003")->get("item_type"), "盤中零股");
    EXPECT_EQ(book->tradehist_count(), 3u);  // the short line skipped
    NameValue* odd = book->get_record("TRADEHIST", "9A0165432130050X20010買0002");
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->get("deal_quantity"), "100");
    EXPECT_NE(book->get_record("TRADEHIST", "9A0112345672317W12350賣0004"), nullptr);
    EXPECT_NE(home_file("log/branchid_not_match.log").find("order_tbl, order_number= A0006\r\n"), std::string::npos);

    // The query log names the tables, never the customer in clear.
    const std::string log = home_file("log/20240506_asp_query.log");
    EXPECT_NE(log.find("===== LOGON =====, ID =  *** , ip = "), std::string::npos);
    EXPECT_NE(log.find("do_data : 客戶基本資料接收 True , cnt = 4"), std::string::npos);
    EXPECT_NE(log.find("do_data : 信用戶資料接收 False"), std::string::npos);
    EXPECT_EQ(log.find("A123456789"), std::string::npos);
    EXPECT_EQ(log.find(kAccount1), std::string::npos);
    // The bundle went as a form POST with the method, the request code of
    // the uuid, the server date and the ticket.
    auto sent = requests_to(kQuery);
    ASSERT_EQ(sent.size(), 1u);  // get_stkunrealhist sends nothing
    EXPECT_EQ(sent[0].method, "POST");
    auto form_params = sent[0].form_params();
    EXPECT_EQ(param(form_params, "method"), "LOGON");
    EXPECT_EQ(param(form_params, "tcode"), WINURL::md5_hex(param(form_params, "uuid") + "20240506" + "TICKET-1"));
    EXPECT_EQ(param(form_params, "branchid"), "<absent>");  // "ID1" names no account
    q->set_msg_form(nullptr);
}

TEST_F(QueryPeer, LogonWithoutItsCustomerTableFailsAndTheInventoryStampStillRuns) {
    set_pages("\"missing\":[\"customer_tbl\",\"depository_tbl\"]");
    set_setting("DEP_TRANS_TIME", "bad");
    EXPECT_FALSE(q->qry_tables("ID1", "LOGON", "ZIP"));
    EXPECT_EQ(acc("9A011234567", "agent_id"), "A01");  // the other tables still load
    EXPECT_EQ(MyDepInfo::instance()->get_row("9A011234567", "2330"), nullptr);
    EXPECT_EQ(param(requests_to(kQuery).at(0).form_params(), "streamType"), "ZIP");
}

TEST_F(QueryPeer, TestFilesStandInForAccountDataOnlyWhenTestsAllowThem) {
    ASSERT_TRUE(q->qry_tables("ID1", "LOGON", ""));
    ForceDirectories(platform::base_folder() + "/test");
    std::string unreal;
    SplitListPtr lines = split_to_list(
            read_file_text(testsupport::source_path("tests/peers/web/fixtures/tables/unreal.txt")), "\r\n");
    for (auto& line : *lines)
        if (line.rfind("#", 0) != 0) unreal += line + "\r\n";
    write_file_text("test/unreal.txt", unreal, 0);
    set_setting("REPLY_TEST", "Y");
    ASSERT_TRUE(q->qry_tables("ID1", "get_stkunrealhist", ""));
    EXPECT_EQ(MyRemainInfo::instance()->get_holding("9A012024/05/032330W123417.00"), nullptr);
    EXPECT_NE(home_file("log/20240506_asp_query.log").find("REPLY_TEST=Y refused"), std::string::npos);

    set_setting("ALLOW_TEST_FILES", "Y");
    // The file's short last line makes the table false; the rest is filed.
    EXPECT_FALSE(q->qry_tables("ID1", "get_stkunrealhist", ""));
    NameValue* cash = MyRemainInfo::instance()->get_holding("9A012024/05/032330W123417.00");
    ASSERT_NE(cash, nullptr);
    EXPECT_EQ(cash->get("cost"), "17024");
    // Dated after the inventory data (2024/05/03): not filed.
    EXPECT_EQ(MyRemainInfo::instance()->get_holding("9A012024/05/092603W123630.00"), nullptr);
    EXPECT_NE(MyRemainInfo::instance()->get_holding("9A012024/05/022317W1235105.50"), nullptr);
    EXPECT_NE(home_file("log/20240506_asp_query.log").find("REPLY_TEST=Y: test/unreal.txt stands in"),
              std::string::npos);
}

TEST_F(QueryPeer, BasicDataFillsStockBaseForBothMarketsAndFutures) {
    add_instrument("TXFE4", "TXF", "F");
    add_instrument("TXO17000E4", "TXO", "O");
    set_setting("BASIC_GET", "Y");
    set_setting("BASIC_FILE", "basic.txt");
    ForceDirectories(platform::base_folder() + "/ini");
    ASSERT_TRUE(q->qry_tables("ID1", "BASIC_NEW", "ZIP"));
    StockBase* base = MyStockBase::instance();
    EXPECT_EQ(base->get_value("2330", "MT"), "1");
    EXPECT_EQ(base->get_value("2330", "stock_name"), "台積電");
    EXPECT_EQ(base->get_value("2330", "yClose"), "31.46");
    EXPECT_EQ(base->get_value("6488", "MT"), "2");
    EXPECT_EQ(base->get("7777"), nullptr);  // emerging, not allowed
    EXPECT_EQ(setting("full_t30"), "2317,6488,");
    EXPECT_EQ(setting("T30_date"), "2024/05/05");
    EXPECT_EQ(base->get_value("TXFE4", "fee"), "60");
    EXPECT_EQ(base->get_value("TXO17000E4", "eprice"), "17000");
    EXPECT_EQ(base->get_value("TXO17000E4", "tax"), "0.001");
    EXPECT_EQ(base->get("TXFF4"), nullptr);  // update only
    auto sent = requests_to(kQuery);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "GET");
    EXPECT_EQ(sent[0].query_value("method").value_or(""), "BASIC_NEW");
    EXPECT_EQ(sent[0].query_value("streamType").value_or(""), "ZIP");
    EXPECT_EQ(sent[0].query_value("svcType").value_or(""), "AP");
    EXPECT_NE(home_file("ini/basic.txt").find("<get_t30>"), std::string::npos);

    // "N" reads the saved reply and sends nothing; neither "Y" nor "N" is
    // false without reading or sending.
    peer->clear_requests();
    base->clear_data(0);
    set_setting("BASIC_GET", "N");
    EXPECT_TRUE(q->qry_tables("ID1", "BASIC", ""));
    EXPECT_EQ(base->get_value("2330", "MT"), "1");
    set_setting("BASIC_GET", "");
    EXPECT_FALSE(q->qry_tables("ID1", "BASIC", ""));
    EXPECT_TRUE(peer->requests().empty());
    // A file name that leaves ini/ is refused.
    set_setting("BASIC_GET", "N");
    set_setting("BASIC_FILE", "../x.txt");
    EXPECT_FALSE(q->qry_tables("ID1", "BASIC", ""));
}

TEST_F(QueryPeer, ExchangeTablesTheT30CacheAndThePublishedLists) {
    add_instrument("TXFE4", "TXF", "F");
    set_setting("BASIC_GET", "Y");
    set_setting("ROTATE_TIME", "08:23:30");
    ForceDirectories(platform::base_folder() + "/ini");
    ASSERT_TRUE(q->qry_tables("ID1", "BASIC_NEW", "ZIP"));
    ASSERT_TRUE(q->qry_tables("ID1", "t32_tse_tbl", ""));
    EXPECT_EQ(MyT32::instance()->get_trade_unit("00625K"), 100);
    ASSERT_TRUE(q->qry_tables("ID1", "t45_tse_tbl", "ZIP"));
    EXPECT_EQ(MyStockGroup::instance()->get_stock_data("TW50"), "2330,0050,2317,");
    set_setting("BASIC_GET", "");
    ASSERT_TRUE(q->qry_tables("ID1", "t30_tse_tbl", "ZIP"));
    ASSERT_TRUE(q->qry_tables("ID1", "t30_otc_tbl", "ZIP"));
    ASSERT_TRUE(q->qry_tables("COMM", "t78_tse_tbl", ""));
    StockBase* base = MyStockBase::instance();
    EXPECT_EQ(base->get_value("2330", "order_limit"), "12");  // the notice overrides the T30 value
    EXPECT_EQ(base->get_value("2330", "mark_CN"), "Y");
    EXPECT_EQ(base->get_value("2330", "t78_str"), "處異");
    EXPECT_EQ(base->get_value("6488", "stk_mark"), "M1");
    EXPECT_EQ(setting("all_mark_w"), "2317,9999,6488,2330,");
    EXPECT_EQ(setting("all_mark_t"), "2330,2317,");
    EXPECT_EQ(setting("full_tse"), "2317,");
    EXPECT_EQ(setting("full_otc"), "6488,");
    EXPECT_NE(home_file("log/20240506_asp_query.log").find(" T78's id not in T30, id= 5555\n"), std::string::npos);

    // At 10:00, past ROTATE_TIME on the trading day itself: the t_date is
    // asked for and the lines must carry the t-1 date.
    auto sent = requests_to(kQuery);
    WebRequest t30 = sent.at(sent.size() - 3);
    EXPECT_EQ(t30.query_value("tblname").value_or(""), "t30_tse_tbl");
    EXPECT_EQ(t30.query_value("tDate").value_or(""), "2024/05/06");
    EXPECT_EQ(q->get_t30_chk_date(), "2024/05/03");
    EXPECT_NE(home_file("ini/t30_tse_tbl.txt").find("<tblname>t30_tse_tbl</tblname>"), std::string::npos);
    // At ROTATE_TIME exactly: the t-1 date, checked against t-2.
    test_now() = "2024/05/06 08:23:30";
    ASSERT_TRUE(q->qry_tables("ID1", "t30_otc_tbl", "ZIP"));
    EXPECT_EQ(requests_to(kQuery).back().query_value("tDate").value_or(""), "2024/05/03");
    EXPECT_EQ(q->get_t30_chk_date(), "2024/05/02");

    // A cache of at least 500,000 characters stands in for the download.
    set_pages("\"t30_lines\":6000");
    ASSERT_TRUE(q->qry_tables("ID1", "t30_tse_tbl", "ZIP"));
    EXPECT_GE(home_file("ini/t30_tse_tbl.txt").size(), 500000u);
    peer->clear_requests();
    ASSERT_TRUE(q->qry_tables("ID1", "t30_tse_tbl", "ZIP"));
    EXPECT_TRUE(requests_to(kQuery).empty());
    EXPECT_NE(base->get("6999"), nullptr);
    // With the date check on, a cache of another data date is fetched again.
    set_setting("CHK_T30_DATE", "Y");
    test_now() = "2024/05/06 08:00:00";                        // before ROTATE_TIME: the lines must carry 2024/05/02
    EXPECT_FALSE(q->qry_tables("ID1", "t30_tse_tbl", "ZIP"));  // the peer's lines carry 2024/05/03
    EXPECT_EQ(requests_to(kQuery).size(), 1u);
    EXPECT_NE(home_file("log/20240506_asp_query.log").find(" t30_tse_tbl cache is not of 2024/05/02, fetched again"),
              std::string::npos);
    test_now() = "2024/05/06 10:00:00";
    peer->clear_requests();
    EXPECT_TRUE(q->qry_tables("ID1", "t30_tse_tbl", "ZIP"));  // dated as expected: the cache serves
    EXPECT_TRUE(requests_to(kQuery).empty());
    set_setting("CHK_T30_DATE", "");
    // An empty answer: false for a T30 table, true for the order table.
    set_pages("\"raw\":{\"t30_otc_tbl\":\"\",\"order_tbl\":\"\"}");
    EXPECT_FALSE(q->qry_tables("ID1", "t30_otc_tbl", "ZIP"));
    EXPECT_TRUE(q->qry_tables("9A011234567", "order_tbl", "ZIP"));
    // A tagged answer for another table is refused.
    set_pages("\"raw\":{\"t32_tse_tbl\":\"<r><tblname>t45_tse_tbl</tblname><data>0050,1,USD,x,1,1</data></r>\"}");
    EXPECT_FALSE(q->qry_tables("ID1", "t32_tse_tbl", ""));
}

TEST_F(QueryPeer, AccountFormsChooseTheBranchAndAccountNumberSent) {
    set_setting("BRANCHID", "9A01");
    struct Case {
        const char* account;
        const char* branch;
        const char* number;
    };
    const Case cases[] = {{"1234567", "9A01", "1234567"},
                          {"9A021234567", "9A02", "1234567"},
                          {"9A03-123456-7", "9A03", "1234567"},
                          {"9A03-123456=7", "<absent>", "<absent>"},
                          {"ID1", "<absent>", "<absent>"}};
    for (const Case& c : cases) {
        peer->clear_requests();
        q->qry_tables(c.account, "t32_tse_tbl", "");
        auto sent = requests_to(kQuery);
        ASSERT_EQ(sent.size(), 1u) << c.account;
        auto form_params = sent[0].form_params();
        EXPECT_EQ(param(form_params, "branchid"), c.branch) << c.account;
        EXPECT_EQ(param(form_params, "acctno"), c.number) << c.account;
        EXPECT_EQ(param(form_params, "tblname"), "t32_tse_tbl");
    }
    // Nothing is sent without an account, nor for a bundle with none.
    peer->clear_requests();
    EXPECT_FALSE(q->qry_tables("", "order_tbl", ""));
    EXPECT_FALSE(q->qry_tables("", "LOGON", ""));
    EXPECT_TRUE(peer->requests().empty());
    // A non-empty account sends "WorkDay" as a table name.
    q->qry_tables("ID1", "WorkDay", "");
    EXPECT_EQ(param(requests_to(kQuery).at(0).form_params(), "tblname"), "WorkDay");
}

TEST_F(QueryPeer, OneOrderIsRequeriedByItsNumberAndRefreshesTheBook) {
    ASSERT_TRUE(q->qry_tables("ID1", "LOGON", ""));
    ASSERT_TRUE(q->qry_tables("ID1", "get_stkunrealhist", ""));
    RtReply* book = MyRtReply::instance();
    ASSERT_EQ(book->get_record("ORDER", "9A011234567A0002")->get("response_msg"), "傳送中");
    set_pages("\"replace\":{\"order_tbl\":\"" + std::string("A0002,") + kAccount1 +
              ",9A01,A01,I,S1,0,2317,105.5,5000,,資賣,限價,2024/05/06,09:01:02,1,2024/05/06,09:01:03,委託成功,0,0,N,0,"
              "W1,N,00,235,K1,,,,Y,,0,L\"}");
    peer->clear_requests();
    ASSERT_TRUE(q->qry_tables("9A01-123456-7", "order_tbl", "A0002"));
    auto sent = requests_to(kQuery);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    auto form_params = sent[0].form_params();
    EXPECT_EQ(param(form_params, "ordernumber"), "A0002");
    EXPECT_EQ(param(form_params, "tdate"), "2024/05/06");  // the trading day
    EXPECT_EQ(count_params(form_params, "acctno"), 1);
    EXPECT_EQ(param(form_params, "acctno"), "1234567");
    EXPECT_EQ(param(form_params, "branchid"), "9A01");
    EXPECT_EQ(book->get_record("ORDER", "9A011234567A0002")->get("response_msg"), "委託成功");

    // "ZIP" goes as a plain POST without the narrowing.
    peer->clear_requests();
    ASSERT_TRUE(q->qry_tables("9A011234567", "order_tbl", "ZIP"));
    auto zip = requests_to(kQuery).at(0);
    EXPECT_EQ(zip.method, "POST");
    EXPECT_EQ(param(zip.form_params(), "streamType"), "<absent>");
    EXPECT_EQ(param(zip.form_params(), "ordernumber"), "<absent>");
    EXPECT_EQ(param(zip.form_params(), "acctno"), "1234567");
    // A trade by its terminal id and serial number.
    peer->clear_requests();
    ASSERT_TRUE(q->qry_tables("9A011234567", "trade_hist_tbl", "W1235"));
    auto trade = requests_to(kQuery).at(0).form_params();
    EXPECT_EQ(param(trade, "terminalid"), "W");
    EXPECT_EQ(param(trade, "orderserialnumber"), "1235");
}
