#pragma once
// The account-query service client. Here only its re-query flags: which
// result lists must be fetched again because the account's data changed.
// The queries and result lists come with the service itself.
#include <ace/Recursive_Thread_Mutex.h>
#include <ace/Singleton.h>

#include <string>

#include "account/DebugLog.h"

class BCInfo {
public:
    BCInfo();

    // Sets the flag of the tag ("RstSum", "RstDet", "RemMB", "RemMS",
    // "Dep", "MTDet", "TodayPF", "Pay"; "ALL" all eight). With notify 1 it
    // also logs and has the open inventory and bills tab holders told.
    void setQryFlag(const std::string& tag, int notify);
    // Whether the tag's rows must be fetched again now: every tag in the
    // evening window BILL_ST..BILL_ET, "Dep" also from 13:30 to 14:44:59
    // (server time), otherwise the tag's flag.
    bool getQryFlag(const std::string& tag);
    // Clears one flag (what clearing a result list does to it).
    void clear_flag(const std::string& tag);

private:
    bool* flag_of(const std::string& tag);

    account::DebugLog log;
    bool reQryRstSum = true, reQryRstDet = true, reQryMb = true, reQryMs = true;
    bool reQryDep = true, reQryMT = true, reQryTPF = true, reQryPay = true;
};

typedef ACE_Singleton<BCInfo, ACE_Recursive_Thread_Mutex> MyBCInfo;
