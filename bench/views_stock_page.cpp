// The single-stock quote page from the local peers:
//  1. opening 2330 after the close, a day of 8,000 trades in the stores (as
//     the quote road files make_stock.py's day), until the page is filled
//     and painted (a new page each time);
//  2. each web tab (法人, 信用, 基本資料, 健檢) from its selection until it
//     is filled, from the fake web service;
//  3. one live trade handed to the page as RtTick hands it (五檔, and 明細
//     with the full trade list shown): GUI time per trade, the paint
//     included.
// Median and 99th percentile of each.
//
//   bench_views_stock_page [opens] [tab rounds] [trades]   (default 30 30 2000)
#include "stores/StockBase.h"
#include "stores/StockOther.h"

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "boards_fixture.h"
#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "forms/RtTickLink.h"
#include "platform/Files.h"
#include "stores/MinTick.h"
#include "stores/StockQP.h"
#include "stores_bench_home.h"
#include "support/gui_driver.h"
#include "support/web_peer.h"
#include "trade/TDay.h"
#include "views/StockQPT.h"

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// Nearest rank on a sorted copy, with 0 for no samples. For 30 samples the median is index 15, the
// upper of the two middle ones, and p99 is index 29, the slowest.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * (v.size() - 1) + 0.5))];
}

double ms_since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// The goal is printed for the reader and not compared, so a slow run still exits with 0.
void report(const char* what, const std::vector<double>& v, double goal) {
    std::printf("%-34s median %7.2f ms, p99 %7.2f ms (n=%zu, goal < %.0f ms)\n", what, percentile(v, 0.5),
                percentile(v, 0.99), v.size(), goal);
}

// The page is shown in its host but has no stock yet; the caller sets one, and main deletes the
// page itself.
TfrmStockQPT* new_page(int w, int h) {
    auto* f = NewForm<TfrmStockQPT>(Application, boardtest::new_host(w, h));
    f->setAlign(alClient);
    f->isOnTop = true;
    f->Show();
    return f;
}

// Finds the tab by its exact caption. If none matches, the page stays where it is without an
// error, so a changed caption would make the timings below measure nothing.
void select(TfrmStockQPT* f, const std::string& caption) {
    for (int i = 0; i < f->pcFunc->AdvPageCount(); ++i)
        if (f->pcFunc->AdvPages(i)->Caption() == caption) f->pcFunc->setActivePageIndex(i);
}

}  // namespace

int main(int argc, char** argv) {
    const int opens = argc > 1 ? std::atoi(argv[1]) : 30;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 30;
    const int trades = argc > 3 ? std::atoi(argv[3]) : 2000;
    const std::string home = make_bench_home();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);

    // The day of 2330 as the quote road files it: 8,000 trades two seconds
    // apart from 09:00 (the trades of tests/peers/quote/make_stock.py).
    boardtest::clean_stores();
    boardtest::file_stock("2330", "1");
    forms::RtTickLink& link = forms::rt_tick();
    // Field "tO" answers the same 100.00 that the trades carry as their open; other fields answer
    // 8000, the serial of the last trade filed below.
    link.get_seq = [](const std::string&, int, const std::string& f) {
        return f == "tO" ? std::string("100.00") : std::string("8000");
    };
    int total = 0;
    for (int i = 0; i < 8000; ++i) {
        Dealed_Tick t;
        t.seq = i + 1;
        // i * 7 modulo 21 takes just the values 0, 7 and 14, so the price cycles through 95.0,
        // 98.5 and 102.0.
        t.tP = 100.0f + static_cast<float>((i * 7) % 21 - 10) * 0.5f;
        t.tQ = 1 + i % 5;
        // Summed before it is stored, so totQ includes the trade itself.
        total += t.tQ;
        t.totQ = total;
        t.bP = t.tP - 0.5f;
        t.sP = t.tP + 0.5f;
        t.open = 100.0f;
        t.UpDn = t.tP - 100.0f;
        // The last trade, i = 7999, falls on 13:26:38.
        const int sec = 9 * 3600 + 2 * i;
        char time[16];
        std::snprintf(time, sizeof time, "%02d:%02d:%02d", sec / 3600, sec / 60 % 60, sec % 60);
        t.time = time;
        // The same trade goes into three stores under one serial, in rising order; a trade missing
        // from one would leave them disagreeing.
        MyMinTick::instance()->set("2330", &t, "1");
        MyStockOther::instance()->set("2330", &t);
        MyStockQP::instance()->set("2330", t.tP, t.tQ, t.seq);
    }

    // 1. Opening 2330 until it is filled.
    std::vector<double> open_ms;
    TfrmStockQPT* page = nullptr;
    for (int i = 0; i < opens; ++i) {
        // Does nothing in the first round, when the pointer is null. The page of the last round is
        // kept for the tabs and live trades below, so `opens` must be at least 1.
        delete page;
        page = new_page(420, 700);
        // The tab is chosen and its events drained before the clock starts, so building the page
        // is not part of the opening time.
        page->pcFunc->setActivePageIndex(2);
        testsupport::process_events();
        // Reset before each open, so every round starts from the same value.
        MyGVar::instance()->set("QPT_SET_DATA2330", "");
        const auto t0 = Clock::now();
        page->set_Data("2330");
        page->show_Data();
        testsupport::process_events();
        open_ms.push_back(ms_since(t0));
        // One row more than the 8,000 trades. A page not fully filled would give a time that is
        // too short, so the run stops instead.
        if (page->SG1->RowCount() != 8001) {
            std::fprintf(stderr, "open %d: %d rows\n", i, page->SG1->RowCount());
            return 1;
        }
    }

    // 2. The web tabs.
    testsupport::WebPeer web;
    // Started before its host and certificate bundle are read for the settings below.
    web.start();
    GVar* g = MyGVar::instance();
    g->set("WEB_IP", web.host());
    g->set("PDC_IP", web.host());
    g->set("HTTP_CA_FILE", web.ca_bundle());
    g->set("WEB_ROOT", "");
    // The same ticket stands in the arguments of the two history pages below; change them
    // together.
    g->set("Ticket", "TICKET1");
    // The newest line served below is dated 2026/12/25, the same as t-1_date.
    MyTDay::instance()->set_value("t_date", "2026/12/28");
    MyTDay::instance()->set_value("t-1_date", "2026/12/25");
    // A JSON array of ten strings, newest first, from 2026/12/25 back to 2026/12/16; the comma
    // goes before every entry but the first.
    std::string lines = "[";
    for (int d = 0; d < 10; ++d)
        lines += std::string(d ? "," : "") + "\"2026/12/" + std::to_string(25 - d) + ",10,20,0,300,100,0,100,250,0\"";
    web.set_page("GET", "/VozOzar/Query/getStkLegalBS.aspx",
                 R"({"handler":"stock_tabs:history","args":{"ticket":"TICKET1","lines":)" + lines + "]}}");
    // Seven lines, 2026/12/25 back to 2026/12/19, each a date and twelve numbers.
    std::string mbs = "[";
    for (int d = 0; d < 7; ++d)
        mbs += std::string(d ? "," : "") + "\"2026/12/" + std::to_string(25 - d) + ",1,2,3,4,5,6,7,8,9,10,11,12\"";
    web.set_page("GET", "/VozOzar/Query/getStkTopMBS.aspx",
                 R"({"handler":"stock_tabs:history","args":{"ticket":"TICKET1","lines":)" + mbs + "]}}");
    // 25 fields by position; number 22, counted from 0, is itself a list joined with 、.
    std::string fields = "[";
    for (int i = 0; i < 25; ++i) fields += std::string(i ? "," : "") + (i == 22 ? "\"甲、乙、丙\"" : "\"v\"");
    web.set_page("POST", "/MoMExch/Query/getStkCompany.aspx",
                 R"({"handler":"stock_tabs:company","args":{"fields":)" + fields + "]}}");
    web.set_page("POST", "/PWService/StockHDC/svcSHDC.aspx",
                 R"({"handler":"stock_tabs:shdc","args":{"l":"2330,多#買進,盤整期#觀望,空#賣出"}})");
    for (const char* tab : {"法人", "信用", "基本資料", "健檢"}) {
        std::vector<double> tab_ms;
        for (int i = 0; i < rounds; ++i) {
            // Going back to 五檔 outside the timing makes each timed selection a real change of tab.
            select(page, "五檔");
            testsupport::process_events();
            const auto t0 = Clock::now();
            select(page, tab);
            testsupport::process_events();
            tab_ms.push_back(ms_since(t0));
        }
        // The joined name is a temporary that lives until report returns, so its c_str() stays
        // valid for the call.
        report((std::string("tab ") + tab).c_str(), tab_ms, 300);
    }

    // 3. Live trades.
    auto live = [&](bool details, bool list) {
        // The tab change, and the list if asked for, are settled before the first trade is timed.
        select(page, details ? "明細" : "五檔");
        testsupport::process_events();
        if (list) page->btnShowDetailClick(page->btnShowDetail);
        testsupport::process_events();
        std::vector<double> per_trade;
        // One trade, one set of best prices and one message serve the whole run. They are declared
        // outside the loop so that the addresses handed over stay valid.
        Dealed_Tick t;
        BestFive_Tick bf;
        NameValue m;
        m.id = "2330";
        m.set("data_type", "RtTick");
        // Read from the page at the start of each run, so the serials carry on from the last trade
        // it took.
        int seq = page->Last_seq;
        for (int i = 0; i < trades; ++i) {
            t.seq = ++seq;
            t.tP = 100.0f + static_cast<float>(i % 9) * 0.5f;
            t.bP = t.tP - 0.5f;
            t.sP = t.tP;
            t.tQ = 1 + i % 5;
            t.totQ += t.tQ;
            t.time = "13:2" + std::to_string(i % 5) + ":00";
            for (int k = 0; k < 5; ++k) {
                // Bids step down and asks step up by 0.5. For i = 0 the bids run from 99.5 to 97.5
                // and the asks from 100 to 102.
                bf.buyPrice[k] = t.bP - 0.5f * k;
                bf.sellPrice[k] = t.sP + 0.5f * k;
                bf.buyVol[k] = 10 + (i + k) % 40;
                bf.sellVol[k] = 20 + (i * 3 + k) % 40;
            }
            bf.seq = seq;
            // The stores get the trade before the page does, so the page finds them up to date,
            // and the filing stays outside the timing.
            MyStockQP::instance()->set("2330", t.tP, t.tQ, seq);
            MyStockOther::instance()->set("2330", &t);
            m.set_data(&t);
            m.set_data2(&bf);
            const auto t0 = Clock::now();
            page->Update_Form(&m);
            testsupport::process_events();
            per_trade.push_back(ms_since(t0));
        }
        return per_trade;
    };
    // The order matters: the run with the full list comes last, because nothing here closes the
    // list again.
    const std::vector<double> five = live(false, false);
    const std::vector<double> rows = live(true, false);
    const std::vector<double> details = live(true, true);

    std::printf("views_stock_page: 2330 with 8000 stored trades, %d opens, %d tab rounds (web peer), %d live trades\n",
                opens, rounds, trades);
    report("open 2330 until filled", open_ms, 300);
    report("live trade, 五檔", five, 3);
    report("live trade, 明細", rows, 3);
    report("live trade, 明細 with the list", details, 3);
    std::printf("(the tab figures above; the trend chart is not part of this page's figure)\n");
    // The page goes while the web peer and the application are still alive.
    delete page;
    web.stop();
    return 0;
}
