// The session against the fake broker's login page over HTTPS on loopback:
// the login reply cases, the silent re-login of the day start, the logout.
#include "app/Login.h"
#include "app/MainForm.h"
#include "app/ShellServices.h"

#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/WINURL.h"
#include "platform/Files.h"
#include "support/gui_driver.h"
#include "support/test_home.h"
#include "support/web_peer_suite.h"
#include "trade/TDay.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

GVar* gvar() { return MyGVar::instance(); }

TDateTime at(int h, int m, int s, int day) { return EncodeDateTime(2026, 6, day, h, m, s, 500); }

const char* const kAccounts = R"({"dates": ["20260614", "20260615"], "accounts": {
  "DEMO01": {"password": "pw1", "account": "0000000000K9A01123456", "mode": ""},
  "DUP01": {"password": "pw1", "account": "0000000000K9A01123457", "mode": "duplicate"},
  "HTML01": {"password": "pw1", "account": "x", "mode": "html"},
  "ERR01": {"password": "pw1", "account": "x", "mode": "server_error"},
  "EMPTY01": {"password": "pw1", "account": "x", "mode": "empty"}}})";

class SessionPeer : public testsupport::WebPeerSuite<> {
protected:
    void SetUp() override {
        testsupport::clear_test_home();
        ForceDirectories(platform::path_under_base("ini"));
        ForceDirectories(platform::path_under_base("log"));
        // The settings the tests set, the verification of the birth date
        // and its ending message among them: a test after the verification
        // logs in without it.
        for (const char* key : {"IS_ROTATE", "DO_ROTATE", "today", "Ticket", "ID_C", "UID", "PASSWD_ENC", "BRANCHID",
                                "is_login", "RIGHT_POP", "WEB_ROOT", "UPD_PATH", "APP_EXE_NAME", "CA_IP",
                                "CHECK_BIRTHDAY", "CHECK_SIGNCERT", "LOGIN_IDNO", "rotate_msg"})
            gvar()->set(key, "");
        gvar()->set("WEB_IP", peer->host());
        gvar()->set("HTTP_CA_FILE", peer->ca_bundle());
        gvar()->set("HTTP_TIMEOUT", "5");
        app::startup_options().start_reactor = false;
        app::shell_windows() = {};
        app::reply_service() = {};
        app::cert_service() = {};
        MyDiffDT::instance()->set_server_time(Now());
        testsupport::PageSpec login;
        login.handler = "logon";
        login.args_json = kAccounts;
        peer->set_page("POST", "/VozOzar/Logon/CustomerLogin.aspx", login);
        peer->clear_requests();
    }
    void TearDown() override {
        if (main) {
            main->logged_in = false;
            delete main;
        }
    }

    void make(TDateTime now) {
        clock = now;
        main = new TfrmMain(Application);
        main->local_clock = [this] { return clock; };
        main->pause_percent = 0;
        main->end_process = [](int) {};
        main->start_next_copy = [this] {
            ++restarts;
            return true;
        };
        main->AfterConstruction();
        main->Timer1->setEnabled(false);
    }

    // The login request as the login dialog sends it, answered by the peer.
    std::string login_reply(const std::string& uid, const std::string& password) {
        const std::string uuid = "uuid-" + uid;
        const std::string code = WINURL::md5_hex(uuid + "20260615" + UpperCase(uid));
        WINURL web;
        return web.send_post("/VozOzar/Logon/CustomerLogin.aspx",
                             "=svcType=AP&BRANCHID=9A01&VTMID=" + uid + "&PASSWORD=" + password +
                                     "&PROGID=IND_NEW&login_flag=&tcode=" + code + "&uuid=" + uuid,
                             "");
    }

    std::string daemon_text() { return read_file_text("log/" + FormatDateTime("yyyymmdd", clock) + "_Daemon.log"); }

    TfrmMain* main = nullptr;
    TDateTime clock;
    int restarts = 0;
};

}  // namespace

TEST_F(SessionPeer, LoginRepliesOfThePeerIntoTheSettings) {
    make(at(10, 0, 0, 15));
    struct Case {
        const char* uid;
        const char* password;
        bool accepted;
    } cases[] = {{"DEMO01", "pw1", true}, {"DEMO01", "wrong", false}, {"DUP01", "pw1", false}, {"HTML01", "pw1", false},
                 {"ERR01", "pw1", false}, {"EMPTY01", "pw1", false},  {"NOBODY", "pw1", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.uid) + "/" + c.password);
        gvar()->set("Ticket", "");
        EXPECT_EQ(main->deal_login_data(login_reply(c.uid, c.password)), c.accepted);
        EXPECT_EQ(gvar()->get("Ticket").empty(), !c.accepted);
    }
    main->deal_login_data(login_reply("DEMO01", "pw1"));
    EXPECT_EQ(gvar()->get("ID_C"), "123456K");
    EXPECT_EQ(gvar()->get("BRANCHID"), "9A01");
    EXPECT_EQ(gvar()->get("BASIC_FILE"), "BASIC.DAT");
    // The logged replies never hold the ticket in the clear.
    EXPECT_EQ(daemon_text().find(gvar()->get("Ticket")), std::string::npos);
}

TEST_F(SessionPeer, TheDayStartLogsInSilentlyAndEndsWhenTheWorkingDaysDoNotCome) {
    make(at(23, 59, 0, 14));
    gvar()->set("APP_EXE_NAME", "VANTORIA");
    gvar()->set("UPD_PATH", "");
    gvar()->set("UID", "DEMO01");
    gvar()->set("PASSWD_ENC", "pw1");
    gvar()->set("BRANCHID", "9A01");
    gvar()->set("today", "2026/06/14");
    gvar()->set("is_login", "1");
    MyTDay::instance()->set_value("t_date", "2026/06/14");
    main->do_login("127.0.0.1", true, "DEMO01");
    main->Timer1->setEnabled(false);
    gvar()->set("today", "2026/06/14");
    peer->clear_requests();

    testsupport::BoxAnswers boxes;
    boxes.answer("請重新登入", IDOK);
    clock = at(0, 0, 12, 15);  // the tick at 00:00:10 was skipped
    main->Timer1Timer(main->Timer1);

    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(boxes.texts()[0], "資料轉換失敗(工作日), 請重新登入!");
    EXPECT_TRUE(main->isDayAdd);
    EXPECT_EQ(gvar()->get("today"), "2026/06/15");
    EXPECT_EQ(restarts, 1);

    std::vector<testsupport::WebRequest> logins;
    for (auto& r : peer->requests())
        if (r.path == "/VozOzar/Logon/CustomerLogin.aspx") logins.push_back(r);
    ASSERT_GE(logins.size(), 2u);  // the re-login, then the logout of the forced exit
    const std::string body = logins[0].body;
    EXPECT_EQ(body.compare(0, 21, "=svcType=AP&BRANCHID="), 0);
    EXPECT_NE(body.find("&login_flag=FORCE"), std::string::npos);
    EXPECT_EQ(body.find("DOMAIN"), std::string::npos);
    // The re-login and the logout name the update folder as the login does.
    const std::string update_path = "&UPDPATH=" + WINURL::url_encode(app::login_update_path()) + "&";
    EXPECT_EQ(update_path, "&UPDPATH=%5CUpdate%5CVANTORIA%5C&");
    EXPECT_NE(body.find(update_path), std::string::npos) << body;
    EXPECT_NE(logins.back().body.find("&login_flag=LOGOUT"), std::string::npos);
    EXPECT_NE(logins.back().body.find(update_path), std::string::npos) << logins.back().body;
    EXPECT_NE(daemon_text().find("==>Main :: isDayAdd = true"), std::string::npos);
}

TEST_F(SessionPeer, AReplyOfTheOldDayIsRefusedFiveTimesThenTheSessionEnds) {
    make(at(0, 0, 5, 15));
    gvar()->set("UID", "DEMO01");
    gvar()->set("PASSWD_ENC", "pw1");
    gvar()->set("BRANCHID", "9A01");
    MyTDay::instance()->set_value("t_date", "2026/06/15");
    main->do_login("127.0.0.1", true, "DEMO01");
    main->Timer1->setEnabled(false);
    // The session already holds the day the re-login brings.
    gvar()->set("today", "2026/06/15");
    main->stamp_day_start.clear();
    peer->clear_requests();
    testsupport::BoxAnswers boxes;
    boxes.answer("請重新登入", IDOK);
    clock = at(0, 0, 10, 15);
    main->Timer1Timer(main->Timer1);
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(boxes.texts()[0], "系統作業失敗(換日), 請重新登入!");
    EXPECT_EQ(restarts, 0);
    int forced = 0;
    std::set<std::string> uuids;
    for (auto& r : peer->requests()) {
        if (r.body.find("login_flag=FORCE") == std::string::npos) continue;
        ++forced;
        uuids.insert(r.body.substr(r.body.find("&uuid=")));
    }
    EXPECT_EQ(forced, 5);  // one accepted try per attempt
    EXPECT_EQ(uuids.size(), 5u);
}

TEST_F(SessionPeer, BirthDateVerificationRoundsAgainstThePeer) {
    make(at(10, 0, 0, 15));
    testsupport::PageSpec verify;
    verify.handler = "logon:verify";
    verify.args_json = R"({"accounts": {"DEMO01": {"idno": "A123456789", "birthday": "19800101"}}})";
    peer->set_page("POST", "/VozOzar/Agent/UserInfoVerify.aspx", verify);
    gvar()->set("CA_IP", "127.0.0.1");
    gvar()->set("CHECK_BIRTHDAY", "Y");
    gvar()->set("CHECK_SIGNCERT", "");
    gvar()->set("Ticket", "T<&>");
    app::cert_service().get_value = [](const std::string& key) {
        return key == "cert_action" ? std::string("APPLY") : std::string();
    };
    struct Case {
        const char* idno;
        std::vector<std::string> entries;  // typed in the rounds
        std::vector<std::string> boxes;    // the verification boxes shown
        bool passed;
    } cases[] = {
            {"A123456789",
             {"1980011", "1980010a", "19800101"},
             {"[輸入生日錯誤 (yyyymmdd)]", "[輸入生日錯誤 (數字)]", "[成功]"},
             true},
            {"A123456789", {"", "", "", ""}, {"[輸入生日是空白的]"}, false},
            {"B222222222",
             {"19800101", "19800102", "19800103", "19800104"},
             {"[\"生日錯誤\"]", "[\"生日錯誤\"]", "[\"生日錯誤\"]", "[\"帳號已鎖定\"]"},  // quotes and all
             false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.idno + std::string(" ") + std::to_string(c.entries.size()));
        gvar()->set("IS_ROTATE", "C");
        gvar()->set("LOGIN_IDNO", c.idno);
        std::size_t next = 0;
        std::vector<std::string> shown;
        testsupport::BoxAnswers answers;
        answers.otherwise([&](const platform::ModalRequest& r) {
            platform::ModalAnswer a;
            if (r.kind == platform::ModalRequest::InputBox) {
                a.result = IDOK;
                a.text = next < c.entries.size() ? c.entries[next++] : "";
            } else if (r.caption == "出生年月日驗證") {
                shown.push_back(r.text);
                a.result = IDOK;
            } else {
                a.result = IDNO;
            }
            return a;
        });
        main->check_cert_and_birthday();
        EXPECT_EQ(shown, c.boxes);
        EXPECT_EQ(gvar()->get("IS_ROTATE") == "99", !c.passed);
        if (!c.passed) {
            EXPECT_EQ(gvar()->get("rotate_msg"), "出生年月日驗證 : 失敗，\n\n請重新登入!");
        }
    }
    // The ticket went out escaped inside the XML body.
    bool escaped = false;
    for (auto& r : peer->requests())
        if (r.path == "/VozOzar/Agent/UserInfoVerify.aspx")
            escaped |= r.body.find("<sid>T&lt;&amp;&gt;</sid>") != std::string::npos;
    EXPECT_TRUE(escaped);
    // The birth dates typed went to the peer, never into a log (the debug
    // log and the web client's log go out with the log upload).
    int logs = 0;
    for (const TSearchRec& f : platform::list_files(platform::path_under_base("log"), "*.log")) {
        ++logs;
        const std::string text = read_file_text("log/" + f.Name);
        EXPECT_EQ(text.find("198001"), std::string::npos) << f.Name << ":\n" << text;
    }
    EXPECT_GE(logs, 2);
}
