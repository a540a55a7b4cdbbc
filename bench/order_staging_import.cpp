// An import of a staging file of 2,000 staged orders (two groups of one
// account) with one staging box open: the milliseconds from the import's
// start until the box's grid lists the active group, and how many times the
// staging file was written. For comparison, the same 2,000 orders staged
// one at a time (each staging writes the whole file, as it must).
//
//   bench_order_staging_import [orders] [rounds]
// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockBase.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

#include "account/AccInfo.h"
#include "account/RevInfo.h"
#include "core/DiffDT.h"
#include "core/GVar.h"
#include "order/TSRevOdrH.h"
#include "platform/Files.h"
#include "stores_bench_home.h"
#include "trade/TDay.h"

namespace {

const char* const kMix = "9A95-123456-7王小明";

void world() {
    auto acc = std::make_unique<NameValue>();
    acc->set("bracc", "9A951234567");
    acc->set("acc_mix", kMix);
    MyAccInfo::instance()->add_acc(std::move(acc));
    for (int i = 0; i < 50; ++i) {
        auto s = new NameValue;
        s->set("stock_id", std::to_string(1101 + i));
        s->set("stock_name", "股" + std::to_string(i));
        s->set("MT", "1");
        s->set("UD", "1");
        s->set("Up", "55.00");
        s->set("Dn", "45.00");
        s->set("yClose", "50.00");
        MyStockBase::instance()->insert_data(s, 0);
    }
    GVar* g = MyGVar::instance();
    const std::string today = MyDiffDT::instance()->format_time(0).substr(0, 10);
    MyTDay::instance()->set_value("t_date", today);
    g->set("T30_date", today);
    g->set("ROTATE_TIME", "00:00:00");
    g->set("C_ET", "23:59:59");
    g->set("TEST_EV", "Y");
}

std::string order_line(int n) {
    return "seq_r=" + std::to_string(n) + ", grp=" + (n % 2 ? "A" : "B") + ", acc_mix=" + kMix +
           ", item_type=整股, buy_sell=買, trade_type=現, stock_id=" + std::to_string(1101 + n % 50) +
           ", quantity=1, quoted_price=50.00, price_strategy=限價, odr_cond=ROD, unit=張, \r\n";
}

double ms_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// The process's CPU time in milliseconds (the file writes' waits left out).
double cpu_ms() { return 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int orders = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    make_bench_home();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    world();

    std::string text;
    for (int n = 1; n <= orders; ++n) text += order_line(n);
    const std::string path = platform::path_under_base("import.ini");
    platform::atomic_write(path, text);

    RevInfo* rev = MyRevInfo::instance();
    auto* box = new TfrmTSRevOdrH(nullptr, nullptr, 0);
    box->set_Data("");
    box->show_Data();

    std::vector<double> import_ms;
    int import_saves = 0, listed = 0;
    for (int r = 0; r < rounds; ++r) {
        // Something staged before, in a group the file does not know.
        rev->set_sel_grp("old");
        auto o = std::make_unique<NameValue>();
        o->set("acc_mix", kMix);
        o->set("stock_id", "1101");
        o->set("grp", "old");
        rev->add_order(std::move(o));
        const int saves0 = rev->saves();
        const auto t0 = std::chrono::steady_clock::now();
        rev->load_ini(path);
        QApplication::processEvents();
        import_ms.push_back(ms_since(t0));
        import_saves = rev->saves() - saves0;
        listed = box->data_rows();
    }

    // The same orders staged one by one into an emptied store.
    std::vector<double> single_ms;
    double single_cpu = 0;
    int single_saves = 0;
    for (int r = 0; r < std::min(rounds, 1); ++r) {
        for (const std::string& g : {std::string("A"), std::string("B"), std::string("old")}) rev->del_grp(g);
        rev->set_grp_list("A,B,");
        const int saves0 = rev->saves();
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = cpu_ms();
        for (int n = 1; n <= orders; ++n) rev->add_order(RevInfo::parse_line(order_line(n)));
        QApplication::processEvents();
        single_ms.push_back(ms_since(t0));
        single_cpu = cpu_ms() - c0;
        single_saves = rev->saves() - saves0;
    }
    delete box;
    // And with no box open: what the store's own writes cost.
    std::vector<double> bare_ms;
    double bare_cpu = 0;
    for (const std::string& g : {std::string("A"), std::string("B")}) rev->del_grp(g);
    {
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = cpu_ms();
        for (int n = 1; n <= orders; ++n) rev->add_order(RevInfo::parse_line(order_line(n)));
        bare_ms.push_back(ms_since(t0));
        bare_cpu = cpu_ms() - c0;
    }

    std::printf("bench_order_staging_import: %d staged orders, one staging box open\n", orders);
    std::printf("  import: grid filled after %.1f ms (median of %d), %d staging-file write(s), %d rows listed\n",
                median(import_ms), rounds, import_saves, listed);
    std::printf("  one at a time: %.1f ms (median of %zu), %d staging-file writes; %.1f ms with no box open\n",
                median(single_ms), single_ms.size(), single_saves, median(bare_ms));
    // The staged orders a box has shown carry their completion (names,
    // limits) into the file, which then costs more to write.
    std::printf("  box open / box closed: %.2fx wall, %.2fx CPU (%.1f / %.1f ms CPU)\n",
                median(bare_ms) > 0 ? median(single_ms) / median(bare_ms) : 0, bare_cpu > 0 ? single_cpu / bare_cpu : 0,
                single_cpu, bare_cpu);
    return listed == orders / 2 + orders % 2 ? 0 : 1;
}
