/*
 * Hands the form factory a creator for each of three content forms, keyed by id, and offers plain
 * functions that build three dialogs directly. TfrmNote can be reached both ways.
 */
#include "misc/SessionForms.h"

#include "forms/FormCreator.h"
#include "misc/Notices.h"
#include "misc/TfrmNote.h"
#include "misc/TfrmSTKNEWS.h"
#include "misc/TfrmTSCustInfo.h"

using forms::creator;

namespace misc {

void register_session_forms() {
    FormFactory* f = MyFormFactory::instance();
    f->register_form(4101, creator<TfrmSTKNEWS>(), "新聞", "STKNEWS");
    f->register_form(9906, creator<TfrmMsgNotify>(), "訊息", "MsgNotify");
    f->register_form(9971, creator<TfrmNote>(), "關於", "Note");
}

TCustomForm* make_real_msg(TComponent* owner) { return NewForm<TfrmRealMsg>(owner, nullptr); }
TCustomForm* make_note(TComponent* owner) { return NewForm<TfrmNote>(owner, nullptr); }
TCustomForm* make_cust_info(TComponent* owner) { return NewForm<TfrmTSCustInfo>(owner, nullptr); }

}  // namespace misc
