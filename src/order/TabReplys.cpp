#include "order/TabReplys.h"

#include "core/NameValue.h"

TfrmTabReplys::TfrmTabReplys(TComponent* owner, TPanel* host)
        : LumoraForm(owner, host, false), pager(*this, {"idx", "Tab", 3, 4}) {
    setName("frmTabReplys");
    setCaption("回報");
    // The pager's tabs take the form's colours: a black form would hide
    // their captions, so the form keeps the system colour.
    // It previews the keys of the views on its tabs and has no key handler:
    // the content base's would swallow what is typed into their edits.
    OnKeyDown = nullptr;
    setKeyPreview(true);
    OnCreate = [this](TObject* s) { FormCreate(s); };
}

TfrmTabReplys::~TfrmTabReplys() = default;

void TfrmTabReplys::FormCreate(TObject*) { pager.follow_changes(); }

void TfrmTabReplys::FormClose(TObject* Sender, TCloseAction& Action) {
    Action = caFree;
    pager.close_forms(Sender, Action);
    LumoraForm::FormClose(Sender, Action);
}

void TfrmTabReplys::Update_Form(NameValue* msg) { pager.forward(msg); }
