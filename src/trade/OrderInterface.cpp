// The order sender's object, its log, the request identifiers, and the
// cutting of a confirmed list into holder groups and requests.
#include "trade/OrderInterface.h"

#include <ace/UUID.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <ctime>

#include "account/AccInfo.h"
#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/Hooks.h"
#include "core/WINURL.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/SysUtils.h"
#include "trade/OrderRequests.h"
#include "trade/RtReply.h"

namespace trade {

// None of these texts contains a mark that OdrResponse counts as still waiting, so an order
// carrying one is not asked about.
const char* const kNotSentAfterFailure = "送出失敗: 同批前一筆委託請求失敗, 本筆未送出";
const char* const kNotSentNoUuid = "送出失敗: 無法產生請求識別碼, 本筆未送出";
const char* const kNotSentNoHolder = "送出失敗: 帳號查無身分證字號, 本筆未送出";
const char* const kNotSentNoFamily = "送出失敗: 不支援的委託種類, 本筆未送出";
const char* const kNoCertificate = "尚未選取憑證, 委託未送出, 請先完成憑證設定";
const char* const kReplyMismatch = "委託結果不符, 請重新查詢委託, 確認回報狀態";

OrderHooks& order_hooks() {
    static OrderHooks hooks;
    return hooks;
}

void install_order_hooks() {
    // The lambda fetches the singleton when it runs, so installing the hook does not construct the
    // order sender.
    core::hooks().get_uuid = [] { return MyOrderInterface::instance()->get_uuid(); };
}

}  // namespace trade

namespace {

// The generator hands over a heap object that is deleted here once its text is copied. An empty
// result means failure, which do_ssn_list answers by holding the request back.
std::string ace_uuid() {
    ACE_Utils::UUID* uuid = ACE_Utils::UUID_GENERATOR::instance()->generate_UUID(0x0001, 0xc0);
    if (!uuid) return {};
    std::string text = uuid->to_string()->c_str();
    delete uuid;
    return text;
}

// Takes the first IPv4 address that the host name resolves to; a failure on the way leaves
// 127.0.0.1.
std::string local_ipv4() {
    std::string ip = "127.0.0.1";
    char host[256] = {};
    // One byte is held back so that the zeroed buffer stays terminated even when the name is cut.
    if (::gethostname(host, sizeof host - 1) != 0) return ip;
    addrinfo hints{};
    // Limits the answer to IPv4, which the cast to sockaddr_in below relies on.
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) return ip;
    char text[INET_ADDRSTRLEN] = {};
    auto* sin = reinterpret_cast<sockaddr_in*>(found->ai_addr);
    if (::inet_ntop(AF_INET, &sin->sin_addr, text, sizeof text)) ip = text;
    ::freeaddrinfo(found);
    return ip;
}

std::string upper(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// The host lookup runs here, so the first use of the singleton may wait for the resolver.
OrderInterface::OrderInterface() : uuid_source(ace_uuid), myIP(local_ipv4()) {
    write_file_text("log/" + MyDiffDT::instance()->format_time(2) + "_update_file.log", "myIP= " + myIP + " \r\n", 1);
}

OrderInterface::~OrderInterface() {
    if (log_fd >= 0) ::close(log_fd);
}

std::string OrderInterface::get_uuid() {
    std::string id = uuid_source ? uuid_source() : std::string();
    if (id.empty() && log_fd >= 0) {
        std::string line = FormatDateTime("hh:nn:ss", Now()) + "get uuid fail ... \n";
        if (::write(log_fd, line.data(), line.size()) < 0) {}
    }
    return id;
}

// Called at the start of each set_list, so DEBUG_ORDERIF can be switched on while the program
// runs. Once the file is open the setting is no longer looked at.
void OrderInterface::open_log() {
    if (log_fd >= 0) return;
    if (upper(MyGVar::instance()->get("DEBUG_ORDERIF")) != "Y") return;
    std::string folder = platform::base_folder() + "/log";
    ForceDirectories(folder);
    std::string path = folder + "/" + MyDiffDT::instance()->format_time(2) + "_order_if.log";
    // The log holds account numbers: the owner's only.
    log_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (log_fd < 0) {
        // Any negative value means no log; the next set_list tries to open it again.
        log_fd = -11;
        return;
    }
    log_line(" ========= begin ============= " + FormatDateTime("yyyy/mm/dd", Now()));
}

void OrderInterface::log_line(const std::string& text) {
    if (log_fd < 0) return;
    timeval tv{};
    ::gettimeofday(&tv, nullptr);
    std::string line = FormatDateTime("hh:nn:ss", Now()) + "." + std::to_string(tv.tv_usec / 1000) + text + "\n";
    if (::write(log_fd, line.data(), line.size()) < 0) {}
}

// Cuts request tC out of send_list, One orders at a time: with One = 3 and five orders, request 1
// covers indexes 3 and 4. Null entries are left out, so the result can be shorter than the slice,
// or empty.
std::vector<NameValue*> OrderInterface::request_orders(int tC) const {
    std::vector<NameValue*> orders;
    if (!send_list || tC < 0) return orders;
    const std::size_t first = static_cast<std::size_t>(tC) * static_cast<std::size_t>(One);
    for (std::size_t i = first; i < send_list->size() && i < first + static_cast<std::size_t>(One); ++i)
        if ((*send_list)[i]) orders.push_back((*send_list)[i]);
    return orders;
}

void OrderInterface::mark_request(int tC, const std::string& message) {
    for (NameValue* order : request_orders(tC)) order->set("response_msg", message);
}

// Starts behind request tC and leaves that one alone: with One = 3 and tC = 0 it marks index 3
// onward.
void OrderInterface::mark_after(int tC, const std::string& message) {
    if (!send_list) return;
    for (std::size_t i = static_cast<std::size_t>(tC + 1) * static_cast<std::size_t>(One); i < send_list->size(); ++i)
        if ((*send_list)[i]) (*send_list)[i]->set("response_msg", message);
}

// Checks connection, order kind, certificate and holders in that order before anything is sent. A
// lost connection is told through the hook and leaves the orders unmarked; the later refusals
// write their reason into response_msg. With several holders, true means that at least one group
// succeeded, not that all did.
bool OrderInterface::set_list(OrderList* orders, int new_act) {
    open_log();
    GVar* g = MyGVar::instance();
    auto& hooks = trade::order_hooks();
    bool connected = hooks.reply_connected ? hooks.reply_connected() : MyRtReply::instance()->isConnected();
    if (!connected && g->get("CHK_CONNECT") == "Y") {
        NameValue message;
        message.set("data_type", "OrderInterface");
        message.set("msg", "委託/成交 回報伺服器 : 斷線, 請重新連線 .");
        if (hooks.tell_msg_list) hooks.tell_msg_list(message);
        log_line(" set_list : " + message.get("msg"));
        return false;
    }
    act = new_act;
    if (!orders) return false;
    log_line(" set_list : ====>0. chkSSN, st, lst->Count=" + std::to_string(orders->size()) +
             ", One= " + std::to_string(One));

    if (!trade::find_family(act)) {
        for (NameValue* order : *orders)
            if (order) order->set("response_msg", trade::kNotSentNoFamily);
        return false;
    }
    // Signing is required while the certificate service is on: an order is
    // never posted unsigned then, whatever certificate state we are in.
    if (!g->get("CA_IP").empty() && !cert_selected) {
        for (NameValue* order : *orders)
            if (order) order->set("response_msg", trade::kNoCertificate);
        MessageBox(nullptr, trade::kNoCertificate, "簽章錯誤", MB_OK | MB_ICONERROR | MB_TOPMOST);
        log_line(" set_list : CA_IP set, no certificate selected, nothing sent");
        return false;
    }

    // Distinct identity numbers in order of first appearance, which is also the order in which the
    // groups go out. An empty one is noted on the order but not added here.
    std::vector<std::string> holders;
    for (NameValue* order : *orders) {
        if (!order) continue;
        std::string ssn = MyAccInfo::instance()->get_value(trade::account_key(order->get("acc_mix")), "ssn_id");
        order->set("ssn_id", ssn);
        if (!ssn.empty() && std::find(holders.begin(), holders.end(), ssn) == holders.end()) holders.push_back(ssn);
    }
    log_line(" set_list : ====>0. chkSSN, ssnCnt= " + std::to_string(holders.size()));
    if (holders.empty()) {
        for (NameValue* order : *orders)
            if (order) order->set("response_msg", trade::kNotSentNoHolder);
        return false;
    }
    if (holders.size() == 1) {
        send_list = orders;
        log_line(" set_list : ssnCnt == 1, ssn=  *** ");
        return do_ssn_list(holders[0], act);
    }
    bool any = false;
    for (const auto& ssn : holders) {
        // The group borrows the caller's order pointers, so messages set while sending reach the
        // caller's list. A failed group does not stop the next holder's.
        group_list.clear();
        for (NameValue* order : *orders)
            if (order && order->get("ssn_id") == ssn) group_list.push_back(order);
        log_line(" set_list : do_ssn_list, ssn=  *** , cnt= " + std::to_string(group_list.size()));
        send_list = &group_list;
        if (do_ssn_list(ssn, act)) any = true;
        group_list.clear();
    }
    // With several holders, an order without one belongs to no group.
    for (NameValue* order : *orders)
        if (order && order->get("ssn_id").empty()) order->set("response_msg", trade::kNotSentNoHolder);
    return any;
}

// Sends send_list, which set_list fills in beforehand, request by request: identifier, time stamp,
// building, then signing and posting. Both ways out reset send_list to null, so no pointer to a
// finished list or to group_list stays behind.
bool OrderInterface::do_ssn_list(const std::string& ssn_id, int the_act) {
    GVar* g = MyGVar::instance();
    const trade::RequestFamily* family = trade::find_family(the_act);
    if (!send_list || send_list->empty() || !family) {
        send_list = nullptr;
        return false;
    }
    trade::RequestContext ctx = trade::request_context(the_act, cert_selected && !g->get("CA_IP").empty(), myIP);
    const int n = static_cast<int>(send_list->size());
    // Rounds up so that a part-filled last request counts: 7 orders with One = 3 give 2 + 1 = 3
    // requests, 6 give 2.
    const int times = n / One + (n % One ? 1 : 0);
    log_line(" set_list : ====>1. list->Count= " + std::to_string(n) + ", times= " + std::to_string(times) +
             "  <===== ");
    bool done = false;
    for (int b = 0; b < times; ++b) {
        std::string uuid = get_uuid();
        if (uuid.empty()) {
            // A request without an identifier cannot go out; its orders
            // still learn why.
            mark_request(b, trade::kNotSentNoUuid);
            // Only this request is held back; the loop goes on with the next slice, unlike after a
            // failed send.
            continue;
        }
        // ctx lives across the loop, so it is stamped anew before each request is built from it.
        trade::stamp_request(ctx, MyDiffDT::instance()->local_now());
        trade::BuiltRequest request = trade::build_request(*family, ctx, request_orders(b), uuid);
        done = do_cert_and_sent(ssn_id, request.order_url, request.cert_str, b, ctx.date8);
        std::string line = " act= " + std::to_string(the_act) + ", times= " + std::to_string(b) +
                           (done ? ", done= true" : ", done= false");
        if (family->act_text) line += ", cancel_status=" + std::string(family->act_text(the_act));
        log_line(line + ", odr_str= " + request.odr_str + " ");
        if (!done) {
            // Later requests are not tried once one fails, and their orders are told so; those of
            // request b itself are not touched here.
            mark_after(b, trade::kNotSentAfterFailure);
            break;
        }
    }
    send_list = nullptr;
    return done;
}
