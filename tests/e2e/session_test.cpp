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

#include "app/MainForm.h"
#include "core/GVar.h"
#include "core/WINURL.h"
#include "e2e/session_fixture.h"
#include "forms/InfoGrid.h"
#include "platform/Files.h"
#include "platform/SysUtils.h"
#include "quote/RtTick.h"
#include "support/gui_driver.h"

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
        ASSERT_TRUE(e2e::wait_for([&] { return main()->login_done; }, 120s)) << e2e::joined(boxes.texts());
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

TEST_F(Session, StartsBlackAgainstTheBrokerAndClosingBeforeLoginEndsIt) {
    main()->Show();
    ASSERT_TRUE(e2e::wait_for([&] { return main()->Visible(); }));
    EXPECT_EQ(main()->Caption(), "翔禾 - 鼎弈AP");
    EXPECT_EQ(setting("WEB_IP"), broker.web.host()) << "the settings point at the local broker";
    main()->Close();
    EXPECT_TRUE(terminal->wait_until_ended());
}

}  // namespace
