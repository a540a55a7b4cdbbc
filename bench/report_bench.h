#pragma once
// What the report benches share: the generated book of the fake account
// service (tests/peers/web/pages/account_book.py) in the stores, the trading
// day and the hooks the report views read, and the timing of a view's open
// (show_Data with the result stale) and of its grids' refill and repaint.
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
#include "forms/BGrid.h"
#include "report/ReportViews.h"
#include "stores/StockBase.h"
#include "stores/T32.h"
#include "support/gui_driver.h"
#include "support/source_dir.h"
#include "support/web_peer.h"
#include "trade/OrderInterface.h"
#include "trade/TDay.h"

namespace reportbench {

using Clock = std::chrono::steady_clock;
inline double ms_since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}
inline double worst(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()); }

// The accounts and the stocks of the book, with the stocks' trade units;
// `day_trade` adds the day-trade permissions (cdAG) and the accounts'
// finance numbers.
inline bool load_book(const std::string& path, bool day_trade) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QJsonObject book = QJsonDocument::fromJson(f.readAll()).object();
    std::vector<const char*> account_keys = {"bracc", "acc_mix"};
    std::vector<const char*> stock_keys = {"stock_id", "stock_name", "MT", "isNL", "Up", "Dn", "yClose"};
    if (day_trade) {
        account_keys.insert(account_keys.end(), {"cdAG", "finance_no"});
        stock_keys.push_back("cdAG");
    }
    for (const auto& v : book.value("accounts").toArray()) {
        const QJsonObject a = v.toObject();
        auto rec = std::make_unique<NameValue>();
        for (const char* k : account_keys) rec->set(k, a.value(k).toString().toStdString());
        MyAccInfo::instance()->add_acc(std::move(rec));
    }
    for (const auto& v : book.value("stocks").toArray()) {
        const QJsonObject s = v.toObject();
        if (s.value("missing").toBool()) continue;
        auto rec = std::make_unique<NameValue>();
        for (const char* k : stock_keys) rec->set(k, s.value(k).toString().toStdString());
        rec->set("UD", "1");
        MyStockBase::instance()->insert_data(rec.release(), 0);
        auto unit = std::make_unique<NameValue>();
        unit->set("stock_id", s.value("stock_id").toString().toStdString());
        unit->set("trade_unit", s.value("trade_unit").toString().toStdString());
        MyT32::instance()->set(unit.release());
    }
    return true;
}

// A fresh home from the mkdtemp template `tmpl` (VANTORIA_HOME) and the
// offscreen platform; call before the QApplication. The home, or null.
inline const char* make_home(char* tmpl) {
    const char* home = mkdtemp(tmpl);
    if (home) setenv("VANTORIA_HOME", home, 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return home;
}

// The book generated into the home and loaded; false (with the line "the
// book was not made") when it failed.
inline bool make_book(const char* home, bool day_trade) {
    const std::string book = std::string(home ? home : "/tmp") + "/book.json";
    const std::string cmd = std::string("python3 '") + testsupport::source_dir() +
                            "/tests/peers/web/pages/account_book.py' --json '" + book + "'";
    if (std::system(cmd.c_str()) != 0 || !load_book(book, day_trade)) {
        std::fprintf(stderr, "the book was not made\n");
        return false;
    }
    return true;
}

// A bench's process: the home from the mkdtemp template, the application,
// the book in the stores (`ok` false when it was not made) and the peer,
// started when the book was made.
struct Session {
    Session(int& argc, char** argv, char* tmpl, bool day_trade)
            : home(make_home(tmpl)), app(argc, argv), ok(make_book(home, day_trade)) {
        if (ok) peer.start();
    }
    const char* home;
    QApplication app;
    bool ok;
    testsupport::WebPeer peer;
};

// The account service's page of the peer answered as `args_json` says.
inline void serve(testsupport::WebPeer& peer, const std::string& args_json) {
    testsupport::PageSpec page;
    page.handler = "account_bc";
    page.args_json = args_json;
    peer.set_page("POST", "/PBMService/svcPortal.aspx", page);
}

// Today at 10:00 on the server, the service on the peer, the reply server
// up, the report views registered and the book's account chosen;
// `order_window` opens the day-trade order window for the whole day.
inline void trading_day(testsupport::WebPeer& peer, bool order_window) {
    GVar* g = MyGVar::instance();
    if (order_window) {
        g->set("ROTATE_TIME", "00:00:00");
        g->set("C_ET", "23:59:59");
    }
    g->set("WEB_IP", peer.host());
    g->set("HTTP_CA_FILE", peer.ca_bundle());
    const std::string today = MyDiffDT::instance()->format_time(0).substr(0, 10);
    account::hooks().server_now = [today] { return today + " 10:00:00"; };
    MyTDay::instance()->set_value("t_date", today);
    account::hooks().trading_day = [](const std::string& k) { return MyTDay::instance()->get_value(k); };
    g->set("T30_date", today);
    trade::order_hooks().reply_connected = [] { return true; };
    report::register_report_views();
    MyAccInfo::instance()->set_cur_acc(nullptr, "9A01-123456-7王小明");
}

// The time of a shown form's open: set_Data and show_Data with the result
// stale, and the events after them.
inline double time_open(LumoraForm* form) {
    const auto t = Clock::now();
    form->set_Data("");
    form->show_Data();
    testsupport::process_events();
    return ms_since(t);
}

// The time of the grids' refill from the listed answer and their repaint.
inline double time_refill(const std::vector<TfrmBGrid*>& grids) {
    const auto t = Clock::now();
    for (TfrmBGrid* g : grids) {
        if (!g) continue;
        g->filter_data();
        g->gidData->Repaint();
    }
    testsupport::process_events();
    return ms_since(t);
}

// The times of `rounds` runs of `step` with the events after each.
inline std::vector<double> time_rounds(int rounds, const std::function<void()>& step) {
    std::vector<double> out;
    for (int r = 0; r < rounds; ++r) {
        const auto t = Clock::now();
        step();
        testsupport::process_events();
        out.push_back(ms_since(t));
    }
    return out;
}

// The grids of a form: itself when it is one, and a holder's two when it
// is one of the `Holders`.
template <class... Holders>
std::vector<TfrmBGrid*> grids_of(LumoraForm* form) {
    std::vector<TfrmBGrid*> grids;
    if (auto* g = dynamic_cast<TfrmBGrid*>(form)) grids.push_back(g);
    auto add = [&](auto* h) {
        if (!h) return;
        grids.push_back(dynamic_cast<TfrmBGrid*>(h->upper_form));
        grids.push_back(dynamic_cast<TfrmBGrid*>(h->lower_form));
    };
    (add(dynamic_cast<Holders*>(form)), ...);
    return grids;
}

struct View {
    const char* name;
    std::function<LumoraForm*()> make;
};

// Each view made, shown, opened and refilled `rounds` times (every service
// result stale before the open), then its line: the medians of open, of
// the service (open minus the refill) and of the refill, and the worst
// refill. `grids_of` names the grids a form refills.
inline void time_views(const std::vector<View>& views, int rounds,
                       const std::function<std::vector<TfrmBGrid*>(LumoraForm*)>& grids_of) {
    for (const View& v : views) {
        std::vector<double> open, fill;
        for (int r = 0; r < rounds; ++r) {
            MyBCInfo::instance()->setQryFlag("ALL", 0);
            LumoraForm* form = v.make();
            form->SetBounds(0, 0, 1100, 600);
            form->Show();
            open.push_back(time_open(form));
            fill.push_back(time_refill(grids_of(form)));
            form->Free();
            testsupport::process_events();
        }
        const double o = median(open), f = median(fill);
        std::printf("%-10s open %7.1f ms  service %7.1f ms  fill+paint %6.1f ms (max %6.1f)\n", v.name, o,
                    std::max(0.0, o - f), f, worst(fill));
    }
}

}  // namespace reportbench
