/*
 * Changes and looks up bars in storage that pins may share. Adding a bar works in place, while
 * erase, clear and assignment leave shared storage to its pins. Every change keeps first_ as the
 * key of slot 0 and count_ as the number of filled slots.
 */
#include "chart/Bars.h"

namespace chart {

BarMap::BarMap(const BarMap& other)
        : store_(std::make_shared<Store>(*other.store_)), first_(other.first_), count_(other.count_) {}

BarMap::BarMap(BarMap&& other) : BarMap() { *this = std::move(other); }

BarMap& BarMap::operator=(const BarMap& other) {
    if (this != &other) {
        store_ = std::make_shared<Store>(*other.store_);
        first_ = other.first_;
        count_ = other.count_;
    }
    return *this;
}

BarMap& BarMap::operator=(BarMap&& other) {
    if (this != &other) {
        // The swap hands this map's old storage to other, whose clear() then empties it, or
        // replaces it if pinned.
        std::swap(store_, other.store_);
        first_ = other.first_;
        count_ = other.count_;
        other.clear();
    }
    return *this;
}

void BarMap::own_storage() {
    if (store_.use_count() > 1) store_ = std::make_shared<Store>(*store_);
}

Data_Base& BarMap::operator[](int key) {
    Slots& all = cells();
    if (all.empty()) {
        first_ = key;
        all.emplace_back();
    } else if (key < first_) {
        // With first_ 0 and key -2, two empty slots go in front and first_ becomes -2.
        all.insert(all.begin(), static_cast<std::size_t>(first_ - key), Slot{});
        first_ = key;
    } else if (key >= first_ + static_cast<int>(all.size())) {
        all.resize(static_cast<std::size_t>(key - first_) + 1);
    }
    Slot& slot = all[static_cast<std::size_t>(key - first_)];
    if (!slot) {
        slot.emplace();
        ++count_;
    }
    return *slot;
}

const Data_Base* BarMap::find(int key) const {
    const Slots& all = cells();
    if (all.empty() || key < first_ || key >= first_ + static_cast<int>(all.size())) return nullptr;
    const Slot& slot = all[static_cast<std::size_t>(key - first_)];
    return slot ? &*slot : nullptr;
}

Data_Base* BarMap::find(int key) { return const_cast<Data_Base*>(static_cast<const BarMap*>(this)->find(key)); }

bool BarMap::erase(int key) {
    if (!find(key)) return false;
    // Must come before cells(), because it may replace store_; a missing key has already returned
    // without a copy.
    own_storage();
    Slots& all = cells();
    all[static_cast<std::size_t>(key - first_)].reset();
    --count_;
    // Trim empty ends so the array spans the present bars only.
    while (!all.empty() && !all.front()) {
        all.pop_front();
        ++first_;
    }
    while (!all.empty() && !all.back()) all.pop_back();
    if (all.empty()) first_ = 0;
    return true;
}

void BarMap::clear() {
    if (store_.use_count() > 1)
        store_ = std::make_shared<Store>();
    else
        cells().clear();
    first_ = 0;
    count_ = 0;
}

// The end slots are filled on a non-empty map: operator[] fills the slot it grows to and erase
// trims empty ends.
int BarMap::newest_key() const { return first_; }

int BarMap::oldest_key() const { return first_ + static_cast<int>(cells().size()) - 1; }

BarMap::const_iterator BarMap::lower_bound(int key) const {
    const Slots& all = cells();
    if (all.empty() || key <= first_) return begin();
    if (key >= first_ + static_cast<int>(all.size())) return end();
    // This slot may be a gap; the iterator's constructor then skips to the next present bar.
    return {this, static_cast<std::size_t>(key - first_)};
}

}  // namespace chart
