#pragma once
// TfrmMTCal ("追繳試算"): a small floating window that asks the account
// service how much the customer must pay in for the account's maintenance
// ratio to reach the target typed in, one figure for the margin purchases
// and one for the short sales. The maintenance-ratio grid fills it with the
// account's totals row ("CalPay"); it is never docked, and it frees itself
// when it closes (openers look it up again each time, never keep it).
#include <string>

#include "forms/LumoraForm.h"

class TButton;
class TEdit;
class TMemo;
class TLabel;
class TStatusBar;

class TfrmMTCal : public LumoraForm {
    VCL_CLASS(TfrmMTCal, LumoraForm)
public:
    explicit TfrmMTCal(TComponent* owner);

    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    // "CalPay": the account's current ratio and account text; others ignored.
    void Update_Form(NameValue* msg) override;
    void set_Data(const std::string&) override {}
    void show_Data() override {}
    void edtMTChange(TObject* Sender);
    void btnCalClick(TObject* Sender);

    // The application's calculator, when one is open.
    static TfrmMTCal* find();

    TLabel* labacc_mix = nullptr;
    TLabel* labAccMT = nullptr;
    TEdit* edtMT = nullptr;
    TLabel* labMbNp = nullptr;
    TLabel* labMsNp = nullptr;
    TButton* btnCal = nullptr;
    TMemo* Memo1 = nullptr;
    TStatusBar* StatusBar1 = nullptr;
};

namespace report {
// The request of the margin-call service: branch, account, "1", target;
// empty when the account text is not "bbbb-aaaaaa-c".
std::string mtcal_request(const std::string& acc_mix, const std::string& target);
}  // namespace report
