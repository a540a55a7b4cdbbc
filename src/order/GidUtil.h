#pragma once
// GidUtil: whether an order of the day may still be cancelled or changed at
// this moment, from its item type, response code and market type, the
// trading date and the session times of the settings (N_ST, N_ET, C_ET,
// B_ST, B_ET; an absent one compares as the empty text, no default).
//
// Times and dates are compared as texts ("hh:mm:ss", "yyyy/mm/dd"), so a
// setting written without seconds compares by its text ("13:30" is before
// "13:30:00"). Window ends are excluded. GUI thread only; no state.
#include <ace/Recursive_Thread_Mutex.h>
#include <ace/Singleton.h>

#include <functional>
#include <string>

class GidUtil {
public:
    // True when the order may be cancelled or changed now.
    bool can_modify(const std::string& item_type, const std::string& response_code,
                    const std::string& market_type) const;

    // The server clock as "yyyy/mm/dd hh:mm:ss" (DiffDT code 0) and the
    // trading date ("t_date"); tests put their own in. Unset: the program's.
    std::function<std::string()> now_text;
    std::function<std::string()> trading_date;
};

typedef ACE_Singleton<GidUtil, ACE_Recursive_Thread_Mutex> MyGidUtil;
