/*
 * Four small lookup stores: records by stock id, group names found in a text, product names fed
 * through a settings hook, and margin records by key. The first and last take ownership of the raw
 * pointers passed to set, so a caller must not delete them.
 */
#include "core/Helpers.h"
#include "core/Hooks.h"
#include "stores/FexVar.h"
#include "stores/Idea.h"
#include "stores/StockMargin.h"
#include "stores/T32.h"

// ---------------------------------------------------------------- T32

void T32::set(NameValue* record) {
    if (record == nullptr) return;
    std::unique_ptr<NameValue> owned(record);
    const std::string key = owned->get("stock_id");
    auto it = records.find(key);
    if (it != records.end()) {
        // The first record stays and takes over the new pairs, so pointers to it remain good; the
        // new record is freed on return.
        owned->copy_to(*it->second);
        return;
    }
    records.emplace(key, std::move(owned));
}

int T32::get_trade_unit(const std::string& stock_id) const {
    if (stock_id.empty()) return 1000;
    auto it = records.find(stock_id);
    if (it == records.end()) return 1000;
    const int unit = to_int_trim(it->second->get("trade_unit"));
    return unit == 0 ? 1000 : unit;
}

void T32::clear_data() { records.clear(); }

// ---------------------------------------------------------------- Idea

std::string Idea::find(const std::string& text) {
    // UTF-8 names never match from inside a multi-byte character, so a plain
    // byte search keeps the double-byte rule.
    std::string result;
    for (const auto& [name, value] : names.get_pairs()) {
        if (text.find(name) != std::string::npos) result += name + "," + value + ",";
    }
    return result;
}

// ---------------------------------------------------------------- FexVar

namespace stores {

void install_fexvar_hook() {
    core::hooks().fex_set_value = [](const std::string& key, const std::string& value) {
        MyFexVar::instance()->set_value(key, value);
    };
}

}  // namespace stores

// ---------------------------------------------------------------- StockMargin

void StockMargin::set(const std::string& key, NameValue* record) {
    if (record == nullptr) return;
    auto held = by_key.find(key);
    // Setting the same record under the same key again must not raise its count, or release would
    // never free it.
    if (held != by_key.end() && held->second == record) return;

    auto own = owned.find(record);
    // One record may serve several keys, so it is counted once per key and freed when the last key
    // lets go.
    if (own == owned.end())
        owned.emplace(record, std::make_pair(std::unique_ptr<NameValue>(record), 1));
    else
        ++own->second.second;

    if (held != by_key.end()) {
        NameValue* previous = held->second;
        held->second = record;
        release(previous);
    } else {
        by_key.emplace(key, record);
    }
}

void StockMargin::release(NameValue* record) {
    auto own = owned.find(record);
    if (own != owned.end() && --own->second.second <= 0) owned.erase(own);
}

NameValue* StockMargin::get_exact(const std::string& key) const {
    auto it = by_key.find(key);
    return it == by_key.end() ? nullptr : it->second;
}

NameValue* StockMargin::get(const std::string& key) const {
    if (NameValue* rec = get_exact(key)) return rec;
    if (key.compare(0, 4, "****") == 0) return nullptr;
    // The first four characters give way to asterisks: "ABCD12" falls back to "****12", and a key
    // of four characters or fewer to "****".
    return get_exact("****" + (key.size() > 4 ? key.substr(4) : std::string()));
}

void StockMargin::clear_data() {
    by_key.clear();
    owned.clear();
}
