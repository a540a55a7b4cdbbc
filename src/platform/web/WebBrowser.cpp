#include "platform/web/WebBrowser.h"

#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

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
    v->setPage(new BrowserPage(this, v));
    v->resize(300, 150);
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
