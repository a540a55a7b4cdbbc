#include "order/TSReplyTradeH.h"

#include "core/NameValue.h"
#include "forms/GridShared.h"
#include "order/TSReplyShared.h"

TfrmTSReplyTradeH::TfrmTSReplyTradeH(TComponent* owner, TPanel* host)
        : LumoraForm(owner, host, false), holder(*this, "TSReplyTrade", "TSReplyTradeHist") {
    setName("frmTSReplyTradeH");
    setCaption("成交回報");
    setClientWidth(705);
    setClientHeight(299);
    OnResize = [this](TObject* s) { FormResize(s); };
}

TfrmTSReplyTradeH::~TfrmTSReplyTradeH() = default;

void TfrmTSReplyTradeH::FormClose(TObject* Sender, TCloseAction& Action) {
    Action = caFree;
    holder.close_forms(Sender, Action);
    LumoraForm::FormClose(Sender, Action);
}

void TfrmTSReplyTradeH::FormResize(TObject*) { holder.form_resize(); }

void TfrmTSReplyTradeH::Update_Form(NameValue* msg) {
    if (msg) holder.route(msg);
}

void TfrmTSReplyTradeH::set_Data(const std::string& text) { holder.set_Data(forms::decode_settings(text)); }

void TfrmTSReplyTradeH::show_Data() { holder.show_Data(); }

std::string TfrmTSReplyTradeH::get_setting() { return order::encoded_setting(holder.get_setting()); }
