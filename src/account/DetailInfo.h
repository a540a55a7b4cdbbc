#pragma once
// Position detail lines of the day: how much of one open holding (r_key)
// one closing trade (pb_no on pb_date) took, with its share of the amounts.
#include <ace/Recursive_Thread_Mutex.h>
#include <ace/Singleton.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "account/DebugLog.h"
#include "core/NameValue.h"

class DetailInfo {
public:
    DetailInfo();
    ~DetailInfo();

    // Stores the line, or copies it into the stored line of the same
    // pb_date, pb_no and r_key (and frees it); the stored line's quantity
    // is then taken off the inventory summary. Returns the stored line.
    NameValue* set_NV(std::unique_ptr<NameValue> line);
    // Gives the quantities of the trade's lines back to their holdings.
    bool reback(const std::string& bracc, const std::string& pb_no);
    void clear_data();
    // The account's lines in the order stored (empty when none).
    std::vector<NameValue*> lines_of(const std::string& bracc) const;

private:
    mutable std::mutex index_lock;
    std::map<std::string, std::vector<std::unique_ptr<NameValue>>> accounts;
    account::DebugLog log;
};

typedef ACE_Singleton<DetailInfo, ACE_Recursive_Thread_Mutex> MyDetailInfo;
