/*
 * Keeps the list of forms that want messages, each with a filter text, and hands a message to
 * those whose filter matches. The forms are not owned: each is given a callback to un_reg, so that
 * a departing form can drop its entry. One mutex guards the map, and deliver releases it before
 * calling a form.
 */
#include "account/Registrations.h"

#include <vector>

#include "core/IFormBase.h"
#include "core/NameValue.h"

void Registrations::reg(IFormBase* form, const std::string& filter) {
    if (!form) return;
    std::lock_guard<std::mutex> g(lock);
    // A form has at most one entry; registering again only replaces its filter.
    for (auto& [n, r] : regs) {
        if (r->form == form) {
            r->filter = filter;
            return;
        }
    }
    ++last_number;
    auto r = std::make_unique<Reg_Base>();
    r->number = last_number;
    r->form = form;
    r->filter = filter;
    regs[last_number] = std::move(r);
    form->add_registry_record(this, [this](IFormBase* gone) { un_reg(gone); });
}

Registrations::~Registrations() {
    for (auto& [n, r] : regs) r->form->remove_registry_record(this);
}

void Registrations::un_reg(IFormBase* form) {
    if (!form) return;
    std::lock_guard<std::mutex> g(lock);
    for (auto it = regs.begin(); it != regs.end(); ++it) {
        if (it->second->form == form) {
            regs.erase(it);
            form->remove_registry_record(this);
            break;
        }
    }
    // Numbering restarts once the list is empty.
    if (regs.empty()) last_number = 0;
}

void Registrations::deliver(NameValue* msg, const std::string& key, bool everyone, const std::string& data_type) {
    if (!msg) return;
    std::vector<std::pair<int, IFormBase*>> targets;
    {
        std::lock_guard<std::mutex> g(lock);
        for (auto& [n, r] : regs) {
            if (!r->form) continue;
            // A plain substring test: the filter A12,B7 serves the key A12, but also A1. An empty
            // key reaches only ALL filters unless everyone is set.
            bool served = everyone || r->filter == "ALL" || (!key.empty() && r->filter.find(key) != std::string::npos);
            if (served) targets.emplace_back(n, r->form);
        }
    }
    for (auto& [n, form] : targets) {
        {
            // Skip a form that left while an earlier one was told.
            std::lock_guard<std::mutex> g(lock);
            auto it = regs.find(n);
            if (it == regs.end() || it->second->form != form) continue;
        }
        // Set anew for each form, since all share one message and an earlier form may have changed
        // it.
        msg->set("data_type", data_type);
        form->Update_Form(msg);
    }
}

void Registrations::clear() {
    std::lock_guard<std::mutex> g(lock);
    for (auto& [n, r] : regs) r->form->remove_registry_record(this);
    regs.clear();
    last_number = 0;
}

int Registrations::count() const {
    std::lock_guard<std::mutex> g(lock);
    return static_cast<int>(regs.size());
}

const Reg_Base* Registrations::find(IFormBase* form) const {
    std::lock_guard<std::mutex> g(lock);
    for (auto& [n, r] : regs)
        if (r->form == form) return r.get();
    return nullptr;
}
