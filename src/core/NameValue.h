#pragma once
// The general record of the terminal: text names to text values, kept in
// plain byte order of the names, plus two attached record pointers that the
// record never owns and an instrument id. It is the message of every
// Update_Form call (the pair "data_type" gives the kind), the row of most
// stores and query results, and the table inside GVar, FexVar and TDay.
// No lock: one thread uses a record at a time.
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct Name_Value {
    std::string name;
    std::string value;
};

using NameValueList = std::vector<Name_Value>;

class NameValue {
public:
    using PairMap = std::map<std::string, std::string>;  // std::string orders by unsigned bytes

    NameValue();
    ~NameValue();
    // Copies the pairs, data, data2 and id; the pair list is never shared.
    NameValue(const NameValue& other);
    NameValue& operator=(const NameValue& other);

    // An empty name is ignored; otherwise inserts or overwrites.
    void set(const std::string& name, const std::string& value);
    // Empty text for an empty or absent name; never inserts.
    std::string get(const std::string& name) const;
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

    void* get_data() const { return data; }
    void set_data(void* p) { data = p; }
    void* get_data2() const { return data2; }
    void set_data2(void* p) { data2 = p; }

    // Read access for walkers (in name order).
    const PairMap& get_pairs() const { return pairs; }
    std::size_t size() const { return pairs.size(); }
    bool empty() const { return pairs.empty(); }

private:
    std::unique_ptr<NameValueList> pair_list;
    PairMap pairs;
    void* data = nullptr;
    void* data2 = nullptr;

public:
    std::string id;
};
