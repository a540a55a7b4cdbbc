// The trade totals store and the price-volume store.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "core/GVar.h"
#include "stores/Dealed_Tick.h"
#include "stores/MinTick.h"
#include "stores/StockBase.h"
#include "stores/StockOther.h"
#include "stores/StockQP.h"
#include "stores_fixture.h"

namespace {

// Builds a trade whose figures all follow from price and volume, yet differ from one another, so a
// check shows which field was copied. Price 100 and volume 2 give totQ 20, high 101, low 99, open
// 99.5, bid 99.9 and ask 100.1.
Dealed_Tick tick(int seq, float price, int volume, const std::string& time = "09:30:00") {
    Dealed_Tick t;
    t.seq = seq;
    t.tP = price;
    t.tQ = volume;
    t.totQ = volume * 10;
    t.high = price + 1;
    t.low = price - 1;
    t.open = price - 0.5f;
    t.bP = price - 0.1f;
    t.sP = price + 0.1f;
    t.buyPowerQ = 3;
    t.time = time;
    return t;
}

// Registers four ids with market types 1, 2, 7 and 3, because clearing by market depends on the
// type in StockBase. The log file is not emptied here, so tests look for lines in it and do not
// compare it whole.
class TradeTotals : public ::testing::Test {
protected:
    void SetUp() override {
        storetest::reset_stores();
        // Spelling out the first std::pair lets the element type of the list be deduced; the plain
        // braces after it are converted to that type.
        for (const auto& [id, mt] : {std::pair{"2330", "1"}, {"6488", "2"}, {"6999", "7"}, {"TXFE5", "3"}})
            MyStockBase::instance()->insert_data(storetest::record({{"stock_id", id}, {"MT", mt}}), 0);
    }
    StockOther& other = *MyStockOther::instance();
};

// The serial decides what set() takes. A higher one copies flags and figures, an equal one the
// figures alone, and a lower one nothing. The record is updated in place, so rec sees each change.
TEST_F(TradeTotals, NewerTradesCopyFlagsEqualOnesOnlyFigures) {
    Dealed_Tick t = tick(5, 100, 2);
    t.supMatch = 1;
    other.set("2330", &t);
    Dealed_Tick* rec = other.get_tick("2330");
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->supMatch, 1);
    EXPECT_EQ(rec->tP, 100);
    EXPECT_EQ(rec->open, 99.5f);
    EXPECT_EQ(rec->buyPowerQ, 3);
    EXPECT_EQ(rec->time, "09:30:00");

    Dealed_Tick same = tick(5, 101, 4);
    same.supMatch = 0;
    other.set("2330", &same);
    EXPECT_EQ(rec->supMatch, 1) << "an equal serial keeps the flags";
    EXPECT_EQ(rec->tP, 101);

    Dealed_Tick older = tick(4, 90, 9);
    other.set("2330", &older);
    EXPECT_EQ(rec->tP, 101);
    EXPECT_EQ(rec->seq, 5);

    // A price of 0 creates no record, and a null trade is tolerated.
    Dealed_Tick zero = tick(6, 0, 1);
    other.set("1101", &zero);
    EXPECT_EQ(other.get_tick("1101"), nullptr);
    other.set("2330", nullptr);
}

// The two special serials are markers, not positions in the sequence. They send the trade to a
// record of its own, keyed by the id followed by 99999 or 99998, so 2330 keeps its price of 100.
// The special record's serial stays 0; the fixed-price one takes totQ, the odd-share one leaves it
// at 0.
TEST_F(TradeTotals, FixedPriceAndOddShareTradesLiveApart) {
    Dealed_Tick regular = tick(3, 100, 2);
    other.set("2330", &regular);
    Dealed_Tick fixed = tick(SEQ_FIXED_PRICE, 99, 7), odd = tick(SEQ_ODD_SHARE, 98, 150);
    other.set("2330", &fixed);
    other.set("2330", &odd);

    Dealed_Tick* f = other.get_tick("233099999");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->tQ, 7);
    EXPECT_EQ(f->totQ, 70);
    EXPECT_EQ(f->tP, 99);
    EXPECT_EQ(f->seq, 0);
    Dealed_Tick* o = other.get_tick("233099998");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->tQ, 150);
    EXPECT_EQ(o->bP, 97.9f);
    EXPECT_EQ(o->totQ, 0);
    EXPECT_EQ(other.get_tick("2330")->tP, 100);

    const std::string log = storetest::read_text(other.log_path());
    EXPECT_NE(log.find(" set, id= 2330 (99999) tQ= 7, tP= 99.00\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" set, id= 2330 (99998) tQ= 150, tP= 98.00, bP= 97.90, sP= 98.10\n"), std::string::npos);
}

// For an index the highest high and lowest low seen are kept: 105 and 95 survive the later 103 and
// 97. A low of 0 counts as no figure; otherwise it would win as the minimum for the rest of the
// day.
TEST_F(TradeTotals, IndexIdsKeepTheDaysExtremes) {
    Dealed_Tick a = tick(1, 100, 1);
    a.high = 105;
    a.low = 95;
    other.set("DJII", &a);
    Dealed_Tick b = tick(2, 101, 1);
    b.high = 103;
    b.low = 97;
    other.set("DJII", &b);
    Dealed_Tick c = tick(3, 101, 1);
    c.low = 0;
    other.set("DJII", &c);
    EXPECT_EQ(other.get_tick("DJII")->high, 105);
    EXPECT_EQ(other.get_tick("DJII")->low, 95);

    other.set("2330", &a);
    other.set("2330", &b);
    EXPECT_EQ(other.get_tick("2330")->high, 103) << "other ids take the record's figures";
}

// The reference price is tP minus UpDn, here 17000 - 100 = 16900. The range is (17100 - 16900) *
// 100 / 16900, about 1.18 percent, and the change 100 * 100 / 16900, about 0.59 percent.
TEST_F(TradeTotals, ReplayedTicksSetTheOpenAndPercentages) {
    Min_Tick m;
    m.seq = 1;
    m.tP = 17000;
    m.UpDn = 100;
    m.open = 16950;
    m.high = 17100;
    m.low = 16900;
    other.setNV("1000", &m);
    Dealed_Tick* idx = other.get_tick("1000");
    ASSERT_NE(idx, nullptr);
    EXPECT_EQ(idx->open, 17000) << "a main index opens at its first price";
    EXPECT_NEAR(idx->rangePct, 200.0 * 100 / 16900, 1e-3);
    EXPECT_NEAR(idx->UpDnPct, 100.0 * 100 / 16900, 1e-3);
    m.seq = 2;
    m.tP = 17050;
    other.setNV("1000", &m);
    EXPECT_EQ(idx->open, 17000);

    // An ordinary stock takes the open carried by the tick, 16950, where the main index used its
    // first price.
    other.setNV("2330", &m);
    EXPECT_EQ(other.get_tick("2330")->open, 16950);
    m.seq = 2;
    m.tP = 55;
    // setNV is stricter than set() here, which would still have copied the figures for an equal
    // serial.
    other.setNV("2330", &m);
    EXPECT_EQ(other.get_tick("2330")->tP, 17050) << "an equal serial is ignored by setNV";

    // Price 50 with a change of 50 makes the reference 0. Dividing by it is avoided, so the
    // percentages worked out from 17050 - 100 = 16950 remain.
    Min_Tick flat;
    flat.seq = 3;
    flat.tP = 50;
    flat.UpDn = 50;
    other.setNV("2330", &flat);
    EXPECT_NEAR(other.get_tick("2330")->UpDnPct, 100.0 * 100 / 16950, 1e-3) << "reference 0 keeps percentages";
    other.setNV("", &flat);
    EXPECT_EQ(other.get_tick(""), nullptr);
}

// reset() clears the serial, flag and time but keeps the totals and quotes. With the serial at 0
// any positive one counts as newer again, and a low of 999999 is there to be undercut by the first
// real one.
TEST_F(TradeTotals, ResetKeepsTotalsAndSetsTheLowToReopen) {
    Dealed_Tick t = tick(9, 100, 2);
    t.testMatch = 1;
    other.set("2330", &t);
    other.reset("2330");
    Dealed_Tick* rec = other.get_tick("2330");
    EXPECT_EQ(rec->low, 999999);
    EXPECT_EQ(rec->totQ, 20);
    EXPECT_EQ(rec->seq, 0);
    EXPECT_EQ(rec->testMatch, 0);
    EXPECT_EQ(rec->time, "");
    EXPECT_EQ(rec->bP, 99.9f);
    other.reset("nothing");
}

// Setting a flag also moves the serial to that of the trade passed in, even backwards. Without a
// trade the serial stays and is logged as -1. After the step from 9 to 4, serials 5 to 9 would
// count as newer for set() once more. An unknown id gets no record.
TEST_F(TradeTotals, MatchFlagsMoveTheSerial) {
    Dealed_Tick t = tick(9, 100, 2);
    other.set("2330", &t);
    other.setSupMatch("2330", nullptr);
    EXPECT_EQ(other.get_tick("2330")->supMatch, 1);
    EXPECT_EQ(other.get_tick("2330")->seq, 9);
    Dealed_Tick earlier = tick(4, 0, 0);
    other.setTestMatch("2330", &earlier);
    EXPECT_EQ(other.get_tick("2330")->testMatch, 1);
    EXPECT_EQ(other.get_tick("2330")->seq, 4) << "taken even when smaller";
    other.setSupMatch("9999", &t);
    EXPECT_EQ(other.get_tick("9999"), nullptr);
    const std::string log = storetest::read_text(other.log_path());
    EXPECT_NE(log.find(" setSupMatch, id= 2330, pSeq= 9, cSeq= -1\n"), std::string::npos);
    EXPECT_NE(log.find(" setTestMatch, id= 2330, pSeq= 9, cSeq= 4\n"), std::string::npos);
}

// FO covers market type 3, and TO covers types 1 and 2. Both zero the records but keep them, so
// get_tick() still returns a pointer. An unknown code changes nothing, and the empty code removes
// the records altogether, including the separate fixed-price one that FO left alone.
TEST_F(TradeTotals, ClearByMarketType) {
    for (const char* id : {"2330", "6488", "6999", "TXFE5"}) {
        Dealed_Tick t = tick(1, 50, 1);
        other.set(id, &t);
    }
    Dealed_Tick fixed = tick(SEQ_FIXED_PRICE, 50, 1);
    other.set("TXFE5", &fixed);

    other.clear_data("FO");
    EXPECT_EQ(other.get_tick("TXFE5")->tP, 0);
    EXPECT_EQ(other.get_tick("TXFE599999")->tP, 50);
    EXPECT_EQ(other.get_tick("2330")->tP, 50);
    other.clear_data("TO");
    EXPECT_EQ(other.get_tick("2330")->tP, 0);
    EXPECT_EQ(other.get_tick("6488")->tP, 0);
    EXPECT_EQ(other.get_tick("6999")->tP, 50);
    other.clear_data("XX");
    EXPECT_EQ(other.get_tick("6999")->tP, 50);
    other.clear_data("");
    EXPECT_EQ(other.get_tick("6999"), nullptr);
    EXPECT_EQ(other.get_tick("TXFE599999"), nullptr);
}

// A trial match at or after 13:25 switches on logging of the trades that follow. The ordinary
// trade at 13:25:10 comes before the switch; the trial at 13:25:20 sets it, so the trade at
// 13:30:00 is logged.
TEST_F(TradeTotals, ClosingCallLogsTradesUntilTheDayIsCleared) {
    const std::string path = other.log_path();
    Dealed_Tick before = tick(1, 100, 1, "13:25:10");
    other.set("2330", &before);
    Dealed_Tick trial = tick(2, 100, 1, "13:25:20");
    trial.testMatch = 1;
    other.set("2330", &trial);
    ASSERT_TRUE(other.end_log());
    Dealed_Tick after = tick(3, 101, 5, "13:30:00");
    other.set("2330", &after);
    EXPECT_NE(storetest::read_text(path).find(" set, id= 2330 (end) tQ= 5, totQ= 50, tP= 101.00\n"), std::string::npos);

    // The daily switch clears the day: the next day's trades are not logged.
    other.clear_data("");
    EXPECT_FALSE(other.end_log());
    // The file already holds earlier lines, so an unchanged size is what shows that nothing was
    // written.
    const std::size_t size = storetest::read_text(path).size();
    Dealed_Tick next_day = tick(1, 102, 1, "09:00:01");
    other.set("2330", &next_day);
    EXPECT_EQ(storetest::read_text(path).size(), size);

    // A trial match before 13:25 does not start it.
    Dealed_Tick opening = tick(2, 102, 1, "09:00:05");
    opening.testMatch = 1;
    other.set("2330", &opening);
    EXPECT_FALSE(other.end_log());
}

// Inherits the SetUp with the four registered ids, whose market types clear_data needs for this
// store too.
class PriceVolume : public TradeTotals {
protected:
    StockQP& qp = *MyStockQP::instance();
};

// Volume is added to the row of its price if the serial is newer: 5 and 3 at price 100 make 8 in
// one row, and 100.5 opens a second. A refused trade must leave the serial alone as well, or the
// prices 0 and -1 with serials 10 and 11 would block later trades.
TEST_F(PriceVolume, VolumesAddUpPerPriceForNewerSerials) {
    qp.set("2330", 100, 5, 1);
    QP_Base* r = qp.get("2330");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->priceCnt, 1);
    qp.set("2330", 100, 3, 2);
    EXPECT_EQ(r->qtyByPrice.at(100), 8);
    EXPECT_EQ(r->priceCnt, 1);
    qp.set("2330", 100.5f, 2, 3);
    EXPECT_EQ(r->priceCnt, 2);
    qp.set("2330", 101, 9, 3);  // same serial
    qp.set("2330", 99, 9, 2);   // older serial
    qp.set("2330", 98, 9, SEQ_FIXED_PRICE);
    qp.set("2330", 0, 9, 10);
    qp.set("2330", -1, 9, 11);
    EXPECT_EQ(r->priceCnt, 2);
    EXPECT_EQ(r->seq, 3);
    // Rows run from the lowest price up, so the first one is 100.
    EXPECT_EQ(r->qtyByPrice.begin()->first, 100);
}

// Each volume fits an int but the sum of 3000000000 is above 2147483647, so the row total has to
// be 64 bits wide.
TEST_F(PriceVolume, DayVolumesAtOnePricePassTwoToThe31) {
    for (int i = 1; i <= 3; ++i) qp.set("TXFE5", 17000, 1000000000, i);
    EXPECT_EQ(qp.get("TXFE5")->qtyByPrice.at(17000), 3000000000LL);
}

// Checks the map against std::map as the model, both for the answer of each add() and for the
// final contents.
TEST(PriceVolumeMapTest, MatchesAnOrderedMapUnderWalksAndJumps) {
    // Small steps around the previous price, jumps across the book and
    // returns to the lowest and highest rows.
    PriceVolumeMap rows;
    std::map<float, int64_t> expected;
    std::mt19937 rng(7);
    int step = 200;
    for (int i = 0; i < 5000; ++i) {
        const unsigned r = rng() % 20;
        // Three draws in twenty jump: to a random step, to the lowest price or to the highest. The
        // rest move by -2 to 2 steps and stop at 1. A price times 20 gives back its step, 10.0
        // becoming 200.
        if (r == 0)
            step = static_cast<int>(rng() % 400);
        else if (r == 1)
            step = expected.empty() ? step : static_cast<int>(expected.begin()->first * 20);
        else if (r == 2)
            step = expected.empty() ? step : static_cast<int>(expected.rbegin()->first * 20);
        else
            step = std::max(1, step + static_cast<int>(rng() % 5) - 2);
        // Computing the price from a whole step, and not by adding 0.05 repeatedly, gives the same
        // float for the same step, which a map keyed by float needs.
        const float price = static_cast<float>(step) * 0.05f;
        const bool is_new = expected.find(price) == expected.end();
        // add() returns true when it opened a new row. The volume differs for each trade, so an
        // amount booked to the wrong price shows up in the totals.
        ASSERT_EQ(rows.add(price, i + 1), is_new) << "trade " << i << " at " << price;
        expected[price] += i + 1;
    }
    ASSERT_EQ(rows.size(), expected.size());
    // Walks both in step, so this also checks that the rows come in ascending order.
    auto it = rows.begin();
    for (const auto& [price, volume] : expected) {
        EXPECT_EQ(it->first, price);
        EXPECT_EQ(it->second, volume);
        ++it;
    }
}

// reset() removes the record, while a clear by market keeps it and empties its rows. Either way
// the old serial 10 must be forgotten, or the trades with serial 1 that follow would be refused as
// older.
TEST_F(PriceVolume, ResetAndClear) {
    qp.set("2330", 100, 5, 10);
    qp.reset("2330");
    EXPECT_EQ(qp.get("2330"), nullptr);
    qp.set("2330", 100, 5, 1);
    EXPECT_EQ(qp.get("2330")->seq, 1) << "a fresh record takes any serial";

    for (const char* id : {"6488", "6999", "TXFE5"}) qp.set(id, 50, 1, 10);
    qp.clear_data("FO");
    EXPECT_EQ(qp.get("TXFE5")->priceCnt, 0);
    EXPECT_EQ(qp.get("6488")->priceCnt, 1);
    qp.set("TXFE5", 50, 1, 1);
    EXPECT_EQ(qp.get("TXFE5")->priceCnt, 1) << "emptied records take the next trade";
    qp.clear_data("TO");
    EXPECT_EQ(qp.get("2330")->priceCnt, 0);
    EXPECT_EQ(qp.get("6488")->priceCnt, 0);
    EXPECT_EQ(qp.get("6999")->priceCnt, 1);
    qp.clear_data("");
    EXPECT_EQ(qp.get("6999"), nullptr);
}

TEST(PriceVolumeLog, LogsAcceptedTradesOnly) {
    // Set before the store is constructed, with a store of its own, so that the log is open from
    // the start; the shared store may already exist without one.
    MyGVar::instance()->set("DEBUG_QP", "Y");
    StockQP qp;
    ASSERT_GE(qp.log_handle(), 0);
    qp.set("2330", 100, 5, 2);
    // Logging comes before the check of the serial, so a repeat is written although it adds no
    // volume. The special serial and the price of 0 are turned away earlier and leave no line.
    qp.set("2330", 100, 5, 2);
    qp.set("2330", 100, 5, SEQ_ODD_SHARE);
    qp.set("2330", 0, 5, 3);
    const std::string log = storetest::read_text(qp.log_path());
    const std::string line = " set, id= 2330, seq= 2, pp= 100.00, qq= 5\n";
    const std::size_t first = log.find(line);
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_NE(log.find(line, first + 1), std::string::npos) << "the ignored repeat is logged too";
    EXPECT_EQ(log.find("seq= 99998"), std::string::npos);
    EXPECT_EQ(log.find("seq= 3"), std::string::npos);
    // The setting is process-wide and would otherwise stay on for later tests.
    MyGVar::instance()->set("DEBUG_QP", "");
}

}  // namespace
