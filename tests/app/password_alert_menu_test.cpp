// The main window's password items, the forced change after login and the
// alert settings item, with the dialogs that start-up installs: the real
// password dialog against the fake web service, the real alert form.
#include <gtest/gtest.h>

#include "app/MainForm.h"
#include "app/Menus.h"
#include "app/ShellServices.h"
#include "app/Startup.h"
#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/NameValue.h"
#include "misc/TfrmAlert.h"
#include "misc/TfrmPWD.h"
#include "platform/Files.h"
#include "stores/StockBase.h"
#include "support/gui_driver.h"
#include "support/test_home.h"
#include "support/web_peer_suite.h"
#include "trade/OrderInterface.h"
#include "trade/TDay.h"

namespace {

GVar* gvar() { return MyGVar::instance(); }

// The PASSWD_ENC values expected while the password is demo1234 and after its change to abc123.
const char* kDigestDemo1234 = "6E9BECE1914809FB8493146417E722F6";
const char* kDigestAbc123 = "E99A18C428CB38D5F260853678922E03";

// Builds a real main window for each test, with the web address, ticket and login the password
// page expects. Tests then click menu items or log in, and the handlers in boxes answer whatever
// dialog opens.
class PasswordAndAlertMenus : public testsupport::WebPeerSuite<> {
protected:
    void SetUp() override {
        testsupport::clear_test_home();
        ForceDirectories(platform::path_under_base("ini"));
        ForceDirectories(platform::path_under_base("log"));
        // The settings live in a singleton, so what an earlier test left, such as IS_ROTATE or
        // FORCE_CH_PWD, is blanked before the window reads any of it.
        for (const char* key : {"IS_ROTATE", "DO_ROTATE", "RIGHT_POP", "FORCE_CH_PWD", "ALERT_STKNO", "CA_IP",
                                "APP_STYLE", "WEB_ROOT", "CA_PASSWD_ENC"})
            gvar()->set(key, "");
        gvar()->set("WEB_IP", peer->host());
        gvar()->set("HTTP_CA_FILE", peer->ca_bundle());
        gvar()->set("HTTP_TIMEOUT", "10");
        gvar()->set("Ticket", "TICKET-1");
        gvar()->set("BRANCHID", "9A01");
        gvar()->set("login_id", "123456");
        gvar()->set("PASSWD_ENC", kDigestDemo1234);
        testsupport::PageSpec page;
        page.handler = "set_password";
        page.args_json = R"({"ticket":"TICKET-1","branchid":"9A01","agent_id":"123456"})";
        peer->set_page("POST", "/VozOzar/Agent/setPassword.aspx", page);
        peer->clear_requests();
        app::startup_options().start_reactor = false;
        app::shell_windows() = {};
        // Emptied before install_service_hooks, so the dialogs under test are the ones that call
        // installs.
        app::menu_services().dialogs.clear();
        app::install_service_hooks();
        MyDiffDT::instance()->set_server_time(Now());

        make_window();
    }
    void TearDown() override {
        main->logged_in = false;
        delete main;
        // Runs from the end because deleting a form takes it out of the application's component
        // list; counting upwards would then skip the next entry.
        for (int i = Application->ComponentCount() - 1; i >= 0; --i)
            if (auto* form = dynamic_cast<TfrmAlert*>(Application->Components(i))) delete form;
    }

    // Also called by the forced-change test, which needs a second window. The replacements are set
    // before AfterConstruction so that start-up already runs with them: ending the process does
    // nothing, and a restart is only counted and reported as successful.
    void make_window() {
        main = new TfrmMain(Application);
        main->local_clock = [] { return Now(); };
        main->pause_percent = 0;
        main->end_process = [](int) {};
        main->start_next_copy = [this] {
            ++restarts;
            return true;
        };
        main->AfterConstruction();
        main->Timer1->setEnabled(false);
    }

    void log_in() {
        MyTDay::instance()->set_value("t_date", FormatDateTime("yyyy/mm/dd", Now()));
        main->do_login("127.0.0.1", true, "A123");
        // Stopped once more after the login, so that no timer tick interferes with the checks even
        // if logging in switched it on.
        main->Timer1->setEnabled(false);
    }

    // Answers the password dialog: records it, then either makes the change
    // (old demo1234, new abc123) or leaves.
    void answer_password_dialog() {
        // One handler serves both kinds, as the login and the certificate captions both contain
        // this title. make_change is read when the dialog opens, so a test can set it after
        // registering the handler.
        boxes.on_form("密碼變更", [this](TCustomForm* form) {
            auto* dialog = dynamic_cast<TfrmPWD*>(form);
            EXPECT_NE(dialog, nullptr);
            if (!dialog) return int(mrCancel);
            // A forced login change is recorded as "密碼變更 (登入) |LOGIN|forced"; the space before the
            // first bar belongs to the caption.
            opened.push_back(dialog->Caption() + "|" + dialog->pwd_type() + (dialog->is_forced() ? "|forced" : ""));
            if (make_change) {
                dialog->ledOriPWD->setText("demo1234");
                dialog->ledNewPWD->setText("abc123");
                dialog->ledCnfPWD->setText("abc123");
                dialog->btnOK->Click();
            } else {
                dialog->btnExit->Click();
            }
            // Zero adds no result of its own, since a button of the dialog has already been
            // clicked.
            return 0;
        });
    }

    TfrmMain* main = nullptr;
    int restarts = 0;
    bool make_change = false;
    testsupport::BoxAnswers boxes;
    std::vector<std::string> opened;
};

TEST_F(PasswordAndAlertMenus, EachPasswordItemOpensTheDialogOfItsKind) {
    answer_password_dialog();
    main->miPWD->Click();
    main->miPWDCa->Click();
    EXPECT_EQ(opened, (std::vector<std::string>{"密碼變更 (登入) |LOGIN", "密碼變更 (憑證) |CA"}));
    // Both dialogs were left through the exit button, so nothing may reach the web service and the
    // stored digest must stay.
    EXPECT_TRUE(peer->requests().empty());
    EXPECT_EQ(gvar()->get("PASSWD_ENC"), kDigestDemo1234);
}

TEST_F(PasswordAndAlertMenus, AForcedChangeLetsTheSessionGoOnOnlyWhenMade) {
    answer_password_dialog();
    // The accepted change runs first, then the refused one. Each pass puts back the old digest and
    // the "1" in FORCE_CH_PWD, because the first pass changes both.
    for (const bool change : {true, false}) {
        make_change = change;
        SCOPED_TRACE(make_change ? "changed" : "left");
        opened.clear();
        restarts = 0;
        gvar()->set("PASSWD_ENC", kDigestDemo1234);
        gvar()->set("FORCE_CH_PWD", "1");
        log_in();
        EXPECT_EQ(opened, (std::vector<std::string>{"密碼變更 (登入) |LOGIN|forced"}));
        // A change that was made turns the flag from "1" to "100"; leaving the dialog keeps "1",
        // so the change is still due.
        EXPECT_EQ(gvar()->get("FORCE_CH_PWD"), make_change ? "100" : "1");
        EXPECT_EQ(gvar()->get("PASSWD_ENC"), make_change ? kDigestAbc123 : kDigestDemo1234);
        EXPECT_EQ(main->login_done, make_change);
        // Refusing ends the session: login_done stays false, one restart is asked for and
        // IS_ROTATE becomes "8888".
        EXPECT_EQ(restarts, make_change ? 0 : 1);
        if (!make_change) {
            EXPECT_EQ(gvar()->get("IS_ROTATE"), "8888");
        }
        if (make_change) {
            // A fresh window for the refused case.
            main->logged_in = false;
            delete main;
            make_window();
        }
    }
}

TEST_F(PasswordAndAlertMenus, TheAlertItemOpensTheFormWithTheHandedOverStock) {
    StockBase* base = MyStockBase::instance();
    base->clear_data(0);
    auto* stock = new NameValue;
    stock->set("stock_id", "2330");
    stock->set("stock_name", "台積電");
    stock->set("MT", "1");
    base->insert_data(stock, 0);
    // Set before the first opening, which must still show an empty form. The alert_setup message
    // carries no stock itself, so the later "2330|台積電" comes from this setting and the name from
    // the stock inserted above.
    gvar()->set("ALERT_STKNO", "2330");

    std::vector<std::string> seen;
    std::vector<TCustomForm*> forms;
    boxes.on_form("警示", [&](TCustomForm* form) {
        auto* alert = dynamic_cast<TfrmAlert*>(form);
        EXPECT_NE(alert, nullptr);
        if (!alert) return int(mrCancel);
        forms.push_back(form);
        seen.push_back(alert->ledstock_id->Text() + "|" + alert->labstock_name->Caption());
        // Placed at 200, 100 (a shown window reads back its frame's corner).
        EXPECT_NEAR(alert->Left(), 200, 4);
        EXPECT_NEAR(alert->Top(), 100, 4);
        // The second opening is the one drawn to a picture, as it is the first with a stock filled
        // in.
        if (seen.size() == 2) testsupport::render_to_home(alert, "alert_from_menu");
        return int(mrCancel);
    });
    // The menu item: no stock handed over.
    main->miAlert2->Click();
    // The quote page's alert_setup message, while the item is shown.
    main->miAlert2->setVisible(true);
    NameValue message;
    message.set("data_type", "alert_setup");
    main->Update_Form(&message);
    ASSERT_EQ(seen, (std::vector<std::string>{"|", "2330|台積電"}));
    testsupport::process_events();

    // A form the application still owns is reused, not made again.
    auto* kept = new TfrmAlert(Application);
    main->miAlert1Click(nullptr);
    testsupport::process_events();
    ASSERT_EQ(forms.size(), 3u);
    // Comparing pointers shows that the click showed this very form; a newly made one could
    // display the same stock.
    EXPECT_EQ(forms[2], kept);
    EXPECT_EQ(seen[2], "2330|台積電");
    base->clear_data(0);
}

}  // namespace
