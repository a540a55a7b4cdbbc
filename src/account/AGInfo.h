#pragma once
// Day-trade offset records: a buy and a sell of the same account and stock
// matched for a quantity, with both legs' fees, the tax, the short-sale fee,
// the net amounts and the profit.
#include <ace/Recursive_Thread_Mutex.h>
#include <ace/Singleton.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "account/DebugLog.h"
#include "account/Registrations.h"
#include "core/NameValue.h"

class AGInfo {
public:
    AGInfo();
    ~AGInfo();

    // Reads FEE_DISCOUNT, FEE_R and TAX_R (each when not empty).
    void load_settings();

    // Books (or books again) the offset of `quantity` shares of the two
    // trades and sends the record to the forms.
    void set(int64_t quantity, NameValue* buy, NameValue* sell);
    // Marks the account's records of the kind and stock as reset.
    bool reset(const std::string& bracc, const std::string& stock_id, bool margin);
    void clear_data();
    NameValue* get(const std::string& key) const;
    std::size_t size() const;

    void reg(IFormBase* form, const std::string& filter) { regs.reg(form, filter); }
    void un_reg(IFormBase* form) { regs.un_reg(form); }
    Registrations& registrations() { return regs; }
    void notify(NameValue* rec);

    double fee_discount = 0.5;
    double fee_rate = 0.001425;
    double tax_rate = 0.003;

private:
    mutable std::mutex map_lock;
    std::map<std::string, std::unique_ptr<NameValue>> records;
    Registrations regs;
    account::DebugLog log;
};

typedef ACE_Singleton<AGInfo, ACE_Recursive_Thread_Mutex> MyAGInfo;
