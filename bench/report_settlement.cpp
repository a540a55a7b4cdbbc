// The settlement views against the fake account service on loopback,
// offscreen, over the service's settlement book (account_book.py): the
// unrealised profit grid over the positions of one account (259 over the
// 200 stocks), the settlement holder (its nested pair of queries, 219 and
// 4 rows) and the maintenance-ratio grid (103 positions and the account's
// totals, asked one after the other). For each: open (show_Data with the
// result stale, the synchronous service calls and the fill), service (open
// minus the refill), fill (the refill and repaint from the listed answer).
// Then the GUI time of one quote tick of the registered stocks handed to
// the unrealised profit grid as the quote dispatcher hands it (its
// Update_Form and the events after it), and "試算" over every row of the
// unrealised profit and maintenance-ratio grids, each with a trial price.
//
//   bench_report_settlement [rounds]
#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/NameValue.h"
#include "report/MT.h"
#include "report/OrderBatch.h"
#include "report/RemainGrids.h"
#include "report/RstProfit.h"
#include "report/SettleGrids.h"
#include "report/TabDeps.h"
#include "report_bench.h"
#include "support/gui_driver.h"
#include "support/web_peer.h"

using namespace reportbench;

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

    auto* pf = NewForm<TfrmRstProfit>(Application, nullptr);
    pf->SetBounds(0, 0, 1100, 600);
    pf->Show();
    pf->set_Data("");
    pf->show_Data();
    testsupport::process_events();

    // Quote ticks of the registered stocks, round robin.
    std::vector<std::string> ids;
    for (int r = 1; r < pf->total_row; ++r) {
        const std::string id = pf->gidData->Cells(pf->grid_col->get_col_idx("stock_id"), r);
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
    std::vector<double> tick_ms;
    NameValue tick;
    tick.set("data_type", "RtTick");
    const int ticks = 2000 * rounds;
    for (int i = 0; i < ticks; ++i) {
        tick.id = ids[i % ids.size()];
        tick.set("stock_id", tick.id);
        tick.set("tP", std::to_string(100 + i % 17));
        const auto t = Clock::now();
        pf->Update_Form(&tick);
        testsupport::process_events();
        tick_ms.push_back(ms_since(t));
    }
    std::sort(tick_ms.begin(), tick_ms.end());
    std::printf("tick RstProfit, %zu stocks, %d ticks: median %.3f ms, p99 %.3f ms\n", ids.size(), ticks,
                tick_ms[tick_ms.size() / 2], tick_ms[tick_ms.size() * 99 / 100]);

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
