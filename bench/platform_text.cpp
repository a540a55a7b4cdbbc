// Big5 conversion of feed-sized records, number formatting for grid cells,
// and date formatting for log lines.
#include <benchmark/benchmark.h>

#include "platform/Big5.h"
#include "platform/SysUtils.h"

namespace {

// A 1 KB Big5 record: names and numbers as a quote record carries them.
std::string big5_record() {
    const std::string name = platform::utf8_to_big5("台積電,鴻海,聯發科,");
    std::string r;
    int i = 0;
    while (r.size() < 1024) r += name + std::to_string(1000 + i++ * 7) + ",";
    return r;
}

void BM_big5_to_utf8(benchmark::State& state) {
    const std::string rec = big5_record();
    for (auto _ : state) benchmark::DoNotOptimize(platform::big5_to_utf8(rec));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(rec.size()));
}
BENCHMARK(BM_big5_to_utf8);

void BM_utf8_to_big5(benchmark::State& state) {
    const std::string rec = platform::big5_to_utf8(big5_record());
    for (auto _ : state) benchmark::DoNotOptimize(platform::utf8_to_big5(rec));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(rec.size()));
}
BENCHMARK(BM_utf8_to_big5);

void BM_FormatFloat_thousands(benchmark::State& state) {
    double v = 1234567.891;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatFloat("#,##0.00", v));
        v += 0.01;
    }
}
BENCHMARK(BM_FormatFloat_thousands);

void BM_FormatDateTime_log_stamp(benchmark::State& state) {
    const TDateTime t = Now();
    for (auto _ : state) benchmark::DoNotOptimize(FormatDateTime("yyyy/mm/dd hh:nn:ss.zzz", t));
}
BENCHMARK(BM_FormatDateTime_log_stamp);

}  // namespace

BENCHMARK_MAIN();
