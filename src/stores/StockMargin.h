#pragma once
// Margin trading terms per branch and stock, keyed by branch (4 characters,
// "****" for every branch), fno and stock id.
#include <ace/Recursive_Thread_Mutex.h>
#include <ace/Singleton.h>

#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "core/NameValue.h"

class StockMargin {
public:
    StockMargin() = default;
    ~StockMargin() = default;
    StockMargin(const StockMargin&) = delete;
    StockMargin& operator=(const StockMargin&) = delete;

    // Files the record under the key and takes it over (null is ignored).
    // One record may be filed under several keys; it is freed once, when no
    // key holds it any more.
    void set(const std::string& key, NameValue* record);
    // The record under exactly this key, or null.
    NameValue* get_exact(const std::string& key) const;
    // The exact key, then the branch-wide key "****" + key from its fifth
    // character on (not retried for a key that begins "****").
    NameValue* get(const std::string& key) const;
    void clear_data();
    std::size_t size() const { return by_key.size(); }

private:
    void release(NameValue* record);

    std::map<std::string, NameValue*> by_key;
    // Every filed record once, with the number of keys that hold it.
    std::unordered_map<NameValue*, std::pair<std::unique_ptr<NameValue>, int>> owned;
};

typedef ACE_Singleton<StockMargin, ACE_Recursive_Thread_Mutex> MyStockMargin;
