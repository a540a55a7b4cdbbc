// The customer and account tables: every line becomes one row keyed by the
// account key, and the rows of all five tables merge into one account
// record per account in AccInfo.
#include "account/AccInfo.h"
#include "core/Helpers.h"
#include "trade/QueryInfo.h"
#include "trade/QueryText.h"

using namespace trade::qtext;

namespace {

struct Column {
    std::size_t index;
    const char* field;
};

// Sets the columns, in order, as received.
void set_columns(NameValue& row, const SplitList& f, std::initializer_list<Column> columns) {
    for (const Column& c : columns) row.set(c.field, field(f, c.index));
}

void set_account(NameValue& row, const std::string& account_text) {
    row.set("account_number", account_text);
    row.set("bracc", account_key(account_text));
}

bool file_account(std::unique_ptr<NameValue> row) {
    MyAccInfo::instance()->add_acc(std::move(row));
    return true;
}

}  // namespace

bool QueryInfo::customer_record(const std::string& line) {
    SplitListPtr f = split_fields(line, 30);
    if (!f) return false;
    auto row = std::make_unique<NameValue>();
    row->set("ssn_id", field(*f, 0));
    row->set("acc_name", field(*f, 3) + field(*f, 1));
    row->set("brid", field(*f, 11));
    row->set("job_code", field(*f, 28));
    set_account(*row, field(*f, 29));
    row->set("acc_mix", display_account(field(*f, 29), row->get("acc_name")));
    if (f->size() >= 31 && field(*f, 30) == "E") row->set("ORDER_SIGN", "E");
    return file_account(std::move(row));
}

bool QueryInfo::account_record(const std::string& line) {
    SplitListPtr f = split_fields(line, 24);
    if (!f) return false;
    ++acc_count;
    auto row = std::make_unique<NameValue>();
    set_account(*row, field(*f, 0));
    row->set("credit_line", field(*f, 2));
    row->set("ori_credit_line", field(*f, 2));
    row->set("original_fee_free", field(*f, 10).empty() ? std::string("100") : field(*f, 10));
    set_columns(*row, *f,
                {{9, "agent_id"},
                 {4, "tse_create_date"},
                 {5, "tse_close_date"},
                 {17, "otc_create_date"},
                 {18, "otc_close_date"},
                 {22, "apply_flag"},
                 {23, "future_acc"}});
    if (f->size() >= 29) row->set("cdAG", field(*f, 28));
    return file_account(std::move(row));
}

bool QueryInfo::account_property_record(const std::string& line) {
    SplitListPtr f = split_fields(line, 19);
    if (!f) return false;
    auto row = std::make_unique<NameValue>();
    set_account(*row, field(*f, 0));
    set_columns(*row, *f,
                {{2, "finance_no"},
                 {6, "credit_create_date"},
                 {7, "credit_close_date"},
                 {10, "margin_buy_degree"},
                 {11, "margin_buy_limit"},
                 {12, "margin_sell_degree"},
                 {13, "margin_sell_limit"},
                 {14, "maintain"},
                 {16, "against_flag"},
                 {17, "invest_price"}});
    if (f->size() >= 20) row->set("otc_against_flag", field(*f, 19));
    return file_account(std::move(row));
}

bool QueryInfo::agent_alias_record(const std::string& line) {
    SplitListPtr f = split_fields(line, 5);
    if (!f) return false;
    auto row = std::make_unique<NameValue>();
    set_account(*row, field(*f, 2));
    row->set("agent_group_id", field(*f, 1));
    row->set("master_id", part(field(*f, 3), 0, 6));
    return file_account(std::move(row));
}

bool QueryInfo::account_email_record(const std::string& line) {
    SplitListPtr f = split_fields(line, 10);
    if (!f) return false;
    auto row = std::make_unique<NameValue>();
    const std::string& account_text = field(*f, 1);
    row->set("account_number", account_text);
    if (account_branch(account_text) != field(*f, 0))
        append_private_log("branchid_not_match.log",
                           "account_email_tbl, acc= " + part(account_text, 15, 6) + part(account_text, 10, 1) + "\r\n");
    row->set("bracc", account_key(account_text));
    set_columns(*row, *f,
                {{2, "email_address"},
                 {3, "group_priority"},
                 {4, "group_weight_qty"},
                 {5, "separate_qty"},
                 {6, "buy_amount_limit"},
                 {7, "sell_amount_limit"},
                 {8, "economic_limit"},
                 {9, "lose_limit"}});
    if (f->size() >= 11) row->set("group_weight_amt", field(*f, 10));
    return file_account(std::move(row));
}
