#include "report/TabDeps.h"

TfrmTabDeps::TfrmTabDeps(TComponent* owner, TPanel* host)
        : LumoraForm(owner, host, false), pager(*this, {"Depidx", "DepTab", 3, 3, true}) {
    setName("frmTabDeps");
    setCaption("庫存(TS)");
    // As the reply tabs: the tab captions need the system colours, and the
    // views on the tabs get their own keys.
    OnKeyDown = nullptr;
    setKeyPreview(true);
    OnCreate = [this](TObject* s) { FormCreate(s); };
}

void TfrmTabDeps::FormCreate(TObject*) { pager.follow_changes(); }

void TfrmTabDeps::FormClose(TObject* Sender, TCloseAction& Action) {
    Action = caFree;
    pager.close_forms(Sender, Action);
    LumoraForm::FormClose(Sender, Action);
}
