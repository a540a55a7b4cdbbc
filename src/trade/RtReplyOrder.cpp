// The order merge: one order row from the reply feed, the order table or
// the order sending into the ORDER book.
#include "account/AccInfo.h"
#include "account/AccountHooks.h"
#include "account/DepInfo.h"
#include "account/Money.h"
#include "trade/ReplyText.h"
#include "trade/RtReply.h"

namespace {

// Stands in when the OK_CODE setting is empty. "00" and "S1" need no entry, as add_order accepts
// them without asking the list.
const char* const kDefaultOkCodes = "02,03,04,05,32,50,31,51";
// Searched for inside the message of a new S0 row; when it is found, the row is booked with
// kSendingLong instead.
const char* const kSending = "委託資料傳送中";
const char* const kSendingLong = "委託資料傳送中，請再與營業員確認委託";

// Exact membership in the comma-separated list. (A substring test would
// take an empty code, or "0" or "2,0", as accepted.)
bool in_ok_list(const std::string& list, const std::string& code) {
    if (code.empty()) return false;
    std::size_t start = 0;
    // The bound is <= so that an empty last item still ends the walk properly. For "02,03" start
    // runs 0, 3, 6, and 6 is past the size of 5.
    while (start <= list.size()) {
        std::size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        if (list.compare(start, end - start, code) == 0 && end - start == code.size()) return true;
        start = end + 1;
    }
    return false;
}

// The source digit decides first. Without a known digit the first character of trade_tid_no does:
// "51234" gives the same label as source "1", while "A1234" or an empty number gives the last one.
std::string source_label(const std::string& source, const std::string& trade_tid_no) {
    if (source == "1") return "澄邦";
    if (source == "2") return "語音";
    if (source == "3") return "AP";
    if (source == "4") return "WEB";
    if (source == "5") return "手機";
    if (!trade_tid_no.empty() && trade_tid_no[0] >= '4' && trade_tid_no[0] <= '9') return "澄邦";
    return "場內";
}

bool is_sending_code(const std::string& code) { return code == "C0" || code == "D0" || code == "M0"; }

// What add_order decides for an order already in the book. The branches only fill this in; the
// steps after them apply it in a fixed order: changes onto the given row, log, copy into the
// stored row.
struct Changes {
    bool write = false;  // the quantity changes are written on the given row
    // Signed changes in quantity, set with opposite signs by the branches that use them; they stay
    // 0 when only texts or the price change.
    int64_t reply = 0, odr = 0;
    bool book = false;       // the stored row takes the given row's values
    bool inventory = false;  // DepInfo is told
    std::string log_case, verdict;
};

// Fields an update carries from the given row to the stored one. What is not listed survives the
// update, such as unique_no, bracc, group_id and the average trade_price that the fills set on the
// order.
const char* const kCopied[] = {"AddUpd",          "response_code", "quantity",    "response_msg", "deal_quantity",
                               "delete_quantity", "serial_no",     "rst_quan",    "tid_no",       "trade_tid_no",
                               "reply_quan",      "odr_quan",      "tra_quan",    "commit_time",  "place_time",
                               "expire_date",     "source",        "source_name", "quoted_price", "odr_cond",
                               "can_cancel",      "trade_flag",    "del_flag",    "from"};

}  // namespace

// Returns true only when the book took the row, which happens for a unique_no it did not hold yet.
// On false the caller still owns the row, even if its values were copied into the stored order.
bool RtReply::add_order(std::unique_ptr<NameValue>& row) {
    if (!order_lock.enter()) return false;
    // Built only after enter() succeeded, so that leave() runs on each return below and not for a
    // refused entry.
    struct Leave {
        trade::MergeLock& l;
        ~Leave() { l.leave(); }
    } leave{order_lock};

    std::string ok_list = account::setting("OK_CODE");
    if (ok_list.empty()) ok_list = kDefaultOkCodes;
    if (!row) return false;
    // R names the row object, not the pointer, so it stays usable after row has been moved into
    // All_order; the acc_mix lookup near the end relies on that.
    NameValue& R = *row;
    if (isClearData) {
        if (add_order_log.is_open()) order_log(" add_order .isClearData.. return ");
        R.set("kill", "1");
        return false;
    }

    const int64_t Q = trade::quantity_of(R.get("quantity"));
    const int64_t D = trade::quantity_of(R.get("delete_quantity"));
    const int64_t T = trade::quantity_of(R.get("deal_quantity"));
    const std::string code = R.get("response_code");
    const std::string msg = R.get("response_msg");
    const std::string from = R.get("from");
    const std::string uno = R.get("unique_no");
    // What the merge writes on the given row is gathered and set in one go
    // (W, in the order the pairs are written: a later pair of a name wins).
    auto& W = order_pairs;
    W.clear();
    // What is still open: with 10 ordered, 3 dealt and 2 deleted, rst_quan is 5.
    W.emplace_back("rst_quan", account::num(Q - T - D));
    if (code != "S0" && !is_sending_code(code))
        W.emplace_back("source_name", source_label(R.get("source"), R.get("trade_tid_no")));
    const char* trade_flag = "未成";
    const char* del_flag = "有效";
    // S1 shows neither flag. Q == D is tested before T: 5 ordered and 5 deleted is 全刪, 5 ordered
    // with 2 dealt and none deleted is 部成.
    if (code == "S1") {
        trade_flag = del_flag = "";
    } else if (Q == D) {
        del_flag = "全刪";
    } else if (T != 0) {
        trade_flag = "部成";
    }
    W.emplace_back("trade_flag", trade_flag);
    W.emplace_back("del_flag", del_flag);
    // Such a row gets its computed pairs but never enters the book, and no form or inventory hears
    // of it.
    if (R.get("trade_type") == "改") {
        W.emplace_back("kill", "1");
        R.set_all(W);
        return false;
    }

    const bool accepted = code == "00" || code == "S1" || in_ok_list(ok_list, code);
    // Text for the order log. With a stored row it sets new and previous values side by side, so
    // it must run before the copy loop overwrites the previous ones.
    auto fields = [&](const NameValue* stored) {
        std::string s = ", uno = " + uno + ", id= " + R.get("stock_id") + ", AddUpd= " + R.get("AddUpd");
        if (!stored) {
            return s + ", NQ= " + R.get("quantity") + ", NtQ= " + R.get("deal_quantity") +
                   ",NdQ= " + R.get("delete_quantity") + ", nMsg= " + msg + ", nCode= " + code + ", n_from= " + from +
                   ", ttid_no= " + R.get("trade_tid_no");
        }
        return s + ", nCode= " + code + ", pCode= " + stored->get("response_code") + ", nMsg= " + msg +
               ", pMsg= " + stored->get("response_msg") + ", nDq= " + R.get("delete_quantity") +
               ", pDq= " + stored->get("delete_quantity") + ", nTq= " + R.get("deal_quantity") +
               ", pTq= " + stored->get("deal_quantity") + ", n_from= " + from + ", ttid_no= " + R.get("trade_tid_no");
    };

    NameValue* stored = get_record("ORDER", uno);
    bool changed = false, tell_inventory = false, pack_after_notify = false;
    std::unique_ptr<NameValue> taken;
    if (!stored) {
        W.emplace_back("AddUpd", "A");
        // The account key is worked out before group_id, which is looked up by it.
        std::string bracc = R.get("bracc");
        if (bracc.empty() && !R.get("acc_mix").empty()) {
            bracc = account::acc_key(R.get("acc_mix"));
            W.emplace_back("bracc", bracc);
        }
        W.emplace_back("group_id", MyAccInfo::instance()->get_value(bracc, "agent_group_id"));
        // A new row that does not open is booked all the same, but with zero changes and without
        // telling the inventory. One that opens with 10 ordered and 2 deleted gets odr_quan 8 and
        // reply_quan -8.
        const bool opens = accepted || code == "S0";
        W.emplace_back("reply_quan", opens ? account::num(D - Q) : "0");
        W.emplace_back("odr_quan", opens ? account::num(Q - D) : "0");
        W.emplace_back("tra_quan", "0");
        // The log shows the message as it came (msg), the row the longer one.
        if (opens && code == "S0" && trade::contains(msg, kSending)) W.emplace_back("response_msg", kSendingLong);
        W.emplace_back("kill", "0");
        R.set_all(W);
        tell_inventory = opens;
        if (add_order_log.is_open())
            order_log((opens ? " add_order (NF-00S1S0), " : " add_order (NF-!00S1S0), ") + fields(nullptr));
        stored = row.get();
        All_order[uno] = std::move(row);
        // Booked for the day: the pairs are packed once the forms have had
        // the row (and set their data_type on it); later changes lie over them.
        pack_after_notify = true;
        changed = true;
    } else {
        W.emplace_back("AddUpd", "U");
        // Set before the copy loop, which reads AddUpd, rst_quan and the flags from R.
        R.set_all(W);
        const std::string pcode = stored->get("response_code");
        const int64_t Dp = trade::quantity_of(stored->get("delete_quantity"));
        const int64_t Tp = trade::quantity_of(stored->get("deal_quantity"));
        Changes c;
        // Only the growth since the stored row counts: 5 deleted now against 2 before gives reply
        // 3 and odr -3.
        auto deletes = [&] {
            c.write = true;
            c.reply = D - Dp;
            c.odr = Dp - D;
        };
        // S0 over S1 is booked with zero changes. Over other codes it is only logged, so it cannot
        // replace an answer the book already holds.
        if (code == "S0" && pcode == "S1") {
            c.write = true;
            c.book = true;
        } else if (code == "S0") {
            c.log_case = " add_order (Find, nCode=S0), done=false ";
        } else if (accepted && code == "00" && pcode == "00") {
            // A repeated 00 counts only if it brings something: more dealt or deleted, a query
            // answer, or a new message at equal quantities. This keeps a resent row from reaching
            // the inventory twice.
            const bool moved =
                    T > Tp || from == "query" || D > Dp || (msg != stored->get("response_msg") && T == Tp && D == Dp);
            c.log_case = " add_order (F-00S1), ";
            if (moved) {
                deletes();
                c.book = c.inventory = true;
                c.verdict = "TRUE";
            } else if (R.get("quoted_price") != stored->get("quoted_price")) {
                // A new price alone moves no quantity, so the row is booked and the inventory left
                // out.
                c.write = c.book = true;
                c.verdict = "TRUE (改價)";
            } else {
                c.verdict = "FALSE";
            }
        } else if (accepted) {
            deletes();
            c.book = c.inventory = true;
            c.log_case = " add_order (F-00S1), ";
            c.verdict = "TRUE";
        } else if (pcode == "S0" || (pcode == "S1" && code != "S1" && !is_sending_code(code))) {
            // A refusal gives the whole quantity back. An order of 10 opened with reply_quan -10
            // and odr_quan 10; here it gets 10 and -10, which cancels the opening.
            c.write = true;
            c.reply = Q;
            c.odr = -Q;
            c.book = c.inventory = true;
            if (add_order_log.is_open())
                order_log(" add_order F-!00S1-委託失敗), , uno = " + uno + ", id= " + R.get("stock_id") +
                          ", AddUpd= U, PtQ= " + stored->get("deal_quantity") + ", NtQ= " + R.get("deal_quantity") +
                          ", nMsg = " + msg + ", nCode= " + code + ", pCode= " + pcode + ", n_from= " + from +
                          ", ttid_no= " + R.get("trade_tid_no"));
        } else {
            // The remaining codes update the stored texts without the inventory, except a sending
            // code from "Reply" over 00, which leaves the stored row alone.
            c.book = !(from == "Reply" && is_sending_code(code) && pcode == "00");
            c.log_case = " add_order F-!00S1-刪單減量改價=>送出), ";
        }
        if (c.write) {
            // Written on the given row because the copy loop takes both names from there.
            R.set("reply_quan", account::num(c.reply));
            R.set("odr_quan", account::num(c.odr));
            R.set("tra_quan", "0");
        }
        if (!c.log_case.empty() && add_order_log.is_open()) order_log(c.log_case + c.verdict + fields(stored));
        if (c.book) {
            for (const char* k : kCopied) stored->set(k, R.get(k));
            changed = true;
            tell_inventory = c.inventory;
        }
        R.set("kill", "1");
    }

    if (!changed) return false;
    // Moving the pointer into All_order left it null; an update never moves it.
    const bool took = row == nullptr;
    notify("ORDER", stored);
    if (pack_after_notify) stored->share();
    // The branch, from "bracc" when the account store does not know the
    // account: the fills look their order up the same way.
    const std::string mix = R.get("acc_mix");
    const std::string prefix = trade::head(mix.empty() ? stored->get("bracc") : mix, 4);
    const std::string ttid = stored->get("trade_tid_no");
    const std::string tid = stored->get("tid_no");
    // Lets the fills find their order: update_order_from_fills looks up the same prefix plus the
    // five-character id and "0".
    if (!ttid.empty()) {
        ttid_uno_map[prefix + ttid] = stored->get("unique_no");
        if (!tid.empty()) {
            // Both directions are written under one lock, so that a holder of cross_lock never
            // sees one without the other.
            std::lock_guard g(cross_lock);
            ttid_tid_map[prefix + ttid] = prefix + tid;
            tid_ttid_map[prefix + tid] = prefix + ttid;
        }
    }
    if (tell_inventory) {
        // Replaces the origin only after the forms were notified with the original one.
        stored->set("from", "order");
        MyDepInfo::instance()->reply_update(stored);
        if (add_order_log.is_open())
            order_log(" add_order -> reply_update, uno = " + stored->get("unique_no") + ", id= " +
                      stored->get("stock_id") + ", ttid_no= " + ttid + ", dep_date= " + stored->get("dep_date"));
    }
    return took;
}
