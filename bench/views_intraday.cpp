// The intraday charts offscreen at 800 x 400 over a 270-minute day (09:00 to
// 13:30, one minute bar each) in MinTick:
// - the full redraw (Storage_Form_Update of the trend chart of 2330, SGFU of
//   the spread chart 1000 / TXFFF), median and 99th percentile, goal < 2 ms;
// - one live trade of 2330 from Update_Form to the bitmap copied onto the
//   form, goal < 1 ms;
// - the full redraw of the same day with one minute at a price far beyond
//   the limits (its line runs tens of millions of pixels off the bitmap),
//   goal: as the plain day.
// The machine's load average is printed beside each figure. RtTick is a
// stand-in that answers the sequence numbers (the storage has caught up).
//
//   bench_views_intraday [rounds]   (default 500)
#include "stores/StockBase.h"
#include "stores/StockGroup.h"

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "forms/RtTickLink.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "stores/Dealed_Tick.h"
#include "stores/MinTick.h"
#include "stores_bench_home.h"
#include "support/gui_driver.h"
#include "views/StkMap.h"
#include "views/StockMap.h"

namespace {

void file(const std::string& id, const std::string& mt, const std::string& ref, const std::string& up,
          const std::string& dn, const std::string& ind = "") {
    auto* rec = new NameValue();
    rec->set("stock_id", id);
    rec->set("stock_name", "名" + id);
    rec->set("MT", mt);
    rec->set("yClose", ref);
    rec->set("Up", up);
    rec->set("Dn", dn);
    if (!ind.empty()) {
        rec->set("ind_code", ind);
        rec->set("stk_code", "0");
        rec->set("main_idx", "0");
    }
    MyStockBase::instance()->insert_data(rec, 0);
}

void fill_day(const std::string& id, float ref, int from, float amplitude) {
    for (int i = 0; i < 270; ++i) {
        Min_Tick t;
        const int minute = from + i;
        t.hour = minute / 60;
        t.min = minute % 60;
        t.seq = i + 1;
        t.tP = std::round((ref + amplitude * std::sin(i / 25.0f)) * 100) / 100;
        t.open = t.tP - amplitude * 0.02f;
        t.high = t.tP + amplitude * 0.03f;
        t.low = t.tP - amplitude * 0.03f;
        // One heavy minute keeps the volume scale above the trades timed below.
        t.tQ = i == 10 ? 100000 : 10 + (i * 37) % 90;
        t.totQ = 50 * (i + 1);
        t.UpDn = t.tP - ref;
        MyMinTick::instance()->setNV(id, t, 1);
    }
}

TPanel* host() {
    auto* window = new TForm(Application);
    window->SetBounds(0, 0, 800, 400);
    auto* panel = new TPanel(window);
    panel->setParent(window);
    panel->setAlign(alClient);
    window->Show();
    return panel;
}

template <class T>
T* open(const std::string& id) {
    auto* f = NewForm<T>(Application, host());
    f->setAlign(alClient);
    f->isOnTop = true;
    f->Show();
    testsupport::process_events(50);
    f->set_Data(id);
    f->show_Data();
    return f;
}

double percentile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(q * (v.size() - 1) + 0.5))];
}

std::string load() {
    double l[3] = {0, 0, 0};
    if (getloadavg(l, 3) < 0) return "load unknown";
    char buf[64];
    std::snprintf(buf, sizeof buf, "load %.2f %.2f %.2f", l[0], l[1], l[2]);
    return buf;
}

template <class F>
std::vector<double> time_rounds(int rounds, F step) {
    std::vector<double> ms;
    ms.reserve(static_cast<std::size_t>(rounds));
    for (int i = 0; i < rounds; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        step(i);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    return ms;
}

void report(const char* what, const std::vector<double>& ms, double goal) {
    std::printf("%-44s median %.3f ms, p99 %.3f ms (goal < %.0f ms; %s)\n", what, percentile(ms, 0.5),
                percentile(ms, 0.99), goal, load().c_str());
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 500;
    make_bench_home();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    forms::RtTickLink& link = forms::rt_tick();
    link.subscribeEnabled = [] { return true; };
    link.get_seq = [](const std::string&, int, const std::string& f) {
        return f == "RTseq" || f == "SGseq" ? std::string("270") : std::string();
    };
    file("2330", "1", "500.00", "550.00", "450.00");
    file("1000", "9", "17000.00", "", "", "999999");
    file("TXFFF", "3", "17050.00", "18755.00", "15345.00");
    MyStockGroup::instance()->set_stock("FUR-Z", "TXF", "期貨");
    fill_day("2330", 500, 540, 12);
    fill_day("1000", 17000, 540, 90);
    fill_day("TXFFF", 17050, 540, 110);

    // The same day with one bad minute at 5,000,000 (limits 550 / 450).
    file("2331", "1", "500.00", "550.00", "450.00");
    fill_day("2331", 500, 540, 12);
    {
        Min_Tick far;
        far.hour = (540 + 135) / 60;
        far.min = (540 + 135) % 60;
        far.seq = 136;
        far.tP = far.open = far.high = far.low = 5000000.f;
        far.tQ = 10;
        far.totQ = 50 * 136;
        far.UpDn = far.tP - 500;
        MyMinTick::instance()->setNV("2331", far, 1);
    }

    auto* trend = open<TfrmStockMap>("2330");
    auto* far_out = open<TfrmStockMap>("2331");
    auto* spread = open<TfrmStkMap>("1000");
    std::printf("views_intraday: 800 x 400 offscreen, 270 minutes, %d rounds\n", rounds);
    report("full redraw, trend chart 2330", time_rounds(rounds, [&](int) { trend->Storage_Form_Update(); }), 2);
    report("full redraw, spread chart 1000 / TXFFF", time_rounds(rounds, [&](int) { spread->SGFU(); }), 2);
    report("full redraw, trend 2330 with a far-off price",
           time_rounds(rounds, [&](int) { far_out->Storage_Form_Update(); }), 2);

    // Live trades in the newest minute, each filed into MinTick first as
    // RtTick does, then handed to the chart.
    trend->Storage_Form_Update();
    int seq = trend->Last_seq;
    std::vector<Dealed_Tick> ticks(static_cast<std::size_t>(rounds));
    const auto live = time_rounds(rounds, [&](int i) {
        Dealed_Tick& t = ticks[static_cast<std::size_t>(i)];
        t.seq = ++seq;
        t.time = "13:29:" + std::to_string(10 + i % 40);
        t.tP = 500.5f + (i % 3) * 0.5f;
        t.tQ = 1;
        t.UpDn = t.tP - 500;
        MyMinTick::instance()->set("2330", &t, "1");
        NameValue msg;
        msg.id = "2330";
        msg.set_data(&t);
        trend->Update_Form(&msg);
    });
    report("one live trade, Update_Form to the copy", live, 1);
    std::printf("  (trades drawn one by one: Last_seq %d of %d)\n", trend->Last_seq, seq);
    return 0;
}
