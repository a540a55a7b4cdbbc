#pragma once
// Checks stock orders before they are confirmed and sent: each order gets
// its problem texts in response_msg (empty when it passed).
#include <ace/Recursive_Thread_Mutex.h>
#include <ace/Singleton.h>

#include <string>
#include <vector>

#include "core/NameValue.h"

class OrderCheck {
public:
    OrderCheck();

    // Reads N_ST, C_ET and DEBUG_ORDERCHECK.
    void load_settings();

    // 1 when at least one order got a problem text, else 0 (also for null).
    int chk_order(std::vector<NameValue*>* orders);

private:
    struct Call;
    std::string check_one(NameValue* order, const Call& call);
    void debug_line(const std::string& text) const;

    std::string session_start;
    std::string session_close;
    bool debug = false;
};

typedef ACE_Singleton<OrderCheck, ACE_Recursive_Thread_Mutex> MyOrderCheck;
