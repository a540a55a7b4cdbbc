/*
 * Shows the open positions that can be closed by a day trade, estimates their result and builds
 * the closing orders. filter_data picks rows from the "AGPFSum" query by kind and eligibility;
 * close_out handles one row, and the batch buttons handle the ticked rows or all of them. Both
 * paths first ask day_trade_window for the order item, then pass the row through day_trade_orders,
 * which selects the closing leg, estimates the result and sets the prices. The detail window runs
 * no query of its own: messages tell it to clear, add lots, total them or try another price.
 */
#include "report/AGRstPF.h"

#include <ace/Guard_T.h>

#include "account/AccInfo.h"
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
#include "report/FormParts.h"
#include "report/QueryCycle.h"
#include "report/TodayPF.h"
#include "stores/Dealed_Tick.h"
#include "stores/StockBase.h"
#include "stores/StockOther.h"

using namespace report::amounts;

namespace {

using namespace report::columns;

bool has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// The first text of each entry is the key by which code finds the column, such as "SEL" in the
// batch loop, so a key cannot be renamed here alone.
const Col kCols[] = {
        {"SEL", "", 20, 2, 2, "NULL"},
        {"acc_mix", " 分  行 - 帳  號  ", 145, kHidden, kText, "NULL"},
        {"stock_id", "代 碼", 55, kShown, kText, "NULL"},
        {"stock_name", "名 稱", 60, kShown, kText, "NULL"},
        {"trade_type", "類別", 60, kShown, kText, "NULL"},
        {"buy_sell", "買賣", 60, kShown, kText, "NULL"},
        {"tQr", "股數", 80, kShown, kSeparators, "!0"},
        {"trade_price", "成交均價", 70, kShown, kText, "NULL"},
        {"cost", "投資成本", 85, kShown, kZeroEmpty, "NULL"},
        {"tp_net_pay", "帳面收入", 70, kShown, kZeroEmpty, "NULL"},
        {"profit", "損  益", 80, kShown, kZeroEmpty, "NULL"},
        {"profit_ratio", "損益%", 80, kShown, kText, "NULL"},
        {"tP", "現 價", 60, kShown, kText, "NULL"},
        {"cal_tP", "試算價", 60, kShown, kEdit, "NULL"},
        {"adj_tP", "試算", 60, kNever, kText, "NULL"},
        {"cal_profit", "試算損益", 80, kShown, kZeroEmpty, "NULL"},
        {"detail", "明細", 40, kShown, kButton, "NULL"},
        {"ag_order", "沖", 25, kShown, kButton, "NULL"},
        {"det_str", "det_str", 25, kNever, kText, "NULL"},
        {"un_id", "un_id", 25, kNever, kText, "NULL"},
};

// The colour and alignment handlers of the detail window look up several of these keys, among them
// "buy_sell", "trade_date" and "seq"; they must change together.
const Col kDetailCols[] = {
        {"seq", "項次", 45, kNever, kText, "NULL"},
        {"acc_mix", " 分  行 - 帳  號  ", 145, kHidden, kText, "NULL"},
        {"trade_date", "成交日", 65, kShown, kText, "NULL"},
        {"trade_tid_no", "委託書號", 70, kHidden, kText, "NULL"},
        {"stock_id", "代 碼", 80, kShown, kText, "NULL"},
        {"stock_name", "名 稱", 80, kShown, kText, "NULL"},
        {"trade_type", "類別", 45, kShown, kText, "NULL"},
        {"buy_sell", "買賣", 40, kShown, kText, "NULL"},
        {"tQr", "股數", 80, kShown, kSeparators, "!0"},
        {"trade_price", "成交價", 70, kShown, kText, "NULL"},
        {"cost", "投資成本", 85, kShown, kZeroEmpty, "NULL"},
        {"tp_net_pay", "帳面收入", 70, kShown, kZeroEmpty, "NULL"},
        {"profit", "損益", 80, kShown, kZeroEmpty, "NULL"},
        {"profit_ratio", "損益%", 80, kShown, kText, "NULL"},
        {"tP", "現價", 60, kShown, kText, "NULL"},
        {"cal_profit", "試算損益", 80, kShown, kZeroEmpty, "NULL"},
        {"tid_no", "單號", 70, kHidden, kText, "NULL"},
        {"water_no", "流水單號", 70, kHidden, kText, "NULL"},
};

}  // namespace

namespace report {

// Cash rows depend on the cdAG marks of both account and stock: a buy needs X or Y on each, a sale
// needs X on each. With account Y and stock X, a cash buy is shown and a cash sale is not. Other
// rows ignore the marks and pass only as a margin buy or a short sale.
bool day_trade_row_shown(const std::string& trade_type, const std::string& buy_sell, const std::string& account_cdag,
                         const std::string& stock_cdag, DayTradeKinds kinds) {
    auto xy = [](const std::string& v) { return v == "X" || v == "Y"; };
    if (has(trade_type, "現")) {
        if (has(buy_sell, "買")) return xy(account_cdag) && xy(stock_cdag) && kinds != DayTradeKinds::credit;
        if (has(buy_sell, "賣")) return account_cdag == "X" && stock_cdag == "X" && kinds != DayTradeKinds::credit;
        return true;
    }
    if (kinds == DayTradeKinds::cash) return false;
    return (has(trade_type, "資") && has(buy_sell, "買")) || (has(trade_type, "券") && has(buy_sell, "賣"));
}

// Orders are allowed from ROTATE_TIME up to but not including C_ET, and only when T30_date, the
// trading day and the server's date agree. On success item tells the phase: fixed price from C_ST
// on, whole lots before it. On failure item is left as it was.
bool day_trade_window(std::string& item) {
    GVar* g = MyGVar::instance();
    const std::string t_date = account::trading_day("t_date");
    std::string t30 = g->get("T30_date");
    const std::string rotate = g->get("ROTATE_TIME"), c_st = g->get("C_ST"), c_et = g->get("C_ET");
    // With TEST_EV on, a differing T30_date is replaced by the trading day, so that comparison
    // cannot fail; the server's date must still match.
    if (g->get("TEST_EV") == "Y" && t30 != t_date) t30 = t_date;
    const std::string stamp = account::server_now();
    // Guards the substr calls, which need the full 19 characters of date and time.
    if (stamp.size() < 19) return false;
    const std::string today = stamp.substr(0, 10), now = stamp.substr(11, 8);
    // An unset window edge is no window: no order is built.
    if (rotate.empty() || c_st.empty() || c_et.empty()) return false;
    // Zero-padded times sort as text in clock order, so plain string comparison is enough.
    if (!(now < c_et && now >= rotate && t30 == t_date && t_date == today)) return false;
    item = now >= c_st ? "定價" : "整股";
    return true;
}

// Gives the order that closes a position: a margin buy is closed by a short sale, a short sale by
// a margin buy, and cash by the opposite side. The single-row form goes by the type alone for
// margin and short rows. The batch form also checks the side and hands type and side back
// unchanged when they do not fit.
ClosingLeg day_trade_close(const std::string& type, const std::string& side, bool batch) {
    if (!batch) {
        if (has(type, "資")) return {"券", "賣"};
        if (has(type, "券")) return {"資", "買"};
        // A cash row naming neither side gets an empty side, which later leaves the order's price
        // and strategy blank.
        if (has(type, "現")) return {"現", has(side, "買") ? "賣" : has(side, "賣") ? "買" : ""};
        return {type, ""};
    }
    // The batch looks for cash first; its words are the one-row words.
    if (has(type, "現")) {
        if (has(side, "買")) return {"現", "賣"};
        if (has(side, "賣")) return {"現", "買"};
        return {type, side};
    }
    if (has(type, "資")) return has(side, "買") ? ClosingLeg{"券", "賣"} : ClosingLeg{type, side};
    if (has(type, "券")) return has(side, "賣") ? ClosingLeg{"資", "買"} : ClosingLeg{type, side};
    return {type, side};
}

// Turns a price text into whole cents by removing the point from its two-decimal form: "1,234.5"
// becomes "1234.50" and then 123450. On false, cents is not touched.
bool price_cents(const std::string& text, int64_t& cents) {
    const std::string t = trim_blanks(account::without_commas(text));
    if (!is_num_text(t)) return false;
    std::string fixed = account::fixed_text(account::decimal(t), 2);
    const std::size_t dot = fixed.find('.');
    if (dot != std::string::npos) fixed.erase(dot, 1);
    cents = account::whole(fixed);
    return true;
}

// Estimates the result from the price difference alone, with no fees or tax. Selling 1000 shares
// at 50.25 that cost 50.00 gives 25 cents times 1000, or 250. When the closing order buys, the
// difference is turned round, since a lower current price is then the gain. An unreadable price
// gives "0".
std::string day_trade_estimate(const std::string& current, const std::string& trade, int64_t shares,
                               bool closing_buys) {
    int64_t cur = 0, cost = 0;
    if (!price_cents(current, cur) || !price_cents(trade, cost)) return "0";
    // 128 bits are used because cents times shares can exceed 64 bits.
    const __int128 diff = closing_buys ? static_cast<__int128>(cost) - cur : static_cast<__int128>(cur) - cost;
    const __int128 total = diff * shares;
    const __int128 mag = total < 0 ? -total : total;
    // Rounds half away from zero by working on the magnitude: 150 cents becomes 2, and -150
    // becomes -2 once the sign is put back.
    __int128 whole = (mag + 50) / 100;
    if (total < 0) whole = -whole;
    // A result that does not fit the 64-bit conversion is reported as "0" instead of being cut
    // off.
    if (whole > INT64_MAX || whole < INT64_MIN) return "0";
    return account::num(static_cast<int64_t>(whole));
}

// Builds the orders that close one row, possibly split into pieces. An empty result comes with a
// reason in refusal, except for a batch row under one unit, which is passed over silently. The
// caller obtains item from day_trade_window first.
Batch day_trade_orders(const NameValue& row, const std::string& cal_tp, const std::string& item, bool batch,
                       std::string& refusal) {
    Batch out;
    refusal.clear();
    NameValue* stock = MyStockBase::instance()->get(row.get("stock_id"));
    if (!stock) {
        refusal = "下單 : 無此股票基本資料 , 不可下單!";
        return out;
    }
    const int64_t unit = trade_unit_of(stock->get("stock_id"));
    const ClosingLeg leg = day_trade_close(row.get("trade_type"), row.get("buy_sell"), batch);
    const int64_t shares = account::whole(trim_blanks(account::without_commas(row.get("tQr"))));
    if (shares < unit) {
        // A batch row under one unit would be an order of 0 lots.
        if (!batch) refusal = shares == 0 ? "當沖下單 : 無庫存, 不可下單!" : "當沖下單 : 資券非整股, 不可下單!";
        return out;
    }
    auto order = closing_order(row, *stock, leg.trade_type, item, leg.buy_sell, cal_tp);
    // Tells the estimate which way the closing order goes. The batch derives it from the row's own
    // side, the single form from the chosen leg.
    const bool buys = batch ? !has(row.get("buy_sell"), "買") : has(leg.buy_sell, "買");
    const std::string trade = account::without_commas(row.get("trade_price"));
    // Takes the share count as an argument, so each order can be given an estimate for its own
    // quantity. It captures locals by reference and must not outlive this call.
    auto estimate = [&](NameValue& o, int64_t n) { o.set("cal_pf", day_trade_estimate(cal_tp, trade, n, buys)); };
    std::string prefix_label;
    const std::string prefix = MyRtTick::instance()->get_UpDn(stock, prefix_label);
    // The order is moved into out here; from now on it can only be reached through out.
    add_with_pieces(out, std::move(order), *stock, prefix, item, shares, unit, false, estimate);
    // The prices of a day-trade close: the current price after hours, the
    // limit on the closing side in the session, the previous close for a
    // short sale that may not go below it.
    const bool short_sale = batch ? has(leg.trade_type, "券") : leg.trade_type == "券";
    for (auto& o : out) {
        std::string price, strategy;
        if (item == "定價") {
            price = cal_tp;
        } else if (has(leg.buy_sell, "買")) {
            // The prefix from get_UpDn selects which set of limit prices is read from the stock
            // record. A stock with isNL "Y" uses the plain limit wording in place of limit-up.
            price = stock->get(prefix + "Up");
            strategy = stock->get("isNL") == "Y" ? "限價" : "漲停價";
        } else if (has(leg.buy_sell, "賣") && short_sale && stock->get("mark_m") != "1") {
            // This branch has to stand before the general sale below, which would otherwise price
            // the short sale at the lower limit. A stock with mark_m "1" goes on to that branch.
            price = stock->get(prefix + "yClose");
            strategy = "平盤價";
        } else if (has(leg.buy_sell, "賣")) {
            price = stock->get(prefix + "Dn");
            strategy = stock->get("isNL") == "Y" ? "限價" : "跌停價";
        } else {
            // No closing side is known, so both fields are blanked; the order itself stays in the
            // list.
            o->set("quoted_price", "");
            o->set("price_strategy", "");
            continue;
        }
        o->set("quoted_price", price);
        o->set("price_strategy", strategy);
    }
    return out;
}

}  // namespace report

// ------------------------------------------------------------ TfrmAGRstPF

TfrmAGRstPF::TfrmAGRstPF(TComponent* owner, TPanel* host)
        : TfrmRstProfit(owner, host, "AGRstPF", [](GridCol& g) { add_columns(g, kCols); }) {
    setName("frmAGRstPF");
    setCaption("今日可沖未實現損益試算");
    Memo1->Lines()->Clear();
    for (const char* l :
         {"備註:  1. 本功能採先進先出方式計算。", "       2. 交易類別為[匯入]及[配股]者，其[投資成本]為零。",
          "       3. 本功能之計算公式請參考計算說明，計算所得之損益數據僅供參考。"})
        Memo1->Lines()->Add(l);
    Memo2->Font()->Color = clRed;
    Panel2 = report::black_strip(this, this, "Panel2", alTop, 30);
    auto* label = new TLabel(this);
    label->setName("Label1");
    label->setParent(Panel2);
    label->setCaption("類別");
    label->Font()->Color = clWhite;
    label->SetBounds(8, 8, 30, 16);
    // The three buttons share one parent, which makes them exclude each other, and one click
    // handler. kinds reads the choice back from their state.
    auto radio = [&](const char* name, const char* caption, int left) {
        auto* r = new TRadioButton(this);
        r->setName(name);
        r->setParent(Panel2);
        r->setCaption(caption);
        r->SetBounds(left, 5, 60, 20);
        r->Font()->Color = clWhite;
        r->OnClick = [this](TObject* s) { arbtrade_typeallClick(s); };
        return r;
    };
    arbtrade_typeall = radio("arbtrade_typeall", "全部", 44);
    arbtrade_typecd = radio("arbtrade_typecd", "現股", 108);
    arbtrade_typembs = radio("arbtrade_typembs", "資券", 172);
    arbtrade_typeall->setChecked(true);
    auto button = [&](const char* name, const char* caption, int left) {
        auto* b = new TButton(this);
        b->setName(name);
        b->setParent(Panel2);
        b->setCaption(caption);
        b->SetBounds(left, 3, 60, 24);
        b->OnClick = [this](TObject* s) { btnAgSelAllClick(s); };
        return b;
    };
    // Both buttons run the same handler, which tells them apart by the component name
    // "btnAgSelAll"; renaming that button would turn it into a ticked-rows button.
    btnAgSel = button("btnAgSel", "選沖", 250);
    btnAgSelAll = button("btnAgSelAll", "全沖", 314);
}

void TfrmAGRstPF::FormCreate(TObject* Sender) {
    TfrmRstProfit::FormCreate(Sender);
    labTType->setVisible(true);
    cbxtrade_type->setVisible(true);
}

// The pointers are tested, so a call made before the radio buttons exist answers with all kinds.
report::DayTradeKinds TfrmAGRstPF::kinds() const {
    if (arbtrade_typecd && arbtrade_typecd->Checked()) return report::DayTradeKinds::cash;
    if (arbtrade_typembs && arbtrade_typembs->Checked()) return report::DayTradeKinds::credit;
    return report::DayTradeKinds::all;
}

void TfrmAGRstPF::Update_Form(NameValue* msg) {
    if (!msg) return;
    const std::string type = msg->get("data_type");
    if (type == "FROM_DOWN_RESET") {
        ACE_Guard<GridLock> guard(grid_lock);
        // Nothing to refresh when no detail is open.
        if (detail_row <= 0) return;
        // The row is copied because the hide step below works on the form that owns detail_row;
        // the copy is what gets reopened. Setting the "RstDet" flag to 0 comes before the
        // reopening.
        const int row = detail_row;
        MyBCInfo::instance()->setQryFlag("RstDet", 0);
        btnHideQryClick(btnHideQry);
        if (row > 0 && row < total_row) open_detail(row);
        return;
    }
    TfrmRstProfit::Update_Form(msg);
}

// Rebuilds the grid from the last summary list. Without a list only the header row remains, but
// the totals and the quote registration still run, so they match the emptied grid.
void TfrmAGRstPF::filter_data() {
    if (!grid_col) return;
    show_status("查詢中 ..");
    clear_grid();
    gidData->setRowCount(1);
    total_row = 0;
    if (const BCList* list = MyBCInfo::instance()->get_qry_list("AGPFSum")) {
        // Hidden while rows are added, so the grid is not redrawn for each one; shown again after
        // the sort.
        gidData->setVisible(false);
        const report::DayTradeKinds k = kinds();
        for (const auto& r : *list) {
            const std::string acc = account::acc_key(r->get("acc_mix"));
            NameValue* stock = MyStockBase::instance()->get(r->get("stock_id"));
            if (!report::day_trade_row_shown(r->get("trade_type"), r->get("buy_sell"),
                                             MyAccInfo::instance()->get_value(acc, "cdAG"),
                                             stock ? stock->get("cdAG") : std::string(), k))
                continue;
            // Reset for each row, as add_row can write the position back through it.
            int at = -1;
            grid_col->add_row("", r.get(), at, false);
        }
        sort_positions();
        gidData->setVisible(true);
    }
    // `registered` keeps the stocks of the last fill that listed any.
    const std::string ids = total_and_list();
    if (!ids.empty()) registered = ids;
    register_quotes(ids);
}

// Closes a single row. The window is checked on each click, since the form may have been open past
// the end time. refusal is handed on with the batch so that send_closing has the reason when no
// order was built.
void TfrmAGRstPF::close_out(int r) {
    std::string item;
    if (!report::day_trade_window(item)) {
        order::info_box("下單時間已過 !");
        return;
    }
    std::unique_ptr<NameValue> row = grid_col->get_row(r);
    if (!row) return;
    std::string refusal;
    report::Batch batch =
            report::day_trade_orders(*row, report::current_price(row->get("stock_id")), item, false, refusal);
    send_closing(batch, refusal, item);
}

void TfrmAGRstPF::btnAgSelAllClick(TObject* Sender) {
    if (!report::connection_allows_batch()) return;
    std::string item;
    if (!report::day_trade_window(item)) {
        order::info_box("下單時間已過 !");
        return;
    }
    auto* sender = dynamic_cast<TComponent*>(Sender);
    // A sender that is missing or has another name means ticked rows only, the narrower choice.
    const bool all = sender && sender->Name() == "btnAgSelAll";
    const int sel = col("SEL");
    report::Batch batch;
    // Starts at 1 to pass the header. With no "SEL" column the loop does not run, and the
    // empty-batch message follows.
    for (int r = 1; r < gidData->RowCount() && sel >= 0; ++r) {
        // Rows without a check box are left out even when all rows are asked for.
        if (!gidData->HasCheckBox(sel, r)) continue;
        bool ticked = false;
        gidData->GetCheckBoxState(sel, r, ticked);
        if (!ticked && !all) continue;
        std::unique_ptr<NameValue> row = grid_col->get_row(r);
        if (!row) continue;
        // Local to the row and not shown: a row that is refused adds no orders, and the others
        // still go on.
        std::string refusal;
        report::Batch part =
                report::day_trade_orders(*row, report::current_price(row->get("stock_id")), item, true, refusal);
        for (auto& o : part) batch.push_back(std::move(o));
    }
    if (batch.empty()) {
        order::info_box("無下單資料 (請檢查是否有勾選庫存或是下單類別選擇正確)");
        return;
    }
    hand_over(batch, item, true);
}

// ------------------------------------------------------------ TfrmAGRstPFDetail

TfrmAGRstPFDetail::TfrmAGRstPFDetail(TComponent* owner, TPanel* host) : TfrmBGrid(owner, host, 88) {
    setName("frmAGRstPFDetail");
    setCaption("未實現損益明細");
    StatusBar1->Font()->Color = clWhite;
}

void TfrmAGRstPFDetail::FormCreate(TObject* Sender) {
    TfrmBGrid::FormCreate(Sender);
    gidData->OnGetCellColor = [this](TObject* s, int r, int c, TGridDrawState st, TBrush* b, TFont* f) {
        gidDataGetCellColor(s, r, c, st, b, f);
    };
    gidData->OnGetAlignment = [this](TObject* s, int r, int c, TAlignment& h, TVAlignment& v) {
        gidDataGetAlignment(s, r, c, h, v);
    };
    // Cleared after the base class has run, so a key handler set there does not stay active.
    OnKeyDown = nullptr;
    gidData->setGridLineColor(RGB(96, 96, 96));
    add_columns(*grid_col, kDetailCols);
    cbxitem_type->setItemIndex(0);
    cbxtrade_type->setItemIndex(0);
    // The filter and query controls are hidden because the rows come by messages from the summary
    // form, not from a query entered here.
    for (TControl* c : std::initializer_list<TControl*>{lblAccCap, cbxacc_mix, labItem, cbxitem_type, btnXls, btnQry,
                                                        btnReset, btnSetup, lblSidCap, edtstock_id, btnIDQry,
                                                        labstock_name, labTType, cbxtrade_type, pnlCond})
        c->setVisible(false);
}

void TfrmAGRstPFDetail::FormClose(TObject* Sender, TCloseAction& Action) {
    // Set before the base call, which receives Action by reference and can still change it.
    Action = caFree;
    TfrmBGrid::FormClose(Sender, Action);
}

void TfrmAGRstPFDetail::init_grid() {
    if (!grid_col) return;
    grid_col->order_cols();
    grid_col->set_grid();
}

void TfrmAGRstPFDetail::show_Data() {
    TfrmBGrid::show_Data();
    filter_data();
}

// Leaves just the header and reports no data; lots arrive later through Update_Form.
void TfrmAGRstPFDetail::filter_data() {
    gidData->setRowCount(1);
    sum_row = 0;
    forms::fit_grid(gidData);
    show_status("查無資料, 查詢時間 : " + account::local_hms());
}

// Adds the lots whose un_id equals that of the summary row. nv_busy makes a call that arrives
// during the fill return at once, so lots are not added twice. The status counts the grid's rows
// less the header.
void TfrmAGRstPFDetail::add_lots(const std::string& un_id) {
    if (nv_busy) return;
    nv_busy = true;
    const std::string t = account::local_hms();
    if (const BCList* list = MyBCInfo::instance()->get_qry_list("RstDet")) {
        for (const auto& r : *list) {
            if (r->get("un_id") != un_id) continue;
            int at = -1;
            grid_col->add_row("", r.get(), at, false);
        }
        gidData->setVisible(true);
        forms::fit_grid(gidData);
        show_status(report::rows_status(gidData->RowCount() - 1, t));
    }
    nv_busy = false;
}

void TfrmAGRstPFDetail::add_sum_row() {
    // Reset first, which stops the side colouring until lot_subtotal has set the new row.
    sum_row = 0;
    report::lot_subtotal(*this, sum_row);
}

void TfrmAGRstPFDetail::trial(const std::string& price) { report::lot_trial(*this, price); }

// Carries out the summary form's commands under grid_lock: clear, one row, lots by un_id,
// subtotal, trial price. Types not listed here go to the base class while the lock is still held.
void TfrmAGRstPFDetail::Update_Form(NameValue* msg) {
    if (!msg || !grid_col) return;
    ACE_Guard<GridLock> guard(grid_lock);
    const std::string type = msg->get("data_type");
    if (type == "clear_data" || type == "FROM_UP_clear_data") {
        // Done before the clearing, so the columns are laid out again when the account choice has
        // switched to or from all accounts.
        if (type == "FROM_UP_clear_data" && report::all_accounts_switched(cbxacc_mix->Text(), prev_selection))
            init_grid();
        clear_grid();
        sum_row = 0;
    } else if (type == "FROM_UP_DblClick") {
        int row = -1;
        grid_col->add_row("", msg, row, false);
    } else if (type == "FROM_UP_NV") {
        add_lots(msg->get("un_id"));
    } else if (type == "FROM_UP_SUM") {
        add_sum_row();
    } else if (type == "FROM_UP_cal") {
        trial(msg->get("cal_tp"));
    } else {
        TfrmBGrid::Update_Form(msg);
    }
}

void TfrmAGRstPFDetail::gidDataGetCellColor(TObject*, int ARow, int ACol, TGridDrawState, TBrush* ABrush,
                                            TFont* AFont) {
    AFont->Size = req_font_size;
    // Only lots above the subtotal are coloured: with sum_row 6, rows 1 to 5. While sum_row is 0
    // no row qualifies. The font size is set before this test and so applies to each cell.
    if (ARow < 1 || ARow >= sum_row || ACol != col("buy_sell")) return;
    report::paint_side(gidData->Cells(ACol, ARow), ABrush, AFont);
}

void TfrmAGRstPFDetail::gidDataGetAlignment(TObject*, int ARow, int ACol, TAlignment& HAlign, TVAlignment& VAlign) {
    // Columns are looked up by key on each call, so the alignment follows them when their order
    // changes.
    report::align_by_column(ARow, ACol, {col("trade_type"), col("trade_date"), col("buy_sell"), col("seq")},
                            {col("stock_id"), col("stock_name"), col("acc_mix")}, HAlign, VAlign);
}
