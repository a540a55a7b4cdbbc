// The demo's exit after sessions of every kind a user has: an idle session
// with the feed ticking, orders with their replies and fills, the layout
// dialog of 版面/儲存目前版面, links that dropped and came back, and a
// re-login that starts the next copy. Each session ends through the menu and
// the program must end with 0, every round, in its own process (a test each):
// an exit that frees a form twice, or serves a notice into a half destroyed
// one, aborts the process or shows under the sanitizers.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <tuple>

#include "app/MainForm.h"
#include "app/PanelManager.h"
#include "core/GVar.h"
#include "e2e/session_fixture.h"
#include "platform/SysUtils.h"
#include "quote/RtTick.h"
#include "support/gui_driver.h"
#include "support/test_home.h"
#include "trade/RtReply.h"

using namespace std::chrono_literals;

namespace {

enum class Kind { idle, orders, layout, reconnects, relogin };

const char* kind_name(Kind kind) {
    switch (kind) {
        case Kind::idle: return "idle";
        case Kind::orders: return "orders";
        case Kind::layout: return "layout";
        case Kind::reconnects: return "reconnects";
        case Kind::relogin: return "relogin";
    }
    return "?";
}

std::string order_reply(const std::string& number, const std::string& dealt) {
    return R"({"branch":"9A01","order_number":")" + number +
           R"(","account_no":"123456","check":"7","source":"3","market":"0","stock_id":"2330",)"
           R"("price":"500","quantity":"2","kind":"買現","place_time":"10:01:00","response_code":"00",)"
           R"("response_msg":"委託成功","ttid1":"X)" +
           number + R"(","deal_quantity":")" + dealt + R"("})";
}

std::string fill_reply(const std::string& number, const std::string& transaction) {
    return R"({"branch":"9A01","trade_date":"2024/05/06","tid1":"T0","tid2":"001","ttid1":"X)" + number +
           R"(","stock_id":"2330","quantity":1,"price":"500","time":"10:05:00.000","lot":"0","side":"B",)"
           R"("account":"1234567","trade_kind":"0","transaction":")" +
           transaction + "\"}";
}

QAction* action_named(const QList<QAction*>& actions, const std::string& caption) {
    for (QAction* a : actions)
        if (QString(a->text()).remove('&').toStdString() == caption) return a;
    return nullptr;
}

void click_at(QWidget* widget, const QPoint& at) {
    const QPointF local(at), global(widget->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

// The user opens the menu of the bar and clicks its item with the mouse, so
// the click comes from Qt's own menu code (which goes on using the item's
// action and its menu after the handler, that here clears the whole bar).
bool click_through_the_bar(TfrmMain* main, const std::string& top, const std::string& item) {
    QMenuBar* bar = main->MainMenu1->menuBar();
    QAction* heading = bar ? action_named(bar->actions(), top) : nullptr;
    if (!heading || !heading->menu()) return false;
    QMenu* menu = heading->menu();
    click_at(bar, bar->actionGeometry(heading).center());
    if (!e2e::wait_for([&] { return menu->isVisible(); }, std::chrono::seconds(10))) return false;
    QAction* entry = action_named(menu->actions(), item);
    if (!entry) return false;
    click_at(menu, menu->actionGeometry(entry).center());
    return true;
}

class DemoExit : public e2e::SessionTest, public ::testing::WithParamInterface<std::tuple<Kind, int>> {
protected:
    Kind kind() const { return std::get<0>(GetParam()); }
    int round() const { return std::get<1>(GetParam()); }

    void log_in() {
        std::string failure;
        ASSERT_TRUE(e2e::log_in(main(), user, &failure)) << failure << "\n" << e2e::joined(boxes.texts());
    }

    std::string last_price(const std::string& id) { return e2e::watch_list_price(id); }

    // The feed ticks: the day's history and live trades reach the board.
    void see_the_feed_tick() {
        broker.quote.play("day");
        ASSERT_TRUE(e2e::wait_for([&] { return last_price("2330") == "506.00"; })) << last_price("2330");
        broker.quote.command("trade TSE 2330 6 506.50 1");
        ASSERT_TRUE(e2e::wait_for([&] { return last_price("2330") == "506.50"; })) << last_price("2330");
    }

    // Serves the event loop for a while, as a user who just looks.
    static void idle_for(std::chrono::milliseconds time) {
        e2e::wait_for([] { return false; }, time);
    }

    void buy_through_the_quick_box(const std::string& price) {
        TCustomForm* box = e2e::any_form("TfrmTSFastOdrRec");
        ASSERT_NE(box, nullptr) << "the default layout holds the quick box";
        boxes.on_form("委託確認畫面", [](TCustomForm* dialog) {
            e2e::click_on(dialog, "btnOK");
            return 0;
        });
        ASSERT_TRUE(e2e::type_into(box, "edtstock_id", "2330"));
        ASSERT_TRUE(e2e::type_into(box, "edtquoted_price", price));
        ASSERT_TRUE(e2e::type_into(box, "edtquantity", "1"));
        ASSERT_TRUE(e2e::click_on(box, "btnBuy"));
    }

    int order_posts() { return e2e::order_posts(broker.web); }

    void place_orders_and_see_their_replies() {
        ASSERT_TRUE(broker.reply.wait_connected(true, 60s));
        MyGVar::instance()->set("CHK_CONNECT", "");
        for (const char* price : {"500", "501"}) {
            const int before = order_posts();
            buy_through_the_quick_box(price);
            ASSERT_TRUE(e2e::wait_for([&] { return order_posts() == before + 1; })) << e2e::joined(boxes.texts());
        }
        const std::size_t fills = MyRtReply::instance()->tradehist_count();
        ASSERT_TRUE(broker.reply.reply("order", order_reply("P0001", "0")));
        ASSERT_TRUE(broker.reply.reply("order", order_reply("P0001", "1")));
        ASSERT_TRUE(broker.reply.reply("trade", fill_reply("P0001", "00000001")));
        ASSERT_TRUE(e2e::wait_for([&] { return MyRtReply::instance()->tradehist_count() == fills + 1; }));
    }

    // 版面/儲存目前版面: the layout dialog opens; one round saves a layout,
    // the next leaves the dialog with its cancel.
    void open_the_layout_dialog() {
        boxes.answer("是否儲存目前版面設定", IDYES);
        bool shown = false;
        const bool save = round() % 2 == 0;
        boxes.on_form("版面管理", [&](TCustomForm* dialog) {
            shown = true;
            if (!save) return static_cast<int>(mrCancel);
            EXPECT_TRUE(e2e::type_into(dialog, "edPId", "7788") && e2e::type_into(dialog, "edPName", "離開前") &&
                        e2e::click_on(dialog, "butOK"));
            return static_cast<int>(mrOk);
        });
        TMenuItem* item = testsupport::find_menu_item(main()->MainMenu1, "版面　/儲存目前版面");
        ASSERT_NE(item, nullptr);
        testsupport::click_menu_item(item);
        ASSERT_TRUE(shown) << e2e::joined(boxes.texts());
        if (save) {
            EXPECT_EQ(MyPanelManager::instance()->get_cID(), "7788");
        }
    }

    // The quote link drops and the reply server closes its link; each comes
    // back through the connection manager's 重新連線.
    void drop_both_links_and_reconnect() {
        ASSERT_TRUE(broker.reply.wait_connected(true, 60s));
        broker.quote.drop();
        ASSERT_TRUE(e2e::wait_for([&] { return main()->Caption().find("斷線") != std::string::npos; }))
                << main()->Caption();
        ASSERT_TRUE(e2e::wait_for([] { return e2e::shown_form("TfrmMsgList") != nullptr; }));
        ASSERT_TRUE(e2e::click_on(e2e::shown_form("TfrmMsgList"), "btnOK"));
        ASSERT_TRUE(e2e::wait_for([] { return MyRtTick::instance()->isConnected(); }));
        broker.quote.command("trade TSE 2330 7 507.00 1");
        ASSERT_TRUE(e2e::wait_for([&] { return last_price("2330") == "507.00"; })) << last_price("2330");

        ASSERT_TRUE(broker.reply.close_client());
        ASSERT_TRUE(e2e::wait_for([] { return !MyRtReply::instance()->isConnected(); }));
        ASSERT_TRUE(e2e::wait_for([] { return e2e::shown_form("TfrmMsgList") != nullptr; }));
        ASSERT_TRUE(e2e::click_on(e2e::shown_form("TfrmMsgList"), "btnOK"));
        ASSERT_TRUE(e2e::wait_for([&] { return MyRtReply::instance()->isConnected() && broker.reply.connected(); }));
    }

    // 系統/重新登入: the next copy is started (here: noted) and this one ends.
    void log_in_again() {
        bool next_started = false;
        main()->start_next_copy = [&] {
            next_started = true;
            return true;
        };
        ASSERT_TRUE(click_through_the_bar(main(), "系統", "重新登入"));
        ASSERT_TRUE(terminal->wait_until_ended()) << e2e::joined(boxes.texts());
        EXPECT_TRUE(next_started);
        EXPECT_EQ(terminal->exit_code(), 0);
    }
};

TEST_P(DemoExit, TheProgramEndsCleanlyThroughTheMenu) {
    log_in();
    see_the_feed_tick();
    switch (kind()) {
        case Kind::idle: idle_for(3s); break;
        case Kind::orders: place_orders_and_see_their_replies(); break;
        case Kind::layout: open_the_layout_dialog(); break;
        case Kind::reconnects: drop_both_links_and_reconnect(); break;
        case Kind::relogin: break;
    }
    if (HasFatalFailure()) return;
    // Notices keep coming while the program ends: the feed trades on.
    broker.quote.command("trade TSE 2330 8 505.50 1");
    if (kind() == Kind::relogin) {
        log_in_again();
        return;
    }
    boxes.answer(e2e::kSaveLayoutQuestion, IDNO);
    ASSERT_TRUE(click_through_the_bar(main(), "系統", "離開系統"));
    ASSERT_TRUE(terminal->wait_until_ended()) << e2e::joined(boxes.texts());
    EXPECT_EQ(terminal->exit_code(), 0);
}

// Three rounds of each kind, each in its own process.
INSTANTIATE_TEST_SUITE_P(Rounds, DemoExit,
                         ::testing::Combine(::testing::Values(Kind::idle, Kind::orders, Kind::layout, Kind::reconnects,
                                                              Kind::relogin),
                                            ::testing::Range(0, 3)),
                         [](const ::testing::TestParamInfo<std::tuple<Kind, int>>& info) {
                             return std::string(kind_name(std::get<0>(info.param))) + "_" +
                                    std::to_string(std::get<1>(info.param));
                         });

}  // namespace

// A write into freed memory from code the sanitizers do not see (Qt's own)
// shows only as a broken heap, and only sometimes at once. Outside the
// sanitizer builds each run takes glibc's checking allocator, which finds
// the broken heap at the next allocation: the program then aborts in that
// run rather than one time in three.
int main(int argc, char** argv) {
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    const char* checker = "/lib/x86_64-linux-gnu/libc_malloc_debug.so.0";
    if (!std::getenv("E2E_MALLOC_CHECKED") && access(checker, R_OK) == 0) {
        setenv("E2E_MALLOC_CHECKED", "1", 1);
        setenv("LD_PRELOAD", checker, 1);
        setenv("GLIBC_TUNABLES", "glibc.malloc.check=3", 1);
        execv("/proc/self/exe", argv);
    }
    // The programs this one starts get the plain allocator again.
    unsetenv("LD_PRELOAD");
#endif
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    testsupport::make_test_home();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
