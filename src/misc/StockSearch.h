#pragma once
// The id and name search of the stock finder and of the watch-list editor's
// search box. It runs on every keystroke, so it never scans a table: each
// walk starts at the ordered table's lower bound for the text and stops at
// the first key that no longer contains it.
#include <string>
#include <vector>

class NameValue;

namespace misc {

struct StockHit {
    std::string id;
    const NameValue* record = nullptr;  // the store's, not owned
};

struct StockSearchOptions {
    // 0: every instrument but the odd-lot lines (ids holding ".BT");
    // 3: the odd-lot lines only.
    int find_mode = 0;
    // Warrants (ids beginning "03" to "08" or "70" to "73") are left out
    // unless this is set or the text itself begins like a warrant id.
    bool warrants = true;
};

// The text as the search box keeps it: trimmed, ASCII letters upper-cased
// (other characters untouched).
std::string search_text(const std::string& typed);
// A text whose first character is not ASCII is a name (the Big5 lead bytes
// 0xA1 to 0xF9 of the broker's own texts are all such characters).
bool is_name_text(const std::string& text);
// Ids whose first two characters lie between "03" and "08" or "70" and "73".
bool is_warrant_id(const std::string& id);

// The instruments the text finds, sorted by id, each listed once. A name
// text walks the name table only; any other text the id table and then the
// name table. An empty text finds nothing. In mode 3 a stock found by its
// name gives its odd-lot line when the store holds one.
std::vector<StockHit> search_stocks(const std::string& text, const StockSearchOptions& options);

// A field of a record without a copy (empty when absent); valid while the
// record lives. For filling grids with thousands of rows.
const std::string& record_field(const NameValue& record, const std::string& name);

}  // namespace misc
