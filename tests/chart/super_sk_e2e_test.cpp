// End to end: a host with the K-line chart over a fixture indicator panel
// against the web peer opens 2330 in every period and kind, live trades move
// the newest bar in the charts, a stock is dropped and found, and the host
// closes with its charts told. Pictures of each period go to the shots
// folder.
#include "stores/Dealed_Tick.h"
#include "stores/MinTick.h"
#include "stores/StockOther.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "chart/FixtureIndicator.h"
// (the computations before Qt's keywords)
#include "chart/TfrmSimpleKMap_Graph.h"
#include "core/GVar.h"
#include "forms/RtTickLink.h"
#include "misc/TfrmDrag.h"
#include "platform/Buttons.h"
#include "platform/ExtCtrls.h"
#include "platform/StdCtrls.h"
#include "sk_host_fixture.h"
#include "super_sk_fixture.h"
#include "support/chart_series.h"
#include "support/gui_driver.h"
#include "support/web_peer_suite.h"

using namespace sktest;
namespace cs = testsupport::chart_series;

namespace {

// The fixture builds a fresh host with two charts for each test and holds the helpers that send it
// a trade and compare the charts with it. The charts are reached through plain pointers, valid
// only while SetUp's host and its panels live.
class EndToEnd : public testsupport::WebPeerSuite<> {
protected:
    void SetUp() override {
        file_instruments();
        use_peer(*peer);
        set_chart_pages(*peer, page_args());
        peer->clear_requests();
        // A cache file left by another test could answer a load without a request, which would
        // upset the request counts checked later.
        remove_caches();
        set_trading_days(t2_date, t1_date, t_date);
        // Before the open, after the stop: the stored day counts as running.
        set_server_time("2026/06/30 08:50:00");
        GVar* g = MyGVar::instance();
        g->set("INFO_STOP_TIME", "08:30:00");
        g->set("MAIN_ST", "");
        g->set("FORCE_CHG_KTYPE", "");
        // The link is shared state, so it starts from a default here and TearDown puts the default
        // back; otherwise the lambda set below would still answer in the next test.
        forms::rt_tick() = forms::RtTickLink();
        // The quote stores hold the day so far of 2330 and 6488.
        for (const char* id : {"2330", "6488"}) {
            Dealed_Tick t;
            t.seq = 40;
            // These prices come back in the test: 2330's 52.0 is the close expected of the bar at
            // key 0 before any live trade.
            t.tP = id == std::string("2330") ? 52.0f : 116.0f;
            t.open = t.high = t.low = t.tP;
            t.totQ = 900;
            t.tQ = 1;
            t.time = "08:59:59";
            MyMinTick::instance()->set(id, &t, "1");
            MyStockOther::instance()->set(id, &t);
        }
        // Only the field "tO" gets an answer, with the same prices as the quote stores (52.00 and
        // 116.00), so the two sources cannot disagree. Any other field or stock gets an empty
        // string.
        forms::rt_tick().get_seq = [](const std::string& id, int, const std::string& field) -> std::string {
            if (field != "tO") return "";
            return id == "2330" ? "52.00" : id == "6488" ? "116.00" : "";
        };
        host = new_host();
        // Two charts in the host's client area, as its page would hold them.
        top = new TPanel(host->Panel1);
        // The top panel takes a fixed 330 pixels and the bottom one fills what is left, so both
        // charts have room in the shots.
        top->setParent(host->Panel1);
        top->setAlign(alTop);
        top->setHeight(330);
        bottom = new TPanel(host->Panel1);
        bottom->setParent(host->Panel1);
        bottom->setAlign(alClient);
        kline = new chart::TfrmSimpleKMap_Graph(Application, top);
        volume = new chart::TfrmFixtureOSCMap_Graph(Application, bottom);
        for (chart::SkForm* c : {static_cast<chart::SkForm*>(kline), static_cast<chart::SkForm*>(volume)}) {
            // The charts are made with plain new, so this step is called by hand before they are
            // shown. The casts above give the two chart types one common base to loop over.
            c->AfterConstruction();
            c->setAlign(alClient);
            c->Show();
            c->set_Data("");
        }
        testsupport::process_events();
    }
    void TearDown() override {
        if (host) {
            // The charts sit in the host's panels, so they close first, while those panels still
            // exist. This also runs after a test that has already called the host's FormClose.
            kline->Close();
            volume->Close();
            close_host(host);
        }
        forms::rt_tick() = forms::RtTickLink();
    }
    // Hands the host one trade directly, without a dispatcher. The message keeps a pointer to the
    // tick, so both are locals of this call and the tick lives until Update_Form returns. Open,
    // high and low stay at 0 and the volume at 1.
    void trade(int seq, double price, int total, const std::string& time) {
        NameValue msg;
        Dealed_Tick tick;
        Trade t;
        t.seq = seq;
        t.price = price;
        t.total = total;
        t.time = time;
        trade_message(msg, host->m_stock_id, t, tick);
        host->Update_Form(&msg);
    }

    TfrmSuperSk* host = nullptr;
    TPanel *top = nullptr, *bottom = nullptr;
    chart::TfrmSimpleKMap_Graph* kline = nullptr;
    chart::TfrmFixtureOSCMap_Graph* volume = nullptr;

    // Both charts hold one record per bar on show, computed for the host's
    // bar serial of now.
    void expect_charts_current() {
        const chart::BarMap* bars = host->get_KMap();
        // An ASSERT in a helper leaves only the helper: the calling test records the failure and
        // goes on with its next line.
        ASSERT_NE(bars, nullptr);
        for (chart::SkForm* c : {static_cast<chart::SkForm*>(kline), static_cast<chart::SkForm*>(volume)}) {
            SCOPED_TRACE(c->ClassName());
            ASSERT_TRUE(c->last_serial);
            EXPECT_EQ(*c->last_serial, host->get_bar_serial());
            // The pointers are compared, not the contents: a chart must read the host's own map,
            // and must have switched to the new one after a change of period.
            EXPECT_EQ(c->bars, bars);
        }
        ASSERT_NE(kline->results, nullptr);
        ASSERT_NE(volume->results, nullptr);
        EXPECT_EQ(kline->results->size(), bars->size());
        EXPECT_EQ(volume->results->size(), bars->size());
        // The fixture panel's records, however it came to them (a full
        // compute, then refreshes), are those of a full compute now.
        chart::FixtureOSCMap_Compute fresh;
        // The reference must owe nothing to earlier computes, so the cache is off before the
        // source is set and the compute runs.
        fresh.SetCacheEnabled(false);
        fresh.SetSource(host->m_stock_id, bars, host->get_tick_type(), host->get_k_type() == 1);
        fresh.SetRange(0, bars->newest_key());
        fresh.ComputeDefault();
        // Keys grow with age, so these are the three newest bars, where a refresh could go wrong,
        // and the oldest. In a short series a key may exist in neither map; that counts as
        // agreement and is skipped before the records are read.
        for (int key : {bars->newest_key(), bars->newest_key() + 1, bars->newest_key() + 2, bars->oldest_key()}) {
            SCOPED_TRACE(key);
            const auto* a = volume->results->find(key);
            const auto* b = fresh.GetResultMap()->find(key);
            ASSERT_EQ(a == nullptr, b == nullptr);
            if (!a) continue;
            EXPECT_EQ(a->value, b->value);
            EXPECT_EQ(a->signal, b->signal);
        }
    }
};

// The sections build on one another: the period steps must end on plain day bars, because the live
// trades check the bar at key 0 of m_day_bars, and the closing checks come last because they empty
// the host.
TEST_F(EndToEnd, EveryPeriodAndKindLiveTradesDropFinderAndClose) {
    ASSERT_EQ(host->sk_forms().size(), 2u) << "both charts registered with the host they sit in";
    open_stock(host, "2330");
    testsupport::process_events();
    ASSERT_EQ(host->get_KMap(), &host->m_day_bars);
    EXPECT_EQ(kline->sbase, host->m_sbase);
    expect_charts_current();
    testsupport::save_shot(host, "super_sk_2330_day");

    struct Step {
        const char* name;
        std::function<void()> act;
        // The address of one of the host's maps, taken before the step fills it. The minute
        // periods all point to m_min_bars, so this alone cannot tell them apart.
        const chart::BarMap* shown;
    };
    // The order matters: "adjusted day" sets the kind box to 1 and the two steps after it rely on
    // that, until "plain day" sets it back to 0.
    const Step steps[] = {
            {"week", [&] { host->btnWeekClick(nullptr); }, &host->m_week_bars},
            {"month", [&] { host->btnMonthClick(nullptr); }, &host->m_month_bars},
            {"1 minute", [&] { host->btnMin1Click(nullptr); }, &host->m_min_bars},
            {"5 minutes", [&] { host->btnMin5Click(nullptr); }, &host->m_min_bars},
            {"10 minutes", [&] { host->btnMin10Click(nullptr); }, &host->m_min_bars},
            {"30 minutes", [&] { host->btnMin30Click(nullptr); }, &host->m_min_bars},
            {"60 minutes",
             [&] {
                 host->cboMinutes->setItemIndex(5);
                 host->cboMinutesSelect(host->cboMinutes);
                 host->syncAction("KMap", "rePaint", "0");
             },
             &host->m_min_bars},
            {"day", [&] { host->btnDayClick(nullptr); }, &host->m_day_bars},
            {"adjusted day",
             [&] {
                 host->cbxKType->setItemIndex(1);
                 host->cbxKTypeChange(host->cbxKType);
             },
             &host->m_day_bars},
            {"adjusted week", [&] { host->btnWeekClick(nullptr); }, &host->m_week_bars},
            {"adjusted month", [&] { host->btnMonthClick(nullptr); }, &host->m_month_bars},
            {"plain day",
             [&] {
                 // The day button is pressed while the kind is still adjusted, and the kind
                 // changes after it. The checks see only the state after both.
                 host->btnDayClick(nullptr);
                 host->cbxKType->setItemIndex(0);
                 host->cbxKTypeChange(host->cbxKType);
             },
             &host->m_day_bars},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Taken before the step acts, so that a change proves the bars were built anew even when
        // the map shown is the same, as from 1 minute to 5 minutes.
        const auto generation = host->get_bar_serial().generation;
        step.act();
        testsupport::process_events();
        EXPECT_EQ(host->get_KMap(), step.shown);
        ASSERT_NE(host->get_KMap(), nullptr);
        EXPECT_FALSE(host->get_KMap()->empty());
        EXPECT_NE(host->get_bar_serial().generation, generation);
        expect_charts_current();
        // The expected kind is read from the step's name: "adjusted week" gives 1, "1 minute"
        // gives 0. A new step with adjusted prices must have a name that begins with "adjusted".
        EXPECT_EQ(kline->k_type, std::string(step.name).rfind("adjusted", 0) == 0 ? 1 : 0) << "the bars' kind";
        std::string name = std::string("super_sk_2330_") + step.name;
        for (char& c : name)
            if (c == ' ') c = '_';
        testsupport::save_shot(host, name);
    }
    // Two adjusted loads asked their own page; the minute history was
    // loaded once for every minute period.
    int adjusted = 0, minutes = 0;
    // The list covers everything since SetUp cleared it: opening the stock and all the steps.
    for (const auto& r : peer->requests()) {
        if (r.path.find("KDStockX") != std::string::npos) ++adjusted;
        if (r.path.find("K1Stock") != std::string::npos) ++minutes;
    }
    EXPECT_EQ(adjusted, 1);
    EXPECT_EQ(minutes, 1);

    // Live trades move the newest bar; the charts refresh from their newest
    // result (mode 1).
    ASSERT_TRUE(host->m_is_storage_ready);
    ASSERT_NE(host->m_day_bars.find(0), nullptr) << "today's bar from the stored day";
    EXPECT_EQ(host->m_day_bars.find(0)->Close, 52.0f);
    const double close = host->m_day_bars.find(0)->Close;
    // From 52.0 this makes 52.5. The sequence number and total are far above the stored 40 and
    // 900, so the trade reads as a later one.
    trade(5000, close + 0.5, 999999, "09:00:10");
    testsupport::process_events();
    // The tick carries its price as a float, so the expected value is narrowed the same way; a
    // price with no exact float form would otherwise not compare equal.
    EXPECT_DOUBLE_EQ(host->m_day_bars.find(0)->Close, static_cast<float>(close + 0.5));
    expect_charts_current();
    EXPECT_TRUE(volume->compute->incremental()) << "the newest record refreshed";
    EXPECT_LE(volume->compute->computed_count(), 2);
    ASSERT_NE(kline->results->find(0), nullptr);
    EXPECT_DOUBLE_EQ(kline->results->find(0)->bar->Close, host->m_day_bars.find(0)->Close);
    trade(5001, close + 1.0, 1000500, "09:00:20");
    // No events are processed in between: the host moves its bar inside Update_Form itself.
    EXPECT_DOUBLE_EQ(host->m_day_bars.find(0)->Close, static_cast<float>(close + 1.0));
    testsupport::save_shot(host, "super_sk_2330_live");

    // A stock dropped from another form.
    TForm* other = NewForm<TForm>(Application);
    auto* box = new TEdit(other);
    box->setParent(other);
    frmDrag = new TfrmDrag(Application);
    // The dragged text holds the id, a blank and the name; the host must take only "9901" from it.
    frmDrag->drag_stock = "9901 測試九九";
    host->FormDragDrop(host, box, 10, 10);
    EXPECT_EQ(host->m_stock_id, "9901");
    EXPECT_EQ(kline->sbase, host->m_sbase);
    delete frmDrag;
    // The pointer is global, so it is cleared along with the object to keep later code from
    // reading a deleted form.
    frmDrag = nullptr;
    delete other;
    // The finder's choice.
    MyGVar::instance()->set("stock_id", "6488");
    host->btnFindStockClick(nullptr);
    EXPECT_EQ(host->m_stock_id, "6488");
    EXPECT_EQ(host->get_KMap(), &host->m_day_bars);
    testsupport::save_shot(host, "super_sk_6488_day");

    // Closing tells the charts first: they forget the host and its bars.
    TCloseAction action = caNone;
    // The handler is called directly and its action only inspected, so the host is still there for
    // the checks below and for TearDown.
    host->FormClose(host, action);
    EXPECT_EQ(action, caFree);
    EXPECT_EQ(kline->host, nullptr);
    EXPECT_EQ(kline->sbase, nullptr);
    EXPECT_EQ(volume->host, nullptr);
    EXPECT_EQ(host->get_KMap(), nullptr);
    EXPECT_TRUE(host->m_day_bars.empty());
}

}  // namespace
