/*
 * Shows realised profit and loss in an upper grid and the trades behind one of its rows in a lower
 * grid. TfrmHistPF queries an account and period, keeps its own copy of the reply in rows, and
 * passes it through filter_data, which fills and sorts the grid, to recalc_profit, which works on
 * the cell text and appends the totals row. total_row marks where the data ends, and the cell
 * handlers rely on it. The upper form reaches TfrmPFDetail through the holder, reusing one
 * holder_msg, so data_type is set before each send. Both forms receive replies in the TEMP list
 * and clear it before asking.
 */
#include "report/HistPF.h"

#include <algorithm>

#include <ace/Guard_T.h>

#include "account/AccountHooks.h"
#include "account/BCInfo.h"
#include "account/Money.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "forms/GridShared.h"
#include "order/DialogSupport.h"
#include "platform/ExtCtrls.h"
#include "platform/StdCtrls.h"
#include "report/Amounts.h"
#include "report/Columns.h"
#include "report/FormParts.h"
#include "report/QueryCycle.h"

using namespace report::amounts;

namespace {

using namespace report::columns;

bool has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// The code below finds these columns by name, so a renamed entry must be changed there too. Two
// entries share the caption 類別: trade_type is hidden, while the shown trade_type_s is what the
// sort, the cost codes and the detail request read. user_cost takes what is typed, and new_cost is
// what recalc_profit uses in place of cost.
const Col kCols[] = {
        {"acc_mix", " 分  行 - 帳  號 ", 140, kHidden, kText, "NULL"},
        {"stock_id", "代碼", 60, kShown, kText, "NULL"},
        {"stock_name", "名稱", 65, kShown, kText, "NULL"},
        {"trade_date", "成交日", 70, kShown, kText, "NULL"},
        {"trade_type", "類別", 40, kHidden, kText, "NULL"},
        {"trade_type_s", "類別", 60, kShown, kText, "NULL"},
        {"buy_sell", "買賣", 40, kShown, kText, "NULL"},
        {"deal_quantity", "股數", 55, kShown, kCount, "NULL"},
        {"trade_price", "成交價", 65, kShown, kText, "NULL"},
        {"net_amt", "帳面收入", 80, kShown, kCount, "NULL"},
        {"cost", "投資成本", 80, kShown, kCount, "NULL"},
        {"profit", "損益", 55, kShown, kCount, "NULL"},
        {"profit_ratio", "報酬率%", 60, kShown, kText, "NULL"},
        {"detail", "明細", 45, kShown, kButton, "NULL"},
        {"user_cost", "自訂投資成本", 110, kShown, kEdit, "NULL"},
        {"new_cost", "新投資成本", 95, kShown, kCount, "NULL"},
        {"key", "key", 75, kHidden, kText, "NULL"},
};

const Col kDetailCols[] = {
        {"acc_mix", " 分  行 - 帳  號  ", 140, kHidden, kText, "NULL"},
        {"stock_id", "代碼", 80, kShown, kText, "NULL"},
        {"stock_name", "名稱", 80, kShown, kText, "NULL"},
        {"trade_date", "成交日", 70, kShown, kText, "NULL"},
        {"trade_type", "類別", 45, kShown, kText, "NULL"},
        {"buy_sell", "買賣", 45, kShown, kText, "NULL"},
        {"tQr", "股數", 55, kShown, kCount, "NULL"},
        {"trade_price", "單價", 65, kShown, kText, "NULL"},
        {"trade_amt", "價金", 55, kShown, kCount, "NULL"},
        {"deal_fee", "手續費", 65, kShown, kCount, "NULL"},
        {"deal_tax", "交易稅", 65, kShown, kCount, "NULL"},
        {"interest", "利息", 55, kShown, kCount, "NULL"},
        {"ms_fee", "融券手續費", 70, kShown, kCount, "NULL"},
        {"net_amt", "收付金額", 60, kShown, kCount, "NULL"},
        {"mb_price", "融資金", 65, kShown, kCount, "NULL"},
        {"pro_self", "自備款", 55, kShown, kCount, "NULL"},
        {"ass_price", "券擔保款", 70, kShown, kCount, "NULL"},
        {"dep_price", "券保證金", 60, kShown, kCount, "NULL"},
        {"trade_tid_no", "委託書號", 70, kShown, kText, "NULL"},
        {"item_type", "型態", 40, kHidden, kText, "NULL"},
};

// A profit of 500 on a base of 10,000 gives 500 * 100 / 10000, shown as 5.00. A base of zero or
// less gives an empty text, which avoids the division and leaves the cell blank.
std::string ratio_text(double p, double base, bool separators) {
    if (base <= 0) return "";
    const std::string t = account::fixed_text(p * 100 / base, 2);
    return separators ? thousands_sep(t) : t;
}

}  // namespace

namespace report {

// 互抵 is tested first, because a kind with it may also hold 現 and would otherwise get code 1 on a
// sale. So 現 with the side 賣 gives 1, while 現 with 互抵 gives 5 on either side. The comma is part of
// the result, since the caller joins the next field straight on. An empty result means the pair
// has no code, and the caller leaves that row out.
std::string realised_kind_code(const std::string& kind, const std::string& side) {
    if (has(kind, "互抵")) return has(kind, "現") ? "5," : "4,";
    if (has(kind, "現") && has(side, "賣")) return "1,";
    if (has(kind, "資") && has(side, "賣")) return "2,";
    if (has(kind, "券") && has(side, "買")) return "3,";
    return "";
}

// Reduces a kind to a text that can be compared for equality: 現股 gives |現 and 現股互抵 gives 互抵|現, so
// a kind with 互抵 never matches one without. The first mark found wins in the order 現, 資, 券.
std::string realised_kind_class(const std::string& kind) {
    const std::string mark = has(kind, "互抵") ? "互抵" : "";
    const std::string cls = has(kind, "現") ? "現" : has(kind, "資") ? "資" : has(kind, "券") ? "券" : "";
    return mark + "|" + cls;
}

}  // namespace report

// ------------------------------------------------------------ TfrmHistPF

TfrmHistPF::TfrmHistPF(TComponent* owner, TPanel* host) : TfrmBGrid(owner, host, 99) {
    setName("frmHistPF");
    setCaption("歷史已實現損益");
    StatusBar1->Font()->Color = clWhite;
    Panel1 = report::black_strip(this, this, "Panel1", alTop, 33);
    period.build(this, Panel1, "月委託", "區間委託");
    auto* hint = new TLabel(this);
    hint->setName("Label1");
    hint->setParent(Panel1);
    hint->setCaption("(查詢期間最長為二年)");
    hint->Font()->Color = clWhite;
    hint->SetBounds(656, 9, 140, 16);
    // Where the period row leaves the hint no room (the holder's 705
    // pixels), it goes to the start of the account row's second line when
    // the buttons stand there, left of them.
    auto before = OnResize;
    OnResize = [this, hint, before](TObject* sender) {
        if (before) before(sender);
        int buttons_left = pnlCond->ClientWidth();
        for (int i = 0; i < pnlCond->ControlCount(); ++i) {
            TControl* c = pnlCond->Controls(i);
            // The hint itself is passed over: once moved here it stands at 8 and would make the
            // line look taken. Controls above 30 belong to the first line.
            if (c != hint && c->Visible() && c->Top() >= 30) buttons_left = std::min(buttons_left, c->Left());
        }
        const bool row_room = Panel1->ClientWidth() >= 656 + 140;
        const bool line_room = pnlCond->Height() >= 60 && buttons_left >= 8 + 140 + 4;
        // The period row needs 796 pixels, the hint's left edge of 656 plus its width of 140; the
        // second line needs its leftmost button at 152 or beyond. With room in neither, the hint
        // stays in Panel1.
        TWinControl* row = row_room || !line_room ? static_cast<TWinControl*>(Panel1) : pnlCond;
        if (hint->Parent() != row) hint->setParent(row);
        if (row == Panel1)
            hint->SetBounds(656, 9, 140, 16);
        else
            hint->SetBounds(8, 38, 140, 16);
    };
    Panel2 = report::black_strip(this, this, "Panel2", alBottom, 32);
    Memo2 = report::note_memo(
            this, Panel2, "Memo2",
            {"交易日16:10-17:00為帳務轉檔時間，該時段會有查詢時", "間較長或資料不正確情形，請於17:00後再進行查詢。"},
            alRight, 350);
    Memo1 = report::note_memo(this, Panel2, "Memo1",
                              {"備註:  1. 本功能採先進先出方式計算。       2. 本功能之計算公式請參考計算說明。",
                               "       3. 持股若遇減資將影響投資成本及損益失真，恐與實際金額不符，特此提醒注意。"},
                              alClient, 0);
    // Called last, since fit_notes wraps the OnResize set above; a plain assignment after this
    // would undo it.
    report::fit_notes(Panel2, {Memo1, Memo2}, gidData);
}

void TfrmHistPF::FormCreate(TObject* Sender) {
    TfrmBGrid::FormCreate(Sender);
    // The grid hands row before column to the alignment and colour handlers, but column before row
    // to the button and validate handlers. Each lambda keeps its own order, and swapping the two
    // ints would still compile.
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
    gidData->setGridLineColor(RGB(96, 96, 96));
    add_columns(*grid_col, kCols);
    btnQry->OnClick = [this](TObject* s) { btnQueryClick(s); };
    btnSetup->setVisible(true);
    btnSetup->OnClick = [this](TObject* s) { btnSetupClick(s); };
    btnReset->setVisible(true);
    btnReset->OnClick = [this](TObject* s) { btnResetClick(s); };
    btnCalNote->setVisible(true);
    btnCal->setVisible(false);
    labItem->setVisible(false);
    cbxitem_type->setItemIndex(0);
    cbxitem_type->setVisible(false);
    labTType->setVisible(true);
    cbxtrade_type->setVisible(true);
    cbxtrade_type->setItemIndex(0);
    const std::string stamp = account::server_now();
    period.fill(stamp.size() >= 10 ? stamp.substr(0, 10) : "", 9);
}

void TfrmHistPF::FormClose(TObject* Sender, TCloseAction& Action) {
    Action = caFree;
    TfrmBGrid::FormClose(Sender, Action);
}

void TfrmHistPF::show_Data() {
    TfrmBGrid::show_Data();
    // VCL lays controls out again when Align changes, and setting the value it already has does
    // nothing; hence the detour by the opposite side. Both controls end with the alignment they
    // were built with.
    Panel2->setAlign(alTop);
    Panel2->setAlign(alBottom);
    Memo2->setAlign(alLeft);
    Memo2->setAlign(alRight);
}

void TfrmHistPF::init_grid() {
    if (!grid_col) return;
    grid_col->order_cols();
    grid_col->set_grid();
    // goEditing is added after set_grid has run, to the options in force by then; a grid without
    // it does not let the user type into the user_cost cells.
    gidData->setOptions(gidData->Options() << goEditing);
}

void TfrmHistPF::btnQueryClick(TObject*) {
    const std::string stamp = account::server_now();
    const std::string limit = report::year_back(stamp.size() >= 10 ? stamp.substr(0, 10) : "");
    const std::string selection = cbxacc_mix->Text();
    std::string branch, account;
    if (selection != "全部") {
        if (!report::account_request(selection, branch, account)) return;
    } else {
        // The login account: check character at 11, branch at 12-15,
        // account at 16-21; a shorter text is no account.
        const std::string acc = MyGVar::instance()->get("ACC");
        if (acc.size() < 21) {
            show_status("帳號選擇不能是[全部] !");
            return;
        }
        branch = acc.substr(11, 4);
        // The check character stands before the branch in the login text but goes last here,
        // behind the six characters of the account.
        account = acc.substr(15, 6) + acc.substr(10, 1);
    }
    std::string start, end;
    if (!period.month_mode()) {
        start = period.start();
        end = period.end();
        if (const std::string refusal = report::history_range_refusal(start, end); !refusal.empty()) {
            show_status(refusal);
            return;
        }
    } else {
        report::month_period(period.month(), limit, start, end);
    }
    BCInfo* bc = MyBCInfo::instance();
    bc->clear_list("TEMP");
    // Only a step into or out of 全部 rebuilds the columns. The comparison is with the selection of
    // the last query sent, so it has to come before prev_selection is overwritten below. The lower
    // grid is told to rebuild at the same time.
    if ((selection == "全部") != (prev_selection == "全部")) {
        init_grid();
        if (holder && holder_msg) {
            holder_msg->set("data_type", "FROM_UP_ini_gid");
            holder->Update_Form(holder_msg.get());
        }
    }
    report::Hourglass wait;
    show_status("查詢中 ..");
    prev_selection = selection;
    MyGVar::instance()->set("query_post_br", branch);
    MyGVar::instance()->set("query_post_acc", account);
    const std::string result = bc->qry_service("TodayPF", branch + "," + account + "," + start + "," + end, 2);
    const std::string t = account::local_hms();
    if (result.find("成功!") != std::string::npos) {
        rows.clear();
        // Copied, not borrowed: the detail query clears TEMP as well, while the grid may be
        // refilled from rows later.
        if (const BCList* list = bc->get_qry_list("TEMP"))
            for (const auto& r : *list) rows.push_back(std::make_unique<NameValue>(*r));
        rows_time = t;
        report::bill_log(" HistPF::QryClick, call filter_data  ... \r\n");
        filter_data();
        return;
    }
    if (result == BCInfo::kQueryFailed) {
        // No whole answer: the rows shown stay, with the time they came.
        report::bill_log(" HistPF::QryClick, reply not whole: " + bc->last_fault() + "\r\n");
    } else {
        // The service answered: what it had before is no longer the result.
        rows.clear();
        rows_time.clear();
        // Leaves only the header; with total_row at 0 the button and validate handlers take no row
        // for data.
        gidData->setRowCount(1);
        total_row = 0;
    }
    show_status("查詢結果: " + result + " , 查詢時間 : " + t);
}

// Rebuilds the grid from rows without a new query. The row count goes back to 1 first, which also
// drops the old totals row; recalc_profit appends a fresh one at the end.
void TfrmHistPF::filter_data() {
    if (!grid_col) return;
    gidData->setRowCount(1);
    gidData->setVisible(false);
    std::vector<NameValue*> list;
    for (const auto& r : rows) list.push_back(r.get());
    grid_col->fill_grid("", &list, false);
    const int acc = col("acc_mix"), day = col("trade_date"), sid = col("stock_id"), kind = col("trade_type_s"),
              side = col("buy_sell");
    // More than 2 rows means the header and at least two data rows. The sort comes before
    // recalc_profit, so the totals row is not there yet and cannot be sorted in among the data.
    if (gidData->RowCount() > 2 && acc >= 0 && day >= 0 && sid >= 0 && kind >= 0 && side >= 0)
        gidData->SortByColumns({{acc, sdAscending},
                                {day, sdAscending},
                                {sid, sdAscending},
                                {kind, sdDescending},
                                {side, sdDescending}});
    gidData->setVisible(true);
    recalc_profit();
}

void TfrmHistPF::paint_profit(int row, double p) {
    gidData->setFontColors(col("profit"), row, profit_colour(p));
    gidData->setFontColors(col("profit_ratio"), row, profit_colour(p));
}

// Expects a grid without a totals row, since it appends one each time; callers cut the old one off
// first. It keeps two cost sums: cost_sum adds the original costs for the cost column, while
// effective takes a row's new cost in place of its cost and is the base of the total ratio.
void TfrmHistPF::recalc_profit() {
    total_row = 0;
    double income = 0, cost_sum = 0, effective = 0, profit_sum = 0;
    bool user_cost = false;
    const int c_day = col("trade_date"), c_net = col("net_amt"), c_cost = col("cost"), c_new = col("new_cost"),
              c_pf = col("profit"), c_ratio = col("profit_ratio");
    const int rows_n = gidData->RowCount();
    for (int r = 1; r < rows_n; ++r) {
        if (c_day < 0 || gidData->Cells(c_day, r).empty()) continue;
        const double net = cell_number(gidData->Cells(c_net, r)), cost = cell_number(gidData->Cells(c_cost, r));
        const double fresh = cell_number(gidData->Cells(c_new, r));
        income += net;
        cost_sum += cost;
        double p = 0;
        // With net 12,000, cost 10,000 and a new cost of 8,000, the profit becomes 4,000 and the
        // ratio 50.00. A second row with cost 5,000, profit 500 and no new cost brings effective
        // to 13,000 against a cost_sum of 15,000, and the total ratio is 4,500 over 13,000.
        if (fresh > 0 && fresh != cost) {
            effective += fresh;
            p = net - fresh;
            gidData->setCells(c_pf, r, whole_sep(p));
            gidData->setCells(c_ratio, r, ratio_text(p, fresh, true));
            user_cost = true;
        } else {
            // An empty, zero or unchanged new cost counts as none: its cell is emptied and the
            // profit cell is taken as it stands, so code that removes a new cost must restore the
            // profit first.
            gidData->setCells(c_new, r, "");
            effective += cost;
            p = cell_number(gidData->Cells(c_pf, r));
            gidData->setCells(c_ratio, r, ratio_text(p, cost, true));
        }
        paint_profit(r, p);
        profit_sum += p;
    }
    // The time the rows were asked for: a later refill (the column chooser)
    // shows the same rows, not fresh ones.
    show_status(report::rows_status(rows_n - 1, rows_time.empty() ? account::local_hms() : rows_time));
    total_row = rows_n;
    report::open_total_row(gidData, {col("detail")});
    gidData->setCells(col("stock_id"), total_row, "小計");
    gidData->setCells(c_net, total_row, whole_sep(income));
    gidData->setCells(c_cost, total_row, whole_sep(cost_sum));
    gidData->setCells(c_new, total_row, user_cost ? whole_sep(effective) : "");
    gidData->setCells(c_pf, total_row, whole_sep(profit_sum));
    gidData->setCells(c_ratio, total_row, ratio_text(profit_sum, effective, false));
    paint_profit(total_row, profit_sum);
    if (holder && holder_msg) {
        // Detail lines still shown may belong to a row of the earlier contents, so they are
        // cleared; the second message carries the new totals to the detail form's status panels.
        holder_msg->set("data_type", "FROM_UP_clear_data");
        holder->Update_Form(holder_msg.get());
        holder_msg->set("data_type", "FROM_UP_PF");
        holder_msg->set("profit", gidData->Cells(c_pf, total_row));
        holder_msg->set("profit_ratio", gidData->Cells(c_ratio, total_row));
        holder->Update_Form(holder_msg.get());
    }
    forms::fit_grid(gidData);
}

// Serves both actions: a sender whose name holds Reset takes costs back, any other sets them. Each
// row with a value in the source column can add one element to a single request, and the rows'
// costs change only after the service reports success. Every way out runs recalc_profit, because
// the totals row is cut off at the start.
void TfrmHistPF::btnSetupClick(TObject* Sender) {
    auto* button = dynamic_cast<TComponent*>(Sender);
    const bool reset = button && has(button->Name(), "Reset");
    const int source = col(reset ? "new_cost" : "user_cost");
    // The totals row may hold a new_cost of its own, and a reset would otherwise take it for a
    // data row.
    if (total_row > 0) gidData->setRowCount(total_row);
    std::string elements;
    int left_out = 0;
    // The rows whose cost went out; a row left out keeps what it shows.
    std::vector<bool> withheld(gidData->RowCount(), false);
    for (int r = 1; r < gidData->RowCount() && source >= 0; ++r) {
        if (gidData->Cells(source, r).empty()) continue;
        // Marked until its element is made, so each continue below leaves the row withheld.
        withheld[r] = true;
        std::unique_ptr<NameValue> row = grid_col->get_row(r);
        if (!row) continue;
        const std::string code = report::realised_kind_code(row->get("trade_type_s"), row->get("buy_sell"));
        if (code.empty()) {
            ++left_out;
            continue;
        }
        const std::string acc = account::acc_key(row->get("acc_mix"));
        if (acc.size() < 11) {
            ++left_out;
            continue;
        }
        // Fields in order: the two parts of the account key, stock, trade date, kind code, cost
        // without commas, and the new cost, which is 0 for a reset. No comma is added after code,
        // as it brings its own.
        elements += "<l>" + acc.substr(0, 4) + "," + acc.substr(4) + "," + row->get("stock_id") + "," +
                    row->get("trade_date") + "," + code + account::without_commas(row->get("cost")) + "," +
                    (reset ? "0" : row->get("user_cost")) + "</l>";
        withheld[r] = false;
    }
    const std::string skipped = left_out ? " (未送出 " + std::to_string(left_out) + " 筆: 類別不符)" : "";
    if (elements.empty()) {
        recalc_profit();
        // Comes after recalc_profit, which writes a status line of its own that would cover this
        // one.
        if (left_out) show_status("設定 : 無可送出資料" + skipped);
        return;
    }
    show_status(reset ? "還原中..." : "設定中...");
    const std::string result = MyBCInfo::instance()->qry_service("HistPFSetCost", elements, 2);
    const std::string t = account::local_hms();
    if (result.find("成功!") == std::string::npos) {
        report::bill_log(" HistPF::Setup cost, FAIL  ... \r\n");
        // The totals row went before the elements were made: it comes back.
        recalc_profit();
        show_status(std::string(reset ? "還原失敗 : " : "設定失敗 : ") + result + ", 時間 : " + t + skipped);
        return;
    }
    report::bill_log(" HistPF::Setup cost, OK  ... \r\n");
    const int c_user = col("user_cost"), c_new = col("new_cost"), c_net = col("net_amt"), c_cost = col("cost"),
              c_pf = col("profit"), c_ratio = col("profit_ratio");
    for (int r = 1; r < gidData->RowCount(); ++r) {
        if (r < static_cast<int>(withheld.size()) && withheld[r]) continue;
        const double net = cell_number(gidData->Cells(c_net, r));
        if (reset) {
            gidData->setCells(c_new, r, "");
            gidData->setCells(c_user, r, "");
            const std::string cost_text = gidData->Cells(c_cost, r);
            const double cost = cell_number(cost_text), p = net - cost;
            // The profit is worked out anew from the original cost, since recalc_profit keeps the
            // profit cell once new_cost is empty and would go on showing the old figure. With net
            // 12,000 and cost 10,000 it returns from 4,000 to 2,000.
            gidData->setCells(c_pf, r, whole_sep(p));
            paint_profit(r, p);
            if (!cost_text.empty()) gidData->setCells(c_ratio, r, ratio_text(p, cost, false));
        } else if (!gidData->Cells(c_user, r).empty()) {
            const double fresh = cell_number(gidData->Cells(c_user, r)), p = net - fresh;
            // The typed cost moves into new_cost and the edit cell is emptied, so a second press
            // does not send it again.
            gidData->setCells(c_new, r, thousands_sep(gidData->Cells(c_user, r)));
            gidData->setCells(c_user, r, "");
            gidData->setCells(c_pf, r, whole_sep(p));
            paint_profit(r, p);
            gidData->setCells(c_ratio, r, ratio_text(p, fresh, false));
        }
    }
    recalc_profit();
    order::info_box(result);
    show_status(std::string(reset ? "還原完成, 時間 : " : "設定完成, 時間 : ") + t + skipped);
}

void TfrmHistPF::gidDataButtonClick(TObject*, int ACol, int ARow) {
    // total_row is the first index past the data, so the totals row is refused, and at 0 every row
    // is.
    if (ACol != col("detail") || ARow < 1 || ARow >= total_row || !holder || !holder_msg) return;
    std::unique_ptr<NameValue> row = grid_col->get_row(ARow);
    if (!row) return;
    for (const char* f : {"acc_mix", "stock_id", "trade_date", "buy_sell"}) holder_msg->set(f, row->get(f));
    // The shown kind goes out under the name trade_type, which is where detail looks for it.
    holder_msg->set("trade_type", row->get("trade_type_s"));
    holder_msg->set("data_type", "FROM_UP_DETAIL");
    holder->Update_Form(holder_msg.get());
}

void TfrmHistPF::gidDataCellValidate(TObject*, int ACol, int ARow, std::string& Value, bool& Valid) {
    // Without data rows, or on the totals row, the typed text is dropped. A bad cost in a data row
    // is refused as well, but its text is not cleared here.
    if (total_row < 0 || ARow >= total_row) {
        Value.clear();
        Valid = false;
        return;
    }
    if (ACol != col("user_cost")) return;
    if (is_digit_text(Value)) return;
    order::error_box("輸入錯誤 !", "錯誤視窗");
    if (gidData->CanFocus()) gidData->SetFocus();
    Valid = false;
}

void TfrmHistPF::gidDataGetCellColor(TObject*, int ARow, int ACol, TGridDrawState, TBrush* ABrush, TFont* AFont) {
    AFont->Size = req_font_size;
    if (ARow < 1 || ARow >= total_row) return;
    if (grid_col && grid_col->is_edit_col(ACol)) {
        report::paint_edit(ABrush, AFont);
    } else if (ACol == col("buy_sell")) {
        const std::string text = gidData->Cells(ACol, ARow);
        // Looks for the mark anywhere in the text, where report::paint_side needs an exact match;
        // unmarked text is white on black.
        const bool coloured = has(text, "買") || has(text, "賣");
        ABrush->Color = has(text, "買") ? RGB(255, 181, 181) : has(text, "賣") ? RGB(181, 255, 181) : clBlack;
        AFont->Color = coloured ? clBlack : clWhite;
    }
}

void TfrmHistPF::gidDataGetAlignment(TObject*, int ARow, int ACol, TAlignment& HAlign, TVAlignment& VAlign) {
    report::align_by_column(ARow, ACol, {col("trade_date"), col("trade_type_s"), col("buy_sell")},
                            {col("stock_id"), col("stock_name"), col("acc_mix")}, HAlign, VAlign);
}

// ------------------------------------------------------------ TfrmPFDetail

TfrmPFDetail::TfrmPFDetail(TComponent* owner, TPanel* host) : TfrmBGrid(owner, host, 89) {
    setName("frmPFDetail");
    setCaption("損益(明細)");
    StatusBar1->Font()->Color = clWhite;
    // The separate panels show only with SimplePanel off. Update_Form writes the totals to panels
    // 2 and 4 by index, so the order of this list matters; panels 1 and 3 are their captions.
    StatusBar1->setSimplePanel(false);
    const std::pair<int, const char*> panels[] = {{400, ""}, {100, "損益 :"}, {100, ""}, {100, "報酬率 :"}, {100, ""}};
    for (const auto& [width, text] : panels) {
        TStatusPanel* p = StatusBar1->Panels()->Add();
        p->setWidth(width);
        p->setText(text);
        p->setAlignment(text[0] ? taRightJustify : taLeftJustify);
    }
}

void TfrmPFDetail::FormCreate(TObject* Sender) {
    TfrmBGrid::FormCreate(Sender);
    gidData->OnGetAlignment = [this](TObject* s, int r, int c, TAlignment& h, TVAlignment& v) {
        gidDataGetAlignment(s, r, c, h, v);
    };
    gidData->OnGetCellColor = [this](TObject* s, int r, int c, TGridDrawState st, TBrush* b, TFont* f) {
        gidDataGetCellColor(s, r, c, st, b, f);
    };
    gidData->setGridLineColor(RGB(96, 96, 96));
    add_columns(*grid_col, kDetailCols);
}

void TfrmPFDetail::FormClose(TObject* Sender, TCloseAction& Action) {
    Action = caFree;
    TfrmBGrid::FormClose(Sender, Action);
}

void TfrmPFDetail::show_Data() {
    TfrmBGrid::show_Data();
    pnlCond->setVisible(false);
}

void TfrmPFDetail::init_grid() {
    if (!grid_col) return;
    grid_col->order_cols();
    grid_col->set_grid();
}

// Fills the grid with the trades behind the row clicked above. A request that arrives while
// detail_busy is set is dropped, not queued. When account_request refuses acc_mix, nothing is
// asked and the grid stays as it is.
void TfrmPFDetail::detail(NameValue* msg) {
    if (detail_busy) return;
    detail_busy = true;
    std::string branch, account;
    if (report::account_request(msg->get("acc_mix"), branch, account)) {
        const std::string want = report::realised_kind_class(msg->get("trade_type"));
        BCInfo* bc = MyBCInfo::instance();
        bc->clear_list("TEMP");
        report::Hourglass wait;
        show_status("查詢中 ..");
        MyGVar::instance()->set("query_post_br", branch);
        MyGVar::instance()->set("query_post_acc", account);
        const std::string result = bc->qry_service(
                "PFDet", branch + "," + account + "," + msg->get("trade_date") + "," + msg->get("stock_id"), 2);
        const std::string t = account::local_hms();
        if (result.find("成功!") != std::string::npos) {
            report::bill_log(" PFDet::QryClick, call filter_data  ... \r\n");
            gidData->setRowCount(1);
            gidData->setVisible(false);
            int added = 0;
            if (const BCList* list = bc->get_qry_list("TEMP"))
                for (const auto& r : *list) {
                    // The query names only account, date and stock, so the kind is matched here: a
                    // clicked row of class |現 takes no line of class 互抵|現.
                    if (report::realised_kind_class(r->get("trade_type")) != want) continue;
                    int at = -1;
                    grid_col->add_row("", r.get(), at, false);
                    // Only an index above 0, below the header, counts, so the status gives the
                    // lines added rather than the lines received.
                    if (at > 0) ++added;
                }
            gidData->setVisible(true);
            forms::fit_grid(gidData);
            show_status(report::rows_status(added, t));
        } else {
            show_status("查詢結果: " + result + " , 查詢時間 : " + t);
        }
    }
    detail_busy = false;
}

// The guard is held until the message is dealt with, the synchronous query in detail included.
// Types not named here go on to the base form.
void TfrmPFDetail::Update_Form(NameValue* msg) {
    if (!msg || !grid_col) return;
    ACE_Guard<GridLock> guard(grid_lock);
    const std::string type = msg->get("data_type");
    if (type == "FROM_UP_clear_data" || type == "clear_data") {
        detail_busy = false;
        if (type == "FROM_UP_clear_data" && report::all_accounts_switched(cbxacc_mix->Text(), prev_selection))
            init_grid();
        clear_grid();
    } else if (type == "FROM_UP_DETAIL") {
        detail(msg);
    } else if (type == "FROM_UP_AUTOSIZE") {
        forms::fit_grid(gidData);
    } else if (type == "FROM_UP_PF") {
        StatusBar1->Panels()->Items(2)->setText(msg->get("profit"));
        if (!msg->get("profit_ratio").empty()) StatusBar1->Panels()->Items(4)->setText(msg->get("profit_ratio") + " %");
        StatusBar1->Invalidate();
    } else if (type == "FROM_UP_ini_gid") {
        init_grid();
    } else {
        TfrmBGrid::Update_Form(msg);
    }
}

void TfrmPFDetail::gidDataGetCellColor(TObject*, int ARow, int ACol, TGridDrawState, TBrush* ABrush, TFont* AFont) {
    if (ARow < 1) return;
    // Plain colours are set first, so a cell without a buy or sell mark ends white on black. No
    // test for a totals row is needed, as this form appends none.
    ABrush->Color = clBlack;
    AFont->Color = clWhite;
    if (ACol != col("buy_sell")) return;
    const std::string text = gidData->Cells(ACol, ARow);
    if (has(text, "買") || has(text, "賣")) {
        ABrush->Color = has(text, "買") ? RGB(255, 181, 181) : RGB(181, 255, 181);
        AFont->Color = clBlack;
    }
}

void TfrmPFDetail::gidDataGetAlignment(TObject*, int ARow, int ACol, TAlignment& HAlign, TVAlignment& VAlign) {
    report::align_by_column(ARow, ACol, {col("trade_type"), col("trade_date"), col("buy_sell")},
                            {col("stock_id"), col("stock_name"), col("acc_mix")}, HAlign, VAlign);
}
