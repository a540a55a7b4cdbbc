#pragma once
// Per-instrument records of the quote-road stores, reached by instrument id.
// Every trade goes through three stores with the same id, so the id is
// looked up once in a process-wide table of instrument numbers (the last id
// asked for is remembered) and each store keeps its records in an array by
// that number. The arrays own their records; a record keeps its address
// until it is erased or the map is cleared.
#include <memory>
#include <string>
#include <cstdint>
#include <utility>
#include <vector>

namespace stores {

// Instrument ids to small numbers, for the life of the process (ids are few:
// the day's instruments and series). GUI thread only, like the stores.
class InstrumentIndex {
public:
    static InstrumentIndex& instance();
    // -1 for an id never interned.
    int find(const std::string& id) const;
    int intern(const std::string& id);
    const std::string& name(int index) const { return names[static_cast<std::size_t>(index)]; }

private:
    void grow();
    std::size_t slot_of(const std::string& id, uint32_t hash) const;

    // Open addressing over small arrays that stay in cache: each slot holds
    // the id's hash and its number + 1 (0 for a free slot).
    std::vector<std::pair<uint32_t, int>> slots;
    std::vector<std::string> names;
    mutable std::string last_id;
    mutable int last_index = -1;
};

template <class T>
class IdMap {
public:
    T* find(const std::string& id) const
    {
        const int i = InstrumentIndex::instance().find(id);
        if (i < 0 || static_cast<std::size_t>(i) >= slots.size())
            return nullptr;
        return slots[static_cast<std::size_t>(i)].get();
    }
    // The record under the id, created (value-initialised) when absent.
    T& get_or_create(const std::string& id)
    {
        const std::size_t i = static_cast<std::size_t>(InstrumentIndex::instance().intern(id));
        if (i >= slots.size())
            slots.resize(i + 1);
        if (!slots[i]) {
            slots[i] = std::make_unique<T>();
            ++count;
        }
        return *slots[i];
    }
    bool erase(const std::string& id)
    {
        const int i = InstrumentIndex::instance().find(id);
        if (i < 0 || static_cast<std::size_t>(i) >= slots.size() || !slots[static_cast<std::size_t>(i)])
            return false;
        slots[static_cast<std::size_t>(i)].reset();
        --count;
        return true;
    }
    void clear()
    {
        slots.clear();
        count = 0;
    }
    std::size_t size() const { return count; }
    // fn(const std::string& id, T& record) for every record.
    template <class Fn>
    void for_each(Fn fn)
    {
        const InstrumentIndex& index = InstrumentIndex::instance();
        for (std::size_t i = 0; i < slots.size(); ++i)
            if (slots[i])
                fn(index.name(static_cast<int>(i)), *slots[i]);
    }

private:
    std::vector<std::unique_ptr<T>> slots;
    std::size_t count = 0;
};

} // namespace stores
