#pragma once
// What the market overviews share: the market's index lists (names and
// display rows), the trading-hour slots, the stored index records placed
// on a chart's minute clock, the newest stored record as the form's own
// copy, and the overviews' log.
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/NameValue.h"
#include "forms/RtTickLink.h"

class TObject;

namespace views {

// The main-index ids of the two markets and their main indexes' own ids.
inline constexpr const char* listed_market = "999999";
inline constexpr const char* otc_market = "999998";
inline bool is_market_id(const std::string& id) { return id == listed_market || id == otc_market; }
// "999998" when the text holds it anywhere, else the listed market.
std::string market_of_text(const std::string& text);

// The text cut at every ",", empty entries kept: a trailing "," adds an
// empty last entry, so a SORT list "1,2," leaves its third index unshown.
std::vector<std::string> split_keep_empty(const std::string& text);

// Entry i of `names` names index i of the market's index message (0 the
// main index); `rows` gives for each position its display row (1-based),
// 0 when it is not shown. Rows come from the SORT list: an entry that
// repeats a row, is 0, is not a number or lies beyond the number of shown
// entries is skipped (and logged once a list); the rows left are numbered
// 1..shown in their configured order, so no row stays empty.
struct IndexLists {
    std::vector<std::string> names;
    std::vector<int> rows;
    int shown = 0;  // number of positions with a row
    bool usable() const { return !names.empty() && rows.size() == names.size(); }
    // The configured SORT text of position i ("" when none).
    std::vector<std::string> sort_texts;
};
IndexLists index_lists(const std::string& market_id);
// The same from the two texts (the MAIN and SORT lists).
IndexLists make_index_lists(const std::string& main_list, const std::string& sort_list, const std::string& market_id);

// The bounds of the trading hours in quarter hours of the day, from
// MAIN_ST ("09:00") and MAIN_ET ("13:30"); an end past midnight gets + 96.
void trading_slots(int& start_slot, int& end_slot);

// The minute of the day of a time "hh:mm:ss" (or "hh:mm"), -1 when the text
// is not of that form.
int minute_of_time(const std::string& time);

// The record's value of the key, or null; no copy is made.
const std::string* find_value(const NameValue& record, const std::string& key);

// One stored record on a chart's minute clock.
struct ClockedRecord {
    int minute;
    const NameValue* record;
};
// The records of the storage in order, each at its minute. The clock starts
// at the opening quarter and only moves forward, at most one day: a record
// whose time is not "hh:mm:ss", lies before the opening or behind the clock
// (out of order) is skipped and counted, so no walk can run on for ever.
struct ClockWalk {
    std::vector<ClockedRecord> steps;
    int skipped = 0;
    bool empty() const { return steps.empty(); }
};
// minute_of gives a record's minute (default: its "time" read afresh).
ClockWalk walk_clock(const forms::StoredRecords* storage, int start_slot, int end_slot,
                     const std::function<int(const NameValue&)>& minute_of = {});

// Figures a chart parses from stored records, kept per record and parsed
// again only when the record's sequence text changed (RtTick merges every
// new message of a minute into that minute's record). The sequence is
// compared once per drawing; a new storage, or clear(), forgets them all.
template <class Figures>
class RecordCache {
public:
    void begin_drawing(const forms::StoredRecords* storage) {
        ++drawing;
        if (storage != of) {
            entries.clear();
            of = storage;
        }
    }
    void clear() { entries.clear(); }
    template <class Parse>
    const Figures& get(const NameValue& record, Parse parse) {
        static const std::string seq_key = "tick_seq";
        Entry& e = entries[&record];
        if (e.filled && e.checked == drawing) return e.figures;
        const std::string* seq = find_value(record, seq_key);
        e.checked = drawing;
        if (e.filled && seq && e.seq_text == *seq) return e.figures;
        e.filled = true;
        e.seq_text = seq ? *seq : std::string();
        e.figures = Figures();
        parse(record, e.figures);
        return e.figures;
    }

private:
    struct Entry {
        bool filled = false;
        unsigned checked = 0;
        std::string seq_text;
        Figures figures;
    };
    std::unordered_map<const NameValue*, Entry> entries;
    const forms::StoredRecords* of = nullptr;
    unsigned drawing = 0;
};

// The newest record of the storage, or null.
const NameValue* newest_record(const forms::StoredRecords* storage);
// A copy of the newest stored record (instrument id set to market_id,
// data_type "RtTick"), which the form may mark as it likes; false when the
// storage holds none.
bool copy_newest_record(const forms::StoredRecords* storage, const std::string& market_id, NameValue& out);

// A line in log/overviews.log, after the local time.
void overview_log(const std::string& text);
// Logs a walk's skipped records once per change of their number (forms
// repaint from the whole storage on every message).
void log_skipped(const std::string& form, const ClockWalk& walk, int& last_logged);

// Moves the shared drag window so that its top-left corner is 28 pixels
// left of and 27 pixels above the cursor, when a grid or a label is dragged.
void follow_drag_corner(TObject* source);

// Two decimals, as the charts write values.
std::string two_decimals(double v);

}  // namespace views
