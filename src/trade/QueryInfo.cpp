#include "trade/QueryInfo.h"

#include <fcntl.h>
#include <unistd.h>

#include <map>
#include <set>

#include "account/AccountHooks.h"
#include "account/DepInfo.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/IFormBase.h"
#include "platform/Files.h"
#include "platform/SysUtils.h"
#include "trade/QueryText.h"
#include "trade/RtReply.h"

namespace trade::qtext {

std::string fixed(double value, int decimals, int precision) {
    return FloatToStrF(value, ffFixed, precision, decimals);
}

std::string order_condition(const std::string& code) {
    std::string c = trim_blanks(code);
    if (c == "3") return "IOC";
    if (c == "4") return "FOK";
    return "ROD";
}

SplitListPtr split_fields(const std::string& line, std::size_t minimum) {
    SplitListPtr fields = split_to_list(line, ",");
    if (!fields || fields->size() < minimum) return nullptr;
    return fields;
}

void append_private_log(const std::string& name, const std::string& text) {
    std::string folder = platform::base_folder() + "/log";
    ForceDirectories(folder);
    int fd = ::open((folder + "/" + name).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    if (::write(fd, text.data(), text.size()) < 0) {
        // Nothing to do: a lost line of a side log is not worth failing for.
    }
    ::close(fd);
}

std::string masked_fields(const std::string& line) {
    SplitListPtr fields = split_to_list(line, ",");
    std::string out = "[" + std::to_string(fields ? fields->size() : 0) + " fields] ";
    if (!fields) return out;
    for (std::size_t i = 0; i < fields->size(); ++i) {
        if (i) out += ",";
        out += (*fields)[i].empty() ? "" : " *** ";
    }
    return out;
}

}  // namespace trade::qtext

namespace {

const std::map<std::string, std::string>& progress_labels() {
    static const std::map<std::string, std::string> labels = {
            {"get_t30", "股票基本資料接收"},
            {"get_p01", "期權基本資料接收"},
            {"get_p01_new", "期權基本資料接收"},
            {"depository_tbl", "庫存資料接收"},
            {"customer_tbl", "客戶基本資料接收"},
            {"account_tbl", "帳號資料接收"},
            {"account_property_tbl", "信用戶資料接收"},
            {"agent_alias_tbl", "群組資料接收"},
            {"order_tbl", "委託資料接收"},
            {"trade_hist_tbl", "成交資料接收"},
            {"account_email_tbl", "帳號其他資料接收"},
            {"margin_rate_tbl", "證金利息資料接收"},
            {"margin_buy_remain_tbl", "融資餘額資料接收"},
            {"margin_sell_remain_tbl", "融券餘額資料接收"},
            {"nfthd_tbl", "庫存資料(期選)接收"},
            {"taifex_order_tbl", "委託資料(期選)接收"},
            {"taifex_trade_tbl", "成交資料(期選)接收"},
            {"nftud_tbl", "庫存明細資料(期選)接收"},
            {"t30_tse_tbl", "TSE 股票基本資料接收 (上市)"},
            {"t30_otc_tbl", "OTC 股票基本資料接收 (上櫃)"},
            {"t32_tse_tbl", "境外 ETF 資料接收"},
            {"t45_tse_tbl", "成分股資料接收"},
            {"stock_margin_tbl", "資券配額相關資料接收"},
            {"get_stkunrealhist", "未實現損益明細資料"},
            {"t78_tse_tbl", "上市(櫃)處置或通知注意證券資訊檔接收"},
    };
    return labels;
}

std::string progress_label(const std::string& name) {
    auto it = progress_labels().find(name);
    return it == progress_labels().end() ? std::string() : it->second;
}

// Tables that carry the customer's identity, accounts or positions: their
// lines never reach the log in clear.
bool is_personal_table(const std::string& name) {
    static const std::set<std::string> personal = {"customer_tbl",
                                                   "account_tbl",
                                                   "account_property_tbl",
                                                   "agent_alias_tbl",
                                                   "account_email_tbl",
                                                   "depository_tbl",
                                                   "order_tbl",
                                                   "trade_hist_tbl",
                                                   "margin_rate_tbl",
                                                   "margin_buy_remain_tbl",
                                                   "margin_sell_remain_tbl",
                                                   "get_stkunrealhist",
                                                   "nfthd_tbl",
                                                   "taifex_order_tbl",
                                                   "taifex_trade_tbl",
                                                   "nftud_tbl"};
    return personal.count(name) != 0;
}

// A refused line of a personal table as the log shows it: the field count
// and each non-empty field as " *** ", so the shape of the fault stays
// visible and the data does not.
std::string masked_line(const std::string& name, const std::string& line) {
    return is_personal_table(name) ? trade::qtext::masked_fields(line) : line;
}

std::string masked_body(const std::string& name, const std::string& text) {
    if (!is_personal_table(name)) return text;
    return "(" + std::to_string(text.size()) + " bytes, not shown)";
}

std::string local_hms() { return account::local_hms(); }

}  // namespace

using namespace trade::qtext;

QueryInfo::QueryInfo() : msg_value(std::make_unique<NameValue>()) {
    debug_qry = UpperCase(MyGVar::instance()->get("DEBUG_QRY")) == "Y";
    std::string folder = platform::base_folder() + "/log";
    ForceDirectories(folder);
    std::string path = folder + "/" + account::server_ymd() + "_asp_query.log";
    // The log holds account numbers: readable by its owner only.
    log_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (log_fd >= 0) log("\n" + local_hms() + " ========= begin ============= \n");
}

QueryInfo::~QueryInfo() {
    if (log_fd >= 0) ::close(log_fd);
}

void QueryInfo::log(const std::string& text) {
    if (log_fd < 0) return;
    if (::write(log_fd, text.data(), text.size()) < 0) {
        // A log that cannot be written is given up; the service goes on.
        ::close(log_fd);
        log_fd = -1;
    }
}

void QueryInfo::log_line(const std::string& text) { log(local_hms() + text); }

void QueryInfo::show_msg(const std::string& text) {
    if (text.empty() || !msg_form || !msg_value) return;
    msg_value->set("data_type", "msg");
    msg_value->set("msg", text);
    msg_form->Update_Form(msg_value.get());
}

const std::string& QueryInfo::get_list(const std::string& name) const {
    static const std::string none;
    if (name == "all_mark_w") return all_mark_w;
    if (name == "all_mark_p") return all_mark_p;
    if (name == "all_mark_l") return all_mark_l;
    if (name == "all_mark_t") return all_mark_t;
    if (name == "all_mark_u") return all_mark_u;
    if (name == "full_t30") return full_t30;
    if (name == "full_tse") return full_tse;
    if (name == "full_otc") return full_otc;
    return none;
}

bool QueryInfo::do_data(const std::string& text, const std::string& name, const std::string& delimiter) {
    const std::string label = progress_label(name);
    show_msg(label);
    bool taken_any = false;
    bool refused_any = false;
    std::size_t i = 0;
    SplitListPtr pieces;
    if (!text.empty() && text != "無資料" && !delimiter.empty()) pieces = split_to_list(text, delimiter);
    if (pieces) {
        if (name == "t30_tse_tbl") t30_tse_cnt = 0;
        if (name == "t30_otc_tbl") t30_otc_cnt = 0;
        if (name == "depository_tbl" || name == "nfthd_tbl") {
            last_dep_date.clear();
            last_dep_time.clear();
        }
        if (name == "margin_buy_remain_tbl" || name == "get_stkunrealhist" || name == "margin_sell_remain_tbl")
            last_dep_date = MyDepInfo::instance()->get_dep_stamp(1);
        const bool tagged = delimiter == "</l>";
        for (i = 0; i < pieces->size(); ++i) {
            std::string line = trim_blanks((*pieces)[i]);
            if (tagged) {
                line = replace_text_big5(line, "<l>", "", 0);
                line = replace_text_big5(line, "\r\n", "", 0);
            }
            if (!line.empty()) {
                if (parse_record(line, name)) {
                    taken_any = true;
                } else {
                    // A refused line is logged and skipped; the rest of the
                    // table still loads, and the table reports false.
                    refused_any = true;
                    log(local_hms() + " data err = " + masked_line(name, line) + ", i= " + std::to_string(i) + "\n");
                }
            }
            if (i > 0 && i % 100 == 0) show_msg(label + "..." + std::to_string(i));
        }
        free_split_list(pieces);
        if (name == "depository_tbl" && !last_dep_date.empty())
            MyDepInfo::instance()->chk_dep_date(1, last_dep_date, last_dep_time);
    }
    bool result = taken_any && !refused_any;
    if (result)
        log(local_hms() + " do_data : " + label + " True , cnt = " + std::to_string(i) + " \n");
    else
        log(local_hms() + " do_data : " + label + " False, cnt = " + std::to_string(i) +
            ", body = " + masked_body(name, text) + "\n");

    if (result && contains(name, "t30_") && MyGVar::instance()->get("CHK_T30_DATE") == "Y") {
        const double share = contains(name, "otc") ? 0.55 : 0.65;
        const int limit = static_cast<int>(static_cast<double>(i) * share);
        if (t30_tse_cnt > limit && contains(name, "tse"))
            result = true;
        else if (t30_otc_cnt > limit && contains(name, "otc"))
            result = true;
        else
            result = false;
        log(local_hms() + " t30_tse_cnt = " + std::to_string(t30_tse_cnt) +
            ", t30_otc_cnt = " + std::to_string(t30_otc_cnt) + "\n");
    }
    return result;
}

bool QueryInfo::parse_record(const std::string& line, const std::string& name) {
    if (line.empty() || line == "無資料" || name.empty()) return false;
    if (name == "customer_tbl") return customer_record(line);
    if (name == "account_tbl") return account_record(line);
    if (name == "account_property_tbl") return account_property_record(line);
    if (name == "agent_alias_tbl") return agent_alias_record(line);
    if (name == "depository_tbl") return depository_record(line);
    if (name == "order_tbl") return order_record(line);
    if (name == "trade_hist_tbl") return trade_hist_record(line);
    if (name == "account_email_tbl") return account_email_record(line);
    if (name == "margin_rate_tbl") return margin_rate_record(line);
    if (name == "margin_buy_remain_tbl") return margin_remain_record(line, false);
    if (name == "margin_sell_remain_tbl") return margin_remain_record(line, true);
    if (name == "get_t30") return basic_stock_record(line);
    if (name == "get_p01" || name == "get_p01_new") return basic_fo_record(line);
    if (name == "t30_tse_tbl") return t30_record(line, false);
    if (name == "t30_otc_tbl") return t30_record(line, true);
    if (name == "t32_tse_tbl") return t32_record(line);
    if (name == "t45_tse_tbl") return t45_record(line);
    if (name == "stock_margin_tbl") return stock_margin_record(line);
    if (name == "get_stkunrealhist") return unreal_record(line);
    if (name == "t78_tse_tbl") return t78_record(line);
    return false;
}

void QueryInfo::before_clear_order(const std::string& account) {
    const std::string now = part(account::server_now(), 11, 8);
    log_line(" before_clear_order ....\n");
    DepInfo* dep = MyDepInfo::instance();
    dep->set_clear_bracc(acc_count == 1 ? std::string("ALL") : account);
    dep->clear_data();
    if (!depository_text.empty())
        do_data(depository_text, "depository_tbl", contains(depository_text, "</l>") ? "</l>" : "\r\n");
    GVar* g = MyGVar::instance();
    if (now >= g->get("B_ST") && now <= g->get("B_ET") && dep->get_done_flag("盤")) dep->do_close_dep();
    if (now >= part(g->get("C_ET"), 0, 4) + "5:00" && dep->get_done_flag("整")) dep->do_Reserve_dep("整");
    dep->set_clear_bracc("ALL");
}

namespace trade {

void install_query_hooks() {
    MyRtReply::instance()->before_clear_order = [](const std::string& account) {
        MyQueryInfo::instance()->before_clear_order(account);
    };
    MyRtReply::instance()->reload_tables = [] {
        const std::string customer = MyGVar::instance()->get("ID_C");
        MyQueryInfo::instance()->qry_tables(customer, "order_tbl", "");
        MyQueryInfo::instance()->qry_tables(customer, "trade_hist_tbl", "");
    };
}

}  // namespace trade
