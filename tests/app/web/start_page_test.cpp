// The program's login dialog shows link.ini's start page in its panel,
// through the embedded browser, from the broker's web service over HTTPS.
#include "app/web/StartPage.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/Login.h"
#include "app/MainForm.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "platform/Files.h"
#include "platform/Forms.h"
#include "platform/web/WebBrowser.h"
#include "support/gui_driver.h"
#include "support/test_home.h"
#include "support/web_peer_suite.h"

#include "platform/web/SanitizerOptions.h"

namespace {

// Runs the login dialog against a fake HTTPS peer with the start page hook installed or cleared.
// SetUp publishes a page on the peer and points the global settings at it; each test then writes
// link.ini, opens the dialog and looks for a browser inside its panel. The hook and the settings
// outlive a test, so the hook is cleared on both sides of each one, and link.ini must be written
// before the dialog opens.
const char* const kStartPath = "/VozOzar/Home/StartPage.aspx";

class StartPage : public testsupport::WebPeerSuite<> {
protected:
    static void SetUpTestSuite() {
        platform::prepare_web_engine();
        // This static function hides the base's, so the base's runs only because it is called here
        // by name.
        WebPeerSuite::SetUpTestSuite();
    }
    void SetUp() override {
        testsupport::clear_test_home();
        ForceDirectories(platform::path_under_base("ini"));
        ForceDirectories(platform::path_under_base("log"));
        MyGVar::instance()->set("WEB_IP", peer->host());
        MyGVar::instance()->set("HTTP_CA_FILE", peer->ca_bundle());
        testsupport::PageSpec page;
        page.content_type = "text/html; charset=utf-8";
        page.body =
                "<html><head><title>翔禾證券 登入首頁</title></head>"
                "<body style='background:#1d3f73;color:white'><h3>系統公告</h3></body></html>";
        peer->set_page("GET", kStartPath, page);
        app::start_page_shower() = nullptr;
    }
    void TearDown() override {
        dialog.reset();
        // Cleared once the dialog is deleted, so that no later test can reach a dead form through
        // the global.
        frmLogin = nullptr;
        app::start_page_shower() = nullptr;
    }

    TfrmLogin* open_dialog() {
        // The new form is built before reset deletes the old one, so on a second call in one test
        // both exist for a moment.
        dialog.reset(NewForm<TfrmLogin>(Application));
        testsupport::show_and_activate(dialog.get());
        dialog->Timer1->setEnabled(false);  // no update check here
        return dialog.get();
    }

    std::unique_ptr<TfrmLogin> dialog;
};

}  // namespace

TEST_F(StartPage, TheInstalledBrowserShowsLinkIniStartPageInThePanel) {
    app::install_start_page_browser();
    ASSERT_TRUE(app::start_page_shower());
    const std::string url = peer->base_url() + kStartPath;
    write_file_text("ini/link.ini", "mLink0=公告,https://example.invalid/\r\nstart_page_url=" + url + "\r\n", 0);
    TfrmLogin* d = open_dialog();

    auto* browser = testsupport::find<TCppWebBrowser>(d->Panel1, "CppWebBrowser1");
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->Parent(), d->Panel1);
    // Loading is asynchronous: events are pumped until the title set in SetUp arrives, and a
    // timeout prints the title found instead.
    ASSERT_TRUE(
            Application->ProcessMessagesUntil([&] { return browser->LocationName() == "翔禾證券 登入首頁"; }, 30000))
            << browser->LocationName();
    EXPECT_EQ(browser->LocationURL(), url);
    // It fills the panel, and the broker's pages stay inside it.
    EXPECT_EQ(browser->Width(), d->Panel1->ClientWidth());
    EXPECT_EQ(browser->Height(), d->Panel1->ClientHeight());
    EXPECT_TRUE(browser->IsBrokerHost("127.0.0.1"));
    EXPECT_FALSE(browser->IsBrokerHost("example.invalid"));
    // The peer may log other requests too, so one match is enough; it shows that the page really
    // came from the peer.
    bool asked = false;
    for (const auto& r : peer->requests()) asked = asked || r.path == kStartPath;
    EXPECT_TRUE(asked);
    if (const char* shot = std::getenv("VANTORIA_SHOT_DIR"))
        testsupport::render_to_png(d, std::string(shot) + "/login_start_page.png");
}

TEST_F(StartPage, WithoutAStartPageOrWithoutTheBrowserThePanelStaysEmpty) {
    app::install_start_page_browser();
    write_file_text("ini/link.ini", "mLink0=公告,https://example.invalid/\r\n", 0);
    // The hook is installed here but link.ini names no start page, so the lookup must find
    // nothing.
    EXPECT_EQ(testsupport::find<TCppWebBrowser>(open_dialog()->Panel1, "CppWebBrowser1"), nullptr);

    // The library alone (the tests that run the terminal in-process) never
    // makes the browser.
    app::start_page_shower() = nullptr;
    // Now the reverse: the address is present and the hook is empty.
    write_file_text("ini/link.ini", "start_page_url=" + peer->base_url() + kStartPath + "\r\n", 0);
    EXPECT_EQ(testsupport::find<TCppWebBrowser>(open_dialog()->Panel1, "CppWebBrowser1"), nullptr);
}
