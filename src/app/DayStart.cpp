// Carrying a running session to the next trading day: the day start after
// midnight with its silent re-login, and the daily market switch.
#include "stores/StockBase.h"
#include "stores/StockGroup.h"
#include "trade/QueryInfo.h"
#include "trade/RtReply.h"
#include "trade/TDay.h"
// The main window's header brings Qt's keywords: the stores come first.
#include "app/MainForm.h"
#include "app/PanelManager.h"
#include "app/ShellServices.h"
#include "app/StoreSteps.h"
#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/WINURL.h"
#include "forms/FormManager.h"
#include "platform/Files.h"
#include "quote/RtTick.h"

#include <functional>
#include <optional>

namespace app {
std::string new_uuid();
}

namespace {

GVar* gvar() { return MyGVar::instance(); }
std::string setting(const std::string& key) { return MyGVar::instance()->get(key); }
std::string num(int n) { return std::to_string(n); }

const char* const kTDayKeys[] = {"t-3_date", "t-2_date", "t-1_date", "t_date", "t+1_date", "t+2_date", "t+3_date"};

}  // namespace

// ---------------------------------------------------------------- day start

bool TfrmMain::day_start(const std::string& curT, const std::string& sdate) {
    Timer1->setEnabled(false);
    setEnabled(false);
    gvar()->set("DO_ROTATE", "2");
    const std::string yd = setting("today");
    daemon_log("\r\n" + curT + " ====Main ::  day start 00:00:05 ==, curDD= " + sdate + ", yd= " + yd +
               ", ===========\r\n ==============\r\n");

    std::string td;
    bool relogged = false;
    try {
        relogged = silent_relogin(curT, sdate, yd, td);
    } catch (...) {
        relogged = false;
        daemon_log("==== Main :: day start 00:00:05, yd=" + yd + ", td=" + td + " == try .. catch ... \r\n");
    }
    setEnabled(true);
    Timer1->setEnabled(true);
    if (!relogged) {
        forced_exit("系統作業失敗(換日), 請重新登入!", 0, curT, true);
        return false;
    }

    daemon_log("==== Main :: do query data [WorkDay], today= " + setting("today") + " ===== chkA = true ======\r\n");
    for (const char* key : kTDayKeys) MyTDay::instance()->set_value(key, "");
    pause(30, 50);
    MyQueryInfo::instance()->set_msg_form(nullptr);
    bool days = false;
    for (int n = 0; n < 10 && !days; ++n) {
        daemon_log("Main :: query data [WorkDay] , cnt= " + num(n) + "  \r\n");
        try {
            days = MyQueryInfo::instance()->qry_tables("", "WorkDay", "");
        } catch (...) {
            daemon_log("Main :: query data [WorkDay] try ...catch , cnt= " + num(n) + "  \r\n");
        }
    }
    if (!days) {
        forced_exit("資料轉換失敗(工作日), 請重新登入!", 8888, curT);
        return false;
    }

    daemon_log("==== Main ::  DAY Change , cnt= 0 ====\r\n");
    bool changed = false;
    try {
        changed = clean_and_reset(MyDiffDT::instance()->format_time(13, local_clock()), 1);
    } catch (...) {
        daemon_log("==== Main :: DAY Change day, try .. catch, cnt= 0 ====\r\n");
    }
    if (!changed) {
        pause(10, 30);
        forced_exit("『系統換盤中，請重新登入鼎弈AP！』", 8888, curT);
        return false;
    }
    gvar()->set("DO_ROTATE", "22");
    switch_done = false;
    trade_date = MyTDay::instance()->get_value("t_date");
    return true;
}

bool TfrmMain::silent_relogin(const std::string& curT, const std::string& sdate, const std::string& yd,
                              std::string& td) {
    const std::string branch = setting("BRANCHID");
    const std::string uid = setting("UID");
    const std::string password = setting("PASSWD_ENC");
    const std::string ticket = setting("Ticket");
    if (setting("WEB_IP").empty() || branch.empty() || uid.empty() || password.empty() || yd.empty()) return false;
    std::string root = setting("WEB_ROOT");
    if (root.empty()) root = "VozOzar";
    const std::string path = "/" + root + "/Logon/CustomerLogin.aspx";

    bool attempt_ok = false;
    for (int cntA = 0; cntA < 5 && !attempt_ok; ++cntA) {
        gvar()->set("FORCE_O", "Y");
        // Every value is percent-encoded, so a value cannot add fields.
        const std::string fields = "=svcType=AP&BRANCHID=" + WINURL::url_encode(branch) +
                                   "&VTMID=" + WINURL::url_encode(uid) + "&PASSWORD=" + WINURL::url_encode(password) +
                                   "&UPDPATH=" + WINURL::url_encode(update_path()) +
                                   "&PROGID=IND_NEW&login_flag=FORCE&ticket=" + WINURL::url_encode(ticket);
        bool try_ok = false;
        for (int cnt = 0; cnt < 3 && !try_ok; ++cnt) {
            const std::string uuid = app::new_uuid();
            const std::string code =
                    WINURL::md5_hex(uuid + MyDiffDT::instance()->format_time(12, local_clock()) + UpperCase(uid));
            daemon_log("Main :: do_silence login... curDD= " + sdate + ", curT= " + curT +
                       ", url = , cnt= " + num(cnt) + ", cntA= " + num(cntA) + "  \r\n");
            std::string reply;
            try {
                WINURL web;
                reply = web.send_post(
                        path, fields + "&tcode=" + WINURL::url_encode(code) + "&uuid=" + WINURL::url_encode(uuid), "");
            } catch (...) {
                reply.clear();
                daemon_log("Main :: try ... catch : do_silence login... curDD= " + sdate + ", curT= " + curT +
                           ", url = , cnt= " + num(cnt) + ", cntA= " + num(cntA) + "   \r\n");
            }
            try_ok = deal_login_data(reply);
            if (!try_ok) pause(20, 50);
        }
        if (try_ok) {
            td = setting("today");
            if (td.empty() || td == yd) {
                pause(20, 50);
            } else {
                attempt_ok = true;
                isDayAdd = true;
                daemon_log("==>Main :: isDayAdd = true, Timer1->Enabled = true, yd=" + yd + ", td=" + td + " \r\n");
            }
        }
        daemon_log("==>Main :: curT = " + curT + ", chkA = " + (attempt_ok ? "TRUE" : "FALSE") + ", yd=" + yd +
                   ", td=" + td + " \r\n");
    }
    return attempt_ok;
}

// ---------------------------------------------------------------- daily market switch

void TfrmMain::miCleanResetClick(TObject*) { clean_and_reset(local_time_text(), 1); }

bool TfrmMain::clean_and_reset(const std::string& rotate_time_text, int act) {
    RtTick* tick = MyRtTick::instance();
    daemon_log(" Main :: ===== ROTATE Time = " + rotate_time_text +
               " ==== " + FormatDateTime("yyyy/mm/dd", local_clock()) + " " + local_time_text() + " ===\r\n\r\n");
    bool result = false;
    const std::string customer = setting("ID_C");
    rotate_time = MyDiffDT::instance()->format_time(13, local_clock());
    try {
        if (frmLogin && frmLogin->Visible()) {
            frmLogin->SendToBack();
            frmLogin->Hide();
        }
    } catch (...) {
        daemon_log("clean_and_reset:: frmLogin->Hide() ... try..catch\r\n");
    }
    Timer1->setEnabled(false);
    tick->canSubScribe = 0;
    daemon_log("1. set SUBSCRIBE = 0 ...\r\n");
    const std::string started = local_time_text();
    main_msg->set("data_type", "clear_data");
    main_msg->set("status", "start");
    main_msg->set("time", started);
    daemon_log("1.1 notify_all_form (clear_data) ...  \r\n");
    MyFormManager::instance()->notify_all_form(main_msg.get());
    pause(15, 30);
    StatusBar1->setSimpleText("換盤作業開始 ...");
    rotate_text = " [換盤作業中 , 請稍候 ..]";
    main_msg->set("msg", "換盤作業開始 ...");
    show_msg_list(true, true, true, true);
    daemon_log("1-1. StatusBar1->Visible = true, this->Enabled = false ...\r\n");
    StatusBar1->setVisible(true);
    setEnabled(false);

    // Every return from here restores what the switch changed.
    auto restore = [&] {
        rotate_text.clear();
        MyQueryInfo::instance()->set_msg_form(nullptr);
        gvar()->set("RTTICK_RESET", "");
        StatusBar1->setVisible(false);
        setEnabled(true);
        Timer1->setEnabled(true);
    };

    if (act == 0) {
        gvar()->set("ROTATE_TIME", rotate_time);
        daemon_log("2. notify msgList form ...\r\n");
        gvar()->set("RTTICK_RESET", "1");
        Application->ProcessMessages();
        pause(30, 30);
        daemon_log("3. info daemon reset ...\r\n");
        tick->reset(0);
        pause(30, 50);
        Application->ProcessMessages();
    }

    pause(10, 50);
    daemon_log("4. delete_all_Panel ...\r\n");
    try {
        MyPanelManager::instance()->delete_all_Panel(false);
        result = true;
    } catch (...) {
        daemon_log("4. delete_all_Panel ...try..catch..\r\n");
    }

    // From the clearing of the accounts until the day's tables are loaded
    // again, the replies that come wait for them (and no table is reloaded
    // without them); every way out lets them go.
    std::optional<trade::ReplyHold> replies_wait;
    if (result) {
        daemon_log("5. data storage clear_data ...st\r\n");
        StatusBar1->setSimpleText("換盤作業 : 刪除前日資料 ...");
        replies_wait.emplace();
        app::clear_account_stores();
        daemon_log("5. data storage clear_data ... end (act != 0) \r\n");
        if (act == 0) {
            gvar()->set("INFO_CLEAR", "Y");
            daemon_log("5A. rt data storage clear_data ... st  (act == 0) \r\n");
            auto log_line = [](void* ctx, const std::string& line) { static_cast<TfrmMain*>(ctx)->daemon_log(line); };
            if (!app::clear_market_stores(log_line, this)) result = false;
            daemon_log("5.6 MyRtTick clear_data ...  \r\n");
            try {
                tick->clear_data();
            } catch (...) {
                daemon_log("5.6 MyRtTick clear_data ... try..catch  \r\n");
                result = false;
            }
            daemon_log("5. data storage clear_data ... end (act == 0) \r\n");
        }
        pause(10, 50);
        MyQueryInfo::instance()->set_msg_form(this);
        MyStockBase::instance()->load_index_conf();
    }

    if (act == 0 && result && !quote_reconnect()) {
        restore();
        return false;
    }
    if (act == 0 && result && setting("FORCE_ACT_REPLY") == "1") {
        daemon_log("7. FORCE_ACT_REPLY = 1  \r\n");
        app::ReplyService& reply = app::reply_service();
        bool connected = false;
        const std::string noted = local_time_text();
        for (int n = 0; n < 5 && !connected; ++n) {
            pause(10, 50);
            daemon_log("7. RtReply Daemon : cnt= " + num(n) + ", curT= " + noted + "  \r\n");
            if (reply.connect) reply.connect();
            pause(30, 50);
            connected = reply.isConnected && reply.isConnected();
        }
        if (!connected) {
            restore();
            return false;
        }
        gvar()->set("FORCE_ACT_REPLY", "0");
    }
    if (act == 0 && result) result = basic_downloads(customer);

    auto query = [&](const std::string& name, int tries, const std::string& before, const std::string& ok,
                     const std::string& failed, bool wait_before) {
        bool done = false;
        for (int n = 0; n < tries && !done; ++n) {
            if (wait_before) pause(10, 50);
            daemon_log(before + num(n) + "  \r\n");
            done = MyQueryInfo::instance()->qry_tables(customer, name, "");
            daemon_log((done ? ok : failed) + num(n) + "  \r\n");
            if (!done) pause(10, 30);
        }
        return done;
    };
    if (result)
        result = query("LOGON", 5, "14. query data [LOGIN] , cnt= ", "14-1. query data[LOGIN]... ok, cnt= ",
                       "14-2. query data[LOGIN]... false, cnt= ", true);
    if (result)
        result = query("get_stkunrealhist", 3,
                       "15. query [stkunrealhist_tbl]..., cnt= ", "15-1. query [stkunrealhist_tbl]... ok, cnt= ",
                       "15-2. query [stkunrealhist_tbl]... false, cnt= ", false);
    replies_wait.reset();

    rotate_text.clear();
    if (act == 0 && result) {
        daemon_log("16. set_Reserve(整 + 零) ... \r\n");
        app::set_dep_done_flag("整", 0);
    }
    MyQueryInfo::instance()->set_msg_form(nullptr);
    const std::string ended = local_time_text();
    gvar()->set("RTTICK_RESET", "");
    if (result) {
        main_msg->set("data_type", "clear_data");
        main_msg->set("status", "end");
        main_msg->set("time", ended);
        main_msg->set("msg", "換盤作業結束 ...");
        show_msg_list(true, true, true, true);
        daemon_log("17. StatusBar1->Visible = false ...\r\n");
        StatusBar1->setVisible(false);
        daemon_log("18. this->Enabled = true ...\r\n");
        setEnabled(true);
        daemon_log("19. load_Panel(RESET, false) ...\r\n");
        try {
            load_layout("RESET", false);
        } catch (...) {
            daemon_log("19. load_Panel(RESET, false) ... try..catch\r\n");
            result = false;
        }
        try {
            if (frmLogin && frmLogin->Visible()) {
                frmLogin->SendToBack();
                frmLogin->Hide();
            }
        } catch (const std::exception& e) {
            daemon_log(std::string("19.A frmLogin->Hide() ... try..catch, msg= ") + e.what() + "\r\n");
        }
        daemon_log("20. Timer1->Enabled = true...\r\n");
        Timer1->setEnabled(true);
    } else {
        // A failed switch restores the window too, so a session that the
        // caller closes is never left disabled with a stopped clock.
        restore();
    }
    if (act == 0) {
        const std::string t = local_time_text();
        if (result) {
            daemon_log("21. ROTATE END ===, return true, curT= " + t + "\r\n\r\n");
            tick->canSubScribe = 1;
            tick->subscribe(99, "", "");
            daemon_log("21-A. set SUBSCRIBE = 1 ...\r\n");
        } else {
            daemon_log("21. ROTATE END ===, return false, curT= " + t + "\r\n\r\n");
        }
    }
    return result;
}

bool TfrmMain::quote_reconnect() {
    RtTick* tick = MyRtTick::instance();
    gvar()->set("TFE_BASIC_FLAG", "");
    const std::string noted = local_time_text();
    auto load = [&](const std::string& before, const std::function<bool()>& call, const std::string& loading,
                    const std::string& ok_status, const std::string& failed_status, const std::string& ok_log,
                    const std::string& failed_log) {
        for (int t = 0; t < 5; ++t) {
            pause(20, 50);
            daemon_log(before + num(t) + "  \r\n");
            StatusBar1->setSimpleText(loading);
            const bool ok = call();
            StatusBar1->setSimpleText(ok ? ok_status : failed_status);
            if (ok) {
                daemon_log(ok_log + num(t) + "  \r\n");
                return true;
            }
            pause(20, 50);
            daemon_log(failed_log + num(t) + "  \r\n");
        }
        return false;
    };
    for (int n = 0; n < 5; ++n) {
        pause(20, 50);
        daemon_log("6. info Daemon: curT = " + noted + ", cnt= " + num(n) + "  \r\n");
        daemon_log("6-1. MyRtTick::connect(), cnt= " + num(n) + "  \r\n");
        Application->ProcessMessages();
        tick->connect(6);
        Application->ProcessMessages();
        daemon_log("6-1.1. .................\r\n");
        pause(20, 30);
        const bool connected = tick->isConnected();
        pause(30, 50);
        if (!connected) {
            daemon_log("6-8. MyRtTick::connect().... false, cnt= " + num(n) + "  \r\n");
            Application->ProcessMessages();
            pause(40, 50);
            Application->ProcessMessages();
            continue;
        }
        daemon_log("6-2. MyRtTick::connect().... ok, cnt= " + num(n) + "  \r\n");
        MyStockGroup::instance()->set_stock("FUR-Z", "", "");
        const bool fo = load(
                "6-3. insert_FO_Base, cnt= ", [tick] { return tick->insert_FO_Base(); },
                "行情伺服器 : 期選基本資料接收中 ..", "行情伺服器 : 期選基本資料接收完成 !",
                "行情伺服器 : 期選基本資料接收完成 !",
                "6-4. insert_FO_Base... ok, cnt= ", "6-5. insert_FO_Base... false, cnt= ");
        if (fo) {
            std::string list = MyStockGroup::instance()->get_group_data("#FUTURE#");
            if (!stores::list_has_item(list, "FUR-Z"))
                MyStockGroup::instance()->set_group("#FUTURE#", list + "FUR-Z,", "");
        }
        const bool emg = load(
                "6-6. insert_Stock_Base_Otc(EMG), cnt= ", [tick] { return tick->insert_Stock_Base_Otc(2); },
                "行情伺服器 : 興櫃基本資料接收中 ..", "行情伺服器 : 興櫃基本資料接收完成 !",
                "行情伺服器 : 興櫃基本資料接收失敗 !",
                "6-6-1. insert_Stock_Base_Otc(EMG)... ok, cnt= ", "6-6-2. insert_Stock_Base_Otc(EMG)... fail, cnt= ");
        load(
                "6-7. insert_Stock_Base_Tse(3), cnt= ", [tick] { return tick->insert_Stock_Base_Tse(3); },
                "行情伺服器 : 上市(盤中零股)基本資料接收中 ..", "行情伺服器 : 上市(盤中零股)基本資料接收完成 !",
                "行情伺服器 : 上市(盤中零股)基本資料接收失敗 !",
                "6-7-1. insert_Stock_Base_Tse(3)... ok, cnt= ", "6-7-2. insert_Stock_Base_Tse(3)... fail, cnt= ");
        load(
                "6-7. insert_Stock_Base_Otc(3), cnt= ", [tick] { return tick->insert_Stock_Base_Otc(3); },
                "行情伺服器 : 上櫃(盤中零股)基本資料接收中 ..", "行情伺服器 : 上櫃(盤中零股)基本資料接收完成 !",
                "行情伺服器 : 上櫃(盤中零股)基本資料接收失敗 !",
                "6-7-1. insert_Stock_Base_Otc(3)... ok, cnt= ", "6-7-2. insert_Stock_Base_Otc(3)... fail, cnt= ");
        if (fo && emg) return true;
    }
    return false;
}

bool TfrmMain::basic_downloads(const std::string& customer) {
    const std::string noted = local_time_text();
    StatusBar1->setSimpleText("換盤作業 : 下載股票基本資料 ..");
    const platform::SafePath basic = platform::safe_path_under("ini", setting("BASIC_FILE"));
    if (basic && FileExists(basic.path)) {
        DeleteFile(basic.path);
        daemon_log("8-1. delete basic file, fn= " + basic.path + "\r\n");
    }
    if (FileExists(platform::path_under_base("log/t30.log"))) {
        daemon_log("8-2. delete t30.log ... curT = " + noted + " \r\n");
        DeleteFile(platform::path_under_base("log/t30.log"));
    }
    if (FileExists(platform::path_under_base("log/p01.log"))) {
        daemon_log("8-3. delete p01.log.... curT = " + noted + " \r\n");
        DeleteFile(platform::path_under_base("log/p01.log"));
    }
    gvar()->set("BASIC_GET", "Y");

    auto download = [&](const std::string& name, int tries, bool wait_before, const std::string& before,
                        const std::string& ok, const std::string& failed) {
        bool done = false;
        for (int n = 0; n < tries && !done; ++n) {
            if (wait_before) pause(10, 100);
            daemon_log(before + num(n) + "  \r\n");
            done = MyQueryInfo::instance()->qry_tables(customer, name, "ZIP");
            daemon_log((done ? ok : failed) + num(n) + "  \r\n");
            if (!done && !wait_before) pause(10, 30);
        }
        return done;
    };
    if (!download("BASIC_NEW", 5, true, "9. query data [BASIC] , ID_C= " + customer + ", cnt= ",
                  "9-1. query [BASIC]... ok , cnt= ", "9-2. query [BASIC]... false , cnt= "))
        return false;
    if (!download("t30_tse_tbl", 5, false, "10. query [t30_tse_tbl]..., cnt= ",
                  "10-1. query [t30_tse_tbl]... ok, cnt= ", "10-2. query [t30_tse_tbl]... false, cnt= "))
        return false;
    if (!download("t30_otc_tbl", 5, false, "11. query [t30_otc_tbl]..., cnt= ",
                  "11-1. query [t30_otc_tbl]... ok, cnt= ", "11-2. query [t30_otc_tbl]... false, cnt= "))
        return false;

    StockGroup* groups = MyStockGroup::instance();
    const std::string fq50 = read_file_text("ini/OTCFQ50.ini");
    const std::size_t semi = fq50.find(';');
    if (semi != std::string::npos) {
        groups->set_group("T45", "ETF,TW50,TW51,TW52,MSCI,FQ50", "成分股");
        std::string members = fq50.substr(semi + 1);
        while (!members.empty() && (members.back() == '\n' || members.back() == '\r')) members.pop_back();
        if (!members.empty() && members.back() == ';') members.pop_back();
        groups->set_stock("FQ50", members, fq50.substr(0, semi));
    } else {
        groups->set_group("T45", "ETF,TW50,TW51,TW52,MSCI", "成分股");
    }
    groups->set_stock("ETF", "", "ETF及其成分股");
    groups->set_stock("TW50", "", "臺灣50指數成分股");
    groups->set_stock("TW51", "", "臺灣中型100指數成分股");
    groups->set_stock("TW52", "", "臺灣資訊科技指數成分股");
    groups->set_stock("MSCI", "", "摩根士丹利MSCI成分股");
    // The component lists do not decide the switch.
    download("t45_tse_tbl", 3, false, "12. query [t45_tse_tbl]..., cnt= ", "12-1. query [t45_tse_tbl]... ok, cnt= ",
             "12-2. query [t45_tse_tbl]... false, cnt= ");
    return download("t78_tse_tbl", 5, false, "13a. query [t78_tse_tbl]..., cnt= ",
                    "13a-1. query [t78_tse_tbl]... ok, cnt= ", "13a-2. query [t78_tse_tbl]... false, cnt= ");
}
