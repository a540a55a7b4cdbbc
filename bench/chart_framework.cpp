// One technical chart host with the K-line chart over two fixture indicator
// panels, 600 day bars of series 9901 a page: every frame scrolls the view
// by one bar ("SetScrollBar") or switches the zoom between 600 and 300 bars
// a page, and all three charts redraw and reach the window. Reports frames
// per second and the median and 99th percentile of one frame, beside a
// plain-Qt anchor in the same run: one full frame of three images of the
// charts' sizes drawn and shown (chart_anchor.h), and the ratio.
//
//   bench_chart_framework [frames=400]
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "chart/FixtureIndicator.h"
#include "chart_anchor.h"
// (the computations before Qt's keywords)
#include "chart/IndicatorForm.h"
#include "chart/TfrmSimpleKMap_Graph.h"
#include "platform/ExtCtrls.h"
#include "sk_host_fixture.h"
#include "stores_bench_home.h"
#include "support/chart_series.h"
#include "support/gui_driver.h"

namespace {

struct Figures {
    double fps, median_ms, p99_ms;
};

template <class Step>
Figures frames(int n, Step step) {
    std::vector<double> ms;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        step(i);
        testsupport::process_events();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::sort(ms.begin(), ms.end());
    return {n / total, ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 99 / 100)]};
}

TPanel* panel_in(TWinControl* parent, int height, TAlign align) {
    auto* p = new TPanel(parent);
    p->setParent(parent);
    p->setAlign(align);
    p->setHeight(height);
    p->setBevelInner(bvNone);
    p->setBevelOuter(bvNone);
    return p;
}

template <class Chart>
Chart* open_chart(TComponent* owner, TPanel* panel) {
    auto* c = new Chart(owner, panel);
    c->AfterConstruction();
    c->Show();
    c->set_Data("");
    c->show_Data();
    return c;
}

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::max(20, std::atoi(argv[1])) : 400;
    make_bench_home();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);

    // 600 bars at one pixel each across the K-line's plot.
    testsupport::FakeSkHost host(812, 700);
    host.bars = testsupport::chart_series::day_bars("9901");
    host.show_stock("9901", "測試股", 600);
    host.set_geometry(0, 1, 0);  // one pixel a bar: 600 bars across the plot
    TPanel* bottom = panel_in(host.panel, 175, alBottom);
    TPanel* middle = panel_in(host.panel, 175, alBottom);
    TPanel* top = panel_in(host.panel, 350, alClient);
    host.Show();
    testsupport::process_events();
    auto* kline = open_chart<chart::TfrmSimpleKMap_Graph>(&host, top);
    auto* fixture = open_chart<chart::TfrmFixtureOSCMap_Graph>(&host, middle);
    open_chart<chart::TfrmFixtureOSCMap_Graph>(&host, bottom);
    testsupport::process_events();
    std::printf("series 9901: %zu day bars; K-line plot %d px wide, %d bars in view; %zu charts\n", host.bars.size(),
                kline->plot_width, kline->view_count, host.registry.size());

    for (chart::SkForm* chart : {static_cast<chart::SkForm*>(kline), static_cast<chart::SkForm*>(fixture)}) {
        const Figures one = frames(n / 2, [&](int) { chart->Paint_Map(true); });
        std::printf("  %-22s alone %7.1f frames/s\n", chart->ClassName().c_str(), one.fps);
    }
    const int last = host.max_tick;
    const Figures scroll = frames(n, [&](int i) {
        host.view_start = 1 + i % std::max(1, last - 600);
        host.sync("KMap", "SetScrollBar", "");
    });
    std::printf("scroll by one bar   %7.1f frames/s   frame median %6.2f ms  p99 %6.2f ms\n", scroll.fps,
                scroll.median_ms, scroll.p99_ms);
    host.view_start = 1;
    const Figures zoom = frames(n, [&](int i) {
        host.set_geometry(i % 2 ? 0 : 1, 1, 0);  // 600 and 233 bars a page
        host.sync("KMap", "SetScrollBar", "");
    });
    std::printf("zoom 600 <-> 233    %7.1f frames/s   frame median %6.2f ms  p99 %6.2f ms\n", zoom.fps, zoom.median_ms,
                zoom.p99_ms);
    std::vector<QSize> sizes;
    for (const auto& [name, c] : host.registry) sizes.emplace_back(c->ClientWidth(), c->ClientHeight());
    chart_anchor::Picture anchor(sizes);
    const Figures plain = frames(n, [&](int i) { anchor.frame(i); });
    std::printf(
            "anchor: plain-Qt frame %7.1f frames/s   frame median %6.2f ms  p99 %6.2f ms;  scroll / anchor %.2f, "
            "zoom / anchor %.2f (frames/s)   %s\n",
            plain.fps, plain.median_ms, plain.p99_ms, scroll.fps / plain.fps, zoom.fps / plain.fps,
            chart_anchor::load_text().c_str());
    return 0;
}
