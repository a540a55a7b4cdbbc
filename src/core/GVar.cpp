#include "core/GVar.h"

GVar::GVar() = default;
GVar::~GVar() = default;

void GVar::set(const std::string& key, const std::string& value) {
    if (key.empty()) return;
    std::lock_guard<std::mutex> guard(lock);
    values.set(key, value);
}

std::string GVar::get(const std::string& key) const {
    if (key.empty()) return {};
    std::lock_guard<std::mutex> guard(lock);
    return values.get(key);
}
