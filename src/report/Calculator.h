#pragma once
// TfrmTSProfitCalculator ("個股小算盤"): a local calculator of what a trade
// costs or yields, asking nothing of any server. "總金額計算": amount, fee,
// tax and net pay of one trade; "損益計算": fees and tax of a buy and a
// sell, the profit after them and its rate. Fixed rates: fee 0.001425
// (warrants 0.001), tax on a sell 0.003 (warrants 0.001); no minimum fee,
// no discount.
//
// The arithmetic is exact: prices as whole numbers of 1/10^6 元, products in
// 128 bits, fee and tax cut to whole 元; an amount beyond 10^15 元 is no
// reasonable number ("請輸入合理數字!"); a negative rate's half goes away
// from zero, as a positive one's.
#include <cstdint>
#include <string>

#include "platform/Forms.h"

class TButton;
class TEdit;
class TGroupBox;
class TPageControl;
class TRadioButton;
class TTabSheet;

namespace report::calc {

enum class Market { listed, otc, warrant, none };

// A typed price: "" when it is a number not below 0 (micro-元 in `micro`),
// else the box text ("請輸入合理數字!" or "不可輸入負數!").
std::string read_price(const std::string& text, int64_t& micro);
// A typed quantity in lots: a whole number not below 0.
std::string read_quantity(const std::string& text, int64_t& lots);

struct AmountResult {
    int64_t amount = 0, fee = 0, tax = 0, net = 0;
};
// False when the amount passes 10^15 元.
bool amount_of(Market m, bool sell, int64_t lots, int64_t price_micro, AmountResult& out);

struct ProfitResult {
    int64_t fee = 0, tax = 0, profit = 0;
    std::string rate;  // "##0.00"
};
bool profit_of(Market m, int64_t buy_micro, int64_t sell_micro, int64_t lots, ProfitResult& out);

// profit x 100 / cost as "##0.00", halves away from zero; "0.00" for a
// cost of 0 or less.
std::string rate_text(int64_t profit, int64_t cost);
// "##,##0".
std::string money(int64_t v);

}  // namespace report::calc

class TfrmTSProfitCalculator : public TForm {
    VCL_CLASS(TfrmTSProfitCalculator, TForm)
public:
    explicit TfrmTSProfitCalculator(TComponent* owner);

    void FormClose(TObject* Sender, TCloseAction& Action);
    bool checkAmt_Input();
    bool checkPL_Input();
    std::string getAmt_BuySellType() const;
    std::string getAmt_TxsType() const;
    std::string getPL_TxsType() const;
    void btnAmt_Input_ComputeClick(TObject* Sender);
    void btnPL_Input_ComputeClick(TObject* Sender);
    void btnAmt_Input_CleanClick(TObject* Sender);
    void btnPL_Input_CleanClick(TObject* Sender);

    TPageControl* pcMain = nullptr;
    TTabSheet* tabsheetTotalAmount = nullptr;
    TTabSheet* tabsheetProftLost = nullptr;
    TRadioButton *radioAmt_BuySellType_Sell = nullptr, *radioAmt_BuySellType_Buy = nullptr;
    TRadioButton *radioAmt_TxsType_Option = nullptr, *radioAmt_TxsType_OTC = nullptr, *radioAmt_TxsType_TSE = nullptr;
    TRadioButton *radioPL_TxsType_Option = nullptr, *radioPL_TxsType_OTC = nullptr, *radioPL_TxsType_TSE = nullptr;
    TEdit *editAmt_Input_Qty = nullptr, *editAmt_Input_Price = nullptr;
    TEdit *editAmt_Result_Total = nullptr, *editAmt_Result_Fee = nullptr, *editAmt_Result_Tax = nullptr,
          *editAmt_Result_NetPay = nullptr;
    TEdit *editPL_Input_BuyPrice = nullptr, *editPL_Input_SellPrice = nullptr, *editPL_Input_Qty = nullptr;
    TEdit *editPL_Result_Fee = nullptr, *editPL_Result_Tax = nullptr, *editPL_Result_NetPay = nullptr,
          *editPL_Result_NetRate = nullptr;
    TButton *btnAmt_Input_Compute = nullptr, *btnAmt_Input_Clean = nullptr;
    TButton *btnPL_Input_Compute = nullptr, *btnPL_Input_Clean = nullptr;

private:
    bool check(TEdit* edit, bool price, int64_t& value);
};

namespace report {
// The menu's maker of the calculator.
TCustomForm* make_profit_calculator(TComponent* owner);
}  // namespace report
