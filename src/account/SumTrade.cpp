/*
 * Keeps running 64-bit totals of trades in one map, under keys joined from account, stock, trade
 * type and a suffix. counts_of turns a trade into five keys with their growth and checks that
 * every sum can take it; fits stops there, while add_trade goes on to store them through
 * add_found. For a margin sale or a short cover, add_trade then derives a figure from the new
 * totals, and set_figure stores it for the stock and carries the change into the account.
 */
#include "account/SumTrade.h"

#include "account/AccountHooks.h"
#include "account/Market.h"
#include "account/Money.h"
#include "core/Helpers.h"

#include <cmath>
#include <utility>

using account::num;

SumTrade::SumTrade() {
    // DEBUG_SUM opens the log; DEBUG_SUM_AG only keeps the five sums of each trade out of it.
    quiet = account::setting_on("DEBUG_SUM_AG");
    if (account::setting_on("DEBUG_SUM")) log.open_day_exact("_SumTrade.log", " ========= begin ============= \n");
}

int64_t SumTrade::get(const std::string& key) const { return get_view(key); }

// A missing key reads as 0 and is not created, so it looks the same as a sum that came to 0.
int64_t SumTrade::get_view(std::string_view key) const {
    auto it = sums.find(key);
    return it == sums.end() ? 0 : it->second;
}

bool SumTrade::add(const std::string& key, int64_t a, int64_t b) { return add_view(key, a, b); }

// Adds a x b to the sum: 500 with a = 3 and b = 200 becomes 1100. An empty key counts as done and
// stores nothing.
bool SumTrade::add_view(std::string_view key, int64_t a, int64_t b) {
    if (key.empty()) return true;
    auto it = sums.find(key);
    return add_found(key, it == sums.end() ? nullptr : &it->second, a, b);
}

bool SumTrade::add_found(std::string_view key, int64_t* value, int64_t a, int64_t b) {
    if (key.empty()) return true;
    // A key stored since it was looked up (the same key twice in one trade)
    // is looked up again.
    if (!value) {
        // With an empty stock, the account's and the stock's "totAmt" are one key, and both
        // lookups may have come back null. The second addition must find what the first stored, as
        // emplace leaves an existing entry alone and the amount would be lost.
        auto it = sums.find(key);
        if (it != sums.end()) value = &it->second;
    }
    const bool known = value != nullptr;
    // The result goes to v first, so a refused addition leaves the stored sum as it was.
    int64_t v = 0;
    if (!account::checked_mul_add(a, b, known ? *value : 0, v)) {
        refuse(std::string(key) + " + " + num(a) + " x " + num(b) + " leaves 64 bits");
        return false;
    }
    if (known)
        *value = v;
    else
        sums.emplace(std::string(key), v);
    if (!parked && log.is_open()) log.write((known ? " " : "(N) ") + std::string(key) + " = " + num(v) + ", ");
    return true;
}

// Exception.log gets the line whether or not the debug log is open, with the date in front because
// the line itself carries only the time.
void SumTrade::refuse(const std::string& what) {
    const std::string line = account::local_hms() + " malformed trade refused: " + what + "\n";
    log.write(line);
    write_file_text("log/Exception.log", account::local_ymd() + " SumTrade" + line, 1);
}

// Replaces the stock's figure and moves the account's by the difference: a stock going from 5000
// to 8000 takes an account at 20000 to 23000. The account goes first because only that step can be
// refused.
void SumTrade::set_figure(const std::string& acc, const std::string& stock, const std::string& name, int64_t f) {
    int64_t old = get(acc + stock + name);
    int64_t change = 0;
    // The account's figure follows the stock's: refused together.
    if (!account::checked_mul_add(f, 1, -old, change) || !add(acc + name, change, 1)) return;
    sums[acc + stock + name] = f;
}

// Works out the trade without touching the sums. The amount is quantity x unit x price, so 2 at
// 50.5 with a unit of 1000 gives 101000; the quantity sums take the plain 2.
bool SumTrade::counts_of(const NameValue* t, Counts& c, std::string& why) const {
    auto text = [t](const char* name) -> const std::string& { return account::field_text(*t, name); };
    c.acc = account::acc_key(text("acc_mix"));
    c.stock = text("stock_id");
    c.type = text("trade_type");
    c.side = text("buy_sell");
    int64_t unit = c.type == "零" ? 1 : account::trade_unit(c.stock);
    const std::string& qty_text = text("deal_quantity");
    c.qty = account::whole(qty_text);
    const std::string& price_text = text("trade_price");
    double price = account::decimal(price_text);
    // Multiplied as doubles, so an oversized product shows up in the test below instead of
    // overflowing an integer.
    const double exact = static_cast<double>(c.qty) * static_cast<double>(unit) * price;
    // 9e18 is where trunc_whole stops counting; no trade comes near it.
    if (!std::isfinite(exact) || std::fabs(exact) >= 9.0e18) {
        why = "acc = " + c.acc + ", id = " + c.stock + ", Q= " + qty_text + ", price= " + price_text;
        return false;
    }
    c.amount = account::trunc_whole(exact);
    if (c.side == "買") {
        c.amt_sfx = "bAmt";
        c.qty_sfx = "bQ";
    } else if (c.side == "賣") {
        c.amt_sfx = "sAmt";
        c.qty_sfx = "sQ";
    }
    // acc + "totAmt", acc + stock + "totQ", acc + stock + "totAmt",
    // acc + stock + type + quantity suffix, acc + stock + type + amount suffix.
    std::string& k = c.keys;
    // The five keys lie end to end in one string, with ends[i] marking where key i stops: for
    // account "A1" and stock "S9", "A1totAmt" ends at 8 and "A1S9totQ" at 16. The 6 in the reserve
    // is the length of the longest suffix, "totAmt".
    k.clear();
    k.reserve(5 * (c.acc.size() + c.stock.size() + c.type.size() + 6));
    int n = 0;
    auto close = [&](int64_t growth) {
        c.growth[n] = growth;
        c.ends[n++] = k.size();
    };
    k.append(c.acc).append("totAmt");
    close(c.amount);
    k.append(c.acc).append(c.stock).append("totQ");
    close(c.qty);
    k.append(c.acc).append(c.stock).append("totAmt");
    close(c.amount);
    k.append(c.acc).append(c.stock).append(c.type).append(c.qty_sfx);
    close(c.qty);
    k.append(c.acc).append(c.stock).append(c.type).append(c.amt_sfx);
    close(c.amount);
    // Every sum is checked before any changes, so a refused trade leaves none half-counted.
    for (int i = 0; i < 5; ++i) {
        int64_t unused = 0;
        auto it = sums.find(c.key(i));
        c.found[i] = it == sums.end() ? nullptr : &it->second;
        const int64_t now = c.found[i] ? *c.found[i] : 0;
        if (!account::checked_mul_add(c.growth[i], 1, now, unused)) {
            why = std::string(c.key(i)) + " = " + num(now) + " + " + num(c.growth[i]) + " leaves 64 bits";
            return false;
        }
    }
    return true;
}

// Answers for the five sums only; the PbMbr and PbMsr figures are worked out in add_trade alone.
bool SumTrade::fits(const NameValue* t) const {
    if (!t) return true;
    Counts c;
    std::string why;
    return counts_of(t, c, why);
}

bool SumTrade::add_trade(NameValue* t) {
    if (!t) return true;
    Counts c;
    std::string why;
    if (!counts_of(t, c, why)) {
        refuse(why);
        return false;
    }
    const std::string& acc = c.acc;
    const std::string& stock = c.stock;
    const std::string& type = c.type;
    const std::string& side = c.side;
    const int64_t qty = c.qty;
    const std::string amt_sfx = c.amt_sfx;
    const std::string qty_sfx = c.qty_sfx;
    // The log texts are made only when the log is open: every fill passes here.
    if (qty == 0) {
        if (log.is_open())
            log.write(account::local_hms() + " acc = " + acc + ", id = " + stock + ", type = " + type + side +
                      ", dealQ = 0  \n");
        return true;
    }
    if (log.is_open())
        log.write(account::local_hms() + " acc = " + acc + ", id = " + stock + ", type = " + type + side +
                  ", Q= " + num(qty) + ", Amt= " + num(c.amount) + ", ");
    // parked silences add_found for this loop only; the account changes made by set_figure below
    // are still logged.
    parked = quiet;
    // The values were found in this store's own map, which add_trade may change.
    for (int i = 0; i < 5; ++i) add_found(c.key(i), const_cast<int64_t*>(c.found[i]), c.growth[i], 1);
    parked = false;

    bool margin_sale = type == "資" && side == "賣";
    bool short_cover = type == "券" && side == "買";
    if (margin_sale || short_cover) {
        std::string name = margin_sale ? "PbMbr" : "PbMsr";
        std::string etf = account::stock_value(stock, "ETF");
        std::string qkey = acc + stock + type + qty_sfx;
        // Reads back the quantity just added, so this has to follow the loop. S is a divisor below
        // and must be at least 1.
        int64_t S = get(qkey);
        if (S < 1) {
            log.write(acc + name + (margin_sale ? " = 0 (" : " = 0 ( ") + qkey + " not found), ");
        } else {
            // The side's figure is its cumulative amount: S shares at the
            // side's average price.
            int64_t side_amount = get(acc + stock + type + amt_sfx);
            int64_t F = account::round_whole(static_cast<double>(S) * static_cast<double>(side_amount) /
                                             static_cast<double>(S));
            int64_t up = F;
            if (margin_sale && !account::checked_mul_add(F, 1, 999, up)) {
                refuse(qkey + " figure " + num(F) + " leaves 64 bits");
                log.write("\n");
                return false;
            }
            // Margin sales round up to a full thousand: 101001 + 999 = 102000 stays 102000, while
            // 101000 + 999 = 101999 falls back to 101000. Short covers keep the unrounded figure.
            if (margin_sale) F = up / 1000 * 1000;
            // F covers all of the side's trades so far, so it replaces the stored figure; adding
            // it would count earlier trades again. The "_N" figures leave out stocks whose ETF
            // value is "Y".
            set_figure(acc, stock, name, F);
            if (etf != "Y") set_figure(acc, stock, name + "_N", F);
        }
    }
    log.write("\n");
    return true;
}
