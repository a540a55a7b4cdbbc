// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockBase.h"

#include "order/TSReplyTrade.h"

#include <ace/Guard_T.h>

#include <exception>

#include "account/AccInfo.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "forms/GridShared.h"
#include "order/DialogSupport.h"
#include "platform/Forms.h"
#include "platform/SysUtils.h"
#include "trade/RtReply.h"

namespace {

constexpr int kShown = 1, kHidden = 0, kInternal = -1;

// One grid column. The key is the name under which the value is read from a row and the column is
// looked up; a null filter means the column is added without one.
struct ColumnSpec {
    const char* key;
    const char* caption;
    int width;
    int state;
    int type;
    const char* filter;
};

// The columns of the grouped trade view. The keys are repeated as texts in the sort, alignment,
// colour and detail code below, so a renamed key must be changed there too. Columns that are not
// shown still count: place_time and expire_date order the rows, and unique_no is passed on to the
// detail view.
const ColumnSpec kTradeColumns[] = {
        {"seq", "", 20, kInternal, 0, nullptr},
        {"item_type", "型態", 40, kHidden, 0, nullptr},
        {"acc_mix", " 分  行 - 帳  號  ", 190, kShown, 0, nullptr},
        {"stock_id", "代碼", 80, kShown, 0, nullptr},
        {"stock_name", "名稱", 90, kShown, 0, nullptr},
        {"trade_type", "類別", 40, kShown, 0, nullptr},
        {"buy_sell", "買賣", 40, kShown, 0, nullptr},
        {"quoted_price", "委託價", 65, kShown, 0, nullptr},
        {"trade_price", "成交均價", 75, kShown, 0, nullptr},
        {"quantity", "原委託量", 60, kShown, 0, nullptr},
        {"deal_quantity", "成交量", 60, kShown, 0, "!0"},
        {"place_time", "委託時間", 110, kHidden, 0, nullptr},
        {"trade_tid_no", "委託書號", 70, kHidden, 0, nullptr},
        {"source", "來源碼", 70, kHidden, 0, nullptr},
        {"source_name", "來源", 70, kShown, 0, nullptr},
        {"unique_no", "unique_no", 110, kInternal, 0, nullptr},
        {"tid_no", "單號", 70, kHidden, 0, nullptr},
        {"expire_date", "交易日期", 80, kHidden, 0, nullptr},
        {"order_number", "網路單號", 60, kInternal, 0, nullptr},
        {"detail", "明細", 40, kShown, 3, nullptr},
};

// The columns of the single fills. acc_mix is not shown at first, yet a double click reads the
// account from it, so it has to stay in the table.
const ColumnSpec kFillColumns[] = {
        {"seq", "", 20, kInternal, 0, nullptr},
        {"item_type", "型態", 25, kHidden, 0, nullptr},
        {"acc_mix", " 分  行 - 帳  號  ", 190, kHidden, 0, nullptr},
        {"stock_id", "代碼", 80, kShown, 0, nullptr},
        {"stock_name", "名稱", 90, kShown, 0, nullptr},
        {"trade_type", "類別", 40, kShown, 0, nullptr},
        {"buy_sell", "買賣", 40, kShown, 0, nullptr},
        {"trade_price", "成交價", 65, kShown, 0, nullptr},
        {"deal_quantity", "成交量", 60, kShown, 0, "!0"},
        {"trade_time", "成交時間", 110, kShown, 0, nullptr},
        {"trade_tid_no", "委託書號", 70, kShown, 0, nullptr},
        {"tid_no", "單號", 70, kHidden, 0, nullptr},
        {"recno", "成交序號", 70, kShown, 0, nullptr},
        {"uno", "uno", 110, kInternal, 0, nullptr},
};

// The table's length comes from its type, so a column can be added without changing a count.
template <std::size_t N>
void define(GridCol* gc, const ColumnSpec (&specs)[N]) {
    for (const ColumnSpec& c : specs) {
        if (c.filter)
            gc->add_col_filter(c.key, c.caption, c.width, c.state, c.type, c.filter);
        else
            gc->add_col_type(c.key, c.caption, c.width, c.state, c.type);
    }
}

bool one_of(int col, std::initializer_list<int> cols) {
    // A column that is not in the grid has index -1; the test for 0 or more keeps such an entry
    // from matching a cell.
    for (int c : cols)
        if (c >= 0 && c == col) return true;
    return false;
}

// Both trade grids: sides light red / green, names by market, the rest white on black.
void trade_cell_colour(TfrmBGrid& form, int row, int col, TBrush* brush, TFont* font, int detail_col) {
    // The heading row keeps the colours the grid gave it.
    if (row == 0) return;
    GridCol* gc = form.grid_col.get();
    if (!gc) return;
    const std::string text = form.gidData->Cells(col, row);
    // The detail view passes -1 for detail_col as it has no such column; this branch is then never
    // taken.
    if (col == detail_col && detail_col >= 0) {
        brush->Color = order::kEditBack;
        font->Color = clBlack;
    } else if (col == gc->get_col_idx("buy_sell")) {
        brush->Color = order::side_colour(text);
        font->Color = clBlack;
    } else if (col == gc->get_col_idx("stock_name")) {
        brush->Color = clBlack;
        // The colour depends on the stock code, not on the name in the cell, so it is read from
        // the same row's stock_id cell. Without that column the font stays as it came in.
        if (const int id = gc->get_col_idx("stock_id"); id >= 0)
            font->Color = order::name_colour(form.gidData->Cells(id, row));
    } else {
        brush->Color = clBlack;
        font->Color = clWhite;
    }
}

// Sorts the data rows by the keys, newest first; an exception leaves them.
void sort_rows(TfrmBGrid& form, std::initializer_list<const char*> keys) {
    // The lock is held from the row count to the end of the sort, so the rows counted are the rows
    // sorted for all code that takes the same lock.
    ACE_Guard<GridLock> guard(form.grid_lock);
    // A row count of 1 is the heading alone, which leaves nothing to sort.
    if (!form.grid_col || form.gidData->RowCount() < 2) return;
    try {
        std::vector<TSortKey> sort_keys;
        // Keys are added in the order given, and a key whose column is absent is left out, so the
        // sort still runs on the others.
        for (const char* k : keys)
            if (const int c = form.grid_col->get_col_idx(k); c >= 0) sort_keys.push_back({c, sdDescending});
        form.gidData->SortByColumns(sort_keys);
    } catch (const std::exception&) {
        // The sort is run from refills and grid events; a failure is logged and goes no further,
        // so the caller can finish its status line and column widths.
        order::log_sort_exception();
    }
}

std::string joined(const std::string& a, const std::string& b) { return a + "," + b; }

// The whole items of a comma list.
bool in_list(const std::string& list, const std::string& item) {
    // Without this test an empty number would match wherever two commas meet, as in the list
    // "A0001,,A0002", and fills without an order number would be shown.
    if (item.empty()) return false;
    return ("," + list + ",").find("," + item + ",") != std::string::npos;
}

}  // namespace

// ---- the trade reply view

TfrmTSReplyTrade::TfrmTSReplyTrade(TComponent* owner, TPanel* host) : TfrmBGrid(owner, host, 0) {
    setName("frmTSReplyTrade");
    setCaption("成交回報");
    // The log is opened here and not in FormCreate, so that a message arriving early is logged
    // too; FormClose ends it.
    day_log.open("_form_ReplyTrade.log");
    day_log.write("\n" + FormatDateTime("hh:nn:ss", Now()) + " ========= begin ============= \n");
}

TfrmTSReplyTrade::~TfrmTSReplyTrade() = default;

void TfrmTSReplyTrade::FormCreate(TObject* Sender) {
    // The base's part comes first; the lines after it hang handlers on the base's button and grid
    // and fill its column list.
    TfrmBGrid::FormCreate(Sender);
    btnQry->OnClick = [this](TObject* s) { btnQryClick(s); };
    gidData->OnGetAlignment = [this](TObject* s, int r, int c, TAlignment& h, TVAlignment& v) {
        gidDataGetAlignment(s, r, c, h, v);
    };
    gidData->OnGetCellColor = [this](TObject* s, int r, int c, TGridDrawState st, TBrush* b, TFont* f) {
        gidDataGetCellColor(s, r, c, st, b, f);
    };
    // This event gives the column before the row, the reverse of the other grid events here;
    // swapping them would open the wrong row.
    gidData->OnButtonClick = [this](TObject* s, int c, int r) { gidDataButtonClick(s, c, r); };
    // A double click on a trade row shows its fills below, as its 明細 does.
    gidData->OnDblClickCell = [this](TObject* s, int r, int c) { gidDataDblClickCell(s, r, c); };
    gidData->setGridLineColor(RGB(96, 96, 96));
    define(grid_col.get(), kTradeColumns);
    grid_col->set_key("unique_no");
}

void TfrmTSReplyTrade::FormClose(TObject* Sender, TCloseAction& Action) {
    // The log is closed before the base's own closing work; a later write finds no file and does
    // nothing.
    day_log.close();
    Action = caFree;
    TfrmBGrid::FormClose(Sender, Action);
}

// Looked up at each use and not stored, so the index follows the current column order. Callers
// must expect -1 for an absent column.
int TfrmTSReplyTrade::col(const char* key) const { return grid_col ? grid_col->get_col_idx(key) : -1; }

void TfrmTSReplyTrade::init_grid() {
    if (!grid_col) return;
    grid_col->order_cols();
    grid_col->set_grid();
    grid_col->set_key("unique_no");
    // Taken after the columns have been ordered, since the stock code's index can depend on that
    // order.
    pm_id_col = col("stock_id");
    gidData->setOptions(gidData->Options()
                        << goFixedVertLine << goFixedHorzLine << goVertLine << goHorzLine << goColSizing << goEditing);
}

// Merges the filled orders into one new row per account, stock, item type, trade type and side.
// Groups come out in the order in which their first order is met. The caller owns the result; the
// rows of the book are only read.
std::vector<std::unique_ptr<NameValue>> TfrmTSReplyTrade::aggregate(const std::vector<NameValue*>& orders) {
    std::vector<std::unique_ptr<NameValue>> groups;
    for (const NameValue* row : orders) {
        // An order without a fill is left out entirely, so its ordered quantity does not enter the
        // group's total or its average order price.
        if (!row || to_int_trim(row->get("deal_quantity")) <= 0) continue;
        const std::string key = row->get("acc_mix") + row->get("stock_id") + row->get("item_type") +
                                row->get("trade_type") + row->get("buy_sell");
        NameValue* group = nullptr;
        for (auto& g : groups)
            if (g->get("key1") == key) {
                group = g.get();
                break;
            }
        if (!group) {
            // The first order is copied whole. Columns that the merge below does not touch, such
            // as source_name and expire_date, therefore keep the first order's values for the
            // group.
            groups.push_back(std::make_unique<NameValue>(*row));
            groups.back()->set("key1", key);
            continue;
        }
        NameValue& A = *group;
        const NameValue& R = *row;
        // All four quantities are read before anything is written, because the averages need the
        // group's totals as they were before this order.
        const double a_qty = to_float_trim(A.get("quantity")), r_qty = to_float_trim(R.get("quantity"));
        const double a_deal = to_float_trim(A.get("deal_quantity")), r_deal = to_float_trim(R.get("deal_quantity"));
        // Nothing ordered in the group divides by nothing: the first price stays.
        if (a_qty + r_qty != 0)
            A.set("quoted_price", order::two_decimals((to_float_trim(A.get("quoted_price")) * a_qty +
                                                       to_float_trim(R.get("quoted_price")) * r_qty) /
                                                      (r_qty + a_qty)));
        // The traded price is weighted by filled quantity, the order price above by ordered
        // quantity. Fills of 2000 at 10 and 1000 at 13 give (20000 + 13000) / 3000 = 11. The
        // result is stored as text, and the next order of the group is averaged against that
        // stored figure.
        if (a_deal + r_deal != 0)
            A.set("trade_price", order::two_decimals((to_float_trim(A.get("trade_price")) * a_deal +
                                                      to_float_trim(R.get("trade_price")) * r_deal) /
                                                     (r_deal + a_deal)));
        A.set("quantity", std::to_string(static_cast<long long>(a_qty + r_qty)));
        A.set("deal_quantity", std::to_string(static_cast<long long>(a_deal + r_deal)));
        // The numbers of all merged orders are kept as comma lists, such as "A0001,A0002" in
        // trade_tid_no. The detail view picks its fills by looking each one up in that list, so
        // the separator must stay the one in_list expects.
        for (const char* k : {"place_time", "trade_tid_no", "unique_no", "tid_no", "order_number"})
            A.set(k, joined(A.get(k), R.get(k)));
    }
    return groups;
}

// Rebuilds the view from the order book on every call: read, group, fill, sort. Nothing is updated
// in place, because one reply can change the averages of a whole group. With no filter set the
// rows stay as they are and only the status line and the widths are renewed.
void TfrmTSReplyTrade::filter_data() {
    if (grid_col && !reg_filter.empty()) {
        const std::vector<NameValue*> list = MyRtReply::instance()->get_list("ORDER", reg_filter, "");
        std::vector<std::unique_ptr<NameValue>> groups = aggregate(list);
        std::vector<NameValue*> rows;
        // These pointers are borrowed from groups, which has to stay alive until fill_grid has
        // returned.
        for (auto& g : groups) rows.push_back(g.get());
        grid_col->fill_grid("key1", &rows, true);
        sort();
    }
    // The heading counts as a row, so it is taken off.
    show_status(order::refill_status(gidData->RowCount() - 1));
    forms::fit_grid(gidData);
}

// A group's place_time is a comma list that begins with the time of its first order, so that time
// leads the comparison.
void TfrmTSReplyTrade::sort() { sort_rows(*this, {"expire_date", "place_time"}); }

// Messages of other types go on to the grid base. The two types handled here end the call, so the
// base does not see them.
void TfrmTSReplyTrade::Update_Form(NameValue* msg) {
    if (!msg) return;
    const std::string type = msg->get("data_type");
    if (type == "RtReply_ORDER") {
        // The disabled button marks a running re-query. Replies that arrive meanwhile are only
        // logged, since the re-query fills the grid once at its end and a refill per downloaded
        // row would be wasted work.
        if (btnQry->Enabled()) {
            filter_data();
            day_log.write(order::local_time_ms() + " uno= " + msg->get("unique_no") + ", filter_data()\n");
        } else {
            day_log.write(order::local_time_ms() + " btnQry->Enabled=false, uno= " + msg->get("unique_no") + " \n");
        }
        return;
    }
    if (type == "clear_data") {
        clear_grid();
        return;
    }
    TfrmBGrid::Update_Form(msg);
}

std::string TfrmTSReplyTrade::get_setting() { return order::encoded_setting(TfrmBGrid::get_setting()); }

void TfrmTSReplyTrade::btnQryClick(TObject*) {
    day_log.write(order::local_time_ms() + " btnQryClick ............. ST\n");
    std::string failure;
    if (btnQry->Enabled()) {
        // Also read by Update_Form, so it must be off before the download starts and on again only
        // after the refill.
        btnQry->setEnabled(false);
        // Hidden while the book is emptied and filled again, so the rows in between are not drawn.
        gidData->setVisible(false);
        if (Screen) Screen->setCursor(crHourGlass);
        if (cbxacc_mix->Items()->Count() == 0) {
            // With an empty account box or no single account to ask for, nothing is cleared or
            // downloaded and the grid keeps its rows.
            show_status("帳號是空白的!");
        } else if (const std::string account = order::requery_account(cbxacc_mix); !account.empty()) {
            show_status("查詢中 ..");
            failure = order::requery_tables(account, "ZIP");
            // Also after a failure: the grid shows what the book now holds.
            filter_data();
            // Reported after the refill, because filter_data writes its own status line and would
            // replace the message.
            if (!failure.empty()) {
                order::info_box(failure);
                show_status(failure);
            }
        }
        gidData->setVisible(true);
    }
    if (Screen) Screen->setCursor(crDefault);
    btnQry->setEnabled(true);
    day_log.write(order::local_time_ms() + " btnQryClick ............. ED, msg= " + failure + "\n");
}

void TfrmTSReplyTrade::gidDataButtonClick(TObject*, int ACol, int ARow) {
    // When the detail column is absent col gives -1; the second test keeps a click with column -1
    // from passing as a detail click.
    if (ACol != col("detail") || ACol < 0) return;
    show_detail(ARow);
}

void TfrmTSReplyTrade::gidDataDblClickCell(TObject*, int ARow, int) { show_detail(ARow); }

// Sends the chosen group to the holder as a message; the view of the fills acts on it when it
// receives that type. Both the detail button and a double click on any column end here.
void TfrmTSReplyTrade::show_detail(int ARow) {
    // Row 0 is the heading and a double click can land there; the holder and its message are
    // tested because a view can be without them.
    if (ARow < 1 || ARow >= gidData->RowCount() || !holder || !up_msg) return;
    std::unique_ptr<NameValue> row = grid_col->get_row(ARow);
    if (!row) return;
    // One message object is used again for each choice, so every field the receiver reads has to
    // be set anew. It stays owned here; the holder gets only a pointer.
    up_msg->set("data_type", "FROM_UP_DblClick");
    for (const char* k : {"trade_tid_no", "unique_no", "acc_mix"}) up_msg->set(k, row->get(k));
    holder->Update_Form(up_msg.get());
}

void TfrmTSReplyTrade::gidDataGetAlignment(TObject*, int ARow, int ACol, TAlignment& HAlign, TVAlignment&) {
    // Headings are centred whatever their column. Columns in neither list, which are the prices,
    // the quantities and any column added later, fall to the right.
    if (ARow == 0 || one_of(ACol, {col("buy_sell"), col("tid_no"), col("trade_type"), col("place_time"),
                                   col("item_type"), col("trade_tid_no"), col("source_name")}))
        HAlign = taCenter;
    else if (one_of(ACol, {col("stock_id"), col("stock_name"), col("acc_mix")}))
        HAlign = taLeftJustify;
    else
        HAlign = taRightJustify;
}

void TfrmTSReplyTrade::gidDataGetCellColor(TObject*, int ARow, int ACol, TGridDrawState, TBrush* ABrush, TFont* AFont) {
    trade_cell_colour(*this, ARow, ACol, ABrush, AFont, col("detail"));
}

// ---- the trade detail view

TfrmTSReplyTradeHist::TfrmTSReplyTradeHist(TComponent* owner, TPanel* host) : TfrmBGrid(owner, host, 39) {
    setName("frmTSReplyTradeHist");
    setCaption("成交回報");
}

TfrmTSReplyTradeHist::~TfrmTSReplyTradeHist() = default;

void TfrmTSReplyTradeHist::FormCreate(TObject* Sender) {
    TfrmBGrid::FormCreate(Sender);
    gidData->OnGetAlignment = [this](TObject* s, int r, int c, TAlignment& h, TVAlignment& v) {
        gidDataGetAlignment(s, r, c, h, v);
    };
    gidData->OnGetCellColor = [this](TObject* s, int r, int c, TGridDrawState st, TBrush* b, TFont* f) {
        gidDataGetCellColor(s, r, c, st, b, f);
    };
    gidData->OnDblClickCell = [this](TObject* s, int r, int c) { gidDataDblClickCell(s, r, c); };
    btnQry->OnClick = [this](TObject* s) { btnQryClick(s); };
    gidData->setGridLineColor(RGB(96, 96, 96));
    define(grid_col.get(), kFillColumns);
    pnlCond->setVisible(false);
    StatusBar1->setVisible(false);
    // Filling is held back until show_Data, so a refill asked for while the form is being set up
    // leaves the grid without rows.
    fill_suspended = true;
}

void TfrmTSReplyTradeHist::FormClose(TObject* Sender, TCloseAction& Action) {
    Action = caFree;
    TfrmBGrid::FormClose(Sender, Action);
}

int TfrmTSReplyTradeHist::col(const char* key) const { return grid_col ? grid_col->get_col_idx(key) : -1; }

void TfrmTSReplyTradeHist::init_grid() {
    if (!grid_col) return;
    grid_col->order_cols();
    grid_col->set_grid();
    grid_col->set_key("uno");
    pm_id_col = col("stock_id");
}

void TfrmTSReplyTradeHist::show_Data() {
    // Runs while filling is still suspended, so a refill that the base asks for in here adds no
    // rows; only later calls do.
    TfrmBGrid::show_Data();
    fill_suspended = false;
}

std::string TfrmTSReplyTradeHist::get_setting() { return order::encoded_setting(TfrmBGrid::get_setting()); }

// Shows the fills of the orders named in selected_tids. The whole list of fills is read and
// narrowed here, not by the book's own filter. With nothing selected no fill matches and the grid
// comes out with its heading only.
void TfrmTSReplyTradeHist::filter_data() {
    if (!fill_suspended && grid_col) {
        gidData->setVisible(false);
        gidData->ClearNormalCells();
        // Leaves the heading; the rows below are added one at a time.
        gidData->setRowCount(1);
        for (NameValue* fill : MyRtReply::instance()->get_list("TRADEHIST", "ALL", "")) {
            if (!fill || !in_list(selected_tids, fill->get("trade_tid_no"))) continue;
            // The grid is given a copy, so whatever it changes while adding the row does not reach
            // the book.
            NameValue copy(*fill);
            int index = -1;
            grid_col->add_row("", &copy, index, false);
        }
        // Rows arrive in the book's order, so the newest-first order has to be made again after
        // each refill.
        sort_rows(*this, {"trade_time"});
        gidData->setVisible(true);
    }
    // Also done while filling is suspended, so the widths and the status line match what the grid
    // holds.
    forms::fit_grid(gidData);
    show_status(order::refill_status(gidData->RowCount() - 1));
}

void TfrmTSReplyTradeHist::Update_Form(NameValue* msg) {
    if (!msg) return;
    const std::string type = msg->get("data_type");
    if (type == "FROM_UP_DblClick") {
        // Kept as a member so that later refills, such as the one after a re-query, show the same
        // orders again. A selection that arrives before show_Data is remembered although no row is
        // filled yet.
        selected_tids = msg->get("trade_tid_no");
        filter_data();
        return;
    }
    if (type == "clear_data") {
        // Empties the grid but leaves selected_tids, so the next refill still uses the last
        // selection.
        clear_grid();
        return;
    }
    TfrmBGrid::Update_Form(msg);
}

void TfrmTSReplyTradeHist::btnQryClick(TObject*) {
    if (cbxacc_mix->Items()->Count() == 0) {
        show_status("帳號是空白的!");
        return;
    }
    const std::string account = order::requery_account(cbxacc_mix);
    // An empty account means there is none to ask for; going on would clear the book's rows and
    // query for no account.
    if (account.empty()) return;
    const std::string failure = order::requery_tables(account, "ZIP");
    if (failure.empty()) {
        // The same selection is filled again from the newly downloaded table.
        filter_data();
        return;
    }
    order::info_box(failure);
    show_status(failure);
}

void TfrmTSReplyTradeHist::gidDataDblClickCell(TObject*, int ARow, int) {
    // Leaves out the heading and rows outside the grid, and stops when there is no account column
    // to read.
    if (ARow < 1 || ARow >= gidData->RowCount() || col("acc_mix") < 0) return;
    // Makes the account of the clicked fill the current one; the row's acc_mix text is passed on
    // as it stands.
    MyAccInfo::instance()->set_cur_acc(nullptr, gidData->Cells(col("acc_mix"), ARow));
}

// Unlike the trade view, this has no default: a column in none of the lists, such as stock_name or
// recno, keeps the alignment the grid passed in.
void TfrmTSReplyTradeHist::gidDataGetAlignment(TObject*, int ARow, int ACol, TAlignment& HAlign, TVAlignment&) {
    if (ARow == 0 ||
        one_of(ACol, {col("buy_sell"), col("trade_type"), col("trade_tid_no"), col("trade_time"), col("item_type")}))
        HAlign = taCenter;
    else if (one_of(ACol, {col("stock_id"), col("acc_mix")}))
        HAlign = taLeftJustify;
    else if (one_of(ACol, {col("deal_quantity"), col("trade_price")}))
        HAlign = taRightJustify;
}

void TfrmTSReplyTradeHist::gidDataGetCellColor(TObject*, int ARow, int ACol, TGridDrawState, TBrush* ABrush,
                                               TFont* AFont) {
    trade_cell_colour(*this, ARow, ACol, ABrush, AFont, -1);
}
