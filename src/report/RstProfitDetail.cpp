/*
 * Shows the lots behind one position and sends the user's own trade prices for them to the account
 * service. Update_Form sorts the incoming messages by data_type: they clear the grid, bring a
 * position whose lots show_lots filters and fills, add the subtotal or recalculate the trial
 * profits. show_lots refills from the shared RstDet list when that is current and otherwise
 * queries for one account, remembering in own_lots whose lots the list then holds. btnSetupClick
 * goes the other way: it turns grid rows into a request and tells the holder when the service
 * accepted it.
 */
#include "report/RstProfitDetail.h"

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
#include "platform/Forms.h"
#include "report/Amounts.h"
#include "report/Columns.h"
#include "report/FormParts.h"
#include "report/QueryCycle.h"
#include "report/RstProfit.h"
#include "report/TodayPF.h"

namespace {

using namespace report::columns;

// The field names tie this table to the code below, which finds its columns by name. Hidden
// columns matter too: show_lots filters on acc_mix, and btnSetupClick needs acc_mix and
// trade_tid_no to name a lot to the service.
const Col kCols[] = {
        {"seq", "項次", 45, kHidden, kText, "NULL"},
        {"acc_mix", " 分  行 - 帳  號  ", 145, kHidden, kText, "NULL"},
        {"trade_date", "成交日", 65, kShown, kText, "NULL"},
        {"trade_tid_no", "委託書號", 70, kHidden, kText, "NULL"},
        {"stock_id", "代 碼", 80, kShown, kText, "NULL"},
        {"stock_name", "名 稱", 80, kShown, kText, "NULL"},
        {"trade_type", "類別", 45, kShown, kText, "NULL"},
        {"buy_sell", "買賣", 40, kShown, kText, "NULL"},
        {"tQr", "股數", 80, kShown, kSeparators, "!0"},
        {"trade_price", "成交價", 70, kShown, kText, "NULL"},
        {"new_trade_price", "新成交價", 70, kShown, kText, "NULL"},
        {"cost", "投資成本", 85, kShown, kZeroEmpty, "NULL"},
        {"tp_net_pay", "帳面收入", 70, kShown, kZeroEmpty, "NULL"},
        {"profit", "損益", 80, kShown, kZeroEmpty, "NULL"},
        {"profit_ratio", "損益%", 80, kShown, kText, "NULL"},
        {"tP", "現價", 60, kShown, kText, "NULL"},
        {"cal_profit", "試算損益", 80, kShown, kZeroEmpty, "NULL"},
        {"user_trade_price", "自訂成交價", 60, kShown, kEdit, "NULL"},
        {"tid_no", "單號", 70, kHidden, kText, "NULL"},
        {"water_no", "流水單號", 70, kHidden, kText, "NULL"},
};

}  // namespace

using report::amounts::equal_filter;

TfrmRstProfitDetail::TfrmRstProfitDetail(TComponent* owner, TPanel* host) : TfrmBGrid(owner, host, 88) {
    setName("frmRstProfitDetail");
    setCaption("未實現損益明細");
    StatusBar1->Font()->Color = clWhite;
}

// The base form is set up first, so the handlers, the null OnKeyDown and the hidden controls below
// have the last word over what it assigned.
void TfrmRstProfitDetail::FormCreate(TObject* Sender) {
    TfrmBGrid::FormCreate(Sender);
    gidData->OnGetCellColor = [this](TObject* s, int r, int c, TGridDrawState st, TBrush* b, TFont* f) {
        gidDataGetCellColor(s, r, c, st, b, f);
    };
    gidData->OnGetAlignment = [this](TObject* s, int r, int c, TAlignment& h, TVAlignment& v) {
        gidDataGetAlignment(s, r, c, h, v);
    };
    gidData->OnCellValidate = [this](TObject* s, int c, int r, std::string& v, bool& ok) {
        gidDataCellValidate(s, c, r, v, ok);
    };
    OnKeyDown = nullptr;
    gidData->setGridLineColor(RGB(96, 96, 96));
    add_columns(*grid_col, kCols);
    cbxitem_type->setItemIndex(0);
    cbxtrade_type->setItemIndex(0);
    // The controls for choosing an account, a stock or a type are hidden, because that choice
    // comes with the summary row's message.
    for (TControl* c :
         std::initializer_list<TControl*>{lblAccCap, cbxacc_mix, btnXls, btnQry, lblSidCap, edtstock_id, btnIDQry,
                                          labstock_name, labItem, cbxitem_type, labTType, cbxtrade_type})
        c->setVisible(false);
    btnSetup->setVisible(true);
    btnSetup->OnClick = [this](TObject* s) { btnSetupClick(s); };
    btnReset->setVisible(true);
    btnReset->OnClick = [this](TObject* s) { btnResetClick(s); };
}

void TfrmRstProfitDetail::FormClose(TObject* Sender, TCloseAction& Action) {
    Action = caFree;
    TfrmBGrid::FormClose(Sender, Action);
}

// The columns are put in order before set_grid lays them out. goEditing is added to the options so
// that a price can be typed, which gidDataCellValidate then judges.
void TfrmRstProfitDetail::init_grid() {
    if (!grid_col) return;
    grid_col->order_cols();
    grid_col->set_grid();
    gidData->setOptions(gidData->Options() << goEditing);
}

void TfrmRstProfitDetail::show_Data() {
    TfrmBGrid::show_Data();
    filter_data();
}

// Leaves the heading row alone and reports no data, without reading the shared list: lots appear
// through show_lots once a row is chosen. show_Data ends here, so a freshly shown grid starts
// empty.
void TfrmRstProfitDetail::filter_data() {
    gidData->setRowCount(1);
    forms::fit_grid(gidData);
    show_status("查無資料, 查詢時間 : " + account::local_hms());
}

// Relies on the filters that show_lots has set. The row pointers are borrowed from the list, so
// they serve this one fill and must not be kept. Without a list the rows stay as they are and the
// status counts those.
void TfrmRstProfitDetail::refill() {
    if (const BCList* list = MyBCInfo::instance()->get_qry_list("RstDet")) {
        std::vector<NameValue*> rows;
        for (const auto& r : *list) rows.push_back(r.get());
        // Hidden during the fill, so the grid does not repaint while its rows change.
        gidData->setVisible(false);
        grid_col->fill_grid("", &rows, true);
        gidData->setVisible(true);
    }
    forms::fit_grid(gidData);
    // Row 0 is the heading: a RowCount of 4 means 3 lots.
    show_status(report::rows_status(gidData->RowCount() - 1, account::local_hms()));
}

// Tries three ways to the lots, the cheapest first: the shared list when it is not marked for a
// new query, the same list when it still holds this grid's own answer for the account, then the
// service. The failure text is cleared first, or do_subtotal would show the previous row's failure
// under this one.
void TfrmRstProfitDetail::show_lots(NameValue* msg) {
    lots_failure.clear();
    // The filters are set ahead of the branches because refill depends on them on either path.
    grid_col->set_filter("stock_id", equal_filter(msg->get("stock_id")));
    grid_col->set_filter("trade_type", equal_filter(msg->get("trade_type")));
    grid_col->set_filter("buy_sell", equal_filter(msg->get("buy_sell")));
    // Lots of another account never show under this row.
    grid_col->set_filter("acc_mix", equal_filter(msg->get("acc_mix")));
    BCInfo* bc = MyBCInfo::instance();
    if (!bc->getQryFlag("RstDet")) {
        refill();
        report::bill_log(" RstProfitDet:: getQryFlag = false ... filter_data() \r\n");
        return;
    }
    // A row opened while a query runs is dropped here. The flag is raised further down, after the
    // account has been read, so a row without a usable account returns without leaving it set.
    if (busy) return;
    std::string branch, account;
    if (!report::account_request(msg->get("acc_mix"), branch, account)) return;
    if (own_lots_valid(branch + account)) {
        refill();
        report::bill_log(" RstProfitDet:: lots of " + branch + account + " still valid ... filter_data() \r\n");
        return;
    }
    busy = true;
    {
        report::Hourglass wait;
        // The lots of the last whole answer stay aside until this one comes.
        BCInfo::KeptRows kept = bc->set_aside("RstDet");
        show_status("查詢中 ..");
        MyGVar::instance()->set("query_post_br", branch);
        MyGVar::instance()->set("query_post_acc", account);
        const std::string result = bc->qry_service("RstDet", branch + "," + account + ",,", 0);
        // One account's lots now stand where the day-trade grids read every
        // account's: the next reader must ask again, except this grid for
        // the same account while nobody else marks the lots stale.
        bc->setQryFlag("RstDet", 0);
        // Cleared before the result is judged, so that after a failure own_lots_valid cannot vouch
        // for an earlier answer.
        own_lots = {};
        if (result.find("成功!") != std::string::npos) {
            // The marks are read after setQryFlag, so this grid's own mark is already counted. If
            // the number is 5 here, the lots stay valid while it remains 5; any other number means
            // that someone else marked them stale.
            own_lots = {branch + account, bc->stale_marks("RstDet"), true};
            report::bill_log(" RstDet::QryClick, call filter_data  ... \r\n");
            // The old lots go first: refill leaves the grid untouched when there is no list, and
            // they would then stand under the new row.
            gidData->setRowCount(1);
            refill();
        } else {
            const std::string status = "查詢結果: " + result + " , 查詢時間 : " + account::local_hms();
            show_status(status);
            if (!bc->last_fault().empty())
                report::bill_log(" RstDet::QryClick, reply not whole: " + bc->last_fault() + "\r\n");
            // An answer that merely holds no lots is no failure: the rows set aside are not put
            // back and lots_failure stays empty. Otherwise the earlier rows return to the shared
            // list and the status is stored for do_subtotal to show again.
            if (!report::empty_answer(result)) {
                bc->put_back(std::move(kept));
                lots_failure = status;
            }
        }
    }
    busy = false;
}

bool TfrmRstProfitDetail::own_lots_valid(const std::string& bracc) const {
    BCInfo* bc = MyBCInfo::instance();
    return own_lots.valid && own_lots.bracc == bracc && own_lots.marks == bc->stale_marks("RstDet") &&
           bc->forced_window("RstDet").empty();
}

void TfrmRstProfitDetail::do_subtotal() {
    report::lot_subtotal(*this, total_row);
    // A lot query that failed says so under its subtotal: the row's lots
    // are not known, which is not a position without lots.
    if (!lots_failure.empty()) show_status(lots_failure);
}

void TfrmRstProfitDetail::trial(const std::string& price) { report::lot_trial(*this, price); }

void TfrmRstProfitDetail::Update_Form(NameValue* msg) {
    if (!msg || !grid_col) return;
    // Held until return, so a lot query started by a message finishes before another thread's
    // message can change the grid.
    ACE_Guard<GridLock> guard(grid_lock);
    const std::string type = msg->get("data_type");
    if (type == "clear_data" || type == "FROM_UP_clear_data") {
        if (type == "FROM_UP_clear_data" && report::all_accounts_switched(cbxacc_mix->Text(), prev_selection))
            init_grid();
        clear_grid();
        // There is no subtotal row after a clear. With -1, btnSetupClick and the cell colours,
        // which test for total_row > 0, treat the rows below the heading as lots.
        total_row = -1;
    } else if (type == "FROM_UP_DblClick") {
        int row = -1;
        grid_col->add_row("", msg, row, false);
    } else if (type == "FROM_UP_NV") {
        show_lots(msg);
    } else if (type == "FROM_UP_SUM") {
        do_subtotal();
    } else if (type == "FROM_UP_cal") {
        trial(msg->get("cal_tp"));
    } else {
        TfrmBGrid::Update_Form(msg);
    }
}

// Serves both buttons: a Sender with "Reset" in its name takes prices back, another sets them.
// Both share btnSetup's enabled state as their lock, so neither starts while the other is at work.
void TfrmRstProfitDetail::btnSetupClick(TObject* Sender) {
    auto* button = dynamic_cast<TComponent*>(Sender);
    const bool reset = button && button->Name().find("Reset") != std::string::npos;
    if (!btnSetup->Enabled()) {
        report::bill_log(" RstProfitDetail::btnsETUP->Enabled == false  ...return \r\n");
        return;
    }
    btnSetup->setEnabled(false);
    {
        report::Hourglass wait;
        show_status(reset ? "還原中 " : "設定中 ");
        std::string rows;
        const int c_user = col("user_trade_price");
        // Keeps the subtotal out of the request: with total_row 4 the loop reads rows 1 to 3.
        const int last = total_row > 0 ? total_row : gidData->RowCount();
        for (int r = 1; r < last; ++r) {
            const std::string user = gidData->Cells(c_user, r);
            if (!reset && !is_num_text(user)) continue;
            std::unique_ptr<NameValue> row = grid_col->get_row(r);
            if (!row) continue;
            const std::string kind = row->get("trade_type");
            std::string branch, account;
            if (row->get("acc_mix").empty() || kind == "資" || kind == "券") continue;
            if (!report::account_request(row->get("acc_mix"), branch, account)) continue;
            // A reset concerns just the lots whose new_trade_price carries a 'Y'; the others are
            // not sent.
            if (reset && row->get("new_trade_price").find('Y') == std::string::npos) continue;
            // The first match wins, so a type containing "現" is sent as 1 whatever else it
            // contains. Plain "資" and "券" were skipped above, which leaves 2 and 3 to longer names
            // containing them; an unmatched type goes out as it is.
            const std::string code = kind.find("現") != std::string::npos   ? "1"
                                     : kind.find("資") != std::string::npos ? "2"
                                     : kind.find("券") != std::string::npos ? "3"
                                                                            : kind;
            // One record per lot, eight fields in fixed order with the new price last. A reset
            // sends 0 in that place.
            rows += "<l>" + branch + "," + account + "," + row->get("stock_id") + "," + row->get("trade_date") + "," +
                    code + "," + row->get("trade_tid_no") + "," + row->get("trade_price") + "," +
                    (reset ? std::string("0") : user) + "</l>";
        }
        if (!rows.empty()) {
            const std::string result = MyBCInfo::instance()->qry_service("RstDetSetTP", rows, 2);
            // Cuts off the subtotal: with total_row 4, the heading and rows 1 to 3 stay.
            if (total_row > 0) gidData->setRowCount(total_row);
            const std::string t = account::local_hms();
            if (result.find("成功!") != std::string::npos) {
                report::bill_log(" RstDet::Set/REset TP, OK  ... \r\n");
                show_status(std::string(reset ? "還原成功" : "設定成功") + ", 請重新查詢未實現損益, 時間 : " + t);
                if (holder && holder_msg) {
                    holder_msg->set("data_type", "FROM_DOWN_RESET");
                    holder->Update_Form(holder_msg.get());
                }
            } else {
                report::bill_log(" RstDet::Set/REset TP, FAIL  ... \r\n");
                // An empty reply to a reset is reported as nothing to restore, not as a failure.
                if (reset && result.empty())
                    show_status("無自訂資料可供還原");
                else
                    show_status("設定失敗, 時間 : " + t + "  (" + result + ")");
            }
        }
    }
    btnSetup->setEnabled(true);
}

void TfrmRstProfitDetail::gidDataCellValidate(TObject*, int ACol, int ARow, std::string& Value, bool& Valid) {
    if (ACol != col("user_trade_price")) return;
    if (!is_num_text(Value) || !report::trial_price_accepted(Value)) {
        order::error_box("輸入錯誤 !", "錯誤視窗");
        if (gidData->CanFocus()) gidData->SetFocus();
        Valid = false;
        return;
    }
    const std::string kind = gidData->Cells(col("trade_type"), ARow);
    // The text is emptied but Valid is left alone, so the user is not held in a cell that takes no
    // price.
    if (kind == "資" || kind == "券") {
        order::error_box("融資 / 融券 交易, 不能自訂成交價 !", "錯誤視窗");
        Value.clear();
        if (gidData->CanFocus()) gidData->SetFocus();
    }
}

void TfrmRstProfitDetail::gidDataGetCellColor(TObject*, int ARow, int ACol, TGridDrawState, TBrush* ABrush,
                                              TFont* AFont) {
    // Set before the early return, so the heading and the subtotal get the chosen font size as
    // well.
    AFont->Size = req_font_size;
    if (ARow < 1 || (total_row > 0 && ARow >= total_row)) return;
    if (grid_col && grid_col->is_edit_col(ACol))
        report::paint_edit(ABrush, AFont);
    else if (ACol == col("buy_sell"))
        report::paint_side(gidData->Cells(ACol, ARow), ABrush, AFont);
}

// The indexes are looked up by name at each call, so the alignment follows a column that has been
// moved.
void TfrmRstProfitDetail::gidDataGetAlignment(TObject*, int ARow, int ACol, TAlignment& HAlign, TVAlignment& VAlign) {
    report::align_by_column(ARow, ACol,
                            {col("trade_type"), col("trade_date"), col("buy_sell"), col("seq"), col("new_trade_price")},
                            {col("stock_id"), col("stock_name"), col("acc_mix")}, HAlign, VAlign);
}
