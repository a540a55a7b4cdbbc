// The chart host on the whole quote road: the fake quote server's chart
// scenario (scenarios/chart.json) reaches the host through the real quote
// dispatcher over loopback, and the day history through the web peer. The
// host holds the K-line chart and a fixture indicator panel: the stored day
// becomes today's bar, the scenario's live trades move it, and the
// scenario's faulty records (serials out of order, price 0, a time that is
// no "hh:mm:ss") leave it as the last good trade made it.
#include "stores/MinTick.h"
#include "stores/StockBase.h"
#include "stores/StockOther.h"
#include "stores/StockQP.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>

#include "Z/Threads.h"
#include "chart/FixtureIndicator.h"
// (the computations before Qt's keywords)
#include "chart/TfrmSimpleKMap_Graph.h"
#include "core/GVar.h"
#include "forms/RtTickLink.h"
#include "platform/ExtCtrls.h"
#include "platform/Files.h"
#include "platform/Forms.h"
#include "platform/Threads.h"
#include "quote/Links.h"
#include "quote/RtTick.h"
#include "sk_host_fixture.h"
#include "super_sk_fixture.h"
#include "support/gui_driver.h"
#include "support/quote_peer.h"
#include "support/web_peer_suite.h"

using namespace sktest;
using namespace std::chrono_literals;

namespace {

bool wait_until(const std::function<bool()>& pred, std::chrono::milliseconds timeout = 30s) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (pred()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        platform::process_messages();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
}

// The scenario's prices of 9901 (tests/peers/quote/make_chart.py): the last
// stored trade and the live ones of the groups played here.
constexpr double kGapNewest = 17.35;  // "gap": serial 63, 10:02:00 (then 61 and 62)
constexpr double kGapTotal = 484;     // its total volume

class QuoteRoad : public testsupport::WebPeerSuite<> {
protected:
    void SetUp() override {
        MyStockBase::instance()->clear_data(0);
        MyStockQP::instance()->clear_data("");
        MyStockOther::instance()->clear_data("");
        MyMinTick::instance()->clear_data();
        use_peer(*peer);
        set_chart_pages(*peer, page_args());
        remove_caches();
        set_trading_days(t2_date, t1_date, t_date);
        // In the session, after the stored trades (09:00:05 to 10:00:05).
        set_server_time("2026/06/30 10:00:30");
        GVar* g = MyGVar::instance();
        g->set("INFO_STOP_TIME", "08:30:00");
        g->set("MAIN_ST", "");
        g->set("FORCE_CHG_KTYPE", "");
        g->set("TSE_MAIN", "上市,加權");
        g->set("OTC_MAIN", "上櫃,櫃買");
        ASSERT_TRUE(open_road());

        host = new_host();
        host->isOnTop = true;  // as the page manager marks a shown form: the dispatcher serves it
        auto* top = new TPanel(host->Panel1);
        top->setParent(host->Panel1);
        top->setAlign(alTop);
        top->setHeight(330);
        auto* bottom = new TPanel(host->Panel1);
        bottom->setParent(host->Panel1);
        bottom->setAlign(alClient);
        kline = new chart::TfrmSimpleKMap_Graph(Application, top);
        fixture = new chart::TfrmFixtureOSCMap_Graph(Application, bottom);
        for (chart::SkForm* c : {static_cast<chart::SkForm*>(kline), static_cast<chart::SkForm*>(fixture)}) {
            c->AfterConstruction();
            c->setAlign(alClient);
            c->Show();
            c->set_Data("");
        }
        testsupport::process_events();
    }
    void TearDown() override {
        if (host) {
            kline->Close();
            fixture->Close();
            close_host(host);
        }
        // The server first, so that no frame is on its way while the
        // dispatcher's threads end.
        quote.stop();
        wait_until([] { return false; }, 200ms);
        forms::rt_tick() = forms::RtTickLink();
        tick.reset();
        reactor.reset();
    }

    bool open_road() {
        if (!quote.start("chart.json")) return false;
        reactor = std::make_unique<ReactorThread>();
        tick = std::make_unique<RtTick>();
        tick->pause_scale_percent = 5;
        tick->get_daemon()->set_login_timeouts(ACE_Time_Value(3), ACE_Time_Value(1));
        tick->get_daemon()->set_frame_timeout(ACE_Time_Value(1));
        RtTick* t = tick.get();
        quote::install_links();
        forms::RtTickLink& link = forms::rt_tick();
        link.reg = [t](IFormBase* f, const std::string& list, const std::string& key) { t->reg(f, list, key); };
        link.un_reg = [t](IFormBase* f, int mode) { t->un_reg(f, mode); };
        link.subscribe = [t](int mode, const std::string& id, const std::string& text) {
            t->subscribe(mode, id, text);
        };
        link.subscribeEnabled = [t] { return t->canSubScribe != 0; };
        link.get_Storage = [t](const std::string& id) { return t->get_Storage(id); };
        link.get_seq = [t](const std::string& id, int n, const std::string& field) { return t->get_seq(id, n, field); };
        tick->setIpPortId("127.0.0.1", quote.quote_port(), quote.storage_port(), "LOGNL0001A123456789");
        if (!tick->isConnected()) return false;
        auto* s = tick->get_daemon()->get_store();
        if (!wait_until([&] { return s->tse.basic_loaded && s->otc.basic_loaded; })) return false;
        tick->insert_Stock_Base_Tse(0);
        tick->insert_Stock_Base_Otc(1);
        tick->canSubScribe = 1;
        tick->tse.ready = tick->otc.ready = true;
        return MyStockBase::instance()->get("9901") != nullptr;
    }

    const chart::Data_Base* today() const { return host->m_day_bars.find(0); }
    // The host's log of the day, for a failure's message.
    static std::string host_log() {
        std::string all;
        const std::string dir = platform::path_under_base("log");
        for (const TSearchRec& r : platform::list_files(dir, "*superSK.log")) {
            std::string text;
            platform::read_file(dir + "/" + r.Name, text);
            all += "\n" + r.Name + ":\n" + text;
        }
        return all;
    }
    bool today_close_is(double price) const {
        const chart::Data_Base* t = today();
        return t && std::fabs(t->Close - price) < 1e-4;
    }
    // The charts' records of today against the host's bar, and the fixture
    // panel's refreshed records against a fresh full compute of the bars.
    void expect_charts_follow_today() {
        const chart::Data_Base* t = today();
        ASSERT_NE(t, nullptr);
        ASSERT_NE(kline->results, nullptr);
        const auto* k = kline->results->find(0);
        ASSERT_NE(k, nullptr);
        EXPECT_DOUBLE_EQ(k->bar->Close, t->Close);
        chart::FixtureOSCMap_Compute fresh;
        fresh.SetCacheEnabled(false);
        fresh.SetSource("9901", host->get_KMap(), 0);
        fresh.SetRange(0, host->get_KMap()->newest_key());
        chart::ParamMap params;
        for (std::size_t i = 0; i < fixture->periods.size(); ++i) params[static_cast<int>(i) + 1] = fixture->periods[i];
        fresh.Compute(params);
        for (int key : {0, 1, 2}) {
            SCOPED_TRACE(key);
            const auto* a = fixture->results->find(key);
            const auto* b = fresh.GetResultMap()->find(key);
            ASSERT_TRUE(a && b);
            EXPECT_EQ(a->value, b->value);
            EXPECT_EQ(a->signal, b->signal);
        }
    }

    testsupport::QuotePeer quote;
    std::unique_ptr<ReactorThread> reactor;
    std::unique_ptr<RtTick> tick;
    TfrmSuperSk* host = nullptr;
    chart::TfrmSimpleKMap_Graph* kline = nullptr;
    chart::TfrmFixtureOSCMap_Graph* fixture = nullptr;
};

TEST_F(QuoteRoad, StoredDayAndLiveTradesMoveTodaysBarFaultyRecordsDoNot) {
    open_stock(host, "9901");
    testsupport::process_events();
    ASSERT_EQ(host->get_KMap(), &host->m_day_bars);
    ASSERT_GT(host->m_day_bars.size(), 2000u) << "the day history from the web peer";
    // The host subscribed the stock and asked the dispatcher for its stored
    // day; a trade before the day has come asks again.
    ASSERT_TRUE(wait_until([&] { return !quote.received("STALL").empty(); })) << "subscribed";
    ASSERT_EQ(quote.play("day", 20), 1);
    ASSERT_TRUE(wait_until([&] {
        const MinMap* day = MyMinTick::instance()->get("9901");
        return day && !day->empty();
    })) << "the stored day reached the quote stores"
        << host_log();

    // Serials out of order: 63 folds the stored day into today's bar and
    // moves it; 61 and 62 after it are late and change nothing.
    ASSERT_EQ(quote.play("gap", 20), 1);
    ASSERT_TRUE(wait_until([&] { return host->m_is_storage_ready && host->m_bar_seq >= 63; }))
            << "the live trades merged";
    wait_until([] { return false; }, 300ms);
    testsupport::process_events();
    ASSERT_NE(today(), nullptr);
    EXPECT_EQ(today()->Date, t_date);
    EXPECT_TRUE(today_close_is(kGapNewest)) << today()->Close;
    EXPECT_EQ(host->m_bar_seq, 63);
    EXPECT_GT(today()->Open, 0);
    EXPECT_GE(today()->High, kGapNewest);
    EXPECT_DOUBLE_EQ(today()->tQ, kGapTotal) << "the day's total volume";
    ASSERT_TRUE(kline->last_serial);
    EXPECT_EQ(kline->last_serial->bar_seq, 63u);
    expect_charts_follow_today();
    testsupport::save_shot(host, "super_sk_road_day");

    // A price of 0 moves nothing.
    ASSERT_EQ(quote.play("zero", 20), 1);
    wait_until([] { return false; }, 300ms);
    testsupport::process_events();
    EXPECT_TRUE(today_close_is(kGapNewest));
    EXPECT_EQ(host->m_bar_seq, 63);
    expect_charts_follow_today();

    // In minute bars a time that is no "hh:mm:ss" is skipped: the minute
    // walk neither hangs nor makes a bar.
    host->btnMin1Click(nullptr);
    testsupport::process_events();
    ASSERT_EQ(host->get_KMap(), &host->m_min_bars);
    ASSERT_FALSE(host->m_min_bars.empty());
    const std::size_t minutes = host->m_min1_bars.size();
    const double newest = host->m_min1_bars.find(host->m_min1_bars.newest_key())->Close;
    ASSERT_EQ(quote.play("badtime", 20), 1);
    wait_until([] { return false; }, 300ms);
    testsupport::process_events();
    EXPECT_EQ(host->m_min1_bars.size(), minutes);
    EXPECT_DOUBLE_EQ(host->m_min1_bars.find(host->m_min1_bars.newest_key())->Close, newest);
    testsupport::save_shot(host, "super_sk_road_minutes");
}

}  // namespace
