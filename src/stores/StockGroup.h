#pragma once
// Named lists of instruments in two tables: the group table ("Group") and
// the stock-list table ("Stock"). A list is a text of items each followed by
// ","; membership is a substring search of that text unless an exact test is
// asked for. Besides the fixed loaders it holds what other folders file
// under their own keys (layouts "PANEL-", sync groups "SYNC-" ...).
#include <ace/Recursive_Thread_Mutex.h>
#include <ace/Singleton.h>

#include <map>
#include <memory>
#include <string>

struct Stock_Group {
    std::string key;
    std::string name;
    std::string data;
};

class StockGroup {
public:
    StockGroup();
    ~StockGroup();
    StockGroup(const StockGroup&) = delete;
    StockGroup& operator=(const StockGroup&) = delete;

    std::string get_group_data(const std::string& key) const;
    std::string get_stock_data(const std::string& key) const;
    std::string get_group_name(const std::string& key) const;
    std::string get_stock_name(const std::string& key) const;

    // Present key: empty data removes it, else data replaced and a non-empty
    // name replaces the name. Absent key: added (name defaults to the key),
    // also with empty data.
    void set_group(const std::string& key, const std::string& data, const std::string& name);
    // As set_group, except that a present entry is removed only when both
    // data and name are empty.
    void set_stock(const std::string& key, const std::string& data, const std::string& name);

    // "clear_data" empties the data of every entry whose key holds none of
    // "PANEL", "SYNC", "Indy", "INDY"; another action empties the entries
    // whose key is empty or contains it. Other table names do nothing.
    void clear(const std::string& table, const std::string& action);

    // "key,name," for every stock list whose first occurrence of id + ","
    // starts an item.
    std::string get_stock_keys(const std::string& id) const;

    // Appends item + "," to the list under key unless the item already
    // occurs in it (substring search, or item test when exact), then writes
    // the entry as set_group/set_stock would with the given name. True when
    // appended. Kept fast for long lists by an item index beside the text.
    bool append_group_item(const std::string& key, const std::string& item, const std::string& name,
                           bool exact = false);
    bool append_stock_item(const std::string& key, const std::string& item, const std::string& name,
                           bool exact = false);

    // The group file loaders.
    void load_groups(const std::string& path);
    void load_indy(const std::string& path);

    bool get_split_kinds() const { return split_kinds; }
    // Drops every entry of both tables.
    void clear_all();

    struct Entry;
    using Table = std::map<std::string, std::unique_ptr<Entry>>;

private:
    void set_entry(Table& table, bool is_stock, const std::string& key, const std::string& data,
                   const std::string& name);
    bool append_item(Table& table, const std::string& key, const std::string& item, const std::string& name,
                     bool exact);

    Table groups;
    Table stocks;
    bool split_kinds = true;
};

typedef ACE_Singleton<StockGroup, ACE_Recursive_Thread_Mutex> MyStockGroup;

namespace stores {
// Exact item test: item + "," starts the list or directly follows a ",".
bool list_has_item(const std::string& list, const std::string& item);
}
