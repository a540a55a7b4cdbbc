// The embedded browser against the fake broker web service: pages of the
// broker's host load inside and tell their title; links, redirects and new
// windows that lead elsewhere go to the desktop's browser.
#include "platform/web/WebBrowser.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <QSslCertificate>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Forms.h"
#include "support/web_peer.h"

#include "platform/web/SanitizerOptions.h"

using testsupport::PageSpec;
using testsupport::WebPeer;

namespace {

class Browser : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // As the program does (Chromium will not run as root inside its
        // sandbox on test machines).
        platform::prepare_web_engine();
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

namespace {
std::vector<std::string> der_chain_of(const std::string& pem_file) {
    std::vector<std::string> out;
    for (const QSslCertificate& c : QSslCertificate::fromPath(QString::fromStdString(pem_file))) {
        const QByteArray der = c.toDer();
        out.emplace_back(der.constData(), static_cast<std::size_t>(der.size()));
    }
    return out;
}
}  // namespace

TEST(BrowserCertificates, AChainIsTrustedOnlyByItsCaForItsOwnHost) {
    const auto& certs = testsupport::test_certificates();
    const std::vector<std::string> ours = der_chain_of(certs.server_cert);
    const std::vector<std::string> stranger = der_chain_of(certs.untrusted_cert);
    ASSERT_FALSE(ours.empty());
    ASSERT_FALSE(stranger.empty());
    struct Case {
        const char* what;
        std::string ca;
        std::vector<std::string> chain;
        const char* host;
        bool trusted;
    };
    const Case cases[] = {
            {"our server by address", certs.ca, ours, "127.0.0.1", true},
            {"our server by name", certs.ca, ours, "localhost", true},
            {"another address", certs.ca, ours, "127.0.0.2", false},
            {"another name", certs.ca, ours, "broker.example", false},
            {"a server of another CA", certs.ca, stranger, "127.0.0.1", false},
            {"our server against the other CA", certs.untrusted_ca, ours, "127.0.0.1", false},
            {"no CA bundle", "", ours, "127.0.0.1", false},
            {"a CA bundle that is not there", certs.folder + "/missing.pem", ours, "127.0.0.1", false},
            {"no chain", certs.ca, {}, "127.0.0.1", false},
            {"a chain that is not DER", certs.ca, {"not a certificate"}, "127.0.0.1", false},
            {"no host", certs.ca, ours, "", false},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::chain_trusted_by(c.ca, c.chain, c.host), c.trusted) << c.what;
}

namespace {
// Two broker servers holding one page "/tls" over HTTPS: one whose
// certificate the test CA vouches for, one of another CA.
struct TlsPeers {
    WebPeer trusted, stranger;
    TlsPeers() {
        trusted.start();
        stranger.start("", {.untrusted_cert = true});
        PageSpec p;
        p.content_type = "text/html; charset=utf-8";
        p.body = "<title>tls page</title>";
        trusted.set_page("GET", "/tls", p);
        stranger.set_page("GET", "/tls", p);
    }
};

// A form showing a browser with the extra CA `ca` that navigates to the
// server's "/tls"; `done` is set when the page (or the engine's error page)
// is complete. The form owns the browser.
struct TlsPage {
    TForm* form;
    TCppWebBrowser* browser;
};
TlsPage open_tls_page(WebPeer& server, const std::string& ca, bool& done) {
    TForm* form = NewForm<TForm>(nullptr);
    form->SetBounds(0, 0, 320, 200);
    auto* browser = new TCppWebBrowser(form);
    browser->setParent(form);
    browser->setAlign(alClient);
    browser->setExtraCaFile(ca);
    browser->OnDocumentComplete = [&done](TObject*, const std::string&) { done = true; };
    form->Show();
    browser->Navigate(server.base_url() + "/tls");
    return {form, browser};
}
}  // namespace

// A broker page over HTTPS whose certificate only the extra CA vouches for:
// with that CA it loads, without it (or from a server of another CA) the
// server is never asked for the page.
TEST(BrowserCertificates, APageLoadsOverHttpsOnlyWithTheExtraCa) {
    platform::prepare_web_engine();
    TlsPeers peers;
    WebPeer &trusted = peers.trusted, &stranger = peers.stranger;

    struct Case {
        const char* what;
        WebPeer* server;
        std::string ca;
        bool loads;
    };
    const Case cases[] = {
            {"without the extra CA", &trusted, "", false},
            {"with the extra CA", &trusted, trusted.ca_bundle(), true},
            {"a server of another CA", &stranger, trusted.ca_bundle(), false},
    };
    for (const Case& c : cases) {
        c.server->clear_requests();
        bool done = false;
        const auto [form, browser] = open_tls_page(*c.server, c.ca, done);
        EXPECT_TRUE(Application->ProcessMessagesUntil([&] { return done; }, 30000)) << c.what;
        EXPECT_EQ(browser->LocationName() == "tls page", c.loads) << c.what << ": " << browser->LocationName();
        bool asked = false;
        for (const auto& r : c.server->requests()) asked = asked || r.path == "/tls";
        EXPECT_EQ(asked, c.loads) << c.what;
        form->Free();
    }
}

namespace {
// What the process wrote to its standard error (Chromium's threads too)
// while `act` ran.
std::string stderr_while(const std::function<void()>& act) {
    std::fflush(stderr);
    char path[] = "/tmp/vt_stderr_XXXXXX";
    const int file = ::mkstemp(path);
    if (file < 0) return "(no file for stderr)";
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(file, STDERR_FILENO);
    act();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    ::close(file);
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    ::unlink(path);
    return text.str();
}
}  // namespace

// A broker page whose certificate only the extra CA vouches for (the demo's
// bulletin on the login form) loads without a word on the terminal: neither
// Chromium's log of the certificate it did not know nor Qt's report of the
// engine it started.
TEST(BrowserCertificates, APageOfTheExtraCaLoadsWithNothingOnStderr) {
    platform::prepare_web_engine();
    WebPeer trusted;
    trusted.start();
    PageSpec p;
    p.content_type = "text/html; charset=utf-8";
    p.body = "<title>bulletin</title>";
    trusted.set_page("GET", "/bulletin", p);
    TForm* form = nullptr;
    std::string title;
    const std::string written = stderr_while([&] {
        form = NewForm<TForm>(nullptr);
        form->SetBounds(0, 0, 320, 200);
        auto* browser = new TCppWebBrowser(form);
        browser->setParent(form);
        browser->setAlign(alClient);
        browser->setExtraCaFile(trusted.ca_bundle());
        bool done = false;
        browser->OnDocumentComplete = [&](TObject*, const std::string&) { done = true; };
        form->Show();
        browser->Navigate(trusted.base_url() + "/bulletin");
        Application->ProcessMessagesUntil([&] { return done; }, 30000);
        title = browser->LocationName();
    });
    form->Free();
    EXPECT_EQ(title, "bulletin");
    // Chromium's log lines ("[pid:tid:time:ERROR:file(line)] ..."), the
    // certificate it printed, and the engine's report of its start. (Qt's
    // warnings of the offscreen platform, which has no OpenGL, are the test
    // machine's.)
    for (const char* text : {":ERROR:", ":WARNING:", ":INFO:", "No matching issuer", "qt.webenginecontext",
                             "Init Parameters", "Sandboxing disabled"})
        EXPECT_EQ(written.find(text), std::string::npos) << text << " in:\n" << written;
}

// A page whose certificate nothing vouches for shows only the engine's error
// page; the terminal gets one line for it, naming the host and the error
// (Chromium's "net_error -202": no issuer the engine knows), at each load. A
// certificate the extra CA vouches for is said nowhere. (The engine keeps a
// certificate accepted for a host until the program ends, so the refused
// pages here are of a server no test accepts.)
TEST(BrowserCertificates, ARefusedCertificateIsSaidOnStderrWithItsHostAndError) {
    platform::prepare_web_engine();
    TlsPeers peers;
    WebPeer &trusted = peers.trusted, &stranger = peers.stranger;
    struct Case {
        const char* what;
        WebPeer* server;
        std::string ca;
        bool refused;
    };
    const Case cases[] = {
            {"a server of another CA, with the extra CA", &stranger, trusted.ca_bundle(), true},
            {"a server of another CA, without the extra CA", &stranger, "", true},
            {"the extra CA's server", &trusted, trusted.ca_bundle(), false},
    };
    for (const Case& c : cases) {
        TForm* form = nullptr;
        bool done = false;
        const std::string written = stderr_while([&] {
            form = open_tls_page(*c.server, c.ca, done).form;
            Application->ProcessMessagesUntil([&] { return done; }, 30000);
        });
        form->Free();
        EXPECT_TRUE(done) << c.what;
        std::vector<std::string> said;
        std::istringstream lines(written);
        for (std::string line; std::getline(lines, line);)
            if (line.find("certificate") != std::string::npos && line.find("127.0.0.1") != std::string::npos)
                said.push_back(line);
        if (!c.refused) {
            EXPECT_TRUE(said.empty()) << c.what << ":\n" << written;
            continue;
        }
        ASSERT_EQ(said.size(), 1u) << c.what << ":\n" << written;
        EXPECT_NE(said[0].find("-202"), std::string::npos) << c.what << ": " << said[0];
    }
}
