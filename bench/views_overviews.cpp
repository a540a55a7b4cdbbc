// The five market overviews (index trend chart, price-volume wave chart,
// sector index list, sector gain table, market and futures summary) of both
// markets at 13:30, each market holding 3,300 stored index records (one
// every 5 seconds from 08:59:55, 30 index positions). One index message of
// the listed market is handed to every form registered for it, as RtTick
// does, and the redraw is timed up to the screen (the pending paints done).
//
//   bench_views_overviews [messages]   (default 300)
#include "stores/StockBase.h"

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/GVar.h"
#include "overview_fixture.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "stores_bench_home.h"
#include "support/gui_driver.h"
#include "views/BSTMap.h"
#include "views/TseOtcMap.h"
#include "views/TseOtcTfeInfo.h"
#include "views/TypeUpDn.h"
#include "views/TypeV.h"

namespace {

// The name lists and the stored records both loop over this count, so fields tP0 to tP29 line up
// with the 30 names.
constexpr int positions = 30;
// At 5 seconds apart from 08:59:55, record 3241 falls on 13:30:00 and the last, 3299, on 13:34:50.
constexpr int records = 3300;

// Builds two comma-ended lists in step: the names are returned and the sort numbers go out through
// `sort`, which is cleared first. With the stem 類 they are "加權0,類1,...,類29," and "1,2,...,30,":
// names count from 0, sort numbers from 1.
std::string index_names(const char* stem, std::string& sort) {
    std::string names;
    sort.clear();
    for (int i = 0; i < positions; ++i) {
        names += std::string(i == 0 ? "加權" : stem) + std::to_string(i) + ",";
        sort += std::to_string(i + 1) + ",";
    }
    return names;
}

// A day of index records every 5 seconds from 08:59:55.
void fill_market(overviewtest::FakeIndex& idx, const std::string& market) {
    // Running sums of the day, stored beside each record's own amounts.
    long long buyQ = 0, buyC = 0, sellQ = 0, sellC = 0, tradeQ = 0, tradeC = 0;
    double total = 0;
    for (int n = 0; n < positions; ++n) idx.set_ref(market, n, n == 0 ? "17000.00" : "300.00");
    for (int k = 0; k < records; ++k) {
        // Seconds since midnight: k = 0 gives 32395, which prints as 08:59:55, and k = 1 gives
        // 09:00:00.
        const int second = 8 * 3600 + 59 * 60 + 55 + 5 * k;
        char time[16];
        std::snprintf(time, sizeof time, "%02d:%02d:%02d", second / 3600, second / 60 % 60, second % 60);
        NameValue& r = idx.add(market, time);
        // A sawtooth from -40.0 up to +39.8 that starts again every 400 records, so the day holds
        // both gains and losses.
        const double wave = (k % 400 - 200) * 0.2;
        for (int n = 0; n < positions; ++n) {
            const double ref = n == 0 ? 17000.0 : 300.0;
            // Position 0 moves by the whole wave, the others by 1 to 7 percent of it. At wave -40,
            // position 6 changes by -2.8 and is stored as 297.20.
            const double change = wave * (n == 0 ? 1.0 : 0.01 * (n % 7 + 1));
            r.set("tP" + std::to_string(n), views::two_decimals(ref + change));
            r.set("UpDn" + std::to_string(n), views::two_decimals(change));
        }
        // The counts bc, sc and tc start at 40, 35 and 30, so the quotients below have no zero
        // divisor.
        const long long bq = 100 + k % 50, bc = 40 + k % 9, sq = 90 + k % 40, sc = 35 + k % 7, tq = 80 + k % 30,
                        tc = 30 + k % 5;
        // Added before the fields are set, so the stored totals include the present record.
        buyQ += bq, buyC += bc, sellQ += sq, sellC += sc, tradeQ += tq, tradeC += tc;
        total += 0.5 + k % 10 * 0.1;
        r.set("tAmt", views::two_decimals(0.5 + k % 10 * 0.1));
        r.set("totAmt", views::two_decimals(total));
        r.set("buyQ", std::to_string(buyQ));
        r.set("buyCnt", std::to_string(buyC));
        r.set("sellQ", std::to_string(sellQ));
        r.set("sellCnt", std::to_string(sellC));
        r.set("tradeQ", std::to_string(tradeQ));
        r.set("tradeCnt", std::to_string(tradeC));
        r.set("bQ", std::to_string(bq));
        r.set("bC", std::to_string(bc));
        r.set("sQ", std::to_string(sq));
        r.set("sC", std::to_string(sc));
        r.set("tQ", std::to_string(tq));
        r.set("tC", std::to_string(tc));
        // The cast keeps the fraction: record 0 has 100 / 40 and stores 2.50, where integer
        // division would give 2.
        r.set("bQ/bC", views::two_decimals(static_cast<double>(bq) / bc));
        r.set("sQ/sC", views::two_decimals(static_cast<double>(sq) / sc));
        r.set("tQ/tC", views::two_decimals(static_cast<double>(tq) / tc));
        r.set("UPcnt", "12");
        r.set("Ucnt", "400");
        r.set("Dcnt", "350");
    }
}

// The application owns the window and the window owns the panel, so the caller gets a panel it
// need not delete.
TPanel* host(int left, int top, int w, int h) {
    auto* window = new TForm(Application);
    window->SetBounds(left, top, w, h);
    auto* panel = new TPanel(window);
    panel->setParent(window);
    panel->setAlign(alClient);
    window->Show();
    return panel;
}

template <class T>
T* open(TPanel* panel) {
    auto* f = NewForm<T>(Application, panel);
    f->setAlign(alClient);
    f->isOnTop = true;
    f->Show();
    f->set_Data("999999");
    f->show_Data();
    return f;
}

// Takes a copy because it sorts, and picks the nearest rank: for 300 values and q = 0.99 that is
// index 296. `v` must hold at least one value, since the index is reckoned from size() - 1.
double percentile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    const std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(q * (v.size() - 1) + 0.5));
    return v[i];
}

}  // namespace

int main(int argc, char** argv) {
    const int messages = argc > 1 ? std::atoi(argv[1]) : 300;
    make_bench_home();
    // Must come before QApplication, which picks its platform when constructed. The 0 leaves a
    // value already set in the environment in force.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    std::string tse_sort, otc_sort;
    const std::string tse = index_names("類", tse_sort), otc = index_names("櫃", otc_sort);
    // The lists, the time and the records are in place before the first form opens, so the forms
    // open on a full day.
    overviewtest::set_index_lists(tse, tse_sort, otc, otc_sort);
    MyGVar::instance()->set("N_ET", "13:30");
    overviewtest::FakeIndex idx;
    fill_market(idx, "999999");
    fill_market(idx, "999998");

    // Held by their common base, so one loop can drive five different classes.
    std::vector<LumoraForm*> forms;
    forms.push_back(open<TfrmTseOtcMap>(host(0, 0, 900, 500)));
    forms.push_back(open<TfrmBSTMap>(host(0, 500, 900, 700)));
    forms.push_back(open<TfrmTypeV>(host(900, 0, 300, 800)));
    forms.push_back(open<TfrmTypeUpDn>(host(900, 800, 800, 400)));
    forms.push_back(open<TfrmTseOtcTfeInfo>(host(1200, 0, 520, 220)));
    // Lets the paints of opening finish, so they are not counted in the first timed message.
    testsupport::process_events(200);

    std::vector<double> ms;
    ms.reserve(static_cast<std::size_t>(messages));
    NameValue msg = idx.message("999999", {{"time", "13:30:00"}});
    // Starts above the number of stored records and is raised before use, so the first message
    // carries 3311 and no serial repeats, in the per-form rounds either.
    int seq = records + 10;
    for (int i = 0; i < messages; ++i) {
        msg.set("tick_seq", std::to_string(++seq));
        // The clock starts after the serial is written, so building the message is not part of the
        // figure.
        const auto t0 = std::chrono::steady_clock::now();
        for (LumoraForm* f : forms)
            if (idx.registered.count(f)) f->Update_Form(&msg);
        testsupport::process_events();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    const double median = percentile(ms, 0.5), p99 = percentile(ms, 0.99);
    std::printf("views_overviews: %d index messages at 13:30, %d stored records a market, %d positions\n", messages,
                records, positions);
    std::printf("redraw of the five overviews: median %.2f ms, p99 %.2f ms, max %.2f ms (goal < 50 ms)\n", median, p99,
                *std::max_element(ms.begin(), ms.end()));
    // Each form on its own, to see where the time goes.
    for (LumoraForm* f : forms) {
        // Here the form is called whether registered or not, and the events are drained after it
        // alone, so its paints are not mixed with those of the other four.
        std::vector<double> one;
        for (int i = 0; i < 50; ++i) {
            msg.set("tick_seq", std::to_string(++seq));
            const auto t0 = std::chrono::steady_clock::now();
            f->Update_Form(&msg);
            testsupport::process_events();
            one.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
        std::printf("  %-20s median %.2f ms\n", f->ClassName().c_str(), percentile(one, 0.5));
    }
    // The exit code follows the median alone: 50 ms or more gives 2, while p99 and the maximum are
    // just printed.
    return median < 50 ? 0 : 2;
}
