#pragma once
// One bar of one stock over one period, and the map of a period's bars that
// the chart host fills and every chart reads. Smaller keys are newer bars:
// day, week and month maps count 1, 2, 3 ... from the newest completed bar
// with today's bar under 0; today's new minute bars take -1, -2, ...
//
// BarMap keeps its bars in one flat array indexed by key - lowest key, so a
// lookup is an index and the map grows at either end without moving the
// bars' keys. As in an ordered map, a reference to a bar stays valid while
// other bars are added (the array is a deque grown only at its ends), so
// `map[-1] = map[0]` is safe. Walking it goes from the newest bar to the
// oldest, as an ordered map by key would.
//
// A reader that keeps pointers to bars past later changes of the map (an
// indicator's records) holds a pin() of the storage: while pinned, a clear,
// an assignment or an erase leaves the pinned bars alive and untouched
// (the map moves on to storage of its own), so such a pointer always reads
// a whole bar, the one it was taken from or a later write to it in place.
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace chart {

struct Data_Base {
    std::int32_t seq = 0;
    std::string Date;  // "yyyy/mm/dd"; empty marks a placeholder bar
    std::string Time;  // "hh:mm" on minute bars, last trade's time on today's bar
    double Open = 0;
    double High = 0;
    double Low = 0;
    double Close = 0;
    double Change = 0;
    double tQ = 0;
    // Dealers, investment trusts, foreign investors: bought, sold, holdings.
    std::array<std::int32_t, 9> Hold{};
    double MarginBal = 0;
    std::int32_t ShortBal = 0;
};

class BarMap {
    using Slot = std::optional<Data_Base>;
    using Slots = std::deque<Slot>;
    struct Store {
        Slots cells;
    };

    // Walks the slots with the deque's own iterator beside the index, so a
    // step costs a pointer move rather than an indexed lookup.
    template <class MapT, class BarT>
    class Iter {
        using SlotIt = std::conditional_t<std::is_const_v<MapT>, Slots::const_iterator, Slots::iterator>;

    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using difference_type = std::ptrdiff_t;
        using value_type = std::pair<const int, BarT&>;
        using reference = value_type;
        struct pointer {
            value_type entry;
            const value_type* operator->() const { return &entry; }
        };

        Iter() = default;
        Iter(MapT* map, std::size_t index)
                : map_(map), index_(index), it_(map->cells().begin() + static_cast<difference_type>(index)) {
            skip_forward();
        }

        reference operator*() const { return {key(), **it_}; }
        pointer operator->() const { return {**this}; }
        int key() const { return map_->first_ + static_cast<int>(index_); }

        Iter& operator++() {
            ++index_;
            ++it_;
            skip_forward();
            return *this;
        }
        Iter operator++(int) {
            Iter old = *this;
            ++*this;
            return old;
        }
        Iter& operator--() {
            do {
                --index_;
                --it_;
            } while (!*it_);
            return *this;
        }
        Iter operator--(int) {
            Iter old = *this;
            --*this;
            return old;
        }
        bool operator==(const Iter& other) const { return index_ == other.index_; }

        // A mutable iterator converts to a read-only one.
        operator Iter<const BarMap, const Data_Base>() const { return {map_, index_}; }

    private:
        void skip_forward() {
            const std::size_t size = map_->cells().size();
            while (index_ < size && !*it_) {
                ++index_;
                ++it_;
            }
        }
        MapT* map_ = nullptr;
        std::size_t index_ = 0;
        SlotIt it_{};
    };

public:
    BarMap() = default;
    // Copies hold bars of their own; a moved-from map is empty.
    BarMap(const BarMap& other);
    BarMap(BarMap&& other);
    BarMap& operator=(const BarMap& other);
    BarMap& operator=(BarMap&& other);
    ~BarMap() = default;

    using iterator = Iter<BarMap, Data_Base>;
    using const_iterator = Iter<const BarMap, const Data_Base>;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    // The bar under the key, a default bar inserted when there is none:
    // writers create or update bars this way, readers use find.
    Data_Base& operator[](int key);

    // The bar under the key, or nullptr.
    const Data_Base* find(int key) const;
    Data_Base* find(int key);
    bool contains(int key) const { return find(key) != nullptr; }

    // Removes the bar under the key; false when there was none.
    bool erase(int key);
    void clear();

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }

    // Keys of the newest and the oldest bar; only on a non-empty map.
    int newest_key() const;
    int oldest_key() const;

    iterator begin() { return {this, 0}; }
    iterator end() { return {this, cells().size()}; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, cells().size()}; }
    reverse_iterator rbegin() { return reverse_iterator(end()); }
    reverse_iterator rend() { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

    // The first bar with a key not below the given one (begin() .. end()).
    const_iterator lower_bound(int key) const;

    // Calls f(key, bar) for every key from the newest to the oldest one,
    // bar nullptr where the key holds no bar: a plain walk of the array for
    // readers that visit every bar (cheaper than stepping an iterator).
    template <class F>
    void for_each_slot(F&& f) const {
        int key = first_;
        for (const Slot& slot : cells()) {
            f(key, slot ? &*slot : nullptr);
            ++key;
        }
    }

    // Keeps the present bars' storage alive (see above).
    std::shared_ptr<const void> pin() const { return store_; }

private:
    Slots& cells() { return store_->cells; }
    const Slots& cells() const { return store_->cells; }
    // Storage no pin shares, before a change that destroys bars.
    void own_storage();

    std::shared_ptr<Store> store_ = std::make_shared<Store>();
    int first_ = 0;  // key of cells()[0]
    std::size_t count_ = 0;
};

// What a chart compares to decide how much to redraw: a new generation
// (a new load, period or kind switch, minute rebuild or clear) means a full
// refresh; a new bar_seq within one generation means the newest bars moved.
struct BarSerial {
    std::uint32_t generation = 0;
    std::uint32_t bar_seq = 0;
    bool operator==(const BarSerial&) const = default;
};

}  // namespace chart
