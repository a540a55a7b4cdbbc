// The dispatch of quote records on the GUI thread, without a server: stock
// and futures ticks, the pre-open states, gaps, best fives, basic data,
// suspensions, alerts and ranking lists, and the form registrations.
#include "quote_fixture.h"

#include "core/GVar.h"
#include "core/Helpers.h"
#include "stores/MinTick.h"
#include "stores/RtMsg.h"
#include "stores/StockBase.h"
#include "stores/StockOther.h"
#include "stores/StockQP.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace qtest;

// Each test feeds hand-made records straight to doShow and then reads the forms' messages, the
// stores and the dispatcher's own tables. A true result means the record is consumed; false means
// the caller must deliver the same record again.
class Dispatch : public ::testing::Test {
protected:
    // The stores are reached through process-wide instances, so records of an earlier test would
    // otherwise still be there. The dispatcher needs no such clearing, as GoogleTest builds a new
    // fixture object for each test.
    void SetUp() override { clean_stores(); }
    // The pre-open (2330's trial at 08:50) and the opening by 2330's first
    // trade, stamped 09:00:00: refused once, then taken again.
    void open_the_market() {
        // The caller must have stored 2330 as a listed stock first. A failed ASSERT in here ends
        // only this helper, not the test that called it.
        server_now = "2026/12/28 08:50:00";
        auto first = tse_tick("2330", 1, 0, 0, "08:50:00");
        first->TEST_MATCH = first->PRE_OPEN_TEST = 1;
        first->TEST_DEALED_PRICE = 100;
        tick.doShow(tse_info(first).get());
        ASSERT_EQ(tick.mktState, 1);
        server_now = "2026/12/28 09:00:05";
        auto open = tse_info(tse_tick("2330", 1, 100, 2, "09:00:00"));
        // The first delivery only switches the market to open and clears the serials; the second
        // one applies the trade. Both calls need the same info object, since the delivery resumes
        // inside it.
        EXPECT_FALSE(tick.doShow(open.get()));
        EXPECT_TRUE(tick.doShow(open.get()));
        ASSERT_EQ(tick.mktState, 2);
    }
    // The tests read three tables by stock id: sgSeqMap holds the serial last applied to the
    // stores, seqMap the serial last seen live, and storageCalled the serial at which the stored
    // ticks were asked for.
    RtTick tick;
};

// ---- stock ticks

TEST_F(Dispatch, TradeReachesExactlyTheFormsRegisteredForItsIdOnTheShowingPage) {
    // The second argument is the market: 1 listed, 2 OTC, 3 futures, 6 international index, 7
    // emerging.
    put_stock("2330", "1");
    put_stock("12330", "1");
    TestForm a, b, c, both;
    // Id lists end each id with a comma. The text "2330," also occurs inside "12330,", so a plain
    // substring search would send form b ticks it did not ask for.
    tick.reg(&a, "2330,");
    tick.reg(&b, "12330,");
    tick.reg(&c, "2330,");
    tick.reg(&both, "12330,2330,");
    // Marks form c as lying on a page that is not showing, though it is registered for the same id
    // as form a.
    off_top.insert(&c);

    EXPECT_TRUE(tick.doShow(tse_info(tse_tick("2330", 1, 100.5f, 5)).get()));
    ASSERT_EQ(a.count("RtTick"), 1);
    EXPECT_EQ(a.seen[0].seq, 1);
    EXPECT_FLOAT_EQ(a.seen[0].tP, 100.5f);
    EXPECT_EQ(b.count("RtTick"), 0) << "12330 is not 2330";
    EXPECT_EQ(c.count("RtTick"), 0) << "a form off the showing page gets no ticks";
    EXPECT_EQ(both.count("RtTick"), 1);

    // In sequence: all three stores took the trade.
    ASSERT_NE(MyStockQP::instance()->get("2330"), nullptr);
    // Serial 1 follows an applied serial of 0, so the trade is in sequence and its 5 units are
    // counted at 100.5.
    EXPECT_EQ(MyStockQP::instance()->get("2330")->qtyByPrice.at(100.5f), 5);
    ASSERT_NE(MyStockOther::instance()->get_tick("2330"), nullptr);
    EXPECT_FLOAT_EQ(MyStockOther::instance()->get_tick("2330")->tP, 100.5f);
    EXPECT_NE(MyMinTick::instance()->get("2330"), nullptr);
    EXPECT_EQ(tick.sgSeqMap["2330"], 1);
    EXPECT_EQ(tick.seqMap["2330"], 1);
}

TEST_F(Dispatch, GapAsksTheStoreOnceUntilTheSerialMovesOnAndOldSerialsOnlyReachTheTotals) {
    put_stock("2330", "1");
    TestForm a;
    tick.reg(&a, "2330,");
    tick.doShow(tse_info(tse_tick("2330", 1, 100, 1)).get());
    // Sets the applied serial by hand, so that the next record, serial 8, leaves 6 and 7 missing.
    tick.sgSeqMap["2330"] = 5;
    tick.doShow(tse_info(tse_tick("2330", 8, 101, 1)).get());
    EXPECT_EQ(tick.storageCalled["2330"], 8);
    tick.storageCalled["2330"] = 8;
    tick.doShow(tse_info(tse_tick("2330", 8, 101, 1)).get());
    EXPECT_EQ(tick.storageCalled["2330"], 8);
    tick.doShow(tse_info(tse_tick("2330", 9, 101, 1)).get());
    EXPECT_EQ(tick.storageCalled["2330"], 9);
    // Were the applied serial moved to 9, the missing ticks 6 to 8 would count as old when the
    // store sends them, and they would never reach the price totals.
    EXPECT_EQ(tick.sgSeqMap["2330"], 5) << "a gap never moves the applied serial";

    // A serial at or below the applied one: totals and message, nothing else.
    int32_t qp_seq = MyStockQP::instance()->get("2330")->seq;
    a.seen.clear();
    // Serial 3 lies below the applied 5. Its 2 units at 99 must not be counted, as the stores took
    // that stretch already, yet the form still gets the message.
    tick.doShow(tse_info(tse_tick("2330", 3, 99, 2)).get());
    EXPECT_EQ(MyStockQP::instance()->get("2330")->seq, qp_seq);
    EXPECT_EQ(MyStockQP::instance()->get("2330")->qtyByPrice.at(99), 0);
    EXPECT_EQ(tick.sgSeqMap["2330"], 5);
    ASSERT_EQ(a.count("RtTick"), 1);
    EXPECT_EQ(a.seen[0].seq, 3);
}

TEST_F(Dispatch, GapOnAStockWithNothingAppliedIsOnlyLogged) {
    put_stock("2317", "1");
    tick.doShow(tse_info(tse_tick("2317", 7, 50, 1)).get());
    // Uses count and not the index operator, because indexing a map would add the very key whose
    // absence is tested.
    EXPECT_EQ(tick.storageCalled.count("2317"), 0u);
}

TEST_F(Dispatch, PreOpenStateAndOpeningTransitionResumeWithoutApplyingTwice) {
    put_stock("2330", "1");
    put_stock("6488", "2");
    put_stock("8069", "7");
    TestForm a;
    tick.reg(&a, "2330,6488,8069,");
    // Gives the emerging stock serials of its own before the opening, to show later that the
    // clearing passes it by.
    tick.sgSeqMap["8069"] = 4;
    tick.seqMap["8069"] = 4;

    auto trial = tse_tick("2330", 1, 0, 0, "08:50:00");
    trial->PRE_OPEN_TEST = 1;
    EXPECT_TRUE(tick.doShow(tse_info(trial).get()));
    EXPECT_EQ(tick.mktState, 1);

    // The limit is strict: a regular trade at 08:59:30 is applied and leaves the market in state
    // 1, while one second later a trade opens it.
    server_now = "2026/12/28 08:59:30";
    EXPECT_TRUE(tick.doShow(otc_info(tse_tick("6488", 1, 600, 1)).get()));
    EXPECT_EQ(tick.mktState, 1) << "08:59:30 itself is not later than 08:59:30";
    EXPECT_EQ(tick.sgSeqMap["6488"], 1);

    server_now = "2026/12/28 08:59:31";
    // One notification: a store snapshot (applied in any state), then the
    // live tick that opens the market.
    auto info = std::make_unique<InfoOTC>();
    auto snapshot = std::make_shared<OTC_Realtick>();
    // The tick helper builds a listed record, so only the base part that both markets share is
    // copied into the OTC record.
    static_cast<StockRealtick&>(*snapshot) = *tse_tick("6488", 2, 601, 1);
    snapshot->FORMER_MARK = 1;
    auto live = std::make_shared<OTC_Realtick>();
    static_cast<StockRealtick&>(*live) = *tse_tick("6488", 3, 602, 1);
    info->append(snapshot);
    info->append(live);
    // The snapshot with serial 2 is applied first, then serial 3 opens the market, which clears
    // the serials, and is refused. That is why the applied serial below is 0 and not 2.
    EXPECT_FALSE(tick.doShow(info.get()));
    EXPECT_EQ(tick.mktState, 2);
    ASSERT_EQ(a.count("bfOpen_end"), 1);
    EXPECT_NE(a.of("bfOpen_end")[0].text.find("MT=2"), std::string::npos);
    EXPECT_EQ(tick.sgSeqMap["6488"], 0);
    EXPECT_EQ(tick.sgSeqMap["8069"], 4) << "emerging stocks keep their serials";
    int before = a.count("RtTick");
    EXPECT_TRUE(tick.doShow(info.get()));
    // One more message, not two: if the second delivery began at the front again, the snapshot
    // would be applied and shown twice.
    EXPECT_EQ(a.count("RtTick"), before + 1) << "the redelivery resumes at the trigger record only";
}

// The listed family decodes on two lanes by instrument, and each family has
// a notify thread of its own, so a trial record the server sent before the
// tick that opened the market may reach the dispatcher after that tick; and
// an opening tick stamped before nine may be followed by trials in its own
// second or later. The opening cleared the serial tables of every listed
// and OTC stock for the session's serials: a pre-open trial that comes after
// it, whatever its stamp, stays out of them, or the stock's first real trade
// (serial 1) is out of sequence and never reaches StockQP or MinTick. While
// the stock has no record of the session, the trial is still what it shows:
// its best five and its trial price.
TEST_F(Dispatch, TrialSentBeforeTheOpeningButDeliveredAfterItLeavesTheClearedStockAsItWas) {
    // Each row opens the market with one stock and then delivers another stock's trial. The rows
    // vary the two markets and the order of the two time stamps, including equal stamps, since the
    // result must not depend on the stamp.
    struct Case {
        const char* name;
        int open_kind;  // market of the tick that opens: 0 listed, 1 OTC
        std::string open_time;
        int trial_kind;  // market of the late trial record
        std::string trial_time;
        bool pre_open;  // PRE_OPEN_TEST of the trial record
    } cases[] = {
            {"listed trial sent before a listed opening", 0, "09:00:00", 0, "08:59:58", true},
            {"OTC trial sent before a listed opening", 0, "09:00:00", 1, "08:59:58", true},
            {"listed trial sent before an OTC opening", 1, "09:00:01", 0, "08:59:59", true},
            {"trial stamped after an opening stamped before nine", 0, "08:59:45", 0, "08:59:50", true},
            {"trial in the second of the opening", 1, "08:59:50", 1, "08:59:50", true},
            {"listed trial in the second of a listed opening", 0, "08:59:45", 0, "08:59:45", true},
            {"trial match after nine, not a pre-open trial", 0, "09:00:00", 0, "09:00:03", false},
    };
    // Every row starts from empty stores and a dispatcher of its own, because the market opens
    // once per dispatcher: after the first row a shared one would already be in state 2 and could
    // not show the opening.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clean_stores();
        const std::string opener = c.open_kind == 0 ? "2330" : "6488";
        const std::string late = c.trial_kind == 0 ? "2317" : "5347";
        put_stock("2330", "1");
        put_stock("2317", "1", "50.00");
        put_stock("6488", "2");
        put_stock("5347", "2", "50.00");
        RtTick rt;
        TestForm f;
        rt.reg(&f, "2330,2317,6488,5347,");
        // Wraps the tick in the notification type of its market. The bid given as bid1 becomes the
        // first buy price of the best five, which lets the checks below tell whose best five is
        // showing.
        auto deliver = [&](int kind, std::shared_ptr<TSE_Realtick> t, float bid1 = 0) {
            return kind == 0 ? rt.doShow(tse_info(t, bid1).get()) : rt.doShow(otc_info(t, bid1).get());
        };

        // The pre-open: the opener's own trial puts the market in state 1.
        server_now = "2026/12/28 08:50:00";
        auto first = tse_tick(opener, 1, 0, 0, "08:50:00");
        first->TEST_MATCH = first->PRE_OPEN_TEST = 1;
        first->TEST_DEALED_PRICE = 100;
        first->TEST_DEALED_VOLUME = 1;
        deliver(c.open_kind, first);
        ASSERT_EQ(rt.mktState, 1);

        // The opener's first regular trade past 08:59:30 opens the market:
        // refused once, then taken again.
        server_now = "2026/12/28 09:00:05";
        // Both wrappers are built in each row and live to its end, as open_info is only a raw
        // pointer to one of them and is delivered twice.
        auto open = tse_info(tse_tick(opener, 1, 100, 2, c.open_time));
        auto open_otc = otc_info(tse_tick(opener, 1, 100, 2, c.open_time));
        InfoBase* open_info = c.open_kind == 0 ? static_cast<InfoBase*>(open.get()) : open_otc.get();
        EXPECT_FALSE(rt.doShow(open_info));
        EXPECT_TRUE(rt.doShow(open_info));
        ASSERT_EQ(rt.mktState, 2);
        ASSERT_EQ(f.count("bfOpen_end"), 1);
        // Remembers where the opening's messages end, so that the loop below counts only what the
        // late trial caused.
        const std::size_t after_open = f.seen.size();

        // The other stock's trial (serial 1, its own best five), delivered now.
        auto trial = tse_tick(late, 1, 0, 0, c.trial_time);
        // The stock opened with another stock's trade, so this trial finds its serials cleared.
        // Serial 1 is also the serial its first real trade will carry, which is what makes the two
        // collide.
        trial->TEST_MATCH = 1;
        trial->PRE_OPEN_TEST = c.pre_open ? 1 : 0;
        trial->TEST_DEALED_PRICE = 51;
        trial->TEST_DEALED_VOLUME = 4;
        EXPECT_TRUE(deliver(c.trial_kind, trial, 50.5f));

        int trial_msgs = 0;
        for (std::size_t i = after_open; i < f.seen.size(); ++i)
            if (f.seen[i].data_type == "RtTick" && f.seen[i].id == late) {
                ++trial_msgs;
                EXPECT_FLOAT_EQ(f.seen[i].tP, 51);
            }
        EXPECT_EQ(trial_msgs, 1) << "the trial price is shown";
        BestFive_Tick* shown = rt.get_BestFive(late);
        // EXPECT with a null check, not ASSERT, so that a failing row does not keep the later rows
        // from running.
        EXPECT_NE(shown, nullptr) << "the trial's best five is shown";
        if (shown) {
            EXPECT_FLOAT_EQ(shown->buyPrice[0], 50.5f);
        }
        // The last row's trial is not marked pre-open, so it belongs to the session and takes
        // serial 1 like any record. The steps below would not fit it, as they send serial 1 once
        // more.
        if (!c.pre_open) {
            EXPECT_EQ(rt.seqMap[late], 1);
            EXPECT_EQ(rt.sgSeqMap[late], 1);
            continue;
        }
        // Had the trial moved these to 1, the real trade with serial 1 would count as old and its
        // 3 units would be missing from the price totals.
        EXPECT_EQ(rt.seqMap[late], 0) << "the serial tables stay as the opening left them";
        EXPECT_EQ(rt.sgSeqMap[late], 0);

        // Its first real trade, serial 1, is in sequence: all three stores.
        EXPECT_TRUE(deliver(c.trial_kind, tse_tick(late, 1, 50, 3, "09:00:06"), 49.5f));
        // With the applied serial still 0, serial 1 is next in line. The trade counts 3 units at
        // 50, and its best five, bid 49.5, replaces the trial's 50.5.
        EXPECT_EQ(rt.sgSeqMap[late], 1);
        auto* qp = MyStockQP::instance()->get(late);
        EXPECT_NE(qp, nullptr);
        if (qp) {
            EXPECT_EQ(qp->seq, 1);
            EXPECT_EQ(qp->qtyByPrice.at(50), 3);
        }
        EXPECT_NE(MyMinTick::instance()->get(late), nullptr);
        EXPECT_NE(rt.get_BestFive(late), nullptr);
        if (BestFive_Tick* now = rt.get_BestFive(late)) {
            EXPECT_FLOAT_EQ(now->buyPrice[0], 49.5f);
        }
    }
}

// A stock with no record of the session shows the last of its pre-open
// trials that came after the open (its trials keep their order), best five
// and trial price, as the server's order leaves it; a trial that comes after
// the stock's first trade of the session changes nothing.
TEST_F(Dispatch, LateTrialsShowTheLastTrialOfAQuietStockAndNothingAfterItsFirstTrade) {
    // Three listed stocks: 2330 only opens the market, 2317 trades before its trial arrives, and
    // 1104 gets nothing but trials at first.
    put_stock("2330", "1");
    put_stock("1104", "1", "50.00");
    put_stock("2317", "1", "50.00");
    TestForm f;
    tick.reg(&f, "2330,1104,2317,");
    open_the_market();

    // 2317 trades first; a trial of its pre-open comes after that trade.
    EXPECT_TRUE(tick.doShow(tse_info(tse_tick("2317", 1, 50, 3, "09:00:01"), 49.5f).get()));
    ASSERT_EQ(tick.sgSeqMap["2317"], 1);
    // Serial 7 is above the applied 1, so comparing serials alone would not mark this trial as
    // old. What counts is that it is a pre-open trial and the stock has already traded.
    auto stale = tse_tick("2317", 7, 0, 0, "08:59:58");
    stale->TEST_MATCH = stale->PRE_OPEN_TEST = 1;
    stale->TEST_DEALED_PRICE = 52;
    f.seen.clear();
    EXPECT_TRUE(tick.doShow(tse_info(stale, 51.5f).get()));
    EXPECT_EQ(f.count("RtTick"), 0) << "no trial price after the stock's first trade";
    ASSERT_NE(tick.get_BestFive("2317"), nullptr);
    EXPECT_FLOAT_EQ(tick.get_BestFive("2317")->buyPrice[0], 49.5f) << "the trade's best five stays";
    // The trial leaves both serials at 1; a 7 here would make the next trades, 2 to 6, look old.
    EXPECT_EQ(tick.seqMap["2317"], 1);
    EXPECT_EQ(tick.sgSeqMap["2317"], 1);

    // 1104 has no record of the session: its six trials, each with its own
    // best five and trial price, come after the open.
    f.seen.clear();
    // The six trials are stamped 08:59:51 to 08:59:56. Prices rise by 0.5 from 53, so the sixth is
    // 53 + 0.5 * 5 = 55.5, and the bids run from 52.5 to 55 the same way.
    for (int n = 1; n <= 6; ++n) {
        auto trial = tse_tick("1104", n, 0, 0, "08:59:" + std::to_string(50 + n));
        trial->TEST_MATCH = trial->PRE_OPEN_TEST = 1;
        trial->TEST_DEALED_PRICE = 53.0f + 0.5f * static_cast<float>(n - 1);
        trial->TEST_DEALED_VOLUME = n;
        EXPECT_TRUE(tick.doShow(tse_info(trial, 52.5f + 0.5f * static_cast<float>(n - 1)).get()));
    }
    // Only the last message is checked, not how many came: the test asks that the stock ends on
    // its newest trial, whether or not each one in between was shown.
    const auto shown = f.of("RtTick");
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().id, "1104");
    EXPECT_FLOAT_EQ(shown.back().tP, 55.5f) << "the last trial's price";
    ASSERT_NE(tick.get_BestFive("1104"), nullptr);
    EXPECT_FLOAT_EQ(tick.get_BestFive("1104")->buyPrice[0], 55.0f) << "the last trial's best five";
    EXPECT_EQ(tick.seqMap["1104"], 0);
    EXPECT_EQ(tick.sgSeqMap["1104"], 0);
    // Serials 2 to 6 arrive while nothing is applied. They must not be taken for a gap, which
    // would fetch stored ticks for records that never enter the sequence.
    EXPECT_EQ(tick.storageCalled.count("1104"), 0u) << "a late trial asks the store for nothing";

    // Its first trade is in sequence.
    EXPECT_TRUE(tick.doShow(tse_info(tse_tick("1104", 1, 54, 2, "09:00:09")).get()));
    EXPECT_EQ(tick.sgSeqMap["1104"], 1);
    ASSERT_NE(MyStockQP::instance()->get("1104"), nullptr);
    EXPECT_EQ(MyStockQP::instance()->get("1104")->qtyByPrice.at(54), 2);
    EXPECT_NE(MyMinTick::instance()->get("1104"), nullptr);
}

TEST_F(Dispatch, ADayClearForgetsTheOpeningSoTheNextDaysTrialsAreApplied) {
    put_stock("2330", "1");
    put_stock("2317", "1", "50.00");
    TestForm f;
    tick.reg(&f, "2330,2317,");
    open_the_market();

    // The daily switch clears the tables; the market state stays until the
    // next reset, and the next morning's trials are the new day's.
    tick.clear_data();
    server_now = "2026/12/29 08:45:00";
    auto trial = tse_tick("2317", 1, 0, 0, "08:45:00");
    trial->TEST_MATCH = trial->PRE_OPEN_TEST = 1;
    trial->TEST_DEALED_PRICE = 51;
    f.seen.clear();
    EXPECT_TRUE(tick.doShow(tse_info(trial).get()));
    // The trial is applied as in an ordinary pre-open: it takes its serial and shows its price of
    // 51.
    EXPECT_EQ(tick.seqMap["2317"], 1);
    ASSERT_EQ(f.count("RtTick"), 1);
    EXPECT_FLOAT_EQ(f.seen[0].tP, 51);
}

TEST_F(Dispatch, TrialMatchingSendsTheTrialPriceAndChange) {
    // The third argument is yesterday's close, from which the change is reckoned. The trial at 26
    // against 25.00 gives a change of 1, and 1 / 25 is 4 percent.
    put_stock("2330", "1", "25.00");
    TestForm a;
    tick.reg(&a, "2330,");
    tick.doShow(tse_info(tse_tick("2330", 1, 25, 1)).get());
    // The record's own price and volume are 0, as nothing was dealt. The form must show the trial
    // price instead, or it would see a price of zero.
    auto t = tse_tick("2330", 2, 0, 0);
    t->TEST_MATCH = 1;
    t->TEST_DEALED_PRICE = 26;
    t->TEST_DEALED_VOLUME = 3;
    NameValue* last = nullptr;
    a.on_message = [&](NameValue* m) { last = m; };
    float up_dn = 0, pct = 0;
    // Copies the two numbers out while the message is being delivered, so nothing here depends on
    // how long the message or its data lives.
    a.on_message = [&](NameValue* m) {
        auto* d = static_cast<Dealed_Tick*>(m->get_data());
        up_dn = d->UpDn;
        pct = d->UpDnPct;
    };
    tick.doShow(tse_info(t).get());
    (void)last;
    ASSERT_EQ(a.count("RtTick"), 2);
    EXPECT_FLOAT_EQ(a.seen.back().tP, 26);
    EXPECT_FLOAT_EQ(up_dn, 1);
    EXPECT_FLOAT_EQ(pct, 4);
    EXPECT_EQ(MyStockOther::instance()->get_tick("2330")->testMatch, 1);
}

TEST_F(Dispatch, FixedPriceTradeWithoutPriceStillReachesTheForms) {
    put_stock("2330", "1");
    TestForm a;
    tick.reg(&a, "2330,");
    // Serial 99999 marks this record apart from the running serials. Were it kept as the last one
    // seen, every later live serial would be below it, so the table must not get an entry at all.
    tick.doShow(tse_info(tse_tick("2330", 99999, 0, 0), 100).get());
    ASSERT_EQ(a.count("RtTick"), 1);
    // The notification carries a bid of 100, but the message to the form holds no best five.
    EXPECT_FALSE(a.seen[0].has_bf);
    EXPECT_EQ(tick.seqMap.count("2330"), 0u);
}

TEST_F(Dispatch, BestFiveOutsideTradesIsThinnedForListedStocksOnly) {
    put_stock("2330", "1");
    put_stock("6488", "2");
    TestForm a;
    tick.reg_BF(&a, "2330,6488,");
    // Ten records with price and volume 0 for each stock, so they bring only a best five. Of the
    // listed stock's ten the form gets one; the OTC stock's all arrive.
    for (int s = 1; s <= 10; ++s) {
        tick.doShow(tse_info(tse_tick("2330", s, 0, 0), 100).get());
        tick.doShow(otc_info(tse_tick("6488", s, 0, 0), 600).get());
    }
    int tse = 0, otc = 0;
    for (const auto& s : a.seen) (s.id == "2330" ? tse : otc)++;
    EXPECT_EQ(tse, 1);
    EXPECT_EQ(otc, 10);
    ASSERT_NE(tick.get_BestFive("2330"), nullptr);
    EXPECT_FLOAT_EQ(tick.get_BestFive("2330")->buyPrice[0], 100);
    // An empty id finds nothing and gives null, so callers have to check the result before reading
    // it.
    EXPECT_EQ(tick.get_BestFive(""), nullptr);
}

TEST_F(Dispatch, SnapshotOlderThanTheLastLiveTickKeepsTheBestFive) {
    put_stock("2330", "1");
    // The live tick has serial 5 and bid 100. The snapshot, marked by FORMER_MARK, has serial 3
    // and bid 90, and must not put the older bid back on show.
    tick.doShow(tse_info(tse_tick("2330", 5, 100, 1), 100).get());
    auto snap = tse_tick("2330", 3, 100, 1);
    snap->FORMER_MARK = 1;
    tick.doShow(tse_info(snap, 90).get());
    EXPECT_FLOAT_EQ(tick.get_BestFive("2330")->buyPrice[0], 100);
}

// ---- futures ticks

TEST_F(Dispatch, FuturesTicksInSequenceGapsAndTheOpeningOfTheFuturesMarket) {
    put_stock("TXFA7", "3");
    TestForm a;
    tick.reg(&a, "TXFA7,");
    tick.doShow(tfe_info(tfe_tick("TXFA7", 1, 17000, 2)).get());
    EXPECT_EQ(tick.sgSeqMap["TXFA7"], 1);
    EXPECT_EQ(MyStockQP::instance()->get("TXFA7")->qtyByPrice.at(17000), 2);
    ASSERT_EQ(a.count("RtTick"), 1);

    // Futures allow small jumps: from an applied 5, serial 8 is 3 ahead and asks for nothing,
    // while serial 10 is 5 ahead and fetches the stored ticks.
    tick.sgSeqMap["TXFA7"] = 5;
    tick.doShow(tfe_info(tfe_tick("TXFA7", 8, 17001, 1)).get());
    EXPECT_EQ(tick.storageCalled.count("TXFA7"), 0u) << "8 - 5 = 3 is not a gap worth a fetch";
    tick.doShow(tfe_info(tfe_tick("TXFA7", 10, 17002, 1)).get());
    EXPECT_EQ(tick.storageCalled["TXFA7"], 10);
    // The three messages are serials 1, 8 and 10: a gap holds back the stores, never the display.
    EXPECT_EQ(a.count("RtTick"), 3) << "out-of-sequence ticks are sent too";

    // Before the open, then the first regular tick.
    RtTick fresh;
    TestForm f;
    fresh.reg(&f, "TXFA7,");
    // BEFORE_OPEN moves the futures state to 1. Futures keep a state of their own, apart from
    // mktState of the stocks.
    auto bo = tfe_tick("TXFA7", 1, 17000, 1, "08:45:00");
    bo->BEFORE_OPEN = 1;
    fresh.doShow(tfe_info(bo).get());
    EXPECT_EQ(fresh.futState, 1);
    EXPECT_EQ(fresh.sgSeqMap.count("TXFA7"), 0u) << "a pre-open tick touches no store";
    // The first regular tick after the pre-open one opens the futures market, state 2, and tells
    // the forms so with the market number 3.
    fresh.doShow(tfe_info(tfe_tick("TXFA7", 2, 17005, 1, "08:45:01")).get());
    EXPECT_EQ(fresh.futState, 2);
    ASSERT_EQ(f.count("bfOpen_end"), 1);
    EXPECT_NE(f.of("bfOpen_end")[0].text.find("MT=3"), std::string::npos);
    EXPECT_EQ(fresh.sgSeqMap.count("TXFA7"), 0u) << "serial 2 after the clearing is a gap";
}

TEST_F(Dispatch, InternationalIndexesAreFourCharacterIdsEndingInI) {
    // TXFI7 is a September futures contract, not an international index:
    // its trades go into the price-volume store like any future's.
    put_stock("TXFI7", "3");
    tick.doShow(tfe_info(tfe_tick("TXFI7", 1, 17000, 3)).get());
    ASSERT_NE(MyStockQP::instance()->get("TXFI7"), nullptr);
    EXPECT_EQ(MyStockQP::instance()->get("TXFI7")->qtyByPrice.at(17000), 3);

    put_stock("TWNI", "6");
    // An applied serial of -11 marks an index that was reset and waits for its restart. Serial 25
    // is too far on and is refused; serial 5 is taken as the restart; serial 1 after it is refused
    // again.
    tick.sgSeqMap["TWNI"] = -11;
    EXPECT_FALSE(tick.doShow(tfe_info(tfe_tick("TWNI", 25, 300, 0)).get()));
    EXPECT_TRUE(tick.doShow(tfe_info(tfe_tick("TWNI", 5, 300, 0)).get()));
    EXPECT_FALSE(tick.doShow(tfe_info(tfe_tick("TWNI", 1, 300, 0)).get()));
    EXPECT_EQ(MyStockQP::instance()->get("TWNI"), nullptr) << "indexes carry no volume";
}

// Every futures tick waits behind a refused one: the wait for a restart
// that never comes is bounded, and then the index restarts at that tick.
TEST_F(Dispatch, AnIndexWaitingForItsRestartIsRefusedOnlyABoundedNumberOfTimes) {
    put_stock("TWNI", "6");
    TestForm own;
    tick.reg(&own, "TWNI,");
    tick.sgSeqMap["TWNI"] = -11;
    auto waiting = tfe_info(tfe_tick("TWNI", 25, 300, 0));
    // Uses up half of the allowed refusals, so that the next part can show whether an accepted
    // tick really clears the count.
    for (int i = 0; i < RtTick::max_restart_waits / 2; ++i) ASSERT_FALSE(tick.doShow(waiting.get())) << i;
    // A serial of 2 to 10 is taken and starts the count again.
    EXPECT_TRUE(tick.doShow(tfe_info(tfe_tick("TWNI", 5, 300, 0)).get()));
    tick.sgSeqMap["TWNI"] = -11;
    // The full number of refusals fits again. Had the first half still counted, the tick would be
    // taken halfway through this loop.
    for (int i = 0; i < RtTick::max_restart_waits; ++i) ASSERT_FALSE(tick.doShow(waiting.get())) << i;
    own.seen.clear();
    EXPECT_TRUE(tick.doShow(waiting.get())) << "the refusals have an end";
    EXPECT_EQ(tick.sgSeqMap["TWNI"], 25) << "restarted at the refused tick";
    // Giving up the wait is a restart like any other: the form is told to reset first and then
    // gets the tick, and serial 26 continues from 25.
    EXPECT_EQ(own.count("reset_data"), 1);
    EXPECT_EQ(own.count("RtTick"), 1);
    EXPECT_TRUE(tick.doShow(tfe_info(tfe_tick("TWNI", 26, 301, 0)).get()));
    EXPECT_EQ(tick.sgSeqMap["TWNI"], 26);

    // Serial 1 asks for the stored ticks and is refused; bounded the same way.
    tick.sgSeqMap["TWNI"] = -11;
    auto first = tfe_info(tfe_tick("TWNI", 1, 300, 0));
    // The loop stops one past the limit even if the dispatcher never gives in, so a broken bound
    // shows as a wrong count and not as a test that hangs.
    int refused = 0;
    while (!tick.doShow(first.get()) && refused <= RtTick::max_restart_waits) ++refused;
    EXPECT_EQ(refused, RtTick::max_restart_waits);
    EXPECT_EQ(tick.sgSeqMap["TWNI"], 1);
}

TEST_F(Dispatch, RestartOfAnInternationalIndexResetsItAndTellsOnlyItsForms) {
    put_stock("TWNI", "6");
    TestForm own, other;
    tick.reg(&own, "TWNI,");
    // "XTWNI," contains "TWNI,", so this form would get the reset if ids were compared as
    // substrings.
    tick.reg(&other, "XTWNI,");
    tick.sgSeqMap["TWNI"] = 40;
    tick.doShow(tfe_info(tfe_tick("TWNI", 45, 300, 0)).get());
    EXPECT_EQ(tick.sgSeqMap["TWNI"], 45) << "45 - 40 < 10 is in sequence";
    // A lower serial is not dropped as old, as it would be for a stock: the index takes 30 as its
    // new position.
    tick.doShow(tfe_info(tfe_tick("TWNI", 30, 300, 0)).get());
    EXPECT_EQ(tick.sgSeqMap["TWNI"], 30);

    tick.sgSeqMap["TWNI"] = 50;
    own.seen.clear();
    // Serial 1 restarts the index. The applied serial goes to 0 so that the stored ticks can be
    // applied from the start, and the form gets the reset but no tick yet.
    tick.doShow(tfe_info(tfe_tick("TWNI", 1, 300, 0)).get());
    EXPECT_EQ(tick.sgSeqMap["TWNI"], 0);
    EXPECT_EQ(tick.seqMap["TWNI"], 1);
    EXPECT_EQ(own.count("reset_data"), 1);
    EXPECT_EQ(own.count("RtTick"), 0);
    EXPECT_EQ(other.count("reset_data"), 0) << "a reset reaches only the forms of that exact id";
}

// ---- futures basic data

TEST_F(Dispatch, FuturesBasicDataBecomesStockBaseRecords) {
    // An empty stored id means that the record must be dropped, as for TXFQ. The blanks around the
    // option's id must go before it is stored, or a lookup by the plain id would miss it.
    struct Case {
        std::string id;  // as received
        std::string stored, mt, fo, cp, yclose;
    } cases[] = {
            {"MXFB7", "MXFB7", "3", "F", "", "17250.50"},
            {" TXO17000N7 ", "TXO17000N7", "3", "O", "P", "17250.50"},
            {"TXFQ", "", "", "", "", ""},
    };
    for (const auto& c : cases) {
        auto info = std::make_unique<InfoTFE_Basic>();
        auto b = std::make_shared<TFE_Basic>();
        b->COMMODITY_ID = c.id;
        b->REF_PRICE = 17250.5f;
        info->append(b);
        EXPECT_TRUE(tick.doShow(info.get()));
        if (c.stored.empty()) {
            EXPECT_EQ(MyStockBase::instance()->get(trim_blanks(c.id)), nullptr) << c.id;
            continue;
        }
        NameValue* rec = MyStockBase::instance()->get(c.stored);
        ASSERT_NE(rec, nullptr) << c.id;
        EXPECT_EQ(rec->get("MT"), c.mt) << c.id;
        EXPECT_EQ(rec->get("FO"), c.fo) << c.id;
        EXPECT_EQ(rec->get("CP"), c.cp) << c.id;
        // The reference price 17250.5 becomes yesterday's close as text with two decimals.
        EXPECT_EQ(rec->get("yClose"), c.yclose) << c.id;
        EXPECT_EQ(rec->get("comn"), c.stored.substr(0, 3)) << c.id;
        EXPECT_FALSE(rec->get("yyyymm").empty()) << c.id;
    }
}

TEST_F(Dispatch, ChangedInternationalIndexIsResetAndAnnounced) {
    // Sends one basic record of the index with the given date and reference price; the changes
    // between calls are what the dispatcher has to judge.
    auto send = [&](const std::string& date, float ref) {
        auto info = std::make_unique<InfoTFE_Basic>();
        auto b = std::make_shared<TFE_Basic>();
        b->COMMODITY_ID = "TWNI";
        b->REF_PRICE = ref;
        b->XACT_DATE = date;
        info->append(b);
        tick.doShow(info.get());
    };
    TestForm f;
    tick.reg(&f, "TWNI,");
    send("20261228", 300);
    ASSERT_NE(MyStockBase::instance()->get("TWNI"), nullptr);
    EXPECT_EQ(MyStockBase::instance()->get_value("TWNI", "MT"), "6");
    EXPECT_EQ(f.count("reset_data"), 0) << "first seen: stored, no reset";

    // An older or missing date is ignored even when the price differs. The same date with a new
    // price is a change, from 300 to 301, and so is a later date with the same price.
    struct Step {
        std::string date;
        float ref;
        bool change;
    } steps[] = {{"20261228", 300, false},
                 {"20261227", 310, false},
                 {"", 320, false},
                 {"20261228", 301, true},
                 {"20261229", 301, true}};
    int resets = 0;
    for (const auto& s : steps) {
        // Puts a known serial in place before each step, so that a reset shows as 0 and a step
        // without one leaves the 7.
        tick.sgSeqMap["TWNI"] = 7;
        send(s.date, s.ref);
        if (s.change) ++resets;
        EXPECT_EQ(f.count("reset_data"), resets) << s.date << " " << s.ref;
        EXPECT_EQ(tick.sgSeqMap["TWNI"], s.change ? 0 : 7) << s.date << " " << s.ref;
    }
    EXPECT_EQ(tick.seqMap["TWNI"], -11);
    EXPECT_NE(read_file_text("log/reset_data.log").find("TWNI, nV_str= "), std::string::npos);
}

// ---- the frame, suspensions, replies

TEST_F(Dispatch, NullAndUnknownRecordsAreConsumed) {
    // True means done. If such records were refused, the caller would deliver them again and again
    // and hold up all that waits behind them.
    EXPECT_TRUE(tick.doShow(nullptr));
    InfoTSEK sectors;
    EXPECT_TRUE(tick.doShow(&sectors));
}

TEST_F(Dispatch, SuspensionStatesFromTheStartAndEndTimes) {
    put_stock("2317", "1");
    TestForm f;
    // The form asks for no ids and is off the showing page, yet suspension notices must still
    // reach it.
    tick.reg(&f, "");
    off_top.insert(&f);
    // A time of 9999 means that none was given. Without a start the state stays empty; without an
    // end the stock is suspended. At 10:29 it is still suspended until 10:30, and at exactly 10:30
    // it has resumed. The last row repeats serial 4 with other times and must change nothing.
    struct Case {
        int seq;
        std::string st, et;
        std::string now;
        std::string state, sup_st, sup_et;
        bool told;
    } cases[] = {
            {1, "9999", "1030", "10:00:00", "", "", "10:30", true},
            {2, "1000", "9999", "10:00:00", "暫", "10:00", "", true},
            {3, "1000", "1030", "10:29:00", "暫", "10:00", "10:30", true},
            {4, "1000", "1030", "10:30:00", "恢", "10:00", "10:30", true},
            {4, "1100", "1130", "10:30:00", "恢", "10:00", "10:30", false},
    };
    // Counts the notices so far, since the form is never cleared between rows; the repeated serial
    // must leave the number as it is.
    int told = 0;
    for (const auto& c : cases) {
        server_now = "2026/12/28 " + c.now;
        auto info = std::make_unique<InfoTSESuspendInfo>();
        auto r = std::make_shared<TSE_SuspendInfo>();
        r->STOCK_ID = "2317";
        r->SERIAL = c.seq;
        r->SUSPEND_TIME_STAMP = c.st;
        r->RESUME_TIME_STAMP = c.et;
        info->append(r);
        tick.doShow(info.get());
        if (c.told) ++told;
        auto* rec = MyStockBase::instance()->get("2317");
        EXPECT_EQ(rec->get("sup_state"), c.state) << c.seq;
        EXPECT_EQ(rec->get("sup_st"), c.sup_st) << c.seq;
        EXPECT_EQ(rec->get("sup_et"), c.sup_et) << c.seq;
        EXPECT_EQ(f.count("Suspend"), told) << "notices reach forms off the page too; seq " << c.seq;
    }
}

TEST_F(Dispatch, RankingListsAndDynamicSelectionReachTheFormsOfTheirList) {
    TestForm volume, dynamic, plain;
    tick.reg(&volume, "", "VOLUME_STKS");
    tick.reg(&dynamic, "", "DYNAMIC_STKS");
    tick.reg(&plain, "2330,");
    std::string ids;
    // Twenty ids, each followed by a blank before its comma. The form must get the first fifteen
    // only, 1000 to 1014, with the blanks removed.
    for (int i = 0; i < 20; ++i) ids += std::to_string(1000 + i) + " ,";
    SimpleReply list;
    list.type = "VOLUME_STKS";
    list.data = ids;
    tick.doShow(&list);
    ASSERT_EQ(volume.count("RtTick"), 1);
    std::string expect;
    for (int i = 0; i < 15; ++i) expect += std::to_string(1000 + i) + ",";
    EXPECT_NE(volume.seen[0].text.find("id_list=" + expect + ", "), std::string::npos) << volume.seen[0].text;
    // A form registered for a stock id gets no ranking lists, as those go by the name of the list.
    EXPECT_EQ(plain.seen.size(), 0u);

    SimpleReply hit;
    hit.type = "DYNAMIC_STKS";
    hit.data = "9:01:02,2330,A1,突破";
    tick.doShow(&hit);
    EXPECT_EQ(dynamic.count("RtTick"), 0) << "a seven-character time is no hit";
    hit.data = "09:01:02,2330,A1,突破";
    tick.isBusy = 1;
    tick.doShow(&hit);
    EXPECT_EQ(dynamic.count("RtTick"), 0) << "ignored while the main window reports a busy feed";
    tick.isBusy = 0;
    // The count below is 1, so the hit that came while busy was dropped and not kept for later.
    tick.doShow(&hit);
    ASSERT_EQ(dynamic.count("RtTick"), 1);
    EXPECT_EQ(dynamic.seen[0].id, "2330");
}

TEST_F(Dispatch, PriceAlertBecomesANoticeOnlyWhenComplete) {
    MyGVar::instance()->set("RT_MSG", "y");
    TestForm notices;
    std::vector<std::string> texts;
    // A local class cannot use the test's local variables, so the list that collects the texts is
    // handed over as a pointer.
    struct Notice : IFormBase {
        std::vector<std::string>* out;
        void Update_Form(NameValue* m) override { out->push_back(m->get("msg")); }
    } notice;
    notice.out = &texts;
    MyRtMsg::instance()->reg_form(&notice);
    SimpleReply alert;
    alert.type = "ALERT_NOTIFY";
    alert.data = "time=\"10:01:02\" stkno=\"2330\" code=\"100H\" value=\"600\" curValue=\"601\"";
    tick.doShow(&alert);
    // Holds the same fields as the first message with the last two swapped. Of the two, exactly
    // one may become a notice.
    alert.data = "time=\"10:01:02\" stkno=\"2330\" code=\"100H\" curValue=\"601\" value=\"600\"";
    tick.doShow(&alert);
    // MyRtMsg outlives this test, so the local form must leave it before it goes out of scope.
    // This comes before the first ASSERT, which could end the test early.
    MyRtMsg::instance()->unreg_form(&notice);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("目前價格 601, >=, 設定價格(成交價): 600"), std::string::npos) << texts[0];
}

// ---- registrations

TEST_F(Dispatch, RegistrationKeysAreKeptPerFormAndNeverShared) {
    TestForm a, b, c;
    tick.reg(&a, "2330,");
    int32_t first = tick.last_reg_key();
    // Registering the same form again replaces its ids under the key it already has, so neither
    // the count nor the running number grows.
    tick.reg(&a, "2317,");
    EXPECT_EQ(tick.reg_count(), 1u);
    EXPECT_EQ(tick.last_reg_key(), first);
    tick.reg_BF(&b, "2330,");  // takes key 2
    tick.un_reg(&a);
    EXPECT_EQ(tick.last_reg_key(), 0) << "the running number falls back when the tick table empties";
    tick.reg(&c, "2330,");
    // The running number started again from 0 while form b still holds key 2 among the best-five
    // forms. Had form a been given that key, it would have replaced b and the count would be 1.
    tick.reg_BF(&a, "2330,");
    EXPECT_EQ(tick.reg_bf_count(), 2u) << "a new registration never takes the key of a live one";
}

TEST_F(Dispatch, KeptRegistrationGetsNoticesButNoTicks) {
    put_stock("2330", "1");
    TestForm a;
    tick.reg(&a, "2330,");
    // The second argument keeps the form registered for notices while its ticks stop, so it still
    // learns that the connection was lost.
    tick.un_reg(&a, 1);
    tick.doShow(tse_info(tse_tick("2330", 1, 100, 1)).get());
    EXPECT_EQ(a.count("RtTick"), 0);
    tick.handleErrMsg(1, "refused");
    EXPECT_EQ(a.count("DisConnect"), 1);
}

TEST_F(Dispatch, FormsMayLeaveOrFailDuringADelivery) {
    put_stock("2330", "1");
    TestForm leaver, thrower, last;
    tick.reg(&leaver, "2330,");
    tick.reg(&thrower, "2330,");
    tick.reg(&last, "2330,");
    // The first form called removes itself and the next one while the dispatcher is walking the
    // registrations. The walk must survive both removals and still reach the last form.
    leaver.on_message = [&](NameValue*) {
        tick.un_reg(&leaver);
        tick.un_reg(&thrower);
    };
    thrower.on_message = [](NameValue*) { throw std::runtime_error("broken form"); };
    tick.doShow(tse_info(tse_tick("2330", 1, 100, 1)).get());
    EXPECT_EQ(thrower.seen.size(), 0u) << "a form that left during the walk is not called";
    EXPECT_EQ(last.count("RtTick"), 1);

    thrower.on_message = [](NameValue*) { throw std::runtime_error("broken form"); };
    tick.reg(&thrower, "2330,");
    // The exception of one form has to be caught inside the walk; if it left doShow, the test
    // would end here and the record would count as neither taken nor refused.
    tick.doShow(tse_info(tse_tick("2330", 2, 100, 1)).get());
    EXPECT_EQ(last.count("RtTick"), 2) << "a throwing form does not stop the delivery";
}
