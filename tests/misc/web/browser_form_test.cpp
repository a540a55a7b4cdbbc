// The browser form against the fake web service: its setting messages, the
// pages and links that stay inside and those that open outside, the
// innovation-board reminder (built in and from ini/innovation.html), a
// page's close request and the masked debug log.
#include "misc/web/TfrmBrowser.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "core/WINURL.h"
#include "forms/FormFactory.h"
#include "platform/ComponentWatch.h"
#include "platform/Files.h"
#include "platform/Forms.h"
#include "platform/SysUtils.h"
#include "support/gui_driver.h"
#include "support/test_home.h"
#include "support/web_peer.h"

#include "platform/web/SanitizerOptions.h"

using testsupport::PageSpec;
using testsupport::WebPeer;

namespace {

// One WebPeer serves the whole suite, while each test gets a cleared home, rewritten settings and
// a new form. The single peer plays two hosts: peer->host() is the broker's own, and "localhost"
// on the same port stands for another site. Inside and outside therefore differ by host name
// alone.
class BrowserForm : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Chromium will not start its sandbox under root. The last argument 0 keeps a value the
        // environment already has. The engine reads the variable when it starts, so it must be set
        // before the first form is made.
        if (::geteuid() == 0) setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox", 0);
        peer = new WebPeer;
        peer->start("", {.tls = false});
    }
    static void TearDownTestSuite() {
        delete peer;
        peer = nullptr;
    }
    void SetUp() override {
        testsupport::clear_test_home();
        // MyGVar's instance outlives a single test, so the settings are written again here. A test
        // that changes one, as the "broker.invalid" test does with WEB_IP, would otherwise leak it
        // into the next.
        GVar* g = MyGVar::instance();
        g->set("WEB_IP", peer->host());
        g->set("PDC_IP", "");
        g->set("REQUEST_IP", "");
        g->set("DEBUG_BROWSER", "y");
        g->set("INNOVATION_BOARD_URL", elsewhere("/board"));
        form = NewForm<TfrmBrowser>(nullptr, nullptr);
        watch = std::make_unique<ComponentWatch>(form);
        // The hook notes the address in place of starting a real browser, and the tests read the
        // list to learn what left the form. It captures the fixture, so it must not run after the
        // fixture is gone.
        form->WebB->OpenOutside = [this](const std::string& url) {
            outside.push_back(url);
            return true;
        };
        form->SetBounds(0, 0, 640, 480);
    }
    void TearDown() override {
        // A form that has closed is already freed, and deleting it again would be a double delete.
        // The watch is asked first and dropped last.
        if (watch->alive()) delete form;
        watch.reset();
    }

    void page(const std::string& path, const std::string& html) {
        PageSpec p;
        p.content_type = "text/html; charset=utf-8";
        p.body = html;
        peer->set_page("GET", path, p);
    }
    // Page loads, clicks and script answers reach the form as events, so waiting has to keep the
    // message loop turning. The condition is tried repeatedly for up to 30 seconds, and callers
    // assert the result to tell a timeout from success.
    bool wait_for(const std::function<bool()>& fn) { return Application->ProcessMessagesUntil(fn, 30000); }
    // Returns before the script has run. A caller must wait for the effect it expects and not
    // check it on the next line.
    void run_script(const std::string& js) { form->WebB->view()->page()->runJavaScript(QString::fromStdString(js)); }
    // The engine hands the text to a callback later, so the loop is turned until `done` is set. If
    // no answer comes within the wait, the text is empty.
    std::string page_text() {
        std::string text;
        bool done = false;
        form->WebB->view()->page()->toPlainText([&](const QString& t) {
            text = t.toStdString();
            done = true;
        });
        wait_for([&] { return done; });
        return text;
    }
    // The same server under a name that is not the broker's, so a link built here is foreign to
    // the form although the peer could serve it.
    static std::string elsewhere(const std::string& path) {
        return "http://localhost:" + std::to_string(peer->port()) + path;
    }
    // The address has to be handed over before show_Data, which works from what set_Data left.
    void open(const std::string& address) {
        form->set_Data(address);
        form->show_Data();
        form->Show();
    }

    static inline WebPeer* peer = nullptr;
    TfrmBrowser* form = nullptr;
    // Learns when the form goes (closing frees it).
    std::unique_ptr<ComponentWatch> watch;
    std::vector<std::string> outside;
};

// One message object is reused for the steps. After each step its key is blanked, so the next
// Update_Form acts on its own key and does not repeat the last one.
TEST_F(BrowserForm, SettingMessagesAndShowData) {
    NameValue m;
    m.set("data_type", "setting");
    struct Case {
        const char* key;
        const char* value;
    } steps[] = {{"SH", "S"}, {"SH", "X"}, {"caption", "券商公告事項"}, {"caption", ""}};
    // The steps build on one another: "S" shows the bar and "X" must leave it so, then a caption
    // is set and an empty one must not wipe it. The checks after the loop see only the final
    // state.
    for (const Case& s : steps) {
        m.set(s.key, s.value);
        form->Update_Form(&m);
        m.set(s.key, "");
    }
    EXPECT_TRUE(form->Panel1->Visible()) << "\"X\" leaves the bar shown";
    EXPECT_EQ(form->Caption(), "券商公告事項") << "an empty caption changes nothing";
    // Three settings travel in one message. The later send with minF "F" still carries SH "H" and
    // Silent "F", and it must take away the minimize icon while leaving the maximize one.
    m.set("SH", "H");
    m.set("Silent", "F");
    m.set("minF", "T");
    form->Update_Form(&m);
    EXPECT_FALSE(form->Panel1->Visible());
    EXPECT_FALSE(form->silent());
    EXPECT_TRUE(form->BorderIcons().Contains(biMinimize));
    m.set("minF", "F");
    form->Update_Form(&m);
    EXPECT_FALSE(form->BorderIcons().Contains(biMinimize));
    EXPECT_TRUE(form->BorderIcons().Contains(biMaximize));
    form->show_Data();
    EXPECT_EQ(form->Caption(), "") << "show_Data clears the caption, with or without an address";
    // A null message must be tolerated; getting past this call is the check.
    form->Update_Form(nullptr);
    // Nothing the pages leave behind goes to disk (tickets ride in the addresses).
    EXPECT_TRUE(form->WebB->view()->page()->profile()->isOffTheRecord());
}

TEST_F(BrowserForm, BrokerPagesStayInsideAndOtherHostsOpenOutside) {
    page("/news",
         "<html><head><title>新聞</title></head><body>"
         "<a id='inside' href='/second'>inside</a>"
         "<a id='away' href='" +
                 elsewhere("/away") + "'>away</a></body></html>");
    page("/second", "<title>second</title>");
    // The query carries the three values that must stay out of the log: ticket, tcode and uuid.
    const std::string address = peer->base_url() + "/news?svcType=AP&ticket=TICKET-1&tcode=ABC&uuid=u-1";
    open(address);
    ASSERT_TRUE(wait_for([&] { return form->WebB->LocationName() == "新聞"; }));
    // A click made by script goes through the page's ordinary navigation, so the form gets to
    // decide on it as it would for a user's click.
    run_script("document.getElementById('away').click();");
    ASSERT_TRUE(wait_for([&] { return !outside.empty(); }));
    EXPECT_EQ(outside, std::vector<std::string>{elsewhere("/away")});
    EXPECT_EQ(form->WebB->LocationName(), "新聞") << "the page stays";
    run_script("document.getElementById('inside').click();");
    ASSERT_TRUE(wait_for([&] { return form->WebB->LocationName() == "second"; }));
    testsupport::process_events(500);  // the picture only
    EXPECT_FALSE(testsupport::render_to_home(form, "browser-page").empty());

    // The debug log (DEBUG_BROWSER "y") never holds the ticket, the request
    // code or the request id.
    const std::string log = read_file_text("log/browser.log");
    // These two finds prove that the log was written and that loading reached it. Without them the
    // search for secrets would also pass on an empty log.
    EXPECT_NE(log.find(" Browser::set_Data , id = "), std::string::npos);
    EXPECT_NE(log.find("DocumentComplete"), std::string::npos);
    for (const char* secret : {"TICKET-1", "tcode=ABC", "u-1"})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}

// A news article of the fake news page (its script would set the title):
// with the news list's setting "Scripts" "F" the page shows without running
// it; the same form before the setting runs it (what the check would miss).
TEST_F(BrowserForm, ANewsArticleLoadsWithItsScriptsOff) {
    PageSpec article;
    article.handler = "stk_news";
    article.args_json = R"({"ticket":"TICKET-1"})";
    peer->set_page("GET", "/VozOzar/Query/getStkNews.aspx", article);
    // The code is the MD5 of uuid, day and ticket joined without separators. On 28 December 2026
    // the hashed text would be "u-120261228TICKET-1", so uuid and ticket here must match those
    // given in the address and to the peer.
    const std::string tcode = WINURL::md5_hex("u-1" + FormatDateTime("yyyymmdd", Now()) + "TICKET-1");
    const std::string address = peer->base_url() +
                                "/VozOzar/Query/getStkNews.aspx?svcType=AP&action=GET_CONTENT&news_date=2026%2F12%2F28"
                                "&news_seq=7&tcode=" +
                                tcode + "&uuid=u-1";
    // Counts finished loads whether or not they succeeded. The title cannot serve as the sign
    // here, since it is the very thing that differs between the two rounds.
    int loads = 0;
    QObject::connect(form->WebB->view()->page(), &QWebEnginePage::loadFinished, form->WebB->view(),
                     [&](bool) { ++loads; });
    // Read in the program's own script world, which runs with the page's
    // scripts off too.
    const auto read = [&](const char* js) {
        std::string value;
        bool done = false;
        form->WebB->view()->page()->runJavaScript(QString::fromUtf8(js), QWebEngineScript::ApplicationWorld,
                                                  [&](const QVariant& v) {
                                                      value = v.toString().toStdString();
                                                      done = true;
                                                  });
        EXPECT_TRUE(wait_for([&] { return done; }));
        return value;
    };
    // The order matters: both rounds use one form and nothing switches scripts on again, so the
    // round with scripts must come first.
    struct Case {
        bool scripts_off;
        const char* title;
    } cases[] = {{false, "script ran"}, {true, "新聞內容"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scripts_off);
        // Taken before the load starts, so the second round waits for its own load and is not
        // satisfied by the first one's.
        const int before = loads;
        // As the news list opens it: the address, the setting, the showing.
        form->set_Data(address);
        // The setting must be in place before show_Data; sent later, it could miss the script that
        // runs while the page loads.
        if (c.scripts_off) {
            NameValue m;
            m.set("data_type", "setting");
            m.set("Scripts", "F");
            form->Update_Form(&m);
        }
        form->show_Data();
        form->Show();
        ASSERT_TRUE(wait_for([&] { return loads > before; }));
        // The heading echoes the address: news_date=2026%2F12%2F28 is decoded to 2026/12/28 and
        // news_seq=7 gives the 7. It shows that the query arrived whole in both rounds.
        EXPECT_EQ(read("document.querySelector('h3').textContent"), "2026/12/28 第 7 則");
        EXPECT_EQ(read("document.getElementById('text').textContent"), "本文");
        EXPECT_EQ(read("document.title"), c.title);
    }
}

// The broker's menu-link page and notice page, as the peer serves them with
// the ticket checked: the link to the broker's own host stays inside, the
// one to another host opens outside and the page stays.
TEST_F(BrowserForm, TheMenuLinkAndNoticePagesKeepBrokerLinksInside) {
    // The target of the broker link on both pages; its title "second" is the sign that the form
    // followed the link itself.
    page("/VozOzar/second.html", "<title>second</title>");
    struct Case {
        const char* path;
        const char* handler;
        const char* title;
    } cases[] = {{"/VozOzar/menu.aspx", "broker_links:menu", "線上服務"},
                 {"/VozOzar/notice.aspx", "broker_links:notice", "券商公告事項"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handler);
        PageSpec p;
        p.handler = c.handler;
        p.args_json =
                R"({"ticket":"TICKET-1","site":")" + peer->base_url() + R"(","outside":")" + elsewhere("/away") + "\"}";
        peer->set_page("GET", c.path, p);
        // Without this the second round's wait for a non-empty list would end at once on the first
        // round's address.
        outside.clear();
        open(peer->base_url() + c.path + "?ticket=TICKET-1");
        ASSERT_TRUE(wait_for([&] { return form->WebB->LocationName() == c.title; }))
                << form->WebB->LocationName() << " " << page_text();
        run_script("document.getElementById('away').click();");
        ASSERT_TRUE(wait_for([&] { return !outside.empty(); }));
        EXPECT_EQ(outside, std::vector<std::string>{elsewhere("/away")});
        EXPECT_EQ(form->WebB->LocationName(), c.title);
        run_script("document.getElementById('broker').click();");
        ASSERT_TRUE(wait_for([&] { return form->WebB->LocationName() == "second"; }));
        // Still one entry, so following the broker link opened nothing outside in addition.
        EXPECT_EQ(outside.size(), 1u);
    }
}

TEST_F(BrowserForm, TheHostOfTheHandedOverAddressStaysInsideToo) {
    // The peer's host now matches no setting, as names under .invalid never resolve to a real
    // host. Only the address handed to set_Data can make the /b link count as inside.
    MyGVar::instance()->set("WEB_IP", "broker.invalid");
    page("/a", "<title>a</title><a id='b' href='/b'>b</a>");
    page("/b", "<title>b</title>");
    open(peer->base_url() + "/a");
    ASSERT_TRUE(wait_for([&] { return form->WebB->LocationName() == "a"; }));
    run_script("document.getElementById('b').click();");
    ASSERT_TRUE(wait_for([&] { return form->WebB->LocationName() == "b"; }));
    EXPECT_TRUE(outside.empty());
}

TEST_F(BrowserForm, TheReminderIsBuiltInItsLinksOpenOutsideAndOkCloses) {
    // The message alone brings up the reminder: no address is given and neither set_Data nor
    // show_Data is called.
    NameValue m;
    m.set("data_type", "innovation_type");
    form->SetBounds(0, 0, 420, 350);
    form->Update_Form(&m);
    form->Show();
    EXPECT_TRUE(form->btnOK->Visible());
    EXPECT_FALSE(form->Panel1->Visible());
    // There is no title or load count to wait on, so the text itself is read again until the words
    // appear.
    ASSERT_TRUE(wait_for([&] { return page_text().find("創新板交易提醒") != std::string::npos; })) << "never blank";
    // The button is centred with whole-number halves: a client width of 420 and a button of 75
    // would give 210 - 37 = 173.
    EXPECT_EQ(form->btnOK->Left(), form->ClientWidth() / 2 - form->btnOK->Width() / 2);
    testsupport::process_events(500);  // the picture only: Chromium paints a moment after loading
    EXPECT_FALSE(testsupport::render_to_home(form, "innovation-reminder").empty());
    run_script("document.querySelector('a').click();");
    ASSERT_TRUE(wait_for([&] { return !outside.empty(); }));
    // The link's target is the INNOVATION_BOARD_URL from SetUp, so the built-in notice takes it
    // from the settings.
    EXPECT_EQ(outside, std::vector<std::string>{elsewhere("/board")});
    EXPECT_NE(page_text().find("創新板交易提醒"), std::string::npos) << "the notice stays";
    // The click leads to the form being freed, possibly only once messages are served. After this
    // line just the watch may be asked, not the form.
    form->btnOK->Click();
    ASSERT_TRUE(wait_for([&] { return !watch->alive(); }));
}

TEST_F(BrowserForm, TheReminderFromItsFileRefusesLinksToFiles) {
    // The folder must exist before the notice file can be written into it.
    ForceDirectories(platform::path_under_base("ini"));
    write_file_text("ini/innovation.html",
                    "<html><body><p>自訂提醒</p><a id='f' href='file:///etc/hostname'>file</a>"
                    "<a id='w' href='" +
                            elsewhere("/w") + "'>web</a></body></html>",
                    0);
    NameValue m;
    m.set("data_type", "innovation_type");
    form->Update_Form(&m);
    form->Show();
    ASSERT_TRUE(wait_for([&] { return page_text().find("自訂提醒") != std::string::npos; }));
    // The file link is clicked first on purpose. Once the web link has arrived, the earlier click
    // has had its turn too, so a list with one entry shows that it was refused and not merely
    // late.
    run_script("document.getElementById('f').click();");
    run_script("document.getElementById('w').click();");
    ASSERT_TRUE(wait_for([&] { return !outside.empty(); }));
    EXPECT_EQ(outside, std::vector<std::string>{elsewhere("/w")}) << "a file link never opens";
    EXPECT_NE(page_text().find("自訂提醒"), std::string::npos);
    // The log line is positive proof of the refusal. It depends on DEBUG_BROWSER being "y", as
    // SetUp leaves it.
    EXPECT_NE(read_file_text("log/browser.log").find("refused, url= file:///etc/hostname"), std::string::npos);
}

TEST_F(BrowserForm, APagesCloseRequestClosesTheForm) {
    page("/closing", "<title>closing</title>");
    open(peer->base_url() + "/closing");
    ASSERT_TRUE(wait_for([&] { return form->WebB->LocationName() == "closing"; }));
    // The page asks to be closed and the form must go with it; the watch sees the form freed.
    run_script("window.close();");
    ASSERT_TRUE(wait_for([&] { return !watch->alive(); }));
}

TEST(BrowserFormFactory, OpenersReachItByName) {
    // Openers look the form up by name, so the name has to be registered before get_id can find
    // its number. No form is made, hence no fixture and no web peer.
    misc::register_browser_form();
    FormFactory* f = MyFormFactory::instance();
    EXPECT_EQ(f->get_id("Browser"), 9911);
}

}  // namespace
