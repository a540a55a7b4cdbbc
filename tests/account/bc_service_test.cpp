// The account-query service client against the fake broker over HTTPS:
// the request it posts, the reply checks in their order, each tag's rows in
// its list, the same-day inventory reset and the host setting of a request.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "account/AccInfo.h"
#include "account/BCInfo.h"
#include "account/DepInfo.h"
#include "account_fixture.h"
#include "core/GVar.h"
#include "core/WINURL.h"
#include "stores/StockMargin.h"
#include "support/test_home.h"
#include "support/web_peer_suite.h"

using namespace acctest;
using testsupport::PageSpec;
using testsupport::WebPeer;

namespace {

// Where the client posts by default. ServiceRootSetting shows that the first part of the path
// follows WEB_ROOT_POST.
const char* const kPath = "/PBMService/svcPortal.aspx";
// A second account of the same branch. The digits of both texts must agree, since the key is the
// branch and the account number without the dashes.
const char* const kSecondMix = "9A01-765432-1李大華";
const char* const kSecondBracc = "9A017654321";

// A page answered by the fake broker's handler, which looks at the request and builds its rows.
// The JSON arguments bend its behaviour: form picks a faulty reply, secret changes the shared text
// and fail_accounts fails chosen accounts.
PageSpec service_page(const std::string& args_json = "") {
    PageSpec p;
    p.handler = "account_bc";
    p.args_json = args_json;
    return p;
}

// A page with a fixed body. It is the same whatever was posted, so tests that use it exercise the
// reading of the reply and not the request.
PageSpec fixed_reply(const std::string& xml) {
    PageSpec p;
    p.content_type = "text/xml; charset=utf-8";
    p.body = xml;
    return p;
}

// A whole success of the service with these rows as its data list.
std::string whole_answer(const std::string& service, const std::string& rows) {
    // The service code must be the one of the tag being queried, such as pbms3001 for Dep, or the
    // reply is refused before its rows are looked at.
    return "<r><respcode>000</respcode><respmsg>成功</respmsg><svcToken>" + service + "</svcToken><datalist>" + rows +
           "</datalist></r>";
}

// Returns the first row that matches, or null when there is no list or no match, so callers check
// the result before reading from it. The row still belongs to the list and is gone once the list
// is cleared.
const NameValue* find_row(const BCList* list, const std::string& name, const std::string& value) {
    if (!list) return nullptr;
    for (auto& r : *list)
        if (r->get(name) == value) return r.get();
    return nullptr;
}

// Reads the bytes unchanged. A file that cannot be opened gives an empty text, so a caller has to
// check for that before testing that something is absent.
std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

// Runs the shared BCInfo instance against a local HTTPS peer. Lists, stores and settings are
// singletons here, so what a test leaves behind would reach the next one unless SetUp and TearDown
// put it right.
class BCService : public testsupport::WebPeerSuite<AccountTest> {
protected:
    void SetUp() override {
        AccountTest::SetUp();
        add_test_account();
        auto second = record({{"bracc", kSecondBracc}, {"acc_mix", kSecondMix}});
        MyAccInfo::instance()->add_acc(std::move(second));
        MyStockMargin::instance()->clear_data();
        bc()->clear_data();
        // Tests count the requests and read them by index, so those of earlier tests have to go.
        peer->clear_requests();
        peer->set_page("POST", kPath, service_page());
        GVar* g = MyGVar::instance();
        // Sends the client to the peer and gives it the certificates needed to accept the peer's
        // HTTPS.
        g->set("WEB_IP", peer->host());
        g->set("HTTP_CA_FILE", peer->ca_bundle());
        // Settings outlive a test. A BILL_IP or WEB_ROOT_POST left over from another one would
        // send the post to a different host or path.
        for (const char* k : {"BILL_IP", "WEB_ROOT_POST", "BC_SHARED_TEXT", "REQUEST_IP", "DEBUG_BC",
                              "DEBUG_BC_POSTDATA", "BILL_ST", "BILL_ET"})
            g->set(k, "");
    }
    void TearDown() override {
        bc()->clear_data();
        // A target left on one account would keep the rows of other accounts from being stored in
        // later tests.
        MyDepInfo::instance()->set_clear_bracc("ALL");
    }

    static BCInfo* bc() { return MyBCInfo::instance(); }

    // What a view does for one account: the settings, then the query.
    static std::string query(const std::string& tag, const std::string& acc, int mode = 0,
                             const std::string& extra = "") {
        // The settings and the data list have to name the same account: the data list tells the
        // service whom to look up, while the rows take their bracc from the settings.
        set_setting("query_post_br", "9A01");
        set_setting("query_post_acc", acc);
        // The extra text follows the account directly and so brings its own comma:
        // ",20240501,20240506" gives "9A01,1234567,20240501,20240506".
        return bc()->qry_service(tag, "9A01," + acc + extra, mode);
    }
};

// ------------------------------------------------------------ the request

TEST_F(BCService, RequestCarriesServiceCodeTimeAndACodeThePeerAccepts) {
    // The date and time in the request come from this clock, which makes the start of the body
    // predictable to the second.
    test_clock().now = "2024/05/06 09:05:07";
    EXPECT_EQ(query("RstSum", "1234567"), "查詢成功!");

    auto reqs = peer->requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].method, "POST");
    EXPECT_EQ(reqs[0].path, kPath);
    EXPECT_NE(reqs[0].header("Content-Type").find("text/xml"), std::string::npos);
    const std::string& body = reqs[0].body;
    // rfind from position 0 is a test for the beginning, so the order of the elements is fixed
    // too. The code itself is not compared here; the peer's success answer shows that it was
    // accepted.
    EXPECT_EQ(body.rfind("<r><svcType>AP</svcType><svcToken>pbms2001</svcToken><reqdate>20240506</reqdate>"
                         "<reqtime>090507</reqtime><tcode>",
                         0),
              0u)
            << body;
    EXPECT_NE(body.find("</tcode><datalist><l>9A01,1234567</l></datalist></r>"), std::string::npos) << body;
    EXPECT_EQ(body.find(' '), std::string::npos);
}

TEST_F(BCService, SharedTextIsASettingBothSidesMustAgreeOn) {
    struct Case {
        const char* setting;
        const char* peer_secret;
        const char* message;
    } cases[] = {
            {"", "", "查詢成功!"},                  // both on the default
            {"K7Q2M9X1", "K7Q2M9X1", "查詢成功!"},  // a deployment's own text
            {"K7Q2M9X1", "", "驗證碼錯誤"},         // the peer still on the default
            {"", "K7Q2M9X1", "驗證碼錯誤"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setting) + "/" + c.peer_secret);
        // Rows of an earlier case would otherwise hide that a refused request listed nothing.
        bc()->clear_list("RstSum");
        set_setting("BC_SHARED_TEXT", c.setting);
        // Without arguments the peer keeps its default text, so each side can be moved off the
        // default independently of the other.
        std::string args = *c.peer_secret ? std::string(R"({"secret":")") + c.peer_secret + "\"}" : "";
        peer->set_page("POST", kPath, service_page(args));
        EXPECT_EQ(query("RstSum", "1234567"), c.message);
        // Empty list and success must exclude each other: rows are expected exactly when the two
        // texts agree.
        EXPECT_EQ(bc()->get_qry_list("RstSum")->empty(), std::string(c.message) != "查詢成功!");
    }
}

TEST_F(BCService, TagOutsideTheTableIsPostedWithAnEmptyServiceCode) {
    test_clock().now = "2024/05/06 11:22:33";
    EXPECT_EQ(query("Nope", "1234567"), "無此服務");
    auto reqs = peer->requests();
    ASSERT_EQ(reqs.size(), 1u);
    // The code is the MD5 of "AP", the date and time without separators, and the shared text, here
    // beginning "AP20240506112233". With the tag unknown there is no service code to send, but the
    // request still goes out and the peer gives the answer.
    std::string expected = WINURL::md5_hex(std::string("AP20240506112233") + BCInfo::kDefaultSharedText);
    // The code is sent in lower-case hex. The cast is needed because tolower is undefined for
    // negative char values.
    for (char& c : expected) c = char(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_NE(reqs[0].body.find("<svcToken></svcToken>"), std::string::npos);
    EXPECT_NE(reqs[0].body.find("<tcode>" + expected + "</tcode>"), std::string::npos) << reqs[0].body;
}

TEST_F(BCService, EmptyTagOrDataListPostsNothing) {
    // Both calls return an empty text, the same as a short-written empty data list does, so the
    // check that nothing was posted is what tells them apart.
    EXPECT_EQ(bc()->qry_service("", "9A01,1234567", 0), "");
    EXPECT_EQ(bc()->qry_service("Dep", "", 0), "");
    EXPECT_TRUE(peer->requests().empty());
}

TEST_F(BCService, TypedMarkupInTheDataListCannotReshapeTheRequest) {
    set_setting("query_post_br", "9A01");
    // The data list here is plain values, so the client escapes "<" and ">" and puts its own
    // single "<l>" pair around the whole. The typed text therefore stays inside one line of the
    // request.
    bc()->qry_service("stock_margin_tbl", "9A01,2330</l><l>9A01,6488", 0);
    auto reqs = peer->requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_NE(reqs[0].body.find("<datalist><l>9A01,2330&lt;/l&gt;&lt;l&gt;9A01,6488</l></datalist>"), std::string::npos)
            << reqs[0].body;
}

TEST_F(BCService, WriteBackRowsGoAsTheyAreAndListNothing) {
    // This tag, in mode 1, takes rows that already carry their "<l>" marks. Escaping them, as is
    // done for typed values, would leave the service without any row to read.
    std::string rows = "<l>9A01,1234567,2330,55.5</l><l>9A01,1234567,2317,101</l>";
    EXPECT_EQ(bc()->qry_service("RstSumSetTP", rows, 1), "設定成功");
    auto reqs = peer->requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_NE(reqs[0].body.find("<svcToken>pbms2007</svcToken>"), std::string::npos);
    EXPECT_NE(reqs[0].body.find("<datalist>" + rows + "</datalist></r>"), std::string::npos) << reqs[0].body;
}

// ------------------------------------------------------------ the host of the request

TEST_F(BCService, AccountServiceHostIsUsedForTheRequestOnlyAndAlwaysLetGo) {
    // The web host is dead: only the account-service host answers.
    set_setting("WEB_IP", "127.0.0.1:1");
    set_setting("BILL_IP", peer->host());
    EXPECT_EQ(query("RstSum", "1234567"), "查詢成功!");
    // REQUEST_IP must be empty again after the query, or later requests that have nothing to do
    // with this service would go to its host too.
    EXPECT_EQ(MyGVar::instance()->get("REQUEST_IP"), "");

    // A dead account-service host: the post fails (and says so), the
    // setting is still emptied.
    set_setting("BILL_IP", "127.0.0.1:1");
    bc()->clear_list("RstSum");
    EXPECT_EQ(query("RstSum", "1234567"), BCInfo::kQueryFailed);
    EXPECT_EQ(MyGVar::instance()->get("REQUEST_IP"), "");
    EXPECT_TRUE(bc()->get_qry_list("RstSum")->empty());
}

TEST_F(BCService, ServiceRootSetting) {
    set_setting("WEB_ROOT_POST", "Bill2");
    // The default page stays in place next to this one, so a successful query alone would not show
    // which root was used. The recorded path does.
    peer->set_page("POST", "/Bill2/svcPortal.aspx", service_page());
    EXPECT_EQ(query("RstSum", "1234567"), "查詢成功!");
    EXPECT_EQ(peer->requests().at(0).path, "/Bill2/svcPortal.aspx");
}

// ------------------------------------------------------------ reply checks

TEST_F(BCService, FailedRepliesGiveTheirMessageAndListNothing) {
    struct Case {
        const char* form;
        const char* message;
    } cases[] = {
            {"exception", "無法取得資料, 伺服器回傳錯誤 !"},
            {"errmsg", "帳號不存在"},
            {"respcode", "查詢逾時"},
            {"nomatch", "無符合之資料"},
            {"empty", "無資料"},
            // An empty data list written short: no rows, as the service
            // means it (the views read the empty text as "無資料").
            {"selfclosed", ""},
    };
    // The checks come before any tag's own reading of rows, so three tags with different row
    // layouts must give the same messages.
    for (const char* tag : {"Dep", "RstSum", "PayNAG"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(tag) + " " + c.form);
            peer->set_page("POST", kPath, service_page(std::string(R"({"form":")") + c.form + "\"}"));
            EXPECT_EQ(query(tag, "1234567"), c.message);
            EXPECT_TRUE(bc()->get_qry_list(tag)->empty());
        }
    }
    // None of the failed Dep replies may have put anything into the inventory store.
    EXPECT_TRUE(MyDepInfo::instance()->rows_of(kBracc).empty());
}

TEST_F(BCService, RepliesThatNeverCameWholeFailAndListNothing) {
    // A reply cut off on the way, no reply at all, or a whole reply the
    // client cannot read as an answer to its request, is a failure of its
    // own: never "無資料" or an empty text that a view shows as an account
    // holding nothing, and never part of the rows.
    struct Case {
        const char* what;
        PageSpec page;
    } cases[] = {
            {"cut inside a row", service_page(R"({"form":"cut_row"})")},
            {"cut after the last whole row", service_page(R"({"form":"cut_list"})")},
            {"cut before the envelope's end", service_page(R"({"form":"cut_end"})")},
            {"short transfer",
             [] {
                 PageSpec p = service_page();
                 p.short_by = 40;
                 return p;
             }()},
            {"connection dropped",
             [] {
                 PageSpec p = service_page();
                 p.close = true;
                 return p;
             }()},
            {"a server's HTML page", service_page(R"({"form":"html"})")},
            // Whole replies that answer nothing this request asked.
            {"another service's answer", service_page(R"({"form":"token"})")},
            {"no data list", service_page(R"({"form":"nolist"})")},
            {"a failure code without a message", service_page(R"({"form":"blankfail"})")},
            {"an error mark without its text", service_page(R"({"form":"blankerrmsg"})")},
    };
    DepInfo* store = MyDepInfo::instance();
    test_clock().now = "2024/05/06 13:59:59";  // a "Dep" answer would reset the account's inventory first
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The row is stored anew for each case. Its 7 would become "0" in a same-day reset, which
        // makes it the witness that no reset ran.
        auto held = record({{"bracc", kBracc}, {"acc_mix", kAccMix}, {"stock_id", "1101"}, {"cd_B_o", "7"}});
        store->set_NV(held);
        peer->set_page("POST", kPath, c.page);
        for (const char* tag : {"Dep", "RstSum", "MTDet", "RemMB"}) {
            SCOPED_TRACE(tag);
            bc()->clear_list(tag);
            EXPECT_EQ(query(tag, "1234567"), BCInfo::kQueryFailed);
            EXPECT_TRUE(bc()->get_qry_list(tag)->empty());
            // The message is the same for all these faults; the cause is told apart only in
            // last_fault.
            EXPECT_FALSE(bc()->last_fault().empty());
        }
        // Mode 1 hands the text of the data list back to the caller, so a faulty reply must give
        // the failure message here and not a piece of that text.
        EXPECT_EQ(query("MTCal", "1234567", 1), BCInfo::kQueryFailed);
        EXPECT_EQ(store->get(kBracc, "1101", "cd_B_o"), "7");  // no reset over a reply that is not whole
    }
    // A whole reply clears the note of the last failure.
    peer->set_page("POST", kPath, service_page());
    EXPECT_EQ(query("RstSum", "1234567"), "查詢成功!");
    EXPECT_TRUE(bc()->last_fault().empty());
}

TEST_F(BCService, WholeRepliesWithRowsThatCannotBeReadFailAndChangeNothing) {
    // The right service, code 000, the envelope whole, but a row that does
    // not begin with "<l>", holds markup or is short of its tag's fields:
    // the reply cannot be read, so nothing is listed, the account's
    // inventory is not reset and the cause is noted. The inventory lines
    // have 17 fields.
    const std::string a = "上市,現股,1101,台泥,2000,0,0,0,0,0,0,33.40,0,0,0,2000,2000";
    const std::string b = "上市,現股,1108,幸福,2000,0,0,0,0,0,0,32.50,0,0,0,2000,2000";
    const std::string c = "上市,現股,1115,裕民,2000,0,0,0,0,0,0,23.70,0,0,0,2000,2000";
    // Cuts off the last comma and the field after it, leaving a line exactly one field short.
    const std::string short_a = a.substr(0, a.rfind(','));  // 16 fields
    auto reply = [](const std::string& rows) { return whole_answer("pbms3001", rows); };
    // One bad row refuses the whole reply, even between two good ones. insertToList on its own
    // would skip a short line and list the rest, so the refusal has to happen before it and before
    // the inventory reset.
    struct Case {
        const char* what;
        std::string rows;
    } cases[] = {
            {"every row of 3 fields", "<l>上市,現股,1101</l><l>上市,現股,1108</l><l>上市,現股,1115</l>"},
            {"the middle row short", "<l>" + b + "</l><l>" + short_a + "</l><l>" + c + "</l>"},
            {"1101 with 16 of its 17 fields", "<l>" + short_a + "</l><l>" + b + "</l>"},
            {"a row without its <l>", a + "</l><l>" + b + "</l>"},
            {"the second row without its <l>", "<l>" + a + "</l>" + b + "</l>"},
            {"two rows run together", "<l>" + a + "<l>" + b + "</l>"},
            {"a stray <l> inside a row", "<l>上市,現股,1101,台泥,2000,0,0,0,0,0,0,33.40,0,0,0,2000,<l>2000</l>"},
            {"markup inside a row", "<l>" + a + "<b/></l>"},
            {"text without row marks", a},
            {"an empty row", "<l>" + a + "</l><l></l>"},
    };
    DepInfo* store = MyDepInfo::instance();
    test_clock().now = "2024/05/06 10:00:00";  // a whole "Dep" answer resets the account's inventory first
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // 1101 starts with quantities that a reset would bring to "0", as the control below shows
        // for cd_B_tQ. If both are still 2000, the reply was refused before the store was touched.
        auto held = record({{"bracc", kBracc},
                            {"acc_mix", kAccMix},
                            {"stock_id", "1101"},
                            {"cd_B_yQ", "2000"},
                            {"cd_B_tQ", "2000"}});
        store->set_NV(held);
        bc()->clear_list("Dep");
        peer->set_page("POST", kPath, fixed_reply(reply(k.rows)));
        EXPECT_EQ(query("Dep", "1234567"), BCInfo::kQueryFailed);
        EXPECT_TRUE(bc()->get_qry_list("Dep")->empty());
        EXPECT_FALSE(bc()->last_fault().empty());
        EXPECT_EQ(store->get(kBracc, "1101", "cd_B_tQ"), "2000");
        EXPECT_EQ(store->get(kBracc, "1101", "cd_B_yQ"), "2000");
        // The clear target must not be left on this account, or rows of other accounts would no
        // longer be stored.
        EXPECT_EQ(store->get_bracc(), "ALL");
    }
    // Control: the same rows whole are listed, after the reset.
    peer->set_page("POST", kPath, fixed_reply(reply("<l>" + b + "</l><l>" + c + "</l>")));
    EXPECT_EQ(query("Dep", "1234567"), "查詢成功!");
    EXPECT_EQ(bc()->get_qry_list("Dep")->size(), 2u);
    // 1101 is not in this reply, so its zero can come only from the reset. That proves the cases
    // above would have noticed one.
    EXPECT_EQ(store->get(kBracc, "1101", "cd_B_tQ"), "0");

    // The other tags and the statement read raw (mode 1) the same way.
    peer->set_page("POST", kPath, service_page(R"({"form":"noopen"})"));
    for (const char* tag : {"RstSum", "MTDet", "RemMB", "RemMS", "PayNAG", "TodayPF"}) {
        SCOPED_TRACE(tag);
        bc()->clear_list(tag);
        EXPECT_EQ(query(tag, "1234567"), BCInfo::kQueryFailed);
        EXPECT_TRUE(bc()->get_qry_list(tag)->empty());
    }
    EXPECT_EQ(query("BillDet", "1234567", 1, ",20240501,20240506"), BCInfo::kQueryFailed);
    // A whole statement line, as ModeOneReturnsTheRawListAndListsNothing has it, counts 31 fields.
    // Thirty is one short, and the reply is refused although mode 1 lists nothing.
    peer->set_page("POST", kPath, service_page(R"({"form":"fields:30"})"));
    EXPECT_EQ(query("BillDet", "1234567", 1, ",20240501,20240506"), BCInfo::kQueryFailed);
}

TEST_F(BCService, ReplyChecksRunInTheirOrder) {
    // The right service code and one whole PayAG row. With these in the reply, a refusal can come
    // only from the part a case changes.
    const std::string ok_rows =
            "<svcToken>pbms4001</svcToken><datalist><l>2024/05/06,X,2603,長榮,1000,150,155,213,220,465,0,4102,A1,B2,"
            "現沖</l></datalist>";
    // The order is exception, errmsg, respcode, service code, data list, and the first check that
    // fails decides. A respcode succeeds when it is all digits and contains "000", so 0000 and
    // 1000 pass while 0100 and 1001 do not. The errmsg text runs up to the first "/>" and loses
    // the blanks around it.
    struct Case {
        const char* what;
        std::string reply;
        const char* message;
        // Kept apart from the message, because a failing reply may carry the same word as a good
        // one: code 001 with 成功 gives that message but lists no row.
        bool listed;
    } cases[] = {
            {"exception anywhere wins", "<r><respcode>000</respcode>" + ok_rows + "<x>exception</x></r>",
             "無法取得資料, 伺服器回傳錯誤 !", false},
            {"capital Exception is no server error",
             "<r><respcode>000</respcode><respmsg>Exception</respmsg>" + ok_rows + "</r>", "查詢成功!", true},
            {"errmsg before respcode", "<r><e errmsg= 密碼錯誤 /><respcode>000</respcode>" + ok_rows + "</r>",
             "密碼錯誤", false},
            {"errmsg after the first />", "<r><a/><e errmsg=late><respcode>000</respcode>" + ok_rows + "</r>",
             BCInfo::kQueryFailed, false},
            {"errmsg without />", "<r errmsg=open><respcode>000</respcode>" + ok_rows + "</r>", BCInfo::kQueryFailed,
             false},
            {"errmsg with nothing before />", "<r><e errmsg=  /><respcode>000</respcode>" + ok_rows + "</r>",
             BCInfo::kQueryFailed, false},
            {"respcode 0000 succeeds", "<r><respcode>0000</respcode>" + ok_rows + "</r>", "查詢成功!", true},
            {"respcode 1000 succeeds", "<r><respcode>1000</respcode>" + ok_rows + "</r>", "查詢成功!", true},
            // The service's codes are digits of any length: without "000"
            // the answer is the service's message. No code, or one with
            // anything but digits, is no answer of the service, whatever
            // its message says.
            {"respcode missing", "<r><respmsg>忙碌</respmsg>" + ok_rows + "</r>", BCInfo::kQueryFailed, false},
            {"respcode 0X0", "<r><respcode>0X0</respcode><respmsg>成功</respmsg>" + ok_rows + "</r>",
             BCInfo::kQueryFailed, false},
            {"respcode with a blank inside", "<r><respcode>0 0</respcode><respmsg>成功</respmsg>" + ok_rows + "</r>",
             BCInfo::kQueryFailed, false},
            {"respcode empty", "<r><respcode></respcode><respmsg>成功</respmsg>" + ok_rows + "</r>",
             BCInfo::kQueryFailed, false},
            {"respcode of blanks", "<r><respcode>  </respcode><respmsg>成功</respmsg>" + ok_rows + "</r>",
             BCInfo::kQueryFailed, false},
            {"respcode 001 with its message", "<r><respcode>001</respcode><respmsg>成功</respmsg>" + ok_rows + "</r>",
             "成功", false},
            {"respcode 00 with its message", "<r><respcode>00</respcode><respmsg>忙碌</respmsg>" + ok_rows + "</r>",
             "忙碌", false},
            {"four digits 1001 with its message",
             "<r><respcode>1001</respcode><respmsg>帳號不存在</respmsg>" + ok_rows + "</r>", "帳號不存在", false},
            {"four digits 9999 with its message",
             "<r><respcode>9999</respcode><respmsg>系統維護中</respmsg>" + ok_rows + "</r>", "系統維護中", false},
            {"four digits 0100 with its message",
             "<r><respcode>0100</respcode><respmsg>查無帳號</respmsg>" + ok_rows + "</r>", "查無帳號", false},
            {"one digit with its message", "<r><respcode>9</respcode><respmsg>查詢逾時</respmsg>" + ok_rows + "</r>",
             "查詢逾時", false},
            {"a code with a blank before it",
             "<r><respcode> 001</respcode><respmsg>帳號錯誤</respmsg>" + ok_rows + "</r>", "帳號錯誤", false},
            {"a four-digit code without a message",
             "<r><respcode>1001</respcode><respmsg></respmsg>" + ok_rows + "</r>", BCInfo::kQueryFailed, false},
            {"failure code without a message", "<r><respcode>901</respcode><respmsg></respmsg>" + ok_rows + "</r>",
             BCInfo::kQueryFailed, false},
            {"neither code nor message", "<r>" + ok_rows + "</r>", BCInfo::kQueryFailed, false},
            {"token checked after respcode",
             "<r><respcode>000</respcode><svcToken>pbms4002</svcToken><datalist><l>a</l></datalist></r>",
             BCInfo::kQueryFailed, false},
            {"no datalist at all", "<r><respcode>000</respcode><svcToken>pbms4001</svcToken></r>", BCInfo::kQueryFailed,
             false},
            {"datalist written short", "<r><respcode>000</respcode><svcToken>pbms4001</svcToken><datalist/></r>", "",
             false},
            {"empty datalist", "<r><respcode>000</respcode><svcToken>pbms4001</svcToken><datalist></datalist></r>",
             "無資料", false},
    };
    // Each case gets an emptied list, so its size is that of this one reply: 1 or 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bc()->clear_list("PayAG");
        peer->set_page("POST", kPath, fixed_reply(c.reply));
        EXPECT_EQ(query("PayAG", "1234567"), c.message);
        EXPECT_EQ(bc()->get_qry_list("PayAG")->size(), c.listed ? 1u : 0u);
    }
}

TEST_F(BCService, RowsSetAsideComeBackWithTheirSummaryUnlessTheListWasEmptiedMeanwhile) {
    // RstDet is used because it fills two lists, its own rows and the day summary AGPFSum, and the
    // two must travel together.
    ASSERT_EQ(query("RstDet", "1234567"), "查詢成功!");
    ASSERT_EQ(bc()->get_qry_list("RstDet")->size(), 3u);
    ASSERT_EQ(bc()->get_qry_list("AGPFSum")->size(), 1u);

    // A new query lists into the emptied list, then fails at the next
    // account: the rows and the day summary of the last whole answer come
    // back in place of what it listed.
    BCInfo::KeptRows kept = bc()->set_aside("RstDet");
    EXPECT_TRUE(bc()->get_qry_list("RstDet")->empty());
    EXPECT_TRUE(bc()->get_qry_list("AGPFSum")->empty());
    EXPECT_FALSE(bc()->getQryFlag("RstDet"));
    // The result is of no interest. What matters is that the list may now hold rows of another
    // account, which put_back has to replace and not add to.
    query("RstDet", "7654321");
    bc()->put_back(std::move(kept));
    const BCList* rows = bc()->get_qry_list("RstDet");
    ASSERT_EQ(rows->size(), 3u);
    // A row of the second account left among these would mean the two answers had been mixed.
    for (const auto& r : *rows) EXPECT_EQ(r->get("bracc"), kBracc);
    EXPECT_EQ(bc()->get_qry_list("AGPFSum")->size(), 1u);
    EXPECT_TRUE(bc()->holds_kept_rows("RstDet"));

    // Emptied meanwhile (a logout, another reader's clear): it stays empty.
    for (const char* how : {"clear_list", "clear_data"}) {
        SCOPED_TRACE(how);
        // Queries again in each round, because the round before left the list empty.
        ASSERT_EQ(query("RstDet", "1234567"), "查詢成功!");
        // The list is empty after this in any case. put_back therefore has to know that a clear
        // came in between and cannot judge by emptiness.
        BCInfo::KeptRows aside = bc()->set_aside("RstDet");
        EXPECT_FALSE(bc()->holds_kept_rows("RstDet"));
        if (std::string(how) == "clear_list")
            bc()->clear_list("RstDet");
        else
            bc()->clear_data();
        bc()->put_back(std::move(aside));
        // Bringing the rows back here would show data that someone had deliberately cleared, for
        // example after a logout.
        EXPECT_TRUE(bc()->get_qry_list("RstDet")->empty());
        EXPECT_TRUE(bc()->get_qry_list("AGPFSum")->empty());
        EXPECT_FALSE(bc()->holds_kept_rows("RstDet"));
    }
}

TEST_F(BCService, SecondAccountFailsAfterTheFirstListed) {
    // Only the second account is made to fail, and with a message of the service, so both queries
    // can use the same page.
    peer->set_page("POST", kPath, service_page(R"({"fail_accounts":{"7654321":"respcode"}})"));
    EXPECT_EQ(query("RstSum", "1234567"), "查詢成功!");
    EXPECT_EQ(query("RstSum", "7654321"), "查詢逾時");
    const BCList* rows = bc()->get_qry_list("RstSum");
    // A failing query leaves the list as it was. Removing the rows of earlier accounts is up to
    // the caller, by way of set_aside and put_back.
    ASSERT_EQ(rows->size(), 3u);
    for (auto& r : *rows) EXPECT_EQ(r->get("bracc"), kBracc);
}

TEST_F(BCService, ModeOneReturnsTheRawListAndListsNothing) {
    // Mode 1 returns what stands inside the data list, with the "<l>" marks kept, in place of a
    // message. A caller that wants rows has to split the text itself.
    std::string raw = query("BillDet", "1234567", 1, ",20240501,20240506");
    EXPECT_EQ(raw,
              "<l>X,2024/05/"
              "06,現股,B,2330,台積電,1000,50.00,50000,71,0,0,0,0,0,0,0,0,-50071,0,0,A0001,0,0,整股,0,0,0,0,0,0</l>");
    EXPECT_EQ(query("MTCal", "1234567", 1), "<l>9A01,1234567,168.3,0</l>");
    // RstSum also lists rows in mode 0; in mode 1 it gives the text and leaves its list alone.
    EXPECT_EQ(query("RstSum", "1234567", 1).rfind("<l>X,2330,", 0), 0u);
    EXPECT_TRUE(bc()->get_qry_list("RstSum")->empty());
    // The inventory lists whatever the mode.
    EXPECT_EQ(query("Dep", "1234567", 1), "查詢成功!");
    EXPECT_EQ(bc()->get_qry_list("Dep")->size(), 3u);
}

// ------------------------------------------------------------ holdings

TEST_F(BCService, InventoryFoldsKindsOfAStockAndFillsTheInventoryStore) {
    RecordingForm all;
    // Registered under "ALL", the form hears the messages for any account. It is a local object,
    // so it has to leave the store again before the test ends.
    MyDepInfo::instance()->reg(&all, "ALL");
    EXPECT_EQ(query("Dep", "1234567"), "查詢成功!");
    MyDepInfo::instance()->un_reg(&all);

    const BCList* dep = bc()->get_qry_list("Dep");
    // The cash and margin lines of 2330 share the un_id of branch, account and stock, so they
    // become one row.
    ASSERT_EQ(dep->size(), 3u);  // 2330 (cash + margin), 6488, 2317
    const NameValue* tsmc = find_row(dep, "stock_id", "2330");
    ASSERT_TRUE(tsmc);
    struct Field {
        const char* name;
        const char* value;
    } fields[] = {
            {"un_id", "9A0112345672330"},
            {"acc_mix", kAccMix},
            {"bracc", kBracc},
            {"market", "上市"},
            {"trade_type", "資"},
            {"tP", "580"},
            {"cd_B_yQ", "5"},
            {"cd_B_tQ_1", "5"},
            {"cd_B_tQ", "5"},
            {"mb_yQ", "2"},
            {"mb_B_o", "1"},
            {"mb_tQ_1", "2"},
            {"mb_tQ", "3"},
            {"ms_yQ", "0"},
            {"ms_tQ", "0"},
    };
    for (auto& f : fields) EXPECT_EQ(tsmc->get(f.name), f.value) << f.name;
    const NameValue* short_line = find_row(dep, "stock_id", "6488");
    ASSERT_TRUE(short_line);
    EXPECT_EQ(short_line->get("ms_yQ"), "1");
    EXPECT_EQ(short_line->get("cd_B_yQ"), "0");
    EXPECT_EQ(find_row(dep, "stock_id", "2317")->get("cd_B_yQ"), "3");

    DepInfo* store = MyDepInfo::instance();
    // Ids stand in the order they first appear in the reply, each once and each followed by a
    // comma, although 2330 came on two lines.
    EXPECT_EQ(store->get_stk_list(kBracc), "2330,6488,2317,");
    // The store holds 2330's cash and margin kinds, as the list does.
    NameValue* held = store->get_row(kBracc, "2330");
    ASSERT_TRUE(held);
    EXPECT_EQ(held->get("cd_B_yQ"), "5");
    EXPECT_EQ(held->get("mb_yQ"), "2");
    EXPECT_EQ(held->get("mb_tQ"), "3");
    EXPECT_EQ(store->rows_of(kBracc).size(), 3u);
    // The held-stock list went out, then the query's own message.
    ASSERT_EQ(all.got.size(), 2u);
    EXPECT_EQ(all.got[0].get("action"), "reget");
    EXPECT_EQ(all.got[1].get("data_type"), "DepInfo");
}

TEST_F(BCService, SameDayInventoryResetClearsTheAccountThenReturnsTheTargetToAll) {
    DepInfo* store = MyDepInfo::instance();
    // 1101 is no longer in the reply: only the reset brings its orders to 0.
    auto stale = record({{"bracc", kBracc}, {"acc_mix", kAccMix}, {"stock_id", "1101"}, {"cd_B_o", "7"}});
    store->set_NV(stale);
    // The reset is meant for the queried account only; this row of another account is the proof.
    auto other = record({{"bracc", kSecondBracc}, {"acc_mix", kSecondMix}, {"stock_id", "2603"}, {"cd_B_o", "4"}});
    store->set_NV(other);

    // One second before 14:00, the last moment at which a query resets the inventory.
    test_clock().now = "2024/05/06 13:59:59";
    EXPECT_EQ(query("Dep", "1234567"), "查詢成功!");
    EXPECT_EQ(store->get_bracc(), "ALL");
    EXPECT_EQ(store->get(kBracc, "1101", "cd_B_o"), "0");
    // The reset must run before the new rows are stored. The other way round it would wipe what
    // the reply has just brought.
    EXPECT_EQ(store->get(kBracc, "2330", "cd_B_yQ"), "5");
    EXPECT_EQ(store->get(kSecondBracc, "2603", "cd_B_o"), "4");  // another account is left alone

    // After the cut-off there is no reset of its own: the second account's
    // rows are stored only because the target is every account again.
    test_clock().now = "2024/05/06 14:30:00";
    bc()->clear_list("Dep");
    EXPECT_EQ(query("Dep", "7654321"), "查詢成功!");
    EXPECT_EQ(store->get(kSecondBracc, "2603", "cd_B_yQ"), "2");
    // The 4 set above is gone without a reset, because storing the new row of the same stock
    // overwrites it.
    EXPECT_EQ(store->get(kSecondBracc, "2603", "cd_B_o"), "0");
}

TEST_F(BCService, SameDayResetRunsOnlyOnTheTradingDayBeforeTheCutOff) {
    struct Case {
        const char* now;
        const char* extra;  // data list after the branch
        bool reset;
    } cases[] = {
            {"2024/05/06 13:59:59", ",1234567", true},
            {"2024/05/06 14:00:00", ",1234567", false},
            {"2024/05/07 09:00:00", ",1234567", false},  // not the trading date
            {"2024/05/06 10:00:00", ",", false},         // nothing after the comma
    };
    DepInfo* store = MyDepInfo::instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.now) + c.extra);
        // The target comes first, so that clear_data then covers the rows of every account.
        store->set_clear_bracc("ALL");
        store->clear_data();
        auto stale = record({{"bracc", kBracc}, {"acc_mix", kAccMix}, {"stock_id", "1101"}, {"cd_B_o", "7"}});
        store->set_NV(stale);
        bc()->clear_list("Dep");
        test_clock().now = c.now;
        set_setting("query_post_br", "9A01");
        set_setting("query_post_acc", "1234567");
        // Calls the service directly because query always appends an account, and the last case
        // needs the data list "9A01," with nothing after the comma.
        EXPECT_EQ(bc()->qry_service("Dep", std::string("9A01") + c.extra, 0), "查詢成功!");
        // The query succeeds in all four cases. Only the witness 1101, absent from the reply,
        // shows whether a reset ran.
        EXPECT_EQ(store->get(kBracc, "1101", "cd_B_o"), c.reset ? "0" : "7");
        EXPECT_EQ(store->get_bracc(), "ALL");
    }
}

TEST_F(BCService, BalancePositions) {
    EXPECT_EQ(query("RemMB", "1234567"), "查詢成功!");
    const BCList* mb = bc()->get_qry_list("RemMB");
    ASSERT_EQ(mb->size(), 2u);
    const NameValue& a = *(*mb)[0];
    EXPECT_EQ(a.get("tPs"), "400");
    // The row key is the branch, date, stock, order number and a last part run together:
    // "9A01202405022330T000110". The literal is split so that the parts can be told apart.
    EXPECT_EQ(a.get("r_key"),
              "9A0120240502"
              "2330"
              "T0001"
              "10");
    EXPECT_EQ(a.get("tQr"), "100");
    EXPECT_EQ(a.get("tPr"), "600");
    EXPECT_EQ(a.get("trade_type"), "資");
    EXPECT_EQ(a.get("buy_sell"), "買");
    EXPECT_EQ(a.get("item_type"), "整股");
    // Looking in the pairs tells a name that was never added from one with an empty value. The
    // second row has an item, the first has none.
    EXPECT_EQ(a.get_pairs().count("mb_item"), 0u);
    const NameValue& b = *(*mb)[1];
    EXPECT_EQ(b.get("tPs"), "-600");  // empty price and quantity count as 0
    EXPECT_EQ(b.get("mb_item"), "M1");

    EXPECT_EQ(query("RemMS", "1234567"), "查詢成功!");
    const BCList* ms = bc()->get_qry_list("RemMS");
    ASSERT_EQ(ms->size(), 2u);
    EXPECT_EQ((*ms)[0]->get("tDep"), "405000");
    EXPECT_EQ((*ms)[0]->get("tAss"), "40000");
    EXPECT_EQ((*ms)[0]->get("tP"), "450");
    EXPECT_EQ((*ms)[0]->get("buy_sell"), "賣");
    // The short positions follow the same rule under their own name: ms_item is there only on the
    // row that brought one.
    EXPECT_EQ((*ms)[0]->get_pairs().count("ms_item"), 0u);
    EXPECT_EQ((*ms)[1]->get("ms_item"), "N2");
}

TEST_F(BCService, MarginQuotaIsFiledInTheMarginStore) {
    // Only the branch is set here. Quotas belong to a branch, a finance code and a stock, and
    // their store keys hold no account.
    set_setting("query_post_br", "9A01");
    EXPECT_EQ(bc()->qry_service("stock_margin_tbl", "9A01,2330", 0), "查詢成功!");
    EXPECT_EQ(bc()->qry_service("stock_margin_tbl", "9A01,6488", 0), "查詢成功!");
    StockMargin* store = MyStockMargin::instance();
    NameValue* tsmc = store->get_exact("9A01F012330");
    ASSERT_TRUE(tsmc);
    EXPECT_EQ(tsmc->get("mbQ"), " 1000");  // as received
    EXPECT_EQ(tsmc->get("msR"), "90");
    EXPECT_EQ(tsmc->get("trade_unit"), "1000");
    EXPECT_EQ(tsmc->get("cdag_flag"), "Y");
    EXPECT_EQ(tsmc->get("branchid"), "9A01");
    NameValue* gw = store->get_exact("9A01XX6488");
    ASSERT_TRUE(gw);
    EXPECT_EQ(gw->get("fno"), "XX");
    EXPECT_EQ(gw->get("mb_stop_bdate"), "20240510");
}

// ------------------------------------------------------------ profit and loss

TEST_F(BCService, UnrealisedProfitSummaryRows) {
    EXPECT_EQ(query("RstSum", "1234567"), "查詢成功!");
    const BCList* rows = bc()->get_qry_list("RstSum");
    ASSERT_EQ(rows->size(), 3u);
    struct Expect {
        const char* un_id;
        const char* trade_type;
        // "-" expects the name to be missing altogether. The cash row has no side, and adj_tP is
        // expected on the margin row alone.
        const char* buy_sell;  // "-": no pair
        const char* adj_tP;
    } expect[] = {
            {"9A0112345672330現股", "現", "-", "-"},
            {"9A0112345672330融資", "資", "買", "Y"},
            {"9A0112345676488融券", "券", "賣", "-"},
    };
    for (auto& e : expect) {
        SCOPED_TRACE(e.un_id);
        const NameValue* r = find_row(rows, "un_id", e.un_id);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->get("trade_type"), e.trade_type);
        // Turns a missing name into "-", so that a field with an empty value does not pass for one
        // that is not there.
        auto has = [&](const char* n) { return r->get_pairs().count(n) ? r->get(n) : std::string("-"); };
        EXPECT_EQ(has("buy_sell"), e.buy_sell);
        EXPECT_EQ(has("adj_tP"), e.adj_tP);
    }
    const NameValue* cash = find_row(rows, "un_id", "9A0112345672330現股");
    EXPECT_EQ(cash->get("cost"), "550785");
    EXPECT_EQ(cash->get("tp_net_pay"), "578000");
    // 578000 less the cost of 550785 is 27215, which over 550785 is 4.94 percent.
    EXPECT_EQ(cash->get("profit_ratio"), "4.94");
}

TEST_F(BCService, UnrealisedDetailKeepsTodaysDaySummary) {
    EXPECT_EQ(query("RstDet", "1234567"), "查詢成功!");
    const BCList* rows = bc()->get_qry_list("RstDet");
    ASSERT_EQ(rows->size(), 3u);
    const NameValue* own = find_row(rows, "trade_tid_no", "T3");
    ASSERT_TRUE(own);
    // This row shows a price of its own and marks it with "Y". The row T1 below keeps the price it
    // came with and has an empty mark.
    EXPECT_EQ(own->get("trade_price"), "25.3");
    EXPECT_EQ(own->get("new_trade_price"), "Y");
    // The date is part of this key, so lots of one stock bought on different days are not folded
    // together.
    EXPECT_EQ(own->get("un_id"), "9A0112345672024/05/03資買2317");
    const NameValue* plain = find_row(rows, "trade_tid_no", "T1");
    EXPECT_EQ(plain->get("trade_price"), "50");
    EXPECT_EQ(plain->get("new_trade_price"), "");

    // Only today's two lines, folded into one.
    const BCList* day = bc()->get_qry_list("AGPFSum");
    ASSERT_EQ(day->size(), 1u);
    const NameValue& s = *(*day)[0];
    // The average is weighted by quantity: 53.00 times 4000 is 212000, and the fee of 302 makes
    // the cost 212302. The profit is 208000 - 212302 = -4302, which is -2.03 percent of that cost.
    EXPECT_EQ(s.get("trade_price"), "53.00");
    EXPECT_EQ(s.get("tQr"), "4000");
    EXPECT_EQ(s.get("cost"), "212302");
    EXPECT_EQ(s.get("profit"), "-4302");
    EXPECT_EQ(s.get("profit_ratio"), "-2.03");
    EXPECT_EQ(s.get("deal_fee"), "302");
    EXPECT_EQ(s.get("tp_net_pay"), "208000");

    // The summary is derived from the rows, so clearing the list has to empty it too. Otherwise
    // the next query would add to old totals.
    bc()->clear_list("RstDet");
    EXPECT_TRUE(bc()->get_qry_list("AGPFSum")->empty());
}

TEST_F(BCService, RealisedProfitGoesByModeAndDetailToTemp) {
    EXPECT_EQ(query("TodayPF", "1234567", 0, ",2024/05/06,2024/05/06"), "查詢成功!");
    const BCList* today = bc()->get_qry_list("TodayPF");
    ASSERT_EQ(today->size(), 2u);
    const NameValue& sale = *(*today)[0];
    EXPECT_EQ(sale.get("trade_type"), "現");
    EXPECT_EQ(sale.get("trade_type_s"), "現股");
    // The quantity and new cost of an offset belong to the second row alone; on a plain sale the
    // names are not there at all.
    EXPECT_EQ(sale.get_pairs().count("agQ"), 0u);
    EXPECT_EQ(sale.get_pairs().count("new_cost"), 0u);
    const NameValue& offset = *(*today)[1];
    EXPECT_EQ(offset.get("agQ"), "2000");
    EXPECT_EQ(offset.get("new_cost"), "201000");

    EXPECT_EQ(query("TodayPF", "1234567", 2, ",2024/04/01,2024/04/30"), "查詢成功!");
    // Still the two rows of the first query: mode 2 put its own two into TEMP.
    EXPECT_EQ(bc()->get_qry_list("TodayPF")->size(), 2u);
    EXPECT_EQ(query("PFDet", "1234567", 2), "查詢成功!");
    const BCList* temp = bc()->get_qry_list("TEMP");
    // Nothing is cleared between the queries, so TEMP holds the two rows of mode 2 followed by the
    // one detail row, which is why the detail is read at index 2.
    ASSERT_EQ(temp->size(), 3u);
    const NameValue& det = *(*temp)[2];
    EXPECT_EQ(det.get("trade_type"), "現股");  // as received
    EXPECT_EQ(det.get("buy_sell"), "B");
    EXPECT_EQ(det.get("net_amt"), "-550785");
}

// ------------------------------------------------------------ settlement and maintenance

TEST_F(BCService, SettlementEstimateRowsAndTheirSummary) {
    EXPECT_EQ(query("PayNAG", "1234567"), "查詢成功!");
    const BCList* rows = bc()->get_qry_list("PayNAG");
    ASSERT_EQ(rows->size(), 5u);  // the day trade is left out
    EXPECT_FALSE(find_row(rows, "stock_id", "2603"));

    // A cash line below one trade unit, so its kind becomes odd lot, as
    // CashSettlementBelowOneTradeUnitIsOddLot works out in detail.
    const NameValue* odd = find_row(rows, "trade_tid_no", "T3");
    EXPECT_EQ(odd->get("trade_type"), "零");
    EXPECT_EQ(odd->get("buy_sell"), "賣");
    EXPECT_EQ(odd->get("cost"), "49779");
    const NameValue* margin = find_row(rows, "trade_tid_no", "T4");
    EXPECT_EQ(margin->get("trade_type"), "資");
    EXPECT_EQ(margin->get("mb_price"), "60000");
    EXPECT_EQ(margin->get("pro_self"), "40000");
    // Each kind carries only its own amounts: the loan and own part on a margin row, the
    // collateral on a short one. A name that does not apply is left out and not set to zero.
    EXPECT_EQ(margin->get_pairs().count("ass_price"), 0u);
    EXPECT_EQ(margin->get("interest"), "5");
    EXPECT_EQ(margin->get("ag_profit"), "99");
    EXPECT_EQ(margin->get("net_amt"), "-40145");
    EXPECT_EQ(margin->get("cost"), "40145");
    EXPECT_EQ(margin->get("tp_net_pay"), "45145");
    // The net amount -40145 gives a cost of 40145. The proceeds of 45145 are 5000 above it, and
    // 5000 over 40145 is 12.45 percent.
    EXPECT_EQ(margin->get("profit_ratio"), "12.45");
    const NameValue* short_sale = find_row(rows, "trade_tid_no", "T5");
    EXPECT_EQ(short_sale->get("ass_price"), "405000");
    EXPECT_EQ(short_sale->get_pairs().count("mb_price"), 0u);
    EXPECT_EQ(short_sale->get("profit_ratio"), "");
    EXPECT_EQ(short_sale->get_pairs().count("ag_profit"), 0u);

    const BCList* sum = bc()->get_qry_list("PayNAGSum");
    // Five rows give four lines because the two whole-lot cash buys of 2330 share a key. The
    // odd-lot row has another kind in its key and stays by itself.
    ASSERT_EQ(sum->size(), 4u);
    const NameValue* both = find_row(sum, "un_id", "9A011234567現買2330");
    ASSERT_TRUE(both);
    // The fold works from the totals: 4000 shares at an average of 53.00 make 212000, the cost
    // comes to 212302, and net_amt keeps its minus sign.
    EXPECT_EQ(both->get("trade_price"), "53.00");
    EXPECT_EQ(both->get("tQr"), "4000");
    EXPECT_EQ(both->get("cost"), "212302");
    EXPECT_EQ(both->get("net_amt"), "-212302");
    EXPECT_EQ(both->get("profit_ratio"), "-2.03");
}

TEST_F(BCService, DayTradeRows) {
    EXPECT_EQ(query("PayAG", "1234567"), "查詢成功!");
    const BCList* rows = bc()->get_qry_list("PayAG");
    ASSERT_EQ(rows->size(), 2u);
    // The two order numbers of a day trade, A1 and B2, are joined with a dash.
    EXPECT_EQ((*rows)[0]->get("ag_no"), "A1-B2");
    EXPECT_EQ((*rows)[0]->get("trade_type"), "現");
    EXPECT_EQ((*rows)[1]->get("trade_type"), "資");
    // t_type keeps the word as received, while trade_type is cut down to the kind: 資券沖 gives 資.
    EXPECT_EQ((*rows)[1]->get("t_type"), "資券沖");
    // Without a key these rows are not folded; each line stays a row of its own.
    EXPECT_EQ((*rows)[0]->get_pairs().count("un_id"), 0u);
}

TEST_F(BCService, MaintenanceRowsAndTheCombinedLine) {
    EXPECT_EQ(query("MTDet", "1234567"), "查詢成功!");
    const BCList* det = bc()->get_qry_list("MTDet");
    ASSERT_EQ(det->size(), 3u);
    EXPECT_EQ((*det)[0]->get("mbs_item"), "M1");
    // The key joins date, stock and order number: "2024/05/02", "2330" and "T1".
    EXPECT_EQ((*det)[0]->get("r_key"), "2024/05/022330T1");
    EXPECT_EQ((*det)[1]->get_pairs().count("mbs_item"), 0u);  // a short of 17 fields
    EXPECT_EQ((*det)[2]->get("mbs_item"), "N7");

    EXPECT_EQ(query("MTSum", "1234567"), "查詢成功!");
    const BCList* sum = bc()->get_qry_list("MTSum");
    ASSERT_EQ(sum->size(), 1u);
    const NameValue& s = *(*sum)[0];
    // A fixed text serves as the key, since a reply has one combined line to list. The lines for
    // single stocks are passed over.
    EXPECT_EQ(s.get("r_key"), "MTSum");
    EXPECT_EQ(s.get("trade_type"), "合併");
    EXPECT_EQ(s.get("buy_sell"), "合計");
    EXPECT_EQ(s.get("maintain"), "168.3");
    // One number made from the last two columns, as in BCRows, where 17 and 18 give 35.
    EXPECT_EQ(s.get("mbs_item"), "7");
}

TEST_F(BCService, TheCombinedLineIsCheckedAsItIsRead) {
    // The check reads each row as the reader lists it: a stray
    // continuation byte right after "<l>" goes with the "<l>" in both, so a
    // combined line short of its 18 fields fails the reply there too, and a
    // whole one is listed.
    const std::string per_stock =
            "<l>A,融資,2330,台積電,1000,560,580,560000,336000,224000,0,0,172.6,336000,0,1,0,0,0</l>";
    const std::string whole =
            "X,合併,999999,合計,2000,0,0,1020000,336000,224000,41000,414000,168.3,336000,414000,1,1,3,4";
    std::string short_of_one = whole;  // 17 fields
    // Each pass cuts one field from the end, taking the 19 fields of the whole line down to 17,
    // one below the minimum of 18.
    for (int i = 0; i < 2; ++i) short_of_one.erase(short_of_one.rfind(','));
    // A UTF-8 continuation byte, which cannot begin a character. Right after "<l>" it is taken
    // together with the mark when the line's start is cut off by characters.
    const std::string stray = "\x80";
    auto reply = [](const std::string& rows) { return whole_answer("pbms5001", rows); };
    struct Case {
        const char* what;
        std::string rows;
        const char* message;
        std::size_t listed;
    } cases[] = {
            {"a short combined line", per_stock + "<l>" + short_of_one + "</l>", BCInfo::kQueryFailed, 0},
            {"a short combined line after a stray byte", per_stock + "<l>" + stray + short_of_one + "</l>",
             BCInfo::kQueryFailed, 0},
            {"the only line short, after a stray byte", "<l>" + stray + short_of_one + "</l>", BCInfo::kQueryFailed, 0},
            {"a whole combined line after a stray byte", per_stock + "<l>" + stray + whole + "</l>", "查詢成功!", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bc()->clear_list("MTSum");
        peer->set_page("POST", kPath, fixed_reply(reply(c.rows)));
        EXPECT_EQ(query("MTSum", "1234567"), c.message);
        const BCList* sum = bc()->get_qry_list("MTSum");
        // If the check counted the stray byte as part of the first field, it would not recognise
        // the combined line, and a short one would pass as a success with nothing listed.
        ASSERT_EQ(sum->size(), c.listed);
        if (c.listed) {
            EXPECT_EQ((*sum)[0]->get("maintain"), "168.3");
        }
    }
}

// ------------------------------------------------------------ the debug log

TEST_F(BCService, DebugLogHidesTheRequestCodeAndIdentityNumbers) {
    // Both switches have to be on before the object is made: one opens the log, the other adds the
    // posted text to it.
    set_setting("DEBUG_BC", "Y");
    set_setting("DEBUG_BC_POSTDATA", "Y");
    {
        BCInfo own;  // the log opens when the service is made
        set_setting("query_post_br", "9A01");
        set_setting("query_post_acc", "1234567");
        // The third value has the form of an identity number. It goes to the service as it is, but
        // in the log it must shrink to its first and last characters, "A***9".
        EXPECT_EQ(own.qry_service("RstSum", "9A01,1234567,A123456789", 0), "查詢成功!");
    }
    // The inner block has ended, so the object that wrote the log is gone before the file is read.
    std::string log = file_text(testsupport::test_home() + "/log/20240506_BILL_CENTER.log");
    // Several checks below ask that something is absent, and an empty text would pass them all.
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.find(" ========= begin ============= "), std::string::npos);
    EXPECT_NE(log.find(" postdata= <r><svcType>AP"), std::string::npos);
    EXPECT_NE(log.find("<tcode> *** </tcode>"), std::string::npos);
    EXPECT_EQ(log.find("A123456789"), std::string::npos);
    EXPECT_NE(log.find("A***9"), std::string::npos);
    // The closing line reports the tag, the three rows listed and the message that the caller got.
    EXPECT_NE(log.find(" == END == (RstSum) cnt= 3, msg= 查詢成功!"), std::string::npos);
    std::string request = peer->requests().at(0).body;
    // Takes the real code from the request itself: 7 skips "<tcode>" and 32 is the length of an
    // MD5 in hex. Searching for it finds a leak anywhere in the log, not just between the tcode
    // marks.
    std::string tcode = request.substr(request.find("<tcode>") + 7, 32);
    EXPECT_EQ(log.find(tcode), std::string::npos);
}
