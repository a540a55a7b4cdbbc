/*
 * Holds inventory rows by account and keeps their quantities current as orders are answered. Rows
 * enter through set_NV; order and fill replies go to reply_update, which finds or makes the row,
 * moves its available, ordered and traded quantities, has apply_trade rework cost and average
 * price, and passes the row to the registered receivers. do_close_dep and do_Reserve_dep later
 * recompute quantities from the same counters, so the field names must agree throughout. map_lock
 * guards the map while it is searched or changed, but the row pointers handed out are used after
 * it is released.
 */
#include "account/DepInfo.h"

#include "account/AccInfo.h"
#include "account/AccountHooks.h"
#include "account/Market.h"
#include "account/Money.h"

using account::num;
using account::whole;

namespace {

// Prefixes follow the trade type: cd_ for 現 and 零, mb_ for 資, ms_ for 券. The cash quantities carry
// an extra B_, which code building a name from the prefix has to allow for.
const char* const kQtyFields[] = {"cd_B_yQ", "cd_B_tQ", "cd_B_tQ_1", "cd_cost", "cd_B_yAP", "cd_aP",
                                  "mb_yQ",   "mb_tQ",   "mb_tQ_1",   "mb_cost", "mb_yAP",   "mb_aP",
                                  "ms_yQ",   "ms_tQ",   "ms_tQ_1",   "ms_cost", "ms_yAP",   "ms_aP"};
// _o sums ordered and _t traded quantities, by prefix and side; reply_update adds to them, and a
// row it makes starts with them at "0".
const char* const kDayFields[] = {"cd_B_o", "cd_S_o", "mb_B_o", "mb_S_o", "ms_B_o", "ms_S_o",
                                  "cd_B_t", "cd_S_t", "mb_B_t", "mb_S_t", "ms_B_t", "ms_S_t"};

int64_t field(const NameValue& r, const std::string& name) { return whole(account::field_text(r, name)); }

// The field grows by v, changed in place when the row has it (one look-up).
void add_to(NameValue& r, const std::string& name, int64_t v) {
    if (std::string* text = r.find_mutable(name))
        *text = num(whole(*text) + v);
    else
        r.set(name, num(v));
}

// The account's mark first: most accounts have none, and then the stock's
// record is not read.
bool day_trading_allowed(const std::string& bracc, const std::string& stock) {
    if (MyAccInfo::instance()->get_value(bracc, "cdAG") != "Y") return false;
    std::string stk = account::stock_value(stock, "cdAG");
    return stk == "Y" || stk == "X";
}

}  // namespace

DepInfo::DepInfo() {
    load_settings();
    if (account::setting_on("DEBUG_DEP")) log.open_day("_dep_info.log", " ========= begin ============= ");
}

DepInfo::~DepInfo() = default;

void DepInfo::load_settings() {
    B_ST = account::setting("B_ST");
    B_ET = account::setting("B_ET");
    // These bound the closing window. They are compared as text with times, so they must be
    // written hour first with two digits, as the defaults are.
    if (B_ST.empty()) B_ST = "13:40";
    if (B_ET.empty()) B_ET = "14:30";
}

std::string DepInfo::row_account(const NameValue& row) const {
    std::string key = account::acc_key(account::field_text(row, "acc_mix"));
    return key.empty() ? row.get("bracc") : key;
}

// Files a row under its account and stock, one row per pair. refused leaves the row with the
// caller; stored moves it into the map; merged copies its values into the row already there and
// frees it. The held object stays the same on a merge, so pointers given out earlier still point
// to it.
DepInfo::Stored DepInfo::set_NV(std::unique_ptr<NameValue>& row) {
    if (!row) return Stored::refused;
    std::string acc = row_account(*row);
    std::string stock = row->get("stock_id");
    if (!in_scope(acc)) return Stored::refused;
    if (acc.empty() || stock.empty() || acc.size() != 11) return Stored::refused;
    std::lock_guard<std::mutex> g(map_lock);
    auto it = all_dep.find(acc);
    log.line(" set_NV : all_dep(key = bracc), ret = " + std::string(it == all_dep.end() ? "-1 (!find)" : "0 (find)") +
             ", bracc = " + acc + ", id = " + stock);
    if (it == all_dep.end()) {
        all_dep[acc].push_back(std::move(row));
        return Stored::stored;
    }
    for (auto& r : it->second) {
        if (r->get("stock_id") == stock) {
            log.line(" set_NV : dep (find), bracc = " + acc + ", id = " + stock);
            row->copy_to(*r);
            row.reset();
            return Stored::merged;
        }
    }
    log.line(" set_NV : dep (not find), bracc = " + acc + ", id = " + stock);
    it->second.push_back(std::move(row));
    return Stored::stored;
}

// The row stays the store's property. The pointer goes bad when clear_data empties the map under
// scope "ALL"; null means no such row.
NameValue* DepInfo::get_row(const std::string& bracc, const std::string& stock_id) const {
    std::lock_guard<std::mutex> g(map_lock);
    auto it = all_dep.find(bracc);
    if (it == all_dep.end()) return nullptr;
    for (auto& r : it->second)
        if (account::field_text(*r, "stock_id") == stock_id) return r.get();
    return nullptr;
}

std::string DepInfo::get(const std::string& bracc, const std::string& stock_id, const std::string& name) const {
    NameValue* r = get_row(bracc, stock_id);
    std::string val = r ? r->get(name) : std::string();
    log.line(" get: bracc=" + bracc + ", id= " + stock_id + ", name= " + name + ", val= " + val);
    return val;
}

void DepInfo::set(const std::string& bracc, const std::string& stock_id, const std::string& name,
                  const std::string& value) {
    if (NameValue* r = get_row(bracc, stock_id)) r->set(name, value);
}

std::vector<NameValue*> DepInfo::rows_of(const std::string& bracc) const {
    std::lock_guard<std::mutex> g(map_lock);
    std::vector<NameValue*> out;
    auto it = all_dep.find(bracc);
    if (it != all_dep.end())
        for (auto& r : it->second) out.push_back(r.get());
    return out;
}

// A copy of the pointers, taken under the lock and used after it is freed, so loops over it can
// call methods that lock map_lock themselves.
std::vector<std::pair<std::string, NameValue*>> DepInfo::all_rows() const {
    std::lock_guard<std::mutex> g(map_lock);
    std::vector<std::pair<std::string, NameValue*>> out;
    for (auto& [acc, rows] : all_dep)
        for (auto& r : rows) out.emplace_back(acc, r.get());
    return out;
}

void DepInfo::clear_data() {
    log.line(" =========== clear_data ============= , bracc= " + scope);
    // Scope "ALL" drops the rows and both done flags. Any other scope keeps its rows and only
    // resets their fields, leaving the flags alone; the lock is confined to the first branch
    // because all_rows takes it again below.
    if (scope == "ALL") {
        std::lock_guard<std::mutex> g(map_lock);
        all_dep.clear();
        close_flag = 0;
        reserve_flag = 0;
        return;
    }
    for (auto& [acc, r] : all_rows()) {
        if (r->get("bracc") != scope) continue;
        for (const char* f : kQtyFields) r->set(f, "0");
        for (const char* f : kDayFields) r->set(f, "0");
        r->set("trans_date", "");
        r->set("trans_time", "");
        r->set("update_id", "");
    }
}

void DepInfo::reget(const std::string& bracc, const std::string& stk_list) {
    if (bracc.empty()) return;
    stock_lists[bracc] = stk_list;
    reget_msg.set("action", "reget");
    notify(&reget_msg);
}

std::string DepInfo::get_stk_list(const std::string& bracc) const {
    // The lists can be joined as they are because insert_dep ends each number with a comma. A
    // stock held in two accounts appears twice.
    if (bracc == "全部") {
        std::string all;
        for (auto& [acc, list] : stock_lists) all += list;
        return all;
    }
    auto it = stock_lists.find(bracc);
    return it == stock_lists.end() ? std::string() : it->second;
}

void DepInfo::notify(NameValue* msg) {
    if (!msg) return;
    const bool everyone = account::field_text(*msg, "action") == "reget";
    regs.deliver(msg, account::acc_key(account::field_text(*msg, "acc_mix")), everyone, "DepInfo");
}

int DepInfo::get_done_flag(const std::string& kind) const {
    if (kind == "盤") return close_flag;
    if (kind == "整") return reserve_flag;
    return 0;
}

void DepInfo::set_done_flag(const std::string& kind, int value) {
    if (kind == "盤")
        close_flag = value;
    else if (kind == "整")
        reserve_flag = value;
}

// Works out dep_d, the date the inventory counts as of, which reply_update compares with each
// order's date. Only kind 1 changes it; other kinds are just logged.
void DepInfo::chk_dep_date(int kind, const std::string& date_in, const std::string& time) {
    log.line(" dd= " + date_in + ", tt= " + time);
    std::string date = date_in;
    if (date.size() == 10 && date[4] == '/' && date[7] == '/') {
        // A Republic of China year written with four digits ("0113/05/06").
        if (date[0] == '0' && date[1] == '1') date = std::to_string(whole(date.substr(0, 4)) + 1911) + date.substr(4);
        // Dates in year/month/day order compare correctly as text, so this step only moves dep_d
        // forward, to the latest date seen.
        if (kind == 1 && (dep_d.empty() || dep_d < date)) dep_d = date;
    }
    if (kind != 1) return;
    // A time not in hh:mm:ss form is cleared. An empty dep_t compares below B_ET, so today's date
    // is then also moved back a trading day.
    if (time.size() == 8 && time[2] == ':' && time[5] == ':')
        dep_t = time;
    else
        dep_t.clear();
    log.line(" dep_d= " + dep_d + ", dep_t= " + dep_t);
    // Inventory made today before the after-close window ended is as of
    // the previous trading day: today's replies still go on top of it.
    if (dep_d == account::trading_day("t_date") && dep_t < B_ET) dep_d = account::trading_day("t-1_date");
    log.line(" (M)dep_d= " + dep_d);
}

// Applies one order or fill reply to its row. True means that its trade type belongs to a known
// field family; false means that the reply was ignored or changed no quantity.
bool DepInfo::reply_update(NameValue* R) {
    if (!R) return false;
    // Every order and fill passes here: the texts are read in place (the
    // log's set below comes after the last read of them).
    const std::string* D = &account::field_text(*R, "expire_date");
    if (D->empty()) D = &account::field_text(*R, "trade_date");
    const std::string& T = account::field_text(*R, "trade_type");
    std::string S = R->get("buy_sell");
    std::string A = account::acc_key(account::field_text(*R, "acc_mix"));
    const std::string& K = account::field_text(*R, "stock_id");
    int64_t rq = whole(account::field_text(*R, "reply_quan")), oq = whole(account::field_text(*R, "odr_quan")),
            tq = whole(account::field_text(*R, "tra_quan"));
    // An inventory dated on or after the order's date is taken to include it already, so the reply
    // must not be counted again. A reply with no date is refused too.
    if (D->empty() || dep_d >= *D) {
        if (log.is_open()) {
            const std::string line = " reply_update (T-1 order exp_d = " + *D + "), " + A + ", " + K + ", " + T + S +
                                     ", oQ = " + num(oq) + ", tQ = " + num(tq) + ", ";
            R->set("dep_date", dep_d);
            log.line(line);
        }
        return false;
    }
    if (rq == 0 && oq == 0 && tq == 0) {
        if (log.is_open())
            log.line(" reply_update, (ALL 0), " + A + ", " + K + ", " + T + S + ", rQ= 0, oQ = 0, tQ = 0, ");
        return false;
    }
    // Joined now because S is recoded to "B" or "S" below, while the log shows the side as
    // received.
    const std::string TS = log.is_open() ? T + S : std::string();
    const std::string& C = account::field_text(*R, "commit_time");
    // Text comparison, both ends included. Orders of a type other than 零 inside the window, and 零
    // orders outside it, are counted a second time in _close_o or _rev_o, which do_close_dep later
    // takes off the available quantity.
    bool close_mark = C >= B_ST && C <= B_ET && T != "零";
    bool rev_mark = (C < B_ST || C > B_ET) && T == "零";
    // Nothing can be applied without an account, a stock, a side and a type.
    if (A.empty() || K.empty() || S.empty() || T.empty() || A.size() != 11) return false;
    if (S == "買")
        S = "B";
    else if (S == "賣")
        S = "S";

    // P is the field family. Q is the available quantity and is set only for the side that uses up
    // a holding: selling for 現, 零 and 資, buying for 券. On the other side Q stays empty and
    // reply_quan moves nothing.
    std::string P, Q;
    if (T == "現" || T == "零") {
        P = "cd_";
        if (S == "S") Q = "cd_B_tQ";
    } else if (T == "資") {
        P = "mb_";
        if (S == "S") Q = "mb_tQ";
    } else if (T == "券") {
        P = "ms_";
        if (S == "B") Q = "ms_tQ";
    }

    // A row the store refuses (another scope account, an account without
    // acc_mix) is still updated and shown, then dropped here.
    std::unique_ptr<NameValue> unstored;
    NameValue* row = get_row(A, K);
    if (!row) {
        auto fresh = std::make_unique<NameValue>();
        fresh->set("acc_mix", MyAccInfo::instance()->get_value(A, "acc_mix"));
        for (const char* f : kDayFields) fresh->set(f, "0");
        fresh->set("stock_id", K);
        for (const char* f :
             {"cd_B_yQ", "cd_B_tQ", "cd_B_tQ_1", "mb_yQ", "mb_tQ", "mb_tQ_1", "ms_yQ", "ms_tQ", "ms_tQ_1"})
            fresh->set(f, "0");
        fresh->set("update_id", "Reply");
        fresh->set("un_id", A + K);
        fresh->set("stock_name", account::stock_value(K, "stock_name"));
        row = fresh.get();
        if (set_NV(fresh) == Stored::refused) unstored = std::move(fresh);
    }

    std::string before = Q.empty() || !log.is_open() ? std::string() : row->get(Q);
    if (!P.empty()) {
        if (!Q.empty() && rq != 0) add_to(*row, Q, rq);
        if (oq != 0) {
            add_to(*row, P + S + "_o", oq);
            if (close_mark) add_to(*row, P + S + "_close_o", oq);
            if (rev_mark) add_to(*row, P + S + "_rev_o", oq);
        }
        // The traded total must be raised first, because apply_trade derives the quantity held
        // from it.
        if (tq >= 1) {
            add_to(*row, P + S + "_t", tq);
            apply_trade(row, T, S, tq, account::decimal(account::field_text(*R, "tra_pri")));
        }
    }
    if (log.is_open()) {
        std::string line = " reply_update, " + A + ", " + K + ", " + TS + ", oQ = " + num(oq) +
                           ", sumoQ= " + row->get(P + S + "_o") + ", tQ = " + num(tq) +
                           ", sumtQ= " + row->get(P + S + "_t");
        if (close_mark) line += ", sumcQ= " + row->get(P + S + "_close_o");
        if (rev_mark) line += ", sumrQ= " + row->get(P + S + "_rev_o");
        if (!Q.empty()) line += ", " + Q + ": " + before + " => " + row->get(Q);
        log.line(line + ", replyQ= " + num(rq));
    }
    notify(row);
    // A trade type of none of the four families changed no quantity.
    return !P.empty();
}

// Reworks cost, average price and quantity held after a fill. Example: yesterday 1000 at a cost of
// 50000, then 1000 bought at 60: the cost becomes 110000, the quantity 1000 + 1000 - 0 = 2000 and
// the average 55. Selling 500 next takes off 500 times yesterday's average of 50, leaving 85000
// for 1500.
void DepInfo::apply_trade(NameValue* row, const std::string& T, const std::string& S, int64_t tq, double pr) {
    struct Family {
        const char *y, *cost, *aP, *today, *yAP, *plus_t, *minus_t;
        const char* adds;  // side whose trades add to the cost
    };
    static const Family cash{"cd_B_yQ", "cd_cost", "cd_aP", "cd_B_tQ_1", "cd_B_yAP", "cd_B_t", "cd_S_t", "B"};
    static const Family mb{"mb_yQ", "mb_cost", "mb_aP", "mb_tQ_1", "mb_yAP", "mb_B_t", "mb_S_t", "B"};
    // For 券 the roles turn round: selling adds to the position and its cost, buying reduces both.
    static const Family ms{"ms_yQ", "ms_cost", "ms_aP", "ms_tQ_1", "ms_yAP", "ms_S_t", "ms_B_t", "S"};
    const Family* f = (T == "現" || T == "零") ? &cash : T == "資" ? &mb : T == "券" ? &ms : nullptr;
    if (!f) return;
    int64_t y = field(*row, f->y);
    double c = static_cast<double>(field(*row, f->cost));
    // When stock was carried over but has no cost, the cost is not touched: today's fills alone
    // would not cover the whole quantity.
    if (c > 0 || y == 0) {
        if (S == f->adds)
            c += static_cast<double>(tq) * pr;
        else
            c -= static_cast<double>(tq) * account::decimal(account::field_text(*row, f->yAP));
        row->set(f->cost, account::fixed_text(c, 0));
    }
    int64_t n = y + field(*row, f->plus_t) - field(*row, f->minus_t);
    // With nothing left, or less than nothing, price and cost are blanked and the division by n is
    // avoided.
    if (n < 1) {
        row->set(f->aP, "");
        row->set(f->cost, "");
    } else {
        row->set(f->aP, account::price_text(c / static_cast<double>(n)));
    }
    row->set(f->today, num(n));
    if (T == "現") {
        std::string bracc = row_account(*row);
        std::string stock = row->get("stock_id");
        if (day_trading_allowed(bracc, stock)) {
            // With day trading allowed, today's buys can be sold as well, so the available
            // quantity is rebuilt from the totals and replaces what reply_update has just added:
            // 3000 held + 1000 bought - 2000 ordered to sell = 2000. Ordered rather than traded
            // sales are taken off, so shares in open sell orders are not offered again.
            int64_t v = field(*row, "cd_B_yQ") + field(*row, "cd_B_t") - field(*row, "cd_S_o");
            row->set("cd_B_tQ", num(v));
            if (log.is_open()) log.line(" reply_update, (CDAG) cd_B_tQ= " + num(v));
        }
    }
}

void DepInfo::do_close_dep() {
    close_flag = 1;
    log.write("\n" + account::local_hms() + " DO_CLOSE_DEP --- start --- \n");
    bool changed = false;
    for (auto& [acc, r] : all_rows()) {
        std::string stock = r->get("stock_id");
        if (!account::stock_record(stock)) continue;
        std::string owner = account::acc_key(r->get("acc_mix"));
        if (!in_scope(owner)) continue;
        // Yesterday's quantity less what was sold and the orders counted as close or rev: 5000 -
        // 2000 - 1000 - 0 = 2000. If day trading is allowed, today's buys of 1000 lift it to 3000.
        // 資 follows the same rule without the buys, and 券 takes off its buy side.
        int64_t cd = field(*r, "cd_B_yQ") - field(*r, "cd_S_t") - field(*r, "cd_S_close_o") - field(*r, "cd_S_rev_o");
        if (day_trading_allowed(owner, stock)) {
            int64_t plus = cd + field(*r, "cd_B_t");
            log.line(" DO_CLOSE_DEP (CDAG), bracc = " + owner + ", id = " + stock + ", cd_B_tQ= " + num(cd) +
                     ", cd_B_t= " + r->get("cd_B_t") + " => " + num(plus));
            cd = plus;
        }
        int64_t mbq = field(*r, "mb_yQ") - field(*r, "mb_S_t") - field(*r, "mb_S_close_o") - field(*r, "mb_S_rev_o");
        int64_t msq = field(*r, "ms_yQ") - field(*r, "ms_B_t") - field(*r, "ms_B_close_o") - field(*r, "ms_B_rev_o");
        r->set("cd_B_tQ", num(cd));
        r->set("mb_tQ", num(mbq));
        r->set("ms_tQ", num(msq));
        log.line(" DO_CLOSE_DEP, bracc = " + owner + ", id = " + stock + ", cd(" + num(cd) +
                 ") = " + r->get("cd_B_yQ") + "-" + r->get("cd_S_t") + "-" + r->get("cd_S_close_o") + "-" +
                 r->get("cd_S_rev_o") + ", mb(" + num(mbq) + ") = " + r->get("mb_yQ") + "-" + r->get("mb_S_t") + "-" +
                 r->get("mb_S_close_o") + "-" + r->get("mb_S_rev_o") + ", ms(" + num(msq) + ") = " + r->get("ms_yQ") +
                 "-" + r->get("ms_B_t") + "-" + r->get("ms_B_close_o") + "-" + r->get("ms_B_rev_o"));
        changed = true;
    }
    if (changed) {
        reget_msg.set("action", "reget");
        notify(&reget_msg);
    }
    log.write("\n" + account::local_hms() + " DO_CLOSE_DEP --- end -- \n");
}

// Rolls the day's fills into yesterday's quantity, then applies the reserved orders on top. A kind
// other than 整 or 證 only writes the log lines.
void DepInfo::do_Reserve_dep(const std::string& kind) {
    log.write("\n" + account::local_hms() + " do_Reserve_dep .... type = " + kind + "\n");
    bool changed = false;
    if (kind == "整" || kind == "證") {
        reserve_flag = 1;
        log.line(" ==== Reset : yq + tB - tS (今日有成交) ");
        for (auto& [acc, r] : all_rows()) {
            NameValue* rec = account::stock_record(r->get("stock_id"));
            if (!rec) continue;
            std::string mt = rec->get("MT");
            if (mt != "1" && mt != "2") continue;
            changed = true;
            std::string owner = account::acc_key(r->get("acc_mix"));
            if (!in_scope(owner)) continue;
            const std::string stock = r->get("stock_id");
            bool traded = false;
            for (const char* f : {"cd_B_t", "cd_S_t", "mb_B_t", "mb_S_t", "ms_B_t", "ms_S_t"})
                traded = traded || field(*r, f) > 0;
            const auto& row = r;  // clang 14 cannot capture the structured binding itself
            auto ybs = [&row](const char* k) {
                std::string p(k);
                return row->get(p + "_yQ") + ", " + row->get(p + "_B_t") + ", " + row->get(p + "_S_t");
            };
            if (traded)
                log.line(" (ori), id= " + stock + ", bracc= " + owner + ", (cd Y/B/S)= " + r->get("cd_B_yQ") + ", " +
                         r->get("cd_B_t") + ", " + r->get("cd_S_t") + ", (mb Y/B/S)= " + ybs("mb") +
                         ", (ms Y/B/S)= " + ybs("ms"));
            // Read before the counters are cleared: 3000 + 2000 - 1000 = 4000 goes into all three
            // quantities, and the zeroed counters keep a second run from adding the same fills
            // again.
            int64_t cd = field(*r, "cd_B_yQ") + field(*r, "cd_B_t") - field(*r, "cd_S_t");
            for (const char* f : {"cd_B_tQ", "cd_B_yQ", "cd_B_tQ_1"}) r->set(f, num(cd));
            for (const char* f :
                 {"cd_B_o", "cd_B_t", "cd_S_o", "cd_S_close_o", "cd_S_rev_o", "cd_B_close_o", "cd_B_rev_o", "cd_S_t"})
                r->set(f, "0");
            int64_t mbq = field(*r, "mb_yQ") + field(*r, "mb_B_t") - field(*r, "mb_S_t");
            for (const char* f : {"mb_tQ_1", "mb_tQ", "mb_yQ"}) r->set(f, num(mbq));
            for (const char* f : {"mb_B_o", "mb_B_t", "mb_S_o", "mb_S_t"}) r->set(f, "0");
            int64_t msq = field(*r, "ms_yQ") + field(*r, "ms_S_t") - field(*r, "ms_B_t");
            for (const char* f : {"ms_tQ_1", "ms_tQ", "ms_yQ"}) r->set(f, num(msq));
            for (const char* f : {"ms_B_o", "ms_B_t", "ms_S_o", "ms_S_t"}) r->set(f, "0");
            if (traded)
                log.line(" (rev), id= " + stock + ", bracc= " + owner + ", (cdYQ)= " + num(cd) +
                         ", (mbYQ)= " + num(mbq) + ", (msYQ)= " + num(msq));
        }
        log.line(" ====> 證 -- 扣 預約單  ");
        auto& orders = account::hooks().all_orders;
        if (orders) {
            // This has to follow the reset, which would otherwise wipe out what these orders add.
            // reply_update still refuses those dated no later than the inventory.
            for (NameValue* o : orders()) {
                if (!o) continue;
                std::string it = o->get("item_type");
                if ((it == "整股" || it.find("零") != std::string::npos) && o->get("response_code") == "S1") {
                    changed = true;
                    reply_update(o);
                }
            }
        }
    }
    if (changed) {
        reget_msg.set("action", "reget");
        notify(&reget_msg);
    }
    log.write("\n" + account::local_hms() + " do_Reserve_dep   ==== End =====\n");
}
