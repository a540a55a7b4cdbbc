// The certificate status query of the customer's identity numbers and the
// evaluation of its replies into actions and messages.
#include <chrono>
#include <cstdio>
#include <exception>

#include "account/AccInfo.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/WINURL.h"
#include "platform/SysUtils.h"
#include "trade/CertUtil.h"
#include "trade/OrderInterface.h"

namespace {

const char* const kQueryPath = "/CertService/FSRA/QueryCert.aspx";

// Only the ends of an identity number reach the log.
std::string masked_id(const std::string& id) {
    if (id.size() <= 7) return {};
    return id.substr(0, 3) + "****" + id.substr(id.size() - 3);
}

std::string remove_all(std::string text, const std::string& what) {
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at)) text.erase(at, what.size());
    return text;
}

bool starts_with(const std::string& s, const char* head) { return s.rfind(head, 0) == 0; }

std::string upper(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The day after a "yyyy/mm/dd" text; empty for a text that is no date.
std::string next_day(const std::string& date) {
    int y = 0, m = 0, d = 0;
    if (std::sscanf(date.c_str(), "%d/%d/%d", &y, &m, &d) != 3) return {};
    std::chrono::year_month_day ymd{std::chrono::year{y}, std::chrono::month{static_cast<unsigned>(m)},
                                    std::chrono::day{static_cast<unsigned>(d)}};
    if (!ymd.ok()) return {};
    std::chrono::year_month_day next{std::chrono::sys_days(ymd) + std::chrono::days{1}};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d/%02u/%02u", static_cast<int>(next.year()), static_cast<unsigned>(next.month()),
                  static_cast<unsigned>(next.day()));
    return buf;
}

// A "-" dated "yyyy-mm-dd" moved on one year as "yyyy/mm/dd" (the text as
// it stands: Feb 29 stays the 29th); empty when the date test fails.
std::string end_date_one_year_on(const std::string& date) {
    if (date.size() != 10 || date[4] != '-' || date[7] != '-') return {};
    std::string d = date;
    for (auto& c : d)
        if (c == '-') c = '/';
    return std::to_string(to_int_trim(d.substr(0, 4)) + 1) + d.substr(4);
}

// Days from today until the end date, counted on the texts.
int days_left(const std::string& end, const std::string& today) {
    int count = 0;
    std::string current = today;
    // A certificate is valid for a year or so; the bound only guards
    // against a text that never compares lower.
    while (end > current && count < 4000) {
        current = next_day(current);
        if (current.empty()) return 0;
        ++count;
    }
    return count;
}

}  // namespace

int CertUtil::queryCert() {
    GVar* g = MyGVar::instance();
    msg_head = "憑證查詢: ";
    if (g->get("CA_IP").empty()) {
        cert_msg.clear();
        log(" queryCert, CA_IP is null ");
        return 0;
    }
    for (const auto& [key, account] : MyAccInfo::instance()->records()) {
        const std::string ssn = account->get("ssn_id");
        if (ssn.empty()) {
            log(" queryCert, ssn is null ");
            continue;
        }
        set_value("ssn_id", ssn);
        store.set(store.get(ssn) + "_acc_mix", account->get("acc_mix"));
    }
    const bool all = g->get("QUERY_CERT_ALL") == "Y";
    const std::string login_id = g->get("LOGIN_IDNO");
    log(" queryCert, ssnCnt= " + std::to_string(ssn_cnt));

    int answered = 0;
    for (int i = 0; i < ssn_cnt; ++i) {
        cert_msg.clear();
        const std::string index = std::to_string(i);
        const std::string id = store.get(index + "_ssn_id");
        if (!all && id != login_id) {
            log(" queryCert, continue .. , " + index);
            continue;
        }
        const std::string date8 = FormatDateTime("yyyymmdd", Now());
        std::string reply;
        for (int attempt = 0; attempt < 3; ++attempt) {
            const std::string uuid = MyOrderInterface::instance()->get_uuid();
            const std::string ticket = g->get("Ticket");
            // Values are percent-encoded, so an identity number or a ticket
            // can never add keys of its own to the form.
            const std::string body = "=svcType=AP&key1=" + WINURL::url_encode(id) +
                                     "&branchid=" + WINURL::url_encode(g->get("BRANCHID")) +
                                     "&tcode=" + WINURL::md5_hex(uuid + date8 + ticket) +
                                     "&uuid=" + WINURL::url_encode(uuid) + "&ticket=" + WINURL::url_encode(ticket);
            log(" queryCert, st ....id= " + masked_id(id) + "   ... st ");
            try {
                reply = MyWINURL::instance()->send_post(kQueryPath, body, "");
            } catch (const std::exception& e) {
                reply = std::string("(Error):") + e.what();
            }
            log(" RET = " + reply + "\n");
            if (!reply.empty() && !starts_with(reply, "<!")) break;
        }
        if (reply.find("<l>") != std::string::npos) reply = remove_all(remove_all(reply, "<l>"), "</l>");

        if (upper(reply.substr(0, 7)) == "(ERROR)") {
            cert_msg = msg_head + reply + ", ";
            store.set(index + "_cert_data", reply);
            store.set(index + "_cert_msg", cert_msg);
            ++answered;
        } else if (!reply.empty() && !starts_with(reply, "<!") &&
                   reply.find("Server Application Error") == std::string::npos) {
            cert_data = reply;
            store.set(index + "_cert_data", reply);
            store.set(index + "_cert_msg", "憑證查詢:成功!");
            ++answered;
        } else {
            cert_msg = msg_head + "憑證伺服器異常 !";
            store.set(index + "_cert_data", cert_msg);
            store.set(index + "_cert_msg", cert_msg);
        }
    }
    return answered;
}

int CertUtil::chk_cert_status(const std::string& given_today) {
    const std::string today = given_today.empty() ? FormatDateTime("yyyy/mm/dd", Now()) : given_today;
    cert_action.clear();
    msg_head = "憑證狀態檢查: ";
    int evaluated = 0;
    for (int i = 0; i < ssn_cnt; ++i) {
        const std::string index = std::to_string(i);
        const std::string data = store.get(index + "_cert_data");
        if (data.empty()) continue;
        cert_msg = msg_head + "憑證異常!";

        // The line with the greatest number (the first of equal ones).
        bool picked = false;
        int best = -9999;
        std::string status, num;
        SplitListPtr lines = split_to_list(data, "\n");
        for (const auto& line : lines ? *lines : SplitList()) {
            const auto semi = line.find(';');
            if (semi == std::string::npos) continue;
            const int value = to_int_trim(line.substr(semi + 1));
            if (value > best) {
                best = value;
                picked = true;
                status = line.substr(0, semi);
                num = line.substr(semi + 1);
            }
        }
        if (!picked) {
            cert_msg = msg_head + data;
            continue;
        }
        const auto open = status.find('(');
        const auto close = status.find(')');
        const std::size_t a = open == std::string::npos ? 0 : open + 1;  // 1-based, 0 for none
        const std::size_t b = close == std::string::npos ? 0 : close + 1;
        if (b <= a) continue;
        const std::string code = trim_blanks(status.substr(a, b - a - 1));
        // What follows the code and the one character after it.
        const std::string after_code = b + 1 <= status.size() ? status.substr(b + 1) : std::string();
        const std::string date = after_code.size() >= 11 ? after_code.substr(1, 10) : std::string();

        std::string action, msg, entry_id = "-1";
        bool has_action = true;
        if (upper(status.substr(0, 7)) == "(ERROR)" && num == "-1") {
            action = "APPLY";
            msg = "登入帳號無有效憑證";
        } else if (status.substr(0, 3) == "(0)") {
            action = "OK";
            msg = "有效憑證";
            cert_id = entry_id = num;
        } else if (code == "10" || code == "12") {
            action = "FETCH";
            msg = code == "10" ? "申請成功，等待CA傳回憑證" : "申請成功，CA已傳回憑證，但使用者尚未下載過憑證";
            cert_id = entry_id = num;
        } else if (code == "31") {
            action = "RENEW";
            const std::string end = end_date_one_year_on(date);
            const int days = end.empty() ? 0 : days_left(end, today);
            std::string text = after_code;
            const auto bracket = text.find(']');
            const auto remark = bracket == std::string::npos ? std::string::npos : text.find("（", bracket + 1);
            if (remark != std::string::npos) text = text.substr(bracket + 1, remark - bracket - 1);
            msg = text + (days >= 1 ? "(" + std::to_string(days) + " 天), 是否展期 ?" : ", 是否展期 ?");
            cert_id = entry_id = num;
        } else if (code == "30") {
            action = "EXPIRE";
            const std::string end = end_date_one_year_on(date);
            if (!end.empty()) {
                ed = end;
                const std::string time = after_code.size() >= 20 ? after_code.substr(12, 8) : std::string();
                if (time.size() == 8 && time[2] == ':' && time[5] == ':') et = time;
            }
            std::string text = after_code;
            const auto bracket = text.find(']');
            if (bracket != std::string::npos) text = text.substr(bracket + 1);
            msg = text + ", 請聯絡券商 !";
        } else if (code == "11" || code == "9036") {
            action = "APPLY";
            msg = "尚未申請憑證";
        } else if (code == "20") {
            action = "DELETE";
            msg = status + ", 是否重新申請 ?";
        } else {
            has_action = false;
            msg = status + ", 請洽詢券商系統管理人員!";
        }
        cert_msg = msg_head + msg;
        if (has_action) cert_action = action;
        store.set(index + "_cert_action", action);
        store.set(index + "_cert_id", entry_id);
        store.set(index + "_cert_msg", cert_msg);
        ++evaluated;
    }
    return evaluated;
}
