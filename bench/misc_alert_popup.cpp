// Trade to pop-up for a firing price alert, over loopback: the fake quote
// server watches 1,000 rules (one of them "2330 成交價 >= 600, 多次"), sends
// 2,000 trades a second of 100 other stocks, and every so often a 2330
// trade at 601 that fires the rule; the time runs from the command that
// makes the peer send that trade to the notice pop-up shown and drawn with
// its text (the ALERT_NOTIFY reply, the quote thread, the notice store, the
// GUI). The client holds the basic data of the 101 stocks and a registered
// watch list of them, so the other trades go the whole way to a form, as
// they do beside an open quote board.
//
// The anchor, in the same run: a 2330 trade at 599 (which re-arms the rule
// between firings) from the same command to the watch list's Update_Form,
// the quote road alone. The load averages of the machine close the line.
//
//   bench_misc_alert_popup [firings=200]
#include "stores_bench_home.h"

#include <ace/Log_Msg.h>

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
#include "chart_anchor.h"
#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "misc/Notices.h"
#include "platform/Files.h"
#include "platform/SysUtils.h"
#include "quote/RtTick.h"
#include "stores/Dealed_Tick.h"
#include "stores/StockBase.h"
#include "support/quote_peer.h"
#include "trade/TDay.h"

namespace {

using Clock = std::chrono::steady_clock;

// The watch list: the last 2330 trade it was told of (live ticks only).
class WatchList : public IFormBase {
public:
    int last_2330 = 0;
    long long updates = 0;
    void Update_Form(NameValue* msg) override {
        auto* d = static_cast<Dealed_Tick*>(msg->get_data());
        if (!d || d->formerMark) return;
        ++updates;
        if (msg->id == "2330") last_2330 = d->seq;
    }
};

double ms_since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

void print_figures(const char* what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    if (ms.empty()) {
        std::printf("%s: none\n", what);
        return;
    }
    std::printf("%s: %zu, median %.2f ms, p99 %.2f ms, max %.2f ms\n", what, ms.size(), ms[ms.size() / 2],
                ms[std::min(ms.size() - 1, ms.size() * 99 / 100)], ms.back());
}

}  // namespace

int main(int argc, char** argv) {
    const int firings = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const std::string home = make_bench_home();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ACE_LOG_MSG->priority_mask(LM_ERROR | LM_CRITICAL, ACE_Log_Msg::PROCESS);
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
    std::string watched = "2330,";
    std::string basic = "2330,台積電,580.00,638.00,522.00,0\n";
    {
        std::ofstream out(ids);
        for (int i = 0; i < 100; ++i) {
            const std::string id = std::to_string(1000 + i);
            out << id << "\n";
            watched += id + ",";
            basic += id + ",股" + std::to_string(i) + ",100.00,110.00,90.00,0\n";
        }
    }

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
    quote.command("send storage [[\"TSE_FORMER\", " +
                  testsupport::json_quote("<ID>basic</ID><TICKS>" + basic + "</TICKS><BESTFIVE></BESTFIVE>") + "]]");
    if (!Application->ProcessMessagesUntil([&] { return tick->get_daemon()->get_store()->tse.basic_loaded.load(); },
                                           60000)) {
        std::fprintf(stderr, "the basic data did not load\n");
        return 1;
    }
    tick->insert_Stock_Base_Tse(9);
    WatchList watch;
    tick->reg(&watch, watched);
    tick->canSubScribe = 1;
    tick->subscribe(0);
    quote.wait_for("REQSV", 101, std::chrono::seconds(60));

    std::unique_ptr<TfrmMsgNotify> popup(NewForm<TfrmMsgNotify>(nullptr, nullptr));
    popup->set_Data("");

    // The other trades for the whole run (well past what the firings need).
    const double seconds = 5.0 + firings * 0.1;
    const std::string burst_log = home + "/burst.log";
    quote.command("burst " + ids + " 2000 " + std::to_string(seconds) + " 1 " + burst_log);
    Application->ProcessMessagesUntil([&] { return watch.updates >= 500; }, 60000);
    const long long updates_before = watch.updates;
    const auto run_start = Clock::now();

    std::vector<double> popup_ms, anchor_ms;
    int serial = 1;
    for (int n = 0; n < firings; ++n) {
        // The anchor: the re-arming trade to the watch list.
        const int rearm = serial++;
        auto t0 = Clock::now();
        quote.command("trade TSE 2330 " + std::to_string(rearm) + " 599 1 10:00:00");
        if (Application->ProcessMessagesUntil([&] { return watch.last_2330 == rearm; }, 5000))
            anchor_ms.push_back(ms_since(t0));
        else
            std::fprintf(stderr, "trade %d: not at the watch list within 5 s\n", rearm);
        popup->set_Data("");
        char marker_text[16];
        std::snprintf(marker_text, sizeof marker_text, "10:%02d:%02d", n / 60 % 60, n % 60);
        const std::string marker = marker_text;
        t0 = Clock::now();
        quote.command("trade TSE 2330 " + std::to_string(serial++) + " 601 1 " + marker);
        const bool shown = Application->ProcessMessagesUntil(
                [&] { return popup->Visible() && popup->Memo1->Text().find("時間 " + marker) != std::string::npos; },
                5000);
        if (!shown) {
            std::fprintf(stderr, "firing %d: no pop-up within 5 s\n", n);
            continue;
        }
        popup->Repaint();
        popup_ms.push_back(ms_since(t0));
        // Some trades of the others between firings.
        Application->ProcessMessagesUntil([] { return false; }, 30);
    }
    const double run_s = ms_since(run_start) / 1000;
    const long long other_updates = watch.updates - updates_before;
    // The burst's end and its last trades delivered with the GUI thread
    // serving: a daemon ended while its notify threads still wait on this
    // thread would wait out every queued record.
    Application->ProcessMessagesUntil([&] { return quote.command("burstwait 0") == "OK"; }, 120000);
    for (long long seen = -1; seen != watch.updates;) {
        seen = watch.updates;
        Application->ProcessMessagesUntil([] { return false; }, 300);
    }
    std::printf("trade to pop-up, rules %s, 2,000 other trades/s (%.0f a second reached the watch list)\n",
                loaded.c_str(), other_updates / run_s);
    print_figures("  firing trade to pop-up shown", popup_ms);
    print_figures("  anchor: re-arming trade to the watch list", anchor_ms);
    std::printf("  %s\n", chart_anchor::load_text().c_str());
    tick->un_reg(&watch);
    popup.reset();
    tick.reset();
    reactor.reset();
    quote.stop();
    return popup_ms.empty() ? 1 : 0;
}
