#pragma once
// Per-instrument records of the quote-road stores, reached by instrument id.
// Every trade goes through three stores with the same id, so the id is
// looked up once in a process-wide table of instrument numbers (the last id
// asked for is remembered) and each store keeps its records in an array by
// that number. The arrays own their records; a record keeps its address
// until it is erased or the map is cleared.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace stores {

// Instrument ids to small numbers, for the life of the process (ids are few:
// the day's instruments and series). GUI thread only, like the stores.
//
// Every trade asks for its id three times (once per store) and the ids of a
// day are nearly all under 16 bytes, so the lookup packs such an id into two
// machine words and compares words: no hashing loop, no call into the
// string library. Longer ids take a plain hash map.
class InstrumentIndex {
public:
    static InstrumentIndex& instance() {
        // Never destroyed: the stores that use it are singletons torn down
        // at exit after the program's own static objects.
        static InstrumentIndex* index = new InstrumentIndex();
        return *index;
    }
    // -1 for an id never interned.
    int find(const std::string& id) const {
        Key k;
        if (!pack(id, k)) return find_long(id);
        if (last_index >= 0 && k == last_key) return last_index;
        return find_packed(k);
    }
    int intern(const std::string& id) {
        Key k;
        if (!pack(id, k)) return intern_long(id);
        if (last_index >= 0 && k == last_key) return last_index;
        const int found = find_packed(k);
        return found >= 0 ? found : add_packed(k, id);
    }
    const std::string& name(int index) const { return names[static_cast<std::size_t>(index)]; }

private:
    // The bytes of an id of up to 15 bytes and its length; two ids have
    // the same key exactly when they are equal.
    struct Key {
        uint64_t lo = 0;
        uint64_t hi = 0;
        uint32_t size = 0;
        bool operator==(const Key& o) const { return lo == o.lo && hi == o.hi && size == o.size; }
    };
    struct Slot {
        Key key;
        int32_t number = 0;  // index + 1; 0 for a free slot
    };

    static bool pack(const std::string& id, Key& k) {
        const std::size_t n = id.size();
        const char* p = id.data();
        k.size = static_cast<uint32_t>(n);
        if (n >= 8) {
            if (n > 15) return false;
            // Two overlapping loads cover every byte; the length tells
            // where they overlap.
            std::memcpy(&k.lo, p, 8);
            std::memcpy(&k.hi, p + n - 8, 8);
        } else if (n >= 4) {
            uint32_t a, b;
            std::memcpy(&a, p, 4);
            std::memcpy(&b, p + n - 4, 4);
            k.lo = a | static_cast<uint64_t>(b) << 32;
            k.hi = 0;
        } else {
            k.lo = n == 0 ? 0
                          : static_cast<uint64_t>(static_cast<unsigned char>(p[0])) |
                                    static_cast<uint64_t>(static_cast<unsigned char>(p[n / 2])) << 8 |
                                    static_cast<uint64_t>(static_cast<unsigned char>(p[n - 1])) << 16;
            k.hi = 0;
        }
        return true;
    }
    static std::size_t hash_of(const Key& k) {
        uint64_t h = (k.lo ^ (k.hi * 0xC2B2AE3D27D4EB4Full) ^ k.size) * 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(h ^ (h >> 31));
    }

    int find_packed(const Key& k) const;
    int add_packed(const Key& k, const std::string& id);
    int find_long(const std::string& id) const;
    int intern_long(const std::string& id);
    void grow();

    // Open addressing over a power-of-two table of packed ids.
    std::vector<Slot> entries;
    std::size_t packed_count = 0;
    std::unordered_map<std::string, int> long_ids;
    std::vector<std::string> names;
    mutable Key last_key;
    mutable int last_index = -1;
};

template <class T>
class IdMap {
public:
    T* find(const std::string& id) const {
        const int i = InstrumentIndex::instance().find(id);
        if (i < 0 || static_cast<std::size_t>(i) >= entries.size()) return nullptr;
        Cell* cell = entries[static_cast<std::size_t>(i)].get();
        return cell ? &cell->value : nullptr;
    }
    // The record under the id, created (value-initialised) when absent.
    T& get_or_create(const std::string& id) {
        const std::size_t i = static_cast<std::size_t>(InstrumentIndex::instance().intern(id));
        if (i >= entries.size()) entries.resize(i + 1);
        if (!entries[i]) {
            entries[i] = std::make_unique<Cell>();
            ++count;
        }
        return entries[i]->value;
    }
    bool erase(const std::string& id) {
        const int i = InstrumentIndex::instance().find(id);
        if (i < 0 || static_cast<std::size_t>(i) >= entries.size() || !entries[static_cast<std::size_t>(i)])
            return false;
        entries[static_cast<std::size_t>(i)].reset();
        --count;
        return true;
    }
    void clear() {
        entries.clear();
        count = 0;
    }
    std::size_t size() const { return count; }
    // fn(const std::string& id, T& record) for every record.
    template <class Fn>
    void for_each(Fn fn) {
        const InstrumentIndex& index = InstrumentIndex::instance();
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i]) fn(index.name(static_cast<int>(i)), entries[i]->value);
    }

private:
    // Each record starts a cache line of its own, so that a small record
    // is one line and a trade reads no line shared with another stock.
    struct alignas(64) Cell {
        T value{};
    };
    std::vector<std::unique_ptr<Cell>> entries;
    std::size_t count = 0;
};

}  // namespace stores
