#include "orders_fixture.h"

#include <fstream>
#include <sstream>

#include "account/AccInfo.h"
#include "core/GVar.h"
#include "platform/Dialogs.h"
#include "support/customer_certs.h"
#include "support/test_home.h"
#include "trade/CertUtil.h"
#include "trade/RtReply.h"

namespace ordertest {

const char* const kMixA1 = "9A95-123456-7王小明";
const char* const kMixA2 = "9A95-222222-3王小明";
const char* const kMixE = "9A95-555555-5陳大文";
const char* const kMixNone = "9A95-999999-9林無名";
const char* const kSsnA = "A123456789";
const char* const kSsnE = "E500000005";
const char* const kAccountA1 = "000000000079A95123456";
const char* const kAccountE = "000000000059A95555555";

namespace {

void add_account(const char* bracc, const char* mix, const char* ssn, const char* account) {
    auto rec = std::make_unique<NameValue>();
    rec->set("bracc", bracc);
    rec->set("acc_mix", mix);
    rec->set("ssn_id", ssn);
    rec->set("agent_id", "AG1");
    rec->set("account_number", account);
    MyAccInfo::instance()->add_acc(std::move(rec));
}

std::string json_text(const std::string& s) { return testsupport::json_quote(s); }

}  // namespace

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

NameValue& Orders::add(Pairs pairs) {
    auto rec = std::make_unique<NameValue>();
    for (const auto& [k, v] : pairs) rec->set(k, v);
    owned.push_back(std::move(rec));
    list.push_back(owned.back().get());
    return *owned.back();
}

void OrdersTest::SetUpTestSuite() {
    peer = new testsupport::WebPeer;
    peer->start();
    cert_folder = testsupport::test_home() + "/customer-certs";
    customer_ca = testsupport::make_customer_certificates(cert_folder, {"A123456789:pw-a", "E500000005:pw-e"});
}

void OrdersTest::TearDownTestSuite() {
    delete peer;
    peer = nullptr;
}

void OrdersTest::SetUp() {
    MyAccInfo::instance()->clear_data();
    add_account("9A951234567", kMixA1, kSsnA, kAccountA1);
    add_account("9A952222223", kMixA2, kSsnA, "000000000039A95222222");
    add_account("9A955555555", kMixE, kSsnE, kAccountE);
    add_account("9A959999999", kMixNone, "", "000000000099A95999999");

    GVar* g = MyGVar::instance();
    g->set("WEB_IP", peer->host());
    g->set("HTTP_CA_FILE", peer->ca_bundle());
    g->set("Ticket", "TKT-TEST");
    g->set("BRANCHID", "9A95");
    g->set("ID_C", "1234567");
    g->set("login_id", "L001");
    for (const char* k : {"WEB_ROOT", "CA_IP", "CHK_CONNECT", "REQUEST_IP", "DEBUG_ORDERIF", "SIGN_OU"}) g->set(k, "");

    MyRtReply::instance()->clear_data("ALL");
    peer->clear_requests();
    peer_log = testsupport::test_home() + "/peer-orders.log";
    std::ofstream(peer_log, std::ios::trunc).close();
    set_order_pages();

    OrderInterface* oi = MyOrderInterface::instance();
    oi->cert_selected = false;
    oi->send_list = nullptr;
    oi->group_list.clear();

    auto& hooks = trade::order_hooks();
    hooks.reply_connected = [this] { return connected; };
    hooks.watch_order = [this](const std::string& key, const std::string& text) { watched.emplace_back(key, text); };
    hooks.tell_msg_list = [this](const NameValue& m) { msg_list.push_back(m.get("data_type") + "|" + m.get("msg")); };

    platform::set_modal_hook([this](const platform::ModalRequest& r) {
        platform::ModalAnswer a;
        if (r.kind == platform::ModalRequest::InputBox) {
            a.result = IDOK;
            if (r.text.find("A123456789.p12") != std::string::npos) a.text = "pw-a";
            if (r.text.find("E500000005.p12") != std::string::npos) a.text = "pw-e";
            return a;
        }
        boxes.push_back(r.caption + "|" + r.text);
        return a;
    });
}

void OrdersTest::TearDown() {
    platform::set_modal_hook({});
    trade::order_hooks() = {};
    MyCertUtil::instance()->init_cgcapi(nullptr, "");
    MyOrderInterface::instance()->cert_selected = false;
}

void OrdersTest::set_order_pages(const std::string& extra_args) {
    std::string args = "{\"log\": " + json_text(peer_log) + ", \"ca\": " + json_text(customer_ca) +
                       (extra_args.empty() ? "" : ", " + extra_args) + "}";
    const std::pair<const char*, const char*> pages[] = {
            {"/VozOzar/TSEOrder/MultiPlaceOrder.aspx", "order_multi"},
            {"/VozOzar/TSEOrder/CancelOrder.aspx", "order_cancel"},
            {"/VozOzar/TSEOrder/ClosePlaceOrder.aspx", "order_close"},
            {"/VozOzar/TSEOrder/BittyPlaceOrder.aspx", "order_bitty"},
            {"/CertService/FSVA/VerifyTSEOrder.aspx", "cert_verify"},
    };
    for (const auto& [path, handler] : pages) {
        testsupport::PageSpec page;
        page.handler = handler;
        page.args_json = args;
        peer->set_page("POST", path, page);
    }
}

void OrdersTest::use_certificates() {
    MyGVar::instance()->set("CA_IP", "127.0.0.1");
    control = std::make_unique<TCGCAPI>();
    control->setCertFolder(cert_folder);
    MyCertUtil::instance()->init_cgcapi(control.get(), kSsnA);
    ASSERT_TRUE(MyOrderInterface::instance()->cert_selected);
}

std::vector<PeerLine> OrdersTest::peer_lines(const std::string& kind) {
    return testsupport::read_order_page_log(peer_log, kind);
}

std::vector<testsupport::WebRequest> OrdersTest::requests_to(const std::string& path_end) {
    std::vector<testsupport::WebRequest> found;
    for (auto& r : peer->requests())
        if (r.path.size() >= path_end.size() &&
            r.path.compare(r.path.size() - path_end.size(), path_end.size(), path_end) == 0)
            found.push_back(r);
    return found;
}

}  // namespace ordertest
