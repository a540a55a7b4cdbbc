// One request of the account-query web service and the check of its reply.
#include "account/AccountHooks.h"
#include "account/BCInfo.h"
#include "account/BCText.h"
#include "account/DepInfo.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/WINURL.h"

using account::bc::contains;
using account::bc::mask_for_log;

namespace {

struct Service {
    const char* tag;
    const char* code;
};

// The names of the services are the broker's; only the codes are sent.
const Service kServices[] = {
        {"aa", "pbms1001"},                // 當日即時交割試算
        {"bb", "pbms1002"},                // 歷史對帳單查詢
        {"PayNAG", "pbms1003"},            // 當日即時交割試算[含部分成交]
        {"BillDet", "pbms1004"},           // 歷史對帳單查詢[含非交易委託別]
        {"RstSum", "pbms2001"},            // 未實現彙總損益試算查詢
        {"RstDet", "pbms2002"},            // 未實現明細損益試算查詢
        {"RstDetSetTP", "pbms2003"},       // 自訂未實現明細成交價格
        {"TodayPF", "pbms2004"},           // 已實現彙總損益查詢
        {"PFDet", "pbms2005"},             // 已實現明細損益查詢
        {"HistPFSetCost", "pbms2006"},     // 自訂已實現彙總投資成本
        {"RstSumSetTP", "pbms2007"},       // 自訂未實現彙總成交價格
        {"Dep", "pbms3001"},               // 庫存現、資、券、零彙總資料查詢
        {"RemMB", "pbms3002"},             // 庫存融資餘額明細資料查詢
        {"RemMS", "pbms3003"},             // 庫存融券餘額明細資料查詢
        {"PayAG", "pbms4001"},             // 當沖資料查詢
        {"MTSum", "pbms5001"},             // 維持率彙總試算查詢
        {"MTDet", "pbms5002"},             // 維持率明細試算查詢
        {"MTCal", "pbms5003"},             // 追繳試算查詢
        {"qq", "pbms5004"},                // 維持率明細與彙總合併試算查詢
        {"stock_margin_tbl", "pbms6001"},  // 資券配額相關資料接收
        {"rr", "pbms7001"},                // 客戶自訂資產查詢
        {"ss", "pbms7002"},                // 客戶自訂資產異動
};

std::string service_code(const std::string& tag) {
    for (const Service& s : kServices)
        if (tag == s.tag) return s.code;
    return std::string();
}

// The write-back services take rows that the caller has already built.
bool takes_rows(const std::string& code) { return code == "pbms2003" || code == "pbms2006" || code == "pbms2007"; }

bool is_write_back(const std::string& tag) {
    return tag == "RstDetSetTP" || tag == "HistPFSetCost" || tag == "RstSumSetTP";
}

// A data list of plain fields carries what the user typed (a stock id):
// markup characters in it would change the request's structure.
std::string xml_escaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

std::string shared_text() {
    std::string s = account::setting("BC_SHARED_TEXT");
    return s.empty() ? BCInfo::kDefaultSharedText : s;
}

std::string lower_ascii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// REQUEST_IP sends every request of the web client to its host; it names
// the account-service host only while this request is under way, whatever
// way the post ends.
class RequestHostScope {
public:
    explicit RequestHostScope(const std::string& host) { MyGVar::instance()->set("REQUEST_IP", host); }
    ~RequestHostScope() { MyGVar::instance()->set("REQUEST_IP", ""); }
    RequestHostScope(const RequestHostScope&) = delete;
    RequestHostScope& operator=(const RequestHostScope&) = delete;
};

// The inventory clear target names one account only during that account's
// same-day reset and listing; it goes back to every account afterwards.
class ClearTargetScope {
public:
    ClearTargetScope() = default;
    void set(const std::string& bracc) {
        MyDepInfo::instance()->set_clear_bracc(bracc);
        active = true;
    }
    ~ClearTargetScope() {
        if (active) MyDepInfo::instance()->set_clear_bracc("ALL");
    }
    ClearTargetScope(const ClearTargetScope&) = delete;
    ClearTargetScope& operator=(const ClearTargetScope&) = delete;

private:
    bool active = false;
};

// The last characters of a reply (at most 60 bytes, never part of a
// character), for the log line of a cut reply.
std::string tail_of(const std::string& reply) {
    std::size_t from = reply.size() > 60 ? reply.size() - 60 : 0;
    while (from < reply.size() && (static_cast<unsigned char>(reply[from]) & 0xC0) == 0x80) ++from;
    return reply.substr(from);
}

}  // namespace

std::string BCInfo::qry_service(const std::string& tag, const std::string& data_list, int mode) {
    std::string host = account::setting("BILL_IP");
    if (host.empty()) host = account::setting("WEB_IP");
    std::string root = account::setting("WEB_ROOT_POST");
    if (root.empty()) root = "PBMService";
    log.write(account::local_ymd() + " " + account::local_hms() + " === tag= " + tag +
              ", dList= " + mask_for_log(data_list) + "\n");

    int count = 0;
    std::string msg;
    fault.clear();
    if (!data_list.empty() && !tag.empty()) {
        const std::string path = "/" + root + "/svcPortal.aspx";
        const std::string code = service_code(tag);
        const std::string now = account::server_now();  // read once for both texts
        const std::string date = now.size() >= 10 ? now.substr(0, 4) + now.substr(5, 2) + now.substr(8, 2) : "";
        const std::string time = now.size() >= 19 ? now.substr(11, 2) + now.substr(14, 2) + now.substr(17, 2) : "";
        const std::string tcode = lower_ascii(WINURL::md5_hex("AP" + code + date + time + shared_text()));
        const std::string list_element = takes_rows(code)
                                                 ? "<datalist>" + data_list + "</datalist>"
                                                 : "<datalist><l>" + xml_escaped(data_list) + "</l></datalist>";
        const std::string body = "<r><svcType>AP</svcType><svcToken>" + code + "</svcToken><reqdate>" + date +
                                 "</reqdate><reqtime>" + time + "</reqtime><tcode>" + tcode + "</tcode>" +
                                 list_element + "</r>";
        if (account::setting_on("DEBUG_BC_POSTDATA")) log.line(" postdata= " + mask_for_log(body));

        std::string reply;
        {
            RequestHostScope scope(host);
            reply = MyWINURL::instance()->send_post(path, body, "");
        }
        // The web client hands the reply over as UTF-8 text already; it is
        // empty when the transfer failed.
        if (reply.empty()) {
            fault = "no reply (the transfer failed)";
            msg = kQueryFailed;
        } else {
            msg = check_reply(tag, code, data_list, mode, reply, count);
        }
        if (!fault.empty()) log.line(" reply not whole (" + tag + "): " + fault);
    }
    log.line(" == END == (" + tag + ") cnt= " + std::to_string(count) + ", msg= " + mask_for_log(msg) + " \n");
    return msg;
}

std::string BCInfo::check_reply(const std::string& tag, const std::string& code, const std::string& data_list, int mode,
                                const std::string& reply, int& count) {
    if (contains(reply, "exception")) return "無法取得資料, 伺服器回傳錯誤 !";
    // A reply cut off on the way lists nothing: its last rows would be
    // missing or broken, and an account would seem to hold less (or, with
    // the rows gone, nothing). An error message that came whole is still
    // the answer.
    const std::string cut = cut_in(reply);
    if (std::size_t at = reply.find("errmsg="); at != std::string::npos) {
        std::size_t from = at + 7, end = reply.find("/>");
        const bool whole_mark = end != std::string::npos && end >= from;
        const std::string text = whole_mark ? trim_blanks(reply.substr(from, end - from)) : std::string();
        if (!text.empty()) return text;
        if (cut.empty())
            return unreadable(whole_mark ? "an error mark without its text" : "an error mark without its end", reply);
    }
    if (!cut.empty()) return unreadable(cut, reply);
    // A whole reply that does not answer this request says nothing about
    // the account: another service's answer, a failure code the service
    // gave no words for, or no data list at all.
    const std::string respmsg = get_tag_text(reply, "<respmsg>");
    const std::string respcode = trim_blanks(get_tag_text(reply, "<respcode>"));
    // The service's codes are digits, of any length ("000", "0000", "1000"
    // succeed; "1001", "9999", "001" fail with the service's words). None,
    // or one holding anything but digits, is no code the service gives, so
    // its message answers nothing.
    if (!is_digit_text(respcode))
        return unreadable(reply.find("<respcode>") == std::string::npos
                                  ? std::string("no response code")
                                  : "response code \"" + respcode + "\" is no code of the service",
                          reply);
    if (!contains(respcode, "000"))
        return respmsg.empty() ? unreadable("failure code \"" + respcode + "\" without a message", reply) : respmsg;
    const std::string token = get_tag_text(reply, "<svcToken>");
    if (token != code) return unreadable("the answer of service \"" + token + "\", not " + code, reply);
    if (is_write_back(tag)) return respmsg;
    // "<datalist/>" is an empty data list written short: the account holds
    // nothing, as for "<datalist></datalist>".
    if (!contains(reply, "<datalist>") && !contains(reply, "<datalist/>"))
        return unreadable("the reply has no data list", reply);
    const std::string rows = trim_blanks(get_tag_text(reply, "<datalist>"));
    // Every row is read before anything is listed or reset: a reply with a
    // row that cannot be read changes nothing.
    if (const std::string why = account::bc::unreadable_rows(tag, rows); !why.empty()) return unreadable(why, reply);
    if (tag == "Dep") return list_dep_reply(data_list, rows, contains(reply, "<datalist>"), count);

    if (rows.empty()) return contains(reply, "<datalist>") ? "無資料" : std::string();
    if (mode == 1) return rows;
    count = insertToList(tag, rows, mode);
    return "查詢成功!";
}

std::string BCInfo::unreadable(const std::string& why, const std::string& reply) {
    fault = why + "; " + std::to_string(reply.size()) + " bytes, ending \"" + mask_for_log(tail_of(reply)) + "\"";
    return kQueryFailed;
}

std::string BCInfo::cut_in(const std::string& reply) {
    const std::string text = trim_blanks(reply);
    static const std::string kEnd = "</r>";
    if (text.size() < kEnd.size() || text.compare(text.size() - kEnd.size(), kEnd.size(), kEnd) != 0)
        return "the reply has no end";
    const std::size_t open = text.find("<datalist>");
    if (open == std::string::npos) return {};
    const std::size_t close = text.find("</datalist>", open);
    if (close == std::string::npos) return "the data list has no end";
    const std::size_t row_open = text.rfind("<l>", close), row_close = text.rfind("</l>", close);
    if (row_open != std::string::npos && row_open > open && (row_close == std::string::npos || row_close < row_open))
        return "a row has no end";
    return {};
}

std::string BCInfo::list_dep_reply(const std::string& data_list, const std::string& rows, bool list_element,
                                   int& count) {
    ClearTargetScope target;
    std::string key = same_day_reset_key(data_list);
    if (!key.empty()) {
        target.set(key);
        MyDepInfo::instance()->clear_data();
    }
    if (rows.empty()) return list_element ? "無資料" : std::string();
    count = insertToList("Dep", rows, 0);
    MyDepInfo::instance()->notify(&dep_msg);
    return "查詢成功!";
}

std::string BCInfo::same_day_reset_key(const std::string& data_list) {
    const std::string now = account::server_now();
    if (now.size() < 19) return std::string();
    if (now.substr(0, 10) != account::trading_day("t_date")) return std::string();
    if (now.substr(11, 8) >= kDepResetCutoff) return std::string();
    std::size_t comma = data_list.find(',');
    if (comma == std::string::npos) return std::string();
    std::string account_part = data_list.substr(comma + 1, 7);
    if (account_part.empty()) return std::string();
    return data_list.substr(0, comma) + account_part;
}
