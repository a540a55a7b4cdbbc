/*
 * Keeps the open holdings of the accounts and carries fills and detail lines through to the
 * inventory summary. set_NV files loaded records; reply_update opens or overwrites a holding from
 * a fill, hands it to MyDepInfoS and then tells the registered forms; reback moves a holding and
 * its summary by a detail line. The accounts map owns the records while flat only points at them,
 * so both change together under index_lock. Callers receive bare pointers into the store, which
 * clear_data leaves dangling.
 */
#include "account/RemainInfo.h"

#include "account/AccountHooks.h"
#include "account/DepInfoS.h"
#include "account/Money.h"

using account::whole;

namespace {
// "資券" lists both kinds; an empty kind is in no list.
bool listed_in(const std::string& kinds, const std::string& kind) {
    // std::string::find reports an empty text as found at position 0, so without the first test a
    // holding with no kind would pass every filter.
    return !kind.empty() && kinds.find(kind) != std::string::npos;
}
}  // namespace

RemainInfo::RemainInfo() {
    if (account::setting_on("DEBUG_ORDER")) log.open_fixed("log/remain.log", " ========= begin ============= ");
}

RemainInfo::~RemainInfo() = default;

NameValue* RemainInfo::find(const std::string& bracc, const std::string& r_key) const {
    std::lock_guard<std::mutex> g(index_lock);
    bool has_account = false;
    return find_locked(bracc, r_key, has_account);
}

// Tries the hash index first, then the account's own map. flat remembers one account per r_key:
// when A1 and later B2 file the same key, a search for A1 meets B2 in flat, fails the bracc test
// and goes on to accounts. has_account is set on each path because reply_update needs it even when
// no holding is found.
NameValue* RemainInfo::find_locked(const std::string& bracc, const std::string& r_key, bool& has_account) const {
    auto f = flat.find(r_key);
    if (f != flat.end() && f->second.bracc == bracc) {
        has_account = true;
        return f->second.holding;
    }
    auto a = accounts.find(bracc);
    has_account = a != accounts.end();
    if (f == flat.end() || !has_account) return nullptr;  // no account holds the key
    auto h = a->second.find(r_key);
    return h == a->second.end() ? nullptr : h->second.get();
}

void RemainInfo::file(const std::string& bracc, const std::string& r_key, std::unique_ptr<NameValue> holding) {
    Filed& f = flat[r_key];
    // The pointer is read before the move below, which leaves `holding` null.
    f.holding = holding.get();
    f.bracc = bracc;
    // The day's keys mostly come in order: placed at the end, the insert
    // compares with the last key only (another place costs the usual walk).
    auto& held = accounts[bracc];
    held.insert_or_assign(held.end(), r_key, std::move(holding));
}

NameValue* RemainInfo::get_holding(const std::string& r_key) const {
    std::lock_guard<std::mutex> g(index_lock);
    auto it = flat.find(r_key);
    return it == flat.end() ? nullptr : it->second.holding;
}

// The account key comes from acc_mix when there is one; the bracc field counts only without it,
// and is filled in only when empty. Neither the summary nor the forms hear of a holding stored
// here.
NameValue* RemainInfo::set_NV(std::unique_ptr<NameValue>& holding) {
    if (!holding) return nullptr;
    std::string acc_mix = holding->get("acc_mix");
    std::string bracc;
    if (!acc_mix.empty()) {
        bracc = account::acc_key(acc_mix);
        if (holding->get("bracc").empty()) holding->set("bracc", bracc);
    } else {
        bracc = holding->get("bracc");
    }
    if (bracc.empty()) {
        log.write(account::local_hms() + " set_NV: bracc = NULL\n");
        return nullptr;
    }
    std::string r_key = holding->get("r_key");
    if (r_key.empty()) {
        log.write(account::local_hms() + " set_NV: r_key = NULL\n");
        return nullptr;
    }
    // Merging into the stored record, rather than replacing it, keeps pointers handed out earlier
    // usable.
    if (NameValue* stored = find(bracc, r_key)) {
        holding->copy_to(*stored);
        holding.reset();
        return stored;
    }
    std::lock_guard<std::mutex> g(index_lock);
    NameValue* stored = holding.get();
    file(bracc, r_key, std::move(holding));
    return stored;
}

// A fill without r_key or account key changes no holding. tQr decides only whether a new holding
// is opened: below 1 opens none, yet an existing holding is overwritten whatever tQr says.
void RemainInfo::reply_update(NameValue* fill) {
    if (!fill) return;
    std::string bracc = account::acc_key(account::field_text(*fill, "acc_mix"));
    if (account::field_text(*fill, "bracc").empty() && !bracc.empty()) fill->set("bracc", bracc);
    std::string r_key = fill->get("r_key");
    // The log line is made only when the log is open (every fill passes here).
    const bool logging = log.is_open();
    std::string line;
    if (logging) line = " reply_update, bracc= " + bracc + ", r_key= " + r_key + ", tQr= " + fill->get("tQr");
    if (r_key.empty() || bracc.empty()) return;
    int64_t q = whole(account::field_text(*fill, "tQr"));

    bool has_account = false;
    NameValue* found = nullptr;
    {
        // The lock covers the lookup alone. open_new takes it again, and a form told by notify may
        // call back into get_acc_remain; std::mutex cannot be locked twice by one thread.
        std::lock_guard<std::mutex> g(index_lock);
        found = find_locked(bracc, r_key, has_account);
    }
    NameValue* h = nullptr;
    auto open_new = [&]() {
        auto copy = std::make_unique<NameValue>(*fill);
        if (account::field_text(*copy, "trade_type") == "零") copy->set("trade_type", "現");
        h = copy.get();
        std::lock_guard<std::mutex> g(index_lock);
        file(bracc, r_key, std::move(copy));
    };
    if (!has_account) {
        if (q < 1) {
            if (logging) line += ", not find  (new list and nV), tQ = 0";
        } else {
            if (logging) line += ", not find  (new list and nV), tQ > 0";
            open_new();
        }
    } else {
        if (logging) line += ", find";
        h = found;
        if (h) {
            if (logging) line += ", r_key match (over write) , => MyDepInfoS->reback(nVr, -1) ";
            // The holding's old figures leave the summary before copy_to overwrites them, and
            // reply_update with 1 brings in the new ones. In the other order the amount taken out
            // would be the new one: going from 3 to 5, the summary would lose 5 instead of 3.
            MyDepInfoS::instance()->reback(h, -1);
            fill->copy_to(*h);
            // Odd shares are held as cash, whether opened or overwritten.
            if (account::field_text(*h, "trade_type") == "零") h->set("trade_type", "現");
        } else if (q < 1) {
            if (logging) line += ", r_key not match (new nV), tQ = 0";
        } else {
            if (logging) line += ", r_key not match (new nV), tQ > 0";
            open_new();
        }
    }
    if (h) {
        h->set("quantity", h->get("deal_quantity"));
        // Read after "零" has become "現", so odd shares match neither branch and keep the item_type
        // they came with.
        std::string t = h->get("trade_type");
        if (t == "資") {
            h->set("tPr", h->get("mb_price"));
            h->set("tPs", h->get("pro_self"));
            h->set("item_type", "整股");
        } else if (t == "券") {
            h->set("tDep", h->get("dep_price"));
            h->set("tAss", h->get("ass_price"));
            h->set("item_type", "整股");
        }
        MyDepInfoS::instance()->reply_update(h, 1);
        if (logging) line += ", =>MyDepInfoS->reply_update(nVr, 1)";
        // Forms are told after the summary call, so one that reads the summary in its Update_Form
        // finds this fill handled.
        notify(h);
        h->share();  // kept for the day: pack what the fill changed
    } else {
        if (logging) line += ", nVr is null ";
    }
    if (logging) log.write(account::local_hms() + line + "\n");
}

// An empty filter lets everything pass. stock_id and trade_date must be equal, while the kinds are
// searched as lists: trade_types "資券" keeps "資" and "券" and drops "現". A known account with no
// match gives an empty list, not null.
std::unique_ptr<HoldingList> RemainInfo::get_acc_remain(const std::string& bracc, const std::string& stock_id,
                                                        const std::string& trade_types, const std::string& item_types,
                                                        const std::string& trade_date) {
    std::unique_ptr<HoldingList> list;
    {
        std::lock_guard<std::mutex> g(index_lock);
        auto a = bracc.empty() ? accounts.end() : accounts.find(bracc);
        if (a != accounts.end()) {
            list = std::make_unique<HoldingList>();
            for (auto& [key, h] : a->second) {
                if (!stock_id.empty() && stock_id != h->get("stock_id")) continue;
                if (!trade_types.empty() && !listed_in(trade_types, h->get("trade_type"))) continue;
                if (!item_types.empty() && !listed_in(item_types, h->get("item_type"))) continue;
                if (!trade_date.empty() && trade_date != h->get("trade_date")) continue;
                list->push_back(h.get());
            }
        }
    }
    // Every sell lists its holdings: the line is made only for an open log.
    if (log.is_open()) {
        std::string line = " get_acc_remain, acc= " + bracc + ", ttype= " + trade_types + ", iType= " + item_types +
                           ", date= " + trade_date + ", list_count= ";
        if (list) line += std::to_string(list->size());
        log.write(account::local_hms() + line + "\n");
    }
    return list;
}

// The account key is taken from acc_mix alone. False means that neither holding nor summary was
// changed, either for want of a key, which is logged, or because the account has no such holding.
bool RemainInfo::reback(NameValue* line, int act) {
    if (!line) return false;
    std::string bracc = account::acc_key(line->get("acc_mix"));
    if (line->get("bracc").empty() && !bracc.empty()) line->set("bracc", bracc);
    std::string ttype = line->get("trade_type");
    std::string r_key = line->get("r_key");
    if (bracc.empty() || r_key.empty()) {
        log.write(account::local_hms() + " reback, bracc= " + bracc + ", r_key= " + r_key + "\n");
        return false;
    }
    NameValue* h = find(bracc, r_key);
    if (!h) return false;
    // act is the sign of the change: with tQr 2000 and deal_quantity 1000, act 1 gives 3000 and
    // act -1 gives 1000. The trade type tested below is the line's, not the holding's.
    auto add = [&](const std::string& field, const std::string& part) {
        h->set(field, account::num(whole(h->get(field)) + act * whole(line->get(part))));
    };
    add("tQr", "deal_quantity");
    add("cost", "pb_cost");
    add("deal_fee", "deal_fee");
    add("deal_tax", "deal_tax");
    if (ttype == "資") {
        add("tPr", "pb_mbp");
        add("tPs", "pb_ps");
        add("interest", "pb_int");
    } else if (ttype == "券") {
        add("tDep", "pb_dep");
        add("tAss", "pb_ass");
        // The short closing takes its interest out of dep_int and ass_int
        // and leaves `interest` alone; pb_int is only their sum, so adding
        // it here would grow the holding with every repricing.
        add("dep_int", "pb_dep_int");
        add("ass_int", "pb_ass_int");
        add("ms_fee", "ms_fee");
    }
    MyDepInfoS::instance()->reback(line, act);
    return true;
}

void RemainInfo::clear_data() {
    log.write("=========== clear_data =============\n\n");
    // Both indexes are emptied under one lock, so no lookup can meet a pointer in flat whose
    // record is already destroyed.
    std::lock_guard<std::mutex> g(index_lock);
    flat.clear();
    accounts.clear();
}

void RemainInfo::notify(NameValue* holding) {
    // A holding without an account key reaches only the forms registered under "ALL".
    if (!holding) return;
    regs.deliver(holding, account::acc_key(account::field_text(*holding, "acc_mix")), false, "RemainInfo");
}
