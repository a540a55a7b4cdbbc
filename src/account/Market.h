#pragma once
// What the account stores read of the market data stores: the instruments'
// basic data, the trading units and the margin table. The calls go to the
// process-wide stores; a test (or a tool without the stores) can put its
// own tables in their place with set_market.
#include <cstdint>
#include <functional>
#include <string>

class NameValue;

namespace account {

struct Market {
    // StockBase::get without the missing-stock box: the record or null.
    std::function<NameValue*(const std::string& id)> stock;
    // StockBase::check_price: the price lies on the instrument's tick grid.
    std::function<bool(const std::string& price, NameValue* rec)> check_price;
    // T32::get_trade_unit: shares per trading unit (1000 when unknown).
    std::function<int64_t(const std::string& id)> trade_unit;
    // StockMargin::get (branch + finance_no + id, "****" fallback): record or null.
    std::function<NameValue*(const std::string& key)> margin;
};

// The market data in use (the stores unless replaced).
const Market& market();
// Replaces the market data; an unset member keeps the stores' call.
void set_market(const Market& m);
// Back to the stores.
void reset_market();

NameValue* stock_record(const std::string& id);
// A field of the instrument's record, empty when absent.
std::string stock_value(const std::string& id, const std::string& field);
int64_t trade_unit(const std::string& id);
NameValue* margin_record(const std::string& key);
bool check_price(const std::string& price, NameValue* rec);

}  // namespace account
