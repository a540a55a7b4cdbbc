// The technical chart of 2330 as a user meets it: 技術分析 on the menu bar
// opens the chart page, the user types 2330 into the chart's stock box and
// the K-line with its averages draws from the web service's history; from
// the chart's own popup the user adds KD, MACD and RSI below it, switches
// to weeks and to 5-minute bars, and a trade on the quote server moves the
// newest bar of each, every indicator computed for it. In RSI's settings
// dialog the user adds a reference line; the user saves the open pages as a
// layout and leaves. The terminal started again gets the layout back at
// login: the chart page with its three indicators, RSI drawing the line.
//
// The second start is this program again in a child process in the same
// home (a fresh process, as a second start is), told its part by E2E_RUN;
// the peers live in the parent.
#include <gtest/gtest.h>

#include <QApplication>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/MainForm.h"
#include "app/PagePanel.h"
#include "app/PanelManager.h"
#include "chart/IndicatorForm.h"
#include "chart/TfrmMultiSk.h"
#include "chart/TfrmSimpleKMap_Graph.h"
#include "chart/TfrmSuperSk.h"
#include "e2e/session_fixture.h"
#include "platform/Buttons.h"
#include "platform/StdCtrls.h"
#include "support/gui_driver.h"
#include "support/process.h"
#include "support/test_home.h"

using namespace std::chrono_literals;

namespace {

const char* const kLayoutCode = "2330";
const char* const kLayoutName = "技術看盤";
// The reference line the user adds to RSI.
const char* const kRefLevel = "75";
const char* const kIndicators[] = {"TfrmKDMap_Graph", "TfrmMACDMap_Graph", "TfrmRSIMap_Graph"};

using e2e::run_part;

// The chart form of that class inside the host's page, or null.
chart::SkForm* chart_in(TfrmSuperSk* host, const std::string& class_name) {
    for (const auto& [key, info] : host->sk_forms())
        if (info.form && info.form->ClassName() == class_name) return dynamic_cast<chart::SkForm*>(info.form);
    return nullptr;
}

// The chart is current when it holds one record per bar of the bars the
// host shows, computed for the host's serial of now.
bool current(TfrmSuperSk* host, chart::SkForm* c) {
    const chart::BarMap* bars = host->get_KMap();
    if (!c || !bars || bars->empty() || c->bars != bars || !c->last_serial) return false;
    if (!(*c->last_serial == host->get_bar_serial())) return false;
    if (auto* ind = dynamic_cast<chart::IndicatorFormBase*>(c)) return ind->GetResultCount() == bars->size();
    if (auto* k = dynamic_cast<chart::TfrmSimpleKMap_Graph*>(c))
        return k->results && k->results->size() == bars->size();
    return true;
}

std::string chart_state(TfrmSuperSk* host) {
    std::string out = "stock " + host->m_stock_id + ", period " + std::to_string(host->get_tick_type()) + ", " +
                      std::to_string(host->get_KMap() ? host->get_KMap()->size() : 0) + " bars; charts:";
    for (const auto& [key, info] : host->sk_forms()) {
        auto* c = dynamic_cast<chart::SkForm*>(info.form);
        out += " " + (info.form ? info.form->ClassName() : std::string("?")) + (current(host, c) ? "(current)" : "");
    }
    return out;
}

// One run of the terminal; the parent's test plays the first in its own
// process, a child plays the second.
class ChartRun {
public:
    ChartRun(TfrmMain* main, testsupport::BoxAnswers& boxes) : main_(main), boxes_(boxes) {}

    // 技術分析 on the menu bar: the chart page and its first chart host.
    TfrmSuperSk* open_from_the_menu() {
        TMenuItem* item = testsupport::find_menu_item(main_->MainMenu1, "技術分析　");
        EXPECT_NE(item, nullptr);
        if (!item) return nullptr;
        testsupport::click_menu_item(item);
        TfrmSuperSk* host = nullptr;
        e2e::wait_for([&] {
            host = e2e::first_chart();
            return host && host->sk_forms().size() >= 2;
        });
        return host;
    }

    // The user starts typing the stock's id on the chart's box: the stock
    // finder opens with the digit, the user types the rest and picks it
    // with Enter.
    // The id typed into the chart's stock box, then Enter.
    void type_stock(TfrmSuperSk* host, const std::string& id) {
        testsupport::focus(host->cbxID);
        testsupport::type_text(host->cbxID, id);
        testsupport::press_key(host->cbxID, VK_RETURN);
    }

    // Right-click on the chart, 技術線圖 - 常用 / <indicator> / 下.
    bool add_below(TfrmSuperSk* host, chart::SkForm* on, const std::string& caption) {
        auto* page = dynamic_cast<TfrmPanel*>(host->m_panel);
        if (!page || !on) return false;
        testsupport::context_click(on, on->Width() / 2, on->Height() / 2);
        TMenuItem* item = testsupport::find_menu_item(page->pmSkMenu, "技術線圖 - 常用/" + caption + "/下");
        if (!item) return false;
        testsupport::click_menu_item(item);
        return true;
    }

    TfrmMain* main_;
    testsupport::BoxAnswers& boxes_;
};

TfrmSuperSk* wait_for_stock(TfrmSuperSk* host, const std::string& id) {
    e2e::wait_for([&] {
        if (host->m_stock_id != id || !host->get_KMap() || host->get_KMap()->empty()) return false;
        for (const auto& [key, info] : host->sk_forms())
            if (!current(host, dynamic_cast<chart::SkForm*>(info.form))) return false;
        return true;
    });
    return host;
}

bool all_current(TfrmSuperSk* host) {
    for (const auto& [key, info] : host->sk_forms())
        if (!current(host, dynamic_cast<chart::SkForm*>(info.form))) return false;
    return true;
}

// The user saves the open pages as a layout through 版面/儲存目前版面.
void save_layout(TfrmMain* main, testsupport::BoxAnswers& boxes) {
    boxes.answer("是否儲存目前版面設定", IDYES);
    bool typed = false;
    boxes.on_form("版面管理", [&](TCustomForm* dialog) {
        typed = e2e::type_into(dialog, "edPId", kLayoutCode) && e2e::type_into(dialog, "edPName", kLayoutName) &&
                e2e::click_on(dialog, "butOK");
        return mrOk;
    });
    TMenuItem* save = testsupport::find_menu_item(main->MainMenu1, "版面　/儲存目前版面");
    ASSERT_NE(save, nullptr);
    testsupport::click_menu_item(save);
    ASSERT_TRUE(typed) << e2e::joined(boxes.texts());
}

class TechnicalChart : public e2e::SessionTest {
protected:
    void SetUp() override {
        if (!run_part().empty()) GTEST_SKIP() << "the parent's own test";
        e2e::SessionTest::SetUp();
    }
    void TearDown() override {
        if (!run_part().empty()) return;
        e2e::SessionTest::TearDown();
    }

    std::unique_ptr<testsupport::ChildProcess> start_second_run() { return e2e::start_run_part("2", "SecondStart.*"); }
};

TEST_F(TechnicalChart, TheChartOf2330WithThreeIndicatorsFollowsTheMarketAndComesBackAfterARestart) {
    std::string failure;
    ASSERT_TRUE(e2e::log_in(main(), user, &failure)) << failure << "\n" << e2e::joined(boxes.texts());
    ChartRun run(main(), boxes);
    TfrmSuperSk* host = run.open_from_the_menu();
    ASSERT_NE(host, nullptr) << "no chart page from 技術分析";
    run.type_stock(host, "2330");
    wait_for_stock(host, "2330");
    ASSERT_EQ(host->m_stock_id, "2330") << chart_state(host) << " asked: " << e2e::joined(boxes.texts());
    ASSERT_TRUE(all_current(host)) << chart_state(host);
    EXPECT_NE(host->edtName->Text().find("台積電"), std::string::npos) << host->edtName->Text();
    EXPECT_EQ(host->get_KMap(), &host->m_day_bars);
    // The day history of the web service: bars before today's.
    EXPECT_GE(host->m_day_bars.size(), 20u) << chart_state(host);

    // The K-line draws its first two averages over the history.
    auto* kline = dynamic_cast<chart::TfrmSimpleKMap_Graph*>(chart_in(host, "TfrmSimpleKMap_Graph"));
    ASSERT_NE(kline, nullptr) << chart_state(host);
    ASSERT_NE(kline->results, nullptr);
    {
        const int newest = host->m_day_bars.newest_key();
        const auto* r = kline->results->find(newest);
        ASSERT_NE(r, nullptr);
        EXPECT_TRUE(r->valid);
        for (int i = 0; i < 2; ++i) {
            EXPECT_GT(r->averages[static_cast<std::size_t>(i)], 0.0f) << "average " << i;
            EXPECT_NE(kline->legend_by_index.count(i + 1), 0u) << "the legend of average " << i;
        }
    }

    // KD below the volume, MACD below KD, RSI below MACD.
    chart::SkForm* below = chart_in(host, "TfrmVOLMap_Graph");
    const char* const captions[] = {"KD (隨機指標)", "MACD (指數平滑異同移動平均線指標)", "RSI (相對強弱指標)"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(kIndicators[i]);
        ASSERT_TRUE(run.add_below(host, below, captions[i])) << chart_state(host);
        ASSERT_TRUE(e2e::wait_for([&] { return current(host, chart_in(host, kIndicators[i])); })) << chart_state(host);
        below = chart_in(host, kIndicators[i]);
    }
    EXPECT_EQ(host->sk_forms().size(), 5u) << chart_state(host);
    e2e::shot(main(), 1, "chart-day");

    // Weeks, then 5-minute bars; a trade moves the newest bar of each.
    struct Period {
        const char* name;
        TSpeedButton* button;
        const chart::BarMap* bars;
        const char* price;
    };
    const Period periods[] = {{"week", host->btnWeek, &host->m_week_bars, "509.00"},
                              {"5 minutes", host->btnMin5, &host->m_min_bars, "511.50"}};
    int serial = 4;
    for (const Period& p : periods) {
        SCOPED_TRACE(p.name);
        testsupport::click(p.button);
        ASSERT_TRUE(e2e::wait_for([&] { return host->get_KMap() == p.bars && all_current(host); }))
                << chart_state(host);
        const int newest = p.bars->newest_key();
        broker.quote.command(std::string("trade TSE 2330 ") + std::to_string(serial++) + " " + p.price + " 1");
        ASSERT_TRUE(e2e::wait_for([&] {
            const chart::Data_Base* bar = p.bars->find(p.bars->newest_key());
            return bar && bar->Close == std::stof(p.price) && all_current(host);
        })) << chart_state(host);
        EXPECT_GE(p.bars->newest_key(), newest) << "the trade goes on the newest bar (or a new one after it)";
        for (const char* cls : kIndicators) {
            auto* ind = dynamic_cast<chart::IndicatorFormBase*>(chart_in(host, cls));
            ASSERT_NE(ind, nullptr) << cls;
            chart::BarReading reading;
            EXPECT_TRUE(ind->read_bar(p.bars->newest_key(), reading)) << cls;
            ASSERT_NE(reading.bar, nullptr) << cls;
            EXPECT_EQ(reading.bar->Close, std::stof(p.price)) << cls;
        }
        e2e::shot(main(), p.bars == &host->m_week_bars ? 2 : 3, std::string("chart-") + p.name);
    }
    testsupport::click(host->btnDay);
    ASSERT_TRUE(e2e::wait_for([&] { return host->get_KMap() == &host->m_day_bars && all_current(host); }))
            << chart_state(host);

    // RSI's settings dialog, opened from the chart list of the host's 設定
    // button: 參考線 75, 新增參考線, 確定.
    auto* rsi = dynamic_cast<chart::IndicatorFormBase*>(chart_in(host, "TfrmRSIMap_Graph"));
    ASSERT_NE(rsi, nullptr);
    bool added = false;
    boxes.on_form("RSI(相對強弱指標)", [&](TCustomForm* form) {
        auto* dialog = dynamic_cast<chart::TfrmIndicatorMap_Parameter*>(form);
        if (!dialog || !dialog->ref_line_editor()) return static_cast<int>(mrCancel);
        chart::TfrmBSInsp_Parameter_RefLine* editor = dialog->ref_line_editor();
        e2e::type_in(editor->editRefLine, kRefLevel);
        testsupport::click(editor->btnAddRefLine);
        added = editor->listboxRefLine->Items()->IndexOf(kRefLevel) >= 0;
        e2e::shot(dialog, 4, "rsi-settings");
        testsupport::click(dialog->btnOK);
        return 0;
    });
    boxes.on_form("設定", [&](TCustomForm* form) {
        TListBox* list = nullptr;
        for (TControl* c = testsupport::find_control(form, "listMapName"); c; c = nullptr)
            list = dynamic_cast<TListBox*>(c);
        if (!list) return static_cast<int>(mrCancel);
        for (int i = 0; i < list->Items()->Count(); ++i)
            if (list->Items()->Strings(i).rfind("RSI", 0) == 0) list->setItemIndex(i);
        e2e::click_on(form, "btnSetting");
        e2e::click_on(form, "btnOK");
        return 0;
    });
    testsupport::click(host->btnSetting);
    ASSERT_TRUE(added) << e2e::joined(boxes.texts());
    EXPECT_NE(rsi->ref_lines.count(kRefLevel), 0u) << "the chart reads the line back";
    e2e::shot(main(), 5, "chart-rsi-line");

    save_layout(main(), boxes);
    e2e::leave_through_the_menu(main(), *terminal, boxes);

    // The second start, in a fresh process.
    auto second = start_second_run();
    std::string out = second->read_all(300s);
    const int code = second->wait(60s).value_or(-1);
    EXPECT_EQ(code, 0) << out;
    EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
}

// The chart of the listed market's index 1000: today's bar holds the day's
// amount from the quote server, the bars before it the amounts of the web
// service's history, in one unit (億), so that today's bar stands beside
// yesterday's on the volume chart and its averages take it in.
TEST_F(TechnicalChart, TheIndexChartReadsTodayAndItsHistoryInOneUnit) {
    std::string failure;
    ASSERT_TRUE(e2e::log_in(main(), user, &failure)) << failure << "\n" << e2e::joined(boxes.texts());
    ChartRun run(main(), boxes);
    TfrmSuperSk* host = run.open_from_the_menu();
    ASSERT_NE(host, nullptr) << "no chart page from 技術分析";
    run.type_stock(host, "1000");
    wait_for_stock(host, "1000");
    ASSERT_EQ(host->m_stock_id, "1000") << chart_state(host) << " asked: " << e2e::joined(boxes.texts());
    ASSERT_TRUE(e2e::wait_for([&] {
        const chart::Data_Base* today = host->m_day_bars.find(0);
        return today && today->tQ > 0 && all_current(host);
    })) << chart_state(host);
    const chart::Data_Base& today = *host->m_day_bars.find(0);
    ASSERT_NE(host->m_day_bars.find(1), nullptr);
    const chart::Data_Base& yesterday = *host->m_day_bars.find(1);
    // The demo's day until 13:30: some 2,130 億 traded.
    EXPECT_GT(today.tQ, 1000) << today.Date;
    EXPECT_LT(today.tQ, 10000) << today.Date;
    EXPECT_GT(yesterday.tQ, today.tQ / 10) << yesterday.Date << " beside " << today.Date << ": " << today.tQ;
    EXPECT_LT(yesterday.tQ, today.tQ * 10) << yesterday.Date << " beside " << today.Date << ": " << today.tQ;
    auto* volume = dynamic_cast<chart::IndicatorFormBase*>(chart_in(host, "TfrmVOLMap_Graph"));
    ASSERT_NE(volume, nullptr) << chart_state(host);
    chart::BarReading reading;
    ASSERT_TRUE(volume->read_bar(0, reading) && reading.valid) << chart_state(host);
    ASSERT_NE(reading.bar, nullptr);
    EXPECT_EQ(reading.bar->tQ, today.tQ);
    e2e::shot(main(), 6, "chart-index");
}

// The second start: the layout from the server at login holds the chart
// page; 2330 with K-line, volume, KD, MACD and RSI; RSI draws the line.
class SecondStart : public e2e::RunPartTest {};

TEST_F(SecondStart, TheChartPageComesBackWithItsIndicatorsAndTheReferenceLine) {
    TfrmMain* main = terminal->main();
    std::string failure;
    ASSERT_TRUE(e2e::log_in(main, user, &failure)) << failure << "\n" << e2e::joined(boxes.texts());
    EXPECT_EQ(MyPanelManager::instance()->get_cID(), kLayoutCode);
    TfrmSuperSk* host = nullptr;
    ASSERT_TRUE(e2e::wait_for([&] {
        // The chart page shows when the user opens its tab.
        for (int i = 0; i < main->PageControl1->AdvPageCount(); ++i)
            if (main->PageControl1->AdvPages(i)->Caption() == "技術分析" && main->PageControl1->ActivePageIndex() != i)
                main->PageControl1->setActivePageIndex(i);
        host = e2e::first_chart();
        return host && host->sk_forms().size() >= 5;
    })) << (host ? chart_state(host) : std::string("no chart host"));
    wait_for_stock(host, "2330");
    ASSERT_TRUE(all_current(host)) << chart_state(host);
    for (const char* cls : kIndicators) EXPECT_NE(chart_in(host, cls), nullptr) << cls << ": " << chart_state(host);
    auto* rsi = dynamic_cast<chart::IndicatorFormBase*>(chart_in(host, "TfrmRSIMap_Graph"));
    ASSERT_NE(rsi, nullptr);
    EXPECT_NE(rsi->ref_lines.count(kRefLevel), 0u);
    const auto lines = chart::drawable_ref_lines(rsi->ref_lines);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, 75.0);
    e2e::shot(main, 6, "chart-second-start");
    e2e::leave_through_the_menu(main, *terminal, boxes);
}

}  // namespace

int main(int argc, char** argv) { return e2e::two_run_main(argc, argv); }
