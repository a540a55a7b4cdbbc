/*
 * Runs two grid forms as one: the constructor builds the panels, show_Data fills them through
 * make, and route then decides which of the two gets a message. set_Data has to come before
 * show_Data, because make cuts a grid's settings out of settings_text at the moment it creates the
 * grid. get_setting writes the same tags that make reads. The form pointers are shared by these
 * methods and are null before make succeeds and after close_forms, so they are tested before use.
 */
#include "order/GridHolder.h"

#include <algorithm>
#include <memory>

#include "core/GVar.h"
#include "core/NameValue.h"
#include "forms/BGrid.h"
#include "forms/FormFactory.h"
#include "forms/FormManager.h"
#include "forms/LumoraForm.h"
#include "platform/ExtCtrls.h"

namespace order {

std::string between_tags(const std::string& text, const std::string& open_tag, const std::string& close_tag) {
    const std::size_t a = text.find(open_tag);
    if (a == std::string::npos) return {};
    const std::size_t from = a + open_tag.size();
    // The search starts behind the open tag, so a close tag standing earlier in the text is not
    // taken.
    const std::size_t b = text.find(close_tag, from);
    if (b == std::string::npos) return {};
    return text.substr(from, b - from);
}

namespace {
TPanel* holder_panel(LumoraForm& form, const char* name, TAlign align) {
    auto* p = new TPanel(&form);
    p->setName(name);
    p->setParent(&form);
    p->setAlign(align);
    p->setColor(clBlack);
    p->setBevelOuter(bvNone);
    p->setBevelInner(bvNone);
    p->setCaption("");
    return p;
}
}  // namespace

GridHolder::GridHolder(LumoraForm& f, std::string upper, std::string lower, HolderOptions opts)
        : form(f), upper_name(std::move(upper)), lower_name(std::move(lower)), options(std::move(opts)) {
    form.setColor(clBlack);
    form.setKeyPreview(true);
    PanelMB = holder_panel(form, "PanelMB", alTop);
    PanelMB->setHeight(150);
    Splitter1 = new TSplitter(&form);
    Splitter1->setName("Splitter1");
    Splitter1->setParent(&form);
    Splitter1->setAlign(alTop);
    Splitter1->setHeight(5);
    Splitter1->setColor(clSilver);
    Splitter1->setCursor(crVSplit);
    PanelMS = holder_panel(form, "PanelMS", alClient);
}

LumoraForm* GridHolder::make(const std::string& name, TPanel* panel, const char* open_tag, const char* close_tag,
                             bool lower) {
    const int id = MyFormFactory::instance()->get_id(name);
    if (id < 0) return nullptr;
    LumoraForm* made = MyFormManager::instance()->reg(id, panel);
    if (!made) return nullptr;
    made->setBorderWidth(0);
    auto msg = std::make_unique<NameValue>();
    auto tell_down = [&] {
        msg->set("data_type", "set_DOWN");
        made->Update_Form(msg.get());
    };
    if (lower && options.down_before_settings) tell_down();
    const std::string part = between_tags(settings_text, open_tag, close_tag);
    if (!part.empty()) made->set_Data(part);
    if (lower && !options.down_before_settings) tell_down();
    made->show_Data();
    if (!made->Visible()) made->Show();
    // The message still carries data_type "set_DOWN" from tell_down when the callback gets it.
    if (lower && options.start_lower) options.start_lower(*made, *msg);
    return made;
}

void GridHolder::show_Data() {
    auto upper = [&] {
        if (!upper_form) upper_form = make(upper_name, PanelMB, "<MB>", "</MB>", false);
    };
    auto lower = [&] {
        if (!lower_form) lower_form = make(lower_name, PanelMS, "<MS>", "</MS>", true);
    };
    if (options.lower_first) {
        lower();
        upper();
    } else {
        upper();
        lower();
    }
}

bool GridHolder::route(NameValue* msg) {
    const std::string type = msg->get("data_type");
    // rfind at position 0 tests the beginning only. The result is true even without a lower form,
    // so the message counts as handled and is dropped.
    if (type.rfind("FROM_UP", 0) == 0) {
        if (lower_form) lower_form->Update_Form(msg);
        return true;
    }
    if (type == "right_click_form") {
        const std::string tag = msg->get("tag");
        // A tag that names neither grid clears the target, and later "font_size" and "ColSH"
        // messages are then dropped.
        rclick_form = tag == upper_name ? upper_form : tag == lower_name ? lower_form : nullptr;
        return true;
    }
    if (type == "font_size" || type == "ColSH") {
        if (rclick_form) rclick_form->Update_Form(msg);
        return true;
    }
    const bool from_down = options.relay_from_down && type.rfind("FROM_DOWN", 0) == 0;
    if (from_down || std::find(options.to_upper.begin(), options.to_upper.end(), type) != options.to_upper.end()) {
        if (upper_form) upper_form->Update_Form(msg);
        return true;
    }
    return false;
}

std::string GridHolder::get_setting() const {
    GVar* vars = MyGVar::instance();
    const std::string saved = vars->get("ENC");
    auto plain = [&](LumoraForm* f) {
        if (options.settings_of_grids_only && !dynamic_cast<TfrmBGrid*>(f)) return std::string();
        // ENC is shared through GVar, so it is changed just around this one call and put back
        // before the next grid is asked.
        vars->set("ENC", "N");
        std::string s = f->get_setting();
        vars->set("ENC", saved);
        return s;
    };
    std::string s;
    if (upper_form)
        if (const std::string up = plain(upper_form); !up.empty()) s += "<MB>" + up + "</MB>";
    if (lower_form)
        if (const std::string down = plain(lower_form); !down.empty()) s += "<MS>" + down + "</MS>";
    return s;
}

void GridHolder::close_forms(TObject* Sender, TCloseAction& Action) {
    if (upper_form) upper_form->FormClose(Sender, Action);
    if (lower_form) lower_form->FormClose(Sender, Action);
    // rclick_form points at one of the two forms and must be cleared with them, or a later
    // "font_size" would go to a closed form.
    upper_form = lower_form = rclick_form = nullptr;
}

void GridHolder::form_resize() {
    // Multiplied before dividing: a height of 500 with 2 and 3 gives 333, while 2 / 3 taken first
    // would give 0. A denominator of zero leaves the height alone.
    if (options.split_den > 0) PanelMB->setHeight(form.Height() * options.split_num / options.split_den);
}

}  // namespace order
