// A whole session on loopback against the local fake broker, as the
// end-to-end test drives it: from the click on the login button to the first
// live price on the watch list (the peers answer at once), beside one request
// of the web client on the same loopback as the floor; the click on the
// quick box's buy button (through the confirmation) to the order's row in the
// order-reply view, and to the reply server's answer for it in that row (the
// server answers the moment the order page has taken the order); the stock
// page of 2330 from its placing on a page to its five levels filled; the
// technical chart of 2330 with KD, MACD and RSI from 技術線圖 on the watch
// list's page menu to its five charts drawn, the day history from the web
// service and from the cache files; then the
// terminal's memory through a simulated day of the quote server's trades
// (the session market's listed stocks and a stock of the watch list, round
// robin), sampled as the day goes on.
//
//   bench_session [day_seconds=60] [rate=2000] [orders=10]
#include "e2e/session_fixture.h"

#include "app/MainForm.h"
#include "app/PagePanel.h"
#include "app/PanelManager.h"
#include "chart/IndicatorForm.h"
#include "chart/TfrmMultiSk.h"
#include "chart/TfrmSimpleKMap_Graph.h"
#include "chart/TfrmSuperSk.h"
#include "core/GVar.h"
#include "core/WINURL.h"
#include "forms/InfoGrid.h"
#include "misc/TfrmFindStock.h"
#include "order/TSFastOdr.h"
#include "platform/Files.h"
#include "platform/SysUtils.h"
#include "support/gui_driver.h"
#include "support/test_home.h"
#include "views/StockQPT.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

// The technical chart: every chart of the host holds one record per bar of
// the host's bars of now, for the stock.
bool chart_drawn(TfrmSuperSk* host, const std::string& id, std::size_t charts) {
    const chart::BarMap* bars = host->get_KMap();
    if (host->m_stock_id != id || !bars || bars->empty()) return false;
    const auto forms = host->sk_forms();
    if (forms.size() < charts) return false;
    for (const auto& [key, info] : forms) {
        auto* c = dynamic_cast<chart::SkForm*>(info.form);
        if (!c || c->bars != bars || !c->last_serial || !(*c->last_serial == host->get_bar_serial())) return false;
        if (auto* ind = dynamic_cast<chart::IndicatorFormBase*>(c); ind && ind->GetResultCount() != bars->size())
            return false;
        if (auto* k = dynamic_cast<chart::TfrmSimpleKMap_Graph*>(c);
            k && (!k->results || k->results->size() != bars->size()))
            return false;
    }
    return true;
}

// The chart of that class in the host, or null.
chart::SkForm* chart_of(TfrmSuperSk* host, const std::string& class_name) {
    for (const auto& [key, info] : host->sk_forms())
        if (info.form && info.form->ClassName() == class_name) return dynamic_cast<chart::SkForm*>(info.form);
    return nullptr;
}

// The user builds the chart page: 技術分析 on the menu bar, the stock through
// the finder a digit on the chart's box opens, and KD, MACD and RSI below
// the volume from the chart's popup. The host, or null.
TfrmSuperSk* build_chart_page(TfrmMain* main, testsupport::BoxAnswers& boxes, const std::string& id) {
    TMenuItem* item = testsupport::find_menu_item(main->MainMenu1, "技術分析　");
    if (!item) return nullptr;
    testsupport::click_menu_item(item);
    TfrmSuperSk* host = nullptr;
    if (!e2e::wait_for([&] {
            auto* multi = e2e::form_of<TfrmMultiSk>("TfrmMultiSk");
            host = multi ? multi->chart(0) : nullptr;
            return host && host->sk_forms().size() >= 2;
        }))
        return nullptr;
    boxes.on_form("選擇股票", [id](TCustomForm* form) {
        auto* finder = dynamic_cast<TfrmFindStock*>(form);
        if (!finder) return 0;
        finder->editFind->setText(id);
        testsupport::process_events(50);
        testsupport::press_key(finder->editFind, VK_RETURN);
        return 0;
    });
    testsupport::focus(host->cbxID);
    testsupport::press_key(host->cbxID, static_cast<WORD>(id[0]));
    if (!e2e::wait_for([&] { return chart_drawn(host, id, 2); })) return nullptr;
    auto* page = dynamic_cast<TfrmPanel*>(host->m_panel);
    chart::SkForm* below = chart_of(host, "TfrmVOLMap_Graph");
    const std::pair<const char*, const char*> added[] = {{"KD (隨機指標)", "TfrmKDMap_Graph"},
                                                         {"MACD (指數平滑異同移動平均線指標)", "TfrmMACDMap_Graph"},
                                                         {"RSI (相對強弱指標)", "TfrmRSIMap_Graph"}};
    for (const auto& [caption, cls] : added) {
        if (!page || !below) return nullptr;
        testsupport::context_click(below, below->Width() / 2, below->Height() / 2);
        TMenuItem* place =
                testsupport::find_menu_item(page->pmSkMenu, std::string("技術線圖 - 常用/") + caption + "/下");
        if (!place) return nullptr;
        testsupport::click_menu_item(place);
        below = chart_of(host, cls);
    }
    return e2e::wait_for([&] { return chart_drawn(host, id, 5); }) ? host : nullptr;
}

// The user goes to the watch list's page, right-clicks the stock's row and
// picks 技術線圖 on the page menu.
bool chart_from_the_page_menu(TfrmMain* main, const std::string& id) {
    auto* board = e2e::form_of<TfrmInfoGrid>("TfrmTSSelfBoard");
    auto* page = board ? dynamic_cast<TfrmPanel*>(forms::find_page_of(board)) : nullptr;
    if (!page || !page->page) return false;
    main->PageControl1->setActivePage(page->page);
    const int row = board->get_row(id);
    if (row < 1) return false;
    const TRect cell = board->gidData->CellRect(1, row);
    testsupport::context_click(board->gidData, (cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2);
    TMenuItem* item = nullptr;
    for (int i = 0; i < page->pmMenu->Items()->Count(); ++i)
        if (page->pmMenu->Items()->Items(i)->Name() == "miA_KMap") item = page->pmMenu->Items()->Items(i);
    if (!item || !item->Visible()) return false;
    testsupport::click_menu_item(item);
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
    // The user may manage pages (the page menus on a right-click), as a
    // broker's regular user may.
    std::ofstream(platform::base_folder() + "/ini/ip.ini", std::ios::app | std::ios::binary) << "RIGHT_POP=Y\r\n";
    testsupport::BoxAnswers boxes;
    boxes.answer("關閉系統, 是否儲存畫面", IDNO);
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

    // The technical chart of 2330 with KD, MACD and RSI under its K-line and
    // volume: from 技術線圖 on the watch list's page menu (2317 on show
    // before) to its five charts drawn, with the day history from the web
    // service (the cache folders emptied) and from the cache files.
    {
        TfrmSuperSk* host = build_chart_page(main, boxes, "2317");
        if (!host) {
            std::fprintf(stderr, "the chart page was not built: %s\n", e2e::joined(boxes.texts()).c_str());
            return 1;
        }
        std::vector<double> from_peer, from_cache;
        int peer_asks = 0, cache_asks = 0;
        for (int i = 0; i < 10; ++i) {
            const bool cold = i % 2 == 0;
            if (!chart_from_the_page_menu(main, "2317") ||
                !e2e::wait_for([&] { return chart_drawn(host, "2317", 5); })) {
                std::fprintf(stderr, "the chart of 2317 did not draw\n");
                return 1;
            }
            if (cold)
                for (const char* folder : {"KD", "KD_O", "KD5"})
                    std::filesystem::remove_all(platform::base_folder() + "/" + folder);
            broker.web.clear_requests();
            const Clock::time_point clicked = Clock::now();
            if (!chart_from_the_page_menu(main, "2330") ||
                !e2e::wait_for([&] { return chart_drawn(host, "2330", 5); })) {
                std::fprintf(stderr, "the chart of 2330 did not draw\n");
                return 1;
            }
            testsupport::process_events();
            (cold ? from_peer : from_cache).push_back(ms_since(clicked));
            int asked = 0;
            for (const auto& r : broker.web.requests())
                if (r.path.find("Query/") != std::string::npos) ++asked;
            (cold ? peer_asks : cache_asks) += asked;
        }
        std::printf(
                "page menu 技術線圖 to 2330 drawn with KD, MACD, RSI, history from the web service: median %.1f ms, "
                "slowest %.1f ms (goal < 400 ms)\n",
                median(from_peer), *std::max_element(from_peer.begin(), from_peer.end()));
        std::printf(
                "page menu 技術線圖 to 2330 drawn with KD, MACD, RSI, history from the cache files: median %.1f ms, "
                "slowest %.1f ms (goal < 150 ms)\n",
                median(from_cache), *std::max_element(from_cache.begin(), from_cache.end()));
        std::printf("history requests to the web service: %d in %zu loads from it, %d in %zu from the cache\n",
                    peer_asks, from_peer.size(), cache_asks, from_cache.size());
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
