#pragma once
// The result records of one indicator computation, in one flat array by bar
// key: a lookup is an index, the array grows at either end (with room kept
// in front, so new newer bars cost no move of the older ones) and walking it
// goes from the newest record to the oldest, as an ordered map by key would.
// Keys without a record are empty slots that walks and lookups skip.
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

namespace chart {

template <class Record>
class ResultMap {
    using Slot = std::optional<Record>;

    template <class MapT, class RecT>
    class Iter {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using difference_type = std::ptrdiff_t;
        using value_type = std::pair<const int, RecT&>;
        using reference = value_type;
        struct pointer {
            value_type entry;
            const value_type* operator->() const { return &entry; }
        };

        Iter() = default;
        Iter(MapT* map, std::size_t index) : map_(map), index_(index) { skip_forward(); }

        reference operator*() const { return {key(), *map_->slots_[index_]}; }
        pointer operator->() const { return {**this}; }
        int key() const { return map_->origin_ + static_cast<int>(index_); }
        RecT& record() const { return *map_->slots_[index_]; }

        Iter& operator++() {
            ++index_;
            skip_forward();
            return *this;
        }
        Iter& operator--() {
            do --index_;
            while (!map_->slots_[index_]);
            return *this;
        }
        bool operator==(const Iter& other) const { return index_ == other.index_; }
        operator Iter<const ResultMap, const Record>() const { return {map_, index_}; }

    private:
        friend class ResultMap;
        void skip_forward() {
            while (index_ < map_->room_ && !map_->slots_[index_]) ++index_;
        }
        MapT* map_ = nullptr;
        std::size_t index_ = 0;
    };

public:
    using iterator = Iter<ResultMap, Record>;
    using const_iterator = Iter<const ResultMap, const Record>;

    // Empties the map and makes room for keys lo..hi without regrowing.
    void reset(int lo, int hi) {
        clear();
        if (hi < lo) return;
        origin_ = lo;
        slots_.resize(static_cast<std::size_t>(hi - lo) + 1);
        room_ = slots_.size();
        low_ = room_;
    }
    void clear() {
        slots_.clear();  // keeps the capacity for the next rebuild
        room_ = 0;
        count_ = 0;
        low_ = 0;
    }

    // Makes room for keys lo..hi, keeping the records already there when the
    // room is the same as before (a rebuild over the same bars then reuses
    // every record's storage); otherwise empties the map first.
    void reshape(int lo, int hi) {
        if (hi < lo) {
            clear();
            return;
        }
        const auto size = static_cast<std::size_t>(hi - lo) + 1;
        if (origin_ == lo && room_ == size) return;
        reset(lo, hi);
    }
    // The record under the key, a default one made when there is none.
    Record& engage(int key) {
        // Inside the room (a rebuild after reshape): no growth to consider.
        Slot* inside = find_slot(key);
        Slot& slot = inside ? *inside : slot_for(key);
        if (!slot) {
            const auto index = static_cast<std::size_t>(&slot - slots_.data());
            low_ = count_ == 0 ? index : std::min(low_, index);
            ++count_;
            slot.emplace();
        }
        return *slot;
    }

    // Puts the record under the key, replacing one there.
    Record& put(int key, Record record) {
        Slot& slot = slot_for(key);
        if (!slot) {
            const auto index = static_cast<std::size_t>(&slot - slots_.data());
            low_ = count_ == 0 ? index : std::min(low_, index);
            ++count_;
        }
        slot = std::move(record);
        return *slot;
    }
    bool erase(int key) {
        Slot* slot = find_slot(key);
        if (!slot || !*slot) return false;
        slot->reset();
        --count_;
        if (static_cast<std::size_t>(slot - slots_.data()) == low_) {
            while (low_ < room_ && !slots_[low_]) ++low_;
        }
        return true;
    }

    Record* find(int key) {
        const auto index = static_cast<std::size_t>(static_cast<long long>(key) - origin_);
        if (index >= room_) return nullptr;
        Slot& slot = slots_[index];
        return slot ? &*slot : nullptr;
    }
    const Record* find(int key) const { return const_cast<ResultMap*>(this)->find(key); }
    bool contains(int key) const { return find(key) != nullptr; }

    // The slot of a key inside the room (nullptr outside). The slots of
    // newer keys lie at lower addresses, one slot per key: a reader of a
    // run of keys that all hold records steps through them in place.
    const std::optional<Record>* slot_at(int key) const {
        const auto index = static_cast<std::size_t>(static_cast<long long>(key) - origin_);
        return index < room_ ? slots_.data() + index : nullptr;
    }

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    // Keys of the newest and the oldest record; only on a non-empty map.
    int newest_key() const { return begin().key(); }
    int oldest_key() const { return (--end()).key(); }

    iterator begin() { return {this, low_}; }
    iterator end() { return {this, room_}; }
    const_iterator begin() const { return {this, low_}; }
    const_iterator end() const { return {this, room_}; }
    // The first record with a key not below the given one.
    const_iterator lower_bound(int key) const {
        if (key <= origin_) return begin();
        const auto index = std::max(low_, static_cast<std::size_t>(key - origin_));
        return {this, std::min(index, room_)};
    }
    iterator lower_bound(int key) {
        if (key <= origin_) return begin();
        const auto index = std::max(low_, static_cast<std::size_t>(key - origin_));
        return {this, std::min(index, room_)};
    }

    // Calls f(key, record) for the record at `from` and every newer one,
    // older first: the walk of a compute pass, a plain loop over the slots.
    template <class F>
    void walk_to_newest(iterator from, F&& f) {
        Slot* const cells = slots_.data();
        for (std::size_t i = std::min(from.index_ + 1, room_); i-- > low_;)
            if (cells[i]) f(origin_ + static_cast<int>(i), *cells[i]);
    }
    template <class F>
    void walk_to_newest(const_iterator from, F&& f) const {
        const Slot* const cells = slots_.data();
        for (std::size_t i = std::min(from.index_ + 1, room_); i-- > low_;)
            if (cells[i]) f(origin_ + static_cast<int>(i), *cells[i]);
    }

private:
    Slot* find_slot(int key) {
        // One unsigned compare covers both ends (a key below origin_ wraps).
        const auto index = static_cast<std::size_t>(static_cast<long long>(key) - origin_);
        return index < room_ ? slots_.data() + index : nullptr;
    }
    Slot& slot_for(int key) {
        if (slots_.empty()) {
            origin_ = key;
            slots_.resize(1);
            room_ = 1;
            low_ = 1;
            return slots_[0];
        }
        if (key < origin_) {
            // Room in front for as many newer keys again as the map holds.
            const std::size_t need = static_cast<std::size_t>(origin_ - key);
            const std::size_t room = need + std::max<std::size_t>(16, slots_.size());
            std::vector<Slot> grown;
            grown.reserve(room + slots_.size());
            grown.resize(room);
            for (auto& s : slots_) grown.push_back(std::move(s));
            slots_ = std::move(grown);
            origin_ -= static_cast<int>(room);
            low_ += room;
        }
        const auto index = static_cast<std::size_t>(key - origin_);
        if (index >= slots_.size()) slots_.resize(index + 1);
        room_ = slots_.size();
        return slots_[index];
    }

    std::vector<Slot> slots_;
    std::size_t room_ = 0;  // slots_.size(), kept apart: lookups compare with it
    int origin_ = 0;        // key of slots_[0]
    std::size_t count_ = 0;
    std::size_t low_ = 0;  // index of the newest record; slots_.size() when none
};

}  // namespace chart
