#include "platform/web/WebBrowser.h"

#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <QHostAddress>
#include <QLoggingCategory>
#include <QUrl>
#include <QWebEngineCertificateError>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/System.h"

// Asks the control about each main-frame navigation, and catches the first
// address of a page's new window.
class BrowserPage : public QWebEnginePage {
public:
    BrowserPage(TCppWebBrowser* browser, QObject* parent) : QWebEnginePage(parent), browser_(browser) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) override {
        if (!is_main_frame) return true;
        return browser_->allowNavigation(
                url.toString().toStdString(), url.host().toStdString(),
                type == NavigationTypeTyped || type == NavigationTypeReload || type == NavigationTypeBackForward);
    }
    QWebEnginePage* createWindow(WebWindowType) override;

private:
    TCppWebBrowser* browser_;
};

// The page a window.open or target=_blank link gets: it never loads, it only
// hands its first address to the control and goes.
class NewWindowCatcher : public QWebEnginePage {
public:
    NewWindowCatcher(TCppWebBrowser* browser, QObject* parent) : QWebEnginePage(parent), browser_(browser) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool is_main_frame) override {
        if (!is_main_frame || done_) return false;
        done_ = true;
        const std::string address = url.toString().toStdString();
        QMetaObject::invokeMethod(
                this,
                [this, address] {
                    browser_->newWindow(address);
                    deleteLater();
                },
                Qt::QueuedConnection);
        return false;
    }

private:
    TCppWebBrowser* browser_;
    bool done_ = false;
};

QWebEnginePage* BrowserPage::createWindow(WebWindowType) { return new NewWindowCatcher(browser_, this); }

TCppWebBrowser::TCppWebBrowser(TComponent* AOwner) : TWinControl(AOwner, new QWebEngineView) {
    QWebEngineView* v = view();
    auto* page = new BrowserPage(this, v);
    v->setPage(page);
    v->resize(300, 150);
    QObject::connect(page, &QWebEnginePage::certificateError, v, [this](QWebEngineCertificateError error) {
        std::vector<std::string> chain;
        for (const QSslCertificate& c : error.certificateChain()) {
            const QByteArray der = c.toDer();
            chain.emplace_back(der.constData(), static_cast<std::size_t>(der.size()));
        }
        const std::string host = error.url().host().toStdString();
        const bool trusted = error.isOverridable() && !extra_ca_file_.empty() &&
                             platform::chain_trusted_by(extra_ca_file_, chain, host);
        if (trusted) {
            error.acceptCertificate();
            return;
        }
        // The engine's own log is quiet (see prepare_web_engine) and the page
        // shows only the engine's error page: the terminal says why.
        std::fprintf(stderr, "browser: the certificate of %s is refused: %s (error %d)\n", host.c_str(),
                     error.description().toStdString().c_str(), static_cast<int>(error.type()));
        error.rejectCertificate();
    });
    QObject::connect(v, &QWebEngineView::loadStarted, v, [this] { busy_ = true; });
    QObject::connect(v, &QWebEngineView::loadFinished, v, [this](bool) {
        busy_ = false;
        if (OnDocumentComplete) platform::guarded(this, [&] { OnDocumentComplete(this, LocationURL()); });
    });
    OpenOutside = [](const std::string& url) { return platform::open_document(url); };
}

TCppWebBrowser::~TCppWebBrowser() {
    if (QWebEngineView* v = view()) QObject::disconnect(v, nullptr, nullptr, nullptr);
}

QWebEngineView* TCppWebBrowser::view() const { return static_cast<QWebEngineView*>(widget()); }

bool TCppWebBrowser::IsBrokerHost(const std::string& host) const {
    if (broker_hosts_.empty()) return true;
    const QString h = QString::fromStdString(host);
    for (const std::string& b : broker_hosts_)
        if (h.compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0) return true;
    return false;
}

bool TCppWebBrowser::allowNavigation(const std::string& url, const std::string& host, bool started_here) {
    bool cancel = false;
    if (OnBeforeNavigate) platform::guarded(this, [&] { OnBeforeNavigate(this, url, cancel); });
    if (cancel) return false;
    const QUrl u(QString::fromStdString(url));
    const bool web = u.scheme() == "http" || u.scheme() == "https";
    // The program's own Navigate goes where it is told; what a page leads
    // to leaves the broker only through the desktop's browser.
    if (web && !started_here && !IsBrokerHost(host)) {
        if (OpenOutside) OpenOutside(url);
        return false;
    }
    return true;
}

void TCppWebBrowser::newWindow(const std::string& url) {
    bool cancel = false;
    if (OnNewWindow) platform::guarded(this, [&] { OnNewWindow(this, url, cancel); });
    if (!cancel && OpenOutside) OpenOutside(url);
}

void TCppWebBrowser::Navigate(const std::string& URL) {
    if (QWebEngineView* v = view()) v->load(QUrl(QString::fromStdString(URL)));
}

void TCppWebBrowser::Stop() {
    if (QWebEngineView* v = view()) v->stop();
}

void TCppWebBrowser::Refresh() {
    if (QWebEngineView* v = view()) v->reload();
}

void TCppWebBrowser::GoBack() {
    if (QWebEngineView* v = view()) v->back();
}

void TCppWebBrowser::GoForward() {
    if (QWebEngineView* v = view()) v->forward();
}

std::string TCppWebBrowser::LocationURL() const {
    QWebEngineView* v = view();
    return v ? v->url().toString().toStdString() : std::string();
}

std::string TCppWebBrowser::LocationName() const {
    QWebEngineView* v = view();
    return v ? v->title().toStdString() : std::string();
}

namespace platform {

bool chain_trusted_by(const std::string& ca_file, const std::vector<std::string>& der_chain, const std::string& host) {
    if (ca_file.empty() || der_chain.empty() || host.empty()) return false;
    auto read_der = [](const std::string& der) {
        const auto* p = reinterpret_cast<const unsigned char*>(der.data());
        return d2i_X509(nullptr, &p, static_cast<long>(der.size()));
    };
    std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)> store(X509_STORE_new(), X509_STORE_free);
    std::unique_ptr<X509, decltype(&X509_free)> leaf(read_der(der_chain.front()), X509_free);
    auto free_stack = [](STACK_OF(X509) * s) { sk_X509_pop_free(s, X509_free); };
    std::unique_ptr<STACK_OF(X509), decltype(free_stack)> rest(sk_X509_new_null(), free_stack);
    std::unique_ptr<X509_STORE_CTX, decltype(&X509_STORE_CTX_free)> ctx(X509_STORE_CTX_new(), X509_STORE_CTX_free);
    if (!store || !leaf || !rest || !ctx) return false;
    if (X509_STORE_load_file(store.get(), ca_file.c_str()) != 1) return false;
    for (std::size_t i = 1; i < der_chain.size(); ++i) {
        X509* c = read_der(der_chain[i]);
        if (!c) return false;
        if (sk_X509_push(rest.get(), c) <= 0) {
            X509_free(c);
            return false;
        }
    }
    if (X509_STORE_CTX_init(ctx.get(), store.get(), leaf.get(), rest.get()) != 1) return false;
    X509_VERIFY_PARAM* param = X509_STORE_CTX_get0_param(ctx.get());
    X509_VERIFY_PARAM_set_purpose(param, X509_PURPOSE_SSL_SERVER);
    // An address is matched against the certificate's IP entries, a name
    // against its DNS names; never the one for the other.
    const bool is_address = !QHostAddress(QString::fromStdString(host)).isNull();
    const int named = is_address ? X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str())
                                 : X509_VERIFY_PARAM_set1_host(param, host.c_str(), host.size());
    if (named != 1) return false;
    return X509_verify_cert(ctx.get()) == 1;
}

void prepare_web_engine() {
    const bool root = ::geteuid() == 0;
    const char* given = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS");
    std::string flags = given ? given : root ? "--no-sandbox" : "";
    if (root) ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    // Chromium's own log and Qt's report of the engine it started are for
    // their developers, not for the user's terminal: a broker page whose
    // certificate only the extra CA vouches for is logged as an error before
    // the page asks us and we accept it, and a display without a GPU as
    // retries. Only fatal messages are written, unless the flags name a
    // level of their own; QT_LOGGING_RULES still brings Qt's report back.
    if (flags.find("--log-level") == std::string::npos)
        flags += std::string(flags.empty() ? "" : " ") + "--log-level=3";
    ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.c_str(), 1);
    // The engine says "Sandboxing disabled by user." in Qt's default category.
    QLoggingCategory::setFilterRules(root ? "qt.webenginecontext.info=false\ndefault.info=false"
                                          : "qt.webenginecontext.info=false");
}

}  // namespace platform
