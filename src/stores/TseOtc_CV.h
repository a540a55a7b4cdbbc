#pragma once
// Index cross-references: text keys (ind_code + stk_code, "MIDX" + ...,
// "MGID" + ...) to index ids, written by StockBase::load_index_conf and read
// by the quote dispatcher and the table query service.
#include <ace/Recursive_Thread_Mutex.h>
#include <ace/Singleton.h>

#include <string>

#include "core/NameValue.h"

class TseOtc_CV {
public:
    std::string get_value(const std::string& key) const { return values.get(key); }
    std::string get(const std::string& key) const { return values.get(key); }
    // Overwrites; an empty key is ignored.
    void set_value(const std::string& key, const std::string& value) { values.set(key, value); }

private:
    NameValue values;
};

typedef ACE_Singleton<TseOtc_CV, ACE_Recursive_Thread_Mutex> MyTseOtcCV;
