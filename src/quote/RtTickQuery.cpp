// What forms ask of the dispatcher: figures, states, limit prices, the
// trade-detail list, and the loads of the stock basic data.
#include "quote/RtTick.h"

#include "account/AccountHooks.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "stores/MinTick.h"
#include "stores/StockBase.h"
#include "stores/StockGroup.h"
#include "stores/StockOther.h"

using quote::local_time;

namespace {

std::string setting(const std::string& key) { return MyGVar::instance()->get(key); }
std::string f2(double v) { return quote::fixed_text(v, 2); }

// These ids have no trade-detail list, so get_DealedDetail turns them away before looking at its
// stores.
bool is_reserved_id(const std::string& id) {
    return id == "999999" || id == "999998" || id == "999900" || id == "999800";
}

// An unknown id reads as "0", while a stored negative serial reads as empty text, so callers can
// tell the two apart.
std::string serial_text(const std::map<std::string, int32_t>& m, const std::string& id) {
    auto it = m.find(id);
    if (it == m.end()) return "0";
    return it->second < 0 ? std::string() : std::to_string(it->second);
}

}  // namespace

// Answers one figure by key, as text. For the two main indexes it reads their tables and index
// picks the slot; for other ids t is null and the stock stores answer, or the text is empty where
// a key exists just for indexes. An unknown key also gives empty text.
std::string RtTick::get_seq(const std::string& id, int index, const std::string& key) {
    const bool is_tse = id == "999999", is_otc = id == "999998";
    MainTables* t = is_tse ? &tse : is_otc ? &otc : nullptr;
    const std::string slot = std::to_string(index);
    if (key == "RTseq") return serial_text(seqMap, id);
    if (key == "SGseq") return serial_text(sgSeqMap, id);
    if (key == "tP") {
        if (!connected) return "";
        if (t) {
            // The listed side has one more condition than the other: its chk flag must be set
            // before a value is given out.
            if (is_tse && !tse.chk) return "";
            if (t->minutes.empty()) return "";
            // The table is ordered by minute, so the last entry is the newest minute. The
            // emptiness test above is needed because rbegin of an empty table must not be read.
            return t->minutes.rbegin()->second->get("tP" + slot);
        }
        Dealed_Tick* d = MyStockOther::instance()->get_tick(id);
        return d ? f2(d->tP) : std::string();
    }
    if (key == "tO") {
        if (!connected) return "";
        // Slots beyond the configured count give empty text instead of a table lookup.
        if (t) return index < t->idxCnt ? t->open.get(slot) : std::string();
        Dealed_Tick* d = MyStockOther::instance()->get_tick(id);
        return d ? f2(d->open) : std::string();
    }
    // These three keys are answered without a connection, from whatever main_message last stored.
    if (key == "ref") return t ? t->ref.get(slot) : std::string();
    if (key == "tU") return t ? t->high.get(slot) : std::string();
    if (key == "tD") return t ? t->low.get(slot) : std::string();
    if (key == "mxQ") {
        // For slot 0 of an index this is the largest growth in turnover within a minute, kept by
        // main_message. Other slots and stocks take the figure from MinTick.
        if (t && index == 0) return f2(t->maxAmt);
        return quote::fixed_text(MyMinTick::instance()->get_stat(id, "MxQ"), 0);
    }
    return "";
}

// Markets "1" and "2" share one state. do_stock moves it from 0 to 1 at the first pre-open trial
// and to 2 at the opening.
int RtTick::get_market_state(const std::string& market) const {
    if (market == "1" || market == "2") return mktState;
    if (market == "3") return futState;
    return 0;
}

// These are the record counts left by the last loads of the stock basic data, not numbers of
// attempts.
int RtTick::get_reTryCnt(const std::string& market) const {
    if (market == "1") return tseCnt;
    if (market == "2") return otcCnt;
    if (market == "7") return emgCnt;
    return 0;
}

// Returns "" when the limits already in R hold, and "cl" when new ones must be worked out from the
// latest price. In the second case R receives clyClose, clUp and clDn; label is set for any
// non-null R.
std::string RtTick::get_UpDn(NameValue* R, std::string& label) {
    if (!R) return "";
    std::string t_date = account::trading_day("t_date");
    std::string rotate = setting("ROTATE_TIME"), t30 = setting("T30_date");
    std::string c_et = setting("C_ET"), c_st = setting("C_ST");
    // With this setting the T30 date is treated as current, so the test below no longer depends on
    // it.
    if (setting("TEST_EV") == "Y" && t30 != t_date) t30 = t_date;
    std::string now = account::server_now();
    std::string D = now.substr(0, 10), T = now.size() >= 19 ? now.substr(11, 8) : "";
    label = "整股";
    // The limits in R still hold when the time lies from rotate up to, but not including, c_et and
    // all three dates agree. From c_st on, the label changes as well.
    if (T < c_et && T >= rotate && t30 == t_date && t_date == D) {
        if (T >= c_st) label = "定價";
        return "";
    }
    // An upper limit above 9900 together with a lower one under 1 is taken to mean that there is
    // no real limit, and R is marked accordingly.
    if (to_float_trim(R->get("Up")) > 9900 && to_float_trim(R->get("Dn")) < 1) R->set("isNL", "Y");
    Dealed_Tick* d = MyStockOther::instance()->get_tick(R->get("stock_id"));
    // Without a tick there is no price to work from: the answer is still "cl", but the three cl
    // figures are not written, so callers must allow for their absence.
    if (!d) return "cl";
    float P = d->tP;
    R->set("clyClose", f2(P));
    std::string per = setting("MAX_UPDN_PER");
    // A setting that is not a number falls back to 10 percent. With a price of 50 that gives 55
    // and 45 before round_price adjusts them.
    double p = is_num_text(per) ? to_float_trim(per) : 10;
    float up = static_cast<float>((1 + p * 0.01L) * P);
    float dn = static_cast<float>((1 - p * 0.01L) * P);
    R->set("clUp", f2(MyStockBase::instance()->round_price(up, false, R)));
    R->set("clDn", f2(MyStockBase::instance()->round_price(dn, true, R)));
    return "cl";
}

// Appends the stock's trades to V, with the fixed-price and odd-lot rows last. V should be empty
// on entry, because rows are added without clearing it and the emptiness test at the end looks at
// the whole vector.
bool RtTick::get_DealedDetail(const std::string& id, std::vector<DealedDetail>& V) {
    if (!info_daemon || !connected || is_reserved_id(id)) return false;
    std::string mt = MyStockBase::instance()->get_value(id, "MT");
    if (mt != "1" && mt != "2") return false;
    // During the pre-open trials (state 1) there is no list to give.
    if (mktState == 1) return false;
    auto rt_it = seqMap.find(id), sg_it = sgSeqMap.find(id);
    int32_t rt = rt_it == seqMap.end() ? 0 : rt_it->second, sg = sg_it == sgSeqMap.end() ? 0 : sg_it->second;
    // The list is given only once the in-sequence serial has caught up with the newest one seen.
    // With rt = 120 and sg = 118 trades are still missing, so the answer is false.
    if (!(sg >= rt && rt > 0)) return false;
    auto answer = info_daemon->get_store()->get_ticks(mt == "1" ? 0 : 1, id);
    if (!answer) return false;
    // Kept apart from the ordinary trades so that they can be added at the end wherever they stand
    // in the list. If a kind occurs more than once, the last record wins.
    DealedDetail fixed{"定盤"}, odd{"零股"};
    auto walk = [&](const auto& list) {
        for (const auto& r : list) {
            if (!r || !(r->DEALED_PRICE > 0)) continue;
            DealedDetail row{r->TIME_STAMP, r->BUY_PRICE, r->SELL_PRICE, r->DEALED_PRICE, r->DEALED_VOL, r->SERIAL};
            if (r->SERIAL == SEQ_FIXED_PRICE) {
                row.time = "定盤";
                fixed = row;
            } else if (r->SERIAL == SEQ_ODD_SHARE) {
                row.time = "零股";
                odd = row;
            } else {
                V.push_back(row);
            }
        }
    };
    // The cast must agree with the market number passed to get_ticks above; both follow from mt.
    if (mt == "1")
        walk(static_cast<InfoTSE*>(answer.get())->get_list());
    else
        walk(static_cast<InfoOTC*>(answer.get())->get_list());
    // Ordinary trades are required: a stock with nothing but a fixed-price or odd-lot record gives
    // false.
    if (V.empty()) return false;
    if (fixed.price > 0) V.push_back(fixed);
    if (odd.price > 0) V.push_back(odd);
    return true;
}

// ---- stock basic data

std::unique_ptr<InfoBase> RtTick::wait_basic(uint8_t kind, int tries, const std::string& empty_line,
                                             const char* count_label) {
    // Polls the store and returns the holder, which the caller then owns, or null when the tries
    // run out. With 30 tries of at most 400 ms, the pauses add up to 12 seconds at the longest.
    auto* store = info_daemon->get_store();
    const auto loaded = [store, kind] { return store->list_is_loaded(kind); };
    for (int n = 0; n < tries; ++n) {
        // Asked only once the list is there: the store never waits for it on
        // this thread, and a list that arrives ends the pause at once.
        if (loaded()) {
            if (auto holder = store->get_basic(kind)) {
                log(local_time() + " info <> 0, " + count_label + std::to_string(n) + "\n");
                return holder;
            }
        }
        sleep_ms(400, loaded);
        log(local_time() + empty_line + count_label + std::to_string(n) + "\n");
    }
    return nullptr;
}

namespace {

// The emptiness test has to come first because the next one reads the first character. An id that
// starts with a digit is refused without asking the store.
bool index_id(const std::string& id, InfoACEStorage* store) {
    return !id.empty() && !(id[0] >= '0' && id[0] <= '9') && store->chk_stock_base(id);
}

// Fills the fields that both markets share. The callers add the market code and, for some kinds of
// record, the name.
template <class Basic>
std::unique_ptr<NameValue> basic_record(const Basic& b) {
    auto rec = std::make_unique<NameValue>();
    rec->set("stock_id", b.STOCK_ID);
    rec->set("yClose", f2(b.REF_PRICE));
    rec->set("Up", f2(b.TOP_PRICE));
    rec->set("Dn", f2(b.BOT_PRICE));
    return rec;
}

}  // namespace

// Act chooses what is loaded: 0 takes ids without .BT, 3 takes only those with it, 9 takes both.
// The call can block while wait_basic polls. The result says whether enough records arrived, not
// merely whether a list was found.
bool RtTick::insert_Stock_Base_Tse(int act) {
    log(local_time() + " insert_Stock_Base_Tse ... st \n");
    int ordinary = 0, odd = 0, main = 0, total = 0;
    if (info_daemon && connected) {
        auto* store = info_daemon->get_store();
        // The loop runs once; it exists so that break can leave early and still reach the counting
        // and logging below.
        do {
            auto holder = wait_basic(6, 30, " insert_Stock_Base_Tse, info = 0, ", "reTryCnt= ");
            // The kind is checked before the static_cast, which would not notice a holder of
            // another type.
            if (!holder || holder->kind != 6) break;
            for (const auto& b : static_cast<InfoTSEB*>(holder.get())->get_list()) {
                if (!b) continue;
                ++total;
                const std::string& id = b->STOCK_ID;
                bool bt = id.find(".BT") != std::string::npos;
                bool take = act == 9 || (act == 0 && !bt) || (act == 3 && bt);
                if (!take) continue;
                auto rec = basic_record(*b);
                if (bt) rec->set("stock_name", b->STOCK_NAME);
                // Index records are counted apart from the stocks, so they do not help to reach
                // the threshold below.
                if (index_id(id, store)) {
                    rec->set("MT", "8");
                    rec->set("cat_code", "XX");
                    rec->set("main_gid", "XX");
                    ++main;
                } else {
                    rec->set("MT", "1");
                    ++(bt ? odd : ordinary);
                }
                // release gives up ownership, so the record is not freed here once insert_data has
                // been called.
                MyStockBase::instance()->insert_data(rec.release(), (act == 3 || bt) ? 3 : 0);
            }
        } while (false);
    }
    // An act 3 load leaves tseCnt alone. A load of act 0 or 9 that got no list sets it to 0.
    if (act == 0 || act == 9) tseCnt = ordinary;
    // For act 0 and 9 the ordinary records decide: 51 succeed and 50 do not. The .BT records count
    // only for act 3, where more than 20 are needed.
    bool result = ((act == 0 || act == 9) && ordinary > 50) || (act == 3 && odd > 20);
    log(local_time() + " insert_Stock_Base_Tse ... ed" + (result ? "(TRUE)" : "(FALSE)") +
        ", tseCnt= " + std::to_string(tseCnt) + ", main= " + std::to_string(main) + ", bCnt= " + std::to_string(odd) +
        ", totCnt= " + std::to_string(total) + "\n");
    return result;
}

// Follows the same course as the listed load, with more choices: act 0 takes records without a
// market class or .BT, 1 all without .BT, 2 only class EMG, 3 only .BT ids and 9 everything.
bool RtTick::insert_Stock_Base_Otc(int act) {
    log(local_time() + " insert_Stock_Base_Otc ... st...act=" + std::to_string(act) + " \n");
    int ordinary = 0, odd = 0, main = 0, emerging = 0;
    if (info_daemon && connected) {
        auto* store = info_daemon->get_store();
        do {
            auto holder = wait_basic(7, 30, " insert_Stock_Base_Otc, info = 0, ", "reTryCnt= ");
            if (!holder || holder->kind != 7) break;
            for (const auto& b : static_cast<InfoOTCB*>(holder.get())->get_list()) {
                if (!b) continue;
                const std::string& id = b->STOCK_ID;
                bool bt = id.find(".BT") != std::string::npos;
                bool emg = b->MARKET_CLASS == "EMG";
                bool take = act == 9 || (act == 0 && !bt && b->MARKET_CLASS.empty()) || (act == 1 && !bt) ||
                            (act == 2 && emg) || (act == 3 && bt);
                if (!take) continue;
                auto rec = basic_record(*b);
                // The market class is tested first, so an EMG record is counted as emerging
                // whatever its id looks like. This kind also gets a class and a last average
                // price.
                if (emg) {
                    rec->set("MT", "7");
                    rec->set("stock_name", b->STOCK_NAME);
                    rec->set("stock_class", b->STOCK_CLASS);
                    rec->set("lastAvgP", f2(b->LAST_AVG_PRICE));
                    ++emerging;
                } else if (!id.empty() && !(id[0] >= '0' && id[0] <= '9') && index_id(id, store)) {
                    rec->set("MT", "8");
                    rec->set("cat_code", "YY");
                    rec->set("main_gid", "YY");
                    ++main;
                } else {
                    rec->set("MT", "2");
                    if (bt) rec->set("stock_name", b->STOCK_NAME);
                    ++(bt ? odd : ordinary);
                }
                MyStockBase::instance()->insert_data(rec.release(), (act == 3 || bt) ? 3 : 0);
            }
        } while (false);
    }
    // Each counter changes only for acts that load its kind: act 2, for example, renews emgCnt and
    // leaves otcCnt as it was.
    if (act == 1 || act == 9) otcCnt = ordinary;
    if (act == 1 || act == 2 || act == 9) emgCnt = emerging;
    // The threshold looks at the kind that was asked for, with more than 30 needed each time. For
    // act 1 and 9 the emerging records do not count towards it.
    bool result = act == 2 ? emerging > 30 : act == 3 ? odd > 30 : ordinary > 30;
    log(local_time() + " insert_Stock_Base_Otc ... ed" + (result ? "(TRUE)" : "(FALSE)") +
        "otc= " + std::to_string(ordinary) + ", bCnt= " + std::to_string(odd) + ", mainCnt= " + std::to_string(main) +
        ", emgCnt= " + std::to_string(emerging) + "\n");
    if (result && (act == 1 || act == 2 || act == 9))
        log("EMG's group_list= " + MyStockGroup::instance()->get_group_data("#IC-EMG#") + "\n");
    return result;
}
