#pragma once
// The table query service: asks the web service for the trading-day
// calendar, the stock and futures basic data, the exchange tables and the
// customer's account bundle, cuts every table into record lines and files
// each line into its store (accounts, inventory, margins, instruments, the
// order book). GUI thread only; requests are synchronous.
//
// Mends, each for safety:
//   - values in query strings and form bodies are percent-encoded;
//   - the query log is created readable by its owner only, and a table that
//     fails is logged with its personal fields masked, never whole;
//   - the test files that stand in for the server's account data
//     (REPLY_TEST "Y") are read only when the setting ALLOW_TEST_FILES is
//     "Y" as well, and every use is written to the query log;
//   - a line that a table's handler refuses is logged and skipped, and the
//     rest of the table still loads (the table then reports false);
//   - with CHK_T30_DATE "Y" a T30 cache file stands in for the download
//     only when its lines carry the expected data date.
#include <ace/Recursive_Thread_Mutex.h>
#include <ace/Singleton.h>

#include <memory>
#include <string>

#include "core/NameValue.h"

class IFormBase;

class QueryInfo {
public:
    QueryInfo();
    ~QueryInfo();
    QueryInfo(const QueryInfo&) = delete;
    QueryInfo& operator=(const QueryInfo&) = delete;

    // The form that receives progress texts ("data_type" "msg"); null: none.
    void set_msg_form(IFormBase* form) { msg_form = form; }
    void show_msg(const std::string& text);

    // One named table or bundle ("WorkDay", "LOGON", "BASIC", "BASIC_NEW",
    // a table name) for an account text of 7, 11 or 13 characters, or
    // another text (the login id, "COMM") that names no account. True when
    // the data arrived and was taken. Never throws.
    bool qry_tables(const std::string& account, const std::string& name, const std::string& option);

    // Cuts a table text at the delimiter and hands every non-empty line to
    // parse_record. True when at least one line was taken and none refused.
    bool do_data(const std::string& text, const std::string& name, const std::string& delimiter);
    bool parse_record(const std::string& line, const std::string& name);

    // Called by the order book before it clears one account's books: the
    // inventory goes back to the last account bundle.
    void before_clear_order(const std::string& account);

    // Set by the login when the quote server's emerging-stock data failed.
    bool emg_from_t30 = false;

    // Read by tests and by the login/daily reset.
    int get_acc_count() const { return acc_count; }
    const std::string& get_list(const std::string& name) const;
    const std::string& get_t30_chk_date() const { return t30_chk_date; }
    int get_t30_cnt(bool otc) const { return otc ? t30_otc_cnt : t30_tse_cnt; }
    const std::string& get_last_dep_date() const { return last_dep_date; }
    const std::string& get_last_dep_time() const { return last_dep_time; }
    void set_last_dep_date(const std::string& date) { last_dep_date = date; }
    const std::string& get_order_tbl_text() const { return order_tbl_text; }
    const std::string& get_trade_hist_tbl_text() const { return trade_hist_tbl_text; }
    // The trade date sent with single-order and single-trade queries and
    // taken as the inventory date of an evening bundle without inventory.
    // Nothing in the terminal sets it, so while it is empty the trading day
    // ("t_date") stands in: that is the day those queries and that
    // inventory belong to.
    std::string order_qry_date;
    std::string order_date() const;

private:
    // Record handlers, one per table family.
    bool customer_record(const std::string& line);
    bool account_record(const std::string& line);
    bool account_property_record(const std::string& line);
    bool agent_alias_record(const std::string& line);
    bool account_email_record(const std::string& line);
    bool order_record(const std::string& line);
    bool trade_hist_record(const std::string& line);
    bool depository_record(const std::string& line);
    bool margin_remain_record(const std::string& line, bool sell);
    bool margin_rate_record(const std::string& line);
    bool basic_stock_record(const std::string& line);
    bool basic_fo_record(const std::string& line);
    bool t30_record(const std::string& line, bool otc);
    bool t32_record(const std::string& line);
    bool t45_record(const std::string& line);
    bool t78_record(const std::string& line);
    bool stock_margin_record(const std::string& line);
    bool unreal_record(const std::string& line);

    // Request steps.
    bool work_day_request(const std::string& today);
    bool logon_request(std::string url, std::string body, const std::string& path, const std::string& option);
    bool basic_request(std::string url, std::string body, const std::string& name, const std::string& option);
    bool table_request(std::string url, std::string body, const std::string& path, const std::string& account,
                       const std::string& name, std::string option, const std::string& today, const std::string& now);
    std::string test_file_text(const std::string& relative);

    void log(const std::string& text);
    void log_line(const std::string& text);  // "hh:mm:ss" + text

    std::unique_ptr<NameValue> msg_value;
    IFormBase* msg_form = nullptr;
    std::string order_tbl_text;
    std::string trade_hist_tbl_text;
    std::string t30_max_date;
    std::string depository_text;
    bool debug_qry = false;
    int log_fd = -1;
    int t30_tse_cnt = 0;
    int t30_otc_cnt = 0;
    std::string last_dep_date;
    std::string last_dep_time;
    std::string t30_chk_date;
    std::string all_mark_w, all_mark_p, all_mark_l, all_mark_t, all_mark_u;
    std::string full_t30;
    std::string full_tse, full_otc;
    int acc_count = 0;
};

typedef ACE_Singleton<QueryInfo, ACE_Recursive_Thread_Mutex> MyQueryInfo;

namespace trade {
// Lets the order book rebuild an account's inventory through the service
// before it clears that account's books.
void install_query_hooks();
}  // namespace trade
