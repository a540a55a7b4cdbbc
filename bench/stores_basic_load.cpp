// A full day's basic data through StockBase::insert_data: 2,000 stocks and
// 30,000 option series (20 products, 5 months, 150 strikes, calls and
// puts), classified and filed into the group lists. Prints the time of each
// of a few rounds (the store cleared between them).
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/NameValue.h"
#include "stores/StockBase.h"
#include "stores/StockGroup.h"
#include "stores_bench_home.h"

namespace {

std::vector<std::string> option_products() {
    std::vector<std::string> p = {"TXO", "TX1", "TX2", "TX4", "TX5", "TEO", "TFO"};
    // The seven fixed names leave 13 to make, so c runs from 'A' to 'M' and the list ends with CAO
    // to CMO.
    for (char c = 'A'; p.size() < 20; ++c) p.push_back(std::string("C") + c + "O");
    return p;
}

void load_day(StockBase& base, const std::vector<std::string>& products) {
    // Ids run from 1101 to 3100, the market alternates between "1" and "2", and the classes cycle
    // through 10 to 39.
    for (int i = 0; i < 2000; ++i) {
        auto* r = new NameValue();
        const std::string id = std::to_string(1101 + i);
        r->set("stock_id", id);
        r->set("stock_name", "S" + id);
        r->set("MT", i % 2 ? "2" : "1");
        r->set("stock_class", std::to_string(10 + i % 30));
        r->set("yClose", "50");
        base.insert_data(r, 0);
    }
    for (const std::string& comn : products) {
        for (int month = 1; month <= 5; ++month) {
            char yyyymm[8];
            std::snprintf(yyyymm, sizeof yyyymm, "2027%02d", month);
            for (int s = 0; s < 150; ++s) {
                const int strike = 15000 + s * 50;
                for (const char* cp : {"C", "P"}) {
                    auto* r = new NameValue();
                    char id[16];
                    // The letter carries both month and side: 64 + month gives A to E for calls,
                    // 76 + month gives M to Q for puts. The TXO call of month 1 at 15000 becomes
                    // TXO15000A7, ten characters, which fits id with its terminator.
                    std::snprintf(id, sizeof id, "%s%05d%c7", comn.c_str(), strike % 100000,
                                  static_cast<char>((*cp == 'C' ? 64 : 76) + month));
                    r->set("stock_id", id);
                    r->set("MT", "3");
                    r->set("FO", "O");
                    r->set("comn", comn);
                    r->set("CP", cp);
                    r->set("eprice", std::to_string(strike));
                    r->set("yyyymm", yyyymm);
                    r->set("dp", "0");
                    base.insert_data(r, 0);
                }
            }
        }
    }
}

}  // namespace

int main() {
    // Sets VANTORIA_HOME, so it comes before the first use of the stores.
    const std::string home = make_bench_home();
    StockBase& base = *MyStockBase::instance();
    StockGroup& groups = *MyStockGroup::instance();
    const std::vector<std::string> products = option_products();

    for (int round = 1; round <= 3; ++round) {
        // Both stores are singletons that outlive a round; they are emptied before the clock
        // starts, so clearing is not part of the time.
        base.clear_data(0);
        groups.clear_all();
        const auto start = std::chrono::steady_clock::now();
        load_day(base, products);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // Milliseconds times 1000 over the count gives microseconds each: 64 ms for 32,000 records
        // prints 2.00.
        std::printf("round %d: %zu records in %.1f ms (%.2f us per record)\n", round, base.record_count(), ms,
                    ms * 1000 / base.record_count());
    }
    // Nothing is cleared after the last round, so these sizes describe round 3 alone.
    std::printf("check: Opt-TXO holds %zu bytes, PRI-TXO %zu bytes\n", groups.get_stock_data("Opt-TXO").size(),
                groups.get_stock_data("PRI-TXO").size());
    // The high-water mark of the whole process, across all three rounds.
    std::printf("peak memory %.0f MiB\n", peak_memory_mib());
    std::string cleanup = "rm -rf '" + home + "'";
    // The exit code reflects only whether the folder was removed.
    return std::system(cleanup.c_str()) == 0 ? 0 : 1;
}
