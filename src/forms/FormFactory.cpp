#include "forms/FormFactory.h"

#include <cstdio>

bool FormFactory::register_form(int id, FormCreator creator, const std::string& caption, const std::string& name) {
    names[id] = name;
    captions[id] = caption;
    return creators.emplace(id, std::move(creator)).second;
}

LumoraForm* FormFactory::create_form(int id, TComponent* owner, TPanel* host, bool flag) {
    auto it = creators.find(id);
    if (it == creators.end() || !it->second) return nullptr;
    return it->second(owner, host, flag);
}

std::string FormFactory::get_caption(int id) const {
    auto it = captions.find(id);
    return it == captions.end() ? std::string() : it->second;
}

std::string FormFactory::get_name(int id) const {
    auto it = names.find(id);
    return it == names.end() ? std::string() : it->second;
}

int FormFactory::get_id(const std::string& name) const {
    for (const auto& [id, n] : names) {
        if (n == name) return id;
    }
    return -1;
}

std::string FormFactory::get_form_list(int category, int group) const {
    const int low = category * 1000 + group * 100;
    const int high = category * 1000 + (group + 1) * 100;
    std::string list;
    for (auto it = creators.lower_bound(low); it != creators.end() && it->first < high; ++it) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%04d", it->first);
        list += std::string(digits) + "," + get_caption(it->first) + "," + get_name(it->first) + ",";
    }
    return list;
}
