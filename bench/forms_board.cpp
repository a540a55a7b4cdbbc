// A 1,000-row quote board (the board base with its standard columns, shown
// offscreen) takes 5,000 trade notifications a second through Update_Form,
// for the given time. Reports the mean cost of one notification and the GUI
// thread's busy share (its CPU time over the wall time, so painting and the
// refresh thread's passes count).
//   bench_forms_board [--seconds N] [--rate notifications_per_second]
// The stores before Qt: Qt's "slots" macro would break their own member.
#include "stores/StockOther.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/NameValue.h"
#include "forms/InfoGrid.h"
#include "gui_load.h"
#include "platform/Files.h"
#include "stores/Dealed_Tick.h"
#include "stores/StockBase.h"

namespace {

class TfrmTSBenchBoard : public TfrmInfoGrid {
    VCL_CLASS(TfrmTSBenchBoard, TfrmInfoGrid)
public:
    using TfrmInfoGrid::TfrmInfoGrid;
    void Update_Form(NameValue* msg) override {
        if (!take_quote(msg)) TfrmInfoGrid::Update_Form(msg);
    }
};

struct Result {
    long long notes = 0;
    double note_seconds = 0;
    double busy = 0, wall = 0;
};

// Trades of the first `span` stocks of the board.
Result run(TfrmTSBenchBoard& board, const std::vector<std::string>& ids, int span, double seconds, int rate) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> pick(0, span - 1), step(-20, 20);
    std::vector<float> last(ids.size(), 100.0f);
    Dealed_Tick tick;
    NameValue msg;
    msg.set("data_type", "RtTick");
    const int per_tick = rate / 100;
    int seq = 0;
    const GuiLoad load = run_gui_load(seconds, [&] {
        for (int i = 0; i < per_tick; ++i) {
            const int k = pick(rng);
            last[k] = std::max(90.0f, std::min(110.0f, last[k] + step(rng) * 0.05f));
            tick.tP = last[k];
            tick.UpDn = last[k] - 100.0f;
            tick.UpDnPct = tick.UpDn;
            tick.high = 110;
            tick.low = 90;
            tick.bP = last[k] - 0.05f;
            tick.sP = last[k];
            tick.tQ = 1 + k % 9;
            tick.totQ += tick.tQ;
            tick.seq = ++seq;
            msg.id = ids[k];
            msg.set_data(&tick);
            board.Update_Form(&msg);
        }
    });
    return Result{load.steps * per_tick, load.step_seconds, load.busy_percent(), load.wall};
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!std::getenv("VANTORIA_HOME")) {
        char dir[] = "/tmp/vantoria-bench-XXXXXX";
        if (mkdtemp(dir)) setenv("VANTORIA_HOME", dir, 1);
    }
    QApplication app(argc, argv);
    double seconds = 10;
    int rate = 5000;
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--seconds"))
            seconds = std::atof(argv[++i]);
        else if (!std::strcmp(argv[i], "--rate"))
            rate = std::atoi(argv[++i]);
    }
    std::vector<std::string> ids;
    std::string list;
    for (int i = 0; i < 1000; ++i) {
        const std::string id = std::to_string(1101 + i);
        auto* rec = new NameValue;
        rec->set("stock_id", id);
        rec->set("stock_name", "股票" + std::to_string(i));
        rec->set("MT", i % 3 == 0 ? "2" : "1");
        rec->set("yClose", "100.00");
        rec->set("Up", "110.00");
        rec->set("Dn", "90.00");
        MyStockBase::instance()->insert_data(rec, 0);
        ids.push_back(id);
        list += id + ",";
    }
    auto* board = NewForm<TfrmTSBenchBoard>(Application, nullptr);
    board->SetBounds(0, 0, 1200, 800);
    board->show_Data();
    board->Show();
    board->load_list(list, "", false);
    QApplication::processEvents();

    // Trades of any stock (most rows off screen), then the worst case: every
    // trade is of a stock on screen.
    const int on_screen = board->gidData->VisibleRowCount();
    std::printf("1000-row board, %d rows on screen\n", on_screen);
    for (int span : {1000, on_screen}) {
        const Result r = run(*board, ids, span, seconds, rate);
        std::printf(
                "trades of %d stocks: %lld notifications in %.2f s (%.0f/s); mean notification %.3f us; "
                "GUI thread busy %.1f %%\n",
                span, r.notes, r.wall, r.notes / r.wall, 1e6 * r.note_seconds / r.notes, r.busy);
    }
    board->Free();
    return 0;
}
