#pragma once
// TfrmTSRevOdrH: the order staging box ("暫存匣", form id 1904). The user
// prepares stock orders in the entry panel without sending them; each
// passing order is staged into a named group of RevInfo (which keeps it in
// ini/rev_order.ini). A tab per group chooses the group listed in the grid,
// the send bar sends the checked rows as one batch through the multiple
// order confirmation dialog, or deletes them. The form keeps no staged
// order of its own: the grid is always rebuilt from RevInfo.
//
// Messages it takes (Update_Form): "RevInfo" (add / upd / remove /
// grp_reload), "RtTick", "odr_confirm" from the dialog, "place_order" from
// a quote form of its page, "font_size", "close_time", "rotate_ok",
// "setting_str" and "clear_data".
//
// The files: TSRevOdrH.cpp the form and its messages, TSRevOdrHGrid.cpp
// the groups, grid and export / import, TSRevOdrHSend.cpp sending,
// deleting and the grid's price and quantity pickers, TSRevOdrHEntry.cpp
// the entry panel and its check.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "forms/GridCol.h"
#include "forms/LumoraForm.h"
#include "order/StockEntry.h"
#include "platform/Buttons.h"
#include "platform/ComCtrls.h"
#include "platform/ExtCtrls.h"
#include "platform/Grids.h"
#include "platform/Pagers.h"
#include "platform/StdCtrls.h"

class NameValue;

class TfrmTSRevOdrH : public LumoraForm {
    VCL_CLASS(TfrmTSRevOdrH, LumoraForm)
public:
    TfrmTSRevOdrH(TComponent* owner, TPanel* host = nullptr, int flag = 0);
    ~TfrmTSRevOdrH() override;

    // The content-form protocol.
    void FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void Update_Form(NameValue* msg) override;
    void set_Data(const std::string& text) override;
    void show_Data() override;
    std::string get_setting() override;

    void FormCreate(TObject* Sender);
    void FormResize(TObject* Sender);

    // Groups and the grid.
    void init_grid();
    void load_rows();
    void clear_checks();
    void arbRevitem_type0Click(TObject* Sender);
    void pcGrpChange(TObject* Sender);
    void build_tabs();
    void btnNewClick(TObject* Sender);
    void btnRenameClick(TObject* Sender);
    void btnDelClick(TObject* Sender);
    void btnDAllClick(TObject* Sender);
    void btnExpClick(TObject* Sender);
    void btnImpClick(TObject* Sender);
    void gidDataGetCellColor(TObject* Sender, int ARow, int ACol, TGridDrawState State, TBrush* ABrush, TFont* AFont);
    void gidDataGetAlignment(TObject* Sender, int ARow, int ACol, TAlignment& HAlign, TVAlignment& VAlign);
    void gidDataCanEditCell(TObject* Sender, int ARow, int ACol, bool& CanEdit);
    void gidDataCheckBoxClick(TObject* Sender, int ACol, int ARow, bool State);
    void gidDataRightClickCell(TObject* Sender, int ARow, int ACol);
    void gidDataDblClickCell(TObject* Sender, int ARow, int ACol);
    // The check-box rule of the send kind for one data row.
    void apply_send_kind(int row);
    bool row_matches_send_kind(int row) const;
    bool row_checked(int row) const;
    bool row_has_box(int row) const;
    int data_rows() const;

    // Sending and deleting.
    void btnRevSendSelClick(TObject* Sender);
    void btnRevDelSelClick(TObject* Sender);
    void btnRevDelAllClick(TObject* Sender);
    void chkRevClearClick(TObject* Sender);
    void chkRevCancelSelClick(TObject* Sender);

    // The entry panel.
    void butSendReservClick(TObject* Sender);
    void btnBuyClick(TObject* Sender);
    void arbitem_type0Click(TObject* Sender);
    void btnResetOrderClick(TObject* Sender);
    void cboAccMixChange(TObject* Sender);
    void cboAccMixSelect(TObject* Sender);
    void cboAccMixKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    void cboAccMixExit(TObject* Sender);
    // An account of the list typed or pasted into an agent's box becomes
    // current as a pick of it does (once: not while it is current already).
    void make_typed_account_current();
    void btnIDQuery0Click(TObject* Sender);
    void btnMbsQryClick(TObject* Sender);
    bool check_order();
    void fill_order(const std::string& item_type, const std::string& stock_id, const std::string& price,
                    const std::string& side_code, const std::string& trade_type, const std::string& quantity);
    void edtstk_idChange(TObject* Sender);
    void btnUpClick(TObject* Sender);
    void edtquoted_priceChange(TObject* Sender);
    void edtquantityChange(TObject* Sender);
    void UpDown1Click(TObject* Sender, TUDBtnType Button);
    void btnSelPriClick(TObject* Sender);
    void btnSelQtyClick(TObject* Sender);
    void edtquoted_priceKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    void edtstk_idKeyPress(TObject* Sender, wchar_t& Key);
    // The item type of the checked item-type button ("整股", "定價", "盤後零股"
    // or "零股", "盤中零股").
    std::string item_type_text() const;

    // --- controls ---------------------------------------------------------
    // The entry panel.
    TPanel* pnl0;
    TLabel* Label5;
    TEdit* edtstk_id;
    TButton* btnIDQuery0;
    TLabel* labstk_name;
    TLabel* Label8;
    TLabel* labUnit;
    TLabel* labUnitCap;
    TLabel* labstock_info;
    TLabel* labMarkM;
    TLabel* labBittyMode;
    TLabel* Label6;
    TEdit* edtquoted_price;
    TButton* btnSelPri;
    TUpDown* UpDown1;
    TColorButton* btnUp;
    TColorButton* btntP;
    TColorButton* btnDn;
    TColorButton* btnMktPri;
    TLabel* labQuan;
    TMaskEdit* edtquantity;
    TUpDown* UpDown0;
    TButton* btnSelQty;
    TLabel* Label1;
    TLabel* labAmt;
    TComboBox* cboAccMix;
    TButton* btnMbsQry;
    TColorButton* btnBuy;
    TColorButton* btnSell;
    TAdvOfficeRadioButton* arbitem_type0;
    TAdvOfficeRadioButton* arbitem_type1;
    TAdvOfficeRadioButton* arbitem_type2;
    TAdvOfficeRadioButton* arbitem_type3;
    TAdvOfficeRadioButton* arbtrade_type0;
    TAdvOfficeRadioButton* arbtrade_type1;
    TAdvOfficeRadioButton* arbtrade_type2;
    TComboBox* cboorder_cond;
    TButton* butSendReserv;
    TButton* btnResetOrder;
    TCheckBox* chkClear;
    TButton* butSendNow;
    // The group bar.
    TPanel* Panel3;
    TPageControl* pcGrp;
    TButton* btnNew;
    TButton* btnDel;
    TButton* btnRename;
    TButton* btnDAll;
    TButton* btnExp;
    TButton* btnImp;
    TButton* btnExcel;
    // The grid, the status bar and the send bar.
    TAdvStringGrid* gidData;
    TStatusBar* StatusBar1;
    TPanel* Panel1;
    TButton* btnRevSendSel;
    TButton* btnRevDelSel;
    TLabel* Label3;
    TAdvOfficeRadioButton* arbRevitem_type0;
    TAdvOfficeRadioButton* arbRevitem_type1;
    TAdvOfficeRadioButton* arbRevitem_type2;
    TAdvOfficeRadioButton* arbRevitem_type3;
    TCheckBox* chkRevClear;
    TCheckBox* chkRevCancelSel;
    TButton* btnRevSendAll;
    TButton* btnRevDelAll;

    // --- state ------------------------------------------------------------
    // The stock entry's state, shared with the quick order boxes' entry:
    // off_hours is its isClose, price_mode its priceMode, stock_rec the
    // entered stock's StockBase record (not owned), shown_stock_rec the one
    // whose warnings were shown, tick_reg its RtTick registration.
    order::EntryState entry;
    bool& off_hours = entry.isClose;
    std::string& price_mode = entry.priceMode;
    NameValue*& stock_rec = entry.stockRec;
    NameValue*& shown_stock_rec = entry.lastStockRec;
    bool& tick_reg = entry.tickReg;
    std::unique_ptr<order::StockEntry> stock_entry;
    std::string side;
    std::string last_acc;
    std::unique_ptr<NameValue> order_nv;
    bool acc_check = false;
    bool price_busy = false;
    std::string app_style;
    std::string setting;
    int grp_count = 0;
    std::string cur_grp;
    std::string send_kind;
    bool no_refill = true;
    bool send_all = false;
    int font_size = 9;
    int shown_font_size = 9;
    GridLock grid_lock;
    std::unique_ptr<GridCol> gcol;
    // Cached grid columns (-1 when missing).
    int c_buy_sell = -1, c_unit = -1, c_seq_r = -1, c_response_msg = -1, c_MT = -1, c_trade_type = -1,
        c_price_strategy = -1, c_quoted_price = -1, c_quantity = -1, c_stock_id = -1, c_acc_mix = -1, c_item_type = -1,
        c_SEL = -1, c_stock_name = -1;
    // The batch being confirmed: its records in list order (the dialog's
    // seq is the position), so that the dialog's sent_seq names staged
    // orders by their seq_r. Empty outside a send.
    std::vector<std::string> batch_seq_r;
    // How many times a group's kept rows were put back in place of a reload.
    int kept_rows_shown = 0;

private:
    void build_entry_panel();
    void build_group_bar();
    void build_grid();
    void build_send_bar();
    // One staged order written as load_rows writes it; the row or -1.
    int load_row(NameValue* o, bool search_key);
    // The rows a reload would list now, as the filters choose them.
    std::string rows_key() const;
    std::uint64_t grid_version() const;
    // After a reload (or rows put back as one leaves them): the grid is what
    // a reload gives until its texts or rows change.
    void mark_reloaded();
    // Puts back the rows kept for the group now chosen and writes the order
    // as a reload would; false when no rows are kept for it.
    bool show_kept_rows(NameValue* order);
    void forget_kept_rows() { kept_rows.clear(); }
    void show_count();
    void apply_font_size(int size);
    void after_confirmed_send(const std::string& sent_seq);
    // The seq_r of the rows the dialog reported sent.
    std::vector<std::string> sent_staged_orders(const std::string& sent_seq) const;
    void delete_staged(const std::vector<std::string>& seqs);
    void follow_staged_order(NameValue* order);
    void place_order(NameValue* msg);
    void take_tick(NameValue* msg);
    void paint_side(TColor panel_colour);
    void update_amount();
    bool reply_connected() const;
    void make_stock_entry();
    void unwatch_trades();

    // The rows of groups left to follow a staged order into another group,
    // by the filters that chose them; valid while nothing of the staged
    // orders changed but what the box was told of. A follow back puts them
    // in place of a reload.
    std::map<std::string, std::shared_ptr<TGridRows>> kept_rows;
    bool reloaded = false;
    std::uint64_t reloaded_version = 0;
    unsigned long long rev_changes_seen = 0;
};

namespace order {
// Registers the staging box (form id 1904) with the form factory.
void register_staging_box();
// The next session's limits and reference price (clUp, clDn, clyClose)
// computed into the stock's record from its last trade, as the grid's
// price picker shows them after the close; nothing without a last trade.
void next_session_prices(NameValue* stock);
// A picker beside the mouse that opens above the pointer when it would pass
// the bottom of the work area.
void place_near_mouse_above(TCustomForm* form);
}  // namespace order
