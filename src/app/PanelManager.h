#pragma once
// The page manager: the pages of the main window with their trees of panels,
// and the saved page layouts. The services that the settings loader, the
// watch lists and the account service call are here; the pages themselves
// come with the main window.
#include "core/NameValue.h"

#include <ace/Recursive_Thread_Mutex.h>
#include <ace/Singleton.h>
#include <string>

class IFormBase;
class TAdvOfficePager;
class TStatusBar;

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

    // The main window's page control and status bar, where pages go.
    void set_PageControl(TAdvOfficePager* pages, TStatusBar* status);
    // The smallest forms until the pages come: the current layout code is
    // settled ("0000" by default); deleting removes every page of the page
    // control with the quote subscriptions held meanwhile; loading builds
    // nothing yet.
    void init_load_Panel();
    void delete_all_Panel(bool ask);
    void load_Panel(const std::string& code, bool ask);
    bool is_deleting() const { return deleting; }

    std::string get_cID() const { return cur_code; }
    std::string get_cName() const { return cur_name; }

private:
    void file_layout(const std::string& code, const std::string& name, const std::string& layout);

    TAdvOfficePager* page_control = nullptr;
    TStatusBar* status_bar = nullptr;
    bool deleting = false;
    std::string cur_code;
    std::string cur_name;
    NameValue message;
};

typedef ACE_Singleton<PanelManager, ACE_Recursive_Thread_Mutex> MyPanelManager;

namespace app {
// Installs the page manager's services into the hooks of core and account.
void install_panel_hooks();
}  // namespace app
