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
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Z/Threads.h"
#include "account/AccInfo.h"
#include "account/AccountHooks.h"
#include "account/BCInfo.h"
#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/NameValue.h"
#include "quote/RtTick.h"
#include "report/MT.h"
#include "report/OrderBatch.h"
#include "report/RemainGrids.h"
#include "report/ReportViews.h"
#include "report/RstProfit.h"
#include "report/SettleGrids.h"
#include "report/TabDeps.h"
#include "stores/StockBase.h"
#include "stores/T32.h"
#include "support/gui_driver.h"
#include "support/quote_peer.h"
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
        rec->set("bracc", a.value("bracc").toString().toStdString());
        rec->set("acc_mix", a.value("acc_mix").toString().toStdString());
        MyAccInfo::instance()->add_acc(std::move(rec));
    }
    for (const auto& v : book.value("stocks").toArray()) {
        const QJsonObject s = v.toObject();
        if (s.value("missing").toBool()) continue;
        auto rec = std::make_unique<NameValue>();
        for (const char* k : {"stock_id", "stock_name", "MT", "isNL", "Up", "Dn", "yClose"})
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

struct Figures {
    std::vector<double> open, fill;
};

void report_line(const char* name, Figures& f) {
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    const double open = median(f.open), fill = median(f.fill);
    std::printf("%-10s open %7.1f ms  service %7.1f ms  fill+paint %6.1f ms (max %6.1f)\n", name, open,
                std::max(0.0, open - fill), fill, *std::max_element(f.fill.begin(), f.fill.end()));
}

// The grids of a form (itself, or a holder's two, or the shown tab's).
void refill(LumoraForm* form) {
    std::vector<TfrmBGrid*> grids;
    if (auto* g = dynamic_cast<TfrmBGrid*>(form)) grids.push_back(g);
    if (auto* h = dynamic_cast<TfrmPayH*>(form)) {
        grids.push_back(dynamic_cast<TfrmBGrid*>(h->upper_form));
        grids.push_back(dynamic_cast<TfrmBGrid*>(h->lower_form));
    }
    for (TfrmBGrid* g : grids) {
        if (!g) continue;
        g->filter_data();
        g->gidData->Repaint();
    }
    testsupport::process_events();
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    char tmpl[] = "/tmp/vantoria-bench-report-XXXXXX";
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
    testsupport::PageSpec page;
    page.handler = "account_bc";
    page.args_json = "{\"book\": true, \"settlement\": true}";
    peer.set_page("POST", "/PBMService/svcPortal.aspx", page);
    GVar* g = MyGVar::instance();
    g->set("WEB_IP", peer.host());
    g->set("HTTP_CA_FILE", peer.ca_bundle());
    const std::string today = MyDiffDT::instance()->format_time(0).substr(0, 10);
    account::hooks().server_now = [today] { return today + " 10:00:00"; };
    MyTDay::instance()->set_value("t_date", today);
    account::hooks().trading_day = [](const std::string& k) { return MyTDay::instance()->get_value(k); };
    g->set("T30_date", today);
    g->set("ROTATE_TIME", "00:00:00");
    g->set("C_ET", "23:59:59");
    trade::order_hooks().reply_connected = [] { return true; };
    report::register_report_views();
    MyAccInfo::instance()->set_cur_acc(nullptr, "9A01-123456-7王小明");

    struct View {
        const char* name;
        std::function<LumoraForm*()> make;
    } views[] = {
            {"RstProfit", [] { return NewForm<TfrmRstProfit>(Application, nullptr); }},
            {"PayH", [] { return NewForm<TfrmPayH>(Application, nullptr); }},
            {"MT", [] { return NewForm<TfrmMT>(Application, nullptr); }},
    };
    std::printf("bench_report_settlement: %d rounds, medians\n", rounds);
    for (auto& v : views) {
        Figures f;
        for (int r = 0; r < rounds; ++r) {
            MyBCInfo::instance()->setQryFlag("ALL", 0);
            LumoraForm* form = v.make();
            form->SetBounds(0, 0, 1100, 600);
            form->Show();
            auto t = Clock::now();
            form->set_Data("");
            form->show_Data();
            testsupport::process_events();
            f.open.push_back(ms_since(t));
            t = Clock::now();
            refill(form);
            f.fill.push_back(ms_since(t));
            form->Free();
            testsupport::process_events();
        }
        report_line(v.name, f);
    }

    // The quote server of the book's market, feeding the process's RtTick.
    const std::string scenario = std::string(home ? home : "/tmp") + "/settlement.json";
    const std::string make = std::string("python3 '") + VANTORIA_SOURCE_DIR +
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
    const std::string id_file = std::string(home ? home : "/tmp") + "/burst_ids.txt";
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
                  std::string(home ? home : "/tmp") + "/burst_log.txt");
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
    std::vector<double> cal;
    for (int r = 0; r < rounds; ++r) {
        const auto t = Clock::now();
        pf->btnCalPFClick(pf->btnCal);
        testsupport::process_events();
        cal.push_back(ms_since(t));
    }
    std::sort(cal.begin(), cal.end());
    std::printf("試算 RstProfit over %d rows: %.1f ms (median)\n", pf->total_row - 1, cal[cal.size() / 2]);
    pf->Free();
    testsupport::process_events();

    auto* mt = NewForm<TfrmMT>(Application, nullptr);
    mt->SetBounds(0, 0, 1100, 600);
    mt->Show();
    mt->set_Data("");
    mt->show_Data();
    const int mt_trial = mt->grid_col->get_col_idx("cal_tP");
    for (int r = 1; r < mt->sum_start_row; ++r) mt->gidData->setCells(mt_trial, r, "100");
    std::vector<double> mt_cal;
    for (int r = 0; r < rounds; ++r) {
        const auto t = Clock::now();
        mt->btnCalMTClick(mt->btnCal);
        testsupport::process_events();
        mt_cal.push_back(ms_since(t));
    }
    std::sort(mt_cal.begin(), mt_cal.end());
    std::printf("試算 MT over %d rows: %.1f ms (median)\n", mt->sum_start_row - 1, mt_cal[mt_cal.size() / 2]);
    mt->Free();
    testsupport::process_events();
    quote.stop();
    rt->delete_daemon();
    reactor.reset();
    return 0;
}
