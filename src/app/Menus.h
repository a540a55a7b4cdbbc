#pragma once
// What the main window's menus reach outside the form table: the dialogs the
// service menus open by class (each installed by the folder that builds it),
// and how links leave the program. A dialog class with no maker installed
// makes its menu command do nothing, as a form id whose form has not landed.
#include <functional>
#include <map>
#include <string>
#include <vector>

class TComponent;
class TCustomForm;

namespace app {

struct MenuServices {
    // Makers of the dialogs by class name: "TfrmRealMsg", "TfrmTSQryMargin",
    // "TfrmAlert", "TfrmTSProfitCalculator", "TfrmNote", "TfrmTSCustInfo".
    // The owner is the application.
    std::map<std::string, std::function<TCustomForm*(TComponent* owner)>> dialogs;
    // TfrmAlert::set_stock of the alert settings form.
    std::function<void(TCustomForm* alert, const std::string& stock)> alert_set_stock;
    // Opens a link with the desktop's handler; false when it cannot start.
    // Default platform::open_document, which says so (tell_no_browser) also
    // when the handler gives up at once for want of a browser.
    std::function<bool(const std::string& url)> open_document;
    // Runs the second browser (SECOND_BROWSER of the trusted settings, default "xdg-open")
    // with the address as its one argument; default platform::start_tool.
    std::function<bool(const std::vector<std::string>& argv)> run_browser;
};
MenuServices& menu_services();

// The message that a link could not be opened: no browser could start.
void tell_no_browser();

// One line of ini/add_menu.ini cut at every ",", a last empty field kept.
std::vector<std::string> add_menu_fields(const std::string& line);

// The address with the customer's query fields appended: "?" or "&" by
// whether it has a query already, every value percent-encoded. Empty when
// the address is not an "https://" one (nothing is sent elsewhere).
std::string link_with_fields(const std::string& address,
                             const std::vector<std::pair<std::string, std::string>>& fields);

}  // namespace app
