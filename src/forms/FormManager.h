#pragma once
// FormManager: the registry of the docked content forms that are open. It
// creates a form by id through FormFactory and docks it, numbers it, hands
// messages to all forms, keeps their isOnTop flags in step with the page
// shown and destroys a form when it is unregistered. Log: log/reg_formM.log.
//
// Walks (notify_all_form, set_current_panel) go over the running numbers
// present when they start and look each one up again before calling its
// form, so a form that closes another during a broadcast never leaves the
// walk with a dangling pointer.
#include <ace/Recursive_Thread_Mutex.h>
#include <ace/Singleton.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "core/NameValue.h"

class LumoraForm;
class TPanel;

struct Form_Base {
    int seq = 0;
    int form_id = -1;
    LumoraForm* form = nullptr;  // destroyed by un_reg
    TPanel* panel = nullptr;     // not owned
};

class FormManager {
public:
    FormManager();
    ~FormManager();
    FormManager(const FormManager&) = delete;
    FormManager& operator=(const FormManager&) = delete;

    // Creates the form (up to three tries) and, with a host, docks and
    // registers it. Without a host the form comes back undocked and
    // unregistered. Null when no try made a form. Never throws.
    LumoraForm* reg(int form_id, TPanel* host);
    // Removes the registration and destroys the form (also an unregistered
    // one). A form inside its own Close() is left to its close action.
    void un_reg(LumoraForm* form);
    // Every registered form's Update_Form; a throw is logged and the walk
    // goes on.
    void notify_all_form(NameValue* msg);
    // The forms of that page panel go on top; the others that were on top get
    // "is_ontop_false" and go off.
    void set_current_panel(TPanel* page_panel);
    int get_form_id(const LumoraForm* form) const;
    int get_seq(const LumoraForm* form) const;
    // The first open form of the id with a running number above seq (which
    // it updates); with include_docked false only a form without a panel.
    LumoraForm* find_form(int form_id, int& seq, bool include_docked) const;
    void set_rclick_form(LumoraForm* form) { rclick_form = form; }
    LumoraForm* take_rclick_form();
    int get_next_seq() const { return next_seq; }
    int count() const;

private:
    // Calls fn for every registered form in running-number order.
    void for_each_form(const std::function<void(LumoraForm*, int form_id)>& fn);
    void log(const std::string& line);
    // Removes the form's entry without destroying it; the seq and form id
    // removed, or -1, -1.
    std::pair<int, int> remove_entry(LumoraForm* form);
    void registry_emptied();
    Form_Base* entry_of(const LumoraForm* form);
    const Form_Base* entry_of(const LumoraForm* form) const;

    mutable std::mutex registry_lock;
    std::map<int, Form_Base> registry;
    int next_seq = 0;
    LumoraForm* rclick_form = nullptr;
    NameValue onTopLost;
    bool log_open = false;
};

typedef ACE_Singleton<FormManager, ACE_Recursive_Thread_Mutex> MyFormManager;
