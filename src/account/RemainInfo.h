#pragma once
// Open inventory holdings: one record per holding key r_key, per account,
// with what remains of it. The inventory summaries (DepInfoS) sum them.
#include <ace/Recursive_Thread_Mutex.h>
#include <ace/Singleton.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "account/DebugLog.h"
#include "account/Registrations.h"
#include "core/NameValue.h"

using HoldingList = std::vector<NameValue*>;

class RemainInfo {
public:
    RemainInfo();
    ~RemainInfo();

    // Stores a loaded holding: the store takes it (holding becomes null) or
    // merges it into the stored holding of the same key and frees it.
    // Returns the stored record; null when refused (no account or no
    // r_key), and then the caller keeps its holding.
    NameValue* set_NV(std::unique_ptr<NameValue>& holding);
    // Opens or overwrites the holding of a fill and adds it to its summary.
    void reply_update(NameValue* fill);
    // The account's holdings that match, in r_key order; null when the
    // account text is empty or the account has no holdings. The holdings
    // stay the store's; a caller that changes one calls notify for it.
    std::unique_ptr<HoldingList> get_acc_remain(const std::string& bracc, const std::string& stock_id,
                                                const std::string& trade_types, const std::string& item_types,
                                                const std::string& trade_date);
    // Puts a detail line's closed parts back into its holding and summary.
    bool reback(NameValue* line, int act);
    void clear_data();
    NameValue* get_holding(const std::string& r_key) const;

    void reg(IFormBase* form, const std::string& filter) { regs.reg(form, filter); }
    void un_reg(IFormBase* form) { regs.un_reg(form); }
    void notify(NameValue* holding);
    Registrations& registrations() { return regs; }

private:
    NameValue* find(const std::string& bracc, const std::string& r_key) const;
    // find under a held index_lock; has_account tells whether the account
    // holds anything at all.
    NameValue* find_locked(const std::string& bracc, const std::string& r_key, bool& has_account) const;
    // Files a new holding in both indexes (under index_lock).
    void file(const std::string& bracc, const std::string& r_key, std::unique_ptr<NameValue> holding);

    // The last holding stored under an r_key, with its account: every fill
    // looks its holding up by hash, and the r_keys of a day share long
    // prefixes. Holdings of another account under the same r_key are found
    // in their account's own map.
    struct Filed {
        NameValue* holding = nullptr;
        std::string bracc;
    };

    mutable std::mutex index_lock;
    std::map<std::string, std::map<std::string, std::unique_ptr<NameValue>>> accounts;  // r_key order
    std::unordered_map<std::string, Filed> flat;                                        // by r_key
    Registrations regs;
    account::DebugLog log;
};

typedef ACE_Singleton<RemainInfo, ACE_Recursive_Thread_Mutex> MyRemainInfo;
