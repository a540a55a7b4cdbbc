/*
 * Shows open positions with their unrealised profit, recalculates them at trial prices the user
 * types, and turns a position into closing orders. A refill takes the "RstSum" list, sorts it,
 * appends a total row and registers the listed stocks for quotes. Two row numbers tie the handlers
 * together: total_row, where positions are rows 1 to total_row - 1 and 0 means none, and
 * detail_row, the position whose lots the holder shows, 0 for none. Starting a query resets
 * detail_row, so code that needs it across a query copies it first. A holder, when present, is
 * driven by a fixed sequence of messages.
 */
#include "report/RstProfit.h"

#include <ace/Guard_T.h>

#include "account/AccountHooks.h"
#include "account/BCInfo.h"
#include "account/Money.h"
#include "account/RateInfo.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "forms/GridShared.h"
#include "order/DialogSupport.h"
#include "platform/ExtCtrls.h"
#include "platform/StdCtrls.h"
#include "quote/RtTick.h"
#include "report/Amounts.h"
#include "report/Columns.h"
#include "report/Cycles.h"
#include "report/FormParts.h"
#include "report/TodayPF.h"
#include "stores/Dealed_Tick.h"
#include "stores/StockBase.h"
#include "stores/StockOther.h"

namespace report {
// Empty text is accepted because it withdraws the trial: btnCalPFClick then blanks the result and
// counts the row's booked profit. "0" passes, "-1" and "abc" do not.
bool trial_price_accepted(const std::string& text) {
    if (text.empty()) return true;
    if (!is_num_text(text)) return false;
    return account::decimal(text) >= 0;
}
}  // namespace report

namespace {

using namespace report::columns;

// The code finds columns by these names, so renaming one breaks its lookups. The kEdit column
// takes the trial price, the two kButton columns lead to open_detail and close_out, and un_id is
// the row key.
const Col kCols[] = {
        {"seq", "項次", 40, kHidden, kText, "NULL"},
        {"acc_mix", " 分  行 - 帳  號  ", 145, kHidden, kText, "NULL"},
        {"stock_id", "代 碼", 55, kShown, kText, "NULL"},
        {"stock_name", "名 稱", 60, kShown, kText, "NULL"},
        {"trade_type", "類別", 40, kShown, kText, "NULL"},
        {"buy_sell", "買賣", 40, kShown, kText, "NULL"},
        {"tQr", "股數", 80, kShown, kSeparators, "!0"},
        {"trade_price", "成本均價", 70, kShown, kText, "NULL"},
        {"cost", "投資成本", 85, kShown, kZeroEmpty, "NULL"},
        {"tp_net_pay", "帳面收入", 70, kShown, kZeroEmpty, "NULL"},
        {"profit", "損  益", 80, kShown, kZeroEmpty, "NULL"},
        {"profit_ratio", "損益%", 80, kShown, kText, "NULL"},
        {"tP", "現 價", 60, kShown, kText, "NULL"},
        {"cal_tP", "試算價", 60, kShown, kEdit, "NULL"},
        {"adj_tP", "試算", 60, kHidden, kText, "NULL"},
        {"cal_profit", "試算損益", 80, kShown, kZeroEmpty, "NULL"},
        {"detail", "明細", 40, kShown, kButton, "NULL"},
        {"ag_order", "沖", 25, kShown, kButton, "NULL"},
        {"det_str", "det_str", 25, kHidden, kText, "NULL"},
        {"un_id", "un_id", 25, kHidden, kText, "NULL"},
};

// Puts the setting back to the value it had, on every path.
class SettingWhile {
public:
    // The old value is read in the initializer list, before the body overwrites it. The key is
    // kept as a bare pointer and must outlive the object; a string literal does.
    SettingWhile(const char* key, const std::string& value) : key_(key), old_(MyGVar::instance()->get(key)) {
        MyGVar::instance()->set(key_, value);
    }
    ~SettingWhile() { MyGVar::instance()->set(key_, old_); }
    // Copying is barred because each copy's destructor would write the old value back again.
    SettingWhile(const SettingWhile&) = delete;
    SettingWhile& operator=(const SettingWhile&) = delete;

private:
    const char* key_;
    std::string old_;
};

}  // namespace

using namespace report::amounts;

// The empty function makes FormCreate fall back on kCols.
TfrmRstProfit::TfrmRstProfit(TComponent* owner, TPanel* host) : TfrmRstProfit(owner, host, "RstProfit", {}) {}

// Lets another form reuse this one with its own columns; unit_word picks the query cycle and also
// tags the log lines.
TfrmRstProfit::TfrmRstProfit(TComponent* owner, TPanel* host, const char* unit_word,
                             std::function<void(GridCol&)> columns)
        : TfrmBGrid(owner, host, 77),
          cycle(*this, report::cycle_of(unit_word)),
          unit(unit_word),
          define_columns(std::move(columns)) {
    setName("frmRstProfit");
    setCaption("未實現損益試算");
    StatusBar1->Font()->Color = clWhite;
    // The two notes side by side in one bottom strip, the grid keeps the rest.
    auto* notes = new TPanel(this);
    // The form owns the panel and frees it with itself, so the bare new needs no delete.
    notes->setName("pnlNotes");
    notes->setParent(this);
    notes->setAlign(alBottom);
    notes->setHeight(46);
    notes->setBevelOuter(bvNone);
    notes->setCaption("");
    Memo2 = report::note_memo(this, notes, "Memo2",
                              {"交易日16:10-17:00為帳務轉檔時間，", "該時段會有查詢時間較長或資料不正確情形，",
                               "請於17:00後再進行查詢。"},
                              alRight, 300);
    // Aligned to the client area, Memo1 takes the width that Memo2's 300 leaves.
    Memo1 = report::note_memo(
            this, notes, "Memo1",
            {"備註:  1. 本功能採先進先出方式計算。    2. 交易類別為[匯入]及[配股]者，其[投資成本]為零。",
             "       3. 本功能之計算公式請參考計算說明，計算所得之損益數據僅供參考。",
             "       4. 持股若遇減資將影響該股投資成本及未實現損益失真，恐與實際金額不符，特此提醒注意。"},
            alClient, 0);
    report::fit_notes(notes, {Memo1, Memo2}, gidData);
    cycle.fill = [this] { filter_data(); };
    // total_row goes to 0 with the rows, so the click, edit and colour handlers no longer take any
    // row for a position.
    cycle.empty_rows = [this] {
        clear_grid();
        total_row = 0;
    };
    // The rows go when the answer comes (the refill or a failure the
    // service reports), not as the service is asked: a reply that never
    // came whole leaves them as they were.
    cycle.on_asking = [this] { detail_row = 0; };
}

// The base step comes first, so the handlers, columns and visible controls set here have the last
// word.
void TfrmRstProfit::FormCreate(TObject* Sender) {
    TfrmBGrid::FormCreate(Sender);
    gidData->OnGetAlignment = [this](TObject* s, int r, int c, TAlignment& h, TVAlignment& v) {
        gidDataGetAlignment(s, r, c, h, v);
    };
    gidData->OnGetCellColor = [this](TObject* s, int r, int c, TGridDrawState st, TBrush* b, TFont* f) {
        gidDataGetCellColor(s, r, c, st, b, f);
    };
    gidData->OnButtonClick = [this](TObject* s, int c, int r) { gidDataButtonClick(s, c, r); };
    gidData->OnCellValidate = [this](TObject* s, int c, int r, std::string& v, bool& ok) {
        gidDataCellValidate(s, c, r, v, ok);
    };
    OnKeyDown = nullptr;
    gidData->setGridLineColor(RGB(96, 96, 96));
    if (define_columns)
        define_columns(*grid_col);
    else
        add_columns(*grid_col, kCols);
    btnQry->OnClick = [this](TObject* s) { btnQueryClick(s); };
    btnHideQry->OnClick = [this](TObject* s) { btnHideQryClick(s); };
    btnCalNote->setVisible(true);
    btnCal->setVisible(true);
    btnCal->OnClick = [this](TObject* s) { btnCalPFClick(s); };
    labTType->setVisible(true);
    cbxtrade_type->setVisible(true);
    cbxtrade_type->setItemIndex(0);
    labItem->setVisible(false);
    cbxitem_type->setItemIndex(0);
    cbxitem_type->setVisible(false);
    btnReset->setVisible(false);
    last_query_time.clear();
}

void TfrmRstProfit::FormClose(TObject* Sender, TCloseAction& Action) {
    // The quote registry was given this form's pointer, so it has to be taken out before caFree
    // lets the form be destroyed.
    MyRtTick::instance()->un_reg(this, 0);
    Action = caFree;
    TfrmBGrid::FormClose(Sender, Action);
}

void TfrmRstProfit::init_grid() {
    if (!grid_col) return;
    grid_col->order_cols();
    grid_col->set_grid();
    grid_col->set_key("un_id");
    // goEditing lets the user type in the grid; gidDataCellValidate then checks what goes into the
    // trial price column.
    gidData->setOptions(gidData->Options() << goEditing);
}

void TfrmRstProfit::filter_data() {
    if (!grid_col) return;
    if (cycle.refill_keeps_failure()) return;
    show_status("查詢中 ..");
    // Zero while the rows are being replaced, so a handler called meanwhile does not measure them
    // against the old total row.
    total_row = 0;
    if (const BCList* list = MyBCInfo::instance()->get_qry_list("RstSum")) {
        // Raw pointers borrowed from the list, which keeps the records.
        std::vector<NameValue*> rows;
        for (const auto& r : *list) rows.push_back(r.get());
        gidData->setVisible(false);
        grid_col->fill_grid("un_id", &rows, false);
        sort_positions();
        gidData->setVisible(true);
    }
    const std::string ids = total_and_list();
    registered = ids;
    register_quotes(ids);
}

// Has to run before do_subtotal, since a total row already in place would be sorted in among the
// positions. Fewer than two positions need no sort.
void TfrmRstProfit::sort_positions() {
    const int acc = col("acc_mix"), sid = col("stock_id"), kind = col("trade_type");
    if (gidData->RowCount() > 2 && acc >= 0 && sid >= 0 && kind >= 0)
        gidData->SortByColumns({{acc, sdAscending}, {sid, sdAscending}, {kind, sdDescending}});
}

// Each id is followed by a comma, the last one too, and repeats are kept: stock 1101 held under
// two trade types gives "1101,1101,". The total's label sits in the same column and is left out by
// its text.
std::string TfrmRstProfit::total_and_list() {
    do_subtotal();
    forms::fit_grid(gidData);
    std::string ids;
    const int sid = col("stock_id");
    for (int r = 1; r < gidData->RowCount() && sid >= 0; ++r) {
        const std::string id = gidData->Cells(sid, r);
        if (!id.empty() && id != "小計") ids += id + ",";
    }
    return ids;
}

// With no ids nothing is registered. Otherwise the registration lasts until FormClose or an
// "rttick_unregister" message ends it.
void TfrmRstProfit::register_quotes(const std::string& ids) {
    if (ids.empty()) return;
    MyRtTick::instance()->reg(this, ids, "");
    MyRtTick::instance()->subscribe(1, ids, "");
    report::bill_log(" " + unit + ":: RtTick.Register, str = " + ids + "\r\n");
}

// Sums what the cells show, not the records behind them, and colours each row's profit and ratio
// on the way. With RowCount 4 the positions are rows 1 to 3, the status line counts 3 and the
// total goes to row 4.
void TfrmRstProfit::do_subtotal() {
    total_row = 0;
    double income = 0, cost = 0, profit = 0, trial = 0;
    const int c_kind = col("trade_type"), c_pf = col("profit"), c_ratio = col("profit_ratio");
    const int rows = gidData->RowCount();
    for (int r = 1; r < rows; ++r) {
        // A row without a trade type is no position and is left out of the sums.
        if (c_kind < 0 || gidData->Cells(c_kind, r).empty()) continue;
        const double pf = cell_number(gidData->Cells(c_pf, r));
        income += cell_number(gidData->Cells(col("tp_net_pay"), r));
        cost += cell_number(gidData->Cells(col("cost"), r));
        profit += pf;
        trial += cell_number(gidData->Cells(col("cal_profit"), r));
        gidData->setFontColors(c_pf, r, profit_colour(pf));
        gidData->setFontColors(c_ratio, r, profit_colour(pf));
    }
    show_status(cycle.refill_status(report::rows_status(rows - 1, account::local_hms())));
    // The old RowCount is one past the last row, so the total row must be opened before its cells
    // are written.
    total_row = rows;
    report::open_total_row(gidData, {col("ag_order"), col("detail")});
    gidData->setCells(col("tp_net_pay"), total_row, whole_sep(income));
    gidData->setCells(col("cost"), total_row, whole_sep(cost));
    gidData->setCells(col("cal_profit"), total_row, whole_sep(trial));
    gidData->setFontColors(col("cal_profit"), total_row, profit_colour(trial));
    gidData->setCells(c_pf, total_row, whole_sep(profit));
    gidData->setFontColors(c_pf, total_row, profit_colour(profit));
    // Taken from the summed profit and cost, since row ratios cannot be added: 100 earned on 1,000
    // and 100 on 4,000 are 10% and 2.5%, but 4% together.
    gidData->setCells(c_ratio, total_row, report::return_text(profit, cost));
    gidData->setFontColors(c_ratio, total_row, profit_colour(profit));
    gidData->setCells(col("stock_id"), total_row, "小計");
    gidData->AutoSizeColumns(true, 4);
}

// The lock covers the whole message, including a query it starts. "RtTick" has its own empty
// branch so that it is not passed on to the base class.
void TfrmRstProfit::Update_Form(NameValue* msg) {
    if (!msg) return;
    ACE_Guard<GridLock> guard(grid_lock);
    const std::string type = msg->get("data_type");
    if (type == "clear_data") {
        detail_row = 0;
        clear_grid();
    } else if (type == "filter_data") {
        btnHideQryClick(btnHideQry);
    } else if (type == "FROM_DOWN_RESET") {
        // Acts just when a detail is open, since reset_detail reopens the row held in detail_row.
        if (detail_row > 0) reset_detail();
    } else if (type == "AccInfo") {
        detail_row = 0;
        TfrmBGrid::Update_Form(msg);
    } else if (type == "RtTick") {
        // Prices are the service's until the next query.
    } else if (type == "rttick_unregister") {
        MyRtTick::instance()->un_reg(this, 0);
        report::bill_log(" " + unit + ":: RtTick.UnRegister ...\r\n");
    } else {
        TfrmBGrid::Update_Form(msg);
    }
}

// Compares times as text, which follows clock order only while each has the same two-digit form,
// as in "09:05:00". Both ends count: with the default settings "13:35:00" is inside and "13:35:01"
// is not. An empty time, meaning no query yet, is outside.
bool TfrmRstProfit::inside_window(const std::string& hms) const {
    std::string st = MyGVar::instance()->get("AUTOBILL_ST"), et = MyGVar::instance()->get("AUTOBILL_ET");
    if (st.empty()) st = "08:59:30";
    if (et.empty()) et = "13:35:00";
    return !hms.empty() && st <= hms && hms <= et;
}

// Queries anew when the last query or the present moment lies in the window. With the default
// window, rows fetched at 13:30 and opened at 14:00 are fetched once more; that query's time lies
// outside, so the next detail opens without one.
void TfrmRstProfit::open_detail(int row) {
    const std::string old = last_query_time;
    if (inside_window(old) || inside_window(cycle.now())) {
        btnQueryClick(btnQry);
        // Refused by the interval: the detail stays as it was, and is not
        // told this row's trial price either (its lots are another row's).
        if (last_query_time == old) return;
        // The new answer may hold fewer rows: row 5 with total_row 4 becomes row 3. With no
        // position left the result is below 1 and no detail opens.
        row = std::min(row, total_row - 1);
        if (row < 1) return;
    }
    // Set after the query, because on_asking puts it back to 0.
    detail_row = row;
    // Standing alone, the form has no one to show the lots and just remembers the row.
    if (!holder || !holder_msg) return;
    holder_msg->set("data_type", "FROM_UP_clear_data");
    holder->Update_Form(holder_msg.get());
    // The row is a copy owned here, so writing data_type into it leaves the grid alone. The holder
    // gets it after the clearing message and before the one for the sum.
    if (std::unique_ptr<NameValue> r = grid_col->get_row(row)) {
        r->set("data_type", "FROM_UP_NV");
        holder->Update_Form(r.get());
        holder_msg->set("data_type", "FROM_UP_SUM");
        holder->Update_Form(holder_msg.get());
        // The trial price goes along just when its result has been worked out; a price typed but
        // not yet calculated is held back.
        if (!r->get("cal_profit").empty() && !r->get("cal_tP").empty()) {
            holder_msg->set("cal_tp", r->get("cal_tP"));
            holder_msg->set("data_type", "FROM_UP_cal");
            holder->Update_Form(holder_msg.get());
        }
    }
}

void TfrmRstProfit::reset_detail() {
    // Copied first, since the query started below resets detail_row.
    const int row = detail_row;
    if (inside_window(last_query_time) || inside_window(cycle.now())) {
        open_detail(row);
        return;
    }
    // The sum's flag is put to 0 before its query and the detail's flag before the detail is
    // reopened. Inside the window this is not reached, as open_detail queries by itself.
    MyBCInfo::instance()->setQryFlag("RstSum", 0);
    btnHideQryClick(btnHideQry);
    MyBCInfo::instance()->setQryFlag("RstDet", 0);
    // After the refill the remembered row may lie past the last position; then nothing is opened.
    if (row < total_row) open_detail(row);
}

void TfrmRstProfit::gidDataButtonClick(TObject*, int ACol, int ARow) {
    // Leaves out the header and the total row, and every row while total_row is 0.
    if (ARow <= 0 || ARow >= total_row) return;
    if (ACol == col("detail")) open_detail(ARow);
    if (ACol == col("ag_order")) close_out(ARow);
}

void TfrmRstProfit::gidDataCellValidate(TObject*, int ACol, int ARow, std::string& Value, bool& Valid) {
    // The total row takes no input, and neither does any row while total_row is 0; the text is
    // wiped as well as refused.
    if (ARow >= total_row) {
        Value.clear();
        Valid = false;
        return;
    }
    if (ACol != col("cal_tP")) return;
    if (report::trial_price_accepted(Value)) return;
    order::error_box("輸入錯誤 !", "錯誤視窗");
    // The message box took the focus, so it is handed back to the grid for another try.
    if (gidData->CanFocus()) gidData->SetFocus();
    Valid = false;
}

void TfrmRstProfit::gidDataGetCellColor(TObject*, int ARow, int ACol, TGridDrawState, TBrush* ABrush, TFont* AFont) {
    // Set ahead of the row test, so the header and total row get the font size too.
    AFont->Size = req_font_size;
    if (ARow < 1 || ARow >= total_row) return;
    if (grid_col && grid_col->is_edit_col(ACol))
        report::paint_edit(ABrush, AFont);
    else if (ACol == col("buy_sell"))
        report::paint_side(gidData->Cells(ACol, ARow), ABrush, AFont);
}

void TfrmRstProfit::gidDataGetAlignment(TObject*, int ARow, int ACol, TAlignment& HAlign, TVAlignment& VAlign) {
    // SEL is the day-trade grid's check box column (none here).
    report::align_by_column(ARow, ACol, {col("trade_type"), col("SEL"), col("buy_sell"), col("seq"), col("adj_tP")},
                            {col("stock_id"), col("stock_name"), col("acc_mix")}, HAlign, VAlign);
}

namespace report {

// The last traded price comes first, then the stock record's yClose; the text is empty when
// neither is known.
std::string current_price(const std::string& stock_id) {
    if (Dealed_Tick* tick = MyStockOther::instance()->get_tick(stock_id)) return account::price_text(tick->tP);
    if (NameValue* stock = MyStockBase::instance()->get(stock_id)) return stock->get("yClose");
    return "";
}

// A refusal comes back as text with an empty batch, so callers look at refusal first. item is
// filled on every path and names the kind of order the dialog should open for.
Batch close_out_orders(const NameValue& row, const std::string& price, std::string& refusal, std::string& item) {
    Batch batch;
    refusal.clear();
    item = "整股";
    NameValue* stock = MyStockBase::instance()->get(row.get("stock_id"));
    if (!stock) {
        refusal = "下單 : 無此股票基本資料 , 不可下單!";
        return batch;
    }
    const int64_t unit = trade_unit_of(row.get("stock_id"));
    std::string type = row.get("trade_type"), side = row.get("buy_sell");
    // Margin purchases are closed by a sale and short sales by a buy, whatever side the row shows;
    // a cash row has its side turned round, and a side that is neither stays as it is. The type is
    // cut down to one character for the comparisons below.
    if (type.find("資") != std::string::npos) {
        type = "資", side = "賣";
    } else if (type.find("券") != std::string::npos) {
        type = "券", side = "買";
    } else if (type.find("現") != std::string::npos) {
        type = "現";
        side = side == "買" ? "賣" : side == "賣" ? "買" : side;
    }
    // With a unit of 1,000, a holding of 300 cash shares becomes an odd lot order, while 300 on
    // margin or short is refused as less than a whole lot and 0 as no holding.
    const int64_t q = account::whole(account::without_commas(row.get("tQr")));
    if (q < unit) {
        if (type != "現") {
            refusal = q != 0 ? "下單 : 資券非整股, 不可下單!" : "下單 : 無庫存, 不可下單!";
            return batch;
        }
        item = "盤中零股";
    }
    // Catches cash rows with nothing to sell or buy back; margin and short rows that small were
    // refused above.
    if (q < 1) {
        refusal = "下單 : 可下單餘額為 0 , 不可下單!";
        return batch;
    }
    std::string hours_item;
    // Called for odd lots too, since the prefix is needed either way; hours_item then replaces the
    // item just for orders that are not odd lots.
    const std::string prefix = MyRtTick::instance()->get_UpDn(stock, hours_item);
    if (!odd_lot_kind(item)) item = hours_item.empty() ? "整股" : hours_item;
    auto order = closing_order(row, *stock, type, item, side, price);
    const double c = account::decimal(account::without_commas(row.get("trade_price")));
    const double p = account::decimal(price);
    const bool buys = side == "買";
    // Closing by a buy earns what the price lies below the cost.
    auto estimate = [&](NameValue& o, int64_t shares) {
        // Cost 50, price 48 and 1,000 shares give 2000 for a closing buy and -2000 for a closing
        // sale; no fee or tax is taken off here.
        o.set("cal_pf", account::fixed_text((buys ? c - p : p - c) * static_cast<double>(shares), 0));
    };
    add_with_pieces(batch, std::move(order), *stock, prefix, item, q, unit, type == "現", estimate);
    if (side != "買" && side != "賣")
        // No side to close on: the orders (still in pieces of 499 lots) go
        // without a price for the user to choose one.
        for (auto& o : batch) {
            o->set("quoted_price", "");
            o->set("price_strategy", "");
        }
    return batch;
}

}  // namespace report

// The price is looked up at the click, not taken from the row, which may be as old as the last
// query.
void TfrmRstProfit::close_out(int r) {
    std::unique_ptr<NameValue> row = grid_col->get_row(r);
    if (!row) return;
    std::string refusal, item;
    report::Batch batch = report::close_out_orders(*row, report::current_price(row->get("stock_id")), refusal, item);
    send_closing(batch, refusal, item);
}

// A refusal is shown and ends the matter; an empty batch without one does nothing.
void TfrmRstProfit::send_closing(report::Batch& batch, const std::string& refusal, const std::string& item) {
    if (!refusal.empty()) {
        order::error_box(refusal, "錯誤視窗");
        return;
    }
    if (!batch.empty()) hand_over(batch, item, false);
}

void TfrmRstProfit::hand_over(report::Batch& batch, const std::string& item, bool remind) {
    // Needs its name: an unnamed object would be destroyed at the end of this statement, and the
    // setting would be back before hand_off runs.
    SettingWhile from_pf("ORDER_FROM_PF", "Y");
    report::hand_off(batch, report::dialog_mode(item), unit, FormatDateTime("yyyy/mm/dd", Now()),
                     FormatDateTime("hh:nn:ss", Now()), remind);
}

// The total covers all positions, mixing trial and booked profit. With booked profits of 500 and
// -200 and a trial result of 800 on the first row, it shows 600.
void TfrmRstProfit::btnCalPFClick(TObject*) {
    show_status("試算中 ");
    double total = 0;
    bool computed = false;
    const int c_trial = col("cal_tP"), c_out = col("cal_profit"), c_pf = col("profit");
    for (int r = 1; r < total_row; ++r) {
        if (is_num_text(gidData->Cells(c_trial, r))) {
            std::unique_ptr<NameValue> row = grid_col->get_row(r);
            if (!row) continue;  // no copy: left out of the sum
            // Works on the copy and leaves its answer there under cal_pf, so the grid cells are
            // written separately.
            MyRateInfo::instance()->cal_pf(row.get(), "");
            const double v = account::decimal(row->get("cal_pf"));
            gidData->setCells(c_out, r, thousands_sep(row->get("cal_pf")));
            gidData->setFontColors(c_out, r, profit_colour(v));
            total += v;
            computed = true;
        } else {
            // Clears a result left from an earlier trial price that has since been removed.
            gidData->setCells(c_out, r, "");
            total += account::decimal(account::without_commas(gidData->Cells(c_pf, r)));
        }
    }
    if (total_row > 0) {
        gidData->setCells(c_out, total_row, whole_sep(total));
        gidData->setFontColors(c_out, total_row, profit_colour(total));
    }
    if (holder && holder_msg) {
        // The holder is told each time, and an empty price withdraws an earlier one. That happens
        // when nothing was calculated, no detail is open, or the detail's row no longer exists.
        const bool keep = computed && detail_row > 0 && detail_row < total_row;
        holder_msg->set("cal_tp", keep ? gidData->Cells(c_trial, detail_row) : "");
        holder_msg->set("data_type", "FROM_UP_cal");
        holder->Update_Form(holder_msg.get());
    }
    show_status("");
}
