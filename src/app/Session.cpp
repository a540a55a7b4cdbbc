// The end of a login: the session set-up, the login reply into the
// settings, and the certificate and birth-date checks.
#include "app/CertTool.h"
#include "app/MainForm.h"
#include "app/PanelManager.h"
#include "app/ShellServices.h"
#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/Hooks.h"
#include "core/WINURL.h"
#include "forms/FormFactory.h"
#include "forms/FormManager.h"
#include "forms/ShellLink.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/System.h"
#include "platform/TrustedSettings.h"
#include "quote/RtTick.h"
#include "stores/RtMsg.h"
#include "stores/StockGroup.h"
#include "trade/TDay.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

GVar* gvar() { return MyGVar::instance(); }
std::string setting(const std::string& key) { return MyGVar::instance()->get(key); }

// Characters [from, from + count) of the text, 1-based as the login texts count,
// and never past its end.
std::string chars(const std::string& text, std::size_t from, std::size_t count) {
    if (from == 0 || from > text.size()) return {};
    return text.substr(from - 1, count);
}

}  // namespace

namespace app {
std::string new_uuid();
}  // namespace app

// ---------------------------------------------------------------- do_login

void TfrmMain::do_login(const std::string& reason, bool success, const std::string&) {
    const std::string day = MyDiffDT::instance()->format_time(12, local_clock());
    const std::string daemon = "log/" + day + "_Daemon.log";
    const std::string debug = "log/" + day + "_DEBUG.log";
    logged_in = success;
    if (mWindow && setting("RIGHT_POP") != "Y") mWindow->setVisible(false);
    rotate_time = setting("ROTATE_TIME");

    if (success) {
        session_setup(daemon, debug);
        return;
    }

    Application->ProcessMessages();
    pause(10, 20);
    RzTrayIcon1->setEnabled(false);
    Application->ProcessMessages();
    if (reason == "INIT_PWD") {
        write_restart_marker_and_wait("log/update_file.log");
        if (start_next_copy)
            start_next_copy();
        else
            safeExec(std::vector<std::string>{platform::executable_path()});
    }
    close_state = 6;
    TCloseAction action = caNone;
    FormClose(this, action);
}

void TfrmMain::session_setup(const std::string& daemon, const std::string& debug) {
    (void)debug;
    const std::string timing_path =
            platform::path_under_base("log/" + MyDiffDT::instance()->format_time(12, local_clock()) + "_main_time.log");
    main_fh = ::open(timing_path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (main_fh < 0) main_fh = -11;
    if (main_fh >= 0)
        timing_step("\n" + FormatDateTime("yyyy/mm/dd", local_clock()) + " " + local_time_text() +
                    " ========= begin ============= \n");

    trade_date = MyTDay::instance()->get_value("t_date");
    auto hide_login = [&](const std::string& failure_line) {
        try {
            if (frmLogin && frmLogin->Visible()) {
                frmLogin->SendToBack();
                frmLogin->Hide();
            }
        } catch (...) {
            write_file_text(daemon, failure_line, 1);
        }
        Application->ProcessMessages();
    };
    hide_login("do_login:: frmLogin->Hide() ... try..catch\r\n");
    timing(" 1 ....\n");

    const std::string server = server_text();
    gvar()->set("LOGIN_TIME", server.substr(11, 8));
    gvar()->set("LOGIN_DAY", server.substr(0, 10));
    timing(" 2 ....\n");

    setEnabled(true);
    Screen->setCursor(crHourGlass);
    init_panel_menu();
    try {
        chk_menuitem_permission();
    } catch (...) {
        write_file_text(daemon, "chk_menuitem_permission ... try...catch\r\n", 1);
    }
    timing(" 3 ....\n");

    hide_login("do_login:: frmLogin->Hide()..1 ... try..catch\r\n");
    timing(" 4 ....\n");

    StatusBar1->setSimpleText("載入版面設定中 ...");
    try {
        MyPanelManager::instance()->init_load_Panel();
        last_page_index = 0;
    } catch (...) {
        write_file_text(daemon, "init_load_Panel ... try...catch\r\n", 1);
    }
    // Lets the pages paint before the cursor comes back; no sleep needed.
    Application->ProcessMessages();
    Screen->setCursor(crDefault);
    StatusBar1->setVisible(false);
    timing(" 5 ....\n");

    if (setting("FORCE_CH_PWD") == "1") {
        if (app::shell_windows().change_password)
            app::shell_windows().change_password("LOGIN", 1, setting("PASSWD_ENC"));
        if (setting("FORCE_CH_PWD") != "100") {
            // A refused forced change ends the set-up here: logout and restart.
            close_state = 8888;
            gvar()->set("IS_ROTATE", "8888");
            TCloseAction action = caNone;
            FormClose(this, action);
            timing(" 6 ....\n");
            return;
        }
    }
    timing(" 6 ....\n");
    Application->ProcessMessages();

    check_cert_and_birthday();
    timing(" 7 ....\n");

    try {
        if (PageControl1->AdvPageCount() > 0 && PageControl1->ActivePage() && forms::shell().focus_first_control &&
            forms::shell().page) {
            forms::shell().focus_first_control(forms::shell().page(PageControl1->ActivePageIndex()));
        }
    } catch (...) {
        write_file_text(daemon, "find_xPanel_and_focus_panel ... try..catch \r\n", 1);
    }
    timing(" 8 ....\n");

    Timer1->setEnabled(false);
    Timer1->setInterval(1000);
    Timer1->setEnabled(true);
    login_done = true;
    stamp_passed_events();

    const int notice_id = MyFormFactory::instance()->get_id("MsgNotify");
    if (notice_id != -1) {
        if (LumoraForm* notice = MyFormManager::instance()->reg(notice_id, nullptr)) notice->set_Data("");
    }
    timing(" 9 .... Subscribe_Stock (login)....\n");

    RtTick* tick = MyRtTick::instance();
    tick->canSubScribe = 1;
    tick->subscribe(0, "", "");
    const std::string futures = MyStockGroup::instance()->get_stock_data("FUR-Z");
    const std::size_t at = futures.find("TXF");
    if (at != std::string::npos) {
        const std::string contract = futures.substr(at, 5);
        if (!contract.empty()) tick->get_Storage(contract);
    }
    const std::string local = local_time_text();
    int minutes = to_int_trim(local.substr(0, 2)) * 60 + to_int_trim(local.substr(3, 2));
    if (to_int_trim(local.substr(6, 2)) > 50) ++minutes;
    tick->adjustMin = minutes;
    timing(" 10 ...., updateT= " + std::to_string(minutes) + "\n");
}

void TfrmMain::write_restart_marker_and_wait(const std::string& log_path) {
    write_file_text("ini/update.ini", "111", 0);
    // At least five rounds; a marker that cannot be written ends the wait
    // after 5 s.
    for (int round = 0; round < 25; ++round) {
        pause(1, 200);
        write_file_text(log_path, "cntA= " + std::to_string(round) + "\r\n", 1);
        if (round >= 4 && FileExists(platform::path_under_base("ini/update.ini"))) break;
    }
}

// ---------------------------------------------------------------- login reply

bool TfrmMain::deal_login_data(const std::string& reply) {
    const std::string daemon = "log/" + MyDiffDT::instance()->format_time(12, local_clock()) + "_Daemon.log";
    const std::string update_log = "log/" + MyDiffDT::instance()->format_time(12, local_clock()) + "_update_file.log";
    const std::string stamp = FormatDateTime("yyyy/mm/dd", local_clock()) + " " + local_time_text();
    write_file_text(daemon, stamp + " ==== Main :: deal_login_data .......r\n", 1);
    gvar()->set("IS_ROTATE", "C");
    const bool agent = UpperCase(setting("APP_STYLE")) == "AGENT";

    bool ticket_stored = false;
    SplitListPtr lines = split_to_list(reply, "\n");
    const std::size_t line_count = lines ? lines->size() : 0;
    if (line_count >= 3 && (*lines)[2].compare(0, 1, "[") != 0) {
        SplitListPtr l3 = split_to_list((*lines)[2], ";");
        const std::string field4 = l3 && l3->size() >= 4 ? (*l3)[3] : "";
        if (agent) {
            if (l3 && l3->size() >= 4) {
                const std::string padded = "100000" + field4;
                const std::string account = "Z" + padded.substr(padded.size() - 5);
                for (const char* key : {"ID_C", "ACC", "login_id", "ID"}) gvar()->set(key, account);
            } else {
                for (const char* key : {"login_id", "ID", "ID_C"}) gvar()->set(key, "");
            }
            gvar()->set("BRANCHID", l3 && l3->size() >= 25 ? (*l3)[24] : "");
        } else if (l3 && l3->size() >= 4) {
            gvar()->set("ACC", field4);
            gvar()->set("BRANCHID", chars(field4, 12, 4));
            gvar()->set("login_id", chars(field4, 16, 6));
            gvar()->set("ID", chars(field4, 16, 6));
            gvar()->set("ID_C", chars(field4, 16, 6) + chars(field4, 11, 1));
        } else {
            for (const char* key : {"BRANCHID", "login_id", "ID", "ID_C"}) gvar()->set(key, "");
        }

        const std::string web_ip = setting("WEB_IP");
        gvar()->load_ini_files();
        if (setting("INFO_RECONN_TEST") == "Y")
            write_file_text(update_log, local_time_text() + " Main:login, ipStr= " + setting("INFO_IP") + " \r\n", 1);
        const std::string override_path = platform::path_under_base("ini/my_info_ip.ini");
        if (FileExists(override_path) &&
            FormatDateTime("yyyy/mm/dd", FileLastWrite(override_path)) != FormatDateTime("yyyy/mm/dd", local_clock())) {
            DeleteFile(override_path);
            write_file_text(daemon,
                            FormatDateTime("yyyy/mm/dd", local_clock()) + " " + local_time_text() +
                                    " Main :: delete file : my_info_ip.ini \r\n",
                            1);
        }
        if (!web_ip.empty()) gvar()->set("WEB_IP", web_ip);

        SplitListPtr l1 = split_to_list((*lines)[0], "\t");
        const std::size_t n = l1 ? l1->size() : 0;
        if (n >= 3) {
            gvar()->set("Ticket", (*l1)[0]);
            gvar()->set("today", MyDiffDT::instance()->format_time(11, local_clock()));
            ticket_stored = true;
        }
        if (n >= 4) gvar()->set("CA_IP", (*l1)[3]);
        if (n >= 5 && !(*l1)[4].empty()) gvar()->set("REPLY_IP", (*l1)[4]);
        if (n >= 6) gvar()->set("MCU_FLAG", (*l1)[5]);
        if (n >= 7) gvar()->set("BROKER_AD", (*l1)[6]);
        if (n >= 8) {
            write_file_text(daemon, "BASIC.DAT (time) => " + (*l1)[7] + "\r\n", 1);
            SplitListPtr basic = split_to_list((*l1)[7], ";");
            if (basic && basic->size() >= 3) {
                gvar()->set("BASIC_FILE", (*basic)[0]);
                gvar()->set("BASIC_DATE", (*basic)[1]);
                gvar()->set("BASIC_TIME", (*basic)[2]);
            }
        }
    }
    if (line_count >= 4) gvar()->set("CLIENT_IP", (*lines)[3]);
    if (line_count >= 5) gvar()->set("CHK_SIGN_URL", (*lines)[4]);
    // The reply holds the ticket and the account: logged only masked.
    if (!ticket_stored) write_file_text(daemon, "retStr = " + WINURL::mask_log_text(reply) + " \r\n", 1);
    write_file_text(daemon,
                    FormatDateTime("yyyy/mm/dd", local_clock()) + " " + local_time_text() +
                            " ==== Main :: deal_login_data ....... end \r\n\r\n",
                    1);
    return ticket_stored;
}

// ---------------------------------------------------------------- certificate check

void TfrmMain::check_cert_and_birthday() {
    const std::string day = MyDiffDT::instance()->format_time(12, local_clock());
    const std::string daemon = "log/" + day + "_Daemon.log";
    app::CertService& cert = app::cert_service();
    const std::string ca_ip = setting("CA_IP");
    const std::string style = setting("APP_STYLE");
    write_file_text(daemon, "SIGN_TEST=" + setting("SIGN_TEST") + ", CA_IP=" + ca_ip + ", appStyle= " + style + "\r\n",
                    1);
    if (ca_ip.empty()) return;
    if (UpperCase(style) == "AGENT" && setting("SIGN_TEST") != "Y") return;

    auto value = [&cert](const std::string& key) { return cert.get_value ? cert.get_value(key) : std::string(); };
    write_file_text(daemon, "queryCert .... st \r\n", 1);
    for (int round = 0; round < 3; ++round) {
        const int answered = cert.queryCert ? cert.queryCert() : 0;
        int evaluated = 0;
        if (answered >= 1) {
            evaluated = cert.chk_cert_status ? cert.chk_cert_status() : 0;
            timing(" checkCertStatus, okCnt= " + std::to_string(evaluated) + "\n");
        }
        const std::string message = value("cert_msg");
        write_file_text(daemon, "queryCert .... ed, msg= " + message + " \r\n", 1);
        if (evaluated != 0 || round == 2) break;
        if (::MessageBox(this, message + ", 是否重新查詢憑證狀態?", "憑證查詢 (憑證查詢異常將無法進行下單作業)",
                         MB_YESNO | MB_ICONQUESTION | MB_TOPMOST) != IDYES)
            break;
    }

    const std::string action = value("cert_action");
    const app::CertTool cert_tool = app::cert_tool();
    const std::string& tool = cert_tool.path;
    const bool tool_present = cert_tool.present;
    int code = 0;
    std::string prefix;
    if (action == "OK" || action == "RENEW") {
        if (cert.init_cgcapi) cert.init_cgcapi(cgCAPI.get(), setting("LOGIN_IDNO"));
        if (cert.cert_selected && cert.cert_selected()) {
            code = cert.sign_data ? cert.sign_data("TEST", false) : -1;
            prefix = "簽章失敗";
        } else {
            code = -1;
            prefix = "驗章失敗";
        }
        if (code != 0)
            write_file_text(daemon,
                            local_time_text() + " (cAct= " + action + ") ra_code= " + std::to_string(code) + " \r\n",
                            1);
    }

    const bool check_sign = setting("CHECK_SIGNCERT") == "Y";
    const std::string tnow = local_time_text();
    std::string prompt, page;
    bool usable = false;
    auto end_session = [](const std::string& message) {
        MyGVar::instance()->set("IS_ROTATE", "99");
        MyGVar::instance()->set("rotate_msg", message);
    };
    if (action == "APPLY") {
        if (check_sign) {
            end_session("登入帳號無有效憑證，請先申請憑證，才可以進行登入!");
            write_file_text(daemon,
                            tnow + " set IS_ROTATE = 99, 登入帳號無有效憑證，請先申請憑證，才可以進行登入! \r\n", 1);
        } else if (tool_present) {
            prompt = "登入帳號無有效憑證，是否開啟 [憑證管理程式] 進行申請作業?";
            write_file_text(
                    daemon,
                    tnow + " (CHECK_SIGNCERT <> Y), 登入帳號無有效憑證，是否開啟 [憑證管理程式] 進行申請作業\r\n", 1);
        } else {
            prompt = "登入帳號無有效憑證，是否連結至 [憑證中心] 進行申請作業?";
            page = setting("APPLY_URL");
            write_file_text(
                    daemon,
                    tnow + " (CHECK_SIGNCERT <> Y), 登入帳號無有效憑證，，是否連結至 [憑證中心] 進行申請作業\r\n", 1);
        }
    } else if ((action == "RENEW" || action == "OK") && code != 0) {
        if (check_sign)
            end_session(prefix + "，請檢查憑證是否正確匯入本機，才可以進行登入!");
        else if (tool_present)
            prompt = prefix + "，請檢查憑證是否正確匯入本機，是否開啟 [憑證管理程式]?";
        else {
            prompt = prefix + "，請檢查憑證是否正確匯入本機，是否連結至 [憑證中心] ?";
            page = setting("CERT_URL");
        }
    } else if (action == "RENEW") {
        usable = true;
        if (tool_present)
            prompt = "憑證即將到期，是否開啟 [憑證管理程式] 進行展延作業?";
        else {
            prompt = "憑證即將到期，是否連結至 [憑證中心] 進行展延作業?";
            page = setting("RENEW_URL");
        }
    } else if (action == "OK") {
        usable = true;
    } else {
        if (check_sign)
            end_session("請先申請憑證並檢查憑證已正確匯入本機，才可以進行登入!");
        else if (tool_present)
            prompt = value("cert_msg") + "，是否開啟 [憑證管理程式]?";
        else {
            prompt = value("cert_msg") + "，是否連結至 [憑證中心] ? ";
            page = setting("CERT_URL");
        }
    }

    bool ask = false;
    if (!usable && setting("CHECK_BIRTHDAY") == "Y") {
        if (birthday_check()) {
            const std::string marker = read_file_text("ini/ask_cert.ini");
            if (trim_blanks(marker.substr(0, marker.find('\n'))) != "1") {
                ask = true;
                write_file_text("ini/ask_cert.ini", "1", 0);
            }
        } else {
            end_session("出生年月日驗證 : 失敗，\n\n請重新登入!");
        }
    } else if (usable) {
        ask = action == "RENEW";
    } else {
        ask = true;
    }

    if (!ask) return;
    if (!prompt.empty() && ::MessageBox(this, prompt, "憑證狀態", MB_YESNO | MB_ICONQUESTION | MB_TOPMOST) == IDYES) {
        if (tool_present) {
            for (int attempt = 0; attempt < 5; ++attempt) {
                write_file_text(daemon, " WinExec , fn = " + tool + ", start ... \r\n", 1);
                const bool started = safeExec(std::vector<std::string>{tool});
                write_file_text(daemon,
                                "WinExec , fn = " + tool + ", end ... ret= " + (started ? "1" : "0") +
                                        ", cnt= " + std::to_string(attempt) + " \r\n",
                                1);
                if (started) break;
                pause(10, 40);
            }
        } else {
            open_cert_page(page);
        }
    }
    write_file_text(daemon,
                    local_time_text() + " (isAskCertActFirst) .. showCertMsg= " + prompt + ", cAct= " + action + "\r\n",
                    1);
    if (usable) return;
    if (check_sign) {
        MyGVar::instance()->set("IS_ROTATE", "99");
        write_file_text(daemon, local_time_text() + " set IS_ROTATE = 99.. exit AP\r\n", 1);
    } else {
        write_file_text(daemon, local_time_text() + " CHECK_SIGNCERT <> Y  .... can use AP r\n", 1);
    }
}

void TfrmMain::open_cert_page(const std::string& page) {
    if (page.empty() || setting("ID_C").empty()) return;
    const std::string idno = setting("LOGIN_IDNO");
    const std::string uuid = app::new_uuid();
    const std::string code = WINURL::md5_hex(uuid + MyDiffDT::instance()->format_time(12, local_clock()) + idno);
    // The query always starts with "?", and every value is percent-encoded.
    std::string query = "?";
    if (!idno.empty()) query += "idno=" + WINURL::url_encode(idno) + "&";
    query += "tcode=" + WINURL::url_encode(code) + "&uuid=" + WINURL::url_encode(uuid);
    platform::open_document("https://" + setting("CA_IP") + page + query);
}

bool TfrmMain::birthday_check() {
    const std::string debug = "log/" + MyDiffDT::instance()->format_time(12, local_clock()) + "_DEBUG.log";
    std::string root = setting("WEB_ROOT");
    if (root.empty()) root = "VozOzar";
    bool passed = false;
    std::string last_message;
    for (int round = 1; round <= 4 && !passed; ++round) {
        const std::string entry = InputBox("請輸入生日 (西元年月日 yyyymmdd)", "", "");
        std::string message;
        if (entry.empty())
            message = "[輸入生日是空白的]";
        else if (entry.size() != 8)
            message = "[輸入生日錯誤 (yyyymmdd)]";
        else if (!is_digit_text(entry))
            message = "[輸入生日錯誤 (數字)]";
        if (!message.empty()) {
            write_file_text(
                    debug,
                    "CHECK_BIRTHDAY=Y (input err), msg= " + message + ", cnt= " + std::to_string(round) + " \r\n", 1);
            if (!(message == "[輸入生日是空白的]" && last_message == message))
                ::MessageBox(this, message, "出生年月日驗證", MB_OK | MB_ICONERROR | MB_TOPMOST);
            last_message = message;
            continue;
        }
        last_message.clear();
        const std::string body = "<r><sno></sno><svcType>AP</svcType><sid>" + stores::xml_escape(setting("Ticket")) +
                                 "</sid><birthday>" + entry + "</birthday><idno>" +
                                 stores::xml_escape(setting("LOGIN_IDNO")) + "</idno><clientip></clientip></r>";
        write_file_text(debug, local_time_text() + " = " + WINURL::mask_log_text(body) + "\r\n", 1);
        Screen->setCursor(crHourGlass);
        WINURL web;
        const std::string reply = web.send_post("/" + root + "/Agent/UserInfoVerify.aspx", body, "");
        write_file_text(debug, "ret = " + WINURL::mask_log_text(reply) + "\r\n", 1);
        Screen->setCursor(crDefault);
        if (reply.find("exception") != std::string::npos) continue;
        const std::size_t err = reply.find("errmsg=");
        if (err != std::string::npos) {
            const std::size_t end = reply.find("/>", err);
            if (end == std::string::npos) continue;
            const std::string shown = "[" + trim_blanks(reply.substr(err + 7, end - err - 7)) + "]";
            ::MessageBox(this, shown, "出生年月日驗證", MB_OK | MB_ICONERROR | MB_TOPMOST);
            if (shown.find("鎖定") != std::string::npos) break;
            continue;
        }
        passed = get_tag_text(reply, "<status>") == "1";
        ::MessageBox(this, passed ? "[成功]" : "[失敗]", "出生年月日驗證", MB_OK | MB_ICONERROR | MB_TOPMOST);
    }
    write_file_text(debug,
                    passed ? "CHECK_BIRTHDAY=Y, chkBD = true \r\n" : "CHECK_BIRTHDAY=Y, chkBD = false => exit \r\n", 1);
    return passed;
}
