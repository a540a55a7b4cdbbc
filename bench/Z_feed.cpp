// Pushes a recorded day through the quote feed without the GUI: a loopback
// server writes the frames as the quote server sends them (zlib-compressed
// NAME/VALUE pairs), and the quote daemon reads, inflates, decodes, stores
// and notifies them. Reports records per second end to end, peak memory,
// and the latency from a frame's write to the socket to its record reaching
// the listener (median and 99th percentile).
//
//   bench_Z_feed [records] [instruments] [records per frame] [records per second]
//                [--mix listed:otc:futures] [--seed=N]
//
// The day is drawn like a live one: prices walk a few ticks at a time on
// their markets' tick sizes, volumes are mostly small, trading concentrates
// on few names, and the markets are mixed within each frame by the --mix
// shares (default 50:30:20). The same frames are also inflated alone, on
// one thread and on two (as the feed's two unzipper threads inflate them),
// and those figures are printed beside the end-to-end one.
//
// Without a rate the server writes as fast as the socket takes the frames
// (the throughput figure; the latency then includes the backlog in the
// socket buffers). With a rate it paces its writes (the latency figure under
// that load).
#include "Z/Daemon.h"
#include "Z/Threads.h"

#include <ace/Log_Msg.h>
#include <ace/Message_Queue.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

struct Instrument {
    std::string id;
    int market = 0;  // 0 listed, 1 over the counter, 2 futures
    double ref = 0, price = 0, high = 0, low = 0, open = 0;
    long total_volume = 0;
    int serial = 0;
    int queue[10] = {};  // best-five volumes: they drift, they do not jump
    int buy_count = 0, sell_count = 0;
    std::vector<int> frame_of_serial;  // the frame that carried each serial (from 1)
};

struct Day {
    int instruments = 2000;
    int tse = 0, otc = 0, tfe = 0;
    int per_frame = 50;
    long records = 0;
    std::vector<Instrument> items;
    std::map<std::string, int> index_of;
    std::vector<std::string> basic_frames;
    std::vector<std::string> frames;
    std::size_t raw_bytes = 0;  // the frames' text before compression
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

// The listed markets' tick sizes by price band.
double tick_size(double price) {
    if (price < 10) return 0.01;
    if (price < 50) return 0.05;
    if (price < 100) return 0.1;
    if (price < 500) return 0.5;
    if (price < 1000) return 1;
    return 5;
}

double on_tick(double price, double tick) { return std::round(price / tick) * tick; }

// Ids as the markets write them: four digits for stocks, a product code, a
// month letter and a year digit for futures (never four characters long).
std::string id_of(int k, const Day& d) {
    char buf[16];
    if (k < d.tse) {
        std::snprintf(buf, sizeof buf, "%04d", 1101 + k);
    } else if (k < d.tse + d.otc) {
        std::snprintf(buf, sizeof buf, "%04d", 5201 + (k - d.tse));
    } else {
        int f = k - d.tse - d.otc;
        std::snprintf(buf, sizeof buf, "%c%c%c%c%d", 'A' + f / 260 % 26, 'A' + f / 10 % 26, 'F', 'A' + f % 12,
                      (f / 12) % 10);
    }
    return buf;
}

// "09:mm:ss" from the fraction of the session that has passed.
std::string clock_at(double fraction) {
    int secs = static_cast<int>(fraction * (4.5 * 3600));
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", 9 + secs / 3600, secs / 60 % 60, secs % 60);
    return buf;
}

// One trade of an instrument, its prices moving a few ticks at a time as a
// live day moves them, volumes mostly small with the odd large one.
std::string stock_value(Instrument& in, std::mt19937_64& rng, const std::string& time) {
    double tick = tick_size(in.price);
    std::uniform_int_distribution<int> step(-2, 2);
    double up = on_tick(in.ref * 1.1, tick), down = on_tick(in.ref * 0.9, tick);
    in.price = std::clamp(on_tick(in.price + step(rng) * tick, tick), down, up);
    in.high = std::max(in.high, in.price);
    in.low = in.low == 0 ? in.price : std::min(in.low, in.price);
    std::geometric_distribution<int> small(0.3);
    int vol = 1 + small(rng) + (rng() % 40 == 0 ? static_cast<int>(rng() % 500) : 0);
    in.total_volume += vol;
    char buf[640];
    int n = std::snprintf(buf, sizeof buf, "%d,%s,,%.2f,%.2f,%.2f,%s,%.2f,%d,0,%ld,0,0,%.2f,%.2f,%.2f,%.2f", in.serial,
                          in.id.c_str(), in.ref, up, down, time.c_str(), in.price, vol, in.total_volume, in.open,
                          in.high, in.low, in.price - in.ref);
    if (in.queue[0] == 0)
        for (int& q : in.queue) q = 5 + static_cast<int>(rng() % 120);
    in.queue[rng() % 10] += static_cast<int>(rng() % 11) - 5;
    for (int side = 0; side < 2; ++side)
        for (int level = 1; level <= 5; ++level) {
            double p = side == 0 ? in.price - level * tick : in.price + (level - 1) * tick;
            int& q = in.queue[side * 5 + level - 1];
            q = std::max(q, 1);
            n += std::snprintf(buf + n, sizeof buf - n, ",%.2f,%d", p, q);
        }
    in.buy_count += static_cast<int>(rng() % 2);
    in.sell_count += static_cast<int>(rng() % 2);
    std::snprintf(buf + n, sizeof buf - n, ",%.2f,%.2f,0,%.2f,%d,%d,NNNNNNN,,,", in.price - tick, in.price,
                  (in.high - in.low) / in.ref * 100, in.buy_count, in.sell_count);
    return buf;
}

std::string futures_value(Instrument& in, std::mt19937_64& rng, const std::string& time) {
    std::uniform_int_distribution<int> step(-3, 3);
    in.price += step(rng);
    in.high = std::max(in.high, in.price);
    in.low = in.low == 0 ? in.price : std::min(in.low, in.price);
    std::geometric_distribution<int> small(0.4);
    int vol = 1 + small(rng);
    in.total_volume += vol;
    char buf[256];
    std::snprintf(buf, sizeof buf, "<TYPE>TICK</TYPE><DATA>%d,%s,%s,%.0f,%.0f,%.0f,%d,%ld,%.0f,%.0f,%.0f,%.0f,,</DATA>",
                  in.serial, in.id.c_str(), time.c_str(), in.price - 1, in.price + 1, in.price, vol, in.total_volume,
                  in.price - in.ref, in.high, in.low, in.open);
    return buf;
}

// Shares of the records per market, "listed:otc:futures" (percent).
struct Mix {
    int tse = 50, otc = 30, tfe = 20;
};

bool parse_mix(const std::string& text, Mix& m) {
    return std::sscanf(text.c_str(), "%d:%d:%d", &m.tse, &m.otc, &m.tfe) == 3 && m.tse >= 0 && m.otc >= 0 &&
           m.tfe >= 0 && m.tse + m.otc + m.tfe > 0;
}

// A recorded day: the instruments' basic data, then `records` trades. Each
// record picks its market by the mix and, within the market, an instrument
// the way trading concentrates on few names (a Zipf-like draw), so the
// markets and instruments are mixed within each frame as a live feed sends
// them.
Day make_day(long records, int instruments, int per_frame, const Mix& mix, uint64_t seed) {
    Day d;
    std::mt19937_64 rng(seed);
    d.instruments = instruments;
    d.tse = instruments / 2;
    d.otc = instruments * 3 / 10;
    d.tfe = instruments - d.tse - d.otc;
    d.per_frame = per_frame;
    std::string tse_basic, otc_basic, tfe_basic;
    std::lognormal_distribution<double> ref_price(4.0, 1.0);
    for (int k = 0; k < instruments; ++k) {
        Instrument in;
        in.id = id_of(k, d);
        in.market = k < d.tse ? 0 : k < d.tse + d.otc ? 1 : 2;
        if (in.market < 2) {
            double r = std::clamp(ref_price(rng), 5.0, 3000.0);
            in.ref = on_tick(r, tick_size(r));
        } else {
            in.ref = 17000 + static_cast<double>(rng() % 2000);
        }
        in.price = in.open = in.ref;
        char line[128];
        if (in.market == 0) {
            std::snprintf(line, sizeof line, "%s,name,%.2f,%.2f,%.2f,0\n", in.id.c_str(), in.ref,
                          on_tick(in.ref * 1.1, tick_size(in.ref)), on_tick(in.ref * 0.9, tick_size(in.ref)));
            tse_basic += line;
        } else if (in.market == 1) {
            std::snprintf(line, sizeof line, "%s,name,%.2f,%.2f,%.2f,OTC,24,0\n", in.id.c_str(), in.ref,
                          on_tick(in.ref * 1.1, tick_size(in.ref)), on_tick(in.ref * 0.9, tick_size(in.ref)));
            otc_basic += line;
        } else {
            std::snprintf(line, sizeof line, "%s,%.0f,%.0f,%.0f,F,0,0,N,\n", in.id.c_str(), in.ref, in.ref * 1.1,
                          in.ref * 0.9);
            tfe_basic += line;
        }
        d.index_of[in.id] = k;
        d.items.push_back(std::move(in));
    }
    auto former = [](const char* name, const std::string& ticks) {
        return std::string("<NAME>") + name + "</NAME><VALUE><ID>basic</ID><TICKS>" + ticks +
               "</TICKS><BESTFIVE></BESTFIVE></VALUE>";
    };
    d.basic_frames.push_back(frame_of(former("TSE_FORMER", tse_basic) + former("OTC_FORMER", otc_basic) +
                                      former("TFE_FORMER", tfe_basic)));

    // Zipf-like weights within each market: the k-th busiest name trades
    // about 1/(k+10) as often.
    int first[3] = {0, d.tse, d.tse + d.otc}, count[3] = {d.tse, d.otc, d.tfe};
    std::vector<std::discrete_distribution<int>> pick;
    for (int m = 0; m < 3; ++m) {
        std::vector<double> w(static_cast<std::size_t>(std::max(count[m], 1)));
        for (std::size_t i = 0; i < w.size(); ++i) w[i] = 1.0 / (static_cast<double>(i) + 10);
        pick.emplace_back(w.begin(), w.end());
    }
    int shares[3] = {count[0] ? mix.tse : 0, count[1] ? mix.otc : 0, count[2] ? mix.tfe : 0};
    std::discrete_distribution<int> market({double(shares[0]), double(shares[1]), double(shares[2])});

    d.records = records;
    std::string text;
    int in_frame = 0;
    for (long r = 0; r < records; ++r) {
        int m = market(rng);
        Instrument& in = d.items[static_cast<std::size_t>(first[m] + pick[m](rng))];
        ++in.serial;
        in.frame_of_serial.push_back(static_cast<int>(d.frames.size()));
        std::string time = clock_at(static_cast<double>(r) / records);
        const char* name = m == 0 ? "TSE" : m == 1 ? "OTC" : "TFE";
        text += "<NAME>";
        text += name;
        text += "</NAME><VALUE>";
        text += m < 2 ? stock_value(in, rng, time) : futures_value(in, rng, time);
        text += "</VALUE>";
        if (++in_frame == per_frame) {
            d.raw_bytes += text.size();
            d.frames.push_back(frame_of(text));
            text.clear();
            in_frame = 0;
        }
    }
    if (!text.empty()) {
        d.raw_bytes += text.size();
        d.frames.push_back(frame_of(text));
    }
    return d;
}

// zlib inflate alone over the very same frames, one thread, as the
// unzipper would do it: the ceiling the feed is measured against.
// With `threads` above 1, the frames are dealt out to that many threads in
// turn (the figure the feed's two unzipper threads are seen against).
double thread_cpu_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// The wall time of inflating every frame; on one thread, `cpu` receives
// that thread's CPU time too, which a loaded machine does not stretch.
double inflate_only_seconds(const Day& d, int threads = 1, double* cpu = nullptr) {
    auto run = [&d](std::size_t first, std::size_t step) {
        std::vector<unsigned char> out(d.raw_bytes / std::max<std::size_t>(d.frames.size(), 1) * 4 + 65536);
        for (std::size_t i = first; i < d.frames.size(); i += step) {
            const std::string& f = d.frames[i];
            uLongf n = out.size();
            uncompress(out.data(), &n, reinterpret_cast<const Bytef*>(f.data() + 11), f.size() - 11);
        }
    };
    auto t0 = Clock::now();
    if (threads <= 1) {
        double c0 = thread_cpu_seconds();
        run(0, 1);
        if (cpu) *cpu = thread_cpu_seconds() - c0;
    } else {
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t) pool.emplace_back(run, static_cast<std::size_t>(t), threads);
        for (auto& t : pool) t.join();
    }
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// The listener: counts deliveries and notes, for each record, its id, its
// serial and the time it arrived, in a table made before the feed starts;
// the latency from the write of the frame that carried it is worked out
// after the run. Its work on the notify threads (whose CPU counts as the
// feed's) is then what a receiver does anyway: read the record.
class Listener : public INotifyForm {
public:
    struct Seen {
        char id[15];
        uint8_t size;
        int32_t serial;
        int64_t at;
    };
    explicit Listener(const Day& d) : day(d) {
        // Written now, so that its pages count with the recorded day, not
        // with the feed and store.
        seen.assign(static_cast<std::size_t>(d.records), Seen{});
    }
    void handleErrMsg(uint8_t, const std::string&) override {}
    bool doShow(InfoBase* r) override {
        int64_t now = now_ns();
        const std::string* id = nullptr;
        int serial = 0;
        if (r->kind == 0 || r->kind == 1) {
            auto* i = static_cast<InfoTSE*>(r);
            if (!i->items.empty()) {
                id = &i->items[0]->STOCK_ID;
                serial = i->items[0]->SERIAL;
            }
        } else if (r->kind == 2) {
            auto* i = static_cast<InfoTFE_Tick*>(r);
            if (!i->items.empty()) {
                id = &i->items[0]->COMMODITY_ID;
                serial = i->items[0]->SERIAL;
            }
        }
        if (id && serial > 0 && id->size() <= sizeof(Seen::id)) {
            std::size_t at = noted.fetch_add(1, std::memory_order_relaxed);
            if (at < seen.size()) {
                Seen& s = seen[at];
                std::memcpy(s.id, id->data(), id->size());
                s.size = static_cast<uint8_t>(id->size());
                s.serial = serial;
                s.at = now;
            }
        }
        delivered.fetch_add(1, std::memory_order_release);
        return true;
    }
    // The latency of each record noted, from the write time of its frame.
    std::vector<int64_t> latencies(const std::vector<std::atomic<int64_t>>& sent_ns) const {
        std::unordered_map<std::string, int> index_of(day.index_of.begin(), day.index_of.end());
        std::vector<int64_t> out;
        std::size_t n = std::min(noted.load(), seen.size());
        out.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            const Seen& s = seen[i];
            auto found = index_of.find(std::string(s.id, s.size));
            if (found == index_of.end()) continue;
            const auto& frames = day.items[static_cast<std::size_t>(found->second)].frame_of_serial;
            if (static_cast<std::size_t>(s.serial) > frames.size()) continue;
            int64_t t = sent_ns[static_cast<std::size_t>(frames[static_cast<std::size_t>(s.serial - 1)])].load();
            if (t > 0) out.push_back(s.at - t);
        }
        return out;
    }
    const Day& day;
    std::atomic<long> delivered{0};
    std::atomic<std::size_t> noted{0};
    std::vector<Seen> seen;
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

// Voluntary context switches of each thread (the times it slept waiting for
// work or a lock), by the same names as thread_cpu().
std::map<std::string, long> thread_sleeps() {
    std::map<std::string, long> out;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream f(e.path() / "status");
        std::string line, comm;
        long n = 0;
        while (std::getline(f, line)) {
            if (line.rfind("Name:", 0) == 0) comm = line.substr(line.find_first_not_of(" \t", 5));
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0) n = std::atol(line.c_str() + 24);
        }
        out[e.path().filename().string() + " " + comm] = n;
    }
    return out;
}

long peak_rss_kib() {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// The empty-hand-off floor: the same number of frames, paced alike, each an
// 8-byte time stamp over a loopback socket and then through `hops` queue
// hand-offs between threads that do nothing else (each waits on its queue
// as the feed's tasks do). Gives the median and 99th percentile from the
// write to the last hop, in milliseconds: what the road costs with no work.
std::pair<double, double> handoff_floor(std::size_t frames, int per_frame, double rate, int hops) {
    // A loopback TCP connection with no delay, as the feed's.
    int sv[2];
    int lfd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t alen = sizeof a;
    if (::bind(lfd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(lfd, 1) != 0 ||
        ::getsockname(lfd, reinterpret_cast<sockaddr*>(&a), &alen) != 0)
        return {0, 0};
    sv[0] = ::socket(AF_INET, SOCK_STREAM, 0);
    if (::connect(sv[0], reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return {0, 0};
    sv[1] = ::accept(lfd, nullptr, nullptr);
    ::close(lfd);
    int one = 1;
    ::setsockopt(sv[0], IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::vector<std::unique_ptr<ACE_Message_Queue<ACE_MT_SYNCH>>> queues;
    for (int h = 0; h < hops; ++h) queues.push_back(std::make_unique<ACE_Message_Queue<ACE_MT_SYNCH>>());
    std::vector<int64_t> lat;
    lat.reserve(frames);
    std::vector<std::thread> workers;
    for (int h = 0; h < hops; ++h)
        workers.emplace_back([&, h] {
            for (;;) {
                ACE_Message_Block* mb = nullptr;
                if (queues[h]->dequeue_head(mb) == -1) return;
                if (mb->msg_type() == ACE_Message_Block::MB_STOP) {
                    if (h + 1 < hops)
                        queues[h + 1]->enqueue_tail(mb);
                    else
                        mb->release();
                    return;
                }
                if (h + 1 < hops) {
                    queues[h + 1]->enqueue_tail(mb);
                } else {
                    int64_t t;
                    std::memcpy(&t, mb->rd_ptr(), sizeof t);
                    lat.push_back(now_ns() - t);
                    mb->release();
                }
            }
        });
    std::thread reader([&] {
        for (std::size_t i = 0; i < frames; ++i) {
            auto* mb = new ACE_Message_Block(sizeof(int64_t));
            std::size_t got = 0;
            while (got < sizeof(int64_t)) {
                ssize_t n = ::read(sv[1], mb->wr_ptr() + got, sizeof(int64_t) - got);
                if (n <= 0) break;
                got += static_cast<std::size_t>(n);
            }
            mb->wr_ptr(sizeof(int64_t));
            queues[0]->enqueue_tail(mb);
        }
        queues[0]->enqueue_tail(new ACE_Message_Block(0, ACE_Message_Block::MB_STOP));
    });
    auto start = Clock::now();
    for (std::size_t i = 0; i < frames; ++i) {
        if (rate > 0) {
            auto due = start + std::chrono::nanoseconds(static_cast<int64_t>(1e9 * i * per_frame / rate));
            while (Clock::now() < due) std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        int64_t t = now_ns();
        if (::write(sv[0], &t, sizeof t) != sizeof t) break;
    }
    reader.join();
    for (auto& w : workers) w.join();
    ::close(sv[0]);
    ::close(sv[1]);
    std::sort(lat.begin(), lat.end());
    if (lat.empty()) return {0, 0};
    return {lat[lat.size() / 2] / 1e6, lat[std::min(lat.size() - 1, lat.size() * 99 / 100)] / 1e6};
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
    Mix mix;
    uint64_t seed = 20260105;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a.rfind("--mix=", 0) == 0 || (a == "--mix" && i + 1 < argc)) {
            std::string v = a == "--mix" ? argv[++i] : a.substr(6);
            if (!parse_mix(v, mix)) {
                std::fprintf(stderr, "--mix wants listed:otc:futures shares, such as 50:30:20\n");
                return 2;
            }
        } else if (a.rfind("--seed=", 0) == 0) {
            seed = std::strtoull(a.c_str() + 7, nullptr, 10);
        } else {
            positional.push_back(a);
        }
    }
    auto arg = [&](std::size_t i) { return i < positional.size() ? positional[i].c_str() : nullptr; };
    long records = arg(0) ? std::atol(arg(0)) : 1000000;
    int instruments = arg(1) ? std::atoi(arg(1)) : 2000;
    int per_frame = arg(2) ? std::atoi(arg(2)) : 50;
    double rate = arg(3) ? std::atof(arg(3)) : 0;
    ACE_LOG_MSG->priority_mask(LM_WARNING | LM_ERROR | LM_CRITICAL | LM_ALERT | LM_EMERGENCY, ACE_Log_Msg::PROCESS);

    long rss_before_day = peak_rss_kib();
    Day day = make_day(records, instruments, per_frame, mix, seed);
    std::size_t bytes = 0;
    for (auto& f : day.frames) bytes += f.size();
    std::printf("recorded day: %ld records, %d instruments, %zu frames, mix %d:%d:%d, %.1f MiB compressed (%.1f:1)\n",
                day.records, day.instruments, day.frames.size(), mix.tse, mix.otc, mix.tfe, bytes / 1048576.0,
                static_cast<double>(day.raw_bytes) / std::max<std::size_t>(bytes, 1));
    double inflate_cpu = 0;
    double inflate_secs = inflate_only_seconds(day, 1, &inflate_cpu);
    double inflate_two_secs = inflate_only_seconds(day, 2);
    Listener listener(day);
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
        for (const Instrument& in : day.items) (in.market == 0 ? tse : in.market == 1 ? otc : tfe).insert(in.id);
        daemon.req_subscribe(0, tse);
        daemon.req_subscribe(1, otc);
        daemon.req_subscribe(2, tfe);

        long applied_before = store->applied.load();
        // Thread times from here on only: building the recorded day above
        // (formatting and compressing every frame) runs on the main thread
        // and is no part of the feed's work.
        std::map<std::string, double> cpu_before;
        for (auto& [secs, name] : thread_cpu()) cpu_before[name] = secs;
        std::map<std::string, long> sleeps_before = thread_sleeps();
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
        std::vector<int64_t> latencies = listener.latencies(sent_ns);
        std::sort(latencies.begin(), latencies.end());
        auto pct = [&](double p) {
            if (latencies.empty()) return 0.0;
            std::size_t i = std::min(latencies.size() - 1, static_cast<std::size_t>(p * latencies.size()));
            return latencies[i] / 1e6;
        };
        std::printf("end to end: %ld records in %.3f s = %.0f records/s (stored %ld, notified %ld)\n", day.records,
                    secs, day.records / secs, store->applied.load() - applied_before, listener.delivered.load());
        std::printf("inflate only, same frames: %.3f s = %.0f records/s; end to end is %.0f %% of it\n", inflate_secs,
                    day.records / inflate_secs, 100.0 * inflate_secs / secs);
        std::printf("inflate only on two threads, same frames: %.3f s = %.0f records/s; end to end is %.0f %% of it\n",
                    inflate_two_secs, day.records / inflate_two_secs, 100.0 * inflate_two_secs / secs);
        std::printf("frame write to listener: median %.3f ms, p99 %.3f ms (%zu samples)\n", pct(0.5), pct(0.99),
                    latencies.size());
        std::printf("frames inflated by the reader itself (the unzipper idle): %ld of %zu\n",
                    daemon.unzipper.frames_inline.load(), day.frames.size());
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
        std::printf("CPU per record (microseconds):");
        for (std::size_t i = 0; i < cpu.size() && i < 8; ++i)
            std::printf(" %s %.2f,", cpu[i].second.substr(cpu[i].second.find(' ') + 1).c_str(),
                        cpu[i].first * 1e6 / day.records);
        std::printf("\n");
        // The feed's own threads together (the bench's server, listener
        // bookkeeping and main thread aside), and what of it is not inflate.
        double feed_cpu = 0;
        for (auto& [secs, name] : cpu) {
            std::string comm = name.substr(name.find(' ') + 1);
            if (comm == "unzipper" || comm == "reactor" || comm == "store" || comm == "notify" ||
                comm.rfind("dec ", 0) == 0)
                feed_cpu += secs;
        }
        std::printf("feed threads' CPU: %.2f us a record, %.2f us outside inflate (inflate only: %.2f us a record)\n",
                    feed_cpu * 1e6 / day.records, (feed_cpu - inflate_secs) * 1e6 / day.records,
                    inflate_secs * 1e6 / day.records);
        // The same against inflate's own CPU time, which waiting for a core
        // on a loaded machine does not stretch as it stretches the wall time.
        std::printf(
                "feed threads' CPU outside inflate's own CPU: %.2f us a record (inflate only: %.2f us of CPU a "
                "record)\n",
                (feed_cpu - inflate_cpu) * 1e6 / day.records, inflate_cpu * 1e6 / day.records);
        // How often each stage slept and was woken again: each costs a
        // futex round trip and a cold cache on a loaded machine.
        std::printf("sleeps per 1,000 records:");
        auto sleeps = thread_sleeps();
        for (std::size_t i = 0; i < cpu.size() && i < 8; ++i) {
            auto it = sleeps.find(cpu[i].second);
            auto was = sleeps_before.find(cpu[i].second);
            long n = it == sleeps.end() ? 0 : it->second - (was == sleeps_before.end() ? 0 : was->second);
            std::printf(" %s %.1f,", cpu[i].second.substr(cpu[i].second.find(' ') + 1).c_str(),
                        n * 1000.0 / day.records);
        }
        std::printf("\n");
        std::printf(
                "peak memory: %ld MiB in all (recorded day and the listener's table %ld MiB; feed and store %ld MiB)\n",
                peak_rss_kib() / 1024, (rss_day - rss_before_day) / 1024, (peak_rss_kib() - rss_day) / 1024);
        // Measured after the feed's figures, so its threads count in none of them.
        for (int hops : {1, 3}) {
            auto [median, p99] = handoff_floor(day.frames.size(), day.per_frame, rate, hops);
            std::printf("empty hand-off floor, socket + %d hop%s: median %.3f ms, p99 %.3f ms\n", hops,
                        hops == 1 ? "" : "s", median, p99);
        }
        daemon.stop();
        daemon.fini();
    }
    server.join();
    ::close(listener_fd);
    return 0;
}
