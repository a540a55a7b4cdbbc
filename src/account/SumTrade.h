#pragma once
// Traded quantities and amounts since start, per account, stock, trade
// type and side, from the trade replies. 64-bit sums.
#include <ace/Recursive_Thread_Mutex.h>
#include <ace/Singleton.h>

#include <cstdint>
#include <map>
#include <string>

#include "account/DebugLog.h"
#include "core/NameValue.h"

class SumTrade {
public:
    SumTrade();

    void add_trade(NameValue* trade);
    int64_t get(const std::string& key) const;
    // The key's value grows by a x b; an empty key does nothing.
    void add(const std::string& key, int64_t a, int64_t b);
    void clear_data() { sums.clear(); }

private:
    void set_figure(const std::string& acc, const std::string& stock, const std::string& name, int64_t f);

    std::map<std::string, int64_t> sums;
    account::DebugLog log;
    bool quiet = false;
    bool parked = false;
};

typedef ACE_Singleton<SumTrade, ACE_Recursive_Thread_Mutex> MySumTrade;
