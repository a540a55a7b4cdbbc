#pragma once
// The services that the main window calls through a seam rather than by
// name: the certificate utility (CertUtil, OrderInterface's certificate
// flag), the login dialog, the connection manager window, the password
// dialog and the layout dialog. Each member keeps the name of the operation
// it stands for; the code that builds the service installs it at start-up.
// While a member is unset the main window goes on as the comment says, so a
// session (or a test) can run without that service.
#include <functional>
#include <string>

class IFormBase;
class NameValue;
class TCGCAPI;
class TfrmMain;

namespace app {

struct CertService {
    // CertUtil::queryCert: identities that got an answer; unset: 0.
    std::function<int()> queryCert;
    // CertUtil::chk_cert_status: identities evaluated; unset: 0.
    std::function<int()> chk_cert_status;
    // CertUtil::get_value ("cert_msg", "cert_action", ...); unset: empty.
    std::function<std::string(const std::string& key)> get_value;
    // CertUtil::init_cgcapi (control, identity number): binds and searches.
    std::function<void(TCGCAPI* control, const std::string& idno)> init_cgcapi;
    // CertUtil::sign_data (text, show box): 0 on success; unset: -1.
    std::function<int(const std::string& text, bool show_box)> sign_data;
    // OrderInterface::cert_selected; unset: false.
    std::function<bool()> cert_selected;
};

struct ShellWindows {
    // Creates the login dialog TfrmLogin, hands it the main window
    // (TfrmLogin::set_main), stores it in frmLogin and shows it. Unset: no
    // dialog (tests call TfrmMain::do_login themselves).
    std::function<void(TfrmMain* main)> open_login;
    // The connection manager TfrmMsgList: finds the application's one
    // window or, with create, makes it; null when there is none.
    std::function<IFormBase*(bool create)> msg_list;
    // Shows it (when show), brings it to the front (when front) and moves it
    // back to left 350 when its left edge is negative (when fix_left).
    std::function<void(IFormBase* window, bool show, bool front, bool fix_left)> show_msg_list;
    // Hides it when visible.
    std::function<void(IFormBase* window)> hide_msg_list;
    // The password change dialog TfrmPWD, captioned "密碼變更", with
    // set_pwd_type ("LOGIN", 1, PASSWD_ENC), shown modally.
    std::function<void(const std::string& kind, int number, const std::string& passwd_enc)> change_password;
    // The layout maintenance dialog TfrmMtPanel in closing mode, captioned
    // "版面管理 (* 為目前使用)", shown modally with the main window set: the
    // answer Yes to the closing question. Installed at start-up; unset, the
    // program closes without it.
    std::function<void(TfrmMain* main)> layout_dialog;
    // TfrmMain::miUploadLogClick: opens the log upload dialog. Installed by
    // the log upload; the login dialog's button and the menu call it.
    std::function<void(TfrmMain* main)> upload_log;
};

// The reply link of RtReply (the reply wire client): RtReply::isConnected,
// RtReply::connect and, at shutdown, the reply daemon's fini and delete
// (true when there was a daemon). Unset: not connected, nothing to do.
struct ReplyService {
    std::function<bool()> isConnected;
    std::function<void()> connect;
    // RtReply::setIpPortId (address, port, id): stores them and connects.
    std::function<void(const std::string& address, int port, const std::string& id)> setIpPortId;
    std::function<bool()> has_daemon;
    std::function<bool()> finish_daemon;
};

CertService& cert_service();
// Installs the order book's reply link and the certificate utility behind
// these seams, and makes the main window the receiver of the reply link's
// status texts. The program entry calls it once the main window exists.
void install_service_defaults(IFormBase* main_window);
ReplyService& reply_service();
ShellWindows& shell_windows();

}  // namespace app
