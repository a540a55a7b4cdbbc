#pragma once
// The intraday odd-lot area: a watch-list board and a quick order box in
// odd-lot mode, and for the chosen stock the chart and quote page of its
// regular-lot instrument beside those of its odd-lot instrument (the id with
// ".BT"). It makes sure the odd-lot basic data of both markets is loaded
// before it builds itself; each embedded form is created by its registered
// name (a name not registered leaves its panel empty).
#include <string>

#include "forms/LumoraForm.h"

class TSplitter;

class TfrmStkBitty : public LumoraForm {
    VCL_CLASS(TfrmStkBitty, LumoraForm)
public:
    TfrmStkBitty(TComponent* owner, TPanel* host);

    virtual void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void set_Data(const std::string& text) override;
    void show_Data() override;
    void Update_Form(NameValue* msg) override;
    std::string get_setting() override;

    TPanel* Panel1 = nullptr;
    TPanel* pnlInfo = nullptr;
    TPanel* pnlBittyStk = nullptr;
    TPanel* pnlStk = nullptr;
    TPanel* pnlBittyBoard = nullptr;
    TPanel* pnlFastOdrRec = nullptr;
    TPanel* pnlBitty = nullptr;
    TPanel* pnlBittyBF = nullptr;
    TPanel* pnlStock = nullptr;
    TPanel* pnlStockBF = nullptr;
    TSplitter* Splitter1 = nullptr;
    TSplitter* spBittyBoard = nullptr;
    TSplitter* Splitter3 = nullptr;
    TSplitter* spBitty = nullptr;
    TSplitter* spStock = nullptr;

    LumoraForm* frmBoard = nullptr;
    LumoraForm* frmOdrRec = nullptr;
    LumoraForm* frmStockMap = nullptr;
    LumoraForm* frmStockQPT = nullptr;
    LumoraForm* frmBittyMap = nullptr;
    LumoraForm* frmBittyQPT = nullptr;

    bool first_sizing = true;
    // False when the odd-lot basic data could not be loaded: the area
    // stays empty until it is opened again.
    bool base_ready = false;

private:
    bool load_odd_lots();
};
