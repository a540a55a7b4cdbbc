// The minute and second tick store.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/GVar.h"
#include "core/NameValue.h"
#include "stores/Dealed_Tick.h"
#include "stores/MinTick.h"
#include "stores/StockBase.h"
#include "stores_fixture.h"
#include "support/test_home.h"

namespace {

// Builds a real-time trade with bid and ask 0.05 around the price. A total of 0 means not given
// and takes the trade's own volume, as for the first trade of a day.
Dealed_Tick trade(int seq, const std::string& time, float price, int volume, int total = 0) {
    Dealed_Tick t;
    t.seq = seq;
    t.time = time;
    t.tP = price;
    t.bP = price - 0.05f;
    t.sP = price + 0.05f;
    t.tQ = volume;
    t.totQ = total == 0 ? volume : total;
    return t;
}

// Builds a replayed tick for setNV. Its volume serves as the day total too, and the second is
// fixed at 1.
Min_Tick bar(int seq, int hour, int min, float price, int volume = 1) {
    Min_Tick m;
    m.seq = seq;
    m.hour = hour;
    m.min = min;
    m.sec = 1;
    m.tP = price;
    m.tQ = volume;
    m.totQ = volume;
    return m;
}

// The store reads its settings when it is made, so SetUp clears them and the tests set theirs
// before making a MinTick.
class MinTickTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::clear_test_home();
        storetest::reset_stores();
        for (const char* key : {"MAIN_ST", "MAIN_ET", "TO_TIME_ST", "TO_TIME_ED", "DEBUG_MINTICK"})
            MyGVar::instance()->set(key, "");
    }
    // Files the basic record that setNV looks up for the market and the reference price. Pass an
    // empty y_close for a stock without a reference price; more carries additional pairs such as
    // the session slots.
    void basic(const std::string& id, const std::string& mt, const std::string& y_close = "10",
               std::initializer_list<std::pair<std::string, std::string>> more = {}) {
        NameValue* r = storetest::record({{"stock_id", id}, {"MT", mt}, {"yClose", y_close}});
        for (const auto& [k, v] : more) r->set(k, v);
        MyStockBase::instance()->insert_data(r, 0);
    }
    // Finds a minute by its index, hours x 60 + minutes, so 09:01 is 541. The result points into
    // the store and is null when the id or the minute is missing.
    const Min_Tick* minute(MinTick& store, const std::string& id, int index) {
        const MinMap* m = store.get(id);
        if (!m) return nullptr;
        auto it = m->find(index);
        return it == m->end() ? nullptr : &it->second;
    }
};

// Slots are a quarter of an hour, counted from midnight. The start is rounded down and the end up:
// 08:50 is minute 530 and gives 35, 13:40 is minute 820 and gives 55. An end before the start
// belongs to the next day, so 05:00 becomes 20 + 96 = 116. Empty settings mean 09:00 to 13:30.
TEST_F(MinTickTest, TradingSlotsComeFromTheSettings) {
    struct {
        const char* st;
        const char* et;
        int start;
        int end;
    } cases[] = {{"", "", 36, 54}, {"08:50", "13:40", 35, 55}, {"09:00", "13:30", 36, 54}, {"15:00", "05:00", 60, 116}};
    for (const auto& c : cases) {
        MyGVar::instance()->set("MAIN_ST", c.st);
        MyGVar::instance()->set("MAIN_ET", c.et);
        // Emptied for each row, because making the store writes the start slot here when MAIN_ST
        // is set, and leaves it alone otherwise.
        MyGVar::instance()->set("TO_TIME_ST", "");
        MinTick store;
        EXPECT_EQ(store.get_start_slot(), c.start) << c.st;
        EXPECT_EQ(store.get_end_slot(), c.end) << c.et;
        EXPECT_EQ(MyGVar::instance()->get("TO_TIME_ST"), *c.st ? std::to_string(c.start) : "") << c.st;
    }
    // 23:50 would be slot 95, but so late a start is not accepted and the default of 36 is used.
    MyGVar::instance()->set("MAIN_ST", "23:50");
    MinTick late;
    EXPECT_EQ(late.get_start_slot(), 36);
}

TEST_F(MinTickTest, ReplayedTicksMustFallInsideTheMarketsWindow) {
    // Written before the store is made. The entry gives the GDF product its longer session, up to
    // 16:20.
    storetest::write_home_file("ini/ext_future.ini", "GDF=1\r\n");
    MinTick store;
    basic("2330", "1");
    basic("6999", "7", "");
    basic("TXFE5", "3");
    basic("TWNE5", "3");
    basic("GDFE5", "3");
    basic("MXFE5/F5", "3", "");
    struct {
        const char* id;
        int hour;
        int min;
        bool accepted;
    } cases[] = {
            {"2330", 9, 0, true},     {"2330", 13, 35, true},   {"2330", 8, 59, false},   {"2330", 13, 36, false},
            {"6999", 9, 0, true},     {"6999", 15, 5, true},    {"6999", 15, 6, false},   {"TXFE5", 8, 45, true},
            {"TXFE5", 13, 50, true},  {"TXFE5", 13, 51, false}, {"TXFE5", 8, 44, false},  {"TWNE5", 14, 20, true},
            {"TWNE5", 14, 21, false}, {"GDFE5", 16, 20, true},  {"GDFE5", 16, 21, false}, {"2330", 24, 0, false},
            {"2330", 10, 60, false},
    };
    int seq = 1;
    for (const auto& c : cases) {
        Min_Tick m = bar(seq++, c.hour, c.min, 12.5f);
        // The table brackets each window with its first or last accepted minute and the one next
        // to it: market 1 runs from 09:00 to 13:35, market 7 to 15:05, market 3 from 08:45 to
        // 13:50, TWN to 14:20. 10:60 would have index 660, which is inside the window, so it has
        // to be refused for its minute value.
        store.setNV(c.id, m, 0);
        EXPECT_EQ(minute(store, c.id, c.hour * 60 + c.min) != nullptr, c.accepted)
                << c.id << " " << c.hour << ":" << c.min;
    }
    // Without a reference price only emerging stocks and spreads are taken.
    basic("1101", "1", "");
    Min_Tick m = bar(seq++, 10, 0, 30);
    EXPECT_FALSE(store.setNV("1101", m, 0));
    EXPECT_EQ(store.get("1101"), nullptr);
    // No basic record exists for this id, so there is neither a market nor a reference price to
    // check against.
    Min_Tick unknown = bar(seq++, 10, 0, 30);
    EXPECT_FALSE(store.setNV("0000", unknown, 0));
}

// Unlike setNV, set takes the market as an argument and here needs neither a basic record nor a
// time window: 08:30 is filed as minute 510 and 14:00 as 840. A null trade returns false.
TEST_F(MinTickTest, RealTimeTradesAreFiledWhateverTheTime) {
    MinTick store;
    Dealed_Tick early = trade(1, "08:30:00", 10, 1), late = trade(2, "14:00:00", 10, 1);
    store.set("2330", &early, "1");
    store.set("2330", &late, "1");
    EXPECT_NE(minute(store, "2330", 510), nullptr);
    EXPECT_NE(minute(store, "2330", 840), nullptr);
    EXPECT_FALSE(store.set("2330", nullptr, "1"));
}

TEST_F(MinTickTest, WindowsAcrossMidnightKeepTimeOrder) {
    MinTick store;
    // The slots give the session in quarter hours: 84 is 21:00 and 120 is 06:00 of the next day.
    // Minutes after midnight get 1440 added, so 00:30 becomes 1470 and sorts after 22:00 at 1320.
    // 07:00 would be 1860, past the end at 1800, and is refused.
    basic("DJII", "6", "100", {{"st_idx", "84"}, {"ed_idx", "120"}});
    Min_Tick evening = bar(1, 22, 0, 101), night = bar(2, 0, 30, 102), morning = bar(3, 7, 0, 103);
    store.setNV("DJII", evening, 0);
    store.setNV("DJII", night, 0);
    EXPECT_FALSE(store.setNV("DJII", morning, 0));
    const MinMap* m = store.get("DJII");
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->size(), 2u);
    EXPECT_EQ(m->begin()->first, 1320);
    EXPECT_EQ(m->rbegin()->first, 1470);
    EXPECT_EQ(store.get_stat("DJII", "MaxLoc"), 1470);

    Dealed_Tick t = trade(4, "22:00:00", 104, 1);
    EXPECT_FALSE(store.set("NOREC", &t, "6")) << "a foreign index needs its basic data";
}

// The closing record of an index comes with the time 99:99, which must become a real minute before
// it is filed: 13:35 for a replayed tick, 13:30:01 for a real-time one.
TEST_F(MinTickTest, IndexRecordsAtTheCloseAndTheirReferencePrice) {
    MinTick store;
    basic("1000", "8", "");
    Min_Tick close = bar(1, 99, 99, 17500, 300);
    close.UpDn = 100;
    store.setNV("1000", close, 0);
    // setNV takes the tick by reference and corrects the caller's copy, so the new time shows
    // here.
    EXPECT_EQ(close.hour, 13);
    EXPECT_EQ(close.min, 35);
    // The basic record had no reference price; it is worked out as price less change, 17500 - 100,
    // and stored with two decimals.
    EXPECT_EQ(MyStockBase::instance()->get_value("1000", "yClose"), "17400.00");
    const Min_Tick* filed = minute(store, "1000", 13 * 60 + 35);
    ASSERT_NE(filed, nullptr);
    // The closing record brings no volume into its minute, although 300 was sent.
    EXPECT_EQ(filed->tQ, 0);

    basic("1001", "8", "");
    Dealed_Tick t = trade(2, "99:99:99", 500, 40);
    t.UpDn = 5;
    store.set("1001", &t, "8");
    filed = minute(store, "1001", 13 * 60 + 30);
    ASSERT_NE(filed, nullptr);
    EXPECT_EQ(filed->sec, 1);
    EXPECT_EQ(filed->tQ, 0);
    EXPECT_EQ(filed->totQ, 0);
    EXPECT_EQ(MyStockBase::instance()->get_value("1001", "yClose"), "495.00");
}

// Both ways in must refuse these serials. The stock has a basic record and 10:00 is inside its
// window, so the serial is the one reason left for a refusal.
TEST_F(MinTickTest, SpecialSerialsChangeNothing) {
    MinTick store;
    basic("2330", "1");
    for (int seq : {SEQ_FIXED_PRICE, SEQ_ODD_SHARE}) {
        Dealed_Tick t = trade(seq, "10:00:00", 10, 1);
        EXPECT_FALSE(store.set("2330", &t, "1"));
        Min_Tick m = bar(seq, 10, 0, 10);
        EXPECT_FALSE(store.setNV("2330", m, 0));
    }
    EXPECT_EQ(store.get("2330"), nullptr);
    EXPECT_EQ(store.get_stat("2330", "MxQ"), 0);
}

// The return value tells whether the trade set a new high or low for the day, not whether it was
// filed. The first trade sets both, 11 is a new high, 10 a new low; 10.2 lies between them and
// gives false, yet still counts in its minute.
TEST_F(MinTickTest, MinutesAggregateTradesInAnyOrder) {
    MinTick store;
    Dealed_Tick a = trade(1, "09:01:05", 10.5f, 3, 3), b = trade(2, "09:01:40", 11, 2, 5),
                c = trade(3, "09:00:10", 10, 4, 9), d = trade(4, "09:01:59", 10.2f, 1, 10);
    EXPECT_TRUE(store.set("2330", &a, "1"));
    EXPECT_TRUE(store.set("2330", &b, "1"));
    EXPECT_TRUE(store.set("2330", &c, "1")) << "an earlier minute with a new low";
    EXPECT_FALSE(store.set("2330", &d, "1"));

    const Min_Tick* m901 = minute(store, "2330", 541);
    ASSERT_NE(m901, nullptr);
    EXPECT_EQ(m901->open, 10.5f);
    EXPECT_EQ(m901->high, 11);
    EXPECT_EQ(m901->low, 10.2f);
    EXPECT_EQ(m901->tP, 10.2f);
    // The sum of the minute's own trades, 3 + 2 + 1. totQ is the day total carried by the last of
    // them.
    EXPECT_EQ(m901->tQ, 6);
    EXPECT_EQ(m901->totQ, 10);
    EXPECT_EQ(m901->seq, 4);
    EXPECT_EQ(m901->sec, 59);
    EXPECT_EQ(m901->hour, 9);
    EXPECT_EQ(m901->min, 1);
    ASSERT_TRUE(m901->secs);
    EXPECT_EQ(m901->secs->size(), 3u);

    const Min_Tick* m900 = minute(store, "2330", 540);
    ASSERT_NE(m900, nullptr);
    EXPECT_EQ(m900->tQ, 4);
    // MxQ is the largest volume of a minute, 6 against 4, and not of a single trade. MaxLoc and
    // MinLoc give the minutes of the day's high and low.
    EXPECT_EQ(store.get_stat("2330", "MxQ"), 6);
    EXPECT_EQ(store.get_stat("2330", "MaxVal"), 11);
    EXPECT_EQ(store.get_stat("2330", "MaxLoc"), 541);
    EXPECT_EQ(store.get_stat("2330", "MinVal"), 10);
    EXPECT_EQ(store.get_stat("2330", "MinLoc"), 540);
    EXPECT_EQ(store.get_stat("2330", "other"), 0);
}

// A trade is recognised by its serial. When it comes again with another volume, the minute changes
// by the difference: 5, then 8, then 6, where adding would have given 13 after the second.
TEST_F(MinTickTest, ResentTradesAreRecognisedAndCorrectTheVolume) {
    MinTick store;
    Dealed_Tick first = trade(7, "09:10:00", 20, 5, 5);
    EXPECT_TRUE(store.set("2330", &first, "1"));
    EXPECT_FALSE(store.set("2330", &first, "1")) << "the same trade again changes nothing";
    EXPECT_EQ(minute(store, "2330", 550)->tQ, 5);

    Dealed_Tick grown = trade(7, "09:10:00", 20, 8, 8);
    store.set("2330", &grown, "1");
    EXPECT_EQ(minute(store, "2330", 550)->tQ, 8);

    Dealed_Tick fell = trade(7, "09:10:00", 20, 6, 6);
    store.set("2330", &fell, "1");
    EXPECT_EQ(minute(store, "2330", 550)->tQ, 6) << "the minute stays the sum of its trades";
    EXPECT_EQ(minute(store, "2330", 550)->secs->size(), 1u);
}

// Serial 300 arrives last, so a search that relied on arrival order would miss serials. The totals
// still rise by one with each trade sent, up to 600.
TEST_F(MinTickTest, RepeatsAreRecognisedAlsoAfterSerialsCameOutOfOrder) {
    MinTick store;
    std::vector<Dealed_Tick> sent;
    int total = 0;
    // 1..600 with 300 held back and sent after 600, then everything again.
    for (int seq = 1; seq <= 600; ++seq) {
        if (seq == 300) continue;
        total += 1;
        sent.push_back(trade(seq, "09:20:00", 30, 1, total));
    }
    sent.push_back(trade(300, "09:20:00", 30, 1, ++total));
    for (const Dealed_Tick& t : sent) store.set("2330", &t, "1");
    // The price stays at 30, so no later trade sets a new high or low and false is expected in any
    // case. The volume of 600 checked below is what shows that no repeat was counted.
    for (const Dealed_Tick& t : sent) EXPECT_FALSE(store.set("2330", &t, "1")) << "repeat of " << t.seq;
    const Min_Tick* m = minute(store, "2330", 560);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->tQ, 600);
    EXPECT_EQ(m->secs->size(), 600u);
    EXPECT_EQ((*m->secs->begin())->seq, 1);
}

// Ticks belong to the minute of their own time, not to the minute being filed when they arrive,
// and are listed there by serial.
TEST_F(MinTickTest, EachMinuteListsItsOwnSecondTicksInSerialOrder) {
    MinTick store;
    // Collects the serials in the order the minute lists them; a minute that is absent or has no
    // second ticks gives an empty vector.
    const auto serials = [&](int index) {
        std::vector<int> seqs;
        const Min_Tick* m = minute(store, "2330", index);
        if (m && m->secs)
            for (const Sec_Tick* t : *m->secs) seqs.push_back(t->seq);
        return seqs;
    };
    struct Sent {
        int seq;
        const char* time;
    } sent[] = {
            {1, "09:00:01"}, {2, "09:00:02"}, {3, "09:01:00"}, {4, "09:00:59"},  // a late trade of 09:00
            {6, "09:02:00"}, {5, "09:02:01"},                                    // serials crossed in one minute
            {7, "09:02:02"}, {2, "09:00:03"},                                    // 2 re-sent with another second
    };
    int total = 0;
    for (const Sent& s : sent) {
        Dealed_Tick t = trade(s.seq, s.time, 10, 1, ++total);
        store.set("2330", &t, "1");
    }
    EXPECT_EQ(serials(540), (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(serials(541), (std::vector<int>{3}));
    EXPECT_EQ(serials(542), (std::vector<int>{5, 6, 7}));
    const Min_Tick* m900 = minute(store, "2330", 540);
    ASSERT_NE(m900, nullptr);
    // Serial 2 was sent first with second 2 and later with second 3. It is replaced in place, so
    // it appears once in the list and carries the later second.
    EXPECT_EQ(m900->secs->find(2)->sec, 3) << "the re-sent trade's values";
    EXPECT_EQ(m900->secs->find(3), nullptr);

    // A new day's minutes after a reset list only the new ticks.
    store.reset("2330");
    Dealed_Tick again = trade(9, "09:00:05", 10, 1, 1);
    store.set("2330", &again, "1");
    EXPECT_EQ(serials(540), (std::vector<int>{9}));
}

// The day total decides: 49,999 is still under the limit, 50,000 is not. From there on minutes
// keep adding volume, 100 + 1 + 1 = 102, but no second ticks are stored.
TEST_F(MinTickTest, SecondTicksStopAtFiftyThousandOfDayVolume) {
    MinTick store;
    Dealed_Tick t1 = trade(1, "09:00:01", 50, 100, 49999), t2 = trade(2, "09:00:02", 50, 1, 50000),
                t3 = trade(3, "09:00:03", 50, 1, 50001);
    store.set("2330", &t1, "1");
    store.set("2330", &t2, "1");
    store.set("2330", &t3, "1");
    const Min_Tick* m = minute(store, "2330", 540);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->secs->size(), 1u) << "the ticks filed before the limit stay";
    EXPECT_EQ(m->tQ, 102);
    EXPECT_EQ(m->totQ, 50001);
    // Over the limit a repeated trade is no longer recognised.
    store.set("2330", &t3, "1");
    // Recognising a repeat needs its stored second tick, and the third trade has none, so its
    // volume is added again.
    EXPECT_EQ(minute(store, "2330", 540)->tQ, 103);
}

// Both kinds do without second ticks, with different results for the volume. Futures add up
// whatever arrives, 2 + 2 = 4. Type 9 replaces the volume, so 7 followed by 3 leaves 3.
TEST_F(MinTickTest, FuturesAndTypeNineKeepNoSecondTicks) {
    MinTick store;
    Dealed_Tick f = trade(1, "09:00:01", 17000, 2, 2);
    store.set("TXFE5", &f, "3");
    store.set("TXFE5", &f, "3");
    const Min_Tick* m = minute(store, "TXFE5", 540);
    EXPECT_FALSE(m->secs);
    EXPECT_EQ(m->tQ, 4) << "without second ticks a repeat counts again";

    basic("2399", "9");
    Min_Tick a = bar(1, 9, 30, 50, 7), b = bar(2, 9, 30, 51, 3);
    store.setNV("2399", a, 0);
    store.setNV("2399", b, 0);
    m = minute(store, "2399", 570);
    EXPECT_FALSE(m->secs);
    EXPECT_EQ(m->tQ, 3) << "type 9 keeps the last trade's volume";
}

// A spread's price is the difference between two months and may be zero. The slash in the id is
// what lets it through; the same trade for a plain contract is refused and leaves no entry behind.
TEST_F(MinTickTest, SpreadsMayTradeAtZero) {
    MinTick store;
    Dealed_Tick spread = trade(1, "09:00:01", 0, 1), plain = trade(1, "09:00:01", 0, 1);
    store.set("MXFE5/F5", &spread, "3");
    EXPECT_NE(store.get("MXFE5/F5"), nullptr);
    EXPECT_FALSE(store.set("MXFE5", &plain, "3"));
    EXPECT_EQ(store.get("MXFE5"), nullptr);
}

// An id never seen gives 0, while one that was reset gives the starting values. Those lie beyond
// real prices, so the next trade becomes high and low at once, which is why the same trade returns
// true again after the reset.
TEST_F(MinTickTest, StatisticsAfterResetAndClear) {
    MinTick store;
    EXPECT_EQ(store.get_stat("2330", "MaxVal"), 0) << "never seen";
    Dealed_Tick t = trade(1, "09:01:00", 10.5f, 1);
    store.set("2330", &t, "1");
    EXPECT_EQ(store.get_stat("2330", "MaxVal"), 10.5f);
    EXPECT_EQ(store.get_stat("2330", "MinVal"), 10.5f);
    EXPECT_EQ(store.get_stat("2330", "MinLoc"), 541);

    store.reset("2330");
    EXPECT_EQ(store.get("2330"), nullptr);
    EXPECT_EQ(store.get_stat("2330", "MxQ"), 0);
    EXPECT_EQ(store.get_stat("2330", "MaxVal"), -999999);
    EXPECT_EQ(store.get_stat("2330", "MinVal"), 999999);
    EXPECT_EQ(store.get_stat("2330", "MaxLoc"), -1);
    EXPECT_EQ(store.get_stat("2330", "MinLoc"), -1);

    // A reset drops the second ticks too: the same trade is new again.
    EXPECT_TRUE(store.set("2330", &t, "1"));
    store.clear_data();
    EXPECT_EQ(store.get("2330"), nullptr);
    EXPECT_TRUE(store.set("2330", &t, "1"));
}

TEST_F(MinTickTest, MinuteAsNameValue) {
    Min_Tick m = bar(12, 9, 5, 12.3f, 40);
    m.sec = 7;
    // The caller owns the converted record, hence the unique_ptr. A null minute gives null.
    std::unique_ptr<NameValue> nv(MinTick::to_name_value(&m));
    EXPECT_EQ(nv->get("time"), "09:05:07");
    EXPECT_EQ(nv->get("seq"), "12");
    EXPECT_EQ(nv->get("tQ"), "40");
    // The price is a float written with 15 significant digits, so the nearest float to 12.3 shows
    // its tail here.
    EXPECT_EQ(nv->get("tP"), "12.3000001907349");
    EXPECT_EQ(MinTick::to_name_value(nullptr), nullptr);

    // Copies carry the figures, never the store's second ticks.
    m.secs.emplace();
    Min_Tick copy = m;
    EXPECT_FALSE(copy.secs);
    EXPECT_EQ(copy.tP, 12.3f);
    copy.clear();
    EXPECT_EQ(copy.tP, 0);
}

TEST_F(MinTickTest, DebugLogNamesTheRejectedTicks) {
    // Must be set before the store is made, as that is when the log is opened; the handle checked
    // below shows that it was.
    MyGVar::instance()->set("DEBUG_MINTICK", "y");
    MinTick store;
    ASSERT_GE(store.log_handle(), 0);
    basic("2330", "1");
    Min_Tick early = bar(1, 8, 59, 10);
    store.setNV("2330", early, 0);
    Dealed_Tick odd = trade(SEQ_ODD_SHARE, "09:00:00", 10, 1);
    store.set("2330", &odd, "1");
    // Read while the store still exists, so the lines must reach the file as they are logged and
    // not when the store goes away.
    const std::string log = storetest::read_text(store.log_path());
    EXPECT_NE(log.find(" ========= begin ============= "), std::string::npos);
    // tt is the index of the refused minute: 8 x 60 + 59 = 539, one before the opening at 540. The
    // trade with the special serial is logged with that serial instead of a time.
    EXPECT_NE(log.find(" (ERROR1)id= 2330, tt= 539, overD= false \n"), std::string::npos) << log;
    EXPECT_NE(log.find(" (ERROR-99999,99998)id= 2330, tSeq= 99998 \n"), std::string::npos) << log;
}

}  // namespace
