// The helpers the quote road calls for every message, and a compressed
// POST reply of 1 MB read from the fake broker on loopback.
#include <benchmark/benchmark.h>

#include <zlib.h>
#include <random>

#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/WINURL.h"
#include "support/test_home.h"
#include "support/web_peer.h"

namespace {

// A 1 KB feed-like text: tagged fields and comma-separated numbers.
std::string feed_text() {
    std::string t;
    int i = 0;
    // The size is tested before a record is added, so the text ends with the record that reaches
    // or passes 1024 bytes and is a little over 1 KB.
    while (t.size() < 1024) {
        // For i = 12 this adds "<F2>1084.12,156,</F2>": the tag number wraps at 10, and each
        // record brings two commas for the split benchmark to find.
        t += "<F" + std::to_string(i % 10) + ">" + std::to_string(1000 + i * 7) + "." + std::to_string(i % 100) + "," +
             std::to_string(i * 13) + ",</F" + std::to_string(i % 10) + ">";
        ++i;
    }
    // Placed last, so a search from the front has to pass all the F records before it meets the
    // tag that BM_get_tag_text asks for.
    t += "<acc>9801-1234567</acc>";
    return t;
}

void BM_split_to_list(benchmark::State& state) {
    std::string text = feed_text();
    for (auto _ : state) {
        SplitListPtr list = split_to_list(text, ",");
        benchmark::DoNotOptimize(list);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_split_to_list);

void BM_to_int_trim(benchmark::State& state) {
    const std::string values[] = {" 12345 ", "99999", "-42", "12a", "  7\r\n"};
    for (auto _ : state)
        for (const auto& v : values) benchmark::DoNotOptimize(to_int_trim(v));
    // One iteration converts the whole array, so the factor must stay equal to its length for the
    // rate to count single calls.
    state.SetItemsProcessed(int64_t(state.iterations()) * 5);
}
BENCHMARK(BM_to_int_trim);

void BM_to_float_trim(benchmark::State& state) {
    const std::string values[] = {" 123.45 ", "0.05", "-17.5", "42", " 1000\r\n"};
    for (auto _ : state)
        for (const auto& v : values) benchmark::DoNotOptimize(to_float_trim(v));
    state.SetItemsProcessed(int64_t(state.iterations()) * 5);
}
BENCHMARK(BM_to_float_trim);

// Texts that are no number (rare on the feed) take the slow, exact path.
void BM_to_float_trim_junk(benchmark::State& state) {
    const std::string values[] = {"abc", "1.2.3", "--"};
    for (auto _ : state)
        for (const auto& v : values) benchmark::DoNotOptimize(to_float_trim(v));
    state.SetItemsProcessed(int64_t(state.iterations()) * 3);
}
BENCHMARK(BM_to_float_trim_junk);

void BM_get_tag_text(benchmark::State& state) {
    std::string text = feed_text();
    for (auto _ : state) benchmark::DoNotOptimize(get_tag_text(text, "<acc>"));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_get_tag_text);

// About 1 MB of zlib data (inflating to about 3 MB of table-like text).
std::string compressed_reply(std::size_t& inflated_size) {
    // The fixed seed gives the same rows, and so the same amount of work, on every run.
    std::mt19937 rng(5);
    std::string text;
    std::string z;
    // Each pass adds 20,000 rows and compresses the whole text again from its start, so z is
    // always one complete zlib stream and not joined pieces.
    while (true) {
        for (int i = 0; i < 20000; ++i)
            text += "<r><c>" + std::to_string(rng() % 100000) + "</c><v>" + std::to_string(rng()) + "</v></r>\r\n";
        // size goes in as the room available, the worst case for this input, and comes back as the
        // bytes written; the resize below drops the unused tail.
        uLongf size = compressBound(uLong(text.size()));
        z.assign(size, '\0');
        compress2(reinterpret_cast<Bytef*>(z.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
                  uLong(text.size()), 6);
        z.resize(size);
        if (z.size() >= 1024 * 1024) break;
    }
    inflated_size = text.size();
    return z;
}

void BM_send_post_compressed_1MB(benchmark::State& state) {
    testsupport::WebPeer peer;
    peer.start();
    std::size_t inflated = 0;
    testsupport::PageSpec page;
    page.content_type = "application/octet-stream";
    page.body = compressed_reply(inflated);
    peer.set_page("POST", "/VozOzar/Query/qryTableX.aspx", page);
    GVar* g = MyGVar::instance();
    g->set("WEB_IP", peer.host());
    g->set("HTTP_CA_FILE", peer.ca_bundle());
    WINURL web;
    for (auto _ : state) {
        std::string reply = web.send_post("/VozOzar/Query/qryTableX.aspx", "{\"t\":\"x\"}", "ZIP");
        // The length must match the text before compression, so a reply left compressed or cut
        // short is reported as an error and not timed as a good one.
        if (reply.size() != inflated) state.SkipWithError("wrong reply size");
        benchmark::DoNotOptimize(reply);
    }
    // The rate counts compressed bytes, not the longer text they inflate to.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page.body.size()));
    state.counters["compressed_bytes"] = double(page.body.size());
    state.counters["inflated_bytes"] = double(inflated);
}
BENCHMARK(BM_send_post_compressed_1MB)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    testsupport::make_test_home();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
