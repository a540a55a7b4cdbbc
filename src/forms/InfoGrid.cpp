// Qt's "slots" keyword macro would break the stores' own "slots" member:
// the stores come before any header that brings Qt in.
#include "stores/StockOther.h"

#include "forms/InfoGrid.h"

#include <ace/Guard_T.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "core/WINURL.h"
#include "forms/GridShared.h"
#include "forms/RtTickLink.h"
#include "forms/SyncManager.h"
#include "platform/Files.h"
#include "platform/SysUtils.h"
#include "stores/Dealed_Tick.h"
#include "stores/StockBase.h"

namespace {

std::string upper(std::string s) {
    // toupper is undefined for negative values other than EOF, and a plain char above 127 may be
    // negative, hence the cast to unsigned char first.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

struct StandardColumn {
    const char* name;
    const char* caption;
    int width;
    int state;
};

// The columns from tO on start with state 0, so they are hidden until the user picks them in the
// column chooser. add_standard_columns also takes captions from this table.
const StandardColumn kStandardColumns[] = {
        {"stock_id", "代碼", 50, 1}, {"stock_name", "名稱", 50, 1}, {"bP", "買進", 40, 1},   {"sP", "賣出", 40, 1},
        {"tP", "成交價", 55, 1},     {"UpDn", "漲跌", 45, 1},       {"bQ", "買量", 40, 1},   {"sQ", "賣量", 40, 1},
        {"tQ", "單量", 40, 1},       {"totQ", "成交量", 45, 1},     {"refD", "漲幅", 40, 1}, {"maxD", "振幅", 40, 1},
        {"tU", "最高", 55, 1},       {"tD", "最低", 55, 1},         {"tO", "開盤", 55, 0},   {"yQ", "昨量", 40, 0},
        {"yClose", "昨收", 55, 0},   {"Up", "漲停", 55, 0},         {"Dn", "跌停", 55, 0},
};

}  // namespace

// Builds the grid and its fixed look only. The column model, the refresh thread and the grid's
// event handlers wait for FormCreate, which is hooked to OnCreate at the end, so grid_cols must
// not be used before that event has run.
TfrmInfoGrid::TfrmInfoGrid(TComponent* owner_, TPanel* host) : LumoraForm(owner_, host, false), owner(owner_) {
    setColor(clBlack);
    setCaption("infoG");
    gidData = new TAdvStringGrid(this);
    gidData->setName("gidData");
    gidData->setParent(this);
    gidData->setAlign(alClient);
    gidData->setColor(clBlack);
    gidData->Font()->Name = "Arial";
    gidData->Font()->Height = -12;
    gidData->Font()->Color = clWhite;
    gidData->FixedFont()->Name = "Arial";
    gidData->FixedFont()->Height = -12;
    gidData->FixedFont()->Color = clBlack;
    gidData->setDefaultRowHeight(21);
    gidData->setFixedCols(0);
    gidData->setFixedRowAlways(true);
    gidData->setShowSelection(false);
    gidData->setSelectionColor(clNone);
    gidData->setSelectionTextColor(clWhite);
    gidData->setSelectionRectangle(true);
    gidData->SortSettings.Show = true;
    gidData->SortSettings.EnableWheel = false;
    gidData->SortSettings.ScrollSynch = true;
    gidData->setVAlignment(vtaCenter);
    gidData->setFloatFormat("%.2f");
    gidData->ActiveCellFont()->Style = TFontStyles() << fsBold;
    relay_msg = std::make_unique<NameValue>();

    if (upper(MyGVar::instance()->get("DEBUG_INFOGRID")) == "Y") {
        ForceDirectories(platform::path_under_base("log"));
        // O_APPEND puts each write at the current end of the file, which matters because
        // Update_Form also writes to this log by another route. O_CLOEXEC keeps the descriptor
        // from leaking into programs the process starts.
        log_fd = ::open(platform::path_under_base("log/infoG.log").c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC,
                        0600);
        if (log_fd >= 0) debug_log("\n[" + std::to_string(log_fd) + "] ========= begin ============= \n");
    }
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnDestroy = [this](TObject* s) { FormDestroy(s); };
}

TfrmInfoGrid::~TfrmInfoGrid() {
    // FormDestroy may already have run through OnDestroy. The second call finds refresh_thread
    // null and returns at once, so calling it here covers both cases.
    FormDestroy(this);
    if (log_fd >= 0) ::close(log_fd);
}

void TfrmInfoGrid::debug_log(const std::string& line) {
    if (log_fd < 0) return;
    const ssize_t written = ::write(log_fd, line.data(), line.size());
    (void)written;  // a log line that cannot be written is dropped
}

void TfrmInfoGrid::FormCreate(TObject*) {
    // The column model and the refresh thread are given the same lock, the one load_list and
    // take_quote hold while they change rows. Anything new that touches the rows from another
    // thread has to take it too.
    grid_cols = std::make_unique<GridCol>(&lock, gidData);
    gidData->setOptions(gidData->Options()
                        << goColSizing << goFixedVertLine << goFixedHorzLine << goVertLine << goHorzLine);
    class_name = trim_blanks(ClassName());
    // Up to five letters after "Tfrm", in upper case: a class named "TfrmTSOptBoard" gives
    // "TSOPT". A class name without that prefix is used whole.
    board_code = class_name.rfind("Tfrm", 0) == 0 ? upper(class_name.substr(4, 5)) : upper(class_name);

    std::string no_flash = MyGVar::instance()->get("NO_FLASH_FORM");
    if (no_flash.empty()) no_flash = "TSOPT,TSTYP,WARRA,TSWIS,VANTO";
    // A board whose code occurs in the list gets no refresh thread. refresh_thread then stays
    // null, which is why init_grid and FormDestroy test it before use.
    if (no_flash.find(board_code) == std::string::npos && !refresh_thread) {
        refresh_colors = std::make_unique<AdvGridColors>(gidData);
        refresh_thread = new RefreshThread(&lock, refresh_colors.get());
    }

    gidData->setFixedCols(0);
    gidData->setFixedRows(1);
    gidData->setGridLineColor(static_cast<TColor>(6316128));
    gidData->setWordWrap(false);
    dragReady = false;
    dragging = false;
    // -1 stands for no row or column; 0 would be the header row or the first column.
    press_row = press_col = sel_row = -1;
    add_standard_columns();

    gidData->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { FormKeyDown(s, k, sh); };
    gidData->OnDragOver = [this](TObject* s, TObject* src, int x, int y, TDragState st, bool& a) {
        FormDragOver(s, src, x, y, st, a);
    };
    gidData->OnCanEditCell = [this](TObject* s, int r, int c, bool& e) { gidDataCanEditCell(s, r, c, e); };
    gidData->OnCanSort = [this](TObject* s, int c, bool& d) { gidDataCanSort(s, c, d); };
    gidData->OnClickCell = [this](TObject* s, int r, int c) { gidDataClickCell(s, r, c); };
    gidData->OnClickSort = [this](TObject* s, int c) { gidDataClickSort(s, c); };
    gidData->OnDblClickCell = [this](TObject* s, int r, int c) { gidDataDblClickCell(s, r, c); };
    gidData->OnEndDrag = [this](TObject* s, TObject* t, int x, int y) { gidDataEndDrag(s, t, x, y); };
    gidData->OnGetAlignment = [this](TObject* s, int r, int c, TAlignment& h, TVAlignment& v) {
        gidDataGetAlignment(s, r, c, h, v);
    };
    gidData->OnGetCellColor = [this](TObject* s, int r, int c, TGridDrawState st, TBrush* b, TFont* f) {
        gidDataGetCellColor(s, r, c, st, b, f);
    };
    gidData->OnGetFormat = [this](TObject* s, int c, TSortStyle& st, std::string& p, std::string& x) {
        gidDataGetFormat(s, c, st, p, x);
    };
    gidData->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        gidDataMouseDown(s, b, sh, x, y);
    };
    gidData->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { gidDataMouseMove(s, sh, x, y); };
    gidData->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        gidDataMouseUp(s, b, sh, x, y);
    };
    gidData->OnRightClickCell = [this](TObject* s, int r, int c) { gidDataRightClickCell(s, r, c); };
    gidData->OnStartDrag = [this](TObject* s, TDragObject*& d) { gidDataStartDrag(s, d); };
    gidData->OnResize = [this](TObject* s) { gidDataResize(s); };
    gidData->OnTopLeftChanged = [this](TObject* s) { gidDataTopLeftChanged(s); };
    sort_col = 0;
    gidData->setColor(clNone);
}

// The class name picks the extra columns, so class_name must be set before this runs, as
// FormCreate does. The tests go from top to bottom and the first match wins: a name with "TSFu" or
// "TSOpt" gets nPB and no sup_state, while a name matching none of them gets sup_state alone.
void TfrmInfoGrid::add_standard_columns() {
    for (const StandardColumn& c : kStandardColumns) grid_cols->add_col(c.name, c.caption, c.width, c.state);
    const std::string& n = class_name;
    if (n.find("TSFu") != std::string::npos || n.find("TSOpt") != std::string::npos) {
        grid_cols->add_col("nPB", "未平倉", 55, 0);
    } else if (n.find("TSForeign") != std::string::npos) {
        for (const char* name : {"bP", "sP", "bQ", "sQ", "tQ"}) grid_cols->add_col(name, "", 40, 0);
        grid_cols->add_col("totQ", "", 45, 0);
        // The hidden columns keep their captions for the column chooser.
        for (Grid_Col& c : grid_cols->get_cols())
            for (const StandardColumn& s : kStandardColumns)
                if (c.name == s.name && c.caption.empty()) c.caption = s.caption;
    } else if (n.find("TSEmg") != std::string::npos) {
    } else if (n.find("TSDep") != std::string::npos) {
        grid_cols->add_col("cdYQ", "現", 55, 0);
        grid_cols->add_col("mbYQ", "資", 55, 0);
        grid_cols->add_col("msYQ", "券", 55, 0);
        grid_cols->add_col("sup_state", "狀態", 50, 1);
    } else {
        grid_cols->add_col("sup_state", "狀態", 50, 1);
    }
}

void TfrmInfoGrid::FormClose(TObject* Sender, TCloseAction& Action) {
    // The registrations are dropped before the rows and relay_msg go, so that quotes are no longer
    // directed at a form that is being taken apart. caFree then asks for the form itself to be
    // freed.
    forms::rt_un_reg(this, 0);
    forms::rt_un_reg_BF(this);
    MySyncManager::instance()->UnRegister(this);
    gidData->ClearNormalCells();
    gidData->setRowCount(1);
    relay_msg.reset();
    Action = caFree;
    LumoraForm::FormClose(Sender, Action);
}

void TfrmInfoGrid::FormDestroy(TObject*) {
    if (!refresh_thread) return;
    try {
        // Detached first, so a pass already queued does nothing; the thread
        // then ends within one of its short sleeps.
        refresh_thread->detach();
        delete refresh_thread;
    } catch (...) {
        ForceDirectories(platform::path_under_base("log"));
        write_file_text("log/Exception.log",
                        FormatDateTime("yyyy/mm/dd", Now()) + "  " + forms::local_hms() +
                                " InfoGrid::FormDestroy() : refresh_thr ... \r\n",
                        1);
    }
    // Set outside the try block, so the pointer is cleared after a failure as well and a second
    // call does not delete the thread again.
    refresh_thread = nullptr;
}

// Only stores the text. Nothing changes on screen until show_Data applies it, so the two are
// called in that order.
void TfrmInfoGrid::set_Data(const std::string& text) { settings = forms::decode_settings(text); }

// The saved layout is applied before init_grid, because init_grid orders the columns, sets up the
// grid from them and caches their indexes. Moving a column after that would leave the cached
// indexes pointing at the wrong cells.
void TfrmInfoGrid::show_Data() {
    if (!settings.empty() && settings.find("<gcol>") != std::string::npos &&
        settings.find("</gcol>") != std::string::npos)
        forms::apply_gcol(grid_cols.get(), get_tag_text(settings, "<gcol>"), true);
    if (settings.find("<fsz>") != std::string::npos && settings.find("</fsz>") != std::string::npos) {
        font_size = std::max(9, to_int_trim(get_tag_text(settings, "<fsz>")));
        // font_size is the size wanted and applied_font_size the one the grid already has.
        // Comparing them avoids setting the fonts again on each call.
        if (font_size != applied_font_size) {
            forms::set_grid_font_size(gidData, font_size);
            applied_font_size = font_size;
            gidData->setDefaultRowHeight(gidData->RowHeights(0));
        }
    }
    init_grid();
    // Trimmed before it is padded, so repeated calls do not keep widening the caption.
    gidData->setCells(0, 0, "  " + trim_blanks(gidData->Cells(0, 0)) + " ");
}

std::string TfrmInfoGrid::get_setting() {
    std::string text = forms::gcol_entries(grid_cols.get(), true);
    if (!text.empty()) text = "<gcol>" + text + "</gcol>";
    // A size of 9, the smallest show_Data accepts, is left out. A size of 12 gives
    // "<gcol>...</gcol><fsz>12</fsz>", which is then encoded as Base64 unless ENC is "N";
    // decode_settings reads both forms.
    if (font_size > 9) text += "<fsz>" + std::to_string(font_size) + "</fsz>";
    if (!text.empty() && MyGVar::instance()->get("ENC") != "N") text = WINURL::encode64(text);
    return text;
}

// Has to run again after every change to the column layout. The order counts: columns are sorted
// out and put on the grid first, and only then are their indexes looked up and passed to the
// refresh thread, which needs the current places of tP and UpDn.
void TfrmInfoGrid::init_grid() {
    if (!grid_cols) return;
    grid_cols->order_cols();
    grid_cols->set_grid();
    grid_cols->set_key("stock_id");
    cache_column_indexes();
    if (gidData->Cells(0, 0).find(forms::kSortMark) == std::string::npos)
        gidData->setCells(0, 0, gidData->Cells(0, 0) + forms::kSortMark);
    if (refresh_thread) {
        refresh_thread->set_col1(tP_col);
        refresh_thread->set_col2(UpDn_col);
    }
}

// These indexes spare a lookup by name for every cell written. A column may be absent from a
// board, so users of an index check that it is not negative before writing through it.
void TfrmInfoGrid::cache_column_indexes() {
    GridCol* g = grid_cols.get();
    stock_id_col = g->get_col_idx("stock_id");
    stock_name_col = g->get_col_idx("stock_name");
    yClose_col = g->get_col_idx("yClose");
    Up_col = g->get_col_idx("Up");
    Dn_col = g->get_col_idx("Dn");
    totQ_col = g->get_col_idx("totQ");
    tO_col = g->get_col_idx("tO");
    tU_col = g->get_col_idx("tU");
    tD_col = g->get_col_idx("tD");
    UpDn_col = g->get_col_idx("UpDn");
    tQ_col = g->get_col_idx("tQ");
    yQ_col = g->get_col_idx("yQ");
    bQ_col = g->get_col_idx("bQ");
    sQ_col = g->get_col_idx("sQ");
    maxD_col = g->get_col_idx("maxD");
    refD_col = g->get_col_idx("refD");
    bP_col = g->get_col_idx("bP");
    sP_col = g->get_col_idx("sP");
    tP_col = g->get_col_idx("tP");
    sup_state_col = g->get_col_idx("sup_state");
    cdYQ_col = g->get_col_idx("cdYQ");
    mbYQ_col = g->get_col_idx("mbYQ");
    msYQ_col = g->get_col_idx("msYQ");
}

int TfrmInfoGrid::get_row(const std::string& id) const {
    auto it = row_map.find(id);
    return it == row_map.end() ? -1 : it->second;
}

// 0 means that no tick sequence is known for the stock, whether the id is missing or was just
// loaded. replay_rows relies on this and leaves such rows without a quote.
int TfrmInfoGrid::get_grid_seq(const std::string& id) const {
    auto it = seq_map.find(id);
    return it == seq_map.end() ? 0 : it->second;
}

namespace {
// Whether item stands in the comma list as a whole item.
bool has_item(const std::string& list, const std::string& item) {
    // The commas on both sides prevent partial matches: in "12330,2317," the item "2330" is not
    // found, since ",12330,2317," does not contain ",2330,". The list must end with a comma for
    // its last item to match, as sub_list does.
    return ("," + list).find("," + item + ",") != std::string::npos;
}
}  // namespace

// Subscribes whatever sub_list holds, so the list has to be complete first. Boards with "Wisdom"
// or "Foreign" in the class name do without the best-five feed. The auto-size stage and tick count
// restart, which allows two more fittings for the new subscription.
void TfrmInfoGrid::register_rows() {
    forms::rt_reg(this, sub_list, "");
    if (class_name.find("Wisdom") == std::string::npos && class_name.find("Foreign") == std::string::npos)
        forms::rt_reg_BF(this, sub_list);
    forms::rt_subscribe(0, "", "");
    autosize_stage = 0;
    tick_count = 0;
}

// Fills the board in one of three ways. An unchanged list and key only refresh the existing rows;
// a ranking key registers for that ranking and asks for its stocks; otherwise the ids in the list
// become rows, looked up in StockBase. The lock is held throughout and is recursive, so helpers
// may take it again.
void TfrmInfoGrid::load_list(const std::string& list, const std::string& key, bool sorted) {
    ACE_Guard<GridLock> guard(lock);
    win_top = win_rows = win_bottom = 0;
    // The rows are sized once they hold what the stores know: a stock that
    // traded before its row came (a board on a page shown later) gets its
    // quote from refresh_rows, and no tick may come to size it again.
    if (list == cur_list && key == cur_key) {
        if (class_name.find("DepBoard") != std::string::npos) write_static_cells();
        refresh_rows();
        fit_and_refresh();
        return;
    }
    sub_list.clear();
    gidData->ClearNormalCells();
    gidData->setRowCount(1);
    row_map.clear();
    seq_map.clear();
    const std::string full_t30 = MyGVar::instance()->get("full_t30");
    cur_list = list;
    std::string k = key;
    // "bitty_mode" is a switch passed in place of a ranking key. It is cleared from k so that the
    // ranking branch is skipped, and the unsorted path then looks up each id with ".BT" added:
    // "2330" becomes "2330.BT".
    const bool odd_shares = key == "bitty_mode";
    if (odd_shares)
        k.clear();
    else
        cur_key = key;
    if (!k.empty()) {
        forms::rt_reg(this, "", k);
        forms::rt_getRankingStks(k);
        refresh_rows();
        return;
    }
    SplitListPtr ids = list.empty() ? nullptr : split_to_list(list, ",");
    if (ids && !ids->empty()) {
        gidData->BeginUpdate();
        // Room for every id plus the header. Ids without a StockBase record get no row, so the
        // count is cut down after the loop: five ids with two unknown start at 6 rows and end at
        // 4.
        gidData->setRowCount(static_cast<int>(ids->size()) + 1);
        StockBase* base = MyStockBase::instance();
        std::vector<std::pair<std::string, NameValue*>> rows;
        if (!sorted) {
            for (const std::string& raw : *ids) {
                if (raw.empty()) continue;
                const std::string id = odd_shares ? raw + ".BT" : raw;
                if (NameValue* rec = base->get(id)) {
                    rows.emplace_back(id, rec);
                    seq_map[id] = 0;
                }
            }
        } else {
            // The map sorts the ids as text and folds repeated ones together: "2330,0050,2330"
            // gives 0050, then 2330. The unsorted branch keeps the order of the list instead.
            std::map<std::string, int> order;
            for (const std::string& id : *ids) order.emplace(id, 0);
            for (const auto& [id, unused] : order)
                if (!id.empty())
                    if (NameValue* rec = base->get(id)) rows.emplace_back(id, rec);
        }
        int row = 0;
        for (const auto& [id, rec] : rows) {
            ++row;
            if (stock_id_col < 0) continue;
            gidData->setCells(stock_id_col, row, id);
            gidData->setFontColors(stock_id_col, row, has_item(full_t30, id) ? clRed : clWhite);
            row_map[id] = row;
            // A record with MT "9" is not subscribed under its own id. Its ind_code is subscribed
            // instead, and rows sharing that code rely on one entry; take_quote later finds those
            // rows by matching the incoming id with ind_code.
            if (rec->get("MT") != "9" && !has_item(sub_list, id)) sub_list += id + ",";
            const std::string ind = rec->get("ind_code");
            if (rec->get("MT") == "9" && sub_list.find(ind + ",") == std::string::npos) sub_list += ind + ",";
        }
        gidData->setRowCount(row + 1);
        write_static_cells();
        gidData->EndUpdate();
        // Comes after the loop because sub_list is built there, and after EndUpdate, when row_map
        // already leads each id to its row for the first quotes.
        register_rows();
    }
    if (!list.empty()) sel_row = 0;
    refresh_rows();
    if (ids && !ids->empty()) fit_and_refresh();
}

void TfrmInfoGrid::fit_and_refresh() {
    forms::fit_grid(gidData);
    // Sized rows may be lower: rows that came into view are written too.
    refresh_rows();
}

void TfrmInfoGrid::clear_grid() {
    gidData->ClearNormalCells();
    gidData->setRowCount(1);
    gidData->Repaint();
}

// Empties what trading changes. The id, the name and the reference prices (yClose, Up, Dn) stay,
// so callers can still find the stock from the row's own cells.
void TfrmInfoGrid::reset_row_cells(int row) {
    for (int c = 0; c < gidData->ColCount(); ++c) {
        if (c == stock_id_col || c == stock_name_col || c == yClose_col || c == Up_col || c == Dn_col) continue;
        gidData->setCells(c, row, "");
    }
}

// Clears each data row and builds it again from the stores: first the state text, then inventory
// figures for MT 1, 2 and 7, then the last quote. Rows without a StockBase record stay cleared.
void TfrmInfoGrid::replay_rows(const std::string& data_type) {
    StockBase* base = MyStockBase::instance();
    for (int row = 1; row < gidData->RowCount(); ++row) {
        reset_row_cells(row);
        if (stock_id_col >= 0) gidData->setColors(stock_id_col, row, clBlack);
        if (stock_name_col >= 0) gidData->setColors(stock_name_col, row, clBlack);
        const std::string key =
                stock_id_col >= 0 ? gidData->Cells(stock_id_col, row) : gidData->Cells(stock_name_col, row);
        NameValue* rec = base->get(key);
        if (!rec) continue;
        if (sup_state_col >= 0) {
            const std::string st = rec->get("sup_state");
            // The record's own sup_state goes first; t78_str fills in only when that is empty. The
            // Suspend message follows the same rule.
            gidData->setCells(sup_state_col, row, st.empty() ? rec->get("t78_str") : st);
        }
        const std::string id = rec->get("stock_id");
        const std::string mt = rec->get("MT");
        if (mt == "1" || mt == "2" || mt == "7") write_inventory_cells(row, id);
        const int g = get_grid_seq(id);
        Dealed_Tick* tick = MyStockOther::instance()->get_tick(id);
        // A quote is written only if the row had one before and the store holds a later, regular
        // tick. With a grid sequence of 120, a stored tick 150 is written, while a stored 120 or a
        // special sequence is not.
        if (g > 0 && tick && tick->seq > g && !is_special_seq(tick->seq)) {
            set_quote_row(get_row(id), id, tick, forms::rt_get_BestFive(id));
            debug_log("[" + std::to_string(log_fd) + "] id= " + id + ", (" + data_type +
                      ") gridSeq= " + std::to_string(g) + ", stockOther.seq= " + std::to_string(tick->seq) + "\n");
        }
    }
}

// Action "99" resets all data rows, otherwise only rows showing the message's id are reset. When
// no record is found, the rows are emptied and nothing is written back.
void TfrmInfoGrid::reset_rows(NameValue* msg) {
    std::string id = msg->id;
    if (id.empty()) id = msg->get("stock_id");
    const bool all = msg->get("action") == "99";
    NameValue* rec = id.empty() ? nullptr : MyStockBase::instance()->get(id);
    for (int row = 1; row < gidData->RowCount(); ++row) {
        if (!all && (stock_id_col < 0 || gidData->Cells(stock_id_col, row) != id)) continue;
        reset_row_cells(row);
        if (!rec) continue;
        const std::pair<int, const char*> refs[] = {{yClose_col, "yClose"}, {Up_col, "Up"}, {Dn_col, "Dn"}};
        // A reference price the record lacks leaves the old cell text in place, since
        // reset_row_cells does not clear these three columns.
        for (const auto& [col, field] : refs)
            if (col >= 0 && !rec->get(field).empty()) gidData->setCells(col, row, rec->get(field));
        const std::string mt = rec->get("MT");
        if (mt == "1" || mt == "2" || mt == "7") write_inventory_cells(row, rec->get("stock_id"));
    }
}

void TfrmInfoGrid::reload_for_font(int size) {
    const std::string list = cur_list;
    // load_list would take its short path for an unchanged list. Emptying cur_list makes a filled
    // list count as new, so the rows are rebuilt; the copy above is needed because the member is
    // gone by then.
    cur_list.clear();
    load_list(list, "", false);
    forms::set_grid_font_size(gidData, size);
    forms::fit_grid(gidData);
    applied_font_size = size;
}

// Dispatches on data_type; a type not named here is ignored. Messages that start the display over
// also reset autosize_stage and sel_row, so fitting may happen again and no row stays selected.
void TfrmInfoGrid::Update_Form(NameValue* msg) {
    if (!msg) return;
    const std::string type = msg->get("data_type");
    if (type == "clear_data") {
        autosize_stage = 0;
        sel_row = -1;
        clear_grid();
    } else if (type == "bfOpen_end") {
        autosize_stage = 0;
        sel_row = -1;
        replay_rows(type);
        gidData->Repaint();
    } else if (type == "reset_data") {
        autosize_stage = 0;
        sel_row = -1;
        reset_rows(msg);
    } else if (type == "font_size") {
        font_size = forms::requested_font_size(msg->get("size"), msg->get("add_size"), font_size, 9);
        if (font_size != applied_font_size) reload_for_font(font_size);
    } else if (type == "ColSH") {
        // The answer goes back in the same message, so the sender reads ColSH after the call: "1"
        // when do_col_setting returned 1 or more, else "0".
        msg->set("ColSH", do_col_setting() >= 1 ? "1" : "0");
    } else if (type == "reSubscribe") {
        if (!sub_list.empty()) register_rows();
    } else if (type == "Suspend") {
        std::string id = msg->id;
        if (id.empty()) id = msg->get("stock_id");
        const int row = get_row(id);
        // clear_grid cuts the rows but leaves row_map as it was, so a row found there can lie
        // beyond the grid's end. Both bounds are therefore checked.
        if (row > 0 && row < gidData->RowCount() && sup_state_col >= 0) {
            const std::string st = msg->get("sup_state");
            gidData->setCells(sup_state_col, row, st.empty() ? MyStockBase::instance()->get_value(id, "t78_str") : st);
        }
    } else if (type == "testMatch_end") {
        if (sup_state_col >= 0) {
            for (int row = 1; row < gidData->RowCount(); ++row) {
                // Only cells still showing this text are emptied. A state written in the meantime,
                // such as a suspension, is kept.
                if (gidData->Cells(sup_state_col, row) != "試撮") continue;
                gidData->setCells(sup_state_col, row, "");
                if (stock_name_col >= 0) gidData->setColors(stock_name_col, row, clNone);
            }
        }
        ForceDirectories(platform::path_under_base("log"));
        write_file_text("log/infoG.log", "testMatch_end .... \r\n", 1);
    }
}

void TfrmInfoGrid::autosize_on_schedule() {
    // Auto-sizing a large grid is slow: twice per subscription at most, once
    // half the rows have had a trade and once nearly all have.
    const int rows = gidData->RowCount();
    // The row count includes the header. With 101 rows the first fitting comes at 50 ticks and the
    // second at 100. tick_count goes up with each regular tick, whichever row it belongs to.
    if ((autosize_stage == 0 && tick_count >= rows / 2) || (autosize_stage == 1 && tick_count >= rows - 1)) {
        forms::fit_grid(gidData);
        ++autosize_stage;
    }
}

// True when the row's record has MT "9" and belongs to index_id. n then receives the number in
// stk_code, which take_quote passes on to set_tick_cols; on false n is left untouched.
bool TfrmInfoGrid::is_index_row(int row, const std::string& index_id, int& n) const {
    if (stock_id_col < 0) return false;
    NameValue* rec = MyStockBase::instance()->get(gidData->Cells(stock_id_col, row));
    if (!rec || rec->get("MT") != "9" || rec->get("ind_code") != index_id) return false;
    n = to_int_trim(rec->get("stk_code"));
    return true;
}

// Returns true when the message was dealt with, even if no cell changed, and false when it is left
// to the caller. A message carrying both a tick and best-five prices goes through the tick path,
// which writes both.
bool TfrmInfoGrid::take_quote(NameValue* msg) {
    if (!msg) return false;
    const std::string id = msg->id.empty() ? msg->get("stock_id") : msg->id;
    // The casts check nothing: for an "RtTick" message the sender must supply the tick first and
    // the best-five prices second. Either may be null, and the tick is not read here before
    // data_type has been tested.
    auto* tick = static_cast<Dealed_Tick*>(msg->get_data());
    auto* bs5 = static_cast<BestFive_Tick*>(msg->get_data2());
    ACE_Guard<GridLock> guard(lock);
    // These two ids stand for whole groups of rows, not one stock, so each row is tested and
    // row_map is not used. This comes before the data_type test, so such messages are taken
    // whatever their type.
    if (id == "999999" || id == "999998") {
        for (int row = 1; row < gidData->RowCount(); ++row) {
            int n = 0;
            if (is_index_row(row, id, n)) set_tick_cols(row, msg, n);
        }
        return true;
    }
    if (msg->get("data_type") != "RtTick") return false;
    if (tick) {
        // A tick with a special sequence is accepted but neither written nor counted, so it cannot
        // bring the auto-sizing forward.
        if (!is_special_seq(tick->seq)) {
            set_quote_row(get_row(id), id, tick, bs5);
            ++tick_count;
            autosize_on_schedule();
        }
        return true;
    }
    if (bs5) {
        set_bs5(get_row(id), id, bs5);
        return true;
    }
    return false;
}
