/*
 * Runs a grid form that restores its font size and columns from saved settings and lets a stock be
 * opened or dragged from a row. set_Data decodes the text and notes whether it changed, show_Data
 * applies it and rebuilds the grid, and get_setting writes the same tags back. The mouse handlers
 * pass a drag along through dragReady, dragging, down_xy and drag_row. Opening and dragging need
 * stock_col to be set, since the id is read from that column.
 */
#include "forms/PrGrid.h"

#include <ace/Guard_T.h>

#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "core/WINURL.h"
#include "forms/FormFactory.h"
#include "forms/FormManager.h"
#include "forms/GridShared.h"
#include "forms/PickerLink.h"
#include "forms/SyncManager.h"
#include "stores/StockBase.h"

TfrmPrGrid::TfrmPrGrid(TComponent* owner, TPanel* host) : LumoraForm(owner, host, false) {
    holder = forms::holder_of(host);
    relay_msg = std::make_unique<NameValue>();
    StatusBar1 = new TStatusBar(this);
    StatusBar1->setName("StatusBar1");
    StatusBar1->setParent(this);
    StatusBar1->setSimplePanel(true);
    gidData = new TAdvStringGrid(this);
    gidData->setName("gidData");
    gidData->setParent(this);
    gidData->setAlign(alClient);
    gidData->setFloatFormat("%.2f");
    // The header stays a header when the grid is emptied to it.
    gidData->setFixedRowAlways(true);
    gidData->OnCanEditCell = [this](TObject* s, int r, int c, bool& e) { gidDataCanEditCell(s, r, c, e); };
    gidData->OnCanSort = [this](TObject* s, int c, bool& d) { gidDataCanSort(s, c, d); };
    gidData->OnClickSort = [this](TObject* s, int c) { gidDataClickSort(s, c); };
    gidData->OnRightClickCell = [this](TObject* s, int r, int c) { gidDataRightClickCell(s, r, c); };
    gidData->OnDblClickCell = [this](TObject* s, int r, int c) { gidDataDblClickCell(s, r, c); };
    gidData->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        gidDataMouseDown(s, b, sh, x, y);
    };
    gidData->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { gidDataMouseMove(s, sh, x, y); };
    gidData->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        gidDataMouseUp(s, b, sh, x, y);
    };
    gidData->OnStartDrag = [this](TObject* s, TDragObject*& d) { gidDataStartDrag(s, d); };
    gidData->OnEndDrag = [this](TObject* s, TObject* t, int x, int y) { gidDataEndDrag(s, t, x, y); };
    OnCreate = [this](TObject* s) { FormCreate(s); };
}

TfrmPrGrid::~TfrmPrGrid() = default;

void TfrmPrGrid::FormCreate(TObject*) {
    // grid_col is null until this runs and again after FormClose, hence the tests for it in
    // show_Data, get_setting and gidDataCanEditCell.
    grid_col = std::make_unique<GridCol>(&grid_lock, gidData);
    gidData->setOptions(gidData->Options()
                        << goFixedVertLine << goFixedHorzLine << goVertLine << goHorzLine << goColSizing);
    gidData->OnDragOver = [this](TObject* s, TObject* src, int x, int y, TDragState st, bool& a) {
        FormDragOver(s, src, x, y, st, a);
    };
    gidData->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { FormKeyDown(s, k, sh); };
    settings_changed = false;
    // Differs from the empty text, so a first set_Data with "" still counts as a change and
    // show_Data builds the grid.
    last_setting = "test";
    stock_col = head_edit_col = -1;
}

void TfrmPrGrid::FormClose(TObject* Sender, TCloseAction& Action) {
    // Everything of this form is released before the base handler is called, because that may
    // destroy the form.
    MySyncManager::instance()->UnRegister(this);
    relay_msg.reset();
    grid_col.reset();
    Action = caFree;
    LumoraForm::FormClose(Sender, Action);
}

void TfrmPrGrid::Update_Form(NameValue* msg) {
    if (!msg) return;
    const std::string type = msg->get("data_type");
    if (type == "clear_data") {
        gidData->ClearNormalCells();
        gidData->setRowCount(1);
        gidData->Repaint();
    } else if (type == "ColSH") {
        do_col_setting();
    } else if (type == "font_size") {
        // An explicit size has no floor here; a step never goes below 9.
        if (!msg->get("size").empty())
            req_font_size = to_int_trim(msg->get("size"));
        else if (const int add = to_int_trim(msg->get("add_size")); add != 0)
            req_font_size = std::max(9, req_font_size + add);
        // shown_font_size is the size the grid has now, so a request for the same size does not
        // set the font and fit the grid again.
        if (req_font_size != shown_font_size) {
            forms::set_grid_font_size(gidData, req_font_size);
            forms::fit_grid(gidData);
        }
        shown_font_size = req_font_size;
    }
}

void TfrmPrGrid::set_Data(const std::string& text) {
    // Cleared on each call, so passing the same text twice makes the next show_Data do nothing.
    settings_changed = false;
    if (text == last_setting) return;
    settings_changed = true;
    last_setting = text;
    setting_text.clear();
    if (text.empty()) return;
    // A text of 4 to 6 characters is first tried as an instrument id. If the store has no such
    // record, it is decoded as settings like a longer text.
    if (text.size() >= 4 && text.size() <= 6)
        if (NameValue* rec = MyStockBase::instance()->get(text)) {
            setting_text = rec->get("stock_id");
            return;
        }
    // Plain tags (saved with ENC "N") are kept as they are, so the font size
    // they hold comes back too.
    setting_text = forms::decode_settings(text);
}

void TfrmPrGrid::show_Data() {
    if (!settings_changed) return;
    if (!setting_text.empty()) {
        if (setting_text.find("<fsz>") != std::string::npos && setting_text.find("</fsz>") != std::string::npos) {
            const int size = to_int_trim(get_tag_text(setting_text, "<fsz>"));
            // Saved sizes have a floor of 10: "<fsz>8</fsz>" gives 10. get_setting matches this by
            // leaving out sizes up to 10.
            req_font_size = size <= 10 ? 10 : size;
            if (req_font_size != shown_font_size) {
                forms::set_grid_font_size(gidData, req_font_size);
                shown_font_size = req_font_size;
            }
        }
        // Only classes with "Reply" in their name save and restore columns; get_setting makes the
        // same test.
        if (ClassName().find("Reply") != std::string::npos && grid_col &&
            setting_text.find("<gcol>") != std::string::npos && setting_text.find("</gcol>") != std::string::npos)
            forms::apply_gcol(grid_col.get(), get_tag_text(setting_text, "<gcol>"), false);
    }
    // Reached with empty settings too, so the grid is rebuilt after they are cleared.
    // settings_changed stays set, so another show_Data without a set_Data rebuilds again.
    init_grid();
    filter_data();
}

std::string TfrmPrGrid::get_setting() {
    std::string s;
    if (req_font_size > 10) s = "<fsz>" + std::to_string(req_font_size) + "</fsz>";
    if (ClassName().find("Reply") != std::string::npos && grid_col) {
        const std::string cols = forms::gcol_entries(grid_col.get(), false);
        if (!cols.empty()) s += "<gcol>" + cols + "</gcol>";
    }
    // An empty result stays empty and is not encoded. With ENC "N" the tags are returned as plain
    // text.
    if (!s.empty() && MyGVar::instance()->get("ENC") != "N") s = WINURL::encode64(s);
    return s;
}

void TfrmPrGrid::do_col_setting() {
    // If the chooser does not report a change to apply, the grid is left alone.
    if (!forms::run_column_chooser(grid_col.get())) return;
    init_grid();
    filter_data();
    forms::fit_grid(gidData);
}

void TfrmPrGrid::gidDataCanEditCell(TObject*, int ARow, int ACol, bool& CanEdit) {
    // In the header only the cell at head_edit_col can be edited, and -1 there means none.
    if (ARow == 0)
        CanEdit = ACol == head_edit_col && head_edit_col >= 0;
    else if (ARow < 0)
        CanEdit = false;
    else
        CanEdit = grid_col && grid_col->is_edit_col(ACol);
}

void TfrmPrGrid::gidDataCanSort(TObject*, int, bool& DoSort) {
    // Waits here until another holder of grid_lock lets go. The guard ends when this method
    // returns.
    ACE_Guard<GridLock> guard(grid_lock);
    DoSort = true;
}

void TfrmPrGrid::gidDataClickSort(TObject*, int ACol) {
    // The mark is moved first, since that needs the old sort_col.
    if (ACol != sort_col) forms::move_sort_mark(gidData, sort_col, ACol);
    sort_col = ACol;
}

void TfrmPrGrid::gidDataRightClickCell(TObject*, int ARow, int) {
    dragReady = false;
    // A click on the header leaves the selected row and pm_id as they were, but the holder is
    // still told.
    if (ARow > 0 && ARow < gidData->RowCount()) {
        gidData->setRow(ARow);
        if (stock_col >= 0) MyGVar::instance()->set("pm_id", gidData->Cells(stock_col, ARow));
    }
    forms::tell_holder_right_click(this, holder, relay_msg.get());
}

void TfrmPrGrid::gidDataDblClickCell(TObject*, int ARow, int) {
    if (ARow < 1 || stock_col < 0) return;
    const std::string id = gidData->Cells(stock_col, ARow);
    TWinControl* page = forms::find_page_of(this);
    if (!page) return;
    // The second name is tried only if the first one could not be shown. A form that is on no page
    // has returned by now.
    if (!forms::show_on_page(page, "StockMap", id)) forms::show_on_page(page, "StkMap", id);
    if (!forms::show_on_page(page, "StockQPT", id)) forms::show_on_page(page, "StockQPT_ORI", id);
}

void TfrmPrGrid::gidDataMouseDown(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
    down_xy = X + Y;
    if (Button == mbLeft) {
        dragReady = true;
        // A press on the header, or in a grid with no data rows, gives -1, which keeps a drag from
        // starting.
        drag_row = gidData->RowCount() > 1 && Y > gidData->RowHeights(0) ? gidData->Row() : -1;
    } else if (Button == mbRight) {
        MyFormManager::instance()->set_rclick_form(this);
    }
}

void TfrmPrGrid::gidDataMouseMove(TObject*, TShiftState, int X, int Y) {
    // Movement is measured on the sum of X and Y: pressed at 100,50 the sum is 150, and at 103,52
    // it is 155, enough to start. While dragging is set no second drag begins.
    if (!dragReady || dragging || std::abs(down_xy - (X + Y)) < 5) return;
    // Cleared before the row test, so a press on the header is dropped after one try.
    dragReady = false;
    if (drag_row < 1) return;
    gidData->BeginDrag(false);
    dragging = true;
}

void TfrmPrGrid::gidDataMouseUp(TObject*, TMouseButton, TShiftState, int, int) { dragReady = false; }

void TfrmPrGrid::gidDataStartDrag(TObject*, TDragObject*&) {
    if (drag_row < 1 || stock_col < 0) return;
    // Stays automatic until gidDataEndDrag sets it back to manual.
    gidData->setDragMode(dmAutomatic);
    const std::string id = gidData->Cells(stock_col, drag_row);
    const std::string label = name_col >= 0 ? id + " " + gidData->Cells(name_col, drag_row) : id;
    const TPoint p = Mouse->CursorPos();
    if (forms::pickers().begin_drag) forms::pickers().begin_drag(this, label, id, "", p.X - 28, p.Y - 27, 80);
}

void TfrmPrGrid::gidDataEndDrag(TObject*, TObject*, int, int) {
    gidData->setDragMode(dmManual);
    if (forms::pickers().end_drag) forms::pickers().end_drag();
    // Without this gidDataMouseMove would refuse every later drag.
    dragging = false;
    if (gidData->Visible() && gidData->Enabled() && gidData->CanFocus()) gidData->SetFocus();
}
