#include "forms/FormManager.h"

#include <vector>

#include "core/Helpers.h"
#include "forms/FormFactory.h"
#include "forms/LumoraForm.h"
#include "platform/Files.h"
#include "platform/SysUtils.h"
#include "platform/Threads.h"
#include "platform/Wait.h"

namespace {

const char* const kLog = "log/reg_formM.log";

std::string hms() { return FormatDateTime("hh:nn:ss", Now()); }

void log_exception(const std::string& where, int form_id) {
    ForceDirectories(platform::path_under_base("log"));
    write_file_text("log/Exception.log",
                    FormatDateTime("yyyy/mm/dd", Now()) + "  " + hms() + " " + where + " : " + std::to_string(form_id) +
                            " try ..catch .. \r\n",
                    1);
}

// Waits while the event loop keeps running, as after a failed creation.
void pause_with_messages(int times, int ms) { platform::wait_serving_events(times * ms); }

}  // namespace

FormManager::FormManager() {
    log_open = ForceDirectories(platform::path_under_base("log"));
    log("\r\n" + FormatDateTime("yyyy/mm/dd", Now()) + " " + hms() + " ========= begin ============= \r\n");
    onTopLost.set("data_type", "is_ontop_false");
}

FormManager::~FormManager() {
    // The forms outlive the manager only at the very end of the process;
    // their records of this registry go with it.
    std::lock_guard<std::mutex> guard(registry_lock);
    for (auto& [seq, entry] : registry) {
        if (entry.form) entry.form->remove_registry_record(this);
    }
}

void FormManager::log(const std::string& line) {
    if (log_open) write_file_text(kLog, line, 1);
}

LumoraForm* FormManager::reg(int form_id, TPanel* host) {
    LumoraForm* form = nullptr;
    for (int attempt = 0; attempt < 3 && !form; ++attempt) {
        try {
            form = MyFormFactory::instance()->create_form(form_id, Application, host, false);
            // OnCreate before the page hands the form its settings.
            if (form) form->AfterConstruction();
            if (form && host) {
                int seq = 0;
                {
                    std::lock_guard<std::mutex> guard(registry_lock);
                    seq = next_seq++;
                    registry[seq] = Form_Base{seq, form_id, form, host};
                }
                form->add_registry_record(this,
                                          [this](IFormBase* gone) { remove_entry(static_cast<LumoraForm*>(gone)); });
                log(hms() + " ___reg, form_id= " + std::to_string(form_id) + ", seq= " + std::to_string(seq) +
                    ", cnt= " + std::to_string(attempt) + "\r\n");
                form->pagePanel = forms::find_page_panel(host);
                break;
            }
            const char* why = !form && !host ? ", tForm && P is null " : !form ? ", tForm is null " : ", P is null ";
            log(hms() + " ___reg, form_id= " + std::to_string(form_id) + why + "\r\n");
            if (form) break;  // a free-standing window, unregistered
        } catch (...) {
            form = nullptr;
            pause_with_messages(20, 25);
            log(hms() + " try ... catch, form_id= " + std::to_string(form_id) + ", cnt= " + std::to_string(attempt) +
                "\r\n");
            for (int i = 0; i < 3; ++i) pause_with_messages(20, 20);
        }
    }
    return form;
}

std::pair<int, int> FormManager::remove_entry(LumoraForm* form) {
    std::lock_guard<std::mutex> guard(registry_lock);
    if (rclick_form == form) rclick_form = nullptr;
    for (auto it = registry.begin(); it != registry.end(); ++it) {
        if (it->second.form == form) {
            std::pair<int, int> found{it->first, it->second.form_id};
            registry.erase(it);
            if (registry.empty()) {
                next_seq = 0;
                rclick_form = nullptr;
            }
            return found;
        }
    }
    return {-1, -1};
}

void FormManager::un_reg(LumoraForm* form) {
    if (!form) return;
    const auto [seq, form_id] = remove_entry(form);
    form->remove_registry_record(this);
    const int result = seq >= 0 ? 0 : -100;
    log(hms() + " un_reg, form_id= " + std::to_string(form_id) + ", seq= " + std::to_string(seq) +
        ", retU= " + std::to_string(result) + "\r\n");
    if (!form->closing_through_close()) {
        try {
            form->Free();
        } catch (...) {
            log(hms() + " delete form try...catch : " + std::to_string(form_id) + ", seq= " + std::to_string(seq) +
                "\r\n");
        }
    }
    if (count() == 0) {
        registry_emptied();
        log(hms() + " 0000000 empty 000000\r\n\r\n");
    }
}

void FormManager::registry_emptied() {
    std::lock_guard<std::mutex> guard(registry_lock);
    next_seq = 0;
    rclick_form = nullptr;
}

int FormManager::count() const {
    std::lock_guard<std::mutex> guard(registry_lock);
    return static_cast<int>(registry.size());
}

void FormManager::for_each_form(const std::function<void(LumoraForm*, int form_id)>& fn) {
    std::vector<int> seqs;
    {
        std::lock_guard<std::mutex> guard(registry_lock);
        for (const auto& entry : registry) seqs.push_back(entry.first);
    }
    for (int seq : seqs) {
        LumoraForm* form = nullptr;
        int form_id = -1;
        {
            // Looked up again: an earlier form may have closed this one.
            std::lock_guard<std::mutex> guard(registry_lock);
            auto it = registry.find(seq);
            if (it == registry.end()) continue;
            form = it->second.form;
            form_id = it->second.form_id;
        }
        if (form) fn(form, form_id);
    }
}

void FormManager::notify_all_form(NameValue* msg) {
    for_each_form([&](LumoraForm* form, int form_id) {
        try {
            form->Update_Form(msg);
        } catch (...) {
            log_exception("notify_all_form", form_id);
        }
    });
}

void FormManager::set_current_panel(TPanel* page_panel) {
    int on_top = 0;
    for_each_form([&](LumoraForm* form, int form_id) {
        if (form->pagePanel && page_panel && form->pagePanel == page_panel) {
            const bool was_behind = !form->isOnTop;
            form->isOnTop = true;
            ++on_top;
            try {
                log(FormatDateTime("hh:nn:ss.z", Now()) + " isOnTop, form_id = " + std::to_string(form_id) + "\r\n");
            } catch (...) {
                log_exception("set_current_panel", form_id);
            }
            if (!was_behind) return;
            try {
                form->back_on_top();
            } catch (...) {
                log_exception("set_current_panel", form_id);
            }
            return;
        }
        // A form that throws is logged; the page switch goes on.
        if (form->isOnTop) {
            try {
                form->Update_Form(&onTopLost);
            } catch (...) {
                log_exception("set_current_panel", form_id);
            }
        }
        form->isOnTop = false;
    });
    log(hms() + " set_current_panel, cnt= " + std::to_string(on_top) + "\r\n");
}

const Form_Base* FormManager::entry_of(const LumoraForm* form) const {
    if (!form) return nullptr;
    for (const auto& entry : registry) {
        if (entry.second.form == form) return &entry.second;
    }
    return nullptr;
}

Form_Base* FormManager::entry_of(const LumoraForm* form) {
    return const_cast<Form_Base*>(static_cast<const FormManager*>(this)->entry_of(form));
}

int FormManager::get_form_id(const LumoraForm* form) const {
    std::lock_guard<std::mutex> guard(registry_lock);
    const Form_Base* entry = entry_of(form);
    return entry ? entry->form_id : -1;
}

int FormManager::get_seq(const LumoraForm* form) const {
    std::lock_guard<std::mutex> guard(registry_lock);
    const Form_Base* entry = entry_of(form);
    return entry ? entry->seq : -1;
}

LumoraForm* FormManager::find_form(int form_id, int& seq, bool include_docked) const {
    if (form_id < 0) return nullptr;
    std::lock_guard<std::mutex> guard(registry_lock);
    for (const auto& [number, entry] : registry) {
        if (!entry.form || entry.form_id != form_id || number <= seq) continue;
        if (include_docked) {
            seq = number;
            return entry.form;
        }
        return entry.panel ? nullptr : entry.form;
    }
    return nullptr;
}

LumoraForm* FormManager::take_rclick_form() {
    std::lock_guard<std::mutex> guard(registry_lock);
    LumoraForm* form = rclick_form;
    rclick_form = nullptr;
    return form;
}
