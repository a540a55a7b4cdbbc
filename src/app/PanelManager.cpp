#include "app/PanelManager.h"

#include "account/AccountHooks.h"
#include "core/Hooks.h"
#include "core/WINURL.h"
#include "forms/ShellLink.h"
#include "platform/Pagers.h"
#include "quote/RtTick.h"
#include "stores/StockGroup.h"

namespace {

const std::string kBlockMark = "[]\r\n";

// Splits "first line\r\nrest" at the first line break.
void split_first_line(const std::string& block, std::string& first, std::string& rest) {
    const std::size_t eol = block.find("\r\n");
    if (eol == std::string::npos) {
        first = block;
        rest.clear();
        return;
    }
    first = block.substr(0, eol);
    rest = block.substr(eol + 2);
}

}  // namespace

void PanelManager::import_Panels(const std::string& layout_text) {
    if (layout_text.compare(0, kBlockMark.size(), kBlockMark) != 0) return;

    std::size_t pos = kBlockMark.size();
    while (pos <= layout_text.size()) {
        std::size_t next = layout_text.find(kBlockMark, pos);
        const std::string block = layout_text.substr(pos, next == std::string::npos ? std::string::npos : next - pos);
        pos = next == std::string::npos ? layout_text.size() + 1 : next + kBlockMark.size();

        std::string head, layout;
        split_first_line(block, head, layout);
        const std::size_t comma = head.find(',');
        if (comma == std::string::npos) continue;
        const std::string code = head.substr(0, comma);
        const std::string raw_name = head.substr(comma + 1);
        std::string name = WINURL::decode64(raw_name);
        if (name.empty()) name = raw_name;

        const bool current = code.size() == 5 && code[4] == '<';
        if (code.size() != 4 && !current) continue;
        const std::string short_code = code.substr(0, 4);
        file_layout(short_code, name, layout);
        if (current) {
            cur_code = short_code;
            cur_name = name;
        }
    }
}

void PanelManager::file_layout(const std::string& code, const std::string& name, const std::string& layout) {
    StockGroup* groups = MyStockGroup::instance();
    groups->set_stock("PANEL-" + code, layout, name);
    std::string list = groups->get_group_data("#PANEL#");
    // The code list is "code,code,"; a code is there only as a whole entry.
    if (!stores::list_has_item(list, code))
        groups->set_group("#PANEL#", list + code + ",", groups->get_group_name("#PANEL#"));
}

void PanelManager::refresh_self_menu() {
    // The pages and their panel menus come with the main window.
}

void PanelManager::chk_depbill_onTop(const std::string&, IFormBase*) {
    // Nothing to bring up until the main window's page control is known.
}

void PanelManager::set_PageControl(TAdvOfficePager* pages, TStatusBar* status) {
    page_control = pages;
    status_bar = status;
}

void PanelManager::init_load_Panel() {
    if (cur_code.empty()) cur_code = "0000";
    load_Panel(cur_code, false);
}

void PanelManager::delete_all_Panel(bool) {
    if (!page_control || page_control->AdvPageCount() == 0) return;
    deleting = true;
    MyRtTick::instance()->canSubScribe = 0;
    while (page_control->AdvPageCount() > 0) delete page_control->AdvPages(page_control->AdvPageCount() - 1);
    MyRtTick::instance()->canSubScribe = 1;
    deleting = false;
}

void PanelManager::load_Panel(const std::string&, bool) {
    // Pages are built from the stored layouts once the page forms exist.
}

namespace app {

void install_panel_hooks() {
    core::hooks().import_panels = [](const std::string& text) { MyPanelManager::instance()->import_Panels(text); };
    core::hooks().refresh_self_menu = [] { MyPanelManager::instance()->refresh_self_menu(); };
    account::hooks().chk_depbill_onTop = [](const std::string& tag, IFormBase* sender) {
        MyPanelManager::instance()->chk_depbill_onTop(tag, sender);
    };
    forms::shell().chk_depbill_onTop = [](const std::string& tag, IFormBase* sender) {
        MyPanelManager::instance()->chk_depbill_onTop(tag, sender);
    };
    forms::shell().get_cID = [] { return MyPanelManager::instance()->get_cID(); };
}

}  // namespace app
