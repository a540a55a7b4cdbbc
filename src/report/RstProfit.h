#pragma once
// TfrmRstProfit (3905, "未實現損益"): the open positions with the
// unrealised profit the account service computed, one row per account,
// stock and trade type, closed by a "小計" row; a trial price per row and
// the "明細" button that opens the lots in the detail grid below it (in
// the unrealised-profit holder). The listed stocks are registered with the
// quote dispatcher; a quote changes nothing here until the next query.
//
// Mends: a negative trial price is refused like any other text that is no
// price ("輸入錯誤 !"); the estimated profit of an odd-lot close that buys
// (a short sale, a cash sell position) is (cost - price) x shares, as for
// board lots, not (price - cost) x shares; a "明細" click that the query
// interval refuses changes nothing below, not even the detail's trial
// profits ("FROM_UP_cal" would price the lots shown, another row's, at
// this row's trial price); a position without a closing side is ordered in
// pieces of 499 lots like any other, without a price.
#include <functional>
#include <string>

#include "forms/BGrid.h"
#include "report/OrderBatch.h"
#include "report/QueryCycle.h"

class TMemo;

class TfrmRstProfit : public TfrmBGrid {
    VCL_CLASS(TfrmRstProfit, TfrmBGrid)
public:
    TfrmRstProfit(TComponent* owner, TPanel* host);
    // A grid built on this one: its cycle row (log word) and its columns.
    TfrmRstProfit(TComponent* owner, TPanel* host, const char* unit, std::function<void(GridCol&)> columns);

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void Update_Form(NameValue* msg) override;
    void set_Data(const std::string& text) override { setting_text = text; }
    void filter_data() override;
    void init_grid() override;
    void do_subtotal();
    void btnQueryClick(TObject* Sender) { cycle.btnQueryClick(Sender); }
    void btnHideQryClick(TObject* Sender) { cycle.btnHideQryClick(Sender); }
    void gidDataButtonClick(TObject* Sender, int ACol, int ARow);
    void gidDataCellValidate(TObject* Sender, int ACol, int ARow, std::string& Value, bool& Valid);
    void gidDataGetCellColor(TObject* Sender, int ARow, int ACol, TGridDrawState State, TBrush* ABrush, TFont* AFont);
    void gidDataGetAlignment(TObject* Sender, int ARow, int ACol, TAlignment& HAlign, TVAlignment& VAlign);
    // "明細" of data row r: the window test, then the row to the detail.
    void open_detail(int row);
    // "沖" of data row r: the orders that close the position, to the dialog.
    virtual void close_out(int row);
    void btnCalPFClick(TObject* Sender);

    report::QueryCycle cycle;
    std::string& last_query_time = cycle.last_query_time;
    int total_row = 0;
    int detail_row = 0;
    // The stocks registered with the quote dispatcher by the last fill.
    std::string registered;
    TMemo* Memo1 = nullptr;
    TMemo* Memo2 = nullptr;
    // The log word of the quote registration lines.
    std::string unit = "RstProfit";

protected:
    bool inside_window(const std::string& hms) const;
    // The filled rows by account, stock and trade type (descending).
    void sort_positions();
    // The totals row added and the columns fitted; the listed stock ids,
    // each followed by ",".
    std::string total_and_list();
    // The ids registered and subscribed with the quote dispatcher (none: nothing).
    void register_quotes(const std::string& ids);
    // The refusal in the error box, else the orders to the dialog.
    void send_closing(report::Batch& batch, const std::string& refusal, const std::string& item);
    // The orders to the confirmation dialog with ORDER_FROM_PF "Y" meanwhile.
    void hand_over(report::Batch& batch, const std::string& item, bool remind);
    int col(const std::string& name) const { return grid_col ? grid_col->get_col_idx(name) : -1; }
    std::function<void(GridCol&)> define_columns;

private:
    void reset_detail();
};

namespace report {
// A trial price as typed: empty, or a number (digits, one ".", an optional
// leading "-") that is not below 0.
bool trial_price_accepted(const std::string& text);
// The current price of a stock as the orders read it: the last trade with
// two decimals, else the previous close as stored, else empty.
std::string current_price(const std::string& stock_id);
// The orders closing one summary row: type and side from the position,
// board lots in pieces of 499 (odd shares left) or one intraday odd-lot
// order below a unit (cash only), priced by the stock record, each with
// cal_tp = price and cal_pf = its estimated profit. `refusal` names why
// nothing was made (the box text), empty when orders were made.
Batch close_out_orders(const NameValue& row, const std::string& price, std::string& refusal, std::string& item);
}  // namespace report
