// The services of the trade and order-reply folders behind the main
// window's seams, kept apart from the main window.
#include "OrderClient/ReplyClient.h"
#include "app/ShellServices.h"
#include "trade/CertUtil.h"
#include "trade/OrderInterface.h"
#include "trade/RtReply.h"

namespace app {

// The request identifier of the shell's requests.
std::string new_uuid() { return MyOrderInterface::instance()->get_uuid(); }

void install_service_defaults(IFormBase* main_window) {
    RtReply* reply = MyRtReply::instance();
    reply->set_main_form(main_window);
    ReplyService& r = reply_service();
    r.isConnected = [] { return MyRtReply::instance()->isConnected(); };
    r.connect = [] { MyRtReply::instance()->connect(); };
    r.setIpPortId = [](const std::string& address, int port, const std::string& id) {
        MyRtReply::instance()->setIpPortId(address, port, id);
    };
    r.has_daemon = [] { return MyRtReply::instance()->get_daemon() != nullptr; };
    r.finish_daemon = [] {
        MyRtReply::instance()->finish_retiring_at_exit();
        std::unique_ptr<ReplyClientDaemon> daemon = MyRtReply::instance()->take_daemon();
        if (!daemon) return false;
        daemon->fini_at_exit();
        return true;
    };

    CertService& c = cert_service();
    c.queryCert = [] { return MyCertUtil::instance()->queryCert(); };
    c.chk_cert_status = [] { return MyCertUtil::instance()->chk_cert_status(); };
    c.get_value = [](const std::string& key) { return MyCertUtil::instance()->get_value(key); };
    c.init_cgcapi = [](TCGCAPI* control, const std::string& idno) {
        MyCertUtil::instance()->init_cgcapi(control, idno);
    };
    c.sign_data = [](const std::string& text, bool show) { return MyCertUtil::instance()->sign_data(text, show); };
    c.cert_selected = [] { return MyOrderInterface::instance()->cert_selected; };
}

}  // namespace app
