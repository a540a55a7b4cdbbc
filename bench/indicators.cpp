// Every indicator definition of the chart bases over the 2,200 day bars of
// series 9901 (the web peer's generator): a full compute (mode 0), a refresh
// of the newest bar after a live trade (mode 1) and the redraw of 600 bars
// of its chart form in a stand-in host (offscreen), scrolled by one bar per
// frame. Reports the median and the 99th percentile. The indicator families
// run the same steps in their own programs (bench/indicator_bench.h).
// Beside them an anchor in the same run: six running means of the closes
// in a plain vector (chart_anchor.h), and the K-line's ratio to it.
//
//   bench_indicators [rounds=300]
#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "chart/FixtureIndicator.h"
#include "chart/SimpleKMap.h"
#include "chart_anchor.h"
#include "forms/FormFactory.h"
#include "forms/FormManager.h"
#include "indicator_bench.h"
#include "sk_host_fixture.h"
#include "support/chart_series.h"
#include "support/test_home.h"

namespace {

template <class Def>
void bench_redraw(const char* name, const chart::BarMap& bars, int rounds, int form_id) {
    MyFormFactory::instance()->register_form(
            form_id,
            [](TComponent* owner, TPanel* panel, bool) { return new chart::IndicatorChart<Def>(owner, panel); }, name,
            name);
    // 600 bars of 4 pixels (bar_half 1, gaps 1 and 1) and the legend beside them.
    auto host = std::make_unique<testsupport::FakeSkHost>(2600, 320);
    host->bars = bars;
    host->show_stock("9901", "測試股", 600);
    host->set_geometry(1, 1, 1);
    host->Show();
    auto* chart = dynamic_cast<chart::IndicatorChart<Def>*>(MyFormManager::instance()->reg(form_id, host->panel));
    chart->Show();
    chart->set_Data("");
    chart->show_Data();
    int shift = 0;
    const indicator_bench::Figures f = indicator_bench::time_rounds(rounds, [&] {
        host->view_start = host->min_tick + (shift++ % 200);
        host->sync("KMap", "SetScrollBar", "");
    });
    std::printf("%-22s redraw of %d bars %8.1f us (p99 %8.1f)\n", name, chart->view_count, f.median_us, f.p99_us);
    MyFormManager::instance()->un_reg(chart);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testsupport::make_test_home();
    const int rounds = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
    namespace series = testsupport::chart_series;
    const chart::BarMap bars = series::day_bars("9901", series::fixed_end, true);
    std::printf("series 9901: %zu day bars, %d rounds\n", bars.size(), rounds);
    const indicator_bench::ComputeFigures k =
            indicator_bench::bench_compute<chart::SimpleK>("SimpleK (K-line)", bars, rounds);
    std::vector<double> closes;
    for (auto it = bars.rbegin(); it != bars.rend(); ++it)
        if (it->second.Close > 0) closes.push_back(it->second.Close);
    double check = 0;
    const indicator_bench::Figures plain = indicator_bench::time_rounds(
            rounds, [&] { check += chart_anchor::averages(closes, chart::SimpleK::fallback); });
    std::printf("anchor: six running means of %zu closes %8.1f us (p99 %8.1f);  K-line full / anchor %.2f   %s%s\n",
                closes.size(), plain.median_us, plain.p99_us, k.full.median_us / plain.median_us,
                chart_anchor::load_text().c_str(), check == 0 ? " " : "");
    indicator_bench::bench_compute<chart::FixtureOSC>("FixtureOSC", bars, rounds);
    bench_redraw<chart::FixtureOSC>("FixtureOSC", bars, std::max(20, rounds / 5), 9991);
    return 0;
}
