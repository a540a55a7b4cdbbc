#include "misc/TfrmPWD.h"

#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/WINURL.h"
#include "platform/Big5.h"
#include "platform/Dialogs.h"
#include "platform/SysUtils.h"
#include "platform/Threads.h"
#include "trade/OrderInterface.h"

namespace {

const char* kInfo = "訊息視窗";

bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

std::string setting(const char* key) { return MyGVar::instance()->get(key); }

const char* const kAdvice[] = {
        "密碼設定注意事項：",
        "a.設定長度為6～20位英數字組合，英文大小寫視為不同字",
        "b.不可設定特殊符號(如/，；\\等)或空白",
        "c.請使用半形之英數字設定",
        "d.請勿使用與個人相關之資料或懶人密碼(例如：生日/",
        "  身份證字號/聯絡電話或連續/連號數字….等)",
        "e.建議您養成定期更改交易密碼的習慣，以增加您交易的安全性",
};

}  // namespace

namespace misc {

std::vector<PasswordProblem> check_new_password(const std::string& old_password, const std::string& new_password,
                                                const std::string& confirmation, const std::string& stored_digest) {
    std::vector<PasswordProblem> problems;
    if (WINURL::md5_hex(old_password) != stored_digest) {
        problems.push_back({"[舊密碼] 不正確 !", true});
    } else {
        const std::size_t length = platform::big5_width(new_password);
        const char* failed = nullptr;
        if (new_password != confirmation)
            failed = "新密碼2次不同，請重新輸入 !";
        else if (new_password == old_password)
            failed = "舊密碼與新密碼相同，請重新輸入 !";
        else if (length < 6)
            failed = "密碼輸入至少 6 碼 !";
        else if (length > 20)
            failed = "密碼輸入至多 20 碼 !";
        if (failed) problems.push_back({failed, false});
    }
    // The scan runs whatever failed before it; it stops at the first byte
    // that is neither a digit nor a Latin letter (a multi-byte character
    // stops it at its first byte).
    bool digit = false;
    bool letter = false;
    bool other = false;
    for (unsigned char c : new_password) {
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            letter = true;
        } else {
            other = true;
            break;
        }
    }
    if (other) {
        problems.push_back({"密碼必須輸入英數字組合 ! \n(輸入非英數字元)", false});
        return problems;
    }
    if (!problems.empty()) return problems;
    if (!digit)
        problems.push_back({"密碼必須輸入英數字組合 !\n(輸入都是英文字)", false});
    else if (!letter)
        problems.push_back({"密碼必須輸入英數字組合 !\n(輸入都是數字)", false});
    return problems;
}

void change_password(const std::string& kind, bool forced, const std::string& encoded) {
    auto* dialog = new TfrmPWD(Application);
    dialog->setCaption("密碼變更");
    dialog->set_pwd_type(kind, forced, encoded);
    dialog->ShowModal();
}

}  // namespace misc

TfrmPWD::TfrmPWD(TComponent* owner) : TForm(owner) {
    setName("frmPWD");
    setBorderStyle(bsSingle);
    setBorderIcons(TBorderIcons() << biSystemMenu);
    setPosition(poMainFormCenter);
    setClientWidth(420);
    setClientHeight(300);

    auto edit = [this](const char* name, const char* label, int top) {
        auto* e = new TLabeledEdit(this);
        e->setName(name);
        e->setLabelPosition(lpLeft);
        e->EditLabel()->setCaption(label);
        e->setParent(this);
        e->SetBounds(90, top, 170, 24);
        e->setPasswordChar(L'*');
        // Passwords are typed in half-width letters and digits only.
        e->setImeMode(imDisable);
        return e;
    };
    auto button = [this](const char* name, const char* caption, int top) {
        auto* b = new TButton(this);
        b->setName(name);
        b->setCaption(caption);
        b->setParent(this);
        b->SetBounds(300, top, 100, 28);
        return b;
    };
    ledOriPWD = edit("ledOriPWD", "舊密碼", 14);
    ledNewPWD = edit("ledNewPWD", "新密碼", 48);
    ledNewPWD->setMaxLength(20);
    ledCnfPWD = edit("ledCnfPWD", "密碼確認", 82);
    ledCnfPWD->setMaxLength(20);
    btnOK = button("btnOK", "確定", 12);
    btnExit = button("btnExit", "離開", 46);
    btnShowPWD = button("btnShowPWD", "顯示密碼", 80);

    StatusBar1 = new TStatusBar(this);
    StatusBar1->setName("StatusBar1");
    StatusBar1->setParent(this);
    StatusBar1->setSimplePanel(true);
    StatusBar1->setAlign(alBottom);
    Memo1 = new TMemo(this);
    Memo1->setName("Memo1");
    Memo1->setParent(this);
    Memo1->setReadOnly(true);
    Memo1->setBorderStyle(bsNone);
    Memo1->setColor(clBtnFace);
    Memo1->setTabStop(false);
    Memo1->SetBounds(0, 120, 420, 150);
    Memo1->setAlign(alBottom);
    for (const char* line : kAdvice) Memo1->Lines()->Add(line);

    int order = 0;
    for (TWinControl* c :
         std::initializer_list<TWinControl*>{ledOriPWD, ledNewPWD, ledCnfPWD, btnOK, btnExit, btnShowPWD})
        c->setTabOrder(order++);
    btnOK->OnClick = [this](TObject* s) { btnOKClick(s); };
    btnExit->OnClick = [this](TObject* s) { btnExitClick(s); };
    btnShowPWD->OnClick = [this](TObject* s) { btnShowPWDClick(s); };
    OnClose = [](TObject*, TCloseAction& action) { action = caFree; };
}

void TfrmPWD::set_pwd_type(const std::string& kind, bool forced, const std::string& encoded) {
    pwd_type_ = kind;
    is_forced_ = forced;
    pwd_enc_ = encoded;
    if (kind == "LOGIN")
        setCaption(Caption() + " (登入) ");
    else if (kind == "CA")
        setCaption(Caption() + " (憑證) ");
}

bool TfrmPWD::input_passes_checks() {
    const auto problems = misc::check_new_password(ledOriPWD->Text(), ledNewPWD->Text(), ledCnfPWD->Text(), pwd_enc_);
    for (const misc::PasswordProblem& problem : problems) {
        MessageBox(this, problem.message, kInfo, MB_OK | MB_ICONERROR | MB_TOPMOST);
        TLabeledEdit* edit = problem.at_old ? ledOriPWD : ledNewPWD;
        if (edit->CanFocus()) edit->SetFocus();
        edit->setSelStart(0);
        edit->setSelLength(static_cast<int>(edit->Text().size()));
    }
    return problems.empty();
}

std::string TfrmPWD::request_body() const {
    const std::string uuid = MyOrderInterface::instance()->get_uuid();
    const std::string date = MyDiffDT::instance()->format_time(2);
    const std::string ticket = setting("Ticket");
    const std::pair<const char*, std::string> fields[] = {
            {"branchid", setting("BRANCHID")},
            {"agent_id", setting("login_id")},
            {"new_password", WINURL::md5_hex(ledNewPWD->Text())},
            {"passwd_type", pwd_type_ == "CA" ? "CA" : "AP"},
            {"tcode", WINURL::md5_hex(uuid + date + ticket)},
            {"uuid", uuid},
            {"ticket", ticket},
    };
    // Every value is percent-encoded, so that a value holding "&" or "="
    // (the session's own settings included) cannot add or change a field.
    std::string body = "=svcType=AP";
    for (const auto& [name, value] : fields) body += std::string("&") + name + "=" + WINURL::url_encode(value);
    return body;
}

std::string TfrmPWD::exchange(const std::string& page, const std::string& body) {
    WINURL web;
    std::string reply;
    for (int attempt = 0; attempt < 3; ++attempt) {
        reply = web.send_post(page, body, "");
        if (contains(reply, "</l>")) reply = get_tag_text(reply, "<l>");
        if (!reply.empty()) break;
        for (int pause = 0; pause < 10; ++pause) Sleep(static_cast<unsigned>(retry_pause_ms));
    }
    return reply;
}

void TfrmPWD::btnOKClick(TObject*) {
    if (!input_passes_checks()) return;
    std::string root = setting("WEB_ROOT");
    if (root.empty()) root = "VozOzar";
    const std::string body = request_body();
    StatusBar1->setSimpleText("密碼變更中 ..");
    btnOK->setEnabled(false);
    btnExit->setEnabled(false);
    // Painted now: the exchange holds the GUI thread until it ends, and
    // nothing else may run meanwhile (a close would free the dialog).
    StatusBar1->Repaint();
    take_reply(exchange("/" + root + "/Agent/setPassword.aspx", body));
}

void TfrmPWD::take_reply(const std::string& reply) {
    // After any outcome only leaving is offered; a new try needs a new dialog.
    btnExit->setEnabled(true);
    if (!contains(reply, "成")) {
        StatusBar1->setSimpleText(std::string(contains(reply, "失敗") ? "密碼變更(失敗) : " : "密碼變更(其他錯誤) : ") +
                                  reply);
        return;
    }
    StatusBar1->setSimpleText("密碼變更 : 成功 !");
    GVar* vars = MyGVar::instance();
    vars->set(pwd_type_ == "CA" ? "CA_PASSWD_ENC" : "PASSWD_ENC", WINURL::md5_hex(ledNewPWD->Text()));
    if (vars->get("FORCE_CH_PWD") == "1") vars->set("FORCE_CH_PWD", "100");
    MessageBox(this, "密碼變更成功 !", kInfo, MB_OK | MB_ICONINFORMATION | MB_TOPMOST);
    setModalResult(mrOk);
}

void TfrmPWD::btnExitClick(TObject*) { Close(); }

void TfrmPWD::btnShowPWDClick(TObject*) {
    const bool show = btnShowPWD->Caption() == "顯示密碼";
    for (TLabeledEdit* edit : {ledOriPWD, ledNewPWD, ledCnfPWD}) edit->setPasswordChar(show ? 0 : L'*');
    btnShowPWD->setCaption(show ? "隱藏密碼" : "顯示密碼");
}
