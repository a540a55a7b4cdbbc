/*
 * Routes the reads of market data through one table of four calls, filled from the process-wide
 * stores at first use. The wrappers answer an empty id or a null record themselves, without making
 * the call. The table is replaced without a lock, so set_market and reset_market belong before
 * other threads read.
 */
#include "account/Market.h"

#include "core/NameValue.h"
#include "stores/StockBase.h"
#include "stores/StockMargin.h"
#include "stores/T32.h"

namespace account {

namespace {

// The process-wide stores.
Market stores_market() {
    Market m;
    m.stock = [](const std::string& id) -> NameValue* { return MyStockBase::instance()->get(id, false); };
    m.check_price = [](const std::string& price, NameValue* rec) {
        return MyStockBase::instance()->check_price(price, rec);
    };
    m.trade_unit = [](const std::string& id) -> int64_t { return MyT32::instance()->get_trade_unit(id); };
    m.margin = [](const std::string& key) -> NameValue* { return MyStockMargin::instance()->get(key); };
    return m;
}

Market& current() {
    static Market m = stores_market();
    return m;
}

}  // namespace

const Market& market() { return current(); }

void set_market(const Market& m) {
    // Starts from the stores and not from the table in use, so a second set_market drops the
    // replacements of the first.
    Market base = stores_market();
    if (m.stock) base.stock = m.stock;
    if (m.check_price) base.check_price = m.check_price;
    if (m.trade_unit) base.trade_unit = m.trade_unit;
    if (m.margin) base.margin = m.margin;
    current() = base;
}

void reset_market() { current() = stores_market(); }

NameValue* stock_record(const std::string& id) {
    if (id.empty()) return nullptr;
    return current().stock(id);
}

std::string stock_value(const std::string& id, const std::string& field) {
    NameValue* r = stock_record(id);
    return r ? r->get(field) : std::string();
}

int64_t trade_unit(const std::string& id) {
    if (id.empty()) return 1000;
    int64_t u = current().trade_unit(id);
    // A unit of 0 would make OrderCheck refuse each odd-lot quantity, as its test is qty >= unit.
    return u == 0 ? 1000 : u;
}

NameValue* margin_record(const std::string& key) { return current().margin(key); }

bool check_price(const std::string& price, NameValue* rec) { return rec && current().check_price(price, rec); }

}  // namespace account
