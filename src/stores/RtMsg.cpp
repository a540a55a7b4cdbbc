#include "stores/RtMsg.h"

#include <vector>

#include "core/Helpers.h"
#include "platform/Files.h"
#include "stores/StoreLog.h"

namespace stores {

std::string xml_escape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace stores

namespace {

// Characters from..to (1-based, inclusive) of text; what is there when the
// range runs past its end.
std::string chars(const std::string& text, std::size_t from, std::size_t to = std::string::npos) {
    if (from > text.size()) return {};
    const std::size_t start = from - 1;
    const std::size_t count = to == std::string::npos ? std::string::npos : to - start;
    return text.substr(start, count);
}

}  // namespace

RtMsg::~RtMsg() {
    for (const auto& entry : allFormMap) entry.second->remove_registry_record(this);
}

void RtMsg::reg_form(IFormBase* form) {
    if (form == nullptr) return;
    std::lock_guard<std::mutex> guard(map_lock);
    for (const auto& entry : allFormMap) {
        if (entry.second == form) return;
    }
    allFormMap.emplace(++lastNo, form);
    form->add_registry_record(this, [this](IFormBase* gone) { unreg_form(gone); });
}

void RtMsg::unreg_form(IFormBase* form) {
    if (form == nullptr) return;
    std::lock_guard<std::mutex> guard(map_lock);
    for (auto it = allFormMap.begin(); it != allFormMap.end(); ++it) {
        if (it->second == form) {
            allFormMap.erase(it);
            form->remove_registry_record(this);
            return;
        }
    }
}

std::size_t RtMsg::form_count() const {
    std::lock_guard<std::mutex> guard(map_lock);
    return allFormMap.size();
}

void RtMsg::add_msg(const std::string& text, int type) {
    if (text.empty() || type < 1 || type > 4) return;
    ForceDirectories(stores::base_path("log"));
    // "^^" separates the pairs of the log: a "^" of the notice itself is
    // written as "＾", so that no notice shifts the pairs after it.
    write_file_text(stores::base_path("log/rt_msg.log"),
                    replace_text_big5(text, "^", "＾", 0) + "^^" + std::to_string(type) + "^^", 1);
    Notify(text, type);

    // The notice texts come from the servers and the order book; escaped so
    // that the file stays well-formed whatever they hold.
    std::string xml;
    if (type == 1) {
        xml = "<date>" + stores::xml_escape(chars(text, 1, 10)) + "</date>\r\n" + "<time>" +
              stores::xml_escape(chars(text, 11, 18)) + "</time>\r\n" + "<msg>" + stores::xml_escape(chars(text, 19)) +
              "</msg>\r\n";
    } else if (type == 2) {
        const std::size_t comma = text.find(',');
        const std::string time = comma == std::string::npos ? std::string() : text.substr(0, comma);
        // The message starts two characters after the comma (past the
        // separating blank); without a comma, at the second character.
        const std::size_t from = (comma == std::string::npos ? 0 : comma + 1) + 1;
        const std::string msg = from < text.size() ? text.substr(from) : std::string();
        xml = "<time>" + stores::xml_escape(time) + "</time>\r\n" + "<msg>" + stores::xml_escape(msg) + "</msg>\r\n";
    }
    if (!xml.empty()) write_file_text(stores::base_path("log/rt_msg.xml"), xml, 1);
}

void RtMsg::Notify(const std::string& text, int type) {
    if (text.empty()) return;
    // A form may unregister itself while it is notified: walk a copy.
    std::vector<IFormBase*> forms;
    {
        std::lock_guard<std::mutex> guard(map_lock);
        for (const auto& entry : allFormMap)
            if (entry.second) forms.push_back(entry.second);
    }
    for (IFormBase* form : forms) {
        {
            // A form notified earlier may have closed (and unregistered)
            // another one.
            std::lock_guard<std::mutex> guard(map_lock);
            bool still = false;
            for (const auto& entry : allFormMap) still = still || entry.second == form;
            if (!still) continue;
        }
        noticeNV.set("msg", text);
        noticeNV.set("data_type", "RtMsg");
        noticeNV.set("act", std::to_string(type));
        try {
            form->Update_Form(&noticeNV);
        } catch (...) {
            write_file_text(stores::base_path("log/rt_msg.log"), stores::local_hms() + " Notify ... try..catch() \r\n",
                            1);
            if (hide_form) hide_form(form);
        }
    }
}
