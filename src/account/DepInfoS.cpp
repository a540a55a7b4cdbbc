/*
 * Keeps running totals per account, stock and trade type, built up from single fills. Details are
 * merged by set_NV_from_detail and replies by reply_update, while reback moves a record out of a
 * total or puts it back; only reply_update tells the registered forms. Each total is owned by the
 * accounts map and reached through the flat index, whose entry also holds the set of fill keys
 * listed in the total's det_str, so set and text must change together. index_lock covers the maps
 * and key sets only, not the fields of a summary.
 */
#include "account/DepInfoS.h"

#include "account/AccountHooks.h"
#include "account/DetStr.h"
#include "account/Market.h"
#include "account/Money.h"

using account::decimal;
using account::fixed_text;
using account::whole;

namespace {

std::string qty_text(double v) { return fixed_text(v, 0); }

// An empty text stands for no average, which also keeps a zero or negative quantity out of the
// division. An amount of 50000 over 1000 shares gives the price 50.
std::string average(double amount, double qty) { return qty > 0 ? account::price_text(amount / qty) : std::string(); }

// The number of a field, read in place.
double figure(const NameValue& r, const std::string& name) { return decimal(account::field_text(r, name)); }

void add_field(NameValue& s, const NameValue& h, const std::string& name, double sign = 1) {
    s.set(name, qty_text(figure(s, name) + sign * figure(h, name)));
}

// Both the lookup key and a new summary's trade_type use the result, so 零 and 現 replies for one
// stock meet in a single total.
std::string cash_key(std::string t) { return t == "零" ? "現" : t; }

// The stored text of a pair, to change in place; null when absent. A busy
// holding's det_str lists every fill of the day: reading it out, changing
// the copy and setting it back copied the whole text twice per fill.
std::string* text_of(NameValue& rec, const std::string& name) { return rec.find_mutable(name); }

// det_str + entry + "," (the pair is made when absent), as set() would
// leave it; returns the new text.
const std::string& append_det(NameValue& summary, const std::string& entry) {
    if (std::string* det = text_of(summary, "det_str")) {
        det->append(entry).append(",");
        return *det;
    }
    summary.set("det_str", entry + ",");
    // The pair was made on the line above, so this lookup is relied on to find it and is not
    // tested for null.
    return *text_of(summary, "det_str");
}

// Takes the entry out of det_str in place; false when not listed.
bool remove_det(NameValue& summary, const std::string& r_key) {
    std::string* det = text_of(summary, "det_str");
    return det && account::det_remove(*det, r_key);
}

}  // namespace

// The log is opened only when DEBUG_DEP is on; the costlier log texts below are built only after
// asking log.is_open().
DepInfoS::DepInfoS() {
    if (account::setting_on("DEBUG_DEP"))
        log.open_day_exact("_dep_infoD.log", " ========= begin ========== " + account::local_ymd() + " \n");
}

DepInfoS::~DepInfoS() = default;

// The key is the three parts joined without a separator, and every writer must join them in this
// same order. The type is used as given, so asking for 零 does not lead to the 現 total. The summary
// stays owned by this object, and clear_data frees it.
NameValue* DepInfoS::get_dep(const std::string& bracc, const std::string& stock_id,
                             const std::string& trade_type) const {
    Entry* e = entry(bracc + stock_id + trade_type);
    return e ? e->summary : nullptr;
}

// The lock is held for the lookup only. The returned entry is used after its release, so it must
// not be kept across clear_data.
DepInfoS::Entry* DepInfoS::entry(const std::string& depkey) const {
    std::lock_guard<std::mutex> g(index_lock);
    auto it = flat.find(depkey);
    return it == flat.end() ? nullptr : &it->second;
}

// Takes ownership of the summary and indexes it in one locked step, so no lookup can find an entry
// whose summary is not yet stored. The caller must not hold index_lock, which cannot be taken
// twice by one thread.
void DepInfoS::enter(const std::string& bracc, const std::string& depkey, std::unique_ptr<NameValue> summary) {
    std::lock_guard<std::mutex> g(index_lock);
    // A new summary lists the one key its det_str was made with.
    const std::string& det = account::field_text(*summary, "det_str");
    Entry& e = flat[depkey];
    e.keys.clear();
    // Drops the closing comma: "K1," yields the key K1. A fill with an empty key made the text
    // ",", whose length of 1 leaves the set empty.
    if (det.size() > 1) e.keys.insert(det.substr(0, det.size() - 1));
    // The bare pointer is read before the move below empties the unique_ptr. Storing under an
    // existing key frees the former summary, which the entry no longer points to by then.
    e.summary = summary.get();
    accounts[bracc][depkey] = std::move(summary);
}

bool DepInfoS::key_listed(const Entry& e, const std::string& r_key) const {
    if (r_key.empty()) return false;
    std::lock_guard<std::mutex> g(index_lock);
    return e.keys.contains(r_key);
}

// False means either an empty key or one already listed; a caller that must tell these apart tests
// the key itself, as reply_update does.
bool DepInfoS::add_key(Entry& e, const std::string& r_key) {
    if (r_key.empty()) return false;
    std::lock_guard<std::mutex> g(index_lock);
    return e.keys.insert(r_key).second;
}

bool DepInfoS::remove_key(Entry& e, const std::string& r_key) {
    if (r_key.empty()) return false;
    std::lock_guard<std::mutex> g(index_lock);
    return e.keys.erase(r_key) > 0;
}

// Fills in the missing charges of a detail, then merges it into its total or starts a new one. The
// detail itself is changed (un_id, fees, cost) but stays with the caller, since a new total is
// made from a copy. Without an account or an r_key nothing happens.
void DepInfoS::set_NV_from_detail(NameValue* h, int /*mode*/) {
    if (!h) return;
    std::string acc_mix = h->get("acc_mix");
    std::string bracc = acc_mix.empty() ? h->get("bracc") : account::acc_key(acc_mix);
    std::string r_key = h->get("r_key");
    if (bracc.empty() || r_key.empty()) return;
    std::string stock = h->get("stock_id"), ttype = h->get("trade_type");
    std::string depkey = bracc + stock + ttype;
    h->set("un_id", depkey);
    std::string line = " set_NV_from_detail, depkey= " + depkey + ", r_key= " + r_key;

    double amt = decimal(h->get("trade_amt"));
    NameValue* rec = account::stock_record(stock);
    bool recounted = false;
    // A fee is worked out only when the detail has none and the stock record is known. With the
    // defaults, an amount of 100000 gives 100000 * 1.425 / 1000 * 0.5 = 71.25, stored as 71.
    if (h->get("deal_fee").empty() && amt > 0 && rec) {
        std::string fee_text = rec->get("FEE");
        double rate = fee_text.empty() ? 1.425 : decimal(fee_text);
        std::string disc_text = account::setting("FEE_DISCOUNT");
        double discount = disc_text.empty() ? 0.5 : decimal(disc_text);
        double fee = amt * rate / 1000 * discount;
        // The minimum fee is 20: an amount of 20000 works out at 14.25 and is raised. The negated
        // test also catches a result that is not a number, which fee < 20 would let through.
        if (!(fee >= 20)) fee = 20;
        int64_t cut = account::trunc_whole(fee);
        h->set("deal_fee", account::num(cut));
        line += ", reCnt-fee= " + account::num(cut);
        recounted = true;
    }
    if (ttype == "券") {
        // The tax rate is per thousand, 3 when the record has none: an amount of 100000 gives 300.
        if (h->get("deal_tax").empty() && amt > 0 && rec) {
            std::string tax_text = rec->get("TAX");
            double rate = tax_text.empty() ? 3 : decimal(tax_text);
            int64_t tax = account::trunc_whole(amt * rate / 1000);
            h->set("deal_tax", account::num(tax));
            line += ", reCnt-tax= " + account::num(tax);
        }
        // This rate is per ten thousand, 8 by default, so 100000 gives 80. It comes from the
        // settings alone, hence no stock record is needed here.
        if (h->get("ms_fee").empty() && amt > 0) {
            std::string r = account::setting("MS_FEE_R");
            double rate = r.empty() ? 8 : decimal(r);
            int64_t fee = account::trunc_whole(amt * rate / 10000);
            h->set("ms_fee", account::num(fee));
            line += ", reCnt-tax= " + account::num(fee);
        }
    }
    // A cost that came with the detail is kept unless the fee was filled in above. For 現 it is the
    // amount plus the fee, 100000 + 71 = 100071; for 資 the fee is added to tPs instead. For 券 the
    // cost is left as it came.
    if (recounted) {
        double fee = decimal(h->get("deal_fee"));
        if (ttype == "現")
            h->set("cost", qty_text(amt + fee));
        else if (ttype == "資")
            h->set("cost", qty_text(decimal(h->get("tPs")) + fee));
    }

    Entry* e = entry(depkey);
    NameValue* s = e ? e->summary : nullptr;
    if (s) {
        line += ", (find)";
        bool known_type = ttype == "現" || ttype == "資" || ttype == "券";
        if (!known_type) {
            line += ", error (ttype is unknown)";
        } else if (key_listed(*e, r_key)) {
            // A key already listed leaves the total untouched, so loading the same detail twice
            // does not count it twice.
            line += ttype == "現" ? ", error (r_key is exist && act != 1)" : ", error (r_key is exist)";
        } else {
            // The new average comes from the summed amount and quantity, not from the two prices:
            // 1000 shares for 50000 and 1000 for 52000 give 102000 / 2000 = 51.
            double q = decimal(s->get("tQr")) + decimal(h->get("tQr"));
            double a = decimal(s->get("trade_amt")) + amt;
            s->set("tQr", qty_text(q));
            add_field(*s, *h, "deal_fee");
            s->set("trade_amt", qty_text(a));
            s->set("trade_price", average(a, q));
            add_field(*s, *h, "cost");
            if (ttype == "資") {
                add_field(*s, *h, "tPr");
                add_field(*s, *h, "tPs");
            } else if (ttype == "券") {
                add_field(*s, *h, "tAss");
                add_field(*s, *h, "tDep");
            }
            add_key(*e, r_key);
            const std::string& det = append_det(*s, r_key);
            if (log.is_open()) line += ", det_str= " + det;
        }
    } else {
        line += ", (not find)";
        {
            // The inner block releases the lock before enter is called, which takes it again;
            // holding it across that call would deadlock.
            std::lock_guard<std::mutex> g(index_lock);
            if (accounts.find(bracc) == accounts.end()) line += ", new depMap";
        }
        auto summary = std::make_unique<NameValue>(*h);
        // Replaces whatever det_str the copied detail carried, because enter derives the key set
        // from this text.
        summary->set("det_str", r_key + ",");
        enter(bracc, depkey, std::move(summary));
    }
    log.line(line);
}

// Adds a reply to its total with act 1 or takes it back with act -1, then notifies the forms. Only
// an adding reply may start a new total.
void DepInfoS::reply_update(NameValue* rec, int act) {
    if (!rec) {
        log.line(", nV is null");
        return;
    }
    // The log line (with the summary's whole det_str) is built only when
    // the log is open: a busy day's holding lists thousands of keys.
    const bool logging = log.is_open();
    std::string bracc = account::acc_key(account::field_text(*rec, "acc_mix"));
    const std::string& stock = account::field_text(*rec, "stock_id");
    // Odd shares are summed with the cash holdings, under the cash key.
    std::string ttype = cash_key(rec->get("trade_type"));
    const std::string r_key = rec->get("r_key");
    std::string depkey = bracc + stock + ttype;
    int64_t fee_step = act * whole(account::field_text(*rec, "deal_fee"));
    // The quantity comes from a different field in each direction: tQr when adding, deal_quantity
    // when taking back. The step carries the sign, so a take-back of 1000 at a price of 50 gives
    // -1000 here and -50000 for the amount below.
    double q_step = act == 1 ? figure(*rec, "tQr") : act == -1 ? -figure(*rec, "deal_quantity") : 0;
    std::string line;
    if (logging) line = " reply => act= " + std::to_string(act) + ", r_key= " + r_key + ", c_qty= " + qty_text(q_step);
    double a_step = q_step * figure(*rec, "trade_price");
    double c_step = act * figure(*rec, "net_pay");

    Entry* e = entry(depkey);
    NameValue* s = e ? e->summary : nullptr;
    if (s) {
        double q = figure(*s, "tQr") + q_step;
        double a = figure(*s, "trade_amt") + a_step;
        s->set("tQr", qty_text(q));
        s->set("trade_amt", qty_text(a));
        if (logging) line += ", (dep find), old_det= " + s->get("det_str") + ", afterQ= " + qty_text(q);
        s->set("trade_price", average(a, q));
        s->set("deal_fee", account::num(whole(account::field_text(*s, "deal_fee")) + fee_step));
        // Adds or subtracts one part of the total. An adding reply names the part by the first
        // field, a take-back by the second: tPr grows by mb_price and shrinks by pb_mbp.
        auto plus = [&](const std::string& field, const std::string& up, const std::string& down) {
            double part = figure(*rec, act == 1 ? up : down);
            s->set(field, qty_text(figure(*s, field) + act * part));
        };
        if (ttype == "現") {
            s->set("cost", qty_text(figure(*s, "cost") + c_step));
        } else if (ttype == "資") {
            plus("tPr", "mb_price", "pb_mbp");
            plus("tPs", "pro_self", "pb_ps");
            s->set("cost", qty_text(figure(*s, "cost") + c_step));
        } else if (ttype == "券") {
            plus("tAss", "ass_price", "pb_ass");
            plus("tDep", "dep_price", "pb_dep");
            s->set("cost", qty_text(figure(*s, "cost") + c_step));
        }
        // The figures above have moved whatever the key lists say; from here on only the lists
        // change. A take-back with rstQ left over keeps its key, since part of that fill still
        // belongs to the total.
        if (act != 1) {
            if (figure(*rec, "rstQ") != 0) {
                if (logging) line += ", rstQ= " + rec->get("rstQ");
            } else if (!r_key.empty()) {
                // The text is searched only when the set really held the key, and both must lose
                // it for the two to stay in step.
                if (remove_key(*e, r_key) && remove_det(*s, r_key)) {
                    if (logging) line += ", new_det= " + *text_of(*s, "det_str");
                } else if (logging) {
                    line += ", error (r_key in old_det)";
                }
            }
        } else if (!add_key(*e, r_key)) {
            // Listed already, or an empty key: the text takes the entry
            // only when it is not listed.
            if (!r_key.empty()) {
                if (logging) line += ", error (r_key in old_det)";
            } else {
                const std::string& det = append_det(*s, "");
                if (logging) line += ", new_det= " + det;
            }
        } else {
            const std::string& det = append_det(*s, r_key);
            if (logging) line += ", new_det= " + det;
        }
        // AddUpd tells a receiver a changed total (U) from a new one (A), so it is set before
        // notify. No index_lock is held by then, so a receiver may look up totals again.
        s->set("AddUpd", "U");
        if (logging) log.line(line);
        notify(s);
        return;
    }
    if (logging) line += ", (dep !find)";
    // There is no total to take from, so the reply is dropped and no form is notified.
    if (act != 1) {
        if (logging) log.line(line + ", error (act != 1)");
        return;
    }
    // The copy keeps the reply's price, amount and fee as the first figures of the total; the type
    // is replaced so that it matches the key.
    auto summary = std::make_unique<NameValue>(*rec);
    summary->set("trade_type", ttype);
    summary->set("un_id", depkey);
    // A new total starts with the dealt quantity less agQ: 3000 dealt with an agQ of 1000 leaves
    // 2000.
    double q = decimal(rec->get("deal_quantity")) - decimal(rec->get("agQ"));
    summary->set("tQr", qty_text(q));
    if (ttype == "資") {
        summary->set("tPr", rec->get("mb_price"));
        summary->set("tPs", rec->get("pro_self"));
    } else if (ttype == "券") {
        summary->set("tAss", rec->get("ass_price"));
        summary->set("tDep", rec->get("dep_price"));
    }
    summary->set("det_str", r_key + ",");
    summary->set("AddUpd", "A");
    if (logging)
        line += ", depKey= " + depkey + ", tQr= " + qty_text(q) + ", dealQ= " + rec->get("deal_quantity") +
                ", agQ= " + rec->get("agQ") + ", r_key= " + r_key;
    // The move into enter empties the unique_ptr, so the address for notify is saved first.
    NameValue* stored = summary.get();
    enter(bracc, depkey, std::move(summary));
    if (logging) log.line(line);
    notify(stored);
}

// Puts a closed part back into its total (act 1) or takes a record out of it (act -1). Returns
// true when the figures were moved, whatever became of the key. It never creates a total and never
// notifies, so both are left to the caller.
bool DepInfoS::reback(NameValue* rec, int act) {
    if (!rec) return false;
    std::string bracc = account::acc_key(rec->get("acc_mix"));
    std::string stock = rec->get("stock_id");
    std::string ttype = cash_key(rec->get("trade_type"));
    std::string r_key = rec->get("r_key");
    // Every overwritten holding passes here: the line is made only for an open log.
    const bool logging = log.is_open();
    std::string line;
    if (logging) line = " reback => act= " + std::to_string(act) + ", r_key= " + r_key;
    const std::string depkey = bracc + stock + ttype;
    Entry* e = entry(depkey);
    NameValue* s = e ? e->summary : nullptr;
    if (!s || r_key.empty()) {
        if (logging) log.line(line + ", error (nVs or r_key is unll)");
        return false;
    }
    // Putting back reads the closed quantity and the pb_ fields, while taking out reads the fields
    // the holding itself carries. The cost and the parts below follow the same split.
    double moved = act == 1 ? figure(*rec, "deal_quantity") : figure(*rec, "tQr");
    if (logging) line += ", pbQ= " + qty_text(moved);
    double q = figure(*s, "tQr") + act * moved;
    bool result = false;
    bool known_type = ttype == "現" || ttype == "資" || ttype == "券";
    // Taking out needs the key to be listed, so a record cannot be subtracted twice. Putting back
    // moves the figures even when the key is still listed.
    if (known_type && (act == 1 || (act == -1 && key_listed(*e, r_key)))) {
        double a = figure(*s, "trade_amt") + act * figure(*rec, "trade_amt");
        s->set("tQr", qty_text(q));
        s->set("trade_amt", qty_text(a));
        s->set("deal_fee", qty_text(figure(*s, "deal_fee") + act * figure(*rec, "deal_fee")));
        s->set("trade_price", average(a, q));
        int64_t cost = whole(s->get("cost"));
        cost = act == 1 ? cost + whole(rec->get("pb_cost")) : cost - whole(rec->get("cost"));
        s->set("cost", account::num(cost));
        // For tPr, act 1 adds the record's pb_mbp and act -1 subtracts its own tPr.
        auto move = [&](const std::string& field, const std::string& closed_part) {
            double part = figure(*rec, act == 1 ? closed_part : field);
            s->set(field, qty_text(figure(*s, field) + act * part));
        };
        if (ttype == "資") {
            move("tPr", "pb_mbp");
            move("tPs", "pb_ps");
            move("interest", "pb_int");
        } else if (ttype == "券") {
            move("tAss", "pb_ass");
            move("tDep", "pb_dep");
            move("dep_int", "pb_dep_int");
            move("ass_int", "pb_ass_int");
        }
        result = true;
    } else if (known_type && logging) {
        line += ttype == "現" ? ", error (1)" : ttype == "資" ? ", error (2)" : ", error (3)";
    }
    // The key is removed only after the figures, because the test above needs it still listed.
    if (act == -1) {
        if (!remove_key(*e, r_key) || !remove_det(*s, r_key)) {
            if (logging) line += ", error (r_key no in det_str)";
        } else {
            const std::string& det = *text_of(*s, "det_str");
            if (logging) line += ", det_str= " + det;
            // With the last fill gone the figures are set to zero outright, so no remainder from
            // rounding stays behind. The summary itself remains stored and its entry can be filled
            // again. trade_price becomes "0" here, not the empty text that average gives.
            if (det.empty()) {
                for (const char* f : {"tQr", "trade_amt", "deal_fee", "cost", "trade_price"}) s->set(f, "0");
                if (ttype == "資")
                    for (const char* f : {"tPr", "tPs", "interest"}) s->set(f, "0");
                if (ttype == "券")
                    for (const char* f : {"tAss", "tDep", "dep_int", "ass_int"}) s->set(f, "0");
            }
        }
    } else if (act == 1) {
        if (!add_key(*e, r_key)) {
            if (logging) line += ", error (r_key find in det_str)";
        } else {
            const std::string& det = append_det(*s, r_key);
            if (logging) line += ", det_str= " + det;
        }
    }
    if (logging) log.line(line);
    return result;
}

void DepInfoS::clear_data() {
    log.write("=========== clear_data =============\n\n");
    // Both maps are emptied under one lock, so no lookup meets an entry whose summary is already
    // freed. Pointers from earlier get_dep calls end here.
    std::lock_guard<std::mutex> g(index_lock);
    flat.clear();
    accounts.clear();
}

void DepInfoS::notify(NameValue* summary) {
    if (!summary) return;
    // The account is derived from acc_mix, just as reply_update derives the one in the key. The
    // forms are handed the stored summary, not a copy made here.
    regs.deliver(summary, account::acc_key(account::field_text(*summary, "acc_mix")), false, "DepInfoS");
}
