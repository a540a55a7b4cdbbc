#pragma once
// TfrmConfirmMulti: the multiple order confirmation dialog ("下單確認
// (多筆)"). It shows a batch of orders (new whole-lot, odd-lot and
// fixed-price orders, cancellations, quantity reductions, price changes) in
// one grid, lets the user tick and adjust them, and sends the ticked rows
// in one batch through OrderInterface::set_list.
//
// How an opener drives it, in this order:
//   auto* dlg = new TfrmConfirmMulti(Application);  // never docked
//   dlg->set_form(this);              // wants the outcome; null: told nothing
//   dlg->set_Data("0");               // the mode (below)
//   {
//       order::ConfirmAlways review;  // only when the user must see the batch
//       dlg->set_list(&records);      // ORDER_CONFIRM "N": sends here already
//       if (dlg->needs_show()) dlg->ShowModal();
//   }
//   ... then the opener frees its records.
// The records stay the opener's: the dialog writes seq, odr_cond (when
// empty) and response_msg into them (and GridCol its completions), keeps
// nothing of them and frees none. The batch it sends is made of its own
// records, read back from the grid.
//
// Modes: 0 whole lots, 30 fixed-price after the close, 40 odd lots,
// 1 / 11 cancel, 2 / 12 reduce the quantity, 3 change the price, 10 / 20
// futures and options, 1020 futures and options for review only.
//
// Answers to the owner's Update_Form (the message stays the dialog's):
//   "odr_confirm" send "1"  every sent row went through
//   "odr_confirm" send "0" msg "CancelClick" / "clear_data"
//   "confirmMulti_close"    the dialog closed and frees itself
// Each "odr_confirm" after a send also carries sent_seq: the seq of every
// row the service took (gone through or a pre-order), each followed by ",";
// an opener acts on exactly those rows (a row left unticked, refused or
// unanswered is not among them).
//
// The dialog is freed once the event queue is next served after it
// closed, so needs_show() may still be asked right after set_list returns.
// When the opener goes while the dialog is open, the dialog forgets it,
// sends nothing and closes.
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "account/DebugLog.h"
#include "forms/GridCol.h"
#include "forms/LumoraForm.h"
#include "platform/ExtCtrls.h"
#include "platform/Grids.h"
#include "platform/StdCtrls.h"

class NameValue;

namespace order {

// One column of a mode: shown 'Y' yes, 'N' hidden (kept and sent), 'S'
// with SHOW_COL "Y", 'A' for agents, 'P' unless ORDER_FROM_PF "Y", 'Q' with
// ORDER_FROM_PF "Y". Cell "tick" / "box" check boxes (ticked / not),
// "edit" editable text, "amount" thousands separators, "" plain text.
struct ColumnDef {
    const char* key;
    const char* caption;
    int width;
    char shown;
    const char* cell;
};
// The columns of a mode in definition order; empty for a mode without any.
std::span<const ColumnDef> columns_of_mode(int mode);

}  // namespace order

class TfrmConfirmMulti : public LumoraForm {
    VCL_CLASS(TfrmConfirmMulti, LumoraForm)
public:
    explicit TfrmConfirmMulti(TComponent* owner);
    ~TfrmConfirmMulti() override;

    // The owner is told of the dialog's end, and the dialog of the owner's.
    void set_form(LumoraForm* owner);
    // The opener goes: forget it, send nothing, close.
    void drop_opener();
    bool opener_dropped() const { return opener_dropped_; }
    void set_Data(const std::string& mode_text) override;
    void set_list(const std::vector<NameValue*>* rows);
    void Update_Form(NameValue* msg) override;
    void show_Data() override {}
    void FormClose(TObject* Sender, TCloseAction& Action) override;

    bool needs_show() const { return !closed_ && !shown_; }
    bool closed() const { return closed_; }

    // Events.
    void FormCreate(TObject* Sender);
    void FormDestroy(TObject* Sender);
    void btnOKClick(TObject* Sender);
    void btnCancelClick(TObject* Sender);
    void btnOKKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    void chkMCUClick(TObject*) {}
    void gidDataGetCellColor(TObject* Sender, int ARow, int ACol, TGridDrawState State, TBrush* ABrush, TFont* AFont);
    void gidDataGetAlignment(TObject* Sender, int ARow, int ACol, TAlignment& HAlign, TVAlignment& VAlign);
    void gidDataCanEditCell(TObject* Sender, int ARow, int ACol, bool& CanEdit);
    void gidDataCheckBoxClick(TObject* Sender, int ACol, int ARow, bool State);
    void gidDataCellValidate(TObject* Sender, int ACol, int ARow, std::string& Value, bool& Valid);
    void gidDataDblClickCell(TObject* Sender, int ARow, int ACol);

    // The grid column of a key; -1 when the mode has none.
    int col_of(const std::string& key) const;
    // Whether the row's selection box is there and ticked.
    bool row_ticked(int row) const;
    int data_rows() const;

    TAdvStringGrid* gidData;
    TPanel* Panel1;
    TPanel* pnlMsg;
    TMemo* memoMsg;
    TPanel* Panel2;
    TCheckBox* chkMCU;
    TButton* btnOK;
    TButton* btnCancel;
    TPanel* pnlHint;

    int mode = 0;
    LumoraForm* owner_form = nullptr;
    std::unique_ptr<NameValue> reply_nv;
    GridLock grid_lock;
    std::unique_ptr<GridCol> grid_cols;
    int cond_col = -1;
    std::string app_style;
    TColor price_text_color = clWhite;
    bool form_keep = false;
    account::DebugLog log;
    // The seq of the rows the service took, each followed by ",".
    std::string sent_seq;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void define_columns();
    void answer(const std::string& send, const std::string& msg);
    // The row's amount cell and the over-1,000,000 remark after a change of
    // quantity or price; `price_visible` false skips the amount.
    void update_amount(int row, bool whole_cut);
    void set_remark(int row, const std::string& text, TColor colour);
    void colour_prices(int row);
    bool check_rows();
    void send_batch();
    void show_preorder_notes(bool intraday_odd);
    void show_self();
    void log_count(const std::string& text, std::size_t count) const;
    // Double-click actions.
    void pick_price(int row);
    void pick_futures_price(int row);
    void pick_quantity(int row, int col);

    bool closed_ = false;
    bool shown_ = false;
    bool intraday_odd_ = false;
    bool opener_dropped_ = false;
};
