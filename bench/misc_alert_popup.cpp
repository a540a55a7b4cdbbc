// Trade to pop-up for a firing price alert, over loopback: the fake quote
// server watches 1,000 rules (one of them "2330 成交價 >= 600, 多次"), sends
// 2,000 trades a second of 100 other stocks, and every so often a 2330
// trade at 601 that fires the rule; the time runs from the command that
// makes the peer send that trade to the notice pop-up shown with its text
// (the ALERT_NOTIFY reply, the quote thread, the notice store, the GUI).
// A 2330 trade at 599 re-arms the rule between firings.
//
//   bench_misc_alert_popup [firings=100]
#include "stores_bench_home.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Z/Daemon.h"
#include "Z/Threads.h"
#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "misc/Notices.h"
#include "platform/Files.h"
#include "platform/SysUtils.h"
#include "quote/RtTick.h"
#include "stores/StockBase.h"
#include "support/quote_peer.h"
#include "trade/TDay.h"

namespace {

using Clock = std::chrono::steady_clock;

void file_stock(const std::string& id, const std::string& name) {
    auto* r = new NameValue;
    r->set("stock_id", id);
    r->set("stock_name", name);
    r->set("MT", "1");
    MyStockBase::instance()->insert_data(r, 0);
}

}  // namespace

int main(int argc, char** argv) {
    const int firings = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    const std::string home = make_bench_home();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ForceDirectories(platform::path_under_base("log"));
    GVar* g = MyGVar::instance();
    g->set("RT_MSG", "Y");
    g->set("REPLY_NOTIFY_SEC", "");
    MyDiffDT::instance()->set_server_time(Now());
    MyTDay::instance()->set_value("t_date", FormatDateTime("yyyy/mm/dd", Now()));

    // 1,000 rules: ten a stock over 1000..1098 and 2330's own.
    const std::string rules = home + "/rules.json";
    {
        std::ofstream out(rules);
        out << R"({"next_seqno": 1001, "accounts": {"A": [)";
        out << R"({"stkno": "2330", "code": "100H", "alert_price": "600", "alert_qty": "", "alertType": "M",)"
            << R"( "expire_date": "2999/12/31", "seqno": "1"})";
        for (int i = 1; i < 1000; ++i)
            out << R"(, {"stkno": ")" << 1000 + i % 99 << R"(", "code": "100H", "alert_price": ")" << 900 + i % 50
                << R"(", "alert_qty": "", "alertType": "M", "expire_date": "2999/12/31", "seqno": ")" << i + 1 << "\"}";
        out << "]}}";
    }
    const std::string ids = home + "/ids.txt";
    {
        std::ofstream out(ids);
        for (int i = 0; i < 100; ++i) out << 1000 + i << "\n";
    }
    file_stock("2330", "台積電");
    for (int i = 0; i < 100; ++i) file_stock(std::to_string(1000 + i), "股" + std::to_string(i));

    testsupport::QuotePeer quote;
    if (!quote.start("")) {
        std::fprintf(stderr, "the quote peer did not start\n");
        return 1;
    }
    const std::string loaded = quote.command("alerts " + rules);
    auto reactor = std::make_unique<ReactorThread>();
    auto tick = std::make_unique<RtTick>();
    tick->get_daemon()->set_login_timeouts(ACE_Time_Value(3), ACE_Time_Value(1));
    tick->setIpPortId("127.0.0.1", quote.quote_port(), quote.storage_port(), "LOGNL0001A123456789");
    if (!tick->isConnected()) {
        std::fprintf(stderr, "no quote connection\n");
        return 1;
    }
    std::unique_ptr<TfrmMsgNotify> popup(NewForm<TfrmMsgNotify>(nullptr, nullptr));
    popup->set_Data("");

    // The other trades for the whole run (well past what the firings need).
    const double seconds = 5.0 + firings * 0.06;
    const std::string burst_log = home + "/burst.log";
    quote.command("burst " + ids + " 2000 " + std::to_string(seconds) + " 1 " + burst_log);
    Application->ProcessMessagesUntil([] { return false; }, 500);

    std::vector<double> ms;
    int serial = 1;
    for (int n = 0; n < firings; ++n) {
        quote.command("trade TSE 2330 " + std::to_string(serial++) + " 599 1 10:00:00");
        Application->ProcessMessagesUntil([] { return false; }, 20);
        popup->set_Data("");
        char marker_text[16];
        std::snprintf(marker_text, sizeof marker_text, "10:%02d:%02d", n / 60 % 60, n % 60);
        const std::string marker = marker_text;
        const auto t0 = Clock::now();
        quote.command("trade TSE 2330 " + std::to_string(serial++) + " 601 1 " + marker);
        const bool shown = Application->ProcessMessagesUntil(
                [&] { return popup->Visible() && popup->Memo1->Text().find("時間 " + marker) != std::string::npos; },
                5000);
        if (!shown) {
            std::fprintf(stderr, "firing %d: no pop-up within 5 s\n", n);
            continue;
        }
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    quote.command("burstwait 60");
    std::sort(ms.begin(), ms.end());
    if (ms.empty()) return 1;
    std::printf("trade to pop-up, %s, 2,000 other trades/s: %zu firings, median %.2f ms, p99 %.2f ms, max %.2f ms\n",
                loaded.c_str(), ms.size(), ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 99 / 100)],
                ms.back());
    popup.reset();
    tick.reset();
    reactor.reset();
    quote.stop();
    return 0;
}
