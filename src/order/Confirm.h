#pragma once
// TfrmConfirm: the single order confirmation dialog ("委託確認畫面"). It
// shows one order before it is sent (a new order of a quick order box, or a
// change of quantity or price of one order of the reply views), checks it,
// sends it through OrderInterface::set_list and answers its owner.
//
// How an opener drives it, in this order:
//   auto* dlg = new TfrmConfirm(Application);  // never docked
//   dlg->set_form(this);                       // receives the answers, or null
//   order::place_near_mouse(dlg);              // optional
//   dlg->set_Data("0");                        // "0" new, "2" quantity, "3" price
//   order->set("data_type", "send_order");
//   dlg->Update_Form(order);                   // display and checks; with
//                                              // ORDER_CONFIRM "N" (mode "0")
//                                              // it sends here already
//   if (dlg->needs_show()) dlg->ShowModal();
// The order record stays the opener's: the dialog keeps a pointer to it and
// writes into it (buy_sell, stock_id, do_mcu, response_msg, mod_quantity,
// quoted_price, price_strategy), so it must live until "confirm_close". The
// dialog never frees it.
//
// Answers to the owner's Update_Form (the message stays the dialog's):
//   "odr_confirm" send "1" msg <result>   the order went out
//   "odr_confirm" send "0" msg "CancelClick" / "clear_data"
//   "confirm_close"                       the dialog closed and frees itself
// The dialog is freed once the event queue is next served after it closed,
// so needs_show() may still be asked right after Update_Form returns, never
// later.
//
// The dialog follows its opener: when the opener goes (freed, say, by the
// daily switch while the dialog waits for the user), the dialog forgets the
// opener and its record, refuses to send and closes. An opener that frees
// the record before its own end (the quick box frees its copies in its
// destructor) calls drop_opener() first.
#include <memory>
#include <string>

#include "account/DebugLog.h"
#include "forms/LumoraForm.h"
#include "platform/ExtCtrls.h"
#include "platform/StdCtrls.h"

class NameValue;

class TfrmConfirm : public LumoraForm {
    VCL_CLASS(TfrmConfirm, LumoraForm)
public:
    explicit TfrmConfirm(TComponent* owner);
    ~TfrmConfirm() override;

    // The owner is told of the dialog's end, and the dialog of the owner's.
    void set_form(LumoraForm* owner);
    // The opener or its record goes: forget both, send nothing, close.
    void drop_opener();
    bool opener_dropped() const { return opener_dropped_; }
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void Update_Form(NameValue* msg) override;
    void set_Data(const std::string& mode_text) override;
    void show_Data() override {}

    // True while the dialog has neither closed nor been shown: the opener
    // shows it. False after an automatic send closed it or showed it itself.
    bool needs_show() const { return !closed_ && !shown_; }
    // The dialog has closed for good and waits to be freed.
    bool closed() const { return closed_; }

    // Events (public, so that tests and openers can drive them).
    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormDestroy(TObject* Sender);
    void btnOKClick(TObject* Sender);
    void btnCancelClick(TObject* Sender);
    void btnOKKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    void ledmod_quantityEnter(TObject* Sender);
    void ledmod_quantityKeyPress(TObject* Sender, wchar_t& Key);
    void ledmod_quantityChange(TObject* Sender);

    // Controls.
    TLabel* labMsg;
    TLabel* labIType;
    TLabel* labprice_strategy;
    TLabel* labAmt100;
    TLabel* labIName;
    TLabel* labEMG;
    TLabeledEdit* ledplace_date;
    TLabeledEdit* ledacc_mix;
    TLabeledEdit* ledtrade_type;
    TLabeledEdit* ledstock_id;
    TLabeledEdit* ledquantity;
    TLabeledEdit* ledquoted_price;
    TLabeledEdit* ledstock_name;
    TLabeledEdit* ledbuy_sell;
    TLabeledEdit* ledorder_amt;
    TPanel* Panel1;
    TButton* btnOK;
    TButton* btnCancel;
    TCheckBox* chkMCU;
    TLabeledEdit* ledmod_quantity;
    TLabeledEdit* ledrst_quan;
    TLabeledEdit* ledtrade_unit;
    TPanel* Panel2;
    TLabeledEdit* ledodr_cond;

    // State.
    NameValue* order_nv = nullptr;  // the opener's record, never owned
    std::unique_ptr<NameValue> answer_nv;
    NameValue* stock_nv = nullptr;  // StockBase's record (price change), never owned
    bool sent_ok = false;
    bool keep_form = false;
    std::string mode;
    LumoraForm* owner_form = nullptr;
    account::DebugLog log;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void build_controls();
    void log_line(const std::string& text) const;
    void answer(const std::string& data_type, const std::string& send, const std::string& msg);
    void show_order(NameValue* order);
    void colour_strategy(const std::string& now_time);
    void show_amount(int unit);
    // The amount warning of a price change, judged on the typed price.
    void show_new_price_amount();
    void check_mcu(NameValue* order);
    void refuse_price_change();
    // btnOKClick's parts.
    int collect_change(NameValue* order, std::string& refusal);
    void finish_send(int code);
    void show_self();
    std::string item_type() const;

    bool closed_ = false;
    bool shown_ = false;
    bool opener_dropped_ = false;
};
