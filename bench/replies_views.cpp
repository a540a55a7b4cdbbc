// 5,000 replies over 2,000 orders (each order reply followed by a fill,
// then the first 500 orders again) from the fake reply server, across 3
// accounts, while the order reply view of every order (3401) and the view
// of the cancellable orders (3402) are open, offscreen. Reports the GUI
// thread's busy share (its CPU time over the wall time from the burst's
// start until the book holds everything and both views show it) and its
// milliseconds per reply, beside the anchor: the same burst run again
// with no view open, in the same process.
//
//   bench_replies_views [replies] [orders] [--refill-every-reply]
// The last switch turns off the coalescing of 3402's refills, for the
// figure without it.
#include "Z/Threads.h"
#include "account/AccInfo.h"
#include "account/AccountHooks.h"
#include "account/Market.h"
#include "bench_market.h"
#include "core/GVar.h"
#include "core/NameValue.h"
#include "gui_load.h"
#include "order/TSReplyRst.h"
#include "stores/StockBase.h"
#include "support/gui_driver.h"
#include "support/reply_peer.h"
#include "trade/RtReply.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

int main(int argc, char** argv) {
    int replies = 5000, orders = 2000;
    bool coalesce = true;
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--refill-every-reply") == 0)
            coalesce = false;
        else if (positional++ == 0)
            replies = std::atoi(argv[i]);
        else
            orders = std::atoi(argv[i]);
    }
    const int accounts = 3;
    char tmpl[] = "/tmp/vantoria-bench-replies-XXXXXX";
    if (const char* dir = mkdtemp(tmpl)) setenv("VANTORIA_HOME", dir, 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);

    install_bench_market();
    account::hooks().trading_day = [](const std::string& key) -> std::string {
        return key == "t_date" ? "2024/05/06" : key == "t+2_date" ? "2024/05/08" : "";
    };
    auto* stock = new NameValue(bench_stock_2330());
    stock->set("stock_name", "台積電");
    MyStockBase::instance()->insert_data(stock, 0);
    // The session windows are not the benchmark's subject: every open order counts.
    MyGVar::instance()->set("TEST_EV", "Y");
    // The peer's accounts: branch 9Ann, account 1000nn, check 0.
    for (int a = 0; a < accounts; ++a) {
        char bracc[16], mix[32];
        std::snprintf(bracc, sizeof bracc, "9A%02d1000%02d0", a, a);
        std::snprintf(mix, sizeof mix, "9A%02d-1000%02d-0Bench", a, a);
        auto acc = std::make_unique<NameValue>();
        acc->set("bracc", bracc);
        acc->set("acc_mix", mix);
        MyAccInfo::instance()->add_acc(std::move(acc));
    }
    trade::install_reply_hooks();

    testsupport::ReplyPeer peer;
    if (!peer.start()) {
        std::fprintf(stderr, "reply peer did not start\n");
        return 1;
    }
    ReactorThread reactor;
    RtReply* book = MyRtReply::instance();
    book->setIpPortId("127.0.0.1", peer.port(), "9A00A100000");
    if (!book->isConnected() || !peer.wait_connected(true, std::chrono::seconds(5))) {
        std::fprintf(stderr, "no connection\n");
        return 1;
    }

    const int order_replies = (replies + 1) / 2;
    const int distinct = std::min(orders, order_replies);
    const int fills = replies / 2;
    auto burst = [&] {
        return peer.command(R"(burst {"count":)" + std::to_string(replies) + R"(,"accounts":)" +
                            std::to_string(accounts) + R"(,"fills":1,"orders":)" + std::to_string(orders) +
                            R"(,"source":"3"})");
    };
    const int limit = std::getenv("BENCH_LIMIT") ? std::atoi(std::getenv("BENCH_LIMIT")) : 900;

    double anchor_ms = 0;

    auto* ot = NewForm<TfrmTSReplyOT>(Application, nullptr);
    auto* rst = NewForm<TfrmTSReplyRst>(Application, nullptr);
    for (TfrmBGrid* f : {static_cast<TfrmBGrid*>(ot), static_cast<TfrmBGrid*>(rst)}) {
        f->SetBounds(0, 0, 1200, 600);
        f->Show();
        f->set_Data("");
        f->show_Data();
        testsupport::pick_combo_item(f->cbxacc_mix, std::string("全部"));
    }
    rst->reply()->coalesce_refills = coalesce;

    const double cpu0 = gui_thread_cpu_seconds();
    const auto wall0 = std::chrono::steady_clock::now();
    const std::string answer = burst();
    if (answer.rfind("OK", 0) != 0) {
        std::fprintf(stderr, "burst refused: %s\n", answer.c_str());
        return 1;
    }
    auto shown = [&] {
        return book->order_count() == static_cast<std::size_t>(distinct) &&
               book->tradehist_count() == static_cast<std::size_t>(fills) && ot->gidData->RowCount() - 1 == distinct &&
               !rst->reply()->refill_timer_running();
    };
    const bool done = testsupport::pump_until(shown, std::chrono::seconds(limit));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    const double cpu = gui_thread_cpu_seconds() - cpu0;

    const std::size_t booked_orders = book->order_count(), booked_fills = book->tradehist_count();
    const int ot_rows = ot->gidData->RowCount() - 1, rst_rows = rst->gidData->RowCount() - 1;
    const int refills = rst->reply()->refill_count, partial = rst->reply()->partial_refill_count;
    ot->Free();
    rst->Free();

    // The anchor, in the same run: the book emptied and the same burst
    // again with no view open (the road and the book alone).
    if (done) {
        book->clear_data("ALL");
        const double cpu_a = gui_thread_cpu_seconds();
        if (burst().rfind("OK", 0) != 0) {
            std::fprintf(stderr, "anchor burst refused\n");
            return 1;
        }
        const bool booked = testsupport::pump_until(
                [&] {
                    return book->order_count() == static_cast<std::size_t>(distinct) &&
                           book->tradehist_count() == static_cast<std::size_t>(fills);
                },
                std::chrono::seconds(limit));
        anchor_ms = 1000 * (gui_thread_cpu_seconds() - cpu_a) / replies;
        if (!booked) {
            std::fprintf(stderr, "anchor burst not booked\n");
            return 1;
        }
    }

    std::printf("replies: %d over %d orders, 3 accounts%s\n", replies, distinct, done ? "" : " (timed out)");
    std::printf("booked: %zu orders, %zu fills; 3401 rows %d, 3402 rows %d\n", booked_orders, booked_fills, ot_rows,
                rst_rows);
    std::printf("3402 refills: %d (%s), %d of them writing only the changed rows\n", refills,
                coalesce ? "coalesced" : "one per order reply", partial);
    std::printf("wall time: %.2f s, GUI thread CPU: %.2f s, busy %.1f %%\n", wall, cpu,
                wall > 0 ? 100 * cpu / wall : 0);
    std::printf("GUI thread per reply: %.3f ms; anchor (same burst, no view open): %.3f ms; the views' own: %.3f ms\n",
                1000 * cpu / replies, anchor_ms, 1000 * cpu / replies - anchor_ms);
    if (auto daemon = book->take_daemon()) daemon->fini();
    return done ? 0 : 1;
}
