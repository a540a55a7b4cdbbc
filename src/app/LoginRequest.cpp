// The first half of the OK button: the checks of the typed id and password,
// the login request and the sorting of its reply. A reply that carries a
// session goes on to the session start (LoginSession.cpp).
#include "app/Login.h"

#include "app/MainForm.h"
#include "app/ShellServices.h"
#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/WINURL.h"
#include "platform/Big5.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Forms.h"
#include "platform/SysUtils.h"

#include <chrono>

namespace app {
std::string new_uuid();
}  // namespace app

namespace {

GVar* gvar() { return MyGVar::instance(); }
std::string setting(const std::string& key) { return MyGVar::instance()->get(key); }

const char* const kInfo = "訊息視窗";

// Deployment values of the login request; the shipped settings DOMAIN and
// HOST name them, these stand in while a settings file leaves them out.
const char* const kDefaultDomain = "VANTORIA";
const char* const kDefaultHost = "VANTORIA-AP";

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

bool ascii_letter_or_digit(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

namespace app {

std::string login_web_root() {
    const std::string root = setting("WEB_ROOT");
    return root.empty() ? "VozOzar" : root;
}

std::string login_update_path() {
    const std::string configured = setting("UPD_PATH");
    if (!configured.empty()) return configured;
    // The program's upper-case file name, as start-up stores it.
    std::string exe = UpperCase(setting("APP_EXE_NAME"));
    if (exe.empty()) exe = UpperCase(ExtractFileName(platform::executable_path()));
    // "less its last four characters" is the Windows extension; a name
    // without one stays whole.
    const std::size_t dot = exe.rfind('.');
    if (dot != std::string::npos && exe.size() >= 4 && dot == exe.size() - 4) exe = exe.substr(0, dot);
    return "\\Update\\" + exe + "\\";
}

std::string login_body(const std::string& branch, const std::string& login_id, const std::string& digest,
                       const std::string& domain, const std::string& host, const std::string& update_path, bool forced,
                       const std::string& code, const std::string& uuid) {
    // Every value is percent-encoded, so that no value can add a field.
    auto enc = [](const std::string& v) { return WINURL::url_encode(v); };
    return "=svcType=AP&BRANCHID=" + enc(branch) + "&VTMID=" + enc(UpperCase(login_id)) + "&PASSWORD=" + enc(digest) +
           "&DOMAIN=" + enc(domain) + "&HOST=" + enc(host) + "&UPDPATH=" + enc(update_path) +
           (forced ? "&PROGID=IND_NEW&login_flag=FORCE" : "&PROGID=IND_NEW") + "&tcode=" + enc(code) +
           "&uuid=" + enc(uuid);
}

std::string agent_login_id(const std::string& typed) {
    const std::string padded = "100000" + typed;
    return "Z" + padded.substr(padded.size() - 5);
}

}  // namespace app

void TfrmLogin::give_control_back(TWinControl* focus_to) {
    set_inputs_enabled(true);
    if (focus_to) focus_to->SetFocus();
    Screen->setCursor(crDefault);
}

void TfrmLogin::abandon(const std::string& login_id, const std::string& message, int icon) {
    if (!message.empty()) MessageBox(this, message, kInfo, MB_OK | MB_TOPMOST | (icon ? icon : MB_ICONINFORMATION));
    report_login("", false, UpperCase(login_id));
}

bool TfrmLogin::prepare_login(LoginInput& in) {
    butOK->setEnabled(false);
    Screen->setCursor(crHourGlass);
    edtUID->setEnabled(false);
    edtPWD->setEnabled(false);

    in.domain = setting("DOMAIN");
    if (in.domain.empty()) in.domain = kDefaultDomain;
    in.host = setting("HOST");
    if (in.host.empty()) in.host = kDefaultHost;
    in.web_root = app::login_web_root();
    in.update_path = app::login_update_path();

    edtPWD->setText(trim_blanks(edtPWD->Text()));
    in.password = edtPWD->Text();
    in.typed_id = id_masked ? setting("REAL_UUID") : UpperCase(trim_blanks(edtUID->Text()));

    if (in.typed_id.empty()) {
        give_control_back(edtUID);
        show_status("請輸入 [身分證] !");
        return false;
    }
    if (in.password.empty()) {
        give_control_back(edtPWD);
        show_status("請輸入 [密碼] !");
        return false;
    }

    const bool agent = app_style == "AGENT";
    in.login_id = agent ? app::agent_login_id(in.typed_id) : in.typed_id;
    in.branch = cbxBr->Text().substr(0, 4);
    // Ten Big5 bytes beginning with anything but an ASCII letter or digit
    // cannot be an identity number (a Chinese character takes two bytes).
    const bool well_formed = agent ? !in.typed_id.empty()
                                   : platform::big5_width(in.typed_id) != 10 ||
                                             ascii_letter_or_digit(static_cast<unsigned char>(in.typed_id[0]));

    chkRecID->setEnabled(false);
    // The remembered id is often the customer's identity number.
    write_file_text("ini/uid.ini", chkRecID->Checked() ? "UUID=" + in.typed_id : "UUID=", 2);
    if (chkRecID->Checked()) write_file_text("ini/bri.ini", std::to_string(cbxBr->ItemIndex()), 0);
    chkRecID->setEnabled(true);
    gvar()->set("UID", UpperCase(in.login_id));

    if (!well_formed) {
        give_control_back(edtUID);
        show_status("[身分證] 輸入錯誤 !");
        return false;
    }
    in.digest = WINURL::md5_hex(in.password);
    show_status("登入中...");
    if (main_form && main_form->StatusBar1) main_form->StatusBar1->setSimpleText("登入中...");
    return true;
}

std::string TfrmLogin::post_login(const LoginInput& in, bool forced) {
    const std::string uuid = app::new_uuid();
    const std::string date = MyDiffDT::instance()->format_time(2);
    const std::string code = WINURL::md5_hex(uuid + date + UpperCase(in.login_id));
    const std::string body =
            app::login_body(in.branch, in.login_id, in.digest, in.domain, in.host, in.update_path, forced, code, uuid);
    const auto started = std::chrono::steady_clock::now();
    WINURL web;
    std::string reply = web.send_post("/" + in.web_root + "/Logon/CustomerLogin.aspx", body, "");
    web_wait_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    ++web_posts;
    return reply;
}

// Rows 12 to 17 of the first reply. True when the login goes on (reply
// then holds the reply to hand on); false when it ended here.
bool TfrmLogin::sort_first_reply(const LoginInput& in, std::string& reply) {
    if (reply.empty()) {
        abandon(in.login_id, "登入失敗! 請檢查網路連線是否有誤 .");
        return false;
    }
    if (reply.compare(0, 2, "<!") == 0 || contains(reply, "Server Application Error")) {
        abandon(in.login_id, "伺服器有誤 !");
        return false;
    }
    const bool agent = app_style == "AGENT";
    gvar()->set("FORCE_CH_PWD", !agent && in.password == UpperCase(in.login_id) ? "1" : "0");
    if (contains(reply, "重複登入")) {
        forced_login(in, reply);
        return !reply.empty();
    }
    if (contains(reply, "鎖定")) {
        show_status("");
        butExit->setEnabled(true);
        abandon(in.login_id, "[該帳號已鎖定(密碼錯誤 3 次), 請洽券商櫃檯!! 造成不便, 敬請見諒!!]");
        return false;
    }
    if (contains(reply, "不提供營業員交易")) {
        show_status("");
        butOK->setEnabled(true);
        butExit->setEnabled(true);
        abandon(in.login_id, "[該網段目前不提供營業員交易系統!! 造成不便, 敬請見諒!!]");
        return false;
    }
    return true;
}

void TfrmLogin::forced_login(const LoginInput& in, std::string& reply) {
    show_status("");
    gvar()->set("FORCE_O", "Y");
    show_status("強迫登入中...(WEB)");
    reply = post_login(in, true);
    show_status("強迫登入中...(WEB)");
    // The forced reply is judged like the first one where it cannot carry a
    // session at all: empty, or the server's own error page.
    if (reply.empty()) {
        abandon(in.login_id, "登入失敗! 請檢查網路連線是否有誤 .");
    } else if (reply.compare(0, 2, "<!") == 0 || contains(reply, "Server Application Error")) {
        abandon(in.login_id, "伺服器有誤 !");
        reply.clear();
    }
}

void TfrmLogin::hand_reply_on(const LoginInput& in, const std::string& reply) {
    gvar()->set("PASSWD_ENC", in.digest);
    const bool session = main_form && main_form->deal_login_data(reply);
    if (session) {
        start_session(in);
        return;
    }
    if (contains(reply, "初始密碼")) {
        std::string shown = reply;
        std::string first;
        const std::size_t end = reply.find('\n');
        if (end != std::string::npos) {
            first = reply.substr(0, end);
            if (!first.empty() && first.back() == '\r') first.pop_back();
            shown = reply.substr(end + 1);
        }
        MessageBox(this, shown, kInfo, MB_OK | MB_TOPMOST | MB_ICONINFORMATION);
        if (!first.empty()) {
            gvar()->set("BRANCHID", first.size() >= 12 ? first.substr(11, 4) : "");
            gvar()->set("login_id", first.size() >= 16 ? first.substr(15, 6) : "");
            if (app::shell_windows().change_password)
                app::shell_windows().change_password("LOGIN", 1, setting("PASSWD_ENC"));
        }
        report_login("INIT_PWD", false, UpperCase(in.login_id));
        return;
    }
    if (contains(reply, "密碼錯誤")) {
        show_status("");
        MessageBox(this, reply, kInfo, MB_OK | MB_TOPMOST | MB_ICONINFORMATION);
        edtUID->setEnabled(true);
        edtPWD->setEnabled(true);
        edtPWD->SetFocus();
        edtPWD->SelectAll();
        butOK->setEnabled(true);
        butExit->setEnabled(true);
        Screen->setCursor(crDefault);
        return;
    }
    if (main_form && main_form->StatusBar1) main_form->StatusBar1->setSimpleText(reply);
    MessageBox(this, reply, kInfo, MB_OK | MB_TOPMOST | MB_ICONERROR);
    give_control_back(edtUID);
    show_status(reply);
}

void TfrmLogin::butOKClick(TObject*) {
    web_wait_ms = 0;
    web_posts = 0;
    link_wait_ms = 0;
    LoginInput in;
    if (!prepare_login(in)) return;
    login_id_ = in.login_id;

    gvar()->set("HTTP_SHOW_MSG", "Y");
    std::string reply = post_login(in, false);
    gvar()->set("HTTP_SHOW_MSG", "");
    if (contains(reply, "exception"))
        MessageBox(nullptr, "登入發生錯誤 : " + reply, "登入錯誤", MB_OK | MB_TOPMOST | MB_ICONERROR);

    if (!sort_first_reply(in, reply)) return;
    hand_reply_on(in, reply);
}
