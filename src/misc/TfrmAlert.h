#pragma once
// The price alert settings form, so far its stock entry: the main window
// opens it (reused while the application owns one) with the stock that the
// quote page hands over in ALERT_STKNO. The rule grid, the alert log and the
// exchanges with the alert service come with the alert forms' own work.
// Created with the application as owner; it frees itself when closed.
#include <string>

#include "platform/ComCtrls.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"

class TfrmAlert : public TForm {
    VCL_CLASS(TfrmAlert, TForm)
public:
    explicit TfrmAlert(TComponent* owner);

    // An empty code changes nothing; otherwise the code goes into
    // ledstock_id and is checked as a typed one.
    void set_stock(const std::string& code);

    TLabeledEdit* ledstock_id;
    TLabel* labstock_name;
    TStatusBar* StatusBar1;

private:
    // Checks the stock entry on every change: the stock's name when it is a
    // listed or over-the-counter stock, else a message.
    void ledstock_idChange(TObject* sender);
    void refuse_stock(const char* message);
};

namespace misc {

// Makes the form (the maker the main window's menus use) and hands it a stock.
TForm* make_alert_form(TComponent* owner);
void alert_set_stock(TCustomForm* form, const std::string& code);

}  // namespace misc
