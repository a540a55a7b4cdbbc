/*
 * Keeps the order, trade and trade history rows in memory, answers queries on them, and passes
 * booked rows to the forms registered for their type. A form registers with an account filter;
 * notify compares each filter with the row's account and hands the row over on a guarded path, so
 * one form's exception stays with that form. The books own the rows, while query results and the
 * day-trade lists hold plain pointers into them, so clearing drops those lists before the rows
 * they point at. Registrations are separate from the books and survive a clear. Other modules
 * reach the book through hooks that must be installed first.
 */
#include "trade/RtReply.h"

#include "account/AccountHooks.h"
#include "account/BCInfo.h"
#include "account/Money.h"
#include "core/Helpers.h"
#include "core/IFormBase.h"
#include "forms/FormManager.h"
#include "forms/LumoraForm.h"
#include "forms/RtReplyLink.h"
#include "trade/ReplyText.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace trade {

// Returns true only when this call took the mutex, and only then may the caller call leave. False
// means the thread already holds it further up the call chain. The test needs no lock, because
// owner_ can equal this thread's id only if this thread stored it.
bool MergeLock::enter() {
    if (owner_.load() == std::this_thread::get_id()) return false;
    mutex_.lock();
    owner_ = std::this_thread::get_id();
    return true;
}

void MergeLock::leave() {
    // The owner is cleared while the mutex is still held. Done after the unlock, it could wipe the
    // id of the next thread to enter.
    owner_ = std::thread::id();
    mutex_.unlock();
}

int64_t board_lot_shares(int64_t raw, int trade_unit) {
    // A missing or negative unit counts as 1000, which leaves whole thousands unchanged.
    if (trade_unit <= 0) trade_unit = 1000;
    // Divides first, so a remainder below 1000 is dropped: raw 2500 with a unit of 100 gives 2 *
    // 100 = 200.
    return raw / 1000 * trade_unit;
}

std::string six_character_rule(const std::string& text) {
    // "A1234" becomes "A12340" and longer text is cut to six characters; text shorter than five
    // comes back as it is.
    if (text.size() == 5) return text + "0";
    return text.substr(0, 6);
}

std::string hms() { return account::local_hms(); }

std::string hms_ms() { return account::local_hms_ms(); }

void install_reply_hooks() {
    // The lambdas ask for the instance when they are called, so installing them does not touch the
    // book yet.
    account::hooks().all_orders = [] { return MyRtReply::instance()->get_list("ORDER", "ALL", ""); };
    // The grid bases register with the book and read it through this link.
    forms::RtReplyLink& link = forms::rt_reply();
    link.reg = [](const std::string& type, IFormBase* form, const std::string& filter) {
        MyRtReply::instance()->reg(type, form, filter);
    };
    link.un_reg = [](const std::string& type, IFormBase* form) { MyRtReply::instance()->un_reg(type, form); };
    link.get_list = [](const std::string& type, const std::string& filter, const std::string& stock_id) {
        return MyRtReply::instance()->get_list(type, filter, stock_id);
    };
}

int64_t quantity_of(const std::string& text) {
    int64_t w = account::whole(text);
    // A zero may also come from text that is not a plain whole number, so it is read again as a
    // decimal and truncated.
    if (w != 0) return w;
    return account::trunc_whole(account::decimal(text));
}

}  // namespace trade

namespace {

// The types a form can register for. NEWS has registrations but no book of rows behind it.
const char* const kTypes[] = {"ORDER", "TRADE", "TRADEHIST", "NEWS"};

std::string row_account(const NameValue& row) {
    // The stored key wins; acc_mix is converted only when bracc is empty. A row with neither
    // yields an empty account.
    std::string a = row.get("bracc");
    if (!a.empty()) return a;
    std::string mix = row.get("acc_mix");
    return mix.empty() ? std::string() : account::acc_key(mix);
}

bool filter_takes(const std::string& filter, const std::string& account) {
    if (filter == "ALL") return true;
    // The filter is searched for the account as a substring, so one filter can name several
    // accounts. The empty check matters because an empty string is found in every filter; rows
    // without an account therefore reach "ALL" only.
    return !account.empty() && filter.find(account) != std::string::npos;
}

int form_id_of(IFormBase* form) {
    auto* content = dynamic_cast<LumoraForm*>(form);
    return content ? MyFormManager::instance()->get_form_id(content) : -1;
}

}  // namespace

RtReply::RtReply() {
    // Creates the empty tables up front, since reg, un_reg and notify only look a type up and
    // ignore one they do not find.
    for (const char* t : kTypes) reg_map[t];
}

RtReply::~RtReply() {
    // Forms still registered must not call back into a book that is gone.
    for (auto& [type, table] : reg_map)
        for (auto& [id, r] : table)
            if (r && r->form) r->form->remove_registry_record(&table);
    finish_retiring_at_exit();
    if (daemon) daemon->fini_at_exit();
    daemon.reset();
    reg_log.close();
    add_order_log.close();
    add_trade_log.close();
    reply_log.close();
    reg_map.clear();
    clear_all();
}

void RtReply::open_logs(bool debug_order) {
    const std::string begin =
            "\n" + trade::hms() + " ========== begin ==== setIpPortId ======= " + account::local_ymd() + "\n";
    struct Log {
        OrderClient::ReplyLog* log;
        const char* suffix;
        int failed;
        bool wanted;
    };
    const Log logs[] = {{&add_order_log, "_add_order.log", -55, debug_order},
                        {&add_trade_log, "_add_trade.log", -66, debug_order},
                        {&reply_log, "_reply_all.log", -11, true},
                        {&reg_log, "_reg_rtreply.log", -77, true}};
    for (const Log& l : logs) {
        // The two detail logs are opened only when order debugging is wanted. A log that is
        // already open stays open and just gets another begin line.
        if (!l.wanted) continue;
        if (!l.log->is_open()) l.log->open_day(l.suffix, l.failed);
        l.log->write(begin);
    }
}

void RtReply::order_log(const std::string& text) const { add_order_log.write(trade::hms_ms() + text + "\n"); }
void RtReply::trade_log(const std::string& text) const { add_trade_log.write(trade::hms_ms() + text + "\n"); }

// ---- registrations

void RtReply::reg(const std::string& type, IFormBase* form, const std::string& filter) {
    auto t = reg_map.find(type);
    if (t == reg_map.end() || !form) return;
    bool found = false;
    for (auto& [id, r] : t->second) {
        if (r && r->form == form) {
            // A form holds one registration per type. Registering again replaces the filter and
            // keeps the number.
            r->filter = filter;
            found = true;
            break;
        }
    }
    reg_log.write(trade::hms() + " ___reg, type= " + type + ", form_id= " + std::to_string(form_id_of(form)) +
                  ", str= " + filter + "\n");
    if (found) return;
    auto r = std::make_unique<Reg_Base>();
    // Numbers only rise, so a form that leaves and registers again gets a new one, and notify can
    // tell it from the registration in its snapshot.
    r->number = ++reg_seq;
    r->form = form;
    r->filter = filter;
    t->second[r->number] = std::move(r);
    // A form that ends without un_reg leaves the table by itself.
    RegTable* table = &t->second;
    // The callback keeps the table's address, so the table must stay in place while any form is
    // registered in it.
    form->add_registry_record(table, [table](IFormBase* gone) {
        for (auto it = table->begin(); it != table->end(); ++it)
            if (it->second && it->second->form == gone) {
                table->erase(it);
                return;
            }
    });
}

void RtReply::un_reg(const std::string& type, IFormBase* form) {
    auto t = reg_map.find(type);
    if (t == reg_map.end() || !form) return;
    auto hit = t->second.end();
    for (auto it = t->second.begin(); it != t->second.end(); ++it)
        if (it->second && it->second->form == form) {
            hit = it;
            break;
        }
    reg_log.write(trade::hms() + " un_reg, type= " + type + ",form_id= " + std::to_string(form_id_of(form)) + "\n");
    if (hit != t->second.end()) {
        t->second.erase(hit);
        form->remove_registry_record(&t->second);
    }
    // Tests the table rather than the removal, so the line also appears when the form was not
    // registered and the table was already empty.
    if (t->second.empty()) reg_log.write(trade::hms() + " type= " + type + ", 00000 clear 00000000\n\n");
}

std::size_t RtReply::registration_count(const std::string& type) const {
    auto t = reg_map.find(type);
    return t == reg_map.end() ? 0 : t->second.size();
}

void RtReply::notify(const std::string& type, NameValue* row) {
    auto t = reg_map.find(type);
    if (t == reg_map.end() || !row) return;
    // The lines of the reply being booked are on the files before a form
    // sees its row.
    lines_out();
    const std::string account = row_account(*row);
    // A form may register or unregister (and be destroyed) from inside its
    // Update_Form: walk a snapshot and skip registrations gone meanwhile.
    std::vector<std::pair<int, IFormBase*>> walk;
    walk.reserve(t->second.size());
    for (auto& [id, r] : t->second)
        if (r && r->form && filter_takes(r->filter, account)) walk.emplace_back(id, r->form);
    const std::string data_type = "RtReply_" + type;
    for (auto& [id, form] : walk) {
        auto still = t->second.find(id);
        // Number and form must both still match; the pointer in the snapshot is not used before
        // this check has passed.
        if (still == t->second.end() || !still->second || still->second->form != form) continue;
        // Set again before each delivery, because the forms share one row and receive it as a
        // changeable pointer.
        row->set("data_type", data_type);
        deliver_guarded(form, id, type, row);
    }
}

void RtReply::deliver_guarded(IFormBase* form, int reg_number, const std::string& type, NameValue* row) {
    // One failing form neither stops the delivery to the others nor reaches
    // the reply thread that runs this on the GUI thread.
    std::string what;
    try {
        form->Update_Form(row);
        return;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
        what = "unknown exception";
    }
    // Orders are identified by unique_no and history rows by uno, so the line prints both.
    const std::string line = trade::hms() + " notify exception, type= " + type +
                             ", reg= " + std::to_string(reg_number) + ", key= " + row->get("unique_no") +
                             row->get("uno") + " (" + what + ")\n";
    reply_log.write(line);
    write_file_text("log/Exception.log", account::local_ymd() + " " + line, 1);
}

// ---- queries

const RtReply::Book* RtReply::book_of(const std::string& type) const {
    if (type == "ORDER") return &All_order;
    if (type == "TRADE") return &trade_map;
    if (type == "TRADEHIST") return &tradehist_map;
    // Types without a book, such as NEWS, give null, which the queries turn into an empty list or
    // a null record.
    return nullptr;
}

std::vector<NameValue*> RtReply::get_list(const std::string& type, const std::string& filter_text,
                                          const std::string& stock_id) const {
    std::vector<NameValue*> out;
    const Book* book = book_of(type);
    if (!book) return out;
    std::string filter;
    for (char c : filter_text)
        if (c != '-') filter += c;
    for (auto& [key, row] : *book) {
        if (!row) continue;
        if (!filter_takes(filter, row_account(*row))) continue;
        if (!stock_id.empty() && row->get("stock_id") != stock_id) continue;
        // The book keeps ownership; the pointer is good only until the row is erased or the book
        // cleared.
        out.push_back(row.get());
    }
    return out;
}

NameValue* RtReply::get_record(const std::string& type, const std::string& key) const {
    const Book* book = book_of(type);
    if (!book) return nullptr;
    auto it = book->find(key);
    return it == book->end() ? nullptr : it->second.get();
}

std::string RtReply::lookup_no(const std::string& key, int flag) const {
    // Both number maps share this lock with clear_all, and the result is copied out while it is
    // held. Flag 0 looks up ttid to tid, any other value the reverse.
    std::lock_guard g(cross_lock);
    const auto& map = flag == 0 ? ttid_tid_map : tid_ttid_map;
    auto it = map.find(key);
    return it == map.end() ? std::string() : it->second;
}

std::vector<NameValue*> RtReply::ag_legs(const std::string& list_key) const {
    std::vector<NameValue*> out;
    auto it = AGmap.find(list_key);
    if (it == AGmap.end()) return out;
    // These are borrowed pointers to TRADE rows, not copies.
    for (auto& [k, row] : it->second) out.push_back(row);
    return out;
}

double RtReply::deal_qty(const std::string& br_ttid_no) const {
    // Uses find, so asking for an unknown key returns 0 without adding an entry.
    auto it = deal_qty_map.find(br_ttid_no);
    return it == deal_qty_map.end() ? 0 : it->second;
}

// ---- clearing

void RtReply::clear_data(const std::string& account) {
    // The hook runs for a single named account only, and before its rows disappear.
    if (!account.empty() && account != "ALL" && before_clear_order) before_clear_order(account);
    isClearData = true;
    const std::string line = trade::hms() + " =========== clear_data ============= " + account::local_ymd() +
                             ", acc= " + account + "\n\n";
    for (const OrderClient::ReplyLog* log : {&add_order_log, &add_trade_log, &reply_log, &reg_log}) log->write(line);
    if (account == "ALL")
        clear_all();
    else
        clear_account(account);
    isClearData = false;
    // Set for "ALL" even when just one account was cleared, and only after the rows are gone.
    MyBCInfo::instance()->setQryFlag("ALL", 1);
}

void RtReply::clear_all() {
    // The day-trade lists point at TRADE rows: drop them first.
    AGmap.clear();
    All_order.clear();
    ttid_uno_map.clear();
    {
        std::lock_guard g(cross_lock);
        ttid_tid_map.clear();
        tid_ttid_map.clear();
    }
    trade_seq = 0;
    trade_map.clear();
    tradehist_map.clear();
    deal_qty_map.clear();
    deal_amt_map.clear();
}

void RtReply::clear_account(const std::string& account) {
    // Continues from the iterator erase returns, since the erased one is no longer valid.
    for (auto it = All_order.begin(); it != All_order.end();) {
        if (it->second && it->second->get("bracc") == account) {
            add_order_log.write("remove ORDER, key= " + it->second->get("unique_no") + "\n");
            it = All_order.erase(it);
        } else {
            ++it;
        }
    }
    // The rows without account are orders only: every fill's "uno" would
    // begin with the empty account.
    if (account.empty()) return;
    for (auto it = tradehist_map.begin(); it != tradehist_map.end();) {
        NameValue* row = it->second.get();
        if (!row || row->get("uno").compare(0, account.size(), account) != 0) {
            ++it;
            continue;
        }
        // Branch plus the first five characters of the trade number, the key of the deal totals
        // and the start of the TRADE keys: "1234" with "A0001007" gives "1234A0001".
        std::string br = row->get("branchid") + trade::head(row->get("trade_tid_no"), 5);
        deal_qty_map.erase(br);
        deal_amt_map.erase(br);
        add_order_log.write("remove TRADEHIST, key= " + row->get("uno") + ", br_ttid_no= " + br + " \n");
        for (auto& [key, legs] : AGmap) {
            if (key.compare(0, account.size(), account) != 0) continue;
            if (!legs.empty()) add_order_log.write("remove AGmap, key= " + key + " \n");
            // Empties the list but leaves its key in the map; ag_legs answers both cases with an
            // empty list.
            legs.clear();
        }
        for (auto t = trade_map.begin(); t != trade_map.end();) {
            // Compares only the leading characters, so every fill of this order goes, whatever
            // follows in its key.
            if (t->first.compare(0, br.size(), br) == 0) {
                add_order_log.write("remove TRADE, key= " + t->first + ", br_ttid_no= " + br + " \n");
                // A leg of another account's list cannot point here (the
                // key starts with this account's branch and order), but the
                // lists are checked anyway so no pointer outlives its row.
                for (auto& [k, legs] : AGmap)
                    for (auto l = legs.begin(); l != legs.end();)
                        l = l->second == t->second.get() ? legs.erase(l) : std::next(l);
                t = trade_map.erase(t);
            } else {
                ++t;
            }
        }
        // Erased last, because the key and the log line above are read from this row.
        it = tradehist_map.erase(it);
    }
}
