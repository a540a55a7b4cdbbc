// The requests of the table query service: the request code, the account
// part, the bundles ("LOGON", "BASIC", "BASIC_NEW"), the single tables with
// the T30 cache and the trading-date choice, and the working-day calendar.
#include <map>
#include <set>

#include "account/AccountHooks.h"
#include "account/DepInfo.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/StringUtil.h"
#include "core/WINURL.h"
#include "platform/Files.h"
#include "trade/OrderInterface.h"
#include "trade/QueryInfo.h"
#include "trade/QueryText.h"
#include "trade/RtReply.h"
#include "trade/TDay.h"

using namespace trade::qtext;

namespace {

const std::size_t kT30CacheMinimum = 500000;

std::string setting(const std::string& key) { return MyGVar::instance()->get(key); }
void set_setting(const std::string& key, const std::string& value) { MyGVar::instance()->set(key, value); }

// A fresh request identifier; empty on failure (the request still goes).
std::string new_uuid() { return MyOrderInterface::instance()->get_uuid(); }

std::string enc(const std::string& value) { return WINURL::url_encode(value); }

std::string delimiter_of(const std::string& text) { return contains(text, "</l>") ? "</l>" : "\r\n"; }

// Branch and account number of the three account forms; false for any
// other text (the login id, "COMM").
bool account_parts(const std::string& account, std::string& branch, std::string& number) {
    if (account.size() == 7) {
        branch = setting("BRANCHID");
        number = account;
        return true;
    }
    if (account.size() == 11) {
        branch = account.substr(0, 4);
        number = account.substr(4, 7);
        return true;
    }
    if (account.size() == 13 && account[4] == '-' && account[11] == '-') {
        branch = account.substr(0, 4);
        number = account.substr(5, 6) + account.substr(12, 1);
        return true;
    }
    return false;
}

// Remembers DEBUG_URL and restores it when the request is done.
class DebugUrlSwitch {
public:
    void set(const std::string& value) {
        if (!remembered) old = setting("DEBUG_URL");
        remembered = true;
        set_setting("DEBUG_URL", value);
    }
    void restore() {
        if (remembered) set_setting("DEBUG_URL", old);
        remembered = false;
    }
    ~DebugUrlSwitch() { restore(); }

private:
    bool remembered = false;
    std::string old;
};

// Whether a T30 table text (tagged or plain) has enough lines of the data
// date to pass the download's date check.
bool t30_text_dated(const std::string& text, const std::string& date, bool otc) {
    std::string data = text.compare(0, 2, "<r") == 0 ? trim_blanks(get_tag_text(text, "<data>")) : text;
    SplitListPtr lines = split_to_list(data, delimiter_of(data));
    if (!lines) return false;
    int dated = 0;
    for (const std::string& line : *lines) {
        SplitListPtr f = split_to_list(trim_blanks(line), ",");
        if (!f || f->size() < 5) continue;
        std::string d = (*f)[4];
        if (d.size() == 8) d = d.substr(0, 4) + "/" + d.substr(4, 2) + "/" + d.substr(6, 2);
        dated += d == date;
    }
    const int limit = static_cast<int>(static_cast<double>(lines->size()) * (otc ? 0.55 : 0.65));
    return dated > limit;
}

std::string section(const std::string& reply, const std::string& tag) {
    std::string out;
    get_tag_value(reply, tag, out);
    return out;
}

}  // namespace

std::string QueryInfo::order_date() const {
    return order_qry_date.empty() ? MyTDay::instance()->get_value("t_date") : order_qry_date;
}

std::string QueryInfo::test_file_text(const std::string& relative) {
    if (setting("REPLY_TEST") != "Y") return {};
    // Test files stand in for the customer's account data only where tests
    // asked for it explicitly, and loudly.
    if (setting("ALLOW_TEST_FILES") != "Y") {
        log_line(" REPLY_TEST=Y refused: ALLOW_TEST_FILES is not Y, " + relative + " not read\n");
        return {};
    }
    if (!FileExists(platform::path_under_base(relative))) return {};
    std::string text = read_file_text(relative);
    log_line(" !!!!! REPLY_TEST=Y: " + relative + " stands in for the server's data !!!!!\n");
    return text;
}

bool QueryInfo::qry_tables(const std::string& account, const std::string& name, const std::string& option) {
    try {
        const std::string stamp = account::server_now();
        const std::string today = part(stamp, 0, 10);
        const std::string now = part(stamp, 11, 8);
        const std::string host = setting("WEB_IP");
        std::string root = setting("WEB_ROOT");
        if (root.empty()) root = "VozOzar";
        std::string branch, number;
        const bool has_account = account_parts(account, branch, number);
        const std::string shown = has_account ? account : " *** ";
        log(account::local_ymd() + " " + account::local_hms() + " ===== " + name + " =====, ID = " + shown +
            ", ip = " + host + "\n");

        bool result = false;
        if (!account.empty() && !name.empty()) {
            const std::string uuid = new_uuid();
            const std::string ticket = setting("Ticket");
            const std::string tcode = WINURL::md5_hex(uuid + account::server_ymd() + ticket);
            const std::string pairs = "tcode=" + enc(tcode) + "&uuid=" + enc(uuid) + "&ticket=" + enc(ticket);
            std::string url = "https://" + host + "/" + root + "/Query/qryTableX.aspx?" + pairs;
            std::string body = "=svcType=AP&" + pairs;
            const std::string path = "/" + root + "/Query/qryTableX.aspx";
            if (has_account) {
                const std::string acc = "&branchid=" + enc(branch) + "&acctno=" + enc(number);
                url += acc;
                body += acc;
            }
            if (name == "LOGON")
                result = logon_request(url, body, path, option);
            else if (name == "BASIC" || name == "BASIC_NEW")
                result = basic_request(url, body, name, option);
            else
                result = table_request(url, body, path, account, name, option, today, now);
        } else if (account.empty() && name == "WorkDay") {
            result = work_day_request(today);
        }
        log(account::local_ymd() + " " + account::local_hms() + " ===== " + name + " ==== END =, ID = " + shown +
            "\n\n");
        return result;
    } catch (const std::exception& e) {
        log_line(" qry_tables " + name + " try ..catch .. " + e.what() + "\n");
        return false;
    } catch (...) {
        log_line(" qry_tables " + name + " try ..catch ..\n");
        return false;
    }
}

bool QueryInfo::logon_request(std::string url, std::string body, const std::string& path, const std::string& option) {
    url += "&method=LOGON";
    body += "&method=LOGON";
    if (option == "ZIP") body += "&streamType=ZIP";
    const std::string label = "客戶資料接收";
    show_msg(label + " ...");
    DebugUrlSwitch debug;
    if (debug_qry) debug.set("Y");
    std::string reply = MyWINURL::instance()->send_post(path, body, option);
    debug.restore();

    bool result = false;
    if (!reply.empty() && reply != "(exception)") {
        bool customers = false, accounts = false, agents = false;
        for (const char* name :
             {"customer_tbl", "account_tbl", "account_property_tbl", "agent_alias_tbl", "margin_rate_tbl"}) {
            std::string text = section(reply, name);
            bool ok = do_data(text, name, delimiter_of(text));
            if (std::string(name) == "customer_tbl") customers = ok;
            if (std::string(name) == "account_tbl") accounts = ok;
            if (std::string(name) == "agent_alias_tbl") agents = ok;
        }

        std::string dep = section(reply, "depository_tbl");
        std::string dep_test = test_file_text("test/depository.txt");
        if (!dep_test.empty()) dep = dep_test;
        depository_text = dep;
        if (!dep.empty()) {
            do_data(dep, "depository_tbl", delimiter_of(dep));
        } else {
            std::string t = setting("DEP_TRANS_TIME");
            if (t.size() != 5 || t[2] != ':') t = "19:30";
            const std::string date = account::local_hms() >= t ? order_date() : last_dep_date;
            MyDepInfo::instance()->chk_dep_date(1, date, t);
        }

        std::string email = section(reply, "account_email_tbl");
        do_data(email, "account_email_tbl", delimiter_of(email));

        order_tbl_text = section(reply, "order_tbl");
        std::string orders_test = test_file_text("test/Order.txt");
        if (!orders_test.empty()) order_tbl_text = orders_test;
        trade_hist_tbl_text = section(reply, "trade_hist_tbl");
        std::string trades_test = test_file_text("test/TradeHist.txt");
        if (!trades_test.empty()) trade_hist_tbl_text = trades_test;

        result = customers && accounts && agents;
        // The day's orders and fills as the broker has them now, booked
        // with the accounts once get_stkunrealhist follows.
        if (result) MyRtReply::instance()->day_tables_taken();
    }
    show_msg(label + (result ? " : 完成 !" : " : 錯誤 !"));
    return result;
}

bool QueryInfo::basic_request(std::string url, std::string body, const std::string& name, const std::string& option) {
    full_t30.clear();
    t30_max_date.clear();
    url += "&method=" + enc(name);
    body += "&method=" + enc(name);
    const std::string label = "股票期權基本資料接收";
    show_msg(label + " ...");
    if (option == "ZIP") body += "&streamType=ZIP";
    DebugUrlSwitch debug;
    debug.set("");
    const std::string get = setting("BASIC_GET");
    std::string file;
    const std::string file_name = setting("BASIC_FILE");
    if (!file_name.empty()) {
        platform::SafePath safe = platform::safe_path_under("ini", file_name);
        if (safe)
            file = safe.path;
        else
            log_line(" BASIC_FILE refused: " + safe.why + "\n");
    }
    std::string reply;
    if (get == "Y")
        reply = MyWINURL::instance()->send_get(url, option);
    else if (get == "N" && !file.empty())
        reply = read_file_text(file);
    debug.restore();

    bool result = false;
    if (!reply.empty() && reply != "(exception)" && !contains(reply, "error")) {
        std::string t30 = section(reply, "get_t30");
        result = do_data(t30, "get_t30", delimiter_of(t30));
        std::string p01 = section(reply, "get_p01");
        do_data(p01, "get_p01", delimiter_of(p01));
        if (get == "Y" && !file.empty()) {
            ForceDirectories(platform::base_folder() + "/ini");
            write_file_text(file, reply, 0);
        }
        if (result) set_setting("full_t30", full_t30);
    }
    show_msg(label + (result ? " : 完成 !" : " : 錯誤 !"));
    return result;
}

bool QueryInfo::table_request(std::string url, std::string body, const std::string& path, const std::string& account,
                              const std::string& name, std::string option, const std::string& today,
                              const std::string& now) {
    url += "&tblname=" + enc(name);
    body += "&tblname=" + enc(name);
    static const std::map<std::string, std::string> labels = {{"t30_tse_tbl", "TSE 股票基本資料接收 (上市)"},
                                                              {"t30_otc_tbl", "OTC 股票基本資料接收 (上櫃)"},
                                                              {"t32_tse_tbl", "境外 ETF 資料接收"},
                                                              {"t45_tse_tbl", "成分股資料接收"},
                                                              {"stock_margin_tbl", "資券配額相關資料接收"},
                                                              {"get_stkunrealhist", "未實現損益明細資料"},
                                                              {"t78_tse_tbl", "上市(櫃)處置或通知注意證券資訊檔"}};
    auto label = labels.find(name);
    show_msg((label == labels.end() ? std::string() : label->second) + " ...");

    bool fetch = true;
    bool big = false;
    std::string cached;
    std::string cache_file;
    TDay* day = MyTDay::instance();
    const bool use_today = day->get_value("t_date") == today && now > setting("ROTATE_TIME");
    const bool t30 = name == "t30_tse_tbl" || name == "t30_otc_tbl";
    if (t30 || name == "t32_tse_tbl" || name == "t45_tse_tbl") {
        big = name.compare(0, 3, "t45") == 0;
        const std::string date = use_today ? day->get_value("t_date") : day->get_value("t-1_date");
        url += "&tDate=" + enc(date);
        body += "&tDate=" + enc(date);
        if (t30) t30_chk_date = use_today ? day->get_value("t-1_date") : day->get_value("t-2_date");
    }
    if (t30) {
        big = true;
        cache_file = "ini/" + name + ".txt";
        if (FileExists(platform::path_under_base(cache_file)) && setting("BASIC_GET") != "Y") {
            cached = read_file_text(cache_file);
            fetch = cached.size() < kT30CacheMinimum;
            // A cache of another day would load stale marks and then fail
            // the date check on every retry: it is fetched again instead.
            if (!fetch && setting("CHK_T30_DATE") == "Y" &&
                !t30_text_dated(cached, t30_chk_date, name == "t30_otc_tbl")) {
                log_line(" " + name + " cache is not of " + t30_chk_date + ", fetched again\n");
                fetch = true;
            }
        }
    }
    if (name == "order_tbl" || name == "trade_hist_tbl") {
        if (!contains(url, "&acctno")) url += "&acctno=" + enc(account);
        if (!contains(body, "&acctno")) body += "&acctno=" + enc(account);
        if (!option.empty() && option != "ZIP") {
            std::string narrow = "&tdate=" + enc(order_date());
            if (name == "order_tbl")
                narrow += "&ordernumber=" + enc(option);
            else
                narrow += "&terminalid=" + enc(part(option, 0, 1)) + "&orderserialnumber=" + enc(part(option, 1, 4));
            url += narrow;
            body += narrow;
        }
        option.clear();
    }
    if (option == "ZIP") body += "&streamType=ZIP";
    DebugUrlSwitch debug;
    if (debug_qry)
        debug.set(big ? "" : "Y");
    else
        set_setting("DEBUG_URL", "");

    std::string reply;
    if (name != "get_stkunrealhist") {
        if (!fetch)
            reply = cached;
        else if (option == "ZIP")
            reply = MyWINURL::instance()->send_get(url, "ZIP");
        else
            reply = MyWINURL::instance()->send_post(path, body, option);
    } else {
        reply = test_file_text("test/unreal.txt");
    }
    debug.restore();

    if (name == "t30_tse_tbl") {
        for (std::string* list : {&all_mark_w, &all_mark_p, &all_mark_l, &all_mark_t, &all_mark_u, &full_tse})
            list->clear();
    }
    if (name == "t30_otc_tbl") full_otc.clear();
    if (t30 && fetch) {
        ForceDirectories(platform::base_folder() + "/ini");
        write_file_text(cache_file, reply, 0);
    }

    bool result = false;
    if (!reply.empty() && reply != "無資料" && reply != "(exception)") {
        if (reply.compare(0, 2, "<r") == 0) {
            if (contains(reply, "<tblname>" + name + "</tblname>")) {
                std::string data = trim_blanks(get_tag_text(reply, "<data>"));
                if (data.empty())
                    result = name == "order_tbl" || name == "trade_hist_tbl";
                else
                    result = do_data(data, name, delimiter_of(data));
            }
        } else {
            result = do_data(reply, name, "\r\n");
        }
    } else {
        log_line(" RET = " + reply + "\n");
        static const std::set<std::string> needed = {"t30_tse_tbl", "t30_otc_tbl", "t32_tse_tbl", "t45_tse_tbl",
                                                     "stock_margin_tbl"};
        result = reply != "(exception)" && needed.count(name) == 0;
    }
    if (name == "t78_tse_tbl") {
        set_setting("all_mark_w", all_mark_w);
        set_setting("all_mark_p", all_mark_p);
        set_setting("all_mark_l", all_mark_l);
        set_setting("all_mark_t", all_mark_t);
        set_setting("all_mark_u", all_mark_u);
        set_setting("full_tse", full_tse);
        set_setting("full_otc", full_otc);
    }
    if (name == "get_stkunrealhist" && result) {
        do_data(order_tbl_text, "order_tbl", delimiter_of(order_tbl_text));
        do_data(trade_hist_tbl_text, "trade_hist_tbl", delimiter_of(trade_hist_tbl_text));
    }
    return result;
}

bool QueryInfo::work_day_request(const std::string& today) {
    const std::string label = "交易日資料";
    show_msg(label + " : 接收中 ..");
    std::string root = setting("WEB_ROOT");
    if (root.empty()) root = "VozOzar";
    const std::string uuid = new_uuid();
    const std::string ticket = setting("Ticket");
    const std::string tcode = WINURL::md5_hex(uuid + account::server_ymd() + ticket);
    const std::string body = "=svcType=AP&tradeDate=" + enc(today) + "&tcode=" + enc(tcode) + "&uuid=" + enc(uuid) +
                             "&ticket=" + enc(ticket);
    DebugUrlSwitch debug;
    if (debug_qry) debug.set("Y");
    std::string reply = MyWINURL::instance()->send_post("/" + root + "/Holiday/getWorkDay.aspx", body, "");
    log_line(" WorkDay : RET = " + reply + "\n");
    debug.restore();

    bool result = false;
    SplitListPtr pieces = split_to_list(reply, ";");
    if (pieces && (pieces->size() == 9 || pieces->size() == 10)) {
        static const char* const keys[] = {"t-3_date", "t-2_date", "t-1_date", "t_date",
                                           "t+1_date", "t+2_date", "t+3_date"};
        TDay* day = MyTDay::instance();
        for (int k = 0; k < 7; ++k) day->set_value(keys[k], (*pieces)[k + 1]);
        result = true;
    }
    free_split_list(pieces);
    show_msg(label + (result ? " : 接收完成 !" : " : 錯誤 !"));
    return result;
}
