#pragma once
// TfrmTSReplyTradeH (3403, "成交回報"): the trade reply holder, the trade
// reply view above and the trade detail view below; "明細" of the upper
// view fills the lower one, the page menu's font and column commands reach
// the view right-clicked last, and one settings string keeps both views'
// settings (encoded, unless ENC "N" asks for it plain, so that a page
// layout keeps it; a plain string is still read).
#include <string>

#include "forms/LumoraForm.h"
#include "order/GridHolder.h"

class TfrmTSReplyTradeH : public LumoraForm {
    VCL_CLASS(TfrmTSReplyTradeH, LumoraForm)
public:
    TfrmTSReplyTradeH(TComponent* owner, TPanel* host);
    ~TfrmTSReplyTradeH() override;

    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void FormResize(TObject* Sender);
    void Update_Form(NameValue* msg) override;
    void set_Data(const std::string& text) override;
    void show_Data() override;
    std::string get_setting() override;

    order::GridHolder holder;
    TPanel*& PanelMB = holder.PanelMB;
    TPanel*& PanelMS = holder.PanelMS;
    LumoraForm*& upper_form = holder.upper_form;
    LumoraForm*& lower_form = holder.lower_form;
    LumoraForm*& rclick_form = holder.rclick_form;
};
