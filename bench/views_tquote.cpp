// The option T-quote board under a steady option market on loopback: the
// fake quote server's option market (TXO, 130 strikes of one month: 260
// series), a board docked in a shown window showing all of them, then option
// trades at `rate` a second for `seconds`, round robin over the 260 series.
// Reports the GUI thread's busy share and the median and 99th-percentile time
// from the server's send to the board's write of the trade's cells.
//
//   bench_views_tquote [seconds=30] [rate=5000] [per_frame=25]
#include "boards_fixture.h"
#include "gui_load.h"
#include "stores_bench_home.h"

#include "stores/Dealed_Tick.h"
#include "views/TSOptTBoard.h"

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

#include "core/WINURL.h"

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

// A trade written into the board: its cells are set when Update_Form returns.
class TimedBoard : public TfrmTSOptTBoard {
public:
    using TfrmTSOptTBoard::TfrmTSOptTBoard;
    void Update_Form(NameValue* msg) override {
        TfrmTSOptTBoard::Update_Form(msg);
        if (!writes || msg->get("data_type") != "RtTick") return;
        auto* d = static_cast<Dealed_Tick*>(msg->get_data());
        if (d && symbol_rows.count(msg->id)) writes->push_back({msg->id, d->seq, epoch_us()});
    }
    std::vector<Write>* writes = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 30;
    const int rate = argc > 2 ? std::atoi(argv[2]) : 5000;
    const int per_frame = argc > 3 ? std::atoi(argv[3]) : 25;
    std::string home = make_bench_home();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ACE_LOG_MSG->priority_mask(LM_ERROR | LM_CRITICAL, ACE_Log_Msg::PROCESS);

    // Declared before the road: the road's teardown still pumps events into
    // the boards, which must find the vector alive (or let go of it first).
    std::vector<Write> writes;
    boardtest::Road road;
    if (!road.open("areas.json", "TXO13000A7")) {
        std::fprintf(stderr, "the quote road did not open\n");
        return 1;
    }
    road.tick->bfDisR = 1;
    auto* board = boardtest::open_board<TimedBoard>(WINURL::encode64("<item>TXO</item>"), 900);
    const int series = static_cast<int>(board->symbol_rows.size());
    std::vector<std::string> ids;
    for (const auto& [id, where] : board->symbol_rows) ids.push_back(id);
    road.subscribed(ids.back());

    std::string ids_file = home + "/ids.txt", log_file = home + "/sent.txt";
    {
        std::ofstream out(ids_file);
        for (const std::string& id : ids) out << id << "\n";
    }
    // One opening trade of every series first, so the burst's serials run on.
    road.peer.command("burst " + ids_file + " 2000 " + std::to_string(series / 2000.0 + 0.01) + " 20 " + home +
                      "/opening.txt TFE");
    road.peer.command("burstwait 30");
    boardtest::pump_for(2s);

    writes.reserve(static_cast<std::size_t>(rate * seconds) + 4000);
    board->writes = &writes;
    road.peer.command("burst " + ids_file + " " + std::to_string(rate) + " " + std::to_string(seconds) + " " +
                      std::to_string(per_frame) + " " + log_file + " TFE");
    GuiLoad load = run_gui_load(seconds + 2, [] {});
    const bool ended = road.peer.command("burstwait 60").rfind("OK", 0) == 0;
    boardtest::pump_for(2s);

    std::unordered_map<std::string, int64_t> sent;
    {
        std::ifstream in(log_file);
        std::string id;
        int seq;
        int64_t at;
        while (in >> id >> seq >> at) sent[id + ":" + std::to_string(seq)] = at;
    }
    std::vector<double> lat_ms;
    for (const auto& w : writes) {
        auto it = sent.find(w.id + ":" + std::to_string(w.seq));
        if (it != sent.end()) lat_ms.push_back((w.at - it->second) / 1000.0);
    }
    std::sort(lat_ms.begin(), lat_ms.end());
    auto pct = [&](double p) {
        return lat_ms.empty() ? 0.0 : lat_ms[static_cast<std::size_t>(p * (lat_ms.size() - 1))];
    };
    std::printf(
            "views_tquote: %zu option trades sent at %d/s for %.0f s to a T-quote of %d series (%d rows)%s; "
            "%zu written into the board; GUI thread busy %.1f %%; send to cell median %.2f ms, p99 %.2f ms; "
            "peak memory %.0f MiB\n",
            sent.size(), rate, seconds, series, board->gidData->RowCount() - 1, ended ? "" : " (burst not ended)",
            lat_ms.size(), load.busy_percent(), pct(0.5), pct(0.99), peak_memory_mib());
    board->writes = nullptr;
    std::fflush(stdout);
    if (!ended) std::fprintf(stderr, "views_tquote: the burst did not end: the figures are not a result\n");
    return ended ? 0 : 1;
}
