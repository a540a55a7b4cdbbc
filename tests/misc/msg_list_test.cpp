// The connection manager over fake links: when it shows itself, how it
// counts failures and ends the session, the duplicate login, the daily
// switch's notices, the quiet windows, the reconnect and the server switch.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Z/Daemon.h"
#include "Z/Threads.h"
#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "misc/TfrmMsgList.h"
#include "platform/Files.h"
#include "quote/RtTick.h"
#include "support/gui_driver.h"
#include "support/quote_peer.h"

namespace {

// The state behind the link functions that SetUp installs. connect_brings_up decides whether a
// connect call raises its flag, and calls keeps every recorded call in order, so a test can check
// the sequence as well as the content.
struct FakeLinks {
    bool info_up = false;
    bool reply_up = false;
    bool connect_brings_up = true;
    std::string in_use = "b";
    std::vector<std::string> calls;
};

// Messages go in through send(), and what the window does to the links comes out through the
// global link table, which the fixture fills with recording functions. Settings, clock and link
// table are shared by the whole process, so SetUp gives them known values before it makes the
// window.
class MsgList : public ::testing::Test {
protected:
    void SetUp() override {
        GVar* g = MyGVar::instance();
        // Settings outlive a test, and making a window fills in some of those left blank, so they
        // are all cleared before the window is made.
        for (const char* key : {"IS_ROTATE", "rotate_msg", "ROTATE_ACT", "DO_ROTATE", "INFO_MAX_FAIL_CNT",
                                "REPLY_MAX_FAIL_CNT", "RECONNECT_INTERVAL", "INFO_IP", "T30_date", "TEST_EV",
                                "TFE_BASIC_FLAG", "REPLY_STOP_TIME", "ROTATE_TIME"})
            g->set(key, "");
        // The same day as t_date and the server clock, which lets the reconnect pass its check of
        // the basic data.
        g->set("T30_date", "2026/12/28");
        // The futures group test clears this flag to bring the futures load into the reconnect.
        g->set("TFE_BASIC_FLAG", "1");
        // Ten o'clock lies outside the quiet window that a later test enters at 8:20.
        at_server_time(10, 0, 0);
        misc::MsgListLinks& l = misc::msg_list_links();
        saved = l;
        // Starting from an empty table means that only the functions set below are filled in, with
        // nothing left over from an earlier owner.
        l = misc::MsgListLinks();
        // Waiting returns at once, so a reconnect runs through without pauses.
        l.wait = [](int) {};
        l.info_connected = [this] { return fake.info_up; };
        l.reply_connected = [this] { return fake.reply_up; };
        l.info_connect = [this](int mode) {
            fake.calls.push_back("info_connect " + std::to_string(mode));
            if (fake.connect_brings_up) fake.info_up = true;
        };
        l.reply_connect = [this] {
            fake.calls.push_back("reply_connect");
            if (fake.connect_brings_up) fake.reply_up = true;
        };
        l.qry_tables = [this](const std::string& account, const std::string& table) {
            fake.calls.push_back("qry_tables " + account + " " + table);
        };
        l.resubscribe = [this] { fake.calls.push_back("resubscribe"); };
        l.real_info_ip = [this] { return fake.in_use; };
        // Turning the link off also lowers the fake's flag, so the code that asks next sees a
        // quote link that is down.
        l.set_info_connected = [this](bool on) {
            fake.calls.push_back(on ? "set_is_connect true" : "set_is_connect false");
            if (!on) fake.info_up = false;
        };
        l.set_info_ip = [this](const std::string& list) { fake.calls.push_back("set_info_ip " + list); };
        l.tday_value = [](const std::string& key) {
            return std::string(key == "t_date" ? "2026/12/28" : "2026/12/25");
        };
        // Made without an owner, so the fixture's pointer is the one that frees it.
        window = std::make_unique<TfrmMsgList>(nullptr);
        // The server switch writes ini/my_info_ip.ini, which needs its directory.
        ForceDirectories(platform::path_under_base("ini"));
    }
    void TearDown() override {
        // The window goes first, while the link functions still point at this fixture's fake; only
        // then is the saved table put back.
        window.reset();
        misc::msg_list_links() = saved;
    }

    // The date is fixed at 2026/12/28 and only the time varies, because the calendar test compares
    // its dates with this day.
    static void at_server_time(int h, int m, int s) {
        MyDiffDT::instance()->set_server_time(EncodeDateTime(2026, 12, 28, h, m, s, 0));
    }
    // A message without a status has no status field at all, not an empty one.
    void send(const std::string& type, const std::string& text, const std::string& status = "") {
        NameValue m;
        m.set("data_type", type);
        m.set("msg", text);
        m.set("time", "10:00:00");
        if (!status.empty()) m.set("status", status);
        window->Update_Form(&m);
    }
    // Row 0 is the heading, so the number of listed messages is also the row of the newest one.
    // With nothing listed this reads the heading.
    std::string last_row() const { return window->gidData->Cells(2, window->row_count()); }

    FakeLinks fake;
    misc::MsgListLinks saved;
    std::unique_ptr<TfrmMsgList> window;
};

// The blank in front is part of these texts, and last_row() is compared with them exactly.
const char* kQuoteDown = " [行情 : 斷線]";
const char* kQuoteUp = " [行情 : 連線成功]";
const char* kReplyDown = " [委託/成交 回報 : 斷線]";
const char* kReplyUp = " [委託/成交 回報 : 連線成功]";

TEST_F(MsgList, TheFirstFailureOfALinkIsForgivenTheSecondShowsTheWindowAndStartsTheCountdown) {
    struct Case {
        const char* type;
        const char* down;
        const char* up;
    } cases[] = {{"RtTick", kQuoteDown, kQuoteUp}, {"RtReply", kReplyDown, kReplyUp}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Each case needs a new window, since the first failure of a link is forgiven only once.
        // The new one is built before the old one is destroyed.
        window = std::make_unique<TfrmMsgList>(nullptr);
        EXPECT_LT(window->Left(), 0) << "made off screen";
        send(c.type, c.down);
        EXPECT_FALSE(window->Visible());
        send(c.type, c.down);
        EXPECT_TRUE(window->Visible());
        EXPECT_TRUE(window->Timer1->Enabled());
        EXPECT_TRUE(window->btnOK->Enabled());
        // The forgiven failure is listed too, though it did not show the window.
        EXPECT_EQ(window->row_count(), 2);
        EXPECT_EQ(last_row(), c.down);
        // Only the link under test was reported down, so its single message is enough to hide the
        // window and stop the countdown.
        send(c.type, c.up);
        EXPECT_FALSE(window->Visible()) << "both links up again";
        EXPECT_FALSE(window->Timer1->Enabled());
    }
}

TEST_F(MsgList, AClockTickOrAnEmptyTypeListsNothing) {
    send("RtTick", "time");
    send("", "whatever");
    EXPECT_EQ(window->row_count(), 0);
    EXPECT_FALSE(window->iInfo) << "the tick still counts as the dispatcher's first message";
    send("RtTick", kQuoteDown);
    EXPECT_TRUE(window->Visible()) << "the first real failure is no longer forgiven";
}

// The setting is read when a window is made, so each case sets it first and then builds its own
// window. A blank, a value below 3 and a text that is no number all give 30.
TEST_F(MsgList, TheCountdownLengthComesFromTheSettingWithThirtyBelowThree) {
    struct Case {
        const char* setting;
        int seconds;
    } cases[] = {{"", 30}, {"2", 30}, {"abc", 30}, {"3", 3}, {"45", 45}};
    for (const Case& c : cases) {
        MyGVar::instance()->set("RECONNECT_INTERVAL", c.setting);
        TfrmMsgList w(nullptr);
        EXPECT_EQ(w.reConnInterval, c.seconds) << "RECONNECT_INTERVAL=" << c.setting;
    }
    // SetUp left both limits blank, so these values were filled in by making the windows.
    EXPECT_EQ(MyGVar::instance()->get("INFO_MAX_FAIL_CNT"), "10");
    EXPECT_EQ(MyGVar::instance()->get("REPLY_MAX_FAIL_CNT"), "6");
}

// The limit itself is still allowed: with 10, ten failures lead to a reconnect and the eleventh
// ends the session. With 0 the first failure is already too many. The failures only count up; it
// is the press of the button that acts on them.
TEST_F(MsgList, TooManyFailuresEndTheSessionAtTheNextReconnectInsteadOfConnecting) {
    struct Case {
        const char* type;
        const char* down;
        const char* limit_key;
        const char* limit;
        int failures;
        const char* message;
        const char* act;
    } cases[] = {
            {"RtTick", kQuoteDown, "INFO_MAX_FAIL_CNT", "10", 11, "行情連線失敗次數超過, 請重新登入 !", "0"},
            {"RtTick", kQuoteDown, "INFO_MAX_FAIL_CNT", "0", 1, "行情連線失敗次數超過, 請重新登入 !", "0"},
            {"RtReply", kReplyDown, "REPLY_MAX_FAIL_CNT", "6", 7, "委託成交回報連線失敗次數超過, 請重新登入 !", "keep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.limit_key) + "=" + c.limit);
        GVar* g = MyGVar::instance();
        g->set("IS_ROTATE", "");
        // A marker to show who changes the value: the quote cases overwrite it with "0", while the
        // reply case must leave it as it is.
        g->set("ROTATE_ACT", "keep");
        g->set(c.limit_key, c.limit);
        window = std::make_unique<TfrmMsgList>(nullptr);
        fake.calls.clear();
        // One failure fewer than needed, which for the limit 0 means none at all.
        for (int i = 0; i < c.failures - 1; ++i) send(c.type, c.down);
        window->btnOK->Click();
        EXPECT_NE(g->get("IS_ROTATE"), "99") << "one failure short of the limit reconnects";
        EXPECT_FALSE(fake.calls.empty());
        // The fake connects raised both flags. They are lowered by hand because a press with both
        // links up has nothing to reconnect.
        fake.info_up = fake.reply_up = false;
        for (int i = 0; i < c.failures; ++i) send(c.type, c.down);
        fake.calls.clear();
        window->btnOK->Click();
        EXPECT_EQ(g->get("IS_ROTATE"), "99");
        EXPECT_EQ(g->get("rotate_msg"), c.message);
        EXPECT_EQ(g->get("ROTATE_ACT"), c.act);
        // The streamed part runs only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(fake.calls.empty()) << fake.calls.front();
        EXPECT_FALSE(window->btnOK->Enabled());
        EXPECT_FALSE(window->btnClose->Enabled());
        g->set(c.limit_key, "");
    }
}

TEST_F(MsgList, ADuplicateLoginEndsTheSessionAndLeavesTheWindowAlone) {
    // Two failures bring the window up first, so that the duplicate login has something to hide.
    send("RtReply", kReplyDown);
    send("RtReply", kReplyDown);
    ASSERT_TRUE(window->Visible());
    send("RtReply", " [委託/成交 回報 :  連線失敗 (重複登入)]");
    GVar* g = MyGVar::instance();
    EXPECT_EQ(g->get("IS_ROTATE"), "99");
    // The session's closing message is the notice itself, word for word.
    EXPECT_EQ(g->get("rotate_msg"), " [委託/成交 回報 :  連線失敗 (重複登入)]");
    EXPECT_TRUE(window->stopped);
    EXPECT_FALSE(window->Visible());
    EXPECT_FALSE(window->Timer1->Enabled());
    EXPECT_FALSE(window->btnOK->Enabled());
    // Later messages are listed but no longer show the window.
    send("RtTick", kQuoteDown);
    send("RtTick", kQuoteDown);
    EXPECT_EQ(last_row(), kQuoteDown);
    EXPECT_FALSE(window->Visible());
    // The switch's own notices still act.
    send("clear_data", "換盤作業開始 ...", "start");
    EXPECT_TRUE(window->Visible());
}

// With the switch marked as running, a quote drop leaves the failure count at 0 and infoD true.
// Two messages are sent because two failures would otherwise be enough to show the window.
TEST_F(MsgList, DuringTheDailySwitchAQuoteDropNeitherCountsNorMarksTheLinkDown) {
    MyGVar::instance()->set("IS_ROTATE", "I");
    send("RtTick", kQuoteDown);
    send("RtTick", "[行情 : 換盤]");
    EXPECT_EQ(window->infoFailCnt, 0);
    EXPECT_TRUE(window->infoD);
    EXPECT_FALSE(window->Visible());
}

TEST_F(MsgList, TheSwitchsStartTurnsTheButtonsOffAndItsEndHidesTheWindowWithThemOn) {
    // With both links up the show/hide step that follows hides the window again.
    send("clear_data", "換盤作業開始 ...", "start");
    EXPECT_FALSE(window->btnOK->Enabled());
    EXPECT_FALSE(window->btnClose->Enabled());
    EXPECT_FALSE(window->Timer1->Enabled());
    send("clear_data", "換盤作業結束 ...", "end");
    EXPECT_FALSE(window->Visible());
    EXPECT_TRUE(window->btnOK->Enabled());
    EXPECT_TRUE(window->btnClose->Enabled());
    EXPECT_EQ(window->row_count(), 2);
    // These two types only turn the buttons off and on again by message type; unlike the switch's
    // notices they need no status.
    send("disable", "");
    EXPECT_FALSE(window->btnOK->Enabled());
    send("enable", "");
    EXPECT_TRUE(window->btnOK->Enabled());
    EXPECT_TRUE(window->Visible()) << "enable shows the window while the quote link is down";
}

TEST_F(MsgList, InsideAQuietWindowTheLinkDownDoesNotShowTheWindowUntilTheRoutineHasRun) {
    at_server_time(8, 20, 0);
    send("RtTick", kQuoteDown);
    send("RtTick", kQuoteDown);
    EXPECT_FALSE(window->Visible());
    EXPECT_FALSE(window->btnOK->Enabled());
    // The clock still says 8:20, so the flag alone ends the silence: the next failure shows the
    // window and turns the button on.
    MyGVar::instance()->set("DO_ROTATE", "11");
    send("RtTick", kQuoteDown);
    EXPECT_TRUE(window->Visible());
    EXPECT_TRUE(window->btnOK->Enabled());
}

TEST_F(MsgList, ReconnectBringsBothLinksBackReloadsTheBookAndHides) {
    // One forgiven failure for each link, then a second one for the quote link, which shows the
    // window.
    send("RtTick", kQuoteDown);
    send("RtReply", kReplyDown);
    send("RtTick", kQuoteDown);
    ASSERT_TRUE(window->Visible());
    // The reconnect passes this account on in both table queries.
    MyGVar::instance()->set("ID_C", "A123456789");
    window->btnOKClick(window->btnOK);
    // The order matters: the quote link comes first and its subscriptions go out before the reply
    // link is touched, and the orders and trades are asked for once the reply link is connected.
    const std::vector<std::string> expected = {"info_connect 6", "resubscribe", "reply_connect",
                                               "qry_tables A123456789 order_tbl",
                                               "qry_tables A123456789 trade_hist_tbl"};
    EXPECT_EQ(fake.calls, expected);
    EXPECT_FALSE(window->Visible());
    EXPECT_EQ(window->btnOK->Caption(), "重新連線");
    EXPECT_EQ(window->Caption(), "連線管理 (訊息)");
}

TEST_F(MsgList, AStillFailingReconnectLeavesTheWindowUpAndTheCountdownReconnectsByItself) {
    MyGVar::instance()->set("RECONNECT_INTERVAL", "3");
    window = std::make_unique<TfrmMsgList>(nullptr);
    // Connect calls are still recorded but leave the flags down, as with a server that does not
    // answer.
    fake.connect_brings_up = false;
    send("RtTick", kQuoteDown);
    send("RtTick", kQuoteDown);
    ASSERT_TRUE(window->Timer1->Enabled());
    // The timer handler is called by hand, so no real seconds pass. From 3, two ticks leave 1 in
    // the caption and nothing connected; the third starts the reconnect.
    for (int i = 0; i < 2; ++i) window->Timer1Timer(window->Timer1);
    EXPECT_EQ(window->Caption(), "連線管理 (訊息) ... 連線倒數 .. 1");
    EXPECT_TRUE(fake.calls.empty());
    window->Timer1Timer(window->Timer1);
    ASSERT_FALSE(fake.calls.empty());
    EXPECT_EQ(fake.calls.front(), "info_connect 6");
    EXPECT_TRUE(window->Visible());
    EXPECT_EQ(window->time_c, 0);
}

// The server in use goes to the end and the others keep their order: with "a,b,c" and b in use the
// new list is "a,c,b". With no server in use the list is passed on unchanged, and an empty list
// skips the switch and goes straight to the connect.
TEST_F(MsgList, AnAbnormalQuoteNoticeMovesTheNextReconnectToAnotherServer) {
    struct Case {
        const char* listed;
        const char* in_use;
        const char* expected;  // the new list, empty when nothing is switched
    } cases[] = {{"a,b,c", "b", "a,c,b"}, {"a,b,c", "a", "b,c,a"}, {"", "a", ""}, {"a,b", "", "a,b"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listed);
        MyGVar::instance()->set("INFO_IP", c.listed);
        fake.in_use = c.in_use;
        fake.info_up = true;
        fake.reply_up = true;
        fake.calls.clear();
        // Removed so that a file from the case before cannot pass for this one's, above all where
        // no file is expected.
        DeleteFile("ini/my_info_ip.ini");
        send("Main", "行情檢查異常, 請重新登入 !");
        EXPECT_TRUE(window->reLoginOther);
        EXPECT_FALSE(window->infoD);
        window->btnOKClick(window->btnOK);
        // Must be fatal, because the lines below index the first two calls.
        ASSERT_GE(fake.calls.size(), 2u);
        EXPECT_EQ(fake.calls[0], "set_is_connect false");
        if (*c.expected) {
            EXPECT_EQ(fake.calls[1], std::string("set_info_ip ") + c.expected);
            EXPECT_EQ(Trim(read_file_text("ini/my_info_ip.ini")), std::string("INFO_IP=") + c.expected);
        } else {
            EXPECT_EQ(fake.calls[1], "info_connect 6");
            EXPECT_FALSE(FileExists("ini/my_info_ip.ini"));
        }
        // Reports the quote link up again, so the next case starts from a working link.
        send("RtTick", kQuoteUp);
    }
}

// The server clock stands at 2026/12/28. When t_date is that day, T30_date has to match it. When
// t_date is later, T30_date has to match t1_date: 12/25 passes and 12/28 gives error 3. A t_date
// before the clock's day gives error 4 even though T30_date equals it.
TEST_F(MsgList, TheReconnectRefusesBasicDataThatNoLongerFitsTheCalendar) {
    struct Case {
        const char* t_date;
        const char* t1_date;
        const char* t30;
        const char* error;  // empty: the reconnect goes on
    } cases[] = {
            {"2026/12/28", "2026/12/25", "2026/12/28", ""},
            {"2026/12/28", "2026/12/25", "2026/12/24", "股票基本資料不正確(2), 請重新登入 !"},
            {"2026/12/29", "2026/12/25", "2026/12/25", ""},
            {"2026/12/29", "2026/12/25", "2026/12/28", "股票基本資料不正確(3), 請重新登入 !"},
            {"2026/12/25", "2026/12/24", "2026/12/25", "股票基本資料不正確(4), 請重新登入 !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.t_date) + " " + c.t30);
        GVar* g = MyGVar::instance();
        g->set("IS_ROTATE", "");
        g->set("T30_date", c.t30);
        std::string t = c.t_date, t1 = c.t1_date;
        // The dates are captured by value because the function stays in the table after its loop
        // round, and the check after the loop still calls it.
        misc::msg_list_links().tday_value = [t, t1](const std::string& key) { return key == "t_date" ? t : t1; };
        window = std::make_unique<TfrmMsgList>(nullptr);
        fake.calls.clear();
        fake.info_up = false;
        window->btnOKClick(window->btnOK);
        if (*c.error) {
            EXPECT_EQ(g->get("IS_ROTATE"), "99");
            EXPECT_EQ(g->get("rotate_msg"), c.error);
            EXPECT_EQ(g->get("ROTATE_ACT"), "1");
            EXPECT_TRUE(fake.calls.empty());
            EXPECT_FALSE(window->Visible());
        } else {
            EXPECT_NE(g->get("IS_ROTATE"), "99");
            EXPECT_FALSE(fake.calls.empty());
        }
    }
    // The last case's dates are still in place and would give error 4, so a session that goes on
    // shows the effect of TEST_EV.
    MyGVar::instance()->set("TEST_EV", "Y");
    fake.calls.clear();
    window = std::make_unique<TfrmMsgList>(nullptr);
    // The last case left "99" here, which would fail the check below whatever the press does.
    MyGVar::instance()->set("IS_ROTATE", "");
    window->btnOKClick(window->btnOK);
    EXPECT_NE(MyGVar::instance()->get("IS_ROTATE"), "99") << "the test environment only logs it";
}

TEST_F(MsgList, ClosingOnlyHidesAndTheListLooksRight) {
    send("RtTick", kQuoteDown);
    send("RtReply", kReplyDown);
    send("RtTick", kQuoteDown);
    send("OrderInterface", "委託/成交 回報伺服器 : 斷線, 請重新連線 .");
    ASSERT_TRUE(window->Visible());
    // The window was made off screen, so it has to be brought to a visible place before it is
    // drawn.
    misc::show_msg_list(window.get(), false, false, true);
    EXPECT_GE(window->Left(), 0);
    EXPECT_FALSE(testsupport::render_to_home(window.get(), "msg-list").empty());
    // Closing must leave the object alive: the next line still asks it, and the fixture frees it
    // later.
    window->Close();
    EXPECT_FALSE(window->Visible());
    EXPECT_EQ(misc::msg_list_window(false), nullptr) << "a window without owner is not the application's";
}

}  // namespace

// A press of 重新連線 while both links are up reconnects nothing, leaves a
// line saying where both links stand and hides the window; the log says the
// press was seen. An attempt that leaves a link down keeps the window up
// with the same kind of line.
TEST_F(MsgList, APressWithBothLinksUpHidesTheWindowWithALine) {
    // The press is written to a log file that is read back below, so its directory has to exist.
    ForceDirectories(platform::path_under_base("log"));
    send("RtTick", kQuoteUp);
    send("RtReply", kReplyUp);
    // The messages above set what the window believes, while these flags are what the link
    // functions answer. Both have to say "up" for this case.
    fake.info_up = fake.reply_up = true;
    window->Show();
    window->btnOKClick(window->btnOK);
    EXPECT_FALSE(window->Visible());
    EXPECT_EQ(last_row(), "重新連線 : 行情 連線成功, 委託/成交 回報 連線成功");
    EXPECT_EQ(window->btnOK->Caption(), "重新連線");
    const std::string log = read_file_text("log/" + MyDiffDT::instance()->format_time(2) + "_Msglist_upd.log");
    // The search text has to match the logged line letter for letter, its spelling included.
    EXPECT_NE(log.find("press recconect button info = true && reply == true"), std::string::npos);

    // Now only the reply link is down and the connect does not help, so the line reports the two
    // links separately.
    fake.reply_up = false;
    fake.connect_brings_up = false;
    window->Show();
    window->btnOKClick(window->btnOK);
    EXPECT_TRUE(window->Visible());
    EXPECT_EQ(last_row(), "重新連線 : 行情 連線成功, 委託/成交 回報 連線失敗");
}

// A reconnect whose futures load left the futures group empty loads it once
// more before the subscriptions go out; a filled group needs no second load.
TEST_F(MsgList, AnEmptyFuturesGroupAfterTheReconnectIsLoadedAgain) {
    for (const bool empty_group : {true, false}) {
        SCOPED_TRACE(empty_group);
        window = std::make_unique<TfrmMsgList>(nullptr);
        MyGVar::instance()->set("TFE_BASIC_FLAG", "");
        fake.calls.clear();
        auto& l = misc::msg_list_links();
        // The load reports success even when the group stays empty, so the second load has to be
        // decided by the group's content and not by this result.
        l.insert_fo_base = [this] {
            fake.calls.push_back("insert_fo_base");
            return true;
        };
        // The answer does not change after a load, so an empty group is still empty after the
        // second one. The expected list then shows that the load is repeated once and not until
        // the group fills.
        l.group_data = [empty_group](const std::string& key) {
            return key == "#FUTURE#" && !empty_group ? std::string("TXF,MXF") : std::string();
        };
        window->btnOKClick(window->btnOK);
        // Keeps only the two calls whose order matters here, so the other calls of the reconnect
        // do not disturb the comparison.
        std::vector<std::string> loads;
        for (const std::string& c : fake.calls)
            if (c == "insert_fo_base" || c == "resubscribe") loads.push_back(c);
        const std::vector<std::string> expected =
                empty_group ? std::vector<std::string>{"insert_fo_base", "insert_fo_base", "resubscribe"}
                            : std::vector<std::string>{"insert_fo_base", "resubscribe"};
        EXPECT_EQ(loads, expected);
    }
}

// The grid: lines in 0x606060, every cell at the bottom, centred but for
// the descriptions of the data rows.
TEST_F(MsgList, TheGridAlignsItsCellsAtTheBottom) {
    EXPECT_EQ(window->gidData->GridLineColor(), RGB(0x60, 0x60, 0x60));
    // Fatal, since the loop below calls the handler directly.
    ASSERT_TRUE(window->gidData->OnGetAlignment);
    struct Case {
        int row, col;
        TAlignment h;
    } cases[] = {{0, 0, taCenter}, {0, 2, taCenter}, {1, 0, taCenter}, {1, 1, taCenter}, {1, 2, taLeftJustify}};
    for (const Case& c : cases) {
        // Both start with values that no case expects, so a handler that leaves them untouched
        // fails.
        TAlignment h = taRightJustify;
        TVAlignment v = vtaTop;
        window->gidData->OnGetAlignment(window->gidData, c.row, c.col, h, v);
        EXPECT_EQ(h, c.h) << c.row << "," << c.col;
        EXPECT_EQ(v, vtaBottom) << c.row << "," << c.col;
    }
}

// Two real quote servers on the same ports, the first in use: an abnormal
// quote notice makes the reconnect log in to the other one, with the one in
// use moved to the end of the list, and ini/my_info_ip.ini says so. The next
// switch starts again from the login reply's order and comes back.
TEST_F(MsgList, TheServerSwitchMovesTheQuoteLinkToTheOtherServer) {
    testsupport::QuotePeer first, second;
    ASSERT_TRUE(first.start(""));
    // The list names hosts only and one pair of ports serves them all, so the second peer takes
    // the first one's ports on another loopback address.
    ASSERT_TRUE(second.start_at("", "127.0.0.2", first.quote_port(), first.storage_port()));
    // Declared before the client and so destroyed after it.
    ReactorThread reactor;
    RtTick tick;
    tick.pause_scale_percent = 0;
    const std::string listed = "127.0.0.1,127.0.0.2";
    MyGVar::instance()->set("INFO_IP", listed);
    tick.setIpPortId(listed, first.quote_port(), first.storage_port(), "LOGNL0001A123456789");
    ASSERT_TRUE(tick.isConnected());
    ASSERT_EQ(tick.get_real_info_ip(), "127.0.0.1");

    // The quote functions now go to the real client; the reply link and the rest stay fake.
    misc::MsgListLinks& l = misc::msg_list_links();
    l.info_connected = [&tick] { return tick.isConnected() != 0; };
    l.info_connect = [&tick](int mode) { tick.connect(mode); };
    l.real_info_ip = [&tick] { return tick.get_real_info_ip(); };
    l.set_info_connected = [&tick](bool on) { tick.set_is_connect(on); };
    l.set_info_ip = [&tick](const std::string& list) { tick.set_info_ip(list); };
    // The reply link counts as up, so the reconnect has only the quote link to bring back.
    fake.reply_up = true;

    struct Step {
        testsupport::QuotePeer* to;
        const char* host;
        const char* file;
    } steps[] = {{&second, "127.0.0.2", "INFO_IP=127.0.0.2,127.0.0.1"},
                 {&first, "127.0.0.1", "INFO_IP=127.0.0.1,127.0.0.2"}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.host);
        // Logins of an earlier step would otherwise count in this one, both for the target's two
        // and for the other peer's none.
        first.clear_received();
        second.clear_received();
        send("Main", "行情檢查異常, 請重新登入 !");
        ASSERT_TRUE(window->reLoginOther);
        window->btnOKClick(window->btnOK);
        EXPECT_TRUE(tick.isConnected());
        EXPECT_EQ(tick.get_real_info_ip(), s.host);
        EXPECT_TRUE(s.to->wait_for("LOGIN", 2, std::chrono::seconds(10))) << "quote and storage logins";
        testsupport::QuotePeer* other = s.to == &first ? &second : &first;
        EXPECT_TRUE(other->received("LOGIN").empty());
        EXPECT_EQ(Trim(read_file_text("ini/my_info_ip.ini")), s.file);
        EXPECT_EQ(MyGVar::instance()->get("INFO_IP"), listed) << "the login reply's list stays";
    }
    // The client's daemon is ended while the client, the reactor thread and both peers still
    // exist.
    tick.get_daemon()->fini();
}
