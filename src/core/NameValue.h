#pragma once
// The general record of the terminal: text names to text values, kept in
// plain byte order of the names, plus two attached record pointers that the
// record never owns and an instrument id. It is the message of every
// Update_Form call (the pair "data_type" gives the kind), the row of most
// stores and query results, and the table inside GVar, FexVar and TDay.
// No lock: one thread uses a record at a time.
//
// The pairs are held compactly: each name is kept once for the program (an
// interned text the pairs point to), and a record's pairs lie in one array
// sorted by name, the short values inside it. A record can also share a
// frozen set of pairs with its copies (share()): a copy then costs one
// reference, and what either side sets afterwards is kept in its own array
// over the shared one. Readers see one set of pairs either way.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

struct Name_Value {
    std::string name;
    std::string value;
};

using NameValueList = std::vector<Name_Value>;

namespace nv {

// The program's one copy of a pair name; the text never moves nor goes.
const std::string* intern(std::string_view name);
// Byte order of names (unsigned bytes, a prefix first): the order of pairs.
bool view_before(std::string_view a, std::string_view b);

// One pair: the interned name and the value. Structured bindings give the
// name and the value (`for (const auto& [name, value] : row.get_pairs())`).
struct Pair {
    std::string second;  // the value
    const std::string* name_ = nullptr;

    const std::string& name() const { return *name_; }
    template <std::size_t I>
    const std::string& get() const {
        if constexpr (I == 0)
            return *name_;
        else
            return second;
    }
};

using Pairs = std::vector<Pair>;

// The pairs of a record in name order: its own pairs over the shared ones.
class PairView {
public:
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Pair;
        using difference_type = std::ptrdiff_t;
        using pointer = const Pair*;
        using reference = const Pair&;

        iterator() = default;
        iterator(const Pair* o, const Pair* oe, const Pair* b, const Pair* be) : o(o), oe(oe), b(b), be(be) {}
        reference operator*() const { return *current(); }
        pointer operator->() const { return current(); }
        iterator& operator++();
        iterator operator++(int) {
            iterator t = *this;
            ++*this;
            return t;
        }
        bool operator==(const iterator& x) const { return o == x.o && b == x.b; }
        bool operator!=(const iterator& x) const { return !(*this == x); }

    private:
        // Own pairs win over shared ones of the same name.
        const Pair* current() const;
        const Pair* o = nullptr;
        const Pair* oe = nullptr;
        const Pair* b = nullptr;
        const Pair* be = nullptr;
    };
    using const_iterator = iterator;

    PairView(const Pairs* own, const Pairs* shared, std::size_t count) : own(own), shared(shared), count_(count) {}
    iterator begin() const;
    iterator end() const;
    iterator find(const std::string& name) const;
    std::size_t count(const std::string& name) const { return find(name) == end() ? 0 : 1; }
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }

private:
    const Pairs* own;
    const Pairs* shared;
    std::size_t count_;
};

}  // namespace nv

template <>
struct std::tuple_size<nv::Pair> : std::integral_constant<std::size_t, 2> {};
template <std::size_t I>
struct std::tuple_element<I, nv::Pair> {
    using type = const std::string;
};

class NameValue {
public:
    using PairMap = nv::PairView;

    NameValue();
    ~NameValue();
    // Copies the pairs, data, data2 and id; the pair list is never shared.
    // Pairs frozen by share() are shared with the copy, not copied.
    NameValue(const NameValue& other);
    NameValue& operator=(const NameValue& other);

    // An empty name is ignored; otherwise inserts or overwrites.
    void set(const std::string& name, const std::string& value);
    void set(const std::string& name, std::string&& value);
    // set() for every pair in list order (a later pair of a name wins); on
    // a record that shares no pairs, one sort and one merge in place of an
    // insert a pair. room: places kept free in the array for pairs set
    // later (a row the book writes on before it packs it). The values are
    // moved out of the list.
    void set_all(std::vector<std::pair<std::string_view, std::string>>& pairs, std::size_t room = 0);
    // Empty text for an empty or absent name; never inserts.
    std::string get(const std::string& name) const;
    // The value of a pair, or null when absent; valid until the next set.
    const std::string* find(const std::string& name) const;
    // The value of a pair to change in place, or null when absent; valid
    // until the next set. A shared pair becomes the record's own first.
    std::string* find_mutable(const std::string& name);
    // "name=value, " for every pair in name order (also after the last one).
    std::string to_text() const;
    // set() on the target for every pair; data, data2 and id stay.
    void copy_to(NameValue& target) const;
    void copy_to(NameValue* target) const;
    // Rebuilds the record's one pair list (name order) and returns it; valid
    // until the next get_list/clear_list, the list itself until destruction.
    NameValueList* get_list();
    // Empties the pair list if there is one; the pairs stay.
    void clear_list();

    // Freezes the record's pairs so that copies share them (a record booked
    // once and copied into several stores); on a record that already shares
    // pairs, packs the pairs set over them (copies copy only those). The
    // pairs read the same; pointers from find() and find_mutable() go.
    void share();

    void* get_data() const { return data; }
    void set_data(void* p) { data = p; }
    void* get_data2() const { return data2; }
    void set_data2(void* p) { data2 = p; }

    // Read access for walkers (in name order).
    nv::PairView get_pairs() const { return {&own, shared.get(), size()}; }
    std::size_t size() const { return own.size() + (shared ? shared->size() : 0) - shadowed; }
    bool empty() const { return size() == 0; }

private:
    // An own pair for the name at pos of the own array (where a search
    // put it); in_shared: the name is also among the shared pairs.
    nv::Pair* insert_own(std::size_t pos, const std::string& name, bool in_shared);
    template <class V>
    void assign(const std::string& name, V&& value);

    std::unique_ptr<NameValueList> pair_list;
    nv::Pairs own;                            // sorted by name
    std::shared_ptr<const nv::Pairs> shared;  // sorted by name, never changed
    std::size_t shadowed = 0;                 // own pairs whose name is also shared
    void* data = nullptr;
    void* data2 = nullptr;

public:
    std::string id;
};
