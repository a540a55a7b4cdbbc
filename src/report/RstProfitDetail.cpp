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
#include "report/Columns.h"
#include "report/QueryCycle.h"
#include "report/RstProfit.h"
#include "report/TodayPF.h"

namespace {

using namespace report::columns;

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

TColor amount_colour(double v) { return v > 0 ? RGB(255, 0, 0) : v < 0 ? RGB(0, 255, 0) : clWhite; }
double cell_number(const std::string& text) { return account::decimal(account::without_commas(text)); }
std::string whole(double v) { return thousands_sep(account::num(account::round_whole(v))); }
std::string filter_of(const std::string& v) { return v.empty() ? "NULL" : "=" + v; }

class Hourglass {
public:
    Hourglass() { Screen->setCursor(crHourGlass); }
    ~Hourglass() { Screen->setCursor(crDefault); }
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;
};

}  // namespace

TfrmRstProfitDetail::TfrmRstProfitDetail(TComponent* owner, TPanel* host) : TfrmBGrid(owner, host, 88) {
    setName("frmRstProfitDetail");
    setCaption("未實現損益明細");
    StatusBar1->Font()->Color = clWhite;
}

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

void TfrmRstProfitDetail::filter_data() {
    gidData->setRowCount(1);
    forms::fit_grid(gidData);
    show_status("查無資料, 查詢時間 : " + account::local_hms());
}

void TfrmRstProfitDetail::refill() {
    if (const BCList* list = MyBCInfo::instance()->get_qry_list("RstDet")) {
        std::vector<NameValue*> rows;
        for (const auto& r : *list) rows.push_back(r.get());
        gidData->setVisible(false);
        grid_col->fill_grid("", &rows, true);
        gidData->setVisible(true);
    }
    forms::fit_grid(gidData);
    const std::string t = account::local_hms();
    const int n = gidData->RowCount() - 1;
    show_status(n <= 0 ? "查無資料, 查詢時間 : " + t : "資料 : " + std::to_string(n) + " 筆, 查詢時間 : " + t);
}

void TfrmRstProfitDetail::show_lots(NameValue* msg) {
    grid_col->set_filter("stock_id", filter_of(msg->get("stock_id")));
    grid_col->set_filter("trade_type", filter_of(msg->get("trade_type")));
    grid_col->set_filter("buy_sell", filter_of(msg->get("buy_sell")));
    // Lots of another account never show under this row.
    grid_col->set_filter("acc_mix", filter_of(msg->get("acc_mix")));
    BCInfo* bc = MyBCInfo::instance();
    if (!bc->getQryFlag("RstDet")) {
        refill();
        report::bill_log(" RstProfitDet:: getQryFlag = false ... filter_data() \r\n");
        return;
    }
    if (busy) return;
    std::string branch, account;
    if (!report::account_request(msg->get("acc_mix"), branch, account)) return;
    busy = true;
    {
        Hourglass wait;
        bc->clear_list("RstDet");
        show_status("查詢中 ..");
        MyGVar::instance()->set("query_post_br", branch);
        MyGVar::instance()->set("query_post_acc", account);
        const std::string result = bc->qry_service("RstDet", branch + "," + account + ",,", 0);
        // One account's lots now stand where the day-trade grids read every
        // account's: the next reader must ask again.
        bc->setQryFlag("RstDet", 0);
        if (result.find("成功!") != std::string::npos) {
            report::bill_log(" RstDet::QryClick, call filter_data  ... \r\n");
            gidData->setRowCount(1);
            refill();
        } else {
            show_status("查詢結果: " + result + " , 查詢時間 : " + account::local_hms());
        }
    }
    busy = false;
}

void TfrmRstProfitDetail::do_subtotal() {
    double income = 0, shares = 0, cost = 0, profit = 0;
    const int rows = gidData->RowCount();
    const int c_pf = col("profit"), c_ratio = col("profit_ratio"), c_day = col("trade_date");
    for (int r = 1; r < rows; ++r) {
        if (gidData->Cells(c_day, r).empty()) continue;
        const double pf = cell_number(gidData->Cells(c_pf, r));
        income += cell_number(gidData->Cells(col("tp_net_pay"), r));
        shares += cell_number(gidData->Cells(col("tQr"), r));
        cost += cell_number(gidData->Cells(col("cost"), r));
        profit += pf;
        gidData->setFontColors(c_pf, r, amount_colour(pf));
        gidData->setFontColors(c_ratio, r, amount_colour(pf));
    }
    const std::string t = account::local_hms();
    show_status(rows <= 1 ? "查無資料, 查詢時間 : " + t
                          : "資料 : " + std::to_string(rows - 1) + " 筆, 查詢時間 : " + t);
    total_row = rows;
    gidData->setRowCount(rows + 1);
    for (int c = 0; c < gidData->ColCount(); ++c) gidData->setCells(c, total_row, "");
    gidData->setCells(col("tp_net_pay"), total_row, whole(income));
    gidData->setCells(col("cost"), total_row, whole(cost));
    gidData->setCells(c_pf, total_row, whole(profit));
    gidData->setFontColors(c_pf, total_row, amount_colour(profit));
    gidData->setCells(col("tQr"), total_row, whole(shares));
    gidData->setCells(c_ratio, total_row, cost > 0 ? report::return_text(profit, cost) : "");
    gidData->setFontColors(c_ratio, total_row, amount_colour(profit));
    gidData->setCells(col("stock_id"), total_row, "小計");
    forms::fit_grid(gidData);
}

void TfrmRstProfitDetail::trial(const std::string& price) {
    double total = 0;
    int sub = -1;
    const int c_out = col("cal_profit"), sid = col("stock_id");
    for (int r = 1; r < gidData->RowCount(); ++r) {
        const std::string id = gidData->Cells(sid, r);
        if (id == "小計") sub = r;
        if (id.empty() || id == "小計") continue;
        if (price.empty()) {
            gidData->setCells(c_out, r, "");
            continue;
        }
        std::unique_ptr<NameValue> row = grid_col->get_row(r);
        MyRateInfo::instance()->cal_pf(row.get(), price);
        const double v = account::decimal(row->get("cal_pf"));
        gidData->setCells(c_out, r, thousands_sep(row->get("cal_pf")));
        gidData->setFontColors(c_out, r, amount_colour(v));
        total += v;
    }
    if (sub < 0) return;
    gidData->setCells(c_out, sub, total != 0 ? whole(total) : "");
    gidData->setFontColors(c_out, sub, amount_colour(total));
}

void TfrmRstProfitDetail::Update_Form(NameValue* msg) {
    if (!msg || !grid_col) return;
    ACE_Guard<GridLock> guard(grid_lock);
    const std::string type = msg->get("data_type");
    if (type == "clear_data" || type == "FROM_UP_clear_data") {
        if (type == "FROM_UP_clear_data") {
            const std::string selection = cbxacc_mix->Text();
            if ((selection == "全部") != (prev_selection == "全部")) init_grid();
            prev_selection = selection;
        }
        clear_grid();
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

void TfrmRstProfitDetail::btnSetupClick(TObject* Sender) {
    auto* button = dynamic_cast<TComponent*>(Sender);
    const bool reset = button && button->Name().find("Reset") != std::string::npos;
    if (!btnSetup->Enabled()) {
        report::bill_log(" RstProfitDetail::btnsETUP->Enabled == false  ...return \r\n");
        return;
    }
    btnSetup->setEnabled(false);
    {
        Hourglass wait;
        show_status(reset ? "還原中 " : "設定中 ");
        std::string rows;
        const int c_user = col("user_trade_price");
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
            if (reset && row->get("new_trade_price").find('Y') == std::string::npos) continue;
            const std::string code = kind.find("現") != std::string::npos   ? "1"
                                     : kind.find("資") != std::string::npos ? "2"
                                     : kind.find("券") != std::string::npos ? "3"
                                                                            : kind;
            rows += "<l>" + branch + "," + account + "," + row->get("stock_id") + "," + row->get("trade_date") + "," +
                    code + "," + row->get("trade_tid_no") + "," + row->get("trade_price") + "," +
                    (reset ? std::string("0") : user) + "</l>";
        }
        if (!rows.empty()) {
            const std::string result = MyBCInfo::instance()->qry_service("RstDetSetTP", rows, 2);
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
    if (kind == "資" || kind == "券") {
        order::error_box("融資 / 融券 交易, 不能自訂成交價 !", "錯誤視窗");
        Value.clear();
        if (gidData->CanFocus()) gidData->SetFocus();
    }
}

void TfrmRstProfitDetail::gidDataGetCellColor(TObject*, int ARow, int ACol, TGridDrawState, TBrush* ABrush,
                                              TFont* AFont) {
    AFont->Size = req_font_size;
    if (ARow < 1 || (total_row > 0 && ARow >= total_row)) return;
    if (grid_col && grid_col->is_edit_col(ACol)) {
        ABrush->Color = RGB(224, 224, 224);
        AFont->Color = clBlack;
    } else if (ACol == col("buy_sell")) {
        const std::string text = gidData->Cells(ACol, ARow);
        ABrush->Color = text == "買" ? RGB(255, 181, 181) : text == "賣" ? RGB(181, 255, 181) : clBlack;
        AFont->Color = clBlack;
    }
}

void TfrmRstProfitDetail::gidDataGetAlignment(TObject*, int ARow, int ACol, TAlignment& HAlign, TVAlignment& VAlign) {
    VAlign = vtaCenter;
    if (ARow == 0 || ACol == col("trade_type") || ACol == col("trade_date") || ACol == col("buy_sell") ||
        ACol == col("seq") || ACol == col("new_trade_price"))
        HAlign = taCenter;
    else if (ACol == col("stock_id") || ACol == col("stock_name") || ACol == col("acc_mix"))
        HAlign = taLeftJustify;
    else
        HAlign = taRightJustify;
}
