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
    // Each thread keeps the names it has met, so a name is looked up under
    // the pool's lock once a thread.
    thread_local std::unordered_map<std::string_view, const std::string*> seen;
    auto it = seen.find(name);
    if (it != seen.end()) return it->second;
    NamePool& p = pool();
    const std::string* kept;
    {
        std::lock_guard<std::mutex> g(p.lock);
        kept = &*p.names.emplace(name).first;
    }
    seen.emplace(std::string_view(*kept), kept);
    return kept;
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

void NameValue::set_all(std::vector<std::pair<std::string_view, std::string>>& pairs) {
    if (!empty() || shared) {
        for (auto& [name, value] : pairs) set(std::string(name), std::move(value));
        return;
    }
    // One sort in place of a sorted insert a pair; of two pairs of a name
    // the later one wins, as with set() one after the other.
    std::vector<std::size_t> order;
    order.reserve(pairs.size());
    for (std::size_t i = 0; i < pairs.size(); ++i)
        if (!pairs[i].first.empty()) order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t x, std::size_t y) { return nv::view_before(pairs[x].first, pairs[y].first); });
    own.reserve(order.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        if (k + 1 < order.size() && pairs[order[k]].first == pairs[order[k + 1]].first) continue;
        auto& [name, value] = pairs[order[k]];
        own.push_back(nv::Pair{std::move(value), nv::intern(name)});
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
    // The own pairs are all there is: they become the shared ones as they are.
    own.shrink_to_fit();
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
