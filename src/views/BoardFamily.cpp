// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockBase.h"

#include "views/BoardFamily.h"

#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "core/WINURL.h"
#include "forms/GridShared.h"
#include "platform/Dialogs.h"
#include "platform/ExtCtrls.h"
#include "platform/Files.h"
#include "platform/StdCtrls.h"
#include "platform/SysUtils.h"
#include "stores/Dealed_Tick.h"

namespace views {

namespace {

// Quote boards call into this code for handling messages, saving settings, exporting and laying
// out the top panel. A board's Update_Form passes each message to dispatch_common, which tries the
// attached tick, then the attached best-five record, then the data_type text, and writes to the
// grid rows it finds by id. A true result ends the handling, and false leaves the message to the
// board. Settings travel as tagged text that board_setting encodes and find_tag reads back once
// decoded.
bool is_main_index(const std::string& id) { return id == "999999" || id == "999998"; }

// The value message of a main index carries the values of its sector
// indices too; a row shows sector n of the message when its record is an
// index (MT "9") of that main index.
void write_index_rows(TfrmInfoGrid* board, NameValue* msg, const std::string& main_id) {
    TAdvStringGrid* grid = board->gidData;
    if (board->stock_id_col < 0) return;
    StockBase* base = MyStockBase::instance();
    // Row 0 is the header, so the scan starts at 1; rows whose id has no record are skipped.
    for (int row = 1; row < grid->RowCount(); ++row) {
        NameValue* rec = base->get(grid->Cells(board->stock_id_col, row));
        if (!rec || rec->get("MT") != "9" || rec->get("ind_code") != main_id) continue;
        board->set_tick_cols(row, msg, to_int_trim(rec->get("stk_code")));
    }
}

}  // namespace

std::string message_id(const NameValue* msg) { return msg->id.empty() ? msg->get("stock_id") : msg->id; }

// A null message counts as handled. A trait that turns a step off still returns true for its
// message, so the board doesn't see it as one of its own.
bool dispatch_common(TfrmInfoGrid* board, NameValue* msg, const BoardTraits& traits) {
    if (!msg) return true;
    auto* tick = static_cast<Dealed_Tick*>(msg->get_data());
    auto* bs5 = static_cast<BestFive_Tick*>(msg->get_data2());
    const std::string& key = msg->id;
    if (tick) {
        if (traits.drops_main_index_ticks && is_main_index(key)) return true;
        // Ticks with a special sequence number are consumed without touching the grid or
        // tick_count.
        if (is_special_seq(tick->seq)) return true;
        board->set_quote_row(board->get_row(key), key, tick, traits.passes_best_five ? bs5 : nullptr);
        ++board->tick_count;
        board->autosize_on_schedule();
        return true;
    }
    if (bs5) {
        board->set_bs5(board->get_row(key), key, bs5);
        return true;
    }
    const std::string type = msg->get("data_type");
    if (type == "RtTick") {
        // The else belongs to this test, so main-index messages write no log line even when
        // index_rows is off.
        if (is_main_index(key)) {
            if (traits.index_rows) write_index_rows(board, msg, key);
        } else if (!traits.log_tag.empty()) {
            append_rtboard_log(traits.log_tag);
        }
        return true;
    }
    if (type == "SYNC") {
        if (traits.follows_sync) follow_sync(board, message_id(msg));
        return true;
    }
    return false;
}

void follow_sync(TfrmInfoGrid* board, const std::string& id) {
    const int row = board->get_row(id);
    if (row <= 0 || row >= board->gidData->RowCount()) return;
    board->sel_row = 0;
    board->gidData->setRow(row);
    board->gidDataClickCell(board->gidData, row, 0);
}

void append_rtboard_log(const std::string& tag) {
    ForceDirectories(platform::path_under_base("log"));
    write_file_text("log/rtboard.log", forms::local_hms() + " Update_form(" + tag + ") ... , type= RtTick \r\n", 1);
}

std::string tagged(const std::string& tag, const std::string& value) {
    return "<" + tag + ">" + value + "</" + tag + ">";
}

// With "<W>12</W>" and tag W, the open tag is at 0 and the close tag at 5, so three characters are
// skipped and two are taken: "12". An empty pair gives true with an empty value. On false,
// including a close tag that comes before the open one, value keeps what it held.
bool find_tag(const std::string& settings, const std::string& tag, std::string& value) {
    const std::string open = "<" + tag + ">";
    const std::string close = "</" + tag + ">";
    const size_t a = settings.find(open);
    const size_t b = settings.find(close);
    if (a == std::string::npos || b == std::string::npos || b < a + open.size()) return false;
    value = settings.substr(a + open.size(), b - a - open.size());
    return true;
}

std::string board_setting(TfrmInfoGrid* board, const std::string& own_tags) {
    GVar* vars = MyGVar::instance();
    // ENC is "N" only while the base builds its text, so that the own tags join plain text and the
    // whole is encoded once. It must be cleared again before returning.
    vars->set("ENC", "N");
    // The qualified name bypasses virtual dispatch; a board whose get_setting override calls
    // board_setting would otherwise recurse without end.
    std::string text = board->TfrmInfoGrid::get_setting();
    vars->set("ENC", "");
    text += own_tags;
    if (!text.empty()) text = WINURL::encode64(text);
    return text;
}

bool export_grid_html(TAdvStringGrid* grid, const std::string& path) {
    // The grid's own export escapes every cell, so a name holding "<" or "&"
    // can't change the markup; the head names Big5, the cells' encoding.
    grid->ExportBig5 = true;
    if (!grid->SaveToHTML(path) || !FileExists(path)) return false;
    // The exported table is read back in full before the same path is overwritten with the wrapped
    // page.
    const std::string body = read_file_text(path);
    write_file_text(
            path,
            "<html><head><meta http-equiv='Content-Type' content='text/html; charset=big5'></head>" + body + "</html>",
            0);
    return FileExists(path);
}

void report_failed_write(const std::string& path) {
    MessageBox(nullptr, "檔案無法寫入：" + path, "錯誤視窗", MB_OK | MB_ICONERROR);
}

void export_board(TfrmInfoGrid* board) {
    TSaveDialog dialog(board);
    dialog.setOptions(dialog.Options() << ofOverwritePrompt);
    if (!dialog.Execute()) return;
    // The dialog asked about the name as typed; the file written has ".xls"
    // added, so an existing one is replaced only when confirmed.
    const std::string path = dialog.FileName() + ".xls";
    // Typing "a" gives "a.xls", and typing "a.xls" gives "a.xls.xls". Declining here leaves the
    // existing file alone and shows no error.
    if (!platform::confirm_replace(path)) return;
    if (!export_grid_html(board->gidData, path)) report_failed_write(path);
}

TPanel* new_top_panel(TWinControl* board, TWinControl* parent, const std::string& name, TAlign align) {
    // The board owns the panel and frees it, while parent only decides where it is shown.
    auto* panel = new TPanel(board);
    panel->setName(name);
    panel->setParent(parent);
    panel->setAlign(align);
    panel->setHeight(25);
    panel->setCaption("");
    panel->setBevelOuter(bvNone);
    panel->setColor(clBtnFace);
    return panel;
}

TButton* new_panel_button(TWinControl* board, TWinControl* panel, const std::string& name, const std::string& caption,
                          int left) {
    auto* b = new TButton(board);
    b->setName(name);
    b->setParent(panel);
    b->setCaption(caption);
    b->SetBounds(left, 1, 40, 22);
    return b;
}

// Positions come from the current widths, so call this again after the panel is resized. With a
// panel 300 wide and buttons of 40, btnXls goes to 259 and btnColumn to 218. btnXls is placed
// first because btnColumn is measured from it; btnColumn may be null.
void keep_buttons_right(TPanel* panel, TControl* btnXls, TControl* btnColumn) {
    if (!panel || !btnXls) return;
    btnXls->setLeft(panel->Width() - btnXls->Width() - 1);
    if (btnColumn) btnColumn->setLeft(btnXls->Left() - btnColumn->Width() - 1);
}

}  // namespace views
