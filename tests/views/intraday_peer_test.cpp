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
#include "core/Helpers.h"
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

// The main indexes and sectors the spread pairs name, beside the fixture's
// sector indexes, and the foreign index's session.
void write_index_files() {
    write_file_text("ini/TseOtc.ini",
                    "1000,加權指數,999999,0\r\n2300,電子類,999999,3\r\n2800,金融類,999999,4\r\n"
                    "IX0011,水泥類,999999,1,01\r\nIX0012,食品類,999999,2,02\r\n4000,櫃買指數,999998,0\r\n"
                    "IX0101,櫃電子,999998,1,01\r\n",
                    0);
    // Five values of the listed market's record: the index and sectors 1 to 4.
    MyGVar::instance()->set("TSE_MAIN", "上市,加權,水泥,食品,電子");
    write_file_text("ini/intl_index_conf.dat", "DJII,道瓊工業,22:00,05:00,2,美洲\r\n", 0);
    MyStockBase::instance()->load_index_conf();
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

// The scenario written, the road open on 2330 and RtTick handed to the
// charts; the charts' RtTick taken back at the end.
class IntradayOnThePeer : public ::testing::Test {
protected:
    void SetUp() override {
        scenario = write_scenario();
        ASSERT_FALSE(scenario.empty());
        serials = read_serials(scenario + ".serials");
        for (const char* k : {"TO_TIME_ST", "TO_TIME_ED", "STK_SET_DATA"}) MyGVar::instance()->set(k, "");
        write_index_files();
        ASSERT_TRUE(road.open(scenario, "2330"));
        views::stock_page_rt().tick = road.tick.get();
    }
    void TearDown() override { views::stock_page_rt().tick = nullptr; }

    std::string scenario;
    std::map<std::string, int> serials;
    Road road;
};

TEST_F(IntradayOnThePeer, ADayLiveTradesAndAFeedBreak) {
    // The login replays the main index's stored day.
    ASSERT_TRUE(wait_until([&] { return road.tick->get_Storage("999999") != nullptr; }, 60s));
    const int stored = serials.at("stored");

    auto* f = open<TfrmStockMap>("2330");
    ASSERT_TRUE(wait_until([&] { return f->isStorage && f->Last_seq >= stored - 1; }, 60s))
            << "Last_seq " << f->Last_seq << log_tail();
    ASSERT_NE(f->time_tick, nullptr);
    for (int m = 10 * 60 + 11; m < 10 * 60 + 25; ++m) EXPECT_EQ(f->time_tick->count(m), 0u) << m;
    EXPECT_FLOAT_EQ(f->tU, 550) << "the limit-up touch";
    EXPECT_LE(f->plot.minute_x(f->last_minute), f->plot.L() + f->plot.W()) << "a late minute stays on the axis";
    shot(f, "peer_intraday_trend_2330");

    // The spread chart of 2330 against the main index beside it; both
    // charts take the live trades.
    auto* s = open<TfrmStkMap>("2330");
    EXPECT_EQ(s->secID, "1000");
    ASSERT_TRUE(wait_until([&] { return s->last_minute >= 13 * 60 && s->last_minute2 >= 13 * 60; }, 60s))
            << s->last_minute << " " << s->last_minute2;
    shot(s, "peer_intraday_spread_2330_1000");

    const int newest = f->last_minute;
    ASSERT_TRUE(road.play("tick"));
    ASSERT_TRUE(wait_until([&] { return f->Last_seq == serials.at("tick"); }, 60s)) << f->Last_seq;
    // 99999 and 99998, then a trade 25 serials on: the chart takes that
    // trade, which it would refuse had either record become its serial.
    ASSERT_TRUE(road.play("special"));
    ASSERT_TRUE(road.play("gap"));
    ASSERT_TRUE(wait_until([&] { return f->Last_seq == serials.at("gap"); }, 60s))
            << "99999 and 99998 are not the chart's serials: " << f->Last_seq << log_tail();
    ASSERT_TRUE(wait_until([&] { return s->Last_seq == serials.at("gap"); }, 60s)) << s->Last_seq;
    ASSERT_TRUE(road.play("earlier"));
    ASSERT_TRUE(wait_until([&] { return f->Last_seq == serials.at("earlier"); }, 60s)) << f->Last_seq;
    EXPECT_GE(f->last_minute, newest) << "a trade a minute back does not move the newest minute";
    shot(f, "peer_intraday_trend_2330_live");

    // A feed break: RtTick's "DisConnect" leaves the chart blank; the
    // "Connected" that follows the new login (sent here as RtTick sends it:
    // the shell's reconnect timer does not run on this road) rebuilds it
    // from the day RtTick holds.
    ASSERT_TRUE(road.peer.drop());
    ASSERT_TRUE(wait_until([&] { return f->Last_seq == -3; }, 60s)) << f->Last_seq;
    EXPECT_FALSE(f->isStorage);
    NameValue back;
    back.set("data_type", "Connected");
    f->Update_Form(&back);
    EXPECT_GE(f->Last_seq, stored) << "rebuilt on Connected";
    EXPECT_LE(f->storage_count, 5);
    delete s->Parent();
    delete f->Parent();
}

// While the peer does not answer, a chart whose storage lags asks for the
// history again, but at most 5 times however many trades come: counted at
// the peer, for the trend chart and then for the spread chart. The
// subscription of a new id asks once more on its own.
TEST_F(IntradayOnThePeer, TheRequestLimitCountedAtThePeer) {
    ASSERT_TRUE(wait_until([&] { return road.tick->get_Storage("999999") != nullptr; }, 60s));
    ASSERT_EQ(road.peer.command("history off"), "OK");
    road.peer.clear_received();
    // Every request goes to the peer on one connection, in order: once a
    // later request of another id is in, every earlier one is.
    const auto requests_after_barrier = [&](const std::string& id) {
        road.tick->get_Storage("2317");
        EXPECT_TRUE(wait_until([&] { return history_requests(road.peer, "2317") >= 1; }, 60s));
        return history_requests(road.peer, id);
    };
    const auto handled = [&](const char* group) {
        return wait_until([&] { return road.tick->get_seq("2330", 0, "RTseq") == std::to_string(serials.at(group)); },
                          60s);
    };

    auto* f = open<TfrmStockMap>("2330");
    ASSERT_TRUE(road.play("storm"));
    ASSERT_TRUE(handled("storm")) << road.tick->get_seq("2330", 0, "RTseq");
    EXPECT_FALSE(f->isStorage);
    const int trend = requests_after_barrier("2330");
    EXPECT_GE(trend, 2) << "the lagging chart asks again";
    EXPECT_LE(trend, 1 + 5) << "the subscription's request and at most 5 of the chart's";
    EXPECT_LE(f->storage_count, 5);
    shot(f, "peer_intraday_trend_2330_no_history");
    delete f->Parent();

    road.peer.clear_received();
    auto* s = open<TfrmStkMap>("2330");
    EXPECT_EQ(s->secID, "1000");
    ASSERT_TRUE(road.play("storm2"));
    ASSERT_TRUE(handled("storm2")) << road.tick->get_seq("2330", 0, "RTseq");
    const int spread = requests_after_barrier("2330");
    EXPECT_GE(spread, 2) << "the lagging series asks again";
    EXPECT_LE(spread, 1 + 5) << "the subscription's request and at most 5 of the chart's";
    EXPECT_LE(s->storage_count, 5);
    shot(s, "peer_intraday_spread_2330_1000_no_history");
    delete s->Parent();
    ASSERT_EQ(road.peer.command("history on"), "OK");
}

// The indexes' records (1000, 4000 and the sectors of the listed market,
// one every 5 seconds), the futures days of TXFFF and EXFFF, FXFFF with no
// trade and a foreign index across midnight reach the trend and spread charts
// through RtTick's storage. Rendered to PNG.
TEST_F(IntradayOnThePeer, IndexesFuturesAndOddLots) {
    const auto filled = [](const MinMap* m, std::size_t n) { return m && m->size() >= n; };
    // As after a login: the main index's history is in before a page opens.
    // A chart opened earlier asks once and then waits for the next live
    // index record, which this quiet scenario never sends.
    ASSERT_TRUE(wait_until([&] { return road.tick->get_Storage("999999") != nullptr; }, 60s));

    // Trend charts: the listed index (a record every 5 seconds, a minute a
    // point), a sector index, the over-the-counter index.
    auto* index = open<TfrmStockMap>("1000");
    ASSERT_TRUE(wait_until([&] { return filled(index->time_tick, 250); }, 60s)) << log_tail();
    EXPECT_GT(index->tU, index->tD);
    EXPECT_LE(index->plot.minute_x(index->last_minute), index->plot.L() + index->plot.W());
    pump_for(200ms);
    shot(index, "peer_intraday_trend_1000");
    auto* sector = open<TfrmStockMap>("IX0011");
    ASSERT_TRUE(wait_until([&] { return filled(sector->time_tick, 250); }, 30s)) << log_tail();
    EXPECT_NE(sector->time_tick, index->time_tick);
    shot(sector, "peer_intraday_trend_sector");
    auto* otc = open<TfrmStockMap>("4000");
    ASSERT_TRUE(wait_until([&] { return filled(otc->time_tick, 250); }, 30s)) << log_tail();
    shot(otc, "peer_intraday_trend_4000");

    // The futures day from 08:45 to 13:45: 301 minutes on the axis.
    auto* fut = open<TfrmStockMap>("TXFFF");
    ASSERT_TRUE(wait_until([&] { return filled(fut->time_tick, 290); }, 60s)) << log_tail();
    EXPECT_EQ(fut->time_tick->begin()->first, 8 * 60 + 45);
    EXPECT_EQ(fut->time_tick->rbegin()->first, 13 * 60 + 45);
    EXPECT_LE(fut->plot.minute_x(fut->last_minute), fut->plot.L() + fut->plot.W());
    pump_for(200ms);
    shot(fut, "peer_intraday_trend_txfff");

    // The foreign index trades from 22:00 to 05:00, across midnight; then
    // its feed starts again at serial 1 (RtTick drops the stored day and the
    // chart looks its series up again).
    auto* night = open<TfrmStockMap>("DJII");
    EXPECT_TRUE(night->overD);
    ASSERT_TRUE(wait_until([&] { return filled(night->time_tick, 400); }, 60s)) << log_tail();
    EXPECT_LE(night->plot.minute_x(night->last_minute), night->plot.L() + night->plot.W());
    pump_for(200ms);
    shot(night, "peer_intraday_trend_overnight");
    ASSERT_EQ(road.peer.command("trade TFE DJII 1 35100 3 06:00:00").rfind("OK", 0), 0u);
    ASSERT_EQ(road.peer.command("trade TFE DJII 2 35110 2 06:00:05").rfind("OK", 0), 0u);
    ASSERT_TRUE(wait_until([&] { return road.tick->get_seq("DJII", 0, "RTseq") == "2"; }, 60s))
            << road.tick->get_seq("DJII", 0, "RTseq");
    NameValue refresh;
    refresh.set("data_type", "reset_data");
    night->Update_Form(&refresh);
    shot(night, "peer_intraday_trend_overnight_restart");

    // 2317: basic data and a best five, no trade: the chart shows its frame
    // and asks for no more than its limit.
    auto* idle = open<TfrmStockMap>("2317");
    // Every request goes to the peer on one connection, in order: once a
    // later request of another id is in, every earlier one of 2317 is.
    road.tick->get_Storage("3008");
    ASSERT_TRUE(wait_until([&] { return history_requests(road.peer, "3008") >= 1; }, 60s));
    EXPECT_TRUE(idle->time_tick == nullptr || idle->time_tick->empty());
    EXPECT_LE(history_requests(road.peer, "2317"), 5);
    shot(idle, "peer_intraday_trend_2317_no_trade");

    // Spread charts: the index against its future, a stock against the index.
    auto* spread = open<TfrmStkMap>("1000");
    EXPECT_EQ(spread->priID, "1000");
    EXPECT_EQ(spread->secID, "TXFFF");
    ASSERT_TRUE(wait_until([&] { return filled(spread->time_tick, 250) && filled(spread->time_tick2, 290); }, 60s))
            << log_tail();
    pump_for(200ms);
    shot(spread, "peer_intraday_spread_1000_txfff");

    auto* stock = open<TfrmStkMap>("2330");
    EXPECT_EQ(stock->secID, "1000");
    ASSERT_TRUE(wait_until([&] { return filled(stock->time_tick, 200) && filled(stock->time_tick2, 250); }, 60s))
            << log_tail();
    EXPECT_TRUE(wait_until([&] { return stock->last_minute >= 13 * 60 && stock->last_minute2 >= 13 * 60; }, 60s))
            << stock->last_minute << " " << stock->last_minute2;
    shot(stock, "peer_intraday_spread_2330_1000_index");

    // "Connected" on 1000/TXFFF: the future is asked for again by its own
    // id, the index by its market's storage (RtTick answers from the day it
    // holds; the chart's calls are counted on the way).
    std::map<std::string, int> asked;
    const auto get_storage = forms::rt_tick().get_Storage;
    forms::rt_tick().get_Storage = [&](const std::string& id) {
        ++asked[id];
        return get_storage(id);
    };
    NameValue back;
    back.set("data_type", "Connected");
    spread->Update_Form(&back);
    forms::rt_tick().get_Storage = get_storage;
    EXPECT_GE(asked["TXFFF"], 1) << "TXFFF fetched again on Connected";
    EXPECT_EQ(asked["1000"], 0) << "an index has no storage under its own id";
    EXPECT_LE(asked["TXFFF"], 5);
    EXPECT_LE(spread->storage_count2, 5);
    EXPECT_TRUE(filled(spread->time_tick2, 290));

    // One leg missing: FXFFF has no trade; the index of its pair is drawn
    // alone.
    auto* missing = open<TfrmStkMap>("FXF");
    EXPECT_EQ(missing->priID, "FXFFF");
    EXPECT_EQ(missing->secID, "2800");
    ASSERT_TRUE(wait_until([&] { return filled(missing->time_tick2, 250); }, 30s)) << log_tail();
    EXPECT_TRUE(missing->time_tick == nullptr || missing->time_tick->empty());
    EXPECT_TRUE(wait_until([&] { return missing->last_minute2 >= 13 * 60; }, 60s)) << "the present leg is drawn";
    EXPECT_LT(missing->val_top - missing->val_bottom, 140 * 0.2f)
            << "the scale follows the present leg, not the empty one's statistics";
    EXPECT_GT(missing->val_top, 140);
    EXPECT_GE(missing->x_to_minute(missing->plot.L() + missing->plot.W() / 2), 9 * 60);
    pump_for(200ms);
    shot(missing, "peer_intraday_spread_leg_missing");
    (void)serials;

    for (TForm* f : std::initializer_list<TForm*>{missing, stock, spread, idle, night, fut, otc, sector, index})
        delete f->Parent();
}

// The odd-lot series of 2330 (a trade every 5 minutes) and an emerging
// stock (MT "7", a trade a minute to 15:00) reach their trend charts from
// the stored day; the spread chart of 2330 against the main index fetches
// 2330's day itself and draws both lines.
TEST_F(IntradayOnThePeer, OddLotEmergingAndASpreadThatFetchesItsOwnDay) {
    const auto filled = [](const MinMap* m, std::size_t n) { return m && m->size() >= n; };

    // The login replays the main index's stored day; 2330's nobody has
    // asked for: the spread chart asks for it itself.
    ASSERT_TRUE(wait_until([&] { return road.tick->get_Storage("999999") != nullptr; }, 60s));
    auto* spread = open<TfrmStkMap>("2330");
    EXPECT_EQ(spread->secID, "1000");
    ASSERT_TRUE(wait_until([&] { return spread->last_minute >= 13 * 60 && spread->last_minute2 >= 13 * 60; }, 60s))
            << spread->last_minute << " " << spread->last_minute2 << log_tail();
    EXPECT_TRUE(filled(spread->time_tick, 200));
    shot(spread, "peer_intraday_spread_2330_1000_own_day");

    auto* odd = open<TfrmStockMap>("2330.BT");
    ASSERT_TRUE(wait_until([&] { return filled(odd->time_tick, 50) && odd->last_minute >= 13 * 60; }, 60s))
            << odd->last_minute << log_tail();
    shot(odd, "peer_intraday_trend_2330bt");

    auto* emerging = open<TfrmStockMap>("7001");
    ASSERT_TRUE(wait_until([&] { return filled(emerging->time_tick, 300) && emerging->last_minute >= 14 * 60; }, 60s))
            << emerging->last_minute << log_tail();
    shot(emerging, "peer_intraday_trend_7001");
    auto* emerging_spread = open<TfrmStkMap>("7001");
    EXPECT_EQ(emerging_spread->secID, "");
    ASSERT_TRUE(wait_until([&] { return emerging_spread->last_minute >= 14 * 60; }, 60s))
            << emerging_spread->last_minute << log_tail();
    shot(emerging_spread, "peer_intraday_spread_7001_alone");

    // A feed break: the charts go blank; after the reconnection each one
    // fetches its day again (a few requests, not one per notice) and
    // shows it.
    road.peer.clear_received();
    ASSERT_TRUE(road.peer.drop());
    ASSERT_TRUE(wait_until([&] { return !road.tick->isConnected(); }, 60s));
    ASSERT_TRUE(wait_until([&] { return odd->Last_seq == -3 && emerging->Last_seq == -3; }, 60s))
            << odd->Last_seq << " " << emerging->Last_seq;
    road.tick->connect(6);
    ASSERT_TRUE(road.tick->isConnected());
    ASSERT_TRUE(wait_until(
            [&] {
                return filled(odd->time_tick, 50) && odd->last_minute >= 13 * 60 && filled(emerging->time_tick, 300) &&
                       emerging->last_minute >= 14 * 60 && spread->last_minute >= 13 * 60 &&
                       spread->last_minute2 >= 13 * 60 && emerging_spread->last_minute >= 14 * 60;
            },
            60s))
            << odd->last_minute << " " << emerging->last_minute << " " << spread->last_minute << " "
            << spread->last_minute2 << log_tail();
    for (const char* id : {"2330", "2330.BT", "7001"}) EXPECT_LE(history_requests(road.peer, id), 5) << id;
    shot(odd, "peer_intraday_trend_2330bt_reconnected");
    shot(emerging, "peer_intraday_trend_7001_reconnected");
    shot(spread, "peer_intraday_spread_2330_1000_reconnected");
    shot(emerging_spread, "peer_intraday_spread_7001_reconnected");

    for (TForm* f : std::initializer_list<TForm*>{emerging_spread, emerging, odd, spread}) delete f->Parent();
}

}  // namespace
