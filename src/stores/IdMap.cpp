#include "stores/IdMap.h"

namespace stores {

namespace {

uint32_t hash_id(const std::string& id)
{
    // FNV-1a: ids are a few bytes long.
    uint32_t h = 2166136261u;
    for (unsigned char c : id) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

} // namespace

InstrumentIndex& InstrumentIndex::instance()
{
    // Never destroyed: the stores that use it are singletons torn down at
    // exit after the program's own static objects.
    static InstrumentIndex* index = new InstrumentIndex();
    return *index;
}

std::size_t InstrumentIndex::slot_of(const std::string& id, uint32_t hash) const
{
    const std::size_t mask = slots.size() - 1;
    std::size_t i = hash & mask;
    while (slots[i].second != 0) {
        if (slots[i].first == hash && names[static_cast<std::size_t>(slots[i].second - 1)] == id)
            return i;
        i = (i + 1) & mask;
    }
    return i;
}

int InstrumentIndex::find(const std::string& id) const
{
    if (last_index >= 0 && id == last_id)
        return last_index;
    if (slots.empty())
        return -1;
    const std::size_t i = slot_of(id, hash_id(id));
    if (slots[i].second == 0)
        return -1;
    last_id = id;
    last_index = slots[i].second - 1;
    return last_index;
}

void InstrumentIndex::grow()
{
    std::vector<std::pair<uint32_t, int>> old;
    old.swap(slots);
    slots.assign(old.empty() ? 4096 : old.size() * 2, {0, 0});
    for (const auto& slot : old) {
        if (slot.second == 0)
            continue;
        std::size_t i = slot.first & (slots.size() - 1);
        while (slots[i].second != 0)
            i = (i + 1) & (slots.size() - 1);
        slots[i] = slot;
    }
}

int InstrumentIndex::intern(const std::string& id)
{
    const int found = find(id);
    if (found >= 0)
        return found;
    if ((names.size() + 1) * 2 > slots.size())
        grow();
    const uint32_t hash = hash_id(id);
    const std::size_t i = slot_of(id, hash);
    const int index = static_cast<int>(names.size());
    names.push_back(id);
    slots[i] = {hash, index + 1};
    last_id = id;
    last_index = index;
    return index;
}

} // namespace stores
