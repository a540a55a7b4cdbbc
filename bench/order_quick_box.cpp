// Typing a stock into a quick order box while the account service (the fake
// broker on loopback over HTTPS) answers each margin query 50 ms late: how
// many margin queries one entry makes, how many times the stock entry ran
// for it (each run made one query before the entry shared its query), and
// the milliseconds from the first key to a filled box.
//
//   bench_order_quick_box [rounds] [delay_ms]
#include "stores/StockBase.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "account/AccInfo.h"
#include "core/DiffDT.h"
#include "core/GVar.h"
#include "order/TSFastOdr.h"
#include "platform/Files.h"
#include "platform/Forms.h"
#include "stores_bench_home.h"
#include "support/web_peer.h"
#include "trade/TDay.h"

namespace {

int margin_requests(testsupport::WebPeer& peer) {
    int n = 0;
    for (auto& r : peer.requests())
        if (r.body.find("pbms6001") != std::string::npos) ++n;
    return n;
}

// Runs of the stock entry so far: each run that finds a stock writes one
// of these lines to the box's log.
int entry_runs() {
    const std::string path =
            platform::base_folder() + "/log/" + MyDiffDT::instance()->format_time(2) + "_FastOdrTab.log";
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    const std::string text = s.str();
    int n = 0;
    for (std::size_t at = text.find("edtstock_idChange(isClose"); at != std::string::npos;
         at = text.find("edtstock_idChange(isClose", at + 1))
        ++n;
    return n;
}

struct Scenario {
    const char* name;
    const char* typed;  // typed one character at a time, or pasted whole
    bool odd_lot;       // 盤中零股 checked
    bool pasted;
};

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 10;
    const int delay_ms = argc > 2 ? std::atoi(argv[2]) : 50;
    make_bench_home();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);

    testsupport::WebPeer peer;
    peer.start();
    testsupport::PageSpec bc;
    bc.handler = "account_bc";
    bc.delay_seconds = delay_ms / 1000.0;
    peer.set_page("POST", "/PBMService/svcPortal.aspx", bc);
    GVar* g = MyGVar::instance();
    g->set("WEB_IP", peer.host());
    g->set("HTTP_CA_FILE", peer.ca_bundle());
    const std::string today = MyDiffDT::instance()->format_time(0).substr(0, 10);
    MyTDay::instance()->set_value("t_date", today);
    g->set("T30_date", today);
    g->set("ROTATE_TIME", "00:00:00");
    g->set("C_ET", "23:59:59");

    auto acc = std::make_unique<NameValue>();
    acc->set("bracc", "9A951234567");
    acc->set("acc_mix", "9A95-123456-7王小明");
    MyAccInfo::instance()->add_acc(std::move(acc));
    for (const char* id : {"2330", "2330.BT"}) {
        auto s = std::make_unique<NameValue>();
        s->set("stock_id", id);
        s->set("stock_name", "台積電");
        s->set("MT", "1");
        s->set("Up", "1100.00");
        s->set("Dn", "900.00");
        MyStockBase::instance()->insert_data(s.release(), 0);
    }

    TfrmTSFastOdrRec* box = NewForm<TfrmTSFastOdrRec>(nullptr, nullptr);
    box->set_Data("");
    box->show_Data();

    const Scenario scenarios[] = {
            {"typed 2330", "2330", false, false},
            {"pasted \" 2330 \" (trimmed, runs twice)", " 2330 ", false, true},
            {"typed 2330 as an intraday odd lot", "2330", true, false},
    };
    std::printf("bench_order_quick_box: %d rounds, account service answering %d ms late\n", rounds, delay_ms);
    std::printf("%-40s %10s %10s %12s %12s\n", "entry", "queries", "runs", "median ms", "max ms");
    for (const Scenario& sc : scenarios) {
        box->arbitem_type0->setChecked(true);
        if (sc.odd_lot) box->arbitem_type3->setChecked(true);
        std::vector<double> ms;
        int queries = 0, runs = 0;
        for (int r = 0; r < rounds; ++r) {
            box->edtstock_id->setText("");
            peer.clear_requests();
            const int runs_before = entry_runs();
            const auto t0 = std::chrono::steady_clock::now();
            std::string text;
            for (const char* c = sc.typed; *c; ++c) {
                text += *c;
                if (!sc.pasted) box->edtstock_id->setText(text);
            }
            if (sc.pasted) box->edtstock_id->setText(text);
            const auto t1 = std::chrono::steady_clock::now();
            if (!box->stockRec || box->labstock_name->Caption().empty()) {
                std::fprintf(stderr, "%s: the box was not filled\n", sc.name);
                return 1;
            }
            ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            queries += margin_requests(peer);
            runs += entry_runs() - runs_before;
        }
        std::sort(ms.begin(), ms.end());
        std::printf("%-40s %10.1f %10.1f %12.1f %12.1f\n", sc.name, double(queries) / rounds, double(runs) / rounds,
                    ms[ms.size() / 2], ms.back());
    }
    TCloseAction action = caHide;
    box->FormClose(box, action);
    delete box;
    return 0;
}
