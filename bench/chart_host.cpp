// The technical chart host with the K-line chart over two fixture indicator
// panels, offscreen:
//   open   a stock of 2,200 cached day bars, from set_Data to its charts
//          painted (the cache current, no request);
//   fetch  the same with no cache: the day history through the local web
//          peer (HTTPS on loopback), parsed and cached;
//   live   one live trade merged into today's bar and the three charts
//          repainted and shown.
// Reports the median and the 99th percentile of each, and beside the live
// trades a plain-Qt anchor run in the same rounds: one full frame of three
// images of the charts' sizes drawn and shown (chart_anchor.h); the ratio
// live / anchor holds across loads.
//
//   bench_chart_host [rounds=100] [live]   (live: the live trades only)
#include "stores/Dealed_Tick.h"
#include "stores/MinTick.h"
#include "stores/StockOther.h"

#include <ace/Log_Msg.h>

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "chart/FixtureIndicator.h"
#include "chart_anchor.h"
// (the computations before Qt's keywords)
#include "chart/TfrmSimpleKMap_Graph.h"
#include "forms/RtTickLink.h"
#include "platform/ExtCtrls.h"
#include "platform/Threads.h"
#include "sk_host_fixture.h"
#include "stores_bench_home.h"
#include "super_sk_fixture.h"
#include "support/gui_driver.h"
#include "support/web_peer.h"

namespace {

struct Figures {
    double median, p99;
};

Figures figures(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 99 / 100)]};
}

double time_ms(const std::function<void()>& run) {
    const auto t0 = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    const bool live_only = argc > 2 && std::string(argv[2]) == "live";
    make_bench_home();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ACE_LOG_MSG->priority_mask(LM_ERROR | LM_CRITICAL, ACE_Log_Msg::PROCESS);
    using namespace sktest;

    testsupport::WebPeer peer;
    peer.start();
    serve_chart_day(peer, "2026/06/30 08:50:00");
    for (const char* id : {"2330", "9901"}) {
        Dealed_Tick t;
        t.seq = 40;
        t.tP = id == std::string("2330") ? 52.0f : 17.2f;
        t.open = t.high = t.low = t.tP;
        t.totQ = 900;
        t.time = "08:59:59";
        MyMinTick::instance()->set(id, &t, "1");
        MyStockOther::instance()->set(id, &t);
    }
    forms::rt_tick().get_seq = [](const std::string& id, int, const std::string& field) -> std::string {
        if (field != "tO") return "";
        return id == "2330" ? "52.00" : "17.20";
    };

    TfrmSuperSk* host = new_host();
    std::vector<chart::SkForm*> charts;
    TPanel* parent = host->Panel1;
    for (int n = 0; n < 3; ++n) {
        auto* panel = new TPanel(parent);
        panel->setParent(parent);
        panel->setAlign(n == 0 ? alTop : alBottom);
        panel->setHeight(n == 0 ? 300 : 120);
        chart::SkForm* c = nullptr;
        if (n == 0)
            c = new chart::TfrmSimpleKMap_Graph(Application, panel);
        else
            c = new chart::TfrmFixtureOSCMap_Graph(Application, panel);
        c->AfterConstruction();
        c->setAlign(alClient);
        c->Show();
        c->set_Data("");
        charts.push_back(c);
    }
    testsupport::process_events();

    // Each round opens the other stock, so that every open is a full load.
    const char* const ids[] = {"2330", "9901"};
    for (const char* id : ids) open_stock(host, id);  // fills both caches
    testsupport::process_events();

    std::vector<double> open_ms, fetch_ms, live_ms, merge_ms, anchor_ms;
    std::vector<QSize> sizes;
    for (auto* c : charts) sizes.emplace_back(c->ClientWidth(), c->ClientHeight());
    chart_anchor::Picture anchor(sizes);
    for (int r = 0; r < (live_only ? 0 : rounds); ++r) {
        const char* id = ids[r % 2];
        open_ms.push_back(time_ms([&] {
            open_stock(host, id);
            testsupport::process_events();
        }));
    }
    for (int r = 0; r < (live_only ? 0 : std::max(10, rounds / 5)); ++r) {
        const char* id = ids[r % 2];
        remove_caches();
        fetch_ms.push_back(time_ms([&] {
            open_stock(host, id);
            testsupport::process_events();
        }));
    }
    open_stock(host, "2330");
    testsupport::process_events();
    const std::size_t bars = host->m_day_bars.size();
    for (int r = 0; r < rounds * 5; ++r) {
        NameValue msg;
        Dealed_Tick tick;
        Trade t;
        t.seq = 1000 + r;
        t.price = 52.0 + 0.05 * (r % 20);
        t.total = 1000 + r;
        t.time = "09:00:10";
        trade_message(msg, "2330", t, tick);
        double merged = 0;
        live_ms.push_back(time_ms([&] {
            merged = time_ms([&] { host->Update_Form(&msg); });
            testsupport::process_events();
        }));
        merge_ms.push_back(merged);
        anchor_ms.push_back(time_ms([&] { anchor.frame(r); }));
    }
    const Figures live = figures(live_ms), merge = figures(merge_ms), plain = figures(anchor_ms);
    std::printf("chart host, %zu day bars, K-line and 2 fixture panels, %d rounds, %s\n", bars, rounds,
                chart_anchor::load_text().c_str());
    if (!live_only) {
        const Figures open = figures(open_ms), fetch = figures(fetch_ms);
        std::printf("open from cache  median %.2f ms  p99 %.2f ms  (goal < 150)\n", open.median, open.p99);
        std::printf("open with fetch  median %.2f ms  p99 %.2f ms  (goal < 400)\n", fetch.median, fetch.p99);
    }
    std::printf("live trade       median %.3f ms  p99 %.3f ms  (goal < 4 at p99)\n", live.median, live.p99);
    std::printf("  of which the merge and the charts' drawing  median %.3f ms  p99 %.3f ms\n", merge.median, merge.p99);
    std::printf(
            "anchor: plain-Qt full frame of the 3 charts  median %.3f ms  p99 %.3f ms;"
            "  live / anchor  median %.2f  p99 %.2f\n",
            plain.median, plain.p99, live.median / plain.median, live.p99 / plain.p99);
    for (auto* c : charts) c->Close();
    close_host(host);
    peer.stop();
    return 0;
}
