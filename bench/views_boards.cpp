// The quote boards under a market-open burst on loopback: the fake quote
// server's boards market (the opening snapshot of every stock), then trades
// at `rate` a second for `seconds` round robin over the listed stocks, into a
// category board and a watch list docked in shown windows. Reports the GUI
// thread's busy share, the cells written a second (quotes written into rows
// on screen), the median and 99th-percentile time from the server's send to
// the board's write, and how long after its send the last trade was on
// screen (the aim is within a second).
//
//   bench_views_boards [seconds=30] [rate=20000] [per_frame=50]
#include "boards_fixture.h"
#include "gui_load.h"
#include "stores_bench_home.h"

#include "core/SelfStock.h"
#include "stores/Dealed_Tick.h"
#include "stores/StockGroup.h"
#include "views/TSSelfBoard.h"
#include "views/TSTypeBoard.h"

#include <ace/Log_Msg.h>

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

using namespace std::chrono_literals;

namespace {

int64_t epoch_us() {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

struct Write {
    std::string id;
    int seq;
    int64_t at;
};

// A trade that reached a row on screen: the board wrote its cells in the
// base's Update_Form, so the time after it is the time on screen.
template <class Board>
class Timed : public Board {
public:
    using Board::Board;
    void Update_Form(NameValue* msg) override {
        Board::Update_Form(msg);
        if (!writes || msg->get("data_type") != "RtTick" || msg->id.size() != 4) return;
        auto* d = static_cast<Dealed_Tick*>(msg->get_data());
        if (!d || d->formerMark) return;
        const int row = this->get_row(msg->id);
        if (row >= this->win_top && row <= this->win_bottom && row > 0)
            writes->push_back({msg->id, d->seq, epoch_us()});
    }
    std::vector<Write>* writes = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 30;
    const int rate = argc > 2 ? std::atoi(argv[2]) : 20000;
    const int per_frame = argc > 3 ? std::atoi(argv[3]) : 50;
    std::string home = make_bench_home();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ACE_LOG_MSG->priority_mask(LM_ERROR | LM_CRITICAL, ACE_Log_Msg::PROCESS);

    // Declared before the road: the road's teardown still pumps events into
    // the boards, which must find the vector alive (or let go of it first).
    std::vector<Write> writes;
    boardtest::Road road;
    if (!road.open()) {
        std::fprintf(stderr, "the quote road did not open\n");
        return 1;
    }
    // One market category of the 1,000 listed stocks, and a watch list of
    // the first 100 of them.
    std::string all, hundred;
    for (int i = 1000; i < 2000; ++i) (i < 1100 ? hundred : all) += std::to_string(i) + ",";
    all = hundred + all;
    StockGroup* groups = MyStockGroup::instance();
    groups->clear_all();
    groups->set_group("#IC-ALL#", "IC-1-01,", "");
    groups->set_stock("IC-1-01", all, "上市全部");
    MySelfStock::instance()->set_self_from_str("自選;" + hundred + ";#", "reCreate");

    writes.reserve(static_cast<std::size_t>(rate * seconds) + 4000);
    auto* category = boardtest::open_board<Timed<TfrmTSTypeBoard>>({}, 900);
    auto* watch = boardtest::open_board<Timed<TfrmTSSelfBoard>>({}, 900);
    // The category board holds more rows than its window: the first
    // screenful is what it writes quotes into.
    boardtest::pump_for(1s);
    category->refresh_rows();
    watch->refresh_rows();
    road.subscribed("1000");
    // The opening snapshot of every stock.
    road.play("open");
    boardtest::pump_for(3s);
    category->writes = watch->writes = &writes;

    std::string ids_file = home + "/ids.txt", log_file = home + "/sent.txt";
    {
        std::ofstream ids(ids_file);
        for (int i = 1000; i < 2000; ++i) ids << i << "\n";
    }
    // The serials go on from the opening trade.
    road.peer.command("burst " + ids_file + " " + std::to_string(rate) + " " + std::to_string(seconds) + " " +
                      std::to_string(per_frame) + " " + log_file);
    // The GUI thread's own loop runs the boards; the steps do nothing.
    GuiLoad load = run_gui_load(seconds + 2, [] {});
    const bool ended = road.peer.command("burstwait 60").rfind("OK", 0) == 0;
    boardtest::pump_for(2s);

    std::unordered_map<std::string, int64_t> sent;
    int64_t last_sent = 0;
    {
        std::ifstream in(log_file);
        std::string id;
        int seq;
        int64_t at;
        while (in >> id >> seq >> at) {
            std::string key = id + ":" + std::to_string(seq);
            sent[key] = at;
            last_sent = std::max(last_sent, at);
        }
    }
    std::vector<double> lat_ms;
    // The last trade sent may be of a stock off screen: then the last sent
    // of those written on screen stands for it.
    int64_t last_shown_sent = 0, last_lag_us = 0;
    for (const auto& w : writes) {
        std::string key = w.id + ":" + std::to_string(w.seq);
        auto it = sent.find(key);
        if (it == sent.end()) continue;
        lat_ms.push_back((w.at - it->second) / 1000.0);
        if (it->second >= last_shown_sent) last_shown_sent = it->second, last_lag_us = w.at - it->second;
    }
    std::sort(lat_ms.begin(), lat_ms.end());
    auto pct = [&](double p) {
        return lat_ms.empty() ? 0.0 : lat_ms[static_cast<std::size_t>(p * (lat_ms.size() - 1))];
    };
    std::printf(
            "views_boards: %zu trades sent at %d/s for %.0f s to a category board (%d rows) and a watch list "
            "(%d rows)%s; GUI thread busy %.1f %%; %.0f cell writes/s (%zu quotes into rows on screen); "
            "send to cell median %.2f ms, p99 %.2f ms; last trade on screen %.1f ms after its send (sent %.1f ms "
            "before the burst's last); "
            "peak memory %.0f MiB\n",
            sent.size(), rate, seconds, category->gidData->RowCount() - 1, watch->gidData->RowCount() - 1,
            ended ? "" : " (burst not ended)", load.busy_percent(), writes.size() / load.wall, writes.size(), pct(0.5),
            pct(0.99), last_lag_us / 1000.0, (last_sent - last_shown_sent) / 1000.0, peak_memory_mib());
    category->writes = watch->writes = nullptr;
    std::fflush(stdout);
    if (!ended) std::fprintf(stderr, "views_boards: the burst did not end: the figures are not a result\n");
    return ended ? 0 : 1;
}
