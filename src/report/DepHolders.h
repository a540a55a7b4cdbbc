#pragma once
// The inventory holders: two account grids one above the other made into
// one view. TfrmDepMbH (3303): margin inventory over its lots; TfrmDepMsH
// (3304): short inventory over its lots; TfrmDepMbMsH (3306): margin lots
// over short lots. The holder makes both grids by factory name, hands each
// its part of the settings (<MB>, <MS>), starts the lower grid as a lower
// grid with its condition row hidden and its query for every account and
// stock, relays the upper grid's notices down, and sends the page menu's
// font and column commands to the grid right-clicked last.
#include <string>

#include "forms/LumoraForm.h"
#include "order/GridHolder.h"

namespace report {

// The options of "DepMbH", "DepMsH" and "DepMbMsH": half the height above,
// the start messages of the lower grid, "click_to_show" to the upper one.
order::HolderOptions holder_options_for(const std::string& name);

class DepHolder : public LumoraForm {
public:
    DepHolder(TComponent* owner, TPanel* host, const char* upper, const char* lower, order::HolderOptions options);

    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void FormResize(TObject* Sender);
    void Update_Form(NameValue* msg) override;
    void set_Data(const std::string& text) override { holder.set_Data(text); }
    void show_Data() override { holder.show_Data(); }
    std::string get_setting() override { return holder.get_setting(); }

    order::GridHolder holder;
    TPanel*& PanelMB = holder.PanelMB;
    TPanel*& PanelMS = holder.PanelMS;
    TSplitter*& Splitter1 = holder.Splitter1;
    LumoraForm*& upper_form = holder.upper_form;
    LumoraForm*& lower_form = holder.lower_form;
    LumoraForm*& rclick_form = holder.rclick_form;
    std::string& setting_text = holder.settings_text;
};

}  // namespace report

class TfrmDepMbH : public report::DepHolder {
    VCL_CLASS(TfrmDepMbH, LumoraForm)
public:
    TfrmDepMbH(TComponent* owner, TPanel* host);
};

class TfrmDepMsH : public report::DepHolder {
    VCL_CLASS(TfrmDepMsH, LumoraForm)
public:
    TfrmDepMsH(TComponent* owner, TPanel* host);
};

class TfrmDepMbMsH : public report::DepHolder {
    VCL_CLASS(TfrmDepMbMsH, LumoraForm)
public:
    TfrmDepMbMsH(TComponent* owner, TPanel* host);
};
