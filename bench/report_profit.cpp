// The profit views against the fake account service on loopback,
// offscreen: the day-trade holder over 200 positions of today (open with
// the service's answer, refill and paint from the listed answer, the trial
// over every row, a detail click after its answer, the quote messages of
// its 200 registered stocks), a 2,000-line statement through the statement
// holder into the daily totals, and the margin quota lookup of one id
// change. Service waits are synchronous and reported apart. Beside them
// an anchor in the same run, so that a loaded machine slows both alike: a
// plain Qt table of the same rows and columns filled with texts and
// painted once (the view's figure over the anchor holds across loads).
//
//   bench_report_profit [rounds]
#include <QApplication>
#include <QHeaderView>
#include <QTableWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "account/BCInfo.h"
#include "chart_anchor.h"
#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/NameValue.h"
#include "platform/StdCtrls.h"
#include "quote/RtTick.h"
#include "report/AGRstPF.h"
#include "report/BillDetail.h"
#include "report/ProfitHolders.h"
#include "report/QryMargin.h"
#include "report_bench.h"
#include "support/gui_driver.h"
#include "support/web_peer.h"

using namespace reportbench;

namespace {

double pct(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[std::min(v.size() - 1, static_cast<std::size_t>(p * v.size()))];
}

void serve_profit(testsupport::WebPeer& peer, const std::string& profit_args) {
    serve(peer, "{\"book\": true, \"profit\": {" + profit_args + "}}");
}

// The anchor: a plain Qt table of `rows` x `cols` filled with amount texts
// and painted once, in milliseconds.
double plain_table(int rows, int cols) {
    QTableWidget table(rows, cols);
    table.resize(1300, 700);
    table.show();
    QCoreApplication::processEvents();
    const auto t = Clock::now();
    table.setUpdatesEnabled(false);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            table.setItem(r, c, new QTableWidgetItem(QString::number(r * 1000 + c * 7).append(",000")));
    table.setUpdatesEnabled(true);
    table.horizontalHeader()->resizeSections(QHeaderView::ResizeToContents);
    table.viewport()->repaint();
    QCoreApplication::processEvents();
    return ms_since(t);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    char tmpl[] = "/tmp/vantoria-bench-profit-XXXXXX";
    Session session(argc, argv, tmpl, true);
    if (!session.ok) return 1;
    testsupport::WebPeer& peer = session.peer;
    const std::string today = MyDiffDT::instance()->format_time(0).substr(0, 10);
    MyGVar::instance()->set("AUTOBILL_ST", "11:00:00");  // the detail click goes without a query
    trading_day(peer, false);
    std::printf("bench_report_profit: %d rounds, medians\n", rounds);

    // ---- the day-trade holder over 200 positions
    serve_profit(peer, "\"t_date\": \"" + today + "\", \"bench_rows\": 200");
    std::vector<double> open, fill, service, answered, trial, detail, ticks, anchor;
    for (int r = 0; r < rounds; ++r) {
        anchor.push_back(plain_table(200, 20));
        MyBCInfo::instance()->setQryFlag("ALL", 0);
        auto* h = NewForm<TfrmAGRstPFH>(Application, nullptr);
        h->SetBounds(0, 0, 1300, 700);
        h->Show();
        open.push_back(time_open(h));
        auto* up = dynamic_cast<TfrmAGRstPF*>(h->upper_form);
        fill.push_back(time_refill({up}));
        // The service's answer alone: the same request, nothing filled.
        MyGVar::instance()->set("query_post_br", "9A01");
        MyGVar::instance()->set("query_post_acc", "1234567");
        auto t = Clock::now();
        MyBCInfo::instance()->qry_service("RstDet", "9A01,1234567,,", 1);
        service.push_back(ms_since(t));
        answered.push_back(open.back() - service.back());
        const int c = up->grid_col->get_col_idx("cal_tP");
        for (int k = 1; k < up->total_row; ++k) up->gidData->setCells(c, k, "100");
        t = Clock::now();
        up->btnCalPFClick(up->btnCal);
        testsupport::process_events();
        trial.push_back(ms_since(t));
        t = Clock::now();
        up->gidDataButtonClick(up->gidData, up->grid_col->get_col_idx("detail"), 1);
        testsupport::process_events();
        detail.push_back(ms_since(t));
        if (r == 0)
            std::printf("AGRstPF rows %d, detail rows %d, registered forms %zu\n", up->total_row - 1,
                        dynamic_cast<TfrmBGrid*>(h->lower_form)->gidData->RowCount() - 1,
                        MyRtTick::instance()->reg_count());
        NameValue tick;
        tick.set("data_type", "RtTick");
        for (int k = 1; k < up->total_row; ++k) {
            tick.id = up->gidData->Cells(up->grid_col->get_col_idx("stock_id"), k);
            tick.set("stock_id", tick.id);
            // Through the quote dispatcher, to every form registered for the id.
            t = Clock::now();
            MyRtTick::instance()->notify(&tick, 0);
            testsupport::process_events();
            ticks.push_back(ms_since(t));
        }
        h->Free();
        testsupport::process_events();
    }
    std::printf(
            "AGRstPFH open %.1f ms (service wait %.1f ms apart): answer to rows painted %.1f ms (max %.1f); "
            "refill from the listed answer and paint %.1f ms (max %.1f)\n",
            median(open), median(service), median(answered), worst(answered), median(fill), worst(fill));
    std::printf("anchor: plain Qt table 200 x 20 filled and painted %.1f ms; answer to rows / anchor %.2f   %s\n",
                median(anchor), median(answered) / std::max(0.001, median(anchor)), chart_anchor::load_text().c_str());
    std::printf("試算 over 200 rows %.1f ms (max %.1f); detail click %.1f ms (max %.1f)\n", median(trial), worst(trial),
                median(detail), worst(detail));
    std::printf("RtTick per tick (dispatcher to the grid): median %.4f ms, p99 %.4f ms (%zu ticks)\n", median(ticks),
                pct(ticks, 0.99), ticks.size());

    // ---- a 2,000-line statement
    serve_profit(peer, "\"statement\": true, \"bench_rows\": 2000");
    std::vector<double> total, wait, steps, bill_anchor;
    int shown = 0, days = 0;
    for (int r = 0; r < rounds; ++r) {
        bill_anchor.push_back(plain_table(2000, 16));
        auto* h = NewForm<TfrmBillH>(Application, nullptr);
        h->SetBounds(0, 0, 1500, 700);
        h->Show();
        h->set_Data("");
        h->show_Data();
        auto* d = dynamic_cast<TfrmBillDetail*>(h->upper_form);
        d->period.rbMonth->setChecked(true);
        MyGVar::instance()->set("query_post_br", "9A01");
        MyGVar::instance()->set("query_post_acc", "1234567");
        auto t = Clock::now();
        MyBCInfo::instance()->qry_service("BillDet", "9A01,1234567,2026/07/01,2026/07/31,,,", 1);
        wait.push_back(ms_since(t));
        t = Clock::now();
        d->btnQueryClick(d->btnQry);
        testsupport::process_events();
        total.push_back(ms_since(t));
        steps.push_back(total.back() - wait.back());
        shown = d->gidData->RowCount() - 2;
        days = dynamic_cast<TfrmBGrid*>(h->lower_form)->gidData->RowCount() - 1;
        h->Free();
        testsupport::process_events();
    }
    std::printf(
            "BillH %d lines (%d day totals): query %.1f ms, of which service wait %.1f ms; rows, totals and "
            "day totals %.1f ms (max %.1f)\n",
            shown, days, median(total), median(wait), median(steps), worst(steps));
    std::printf("anchor: plain Qt table 2000 x 16 filled and painted %.1f ms; steps / anchor %.2f   %s\n",
                median(bill_anchor), median(steps) / std::max(0.001, median(bill_anchor)),
                chart_anchor::load_text().c_str());

    // ---- the margin quota lookup of one id change (service wait included)
    serve_profit(peer, "\"margin\": true");
    std::vector<double> lookup;
    auto* m = dynamic_cast<TfrmTSQryMargin*>(report::make_margin_query(Application));
    for (int r = 0; r < rounds * 4; ++r) {
        const auto t = Clock::now();
        m->edtID->setText(r % 2 ? "2330" : "2317");
        lookup.push_back(ms_since(t));
    }
    std::printf("QryMargin lookup per id change %.1f ms (max %.1f), synchronous\n", median(lookup), worst(lookup));
    delete m;
    return 0;
}
