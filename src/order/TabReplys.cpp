#include "order/TabReplys.h"

#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "core/WINURL.h"
#include "forms/FormFactory.h"
#include "forms/FormManager.h"
#include "order/GridHolder.h"
#include "platform/ExtCtrls.h"
#include "platform/Pagers.h"

TfrmTabReplys::TfrmTabReplys(TComponent* owner, TPanel* host) : LumoraForm(owner, host, false) {
    setName("frmTabReplys");
    setCaption("回報");
    // The pager's tabs take the form's colours: a black form would hide
    // their captions, so the form keeps the system colour.
    // It previews the keys of the views on its tabs and has no key handler:
    // the content base's would swallow what is typed into their edits.
    OnKeyDown = nullptr;
    setKeyPreview(true);
    pcBoard = new TAdvOfficePager(this);
    pcBoard->setName("pcBoard");
    pcBoard->setParent(this);
    pcBoard->setAlign(alClient);
    OnCreate = [this](TObject* s) { FormCreate(s); };
}

TfrmTabReplys::~TfrmTabReplys() {
    // Tabs going away change the active tab; nothing may answer that now.
    pcBoard->OnChange = nullptr;
}

void TfrmTabReplys::FormCreate(TObject*) {
    pcBoard->OnChange = [this](TObject* s) { pcBoardChange(s); };
}

void TfrmTabReplys::FormClose(TObject* Sender, TCloseAction& Action) {
    Action = caFree;
    pcBoard->OnChange = nullptr;
    if (pcBoard->PageCount() > 0)
        for (auto& [index, form] : page_forms)
            if (form) form->FormClose(Sender, Action);
    page_forms.clear();
    cur_form = nullptr;
    LumoraForm::FormClose(Sender, Action);
}

void TfrmTabReplys::build_tab(const std::string& caption, const std::string& name, int index) {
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

void TfrmTabReplys::set_Data(const std::string& text) {
    settings_text = text.empty() ? std::string() : WINURL::decode64(text);
    SplitListPtr fields = split_to_list(MyFormFactory::instance()->get_form_list(3, 4), ",");
    if (!fields) return;
    const auto saved = pcBoard->OnChange;
    pcBoard->OnChange = nullptr;  // the first tab added becomes active; its form comes with show_Data
    int built = 0;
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

void TfrmTabReplys::read_settings() {
    if (settings_text.empty()) return;
    if (settings_text.find("<idx>") != std::string::npos && settings_text.find("</idx>") != std::string::npos)
        cur_idx = to_int_trim(order::between_tags(settings_text, "<idx>", "</idx>"));
    if (settings_text.find("<Tab>") == std::string::npos || settings_text.find("</Tab>") == std::string::npos) return;
    std::string rest = order::between_tags(settings_text, "<Tab>", "</Tab>");
    for (;;) {
        const std::size_t open = rest.find("<Tfrm");
        const std::size_t close = rest.find("</Tfrm");
        if (open == std::string::npos || close == std::string::npos) return;
        const std::size_t name_end = rest.find('>', open);
        // A name never closed by ">" (before its element's end) ends the reading.
        if (name_end == std::string::npos || name_end > close) return;
        tab_settings[rest.substr(open + 1, name_end - open - 1)] = rest.substr(name_end + 1, close - name_end - 1);
        rest.erase(0, close + 1);
    }
}

void TfrmTabReplys::show_Data() {
    read_settings();
    if (pcBoard->PageCount() == 0) return;
    if (cur_idx < 0 || cur_idx >= pcBoard->PageCount()) cur_idx = 0;
    pcBoard->setActivePageIndex(cur_idx);
    pcBoardChange(pcBoard);
}

void TfrmTabReplys::pcBoardChange(TObject*) {
    cur_idx = pcBoard->ActivePageIndex();
    if (cur_idx == shown_idx) return;
    TAdvOfficePage* page = cur_idx >= 0 ? pcBoard->AdvPages(cur_idx) : nullptr;
    if (page) {
        const std::string name = page->Name().size() > 2 ? page->Name().substr(2) : std::string();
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
    shown_idx = cur_idx;
}

std::string TfrmTabReplys::get_setting() {
    GVar* vars = MyGVar::instance();
    for (auto& [index, form] : page_forms) {
        if (!form) continue;
        const std::string saved = vars->get("ENC");
        vars->set("ENC", "N");
        tab_settings[form->ClassName()] = form->get_setting();
        vars->set("ENC", saved);
    }
    if (pcBoard->PageCount() == 0) return {};
    std::string text = "<idx>" + std::to_string(cur_idx) + "</idx><Tab>";
    for (const auto& [cls, value] : tab_settings)
        if (!value.empty()) text += "<" + cls + ">" + value + "</" + cls + ">";
    text += "</Tab>";
    return WINURL::encode64(text);
}

void TfrmTabReplys::Update_Form(NameValue* msg) {
    if (!msg) return;
    const std::string type = msg->get("data_type");
    if ((type == "font_size" || type == "ColSH") && cur_form) cur_form->Update_Form(msg);
}
