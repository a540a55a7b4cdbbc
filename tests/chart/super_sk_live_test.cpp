// The host's day from the quote stores and its messages: which live trades
// move today's bar, the waiting after resets, the chart messages and who
// gets them, the stored day folded into the bars, the one-minute merge, and
// the price labels of the tool bar.
#include "stores/Dealed_Tick.h"
#include "stores/MinTick.h"
#include "stores/StockOther.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/GVar.h"
#include "forms/RtTickLink.h"
#include "platform/Files.h"
#include "platform/StdCtrls.h"
#include "super_sk_fixture.h"
#include "support/chart_series.h"

using namespace sktest;
namespace cs = testsupport::chart_series;

namespace {

// Reads the log file afresh on each call, so a test can search what the host has written up to
// that moment.
std::string log_text(TfrmSuperSk* host) {
    std::string text;
    platform::read_file(host->log_path(), text);
    return text;
}

// Each test gets a new host with one recording chart registered on it. The settings in GVar and
// the rt_tick link are shared beyond the fixture, so SetUp writes them anew for every test, and a
// test may change them freely.
class Live : public ::testing::Test {
protected:
    void SetUp() override {
        file_instruments();
        set_trading_days(t2_date, t1_date, t_date);
        set_server_time("2026/06/30 10:00:00");
        GVar* g = MyGVar::instance();
        g->set("INFO_STOP_TIME", "08:30:00");
        g->set("MAIN_ST", "");
        g->set("pm_id", "");
        subscribed = true;
        // Starts from a blank link, then installs callbacks that capture this fixture. TearDown
        // has to put a blank link back, or the callbacks would point at a destroyed object.
        forms::rt_tick() = forms::RtTickLink();
        forms::rt_tick().subscribeEnabled = [this] { return subscribed; };
        forms::rt_tick().subscribe = [this](int, const std::string& id, const std::string&) {
            subscriptions.push_back(id);
        };
        // Answers are looked up as id/n/field, for example "9901/0/tO". A question no test has
        // prepared gets an empty string, because operator[] creates the entry.
        forms::rt_tick().get_seq = [this](const std::string& id, int n, const std::string& field) {
            return seq_answers[id + "/" + std::to_string(n) + "/" + field];
        };
        host = new_host();
        chart = NewForm<RecordingChart>(Application);
        host->reg_form("K 線圖", chart);
    }
    // The chart leaves the registry before it is deleted, so the host never holds a pointer to a
    // dead form. The link is replaced last, after the host has closed.
    void TearDown() override {
        host->unreg_form("K 線圖", chart);
        delete chart;
        close_host(host);
        forms::rt_tick() = forms::RtTickLink();
    }

    // 9901 shown in day bars from the series, with today's bar under key 0,
    // the stored trades merged (waiting over).
    void show_day_bars(const std::string& id = "9901") {
        // set_Data runs first and the state is then written over it by hand, so the tests start
        // from known values whatever the load did.
        host->set_Data(id);
        cs::fill(host->m_day_bars, id, "tick", t1_date, true);
        host->info_date = t_date;
        host->asp_st_date = t1_date;
        host->m_is_storage_ready = true;
        host->m_cur_bars = &host->m_day_bars;
        // With both counters at 10, a trade with seq 11 is the next one, 10 is already merged and
        // 12 leaves a gap. The tests choose their numbers from this.
        host->last_seq = 10;
        host->m_bar_seq = 10;
        host->set_bar_range(0);
        // Cleared last, so messages sent while the bars were being prepared do not count in a
        // test.
        chart->messages.clear();
    }
    // Goes through Update_Form, the host's message entry. The message and its tick record are both
    // locals here, so they stay alive until the host has finished with them.
    void send(const Trade& t, const std::string& id = "9901") {
        NameValue msg;
        Dealed_Tick tick;
        trade_message(msg, id, t, tick);
        host->Update_Form(&msg);
    }
    void send_plain(const std::string& data_type, const std::string& id = "9901") {
        NameValue msg;
        plain_message(msg, id, data_type);
        host->Update_Form(&msg);
    }
    // Needs a bar under key 0; after erase(0) it must not be called until the host has written
    // one. It returns a reference into the map, so a test that compares before and after has to
    // copy the bar.
    const chart::Data_Base& today() { return *host->m_day_bars.find(0); }

    TfrmSuperSk* host = nullptr;
    RecordingChart* chart = nullptr;
    // Read by the link callback at every question, so a test switches subscriptions on or off by
    // assigning it.
    bool subscribed = true;
    std::vector<std::string> subscriptions;
    std::map<std::string, std::string> seq_answers;
};

TEST_F(Live, WhichTradesMoveTodaysBar) {
    struct Row {
        const char* name;
        int seq;
        double price;
        int total;
        double high, low;
        bool trial;
        const char* id;
        bool moves;
    };
    // The rows run in order on one host without a reset. The first row takes the sequence from 10
    // to 11, which is why the fifth row, again with seq 11, is no longer new.
    const Row rows[] = {
            {"a newer trade", 11, 17.5, 900, 17.6, 17.1, false, "9901", true},
            {"an odd-lot closing record", 99998, 17.9, 901, 0, 0, false, "9901", false},
            {"a fixed-price record", 99999, 17.9, 901, 0, 0, false, "9901", false},
            {"price 0", 12, 0, 901, 0, 0, false, "9901", false},
            {"not newer than the last merged", 11, 17.9, 901, 0, 0, false, "9901", false},
            {"another stock", 13, 17.9, 901, 0, 0, false, "2330", false},
            {"a trial match", 13, 17.9, 901, 0, 0, true, "9901", false},
            {"seq 0", 0, 17.9, 901, 0, 0, false, "9901", false},
    };
    show_day_bars();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A copy, not a reference: today() refers to the bar that the next send may change.
        const chart::Data_Base before = today();
        chart->messages.clear();
        Trade t;
        t.seq = row.seq;
        t.price = row.price;
        t.total = row.total;
        t.high = row.high;
        t.low = row.low;
        t.trial = row.trial;
        send(t, row.id);
        if (row.moves) {
            // The expected price is narrowed to float because the bar takes it from a float
            // record. A high of 17.6 has no exact float value, so comparing with the plain double
            // would fail.
            EXPECT_EQ(today().Close, static_cast<float>(row.price));
            EXPECT_EQ(today().tQ, row.total);
            // The change is measured from the reference price 17.20, so 17.5 gives 0.30.
            EXPECT_NEAR(today().Change, static_cast<float>(row.price) - 17.2f, 1e-5);
            EXPECT_EQ(today().High, static_cast<float>(row.high));
            EXPECT_EQ(today().Time, t.time);
            EXPECT_EQ(chart->messages, (std::vector<std::string>{"KMap/rePaint/1"}));
            EXPECT_EQ(host->get_bar_serial().bar_seq, static_cast<std::uint32_t>(row.seq));
        } else {
            EXPECT_EQ(today().Close, before.Close);
            EXPECT_EQ(today().tQ, before.tQ);
            EXPECT_TRUE(chart->messages.empty());
        }
    }
}

// A status record carries a price but must not reach the bar. Seq 11 follows 10 and is accepted;
// seq 13 would skip 12, so the counter stays at 11.
TEST_F(Live, StatusRecordsAdvanceTheSequenceOnly) {
    show_day_bars();
    Trade status;
    status.seq = 11;
    status.price = 17.9;
    status.pre_open = true;
    send(status);
    EXPECT_EQ(host->last_seq, 11);
    EXPECT_EQ(host->m_bar_seq, 11);
    status.seq = 13;
    status.pre_open = false;
    status.suspended = true;
    send(status);
    EXPECT_EQ(host->last_seq, 11) << "not the next one";
    EXPECT_TRUE(chart->messages.empty());
    EXPECT_NE(log_text(host).find("(UF) id= 9901(bOpen)(ADD1) ... return"), std::string::npos);
}

TEST_F(Live, MessagesWithOnlyTheSecondRecordAreIgnored) {
    show_day_bars();
    // Seq 11 would be the next number after 10. The counters staying at 10 therefore shows that
    // the message was dropped for its missing trade record, not for an old sequence.
    NameValue msg;
    plain_message(msg, "9901", "RtTick");
    int other = 0;
    msg.set_data2(&other);
    msg.set("seq", "11");
    host->Update_Form(&msg);
    EXPECT_EQ(host->last_seq, 10);
    EXPECT_EQ(host->m_bar_seq, 10);
}

// The messages run on one host, and each step builds on the one before: clear_data takes the stock
// away, and the late trade is then sent to a host without one.
TEST_F(Live, PlainMessages) {
    show_day_bars();
    send_plain("right_click");
    EXPECT_EQ(MyGVar::instance()->get("pm_id"), "9901");
    send_plain("multi_chg_page");
    EXPECT_EQ(subscriptions, (std::vector<std::string>{"9901"}));
    EXPECT_TRUE(host->m_kmap_key.empty());
    // Taken before clear_data, which must give a different generation; the test does not fix by
    // how much it changes.
    const auto generation = host->get_bar_serial().generation;
    send_plain("clear_data");
    EXPECT_EQ(host->m_sbase, nullptr);
    EXPECT_EQ(host->get_KMap(), nullptr);
    EXPECT_TRUE(host->m_day_bars.empty());
    EXPECT_EQ(host->last_seq, -3);
    EXPECT_NE(host->get_bar_serial().generation, generation);
    EXPECT_EQ(chart->messages, (std::vector<std::string>{"KMap/empty/"}));
    chart->messages.clear();
    // Seq 20 and a real price would otherwise count as a newer trade, so the silence can only come
    // from the missing stock.
    Trade late;
    late.seq = 20;
    late.price = 17.5;
    send(late);
    EXPECT_TRUE(chart->messages.empty()) << "no stock: every message is ignored";

    // An index does not subscribe on a page change but still forgets its key.
    show_day_bars("1000");
    subscriptions.clear();
    // Filled by hand so that an empty key afterwards proves the message cleared it.
    host->m_kmap_key = "x";
    send_plain("multi_chg_page", "999999");
    EXPECT_TRUE(subscriptions.empty());
    EXPECT_TRUE(host->m_kmap_key.empty());
}

TEST_F(Live, AForeignIndexWithoutItsDateIsRebuiltOncePerTradingDate) {
    show_day_bars("DOWI");
    // The date is blanked after show_day_bars, which sets info_date itself. In the other order the
    // host would already have a date and would not need a rebuild.
    set_field("DOWI", "xact_date", "");  // the date is not known yet: loads stop early
    host->info_date.clear();
    const std::string rebuild = "MT(6), info_date is NULL call setData+showData";
    // Counts rebuilds by their log line, reading the whole log each time, so the result is the
    // total since the host started logging.
    auto rebuilds = [&] {
        const std::string log = log_text(host);
        int n = 0;
        // Stepping one character past each hit keeps find from returning the same place forever.
        for (std::size_t at = 0; (at = log.find(rebuild, at)) != std::string::npos; ++at) ++n;
        return n;
    };
    for (int seq = 1; seq <= 5; ++seq) {
        Trade t;
        t.seq = seq;
        t.price = 38000;
        send(t, "DOWI");
    }
    EXPECT_EQ(rebuilds(), 1) << "not at every trade";
    EXPECT_NE(host->m_sbase, nullptr);
    // A new trading date in the record rebuilds once more.
    set_field("DOWI", "xact_date", "2026063");
    Trade t;
    t.seq = 6;
    t.price = 38000;
    // The same record goes out twice, but only the first meets a changed date, so the total rises
    // from 1 to 2 and not to 3.
    send(t, "DOWI");
    send(t, "DOWI");
    EXPECT_EQ(rebuilds(), 2);
}

TEST_F(Live, ThePageLeavingTheTopEmptiesMinuteBars) {
    show_day_bars();
    // A minute type, one bar and a set flag give the message something to reset. Only the type
    // must survive, so the page can come back to the same kind of bars.
    host->m_tick_type = 4;
    host->m_min1_bars[0].Date = t1_date;
    host->chkMTcv = true;
    send_plain("is_ontop_false");
    EXPECT_EQ(host->last_seq, -3);
    EXPECT_TRUE(host->m_min1_bars.empty());
    EXPECT_FALSE(host->chkMTcv);
    EXPECT_EQ(host->get_KMap(), nullptr);
    EXPECT_EQ(host->m_tick_type, 4);
}

TEST_F(Live, ChartMessagesGatedBySubscriptionsAndTheStoredDay) {
    show_day_bars();
    struct Row {
        const char* name;
        bool subscribed, storage_ready;
        const char* mt;
        const char* action;
        const char* value;
        bool delivered;
    };
    // Two gates are tested apart. Subscriptions off hold back a repaint unless m_mt is "9", but
    // not the scroll bar. An unmerged day holds back repaint values "1" and "2", while "0" passes.
    const Row rows[] = {
            {"live repaint", true, true, "1", "rePaint", "1", true},
            {"repaint while subscriptions are off", false, true, "1", "rePaint", "1", false},
            {"an index repaints with subscriptions off", false, true, "9", "rePaint", "1", true},
            {"a full repaint before the day is merged", true, false, "1", "rePaint", "0", true},
            {"a live repaint before the day is merged", true, false, "1", "rePaint", "1", false},
            {"a minute rebuild before the day is merged", true, false, "1", "rePaint", "2", false},
            {"the scroll bar with subscriptions off", false, true, "1", "SetScrollBar", "", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        subscribed = row.subscribed;
        host->m_is_storage_ready = row.storage_ready;
        host->m_mt = row.mt;
        chart->messages.clear();
        host->syncAction("KMap", row.action, row.value);
        EXPECT_EQ(chart->messages.size(), row.delivered ? 1u : 0u);
    }
    EXPECT_NE(log_text(host).find(" syncAction, SUBSCRIBE=0, act=1, src=KMap,val= 1"), std::string::npos);
    // Without bars only "empty" and "setNull" reach the charts.
    subscribed = true;
    // Both gates are opened again, so the null m_cur_bars is the only reason left to refuse a
    // message.
    host->m_is_storage_ready = true;
    host->m_cur_bars = nullptr;
    chart->messages.clear();
    host->syncAction("KMap", "rePaint", "0");
    host->syncAction("SuperSk", "HIGHLIGHT", "S");
    host->syncAction("SuperSk", "setNull", "");
    host->syncAction("KMap", "empty", "");
    EXPECT_EQ(chart->messages, (std::vector<std::string>{"SuperSk/setNull/", "KMap/empty/"}));
}

TEST_F(Live, CursorMovesAreSentButNotLogged) {
    show_day_bars();
    // The key is kept in m_cursor_key and also travels to the chart as text, 7 as "7".
    host->Move_VLine(7);
    EXPECT_EQ(host->m_cursor_key, 7);
    EXPECT_EQ(chart->messages, (std::vector<std::string>{"KMap/Move_VLine/7"}));
    EXPECT_EQ(log_text(host).find("Move_VLine"), std::string::npos);
}

TEST_F(Live, OneFailingOrLeavingChartDoesNotStopTheOthers) {
    show_day_bars();
    auto* thrower = NewForm<RecordingChart>(Application);
    auto* leaver = NewForm<RecordingChart>(Application);
    auto* last = NewForm<RecordingChart>(Application);
    // The exception must be caught for each chart separately. Its text ends up in the log, and the
    // walk goes on to the next form.
    thrower->on_message = [](NameValue*) { throw std::runtime_error("broken chart"); };
    // Registered names order the delivery: "A" first, then "B", "C".
    host->reg_form("A", thrower);
    host->reg_form("B", leaver);
    host->reg_form("C", last);
    // Removes "C" while the host is still walking its forms, so the walk has to cope with an entry
    // that vanishes before its turn.
    leaver->on_message = [&](NameValue*) { host->unreg_form("C", last); };
    host->syncAction("KMap", "SetScrollBar", "");
    EXPECT_EQ(thrower->messages.size(), 1u);
    EXPECT_EQ(leaver->messages.size(), 1u);
    EXPECT_TRUE(last->messages.empty()) << "a chart that left during the walk is skipped";
    // "K 線圖" sorts after "A", "B" and "C", so its one message shows the walk got past both the
    // failure and the removal.
    EXPECT_EQ(chart->messages.size(), 1u);
    EXPECT_NE(log_text(host).find(" syncAction ... Exception, fid= "), std::string::npos);
    EXPECT_NE(log_text(host).find("msg= broken chart"), std::string::npos);
    // Both are unregistered before being deleted; "C" already left through the callback.
    host->unreg_form("A", thrower);
    host->unreg_form("B", leaver);
    delete thrower;
    delete leaver;
    delete last;
}

TEST_F(Live, TheRegistryKeysByNameAndIdentity) {
    auto* twin = NewForm<RecordingChart>(Application);
    host->reg_form("K 線圖", chart);  // again: still one entry
    // The same name with another chart makes a second entry, since the key holds the name, 99
    // spaces and the form's address.
    host->reg_form("K 線圖", twin);
    auto forms = host->sk_forms();
    ASSERT_EQ(forms.size(), 2u);
    for (const auto& [key, info] : forms) {
        EXPECT_EQ(key, TfrmSuperSk::sk_form_key("K 線圖", info.form));
        // size() counts bytes, so the name's multi-byte characters are covered whole before the 99
        // spaces are added.
        EXPECT_EQ(key.substr(0, std::string("K 線圖").size() + 99), "K 線圖" + std::string(99, ' '));
    }
    // Removal needs both parts to match: a trailing space makes another name, and a null form
    // matches no entry.
    host->unreg_form("K 線圖 ", twin);  // another name: stays
    host->unreg_form("K 線圖", nullptr);
    EXPECT_EQ(host->sk_forms().size(), 2u);
    host->unreg_form("K 線圖", twin);
    EXPECT_EQ(host->sk_forms().size(), 1u);
    char buf[32];
    // 32 bytes are enough: "(0x", at most 16 hex digits, ")" and the closing zero take 21.
    std::snprintf(buf, sizeof buf, "(0x%lx)", static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(chart)));
    EXPECT_EQ(host->sk_forms().begin()->first, "K 線圖" + std::string(99, ' ') + buf);
    delete twin;
}

// ---------------------------------------------------------------- the stored day

TEST_F(Live, StoredDayCountsAsRunningByTheClock) {
    struct Row {
        const char* name;
        const char* id;
        const char* now;
        const char* stop;
        bool chk;
    };
    // The day counts from the stop time until the open, 09:00 for stocks and 08:45 for futures. So
    // 08:40 lies inside 08:30 to 08:45, while a stop at 09:00 leaves futures no such span, and the
    // opening second itself is already outside.
    const Row rows[] = {
            {"a stock between the stop time and 09:00", "9901", "2026/06/30 08:50:00", "08:30:00", true},
            {"a stock at 09:00:00 exactly", "9901", "2026/06/30 09:00:00", "08:30:00", false},
            {"a stock without a stop time", "9901", "2026/06/30 08:50:00", "", false},
            {"futures before 08:45", "TXFA7", "2026/06/30 08:40:00", "08:30:00", true},
            {"futures with the stop after 08:45", "TXFA7", "2026/06/30 08:40:00", "09:00:00", false},
            {"a foreign index on another trading date", "DOWI", "2026/06/30 22:00:00", "08:30:00", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        show_day_bars(row.id);
        host->m_day_bars.erase(0);
        MyGVar::instance()->set("INFO_STOP_TIME", row.stop);
        set_server_time(row.now);
        // Scrolls the view away first, so that its return to Min_tick can be seen.
        host->m_view_start = 30;
        chart->messages.clear();
        EXPECT_EQ(host->storage_update_tick(row.id, host->m_mt), row.chk);
        if (row.chk) {
            EXPECT_EQ(host->m_view_start, host->Min_tick) << "the view goes to the newest bar";
            EXPECT_EQ(chart->messages, (std::vector<std::string>{"KMap/rePaint/1"}));
            EXPECT_TRUE(host->m_is_storage_ready);
        }
    }
    // The foreign index on its own trading date counts until its open.
    show_day_bars("DOWI");
    // With the trading date now equal to today the clock decides: 21:00 is before the index's open
    // and 21:31 is after it.
    set_field("DOWI", "xact_date", t_date);
    set_server_time("2026/06/30 21:00:00");
    EXPECT_TRUE(host->storage_update_tick("DOWI", "6"));
    set_server_time("2026/06/30 21:31:00");
    EXPECT_FALSE(host->storage_update_tick("DOWI", "6"));
}

TEST_F(Live, StoredDayWritesTodaysBarFromTheTotals) {
    show_day_bars();
    // Today's bar is removed, so every value checked below has to come from the stores or the
    // link.
    host->m_day_bars.erase(0);
    // The day's minutes and trade totals in the stores.
    Dealed_Tick t;
    t.seq = 40;
    t.tP = 17.6f;
    t.open = 17.3f;
    t.high = 17.8f;
    t.low = 17.1f;
    t.UpDn = 0.4f;
    t.tQ = 5;
    t.totQ = 1234;
    t.time = "10:01:02";
    MyMinTick::instance()->set("9901", &t, "1");
    MyStockOther::instance()->set("9901", &t);
    // The open is answered as text and must win over the float in the record: 17.3f is about
    // 17.2999992 and would fail the double comparison below.
    seq_answers["9901/0/tO"] = "17.30";
    ASSERT_TRUE(host->storage_update_tick("9901", "1"));
    const chart::Data_Base& bar = today();
    EXPECT_EQ(bar.Date, t_date);
    EXPECT_DOUBLE_EQ(bar.Open, 17.3);
    EXPECT_EQ(bar.Close, 17.6f);
    // The bar takes the day's total of 1234, not the 5 of the last trade.
    EXPECT_EQ(bar.tQ, 1234);
    EXPECT_EQ(bar.Time, "10:01:02");
    EXPECT_EQ(host->m_bar_seq, 40);
    EXPECT_EQ(host->lblPr->Caption(), "17.60");
    // Without dates nothing is folded in.
    host->asp_st_date.clear();
    EXPECT_FALSE(host->storage_update_tick("9901", "1"));
}

// ---------------------------------------------------------------- one-minute merge

class MinuteMerge : public Live {
protected:
    // The base SetUp must run first because it creates the host. The walk then starts at minute
    // 540 with key 0, and new bars count down from there: -1, then -2.
    void SetUp() override {
        Live::SetUp();
        show_day_bars();
        host->m_tick_type = 3;
        host->m_min1_bars.clear();
        host->m_min_clock = 9 * 60;  // the open label 09:00
        host->m_min_key = 0;
        host->last_seq = 0;
    }
    // Calls the merge directly, past Update_Form and its checks. The second argument is 0 for a
    // live trade; the stored record below is passed with 1.
    bool live(int seq, const std::string& time, double price, int volume = 1) {
        NameValue msg;
        Dealed_Tick tick;
        Trade t;
        t.seq = seq;
        t.price = price;
        t.time = time;
        t.volume = volume;
        trade_message(msg, "9901", t, tick);
        return host->merge_minute_tick(&msg, 0);
    }
};

// 09:00:10 and 09:00:40 share the bar 09:01 with volume 1 + 2 = 3. 09:03:05 goes to 09:04, and the
// minutes without trades get no bars.
TEST_F(MinuteMerge, TradesMakeBarsLabelledByTheMinuteThatEndsThem) {
    EXPECT_TRUE(live(1, "09:00:10", 17.3));
    EXPECT_TRUE(live(2, "09:00:40", 17.5, 2));
    EXPECT_TRUE(live(3, "09:03:05", 17.4));
    const chart::BarMap& bars = host->m_min1_bars;
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars.find(-1)->Time, "09:01");
    EXPECT_EQ(bars.find(-1)->tQ, 3);
    EXPECT_EQ(bars.find(-1)->High, 17.5f);
    EXPECT_EQ(bars.find(-2)->Time, "09:04");
    // The change is against the close of the bar before, 17.5, so it is -0.10 here.
    EXPECT_NEAR(bars.find(-2)->Change, 17.4 - 17.5, 1e-5);
    // A live trade not newer than the last is ignored; the same as a stored
    // record is merged.
    EXPECT_FALSE(live(3, "09:03:30", 17.9));
    // A stored record brings its fields as text. Its close of 17.9 is kept as a double, so the
    // exact comparison below holds.
    NameValue stored;
    stored.id = "9901";
    for (auto [k, v] : std::map<std::string, std::string>{{"seq", "3"},
                                                          {"time", "09:03:30"},
                                                          {"tP", "17.9"},
                                                          {"open", "17.4"},
                                                          {"high", "17.9"},
                                                          {"low", "17.4"},
                                                          {"tQ", "4"}})
        stored.set(k, v);
    EXPECT_TRUE(host->merge_minute_tick(&stored, 1));
    EXPECT_EQ(bars.find(-2)->Close, 17.9);
}

TEST_F(MinuteMerge, TheClosingMinuteAndAfterHours) {
    // The clock is set to 809, one minute before the close at 810. A trade at 13:30:00 would by
    // the usual rule be labelled 13:31 but is held at 13:30, and 13:30:20 joins the same bar.
    host->m_min_clock = 13 * 60 + 29;
    EXPECT_TRUE(live(1, "13:30:00", 17.3));
    EXPECT_EQ(host->m_min1_bars.find(-1)->Time, "13:30") << "not 13:31: the end of trading hours";
    EXPECT_TRUE(live(2, "13:30:20", 17.4));
    EXPECT_EQ(host->m_min1_bars.size(), 1u);
    EXPECT_FALSE(live(3, "13:31:05", 17.5));
    EXPECT_EQ(host->last_seq, 3) << "outside the hours the sequence still moves";
    // With this flag set, the kind of trade just refused at 13:31:05 makes a second bar.
    host->m_mark_ext = true;
    EXPECT_TRUE(live(4, "13:31:05", 17.5));
    EXPECT_EQ(host->m_min1_bars.size(), 2u);
}

TEST_F(MinuteMerge, MalformedTimesAreSkippedAndTheWalkEndsAtMidnight) {
    // Hours, minutes and seconds need two digits each, and only digits; a time that breaks this
    // makes no bar and is logged.
    EXPECT_FALSE(live(1, "9:0:5", 17.3));
    EXPECT_FALSE(live(2, "09:0x:05", 17.3));
    EXPECT_TRUE(host->m_min1_bars.empty());
    EXPECT_NE(log_text(host).find(" merge_minute_tick, bad time= 9:0:5"), std::string::npos);
    host->m_mark_ext = true;
    EXPECT_TRUE(live(3, "23:59:30", 17.3));
    // The last minute of the day ends at 1440. The second trade in that minute must not push the
    // clock further, since no later label exists.
    EXPECT_EQ(host->m_min_clock, 24 * 60);
    EXPECT_TRUE(live(4, "23:59:50", 17.4));
    EXPECT_LE(host->m_min_clock, 24 * 60);
}

TEST_F(MinuteMerge, WhenTheHistoryHoldsTodayTradesGoOnAfterItsNewestBar) {
    // The one-minute history already has today up to 10:30.
    auto history = [&](int key, const char* time, double close) {
        chart::Data_Base& b = host->m_min1_bars[key];
        b.seq = key;
        b.Date = t_date;
        b.Time = time;
        b.Open = b.High = b.Low = b.Close = close;
    };
    history(1, "10:29", 17.1);
    history(0, "10:30", 17.2);
    // Must come after the history is filled, since the walk continues from its newest bar. The bar
    // 10:30 already covers 10:29:30, so that trade is refused, and 10:30:05 opens 10:31.
    host->start_minute_walk_after_history();
    EXPECT_FALSE(live(1, "10:29:30", 17.9)) << "already in the history";
    EXPECT_EQ(host->m_min1_bars.size(), 2u);
    EXPECT_TRUE(live(2, "10:30:05", 17.4));
    ASSERT_TRUE(host->m_min1_bars.contains(-1));
    EXPECT_EQ(host->m_min1_bars.find(-1)->Time, "10:31");
    EXPECT_NEAR(host->m_min1_bars.find(-1)->Change, 17.4 - 17.2, 1e-5) << "against the history's newest close";
    EXPECT_EQ(host->m_min1_bars.find(0)->Close, 17.2);
}

// ---------------------------------------------------------------- price labels

TEST_F(Live, PriceLabelsAgainstLimitsAndTheReference) {
    show_day_bars();  // yClose 17.20, Up 18.90, Dn 15.50
    struct Row {
        const char* name;
        double close, change;
        const char* updn;
        TColor font, back;
    };
    // A close on a limit gives white letters on a red or green ground. Otherwise the sign of the
    // change picks the letter colour, the arrow replaces the minus sign, and zero has no arrow.
    const Row rows[] = {
            {"limit up", 18.9, 1.7, "▲1.70", clWhite, clRed},
            {"limit down", 15.5, -1.7, "▼1.70", clWhite, clGreen},
            {"up", 17.5, 0.3, "▲0.30", clRed, clBtnHighlight},
            {"unchanged", 17.2, 0, "0.00", clBlack, clBtnHighlight},
            {"down", 17.0, -0.2, "▼0.20", clGreen, clBtnHighlight},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        chart::Data_Base bar;
        bar.Open = 17.2;
        bar.High = 18.9;
        bar.Low = 15.5;
        bar.Close = row.close;
        bar.Change = row.change;
        bar.tQ = 1234;
        host->show_bar_info(bar);
        EXPECT_EQ(host->lblUpDn->Caption(), row.updn);
        EXPECT_EQ(host->lblUpDn->Font()->Color, row.font);
        EXPECT_EQ(host->lblUpDn->Color(), row.back);
        EXPECT_EQ(host->lblPr->Font()->Color, row.font);
        // Each label is judged by its own price: the high is 18.9 in every row, so its ground
        // stays red even when the close is limit down.
        EXPECT_EQ(host->lblHigh->Color(), clRed) << "the high is the limit up";
        EXPECT_EQ(host->lblQty->Caption(), "1234");
    }
    // Only the close is filled in. That alone is not enough for a price, so the label stays blank.
    chart::Data_Base none;
    none.Close = 17.2;
    host->show_bar_info(none);
    EXPECT_EQ(host->lblPr->Caption(), "");
    show_day_bars("1000");
    chart::Data_Base index;
    index.Open = index.Close = index.High = index.Low = 18000;
    // An index shows its quantity with two decimals, 3456.5 as "3456.50", where the stock above
    // showed a whole number.
    index.tQ = 3456.5;
    host->show_bar_info(index);
    EXPECT_EQ(host->lblQty->Caption(), "3456.50");
}

}  // namespace
