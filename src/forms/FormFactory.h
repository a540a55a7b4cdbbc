#pragma once
// FormFactory: every content form known by a numeric form id, with its
// creator, its caption (shown in menus and page tabs) and its form name (the
// class name without "Tfrm", and without "_Graph" for indicator charts).
// The id's thousands digit is the menu category and its hundreds digit the
// group. Filled once at start-up by the main window's unit.
#include <ace/Singleton.h>
#include <ace/Thread_Mutex.h>

#include <functional>
#include <map>
#include <string>

class LumoraForm;
class TComponent;
class TPanel;

// (owner, host or null, flag the creators ignore) -> a new form.
using FormCreator = std::function<LumoraForm*(TComponent* owner, TPanel* host, bool flag)>;

class FormFactory {
public:
    // Caption and name replace earlier ones; the creator only for a new id.
    // True when the id was new.
    bool register_form(int id, FormCreator creator, const std::string& caption, const std::string& name);
    // Null for an unregistered id; a creator's exception reaches the caller.
    LumoraForm* create_form(int id, TComponent* owner, TPanel* host, bool flag);
    std::string get_caption(int id) const;
    std::string get_name(int id) const;
    // The lowest id registered under exactly that name, or -1.
    int get_id(const std::string& name) const;
    // "dddd,caption,name," for every id of category*1000+group*100 up to
    // (but not including) the next group, ascending.
    std::string get_form_list(int category, int group) const;

private:
    std::map<int, FormCreator> creators;
    std::map<int, std::string> captions;
    std::map<int, std::string> names;
};

typedef ACE_Singleton<FormFactory, ACE_Thread_Mutex> MyFormFactory;
