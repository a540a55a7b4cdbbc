#pragma once
// SyncManager: links content forms so that an instrument chosen in one form
// (the leader) is shown by the forms that registered under it (followers,
// at most one per form id). Log: log/sync.log while DEBUG is "Y".
// A form that ends leaves every group by itself (registration record).
#include <ace/Recursive_Thread_Mutex.h>
#include <ace/Singleton.h>

#include <map>
#include <string>
#include <vector>

class LumoraForm;

class SyncManager {
public:
    SyncManager();
    ~SyncManager();
    SyncManager(const SyncManager&) = delete;
    SyncManager& operator=(const SyncManager&) = delete;

    void Register(LumoraForm* leader, LumoraForm* follower);
    void UnRegister(LumoraForm* form);
    // Switches the leader's registered followers to the instrument; true when
    // at least one was switched. Nobody while subscribeEnabled is cleared.
    bool do_sync(LumoraForm* leader, const std::string& text);
    bool has_sync_form(LumoraForm* leader, const std::string& form_name) const;
    // Stores the groups of the layout shown and rewrites ini/sync.ini.
    void save_sync();

    // The followers of a leader (empty when it leads no group).
    std::vector<LumoraForm*> followers(LumoraForm* leader) const;

private:
    void log(const std::string& line);
    // Removes the form from every group (a leader's whole group); true when
    // it was found anywhere.
    bool remove_form(LumoraForm* form, bool with_log);
    void record(LumoraForm* form);
    // A form that leads no group and follows in none needs no record.
    void release_if_unused(LumoraForm* form);

    std::map<LumoraForm*, std::vector<LumoraForm*>> groups;
    bool log_open = false;
};

typedef ACE_Singleton<SyncManager, ACE_Recursive_Thread_Mutex> MySyncManager;
