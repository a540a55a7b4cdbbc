#pragma once
// The trading-day record: the current trading date and its neighbouring
// working days ("t_date", "t-1_date" … "t+3_date", each "yyyy/mm/dd"),
// filled from the working-day table at login. Used on the GUI thread.
#include "core/NameValue.h"

#include <ace/Recursive_Thread_Mutex.h>
#include <ace/Singleton.h>
#include <string>

class TDay {
public:
    // The value under the key; empty text when the table does not hold it.
    std::string get_value(const std::string& key) const { return table.get(key); }
    // An empty key is ignored; a value overwrites an earlier one.
    void set_value(const std::string& key, const std::string& value) { table.set(key, value); }
    // The day change empties the seven days before it asks for them again.
    void clear_days() {
        for (const char* key : {"t-3_date", "t-2_date", "t-1_date", "t_date", "t+1_date", "t+2_date", "t+3_date"})
            table.set(key, "");
    }

private:
    NameValue table;
};

typedef ACE_Singleton<TDay, ACE_Recursive_Thread_Mutex> MyTDay;

namespace trade {
// Lets the account stores read the trading days through their hook.
void install_tday_hook();
}  // namespace trade
