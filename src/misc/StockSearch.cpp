#include "misc/StockSearch.h"

#include <algorithm>
#include <unordered_set>

#include "core/NameValue.h"
#include "stores/StockBase.h"

namespace misc {

namespace {

bool holds_bt(const std::string& id) { return id.find(".BT") != std::string::npos; }

bool warrant_prefix(const std::string& text) {
    const std::string two = text.substr(0, 2);
    return (two >= "03" && two <= "08") || (two >= "70" && two <= "73");
}

}  // namespace

std::string search_text(const std::string& typed) {
    std::size_t b = 0;
    std::size_t e = typed.size();
    while (b < e && static_cast<unsigned char>(typed[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(typed[e - 1]) <= ' ') --e;
    std::string out = typed.substr(b, e - b);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

bool is_name_text(const std::string& text) { return !text.empty() && static_cast<unsigned char>(text[0]) >= 0x80; }

bool is_warrant_id(const std::string& id) { return id.size() >= 2 && warrant_prefix(id); }

std::vector<StockHit> search_stocks(const std::string& text, const StockSearchOptions& options) {
    std::vector<StockHit> hits;
    if (text.empty()) return hits;
    StockBase* base = MyStockBase::instance();
    const bool odd_lots = options.find_mode == 3;
    const bool warrants = options.warrants || warrant_prefix(text);
    std::unordered_set<std::string> seen;
    auto take = [&](const std::string& id, const NameValue& record) {
        if (holds_bt(id) != odd_lots) return;
        if (!warrants && is_warrant_id(id)) return;
        if (seen.insert(id).second) hits.push_back({id, &record});
    };
    if (!is_name_text(text)) {
        base->walk_ids_from(text, [&](const std::string& key, const NameValue& record) {
            if (key.find(text) == std::string::npos) return false;
            take(key, record);
            return true;
        });
    }
    base->walk_names_from(text, [&](const std::string& key, const NameValue& record) {
        if (key.find(text) == std::string::npos) return false;
        const std::string id = record.get("stock_id");
        if (!odd_lots) {
            take(id, record);
        } else if (holds_bt(id)) {
            take(id, record);
        } else if (const NameValue* line = base->get(id + ".BT", false, 1)) {
            // The name table keeps the plain record of a stock; its odd-lot
            // line is filed by id only.
            take(id + ".BT", *line);
        }
        return true;
    });
    std::stable_sort(hits.begin(), hits.end(), [](const StockHit& a, const StockHit& b) { return a.id < b.id; });
    return hits;
}

}  // namespace misc
