// Replays 50,000 replies (orders and their fills across 20 accounts) from
// the fake reply server through the receiver, the handler task, the notify
// thread and the order book, with 5 forms registered for orders and fills.
// Reports replies per second (the start of the first batch of records
// handed over to the end of the last one booked) and the share of that
// time the GUI thread spent in the book's batches.
// The anchor, from the same run: a plain typed book of the same counts
// (orders and fills as structs in hash maps, five forms called for each),
// its time and heap a reply.
#include "account/AccInfo.h"
#include "account/AccountHooks.h"
#include "account/Market.h"
#include "bench_market.h"
#include "core/IFormBase.h"
#include "support/reply_peer.h"
#include "trade/RtReply.h"

#include <QApplication>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <unordered_map>

namespace {

using Clock = std::chrono::steady_clock;

class CountingForm : public IFormBase {
public:
    void Update_Form(NameValue* msg) override {
        if (!msg->get("unique_no").empty() || !msg->get("uno").empty()) ++rows;
    }
    long rows = 0;
};

// The book with its GUI-thread time measured around each batch of records
// (the notify thread hands the book up to 256 at a time, between
// batch_begins and batch_ends): one clock pair a batch, not a reply, so the
// clocks themselves do not weigh on the figure. The notify thread's own
// step a record inside the batch is counted with the book. Batches without
// a record (status notices) are left out.
class TimedReply : public RtReply {
public:
    bool Notify(ReplyInfo* record) override {
        ++records;
        return RtReply::Notify(record);
    }
    void batch_begins() override {
        batch_records = records;
        batch_t0 = Clock::now();
        batch_c0 = thread_cpu_seconds();
    }
    // Each reply's log lines are written inside its Notify, in the batch.
    void batch_ends() override {
        if (records == batch_records) return;
        cpu += thread_cpu_seconds() - batch_c0;
        auto t1 = Clock::now();
        busy += t1 - batch_t0;
        if (batch_records == 0) first = batch_t0;
        last = t1;
    }
    static double thread_cpu_seconds() {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
    }
    long records = 0;
    long batch_records = 0;
    Clock::time_point batch_t0;
    double batch_c0 = 0;
    double cpu = 0;  // the GUI thread's CPU time in the book (preemption left out)
    Clock::duration busy{};
    Clock::time_point first, last;
};

// The anchor: what booking the same replies costs in plain typed records.
struct PlainOrder {
    std::string account, number, stock;
    int64_t quantity = 0, dealt = 0, deleted = 0;
    int64_t price_cents = 0;
};
struct PlainFill {
    std::string account, order, key;
    int64_t quantity = 0, price_cents = 0;
};
struct PlainForm {
    virtual ~PlainForm() = default;
    virtual void take(const PlainOrder*, const PlainFill*) = 0;
};
struct PlainCounting : PlainForm {
    void take(const PlainOrder* o, const PlainFill* f) override { rows += (o ? 1 : 0) + (f ? 1 : 0); }
    long rows = 0;
};

void plain_anchor(int replies, int accounts) {
    std::unordered_map<std::string, PlainOrder> orders;
    std::unordered_map<std::string, PlainFill> fills;
    PlainCounting forms[5];
    const std::size_t heap0 = mallinfo2().uordblks;
    const double c0 = TimedReply::thread_cpu_seconds();
    char buf[32];
    for (int n = 0, sent = 0; sent < replies; ++n) {
        const int acc = n % accounts;
        std::snprintf(buf, sizeof buf, "9A%02d1000%02d0%05d", acc, acc, n);
        PlainOrder& o = orders[buf];
        o.account.assign(buf, 11);
        o.number.assign(buf + 11);
        o.stock = "2330";
        o.quantity = 2000;
        o.price_cents = 50000;
        for (auto& f : forms) f.take(&o, nullptr);
        if (++sent >= replies) break;
        std::snprintf(buf, sizeof buf, "%s%08d", o.number.c_str(), n * 10);
        PlainFill& f = fills[buf];
        f.account = o.account;
        f.order = o.number;
        f.key = buf;
        f.quantity = 1000;
        f.price_cents = 50000;
        o.dealt += f.quantity;
        for (auto& form : forms) form.take(&o, &f);
        ++sent;
    }
    const double cpu = TimedReply::thread_cpu_seconds() - c0;
    const double heap =
            static_cast<double>(static_cast<long long>(mallinfo2().uordblks) - static_cast<long long>(heap0));
    std::printf("anchor, a plain typed book of the same counts: %.2f us and %.2f KiB a reply\n", 1e6 * cpu / replies,
                heap / 1024.0 / replies);
}

long peak_rss_kib() {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int replies = argc > 1 ? std::atoi(argv[1]) : 50000;
    const int accounts = 20;
    char tmpl[] = "/tmp/vantoria-bench-reply-XXXXXX";
    if (const char* dir = mkdtemp(tmpl)) setenv("VANTORIA_HOME", dir, 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);

    plain_anchor(replies, accounts);
    install_bench_market();
    account::hooks().trading_day = [](const std::string& key) -> std::string {
        return key == "t_date" ? "2024/05/06" : key == "t+2_date" ? "2024/05/08" : "";
    };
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

    testsupport::ReplyPeer peer;
    if (!peer.start()) {
        std::fprintf(stderr, "reply peer did not start\n");
        return 1;
    }
    ReactorThread reactor;
    auto book = std::make_unique<TimedReply>();
    CountingForm forms[5];
    for (auto& f : forms) {
        book->reg("ORDER", &f, "ALL");
        book->reg("TRADEHIST", &f, "ALL");
    }
    book->setIpPortId("127.0.0.1", peer.port(), "9A01A123456");
    if (!book->isConnected()) {
        std::fprintf(stderr, "no connection\n");
        return 1;
    }
    const long rss_before = peak_rss_kib();
    const std::size_t heap_before = mallinfo2().uordblks;
    if (peer.burst(replies, accounts, 1) != replies) {
        std::fprintf(stderr, "burst refused\n");
        return 1;
    }
    const bool done = testsupport::pump_until([&] { return book->records >= replies; }, std::chrono::seconds(600));
    const double wall = std::chrono::duration<double>(book->last - book->first).count();
    const double busy = std::chrono::duration<double>(book->busy).count();
    std::printf("replies handed over: %ld of %d%s\n", book->records, replies, done ? "" : " (timed out)");
    std::printf("orders %zu, fills %zu, form deliveries %ld\n", book->order_count(), book->tradehist_count(),
                forms[0].rows * 5);
    std::printf("replies per second: %.0f\n", wall > 0 ? book->records / wall : 0.0);
    std::printf("GUI thread in the book: %.1f %% of %.2f s (%.1f us per reply)\n", wall > 0 ? 100 * busy / wall : 0,
                wall, book->records ? 1e6 * busy / book->records : 0);
    std::printf("GUI thread CPU in the book: %.1f us per reply\n", book->records ? 1e6 * book->cpu / book->records : 0);
    // The peak's growth over the replies: the book, its stores and what the
    // road between holds at most.
    const long grown = peak_rss_kib() - rss_before;
    std::printf("memory: peak grew %.1f MiB over the replies, %.2f KiB a reply\n", grown / 1024.0,
                book->records ? static_cast<double>(grown) / book->records : 0.0);
    const double heap_grown =
            static_cast<double>(static_cast<long long>(mallinfo2().uordblks) - static_cast<long long>(heap_before));
    std::printf("heap held after the replies: %.2f KiB a reply\n",
                book->records ? heap_grown / 1024.0 / book->records : 0.0);
    for (auto& f : forms) {
        book->un_reg("ORDER", &f);
        book->un_reg("TRADEHIST", &f);
    }
    book.reset();
    return done ? 0 : 1;
}
