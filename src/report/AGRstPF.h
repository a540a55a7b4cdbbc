#pragma once
// TfrmAGRstPF (3925, "當日可沖未實現損益"): today's positions that a day
// trade can still close, one row per account, stock, trade type and side
// (the account service's "AGPFSum" list), filtered by the day-trade
// permission of the account and of the stock, with the unrealised profit,
// a trial price per row and the lots of a row in the detail grid below
// ("明細"). "沖" closes one row, "選沖" the ticked rows, "全沖" every row:
// the orders go to the multiple-order confirmation dialog, which shows
// their reference price and estimated profit.
//
// TfrmAGRstPFDetail (3926, "當日可沖未實現損益明細"): the lots behind the
// row clicked above, with their subtotal and trial profits; driven only by
// the upper grid's messages through the holder.
//
// Mends: the batch buttons write the trade types and sides the order check
// and the order request know ("現", "資", "券"; "買", "賣"), as the one-row
// button does, so a batch short sale keeps its below-the-close check and
// its trade code; a batch row under one unit is left out (an order of "0"
// lots is no order); an empty ROTATE_TIME, C_ST or C_ET closes the order
// window instead of making every order fixed-price; estimated profits are
// exact (prices in cents, 128-bit products); a negative trial price is
// refused like any text that is no price.
#include <cstdint>
#include <string>

#include "forms/BGrid.h"
#include "report/OrderBatch.h"
#include "report/RstProfit.h"

class TRadioButton;
class TButton;

namespace report {

// The radio button of the day-trade grid's type filter.
enum class DayTradeKinds { all, cash, credit };
// Whether an "AGPFSum" row is shown: cash rows by the account's and the
// stock's day-trade permission ("X" both directions, "Y" buy first only),
// margin buys and short sells by the radio button.
bool day_trade_row_shown(const std::string& trade_type, const std::string& buy_sell, const std::string& account_cdag,
                         const std::string& stock_cdag, DayTradeKinds kinds);

// The order window: false ("下單時間已過 !") outside it; `item` gets the
// order kind, "定價" from C_ST on, else "整股". Any of ROTATE_TIME, C_ST
// and C_ET empty closes the window.
bool day_trade_window(std::string& item);

// The closing trade type and side of a row. The batch tests "現" first.
struct ClosingLeg {
    std::string trade_type, buy_sell;
};
ClosingLeg day_trade_close(const std::string& trade_type, const std::string& buy_sell, bool batch);

// A price text in cents (halves away from zero); false for junk.
bool price_cents(const std::string& text, int64_t& cents);
// The estimated profit of closing `shares` bought at `trade` (or sold at
// it, when the close buys) at `current`: a whole-number text, halves away
// from zero; "0" when either price is no number.
std::string day_trade_estimate(const std::string& current, const std::string& trade, int64_t shares, bool closing_buys);

// The orders closing one grid row (its display texts by column name) at
// the current price `cal_tp`, in the order kind `item`: pieces of 499 lots
// and the rest, each with its price fields and estimated profit. Empty with
// `refusal` set (one-row box texts) when nothing can be ordered; the batch
// leaves such rows out without a text.
Batch day_trade_orders(const NameValue& row, const std::string& cal_tp, const std::string& item, bool batch,
                       std::string& refusal);

}  // namespace report

class TfrmAGRstPF : public TfrmRstProfit {
    VCL_CLASS(TfrmAGRstPF, TfrmRstProfit)
public:
    TfrmAGRstPF(TComponent* owner, TPanel* host);

    void FormCreate(TObject* Sender) override;
    void Update_Form(NameValue* msg) override;
    void filter_data() override;
    void close_out(int row) override;
    void arbtrade_typeallClick(TObject*) { filter_data(); }
    void btnAgSelAllClick(TObject* Sender);
    report::DayTradeKinds kinds() const;

    TPanel* Panel2 = nullptr;
    TRadioButton* arbtrade_typeall = nullptr;
    TRadioButton* arbtrade_typecd = nullptr;
    TRadioButton* arbtrade_typembs = nullptr;
    TButton* btnAgSel = nullptr;
    TButton* btnAgSelAll = nullptr;
};

class TfrmAGRstPFDetail : public TfrmBGrid {
    VCL_CLASS(TfrmAGRstPFDetail, TfrmBGrid)
public:
    TfrmAGRstPFDetail(TComponent* owner, TPanel* host);

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void Update_Form(NameValue* msg) override;
    void set_Data(const std::string& text) override { setting_text = text; }
    void show_Data() override;
    void filter_data() override;
    void init_grid() override;
    void add_sum_row();
    void gidDataGetCellColor(TObject* Sender, int ARow, int ACol, TGridDrawState State, TBrush* ABrush, TFont* AFont);
    void gidDataGetAlignment(TObject* Sender, int ARow, int ACol, TAlignment& HAlign, TVAlignment& VAlign);

    bool nv_busy = false;
    int sum_row = 0;
    std::string prev_selection;

private:
    void add_lots(const std::string& un_id);
    void trial(const std::string& price);
    int col(const std::string& name) const { return grid_col ? grid_col->get_col_idx(name) : -1; }
};
