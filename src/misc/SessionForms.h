#pragma once
// The notifications and session services of this folder as the rest of the
// program reaches them: the content forms by id through the form factory,
// and the dialogs the main window's menus open by class name.
class TComponent;
class TCustomForm;

namespace misc {

// Registers the news list (4101, "STKNEWS"), the notice pop-up (9906,
// "MsgNotify") and the about box (9971, "Note") with the form factory. The
// browser (9911, "Browser") lives in misc/web and registers itself there.
void register_session_forms();

// Makers of the dialogs the menus open: "TfrmRealMsg", "TfrmNote",
// "TfrmTSCustInfo".
TCustomForm* make_real_msg(TComponent* owner);
TCustomForm* make_note(TComponent* owner);
TCustomForm* make_cust_info(TComponent* owner);

}  // namespace misc
