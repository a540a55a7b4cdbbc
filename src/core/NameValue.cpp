#include "core/NameValue.h"

NameValue::NameValue() = default;

NameValue::~NameValue() {
    // What data and data2 point to belongs to someone else.
    data = nullptr;
    data2 = nullptr;
}

NameValue::NameValue(const NameValue& other) : pairs(other.pairs), data(other.data), data2(other.data2), id(other.id) {}

NameValue& NameValue::operator=(const NameValue& other) {
    if (this != &other) {
        pairs = other.pairs;
        data = other.data;
        data2 = other.data2;
        id = other.id;
        if (pair_list) pair_list->clear();
    }
    return *this;
}

void NameValue::set(const std::string& name, const std::string& value) {
    if (name.empty()) return;
    pairs[name] = value;
}

std::string NameValue::get(const std::string& name) const {
    if (name.empty()) return {};
    auto it = pairs.find(name);
    return it == pairs.end() ? std::string() : it->second;
}

std::string NameValue::to_text() const {
    std::string out;
    for (const auto& [name, value] : pairs) {
        out += name;
        out += '=';
        out += value;
        out += ", ";
    }
    return out;
}

void NameValue::copy_to(NameValue& target) const {
    if (&target == this) return;
    for (const auto& [name, value] : pairs) target.set(name, value);
}

void NameValue::copy_to(NameValue* target) const {
    if (target) copy_to(*target);
}

NameValueList* NameValue::get_list() {
    if (!pair_list) pair_list = std::make_unique<NameValueList>();
    pair_list->clear();
    pair_list->reserve(pairs.size());
    for (const auto& [name, value] : pairs) pair_list->push_back({name, value});
    return pair_list.get();
}

void NameValue::clear_list() {
    if (pair_list) pair_list->clear();
}
