// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockBase.h"
#include "stores/T32.h"

#include "order/TSReplyShared.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "core/WINURL.h"
#include "forms/BGrid.h"
#include "order/GidUtil.h"
#include "platform/Files.h"
#include "platform/StdCtrls.h"
#include "platform/SysUtils.h"
#include "trade/QueryInfo.h"
#include "trade/RtReply.h"

namespace order {

namespace {
// Used when the setting is empty, so an empty setting cannot switch the code tests off.
const char* const kDefaultOkCodes = "02,03,04,05,50,32,31,51,53";
const char* const kDefaultErrCodes = "E46,E47,E48,E49,E52,E53";

// Only a capital "Y" turns a setting on; an absent or different value leaves the stricter rule in
// force.
bool setting_yes(const char* key) { return MyGVar::instance()->get(key) == "Y"; }
bool has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }
}  // namespace

const char* const kOrderRequeryFailed = "重新查詢委託回報 : 失敗, 請檢查網路連線是否異常!";
const char* const kTradeRequeryFailed = "重新查詢成交回報 : 失敗, 請檢查網路連線是否異常!";

const TColor kBuyBack = RGB(255, 181, 181);
const TColor kSellBack = RGB(181, 255, 181);
const TColor kEditBack = RGB(224, 224, 224);
const TColor kUpBack = RGB(187, 1, 1);
const TColor kDownBack = RGB(1, 149, 1);
const TColor kMarketBack = RGB(255, 215, 0);

// The returned function refers to the row and holds no copy, so it must not be kept longer than
// the row lives.
RowText texts_of(const NameValue& row) {
    return [&row](const char* key) { return row.get(key); };
}

// The caller names the setting for the accepted codes, so views with different lists share one
// reader; the error codes come from the same setting for both.
ReplyCodes ReplyCodes::read(const char* ok_setting) {
    ReplyCodes c;
    GVar* vars = MyGVar::instance();
    c.ok_code = vars->get(ok_setting);
    if (c.ok_code.empty()) c.ok_code = kDefaultOkCodes;
    std::string errs = vars->get("TSE_ERR_CODE");
    if (errs.empty()) errs = kDefaultErrCodes;
    // When the split gives no list, err_code_list stays empty and has_err_code finds nothing in
    // any text. Items are stored as written and trimmed at the comparison.
    if (SplitListPtr list = split_to_list(errs, ","))
        for (const std::string& e : *list) c.err_code_list.push_back(e);
    return c;
}

bool ReplyCodes::in_ok_code(const std::string& code) const {
    // Whole items only: a substring test would take an empty code, "0" or
    // "2,0" as accepted and count an unanswered order in the amounts.
    if (code.empty()) return false;
    // The commas added at both ends let the first and last items match like the others: "03" is
    // found in ",02,03," as ",03,", while "3" is not.
    return ("," + ok_code + ",").find("," + code + ",") != std::string::npos;
}

bool ReplyCodes::has_err_code(const std::string& text) const {
    for (const std::string& raw : err_code_list) {
        const std::string e = trim_blanks(raw);
        // A blank item is skipped because an empty text is found in every text, which would mark
        // each order as refused.
        if (!e.empty() && has(text, e.c_str())) return true;
    }
    return false;
}

bool ReplyCodes::accepted(const std::string& code) const { return code == "00" || code == "S1" || in_ok_code(code); }

bool has_exchange_number(const std::string& ttid) {
    // The length test must come first: substr(1, 4) throws on an empty text. "A0012" gives "0012",
    // so 12 and true; "A0000" gives 0 and false.
    if (ttid.size() < 2) return false;
    return to_int_trim(ttid.substr(1, 4)) != 0;
}

// The tests run from the row's own values to the stores, and the first failure decides. A setting
// can lift the market type test and the session test; it cannot lift the tests of the remaining
// quantity or the source.
bool cancellable(const RowText& row, const ReplyCodes& codes, bool spare_ok_codes) {
    if (to_int_trim(row("rst_quan")) <= 0) return false;
    if (row("source_name") == "場內") return false;
    if (MyStockBase::instance()->get_value(row("stock_id"), "MT") == "7" && !setting_yes("EMG_ORDER")) return false;
    const std::string code = row("response_code");
    const bool exempt = code == "00" || code == "S1" || (spare_ok_codes && codes.in_ok_code(code));
    // An order whose code is not exempt needs both an exchange number and a reply text free of
    // error codes.
    if (!exempt && (!has_exchange_number(row("trade_tid_no")) || codes.has_err_code(row("response_msg")))) return false;
    // Skips only the session window test below; the tests above have already been passed.
    if (setting_yes("TEST_EV")) return true;
    return MyGidUtil::instance()->can_modify(row("item_type"), code, row("MT"));
}

bool price_changeable(const RowText& row) {
    if (row("response_code") == "S1") return false;
    if (row("price_strategy") == "市價") return false;
    const std::string item = row("item_type");
    if (item == "定價") return false;
    if (has(item, "零")) {
        std::string mt = row("MT");
        // The row's own market type wins; the basic data is asked only when the row has none.
        if (mt.empty()) mt = MyStockBase::instance()->get_value(row("stock_id"), "MT");
        if (mt != "7") return false;
    }
    return true;
}

int trading_unit(const NameValue& record) {
    if (has(record.get("item_type"), "零")) return 1;
    const int unit = MyT32::instance()->get_trade_unit(record.get("stock_id"));
    // Never 0 or less, because to_trading_units divides by the result.
    return unit > 0 ? unit : 1000;
}

// Expects quantities in shares and must run once per record, as a second call would divide again.
// With a unit of 1000, quantity 5000 and rst_quan 1500 become 5 and 1. The false return comes
// before the first write, so the record is then unchanged.
bool to_trading_units(NameValue& record, bool price_start) {
    const int rst = to_int_trim(record.get("rst_quan"));
    if (rst < 1) return false;
    const int unit = trading_unit(record);
    record.set("mod_quantity", price_start ? record.get("quoted_price") : std::to_string(rst / unit));
    record.set("quantity", std::to_string(to_int_trim(record.get("quantity")) / unit));
    record.set("rst_quan", std::to_string(rst / unit));
    return true;
}

std::string account_code(const std::string& item) { return forms::bracc_of(item); }

std::string requery_account(TComboBox* box) {
    if (!box || box->Items()->Count() == 0) return {};
    std::string text = box->Text();
    // "全部" is no single account, so the first item stands in for it; if that is "全部" too, the
    // caller gets an empty text and must not query.
    if (text == "全部") text = box->Items()->Strings(0);
    if (text == "全部") return {};
    return account_code(text);
}

std::string requery_tables(const std::string& account, const std::string& stream_type) {
    QueryInfo* q = MyQueryInfo::instance();
    q->set_msg_form(nullptr);
    // The account's rows are dropped before the download, so after a failure the book no longer
    // holds the earlier ones. The trade table is not asked for when the order table fails.
    MyRtReply::instance()->clear_data(account);
    if (!q->qry_tables(account, "order_tbl", stream_type)) return kOrderRequeryFailed;
    if (!q->qry_tables(account, "trade_hist_tbl", stream_type)) return kTradeRequeryFailed;
    return {};
}

void log_exception_line(const std::string& text) {
    ForceDirectories(platform::path_under_base("log"));
    write_file_text("log/Exception.log", text, 1);
}

void log_sort_exception() { log_exception_line("OrderTradeReply : sort \r\n"); }

ViewLog::~ViewLog() { close(); }

void ViewLog::open(const std::string& suffix) {
    // Closing first lets a view open its log again without leaving the earlier file open. The day
    // in the name is fixed here, so a log left open past midnight keeps its name.
    close();
    const std::string dir = platform::path_under_base("log");
    ForceDirectories(dir);
    const std::string path = dir + "/" + MyDiffDT::instance()->format_time(2) + suffix;
    // The views' logs name accounts and orders: readable by the owner only.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    file_ = ::fdopen(fd, "a");
    // On success the stream owns the descriptor and fclose closes both; when fdopen fails the
    // descriptor is still ours to close.
    if (!file_) ::close(fd);
}

void ViewLog::close() {
    if (file_) std::fclose(file_);
    // Cleared so that a second close, such as the destructor's after FormClose, does nothing.
    file_ = nullptr;
}

void ViewLog::write(const std::string& text) {
    if (!file_) return;
    std::fwrite(text.data(), 1, text.size(), file_);
    // Whole writes reach the file at once; a refill writes its lines as one.
    std::fflush(file_);
}

std::string local_time_ms() {
    // One reading of the clock serves both parts, so the milliseconds belong to the second shown.
    const TDateTime now = Now();
    Word h = 0, m = 0, s = 0, ms = 0;
    now.DecodeTime(&h, &m, &s, &ms);
    return FormatDateTime("hh:nn:ss", now) + "." + std::to_string(ms);
}

std::string local_date() { return FormatDateTime("yyyy/mm/dd", Now()); }

TColor name_colour(const std::string& stock_id) {
    const std::string mt = MyStockBase::instance()->get_value(stock_id, "MT");
    if (mt == "1") return RGB(0, 255, 255);
    if (mt == "2") return RGB(255, 255, 0);
    if (mt == "7") return RGB(255, 128, 80);
    return RGB(166, 202, 240);
}

TColor side_colour(const std::string& side) {
    // Both spellings are taken because the order book holds "B" and "S" while a grid cell may hold
    // the Chinese word.
    if (side == "B" || side == "買") return kBuyBack;
    if (side == "S" || side == "賣") return kSellBack;
    return clBlack;
}

std::string encoded_setting(const std::string& plain) {
    if (plain.empty() || MyGVar::instance()->get("ENC") == "N") return plain;
    return WINURL::encode64(plain);
}

std::string refill_status(int data_rows) {
    const std::string t = FormatDateTime("hh:nn:ss", Now());
    // Callers pass the row count less the heading, so a grid with only its heading gives 0 and the
    // no-data text.
    if (data_rows <= 0) return "查無資料, 查詢時間 : " + t;
    return "資料 : " + std::to_string(data_rows) + " 筆, 查詢時間 : " + t;
}

}  // namespace order
