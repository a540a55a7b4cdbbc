// The market tables: the broker's stock and futures/options basic data, the
// exchanges' T30 and T32 files, the index constituents, the disposal and
// attention notices and the margin quotas. They fill StockBase, T32,
// StockGroup and StockMargin and the stock-id lists that the service
// publishes as settings.
#include "core/GVar.h"
#include "core/Helpers.h"
#include "stores/StockBase.h"
#include "stores/StockGroup.h"
#include "stores/StockMargin.h"
#include "stores/T32.h"
#include "trade/QueryInfo.h"
#include "trade/QueryText.h"

using namespace trade::qtext;

namespace {

bool is_set(const std::string& mark) { return !mark.empty() && mark != "0"; }

// "yyyymmdd" as "yyyy/mm/dd"; other texts unchanged.
std::string slashed_date(const std::string& date) {
    if (date.size() != 8) return date;
    return date.substr(0, 4) + "/" + date.substr(4, 2) + "/" + date.substr(6, 2);
}

std::string int_text(const std::string& text) { return std::to_string(to_int_trim(text)); }

}  // namespace

bool QueryInfo::basic_stock_record(const std::string& line) {
    SplitListPtr f = split_fields(line, 34);
    if (!f) return false;
    const std::string& id = field(*f, 0);
    const std::string name = trim_blanks(field(*f, 1));
    const std::string& market = field(*f, 2);
    StockBase* base = MyStockBase::instance();
    auto record = std::make_unique<NameValue>();
    if (market == "S" || market == "O") {
        record->set("MT", market == "S" ? "1" : "2");
    } else if (market == "E") {
        // An emerging stock only renames a stored one, unless the quote
        // server's emerging data failed and the table stands in for it.
        if (base->set_value(id, "stock_name", name)) return true;
        if (!emg_from_t30) return true;
    } else {
        return true;
    }
    record->set("stock_id", id);
    record->set("stock_name", name);
    if (MyGVar::instance()->get("INFO_BASIC") != "Y") {
        record->set("yClose", price_text(field(*f, 3)));
        record->set("Up", price_text(field(*f, 4)));
        record->set("Dn", price_text(field(*f, 5)));
    }
    const std::string& settype = field(*f, 6);
    record->set("settype", settype);
    if (is_set(settype)) full_t30 += id + ",";
    static const char* const keys[] = {"stock_class", "ind_sub_code", "can_mbs", "crmark", "dbmark", "mb01", "ms01",
                                       "mb02",        "ms02",         "mb03",    "ms03",   "mb05",   "ms05", "mark_m"};
    for (std::size_t i = 0; i < 14; ++i) record->set(keys[i], field(*f, 7 + i));
    static const char* const tail[] = {"lastQ", "mbQ01", "msQ01", "mbQ02", "msQ02", "mbQ03",
                                       "msQ03", "mbQ05", "msQ05", "mb00",  "ms00",  "mbQ00"};
    for (std::size_t i = 0; i < 12; ++i) record->set(tail[i], field(*f, 22 + i));
    if (f->size() >= 35) record->set("msQ00", field(*f, 34));
    base->insert_data(record.release(), 0);

    const std::string& date = field(*f, 21);
    if (t30_max_date < date) {
        MyGVar::instance()->set("T30_date", date);
        t30_max_date = date;
    }
    return true;
}

bool QueryInfo::basic_fo_record(const std::string& line) {
    SplitListPtr f = split_fields(line, 11);
    if (!f) return false;
    StockBase* base = MyStockBase::instance();
    auto record = std::make_unique<NameValue>();
    record->set("MT", "3");
    const std::string comn = trim_blanks(field(*f, 0));
    record->set("comn", comn);
    const std::string cp = trim_blanks(field(*f, 3));
    const bool option = cp == "C" || cp == "P";
    std::string strike;
    record->set("FO", option ? "O" : "F");
    record->set("item_type", option ? "權" : "期");
    record->set("CP", option ? cp : "");
    if (option) strike = trim_blanks(field(*f, 4));
    const std::string month = trim_blanks(field(*f, 2));
    record->set("yyyymm", month);
    const std::string id = base->make_fo_code(comn, month, strike, option ? cp : "");
    record->set("stock_id", id);
    record->set("eprice", base->fo_price_text(id, -1));
    record->set("fee", field(*f, 9));
    record->set("tax", field(*f, 10));
    if (f->size() >= 12) record->set("cvalue", field(*f, 11));
    if (f->size() >= 13) record->set("lastQ", field(*f, 12));
    if (f->size() >= 14 && is_set(field(*f, 13))) record->set("nPB", field(*f, 13));
    base->insert_data(record.release(), 1);  // update only: the quote server brings the instruments
    return true;
}

bool QueryInfo::t30_record(const std::string& line, bool otc) {
    SplitListPtr f = split_fields(line, otc ? 19 : 18);
    if (!f) return false;
    if (slashed_date(field(*f, 4)) == t30_chk_date) ++(otc ? t30_otc_cnt : t30_tse_cnt);
    auto record = std::make_unique<NameValue>();
    const std::string& id = field(*f, 0);
    record->set("stock_id", id);
    const std::string& settype = field(*f, 5);
    record->set("settype", settype);
    if (is_set(settype)) (otc ? full_otc : full_tse) += id + ",";
    const std::string& mark_w = field(*f, 6);
    record->set("mark_w", mark_w);
    if (is_set(mark_w)) all_mark_w += id + ",";
    record->set("mark_p", field(*f, 7));
    if (field(*f, 7) == "1") all_mark_p += id + ",";
    record->set("mark_l", field(*f, 8));
    if (field(*f, 8) == "1") all_mark_l += id + ",";
    record->set("match_interval", field(*f, 13));
    record->set("order_limit", int_text(field(*f, 14)));
    record->set("orders_limit", int_text(field(*f, 15)));
    record->set("prepay_rate", field(*f, 16));
    record->set("mark_s", field(*f, 17));
    if (!otc) {
        if (f->size() >= 28) record->set("cdAG", field(*f, 27));
        const std::string& kind = field(*f, 18);
        if (f->size() >= 19 && kind.size() >= 3 && kind[2] == '3') record->set("mark_CN", "Y");
    } else {
        record->set("stk_mark", field(*f, 18));
        if (f->size() >= 29) record->set("cdAG", field(*f, 28));
    }
    MyStockBase::instance()->insert_data(record.release(), 0);
    return true;
}

bool QueryInfo::t32_record(const std::string& line) {
    SplitListPtr f = split_fields(line, 6);
    if (!f) return false;
    auto record = std::make_unique<NameValue>();
    record->set("stock_id", field(*f, 0));
    record->set("trade_unit", field(*f, 1));
    record->set("currency", field(*f, 2));
    record->set("currency_name", field(*f, 3));
    record->set("warning_price_high", price_text(field(*f, 4)));
    record->set("warning_price_low", price_text(field(*f, 5)));
    MyT32::instance()->set(record.release());
    return true;
}

bool QueryInfo::t45_record(const std::string& line) {
    SplitListPtr f = split_fields(line, 3);
    if (!f) return false;
    const std::string id = trim_blanks(field(*f, 0));
    static const char* const keys[] = {"ETF", "TW50", "TW51", "TW52", "MSCI"};
    StockGroup* groups = MyStockGroup::instance();
    for (std::size_t i = 0; i < 5 && 2 + i < f->size(); ++i) {
        const std::string& value = field(*f, 2 + i);
        MyStockBase::instance()->set_value(id, keys[i], value);
        if (value != "Y") continue;
        std::string members = groups->get_stock_data(keys[i]);
        // A plain substring test, as the group lists are searched elsewhere.
        if (!contains(members, id)) groups->set_stock(keys[i], members + id + ",", "");
    }
    return true;
}

bool QueryInfo::t78_record(const std::string& line) {
    SplitListPtr f = split_fields(line, 10);
    if (!f) return false;
    const std::string& id = field(*f, 0);
    if (id.empty()) return true;
    NameValue* record = MyStockBase::instance()->get(id, false, 0);
    if (!record) {
        log(" T78's id not in T30, id= " + id + "\n");
        return true;
    }
    struct Mark {
        const char* key;
        const char* letter;
        std::string* list;
    };
    const Mark marks[] = {{"mark_w", "處", &all_mark_w},
                          {"mark_p", "注", &all_mark_p},
                          {"mark_l", "限", &all_mark_l},
                          {"mark_t", "異", &all_mark_t},
                          {"mark_u", "特", &all_mark_u}};
    std::string letters;
    for (std::size_t i = 0; i < 5; ++i) {
        const std::string value = trim_blanks(field(*f, 1 + i));
        record->set(marks[i].key, value);
        if (is_set(value)) letters += marks[i].letter;
    }
    record->set("t78_str", letters);
    record->set("match_interval", trim_blanks(field(*f, 6)));
    record->set("order_limit", int_text(field(*f, 7)));
    record->set("orders_limit", int_text(field(*f, 8)));
    record->set("prepay_rate", trim_blanks(field(*f, 9)));
    for (std::size_t i = 0; i < 5; ++i) {
        if (!is_set(trim_blanks(field(*f, 1 + i)))) continue;
        std::string& list = *marks[i].list;
        if (!contains("," + list, "," + id + ",")) list += id + ",";
    }
    return true;
}

bool QueryInfo::stock_margin_record(const std::string& line) {
    SplitListPtr f = split_fields(line, 18);
    if (!f) return false;
    auto record = std::make_unique<NameValue>();
    const std::string branch = trim_blanks(field(*f, 0));
    const std::string fno = trim_blanks(field(*f, 1));
    const std::string id = trim_blanks(field(*f, 2));
    record->set("branchid", branch);
    record->set("fno", fno);
    record->set("stock_id", id);
    static const char* const keys[] = {
            "trans_date",    "mb_flag",       "ms_flag",           "mbQ",           "msQ",           "mbR",
            "msR",           "ag_flag",       "stop_repay_tack_e", "mb_stop_bdate", "mb_stop_edate", "b3_ctl_code",
            "ms_stop_bdate", "ms_stop_edate", "trade_unit"};
    for (std::size_t i = 0; i < 15; ++i) record->set(keys[i], field(*f, 3 + i));
    if (f->size() >= 19) record->set("trade_nation", field(*f, 18));
    const std::string key = branch + fno + id;
    if (key.size() >= 10 && key.size() <= 12) {
        MyStockMargin::instance()->set(key, record.release());
    } else {
        log_line(" stock_margin_tbl, key= " + key + ", ==== \n");
    }
    return true;
}
