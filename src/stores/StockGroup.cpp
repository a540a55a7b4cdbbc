/*
 * Keeps named lists in two tables ordered by key, each list a text of items closed by ",", and
 * appends items without repeating them. The public setters and appends only choose the table; the
 * work is done in set_entry and append_item. An entry can carry an item index beside its text,
 * built by the first append that can use it. Text and index must change together: an append
 * extends both, while other changes to the text drop the index. Nothing here takes a lock, as the
 * singleton's mutex covers only its creation.
 */
#include "stores/StockGroup.h"

#include "core/Helpers.h"
#include "stores/StockGroup_entry.h"
#include "stores/StoreLog.h"

namespace stores {

// The comma on both sides makes it a whole-item test: "2330" is not found in "12330,".
bool list_has_item(const std::string& list, const std::string& item) {
    const std::string needle = item + ",";
    if (list.compare(0, needle.size(), needle) == 0) return true;
    return list.find("," + needle) != std::string::npos;
}

}  // namespace stores

StockGroup::StockGroup() {
    const std::string text = read_file_text(stores::base_path("ini/INDY_GROUP.DAT"));
    // The search compares bytes, so the file and this source must use the same encoding for the
    // text to match.
    if (text.find("#0100;電子上游;;") != std::string::npos) split_kinds = false;
}

// Defined here and not in the header, because the tables own Entry objects and deleting them needs
// the complete type.
StockGroup::~StockGroup() = default;

namespace {

// The pointer is good only until the entry is erased, so the getters copy the text out at once. An
// absent key and an empty list both read as empty data.
const Stock_Group* find_entry(const StockGroup::Table& table, const std::string& key) {
    auto it = table.find(key);
    return it == table.end() ? nullptr : &it->second->group;
}

}  // namespace

std::string StockGroup::get_group_data(const std::string& key) const {
    const Stock_Group* g = find_entry(groups, key);
    return g ? g->data : std::string();
}

std::string StockGroup::get_stock_data(const std::string& key) const {
    const Stock_Group* g = find_entry(stocks, key);
    return g ? g->data : std::string();
}

std::string StockGroup::get_group_name(const std::string& key) const {
    const Stock_Group* g = find_entry(groups, key);
    return g ? g->name : std::string();
}

std::string StockGroup::get_stock_name(const std::string& key) const {
    const Stock_Group* g = find_entry(stocks, key);
    return g ? g->name : std::string();
}

void StockGroup::set_entry(Table& table, bool is_stock, const std::string& key, const std::string& data,
                           const std::string& name) {
    auto it = table.find(key);
    if (it != table.end()) {
        const bool remove = is_stock ? (data.empty() && name.empty()) : data.empty();
        if (remove) {
            table.erase(it);
            return;
        }
        Entry& e = *it->second;
        e.group.data = data;
        if (!name.empty()) e.group.name = name;
        // The index describes the replaced text; kept, it would make append_item judge by the old
        // items.
        e.index.reset();
        return;
    }
    auto e = std::make_unique<Entry>();
    e->group.key = key;
    e->group.name = name.empty() ? key : name;
    e->group.data = data;
    table.emplace(key, std::move(e));
}

void StockGroup::set_group(const std::string& key, const std::string& data, const std::string& name) {
    set_entry(groups, false, key, data, name);
}

void StockGroup::set_stock(const std::string& key, const std::string& data, const std::string& name) {
    set_entry(stocks, true, key, data, name);
}

bool StockGroup::append_item(Table& table, const std::string& key, const std::string& item, const std::string& name,
                             bool exact) {
    auto it = table.find(key);
    if (it == table.end()) {
        // An absent list reads as empty; the empty item "occurs" in any text.
        if (item.empty()) return false;
        auto e = std::make_unique<Entry>();
        e->group.key = key;
        e->group.name = name.empty() ? key : name;
        e->group.data = item + ",";
        table.emplace(key, std::move(e));
        return true;
    }
    Entry& e = *it->second;
    // The index mirrors a text of whole items each closed by ","; anything
    // else (a text written whole without its last ",", an item holding a
    // ",") is searched in the text itself.
    const bool indexable = !item.empty() && item.find(',') == std::string::npos &&
                           (e.group.data.empty() || e.group.data.back() == ',');
    // With "2330," in the list, "233" counts as present by substring and is refused, but the exact
    // test lets it in and the text becomes "2330,233,".
    bool present;
    if (indexable) {
        // Built from the whole text once, then kept up to date, so that a long list is not
        // searched again for each append.
        if (!e.index) e.index = std::make_unique<stores::detail::ItemIndex>(e.group.data);
        present = exact ? e.index->items.count(item) > 0 : e.index->occurs(item);
    } else {
        present = exact ? stores::list_has_item(e.group.data, item) : e.group.data.find(item) != std::string::npos;
    }
    // An item already present leaves the entry as it is, its name included.
    if (present) return false;
    e.group.data += item;
    e.group.data += ',';
    if (!name.empty()) e.group.name = name;
    // An indexable item always finds an index here, since the test above created it. Any other
    // item drops it, to be rebuilt from the text when next needed.
    if (indexable)
        e.index->add(item);
    else
        e.index.reset();
    return true;
}

bool StockGroup::append_group_item(const std::string& key, const std::string& item, const std::string& name,
                                   bool exact) {
    return append_item(groups, key, item, name, exact);
}

bool StockGroup::append_stock_item(const std::string& key, const std::string& item, const std::string& name,
                                   bool exact) {
    return append_item(stocks, key, item, name, exact);
}

void StockGroup::clear(const std::string& table, const std::string& action) {
    Table* t = table == "Group" ? &groups : table == "Stock" ? &stocks : nullptr;
    if (t == nullptr) return;
    for (auto& [key, e] : *t) {
        bool empty_it;
        if (action == "clear_data") {
            empty_it = key.find("PANEL") == std::string::npos && key.find("SYNC") == std::string::npos &&
                       key.find("Indy") == std::string::npos && key.find("INDY") == std::string::npos;
        } else {
            // An empty action is contained in no key but the empty one.
            empty_it = key.empty() || (!action.empty() && key.find(action) != std::string::npos);
        }
        // Only the data goes; key and name stay, so a later append finds the entry and refills it
        // under its old name.
        if (empty_it) {
            e->group.data.clear();
            e->index.reset();
        }
    }
}

void StockGroup::clear_all() {
    groups.clear();
    stocks.clear();
}

std::string StockGroup::get_stock_keys(const std::string& id) const {
    const std::string needle = id + ",";
    std::string result;
    for (const auto& [key, e] : stocks) {
        const std::string& data = e->group.data;
        const std::size_t pos = data.find(needle);
        if (pos == std::string::npos) continue;
        // A hit must start an item: "2330" counts in "1101,2330," but not in "12330,". The results
        // come in key order, as the map is walked.
        if (pos == 0 || data[pos - 1] == ',') result += e->group.key + "," + e->group.name + ",";
    }
    return result;
}
