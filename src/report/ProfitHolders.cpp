/*
 * Sets up four forms that each show one grid above another. The derived constructors name a holder
 * and its two grids; profit_holder_options turns the holder name into routing options, and the
 * GridHolder member does the work that ProfitHolder forwards to it.
 */
#include "report/ProfitHolders.h"

#include "core/NameValue.h"
#include "platform/ExtCtrls.h"

namespace report {

// A name matched by neither test, such as "HistProfitH", keeps just the common settings.
order::HolderOptions profit_holder_options(const std::string& name) {
    order::HolderOptions o;
    o.settings_of_grids_only = true;
    o.to_upper = {"click_to_show"};
    if (name == "RstProfitH" || name == "AGRstPFH") {
        o.relay_from_down = true;
        o.to_upper.push_back("rttick_unregister");
        // Starts the lower grid with the message type of a double click above, but with stock and
        // account blank. The caller's message is overwritten in the process.
        o.start_lower = [](LumoraForm& lower, NameValue& msg) {
            msg.set("data_type", "FROM_UP_DblClick");
            msg.set("stock_id", "");
            msg.set("acc_mix", "");
            lower.Update_Form(&msg);
        };
    }
    if (name == "TodayProfitH") o.lower_first = true;
    return o;
}

ProfitHolder::ProfitHolder(TComponent* owner, TPanel* host, const char* holder_name, const char* upper,
                           const char* lower)
        : LumoraForm(owner, host, false), holder(*this, upper, lower, profit_holder_options(holder_name)) {
    setColor(clBlack);
    setKeyPreview(true);
    Splitter1->setHeight(5);
    PanelMB->setHeight(81);
    setClientWidth(705);
    setClientHeight(299);
    OnResize = [this](TObject* s) { FormResize(s); };
    // The upper grid's share from the start: a panel of the form's own size
    // never resizes it, and 81 pixels left the upper grid no room.
    FormResize(this);
}

void ProfitHolder::FormClose(TObject* Sender, TCloseAction& Action) {
    Action = caFree;
    // The holder closes its grids before the base class handles the closing of this form.
    holder.close_forms(Sender, Action);
    LumoraForm::FormClose(Sender, Action);
}

}  // namespace report

TfrmRstProfitH::TfrmRstProfitH(TComponent* owner, TPanel* host)
        : ProfitHolder(owner, host, "RstProfitH", "RstProfit", "RstProfitDetail") {
    setName("frmRstProfitH");
    setCaption("未實現損益(TS)");
}

TfrmTodayProfitH::TfrmTodayProfitH(TComponent* owner, TPanel* host)
        : ProfitHolder(owner, host, "TodayProfitH", "TodayPF", "PFDetail") {
    setName("frmTodayProfitH");
    setCaption("今日已實現損益試算");
}

// Uses the same detail grid name as the holder of today's profit; only the upper grid differs.
TfrmHistProfitH::TfrmHistProfitH(TComponent* owner, TPanel* host)
        : ProfitHolder(owner, host, "HistProfitH", "HistPF", "PFDetail") {
    setName("frmHistProfitH");
    setCaption("行情");
}

TfrmAGRstPFH::TfrmAGRstPFH(TComponent* owner, TPanel* host)
        : ProfitHolder(owner, host, "AGRstPFH", "AGRstPF", "AGRstPFDetail") {
    setName("frmAGRstPFH");
    setCaption("未實現損益(TS)");
}
