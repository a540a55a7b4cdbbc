#pragma once
// The market the account and reply benchmarks trade in: one listed stock,
// 2330 (tax 3/1000, board lots of 1000 shares), and no margin records.
#include "account/Market.h"
#include "core/NameValue.h"

inline NameValue& bench_stock_2330() {
    static NameValue r;
    r.set("stock_id", "2330");
    r.set("TAX", "3");
    r.set("MT", "1");
    return r;
}

inline void install_bench_market() {
    account::Market m;
    m.stock = [](const std::string& id) -> NameValue* { return id == "2330" ? &bench_stock_2330() : nullptr; };
    m.margin = [](const std::string&) -> NameValue* { return nullptr; };
    m.trade_unit = [](const std::string&) -> int64_t { return 1000; };
    account::set_market(m);
}
