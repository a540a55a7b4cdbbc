// The table query service: do_data over a 1 MB T30 table (cut, parse, file
// into StockBase), and a full account bundle ("LOGON", then the step that
// loads its orders and trades into the order book) of 20 accounts with
// 2,000 orders and 2,000 trades from the fake broker over HTTPS on loopback.
#include <benchmark/benchmark.h>

#include "account/AccInfo.h"
#include "core/GVar.h"
#include "stores/StockBase.h"
#include "support/test_home.h"
#include "support/web_peer.h"
#include "trade/QueryInfo.h"
#include "trade/RtReply.h"

namespace {

// T30 lines of the listed market, about 1 MB in all.
std::string t30_text() {
    std::string text;
    for (int i = 0; text.size() < 1024 * 1024; ++i) {
        std::string id = std::to_string(1000 + i % 9000) + (i >= 9000 ? "A" : "");
        text += id + ",x,y,z,20240503," + (i % 7 ? "0" : "1") + "," + (i % 50 ? "0" : "1") + ",0,0,a,b,c,d,5, 10 ,50," +
                "0.5,N,003,,,,,,,,,Y,filler-filler-filler-filler-filler-filler\r\n";
    }
    return text;
}

void BM_do_data_t30_1MB(benchmark::State& state) {
    const std::string text = t30_text();
    QueryInfo query;
    for (auto _ : state) {
        bool ok = query.do_data(text, "t30_tse_tbl", "\r\n");
        if (!ok) state.SkipWithError("table refused");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.counters["records"] = double(MyStockBase::instance()->record_count());
}
BENCHMARK(BM_do_data_t30_1MB)->Unit(benchmark::kMillisecond);

void BM_logon_20_accounts_2000_orders(benchmark::State& state) {
    testsupport::WebPeer peer;
    peer.start();
    testsupport::PageSpec page;
    page.handler = "tables";
    page.args_json = R"({"accounts":20,"orders":2000})";
    peer.set_page("POST", "/VozOzar/Query/qryTableX.aspx", page);
    GVar* g = MyGVar::instance();
    g->set("WEB_IP", peer.host());
    g->set("HTTP_CA_FILE", peer.ca_bundle());
    g->set("Ticket", "TICKET-1");
    QueryInfo query;
    RtReply* book = MyRtReply::instance();
    for (auto _ : state) {
        state.PauseTiming();
        book->clear_data("ALL");
        MyAccInfo::instance()->clear_data();
        state.ResumeTiming();
        if (!query.qry_tables("ID1", "LOGON", "") || !query.qry_tables("ID1", "get_stkunrealhist", "")) {
            state.SkipWithError("download failed");
            break;
        }
    }
    state.counters["orders"] = double(book->order_count());
    state.counters["trades"] = double(book->tradehist_count());
    state.counters["accounts"] = double(MyAccInfo::instance()->records().size());
}
BENCHMARK(BM_logon_20_accounts_2000_orders)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    testsupport::make_test_home();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
