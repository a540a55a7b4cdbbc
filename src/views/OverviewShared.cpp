/*
 * Turns configured texts and stored index records into what a chart or table can draw: display
 * rows, quarter-hour session bounds and records on a minute axis. make_index_lists does the work
 * for index_lists, trading_slots gives bounds in the unit walk_clock takes, and copy_newest_record
 * builds on newest_record. These functions keep no state between calls; the number log_skipped
 * compares with belongs to its caller. Record pointers handed out refer to the storage's own
 * records, so they must not be used after the storage drops them.
 */
#include "views/OverviewShared.h"

#include <cstdio>

#include "core/GVar.h"
#include "core/Helpers.h"
#include "forms/GridShared.h"
#include "forms/PickerLink.h"
#include "platform/Forms.h"
#include "stores/slot_labels.h"

namespace views {

std::string market_of_text(const std::string& text) {
    return text.find(otc_market) != std::string::npos ? otc_market : listed_market;
}

std::vector<std::string> split_keep_empty(const std::string& text) {
    std::vector<std::string> out;
    // Without this an empty text would give one empty entry; a text of just "," gives two.
    if (text.empty()) return out;
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = text.find(',', from);
        if (comma == std::string::npos) {
            out.push_back(text.substr(from));
            break;
        }
        out.push_back(text.substr(from, comma - from));
        from = comma + 1;
    }
    return out;
}

IndexLists make_index_lists(const std::string& main_list, const std::string& sort_list, const std::string& market_id) {
    IndexLists lists;
    lists.names = split_keep_empty(main_list);
    lists.sort_texts = split_keep_empty(sort_list);
    // Lists of unequal length cannot be matched by position. With names "a,b,c" and sort texts
    // "1,2" the rows stay empty, so usable() is false although names is filled.
    if (lists.names.empty() || lists.names.size() != lists.sort_texts.size()) {
        lists.rows.clear();
        return lists;
    }
    const std::size_t n = lists.names.size();
    int non_empty = 0;
    for (const std::string& s : lists.sort_texts)
        if (!s.empty()) ++non_empty;
    // Accepted positions by their configured row; a map keeps that order.
    std::vector<int> position_of_row(static_cast<std::size_t>(non_empty) + 1, -1);
    std::string refused;
    for (std::size_t i = 0; i < n; ++i) {
        const std::string& s = lists.sort_texts[i];
        if (s.empty()) continue;
        // A text that is no number becomes 0 and is refused by the range test below.
        const int r = is_int_text(s) ? to_int_trim(s) : 0;
        // The range is tested before the lookup, which it keeps inside the vector. When a row is
        // repeated, the first position keeps it.
        if (r < 1 || r > non_empty || position_of_row[static_cast<std::size_t>(r)] != -1) {
            refused += " " + std::to_string(i) + "=" + s;
            continue;
        }
        position_of_row[static_cast<std::size_t>(r)] = static_cast<int>(i);
    }
    lists.rows.assign(n, 0);
    // Closes the gaps left by refused entries. The sort list "3,,1,3" has three non-empty entries;
    // the second 3 is refused, so row 1 goes to position 2 and row 3 becomes row 2 at position 0:
    // rows are 2,0,1,0 and shown is 2.
    for (int r = 1; r <= non_empty; ++r) {
        const int i = position_of_row[static_cast<std::size_t>(r)];
        if (i >= 0) lists.rows[static_cast<std::size_t>(i)] = ++lists.shown;
    }
    if (!refused.empty())
        overview_log("SORT of " + market_id + ": entries skipped (repeated, 0 or out of range):" + refused);
    return lists;
}

IndexLists index_lists(const std::string& market_id) {
    GVar* g = MyGVar::instance();
    // Any id other than the OTC one reads the TSE lists.
    const bool otc = market_id == otc_market;
    return make_index_lists(g->get(otc ? "OTC_MAIN" : "TSE_MAIN"), g->get(otc ? "OTC_SORT" : "TSE_SORT"), market_id);
}

void trading_slots(int& start_slot, int& end_slot) {
    // 09:00 and 13:30 in quarter hours. The end stays at this value when no slot is found for the
    // configured end time.
    start_slot = 36;
    end_slot = 54;
    std::string st = MyGVar::instance()->get("MAIN_ST").substr(0, 5);
    std::string et = MyGVar::instance()->get("MAIN_ET").substr(0, 5);
    if (st.empty()) st = "09:00";
    if (et.empty()) et = "13:30";
    start_slot = slot_of_time(st, start_slot);
    if (start_slot < 0) start_slot = 0;
    // Zero-padded "hh:mm" texts compare in time order. An end equal to or earlier than the start
    // belongs to the next day: from 22:00 to 05:00, slot 20 becomes 116.
    if (et > st) {
        const int e = first_slot_at_or_after(et, start_slot);
        if (e >= 0) end_slot = e;
    } else {
        const int e = first_slot_at_or_after(et, 0);
        if (e >= 0) end_slot = e + 96;
    }
}

int minute_of_time(const std::string& time) {
    auto digit = [&](std::size_t i) { return i < time.size() && time[i] >= '0' && time[i] <= '9'; };
    if (time.size() < 5 || !digit(0) || !digit(1) || time[2] != ':' || !digit(3) || !digit(4)) return -1;
    // Seconds must be complete or absent: "09:05:3" gives -1, while characters after the eighth
    // are ignored.
    if (time.size() > 5 && (time.size() < 8 || time[5] != ':' || !digit(6) || !digit(7))) return -1;
    const int h = (time[0] - '0') * 10 + (time[1] - '0');
    const int m = (time[3] - '0') * 10 + (time[4] - '0');
    if (h > 23 || m > 59) return -1;
    return h * 60 + m;
}

// The pointer refers to the value inside the record and lasts only as long as that entry. Null
// tells a missing key from an empty value.
const std::string* find_value(const NameValue& record, const std::string& key) {
    const auto& pairs = record.get_pairs();
    auto it = pairs.find(key);
    return it == pairs.end() ? nullptr : &it->second;
}

ClockWalk walk_clock(const forms::StoredRecords* storage, int start_slot, int end_slot,
                     const std::function<int(const NameValue&)>& minute_of) {
    ClockWalk walk;
    if (!storage) return walk;
    walk.steps.reserve(storage->size());
    const int opening = start_slot * 15;
    const bool past_midnight = end_slot >= 96;
    int clock = opening;
    for (const auto& [key, rec] : *storage) {
        (void)key;
        if (!rec) continue;
        int m = minute_of ? minute_of(*rec) : minute_of_time(rec->get("time"));
        // With an opening at 22:00 (1320), a record of 00:30 moves from minute 30 to 1470 and so
        // follows the evening's records.
        if (m >= 0 && past_midnight && m < opening) m += 1440;
        // Equal minutes pass, so several records of one minute are all kept. An unreadable time,
        // -1, is behind the clock and fails here too.
        if (m < clock || m >= opening + 1440) {
            ++walk.skipped;
            continue;
        }
        clock = m;
        walk.steps.push_back({m, rec.get()});
    }
    return walk;
}

const NameValue* newest_record(const forms::StoredRecords* storage) {
    if (!storage) return nullptr;
    // Goes backwards past entries that hold no record.
    for (auto it = storage->rbegin(); it != storage->rend(); ++it)
        if (it->second) return it->second.get();
    return nullptr;
}

bool copy_newest_record(const forms::StoredRecords* storage, const std::string& market_id, NameValue& out) {
    const NameValue* rec = newest_record(storage);
    if (!rec) return false;
    // The whole record is copied first, since the copy would overwrite the fields set below.
    // Without a stored record, out keeps its former content.
    out = *rec;
    out.set_data(nullptr);
    out.set_data2(nullptr);
    out.id = market_id;
    out.set("data_type", "RtTick");
    return true;
}

void overview_log(const std::string& text) {
    write_file_text("log/overviews.log", forms::local_hms() + " " + text + "\r\n", 1);
}

void log_skipped(const std::string& form, const ClockWalk& walk, int& last_logged) {
    if (walk.skipped == last_logged) return;
    // Stored even when the number is 0, so the counts 3, 3, 0, 3 write two lines: the fall to 0 is
    // silent but lets the next 3 be logged.
    last_logged = walk.skipped;
    if (walk.skipped > 0)
        overview_log(form + ": " + std::to_string(walk.skipped) +
                     " stored index records skipped (time not hh:mm:ss, before the opening or out of order)");
}

void follow_drag_corner(TObject* source) {
    if (!source) return;
    const std::string kind = source->ClassName();
    // Compares the exact class name, so a derived class with a name of its own does not move the
    // window.
    if (kind != "TAdvStringGrid" && kind != "TLabel") return;
    TForm* drag = forms::pickers().drag_window ? forms::pickers().drag_window() : nullptr;
    if (!drag) return;
    const TPoint p = Mouse->CursorPos();
    drag->SetBounds(p.X - 28, p.Y - 27, drag->Width(), drag->Height());
}

// For example -0.004 is printed as "-0.00" and returned as "0.00", while -0.006 keeps its sign as
// "-0.01".
std::string two_decimals(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    // A change that rounds to nothing shows no sign.
    if (std::string(buf) == "-0.00") return "0.00";
    return buf;
}

}  // namespace views
