// The main-index records: minute tables and their growth figures, the open
// and close of the market, the slot figures, the index stocks, the feed-lag
// throttle and the server-clock correction.
#include "quote_fixture.h"

#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "stores/StockBase.h"
#include "stores/StockOther.h"
#include "stores/TseOtc_CV.h"

#include <gtest/gtest.h>

using namespace qtest;

namespace {

// A listed-market record: slot values 17000 + i, previous closes 16900 + i.
TSE_Main tse_record(const std::string& time, int serial = 1, double amount = 1.5e10, int buy_cnt = 100,
                    int buy_q = 2000) {
    TSE_Main m;
    m.SERIAL = serial;
    m.STOCK_ID = "999999";
    m.TIME_STAMP = time;
    m.TOT_AMT = amount;
    m.TRADE_QTY = 4000;
    m.TRADE_CNT = 800;
    for (int i = 0; i < 43; ++i) {
        m.SUB_INDEX[i] = 17000.0f + i;
        m.SUB_INDEX_YCLOSE[i] = 16900.0f + i;
    }
    m.ORDER_STATS[0] = {buy_cnt, 50, buy_q, 1500};
    return m;
}

OTC_Main otc_record(const std::string& time) {
    OTC_Main m;
    m.SERIAL = 1;
    m.STOCK_ID = "999998";
    m.TIME_STAMP = time;
    m.TOT_AMT = 1e9;
    for (int i = 0; i < 26; ++i) {
        m.SUB_INDEX[i] = 200.0f + i;
        m.SUB_INDEX_YCLOSE[i] = 190.0f + i;
    }
    return m;
}

const MarketCounts breadth = {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

}  // namespace

class MainIndex : public ::testing::Test {
protected:
    void SetUp() override {
        clean_stores();
        MyGVar::instance()->set("TSE_MAIN", "上市,加權,電子");
        MyGVar::instance()->set("OTC_MAIN", "上櫃,櫃買");
        MyGVar::instance()->set("MAIN_ST", "");
        MyGVar::instance()->set("MAIN_ET", "");
        MyGVar::instance()->set("INIT_MAIN_TSE", "");
        MyTseOtcCV::instance()->set_value("MIDX9999990", "TWA00");
        put_stock("TWA00", "8", "0.00");
        tick = std::make_unique<RtTick>();
        tick->tse.ready = tick->otc.ready = true;
    }
    NameValue* tse(const std::string& time, int mode = 0, int serial = 1, double amount = 1.5e10) {
        auto r = tse_record(time, serial, amount);
        return tick->set_msg(&r, breadth, mode);
    }
    std::unique_ptr<RtTick> tick;
};

TEST_F(MainIndex, SlotCountFollowsTheIndexListOfTheSettings) {
    EXPECT_EQ(tick->tseMainCnt(), 3) << "the label counts as an item";
    EXPECT_EQ(tick->otcMainCnt(), 2);
}

TEST_F(MainIndex, PreOpenRecordsAndTheOpeningReset) {
    EXPECT_EQ(tse("08:24:59"), nullptr);
    EXPECT_EQ(tick->tse.ref.get("0"), "");

    MyGVar::instance()->set("INIT_MAIN_TSE", "1");
    EXPECT_EQ(tse("08:40:00"), nullptr);
    EXPECT_EQ(MyStockBase::instance()->get_value("TWA00", "yClose"), "16900.00");
    EXPECT_EQ(tick->tse.ref.get("2"), "16902.00");
    EXPECT_EQ(MyGVar::instance()->get("INIT_MAIN_TSE"), "") << "applied once";

    EXPECT_EQ(tse("09:00:00"), nullptr);
    EXPECT_EQ(tick->tse.high.get("1"), "0");
    EXPECT_EQ(tick->tse.low.get("1"), "999999");
    EXPECT_EQ(tick->tse.open.get("1"), "0");

    NameValue* m = tse("09:00:05");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->id, "999999");
    EXPECT_EQ(m->get("tP1"), "17001.00");
    EXPECT_EQ(m->get("UpDn"), "100.00");
    EXPECT_EQ(m->get("totAmt"), "150.000000");
    EXPECT_EQ(m->get("tAmt"), "150.000000") << "the first minute counts the whole day so far";
    EXPECT_EQ(m->get("bQ"), m->get("buyQ"));
    EXPECT_EQ(m->get("Dcnt"), "9");
    EXPECT_EQ(tick->tse.open.get("1"), "17001.00");
    EXPECT_EQ(tick->tse.high.get("1"), "17001.00");
    EXPECT_EQ(tick->tse.low.get("1"), "17001.00");
    EXPECT_EQ(tick->sgSeqMap["999999"], 1);
    EXPECT_EQ(tick->get_seq("999999", 1, "tO"), "") << "not connected";
    EXPECT_EQ(tick->get_seq("999999", 1, "ref"), "16901.00");
    // The index stock of slot 0 took the minute.
    ASSERT_NE(MyStockOther::instance()->get_tick("TWA00"), nullptr);
}

TEST_F(MainIndex, RecordsOfOneMinuteShareTheirMessageAndTheGrowthIsFromThePreviousMinute) {
    NameValue* m0 = tse("10:00:10", 0, 1, 1.0e10);
    ASSERT_NE(m0, nullptr);
    NameValue* m1 = tse("10:01:00", 0, 2, 1.2e10);
    NameValue* m2 = tse("10:01:30", 0, 3, 1.5e10);
    ASSERT_NE(m1, nullptr);
    EXPECT_EQ(m1, m2) << "one message per minute, updated in place";
    EXPECT_EQ(m2->get("tickAmt"), "30.000000");
    EXPECT_EQ(m2->get("tAmt"), "50.000000");
    EXPECT_EQ(m2->get("seq"), "3");
    EXPECT_DOUBLE_EQ(tick->tse.maxAmt, 50);
    EXPECT_EQ(tick->get_seq("999999", 0, "mxQ"), "50.00");

    NameValue* gap = tse("10:05:00", 0, 4, 1.6e10);
    ASSERT_NE(gap, nullptr);
    EXPECT_EQ(gap->get("tAmt"), "160.000000") << "no 10:04 entry: cumulative again";
}

TEST_F(MainIndex, RatiosAndDifferencesOfTheOrderFigures) {
    auto r = tse_record("10:00:00", 1, 1e10, 0, 2000);
    r.TRADE_CNT = -5;
    r.ORDER_STATS[0].SELL_QTY = 2500;
    NameValue* m = tick->set_msg(&r, breadth, 0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->get("buyCnt"), "0");
    EXPECT_EQ(m->get("buyQ/buyC"), "0");
    EXPECT_EQ(m->get("tradeCnt"), "5");
    EXPECT_EQ(m->get("tradeQ/tradeC"), "0");
    EXPECT_EQ(m->get("buyQ-sellQ"), "500");
    EXPECT_EQ(m->get("sellQ/sellC"), "50.00");
}

TEST_F(MainIndex, ClosingRecordsMergeIntoTheLastMinuteTwiceAtMost) {
    TestForm f;
    tick->reg(&f, "");
    ASSERT_NE(tse("13:29:00", 0, 1, 1.0e10), nullptr);
    NameValue* last = tse("13:30:00", 0, 2, 1.1e10);
    ASSERT_NE(last, nullptr);
    server_now = "2026/12/28 13:30:05";
    auto close1 = tse_record("99:99:99", 3, 1.3e10);
    close1.SUB_INDEX[0] = 17100;
    NameValue* v1 = tick->set_msg(&close1, breadth, 9);
    EXPECT_EQ(v1, last);
    EXPECT_EQ(v1->get("time"), "13:30:00") << "the minute keeps its time";
    EXPECT_EQ(v1->get("tickAmt"), "20.000000");
    EXPECT_EQ(v1->get("tP0"), "17100.00");
    EXPECT_EQ(f.count("testMatch_end"), 1);

    auto close2 = tse_record("99:99:99", 4, 1.4e10);
    close2.SUB_INDEX[0] = 17200;
    close2.TRADE_QTY = 1;
    NameValue* v2 = tick->set_msg(&close2, breadth, 0);
    EXPECT_EQ(v2, last);
    EXPECT_EQ(v2->get("tP0"), "17200.00");
    EXPECT_EQ(v2->get("tradeQ"), "4000") << "the second closing record updates the index values only";
    EXPECT_EQ(tse("99:99:99", 0, 5), nullptr);

    server_now = "2026/12/28 13:40:00";
    EXPECT_EQ(tse("13:40:00"), nullptr);
}

TEST_F(MainIndex, FeedLagSetsTheBestFiveRatio) {
    tick->canSubScribe = 1;
    struct Case {
        std::string record, server;
        int ratio;
        bool adjust_ok;
    } cases[] = {
            {"10:00:00", "10:00:03", 1, true},   {"10:00:00", "10:00:07", 10, false},
            {"10:00:00", "10:00:20", 50, false}, {"10:00:00", "10:00:45", 1000, false},
            {"10:00:10", "10:00:00", 1, true},   {"13:25:00", "13:26:00", 1, true},
            {"08:59:59", "09:01:00", 1, true},
    };
    for (const auto& c : cases) {
        server_now = "2026/12/28 " + c.server;
        tse(c.record, 9);
        EXPECT_EQ(tick->bfDisR, c.ratio) << c.record << " at " << c.server;
        EXPECT_EQ(tick->adjustOK, c.adjust_ok) << c.record << " at " << c.server;
    }
    tick->canSubScribe = 0;
    server_now = "2026/12/28 10:00:45";
    tse("10:00:00", 9);
    EXPECT_EQ(tick->bfDisR, 1000);
    EXPECT_TRUE(tick->adjustOK) << "the clock permission moves only while subscribing is on";
    tse("10:00:00", 0);
    server_now = "2026/12/28 10:00:00";
    tse("10:00:00", 0);
    EXPECT_EQ(tick->bfDisR, 1000) << "replayed records leave the ratio alone";
}

TEST_F(MainIndex, ServerClockIsCorrectedFourTimesADayFromTheOtcIndex) {
    tick->adjustMin = 555;  // login at 09:14:55
    struct Step {
        std::string time;
        bool corrects;
    } steps[] = {{"09:15:00", false}, {"09:16:00", true}, {"09:16:30", false}, {"09:20:00", false},
                 {"09:36:00", true},  {"10:06:00", true}, {"10:36:00", true},  {"11:06:00", false}};
    int corrections = 0;
    for (const auto& s : steps) {
        auto r = otc_record(s.time);
        tick->set_msg_otc(&r, breadth, 9);
        if (s.corrects) ++corrections;
        EXPECT_EQ(tick->adjustCnt, -5 + corrections) << s.time;
    }
    EXPECT_EQ(tick->adjustMin, 10 * 60 + 36);

    RtTick other;
    other.otc.ready = true;
    other.adjustMin = 0;
    for (const char* t : {"08:58:00", "13:20:00"}) {
        auto r = otc_record(t);
        other.set_msg_otc(&r, breadth, 9);
    }
    EXPECT_EQ(other.adjustCnt, -5) << "the bounds themselves never correct";
    other.adjustOK = false;
    auto r = otc_record("10:00:00");
    other.set_msg_otc(&r, breadth, 9);
    EXPECT_EQ(other.adjustCnt, -5) << "not while the listed feed lags";
    other.adjustOK = true;
    other.set_msg_otc(&r, breadth, 0);
    EXPECT_EQ(other.adjustCnt, -5) << "replayed records never correct";
    other.set_msg_otc(&r, breadth, 9);
    EXPECT_EQ(other.adjustCnt, -4);
    EXPECT_EQ(MyDiffDT::instance()->format_time(3).substr(0, 5), "10:00");
}

// A time that is not "hh:mm:ss" (the feed cut it short or garbled it) makes
// no correction and no lag figure, and never throws out of the dispatcher.
TEST_F(MainIndex, MalformedIndexTimesCorrectNothing) {
    tick->canSubScribe = 1;
    tick->adjustMin = 0;
    server_now = "2026/12/28 10:00:45";
    for (const char* t : {"10:5", "10:05", "10:05:0", "1:05:000", "10-05-00", "ab:cd:ef", "25:00:00", "10:60:00", ""}) {
        auto r = otc_record(t);
        EXPECT_NO_THROW(tick->set_msg_otc(&r, breadth, 9)) << t;
        EXPECT_EQ(tick->adjustCnt, -5) << t;
        EXPECT_EQ(tick->adjustMin, 0) << t;
        EXPECT_NO_THROW(tse(t, 9)) << t;
        EXPECT_EQ(tick->bfDisR, 10) << t;
    }
    auto r = otc_record("10:05:00");
    tick->set_msg_otc(&r, breadth, 9);
    EXPECT_EQ(tick->adjustCnt, -4) << "a well-formed time still corrects";
}

// Before the stock markets open, the first live futures tick of a later
// minute than the login sets the server clock, once.
TEST_F(MainIndex, AnEarlyFuturesTickSetsTheServerClockOnce) {
    struct Case {
        std::string time;
        int adjust_min;
        bool snapshot;
        bool corrects;
    } cases[] = {
            {"08:50:00", 500, false, true},  {"08:44:30", 500, false, true},  {"08:43:59", 500, false, false},
            {"08:59:59", 500, false, false}, {"09:10:00", 500, false, false}, {"08:50:00", 530, false, false},
            {"08:50:00", -1, false, false},  {"08:50:00", 500, true, false},  {"08:5", 500, false, false},
            {"8:50:00", 500, false, false},
    };
    for (const auto& c : cases) {
        RtTick t;
        t.adjustMin = c.adjust_min;
        MyDiffDT::instance()->set_server_time(EncodeDate(2026, 12, 28) + EncodeTime(12, 0, 0, 0));
        auto f = qtest::tfe_tick("TXFL6", 1, 17000, 1, c.time);
        f->FORMER_MARK = c.snapshot;
        EXPECT_TRUE(t.doShow(qtest::tfe_info(f).get()));
        const std::string clock = MyDiffDT::instance()->format_time(3).substr(0, 5);
        if (c.corrects) {
            EXPECT_EQ(t.adjustCnt, -4) << c.time;
            EXPECT_EQ(t.adjustMin, quote::minute_of_day(c.time.substr(0, 5))) << c.time;
            EXPECT_EQ(clock, c.time.substr(0, 5)) << c.time;
            // Only the first: the count has left -5.
            auto next = qtest::tfe_tick("TXFL6", 2, 17001, 1, "08:55:00");
            t.doShow(qtest::tfe_info(next).get());
            EXPECT_EQ(t.adjustCnt, -4) << c.time;
        } else {
            EXPECT_EQ(t.adjustCnt, -5) << c.time;
            EXPECT_EQ(t.adjustMin, c.adjust_min) << c.time;
            EXPECT_EQ(clock, "12:00") << c.time;
        }
    }
}
