// The settlement views against the fake account service on loopback,
// offscreen, over the service's settlement book (account_book.py): the
// unrealised profit grid over the positions of one account (259 over the
// 200 stocks), the settlement holder (its nested pair of queries, 219 and
// 4 rows) and the maintenance-ratio grid (103 positions and the account's
// totals, asked one after the other). For each: open (show_Data with the
// result stale, the synchronous service calls and the fill), service (open
// minus the refill), fill (the refill and repaint from the listed answer).
// Then the GUI time of one quote tick of the registered stocks: the fake
// quote server of the book's market (tests/peers/quote/make_settlement.py)
// trades the listed stocks the unrealised profit grid registered, 2,000 a
// second, over the socket to the process's RtTick; each pass of the GUI
// thread's event loop that hands the grid ticks counts its time over the
// ticks it handed. And "試算" over every row of
// the unrealised profit and maintenance-ratio grids, each with a trial price.
//
//   bench_report_settlement [rounds]
#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Z/Threads.h"
#include "core/NameValue.h"
#include "quote/RtTick.h"
#include "report/MT.h"
#include "report/OrderBatch.h"
#include "report/RemainGrids.h"
#include "report/RstProfit.h"
#include "report/SettleGrids.h"
#include "report/TabDeps.h"
#include "report_bench.h"
#include "stores/StockBase.h"
#include "support/gui_driver.h"
#include "support/quote_peer.h"
#include "support/source_dir.h"
#include "support/web_peer.h"

using namespace reportbench;

namespace {

// The grid as it is, counting the quotes RtTick hands it.
class CountingRstProfit : public TfrmRstProfit {
    VCL_CLASS(CountingRstProfit, TfrmRstProfit)
public:
    using TfrmRstProfit::TfrmRstProfit;
    void Update_Form(NameValue* msg) override {
        if (msg && msg->get("data_type") == "RtTick") ++ticks;
        TfrmRstProfit::Update_Form(msg);
    }
    long ticks = 0;
};

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    char tmpl[] = "/tmp/vantoria-bench-report-XXXXXX";
    Session session(argc, argv, tmpl, false);
    if (!session.ok) return 1;
    serve(session.peer, "{\"book\": true, \"settlement\": true}");
    trading_day(session.peer, true);

    const std::vector<View> views = {
            {"RstProfit", [] { return NewForm<TfrmRstProfit>(Application, nullptr); }},
            {"PayH", [] { return NewForm<TfrmPayH>(Application, nullptr); }},
            {"MT", [] { return NewForm<TfrmMT>(Application, nullptr); }},
    };
    std::printf("bench_report_settlement: %d rounds, medians\n", rounds);
    time_views(views, rounds, grids_of<TfrmPayH>);

    // The quote server of the book's market, feeding the process's RtTick.
    const std::string scenario = std::string(session.home ? session.home : "/tmp") + "/settlement.json";
    const std::string make = std::string("python3 '") + testsupport::source_dir() +
                             "/tests/peers/quote/make_settlement.py' '" + scenario + "'";
    testsupport::QuotePeer quote;
    if (std::system(make.c_str()) != 0 || !quote.start(scenario)) {
        std::fprintf(stderr, "the quote server did not start\n");
        return 1;
    }
    auto reactor = std::make_unique<ReactorThread>();
    RtTick* rt = MyRtTick::instance();
    rt->get_daemon()->set_login_timeouts(ACE_Time_Value(3), ACE_Time_Value(1));
    rt->setIpPortId("127.0.0.1", quote.quote_port(), quote.storage_port(), "LOGNL0001A123456789");
    auto* store = rt->get_daemon() ? rt->get_daemon()->get_store() : nullptr;
    if (!rt->isConnected() || !store ||
        !Application->ProcessMessagesUntil([&] { return store->tse.basic_loaded && store->otc.basic_loaded; }, 60000)) {
        std::fprintf(stderr, "the quote server's market did not load\n");
        return 1;
    }
    rt->canSubScribe = 1;

    auto* pf = NewForm<CountingRstProfit>(Application, nullptr);
    pf->SetBounds(0, 0, 1100, 600);
    pf->Show();
    pf->set_Data("");
    pf->show_Data();
    testsupport::process_events();

    // The listed stocks the grid registered, traded round robin.
    std::vector<std::string> ids;
    for (int r = 1; r < pf->total_row; ++r) {
        const std::string id = pf->gidData->Cells(pf->grid_col->get_col_idx("stock_id"), r);
        if (MyStockBase::instance()->get_value(id, "MT") == "1" && std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
    }
    const std::string id_file = std::string(session.home ? session.home : "/tmp") + "/burst_ids.txt";
    {
        std::ofstream out(id_file);
        for (const auto& id : ids) out << id << "\n";
    }
    if (!quote.wait_for("STALL", 1, std::chrono::seconds(60))) {
        std::fprintf(stderr, "the grid's stocks were never asked for\n");
        return 1;
    }
    std::vector<double> tick_ms;
    const int rate = 2000, seconds = 2 * rounds;
    const long total = static_cast<long>(rate) * seconds;
    quote.command("burst " + id_file + " " + std::to_string(rate) + " " + std::to_string(seconds) + " 20 " +
                  std::string(session.home ? session.home : "/tmp") + "/burst_log.txt");
    // The events waiting are handled without waiting for more, so a pass's
    // time is the GUI thread's work alone; between passes it sleeps.
    const auto until = Clock::now() + std::chrono::seconds(seconds + 60);
    while (pf->ticks < total && Clock::now() < until) {
        const long before = pf->ticks;
        const auto t = Clock::now();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents();
        const double pass = ms_since(t);
        const long n = pf->ticks - before;
        for (long k = 0; k < n; ++k) tick_ms.push_back(pass / static_cast<double>(n));
        if (n == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    std::sort(tick_ms.begin(), tick_ms.end());
    if (tick_ms.empty()) tick_ms.push_back(0);
    std::printf(
            "tick RstProfit from the quote server, %zu listed stocks, %ld of %d ticks: median %.3f ms, "
            "p99 %.3f ms (goal < 2 ms)\n",
            ids.size(), pf->ticks, rate * seconds, tick_ms[tick_ms.size() / 2], tick_ms[tick_ms.size() * 99 / 100]);

    const int trial = pf->grid_col->get_col_idx("cal_tP");
    for (int r = 1; r < pf->total_row; ++r) pf->gidData->setCells(trial, r, "100");
    const std::vector<double> cal = time_rounds(rounds, [pf] { pf->btnCalPFClick(pf->btnCal); });
    std::printf("試算 RstProfit over %d rows: %.1f ms (median)\n", pf->total_row - 1, median(cal));
    pf->Free();
    testsupport::process_events();

    auto* mt = NewForm<TfrmMT>(Application, nullptr);
    mt->SetBounds(0, 0, 1100, 600);
    mt->Show();
    mt->set_Data("");
    mt->show_Data();
    const int mt_trial = mt->grid_col->get_col_idx("cal_tP");
    for (int r = 1; r < mt->sum_start_row; ++r) mt->gidData->setCells(mt_trial, r, "100");
    const std::vector<double> mt_cal = time_rounds(rounds, [mt] { mt->btnCalMTClick(mt->btnCal); });
    std::printf("試算 MT over %d rows: %.1f ms (median)\n", mt->sum_start_row - 1, median(mt_cal));
    mt->Free();
    testsupport::process_events();
    return 0;
}
