#include "core/NameValue.h"

#include <algorithm>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace nv {

namespace {

// The names of every thread, kept for the life of the program: the records
// point at them. Never destroyed, so records freed at exit still find them.
struct NamePool {
    std::mutex lock;
    std::unordered_set<std::string> names;
};

NamePool& pool() {
    static NamePool* p = new NamePool;
    return *p;
}

// Byte order of the names (unsigned bytes, a prefix first). Names are
// short: a plain loop beats a call to memcmp.
int compare(const std::string& a, const std::string& b) {
    const auto* x = reinterpret_cast<const unsigned char*>(a.data());
    const auto* y = reinterpret_cast<const unsigned char*>(b.data());
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i)
        if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

bool before(const std::string& a, const std::string& b) { return compare(a, b) < 0; }

}  // namespace

bool view_before(std::string_view a, std::string_view b) {
    const auto* x = reinterpret_cast<const unsigned char*>(a.data());
    const auto* y = reinterpret_cast<const unsigned char*>(b.data());
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i)
        if (x[i] != y[i]) return x[i] < y[i];
    return a.size() < b.size();
}

namespace {

// The pair of the name, or where it would go (found false).
template <class P>
P* search(P* first, std::size_t count, const std::string& name, bool* found) {
    std::size_t lo = 0, hi = count;
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        const int c = compare(*first[mid].name_, name);
        if (c < 0) {
            lo = mid + 1;
        } else if (c > 0) {
            hi = mid;
        } else {
            *found = true;
            return first + mid;
        }
    }
    *found = false;
    return first + lo;
}

const Pair* lookup(const Pairs& pairs, const std::string& name) {
    bool found;
    const Pair* p = search(pairs.data(), pairs.size(), name, &found);
    return found ? p : nullptr;
}

}  // namespace

const std::string* intern(std::string_view name) {
    // Most names come from the same few texts in the program (literals):
    // the last name met at an address is tried first, its text compared.
    struct Recent {
        const char* at;
        const std::string* kept;
    };
    thread_local Recent recent[128] = {};
    Recent& r = recent[((reinterpret_cast<std::uintptr_t>(name.data()) >> 3) ^ name.size()) & 127];
    if (r.at == name.data() && r.kept && *r.kept == name) return r.kept;
    // Each thread keeps the names it has met, so a name is looked up under
    // the pool's lock once a thread.
    thread_local std::unordered_map<std::string_view, const std::string*> seen;
    auto it = seen.find(name);
    if (it != seen.end()) {
        r = {name.data(), it->second};
        return it->second;
    }
    NamePool& p = pool();
    const std::string* kept;
    {
        std::lock_guard<std::mutex> g(p.lock);
        kept = &*p.names.emplace(name).first;
    }
    seen.emplace(std::string_view(*kept), kept);
    r = {name.data(), kept};
    return kept;
}

// The names of a list of pairs to set (NameValue::set_all), interned, and
// the places of the list in name order, each name once (its last place).
struct Layout {
    bool used = false;
    std::vector<const char*> at;            // where each name's text lies
    std::vector<const std::string*> names;  // null for an empty name
    std::vector<std::size_t> order;
};

const Layout& layout_of(const std::vector<std::pair<std::string_view, std::string>>& pairs) {
    // A caller's lists (the rows of one kind of reply) come with the same
    // names in the same order each time: the last few layouts are kept, a
    // list matching one when every name is at the same address and reads
    // the same.
    constexpr std::size_t kKept = 8;
    thread_local Layout kept[kKept];
    thread_local std::size_t next = 0;
    for (const Layout& l : kept) {
        if (!l.used || l.at.size() != pairs.size()) continue;
        bool same = true;
        for (std::size_t i = 0; same && i < pairs.size(); ++i) {
            const std::string_view name = pairs[i].first;
            same = l.at[i] == name.data() && (l.names[i] ? *l.names[i] == name : name.empty());
        }
        if (same) return l;
    }
    Layout& l = kept[next++ % kKept];
    l.used = true;
    l.at.clear();
    l.names.clear();
    l.order.clear();
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const std::string_view name = pairs[i].first;
        l.at.push_back(name.data());
        l.names.push_back(name.empty() ? nullptr : intern(name));
        if (!name.empty()) l.order.push_back(i);
    }
    std::stable_sort(l.order.begin(), l.order.end(),
                     [&](std::size_t x, std::size_t y) { return view_before(pairs[x].first, pairs[y].first); });
    // Of the places of one name only the last stays.
    std::size_t distinct = 0;
    for (std::size_t k = 0; k < l.order.size(); ++k)
        if (k + 1 == l.order.size() || l.names[l.order[k]] != l.names[l.order[k + 1]]) l.order[distinct++] = l.order[k];
    l.order.resize(distinct);
    return l;
}

const Pair* PairView::iterator::current() const {
    if (o == oe) return b;
    if (b == be) return o;
    return before(*b->name_, *o->name_) ? b : o;
}

PairView::iterator& PairView::iterator::operator++() {
    const Pair* c = current();
    if (c == o) {
        if (b != be && *b->name_ == *o->name_) ++b;
        ++o;
    } else {
        ++b;
    }
    return *this;
}

PairView::iterator PairView::begin() const {
    static const Pairs none;
    const Pairs& s = shared ? *shared : none;
    return {own->data(), own->data() + own->size(), s.data(), s.data() + s.size()};
}

PairView::iterator PairView::end() const {
    static const Pairs none;
    const Pairs& s = shared ? *shared : none;
    return {own->data() + own->size(), own->data() + own->size(), s.data() + s.size(), s.data() + s.size()};
}

PairView::iterator PairView::find(const std::string& name) const {
    static const Pairs none;
    const Pairs& s = shared ? *shared : none;
    bool in_own, in_shared;
    const Pair* o = search(own->data(), own->size(), name, &in_own);
    const Pair* b = search(s.data(), s.size(), name, &in_shared);
    if (!in_own && !in_shared) return end();
    return {o, own->data() + own->size(), b, s.data() + s.size()};
}

}  // namespace nv

NameValue::NameValue() = default;

NameValue::~NameValue() {
    // What data and data2 point to belongs to someone else.
    data = nullptr;
    data2 = nullptr;
}

NameValue::NameValue(const NameValue& other)
        : own(other.own),
          shared(other.shared),
          shadowed(other.shadowed),
          data(other.data),
          data2(other.data2),
          id(other.id) {}

NameValue& NameValue::operator=(const NameValue& other) {
    if (this != &other) {
        own = other.own;
        shared = other.shared;
        shadowed = other.shadowed;
        data = other.data;
        data2 = other.data2;
        id = other.id;
        if (pair_list) pair_list->clear();
    }
    return *this;
}

nv::Pair* NameValue::insert_own(std::size_t pos, const std::string& name, bool in_shared) {
    // Records are many and mostly small: grow by half, not double.
    if (own.size() == own.capacity()) own.reserve(own.empty() ? (shared ? 4 : 16) : own.size() + own.size() / 2 + 2);
    own.insert(own.begin() + static_cast<std::ptrdiff_t>(pos), nv::Pair{std::string(), nv::intern(name)});
    if (in_shared) ++shadowed;
    return own.data() + pos;
}

template <class V>
void NameValue::assign(const std::string& name, V&& value) {
    if (name.empty()) return;
    bool found;
    nv::Pair* p = nv::search(own.data(), own.size(), name, &found);
    if (found) {
        p->second = std::forward<V>(value);
        return;
    }
    bool in_shared = false;
    if (shared) {
        if (const nv::Pair* s = nv::lookup(*shared, name)) {
            if (s->second == value) return;  // already reads so
            in_shared = true;
        }
    }
    insert_own(static_cast<std::size_t>(p - own.data()), name, in_shared)->second = std::forward<V>(value);
}

void NameValue::set(const std::string& name, const std::string& value) { assign(name, value); }

void NameValue::set(const std::string& name, std::string&& value) { assign(name, std::move(value)); }

void NameValue::set_all(std::vector<std::pair<std::string_view, std::string>>& pairs, std::size_t room) {
    if (shared) {
        for (auto& [name, value] : pairs) set(std::string(name), std::move(value));
        return;
    }
    // One sort and one merge with the pairs already there in place of a
    // sorted insert a pair; of two pairs of a name the later one wins, and a
    // new pair overwrites an old one of its name, as with set() one after
    // the other. The sorted order of the names is kept for the next list
    // of the same names.
    const nv::Layout& layout = nv::layout_of(pairs);
    const std::vector<std::size_t>& order = layout.order;
    if (own.empty()) {
        own.reserve(order.size() + room);
        for (std::size_t i : order) own.push_back(nv::Pair{std::move(pairs[i].second), layout.names[i]});
        return;
    }
    std::size_t both = 0;
    for (std::size_t a = 0, b = 0; a < own.size() && b < order.size();) {
        const std::string_view x = *own[a].name_, y = pairs[order[b]].first;
        if (x == y) {
            ++both;
            ++a;
            ++b;
        } else if (nv::view_before(x, y)) {
            ++a;
        } else {
            ++b;
        }
    }
    const std::size_t old_count = own.size();
    const std::size_t count = old_count + order.size() - both;
    if (own.capacity() < count) own.reserve(count + room);
    // Merged from the back inside the array: the pairs before the first new
    // name stay where they are.
    own.resize(count);
    std::ptrdiff_t a = static_cast<std::ptrdiff_t>(old_count) - 1;
    std::ptrdiff_t b = static_cast<std::ptrdiff_t>(order.size()) - 1;
    std::ptrdiff_t k = static_cast<std::ptrdiff_t>(count) - 1;
    while (b >= 0) {
        const std::size_t at = order[static_cast<std::size_t>(b)];
        auto& [name, value] = pairs[at];
        if (a >= 0 && nv::view_before(name, *own[a].name_)) {
            // Once every new name left is one the row has, pairs stay put
            // (a string moved onto itself would lose its text).
            if (k != a) own[k] = std::move(own[a]);
            --a;
            --k;
            continue;
        }
        if (a >= 0 && *own[a].name_ == name) {
            own[a].second = std::move(value);
            if (k != a) own[k] = std::move(own[a]);
            --a;
        } else {
            own[k].second = std::move(value);
            own[k].name_ = layout.names[at];
        }
        --k;
        --b;
    }
}

const std::string* NameValue::find(const std::string& name) const {
    if (name.empty()) return nullptr;
    if (const nv::Pair* p = nv::lookup(own, name)) return &p->second;
    if (shared)
        if (const nv::Pair* s = nv::lookup(*shared, name)) return &s->second;
    return nullptr;
}

std::string* NameValue::find_mutable(const std::string& name) {
    if (name.empty()) return nullptr;
    bool found;
    nv::Pair* p = nv::search(own.data(), own.size(), name, &found);
    if (found) return &p->second;
    const nv::Pair* s = shared ? nv::lookup(*shared, name) : nullptr;
    if (!s) return nullptr;
    std::string value = s->second;
    nv::Pair* mine = insert_own(static_cast<std::size_t>(p - own.data()), name, true);
    mine->second = std::move(value);
    return &mine->second;
}
std::string NameValue::get(const std::string& name) const {
    const std::string* v = find(name);
    return v ? *v : std::string();
}

std::string NameValue::to_text() const {
    std::string out;
    for (const auto& [name, value] : get_pairs()) {
        out += name;
        out += '=';
        out += value;
        out += ", ";
    }
    return out;
}

void NameValue::copy_to(NameValue& target) const {
    if (&target == this) return;
    if (target.empty()) {
        // Every pair set on an empty record: the same pairs, shared as here.
        target.own = own;
        target.shared = shared;
        target.shadowed = shadowed;
        return;
    }
    for (const auto& [name, value] : get_pairs()) target.set(name, value);
}

void NameValue::copy_to(NameValue* target) const {
    if (target) copy_to(*target);
}

void NameValue::share() {
    if (own.empty()) return;
    if (shared) {
        // Changes over shared pairs: those stay shared (a copy copies only
        // the changes), the changes are packed.
        own.shrink_to_fit();
        return;
    }
    // The own pairs are all there is: they become the shared ones as they
    // are, packed unless at most two places are left over (a row given
    // room for what the book sets on it has used it).
    if (own.capacity() - own.size() > 2) own.shrink_to_fit();
    shared = std::make_shared<const nv::Pairs>(std::move(own));
    own = nv::Pairs();
    shadowed = 0;
}

NameValueList* NameValue::get_list() {
    if (!pair_list) pair_list = std::make_unique<NameValueList>();
    pair_list->clear();
    pair_list->reserve(size());
    for (const auto& [name, value] : get_pairs()) pair_list->push_back({name, value});
    return pair_list.get();
}

void NameValue::clear_list() {
    if (pair_list) pair_list->clear();
}
