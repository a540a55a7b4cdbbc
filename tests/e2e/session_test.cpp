// A trading session from start to close, as a user goes through it, against
// the local fake broker on loopback: the login dialog, the main window with
// its default layout, the watch list ticking with the quote server's trades,
// the logout, and nothing secret left in the clear in the program's files.
// The same session again with one fault each: the quote server drops the
// link mid-day, a table download fails at login.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Z/Notifications.h"
#include "app/MainForm.h"
#include "app/PanelManager.h"
#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/WINURL.h"
#include "e2e/session_fixture.h"
#include "forms/InfoGrid.h"
#include "platform/Files.h"
#include "platform/SysUtils.h"
#include "quote/RtTick.h"
#include "support/gui_driver.h"
#include "trade/TDay.h"

using namespace std::chrono_literals;

namespace {

std::string setting(const std::string& key) { return MyGVar::instance()->get(key); }

class Session : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(broker.start());
        broker.write_settings();
        terminal = std::make_unique<e2e::Terminal>();
    }
    void TearDown() override {
        terminal.reset();
        broker.stop();
    }

    TfrmMain* main() const { return terminal->main(); }

    // The user opens the program and logs in through the dialog.
    void log_in() {
        main()->Show();
        ASSERT_TRUE(e2e::wait_for([] { return e2e::shown_form("TfrmLogin") != nullptr; })) << "no login dialog";
        TCustomForm* login = e2e::shown_form("TfrmLogin");
        ASSERT_TRUE(e2e::type_into(login, "edtUID", user.id));
        ASSERT_TRUE(e2e::type_into(login, "edtPWD", user.password));
        e2e::shot(login, shots++, "login");
        ASSERT_TRUE(e2e::click_on(login, "butOK"));
        ASSERT_TRUE(e2e::wait_for([&] { return main()->login_done || Application->Terminated(); }, 120s));
        ASSERT_TRUE(main()->login_done) << e2e::joined(boxes.texts());
        EXPECT_TRUE(boxes.texts().empty()) << e2e::joined(boxes.texts());
        ticket = setting("Ticket");
        passwd_enc = setting("PASSWD_ENC");
        idno = setting("LOGIN_IDNO");
        EXPECT_FALSE(ticket.empty());
        e2e::shot(main(), shots++, "main-after-login");
    }

    // The watch list of the default layout, with the peer's trades in it.
    TfrmInfoGrid* watch_list() { return e2e::form_of<TfrmInfoGrid>("TfrmTSSelfBoard"); }

    // The last price the user sees in the watch list for the stock.
    std::string last_price(const std::string& id) {
        TfrmInfoGrid* board = watch_list();
        return board ? e2e::board_cell(board, id, "tP") : std::string();
    }

    // The quote server trades the stock; the board shows the price.
    void trade_and_see(int serial, const std::string& price) {
        broker.quote.command("trade TSE 2330 " + std::to_string(serial) + " " + price + " 1");
        EXPECT_TRUE(e2e::wait_for([&] { return last_price("2330") == price; }))
                << "serial " << serial << ": the board shows " << last_price("2330");
    }

    // The user leaves through the system menu; the program ends with 0.
    void log_out() {
        TMenuItem* leave = testsupport::find_menu_item(main()->MainMenu1, "系統/離開系統");
        ASSERT_NE(leave, nullptr);
        testsupport::click_menu_item(leave);
        ASSERT_TRUE(terminal->wait_until_ended()) << e2e::joined(boxes.texts());
        EXPECT_EQ(terminal->exit_code(), 0);
        EXPECT_TRUE(broker.reply.wait_connected(false, 30s)) << "the reply link is let go";
        EXPECT_TRUE(e2e::wait_for([&] { return Trim(broker.quote.command("connections")) == "OK"; }, 30s))
                << "the quote links are let go: " << broker.quote.command("connections");
    }

    // No file of the program holds what would let someone else act as the
    // user: the password (typed or digested), the ticket, a request code.
    void expect_no_secrets_in_files() {
        std::vector<std::string> secrets = {user.password, passwd_enc, WINURL::md5_hex(user.password), ticket};
        std::set<std::string> codes;
        for (const auto& request : broker.web.requests())
            for (const auto& [name, value] : request.form_params())
                if (name == "tcode" && value.size() >= 16) codes.insert(value);
        EXPECT_FALSE(codes.empty()) << "the requests carried their codes";
        secrets.insert(secrets.end(), codes.begin(), codes.end());
        const std::vector<std::string> hits = e2e::files_holding(platform::base_folder(), secrets);
        EXPECT_TRUE(hits.empty()) << e2e::joined(hits);
    }

    e2e::Broker broker;
    std::unique_ptr<e2e::Terminal> terminal;
    testsupport::BoxAnswers boxes;
    e2e::DemoUser user;
    int shots = 1;
    std::string ticket, passwd_enc, idno;
};

TEST_F(Session, FromLoginToLogoutTheBoardTicksAndNoSecretStaysBehind) {
    log_in();
    ASSERT_NE(watch_list(), nullptr) << "the default layout holds the watch list";
    broker.quote.play("day");
    ASSERT_TRUE(e2e::wait_for([&] { return last_price("2330") == "506.00"; })) << last_price("2330");
    for (int serial = 6; serial <= 8; ++serial) trade_and_see(serial, serial % 2 ? "506.50" : "507.00");
    e2e::shot(main(), shots++, "board-live");
    EXPECT_NE(main()->Caption().find("行情"), std::string::npos) << main()->Caption();

    log_out();
    expect_no_secrets_in_files();
}

// The quote server drops the link mid-day: the caption and the connection
// manager tell the user, its reconnect brings the feed back, the board goes
// on ticking and the day store holds every trade once.
TEST_F(Session, AQuoteDropMidDayIsReconnectedAndNoTradeIsLostOrRepeated) {
    // The reconnect checks the day's stock table against the calendar; off a
    // trading day the table is the last session's.
    testsupport::PageSpec tables;
    tables.handler = "tables";
    tables.args_json = R"({"t30_day": "last"})";
    broker.web.set_page("*", "/VozOzar/Query/qryTableX.aspx", tables);
    // Every trade of the day joins the server's history answers.
    broker.quote.command("recordlive on");
    log_in();
    for (int serial = 4; serial <= 6; ++serial) trade_and_see(serial, serial % 2 ? "506.50" : "505.50");

    broker.quote.drop();
    ASSERT_TRUE(e2e::wait_for([&] { return main()->Caption().find("斷線") != std::string::npos; }))
            << main()->Caption();
    broker.quote.command("trade TSE 2330 7 507.00 1");  // traded while the link is down
    ASSERT_TRUE(e2e::wait_for([] { return e2e::shown_form("TfrmMsgList") != nullptr; })) << "the manager shows";
    TCustomForm* manager = e2e::shown_form("TfrmMsgList");
    e2e::shot(manager, shots++, "quote-dropped");
    ASSERT_TRUE(e2e::click_on(manager, "btnOK"));
    ASSERT_TRUE(e2e::wait_for([] { return MyRtTick::instance()->isConnected(); }));
    trade_and_see(8, "507.50");
    trade_and_see(9, "506.00");
    EXPECT_TRUE(e2e::wait_for([] { return e2e::shown_form("TfrmMsgList") == nullptr; }))
            << "hidden once both links are up";
    e2e::shot(main(), shots++, "board-after-reconnect");

    std::vector<int> stored;
    auto answer = MyRtTick::instance()->get_daemon()->get_store()->get_ticks(0, "2330");
    ASSERT_NE(answer, nullptr);
    for (const auto& t : static_cast<InfoTSE*>(answer.get())->get_list()) stored.push_back(t->SERIAL);
    EXPECT_EQ(stored, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9})) << "each trade once, in order";
    log_out();
}

// One table download fails at login: the user is told, the login ends and
// the program closes without a half-loaded session.
TEST_F(Session, ATableThatFailsAtLoginIsToldAndTheProgramEnds) {
    testsupport::PageSpec tables;
    tables.handler = "tables";
    // The exchange's listed table answers with the server's error page.
    tables.args_json = R"({"t30_day": "next", "raw": {"t30_tse_tbl": "<!DOCTYPE html><html>Server Error</html>"}})";
    broker.web.set_page("*", "/VozOzar/Query/qryTableX.aspx", tables);
    boxes.answer("", IDOK);
    main()->Show();
    ASSERT_TRUE(e2e::wait_for([] { return e2e::shown_form("TfrmLogin") != nullptr; }));
    TCustomForm* login = e2e::shown_form("TfrmLogin");
    ASSERT_TRUE(e2e::type_into(login, "edtUID", user.id));
    ASSERT_TRUE(e2e::type_into(login, "edtPWD", user.password));
    ASSERT_TRUE(e2e::click_on(login, "butOK"));
    ASSERT_TRUE(e2e::wait_for([] { return Application->Terminated(); }, 120s)) << e2e::joined(boxes.texts());
    const bool main_logged_in_after_failure = main()->logged_in;
    ASSERT_TRUE(terminal->wait_until_ended());
    ASSERT_FALSE(boxes.texts().empty());
    EXPECT_NE(boxes.texts().back().find("股票基本資料有誤(t30_tse_tbl), 請重新登入 !"), std::string::npos)
            << e2e::joined(boxes.texts());
    EXPECT_EQ(e2e::any_form("TfrmTSSelfBoard"), nullptr) << "no page was built";
    EXPECT_EQ(MyPanelManager::instance()->get_Panel_count(), 0);
    EXPECT_TRUE(broker.reply.logins().empty()) << "the session stopped before the reply link";
    EXPECT_FALSE(main_logged_in_after_failure);
}

TEST_F(Session, StartsBlackAgainstTheBrokerAndClosingBeforeLoginEndsIt) {
    main()->Show();
    ASSERT_TRUE(e2e::wait_for([&] { return main()->Visible(); }));
    EXPECT_EQ(main()->Caption(), "翔禾 - 鼎弈AP");
    EXPECT_EQ(setting("WEB_IP"), broker.web.host()) << "the settings point at the local broker";
    main()->Close();
    EXPECT_TRUE(terminal->wait_until_ended());
}

}  // namespace
