#include "report/TabBills.h"

#include "core/NameValue.h"
#include "report/QueryCycle.h"

namespace {

order::PagerSpec bills_spec(TfrmTabBills* self) {
    order::PagerSpec spec{"Billidx", "BillTab", 3, 6, true};
    spec.leading_tabs = "1902,證券庫存,TabDeps,";
    spec.on_leave = [self](LumoraForm& left) {
        self->left_form = &left;
        const std::string name = left.ClassName();
        if (name.find("RstProfit") == std::string::npos && name.find("AGRstPF") == std::string::npos) return;
        report::bill_log(" TabBills:: pcBoardChange , RtTick.UnRegister, form_name = " + name + "\r\n");
        NameValue msg;
        msg.set("data_type", "rttick_unregister");
        left.Update_Form(&msg);
    };
    return spec;
}

}  // namespace

TfrmTabBills::TfrmTabBills(TComponent* owner, TPanel* host)
        : LumoraForm(owner, host, false), pager(*this, bills_spec(this)) {
    setName("frmTabBills");
    setCaption("帳務");
    OnKeyDown = nullptr;
    setKeyPreview(true);
    OnCreate = [this](TObject* s) { FormCreate(s); };
}

void TfrmTabBills::FormCreate(TObject*) { pager.follow_changes(); }

void TfrmTabBills::FormClose(TObject* Sender, TCloseAction& Action) {
    Action = caFree;
    pager.close_forms(Sender, Action);
    LumoraForm::FormClose(Sender, Action);
}
