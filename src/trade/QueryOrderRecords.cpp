// The order table and the trade history table: each line becomes one row of
// the order book, keyed and formed exactly as the reply feed forms its rows,
// so that a table row and a feed record of the same order or trade meet in
// one book entry.
#include "account/AccInfo.h"
#include "core/Helpers.h"
#include "stores/StockBase.h"
#include "stores/T32.h"
#include "trade/QueryInfo.h"
#include "trade/QueryText.h"
#include "trade/RtReply.h"

using namespace trade::qtext;

namespace {

std::string whole(double value) { return fixed(value, 0); }

// The market type of a row: fixed-price ("5") and intraday odd-share ("C")
// rows take the stock's own market type.
std::string market_type(const std::string& code, const std::string& stock_id) {
    if (code == "5" || code == "C") return MyStockBase::instance()->get_value(stock_id, "MT");
    return code;
}

// The first kind character the trade text holds, else the text itself.
std::string trade_kind(const std::string& text) {
    for (const char* kind : {"現", "資", "券", "零", "改"})
        if (contains(text, kind)) return kind;
    return text;
}

std::string odd_share_item(const std::string& market) {
    if (market == "C") return "盤中零股";
    if (market == "6") return "零股";
    return "盤後零股";
}

// A quantity of the service in whole units (thousands of shares) as shares
// of the stock's own trading unit.
std::string unit_shares(const std::string& text, int unit) { return whole(to_int_trim(text) * 0.001 * unit); }

std::string acc_mix_of(const std::string& bracc) { return MyAccInfo::instance()->get_value(bracc, "acc_mix"); }

}  // namespace

bool QueryInfo::order_record(const std::string& line) {
    SplitListPtr f = split_to_list(line, ",");
    if (!f) return false;
    if (f->size() < 30) {
        append_private_log("error_o_tbl.log",
                           "lst->cnt = " + std::to_string(f->size()) + ", val = " + masked_fields(line) + "### ");
        return false;
    }
    auto row = std::make_unique<NameValue>();
    row->set("place_date", field(*f, 13));
    row->set("expire_date", field(*f, 10));
    const std::string& account_text = field(*f, 1);
    const std::string bracc = account_key(account_text);
    row->set("bracc", bracc);
    row->set("acc_mix", acc_mix_of(bracc));
    const std::string& order_number = field(*f, 0);
    row->set("order_number", order_number);
    row->set("unique_no", bracc + order_number);
    if (account_branch(account_text) != field(*f, 2))
        append_private_log("branchid_not_match.log", "order_tbl, order_number= " + order_number + "\r\n");

    row->set("agent_id", field(*f, 3));
    row->set("source", trim_blanks(field(*f, 4)));
    row->set("source_no", field(*f, 5));
    const std::string& stock_id = field(*f, 7);
    row->set("stock_id", stock_id);
    const std::string market = trim_blanks(field(*f, 6));
    row->set("MT", market_type(market, stock_id));
    row->set("quoted_price", price_text(field(*f, 8)));

    const std::string& kind_text = field(*f, 11);
    std::string strategy = field(*f, 12);
    if (contains(kind_text, "零") || market == "C") {
        row->set("trade_unit", "1");
        row->set("quantity", std::to_string(to_int_trim(field(*f, 9))));
        row->set("delete_quantity", std::to_string(to_int_trim(field(*f, 19))));
        row->set("deal_quantity", std::to_string(to_int_trim(field(*f, 20))));
        row->set("item_type", odd_share_item(market));
    } else {
        const int unit = MyT32::instance()->get_trade_unit(stock_id);
        row->set("trade_unit", std::to_string(unit));
        row->set("quantity", unit_shares(field(*f, 9), unit));
        row->set("delete_quantity", unit_shares(field(*f, 19), unit));
        row->set("deal_quantity", unit_shares(field(*f, 20), unit));
        if (market == "5") {
            row->set("item_type", "定價");
            strategy = "收盤價";
        } else {
            row->set("item_type", "整股");
        }
    }
    row->set("trade_type", trade_kind(kind_text));
    if (contains(kind_text, "買"))
        row->set("buy_sell", "買");
    else if (contains(kind_text, "賣"))
        row->set("buy_sell", "賣");

    row->set("price_strategy", strategy);
    row->set("place_time", part(field(*f, 14), 0, 8));
    row->set("place_status", field(*f, 15));
    row->set("commit_date", field(*f, 16));
    row->set("commit_time", field(*f, 17));
    row->set("response_msg", trim_blanks(field(*f, 18)));
    row->set("new_man_flag", field(*f, 21));
    row->set("group_no", field(*f, 22));
    row->set("foreign_flag", field(*f, 24));
    row->set("response_code", field(*f, 25));
    row->set("keyin_id", field(*f, 27));
    if (f->size() > 30) row->set("order_tid", field(*f, 30));
    row->set("tid_no", normalise_tid(trim_blanks(field(*f, 23) + field(*f, 26))));
    row->set("trade_tid_no", normalise_tid(trim_blanks(field(*f, 28) + field(*f, 29))));
    if (f->size() > 34) {
        row->set("can_cancel", trim_blanks(field(*f, 31)));
        row->set("cdag_flag", trim_blanks(field(*f, 32)));
        row->set("odr_cond", order_condition(field(*f, 33)));
        row->set("price_type", trim_blanks(field(*f, 34)));
    }
    row->set("from", "query");
    // The book takes the row or leaves it (marked "kill") to be freed here.
    MyRtReply::instance()->add_order(row);
    return true;
}

bool QueryInfo::trade_hist_record(const std::string& line) {
    SplitListPtr f = split_fields(line, 14);
    if (!f) return false;
    auto row = std::make_unique<NameValue>();
    row->set("branchid", field(*f, 0));
    const std::string& account_text = field(*f, 2);
    const std::string bracc = account_key(account_text);
    row->set("bracc", bracc);
    const std::string acc_mix = acc_mix_of(bracc);
    row->set("acc_mix", acc_mix);
    row->set("transation_no", field(*f, 1));
    if (account_branch(account_text) != field(*f, 0))
        append_private_log("branchid_not_match.log", "trade_hist_tbl, transation_no= " + field(*f, 1) + "\r\n");

    const std::string& stock_id = field(*f, 4);
    row->set("stock_id", stock_id);
    const std::string market = trim_blanks(field(*f, 3));
    row->set("MT", market_type(market, stock_id));

    const std::string& kind_text = field(*f, 5);
    row->set("trade_type", trade_kind(kind_text));
    std::string side;
    if (contains(kind_text, "買") || contains(kind_text, "B"))
        side = "買";
    else if (contains(kind_text, "賣") || contains(kind_text, "S"))
        side = "賣";
    row->set("buy_sell", side);
    row->set("trade_number", field(*f, 6));

    if (contains(kind_text, "零") || market == "C") {
        row->set("deal_quantity", std::to_string(to_int_trim(field(*f, 7))));
        row->set("item_type", odd_share_item(market));
        row->set("trade_type", "零");
        row->set("trade_unit", "1");
    } else {
        const int unit = MyT32::instance()->get_trade_unit(stock_id);
        row->set("trade_unit", std::to_string(unit));
        row->set("deal_quantity", unit_shares(field(*f, 7), unit));
        row->set("item_type", market == "5" ? "定價" : "整股");
    }
    row->set("trade_price", price_text(field(*f, 8)));
    row->set("trade_date", field(*f, 9));
    row->set("trade_time", field(*f, 10));
    row->set("split_number", field(*f, 13));

    const std::string trade_tid = trim_blanks(field(*f, 11) + field(*f, 12));
    const std::string trade_tid_no = normalise_tid(trade_tid);
    row->set("trade_tid_no", trade_tid_no);
    if (f->size() >= 16) {
        row->set("tid_no", normalise_tid(trim_blanks(field(*f, 14)) + trim_blanks(field(*f, 15))));
    } else {
        // A short line names no order terminal id: the book knows it from
        // the order row with the same trade terminal id.
        const std::string key = part(acc_mix, 0, 4) + trade_tid;
        const std::string tid = tid_from_book(MyRtReply::instance()->lookup_no(key, 0));
        row->set("tid_no", tid);
        log_line(" trade_hist_tbl , key(br+ttid)= " + key + ", tid_no= " + tid + "\n");
    }
    const std::string recno = trim_blanks(field(*f, 1));
    row->set("recno", recno);
    std::string uno = trim_blanks(bracc + stock_id);
    uno = trim_blanks(uno + trade_tid_no + side) + recno;
    row->set("uno", uno);
    if (f->size() >= 20) {
        row->set("cdag_flag", trim_blanks(field(*f, 16)));
        row->set("currency", trim_blanks(field(*f, 17)));
        row->set("odr_cond", order_condition(field(*f, 18)));
        row->set("price_type", trim_blanks(field(*f, 19)));
    }
    row->set("from", "query");
    // A row the book leaves (sums no real line reaches) makes the line malformed.
    if (!MyRtReply::instance()->add_trade(row) && row) {
        append_private_log("error_t_tbl.log", "trade_hist_tbl refused, val = " + masked_fields(line) + "### ");
        return false;
    }
    return true;
}
