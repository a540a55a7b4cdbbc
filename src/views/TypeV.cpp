// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/TseOtc_CV.h"

#include "views/TypeV.h"

#include "core/GVar.h"
#include "core/Helpers.h"
#include "forms/PickerLink.h"
#include "platform/Grids.h"

#include <QWidget>

TfrmTypeV::TfrmTypeV(TComponent* owner_, TPanel* host) : RtForm(owner_, host) {
    setCaption("類股指數");
    setName("frmTypeV");
    gidData = new TAdvStringGrid(this);
    gidData->setParent(this);
    gidData->setName("gidData");
    gidData->setAlign(alClient);
    gidData->setColor(clBlack);
    gidData->setFixedColor(clBlack);
    gidData->FixedFont()->Color = clWhite;
    gidData->Font()->Color = clWhite;
    gidData->setGridLineColor(6316128);
    gidData->setDefaultRowHeight(21);
    gidData->OnGetAlignment = [](TObject*, int, int col, TAlignment& h, TVAlignment&) {
        h = col == 0 ? taLeftJustify : taRightJustify;
    };
    gidData->OnGetCellColor = [this](TObject*, int row, int col, TGridDrawState, TBrush* brush, TFont* font) {
        brush->Color = clBlack;
        font->Color = clWhite;
        if (row < 1 || col < 1 || col > 3) return;
        const std::string change = gidData->Cells(2, row);
        if (change.find("▲") != std::string::npos)
            font->Color = clRed;
        else if (change.find("▼") != std::string::npos)
            font->Color = clLime;
    };
    gidData->OnDblClickCell = [this](TObject* s, int r, int c) { gidDataDblClickCell(s, r, c); };
    gidData->OnRightClickCell = [this](TObject* s, int r, int c) { gidDataRightClickCell(s, r, c); };
    gidData->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        gidDataMouseDown(s, b, sh, x, y);
    };
    gidData->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { gidDataMouseMove(s, sh, x, y); };
    gidData->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        gidDataMouseUp(s, b, sh, x, y);
    };
    gidData->OnStartDrag = [this](TObject* s, TDragObject*& d) { gidDataStartDrag(s, d); };
    gidData->OnEndDrag = [this](TObject* s, TObject* t, int x, int y) { gidDataEndDrag(s, t, x, y); };
    gidData->OnDragOver = [this](TObject* s, TObject* src, int x, int y, TDragState st, bool& accept) {
        FormDragOver(s, src, x, y, st, accept);
    };
    gidData->OnKeyDown = [this](TObject* s, WORD& key, TShiftState sh) { FormKeyDown(s, key, sh); };
    gidData->OnResize = [this](TObject*) { stretch_columns(); };
    OnCreate = [this](TObject* s) { FormCreate(s); };
}

void TfrmTypeV::FormCreate(TObject*) {
    dragging = false;
    last_tick_seq = -1;
    gidData->setColCount(6);
    gidData->setRowCount(2);
    gidData->setFixedRows(1);
    gidData->setFixedCols(0);
    const char* headers[4] = {"類股", "指數", "漲跌", "漲幅(％)"};
    for (int c = 0; c < 4; ++c) gidData->setCells(c, 0, headers[c]);
    gidData->HideColumn(4);
    gidData->HideColumn(5);
    stretch_columns();
}

void TfrmTypeV::stretch_columns() {
    gidData->AutoSizeColumns(false, 0);
    // The four shown columns share the width inside the scroll bar: each
    // keeps what its texts need and the rest is spread evenly over them.
    const QWidget* view = gidData->viewportWidget();
    if (!view) return;
    const int width = view->width();
    // Each column's step is its width and a grid line.
    int used = 0;
    for (int c = 0; c < 4; ++c) used += gidData->ColWidths(c) + gidData->GridLineWidth();
    if (width <= used) return;
    const int extra = width - used;
    for (int c = 0; c < 4; ++c) gidData->setColWidths(c, gidData->ColWidths(c) + extra / 4 + (c == 3 ? extra % 4 : 0));
}

void TfrmTypeV::FormClose(TObject* Sender, TCloseAction& Action) {
    market_id.clear();
    forms::rt_un_reg(this, 0);
    Action = caFree;
    RtForm::FormClose(Sender, Action);
}

void TfrmTypeV::set_Data(const std::string& text) {
    market_id = views::market_of_text(text);
    gidData->ClearNormalCells();
    gidData->setRowCount(2);
    row_of_position.clear();
    sector_count = 0;
    const views::IndexLists lists = views::index_lists(market_id);
    if (!lists.usable()) return;
    sector_count = static_cast<int>(lists.names.size());
    gidData->setRowCount(lists.shown + 1 < 2 ? 2 : lists.shown + 1);
    for (int i = 0; i < sector_count; ++i) {
        const int r = lists.rows[static_cast<std::size_t>(i)];
        if (r <= 0) continue;
        gidData->setCells(0, r, lists.names[static_cast<std::size_t>(i)]);
        gidData->setCells(4, r, std::to_string(i));
        gidData->setCells(5, r, lists.sort_texts[static_cast<std::size_t>(i)]);
        row_of_position[i] = r;
    }
    stretch_columns();
    forms::rt_reg(this, market_id + ",", "");
}

void TfrmTypeV::show_Data() {
    // A copy: the form marks its message, and RtTick's records are not its own.
    NameValue newest;
    if (views::copy_newest_record(forms::rt_get_Storage(market_id), market_id, newest)) Update_Form(&newest);
}

void TfrmTypeV::Update_Form(NameValue* msg) {
    if (!msg) return;
    std::lock_guard<std::recursive_mutex> guard(lock);
    const std::string type = msg->get("data_type");
    if (type == "RtTick") {
        if (msg->get("STOK") == "1") last_tick_seq = 0;
        const int s = to_int_trim(msg->get("tick_seq"));
        const std::string id = msg->id.empty() ? msg->get("stock_id") : msg->id;
        if (!(last_tick_seq < s && id == market_id && s > 0)) return;
        for (int i = 0; i < sector_count; ++i) {
            auto found = row_of_position.find(i);
            if (found == row_of_position.end()) continue;
            const int row = found->second;
            const std::string n = std::to_string(i);
            gidData->setCells(1, row, msg->get("tP" + n));
            const double ref = to_float_trim(forms::rt_get_seq(id, i, "ref"));
            std::string u = msg->get("UpDn" + n);
            const double change = to_float_trim(u);
            // An unchanged index (also a missing or zero change) shows no arrow.
            if (u == "0.00" || change == 0) {
                gidData->setCells(2, row, "");
                gidData->setCells(3, row, "");
                continue;
            }
            gidData->setCells(3, row, ref > 0 ? views::two_decimals(change * 100 / ref) : std::string());
            if (change > 0) {
                gidData->setCells(2, row, "▲" + u);
            } else {
                if (!u.empty() && u[0] == '-') u.erase(0, 1);
                gidData->setCells(2, row, "▼" + u);
            }
        }
        last_tick_seq = s;
        stretch_columns();
    } else if (type == "clear_data" || type == "reset_data") {
        last_tick_seq = -1;
        for (int r = 1; r < gidData->RowCount(); ++r)
            for (int c = 1; c <= 3; ++c) gidData->setCells(c, r, "");
    }
}

void TfrmTypeV::gidDataDblClickCell(TObject*, int, int) {
    market_id = market_id == views::listed_market ? views::otc_market : views::listed_market;
    last_tick_seq = -1;
    set_Data(market_id);
    show_Data();
}

std::string TfrmTypeV::sector_id(int row, bool raw_fallback) const {
    const std::string key = market_id + gidData->Cells(4, row);
    const std::string id = MyTseOtcCV::instance()->get_value(key);
    return id.empty() && raw_fallback ? key : id;
}

void TfrmTypeV::gidDataRightClickCell(TObject*, int ARow, int) {
    if (ARow >= 0 && ARow < gidData->RowCount()) gidData->setRow(ARow);
    if (!views::is_market_id(market_id) || gidData->RowCount() < 2) return;
    const int row = gidData->Row();
    if (row < 1 || gidData->Cells(0, row).empty()) return;
    const std::string id = sector_id(row, false);
    if (!id.empty()) MyGVar::instance()->set("pm_id", id);
}

void TfrmTypeV::gidDataMouseDown(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
    press_sum = X + Y;
    if (Button != mbLeft) return;
    drag_armed = true;
    int col = 0, row = 0;
    gidData->MouseToCell(X, Y, col, row);
    const bool below_header = row >= 1;
    if (below_header && row < gidData->RowCount()) gidData->setRow(row);
    drag_row = gidData->RowCount() > 1 && below_header ? std::to_string(gidData->Row()) : std::string();
}

void TfrmTypeV::gidDataMouseMove(TObject*, TShiftState, int X, int Y) {
    if (!drag_armed || dragging || std::abs(press_sum - (X + Y)) < 7) return;
    drag_armed = false;
    if (to_int_trim(drag_row) > 0) {
        dragging = true;
        gidData->BeginDrag(false);
    }
}

void TfrmTypeV::gidDataMouseUp(TObject*, TMouseButton, TShiftState, int, int) { drag_armed = false; }

void TfrmTypeV::gidDataStartDrag(TObject*, TDragObject*&) {
    const int r = to_int_trim(drag_row);
    if (r <= 0 || r >= gidData->RowCount()) return;
    gidData->setDragMode(dmAutomatic);
    const int shown_row = to_int_trim(gidData->Cells(5, r)) - 1;
    const std::string second = shown_row < 0 ? std::string() : std::to_string(shown_row);
    const TPoint p = Mouse->CursorPos();
    if (forms::pickers().begin_drag)
        forms::pickers().begin_drag(this, gidData->Cells(0, r), sector_id(r, true), second, p.X - 28, p.Y - 27, 80);
}

void TfrmTypeV::FormDragOver(TObject*, TObject* Source, int, int, TDragState, bool& Accept) {
    Accept = true;
    views::follow_drag_corner(Source);
}

void TfrmTypeV::gidDataEndDrag(TObject*, TObject*, int, int) {
    gidData->setDragMode(dmManual);
    drag_armed = dragging = false;
    if (forms::pickers().end_drag) forms::pickers().end_drag();
    const int r = to_int_trim(drag_row);
    if (r >= 0 && r < gidData->RowCount()) gidData->setRow(r);
    if (gidData->CanFocus()) gidData->SetFocus();
    drag_row.clear();
}
