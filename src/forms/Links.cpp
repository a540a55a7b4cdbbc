/*
 * Keeps the process-wide tables of callbacks through which forms reach services that are installed
 * at run time, and wraps many of them in plain functions. A wrapper tests its member first,
 * because calling an empty std::function throws, and falls back to doing nothing or to a neutral
 * value. The tables from pickers() and rt_reply() have no wrappers here, so their callers must
 * test a member before calling it.
 */
#include "forms/PickerLink.h"
#include "forms/RtTickLink.h"
#include "forms/ShellLink.h"

namespace forms {

RtTickLink& rt_tick() {
    // Built on the first call, so it is usable even during the start-up of other static objects.
    // The reference leads to the one shared object, so a member assigned through it takes effect
    // in the wrappers at once.
    static RtTickLink link;
    return link;
}

void rt_reg(IFormBase* form, const std::string& stock_list, const std::string& key) {
    if (rt_tick().reg) rt_tick().reg(form, stock_list, key);
}
void rt_un_reg(IFormBase* form, int mode) {
    if (rt_tick().un_reg) rt_tick().un_reg(form, mode);
}
void rt_reg_BF(IFormBase* form, const std::string& stock_list) {
    if (rt_tick().reg_BF) rt_tick().reg_BF(form, stock_list);
}
void rt_un_reg_BF(IFormBase* form) {
    if (rt_tick().un_reg_BF) rt_tick().un_reg_BF(form);
}
void rt_subscribe(int mode, const std::string& stock_id, const std::string& text) {
    if (rt_tick().subscribe) rt_tick().subscribe(mode, stock_id, text);
}
void rt_getRankingStks(const std::string& key) {
    if (rt_tick().getRankingStks) rt_tick().getRankingStks(key);
}
// Null also stands for an unset link, so callers must test the result.
BestFive_Tick* rt_get_BestFive(const std::string& stock_id) {
    return rt_tick().get_BestFive ? rt_tick().get_BestFive(stock_id) : nullptr;
}
NameValue* rt_last_Storage(const std::string& index_code) {
    return rt_tick().last_Storage ? rt_tick().last_Storage(index_code) : nullptr;
}
const StoredRecords* rt_get_Storage(const std::string& id) {
    return rt_tick().get_Storage ? rt_tick().get_Storage(id) : nullptr;
}
std::string rt_get_seq(const std::string& stock_id, int n, const std::string& field) {
    return rt_tick().get_seq ? rt_tick().get_seq(stock_id, n, field) : std::string();
}
// Unset counts as enabled, unlike the two insert functions below, where unset gives false.
bool rt_subscribeEnabled() { return rt_tick().subscribeEnabled ? rt_tick().subscribeEnabled() : true; }
bool rt_insert_Stock_Base_Tse(int mode) {
    // False can mean that the link is unset as well as that the call itself gave false.
    return rt_tick().insert_Stock_Base_Tse && rt_tick().insert_Stock_Base_Tse(mode);
}
bool rt_insert_Stock_Base_Otc(int mode) {
    return rt_tick().insert_Stock_Base_Otc && rt_tick().insert_Stock_Base_Otc(mode);
}

ShellLink& shell() {
    static ShellLink link;
    return link;
}

void show_form(const std::string& form_name) {
    if (shell().show_form) shell().show_form(form_name);
}
TPanel* find_panel_of_form(TWinControl* page, const std::string& form_name) {
    return shell().find_panel_of_form ? shell().find_panel_of_form(page, form_name) : nullptr;
}
void sync_cursor(TWinControl* page, LumoraForm* source, int position) {
    if (shell().sync_cursor) shell().sync_cursor(page, source, position);
}
void chk_depbill_onTop(const std::string& tag, IFormBase* sender) {
    if (shell().chk_depbill_onTop) shell().chk_depbill_onTop(tag, sender);
}
std::string get_form_location(LumoraForm* form) {
    return shell().get_form_location ? shell().get_form_location(form) : std::string();
}
// Until the link is set callers get "0000", not an empty text.
std::string get_cID() { return shell().get_cID ? shell().get_cID() : std::string("0000"); }
LumoraForm* main_form() { return shell().main_form ? shell().main_form() : nullptr; }

PickerLink& pickers() {
    static PickerLink link;
    return link;
}

}  // namespace forms

#include "forms/RtReplyLink.h"

namespace forms {
RtReplyLink& rt_reply() {
    static RtReplyLink link;
    return link;
}
}  // namespace forms
