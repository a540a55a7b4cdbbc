/*
 * Fills two shared tables of callbacks. The one from form_access() answers questions about a form,
 * by a cast to LumoraForm and a fixed answer for anything else; the one from forms::rt_tick()
 * passes the forms' calls on to MyRtTick. The lambdas capture nothing and look the singletons up
 * at each call, so installing creates neither of them. A call through either table counts on
 * install_links() having run before it.
 */
#include "quote/Links.h"

#include "forms/FormManager.h"
#include "forms/LumoraForm.h"
#include "forms/RtTickLink.h"
#include "quote/RtTick.h"

namespace quote {

namespace {

// dynamic_cast gives null for a null pointer as well as for a form of another class, so the
// callbacks below need one test for both.
LumoraForm* as_content_form(IFormBase* f) { return dynamic_cast<LumoraForm*>(f); }

}  // namespace

void install_links() {
    FormAccess& access = form_access();
    // Forms that are not content forms (tests, helpers) count as showing.
    access.on_top = [](IFormBase* f) {
        LumoraForm* form = as_content_form(f);
        return form ? form->isOnTop : true;
    };
    // A content form counts as docked exactly while it has a Parent.
    access.docked = [](IFormBase* f) {
        LumoraForm* form = as_content_form(f);
        return form ? form->Parent() != nullptr : true;
    };
    access.form_id = [](IFormBase* f) {
        LumoraForm* form = as_content_form(f);
        return form ? MyFormManager::instance()->get_form_id(form) : -1;
    };
    access.class_name = [](IFormBase* f) {
        LumoraForm* form = as_content_form(f);
        return form ? form->ClassName() : std::string();
    };

    forms::RtTickLink& link = forms::rt_tick();
    link.reg = [](IFormBase* form, const std::string& list, const std::string& key) {
        MyRtTick::instance()->reg(form, list, key);
    };
    link.un_reg = [](IFormBase* form, int mode) { MyRtTick::instance()->un_reg(form, mode); };
    link.reg_BF = [](IFormBase* form, const std::string& list) { MyRtTick::instance()->reg_BF(form, list); };
    link.un_reg_BF = [](IFormBase* form) { MyRtTick::instance()->un_reg_BF(form); };
    link.subscribe = [](int mode, const std::string& id, const std::string& text) {
        MyRtTick::instance()->subscribe(mode, id, text);
    };
    link.getRankingStks = [](const std::string& key) { MyRtTick::instance()->getRankingStks(key); };
    link.get_BestFive = [](const std::string& id) { return MyRtTick::instance()->get_BestFive(id); };
    link.subscribeEnabled = [] { return MyRtTick::instance()->canSubScribe != 0; };
    // The main-index rows of the boards read the last stored snapshot and
    // the index's open, high, low and reference.
    link.last_Storage = [](const std::string& id) -> NameValue* {
        // rbegin() is the entry with the highest key, hence the last one stored. The record stays
        // owned by its entry; the caller only borrows the pointer and gets null for a missing or
        // empty table.
        const quote::MinuteTable* table = MyRtTick::instance()->get_Storage(id);
        return table && !table->empty() ? table->rbegin()->second.get() : nullptr;
    };
    link.get_Storage = [](const std::string& id) { return MyRtTick::instance()->get_Storage(id); };
    link.get_seq = [](const std::string& id, int n, const std::string& field) {
        return MyRtTick::instance()->get_seq(id, n, field);
    };
    link.insert_Stock_Base_Tse = [](int mode) { return MyRtTick::instance()->insert_Stock_Base_Tse(mode); };
    link.insert_Stock_Base_Otc = [](int mode) { return MyRtTick::instance()->insert_Stock_Base_Otc(mode); };
}

}  // namespace quote
