// The day store's ticks into the market data stores, history requests for
// what it lacks, and the replay of the stored main-index records.
#include "quote/RtTick.h"

#include "account/AccountHooks.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "stores/MinTick.h"
#include "stores/StockBase.h"
#include "stores/StockOther.h"
#include "stores/StockQP.h"

#include <type_traits>

using quote::local_time;
using quote::local_time_ms;

namespace {

std::string num(int32_t v) { return std::to_string(v); }

// An id missing from the map reads as 0 and is not added. The callers rely on it: a live serial
// below 1 counts as a reason to fetch.
int32_t map_get(const std::map<std::string, int32_t>& m, const std::string& id) {
    auto it = m.find(id);
    return it == m.end() ? 0 : it->second;
}

// Reads HH:MM:SS by position, so 09:05:30 becomes 9, 5 and 30. The length tests are needed because
// substr throws when its start lies past the end.
void split_time(const std::string& t, Min_Tick& m) {
    m.hour = to_int_trim(t.substr(0, 2));
    m.min = to_int_trim(t.size() > 3 ? t.substr(3, 2) : "");
    m.sec = to_int_trim(t.size() > 6 ? t.substr(6, 2) : "");
}

// The test is on the two-decimal text, so 0.001 also becomes exactly 0.
float open_or_zero(float open) { return quote::fixed_text(open, 2) == "0.00" ? 0.0f : open; }

}  // namespace

// An id enters storageWanted when the store has no answer and leaves it when one comes;
// ask_again_when_filled reads that set. The caller owns the answer and must test it for null.
std::unique_ptr<InfoBase> RtTick::fetch_store(uint8_t market, const std::string& id) {
    auto answer = info_daemon->get_store()->get_ticks(market, id);
    if (answer)
        storageWanted.erase(id);
    else
        storageWanted.insert(id);
    return answer;
}

// Returns false for an id that was not waiting. If the store still has no answer, fetch_store puts
// the id back, so a later call can try again.
bool RtTick::ask_again_when_filled(const std::string& id) {
    // Taken out first: one snapshot asks at most once.
    if (storageWanted.erase(id) == 0) return false;
    log(local_time_ms() + " " + id + ", stored ticks arrived => get_Storage \n");
    get_Storage(id);
    return true;
}

// Fills the shared msg_N first, then looks for a window. Both the callback and the window may be
// missing, and then nothing is shown.
void RtTick::storage_disconnected() {
    msg_N.set("data_type", "storage");
    msg_N.set("msg", "行情斷線(storage), 請重新連線或重新登入 !");
    if (!status.msg_list) return;
    IFormBase* window = status.msg_list();
    if (!window) return;
    if (status.show_msg_list) status.show_msg_list(window, true);
    window->Update_Form(&msg_N);
}

// Only the two main indexes can give back a table; stocks and futures return null even on success,
// because their ticks go into the stores. Here getS only selects the closing log line.
const quote::MinuteTable* RtTick::get_Storage(const std::string& id) {
    log(local_time_ms() + " get_storage -- st : " + id + " \n");
    const quote::MinuteTable* result = nullptr;
    bool getS = true;
    if (info_daemon && connected) {
        if (id == "999999" || id == "999998") {
            MainTables& t = id == "999999" ? tse : otc;
            if (!t.chk) {
                if (id == "999999") {
                    log(local_time_ms() + " chkTse = false \n");
                    log(local_time_ms() + " chkTse = false, call get_Storage ...., id= 999999\n");
                } else {
                    log(local_time_ms() + " chkOtc = false, call get Storage....id= 999998 \n");
                }
                // Called for its effect on t, with no list wanted. chk is read again afterwards
                // because it stays false when no record could be applied.
                get_Storage_main(id, "", 0);
            }
            if (t.chk) result = &t.minutes;
        } else if (id != "999900" && id != "999800") {
            NameValue* rec = MyStockBase::instance()->get(id);
            std::string mt = rec ? rec->get("MT") : std::string();
            std::string cat = rec ? rec->get("cat_code") : std::string();
            if (mt == "1" || (mt == "8" && cat == "XX")) {
                if (mktState == 1) return nullptr;
                storage_stock(id, mt, 0, "1", getS);
            } else if (mt == "2" || mt == "7" || (mt == "8" && cat == "YY")) {
                if (mktState == 1) return nullptr;
                storage_stock(id, mt, 1, "2", getS);
            } else if (mt == "3" || mt == "6") {
                if (!storage_future(id, mt, getS)) return nullptr;
            } else {
                log(local_time_ms() + " MT= " + mt + ", no storage .. \n");
                getS = false;
            }
        }
    }
    if (getS)
        log(local_time_ms() + " get storage -- ed (sgSeq= " + num(map_get(sgSeqMap, id)) + ")\n");
    else
        log(local_time_ms() + " get storage -- ed\n");
    return result;
}

// Applies what lies above the serial already merged. With rt 120 and sg 80 it fetches and skips
// everything up to 80; with both at 120 it stops, unless the after-close check forces a full read.
void RtTick::storage_stock(const std::string& id, const std::string& mt, int market, const std::string& home_mt,
                           bool& getS) {
    int32_t rt = map_get(seqMap, id), sg = map_get(sgSeqMap, id);
    getS = sg < rt || rt < 1;
    if (!getS) {
        log(local_time_ms() + " getS= false, rtSeq= " + num(rt) + ", sgSeq= " + num(sg) + " \n");
        if (mt == home_mt) {
            std::string S = account::server_now();
            // The stamp is compared as text, date in the first 10 characters and time from
            // position 11. The length test must precede the second substr, which can throw on a
            // short stamp.
            if (S.substr(0, 10) == account::trading_day("t_date") && S.size() >= 19 && S.substr(11, 8) > "14:30:00") {
                auto* other = MyStockOther::instance();
                Dealed_Tick* fixed = other->get_tick(id + "99999");
                Dealed_Tick* odd = other->get_tick(id + "99998");
                if ((fixed ? fixed->tQ : 0) == 0 && (odd ? odd->tQ : 0) == 0) {
                    // The after-close results have not come: take the whole day again.
                    log(local_time_ms() + " getS = true, closeQ= 0, bittyQ = 0 \n");
                    getS = true;
                    // Only the local copy is reset, so take accepts serials from 1 again while
                    // sgSeqMap keeps its mark until an answer is merged.
                    sg = 0;
                }
            }
        }
        if (!getS) return;
    }
    log(local_time_ms() + " getS = true (requestStorage), rtSeq= " + num(rt) + ", sgSeq= " + num(sg) + " \n");
    info_daemon->req_storage(static_cast<uint8_t>(market), id, 1, 1);
    auto answer = fetch_store(static_cast<uint8_t>(market), id);
    if (!answer) {
        if (mt != home_mt) return;
        std::string N = quote::server_time();
        if (N >= "08:59:55" && N <= "13:30:05") {
            // The counter is shared by all ids and by storage_future, and an answer in either sets
            // it back to 0. The 31st counted miss without an answer in between raises the message.
            ++null_cnt;
            if (null_cnt > 30) storage_disconnected();
            log(local_time_ms() + " info = 0, null_cnt= " + num(null_cnt) + "\n");
        }
        return;
    }
    log(local_time_ms() + " info <> 0\n");
    null_cnt = 0;
    int32_t last = 0;
    int cnt = 0;
    // Filters and converts one record. With sg 100, serial 99 is dropped, 101 with a price is
    // stored, and an ordinary 102 without a price is not stored but still moves last. Special
    // serials are stored even without a price and leave last alone, so they never become the mark.
    auto take = [&](const StockRealtick& r) {
        ++cnt;
        if (r.SERIAL <= sg) return;
        if (!is_special_seq(r.SERIAL)) last = r.SERIAL;
        if (!(r.DEALED_PRICE > 0 || is_special_seq(r.SERIAL))) return;
        MyStockQP::instance()->set(id, r.DEALED_PRICE, r.DEALED_VOL, r.SERIAL);
        Min_Tick m;
        m.clear();
        m.seq = r.SERIAL;
        split_time(r.TIME_STAMP, m);
        m.tQ = mt == "8" ? 0 : r.DEALED_VOL;
        m.totQ = mt == "8" ? 0 : r.TOTAL_VOLUME;
        m.UpDn = r.UP_DOWN;
        m.bP = r.BUY_PRICE;
        m.sP = r.SELL_PRICE;
        m.open = open_or_zero(r.OPEN_PRICE);
        m.high = r.HIGHEST_PRICE;
        m.low = r.LOWEST_PRICE;
        m.tP = r.DEALED_PRICE;
        MyStockOther::instance()->setNV(id, m);
        MyMinTick::instance()->setNV(id, m, 0);
    };
    // The cast must agree with the market given to fetch_store; nothing checks the type at run
    // time.
    if (market == 0) {
        for (const auto& r : static_cast<InfoTSE*>(answer.get())->get_list())
            if (r) take(*r);
    } else {
        for (const auto& r : static_cast<InfoOTC*>(answer.get())->get_list())
            if (r) take(*r);
    }
    if (last > 0) {
        sgSeqMap[id] = last;
        MyMinTick::instance()->set_flag(id, 1, last, false);
        log(local_time_ms() + " get_Storage, " + id + ", AllSGSeq= " + num(last) + ", cnt= " + num(cnt) + "\n");
    } else {
        log(local_time_ms() + " info <> 0, sgSeq(is MAX)= " + num(sg) + "  \n");
    }
}

// False: return at once, without the end line.
bool RtTick::storage_future(const std::string& id, const std::string& mt, bool& getS) {
    if (mt == "3" && futState == 1) return false;
    if (mt == "6") {
        std::string open_time = MyStockBase::instance()->get_value(id, "open_time");
        int q = 0;
        if (!open_time.empty()) {
            // Finds the quarter hour at or before the opening time: 08:45 gives 35, while 09:10
            // stops at 09:15 and steps back to 36, which is 09:00. After 23:45 no label matches
            // and q stays 0.
            for (int i = 0; i < 96; ++i) {
                char label[8];
                std::snprintf(label, sizeof label, "%02d:%02d", i * 15 / 60, i * 15 % 60);
                if (std::string(label) >= open_time) {
                    q = std::string(label) == open_time ? i : i - 1;
                    break;
                }
            }
        }
        // Slots 1 to 55 are 00:15 to 13:45. Leaving out 0 also keeps the five-minute step back
        // from crossing midnight.
        if (q > 0 && q < 56) {
            int M = q * 15, hh = M / 60, mm = M % 60;
            char slot[12], early[12];
            std::snprintf(slot, sizeof slot, "%02d:%02d:00", hh, mm);
            int eh = hh, em = mm - 5;
            // Borrows an hour: 09:00 less five minutes gives -5, which becomes 08:55.
            if (em < 0) em += 60, eh -= 1;
            std::snprintf(early, sizeof early, "%02d:%02d:00", eh, em);
            std::string N = quote::server_time();
            if (N > early && N < slot) {
                log(local_time_ms() + " getS = false (MT=6), reset ~ begin \n");
                return false;
            }
        }
    }
    int32_t rt = map_get(seqMap, id), sg = map_get(sgSeqMap, id);
    bool slash = id.find('/') != std::string::npos;
    // Without this test -11 would count as below 1 and start a fetch.
    if (mt == "6" && rt == -11) {
        log(local_time_ms() + " MT=6, getStorage reject, rtSeq= -11\n");
        return false;
    }
    getS = sg < rt || rt < 1;
    if (!getS) {
        // Reached with rt from 1 to 4 and a mark above 100, say 3 against 5000. The stored ticks,
        // both marks and the id's data in three stores are dropped together. No fetch follows in
        // this call; the next one sees rt 0 above sg -11 and can read the day again.
        if (rt < 5 && sg > 100 && mt == "6") {
            if (info_daemon) info_daemon->remove_storage(2, id);
            sgSeqMap[id] = -11;
            MyMinTick::instance()->reset(id);
            MyStockOther::instance()->reset(id);
            MyStockQP::instance()->reset(id);
            seqMap[id] = 0;
            log(local_time_ms() + " getS = false (MT=6), rtSeq= " + num(rt) + ", sgSeq= " + num(sg) +
                ", set sgSeq= -11, rtSeq= 0 => removeStorageAndClear \n");
        }
        log(local_time_ms() + " getS = false, rtSeq= " + num(rt) + ", sgSeq= " + num(sg) + "\n");
        return true;
    }
    log(local_time_ms() + " getS = true, rtSeq= " + num(rt) + ", sgSeq= " + num(sg) + "\n");
    info_daemon->req_storage(2, id, 1, 1);
    auto answer = fetch_store(2, id);
    if (!answer) {
        std::string N = quote::server_time();
        // Short futures ids whose product letter lies between D and U.
        bool letter = !id.empty() && id[0] >= 'D' && id[0] <= 'U';
        if (N >= "08:44:55" && N <= "13:45:05" && mt == "3" && id.size() < 10 && letter) {
            ++null_cnt;
            if (null_cnt > 30) storage_disconnected();
            log(local_time_ms() + " info = 0, null_cnt= " + num(null_cnt) + "\n");
        }
        return true;
    }
    log(local_time_ms() + " info <> 0\n");
    null_cnt = 0;
    int32_t W = 0;
    for (const auto& rp : static_cast<InfoTFE_Tick*>(answer.get())->get_list()) {
        if (!rp) continue;
        const TFE_Realtick& r = *rp;
        // Taken before the filter and the try, so skipped and failing records count too. W ends as
        // the serial of the last record in the list.
        W = r.FEED_SERIAL;
        if (!(W > sg && (r.DEALED_PRICE > 0 || slash))) continue;
        try {
            MyStockQP::instance()->set(id, r.DEALED_PRICE, r.DEALED_VOL, W);
            Min_Tick m;
            m.clear();
            m.seq = W;
            split_time(r.TIME_STAMP, m);
            m.UpDn = r.COL_9;
            m.bP = r.BUY_PRICE;
            m.sP = r.SELL_PRICE;
            m.totQ = r.COL_8;
            int mode = 0;
            // A filled COL_14 switches quantity, open, high, low and price to the COL_14 group and
            // files the tick under mode 1. The other fields are the same either way.
            if (r.COL_14.empty()) {
                m.tQ = r.DEALED_VOL;
                m.open = open_or_zero(r.COL_12);
                m.high = r.COL_10;
                m.low = r.COL_11;
                m.tP = r.DEALED_PRICE;
            } else {
                m.tQ = r.COL_14_2;
                m.open = r.COL_14_3;
                m.high = r.COL_14_4;
                m.low = r.COL_14_5;
                m.tP = r.COL_14_6;
                mode = 1;
            }
            MyStockOther::instance()->setNV(id, m);
            MyMinTick::instance()->setNV(id, m, mode);
        } catch (...) {
            // One bad record ends its own merge only.
        }
    }
    if (W > 0) {
        // The applied serial never moves backwards: an answer whose last
        // record lies at or below it would have the next fetch apply the
        // ticks in between a second time.
        if (W < 999999 && W > sg) {
            // A last serial of 999999 or more is not kept either; as a mark it would make lower
            // serials look already applied.
            sgSeqMap[id] = W;
            MyMinTick::instance()->set_flag(id, 1, W, false);
        }
        log(local_time_ms() + " get_Storage, " + id + ", AllSGSeq= " + num(W) + "\n");
    }
    return true;
}

// Runs the stored records of one market through the message builder in list order. The first
// record present sets ready, but chk waits for the first one that yields a message. out collects
// pointers, not copies.
template <class Info>
void RtTick::main_replay(Info* answer, MainTables& t, bool tse_side, const std::string& want, int act,
                         std::vector<NameValue*>* out, NameValue*& last) {
    MarketCounts head = answer->get_head();
    for (const auto& r : answer->get_list()) {
        if (!r) continue;
        if (!t.ready) {
            t.ready = true;
            if (tse_side) log(local_time_ms() + " main_ready... true \n");
        }
        NameValue* nv;
        // The branch not taken is dropped at compile time, so each builder only has to accept its
        // own market's record type.
        if constexpr (std::is_same_v<Info, InfoTSEM>)
            nv = set_msg(r.get(), head, act);
        else
            nv = set_msg_otc(r.get(), head, act);
        if (!nv) continue;
        if (!t.chk) {
            log(local_time_ms() + (tse_side ? " chkTse... true \n" : " chkOtc... true \n"));
            t.chk = true;
        }
        // Collecting stops once cnt99 leaves 0, while last goes on to the final message.
        if (act == 0 && out && !want.empty() && t.cnt99 == 0) out->push_back(nv);
        last = nv;
    }
}

// Replays a main index and returns messages on request: with act 0 the collected run, with act 1
// only the last one. The result is null when want is empty or "99", or when the index could not be
// read.
std::unique_ptr<std::vector<NameValue*>> RtTick::get_Storage_main(const std::string& id, const std::string& want,
                                                                  int act) {
    log(local_time_ms() + " get_storage -- st : " + id + ", act = " + num(act) + " \n");
    std::unique_ptr<std::vector<NameValue*>> out;
    if (info_daemon && connected && (id == "999999" || id == "999998")) {
        bool tse_side = id == "999999";
        MainTables& t = tse_side ? tse : otc;
        // A replay applies the closing records again.
        t.cnt99 = 0;
        t.etMin = 0;
        // A store without the market's main index yet is not asked (it would
        // wait for it on this thread): the index is replayed when the store
        // tells its records.
        auto* store = info_daemon->get_store();
        std::unique_ptr<InfoBase> answer;
        if (store->list_is_loaded(tse_side ? 3 : 4))
            answer = store->get_market_list(tse_side ? 3 : 4);
        else
            mainWanted.insert(id);
        if (answer) {
            if (!want.empty() && want != "99") out = std::make_unique<std::vector<NameValue*>>();
            NameValue* last = nullptr;
            if (tse_side)
                main_replay(static_cast<InfoTSEM*>(answer.get()), t, true, want, act, out.get(), last);
            else
                main_replay(static_cast<InfoOTCM*>(answer.get()), t, false, want, act, out.get(), last);
            if (last && tse_side) show_msg("time", last->get("time"));
            if (last && act == 1 && out) out->push_back(last);
        }
    }
    log(local_time_ms() + " get storage -- ed \n");
    return out;
}
