// The profit views against the fake account service on loopback,
// offscreen: the day-trade holder over 200 positions of today (open with
// the service's answer, refill and paint from the listed answer, the trial
// over every row, a detail click after its answer, the quote messages of
// its 200 registered stocks), a 2,000-line statement through the statement
// holder into the daily totals, and the margin quota lookup of one id
// change. Service waits are synchronous and reported apart.
//
//   bench_report_profit [rounds]
#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "account/AccInfo.h"
#include "account/AccountHooks.h"
#include "account/BCInfo.h"
#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/NameValue.h"
#include "platform/StdCtrls.h"
#include "quote/RtTick.h"
#include "report/AGRstPF.h"
#include "report/BillDetail.h"
#include "report/ProfitHolders.h"
#include "report/QryMargin.h"
#include "report/ReportViews.h"
#include "stores/StockBase.h"
#include "stores/T32.h"
#include "support/gui_driver.h"
#include "support/web_peer.h"
#include "trade/OrderInterface.h"
#include "trade/TDay.h"

namespace {

using Clock = std::chrono::steady_clock;
double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

bool load_book(const std::string& path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QJsonObject book = QJsonDocument::fromJson(f.readAll()).object();
    for (const auto& v : book.value("accounts").toArray()) {
        const QJsonObject a = v.toObject();
        auto rec = std::make_unique<NameValue>();
        for (const char* k : {"bracc", "acc_mix", "cdAG", "finance_no"})
            rec->set(k, a.value(k).toString().toStdString());
        MyAccInfo::instance()->add_acc(std::move(rec));
    }
    for (const auto& v : book.value("stocks").toArray()) {
        const QJsonObject s = v.toObject();
        if (s.value("missing").toBool()) continue;
        auto rec = std::make_unique<NameValue>();
        for (const char* k : {"stock_id", "stock_name", "MT", "isNL", "Up", "Dn", "yClose", "cdAG"})
            rec->set(k, s.value(k).toString().toStdString());
        rec->set("UD", "1");
        MyStockBase::instance()->insert_data(rec.release(), 0);
        auto unit = std::make_unique<NameValue>();
        unit->set("stock_id", s.value("stock_id").toString().toStdString());
        unit->set("trade_unit", s.value("trade_unit").toString().toStdString());
        MyT32::instance()->set(unit.release());
    }
    return true;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}
double pct(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[std::min(v.size() - 1, static_cast<std::size_t>(p * v.size()))];
}
double worst(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()); }

void serve(testsupport::WebPeer& peer, const std::string& profit_args) {
    testsupport::PageSpec page;
    page.handler = "account_bc";
    page.args_json = "{\"book\": true, \"profit\": {" + profit_args + "}}";
    peer.set_page("POST", "/PBMService/svcPortal.aspx", page);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    char tmpl[] = "/tmp/vantoria-bench-profit-XXXXXX";
    const char* home = mkdtemp(tmpl);
    if (home) setenv("VANTORIA_HOME", home, 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);

    const std::string book = std::string(home ? home : "/tmp") + "/book.json";
    const std::string cmd = std::string("python3 '") + VANTORIA_SOURCE_DIR +
                            "/tests/peers/web/pages/account_book.py' --json '" + book + "'";
    if (std::system(cmd.c_str()) != 0 || !load_book(book)) {
        std::fprintf(stderr, "the book was not made\n");
        return 1;
    }
    testsupport::WebPeer peer;
    peer.start();
    GVar* g = MyGVar::instance();
    g->set("WEB_IP", peer.host());
    g->set("HTTP_CA_FILE", peer.ca_bundle());
    const std::string today = MyDiffDT::instance()->format_time(0).substr(0, 10);
    account::hooks().server_now = [today] { return today + " 10:00:00"; };
    MyTDay::instance()->set_value("t_date", today);
    account::hooks().trading_day = [](const std::string& k) { return MyTDay::instance()->get_value(k); };
    g->set("T30_date", today);
    g->set("AUTOBILL_ST", "11:00:00");  // the detail click goes without a query
    trade::order_hooks().reply_connected = [] { return true; };
    report::register_report_views();
    MyAccInfo::instance()->set_cur_acc(nullptr, "9A01-123456-7王小明");
    std::printf("bench_report_profit: %d rounds, medians\n", rounds);

    // ---- the day-trade holder over 200 positions
    serve(peer, "\"t_date\": \"" + today + "\", \"bench_rows\": 200");
    std::vector<double> open, fill, service, trial, detail, ticks;
    for (int r = 0; r < rounds; ++r) {
        MyBCInfo::instance()->setQryFlag("ALL", 0);
        auto* h = NewForm<TfrmAGRstPFH>(Application, nullptr);
        h->SetBounds(0, 0, 1300, 700);
        h->Show();
        auto t = Clock::now();
        h->set_Data("");
        h->show_Data();
        testsupport::process_events();
        open.push_back(ms_since(t));
        auto* up = dynamic_cast<TfrmAGRstPF*>(h->upper_form);
        t = Clock::now();
        up->filter_data();
        up->gidData->Repaint();
        testsupport::process_events();
        fill.push_back(ms_since(t));
        // The service's answer alone: the same request, nothing filled.
        MyGVar::instance()->set("query_post_br", "9A01");
        MyGVar::instance()->set("query_post_acc", "1234567");
        t = Clock::now();
        MyBCInfo::instance()->qry_service("RstDet", "9A01,1234567,,", 1);
        service.push_back(ms_since(t));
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
        if (r == 0) std::printf("AGRstPF rows %d\n", up->total_row - 1);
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
    std::printf("AGRstPFH open %.1f ms (service wait %.1f ms apart), answer to rows painted %.1f ms (max %.1f)\n",
                median(open), median(service), median(fill), worst(fill));
    std::printf("試算 over 200 rows %.1f ms (max %.1f); detail click %.1f ms (max %.1f)\n", median(trial), worst(trial),
                median(detail), worst(detail));
    std::printf("RtTick per tick (dispatcher to the grid): median %.4f ms, p99 %.4f ms (%zu ticks)\n", median(ticks),
                pct(ticks, 0.99), ticks.size());

    // ---- a 2,000-line statement
    serve(peer, "\"statement\": true, \"bench_rows\": 2000");
    std::vector<double> total, wait, steps;
    int shown = 0, days = 0;
    for (int r = 0; r < rounds; ++r) {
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

    // ---- the margin quota lookup of one id change (service wait included)
    serve(peer, "\"margin\": true");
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
