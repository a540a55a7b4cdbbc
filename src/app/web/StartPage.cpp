/*
 * Builds the login dialog's browser in a given panel, limits it to two hosts and starts the page
 * load, through a replaceable callback.
 */
#include "app/web/StartPage.h"

#include <QUrl>

#include "app/Login.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/WINURL.h"
#include "platform/ExtCtrls.h"
#include "platform/web/WebBrowser.h"

namespace {

std::string host_of(const std::string& address) {
    const QUrl url(QString::fromStdString(address.find("://") == std::string::npos ? "https://" + address : address));
    return url.host().toStdString();
}

}  // namespace

namespace app {

TCppWebBrowser* show_start_page(TPanel* panel, const std::string& url) {
    if (!panel) return nullptr;
    GVar* settings = MyGVar::instance();
    auto* browser = new TCppWebBrowser(panel);
    browser->setName("CppWebBrowser1");
    browser->setParent(panel);
    browser->setAlign(alClient);
    std::vector<std::string> hosts;
    for (const std::string& h : {host_of(url), host_of(settings->get("WEB_IP"))})
        if (!h.empty()) hosts.push_back(h);
    // Hosts and CA file are set before Navigate, so the first load already runs with them.
    browser->setBrokerHosts(hosts);
    browser->setExtraCaFile(WINURL::extra_ca_file());
    browser->Navigate(url);
    return browser;
}

void install_start_page_browser() {
    start_page_shower() = [](TPanel* panel, const std::string& url) { show_start_page(panel, url); };
}

}  // namespace app
