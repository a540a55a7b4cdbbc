// The real-time notices: the notices window read back from the notice log
// and grown live, and the pop-up (its settings, its place, a burst of
// notices, its timer) that never takes the focus from an order box.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <memory>
#include <string>

#include "Z/Threads.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "forms/FormManager.h"
#include "misc/Notices.h"
#include "misc/SessionForms.h"
#include "platform/Dialogs.h"
#include "platform/ExtCtrls.h"
#include "platform/Files.h"
#include "platform/Popups.h"
#include "platform/StdCtrls.h"
#include "platform/SysUtils.h"
#include "stores/RtMsg.h"
#include "support/gui_driver.h"
#include "support/reply_peer.h"
#include "support/test_home.h"
#include "trade/RtReply.h"

namespace {

std::string today() { return FormatDateTime("yyyy/mm/dd", Now()); }
std::string yesterday() { return FormatDateTime("yyyy/mm/dd", Now() - 1); }

void write_log(const std::string& text) {
    ForceDirectories(platform::path_under_base("log"));
    write_file_text("log/rt_msg.log", text, 0);
}

TEST(NoticeLog, PairsAndTheLinesOfEachKind) {
    const auto pairs = misc::notice_log_pairs("a^^1^^b^^3^^^^2^^tail");
    ASSERT_EQ(pairs.size(), 3u) << "the unpaired last piece is dropped";
    EXPECT_EQ(pairs[2], (std::pair<std::string, std::string>{"", "2"}));

    const std::string d = "2026/12/28";
    struct Case {
        std::string text, kind;
        std::vector<std::string> lines;
    } cases[] = {
            {d + "09:30:00系統維護", "1", {d + "  09:30:00", "系統維護", ""}},
            {"2026/12/2709:30:00昨日公告", "1", {}},
            {d + "09:3", "1", {d + "  09:3", "", ""}},  // shorter than 19 characters
            {"10:01:02, 2330 漲停", "2", {"10:01:02, 2330 漲停", ""}},
            {"委回 : 2330", "3", {"委回 : 2330", ""}},
            {"成回 : 2330", "4", {"成回 : 2330", ""}},
            {"other", "5", {}},
            {"", "3", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(misc::notice_lines(c.text, c.kind, d), c.lines) << c.text;
}

TEST(NoticeLog, PopUpSettings) {
    struct Case {
        const char* seconds;
        int ms;
    } times[] = {{"", 2000}, {"0", 2000}, {"abc", 2000}, {"-3", 2000}, {"5", 5000}, {" 7 ", 7000}};
    for (const Case& c : times) EXPECT_EQ(misc::notify_interval_ms(c.seconds), c.ms) << c.seconds;
    struct Font {
        const char* setting;
        int size;
    } fonts[] = {{"", 0}, {"10", 11}, {"41", 11}, {"40", 40}, {"11", 11}, {"x", 11}};
    for (const Font& f : fonts) EXPECT_EQ(misc::notify_font_size(f.setting), f.size) << f.setting;
    EXPECT_EQ(misc::notify_position(1920, 1080), TPoint(1690, 890));
}

class Notices : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::clear_test_home();
        MyGVar::instance()->set("REPLY_NOTIFY_SEC", "");
        MyGVar::instance()->set("REPLY_NOTIFY_FONT", "");
    }
};

TEST_F(Notices, TheWindowShowsTodaysServerNoticesAndEveryAlertThenGrowsLive) {
    write_log(yesterday() + "08:00:00昨日公告^^1^^" + yesterday() + " 13:00:00, 2317 量能^^3^^" + today() +
              "09:30:00今晚系統維護^^1^^" + "10:01:02, 2330 成交價 >= 600^^2^^半筆");
    std::unique_ptr<TfrmRealMsg> window(NewForm<TfrmRealMsg>(nullptr, nullptr));
    window->show_Data();
    const std::string expected = yesterday() + " 13:00:00, 2317 量能\r\n\r\n" + today() +
                                 "  09:30:00\r\n今晚系統維護\r\n\r\n" + "10:01:02, 2330 成交價 >= 600\r\n\r\n";
    EXPECT_EQ(window->Memo1->Text(), expected);

    MyRtMsg::instance()->add_msg("成回 : 2330 買進 1 張", 4);
    MyRtMsg::instance()->add_msg(yesterday() + "08:00:00舊的", 1);
    EXPECT_EQ(window->Memo1->Text(), expected + "成回 : 2330 買進 1 張\r\n\r\n");
    NameValue other;
    other.set("data_type", "RtTick");
    other.set("msg", "x");
    window->Update_Form(&other);
    EXPECT_EQ(window->Memo1->Text(), expected + "成回 : 2330 買進 1 張\r\n\r\n");
    window->setClientWidth(600);
    window->setClientHeight(300);
    window->Show();
    EXPECT_FALSE(testsupport::render_to_home(window.get(), "notices-window").empty());
}

// The reply server's notices over a real link: today's NOTIF and MESSA are
// listed, yesterday's are not, a text under 19 characters gives its empty
// pieces, and a "^" of a notice shifts no later notice of the log.
TEST_F(Notices, TheReplyServersNoticesOfTodayAreListedAndNoneShiftsTheOthers) {
    ForceDirectories(platform::path_under_base("log"));
    testsupport::ReplyPeer reply;
    ASSERT_TRUE(reply.start());
    ReactorThread reactor;
    RtReply book;
    book.setIpPortId("127.0.0.1", reply.port(), "9A01A123456");
    ASSERT_TRUE(book.isConnected());
    const std::string d = today();
    ASSERT_EQ(reply.command("notices " + d + " " + yesterday()).rfind("OK [", 0), 0u);
    ASSERT_TRUE(testsupport::pump_until(
            [] { return misc::notice_log_pairs(read_file_text("log/rt_msg.log")).size() == 7; }));
    std::unique_ptr<TfrmRealMsg> window(NewForm<TfrmRealMsg>(nullptr, nullptr));
    window->show_Data();
    const std::string expected = d + "  09:00:00\r\n系統公告：今日正常交易\r\n\r\n" + d +
                                 "  09:05:00\r\n個人訊息：委託已確認\r\n\r\n" + d + "  09:1\r\n\r\n\r\n" + d +
                                 "  09:20:00\r\n結尾是＾\r\n\r\n" + d + "  09:25:00\r\n甲＾＾乙\r\n\r\n";
    EXPECT_EQ(window->Memo1->Text(), expected);
    for (const auto& [text, kind] : misc::notice_log_pairs(read_file_text("log/rt_msg.log")))
        EXPECT_EQ(kind, "1") << text;
    reply.stop();
}

// A long log: every line is in the box and reachable, the end of the
// scroll range shows the last notice, and a live notice lands after it.
TEST_F(Notices, ALongLogScrollsToItsLastNoticeAndGrowsAfterIt) {
    std::string log;
    for (int i = 0; i < 3000; ++i)
        log += i % 3 ? "委回 : 2330 買進 1 張 第 " + std::to_string(i) + " 筆^^3^^"
                     : today() + "09:30:00系統公告第 " + std::to_string(i) + " 則^^1^^";
    write_log(log);
    std::unique_ptr<TfrmRealMsg> window(NewForm<TfrmRealMsg>(nullptr, nullptr));
    window->setClientWidth(600);
    window->setClientHeight(300);
    window->show_Data();
    window->Show();
    testsupport::process_events();
    EXPECT_EQ(window->Memo1->Lines()->Count(), 1000 * 3 + 2000 * 2);
    QPlainTextEdit* edit = window->Memo1->textEdit();
    EXPECT_EQ(edit->document()->lineCount(), 1000 * 3 + 2000 * 2 + 1);
    QScrollBar* bar = edit->verticalScrollBar();
    bar->setValue(bar->maximum());
    testsupport::process_events();
    // The lowest paragraph with text in view holds the last notice.
    QString lowest;
    for (int y = edit->viewport()->height() - 2; y > 0 && lowest.isEmpty(); y -= 4)
        lowest = edit->cursorForPosition(QPoint(5, y)).block().text();
    EXPECT_TRUE(lowest.contains("第 2999 筆")) << "the end of the range is the end of the log";
    MyRtMsg::instance()->add_msg("成回 : 2330 買進 1 張 末筆", 4);
    EXPECT_TRUE(window->Memo1->Text().ends_with("第 2999 筆\r\n\r\n成回 : 2330 買進 1 張 末筆\r\n\r\n"));
    EXPECT_EQ(edit->document()->lineCount(), 1000 * 3 + 2000 * 2 + 2 + 1);
    EXPECT_FALSE(testsupport::render_to_home(window.get(), "notices-window-long-end").empty());
}

TEST_F(Notices, AMissingLogGivesAnEmptyWindow) {
    std::unique_ptr<TfrmRealMsg> window(NewForm<TfrmRealMsg>(nullptr, nullptr));
    window->show_Data();
    EXPECT_EQ(window->Memo1->Text(), "");
}

TEST_F(Notices, ABurstOfThreeSharesOnePopUpThatHidesWhenItsTimeIsUp) {
    MyGVar::instance()->set("REPLY_NOTIFY_FONT", "40");
    std::unique_ptr<TfrmMsgNotify> popup(NewForm<TfrmMsgNotify>(nullptr, nullptr));
    EXPECT_EQ(popup->Timer1->Interval(), 2000u);
    EXPECT_EQ(popup->Memo1->Font()->Size, 40);
    popup->set_Data("");
    EXPECT_FALSE(popup->Visible());

    for (const char* text : {"10:00:01, 2330 價格(成交價) >= 600", "委回 : 2330 買進", "成回 : 2330 買進"})
        MyRtMsg::instance()->add_msg(text, 2);
    EXPECT_TRUE(popup->Visible());
    EXPECT_TRUE(popup->shown());
    EXPECT_TRUE(popup->Timer1->Enabled());
    EXPECT_EQ(popup->Memo1->Text(),
              "10:00:01, 2330 價格(成交價) >= 600\r\n\r\n委回 : 2330 買進\r\n\r\n成回 : 2330 買進\r\n\r\n");
    const TPoint at = misc::notify_position(Screen->Width(), Screen->Height());
    EXPECT_EQ(TPoint(popup->Left(), popup->Top()), at);
    EXPECT_EQ(popup->butX->Left(), 230 - popup->butX->Width() - 1);
    EXPECT_FALSE(testsupport::render_to_home(popup.get(), "notice-popup").empty());

    popup->Timer1->OnTimer(popup->Timer1);
    EXPECT_FALSE(popup->Visible());
    EXPECT_FALSE(popup->shown());
    // The next burst starts on an empty box.
    MyRtMsg::instance()->add_msg("新的一筆", 3);
    EXPECT_EQ(popup->Memo1->Text(), "新的一筆\r\n\r\n");
    testsupport::click(popup->butX);
    EXPECT_FALSE(popup->Visible());

    // Closed by the system: no further notices.
    popup->Close();
    MyRtMsg::instance()->add_msg("之後", 3);
    EXPECT_FALSE(popup->Visible());
}

// A window that comes up closes an open menu or drop-down list: a notice
// that arrives meanwhile waits, joins the box with the next ones, and comes
// up once the user is done; one already up just takes the new text.
TEST_F(Notices, ANoticeLeavesAnOpenMenuOrDropDownOpenAndComesUpAfterIt) {
    std::unique_ptr<TfrmMsgNotify> popup(NewForm<TfrmMsgNotify>(nullptr, nullptr));
    popup->set_Data("");
    std::unique_ptr<TForm> box(NewForm<TForm>(nullptr));
    box->SetBounds(100, 100, 300, 160);
    auto* market = new TComboBox(box.get());
    market->setParent(box.get());
    market->SetBounds(10, 10, 120, 24);
    market->Items()->Add("上市");
    market->Items()->Add("上櫃");
    testsupport::show_and_activate(box.get());
    QMenu menu;
    menu.addAction("券商公告事項");
    menu.addAction("連線管理(訊息)");
    struct Case {
        const char* what;
        std::function<void()> open, close;
        std::function<bool()> is_open;
    } cases[] = {
            {"menu", [&] { menu.popup(QPoint(120, 120)); }, [&] { menu.close(); }, [&] { return menu.isVisible(); }},
            {"drop-down", [&] { market->setDroppedDown(true); }, [&] { market->setDroppedDown(false); },
             [&] { return market->DroppedDown(); }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.open();
        testsupport::process_events();
        ASSERT_TRUE(c.is_open());
        MyRtMsg::instance()->add_msg("一", 3);
        MyRtMsg::instance()->add_msg("二", 3);
        testsupport::process_events();
        EXPECT_TRUE(c.is_open()) << "the notice took the " << c.what;
        EXPECT_FALSE(popup->Visible());
        c.close();
        ASSERT_TRUE(testsupport::pump_until([&] { return popup->Visible(); }));
        EXPECT_EQ(popup->Memo1->Text(), "一\r\n\r\n二\r\n\r\n") << "nothing lost while waiting";
        EXPECT_TRUE(popup->Timer1->Enabled());

        c.open();
        testsupport::process_events();
        MyRtMsg::instance()->add_msg("三", 3);
        testsupport::process_events();
        EXPECT_TRUE(c.is_open());
        EXPECT_EQ(popup->Memo1->Text(), "一\r\n\r\n二\r\n\r\n三\r\n\r\n");
        c.close();
        popup->Timer1->OnTimer(popup->Timer1);
        EXPECT_FALSE(popup->Visible());
    }
}

// A modal dialog (the order confirmation, the password change) stays whole
// and in front while notices come: the pop-up waits for it to close, then
// comes up with every notice of the wait; one already up goes down while the
// dialog is up and comes back with the new ones after it.
TEST_F(Notices, ANoticeWaitsForAModalDialogAndComesUpWhenItCloses) {
    std::unique_ptr<TfrmMsgNotify> popup(NewForm<TfrmMsgNotify>(nullptr, nullptr));
    popup->set_Data("");
    std::unique_ptr<TForm> confirm(NewForm<TForm>(nullptr));
    confirm->setCaption("委託確認畫面");
    confirm->SetBounds(300, 200, 440, 336);
    struct Case {
        const char* what;
        bool up_before;
    } cases[] = {{"pop-up hidden", false}, {"pop-up already up", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.up_before) {
            MyRtMsg::instance()->add_msg("早", 3);
            ASSERT_TRUE(popup->Visible());
        }
        bool seen_modal = false, shown_over_dialog = true;
        platform::set_modal_hook([&](const platform::ModalRequest& r) {
            if (r.form == confirm.get()) {
                seen_modal = platform::modal_open();
                MyRtMsg::instance()->add_msg("一", 3);
                testsupport::process_events(250);
                MyRtMsg::instance()->add_msg("二", 3);
                testsupport::process_events(250);
                shown_over_dialog = popup->Visible();
            }
            return platform::ModalAnswer{mrOk, {}, clBlack};
        });
        EXPECT_EQ(confirm->ShowModal(), mrOk);
        platform::set_modal_hook({});
        EXPECT_TRUE(seen_modal) << "the dialog was up and modal";
        EXPECT_FALSE(shown_over_dialog) << "the pop-up came up over the dialog";
        ASSERT_TRUE(testsupport::pump_until([&] { return popup->Visible(); })) << "the pop-up never came";
        EXPECT_EQ(popup->Memo1->Text(), std::string(c.up_before ? "早\r\n\r\n" : "") + "一\r\n\r\n二\r\n\r\n")
                << "nothing lost while waiting";
        EXPECT_TRUE(popup->Timer1->Enabled()) << "and it hides in its time";
        popup->Timer1->OnTimer(popup->Timer1);
        EXPECT_FALSE(popup->Visible());
    }
}

// A notice arriving while the user types into an order box leaves the focus
// (and the keys that follow) in the box. The offscreen platform activates
// every window it shows: this runs on a real X server (the test script's
// xvfb-run test of the same name).
TEST_F(Notices, ThePopUpNeverTakesTheFocusFromAnOrderBox) {
    if (QGuiApplication::platformName() == "offscreen") GTEST_SKIP() << "needs a real X server";
    std::unique_ptr<TfrmMsgNotify> popup(NewForm<TfrmMsgNotify>(nullptr, nullptr));
    popup->set_Data("");
    std::unique_ptr<TForm> box(NewForm<TForm>(nullptr));
    box->SetBounds(100, 100, 300, 120);
    auto* price = new TEdit(box.get());
    price->setParent(box.get());
    price->SetBounds(10, 10, 120, 24);
    testsupport::show_and_activate(box.get());
    testsupport::type_text(price, "60");
    MyRtMsg::instance()->add_msg("10:00:01, 2330 價格(成交價) >= 600", 2);
    // Mapped and drawn on the display: a window that takes the focus has it
    // by then.
    ASSERT_TRUE(testsupport::pump_until(
            [&] {
                QWindow* w = popup->widget() ? popup->widget()->windowHandle() : nullptr;
                return w && w->isExposed();
            },
            std::chrono::seconds(60)));
    testsupport::process_events();
    EXPECT_TRUE(popup->Visible());
    EXPECT_TRUE(price->Focused());
    testsupport::type_text(price, "1");
    EXPECT_EQ(price->Text(), "601");
}

}  // namespace

// The pop-up window hides when closed; placed on a page it goes with its
// panel as every docked form does, so the page's next form is not hidden
// under a leftover one.
TEST_F(Notices, APopUpPlacedOnAPageGoesWhenThePageClosesIt) {
    misc::register_session_forms();
    std::unique_ptr<TPanel> host(new TPanel(Application));
    LumoraForm* docked = MyFormManager::instance()->reg(9906, host.get());
    ASSERT_NE(docked, nullptr);
    ASSERT_EQ(host->ControlCount(), 1);
    TCloseAction action = caFree;
    docked->FormClose(docked, action);
    testsupport::process_events();
    EXPECT_EQ(host->ControlCount(), 0);

    std::unique_ptr<TfrmMsgNotify> window(NewForm<TfrmMsgNotify>(nullptr, nullptr));
    window->Show();
    action = caFree;
    window->FormClose(window.get(), action);
    EXPECT_EQ(action, caHide);
}

// Placed on a page the pop-up is the page's notice box: set up as the page
// sets up its forms it stays in its panel, filling it, and keeps each
// notice that arrives, where the free pop-up hides and moves to the
// screen's corner.
TEST_F(Notices, APopUpPlacedOnAPageFillsItsPanelAndKeepsTheNotices) {
    misc::register_session_forms();
    std::unique_ptr<TForm> page(NewForm<TForm>(nullptr));
    page->SetBounds(0, 0, 640, 420);
    auto* host = new TPanel(page.get());
    host->setParent(page.get());
    host->setAlign(alClient);
    page->Show();
    auto* docked = dynamic_cast<TfrmMsgNotify*>(MyFormManager::instance()->reg(9906, host));
    ASSERT_NE(docked, nullptr);
    docked->set_Data("");
    docked->show_Data();
    if (!docked->Visible()) docked->Show();
    testsupport::process_events();
    EXPECT_TRUE(docked->Visible());
    MyRtMsg::instance()->add_msg("10:00:01, 2330 價格(成交價) >= 600", 2);
    MyRtMsg::instance()->add_msg("委回 : 2330 買進", 3);
    testsupport::process_events();
    EXPECT_TRUE(docked->Visible());
    EXPECT_EQ(docked->Memo1->Text(), "10:00:01, 2330 價格(成交價) >= 600\r\n\r\n委回 : 2330 買進\r\n\r\n");
    EXPECT_GE(docked->Left(), 0);
    EXPECT_GE(docked->Top(), 0);
    EXPECT_LE(docked->Left() + docked->Width(), host->Width());
    EXPECT_GE(docked->Width(), host->Width() - 4) << "it fills the panel";
    EXPECT_GE(docked->Height(), host->Height() - 4);
    EXPECT_FALSE(docked->butX->Visible()) << "the pop-up's close button has no place on a page";
    EXPECT_FALSE(docked->Timer1->Enabled()) << "it does not hide itself";
    EXPECT_FALSE(testsupport::render_to_home(host, "notice-box-on-a-page").empty());
    TCloseAction action = caFree;
    docked->FormClose(docked, action);
    testsupport::process_events();
    EXPECT_EQ(host->ControlCount(), 0);
}
