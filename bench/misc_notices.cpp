// The notices window opening on a log/rt_msg.log of 50,000 notices (a
// fifth of them server notices of today, the rest alerts and replies): the
// time from show_Data to the filled box, median and 99th percentile, beside
// the anchor of the same run: a plain QPlainTextEdit of the window's size
// given the same text (a paragraph a line) and shown. Then
// 200 titles of the fake news page to a drawn news grid, with 300 concept
// groups to mark in them (the request over loopback included). The quote
// peer's alert check per tick is timed by bench/misc_notices_peer.py.
//
// The load averages of the machine close the figures.
//
//   bench_misc_notices [rounds=20]
#include "stores_bench_home.h"

#include <QApplication>
#include <QPlainTextEdit>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "chart_anchor.h"
#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "misc/Notices.h"
#include "misc/TfrmSTKNEWS.h"
#include "platform/Files.h"
#include "platform/SysUtils.h"
#include "platform/Threads.h"
#include "stores/Idea.h"
#include "support/web_peer.h"
#include "trade/TDay.h"

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    make_bench_home();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);

    const std::string today = FormatDateTime("yyyy/mm/dd", Now());
    std::string log;
    log.reserve(50000 * 60);
    for (int i = 0; i < 50000; ++i) {
        if (i % 5 == 0)
            log += today + "09:30:00系統公告第 " + std::to_string(i) + " 則^^1^^";
        else if (i % 5 == 1)
            log += "10:00:01, 2330 價格(成交價) >= 600, 目前價格 601^^2^^";
        else
            log += "委回 : 2330 買進 1 張 第 " + std::to_string(i) + " 筆^^3^^";
    }
    ForceDirectories(platform::path_under_base("log"));
    write_file_text("log/rt_msg.log", log, 0);

    std::vector<double> ms;
    std::size_t chars = 0;
    for (int r = 0; r < rounds; ++r) {
        auto* window = NewForm<TfrmRealMsg>(nullptr, nullptr);
        const auto t0 = std::chrono::steady_clock::now();
        window->show_Data();
        window->Show();
        platform::process_messages();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        chars = window->Memo1->Text().size();
        delete window;
    }
    std::sort(ms.begin(), ms.end());
    std::printf("notices window on 50,000 notices: %d rounds, median %.1f ms, p99 %.1f ms (%zu bytes shown)\n", rounds,
                ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 99 / 100)], chars);

    // The anchor: the same text in a plain text box of the same size.
    std::string shown;
    {
        auto* window = NewForm<TfrmRealMsg>(nullptr, nullptr);
        window->show_Data();
        shown = window->Memo1->Text();
        delete window;
    }
    const QString plain = QString::fromStdString(shown).replace("\r\n", "\n");
    std::vector<double> anchor_ms;
    for (int r = 0; r < std::max(3, rounds / 4); ++r) {
        auto* box = new QPlainTextEdit;
        box->setLineWrapMode(QPlainTextEdit::NoWrap);
        box->resize(900, 600);
        const auto t0 = std::chrono::steady_clock::now();
        box->setPlainText(plain);
        box->show();
        platform::process_messages();
        anchor_ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        delete box;
    }
    std::sort(anchor_ms.begin(), anchor_ms.end());
    std::printf("  anchor, a plain text box given the same text: %zu rounds, median %.1f ms\n", anchor_ms.size(),
                anchor_ms[anchor_ms.size() / 2]);
    std::printf("  %s\n", chart_anchor::load_text().c_str());

    testsupport::WebPeer peer;
    peer.start();
    testsupport::PageSpec page;
    page.handler = "stk_news";
    peer.set_page("POST", "/VozOzar/Query/getStkNews.aspx", page);
    GVar* g = MyGVar::instance();
    g->set("PDC_IP", peer.host());
    g->set("HTTP_CA_FILE", peer.ca_bundle());
    g->set("Ticket", "TICKET-1");
    MyDiffDT::instance()->set_server_time(Now());
    MyTDay::instance()->set_value("t_date", today);
    for (int i = 0; i < 300; ++i) MyIdea::instance()->set("概念" + std::to_string(i), std::to_string(9000 + i));
    MyIdea::instance()->set("新聞", "9999");
    std::vector<double> news_ms;
    int rows = 0;
    auto* news = NewForm<TfrmSTKNEWS>(nullptr, nullptr);
    news->SetBounds(0, 0, 760, 420);
    news->Show();
    for (int r = 0; r < rounds; ++r) {
        news->set_Data("ALL");
        const auto t0 = std::chrono::steady_clock::now();
        news->show_Data();
        news->gidData->Repaint();
        platform::process_messages();
        news_ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        rows = news->news_count();
    }
    delete news;
    std::sort(news_ms.begin(), news_ms.end());
    std::printf("news grid, %d titles, 300 concept groups: %d rounds, median %.1f ms, p99 %.1f ms\n", rows, rounds,
                news_ms[news_ms.size() / 2], news_ms[std::min(news_ms.size() - 1, news_ms.size() * 99 / 100)]);
    std::printf("  %s\n", chart_anchor::load_text().c_str());
    return 0;
}
