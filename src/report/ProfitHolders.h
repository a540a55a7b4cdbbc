#pragma once
// The profit-and-loss holders: a summary grid above its detail grid made
// into one view. TfrmRstProfitH (3602): unrealised profit over its lots;
// TfrmTodayProfitH (3607): today's realised profit over the fills;
// TfrmHistProfitH (3605): the realised profit history over the fills;
// TfrmAGRstPFH (3608): day-trade positions over their lots. The upper grid
// gets two thirds of the height; "FROM_UP" messages go down, "FROM_DOWN"
// ones up (the unrealised holders), and "rttick_unregister" reaches the
// unrealised grids so that a left tab stops their quotes (both holders:
// the day-trade grid subscribes its stocks as the other one does).
#include <string>

#include "forms/LumoraForm.h"
#include "order/GridHolder.h"

namespace report {

// The options of "RstProfitH", "TodayProfitH", "HistProfitH", "AGRstPFH".
order::HolderOptions profit_holder_options(const std::string& name);

class ProfitHolder : public LumoraForm {
public:
    ProfitHolder(TComponent* owner, TPanel* host, const char* holder_name, const char* upper, const char* lower);

    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void FormResize(TObject*) { holder.form_resize(); }
    void Update_Form(NameValue* msg) override {
        if (msg) holder.route(msg);
    }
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

class TfrmRstProfitH : public report::ProfitHolder {
    VCL_CLASS(TfrmRstProfitH, LumoraForm)
public:
    TfrmRstProfitH(TComponent* owner, TPanel* host);
};

class TfrmTodayProfitH : public report::ProfitHolder {
    VCL_CLASS(TfrmTodayProfitH, LumoraForm)
public:
    TfrmTodayProfitH(TComponent* owner, TPanel* host);
};

class TfrmHistProfitH : public report::ProfitHolder {
    VCL_CLASS(TfrmHistProfitH, LumoraForm)
public:
    TfrmHistProfitH(TComponent* owner, TPanel* host);
};

class TfrmAGRstPFH : public report::ProfitHolder {
    VCL_CLASS(TfrmAGRstPFH, LumoraForm)
public:
    TfrmAGRstPFH(TComponent* owner, TPanel* host);
};
