// The whole quote road on loopback: the fake quote server sends a market
// open burst (the basic data and a first trade of 2,000 listed stocks, then
// 20,000 trades a second for 30 seconds) through the feed, the day store and
// the notify threads to RtTick, the stores and 20 registered forms of 100
// stocks each. Reports the GUI thread's busy share (its CPU time over the
// wall time of the burst), the records a second delivered to the forms, and
// the median and 99th-percentile latency from the server's send to the
// form's Update_Form.
//
//   bench_quote_road [seconds=30] [rate=20000] [per_frame=50]
#include "quote/RtTick.h"
#include "stores_bench_home.h"
#include "support/quote_peer.h"

#include "core/GVar.h"

#include <ace/Log_Msg.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

int64_t epoch_us() {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

double thread_cpu_s() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

struct Arrival {
    std::string id;
    int seq;
    int64_t at;
};

class BenchForm : public IFormBase {
public:
    explicit BenchForm(std::vector<Arrival>* out) : out_(out) {}
    void Update_Form(NameValue* msg) override {
        auto* d = static_cast<Dealed_Tick*>(msg->get_data());
        if (!d || d->formerMark) return;
        out_->push_back({msg->id, d->seq, epoch_us()});
    }

private:
    std::vector<Arrival>* out_;
};

void run_for(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

template <class Pred>
bool run_until(Pred pred, int timeout_ms) {
    for (int waited = 0; waited < timeout_ms; waited += 20) {
        if (pred()) return true;
        run_for(20);
    }
    return pred();
}

std::string stock_id(int i) { return std::to_string(10000 + i); }

}  // namespace

int main(int argc, char** argv) {
    double seconds = argc > 1 ? std::atof(argv[1]) : 30;
    int rate = argc > 2 ? std::atoi(argv[2]) : 20000;
    int per_frame = argc > 3 ? std::atoi(argv[3]) : 50;
    const int instruments = 2000, forms = 20;
    std::string home = make_bench_home();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ACE_LOG_MSG->priority_mask(LM_ERROR | LM_CRITICAL, ACE_Log_Msg::PROCESS);

    testsupport::QuotePeer peer;
    if (!peer.start("")) {
        std::fprintf(stderr, "quote server did not start\n");
        return 1;
    }
    ReactorThread reactor;
    auto* tick = MyRtTick::instance();
    tick->setIpPortId("127.0.0.1", peer.quote_port(), peer.storage_port(), "LOGNL0001A123456789");
    if (!tick->isConnected()) {
        std::fprintf(stderr, "not connected\n");
        return 1;
    }

    // The market's basic data, then the forms and their subscriptions.
    std::string basic;
    for (int i = 0; i < instruments; ++i)
        basic += stock_id(i) + ",Stock" + std::to_string(i) + ",100.00,110.00,90.00,0\n";
    peer.command("send storage [[\"TSE_FORMER\", " +
                 testsupport::json_quote("<ID>basic</ID><TICKS>" + basic + "</TICKS><BESTFIVE></BESTFIVE>") + "]]");
    run_until([&] { return tick->get_daemon()->get_store()->tse.basic_loaded.load(); }, 20000);
    tick->insert_Stock_Base_Tse(9);

    std::vector<Arrival> arrivals;
    arrivals.reserve(static_cast<std::size_t>(rate * seconds) + instruments);
    std::vector<std::unique_ptr<BenchForm>> boards;
    for (int f = 0; f < forms; ++f) {
        boards.push_back(std::make_unique<BenchForm>(&arrivals));
        std::string list;
        for (int i = f * (instruments / forms); i < (f + 1) * (instruments / forms); ++i) list += stock_id(i) + ",";
        tick->reg(boards.back().get(), list);
    }
    tick->canSubScribe = 1;
    tick->subscribe(0);
    peer.wait_for("REQSV", instruments, std::chrono::seconds(60));
    run_for(2000);

    std::string ids_file = home + "/ids.txt", log_file = home + "/sent.txt";
    {
        std::ofstream ids(ids_file);
        for (int i = 0; i < instruments; ++i) ids << stock_id(i) << "\n";
    }
    // The opening snapshot: one trade of every stock, as fast as it goes.
    peer.command("burst " + ids_file + " 1000000 " + std::to_string(instruments / 1e6) + " 50 " + home + "/open.txt");
    peer.command("burstwait 60");
    run_until([&] { return arrivals.size() >= static_cast<std::size_t>(instruments); }, 30000);
    arrivals.clear();

    // The burst proper; the serials go on from the opening trades.
    double cpu0 = thread_cpu_s();
    auto wall0 = std::chrono::steady_clock::now();
    peer.command("burst " + ids_file + " " + std::to_string(rate) + " " + std::to_string(seconds) + " " +
                 std::to_string(per_frame) + " " + log_file);
    const std::size_t expected = static_cast<std::size_t>(rate * seconds);
    run_until([&] { return arrivals.size() >= expected; }, static_cast<int>(seconds * 1000) + 60000);
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    double cpu = thread_cpu_s() - cpu0;
    peer.command("burstwait 60");

    // Send times of the burst's records.
    std::unordered_map<std::string, int64_t> sent;
    {
        std::ifstream in(log_file);
        std::string id;
        int seq;
        int64_t at;
        while (in >> id >> seq >> at) sent[id + ":" + std::to_string(seq)] = at;
    }
    std::vector<double> lat_ms;
    lat_ms.reserve(arrivals.size());
    for (const auto& a : arrivals) {
        auto it = sent.find(a.id + ":" + std::to_string(a.seq));
        if (it != sent.end()) lat_ms.push_back((a.at - it->second) / 1000.0);
    }
    std::sort(lat_ms.begin(), lat_ms.end());
    auto pct = [&](double p) {
        return lat_ms.empty() ? 0.0 : lat_ms[static_cast<std::size_t>(p * (lat_ms.size() - 1))];
    };
    std::printf(
            "quote_road: %zu of %zu trades delivered to %d forms in %.2f s wall (%.0f records/s); "
            "GUI thread busy %.1f %%; latency send to Update_Form median %.2f ms, p99 %.2f ms (%zu matched); "
            "peak memory %.0f MiB\n",
            arrivals.size(), expected, forms, wall, arrivals.size() / wall, 100.0 * cpu / wall, pct(0.5), pct(0.99),
            lat_ms.size(), peak_memory_mib());
    tick->delete_daemon();
    peer.stop();
    return 0;
}
