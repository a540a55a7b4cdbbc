// The embedded browser against the fake broker web service: pages of the
// broker's host load inside and tell their title; links, redirects and new
// windows that lead elsewhere go to the desktop's browser.
#include "platform/web/WebBrowser.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Forms.h"
#include "support/web_peer.h"

#if defined(__SANITIZE_ADDRESS__)
// Chromium inside Qt WebEngine frees some of its own objects with another
// size than it made them with: a third-party finding the sanitizer build
// must not stop on. The environment's ASAN_OPTIONS still apply on top.
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }
#endif

using testsupport::PageSpec;
using testsupport::WebPeer;

namespace {

class Browser : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Chromium will not run as root inside its sandbox (test machines).
        if (::geteuid() == 0) setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox", 0);
        peer = new WebPeer;
        peer->start("", {.tls = false});
    }
    static void TearDownTestSuite() {
        delete peer;
        peer = nullptr;
    }
    void SetUp() override {
        form = NewForm<TForm>(nullptr);
        form->SetBounds(0, 0, 640, 480);
        browser = new TCppWebBrowser(form);
        browser->setParent(form);
        browser->setAlign(alClient);
        browser->setBrokerHosts({"127.0.0.1"});
        browser->OnDocumentComplete = [this](TObject*, const std::string& url) { completed.push_back(url); };
        browser->OpenOutside = [this](const std::string& url) {
            outside.push_back(url);
            return true;
        };
        form->Show();
    }
    void TearDown() override { form->Free(); }

    void page(const std::string& path, const std::string& html) {
        PageSpec p;
        p.content_type = "text/html; charset=utf-8";
        p.body = html;
        peer->set_page("GET", path, p);
    }
    bool wait_for(const std::function<bool()>& fn) { return Application->ProcessMessagesUntil(fn, 30000); }
    void run_script(const std::string& js) { browser->view()->page()->runJavaScript(QString::fromStdString(js)); }
    // Another name of the same peer: a host that is not the broker's.
    static std::string elsewhere(const std::string& path) {
        return "http://localhost:" + std::to_string(peer->port()) + path;
    }

    static inline WebPeer* peer = nullptr;
    TForm* form = nullptr;
    TCppWebBrowser* browser = nullptr;
    std::vector<std::string> completed;
    std::vector<std::string> outside;
};

}  // namespace

TEST_F(Browser, APeerPageLoadsInsideAndTellsItsTitle) {
    page("/start", "<html><head><title>鼎弈 登入首頁</title></head><body>公告</body></html>");
    std::vector<std::string> asked;
    browser->OnBeforeNavigate = [&](TObject*, const std::string& url, bool&) { asked.push_back(url); };
    const std::string url = peer->base_url() + "/start";
    browser->Navigate(url);
    ASSERT_TRUE(wait_for([&] { return !completed.empty(); }));
    EXPECT_EQ(completed.front(), url);
    EXPECT_EQ(browser->LocationName(), "鼎弈 登入首頁");
    EXPECT_EQ(browser->LocationURL(), url);
    EXPECT_FALSE(browser->Busy());
    EXPECT_EQ(asked, std::vector<std::string>{url});
    EXPECT_TRUE(outside.empty());
}

TEST_F(Browser, BeforeNavigateMayRefuseAPage) {
    page("/refused", "<title>refused</title>");
    browser->OnBeforeNavigate = [&](TObject*, const std::string& url, bool& cancel) {
        cancel = url.find("/refused") != std::string::npos;
    };
    peer->clear_requests();
    browser->Navigate(peer->base_url() + "/refused");
    page("/after", "<title>after</title>");
    browser->Navigate(peer->base_url() + "/after");
    ASSERT_TRUE(wait_for([&] { return browser->LocationName() == "after"; }));
    for (const auto& r : peer->requests()) EXPECT_NE(r.path, "/refused");
}

TEST_F(Browser, LinksRedirectsAndNewWindowsLeavingTheBrokerOpenOutside) {
    page("/links",
         "<html><head><title>links</title></head><body>"
         "<a id='inside' href='/second'>inside</a>"
         "<a id='away' href='" +
                 elsewhere("/news") +
                 "'>away</a>"
                 "</body></html>");
    page("/second", "<title>second</title>");
    PageSpec redirect;
    redirect.status = 302;
    redirect.headers = {{"Location", elsewhere("/moved")}};
    peer->set_page("GET", "/redirect", redirect);

    browser->Navigate(peer->base_url() + "/links");
    ASSERT_TRUE(wait_for([&] { return browser->LocationName() == "links"; }));

    run_script("document.getElementById('away').click();");
    ASSERT_TRUE(wait_for([&] { return !outside.empty(); }));
    EXPECT_EQ(outside, std::vector<std::string>{elsewhere("/news")});
    EXPECT_EQ(browser->LocationName(), "links");  // stayed where it was

    run_script("document.getElementById('inside').click();");
    ASSERT_TRUE(wait_for([&] { return browser->LocationName() == "second"; }));

    run_script("location.href = '/redirect';");
    ASSERT_TRUE(wait_for([&] { return outside.size() == 2; }));
    EXPECT_EQ(outside.back(), elsewhere("/moved"));

    std::vector<std::string> windows;
    browser->OnNewWindow = [&](TObject*, const std::string& url, bool& cancel) {
        windows.push_back(url);
        cancel = url.find("keep-closed") != std::string::npos;
    };
    run_script("window.open('" + peer->base_url() + "/keep-closed');");
    ASSERT_TRUE(wait_for([&] { return windows.size() == 1; }));
    EXPECT_EQ(outside.size(), 2u);  // cancelled: nothing opens
    run_script("window.open('" + elsewhere("/popup") + "');");
    ASSERT_TRUE(wait_for([&] { return outside.size() == 3; }));
    EXPECT_EQ(windows.back(), elsewhere("/popup"));
    EXPECT_EQ(outside.back(), elsewhere("/popup"));
}
