#pragma once
// The login dialog's start page through the embedded browser. Its own
// library (vt_app_web), linked by the program only: the tests that run the
// terminal in-process keep the panel empty and stay free of Chromium.
#include <string>

class TPanel;
class TCppWebBrowser;

namespace app {
// Installs app::start_page_shower(): the dialog's panel gets the browser
// control CppWebBrowser1, filling it, which loads the start page. Pages of
// the start page's host and of WEB_IP's stay inside; the web client's
// extra CA bundle (WINURL::extra_ca_file) is trusted for them as the client
// trusts it.
void install_start_page_browser();
// What the installed shower does; the browser made (null without a panel).
TCppWebBrowser* show_start_page(TPanel* panel, const std::string& url);
}  // namespace app
