#pragma once
// The process-wide settings store: text keys (case-sensitive, byte order) to
// text values, filled from the ini files under ini/ and by the services at
// run time. A key is never removed; an absent key reads as empty text.
// get and set are safe across threads (the order-reply feed sets keys from
// its network thread); load_ini_files runs on the GUI thread.
#include <ace/Recursive_Thread_Mutex.h>
#include <ace/Singleton.h>
#include <mutex>
#include <string>

#include "core/NameValue.h"

class GVar {
public:
    GVar();
    ~GVar();

    // Ignored for an empty key; otherwise stores, overwriting.
    void set(const std::string& key, const std::string& value);
    // Empty text when the key is empty or absent.
    std::string get(const std::string& key) const;

    // Reads the ini files of the base folder's ini/ in the fixed order (log
    // reset, default layouts, ip, web, my_info_ip, info_port, uid, TaiFex,
    // Agent, the three chart-cache resets, common) and applies the reset
    // requests. The layouts and the futures settings go out through the
    // hooks of core/Hooks.h.
    void load_ini_files();

private:
    mutable std::mutex lock;
    NameValue values;
};

typedef ACE_Singleton<GVar, ACE_Recursive_Thread_Mutex> MyGVar;
