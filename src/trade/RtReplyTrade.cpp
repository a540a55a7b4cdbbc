// The trade merge (one fill into TRADEHIST, TRADE, the sums, the inventory
// and its order) and the day-trade pairing of the TRADE rows.
#include "account/AGInfo.h"
#include "account/AccInfo.h"
#include "account/AccountHooks.h"
#include "account/DepInfo.h"
#include "account/Market.h"
#include "account/Money.h"
#include "account/RateInfo.h"
#include "account/SumTrade.h"
#include "core/Helpers.h"
#include "trade/ReplyText.h"
#include "trade/RtReply.h"

#include <algorithm>
#include <cstdio>

namespace {

std::string fixed0(double x) { return account::fixed_text(x, 0); }

// The leg key of a margin list starts with the price + 1000000 as eight
// characters ("00012.50" for 12.5), so that legs sort by price.
std::string margin_leg_price(const std::string& price) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", account::decimal(price) + 1000000.0);
    return trade::tail(buf, 8);
}

bool priced_trade_type(const std::string& t) { return t == "現" || t == "零" || t == "資" || t == "券"; }

}  // namespace

bool RtReply::add_trade(std::unique_ptr<NameValue>& row) {
    if (!trade_lock.enter()) return false;
    struct Leave {
        trade::MergeLock& l;
        ~Leave() { l.leave(); }
    } leave{trade_lock};
    if (!row) return false;
    // From here the book owns the row: stored, or dropped as a duplicate.
    std::unique_ptr<NameValue> fill = std::move(row);
    if (isClearData) {
        add_trade_log.write(trade::hms() + " add_trade .isClearData.. return \n");
        return true;
    }

    std::string acc_mix = fill->get("acc_mix");
    const std::string prefix = trade::head(acc_mix.empty() ? fill->get("bracc") : acc_mix, 4);
    const std::string ttid = fill->get("trade_tid_no");
    const std::string br_ttid_no = prefix + trade::head(ttid, 5);
    const std::string qty_text = fill->get("deal_quantity");
    const std::string price_text = fill->get("trade_price");

    const std::string uno = fill->get("uno");
    if (tradehist_map.count(uno)) {
        if (add_trade_log.is_open())
            trade_log(" TH (OLD), key= " + uno + ", id = " + fill->get("stock_id") + ", ttid_no= " + ttid +
                      ", from= " + fill->get("from"));
        return true;
    }
    if (!MySumTrade::instance()->fits(fill.get())) {
        // Quantities or prices whose sums leave 64 bits are no real fill:
        // the row is refused whole and stays the caller's.
        const std::string line = trade::hms() + " add_trade refused, sums out of range, key= " + uno +
                                 ", quan= " + qty_text + ", pri= " + price_text + "\n";
        reply_log.write(line);
        write_file_text("log/Exception.log", account::local_ymd() + " " + line, 1);
        fill->set("agQ", "0");
        row = std::move(fill);
        return false;
    }
    NameValue* hist = fill.get();
    // The fill's own pairs, set in one go: what the forms get, then what the
    // sums and the inventory read.
    auto& W = trade_pairs;
    W.clear();
    W.emplace_back("agQ", "0");
    W.emplace_back("seq", std::to_string(++trade_seq));
    W.emplace_back("AddUpd", "A");
    hist->set_all(W);
    tradehist_map[uno] = std::move(fill);
    notify("TRADEHIST", hist);
    MySumTrade::instance()->add_trade(hist);
    const double amount = account::decimal(qty_text) * account::decimal(price_text);
    W.clear();
    W.emplace_back("reply_quan", "0");
    W.emplace_back("odr_quan", "0");
    W.emplace_back("tra_quan", qty_text);
    W.emplace_back("tra_pri", price_text);
    W.emplace_back("tAmt", fixed0(amount));
    hist->set_all(W);
    // The TRADE row and the holding start as copies of the fill: they share
    // its pairs and keep only what they set themselves.
    hist->share();
    const bool isChkDep = MyDepInfo::instance()->reply_update(hist);

    if (br_ttid_no.size() == 9) {
        deal_qty_map[br_ttid_no] += account::decimal(qty_text);
        deal_amt_map[br_ttid_no] += amount;
    }
    if (add_trade_log.is_open())
        trade_log(" TH (NEW), key= " + uno + (isChkDep ? ", isChkDep = T" : ", isChkDep = F") +
                  ", id = " + hist->get("stock_id") + ", ttid= " + br_ttid_no + ", sp= 0, pri= " + price_text +
                  ", quan= " + qty_text + ", ttid_no= " + ttid + ", from= " + hist->get("from"));

    // One TRADE row per order and price: probe the slots of the order.
    NameValue* trow = nullptr;
    std::string key;
    for (int slot = 0;; ++slot) {
        key = br_ttid_no + std::to_string(slot);
        if (add_trade_log.is_open())
            trade_log(" notify dep, cnt= " + std::to_string(slot) + ", done= false, , T' key_no= " + key);
        auto it = trade_map.find(key);
        if (it == trade_map.end() || !it->second) {
            // The fill's pairs copied whole (not pair by pair); the row
            // keeps none of the fill's attached pointers or id.
            auto fresh = std::make_unique<NameValue>(*hist);
            fresh->set_data(nullptr);
            fresh->set_data2(nullptr);
            fresh->id.clear();
            fresh->set("AddUpd", "A");
            trow = fresh.get();
            trade_map[key] = std::move(fresh);
            if (add_trade_log.is_open())
                trade_log(" (NF), ret= -1, tQ= " + trow->get("deal_quantity") + ", tP= " + trow->get("trade_price") +
                          ", amt= " + trow->get("tAmt") + ", ttid_no= " + key);
            break;
        }
        NameValue* t = it->second.get();
        t->set("AddUpd", "U");
        if (t->get("trade_price") == price_text) {
            t->set("deal_quantity",
                   account::num(trade::quantity_of(t->get("deal_quantity")) + trade::quantity_of(qty_text)));
            t->set("tAmt", fixed0(account::decimal(t->get("tAmt")) + account::decimal(hist->get("tAmt"))));
            if (add_trade_log.is_open())
                trade_log(" (F), nV' tP= " + t->get("trade_price") + ", tQ= " + t->get("deal_quantity") +
                          ", sp= " + std::to_string(slot) + ", nVal' tP= " + price_text + ", amt= " + t->get("tAmt") +
                          ", nV ttid_no= " + t->get("trade_tid_no") + ", nVal ttid_no= " + ttid);
            trow = t;
            break;
        }
    }
    // The TRADE row names its order and slot ("A1234" + "0", "1", ... "10").
    // Cut from the key after the branch, so that slots of two digits keep
    // naming their order.
    if (prefix.size() == 4 && br_ttid_no.size() == 9)
        trow->set("trade_tid_no", key.substr(4));
    else if (key.size() == 6)
        trow->set("trade_tid_no", key);
    trow->set("r_key", trade::head(trow->get("bracc"), 4) + trow->get("trade_date") + trow->get("stock_id") +
                               trow->get("trade_tid_no") + trow->get("trade_price"));

    if (isChkDep) {
        if (!file_day_trade(trow)) cost_and_dispatch(trow);
    } else if (!priced_trade_type(trow->get("trade_type"))) {
        // The inventory keeps no holdings of this trade type, but the fill
        // is still the customer's trade of the day: show it, uncosted.
        if (add_trade_log.is_open())
            trade_log(" add_trade, trade_type= " + trow->get("trade_type") + " not priced, key= " + key);
        notify("TRADE", trow);
    }
    update_order_from_fills(trow, hist, br_ttid_no);
    // Kept for the day: pack what the TRADE row set over the fill's pairs.
    trow->share();
    return true;
}

void RtReply::cost_and_dispatch(NameValue* trade_row) {
    MyRateInfo::instance()->cal_trade(trade_row, 0);
    notify("TRADE", trade_row);
}

// Files the TRADE row into its day-trade list and pairs the lists; false
// when the row was not paired (the caller then costs it).
bool RtReply::file_day_trade(NameValue* trow) {
    std::string acc_mix = trow->get("acc_mix");
    const std::string acc = acc_mix.empty() ? trow->get("bracc") : account::acc_key(acc_mix);
    const std::string stock = trow->get("stock_id");
    const std::string type = trow->get("trade_type");
    const std::string side = trow->get("buy_sell");
    std::string list;
    if (type == "資" && side == "買") {
        list = "MB";
    } else if (type == "券" && side == "賣") {
        list = "MS";
    } else if (type == "現") {
        const bool account_ok = MyAccInfo::instance()->get_value(acc, "cdAG") == "Y";
        const std::string s = account::stock_value(stock, "cdAG");
        if (account_ok && (s == "Y" || s == "X")) list = side == "買" ? "CB" : side == "賣" ? "CS" : "";
    }
    if (list.empty()) return false;
    const bool margin = list[0] == 'M';
    AG_Map& legs = AGmap[acc + stock + list];
    trow->set("agQ", "0");
    std::string leg = margin ? margin_leg_price(trow->get("trade_price")) : trade::head(trow->get("trade_time"), 8);
    legs[leg + trow->get("trade_tid_no")] = trow;
    if (!do_ag(acc, stock, margin)) return false;
    add_trade_log.write(trade::hms() + " do_ag, acc= " + acc + ", id= " + stock + "\n");
    return true;
}

void RtReply::update_order_from_fills(NameValue* trow, NameValue* hist, const std::string& br_ttid_no) {
    // The order's trade_tid_no is its five-character id and "0".
    const std::string key = br_ttid_no.size() == 9 ? br_ttid_no + "0" : std::string();
    auto idx = key.empty() ? ttid_uno_map.end() : ttid_uno_map.find(key);
    const std::string unique_no = idx == ttid_uno_map.end() ? std::string() : idx->second;
    if (add_trade_log.is_open())
        trade_log(" add_trade -> find order nV, key_no= " + key + ", un_no= " + unique_no +
                  (unique_no.empty() ? ", ret= -1" : ", ret= 0"));
    if (unique_no.empty()) {
        if (add_trade_log.is_open()) trade_log(" add_trade -> TH unbound , nV_str =" + trow->to_text());
        return;
    }
    auto q = deal_qty_map.find(br_ttid_no);
    auto a = deal_amt_map.find(br_ttid_no);
    const double totQ = q == deal_qty_map.end() ? 0 : q->second;
    const double totAmt = a == deal_amt_map.end() ? 0 : a->second;
    NameValue* order = get_record("ORDER", unique_no);
    if (add_trade_log.is_open())
        trade_log(std::string(" add_trade -> All_order.find, ret= ") +
                  (order ? "0, nVo is find " : "-1, nVo is not find ") + ", totQ=" + fixed0(totQ) +
                  ", totAmt=" + fixed0(totAmt));
    if (!order || totQ <= 0 || totAmt <= 0 || order->get("response_code") == "S1") return;
    order->set("trade_price", account::fixed_text(totAmt / totQ, 2));
    order->set("deal_quantity", fixed0(totQ));
    int64_t rest = trade::quantity_of(order->get("quantity")) - account::trunc_whole(totQ) -
                   trade::quantity_of(order->get("delete_quantity"));
    order->set("rst_quan", account::num(rest < 0 ? 0 : rest));
    if (order->get("item_type") == "定價") {
        trow->set("item_type", "定價");
        hist->set("item_type", "定價");
    }
    order->set("AddUpd", "UT");
    notify("ORDER", order);
    if (add_order_log.is_open())
        order_log(" add_trade -> notify(UT), un_no= " + unique_no + ", key_no= " + trow->get("trade_tid_no") +
                  ", avg_p= " + order->get("trade_price"));
}

bool RtReply::do_ag(const std::string& acc, const std::string& stock, bool margin) {
    if (acc.empty() || stock.empty()) return false;
    auto b = AGmap.find(acc + stock + (margin ? "MB" : "CB"));
    auto s = AGmap.find(acc + stock + (margin ? "MS" : "CS"));
    if (b == AGmap.end() || s == AGmap.end() || b->second.empty() || s->second.empty()) return false;
    SumTrade* sums = MySumTrade::instance();
    const int64_t buy_sum = sums->get(acc + stock + (margin ? "資bQ" : "現bQ"));
    const int64_t sell_sum = sums->get(acc + stock + (margin ? "券sQ" : "現sQ"));
    if (margin && add_trade_log.is_open())
        trade_log(" do_ag, acc= " + acc + ", id= " + stock + ", mbQ= " + account::num(buy_sum) +
                  ", msQ= " + account::num(sell_sum));
    if (buy_sum <= 0 || sell_sum <= 0) return false;

    std::vector<NameValue*> buys, sells;
    for (auto& [k, r] : b->second) buys.push_back(r);
    for (auto& [k, r] : s->second) sells.push_back(r);
    // Cash pairs the earliest sell with the earliest buy; margin the dearest
    // short sale with the cheapest margin buy.
    if (margin) std::reverse(sells.begin(), sells.end());
    for (NameValue* r : buys) r->set("agQ", "0");
    for (NameValue* r : sells) r->set("agQ", "0");

    AGInfo* ag = MyAGInfo::instance();
    if (margin && add_trade_log.is_open()) trade_log(" AG: reset, acc= " + acc + ", id= " + stock);
    const bool reset = ag->reset(acc, stock, margin);
    if (add_trade_log.is_open()) {
        if (margin)
            trade_log(std::string(" AG: reset, ") + (reset ? "done = true" : "done = false"));
        else
            trade_log(std::string(" AG: reset(false)... ") + (reset ? "done " : "") + " , acc= " + acc +
                      ", id= " + stock);
    }

    RateInfo* rate = MyRateInfo::instance();
    auto add_ag = [](NameValue* r, int64_t q) { r->set("agQ", account::num(trade::quantity_of(r->get("agQ")) + q)); };
    std::size_t bi = 0, si = 0;
    int64_t brem = buys.empty() ? 0 : trade::quantity_of(buys[0]->get("deal_quantity"));
    int64_t srem = sells.empty() ? 0 : trade::quantity_of(sells[0]->get("deal_quantity"));
    auto next_buy = [&] {
        ++bi;
        brem = bi < buys.size() ? trade::quantity_of(buys[bi]->get("deal_quantity")) : 0;
    };
    auto next_sell = [&] {
        ++si;
        srem = si < sells.size() ? trade::quantity_of(sells[si]->get("deal_quantity")) : 0;
    };
    while (bi < buys.size() && si < sells.size()) {
        NameValue* buy = buys[bi];
        NameValue* sell = sells[si];
        if (!margin && !(sell->get("trade_time") > buy->get("trade_time"))) {
            rate->cal_trade(sell, 0);
            next_sell();
            continue;
        }
        if (brem == srem) {
            add_ag(buy, srem);
            add_ag(sell, srem);
            rate->cal_trade(buy, 0);
            rate->cal_trade(sell, 0);
            ag->set(srem, buy, sell);
            next_buy();
            next_sell();
        } else if (srem < brem) {
            add_ag(buy, srem);
            add_ag(sell, srem);
            brem -= srem;
            rate->cal_trade(sell, 0);
            ag->set(srem, buy, sell);
            next_sell();
        } else {
            add_ag(buy, brem);
            add_ag(sell, brem);
            srem -= brem;
            rate->cal_trade(buy, 0);
            ag->set(brem, buy, sell);
            next_buy();
        }
    }
    for (; bi < buys.size(); ++bi) rate->cal_trade(buys[bi], 0);
    for (; si < sells.size(); ++si) rate->cal_trade(sells[si], 0);
    notify("TRADE", buys.back());
    return true;
}
