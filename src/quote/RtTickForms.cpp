// Form registration and the delivery of messages to the registered forms.
#include "quote/RtTick.h"

#include "core/Helpers.h"

#include <exception>

namespace {

bool on_top(IFormBase* f) {
    auto* fn = quote::form_access().on_top;
    return fn ? fn(f) : true;
}

bool docked(IFormBase* f) {
    auto* fn = quote::form_access().docked;
    return fn ? fn(f) : true;
}

// The number is used here only in log text, so -1 simply marks a line written while no hook is
// installed.
int form_id(IFormBase* f) {
    auto* fn = quote::form_access().form_id;
    return fn ? fn(f) : -1;
}

std::string class_name(IFormBase* f) {
    auto* fn = quote::form_access().class_name;
    return fn ? fn(f) : std::string();
}

// The id as one element of a comma-terminated list: at its start or right
// after a comma, so "12330," never matches 2330.
bool holds_element(const std::string& list, const std::string& id) {
    // With an empty id the item would be a bare ",", which would match a list that starts with a
    // comma or holds two in a row.
    if (id.empty()) return false;
    std::string item = id + ",";
    // compare clamps the length to what the list has, so a list shorter than the item is just
    // unequal and nothing throws.
    if (list.compare(0, item.size(), item) == 0) return true;
    // For "1101,2330," and id 2330 this finds ",2330,". An element without its closing comma is
    // not matched, so lists must end with one.
    return list.find("," + item) != std::string::npos;
}

// Forms are matched by address. register_in keeps one record per form and table, so the first hit
// is the only one, and the pointer holds until that record is erased.
quote::Reg_Base* find_form(std::map<int32_t, std::unique_ptr<quote::Reg_Base>>& table, IFormBase* form) {
    for (auto& [key, r] : table)
        if (r->form == form) return r.get();
    return nullptr;
}

// Gives the data_type text of the codes that go to every registered form. A null result makes
// notify drop the message; codes 0, 1 and 4 are handled before this is asked.
const char* notice_name(int code) {
    switch (code) {
        case 7: return "Suspend";
        case 9: return "DisConnect";
        case 55: return "bfOpen_end";
        case 56: return "testMatch_end";
        case 99: return "reset_data";
        case 168: return "Connected";
        default: return nullptr;
    }
}

}  // namespace

int32_t RtTick::next_key() {
    // The running number is shared by both tables and falls back to 0 when
    // the tick table empties; a number still live in either table is
    // skipped, so two registrations never share a key.
    do {
        // After a reset to 0 with key 1 still live in the best-five table, the first pass gives 1,
        // which is taken, and the second gives 2.
        ++regKey;
    } while (tick_Forms.count(regKey) || bestFive_Forms.count(regKey));
    return regKey;
}

void RtTick::register_in(std::map<int32_t, std::unique_ptr<Reg_Base>>& table, IFormBase* form,
                         const std::string& reg_str, const std::string& wis_type, const char* label) {
    if (!form) return;
    routesStale = true;
    // A form that registers again keeps its record and key, hence its place in the delivery order;
    // only its lists are replaced. The early return below also keeps its end-of-life callback from
    // being added twice.
    Reg_Base* r = find_form(table, form);
    if (r) {
        r->reg_str = reg_str;
        r->wis_type = wis_type;
    }
    log(quote::local_time_ms() + label + std::to_string(form_id(form)) + ", className= " + class_name(form) +
        ", str= " + reg_str + "\n");
    if (r) return;
    auto rec = std::make_unique<Reg_Base>();
    rec->id = next_key();
    rec->form = form;
    rec->reg_str = reg_str;
    rec->wis_type = wis_type;
    // std::move is only a cast here: the pointer changes hands inside the assignment, after
    // rec->id has been read for the index.
    table[rec->id] = std::move(rec);
    // A form that ends without unregistering leaves the table all the same.
    form->add_registry_record(&table, [this, &table](IFormBase* f) { drop_form(table, f); });
}

void RtTick::reg(IFormBase* form, const std::string& reg_str, const std::string& wis_type) {
    register_in(tick_Forms, form, reg_str, wis_type, " ___reg, form_id= ");
}

void RtTick::reg_BF(IFormBase* form, const std::string& reg_str) {
    register_in(bestFive_Forms, form, reg_str, "", " ___reg(BF), form_id= ");
}

// Runs from the callback that register_in left with the form. The form is only compared by
// address, never called, because it may already be ending.
void RtTick::drop_form(std::map<int32_t, std::unique_ptr<Reg_Base>>& table, IFormBase* form) {
    routesStale = true;
    for (auto it = table.begin(); it != table.end(); ++it) {
        if (it->second->form != form) continue;
        // The erase invalidates the iterator, so the loop has to stop here; there is no second
        // record of the form to look for.
        table.erase(it);
        break;
    }
    if (&table == &tick_Forms && tick_Forms.empty()) regKey = 0;
}

void RtTick::forget_forms() {
    for (auto* table : {&tick_Forms, &bestFive_Forms}) {
        // The callback holds this and a reference to the table, so it is taken back from each form
        // before the records go and must not outlive either.
        for (auto& [key, r] : *table)
            if (r->form) r->form->remove_registry_record(table);
        table->clear();
    }
}

// With keep 0 the record is removed. With keep 1 it stays under its key with empty lists, so it
// matches no id until the form registers again.
void RtTick::un_reg(IFormBase* form, int keep) {
    if (!form) return;
    routesStale = true;
    Reg_Base* r = find_form(tick_Forms, form);
    // Key and list state are read first, because the steps below clear the list or destroy the
    // record.
    int32_t key = r ? r->id : 0;
    bool had_list = r && !r->reg_str.empty();
    if (r && keep == 1) {
        r->reg_str.clear();
        r->wis_type.clear();
    }
    log(quote::local_time_ms() + " un_reg, form_id= " + std::to_string(form_id(form)) + "\n");
    if (r && keep == 0) {
        form->remove_registry_record(&tick_Forms);
        tick_Forms.erase(key);
        // Only a form that had a list could change the set of wanted ids, so one with an empty
        // list leaves without a new subscribe call.
        if (had_list) {
            log(quote::local_time_ms() + " UnRegister, SEL= " + std::to_string(key) + ", reSub= true \n");
            subscribe(0);
        }
    }
    if (tick_Forms.empty()) {
        regKey = 0;
        log(quote::local_time_ms() + " 000000 clear 0000000 \n");
    }
}

void RtTick::un_reg_BF(IFormBase* form) {
    if (!form) return;
    routesStale = true;
    Reg_Base* r = find_form(bestFive_Forms, form);
    log(quote::local_time_ms() + " un_reg, form_id= " + std::to_string(form_id(form)) + "\n");
    if (r) {
        form->remove_registry_record(&bestFive_Forms);
        bestFive_Forms.erase(r->id);
    }
    // regKey is left alone here: it falls back to 0 only when the tick table empties.
    if (bestFive_Forms.empty()) log(quote::local_time_ms() + " bestFive_Forms === 000000 clear 0000000 \n");
}

std::vector<int32_t> RtTick::routes_of(bool best_five, const std::string& id) {
    // One flag covers both tables, so both indexes are rebuilt together whichever one was asked
    // for.
    if (routesStale) {
        // One pass over the lists instead of a text search per form and tick.
        for (auto [table, routes] : {std::pair{&tick_Forms, &tickRoutes}, std::pair{&bestFive_Forms, &bfRoutes}}) {
            routes->clear();
            for (const auto& [key, r] : *table) {
                std::size_t pos = 0;
                for (std::size_t comma; (comma = r->reg_str.find(',', pos)) != std::string::npos; pos = comma + 1) {
                    // Skips empty elements, as between the commas of "2330,,1101,". Text after the
                    // last comma is never reached, which agrees with holds_element.
                    if (comma == pos) continue;
                    auto& keys = (*routes)[r->reg_str.substr(pos, comma - pos)];
                    // Keys arrive in ascending order, so an id repeated within one form's list can
                    // only meet its own key at the back; checking that one entry prevents a double
                    // delivery.
                    if (keys.empty() || keys.back() != key) keys.push_back(key);
                }
            }
        }
        routesStale = false;
    }
    const auto& routes = best_five ? bfRoutes : tickRoutes;
    auto it = routes.find(id);
    // Returned as a copy, so a rebuild triggered by a form during the walk cannot disturb the keys
    // being walked.
    return it == routes.end() ? std::vector<int32_t>() : it->second;
}

std::string RtTick::get_reg_str() const {
    std::string out;
    // Plain joining works because each list ends with a comma. An id shown by two forms appears
    // twice in the result.
    for (const auto& [key, r] : tick_Forms)
        if (r->form && on_top(r->form)) out += r->reg_str;
    return out;
}

std::string RtTick::get_reg_ids() const {
    std::string out;
    for (const auto& [key, r] : tick_Forms)
        if (r->form && docked(r->form)) out += r->reg_str;
    return out;
}

BestFive_Tick* RtTick::get_BestFive(const std::string& id) {
    if (id.empty()) return nullptr;
    // find, unlike operator[], adds no empty entry for an unknown id. The table keeps ownership of
    // the result.
    auto it = bestFive.find(id);
    return it == bestFive.end() ? nullptr : it->second.get();
}

std::vector<int32_t> RtTick::keys_of(const std::map<int32_t, std::unique_ptr<Reg_Base>>& table) const {
    std::vector<int32_t> keys;
    keys.reserve(table.size());
    for (const auto& kv : table) keys.push_back(kv.first);
    return keys;
}

void RtTick::deliver_guarded(Reg_Base& r, NameValue* msg, const std::string& id) {
    // A form's fault never stops the delivery to the others.
    try {
        r.form->Update_Form(msg);
    } catch (const std::exception& e) {
        log(quote::local_time_ms() + " exception -- form_id= " + std::to_string(form_id(r.form)) + ", reg_str= " +
            r.reg_str + ", notify_id = " + id + "," + ", nV = " + msg->to_text() + " (" + e.what() + ")\n");
    } catch (...) {
        log(quote::local_time_ms() + " exception -- form_id= " + std::to_string(form_id(r.form)) +
            ", reg_str= " + r.reg_str + ", notify_id = " + id + "," + ", nV = " + msg->to_text() + "\n");
    }
}

// Walks go over the keys taken before the walk and look each one up again,
// so a form may register, unregister or be destroyed inside its
// Update_Form without breaking the walk.
void RtTick::notify(NameValue* msg, int code) {
    if (!msg) return;
    if (code == 0) {
        const std::string id = msg->id;
        for (int32_t key : routes_of(false, id)) {
            auto it = tick_Forms.find(key);
            if (it == tick_Forms.end() || !it->second->form) continue;
            Reg_Base& r = *it->second;
            // The routes hold the form's list as it was; only a list changed
            // during this walk needs the search.
            if ((!routesStale || holds_element(r.reg_str, id)) && on_top(r.form)) deliver_guarded(r, msg, id);
        }
        return;
    }
    if (code == 1) {
        const std::string w = msg->get("Wis_type");
        // The routes index stock ids only, so a ranking message walks the whole table and compares
        // the list name as a whole.
        for (int32_t key : keys_of(tick_Forms)) {
            auto it = tick_Forms.find(key);
            if (it == tick_Forms.end() || !it->second->form) continue;
            Reg_Base& r = *it->second;
            if (on_top(r.form) && r.wis_type == w) deliver_guarded(r, msg, w);
        }
        return;
    }
    if (code == 4) {
        // Only the forms that show this very id: "12330," is not 2330.
        const std::string id = msg->id.empty() ? msg->get("stock_id") : msg->id;
        // There is no on-top test here: a form in the background also has to drop its old data for
        // the id.
        for (int32_t key : keys_of(tick_Forms)) {
            auto it = tick_Forms.find(key);
            if (it == tick_Forms.end() || !it->second->form) continue;
            Reg_Base& r = *it->second;
            if (!holds_element(r.reg_str, id)) continue;
            // Set anew for each form, since they share one message and an earlier form may have
            // changed it.
            msg->set("data_type", "reset_data");
            try {
                log(quote::local_time_ms() + " reset_data, id= " + id +
                    ", form_id= " + std::to_string(form_id(r.form)) + "\n");
                r.form->Update_Form(msg);
            } catch (...) {
                write_file_text("log/Exception.log",
                                "<" + std::to_string(form_id(r.form)) + ">" + r.reg_str + ": " + id + ": " +
                                        msg->to_text() + "\r\n",
                                1);
            }
        }
        return;
    }
    const char* name = notice_name(code);
    if (!name) return;
    log(quote::local_time_ms() + " notify(), str= " + name + " ....\n");
    // These notices concern the connection or the market, so neither the id list nor the on-top
    // state is checked: code 9 reaches every form still registered as "DisConnect".
    for (int32_t key : keys_of(tick_Forms)) {
        auto it = tick_Forms.find(key);
        if (it == tick_Forms.end() || !it->second->form) continue;
        msg->set("data_type", name);
        deliver_guarded(*it->second, msg, name);
    }
}

void RtTick::notify_BF(NameValue* msg) {
    if (!msg) return;
    const std::string id = msg->id;
    // Uses the best-five routes, so a form registered only through reg gets nothing from here.
    for (int32_t key : routes_of(true, id)) {
        auto it = bestFive_Forms.find(key);
        if (it == bestFive_Forms.end() || !it->second->form) continue;
        Reg_Base& r = *it->second;
        if ((!routesStale || holds_element(r.reg_str, id)) && on_top(r.form)) deliver_guarded(r, msg, id);
    }
}
