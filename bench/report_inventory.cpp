// The inventory views against the fake account service on loopback, over
// the generated book (account 9A01-123456-7 holds 200 stocks), offscreen.
// For each grid, holder and the tab container:
//   open      show_Data with the result stale: the synchronous service
//             calls under the hourglass (both of a holder's) and the fill;
//   service   open minus the refill below: the wait for the answers;
//   fill      the answer already listed, the refill and the repaint (the
//             longest GUI step after the answer).
// Then "全下" over every row of the all-inventory grid, whole lots, until
// the confirmation dialog shows.
//
//   bench_report_inventory [rounds]
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "order/ConfirmMulti.h"
#include "report/DepGrids.h"
#include "report/DepHolders.h"
#include "report/OrderBatch.h"
#include "report/RemainGrids.h"
#include "report/TabDeps.h"
#include "report_bench.h"
#include "support/gui_driver.h"
#include "support/web_peer.h"

using namespace reportbench;

namespace {

// The grids of a form (itself, or a holder's two, or the shown tab's).
std::vector<TfrmBGrid*> grids(LumoraForm* form) {
    std::vector<TfrmBGrid*> grids = grids_of<report::DepHolder>(form);
    if (auto* t = dynamic_cast<TfrmTabDeps*>(form)) grids.push_back(dynamic_cast<TfrmBGrid*>(t->cur_form));
    return grids;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    char tmpl[] = "/tmp/vantoria-bench-report-XXXXXX";
    Session session(argc, argv, tmpl, false);
    if (!session.ok) return 1;
    serve(session.peer, "{\"book\": true}");
    trading_day(session.peer, true);

    const std::vector<View> views = {
            {"DepCD", [] { return NewForm<TfrmDepCD>(Application, nullptr); }},
            {"DepMb", [] { return NewForm<TfrmDepMb>(Application, nullptr); }},
            {"DepMs", [] { return NewForm<TfrmDepMs>(Application, nullptr); }},
            {"DepNoB", [] { return NewForm<TfrmDepNoB>(Application, nullptr); }},
            {"DepAll", [] { return NewForm<TfrmDepAll>(Application, nullptr); }},
            {"RemainMb", [] { return NewForm<TfrmRemainMb>(Application, nullptr); }},
            {"RemainMs", [] { return NewForm<TfrmRemainMs>(Application, nullptr); }},
            {"DepMbH", [] { return NewForm<TfrmDepMbH>(Application, nullptr); }},
            {"DepMsH", [] { return NewForm<TfrmDepMsH>(Application, nullptr); }},
            {"DepMbMsH", [] { return NewForm<TfrmDepMbMsH>(Application, nullptr); }},
            {"TabDeps", [] { return NewForm<TfrmTabDeps>(Application, nullptr); }},
    };
    std::printf("bench_report_inventory: 200 holdings of one account, %d rounds, medians\n", rounds);
    time_views(views, rounds, grids);

    // "全下" over every row until the dialog shows.
    std::vector<double> batch;
    auto* all = NewForm<TfrmDepAll>(Application, nullptr);
    all->SetBounds(0, 0, 1100, 600);
    all->set_Data("");
    all->show_Data();
    testsupport::BoxAnswers boxes;
    Clock::time_point start;
    std::size_t orders = 0;
    boxes.on_form("下單確認", [&](TCustomForm* f) {
        batch.push_back(ms_since(start));
        if (auto* d = dynamic_cast<TfrmConfirmMulti*>(f)) orders = static_cast<std::size_t>(d->data_rows());
        return static_cast<int>(mrCancel);
    });
    for (int r = 0; r < rounds; ++r) {
        start = Clock::now();
        all->btnClearDepClick(all->btnClearDep);
        testsupport::process_events();
    }
    std::printf("全下 DepAll %zu orders from %d rows: until the dialog shows %.1f ms (median)\n", orders,
                all->gidData->RowCount() - all->head_rows, median(batch));
    all->Free();
    testsupport::process_events();
    return 0;
}
