// The quote-board grid's handlers: press and drag, click (passing the stock
// on to linked forms and the page), double click (an order to the page's
// order box), right click, sorting, editing, colours and alignment, and
// the column chooser.
#include <ace/Guard_T.h>

#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "forms/FormManager.h"
#include "forms/GridShared.h"
#include "forms/InfoGrid.h"
#include "forms/PickerLink.h"
#include "forms/ShellLink.h"
#include "forms/SyncManager.h"
#include "stores/StockBase.h"

namespace {
// TColor keeps red in the lowest byte, then green, then blue: 65979 is 0x0101BB, so red is 0xBB =
// 187 and green and blue are 1.
constexpr TColor kLimitUp = static_cast<TColor>(65979);     // RGB 187,1,1
constexpr TColor kLimitDown = static_cast<TColor>(103681);  // RGB 1,149,1

// Holds click-sync off while a click passes itself on, and turns it back on
// however the passing ends (a follower that throws included): left on, it
// would stop every board's clicks for the rest of the session.
class SyncHold {
public:
    // Any non-empty value counts as held. The destructor clears the flag instead of restoring an
    // earlier value, which works because gidDataClickCell creates a hold only after finding the
    // flag empty.
    explicit SyncHold(GVar* store) : store_(store) { store_->set("SYNC_INFOG", "Y"); }
    ~SyncHold() { store_->set("SYNC_INFOG", ""); }
    // A copy would clear the flag when it died, ending the hold while the first object was still
    // in scope.
    SyncHold(const SyncHold&) = delete;
    SyncHold& operator=(const SyncHold&) = delete;

private:
    // Borrowed, not owned; the store has to outlive the hold.
    GVar* store_;
};
}  // namespace

// A left press arms a drag and remembers the grid's current cell as its source. A press on the
// header row, or in a grid with no data rows, stores -1, which gidDataMouseMove and
// gidDataStartDrag both refuse.
void TfrmInfoGrid::gidDataMouseDown(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
    press_sum = X + Y;
    if (Button == mbLeft) {
        dragReady = true;
        if (gidData->RowCount() > 1 && Y > gidData->RowHeights(0)) {
            press_row = gidData->Row();
            press_col = gidData->Col();
        } else {
            press_row = press_col = -1;
        }
    } else if (Button == mbRight) {
        MyFormManager::instance()->set_rclick_form(this);
    }
}

void TfrmInfoGrid::gidDataMouseMove(TObject*, TShiftState, int X, int Y) {
    // Movement is measured on the sum of the coordinates: a press at (100, 50) stores 150, and a
    // move to (103, 52) gives 155, a difference of 5, which starts the drag. A difference of 4 or
    // less still counts as a click.
    if (!dragReady || dragging || std::abs(press_sum - (X + Y)) <= 4) return;
    // Disarmed before the row check, so one press makes at most one attempt.
    dragReady = false;
    if (press_row < 1) return;
    // gidDataStartDrag returns at once unless this flag is set, so it has to be raised before
    // BeginDrag.
    dragging = true;
    gidData->BeginDrag(false);
    dragging = false;
}

void TfrmInfoGrid::gidDataMouseUp(TObject*, TMouseButton, TShiftState, int, int) { dragReady = false; }

void TfrmInfoGrid::gidDataStartDrag(TObject*, TDragObject*&) {
    if (press_row < 1 || !dragging) return;
    gidData->setDragMode(dmAutomatic);
    // Columns whose own text is a price. A column the board doesn't show has index -1, hence the c
    // >= 0 test below.
    const int price_cols[] = {yClose_col, Up_col, Dn_col, tP_col, bP_col, sP_col, tO_col, tU_col, tD_col};
    bool price_cell = false;
    for (int c : price_cols)
        if (c >= 0 && c == press_col) price_cell = true;
    std::string id, label, price;
    if (stock_id_col >= 0) {
        id = gidData->Cells(stock_id_col, press_row);
        label = id + " " + (stock_name_col >= 0 ? gidData->Cells(stock_name_col, press_row) : std::string());
        // Dragging from a price cell carries that cell's price; from another cell it carries the
        // tP_col text, or nothing when the board lacks that column.
        if (price_cell)
            price = gidData->Cells(press_col, press_row);
        else if (tP_col >= 0)
            price = gidData->Cells(tP_col, press_row);
    } else if (tP_col >= 0) {
        price = gidData->Cells(tP_col, press_row);
    }
    const TPoint p = Mouse->CursorPos();
    if (forms::pickers().begin_drag) forms::pickers().begin_drag(this, label, id, price, p.X - 28, p.Y - 27, 80);
}

// Undoes what gidDataStartDrag set up and puts the selection back on the row the drag began in.
// The upper bound matters because the grid may have fewer rows by the time the drag ends.
void TfrmInfoGrid::gidDataEndDrag(TObject*, TObject*, int, int) {
    gidData->setDragMode(dmManual);
    dragging = false;
    dragReady = false;
    if (forms::pickers().end_drag) forms::pickers().end_drag();
    if (press_row > 0 && press_row < gidData->RowCount()) gidData->setRow(press_row);
    press_row = press_col = -1;
}

// Passes the id on only if the stock base knows it and no other click is being passed on. Linked
// forms go first through do_sync, then the page's own forms; a click on the header just resets
// sel_row to 0.
void TfrmInfoGrid::gidDataClickCell(TObject*, int ARow, int ACol) {
    if (ARow < 1 || ACol < 0) {
        sel_row = 0;
        return;
    }
    press_row = ARow;
    press_col = ACol;
    const std::string id = stock_id_col >= 0 ? gidData->Cells(stock_id_col, ARow) : std::string();
    GVar* settings_store = MyGVar::instance();
    if (!id.empty() && MyStockBase::instance()->get(id) && settings_store->get("SYNC_INFOG").empty()) {
        // A click this click causes on another board does not pass itself on again.
        const SyncHold hold(settings_store);
        SyncManager* sync = MySyncManager::instance();
        sync->do_sync(this, id);
        if (TWinControl* page = forms::find_page_of(this)) {
            // A form kind already linked through the sync manager is skipped here, so it isn't
            // sent the same id twice. StkMap is tried only if StockMap could not be shown.
            if (!sync->has_sync_form(this, "StockMap"))
                if (!forms::show_on_page(page, "StockMap", id)) forms::show_on_page(page, "StkMap", id);
            if (!sync->has_sync_form(this, "StockQPT")) forms::show_on_page(page, "StockQPT", id);
            if (relay_msg)
                if (LumoraForm* bitty = forms::page_form(page, "StkBitty")) {
                    relay_msg->set("data_type", "bitty_id_click");
                    relay_msg->set("stock_id", id);
                    bitty->Update_Form(relay_msg.get());
                }
        }
    }
    sel_row = ARow;
}

// Builds a place_order message from the cell and hands it to one form on the same page. Without a
// relay message, a page or a target form, nothing is sent.
void TfrmInfoGrid::gidDataDblClickCell(TObject*, int ARow, int ACol) {
    if (ARow < 1 || ACol < 0 || !relay_msg) return;
    relay_msg->clear_list();
    dragReady = false;
    press_row = press_col = -1;
    TWinControl* page = forms::find_page_of(this);
    if (!page) return;
    LumoraForm* target = nullptr;
    // The order of the names is their priority: with both TSFastOdrRec and StkBitty on the page,
    // TSFastOdrRec is chosen.
    for (const char* name : {"TSFastOdrTab", "TSFastOdrRec", "TSRevOdrH", "StkBitty"}) {
        if (!forms::find_panel_of_form(page, name)) continue;
        target = forms::page_form(page, name);
        break;  // the first order form the page holds decides, found or not
    }
    if (!target) return;
    const int price_cols[] = {yClose_col, Up_col, Dn_col, tP_col, bP_col, sP_col, tU_col, tD_col, tO_col};
    bool price_cell = false;
    for (int c : price_cols)
        if (c >= 0 && c == ACol) price_cell = true;
    const std::string price = price_cell    ? gidData->Cells(ACol, ARow)
                              : tP_col >= 0 ? gidData->Cells(tP_col, ARow)
                                            : std::string();
    // relay_msg is shared with gidDataClickCell, so each field is written anew, blank trade_type
    // and qty included, to keep old values out of the order.
    relay_msg->set("data_type", "place_order");
    relay_msg->set("from", "StkBoard");
    relay_msg->set("price", price);
    // Only bP_col gives "B"; a double click in any other column, the id and name included, gives
    // "S".
    relay_msg->set("bs", ACol == bP_col && bP_col >= 0 ? "B" : "S");
    relay_msg->set("stock_id", stock_id_col >= 0 ? gidData->Cells(stock_id_col, ARow) : std::string());
    relay_msg->set("trade_type", "");
    relay_msg->set("qty", "");
    target->Update_Form(relay_msg.get());
}

// Selects the clicked row and publishes its id under "pm_id" in the shared store. The header row
// leaves the previous id in place.
void TfrmInfoGrid::gidDataRightClickCell(TObject*, int ARow, int) {
    dragReady = false;
    if (ARow > 0 && ARow < gidData->RowCount()) {
        gidData->setRow(ARow);
        if (stock_id_col >= 0) MyGVar::instance()->set("pm_id", gidData->Cells(stock_id_col, ARow));
    }
    press_row = press_col = -1;
}

void TfrmInfoGrid::gidDataCanSort(TObject*, int, bool& DoSort) {
    // Waits for a board update in progress.
    ACE_Guard<GridLock> guard(lock);
    DoSort = true;
}

void TfrmInfoGrid::gidDataClickSort(TObject*, int ACol) {
    {
        // Held only for the index and the sort mark; the inner block ends before refresh_rows is
        // called.
        ACE_Guard<GridLock> guard(lock);
        // The rows have moved: the index follows them for every column,
        // the first one included, so live quotes land in their own rows.
        if (gidData->RowCount() > 1) {
            row_map.clear();
            if (stock_id_col >= 0)
                for (int r = 1; r < gidData->RowCount(); ++r) row_map[gidData->Cells(stock_id_col, r)] = r;
        }
        // Needs the old sort_col to know where the mark stands, so sort_col is updated only
        // afterwards.
        if (ACol > 0 && ACol != sort_col && sort_col >= 0) forms::move_sort_mark(gidData, sort_col, ACol);
    }
    sort_col = ACol;
    // The remembered window describes the order before the sort, so it is forgotten before the
    // rows are refreshed.
    win_top = win_rows = win_bottom = 0;
    refresh_rows();
}

void TfrmInfoGrid::gidDataCanEditCell(TObject*, int, int, bool& CanEdit) { CanEdit = false; }

// Colours a price against the stock's reference prices. With yClose 100, Up 110 and Dn 90: "100"
// is white, "110" white on the limit-up red, "90" white on the limit-down green, "101.5" red and
// "99" lime. Without a record or a positive number, the contrast colour set first stays.
void TfrmInfoGrid::set_price_color(int col, int row, TBrush* brush, TFont* font) {
    font->Color = static_cast<TColor>(brush->Color) == clBlack ? clWhite : clBlack;
    if (stock_id_col < 0 || col < 0) return;
    const std::string text = gidData->Cells(col, row);
    if (text == "市價") {
        font->Color = clWhite;
        return;
    }
    NameValue* rec = MyStockBase::instance()->get(gidData->Cells(stock_id_col, row));
    const double value = to_float_trim(text);
    if (!rec || value <= 0) return;
    // Equality is tested on text, so the cells and the stock record must write prices in the same
    // format.
    if (text == rec->get("yClose")) {
        font->Color = clWhite;
    } else if (text == rec->get("Up")) {
        font->Color = clWhite;
        brush->Color = kLimitUp;
    } else if (text == rec->get("Dn")) {
        font->Color = clWhite;
        brush->Color = kLimitDown;
    } else {
        font->Color = value > to_float_trim(rec->get("yClose")) ? clRed : clLime;
    }
}

void TfrmInfoGrid::gidDataGetCellColor(TObject*, int ARow, int ACol, TGridDrawState, TBrush* ABrush, TFont* AFont) {
    // Absent columns hold -1, so the index is checked before it is compared.
    auto is = [ACol](int col) { return col >= 0 && col == ACol; };
    if (ARow == 0 || ACol < 0) {
        AFont->Color = clBlack;
        AFont->Size = font_size;
        return;
    }
    const std::string text = gidData->Cells(ACol, ARow);
    if (is(yClose_col) || is(yQ_col)) {
        AFont->Color = clWhite;
    } else if (is(Up_col)) {
        if (!text.empty()) {
            AFont->Color = clWhite;
            ABrush->Color = kLimitUp;
        }
    } else if (is(Dn_col)) {
        if (!text.empty()) {
            AFont->Color = clWhite;
            ABrush->Color = kLimitDown;
        }
    } else if (is(totQ_col) || is(maxD_col) || is(bQ_col) || is(sQ_col)) {
        AFont->Color = clWhite;
    } else if (is(tP_col) || is(tO_col) || is(tU_col) || is(tD_col) || is(bP_col) || is(sP_col)) {
        if (!text.empty()) set_price_color(ACol, ARow, ABrush, AFont);
    } else if (is(sup_state_col)) {
        ABrush->Color = text.empty() ? clBlack : clAqua;
        AFont->Color = text.empty() ? clWhite : clBlue;
    } else if (is(UpDn_col)) {
        AFont->Color = text.find("▲") != std::string::npos   ? clRed
                       : text.find("▼") != std::string::npos ? clLime
                                                             : clWhite;
    } else if (is(refD_col)) {
        const double v = to_float_trim(text);
        AFont->Color = v > 0 ? clRed : v < 0 ? clLime : clWhite;
    }
    // Reached by data cells only, since the header returned above. Columns without a branch keep
    // the colours the grid passed in but still get the bold style and size.
    if (!is(stock_name_col) && !is(sup_state_col)) AFont->Style = TFontStyles() << fsBold;
    AFont->Size = font_size;
}

void TfrmInfoGrid::gidDataGetAlignment(TObject*, int ARow, int ACol, TAlignment& HAlign, TVAlignment&) {
    if (ARow == 0) {
        HAlign = ACol == sort_col ? taLeftJustify : taCenter;
        return;
    }
    if ((ACol == stock_id_col || ACol == stock_name_col) && ACol >= 0)
        HAlign = taLeftJustify;
    else if (ACol == sup_state_col && ACol >= 0)
        HAlign = taCenter;
    else
        HAlign = taRightJustify;
}

// Ids and names sort as text, ignoring case; the rest sort as numbers, so 9 comes before 10, where
// text order would put "10" first.
void TfrmInfoGrid::gidDataGetFormat(TObject*, int ACol, TSortStyle& AStyle, std::string&, std::string&) {
    AStyle = (ACol >= 0 && (ACol == stock_id_col || ACol == stock_name_col)) ? ssAlphaNoCase : ssNumeric;
}

// Quotes are written only into rows on screen, so rows exposed by a resize or a scroll have to be
// filled in here.
void TfrmInfoGrid::gidDataResize(TObject*) { refresh_rows(); }

void TfrmInfoGrid::gidDataTopLeftChanged(TObject*) { refresh_rows(); }

// Returns 0 and leaves the grid alone when the chooser reports no change, or 1 after rebuilding it
// with the new columns.
int TfrmInfoGrid::do_col_setting() {
    if (!forms::run_column_chooser(grid_cols.get())) return 0;
    win_top = win_rows = win_bottom = 0;
    init_grid();
    forms::fit_grid(gidData);
    cur_list.clear();
    cur_key.clear();
    // Read after fit_grid, so the data rows take the header's fitted height.
    gidData->setDefaultRowHeight(gidData->RowHeights(0));
    refresh_rows();
    return 1;
}
