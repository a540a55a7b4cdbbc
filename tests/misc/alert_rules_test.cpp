// The price alert form against the fake alert service: reading its replies,
// the checks of an addition and of a change, deleting the last rule, the
// upload's request, the query throttle, a failed query that locks editing,
// and the quote server's notice after an accepted upload.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "misc/TfrmAlert.h"
#include "platform/Files.h"
#include "stores/StockBase.h"
#include "support/gui_driver.h"
#include "support/test_home.h"
#include "support/web_peer_suite.h"
#include "trade/TDay.h"

using testsupport::PageSpec;

namespace {

// Drives the alert form against a fake service that keeps its rules in a JSON file. A test seeds
// that file, opens the form, works its controls, and then checks the boxes, the status bar, the
// grid and the requests the fake service recorded. The form queries while it is being built, so
// the rules and the page must be in place before open(). A query and an upload go to the same path
// and differ only in their body. The fixture's own clock, now, decides which later queries the
// throttle lets through.
const char* kPage = "/RIAExch/setAlert.aspx";

NameValue* record(const char* id, const char* name, const char* market) {
    auto* r = new NameValue;
    r->set("stock_id", id);
    r->set("stock_name", name);
    r->set("MT", market);
    return r;
}

TEST(AlertTexts, PrefixesAndEntities) {
    struct Case {
        const char* code;
        const char* prefix;
    } cases[] = {{"100H", "價格(成交價) >= "},
                 {"100L", "價格(成交價) <= "},
                 {"100BH", "價格(買價) >= "},
                 {"100BL", "價格(買價) <= "},
                 {"100SH", "價格(賣價) >= "},
                 {"100SL", "價格(賣價) <= "},
                 {"200H", "量能(總量) >= "},
                 {"200A", "量能(單量) >= "},
                 {"0000", ""},
                 {"100X", ""}};
    for (const Case& c : cases) EXPECT_EQ(misc::alert_prefix(c.code), c.prefix) << c.code;
    // The text is decoded in one pass: &amp;lt; becomes &lt; and is not decoded again to <. An
    // ampersand that starts no known entity, as in &x, stays as it is.
    EXPECT_EQ(misc::xml_unescape("a&amp;b&lt;c&gt;&quot;d&quot;&apos;&#39;&amp;lt;&x"), "a&b<c>\"d\"''&lt;&x");
}

class AlertRules : public testsupport::WebPeerSuite<> {
protected:
    // The stock base is one shared instance, so it is emptied before the four stocks go in and
    // again when the suite ends. Otherwise another suite's stocks could decide the name lookups
    // here.
    static void SetUpTestSuite() {
        WebPeerSuite::SetUpTestSuite();
        StockBase* base = MyStockBase::instance();
        base->clear_data(0);
        base->insert_data(record("2330", "台積電", "1"), 0);
        base->insert_data(record("2317", "鴻海", "1"), 0);
        base->insert_data(record("6488", "環球晶", "2"), 0);
        base->insert_data(record("TXFE5", "台指05", "3"), 0);
    }
    static void TearDownTestSuite() {
        MyStockBase::instance()->clear_data(0);
        WebPeerSuite::TearDownTestSuite();
    }
    void SetUp() override {
        testsupport::clear_test_home();
        ForceDirectories(platform::path_under_base("log"));
        peer->clear_requests();
        GVar* g = MyGVar::instance();
        g->set("WEB_IP", "");
        g->set("PDC_IP", peer->host());
        g->set("REQUEST_IP", "");
        g->set("HTTP_CA_FILE", peer->ca_bundle());
        g->set("HTTP_TIMEOUT", "10");
        // Ticket and ACC must match the ticket and acctno that serve() hands to the service, and
        // ACC is also the account key that rules() writes.
        g->set("Ticket", "TICKET-1");
        g->set("ACC", "9A011234567");
        g->set("UID", "DEMO01");
        // With this empty the form falls back to an interval of 3 seconds, which the throttle test
        // counts on before it sets 10.
        g->set("QUERY_INTEVAL", "");
        // The date is fixed because the tests compare it literally: as date1 in the upload and as
        // 20261228 in the log's file name.
        MyDiffDT::instance()->set_server_time(EncodeDateTime(2026, 12, 28, 10, 0, 0, 0));
        MyTDay::instance()->set_value("t_date", "2026/12/28");
        MyTDay::instance()->set_value("t+1_date", "2026/12/29");
        rules_file = platform::path_under_base("alert_rules.json");
        log_file = platform::path_under_base("alert_log.json");
        serve();
        // Stands in for the quote connection. Returning true means the notice went out. The
        // function captures this fixture, so TearDown must clear it, or the global sender would
        // point at a destroyed object.
        misc::alert_update_sender() = [this] {
            ++alert_updates;
            return true;
        };
    }
    void TearDown() override {
        form.reset();
        misc::alert_update_sender() = nullptr;
    }

    // fail is a JSON object naming an action and how it shall fail, such as
    // {"set_alert":"status0"}; the default {} lets everything succeed. Calling serve() again
    // replaces the page but keeps the same files, so a test can break or repair the service midway
    // without losing its rules.
    void serve(const std::string& fail = "{}") {
        PageSpec page;
        page.handler = "set_alert";
        page.args_json = R"({"ticket":"TICKET-1","acctno":"9A011234567","rules":)" +
                         testsupport::json_quote(rules_file) + R"(,"log":)" + testsupport::json_quote(log_file) +
                         R"(,"fail":)" + fail + "}";
        peer->set_page("POST", kPage, page);
    }
    // Replaces the same page with one fixed reply, so the rules file plays no part until serve()
    // is called again.
    void serve_raw(const std::string& reply) {
        PageSpec page;
        page.content_type = "text/xml; charset=utf-8";
        page.body = reply;
        peer->set_page("POST", kPage, page);
    }
    // The account's rules on the service, as JSON objects' text.
    void rules(const std::vector<std::string>& items, int next_seqno = 100) {
        std::string list;
        for (const std::string& i : items) list += (list.empty() ? "" : ",") + i;
        write_file_text(
                rules_file,
                "{\"next_seqno\":" + std::to_string(next_seqno) + ",\"accounts\":{\"9A011234567\":[" + list + "]}}", 0);
    }
    // Builds one rule as JSON text by plain joining, without escaping, so the arguments must hold
    // no quotes or backslashes. A price rule leaves qty empty and a volume rule leaves price
    // empty.
    static std::string rule(const char* stock, const char* code, const char* price, const char* qty, int seqno,
                            const char* type = "M") {
        return std::string("{\"stkno\":\"") + stock + "\",\"code\":\"" + code + "\",\"alert_price\":\"" + price +
               "\",\"alert_qty\":\"" + qty + "\",\"alertType\":\"" + type +
               "\",\"expire_date\":\"2026/12/28\",\"specinfo\":\"ios;DEMO01;DAY\",\"seqno\":\"" +
               std::to_string(seqno) + "\",\"smsNotify\":\"false\",\"emailNotify\":\"false\"}";
    }
    // Reads the file back, which shows what the service holds after an upload rather than what the
    // form displays.
    std::string service_rules() { return read_file_text(rules_file); }
    void open() {
        // Cleared before the form is built, because the query made during construction can already
        // raise a box that the test wants to see.
        boxes.clear();
        form = std::make_unique<TfrmAlert>(nullptr);
        // The function reads now at each call, so a test moves the form's time just by adding to
        // now.
        form->clock = [this] { return now; };
    }
    // Finds the column by its caption in row 0, so data rows count from 1. A missing caption gives
    // a text that no expectation matches, and the failure then names the cause.
    std::string cell(const char* col, int row) {
        for (int c = 0; c < form->gidSetup->ColCount(); ++c)
            if (form->gidSetup->Cells(c, 0) == col) return form->gidSetup->Cells(c, row);
        return "(no column)";
    }
    int col_of(TAdvStringGrid* g, const char* caption) {
        for (int c = 0; c < g->ColCount(); ++c)
            if (g->Cells(c, 0) == caption) return c;
        return -1;
    }
    // Fills the entries as the user would and presses 新增.
    void add(const std::string& stock, bool price_page, int choice, const std::string& value, int frequency = 1) {
        form->ledstock_id->setText(stock);
        form->pcPriQty->setActivePage(price_page ? form->tsPri : form->tsQty);
        (price_page ? form->rdgPri : form->rdgQty)->setItemIndex(choice);
        (price_page ? form->ledPri : form->ledQty)->setText(value);
        form->rdgAltType->setItemIndex(frequency);
        // Cleared after the entries are filled, so box_texts() holds only what the press of the
        // button and the work behind it raised.
        boxes.clear();
        form->btnAdd->Click();
    }
    std::vector<std::string> box_texts() {
        std::vector<std::string> out;
        for (const auto& r : boxes.asked()) out.push_back(r.text);
        return out;
    }
    // Keeps only the uploads recorded since the last clear_requests(). The path alone would also
    // let the form's queries through, so the body's svcToken decides.
    std::vector<testsupport::WebRequest> uploads() {
        std::vector<testsupport::WebRequest> out;
        for (auto& r : peer->requests())
            if (r.path == kPage && r.body.find("<svcToken>set_alert<") != std::string::npos) out.push_back(r);
        return out;
    }

    std::string rules_file, log_file;
    // The query throttle's clock. The form's first query, made while it is
    // built, is on the wall clock: this one starts a day after it, so that
    // query is always long past whatever the date the tests run on.
    TDateTime now = Now() + 1.0;
    std::unique_ptr<TfrmAlert> form;
    testsupport::BoxAnswers boxes;
    int alert_updates = 0;
};

TEST_F(AlertRules, RuleRepliesAreReadByTheirOwnKeys) {
    struct Case {
        const char* reply;
        int rows;
        const char* status;
        // Tells an empty list from a failed query. A reply with an empty rule element is known and
        // has 0 rows, so rules may be added; an empty, broken or error reply is not known, and
        // editing stays locked.
        bool known;
        std::vector<std::string> boxes;
    } cases[] = {
            {"<r><alert><rule><item stkno=\"2330\" code=\"100BL\" alert_price=\"55.5\" seqno=\"7\" alertType=\"S\" "
             "specinfo=\"ios;A&amp;B;DAY\" /><item stkno=\"2317\" code=\"200A\" alert_qty=\"50\" /></rule></alert></r>",
             1,
             "警示設定 : 1 筆",
             true,
             {}},
            {"<r><alert><rule></rule></alert></r>", 0, "警示設定 : 0 筆", true, {"無資料"}},
            {"<r><item errmsg=bad request /></r>", 0, "警示設定 : 查詢失敗", false, {"bad request"}},
            {"<r/>errmsg=late", 0, "警示設定 : 查詢失敗", false, {}},  // the "/>" before it: no box
            {"System.Exception: exception", 0, "警示設定 : 查詢失敗", false, {}},
            {"", 0, "警示設定 : 查詢失敗", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        serve_raw(c.reply);
        open();
        // The first reply holds two items but gives one row: its second item has no seqno,
        // alertType or specinfo and is not counted.
        EXPECT_EQ(form->rule_count(), c.rows);
        EXPECT_EQ(form->StatusBar1->SimpleText(), c.status);
        EXPECT_EQ(form->rules_known(), c.known);
        EXPECT_EQ(form->btnAdd->Enabled(), c.known) << "no edit of a list the service did not give";
        EXPECT_EQ(box_texts(), c.boxes);
    }
    serve_raw(cases[0].reply);
    open();
    EXPECT_EQ(cell("股號", 1), "2330");
    // The reply carries no stock name; this one comes from the stock base filled for the suite.
    EXPECT_EQ(cell("名稱", 1), "台積電");
    EXPECT_EQ(cell("警示內容", 1), "價格(買價) <= 55.5");
    EXPECT_EQ(cell("通知頻率", 1), "一次");
    // This column is addressed by counting from the right end, so a column added to its right
    // shifts the 6.
    EXPECT_EQ(form->gidSetup->Cells(form->gidSetup->ColCount() - 6, 1), "ios;A&B;DAY") << "entities read back";
}

TEST_F(AlertRules, DisplayTextsOfEachCodeAndFrequency) {
    // The third rule has the code 0000 and the unknown frequency X. It still takes a row, with an
    // empty condition text and the frequency shown as received.
    rules({rule("2330", "100L", "600", "", 1, "S"), rule("2317", "200A", "", "50", 2, "M"),
           rule("6488", "0000", "", "", 3, "X")});
    open();
    ASSERT_EQ(form->rule_count(), 3);
    EXPECT_EQ(cell("警示內容", 1), "價格(成交價) <= 600");
    EXPECT_EQ(cell("通知頻率", 1), "一次");
    EXPECT_EQ(cell("警示內容", 2), "量能(單量) >= 50");
    EXPECT_EQ(cell("通知頻率", 2), "多次");
    EXPECT_EQ(cell("警示內容", 3), "");
    EXPECT_EQ(cell("通知頻率", 3), "X");
}

TEST_F(AlertRules, AnAdditionIsCheckedThenUploadedWholeAndQueriedAgain) {
    struct Case {
        const char* stock;
        bool price;
        int choice;
        const char* value;
        // The table also fixes the order of the checks. 2330 with the value abc reports the
        // existing price rule, and 9999 with no value reports the unknown stock, so both come
        // before the check of the value. A volume must be above 10: 10 is refused and 11 is added.
        // Ten digits are refused even though 1234567890 would fit a 32-bit int.
        const char* error;  // "" added
    } cases[] = {
            {"2330", true, 1, "abc", "該股票已有設定警示(價格) !"},  // even with a bad price
            {"9999", true, 0, "", "無此股票代號 !"},
            {"6488", true, 0, "", "價格輸入錯誤!"},
            {"6488", true, 0, "-5", "價格輸入錯誤!"},
            {"6488", true, 0, "0", "價格輸入錯誤!"},
            {"6488", true, 0, "1.2.3", "價格輸入錯誤!"},
            {"6488", true, 0, "1.5", ""},
            {"6488", false, 0, "10", "數量輸入必須 > 10 "},
            {"6488", false, 0, "1.5", "數量輸入錯誤 !"},
            {"6488", false, 0, "", "數量輸入錯誤 !"},
            {"6488", false, 0, "1234567890", "數量輸入錯誤 !"},
            {"6488", false, 0, "11", ""},
            {"2317", false, 0, "500", ""},  // 200A beside the 200H
            {"2317", false, 1, "500", "該股票已有設定警示(成交量) !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stock) + " " + c.value);
        // Seeded anew for each case, because an accepted addition rewrites the service's file and
        // the next case would start with three rules.
        rules({rule("2330", "100H", "600", "", 1), rule("2317", "200H", "", "5000", 2)});
        open();
        // The service keeps its requests from case to case, so an earlier upload would be counted
        // again below.
        peer->clear_requests();
        add(c.stock, c.price, c.choice, c.value);
        if (*c.error) {
            EXPECT_EQ(box_texts(), std::vector<std::string>{c.error});
            EXPECT_TRUE(uploads().empty());
            EXPECT_EQ(form->rule_count(), 2);
            continue;
        }
        ASSERT_EQ(uploads().size(), 1u);
        EXPECT_EQ(box_texts(), std::vector<std::string>{"設定成功!"});
        EXPECT_EQ(form->rule_count(), 3) << "the service's list, with its new numbers";
        EXPECT_EQ(cell("股號", 3), c.stock);
        // The upload carries the whole list, and the service numbers it afresh from next_seqno.
        // Starting at 100, the three rules get 100, 101 and 102, and the seeded numbers 1 and 2
        // are gone.
        EXPECT_EQ(cell("序號", 3), "102");
    }
}

TEST_F(AlertRules, ThirtyRulesAreTheMost) {
    std::vector<std::string> many;
    // Gives 29 rules, numbered 1 to 29. Repeated 200A rules for one stock load without complaint,
    // since the duplicate check belongs to adding and changing.
    for (int i = 0; i < 29; ++i) many.push_back(rule("2330", "200A", "", "100", i + 1));
    many[0] = rule("2330", "100H", "600", "", 1);
    rules(many);
    open();
    add("6488", true, 0, "100");
    EXPECT_EQ(box_texts(), std::vector<std::string>{"設定成功!"});
    ASSERT_EQ(form->rule_count(), 30);
    // 2317 has no rule yet and the price is valid, so the limit is the only reason left to refuse
    // this 31st rule.
    add("2317", true, 0, "100");
    EXPECT_EQ(box_texts(), std::vector<std::string>{"警示設定 : 最多 30 筆 !"});
}

TEST_F(AlertRules, TheUploadSendsEveryRuleEscapedAndTellsTheQuoteServer) {
    // Set before the form opens. The seeded rules carry their own DEMO01, so the upload must show
    // the old text for them and the new user only in the added rule.
    MyGVar::instance()->set("UID", "DEMO&<01>");
    rules({rule("2330", "100H", "600", "", 1, "S"), rule("2317", "200H", "", "5000", 2)});
    open();
    peer->clear_requests();
    add("6488", false, 0, "20");
    const auto sent = uploads();
    ASSERT_EQ(sent.size(), 1u);
    const std::string& body = sent[0].body;
    // rfind with position 0 matches only at the very start, so this compares the body's beginning.
    // It stops at time1, whose value is left open.
    EXPECT_EQ(body.rfind("<r><sno></sno><svcType>AP</svcType><svcToken>set_alert</svcToken><sid>TICKET-1</sid>"
                         "<acctno>9A011234567</acctno><alert><rule><date1>2026/12/28</date1><time1>",
                         0),
              0u)
            << body;
    // The item is compared up to its closing, and no seqno is in it. The notify flags go out as
    // true although the rule was seeded with false, while specinfo and alertType go back as they
    // came.
    EXPECT_NE(body.find("<item stkno=\"2330\" specinfo=\"ios;DEMO01;DAY\" code=\"100H\" alert_price=\"600\" "
                        "alert_qty=\"\" priority=\"normal\" smsNotify=\"true\" emailNotify=\"true\" enabled=\"true\" "
                        "alertType=\"S\" expire_date=\"2026/12/28\" />"),
              std::string::npos)
            << body;
    EXPECT_NE(body.find("<item stkno=\"2317\" specinfo=\"ios;DEMO01;DAY\" code=\"200H\" alert_price=\"\" "
                        "alert_qty=\"5000\" priority=\"normal\""),
              std::string::npos);
    // DEMO&<01> becomes DEMO&amp;&lt;01&gt; in the attribute. Of the two semicolons before DAY,
    // the first ends the entity and the second separates the fields of specinfo.
    EXPECT_NE(body.find("specinfo=\"ios;DEMO&amp;&lt;01&gt;;DAY\" code=\"200A\""), std::string::npos) << body;
    EXPECT_EQ(alert_updates, 1);
    const std::string log = read_file_text("log/20261228_alert.log");
    EXPECT_NE(log.find(" ALERT_UPDATE\r\n"), std::string::npos);
    EXPECT_EQ(log.find("TICKET-1"), std::string::npos) << "the ticket is masked in the log";

    // Without a quote connection nothing is sent and nothing logged.
    misc::alert_update_sender() = [] { return false; };
    // The first upload already wrote its notice to this file, so it is removed before looking for
    // a second one.
    DeleteFile(platform::path_under_base("log/20261228_alert.log"));
    // 6488 got a volume rule above. A price rule is another kind, so the duplicate check lets it
    // through.
    add("6488", true, 0, "300");
    EXPECT_EQ(box_texts(), std::vector<std::string>{"設定成功!"});
    EXPECT_EQ(read_file_text("log/20261228_alert.log").find(" ALERT_UPDATE"), std::string::npos);

    serve(R"({"set_alert":"status0"})");
    // 2330 has only a price rule, so this volume rule passes the form's checks and reaches the
    // service, whose refusal gives the box.
    add("2330", false, 0, "300");
    EXPECT_EQ(box_texts(), std::vector<std::string>{"設定失敗"});
}

TEST_F(AlertRules, DeletingTheLastRuleSendsNoConditionAndLeavesNone) {
    rules({rule("2330", "100H", "600", "", 1)});
    open();
    boxes.answer("刪除警示設定", IDYES);
    peer->clear_requests();
    // Calls the grid's button handler directly, as a click on the 刪除 button of the first data row
    // would.
    form->gidSetup->OnButtonClick(form->gidSetup, col_of(form->gidSetup, "刪除"), 1);
    const auto sent = uploads();
    ASSERT_EQ(sent.size(), 1u);
    // An empty list is not sent as no item at all: one item with the code 0000 stands for having
    // no condition.
    EXPECT_NE(sent[0].body.find("code=\"0000\" priority=\"normal\""), std::string::npos) << sent[0].body;
    EXPECT_EQ(box_texts(), (std::vector<std::string>{"是否刪除警示設定：台積電 價格(成交價) >= 600 ?", "設定成功!"}))
            << "no 無資料 box after the re-query";
    EXPECT_EQ(form->rule_count(), 0);
    EXPECT_EQ(service_rules().find("2330"), std::string::npos);
}

TEST_F(AlertRules, AChangeRunsTheChecksOfAnAddition) {
    rules({rule("2330", "100H", "600", "", 1), rule("2317", "200H", "", "5000", 2), rule("2317", "200A", "", "50", 3)});
    open();
    auto modify = [&](int row) { form->gidSetup->OnButtonClick(form->gidSetup, col_of(form->gidSetup, "修改"), row); };
    struct Case {
        int row;
        bool price;
        int choice;
        const char* value;
        // A price of 600.005 against 600 counts as unchanged. Row 3 is the 200A rule: 5 fails the
        // lower limit, and turning it into a 200H collides with the 200H in row 2.
        const char* message;
    } cases[] = {
            {1, true, 0, "600", "設定參數未調整"},
            {1, true, 0, "600.005", "設定參數未調整"},
            {1, true, 0, "0", "價格輸入錯誤!"},
            {1, true, 0, "-1", "價格輸入錯誤!"},
            {3, false, 0, "5", "數量輸入必須 > 10 "},
            {3, false, 1, "50", "該股票已有設定警示(成交量) !"},  // 200A turned 200H beside a 200H
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        modify(c.row);
        EXPECT_TRUE(form->btnMod->Visible());
        EXPECT_FALSE(form->btnAdd->Enabled());
        (c.price ? form->rdgPri : form->rdgQty)->setItemIndex(c.choice);
        (c.price ? form->ledPri : form->ledQty)->setText(c.value);
        boxes.clear();
        peer->clear_requests();
        form->btnMod->Click();
        EXPECT_EQ(box_texts(), std::vector<std::string>{c.message});
        EXPECT_TRUE(uploads().empty());
        // Leaves the change without sending anything, so the next case starts again from the
        // untouched rule.
        form->btnModCancel->Click();
    }
    // During a change the kind of condition stays.
    modify(1);
    form->pcPriQty->setActivePage(form->tsQty);
    // The page is switched in code and the handler called by hand. It has to put the price page
    // back, because row 1 is a price rule.
    form->pcPriQty->OnChange(form->pcPriQty);
    EXPECT_EQ(form->pcPriQty->ActivePage(), form->tsPri);
    // 2330 already has a price rule, but it is the one being changed, so the duplicate check must
    // not count it against itself.
    form->ledPri->setText("650");
    boxes.answer("修改警示設定", IDYES);
    boxes.clear();
    form->btnMod->Click();
    ASSERT_EQ(uploads().size(), 1u);
    // The changed rule goes out with ap at the head of its specinfo, where the seeded one had ios.
    EXPECT_NE(uploads()[0].body.find("<item stkno=\"2330\" specinfo=\"ap;DEMO01;DAY\" code=\"100H\" "
                                     "alert_price=\"650\""),
              std::string::npos);
    EXPECT_FALSE(form->btnMod->Visible());
    EXPECT_EQ(cell("警示內容", 1), "價格(成交價) >= 650");
}

TEST_F(AlertRules, AFailedQueryLocksEditingUntilOneSucceeds) {
    rules({rule("2330", "100H", "600", "", 1), rule("2317", "200H", "", "5000", 2)});
    serve(R"({"get_alert":"empty"})");
    open();
    EXPECT_FALSE(form->rules_known());
    EXPECT_EQ(form->StatusBar1->SimpleText(), "警示設定 : 查詢失敗");
    EXPECT_FALSE(form->btnAdd->Enabled());
    peer->clear_requests();
    form->btnAdd->Click();
    // Called past the disabled button: the method itself must refuse while the list is unknown,
    // since an upload replaces the service's whole list with the form's.
    form->set_alert();
    EXPECT_TRUE(uploads().empty()) << "an upload would have replaced both rules";
    EXPECT_NE(service_rules().find("2317"), std::string::npos);

    serve();
    // TDateTime counts in days, so 5.0 / 86400 is five seconds, which is more than the interval of
    // 3.
    now += 5.0 / 86400;
    form->btnQrySetup->Click();
    EXPECT_TRUE(form->rules_known()) << form->StatusBar1->SimpleText();
    EXPECT_TRUE(form->btnAdd->Enabled());
    EXPECT_EQ(form->rule_count(), 2);
}

TEST_F(AlertRules, QueriesAreSpacedButTheLogsFirstLoadIsAnswered) {
    rules({rule("2330", "100H", "600", "", 17)});
    // The second entry has a setting_sno but no sno. A search for the bare text sno would find it
    // inside setting_sno and wrongly count the entry.
    write_file_text(log_file,
                    R"({"entries":{"9A011234567":[{"date1":"2026/12/28","time1":"10:00:01","stkno":"2330",)"
                    R"("code":"100H","value":"600","curValue":"601","setting_sno":"17","sno":"5"},)"
                    R"({"date1":"2026/12/28","time1":"10:00:09","stkno":"2330","code":"100H","value":"600",)"
                    R"("curValue":"601","setting_sno":"17"}]}})",
                    0);
    open();
    // The log page right after opening: answered although within the interval.
    form->pcAlert->setActivePage(form->tsLog);
    form->pcAlertChange(form->pcAlert);
    EXPECT_EQ(form->log_count(), 1) << "the entry without its own sno is no entry";
    EXPECT_EQ(form->StatusBar1->SimpleText(), "警示記錄 : 1 筆");
    EXPECT_EQ(form->gidLog->Cells(col_of(form->gidLog, "觸發內容"), 1), "價格(成交價) >= 600");
    EXPECT_EQ(form->gidLog->Cells(col_of(form->gidLog, "設定序號"), 1), "17");
    form->Show();
    EXPECT_FALSE(testsupport::render_to_home(form.get(), "alert-log").empty());

    peer->clear_requests();
    now += 2.0 / 86400;
    form->btnQryLog->Click();
    EXPECT_EQ(form->StatusBar1->SimpleText(), "警示記錄 : 查詢間隔 < 3 秒, 請稍後再查!");
    // By the form's clock, the only query in the last 3 seconds was the log's, yet the rule query
    // is refused too: both buttons share one throttle.
    form->btnQrySetup->Click();
    EXPECT_EQ(form->StatusBar1->SimpleText(), "警示設定 : 查詢間隔 < 3 秒, 請稍後再查!");
    EXPECT_TRUE(peer->requests().empty());
    // Now 3 seconds after the log's load and 1 second after the refused clicks. The query is
    // answered, so the bound itself is enough and a refused click does not restart the wait.
    now += 1.0 / 86400;
    form->btnQrySetup->Click();
    EXPECT_EQ(form->StatusBar1->SimpleText(), "警示設定 : 1 筆");
    MyGVar::instance()->set("QUERY_INTEVAL", "10");
    // Only 5 of the 10 seconds have passed since the last answered query. The new interval counts
    // at once on the open form, and the message names it.
    now += 5.0 / 86400;
    form->btnQrySetup->Click();
    EXPECT_EQ(form->StatusBar1->SimpleText(), "警示設定 : 查詢間隔 < 10 秒, 請稍後再查!");
    form->pcAlert->setActivePage(form->tsSetup);
    form->StatusBar1->setSimpleText("警示設定 : 1 筆");
    EXPECT_FALSE(testsupport::render_to_home(form.get(), "alert-rules").empty());
}

}  // namespace
