/*
 * Builds and updates pieces that several report forms put around a grid. The strip and note makers
 * return controls already placed under their parent, and fit_notes then ties the strip's height to
 * the form's resize event. The lots functions work on the text in the grid's cells and find
 * columns by name, so the grid must be filled first. lot_subtotal appends the row marked 小計, and
 * lot_trial looks for that mark to place its own sum.
 */
#include "report/FormParts.h"

#include <algorithm>
#include <vector>

#include "account/AccountHooks.h"
#include "account/Money.h"
#include "account/RateInfo.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "forms/BGrid.h"
#include "forms/GridShared.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/Graphics.h"
#include "platform/StdCtrls.h"
#include "report/Amounts.h"
#include "report/TodayPF.h"

namespace report {

using namespace amounts;

Hourglass::Hourglass() { Screen->setCursor(crHourGlass); }
Hourglass::~Hourglass() { Screen->setCursor(crDefault); }

// The button is used again in the destructor, so it must not be null and must outlive this object.
// It ends up enabled whatever its state was before.
DisabledWhile::DisabledWhile(TButton* b) : button(b) { button->setEnabled(false); }
DisabledWhile::~DisabledWhile() { button->setEnabled(true); }

std::string rows_status(int rows, const std::string& at) {
    return rows <= 0 ? "查無資料, 查詢時間 : " + at : "資料 : " + std::to_string(rows) + " 筆, 查詢時間 : " + at;
}

TPanel* black_strip(TComponent* owner, TWinControl* parent, const char* name, TAlign align, int height) {
    auto* p = new TPanel(owner);
    p->setName(name);
    p->setParent(parent);
    p->setAlign(align);
    p->setHeight(height);
    p->setBevelOuter(bvNone);
    p->setCaption("");
    p->setColor(clBlack);
    return p;
}

TMemo* note_memo(TComponent* owner, TWinControl* parent, const char* name, std::initializer_list<const char*> lines,
                 TAlign align, int width) {
    auto* m = new TMemo(owner);
    m->setName(name);
    m->setParent(parent);
    m->setAlign(align);
    if (width) m->setWidth(width);
    m->setReadOnly(true);
    m->setBorderStyle(bsNone);
    m->setColor(RGB(28, 28, 28));
    m->Font()->Color = clWhite;
    for (const char* l : lines) m->Lines()->Add(l);
    return m;
}

namespace {

// The lines a memo's text takes at its present width: each line of text
// wraps where it passes the width. The room a line loses to a break at a
// word (at most a character's width) is kept aside, so the count is never
// short.
int wrapped_lines(TMemo* memo, TCanvas* canvas) {
    canvas->Font()->Assign(*memo->Font());
    constexpr int kDocumentMargins = 2 * 4;
    const int room = memo->ClientWidth() - kDocumentMargins - canvas->TextWidth("國");
    int lines = 0;
    for (int i = 0; i < memo->Lines()->Count(); ++i) {
        const int width = canvas->TextWidth(memo->Lines()->Strings(i));
        lines += room > 0 && width > room ? (width + room - 1) / room : 1;
    }
    return lines;
}

}  // namespace

void fit_notes(TPanel* strip, std::initializer_list<TMemo*> memos, TAdvStringGrid* grid) {
    TWinControl* form = strip->Parent();
    if (!form || !grid) return;
    // The list's own storage ends with the call, so the handler needs this copy. At least one memo
    // is required, since fit reads the front one.
    const std::vector<TMemo*> notes(memos);
    const int design = strip->Height();
    auto fit = [strip, form, notes, design, grid] {
        TBitmap measure(1, 1);
        TCanvas* canvas = measure.Canvas();
        int lines = 0;
        for (TMemo* m : notes) lines = std::max(lines, wrapped_lines(m, canvas));
        canvas->Font()->Assign(*notes.front()->Font());
        constexpr int kDocumentMargins = 2 * 4, kLeading = 2, kRowsKept = 6;
        const int wanted = lines * (canvas->TextHeight("國") + kLeading) + kDocumentMargins;
        // What the grid would have with the strip at its design height: the
        // strip grows only into what it has over its header and five rows.
        const int grid_at_design = grid->Height() + strip->Height() - design;
        const int spare = std::max(0, grid_at_design - kRowsKept * grid->DefaultRowHeight());
        // With a design height of 32, a grid 300 high at that height and rows of 20, spare is 300
        // - 120 = 180. In a form 600 high the cap is then min(200, 212) = 200, and notes wanting
        // 98 get 98. The outer max keeps the cap at 32 or more when the grid has nothing to spare.
        const int cap = std::max(design, std::min(form->ClientHeight() / 3, design + spare));
        const int height = std::max(design, std::min(wanted, cap));
        for (TMemo* m : notes) m->setScrollBars(wanted > height ? ssVertical : ssNone);
        // The strip keeps its bottom edge, so it stays above whatever is
        // aligned below it (the status line).
        if (height != strip->Height())
            strip->SetBounds(strip->Left(), strip->Top() + strip->Height() - height, strip->Width(), height);
    };
    // The handler found here runs first, so the fit measures the layout it leaves. A later plain
    // assignment to OnResize would drop both.
    auto before = form->OnResize;
    form->OnResize = [before, fit](TObject* sender) {
        if (before) before(sender);
        fit();
    };
}

// The new row's index equals the old row count, header included: a grid of 5 rows gets its totals
// at index 5.
int open_total_row(TAdvStringGrid* grid, std::initializer_list<int> buttons) {
    const int row = grid->RowCount();
    grid->setRowCount(row + 1);
    for (int c = 0; c < grid->ColCount(); ++c) grid->setCells(c, row, "");
    for (const int c : buttons)
        if (c >= 0 && grid->HasButton(c, row)) grid->RemoveButton(c, row);
    return row;
}

void paint_edit(TBrush* brush, TFont* font) {
    brush->Color = RGB(224, 224, 224);
    font->Color = clBlack;
}

void paint_side(const std::string& side, TBrush* brush, TFont* font) {
    brush->Color = side == "買" ? RGB(255, 181, 181) : side == "賣" ? RGB(181, 255, 181) : clBlack;
    font->Color = clBlack;
}

void align_by_column(int row, int col, std::initializer_list<int> centred, std::initializer_list<int> left,
                     TAlignment& h, TVAlignment& v) {
    auto among = [col](std::initializer_list<int> cols) {
        for (const int c : cols)
            if (c == col) return true;
        return false;
    };
    v = vtaCenter;
    // The tests run in order, header first and then centred, so a column in both lists is centred.
    // An absent column passed as -1 matches no real cell.
    if (row == 0 || among(centred))
        h = taCenter;
    else if (among(left))
        h = taLeftJustify;
    else
        h = taRightJustify;
}

// Only a change into or out of 全部 counts: going from one account to another gives false, though
// prev still takes the new text.
bool all_accounts_switched(const std::string& selection, std::string& prev) {
    const bool switched = (selection == "全部") != (prev == "全部");
    prev = selection;
    return switched;
}

namespace {
int column(const TfrmBGrid& grid, const char* name) { return grid.grid_col ? grid.grid_col->get_col_idx(name) : -1; }
}  // namespace

void lot_subtotal(TfrmBGrid& grid, int& total_row) {
    TAdvStringGrid* g = grid.gidData;
    double income = 0, shares = 0, cost = 0, profit = 0;
    const int rows = g->RowCount();
    const int c_pf = column(grid, "profit"), c_ratio = column(grid, "profit_ratio"), c_day = column(grid, "trade_date"),
              c_income = column(grid, "tp_net_pay"), c_shares = column(grid, "tQr"), c_cost = column(grid, "cost");
    for (int r = 1; r < rows; ++r) {
        if (c_day < 0 || g->Cells(c_day, r).empty()) continue;
        const double pf = cell_number(g->Cells(c_pf, r));
        income += cell_number(g->Cells(c_income, r));
        shares += cell_number(g->Cells(c_shares, r));
        cost += cell_number(g->Cells(c_cost, r));
        profit += pf;
        g->setFontColors(c_pf, r, profit_colour(pf));
        g->setFontColors(c_ratio, r, profit_colour(pf));
    }
    grid.show_status(rows_status(rows - 1, account::local_hms()));
    total_row = rows;
    const int total = open_total_row(g);
    g->setCells(c_income, total, whole_sep(income));
    g->setCells(c_cost, total, whole_sep(cost));
    g->setCells(c_pf, total, whole_sep(profit));
    g->setFontColors(c_pf, total, profit_colour(profit));
    g->setCells(c_shares, total, whole_sep(shares));
    // The ratio comes from the two sums, not from the rows' ratios; with no positive cost to
    // divide by, the cell stays empty.
    g->setCells(c_ratio, total, cost > 0 ? return_text(profit, cost) : "");
    g->setFontColors(c_ratio, total, profit_colour(profit));
    g->setCells(column(grid, "stock_id"), total, "小計");
    forms::fit_grid(g);
}

void lot_trial(TfrmBGrid& grid, const std::string& price) {
    TAdvStringGrid* g = grid.gidData;
    double total = 0;
    int sub = -1;
    const int c_out = column(grid, "cal_profit"), sid = column(grid, "stock_id");
    for (int r = 1; r < g->RowCount(); ++r) {
        const std::string id = g->Cells(sid, r);
        if (id == "小計") sub = r;
        if (id.empty() || id == "小計") continue;
        if (price.empty()) {
            g->setCells(c_out, r, "");
            continue;
        }
        std::unique_ptr<NameValue> row = grid.grid_col->get_row(r);
        if (!row) continue;
        MyRateInfo::instance()->cal_pf(row.get(), price);
        const double v = account::decimal(row->get("cal_pf"));
        g->setCells(c_out, r, thousands_sep(row->get("cal_pf")));
        g->setFontColors(c_out, r, profit_colour(v));
        total += v;
    }
    // Without a subtotal row the lots keep their trial values and no sum is written. A sum of
    // exactly zero, as after an empty price, shows as an empty cell.
    if (sub < 0) return;
    g->setCells(c_out, sub, total != 0 ? whole_sep(total) : "");
    g->setFontColors(c_out, sub, profit_colour(total));
}

}  // namespace report
