#include "app/MainForm.h"
#include "app/ShellServices.h"

#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/StdCtrls.h"
#include "quote/RtTick.h"
#include "stores/StockGroup.h"
#include "support/gui_driver.h"
#include "support/test_home.h"
#include "trade/TDay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

GVar* gvar() { return MyGVar::instance(); }

TDateTime at(int h, int m, int s, int day = 15) {
    // Half a second into the second, so the server text (local plus a tiny
    // offset) always names the intended second.
    return EncodeDateTime(2026, 6, day, h, m, s, 500);
}

// The settings the tests touch, emptied between tests (the store is the
// process's one).
const char* const kKeys[] = {"IS_ROTATE",
                             "DO_ROTATE",
                             "RIGHT_POP",
                             "TEST_EV",
                             "rotate_msg",
                             "ROTATE_ACT",
                             "T30_date",
                             "REPLY_STOP_TIME",
                             "UID",
                             "is_login",
                             "CA_IP",
                             "APP_STYLE",
                             "CHECK_SIGNCERT",
                             "CHECK_BIRTHDAY",
                             "FORCE_CH_PWD",
                             "today",
                             "Ticket",
                             "BRANCHID",
                             "PASSWD_ENC",
                             "WEB_IP",
                             "ID_C",
                             "ACC",
                             "login_id",
                             "ID",
                             "REPLY_IP",
                             "BASIC_FILE",
                             "BASIC_DATE",
                             "BASIC_TIME",
                             "CLIENT_IP",
                             "CHK_SIGN_URL",
                             "B_ST",
                             "B_ET",
                             "C_ET",
                             "MAIN_ST",
                             "MAIN_ET",
                             "SIGN_TEST"};

class MainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::clear_test_home();
        ForceDirectories(platform::path_under_base("ini"));
        ForceDirectories(platform::path_under_base("log"));
        for (const char* key : kKeys) gvar()->set(key, "");
        app::startup_options().start_reactor = false;
        app::shell_windows() = {};
        app::cert_service() = {};
        app::reply_service() = {};
        MyDiffDT::instance()->set_server_time(Now());
        MyRtTick::instance()->isBusy = 0;

        // The installation's default layout (ini/DefaultPanel.ini): one page.
        MyStockGroup::instance()->set_stock("PANEL-0000", "#PANEL\r\n1#,,,,#0:-1:-1:-1:-1:-1:-1:::/#畫面#\r\n", "");
    }
    void TearDown() override {
        if (main) {
            main->logged_in = false;
            delete main;
        }
    }

    TfrmMain* make(TDateTime now = at(10, 0, 0)) {
        clock = now;
        main = new TfrmMain(Application);
        main->local_clock = [this] { return clock; };
        main->pause_percent = 0;
        main->end_process = [this](int code) { ended.push_back(code); };
        main->start_next_copy = [this] {
            ++restarts;
            return true;
        };
        main->AfterConstruction();
        main->Timer1->setEnabled(false);
        return main;
    }

    // Ends the window of the case before (not logged in: no exit) and
    // empties the settings, for tables of whole sessions.
    void drop_window() {
        if (!main) return;
        main->logged_in = false;
        delete main;
        main = nullptr;
    }

    // A logged-in session whose trading date is the clock's day.
    void log_in() {
        MyTDay::instance()->set_value("t_date", FormatDateTime("yyyy/mm/dd", clock));
        main->do_login("127.0.0.1", true, "A123");
        main->Timer1->setEnabled(false);
    }

    void tick_at(TDateTime t) {
        clock = t;
        main->Timer1Timer(main->Timer1);
    }

    std::string daemon_text() { return read_file_text("log/" + FormatDateTime("yyyymmdd", clock) + "_Daemon.log"); }

    TfrmMain* main = nullptr;
    TDateTime clock;
    std::vector<int> ended;
    int restarts = 0;
    testsupport::BoxAnswers boxes;
};

}  // namespace

TEST(MainStartup, TitlesAndTheSingleInstanceRule) {
    EXPECT_EQ(app::title_for("VANTORIA", false), "翔禾 - 鼎弈AP");
    EXPECT_EQ(app::title_for("MYTEST.EXE", false), "翔禾 - 鼎弈AP Test");
    EXPECT_EQ(app::title_for("MYTEST.EXE", true), "翔禾 - 鼎弈AP [測試環境] ");

    using A = app::InstanceAction;
    EXPECT_EQ(app::instance_action(false, false), A::run);
    EXPECT_EQ(app::instance_action(true, false), A::run);
    EXPECT_EQ(app::instance_action(true, true), A::run_after_wait);
    EXPECT_EQ(app::instance_action(false, true), A::bring_forward_and_end);
}

TEST_F(MainWindow, StartsBlackWithItsMarketHoursAndLeavesTheMarkerOnlyLogged) {
    write_file_text("ini/update.ini", "0111", 0);
    make();
    EXPECT_EQ(main->main_st, "09:00");
    EXPECT_EQ(main->main_et, "13:30");
    EXPECT_EQ(main->close_state, 7);
    EXPECT_EQ(gvar()->get("IS_ROTATE"), "0");
    EXPECT_EQ(gvar()->get("DO_ROTATE"), "88");
    EXPECT_FALSE(FileExists(platform::path_under_base("ini/update.ini")));
    const std::string log = read_file_text("log/" + FormatDateTime("yyyymmdd", clock) + "_update_file.log");
    EXPECT_NE(log.find(" update.ini exist, val= 0111"), std::string::npos);
    EXPECT_NE(log.find(" str != 111 "), std::string::npos);
    EXPECT_FALSE(main->second_copy);
    testsupport::render_to_home(main, "main_before_login");
}

TEST_F(MainWindow, ASecondCopyAsksTheFirstForwardAndEndsWithoutAWindow) {
    make();
    TfrmMain* first = main;
    main = nullptr;
    TfrmMain* second = new TfrmMain(Application);
    second->local_clock = [] { return Now(); };
    second->AfterConstruction();
    EXPECT_TRUE(second->second_copy);
    EXPECT_FALSE(second->Timer1->Enabled());
    ASSERT_TRUE(Application->ProcessMessagesUntil([first] { return first->forward_requests > 0; }, 10000));
    const std::string log = read_file_text("log/" + FormatDateTime("yyyymmdd", Now()) + "_update_file.log");
    EXPECT_NE(log.find("Terminate ... a "), std::string::npos);
    delete second;
    main = first;
}

TEST_F(MainWindow, LogKeepZeroEmptiesTheLogFolderOfItsFiles) {
    ForceDirectories(platform::path_under_base("log/bak"));
    write_file_text("log/old.log", "x", 0);
    write_file_text("ini/log_keep.ini", "0\r\n", 0);
    make();
    EXPECT_FALSE(FileExists(platform::path_under_base("log/old.log")));
    EXPECT_TRUE(DirectoryExists(platform::path_under_base("log/bak")));

    delete main;
    main = nullptr;
    write_file_text("log/old.log", "x", 0);
    write_file_text("ini/log_keep.ini", "7", 0);
    make();
    EXPECT_TRUE(FileExists(platform::path_under_base("log/old.log")));
}

TEST_F(MainWindow, QuoteHealthCheckOnEveryFourthTimeMessage) {
    struct Case {
        const char* clock;  // server clock "hh:mm:ss"
        const char* tick;   // main_time of the messages
        bool alarm;
    } cases[] = {
            {"10:05:00", "10:02:00", true},   // three minutes behind
            {"10:05:00", "10:03:00", false},  // two minutes behind
            {"10:05:00", "10:09:00", false},  // ahead
            {"08:55:00", "08:40:00", false},  // before the market-hour window
            {"13:30:05", "13:20:00", false},  // past "13:30" as text
    };
    make();
    IFormBase* shown = nullptr;
    std::vector<std::string> messages;
    struct Manager : IFormBase {
        std::vector<std::string>* seen;
        void Update_Form(NameValue* msg) override { seen->push_back(msg->get("msg")); }
    } manager;
    manager.seen = &messages;
    app::shell_windows().msg_list = [&](bool) -> IFormBase* { return &manager; };
    app::shell_windows().show_msg_list = [&](IFormBase* w, bool, bool, bool) { shown = w; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clock);
        main->chk_mark.clear();
        main->chk_alarmed = false;
        main->time_cnt = 0;
        MyRtTick::instance()->isBusy = 0;
        messages.clear();
        const int h = std::stoi(std::string(c.clock).substr(0, 2)), m = std::stoi(std::string(c.clock).substr(3, 2)),
                  s = std::stoi(std::string(c.clock).substr(6, 2));
        clock = at(h, m, s);
        NameValue msg;
        msg.set("data_type", "RtTick");
        msg.set("msg", "time");
        msg.set("main_time", c.tick);
        for (int i = 0; i < 2; ++i) main->Update_Form(&msg);
        EXPECT_EQ(main->chk_mark, "");
        main->Update_Form(&msg);  // the third, then every fourth
        EXPECT_EQ(main->chk_mark, c.alarm ? "[檢查異常]" : "");
        EXPECT_EQ(main->chk_alarmed, c.alarm);
        EXPECT_EQ(messages.size(), c.alarm ? 1u : 0u);
        if (c.alarm && !messages.empty()) {
            EXPECT_EQ(messages[0], "行情檢查異常, 請重新登入 !");
        }
    }
    EXPECT_EQ(shown, &manager);

    // While isBusy stays set a later alarm does not show the window again.
    messages.clear();
    MyRtTick::instance()->isBusy = 1;
    main->chk_alarmed = false;
    main->time_cnt = 2;
    clock = at(10, 5, 0);
    NameValue msg;
    msg.set("data_type", "RtTick");
    msg.set("msg", "time");
    msg.set("main_time", "10:00:00");
    main->Update_Form(&msg);
    EXPECT_EQ(main->chk_mark, "[檢查異常]");
    EXPECT_TRUE(messages.empty());
}

TEST_F(MainWindow, LinkStatesMakeTheCaptionAndSuccessClearsTheMark) {
    make();
    main->chk_mark = "[檢查異常]";
    NameValue msg;
    msg.set("data_type", "RtReply");
    msg.set("msg", " [委託/成交 回報 : 連線成功]");
    main->Update_Form(&msg);
    msg.set("data_type", "RtTick");
    msg.set("msg", " [行情 : 連線成功]");
    main->Update_Form(&msg);
    EXPECT_EQ(main->chk_mark, "");
    EXPECT_NE(main->Caption().find(" [行情 : 連線成功] [委託/成交 回報 : 連線成功]"), std::string::npos);
    msg.set("msg", "other");
    const std::string before = main->Caption();
    main->Update_Form(&msg);
    EXPECT_EQ(main->Caption(), before);
    msg.set("data_type", "chk_simu");
    msg.set("cap", "X");
    main->Update_Form(&msg);  // TEST_EV is not "Y"
    EXPECT_EQ(main->Caption(), before);
}

TEST_F(MainWindow, LayoutMenuKeepLeavesTheKeptLayoutAndTheHundreds) {
    make();
    for (const char* code : {"0001", "0003", "0100", "1200"}) {
        auto* item = new TMenuItem(main);
        item->setName(std::string("mPanel") + code);
        item->setCaption(std::string(code) + " name");
        main->mLoadPanel->Add(item);
    }
    NameValue msg;
    msg.set("data_type", "MtPanel");
    msg.set("action", "MODIFY");
    msg.set("id", "0100");
    msg.set("old_name", "name");
    msg.set("name", "新名");
    main->Update_Form(&msg);
    EXPECT_NE(main->mLoadPanel->Find("0100 新名"), nullptr);
    msg.set("action", "KEEP");
    msg.set("id", "0003");
    main->Update_Form(&msg);
    std::vector<std::string> left;
    for (int i = 0; i < main->mLoadPanel->Count(); ++i) left.push_back(main->mLoadPanel->Items(i)->Name());
    EXPECT_EQ(left, (std::vector<std::string>{"mPanel0003", "mPanel0100", "mPanel1200"}));
}

TEST_F(MainWindow, LoginReplyIntoTheSettings) {
    make();
    gvar()->set("REPLY_IP", "10.0.0.9");
    const std::string line3 = "a;b;c;XXXXXXXXXXK1234567890;e";
    EXPECT_TRUE(main->deal_login_data("TK1\tx\ty\tca.host\t\tM\tAD\tBASIC.DAT;20260615;0830\tz\nline2\n" + line3 +
                                      "\n1.2.3.4\nhttps://sign\n"));
    EXPECT_EQ(gvar()->get("Ticket"), "TK1");
    EXPECT_EQ(gvar()->get("CA_IP"), "ca.host");
    EXPECT_EQ(gvar()->get("REPLY_IP"), "10.0.0.9");  // an empty field keeps the file's
    EXPECT_EQ(gvar()->get("BRANCHID"), "1234");
    EXPECT_EQ(gvar()->get("ID"), "567890");
    EXPECT_EQ(gvar()->get("ID_C"), "567890K");
    EXPECT_EQ(gvar()->get("BASIC_FILE"), "BASIC.DAT");
    EXPECT_EQ(gvar()->get("today"), "2026/06/15");
    EXPECT_EQ(gvar()->get("IS_ROTATE"), "C");

    // A short line 3 empties the account values and reads nothing past its end.
    gvar()->set("BASIC_FILE", "keep");
    EXPECT_TRUE(main->deal_login_data("TK2\tx\ty\n\nshort;x;y;K12\n"));
    EXPECT_EQ(gvar()->get("BRANCHID"), "");
    EXPECT_EQ(gvar()->get("ID_C"), "");
    EXPECT_EQ(gvar()->get("BASIC_FILE"), "keep");
    EXPECT_TRUE(main->deal_login_data("TK3\tx\ty\n\na;b;c\n"));
    EXPECT_EQ(gvar()->get("ID_C"), "");

    gvar()->set("APP_STYLE", "agent");
    EXPECT_TRUE(main->deal_login_data("TK4\tx\ty\n\na;b;c;123\n"));
    EXPECT_EQ(gvar()->get("ID_C"), "Z00123");
    EXPECT_EQ(gvar()->get("ACC"), "Z00123");
    gvar()->set("APP_STYLE", "");

    // Refused replies store no ticket; the logged reply is masked.
    gvar()->set("Ticket", "");
    EXPECT_FALSE(main->deal_login_data("TK5\tx\ty\n\n[密碼錯誤]\n9.9.9.9\nurl\n"));
    EXPECT_EQ(gvar()->get("Ticket"), "");
    EXPECT_EQ(gvar()->get("CLIENT_IP"), "9.9.9.9");
    EXPECT_FALSE(main->deal_login_data(""));
    EXPECT_FALSE(main->deal_login_data("TK6\tx\n\na;b;c;XXXXXXXXXXK1234567890\n"));
    EXPECT_EQ(gvar()->get("ID_C"), "567890K");
}

TEST_F(MainWindow, ASimulatedDayRunsEachEventOnceEvenWhenItsSecondIsSkipped) {
    for (int skip = 0; skip < 2; ++skip) {
        SCOPED_TRACE(skip ? "every exact second skipped" : "every second ticked");
        drop_window();
        for (const char* key : kKeys) gvar()->set(key, "");
        gvar()->set("B_ET", "13:35:00");
        make(at(23, 50, 0, 14));
        log_in();
        gvar()->set("today", "2026/06/14");
        std::vector<std::string> close_notices;
        // 00:00:01: the day start is near.
        tick_at(at(0, 0, 1));
        EXPECT_EQ(gvar()->get("DO_ROTATE"), "-2");
        // 00:00:10 (or 00:00:11): the day start; without a web host the silent
        // re-login fails and the session ends without restart.
        boxes.answer("系統作業失敗(換日)", IDOK);
        tick_at(at(0, 0, skip ? 11 : 10));
        ASSERT_EQ(boxes.texts().size(), 1u);
        EXPECT_EQ(boxes.texts()[0], "系統作業失敗(換日), 請重新登入!");
        EXPECT_EQ(gvar()->get("IS_ROTATE"), "8888");
        EXPECT_NE(daemon_text().find(" msg= 系統作業失敗(換日), 請重新登入! .... force exit "), std::string::npos);
        boxes.clear();
    }
}

TEST_F(MainWindow, SwitchWindowPreOpenAndReplyStopOnTheServerClock) {
    for (int skip = 0; skip < 2; ++skip) {
        SCOPED_TRACE(skip ? "exact seconds skipped" : "every second");
        drop_window();
        for (const char* key : kKeys) gvar()->set(key, "");
        make(at(0, 30, 0));
        log_in();
        bool reply_up = false;
        int connects = 0;
        app::reply_service().isConnected = [&] { return reply_up; };
        app::reply_service().connect = [&] { ++connects; };
        std::vector<std::string> manager_types;
        struct Manager : IFormBase {
            std::vector<std::string>* seen;
            void Update_Form(NameValue* msg) override { seen->push_back(msg->get("data_type")); }
        } manager;
        manager.seen = &manager_types;
        app::shell_windows().msg_list = [&](bool) -> IFormBase* { return &manager; };

        tick_at(at(1, 20, 0));
        EXPECT_EQ(gvar()->get("IS_ROTATE"), "R");
        EXPECT_EQ(gvar()->get("DO_ROTATE"), "-3");
        gvar()->set("REPLY_STOP_TIME", "01:22:10");
        tick_at(at(1, 22, 50));  // same minute as the stop: no reconnection yet
        EXPECT_EQ(connects, 0);
        EXPECT_EQ(gvar()->get("DO_ROTATE"), "3");
        reply_up = true;
        tick_at(at(1, 23, skip ? 52 : 50));
        EXPECT_EQ(gvar()->get("DO_ROTATE"), "33");
        tick_at(at(1, 35, skip ? 2 : 0));
        EXPECT_EQ(gvar()->get("IS_ROTATE"), "0");
        EXPECT_NE(daemon_text().find("1:35 DO_ROTATE=33, set IS_ROTATE=0"), std::string::npos);

        // The switch window: "I" on a second ending in 0 or 5.
        tick_at(at(7, 50, 1));
        EXPECT_EQ(gvar()->get("IS_ROTATE"), "0");
        tick_at(at(7, 50, 5));
        EXPECT_EQ(gvar()->get("IS_ROTATE"), "I");
        EXPECT_EQ(main->sys_status, "");
        // A switch requested before 08:22 waits for 08:22.
        gvar()->set("DO_ROTATE", "1");
        tick_at(at(8, 21, 59));
        EXPECT_FALSE(main->switch_done);

        // The pre-open check at 08:29:55 (or the first tick after it).
        gvar()->set("T30_date", main->trade_date);
        gvar()->set("DO_ROTATE", "11");
        tick_at(at(8, 29, skip ? 57 : 55));
        EXPECT_NE(daemon_text().find(" 開盤前 check date : "), std::string::npos);
        EXPECT_EQ(manager_types.back(), "enable");
        const std::size_t checks = manager_types.size();
        tick_at(at(8, 29, 58));
        EXPECT_EQ(manager_types.size(), checks);  // once a day
    }
}

TEST_F(MainWindow, PreOpenDateMismatchForcesARestart) {
    make(at(8, 0, 0));
    log_in();
    gvar()->set("T30_date", "2026/06/12");
    gvar()->set("IS_ROTATE", "1");
    boxes.answer("股票基本資料", IDOK);
    tick_at(at(8, 29, 56));
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(boxes.texts()[0], "股票基本資料 (T30), 日期不對 = 2026/06/12, 請重新登入!");
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(read_file_text("ini/update.ini"), "111\r\n");
}

TEST_F(MainWindow, ForcedExitOf99ShowsTheReasonOnce) {
    struct Case {
        const char* message;
        const char* act;
        int restarts;
        std::size_t boxes;
    } cases[] = {{"登入帳號無有效憑證", "1", 1, 1}, {"", "0", 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.act);
        drop_window();
        restarts = 0;
        boxes.clear();
        make();
        log_in();
        gvar()->set("IS_ROTATE", "99");
        gvar()->set("rotate_msg", c.message);
        gvar()->set("ROTATE_ACT", c.act);
        boxes.answer("登入帳號", IDOK);
        tick_at(at(10, 0, 1));
        tick_at(at(10, 0, 2));
        EXPECT_EQ(boxes.asked().size(), c.boxes);
        EXPECT_EQ(restarts, c.restarts);
        EXPECT_TRUE(main->exit_shown);
    }
}

TEST_F(MainWindow, ClosingALoggedInSessionAsksAboutTheLayouts) {
    struct Case {
        int answer;
        bool stays;
        bool layout_dialog;
    } cases[] = {{IDCANCEL, true, false}, {IDNO, false, false}, {IDYES, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        drop_window();
        make();
        log_in();
        gvar()->set("RIGHT_POP", "Y");
        bool dialog = false;
        app::shell_windows().layout_dialog = [&](TfrmMain*) { dialog = true; };
        testsupport::BoxAnswers answers;
        answers.answer("關閉系統, 是否儲存畫面 ?", c.answer);
        TCloseAction action = caHide;
        main->FormClose(main, action);
        EXPECT_EQ(answers.asked().size(), 1u);
        EXPECT_EQ(action == caNone, c.stays);
        EXPECT_EQ(dialog, c.layout_dialog);
        if (!c.stays) {
            EXPECT_FALSE(main->Timer1->Enabled());
        }
    }

    // Re-login never asks: logout, restart marker, a new copy.
    drop_window();
    make();
    log_in();
    gvar()->set("RIGHT_POP", "Y");
    testsupport::BoxAnswers answers;
    main->miReLoginClick(nullptr);
    EXPECT_TRUE(answers.asked().empty());
    EXPECT_EQ(restarts, 1);
    const std::string log = daemon_text();
    for (int i = 0; i < 5; ++i) EXPECT_NE(log.find("cntA= " + std::to_string(i) + "\r\n"), std::string::npos);
}

TEST_F(MainWindow, ShutdownStepsAreLoggedInTheirOrder) {
    app::startup_options().start_reactor = true;
    app::startup_options().close_reactor = false;
    make();
    log_in();
    bool reply_finished = false;
    app::reply_service().has_daemon = [] { return true; };
    app::reply_service().finish_daemon = [&] { return reply_finished = true; };
    main->FormDestroy(main);
    EXPECT_EQ(ended, std::vector<int>{0});
    EXPECT_TRUE(reply_finished);
    const std::string log = daemon_text();
    const char* order[] = {" 0.(FormDestroy) st ..... ",
                           " 4.(FormDestroy) cgCAPI ... delete ",
                           " 4.(FormDestroy) main_fh   ... close ",
                           " 4.(FormDestroy) reactor_thr ... ",
                           " 4.1(FormDestroy) PrepareClose ... ",
                           " 4.3(FormDestroy)  WaitFor() ... ",
                           " 4.6.(FormDestroy) reactor_thr = nil... ",
                           " 1.(FormDestroy) reply_daemon fini=>delete ... ",
                           " 2.(FormDestroy) info_daemon connected = false "};
    std::size_t pos = 0;
    for (const char* line : order) {
        const std::size_t found = log.find(line, pos);
        ASSERT_NE(found, std::string::npos) << line;
        pos = found;
    }
    app::startup_options().close_reactor = true;
    // The stand-ins hold this test's flag: the window's end in TearDown
    // must not reach it.
    app::reply_service() = {};
}

TEST_F(MainWindow, CertificateChecksTable) {
    struct Case {
        const char* action;
        bool found;
        int sign_code;
        const char* check_signcert;
        const char* is_rotate;
        const char* prompt;  // the certificate prompt asked, "" none
        bool tool;           // RAWINAPP.EXE in the base folder
    } cases[] = {
            {"OK", true, 0, "Y", "C", "", false},
            {"RENEW", true, 0, "", "C", "憑證即將到期，是否連結至 [憑證中心] 進行展延作業?", false},
            {"APPLY", false, 0, "Y", "99", "", false},
            {"APPLY", false, 0, "", "C", "登入帳號無有效憑證，是否連結至 [憑證中心] 進行申請作業?", false},
            {"OK", false, 0, "", "C", "驗章失敗，請檢查憑證是否正確匯入本機，是否連結至 [憑證中心] ?", false},
            {"OK", true, 5061, "Y", "99", "", false},
            {"", false, 0, "Y", "99", "", false},
            // The tool found where the login dialog and the menu find it.
            {"RENEW", true, 0, "", "C", "憑證即將到期，是否開啟 [憑證管理程式] 進行展延作業?", true},
            {"APPLY", false, 0, "", "C", "登入帳號無有效憑證，是否開啟 [憑證管理程式] 進行申請作業?", true},
    };
    make();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + c.check_signcert + std::to_string(c.sign_code));
        DeleteFile(platform::path_under_base("RAWINAPP.EXE"));
        if (c.tool) write_file_text("RAWINAPP.EXE", "#!/bin/sh\n", 0);
        gvar()->set("IS_ROTATE", "C");
        gvar()->set("CA_IP", "127.0.0.1");
        gvar()->set("CHECK_SIGNCERT", c.check_signcert);
        gvar()->set("LOGIN_IDNO", "A123456789");
        app::CertService& cert = app::cert_service();
        cert.queryCert = [] { return 1; };
        cert.chk_cert_status = [] { return 1; };
        const std::string action = c.action;
        cert.get_value = [action](const std::string& key) {
            return key == "cert_action" ? action : std::string("msg");
        };
        bool bound = false;
        cert.init_cgcapi = [&](TCGCAPI* control, const std::string& idno) {
            bound = control != nullptr && idno == "A123456789";
        };
        cert.cert_selected = [&c] { return c.found; };
        cert.sign_data = [&c](const std::string&, bool) { return c.sign_code; };
        testsupport::BoxAnswers answers;
        answers.answer("憑證狀態", IDNO);
        main->check_cert_and_birthday();
        EXPECT_EQ(gvar()->get("IS_ROTATE"), c.is_rotate);
        const auto asked = answers.texts();
        EXPECT_EQ(asked.empty() ? std::string() : asked[0], c.prompt);
        EXPECT_EQ(bound, action == "OK" || action == "RENEW");
    }
    DeleteFile(platform::path_under_base("RAWINAPP.EXE"));
    // Without CA_IP nothing is asked.
    gvar()->set("CA_IP", "");
    gvar()->set("IS_ROTATE", "C");
    testsupport::BoxAnswers answers;
    main->check_cert_and_birthday();
    EXPECT_TRUE(answers.asked().empty());
}

TEST_F(MainWindow, ARefusedForcedPasswordChangeEndsTheSetUpWithARestart) {
    make();
    gvar()->set("FORCE_CH_PWD", "1");
    int dialogs = 0;
    app::shell_windows().change_password = [&](const std::string& kind, int n, const std::string&) {
        ++dialogs;
        EXPECT_EQ(kind, "LOGIN");
        EXPECT_EQ(n, 1);
    };
    log_in();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(restarts, 1);
    EXPECT_FALSE(main->login_done);
    gvar()->set("FORCE_CH_PWD", "");
}

TEST_F(MainWindow, LoginSetsTheSessionUp) {
    make(at(10, 15, 51));
    log_in();
    EXPECT_TRUE(main->login_done);
    EXPECT_EQ(main->Timer1->Interval(), 1000u);
    EXPECT_EQ(MyRtTick::instance()->adjustMin, 616);
    EXPECT_EQ(gvar()->get("LOGIN_TIME"), "10:15:51");
    EXPECT_EQ(main->last_page_index, 0);
    EXPECT_FALSE(main->mWindow->Visible());  // RIGHT_POP is not "Y"
    EXPECT_GE(main->main_fh, 0);
    NameValue msg;
    msg.set("data_type", "RtTick");
    msg.set("msg", " [行情 : 連線成功]");
    main->Update_Form(&msg);
    tick_at(at(10, 15, 52));
    EXPECT_NE(main->Caption().find("2026/06/15 10:15:52"), std::string::npos);
    testsupport::render_to_home(main, "main_after_login");
}

TEST_F(MainWindow, AccountDayRefreshLogsItsStepsAndRestoresTheWindowOnFailure) {
    make();
    log_in();
    gvar()->set("WEB_IP", "127.0.0.1:1");  // nothing listens: every table fails at once
    gvar()->set("HTTP_CONNECT_TIMEOUT", "2");
    gvar()->set("RTTICK_RESET", "");
    MyRtTick::instance()->canSubScribe = 1;
    main->Timer1->setEnabled(true);
    EXPECT_FALSE(main->clean_and_reset("10:00:00", 1));

    const std::string log = daemon_text();
    const char* order[] = {" Main :: ===== ROTATE Time = 10:00:00 ==== ",
                           "1. set SUBSCRIBE = 0 ...\r\n",
                           "1.1 notify_all_form (clear_data) ...  \r\n",
                           "1-1. StatusBar1->Visible = true, this->Enabled = false ...\r\n",
                           "4. delete_all_Panel ...\r\n",
                           "5. data storage clear_data ...st\r\n",
                           "5. data storage clear_data ... end (act != 0) \r\n",
                           "14. query data [LOGIN] , cnt= 0  \r\n",
                           "14-2. query data[LOGIN]... false, cnt= 4  \r\n"};
    std::size_t pos = 0;
    for (const char* line : order) {
        const std::size_t found = log.find(line, pos);
        ASSERT_NE(found, std::string::npos) << line;
        pos = found;
    }
    // The account-day refresh leaves the quote side alone.
    for (const char* absent :
         {"2. notify msgList", "3. info daemon reset", "5A. ", "15. query", "16. set_Reserve", "21. ROTATE END"})
        EXPECT_EQ(log.find(absent), std::string::npos) << absent;
    // A failed switch gives the window back.
    EXPECT_TRUE(main->Enabled());
    EXPECT_TRUE(main->Timer1->Enabled());
    EXPECT_EQ(main->rotate_text, "");
    EXPECT_EQ(gvar()->get("RTTICK_RESET"), "");
    gvar()->set("WEB_IP", "");
}

TEST_F(MainWindow, OnlyTheRestartMarkerLetsANewCopyRunBesideTheRunningOne) {
    make();
    TfrmMain* first = main;
    main = nullptr;
    struct Case {
        const char* marker;
        bool runs;
    } cases[] = {{"1", false}, {"0111", false}, {"111", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.marker);
        write_file_text("ini/update.ini", c.marker, 0);
        TfrmMain* other = new TfrmMain(Application);
        other->local_clock = [] { return Now(); };
        other->pause_percent = 0;
        other->AfterConstruction();
        EXPECT_EQ(other->second_copy, !c.runs);
        // The marker is deleted on every start that finds it.
        EXPECT_FALSE(FileExists(platform::path_under_base("ini/update.ini")));
        other->logged_in = false;
        delete other;
    }
    const std::string log = read_file_text("log/" + FormatDateTime("yyyymmdd", Now()) + "_update_file.log");
    EXPECT_NE(log.find(" str == 111 "), std::string::npos);
    main = first;
}

TEST_F(MainWindow, AFailedLoginEndsTheProgramAndAFirstPasswordChangeStartsANewCopy) {
    struct Case {
        const char* reason;
        int restarts;
    } cases[] = {{"INIT_PWD", 1}, {"", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        drop_window();
        testsupport::clear_test_home();
        ForceDirectories(platform::path_under_base("ini"));
        ForceDirectories(platform::path_under_base("log"));
        restarts = 0;
        make();
        main->do_login(c.reason, false, "A123");
        EXPECT_EQ(restarts, c.restarts);
        EXPECT_EQ(main->close_state, 7);  // not logged in: closed without a question
        EXPECT_FALSE(main->Visible());
        // The close freed the menus: the window lets go of every item, and a
        // layout message arriving afterwards finds nothing to touch.
        EXPECT_EQ(main->MainMenu1->Items()->Count(), 0);
        EXPECT_EQ(main->mWindow, nullptr);
        NameValue late;
        late.set("data_type", "MtPanel");
        late.set("action", "DELETE");
        late.set("id", "0001");
        main->Update_Form(&late);
        EXPECT_FALSE(main->RzTrayIcon1->Enabled());
        const std::string waits = read_file_text("log/update_file.log");
        EXPECT_EQ(waits.find("cntA= 4\r\n") != std::string::npos, c.restarts == 1);
        EXPECT_EQ(read_file_text("ini/update.ini") == "111\r\n", c.restarts == 1);
    }
}

namespace {

// The smallest content form with an edit, docked as a page docks its forms.
class DockedEntry : public LumoraForm {
public:
    DockedEntry(TComponent* owner, TPanel* host) : LumoraForm(owner, host, false) {
        edit = new TEdit(this);
        edit->setParent(this);
        edit->SetBounds(4, 4, 120, 22);
    }
    void Update_Form(NameValue*) override {}
    void set_Data(const std::string&) override {}
    void show_Data() override {}
    TEdit* edit = nullptr;
};

}  // namespace

TEST_F(MainWindow, TextTypedIntoADockedFormsEditReachesIt) {
    make();
    auto* host = new TPanel(main);
    host->setParent(main);
    host->setAlign(alClient);
    auto* form = new DockedEntry(main, host);
    form->Show();
    testsupport::show_and_activate(main);
    testsupport::type_text(form->edit, "2330");
    EXPECT_EQ(form->edit->Text(), "2330");
}
