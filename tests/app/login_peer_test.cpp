// The login through the dialog against the fake broker on loopback: the
// request as the web peer received it, every kind of reply, the session
// start with the table pages, the quote server and the reply server, and
// the steps that end a login.
#include "app/CertTool.h"
#include "app/Login.h"
#include "app/MainForm.h"
#include "app/PanelManager.h"
#include "app/ShellServices.h"

#include "Z/Threads.h"
#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/WINURL.h"
#include "platform/Files.h"
#include "platform/Forms.h"
#include "quote/RtTick.h"
#include "stores/StockGroup.h"
#include "support/gui_driver.h"
#include "support/quote_peer.h"
#include "support/reply_peer.h"
#include "support/test_home.h"
#include "support/web_peer_suite.h"
#include "trade/QueryInfo.h"
#include "trade/RtReply.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

GVar* gvar() { return MyGVar::instance(); }

std::string percent_decoded(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

const char* const kLoginPath = "/VozOzar/Logon/CustomerLogin.aspx";

const char* const kAccounts = R"({"accounts": {
  "DEMO01": {"password": "demo1234", "account": "0000000000K9A01123456", "ticket": "TICKET-1"},
  "A123456789": {"password": "A123456789", "account": "0000000000K9A01123456", "ticket": "TICKET-1"},
  "DUP01": {"password": "pw1", "account": "0000000000K9A01123457", "mode": "duplicate", "ticket": "TICKET-1"},
  "LOCK01": {"password": "pw1", "account": "x", "mode": "locked"},
  "NOAGT01": {"password": "pw1", "account": "x", "mode": "no_agent_trade"},
  "INIT01": {"password": "pw1", "account": "x", "mode": "initial", "first_line": "0000000000K9A02654321"},
  "INIT02": {"password": "pw1", "account": "x", "mode": "initial"},
  "HTML01": {"password": "pw1", "account": "x", "mode": "html"},
  "ERR01": {"password": "pw1", "account": "x", "mode": "server_error"},
  "EMPTY01": {"password": "pw1", "account": "x", "mode": "empty"},
  "Z00123": {"password": "pw1", "account": "0000000000K9A01000123", "ticket": "TICKET-1"}}})";

class LoginPeer : public testsupport::WebPeerSuite<> {
protected:
    static void SetUpTestSuite() {
        WebPeerSuite::SetUpTestSuite();
        quote = new testsupport::QuotePeer;
        reply = new testsupport::ReplyPeer;
        quote_started = quote->start();
        reply_started = reply->start();
        reactor = new ReactorThread;
    }
    static void TearDownTestSuite() {
        // The quote link goes with its daemon: a suite run again (a repeat
        // in one process) starts from a new link, as a process does, where
        // the old link would stay without a daemon for good.
        MyRtTick::close();
        if (app::reply_service().finish_daemon) app::reply_service().finish_daemon();
        delete reactor;
        delete quote;
        delete reply;
        WebPeerSuite::TearDownTestSuite();
    }

    void SetUp() override {
        ASSERT_TRUE(quote_started && reply_started);
        testsupport::clear_test_home();
        ForceDirectories(platform::path_under_base("ini"));
        ForceDirectories(platform::path_under_base("log"));
        for (const char* key :
             {"IS_ROTATE", "DO_ROTATE", "today",        "Ticket",       "ID_C",     "UID",   "PASSWD_ENC",
              "BRANCHID",  "is_login",  "RIGHT_POP",    "WEB_ROOT",     "UPD_PATH", "UUID",  "REAL_UUID",
              "APP_STYLE", "FORCE_O",   "FORCE_CH_PWD", "ROTATE_TIME",  "T30_date", "CA_IP", "DOMAIN",
              "HOST",      "INFO_IP",   "REPLY_IP",     "TEST_INFO_IP", "login_id", "ACC"})
            gvar()->set(key, "");
        gvar()->set("APP_EXE_NAME", "VANTORIA.EXE");
        gvar()->set("WEB_IP", peer->host());
        gvar()->set("HTTP_CA_FILE", peer->ca_bundle());
        gvar()->set("HTTP_TIMEOUT", "5");
        gvar()->set("INFO_IP", "127.0.0.1");
        gvar()->set("QUOTE_PORT", std::to_string(quote->quote_port()));
        gvar()->set("REQUEST_PORT", std::to_string(quote->storage_port()));
        gvar()->set("REPLY_IP", "127.0.0.1");
        gvar()->set("REPLY_PORT", std::to_string(reply->port()));
        write_file_text("ini/branch.ini", "9A01 示範分公司\r\n", 0);
        app::startup_options().start_reactor = false;
        app::shell_windows() = {};
        app::cert_service() = {};
        MyDiffDT::instance()->set_server_time(Now());
        MyRtTick::instance()->pause_scale_percent = 5;
        MyQueryInfo::instance()->emg_from_t30 = false;

        testsupport::PageSpec login;
        login.handler = "logon";
        login.args_json = kAccounts;
        peer->set_page("POST", kLoginPath, login);
        testsupport::PageSpec tables;
        tables.handler = "tables";
        peer->set_page("POST", "/VozOzar/Holiday/getWorkDay.aspx", tables);
        tables.args_json = R"({"t30_today": true})";
        peer->set_page("*", "/VozOzar/Query/qryTableX.aspx", tables);
        layouts_page("");
        peer->clear_requests();
        quote->set_login("quote", "LOGSU");

        // The installation's default layout (ini/DefaultPanel.ini): one page.
        MyStockGroup::instance()->set_stock("PANEL-0000", "#PANEL\r\n1#,,,,#0:-1:-1:-1:-1:-1:-1:::/#畫面#\r\n", "");
    }
    void TearDown() override {
        // A successful login closes and frees the dialog itself.
        testsupport::process_events();
        if (frmLogin != dialog.get()) dialog.release();
        dialog.reset();
        // The connections outlive the window: their status texts must not
        // reach it once it is gone.
        MyRtTick::instance()->set_main_form(nullptr);
        MyRtReply::instance()->set_main_form(nullptr);
        if (main) {
            main->logged_in = false;
            delete main;
            main = nullptr;
        }
        frmLogin = nullptr;
    }

    void layouts_page(const std::string& extra) {
        testsupport::PageSpec p;
        p.handler = "core_watchlist:user_property";
        p.args_json = "{\"ticket\": \"TICKET-1\"" + extra + "}";
        peer->set_page("POST", "/VozOzar/Agent/setUserProperty.aspx", p);
    }

    // The main window and the dialog over it, as the first timer tick makes
    // them. real_login: the dialog's outcome goes to TfrmMain::do_login.
    void make(bool real_login = false) {
        main = new TfrmMain(Application);
        main->pause_percent = 0;
        main->end_process = [](int) {};
        main->start_next_copy = [] { return true; };
        main->AfterConstruction();
        main->Timer1->setEnabled(false);
        app::install_service_defaults(main);
        dialog.reset(NewForm<TfrmLogin>(Application));
        frmLogin = dialog.get();
        dialog->set_main(main);
        dialog->pause_percent = 0;
        if (!real_login) {
            dialog->report_login = [this](const std::string& reason, bool ok, const std::string& id) {
                reports.push_back(reason + "|" + (ok ? "1" : "0") + "|" + id);
            };
        }
        testsupport::show_and_activate(dialog.get());
        dialog->Timer1->setEnabled(false);
        testsupport::process_events();
    }

    void log_in(const std::string& id, const std::string& password) {
        testsupport::type_text(dialog->edtUID, id);
        testsupport::type_text(dialog->edtPWD, password);
        testsupport::click(dialog->butOK);
    }

    // The demo user logs in with the table pages answering as told (a step
    // that fails), the question whether to go on answered Yes.
    void log_in_with_tables(const std::string& table_args, testsupport::BoxAnswers& boxes) {
        testsupport::PageSpec tables;
        tables.handler = "tables";
        tables.args_json = table_args;
        peer->set_page("*", "/VozOzar/Query/qryTableX.aspx", tables);
        make();
        boxes.answer("是否繼續登入", IDYES);
        log_in("DEMO01", "demo1234");
    }

    std::vector<testsupport::WebRequest> requests_to(const std::string& path) {
        std::vector<testsupport::WebRequest> out;
        for (auto& r : peer->requests())
            if (r.path == path) out.push_back(r);
        return out;
    }
    std::string daemon_text() { return read_file_text("log/" + MyDiffDT::instance()->format_time(2) + "_Daemon.log"); }

    struct DialogDeleter {
        void operator()(TfrmLogin* d) const {
            if (frmLogin == d) frmLogin = nullptr;
            delete d;
        }
    };
    std::unique_ptr<TfrmLogin, DialogDeleter> dialog;
    TfrmMain* main = nullptr;
    std::vector<std::string> reports;

    static inline testsupport::QuotePeer* quote = nullptr;
    static inline testsupport::ReplyPeer* reply = nullptr;
    static inline ReactorThread* reactor = nullptr;
    static inline bool quote_started = false;
    static inline bool reply_started = false;
};

TEST_F(LoginPeer, AFullLoginStartsTheSessionAndHandsItToTheMainWindow) {
    make(true);
    gvar()->set("ROTATE_TIME", "8:23:30");
    testsupport::BoxAnswers boxes;
    // The day scenario's market is too small for the emerging and odd-lot
    // sets (more than 30 stocks each): the user is asked, and goes on.
    boxes.answer("是否繼續登入", IDYES);
    log_in("demo01", "demo1234");
    for (const std::string& text : boxes.texts()) EXPECT_NE(text.find("是否繼續登入(Y/N)?"), std::string::npos) << text;
    EXPECT_TRUE(MyQueryInfo::instance()->emg_from_t30);
    EXPECT_NE(daemon_text().find("興櫃基本資料接收失敗\r\n"), std::string::npos);
    EXPECT_TRUE(main->login_done);
    EXPECT_TRUE(main->logged_in);
    EXPECT_EQ(gvar()->get("UID"), "DEMO01");
    EXPECT_EQ(gvar()->get("LOGIN_IDNO"), "DEMO01");
    EXPECT_EQ(gvar()->get("is_login"), "1");
    EXPECT_EQ(gvar()->get("ROTATE_TIME"), "08:23:30");
    EXPECT_EQ(gvar()->get("PASSWD_ENC"), WINURL::md5_hex("demo1234"));
    EXPECT_EQ(read_file_text("ini/info_port.ini"), "QUOTE_PORT= " + std::to_string(quote->quote_port()) + " \r\n");
    EXPECT_TRUE(MyRtTick::instance()->isConnected());
    EXPECT_TRUE(reply->wait_connected(true, std::chrono::seconds(10)));

    // The tables in the sequence's order, the layouts last (the unrealised
    // profit table is not a page of the web service).
    std::vector<std::string> asked;
    for (auto& r : peer->requests()) {
        const std::string form = percent_decoded(r.body + "&" + r.query);
        for (const char* name : {"WorkDay", "t32_tse_tbl", "BASIC_NEW", "t45_tse_tbl", "t30_tse_tbl", "t30_otc_tbl",
                                 "t78_tse_tbl", "LOGON", "action=GET"})
            if (form.find(name) != std::string::npos || r.path.find(name) != std::string::npos) asked.push_back(name);
    }
    const std::vector<std::string> order = {"WorkDay",     "t32_tse_tbl", "BASIC_NEW", "t45_tse_tbl", "t30_tse_tbl",
                                            "t30_otc_tbl", "t78_tse_tbl", "LOGON",     "action=GET"};
    std::vector<std::string> firsts;
    for (const std::string& a : asked)
        if (firsts.empty() || firsts.back() != a) firsts.push_back(a);
    EXPECT_EQ(firsts, order);
    const std::string daemon = daemon_text();
    EXPECT_NE(daemon.find("###### LOGIN : RtTick ######"), std::string::npos);
    EXPECT_NE(daemon.find("###### LOGIN : RtReply ######"), std::string::npos);
    // The dialog closes itself and lets go of the global reference.
    testsupport::process_events(50);
    EXPECT_EQ(frmLogin, nullptr);
}

// A quote port that is no number was read as port 0 and written back for
// every later login. The login uses the default port, says why in the
// daemon log and leaves the remembered port as it was.
TEST_F(LoginPeer, AQuotePortThatIsNoNumberIsNeitherUsedNorRemembered) {
    make(true);
    gvar()->set("QUOTE_PORT", " 70x0 ");
    write_file_text("ini/info_port.ini", "QUOTE_PORT= 70x0 \r\n", 0);
    testsupport::BoxAnswers boxes;
    boxes.answer("是否繼續登入", IDYES);
    log_in("demo01", "demo1234");
    EXPECT_EQ(MyRtTick::instance()->infoPort, app::kDefaultQuotePort);
    EXPECT_EQ(read_file_text("ini/info_port.ini"), "QUOTE_PORT= 70x0 \r\n");
    EXPECT_NE(daemon_text().find("QUOTE_PORT [ 70x0 ] is not a port number, the default port 21168 is used"),
              std::string::npos)
            << daemon_text();
    testsupport::process_events(50);
}

TEST_F(LoginPeer, TheRequestBodyAsThePeerReceivedIt) {
    make();
    gvar()->set("DOMAIN", "DOM A");
    gvar()->set("HOST", "H&1");
    testsupport::BoxAnswers boxes;
    log_in("nobody1", "p w&=");
    ASSERT_EQ(requests_to(kLoginPath).size(), 1u);
    const std::string body = requests_to(kLoginPath)[0].body;
    const std::string head = "=svcType=AP&BRANCHID=9A01&VTMID=NOBODY1&PASSWORD=" + WINURL::md5_hex("p w&=") +
                             "&DOMAIN=DOM%20A&HOST=H%261&UPDPATH=%5CUpdate%5CVANTORIA%5C&PROGID=IND_NEW&tcode=";
    EXPECT_EQ(body.substr(0, head.size()), head);
    EXPECT_NE(body.find("&uuid="), std::string::npos);
    // The peer checked the request code: its refusal is the unknown account.
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_NE(boxes.texts()[0].find("帳號錯誤"), std::string::npos);
    EXPECT_EQ(read_file_text("ini/uid.ini"), "UUID=\r\n");
}

TEST_F(LoginPeer, EveryKindOfReply) {
    struct Case {
        const char* id;
        const char* box;  // the first message, "" none
        bool ok_enabled;
        const char* report;  // what reached do_login, "" nothing
    };
    const Case cases[] = {
            {"EMPTY01", "登入失敗! 請檢查網路連線是否有誤 .", false, "|0|EMPTY01"},
            {"HTML01", "伺服器有誤 !", false, "|0|HTML01"},
            {"ERR01", "伺服器有誤 !", false, "|0|ERR01"},
            {"LOCK01", "[該帳號已鎖定(密碼錯誤 3 次), 請洽券商櫃檯!! 造成不便, 敬請見諒!!]", false, "|0|LOCK01"},
            {"NOAGT01", "[該網段目前不提供營業員交易系統!! 造成不便, 敬請見諒!!]", true, "|0|NOAGT01"},
            {"INIT02", "\n[初始密碼, 請變更密碼]", false, "INIT_PWD|0|INIT02"},
            {"NOBODY1", "\n\n[帳號錯誤]", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        make();
        reports.clear();
        testsupport::BoxAnswers boxes;
        log_in(c.id, "pw1");
        ASSERT_FALSE(boxes.texts().empty());
        EXPECT_EQ(boxes.texts()[0], c.box);
        EXPECT_EQ(dialog->butOK->Enabled(), c.ok_enabled);
        // Cancel stays usable whatever the outcome.
        EXPECT_TRUE(dialog->butExit->Enabled());
        EXPECT_EQ(reports.empty() ? "" : reports[0], c.report);
        TearDown();
    }
}

TEST_F(LoginPeer, AWrongPasswordLetsTheUserTryAgain) {
    make();
    testsupport::BoxAnswers boxes;
    log_in("DEMO01", "wrong");
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_NE(boxes.texts()[0].find("密碼錯誤"), std::string::npos);
    EXPECT_TRUE(reports.empty());
    EXPECT_TRUE(dialog->edtPWD->Enabled());
    EXPECT_TRUE(dialog->butOK->Enabled());
    EXPECT_EQ(dialog->ActiveControl(), dialog->edtPWD);
    EXPECT_EQ(dialog->edtPWD->SelText(), "wrong");
}

TEST_F(LoginPeer, AnInitialPasswordAsksForANewOneAndRestarts) {
    make();
    std::vector<std::string> changes;
    app::shell_windows().change_password = [&](const std::string& kind, int n, const std::string& enc) {
        changes.push_back(kind + "|" + std::to_string(n) + "|" + enc);
    };
    testsupport::BoxAnswers boxes;
    log_in("INIT01", "pw1");
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], "LOGIN|1|" + WINURL::md5_hex("pw1"));
    EXPECT_EQ(gvar()->get("BRANCHID"), "9A02");
    EXPECT_EQ(gvar()->get("login_id"), "654321");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "INIT_PWD|0|INIT01");
}

TEST_F(LoginPeer, ADuplicateLoginIsForcedWithAFreshCode) {
    make();
    peer->remove_page("POST", "/VozOzar/Holiday/getWorkDay.aspx");
    testsupport::BoxAnswers boxes;
    log_in("DUP01", "pw1");
    const auto posts = requests_to(kLoginPath);
    ASSERT_EQ(posts.size(), 2u);
    auto without_code = [](const std::string& body) { return body.substr(0, body.find("&PROGID=")); };
    EXPECT_EQ(without_code(posts[0].body), without_code(posts[1].body));
    EXPECT_NE(posts[1].body.find("&PROGID=IND_NEW&login_flag=FORCE&tcode="), std::string::npos);
    EXPECT_NE(posts[0].body.substr(posts[0].body.find("&tcode=")), posts[1].body.substr(posts[1].body.find("&tcode=")));
    EXPECT_EQ(gvar()->get("FORCE_O"), "Y");
    // The session then started, and ended at the missing working days.
    ASSERT_FALSE(boxes.texts().empty());
    EXPECT_EQ(boxes.texts().back(), "工作日資料有誤, 請重新登入 !");
    EXPECT_EQ(requests_to("/VozOzar/Holiday/getWorkDay.aspx").size(), 5u);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "|0|DUP01");
    EXPECT_TRUE(dialog->butExit->Enabled());
}

TEST_F(LoginPeer, TheForcedPasswordChangeAndTheAgentIds) {
    struct Case {
        const char* style;
        const char* typed;
        const char* password;
        const char* uid;
        const char* force;
    };
    const Case cases[] = {
            {"", "A123456789", "A123456789", "A123456789", "1"},
            {"", "A123456789", "a123456789", "A123456789", "0"},
            {"AGENT", "123", "Z00123", "Z00123", "0"},
            {"AGENT", "1234567", "pw1", "Z34567", "0"},
    };
    peer->remove_page("POST", "/VozOzar/Holiday/getWorkDay.aspx");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.style) + c.typed + "/" + c.password);
        gvar()->set("APP_STYLE", c.style);
        gvar()->set("FORCE_CH_PWD", "");
        make();
        testsupport::BoxAnswers boxes;
        log_in(c.typed, c.password);
        EXPECT_EQ(gvar()->get("UID"), c.uid);
        EXPECT_EQ(gvar()->get("FORCE_CH_PWD"), c.force);
        TearDown();
    }
}

TEST_F(LoginPeer, IllFormedIdsAreRememberedButNotSent) {
    write_file_text("ini/uid.ini", "UUID=OLD\r\n", 0);  // a remembered id of an earlier version, 0644
    make();
    testsupport::click(dialog->chkRecID);
    ASSERT_TRUE(dialog->chkRecID->Checked());
    log_in("中A1234567", "pw1");  // ten Big5 bytes beginning with a Chinese character
    EXPECT_EQ(dialog->status_text(), "[身分證] 輸入錯誤 !");
    EXPECT_TRUE(requests_to(kLoginPath).empty());
    EXPECT_EQ(read_file_text("ini/uid.ini"), "UUID=中A1234567\r\n");
    // The remembered id (for many customers their identity number) is the
    // owner's only.
    struct stat st {};
    ASSERT_EQ(::stat(platform::path_under_base("ini/uid.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(read_file_text("ini/bri.ini"), "0\r\n");
    EXPECT_TRUE(dialog->butOK->Enabled());

    // Blanks only are no password at all.
    dialog->edtUID->setText("#A123456");
    dialog->edtPWD->setText("   ");
    testsupport::click(dialog->butOK);
    EXPECT_EQ(dialog->status_text(), "請輸入 [密碼] !");
    EXPECT_TRUE(requests_to(kLoginPath).empty());
}

TEST_F(LoginPeer, AMaskedIdLogsInWithTheRememberedOne) {
    gvar()->set("UUID", "DEMO01X");
    make();
    testsupport::BoxAnswers boxes;
    ASSERT_TRUE(dialog->id_masked);
    peer->remove_page("POST", "/VozOzar/Holiday/getWorkDay.aspx");
    testsupport::type_text(dialog->edtPWD, "pw1");
    testsupport::click(dialog->butOK);
    ASSERT_EQ(requests_to(kLoginPath).size(), 1u);
    EXPECT_NE(requests_to(kLoginPath)[0].body.find("&VTMID=DEMO01X&"), std::string::npos);
}

TEST_F(LoginPeer, EachFailingStepEndsTheLoginWithItsMessage) {
    struct Case {
        const char* table_args;
        const char* message;
    };
    const Case cases[] = {
            {R"({"t30_today": true, "raw": {"BASIC_NEW": "<r><err>x</err></r>"}})", "股票基本資料有誤, 請重新登入 !"},
            {R"({"t30_today": true, "raw": {"t30_otc_tbl": "<r><err>x</err></r>"}})",
             "股票基本資料有誤(t30_otc_tbl), 請重新登入 !"},
            {R"({"t30_today": true, "raw": {"t78_tse_tbl": "<r><err>x</err></r>"}})",
             "上市(櫃)處置或通知注意證券資訊檔資料有誤(T78), 請重新登入 !"},
            {R"({"t30_today": true, "raw": {"LOGON": "<r><err>x</err></r>"}})", "帳號資料有誤, 請重新登入 !"},
            // Stock tables of another day: the quote server's listed basic
            // data is asked for, and the day scenario's few stocks fail it.
            {R"({})", "行情伺服器 : 上市基本資料接收失敗 , 請重新登入 !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table_args);
        testsupport::BoxAnswers boxes;
        log_in_with_tables(c.table_args, boxes);
        ASSERT_FALSE(boxes.texts().empty());
        EXPECT_EQ(boxes.texts().back(), c.message);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0], "|0|DEMO01");
        EXPECT_TRUE(dialog->butExit->Enabled());
        reports.clear();
        TearDown();
    }
}

// A login whose account table fails once the reply link is up ends without
// a session: the link closes with the main window, not later with the
// process (whose end would close it after the program's home and logs).
TEST_F(LoginPeer, TheReplyLinkOfALoginThatFailedClosesWithTheWindow) {
    testsupport::BoxAnswers boxes;
    log_in_with_tables(R"({"t30_today": true, "raw": {"LOGON": "<r><err>x</err></r>"}})", boxes);
    ASSERT_FALSE(boxes.texts().empty());
    EXPECT_EQ(boxes.texts().back(), "帳號資料有誤, 請重新登入 !");
    ASSERT_TRUE(reply->wait_connected(true, std::chrono::seconds(10))) << "the login opened the reply link";
    ASSERT_NE(MyRtReply::instance()->get_daemon(), nullptr);
    ASSERT_FALSE(main->logged_in);
    delete main;
    main = nullptr;
    EXPECT_EQ(MyRtReply::instance()->get_daemon(), nullptr);
    EXPECT_TRUE(reply->wait_connected(false, std::chrono::seconds(10))) << "the server saw the link close";
}

// A failed login ends the program with the dialog still there, and the end
// of the program's loop frees the main window first, the dialog after it:
// from then on the dialog does not reach the window that went (its password
// field's focus handler writes to the main window's status line).
TEST_F(LoginPeer, TheDialogLeftAfterTheMainWindowWentNoLongerReachesIt) {
    make(true);
    main->logged_in = false;
    delete main;
    main = nullptr;
    ASSERT_EQ(dialog->main_form, nullptr);
    // The focus handler runs on the dialog alone (a sanitizer build shows any use of the window).
    testsupport::focus(dialog->edtPWD);
    testsupport::process_events();
}

TEST_F(LoginPeer, AQuoteServerThatRefusesSkipsItsStepsAndTheLoginGoesOn) {
    quote->set_login("quote", "NOTAV");
    make();
    testsupport::BoxAnswers boxes;
    log_in("DEMO01", "demo1234");
    EXPECT_TRUE(boxes.texts().empty()) << (boxes.texts().empty() ? "" : boxes.texts()[0]);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "127.0.0.1|1|123456");
    EXPECT_EQ(daemon_text().find("基本資料接收"), std::string::npos);
    quote->set_login("quote", "LOGSU");
}

// The odd-lot test switch points the feed at the test quote server
// (TEST_INFO_IP) for the login only: INFO_IP itself is left as it is and is
// what the main window is given. Here only one of the two addresses leads
// to the quote peer, so the feed's connection tells which one it was given.
TEST_F(LoginPeer, TheOddLotTestSwitchGivesTheFeedTheTestQuoteServer) {
    struct Case {
        bool ticked;
        const char* info_ip;
        const char* test_info_ip;
        bool connected;
    };
    const Case cases[] = {
            {true, "", "127.0.0.1", true},
            {false, "", "127.0.0.1", false},
            {true, "127.0.0.1", "", false},
            {false, "127.0.0.1", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ticked ? "ticked" : "not ticked") + ", INFO_IP '" + c.info_ip + "', TEST_INFO_IP '" +
                     c.test_info_ip + "'");
        SetUp();
        gvar()->set("TEST_EV", "Y");
        gvar()->set("INFO_IP", c.info_ip);
        gvar()->set("TEST_INFO_IP", c.test_info_ip);
        make();
        ASSERT_TRUE(dialog->chkSimu->Visible());
        if (c.ticked) testsupport::click(dialog->chkSimu);
        EXPECT_EQ(dialog->chkSimu->Checked(), c.ticked);
        quote->clear_received();
        testsupport::BoxAnswers boxes;
        boxes.answer("是否繼續登入", IDYES);
        log_in("DEMO01", "demo1234");
        EXPECT_EQ(MyRtTick::instance()->isConnected(), c.connected);
        EXPECT_EQ(quote->received("LOGIN").empty(), !c.connected);
        EXPECT_EQ(gvar()->get("INFO_IP"), c.info_ip);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0], std::string(c.info_ip) + "|1|123456");
        reports.clear();
        TearDown();
    }
    gvar()->set("TEST_EV", "");
}

// The certificate tool starts from the program's folder as one argument,
// blanks in the path and all, and is tried five times when it is not there.
TEST_F(LoginPeer, TheCertificateToolStartsAsOneArgumentFromAFolderWithABlank) {
    const std::string home = platform::base_folder();
    const std::string folder = home + "/program folder";
    ForceDirectories(folder);
    ::setenv("VANTORIA_HOME", folder.c_str(), 1);
    ForceDirectories(platform::path_under_base("log"));
    const std::string tool = folder + "/RAWINAPP.EXE";
    // The mark appears whole: written aside, then renamed.
    write_file_text(
            "RAWINAPP.EXE",
            "#!/bin/sh\nd=$(dirname \"$0\")\nprintf '%s\\n' \"$#\" \"$0\" > \"$d/tool.part\" && mv \"$d/tool.part\" "
            "\"$d/tool.mark\"\n",
            0);
    ::chmod(tool.c_str(), 0755);
    make();
    testsupport::click(dialog->btnCertTool);
    const bool marked = Application->ProcessMessagesUntil([&] { return FileExists(folder + "/tool.mark"); }, 30000);
    std::string mark;
    platform::read_file(folder + "/tool.mark", mark);
    std::string daemon = daemon_text();

    DeleteFile(tool);
    testsupport::click(dialog->btnCertTool);
    const std::string missing = daemon_text().substr(daemon.size());
    ::setenv("VANTORIA_HOME", home.c_str(), 1);

    ASSERT_TRUE(marked);
    EXPECT_EQ(mark, "0\n" + tool + "\n");
    EXPECT_NE(daemon.find(" WinExec , fn = " + tool + ", start ... \r\n"), std::string::npos) << daemon;
    EXPECT_NE(daemon.find("WinExec , fn = " + tool + ", end ... ret= 1, cnt= 0 \r\n"), std::string::npos) << daemon;
    EXPECT_EQ(daemon.find("cnt= 1"), std::string::npos) << daemon;
    for (int attempt = 0; attempt < 5; ++attempt)
        EXPECT_NE(missing.find("ret= 0, cnt= " + std::to_string(attempt) + " "), std::string::npos) << missing;
    EXPECT_EQ(missing.find("cnt= 5"), std::string::npos) << missing;
    EXPECT_TRUE(dialog->butOK->Enabled());
}

TEST_F(LoginPeer, LayoutsComeFromThePeerOrTheLocalFilesInFiveTries) {
    struct Case {
        const char* extra;
        bool self_file;
        bool board_file;
        int posts;
        const char* status;
    };
    const Case cases[] = {
            {", \"portfolio\": \"P1\", \"layouts\": \"L1\", \"token\": \"a\"", false, false, 1,
             "版面設定 : 接收完成 !"},
            {", \"fail\": 2, \"fail_with\": \"exception\", \"token\": \"b\"", false, false, 3, "版面設定 : 接收完成 !"},
            {", \"fail\": 5, \"fail_with\": \"empty\", \"token\": \"c\"", false, false, 5,
             "版面設定 : 接收失敗 (載入預設版面)!"},
            {", \"portfolio\": \"P1\", \"layouts\": \"L1\", \"token\": \"d\"", true, true, 1, "版面設定 : 接收完成 !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra);
        layouts_page(c.extra);
        if (c.self_file) write_file_text("ini/UserP_self.ini", "LOCALSELF", 0);
        if (c.board_file) write_file_text("ini/UserP_board.ini", "LOCALBOARD", 0);
        std::vector<std::string> imported;
        MyPanelManager::instance()->set_cID("");
        make();
        testsupport::BoxAnswers boxes;
        boxes.answer("是否繼續登入", IDYES);
        peer->clear_requests();
        log_in("DEMO01", "demo1234");
        const auto gets = requests_to("/VozOzar/Agent/setUserProperty.aspx");
        EXPECT_EQ(static_cast<int>(gets.size()), c.posts);
        std::vector<std::string> uuids;
        for (const auto& g : gets) {
            EXPECT_EQ(g.body.rfind("=scvType=AP&action=GET&user_id=0000000000K9A01123456&tcode=", 0), 0u);
            uuids.push_back(g.body.substr(g.body.find("&uuid=")));
        }
        std::sort(uuids.begin(), uuids.end());
        EXPECT_EQ(std::unique(uuids.begin(), uuids.end()), uuids.end());
        EXPECT_EQ(main->StatusBar1->SimpleText(), c.status);
        if (c.posts == 5) {
            EXPECT_EQ(MyPanelManager::instance()->get_cID(), "0000");
        }
        DeleteFile(platform::path_under_base("ini/UserP_self.ini"));
        DeleteFile(platform::path_under_base("ini/UserP_board.ini"));
        TearDown();
    }
}

TEST(LoginRules, BasicDataFileByStampAndSize) {
    struct Case {
        const char* what;
        long long size;
        int offset_seconds;  // file time minus the server stamp
        const char* basic_get;
        bool logged;
    };
    const Case cases[] = {
            {"newer and large", 1000, 1, "N", true},
            {"newer but small", 999, 1, "Y", false},
            {"equal", 5000, 0, "Y", false},
            {"older", 5000, -60, "Y", false},
    };
    testsupport::clear_test_home();
    ForceDirectories(platform::path_under_base("ini"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = platform::path_under_base("ini/BASIC.DAT");
        write_file_text(path, std::string(static_cast<std::size_t>(c.size), 'x'), 0);
        ASSERT_EQ(FileSizeOf(path), c.size);
        std::tm local{};
        local.tm_year = 2026 - 1900;
        local.tm_mon = 5;
        local.tm_mday = 15;
        local.tm_hour = 8;
        local.tm_min = 30;
        local.tm_isdst = -1;
        struct utimbuf times {};
        times.actime = times.modtime = std::mktime(&local) + c.offset_seconds;
        ASSERT_EQ(::utime(path.c_str(), &times), 0);
        gvar()->set("BASIC_FILE", "BASIC.DAT");
        gvar()->set("BASIC_DATE", "2026/06/15");
        gvar()->set("BASIC_TIME", "08:30:00");
        std::string log;
        app::decide_basic_get([&](const std::string& line) { log += line; });
        EXPECT_EQ(gvar()->get("BASIC_GET"), c.basic_get);
        EXPECT_EQ(log.find("BASIC_GET = N (use local)") != std::string::npos, c.logged);
    }
    // A name from the server that would leave the folder is never looked at.
    gvar()->set("BASIC_FILE", "../BASIC.DAT");
    std::string log;
    app::decide_basic_get([&](const std::string& line) { log += line; });
    EXPECT_EQ(gvar()->get("BASIC_GET"), "Y");
    EXPECT_NE(log.find("refused"), std::string::npos);
}

TEST(LoginRules, RotateTimeAndUpdatePath) {
    EXPECT_EQ(app::rotate_time_of("08:40:00"), "08:40:00");
    for (const char* bad : {"8:40:00", "08-40-00", "", "08:40:000"}) EXPECT_EQ(app::rotate_time_of(bad), "08:23:30");
    gvar()->set("UPD_PATH", "");
    gvar()->set("APP_EXE_NAME", "VANTORIA.EXE");
    EXPECT_EQ(app::login_update_path(), "\\Update\\VANTORIA\\");
    gvar()->set("APP_EXE_NAME", "VANTORIA");
    EXPECT_EQ(app::login_update_path(), "\\Update\\VANTORIA\\");
    gvar()->set("APP_EXE_NAME", "vantoria.exe");
    EXPECT_EQ(app::login_update_path(), "\\Update\\VANTORIA\\");
    gvar()->set("UPD_PATH", "\\Custom\\");
    EXPECT_EQ(app::login_update_path(), "\\Custom\\");
    gvar()->set("UPD_PATH", "");
}

// Every caller finds the certificate tool by the same rule: the program
// CERT_TOOL of the trusted settings names, else RAWINAPP.EXE, in the base
// folder (any letter case).
TEST(LoginRules, TheCertificateToolIsFoundByOneRule) {
    const std::string base = platform::base_folder();
    const std::string elsewhere = base + "/elsewhere";
    ForceDirectories(elsewhere);
    ForceDirectories(base + "/tools");
    struct Case {
        const char* setting;
        std::vector<const char*> files;  // under the base folder
        std::string path;
        bool present;
    } cases[] = {
            {"", {}, base + "/RAWINAPP.EXE", false},
            {"", {"rawinapp.exe"}, base + "/rawinapp.exe", true},
            {"CA TOOL.EXE", {"CA TOOL.EXE", "RAWINAPP.EXE"}, base + "/CA TOOL.EXE", true},
            // The setting wins even when what it names is missing.
            {"CA.EXE", {"RAWINAPP.EXE"}, base + "/CA.EXE", false},
            {"tools\\ca.exe", {"tools/CA.EXE"}, base + "/tools/CA.EXE", true},
            {"", {"elsewhere/RAWINAPP.EXE"}, base + "/RAWINAPP.EXE", false},
    };
    for (const Case& c : cases) {
        for (const char* name :
             {"RAWINAPP.EXE", "rawinapp.exe", "CA TOOL.EXE", "CA.EXE", "tools/CA.EXE", "elsewhere/RAWINAPP.EXE"})
            DeleteFile(base + "/" + name);
        for (const char* name : c.files) write_file_text(name, "#!/bin/sh\n", 0);
        testsupport::set_trusted_settings({{"CERT_TOOL", c.setting}});
        const app::CertTool tool = app::cert_tool();
        EXPECT_EQ(tool.path, c.path) << c.setting;
        EXPECT_EQ(tool.present, c.present) << c.setting;
    }
    write_file_text("elsewhere/X.EXE", "#!/bin/sh\n", 0);
    testsupport::set_trusted_settings({{"CERT_TOOL", elsewhere + "/X.EXE"}});
    EXPECT_TRUE(app::cert_tool().present);
    EXPECT_EQ(app::cert_tool().path, elsewhere + "/X.EXE");
    // A settings file under ini/ cannot name it.
    testsupport::set_trusted_settings({});
    gvar()->set("CERT_TOOL", elsewhere + "/X.EXE");
    EXPECT_EQ(app::cert_tool().path, base + "/RAWINAPP.EXE");
    gvar()->set("CERT_TOOL", "");
}

}  // namespace
