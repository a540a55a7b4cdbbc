#pragma once
// TCppWebBrowser: the embedded browser of the login dialog's start page and
// the browser form, over Qt WebEngine. Its own library (vt_platform_web), so
// that only the forms that show web pages link Chromium.
//
// Pages of the broker's hosts (BrokerHosts) are shown inside; a link or a
// redirect to any other host opens in the desktop's browser
// (platform::open_document) and this control stays where it was. A page's
// request for a new window fires OnNewWindow; unless cancelled, the new
// window's address opens outside as well.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Controls.h"

class QWebEngineView;

// URL as the page asked for it; Cancel true stops the navigation.
using TBeforeNavigateEvent = std::function<void(TObject* Sender, const std::string& URL, bool& Cancel)>;
using TDocumentCompleteEvent = std::function<void(TObject* Sender, const std::string& URL)>;
using TNewWindowEvent = std::function<void(TObject* Sender, const std::string& URL, bool& Cancel)>;

class TCppWebBrowser : public TWinControl {
    VCL_CLASS(TCppWebBrowser, TWinControl)
public:
    explicit TCppWebBrowser(TComponent* AOwner);
    ~TCppWebBrowser() override;

    // Loads the address (http, https, file or about:blank). OnBeforeNavigate
    // may refuse it.
    void Navigate(const std::string& URL);
    void Stop();
    void Refresh();
    void GoBack();
    void GoForward();
    // The address shown now and its page's title.
    std::string LocationURL() const;
    std::string LocationName() const;
    // True from a navigation's start to its document's completion.
    bool Busy() const { return busy_; }

    // Host names (letter case aside) whose pages stay inside. Empty: every
    // host stays inside.
    const std::vector<std::string>& BrokerHosts() const { return broker_hosts_; }
    void setBrokerHosts(const std::vector<std::string>& hosts) { broker_hosts_ = hosts; }
    bool IsBrokerHost(const std::string& host) const;

    // The extra CA bundle (PEM) trusted beside the system's CAs; empty:
    // the system's CAs only.
    const std::string& ExtraCaFile() const { return extra_ca_file_; }
    void setExtraCaFile(const std::string& path) { extra_ca_file_ = path; }

    TBeforeNavigateEvent OnBeforeNavigate;
    TDocumentCompleteEvent OnDocumentComplete;
    TNewWindowEvent OnNewWindow;
    // How outside addresses are opened (platform::open_document unless
    // replaced, as tests do).
    std::function<bool(const std::string& url)> OpenOutside;

    QWebEngineView* view() const;

private:
    friend class BrowserPage;
    friend class NewWindowCatcher;
    // A navigation the page asks for; false keeps the page where it is.
    bool allowNavigation(const std::string& url, const std::string& host, bool started_here);
    void newWindow(const std::string& url);
    std::vector<std::string> broker_hosts_;
    std::string extra_ca_file_;
    bool busy_ = false;
};

namespace platform {
// True when the chain (leaf first, DER each) verifies against the CA bundle
// ca_file alone, for a TLS server named host (a name or an IP address).
bool chain_trusted_by(const std::string& ca_file, const std::vector<std::string>& der_chain, const std::string& host);

// Chromium's settings for a process that shows pages: run as root (test
// machines, containers) its sandbox cannot start, so it is switched off
// there, unless the environment already says otherwise; Chromium's own log
// and Qt's report of the engine are kept off stderr (fatal messages only)
// unless the flags name a --log-level. Call before the application object
// exists.
void prepare_web_engine();
}  // namespace platform
