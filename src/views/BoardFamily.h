#pragma once
// What the quote boards share on top of the information grid: the message
// dispatch of quote records, index values and linked selections, the
// record-less "RtTick" log line, the settings string with the board's own
// tags, the grid's export and the button layout of the top panel. Each board
// names its departures from the common pattern in one BoardTraits.
#include <string>

#include "forms/InfoGrid.h"

class NameValue;
class TButton;
class TControl;
class TPanel;
class TWinControl;

namespace views {

struct BoardTraits {
    // The board's tag in log\rtboard.log ("Self-X"); empty writes no line.
    std::string log_tag;
    // Ignores tick records keyed by a main index ("999999", "999998").
    bool drops_main_index_ticks = false;
    // Fills the rows of sector indices from the main-index value messages.
    bool index_rows = true;
    // Writes the best-five record that travels with a tick record.
    bool passes_best_five = true;
    // Moves to the instrument a linked form selected ("SYNC").
    bool follows_sync = true;
};

// The common steps of a board's Update_Form: a tick record, a best-five
// record, the main-index values, any other record-less "RtTick" (the log
// line) and "SYNC". True when the message was one of these; the board then
// handles its own types and hands the rest to the base. The caller holds
// the board's grid lock.
bool dispatch_common(TfrmInfoGrid* board, NameValue* msg, const BoardTraits& traits);

// The instrument id of a message: its key text, else its "stock_id".
std::string message_id(const NameValue* msg);

// Selects the row of the id and runs the board's click on it, so the linked
// forms follow; an id without a row (or the header) does nothing.
void follow_sync(TfrmInfoGrid* board, const std::string& id);

// Appends "hh:mm:ss Update_form(tag) ... , type= RtTick " to log/rtboard.log.
void append_rtboard_log(const std::string& tag);

// The base settings text unencoded, the board's tags appended, the whole
// encoded once; empty when there is nothing to save.
std::string board_setting(TfrmInfoGrid* board, const std::string& own_tags);
// "<tag>value</tag>".
std::string tagged(const std::string& tag, const std::string& value);
// The text between the first "<tag>" and the first "</tag>" of the settings;
// false when either is missing.
bool find_tag(const std::string& settings, const std::string& tag, std::string& value);

// The grid as one HTML table whose head declares Big5, its cells escaped,
// written via a temporary file; false when the file could not be written.
bool export_grid_html(TAdvStringGrid* grid, const std::string& path);
// The error box of an export that could not be written.
void report_failed_write(const std::string& path);
// The family's export button: a save dialog that asks before overwriting,
// then the HTML table to the chosen name with ".xls" appended; a write that
// fails is reported.
void export_board(TfrmInfoGrid* board);

// A borderless panel of the board's top row in the button face colour (the
// form is black behind the grid), aligned as asked, 25 pixels high.
TPanel* new_top_panel(TWinControl* board, TWinControl* parent, const std::string& name, TAlign align);
// A 40 x 22 button on the panel at left.
TButton* new_panel_button(TWinControl* board, TWinControl* panel, const std::string& name, const std::string& caption,
                          int left);

// Keeps btnXls at the right edge of the panel and btnColumn just left of it,
// one pixel apart.
void keep_buttons_right(TPanel* panel, TControl* btnXls, TControl* btnColumn);

}  // namespace views
