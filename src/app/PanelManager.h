#pragma once
// The page manager: the pages of the main window with their trees of panels,
// and the saved page layouts. The services that the settings loader, the
// watch lists and the account service call are here; the pages themselves
// come with the main window.
#include "core/NameValue.h"

#include <ace/Recursive_Thread_Mutex.h>
#include <ace/Singleton.h>
#include <map>
#include <memory>
#include <string>

class IFormBase;
class TComponent;
class LumoraForm;
class TAdvOfficePager;
class TStatusBar;
class TfrmPanel;

// One page: its key (page_seq * 1000 + page number) and its page form.
struct mPanel {
    int key = 0;
    TfrmPanel* panel = nullptr;
};

class PanelManager {
public:
    // Files the layouts of a layout text ("[]\r\n" blocks of a "code,name"
    // line and the layout lines) in the group store; any other text changes
    // nothing.
    void import_Panels(const std::string& layout_text);
    // Rebuilds the add-to-watch-list submenus of the open pages; nothing
    // while the main window has no pages.
    void refresh_self_menu();
    // Brings the bills and inventory tab containers up to date after an
    // account change; nothing until the main window's page control is known.
    void chk_depbill_onTop(const std::string& tag, IFormBase* sender);

    PanelManager();
    ~PanelManager();
    PanelManager(const PanelManager&) = delete;
    PanelManager& operator=(const PanelManager&) = delete;

    // The main window's page control and status bar, where pages go.
    void set_PageControl(TAdvOfficePager* pages, TStatusBar* status);
    // Adds one page from a page string ("n#,,,,#entries#caption#"; empty: a
    // new empty page). Null past 30 pages or for a malformed string.
    TfrmPanel* add_Panel(const std::string& page_string);
    // Removes one page form (the caller removes its tab).
    void delete_Panel(TfrmPanel* page);
    void delete_all_Panel(bool ask);
    // Shows a stored layout ("RESET": the current one again): Yes replaces
    // the pages, No adds to them, Cancel changes nothing.
    void load_Panel(const std::string& code, bool ask);
    // After login: the current layout, or, when it gives no page, the
    // default layout "0000", then the built-in one; the user is told which
    // layout could not be read.
    void init_load_Panel();
    // Brings the page made for the form forward, or opens one for it.
    void show_form(const std::string& form_name);
    TfrmPanel* find_Panel(const std::string& caption);
    // "page,entry,half;" of a docked content form, or empty.
    std::string get_form_location(LumoraForm* form);

    bool is_deleting() const { return deleting; }
    void set_curPanel(TfrmPanel* page) { curPanel = page; }
    TfrmPanel* get_curPanel() const { return curPanel; }
    int get_Panel_count() const { return count; }
    const std::map<int, std::unique_ptr<mPanel>>& panels() const { return panel_map; }

    std::string get_cID() const { return cID; }
    void set_cID(const std::string& v) { cID = v; }
    std::string get_cName() const { return cName; }
    void set_cName(const std::string& v) { cName = v; }

    // The layout content of the pages now open ("#PANEL\r\n" and a page
    // string per page, in the order they were added).
    std::string get_Panels_String();
    // Sends every stored layout but the default ones ("00..") to the web
    // service; the status text ("版面設定 : 儲存成功 !" or a failure).
    std::string save_Panels(bool force);

    void log(const std::string& text) const;
    // A page that goes without delete_Panel (its tab or the main window
    // freed it) leaves the records; nothing here uses it afterwards.
    void forget_page(const TComponent* page);
    // The log the pages write to (negative when it could not be opened).
    int log_descriptor() const { return log_fd; }

private:
    // "[]\r\n" and a block per stored non-default layout with content.
    std::string user_layout_text() const;
    void file_layout(const std::string& code, const std::string& name, const std::string& layout);
    TfrmPanel* create_page(const std::string& caption, bool activate, const char* failure_text);
    void show_limit_message() const;
    // What the last load_Panel made of its layout.
    struct LayoutRead {
        bool content = false;  // the layout had content
        int added = 0;         // pages added
        int dropped = 0;       // pages and panel entries that could not be read
    };
    LayoutRead add_layout_pages(const std::string& content);
    void tell_unreadable(const std::string& code, const std::string& name, const std::string& what) const;
    LayoutRead last_read;
    // Panel entries the last page string's page could not take.
    int last_page_dropped = 0;
    void activate_page_of(TfrmPanel* page);

    std::map<int, std::unique_ptr<mPanel>> panel_map;
    int page_seq = 1;
    int max_n = 0;
    std::string cID;
    std::string cName;
    bool keep_n = true;
    bool deleting = false;
    TfrmPanel* curPanel = nullptr;
    int count = 0;
    TAdvOfficePager* PageControl = nullptr;
    TStatusBar* StatusBar = nullptr;
    NameValue msg;
    int log_fd = -1;
    // Told when a page is freed (FreeNotification).
    std::unique_ptr<TComponent> page_watch;
};

typedef ACE_Singleton<PanelManager, ACE_Recursive_Thread_Mutex> MyPanelManager;

namespace app {
// Installs the page manager's services into the hooks of core and account.
void install_panel_hooks();
}  // namespace app
