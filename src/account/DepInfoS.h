#pragma once
// Inventory summaries: per account, one record per stock and trade type
// summing the open holdings listed in its det_str.
#include <ace/Recursive_Thread_Mutex.h>
#include <ace/Singleton.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "account/DebugLog.h"
#include "account/Registrations.h"
#include "core/NameValue.h"

class DepInfoS {
public:
    DepInfoS();
    ~DepInfoS();

    // Adds a loaded holding (the caller's record) to its summary, first
    // filling a missing fee, tax, short-sale fee and cost into it.
    // The table loader passes mode 0; no other mode is used.
    void set_NV_from_detail(NameValue* holding, int mode = 0);
    // act +1: a new holding; act -1: the quantity a detail line closes.
    void reply_update(NameValue* rec, int act);
    // act -1: a holding's old values off; act +1: a restored detail line.
    bool reback(NameValue* rec, int act);
    NameValue* get_dep(const std::string& bracc, const std::string& stock_id, const std::string& trade_type) const;
    void clear_data();

    void reg(IFormBase* form, const std::string& filter) { regs.reg(form, filter); }
    void un_reg(IFormBase* form) { regs.un_reg(form); }
    void notify(NameValue* summary);
    Registrations& registrations() { return regs; }

private:
    // A summary with the r_keys its det_str lists, kept beside the text so
    // that a fill's membership test is a lookup and not a scan of a text
    // that grows with every fill of the day. An empty key is never listed.
    // One look-up of the depkey finds both.
    struct Entry {
        NameValue* summary = nullptr;
        std::unordered_set<std::string> keys;  // under index_lock
    };
    void enter(const std::string& bracc, const std::string& depkey, std::unique_ptr<NameValue> summary);
    // The summary's entry; null when the depkey has none.
    Entry* entry(const std::string& depkey) const;
    bool key_listed(const Entry& e, const std::string& r_key) const;
    // Lists the key (false when already listed or empty).
    bool add_key(Entry& e, const std::string& r_key);
    bool remove_key(Entry& e, const std::string& r_key);

    mutable std::mutex index_lock;
    std::map<std::string, std::map<std::string, std::unique_ptr<NameValue>>> accounts;
    // By depkey; an entry stays where it is while others come and go.
    mutable std::unordered_map<std::string, Entry> flat;
    Registrations regs;
    account::DebugLog log;
};

typedef ACE_Singleton<DepInfoS, ACE_Recursive_Thread_Mutex> MyDepInfoS;
