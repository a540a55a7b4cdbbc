// The news list against the fake news page: the title lines, the modes and
// their dates, the request, the replies without titles, pushed news, the
// refresh spacing and the article's address handed to the browser form.
#include <gtest/gtest.h>

#include <memory>

#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "forms/FormFactory.h"
#include "misc/TfrmSTKNEWS.h"
#include "platform/Files.h"
#include "stores/StockBase.h"
#include "support/gui_driver.h"
#include "support/test_home.h"
#include "support/web_peer_suite.h"
#include "trade/OrderInterface.h"
#include "trade/TDay.h"

using testsupport::PageSpec;

namespace {

const char* kPage = "/VozOzar/Query/getStkNews.aspx";

TEST(NewsLines, SixFieldsWithTheRestAsTheTitle) {
    struct Case {
        const char* line;
        bool ok;
        const char* title;
    } cases[] = {{"N,1,2026/12/28,09:00:00,2330,台積電法說會", true, "台積電法說會"},
                 {"N,2, 2026/12/28 , 09:01:00 ,,營收1,234億", true, "營收1,234億"},
                 {"N,3,2026/12/28,09:02:00,2330,", true, ""},
                 {"N,4,2026/12/28,09:03:00", false, ""},
                 {"", false, ""}};
    for (const Case& c : cases) {
        misc::NewsTitle t;
        EXPECT_EQ(misc::parse_news_line(c.line, t), c.ok) << c.line;
        if (c.ok) {
            EXPECT_EQ(t.title, c.title) << c.line;
        }
    }
    misc::NewsTitle t;
    ASSERT_TRUE(misc::parse_news_line("N,2, 2026/12/28 , 09:01:00 ,,x", t));
    EXPECT_EQ(t.date, "2026/12/28");
    EXPECT_EQ(t.time, "09:01:00");
}

// What the list hands the browser form.
class FakeBrowser : public LumoraForm {
public:
    FakeBrowser(TComponent* owner, TPanel* host) : LumoraForm(owner, host) {}
    void Update_Form(NameValue* m) override {
        if (m) settings.push_back(m->get("Scripts"));
    }
    void set_Data(const std::string& text) override { addresses.push_back(text); }
    void show_Data() override {}
    static inline std::vector<std::string> addresses, settings;
};

class News : public testsupport::WebPeerSuite<> {
protected:
    static void SetUpTestSuite() {
        WebPeerSuite::SetUpTestSuite();
        MyFormFactory::instance()->register_form(
                9911, [](TComponent* o, TPanel* h, bool) -> LumoraForm* { return NewForm<FakeBrowser>(o, h); },
                "瀏覽器", "Browser");
        StockBase* base = MyStockBase::instance();
        for (auto [id, name, mt] : {std::tuple{"2330", "台積電", "1"}, {"2317", "鴻海", "1"}, {"TXFA7", "台指", "3"}}) {
            auto* r = new NameValue;
            r->set("stock_id", id);
            r->set("stock_name", name);
            r->set("MT", mt);
            base->insert_data(r, 0);
        }
    }
    void SetUp() override {
        testsupport::clear_test_home();
        ForceDirectories(platform::path_under_base("log"));
        peer->clear_requests();
        GVar* g = MyGVar::instance();
        g->set("WEB_IP", peer->host());
        g->set("PDC_IP", peer->host());  // the news page is a data page
        g->set("REQUEST_IP", "");
        g->set("HTTP_CA_FILE", peer->ca_bundle());
        g->set("WEB_ROOT", "");
        g->set("Ticket", "TICKET-1");
        g->set("MAX_NEWS_COUNT", "");
        const TDateTime now = Now();
        MyDiffDT::instance()->set_server_time(now);
        today = FormatDateTime("yyyy/mm/dd", now);
        MyTDay::instance()->set_value("t_date", today);
        MyTDay::instance()->set_value("t-1_date", FormatDateTime("yyyy/mm/dd", now - 1));
        serve("{}");
        FakeBrowser::addresses.clear();
        FakeBrowser::settings.clear();
    }
    void serve(const std::string& args) {
        PageSpec page;
        page.handler = "stk_news";
        page.args_json = args;
        peer->set_page("POST", kPage, page);
    }
    std::unique_ptr<TfrmSTKNEWS> open(const std::string& settings) {
        std::unique_ptr<TfrmSTKNEWS> form(NewForm<TfrmSTKNEWS>(nullptr, nullptr));
        form->clock = [this] { return now; };
        form->set_Data(settings);
        form->show_Data();
        return form;
    }
    std::vector<testsupport::WebRequest> posts() {
        std::vector<testsupport::WebRequest> out;
        for (auto& r : peer->requests())
            if (r.path == kPage) out.push_back(r);
        return out;
    }
    static std::string field(const testsupport::WebRequest& r, const std::string& name) {
        std::string text = r.body.substr(1);  // the body begins with "="
        for (const auto& [k, v] : testsupport::parse_form_text(text))
            if (k == name) return v;
        return "(absent)";
    }
    std::string today;
    TDateTime now = Now();
    testsupport::BoxAnswers boxes;
};

TEST_F(News, AllNewsOfTheLastDaysNewestFirstWithCommaTitles) {
    auto form = open("ALL");
    const auto sent = posts();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body.rfind("=svcType=AP&action=GET_TITLE&tcode=", 0), 0u) << sent[0].body;
    EXPECT_EQ(field(sent[0], "news_date"), MyTDay::instance()->get_value("t-1_date"));
    EXPECT_EQ(field(sent[0], "end_date"), today);
    EXPECT_EQ(field(sent[0], "maxrec"), "200");
    EXPECT_EQ(field(sent[0], "stkno"), "(absent)");
    EXPECT_TRUE(form->all_news());
    EXPECT_GT(form->news_count(), 100);
    EXPECT_EQ(form->StatusBar1->SimpleText(), "資料 : " + std::to_string(form->news_count()) + " 筆");
    EXPECT_EQ(form->Caption(), "新聞 (日期 : " + form->edtdates->Text() + " ~ " + form->edtdatee->Text() + ")");
    bool comma_title = false;
    for (int r = 1; r <= form->news_count(); ++r)
        comma_title = comma_title || form->cell("title", r) == "營收1,234億創新高";
    EXPECT_TRUE(comma_title) << "a title with an ASCII comma is no lost news";
    for (int r = 2; r <= form->news_count(); ++r)
        EXPECT_GE(form->cell("date", r - 1) + form->cell("time", r - 1), form->cell("date", r) + form->cell("time", r));
    form->SetBounds(0, 0, 760, 420);
    form->Show();
    EXPECT_FALSE(testsupport::render_to_home(form.get(), "news-all").empty());
}

TEST_F(News, OneStockOverSixtyDaysAndPushedNews) {
    auto form = open("2330");
    const auto sent = posts();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(field(sent[0], "stkno"), "2330");
    EXPECT_EQ(form->edtdates->Text(), FormatDateTime("yyyymmdd", Now() - 60));
    EXPECT_EQ(form->Caption(), "新聞 (股票 : 2330)");
    const int rows = form->news_count();
    EXPECT_GT(rows, 0);
    NameValue pushed;
    pushed.set("data_type", "RtReply_NEWS");
    pushed.set("date", today);
    pushed.set("time", "13:00:00");
    pushed.set("stock_id", "2330");
    pushed.set("title", "盤後新聞");
    pushed.set("key", today + "13:00:00盤後新聞");
    form->Show();
    form->Update_Form(&pushed);
    form->Update_Form(&pushed);
    EXPECT_EQ(form->news_count(), rows + 1) << "the same key twice is one row";
    pushed.set("stock_id", "2317");
    pushed.set("key", today + "13:00:01其他");
    form->Update_Form(&pushed);
    EXPECT_EQ(form->news_count(), rows + 1) << "another stock's news is not added";
}

TEST_F(News, RepliesWithoutTitles) {
    struct Case {
        std::string args;
        const char* status;
    } cases[] = {{R"({"answer":"empty"})", "查詢失敗"},
                 {R"({"answer":"nodata"})", "查無資料"},
                 {R"({"answer":"wrap","titles":["N,1,)" + today + R"(,09:00:00,2330,甲"]})", "資料 : 1 筆"},
                 {R"({"big5":true,"titles":["N,1,)" + today + R"(,09:00:00,2330,許功蓋"]})", "資料 : 1 筆"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        serve(c.args);
        auto form = open("ALL");
        EXPECT_EQ(form->StatusBar1->SimpleText(), c.status);
    }
}

TEST_F(News, RefreshesAreFiveSecondsApartAndTheArticleAddressIsEncoded) {
    serve(R"({"titles":["N,7&x=1,)" + today + R"(,09:00:00,2330,甲"]})");
    auto form = open("ALL");
    form->btnQuery->Click();
    EXPECT_EQ(posts().size(), 2u);
    now += 4.0 / 86400;
    form->btnQuery->Click();
    ASSERT_EQ(boxes.asked().size(), 1u);
    EXPECT_EQ(boxes.asked()[0].text.rfind("請稍後再查 (查詢間隔 < 5 秒), 時間 : ", 0), 0u);
    EXPECT_EQ(posts().size(), 2u);
    now += 1.0 / 86400;
    form->btnQuery->Click();
    EXPECT_EQ(posts().size(), 3u);

    form->gidDataDblClickCell(form->gidData, 1, form->gidData->ColCount() - 1);
    ASSERT_EQ(FakeBrowser::addresses.size(), 1u);
    const std::string& a = FakeBrowser::addresses[0];
    EXPECT_EQ(a.rfind("https://" + peer->host() +
                              "/VozOzar/Query/getStkNews.aspx?svcType=AP&action=GET_CONTENT"
                              "&news_date=" +
                              today.substr(0, 4) + "%2F" + today.substr(5, 2) + "%2F" + today.substr(8, 2) +
                              "&news_seq=7%26x%3D1&tcode=",
                      0),
              0u)
            << a;
    EXPECT_EQ(FakeBrowser::settings, std::vector<std::string>{"F"}) << "scripts off";
}

}  // namespace
