// RateInfo::cal_trade on single trades, and the closing of 500 open
// holdings across 20 accounts (25 each): ten accounts sell their cash
// holdings, ten their margin holdings, one sell per account closing all of
// its holdings (the last one in part).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "account/AccountHooks.h"
#include "account/DepInfoS.h"
#include "account/DetailInfo.h"
#include "account/Market.h"
#include "account/RateInfo.h"
#include "account/RemainInfo.h"
#include "bench_market.h"
#include "core/NameValue.h"

namespace {

void install_world() {
    static bool done = false;
    if (done) return;
    done = true;
    char tmpl[] = "/tmp/vantoria-bench-account-XXXXXX";
    if (const char* dir = mkdtemp(tmpl)) setenv("VANTORIA_HOME", dir, 1);
    install_bench_market();
    auto& h = account::hooks();
    h.trading_day = [](const std::string& key) -> std::string { return key == "t_date" ? "2024/05/06" : "2024/05/08"; };
    h.server_now = [] { return std::string("2024/05/06 10:00:00"); };
    h.local_now = h.server_now;
}

std::string acc_mix(int a) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "9A01-%06d-1", 100000 + a);
    return buf;
}

void clear_stores() {
    MyRemainInfo::instance()->clear_data();
    MyDepInfoS::instance()->clear_data();
    MyDetailInfo::instance()->clear_data();
}

// 25 holdings of 1000 shares per account: cash for accounts 0-9, margin
// for 10-19, each entered as the table loader does.
void load_holdings() {
    for (int a = 0; a < 20; ++a) {
        bool margin = a >= 10;
        for (int i = 0; i < 25; ++i) {
            auto h = std::make_unique<NameValue>();
            char key[32];
            std::snprintf(key, sizeof key, "202405%02d-%02d-%02d", 1 + i % 5, a, i);
            h->set("acc_mix", acc_mix(a));
            h->set("stock_id", "2330");
            h->set("r_key", key);
            h->set("trade_type", margin ? "資" : "現");
            h->set("trade_date", "2024/05/01");
            h->set("tQr", "1000");
            h->set("trade_price", "50.5");
            h->set("trade_amt", "50500");
            h->set("deal_fee", "36");
            h->set("cost", margin ? "20236" : "50536");
            if (margin) {
                h->set("tPr", "30000");
                h->set("tPs", "20200");
                h->set("interest", "12");
            }
            NameValue* stored = MyRemainInfo::instance()->set_NV(h);
            MyDepInfoS::instance()->set_NV_from_detail(stored);
        }
    }
}

std::unique_ptr<NameValue> sell(int a) {
    auto t = std::make_unique<NameValue>();
    t->set("acc_mix", acc_mix(a));
    t->set("stock_id", "2330");
    t->set("trade_tid_no", "S" + std::to_string(a));
    t->set("trade_type", a >= 10 ? "資" : "現");
    t->set("buy_sell", "賣");
    // 24.5 holdings: 24 closed whole, the last one in part.
    t->set("deal_quantity", "24500");
    t->set("trade_price", "55");
    t->set("trade_time", "08:50:00");
    return t;
}

// Prices one trade over and over; the field read back keeps the work alive.
void run_cal_trade(benchmark::State& state, int account, const char* tid, const char* type, const char* side,
                   const char* price, const char* result_field) {
    install_world();
    clear_stores();
    auto t = std::make_unique<NameValue>();
    t->set("acc_mix", acc_mix(account));
    t->set("stock_id", "2330");
    t->set("trade_tid_no", tid);
    t->set("trade_type", type);
    t->set("buy_sell", side);
    t->set("deal_quantity", "1000");
    t->set("trade_price", price);
    t->set("trade_date", "2024/05/06");
    for (auto _ : state) {
        MyRateInfo::instance()->cal_trade(t.get());
        benchmark::DoNotOptimize(t->get(result_field));
    }
}

void BM_cal_trade_cash_buy(benchmark::State& state) { run_cal_trade(state, 0, "B1", "現", "買", "10.15", "net_pay"); }
BENCHMARK(BM_cal_trade_cash_buy);

void BM_cal_trade_short_sell(benchmark::State& state) {
    run_cal_trade(state, 1, "S1", "券", "賣", "123.45", "dep_price");
}
BENCHMARK(BM_cal_trade_short_sell);

// One iteration: 20 sells priced and closing 490 of the 500 holdings.
void BM_close_500_holdings_20_accounts(benchmark::State& state) {
    install_world();
    for (auto _ : state) {
        state.PauseTiming();
        clear_stores();
        load_holdings();
        std::unique_ptr<NameValue> sells[20];
        for (int a = 0; a < 20; ++a) sells[a] = sell(a);
        state.ResumeTiming();
        for (int a = 0; a < 20; ++a) MyRateInfo::instance()->cal_trade(sells[a].get());
        benchmark::DoNotOptimize(sells[19]->get("net_pay"));
    }
    state.counters["holdings"] = 500;
}
BENCHMARK(BM_close_500_holdings_20_accounts)->Unit(benchmark::kMicrosecond);

// The same sells priced a second time (the day-trade routine): every
// closing first gives back what the first pricing took.
void BM_reprice_500_holdings_20_accounts(benchmark::State& state) {
    install_world();
    for (auto _ : state) {
        state.PauseTiming();
        clear_stores();
        load_holdings();
        std::unique_ptr<NameValue> sells[20];
        for (int a = 0; a < 20; ++a) {
            sells[a] = sell(a);
            MyRateInfo::instance()->cal_trade(sells[a].get());
        }
        state.ResumeTiming();
        for (int a = 0; a < 20; ++a) MyRateInfo::instance()->cal_trade(sells[a].get());
        benchmark::DoNotOptimize(sells[19]->get("net_pay"));
    }
}
BENCHMARK(BM_reprice_500_holdings_20_accounts)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
