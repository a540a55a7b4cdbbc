/*
 * Keeps a map from each leader form to the followers that show the leader's instrument. Register
 * builds the groups, do_sync pushes a new instrument text through them, and save_sync turns them
 * into page locations stored under the current layout's code. A form in a group carries a
 * registration record whose callback takes it out of the map when the form ends, so the raw
 * pointers held here don't outlive their forms. The record is given up once the form neither leads
 * nor follows.
 */
#include "forms/SyncManager.h"

#include <algorithm>

#include "core/GVar.h"
#include "core/Helpers.h"
#include "forms/FormFactory.h"
#include "forms/FormManager.h"
#include "forms/LumoraForm.h"
#include "forms/RtTickLink.h"
#include "forms/ShellLink.h"
#include "platform/Files.h"
#include "platform/SysUtils.h"
#include "stores/StockGroup.h"

namespace {
std::string hms() { return FormatDateTime("hh:nn:ss", Now()); }
int form_id_of(LumoraForm* form) { return MyFormManager::instance()->get_form_id(form); }
}  // namespace

SyncManager::SyncManager() {
    // DEBUG is read once, here, so changing it later neither starts nor stops the log. Logging
    // also stays off when the folder can't be made.
    if (MyGVar::instance()->get("DEBUG") != "Y") return;
    log_open = ForceDirectories(platform::path_under_base("log"));
    log("\r\n" + hms() + " ========= begin ============= \r\n");
}

// The records hold callbacks that capture this manager, so they are withdrawn from leaders and
// followers before it goes.
SyncManager::~SyncManager() {
    for (auto& [leader, list] : groups) {
        leader->remove_registry_record(this);
        for (LumoraForm* f : list) f->remove_registry_record(this);
    }
}

void SyncManager::log(const std::string& line) {
    if (log_open) write_file_text("log/sync.log", line, 1);
}

void SyncManager::record(LumoraForm* form) {
    // The callback leaves the ending form's own record alone; remove_form releases just the other
    // members it touched. The cast holds because Register passes in LumoraForm pointers.
    form->add_registry_record(this, [this](IFormBase* gone) { remove_form(static_cast<LumoraForm*>(gone), false); });
}

void SyncManager::release_if_unused(LumoraForm* form) {
    if (groups.count(form)) return;
    for (const auto& [leader, list] : groups) {
        if (std::find(list.begin(), list.end(), form) != list.end()) return;
    }
    form->remove_registry_record(this);
}

void SyncManager::Register(LumoraForm* leader, LumoraForm* follower) {
    if (!leader || !follower) return;
    const int id = form_id_of(follower);
    const std::string ids = std::to_string(id);
    auto group = groups.find(leader);
    record(leader);
    record(follower);
    if (group == groups.end()) {
        groups[leader] = {follower};
        log(hms() + " SyncManeger : Register Success (NEW) , id = " + ids + " \r\n");
        return;
    }
    for (LumoraForm*& entry : group->second) {
        if (entry == follower) {
            log(hms() + " SyncManeger : Register Form already exist, id = " + ids + " \r\n");
            return;
        }
        // Another form with the same id takes over the slot, keeping its place in the order: with
        // followers of ids 3 and 7, a new form of id 7 replaces the second entry and the list
        // stays at two.
        if (form_id_of(entry) == id) {
            LumoraForm* replaced = entry;
            entry = follower;
            // Must follow the overwrite, or the search would still find the old form in this group
            // and keep its record.
            release_if_unused(replaced);
            log(hms() + " SyncManeger : Register Form's id  = " + ids + " exist => replace \r\n");
            return;
        }
    }
    group->second.push_back(follower);
    log(hms() + " SyncManeger : Register Success (ADD), id = " + ids + " \r\n");
}

bool SyncManager::remove_form(LumoraForm* form, bool with_log) {
    bool found = false;
    std::vector<LumoraForm*> touched;
    for (auto it = groups.begin(); it != groups.end();) {
        if (it->first == form) {
            // The followers are copied out before the erase destroys their list, since they may
            // now belong to no group.
            touched.insert(touched.end(), it->second.begin(), it->second.end());
            it = groups.erase(it);
            found = true;
            continue;
        }
        auto& list = it->second;
        auto pos = std::find(list.begin(), list.end(), form);
        if (pos != list.end()) {
            // A group that loses its last follower stays in the map with an empty list, so its
            // leader keeps its record.
            list.erase(pos);
            found = true;
            touched.push_back(it->first);
            if (with_log) log(hms() + " SyncManeger : UnRegister Success \r\n");
        }
        ++it;
    }
    // Waits until the whole map has been walked, because a form dropped from one group may still
    // be in another.
    for (LumoraForm* other : touched) {
        if (other != form) release_if_unused(other);
    }
    return found;
}

void SyncManager::UnRegister(LumoraForm* form) {
    if (!form) {
        log(hms() + " SyncManeger : UnRegister Form not found \r\n");
        return;
    }
    const bool found = remove_form(form, true);
    form->remove_registry_record(this);
    if (!found) log(hms() + " SyncManeger : UnRegister Form not found \r\n");
}

bool SyncManager::do_sync(LumoraForm* leader, const std::string& text) {
    const bool enabled = forms::rt_subscribeEnabled();
    log(hms() + " ^^^ do_sync (st): cond = " + text + ", sub_flag = " + (enabled ? "1" : "0") + "\r\n");
    std::string trace;
    bool switched = false;
    if (leader && enabled) {
        auto group = groups.find(leader);
        // A copy: a follower's set_Data may open or close forms.
        const std::vector<LumoraForm*> list = group == groups.end() ? std::vector<LumoraForm*>() : group->second;
        for (LumoraForm* follower : list) {
            if (!follower) continue;
            // A follower closed by an earlier one has left the group by now.
            auto still = groups.find(leader);
            // The group is looked up again for each follower because set_Data may have changed the
            // map, which makes earlier iterators unreliable.
            if (still == groups.end() ||
                std::find(still->second.begin(), still->second.end(), follower) == still->second.end())
                continue;
            const int id = form_id_of(follower);
            if (id < 0) {
                trace += ", (***)form_id = " + std::to_string(id);
                continue;
            }
            follower->set_Data(text);
            trace += ", form_id = " + std::to_string(id);
            follower->show_Data();
            switched = true;
        }
    }
    log(hms() + " tDT = " + trace + ", ^^^ do_sync (ed) \r\n\r\n");
    return switched;
}

bool SyncManager::has_sync_form(LumoraForm* leader, const std::string& form_name) const {
    auto group = groups.find(leader);
    if (group == groups.end()) return false;
    for (LumoraForm* follower : group->second) {
        const int id = form_id_of(follower);
        if (id >= 0 && MyFormFactory::instance()->get_name(id) == form_name) return true;
    }
    return false;
}

std::vector<LumoraForm*> SyncManager::followers(LumoraForm* leader) const {
    auto group = groups.find(leader);
    return group == groups.end() ? std::vector<LumoraForm*>() : group->second;
}

void SyncManager::save_sync() {
    std::string text;
    for (const auto& [leader, list] : groups) {
        // Each group is written leader first and closed by "#", for example "0,1,0;0,2,1;#" for
        // one leader with one follower.
        text += forms::get_form_location(leader);
        for (LumoraForm* follower : list) text += forms::get_form_location(follower);
        text += "#";
    }
    const std::string code = forms::get_cID();
    if (code.empty()) return;
    StockGroup* store = MyStockGroup::instance();
    store->set_stock("SYNC-" + code, text, "");

    std::string lines;
    const std::string user = MyGVar::instance()->get("ID");
    // The file is rebuilt from the store for the layouts listed under "#PANEL#", one line each as
    // user,code#groups. Layouts without saved groups are left out.
    SplitListPtr codes = split_to_list(store->get_group_data("#PANEL#"), ",");
    if (codes) {
        for (const std::string& c : *codes) {
            if (c.empty()) continue;
            const std::string saved = store->get_stock_data("SYNC-" + c);
            if (!saved.empty()) lines += user + "," + c + "#" + saved + "\r\n";
        }
    }
    // With nothing to write, the existing file is left as it is.
    if (lines.empty()) return;
    ForceDirectories(platform::path_under_base("ini"));
    write_file_text("ini/sync.ini", lines, 0);
}
