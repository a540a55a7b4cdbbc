// A whole session on loopback against the local fake broker, as the
// end-to-end test drives it: from the click on the login button to the first
// live price on the watch list (the peers answer at once), beside one request
// of the web client on the same loopback as the floor; the click on the
// quick box's buy button (through the confirmation) to the order's row in the
// order-reply view, and to the reply server's answer for it in that row (the
// server answers the moment the order page has taken the order); the stock
// page of 2330 from its placing on a page to its five levels filled; then the
// terminal's memory through a simulated day of the quote server's trades
// (the session market's listed stocks and a stock of the watch list, round
// robin), sampled as the day goes on.
//
//   bench_session [day_seconds=60] [rate=2000] [orders=10]
#include "e2e/session_fixture.h"

#include "app/MainForm.h"
#include "app/PagePanel.h"
#include "app/PanelManager.h"
#include "core/WINURL.h"
#include "forms/InfoGrid.h"
#include "order/TSFastOdr.h"
#include "platform/SysUtils.h"
#include "support/gui_driver.h"
#include "support/test_home.h"
#include "views/StockQPT.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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

std::string last_price(const std::string& id) { return e2e::watch_list_price(id); }

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The last order number the order page noted in its accepted file.
std::string last_accepted(const std::string& path) {
    const std::string text = file_text(path);
    const std::size_t at = text.rfind("\"number\": \"");
    if (at == std::string::npos) return {};
    const std::size_t from = at + 11;
    return text.substr(from, text.find('"', from) - from);
}

// The response message of the order's row in the every-order view ("" when
// the view shows no such order).
std::string view_message(const std::string& number) {
    TCustomForm* view = e2e::any_form("TfrmTSReplyOT");
    const std::vector<std::string> numbers = e2e::grid_column(view, "order_number");
    const std::vector<std::string> messages = e2e::grid_column(view, "response_msg");
    for (std::size_t i = 0; i < numbers.size() && i < messages.size(); ++i)
        if (numbers[i] == number) return messages[i].empty() ? "(row)" : messages[i];
    return {};
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The stock page shows the stock, its five best levels and its last trade.
bool stock_page_filled(TfrmStockQPT* page) {
    if (page->stock_id != "2330" || page->labIdName1->Caption().find("台積電") == std::string::npos) return false;
    int prices = 0;
    for (int r = 0; r < page->SG1->RowCount(); ++r)
        for (int c = 0; c < page->SG1->ColCount(); ++c)
            if (page->SG1->Cells(c, r).find('.') != std::string::npos) ++prices;
    return prices >= 10;
}

struct OrderFigures {
    std::vector<double> to_row, to_reply;
};

// One order as a user places it: 2330 at 500 for one lot in the docked quick
// box, 買, 送出 in the confirmation. The reply server answers it as soon as
// the order page noted it.
bool place_and_time(e2e::Broker& broker, testsupport::BoxAnswers& boxes, const std::string& accepted,
                    OrderFigures& figures) {
    auto* box = e2e::form_of<TfrmTSFastOdr>("TfrmTSFastOdrRec");
    if (!box || !e2e::type_into(box, "edtstock_id", "2330")) return false;
    if (!e2e::wait_for(
                [box] {
                    return box->labstock_name->Caption().find("台積電") != std::string::npos ||
                           (box->memostock_name && box->memostock_name->Text().find("台積電") != std::string::npos);
                },
                30s))
        return false;
    e2e::type_into(box, "edtquoted_price", "500");
    e2e::type_into(box, "edtquantity", "1");
    boxes.on_form("委託確認畫面", [](TCustomForm* dialog) {
        e2e::click_on(dialog, "btnOK");
        return 0;
    });
    const std::string before = last_accepted(accepted);
    const Clock::time_point clicked = Clock::now();
    if (!e2e::click_on(box, "btnBuy")) return false;
    std::string number;
    bool answered = false;
    const bool done = e2e::wait_for(
            [&] {
                if (number.empty()) {
                    const std::string now = last_accepted(accepted);
                    if (now.empty() || now == before) return false;
                    number = now;
                }
                if (!answered) {
                    answered = broker.reply.reply(
                            "order", R"({"branch":"9A01","order_number":")" + number +
                                             R"(","account_no":"123456","check":"7","source":"1","market":"0",)"
                                             R"("stock_id":"2330","price":"500","quantity":"1","kind":"現買",)"
                                             R"("can_cancel":"Y","response_code":"00","response_msg":"委託成功",)"
                                             R"("ttid1":")" +
                                             number + R"(","deal_quantity":"0"})");
                }
                const std::string shown = view_message(number);
                if (!shown.empty() && figures.to_row.size() < figures.to_reply.size() + 1)
                    figures.to_row.push_back(ms_since(clicked));
                return shown == "委託成功";
            },
            60s);
    if (!done) return false;
    figures.to_reply.push_back(ms_since(clicked));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testsupport::make_test_home();
    QApplication qt(argc, argv);
    const int day_seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    const int rate = argc > 2 ? std::atoi(argv[2]) : 2000;
    const int order_count = argc > 3 ? std::atoi(argv[3]) : 10;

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
    std::printf("login click to the first live price: %.1f ms (goal < 1000 ms)\n", to_price);
    std::printf("floor, one web request on loopback: %.2f ms\n", floor_ms);

    // Orders: the order page notes each accepted order for the reply side.
    const std::string accepted = testsupport::test_home() + "/accepted.jsonl";
    testsupport::PageSpec order_page;
    order_page.handler = "order_multi";
    order_page.args_json = R"({"ticket": "TICKET-1", "accepted": ")" + accepted + "\"}";
    broker.web.set_page("POST", "/VozOzar/TSEOrder/MultiPlaceOrder.aspx", order_page);
    OrderFigures orders;
    for (int i = 0; i < order_count; ++i)
        if (!place_and_time(broker, boxes, accepted, orders)) {
            std::fprintf(stderr, "order %d did not come back: %s\n", i + 1, e2e::joined(boxes.texts()).c_str());
            return 1;
        }
    std::printf("order click to its row in the order-reply view: median %.1f ms, fastest %.1f ms (%zu orders)\n",
                median(orders.to_row), *std::min_element(orders.to_row.begin(), orders.to_row.end()),
                orders.to_row.size());
    std::printf("order click to its order reply in the view: median %.1f ms, fastest %.1f ms (%zu orders)\n",
                median(orders.to_reply), *std::min_element(orders.to_reply.begin(), orders.to_reply.end()),
                orders.to_reply.size());

    // The stock page of 2330 on a new page, as the page menu places it: from
    // the placing to the five best levels and the last trade filled.
    {
        std::vector<double> filled;
        for (int i = 0; i < 5; ++i) {
            TfrmPanel* page = MyPanelManager::instance()->add_Panel("");
            if (!page) break;
            const Clock::time_point placed = Clock::now();
            page->insert_form(page->Panel1, 1007, "2330");
            auto* stock_page = dynamic_cast<TfrmStockQPT*>(page->find_form_on_panel(page->Panel1));
            if (!stock_page || !e2e::wait_for([&] { return stock_page_filled(stock_page); }, 30s)) {
                std::fprintf(stderr, "the stock page of 2330 did not fill\n");
                return 1;
            }
            filled.push_back(ms_since(placed));
            page->delete_form_on_panel(page->Panel1);
        }
        std::printf("stock page of 2330 placed to filled: median %.1f ms, slowest %.1f ms (goal < 300 ms)\n",
                    median(filled), *std::max_element(filled.begin(), filled.end()));
    }

    // The day: trades of the listed stocks, sampled every tenth of it.
    const std::string ids = testsupport::test_home() + "/day_ids.txt";
    {
        std::ofstream out(ids);
        for (int id = 1101; id <= 1160; ++id) out << id << "\n";
        out << "2317\n";  // on the watch list: the board ticks through the day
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
