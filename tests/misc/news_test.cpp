// The news list against the fake news page: the title lines, the modes and
// their dates, the request, the replies without titles, pushed news, the
// refresh spacing and the article's address handed to the browser form.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "Z/Threads.h"
#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "core/WINURL.h"
#include "forms/FormFactory.h"
#include "forms/FormManager.h"
#include "forms/ShellLink.h"
#include "forms/SyncManager.h"
#include "misc/TfrmDrag.h"
#include "misc/TfrmSTKNEWS.h"
#include "platform/ExtCtrls.h"
#include "platform/Files.h"
#include "stores/Idea.h"
#include "stores/StockBase.h"
#include "support/gui_driver.h"
#include "support/reply_peer.h"
#include "support/test_home.h"
#include "support/web_peer_suite.h"
#include "trade/OrderInterface.h"
#include "trade/RtReply.h"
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

// What the list hands the browser form: by the browser's class name, as the
// list finds a browser already open.
class FakeBrowser : public LumoraForm {
    VCL_CLASS(TfrmBrowser, LumoraForm)
public:
    FakeBrowser(TComponent* owner, TPanel* host) : LumoraForm(owner, host) {}
    void Update_Form(NameValue* m) override {
        if (m) settings.push_back(m->get("Scripts"));
    }
    void set_Data(const std::string& text) override {
        addresses.push_back(text);
        mine.push_back(text);
    }
    void show_Data() override {}
    std::vector<std::string> mine;
    static inline std::vector<std::string> addresses, settings;
};

// The floating browsers (no parent) among the application's forms.
std::vector<FakeBrowser*> floating_browsers() {
    std::vector<FakeBrowser*> out;
    for (int i = 0; i < Application->ComponentCount(); ++i)
        if (auto* b = dynamic_cast<FakeBrowser*>(Application->Components(i)))
            if (!b->Parent()) out.push_back(b);
    return out;
}

// The page form, which the list looks for above itself.
class TfrmPanel : public TForm {
    VCL_CLASS(TfrmPanel, TForm)
public:
    explicit TfrmPanel(TComponent* o) : TForm(o) {}
};

// The tabbed boards as the news list sees them: the messages they get.
class FakeBoards : public LumoraForm {
public:
    FakeBoards(TComponent* owner, TPanel* host) : LumoraForm(owner, host) {}
    void Update_Form(NameValue* m) override {
        if (m) got.push_back(m->get("data_type") + " " + m->get("item_key") + " " + m->get("item_name"));
    }
    void set_Data(const std::string&) override {}
    void show_Data() override {}
    static inline std::vector<std::string> got;
};

class News : public testsupport::WebPeerSuite<> {
protected:
    static void SetUpTestSuite() {
        WebPeerSuite::SetUpTestSuite();
        MyFormFactory::instance()->register_form(
                9911, [](TComponent* o, TPanel* h, bool) -> LumoraForm* { return NewForm<FakeBrowser>(o, h); },
                "瀏覽器", "Browser");
        MyFormFactory::instance()->register_form(
                1041, [](TComponent* o, TPanel* h, bool) -> LumoraForm* { return NewForm<FakeBoards>(o, h); }, "行情",
                "TabBoards");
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
        // One trading day for the whole test, from 10:00 in its morning: the
        // form's clock reads that moment, the server's clock starts from it
        // and the dates expected read its day, so a test across midnight
        // holds (the server's clock is hours away from the day's end).
        now = Date() + EncodeTime(10, 0, 0, 0);
        MyDiffDT::instance()->set_server_time(now);
        today = FormatDateTime("yyyy/mm/dd", now);
        MyTDay::instance()->set_value("t_date", today);
        MyTDay::instance()->set_value("t-1_date", FormatDateTime("yyyy/mm/dd", now - 1));
        serve("{}");
        FakeBrowser::addresses.clear();
        FakeBrowser::settings.clear();
    }
    void TearDown() override {
        for (FakeBrowser* b : floating_browsers()) delete b;
        forms::shell().find_panel_of_form = nullptr;
        MyDiffDT::instance()->set_server_time(Now());
    }
    // A news item of today as the reply server pushes it.
    NameValue pushed_news(const std::string& stock, const std::string& time, const std::string& title) const {
        NameValue pushed;
        pushed.set("data_type", "RtReply_NEWS");
        pushed.set("date", today);
        pushed.set("time", time);
        pushed.set("stock_id", stock);
        pushed.set("title", title);
        pushed.set("key", today + time + title);
        return pushed;
    }
    // The debug log as written (read_file_text would end its lines in CR LF).
    std::string debug_log() {
        std::ifstream in(platform::path_under_base("log/debug_stknews.log"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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

// The top panel's caption "  新聞" stands at its left in bold blue on the
// panel's face, not centred in blue on the black of the form.
TEST_F(News, TheTitleIsLegibleAtThePanelsLeft) {
    auto form = open("ALL");
    form->SetBounds(0, 0, 1024, 688);
    form->Show();
    testsupport::process_events();
    const QImage image = form->Panel1->widget()->grab().toImage();
    ASSERT_FALSE(image.isNull());
    const QColor face = image.pixelColor(image.width() - 2, 1);
    EXPECT_GT(face.lightness(), 128) << "the panel is dark: blue on black";
    int first = -1;
    for (int x = 0; x < image.width() && first < 0; ++x)
        for (int y = 0; y < image.height(); ++y) {
            const QColor p = image.pixelColor(x, y);
            if (p.blue() > 150 && p.red() < 100 && p.green() < 100) {
                first = x;
                break;
            }
        }
    ASSERT_GE(first, 0) << "no blue caption";
    EXPECT_LT(first, 40) << "the caption is not at the left";
}

TEST_F(News, OneStockOverSixtyDaysAndPushedNews) {
    auto form = open("2330");
    const auto sent = posts();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(field(sent[0], "stkno"), "2330");
    EXPECT_EQ(form->edtdates->Text(), FormatDateTime("yyyymmdd", now - 60));
    EXPECT_EQ(form->Caption(), "新聞 (股票 : 2330)");
    const int rows = form->news_count();
    EXPECT_GT(rows, 0);
    NameValue pushed = pushed_news("2330", "13:00:00", "盤後新聞");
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
    } cases[] = {{R"({"answer":"empty"})", "查無資料"},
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

// Articles open in one browser: the first double-click makes a floating
// one, the next ones reuse it (and bring it forward). On a page with a
// docked browser the article goes there, in its panel's place, and no
// window is made.
TEST_F(News, ArticlesReuseTheDockedOrFirstFloatingBrowser) {
    serve(R"({"titles":["N,1,)" + today + R"(,09:00:00,2330,甲","N,2,)" + today + R"(,09:01:00,,乙"]})");
    auto form = open("ALL");
    ASSERT_EQ(form->news_count(), 2);
    const int title = form->gidData->ColCount() - 1;
    form->gidDataDblClickCell(form->gidData, 1, title);
    form->gidDataDblClickCell(form->gidData, 2, title);
    form->gidDataDblClickCell(form->gidData, 1, title);
    std::vector<FakeBrowser*> windows = floating_browsers();
    ASSERT_EQ(windows.size(), 1u) << "one window for every article";
    FakeBrowser* window = windows[0];
    EXPECT_EQ(window->mine.size(), 3u);
    EXPECT_TRUE(window->Visible());
    EXPECT_EQ(window->FormStyle(), fsStayOnTop);
    EXPECT_EQ(window->Width(), 900);
    EXPECT_EQ(window->Height(), 600);
    const std::string id = form->cell("stock_id", 1);
    EXPECT_EQ(window->Caption(), id.empty() ? "新聞" : "[ " + id + " " + form->cell("stock_name", 1) + " ] 新聞");

    // A window the user closed a moment ago is not taken again.
    window->Close();
    form->gidDataDblClickCell(form->gidData, 2, title);
    testsupport::process_events();
    windows = floating_browsers();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_NE(windows[0], window);
    EXPECT_EQ(windows[0]->mine.size(), 1u);

    // On a page: the docked browser.
    auto* page = new TfrmPanel(nullptr);
    page->SetBounds(0, 0, 1000, 500);
    auto* news_host = new TPanel(page);
    news_host->setParent(page);
    news_host->SetBounds(0, 0, 500, 500);
    auto* browser_host = new TPanel(page);
    browser_host->setParent(page);
    browser_host->SetBounds(500, 0, 500, 500);
    auto* docked = NewForm<FakeBrowser>(page, browser_host);
    docked->setParent(browser_host);
    docked->setAlign(alClient);
    forms::shell().find_panel_of_form = [&](TWinControl* p, const std::string& name) -> TPanel* {
        return p == page && name == "Browser" ? browser_host : nullptr;
    };
    form->setParent(news_host);
    page->Show();
    form->gidDataDblClickCell(form->gidData, 1, title);
    EXPECT_EQ(docked->mine.size(), 1u);
    EXPECT_EQ(docked->Parent(), browser_host);
    EXPECT_EQ(docked->Align(), alClient);
    EXPECT_LE(docked->Width(), 500) << "the docked browser keeps its panel's place";
    EXPECT_NE(docked->FormStyle(), fsStayOnTop);
    EXPECT_EQ(floating_browsers().size(), 1u) << "no window made";
    EXPECT_EQ(windows[0]->mine.size(), 1u);
    form->setParent(nullptr);
    delete page;
}

// log/debug_stknews.log: the form's begin line, every set_Data with its
// text, the path show_Data takes, the refresh and its spacing, and each
// pushed item with the first 20 bytes (Big5) of its key.
TEST_F(News, TheDebugLogFollowsTheSettingsTheRefreshesAndThePushedNews) {
    const std::string stamp = R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d\[(\d+)\])";
    struct Case {
        std::string settings;
        const char* path;
    } cases[] = {{"ALL", " isALL "},
                 {"2330", " isID (1) "},
                 {"9999", " isClear (1)"},
                 {"", " isClear (2)"},
                 {WINURL::encode64("<sid>2317</sid>"), " isID "},
                 {WINURL::encode64("<sid>TXFA7</sid>"), " isClear "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        testsupport::clear_test_home();
        ForceDirectories(platform::path_under_base("log"));
        auto form = open(c.settings);
        const std::string log = debug_log();
        std::smatch m;
        ASSERT_TRUE(std::regex_search(log, m, std::regex("^\n" + stamp + " ========= begin ============= \n")))
                << testing::PrintToString(log);
        const std::string number = m[1];
        EXPECT_TRUE(std::regex_search(
                log,
                std::regex(stamp + " set_Data , str= " +
                           std::regex_replace(c.settings, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") + "\n ")))
                << log;
        const std::string show = "] show_Data ... " + std::string(c.path) + "\n";
        EXPECT_NE(log.find("[" + number + show), std::string::npos) << log;
    }

    testsupport::clear_test_home();
    ForceDirectories(platform::path_under_base("log"));
    auto form = open("ALL");
    now += 10.0 / 86400;
    form->btnQuery->Click();
    form->btnQuery->Click();
    const std::string hms = FormatDateTime("hh:nn:ss", now);
    std::string log = debug_log();
    const std::string click = hms + " STKNEWS::btnQueryClick  ... \n";
    const std::size_t first = log.find(click);
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(click, first + 1), log.rfind(click)) << "two clicks: " << log;
    EXPECT_NE(log.find(click + hms + " STKNEWS::qry Interval < 5 second  ...return \n", first + 1), std::string::npos)
            << log;

    NameValue pushed = pushed_news("2330", "13:00:00", "盤後新聞");
    form->Show();
    form->Update_Form(&pushed);
    form->Update_Form(&pushed);
    log = debug_log();
    // 18 bytes of date and time, then 盤 (two bytes): 20.
    const std::string key20 = today + "13:00:00盤";
    const std::string line = R"(\d{8} \d\d:\d\d:\d\d\[\d+\] row= (\d+), key= )" + key20 + ", add = ";
    std::smatch added, again;
    ASSERT_TRUE(std::regex_search(log, added, std::regex(line + "True\n"))) << log;
    ASSERT_TRUE(std::regex_search(log, again, std::regex(line + "False\n"))) << log;
    EXPECT_EQ(added[1], again[1]) << "the same key updates its row";
}

// A Big5 reply with bytes that are no Big5: each bad spot reads U+FFFD in
// its own title, and every other character, the comma after one included,
// and every other row stay.
TEST_F(News, BytesThatAreNoBig5GiveOneReplacementCharacterAndLoseNothingElse) {
    struct Case {
        const char* line_title;  // as the peer writes it
        const char* shown;
    } cases[] = {{"甲<0xFF>乙", "甲\uFFFD乙"},
                 {"丙<0xA4>!丁", "丙\uFFFD!丁"},
                 {"戊<0xA4>,己", "戊\uFFFD,己"},
                 {"許功蓋", "許功蓋"},
                 {"庚<0xA4>", "庚\uFFFD"}};  // the last byte of the reply
    std::string titles;
    int n = 0;
    for (const Case& c : cases) {
        titles += std::string(n ? "," : "") + "\"N," + std::to_string(n + 1) + "," + today + ",09:0" +
                  std::to_string(n) + ":00,2330," + c.line_title + "\"";
        ++n;
    }
    serve(R"({"big5":true,"raw":true,"titles":[)" + titles + "]}");
    auto form = open("ALL");
    EXPECT_EQ(form->StatusBar1->SimpleText(), "資料 : 5 筆");
    ASSERT_EQ(form->news_count(), 5);
    for (int i = 0; i < n; ++i) {
        // Newest first: the first case is the last row.
        const int row = n - i;
        EXPECT_EQ(form->cell("title", row), cases[i].shown) << cases[i].line_title;
        EXPECT_EQ(form->cell("time", row), "09:0" + std::to_string(i) + ":00");
        EXPECT_EQ(form->cell("stock_id", row), "2330");
    }
}

// The 概念股 cell of a title that names concept groups drops down those
// groups; the one picked goes to the tabbed boards as "IDEA" with its key.
TEST_F(News, TheConceptDropDownSendsThePickedGroupToTheBoards) {
    MyIdea::instance()->set("蘋果概念", "I001");
    MyIdea::instance()->set("電動車", "I002");
    serve(R"({"titles":["N,1,)" + today + R"(,09:00:00,2330,蘋果概念與電動車齊漲","N,2,)" + today +
          R"(,09:01:00,2330,無關新聞"]})");
    auto form = open("ALL");
    ASSERT_EQ(form->news_count(), 2);
    int idea = -1;
    for (int c = 0; c < form->gidData->ColCount(); ++c)
        if (form->gidData->Cells(c, 0) == "概念股") idea = c;
    ASSERT_GE(idea, 0);
    const int with_groups = form->cell("title", 1) == "無關新聞" ? 2 : 1;
    const int without = 3 - with_groups;
    EXPECT_FALSE(form->cell("idea", with_groups).empty());
    EXPECT_EQ(form->gidData->FontColors(idea, with_groups), clRed);
    EXPECT_TRUE(form->cell("idea", without).empty());

    EXPECT_FALSE(form->gidDataGetEditorType(idea, without)) << "no groups, no drop-down";
    EXPECT_FALSE(form->gidDataGetEditorType(idea - 1 < 0 ? idea + 1 : idea - 1, with_groups));
    EXPECT_FALSE(form->cbxIdea->Visible());

    FakeBoards::got.clear();
    form->cbxClick(form->cbxIdea);
    EXPECT_TRUE(FakeBoards::got.empty()) << "nothing picked";

    TPanel host(nullptr);
    LumoraForm* boards = MyFormManager::instance()->reg(1041, &host);
    ASSERT_NE(boards, nullptr);
    form->SetBounds(0, 0, 760, 300);
    form->Show();
    ASSERT_TRUE(form->gidDataGetEditorType(idea, with_groups));
    EXPECT_TRUE(form->cbxIdea->Visible());
    ASSERT_EQ(form->cbxIdea->Items()->Count(), 2);
    EXPECT_FALSE(testsupport::render_to_home(form.get(), "news-concepts").empty());
    std::vector<std::string> names{form->cbxIdea->Items()->Strings(0), form->cbxIdea->Items()->Strings(1)};
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"蘋果概念", "電動車"}));
    const int pick = form->cbxIdea->Items()->Strings(0) == "電動車" ? 0 : 1;
    form->cbxIdea->setItemIndex(pick);
    form->cbxClick(form->cbxIdea);
    EXPECT_EQ(FakeBoards::got, std::vector<std::string>{"IDEA I002 電動車"});
    EXPECT_FALSE(form->cbxIdea->Visible());
    MyFormManager::instance()->un_reg(boards);
}

// A stock dropped from another form: the list follows that form and shows
// the stock's news. No drag, a drop from itself, or the all-news mode: no
// change.
TEST_F(News, ADroppedStockIsListedAndTheListFollowsItsForm) {
    FakeBrowser source(nullptr, nullptr);
    auto form = open("2317");
    TButton elsewhere(nullptr);
    form->FormDragDrop(form->gidData, &elsewhere, 0, 0);
    EXPECT_EQ(posts().size(), 1u) << "no drag under way";

    frmDrag = new TfrmDrag(nullptr);
    frmDrag->drag_stock = "2330";
    TfrmDrag::set_src_form(frmDrag, &source);
    form->FormDragDrop(form->gidData, form->gidData, 0, 0);
    EXPECT_EQ(posts().size(), 1u) << "dropped on itself";
    form->FormDragDrop(form->gidData, &elsewhere, 0, 0);
    ASSERT_EQ(posts().size(), 2u);
    EXPECT_EQ(field(posts()[1], "stkno"), "2330");
    EXPECT_EQ(form->Caption(), "新聞 (股票 : 2330)");
    EXPECT_EQ(MySyncManager::instance()->followers(&source), std::vector<LumoraForm*>{form.get()});

    auto all = open("ALL");
    const std::size_t before = posts().size();
    all->FormDragDrop(all->gidData, &elsewhere, 0, 0);
    EXPECT_EQ(posts().size(), before) << "the all-news list keeps all news";
    EXPECT_TRUE(all->all_news());
    MySyncManager::instance()->UnRegister(form.get());
    delete frmDrag;
}

// News pushed by the reply server over a real link: one item sent twice
// under one key is one row, another stock's is not listed, Big5 oddities
// keep the rest of their title, an item of 1,023 bytes is listed and one
// of 1,024 is not.
TEST_F(News, NewsPushedByTheReplyServer) {
    testsupport::ReplyPeer reply;
    ASSERT_TRUE(reply.start());
    ReactorThread reactor;
    RtReply book;
    book.setIpPortId("127.0.0.1", reply.port(), "9A01A123456");
    ASSERT_TRUE(book.isConnected());
    auto form = open("2330");
    form->Show();
    book.reg("NEWS", form.get(), "ALL");
    const int rows = form->news_count();
    ASSERT_EQ(reply.command(R"(news {"date":")" + today + R"(","stock":"2330","other":"2317"})"), "OK 8");
    ASSERT_TRUE(reply.reply("news", R"({"type":"1","seqno":"999","date":")" + today +
                                            R"(","time":"13:59:00","stock_id":"2330","title":"最後"})"));
    auto titles = [&] {
        std::vector<std::string> t;
        for (int r = 1; r <= form->news_count(); ++r) t.push_back(form->cell("title", r));
        return t;
    };
    auto has = [&](const std::string& title) {
        const auto t = titles();
        return std::find(t.begin(), t.end(), title) != t.end();
    };
    ASSERT_TRUE(testsupport::pump_until([&] { return has("最後"); })) << testing::PrintToString(titles());
    EXPECT_EQ(form->news_count(), rows + 6);
    for (const char* t : {"盤後新聞", "許功蓋", "甲\uFFFD!乙", "缺字?尾"}) EXPECT_TRUE(has(t)) << t;
    EXPECT_FALSE(has("他股新聞"));
    int long_rows = 0;
    for (const std::string& t : titles())
        if (t.rfind("長x", 0) == 0) ++long_rows;
    EXPECT_EQ(long_rows, 1) << "1,023 bytes listed, 1,024 skipped";
    book.un_reg("NEWS", form.get());
    form.reset();
    reply.stop();
}

}  // namespace
