// Futures and options ticks and basic data of the futures exchange.
#include "quote/RtTick.h"

#include "core/GVar.h"
#include "core/Helpers.h"
#include "stores/MinTick.h"
#include "stores/StockBase.h"
#include "stores/StockGroup.h"
#include "stores/StockOther.h"
#include "stores/StockQP.h"

#include <algorithm>
#include <set>

using quote::local_time;
using quote::local_time_ms;

namespace {

std::string f2(double v) { return quote::fixed_text(v, 2); }
std::string num(int32_t v) { return std::to_string(v); }

// Gives 0 for an id without an entry and does not add one, so 0 reads as "no serial yet" in both
// sequence tables.
int32_t map_get(const std::map<std::string, int32_t>& m, const std::string& id) {
    auto it = m.find(id);
    return it == m.end() ? 0 : it->second;
}

// Market type 6: the international indexes that the futures feed carries,
// ids of exactly four characters ending in "I". A September futures
// contract ("TXFI7") has an "I" fourth too and must stay a future.
bool is_mt6(const std::string& id) { return id.size() == 4 && id[3] == 'I'; }

}  // namespace

// Drops what is held for one index and sets its applied serial to 0, so that counting can begin
// again. seqMap is left alone and is the caller's business. The notice goes out last, after the
// stores are reset, and only if the stock base knows the id.
void RtTick::restart_index(const std::string& id) {
    if (info_daemon) info_daemon->remove_storage(2, id);
    sgSeqMap[id] = 0;
    MyMinTick::instance()->reset(id);
    MyStockOther::instance()->reset(id);
    MyStockQP::instance()->reset(id);
    log(local_time_ms() + " RESET= true : " + id + ", chk rtSeq == 1, force reset, removeStorageAndClear \n");
    if (NameValue* rec = MyStockBase::instance()->get(id)) notify(rec, 4);
}

// Two tables drive this method: seqMap holds the last serial received, sgSeqMap the last one
// applied in order. Each tick passes the state and serial checks, fills the shared dealTfe, is
// applied or treated as a gap, and is then sent on. A false result means an index tick was turned
// away; that tick and the rest of the list are left unhandled.
bool RtTick::do_tfe_tick(InfoTFE_Tick* info) {
    auto* base = MyStockBase::instance();
    auto* qp = MyStockQP::instance();
    auto* other = MyStockOther::instance();
    auto* mintick = MyMinTick::instance();
    for (const auto& rp : info->get_list()) {
        if (!rp) continue;
        const TFE_Realtick& r = *rp;
        const std::string id = r.COMMODITY_ID;
        const int32_t serial = r.FEED_SERIAL;
        const float price = r.DEALED_PRICE;
        // This is the serial from before the current tick. seqMap may be changed several times
        // below, but the later tests on rt still need the old value.
        const int32_t rt = map_get(seqMap, id);
        const bool mt6 = is_mt6(id);
        bool spread = false, preOpen = false, fetched = false, sendMessage = true;

        if (mt6) {
            int32_t sg = map_get(sgSeqMap, id);
            log(local_time() + " " + (r.FORMER_MARK ? " (stok) " : "") + id + ", " + num(serial) + ", " +
                quote::fixed_text(price, 4) + ", " + num(rt) + "\n");
            // An applied serial of -11 marks an index that waits for its restart. Serials 2 to 10
            // pass without waiting; serial 1 and those above 10 are turned away, and serial 1 also
            // asks for the storage.
            if (sg == -11 && (serial > 10 || serial == 1)) {
                // The count is raised before the test, so with a limit of 3 the first three ticks
                // are turned away and the fourth goes on to the forced restart.
                if (++restartWaits[id] <= max_restart_waits) {
                    if (serial > 10) {
                        log(local_time_ms() + " doShow(MT=6, sgSeq= -11), " + id + ", " + num(serial) + " reject \n");
                    } else {
                        log(local_time_ms() + " doShow(MT=6, sgSeq= -11), " + id + ", seq= 1, call get_storage .. \n");
                        get_Storage(id);
                    }
                    return false;
                }
                // The feed did not restart the index: restart it here at this
                // tick, so that the futures ticks behind it move again.
                log(local_time_ms() + " doShow(MT=6, sgSeq= -11), " + id + ", " + num(serial) + " rejected " +
                    num(max_restart_waits) + " times, restart at this serial \n");
                restart_index(id);
                // Sets the applied serial just below this tick, so the check further down finds it
                // in sequence: serial 57 stores 56, and 56 + 1 matches.
                sgSeqMap[id] = serial - 1;
            }
            // An accepted tick ends the count, so the limit applies to rejections in a row and not
            // to the whole day.
            restartWaits.erase(id);
        } else {
            // Ticks with FORMER_MARK are kept away from the clock correction; just the live ones
            // feed it.
            if (!r.FORMER_MARK) futures_clock_correction(r.TIME_STAMP);
            spread = id.find('/') != std::string::npos;
            // A contract is new when nothing was seen yet, when the serial rises, or when it falls
            // back to 1. After 5000 a serial 1 counts as a restart, while a second 5000 or a late
            // 4990 does not.
            bool is_new = rt == 0 || rt < serial || (rt != serial && serial == 1);
            if (is_new) {
                seqMap[id] = serial;
                if (r.FORMER_MARK) {
                    log(local_time() + " (" + num(futState) + ") (STOK-I) , " + id + ", " + num(serial) + ", " +
                        f2(price) + ", pSeq= " + num(rt) + "\n");
                } else {
                    preOpen = r.BEFORE_OPEN;
                    if (preOpen) {
                        // futState goes from 0 to 1 with the first pre-open tick, and from 1 to 2
                        // with the first new live tick after it. A start in the middle of trading
                        // stays at 0 and clears nothing.
                        if (futState == 0) {
                            futState = 1;
                            log(local_time() + " (0 -> 1) " + id + ", " + num(serial) + ", " + f2(price) + " \n");
                        } else {
                            log(local_time() + " (" + num(futState) + ") " + id + ", " + num(serial) + ", " +
                                f2(price) + " \n");
                        }
                    } else if (futState == 1) {
                        // The change to trading must happen once, so the state moves before the
                        // clearing. Prices and serials from the pre-open phase are dropped here,
                        // otherwise the first trades would be measured against them.
                        futState = 2;
                        qp->clear_data("FO");
                        other->clear_data("FO");
                        for (auto* table : {&sgSeqMap, &seqMap}) {
                            const char* label = table == &sgSeqMap ? " SGSeq = 0\n" : " SeqMap = 0\n";
                            for (auto& [cid, v] : *table) {
                                // Just the futures market is zeroed; the indexes of market type 6
                                // count on. The current id loses its serial here too, but the live
                                // branch of the serial stage below writes it again.
                                if (base->get_value(cid, "MT") != "3") continue;
                                v = 0;
                                log(local_time() + " (1 -> 2) CLEAR, MT=3, " + cid + label);
                            }
                        }
                        log(local_time() + " (1 -> 2) CLEAR, " + id + ", " + num(serial) + ", " + f2(price) + ", " +
                            num(rt) + "\n");
                        msg_N.set("MT", "3");
                        notify(&msg_N, 55);
                    } else {
                        log(local_time() + " (" + num(futState) + ") " + id + ", " + num(serial) + ", " + f2(price) +
                            ", pSeq= " + num(rt) + "\n");
                    }
                }
            } else {
                preOpen = r.BEFORE_OPEN;
                log(local_time() + " (" + num(futState) + ") " + (r.FORMER_MARK ? "(STOK-O) " : "") + ", " + id + ", " +
                    num(serial) + ", " + f2(price) + ", pSeq= " + num(rt) + "\n");
                // While the state is still pre-open, a repeated or older live tick must not reach
                // the trade stores, as the clearing has not run yet. Treating it as pre-open keeps
                // it out of both serial stages.
                if (!r.FORMER_MARK && futState == 1) {
                    preOpen = true;
                    log(local_time() + " (1) force set BFopen= true \n");
                }
            }
        }

        // Snapshot and serial stage
        if (!preOpen) {
            if (r.FORMER_MARK) {
                if (price > 0 || spread) {
                    // The comparison uses the old serial, since seqMap may already hold the new
                    // one. Storage is asked for once per advance, and a repeated tick is just
                    // logged.
                    if (rt < serial) {
                        seqMap[id] = serial;
                        log(local_time_ms() + " " + id + ", " + num(serial) +
                            (spread ? ", (stok) isOverM, pSeq= " : ", (stok) tp > 0, pSeq= ") + num(rt) + " \n");
                        get_Storage(id);
                        fetched = true;
                    } else {
                        log(local_time_ms() + " " + id + ", " + num(serial) + "<= pSeq= " + num(rt) +
                            ", (stok) pSeq= " + num(rt) + "\n");
                    }
                } else {
                    log(local_time_ms() + " " + id + ", " + num(serial) + ", (stok) tp = 0 \n");
                }
            } else {
                // A live tick sets the received serial even if it is lower than before; this table
                // follows the feed and does not keep a maximum.
                seqMap[id] = serial;
            }
        }
        // ask_again_when_filled is called only if the storage was not asked for above. A true
        // result sets fetched, which keeps the futures branch below from fetching the same gap
        // again.
        if (r.FORMER_MARK && !fetched && ask_again_when_filled(id)) fetched = true;

        // The trade record
        dealTfe.preOpenTest = preOpen;
        // dealTfe is one member refilled for each tick. On a pre-open tick these three fields keep
        // what an earlier tick left in them.
        if (!preOpen) {
            dealTfe.formerMark = r.FORMER_MARK;
            dealTfe.testMatch = 0;
            dealTfe.open = r.COL_12;
        }
        dealTfe.markExt = dealTfe.supMatch = 0;
        dealTfe.tP = price;
        dealTfe.bP = r.BUY_PRICE;
        dealTfe.sP = r.SELL_PRICE;
        dealTfe.high = r.COL_10;
        dealTfe.low = r.COL_11;
        dealTfe.UpDn = r.COL_9;
        dealTfe.rangePct = r.RANGE_PCT;
        dealTfe.UpDnPct = r.UP_DOWN_PCT;
        dealTfe.seq = serial;
        dealTfe.tQ = r.DEALED_VOL;
        dealTfe.totQ = r.COL_8;
        dealTfe.eqPowerQ = r.COL_14_9;
        dealTfe.buyPowerQ = r.COL_14_7;
        dealTfe.sellPowerQ = r.COL_14_8;
        dealTfe.time = r.TIME_STAMP;

        if (!preOpen) {
            // Sequence
            int32_t sg = map_get(sgSeqMap, id);
            // The restart of an index (serial 1 after more than 30 applied
            // ticks) must stay out of sequence, or its reset could never run.
            bool restart = mt6 && serial == 1 && sg > 30;
            // Futures need exactly the next serial. An index may jump: with 100 applied, 109 is
            // taken and 110 is not. A lower serial such as 95 is taken as well, as its difference
            // is negative, and moves the applied serial back.
            bool inSeq = sg + 1 == serial || (mt6 && serial - sg < 10 && !restart);
            if (inSeq) {
                // A tick without a price still advances the applied serial below, otherwise the
                // next one would look like a gap. Spreads are stored at any price.
                if (price > 0 || spread) {
                    // Indexes are left out of this store; the other two take both kinds.
                    if (!mt6) qp->set(id, price, r.DEALED_VOL, serial);
                    other->set(id, &dealTfe);
                    mintick->set(id, &dealTfe, "3");
                }
                sgSeqMap[id] = serial;
            } else {
                // Out of order, just this store gets the record. Price and minute stores are
                // passed over and sgSeqMap stays as it is, so the gap is still visible to the next
                // tick.
                other->set(id, &dealTfe);
                // Out of sequence
                if (mt6 && rt == -11) {
                    // A received serial of -11 comes from do_tfe_basic, which also set the applied
                    // serial to 0. Serials 1 to 9 are then in sequence already, so 10 to 30 drop
                    // the old storage here and anything above 30 is not sent on.
                    if (serial > 30) {
                        log(local_time_ms() + " " + id + ", (rtSeq= -11, MT=6) wait sq=1~3, tseq= " + num(serial) +
                            ", sgSeq= " + num(sg) + "\n");
                        sendMessage = false;
                    } else {
                        seqMap[id] = serial;
                        if (info_daemon) info_daemon->remove_storage(2, id);
                        log(local_time_ms() + " " + id + ", (rtSeq= -11, MT=6 save) tseq (<= 3)= " + num(serial) +
                            ", removeStorageAndClear ..\n");
                    }
                } else if (mt6) {
                    seqMap[id] = serial;
                    if (serial > sg) {
                        // With nothing applied yet (sg is 0) a live tick is just logged, however
                        // high its serial; a tick with FORMER_MARK fetches the gap even then.
                        if (r.FORMER_MARK || (sg > 0 && serial - sg >= 10)) {
                            log(local_time_ms() + " (NC)(SG) " + id + ", seq= " + num(serial) + ", sgSeq= " + num(sg) +
                                "\n");
                            fetch_gap(id, serial);
                        } else {
                            log(local_time_ms() + " (NC) " + id + ", " + num(serial) + ", sgSeq= " + num(sg) + "\n");
                        }
                    } else if (sg - serial > 100) {
                        // Other lower serials of an index count as in sequence, so this is reached
                        // with serial 1 and an applied serial of 102 or more. The restart below
                        // follows in the same pass.
                        seqMap[id] = serial;
                        if (info_daemon) info_daemon->remove_storage(2, id);
                        log(local_time_ms() + " " + id + ", (MT=6, sqSeq > tSeqt over 100, tSeq= " + num(serial) +
                            ", sgSeq= " + num(sg) + ", removeStorageAndClear ..\n");
                    }
                    if (serial == 1 && sg > 30) {
                        // restart_index leaves seqMap alone, so it is set here. Serial 1 itself is
                        // neither applied nor sent; serial 2 then passes because it lies less than
                        // ten above 0.
                        seqMap[id] = 1;
                        restart_index(id);
                        sendMessage = false;
                    }
                } else if (serial > sg) {
                    // Small gaps get time to close by themselves: with 10 applied, 12 and 13 are
                    // logged and 14 starts a fetch. As the applied serial stands still meanwhile,
                    // a lasting gap grows until it passes the limit.
                    if (r.FORMER_MARK || (sg > 0 && serial - sg > 3)) {
                        if (!fetched) {
                            log(local_time_ms() + " (NC)(SG) " + id + ", " + num(serial) + ", sgSeq= " + num(sg) +
                                ", tP= " + f2(price) + "\n");
                            fetch_gap(id, serial);
                        }
                    } else {
                        log(local_time_ms() + " (NC) " + id + ", " + num(serial) + ", sgSeq= " + num(sg) +
                            ", tP= " + f2(price) + "\n");
                    }
                }
            }
        }

        // The message
        if (sendMessage) {
            // Pre-open, repeated and out-of-sequence futures ticks are sent as well. The message
            // is given the address of dealTfe, which the next tick overwrites.
            tickMsgTfe.id = id;
            tickMsgTfe.set_data(&dealTfe);
            tickMsgTfe.set_data2(nullptr);
            notify(&tickMsgTfe, 0);
        }
    }
    return true;
}

namespace {

// The basic-data record of one futures or options contract.
std::unique_ptr<NameValue> fo_record(const std::string& id, const TFE_Basic& b, int decimals, bool from_rt) {
    auto rec = std::make_unique<NameValue>();
    rec->set("stock_id", id);
    rec->set("MT", "3");
    rec->set("yClose", quote::fixed_text(b.REF_PRICE, decimals));
    rec->set("Up", quote::fixed_text(b.TOP_PRICE, decimals));
    rec->set("Dn", quote::fixed_text(b.BOT_PRICE, decimals));
    // The first three characters are the product code, so "TXFI7" is filed under "TXF".
    rec->set("comn", id.substr(0, 3));
    std::string cp = fo_call_put(id);
    // Whatever fo_call_put does not report as a call or a put is filed as a future.
    if (cp == "C" || cp == "P") {
        rec->set("FO", "O");
        rec->set("CP", cp);
    } else {
        rec->set("FO", "F");
    }
    if (!id.empty()) {
        std::string month = fo_code_to_month(id);
        if (!month.empty()) rec->set("yyyymm", month);
    }
    if (from_rt) rec->set("from", "RT");
    return rec;
}

// Indexes use two decimals throughout and carry xact_date, which do_tfe_basic compares to detect
// new reference data.
std::unique_ptr<NameValue> mt6_record(const std::string& id, const TFE_Basic& b) {
    auto rec = std::make_unique<NameValue>();
    rec->set("stock_id", id);
    rec->set("MT", "6");
    rec->set("yClose", quote::fixed_text(b.REF_PRICE, 2));
    rec->set("Up", quote::fixed_text(b.TOP_PRICE, 2));
    rec->set("Dn", quote::fixed_text(b.BOT_PRICE, 2));
    rec->set("xact_date", b.XACT_DATE);
    return rec;
}

// Puts a product list into the order of its rank setting: the ranked
// products first in rank order, then the others in byte order, each entry once.
std::string reorder_list(const std::string& text, const std::string& rank, std::size_t code_at, bool spread_list) {
    // The set both removes duplicates and gives the byte order that the unranked tail keeps.
    std::set<std::string> entries;
    if (auto items = split_to_list(text, ","))
        for (auto& e : *items)
            if (!e.empty()) entries.insert(e);
    auto ranks = split_to_list(rank, ",");
    std::map<std::string, std::string> slots;
    std::string tail;
    for (const auto& e : entries) {
        // The three-letter product code starts at code_at. The min keeps substr from throwing on
        // an entry shorter than that; such an entry gets an empty code and goes to the tail.
        std::string code = e.substr(std::min(code_at, e.size()), 3);
        if (!code.empty() && rank.find(code) != std::string::npos)
            slots[code] = e;
        else
            tail += e + ",";
    }
    std::string head;
    if (ranks) {
        // Walking the ranks, not the entries, gives the order. With rank "TXF,EXF" and a spread
        // list "ZZZ1,EXF1,TXF1" the result is "1000,TXF1,2300,EXF1,ZZZ1,".
        for (const auto& item : *ranks) {
            if (item.empty()) continue;
            auto it = slots.find(item);
            if (it == slots.end()) continue;
            if (spread_list) {
                // Each of these futures products is paired with its index.
                if (item == "TXF") head += "1000,";
                if (item == "EXF") head += "2300,";
                if (item == "FXF") head += "2800,";
            }
            head += it->second + ",";
        }
    }
    return head + tail;
}

// Reads each list, sorts it and writes it back under the same name. An empty rank setting falls
// back to the built-in order. Entries of the three groups have their product code at position 4,
// those of FUR-Z at position 0.
void reorder_fo_lists(RtTick& tick) {
    std::string fur = MyGVar::instance()->get("FUR_RANK");
    if (fur.empty()) fur = "TXF,EXF,FXF,MXF,MX1,MX2,MX3,MX4,MX5,TWZ,XIF,GBF,GDF,GTF,MSF,T5F,TGF,CPF";
    std::string opt = MyGVar::instance()->get("OPT_RANK");
    if (opt.empty()) opt = "TXO,TX1,TX2,TX3,TX4,TX5,TEO,TFO,MSO,XIO,TGO,GTO";
    auto* groups = MyStockGroup::instance();
    groups->set_group("#FUTURE#", reorder_list(groups->get_group_data("#FUTURE#"), fur, 4, false), "");
    groups->set_group("^FUR-MAIN^", reorder_list(groups->get_group_data("^FUR-MAIN^"), fur, 4, false), "");
    std::string z = reorder_list(groups->get_stock_data("FUR-Z"), fur, 0, true);
    groups->set_stock("FUR-Z", z, "");
    tick.log(local_time() + " FUR-Z= " + z + "\n");
    groups->set_group("#OPTION#", reorder_list(groups->get_group_data("#OPTION#"), opt, 4, false), "");
}

}  // namespace

bool RtTick::do_tfe_basic(InfoTFE_Basic* info) {
    auto* base = MyStockBase::instance();
    for (const auto& bp : info->get_list()) {
        if (!bp) continue;
        const std::string id = trim_blanks(bp->COMMODITY_ID);
        // A four-character id is either an index ending in "I" or is ignored; other lengths are
        // taken as futures or options.
        if (id.size() == 4 && id[3] != 'I') continue;
        if (id.size() != 4) {
            auto rec = fo_record(id, *bp, 2, false);
            if (rec->get("FO") == "O") rec->set("eprice", base->fo_price_text(id, -1));
            // release() gives up ownership, so the stock base is handed a raw pointer and rec must
            // not be used afterwards.
            base->insert_data(rec.release(), 0);
            continue;
        }
        auto rec = mt6_record(id, *bp);
        NameValue* old = base->get(id);
        if (!old) {
            base->insert_data(rec.release(), 0);
            continue;
        }
        std::string new_date = rec->get("xact_date"), new_ref = rec->get("yClose");
        std::string old_date = old->get("xact_date"), old_ref = old->get("yClose");
        // A record counts as changed with a later date, or with the same date and a different,
        // non-empty reference price. An empty or earlier date changes nothing. Dates are compared
        // as text, so they need a fixed-width, year-first form.
        bool changed = !new_date.empty() &&
                       (old_date < new_date || (old_date == new_date && !new_ref.empty() && new_ref != old_ref));
        if (!changed) continue;
        // The stored record is updated in place, so its other fields survive.
        old->set("xact_date", new_date);
        old->set("stock_id", id);
        old->set("yClose", new_ref);
        old->set("Up", rec->get("Up"));
        old->set("Dn", rec->get("Dn"));
        // This holds just the five changed fields for the log and the notice. It is a local
        // object, so its address is valid only until this pass of the loop ends.
        NameValue change;
        for (const char* k : {"stock_id", "xact_date", "yClose", "Up", "Dn"}) change.set(k, rec->get(k));
        // Serials and stores built on the old reference start again, much as in restart_index, but
        // the daemon's storage is not removed here.
        sgSeqMap[id] = 0;
        MyMinTick::instance()->reset(id);
        MyStockOther::instance()->reset(id);
        MyStockQP::instance()->reset(id);
        std::string t = local_time_ms();
        write_file_text("log/reset_data.log", t + " " + id + ", nV_str= " + change.to_text() + "\r\n", 1);
        log(t + " RESET_DATA : " + id + ", xD= " + new_date + ", ref= " + new_ref + ", oldRef= " + old_ref +
            ", oldXDate= " + old_date + "\n");
        // With earlier data present, -11 tells do_tfe_tick that old ticks of this index may still
        // be around. Without an earlier date there is nothing to tell apart, and 0 means no serial
        // seen.
        if (!old_date.empty()) {
            seqMap[id] = -11;
            log(local_time_ms() + " " + id + ", set rtSeq = -11 \n");
        } else {
            seqMap[id] = 0;
        }
        notify(&change, 4);
    }
    return true;
}

// Loads the contract data at start from the daemon's basic reply. The result is true once at least
// one future or option was inserted; indexes alone, no connection or no reply leave it false.
bool RtTick::insert_FO_Base() {
    log(local_time() + " insert_FO_Base ... st \n");
    bool result = false;
    int fex = 0, opt = 0, foreign = 0;
    auto* base = MyStockBase::instance();
    if (info_daemon && connected) {
        if (auto holder = wait_basic(8, 50, " insert_FO_Base, info = 0, ", "cnt= ")) {
            // The kind is tested before the cast, as the holder is not typed. With another kind
            // nothing is inserted, but the lists below are still put in order.
            if (holder->kind == 8) {
                for (const auto& bp : static_cast<InfoTFE_Basic*>(holder.get())->get_list()) {
                    if (!bp) continue;
                    std::string id = trim_blanks(bp->COMMODITY_ID);
                    if (id.size() == 4) {
                        if (id[3] != 'I') continue;
                        ++foreign;
                        base->insert_data(mt6_record(id, *bp).release(), 0);
                        continue;
                    }
                    // A decimal count below 1 is replaced by 2. It formats the three prices and is
                    // stored as ddP, while an option's eprice uses the separate DP value.
                    int ddp = bp->DDP < 1 ? 2 : bp->DDP;
                    auto rec = fo_record(id, *bp, ddp, true);
                    rec->set("ddP", num(ddp));
                    if (rec->get("FO") == "O") {
                        ++opt;
                        rec->set("dp", num(bp->DP));
                        rec->set("eprice", base->fo_price_text(id, bp->DP));
                    } else {
                        ++fex;
                    }
                    result = true;
                    base->insert_data(rec.release(), 0);
                }
                MyGVar::instance()->set("TFE_BASIC_FLAG", "1");
            }
            log(local_time() + " set_base_NV ... done \n");
            reorder_fo_lists(*this);
        }
    }
    log(local_time() + " insert_FO_Base ... ed" + (result ? "(TRUE)" : "(FALSE)") + ", fex= " + num(fex) +
        ", opt= " + num(opt) + ", foreign= " + num(foreign) + " \n");
    return result;
}
