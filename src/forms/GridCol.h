#pragma once
// GridCol: the column model behind every data grid. A grid form declares its
// columns once (name = the NameValue key the column shows, caption, width,
// state, cell type, row filter), lays them out, then hands it row records:
// GridCol places the columns (fixed, shown, hidden), writes each cell by its
// type, lets rows through the column filters and updates a row in place when
// a key column matches.
//
// States: above 1 fixed, 1 shown, 0 hidden but offered by the column chooser,
// -1 never shown. Cell types: 0 text, 1 editable text, 2 / -2 check box
// (unticked / ticked), 3 button captioned with the column caption, 8 and 9
// thousands separators (8 editable), 10 written only when not empty, 20 / 21
// a number with / without separators and "0" shown empty, 30 / 31 whole
// thousands with / without separators and "0" shown empty; types 1..8 and the
// negative ones are editable.
// Filters: "NULL" none; "=X" equal (all must hold); "!X" differs (any one of
// them holding is enough); "!&X" differs (all must hold); "INa,b," one of
// the listed values.
//
// The lock is the owning form's grid lock; the row-filling operations hold
// it and forms call them while already holding it, so it is recursive.
#include <ace/Recursive_Thread_Mutex.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class NameValue;
class TAdvStringGrid;

using GridLock = ACE_Recursive_Thread_Mutex;

struct Grid_Col {
    std::string name;
    std::string caption;
    int pos = 0;
    int width = 0;
    int state = 1;
    int type = 0;
    std::string filter = "NULL";
};

class GridCol {
public:
    GridCol(GridLock* lock, TAdvStringGrid* grid);
    ~GridCol();
    GridCol(const GridCol&) = delete;
    GridCol& operator=(const GridCol&) = delete;

    // `unused` is the integer every caller passes between caption and width.
    void add_col(const std::string& name, const std::string& caption, int unused, int width, int state);
    void add_col_type(const std::string& name, const std::string& caption, int unused, int width, int state, int type);
    void add_col_filter(const std::string& name, const std::string& caption, int unused, int width, int state, int type,
                        const std::string& filter);
    // The same without the unused integer.
    void add_col(const std::string& name, const std::string& caption, int width, int state) {
        add_col(name, caption, 4, width, state);
    }
    void add_col_type(const std::string& name, const std::string& caption, int width, int state, int type) {
        add_col_type(name, caption, 4, width, state, type);
    }
    void add_col_filter(const std::string& name, const std::string& caption, int width, int state, int type,
                        const std::string& filter) {
        add_col_filter(name, caption, 4, width, state, type, filter);
    }

    void set_filter(const std::string& name, const std::string& filter);
    void set_col_state(const std::string& name, int state);
    int get_col_idx(const std::string& name) const;
    void set_key(const std::string& name);
    void set_head_rows(int n);
    void order_cols();
    void set_grid();
    // Swaps the column with the entry at index (a swap, not a shift), then
    // numbers every column by its list position.
    void move_col(const std::string& name, int index);
    void clear_cols();
    std::vector<Grid_Col>& get_cols() { return cols; }
    bool is_edit_col(int col) const;
    // A new record of the row's cell texts by column name; null for a header row.
    std::unique_ptr<NameValue> get_row(int row) const;
    // True only when a new grid row was made; row_index is the row written or -1.
    bool add_row(const std::string& key_name, NameValue* row, int& row_index, bool at_top);
    void fill_grid(const std::string& key_name, const std::vector<NameValue*>* rows, bool no_merge);
    void add_xml_rows(const std::string& text, const std::string& delimiter);
    // The value of the attribute named exactly `name` in one element's text.
    static std::string get_xml_attr(const std::string& element, const std::string& name);

    int head_rows_count() const { return head_rows; }
    int key_index() const { return key_idx; }
    const std::string& key() const { return key_name; }
    int visible_count() const { return vis_count; }
    int fixed_cols_count() const { return fixed_count; }
    bool sel_box() const { return has_sel_box; }
    TAdvStringGrid* grid_control() const { return grid; }

    // The completion every written row gets first (buy/sell text, stock
    // name and limits, the account's display text).
    static void complete_row(NameValue* row);
    // Whether the record passes the column filters.
    bool passes_filters(NameValue* row) const;
    // The first data row whose key cell is `key`, or -1: looked up in an
    // index of the key column, made again whenever the grid's rows or key
    // texts changed by other hands than this model's.
    int find_row(const std::string& key);
    // Writes the record, completed first, as a new data row at `at` (a row
    // as fill_grid writes it); false, nothing written, when it fails a filter.
    bool insert_row(NameValue* row, int at);
    // Gives a data row the check boxes (in their column type's state) and
    // the buttons a newly written row has, where they are missing or differ.
    void renew_controls(int row);

private:
    Grid_Col* find(const std::string& name);
    void define(const std::string& name, const std::string& caption, int width, int state, int type,
                const std::string* filter, bool keep_counts);
    void write_cells(int row, NameValue* record, bool whole_numbers);
    void write_cell(const Grid_Col& col, int row, const std::string& value, bool whole_numbers);
    void empty_for_refill();
    int find_key_row(const std::string& key, int last_row);
    bool key_rows_current() const;
    void index_key_rows();
    // After a row of this model's own was written: the index follows.
    void note_key_row(const std::string& key, int row, bool inserted_at_top);

    bool has_sel_box = false;
    int key_idx = -1;
    std::string key_name;
    TAdvStringGrid* grid;
    GridLock* lock;
    std::vector<Grid_Col> cols;
    // The editable columns by position (asked for every cell a grid paints).
    std::vector<bool> edit_cols;
    int head_rows = 1;
    int vis_count = 0;
    int fixed_count = 0;
    int shown_count = 0;
    // Data rows by key text: a key's row is its value plus key_base (a row
    // inserted at the top moves every row down by one, so it raises the
    // base); valid while the grid's key column version is key_version.
    std::unordered_map<std::string, int> key_rows;
    int key_base = 0;
    int key_rows_col = -1;
    std::uint64_t key_version = 0;
    bool key_rows_valid = false;
};
