#include "chart/Bars.h"

#include <algorithm>

namespace chart {

Data_Base& BarMap::operator[](int key) {
    if (count_ == 0) {
        slots_.assign(1, Slot{});
        base_ = key;
        lo_ = 0;
        hi_ = 1;
    }
    long index = static_cast<long>(key) - base_;
    if (index < 0) {
        // Room at the front for as many bars again as the map holds, so a
        // run of newer bars moves the array once per doubling.
        const std::size_t extra = std::max(static_cast<std::size_t>(-index), slots_.size());
        Slots grown(extra + slots_.size());
        std::move(slots_.begin() + static_cast<std::ptrdiff_t>(lo_), slots_.begin() + static_cast<std::ptrdiff_t>(hi_),
                  grown.begin() + static_cast<std::ptrdiff_t>(extra + lo_));
        slots_.swap(grown);
        base_ -= static_cast<int>(extra);
        lo_ += extra;
        hi_ += extra;
        index += static_cast<long>(extra);
    } else if (static_cast<std::size_t>(index) >= slots_.size()) {
        slots_.resize(static_cast<std::size_t>(index) + 1);
    }
    const auto i = static_cast<std::size_t>(index);
    lo_ = std::min(lo_, i);
    hi_ = std::max(hi_, i + 1);
    Slot& slot = slots_[i];
    if (!slot) {
        slot.emplace();
        ++count_;
    }
    return *slot;
}

const Data_Base* BarMap::find(int key) const {
    const long index = static_cast<long>(key) - base_;
    if (count_ == 0 || index < static_cast<long>(lo_) || index >= static_cast<long>(hi_)) return nullptr;
    const Slot& slot = slots_[static_cast<std::size_t>(index)];
    return slot ? &*slot : nullptr;
}

Data_Base* BarMap::find(int key) { return const_cast<Data_Base*>(static_cast<const BarMap*>(this)->find(key)); }

bool BarMap::erase(int key) {
    if (!find(key)) return false;
    slots_[static_cast<std::size_t>(key - base_)].reset();
    if (--count_ == 0) {
        clear();
        return true;
    }
    // The span keeps to the present bars.
    while (!slots_[lo_]) ++lo_;
    while (!slots_[hi_ - 1]) --hi_;
    return true;
}

void BarMap::clear() {
    slots_.clear();
    base_ = 0;
    lo_ = hi_ = 0;
    count_ = 0;
}

int BarMap::newest_key() const { return base_ + static_cast<int>(lo_); }

int BarMap::oldest_key() const { return base_ + static_cast<int>(hi_) - 1; }

BarMap::const_iterator BarMap::lower_bound(int key) const {
    const long index = static_cast<long>(key) - base_;
    if (count_ == 0 || index <= static_cast<long>(lo_)) return begin();
    if (index >= static_cast<long>(hi_)) return end();
    return {this, static_cast<std::size_t>(index)};
}

}  // namespace chart
