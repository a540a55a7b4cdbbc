#pragma once
// Trade units: shares per trading unit of each stock, from the table
// "t32_tse_tbl".
#include <ace/Recursive_Thread_Mutex.h>
#include <ace/Singleton.h>

#include <map>
#include <memory>
#include <string>

#include "core/NameValue.h"

class T32 {
public:
    // Takes the record over (null is ignored). A second record of the same
    // stock_id is merged into the first and freed.
    void set(NameValue* record);
    // 1000 for an unknown id and for a unit that is missing, 0 or not a
    // number; never 0.
    int get_trade_unit(const std::string& stock_id) const;
    void clear_data();

private:
    std::map<std::string, std::unique_ptr<NameValue>> records;
};

typedef ACE_Singleton<T32, ACE_Recursive_Thread_Mutex> MyT32;
