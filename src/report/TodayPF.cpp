#include "report/TodayPF.h"

#include <cmath>

#include "account/AccountHooks.h"
#include "account/BCInfo.h"
#include "account/Money.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "platform/StdCtrls.h"
#include "report/Amounts.h"
#include "report/Columns.h"
#include "report/Cycles.h"
#include "report/FormParts.h"

namespace report {
std::string return_text(double profit, double cost) {
    if (cost == 0) return {};
    return account::fixed_text(profit * 100 / std::fabs(cost), 2);
}
}  // namespace report

namespace {

using namespace report::columns;

const Col kCols[] = {
        {"acc_mix", " 分  行 - 帳  號 ", 140, kHidden, kText},
        {"stock_id", "代 碼", 80, kShown, kText},
        {"stock_name", "名 稱", 80, kShown, kText},
        {"trade_type", "類別", 40, kHidden, kText},
        {"trade_type_s", "類別", 40, kShown, kText},
        {"buy_sell", "買賣", 40, kShown, kText},
        {"deal_quantity", "股數", 55, kShown, kSeparators},
        {"trade_price", "成交價", 70, kShown, kText},
        {"net_amt", "帳面收入", 80, kShown, kZeroEmpty},
        {"cost", "投資成本", 80, kShown, kZeroEmpty},
        {"profit", "損益", 55, kShown, kZeroEmpty},
        {"profit_ratio", "報酬率", 60, kShown, kText},
        {"detail", "明細", 40, kShown, kButton},
        {"tid_no", "單號", 50, kNever, kText},
        {"trade_tid_no", "委託書號", 70, kShown, kText},
        {"agQ", "當沖股", 40, kNever, kText},
        {"trade_date", "交易日", 40, kNever, kText},
};

}  // namespace

using namespace report::amounts;

TfrmTodayPF::TfrmTodayPF(TComponent* owner, TPanel* host)
        : TfrmBGrid(owner, host, 77), cycle(*this, report::cycle_of("TodayPF")) {
    setName("frmTodayPF");
    setCaption("當日已實現損益");
    StatusBar1->Font()->Color = clWhite;
    Memo1 = new TMemo(this);
    Memo1->setName("Memo1");
    Memo1->setParent(this);
    Memo1->setAlign(alBottom);
    Memo1->setHeight(32);
    Memo1->setReadOnly(true);
    Memo1->setBorderStyle(bsNone);
    Memo1->setColor(RGB(28, 28, 28));
    Memo1->Font()->Color = clWhite;
    Memo1->Lines()->Add("備註:  1. 本功能採先進先出方式計算。         2. 本功能之計算公式請參考計算說明。");
    Memo1->Lines()->Add("       3. 持股若遇減資將影響收入、成本及損益失真，恐與實際金額不符，特此提醒注意。");
    Memo1->Lines()->Add("");
    cycle.fill = [this] { filter_data(); };
    cycle.empty_rows = [this] {
        clear_grid();
        total_row = 0;
    };
}

void TfrmTodayPF::FormCreate(TObject* Sender) {
    TfrmBGrid::FormCreate(Sender);
    gidData->OnButtonClick = [this](TObject* s, int c, int r) { gidDataButtonClick(s, c, r); };
    gidData->OnGetCellColor = [this](TObject* s, int r, int c, TGridDrawState st, TBrush* b, TFont* f) {
        gidDataGetCellColor(s, r, c, st, b, f);
    };
    gidData->OnGetAlignment = [this](TObject* s, int r, int c, TAlignment& h, TVAlignment& v) {
        gidDataGetAlignment(s, r, c, h, v);
    };
    btnQry->OnClick = [this](TObject* s) { btnQueryClick(s); };
    btnHideQry->OnClick = [this](TObject* s) { btnHideQryClick(s); };
    gidData->setGridLineColor(RGB(96, 96, 96));
    add_columns(*grid_col, kCols);
    btnCalNote->setVisible(true);
    labItem->setVisible(false);
    cbxitem_type->setItemIndex(0);
    cbxitem_type->setVisible(false);
    cbxtrade_type->setItemIndex(0);
    last_query_time.clear();
}

void TfrmTodayPF::FormClose(TObject* Sender, TCloseAction& Action) {
    Action = caFree;
    TfrmBGrid::FormClose(Sender, Action);
}

void TfrmTodayPF::init_grid() {
    if (!grid_col) return;
    grid_col->order_cols();
    grid_col->set_grid();
    grid_col->set_key("tid_no");
    gidData->setOptions(gidData->Options()
                        << goFixedVertLine << goFixedHorzLine << goVertLine << goHorzLine << goColSizing << goEditing);
}

void TfrmTodayPF::filter_data() {
    if (!grid_col) return;
    if (cycle.refill_keeps_failure()) return;
    gidData->setRowCount(1);
    gidData->setVisible(false);
    if (const BCList* list = MyBCInfo::instance()->get_qry_list("TodayPF")) {
        std::vector<NameValue*> rows;
        for (const auto& r : *list) rows.push_back(r.get());
        grid_col->fill_grid("", &rows, true);
        const int acc = col("acc_mix"), sid = col("stock_id"), kind = col("trade_type_s"), side = col("buy_sell");
        if (gidData->RowCount() > 2 && acc >= 0 && sid >= 0 && kind >= 0 && side >= 0)
            gidData->SortByColumns(
                    {{acc, sdAscending}, {sid, sdAscending}, {kind, sdDescending}, {side, sdDescending}});
    }
    gidData->setVisible(true);
    do_subtotal();
}

void TfrmTodayPF::do_subtotal() {
    double income = 0, cost = 0, profit = 0;
    total_row = 0;
    const int c_income = col("net_amt"), c_cost = col("cost"), c_pf = col("profit"), c_ratio = col("profit_ratio");
    const int c_kind = col("trade_type_s");
    const int rows = gidData->RowCount();
    for (int r = 1; r < rows; ++r) {
        if (c_kind < 0 || gidData->Cells(c_kind, r).empty()) continue;
        const double pf = cell_number(gidData->Cells(c_pf, r));
        income += cell_number(gidData->Cells(c_income, r));
        cost += cell_number(gidData->Cells(c_cost, r));
        profit += pf;
        gidData->setCells(c_pf, r, whole_sep(pf));
        gidData->setFontColors(c_pf, r, profit_colour(pf));
        if (c_ratio >= 0) gidData->setFontColors(c_ratio, r, profit_colour(pf));
    }
    show_status(cycle.refill_status(report::rows_status(rows - 1, account::local_hms())));
    total_row = rows;
    report::open_total_row(gidData, {col("detail")});
    const std::string ratio = report::return_text(profit, cost);
    gidData->setCells(c_income, total_row, whole_sep(income));
    gidData->setCells(c_cost, total_row, whole_sep(cost));
    gidData->setCells(c_pf, total_row, whole_sep(profit));
    gidData->setFontColors(c_pf, total_row, profit_colour(profit));
    if (c_ratio >= 0) {
        gidData->setCells(c_ratio, total_row, ratio);
        gidData->setFontColors(c_ratio, total_row, profit_colour(profit));
    }
    gidData->setCells(col("stock_id"), total_row, "小計");
    if (holder && holder_msg) {
        holder_msg->set("data_type", "FROM_UP_clear_data");
        holder->Update_Form(holder_msg.get());
        holder_msg->set("data_type", "FROM_UP_PF");
        holder_msg->set("profit_ratio", ratio.empty() ? "0.00" : ratio);
        holder_msg->set("profit", account::num(account::round_whole(profit)));
        holder->Update_Form(holder_msg.get());
    }
    gidData->AutoSizeColumns(true, 4);
}

void TfrmTodayPF::gidDataButtonClick(TObject*, int ACol, int ARow) {
    if (ACol != col("detail") || ARow < 1 || ARow >= total_row || !holder || !holder_msg) return;
    std::unique_ptr<NameValue> row = grid_col->get_row(ARow);
    if (!row) return;
    for (const char* k : {"acc_mix", "stock_id", "trade_date", "buy_sell"}) holder_msg->set(k, row->get(k));
    holder_msg->set("trade_type", row->get("trade_type_s"));
    holder_msg->set("data_type", "FROM_UP_DETAIL");
    holder->Update_Form(holder_msg.get());
}

void TfrmTodayPF::gidDataGetCellColor(TObject*, int ARow, int ACol, TGridDrawState, TBrush* ABrush, TFont* AFont) {
    AFont->Size = req_font_size;
    if (ARow < 1 || ARow >= total_row) return;
    if (grid_col && grid_col->is_edit_col(ACol))
        report::paint_edit(ABrush, AFont);
    else if (ACol == col("buy_sell"))
        report::paint_side(gidData->Cells(ACol, ARow), ABrush, AFont);
}

void TfrmTodayPF::gidDataGetAlignment(TObject*, int ARow, int ACol, TAlignment& HAlign, TVAlignment& VAlign) {
    report::align_by_column(ARow, ACol, {col("trade_type_s"), col("buy_sell")},
                            {col("stock_id"), col("stock_name"), col("acc_mix")}, HAlign, VAlign);
}
