#pragma once
// What the three grid bases (price grid, quote board, account grid) share:
// the holder a grid docked in a holder's panel reports to, the sort mark in
// the header, fitting rows and columns, the saved column layout (<gcol>),
// the settings string's encoding, and the forms of the grid's page.
#include <string>

class GridCol;
class LumoraForm;
class NameValue;
class TAdvStringGrid;
class TControl;
class TPanel;
class TWinControl;

namespace forms {

// The holder form: the host panel is named "PanelMB" or "PanelMS" and its
// parent derives directly from LumoraForm. Null otherwise.
LumoraForm* holder_of(TPanel* host);

// The sort mark is one ideographic space at the end of a header caption.
extern const char* const kSortMark;
// Moves the mark from header old_col (when >= 0 and not empty) to new_col
// and auto-sizes the columns. Nothing when the two are equal.
void move_sort_mark(TAdvStringGrid* grid, int old_col, int new_col);

// Auto-sizes columns and rows (fixed ones too, no extra margin) and makes
// row 0's height the default row height.
void fit_grid(TAdvStringGrid* grid);
// Sets the grid's font and fixed-cell font size.
void set_grid_font_size(TAdvStringGrid* grid, int size);
// The size a "font_size" message asks for: `size` when given, else current
// plus `add_size`; never below `floor` (pass 0 for none).
int requested_font_size(const std::string& size, const std::string& add_size, int current, int floor);

// "name,state,pos," for every column whose state is 0 or 1 (all columns
// when all_states), in list order; the state written as 1 for any state
// other than 0 when all_states.
std::string gcol_entries(GridCol* cols, bool all_states);
// Applies the triples of a <gcol> value (set_col_state, then move_col); an
// incomplete last triple is ignored; with whole_only, nothing at all unless
// the item count is a multiple of three.
void apply_gcol(GridCol* cols, const std::string& value, bool whole_only);

// The settings string as stored: Base64 of the tags, or plain when
// decoding gives nothing (a plain string begins with "<", which does not
// decode).
std::string decode_settings(const std::string& text);

// The first child of the page's panel hosting the form of that name whose
// class name contains "Tfrm" + name, or null.
LumoraForm* page_form(TWinControl* page, const std::string& form_name);
// set_Data(text) then show_Data() on the page's form of that name; false
// when the page has no panel for it (so the caller may try another name).
bool show_on_page(TWinControl* page, const std::string& form_name, const std::string& text);

// Right click on a grid docked in a holder: tells the holder through msg
// ("right_click_form", tag = the form's factory name) when the form is
// registered under an id above 0 that has a name.
void tell_holder_right_click(LumoraForm* form, LumoraForm* holder, NameValue* msg);
// Shows the column chooser over cols; true (and GColMT_ACT emptied) when
// the user confirmed it.
bool run_column_chooser(GridCol* cols);

// "hh:mm:ss" of the local clock.
std::string local_hms();

}  // namespace forms
