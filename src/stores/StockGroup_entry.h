#pragma once
// The entries of StockGroup's tables, shared by its source files.
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "stores/StockGroup.h"

namespace stores::detail {

// The items of one list, beside its text, so that appending to a list of
// thousands of series stays cheap. Rebuilt from the text whenever someone
// replaces the text as a whole.
struct ItemIndex {
    std::unordered_set<std::string> items;
    // Items by length: a substring test only has to look inside items longer
    // than the candidate.
    std::map<std::size_t, std::vector<std::string>> by_length;

    explicit ItemIndex(const std::string& data) {
        std::size_t start = 0;
        while (start < data.size()) {
            std::size_t comma = data.find(',', start);
            if (comma == std::string::npos) comma = data.size();
            add(data.substr(start, comma - start));
            start = comma + 1;
        }
    }

    void add(const std::string& item) {
        if (items.insert(item).second) by_length[item.size()].push_back(item);
    }

    // Whether item occurs in the text as a substring. The item holds no ",",
    // so it can only occur inside one comma-separated piece.
    bool occurs(const std::string& item) const {
        if (items.count(item)) return true;
        for (auto it = by_length.upper_bound(item.size()); it != by_length.end(); ++it) {
            for (const std::string& longer : it->second) {
                if (longer.find(item) != std::string::npos) return true;
            }
        }
        return false;
    }
};

}  // namespace stores::detail

struct StockGroup::Entry {
    Stock_Group group;
    std::unique_ptr<stores::detail::ItemIndex> index;  // null until an append needs it
};
