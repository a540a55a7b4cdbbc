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
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "account/AccInfo.h"
#include "account/AccountHooks.h"
#include "account/BCInfo.h"
#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/NameValue.h"
#include "order/ConfirmMulti.h"
#include "report/DepGrids.h"
#include "report/DepHolders.h"
#include "report/OrderBatch.h"
#include "report/RemainGrids.h"
#include "report/ReportViews.h"
#include "report/TabDeps.h"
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
    if (auto* h = dynamic_cast<report::DepHolder*>(form)) {
        grids.push_back(dynamic_cast<TfrmBGrid*>(h->upper_form));
        grids.push_back(dynamic_cast<TfrmBGrid*>(h->lower_form));
    }
    if (auto* t = dynamic_cast<TfrmTabDeps*>(form)) grids.push_back(dynamic_cast<TfrmBGrid*>(t->cur_form));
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
    page.args_json = "{\"book\": true}";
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
    std::sort(batch.begin(), batch.end());
    std::printf("全下 DepAll %zu orders from %d rows: until the dialog shows %.1f ms (median)\n", orders,
                all->gidData->RowCount() - all->head_rows, batch.empty() ? 0.0 : batch[batch.size() / 2]);
    all->Free();
    testsupport::process_events();
    return 0;
}
