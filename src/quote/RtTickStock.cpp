// Listed and over-the-counter stock ticks: serial bookkeeping, the pre-open
// state, gap fetches, the stores, the best five and the tick messages.
#include "quote/RtTick.h"

#include "core/Helpers.h"
#include "stores/MinTick.h"
#include "stores/StockBase.h"
#include "stores/StockOther.h"
#include "stores/StockQP.h"

using quote::local_time;
using quote::local_time_ms;

namespace {

std::string f2(double v) { return quote::fixed_text(v, 2); }

// The caller chooses what an unknown id reads as: 0 where the next expected serial is 1, and -1
// where even serial 0 must count as newer.
int32_t map_get(const std::map<std::string, int32_t>& m, const std::string& id, int32_t absent) {
    auto it = m.find(id);
    return it == m.end() ? absent : it->second;
}

// Overwrites the market's shared deal object, which is reused from record to record, so a field
// left out here would keep the value of another stock. Price and flags are parameters because
// do_stock decides them itself.
void fill_deal(Dealed_Tick& d, const StockRealtick& r, float price, bool ext, bool sup, bool test) {
    d.preOpenTest = r.PRE_OPEN_TEST;
    d.formerMark = r.FORMER_MARK;
    d.markExt = ext;
    d.supMatch = sup;
    d.testMatch = test;
    d.tP = price;
    d.bP = r.BUY_PRICE;
    d.sP = r.SELL_PRICE;
    d.open = r.OPEN_PRICE;
    d.high = r.HIGHEST_PRICE;
    d.low = r.LOWEST_PRICE;
    d.UpDn = r.UP_DOWN;
    d.rangePct = r.RANGE_PCT;
    d.UpDnPct = r.UP_DOWN_PCT;
    d.seq = r.SERIAL;
    d.tQ = r.DEALED_VOL;
    d.totQ = r.TOTAL_VOLUME;
    d.eqPowerQ = r.EQ_POWER_QTY;
    d.buyPowerQ = r.BUY_POWER_QTY;
    d.sellPowerQ = r.SELL_POWER_QTY;
    d.time = r.TIME_STAMP;
}

}  // namespace

// Opens the session: state 2, the opening stamp kept for trial_after_opening, and the serials of
// both stock markets set to 0. A stock that reached serial 57 in the trials then expects 1, so its
// first trade is in sequence.
void RtTick::opening_transition_stock(const std::string& id, int kind, int serial, float price,
                                      const std::string& stamp) {
    mktState = 2;
    openedAt = stamp;
    auto* base = MyStockBase::instance();
    for (auto* table : {&sgSeqMap, &seqMap}) {
        const char* label = table == &sgSeqMap ? " sgSeqMap = 0\n" : " SeqMap = 0\n";
        for (auto& [sid, v] : *table) {
            std::string mt = base->get_value(sid, "MT");
            // The two maps also hold ids of other kinds, such as the main indexes, whose serials
            // must run on through the opening.
            if (mt != "1" && mt != "2") continue;
            v = 0;
            log(local_time() + " (1 -> 2) CLEAR, " + sid + label);
        }
    }
    log(local_time() + " (1 -> 2) CLEAR, " + id + ", " + std::to_string(serial) + ", " + f2(price) + "\n");
    msg_N.set("MT", kind == 0 ? "1" : "2");
    notify(&msg_N, 55);
}

// Both flags matter: a snapshot is not a late trial even if it was taken before the opening.
// openedAt is filled at the transition, so a state of 2 without it does not count.
bool RtTick::trial_after_opening(const StockRealtick& r) const {
    return mktState == 2 && !openedAt.empty() && r.PRE_OPEN_TEST && !r.FORMER_MARK;
}

// Keeps repeated ticks behind the same gap from asking again. After a request at serial 120,
// serials 118 and 120 are skipped, while 121 asks once more.
void RtTick::fetch_gap(const std::string& id, int32_t serial) {
    auto called = storageCalled.find(id);
    if (called != storageCalled.end() && called->second >= serial) {
        log(local_time_ms() + " (NC)(SG) " + id + " (check already called)\n");
        return;
    }
    storageCalled[id] = serial;
    log(local_time_ms() + " (NC)(SG) " + id + " (call get_Storage)\n");
    get_Storage(id);
}

// Applies the records of one notification in order. False means that the opening was just
// announced and the same info must be delivered again; true means that the list is finished. Kind
// is 0 for listed and 1 for over-the-counter, and each has its own deal and message objects, so
// the two notify threads do not overwrite each other's.
template <class Info>
bool RtTick::do_stock(Info* info, int kind) {
    auto* base = MyStockBase::instance();
    auto* qp = MyStockQP::instance();
    auto* other = MyStockOther::instance();
    auto* mintick = MyMinTick::instance();
    Dealed_Tick& deal = kind == 0 ? dealTse : dealOtc;
    NameValue& tickMsg = kind == 0 ? tickMsgTse : tickMsgOtc;
    NameValue& bfMsg = kind == 0 ? bfMsgTse : bfMsgOtc;
    int& bfCnt = kind == 0 ? bfCntTse : bfCntOtc;
    const char* mt_text = kind == 0 ? "1" : "2";
    const BestFive& block = info->get_head();

    const auto& list = info->get_list();
    std::size_t first = 0;
    // Only the info that was interrupted resumes midway. The mark is cleared at once, so another
    // info that happens to get the same address later starts from its first record.
    if (resumeInfo[kind] == info) first = resumeAt[kind];
    resumeInfo[kind] = nullptr;
    for (std::size_t index = first; index < list.size(); ++index) {
        const auto& rp = list[index];
        if (!rp) continue;
        const StockRealtick& r = *rp;
        const std::string& id = r.STOCK_ID;
        const int32_t serial = r.SERIAL;
        // A copy, because a trial match below replaces it with the trial price, or with 0 to hold
        // back the tick message.
        float price = r.DEALED_PRICE;
        const bool late_trial = trial_after_opening(r);

        // The pre-open state
        if (!r.FORMER_MARK) {
            if (late_trial) {
                // The opening cleared the serial tables for the session's
                // own serials, so a pre-open trial that comes after it (the
                // listed records decode on two lanes and each market has its
                // own notify thread, so one the server sent before the
                // opening tick can come after it; or its stamp is the
                // opening's own second or later) stays out of them: the
                // stock's first trade is then in sequence. Until the stock
                // has a record of the session the trial is still what it
                // shows (its best five and trial price), as the server's
                // order leaves it; after that it is older than what is shown.
                if (map_get(seqMap, id, 0) > 0) {
                    log(local_time_ms() + " " + id + ", " + std::to_string(serial) + ", " + r.TIME_STAMP +
                        " (trial after the open, the stock has moved on: not applied)\n");
                    continue;
                }
                log(local_time_ms() + " " + id + ", " + std::to_string(serial) + ", " + r.TIME_STAMP +
                    " (trial after the open: shown, serials untouched)\n");
            }
            // The first trial moves the market from 0 to 1; later ones are only logged, whatever
            // the state.
            if (r.PRE_OPEN_TEST) {
                if (mktState == 0) {
                    mktState = 1;
                    log(local_time() + " (0 -> 1) " + id + ", " + std::to_string(serial) + ", " + f2(price) + "\n");
                } else {
                    log(local_time() + " (" + std::to_string(mktState) + ") " + id + ", " + std::to_string(serial) +
                        ", " + f2(price) + "\n");
                }
            } else if (mktState == 1) {
                // A live record that is not a trial opens the market only once the server clock is
                // past 08:59:30. An earlier one is logged and then processed like the rest, with
                // the state left at 1.
                if (quote::server_time() > "08:59:30") {
                    // The notification comes again 50 ms later. The records
                    // before this one are applied already and would meet
                    // cleared serial tables then, so the redelivery resumes
                    // at this record instead of applying them twice.
                    opening_transition_stock(id, kind, serial, price, r.TIME_STAMP);
                    resumeInfo[kind] = info;
                    resumeAt[kind] = index;
                    return false;
                }
                log(local_time() + " (1 -> 2 XXXXXXXXXX), " + id + ", " + std::to_string(serial) + ", " + f2(price) +
                    "\n");
            } else {
                log(local_time_ms() + " " + id + ", " + std::to_string(serial) +
                    (price > 0 ? ", " + f2(price) : std::string()) + "\n");
            }
        }

        // Working values
        BestFive_Tick* bfTick = nullptr;
        bool allowBestFive = true, extendedClose = false, supMatch = false, testMatch = false, inSeq = false;

        // These serials lie outside the running count, so the branch leaves before the serial
        // tables are touched. Stored there, such a serial would make the ordinary ones after it
        // look old.
        if (is_special_seq(serial)) {
            // Fixed-price or odd-lot trade
            fill_deal(deal, r, price, false, false, false);
            deal.preOpenTest = deal.formerMark = 0;
            other->set(id, &deal);
            log(local_time() + " Notify, (seq = 9999x) id =" + id + ", " + std::to_string(serial) + "\n");
            tickMsg.id = id;
            tickMsg.set_data(&deal);
            tickMsg.set_data2(nullptr);
            notify(&tickMsg, 0);
            continue;
        }

        if (r.FORMER_MARK) {
            // A snapshot of the day store
            bool asked = false;
            int32_t rt = map_get(seqMap, id, -1);
            // A snapshot newer than anything seen raises seqMap. If it shows a trade and the
            // in-sequence serial is behind it, trades are missing and the stored list is fetched.
            if (rt < serial) {
                seqMap[id] = serial;
                if (price > 0) {
                    int32_t sg = map_get(sgSeqMap, id, 0);
                    std::string line = local_time_ms() + " " + id + ",(stok tp>0), " + std::to_string(serial) + ", " +
                                       std::to_string(rt) + ", " + std::to_string(sg);
                    if (sg < serial) {
                        log(line + ", (sgSeq < seq) => get_Storage \n");
                        get_Storage(id);
                        asked = true;
                    } else {
                        log(line + ", (sgSeq >= seq) \n");
                    }
                } else {
                    log(local_time_ms() + " " + id + ",(stok, tp=0), " + std::to_string(serial) + ", " +
                        std::to_string(rt) + " \n");
                }
            } else if (rt > serial) {
                // An older snapshot must not overwrite a newer best five. With 120 already seen, a
                // snapshot at 118 is barred from it, while one at 120 may refresh it.
                allowBestFive = false;
                log(local_time_ms() + " " + id + ",(stok), " + std::to_string(serial) + "< " + std::to_string(rt) +
                    "  (UPDBF= f)\n");
            } else {
                log(local_time_ms() + " " + id + ",(stok), " + std::to_string(serial) + " = " + std::to_string(rt) +
                    "  (UPDBF)\n");
            }
            if (!asked) ask_again_when_filled(id);
        } else {
            // A live tick and its status flags
            if (!late_trial) seqMap[id] = serial;
            // The flags are ranked: extended close hides a suspended match, which hides a test
            // match, so at most one is set. A live tick without the first mark also clears what an
            // earlier one left in the base record.
            if (r.MARK_EXT) {
                base->set_value(id, "mark_ext", "1");
                extendedClose = true;
                log(local_time_ms() + " " + id + ", is_extended_close \n");
            } else {
                base->set_value(id, "mark_ext", "");
                if (r.SUSPEND_MATCH) {
                    supMatch = true;
                    log(local_time_ms() + " " + id + ", suspend_match \n");
                } else if (r.TEST_MATCH) {
                    testMatch = true;
                    log(local_time_ms() + " " + id + ", tMatch, " + f2(r.TEST_DEALED_PRICE) + "\n");
                }
            }
        }

        // Best five
        if (allowBestFive && (block.BUY_PRICE_1 > 0.0f || block.SELL_PRICE_1 > 0.0f)) {
            // The slot is created once per stock and then refilled, so the pointer placed in the
            // messages refers to storage that outlives this call. One side with a price is enough;
            // with neither, bfTick stays null and the old five remain.
            auto& slot = bestFive[id];
            if (!slot) slot = std::make_unique<BestFive_Tick>();
            slot->seq = serial;
            for (int n = 0; n < 5; ++n) {
                slot->buyPrice[n] = block.buy_price(n + 1);
                slot->buyVol[n] = block.buy_volume(n + 1);
                slot->sellPrice[n] = block.sell_price(n + 1);
                slot->sellVol[n] = block.sell_volume(n + 1);
            }
            bfTick = slot.get();
        }

        // Serial continuity (a late trial has none: inSeq stays false,
        // so it touches neither sgSeqMap nor StockQP nor MinTick)
        int32_t sg = map_get(sgSeqMap, id, 0);
        // With sg = 41, serial 42 is in sequence, 45 leaves a gap, and 41 or lower is a repeat
        // that fits neither branch.
        if (!late_trial && sg + 1 == serial) {
            inSeq = true;
        } else if (!late_trial && serial > sg + 1 && price > 0) {
            // A gap is fetched for a snapshot, or for a live tick of a stock that already has
            // in-sequence serials. A test match does not start a fetch.
            if (!testMatch && (r.FORMER_MARK || sg > 0)) {
                log(local_time_ms() + " (NC)(SG) " + id + ", seq= " + std::to_string(serial) +
                    ", sgSeq= " + std::to_string(sg) + "\n");
                fetch_gap(id, serial);
            } else {
                log(local_time_ms() + " (NC) " + id + ", " + std::to_string(serial) + ", " + std::to_string(sg) + "\n");
            }
        }

        // Trade block
        bool trade = r.DEALED_VOL > 0 || extendedClose || supMatch || testMatch ||
                     (kind == 1 && base->get_value(id, "MT") == "7");
        // A record without volume still counts as a trade when one of the flags is set, or when an
        // over-the-counter stock has the "7" given to EMG records at the basic load.
        if (trade) {
            fill_deal(deal, r, price, extendedClose, supMatch, testMatch);
            if (price > 0 && !testMatch) {
                // StockQP and MinTick take only trades that continue the sequence. One that
                // arrives after a gap, or repeated, goes to StockOther alone.
                if (inSeq) {
                    qp->set(id, price, r.DEALED_VOL, serial);
                    other->set(id, &deal);
                    mintick->set(id, &deal, mt_text);
                } else {
                    other->set(id, &deal);
                }
            } else if (testMatch || supMatch) {
                // Here the price is the trial one. The change is worked out against yClose: 103
                // against 100 gives 3 and 3 percent.
                price = r.TEST_DEALED_PRICE;
                deal.tP = price;
                deal.tQ = r.TEST_DEALED_VOLUME;
                double y = to_float_trim(base->get_value(id, "yClose"));
                // Without a previous close there is nothing to compare with or divide by. The
                // change becomes 0, and so does price, which stops the tick message below although
                // the match itself is still stored.
                if (y != 0) {
                    deal.UpDn = static_cast<float>(r.TEST_DEALED_PRICE - y);
                    deal.UpDnPct = static_cast<float>((r.TEST_DEALED_PRICE - y) * 100 / y);
                } else {
                    deal.UpDn = 0;
                    deal.UpDnPct = 0;
                    price = 0;
                }
                log(local_time_ms() + " " + id + (supMatch ? ", sMatch" : "") + ", ud= " + f2(deal.UpDn) + "\n");
                if (supMatch)
                    other->setSupMatch(id, &deal);
                else
                    other->setTestMatch(id, &deal);
            } else if (bfTick) {
                // Flagged as a trade but without a price, so just the best five goes out. The
                // divisor bfDisR is not applied on this path.
                ++bfCnt;
                bfMsg.id = id;
                bfMsg.set_data(nullptr);
                bfMsg.set_data2(bfTick);
                notify_BF(&bfMsg);
            }
            // Moved forward after the stores have been updated. The branch without a trade does
            // the same, since quote-only records use up serials too and would otherwise look like
            // gaps.
            if (inSeq) sgSeqMap[id] = serial;
            // Tests the working price, so trial matches are announced as well. bfTick may be null
            // here, and receivers must expect that.
            if (price > 0) {
                tickMsg.id = id;
                tickMsg.set_data(&deal);
                tickMsg.set_data2(bfTick);
                notify(&tickMsg, 0);
            }
        } else {
            // No trade
            if (inSeq) sgSeqMap[id] = serial;
            if (bfTick) {
                ++bfCnt;
                // Over-the-counter updates all pass. Of the listed ones, one in bfDisR does: at
                // 10, those counted 10, 20 and so on. The test for a positive value comes first
                // because a modulo by zero is undefined.
                if (kind == 1 || (bfDisR > 0 && bfCnt % bfDisR == 0)) {
                    bfMsg.id = id;
                    bfMsg.set_data(nullptr);
                    bfMsg.set_data2(bfTick);
                    notify_BF(&bfMsg);
                }
            } else {
                // Reached when the block had no first price on either side, or when an older
                // snapshot was barred from updating the five.
                log(local_time_ms() + " " + id + " (bf_nV=0) \n");
            }
        }
    }
    return true;
}

// Both info types are instantiated here, where the template body is visible, so that callers in
// other source files can link to them.
template bool RtTick::do_stock<InfoTSE>(InfoTSE*, int);
template bool RtTick::do_stock<InfoOTC>(InfoOTC*, int);
