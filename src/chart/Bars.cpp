#include "chart/Bars.h"

namespace chart {

Data_Base& BarMap::operator[](int key) {
    if (slots_.empty()) {
        first_ = key;
        slots_.emplace_back();
    } else if (key < first_) {
        slots_.insert(slots_.begin(), static_cast<std::size_t>(first_ - key), Slot{});
        first_ = key;
    } else if (key >= first_ + static_cast<int>(slots_.size())) {
        slots_.resize(static_cast<std::size_t>(key - first_) + 1);
    }
    Slot& slot = slots_[static_cast<std::size_t>(key - first_)];
    if (!slot) {
        slot.emplace();
        ++count_;
    }
    return *slot;
}

const Data_Base* BarMap::find(int key) const {
    if (slots_.empty() || key < first_ || key >= first_ + static_cast<int>(slots_.size())) return nullptr;
    const Slot& slot = slots_[static_cast<std::size_t>(key - first_)];
    return slot ? &*slot : nullptr;
}

Data_Base* BarMap::find(int key) { return const_cast<Data_Base*>(static_cast<const BarMap*>(this)->find(key)); }

bool BarMap::erase(int key) {
    if (!find(key)) return false;
    slots_[static_cast<std::size_t>(key - first_)].reset();
    --count_;
    // Trim empty ends so the array spans the present bars only.
    while (!slots_.empty() && !slots_.front()) {
        slots_.pop_front();
        ++first_;
    }
    while (!slots_.empty() && !slots_.back()) slots_.pop_back();
    if (slots_.empty()) first_ = 0;
    return true;
}

void BarMap::clear() {
    slots_.clear();
    first_ = 0;
    count_ = 0;
}

int BarMap::newest_key() const { return first_; }

int BarMap::oldest_key() const { return first_ + static_cast<int>(slots_.size()) - 1; }

BarMap::const_iterator BarMap::lower_bound(int key) const {
    if (slots_.empty() || key <= first_) return begin();
    if (key >= first_ + static_cast<int>(slots_.size())) return end();
    return {this, static_cast<std::size_t>(key - first_)};
}

}  // namespace chart
