// Posting one request: signed inside the verification envelope while a
// certificate is in use, else as a form to the family's order page.
#include <exception>

#include "account/AccInfo.h"
#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/WINURL.h"
#include "platform/Dialogs.h"
#include "stores/RtMsg.h"
#include "trade/CertUtil.h"
#include "trade/OrderInterface.h"

namespace {

const char* const kPostFailed = "下單錯誤, 請重新查詢委託, 確認回報狀態";

std::string element(const char* name, const std::string& value) {
    // Values inside the envelope are escaped, so an order text can never
    // change its elements.
    return std::string("<") + name + ">" + stores::xml_escape(value) + "</" + name + ">";
}

void error_box(const std::string& text, const std::string& caption) {
    MessageBox(nullptr, text, caption, MB_OK | MB_ICONERROR | MB_TOPMOST);
}

}  // namespace

bool OrderInterface::do_cert_and_sent(const std::string& ssn_id, const std::string& order_url,
                                      const std::string& cert_str, int tC, const std::string& date8) {
    GVar* g = MyGVar::instance();
    log_line(" do_cert_and_sent, cert_str=  *** ");
    bool chkCert = true;
    bool done = false;
    const bool ca_on = !g->get("CA_IP").empty();

    if (ca_on && cert_selected) {
        if (request_orders(tC).empty()) {
            log_line(" done = false,  chkCert = true, ");
            return false;
        }
        CertUtil* cert = MyCertUtil::instance();
        // Each holder's orders carry that holder's own signature.
        if (cert->sign_data(cert_str, false, ssn_id) != 0) {
            chkCert = false;
            const std::string msg = cert->get_value("cert_msg");
            mark_request(tC, msg);
            error_box(msg, "簽章錯誤");
        } else {
            try {
                const std::string signature = cert->get_value("signature");
                const std::string uuid = get_uuid();
                const std::string key1 =
                        MyAccInfo::instance()->get_value(g->get("BRANCHID") + g->get("ID_C"), "ssn_id");
                const std::string day = date8.empty() ? MyDiffDT::instance()->format_time(2) : date8;
                const std::string tcode = WINURL::md5_hex(uuid + day + key1);
                const std::string body = "<r>" + element("uuid", uuid) + element("tcode", tcode) +
                                         "<svcType>AP</svcType>" + element("key1", key1) +
                                         element("branchid", g->get("BRANCHID")) + element("pbdata", cert_str) +
                                         element("signvalue", signature) + element("order_url", order_url) + "</r>";
                log_line(" do_cert_and_sent, postdata ok .. st ");
                const std::string reply =
                        MyWINURL::instance()->send_post("/CertService/FSVA/VerifyTSEOrder.aspx", body, "");
                if (reply.find("exception") != std::string::npos) {
                    log_line(" do_cert_and_sent(DLL-POST), (exception), ret_msg= " + reply + " ");
                    mark_request(tC, kPostFailed);
                    error_box(kPostFailed, "下單錯誤");
                } else {
                    log_line(" do_cert_and_sent(DLL-POST) => deal_output, ret_msg= " + reply);
                    done = deal_output(reply, tC);
                }
            } catch (const std::exception&) {
                log_line(" do_cert_and_sent(DLL-POST), try ... catch ");
                mark_request(tC, kPostFailed);
                error_box(kPostFailed, "下單錯誤");
            }
        }
    } else if (!ca_on) {
        // Certificates off: the order page takes the query as a form.
        const std::string web_ip = g->get("WEB_IP");
        std::string rest = order_url;
        if (!web_ip.empty() && rest.compare(0, web_ip.size(), web_ip) == 0) rest = rest.substr(web_ip.size());
        const auto q = rest.find('?');
        const std::string path = rest.substr(0, q);
        const std::string body = q == std::string::npos ? std::string() : rest.substr(q + 1);
        done = deal_output(MyWINURL::instance()->send_post(path, body, ""), tC);
    }
    // CA_IP set without a selected certificate never reaches here: set_list
    // refuses to send unsigned then.
    log_line(std::string(done ? " done = true, " : " done = false, ") +
             (chkCert ? " chkCert = true, " : " chkCert = false, "));
    return chkCert && done;
}
