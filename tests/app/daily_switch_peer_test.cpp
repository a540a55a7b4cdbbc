// The daily market switch against the fake broker over loopback: the quote
// server of a full market and the web service's tables. The switch resets
// and reconnects the quote link, reloads the day's basic data and accounts,
// and shows its progress in the connection manager; without the quote
// server it gives up and gives the window back.
#include "app/MainForm.h"
#include "app/ShellServices.h"
#include "app/Startup.h"

#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "misc/TfrmMsgList.h"
#include "platform/Files.h"
#include "platform/Threads.h"
#include "quote/RtTick.h"
#include "support/gui_driver.h"
#include "support/quote_peer.h"
#include "support/test_home.h"
#include "support/web_peer_suite.h"
#include "trade/TDay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

GVar* gvar() { return MyGVar::instance(); }

const char* const kQuery = "/VozOzar/Query/qryTableX.aspx";
const char* const kWorkDay = "/VozOzar/Holiday/getWorkDay.aspx";

class DailySwitch : public testsupport::WebPeerSuite<> {
protected:
    void SetUp() override {
        testsupport::clear_test_home();
        ForceDirectories(platform::path_under_base("ini"));
        ForceDirectories(platform::path_under_base("log"));
        for (const char* key : {"IS_ROTATE", "DO_ROTATE", "RTTICK_RESET", "FORCE_ACT_REPLY", "RIGHT_POP", "TEST_EV"})
            gvar()->set(key, "");
        gvar()->set("WEB_IP", peer->host());
        gvar()->set("HTTP_CA_FILE", peer->ca_bundle());
        gvar()->set("HTTP_TIMEOUT", "5");
        gvar()->set("Ticket", "TICKET-1");
        gvar()->set("ID_C", "A123456789");
        gvar()->set("BASIC_FILE", "BASIC.DAT");
        testsupport::PageSpec tables;
        tables.handler = "tables";
        for (const char* method : {"GET", "POST"}) peer->set_page(method, kQuery, tables);
        peer->set_page("POST", kWorkDay, tables);
        peer->clear_requests();

        app::startup_options().start_reactor = false;
        app::install_service_hooks();
        // The server's clock stands at the morning switch of today, before
        // the market opens: the window's checks of the market hours go the
        // same way whatever the hour of the machine.
        MyDiffDT::instance()->set_server_time(Date() + EncodeTime(8, 29, 55, 0));
        ASSERT_TRUE(quote.start("session.json"));
        reactor = std::make_unique<ReactorThread>();
        RtTick* tick = MyRtTick::instance();
        tick->pause_scale_percent = 5;
        tick->get_daemon()->set_login_timeouts(ACE_Time_Value(3), ACE_Time_Value(1));
        tick->setIpPortId("127.0.0.1", quote.quote_port(), quote.storage_port(), "LOGNL0001A123456789");
        ASSERT_TRUE(tick->isConnected());

        main = new TfrmMain(Application);
        main->local_clock = [] { return Now(); };
        main->pause_percent = 0;
        main->end_process = [](int) {};
        main->start_next_copy = [] { return true; };
        main->AfterConstruction();
        MyTDay::instance()->set_value("t_date", MyDiffDT::instance()->format_time(1));
        main->do_login("127.0.0.1", true, "A123");
        main->Timer1->setEnabled(false);
    }
    void TearDown() override {
        if (main) {
            main->logged_in = false;
            delete main;
        }
        reactor.reset();
        quote.stop();
    }

    std::string daemon_text() { return read_file_text("log/" + MyDiffDT::instance()->format_time(2) + "_Daemon.log"); }

    // Each line in the log after the one before; the first missing is named.
    static void expect_in_order(const std::string& log, std::initializer_list<const char*> lines) {
        std::size_t pos = 0;
        for (const char* line : lines) {
            const std::size_t found = log.find(line, pos);
            ASSERT_NE(found, std::string::npos) << "missing after position " << pos << ": " << line;
            pos = found;
        }
    }

    testsupport::QuotePeer quote;
    std::unique_ptr<ReactorThread> reactor;
    TfrmMain* main = nullptr;
};

}  // namespace

TEST_F(DailySwitch, ReconnectsTheQuoteServerReloadsTheDayAndGivesUpWithoutIt) {
    RtTick* tick = MyRtTick::instance();
    const std::size_t logins = quote.received("LOGIN").size();
    ASSERT_TRUE(main->clean_and_reset("08:29:55", 0)) << daemon_text();

    expect_in_order(daemon_text(), {" Main :: ===== ROTATE Time = 08:29:55 ==== ",
                                    "1. set SUBSCRIBE = 0 ...\r\n",
                                    "2. notify msgList form ...\r\n",
                                    "3. info daemon reset ...\r\n",
                                    "4. delete_all_Panel ...\r\n",
                                    "5A. rt data storage clear_data ... st  (act == 0) \r\n",
                                    "5.6 MyRtTick clear_data ...  \r\n",
                                    "6-2. MyRtTick::connect().... ok, cnt= 0  \r\n",
                                    "6-4. insert_FO_Base... ok, cnt= 0  \r\n",
                                    "6-6-1. insert_Stock_Base_Otc(EMG)... ok, cnt= 0  \r\n",
                                    "9-1. query [BASIC]... ok , cnt= 0  \r\n",
                                    "10-1. query [t30_tse_tbl]... ok, cnt= 0  \r\n",
                                    "11-1. query [t30_otc_tbl]... ok, cnt= 0  \r\n",
                                    "13a-1. query [t78_tse_tbl]... ok, cnt= 0  \r\n",
                                    "14-1. query data[LOGIN]... ok, cnt= 0  \r\n",
                                    "15-1. query [stkunrealhist_tbl]... ok, cnt= 0  \r\n",
                                    "16. set_Reserve(整 + 零) ... \r\n",
                                    "20. Timer1->Enabled = true...\r\n",
                                    "21. ROTATE END ===, return true, curT= ",
                                    "21-A. set SUBSCRIBE = 1 ...\r\n"});
    // The feed logged in again, and the session goes on as before.
    EXPECT_TRUE(quote.wait_for("LOGIN", static_cast<int>(logins) + 2, 10s));
    EXPECT_TRUE(tick->isConnected());
    EXPECT_EQ(tick->canSubScribe, 1);
    EXPECT_EQ(gvar()->get("RTTICK_RESET"), "");
    EXPECT_TRUE(main->Enabled());
    EXPECT_TRUE(main->Timer1->Enabled());
    EXPECT_EQ(main->rotate_text, "");

    // The connection manager showed the switch from its start to its end.
    TfrmMsgList* window = misc::msg_list_window(false);
    ASSERT_NE(window, nullptr);
    std::vector<std::string> rows;
    for (int r = 1; r <= window->row_count(); ++r) rows.push_back(window->gidData->Cells(2, r));
    auto listed = [&](const std::string& text) { return std::find(rows.begin(), rows.end(), text) != rows.end(); };
    EXPECT_TRUE(listed("換盤作業開始 ...")) << ::testing::PrintToString(rows);
    EXPECT_TRUE(listed("換盤作業結束 ..."));
    EXPECT_FALSE(window->Visible());
    EXPECT_TRUE(window->btnOK->Enabled());

    // Without the quote server the switch tries five times, then restores
    // the window and the clock, so the session is never left disabled.
    quote.stop();
    main->Timer1->setEnabled(false);
    EXPECT_FALSE(main->clean_and_reset("08:29:55", 0));
    const std::string log = daemon_text();
    EXPECT_NE(log.find("6-8. MyRtTick::connect().... false, cnt= 4  \r\n"), std::string::npos);
    EXPECT_TRUE(main->Enabled());
    EXPECT_TRUE(main->Timer1->Enabled());
    EXPECT_EQ(main->rotate_text, "");
    EXPECT_EQ(gvar()->get("RTTICK_RESET"), "");
}
