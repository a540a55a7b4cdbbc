/*
 * Probing, insertion and growth for the process-wide id table. Packed and long ids live in
 * separate tables but both take the next position in names as their index, so they share one run
 * of numbers, and growing moves slots without changing an index.
 */
#include "stores/IdMap.h"

namespace stores {

int InstrumentIndex::find_packed(const Key& k) const {
    if (entries.empty()) return -1;
    const std::size_t mask = entries.size() - 1;
    for (std::size_t i = hash_of(k) & mask;; i = (i + 1) & mask) {
        const Slot& slot = entries[i];
        if (slot.number == 0) return -1;
        if (slot.key == k) {
            last_key = k;
            last_index = slot.number - 1;
            return last_index;
        }
    }
}

void InstrumentIndex::grow() {
    std::vector<Slot> old;
    old.swap(entries);
    entries.assign(old.empty() ? 4096 : old.size() * 2, Slot());
    const std::size_t mask = entries.size() - 1;
    for (const Slot& slot : old) {
        if (slot.number == 0) continue;
        std::size_t i = hash_of(slot.key) & mask;
        while (entries[i].number != 0) i = (i + 1) & mask;
        entries[i] = slot;
    }
}

int InstrumentIndex::add_packed(const Key& k, const std::string& id) {
    // Growing before the table is more than half full keeps free slots, which end the probe loops:
    // with 4096 slots, the 2049th id doubles it.
    if ((packed_count + 1) * 2 > entries.size()) grow();
    const std::size_t mask = entries.size() - 1;
    std::size_t i = hash_of(k) & mask;
    while (entries[i].number != 0) i = (i + 1) & mask;
    const int index = static_cast<int>(names.size());
    names.push_back(id);
    entries[i].key = k;
    entries[i].number = index + 1;
    ++packed_count;
    last_key = k;
    last_index = index;
    return index;
}

int InstrumentIndex::find_long(const std::string& id) const {
    auto it = long_ids.find(id);
    return it == long_ids.end() ? -1 : it->second;
}

int InstrumentIndex::intern_long(const std::string& id) {
    // The next index is used only when the id is new; otherwise the stored one stays.
    auto [it, added] = long_ids.try_emplace(id, static_cast<int>(names.size()));
    if (added) names.push_back(id);
    return it->second;
}

}  // namespace stores
