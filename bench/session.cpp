// A whole session on loopback against the local fake broker, as the
// end-to-end test drives it: from the click on the login button to the first
// live price on the watch list (the peers answer at once), beside one request
// of the web client on the same loopback as the floor; then the terminal's
// memory through a simulated day of the quote server's trades (the day's
// trades of the session market's listed stocks, round robin), sampled as the
// day goes on.
//
//   bench_session [day_seconds=60] [rate=2000]
#include "e2e/session_fixture.h"

#include "app/MainForm.h"
#include "core/WINURL.h"
#include "forms/InfoGrid.h"
#include "platform/SysUtils.h"
#include "support/gui_driver.h"
#include "support/test_home.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

long rss_kib() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

std::string last_price(const std::string& id) {
    auto* board = e2e::form_of<TfrmInfoGrid>("TfrmTSSelfBoard");
    return board ? e2e::board_cell(board, id, "tP") : std::string();
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testsupport::make_test_home();
    QApplication qt(argc, argv);
    const int day_seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    const int rate = argc > 2 ? std::atoi(argv[2]) : 2000;

    e2e::Broker broker;
    if (!broker.start()) {
        std::fprintf(stderr, "the peers did not start\n");
        return 1;
    }
    broker.write_settings();
    testsupport::BoxAnswers boxes;
    e2e::Terminal terminal;
    TfrmMain* main = terminal.main();
    main->Show();
    if (!e2e::wait_for([] { return e2e::shown_form("TfrmLogin") != nullptr; })) return 1;
    TCustomForm* login = e2e::shown_form("TfrmLogin");
    const e2e::DemoUser user;
    e2e::type_into(login, "edtUID", user.id);
    e2e::type_into(login, "edtPWD", user.password);

    const Clock::time_point clicked = Clock::now();
    e2e::click_on(login, "butOK");
    if (!e2e::wait_for([&] { return main->login_done; }, 120s)) {
        std::fprintf(stderr, "no login: %s\n", e2e::joined(boxes.texts()).c_str());
        return 1;
    }
    const double to_main = ms_since(clicked);
    const Clock::time_point traded = Clock::now();
    broker.quote.command("trade TSE 2330 4 505.50 1");
    if (!e2e::wait_for([] { return last_price("2330") == "505.50"; })) return 1;
    const double trade_to_board = ms_since(traded);
    const double to_price = ms_since(clicked);

    // The floor: one request of the program's web client on the same loopback.
    double floor_ms = 1e9;
    for (int i = 0; i < 5; ++i) {
        WINURL web;
        const Clock::time_point sent = Clock::now();
        web.send_get("/", "");
        floor_ms = std::min(floor_ms, ms_since(sent));
    }
    std::printf("login click to main window: %.1f ms\n", to_main);
    std::printf("trade sent to the watch list's cell: %.1f ms\n", trade_to_board);
    std::printf("login click to the first live price: %.1f ms (goal < 2000 ms)\n", to_price);
    std::printf("floor, one web request on loopback: %.2f ms\n", floor_ms);

    // The day: trades of the listed stocks, sampled every tenth of it.
    const std::string ids = testsupport::test_home() + "/day_ids.txt";
    {
        std::ofstream out(ids);
        for (int id = 1101; id <= 1160; ++id) out << id << "\n";
    }
    std::printf("memory after the open: %ld KiB\n", rss_kib());
    broker.quote.command("burst " + ids + " " + std::to_string(rate) + " " + std::to_string(day_seconds) + " 20 " +
                         testsupport::test_home() + "/day_sent.txt");
    const Clock::time_point day = Clock::now();
    for (int part = 1; part <= 10; ++part) {
        e2e::wait_for([&] { return ms_since(day) >= day_seconds * 100.0 * part; },
                      std::chrono::milliseconds(day_seconds * 200 + 1000));
        std::printf("memory at %3d%% of the day (%d trades sent): %ld KiB\n", part * 10, rate * day_seconds * part / 10,
                    rss_kib());
        std::fflush(stdout);
    }
    e2e::wait_for([&] { return false; }, 2s);
    std::printf("memory after the day: %ld KiB\n", rss_kib());

    TMenuItem* leave = testsupport::find_menu_item(main->MainMenu1, "系統/離開系統");
    if (leave) testsupport::click_menu_item(leave);
    terminal.wait_until_ended();
    broker.stop();
    return 0;
}
