// The intraday charts against the fake quote server: 2330's stored day
// (a trade every 1 to 3 seconds, a quarter hour without trades, the closing
// call, the close and a delayed close) reaches the trend chart through
// RtTick's storage; live trades are drawn one by one, the fixed-price and
// odd-lot records and a trade stamped a minute back are not; while the
// storage lags the spread chart asks the peer for the history at most 5
// times. Rendered to PNG.
// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockBase.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "boards_fixture.h"
#include "core/DiffDT.h"
#include "core/GVar.h"
#include "forms/RtTickLink.h"
#include "support/process.h"
#include "support/test_home.h"
#include "views/StkMap.h"
#include "views/StockMap.h"
#include "views/StockQPT.h"

using namespace boardtest;
using namespace std::chrono_literals;

namespace {

std::string write_scenario() {
    const std::string out = testsupport::test_home() + "/intraday.json";
    testsupport::ChildProcess p;
    if (!p.start({"python3", testsupport::source_path("tests/peers/quote/make_intraday.py"), out})) return {};
    auto status = p.wait(60s);
    return status && *status == 0 ? out : std::string();
}

std::map<std::string, int> read_serials(const std::string& path) {
    std::map<std::string, int> out;
    std::ifstream in(path);
    std::string name;
    int serial = 0;
    while (in >> name >> serial) out[name] = serial;
    return out;
}

std::string log_tail() {
    std::string all;
    std::ifstream in(testsupport::test_home() + "/log/" + MyDiffDT::instance()->format_time(2) + "_StockMap.log");
    std::string line;
    while (std::getline(in, line)) all += line + "\n";
    return all.size() > 4000 ? all.substr(all.size() - 4000) : all;
}

template <class T>
T* open(const std::string& id) {
    auto* f = NewForm<T>(Application, new_host(800, 400));
    f->setAlign(alClient);
    f->isOnTop = true;
    f->Show();
    f->set_Data(id);
    f->show_Data();
    return f;
}

int history_requests(testsupport::QuotePeer& peer, const std::string& id) {
    int n = 0;
    for (const char* head : {"REQST", "REQSV", "REQSN"})
        for (const auto& frame : peer.received(head))
            if (frame.payload.find("<ID>" + id + "</ID>") != std::string::npos) ++n;
    return n;
}

TEST(IntradayOnThePeer, ADayLiveTradesAndTheRequestLimit) {
    const std::string scenario = write_scenario();
    ASSERT_FALSE(scenario.empty());
    const auto serials = read_serials(scenario + ".serials");
    for (const char* k : {"TO_TIME_ST", "TO_TIME_ED", "STK_SET_DATA"}) MyGVar::instance()->set(k, "");
    Road road;
    ASSERT_TRUE(road.open(scenario, "2330"));
    views::stock_page_rt().tick = road.tick.get();
    const int stored = serials.at("stored");

    auto* f = open<TfrmStockMap>("2330");
    ASSERT_TRUE(wait_until([&] { return f->isStorage && f->Last_seq >= stored - 1; }, 60s))
            << "Last_seq " << f->Last_seq << log_tail();
    ASSERT_NE(f->time_tick, nullptr);
    for (int m = 10 * 60 + 11; m < 10 * 60 + 25; ++m) EXPECT_EQ(f->time_tick->count(m), 0u) << m;
    EXPECT_FLOAT_EQ(f->tU, 550) << "the limit-up touch";
    EXPECT_LE(f->plot.minute_x(f->last_minute), f->plot.L() + f->plot.W()) << "a late minute stays on the axis";
    shot(f, "peer_intraday_trend_2330");

    const int newest = f->last_minute;
    ASSERT_TRUE(road.play("tick"));
    ASSERT_TRUE(wait_until([&] { return f->Last_seq == serials.at("tick"); }, 10s)) << f->Last_seq;
    ASSERT_TRUE(road.play("special"));
    pump_for(300ms);
    EXPECT_EQ(f->Last_seq, serials.at("tick")) << "99999 and 99998 are not the chart's serials";
    ASSERT_TRUE(road.play("gap"));
    ASSERT_TRUE(wait_until([&] { return f->Last_seq == serials.at("gap"); }, 10s)) << f->Last_seq << log_tail();
    ASSERT_TRUE(road.play("earlier"));
    ASSERT_TRUE(wait_until([&] { return f->Last_seq == serials.at("earlier"); }, 10s)) << f->Last_seq;
    EXPECT_GE(f->last_minute, newest) << "a trade a minute back does not move the newest minute";
    shot(f, "peer_intraday_trend_2330_live");

    // The spread chart of 2330 against the main index, with a storage that
    // stops answering: the lagging series asks again at most 5 times.
    auto* s = open<TfrmStkMap>("2330");
    EXPECT_EQ(s->secID, "1000");
    pump_for(500ms);
    shot(s, "peer_intraday_spread_2330_1000");
    road.peer.command("history off");
    road.peer.command("clear");
    NameValue reset;
    reset.set("data_type", "reset_data");
    s->Update_Form(&reset);
    // The chart's calls into RtTick, counted on the way.
    int calls = 0;
    const auto get_storage = forms::rt_tick().get_Storage;
    forms::rt_tick().get_Storage = [&](const std::string& id) {
        if (id == "2330") ++calls;
        return get_storage(id);
    };
    ASSERT_TRUE(road.play("storm"));
    EXPECT_TRUE(wait_until([&] { return s->Last_seq >= serials.at("stored") + 100 + 29 * 30; }, 30s)) << s->Last_seq;
    pump_for(500ms);
    forms::rt_tick().get_Storage = get_storage;
    EXPECT_GE(calls, 1) << "the lagging series asks again";
    EXPECT_LE(calls, 5) << "but not for every trade";
    const int asked = history_requests(road.peer, "2330");
    EXPECT_LE(asked, 5);
    // RtTick answers a request from the storage it holds and asks the peer
    // only for what it lacks; the chart's own count is the one it limits.
    EXPECT_LE(s->storage_count, 5);
    road.peer.command("history on");

    // A feed break: RtTick's "DisConnect" leaves the chart blank; the
    // "Connected" that follows the new login (sent here as RtTick sends it:
    // the shell's reconnect timer does not run on this road) rebuilds it
    // from the day RtTick holds.
    ASSERT_TRUE(road.peer.drop());
    ASSERT_TRUE(wait_until([&] { return f->Last_seq == -3; }, 30s)) << f->Last_seq;
    EXPECT_FALSE(f->isStorage);
    NameValue back;
    back.set("data_type", "Connected");
    f->Update_Form(&back);
    EXPECT_GE(f->Last_seq, stored) << "rebuilt on Connected";
    EXPECT_LE(f->storage_count, 5);
    delete s->Parent();
    delete f->Parent();
    views::stock_page_rt().tick = nullptr;
}

}  // namespace
