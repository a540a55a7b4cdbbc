#include "trade/OrderRequests.h"

#include <cstdio>

#include "account/AccInfo.h"
#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/WINURL.h"
#include "stores/StockBase.h"

namespace trade {

namespace {

// Characters pos (1-based) onwards, at most len of them; empty past the end.
std::string mid(const std::string& s, std::size_t pos, std::size_t len) {
    if (pos == 0 || pos > s.size()) return {};
    return s.substr(pos - 1, len);
}

bool contains(const std::string& s, const char* word) { return s.find(word) != std::string::npos; }

std::string number(long long n) { return std::to_string(n); }

// A value in the order URL: Big5 percent-encoded in the signed form (the
// verification page reads Big5), UTF-8 percent-encoded in the unsigned one.
std::string enc(const RequestContext& ctx, const std::string& value) {
    return ctx.signed_form ? WINURL::url_encode(value) : percent_encode_utf8(value);
}

// Fields joined by ",", the record ended by ";".
std::string odr_record(const std::vector<std::string>& fields) {
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i) out += fields[i] + (i + 1 < fields.size() ? "," : ";");
    return out;
}

// Every field followed by ",".
std::string cert_record(const std::vector<std::string>& fields) {
    std::string out;
    for (const auto& f : fields) out += f + ",";
    return out;
}

// Codes of a trade type and side; an unknown value adds no field, as the
// order forms never send one.
void push_trade_code(std::vector<std::string>& f, const std::string& trade_type, bool odd_is_cash) {
    if (trade_type == "現" || (odd_is_cash && trade_type == "零"))
        f.push_back("0");
    else if (trade_type == "資")
        f.push_back("1");
    else if (trade_type == "券")
        f.push_back("2");
}

void push_side_code(std::vector<std::string>& f, const std::string& buy_sell) {
    if (contains(buy_sell, "買"))
        f.push_back("B");
    else if (contains(buy_sell, "賣"))
        f.push_back("S");
}

std::string trade_word(const std::string& trade_type, bool odd_is_cash) {
    if (trade_type == "現" || (odd_is_cash && trade_type == "零")) return "現股";
    if (trade_type == "資") return "融資";
    if (trade_type == "券") return "融券";
    if (trade_type == "零") return "零股";
    return {};
}

std::string side_word(const std::string& buy_sell) {
    if (contains(buy_sell, "買")) return "買進";
    if (contains(buy_sell, "賣")) return "賣出";
    return {};
}

std::string condition_code(const std::string& odr_cond) {
    if (odr_cond == "IOC") return "3";
    if (odr_cond == "FOK") return "4";
    return "0";
}

// The limit-up, reference and limit-down price kinds; false for others.
bool push_band_price(std::vector<std::string>& f, const std::string& strategy) {
    if (contains(strategy, "漲停"))
        f.insert(f.end(), {"2", "0"});
    else if (contains(strategy, "平盤"))
        f.insert(f.end(), {"3", "0"});
    else if (contains(strategy, "跌停"))
        f.insert(f.end(), {"1", "0"});
    else
        return false;
    return true;
}

void push_positive_price(std::vector<std::string>& f, const std::string& price) {
    if (to_float_trim(price) > 0)
        f.insert(f.end(), {"0", price});
    else
        f.insert(f.end(), {"0", "0"});
}

std::string market_of_stock(const std::string& stock_id) {
    if (stock_id.empty()) return {};
    NameValue* rec = MyStockBase::instance()->get(stock_id, false, 0);
    return rec ? rec->get("MT") : std::string();
}

std::string sent_market(std::string mt) { return mt == "7" ? "6" : mt; }

// The account fields every family writes, and the account part of the
// order's signing record.
std::vector<std::string> write_account_fields(NameValue& order, const RequestContext& ctx) {
    AccInfo* acc = MyAccInfo::instance();
    const std::string key = account_key(order.get("acc_mix"));
    order.set("branchid", mid(order.get("acc_mix"), 1, 4));
    order.set("agent_id", acc->get_value(key, "agent_id"));
    order.set("keyin_id", ctx.login_id);
    const std::string account = acc->get_value(key, "account_number");
    order.set("account_number", account);
    order.set("place_date", ctx.place_date);
    order.set("place_time", ctx.place_time);
    const std::string formatted = mid(account, 12, 4) + "-" + mid(account, 16, 6) + mid(account, 11, 1);
    return {acc->get_value(key, "ssn_id"), formatted};
}

std::string tail_free_head(const RequestContext& ctx, const char* page, bool sid_only, bool signed_svc_type) {
    if (ctx.signed_form)
        return std::string("TSEOrder/") + page + "?ticket=" + enc(ctx, ctx.ticket) +
               "&placedate=" + enc(ctx, ctx.date) + "&branchid=" + enc(ctx, ctx.branchid) +
               (signed_svc_type ? "&svcType=AP" : "");
    return ctx.web_ip + "/" + ctx.web_root + "/TSEOrder/" + page + "?ticket=" + (sid_only ? "" : enc(ctx, ctx.ticket)) +
           "&sid=" + enc(ctx, ctx.ticket) + "&placedate=" + enc(ctx, ctx.date) + "&branchid=" + enc(ctx, ctx.branchid);
}

// ---------------------------------------------------------------- new orders

std::string new_order_head(const RequestContext& ctx) {
    return tail_free_head(ctx, "MultiPlaceOrder.aspx", true, false);
}

void new_order_record(NameValue& o, const RequestContext& ctx, std::string& odr, std::string& cert) {
    std::vector<std::string> c = write_account_fields(o, ctx);
    o.set("source", "1");
    const std::string strategy = o.get("price_strategy");
    const bool market = contains(strategy, "市價");
    const std::string shares = number(units_of(o, "quantity") * 1000);

    odr += odr_record({o.get("account_number"), o.get("branchid"), sent_market(o.get("MT")), o.get("stock_id"),
                       trade_word(o.get("trade_type"), false) + side_word(o.get("buy_sell")), strategy,
                       market ? "0" : o.get("quoted_price"), shares, o.get("agent_id"), ctx.login_id, "1", "N", "",
                       o.get("do_mcu"), "", o.get("cdag_flag"), condition_code(o.get("odr_cond"))});

    c.insert(c.end(), {o.get("stock_id"), "0"});
    push_trade_code(c, o.get("trade_type"), false);
    push_side_code(c, o.get("buy_sell"));
    c.push_back(shares);
    if (!push_band_price(c, strategy)) {
        if (market)
            c.insert(c.end(), {"9", "0"});
        else
            c.insert(c.end(), {"0", o.get("quoted_price")});
    }
    c.insert(c.end(), {"I", "", "1", ctx.date8, ctx.my_ip});
    cert += cert_record(c);
}

// ---------------------------------------------------------- cancel and change

const char* cancel_text(int act) {
    switch (act) {
        case 1: return "刪單";
        case 2: return "改量";
        case 3: return "改價";
        default: return "";
    }
}

std::string cancel_head(const RequestContext& ctx) {
    const std::string status = cancel_text(ctx.act);
    if (ctx.signed_form)
        return "TSEOrder/CancelOrder.aspx?ticket=" + enc(ctx, ctx.ticket) + "&cancelstatus=" + enc(ctx, status) +
               "&placedate=" + enc(ctx, ctx.date) + "&branchid=" + enc(ctx, ctx.branchid) + "&svcType=AP";
    return ctx.web_ip + "/" + ctx.web_root + "/TSEOrder/CancelOrder.aspx?ticket=" + enc(ctx, ctx.ticket) +
           "&sid=" + enc(ctx, ctx.ticket) + "&cancelstatus=" + enc(ctx, status) + "&placedate=" + enc(ctx, ctx.date) +
           "&branchid=" + enc(ctx, ctx.branchid);
}

void cancel_record(NameValue& o, const RequestContext& ctx, std::string& odr, std::string& cert) {
    std::vector<std::string> c = write_account_fields(o, ctx);
    const int act = ctx.act;
    const std::string item_type = o.get("item_type");
    const bool odd = contains(item_type, "零");
    const long long remaining =
            units_of(o, "quantity") - to_int_trim(o.get("delete_quantity")) - to_int_trim(o.get("deal_quantity"));
    const long long mod = units_of(o, "mod_quantity");
    const long long scale = odd ? 1 : 1000;

    std::string market;
    if (item_type == "盤中零股")
        market = "C";
    else if (item_type == "定價")
        market = "5";
    else
        market = sent_market(market_of_stock(o.get("stock_id")));

    c.push_back(o.get("stock_id"));
    if (act == 3)
        c.push_back("1");
    else
        c.push_back(odd ? "1" : (item_type == "定價" ? "P" : "0"));
    push_trade_code(c, o.get("trade_type"), true);
    push_side_code(c, o.get("buy_sell"));
    c.push_back(number((act == 2 ? mod : remaining) * scale));
    if (!push_band_price(c, o.get("price_strategy"))) push_positive_price(c, o.get("quoted_price"));
    c.insert(c.end(), {act == 1   ? "D"
                       : act == 2 ? "C"
                                  : "M",
                       mid(o.get("tid_no"), 1, 5), o.get("source"), ctx.date8, ctx.my_ip});
    cert += cert_record(c);

    const std::string trade = odd ? std::string("零股") : trade_word(o.get("trade_type"), true);
    std::string odd_rest = "0";
    if (odd) odd_rest = number(act == 2 ? remaining - mod : remaining);
    odr += odr_record({o.get("account_number"), o.get("order_number"), o.get("quoted_price"),
                       act == 3 ? std::string("0") : number(mod * scale), market, o.get("stock_id"), o.get("agent_id"),
                       ctx.login_id, "N", o.get("expire_date"), o.get("do_mcu"), "", o.get("cdag_flag"),
                       o.get("price_strategy"), condition_code(o.get("odr_cond")),
                       o.get("response_code") == "S1" ? "1" : "2", trade + side_word(o.get("buy_sell")),
                       mid(o.get("trade_tid_no"), 1, 5), odd_rest});
}

// ------------------------------------------------------ after-close orders

std::string close_head(const RequestContext& ctx) { return tail_free_head(ctx, "ClosePlaceOrder.aspx", true, true); }

void close_record(NameValue& o, const RequestContext& ctx, std::string& odr, std::string& cert) {
    o.set("price_strategy", "收盤價");
    std::vector<std::string> c = write_account_fields(o, ctx);
    o.set("source", "1");
    const std::string shares = number(units_of(o, "quantity") * 1000);

    c.insert(c.end(), {o.get("stock_id"), "P"});
    push_trade_code(c, o.get("trade_type"), false);
    push_side_code(c, o.get("buy_sell"));
    c.push_back(shares);
    push_positive_price(c, o.get("quoted_price"));
    c.insert(c.end(), {"I", "", "1", ctx.date8, ctx.my_ip});
    cert += cert_record(c);

    odr += odr_record({o.get("account_number"), o.get("branchid"), "5", o.get("stock_id"),
                       trade_word(o.get("trade_type"), false) + side_word(o.get("buy_sell")), shares, o.get("agent_id"),
                       ctx.login_id, "1", "N", "", "", o.get("do_mcu"), "", o.get("cdag_flag")});
}

// --------------------------------------------------------- odd-share orders

std::string odd_head(const RequestContext& ctx) { return tail_free_head(ctx, "BittyPlaceOrder.aspx", true, true); }

void odd_record(NameValue& o, const RequestContext& ctx, std::string& odr, std::string& cert) {
    std::vector<std::string> c = write_account_fields(o, ctx);
    std::string market;
    if (o.get("item_type") == "盤中零股") {
        std::string id = o.get("stock_id");
        if (id.size() > 3 && id.compare(id.size() - 3, 3, ".BT") == 0) o.set("stock_id", id.substr(0, id.size() - 3));
        market = "C";
    } else {
        market = o.get("MT");
        if (market.empty()) market = market_of_stock(o.get("stock_id"));
    }
    market = sent_market(market);
    o.set("source", "1");
    const std::string quantity = o.get("quantity");

    c.insert(c.end(), {o.get("stock_id"), "1", "0"});
    push_side_code(c, o.get("buy_sell"));
    c.push_back(quantity);
    if (!push_band_price(c, o.get("price_strategy"))) c.insert(c.end(), {"0", o.get("quoted_price")});
    c.insert(c.end(), {"I", "", "1", ctx.date8, ctx.my_ip});
    cert += cert_record(c);

    odr += odr_record({o.get("account_number"),
                       o.get("branchid"),
                       market,
                       o.get("stock_id"),
                       trade_word(o.get("trade_type"), false) + side_word(o.get("buy_sell")),
                       quantity,
                       o.get("agent_id"),
                       ctx.login_id,
                       "1",
                       "N",
                       "",
                       o.get("quoted_price"),
                       o.get("bitty_repeat"),
                       "0",
                       "0",
                       "0",
                       o.get("price_strategy"),
                       o.get("do_mcu"),
                       "",
                       o.get("cdag_flag")});
}

const RequestFamily kFamilies[] = {
        {{0, 0, 0}, "MultiPlaceOrder.aspx", new_order_head, new_order_record, nullptr},
        {{1, 2, 3}, "CancelOrder.aspx", cancel_head, cancel_record, cancel_text},
        {{30, 0, 0}, "ClosePlaceOrder.aspx", close_head, close_record, nullptr},
        {{40, 0, 0}, "BittyPlaceOrder.aspx", odd_head, odd_record, nullptr},
};

}  // namespace

const RequestFamily* find_family(int act) {
    if (act == 0) return &kFamilies[0];
    for (const auto& f : kFamilies)
        for (int a : f.acts)
            if (a != 0 && a == act) return &f;
    return nullptr;
}

RequestContext request_context(int act, bool signed_form, const std::string& my_ip) {
    GVar* g = MyGVar::instance();
    RequestContext ctx;
    ctx.act = act;
    ctx.signed_form = signed_form;
    ctx.web_ip = g->get("WEB_IP");
    ctx.web_root = g->get("WEB_ROOT").empty() ? "VozOzar" : g->get("WEB_ROOT");
    ctx.ticket = g->get("Ticket");
    ctx.branchid = g->get("BRANCHID");
    ctx.login_id = g->get("login_id");
    ctx.my_ip = my_ip;
    stamp_request(ctx, MyDiffDT::instance()->local_now());
    return ctx;
}

void stamp_request(RequestContext& ctx, TDateTime local) {
    DiffDT* clock = MyDiffDT::instance();
    const std::string stamp = clock->format_time(10, local);
    ctx.date = stamp.substr(0, 10);
    ctx.date8 = clock->format_time(12, local);
    ctx.place_date = ctx.date;
    ctx.place_time = stamp.size() >= 19 ? stamp.substr(11, 8) : std::string();
}

BuiltRequest build_request(const RequestFamily& family, const RequestContext& ctx,
                           const std::vector<NameValue*>& orders, const std::string& uuid) {
    BuiltRequest r;
    for (NameValue* order : orders) {
        std::string one;
        family.record(*order, ctx, r.odr_str, one);
        if (!r.cert_str.empty()) r.cert_str += ";";
        r.cert_str += one;
    }
    const std::string tcode = WINURL::md5_hex(uuid + ctx.date8 + ctx.ticket);
    const std::string list =
            ctx.signed_form ? WINURL::url_encode(r.odr_str) : percent_encode_utf8(trim_blanks(r.odr_str));
    r.order_url = family.head(ctx) + "&listcount=" + std::to_string(orders.size()) + "&streamType=" + "&svcType=AP" +
                  "&uuid=" + enc(ctx, uuid) + "&tcode=" + tcode + "&orderlist=" + list;
    return r;
}

std::string account_key(const std::string& acc_mix) {
    if (acc_mix.size() < 13) return {};
    return acc_mix.substr(0, 4) + acc_mix.substr(5, 6) + acc_mix.substr(12, 1);
}

std::string percent_encode_utf8(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            out += static_cast<char>(c);
        } else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

long long units_of(const NameValue& order, const std::string& key) {
    if (order.get("shares_from_units") == "1") {
        std::string kept = order.get("unit_" + key);
        if (!kept.empty()) return to_int_trim(kept);
    }
    return to_int_trim(order.get(key));
}

void convert_to_shares(NameValue& order, const std::vector<std::string>& keys, int trade_unit) {
    if (order.get("shares_from_units") == "1") return;
    for (const auto& key : keys) {
        const long long units = to_int_trim(order.get(key));
        order.set("unit_" + key, std::to_string(units));
        order.set(key, std::to_string(units * trade_unit));
    }
    order.set("shares_from_units", "1");
}

}  // namespace trade
