#include "account/SumTrade.h"

#include "account/AccountHooks.h"
#include "account/Market.h"
#include "account/Money.h"

using account::num;

SumTrade::SumTrade() {
    quiet = account::setting_on("DEBUG_SUM_AG");
    if (account::setting_on("DEBUG_SUM")) log.open_day_exact("_SumTrade.log", " ========= begin ============= \n");
}

int64_t SumTrade::get(const std::string& key) const {
    auto it = sums.find(key);
    return it == sums.end() ? 0 : it->second;
}

void SumTrade::add(const std::string& key, int64_t a, int64_t b) {
    if (key.empty()) return;
    auto it = sums.find(key);
    bool known = it != sums.end();
    int64_t v = a * b + (known ? it->second : 0);
    sums[key] = v;
    if (!parked) log.write((known ? " " : "(N) ") + key + " = " + num(v) + ", ");
}

void SumTrade::set_figure(const std::string& acc, const std::string& stock, const std::string& name, int64_t f) {
    int64_t old = get(acc + stock + name);
    sums[acc + stock + name] = f;
    add(acc + name, f - old, 1);
}

void SumTrade::add_trade(NameValue* t) {
    if (!t) return;
    std::string acc = account::acc_key(t->get("acc_mix"));
    std::string stock = t->get("stock_id");
    std::string type = t->get("trade_type");
    std::string side = t->get("buy_sell");
    int64_t unit = type == "零" ? 1 : account::trade_unit(stock);
    int64_t qty = account::whole(t->get("deal_quantity"));
    double price = account::decimal(t->get("trade_price"));
    int64_t amount = account::trunc_whole(static_cast<double>(qty) * static_cast<double>(unit) * price);
    if (qty == 0) {
        log.write(account::local_hms() + " acc = " + acc + ", id = " + stock + ", type = " + type + side +
                  ", dealQ = 0  \n");
        return;
    }
    log.write(account::local_hms() + " acc = " + acc + ", id = " + stock + ", type = " + type + side +
              ", Q= " + num(qty) + ", Amt= " + num(amount) + ", ");
    std::string amt_sfx, qty_sfx;
    if (side == "買") {
        amt_sfx = "bAmt";
        qty_sfx = "bQ";
    } else if (side == "賣") {
        amt_sfx = "sAmt";
        qty_sfx = "sQ";
    }
    parked = quiet;
    add(acc + "totAmt", amount, 1);
    add(acc + stock + "totQ", qty, 1);
    add(acc + stock + "totAmt", amount, 1);
    add(acc + stock + type + qty_sfx, qty, 1);
    add(acc + stock + type + amt_sfx, amount, 1);
    parked = false;

    bool margin_sale = type == "資" && side == "賣";
    bool short_cover = type == "券" && side == "買";
    if (margin_sale || short_cover) {
        std::string name = margin_sale ? "PbMbr" : "PbMsr";
        std::string etf = account::stock_value(stock, "ETF");
        std::string qkey = acc + stock + type + qty_sfx;
        int64_t S = get(qkey);
        if (S < 1) {
            log.write(acc + name + (margin_sale ? " = 0 (" : " = 0 ( ") + qkey + " not found), ");
        } else {
            // The side's figure is its cumulative amount: S shares at the
            // side's average price.
            int64_t side_amount = get(acc + stock + type + amt_sfx);
            int64_t F = account::round_whole(static_cast<double>(S) * static_cast<double>(side_amount) /
                                             static_cast<double>(S));
            if (margin_sale) F = (F + 999) / 1000 * 1000;
            set_figure(acc, stock, name, F);
            if (etf != "Y") set_figure(acc, stock, name + "_N", F);
        }
    }
    log.write("\n");
}
