#pragma once
// TfrmTSQryMargin ("資券查詢"): a stock's margin-purchase and short-sale
// quota of the firm today and its credit restrictions. Each change of the
// stock id asks the account service for the stock's quota row (filed in
// the margin store) and shows the stored record: stop marks, remaining
// quota ("不限" from 99,999 lots), ratios, stop periods ("1911" dates shown
// empty), last short-cover date, day-trade and below-close flags, unit and
// currency. Opened from the menu, the quick order boxes and the staging
// box (which hand it their stock).
//
// The firm's own branch code, where the search starts before an account is
// known, is the setting FIRM_BRANCH (4 characters; any other text starts
// the search at "****", the records of every branch).
#include <string>

#include "platform/Forms.h"

class NameValue;
class TButton;
class TComboBox;
class TEdit;
class TLabel;
class TMemo;
class TPanel;
class TStatusBar;

namespace report {
// The flag texts as shown: mb_flag "O" "停資", "@" "配資", else empty;
// ms_flag "X" "停券", "%" "配券", else empty; cdag_flag "Y" "現沖買", "X"
// "現沖買賣", "N" "不可", else as received.
std::string margin_flag_text(const std::string& field, const std::string& value);
// A value label's text of a margin record field (quota "不限", "1911"
// dates empty).
std::string margin_value_text(const std::string& field, const std::string& value);
// The picker's place near the pointer, inside the screen's work area.
TPoint picker_place(TPoint pointer, int width, int height, const TRect& work_area);
}  // namespace report

class TfrmTSQryMargin : public TForm {
    VCL_CLASS(TfrmTSQryMargin, TForm)
public:
    explicit TfrmTSQryMargin(TComponent* owner);

    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void set_stock(const std::string& stock_id);
    void edtIDChange(TObject* Sender);
    void btnIDQueryClick(TObject* Sender);
    void btnExitClick(TObject*) { Close(); }
    // The value label of a record field ("mbQ" -> labmbQ), or none.
    TLabel* value_label(const std::string& field) const;

    TPanel *Panel1 = nullptr, *Panel2 = nullptr, *Panel3 = nullptr;
    TButton* btnIDQuery = nullptr;
    TEdit* edtID = nullptr;
    TLabel* labName = nullptr;
    TButton* btnExit = nullptr;
    TComboBox* cbxacc_mix = nullptr;
    TLabel* labtrans_date = nullptr;
    TMemo* Memo1 = nullptr;
    TStatusBar* StatusBar1 = nullptr;

    NameValue* stock_record = nullptr;
    std::string finance_code;
    std::string branch_code;

private:
    NameValue* find_record(const std::string& stock_id);
    void show_record(NameValue* record);
    bool in_change = false;
};

namespace report {
// The menu's maker of the dialog, and the order boxes' opener (installed
// as the order unit's hook by install_report_hooks).
TCustomForm* make_margin_query(TComponent* owner);
// Installs the order boxes' "成數" opener.
void install_report_hooks();
}  // namespace report
