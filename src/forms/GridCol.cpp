#include "forms/GridCol.h"

#include <ace/Guard_T.h>

#include <algorithm>
#include <cctype>

#include "account/AccInfo.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "platform/Grids.h"
#include "stores/StockBase.h"

namespace {

bool is_editable_type(int type) { return type != 0 && type < 9; }

// Characters from..to (1-based, inclusive) of text, as far as it goes.
std::string chars(const std::string& text, std::size_t from, std::size_t to) {
    if (from > text.size()) return {};
    return text.substr(from - 1, to - from + 1);
}

// The value a type-20/21 column shows before its "0" test when written row
// by row: whole numbers are read as such ("007" shows 7); a decimal number
// is kept as it came, so a price or a ratio is never emptied.
std::string whole_number_or_decimal(const std::string& value) {
    const std::string t = trim_blanks(value);
    if (t.find('.') != std::string::npos && is_num_text(t)) return t;
    return std::to_string(to_int_trim(value));
}

bool filter_kind(const std::string& f, const char* prefix) { return f.rfind(prefix, 0) == 0; }

}  // namespace

GridCol::GridCol(GridLock* lock_, TAdvStringGrid* grid_) : grid(grid_), lock(lock_) {}

GridCol::~GridCol() { clear_cols(); }

Grid_Col* GridCol::find(const std::string& name) {
    for (Grid_Col& c : cols)
        if (c.name == name) return &c;
    return nullptr;
}

void GridCol::define(const std::string& name, const std::string& caption, int width, int state, int type,
                     const std::string* filter, bool keep_counts) {
    if (Grid_Col* c = find(name)) {
        if (keep_counts) {
            if (c->state > 0 && state <= 0) --shown_count;
            if (c->state <= 0 && state > 0) ++shown_count;
        }
        c->caption = caption;
        c->width = width;
        c->state = state;
        c->type = type;
        if (filter) c->filter = *filter;
        return;
    }
    Grid_Col c;
    c.name = name;
    c.caption = caption;
    c.pos = static_cast<int>(cols.size());
    c.width = width;
    c.state = state;
    c.type = type;
    c.filter = filter ? *filter : "NULL";
    if (keep_counts) {
        if (state > 0) ++shown_count;
        if (state > 1 && (type == 2 || type == -2)) has_sel_box = true;
    }
    cols.push_back(std::move(c));
}

void GridCol::add_col(const std::string& name, const std::string& caption, int, int width, int state) {
    define(name, caption, width, state, 0, nullptr, false);
}

void GridCol::add_col_type(const std::string& name, const std::string& caption, int, int width, int state, int type) {
    define(name, caption, width, state, type, nullptr, true);
}

void GridCol::add_col_filter(const std::string& name, const std::string& caption, int, int width, int state, int type,
                             const std::string& filter) {
    define(name, caption, width, state, type, &filter, true);
}

void GridCol::set_filter(const std::string& name, const std::string& filter) {
    if (Grid_Col* c = find(name)) c->filter = filter;
}

void GridCol::set_col_state(const std::string& name, int state) {
    if (Grid_Col* c = find(name)) c->state = state;
}

int GridCol::get_col_idx(const std::string& name) const {
    for (const Grid_Col& c : cols)
        if (c.name == name) return c.pos;
    return -1;
}

void GridCol::set_key(const std::string& name) {
    key_name = name;
    key_idx = get_col_idx(name);
}

void GridCol::set_head_rows(int n) {
    head_rows = n;
    if (!grid) return;
    grid->setRowCount(n + 1);
    grid->setFixedRows(n);
}

void GridCol::order_cols() {
    int index = 0;
    for (Grid_Col& c : cols)
        if (c.state > 1) c.pos = index++;
    fixed_count = index;
    if (grid) {
        grid->setFixedCols(fixed_count);
        if (fixed_count > 0) grid->setFixedColAlways(true);
    }
    for (Grid_Col& c : cols)
        if (c.state == 1) c.pos = index++;
    vis_count = index;
    for (Grid_Col& c : cols)
        if (c.state <= 0) c.pos = index++;
}

void GridCol::set_grid() {
    if (!grid) return;
    grid->UnHideColumnsAll();
    grid->Clear();
    grid->setColCount(static_cast<int>(cols.size()));
    edit_cols.assign(cols.size(), false);
    for (const Grid_Col& c : cols) {
        for (int r = 0; r < head_rows; ++r) grid->setCells(c.pos, r, c.caption);
        if (c.name == "SEL" && has_sel_box) grid->AddCheckBox(0, 0, false);
        grid->setColWidths(c.pos, c.width);
        if (is_editable_type(c.type) && c.pos >= 0 && c.pos < static_cast<int>(edit_cols.size()))
            edit_cols[c.pos] = true;
    }
    for (int c = vis_count; c < grid->ColCount(); ++c) grid->HideColumn(c);
    grid->setRowCount(head_rows);
}

void GridCol::move_col(const std::string& name, int index) {
    for (std::size_t i = 0; i < cols.size(); ++i) {
        if (cols[i].name != name) continue;
        if (index >= 0 && index < static_cast<int>(cols.size()) && index != static_cast<int>(i))
            std::swap(cols[i], cols[static_cast<std::size_t>(index)]);
        break;
    }
    for (std::size_t i = 0; i < cols.size(); ++i) cols[i].pos = static_cast<int>(i);
}

void GridCol::clear_cols() { cols.clear(); }

bool GridCol::is_edit_col(int col) const {
    return col >= 0 && col < static_cast<int>(edit_cols.size()) && edit_cols[col];
}

std::unique_ptr<NameValue> GridCol::get_row(int row) const {
    if (row < head_rows || !grid) return nullptr;
    auto record = std::make_unique<NameValue>();
    for (const Grid_Col& c : cols) record->set(c.name, grid->Cells(c.pos, row));
    return record;
}

void GridCol::complete_row(NameValue* row) {
    const std::string bs = row->get("buy_sell");
    if (bs == "B") row->set("buy_sell", "買");
    if (bs == "S") row->set("buy_sell", "賣");
    const std::string id = row->get("stock_id");
    if (!id.empty()) {
        if (NameValue* stock = MyStockBase::instance()->get(id)) {
            if (row->get("stock_name").empty()) row->set("stock_name", stock->get("stock_name"));
            row->set("up_price", stock->get("Up"));
            row->set("dn_price", stock->get("Dn"));
            row->set("close_price", stock->get("yClose"));
            row->set("MT", stock->get("MT"));
        }
    }
    if (!row->get("acc_mix").empty()) return;
    const std::string bracc = row->get("bracc");
    if (!bracc.empty()) {
        row->set("acc_mix", MyAccInfo::instance()->get_value(bracc, "acc_mix"));
        return;
    }
    const std::string number = row->get("account_number");
    if (!number.empty())
        row->set("acc_mix", chars(number, 12, 15) + "-" + chars(number, 16, 21) + "-" + chars(number, 11, 11));
}

bool GridCol::passes_filters(NameValue* row) const {
    bool all_differ = true;       // "!&" filters
    bool has_any_differ = false;  // "!" filters
    bool any_differs = false;
    bool all_equal = true;  // "=" filters
    bool all_in = true;     // "IN" filters
    for (const Grid_Col& c : cols) {
        const std::string& f = c.filter;
        if (f == "NULL" || f.empty()) continue;
        const std::string v = row->get(c.name);
        if (filter_kind(f, "!&")) {
            if (v == f.substr(2)) all_differ = false;
        } else if (filter_kind(f, "!")) {
            has_any_differ = true;
            if (v != f.substr(1)) any_differs = true;
        } else if (filter_kind(f, "=")) {
            if (v != f.substr(1)) all_equal = false;
        } else if (filter_kind(f, "IN")) {
            if (("," + f.substr(2)).find("," + v + ",") == std::string::npos) all_in = false;
        }
    }
    return all_differ && (!has_any_differ || any_differs) && all_equal && all_in;
}

void GridCol::write_cell(const Grid_Col& c, int row, const std::string& value, bool whole_numbers) {
    switch (c.type) {
        case 0:
        case 1: grid->setCells(c.pos, row, value); break;
        case 2: grid->AddCheckBox(c.pos, row, false); break;
        case -2: grid->AddCheckBox(c.pos, row, true); break;
        case 3: grid->AddButton(c.pos, row, c.width, grid->DefaultRowHeight(), c.caption); break;
        case 8:
        case 9: grid->setCells(c.pos, row, thousands_sep(value)); break;
        case 10:
            if (!value.empty()) grid->setCells(c.pos, row, value);
            break;
        case 20:
        case 21: {
            const std::string v = whole_numbers ? whole_number_or_decimal(value) : value;
            grid->setCells(c.pos, row, v == "0" ? std::string() : c.type == 20 ? thousands_sep(v) : v);
            break;
        }
        case 30:
        case 31: {
            if (value == "0") {
                grid->setCells(c.pos, row, "");
                break;
            }
            const int v = to_int_trim(value);
            const std::string text = std::to_string(v - v % 1000);
            grid->setCells(c.pos, row, c.type == 30 ? thousands_sep(text) : text);
            break;
        }
        default: break;
    }
}

void GridCol::write_cells(int row, NameValue* record, bool whole_numbers) {
    for (const Grid_Col& c : cols) write_cell(c, row, record->get(c.name), whole_numbers);
}

bool GridCol::key_rows_current() const {
    return key_rows_valid && key_rows_col == key_idx && grid->ColumnVersion(key_idx) == key_version;
}

void GridCol::index_key_rows() {
    key_rows.clear();
    key_base = 0;
    key_rows_col = key_idx;
    for (int r = head_rows; r < grid->RowCount(); ++r) {
        const std::string& k = grid->CellText(key_idx, r);
        if (!k.empty()) key_rows.emplace(k, r);  // the first row of a key
    }
    key_version = grid->ColumnVersion(key_idx);
    key_rows_valid = true;
}

void GridCol::note_key_row(const std::string& key, int row, bool inserted_at_top) {
    if (!key_rows_valid || key_rows_col != key_idx) return;
    if (inserted_at_top) {
        ++key_base;
        // The new top row is the first one of its key.
        if (!key.empty()) key_rows.insert_or_assign(key, row - key_base);
    } else if (!key.empty()) {
        key_rows.emplace(key, row - key_base);
    }
    key_version = grid->ColumnVersion(key_idx);
}

int GridCol::find_key_row(const std::string& key, int last_row) {
    if (key_idx < 0 || !grid) return -1;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!key_rows_current()) index_key_rows();
        const auto it = key_rows.find(key);
        if (it == key_rows.end()) return -1;
        const int r = it->second + key_base;
        if (r >= head_rows && r < grid->RowCount() && grid->CellText(key_idx, r) == key) return r <= last_row ? r : -1;
        // The index disagrees with the grid: made again once.
        key_rows_valid = false;
    }
    return -1;
}

int GridCol::find_row(const std::string& key) {
    ACE_Guard<GridLock> guard(*lock);
    if (key.empty() || !grid) return -1;
    return find_key_row(key, grid->RowCount() - 1);
}

bool GridCol::add_row(const std::string& key, NameValue* row, int& row_index, bool at_top) {
    ACE_Guard<GridLock> guard(*lock);
    row_index = -1;
    if (!row) return false;
    complete_row(row);
    if (!grid) return false;
    if (!key.empty()) {
        const std::string k = row->get(key);
        if (k.empty() || key_idx < 0) return false;
        if (row->get("AddUpd") != "A") row_index = find_key_row(k, grid->RowCount() - 1);
    }
    const bool update = row_index >= 0;
    // An index current before the grid changes follows this one row; a
    // stale one is made again only by the next look-up (rows added without
    // a key, as a refill or a log grid adds them, never pay for it).
    const bool indexed = key_idx >= 0 && key_rows_current();
    if (!update) {
        if (!passes_filters(row)) return false;
        if (at_top) {
            grid->InsertRows(head_rows, 1);
            row_index = head_rows;
        } else {
            row_index = grid->RowCount();
            grid->setRowCount(row_index + 1);
        }
    }
    write_cells(row_index, row, true);
    if (indexed) {
        if (!update)
            note_key_row(grid->CellText(key_idx, row_index), row_index, at_top);
        else if (grid->ColumnVersion(key_idx) != key_version)
            key_rows_valid = false;  // the row's key text changed after all
    }
    return !update;
}

bool GridCol::insert_row(NameValue* row, int at) {
    ACE_Guard<GridLock> guard(*lock);
    if (!row || !grid) return false;
    complete_row(row);
    if (!passes_filters(row)) return false;
    at = std::clamp(at, head_rows, grid->RowCount());
    grid->InsertRows(at, 1);
    write_cells(at, row, false);
    return true;
}

void GridCol::renew_controls(int row) {
    if (!grid || row < head_rows || row >= grid->RowCount()) return;
    for (const Grid_Col& c : cols) {
        if (c.pos < 0) continue;
        if (c.type == 2 || c.type == -2) {
            bool state = false;
            if (!grid->GetCheckBoxState(c.pos, row, state))
                grid->AddCheckBox(c.pos, row, c.type == -2);
            else if (state != (c.type == -2))
                grid->SetCheckBoxState(c.pos, row, c.type == -2);
        } else if (c.type == 3 && !grid->HasButton(c.pos, row)) {
            grid->AddButton(c.pos, row, c.width, grid->DefaultRowHeight(), c.caption);
        }
    }
}

void GridCol::empty_for_refill() {
    for (const Grid_Col& c : cols) {
        if (c.type != 3 || c.pos < 0) continue;
        for (int r = 1; r < grid->RowCount(); ++r)
            if (grid->HasButton(c.pos, r)) grid->RemoveButton(c.pos, r);
    }
    if (key_idx >= 0)
        for (int r = 1; r < grid->RowCount(); ++r) grid->setCells(key_idx, r, "");
    grid->ClearNormalCells();
    grid->setRowCount(head_rows);
}

void GridCol::fill_grid(const std::string& key, const std::vector<NameValue*>* rows, bool no_merge) {
    ACE_Guard<GridLock> guard(*lock);
    if (!rows || !grid) return;
    grid->BeginUpdate();
    empty_for_refill();
    if (!rows->empty()) {
        int next = head_rows;
        grid->setRowCount(head_rows + static_cast<int>(rows->size()));
        const bool merging = !key.empty() && !no_merge && key_idx >= 0;
        if (merging) index_key_rows();
        for (NameValue* record : *rows) {
            if (!record) continue;
            complete_row(record);
            int hit = -1;
            if (!key.empty() && !no_merge) {
                const std::string k = record->get(key);
                if (k.empty() || key_idx < 0) continue;
                hit = find_key_row(k, next - 1);
            }
            const bool fresh = hit < 0;
            if (fresh) {
                if (!passes_filters(record)) continue;
                hit = next++;
            }
            write_cells(hit, record, false);
            if (merging) {
                if (fresh)
                    note_key_row(grid->CellText(key_idx, hit), hit, false);
                else if (grid->ColumnVersion(key_idx) != key_version)
                    key_rows_valid = false;
            }
        }
        grid->setRowCount(next);
    }
    // The update hides the refill (the grid was once hidden meanwhile, which
    // repainted it whole); a grid not shown yet is shown by its first fill.
    if (!grid->Visible()) grid->setVisible(true);
    grid->EndUpdate();
}

namespace {

bool has_xml_attr(const std::string& element, const std::string& name) {
    const std::string pattern = name + "=";
    for (std::size_t at = element.find(pattern); at != std::string::npos; at = element.find(pattern, at + 1)) {
        const unsigned char before = at == 0 ? ' ' : static_cast<unsigned char>(element[at - 1]);
        if (!std::isalnum(before) && before != '_') return true;
    }
    return false;
}

}  // namespace

void GridCol::add_xml_rows(const std::string& text, const std::string& delimiter) {
    ACE_Guard<GridLock> guard(*lock);
    if (cols.empty() || !grid || delimiter.empty()) return;
    grid->BeginUpdate();
    empty_for_refill();
    int row = head_rows;
    if (SplitListPtr pieces = split_to_list(text, delimiter)) {
        grid->setRowCount(head_rows + static_cast<int>(pieces->size()));
        for (const std::string& raw : *pieces) {
            const std::string piece = trim_blanks(raw);
            // The key attribute itself: "setting_sno=" is no "sno=".
            if (!has_xml_attr(piece, key_name)) continue;
            for (const Grid_Col& c : cols) write_cell(c, row, get_xml_attr(piece, c.name), true);
            ++row;
        }
        grid->setRowCount(row);
    }
    if (!grid->Visible()) grid->setVisible(true);
    grid->EndUpdate();
}

std::string GridCol::get_xml_attr(const std::string& element, const std::string& name) {
    if (element.empty() || name.empty()) return {};
    // Only a whole attribute name counts: "price" must not match inside
    // "up_price" or inside another attribute's value.
    const std::string pattern = name + "=\"";
    bool in_value = false;
    for (std::size_t i = 0; i < element.size(); ++i) {
        if (element[i] == '"') {
            in_value = !in_value;
            continue;
        }
        if (in_value || element.compare(i, pattern.size(), pattern) != 0) continue;
        const unsigned char before = i == 0 ? ' ' : static_cast<unsigned char>(element[i - 1]);
        if (std::isalnum(before) || before == '_') continue;
        const std::size_t start = i + pattern.size();
        const std::size_t end = element.find('"', start);
        if (end == std::string::npos) return {};
        return trim_blanks(element.substr(start, end - start));
    }
    return {};
}
