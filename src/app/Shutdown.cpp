// Ending a session: logout at the web service, re-login as a restart of the
// program, the connection commands, and the ordered shutdown.
#include "Z/Daemon.h"
#include "Z/Threads.h"
#include "app/MainForm.h"
#include "app/PanelManager.h"
#include "app/ShellServices.h"
#include "app/UpdateList.h"
#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/WINURL.h"
#include "forms/FormFactory.h"
#include "forms/FormManager.h"
#include "platform/CGCAPI.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/System.h"
#include "quote/RtTick.h"
#include "trade/RtReply.h"

#include <ace/Reactor.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

namespace app {
std::string new_uuid();
}

namespace {

GVar* gvar() { return MyGVar::instance(); }
std::string setting(const std::string& key) { return MyGVar::instance()->get(key); }

}  // namespace

bool TfrmMain::safeExec(const std::vector<std::string>& argv, const std::string& working_dir) {
    return app::safe_exec(argv, local_clock(), working_dir);
}

bool TfrmMain::safeExec(const std::string& command_line) { return app::safe_exec(command_line, local_clock()); }

bool TfrmMain::safeExecSigned(const std::vector<std::string>& argv, const std::string& working_dir,
                              std::string* refusal) {
    const platform::RunResult run = app::safe_exec_signed(argv, local_clock(), working_dir);
    if (refusal) *refusal = run.refused ? run.error : std::string();
    return run.started;
}

// ---------------------------------------------------------------- logout

void TfrmMain::do_close(bool restart) {
    // The clock stops first: the message points below must not let a tick
    // run into a session that is being taken down.
    Timer1->setEnabled(false);
    MyRtTick::instance()->canSubScribe = 0;
    Hide();

    const std::string uid = setting("UID");
    std::string root = setting("WEB_ROOT");
    if (root.empty()) root = "VozOzar";
    if (!uid.empty() && setting("is_login") == "1") {
        const std::string uuid = app::new_uuid();
        const std::string code =
                WINURL::md5_hex(uuid + MyDiffDT::instance()->format_time(12, local_clock()) + UpperCase(uid));
        // Every value is percent-encoded, so a value cannot add fields.
        const std::string body =
                "=svcType=AP&BRANCHID=" + WINURL::url_encode(setting("BRANCHID")) +
                "&VTMID=" + WINURL::url_encode(uid) + "&PASSWORD=" + WINURL::url_encode(setting("PASSWD_ENC")) +
                "&UPDPATH=" + WINURL::url_encode(update_path()) + "&ticket=" + WINURL::url_encode(setting("Ticket")) +
                "&PROGID=IND_NEW&login_flag=LOGOUT&tcode=" + WINURL::url_encode(code) +
                "&uuid=" + WINURL::url_encode(uuid);
        StatusBar1->setSimpleText("登出中...(WEB)");
        gvar()->set("DEBUG", "");
        WINURL web;
        web.send_post("/" + root + "/Logon/CustomerLogin.aspx", body, "");
        StatusBar1->setSimpleText("登出中...(WEB)");
    }

    if (restart) {
        write_restart_marker_and_wait(daemon_log_path());
        if (start_next_copy)
            start_next_copy();
        else
            safeExec(std::vector<std::string>{platform::executable_path()});
    }

    Application->ProcessMessages();
    pause(10, 20);
    RzTrayIcon1->setEnabled(false);
    Application->ProcessMessages();

    bool error = false;
    try {
        daemon_log(local_time_text() + " 1. MyPanelManager::instance()->delete_all_Panel(false) ... \r\n");
        try {
            MyPanelManager::instance()->delete_all_Panel(false);
        } catch (...) {
            exception_log(local_time_text() + " delete_all_Panel catch ... \r\n");
            error = true;
        }
        MainMenu1->Items()->Clear();
        // Clear freed every item of the bar: nothing may reach them afterwards.
        forget_menu_items();
    } catch (...) {
        daemon_log(local_time_text() + " 6. do_close : catch ....  \r\n");
        daemon_log(local_time_text() +
                   (error ? " 6.1. catch  : error = TRUE   \r\n" : " 6.2. catch  : error = False \r\n"));
    }
}

void TfrmMain::miLogoutClick(TObject*) {
    close_state = 0;
    TCloseAction action = caNone;
    FormClose(this, action);
}

void TfrmMain::miReLoginClick(TObject*) {
    close_state = 8888;
    gvar()->set("IS_ROTATE", "8888");
    TCloseAction action = caNone;
    FormClose(this, action);
}

void TfrmMain::miReplyReConnClick(TObject*) {
    if (setting("INFO_RECONN_TEST") != "Y") return;
    main_msg->set("time", local_time_text());
    main_msg->set("data_type", "Main");
    main_msg->set("msg", "行情檢查異常, 請重新登入 !");
    show_msg_list(true, true, true, true);
}

void TfrmMain::miMConnClick(TObject*) {
    app::ShellWindows& w = app::shell_windows();
    frmMsgList = w.msg_list ? w.msg_list(true) : nullptr;
    if (frmMsgList && w.show_msg_list) w.show_msg_list(frmMsgList, true, true, true);
}

void TfrmMain::notify_order_forms(const std::string& data_type) {
    if (!main_msg) return;
    for (const char* name : {"TSFastOdrTab", "TSFastOdrRec", "TSRevOdrH"}) {
        const int id = MyFormFactory::instance()->get_id(name);
        if (id == -1) continue;
        int seq = -1;
        while (LumoraForm* form = MyFormManager::instance()->find_form(id, seq, true)) {
            main_msg->set("data_type", data_type);
            form->Update_Form(main_msg.get());
        }
    }
}

// ---------------------------------------------------------------- close

void TfrmMain::FormClose(TObject*, TCloseAction& Action) {
    logout_done = false;
    if (setting("IS_ROTATE") == "8888") {
        do_close(close_state == 8888);
        close_state = 7;
        logout_done = true;
    } else {
        if (logged_in && setting("IS_ROTATE") != "99" && setting("RIGHT_POP") == "Y") {
            close_state = ::MessageBox(this, "關閉系統, 是否儲存畫面 ?", "詢問視窗",
                                       MB_YESNOCANCEL | MB_ICONQUESTION | MB_TOPMOST);
        } else {
            close_state = 7;
        }
        if (close_state == IDYES && app::shell_windows().layout_dialog) app::shell_windows().layout_dialog(this);
    }
    if (close_state == 6 || close_state == 7) {
        if (!logout_done) do_close(false);
        logout_done = true;
        Action = caFree;
        Application->Terminate();
    } else if (close_state == 2) {
        if (!Visible()) Show();
        Action = caNone;
    }
}

void TfrmMain::FormDestroy(TObject*) {
    auto line = [this](const std::string& text) { daemon_log(local_time_text() + text + "\r\n"); };
    auto caught = [this](const std::string& text) { exception_log(local_time_text() + text + "\r\n"); };
    line(" 0.(FormDestroy) st ..... ");
    // The feed's and the reply link's notices already queued (or, when the
    // session was not ended, still coming) are delivered while the window's
    // parts go: a form's thread wait serves the event loop. They must find
    // no window rather than one half destroyed.
    MyRtTick::instance()->set_main_form(nullptr);
    MyRtReply::instance()->set_main_form(nullptr);
    if (cgCAPI) {
        line(" 4.(FormDestroy) cgCAPI ... delete ");
        cgCAPI.reset();
    }
    if (main_fh >= 0) {
        line(" 4.(FormDestroy) main_fh   ... close ");
        ::close(main_fh);
        main_fh = -1;
    }
    if (reactor_thr) {
        try {
            line(" 4.(FormDestroy) reactor_thr ... ");
            // The reactor's loop ends on stop; a handler that never returns
            // must not hold the shutdown, so the wait is bounded (5 s) and a
            // thread that does not end is left behind.
            auto done = std::make_shared<std::promise<void>>();
            std::future<void> ended = done->get_future();
            ReactorThread* thr = reactor_thr.release();
            std::thread([thr, done] {
                thr->stop();
                done->set_value();
            }).detach();
            line(" 4.1(FormDestroy) PrepareClose ... ");
            line(" 4.2(FormDestroy)  Terminate() ... ");
            const bool finished = ended.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
            line(" 4.3(FormDestroy)  WaitFor() ... ");
            if (app::startup_options().close_reactor && finished) ACE_Reactor::instance()->close();
            line(" 4.4(FormDestroy)  ACE_Reactor->close() ... ");
            if (finished) delete thr;
            line(" 4.5(FormDestroy)  delete reactor_thr ... ");
            line(" 4.6.(FormDestroy) reactor_thr = nil... ");
        } catch (...) {
            caught(" 4.(FormDestroy) reactor_thr->Terminate ... catch ");
        }
    }
    // The reply link goes with the window, also when the login that opened
    // it did not complete (a table that failed after the link was up):
    // left to the process's end, it would be closed, and would write its
    // log, while the program's statics go.
    try {
        app::ReplyService& reply = app::reply_service();
        if (reply.has_daemon && reply.has_daemon() && reply.finish_daemon) {
            line(" 1.(FormDestroy) reply_daemon fini=>delete ... ");
            reply.finish_daemon();
        }
    } catch (...) {
        caught(" 1.(FormDestroy) reply_daemon fini=>delete ...  catch ");
    }
    if (!logged_in) return;

    RtTick* tick = MyRtTick::instance();
    try {
        if (!tick->isConnected()) {
            line(" 2.(FormDestroy) info_daemon connected = false ");
        } else if (!tick->get_daemon()) {
            line(" 2.(FormDestroy) info_daemon == NULL ");
        } else {
            line(" 2.(FormDestroy) info_daemon reset ");
            tick->get_daemon()->stop();
        }
    } catch (...) {
        caught(" 2.(FormDestroy) info_daemon reset, thr terminate .... catch  ");
    }
    try {
        if (tick->get_daemon()) {
            line(" 3.(FormDestroy) info_daemon->fini , delete info_daemon ... ");
            tick->delete_daemon();
        }
    } catch (...) {
        caught(" 3.(FormDestroy) info_daemon->fini , delete info_daemon ... catch ");
    }
    if (end_process) end_process(0);
}
