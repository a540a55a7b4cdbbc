/*
 * Turns a matched buy and sell into one offset record with fees, tax, net sums and profit, and
 * hands it to the registered forms. Rates are read from the settings at construction; set() then
 * prefers the stock's own, works out both legs, fills the record and passes it to notify().
 * Records sit in one map keyed by account, kind, stock and both trade numbers, so booking the same
 * pair again rewrites its record. map_lock is released before the forms are told.
 */
#include "account/AGInfo.h"

#include "account/AccountHooks.h"
#include "account/Market.h"
#include "account/Money.h"
#include "account/RateInfo.h"

using account::num;
using account::round_whole;
using account::trunc_whole;

AGInfo::AGInfo() {
    if (account::setting_on("DEBUG_AG")) log.open_day("_debug_ag.log", " ========= begin ============= ");
    load_settings();
}

AGInfo::~AGInfo() { clear_data(); }

// An empty setting leaves the member as it is, so the header's defaults hold until a value is
// configured.
void AGInfo::load_settings() {
    auto read = [](const char* key, double& target) {
        std::string v = account::setting(key);
        if (!v.empty()) target = account::decimal(v);
    };
    read("FEE_DISCOUNT", fee_discount);
    read("TAX_R", tax_rate);
    read("FEE_R", fee_rate);
}

NameValue* AGInfo::get(const std::string& key) const {
    std::lock_guard<std::mutex> g(map_lock);
    auto it = records.find(key);
    return it == records.end() ? nullptr : it->second.get();
}

std::size_t AGInfo::size() const {
    std::lock_guard<std::mutex> g(map_lock);
    return records.size();
}

void AGInfo::set(int64_t quantity, NameValue* buy, NameValue* sell) {
    if (!buy || !sell || quantity <= 0) return;
    if (buy->get("acc_mix") != sell->get("acc_mix") || buy->get("stock_id") != sell->get("stock_id")) return;
    // Cash only when both legs carry the mark; a mixed pair is booked as the margin kind, M, and
    // bears the short-sale fee.
    bool cash = buy->get("trade_type").find("現") != std::string::npos &&
                sell->get("trade_type").find("現") != std::string::npos;
    std::string stock = buy->get("stock_id");
    std::string key = account::acc_key(buy->get("acc_mix")) + (cash ? "C" : "M") + stock + buy->get("trade_tid_no") +
                      sell->get("trade_tid_no");
    log.write("set, key= " + key + "\n");

    NameValue* rec = nullptr;
    bool found;
    {
        // The lock covers only the lookup and insertion. The record is a heap object, so rec stays
        // put when the map grows.
        std::lock_guard<std::mutex> g(map_lock);
        auto it = records.find(key);
        found = it != records.end();
        if (!found) {
            auto fresh = std::make_unique<NameValue>();
            rec = fresh.get();
            records[key] = std::move(fresh);
        } else {
            rec = it->second.get();
        }
    }
    log.write(found ? std::string("set, key exist\n") : "set, key not found, key= " + key + "\n");
    // A pair booked again after a reset counts as live once more, so a later reset() marks and
    // reports it again.
    rec->set("reset", "");

    double tax = tax_rate, fee = fee_rate;
    // The stock's TAX and FEE are in thousandths and replace the configured rates: TAX 3 gives
    // 0.003, or 0.0015 for a cash pair. An empty field keeps the configured rate.
    if (NameValue* s = account::stock_record(stock)) {
        std::string t = s->get("TAX");
        if (!t.empty()) {
            tax = account::whole(t) * 0.001;
            // Day trades of ordinary stocks pay half the transaction tax.
            if (cash && t == "3") tax = 3 * 0.0005;
        }
        if (!s->get("FEE").empty()) fee = account::whole(s->get("FEE")) * 0.001;
    }
    // Truncated before the discount, rounded after it, and never below 20. With the default rates
    // an amount of 100,000 gives 142.5, cut to 142, then 71; an amount of 10,000 gives 14, then 7,
    // and is charged 20.
    auto leg_fee = [&](double amount) {
        int64_t raw = trunc_whole(amount * fee);
        int64_t f = round_whole(static_cast<double>(raw) * fee_discount);
        return f < 20 ? int64_t(20) : f;
    };
    double q = static_cast<double>(quantity);
    double buy_amt = account::decimal(buy->get("trade_price")) * q;
    int64_t buy_fee = leg_fee(buy_amt);
    double mb_sum = buy_amt + static_cast<double>(buy_fee);
    double sell_amt = account::decimal(sell->get("trade_price")) * q;
    int64_t sell_fee = leg_fee(sell_amt);
    int64_t sell_tax = trunc_whole(sell_amt * tax);
    // Read when used: the borrow-rate table may arrive after this store.
    int64_t ms_fee = cash ? 0 : trunc_whole(sell_amt * MyRateInfo::instance()->get_ms_fee_rate());
    double ms_sum = sell_amt - static_cast<double>(sell_fee + ms_fee + sell_tax);

    auto whole_text = [](double v) { return account::fixed_text(v, 0); };
    rec->set("acc_mix", buy->get("acc_mix"));
    rec->set("stock_id", stock);
    rec->set("agQ", num(quantity));
    rec->set("tQr", num(quantity));
    rec->set("trade_date", buy->get("trade_date"));
    rec->set("mb_trade_price", buy->get("trade_price"));
    rec->set("mb_trade_amt", whole_text(buy_amt));
    rec->set("mb_deal_fee", num(buy_fee));
    rec->set("mb_sum", whole_text(mb_sum));
    rec->set("cost", whole_text(mb_sum));
    rec->set("ms_trade_price", sell->get("trade_price"));
    rec->set("ms_trade_amt", whole_text(sell_amt));
    rec->set("ms_deal_fee", num(sell_fee));
    rec->set("ms_deal_tax", num(sell_tax));
    if (!cash) rec->set("ms_fee", num(ms_fee));
    rec->set("ms_sum", whole_text(ms_sum));
    // Taken from the stored texts, not the raw sums, so the profit agrees with the two whole
    // amounts in the record.
    rec->set("profit", whole_text(account::decimal(rec->get("ms_sum")) - account::decimal(rec->get("mb_sum"))));
    rec->set("mb_ttid_no", buy->get("trade_tid_no"));
    rec->set("ms_ttid_no", sell->get("trade_tid_no"));
    rec->set("trade_type", cash ? "現沖" : "券沖");
    rec->set("t_type", cash ? "現股" : "資券");
    rec->set("buy_sell", "賣");
    rec->set("deal_quantity", num(quantity));
    rec->set("trade_price", sell->get("trade_price"));
    rec->set("net_amt", rec->get("ms_sum"));
    // Sell number first, the reverse of the map key.
    std::string ag_no = sell->get("trade_tid_no") + "-" + buy->get("trade_tid_no");
    rec->set("ag_no", ag_no);
    rec->set("trade_tid_no", ag_no);
    if (log.is_open()) log.write(account::local_hms_ms() + " AG_str= " + rec->to_text() + "\n");
    notify(rec);
}

// Compares only the start of the key, the part before the trade numbers. Records stay in the map
// and no form is told. The result is true only when a record was newly marked, so an immediate
// second call returns false.
bool AGInfo::reset(const std::string& bracc, const std::string& stock_id, bool margin) {
    std::string prefix = bracc + (margin ? "M" : "C") + stock_id;
    bool any = false;
    std::lock_guard<std::mutex> g(map_lock);
    for (auto& [key, rec] : records) {
        if (key.compare(0, prefix.size(), prefix) != 0 || rec->get("reset") == "1") continue;
        rec->set("reset", "1");
        log.write("reset, key= " + key + "\n");
        any = true;
    }
    return any;
}

void AGInfo::clear_data() {
    log.write("=========== clear_data =============\n\n");
    std::lock_guard<std::mutex> g(map_lock);
    records.clear();
}

void AGInfo::notify(NameValue* rec) {
    if (!rec) return;
    regs.deliver(rec, account::acc_key(rec->get("acc_mix")), false, "AGInfo");
}
