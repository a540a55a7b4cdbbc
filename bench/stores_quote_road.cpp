// A trading day through the quote road of the stores: 2,000 instruments
// with 3,000 trades each, in time order, each trade going through
// StockOther::set, MinTick::set and StockQP::set as the dispatcher does.
// Prints trades per second (the three calls only) and the peak memory.
// Arguments: instruments (2000), trades each (3000), stores to feed ("omq").
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "stores/Dealed_Tick.h"
#include "stores/MinTick.h"
#include "stores/StockOther.h"
#include "stores/StockQP.h"
#include "stores_bench_home.h"

namespace {

// CPU time of this thread: the figure that other programs on a shared
// machine do not inflate by taking the core away.
double thread_cpu_seconds() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct Instrument {
    std::string id;
    std::string mt;
    Dealed_Tick last;
    int ticks;  // price in grid steps
    float step;
};

std::string hms(int seconds) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return buf;
}

}  // namespace

int main(int argc, char** argv) {
    const int instruments = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int trades_each = argc > 2 ? std::atoi(argv[2]) : 3000;
    // Optional third argument: the stores to feed, any of "o" (StockOther),
    // "m" (MinTick) and "q" (StockQP); all three by default.
    const std::string feed = argc > 3 ? argv[3] : "omq";
    const bool feed_other = feed.find('o') != std::string::npos;
    const bool feed_minutes = feed.find('m') != std::string::npos;
    const bool feed_qp = feed.find('q') != std::string::npos;
    const std::string home = make_bench_home();

    std::mt19937 rng(20261221);
    std::vector<Instrument> list;
    list.reserve(instruments);
    for (int i = 0; i < instruments; ++i) {
        Instrument in;
        // Nine in ten are stocks (they keep every trade as a second tick),
        // the rest futures.
        if (i % 10 == 9) {
            in.id = "F" + std::to_string(100 + i) + "E6";
            in.mt = "3";
            in.ticks = 17000;
            in.step = 1;
        } else {
            in.id = std::to_string(1101 + i);
            in.mt = i % 2 ? "2" : "1";
            in.ticks = 2000 + static_cast<int>(rng() % 8000);
            in.step = 0.05f;
        }
        list.push_back(in);
    }

    StockOther& other = *MyStockOther::instance();
    MinTick& minutes = *MyMinTick::instance();
    StockQP& qp = *MyStockQP::instance();

    const int day_seconds = (13 * 3600 + 30 * 60) - 9 * 3600;
    std::chrono::nanoseconds spent{0};
    double cpu = 0;
    for (int k = 0; k < trades_each; ++k) {
        const std::string time =
                hms(9 * 3600 + static_cast<int>(static_cast<long long>(k) * day_seconds / trades_each));
        for (Instrument& in : list) {
            in.ticks += static_cast<int>(rng() % 5) - 2;
            if (in.ticks < 10) in.ticks = 10;
            Dealed_Tick& t = in.last;
            t.seq = k + 1;
            t.tP = in.ticks * in.step;
            t.bP = t.tP - in.step;
            t.sP = t.tP + in.step;
            t.tQ = 1 + static_cast<int>(rng() % 10);
            t.totQ += t.tQ;
            if (t.open == 0) t.open = t.tP;
            if (t.tP > t.high) t.high = t.tP;
            if (t.low == 0 || t.tP < t.low) t.low = t.tP;
            t.time = time;
        }
        const auto start = std::chrono::steady_clock::now();
        const double cpu_start = thread_cpu_seconds();
        for (const Instrument& in : list) {
            if (feed_other) other.set(in.id, &in.last);
            if (feed_minutes) minutes.set(in.id, &in.last, in.mt);
            if (feed_qp) qp.set(in.id, in.last.tP, in.last.tQ, in.last.seq);
        }
        cpu += thread_cpu_seconds() - cpu_start;
        spent += std::chrono::steady_clock::now() - start;
    }

    const double total = static_cast<double>(instruments) * trades_each;
    const double seconds = std::chrono::duration<double>(spent).count();
    std::printf("instruments %d, trades each %d, trades %.0f\n", instruments, trades_each, total);
    std::printf("wall time in the three stores %.3f s, %.0f trades per second, %.0f ns per trade\n", seconds,
                total / seconds, seconds * 1e9 / total);
    std::printf("cpu time in the three stores %.3f s, %.0f trades per second, %.0f ns per trade\n", cpu, total / cpu,
                cpu * 1e9 / total);
    std::printf("peak memory %.0f MiB\n", peak_memory_mib());

    const MinMap* m = minutes.get(list[0].id);
    std::printf("check: %s has %zu minutes, %zu prices, total %d\n", list[0].id.c_str(), m ? m->size() : 0,
                qp.get(list[0].id) ? qp.get(list[0].id)->qtyByPrice.size() : 0,
                other.get_tick(list[0].id) ? other.get_tick(list[0].id)->totQ : 0);
    std::string cleanup = "rm -rf '" + home + "'";
    return std::system(cleanup.c_str()) == 0 ? 0 : 1;
}
