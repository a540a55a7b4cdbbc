/*
 * Finds instruments by id or by name for the search boxes. search_stocks walks the id table first,
 * which leaves a sorted front part in the result, then the name table, whose hits are appended,
 * sorted, freed of repeats and merged in. Text is matched as given, so typed input has to pass
 * through search_text first. The records in the result stay the store's, so a hit is good only as
 * long as its record exists.
 */
#include "misc/StockSearch.h"

#include <algorithm>

#include "core/NameValue.h"
#include "stores/StockBase.h"

namespace misc {

namespace {

bool holds_bt(const std::string& id) { return id.find(".BT") != std::string::npos; }

// Compared as text, so a single character is not yet a warrant prefix: "7" sorts before "70".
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
    auto wanted = [&](const std::string& id) { return holds_bt(id) == odd_lots && (warrants || !is_warrant_id(id)); };
    // The id walk yields each id once and in order.
    if (!is_name_text(text)) {
        // A key without the text ends the walk; a key that wanted() leaves out must still return
        // true, or the hits behind it would be lost.
        base->walk_ids_from(text, [&](const std::string& key, const NameValue& record) {
            if (key.find(text) == std::string::npos) return false;
            if (wanted(key)) hits.push_back({key, &record});
            return true;
        });
    }
    const auto by_id = [](const StockHit& a, const StockHit& b) { return a.id < b.id; };
    const std::size_t from_ids = hits.size();
    // Searches only the front part that the id walk left sorted; the hits appended behind it are
    // in no order yet. begin() is taken anew each time because push_back may move the elements.
    const auto listed = [&](const std::string& id) {
        return std::binary_search(hits.begin(), hits.begin() + static_cast<std::ptrdiff_t>(from_ids),
                                  StockHit{id, nullptr}, by_id);
    };
    base->walk_names_from(text, [&](const std::string& key, const NameValue& record) {
        if (key.find(text) == std::string::npos) return false;
        std::string id = record.get("stock_id");
        const NameValue* line = &record;
        if (odd_lots && !holds_bt(id)) {
            // The name table keeps the plain record of a stock; its odd-lot
            // line is filed by id only.
            line = base->get(id + ".BT", false, 1);
            if (!line) return true;
            id += ".BT";
        }
        // A stock found through both tables is listed once.
        if (wanted(id) && !listed(id)) hits.push_back({id, line});
        return true;
    });
    if (hits.size() > from_ids) {
        const auto middle = hits.begin() + static_cast<std::ptrdiff_t>(from_ids);
        std::stable_sort(middle, hits.end(), by_id);
        // Two names of one stock's records give it once.
        hits.erase(std::unique(middle, hits.end(), [](const StockHit& a, const StockHit& b) { return a.id == b.id; }),
                   hits.end());
        // Both parts are sorted by now: 1001, 3003 in front and 2002 behind become 1001, 2002,
        // 3003.
        std::inplace_merge(hits.begin(), hits.begin() + static_cast<std::ptrdiff_t>(from_ids), hits.end(), by_id);
    }
    return hits;
}

const std::string& record_field(const NameValue& record, const std::string& name) {
    // Static, so the reference handed back for an absent field outlives the call.
    static const std::string none;
    const auto& pairs = record.get_pairs();
    const auto it = pairs.find(name);
    return it == pairs.end() ? none : it->second;
}

}  // namespace misc
