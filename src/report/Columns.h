#pragma once
// The column tables of the report grids: one row a column, in the order the
// grid shows them, added to the grid's column set in one call.
#include <cstddef>

#include "forms/GridCol.h"

namespace report::columns {

// A column's state: shown, hidden (the user may show it), never shown.
constexpr int kShown = 1, kHidden = 0, kNever = -1;
// A column's cell type as the column set takes it (kZeroEmpty and kCount
// are one type: numbers, 0 shown empty).
constexpr int kText = 0, kEdit = 1, kButton = 3, kSeparators = 9, kZeroEmpty = 20, kCount = 20;

struct Col {
    const char* name;
    const char* caption;
    int width;
    int state;
    int type;
    const char* filter = nullptr;  // the column's value filter, or none
};

// Adds the table's columns to the column set, in order.
template <std::size_t N>
void add_columns(GridCol& grid_col, const Col (&table)[N]) {
    for (const Col& c : table) {
        if (c.filter)
            grid_col.add_col_filter(c.name, c.caption, c.width, c.state, c.type, c.filter);
        else
            grid_col.add_col_type(c.name, c.caption, c.width, c.state, c.type);
    }
}

}  // namespace report::columns
