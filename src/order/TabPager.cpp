/*
 * Runs a pager whose pages each host one form, created on first display and then reused. set_Data
 * builds the pages and keeps the decoded settings, show_Data parses them and opens the saved page,
 * and change docks a new form or brings the existing one forward. Names tie the parts together:
 * for a form name N the page is "ts" + N, its panel "pnl" + N, and the form's class name contains
 * N. cur_form receives forwarded messages, while shown_idx keeps change from handling the same
 * page twice. get_setting must run before close_forms, which forgets the live forms.
 */
#include "order/TabPager.h"

#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "core/WINURL.h"
#include "forms/FormFactory.h"
#include "forms/FormManager.h"
#include "forms/LumoraForm.h"
#include "order/GridHolder.h"
#include "platform/ExtCtrls.h"
#include "platform/Pagers.h"

namespace order {

// The form is the pager's VCL owner, so pcBoard is not deleted by this class. Tab changes go
// unanswered until follow_changes attaches the handler.
TabPager::TabPager(LumoraForm& f, PagerSpec s) : form(f), spec(s), tab_msg(std::make_unique<NameValue>()) {
    pcBoard = new TAdvOfficePager(&form);
    pcBoard->setName("pcBoard");
    pcBoard->setParent(&form);
    pcBoard->setAlign(alClient);
}

TabPager::~TabPager() {
    // Tabs going away change the active tab; nothing may answer that now.
    if (pcBoard) pcBoard->OnChange = nullptr;
}

void TabPager::follow_changes() {
    pcBoard->OnChange = [this](TObject*) { change(); };
}

// change finds the page's panel and form through these names, so both prefixes must match the ones
// it uses. The null entry marks a tab whose form is not made yet.
void TabPager::build_tab(const std::string& caption, const std::string& name, int index) {
    TAdvOfficePage* page = pcBoard->AdvPages(pcBoard->AddAdvPage(caption));
    page->setName("ts" + name);
    auto* panel = new TPanel(page);
    panel->setName("pnl" + name);
    panel->setParent(page);
    panel->setAlign(alClient);
    panel->setParentColor(true);
    panel->setBevelOuter(bvNone);
    panel->setBevelInner(bvNone);
    panel->setBorderStyle(bsNone);
    panel->setBorderWidth(0);
    panel->setCaption("");
    page_forms[index] = nullptr;
}

void TabPager::set_Data(const std::string& text) {
    settings_text = text.empty() ? std::string() : WINURL::decode64(text);
    // The two lists are joined as plain text, so leading_tabs must end with a comma or its last
    // name would run into the factory's first id.
    SplitListPtr fields = split_to_list(std::string(spec.leading_tabs ? spec.leading_tabs : "") +
                                                MyFormFactory::instance()->get_form_list(spec.category, spec.group),
                                        ",");
    if (!fields) return;
    const auto saved = pcBoard->OnChange;
    pcBoard->OnChange = nullptr;  // the first tab added becomes active; its form comes with show_Data
    // Numbering goes on after the tabs already known, so a repeated call adds only new ones. An
    // incomplete triple at the end is ignored.
    int built = static_cast<int>(page_forms.size());
    for (std::size_t i = 0; i + 2 < fields->size(); i += 3) {
        const int id = to_int_trim((*fields)[i]);
        const std::string& caption = (*fields)[i + 1];
        const std::string& name = (*fields)[i + 2];
        if (id <= 0 || caption.empty() || name.empty()) continue;
        bool exists = false;
        for (int p = 0; p < pcBoard->PageCount(); ++p)
            if (pcBoard->AdvPages(p)->Name().find(name) != std::string::npos) exists = true;
        if (!exists) build_tab(caption, name, built++);
    }
    pcBoard->OnChange = saved;
}

void TabPager::read_settings() {
    if (settings_text.empty()) return;
    const std::string idx_open = open(spec.index_tag), idx_close = close(spec.index_tag);
    if (settings_text.find(idx_open) != std::string::npos && settings_text.find(idx_close) != std::string::npos)
        cur_idx = to_int_trim(between_tags(settings_text, idx_open, idx_close));
    const std::string tab_open = open(spec.tabs_tag), tab_close = close(spec.tabs_tag);
    if (settings_text.find(tab_open) == std::string::npos || settings_text.find(tab_close) == std::string::npos) return;
    std::string rest = between_tags(settings_text, tab_open, tab_close);
    for (;;) {
        const std::size_t o = rest.find("<Tfrm");
        const std::size_t c = rest.find("</Tfrm");
        if (o == std::string::npos || c == std::string::npos) return;
        const std::size_t name_end = rest.find('>', o);
        // A name never closed by ">" (before its element's end) ends the reading.
        if (name_end == std::string::npos || name_end > c) return;
        // For "<TfrmA>x</TfrmA>", o is 0, name_end 6 and c 8, which stores "x" under "TfrmA".
        tab_settings[rest.substr(o + 1, name_end - o - 1)] = rest.substr(name_end + 1, c - name_end - 1);
        // Cuts just past the "<" of the closing tag, so the next search cannot match that tag
        // again.
        rest.erase(0, c + 1);
    }
}

void TabPager::show_Data() {
    read_settings();
    if (pcBoard->PageCount() == 0) return;
    if (cur_idx < 0 || cur_idx >= pcBoard->PageCount()) cur_idx = 0;
    pcBoard->setActivePageIndex(cur_idx);
    // Called directly because setting the index need not raise OnChange. If it did, shown_idx
    // already equals the index and this call returns at once.
    change();
}

void TabPager::change() {
    cur_idx = pcBoard->ActivePageIndex();
    if (cur_idx == shown_idx) return;
    TAdvOfficePage* page = cur_idx >= 0 ? pcBoard->AdvPages(cur_idx) : nullptr;
    if (page) {
        const std::string name = page->Name().size() > 2 ? page->Name().substr(2) : std::string();
        // Runs while cur_form is still the form being left; the next line clears it.
        if (cur_form && spec.on_leave) spec.on_leave(*cur_form);
        cur_form = nullptr;
        TPanel* panel = nullptr;
        for (int i = 0; i < page->ControlCount() && !panel; ++i) {
            auto* p = dynamic_cast<TPanel*>(page->Controls(i));
            if (p && p->Name() == "pnl" + name) panel = p;
        }
        if (panel) {
            for (int i = 0; i < panel->ControlCount() && !cur_form; ++i) {
                auto* f = dynamic_cast<LumoraForm*>(panel->Controls(i));
                if (f && f->ClassName().find(name) != std::string::npos) cur_form = f;
            }
            if (cur_form) {
                if (!cur_form->Visible()) cur_form->Show();
                cur_form->BringToFront();
                // Only a form that already existed gets this message; a new one has just loaded
                // through set_Data and show_Data.
                if (spec.click_to_show) {
                    tab_msg->set("data_type", "click_to_show");
                    cur_form->Update_Form(tab_msg.get());
                }
            } else if (const int id = MyFormFactory::instance()->get_id(name); id >= 0) {
                if (LumoraForm* made = MyFormManager::instance()->reg(id, panel)) {
                    cur_form = made;
                    page_forms[cur_idx] = made;
                    auto it = tab_settings.find(made->ClassName());
                    made->setBorderWidth(0);
                    made->setAlign(alClient);
                    made->setBorderStyle(bsNone);
                    made->set_Data(it == tab_settings.end() ? std::string() : it->second);
                    made->show_Data();
                    if (!made->Visible()) made->Show();
                }
            }
        }
    }
    // Recorded even when no form could be made, so that tab is tried again only after another one
    // has been shown.
    shown_idx = cur_idx;
}

// Live forms overwrite their entries in tab_settings; the others keep what read_settings found.
// With tab 1 shown and one saved value, the text before encoding is
// "<idx>1</idx><Tab><TfrmA>x</TfrmA></Tab>", given the tags "idx" and "Tab".
std::string TabPager::get_setting() {
    GVar* vars = MyGVar::instance();
    for (auto& [index, f] : page_forms) {
        if (!f) continue;
        const std::string saved = vars->get("ENC");
        vars->set("ENC", "N");
        tab_settings[f->ClassName()] = f->get_setting();
        vars->set("ENC", saved);
    }
    if (pcBoard->PageCount() == 0) return {};
    std::string text = open(spec.index_tag) + std::to_string(cur_idx) + close(spec.index_tag) + open(spec.tabs_tag);
    for (const auto& [cls, value] : tab_settings)
        if (!value.empty()) text += "<" + cls + ">" + value + "</" + cls + ">";
    text += close(spec.tabs_tag);
    return WINURL::encode64(text);
}

// True means the message type belongs to the tabs, even when no form is there to receive it.
bool TabPager::forward(NameValue* msg) {
    if (!msg) return false;
    const std::string type = msg->get("data_type");
    const bool ours = type == "font_size" || type == "ColSH" || (spec.click_to_show && type == "click_to_show");
    if (!ours) return false;
    if (cur_form) cur_form->Update_Form(msg);
    return true;
}

// The handler goes first, so closing forms cannot make change create new ones. The pointers are
// then dropped because a closed form may be freed, and later calls must not reach it.
void TabPager::close_forms(TObject* Sender, TCloseAction& Action) {
    pcBoard->OnChange = nullptr;
    if (pcBoard->PageCount() > 0)
        for (auto& [index, f] : page_forms)
            if (f) f->FormClose(Sender, Action);
    page_forms.clear();
    cur_form = nullptr;
}

}  // namespace order
