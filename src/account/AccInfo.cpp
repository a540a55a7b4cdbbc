/*
 * Keeps the customer's account records by bracc, supplies combo boxes with one field of them, and
 * spreads a change of the current account. fill_combo() remembers which field it listed, and
 * set_cur_acc() does nothing until it has, since it sends the new account to the forms under that
 * field's name. Each listed form also holds a registry record of this object, so the two links are
 * made and undone together. Nothing here takes a lock, so calls from several threads must not
 * overlap.
 */
#include "account/AccInfo.h"

#include <algorithm>

#include "account/AccountHooks.h"
#include "account/BCInfo.h"
#include "account/Money.h"
#include "core/Helpers.h"
#include "core/IFormBase.h"
#include "platform/StdCtrls.h"

AccInfo::AccInfo() = default;
AccInfo::~AccInfo() {
    for (IFormBase* form : forms) form->remove_registry_record(this);
}

void AccInfo::add_acc(std::unique_ptr<NameValue> rec) {
    if (!rec) return;
    std::string key = rec->get("bracc");
    if (key.empty()) return;
    auto it = accounts.find(key);
    if (it != accounts.end()) {
        // Merging keeps the stored object, so pointers handed out by get() remain good.
        rec->copy_to(*it->second);
        return;
    }
    accounts[key] = std::move(rec);
}

NameValue* AccInfo::get(const std::string& bracc) const {
    if (bracc.empty()) return nullptr;
    auto it = accounts.find(bracc);
    return it == accounts.end() ? nullptr : it->second.get();
}

NameValue* AccInfo::named_by(const std::string& text) const {
    const std::string t = trim_blanks(text);
    NameValue* rec = get(account::acc_key(t));
    if (!rec) return nullptr;
    if (t == trim_blanks(rec->get("acc_mix"))) return rec;
    const bool alone = t.size() == 13 && t[4] == '-' && t[11] == '-';
    return alone ? rec : nullptr;
}

std::string AccInfo::get_value(const std::string& acc, const std::string& field) const {
    if (acc.empty()) return std::string();
    auto it = accounts.find(acc);
    if (it != accounts.end()) return field.empty() ? std::string() : it->second->get(field);
    if (field.empty()) return std::string();
    // When several accounts share these 10 characters, the first in key order answers.
    std::string head = acc.substr(0, 10);
    for (auto& [key, rec] : accounts) {
        if (rec->get("bracc").substr(0, 10) == head) return rec->get(field);
    }
    return std::string();
}

void AccInfo::set_value(const std::string& bracc, const std::string& field, const std::string& value) {
    if (bracc.empty() || field.empty()) return;
    auto it = accounts.find(bracc);
    if (it != accounts.end()) it->second->set(field, value);
}

int AccInfo::fill_combo(std::vector<std::string>& items, const std::string& field, int mode) {
    if (mode != 9) items.clear();
    combo_field = field;
    for (auto& [key, rec] : accounts) {
        std::string v = rec->get(field);
        if (v.empty()) continue;
        if (mode == 1 && std::find(items.begin(), items.end(), v) != items.end()) continue;
        items.push_back(v);
    }
    // Chosen before "全部" can be added: with items A and B and B current, the result is 1 even if
    // the list then becomes A, B, 全部. A current account that is not listed gives 0.
    int sel = -1;
    if (!items.empty()) {
        sel = 0;
        if (!cur_acc.empty()) {
            auto it = std::find(items.begin(), items.end(), cur_acc);
            if (it != items.end()) sel = static_cast<int>(it - items.begin());
        }
    }
    if (account::setting("APP_STYLE") != "AGENT" && items.size() > 1 && mode != 9) items.push_back("全部");
    return sel;
}

void AccInfo::set_combo(TComboBox* box, const std::string& field, int mode) {
    if (!box) return;
    std::vector<std::string> items;
    TStrings* list = box->Items();
    for (int i = 0; i < list->Count(); ++i) items.push_back((*list)[i]);
    int sel = fill_combo(items, field, mode);
    list->BeginUpdate();
    list->Clear();
    for (auto& s : items) list->Add(s);
    list->EndUpdate();
    box->setItemIndex(sel);
}

void AccInfo::set_cur_acc(IFormBase* sender, const std::string& acc) {
    if (acc.empty() || combo_field.empty() || acc == cur_acc) return;
    // Stored before anyone is told, so a form that asks for the current account sees the new one,
    // and a form that sets the same one again returns at the check above.
    cur_acc = acc;
    MyBCInfo::instance()->setQryFlag("ALL", 0);
    // Without a sender no form is told, though the hook below still runs.
    if (sender) {
        message.set(combo_field, acc);
        message.set("data_type", "AccInfo");
        // A copy: a form may register or leave while it is told.
        std::vector<IFormBase*> told = forms;
        for (IFormBase* f : told) {
            if (f == sender) continue;
            // A form that left during the loop may be gone, so its pointer is used only while
            // still listed; one that joined meanwhile is not told.
            if (std::find(forms.begin(), forms.end(), f) == forms.end()) continue;
            f->Update_Form(&message);
        }
    }
    auto& hook = account::hooks().chk_depbill_onTop;
    if (hook) hook("ALL", sender);
}

void AccInfo::reg_form(IFormBase* form) {
    if (!form) return;
    if (std::find(forms.begin(), forms.end(), form) != forms.end()) return;
    forms.push_back(form);
    form->add_registry_record(this, [this](IFormBase* gone) { un_reg_form(gone); });
}

void AccInfo::un_reg_form(IFormBase* form) {
    auto it = std::find(forms.begin(), forms.end(), form);
    if (it == forms.end()) return;
    // Erased first, so a call back into this method for the same form finds nothing and returns.
    forms.erase(it);
    form->remove_registry_record(this);
}

// Pointers from get() end here; the current account, the combo field and the forms stay.
void AccInfo::clear_data() { accounts.clear(); }
