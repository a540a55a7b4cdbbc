// The main timer: before login it opens the login dialog; after login it
// ticks once a second and runs the day's events on the server clock.
#include "app/MainForm.h"
#include "app/ShellServices.h"
#include "app/StoreSteps.h"
#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "quote/RtTick.h"

namespace {

GVar* gvar() { return MyGVar::instance(); }

}  // namespace

void TfrmMain::show_msg_list(bool show, bool front, bool fix_left, bool pass_msg) {
    app::ShellWindows& w = app::shell_windows();
    IFormBase* window = w.msg_list ? w.msg_list(true) : nullptr;
    frmMsgList = window;
    if (!window) return;
    if (w.show_msg_list) w.show_msg_list(window, show, front, false);
    if (pass_msg && main_msg) window->Update_Form(main_msg.get());
    if (fix_left && w.show_msg_list) w.show_msg_list(window, false, false, true);
}

void TfrmMain::forced_exit(const std::string& message, int state, const std::string& curT, bool day_start_line) {
    exit_forced = true;
    Timer1->setEnabled(false);
    ::MessageBox(this, message, "訊息視窗", MB_OK | MB_TOPMOST | MB_ICONINFORMATION);
    setEnabled(false);
    if (day_start_line)
        daemon_log("==>Main :: " + curT + " msg= " + message + " .... force exit \r\n" + "\n");
    else
        daemon_log(curT + " Main :: " + message + " .... force exit \r\n");
    close_state = state;
    gvar()->set("IS_ROTATE", "8888");
    TCloseAction action = caNone;
    FormClose(this, action);
}

void TfrmMain::forced_exit_99(const std::string& curT) {
    Timer1->setEnabled(false);
    if (exit_shown) return;
    exit_shown = true;
    const std::string message = gvar()->get("rotate_msg");
    if (!message.empty()) ::MessageBox(this, message, "訊息視窗", MB_OK | MB_TOPMOST | MB_ICONINFORMATION);
    setEnabled(false);
    daemon_log(curT + " Main :: IS_ROTATE = 99 .... force exit \r\n");
    close_state = to_int_trim(gvar()->get("ROTATE_ACT")) == 1 ? 8888 : 0;
    gvar()->set("IS_ROTATE", "8888");
    TCloseAction action = caNone;
    FormClose(this, action);
}

void TfrmMain::stamp_passed_events() {
    const std::string server = server_text();
    const std::string sdate = server.substr(0, 10);
    const std::string stime = server.size() >= 19 ? server.substr(11, 8) : "";
    // The login is the day's start; the events already past today are done.
    stamp_day_start = sdate;
    if (stime >= "08:29:55") stamp_pre_open = sdate;
    if (!b_et.empty() && stime >= b_et) stamp_close_time = sdate;
    if (stime >= "01:35:00") stamp_reply_force = sdate;
}

void TfrmMain::Timer1Timer(TObject*) {
    if (!login_done) {
        tick_before_login();
        return;
    }
    const std::string prefix = Application->Title() + "  ";
    const std::string curT = local_time_text();
    const std::string server = server_text();
    const std::string sdate = server.substr(0, 10);
    const std::string stime = server.size() >= 19 ? server.substr(11, 8) : "";
    const int seconds = to_int_trim(stime.size() >= 8 ? stime.substr(6, 2) : "");

    if (gvar()->get("IS_ROTATE") == "99") {
        forced_exit_99(curT);
        return;
    }
    if (stime >= "00:00:01" && stime < "00:00:10") gvar()->set("DO_ROTATE", "-2");

    if (!isDayAdd && stime >= "00:00:10" && stamp_day_start != sdate) {
        stamp_day_start = sdate;
        if (!day_start(curT, sdate)) return;
    }

    if (sdate == trade_date) {
        if (stime >= "07:50:00" && stime <= "08:29:50") {
            switch_window(curT, stime, seconds);
            if (exit_forced) return;
        } else if (stime >= "08:29:55" && stamp_pre_open != sdate) {
            stamp_pre_open = sdate;
            pre_open_check(curT, sdate);
            if (exit_forced) return;
        } else if (!b_st.empty() && stime >= b_st && stime <= b_et) {
            if (!app::dep_done_flag("盤")) app::close_dep();
        }
        const std::string reserve_from = c_et.substr(0, 4) + "5:00";
        if (stime >= reserve_from) {
            if (!app::dep_done_flag("整")) app::reserve_dep("整");
        }
        if (!b_et.empty() && stime >= b_et && stamp_close_time != sdate) {
            stamp_close_time = sdate;
            notify_order_forms("close_time");
            isDayAdd = false;
        }
        if (stime >= main_st && stime <= main_et) quote_check(curT, stime, seconds);
    }

    reply_stop_window(curT, stime, seconds);

    setCaption(prefix + sdate + " " + stime + " " + quote_status + chk_mark + reply_status + rotate_text);
}

void TfrmMain::tick_before_login() {
    if (frmLogin) return;
    Application->ProcessMessages();
    Application->ProcessMessages();
    Timer1->setEnabled(false);
    if (app::shell_windows().open_login) app::shell_windows().open_login(this);
    Application->ProcessMessages();
    setEnabled(false);
    Application->ProcessMessages();
    if (frmLogin) frmLogin->BringToFront();
    Application->ProcessMessages();
    // The user may have logged in (and the dialog gone) meanwhile.
    if (frmLogin) frmLogin->BringToFront();
}

void TfrmMain::switch_window(const std::string& curT, const std::string& stime, int seconds) {
    const std::string is_rotate = gvar()->get("IS_ROTATE");
    if (is_rotate != "99" && is_rotate != "I" && !switch_done && (seconds % 10 == 0 || seconds % 10 == 5)) {
        gvar()->set("IS_ROTATE", "I");
        sys_status = "系統作業中(I)";
        main_msg->set("time", curT);
        main_msg->set("data_type", "disable");
        main_msg->set("msg", "");
        show_msg_list(true, true, true, true);
    }
    if (switch_done) return;
    if (gvar()->get("DO_ROTATE") == "1" && stime >= "08:22:00") {
        switch_done = true;
        gvar()->set("DO_ROTATE", "-1");
        daemon_log("==== Main :: 換盤 Begin , curT= " + curT + ", cnt = 0 ====\r\n");
        bool ok = false;
        try {
            ok = clean_and_reset(curT, 0);
            daemon_log("==== Main :: 換盤 End , curT= " + curT + ", cnt = 0 ====\r\n###\r\n");
        } catch (...) {
            ok = false;
            daemon_log("==== Main :: 換盤 , curT= " + curT + ", try .. catch, cnt = 0 ====\r\n###\r\n");
        }
        if (!ok) {
            pause(10, 30);
            forced_exit("『系統換盤中，請重新登入鼎弈AP！』", 8888, curT);
            return;
        }
        const std::string end_time = MyDiffDT::instance()->format_time(13, local_clock());
        gvar()->set("ROTATE_TIME", end_time);
        gvar()->set("DO_ROTATE", "11");
        gvar()->set("IS_ROTATE", "1");
        daemon_log(curT + " Main :: rotate_time= " + end_time + ", 換盤成功!....  \r\n");
        gvar()->set("rotate_msg", "換盤成功 !");
    }
    sys_status.clear();
}

void TfrmMain::pre_open_check(const std::string& curT, const std::string& sdate) {
    const std::string t30 = gvar()->get("T30_date");
    daemon_log(curT + " 開盤前 check date : sys_date : " + sdate + ", T date = " + trade_date + ", t30_date = " + t30 +
               "\r\n");
    if (trade_date != t30 && gvar()->get("TEST_EV") != "Y") {
        const std::string basic = gvar()->get("BASIC_FILE");
        // The name comes from the login reply: only a plain name under ini/.
        const platform::SafePath path = platform::safe_path_under("ini", basic);
        if (path && FileExists(path.path)) DeleteFile(path.path);
        if (!path && !basic.empty()) daemon_log(curT + " BASIC_FILE refused: " + path.why + "\r\n");
        forced_exit("股票基本資料 (T30), 日期不對 = " + t30 + ", 請重新登入!", 8888, curT);
        return;
    }
    notify_order_forms("rotate_ok");
    main_msg->set("time", curT);
    main_msg->set("data_type", "enable");
    main_msg->set("msg", "enable");
    app::ShellWindows& w = app::shell_windows();
    frmMsgList = w.msg_list ? w.msg_list(true) : nullptr;
    if (frmMsgList) frmMsgList->Update_Form(main_msg.get());
}

void TfrmMain::quote_check(const std::string& curT, const std::string& stime, int seconds) {
    if (!chk_alarmed && seconds < 5) {
        chk_alarmed = true;
        isDayAdd = false;
        RtTick* tick = MyRtTick::instance();
        if (tick->isConnected()) {
            const int now = to_int_trim(stime.substr(0, 2)) * 60 + to_int_trim(stime.substr(3, 2));
            if (!main_time.empty()) {
                const int mark = to_int_trim(main_time.substr(0, 2)) * 60 +
                                 to_int_trim(main_time.size() >= 5 ? main_time.substr(3, 2) : "");
                if (now - mark > 2) chk_mark = "[檢查異常]";
                if (!chk_mark.empty()) {
                    app::ShellWindows& w = app::shell_windows();
                    frmMsgList = w.msg_list ? w.msg_list(true) : nullptr;
                    if (frmMsgList && w.hide_msg_list) w.hide_msg_list(frmMsgList);
                    main_msg->set("time", curT);
                    main_msg->set("data_type", "Main");
                    main_msg->set("msg", "行情檢查異常, 請重新登入 !");
                    show_msg_list(true, true, true, true);
                }
            }
            if (main_fh >= 0)
                timing_step(curT + " chk_info : main_time = " + main_time + ", DiffDT= " + stime +
                            ", msg = " + chk_mark + "\n");
        } else {
            show_msg_list(true, true, true, false);
        }
    } else if (seconds > 5 && chk_alarmed) {
        chk_alarmed = false;
    }
}

void TfrmMain::reply_stop_window(const std::string& curT, const std::string& stime, int seconds) {
    app::ReplyService& reply = app::reply_service();
    auto connected = [&reply] { return reply.isConnected && reply.isConnected(); };
    const std::string sdate = server_text().substr(0, 10);

    if (stime >= "01:20:00" && stime <= "01:35:00") {
        if (gvar()->get("IS_ROTATE") != "99" && gvar()->get("IS_ROTATE") != "R") {
            main_msg->set("data_type", "disable");
            main_msg->set("time", curT);
            main_msg->set("msg", "");
            show_msg_list(true, true, true, true);
            gvar()->set("IS_ROTATE", "R");
            gvar()->set("DO_ROTATE", "-3");
        }
        const std::string minute_stamp = sdate + " " + stime.substr(0, 5);
        if (gvar()->get("IS_ROTATE") != "99" && seconds >= 50 && stamp_reply_check != minute_stamp &&
            gvar()->get("DO_ROTATE") != "33") {
            stamp_reply_check = minute_stamp;
            const std::string stop = gvar()->get("REPLY_STOP_TIME");
            if (!stop.empty()) {
                gvar()->set("DO_ROTATE", "3");
                if (to_int_trim(stime.substr(3, 2)) - to_int_trim(stop.size() >= 5 ? stop.substr(3, 2) : "") > 0) {
                    if (!connected()) {
                        if (reply.connect) reply.connect();
                        pause(10, 100);
                    }
                    if (connected()) {
                        gvar()->set("DO_ROTATE", "33");
                        main_msg->set("data_type", "enable");
                        main_msg->set("time", curT);
                        main_msg->set("msg", "");
                        show_msg_list(true, true, true, true);
                    }
                }
            }
            daemon_log("=== Main :: Daily Reply time= " + curT + ", REPLY_STOP_TIME = " + stop +
                       ", DO_ROTATE = " + gvar()->get("DO_ROTATE") + " ====\r\n");
        }
    }
    if (stime >= "01:35:00" && stamp_reply_force != sdate) {
        stamp_reply_force = sdate;
        if (gvar()->get("DO_ROTATE") != "33") {
            if (reply.connect) reply.connect();
            gvar()->set("DO_ROTATE", "33");
            main_msg->set("data_type", "enable");
            main_msg->set("time", curT);
            main_msg->set("msg", "");
            show_msg_list(true, true, true, true);
            daemon_log(curT + " === Main :: Daily Reply, REPLY_STOP_TIME = " + gvar()->get("REPLY_STOP_TIME") +
                       ", FORCR DO_ROTATE = 33 ====\r\n");
            gvar()->set("IS_ROTATE", "0");
        } else {
            gvar()->set("IS_ROTATE", "0");
            daemon_log(curT + " === Main :: Daily Reply, 1:35 DO_ROTATE=33, set IS_ROTATE=0  ====\r\n");
        }
    }
}
