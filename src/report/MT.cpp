/*
 * Shows open margin purchases and short sales in a grid, adds a block of totals for the selected
 * account below them, and works out trial maintenance ratios from prices typed into the rows. The
 * query cycle calls filter_data, which fills and sorts the rows from the "MTDet" list and then
 * calls do_sum to append figures from "MTSum". sum_start_row ties the parts together: it is the
 * first grid row after the positions, and the trial loop, colours, cell check and button handler
 * all stop there. The ratio and order functions touch no grid; the click handlers pass them cell
 * values or a grid row.
 */
#include "report/MT.h"

#include <ace/Guard_T.h>

#include "account/AccInfo.h"
#include "account/AccountHooks.h"
#include "account/BCInfo.h"
#include "account/Money.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "order/DialogSupport.h"
#include "platform/Files.h"
#include "platform/StdCtrls.h"
#include "quote/RtTick.h"
#include "report/Columns.h"
#include "report/Cycles.h"
#include "report/FormParts.h"
#include "report/MTCal.h"
#include "stores/StockBase.h"
#include "trade/TDay.h"

namespace report {

// A margin purchase worth 90,000 with a loan of 60,000 and nothing further gives 150.00. A short
// sale worth 50,000 with collateral 49,000 and deposit 45,000 gives 188.00. The first test also
// keeps the short sale's division away from zero.
std::string position_ratio(const std::string& kind, double value, int64_t loan, int64_t collateral, int64_t deposit,
                           int64_t further) {
    if (value <= 0) return {};
    if (kind == "資") {
        if (loan <= 0) return {};  // no loan, no ratio
        return account::fixed_text((value + static_cast<double>(further)) * 100 / static_cast<double>(loan), 2);
    }
    if (kind == "券") return account::fixed_text(static_cast<double>(collateral + deposit + further) * 100 / value, 2);
    return {};
}

// Pools both kinds before dividing, so it is not an average of the row ratios. With purchases of
// 90,000 on loans of 60,000, and short sales of 50,000 backed by 49,000 and 45,000, it gives
// 184,000 x 100 / 110,000 = 167.27.
std::string account_ratio(double mb, double ms, double loans, double collateral, double deposits, double further) {
    const double divisor = ms + loans;
    if (divisor == 0) return {};
    return account::fixed_text((mb + further + collateral + deposits) * 100 / divisor, 2);
}

// An empty batch can mean several things, but only a row without shares sets `refusal`. The caller
// therefore tests `refusal` first and treats an empty batch without it as nothing to do.
Batch mt_close_out_orders(const NameValue& row, const std::string& today, std::string& refusal) {
    Batch batch;
    refusal.clear();
    const int64_t shares = account::whole(account::without_commas(row.get("tQr")));
    if (shares < 1) {
        refusal = "下單 : 無剩餘數量可反沖!";
        return batch;
    }
    std::string type = row.get("trade_type"), side;
    // The dates are compared as text, so `today` must be written in the same format as the row's
    // trade_date.
    const bool same_day = row.get("trade_date") == today;
    if (type == "資") {
        side = "賣";
        if (same_day) type = "券";  // a same-day purchase is closed by a short sale
    } else if (type == "券") {
        side = "買";
        if (same_day) type = "資";
    } else {
        return batch;  // no credit kind: no side to close on
    }
    NameValue* stock = MyStockBase::instance()->get(row.get("stock_id"));
    if (!stock) return batch;
    auto order = std::make_unique<NameValue>();
    // The order starts as a copy of the position row. The sets below come after the copy so that
    // the closing kind and side replace those of the position.
    row.copy_to(order.get());
    order->set("trade_type", type);
    order->set("item_type", "整股");
    order->set("buy_sell", side);
    std::string hours_item;
    // The prefix selects which of the stock's price fields apply. The previous close is read under
    // it, and add_with_pieces gets the same one, so both work from the same set.
    const std::string prefix = MyRtTick::instance()->get_UpDn(stock, hours_item);
    order->set("MT", stock->get("MT"));
    // A short sale may not go below the previous close unless mark_m is "1".
    const bool at_close = side == "賣" && type == "券" && stock->get("mark_m") != "1";
    const std::string close = stock->get(prefix + "yClose");
    // Handed over only when at_close holds, to put the previous close and its strategy on an
    // order; otherwise nullptr is passed and the price is left to add_with_pieces.
    auto flat = [&](NameValue& o, int64_t) {
        o.set("quoted_price", close);
        o.set("price_strategy", "平盤價");
    };
    add_with_pieces(batch, std::move(order), *stock, prefix, "整股", shares, trade_unit_of(row.get("stock_id")), false,
                    at_close ? std::function<void(NameValue&, int64_t)>(flat) : nullptr);
    return batch;
}

}  // namespace report

namespace {

using namespace report::columns;

// Each entry gives field name, caption, width, visibility and format. The field names are also the
// keys that col() looks up throughout the form, so renaming one here means changing those calls
// too. cal_tP is the only column for typing, ag_order the only one with buttons, and r_key carries
// the row key without being shown.
const Col kCols[] = {
        {"acc_mix", " 分  行 - 帳  號  ", 145, kShown, kText},
        {"trade_type", "類別", 40, kShown, kText},
        {"trade_date", "成交日", 70, kShown, kText},
        {"stock_id", "代 碼", 50, kShown, kText},
        {"stock_name", "名 稱", 60, kShown, kText},
        {"tQr", "股  數", 60, kShown, kSeparators},
        {"trade_price", "成交價", 70, kShown, kText},
        {"tP", "現    價", 60, kShown, kText},
        {"trade_amt", "股票現值", 80, kShown, kSeparators},
        {"tPs", "資自備款", 60, kShown, kSeparators},
        {"tPr", "未還融資金", 60, kShown, kSeparators},
        {"tAss", "券擔保品", 70, kShown, kSeparators},
        {"tDep", "券保證金", 70, kShown, kSeparators},
        {"mbs_item", "保證品", 60, kShown, kSeparators},
        {"interest", "利息", 60, kHidden, kSeparators},
        {"maintain", "維 持 率", 60, kShown, kText},
        {"trade_tid_no", "委託書號", 70, kHidden, kText},
        {"cal_tP", "試算價", 60, kShown, kEdit},
        {"cal_maintain", "試算維持率", 100, kShown, kText},
        {"ag_order", "沖", 30, kShown, kButton},
        {"r_key", "r_key", 45, kNever, kText},
};

// `before` goes ahead of the time stamp; the constructor passes a line break there to set each new
// form's entries apart.
void mt_log(const std::string& text, const std::string& before = "") {
    ForceDirectories(platform::path_under_base("log"));
    write_file_text("log/mt.log", before + account::local_hms() + text + "\r\n", 1);
}

// Grid cells may hold thousands separators, so the commas go before the text is parsed: "12,000"
// is read as 12000.
int64_t cell_whole(const std::string& text) { return account::whole(account::without_commas(text)); }
double cell_number(const std::string& text) { return account::decimal(account::without_commas(text)); }
// Empty text stays empty, so a figure the service did not send shows as a blank cell.
std::string with_sep(const std::string& text) { return text.empty() ? text : thousands_sep(text); }

}  // namespace

// Builds the note panel and connects the query cycle to this form; columns, buttons and grid
// handlers wait for FormCreate.
TfrmMT::TfrmMT(TComponent* owner, TPanel* host) : TfrmBGrid(owner, host, 77), cycle(*this, report::cycle_of("MT")) {
    setName("frmMT");
    setCaption("維持率試算(TS)");
    mt_log(" ========= begin ============= ", "\r\n");
    StatusBar1->Font()->Color = clWhite;
    Memo1 = new TMemo(this);
    Memo1->setName("Memo1");
    Memo1->setParent(this);
    Memo1->setAlign(alBottom);
    Memo1->setHeight(70);
    Memo1->setReadOnly(true);
    Memo1->setWordWrap(false);
    Memo1->setBorderStyle(bsNone);
    Memo1->setColor(RGB(28, 28, 28));
    Memo1->Font()->Color = clWhite;
    for (const char* l :
         {"備註：  1. 本功能可估算欲提高至目標維持率所需補繳金額。",
          "        2. "
          "本功能估算補繳金額未考慮您融資買進『應付利息』，故實際補繳金額將大於本試算金額，補繳前請洽詢營業員。",
          "        3. 本補繳資金試算僅提供參考,實際補繳金額請以分公司通知為準。",
          "        4. 持股若遇減資將影響該股自備款及自備款總和失真，恐與實際金額不符，特此提醒注意。",
          "        5. 維持率(整戶合計)僅以當日收盤價格為計算基礎，不包括假除權因素。"})
        Memo1->Lines()->Add(l);
    cycle.fill = [this] { filter_data(); };
    // The limit is reset together with the rows. With sum_start_row at 0 no row counts as a
    // position, so clicks, typing and the trial loop find nothing to work on.
    cycle.empty_rows = [this] {
        clear_grid();
        sum_start_row = 0;
    };
}

// The base runs first, so the handlers, captions and list items set afterwards are the ones that
// stay.
void TfrmMT::FormCreate(TObject* Sender) {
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
    btnQry->OnClick = [this](TObject* s) { btnQueryClick(s); };
    btnHideQry->OnClick = [this](TObject* s) { btnHideQryClick(s); };
    gidData->setGridLineColor(RGB(96, 96, 96));
    add_columns(*grid_col, kCols);
    // The base form's reset button is reused here to open the payment calculator.
    btnReset->setCaption("追繳試算");
    btnReset->setVisible(true);
    btnReset->OnClick = [this](TObject* s) { btnCalPayClick(s); };
    btnCal->setVisible(true);
    btnCal->OnClick = [this](TObject* s) { btnCalMTClick(s); };
    labItem->setVisible(false);
    cbxitem_type->setItemIndex(0);
    cbxitem_type->setVisible(false);
    // The base's kinds are replaced, as the positions here are either margin purchases or short
    // sales.
    cbxtrade_type->Items()->Clear();
    for (const char* t : {"全部", "融資", "融券"}) cbxtrade_type->Items()->Add(t);
    cbxtrade_type->setItemIndex(0);
    // This is a reference to the cycle's own member, so clearing it clears the cycle's query time
    // as well.
    last_query_time.clear();
}

void TfrmMT::FormClose(TObject* Sender, TCloseAction& Action) {
    Action = caFree;
    TfrmBGrid::FormClose(Sender, Action);
}

// The key set here must be the one filter_data passes to fill_grid. goEditing is what lets the
// user type trial prices into cal_tP.
void TfrmMT::init_grid() {
    if (!grid_col) return;
    grid_col->order_cols();
    grid_col->set_grid();
    grid_col->set_key("r_key");
    gidData->setOptions(gidData->Options() << goEditing);
}

void TfrmMT::Update_Form(NameValue* msg) {
    if (!msg) return;
    // The lock is held through the base's handling of the message and released on every return.
    ACE_Guard<GridLock> guard(grid_lock);
    const std::string type = msg->get("data_type");
    if (type == "RtTick" || type == "BCInfo") return;  // the service's figures until the next query
    TfrmBGrid::Update_Form(msg);
}

// Refills the grid from the stored query rows, unless the cycle says a failure is to stay on view.
// The order matters: fill, sort, count, then do_sum, because totals appended earlier would be
// sorted in among the positions and counted as rows.
void TfrmMT::filter_data() {
    if (!grid_col) return;
    if (cycle.refill_keeps_failure()) return;
    mt_log(" ========= filter_data ============= ");
    // Until do_sum sets the new limit, the handlers treat no row as a position.
    sum_start_row = 0;
    if (const BCList* list = MyBCInfo::instance()->get_qry_list("MTDet")) {
        // These pointers are borrowed for the fill only; the list keeps ownership of its rows.
        std::vector<NameValue*> rows;
        for (const auto& r : *list) rows.push_back(r.get());
        grid_col->fill_grid("r_key", &rows, false);
    }
    const int kind = col("trade_type"), acc = col("acc_mix"), sid = col("stock_id"), day = col("trade_date");
    // Row 0 is the header, so more than two rows means at least two positions to sort.
    if (gidData->RowCount() > 2 && kind >= 0 && acc >= 0 && sid >= 0 && day >= 0)
        gidData->SortByColumns({{kind, sdDescending}, {acc, sdAscending}, {sid, sdAscending}, {day, sdAscending}});
    const std::string t = account::local_hms();
    const int n = gidData->RowCount() - 1;
    show_status(cycle.refill_status(report::rows_status(n, t)));
    mt_log("========= do_sum ============= filter_data ");
    do_sum();
}

// Appends four rows when "MTSum" has an entry for the selected account. With five positions
// RowCount is 6, so row 6 is a blank spacer, 7 holds the account totals, 8 the margin purchase
// line and 9 the short sale line. Without an entry only the limit is set. It expects a freshly
// filled grid: called again on its own, it would take the old totals for positions.
void TfrmMT::do_sum() {
    mt_log("========= do_sum -- st ========= ");
    sum_start_row = gidData->RowCount();
    const BCList* sums = MyBCInfo::instance()->get_qry_list("MTSum");
    const NameValue* total = nullptr;
    const std::string acc = cbxacc_mix->Text();
    if (sums)
        for (const auto& r : *sums)
            if (r->get("acc_mix") == acc) {
                total = r.get();
                break;
            }
    if (total) {
        mt_log("do_sum, nV= " + total->to_text());
        const int s = sum_start_row;
        gidData->setRowCount(s + 4);
        for (int r = s; r < s + 4; ++r)
            for (int c = 0; c < gidData->ColCount(); ++c) gidData->setCells(c, r, "");
        for (const char* f : {"trade_amt", "tPs", "tPr", "tAss", "tDep", "mbs_item"})
            gidData->setCells(col(f), s + 1, with_sep(total->get(f)));
        gidData->setCells(col("maintain"), s + 1, total->get("maintain"));
        gidData->setCells(col("trade_date"), s + 1, "整戶合計");
        std::string branch_acc;
        // Takes out the separators at positions 4 and 11, so "1234-567890-1" becomes
        // "12345678901", the key for MyAccInfo. Text shorter than 13 characters leaves the key
        // empty.
        if (acc.size() >= 13) branch_acc = acc.substr(0, 4) + acc.substr(5, 6) + acc.substr(12, 1);
        const std::pair<const char*, const char*> lines[] = {{"融資總額", "margin_buy_limit"},
                                                             {"融券總額", "margin_sell_limit"}};
        // Paired with `lines` by index, so both arrays must keep the same order.
        const char* used[] = {"acc_mbp_sum", "acc_msp_sum"};
        for (int i = 0; i < 2; ++i) {
            const int r = s + 2 + i;
            const std::string limit = MyAccInfo::instance()->get_value(branch_acc, lines[i].second);
            gidData->setCells(col("tP"), r, lines[i].first);
            gidData->setCells(col("trade_amt"), r, with_sep(limit));
            gidData->setCells(col("tPs"), r, "已用");
            gidData->setCells(col("tPr"), r, with_sep(total->get(used[i])));
            gidData->setCells(col("tAss"), r, "可用");
            // A limit of 500,000 with 120,000 used leaves "380,000"; use above the limit gives a
            // negative figure.
            const double left = account::decimal(limit) - account::decimal(total->get(used[i]));
            gidData->setCells(col("tDep"), r, thousands_sep(account::fixed_text(left, 0)));
        }
        for (int r = s; r < s + 4; ++r)
            if (const int b = col("ag_order"); b >= 0 && gidData->HasButton(b, r)) gidData->RemoveButton(b, r);
    }
    gidData->AutoSizeColumns(true, 0);
}

// Prices each position at its trial price, or at its reported value where none was typed, and sums
// both sorts for the account ratio. A trial price of 50 on 2,000 shares counts as 100,000. Only
// rows with a trial price get their own ratio and count in `n`.
void TfrmMT::btnCalMTClick(TObject*) {
    show_status("試算中 ");
    int n = 0;
    double mb = 0, ms = 0, loans = 0, collateral = 0, deposits = 0, further = 0;
    for (int r = 1; r < sum_start_row; ++r) {
        const int64_t l = cell_whole(gidData->Cells(col("tPr"), r));
        const int64_t a = cell_whole(gidData->Cells(col("tAss"), r));
        const int64_t d = cell_whole(gidData->Cells(col("tDep"), r));
        const int64_t c = cell_whole(gidData->Cells(col("mbs_item"), r));
        const std::string kind = gidData->Cells(col("trade_type"), r);
        const std::string trial = gidData->Cells(col("cal_tP"), r);
        double value = 0;
        if (!trial.empty()) {
            value = account::decimal(trial) * cell_number(gidData->Cells(col("tQr"), r));
            if (value <= 0) continue;
            gidData->setCells(col("cal_maintain"), r, report::position_ratio(kind, value, l, a, d, c));
            ++n;
        } else {
            value = cell_number(gidData->Cells(col("trade_amt"), r));
            // Clears a ratio left from an earlier trial whose price has since been removed.
            gidData->setCells(col("cal_maintain"), r, "");
            // Skipping here, before any sum is touched, keeps the row's loan and collateral out of
            // the account ratio along with its value.
            if (value <= 0) continue;
        }
        further += static_cast<double>(c);
        if (kind == "資") {
            mb += value;
            loans += static_cast<double>(l);
        } else if (kind == "券") {
            ms += value;
            collateral += static_cast<double>(a);
            deposits += static_cast<double>(d);
        }
    }
    // The result belongs in the totals row, the second of do_sum's block, so it is written only if
    // that block exists. Without any trial price the cell is emptied.
    if (sum_start_row > 1 && gidData->RowCount() > sum_start_row)
        gidData->setCells(col("cal_maintain"), sum_start_row + 1,
                          n > 0 ? report::account_ratio(mb, ms, loans, collateral, deposits, further) : "");
    show_status("試算完成, 筆數 " + std::to_string(n) + " 筆");
}

void TfrmMT::gidDataGetAlignment(TObject*, int ARow, int ACol, TAlignment& HAlign, TVAlignment& VAlign) {
    VAlign = vtaCenter;
    if (ARow == 0 || ACol == col("trade_type") || ACol == col("trade_date"))
        HAlign = taCenter;
    else if (ACol == col("stock_id") || ACol == col("stock_name") || ACol == col("acc_mix"))
        HAlign = taLeftJustify;
    else
        HAlign = taRightJustify;
}

// The font size applies to the whole grid, but the light background only to the two position
// columns the user can act on.
void TfrmMT::gidDataGetCellColor(TObject*, int ARow, int ACol, TGridDrawState, TBrush* ABrush, TFont* AFont) {
    AFont->Size = req_font_size;
    if (ARow < 1 || ARow >= sum_start_row) return;
    if (ACol == col("cal_tP") || ACol == col("ag_order")) {
        ABrush->Color = RGB(224, 224, 224);
        AFont->Color = clBlack;
    }
}

// Typing in the totals block is refused without a message. Among the positions only cal_tP is
// checked, and an empty value passes because it means the row has no trial price.
void TfrmMT::gidDataCellValidate(TObject*, int ACol, int ARow, std::string& Value, bool& Valid) {
    if (ARow >= sum_start_row) {
        Value.clear();
        Valid = false;
        return;
    }
    if (ACol != col("cal_tP") || Value.empty() || is_num_text(Value)) return;
    order::error_box("輸入錯誤 !", "錯誤視窗");
    if (gidData->CanFocus()) gidData->SetFocus();
    Valid = false;
}

void TfrmMT::gidDataButtonClick(TObject*, int ACol, int ARow) {
    if (ARow < 1 || ARow >= sum_start_row || ACol != col("ag_order") || !grid_col) return;
    std::unique_ptr<NameValue> row = grid_col->get_row(ARow);
    if (!row) return;
    std::string refusal;
    // Whether a position was opened today is decided by MyTDay's date, not by the computer's
    // clock, which only supplies the date and time given to hand_off.
    report::Batch batch = report::mt_close_out_orders(*row, MyTDay::instance()->get_value("t_date"), refusal);
    if (!refusal.empty()) {
        order::error_box(refusal, "錯誤視窗");
        return;
    }
    if (batch.empty()) return;
    report::hand_off(batch, "0", "MT", FormatDateTime("yyyy/mm/dd", Now()), FormatDateTime("hh:nn:ss", Now()), false);
}

// The calculator works on one account's totals, so the choice of all accounts is turned away
// first.
void TfrmMT::btnCalPayClick(TObject*) {
    const std::string acc = cbxacc_mix->Text();
    if (acc == "全部") {
        order::error_box("帳號不行是 [全部] !", "錯誤視窗");
        return;
    }
    TfrmMTCal* calc = TfrmMTCal::find();
    // Application owns the calculator, so it is not destroyed along with this form.
    if (!calc) calc = new TfrmMTCal(Application);
    calc->SendToBack();
    order::place_near_mouse(calc);
    const BCList* sums = MyBCInfo::instance()->get_qry_list("MTSum");
    if (!sums) return;
    for (const auto& r : *sums) {
        if (r->get("acc_mix") != acc) continue;
        // The tag is written into the stored "MTSum" entry itself, not a copy, and must be set
        // before Update_Form receives it.
        r->set("data_type", "CalPay");
        calc->Update_Form(r.get());
        if (!calc->Visible()) calc->Show();
        calc->BringToFront();
        return;
    }
}
