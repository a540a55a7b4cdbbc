#pragma once
// The password change dialog: the customer changes the login password or
// the certificate password kept by the web service. The new password is
// checked on the spot, sent as its digest (never in clear) to
// Agent/setPassword.aspx, and on success its digest replaces PASSWD_ENC or
// CA_PASSWD_ENC for the rest of the session. Created per use with the
// application as owner, shown modally; it frees itself when closed.
#include <string>
#include <vector>

#include "platform/ComCtrls.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"

class TfrmPWD : public TForm {
    VCL_CLASS(TfrmPWD, TForm)
public:
    explicit TfrmPWD(TComponent* owner);

    // kind "LOGIN" or "CA"; forced when the change was demanded (after
    // login, initial password); encoded: the digest the typed old password
    // must match. Appends " (登入) " or " (憑證) " to the caption.
    void set_pwd_type(const std::string& kind, bool forced, const std::string& encoded);

    const std::string& pwd_type() const { return pwd_type_; }
    bool is_forced() const { return is_forced_; }

    TLabeledEdit* ledOriPWD;
    TLabeledEdit* ledNewPWD;
    TLabeledEdit* ledCnfPWD;
    TButton* btnOK;
    TButton* btnExit;
    TButton* btnShowPWD;
    TStatusBar* StatusBar1;
    TMemo* Memo1;

    // Ten pauses of this many ms after an empty reply (tests shorten it).
    int retry_pause_ms = 30;

private:
    void btnOKClick(TObject* sender);
    void btnExitClick(TObject* sender);
    void btnShowPWDClick(TObject* sender);
    bool input_passes_checks();
    std::string request_body() const;
    std::string exchange(const std::string& page, const std::string& body);
    void take_reply(const std::string& reply);

    std::string pwd_type_;
    bool is_forced_ = false;
    std::string pwd_enc_;
};

namespace misc {

// A failed check of the typed passwords: its message and whether the focus
// goes to the old password's edit (else the new one's).
struct PasswordProblem {
    std::string message;
    bool at_old = false;
};

// The problems of the typed passwords in the order the dialog reports them;
// empty when the change may be sent. After the first failure the later
// checks are skipped, except the character scan, whose message is also
// given. Lengths count Big5 bytes, as the server does.
std::vector<PasswordProblem> check_new_password(const std::string& old_password, const std::string& new_password,
                                                const std::string& confirmation, const std::string& stored_digest);

// Opens the dialog as the menus and the login do: owned by the application,
// captioned "密碼變更", set_pwd_type (kind, forced, encoded), modal.
void change_password(const std::string& kind, bool forced, const std::string& encoded);

}  // namespace misc
