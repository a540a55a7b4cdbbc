#pragma once
// The quick order boxes: TfrmTSFastOdrRec (form id 3003, "TSFastOdrRec",
// the square box) and TfrmTSFastOdrTab (form id 3001, "TSFastOdrTab", the
// long one-row strip that also takes drops on the whole form). One
// behaviour, two layouts: both derive from TfrmTSFastOdr, which holds the
// controls, the handlers and the order record, and differ only in the
// layout table and the few points the `longBox` flag decides.
//
// The box checks one order (check_order), hands a copy of it to the single
// order confirmation dialog (butSendNowClick) or stages a copy into RevInfo
// (butSendReservClick). The copy given to the dialog stays the box's
// (confirmCopies) until that dialog is destroyed, since the dialog writes
// into it until it is gone; sent, cancelled or failed, it is freed then.
//
// Controls carry their form names (edtstock_id, btnBuy, ...) as object
// names, so tests and the end-to-end driver find them by name.
#include <map>
#include <memory>
#include <string>

#include "forms/LumoraForm.h"
#include "order/StockEntry.h"
#include "platform/Buttons.h"
#include "platform/ComCtrls.h"
#include "platform/ExtCtrls.h"
#include "platform/StdCtrls.h"

class NameValue;
class TfrmConfirm;

class TfrmTSFastOdr : public LumoraForm {
public:
    TfrmTSFastOdr(TComponent* owner, TPanel* host, bool long_box);
    ~TfrmTSFastOdr() override;

    // LumoraForm slots.
    void FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void Update_Form(NameValue* msg) override;
    void set_Data(const std::string& text) override;
    void show_Data() override;
    std::string get_setting() override;
    // The long box is one strip, used whole; the square box down to its
    // amount row (金額, 清空, 下單完清空), with the account, the order's
    // kinds, the stock, the quantity and the price above it and the buy and
    // sell buttons sharing its height beside them.
    int least_height() const override;

    // Lifecycle.
    void FormCreate(TObject* Sender);
    void FormResize(TObject* Sender);

    // Stock and account entry.
    void edtstock_idChange(TObject* Sender);
    void edtstock_idKeyPress(TObject* Sender, wchar_t& Key);
    void edtstock_idKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    void btnIDQuery0Click(TObject* Sender);
    void cboAccMixEnter(TObject* Sender);
    void cboAccMixSelect(TObject* Sender);
    void cboAccMixChange(TObject* Sender);
    void cboAccMixKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    void cboAccMixExit(TObject* Sender);
    // An account of the list typed or pasted into an agent's box becomes
    // current as a pick of it does (once: not while it is current already).
    void make_typed_account_current();

    // Order check and the reverse fill.
    bool check_order(bool send);
    void set_ID_Price(std::string item_type, const std::string& stock_id, const std::string& price, std::string side,
                      const std::string& trade_type, const std::string& quantity);

    // Sending and staging.
    void butSendNowClick(TObject* Sender);
    void butSendReservClick(TObject* Sender);

    // Item types and order buttons.
    void arbitem_type0Click(TObject* Sender);
    void btnBuyClick(TObject* Sender);
    void btnBuyDragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept);
    void btnBuyDragDrop(TObject* Sender, TObject* Source, int X, int Y);
    void pnl0DragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept);
    void pnl0DragDrop(TObject* Sender, TObject* Source, int X, int Y);
    void pnl0MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void btnResetOrderClick(TObject* Sender);
    void btnMbsQryClick(TObject* Sender);
    void btnBittyNoteClick(TObject* Sender);
    void btnCertClick(TObject* Sender);

    // Price and quantity entry.
    void edtquoted_priceChange(TObject* Sender);
    void edtquoted_priceKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    void edtquoted_priceEnter(TObject* Sender);
    void edtquantityChange(TObject* Sender);
    void btnUpClick(TObject* Sender);
    void UpDown1Click(TObject* Sender, TUDBtnType Button);
    void UpDown0Click(TObject* Sender, TUDBtnType Button);
    void btnSelPriClick(TObject* Sender);
    void btnSelQtyClick(TObject* Sender);

    // Members of the boxes (the entry's state holds the stock members).
    TfrmConfirm* frmCF = nullptr;
    order::EntryState entryState;
    std::string& priceMode = entryState.priceMode;
    NameValue*& stockRec = entryState.stockRec;
    NameValue*& lastStockRec = entryState.lastStockRec;
    bool& isClose = entryState.isClose;
    bool& tickReg = entryState.tickReg;
    std::string buySell;
    std::unique_ptr<NameValue> orderRec;
    // The dialogs' copies, each until its dialog is destroyed (see above).
    std::map<const TComponent*, std::unique_ptr<NameValue>> confirmCopies;
    bool accFromList = true;
    std::string curAcc;  // the account the box last made current
    bool tickPricing = false;
    int logFd = -1;
    std::string appStyle;
    std::string setting;
    const bool longBox;
    bool bittyMode = false;  // "bitty_mode" was received

    // Controls (a control the layout lacks is null).
    TPanel* pnl1 = nullptr;
    TPanel* pnl0 = nullptr;
    TLabel* labstock_name = nullptr;
    TMemo* memostock_name = nullptr;
    TLabel* labstock_info = nullptr;
    TLabel* labQuan = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* LabelTType = nullptr;
    TLabel* Label5 = nullptr;
    TLabel* Label6 = nullptr;
    TLabel* Label3 = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* labAmt = nullptr;
    TLabel* labUnit = nullptr;
    TLabel* Label8 = nullptr;
    TLabel* labUnitCap = nullptr;
    TLabel* labMarkM = nullptr;
    TLabel* labIDCdAg = nullptr;
    TLabel* labAccCdAg = nullptr;
    TLabel* labBittyMode = nullptr;
    TLabel* labReminder = nullptr;  // Label7 (square) / Label3 (long)
    TLabel* labRiskNote = nullptr;  // Label10 (square) / Label4 (long)
    TUpDown* UpDown0 = nullptr;
    TEdit* edtstock_id = nullptr;
    TEdit* edtquoted_price = nullptr;
    TMaskEdit* edtquantity = nullptr;
    TButton* btnSelPri = nullptr;
    TButton* btnIDQuery0 = nullptr;
    TComboBox* cboAccMix = nullptr;
    TButton* btnSelQty = nullptr;
    TButton* butSendNow = nullptr;
    TButton* butSendReserv = nullptr;
    TButton* btnResetOrder = nullptr;
    TCheckBox* chkClear = nullptr;
    TButton* btnMbsQry = nullptr;
    TColorButton* btnUp = nullptr;
    TColorButton* btntP = nullptr;
    TColorButton* btnDn = nullptr;
    TColorButton* btnMktPri = nullptr;
    TUpDown* UpDown1 = nullptr;
    TColorButton* btnBuy = nullptr;
    TColorButton* btnSell = nullptr;
    TBitBtn* btnCert = nullptr;
    TAdvOfficeRadioButton* arbitem_type0 = nullptr;
    TAdvOfficeRadioButton* arbitem_type1 = nullptr;
    TAdvOfficeRadioButton* arbitem_type2 = nullptr;
    TAdvOfficeRadioButton* arbitem_type3 = nullptr;
    TAdvOfficeRadioButton* arbtrade_type0 = nullptr;
    TAdvOfficeRadioButton* arbtrade_type1 = nullptr;
    TAdvOfficeRadioButton* arbtrade_type2 = nullptr;
    TComboBox* cboorder_cond = nullptr;
    TButton* btnBittyNote = nullptr;

    // The shared stock entry working on these controls.
    std::unique_ptr<order::StockEntry> entry;

    // The box's log: a line stamped with the local time (nothing when closed).
    void log_line(const std::string& text) const;
    // The same without the time stamp (lines that carry their own).
    void write_log(const std::string& text) const;
    // The reminder's customer-service line (a setting; see the .cpp).
    static std::string reminder_text(bool long_box);

protected:
    void build_controls();
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void wire_events();
    void open_log();
    void make_entry();
    std::string item_caption() const;
    bool odd_lot_item() const;
    void show_amount();
    void write_trade_price(double price);
    void trade_update(NameValue* msg);
    void place_order(NameValue* msg);
    void odr_confirm(NameValue* msg);
    void bitty_mode();
    // The side a colour button names ("買", "賣", none): buySell and the two
    // buttons' looks; returns the colour of the box for it.
    TColor choose_side(const TColorButton* button);
    // Both side buttons in their own colours (and fonts).
    void reset_sides(bool fonts);
    // The panel, the form and the controls that follow the panel's colour.
    void colour_sides(TColor chosen);
    bool send_date_right(std::string& msg);
    // butSendNowClick's work: the date rules, the check, the notes and the
    // confirmation dialog.
    void send_checked_order();
    // The box's text, when it is an item of the list other than the box's
    // account, made current as a pick of it makes it (cboAccMixSelect).
    void take_box_account();
    void fee_note_once();
    void innovation_notice_once();
    void open_confirmation();
    void check_price(const std::string& item, const std::string& S, bool found, NameValue* rec, std::string& msg,
                     const std::function<void(TWinControl*)>& fault_at);
};

class TfrmTSFastOdrRec : public TfrmTSFastOdr {
    VCL_CLASS(TfrmTSFastOdrRec, LumoraForm)
public:
    TfrmTSFastOdrRec(TComponent* owner, TPanel* host) : TfrmTSFastOdr(owner, host, false) {}
};

class TfrmTSFastOdrTab : public TfrmTSFastOdr {
    VCL_CLASS(TfrmTSFastOdrTab, LumoraForm)
public:
    TfrmTSFastOdrTab(TComponent* owner, TPanel* host) : TfrmTSFastOdr(owner, host, true) {}
};

namespace order {
// Registers the two boxes with the form table (the main window's start-up
// calls it).
void register_quick_boxes();
}  // namespace order
