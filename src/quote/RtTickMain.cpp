// The two main indexes: minute tables, slot figures, market breadth, the
// index stocks' series, the feed-lag throttle and the server-clock correction.
#include "quote/RtTick.h"

#include "account/AccountHooks.h"
#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "platform/SysUtils.h"
#include "stores/MinTick.h"
#include "stores/StockBase.h"
#include "stores/StockOther.h"
#include "stores/TseOtc_CV.h"

#include <cmath>
#include <cstdlib>

using quote::local_time;
using quote::local_time_ms;

namespace {

std::string setting(const std::string& key) { return MyGVar::instance()->get(key); }
std::string f2(double v) { return quote::fixed_text(v, 2); }
std::string f6(double v) { return quote::fixed_text(v, 6, 12); }
std::string slot_key(int i) { return std::to_string(i); }

// A count below 1 gives "0", so nothing is divided by zero; otherwise the quotient is narrowed to
// float and written with two decimals. With q = 620 and c = 52 the text is "11.92".
std::string ratio(double q, double c) { return c < 1 ? "0" : f2(static_cast<float>(q / c)); }

// Expects HH:MM:SS. "09:01:05" gives 32400 + 60 + 5 = 32465. The size tests keep substr from
// throwing when the minutes or seconds are absent; the hour part has no such need, since it starts
// at 0.
int seconds_of_day(const std::string& t) {
    return to_int_trim(t.substr(0, 2)) * 3600 + to_int_trim(t.size() > 3 ? t.substr(3, 2) : "") * 60 +
           to_int_trim(t.size() > 6 ? t.substr(6, 2) : "");
}

}  // namespace

// The returned record belongs to the minute table of this market, so callers must not delete it.
// Null means that the record produced nothing to show.
NameValue* RtTick::set_msg(const TSE_Main* record, const MarketCounts& breadth, int mode) {
    return main_message(record, breadth, mode, true);
}

NameValue* RtTick::set_msg_otc(const OTC_Main* record, const MarketCounts& breadth, int mode) {
    return main_message(record, breadth, mode, false);
}

// Builds one message from an index record, files it under its minute and passes the figures on to
// the index stocks. The steps before the message may update closes, lag or clock and still return
// null. A non-null result points into t.minutes and can be changed by later records of the same
// minute.
template <class Main>
NameValue* RtTick::main_message(const Main* record, const MarketCounts& breadth, int mode, bool tse_side) {
    // The negated comparison also turns away a NaN close, which a plain <= 0 test would let
    // through.
    if (!record || !(record->SUB_INDEX_YCLOSE[0] > 0)) return nullptr;
    MainTables& t = tse_side ? tse : otc;
    const char* init_key = tse_side ? "INIT_MAIN_TSE" : "INIT_MAIN_OTC";
    const char* midx = tse_side ? "MIDX999999" : "MIDX999998";
    const char* err = tse_side ? "TSE" : "OTC";
    // Never more slots than the record carries.
    const int n = std::min<int>(t.idxCnt, Main::sub_index_count);
    const auto& v = record->SUB_INDEX;
    const auto& c = record->SUB_INDEX_YCLOSE;
    auto* base = MyStockBase::instance();
    auto* cv = MyTseOtcCV::instance();

    // An unset opening time falls back to 09:00. Times are compared as text from here on, which
    // orders correctly only because they are zero-padded to the same width.
    std::string C = setting("MAIN_ST");
    if (C.empty()) C = "09:00";
    const std::string D = record->TIME_STAMP;
    const std::string E = D.substr(0, 5);
    const int F = quote::minute_of_day(E);
    // P is the minute that the growth figures are measured from. It is replaced further down for
    // the closing record, whose 99:99 stamp has no usable minute before it.
    int P = F - 1;
    if (E < "08:25") return nullptr;

    // Previous closes before the open
    if (E < C && setting(init_key) == "1") {
        // The first stored close above zero clears the setting that opened this block, so later
        // records skip it. The loop still finishes the remaining slots, because the setting is
        // read once, before the loop.
        for (int i = 0; i < n; ++i) {
            if (tse_side) t.ref.set(slot_key(i), f2(c[i]));
            // The slot number is appended to the index key, so slot 3 of the listed side is looked
            // up as "MIDX9999993". An empty answer means that the slot has no stock record to
            // fill.
            std::string cv_id = cv->get(midx + slot_key(i));
            NameValue* rec = cv_id.empty() ? nullptr : base->get(cv_id);
            if (!rec) continue;
            if (c[i] > 0) {
                rec->set("yClose", f2(c[i]));
                MyGVar::instance()->set(init_key, "");
            }
            if (i == 0)
                log(local_time_ms() + " time5= " + E + ", cv_id= " + cv_id + ", yClose= " + f2(c[0]) + " ( < 09:00)\n");
        }
    }
    // This test comes after the closes above because a pre-open record may carry previous closes
    // but no index value yet.
    if (!(v[0] > 0) || !t.ready) return nullptr;
    // In mode 9 the listed side measures the feed lag and the other side corrects the clock. They
    // are linked through adjustOK, which feed_lag_check sets and clock_correction needs.
    if (mode == 9) {
        if (tse_side)
            feed_lag_check(D);
        else
            clock_correction(D);
    }
    // The opening reset
    if (E == C) {
        // Within the opening minute, a record at second 00 or without turnover only resets the
        // tables. "09:00:00" resets; "09:00:05" with turnover goes on to build a message.
        if (to_int_trim(D.size() > 6 ? D.substr(6, 2) : "") == 0 || record->TOT_AMT == 0) {
            for (int i = 0; i < n; ++i) {
                // The starting values are chosen so that the first real value replaces them: it is
                // above 0 and below 999999. An open of "0" marks a slot still waiting for its
                // first value, which is filled in further down.
                t.high.set(slot_key(i), "0");
                t.low.set(slot_key(i), "999999");
                t.open.set(slot_key(i), "0");
            }
            return nullptr;
        }
    } else if (E < C) {
        if (mode == 9 && tse_side) {
            log(local_time_ms() + " set_msg ..., time5= " + E + "\n");
            show_msg("time", E);
        }
        return nullptr;
    }

    // The message
    auto M = std::make_unique<NameValue>();
    // The serial is noted only for records that passed the checks above, so one that merely reset
    // the tables leaves it alone.
    sgSeqMap[tse_side ? "999999" : "999998"] = record->SERIAL;
    M->id = record->STOCK_ID;
    M->set("seq", std::to_string(record->SERIAL));
    M->set("time", D);
    M->set("tick_seq", std::to_string(record->SERIAL));
    for (int i = 0; i < n; ++i) {
        M->set("tP" + slot_key(i), f2(v[i]));
        M->set("UpDn" + slot_key(i), f2(v[i] - c[i]));
        t.ref.set(slot_key(i), f2(c[i]));
        // High and low are kept as two-decimal text and compared with the unrounded value. Both
        // tests run for each slot, so the first value after a reset becomes high and low at once.
        if (!(to_float_trim(t.high.get(slot_key(i))) >= v[i])) t.high.set(slot_key(i), f2(v[i]));
        if (to_float_trim(t.low.get(slot_key(i))) > v[i]) t.low.set(slot_key(i), f2(v[i]));
    }
    const OrderStats& os = record->ORDER_STATS[0];
    // Held as double so that the quotients keep their fraction and the differences below cannot
    // overflow an integer.
    const double buyQ = os.BUY_QTY, buyC = os.BUY_CNT, sellQ = os.SELL_QTY, sellC = os.SELL_CNT;
    const double tradeQ = record->TRADE_QTY, tradeC = record->TRADE_CNT;
    auto at_least_one = [](int32_t x) { return x < 1 ? std::string("0") : std::to_string(x); };
    M->set("UpDn", f2(v[0] - c[0]));
    // The scale turns the amount into hundreds of millions: 123,456,789,000 becomes 1234.56789.
    // All amount texts in the message use this unit.
    M->set("totAmt", f6(record->TOT_AMT * 1e-8));
    M->set("tradeQ", std::to_string(record->TRADE_QTY));
    M->set("tradeCnt", std::to_string(std::abs(record->TRADE_CNT)));
    M->set("buyQ", at_least_one(os.BUY_QTY));
    M->set("buyCnt", at_least_one(os.BUY_CNT));
    M->set("sellQ", at_least_one(os.SELL_QTY));
    M->set("sellCnt", at_least_one(os.SELL_CNT));
    static const char* breadth_keys[11] = {"UPcnt",        "Zcnt",       "DNcnt",        "Ucnt",
                                           "Dcnt",         "stkInCnt",   "stkOutCnt",    "stkBuyCnt",
                                           "stkBuyTopCnt", "stkSellCnt", "stkSellTopCnt"};
    // Position i of the breadth counts must match name i of the key list, so the two orders have
    // to change together.
    for (int i = 0; i < 11; ++i) M->set(breadth_keys[i], std::to_string(breadth[i]));
    M->set("buyQ/buyC", ratio(buyQ, buyC));
    M->set("sellQ/sellC", ratio(sellQ, sellC));
    M->set("tradeQ/tradeC", ratio(tradeQ, tradeC));
    // The sign is dropped here and in the next line. Which side is larger has to be read from the
    // separate buy and sell figures.
    M->set("buyQ-sellQ", std::to_string(static_cast<int64_t>(std::llabs(static_cast<long long>(buyQ - sellQ)))));
    M->set("buyC-sellC", std::to_string(static_cast<int64_t>(std::llabs(static_cast<long long>(buyC - sellC)))));
    M->set("buyQ/sellQ", ratio(buyQ, sellQ));
    M->set("buyC/sellC", ratio(buyC, sellC));

    // The minute's growth
    std::string R = setting("MAIN_ET");
    if (R.empty()) R = "13:30";
    // The closing record is filed under the closing minute, so its growth is measured from the
    // minute before that. The first two such records (cnt99 0 and 1) are the ones used; for later
    // ones P no longer matters, because they are turned away below.
    if (E == "99:99") P = (t.cnt99 == 0 || t.cnt99 == 1) ? t.etMin - 1 : 0;
    auto prev = t.minutes.find(P);
    if (prev != t.minutes.end()) {
        const NameValue& Q = *prev->second;
        // The amounts are read back from their six-decimal texts, so the growth is the difference
        // of what was stored, not of the raw totals.
        float amt = static_cast<float>(to_float_trim(M->get("totAmt"))) -
                    static_cast<float>(to_float_trim(Q.get("totAmt")));
        M->set("tAmt", f6(amt));
        // The largest minute growth seen so far. The negated test also replaces a NaN. get_seq
        // hands the figure out under "mxQ" for slot 0.
        if (!(t.maxAmt >= amt)) t.maxAmt = amt;
        struct Growth {
            const char* q_key;
            const char* c_key;
            const char* q_out;
            const char* c_out;
            const char* r_out;
        } growths[] = {{"buyQ", "buyCnt", "bQ", "bC", "bQ/bC"},
                       {"sellQ", "sellCnt", "sQ", "sC", "sQ/sC"},
                       {"tradeQ", "tradeCnt", "tQ", "tC", "tQ/tC"}};
        for (const Growth& g : growths) {
            // Works on the totals already written to both messages. If buyQ goes from 500 to 620
            // and buyCnt from 40 to 52, then bQ is 120, bC is 12 and bQ/bC is "10.00".
            int32_t dq = to_int_trim(M->get(g.q_key)) - to_int_trim(Q.get(g.q_key));
            int32_t dc = to_int_trim(M->get(g.c_key)) - to_int_trim(Q.get(g.c_key));
            // A total that did not grow, or fell, writes no growth key and counts as 0 in the
            // ratio.
            if (dq >= 1)
                M->set(g.q_out, std::to_string(dq));
            else
                dq = 0;
            float r = 0;
            // This test also guards the division: without new orders the ratio stays 0.
            if (dc >= 1) {
                M->set(g.c_out, std::to_string(dc));
                r = static_cast<float>(dq) / static_cast<float>(dc);
            }
            M->set(g.r_out, f2(r));
        }
    } else {
        // With no minute before this one, the totals so far serve as the growth. An open still at
        // "0" takes the current value, and later passes leave it alone because it no longer reads
        // "0".
        for (int i = 0; i < n; ++i)
            if (t.open.get(slot_key(i)) == "0") t.open.set(slot_key(i), f2(v[i]));
        M->set("tAmt", M->get("totAmt"));
        M->set("bQ", M->get("buyQ"));
        M->set("bC", M->get("buyCnt"));
        M->set("sQ", M->get("sellQ"));
        M->set("sC", M->get("sellCnt"));
        M->set("tQ", M->get("tradeQ"));
        M->set("tC", M->get("tradeCnt"));
        M->set("tQ/tC", M->get("tradeQ/tradeC"));
        M->set("sQ/sC", M->get("sellQ/sellC"));
        M->set("bQ/bC", M->get("buyQ/buyC"));
    }

    NameValue* result = nullptr;
    std::string E_used = E;
    // "99:99" sorts after any real time, so the closing record lands here too. Other times past
    // the close only move the displayed time, and the message built above is dropped with M.
    if (E > R) {
        if (E != "99:99") {
            if (mode == 9 && tse_side) show_msg("time", E);
            return nullptr;
        }
        // The closing record
        if (t.cnt99 != 0 && t.cnt99 != 1) return nullptr;
        // The closing figures are merged into the entry of the closing minute. If no record of
        // that minute was stored, result stays null, yet cnt99 still advances.
        auto et = t.minutes.find(t.etMin);
        if (et != t.minutes.end()) {
            NameValue& V = *et->second;
            // Time and amount are saved before the entry is overwritten: the amount is needed for
            // tickAmt, and the time is put back so that the entry does not show 99:99.
            std::string kept_time = V.get("time");
            float kept_amt = static_cast<float>(to_float_trim(V.get("totAmt")));
            // The first closing record replaces the whole entry; the second changes index values
            // and serials only. As the second leaves totAmt alone, its tickAmt is measured against
            // the total of the first.
            if (t.cnt99 == 1) {
                for (int i = 0; i < n; ++i) {
                    V.set("tP" + slot_key(i), M->get("tP" + slot_key(i)));
                    V.set("UpDn" + slot_key(i), M->get("UpDn" + slot_key(i)));
                }
                V.set("UpDn", M->get("UpDn"));
                V.set("seq", M->get("seq"));
                V.set("tick_seq", M->get("tick_seq"));
            } else {
                M->copy_to(V);
            }
            V.set("tickAmt", f6(static_cast<float>(to_float_trim(M->get("totAmt"))) - kept_amt));
            V.set("time", kept_time);
            if (tse_side)
                log(local_time_ms() + " tse_99= " + std::to_string(t.cnt99) + ", " + D + ", " + V.get("tP0") + ", " +
                    V.get("tickAmt") + ", " + V.get("seq") + ", " + V.get("tick_seq") + "\n");
            result = &V;
        }
        // The index stocks get the closing minute instead of hour 99.
        E_used = R;
        if (tse_side) {
            std::string now = quote::server_time();
            // The window is tested on the server clock, not on the record's stamp, so a closing
            // record handled at another time of day sends no notification.
            if (now >= "13:29:50" && now < "13:34:00") {
                msg_N.set("MT", "1");
                notify(&msg_N, 56);
            }
        }
        ++t.cnt99;
    } else {
        // Within market hours
        if (E == R) t.etMin = quote::minute_of_day(R);
        auto X = t.minutes.find(F);
        if (X != t.minutes.end()) {
            // The old total must be read before copy_to overwrites it. Copying into the existing
            // entry also keeps pointers returned earlier valid. A total going from 12.5 to 12.8
            // gives a tickAmt of 0.3.
            float kept = static_cast<float>(to_float_trim(X->second->get("totAmt")));
            M->copy_to(*X->second);
            X->second->set("tickAmt", f6(static_cast<float>(to_float_trim(M->get("totAmt"))) - kept));
            result = X->second.get();
        } else {
            // For the first record of a minute, tickAmt is measured from the last total of the
            // minute before, or from 0 if there is none.
            auto before = t.minutes.find(F - 1);
            float prev_total =
                    before == t.minutes.end() ? 0.0f : static_cast<float>(to_float_trim(before->second->get("totAmt")));
            M->set("tickAmt", f6(static_cast<float>(to_float_trim(M->get("totAmt"))) - prev_total));
            // The pointer is taken before the move, which empties M. It stays valid because the
            // move hands over the same object.
            result = M.get();
            t.minutes[F] = std::move(M);
        }
    }
    if (result && t.cnt99 == 0 && mode == 9 && tse_side) show_msg("time", result->get("time"));

    // The index stocks
    if (result) {
        const std::string hh = E_used.substr(0, 2), mm = E_used.size() > 3 ? E_used.substr(3, 2) : "";
        for (int i = 0; i < n; ++i) {
            std::string cv_id = cv->get(midx + slot_key(i));
            NameValue* rec = cv_id.empty() ? nullptr : base->get(cv_id);
            if (!rec) {
                if (i == 0)
                    log(local_time_ms() + " (ERROR-" + err + ") ,i= 0, cv_id= " + cv_id +
                        (cv_id.empty() ? "" : ", mainNv is null ") + "\n");
                continue;
            }
            if (c[i] > 0) rec->set("yClose", f2(c[i]));
            Min_Tick tick;
            tick.clear();
            tick.seq = record->SERIAL;
            tick.hour = to_int_trim(hh);
            tick.min = to_int_trim(mm);
            tick.sec = 0;
            if (i == 0) {
                // Multiplying by 100 turns hundreds of millions into millions, so the integer
                // keeps two more digits. A turnover of 25,000,000,000 is 250 in the message and
                // 25000 here. Just slot 0 carries quantities.
                double total = record->TOT_AMT * 1e-8 * 100;
                // At 09:00 the whole total counts as the minute's quantity; afterwards the growth
                // in tAmt does.
                tick.tQ = (tick.hour == 9 && tick.min == 0)
                                  ? static_cast<int32_t>(total)
                                  : static_cast<int32_t>(to_float_trim(result->get("tAmt")) * 100);
                tick.totQ = static_cast<int32_t>(total);
            }
            tick.UpDn = v[i] - c[i];
            tick.open = tick.high = tick.low = tick.tP = v[i];
            // Strictly later than the opening second: with a 09:00 start, "09:00:01" is stored and
            // "09:00:00" is only logged.
            if (D > C + ":00") {
                MyStockOther::instance()->setNV(cv_id, tick);
                MyMinTick::instance()->setNV(cv_id, tick, 0);
            } else {
                log(local_time_ms() + " (ERROR-" + err + ") time= " + D + " <= main_st= " + C + "\n");
            }
        }
    }
    return result;
}

// The template body is in this source file, so other source files can link only to the versions
// instantiated here.
template NameValue* RtTick::main_message<TSE_Main>(const TSE_Main*, const MarketCounts&, int, bool);
template NameValue* RtTick::main_message<OTC_Main>(const OTC_Main*, const MarketCounts&, int, bool);

// Turns the lag between the server clock and the record into the divisor that do_stock uses to
// thin out listed best-five updates. A lag of 3 seconds gives 1, 7 gives 10, 20 gives 50 and 45
// gives 1000; a record ahead of the clock also gives 1.
void RtTick::feed_lag_check(const std::string& D) {
    if (!quote::is_hms(D)) return;
    if (D < "09:00:00" || D >= "13:25:00") return;
    int old = bfDisR;
    std::string now = quote::server_time();
    int lag = seconds_of_day(now) - seconds_of_day(D);
    bfDisR = lag < 5 ? 1 : lag < 10 ? 10 : lag < 30 ? 50 : 1000;
    // Corrections are allowed only while the lag is under 5 seconds, since a late stamp would set
    // the clock back. The flag is touched just when the divisor changes and canSubScribe is set.
    if (bfDisR != old && canSubScribe) {
        adjustOK = bfDisR <= 1;
        log(">>>>>>> mainT= " + D + ", diffT= " + now + ", bfDisR= " + std::to_string(bfDisR) + " <<<<<<\n");
    }
}

void RtTick::clock_correction(const std::string& D) {
    // A time cut short or garbled by the feed corrects nothing.
    if (!quote::is_hms(D)) return;
    // adjustCnt counts upward and closes this gate at -1. Starting from -5, four corrections are
    // possible, including one made by the futures ticks.
    if (!(adjustCnt < -1) || !adjustOK || !(D > "08:58:00" && D < "13:20:00")) return;
    int S = quote::minute_of_day(D.substr(0, 5));
    // The first correction waits for a minute later than adjustMin. After it, one minute in each
    // half hour qualifies, and the test against adjustMin stops a second correction within the
    // same minute. A negative adjustMin blocks both.
    bool first = adjustCnt == -5 && adjustMin >= 0 && adjustMin < S;
    bool half_hour = S % 30 == 6 && adjustMin != S && adjustMin >= 0;
    if (!first && !half_hour) return;
    log(local_time_ms() + " (adjust) ....st \n");
    // A failed attempt leaves the minute and the counter as they were, so a later record can try
    // again.
    if (!set_server_clock(D)) return;
    adjustMin = S;
    ++adjustCnt;
}

void RtTick::futures_clock_correction(const std::string& T) {
    // Before the stock markets open the futures ticks are the only live
    // times: the first one of a later minute than the login sets the clock.
    if (adjustCnt != -5 || !quote::is_hms(T)) return;
    // A longer text sorts after its own prefix, so "08:44:00" already passes the lower bound.
    if (!(T > "08:44" && T < "08:59:59")) return;
    const int S = quote::minute_of_day(T.substr(0, 5));
    if (!(adjustMin >= 0 && adjustMin < S)) return;
    log(local_time_ms() + " (adjust) (TFE) ....st \n");
    if (!set_server_clock(T)) return;
    adjustMin = S;
    // Moving off -5 ends this path and also uses up the first correction of clock_correction.
    ++adjustCnt;
}

bool RtTick::set_server_clock(const std::string& D) {
    if (!quote::is_hms(D)) return false;
    // The date comes from the present server clock and the time from the feed. Eleven characters
    // cover the date and its separator; cutting the feed time to eight drops any fraction of a
    // second.
    std::string curDT = account::server_now().substr(0, 11) + D.substr(0, 8);
    TDateTime day, time;
    // The length test keeps the substr calls in range, and the encoders refuse impossible values
    // such as hour 25. The clock is left untouched in these cases.
    if (curDT.size() < 19 ||
        !TryEncodeDate(static_cast<Word>(to_int_trim(curDT.substr(0, 4))),
                       static_cast<Word>(to_int_trim(curDT.substr(5, 2))),
                       static_cast<Word>(to_int_trim(curDT.substr(8, 2))), day) ||
        !TryEncodeTime(static_cast<Word>(to_int_trim(D.substr(0, 2))), static_cast<Word>(to_int_trim(D.substr(3, 2))),
                       static_cast<Word>(to_int_trim(D.substr(6, 2))), 0, time))
        return false;
    // A TDateTime holds days in its whole part and the time of day in its fraction, so the sum is
    // the full moment.
    MyDiffDT::instance()->set_server_time(day + time);
    log(local_time_ms() + " (adjust) curDT= " + curDT + "  (" + std::to_string(adjustCnt) +
        ") , diff= " + FormatDateTime("hh:nn:ss", MyDiffDT::instance()->get_diff()) + "   ....ed \n");
    return true;
}
