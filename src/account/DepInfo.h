#pragma once
// The customer's stock inventory: one row per account and stock with the
// cash, margin-buy and short-sell quantities of the last download, brought
// up to date by the day's order and trade replies, the after-close
// recompute and the daily roll-over.
#include <ace/Recursive_Thread_Mutex.h>
#include <ace/Singleton.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "account/DebugLog.h"
#include "account/Registrations.h"
#include "core/NameValue.h"

class DepInfo {
public:
    DepInfo();
    ~DepInfo();

    // Reads B_ST and B_ET ("13:40" and "14:30" when empty).
    void load_settings();

    // The account whose rows clear_data and set_NV touch ("ALL": every one).
    void set_bracc(const std::string& key) { scope = key; }
    void set_clear_bracc(const std::string& key) { scope = key; }
    const std::string& get_bracc() const { return scope; }

    enum class Stored { refused, stored, merged };
    // refused: the caller keeps its row (scope, empty keys, an account key
    // not of 11 characters). stored: the store took the row (row is null).
    // merged: its fields went into the stored row and it was freed (null).
    Stored set_NV(std::unique_ptr<NameValue>& row);
    NameValue* get_row(const std::string& bracc, const std::string& stock_id) const;
    std::string get(const std::string& bracc, const std::string& stock_id, const std::string& name) const;
    void set(const std::string& bracc, const std::string& stock_id, const std::string& name, const std::string& value);
    void clear_data();
    void reget(const std::string& bracc, const std::string& stk_list);
    std::string get_stk_list(const std::string& bracc) const;

    void reg(IFormBase* form, const std::string& filter) { regs.reg(form, filter); }
    void un_reg(IFormBase* form) { regs.un_reg(form); }
    void notify(NameValue* msg);
    Registrations& registrations() { return regs; }

    int get_done_flag(const std::string& kind) const;
    void set_done_flag(const std::string& kind, int value);
    void chk_dep_date(int kind, const std::string& date, const std::string& time);
    std::string get_dep_stamp(int kind) const { return kind == 1 ? dep_d : std::string(); }
    std::string get_dep_time() const { return dep_t; }
    // Forgets the inventory data stamp and the stock lists (a new login).
    void reset_session() {
        dep_d.clear();
        dep_t.clear();
        stock_lists.clear();
    }

    // Applies an order or trade reply; true when it counted (dated after
    // the inventory data and carrying a quantity).
    bool reply_update(NameValue* reply);
    void do_close_dep();
    void do_Reserve_dep(const std::string& kind);

    // Every row of an account in the order stored.
    std::vector<NameValue*> rows_of(const std::string& bracc) const;

private:
    std::string row_account(const NameValue& row) const;
    bool in_scope(const std::string& account) const { return scope == "ALL" || scope == account; }
    void apply_trade(NameValue* row, const std::string& T, const std::string& S, int64_t tq, double pr);
    std::vector<std::pair<std::string, NameValue*>> all_rows() const;

    mutable std::mutex map_lock;
    std::map<std::string, std::vector<std::unique_ptr<NameValue>>> all_dep;
    NameValue reget_msg;
    std::string dep_d, dep_t;
    Registrations regs;
    int close_flag = 0;
    int reserve_flag = 0;
    account::DebugLog log;
    std::string B_ST = "13:40", B_ET = "14:30";
    std::string scope = "ALL";
    std::map<std::string, std::string> stock_lists;
};

typedef ACE_Singleton<DepInfo, ACE_Recursive_Thread_Mutex> MyDepInfo;
