#pragma once
// The pieces the report forms share: the hourglass and the disabled button
// of a synchronous query, the status line of a filled grid, the black strip
// and the read-only notes around a grid, the totals row, the colours of the
// trial and buy/sell cells, the cell alignment by column, and the lots
// grid's subtotal and trial profits.
#include <initializer_list>
#include <string>

#include "platform/Controls.h"
#include "platform/Grids.h"

class TBrush;
class TButton;
class TFont;
class TMemo;
class TPanel;
class TfrmBGrid;

namespace report {

// The hourglass cursor for the life of the object.
class Hourglass {
public:
    Hourglass();
    ~Hourglass();
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;
};

// Keeps a button disabled for the life of the object.
class DisabledWhile {
public:
    explicit DisabledWhile(TButton* b);
    ~DisabledWhile();
    DisabledWhile(const DisabledWhile&) = delete;
    DisabledWhile& operator=(const DisabledWhile&) = delete;

private:
    TButton* button;
};

// The status line of a grid holding `rows` data rows at the time `at`:
// "查無資料, 查詢時間 : <at>" for none, else "資料 : <n> 筆, 查詢時間 : <at>".
std::string rows_status(int rows, const std::string& at);

// A black panel without bevel or caption, `height` high, aligned to `align`
// of `parent`.
TPanel* black_strip(TComponent* owner, TWinControl* parent, const char* name, TAlign align, int height);
// A read-only note of white lines on dark grey, aligned to `align` of
// `parent`, `width` wide (0: the width the alignment gives).
TMemo* note_memo(TComponent* owner, TWinControl* parent, const char* name, std::initializer_list<const char*> lines,
                 TAlign align, int width);

// Keeps a bottom strip of notes as tall as the longest of its memos needs
// for every wrapped line at the form's present width, up to a third of the
// form's height and never into the header and first five rows of the grid
// above it (never below the strip's design height either); memos that still
// do not fit get a vertical scroll bar. Chains onto the strip's form's
// OnResize, so it is called after the form has set its own.
void fit_notes(TPanel* strip, std::initializer_list<TMemo*> memos, TAdvStringGrid* grid);

// Appends the totals row with every cell empty and no button in the
// columns `buttons` (a column below 0 is passed over); returns its index.
int open_total_row(TAdvStringGrid* grid, std::initializer_list<int> buttons = {});

// An edit cell: grey, black text.
void paint_edit(TBrush* brush, TFont* font);
// A buy/sell cell: pink for "買", green for "賣", else black; black text.
void paint_side(const std::string& side, TBrush* brush, TFont* font);

// The header row and the `centred` columns centred, the `left` columns
// left-justified, the rest right-justified; every cell centred vertically.
void align_by_column(int row, int col, std::initializer_list<int> centred, std::initializer_list<int> left,
                     TAlignment& h, TVAlignment& v);

// Whether going from `prev` to `selection` switches between "全部" and
// one account (the grid's columns change); `prev` takes `selection`.
bool all_accounts_switched(const std::string& selection, std::string& prev);

// The lots grid's subtotal: the sums of income, shares, cost and profit
// over the rows with a trade date, each row's profit and ratio coloured,
// the status line, then the row "小計" with the sums at `total_row`.
void lot_subtotal(TfrmBGrid& grid, int& total_row);
// The lots grid's trial profit of every lot at `price` (empty: the trial
// column emptied), and their sum on the row "小計".
void lot_trial(TfrmBGrid& grid, const std::string& price);

}  // namespace report
