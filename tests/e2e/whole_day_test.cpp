// A whole day of the terminal in one run, against the local fake broker:
// the login in the evening, the quote link and the reply link each lost and
// got back, the day start after midnight (the broker's clock moved on, as a
// session left open overnight meets it) with its silent login and market
// switch, trading again on the new day, and the logout. The program's
// memory stays flat from the open to the end.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "app/MainForm.h"
#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "e2e/session_fixture.h"
#include "platform/SysUtils.h"
#include "quote/RtTick.h"
#include "trade/TDay.h"

using namespace std::chrono_literals;

namespace {

// The resident memory of this process in KiB (VmRSS), 0 when unknown.
long resident_kib() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

class WholeDay : public e2e::SessionTest {
protected:
    std::string last_price() { return e2e::watch_list_price("2330"); }
    void trade_and_see(int serial, const std::string& price) {
        broker.quote.command("trade TSE 2330 " + std::to_string(serial) + " " + price + " 1");
        EXPECT_TRUE(e2e::wait_for([&] { return last_price() == price; }))
                << "serial " << serial << ": the watch list shows " << last_price();
    }
};

TEST_F(WholeDay, TheSessionLivesThroughLinkLossesAndTheNextDaysStartWithFlatMemory) {
    // Every day trades in the demo's calendar, so the day start finds the
    // next day a trading day.
    testsupport::PageSpec tables;
    tables.handler = "tables";
    tables.args_json = R"({"t30_day": "last", "every_day": true, "fixture_dir": "demo"})";
    broker.web.set_page("*", "/VozOzar/Query/qryTableX.aspx", tables);
    broker.quote.command("recordlive on");
    // The login page takes the request codes of today and of the next day,
    // when the day start logs in again.
    const TDateTime next_day = std::floor(static_cast<double>(Now())) + 1;
    testsupport::PageSpec logon;
    logon.handler = "logon";
    logon.args_json = R"({"dates": [")" + FormatDateTime("yyyymmdd", Now()) + R"(", ")" +
                      FormatDateTime("yyyymmdd", next_day) + R"("]})";
    broker.web.set_page("POST", "/VozOzar/Logon/CustomerLogin.aspx", logon);
    std::string failure;
    ASSERT_TRUE(e2e::log_in(main(), user, &failure)) << failure << "\n" << e2e::joined(boxes.texts());
    trade_and_see(4, "505.50");
    const long at_open = resident_kib();
    const std::string first_day = MyTDay::instance()->get_value("t_date");
    ASSERT_FALSE(first_day.empty());

    // The quote link breaks; the user reconnects from the connection manager.
    broker.quote.drop();
    ASSERT_TRUE(e2e::wait_for([&] { return main()->Caption().find("斷線") != std::string::npos; }))
            << main()->Caption();
    ASSERT_TRUE(e2e::wait_for([] { return e2e::shown_form("TfrmMsgList") != nullptr; })) << "the manager shows";
    ASSERT_TRUE(e2e::click_on(e2e::shown_form("TfrmMsgList"), "btnOK"));
    ASSERT_TRUE(e2e::wait_for([] { return MyRtTick::instance()->isConnected(); }));
    trade_and_see(5, "506.00");

    // The reply server lets the link go; the terminal logs in to it again.
    const std::size_t reply_logins = broker.reply.logins().size();
    ASSERT_TRUE(broker.reply.close_client());
    ASSERT_TRUE(e2e::wait_for([&] { return broker.reply.logins().size() > reply_logins; }))
            << "the reply link came back";
    ASSERT_TRUE(broker.reply.wait_connected(true, 30s));

    // The broker's clock passes midnight: the day start logs in again in
    // silence, switches the market and carries the pages to the new day.
    MyDiffDT::instance()->set_server_time(next_day + 5.0 / 86400);  // 00:00:05
    const std::string expected_day = FormatDateTime("yyyy/mm/dd", next_day);
    ASSERT_TRUE(e2e::wait_for([&] { return MyTDay::instance()->get_value("t_date") == expected_day; }, 90s))
            << "t_date " << MyTDay::instance()->get_value("t_date") << "\n"
            << e2e::joined(boxes.texts());
    ASSERT_TRUE(e2e::wait_for([&] { return MyGVar::instance()->get("DO_ROTATE") == "22"; }, 60s))
            << "DO_ROTATE " << MyGVar::instance()->get("DO_ROTATE");
    EXPECT_TRUE(main()->Enabled());
    EXPECT_TRUE(main()->Timer1->Enabled());
    ASSERT_TRUE(e2e::wait_for([] { return MyRtTick::instance()->isConnected(); }));
    e2e::shot(main(), 1, "whole-day-next-day");
    // The new day trades on the same pages.
    ASSERT_TRUE(e2e::wait_for([] { return e2e::form_of<TCustomForm>("TfrmTSSelfBoard") != nullptr; }));
    trade_and_see(6, "507.00");

    const long at_end = resident_kib();
    std::printf("memory: %ld KiB at the open, %ld KiB at the end\n", at_open, at_end);
    ASSERT_GT(at_open, 0);
#if !defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer holds freed memory back on purpose (its quarantine):
    // the resident size says nothing about the program's own there.
    EXPECT_LE(at_end, at_open + at_open / 10)
            << "memory from " << at_open << " KiB at the open to " << at_end << " KiB at the end";
#endif
    e2e::leave_through_the_menu(main(), *terminal, boxes);
}

}  // namespace
