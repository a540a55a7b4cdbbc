// The account-grid base's stock-id filter, stock finder, column chooser,
// grid handlers (sort mark, check boxes, right click), calculation notes,
// button placing and spreadsheet export.
#include <ace/Guard_T.h>

#include <algorithm>
#include <cctype>

#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "forms/BGrid.h"
#include "forms/FormFactory.h"
#include "forms/FormManager.h"
#include "forms/GridShared.h"
#include "forms/PickerLink.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "stores/StockBase.h"

namespace {

std::string upper_trimmed(const std::string& text) {
    std::string t = trim_blanks(text);
    for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return t;
}

// Where a window opened at the mouse goes: 10 pixels right of and below the
// pointer, kept on the screen and above the bottom of the work area.
TPoint near_mouse(int width, int height) {
    const TPoint p = Mouse->CursorPos();
    int left = p.X + 10;
    int top = p.Y + 10;
    if (left + width > Screen->Width()) left = Screen->Width() - width;
    if (p.Y + 10 + height > Screen->WorkAreaHeight()) top = Screen->WorkAreaHeight() - height - 10;
    return Point(left, top);
}

}  // namespace

void TfrmBGrid::edtstock_idChange(TObject*) {
    // Rewriting the text raises the change again; then that inner run has
    // done the work for the new text.
    const std::string text = upper_trimmed(edtstock_id->Text());
    if (text != edtstock_id->Text()) {
        const int runs = stock_change_runs;
        edtstock_id->setText(text);
        if (stock_change_runs != runs) return;
    }
    ++stock_change_runs;
    log(" edtstock_idChange, name= " + ClassName() + ", edtstock_id->Text= " + text);
    bool ok = true;
    std::string id;
    if (text.size() >= 4 && text.size() <= 6) {
        if (NameValue* rec = MyStockBase::instance()->get(text)) {
            if (rec->get("stock_id") != text) edtstock_id->setText(rec->get("stock_id"));
            labstock_name->setCaption(rec->get("stock_name"));
        } else {
            labstock_name->setCaption("");
        }
        id = edtstock_id->Text();
    } else {
        ok = text.empty();
        labstock_name->setCaption("");
    }
    if (!ok) {
        show_status("無此股票代碼, 時間 : " + forms::local_hms());
        return;
    }
    if (id == pSid) return;
    if (grid_col) grid_col->set_filter("stock_id", id.empty() ? "NULL" : "=" + id);
    if (!in_init) {
        if (grid_kind != 99 && grid_kind != 77) {
            filter_data();
        } else {
            show_requery_status();
            if (grid_kind == 77) {
                log(isUp ? " edtstock_idChange, (isUp) call  ... st" : " edtstock_idChange, (!isUp) call  ... st");
                run_button(btnHideQry);
            }
        }
    }
    pSid = id;
    log(" edtstock_idChange, name= " + ClassName() + ", pSid= " + pSid);
    if (holder && relay_msg && isUp) {
        relay_msg->set("data_type", "FROM_UP_IDSel");
        relay_msg->set("stock_id", id);
        holder->Update_Form(relay_msg.get());
    }
}

void TfrmBGrid::btnIDQryClick(TObject*) {
    if (!forms::pickers().find_stock_at) return;
    const TPoint at = near_mouse(300, 400);
    forms::pickers().find_stock_at(at.X, at.Y, 0);
    GVar* settings = MyGVar::instance();
    edtstock_id->setText(settings->get("stock_id"));
    labstock_name->setCaption(settings->get("stock_name"));
    settings->set("stock_id", "");
    settings->set("stock_name", "");
}

void TfrmBGrid::do_col_setting() {
    if (!forms::run_column_chooser(grid_col.get())) return;
    init_grid();
    filter_data();
    forms::fit_grid(gidData);
}

void TfrmBGrid::gidDataClickSort(TObject*, int ACol) {
    if (ACol != sort_col) forms::move_sort_mark(gidData, sort_col, ACol);
    sort_col = ACol;
}

void TfrmBGrid::gidDataCanSort(TObject*, int, bool& DoSort) {
    // Waits for a refill that holds the lock.
    ACE_Guard<GridLock> guard(grid_lock);
    DoSort = true;
}

void TfrmBGrid::gidDataCanEditCell(TObject*, int ARow, int ACol, bool& CanEdit) {
    if (ARow > 0) {
        if (grid_col) CanEdit = grid_col->is_edit_col(ACol);
    } else if (ARow == 0) {
        CanEdit = ACol == check_col && check_col >= 0;
    } else {
        CanEdit = false;
    }
}

void TfrmBGrid::gidDataCheckBoxClick(TObject*, int ACol, int ARow, bool State) {
    if (ACol != check_col || ARow > 0) return;
    bool state = State;
    gidData->GetCheckBoxState(ACol, ARow, state);
    for (int r = 0; r < gidData->RowCount(); ++r) gidData->SetCheckBoxState(check_col, r, state);
}

void TfrmBGrid::gidDataRightClickCell(TObject*, int ARow, int) {
    if (ARow > 0 && ARow < gidData->RowCount()) {
        gidData->setRow(ARow);
        if (pm_id_col >= 0) MyGVar::instance()->set("pm_id", gidData->Cells(pm_id_col, ARow));
    }
    forms::tell_holder_right_click(this, holder, relay_msg.get());
}

void TfrmBGrid::gidDataMouseDown(TObject*, TMouseButton Button, TShiftState, int, int) {
    if (Button == mbRight) MyFormManager::instance()->set_rclick_form(this);
}

void TfrmBGrid::btnCalNoteClick(TObject*) {
    if (!forms::pickers().show_calc_note) return;
    const TPoint at = near_mouse(400, 300);
    forms::pickers().show_calc_note(at.X, at.Y);
}

void TfrmBGrid::FormResize(TObject*) {
    const std::initializer_list<TControl*> buttons = {btnXls, btnQry, btnCalNote, btnCal, btnSetup, btnReset};
    const auto is_button = [&](TControl* c) { return std::find(buttons.begin(), buttons.end(), c) != buttons.end(); };
    const auto is_type_filter = [&](TControl* c) {
        return std::any_of(type_filters.begin(), type_filters.end(), [c](const auto& f) { return f.first == c; });
    };
    // Where the filter controls end on the first line, with and without the
    // type filters, and what the buttons need beside them.
    int filters_end = 0, first_line_end = 0;
    for (int i = 0; i < pnlCond->ControlCount(); ++i) {
        TControl* c = pnlCond->Controls(i);
        if (!c->Visible() || is_button(c)) continue;
        if (!is_type_filter(c)) first_line_end = std::max(first_line_end, c->Left() + c->Width());
    }
    filters_end = first_line_end;
    int group_left = -1, group_end = 0;
    for (const auto& [c, left] : type_filters) {
        if (!c->Visible()) continue;
        if (group_left < 0 || left < group_left) group_left = left;
        group_end = std::max(group_end, left + c->Width());
        filters_end = std::max(filters_end, left + c->Width());
    }
    int needed = 0;
    for (TControl* b : buttons)
        if (b && b->Visible()) needed += b->Width() + 2;
    // A view too narrow for the whole filter row moves the stock's name and
    // the type filters to a second line; the buttons never cover a filter's
    // caption: they stand right of the filters of the first line with room
    // for them, or on a line of their own.
    const bool wrap_filters = group_left >= 0 && ClientWidth() < filters_end + 4;
    const int shift = wrap_filters ? group_left - 4 : 0;
    for (const auto& [c, left] : type_filters) {
        c->setLeft(left - shift);
        c->setTop((dynamic_cast<TLabel*>(c) ? 8 : 4) + (wrap_filters ? 30 : 0));
    }
    // The buttons go on the first line that has room for them beside the
    // filters on it, or on a line of their own under them.
    const int line_one_end = wrap_filters ? first_line_end : filters_end;
    const int line_two_end = wrap_filters ? group_end - shift : 0;
    int button_line = 0;
    if (needed > 0 && ClientWidth() - needed < line_one_end + 4)
        button_line = !wrap_filters || ClientWidth() - needed >= line_two_end + 4 ? 1 : 2;
    const int lines = std::max(wrap_filters ? 2 : 1, button_line + 1);
    if (pnlCond->Visible()) pnlCond->setHeight(30 * lines);
    int x = ClientWidth();
    for (TControl* b : buttons) {
        if (!b || !b->Visible()) continue;
        b->SetBounds(x - b->Width() - 2, 3 + 30 * button_line, b->Width(), b->Height());
        x = b->Left();
    }
}

bool TfrmBGrid::export_to(const std::string& path) {
    // The grid's own export escapes every cell's text, so a name or a note
    // holding "<" or "&" can't change the markup; the head line names Big5,
    // the encoding the cells are written in.
    gidData->ExportBig5 = true;
    if (!gidData->SaveToHTML(path) || !FileExists(path)) return false;
    const std::string body = read_file_text(path);
    write_file_text(
            path,
            "<html><head><meta http-equiv='Content-Type' content='text/html; charset=big5'></head>" + body + "</html>",
            0);
    return true;
}

void TfrmBGrid::btnXlsClick(TObject*) {
    TSaveDialog dialog(this);
    dialog.setOptions(dialog.Options() << ofOverwritePrompt);
    if (!dialog.Execute()) return;
    // The dialog asked about the name as typed, not the one written.
    const std::string path = dialog.FileName() + ".xls";
    if (platform::confirm_replace(path)) export_to(path);
}
