// The stock finder's and the watch-list editor's search on the finder market
// of the fake quote server (2,000 stocks with their odd-lot lines, 20,000
// warrants, futures and options), loaded through the quote road: each
// keystroke of "2330", of "台積" and of "0" (warrants ticked in the finder)
// through search, sort and grid fill, timed from the text change to the
// filled grid with its first row selected. Reports the median and the 99th
// percentile per typed text.
//
//   bench_misc_finder [rounds=200]
#include "finder_fixture.h"
#include "stores_bench_home.h"

#include <ace/Log_Msg.h>

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "misc/StockSearch.h"
#include "misc/TfrmFindStock.h"
#include "misc/TfrmMainTain.h"
#include "platform/Threads.h"

namespace {

// The prefixes a user types on the way to the text, one per keystroke
// ("台積" is two characters, two keystrokes).
std::vector<std::string> keystrokes(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t i = 1; i <= text.size(); ++i) {
        if (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        out.push_back(text.substr(0, i));
    }
    return out;
}

struct Figures {
    double median_ms;
    double p99_ms;
    int rows;
};

Figures measure(TEdit* box, const std::string& text, int rounds, const std::function<int()>& rows) {
    std::vector<double> ms;
    int last_rows = 0;
    for (int r = 0; r < rounds; ++r) {
        box->setText("");
        platform::process_messages();
        for (const std::string& typed : keystrokes(text)) {
            const auto t0 = std::chrono::steady_clock::now();
            box->setText(typed);
            const auto t1 = std::chrono::steady_clock::now();
            ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            last_rows = rows();
        }
        // The repaint the grid owes happens between keystrokes, as on screen.
        platform::process_messages();
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 99 / 100)], last_rows};
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    make_bench_home();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ACE_LOG_MSG->priority_mask(LM_ERROR | LM_CRITICAL, ACE_Log_Msg::PROCESS);

    pickertest::Market market;
    if (!market.open(pickertest::GroupFile::none)) {
        std::fprintf(stderr, "the quote road did not open\n");
        return 1;
    }
    auto* finder = new TfrmFindStock(Application, 0, nullptr);
    finder->Show();
    auto* editor = new TfrmMainTain(Application);
    editor->show_Data();
    editor->Show();
    platform::process_messages();

    std::printf("finder market: %d rounds, median / p99 per keystroke (ms), rows after the last keystroke\n", rounds);
    struct Run {
        const char* who;
        const char* text;
        bool warrants;
    } runs[] = {{"finder", "2330", false}, {"finder", "台積", false}, {"finder", "0", true},
                {"editor", "2330", false}, {"editor", "台積", false}, {"editor", "0", false}};
    for (const Run& run : runs) {
        Figures f;
        if (std::string(run.who) == "finder") {
            finder->chkWarrant->setChecked(run.warrants);
            f = measure(finder->editFind, run.text, rounds, [&] { return finder->stock_rows(); });
        } else {
            f = measure(editor->editFind, run.text, rounds, [&] { return editor->gidStock->RowCount(); });
        }
        std::printf("%-7s %-6s%s  median %.3f  p99 %.3f  rows %d\n", run.who, run.text,
                    run.warrants ? " (warrants)" : "", f.median_ms, f.p99_ms, f.rows);
    }
    // The search alone (no grid), to tell the walk from the fill.
    for (const char* text : {"2330", "台積", "0"}) {
        std::vector<double> ms;
        misc::StockSearchOptions options;
        options.warrants = true;
        std::size_t rows = 0;
        for (int r = 0; r < rounds; ++r) {
            const auto t0 = std::chrono::steady_clock::now();
            rows = misc::search_stocks(text, options).size();
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
        std::sort(ms.begin(), ms.end());
        std::printf("search  %-6s  median %.3f  p99 %.3f  rows %zu\n", text, ms[ms.size() / 2],
                    ms[std::min(ms.size() - 1, ms.size() * 99 / 100)], rows);
    }
    editor->Free();
    finder->Free();
    return 0;
}
