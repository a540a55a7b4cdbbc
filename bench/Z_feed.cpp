// Pushes a recorded day through the quote feed without the GUI: a loopback
// server writes the frames as the quote server sends them (zlib-compressed
// NAME/VALUE pairs), and the quote daemon reads, inflates, decodes, stores
// and notifies them. Reports records per second end to end, peak memory,
// and the latency from a frame's write to the socket to its record reaching
// the listener (median and 99th percentile).
//
//   bench_Z_feed [records] [instruments] [records per frame] [records per second]
//
// Without a rate the server writes as fast as the socket takes the frames
// (the throughput figure; the latency then includes the backlog in the
// socket buffers). With a rate it paces its writes (the latency figure under
// that load).
#include "Z/Daemon.h"
#include "Z/Threads.h"

#include <ace/Log_Msg.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

struct Day {
    int instruments = 2000;
    int tse = 0, otc = 0, tfe = 0;
    int per_frame = 50;
    long records = 0;
    std::vector<std::string> basic_frames;
    std::vector<std::string> frames;
};

std::string frame_of(const std::string& text) {
    uLongf n = compressBound(text.size());
    std::string z(n, '\0');
    compress2(reinterpret_cast<Bytef*>(z.data()), &n, reinterpret_cast<const Bytef*>(text.data()), text.size(),
              Z_DEFAULT_COMPRESSION);
    z.resize(n);
    char head[16];
    std::snprintf(head, sizeof head, "PRCMS%06d", static_cast<int>(n));
    return head + z;
}

std::string id_of(int k, const Day& d) {
    char buf[16];
    if (k < d.tse)
        std::snprintf(buf, sizeof buf, "A%04d", k);
    else if (k < d.tse + d.otc)
        std::snprintf(buf, sizeof buf, "B%04d", k);
    else
        std::snprintf(buf, sizeof buf, "C%04dA7", k);
    return buf;
}

std::string stock_value(int serial, const std::string& id) {
    char buf[512];
    float price = 100 + (serial % 50) * 0.5f;
    std::snprintf(buf, sizeof buf,
                  "%d,%s,,100,110,90,09:%02d:%02d,%.2f,%d,0,%d,0,0,100,110,90,%.2f,"
                  "%.2f,10,%.2f,20,%.2f,30,%.2f,40,%.2f,50,%.2f,11,%.2f,21,%.2f,31,%.2f,41,%.2f,51,"
                  "%.2f,%.2f,0,12.5,8,3,NNNNNNN,,,",
                  serial, id.c_str(), (serial / 60) % 60, serial % 60, price, serial % 7 + 1, serial * 4, price - 100,
                  price - 0.5, price - 1, price - 1.5, price - 2, price - 2.5, price, price + 0.5, price + 1,
                  price + 1.5, price + 2, price - 0.5, price);
    return buf;
}

std::string futures_value(int serial, const std::string& id) {
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "<TYPE>TICK</TYPE><DATA>%d,%s,09:%02d:%02d,16999,17001,17000,2,%d,50,17020,16970,17000,,</DATA>",
                  serial, id.c_str(), (serial / 60) % 60, serial % 60, serial * 2);
    return buf;
}

Day make_day(long records, int instruments, int per_frame) {
    Day d;
    d.instruments = instruments;
    d.tse = instruments / 2;
    d.otc = instruments * 3 / 10;
    d.tfe = instruments - d.tse - d.otc;
    d.per_frame = per_frame;
    std::string tse_basic, otc_basic, tfe_basic;
    for (int k = 0; k < instruments; ++k) {
        std::string id = id_of(k, d);
        if (k < d.tse)
            tse_basic += id + ",name,100,110,90,0\n";
        else if (k < d.tse + d.otc)
            otc_basic += id + ",name,100,110,90,OTC,24,0\n";
        else
            tfe_basic += id + ",17000,18700,15300,F,0,0,N,\n";
    }
    auto former = [](const char* name, const std::string& ticks) {
        return std::string("<NAME>") + name + "</NAME><VALUE><ID>basic</ID><TICKS>" + ticks +
               "</TICKS><BESTFIVE></BESTFIVE></VALUE>";
    };
    d.basic_frames.push_back(frame_of(former("TSE_FORMER", tse_basic) + former("OTC_FORMER", otc_basic) +
                                      former("TFE_FORMER", tfe_basic)));

    long per_instrument = (records + instruments - 1) / instruments;
    d.records = per_instrument * instruments;
    std::string text;
    int in_frame = 0;
    for (long serial = 1; serial <= per_instrument; ++serial) {
        for (int k = 0; k < instruments; ++k) {
            std::string id = id_of(k, d);
            const char* name = k < d.tse ? "TSE" : k < d.tse + d.otc ? "OTC" : "TFE";
            std::string value = k < d.tse + d.otc ? stock_value(static_cast<int>(serial), id)
                                                  : futures_value(static_cast<int>(serial), id);
            text += "<NAME>";
            text += name;
            text += "</NAME><VALUE>";
            text += value;
            text += "</VALUE>";
            if (++in_frame == per_frame) {
                d.frames.push_back(frame_of(text));
                text.clear();
                in_frame = 0;
            }
        }
    }
    if (!text.empty()) d.frames.push_back(frame_of(text));
    return d;
}

// The listener: counts deliveries and samples the latency of each record
// from the write time of the frame that carried it.
class Listener : public INotifyForm {
public:
    Listener(const Day& d, const std::vector<std::atomic<int64_t>>& sent) : day(d), sent_ns(sent) {}
    void handleErrMsg(uint8_t, const std::string&) override {}
    bool doShow(InfoBase* r) override {
        int64_t now = now_ns();
        std::string id;
        int serial = 0;
        if (r->kind == 0 || r->kind == 1) {
            auto* i = static_cast<InfoTSE*>(r);
            if (!i->items.empty()) {
                id = i->items[0]->STOCK_ID;
                serial = i->items[0]->SERIAL;
            }
        } else if (r->kind == 2) {
            auto* i = static_cast<InfoTFE_Tick*>(r);
            if (!i->items.empty()) {
                id = i->items[0]->COMMODITY_ID;
                serial = i->items[0]->SERIAL;
            }
        }
        if (id.size() >= 5 && serial > 0) {
            int k = std::atoi(id.c_str() + 1);
            long pos = static_cast<long>(serial - 1) * day.instruments + k;
            long frame = pos / day.per_frame;
            int64_t t = sent_ns[frame].load(std::memory_order_acquire);
            if (t > 0) {
                std::lock_guard g(lock);
                latencies.push_back(now - t);
            }
        }
        ++delivered;
        return true;
    }
    const Day& day;
    const std::vector<std::atomic<int64_t>>& sent_ns;
    std::atomic<long> delivered{0};
    std::mutex lock;
    std::vector<int64_t> latencies;
};

// CPU seconds of each thread of the process, busiest first.
std::vector<std::pair<double, std::string>> thread_cpu() {
    std::vector<std::pair<double, std::string>> out;
    long tick = sysconf(_SC_CLK_TCK);
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream f(e.path() / "stat");
        std::string stat((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        std::size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(stat.substr(close + 2));
        std::string field;
        double ut = 0, st = 0;
        for (int i = 3; i <= 15 && rest >> field; ++i) {
            if (i == 14) ut = std::atof(field.c_str());
            if (i == 15) st = std::atof(field.c_str());
        }
        std::ifstream c(e.path() / "comm");
        std::string comm;
        std::getline(c, comm);
        out.emplace_back((ut + st) / tick, e.path().filename().string() + " " + comm);
    }
    std::sort(out.rbegin(), out.rend());
    return out;
}

long peak_rss_kib() {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

bool read_login(int fd) {
    char c;
    std::string line;
    while (::read(fd, &c, 1) == 1) {
        if (c == '\0') return true;
        line += c;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    long records = argc > 1 ? std::atol(argv[1]) : 1000000;
    int instruments = argc > 2 ? std::atoi(argv[2]) : 2000;
    int per_frame = argc > 3 ? std::atoi(argv[3]) : 50;
    double rate = argc > 4 ? std::atof(argv[4]) : 0;
    ACE_LOG_MSG->priority_mask(LM_WARNING | LM_ERROR | LM_CRITICAL | LM_ALERT | LM_EMERGENCY, ACE_Log_Msg::PROCESS);

    long rss_before_day = peak_rss_kib();
    Day day = make_day(records, instruments, per_frame);
    std::size_t bytes = 0;
    for (auto& f : day.frames) bytes += f.size();
    std::printf("recorded day: %ld records, %d instruments, %zu frames, %.1f MiB compressed\n", day.records,
                day.instruments, day.frames.size(), bytes / 1048576.0);
    long rss_day = peak_rss_kib();

    std::vector<std::atomic<int64_t>> sent_ns(day.frames.size());
    int listener_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    ::bind(listener_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listener_fd, 4);
    socklen_t len = sizeof addr;
    ::getsockname(listener_fd, reinterpret_cast<sockaddr*>(&addr), &len);
    uint16_t port = ntohs(addr.sin_port);

    std::atomic<bool> go{false};
    std::thread server([&] {
        int fd = ::accept(listener_fd, nullptr, nullptr);
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (!read_login(fd)) return;
        ::write(fd, "LOGOP", 5);  // one connection: history would come this way too
        std::thread drain([fd] {
            char buf[65536];
            while (::read(fd, buf, sizeof buf) > 0) {}
        });
        for (auto& f : day.basic_frames) ::send(fd, f.data(), f.size(), 0);
        while (!go.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        auto start = Clock::now();
        for (std::size_t i = 0; i < day.frames.size(); ++i) {
            if (rate > 0) {
                auto due = start + std::chrono::nanoseconds(static_cast<int64_t>(1e9 * i * day.per_frame / rate));
                while (Clock::now() < due) std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
            sent_ns[i].store(now_ns(), std::memory_order_release);
            const std::string& f = day.frames[i];
            std::size_t off = 0;
            while (off < f.size()) {
                ssize_t n = ::send(fd, f.data() + off, f.size() - off, 0);
                if (n <= 0) return;
                off += static_cast<std::size_t>(n);
            }
        }
        ::shutdown(fd, SHUT_WR);
        drain.join();
        ::close(fd);
    });

    Listener listener(day, sent_ns);
    {
        ReactorThread reactor;
        InfoDaemonZ daemon(&listener);
        daemon.setProperties("127.0.0.1", port, "127.0.0.1", port, "LOGNL0001A000000,xxx");
        if (daemon.init() != 0) {
            std::fprintf(stderr, "connect failed\n");
            return 1;
        }
        InfoACEStorage* store = daemon.get_store();
        while (!(store->tse.basic_loaded && store->otc.basic_loaded && store->tfe.basic_loaded))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Every instrument subscribed, so that every record is notified too.
        daemon.set_delay_storage(true);
        std::set<std::string> tse, otc, tfe;
        for (int k = 0; k < day.instruments; ++k)
            (k < day.tse ? tse : k < day.tse + day.otc ? otc : tfe).insert(id_of(k, day));
        daemon.req_subscribe(0, tse);
        daemon.req_subscribe(1, otc);
        daemon.req_subscribe(2, tfe);

        long applied_before = store->applied.load();
        // Thread times from here on only: building the recorded day above
        // (formatting and compressing every frame) runs on the main thread
        // and is no part of the feed's work.
        std::map<std::string, double> cpu_before;
        for (auto& [secs, name] : thread_cpu()) cpu_before[name] = secs;
        auto t0 = Clock::now();
        go = true;
        std::size_t max_store_queue = 0, max_notify_queue = 0;
        while (store->applied.load() - applied_before < day.records || listener.delivered.load() < day.records) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            max_store_queue = std::max(max_store_queue, store->msg_queue()->message_count());
            std::size_t n = 0;
            for (NotifyThread* t : {daemon.tse_handler.get_notify_thread(), daemon.otc_handler.get_notify_thread(),
                                    daemon.tfe_handler.get_notify_thread()})
                n += t->pending();
            max_notify_queue = std::max(max_notify_queue, n);
            if (Clock::now() - t0 > std::chrono::minutes(5)) {
                std::fprintf(stderr, "timed out: %ld applied, %ld delivered\n", store->applied.load() - applied_before,
                             listener.delivered.load());
                break;
            }
        }
        auto t1 = Clock::now();
        double secs = std::chrono::duration<double>(t1 - t0).count();
        std::sort(listener.latencies.begin(), listener.latencies.end());
        auto pct = [&](double p) {
            if (listener.latencies.empty()) return 0.0;
            std::size_t i =
                    std::min(listener.latencies.size() - 1, static_cast<std::size_t>(p * listener.latencies.size()));
            return listener.latencies[i] / 1e6;
        };
        std::printf("end to end: %ld records in %.3f s = %.0f records/s (stored %ld, notified %ld)\n", day.records,
                    secs, day.records / secs, store->applied.load() - applied_before, listener.delivered.load());
        std::printf("frame write to listener: median %.3f ms, p99 %.3f ms (%zu samples)\n", pct(0.5), pct(0.99),
                    listener.latencies.size());
        std::printf(
                "largest backlog: store queue %zu entries, notify queues %zu entries (an entry is one frame's "
                "records)\n",
                max_store_queue, max_notify_queue);
        std::printf("busiest threads while measured (CPU seconds):");
        auto cpu = thread_cpu();
        for (auto& [secs, name] : cpu)
            if (auto it = cpu_before.find(name); it != cpu_before.end()) secs -= it->second;
        std::sort(cpu.rbegin(), cpu.rend());
        for (std::size_t i = 0; i < cpu.size() && i < 8; ++i)
            std::printf(" %s %.2f,", cpu[i].second.substr(cpu[i].second.find(' ') + 1).c_str(), cpu[i].first);
        std::printf("\n");
        std::printf("peak memory: %ld MiB in all (recorded day in memory %ld MiB; feed and store %ld MiB)\n",
                    peak_rss_kib() / 1024, (rss_day - rss_before_day) / 1024, (peak_rss_kib() - rss_day) / 1024);
        daemon.stop();
        daemon.fini();
    }
    server.join();
    ::close(listener_fd);
    return 0;
}
