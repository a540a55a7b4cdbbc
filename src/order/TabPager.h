#pragma once
// TabPager: the tab code of the tab containers. One tab per form the
// factory registers in one id range (category x 1000 + group x 100, the 99
// above it), each with a panel the tab's form is docked in; a tab's form is
// made the first time the tab is shown and kept. The container's settings
// string (Base64) holds the tab shown and every tab form's own settings by
// class name, so a tab not visited in this run keeps what was saved.
//
// The tab forms are asked for their plain settings with ENC "N", and ENC
// then gets back the value it had (a user's "N" survives). Saved child
// settings are read only while each element is well formed: a name that
// is not closed by ">" before its element's end stops the reading.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/Forms.h"

class LumoraForm;
class NameValue;
class TAdvOfficePager;

namespace order {

struct PagerSpec {
    const char* index_tag;  // "idx": "<idx>" + tab index + "</idx>"
    const char* tabs_tag;   // "Tab": "<Tab>" + child elements + "</Tab>"
    int category, group;    // FormFactory::get_form_list's range
    // A tab shown again gets "click_to_show" (the form refreshes itself),
    // and "click_to_show" to the container reaches the shown form.
    bool click_to_show = false;
    // Tabs before the factory's list, as "id,caption,name," triples.
    const char* leading_tabs = nullptr;
    // Told of the form of the tab being left, before the new tab's form.
    std::function<void(LumoraForm& left)> on_leave = {};
};

class TabPager {
public:
    TabPager(LumoraForm& form, PagerSpec spec);
    ~TabPager();
    TabPager(const TabPager&) = delete;
    TabPager& operator=(const TabPager&) = delete;

    // Starts following the pager's tab changes (the form's FormCreate).
    void follow_changes();
    // Decodes and keeps the settings, and builds a tab for every
    // registered form that has none yet.
    void set_Data(const std::string& text);
    // Reads the saved tab index and child settings, shows that tab (the
    // first for an index out of range) and makes its form.
    void show_Data();
    // The tab change: makes or brings forward the active tab's form.
    void change();
    // The Base64 settings string; empty when there is no tab.
    std::string get_setting();
    // "font_size", "ColSH" (and "click_to_show" where the tab's form takes it) to
    // the shown tab's form; false for any other message.
    bool forward(NameValue* msg);
    // Every tab form's close, then no tab form is known any more.
    void close_forms(TObject* Sender, TCloseAction& Action);

    TAdvOfficePager* pcBoard = nullptr;
    std::string settings_text;
    int cur_idx = -1;
    int shown_idx = -1;
    LumoraForm* cur_form = nullptr;
    std::map<int, LumoraForm*> page_forms;
    std::map<std::string, std::string> tab_settings;

private:
    void build_tab(const std::string& caption, const std::string& name, int index);
    void read_settings();
    std::string open(const char* tag) const { return std::string("<") + tag + ">"; }
    std::string close(const char* tag) const { return std::string("</") + tag + ">"; }

    LumoraForm& form;
    PagerSpec spec;
    std::unique_ptr<NameValue> tab_msg;
};

}  // namespace order
