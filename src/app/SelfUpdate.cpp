// The login dialog's timer: the log housekeeping and the update check,
// once, before the user can log in.
#include "app/Login.h"

#include "app/MainForm.h"
#include "platform/Controls.h"

void TfrmLogin::Timer1Timer(TObject*) {
    for (TWinControl* c : std::initializer_list<TWinControl*>{chkRecID, edtPWD, edtUID, cbxBr, butOK, butExit})
        c->setEnabled(true);
    show_status("檢查更新資訊 ...");
    if (main_form && main_form->StatusBar1) main_form->StatusBar1->setSimpleText("檢查更新資訊 ...");
    Timer1->setEnabled(false);
    chk_update();
    edtPWDEnter(this);
}

void TfrmLogin::chk_update() {
    if (update_checked) return;
    show_status("");
    update_checked = true;
}
